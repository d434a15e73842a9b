// The camera-facing basis of billboards: tangent, normal and angle from the view's z row
// (the view's x row looking straight up or down), the face-camera-position keyword, and
// the scope that puts a camera's values back after a light's view.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/BillboardRendering.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
int Slot(const char* name)
{
    int index = -1;
    EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
    return index;
}

Matrix4x4f ViewWithRows(const Vector3f& x, const Vector3f& z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    for (int c = 0; c < 3; ++c)
    {
        m.Get(0, c) = x[c];
        m.Get(2, c) = z[c];
    }
    return m;
}

void ExpectVector(const Vector4f& got, const Vector4f& want)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << "component " << i;
}
} // namespace

TEST(BillboardCameraParams, FaceTheViewAcrossItsZRowOrItsXRowWhenLookingStraightDown)
{
    BuiltinShaderValues values;
    ShaderKeywordSet keywords;
    const int keyword = ShaderKeywords::GetOrCreate("BILLBOARD_FACE_CAMERA_POS");
    const int tangent = Slot("orvan_BillboardTangent"), normal = Slot("orvan_BillboardNormal"), camera = Slot("orvan_BillboardCameraParams");

    // Along +z: tangent (-1, 0, 0), normal (0, 0, 1), angle atan2(1, 0) = pi / 2.
    SetupBillboardCameraParams(keywords, values, true, ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1)), Vector3f(1, 2, 3));
    ExpectVector(values.vectors[tangent], Vector4f(-1, 0, 0, 0));
    ExpectVector(values.vectors[normal], Vector4f(0, 0, 1, 0));
    ExpectVector(values.vectors[camera], Vector4f(1, 2, 3, 1.57079633f));
    EXPECT_TRUE(keywords.IsEnabled(keyword));

    // Along +x: tangent (0, 0, 1), normal (1, 0, 0), angle 0; a negative angle wraps: along -x it is pi.
    SetupBillboardCameraParams(keywords, values, false, ViewWithRows(Vector3f(0, 0, -1), Vector3f(2, 0, 0)), Vector3f(0, 0, 0));
    ExpectVector(values.vectors[tangent], Vector4f(0, 0, 1, 0));
    ExpectVector(values.vectors[normal], Vector4f(1, 0, 0, 0));
    EXPECT_NEAR(values.vectors[camera].w, 0.0f, 1e-6f);
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    SetupBillboardCameraParams(keywords, values, false, ViewWithRows(Vector3f(0, 0, 1), Vector3f(-1, 0, 0)), Vector3f(0, 0, 0));
    EXPECT_NEAR(values.vectors[camera].w, 3.14159265f, 1e-6f);

    // Straight down: no horizontal direction across the view, so the view's x row (scaled) is the tangent.
    SetupBillboardCameraParams(keywords, values, false, ViewWithRows(Vector3f(0, 0, 3), Vector3f(0, -1, 0)), Vector3f(0, 0, 0));
    ExpectVector(values.vectors[tangent], Vector4f(0, 0, 1, 0));
    ExpectVector(values.vectors[normal], Vector4f(1, 0, 0, 0));
}

TEST(BillboardCameraParams, AScopePutsBackOnlyWhatItChanged)
{
    BuiltinShaderValues values;
    ShaderKeywordSet keywords;
    const int keyword = ShaderKeywords::GetOrCreate("BILLBOARD_FACE_CAMERA_POS");
    const int tangent = Slot("orvan_BillboardTangent"), camera = Slot("orvan_BillboardCameraParams");
    SetupBillboardCameraParams(keywords, values, true, ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1)), Vector3f(5, 6, 7));
    {
        BillboardCameraParamsScope scope(keywords, values);
        scope.Set(false, ViewWithRows(Vector3f(0, 0, -1), Vector3f(1, 0, 0)), Vector3f(0, 0, 0));
        ExpectVector(values.vectors[tangent], Vector4f(0, 0, 1, 0));
        EXPECT_FALSE(keywords.IsEnabled(keyword));
    }
    ExpectVector(values.vectors[tangent], Vector4f(-1, 0, 0, 0));
    ExpectVector(values.vectors[camera], Vector4f(5, 6, 7, 1.57079633f));
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    {
        // Unchanged, the scope leaves values written past it alone.
        BillboardCameraParamsScope scope(keywords, values);
        values.vectors[tangent] = Vector4f(9, 9, 9, 9);
    }
    ExpectVector(values.vectors[tangent], Vector4f(9, 9, 9, 9));
}

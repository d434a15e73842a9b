#pragma once
// Camera-facing billboards: the horizontal basis that faces the camera and the
// "BILLBOARD_FACE_CAMERA_POS" keyword, set at every camera's matrix set-up and, for a
// light's view, inside a scope that puts the camera's values back.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"

struct BuiltinShaderValues;

// Tangent, normal and (camera position, angle about y) from the view matrix's z row.
void SetupBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderValues& values, bool faceCameraPosition, const Matrix4x4f& view,
                                const Vector3f& cameraPosition);

class BillboardCameraParamsScope
{
public:
    BillboardCameraParamsScope(ShaderKeywordSet& keywords, BuiltinShaderValues& values);
    ~BillboardCameraParamsScope();
    BillboardCameraParamsScope(const BillboardCameraParamsScope&) = delete;
    BillboardCameraParamsScope& operator=(const BillboardCameraParamsScope&) = delete;
    void Set(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderValues& m_Values;
    bool m_Keyword;
    Vector4f m_Saved[3];
    bool m_Changed = false;
};

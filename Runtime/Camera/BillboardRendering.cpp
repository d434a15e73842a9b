#include "Runtime/Camera/BillboardRendering.h"

#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
struct BillboardVectorSlots
{
    int normal = -1, tangent = -1, cameraParams = -1;
};

const BillboardVectorSlots& BillboardSlots()
{
    static const BillboardVectorSlots slots = [] {
        BillboardVectorSlots s;
        FindBuiltinVector("orvan_BillboardNormal", s.normal);
        FindBuiltinVector("orvan_BillboardTangent", s.tangent);
        FindBuiltinVector("orvan_BillboardCameraParams", s.cameraParams);
        return s;
    }();
    return slots;
}

int FaceCameraPositionKeyword()
{
    static const int keyword = ShaderKeywords::GetOrCreate("BILLBOARD_FACE_CAMERA_POS");
    return keyword;
}

void SetKeywordBit(ShaderKeywordSet& set, int index, bool on)
{
    if (on)
        set.Enable(index);
    else
        set.words[index / 64] &= ~(1ull << (index % 64));
}

Vector3f ViewRow(const Matrix4x4f& view, int row) { return Vector3f(view.Get(row, 0), view.Get(row, 1), view.Get(row, 2)); }
} // namespace

void SetupBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderValues& values, bool faceCameraPosition, const Matrix4x4f& view,
                                const Vector3f& cameraPosition)
{
    SetKeywordBit(keywords, FaceCameraPositionKeyword(), faceCameraPosition);
    const BillboardVectorSlots& slots = BillboardSlots();
    if (slots.normal < 0 || slots.tangent < 0 || slots.cameraParams < 0)
        return;
    const Vector3f z = ViewRow(view, 2);
    Vector3f tangent(-z.z, 0.0f, z.x);
    // Looking straight up or down there is no horizontal direction across the view: the view's x axis.
    if (SqrMagnitude(tangent) <= 0.000001f)
        tangent = ViewRow(view, 0);
    tangent = Normalize(tangent);
    const Vector3f normal = Normalize(Vector3f(tangent.z, 0.0f, -tangent.x));
    float angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += 6.28318530718f;
    values.vectors[slots.tangent] = Vector4f(tangent.x, tangent.y, tangent.z, 0.0f);
    values.vectors[slots.normal] = Vector4f(normal.x, normal.y, normal.z, 0.0f);
    values.vectors[slots.cameraParams] = Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, angle);
}

BillboardCameraParamsScope::BillboardCameraParamsScope(ShaderKeywordSet& keywords, BuiltinShaderValues& values)
    : m_Keywords(keywords), m_Values(values), m_Keyword(keywords.IsEnabled(FaceCameraPositionKeyword()))
{
    const BillboardVectorSlots& slots = BillboardSlots();
    const int indices[3] = {slots.normal, slots.tangent, slots.cameraParams};
    for (int i = 0; i < 3; ++i)
        m_Saved[i] = indices[i] >= 0 ? values.vectors[indices[i]] : Vector4f(0, 0, 0, 0);
}

BillboardCameraParamsScope::~BillboardCameraParamsScope()
{
    if (!m_Changed)
        return;
    SetKeywordBit(m_Keywords, FaceCameraPositionKeyword(), m_Keyword);
    const BillboardVectorSlots& slots = BillboardSlots();
    const int indices[3] = {slots.normal, slots.tangent, slots.cameraParams};
    for (int i = 0; i < 3; ++i)
        if (indices[i] >= 0)
            m_Values.vectors[indices[i]] = m_Saved[i];
}

void BillboardCameraParamsScope::Set(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    SetupBillboardCameraParams(m_Keywords, m_Values, faceCameraPosition, view, cameraPosition);
    m_Changed = true;
}

#include "Game/Visuals/Lod/VectorUtil.h"

#include "Game/Visuals/Lod/FloatUtil.h"
#include "ScriptApi/Mathf.h"

namespace Game
{
namespace
{
constexpr const char* kLodVectorOpen = "(";
constexpr const char* kLodVectorSeparator = ", ";
constexpr const char* kLodVectorClose = ")";

std::string LodVectorNumber(float value, int32_t decimals)
{
    return FloatUtil::ToFixedText(value, decimals);
}
} // namespace

std::string Vector2Util::ToString(OrvanEngine::Vector2 v)
{
    return kLodVectorOpen + FloatUtil::ToText(v.x) + kLodVectorSeparator + FloatUtil::ToText(v.y) + kLodVectorClose;
}

std::string Vector2Util::ToString(OrvanEngine::Vector2 v, int32_t decimals)
{
    return kLodVectorOpen + LodVectorNumber(v.x, decimals) + kLodVectorSeparator + LodVectorNumber(v.y, decimals) + kLodVectorClose;
}

std::string Vector3Util::ToString(OrvanEngine::Vector3 v)
{
    return kLodVectorOpen + FloatUtil::ToText(v.x) + kLodVectorSeparator + FloatUtil::ToText(v.y) + kLodVectorSeparator + FloatUtil::ToText(v.z) +
           kLodVectorClose;
}

std::string Vector3Util::ToString(OrvanEngine::Vector3 v, int32_t decimals)
{
    return kLodVectorOpen + LodVectorNumber(v.x, decimals) + kLodVectorSeparator + LodVectorNumber(v.y, decimals) + kLodVectorSeparator +
           LodVectorNumber(v.z, decimals) + kLodVectorClose;
}

OrvanEngine::Vector2 Vector3Util::Barycentric(OrvanEngine::Vector3 p, OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, OrvanEngine::Vector3 c)
{
    using OrvanEngine::Vector3;
    const Vector3 e0 = c - a, e1 = b - a, e2 = p - a;
    const float d00 = Vector3::Dot(e0, e0), d01 = Vector3::Dot(e0, e1), d02 = Vector3::Dot(e0, e2);
    const float d11 = Vector3::Dot(e1, e1), d12 = Vector3::Dot(e1, e2);
    const float inv = 1.0f / (d00 * d11 - d01 * d01);
    return OrvanEngine::Vector2((d11 * d02 - d01 * d12) * inv, (d00 * d12 - d01 * d02) * inv);
}
} // namespace Game

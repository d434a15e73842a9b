#include "Runtime/Animation/Rozezaz/FeetPivot.h"

#include <cmath>

namespace rozezaz
{
namespace animation
{
using math::float3;
using math::float4;
using math::xform;

namespace
{
inline bool FiniteVector(const float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

xform ComputeFeetPivot(const FeetPivotInput& in, FeetPivotMemory& memory)
{
    xform delta = in.delta;
    const float dt = in.deltaTime;
    // The feet's speeds: how far each goal lies from where that foot was, moved with the body.
    float c = 0, b = 0;
    if (dt != 0.0f && std::isfinite(dt))
    {
        const float3 left = math::xformMulVec(delta, in.goalLeft) - in.prevLeft;
        const float3 right = math::xformMulVec(delta, in.goalRight) - in.prevRight;
        c = math::length(left) / std::fabs(dt);
        b = math::length(right) / std::fabs(dt);
    }
    if (!memory.m_FirstEval)
    {
        // Where last update's pivot is now, against where the previous feet put it.
        const float w = memory.m_PivotWeight;
        const float3 was(memory.m_Pivot.x, memory.m_Pivot.y, memory.m_Pivot.z);
        const float3 e = was - (in.prevLeft + (in.prevRight - in.prevLeft) * w);
        const float k = in.pivotScale * in.loopPositionXZWeight;
        const float3 offset(k * e.x, 0, k * e.z);
        const float3 moved = delta.t + math::quatMulVec(delta.q, delta.s * offset);
        if (FiniteVector(moved))
            delta.t = moved;
    }
    float w = 0;
    if (b + c > 0.0f && std::isfinite(b + c))
    {
        const float share = c / (b + c);
        w = (share < 0.0f ? 0.0f : share > 1.0f ? 1.0f : share) - 0.5f;
    }
    const float weight = w * in.loopPositionXZWeight + 0.5f;
    const float3 pivot = in.goalLeft + (in.goalRight - in.goalLeft) * weight;
    if (FiniteVector(pivot) && std::isfinite(weight))
    {
        memory.m_PivotWeight = weight;
        memory.m_Pivot = float4(pivot.x, pivot.y, pivot.z, 0);
    }
    memory.m_FirstEval = false;
    return delta;
}
} // namespace animation
} // namespace rozezaz

/*
 * Corrects a humanoid's motion at the feet in two independent ways. ComputeFeetPivot shifts the
 * body's delta by how far the pivot stored last update lies from the previous feet, then stores
 * the next pivot, so one FeetPivotMemory has to follow one body through its updates in order.
 * StabilizeFootGoal caps a foot's move and turn, going through an angle vector so that a rotation
 * can be shortened like a distance.
 */
#include "Runtime/Animation/Rozezaz/FeetPivot.h"

#include "Runtime/Animation/Rozezaz/MuscleSpace.h"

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
    // Without usable time both speeds stay 0, which makes the weight below 0.5, the midpoint
    // between the feet.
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
        // Uses the stored weight, so this has to run before the new weight replaces it.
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
        // The pivot leans to the slower foot: left at 1 and right at 3 give a share of 0.25, and
        // with a loop weight of 1 the pivot lies a quarter of the way from left to right.
        const float share = c / (b + c);
        w = (share < 0.0f ? 0.0f : share > 1.0f ? 1.0f : share) - 0.5f;
    }
    const float weight = w * in.loopPositionXZWeight + 0.5f;
    const float3 pivot = in.goalLeft + (in.goalRight - in.goalLeft) * weight;
    // Pivot and weight are replaced together or not at all, since the next update compares one
    // against the other.
    if (FiniteVector(pivot) && std::isfinite(weight))
    {
        memory.m_PivotWeight = weight;
        memory.m_Pivot = float4(pivot.x, pivot.y, pivot.z, 0);
    }
    memory.m_FirstEval = false;
    return delta;
}

float3 FootAngleVector(const float4& q)
{
    const float w = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    return float3(2 * std::atan(q.x / w), 2 * std::atan(q.y / w), 2 * std::atan(q.z / w));
}

float4 FootAngleQuaternion(const float3& angles)
{
    // An angle of 4.712 (270 degrees) wraps to -1.571, the same turn the short way; its half has
    // the tangent -1.
    constexpr float kPi = 3.14159265f, kTwoPi = 6.2831853f;
    float t[3];
    const float a[3] = {angles.x, angles.y, angles.z};
    for (int i = 0; i < 3; ++i)
    {
        // Into -pi..pi keeping the sign, halved, short of a quarter turn so its tangent is finite.
        const float wrapped = (a[i] < 0.0f ? -1.0f : 1.0f) * (std::fmod(std::fabs(a[i]) + kPi, kTwoPi) - kPi);
        const float h = std::fmax(-1.5707954f, std::fmin(1.5707954f, wrapped * 0.5f));
        t[i] = math::sinPoly(h) / math::cosPoly(h);
    }
    return math::quatNormalize(float4(t[0], t[1], t[2], 1));
}

xform StabilizeFootGoal(const xform& last, const xform& goal, const FootSpeedLimit& limit)
{
    const float dt = limit.deltaTime;
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return last;
    // The move is measured in the last foot's own frame and turned back when the result is
    // composed.
    float3 d = math::quatMulVec(math::quatConj(last.q), goal.t - last.t);
    const float moved = math::length(d);
    if (moved > 0.0f)
    {
        const float v = moved / dt;
        float allowed = limit.rootMove / dt + limit.footSpeed;
        if (!(allowed > 0.1f))
            allowed = 0;
        // A body at 0.5 plus a foot at 0.7 allows 1.2, doubled to 2.4; the minimum below keeps the
        // foot from overshooting its goal.
        if (allowed > 1.0f)
            allowed *= 2.0f;
        allowed = std::fmin(allowed, v);
        d = d * (allowed / v);
    }
    float4 dq = math::quatMul(math::quatConj(last.q), goal.q);
    const float3 w = FootAngleVector(dq);
    const float turned = math::length(w);
    if (turned > 0.0f)
    {
        const float v = turned / dt;
        float allowed = limit.rootTurn / dt + limit.footTurnSpeed;
        if (!(allowed > 0.17453292f))
            allowed = 0;
        if (allowed > 1.7453293f)
            allowed *= 2.0f;
        allowed = std::fmin(allowed, v);
        dq = FootAngleQuaternion(w * (allowed / v));
    }
    const xform out(last.t + math::quatMulVec(last.q, last.s * d), math::quatMul(last.q, dq), last.s);
    // A goal that is not a number leaves the foot where it was.
    return FiniteVector(out.t) && std::isfinite(out.q.x + out.q.y + out.q.z + out.q.w) ? out : last;
}
} // namespace animation
} // namespace rozezaz

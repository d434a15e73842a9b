/*
 * Turns two sampled times of a generic clip into a motion transform, a delta and velocities.
 * EvaluateGenericRootMotion samples start, stop, previous and current transforms from the motion
 * curves, or from the root curves when there are none; root samples are then reduced to yaw,
 * placed and loop blended, in that order. ComputeLoopDeltaX joins previous to current across the
 * cycles passed, and FilterRootDelta drops the parts of the change that the clip's settings
 * exclude. The transform helpers ignore scale and return a scale of 1.
 */
#include "Runtime/Animation/Rozezaz/GenericRootMotion.h"

#include <cmath>
#include <utility>

#include "Runtime/Animation/Rozezaz/MuscleSpace.h"

namespace rozezaz
{
namespace animation
{
using math::float3;
using math::float4;
using math::xform;

// Applies b first, then a.
xform MulUnit(const xform& a, const xform& b) { return xform(a.t + math::quatMulVec(a.q, b.t), math::quatMul(a.q, b.q), float3(1, 1, 1)); }
// The conjugate is the inverse only for a unit quaternion, so a.q has to be normalized.
xform InvUnit(const xform& a)
{
    const float4 c = math::quatConj(a.q);
    return xform(math::quatMulVec(c, -a.t), c, float3(1, 1, 1));
}

namespace
{

// Wraps to half a turn either way before taking the half-angle tangent: 270 degrees becomes -90,
// whose half has the tangent -1, giving about (0, -0.707, 0, 0.707).
float4 YawOffset(float degrees)
{
    const float pi = 3.1415927f, twoPi = 6.2831855f;
    const float a = degrees * 0.017453292f;
    const float m = std::fabs(a) + pi;
    const float wrapped = (a < 0.0f ? -1.0f : 1.0f) * (m - std::trunc(m / twoPi) * twoPi - pi);
    float h = wrapped * 0.5f;
    h = h < -1.5707954f ? -1.5707954f : h > 1.5707954f ? 1.5707954f : h;
    return math::normalizeRefined(float4(0, math::sinPoly(h) / math::cosPoly(h), 0, 1));
}
} // namespace

float4 YawOnly(const float4& q)
{
    const float3 y(0, 1, 0);
    // u is where q takes the up axis. r is the shortest turn bringing u back upright, so r * q
    // keeps only the heading, and its x and z can be dropped.
    const float3 u = math::quatMulVec(q, y);
    const float3 c = math::cross(u, y);
    const float4 r = math::normalizeRefined(float4(c.x, c.y, c.z, math::dot(u, y) + math::length(u)));
    const float4 p = math::quatMul(r, q);
    return math::normalizeRefined(float4(0, p.y, 0, p.w));
}

// By squaring: the product is associative, and a jump over many cycles stays cheap.
xform XformPower(const xform& x, int32_t n)
{
    // For n = 5 (binary 101) r takes x, then x^4. Zero or a negative n returns the default
    // transform.
    xform r, base = x;
    while (n > 0)
    {
        if (n & 1)
            r = MulUnit(r, base);
        base = MulUnit(base, base);
        n >>= 1;
    }
    return r;
}

xform ComputeLoopDeltaX(const xform& cur, const xform& prev, const xform& start, const xform& stop, int32_t n)
{
    // With plain offsets start 0, stop 2, prev 1.5 and cur 0.25, one cycle gives 2 + 0.25 - 1.5 =
    // 0.75. Three cycles raise the 2-long step to the power n - 1 = 2 and give 2 + 4 + 0.25 - 1.5
    // = 4.75.
    xform a;
    if (n <= 0)
        a = cur;
    else if (n == 1)
        a = MulUnit(MulUnit(stop, InvUnit(start)), cur);
    else
        a = MulUnit(MulUnit(MulUnit(stop, XformPower(MulUnit(InvUnit(start), stop), n - 1)), InvUnit(start)), cur);
    xform d = MulUnit(InvUnit(prev), a);
    d.s = float3(1, 1, 1);
    return d;
}

void EvaluateGenericRootMotion(const ClipMuscleConstant& cmc, const ClipMotionInput& input, MotionOutput& out, ClipSamplingCache& cache)
{
    const bool m = ClipHasMotionCurves(cmc), r = ClipHasRootCurves(cmc);
    out.m_Velocity = float4(0, 0, 0, 0);
    out.m_AngularVelocity = float4(0, 0, 0, 0);
    out.m_MotionX = xform();
    // Only the velocities and the motion transform are reset here; the other outputs keep what
    // they held.
    if (!m && !r)
        return;
    const float offset = cmc.m_CycleOffset + input.m_CycleOffset;
    const bool negative = input.m_NormalizedTime < 0.0f;
    float prevN = 0, prevCycles = 0, curN = 0, curCycles = 0;
    const float prevTime = ComputeClipTime(cmc.m_LoopTime, prevN, prevCycles, negative, input.m_PrevNormalizedTime, cmc.m_StartTime, cmc.m_StopTime, offset,
                                           input.m_Speed);
    const float curTime =
        ComputeClipTime(cmc.m_LoopTime, curN, curCycles, negative, input.m_NormalizedTime, cmc.m_StartTime, cmc.m_StopTime, offset, input.m_Speed);
    xform start, stop, prev, cur;
    if (m)
    {
        start = MotionStartX(cmc);
        stop = MotionStopX(cmc);
        prev = EvaluateMotionX(cmc, cache, prevTime);
        cur = EvaluateMotionX(cmc, cache, curTime);
    }
    else
    {
        start = RootStartX(cmc);
        stop = RootStopX(cmc);
        prev = EvaluateRootX(cmc, cache, prevTime);
        cur = EvaluateRootX(cmc, cache, curTime);
        // Tilt goes first because the placement is measured from start's rotation. The placement
        // in turn is computed once, before start itself is moved by it.
        for (xform* x : {&start, &stop, &prev, &cur})
            x->q = YawOnly(x->q);
        const MotionOffset placement = ComputeMotionOffset(cmc, start);
        for (xform* x : {&start, &stop, &prev, &cur})
            ApplyMotionOffset(placement, *x);
        for (xform* x : {&stop, &prev, &cur})
            ApplyLoopBlend(cmc, start, *x);
    }
    // Stored before the swap below, which may exchange start and stop.
    out.m_MotionX = cur;
    out.m_MotionStartX = start;
    out.m_MotionStopX = stop;
    xform d;
    if (cmc.m_LoopTime)
    {
        const float c = curCycles - prevCycles;
        // When cycles and speed run in opposite directions, each cycle is stepped the other way. A
        // c of 0 with negative speed swaps too, without effect, as n is then 0 and neither end is
        // used.
        if ((c < 0.0f) != (input.m_Speed < 0.0f))
            std::swap(start, stop);
        const float cycles = std::trunc(std::fabs(c));
        // A damaged or huge jump counts at most a bounded number of cycles.
        const int32_t n = !(cycles < 1e6f) ? 1000000 : static_cast<int32_t>(cycles);
        d = ComputeLoopDeltaX(cur, prev, start, stop, n);
    }
    else if (input.m_NormalizedTime != input.m_PrevNormalizedTime)
        d = MulUnit(InvUnit(prev), cur);
    // With both kinds of curves the samples come from the motion curves, yet r is true and the
    // root filtering still applies.
    FilterRootDelta(cmc, r, d);
    // From 0.25 to 0.5 in a 2 second clip at speed 2 takes 0.25 seconds; a falling normalized time
    // gives a negative span.
    out.m_DeltaTime = input.m_Speed == 0.0f ? 0.0f
                                            : (input.m_NormalizedTime - input.m_PrevNormalizedTime) * (cmc.m_StopTime - cmc.m_StartTime) /
                                                  std::fabs(input.m_Speed);
    MotionOutputSetVelocity(out, d);
    MotionOutputSetAngularVelocity(out, d.q);
}
MotionOffset ComputeMotionOffset(const ClipMuscleConstant& cmc, const xform& start)
{
    // With a kept Y the offset brings start to the level: start at 0.9 and level 0.1 give -0.8.
    MotionOffset o{float3(0, cmc.m_Level, 0), YawOffset(cmc.m_OrientationOffsetY)};
    if (cmc.m_KeepOriginalPositionY)
        o.t.y = cmc.m_Level - start.t.y;
    if (cmc.m_KeepOriginalPositionXZ)
    {
        o.t.x = -start.t.x;
        o.t.z = -start.t.z;
    }
    if (cmc.m_KeepOriginalOrientation)
        o.q = math::normalizeRefined(math::quatMul(o.q, math::quatConj(start.q)));
    return o;
}

// The turn changes only the rotation; the position is shifted, not swung about the origin.
void ApplyMotionOffset(const MotionOffset& offset, xform& x)
{
    x.t = x.t + offset.t;
    x.q = math::normalizeRefined(math::quatMul(offset.q, x.q));
}

// Expects start already placed, as the other transforms are. An axis copied from start is equal in
// all of them, so it adds nothing to the delta.
void ApplyLoopBlend(const ClipMuscleConstant& cmc, const xform& start, xform& x)
{
    if (cmc.m_LoopBlendOrientation)
        x.q = start.q;
    if (cmc.m_LoopBlendPositionY)
        x.t.y = start.t.y;
    if (cmc.m_LoopBlendPositionXZ)
    {
        x.t.x = start.t.x;
        x.t.z = start.t.z;
    }
}

void FilterRootDelta(const ClipMuscleConstant& cmc, bool rootChannels, xform& d)
{
    // Dividing by w gives half-angle tangents, in which clearing x and z leaves a pure turn about
    // Y.
    const float w = std::fabs(d.q.w) < 1e-6f ? 1e-6f : d.q.w;
    float3 v(d.q.x / w, d.q.y / w, d.q.z / w);
    if (rootChannels)
    {
        v.x = v.z = 0;
        if (cmc.m_LoopBlendPositionY)
            d.t.y = 0;
        if (cmc.m_LoopBlendPositionXZ)
            d.t.x = d.t.z = 0;
        if (cmc.m_LoopBlendOrientation)
            v.y = 0;
    }
    d.q = math::normalizeRefined(float4(v.x, v.y, v.z, 1));
}
} // namespace animation
} // namespace rozezaz

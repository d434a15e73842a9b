/*
 * Eases wind direction and strength towards their targets and fills the wind vectors from the
 * result. A new target starts a ramp from the current value at the time of the last advance;
 * advancing moves that clock, evaluates both ramps, adds gusts and computes the time increments.
 * Accumulating adds those increments to times the caller keeps, so it belongs once after each
 * advance.
 */
#include "Runtime/Camera/SpeedTreeWind.h"

#include <algorithm>
#include <cmath>

namespace
{
// Zero for a zero vector (a half-way direction between opposite directions).
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float m = Magnitude(v);
    return m > 0.0f ? v / m : Vector3f(0, 0, 0);
}

// No slope at either end: 0.25 gives 0.15625. The clamp holds a ramp at its start value for times
// before it.
float Smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Progress(double now, double start, double end)
{
    // An empty ramp counts as finished, which also avoids a division by zero.
    if (end <= start || now >= end)
        return 1.0f;
    return static_cast<float>((now - start) / (end - start));
}
} // namespace

void SpeedTreeWind::SetDirectionAndStrength(const Vector3f& direction, float strength)
{
    if (direction.x != targetDirection.x || direction.y != targetDirection.y || direction.z != targetDirection.z)
    {
        targetDirection = direction;
        directionAtStart = currentDirection;
        directionStart = currentTime;
        halfwayDirection = NormalizeOrZero((currentDirection + targetDirection) * 0.5f);
        // 0 for the same direction, 1 for the opposite one.
        const float e = 1.0f - (Dot(currentDirection, targetDirection) + 1.0f) * 0.5f;
        const float r = params.directionResponse;
        // For unit directions a turn takes between half the response time and all of it: a right
        // angle gives e = 0.5, so 0.75 r.
        directionEnd = currentTime + r * e + 0.5f * r * (1.0f - e);
    }
    if (strength != targetStrength)
    {
        strengthStart = currentTime;
        const float e = std::fabs(strength - currentStrength);
        const float s = params.strengthResponse;
        // From 0.2 to 0.6, e is 0.4 and the ramp takes 0.7 of the response time; changes above 1
        // take longer than all of it.
        strengthEnd = currentTime + s * e + 0.5f * s * (1.0f - e);
        strengthAtStart = currentStrength;
        targetStrength = strength;
    }
}

void SpeedTreeWind::Advance(double time)
{
    // A clock that steps back gives no increment.
    const float dt = static_cast<float>(std::max(0.0, time - currentTime));
    currentTime = time;

    const float ts = Smooth(Progress(time, strengthStart, strengthEnd));
    currentStrength = strengthAtStart + (targetStrength - strengthAtStart) * ts;

    // Through the half-way direction, so opposite directions turn rather than pass through zero.
    const float td = Smooth(Progress(time, directionStart, directionEnd));
    Vector3f d;
    if (SqrMagnitude(halfwayDirection) > 0.0f)
        d = td < 0.5f ? Lerp(directionAtStart, halfwayDirection, td * 2.0f) : Lerp(halfwayDirection, targetDirection, td * 2.0f - 1.0f);
    else
        d = Lerp(directionAtStart, targetDirection, td);
    // A mix that cancels to zero, as can happen between exact opposites, has no direction to
    // normalize.
    currentDirection = SqrMagnitude(d) > 0.0f ? Normalize(d) : targetDirection;

    // Gusts: a slow wobble of the strength the motion sees.
    const float gust = 1.0f + params.gustAmount * std::sin(static_cast<float>(time) * params.gustFrequency * 6.2831853f);
    // The gust stays out of currentStrength, so later ramps don't start from it. The floor matters
    // for gust amounts above 1.
    const float s = std::max(0.0f, currentStrength * gust);
    // The 0.25 keeps the times moving in still air.
    for (int i = 0; i < 10; ++i)
        timeIncrements[i] = dt * params.frequencies[i] * (0.25f + s);

    const Vector3f& w = currentDirection;
    vectors[kWindVector] = Vector4f(w.x, w.y, w.z, s);
    vectors[kWindGlobal] = Vector4f(0.0f, params.globalHeight, params.globalAmount * s, 1.0f);
    vectors[kWindBranch] = Vector4f(0.0f, params.branchDistance * s, 0.0f, 1.0f);
    vectors[kWindBranchTwitch] = Vector4f(params.branchTwitch * s, 0.5f, 0.0f, 0.0f);
    vectors[kWindBranchWhip] = Vector4f(params.branchWhip * s, 0.0f, 0.0f, 0.0f);
    vectors[kWindBranchAnchor] = Vector4f(-w.x, -w.y, -w.z, params.branchDistance);
    vectors[kWindBranchAdherences] = Vector4f(params.globalAmount * s, params.branchDistance * s, 0.0f, 0.0f);
    vectors[kWindTurbulences] = Vector4f(0.3f * s, 0.1f * s, 0.0f, 0.0f);
    vectors[kWindLeaf1Ripple] = Vector4f(0.0f, params.leafRipple * s, 0.0f, 0.0f);
    vectors[kWindLeaf1Tumble] = Vector4f(0.0f, params.leafTumble * s, params.leafTumble * 0.5f * s, 0.5f);
    vectors[kWindLeaf1Twitch] = Vector4f(params.leafTwitch * s, 0.5f, 0.0f, 0.0f);
    vectors[kWindLeaf2Ripple] = Vector4f(0.0f, params.leafRipple * 0.8f * s, 0.0f, 0.0f);
    vectors[kWindLeaf2Tumble] = Vector4f(0.0f, params.leafTumble * 0.8f * s, params.leafTumble * 0.4f * s, 0.5f);
    vectors[kWindLeaf2Twitch] = Vector4f(params.leafTwitch * 0.8f * s, 0.5f, 0.0f, 0.0f);
    vectors[kWindFrondRipple] = Vector4f(0.0f, params.frondRipple * s, 0.5f, 0.0f);
}

void SpeedTreeWind::AccumulateTimes(float* times) const
{
    // Summing increments lets strength change the speed without a jump in phase; times must hold
    // 10 floats.
    for (int i = 0; i < 10; ++i)
        times[i] += timeIncrements[i];
}

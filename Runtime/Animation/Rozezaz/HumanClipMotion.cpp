/*
 * Evaluates one humanoid clip into a pose relative to its motion, along with a target, velocities
 * and foot speeds. EvaluateHumanPrevX has to run first for the same input: it leaves the previous
 * motion, root and feet in MotionOutput, where EvaluateHumanClip picks them up. The latter then
 * overwrites the previous feet with motion-relative ones, so the pair runs again for each
 * evaluation. In between, the motion is placed and loop blended like a generic clip's, and
 * mirroring comes late, after the geometry is done in the clip's own orientation.
 */
#include "Runtime/Animation/Rozezaz/HumanClipMotion.h"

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

namespace
{
// The motion a body transform stands for: its position and heading, without tilt or scale.
inline xform MotionFrom(const xform& x) { return xform(x.t, YawOnly(x.q), float3(1, 1, 1)); }
// Goals are relative to the root, so each is composed with it before the heights are compared.
inline float LowerFoot(const xform& root, const xform& left, const xform& right)
{
    const float a = MulUnit(root, left).t.y, b = MulUnit(root, right).t.y;
    return a < b ? a : b;
}
// Scales the half-angle tangent rather than the angle: a 90 degree turn at weight 0.5 has the
// tangent 0.5, about 53 degrees. Weight 0 leaves no turn and no offset.
inline xform Weighted(const xform& x, float w)
{
    return xform(x.t * w, math::normalizeRefined(float4(w * x.q.x, w * x.q.y, w * x.q.z, x.q.w)), float3(1, 1, 1));
}
// What is left in front of the heading: Tilt(q) * YawOnly(q) gives q again.
inline float4 Tilt(const float4& q) { return math::quatMul(q, math::quatConj(YawOnly(q))); }
// The left-right mirror of a transform; `half` is the turn the goals of that kind take.
inline void MirrorX(xform& x, const float4* half)
{
    // A reflection across the YZ plane reverses turns about Y and Z but keeps those about X.
    x.t.x = -x.t.x;
    x.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
    if (half)
        x.q = math::quatMul(x.q, *half);
}
// Returns the angle between the two rotations; the caller divides it by the time span.
float FootAngularSpeed(const float4& p0, const float4& c)
{
    const float4 p = math::quatMul(math::quatConj(p0), c);
    const float w = std::fabs(p.w) < 1e-6f ? 1e-6f : p.w;
    const float3 r(2 * std::atan(p.x / w), 2 * std::atan(p.y / w), 2 * std::atan(p.z / w));
    return math::length(r);
}
} // namespace

void EvaluateHumanPrevX(const ClipMuscleConstant& cmc, const ClipMotionInput& input, MotionOutput& out, ClipSamplingCache& cache)
{
    // The sign is taken from the current time, not the previous one, matching the calls in
    // EvaluateHumanClip.
    float n = 0, cycles = 0;
    const float prevTime = ComputeClipTime(cmc.m_LoopTime, n, cycles, input.m_NormalizedTime < 0.0f, input.m_PrevNormalizedTime, cmc.m_StartTime,
                                           cmc.m_StopTime, cmc.m_CycleOffset + input.m_CycleOffset, input.m_Speed);
    out.m_PrevMotionX = EvaluateMotionX(cmc, cache, prevTime);
    out.m_PrevRootX = EvaluateRootX(cmc, cache, prevTime);
    out.m_PrevLeftFootX = EvaluateGoalX(cmc, cache, 0, prevTime);
    out.m_PrevRightFootX = EvaluateGoalX(cmc, cache, 1, prevTime);
}

void EvaluateHumanClip(const ClipMuscleConstant& cmc, const ClipMotionInput& input, const float* values, uint32_t count, MotionOutput& out,
                       human::HumanPose& pose, ClipSamplingCache& cache)
{
    // 1-3.
    const float offset = cmc.m_CycleOffset + input.m_CycleOffset;
    const bool negative = input.m_NormalizedTime < 0.0f;
    float nPrev = 0, prevCycles = 0, nCur = 0, curCycles = 0;
    // Only the normalized times and cycle counts are wanted from these two calls; the returned
    // clip times are dropped.
    ComputeClipTime(cmc.m_LoopTime, nPrev, prevCycles, negative, input.m_PrevNormalizedTime, cmc.m_StartTime, cmc.m_StopTime, offset, input.m_Speed);
    ComputeClipTime(cmc.m_LoopTime, nCur, curCycles, negative, input.m_NormalizedTime, cmc.m_StartTime, cmc.m_StopTime, offset, input.m_Speed);
    // Two mirrors cancel: a mirrored clip played with a mirrored input comes out unmirrored.
    const bool mirror = cmc.m_Mirror != input.m_Mirror;
    // The delta pose is the step from stop to start, so undoing it from the start root gives the
    // stop root.
    const xform stopRoot = MulUnit(cmc.m_StartX, InvUnit(cmc.m_DeltaPose.m_RootX));
    // 4.
    HumanPoseFromClipValues(cmc, values, count, pose);
    // Copies from before loop blending and rebasing alter the pose; the motion and the foot speeds
    // need these unblended values.
    const xform rc = pose.m_RootX;
    const xform leftGoal = pose.m_GoalArray[0].m_X, rightGoal = pose.m_GoalArray[1].m_X;
    const xform prevLeft = out.m_PrevLeftFootX, prevRight = out.m_PrevRightFootX;
    // 5-7.
    const bool motion = ClipHasMotionCurves(cmc);
    xform start, stop, prev, cur;
    // Stays neutral with motion curves, whose samples are used as they are.
    MotionOffset placement{float3(0, 0, 0), math::quatIdentity()};
    if (motion)
    {
        start = MotionStartX(cmc);
        stop = MotionStopX(cmc);
        prev = out.m_PrevMotionX;
        float n = 0, c = 0;
        cur = EvaluateMotionX(cmc, cache, ComputeClipTime(cmc.m_LoopTime, n, c, negative, input.m_NormalizedTime, cmc.m_StartTime, cmc.m_StopTime,
                                                          offset, input.m_Speed));
    }
    else
    {
        start = MotionFrom(cmc.m_StartX);
        stop = MotionFrom(stopRoot);
        prev = MotionFrom(out.m_PrevRootX);
        cur = MotionFrom(rc);
        // Height follows the lower foot for all four samples. This comes before the placement,
        // which measures start's height.
        if (cmc.m_HeightFromFeet)
        {
            prev.t.y = LowerFoot(out.m_PrevRootX, prevLeft, prevRight);
            cur.t.y = LowerFoot(rc, leftGoal, rightGoal);
            start.t.y = LowerFoot(cmc.m_StartX, cmc.m_LeftFootStartX, cmc.m_RightFootStartX);
            stop.t.y = LowerFoot(stopRoot, MulUnit(cmc.m_LeftFootStartX, InvUnit(cmc.m_DeltaPose.m_GoalArray[0].m_X)),
                                 MulUnit(cmc.m_RightFootStartX, InvUnit(cmc.m_DeltaPose.m_GoalArray[1].m_X)));
        }
        placement = ComputeMotionOffset(cmc, start);
        for (xform* x : {&start, &stop, &prev, &cur})
            ApplyMotionOffset(placement, *x);
        for (xform* x : {&stop, &prev, &cur})
            ApplyLoopBlend(cmc, start, *x);
        // Written only without motion curves; otherwise the output keeps its earlier value.
        out.m_LoopPositionXZWeight = cmc.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }
    // 8.
    const int32_t index = input.m_TargetIndex < 0 ? 0 : input.m_TargetIndex > 5 ? 5 : input.m_TargetIndex;
    // Index 0 is the motion, 1 the root, and 2 to 5 are goals 0 to 3; values outside are clamped,
    // so 7 acts as 5.
    xform target;
    // Starting at the current cycle means the end-of-clip case below adds no extra cycles.
    float targetCycles = curCycles;
    if (input.m_TargetNormalizedTime == 1.0f)
        target = index == 0 ? stop : index == 1 ? stopRoot : MulUnit(stopRoot, EvaluateGoalX(cmc, cache, index - 2, cmc.m_StopTime));
    else
    {
        float tn = 0;
        const float tt = ComputeClipTime(cmc.m_LoopTime, tn, targetCycles, input.m_TargetNormalizedTime < 0.0f, input.m_TargetNormalizedTime,
                                         cmc.m_StartTime, cmc.m_StopTime, offset, input.m_Speed);
        const xform rt = EvaluateRootX(cmc, cache, tt);
        if (index == 0)
        {
            if (motion)
                target = EvaluateMotionX(cmc, cache, tt);
            else
            {
                target = MotionFrom(rt);
                if (cmc.m_HeightFromFeet)
                    target.t.y = LowerFoot(rt, EvaluateGoalX(cmc, cache, 0, tt), EvaluateGoalX(cmc, cache, 1, tt));
                // Repeats what was done to cur, so target and cur can be compared in the same
                // space.
                ApplyMotionOffset(placement, target);
                ApplyLoopBlend(cmc, start, target);
            }
        }
        else if (index == 1)
            target = rt;
        else
        {
            int32_t goal = index - 2;
            // Goals come in left-right pairs, so flipping the low bit turns 0 into 1 and 2 into 3.
            // The side picked here is reflected to the wanted one further down.
            if (mirror)
                goal ^= 1;
            target = MulUnit(rt, EvaluateGoalX(cmc, cache, goal, tt));
        }
    }
    // 9.
    const bool loopBlend = cmc.m_LoopTime && cmc.m_LoopBlend;
    xform prevLeftBlended = prevLeft, prevRightBlended = prevRight;
    // The closing difference fades in with normalized time: nothing at 0, all of it at 1, where
    // the pose meets the start. The previous feet use their own time, nPrev.
    if (loopBlend)
    {
        human::HumanPose weighted;
        human::HumanPoseWeight(weighted, cmc.m_DeltaPose, nCur);
        human::HumanPoseAdd(pose, pose, weighted);
        prevLeftBlended = MulUnit(prevLeft, Weighted(cmc.m_DeltaPose.m_GoalArray[0].m_X, nPrev));
        prevRightBlended = MulUnit(prevRight, Weighted(cmc.m_DeltaPose.m_GoalArray[1].m_X, nPrev));
        // A target in cycle 3 seen from cycle 2 is carried one stop-over-start step onward. The
        // upper bound also keeps the integer conversion in range.
        const float later = targetCycles - curCycles;
        if (later > 0.0f && later < 1e6f)
            target = MulUnit(XformPower(MulUnit(stop, InvUnit(start)), static_cast<int32_t>(later)), target);
    }
    // 10.
    xform root = MulUnit(InvUnit(cur), rc);
    // Only the tilt of the difference is added here. The root must be complete before the loop
    // below carries the goals with it from root space into motion space.
    if (loopBlend && !motion)
        root = MulUnit(root, Weighted(xform(float3(0, 0, 0), Tilt(cmc.m_DeltaPose.m_RootX.q), float3(1, 1, 1)), nCur));
    for (int32_t g = 0; g < human::kLastGoal; ++g)
        pose.m_GoalArray[g].m_X = math::mul(root, pose.m_GoalArray[g].m_X);
    pose.m_RootX = root;
    // Built from the untouched previous root and the blended feet; the unblended feet remain in
    // prevLeft and prevRight for the speeds below.
    out.m_PrevLeftFootX = MulUnit(InvUnit(prev), MulUnit(out.m_PrevRootX, prevLeftBlended));
    out.m_PrevRightFootX = MulUnit(InvUnit(prev), MulUnit(out.m_PrevRootX, prevRightBlended));
    out.m_TargetX = MulUnit(InvUnit(cur), target);
    // 11-12.
    xform d;
    if (cmc.m_LoopTime)
    {
        const float c = curCycles - prevCycles;
        // Swapped as copies, leaving start and stop as they were.
        xform s0 = start, s1 = stop;
        if ((c < 0.0f) != (input.m_Speed < 0.0f))
            std::swap(s0, s1);
        const float cycles = std::trunc(std::fabs(c));
        d = ComputeLoopDeltaX(cur, prev, s0, s1, !(cycles < 1e6f) ? 1000000 : static_cast<int32_t>(cycles));
    }
    else if (input.m_NormalizedTime != input.m_PrevNormalizedTime)
        d = MulUnit(InvUnit(prev), cur);
    // Unlike the generic path, a clip with motion curves skips this filter even if it has root
    // curves.
    if (!motion)
        FilterRootDelta(cmc, true, d);
    // 13.
    if (mirror)
    {
        // Quaternions of a half turn about Y, used for the feet, and about Z, used for the other
        // two goals.
        const float4 aboutY(0, 1, 0, 0), aboutZ(0, 0, 1, 0);
        human::HumanPoseMirror(pose);
        std::swap(out.m_PrevLeftFootX, out.m_PrevRightFootX);
        MirrorX(out.m_PrevLeftFootX, &aboutY);
        MirrorX(out.m_PrevRightFootX, &aboutY);
        MirrorX(out.m_TargetX, index == 2 || index == 3 ? &aboutY : index >= 4 ? &aboutZ : nullptr);
        // Mirrored before the velocities are taken from it, so they come out mirrored too.
        MirrorX(d, nullptr);
    }
    // 14.
    out.m_MotionX = cur;
    out.m_DeltaTime = input.m_Speed == 0.0f
                          ? 0.0f
                          : (input.m_NormalizedTime - input.m_PrevNormalizedTime) * (cmc.m_StopTime - cmc.m_StartTime) / std::fabs(input.m_Speed);
    MotionOutputSetVelocity(out, d);
    MotionOutputSetAngularVelocity(out, d.q);
    // 15.
    if (out.m_DeltaTime == 0.0f || !std::isfinite(out.m_DeltaTime))
    {
        // No usable time span means no speed, and the divisions below are not reached.
        for (float& f : out.m_FootMaxima)
            f = 0;
        return;
    }
    // Feet in clip space, with the motion left in, so the body's travel counts toward their speed.
    const xform pl = MulUnit(out.m_PrevRootX, prevLeft), cl = MulUnit(rc, leftGoal);
    const xform pr = MulUnit(out.m_PrevRootX, prevRight), cr = MulUnit(rc, rightGoal);
    float speeds[4] = {math::length(cl.t - pl.t) / out.m_DeltaTime, FootAngularSpeed(pl.q, cl.q) / out.m_DeltaTime,
                       math::length(cr.t - pr.t) / out.m_DeltaTime, FootAngularSpeed(pr.q, cr.q) / out.m_DeltaTime};
    // A clip running backwards has a negative time span, which would make the speeds negative.
    for (float& f : speeds)
        f = std::fabs(f);
    if (mirror)
    {
        // The order is left move, left turn, right move, right turn, so mirroring exchanges the
        // pairs.
        std::swap(speeds[0], speeds[2]);
        std::swap(speeds[1], speeds[3]);
    }
    for (int i = 0; i < 4; ++i)
        out.m_FootMaxima[i] = speeds[i];
}
} // namespace animation
} // namespace rozezaz

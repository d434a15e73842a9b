/*
 * Arithmetic on whole humanoid poses: clearing, copying, adding, subtracting, weighting, mirroring
 * and masked blending of muscles, hand muscles, translation values, goal transforms and the root.
 * Weighted sums start from HumanPoseZero, take any number of HumanPoseAccumulate calls and end
 * with HumanPoseNormalizeRotations, because rotations are summed as raw four-component values.
 * Additive layers take the difference made by HumanPoseSub and apply it with HumanPoseAddMasked.
 * Goal weights, hints and look-at settings are not touched by these operations.
 */
#include "Runtime/Animation/Rozezaz/HumanPose.h"

#include <cmath>
#include <utility>

#include "Runtime/Animation/Rozezaz/MuscleSpace.h"

namespace rozezaz
{
namespace human
{
using math::float3;
using math::float4;
using math::xform;

namespace
{
// The value that a masked-out goal or root falls back to.
const xform kIdentity;

// These helpers work per component and do not normalise; callers do so where a unit rotation is
// needed.
inline float4 Scale4(const float4& q, float w) { return float4(q.x * w, q.y * w, q.z * w, q.w * w); }
inline float4 Add4(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline float4 Sub4(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline float4 Neg4(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }
// The sign bit of the dot product (also of -0) selects the other hemisphere.
inline bool OtherHemisphere(const float4& a, const float4& b) { return std::signbit(math::quatDot(a, b)); }
// Scales the half-angle tangent, not the angle: 90 degrees at w = 0.5 becomes about 53. A weight
// of 0 gives identity for a rotation with positive w.
inline float4 Shortened(const float4& q, float w) { return math::normalizeRefined(float4(w * q.x, w * q.y, w * q.z, q.w)); }

template <class F>
void ForEachTransform(HumanPose& pose, F&& f)
{
    for (HumanGoal& g : pose.m_GoalArray)
        f(g.m_X);
    f(pose.m_RootX);
}

template <class F>
void ForEachTransform2(HumanPose& dst, const HumanPose& src, F&& f)
{
    for (int g = 0; g < kLastGoal; ++g)
        f(dst.m_GoalArray[g].m_X, src.m_GoalArray[g].m_X);
    f(dst.m_RootX, src.m_RootX);
}

// Muscles, hand muscles and TDoF, element by element.
template <class F, class G>
void ForEachValue(HumanPose& dst, const HumanPose& src, F&& f, G&& g)
{
    // Each element is read before it is written, so `dst` and `src` may be the same pose, as the
    // clearing functions rely on.
    for (int i = 0; i < kLastDoF; ++i)
        dst.m_DoFArray[i] = f(dst.m_DoFArray[i], src.m_DoFArray[i]);
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        dst.m_LeftHandPose.m_DoFArray[i] = f(dst.m_LeftHandPose.m_DoFArray[i], src.m_LeftHandPose.m_DoFArray[i]);
        dst.m_RightHandPose.m_DoFArray[i] = f(dst.m_RightHandPose.m_DoFArray[i], src.m_RightHandPose.m_DoFArray[i]);
    }
    for (int i = 0; i < kLastTDoF; ++i)
        dst.m_TDoFArray[i] = g(dst.m_TDoFArray[i], src.m_TDoFArray[i]);
}

inline float3 Lerp3(const float3& a, const float3& b, float w) { return a + (b - a) * w; }
} // namespace

void HandPose::ResetHandPose(HandPose& pose)
{
    pose.m_GrabX = xform();
    for (float& d : pose.m_DoFArray)
        d = 0;
    pose.m_Override = pose.m_CloseOpen = pose.m_InOut = pose.m_Grab = 0;
}

HumanPose::HumanPose()
{
    for (float& d : m_DoFArray)
        d = 0;
    for (float3& t : m_TDoFArray)
        t = float3(0, 0, 0);
}

void ResetHandBoneIndices(Hand& hand) { hand.ResetHandBoneIndices(); }

void CopyHandPoseDoF(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < HandPose::kDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

void HandPoseToSkeletonPose(const Hand& hand, const skeleton::Skeleton& skeleton, const HandPose& pose, skeleton::SkeletonPose& skeletonPose)
{
    for (int f = 0; f < Hand::kFingers; ++f)
        for (int p = 0; p < Hand::kPhalanges; ++p)
        {
            // Three bones and four muscles per finger: the first phalanx takes two muscles (y and
            // z), the other two one each (z). Finger 1, phalanx 2 uses bone entry 5 and muscle 7.
            // Unmapped bones and indices past either array are skipped.
            const int32_t b = hand.m_HandBoneIndex[3 * f + p];
            if (b < 0 || static_cast<uint32_t>(b) >= skeleton.m_Count || static_cast<uint32_t>(b) >= skeletonPose.m_Count)
                continue;
            const float* d = pose.m_DoFArray + 4 * f;
            const float4 m = p == 0 ? float4(0, d[1], d[0], 0) : p == 1 ? float4(0, 0, d[2], 0) : float4(0, 0, d[3], 0);
            skeleton::SkeletonSetDoF(skeleton, skeletonPose, m, b);
        }
}

void HumanPoseClear(HumanPose& pose)
{
    // Leaves default transforms, a usable neutral pose, unlike HumanPoseZero.
    ForEachTransform(pose, [](xform& x) { x = xform(); });
    ForEachValue(pose, pose, [](float, float) { return 0.0f; }, [](const float3&, const float3&) { return float3(0, 0, 0); });
}

void HumanPoseZero(HumanPose& pose)
{
    // The all-zero quaternion is not a rotation but the empty sum for HumanPoseAccumulate.
    // Starting from identity would mix an extra unweighted rotation into the result.
    ForEachTransform(pose, [](xform& x) { x = xform(float3(0, 0, 0), float4(0, 0, 0, 0), float3(1, 1, 1)); });
    ForEachValue(pose, pose, [](float, float) { return 0.0f; }, [](const float3&, const float3&) { return float3(0, 0, 0); });
}

void HumanPoseCopy(HumanPose& dst, const HumanPose& src, uint32_t flags)
{
    ForEachValue(dst, src, [](float, float s) { return s; }, [](const float3&, const float3& s) { return s; });
    // Bit 0 of `flags` limits the copy to muscles and translation values, keeping the goals and
    // root of `dst`.
    if ((flags & 1) == 0)
        ForEachTransform2(dst, src, [](xform& d, const xform& s) { d = s; });
}

void HumanPoseCopyMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask)
{
    // With a full mask each test would pass, so the plain copy does the same work.
    if (mask == HumanPoseMaskFull())
    {
        HumanPoseCopy(dst, src, 0);
        return;
    }
    // Unselected parts are reset, not kept: whatever `dst` held there is lost.
    // HumanPoseBlendMasked, by contrast, leaves them alone.
    for (int i = 0; i < kLastDoF; ++i)
        dst.m_DoFArray[i] = mask.Test(kMaskDoFStartIndex + i) ? src.m_DoFArray[i] : 0.0f;
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        dst.m_LeftHandPose.m_DoFArray[i] = mask.Test(kMaskLeftHand) ? src.m_LeftHandPose.m_DoFArray[i] : 0.0f;
        dst.m_RightHandPose.m_DoFArray[i] = mask.Test(kMaskRightHand) ? src.m_RightHandPose.m_DoFArray[i] : 0.0f;
    }
    for (int g = 0; g < kLastGoal; ++g)
        dst.m_GoalArray[g].m_X = mask.Test(kMaskGoalStartIndex + g) ? src.m_GoalArray[g].m_X : kIdentity;
    dst.m_RootX = mask.Test(kMaskRootIndex) ? src.m_RootX : kIdentity;
    for (int k = 0; k < kLastTDoF; ++k)
        dst.m_TDoFArray[k] = mask.Test(kMaskTDoFStartIndex + k) ? src.m_TDoFArray[k] : float3(0, 0, 0);
}

void HumanPoseAdd(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    // Transforms are composed, with `a` on the left, while muscles and translation values simply
    // add up, so swapping `a` and `b` can change the goals and root.
    for (int g = 0; g < kLastGoal; ++g)
        dst.m_GoalArray[g].m_X = math::mul(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    dst.m_RootX = math::mul(a.m_RootX, b.m_RootX);
    for (int i = 0; i < kLastDoF; ++i)
        dst.m_DoFArray[i] = a.m_DoFArray[i] + b.m_DoFArray[i];
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        dst.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] + b.m_LeftHandPose.m_DoFArray[i];
        dst.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] + b.m_RightHandPose.m_DoFArray[i];
    }
    for (int k = 0; k < kLastTDoF; ++k)
        dst.m_TDoFArray[k] = a.m_TDoFArray[k] + b.m_TDoFArray[k];
}

namespace
{
xform Relative(const xform& a, const xform& b)
{
    // Expresses a in b's frame: rotating the result by b.q and adding b.t gives a.t again. With b
    // at (1,0,0) turned 90 degrees about y and a at (1,0,1), the offset (0,0,1) becomes (-1,0,0).
    // Scale is not compared and comes out as 1.
    const float4 c = math::quatConj(b.q);
    return xform(math::quatMulVec(c, a.t - b.t), math::quatMul(c, a.q), float3(1, 1, 1));
}
} // namespace

void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    for (int g = 0; g < kLastGoal; ++g)
        dst.m_GoalArray[g].m_X = Relative(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    dst.m_RootX = Relative(a.m_RootX, b.m_RootX);
    for (int i = 0; i < kLastDoF; ++i)
        dst.m_DoFArray[i] = a.m_DoFArray[i] - b.m_DoFArray[i];
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        dst.m_LeftHandPose.m_DoFArray[i] = a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i];
        dst.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i];
    }
    for (int k = 0; k < kLastTDoF; ++k)
        dst.m_TDoFArray[k] = a.m_TDoFArray[k] - b.m_TDoFArray[k];
}

void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float w)
{
    // Translations and muscles scale linearly and rotations through Shortened; the source's scale
    // is dropped in favour of 1.
    ForEachTransform2(dst, src, [w](xform& d, const xform& s) { d = xform(s.t * w, Shortened(s.q, w), float3(1, 1, 1)); });
    ForEachValue(dst, src, [w](float, float s) { return w * s; }, [w](const float3&, const float3& s) { return s * w; });
}

void HumanPoseMirror(HumanPose& pose)
{
    // The first 18 muscles have no left or right partner and only change sign where the table says
    // so. The paired blocks after them trade places with their values unchanged: 18 to 25 with 26
    // to 33, and 34 to 42 with 43 to 51.
    for (int i = 0; i < 18; ++i)
        pose.m_DoFArray[i] *= static_cast<float>(HumanMuscleMirrorSign(i));
    for (int i = 0; i < 9; ++i)
        std::swap(pose.m_DoFArray[34 + i], pose.m_DoFArray[43 + i]);
    for (int i = 0; i < 8; ++i)
        std::swap(pose.m_DoFArray[18 + i], pose.m_DoFArray[26 + i]);
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int g = 0; g < kLastGoal; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        // Reflection across the plane x = 0: the position's x flips, and so do the y and z parts
        // of the rotation.
        x.t = float3(-x.t.x, x.t.y, x.t.z);
        x.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
        // The reflected goals also get a half turn in their own frame, about y for the first two
        // (the legs) and about z for the others. Mirroring twice cancels these turns and restores
        // the goal rotations; the root gets none.
        x.q = math::normalizeRefined(math::quatMul(x.q, g < 2 ? float4(0, 1, 0, 0) : float4(0, 0, 1, 0)));
    }
    pose.m_RootX.t = float3(-pose.m_RootX.t.x, pose.m_RootX.t.y, pose.m_RootX.t.z);
    pose.m_RootX.q = float4(pose.m_RootX.q.x, -pose.m_RootX.q.y, -pose.m_RootX.q.z, pose.m_RootX.q.w);
    for (int i = 0; i < HandPose::kDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
    // Each value is reflected first; the side pairs 3 and 4, 5 and 6 then change places.
    for (float3& t : pose.m_TDoFArray)
        t = float3(-t.x, t.y, t.z);
    std::swap(pose.m_TDoFArray[3], pose.m_TDoFArray[4]);
    std::swap(pose.m_TDoFArray[5], pose.m_TDoFArray[6]);
}

// Adds one weighted pose to a running sum. Transform scales stay as they are in `dst`, and
// rotations are not unit length until they are normalised at the end.
void HumanPoseAccumulate(HumanPose& dst, const HumanPose& src, float w)
{
    for (int i = 0; i < kLastDoF; ++i)
        dst.m_DoFArray[i] += src.m_DoFArray[i] * w;
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        dst.m_LeftHandPose.m_DoFArray[i] += src.m_LeftHandPose.m_DoFArray[i] * w;
        dst.m_RightHandPose.m_DoFArray[i] += src.m_RightHandPose.m_DoFArray[i] * w;
    }
    ForEachTransform2(dst, src, [w](xform& d, const xform& s) {
        d.t = d.t + s.t * w;
        const float4 term = Scale4(s.q, w);
        // Each term is flipped to the side of the sum so far; otherwise q and -q, the same
        // rotation, would cancel each other out.
        d.q = Add4(d.q, OtherHemisphere(s.q, d.q) ? Neg4(term) : term);
    });
    for (int k = 0; k < kLastTDoF; ++k)
        dst.m_TDoFArray[k] = dst.m_TDoFArray[k] + src.m_TDoFArray[k] * w;
}

void HumanPoseNormalizeRotations(HumanPose& pose, float weightSum)
{
    // Weight missing from a full sum is filled with identity: a total of 0.75 adds 0.25 to w, and
    // a total of 0 turns the empty sum into identity. Sums of 1 or more add nothing. Translations
    // and muscles are not rescaled.
    float x = 1.0f - weightSum;
    x = x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
    // NaN passes through both comparisons above and is caught only here.
    if (!(x == x))
        x = 0.0f;
    ForEachTransform(pose, [x](xform& t) { t.q = math::normalizeRefined(float4(t.q.x, t.q.y, t.q.z, t.q.w + x)); });
}

void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask)
{
    // The in-place counterpart of HumanPoseCopyMasked, with the same neutral values for unselected
    // parts.
    if (!mask.Test(kMaskRootIndex))
        pose.m_RootX = kIdentity;
    for (int g = 0; g < kLastGoal; ++g)
        if (!mask.Test(kMaskGoalStartIndex + g))
            pose.m_GoalArray[g].m_X = kIdentity;
    for (int i = 0; i < kLastDoF; ++i)
        if (!mask.Test(kMaskDoFStartIndex + i))
            pose.m_DoFArray[i] = 0;
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        if (!mask.Test(kMaskLeftHand))
            pose.m_LeftHandPose.m_DoFArray[i] = 0;
        if (!mask.Test(kMaskRightHand))
            pose.m_RightHandPose.m_DoFArray[i] = 0;
    }
    for (int k = 0; k < kLastTDoF; ++k)
        if (!mask.Test(kMaskTDoFStartIndex + k))
            pose.m_TDoFArray[k] = float3(0, 0, 0);
}

void HumanPoseBlendMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w)
{
    // Written as a negation so that a NaN weight also leaves `dst` unchanged.
    if (!(w > 0.0f))
        return;
    // From weight 1 on, values are copied exactly, without rounding from the blend or the
    // normalisation, and larger weights cannot overshoot.
    const bool copy = w >= 1.0f;
    auto blendX = [copy, w](xform& d, const xform& s) {
        if (copy)
        {
            d = s;
            return;
        }
        d.t = Lerp3(d.t, s.t, w);
        d.s = Lerp3(d.s, s.s, w);
        // The source is moved to the sign of `dst` so that the blend follows the shorter arc.
        const float4 sq = OtherHemisphere(d.q, s.q) ? Neg4(s.q) : s.q;
        d.q = math::normalizeRefined(Add4(d.q, Scale4(Sub4(sq, d.q), w)));
    };
    auto blendF = [copy, w](float& d, float s) { d = copy ? s : (1.0f - w) * d + w * s; };
    for (int i = 0; i < kLastDoF; ++i)
        if (mask.Test(kMaskDoFStartIndex + i))
            blendF(dst.m_DoFArray[i], src.m_DoFArray[i]);
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        if (mask.Test(kMaskLeftHand))
            blendF(dst.m_LeftHandPose.m_DoFArray[i], src.m_LeftHandPose.m_DoFArray[i]);
        if (mask.Test(kMaskRightHand))
            blendF(dst.m_RightHandPose.m_DoFArray[i], src.m_RightHandPose.m_DoFArray[i]);
    }
    for (int g = 0; g < kLastGoal; ++g)
        if (mask.Test(kMaskGoalStartIndex + g))
            blendX(dst.m_GoalArray[g].m_X, src.m_GoalArray[g].m_X);
    if (mask.Test(kMaskRootIndex))
        blendX(dst.m_RootX, src.m_RootX);
    for (int k = 0; k < kLastTDoF; ++k)
        if (mask.Test(kMaskTDoFStartIndex + k))
            dst.m_TDoFArray[k] = copy ? src.m_TDoFArray[k] : dst.m_TDoFArray[k] * (1.0f - w) + src.m_TDoFArray[k] * w;
}

void HumanPoseAddMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w)
{
    // Weights above 1 are not clamped here, so a layer can be exaggerated.
    if (!(w > 0.0f))
        return;
    for (int i = 0; i < kLastDoF; ++i)
        if (mask.Test(kMaskDoFStartIndex + i))
            dst.m_DoFArray[i] += src.m_DoFArray[i] * w;
    for (int i = 0; i < HandPose::kDoFCount; ++i)
    {
        if (mask.Test(kMaskLeftHand))
            dst.m_LeftHandPose.m_DoFArray[i] += src.m_LeftHandPose.m_DoFArray[i] * w;
        if (mask.Test(kMaskRightHand))
            dst.m_RightHandPose.m_DoFArray[i] += src.m_RightHandPose.m_DoFArray[i] * w;
    }
    auto addX = [w](xform& d, const xform& s) {
        // The offset is applied in the frame of `dst`, scaled and rotated by it, so the position
        // must be updated before d.q changes. With w = 1, unit scale and a difference from
        // HumanPoseSub(a, b), adding to b gives back a.
        d.t = d.t + math::quatMulVec(d.q, s.t * w * d.s);
        d.q = math::quatMul(d.q, Shortened(s.q, w));
    };
    for (int g = 0; g < kLastGoal; ++g)
        if (mask.Test(kMaskGoalStartIndex + g))
            addX(dst.m_GoalArray[g].m_X, src.m_GoalArray[g].m_X);
    if (mask.Test(kMaskRootIndex))
        addX(dst.m_RootX, src.m_RootX);
    for (int k = 0; k < kLastTDoF; ++k)
        if (mask.Test(kMaskTDoFStartIndex + k))
            dst.m_TDoFArray[k] = dst.m_TDoFArray[k] + src.m_TDoFArray[k] * w;
}
} // namespace human
} // namespace rozezaz

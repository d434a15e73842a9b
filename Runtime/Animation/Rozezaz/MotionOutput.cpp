/*
 * Copies, sums, normalises and blends motion records, and converts between velocities and the
 * displacement of one time step. Each combining operation defines a local struct of field handlers
 * and gives it to ForSelected, which alone decides from the flags and mask which handlers run. A
 * weighted sum starts with MotionOutputClearSum, adds each source with MotionOutputAccumulate and
 * ends with MotionOutputNormalize, under the same flags and mask throughout. The conversions
 * depend on m_DeltaTime, which only MotionOutputReset writes here, so the caller sets it first.
 */
#include "Runtime/Animation/Rozezaz/MotionOutput.h"

#include <cmath>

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
// The rotation is zero rather than identity so that it adds nothing to the sum. Scale starts at 1
// because accumulation never touches it.
const xform kSumStart(float3(0, 0, 0), float4(0, 0, 0, 0), float3(1, 1, 1));

inline float4 Add4(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline float4 Scale4(const float4& a, float w) { return float4(a.x * w, a.y * w, a.z * w, a.w * w); }
inline float4 Lerp4(const float4& a, const float4& b, float w)
{
    return float4(a.x + w * (b.x - a.x), a.y + w * (b.y - a.y), a.z + w * (b.z - a.z), a.w + w * (b.w - a.w));
}
inline float4 Neg4(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }

// The fields a combining operation handles, in its order, given the flags and mask.
template <class F>
void ForSelected(bool motion, bool human, const human::HumanPoseMask& mask, F&& f)
{
    const bool root = mask.Test(human::kMaskRootIndex);
    // Velocities and gravity weight serve both sides, so either can select them. Only the motion
    // flag is passed on, so a human-only call leaves the three motion transforms alone.
    if (motion || (human && root))
        f.Velocities(motion);
    if (!human)
        return;
    if (root)
    {
        f.X(&MotionOutput::m_PrevRootX);
        f.X(&MotionOutput::m_TargetX);
    }
    // The first two goal bits stand for the left and right foot and select their previous
    // transforms.
    if (mask.Test(human::kMaskGoalStartIndex))
        f.X(&MotionOutput::m_PrevLeftFootX);
    if (mask.Test(human::kMaskGoalStartIndex + 1))
        f.X(&MotionOutput::m_PrevRightFootX);
    // Runs for any human call, whatever the mask holds.
    f.Trailing();
}

// Adds m times the identity before normalising, so weight not covered by the sources pulls towards
// no rotation. A source at weight 0.25 is completed with 0.75 of identity.
float4 NormalizeCompleted(const float4& q, float m) { return math::normalizeRefined(float4(q.x, q.y, q.z, q.w + m)); }
} // namespace

void MotionOutputReset(MotionOutput& out)
{
    out.m_DeltaTime = 0;
    out.m_Velocity = float4(0, 0, 0, 0);
    out.m_AngularVelocity = float4(0, 0, 0, 0);
    // These are usable identity transforms, unlike the start values of MotionOutputClearSum, whose
    // zero rotations need normalising first.
    out.m_MotionX = out.m_MotionStartX = out.m_MotionStopX = xform();
    out.m_PrevRootX = out.m_PrevLeftFootX = out.m_PrevRightFootX = out.m_TargetX = xform();
    out.m_GravityWeight = 0;
    out.m_LoopPositionXZWeight = 0;
}

void MotionOutputClearSum(MotionOutput& out)
{
    out.m_Velocity = float4(0, 0, 0, 0);
    out.m_AngularVelocity = float4(0, 0, 0, 0);
    out.m_MotionX = out.m_MotionStartX = out.m_MotionStopX = kSumStart;
    out.m_PrevRootX = out.m_PrevLeftFootX = out.m_PrevRightFootX = out.m_TargetX = kSumStart;
    out.m_GravityWeight = 0;
    out.m_LoopPositionXZWeight = 0;
    for (float& f : out.m_FootMaxima)
        f = 0;
}

void MotionOutputCopy(MotionOutput& dst, const MotionOutput& src, bool motion, bool human, const human::HumanPoseMask& mask)
{
    struct
    {
        MotionOutput& d;
        const MotionOutput& s;
        void Velocities(bool withMotion)
        {
            d.m_Velocity = s.m_Velocity;
            d.m_AngularVelocity = s.m_AngularVelocity;
            d.m_GravityWeight = s.m_GravityWeight;
            if (withMotion)
            {
                d.m_MotionX = s.m_MotionX;
                d.m_MotionStartX = s.m_MotionStartX;
                d.m_MotionStopX = s.m_MotionStopX;
            }
        }
        // The member pointer lets ForSelected name a field without knowing what the operation does
        // with it.
        void X(xform MotionOutput::*f) { d.*f = s.*f; }
        void Trailing()
        {
            d.m_LoopPositionXZWeight = s.m_LoopPositionXZWeight;
            for (int i = 0; i < 4; ++i)
                d.m_FootMaxima[i] = s.m_FootMaxima[i];
        }
    } f{dst, src};
    ForSelected(motion, human, mask, f);
}

void MotionOutputAccumulate(MotionOutput& sum, const MotionOutput& src, bool motion, bool human, const human::HumanPoseMask& mask, float w)
{
    struct
    {
        MotionOutput& d;
        const MotionOutput& s;
        float w;
        void Acc(xform& a, const xform& b)
        {
            a.t = a.t + b.t * w;
            const float4 term = Scale4(b.q, w);
            // Opposite signs of the same rotation would cancel, so the term is turned to the sum's
            // side. With a sum of (0, 0, 0, 0.5), a source of (0, 0, 0, -1) and w = 0.5, the term
            // is negated and w reaches 1 instead of 0. The test uses the unweighted source, so the
            // sign of w does not affect it.
            a.q = Add4(a.q, std::signbit(math::quatDot(a.q, b.q)) ? Neg4(term) : term);
        }
        void Velocities(bool withMotion)
        {
            d.m_Velocity = Add4(d.m_Velocity, Scale4(s.m_Velocity, w));
            d.m_AngularVelocity = Add4(d.m_AngularVelocity, Scale4(s.m_AngularVelocity, w));
            d.m_GravityWeight += s.m_GravityWeight * w;
            if (withMotion)
            {
                Acc(d.m_MotionX, s.m_MotionX);
                Acc(d.m_MotionStartX, s.m_MotionStartX);
                Acc(d.m_MotionStopX, s.m_MotionStopX);
            }
        }
        void X(xform MotionOutput::*f) { Acc(d.*f, s.*f); }
        void Trailing()
        {
            d.m_LoopPositionXZWeight += s.m_LoopPositionXZWeight * w;
            // Maxima take the larger value regardless of weight, starting from the 0 set by
            // MotionOutputClearSum; fmax passes over a NaN operand.
            for (int i = 0; i < 4; ++i)
                d.m_FootMaxima[i] = std::fmax(d.m_FootMaxima[i], s.m_FootMaxima[i]);
        }
    } f{sum, src, w};
    ForSelected(motion, human, mask, f);
}

void MotionOutputNormalize(MotionOutput& sum, bool motion, bool human, const human::HumanPoseMask& mask, float weightSum)
{
    // The part of the weight still short of 1, clamped to 0..1: a sum of 0.7 gives 0.3, and 1.5
    // gives 0.
    float m = 1.0f - weightSum;
    m = m < 0.0f ? 0.0f : m > 1.0f ? 1.0f : m;
    // NaN passes through the clamp because its comparisons are false; it is the only value unequal
    // to itself.
    if (!(m == m))
        m = 0.0f;
    struct
    {
        MotionOutput& d;
        float W, m;
        void Velocities(bool withMotion)
        {
            // Turns the sum into an average: gravity weights 1 and 0 at 0.25 each give 0.25 / 0.5
            // = 0.5. Velocities and translations stay weighted sums, so a partial total weight
            // yields proportionally less movement.
            if (W > 0.0f)
                d.m_GravityWeight /= W;
            if (withMotion)
            {
                d.m_MotionX.q = NormalizeCompleted(d.m_MotionX.q, m);
                d.m_MotionStartX.q = NormalizeCompleted(d.m_MotionStartX.q, m);
                d.m_MotionStopX.q = NormalizeCompleted(d.m_MotionStopX.q, m);
            }
        }
        void X(xform MotionOutput::*f) { (d.*f).q = NormalizeCompleted((d.*f).q, m); }
        void Trailing()
        {
            if (W > 0.0f)
                d.m_LoopPositionXZWeight /= W;
        }
    } f{sum, weightSum, m};
    ForSelected(motion, human, mask, f);
}

void MotionOutputBlend(MotionOutput& dst, const MotionOutput& src, bool motion, bool human, const human::HumanPoseMask& mask, float w)
{
    // Written so that NaN as well as any weight of 1 or more becomes a plain copy. The copy also
    // replaces the foot maxima, where a blend keeps the larger ones.
    if (!(w < 1.0f))
    {
        MotionOutputCopy(dst, src, motion, human, mask);
        return;
    }
    struct
    {
        MotionOutput& d;
        const MotionOutput& s;
        float w;
        void Blend(xform& a, const xform& b)
        {
            a.t = a.t + (b.t - a.t) * w;
            // Scale takes part here, unlike in accumulation.
            a.s = a.s + (b.s - a.s) * w;
            // Negating the source when the dot product is negative makes the interpolation take
            // the shorter way round.
            const float4 bq = math::quatDot(a.q, b.q) < 0.0f ? Neg4(b.q) : b.q;
            // Interpolating lane by lane shortens the quaternion, so it must be normalised before
            // it is used as a rotation.
            a.q = math::normalizeRefined(Lerp4(a.q, bq, w));
        }
        void Velocities(bool withMotion)
        {
            d.m_Velocity = Lerp4(d.m_Velocity, s.m_Velocity, w);
            d.m_AngularVelocity = Lerp4(d.m_AngularVelocity, s.m_AngularVelocity, w);
            d.m_GravityWeight += w * (s.m_GravityWeight - d.m_GravityWeight);
            if (withMotion)
            {
                Blend(d.m_MotionX, s.m_MotionX);
                Blend(d.m_MotionStartX, s.m_MotionStartX);
                Blend(d.m_MotionStopX, s.m_MotionStopX);
            }
        }
        void X(xform MotionOutput::*f) { Blend(d.*f, s.*f); }
        void Trailing()
        {
            d.m_LoopPositionXZWeight += w * (s.m_LoopPositionXZWeight - d.m_LoopPositionXZWeight);
            for (int i = 0; i < 4; ++i)
                d.m_FootMaxima[i] = std::fmax(d.m_FootMaxima[i], s.m_FootMaxima[i]);
        }
    } f{dst, src, w};
    ForSelected(motion, human, mask, f);
}

float4 MotionOutputDeltaPosition(const MotionOutput& out)
{
    return Scale4(out.m_Velocity, out.m_DeltaTime);
}

float4 MotionOutputDeltaRotation(const MotionOutput& out)
{
    // Angular velocity times the step is a rotation vector: its direction is the axis and its
    // length the angle in radians.
    const float3 v(out.m_AngularVelocity.x * out.m_DeltaTime, out.m_AngularVelocity.y * out.m_DeltaTime, out.m_AngularVelocity.z * out.m_DeltaTime);
    const float a = math::length(v);
    // Without a usable angle there is no axis, and the division by a below would fail.
    if (!(a > 0.0f) || !std::isfinite(a))
        return math::quatIdentity();
    // Dividing by a folds normalising the axis into the sine factor. An angular velocity of (0, 2,
    // 0) over 0.5 gives a = 1 and about (0, 0.479, 0, 0.878).
    const float s = math::sinPoly(a * 0.5f) / a;
    return float4(v.x * s, v.y * s, v.z * s, math::cosPoly(a * 0.5f));
}

xform MotionOutputDeltaX(const MotionOutput& out)
{
    const float4 t = MotionOutputDeltaPosition(out);
    return xform(float3(t.x, t.y, t.z), MotionOutputDeltaRotation(out), float3(1, 1, 1));
}

void MotionOutputSetVelocity(MotionOutput& out, const xform& x)
{
    // A step of zero length has no defined velocity, so it is stored as zero rather than infinity.
    // Otherwise a move of 0.1 in 0.02 gives 5.
    if (out.m_DeltaTime == 0.0f)
    {
        out.m_Velocity = float4(0, 0, 0, 0);
        return;
    }
    out.m_Velocity = float4(x.t.x / out.m_DeltaTime, x.t.y / out.m_DeltaTime, x.t.z / out.m_DeltaTime, 0);
}

void MotionOutputSetAngularVelocity(MotionOutput& out, const float4& rotation)
{
    const float4 q = math::normalizeRefined(rotation);
    // For a unit quaternion this is the sine of half the angle. Zero means no rotation and no axis
    // to divide by.
    const float s = math::length(float3(q.x, q.y, q.z));
    if (s == 0.0f || out.m_DeltaTime == 0.0f)
    {
        out.m_AngularVelocity = float4(0, 0, 0, 0);
        return;
    }
    // Rounding can push the length slightly above 1, which would make the square root's argument
    // negative.
    const float clamped = s > 1.0f ? 1.0f : s;
    const float one = 1.0f - clamped;
    // A number times its reciprocal square root is its square root; zero is kept apart because its
    // reciprocal root is infinite.
    const float root = one > 0.0f ? one * math::rsqrtRefined(one) : 0.0f;
    // Approximates the arcsine to recover the half angle without a library call. At clamped = 0
    // the root is 1 and the terms cancel to 0; at 0.5 the result is about 0.5233, near the exact
    // 0.5236.
    const float half = 1.57046f + root * (-1.57046f + 0.202755f * clamped - 0.0472596f * clamped * clamped);
    // Doubles the half angle, divides by s to make the axis a unit vector and by the step to get a
    // rate. With half = 0.5233, s = 0.5 and a step of 0.5, k is about 4.19, so a lane of 0.5
    // becomes about 2.09 radians per unit of time.
    const float k = 2.0f * half / s / out.m_DeltaTime;
    out.m_AngularVelocity = float4(q.x * k, q.y * k, q.z * k, 0);
}

void MotionOutputSetDeltaX(MotionOutput& out, const xform& x)
{
    // Both setters divide by m_DeltaTime, so it must already hold this step's length. The scale of
    // x is ignored.
    MotionOutputSetVelocity(out, x);
    MotionOutputSetAngularVelocity(out, x.q);
}
} // namespace animation
} // namespace rozezaz

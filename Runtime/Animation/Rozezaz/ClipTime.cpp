/*
 * Maps normalised time to clip time and gathers transforms and poses from a clip's channels. A
 * channel is a fixed slot in the index array that names a curve, or none. Channels 0 to 6 are the
 * motion transform, 7 to 13 the root, then come four goals of seven, and the pose's degrees of
 * freedom from 42 on. ReadX fetches one transform at a time; GatherPose walks the humanoid
 * channels and leaves the source of the values to a callback.
 */
#include "Runtime/Animation/Rozezaz/ClipTime.h"

#include <cmath>

#include "Runtime/Animation/Rozezaz/MuscleSpace.h"

namespace rozezaz
{
namespace animation
{
using math::float3;
using math::float4;
using math::xform;

// Looping, t = 1.25 with offset 0.5 gives 1.75: one cycle, normalised 0.75, and a clip from 2 to 4
// lands on 3.5. Without looping, t is clamped to 0..1 and the offset affects only `cycles`.
float ComputeClipTime(bool loop, float& normalized, float& cycles, bool negative, float t, float start, float stop, float offset, float speed)
{
    const float shifted = t + offset;
    float whole = 0;
    const float f = std::modf(shifted, &whole);
    cycles = whole;
    float n = loop ? f : (t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t);
    // modf keeps the sign, so a shifted time of -0.25 leaves -0.25, and adding 1 makes it 0.75.
    // The caller supplies `negative`; it is not worked out here.
    if (loop && negative)
        n += 1.0f;
    // Backward play mirrors the position. signbit also counts a speed of -0.0 as backward.
    if (std::signbit(speed))
        n = 1.0f - n;
    normalized = n;
    return start + (stop - start) * n;
}

namespace
{
// Where ReadX takes a value from: a sampled curve, which needs a cache, or the stored start or
// stop values, which need neither cache nor time.
enum Source
{
    kCurve,
    kStart,
    kStop
};

// Seven channels from `first`; an unbound channel (or one naming no curve) keeps its default.
xform ReadX(const ClipMuscleConstant& cmc, ClipSamplingCache* cache, int32_t first, float time, Source source)
{
    const Clip* clip = cmc.m_Clip.Get();
    const uint32_t curves = clip ? ClipCurveCount(*clip) : 0;
    // Three translation channels, then the quaternion with w last, so an unbound transform comes
    // out as identity.
    float v[7] = {0, 0, 0, 0, 0, 0, 1};
    for (int32_t c = 0; c < 7; ++c)
    {
        const int32_t index = cmc.m_IndexArray[first + c];
        if (index < 0 || static_cast<uint32_t>(index) >= curves)
            continue;
        if (source == kCurve)
            v[c] = SampleClipCurve(*clip, time, *cache, static_cast<uint32_t>(index));
        else if (static_cast<uint32_t>(index) < cmc.m_ValueArrayDeltaCount)
            v[c] = source == kStart ? cmc.m_ValueArrayDelta[index].m_Start : cmc.m_ValueArrayDelta[index].m_Stop;
    }
    return xform(float3(v[0], v[1], v[2]), math::normalizeRefined(float4(v[3], v[4], v[5], v[6])), float3(1, 1, 1));
}

bool AnyBound(const ClipMuscleConstant& cmc, int32_t first)
{
    for (int32_t c = 0; c < 7; ++c)
        if (cmc.m_IndexArray[first + c] != -1)
            return true;
    return false;
}
} // namespace

xform EvaluateMotionX(const ClipMuscleConstant& cmc, ClipSamplingCache& cache, float time) { return ReadX(cmc, &cache, 0, time, kCurve); }
xform EvaluateRootX(const ClipMuscleConstant& cmc, ClipSamplingCache& cache, float time) { return ReadX(cmc, &cache, 7, time, kCurve); }
// A goal outside 0..3 is held at the nearest one; goal 2 reads channels 28 to 34.
xform EvaluateGoalX(const ClipMuscleConstant& cmc, ClipSamplingCache& cache, int32_t goal, float time)
{
    return ReadX(cmc, &cache, 14 + 7 * (goal < 0 ? 0 : goal > 3 ? 3 : goal), time, kCurve);
}
xform MotionStartX(const ClipMuscleConstant& cmc) { return ReadX(cmc, nullptr, 0, 0, kStart); }
xform MotionStopX(const ClipMuscleConstant& cmc) { return ReadX(cmc, nullptr, 0, 0, kStop); }
xform RootStartX(const ClipMuscleConstant& cmc) { return ReadX(cmc, nullptr, 7, 0, kStart); }
xform RootStopX(const ClipMuscleConstant& cmc) { return ReadX(cmc, nullptr, 7, 0, kStop); }
bool ClipHasMotionCurves(const ClipMuscleConstant& cmc) { return AnyBound(cmc, 0); }
bool ClipHasRootCurves(const ClipMuscleConstant& cmc) { return AnyBound(cmc, 7); }

int32_t GetClipCurveCount(const ClipMuscleConstant& cmc)
{
    return cmc.m_Clip ? static_cast<int32_t>(ClipCurveCount(*cmc.m_Clip)) : 0;
}
namespace
{
// `read` gets a curve index and the fallback to return when it has no value. An unbound channel
// never reaches it.
template <class Read>
void GatherPose(const ClipMuscleConstant& cmc, human::HumanPose& pose, Read&& read)
{
    auto channel = [&](int32_t c, float fallback) {
        const int32_t i = cmc.m_IndexArray[c];
        return i < 0 ? fallback : read(static_cast<uint32_t>(i), fallback);
    };
    auto transform = [&](int32_t first) {
        return xform(float3(channel(first, 0), channel(first + 1, 0), channel(first + 2, 0)),
                     math::normalizeRefined(float4(channel(first + 3, 0), channel(first + 4, 0), channel(first + 5, 0), channel(first + 6, 1))),
                     float3(1, 1, 1));
    };
    pose.m_RootX = transform(7);
    for (int32_t g = 0; g < human::kLastGoal; ++g)
    {
        const xform x = transform(14 + 7 * g);
        // Only translation and rotation are copied; the rest of the goal is left alone.
        pose.m_GoalArray[g].m_X.t = x.t;
        pose.m_GoalArray[g].m_X.q = x.q;
    }
    for (int32_t m = 0; m < human::kLastDoF; ++m)
        pose.m_DoFArray[m] = channel(42 + m, 0);
    for (int32_t d = 0; d < human::HandPose::kDoFCount; ++d)
    {
        pose.m_LeftHandPose.m_DoFArray[d] = channel(94 + d, 0);
        pose.m_RightHandPose.m_DoFArray[d] = channel(114 + d, 0);
    }
    // Three channels for each entry: k = 2 reads 140, 141 and 142.
    for (int32_t k = 0; k < human::kLastTDoF; ++k)
        pose.m_TDoFArray[k] = float3(channel(134 + 3 * k, 0), channel(135 + 3 * k, 0), channel(136 + 3 * k, 0));
}
} // namespace

// `values` is laid out by curve index, as SampleClipCurves writes it. A null array gives every
// channel its fallback.
void HumanPoseFromClipValues(const ClipMuscleConstant& cmc, const float* values, uint32_t count, human::HumanPose& pose)
{
    // An index beyond the sampled values reads as unbound.
    GatherPose(cmc, pose, [values, count](uint32_t i, float fallback) { return values && i < count ? values[i] : fallback; });
}

void HumanPoseFromClipStartValues(const ClipMuscleConstant& cmc, human::HumanPose& pose)
{
    GatherPose(cmc, pose, [&cmc](uint32_t i, float fallback) {
        return i < cmc.m_ValueArrayDeltaCount && cmc.m_ValueArrayDelta ? cmc.m_ValueArrayDelta[i].m_Start : fallback;
    });
}
} // namespace animation
} // namespace rozezaz

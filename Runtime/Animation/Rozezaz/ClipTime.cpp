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

float ComputeClipTime(bool loop, float& normalized, float& cycles, bool negative, float t, float start, float stop, float offset, float speed)
{
    const float shifted = t + offset;
    float whole = 0;
    const float f = std::modf(shifted, &whole);
    cycles = whole;
    float n = loop ? f : (t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t);
    if (loop && negative)
        n += 1.0f;
    if (std::signbit(speed))
        n = 1.0f - n;
    normalized = n;
    return start + (stop - start) * n;
}

namespace
{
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
} // namespace animation
} // namespace rozezaz

/*
 * Builds a clip from a byte buffer and evaluates it at the start, middle and end of its range, so
 * that data which loads but upsets sampling is exercised too. The range is asked for first because
 * the curve lists are sampled within it; the muscle clip, where there is one, uses its own start
 * and stop times. The sampled results are thrown away.
 */
#include "Runtime/Animation/AnimationClipFuzzTarget.h"

#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Rozezaz/ClipSampling.h"
#include "Runtime/Animation/Rozezaz/MuscleClip.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
namespace clipfuzz
{
template <class Curves>
void EvaluateAll(Curves& curves, float a, float b)
{
    for (auto& c : curves)
        for (float t : {a, 0.5f * (a + b), b})
            (void)c.curve.EvaluateClamp(t);
}

void SampleMuscleClip(const rozezaz::animation::ClipMuscleConstant& cmc)
{
    using namespace rozezaz::animation;
    const Clip& clip = *cmc.m_Clip;
    rozezaz::memory::ChainedAllocator scratch(4096);
    ClipSamplingCache* cache = CreateClipSamplingCache(clip, ClipCurveCount(clip), scratch);
    ClipSampleOutput* out = CreateClipSampleOutput(clip, scratch);
    // The start time comes again after the stop time, so the cache also has to serve a step
    // backwards.
    if (cache && out)
        for (float t : {cmc.m_StartTime, 0.5f * (cmc.m_StartTime + cmc.m_StopTime), cmc.m_StopTime, cmc.m_StartTime})
            SampleClipCurves(clip, t, *cache, *out);
}
} // namespace clipfuzz
} // namespace

void RunClipLoadFuzzInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    // Any first byte picks a reader: 7 % 3 gives 1, the swapped one. The rest is the object's
    // data.
    const uint8_t mode = static_cast<uint8_t>(data[0] % 3);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    if (mode == 0)
        ReadObjectFromVector(*clip, bytes);
    else if (mode == 1)
        ReadObjectFromVectorSwapped(*clip, bytes);
    else
    {
        AnimationClip* shape = CreateObjectFromCode<AnimationClip>();
        shape->SetCompressed(true);
        // The tree must describe the compressed layout, hence a second clip with the flag set;
        // only its tree is needed afterwards.
        TypeTree tree;
        GenerateTypeTree(*shape, tree);
        DestroyObject(shape);
        ReadObjectFromVectorByTypeTree(*clip, bytes, tree);
    }
    float first = 0, last = 0;
    clip->GetRange(first, last);
    (void)clip->GetLength();
    (void)clip->IsHumanMotion();
    clipfuzz::EvaluateAll(clip->GetRotationCurves(), first, last);
    clipfuzz::EvaluateAll(clip->GetEulerCurves(), first, last);
    clipfuzz::EvaluateAll(clip->GetPositionCurves(), first, last);
    clipfuzz::EvaluateAll(clip->GetScaleCurves(), first, last);
    clipfuzz::EvaluateAll(clip->GetFloatCurves(), first, last);
    if (const rozezaz::animation::ClipMuscleConstant* cmc = clip->GetRuntimeMuscleClip())
        clipfuzz::SampleMuscleClip(*cmc);
    DestroyObject(clip);
}

/*
 * Turns the keyed curves of an animation clip into one muscle clip constant. Curves are split into
 * scalar channels grouped as sources, each marked streamed, dense or constant, and the sources are
 * sorted by that mark so that values, deltas and bindings come out in sampling order. One pass
 * then fills the three kinds of sample data in the clip's own allocator. The constant must be
 * linked up and validated before root motion and human poses are read back from it, and its size
 * is measured last.
 */
#include "Tools/orvan-databuild/MuscleClipBuild.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Rozezaz/ClipSampling.h"
#include "Runtime/Animation/Rozezaz/ClipTime.h"
#include "Runtime/Animation/Rozezaz/GenericRootMotion.h"
#include "Runtime/Animation/Rozezaz/HumanPose.h"
#include "Runtime/Animation/Rozezaz/MuscleClip.h"
#include "Runtime/Animation/Rozezaz/ValueNames.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
using namespace rozezaz::animation;

float Component(const Vector3f& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float Component(const Quaternionf& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }

// One channel: a component of a curve, as float keys.
struct Channel
{
    std::vector<Keyframe> keys;
    uint32_t id = 0;       // the value's name: the path's hash (transforms) or the attribute's
    uint32_t typeID = 0;   // PositionX.. QuaternionX.. ScaleX.., or the attribute's hash
    uint32_t type = kFloatType;
    // Outside the keys the first or last value holds, so any time of the clip may be asked for.
    // There must be at least one key. Between keys a curve is rebuilt on each call, at the cost of
    // copying the keys.
    float Evaluate(float t) const
    {
        if (keys.size() == 1 || t <= keys.front().time)
            return keys.front().value;
        if (t >= keys.back().time)
            return keys.back().value;
        AnimationCurve c;
        c.m_Curve.assign(keys.begin(), keys.end());
        c.InvalidateCache();
        return c.EvaluateClamp(t);
    }
};

// A curve of the clip: its channels, binding and part (0 streamed, 1 dense, 2 constant).
struct Source
{
    std::vector<Channel> channels;
    GenericBinding binding;
    int part = 0;
    int32_t muscleChannel = -1;
};

// firstName + c names component c, so the names of one property's components must be consecutive.
// The source keeps part 0, so a transform curve can turn constant later but is not sampled
// densely.
template <class T>
Source FromCurve(const AnimationCurveTpl<T>& curve, int components, uint32_t pathHash, int32_t firstName, uint32_t type, uint32_t attribute)
{
    Source s;
    for (int c = 0; c < components; ++c)
    {
        Channel ch;
        ch.id = pathHash;
        ch.typeID = rozezaz::ValueNameID(firstName + c);
        ch.type = type;
        for (const KeyframeTpl<T>& k : curve.m_Curve)
            ch.keys.push_back(Keyframe(k.time, Component(k.value, c), Component(k.inSlope, c), Component(k.outSlope, c)));
        s.channels.push_back(ch);
    }
    s.binding.path = pathHash;
    s.binding.attribute = attribute;
    s.binding.classID = 4;
    return s;
}

// Values are compared exactly, and with several keys a slope other than 0 also counts as movement,
// because the curve would bulge between equal keys. The answer is for the whole source: a position
// moving only in x keeps y and z streamed too.
bool HoldsOneValue(const Source& s)
{
    for (const Channel& c : s.channels)
        for (const Keyframe& k : c.keys)
            if (k.value != c.keys.front().value || (c.keys.size() > 1 && (k.inSlope != 0 || k.outSlope != 0)))
                return false;
    return true;
}

// One entry of the stream: from time on, the curve has the value ((a*x + b)*x + c)*x + d, with x
// counted from time.
struct StreamKey
{
    float time;
    uint32_t curve;
    float a, b, c, d;
};

// The cubic of the segment k0 -> k1 in the time since k0; a step (an infinite slope) holds k0.
StreamKey Segment(const Keyframe& k0, const Keyframe& k1, uint32_t curve)
{
    // For keys (time 0, value 0) and (time 2, value 4) with flat slopes, dt and delta are 2, which
    // gives a = -1, b = 3, c = 0 and d = 0; at x = 2 that is -8 + 12 = 4, the second key's value.
    // The two times must differ, since dt divides.
    const float dt = k1.time - k0.time;
    const float s0 = k0.outSlope, s1 = k1.inSlope, delta = (k1.value - k0.value) / dt;
    if (!std::isfinite(s0) || !std::isfinite(s1))
        return StreamKey{k0.time, curve, 0, 0, 0, k0.value};
    return StreamKey{k0.time, curve, (s0 + s1 - 2 * delta) / (dt * dt), (3 * delta - 2 * s0 - s1) / dt, s0, k0.value};
}

uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Lays allocations out as one block would, from a 16-byte aligned start.
class MeasuringAllocator : public rozezaz::memory::Allocator
{
public:
    // The memory comes from m_Blocks, while m_End tracks where one contiguous block would end.
    // With m_End 20, an alignment of 8 and a size of 12, the start rounds up to 24 and the new end
    // is 36.
    void* Allocate(size_t size, size_t alignment) override
    {
        m_End = (m_End + alignment - 1) / alignment * alignment + size;
        return m_Blocks.Allocate(size, alignment);
    }
    void Deallocate(void*) override {}
    size_t GetEnd() const { return m_End; }

private:
    rozezaz::memory::ChainedAllocator m_Blocks{1 << 16};
    size_t m_End = 0;
};

// The bytes the constant takes when a read lays it out in one block: the clip's stored size.
uint32_t MeasureMuscleClip(ClipMuscleConstant& constant, rozezaz::memory::Allocator& allocator)
{
    // The size comes from a real round trip: the constant is written to bytes, then read into a
    // copy whose allocations, the root struct included, go through the measuring allocator.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer write;
        write.SetBlobAllocator(&allocator);
        write.GetCachedWriter().InitWrite(sink);
        constant.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    MeasuringAllocator measure;
    ClipMuscleConstant* copy = measure.Construct<ClipMuscleConstant>(16);
    MemoryCacheReader source(bytes);
    BinaryReadTransfer read;
    read.SetBlobAllocator(&measure);
    read.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(bytes.size()));
    copy->Transfer(read);
    read.GetCachedReader().End();
    // A start may need up to 15 bytes to reach the 16-byte boundary the measured layout begins at;
    // an end of 100 gives 115.
    return static_cast<uint32_t>(measure.GetEnd() + 15);
}

// The copy belongs to the allocator and is not freed here. An empty vector gives null, so the
// count stored beside it must come from the same vector and be 0.
template <class T>
T* CopyArray(rozezaz::memory::ChainedAllocator& alloc, const std::vector<T>& values, size_t alignment)
{
    if (values.empty())
        return nullptr;
    T* out = alloc.ConstructArray<T>(values.size(), alignment);
    std::copy(values.begin(), values.end(), out);
    return out;
}
} // namespace

// Euler curves are refused before anything is changed, so the clip keeps its earlier data. Past
// the clean-up that data is gone: a failed validation cleans the clip again, and the new bindings
// and muscle clip are set only at the very end.
bool BuildGenericMuscleClip(AnimationClip& clip, const MuscleClipOptions& options, std::string& error)
{
    if (!clip.GetEulerCurves().empty())
    {
        error = "an animator clip keeps its rotations as quaternions (\"rotation\"), not \"euler\"";
        return false;
    }
    std::vector<Source> sources;
    const auto pathHash = [](const core::string& p) { return AnimationNameHash(std::string_view(p.c_str(), p.size())); };
    for (const Vector3Curve& c : clip.GetPositionCurves())
        sources.push_back(FromCurve(c.curve, 3, pathHash(c.path), rozezaz::kPositionXName, kPositionType, 1));
    for (const QuaternionCurve& c : clip.GetRotationCurves())
        sources.push_back(FromCurve(c.curve, 4, pathHash(c.path), rozezaz::kQuaternionXName, kQuaternionType, 2));
    for (const Vector3Curve& c : clip.GetScaleCurves())
        sources.push_back(FromCurve(c.curve, 3, pathHash(c.path), rozezaz::kScaleXName, kScaleType, 3));
    const std::vector<FloatCurve>& floats = clip.GetFloatCurves();
    for (size_t i = 0; i < floats.size(); ++i)
    {
        const FloatCurve& f = floats[i];
        const std::string_view attribute(f.attribute.c_str(), f.attribute.size());
        Source s;
        Channel ch;
        ch.id = AnimationNameHash(attribute);
        ch.typeID = ch.id;
        ch.keys.assign(f.curve.m_Curve.begin(), f.curve.m_Curve.end());
        s.channels.push_back(ch);
        GetGenericAnimationBindingCache().CreateGenericBinding(std::string_view(f.path.c_str(), f.path.size()), f.classID, f.script, attribute, false,
                                                               s.binding);
        if (s.binding.customType == kGenericBindMuscleChannel)
            s.muscleChannel = static_cast<int32_t>(s.binding.attribute);
        // The flags go by the float curve's index; a list shorter than the curves leaves the rest
        // streamed.
        s.part = i < options.denseFloatCurves.size() && options.denseFloatCurves[i] ? 1 : 0;
        sources.push_back(s);
    }
    // Only streamed sources turn constant. A curve asked to be dense stays dense even when it is
    // flat.
    for (Source& s : sources)
        if (s.part == 0 && HoldsOneValue(s))
            s.part = 2;
    // The binding's order is the sampled order: streamed, dense, constant.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.part < b.part; });

    float start = 0, stop = 0;
    clip.GetRange(start, stop);
    // The clean-up comes ahead of the first allocation because the new data is built in the clip's
    // own allocator.
    clip.CleanupRozezazData();
    rozezaz::memory::ChainedAllocator& alloc = clip.GetAllocator();
    ClipMuscleConstant* cmc = alloc.Construct<ClipMuscleConstant>(16);
    Clip* data = alloc.Construct<Clip>(8);
    cmc->m_Clip = data;
    cmc->m_StartTime = start;
    cmc->m_StopTime = stop;
    cmc->m_LoopTime = options.loopTime;
    cmc->m_Mirror = options.mirror;
    cmc->m_LoopBlend = options.loopBlend;
    cmc->m_LoopBlendOrientation = options.loopBlendOrientation;
    cmc->m_LoopBlendPositionY = options.loopBlendPositionY;
    cmc->m_LoopBlendPositionXZ = options.loopBlendPositionXZ;
    cmc->m_KeepOriginalOrientation = options.keepOriginalOrientation;
    cmc->m_KeepOriginalPositionY = options.keepOriginalPositionY;
    cmc->m_KeepOriginalPositionXZ = options.keepOriginalPositionXZ;
    cmc->m_HeightFromFeet = options.heightFromFeet;
    cmc->m_CycleOffset = options.cycleOffset;
    cmc->m_Level = options.level;
    cmc->m_OrientationOffsetY = options.orientationOffsetY;

    std::vector<ValueConstant> values;
    std::vector<ValueDelta> deltas;
    std::vector<StreamKey> stream;
    // Points into the channels of sources, which must not be resized or sorted from here on.
    std::vector<const Channel*> dense;
    std::vector<float> constants;
    std::vector<GenericBinding> bindings;
    uint32_t streamed = 0;
    float firstStreamedEnd = 0;
    for (const Source& s : sources)
    {
        // values.size() is the index the source's first channel is about to take: after 7 values
        // the slot gets 7. Channel numbers outside the count are not written.
        if (s.muscleChannel >= 0 && s.muscleChannel < rozezaz::kMuscleClipChannelCount)
            cmc->m_IndexArray[s.muscleChannel] = static_cast<int32_t>(values.size());
        // There is one binding per source but one value per channel, so a position adds one
        // binding and three values.
        bindings.push_back(s.binding);
        for (const Channel& ch : s.channels)
        {
            ValueConstant v;
            v.m_ID = ch.id;
            v.m_TypeID = ch.typeID;
            v.m_Type = ch.type;
            v.m_Index = static_cast<uint32_t>(values.size());
            values.push_back(v);
            deltas.push_back(ValueDelta{ch.Evaluate(start), ch.Evaluate(stop)});
            if (s.part == 2)
                constants.push_back(ch.keys.front().value);
            else if (s.part == 1)
                dense.push_back(&ch);
            else
            {
                // Held at its first value from the start, then segment by segment, then held.
                const uint32_t index = streamed++;
                if (index == 0)
                    firstStreamedEnd = ch.keys.back().value;
                // A curve whose first key is at 0.5 in a clip starting at 0 gets an entry at 0
                // that holds the first key's value until then.
                if (ch.keys.front().time > start)
                    stream.push_back(StreamKey{start, index, 0, 0, 0, ch.keys.front().value});
                for (size_t k = 0; k + 1 < ch.keys.size(); ++k)
                    stream.push_back(Segment(ch.keys[k], ch.keys[k + 1], index));
                stream.push_back(StreamKey{ch.keys.back().time, index, 0, 0, 0, ch.keys.back().value});
            }
        }
    }
    // Entries were added curve by curve, but frames need them by time. Stability keeps the curve
    // indices ascending among entries of equal time.
    std::stable_sort(stream.begin(), stream.end(), [](const StreamKey& a, const StreamKey& b) { return a.time < b.time; });
    std::vector<uint32_t> words;
    for (size_t i = 0; i < stream.size();)
    {
        // Entries with exactly the same time form one frame: its time, its entry count, then five
        // words per entry, so two curves keyed at 0 take 2 + 2 * 5 = 12 words.
        size_t j = i;
        while (j < stream.size() && stream[j].time == stream[i].time)
            ++j;
        words.push_back(FloatWord(stream[i].time));
        words.push_back(static_cast<uint32_t>(j - i));
        for (; i < j; ++i)
            for (uint32_t w : {stream[i].curve, FloatWord(stream[i].a), FloatWord(stream[i].b), FloatWord(stream[i].c), FloatWord(stream[i].d)})
                words.push_back(w);
    }
    if (streamed > 0)
    {
        // The reader stops only at a frame later than the time it samples.
        words.push_back(FloatWord(std::numeric_limits<float>::max()));
        // The closing frame has a single entry, curve 0 with a flat cubic at its final value, and
        // is left out when nothing is streamed.
        words.push_back(1);
        for (uint32_t w : {0u, 0u, 0u, 0u, FloatWord(firstStreamedEnd)})
            words.push_back(w);
    }
    data->m_StreamedClip.data = CopyArray(alloc, words, 4);
    data->m_StreamedClip.m_DataCount = static_cast<uint32_t>(words.size());
    data->m_StreamedClip.curveCount = streamed;

    const float rate = clip.GetSampleRate();
    if (!dense.empty())
    {
        // The small margin keeps a rounding error from adding a frame: 1 second at 30 gives
        // ceil(29.999) + 1 = 31. A length of 0.51 gives 17 frames, the last one past the end and
        // so clamped to stop below.
        const int32_t frames = static_cast<int32_t>(std::ceil((stop - start) * rate - 1e-3f)) + 1;
        std::vector<float> samples;
        for (int32_t f = 0; f < frames; ++f)
            for (const Channel* ch : dense)
                samples.push_back(ch->Evaluate(std::min(start + static_cast<float>(f) / rate, stop)));
        data->m_DenseClip.m_FrameCount = frames;
        data->m_DenseClip.m_CurveCount = static_cast<uint32_t>(dense.size());
        data->m_DenseClip.m_SampleRate = rate;
        data->m_DenseClip.m_BeginTime = start;
        data->m_DenseClip.m_SampleArray = CopyArray(alloc, samples, 4);
        data->m_DenseClip.m_SampleArraySize = static_cast<uint32_t>(samples.size());
    }
    data->m_ConstantClip.data = CopyArray(alloc, constants, 4);
    data->m_ConstantClip.m_DataCount = static_cast<uint32_t>(constants.size());
    ValueArrayConstant* binding = alloc.Construct<ValueArrayConstant>(8);
    binding->m_ValueArray = CopyArray(alloc, values, 4);
    binding->m_Count = static_cast<uint32_t>(values.size());
    data->m_Binding = binding;
    cmc->m_ValueArrayDelta = CopyArray(alloc, deltas, 4);
    cmc->m_ValueArrayDeltaCount = static_cast<uint32_t>(deltas.size());

    if (const char* problem = ValidateMuscleClip(*cmc))
    {
        error = std::string("the muscle clip built does not hold: ") + problem;
        clip.CleanupRozezazData();
        return false;
    }
    // The average motion of a cycle: the root's move between start and stop, turned about +Y only.
    if (ClipHasRootCurves(*cmc) && stop > start)
    {
        rozezaz::math::xform from = RootStartX(*cmc), to = RootStopX(*cmc);
        from.q = YawOnly(from.q);
        to.q = YawOnly(to.q);
        const rozezaz::math::xform d = rozezaz::math::invMul(from, to);
        cmc->m_AverageSpeed = d.t * (1.0f / (stop - start));
        // For a quarter turn y and w are both about 0.707, so the angle is 2 * 0.785 = 1.571
        // radians; over 2 seconds that is 0.785 a second.
        cmc->m_AverageAngularSpeed = 2.0f * std::atan2(d.q.y, d.q.w) / (stop - start);
    }
    // A humanoid clip's start transforms and the pose change across its cycle (start less stop),
    // from its values sampled at both ends.
    if (clip.IsHumanMotion())
    {
        rozezaz::memory::ChainedAllocator scratch;
        const uint32_t total = static_cast<uint32_t>(values.size());
        ClipSamplingCache* cache = CreateClipSamplingCache(*data, total, scratch);
        ClipSampleOutput* out = CreateClipSampleOutput(*data, scratch);
        rozezaz::human::HumanPose first, last;
        SampleClipCurves(*data, start, *cache, *out);
        // Both samples use the same output, so the first pose has to be taken out before the clip
        // is sampled at stop.
        HumanPoseFromClipValues(*cmc, out->m_Values, out->m_Count, first);
        SampleClipCurves(*data, stop, *cache, *out);
        HumanPoseFromClipValues(*cmc, out->m_Values, out->m_Count, last);
        DestroyClipSampleOutput(out, scratch);
        DestroyClipSamplingCache(cache, scratch);
        cmc->m_StartX = first.m_RootX;
        cmc->m_LeftFootStartX = first.m_GoalArray[0].m_X;
        cmc->m_RightFootStartX = first.m_GoalArray[1].m_X;
        rozezaz::human::HumanPoseSub(cmc->m_DeltaPose, first, last);
    }
    clip.SetMuscleClip(cmc, MeasureMuscleClip(*cmc, alloc));
    clip.GetGenericBindings() = bindings;
    return true;
}

/*
 * Turns a clip and a time into curve values. Curves share one index space: streamed curves first,
 * then dense, then constants, and both the output array and the single-curve read keep that order.
 * A cache holds the latest cubic taken for each streamed curve and the place reached in the
 * stream; a seek brings it to the wanted time before streamed values are computed. Dense and
 * constant curves are read straight from the clip. A cache goes with the clip it was created for,
 * since its entry count and stream position come from that clip.
 */
#include "Runtime/Animation/Rozezaz/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace rozezaz
{
namespace animation
{
namespace
{
// A frame: time, key count, then five words a key.
const uint32_t kFrameHeaderWords = 2;
// The curve index, then the coefficients a, b, c and d as float bits: a frame of 2 keys takes 2 +
// 5 * 2 = 12 words.
const uint32_t kKeyWords = 5;

float WordAsFloat(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Horner form of a cubic in the time since the key, so d is the value at the key itself. With a =
// b = 0, c = 2, d = 1 and a key at 3, x = 3.5 gives 2.
inline float Cubic(const StreamedCacheEntry& e, float x)
{
    const float t = x - e.time;
    return ((e.a * t + e.b) * t + e.c) * t + e.d;
}

// Begin 0, rate 10 and x = 0.25 give u = 2.5: frames 2 and 3, fraction 0.5. From the last frame
// on, both indices are the last frame, so its value holds. There must be at least one frame, which
// callers establish through DenseUsable.
void LocateDenseFrames(const DenseClip& dense, float x, int32_t& frame0, int32_t& frame1, float& fraction)
{
    const float u = (x - dense.m_BeginTime) * dense.m_SampleRate;
    const float k = std::trunc(u);
    fraction = u - k;
    const int32_t last = dense.m_FrameCount - 1;
    // A non-finite or far-out position is held at the nearest end.
    const int32_t ki = !(k > -2147483000.0f) ? -2147483000 : k > 2147483000.0f ? 2147483000 : static_cast<int32_t>(k);
    frame0 = ki < 0 ? 0 : ki > last ? last : ki;
    frame1 = ki < 0 ? 0 : ki + 1 > last ? last : ki + 1;
    // An infinite position makes the fraction NaN, which would spoil the blend even between two
    // equal frames.
    if (!std::isfinite(fraction))
        fraction = 0;
}

// The frame count is tested for sign before its cast, and the product is taken in 64 bits so that
// it cannot wrap before the comparison. Spare samples are accepted here, though ValidateClip wants
// an exact match.
bool DenseUsable(const DenseClip& dense)
{
    return dense.m_FrameCount > 0 && dense.m_CurveCount > 0 && dense.m_SampleArray &&
           static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount <= dense.m_SampleArraySize;
}
} // namespace

// A 32-bit sum; ValidateClip turns away a clip whose three counts would not fit in it.
uint32_t ClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.m_DataCount;
}

// Null when the cache itself cannot be had. When only the entries fail, the cache is still
// returned with a streamed count of 0, and later loops over entries do nothing.
ClipSamplingCache* CreateClipSamplingCache(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator)
{
    ClipSamplingCache* cache = allocator.Construct<ClipSamplingCache>(8);
    if (!cache)
        return nullptr;
    const uint32_t n = clip.m_StreamedClip.curveCount;
    if (n)
    {
        cache->m_Entries = allocator.ConstructArray<StreamedCacheEntry>(n, 16);
        cache->m_StreamedCount = cache->m_Entries ? n : 0;
    }
    // Earlier than any finite time, so the first seek runs forward from the start of the stream.
    cache->m_Time = -std::numeric_limits<float>::infinity();
    cache->m_Position = 0;
    // Signed 64-bit, so a total below the streamed and dense counts comes out negative and becomes
    // 0. A total of 10 with 4 streamed and 3 dense curves leaves 3 constants.
    const int64_t constants = static_cast<int64_t>(totalCurveCount) - n - clip.m_DenseClip.m_CurveCount;
    cache->m_ConstantCount = constants > 0 ? static_cast<int32_t>(constants) : 0;
    return cache;
}

void DestroyClipSamplingCache(ClipSamplingCache* cache, memory::Allocator& allocator)
{
    if (!cache)
        return;
    // The entries go first, as their pointer lives in the cache.
    allocator.Destroy(cache->m_Entries);
    allocator.Destroy(cache);
}

ClipSampleOutput* CreateClipSampleOutput(const Clip& clip, memory::Allocator& allocator)
{
    ClipSampleOutput* out = allocator.Construct<ClipSampleOutput>(8);
    if (!out)
        return nullptr;
    const uint32_t n = ClipCurveCount(clip);
    if (n)
    {
        // If the values cannot be had, the count stays 0, and SampleClipCurves then has no room
        // and writes nothing.
        out->m_Values = allocator.ConstructArray<float>(n, 16);
        out->m_Count = out->m_Values ? n : 0;
    }
    return out;
}

void DestroyClipSampleOutput(ClipSampleOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    allocator.Destroy(output->m_Values);
    allocator.Destroy(output);
}

// Takes every frame timed at or before x, each key replacing its curve's entry. Going back cannot
// undo replaced entries, so it clears them and replays from the start; its cost grows with x, not
// with the distance stepped back.
void SeekStreamedClip(const Clip& clip, ClipSamplingCache& cache, float x)
{
    if (x == cache.m_Time)
        return;
    if (x < cache.m_Time)
    {
        cache.m_Time = -std::numeric_limits<float>::infinity();
        cache.m_Position = 0;
        for (uint32_t i = 0; i < cache.m_StreamedCount; ++i)
            cache.m_Entries[i] = StreamedCacheEntry();
    }
    const uint32_t* words = clip.m_StreamedClip.data.Get();
    const uint32_t total = words ? clip.m_StreamedClip.m_DataCount : 0;
    uint32_t at = cache.m_Position / 4;
    // Every read stays inside the stream, whatever it says.
    while (at + kFrameHeaderWords <= total)
    {
        const float frameTime = WordAsFloat(words[at]);
        if (!(frameTime <= x))
            break;
        const uint32_t keys = words[at + 1];
        // Dividing the words left avoids the overflow that multiplying a stored key count could
        // bring. With 12 words left, header included, (12 - 2) / 5 allows 2 keys. A larger count
        // ends the stream: the position moves to the end until a backward seek resets it.
        if (keys > (total - at - kFrameHeaderWords) / kKeyWords)
        {
            at = total;
            break;
        }
        const uint32_t* key = words + at + kFrameHeaderWords;
        // A key naming a curve without an entry is skipped, but its words are still passed over.
        for (uint32_t k = 0; k < keys; ++k, key += kKeyWords)
            if (key[0] < cache.m_StreamedCount)
                cache.m_Entries[key[0]] = StreamedCacheEntry{frameTime, WordAsFloat(key[1]), WordAsFloat(key[2]), WordAsFloat(key[3]), WordAsFloat(key[4])};
        at += kFrameHeaderWords + kKeyWords * keys;
        ++cache.m_FramesRead;
    }
    cache.m_Position = at * 4;
    cache.m_Time = x;
}

// Writes curve i to output slot i, never past the output's count. The seek must come before the
// entries are evaluated.
void SampleClipCurves(const Clip& clip, float x, ClipSamplingCache& cache, ClipSampleOutput& output)
{
    float* out = output.m_Values;
    uint32_t written = 0;
    const uint32_t room = output.m_Count;
    SeekStreamedClip(clip, cache, x);
    const uint32_t streamed = cache.m_StreamedCount < room ? cache.m_StreamedCount : room;
    uint32_t i = 0;
    // Four curves at a time, then the rest: the same arithmetic either way.
    for (; i + 4 <= streamed; i += 4)
    {
        const StreamedCacheEntry* e = cache.m_Entries + i;
        out[i] = Cubic(e[0], x);
        out[i + 1] = Cubic(e[1], x);
        out[i + 2] = Cubic(e[2], x);
        out[i + 3] = Cubic(e[3], x);
    }
    for (; i < streamed; ++i)
        out[i] = Cubic(cache.m_Entries[i], x);
    // Counts the clip's streamed curves, not the cache's entries, so dense curves keep their own
    // slots even when the cache has fewer entries.
    written = clip.m_StreamedClip.curveCount < room ? clip.m_StreamedClip.curveCount : room;
    const DenseClip& dense = clip.m_DenseClip;
    if (dense.m_CurveCount)
    {
        // Unusable dense data still fills its slots, with zeros, so that the constants after it do
        // not shift.
        if (DenseUsable(dense))
        {
            int32_t f0, f1;
            float f;
            LocateDenseFrames(dense, x, f0, f1, f);
            const float* p = dense.m_SampleArray.Get() + static_cast<size_t>(f0) * dense.m_CurveCount;
            const float* q = dense.m_SampleArray.Get() + static_cast<size_t>(f1) * dense.m_CurveCount;
            for (uint32_t c = 0; c < dense.m_CurveCount && written < room; ++c)
                out[written++] = p[c] + f * (q[c] - p[c]);
        }
        else
            for (uint32_t c = 0; c < dense.m_CurveCount && written < room; ++c)
                out[written++] = 0;
    }
    const float* constants = clip.m_ConstantClip.data.Get();
    // The number of constants comes from the total given at cache creation; those beyond the
    // clip's own are written as 0.
    for (int32_t c = 0; c < cache.m_ConstantCount && written < room; ++c)
        out[written++] = constants && static_cast<uint32_t>(c) < clip.m_ConstantClip.m_DataCount ? constants[c] : 0.0f;
}

// The index is reduced by each section's count in turn. With 4 streamed and 3 dense curves, index
// 5 is dense curve 1 and index 8 is constant 1. An index past the last constant gives 0. Only a
// streamed curve moves the cache.
float SampleClipCurve(const Clip& clip, float x, ClipSamplingCache& cache, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
    {
        SeekStreamedClip(clip, cache, x);
        return index < cache.m_StreamedCount ? Cubic(cache.m_Entries[index], x) : 0.0f;
    }
    index -= streamed;
    const DenseClip& dense = clip.m_DenseClip;
    if (index < dense.m_CurveCount)
    {
        if (!DenseUsable(dense))
            return 0.0f;
        int32_t f0, f1;
        float f;
        LocateDenseFrames(dense, x, f0, f1, f);
        const float p = dense.m_SampleArray[static_cast<size_t>(f0) * dense.m_CurveCount + index];
        const float q = dense.m_SampleArray[static_cast<size_t>(f1) * dense.m_CurveCount + index];
        return p + f * (q - p);
    }
    index -= dense.m_CurveCount;
    return index < clip.m_ConstantClip.m_DataCount && clip.m_ConstantClip.data ? clip.m_ConstantClip.data[index] : 0.0f;
}

// Returns the first problem found.
const char* ValidateClip(const Clip& clip, float stopTime)
{
    const uint32_t* words = clip.m_StreamedClip.data.Get();
    const uint32_t total = words ? clip.m_StreamedClip.m_DataCount : 0;
    // Counts size the sampling cache and output: each must be backed by stored data
    // (a streamed curve's first key, a dense sample, a constant), and their sum fit.
    const uint32_t constants = clip.m_ConstantClip.data.Get() ? clip.m_ConstantClip.m_DataCount : 0;
    const uint32_t samples = clip.m_DenseClip.m_SampleArray.Get() ? clip.m_DenseClip.m_SampleArraySize : 0;
    if (clip.m_StreamedClip.curveCount > total || clip.m_DenseClip.m_CurveCount > samples || clip.m_ConstantClip.m_DataCount != constants ||
        static_cast<uint64_t>(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount + constants > 0xffffffffu)
        return "a curve count is larger than its data";
    if (clip.m_StreamedClip.curveCount > 0 || total > 0)
    {
        uint32_t at = 0;
        float previous = -std::numeric_limits<float>::infinity();
        float last = previous;
        while (at < total)
        {
            if (at + kFrameHeaderWords > total)
                return "a streamed frame runs past the data";
            const float t = WordAsFloat(words[at]);
            // Written as a negation so that a NaN time is refused too.
            if (!(t >= previous))
                return "the streamed frame times decrease";
            const uint32_t keys = words[at + 1];
            if (keys == 0 || keys > (total - at - kFrameHeaderWords) / kKeyWords)
                return "a streamed frame runs past the data";
            for (uint32_t k = 0; k < keys; ++k)
                if (words[at + kFrameHeaderWords + k * kKeyWords] >= clip.m_StreamedClip.curveCount)
                    return "a streamed key names a curve beyond the curve count";
            previous = last = t;
            at += kFrameHeaderWords + kKeyWords * keys;
        }
        if (clip.m_StreamedClip.curveCount > 0 && !(last > stopTime))
            return "the streamed data ends before the stop time";
    }
    const DenseClip& dense = clip.m_DenseClip;
    // A clip with no dense part at all skips this test, so its unused rate and begin time may hold
    // anything.
    if (dense.m_CurveCount || dense.m_FrameCount || dense.m_SampleArraySize)
        if (dense.m_FrameCount < 0 || static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount != dense.m_SampleArraySize ||
            !std::isfinite(dense.m_SampleRate) || !std::isfinite(dense.m_BeginTime))
            return "the dense samples are not frames times curves";
    return nullptr;
}
const char* ValidateMuscleClip(const ClipMuscleConstant& c)
{
    if (!c.m_Clip)
        return "the muscle clip has no curve data";
    // Finiteness is tested first, since a NaN would slip through the comparison of the two times.
    if (!std::isfinite(c.m_StartTime) || !std::isfinite(c.m_StopTime) || c.m_StopTime < c.m_StartTime)
        return "the start and stop times are not a range";
    if (const char* problem = ValidateClip(*c.m_Clip, c.m_StopTime))
        return problem;
    // Taken only after ValidateClip has shown that the sum fits in 32 bits.
    const uint32_t curves = ClipCurveCount(*c.m_Clip);
    // An index of -1 marks an unbound channel; other negative values are refused.
    for (int32_t index : c.m_IndexArray)
        if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= curves))
            return "a channel names a curve beyond the curve count";
    if (c.m_ValueArrayDeltaCount > curves)
        return "the start and stop values outnumber the curves";
    return nullptr;
}
} // namespace animation
} // namespace rozezaz

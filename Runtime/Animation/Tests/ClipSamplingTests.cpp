/*
 * Checks the sampling and validation of animation clips that combine streamed, dense and constant
 * curves. ClipFixture builds one clip by hand; the tests sample it through a ClipSamplingCache,
 * which remembers how far the stream was read, so the order of the sampled times matters. Curves
 * are numbered across the whole clip: streamed first, then dense, then constant. The later tests
 * damage one thing at a time and expect the matching message, and the sampler must cope even with
 * clips the validation refuses.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/ClipSampling.h"

namespace
{
using namespace rozezaz::animation;
using rozezaz::memory::ChainedAllocator;

// The stream mixes floats and integers in one array of words, so a float goes in as its bit
// pattern, not as a converted number.
uint32_t W(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// One cubic segment of a curve: a*t^3 + b*t^2 + c*t + d, where t is the time since the frame
// holding the key.
struct Key
{
    uint32_t curve;
    float a, b, c, d;
};

// A clip of two streamed curves (frames at 0, 1 and the closing 10), two dense
// curves over three frames at 2 fps from 0.5 s, and one constant.
struct ClipFixture
{
    ChainedAllocator alloc{1 << 16};
    Clip* clip = nullptr;
    std::vector<uint32_t> words;

    // A frame is its time, its key count and five words per key. The tests that damage the stream
    // count words by this layout.
    void Frame(float t, std::initializer_list<Key> keys)
    {
        words.push_back(W(t));
        words.push_back(static_cast<uint32_t>(keys.size()));
        for (const Key& k : keys)
            for (uint32_t w : {k.curve, W(k.a), W(k.b), W(k.c), W(k.d)})
                words.push_back(w);
    }
    ClipFixture()
    {
        // The frames start at words 0, 12 and 19 and the stream ends at 31. Curve 1 has no key in
        // the frame at 1, so its segment from 0 carries on.
        Frame(0, {{0, 1, 0, 2, 1}, {1, 0, 0, 0, 5}});
        Frame(1, {{0, 0, 0, -1, 4}});
        Frame(10, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}});
        clip = alloc.Construct<Clip>(8);
        clip->m_StreamedClip.curveCount = 2;
        uint32_t* data = alloc.ConstructArray<uint32_t>(words.size(), 4);
        std::memcpy(data, words.data(), words.size() * 4);
        clip->m_StreamedClip.data = data;
        clip->m_StreamedClip.m_DataCount = static_cast<uint32_t>(words.size());
        // The frames fall at 0.5, 1.0 and 1.5 s. Samples are stored frame by frame, so the first
        // dense curve reads 0, 1, 3 and the second 10, 20, 40.
        DenseClip& d = clip->m_DenseClip;
        d.m_FrameCount = 3;
        d.m_CurveCount = 2;
        d.m_SampleRate = 2;
        d.m_BeginTime = 0.5f;
        float* samples = alloc.ConstructArray<float>(6, 4);
        const float values[6] = {0, 10, 1, 20, 3, 40};
        std::memcpy(samples, values, sizeof(values));
        d.m_SampleArray = samples;
        d.m_SampleArraySize = 6;
        float* constants = alloc.ConstructArray<float>(1, 4);
        constants[0] = 7.5f;
        clip->m_ConstantClip.data = constants;
        clip->m_ConstantClip.m_DataCount = 1;
    }
};

TEST(RozezazClipSampling, StreamedDenseAndConstantCurves)
{
    ClipFixture f;
    EXPECT_EQ(ValidateClip(*f.clip, 2.0f), nullptr);
    ClipSamplingCache* cache = CreateClipSamplingCache(*f.clip, ClipCurveCount(*f.clip), f.alloc);
    ClipSampleOutput* out = CreateClipSampleOutput(*f.clip, f.alloc);
    ASSERT_EQ(out->m_Count, 5u);
    SampleClipCurves(*f.clip, 0.5f, *cache, *out);
    EXPECT_FLOAT_EQ(out->m_Values[0], 0.125f + 1.0f + 1.0f);   // t^3 + 2t + 1
    EXPECT_FLOAT_EQ(out->m_Values[1], 5.0f);
    EXPECT_FLOAT_EQ(out->m_Values[2], 0.0f);   // dense at its begin time: frame 0
    EXPECT_FLOAT_EQ(out->m_Values[3], 10.0f);
    EXPECT_FLOAT_EQ(out->m_Values[4], 7.5f);
    SampleClipCurves(*f.clip, 1.5f, *cache, *out);
    EXPECT_FLOAT_EQ(out->m_Values[0], 3.5f);   // the second segment: 4 - 0.5
    EXPECT_FLOAT_EQ(out->m_Values[1], 5.0f);   // its key at 0 still holds
    EXPECT_FLOAT_EQ(out->m_Values[2], 3.0f);   // the last frame (0.5 + 2 / 2)
    EXPECT_FLOAT_EQ(out->m_Values[3], 40.0f);
    // (0.75 - 0.5) * 2 = 0.5 frames, half way from 0 to 1.
    EXPECT_FLOAT_EQ(SampleClipCurve(*f.clip, 0.75f, *cache, 2), 0.5f);   // half way between frames 0 and 1
    // (0.25 - 0.5) * 2 = -0.5 frames, which continues the first interval backward: 10 - 0.5 * (20
    // - 10) = 5.
    EXPECT_FLOAT_EQ(SampleClipCurve(*f.clip, 0.25f, *cache, 3), 5.0f);   // half a frame before: extrapolated
    EXPECT_FLOAT_EQ(SampleClipCurve(*f.clip, -1.0f, *cache, 3), 10.0f);  // further: frame 0
    EXPECT_FLOAT_EQ(SampleClipCurve(*f.clip, 9.0f, *cache, 4), 7.5f);
}

TEST(RozezazClipSampling, TheCacheReadsForwardAndRestartsBackward)
{
    ClipFixture f;
    ClipSamplingCache* cache = CreateClipSamplingCache(*f.clip, ClipCurveCount(*f.clip), f.alloc);
    // Before any frame: the zeroed entry.
    EXPECT_EQ(SampleClipCurve(*f.clip, -0.5f, *cache, 0), 0.0f);
    // One second into the segment that starts at 1: 4 - 1 = 3.
    EXPECT_FLOAT_EQ(SampleClipCurve(*f.clip, 2.0f, *cache, 0), 3.0f);
    const uint32_t read = cache->m_FramesRead;
    // The frames at 0 and 1 have been read; the one at 10 lies ahead of the sampled time.
    EXPECT_EQ(read, 2u);
    // Another curve at the same time is served from the cache, because reading a frame takes in
    // the keys of all its curves.
    SampleClipCurve(*f.clip, 2.0f, *cache, 1);
    EXPECT_EQ(cache->m_FramesRead, read) << "the same time reads no frame";
    // The segment at 1 has replaced the one at 0 in the cache, so going back means reading from
    // the start again. The result must equal a new cache's exactly, not just closely.
    const float back = SampleClipCurve(*f.clip, 0.25f, *cache, 0);
    ClipSamplingCache* fresh = CreateClipSamplingCache(*f.clip, ClipCurveCount(*f.clip), f.alloc);
    EXPECT_EQ(back, SampleClipCurve(*f.clip, 0.25f, *fresh, 0));
}

// With no streamed or dense curves in front, the constants take the output from index 0.
TEST(RozezazClipSampling, OnlyConstants)
{
    ChainedAllocator alloc;
    Clip* clip = alloc.Construct<Clip>(8);
    float* constants = alloc.ConstructArray<float>(2, 4);
    constants[0] = 1;
    constants[1] = 2;
    clip->m_ConstantClip.data = constants;
    clip->m_ConstantClip.m_DataCount = 2;
    ClipSamplingCache* cache = CreateClipSamplingCache(*clip, 2, alloc);
    ClipSampleOutput* out = CreateClipSampleOutput(*clip, alloc);
    SampleClipCurves(*clip, 3.0f, *cache, *out);
    EXPECT_EQ(out->m_Values[1], 2.0f);
}

// Streams that say more than they hold are refused by the check and never read past by the sampler.
TEST(RozezazClipSampling, DamagedStreamsAreRefusedAndReadSafely)
{
    // Each case overwrites one word of the fixture's stream and names the message expected for
    // that stop time.
    struct Case
    {
        const char* why;
        size_t word;
        uint32_t value;
        float stop;
        const char* expected;
    };
    const Case cases[] = {
        {"key count beyond the data", 1, 1000000, 2, "a streamed frame runs past the data"},
        {"a curve index past the count", 2, 9, 2, "a streamed key names a curve beyond the curve count"},
        {"times going back", 12, W(-1.0f), 2, "the streamed frame times decrease"},
        {"ending before the stop time", 0, 0, 20, "the streamed data ends before the stop time"},
    };
    for (const Case& c : cases)
    {
        ClipFixture f;
        uint32_t* data = f.clip->m_StreamedClip.data.Get();
        // Word 0 with value 0 means no damage: the last case keeps the stream as built and fails
        // only because its stop time of 20 lies past the closing frame at 10.
        if (c.word || c.value)
            data[c.word] = c.value;
        EXPECT_STREQ(ValidateClip(*f.clip, c.stop), c.expected) << c.why;
        ClipSamplingCache* cache = CreateClipSamplingCache(*f.clip, ClipCurveCount(*f.clip), f.alloc);
        ClipSampleOutput* out = CreateClipSampleOutput(*f.clip, f.alloc);
        // The refused clip is sampled all the same. The position is held against the stream's
        // length in bytes, 31 words or 124, even when a frame claims a million keys.
        SampleClipCurves(*f.clip, 5.0f, *cache, *out);
        EXPECT_LE(cache->m_Position, f.clip->m_StreamedClip.m_DataCount * 4u) << c.why;
    }
    ClipFixture dense;
    dense.clip->m_DenseClip.m_FrameCount = 4;   // 4 x 2 samples, 6 stored
    EXPECT_STREQ(ValidateClip(*dense.clip, 2), "the dense samples are not frames times curves");
    ClipSamplingCache* cache = CreateClipSamplingCache(*dense.clip, ClipCurveCount(*dense.clip), dense.alloc);
    // The last claimed frame would put this curve at sample 3 * 2 + 1 = 7, past the six stored, so
    // the sampler gives 0 instead.
    EXPECT_EQ(SampleClipCurve(*dense.clip, 3.0f, *cache, 3), 0.0f);
}
TEST(RozezazClipSampling, AMuscleClipsTablesAreCheckedAgainstItsCurves)
{
    ClipFixture f;
    ClipMuscleConstant cmc;
    cmc.m_StopTime = 2;
    cmc.m_Clip = f.clip;
    EXPECT_EQ(ValidateMuscleClip(cmc), nullptr);
    cmc.m_IndexArray[42] = 5;   // five curves: 0 to 4
    EXPECT_STREQ(ValidateMuscleClip(cmc), "a channel names a curve beyond the curve count");
    // The last valid index goes back in before the next fault, since the check returns a single
    // message and an earlier fault would hide a later one.
    cmc.m_IndexArray[42] = 4;
    cmc.m_ValueArrayDeltaCount = 6;
    EXPECT_STREQ(ValidateMuscleClip(cmc), "the start and stop values outnumber the curves");
    cmc.m_ValueArrayDeltaCount = 0;
    cmc.m_StopTime = 30;
    EXPECT_STREQ(ValidateMuscleClip(cmc), "the streamed data ends before the stop time");
    // A muscle clip without a clip behind it is refused by its own message, so the check must look
    // for the null pointer before it counts curves.
    ClipMuscleConstant none;
    EXPECT_STREQ(ValidateMuscleClip(none), "the muscle clip has no curve data");
}
} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitEffects.h"

namespace
{
const audiokit::PluginEffect& Reverb()
{
    const audiokit::PluginEffect* unit = audiokit::FindEffectPluginUnit("Orvan Reverb");
    EXPECT_NE(unit, nullptr);
    static const audiokit::PluginEffect none{};
    return unit ? *unit : none;
}

// The unit's answer to one impulse at frame 0, mono, `frames` long.
std::vector<float> Impulse(float room, float decay, size_t frames, int rate = 48000)
{
    const audiokit::PluginEffect& reverb = Reverb();
    void* unit = reverb.create(rate);
    EXPECT_NE(unit, nullptr);
    std::vector<float> in(frames, 0.0f), out(frames, 0.0f);
    if (!unit)
        return out;
    in[0] = 1.0f;
    EXPECT_EQ(reverb.setParameter(unit, 0, room), audiokit::kOk);
    EXPECT_EQ(reverb.setParameter(unit, 1, decay), audiokit::kOk);
    EXPECT_EQ(reverb.process(unit, in.data(), out.data(), unsigned(frames), 1, 1), audiokit::kOk);
    reverb.release(unit);
    return out;
}

// The decay time read off the tail's backward-integrated energy between -5 and -55 dB.
double MeasuredDecay(const std::vector<float>& out, int rate)
{
    std::vector<double> energy(out.size() + 1, 0.0);
    for (size_t n = out.size(); n-- > 1;)
        energy[n] = energy[n + 1] + double(out[n]) * double(out[n]);
    const double total = energy[1];
    size_t a = 0, b = 0;
    for (size_t n = 1; n < out.size(); ++n)
    {
        const double dB = 10.0 * std::log10(energy[n] / total);
        if (a == 0 && dB <= -5.0)
            a = n;
        if (b == 0 && dB <= -55.0)
            b = n;
    }
    return b > a ? 60.0 * double(b - a) / 50.0 / rate : 0.0;
}
} // namespace

TEST(AudioKitReverb, TheDryInputPassesAloneUntilTheShortestCombAndTheTailLoses60DbOverTheDecayTime)
{
    for (const int rate : {48000, 24000})
        for (const float decay : {0.5f, 1.0f, 2.5f})
        {
            const std::vector<float> out = Impulse(0.0f, decay, size_t(3.0f * decay * float(rate)), rate);
            // The shortest comb is 1422 frames at 48 kHz: nothing of the tail comes before it.
            const size_t first = size_t(std::lround(1422.0 * rate / 48000.0));
            EXPECT_EQ(out[0], 1.0f);
            size_t early = 0;
            for (size_t n = 1; n < first; ++n)
                early += out[n] != 0.0f;
            EXPECT_EQ(early, 0u) << rate << " Hz, " << decay << " s";
            EXPECT_NE(out[first], 0.0f) << rate << " Hz, " << decay << " s";
            EXPECT_NEAR(MeasuredDecay(out, rate), double(decay), 0.05 * double(decay)) << rate << " Hz, " << decay << " s";
        }
}

TEST(AudioKitReverb, TheRoomLevelScalesTheTailByItsMillibelsAndAtItsFloorLeavesTheInputAsItWas)
{
    const size_t frames = 24000;
    const std::vector<float> full = Impulse(0.0f, 1.0f, frames);
    for (const float room : {-1014.0f, -1800.0f, -2500.0f, -10000.0f})
    {
        const std::vector<float> out = Impulse(room, 1.0f, frames);
        const float gain = room <= -10000.0f ? 0.0f : std::pow(10.0f, room / 2000.0f);
        double worst = 0;
        for (size_t n = 1; n < frames; ++n)
            worst = std::max(worst, std::fabs(double(out[n]) - double(gain) * double(full[n])));
        EXPECT_LT(worst, 1e-6) << room;
        EXPECT_EQ(out[0], 1.0f) << room;
    }
    size_t left = 0;
    for (float v : Impulse(-10000.0f, 20.0f, frames))
        left += v != 0.0f;
    EXPECT_EQ(left, 1u);
}

TEST(AudioKitReverb, TheTailRunsOnAcrossBlocksIntoEveryChannelAlike)
{
    const audiokit::PluginEffect& reverb = Reverb();
    void* whole = reverb.create(48000);
    void* split = reverb.create(48000);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(split, nullptr);
    for (void* unit : {whole, split})
    {
        ASSERT_EQ(reverb.setParameter(unit, 0, -1014.0f), audiokit::kOk);
        ASSERT_EQ(reverb.setParameter(unit, 1, 6.0f), audiokit::kOk);
    }
    // Two channels of different signals: the tail is the mean's, added to both.
    const unsigned frames = 6000;
    std::vector<float> in(size_t(frames) * 2), a(in.size()), b(in.size());
    for (size_t n = 0; n < frames; ++n)
    {
        in[2 * n] = float(std::sin(0.01 * double(n)));
        in[2 * n + 1] = n < 100 ? 0.5f : 0.0f;
    }
    ASSERT_EQ(reverb.process(whole, in.data(), a.data(), frames, 2, 2), audiokit::kOk);
    for (unsigned at = 0, step = 0; at < frames; at += step)
    {
        step = std::min(frames - at, at % 3 == 0 ? 512u : 97u);
        ASSERT_EQ(reverb.process(split, in.data() + 2 * at, b.data() + 2 * at, step, 2, 2), audiokit::kOk);
    }
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << i;
    for (size_t n = 0; n < frames; ++n)
        ASSERT_NEAR(a[2 * n] - in[2 * n], a[2 * n + 1] - in[2 * n + 1], 1e-6) << n;
    reverb.release(whole);
    reverb.release(split);
}

// Run over the block itself (how the kit runs it), the reverb writes what its process writes, bit for
// bit: through a burst with -0.0 samples, a tail that dies to exact zero (0.1 s: silence then goes
// through lines of zeros without running them) or is still heard (1.8 s, 449 blocks on), and a second
// burst into what is left. It reports a block left as it was exactly then.
TEST(AudioKitReverb, InPlaceItMatchesItsProcessThroughATailThatDiesOrLingersAndABurstAfter)
{
    const audiokit::PluginEffect& reverb = Reverb();
    ASSERT_NE(reverb.processInPlace, nullptr);
    const auto bits = [](const std::vector<float>& v) {
        std::vector<uint32_t> b(v.size());
        std::memcpy(b.data(), v.data(), v.size() * sizeof(float));
        return b;
    };
    const unsigned frames = 512;
    const size_t blocks = 500, burstAgain = 450;
    for (const float decay : {0.1f, 1.8f})
        for (const float room : {0.0f, -10000.0f})
        {
            void* full = reverb.create(48000);
            void* inPlace = reverb.create(48000);
            ASSERT_NE(full, nullptr);
            ASSERT_NE(inPlace, nullptr);
            for (void* unit : {full, inPlace})
            {
                ASSERT_EQ(reverb.setParameter(unit, 0, room), audiokit::kOk);
                ASSERT_EQ(reverb.setParameter(unit, 1, decay), audiokit::kOk);
            }
            bool diedOut = false;
            for (size_t n = 0; n < blocks; ++n)
            {
                std::vector<float> in(size_t(frames) * 2, 0.0f), out(in.size(), 0.0f);
                const bool burst = n == 1 || n == burstAgain;
                if (burst)
                    for (size_t i = 0; i < in.size(); ++i)
                        in[i] = i % 5 == 0 ? -0.0f : float(std::sin(0.05 * double(i)));
                std::vector<float> block = in;
                ASSERT_EQ(reverb.process(full, in.data(), out.data(), frames, 2, 2), audiokit::kOk);
                const bool unchanged = reverb.processInPlace(inPlace, block.data(), frames, 2, !burst);
                ASSERT_EQ(bits(block), bits(out)) << decay << " s, room " << room << ", block " << n;
                ASSERT_EQ(unchanged, !burst && bits(out) == bits(in)) << decay << " s, room " << room << ", block " << n;
                if (n + 1 == burstAgain)
                    diedOut = bits(out) == bits(in);
            }
            // At room 0 the tail is heard: it has died out only at the short decay.
            if (room == 0.0f)
                EXPECT_EQ(diedOut, decay < 1.0f) << decay << " s";
            reverb.release(full);
            reverb.release(inPlace);
        }
}

// A tail left alone dies to exact zero below the smallest normal float (-759 dB): in a 1.8 s room
// 22.8 s after a burst of level 1, 2,133 blocks of 512 at 48 kHz; this burst, about half that level,
// dies 17 blocks sooner. From then on the unit leaves silent blocks as they are.
TEST(AudioKitReverb, ATailLeftAloneDiesToZeroAndTheUnitGoesQuiet)
{
    const audiokit::PluginEffect& reverb = Reverb();
    void* unit = reverb.create(48000);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(reverb.setParameter(unit, 0, 0.0f), audiokit::kOk);
    ASSERT_EQ(reverb.setParameter(unit, 1, 1.8f), audiokit::kOk);
    const unsigned frames = 512;
    std::vector<float> block(size_t(frames) * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = float(std::sin(0.05 * double(i)));
    reverb.processInPlace(unit, block.data(), frames, 2, false);
    size_t lastHeard = 0;
    for (size_t n = 1; n <= 3000; ++n)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        if (!reverb.processInPlace(unit, block.data(), frames, 2, true))
            lastHeard = n;
    }
    EXPECT_EQ(lastHeard, 2116u);
    for (int n = 0; n < 3; ++n)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        EXPECT_TRUE(reverb.processInPlace(unit, block.data(), frames, 2, true));
        EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float v) { return std::bit_cast<uint32_t>(v) == 0u; }));
    }
    reverb.release(unit);
}

TEST(AudioKitReverb, AValueOutOfRangeOrOfNoParameterIsRefusedAndTheOldOneStays)
{
    const audiokit::PluginEffect& reverb = Reverb();
    ASSERT_EQ(reverb.parameterCount, 2);
    EXPECT_STREQ(reverb.parameters[0].name, "Room");
    EXPECT_STREQ(reverb.parameters[1].name, "DecayTime");
    EXPECT_EQ(reverb.create(0), nullptr);
    void* unit = reverb.create(48000);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(reverb.setParameter(unit, 0, 0.0f), audiokit::kOk);
    ASSERT_EQ(reverb.setParameter(unit, 1, 1.0f), audiokit::kOk);
    struct Case
    {
        int index;
        float value;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{0, -10001.0f}, Case{0, std::nanf("")}, Case{1, 0.05f}, Case{1, 21.0f}, Case{1, INFINITY},
                          Case{2, 0.0f}, Case{-1, 0.0f}})
        EXPECT_EQ(reverb.setParameter(unit, c.index, c.value), audiokit::kErrInvalidParam) << c.index << " " << c.value;
    // The unit still answers as one at room 0 and decay 1 s.
    const size_t frames = 24000;
    std::vector<float> in(frames, 0.0f), out(frames, 0.0f);
    in[0] = 1.0f;
    ASSERT_EQ(reverb.process(unit, in.data(), out.data(), unsigned(frames), 1, 1), audiokit::kOk);
    EXPECT_EQ(out, Impulse(0.0f, 1.0f, frames));
    EXPECT_EQ(reverb.process(unit, in.data(), out.data(), 2, 1, 2), audiokit::kErrInvalidParam);
    reverb.release(unit);
}

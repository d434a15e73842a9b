#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/AudioKit/AudioKitEffects.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"

namespace
{
uint32_t BitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

AudioEffectState StateWith(void* data, float* sideChain, size_t length)
{
    AudioEffectState state;
    state.effectData = data;
    state.sideChainBuffer = sideChain;
    state.sideChainLength = length;
    return state;
}

std::vector<uint32_t> BitsOf(const std::vector<float>& values)
{
    std::vector<uint32_t> bits;
    for (float v : values)
        bits.push_back(BitsOf(v));
    return bits;
}

constexpr float kNegativeZero = -0.0f;
} // namespace

// Bits from a float32 transcription in numpy of the fast power of two.
TEST(MixerEffects, DecibelsToGainMatchTheTranscriptionBitForBit)
{
    const struct
    {
        float dB;
        uint32_t bits;
    } cases[] = {{-80, 0x0},          {-79.9f, 0x38d4a33a}, {-60, 0x3a82bf59}, {-20, 0x3dcdc36c}, {-6, 0x3f00456f}, {-3, 0x3f3607fd},
                 {-0.5f, 0x3f7244bb}, {0, 0x3f800000},      {0.5f, 0x3f878920}, {6, 0x3fff7a32},  {12, 0x407ef496}, {20, 0x41207347}};
    for (const auto& c : cases)
        EXPECT_EQ(BitsOf(dBToGain(c.dB)), c.bits) << c.dB << " dB";
    EXPECT_EQ(dBToGain(-200.0f), 0.0f);
    EXPECT_EQ(OnePoleCoefficient(0.99f, 0), 1.0f);
    EXPECT_NEAR(OnePoleCoefficient(0.99f, 1), 0.99f, 2e-3f);
    EXPECT_NEAR(OnePoleCoefficient(0.99f, 14400), 1.0f - std::pow(0.01f, 1.0f / 14400), 2e-5f) << "the fast power is within a few percent";
    EXPECT_LT(OnePoleCoefficient(0.99f, 1e9f), 1e-7f);
    EXPECT_EQ(dBToGain(std::nanf("")), 0.0f);
}

TEST(MixerEffects, AFaderRampsOverTheBlockAndPassesUnityUntouched)
{
    FaderRecord r;
    r.flags = kFaderApplyGain;
    r.currentGain = 0.5f;
    r.targetGain = 0.25f;
    const unsigned frames = 4;
    std::vector<float> in(frames * 2, 1.0f), out(frames * 2, 0.0f);
    AudioEffectState state = StateWith(&r, nullptr, 0);
    MixerEffects::FaderProcess(state, in.data(), out.data(), frames, 2, 2);
    const float expected[] = {0.5f, 0.4375f, 0.375f, 0.3125f};
    for (unsigned f = 0; f < frames; ++f)
    {
        EXPECT_FLOAT_EQ(out[f * 2], expected[f]);
        EXPECT_FLOAT_EQ(out[f * 2 + 1], expected[f]);
    }
    EXPECT_FLOAT_EQ(r.currentGain, 0.25f) << "the next block starts at the target";
    r.targetGain = 1.0f;
    std::vector<float> signal = {0.1f, -0.2f, 0.3f, -0.4f};
    MixerEffects::FaderProcess(state, signal.data(), out.data(), 2, 2, 2);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4), signal);
    EXPECT_FLOAT_EQ(r.currentGain, 0.25f) << "a unity fader keeps where a later ramp starts";
    // Level tracking counts the suspension countdown down by the frames.
    r.flags = kFaderTrackLevel;
    r.levelCoefficient = 0.5f;
    r.suspendCountdown = 3;
    MixerEffects::FaderProcess(state, signal.data(), out.data(), 2, 2, 2);
    EXPECT_EQ(r.suspendCountdown, 1);
    EXPECT_GT(r.level, 0.0f);
    MixerEffects::FaderProcess(state, signal.data(), out.data(), 2, 2, 2);
    EXPECT_EQ(r.suspendCountdown, 0);
}

TEST(MixerEffects, ASendRampsItsLevelIntoTheTargetBufferAndAReceiveAddsIt)
{
    EffectRecord send;
    send.wetGain = 1.0f;
    std::vector<float> buffer(8, 0.0f), in(8, 1.0f), out(8, 0.0f);
    AudioEffectState state = StateWith(&send, buffer.data(), buffer.size());
    MixerEffects::SendProcess(state, in.data(), out.data(), 4, 2, 2);
    EXPECT_EQ(out, in) << "a send passes its input on";
    for (size_t i = 0; i < buffer.size(); ++i)
        EXPECT_FLOAT_EQ(buffer[i], float(i) / 8.0f) << i;
    EXPECT_FLOAT_EQ(send.sendLevel, 1.0f);
    AudioEffectState receive = StateWith(nullptr, buffer.data(), buffer.size());
    std::vector<float> mixed(8, 0.0f);
    MixerEffects::ReceiveProcess(receive, in.data(), mixed.data(), 4, 2, 2);
    for (size_t i = 0; i < mixed.size(); ++i)
        EXPECT_FLOAT_EQ(mixed[i], 1.0f + float(i) / 8.0f);
    std::vector<float> silent(8, 0.0f);
    AudioEffectState empty = StateWith(nullptr, silent.data(), silent.size());
    MixerEffects::ReceiveProcess(empty, in.data(), mixed.data(), 4, 2, 2);
    EXPECT_EQ(mixed, in) << "with no send a receive passes its input on";
}

// Run over the block itself (how the kit runs them), the fader and the send write the same bits and
// leave the same state as their process into a block of their own; they report a block left as it
// was, and over silence (all +0.0) only their ramps move.
TEST(MixerEffects, TheFaderAndTheSendInPlaceMatchTheirProcessBitForBit)
{
    const float z = kNegativeZero;
    const std::vector<float> silence(8, 0.0f), signal = {z, 0.5f, -0.25f, z, 1e-45f, -1e-45f, 0.75f, z};
    const struct
    {
        const char* what;
        uint32_t flags;
        float current, target, level;
        const std::vector<float>& in;
    } faders[] = {
        {"a ramp over silence", kFaderApplyGain, 0.5f, 0.25f, 0, silence},
        {"a ramp from a negative gain over silence: -0.0 out", kFaderApplyGain, -0.5f, 0.25f, 0, silence},
        {"a ramp from infinity over silence: NaN out", kFaderApplyGain, INFINITY, 0.25f, 0, silence},
        {"a ramp over a signal", kFaderApplyGain | kFaderTrackLevel, 1.0f, 0.5f, 0.3f, signal},
        {"unity with the level over a signal", kFaderApplyGain | kFaderTrackLevel, 1.0f, 1.0f, 0.3f, signal},
        {"the level left over silence", kFaderTrackLevel, 1.0f, 1.0f, 0.3f, silence},
    };
    for (const auto& c : faders)
    {
        FaderRecord full, inPlace;
        full.flags = c.flags;
        full.currentGain = c.current;
        full.targetGain = c.target;
        full.level = c.level;
        full.levelCoefficient = 0.25f;
        full.suspendCountdown = 3;
        inPlace = full;
        std::vector<float> out(c.in.size(), 0.0f), block = c.in;
        AudioEffectState a = StateWith(&full, nullptr, 0), b = StateWith(&inPlace, nullptr, 0);
        MixerEffects::FaderProcess(a, c.in.data(), out.data(), 4, 2, 2);
        const bool unchanged = MixerEffects::FaderProcessInPlace(b, block.data(), 4, 2, &c.in == &silence);
        EXPECT_EQ(BitsOf(block), BitsOf(out)) << c.what;
        EXPECT_EQ(unchanged, BitsOf(out) == BitsOf(c.in)) << c.what;
        EXPECT_EQ(BitsOf(inPlace.currentGain), BitsOf(full.currentGain)) << c.what;
        EXPECT_EQ(BitsOf(inPlace.level), BitsOf(full.level)) << c.what;
        EXPECT_EQ(inPlace.suspendCountdown, full.suspendCountdown) << c.what;
    }
    const struct
    {
        const char* what;
        float level, wet;
        const std::vector<float>& in;
        bool sideChain;
    } sends[] = {
        {"a ramp over silence", 0.5f, 1.0f, silence, true},
        {"a ramp to infinity over silence: NaN into the side chain", 0.5f, INFINITY, silence, true},
        {"a ramp over a signal", 0.25f, 1.0f, signal, true},
        {"no side chain", 0.25f, 1.0f, signal, false},
    };
    for (const auto& c : sends)
    {
        EffectRecord full, inPlace;
        full.sendLevel = c.level;
        full.wetGain = c.wet;
        inPlace = full;
        // A side chain starts cleared and is only added to: it never holds -0.0.
        std::vector<float> fullSide = {0.1f, 0.0f, 0.0f, -0.2f, 0.3f, 0.0f, 1.0f, 2.0f}, inPlaceSide = fullSide;
        std::vector<float> out(c.in.size(), 0.0f), block = c.in;
        AudioEffectState a = StateWith(&full, c.sideChain ? fullSide.data() : nullptr, 8);
        AudioEffectState b = StateWith(&inPlace, c.sideChain ? inPlaceSide.data() : nullptr, 8);
        MixerEffects::SendProcess(a, c.in.data(), out.data(), 4, 2, 2);
        EXPECT_TRUE(MixerEffects::SendProcessInPlace(b, block.data(), 4, 2, &c.in == &silence)) << c.what;
        EXPECT_EQ(BitsOf(block), BitsOf(c.in)) << c.what;
        EXPECT_EQ(BitsOf(out), BitsOf(c.in)) << c.what;
        EXPECT_EQ(BitsOf(inPlaceSide), BitsOf(fullSide)) << c.what;
        EXPECT_EQ(BitsOf(inPlace.sendLevel), BitsOf(full.sendLevel)) << c.what;
    }
}

// Gains and outputs from a float32 transcription in numpy of the ducking
// compressor: music at 0.25, a 0.8 square wave on the side-chain from sample 128.
TEST(MixerEffects, DuckVolumeFollowsTheTranscriptionOverAGeneratedBlock)
{
    const unsigned frames = 256;
    const int channels = 2;
    std::vector<float> in(frames * channels), side(frames * channels), out(frames * channels);
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double t = double(i / 2) / 48000.0;
        in[i] = 0.25f * float(std::sin(2 * M_PI * 150 * t));
        const float s = float(std::sin(2 * M_PI * 880 * t));
        side[i] = i >= 128 ? 0.8f * float((s > 0) - (s < 0)) : 0.0f;
    }
    AudioEffectState state = StateWith(nullptr, side.data(), side.size());
    state.sampleRate = 48000;
    MixerEffects::DuckVolumeCreate(state);
    const float parameters[] = {-30, 4, 0.001f, 0.25f, 0, 6, 1};
    for (int k = 0; k < kDuckParameterCount; ++k)
        MixerEffects::DuckVolumeSetParameter(state, k, parameters[k]);
    MixerEffects::DuckVolumeSetParameter(state, 7, 99.0f);   // past the parameters: ignored
    MixerEffects::DuckVolumeProcess(state, in.data(), out.data(), frames, channels, channels);
    const struct
    {
        size_t i;
        float out;
    } expected[] = {{0, 0.0f},
                    {127, 0.23620150983333588f},
                    {128, 0.06642844527959824f},
                    {129, 0.051680564880371094f},
                    {160, 0.024157783016562462f},
                    {255, 0.013387246057391167f},
                    {300, 0.004324129782617092f},
                    {511, -0.021208379417657852f}};
    for (const auto& e : expected)
        EXPECT_NEAR(out[e.i], e.out, 2e-7f + std::fabs(e.out) * 4e-7f) << "sample " << e.i;
    float meters[2] = {};
    MixerEffects::DuckVolumeGetBuffer(state, "", meters, 2);
    EXPECT_NEAR(meters[1], 20.0f * std::log10(0.08865079283714294f), 1e-4f);
    MixerEffects::DuckVolumeRelease(state);
    EXPECT_EQ(state.effectData, nullptr);
}

TEST(MixerEffects, DuckVolumeStartsFromItsDefaultsAndAZeroAttackFollowsAtOnce)
{
    // A second of a full-scale side-chain before the mixer set anything: ducked, never infinite.
    std::vector<float> side(96000, 1.0f), in(96000, 0.5f), out(96000, 0.0f);
    AudioEffectState state = StateWith(nullptr, side.data(), side.size());
    MixerEffects::DuckVolumeCreate(state);
    MixerEffects::DuckVolumeProcess(state, in.data(), out.data(), 48000, 2, 2);
    EXPECT_TRUE(std::isfinite(out.back()));
    EXPECT_NEAR(out.back(), 0.5f * std::pow(10.0f, -0.25f), 1e-3f) << "10 dB over the default threshold at ratio 2";
    EXPECT_GT(out.back(), 0.0f);
    MixerEffects::DuckVolumeSetParameter(state, kDuckAttack, 0.0f);
    MixerEffects::DuckVolumeProcess(state, in.data(), out.data(), 2, 2, 2);
    EXPECT_FLOAT_EQ(static_cast<DuckVolumeState*>(state.effectData)->envelope, 1.0f) << "attack 0: the envelope is the power";
    MixerEffects::DuckVolumeRelease(state);
}

namespace
{
// Two stand-in plugins: the kit's units, and one offering a unit of the same name.
int KitUnits(const audiokit::PluginEffect* const** units)
{
    return audiokit::GetEffectPluginUnits(units);
}
int TwinUnits(const audiokit::PluginEffect* const** units)
{
    static const audiokit::PluginEffect* const twin[] = {audiokit::FindEffectPluginUnit("Orvan Gain")};
    *units = twin;
    return 1;
}
} // namespace

TEST(MixerEffects, RegisteredPluginsOfferOneEntryPerNameAndARemovedOneKeepsItsUnitsRunning)
{
    RegisterAudioEffectPlugin(&KitUnits);
    RegisterAudioEffectPlugin(&TwinUnits);
    RegisterAudioEffectPlugin(&KitUnits);
    const audiokit::PluginEffect* const* kitUnits = nullptr;
    const int kitCount = audiokit::GetEffectPluginUnits(&kitUnits);
    ASSERT_GT(kitCount, 1);
    EXPECT_EQ(AudioEffectRegistry::Refresh(), static_cast<size_t>(kitCount)) << "Orvan Gain offered twice is one entry";
    const AudioEffectDefinition* gain = AudioEffectRegistry::Find("Orvan Gain");
    ASSERT_NE(gain, nullptr);
    ASSERT_EQ(gain->parameterCount, 1);
    EXPECT_STREQ(gain->parameters[0].name, "Gain");
    EXPECT_EQ(AudioEffectRegistry::Find("orvan gain"), nullptr);

    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    system->setOutput(audiokit::kOutputNoSound);
    system->setManualClock(true);
    ASSERT_EQ(system->init(8), audiokit::kOk);
    audiokit::DSP* dsp = nullptr;
    ASSERT_EQ(AudioEffectDSPFactory::CreateDSP(*system, *gain, nullptr, nullptr, 0, &dsp), audiokit::kOk);
    ASSERT_NE(AudioEffectDSPFactory::GetState(dsp)->effectData, nullptr) << "the unit made its instance";
    // Refused values leave the setting as it was; a value that is not finite is 35.
    EXPECT_EQ(AudioEffectDSPFactory::SetParameter(dsp, 0, -6.0f), audiokit::kOk);
    EXPECT_EQ(AudioEffectDSPFactory::SetParameter(dsp, 0, 40.0f), audiokit::kErrUnsupported);
    EXPECT_EQ(AudioEffectDSPFactory::SetParameter(dsp, 1, 0.0f), audiokit::kErrInvalidParam);
    EXPECT_EQ(AudioEffectDSPFactory::SetParameter(dsp, 0, std::nanf("")), 35);

    UnregisterAudioEffectPlugin(&KitUnits);
    UnregisterAudioEffectPlugin(&TwinUnits);
    EXPECT_EQ(AudioEffectRegistry::Refresh(), 0u);
    EXPECT_EQ(AudioEffectRegistry::Find("Orvan Gain"), nullptr);
    // The unit made before still runs its definition: -6 dB on a block of ones.
    AudioEffectState* state = AudioEffectDSPFactory::GetState(dsp);
    const std::vector<float> in(16, 1.0f);
    std::vector<float> out(16, 0.0f);
    ASSERT_EQ(state->definition->process(*state, in.data(), out.data(), 8, 2, 2), audiokit::kOk);
    for (float v : out)
        EXPECT_FLOAT_EQ(v, std::pow(10.0f, -6.0f / 20.0f));
    dsp->release();
    system->release();
}

namespace
{
// A plugin whose unit cannot be made: its effect passes the input on.
void* NoInstance(int)
{
    return nullptr;
}
const audiokit::PluginEffect kBrokenUnit{"Broken", 0, nullptr, &NoInstance, nullptr, nullptr, nullptr, nullptr};
int BrokenUnits(const audiokit::PluginEffect* const** units)
{
    static const audiokit::PluginEffect* const list[] = {&kBrokenUnit};
    *units = list;
    return 1;
}
} // namespace

TEST(MixerEffects, AUnitItsPluginCouldNotMakePassesItsInputOnChannelByChannel)
{
    RegisterAudioEffectPlugin(&BrokenUnits);
    ASSERT_EQ(AudioEffectRegistry::Refresh(), 1u);
    const AudioEffectDefinition* broken = AudioEffectRegistry::Find("Broken");
    ASSERT_NE(broken, nullptr);
    AudioEffectState state;
    state.definition = broken;
    EXPECT_NE(broken->create(state), audiokit::kOk);
    struct Case
    {
        int in, out;
        bool inPlace;
    };
    const unsigned frames = 5;
    for (const Case c : {Case{2, 2, false}, Case{1, 2, false}, Case{2, 1, false}, Case{1, 2, true}, Case{2, 1, true}})
    {
        // Frame f, channel k holds 10f + k + 1.
        std::vector<float> buffer(frames * 2 * 2, -1.0f), separate(frames * size_t(c.out), -1.0f);
        for (unsigned f = 0; f < frames; ++f)
            for (int k = 0; k < c.in; ++k)
                buffer[f * unsigned(c.in) + unsigned(k)] = float(10 * f + unsigned(k) + 1);
        float* out = c.inPlace ? buffer.data() : separate.data();
        ASSERT_EQ(broken->process(state, buffer.data(), out, frames, c.in, c.out), audiokit::kOk);
        for (unsigned f = 0; f < frames; ++f)
            for (int k = 0; k < c.out; ++k)
                EXPECT_EQ(out[f * unsigned(c.out) + unsigned(k)], k < c.in ? float(10 * f + unsigned(k) + 1) : 0.0f)
                    << c.in << " to " << c.out << (c.inPlace ? " in place" : "") << ", frame " << f << " channel " << k;
    }
    UnregisterAudioEffectPlugin(&BrokenUnits);
    AudioEffectRegistry::Refresh();
}

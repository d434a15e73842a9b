/*
 * Drives the audio kit through its public calls and compares the mixed samples, clocks, callbacks
 * and memory blocks it yields with values worked out beside each check. Most tests start a System
 * on a manual clock, so frames exist only up to the absolute count given to mixTo, and background
 * openings and streams move on when update is called. Sounds mostly begin as sample vectors
 * encoded to WAV, Vorbis or a bank in memory, while streams read from a fake download whose
 * arrived bytes the test raises between updates. The memory tests install their allocation
 * callbacks before a System exists and take them out once its blocks are given back. Comparisons
 * with external encoders and decoders skip themselves when those tools are not installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitEffects.h"

namespace
{
// One full turn in radians: kTau * f * i / rate is the phase of a tone of f hertz at frame i.
constexpr double kTau = 6.283185307179586;

// Works the phase out anew from the frame number instead of adding a step per frame, so rounding
// does not pile up over long signals. Frame 0 is always 0, and frames must not be negative because
// it is cast to an unsigned size.
std::vector<float> Sine(double frequency, int rate, int frames, float amplitude)
{
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[size_t(i)] = float(amplitude * std::sin(kTau * frequency * i / rate));
    return s;
}

// Gives each test its own silent stereo system at 48 kHz that keeps what it mixes. Tests read that
// recording through Left and Right, and TearDown releases the system together with what was opened
// on it, which is why many tests leave their sounds and channels alone.
struct KitFixture : ::testing::Test
{
    // Null until Start succeeds in creating it; TearDown tests for that. A test that wants a
    // second run releases it and calls Start again, which overwrites this pointer.
    audiokit::System* system = nullptr;
    audiokit::ChannelGroup* master = nullptr;

    // Sets output, format, block size, voice count and clock before init, and fetches the master
    // group after it. A failed ASSERT here leaves only this function. Callers that run it a second
    // time must release the old system first. With 256-frame blocks mixTo(9600) is 37 whole blocks
    // and one of 128 frames, so a partial last block is covered too.
    void Start(int realVoices = 32, unsigned block = 256)
    {
        ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
        ASSERT_EQ(system->setOutput(audiokit::kOutputNoSound), audiokit::kOk);
        ASSERT_EQ(system->setSoftwareFormat(48000, 2), audiokit::kOk);
        ASSERT_EQ(system->setDSPBufferSize(block, 4), audiokit::kOk);
        ASSERT_EQ(system->setSoftwareChannels(realVoices), audiokit::kOk);
        // With the manual clock nothing is mixed between calls, so a test can change volumes or
        // pause states and know exactly from which frame the change is heard.
        ASSERT_EQ(system->setManualClock(true), audiokit::kOk);
        ASSERT_EQ(system->init(512), audiokit::kOk);
        // Without this recorded() would have nothing for Left and Right to read. It is switched on
        // before the first mixTo, so index 0 of the recording is DSP tick 0.
        system->setRecording(true);
        ASSERT_EQ(system->getMasterChannelGroup(&master), audiokit::kOk);
    }
    void SetUp() override { Start(); }
    void TearDown() override
    {
        // googletest runs TearDown even after a fatal failure in SetUp, so the pointer may still
        // be null here.
        if (system)
            system->release();
    }

    // Goes through a float WAV rather than a 16-bit one so that the samples reach the mixer with
    // their exact bits, which the bit-for-bit tests below need. The encoded bytes are a local that
    // dies on return while the sound plays on later, so this must stay a blocking opening.
    audiokit::Sound* MonoSound(const std::vector<float>& samples, int rate = 48000, uint32_t mode = audiokit::kLoopOff | audiokit::k2D)
    {
        const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(samples, 1, rate);
        audiokit::CreateSoundInfo info;
        // With kOpenMemory the first argument of createSound is a pointer to bytes, not a path or
        // a terminated string, so the size has to travel in info.length.
        info.length = wav.size();
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), mode | audiokit::kOpenMemory, &info, &sound), audiokit::kOk);
        return sound;
    }
    // Starts the voice paused, so volume, pitch and delay can be set before its first frame;
    // nothing is heard until the caller calls setPaused(false). It returns a value and therefore
    // uses EXPECT, because googletest's ASSERT macros only work in functions returning void.
    audiokit::Channel* Play(audiokit::Sound* sound, audiokit::ChannelGroup* group = nullptr)
    {
        audiokit::Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(sound, group, true, &channel), audiokit::kOk);
        channel->setUserData(this);
        return channel;
    }
    // The recording interleaves left and right, so frame f sits at 2f and 2f + 1. There is no
    // bounds check: frame must be lower than the number of frames mixed so far.
    float Left(size_t frame) const { return system->recorded()[frame * 2]; }
    float Right(size_t frame) const { return system->recorded()[frame * 2 + 1]; }
};

// The magnitude of one frequency in the left channel (a single DFT bin).
double Magnitude(const std::vector<float>& stereo, size_t from, size_t frames, double frequency, int rate)
{
    // Sums the signal against a cosine and a sine of the asked frequency; the root of the squares
    // then does not depend on the tone's phase. Counting i from 0 rather than from `from` shifts
    // only that phase, not the result.
    double re = 0, im = 0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double x = stereo[(from + i) * 2];
        re += x * std::cos(kTau * frequency * double(i) / rate);
        im -= x * std::sin(kTau * frequency * double(i) / rate);
    }
    // A sine of amplitude A that completes whole cycles in the window gives A / 2. With 4800
    // frames at 48 kHz the bins lie 10 Hz apart, so 440, 620, 660 and 700 Hz each fall on a bin
    // and a pure tone at one of them adds practically nothing at the others.
    return std::sqrt(re * re + im * im) / double(frames);
}

// A global because CountEnds is a plain function with no user pointer to count into. It keeps its
// value from test to test, so each test that reads it sets it to 0 first.
int ChannelEndCount = 0;
// Channels report more than their end through the same callback, so other types are let through
// uncounted.
void CountEnds(audiokit::Channel*, int type, int)
{
    if (type == audiokit::kChannelCallbackEnd)
        ++ChannelEndCount;
}

// Writes frames * inChannels samples and ignores the output channel count, so it fits only where
// both counts are equal. That holds on the groups it is attached to here.
int HalveSamples(audiokit::DSP*, const float* in, float* out, unsigned frames, int inChannels, int)
{
    for (unsigned i = 0; i < frames * unsigned(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return 0;
}

// Ignores its input altogether, so it sounds even on a group without voices or when played as a
// voice itself. Its size comes from outChannels, since there may be no input to measure.
int WriteOnes(audiokit::DSP*, const float*, float* out, unsigned frames, int, int outChannels)
{
    for (unsigned i = 0; i < frames * unsigned(outChannels); ++i)
        out[i] = 1.0f;
    return 0;
}

// Copies bytes instead of computing, so -0.0 and NaN pass with their bits unchanged. That makes it
// a unit which forces a separate buffer without altering the sound.
int CopySamples(audiokit::DSP*, const float* in, float* out, unsigned frames, int inChannels, int)
{
    std::memcpy(out, in, sizeof(float) * frames * unsigned(inChannels));
    return 0;
}

// As CopySamples and HalveSamples, over the block itself.
bool LeaveAsItIs(audiokit::DSP*, float*, unsigned, int, bool)
{
    // The result says whether the block was left as it came. True holds here for any input, since
    // nothing is written.
    return true;
}
bool HalveInPlace(audiokit::DSP*, float* block, unsigned frames, int channels, bool silent)
{
    for (unsigned i = 0; i < frames * unsigned(channels); ++i)
        block[i] *= 0.5f;
    // Halving zeros leaves zeros, so the block counts as unchanged exactly when the caller said it
    // was silent. Returning true for a sounding block would report its halved samples as
    // untouched.
    return silent;
}

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 are equal as floats but differ
// here, and a NaN, which is unequal even to itself, matches another NaN of the same bits. The copy
// through memcpy avoids reading a float through an integer pointer.
uint32_t BitsOf(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
} // namespace

// A centred mono voice reaches each side times PanGains(0), about 0.7071. A sample of 1.0 at
// volume 0.5 is therefore heard at about 0.354, and the two voices simply add.
TEST_F(KitFixture, TwoSinesMixToTheirGainedSum)
{
    const std::vector<float> a = Sine(440, 48000, 48000, 1.0f), b = Sine(660, 48000, 48000, 1.0f);
    audiokit::Channel* ca = Play(MonoSound(a));
    audiokit::Channel* cb = Play(MonoSound(b));
    ca->setVolume(0.5f);
    cb->setVolume(0.25f);
    ca->setPaused(false);
    cb->setPaused(false);
    ASSERT_EQ(system->mixTo(9600), audiokit::kOk);
    ASSERT_EQ(system->recorded().size(), 9600u * 2);
    float centreL, centreR;
    audiokit::PanGains(0, centreL, centreR);
    EXPECT_NEAR(centreL, std::sqrt(0.5f), 1e-6f);
    for (size_t i = 0; i < 9600; ++i)
    {
        const float expected = (a[i] * 0.5f + b[i] * 0.25f) * centreL;
        ASSERT_NEAR(Left(i), expected, 1e-6f) << "frame " << i;
        ASSERT_NEAR(Right(i), expected, 1e-6f) << "frame " << i;
    }
}

// A group's block joins its parent times its gain with each sample rounded as alone, the block's
// length a multiple of four or not (the last block here is 233 frames).
TEST_F(KitFixture, GroupGainsAddEverySampleBitForBitAsOneProductAndOneSum)
{
    // Two groups with different gains feed the same parent, so the second one is added to a block
    // that already holds the first. Gains such as 0.3 and 0.7 have no exact float form, which
    // makes a change in rounding visible.
    const std::vector<float> a = Sine(440, 48000, 4800, 0.9f), b = Sine(97, 48000, 4800, 0.7f);
    audiokit::ChannelGroup *ga = nullptr, *gb = nullptr;
    ASSERT_EQ(system->createChannelGroup("a", &ga), audiokit::kOk);
    ASSERT_EQ(system->createChannelGroup("b", &gb), audiokit::kOk);
    ga->setVolume(0.3f);
    gb->setVolume(0.7f);
    Play(MonoSound(a), ga)->setPaused(false);
    Play(MonoSound(b), gb)->setPaused(false);
    ASSERT_EQ(system->mixTo(1001), audiokit::kOk);
    ASSERT_EQ(system->recorded().size(), 2002u);
    float centreL, centreR;
    audiokit::PanGains(0, centreL, centreR);
    for (size_t i = 0; i < 1001; ++i)
    {
        // The order of the operations is part of the expected value. Floats round after each
        // product, so (a * pan) * gain and a * (pan * gain) can differ in the last bit. The
        // leading 0.0f + stands for the zeroed block the first group is added to; it also turns a
        // product of -0.0 into +0.0, which BitsOf would otherwise tell apart.
        const float left = (0.0f + a[i] * centreL * 0.3f) + b[i] * centreL * 0.7f;
        const float right = (0.0f + a[i] * centreR * 0.3f) + b[i] * centreR * 0.7f;
        ASSERT_EQ(BitsOf(Left(i)), BitsOf(left)) << "frame " << i;
        ASSERT_EQ(BitsOf(Right(i)), BitsOf(right)) << "frame " << i;
    }
}

// Tick 1234 lies 210 frames into the fifth block of 256 (1024 to 1279), so the start has to be
// placed inside a block and not at its edge.
TEST_F(KitFixture, ClockAdvancesByTheFramesMixedAndADelayedStartBeginsAtItsTick)
{
    audiokit::Channel* c = Play(MonoSound(std::vector<float>(4800, 1.0f)));
    const uint64_t tick = 1234;
    c->setDelay(tick, 0);
    c->setPaused(false);
    system->mixTo(3000);
    // The clock comes back as a high and a low half of 32 bits. hi starts at 1 so that the check
    // for 0 proves it was written.
    uint32_t hi = 1, lo = 0;
    ASSERT_EQ(system->getDSPClock(&hi, &lo), audiokit::kOk);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 3000u);
    EXPECT_EQ(Left(tick - 1), 0.0f);
    // The samples are 1.0 and the centre gain is about 0.707, so the very first delayed frame is
    // already well above 0.5. The frame before it must be exactly silent.
    EXPECT_GT(Left(tick), 0.5f);
    unsigned position = 0;
    c->getPosition(&position);
    // The position counts only frames since the voice began: 3000 - 1234 = 1766.
    EXPECT_EQ(position, 3000u - tick);
}

// Pitch 1.5 reads 1.5 source frames for each one mixed, so 440 Hz comes out at 660 Hz, and 4800
// mixed frames use 7200 of the 48000 in the sound. The probes at 620 and 700 Hz show that the
// energy sits at 660 and is not smeared around it.
TEST_F(KitFixture, PitchOneAndAHalfMovesTheToneTo660)
{
    audiokit::Channel* c = Play(MonoSound(Sine(440, 48000, 48000, 1.0f)));
    c->setPitch(1.5f);
    c->setPaused(false);
    system->mixTo(4800);
    const auto& rec = system->recorded();
    const double at660 = Magnitude(rec, 0, 4800, 660, 48000);
    EXPECT_GT(at660, 10 * Magnitude(rec, 0, 4800, 440, 48000));
    EXPECT_GT(at660, 10 * Magnitude(rec, 0, 4800, 700, 48000));
    EXPECT_GT(at660, 10 * Magnitude(rec, 0, 4800, 620, 48000));
}

// Both sounds hold 100 frames and 1000 are mixed. The single one ends inside the first block, and
// its callback must not run again in the three blocks after it; the loop goes round ten times.
TEST_F(KitFixture, AVoiceEndsOnceWithItsCallbackAndALoopRunsOn)
{
    ChannelEndCount = 0;
    audiokit::Channel* once = Play(MonoSound(std::vector<float>(100, 0.5f)));
    once->setCallback(&CountEnds);
    once->setPaused(false);
    audiokit::Channel* loop = Play(MonoSound(std::vector<float>(100, 0.25f), 48000, audiokit::kLoopNormal | audiokit::k2D));
    loop->setPaused(false);
    system->mixTo(1000);
    bool playing = true;
    once->isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(ChannelEndCount, 1);
    loop->isPlaying(&playing);
    EXPECT_TRUE(playing);
    // At frame 999 only the loop is left: 0.25 * 0.7071 is about 0.177. Had the other voice still
    // been sounding, 0.354 would be added.
    EXPECT_NEAR(Left(999), 0.25f * std::sqrt(0.5f), 1e-6f);
}

// A voice can end by stop, by the release of its sound, or by running out. The first two are
// covered here, and each must report the end once.
TEST_F(KitFixture, StoppingAVoiceOrReleasingItsSoundEndsItThroughItsCallbackOnce)
{
    ChannelEndCount = 0;
    audiokit::Sound* sound = MonoSound(std::vector<float>(4800, 0.5f));
    audiokit::Channel* stopped = Play(sound);
    stopped->setCallback(&CountEnds);
    stopped->stop();
    // Stopping a voice that has already ended must not run its callback a second time.
    stopped->stop();
    EXPECT_EQ(ChannelEndCount, 1);
    audiokit::Channel* orphan = Play(sound);
    orphan->setCallback(&CountEnds);
    // Releasing a sound ends the voices still using it, with their callbacks. The channel pointer
    // is still asked for its state afterwards, so it has to remain usable after the sound is gone.
    sound->release();
    EXPECT_EQ(ChannelEndCount, 2);
    bool playing = true;
    orphan->isPlaying(&playing);
    EXPECT_FALSE(playing);
}

TEST_F(KitFixture, ABackgroundOpeningIsPlayableAfterTheNextUpdateAndABrokenOneFails)
{
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(480, 0.5f), 1, 48000);
    std::vector<uint8_t> broken = wav;
    // Twenty bytes end inside the WAV header, so the file is recognisable but cannot be opened.
    // With kNonBlocking that shows up only in the open state, not in the result of createSound,
    // which is kOk for both.
    broken.resize(20);
    audiokit::CreateSoundInfo info;
    info.length = wav.size();
    audiokit::CreateSoundInfo brokenInfo;
    brokenInfo.length = broken.size();
    const uint32_t mode = audiokit::kOpenMemory | audiokit::kNonBlocking;
    audiokit::Sound* good = nullptr;
    audiokit::Sound* bad = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), mode, &info, &good), audiokit::kOk);
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(broken.data()), mode, &brokenInfo, &bad), audiokit::kOk);
    // The open states used throughout are 1 while opening, 0 when ready and 2 when failed. A sound
    // in state 1 or 2 cannot be played and answers kErrNotReady.
    EXPECT_EQ(good->getOpenState(), 1);
    audiokit::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(good, nullptr, true, &channel), audiokit::kErrNotReady);
    // A stalled opening stays open; the update after it is released finishes both.
    system->setOpeningStalled(true);
    system->update();
    EXPECT_EQ(good->getOpenState(), 1);
    system->setOpeningStalled(false);
    system->update();
    EXPECT_EQ(good->getOpenState(), 0);
    EXPECT_EQ(bad->getOpenState(), 2);
    unsigned frames = 0;
    good->getLength(&frames);
    EXPECT_EQ(frames, 480u);
    EXPECT_EQ(system->playSound(bad, nullptr, true, &channel), audiokit::kErrNotReady);
    // Scripted answers come first, then plays go through again.
    system->scriptPlaySoundResults({audiokit::kErrNotReady, audiokit::kErrChannelAlloc});
    EXPECT_EQ(system->playSound(good, nullptr, true, &channel), audiokit::kErrNotReady);
    EXPECT_EQ(system->playSound(good, nullptr, true, &channel), audiokit::kErrChannelAlloc);
    EXPECT_EQ(system->playSound(good, nullptr, true, &channel), audiokit::kOk);
    // The test calls playSound five times, while the counter is expected to hold 3: it is not a
    // plain total of the calls made on the system.
    EXPECT_EQ(system->playSoundCalls(), 3u);
}

// Each mixTo adds 100 frames and the checks read the last of them, so a change made between two
// calls is judged on frames mixed wholly after it. The two group volumes multiply: 0.5 * 0.5 *
// 0.7071 is about 0.177. The unit halves that to 0.088, and bypassing it brings 0.177 back.
TEST_F(KitFixture, GroupVolumesMultiplyMuteSilencesAndAUnitFiltersTheGroup)
{
    audiokit::ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("g", &group), audiokit::kOk);
    audiokit::Channel* c = Play(MonoSound(std::vector<float>(4800, 1.0f)), group);
    c->setPaused(false);
    group->setVolume(0.5f);
    group->setVolume2(0.5f);
    system->mixTo(100);
    EXPECT_NEAR(Left(99), 0.25f * std::sqrt(0.5f), 1e-6f);
    audiokit::DSPDescription halve;
    halve.name = "halve";
    halve.read = &HalveSamples;
    audiokit::DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(halve, &dsp), audiokit::kOk);
    group->addDSP(dsp);
    system->mixTo(200);
    EXPECT_NEAR(Left(199), 0.125f * std::sqrt(0.5f), 1e-6f);
    dsp->setBypass(true);
    system->mixTo(300);
    EXPECT_NEAR(Left(299), 0.25f * std::sqrt(0.5f), 1e-6f);
    group->setMute(true);
    system->mixTo(400);
    EXPECT_EQ(Left(399), 0.0f);
}

// Groups with nothing to sound are passed over; what sits deep under silent siblings, and a unit on a
// group without voices (it may write over silence), still reach the mix.
TEST_F(KitFixture, SilentGroupsAddNothingWhileANestedVoiceAndAUnitOverSilenceAreHeard)
{
    // The group named units is not put under a parent here, yet it is heard later, so a new group
    // already leads to the master. empty is added before inner so that a silent sibling comes
    // ahead of the sounding one.
    audiokit::ChannelGroup *outer = nullptr, *inner = nullptr, *empty = nullptr, *units = nullptr;
    ASSERT_EQ(system->createChannelGroup("outer", &outer), audiokit::kOk);
    ASSERT_EQ(system->createChannelGroup("inner", &inner), audiokit::kOk);
    ASSERT_EQ(system->createChannelGroup("empty", &empty), audiokit::kOk);
    ASSERT_EQ(system->createChannelGroup("units", &units), audiokit::kOk);
    ASSERT_EQ(outer->addGroup(empty), audiokit::kOk);
    ASSERT_EQ(outer->addGroup(inner), audiokit::kOk);
    outer->setVolume(0.5f);
    audiokit::Channel* c = Play(MonoSound(std::vector<float>(4800, 1.0f)), inner);
    system->mixTo(100);   // the voice is still paused: every group is silent
    EXPECT_EQ(Left(99), 0.0f);
    c->setPaused(false);
    system->mixTo(200);
    EXPECT_NEAR(Left(199), 0.5f * std::sqrt(0.5f), 1e-6f);
    audiokit::DSPDescription ones;
    ones.name = "ones";
    ones.read = &WriteOnes;
    audiokit::DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(ones, &dsp), audiokit::kOk);
    units->addDSP(dsp);
    units->setVolume(0.25f);
    system->mixTo(300);
    // The voice brings 0.5 * 0.7071, about 0.354, and the unit 1.0 * 0.25, which has no pan gain:
    // 0.604 together. With the voice paused afterwards 0.25 is left, so the unit sounds without
    // any voice in the system.
    EXPECT_NEAR(Left(299), 0.5f * std::sqrt(0.5f) + 0.25f, 1e-6f);
    c->setPaused(true);
    system->mixTo(400);
    EXPECT_FLOAT_EQ(Left(399), 0.25f);
}

// Groups that pass their sum on (gain 1, no unit) and voices without units add straight into what
// holds them; a unit that copies forces each through a buffer of its own. Both mixes agree bit for
// bit: the two tiny voices of one group are summed before they meet the loud one (one by one they
// would round up twice), and -0.0 samples change nothing.
TEST_F(KitFixture, GroupsPassingTheirSumOnMixTheSameBitsAsThroughBuffersOfTheirOwn)
{
    // Builds the same scene twice, once with a copying unit on each group made by the helper and
    // on each voice, once without. The system from SetUp or from the previous run is released
    // first, so both recordings start at tick 0.
    const auto mix = [this](bool ownBuffers) {
        system->release();
        Start(32, 256);
        audiokit::DSPDescription copy;
        copy.name = "copy";
        copy.read = &CopySamples;
        // Takes either a channel or a group through auto*, since both offer addDSP. Each holder
        // gets a unit of its own. ASSERT is allowed here because this lambda returns nothing; the
        // one below returns a group and has to use EXPECT.
        const auto unit = [&](auto* holder) {
            audiokit::DSP* dsp = nullptr;
            ASSERT_EQ(system->createDSP(copy, &dsp), audiokit::kOk);
            holder->addDSP(dsp);
        };
        const auto group = [&](const char* name, audiokit::ChannelGroup* parent) {
            audiokit::ChannelGroup* g = nullptr;
            EXPECT_EQ(system->createChannelGroup(name, &g), audiokit::kOk);
            parent->addGroup(g);
            if (ownBuffers)
                unit(g);
            return g;
        };
        const auto voice = [&](audiokit::Sound* sound, audiokit::ChannelGroup* g, float pitch) {
            audiokit::Channel* c = Play(sound, g);
            c->setPitch(pitch);
            c->setPaused(false);
            if (ownBuffers)
                unit(c);
        };
        audiokit::ChannelGroup* parent = nullptr;
        EXPECT_EQ(system->createChannelGroup("parent", &parent), audiokit::kOk);
        parent->setVolume(0.5f);
        voice(MonoSound(std::vector<float>(4800, 1.0f)), group("loud", parent), 1.0f);
        // At 0.7071 neighbouring floats are 5.96e-8 apart. One tiny voice after panning is about
        // 4.24e-8, or 0.71 of a step, so added alone it rounds up to a whole step, and two would
        // add two steps. Summed in their group first they make 1.42 steps, which rounds to one.
        // Adding the voices straight into the parent would thus change the last bit.
        audiokit::ChannelGroup* tiny = group("tiny", parent);
        voice(MonoSound(std::vector<float>(4800, 6e-8f)), tiny, 1.0f);
        voice(MonoSound(std::vector<float>(4800, 6e-8f)), tiny, 1.0f);
        std::vector<float> stereo(2 * 4800);
        // A third of the samples are -0.0 and the rest run between -0.03 and 0.03. Adding -0.0 to
        // a block leaves any value as it was, including +0.0, so passing these through a buffer or
        // not must give equal bits.
        for (size_t i = 0; i < stereo.size(); ++i)
            stereo[i] = i % 3 == 0 ? -0.0f : float(i % 7) * 0.01f - 0.03f;
        const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(stereo, 2, 48000);
        audiokit::CreateSoundInfo info;
        info.length = wav.size();
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory, &info, &sound), audiokit::kOk);
        // Nests two groups that only pass their sum on. At pitch 1.1 the voice reads between
        // source frames, so the interpolated samples have to match in both runs as well.
        voice(sound, group("inner", group("outer", parent)), 1.1f);
        voice(MonoSound(std::vector<float>(4800, -0.0f)), parent, 0.9f);
        system->mixTo(1000);
        return system->recorded();
    };
    const std::vector<float> through = mix(true), straight = mix(false);
    ASSERT_EQ(straight.size(), through.size());
    ASSERT_EQ(straight.size(), 2000u);
    for (size_t i = 0; i < straight.size(); ++i)
        ASSERT_EQ(BitsOf(straight[i]), BitsOf(through[i])) << "sample " << i;
    // Two silent recordings would also be equal. The loud voice alone gives 0.7071 * 0.5, about
    // 0.354, at frame 0, where the stereo sound begins with -0.0.
    EXPECT_GT(straight[0], 0.3f) << "the voices are heard";
}

// Units run over the group's block itself give the same bits as into blocks of their own; a group
// without voices whose units leave its silence adds nothing, unless its gain is not finite (0 x inf
// is NaN in the mix as before) or negative (-0.0 changes no sum).
TEST_F(KitFixture, AGroupWhoseUnitsLeaveItsSilenceAddsNothingAndTheMixKeepsItsBits)
{
    // Runs one scene with units that work over the group's block or, when inPlace is false, with
    // units that have only the read callback. Starting a new system each time gives both
    // recordings the same clock.
    const auto mix = [this](bool inPlace) {
        system->release();
        Start(32, 256);
        const auto group = [&](float volume, float volume2, audiokit::DSPReadCallback read, audiokit::DSPInPlaceCallback over) {
            audiokit::ChannelGroup* g = nullptr;
            EXPECT_EQ(system->createChannelGroup("g", &g), audiokit::kOk);
            g->setVolume(volume);
            g->setVolume2(volume2);
            audiokit::DSPDescription description;
            description.name = "unit";
            description.read = read;
            description.inPlace = inPlace ? over : nullptr;
            audiokit::DSP* dsp = nullptr;
            EXPECT_EQ(system->createDSP(description, &dsp), audiokit::kOk);
            g->addDSP(dsp);
            return g;
        };
        audiokit::ChannelGroup* heard = group(0.5f, 1.0f, &HalveSamples, &HalveInPlace);
        Play(MonoSound(Sine(440, 48000, 4800, 0.5f)), heard)->setPaused(false);
        group(0.5f, 1.0f, &CopySamples, &LeaveAsItIs);
        group(-1.0f, 1.0f, &HalveSamples, &HalveInPlace);
        // The two volumes multiply to 1e60, beyond the largest float (about 3.4e38), so the
        // group's gain is infinite. Zero times infinity is NaN, so this silent group must not be
        // skipped, although its unit leaves the silence alone.
        audiokit::ChannelGroup* endless = group(1e30f, 1e30f, &CopySamples, &LeaveAsItIs);
        system->mixTo(500);
        // From here the gain is 1e30, large but finite, and zero times it is zero again. The first
        // 500 frames are therefore NaN and the later ones carry the heard group.
        endless->setVolume(1.0f);
        system->mixTo(1000);
        return system->recorded();
    };
    const std::vector<float> ownBlocks = mix(false), inPlace = mix(true);
    ASSERT_EQ(inPlace.size(), 2000u);
    ASSERT_EQ(ownBlocks.size(), inPlace.size());
    // The comparison has to be by bits because the first 500 frames are NaN, which would fail an
    // ordinary equality even where both runs agree.
    for (size_t i = 0; i < inPlace.size(); ++i)
        ASSERT_EQ(BitsOf(inPlace[i]), BitsOf(ownBlocks[i])) << "sample " << i;
    EXPECT_TRUE(std::isnan(inPlace[2 * 499])) << "0 x inf";
    EXPECT_NEAR(inPlace[2 * 600 + 1], 0.0625f * std::sqrt(0.5f) * float(std::sin(kTau * 440 * 600 / 48000)), 1e-6f);
}

// A unit played with playDSP generates the sound itself. Its output is scaled by the volume but
// not by the centre pan gain: 1.0 * 0.5 arrives as 0.5 on both sides, where a mono sound would
// give 0.354. The volume is set after the start, which is early enough because no frame passes
// before mixTo.
TEST_F(KitFixture, APlayedUnitIsTheVoice)
{
    audiokit::DSPDescription ones;
    ones.name = "ones";
    ones.read = &WriteOnes;
    audiokit::DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(ones, &dsp), audiokit::kOk);
    audiokit::Channel* c = nullptr;
    ASSERT_EQ(system->playDSP(dsp, nullptr, false, &c), audiokit::kOk);
    c->setUserData(this);
    c->setVolume(0.5f);
    system->mixTo(10);
    EXPECT_FLOAT_EQ(Left(5), 0.5f);
    EXPECT_FLOAT_EQ(Right(5), 0.5f);
}

// Two voices may be real, and a lower priority number is more important. The voice at 10 wins in
// spite of its volume of 0.2, and the one at 200 loses in spite of 1.0. The second place goes to
// the louder of the two at 128, so 0.9 stays and 0.5 goes virtual.
TEST(AudioKitVoices, TheQuietestAndLeastImportantGoVirtualAndKeepTheirPositions)
{
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    system->setSoftwareChannels(2);
    system->setManualClock(true);
    ASSERT_EQ(system->init(64), audiokit::kOk);
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(48000, 0.1f), 1, 48000);
    audiokit::CreateSoundInfo info;
    info.length = wav.size();
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory, &info, &sound), audiokit::kOk);
    struct Voice
    {
        float volume;
        int priority;
        bool virtualExpected;
    };
    // Loud but unimportant loses to quiet but important; among equals the quieter goes.
    const Voice voices[] = {{1.0f, 200, true}, {0.2f, 10, false}, {0.9f, 128, false}, {0.5f, 128, true}};
    std::vector<audiokit::Channel*> channels;
    for (const Voice& v : voices)
    {
        audiokit::Channel* c = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &c), audiokit::kOk);
        c->setUserData(system);
        c->setVolume(v.volume);
        c->setPriority(v.priority);
        channels.push_back(c);
    }
    system->mixTo(480);
    int playing = 0, real = 0;
    system->getChannelsPlaying(&playing, &real);
    EXPECT_EQ(playing, 4);
    EXPECT_EQ(real, 2);
    for (size_t i = 0; i < channels.size(); ++i)
    {
        bool isVirtual = false;
        channels[i]->isVirtual(&isVirtual);
        EXPECT_EQ(isVirtual, voices[i].virtualExpected) << "voice " << i;
        unsigned position = 0;
        channels[i]->getPosition(&position);
        // Virtual voices are not heard but still move on, so that they are at the right place when
        // they become real again. The sound is one second long, so none of the voices reaches its
        // end within 480 frames.
        EXPECT_EQ(position, 480u) << "voice " << i;
    }
    system->release();
}

// Equal voices keep their age: the first started stay real, block after block.
TEST(AudioKitVoices, AmongEqualVoicesTheOldestStayReal)
{
    // Twenty voices alike in volume and priority compete for two places. If ties were settled
    // differently from one block to the next, voices would switch between real and virtual while
    // playing, so the choice is checked after each of three mixes.
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    system->setSoftwareChannels(2);
    system->setManualClock(true);
    ASSERT_EQ(system->init(64), audiokit::kOk);
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(48000, 0.1f), 1, 48000);
    audiokit::CreateSoundInfo info;
    info.length = wav.size();
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory, &info, &sound), audiokit::kOk);
    std::vector<audiokit::Channel*> channels;
    for (int i = 0; i < 20; ++i)
    {
        audiokit::Channel* c = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &c), audiokit::kOk);
        channels.push_back(c);
    }
    for (int block = 0; block < 3; ++block)
    {
        // mixTo takes an absolute tick, hence 480, 960 and 1440 rather than 480 each time.
        system->mixTo(480u * unsigned(block + 1));
        for (size_t i = 0; i < channels.size(); ++i)
        {
            bool isVirtual = false;
            channels[i]->isVirtual(&isVirtual);
            EXPECT_EQ(isVirtual, i >= 2) << "voice " << i << ", block " << block;
        }
    }
    system->release();
}

TEST(AudioKitErrors, TextsOfTheCodes)
{
    // The space after the full stop belongs to the text and is compared too. Codes without a text,
    // negative ones included, must yield the fallback and not read outside a table.
    EXPECT_STREQ(audiokit::ResultString(54), "Operation could not be performed because specified sound/DSP connection is not ready. ");
    EXPECT_STREQ(audiokit::ResultString(25), "Unsupported file or audio format. ");
    EXPECT_STREQ(audiokit::ResultString(96), "Unknown error.");
    EXPECT_STREQ(audiokit::ResultString(-1), "Unknown error.");
}

namespace
{
// Four mono 16-bit frames: 44 bytes of header and 8 of samples. The tests damage it at fixed
// offsets: 0 is the RIFF tag, 16 the format chunk's size, 20 the format tag, 22 the channels, 24
// the rate, 32 the bytes per frame and 40 the data size. Changing the encoder's layout would move
// these.
std::vector<uint8_t> SmallWav()
{
    return audiokit::EncodeWav16(std::vector<float>{0.0f, 0.5f, -0.5f, 1.0f}, 1, 8000);
}
// Writes the low byte first, as WAV and the bank's table store their numbers, whatever the byte
// order of the machine. 1000000 becomes 40 42 0F 00 in hexadecimal. The four bytes from at must
// exist.
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
} // namespace

TEST(AudioKitDecoders, WavReadsSixteenBitSamples)
{
    std::vector<float> samples;
    int channels = 0, rate = 0;
    const std::vector<uint8_t> wav = SmallWav();
    ASSERT_EQ(audiokit::DecodeWav(wav.data(), wav.size(), samples, channels, rate), audiokit::kOk);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 8000);
    ASSERT_EQ(samples.size(), 4u);
    // Encoding scales by 32767 and decoding divides by 32768. 0.5 becomes 16383.5, rounded to
    // 16384, and returns as exactly 0.5, while 1.0 becomes 32767 and returns slightly below 1.
    EXPECT_FLOAT_EQ(samples[1], 16384.0f / 32768.0f);
    EXPECT_FLOAT_EQ(samples[3], 32767.0f / 32768.0f);
}

// Each case damages a fresh copy in one place, so a refusal can be put down to that place.
// kErrFormat marks bytes that are not a WAV or use an unsupported encoding; kErrFileBad marks a
// WAV whose contents contradict themselves or stop short.
TEST(AudioKitDecoders, HostileWavHeadersAreRefused)
{
    struct Case
    {
        const char* why;
        void (*damage)(std::vector<uint8_t>&);
        int expected;
    };
    // The sizes reach different checks. 0xfffffff0 added to the chunk's start at 20 wraps round to
    // 4 in 32 bits, so a bound computed that way would accept it. A mono 16-bit frame has 2 bytes,
    // which 7 contradicts. Cutting at 36 leaves the header up to the end of the format chunk and
    // no data chunk.
    const Case cases[] = {
        {"truncated before the chunks", [](std::vector<uint8_t>& b) { b.resize(10); }, audiokit::kErrFileBad},
        {"data chunk larger than the file", [](std::vector<uint8_t>& b) { Set32(b, 40, 0x7fffffff); }, audiokit::kErrFileBad},
        {"format chunk larger than the file", [](std::vector<uint8_t>& b) { Set32(b, 16, 0xfffffff0u); }, audiokit::kErrFileBad},
        {"zero channels", [](std::vector<uint8_t>& b) { b[22] = 0; b[23] = 0; }, audiokit::kErrFileBad},
        {"zero rate", [](std::vector<uint8_t>& b) { Set32(b, 24, 0); }, audiokit::kErrFileBad},
        {"block size disagreeing with the channels", [](std::vector<uint8_t>& b) { b[32] = 7; }, audiokit::kErrFileBad},
        {"compressed format tag", [](std::vector<uint8_t>& b) { b[20] = 2; }, audiokit::kErrFormat},
        {"not a RIFF file", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, audiokit::kErrFormat},
        {"no data chunk", [](std::vector<uint8_t>& b) { b.resize(36); }, audiokit::kErrFileBad},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> wav = SmallWav();
        c.damage(wav);
        std::vector<float> samples;
        int channels = 0, rate = 0;
        EXPECT_EQ(audiokit::DecodeWav(wav.data(), wav.size(), samples, channels, rate), c.expected) << c.why;
        // A refused file must not hand back part of its samples.
        EXPECT_TRUE(samples.empty()) << c.why;
    }
}

TEST(AudioKitDecoders, BankTableIsCheckedAgainstItsData)
{
    const std::vector<uint8_t> wav = SmallWav();
    const std::vector<uint8_t> bank = audiokit::WriteBank({{"Hit", {audiokit::kSoundTypeWav, wav}}, {"Death", {audiokit::kSoundTypeWav, wav}}});
    std::vector<audiokit::BankEntry> entries;
    ASSERT_EQ(audiokit::ReadBankTable(bank.data(), bank.size(), entries), audiokit::kOk);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "Death");
    EXPECT_EQ(entries[1].size, wav.size());
    // A table that claims more entries than fit, or an entry past the data.
    std::vector<uint8_t> many = bank;
    // The count of entries is stored at offset 8 of the bank. A million entries cannot fit into
    // these few bytes, so the count has to be checked against the size before it is used to
    // reserve or read anything.
    Set32(many, 8, 1000000);
    EXPECT_EQ(audiokit::ReadBankTable(many.data(), many.size(), entries), audiokit::kErrFileBad);
    // Dropping the last four bytes leaves the table whole but lets the second entry's data run
    // past the end.
    std::vector<uint8_t> cut(bank.begin(), bank.end() - 4);
    EXPECT_EQ(audiokit::ReadBankTable(cut.data(), cut.size(), entries), audiokit::kErrFileBad);
    // entries held two names after the good read above, so being empty now shows that a refused
    // table clears the old result.
    EXPECT_TRUE(entries.empty());
}

namespace
{
// Counts what the kit asks of its file callbacks. The callbacks receive it as their user pointer,
// so no global is needed.
struct CountingFiles
{
    int opens = 0;
    size_t bytes = 0;
};
// Returns before writing the size or the handle when the file is missing, and counts only openings
// that succeeded.
int TestOpen(const char* name, unsigned* size, void** handle, void* user)
{
    std::FILE* f = std::fopen(name, "rb");
    if (!f)
        return audiokit::kErrFileNotFound;
    std::fseek(f, 0, SEEK_END);
    *size = unsigned(std::ftell(f));
    // The size was found by seeking to the end, so the file has to be rewound or the first read
    // would find nothing.
    std::fseek(f, 0, SEEK_SET);
    *handle = f;
    ++static_cast<CountingFiles*>(user)->opens;
    return 0;
}
int TestClose(void* handle, void*)
{
    std::fclose(static_cast<std::FILE*>(handle));
    return 0;
}
int TestRead(void* handle, void* buffer, unsigned size, unsigned* read, void* user)
{
    *read = unsigned(std::fread(buffer, 1, size, static_cast<std::FILE*>(handle)));
    static_cast<CountingFiles*>(user)->bytes += *read;
    // A short read is reported as end of file, yet *read still says how many bytes arrived, and
    // those were written to the buffer and counted.
    return *read < size ? audiokit::kErrFileEOF : 0;
}
int TestSeek(void* handle, unsigned position, void*)
{
    return std::fseek(static_cast<std::FILE*>(handle), long(position), SEEK_SET) == 0 ? 0 : audiokit::kErrFileCouldNotSeek;
}
// The callbacks above, counting into counting.
audiokit::FileSystem CountingFileSystem(CountingFiles& counting)
{
    // Stores a pointer to counting, not a copy, so that object must outlive the files opened
    // through the result.
    audiokit::FileSystem files;
    files.open = &TestOpen;
    files.close = &TestClose;
    files.read = &TestRead;
    files.seek = &TestSeek;
    files.user = &counting;
    return files;
}
// An ASSERT here ends only this function, not the test that called it. Callers that cannot go on
// without the file wrap the call in ASSERT_NO_FATAL_FAILURE.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
} // namespace

TEST_F(KitFixture, SoundsOpenFromABankRegionThroughTheInstalledFileCallbacks)
{
    // B is small and A holds 32 KB of samples, so reading A by mistake would stand out in the byte
    // count. A comes first in the bank, so B cannot be reached just by reading from the front.
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(64, 0.75f), 1, 48000);
    const std::vector<uint8_t> big = audiokit::EncodeWavFloat(std::vector<float>(8192, 0.5f), 1, 48000);
    const std::vector<uint8_t> bank = audiokit::WriteBank({{"A", {audiokit::kSoundTypeWav, big}}, {"B", {audiokit::kSoundTypeWav, wav}}});
    std::vector<uint8_t> file(100, 0);   // the bank sits inside a bigger file
    file.insert(file.end(), bank.begin(), bank.end());
    const std::string path = ::testing::TempDir() + "/audiokit_bank_region.bin";
    ASSERT_NO_FATAL_FAILURE(WriteAll(path, file));

    CountingFiles counting;
    const audiokit::FileSystem files = CountingFileSystem(counting);
    system->setFileSystem(files);
    audiokit::CreateSoundInfo info;
    // The offset counts from the start of the file and the length covers the bank alone; positions
    // inside the bank are relative to that region.
    info.fileOffset = 100;
    info.length = bank.size();
    info.subsound = 1;
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), audiokit::kCreateSample, &info, &sound), audiokit::kOk);
    EXPECT_EQ(counting.opens, 1);
    // The bank's head, its table (at most 279 bytes an entry) and B's bytes: never A's.
    EXPECT_EQ(counting.bytes, 12 + std::min<size_t>(bank.size(), 12 + 2 * 279) + wav.size());
    unsigned frames = 0;
    sound->getLength(&frames);
    EXPECT_EQ(frames, 64u);
    int subsounds = 0;
    sound->getNumSubSounds(&subsounds);
    // The sound is one entry of the bank but still reports how many entries the bank has.
    EXPECT_EQ(subsounds, 2);
    // Read by the kit itself, the same sound; a bank whose table is damaged fails as a whole read of it does.
    system->setFileSystem(audiokit::FileSystem());
    audiokit::Sound* own = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), audiokit::kCreateSample, &info, &own), audiokit::kOk);
    own->getLength(&frames);
    EXPECT_EQ(frames, 64u);
    own->release();
    std::vector<uint8_t> damaged = file;
    // The bank begins at 100 in this file, so its entry count is at 108.
    Set32(damaged, 100 + 8, 1000000);
    ASSERT_NO_FATAL_FAILURE(WriteAll(path, damaged));
    EXPECT_EQ(system->createSound(path.c_str(), audiokit::kCreateSample, &info, &own), audiokit::kErrFileBad);
    // own still held the address of the sound released above, so null here shows that a failed
    // createSound overwrites the caller's pointer.
    EXPECT_EQ(own, nullptr);
    system->setFileSystem(files);
    // A region running past the file's end is refused and nothing is made.
    info.length = file.size();
    EXPECT_EQ(system->createSound(path.c_str(), audiokit::kCreateSample, &info, &sound), audiokit::kErrFileBad);
    EXPECT_EQ(sound, nullptr);
    std::remove(path.c_str());
}

// A region that runs past the file's end is damage, whether the bank inside it reads whole or by entry.
TEST_F(KitFixture, ABankRegionRunningPastTheFilesEndIsRefusedByEitherReader)
{
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(64, 0.75f), 1, 48000);
    const std::vector<uint8_t> bank = audiokit::WriteBank({{"A", {audiokit::kSoundTypeWav, wav}}, {"B", {audiokit::kSoundTypeWav, wav}}});
    std::vector<uint8_t> file(100, 0);
    file.insert(file.end(), bank.begin(), bank.end());
    const std::string path = ::testing::TempDir() + "/audiokit_bank_past_end.bin";
    ASSERT_NO_FATAL_FAILURE(WriteAll(path, file));
    CountingFiles counting;
    const audiokit::FileSystem files = CountingFileSystem(counting);
    // Without callbacks the kit reads the file itself, and with them it goes through the functions
    // above. Both ways must refuse the region with the same result.
    for (bool callbacks : {false, true})
    {
        system->setFileSystem(callbacks ? files : audiokit::FileSystem());
        audiokit::CreateSoundInfo info;
        info.fileOffset = 100;
        info.length = file.size();   // 100 bytes past the end
        info.subsound = 1;
        audiokit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(path.c_str(), audiokit::kCreateSample, &info, &sound), audiokit::kErrFileBad) << callbacks;
        EXPECT_EQ(sound, nullptr) << callbacks;
        // The whole read answers the same for a raw opening, which never reads by entry.
        sound = nullptr;
        // Raw bytes have no header, so the format, channels and rate must be given by the caller.
        info.format = audiokit::kFormatPCM16;
        info.channels = 1;
        info.frequency = 48000;
        EXPECT_EQ(system->createSound(path.c_str(), audiokit::kOpenRaw | audiokit::kCreateSample, &info, &sound), audiokit::kErrFileBad) << callbacks;
    }
    // counting dies at the end of this function, while the system lives on until TearDown, so the
    // callbacks pointing at it are taken out first.
    system->setFileSystem(audiokit::FileSystem());
    std::remove(path.c_str());
}

TEST(AudioKitOutput, TheWavWriterHoldsEveryFrameMixed)
{
    const std::string path = ::testing::TempDir() + "/audiokit_out.wav";
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    system->setOutput(audiokit::kOutputWavWriter);
    system->setOutputFile(path);
    system->setManualClock(true);
    ASSERT_EQ(system->init(32), audiokit::kOk);
    system->mixTo(800 * 3);
    // The release comes before the file is opened for reading, because the writer finishes the
    // file when the system goes.
    system->release();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // Large enough for the file: 44 bytes of header and 2400 frames of two floats make 19,244
    // bytes. A longer mix would need a larger buffer, or the read would cut it off.
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::vector<float> samples;
    int channels = 0, rate = 0;
    ASSERT_EQ(audiokit::DecodeWav(bytes.data(), bytes.size(), samples, channels, rate), audiokit::kOk);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 48000);
    // 2400 frames of two channels are 4800 samples. The system was given no format, so this also
    // pins its default of 48 kHz stereo.
    EXPECT_EQ(samples.size(), 800u * 3 * 2);
    std::remove(path.c_str());
}

namespace
{
// Asks the shell, whose `command -v` exits with 0 only when the name can be run. It therefore
// needs a POSIX shell behind std::system.
bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

// A file that cannot be opened and an empty file both give an empty vector, so callers that must
// tell a failed tool from a result check for emptiness.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Our decode at 16 bits against the reference tool's 16-bit output, sample for sample.
void ExpectDecodeMatchesReference(int (*decode)(const uint8_t*, size_t, std::vector<float>&, int&, int&), const std::string& encoded,
                                  const std::string& reference, long expectedFrames)
{
    const std::vector<uint8_t> compressed = ReadAll(encoded);
    ASSERT_FALSE(compressed.empty()) << encoded;
    std::vector<float> ours;
    int channels = 0, rate = 0;
    ASSERT_EQ(decode(compressed.data(), compressed.size(), ours, channels, rate), audiokit::kOk) << encoded;
    const std::vector<uint8_t> refBytes = ReadAll(reference);
    std::vector<float> theirs;
    int refChannels = 0, refRate = 0;
    ASSERT_EQ(audiokit::DecodeWav(refBytes.data(), refBytes.size(), theirs, refChannels, refRate), audiokit::kOk) << reference;
    EXPECT_EQ(channels, refChannels);
    EXPECT_EQ(rate, refRate);
    // Must stop the function when the sizes differ, because the loop below indexes both vectors
    // with one counter.
    ASSERT_EQ(ours.size(), theirs.size()) << encoded;
    EXPECT_EQ(long(ours.size()) / channels, expectedFrames);
    size_t worst = 0;
    long worstSteps = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        // Decoded samples may pass full scale, while the reference was already limited to 16 bits.
        // Without this limit a loud sample would count as a large difference.
        const float c = ours[i] < -1.0f ? -1.0f : (ours[i] > 1.0f ? 1.0f : ours[i]);
        const long mine = std::lround(c * 32767.0f);
        // The reference value k was read as k / 32768, so multiplying by 32768 recovers it
        // exactly. Our sample is scaled by 32767 instead; the two scales differ by less than one
        // step over the whole range.
        const long steps = std::labs(mine - std::lround(theirs[i] * 32768.0f));
        if (steps > worstSteps)
        {
            worstSteps = steps;
            worst = i;
        }
    }
    // Only the largest difference is reported, with its place, so a broken decoder gives one
    // message and not one per sample.
    EXPECT_LE(worstSteps, 1) << encoded << ": sample " << worst;
}
} // namespace

// References made at test time by the Debian tools: the decoders agree with oggdec and
// mpg123 within one 16-bit step, and the lengths with soxi.
TEST(AudioKitDecoders, VorbisAndMpegDecodesEqualTheReferenceTools)
{
    if (!HaveTool("oggenc") || !HaveTool("oggdec") || !HaveTool("lame") || !HaveTool("mpg123") || !HaveTool("soxi"))
        GTEST_SKIP() << "vorbis-tools, lame, mpg123 or sox is missing";
    const std::string dir = ::testing::TempDir() + "/audiokit_refs";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::vector<float> stereo;
    // The right channel is the negated left, so swapped channels differ in sign and channels mixed
    // together would cancel out.
    for (int i = 0; i < 44100; ++i)
    {
        const float s = float(0.5 * std::sin(kTau * 440.0 * i / 44100));
        stereo.push_back(s);
        stereo.push_back(-s);
    }
    WriteAll(dir + "/tone.wav", audiokit::EncodeWav16(stereo, 2, 44100));
    const std::string q = " > /dev/null 2>&1";
    // The commands depend on one another: each encoder reads tone.wav, and each reference decoder
    // reads what its encoder wrote. Every step is therefore asserted before the next.
    ASSERT_EQ(std::system(("oggenc -Q -q 4 -o '" + dir + "/tone.ogg' '" + dir + "/tone.wav'" + q).c_str()), 0);
    ASSERT_EQ(std::system(("oggdec -Q -b 16 -o '" + dir + "/tone.ogg.wav' '" + dir + "/tone.ogg'" + q).c_str()), 0);
    ASSERT_EQ(std::system(("lame --quiet -b 128 '" + dir + "/tone.wav' '" + dir + "/tone.mp3'" + q).c_str()), 0);
    ASSERT_EQ(std::system(("mpg123 -q -w '" + dir + "/tone.mp3.wav' '" + dir + "/tone.mp3'" + q).c_str()), 0);
    // Returns -1 when soxi fails, a length no decode can have, so the comparison fails instead of
    // passing by accident. The output goes through a file because std::system gives back only an
    // exit status.
    auto soxFrames = [&](const std::string& file) {
        const std::string out = dir + "/frames.txt";
        if (std::system(("soxi -s '" + file + "' > '" + out + "' 2> /dev/null").c_str()) != 0)
            return -1L;
        const std::vector<uint8_t> text = ReadAll(out);
        return std::strtol(std::string(text.begin(), text.end()).c_str(), nullptr, 10);
    };
    ExpectDecodeMatchesReference(&audiokit::DecodeVorbis, dir + "/tone.ogg", dir + "/tone.ogg.wav", soxFrames(dir + "/tone.ogg"));
    // MPEG frames carry encoder padding soxi counts as the decoder's output.
    ExpectDecodeMatchesReference(
        [](const uint8_t* d, size_t n, std::vector<float>& s, int& c, int& r) {
            // Decodes through a whole System to cover createSound's MPEG path. The lambda captures
            // nothing, which lets it stand in for the plain function pointer that the helper
            // takes.
            audiokit::System* system = nullptr;
            audiokit::System::Create(&system);
            system->setManualClock(true);
            system->init(8);
            audiokit::CreateSoundInfo info;
            info.length = n;
            info.suggestedType = audiokit::kSoundTypeMPEG;
            audiokit::Sound* sound = nullptr;
            const int result = system->createSound(reinterpret_cast<const char*>(d), audiokit::kOpenMemory, &info, &sound);
            if (result == audiokit::kOk)
            {
                // The samples belong to the sound and the sound to the system, so they are copied
                // out before the release below.
                s.assign(sound->samples().begin(), sound->samples().end());
                sound->getFormat(&c, &r);
            }
            system->release();
            return result;
        },
        dir + "/tone.mp3", dir + "/tone.mp3.wav", soxFrames(dir + "/tone.mp3.wav"));
    std::system(("rm -rf '" + dir + "'").c_str());
}

namespace
{
// A download as the kit's user callbacks see it: `arrived` bytes of `bytes` are there.
struct ArrivingFile
{
    std::vector<uint8_t> bytes;
    // Raised by the test between updates; it must not exceed bytes.size(), or Read would copy past
    // the vector's end.
    size_t arrived = 0;
    size_t position = 0;
    // A stream has to close its file exactly once, whether it finished or failed, and the tests
    // compare this count with 1.
    int closes = 0;
    bool sizeUnknown = false;   // open announces 0xffffffff, as a download without a length does

    static int Open(const char* name, unsigned* size, void** handle, void*)
    {
        // The name is no path: the tests pass the address of an ArrivingFile to createSound as its
        // name, and it arrives here unchanged. The object must outlive the sound's reading of it.
        ArrivingFile* file = reinterpret_cast<ArrivingFile*>(const_cast<char*>(name));
        // With no bytes there yet the opening is put off, not failed. The kit tries again at a
        // later update, which keeps the sound in state 1.
        if (file->arrived == 0)
            return audiokit::kErrNotReady;
        *size = file->sizeUnknown ? 0xffffffffu : unsigned(file->bytes.size());
        *handle = file;
        return audiokit::kOk;
    }
    static int Close(void* handle, void*)
    {
        ++static_cast<ArrivingFile*>(handle)->closes;
        return audiokit::kOk;
    }
    static int Read(void* handle, void* buffer, unsigned size, unsigned* read, void*)
    {
        ArrivingFile& file = *static_cast<ArrivingFile*>(handle);
        *read = 0;
        // The real end is tested before the arrived mark. Once the download is complete both
        // conditions hold at the end, and asking the other way round would answer not ready for
        // ever.
        if (file.position >= file.bytes.size())
            return audiokit::kErrFileEOF;
        if (file.position >= file.arrived)
            return audiokit::kErrNotReady;
        // Gives what is there even when more was asked. With 30 bytes arrived, a request for 44 at
        // position 0 gets 30 and kOk, and the next one gets kErrNotReady with 0 bytes.
        const size_t n = std::min<size_t>(size, file.arrived - file.position);
        std::memcpy(buffer, file.bytes.data() + file.position, n);
        file.position += n;
        *read = unsigned(n);
        return audiokit::kOk;
    }
    static int Seek(void* handle, unsigned position, void*)
    {
        ArrivingFile& file = *static_cast<ArrivingFile*>(handle);
        // A refused seek leaves the position where it was and is not counted. Seeking exactly to
        // the arrived mark is allowed.
        if (position > file.arrived)
            return audiokit::kErrNotReady;
        file.position = position;
        ++file.seeks;
        return audiokit::kOk;
    }
    int seeks = 0;
};
} // namespace

TEST_F(KitFixture, AStreamPlaysWhatArrivedWaitsSilentlyAndGoesOnWhenMoreComes)
{
    // 16-bit so the floats are exact: 2000 frames, a ramp that is never 0.
    std::vector<float> ramp(2000);
    // Values are k / 1024 with k from 1 to 500. Encoding gives k / 1024 * 32767, which is 32k less
    // k / 1024, so it rounds to 32k as long as k is below 512, and dividing by 32768 returns k /
    // 1024 exactly. None is 0, so silence can only mean missing frames.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(int(i % 500) + 1) / 1024.0f;
    ArrivingFile file;
    file.bytes = audiokit::EncodeWav16(ramp, 1, 48000);
    const size_t header = 44;
    audiokit::FileSystem callbacks;
    callbacks.open = &ArrivingFile::Open;
    callbacks.close = &ArrivingFile::Close;
    callbacks.read = &ArrivingFile::Read;
    audiokit::CreateSoundInfo info;
    // These callbacks serve this sound alone and do not replace the system's own. No seek is
    // given, as the stream is read once from front to back.
    info.userFiles = &callbacks;
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&file), audiokit::kCreateStream | audiokit::kLoopOff | audiokit::k2D, &info, &sound),
              audiokit::kOk);
    // Nothing there yet, then half a header: still opening.
    EXPECT_EQ(sound->getOpenState(), 1);
    // Thirty bytes are less than the 44 of the header, so neither success nor failure can be
    // decided yet.
    file.arrived = 30;
    system->update();
    EXPECT_EQ(sound->getOpenState(), 1);
    // The header and 1000 frames.
    file.arrived = header + 2 * 1000 + 1;   // half a frame more waits for its other byte
    system->update();
    ASSERT_EQ(sound->getOpenState(), 0);
    unsigned frames = 0;
    sound->getLength(&frames);
    // 2001 bytes follow the header, which is 1000 whole 16-bit frames and one byte that is held
    // back. The length of a stream is what has been decoded so far, not what the header promises.
    EXPECT_EQ(frames, 1000u);
    EXPECT_FALSE(sound->streamComplete());
    audiokit::Channel* channel = Play(sound);
    channel->setPaused(false);
    // 1500 frames mixed: 1000 heard, then 500 of silence while the voice waits.
    ASSERT_EQ(system->mixTo(1500), audiokit::kOk);
    bool playing = false;
    channel->isPlaying(&playing);
    // Running out of frames must not end the voice while the stream is incomplete; otherwise the
    // rest would never be heard.
    EXPECT_TRUE(playing);
    float centre, unused;
    audiokit::PanGains(0, centre, unused);
    for (size_t i = 0; i < 1500; ++i)
        ASSERT_FLOAT_EQ(Left(i), i < 1000 ? ramp[i] * centre : 0.0f) << "frame " << i;
    file.arrived = file.bytes.size();
    system->update();
    EXPECT_TRUE(sound->streamComplete());
    EXPECT_EQ(file.closes, 1);
    ChannelEndCount = 0;
    channel->setCallback(&CountEnds);
    ASSERT_EQ(system->mixTo(3000), audiokit::kOk);
    // The voice waited 500 frames, so mixed frame i now plays source frame i - 500: frame 1500
    // continues with source frame 1000, with nothing skipped. The 2000 frames are used up at 2500,
    // and the end callback comes then.
    for (size_t i = 1500; i < 2500; ++i)
        ASSERT_FLOAT_EQ(Left(i), ramp[i - 500] * centre) << "frame " << i;
    for (size_t i = 2500; i < 3000; ++i)
        ASSERT_EQ(Left(i), 0.0f) << "frame " << i;
    EXPECT_EQ(ChannelEndCount, 1);
}

TEST_F(KitFixture, AStreamWithABrokenOrOversizedHeaderFailsWithoutWaiting)
{
    audiokit::FileSystem callbacks;
    callbacks.open = &ArrivingFile::Open;
    callbacks.close = &ArrivingFile::Close;
    callbacks.read = &ArrivingFile::Read;
    audiokit::CreateSoundInfo info;
    info.userFiles = &callbacks;
    std::vector<uint8_t> wav = audiokit::EncodeWav16(std::vector<float>(100, 0.25f), 1, 48000);
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Zero channels; a data chunk larger than the whole file.
    for (const Case& c : {Case{"zero channels", 22, 0}, Case{"data beyond the file", 40, 0x7fffffff}})
    {
        ArrivingFile file;
        file.bytes = wav;
        if (c.at == 22)
            file.bytes[22] = file.bytes[23] = 0;
        else
            std::memcpy(file.bytes.data() + c.at, &c.value, 4);
        // Only the header has arrived, so the failure must come from the header itself. A stream
        // that waited for the promised 0x7fffffff bytes would stay open for ever.
        file.arrived = 44;
        audiokit::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&file), audiokit::kCreateStream, &info, &sound), audiokit::kOk) << c.what;
        // No update was called, so the first reading takes place inside createSound, which still
        // returns kOk and leaves the failure to the open state.
        EXPECT_EQ(sound->getOpenState(), 2) << c.what;
        sound->release();
        EXPECT_EQ(file.closes, 1) << c.what;
    }
}

// An MP3 (made by lame at test time) streamed in pieces: playable from its first frames,
// and once all of it is there the samples of a decode of the whole file, exactly; bytes
// that are no MPEG at all fail the stream.
TEST_F(KitFixture, AnMpegStreamDecodesWhileItArrivesIntoTheWholeFilesSamples)
{
    if (!HaveTool("lame"))
        GTEST_SKIP() << "lame is missing";
    const std::string dir = ::testing::TempDir() + "/audiokit_mpeg_stream";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::vector<float> tone;
    for (int i = 0; i < 48000; ++i)
        tone.push_back(float(0.5 * std::sin(kTau * 440.0 * i / 48000)));
    WriteAll(dir + "/tone.wav", audiokit::EncodeWav16(tone, 1, 48000));
    ASSERT_EQ(std::system(("lame --quiet -b 96 '" + dir + "/tone.wav' '" + dir + "/tone.mp3' > /dev/null 2>&1").c_str()), 0);
    const std::vector<uint8_t> mp3 = ReadAll(dir + "/tone.mp3");
    std::system(("rm -rf '" + dir + "'").c_str());
    ASSERT_GT(mp3.size(), 4000u);
    std::vector<float> whole;
    int channels = 0, rate = 0;
    // The decode of the complete file is the yardstick: the pieces decoded as they arrive must
    // join up to exactly these samples.
    ASSERT_EQ(audiokit::DecodeMPEG(mp3.data(), mp3.size(), whole, channels, rate), audiokit::kOk);

    audiokit::FileSystem callbacks;
    callbacks.open = &ArrivingFile::Open;
    callbacks.close = &ArrivingFile::Close;
    callbacks.read = &ArrivingFile::Read;
    audiokit::CreateSoundInfo info;
    info.userFiles = &callbacks;
    info.suggestedType = audiokit::kSoundTypeMPEG;
    ArrivingFile file;
    file.bytes = mp3;
    // At 96 kbit/s and 48 kHz one MPEG frame of 1152 samples takes 288 bytes, so 3000 bytes hold
    // about ten frames.
    file.arrived = 3000;
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&file), audiokit::kCreateStream | audiokit::k2D, &info, &sound), audiokit::kOk);
    ASSERT_EQ(sound->getOpenState(), 0) << "a few frames are enough to play";
    EXPECT_FALSE(sound->streamComplete());
    int c = 0, r = 0;
    sound->getFormat(&c, &r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 48000);
    unsigned early = 0;
    sound->getLength(&early);
    EXPECT_GT(early, 0u);
    EXPECT_LT(size_t(early), whole.size());
    // What decoded so far is the start of the whole decode.
    for (size_t i = 0; i < early; ++i)
        ASSERT_EQ(sound->samples()[i], whole[i]) << "sample " << i;
    // Steps of 1777 bytes are no multiple of the 288-byte frame, so pieces mostly end inside a
    // frame and the decoder has to keep the remainder for the next update. The minimum makes the
    // last step stop at the file's end.
    for (size_t at = 3000; at < mp3.size(); at += 1777)
    {
        file.arrived = std::min(mp3.size(), at + 1777);
        system->update();
    }
    EXPECT_TRUE(sound->streamComplete());
    EXPECT_EQ(file.closes, 1);
    unsigned frames = 0;
    sound->getLength(&frames);
    ASSERT_EQ(size_t(frames), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), sound->samples().begin()));
    sound->release();

    ArrivingFile noise;
    // An MPEG audio frame starts with eleven set bits, which a run of 0x5a cannot contain, so the
    // decoder finds no frame to start from although all the bytes are there.
    noise.bytes.assign(5000, 0x5a);
    noise.arrived = noise.bytes.size();
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&noise), audiokit::kCreateStream, &info, &sound), audiokit::kOk);
    system->update();
    EXPECT_EQ(sound->getOpenState(), 2);
    // Complete here means that nothing more will come, so a failed stream counts as complete as
    // well.
    EXPECT_TRUE(sound->streamComplete());
    sound->release();
}

// A Vorbis stream is kept whole until it has all arrived: within the limit it decodes, past it
// (announced, or arrived without a size) it fails rather than gathering on.
TEST_F(KitFixture, AStreamDecodedWholeFailsPastTheLimitOfWhatItMayKeep)
{
    std::vector<float> tone;
    for (int i = 0; i < 12000; ++i)
        tone.push_back(float(0.5 * std::sin(kTau * 440.0 * i / 48000)));
    std::vector<uint8_t> ogg;
    ASSERT_EQ(audiokit::EncodeVorbis(tone, 1, 48000, 0.4f, ogg), audiokit::kOk);
    ASSERT_GT(ogg.size(), 1000u);
    audiokit::FileSystem callbacks;
    callbacks.open = &ArrivingFile::Open;
    callbacks.close = &ArrivingFile::Close;
    callbacks.read = &ArrivingFile::Read;
    audiokit::CreateSoundInfo info;
    info.userFiles = &callbacks;
    EXPECT_EQ(system->setWholeStreamLimit(0), audiokit::kErrInvalidParam);
    struct Case
    {
        const char* what;
        size_t limit;
        bool sizeUnknown;
        int stateWhileArriving, stateAtTheEnd;
    };
    // The limit is inclusive: a file of exactly that size passes. One byte over fails at once when
    // open announces the size. Without a size nothing can be judged in advance, so in the last
    // case the first quarter is still within the limit of one half, and the failure comes as more
    // bytes arrive.
    const Case cases[] = {{"within the limit", ogg.size(), false, 1, 0},
                          {"within the limit, no size", ogg.size(), true, 1, 0},
                          {"announced past the limit", ogg.size() - 1, false, 2, 2},
                          {"arrived past the limit, no size", ogg.size() / 2, true, 1, 2}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(system->setWholeStreamLimit(c.limit), audiokit::kOk);
        ArrivingFile file;
        file.bytes = ogg;
        file.sizeUnknown = c.sizeUnknown;
        file.arrived = ogg.size() / 4;
        audiokit::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&file), audiokit::kCreateStream | audiokit::k2D, &info, &sound), audiokit::kOk)
            << c.what;
        system->update();
        EXPECT_EQ(sound->getOpenState(), c.stateWhileArriving) << c.what;
        // Adds a quarter at a time. The quarter is rounded down, so for 4003 bytes the mark goes
        // 1000, 2000, 3000, 4000 and then 4003: the minimum picks up the few bytes left over.
        for (size_t at = file.arrived; at < ogg.size(); at += ogg.size() / 4)
        {
            file.arrived = std::min(ogg.size(), at + ogg.size() / 4);
            system->update();
        }
        system->update();
        EXPECT_EQ(sound->getOpenState(), c.stateAtTheEnd) << c.what;
        EXPECT_TRUE(sound->streamComplete()) << c.what;
        EXPECT_EQ(file.closes, 1) << c.what;
        if (c.stateAtTheEnd == 0)
        {
            unsigned frames = 0;
            sound->getLength(&frames);
            EXPECT_EQ(frames, tone.size()) << c.what;
        }
        sound->release();
    }
    system->setWholeStreamLimit(audiokit::System::kDefaultWholeStreamLimit);
}

// Besides the refusals, this checks that the filter keeps its last output between calls to
// process; a filter that began from 0 in each block would drop at frame 4.
TEST(AudioKitEffects, TheLowpassFollowsItsRecursionAcrossBlocksAndRefusesValuesOutOfRange)
{
    const audiokit::PluginEffect* lowpass = audiokit::FindEffectPluginUnit("Orvan Lowpass");
    ASSERT_NE(lowpass, nullptr);
    EXPECT_EQ(audiokit::FindEffectPluginUnit("Orvan Flanger"), nullptr);
    void* unit = lowpass->create(48000);
    ASSERT_NE(unit, nullptr);
    struct Case
    {
        float value;
        int result;
    };
    // The first case sets 1000 Hz and the refused ones after it must leave that in place, since
    // the expected curve below is computed for 1000. NaN compares false with both bounds, so it is
    // caught only by asking whether the value lies inside the range.
    for (const Case& c : {Case{1000, audiokit::kOk}, Case{5, audiokit::kErrInvalidParam}, Case{30000, audiokit::kErrInvalidParam},
                          Case{std::nanf(""), audiokit::kErrInvalidParam}})
        EXPECT_EQ(lowpass->setParameter(unit, 0, c.value), c.result) << c.value;
    EXPECT_EQ(lowpass->setParameter(unit, 1, 1000), audiokit::kErrInvalidParam);
    // A step into one channel, in two blocks: y[n] = 1 - (1 - a)^(n + 1) whatever the split.
    const float a = float(1.0 - std::exp(-kTau * 1000.0 / 48000.0));
    std::vector<float> in(10, 1.0f), out(10, 0.0f);
    ASSERT_EQ(lowpass->process(unit, in.data(), out.data(), 4, 1, 1), audiokit::kOk);
    ASSERT_EQ(lowpass->process(unit, in.data() + 4, out.data() + 4, 6, 1, 1), audiokit::kOk);
    float y = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        // With a at about 0.1227 the outputs go 0.1227, 0.2303 and on towards 1. The loop carries
        // y straight through the split after four samples, as the unit must.
        y = y + a * (1.0f - y);
        EXPECT_FLOAT_EQ(out[i], y) << i;
    }
    EXPECT_EQ(lowpass->process(unit, in.data(), out.data(), 2, 1, 2), audiokit::kErrInvalidParam);
    lowpass->release(unit);
}

TEST(AudioKitOutput, ARestartAppendsToItsOwnFileOfTheSameLayoutAndStartsAfreshOtherwise)
{
    const std::string path = ::testing::TempDir() + "/audiokit_append.wav";
    // Each run is a complete life of a system, because the file is finished by the release and the
    // next run decides at its start whether it can append.
    auto run = [&](int rate, bool append, uint64_t frames) {
        audiokit::System* system = nullptr;
        ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
        system->setOutput(audiokit::kOutputWavWriter);
        system->setOutputFile(path, append);
        system->setSoftwareFormat(rate, 2);
        system->setManualClock(true);
        ASSERT_EQ(system->init(32), audiokit::kOk);
        system->mixTo(frames);
        system->release();
    };
    // A missing file gives no bytes, which fails the decode check instead of crashing. The buffer
    // of 64 KB is ample: 1200 frames of two floats and the header take 9,644 bytes. The caller's
    // rate is set from the header.
    auto framesInFile = [&](int& rate) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::vector<uint8_t> bytes(1 << 16);
        bytes.resize(f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0);
        if (f)
            std::fclose(f);
        std::vector<float> samples;
        int channels = 0;
        EXPECT_EQ(audiokit::DecodeWav(bytes.data(), bytes.size(), samples, channels, rate), audiokit::kOk);
        return samples.size() / 2;
    };
    int rate = 0;
    run(48000, false, 800);
    run(48000, true, 400);
    EXPECT_EQ(framesInFile(rate), 1200u);
    run(44100, true, 300);   // another rate cannot share the file
    EXPECT_EQ(framesInFile(rate), 300u);
    EXPECT_EQ(rate, 44100);
    run(44100, false, 100);   // no append: afresh
    EXPECT_EQ(framesInFile(rate), 100u);
    std::remove(path.c_str());
}

namespace
{
// Every kit block as the callbacks saw it: its size and type, and the order of the calls.
struct RecordedMemory
{
    // Keyed by address, with size and type as the kit passed them. What is left here after the
    // system's release was not given back.
    std::map<void*, std::pair<unsigned, unsigned>> live;
    // Holds allocations only; a block resized by realloc stays one block and is not listed again.
    // That is why frees can be compared with this count.
    std::vector<unsigned> allocTypes;
    size_t frees = 0, mismatchedFrees = 0;
    unsigned refuseType = 0;   // low 16 bits of a type to answer null for (0: none)
};
// The memory callbacks carry no user pointer, so they find the recorder here. It has to be set
// while the callbacks are installed, which KitMemory sees to.
RecordedMemory* g_Recorded = nullptr;

void* RecordAlloc(unsigned size, unsigned type, const char*)
{
    // Only the low 16 bits select the type, so flags in the upper half do not get in the way.
    // Refusals return before anything is recorded, so they leave no trace in live or allocTypes.
    if (g_Recorded->refuseType && (type & 0xFFFF) == g_Recorded->refuseType)
        return nullptr;
    void* p = std::malloc(size);
    g_Recorded->live[p] = {size, type};
    g_Recorded->allocTypes.push_back(type);
    return p;
}
void* RecordRealloc(void* p, unsigned size, unsigned type, const char*)
{
    // Erased before the call, because realloc may free the old address, which is not to be used
    // afterwards.
    g_Recorded->live.erase(p);
    void* q = std::realloc(p, size);
    g_Recorded->live[q] = {size, type};
    return q;
}
void RecordFree(void* p, unsigned type, const char*)
{
    auto it = g_Recorded->live.find(p);
    // A mismatch is a block not handed out here, or one given back under another type. The whole
    // type is compared, upper bits included, unlike in refuseType.
    if (it == g_Recorded->live.end() || it->second.second != type)
        ++g_Recorded->mismatchedFrees;
    if (it != g_Recorded->live.end())
        g_Recorded->live.erase(it);
    ++g_Recorded->frees;
    std::free(p);
}

// Installs the recording callbacks for one test and puts the default ones back. Memory_Initialize
// refuses a change while blocks are live, so each test must release its system before it ends, or
// TearDown fails.
struct KitMemory : ::testing::Test
{
    RecordedMemory recorded;
    void SetUp() override
    {
        ASSERT_EQ(audiokit::MemoryBlocksLive(), 0);
        // Set before the callbacks are installed, since they use it from their first call on;
        // TearDown clears it only after they are out.
        g_Recorded = &recorded;
        ASSERT_EQ(audiokit::Memory_Initialize(nullptr, 0, RecordAlloc, RecordRealloc, RecordFree), audiokit::kOk);
    }
    void TearDown() override
    {
        EXPECT_EQ(audiokit::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr), audiokit::kOk);
        g_Recorded = nullptr;
    }
    size_t LiveOfType(unsigned low) const
    {
        size_t n = 0;
        for (const auto& [p, block] : recorded.live)
            n += (block.second & 0xFFFF) == low ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F(KitMemory, EveryBlockOfTheKitGoesThroughTheCallbacksAndIsGivenBackWithItsType)
{
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    ASSERT_EQ(system->setOutput(audiokit::kOutputNoSound), audiokit::kOk);
    ASSERT_EQ(system->setManualClock(true), audiokit::kOk);
    ASSERT_EQ(system->init(64), audiokit::kOk);
    // Callbacks cannot change under live blocks, and the kit keeps no pool of its own.
    EXPECT_EQ(audiokit::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr), audiokit::kErrInvalidParam);
    char pool[64];
    EXPECT_EQ(audiokit::Memory_Initialize(pool, 64, RecordAlloc, RecordRealloc, RecordFree), audiokit::kErrInvalidParam);
    EXPECT_EQ(audiokit::Memory_Initialize(nullptr, 0, RecordAlloc, nullptr, RecordFree), audiokit::kErrInvalidParam);
    const size_t before = recorded.live.size();
    EXPECT_GE(before, 2u);   // the system and its master group
    EXPECT_EQ(LiveOfType(audiokit::kMemorySampleData), 0u);

    std::vector<float> tone(4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(std::sin(kTau * 440.0 * double(i) / 48000.0));
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(tone, 1, 48000);
    audiokit::CreateSoundInfo info;
    info.length = wav.size();
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory | audiokit::k2D, &info, &sound), audiokit::kOk);
    // The decoded samples are one sample-data block holding every frame.
    ASSERT_EQ(LiveOfType(audiokit::kMemorySampleData), 1u);
    for (const auto& [p, block] : recorded.live)
        if ((block.second & 0xFFFF) == audiokit::kMemorySampleData)
        {
            EXPECT_GE(block.first, tone.size() * sizeof(float));
            // The block's address is where the sound's samples start, so the samples sit in the
            // kit's own memory and not in a copy beside it.
            EXPECT_EQ(static_cast<const void*>(sound->samples().data()), p);
        }
    audiokit::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), audiokit::kOk);
    ASSERT_EQ(system->mixTo(2400), audiokit::kOk);
    EXPECT_GT(LiveOfType(audiokit::kMemoryDSPBuffer), 0u);   // the mix's blocks, kept from block to block
    const size_t mixing = recorded.live.size();
    ASSERT_EQ(system->mixTo(4800), audiokit::kOk);
    // The first mix takes its buffers and keeps them. An equal number of live blocks after the
    // second shows that nothing piles up from block to block.
    EXPECT_EQ(recorded.live.size(), mixing);   // a steady mix takes nothing more
    // The voice is still playing at this point, so the release must end it before the samples are
    // given back; the next mix then has nothing left to read.
    EXPECT_EQ(sound->release(), audiokit::kOk);
    ASSERT_EQ(system->mixTo(7200), audiokit::kOk);
    EXPECT_EQ(LiveOfType(audiokit::kMemorySampleData), 0u);
    EXPECT_EQ(audiokit::MemoryBlocksLive(), int64_t(recorded.live.size()));

    system->release();
    EXPECT_TRUE(recorded.live.empty()) << recorded.live.size() << " blocks left";
    EXPECT_EQ(recorded.mismatchedFrees, 0u);
    // Each allocation was answered by one free, which together with the empty map rules out both
    // blocks left over and blocks freed twice.
    EXPECT_EQ(recorded.frees, recorded.allocTypes.size());
    EXPECT_EQ(audiokit::MemoryBlocksLive(), 0);
}

// The kit's update pumps every stream: a block a stream is refused while it arrives fails that
// stream alone, and the update goes on.
TEST_F(KitMemory, AStreamRefusedMemoryWhileItArrivesFailsAloneAndTheUpdateGoesOn)
{
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    ASSERT_EQ(system->setOutput(audiokit::kOutputNoSound), audiokit::kOk);
    ASSERT_EQ(system->setManualClock(true), audiokit::kOk);
    ASSERT_EQ(system->init(64), audiokit::kOk);
    const size_t before = recorded.live.size();
    ArrivingFile file;
    file.bytes = audiokit::EncodeWav16(std::vector<float>(2000, 0.25f), 1, 48000);
    audiokit::FileSystem callbacks;
    callbacks.open = &ArrivingFile::Open;
    callbacks.close = &ArrivingFile::Close;
    callbacks.read = &ArrivingFile::Read;
    audiokit::CreateSoundInfo info;
    info.userFiles = &callbacks;
    for (const unsigned refused : {unsigned(audiokit::kMemoryStreamFile), unsigned(audiokit::kMemoryStreamDecode)})
    {
        // The same file object serves both rounds, so its read position and counters are put back;
        // otherwise the second stream would begin at the end of the data.
        file.arrived = 0;
        file.position = 0;
        file.closes = 0;
        recorded.refuseType = 0;
        audiokit::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&file), audiokit::kCreateStream | audiokit::kLoopOff | audiokit::k2D, &info, &sound),
                  audiokit::kOk);
        EXPECT_EQ(sound->getOpenState(), 1);
        // The refusal starts only after the sound exists and waits, so it strikes inside update
        // and not in createSound.
        recorded.refuseType = refused;
        file.arrived = file.bytes.size();
        // The failure must stay inside the one stream. An exception leaving update would stop the
        // other streams and reach the caller.
        EXPECT_NO_THROW(EXPECT_EQ(system->update(), audiokit::kOk)) << "type " << refused;
        // Refused read-ahead fails the opening; refused samples come after the header made it
        // ready, so it stays ready with what it holds.
        EXPECT_EQ(sound->getOpenState(), refused == audiokit::kMemoryStreamFile ? 2 : 0) << "type " << refused;
        EXPECT_EQ(file.closes, 1) << "type " << refused;
        recorded.refuseType = 0;
        EXPECT_EQ(system->update(), audiokit::kOk);
        EXPECT_EQ(sound->release(), audiokit::kOk);
        // A stream that failed halfway still owned some blocks; releasing it must bring the count
        // back to where it was before.
        EXPECT_EQ(recorded.live.size(), before) << "type " << refused;
    }
    system->release();
    EXPECT_TRUE(recorded.live.empty());
}

TEST_F(KitMemory, ARefusedBlockFailsTheCallWithOutOfMemoryAndLeavesNothingBehind)
{
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    ASSERT_EQ(system->setOutput(audiokit::kOutputNoSound), audiokit::kOk);
    ASSERT_EQ(system->setManualClock(true), audiokit::kOk);
    ASSERT_EQ(system->init(64), audiokit::kOk);
    const size_t before = recorded.live.size();
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(480, 0.25f), 1, 48000);
    audiokit::CreateSoundInfo info;
    info.length = wav.size();
    // The three types fail at different points: the decoded samples, the general objects of a
    // plain opening, and the file bytes held for a background opening.
    struct Case
    {
        unsigned refused;
        uint32_t mode;
    } cases[] = {{audiokit::kMemorySampleData, 0}, {audiokit::kMemoryNormal, 0}, {audiokit::kMemoryStreamFile, audiokit::kNonBlocking}};
    for (const Case& c : cases)
    {
        recorded.refuseType = c.refused;
        // Starts as some non-null address, which is not dereferenced, so that the check for null
        // proves createSound cleared it.
        audiokit::Sound* sound = reinterpret_cast<audiokit::Sound*>(&recorded);
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory | c.mode, &info, &sound), audiokit::kErrMemory)
            << "type " << c.refused;
        EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(recorded.live.size(), before) << "type " << c.refused;
    }
    // A background opening refused its samples fails when the update finishes it.
    recorded.refuseType = audiokit::kMemorySampleData;
    audiokit::Sound* opening = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory | audiokit::kNonBlocking, &info, &opening),
              audiokit::kOk);
    EXPECT_EQ(system->update(), audiokit::kOk);
    EXPECT_EQ(opening->getOpenState(), 2);
    EXPECT_EQ(LiveOfType(audiokit::kMemorySampleData), 0u);
    EXPECT_EQ(opening->release(), audiokit::kOk);
    EXPECT_EQ(recorded.live.size(), before);
    recorded.refuseType = 0;
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory, &info, &sound), audiokit::kOk);
    recorded.refuseType = audiokit::kMemoryNormal;
    audiokit::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), audiokit::kErrMemory);
    audiokit::ChannelGroup* group = nullptr;
    EXPECT_EQ(system->createChannelGroup("refused", &group), audiokit::kErrMemory);
    // A mix refused its blocks loses them and moves the clock on.
    recorded.refuseType = audiokit::kMemoryDSPBuffer;
    // The call reports kOk although nothing could be mixed: keeping the clock moving matters more
    // than these frames, since delayed starts are measured against it.
    EXPECT_EQ(system->mixTo(1024), audiokit::kOk);
    EXPECT_EQ(system->dspClock(), 1024u);
    EXPECT_EQ(LiveOfType(audiokit::kMemoryDSPBuffer), 0u);
    recorded.refuseType = 0;
    system->release();
    EXPECT_TRUE(recorded.live.empty());
    EXPECT_EQ(recorded.mismatchedFrees, 0u);
}

namespace
{
// Receives the system callback's calls through its user pointer, in order, so the tests can check
// how often and for which system it ran.
struct DeviceCalls
{
    std::vector<std::pair<audiokit::System*, int>> calls;
};
int RecordSystemCallback(audiokit::System* system, int type, void*, void*, void* user)
{
    static_cast<DeviceCalls*>(user)->calls.emplace_back(system, type);
    return audiokit::kOk;
}
} // namespace

// The stand-in outputs' device list: a change is told once, at the next update; a device keeps its
// identifier wherever it moves in the list; a refusing device does not become a running output's driver.
TEST_F(KitFixture, AChangedDeviceListIsToldOnceAtTheNextUpdateAndARefusingDeviceLeavesTheDriverAsItWas)
{
    // The device list belongs to the process, not to one system. The destructor restores it even
    // when an ASSERT leaves the test early, so later tests see the usual single device.
    struct DevicesBack
    {
        ~DevicesBack() { audiokit::ResetStandInOutputDevices(); }
    } devicesBack;
    DeviceCalls recorded;
    ASSERT_EQ(system->setCallback(&RecordSystemCallback, &recorded), audiokit::kOk);
    ASSERT_EQ(system->update(), audiokit::kOk);
    EXPECT_TRUE(recorded.calls.empty());
    int count = 0;
    std::string name;
    ASSERT_EQ(system->getNumDrivers(&count), audiokit::kOk);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(system->getDriverInfo(0, &name, nullptr), audiokit::kOk);
    EXPECT_EQ(name, "Orvan software output");

    // The flag marks a device that refuses to be opened. The new list can be asked for at once,
    // but the callback waits for update and must not come again at the second one.
    audiokit::SetStandInOutputDevices({{"Speakers", false}, {"Headphones", true}});
    ASSERT_EQ(system->getNumDrivers(&count), audiokit::kOk);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(recorded.calls.empty());
    ASSERT_EQ(system->update(), audiokit::kOk);
    ASSERT_EQ(system->update(), audiokit::kOk);
    ASSERT_EQ(recorded.calls.size(), 1u);
    EXPECT_EQ(recorded.calls[0], std::make_pair(system, int(audiokit::kSystemCallbackDeviceListChanged)));

    uint8_t speakers[16], headphones[16], moved[16];
    ASSERT_EQ(system->getDriverInfo(0, nullptr, speakers), audiokit::kOk);
    ASSERT_EQ(system->getDriverInfo(1, nullptr, headphones), audiokit::kOk);
    EXPECT_NE(std::memcmp(speakers, headphones, 16), 0);
    EXPECT_EQ(system->getDriverInfo(2, nullptr, moved), audiokit::kErrInvalidParam);

    int driver = -1;
    EXPECT_EQ(system->setDriver(1), audiokit::kErrOutputInit);
    ASSERT_EQ(system->getDriver(&driver), audiokit::kOk);
    // The refused change leaves driver 0 in use. The refusal differs from an index out of range,
    // which answers kErrInvalidParam.
    EXPECT_EQ(driver, 0);
    for (int outOfRange : {-1, 2})
        EXPECT_EQ(system->setDriver(outOfRange), audiokit::kErrInvalidParam) << outOfRange;

    audiokit::SetStandInOutputDevices({{"Headphones", false}, {"Speakers", false}});
    ASSERT_EQ(system->update(), audiokit::kOk);
    EXPECT_EQ(recorded.calls.size(), 2u);
    ASSERT_EQ(system->getDriverInfo(0, nullptr, moved), audiokit::kOk);
    // Headphones moved from index 1 to 0 and kept its 16-byte identifier, so a program can find a
    // device again by identifier but not by index.
    EXPECT_EQ(std::memcmp(moved, headphones, 16), 0);
    EXPECT_EQ(system->setDriver(0), audiokit::kOk);
    EXPECT_EQ(system->setDriver(1), audiokit::kOk);
    ASSERT_EQ(system->getDriver(&driver), audiokit::kOk);
    EXPECT_EQ(driver, 1);

    // Without a callback a change is only noted.
    ASSERT_EQ(system->setCallback(nullptr), audiokit::kOk);
    audiokit::SetStandInOutputDevices({{"Speakers", false}});
    EXPECT_EQ(system->update(), audiokit::kOk);
    EXPECT_EQ(recorded.calls.size(), 2u);
}

// The decoders write into the sound's own samples: a Vorbis decode grows them in the kit's blocks
// (each given back but the one that holds the sound), a WAV one takes a single block of its size.
TEST_F(KitMemory, DecodersWriteTheirSamplesIntoTheKitsBlocksAsTheyGrow)
{
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    ASSERT_EQ(system->setOutput(audiokit::kOutputNoSound), audiokit::kOk);
    ASSERT_EQ(system->setManualClock(true), audiokit::kOk);
    ASSERT_EQ(system->init(64), audiokit::kOk);
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(kTau * 440.0 * double(i) / 48000.0));
    std::vector<uint8_t> vorbis;
    ASSERT_EQ(audiokit::EncodeVorbis(tone, 1, 48000, 0.4f, vorbis), audiokit::kOk);
    const std::vector<uint8_t> wav = audiokit::EncodeWav16(tone, 1, 48000);
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool grows;
    } cases[] = {{"vorbis", &vorbis, true}, {"wav", &wav, false}};
    for (const Case& c : cases)
    {
        const size_t allocsBefore = recorded.allocTypes.size();
        audiokit::CreateSoundInfo info;
        info.length = c.bytes->size();
        audiokit::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(c.bytes->data()), audiokit::kOpenMemory | audiokit::k2D, &info, &sound),
                  audiokit::kOk)
            << c.name;
        // Counts the sample blocks taken during this opening, including those already given back.
        // A Vorbis decode grows its samples and takes several; a WAV knows its size from the
        // header and takes one. In both cases one remains at the end.
        size_t sampleBlocks = 0;
        for (size_t i = allocsBefore; i < recorded.allocTypes.size(); ++i)
            sampleBlocks += (recorded.allocTypes[i] & 0xFFFF) == audiokit::kMemorySampleData ? 1 : 0;
        if (c.grows)
            EXPECT_GT(sampleBlocks, 1u) << c.name;
        else
            EXPECT_EQ(sampleBlocks, 1u) << c.name;
        ASSERT_EQ(LiveOfType(audiokit::kMemorySampleData), 1u) << c.name;
        unsigned frames = 0;
        ASSERT_EQ(sound->getLength(&frames), audiokit::kOk);
        EXPECT_NEAR(double(frames), 48000.0, 2048.0) << c.name;
        EXPECT_EQ(sound->release(), audiokit::kOk);
        EXPECT_EQ(LiveOfType(audiokit::kMemorySampleData), 0u) << c.name;
    }
    system->release();
    EXPECT_TRUE(recorded.live.empty());
    EXPECT_EQ(recorded.mismatchedFrees, 0u);
}

// A bank's entry holding a bank again is refused, not opened level after level.
TEST_F(KitFixture, ABankWhoseEntryIsABankIsRefused)
{
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(64, 0.25f), 1, 48000);
    const std::vector<uint8_t> inner = audiokit::WriteBank({{"tone", {audiokit::kSoundTypeWav, wav}}});
    // The inner bank is labelled as a WAV entry, so the refusal has to come from looking at the
    // bytes and not from the declared type.
    const std::vector<uint8_t> outer = audiokit::WriteBank({{"nested", {audiokit::kSoundTypeWav, inner}}});
    for (const std::vector<uint8_t>* bank : {&inner, &outer})
    {
        audiokit::CreateSoundInfo info;
        info.length = bank->size();
        audiokit::Sound* sound = nullptr;
        const int result = system->createSound(reinterpret_cast<const char*>(bank->data()), audiokit::kOpenMemory, &info, &sound);
        // The single bank opens, which shows that the refusal of the outer one is due to the
        // nesting and not to how these banks are written.
        EXPECT_EQ(result, bank == &inner ? audiokit::kOk : audiokit::kErrFormat);
        if (sound)
            sound->release();
    }
}

// A long stream keeps a bounded window of its frames: it decodes a bounded time ahead of its voice,
// drops what the voice left behind, plays every frame in order, and a loop back to its start
// begins it again from its first byte.
TEST_F(KitFixture, ALongStreamHoldsABoundedWindowPlaysThroughAndStartsOverForALoop)
{
    constexpr size_t kRate = 48000, kSeconds = 45, kFrames = kRate * kSeconds;
    // 16-bit values k/32767 decode exactly to k/32768.
    std::vector<float> ramp(kFrames);
    // Runs from 1 to 20000 and repeats, so it is never 0 and a silent frame can be told from a
    // played one. Within one run the level also names its frame, which is used after the loop.
    auto level = [](size_t i) { return float(i % 20000 + 1); };
    for (size_t i = 0; i < kFrames; ++i)
        ramp[i] = level(i) / 32767.0f;
    ArrivingFile file;
    file.bytes = audiokit::EncodeWav16(ramp, 1, int(kRate));
    // All bytes are there from the start, so whatever is held back is held back by the kit's
    // window and not by the download.
    file.arrived = file.bytes.size();
    audiokit::FileSystem callbacks;
    callbacks.open = &ArrivingFile::Open;
    callbacks.close = &ArrivingFile::Close;
    callbacks.read = &ArrivingFile::Read;
    // Needed here because going back to the first byte for the loop takes a seek.
    callbacks.seek = &ArrivingFile::Seek;
    audiokit::CreateSoundInfo info;
    info.userFiles = &callbacks;
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&file), audiokit::kCreateStream | audiokit::kLoopOff | audiokit::k2D, &info, &sound),
              audiokit::kOk);
    for (int i = 0; i < 5; ++i)
        system->update();
    // Half a million frames short of the whole would not do: the file has 2,160,000 frames and
    // exactly 480,000 may be decoded before a voice asks for more.
    ASSERT_EQ(sound->getOpenState(), 0);
    // Not played yet: ten seconds decoded and no more.
    EXPECT_EQ(sound->samples().size(), 10 * kRate);
    EXPECT_FALSE(sound->streamComplete());

    float centre, unused;
    audiokit::PanGains(0, centre, unused);
    auto expected = [&](size_t i) { return level(i) / 32768.0f * centre; };
    audiokit::Channel* channel = Play(sound);
    channel->setPaused(false);
    size_t mostHeld = 0;
    // Each step mixes 800 frames and then updates, so the stream can refill and drop old frames as
    // the voice moves. Looping is switched on one second before the end; without it the voice
    // would end at frame 2,160,000 and there would be no return to test.
    for (uint64_t t = 1; t <= 60 * kSeconds; ++t)
    {
        ASSERT_EQ(system->mixTo(t * kRate / 60), audiokit::kOk);
        system->update();
        mostHeld = std::max(mostHeld, sound->samples().size());
        // Looping from here on: at its end the voice goes back to frame 0.
        if (t == 60 * (kSeconds - 1))
            channel->setLoop(true);
    }
    ASSERT_TRUE(sound->streamComplete());
    EXPECT_GT(sound->windowStart(), 0u) << "what the voice passed is dropped";
    EXPECT_LE(mostHeld, 30 * kRate + kRate / 60 + 1) << "thirty seconds at most, and one update's frames";
    for (size_t i = 0; i < kFrames; ++i)
        ASSERT_FLOAT_EQ(Left(i), expected(i)) << "frame " << i;

    // Frame 0 is out of the window: the stream starts over. The frames before the next update are
    // silent, then the ramp goes on from where the voice is.
    const size_t end = system->recorded().size() / 2;
    ASSERT_EQ(end, kFrames);
    for (uint64_t t = 1; t <= 60; ++t)
    {
        ASSERT_EQ(system->mixTo(end + t * kRate / 60), audiokit::kOk);
        system->update();
    }
    // A single seek shows that the stream started over once, rather than at each update until the
    // voice had caught up.
    EXPECT_EQ(file.seeks, 1);
    EXPECT_EQ(sound->windowStart(), 0u);
    size_t gap = end;
    while (gap < end + kRate && Left(gap) == 0.0f)
        ++gap;
    ASSERT_LT(gap, end + 2048) << "silent until the next update only";
    // The sample gives its source frame back: divided by the pan gain and times 32768 it is the
    // level, which is the frame number plus 1. A recorded level of 801 thus means source frame
    // 800, as the voice moved on during the silent frames.
    const size_t from = std::lround(Left(gap) / centre * 32768.0f) - 1;
    EXPECT_LT(from, 2048u);
    for (size_t i = gap; i < end + kRate - 2048; ++i)
        ASSERT_FLOAT_EQ(Left(i), expected(from + (i - gap))) << "frame " << i;
}

// A mix block refused its memory is silence in the mix file, so the file stays on the DSP clock.
TEST_F(KitMemory, ARefusedMixBlockIsSilenceInTheMixFile)
{
    const std::string path = ::testing::TempDir() + "orvan_refused_block_" + std::to_string(std::rand()) + ".wav";
    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System::Create(&system), audiokit::kOk);
    ASSERT_EQ(system->setOutput(audiokit::kOutputWavWriter), audiokit::kOk);
    ASSERT_EQ(system->setOutputFile(path), audiokit::kOk);
    ASSERT_EQ(system->setDSPBufferSize(256, 4), audiokit::kOk);
    ASSERT_EQ(system->setManualClock(true), audiokit::kOk);
    ASSERT_EQ(system->init(64), audiokit::kOk);
    // Refuses the mix buffers for the first four blocks of 256 frames and allows them for the next
    // four.
    recorded.refuseType = audiokit::kMemoryDSPBuffer;
    ASSERT_EQ(system->mixTo(1024), audiokit::kOk);
    recorded.refuseType = 0;
    ASSERT_EQ(system->mixTo(2048), audiokit::kOk);
    EXPECT_EQ(system->dspClock(), 2048u);
    system->release();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    std::remove(path.c_str());
    // The header and 2048 frames of two floats make 16,428 bytes. Had the refused blocks been left
    // out, the file would be 8,192 bytes shorter and later sound would sit 1024 frames too early.
    EXPECT_EQ(size, long(44 + 2048 * 2 * sizeof(float)));
}

// A long MPEG stream holds a bounded window too: some seconds decoded before it plays, then never
// much more than thirty held, and what plays is the whole file's decode, frame for frame.
TEST_F(KitFixture, ALongMpegStreamDecodesABoundedTimeAheadAndPlaysTheWholeDecode)
{
    if (!HaveTool("lame"))
        GTEST_SKIP() << "lame is missing";
    constexpr size_t kRate = 48000, kSeconds = 45;
    const std::string dir = ::testing::TempDir() + "/audiokit_long_mpeg";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::vector<float> tone(kRate * kSeconds);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(kTau * 440.0 * double(i) / double(kRate)));
    WriteAll(dir + "/tone.wav", audiokit::EncodeWav16(tone, 1, int(kRate)));
    ASSERT_EQ(std::system(("lame --quiet -b 96 '" + dir + "/tone.wav' '" + dir + "/tone.mp3' > /dev/null 2>&1").c_str()), 0);
    ArrivingFile file;
    file.bytes = ReadAll(dir + "/tone.mp3");
    std::system(("rm -rf '" + dir + "'").c_str());
    file.arrived = file.bytes.size();
    std::vector<float> whole;
    int channels = 0, rate = 0;
    ASSERT_EQ(audiokit::DecodeMPEG(file.bytes.data(), file.bytes.size(), whole, channels, rate), audiokit::kOk);
    // The sound must be longer than the thirty seconds that may be held, or the bound below would
    // hold without any frame being dropped.
    ASSERT_GT(whole.size(), 40 * kRate);

    audiokit::FileSystem callbacks;
    callbacks.open = &ArrivingFile::Open;
    callbacks.close = &ArrivingFile::Close;
    callbacks.read = &ArrivingFile::Read;
    callbacks.seek = &ArrivingFile::Seek;
    audiokit::CreateSoundInfo info;
    info.userFiles = &callbacks;
    info.suggestedType = audiokit::kSoundTypeMPEG;
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(&file), audiokit::kCreateStream | audiokit::k2D, &info, &sound), audiokit::kOk);
    // Thirty updates of 32 KB could read 983,040 bytes, more than the roughly 540,000 of this
    // file, so only the limit on decoding ahead keeps the sound from being decoded whole here.
    for (int i = 0; i < 30; ++i)
        system->update();
    // Ten seconds ahead, and one update's 32 KB (under three seconds at 96 kbit/s) more at most.
    EXPECT_GE(sound->samples().size(), 10 * kRate);
    EXPECT_LE(sound->samples().size(), 13 * kRate);

    float centre, unused;
    audiokit::PanGains(0, centre, unused);
    audiokit::Channel* channel = Play(sound);
    channel->setPaused(false);
    size_t mostHeld = 0;
    const uint64_t total = whole.size();
    // Runs up to a second past the end of the decode so that the last frames are mixed and the
    // stream has had its updates to finish.
    for (uint64_t t = 1; t * kRate / 60 < total + kRate; ++t)
    {
        ASSERT_EQ(system->mixTo(t * kRate / 60), audiokit::kOk);
        system->update();
        mostHeld = std::max(mostHeld, sound->samples().size());
    }
    EXPECT_TRUE(sound->streamComplete());
    EXPECT_GT(sound->windowStart(), 0u);
    // Thirty seconds of window and less than three from one update's 32 KB. MPEG is read in bytes,
    // so the overshoot is larger than for the WAV stream above.
    EXPECT_LE(mostHeld, 33 * kRate);
    for (size_t i = 0; i < total; ++i)
        ASSERT_FLOAT_EQ(Left(i), whole[i] * centre) << "frame " << i;
}

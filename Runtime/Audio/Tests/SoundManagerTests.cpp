/*
 * Drives the sound manager through a real audio manager and kit system on a hand-moved clock, and
 * checks channels, shared sounds, clamping, flushing and log messages. The fixture builds the
 * manager, writes a short WAV file and hands out clips that read it. Tests then call Frame() to
 * step time, the manager and the sound manager in that order, because sounds open and pending
 * channels start there. Expected sample positions follow from 800 mixed ticks a frame. The last
 * test needs no fixture and calls the file callbacks directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitFiles.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Read by both the audio output and the flush timeout, so Frame() and SoundSleep() move the same
// time line. SetUp puts it back to 0, otherwise one test's time would leak into the next.
double s_SoundClock = 0;
double SoundClock()
{
    return s_SoundClock;
}
int s_Sleeps = 0;
// A flush's sleep moves the test's clock instead of the wall clock.
void SoundSleep(double seconds)
{
    // The count lets a test check how many steps a flush waited, while no real time passes.
    ++s_Sleeps;
    s_SoundClock += seconds;
}

// The list ends with a null pointer, as there is no separate count.
const char* const kSoundTestTransformOnly[] = {"Transform", nullptr};

// Owns the manager, the temporary file and the clips of one test. The system and sounds pointers
// are borrowed from the manager and must not be used once TearDown has destroyed it.
class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_SoundClock = 0;
        s_Sleeps = 0;
        // The options are in place before the manager awakes, and the system and the sound manager
        // are fetched only after that.
        AudioOutputOptions options;
        options.manualClock = true;
        options.clock = &SoundClock;
        SetAudioOutputOptions(options);
        manager = CreateObjectFromCode<AudioManager>();
        manager->Reset();
        SetManager(kAudioManager, manager);
        manager->AwakeAfterLoad(0);
        system = manager->GetAudioSystem();
        sounds = manager->GetSoundManager();
        // A failed assertion here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_NE(system, nullptr);
        ASSERT_NE(sounds, nullptr);
        // A flush gives up after 2.0 seconds of the test's clock; since SoundSleep advances that
        // clock, even a sound that never opens ends the wait.
        sounds->SetFlushGiveUp(2.0, &SoundClock, &SoundSleep);
        // One second of a constant 0.25 at 48 kHz.
        path = "/tmp/orvan-sound-manager-" + std::to_string(getpid()) + ".wav";
        // 48000 mono samples at 48000 Hz make one second. A constant level lets a test read gain
        // and pan straight off a single mixed sample.
        const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(48000, 0.25f), 1, 48000);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before a clip opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        resource.m_Source = path.c_str();
        resource.m_Size = wav.size();
    }
    void TearDown() override
    {
        // Clips go first, while the audio manager they were used with is still registered and
        // alive.
        for (AudioClip* clip : clips)
            DestroyObject(clip);
        SetManager(kAudioManager, nullptr);
        DestroyObject(manager);
        // The options are global, so the defaults are put back to keep the manual clock out of
        // later tests.
        SetAudioOutputOptions(AudioOutputOptions());
        std::remove(path.c_str());
    }
    // Makes a clip over the shared WAV file without opening it; the sound is opened by
    // CreateSoundHandle, CreateChannel or a source's Play. TearDown destroys the clip, so a test
    // must not.
    AudioClip* Clip(bool background, int loadType = 0)
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        clip->SetName("Tone");
        // The description matches the file: 48000 Hz, one channel, 32 bits, 1.0 second.
        clip->SetDescription(48000, 1, 32, 1.0f, loadType, 0);
        clip->SetResource(resource, -1);
        clip->SetLoadInBackground(background);
        clips.push_back(clip);
        return clip;
    }
    // A frame's audio step as the module runs it: the manager (which updates the kit), then the sound manager.
    void Frame()
    {
        // The clock moves before the update, so the kit finds 48000 / 60 = 800 ticks to mix in
        // each frame.
        s_SoundClock += 1.0 / 60;
        manager->Update();
        sounds->Update();
    }
    AudioManager* manager = nullptr;
    audiokit::System* system = nullptr;
    SoundManager* sounds = nullptr;
    std::string path;
    StreamedResource resource;
    std::vector<AudioClip*> clips;
};
} // namespace

// Walks one pending channel from creation to its first audible sample. It has no kit channel at
// first, so settings land in a buffer that is applied when the sound opens.
TEST_F(SoundManagerTest, AChannelOfASoundStillOpeningBuffersItsSettingsClampedAndStartsWhenTheSoundIsReady)
{
    AudioClip* clip = Clip(true);
    clip->CreateSoundHandle();
    // Loading in the background leaves the sound in the loading state until a Frame() runs.
    ASSERT_EQ(clip->GetLoadState(), SoundHandle::kLoadingBase);
    EXPECT_EQ(sounds->GetLoadingCount(), 1u);
    SoundChannel channel = clip->CreateChannel(true);
    ASSERT_TRUE(channel.IsValid()) << "a channel exists at once";
    SoundChannelInstance& c = *channel.Get();
    EXPECT_TRUE(c.IsPending());
    // Both start at the opposite of the expected answer, so a call that wrote nothing would fail
    // the checks.
    bool playing = true, isVirtual = false;
    c.isPlaying(&playing);
    c.isVirtual(&isVirtual);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(isVirtual);
    const audiokit::Vector velocity{1, 2, 3};
    // With a null position only the velocity is marked dirty, which the kVel and kPos checks below
    // rely on.
    c.set3DAttributes(nullptr, &velocity);
    // The maximum lies below the minimum on purpose: 5 and 1 must be stored as 5 and 5.
    c.set3DMinMaxDistance(5.0f, 1.0f);
    c.set3DSpread(400.0f);
    c.set3DPanLevel(2.0f);
    // The delay is a 64-bit DSP clock value in two halves; high 0 and low 2400 mean tick 2400.
    c.setDelay(kDelayDSPClockStart, 0, 2400);
    c.setPriority(7);
    c.SetLoop(false);
    // A reference, not a copy, so the same name shows the buffer again after the frame has applied
    // it.
    const auto& buffer = c.GetParameterBuffer();
    EXPECT_EQ(buffer.spread, 360.0f) << "buffered values are clamped as live ones are";
    EXPECT_EQ(buffer.panlevel, 1.0f);
    EXPECT_EQ(buffer.minDist, 5.0f);
    EXPECT_EQ(buffer.maxDist, 5.0f);
    EXPECT_TRUE(buffer.dirty & SoundChannelInstance::ParameterBuffer::kVel);
    EXPECT_FALSE(buffer.dirty & SoundChannelInstance::ParameterBuffer::kPos);
    uint32_t hi = 1, lo = 0;
    c.getDelay(kDelayDSPClockStart, &hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 2400u);
    c.m_Paused = false;
    // Recording begins before the first frame, so sample frame 0 of the mix is also tick 0 of the
    // clock.
    system->setRecording(true);
    LogCapture log;
    // The kit opens it in its update; the sound manager's update that follows starts the channel.
    Frame();
    ASSERT_EQ(clip->GetLoadState(), SoundHandle::kLoaded);
    ASSERT_NE(c.GetKitChannel(), nullptr);
    EXPECT_FALSE(c.IsPending());
    // A velocity that never got a position stays marked, while the other bits are cleared once
    // applied.
    EXPECT_EQ(buffer.dirty, uint32_t(SoundChannelInstance::ParameterBuffer::kVel)) << "all applied but a velocity without a position";
    EXPECT_TRUE(log.ExpectNothing()) << "the kit took every value (a maximum below the minimum would be refused)";
    bool paused = true;
    c.GetKitChannel()->getPaused(&paused);
    EXPECT_FALSE(paused);
    EXPECT_EQ(sounds->GetLoadedCount(), 1u);
    // The start waits for DSP tick 2400: one frame mixed 800 ticks before the channel came, so 1600 more are silent.
    const uint64_t startedAt = system->dspClock();
    Frame();
    Frame();
    Frame();
    Frame();
    const std::vector<float>& mix = system->recorded();
    // Five frames of 800 ticks give 4000 sample frames, enough to hold tick 2400. The mix is
    // interleaved stereo, hence the division by 2.
    ASSERT_GE(mix.size() / 2, size_t(3200));
    size_t first = 0;
    while (first < mix.size() / 2 && mix[first * 2] == 0.0f)
        ++first;
    // Frames one to three cover ticks 0 to 2399, so the first sound is the first sample of the
    // fourth frame.
    EXPECT_EQ(first, size_t(2400)) << "mixed from tick " << startedAt;
}

// Calls the setters in exactly the reverse of the expected order, so the result can only come from
// the buffer's own order and not from the order of the calls.
TEST_F(SoundManagerTest, EveryBufferedSettingReachesTheKitOnceInTheBuffersOrder)
{
    AudioClip* clip = Clip(true);
    clip->CreateSoundHandle();
    SoundChannel channel = clip->CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    SoundChannelInstance& c = *channel.Get();
    ASSERT_TRUE(c.IsPending());
    audiokit::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), audiokit::kOk);
    // Set in an order of their own, the last of them first.
    const audiokit::Vector position{0, 0, 4}, velocity{1, 0, 0};
    c.set3DSpread(90.0f);
    c.set3DPanLevel(0.5f);
    c.set3DMinMaxDistance(1.0f, 50.0f);
    c.set3DDopplerLevel(2.0f);
    c.set3DAttributes(&position, &velocity);
    c.setPan(-0.5f);
    c.setDelay(kDelayDSPClockStart, 0, 800);
    SoundReverbProperties reverb;
    reverb.roomLevel = -602;
    c.setReverbProperties(&reverb);
    c.setPriority(7);
    c.setChannelGroup(master);
    c.SetPositionPCM(100);
    c.SetLoop(true);
    // Mute is set to false and still expected as a call below: a setting is passed on because it
    // was set, whatever its value.
    c.setMute(false);
    c.m_Paused = false;
    // Turned on right before the frame, so the list holds just the calls made while the pending
    // channel starts.
    system->setCallRecording(true);
    Frame();
    ASSERT_NE(c.GetKitChannel(), nullptr);
    const std::vector<std::string> order = {"setMute", "setLoop", "setPosition", "setChannelGroup", "setPriority", "setReverbLevel",
                                            "setDelay", "setPan", "set3DAttributes", "set3DDopplerLevel", "set3DMinMaxDistance",
                                            "set3DPanLevel", "set3DSpread"};
    EXPECT_EQ(system->channelCalls(), order) << "each once, in the buffer's order";
    system->setCallRecording(false);
}

// Checks that a not-ready answer keeps the channel pending instead of destroying it, and that
// settings made while it waits still count.
TEST_F(SoundManagerTest, APlayTheKitDefersIsTriedAgainEachFrameUntilItStarts)
{
    AudioClip* clip = Clip(false);
    clip->CreateSoundHandle();
    ASSERT_EQ(clip->GetLoadState(), SoundHandle::kLoaded);
    // The first answer meets CreateChannel and the second meets the first frame. The second frame
    // finds the script used up and starts the channel.
    system->scriptPlaySoundResults({audiokit::kErrNotReady, audiokit::kErrNotReady});
    const std::string deferred = "Streaming system overload -- deferring playback. FMOD Error: " + std::string(audiokit::ResultString(54));
    LogCapture log;
    SoundChannel channel = clip->CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    EXPECT_TRUE(channel->IsPending());
    // A pan level of 0 takes 3D placement out of the result, so the pan set next alone decides the
    // two sides.
    channel->set3DPanLevel(0.0f);
    channel->setPan(-1.0f);
    channel->m_Paused = false;
    Frame();
    EXPECT_TRUE(channel->IsPending()) << "the second answer defers it again";
    Frame();
    ASSERT_TRUE(channel.IsValid());
    EXPECT_FALSE(channel->IsPending());
    ASSERT_NE(channel->GetKitChannel(), nullptr);
    // One try at creation and one in each of the two frames; the two deferred ones logged the
    // message.
    EXPECT_EQ(system->playSoundCalls(), 3u);
    EXPECT_TRUE(log.ExpectMessages({deferred, deferred}));
    // Heard from then on, panned hard left.
    system->setRecording(true);
    Frame();
    const std::vector<float>& mix = system->recorded();
    ASSERT_GE(mix.size(), size_t(2));
    // The constant 0.25 arrives on the left almost unchanged, while the right sample must be
    // exactly 0.
    EXPECT_GT(mix[0], 0.2f);
    EXPECT_EQ(mix[1], 0.0f);
}

// Unlike a deferred play, these failures must leave neither a valid channel nor an instance
// behind.
TEST_F(SoundManagerTest, APlayThatFailsOutrightMakesNoChannelAndSaysWhy)
{
    struct Case
    {
        int result;
        std::string message;
    };
    const Case cases[] = {
        {audiokit::kErrChannelAlloc, "Ran out of virtual channels. Sound will not be played."},
        {audiokit::kErrMemory, "Sound could not be played. FMOD Error: " + std::string(audiokit::ResultString(audiokit::kErrMemory))},
    };
    AudioClip* clip = Clip(false);
    for (const Case& test : cases)
    {
        // One scripted answer per case, set before CreateChannel because that call already tries
        // to play.
        system->scriptPlaySoundResults({test.result});
        LogCapture log;
        SoundChannel channel = clip->CreateChannel(true);
        EXPECT_FALSE(channel.IsValid()) << test.result;
        EXPECT_TRUE(log.ExpectMessages({test.message}));
        // The same clip serves both cases, so a leftover instance from the first would also show
        // up in the second.
        EXPECT_EQ(sounds->GetChannelInstanceCount(), 0u);
    }
}

// Covers two ways for an unwanted opening sound to go: an explicit unload that waits for it, and a
// plain update that finds no one waiting.
TEST_F(SoundManagerTest, ChannelsStoppedWhileTheirSoundOpensNeverPlayAndTheSoundIsDisposed)
{
    AudioClip* clip = Clip(true);
    GameObject* go = CreateGameObjectWithComponents("Source", kSoundTestTransformOnly);
    AudioSource& source = *static_cast<AudioSource*>(AddComponent(*go, ClassID(AudioSource)));
    source.SetClip(clip);
    source.Play(0);
    EXPECT_TRUE(source.IsMainChannelPending());
    ASSERT_EQ(sounds->GetChannelInstanceCount(), 1u);
    source.Stop();
    EXPECT_FALSE(source.IsMainChannelPending()) << "the source's reference is empty";
    // The clip lets go too: when the sound opens, nothing waits for it any more.
    const uint64_t calls = system->playSoundCalls();
    {
        LogCapture log;
        // Unloading flushes at once, and the wait runs on SoundSleep, so the test does not really
        // sleep.
        clip->UnloadAudioData();
        EXPECT_TRUE(log.ExpectMessages({"Unloading the audio data of 'Tone' while it is still loading"}));
    }
    EXPECT_EQ(sounds->GetSoundCount(), 0u) << "the flush waited for the opening and released it";
    EXPECT_EQ(sounds->GetChannelInstanceCount(), 0u);
    EXPECT_EQ(system->playSoundCalls(), calls);
    // Without the unload, the update that sees it loaded disposes of it instead of keeping it.
    clip->CreateSoundHandle();
    source.Play(0);
    ASSERT_TRUE(source.IsMainChannelPending());
    source.Stop();
    // This frame opens the sound and disposes of it, since its only channel was stopped.
    Frame();
    EXPECT_EQ(sounds->GetLoadedCount(), 0u);
    EXPECT_EQ(sounds->GetSoundCount(), 0u);
    EXPECT_EQ(system->playSoundCalls(), calls);
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kUnloaded) << "a handle to a destroyed instance";
    DestroyGameObjectHierarchy(*go);
}

// Stalls the kit so that the flush must run into its time limit, then lets the sound finish to see
// that it is still cleaned up.
TEST_F(SoundManagerTest, AFlushGivesUpOnASoundThatNeverOpensAndNamesItsResource)
{
    system->setOpeningStalled(true);
    AudioClip* clip = Clip(true);
    clip->CreateSoundHandle();
    SoundHandle::Instance* instance = clip->GetSoundHandle().Get();
    ASSERT_NE(instance, nullptr);
    LogCapture log;
    // Disposing cuts off the handles immediately, while the instance itself waits in the disposed
    // list until it can be released.
    instance->Dispose();
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kUnloaded) << "disposed: every handle yields nothing";
    sounds->FlushDisposedSounds();
    // 2.0 s / 0.01 s = 200 sleeps; the tolerance of 2 allows for rounding as the steps add up in
    // the clock.
    EXPECT_NEAR(s_Sleeps, 200, 2) << "10 ms steps for two seconds";
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Gave up waiting 2.0 s for the sound of resource " + path), std::string::npos) << messages[0];
    EXPECT_EQ(sounds->GetDisposedCount(), 1u) << "kept until it finishes opening";
    // With the stall lifted, two further frames are enough for the kept sound to open and be
    // released.
    system->setOpeningStalled(false);
    Frame();
    Frame();
    EXPECT_EQ(sounds->GetSoundCount(), 0u);
}

// A clip of load type 2 cannot share one sound between channels, so a second channel makes a
// second instance.
TEST_F(SoundManagerTest, AStreamedClipGivesEverySimultaneousChannelASoundOfItsOwn)
{
    AudioClip* clip = Clip(false, 2);
    ASSERT_EQ(clip->GetChannelFlags(), uint32_t(SoundHandle::kInstancePerChannel));
    SoundChannel first = clip->CreateChannel(true);
    ASSERT_TRUE(first.IsValid());
    // Must be read before the second channel is made, because that call moves the clip's handle to
    // another instance.
    SoundHandle::Instance* original = clip->GetSoundHandle().Get();
    SoundChannel second = clip->CreateChannel(true);
    ASSERT_TRUE(second.IsValid());
    SoundHandle::Instance* fresh = clip->GetSoundHandle().Get();
    EXPECT_NE(fresh, original) << "the clip's handle moved to the new instance";
    EXPECT_EQ(sounds->GetLoadedCount(), 2u);
    EXPECT_NE(first->GetKitChannel()->getSound(), second->GetKitChannel()->getSound());
    // The first channel ends: nobody refers to its instance any more, so it goes.
    first->Stop();
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(sounds->GetDisposedCount(), 1u);
    Frame();
    EXPECT_EQ(sounds->GetSoundCount(), 1u);
    EXPECT_EQ(clip->GetSoundHandle().Get(), fresh);
}

// Sharing needs the same resource, sub-sound and mode, an existing instance made shareable, and no
// request for a new one.
TEST_F(SoundManagerTest, HandlesShareAnInstanceOnlyWhenShareableAndAMissingFileMakesNone)
{
    const uint32_t mode = audiokit::kLoopOff | audiokit::kCreateSample;
    const uint32_t other = audiokit::kLoopNormal | audiokit::kCreateSample;
    SoundHandle a = sounds->GetHandle(resource, -1, mode, SoundHandle::kShareable, nullptr, false);
    // This request passes no flags and still gets the first instance: what counts is how the
    // existing one was made.
    SoundHandle b = sounds->GetHandle(resource, -1, mode, 0, nullptr, false);
    // The last argument asks for a new instance even though a matching shareable one exists.
    SoundHandle forced = sounds->GetHandle(resource, -1, mode, SoundHandle::kShareable, nullptr, true);
    SoundHandle otherSub = sounds->GetHandle(resource, 0, mode, SoundHandle::kShareable, nullptr, false);
    SoundHandle plain = sounds->GetHandle(resource, -1, other, 0, nullptr, false);
    SoundHandle plain2 = sounds->GetHandle(resource, -1, other, 0, nullptr, false);
    EXPECT_EQ(a.Get(), b.Get()) << "the first was made shareable";
    EXPECT_NE(forced.Get(), a.Get());
    EXPECT_NE(otherSub.Get(), a.Get()) << "another sub-sound";
    EXPECT_NE(plain2.Get(), plain.Get()) << "the first of this mode was not shareable";
    // The last handle going disposes a loaded instance; copies keep it.
    SoundHandle copy = plain2;
    // plain2 and copy refer to one instance, so the first release leaves it alive and the second
    // disposes of it.
    plain2.Release();
    EXPECT_EQ(sounds->GetDisposedCount(), 0u);
    copy.Release();
    EXPECT_EQ(sounds->GetDisposedCount(), 1u);
    StreamedResource missing;
    missing.m_Source = (path + ".missing").c_str();
    LogCapture log;
    SoundHandle none = sounds->GetHandle(missing, -1, mode, 0, nullptr, false);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetLoadState(), SoundHandle::kUnloaded);
    // A handle without an instance can still be asked for a channel and answers with an invalid
    // one.
    EXPECT_FALSE(none.CreateChannel(false).IsValid());
    EXPECT_TRUE(log.ExpectMessages({"Error: Cannot create FMOD::Sound instance for resource " + path + ".missing, (" +
                                    audiokit::ResultString(audiokit::kErrFileNotFound) + ")"}));
}

// Each call made off the main thread must change nothing, return an empty result and log its own
// signature.
TEST_F(SoundManagerTest, CallsFromAnotherThreadAreRefusedWithTheirNames)
{
    LogCapture log;
    SoundHandle handle;
    // Starts as a real pointer, so the null found afterwards must have come from the call in the
    // thread.
    SoundManager* seen = sounds;
    std::thread([&] {
        handle = sounds->GetHandle(resource, -1, audiokit::kCreateSample, 0, nullptr, false);
        sounds->Update();
        seen = GetSoundManager();
    }).join();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(seen, nullptr);
    // The refused GetHandle must not have opened anything on the way.
    EXPECT_EQ(sounds->GetSoundCount(), 0u);
    EXPECT_TRUE(log.ExpectMessages({
        "Function SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, SampleClip *, bool) may only be called from main "
        "thread!",
        "Function void SoundManager::Update() may only be called from main thread!",
        "Function SoundManager *GetSoundManager() may only be called from main thread!",
    }));
}

// Runs the same values through a channel that is still pending and one that is already live; both
// must end with the same numbers in the buffer.
TEST_F(SoundManagerTest, LiveAndBufferedChannelsClampTheirThreeDValuesAlike)
{
    struct Case
    {
        float spread, panLevel, minDistance, maxDistance;
        float wantSpread, wantPanLevel, wantMin, wantMax;
    };
    const float nan = std::nanf("");
    // Spread is held to 0 to 360, pan level to 0 to 1, the minimum distance to at least 0 and the
    // maximum to at least the minimum. NaN becomes 0 throughout.
    const Case cases[] = {
        {400, 2, 5, 1, 360, 1, 5, 5},
        {-10, -1, -3, 10, 0, 0, 0, 10},
        {nan, nan, nan, nan, 0, 0, 0, 0},
        {90, 0.5f, 1, 500, 90, 0.5f, 1, 500},
    };
    // No Frame() runs in this test, so the background clip is never opened and keeps to the
    // buffered path in each case.
    AudioClip* loading = Clip(true);
    AudioClip* loaded = Clip(false);
    for (const Case& test : cases)
        for (AudioClip* clip : {loading, loaded})
        {
            SoundChannel channel = clip->CreateChannel(true);
            ASSERT_TRUE(channel.IsValid());
            channel->set3DSpread(test.spread);
            channel->set3DPanLevel(test.panLevel);
            channel->set3DMinMaxDistance(test.minDistance, test.maxDistance);
            const auto& buffer = channel->GetParameterBuffer();
            EXPECT_EQ(buffer.spread, test.wantSpread) << test.spread << (channel->IsPending() ? " buffered" : " live");
            EXPECT_EQ(buffer.panlevel, test.wantPanLevel) << test.panLevel;
            EXPECT_EQ(buffer.minDist, test.wantMin) << test.minDistance;
            EXPECT_EQ(buffer.maxDist, test.wantMax) << test.maxDistance;
            channel->Stop();
        }
}

// Checks the whole way from a source's settings to mixed samples when Play comes before the sound
// is open.
TEST_F(SoundManagerTest, ASourcePlayingAClipStillOpeningKeepsItsVoiceAndIsHeardWithItsSettingsOnceItOpens)
{
    AudioClip* clip = Clip(true);
    GameObject* go = CreateGameObjectWithComponents("Source", kSoundTestTransformOnly);
    AudioSource& source = *static_cast<AudioSource*>(AddComponent(*go, ClassID(AudioSource)));
    source.SetClip(clip);
    // Without spatial blend, volume and stereo pan alone decide the samples checked below.
    source.SetSpatialBlend(0.0f);
    source.SetVolume(0.5f);
    source.SetStereoPan(1.0f);
    system->setRecording(true);
    source.Play(0);
    ASSERT_TRUE(source.IsMainChannelPending());
    // The frame the sound opens in mixes nothing of it; the source's update keeps the waiting voice.
    Frame();
    EXPECT_FALSE(source.IsMainChannelPending());
    EXPECT_TRUE(source.IsPlaying());
    Frame();
    const std::vector<float>& mix = system->recorded();
    // Two frames of 800 ticks with two channels each make 3200 floats.
    ASSERT_EQ(mix.size(), size_t(2 * 1600));
    // Index 2 * 799 + 1 is the right sample of the first frame's last tick; the voice begins one
    // tick later, at 800.
    EXPECT_EQ(mix[2 * 799 + 1], 0.0f);
    // 0.25 at volume 0.5, panned hard right.
    EXPECT_FLOAT_EQ(mix[2 * 800 + 1], 0.125f);
    EXPECT_NEAR(mix[2 * 800], 0.0f, 1e-6f);
    DestroyGameObjectHierarchy(*go);
}

// An unusable length must neither stop the clip from loading nor log anything; only a length that
// gives a real sample count reaches the kit as a loop.
TEST_F(SoundManagerTest, AClipOfTheLoopedFormatSetsItsLoopOnlyFromALengthThatCountsSamples)
{
    struct Case
    {
        float length;
        bool logged;   // the kit refuses a loop past the sound's end
    };
    // At 48000 Hz, 0.5 s ends at sample 24000, inside the file's 48000. 2.0 s would end at 96000,
    // which the kit refuses with a message.
    const Case cases[] = {{0.5f, false}, {std::nanf(""), false}, {INFINITY, false}, {-1.0f, false}, {1.0e30f, false}, {2.0f, true}};
    for (const Case& test : cases)
    {
        AudioClip* clip = Clip(false);
        // Replaces the description from Clip() before the sound is opened, with the looped format
        // 7 as the last value.
        clip->SetDescription(48000, 1, 32, test.length, 0, 7);
        LogCapture log;
        clip->CreateSoundHandle();
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoaded) << test.length;
        EXPECT_EQ(log.Count(), test.logged ? 1u : 0u) << test.length;
    }
}


// Calls the callbacks the kit would use for reading files and checks the code each returns,
// including calls without a file.
TEST(AudioKitFiles, TheFileCallbacksAnswerTheKitsCodesAndAShortReadIsTheEnd)
{
    // Written beside the test, read through the data folder's root.
    const std::string oldRoot = GetAudioFileRoot();
    SetAudioFileRoot(".");
    const std::string name = "orvan-audio-files-" + std::to_string(getpid()) + ".bin";
    std::ofstream(name, std::ios::binary).write(std::string(200, 'x').data(), 200);
    const audiokit::FileSystem files = GetAudioKitFileSystem();
    unsigned size = 0, got = 0;
    void* handle = nullptr;
    ASSERT_EQ(files.open(name.c_str(), &size, &handle, nullptr), audiokit::kOk);
    EXPECT_EQ(size, 200u);
    char buffer[100];
    EXPECT_EQ(files.read(handle, buffer, 100, &got, nullptr), audiokit::kOk);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(files.seek(handle, 160, nullptr), audiokit::kOk);
    // From offset 160 only 200 - 160 = 40 bytes are left: they are delivered and counted, yet the
    // result is the end-of-file code.
    EXPECT_EQ(files.read(handle, buffer, 100, &got, nullptr), audiokit::kErrFileEOF) << "100 bytes asked 40 before the end";
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(files.close(handle, nullptr), audiokit::kOk);
    std::remove(name.c_str());
    struct Case
    {
        int result, expected;
        const char* why;
    };
    // The callbacks run while this array is being built, from top to bottom; the loop below only
    // compares the stored results.
    const Case cases[] = {
        {files.open("orvan-no-such-sound.bin", &size, &handle, nullptr), audiokit::kErrFileNotFound, "a missing file"},
        {files.open(("../" + name).c_str(), &size, &handle, nullptr), audiokit::kErrFileNotFound, "a name climbing out of the data folder"},
        {files.close(nullptr, nullptr), audiokit::kErrFileBad, "closing no file"},
        {files.read(nullptr, buffer, 10, &got, nullptr), audiokit::kErrInternal, "reading no file"},
        {files.seek(nullptr, 0, nullptr), audiokit::kErrInternal, "seeking in no file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.why;
    SetAudioFileRoot(oldRoot);
}

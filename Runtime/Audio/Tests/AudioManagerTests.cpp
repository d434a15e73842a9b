/*
 * Runs the audio manager, its sources, mixers, downloaded clips and the memory routing of the
 * audio kit on a clock the tests set by hand. An environment prepares memory and the class lists
 * once; the fixture then gives each of its tests a new manager, Start brings the kit up, and Frame
 * moves the clock and runs one update. At 48000 Hz a frame of 1/60 s mixes 800 sample frames, and
 * many expected numbers come from that. The clock, the output options and the registered manager
 * are shared by the whole process, so TearDown resets the last two and SetUp the clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "Platform/AudioKit/AudioKitEffects.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDownloadStream.h"
#include "Runtime/Audio/AudioEffects.h"
#include "Runtime/Audio/AudioKitMemory.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Fuzz/MixerBytesCheck.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/IAudio.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

namespace
{
struct AudioClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        // Memory comes first for this thread, because the class registration and every object the
        // tests create afterwards allocate from it.
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        // The script world's classes (script components, their manager) join the same list.
        InitializeScriptingModuleClasses();
        InitializeAudioModuleClasses();
    }
};
// Registered while globals are constructed, so it is in place before the tests are run. GoogleTest
// owns the environment and deletes it; nothing here may free it.
[[maybe_unused]] ::testing::Environment* const s_AudioEnvironment = ::testing::AddGlobalTestEnvironment(new AudioClassesEnvironment);

const char* const kTransformOnly[] = {"Transform", nullptr};
// Time in seconds. It stands still between calls of Frame, so how much is mixed never depends on
// how fast the machine runs.
double s_Clock = 0;
double TestClock()
{
    return s_Clock;
}

class AudioManagerTest : public ::testing::Test
{
protected:
    // The kit is not started here. That leaves a test room to change settings first, such as
    // switching audio off, and lets tests of plain calculations run without a kit at all.
    void SetUp() override
    {
        s_Clock = 0;
        AudioOutputOptions options;
        options.manualClock = true;
        options.clock = &TestClock;
        SetAudioOutputOptions(options);
        manager = CreateObjectFromCode<AudioManager>();
        manager->Reset();
        SetManager(kAudioManager, manager);
    }
    // The manager is unregistered before it is destroyed, so nothing can look up a dying one. The
    // default options then drop the test clock and whatever mix file path a test had set.
    void TearDown() override
    {
        SetManager(kAudioManager, nullptr);
        DestroyObject(manager);
        SetAudioOutputOptions(AudioOutputOptions());
    }
    void Start() { manager->AwakeAfterLoad(0); }
    // The player's clock moves on and a frame's audio step runs.
    void Frame(double seconds)
    {
        // The clock moves before the update, so the update finds the new time due and mixes it:
        // 1/60 s gives 800 sample frames, and a step of zero gives none.
        s_Clock += seconds;
        manager->Update();
    }
    AudioManager* manager = nullptr;
};
} // namespace

TEST_F(AudioManagerTest, StoredSettingsAreClampedOnLoad)
{
    manager->SetVolume(2.0f);
    EXPECT_EQ(manager->GetVolume(), 1.0f);
    // A NaN must not end up stored. The volume was already 1 from the clamped call before, and 1
    // is what it still reads.
    manager->SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(manager->GetVolume(), 1.0f);
    // The voice counts and the speaker mode are those Reset left, and the check must not alter
    // them.
    manager->CheckConsistency();
    EXPECT_EQ(manager->GetRealVoiceCount(), 32);
    EXPECT_EQ(manager->GetVirtualVoiceCount(), 512);
    EXPECT_EQ(manager->GetSpeakerMode(), 2);
}

TEST_F(AudioManagerTest, TheGroupTreeHangsUnderTheMasterWithItsUnit)
{
    Start();
    ASSERT_NE(manager->GetAudioSystem(), nullptr);
    // One pointer is reused for all the lookups. Neighbouring expectations differ, so a call that
    // failed and left the old parent in place would be noticed.
    audiokit::ChannelGroup* parent = nullptr;
    manager->GetChannelGroup_FX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_Master());
    manager->GetChannelGroup_FX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_IgnoreVolume());
    manager->GetChannelGroup_NoFX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_Master());
    manager->GetChannelGroup_NoFX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_NoFX_IgnoreVolume());
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume()->getName(), "FX_UseVol");
    audiokit::DSP* head = nullptr;
    ASSERT_EQ(manager->GetChannelGroup_Master()->getDSP(0, &head), audiokit::kOk);
    EXPECT_EQ(head->getName(), "MasterDSP");
    // The master unit counts the ticks it passed through.
    const uint64_t before = g_AudioHostState.dspTick;
    Frame(1.0 / 60);
    // 48000 / 60 = 800. The manager's clock starts with the kit and is compared directly, while
    // the host state is global and may carry ticks of earlier tests, so only its difference
    // counts.
    EXPECT_EQ(manager->GetDSPClock(), 800u);
    EXPECT_EQ(g_AudioHostState.dspTick - before, 800u);
    EXPECT_EQ(g_AudioHostState.sampleRate, 48000);
}

TEST_F(AudioManagerTest, PausedTicksPushAnAbsoluteStartBack)
{
    Start();
    audiokit::System* system = manager->GetAudioSystem();
    ASSERT_NE(system, nullptr);
    // The kit is driven to absolute sample ticks directly, without the clock, so that the pause
    // spans exactly the ticks from 1000 to 5000.
    system->mixTo(1000);
    manager->SetPause(true);
    manager->SetPause(true);   // the same value again changes nothing
    system->mixTo(5000);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetPausedDSPTicks(), 4000u);
    // A positive time is absolute and is pushed back by the paused ticks: 1.0 s is 48000, plus
    // 4000 paused, gives 52000. A negative time counts from the current tick, 5000 + 24000, with
    // no paused ticks added. Zero, NaN and infinity all give 0.
    EXPECT_EQ(manager->ScheduledStartTick(1.0), 52000u);
    EXPECT_EQ(manager->ScheduledStartTick(0.0), 0u);
    EXPECT_EQ(manager->ScheduledStartTick(-0.5), 5000u + 24000u);
    EXPECT_EQ(manager->ScheduledStartTick(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(manager->ScheduledStartTick(std::numeric_limits<double>::infinity()), 0u);
}

TEST_F(AudioManagerTest, DisabledAudioMakesNoKitAndEveryStepIsSilent)
{
    // Switched off after the kit ran: the restart makes nothing.
    Start();
    // Setting the flag alone is followed by an explicit reset; the checks for a missing kit come
    // after that reset.
    manager->SetDisableAudio(true);
    manager->ResetAudioKit();
    EXPECT_EQ(manager->GetAudioSystem(), nullptr);
    EXPECT_EQ(GetAudioKitSystem(), nullptr);
    // A whole second falls due, yet the sample clock stays at zero because no kit exists to count
    // it.
    Frame(1.0);
    EXPECT_EQ(manager->GetDSPClock(), 0u);
    IAudio* module = CreateAudioModule();
    EXPECT_TRUE(module->IsAudioDisabled());
    module->Update();
    module->FixedUpdate();
    EXPECT_FALSE(module->SelectOutputDriver(nullptr));
    EXPECT_EQ(module->GetNumOutputDrivers(), 0);
    DestroyAudioModule(module);
}

// Switched off with a mix file asked for: the file holds silence as long as the frames the
// player's clock made due, in the layout the kit's mix file has, and is whole once closed.
TEST_F(AudioManagerTest, DisabledAudioWritesSilenceIntoTheMixFile)
{
    // The process id keeps two runs of the tests at the same time from writing the same file.
    const std::string path = ::testing::TempDir() + "orvan_silent_mix_" + std::to_string(::getpid()) + ".wav";
    AudioOutputOptions options = GetAudioOutputOptions();
    options.wavPath = path;
    // The path has to be in the options before the manager awakes, since the recording starts
    // there.
    SetAudioOutputOptions(options);
    // Loaded switched off, as the player's settings load it: the flag is there before the awake.
    SetManager(kAudioManager, nullptr);
    DestroyObject(manager);
    manager = static_cast<AudioManager*>(ProduceObject(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(manager, nullptr);
    manager->Reset();
    manager->SetDisableAudio(true);
    // If the file began at clock zero, these two seconds would put 96000 extra frames in front of
    // the 2400 expected.
    s_Clock = 2.0;   // the file's time starts where the manager loads, not at zero
    Start();
    SetManager(kAudioManager, manager);
    EXPECT_EQ(manager->GetAudioSystem(), nullptr);
    EXPECT_EQ(GetAudioKitSystem(), nullptr);
    for (int i = 0; i < 3; ++i)
        Frame(1.0 / 60.0);
    // No time passes in this frame, so it must add nothing to the file.
    Frame(0.0);
    SetManager(kAudioManager, nullptr);
    DestroyObject(manager);   // closes the file
    options.wavPath.clear();
    SetAudioOutputOptions(options);
    // TearDown destroys whatever this member points at, and the manager it pointed at is already
    // gone, so it needs a new one.
    manager = CreateObjectFromCode<AudioManager>();   // TearDown's

    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // 64 KiB is well above the expected 19244 bytes, so a file that came out too long shows in the
    // size instead of being cut to fit.
    std::vector<uint8_t> data(64 * 1024);
    data.resize(std::fread(data.data(), 1, data.size(), file));
    std::fclose(file);
    std::remove(path.c_str());
    std::vector<float> samples;
    int channels = 0, frequency = 0;
    ASSERT_EQ(audiokit::DecodeWav(data.data(), data.size(), samples, channels, frequency), audiokit::kOk);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(frequency, 48000);
    // A header of 44 bytes, then 3 frames of 800 samples for 2 channels at 4 bytes each: 44 +
    // 19200 = 19244.
    ASSERT_EQ(data.size(), 44u + 3u * 800u * 2u * 4u);
    // Comparing with the kit's own encoder checks the header fields too, not only that the samples
    // are zero.
    EXPECT_EQ(data, audiokit::EncodeWavFloat(std::vector<float>(3 * 800 * 2, 0.0f), 2, 48000));
}

TEST_F(AudioManagerTest, AFailedKitCallIsLoggedWithItsCallAndText)
{
    LogCapture log;
    // The second call passes 0, the success code, and must log nothing. The message is built from
    // the file, the line in brackets, the text of the call and the kit's description of error 54.
    CheckAudioResult(54, "Runtime/Audio/AudioSource", 12, "channel->setPosition(0)");
    CheckAudioResult(0, "Runtime/Audio/AudioSource", 13, "fine()");
    EXPECT_TRUE(log.ExpectMessages({"Runtime/Audio/AudioSource(12) : Error executing channel->setPosition(0) (Operation could not be performed "
                                    "because specified sound/DSP connection is not ready. )"}));
}

namespace
{
struct SourceCase
{
    int mode;
    float minDistance, maxDistance, distance, gain;
    const char* why;
};
} // namespace

TEST_F(AudioManagerTest, RolloffGivesTheGainOfEachMode)
{
    GameObject* go = CreateGameObjectWithComponents("Source", kTransformOnly);
    ASSERT_NE(go, nullptr);
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ClassID(AudioSource)));
    ASSERT_NE(source, nullptr);
    // For the linear case the gain is (maximum - distance) / (maximum - minimum): (10 - 2.5) / 10
    // = 0.75. At distance 20 the same formula gives -1, which is clamped to 0.
    const SourceCase cases[] = {
        {AudioSource::kRolloffLogarithmic, 1, 500, 4, 0.25f, "min over distance"},
        {AudioSource::kRolloffLogarithmic, 2, 500, 1, 1.0f, "inside the minimum: clamped to 1"},
        {AudioSource::kRolloffLinear, 0, 10, 2.5f, 0.75f, "straight line to the maximum"},
        {AudioSource::kRolloffLinear, 0, 10, 20, 0.0f, "beyond the maximum: clamped to 0"},
        {AudioSource::kRolloffCustom, 0, 10, 5, 0.5f, "the default curve (1 down to 0) at half the maximum"},
        {7, 0, 10, 5, 1.0f, "an unknown mode: no attenuation"},
    };
    for (const SourceCase& c : cases)
    {
        // One source serves all cases, so mode, minimum and maximum are each set again every time
        // and nothing of the case before can leak in.
        source->SetRolloffMode(c.mode);
        source->SetMinDistance(c.minDistance);
        source->SetMaxDistance(c.maxDistance);
        EXPECT_NEAR(source->CalculateRolloff(c.distance), c.gain, 1e-6f) << c.why;
    }
    DestroyGameObjectHierarchy(*go);
}

TEST_F(AudioManagerTest, TheReverbZoneMixBecomesTheRoomLevelInMillibelsAndBypassSendsNothing)
{
    GameObject* go = CreateGameObjectWithComponents("Source", kTransformOnly);
    ASSERT_NE(go, nullptr);
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ClassID(AudioSource)));
    ASSERT_NE(source, nullptr);
    struct Case
    {
        float mix;
        bool bypass;
        int roomLevel;
        const char* why;
    };
    // Levels are hundredths of a decibel. 2000 log10(0.5) is -602.06, cut to -602, and -10000 is
    // the floor that stands for nothing sent. Above 1 the logarithm no longer holds: it would give
    // about 83 for 1.1, while the boost gives 1000.
    const Case cases[] = {
        {1.1f, false, 1000, "the boost's top"},
        {1.5f, false, 1000, "clamped to 1.1"},
        {1.0f, false, 0, "the whole signal"},
        {0.5f, false, -602, "2000 log10(0.5), truncated"},
        {0.0f, false, -10000, "nothing"},
        {-1.0f, false, -10000, "clamped to 0"},
        {std::numeric_limits<float>::quiet_NaN(), false, -10000, "a NaN sends nothing"},
        {1.0f, true, -10000, "bypassed whatever the curve says"},
    };
    for (const Case& c : cases)
    {
        AudioSourceCurve curve;
        // Both keys carry the same value, so the curve is flat and the distance passed below has
        // no influence on the result.
        curve.Set({{0.0f, c.mix}, {1.0f, c.mix}});
        source->SetReverbZoneMixCurve(curve);
        source->SetBypassReverbZones(c.bypass);
        EXPECT_EQ(source->CalculateReverbRoomLevel(0.5f), c.roomLevel) << c.why;
    }
    // Evaluated at the normalised distance: halfway down a curve from 1 to 0.
    AudioSourceCurve falling;
    falling.Set({{0.0f, 1.0f}, {1.0f, 0.0f}});
    source->SetReverbZoneMixCurve(falling);
    // The last case of the table left the bypass on. Without this line both checks below would
    // read -10000.
    source->SetBypassReverbZones(false);
    EXPECT_EQ(source->CalculateReverbRoomLevel(0.5f), -602);
    // A distance past the last key takes the curve's end value, here 0, and so the floor.
    EXPECT_EQ(source->CalculateReverbRoomLevel(2.0f), -10000);
    DestroyGameObjectHierarchy(*go);
}

TEST_F(AudioManagerTest, ASourceWithoutAClipPlaysNothingAndSaysWhy)
{
    Start();
    GameObject* go = CreateGameObjectWithComponents("Source", kTransformOnly);
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ClassID(AudioSource)));
    ASSERT_NE(source, nullptr);
    LogCapture log;
    source->Play(0);
    EXPECT_FALSE(source->IsPlaying());
    // The name in brackets is that of the game object, which tells the reader of the log which
    // source was meant.
    EXPECT_TRUE(log.ExpectMessages({"Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Source)."}));
    DestroyGameObjectHierarchy(*go);
}

namespace
{
// Master and Music; parameters: the two volumes, then Music's pitch.
AudioMixer* MusicMixer()
{
    // The mixer returned is only filled in, not built: its groups in the kit appear when one is
    // first asked for or EnsureInitialized is called. The caller owns it and must destroy it.
    AudioMixer* mixer = CreateObjectFromCode<AudioMixer>();
    mixer->SetName("Main");
    AudioMixerGroupRecord master, music;
    master.m_Name = "Master";
    master.m_VolumeIndex = 0;
    music.m_Name = "Music";
    music.m_Parent = 0;
    music.m_VolumeIndex = 1;
    music.m_PitchIndex = 2;
    // Groups are referred to by their position in this list, so Master is 0 and Music is 1. The
    // parent index and the group numbers the tests pass rely on this order.
    mixer->m_Groups = {master, music};
    AudioMixerSnapshotRecord normal, quiet;
    normal.m_Name = "Normal";
    // Every snapshot needs exactly one value per parameter, in index order: master volume in dB,
    // music volume in dB, music pitch. A list of another length fails Validate.
    normal.m_Values = {0, 0, 1};
    quiet.m_Name = "Quiet";
    quiet.m_Values = {0, -20, 1};
    mixer->m_Snapshots = {normal, quiet};
    AudioMixerExposedRecord exposed;
    exposed.m_Name = "MusicVolume";
    exposed.m_Index = 1;
    mixer->m_Exposed = {exposed};
    // With suspension on, a mixer built while nothing plays is asleep at once. Tests that want
    // that switch it on themselves.
    mixer->m_EnableSuspend = false;
    return mixer;
}

// Makes a mono sound of one repeated value, so a level read from the mix is that value times the
// gains on its way, whatever the moment it is read.
audiokit::Sound* ConstantSound(audiokit::System& system, float value, int seconds)
{
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(size_t(48000 * seconds), value), 1, 48000);
    audiokit::CreateSoundInfo info;
    // The length is in bytes of the encoded file, not in samples. The byte vector ends with this
    // function while the sound is played later, so the sound must not go on pointing into it.
    info.length = wav.size();
    audiokit::Sound* sound = nullptr;
    EXPECT_EQ(system.createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory, &info, &sound), audiokit::kOk);
    return sound;
}
} // namespace

TEST_F(AudioManagerTest, SnapshotsExposedVolumesAndTransitionsSetTheMixersGroups)
{
    Start();
    audiokit::System* system = manager->GetAudioSystem();
    ASSERT_NE(system, nullptr);
    // Recording must be on before anything is mixed, because the levels below are read back from
    // the recorded samples.
    system->setRecording(true);
    AudioMixer* mixer = MusicMixer();
    ASSERT_EQ(mixer->Validate(), "");
    audiokit::ChannelGroup* music = mixer->GetGroupChannelGroup(mixer->FindGroup("Music"));
    ASSERT_NE(music, nullptr);
    audiokit::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(ConstantSound(*system, 1.0f, 3), music, false, &channel), audiokit::kOk);
    channel->setUserData(this);
    // The mono sound plays in the centre, so each side carries it at the square root of one half.
    // Dividing by that turns a sample into the gain of the faders alone.
    const float centre = std::sqrt(0.5f);
    // The fader ramps a change over one block: the level a whole frame later, within the ramp's rounding.
    auto level = [&]() {
        Frame(1.0 / 60);
        Frame(1.0 / 60);
        // The recording is interleaved stereo, so two from its end is the left sample of the last
        // frame.
        return system->recorded()[system->recorded().size() - 2] / centre;
    };
    EXPECT_NEAR(level(), 1.0f, 1e-6f);
    ASSERT_TRUE(mixer->TransitionToSnapshot("Quiet", 0));
    // Quiet holds the music at -20 dB, which is a gain of 0.1.
    EXPECT_NEAR(level(), dBToGain(-20.0f), 1e-5f);
    // An exposed volume overrides the snapshot's until it is cleared.
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -6.0f));
    float dB = 0;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", dB));
    EXPECT_EQ(dB, -6.0f);
    EXPECT_NEAR(level(), dBToGain(-6.0f), 1e-5f);
    ASSERT_TRUE(mixer->ClearFloat("MusicVolume"));
    EXPECT_NEAR(level(), dBToGain(-20.0f), 1e-5f);
    {
        LogCapture log;
        EXPECT_FALSE(mixer->SetFloat("NoSuchName", 0));
        EXPECT_FALSE(mixer->TransitionToSnapshot("NoSuchSnapshot", 0));
        EXPECT_TRUE(log.ExpectMessages({"Exposed name does not exist: NoSuchName", "Snapshot name does not exist: NoSuchSnapshot"}));
    }
    // Back to Normal over 0.5 s of audio: half way after 15 frames, -10 dB.
    ASSERT_TRUE(mixer->TransitionToSnapshot("Normal", 0.5f));
    // 15 frames mix 12000 of the 24000 samples that 0.5 s takes. The fade is linear in decibels,
    // from -20 to 0, so the middle is -10 and not the half of a gain.
    for (int i = 0; i < 15; ++i)
        Frame(1.0 / 60);
    EXPECT_NEAR(mixer->GetGroupVolumeDB(1), -10.0f, 1e-4f);
    for (int i = 0; i < 15; ++i)
        Frame(1.0 / 60);
    EXPECT_NEAR(level(), 1.0f, 1e-6f);
    channel->setUserData(nullptr);
    DestroyObject(mixer);
}

TEST_F(AudioManagerTest, WithAudioOffEveryMixerCallAnswersNeutrallyAndLogsNothing)
{
    // The flag is set before Start, so no kit is ever made in this test.
    manager->SetDisableAudio(true);
    Start();
    AudioMixer* mixer = MusicMixer();
    {
        LogCapture log;
        EXPECT_FALSE(mixer->TransitionToSnapshot("Quiet", 0.5f));
        // With a kit, an unknown name is logged. Here the call has to return before it reports the
        // name, or the empty log below would fail.
        EXPECT_FALSE(mixer->TransitionToSnapshot("NoSuchSnapshot", 0));
        EXPECT_FALSE(mixer->TransitionToSnapshots({"Normal", "Quiet"}, {0.5f, 0.5f}, 0.3f));
        EXPECT_FALSE(mixer->SetFloat("MusicVolume", -6.0f));
        EXPECT_FALSE(mixer->ClearFloat("MusicVolume"));
        // These two return nothing to check; they must simply do no harm and write nothing while
        // the mixer has no groups in the kit.
        mixer->RouteOutput();
        mixer->WakeFromSuspend();
        Frame(1.0 / 60);
        EXPECT_FALSE(mixer->IsInitialized());
        EXPECT_TRUE(log.ExpectNothing()) << "audio switched off is no mixer fault";
    }
    DestroyObject(mixer);
}

TEST_F(AudioManagerTest, AWeightedBlendTargetsTheNormalisedSumOfItsSnapshots)
{
    Start();
    AudioMixer* mixer = MusicMixer();
    const int music = mixer->FindGroup("Music");
    // Asking for the group builds the mixer. A transition on a mixer that has not been built is
    // refused.
    ASSERT_NE(mixer->GetGroupChannelGroup(music), nullptr);
    struct Case
    {
        std::vector<std::string> names;
        std::vector<float> weights;
        float musicDB;
    };
    // The first case is (1 * 0 + 3 * -20) / 4 = -15. In the second the negative weight drops out
    // of both the sum and the divisor, leaving -20. A NaN weight is treated the same way.
    const Case cases[] = {
        {{"Normal", "Quiet"}, {1, 3}, -15.0f},
        {{"Normal", "Quiet"}, {-2, 1}, -20.0f},   // a negative weight counts as none
        {{"Quiet", "Quiet"}, {0.5f, 0.5f}, -20.0f},
        {{"Quiet"}, {0}, 0.0f},                   // no positive weight: toward 0
        {{}, {}, 0.0f},
        {{"Normal", "Quiet"}, {std::numeric_limits<float>::quiet_NaN(), 1}, -20.0f},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mixer->TransitionToSnapshots(c.names, c.weights, 0)) << c.musicDB;
        EXPECT_FLOAT_EQ(mixer->GetGroupVolumeDB(music), c.musicDB);
        EXPECT_FLOAT_EQ(mixer->GetGroupVolumeDB(0), 0.0f);
    }
    // Equal weights put the music at -10 dB, a value neither snapshot has by itself, so the check
    // after the refused blends can tell an untouched mix from a changed one.
    ASSERT_TRUE(mixer->TransitionToSnapshots({"Normal", "Quiet"}, {1, 1}, 0));
    LogCapture log;
    EXPECT_FALSE(mixer->TransitionToSnapshots({"Quiet", "Loud"}, {1, 1}, 0));
    // One name with two weights is refused as well, but without a message: the log below holds
    // only the unknown name.
    EXPECT_FALSE(mixer->TransitionToSnapshots({"Quiet"}, {1, 1}, 0));
    EXPECT_TRUE(log.ExpectMessages({"Snapshot name does not exist: Loud"}));
    EXPECT_FLOAT_EQ(mixer->GetGroupVolumeDB(music), -10.0f) << "a refused blend changes nothing";
    // Blends move over mixed audio time like single snapshots.
    ASSERT_TRUE(mixer->TransitionToSnapshots({"Quiet"}, {2}, 0.5f));
    for (int i = 0; i < 15; ++i)
        Frame(1.0 / 60);
    // The one weight of 2 normalises to the whole, so the target is -20, starting from -10. Half
    // the time is near -15, and the bounds leave 2 dB on either side.
    EXPECT_LT(mixer->GetGroupVolumeDB(music), -13.0f);
    EXPECT_GT(mixer->GetGroupVolumeDB(music), -17.0f);
    // One frame more than the 15 still needed, so the blend has certainly ended before the exact
    // comparison.
    for (int i = 0; i < 16; ++i)
        Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(mixer->GetGroupVolumeDB(music), -20.0f);
    DestroyObject(mixer);
}

TEST_F(AudioManagerTest, SnapshotTransitionsFollowTheirCurvesAndARepeatedTargetKeepsItsProgress)
{
    Start();
    AudioMixer* mixer = MusicMixer();
    // Quiet's master volume jumps at the end, its pitch at the start, the music moves linearly.
    mixer->m_Snapshots[1].m_Values = {-10, -20, 2};
    // Types and indices are paired by position: parameter 0 gets the first type, parameter 2 the
    // second. Parameter 1 is not listed and so moves linearly.
    mixer->m_Snapshots[1].m_TransitionTypes = {kMixerTransitionJumpAtEnd, kMixerTransitionJumpAtStart};
    mixer->m_Snapshots[1].m_TransitionIndices = {0, 2};
    ASSERT_NE(mixer->GetMasterChannelGroup(), nullptr);
    ASSERT_TRUE(mixer->TransitionToSnapshot("Quiet", 1.0f));
    // Update is called directly with seconds, so no audio is mixed and each step is an exact share
    // of the one-second transition. A quarter of the way from 0 to -20 is -5.
    mixer->Update(0.25f);
    EXPECT_FLOAT_EQ(mixer->GetParameter(0), 0.0f);
    EXPECT_FLOAT_EQ(mixer->GetParameter(1), -5.0f);
    EXPECT_FLOAT_EQ(mixer->GetParameter(2), 2.0f);
    ASSERT_TRUE(mixer->TransitionToSnapshot("Quiet", 1.0f));   // the same target: progress kept
    mixer->Update(0.25f);
    // Half of the whole way. Had the repeated call started a new transition from -5, a quarter of
    // it would have reached only -8.75.
    EXPECT_FLOAT_EQ(mixer->GetParameter(1), -10.0f);
    mixer->Update(0.5f);
    EXPECT_FLOAT_EQ(mixer->GetParameter(0), -10.0f);
    EXPECT_FLOAT_EQ(mixer->GetParameter(1), -20.0f);
    struct Curve
    {
        uint32_t type;
        float t, value;
    };
    // All go from 0 to 10. Smooth step at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625, so 1.5625,
    // and a time of 2 is held at the end. The jumps differ in where they switch: just after 0, or
    // only at 1. An unknown type stays at the start value.
    const Curve curves[] = {{kMixerTransitionLinear, 0.25f, 2.5f},   {kMixerTransitionSmoothStep, 0.25f, 1.5625f}, {kMixerTransitionSmoothStep, 2, 10},
                            {kMixerTransitionSquared, 0.5f, 2.5f},   {kMixerTransitionSquareRoot, 0.25f, 5},       {kMixerTransitionJumpAtStart, 0, 0},
                            {kMixerTransitionJumpAtStart, 1e-6f, 10}, {kMixerTransitionJumpAtEnd, 0.99f, 0},       {kMixerTransitionJumpAtEnd, 1, 10},
                            {17, 0.5f, 0}};
    for (const Curve& c : curves)
        EXPECT_FLOAT_EQ(MixerTransitionValue(c.type, 0, 10, c.t), c.value) << c.type << " at " << c.t;
    DestroyObject(mixer);
}

TEST_F(AudioManagerTest, AMixerBreakingItsRulesIsRefusedWithTheRuleAndRunsNothing)
{
    Start();
    struct Case
    {
        // The lambdas capture nothing and so convert to plain function pointers. Each one damages
        // a valid mixer in one way, so the rule reported can only come from that damage.
        void (*damage)(AudioMixer&);
        const char* rule;
    };
    const Case cases[] = {
        {[](AudioMixer& m) { m.m_Groups[1].m_Parent = 1; }, "group Music: its parent is not another group of the mixer"},
        {[](AudioMixer& m) { m.m_Groups[0].m_Parent = 1; }, "group Master: its parent is not another group of the mixer"},
        {[](AudioMixer& m) {
             // Music and its copy become each other's parent. Each parent is a valid other group,
             // so only walking up towards the master finds the loop. The copy is renamed first,
             // because two groups of one name would break another rule.
             m.m_Groups.push_back(m.m_Groups[1]);
             m.m_Groups[2].m_Name = "Loop";
             m.m_Groups[1].m_Parent = 2;
             m.m_Groups[2].m_Parent = 1;
         },
         "group Music: its parents do not lead to the master"},
        {[](AudioMixer& m) { m.m_Groups[1].m_Name = "Master"; }, "group 1: a group needs a name of its own"},
        {[](AudioMixer& m) { m.m_Groups[1].m_VolumeIndex = 3; }, "group Music: a parameter index outside the snapshots' values"},
        {[](AudioMixer& m) { m.m_Snapshots[1].m_Values.pop_back(); }, "snapshot Quiet: not one value per mixer parameter"},
        {[](AudioMixer& m) { m.m_Snapshots[0].m_Values[1] = std::numeric_limits<float>::quiet_NaN(); }, "snapshot Normal: a value that is not finite"},
        {[](AudioMixer& m) { m.m_Snapshots[0].m_Values[1] = 30; }, "snapshot Normal: a volume outside -80 to 20 dB"},
        {[](AudioMixer& m) { m.m_Snapshots[0].m_TransitionIndices = {1}; }, "snapshot Normal: not one transition type per transition index"},
        {[](AudioMixer& m) { m.m_Snapshots.clear(); }, "a mixer has at least one snapshot"},
        {[](AudioMixer& m) { m.m_StartSnapshot = 2; }, "the start snapshot is not one of the snapshots"},
        {[](AudioMixer& m) { m.m_Exposed[0].m_Index = 5; }, "exposed MusicVolume: names no parameter"},
        {[](AudioMixer& m) {
             AudioMixerEffectRecord e;
             e.m_Type = 0;
             e.m_Group = 1;
             m.m_Effects = {e};
         },
         "effect 0: type 0 is no effect"},
        {[](AudioMixer& m) {
             AudioMixerEffectRecord e;
             e.m_Type = kMixerEffectSend;
             e.m_Group = 1;
             // The list holds a single effect, so index 4 points past its end.
             e.m_SendTarget = 4;
             m.m_Effects = {e};
         },
         "effect 0: names no effect"},
    };
    for (const Case& c : cases)
    {
        // A new mixer for every case: damage must not pile up, and a refusal is remembered by the
        // mixer it happened to.
        AudioMixer* mixer = MusicMixer();
        c.damage(*mixer);
        EXPECT_EQ(mixer->Validate(), c.rule);
        LogCapture log;
        EXPECT_EQ(mixer->GetGroupChannelGroup(0), nullptr) << c.rule;
        EXPECT_EQ(mixer->GetGroupChannelGroup(0), nullptr) << "refused once, not built again";
        // Two requests were made but only one message may appear, which shows that the second was
        // answered from the remembered refusal.
        EXPECT_TRUE(log.ExpectMessages({std::string("Audio mixer Main cannot run: ") + c.rule}));
        DestroyObject(mixer);
    }
}

namespace
{
// Master, Music and SFX; a send on SFX feeds a unit on Music (Duck Volume or Receive).
AudioMixer* SideChainMixer(int32_t targetType)
{
    AudioMixer* mixer = MusicMixer();
    AudioMixerGroupRecord sfx;
    sfx.m_Name = "SFX";
    sfx.m_Parent = 0;
    // The parameters of MusicMixer take indices 0 to 2, so the new group's volume is 3 and the
    // send's level 4. The effect's own parameters follow from 5.
    sfx.m_VolumeIndex = 3;
    mixer->m_Groups.push_back(sfx);
    AudioMixerEffectRecord target, send;
    target.m_Name = "Target";
    target.m_Type = targetType;
    target.m_Group = 1;
    send.m_Name = "Send";
    send.m_Type = kMixerEffectSend;
    send.m_Group = 2;
    // An index into m_Effects, where the target is stored first. Changing the order of that list
    // would leave the send pointing at itself.
    send.m_SendTarget = 0;
    send.m_WetIndex = 4;
    // Duck: threshold -30 dB, ratio 4, attack 1 ms, release 0.25 s, knee 6 dB.
    const float duck[] = {-30, 4, 0.001f, 0.25f, 0, 6, 1};
    // The first five values: three for MusicMixer's parameters, the SFX volume at 0 dB and the
    // send level at 0 dB, which copies the signal whole.
    std::vector<float> values = {0, 0, 1, 0, 0};
    if (targetType == kMixerEffectDuckVolume)
        for (int k = 0; k < kDuckParameterCount; ++k)
        {
            // The index is taken before the value is added, so it is the position the value is
            // about to get. The duck array must hold at least kDuckParameterCount entries.
            target.m_ParameterIndices.push_back(int32_t(values.size()));
            values.push_back(duck[k]);
        }
    mixer->m_Effects = {target, send};
    // All snapshots get the longer list, since one left short would fail Validate. The music
    // volume is kept aside and put back because it is what tells Normal from Quiet.
    for (AudioMixerSnapshotRecord& s : mixer->m_Snapshots)
    {
        const float musicDB = s.m_Values[1];
        s.m_Values = values;
        s.m_Values[1] = musicDB;
    }
    return mixer;
}
} // namespace

TEST_F(AudioManagerTest, StoredMixerBytesRunWhenWholeAndDamagedOnesAreRefusedOrRunWithoutHarm)
{
    Start();
    AudioMixer* sample = SideChainMixer(kMixerEffectDuckVolume);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The bytes are complete in themselves, so the sample can go before they are read back into
    // other mixers.
    WriteObjectToVector(*sample, bytes);
    DestroyObject(sample);
    ASSERT_FALSE(bytes.empty());
    // Held to the end of the test to take in the messages of the many damaged mixers; its content
    // is not checked.
    LogCapture quiet;
    // Read back whole, by the stream and by its own type tree, the mixer passes its check and mixes.
    EXPECT_TRUE(mixer_bytes_check::ReadAndRun(bytes, 0));
    EXPECT_TRUE(mixer_bytes_check::ReadAndRun(bytes, 2));
    // Bytes written in the machine's own order are read here as if swapped, so the values make
    // little sense. Only getting through it counts, hence the ignored result.
    mixer_bytes_check::ReadAndRun(bytes, 1);
    // Damage: bytes flipped at places a fixed generator picks, some records cut short.
    uint32_t state = 88;
    auto next = [&state] {
        // Unsigned arithmetic wraps, which the generator relies on. With a fixed start the same
        // damage is done on every run, so a failure can be repeated.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after very few steps, so they are dropped before
        // the result is used with a modulus.
        return state >> 8;
    };
    int ran = 0;
    for (int round = 0; round < 300; ++round)
    {
        dynamic_array<uint8_t> damaged = bytes;
        // One to four flips of a single bit each. Two may hit the same bit and cancel, which only
        // leaves that round with less damage.
        for (int k = 0; k < 1 + round % 4; ++k)
            damaged[next() % damaged.size()] ^= uint8_t(1u << (next() % 8));
        // Every seventh round, starting with the first, also loses its tail: at least one byte and
        // at most half of the record.
        if (round % 7 == 0)
            damaged.resize(damaged.size() - 1 - next() % (damaged.size() / 2));
        // The same damaged bytes go through all three readers, so 300 rounds make 900 attempts.
        for (int reader = 0; reader < 3; ++reader)
            ran += mixer_bytes_check::ReadAndRun(damaged, reader) ? 1 : 0;
    }
    EXPECT_GT(ran, 0) << "some damage leaves a mixer that still runs";
    EXPECT_NE(manager->GetAudioSystem(), nullptr);
}

TEST_F(AudioManagerTest, ASendFeedsItsTargetAndDuckVolumeLowersTheMusicUnderTheEffects)
{
    Start();
    audiokit::System* system = manager->GetAudioSystem();
    system->setRecording(true);
    const float centre = std::sqrt(0.5f);
    // Read without waiting for a ramp, unlike the level helper of the snapshot test; the callers
    // run several frames first.
    auto last = [&]() { return system->recorded()[system->recorded().size() - 2] / centre; };
    {
        AudioMixer* mixer = SideChainMixer(kMixerEffectReceive);
        ASSERT_EQ(mixer->Validate(), "");
        audiokit::Channel *music = nullptr, *sfx = nullptr;
        ASSERT_EQ(system->playSound(ConstantSound(*system, 0.25f, 2), mixer->GetGroupChannelGroup(1), false, &music), audiokit::kOk);
        ASSERT_EQ(system->playSound(ConstantSound(*system, 0.5f, 2), mixer->GetGroupChannelGroup(2), false, &sfx), audiokit::kOk);
        music->setUserData(this);
        sfx->setUserData(this);
        for (int i = 0; i < 4; ++i)
            Frame(1.0 / 60);
        // The receive adds what the send copied: the effects twice, the music once.
        EXPECT_NEAR(last(), 0.25f + 2 * 0.5f, 1e-5f);
        music->setUserData(nullptr);
        sfx->setUserData(nullptr);
        // The voices are stopped before the mixer whose groups they play into is destroyed.
        music->stop();
        sfx->stop();
        DestroyObject(mixer);
    }
    {
        AudioMixer* mixer = SideChainMixer(kMixerEffectDuckVolume);
        ASSERT_EQ(mixer->Validate(), "");
        audiokit::Channel *music = nullptr, *sfx = nullptr;
        ASSERT_EQ(system->playSound(ConstantSound(*system, 0.25f, 2), mixer->GetGroupChannelGroup(1), false, &music), audiokit::kOk);
        music->setUserData(this);
        for (int i = 0; i < 4; ++i)
            Frame(1.0 / 60);
        // Checked before any effect plays, so the drop measured further down can only come from
        // the side-chain.
        EXPECT_NEAR(last(), 0.25f, 1e-6f) << "nothing on the side-chain: the music plays as it is";
        ASSERT_EQ(system->playSound(ConstantSound(*system, 0.5f, 2), mixer->GetGroupChannelGroup(2), false, &sfx), audiokit::kOk);
        sfx->setUserData(this);
        for (int i = 0; i < 4; ++i)
            Frame(1.0 / 60);
        // The effects reach the side-chain at the centre pan gain, 0.125 in power, 21 dB over the
        // threshold: beyond the knee ratio 4 gives the music 125^-0.375.
        const float ducked = (last() - 0.5f) / 0.25f;
        // Above the knee, ratio 4 removes three quarters of the excess in decibels. On amplitude
        // rather than power that is half as large an exponent, 0.375, and so a gain of about
        // 0.164.
        EXPECT_NEAR(ducked, std::pow(125.0f, -0.375f), 1e-3f);
        sfx->stop();
        sfx->setUserData(nullptr);
        // 1.5 s is six release times of 0.25 s. The music has then played for 98 frames, about
        // 1.63 s, and its sound lasts 2 s; a longer wait would run past its end.
        for (int i = 0; i < 90; ++i)
            Frame(1.0 / 60);
        EXPECT_NEAR(last(), 0.25f, 1e-4f) << "released once the effects stop";
        music->setUserData(nullptr);
        DestroyObject(mixer);
    }
}

TEST_F(AudioManagerTest, ASilentMixerSuspendsAndASourcePlayingIntoItWakesItsOutputChain)
{
    Start();
    audiokit::System* system = manager->GetAudioSystem();
    AudioMixer* outer = MusicMixer();
    outer->m_EnableSuspend = true;
    AudioMixer* inner = MusicMixer();
    inner->SetName("Inner");
    inner->m_EnableSuspend = true;
    // A group object stands for a group by its mixer and its index there, so outerMusic means
    // group 1 of the outer mixer.
    AudioMixerGroup* outerMusic = CreateObjectFromCode<AudioMixerGroup>();
    outerMusic->m_AudioMixer = outer;
    outerMusic->m_GroupIndex = 1;
    inner->m_OutputGroup = outerMusic;
    // Building the inner mixer has to build the outer one too, since its master is hung under one
    // of the outer mixer's groups.
    ASSERT_NE(inner->GetMasterChannelGroup(), nullptr);
    EXPECT_TRUE(inner->IsSuspended()) << "built with nothing playing";
    EXPECT_TRUE(outer->IsSuspended());
    audiokit::ChannelGroup* parent = nullptr;
    inner->GetMasterChannelGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, outer->GetGroupChannelGroup(1)) << "routed into the other mixer's group";
    // A source starting in the inner mixer wakes both.
    GameObject* go = CreateGameObjectWithComponents("Source", kTransformOnly);
    AudioSource& source = *static_cast<AudioSource*>(AddComponent(*go, ClassID(AudioSource)));
    AudioMixerGroup* innerMusic = CreateObjectFromCode<AudioMixerGroup>();
    innerMusic->m_AudioMixer = inner;
    innerMusic->m_GroupIndex = 1;
    source.SetOutputAudioMixerGroup(innerMusic);
    {
        // Play routes the source before it finds it has nothing to play.
        LogCapture log;
        source.Play(0);
        EXPECT_TRUE(log.ExpectMessages({"Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Source)."}));
    }
    EXPECT_FALSE(inner->IsSuspended());
    EXPECT_FALSE(outer->IsSuspended());
    // Woken, they stay awake until something has played; a second after it ends both sleep again.
    for (int i = 0; i < 80; ++i)
        Frame(1.0 / 60);
    // 80 frames are about 1.33 s, longer than the second of silence that puts a mixer to sleep,
    // and still it is awake because nothing has played since it was woken.
    EXPECT_FALSE(inner->IsSuspended());
    audiokit::Channel* blip = nullptr;
    ASSERT_EQ(system->playSound(ConstantSound(*system, 0.5f, 1), inner->GetGroupChannelGroup(1), false, &blip), audiokit::kOk);
    // Half of the one-second sound.
    for (int i = 0; i < 30; ++i)
        Frame(1.0 / 60);
    EXPECT_FALSE(inner->IsSuspended());
    EXPECT_FALSE(outer->IsSuspended());
    // The level falls to the -80 dB threshold about a second after the end, the countdown too.
    for (int i = 0; i < 150; ++i)
        Frame(1.0 / 60);
    // The 150 frames cover 2.5 s: the last half second of the sound, then two of silence, enough
    // for the level to fall and the countdown to run out.
    EXPECT_TRUE(inner->IsSuspended());
    EXPECT_TRUE(outer->IsSuspended());
    // Without suspension the master stays awake.
    AudioMixer* awake = MusicMixer();
    ASSERT_NE(awake->GetMasterChannelGroup(), nullptr);
    for (int i = 0; i < 80; ++i)
        Frame(1.0 / 60);
    EXPECT_FALSE(awake->IsSuspended());
    // The source goes before the group and the mixer it plays into.
    DestroyGameObjectHierarchy(*go);
    DestroyObject(awake);
    // The mixer the inner one plays into goes: the inner one stays uninitialised.
    DestroyObject(outer);
    EXPECT_FALSE(inner->IsInitialized());
    {
        LogCapture log;
        // A transition does not build the mixer again by itself; it only reports that there is
        // none.
        EXPECT_FALSE(inner->TransitionToSnapshot("Quiet", 0));
        EXPECT_TRUE(log.ExpectMessages({"Mixer is not initialized"}));
    }
    DestroyObject(innerMusic);
    DestroyObject(inner);
    // Destroyed last because the inner mixer's output refers to it.
    DestroyObject(outerMusic);
}

TEST_F(AudioManagerTest, MuteAndSoloHandSilencedGroupsTheMuteGroup)
{
    Start();
    struct Case
    {
        bool masterMute, musicMute, musicSolo;
        bool masterSilenced, musicSilenced;
    };
    const Case cases[] = {
        {false, false, false, false, false},
        {false, true, false, false, true},
        {true, false, false, true, true},   // a muted parent silences its children
        {false, false, true, true, false},  // a soloed child silences the rest, its parent among them
        {true, true, true, true, false},    // solo wins over mute
    };
    for (const Case& c : cases)
    {
        AudioMixer* mixer = MusicMixer();
        // The flags are set before the first request for a group, which is when the mixer is
        // built.
        mixer->m_Groups[0].m_Mute = c.masterMute;
        mixer->m_Groups[1].m_Mute = c.musicMute;
        mixer->m_Groups[1].m_Solo = c.musicSolo;
        // This returns the real master even when it is silenced, which gives the checks below
        // something to compare with.
        audiokit::ChannelGroup* master = mixer->GetMasterChannelGroup();
        ASSERT_NE(master, nullptr);
        audiokit::ChannelGroup* music = nullptr;
        // The only child of the master is the music's real group, found through the kit and not
        // through the mixer's lookup.
        master->getGroup(0, &music);
        // A silenced group is answered with the mute group instead of its own. The real group is
        // still there, but whoever asks where to play is sent elsewhere.
        EXPECT_EQ(mixer->GetGroupChannelGroup(0) != master, c.masterSilenced);
        EXPECT_EQ(mixer->GetGroupChannelGroup(1) != music, c.musicSilenced);
        if (c.musicSilenced)
        {
            EXPECT_EQ(mixer->GetGroupChannelGroup(1)->getName(), "MuteGroup");
        }
        DestroyObject(mixer);
    }
}

TEST_F(AudioManagerTest, ABrokenOrLoopingOutputRoutesToTheDeviceWithAMessage)
{
    Start();
    AudioMixer* a = MusicMixer();
    a->SetName("A");
    AudioMixer* b = MusicMixer();
    b->SetName("B");
    AudioMixerGroup* intoA = CreateObjectFromCode<AudioMixerGroup>();
    intoA->m_AudioMixer = a;
    intoA->m_GroupIndex = 1;
    AudioMixerGroup* intoB = CreateObjectFromCode<AudioMixerGroup>();
    intoB->m_AudioMixer = b;
    intoB->m_GroupIndex = 1;
    AudioMixerGroup* nowhere = CreateObjectFromCode<AudioMixerGroup>();
    nowhere->m_AudioMixer = b;
    // Mixer B has groups 0 and 1 only, so this index names none.
    nowhere->m_GroupIndex = 7;
    // The group a mixer plays into when it has no usable output of its own.
    audiokit::ChannelGroup* device = manager->GetChannelGroup_FX_UseVolume();
    auto parentOf = [](AudioMixer* m) {
        audiokit::ChannelGroup* parent = nullptr;
        m->GetMasterChannelGroup()->getParentGroup(&parent);
        return parent;
    };
    {
        a->m_OutputGroup = nowhere;
        LogCapture log;
        ASSERT_NE(a->GetMasterChannelGroup(), nullptr);
        EXPECT_EQ(parentOf(a), device);
        EXPECT_TRUE(log.ExpectMessages({"Invalid AudioMixerGroup output for mixer: A, routing directly to device output."}));
    }
    // Both runtimes are dropped so that the next request builds and routes the mixers anew with
    // the outputs set below. The checks before have already built A.
    a->DestroyRuntime();
    b->DestroyRuntime();
    {
        // A into B and B into A: B is routed first, so A closes the loop and plays to the device.
        a->m_OutputGroup = intoB;
        b->m_OutputGroup = intoA;
        LogCapture log;
        ASSERT_NE(a->GetMasterChannelGroup(), nullptr);
        EXPECT_EQ(parentOf(b), a->GetGroupChannelGroup(1));
        EXPECT_EQ(parentOf(a), device);
        EXPECT_TRUE(log.ExpectMessages({"Invalid AudioMixerGroup output for mixer: A, routing directly to device output."}));
        // The mix goes on: nothing loops in the kit.
        Frame(1.0 / 60);
    }
    DestroyObject(nowhere);
    DestroyObject(intoB);
    DestroyObject(intoA);
    DestroyObject(b);
    DestroyObject(a);
}

namespace
{
std::vector<uint8_t> RampWav(size_t frames)
{
    std::vector<float> ramp(frames);
    // The values run from 1/1024 to 400/1024 and start again every 400 frames. None is zero, so a
    // block of this ramp cannot be mistaken for silence.
    for (size_t i = 0; i < frames; ++i)
        ramp[i] = float(int(i % 400) + 1) / 1024.0f;
    return audiokit::EncodeWav16(ramp, 1, 48000);
}
} // namespace

TEST_F(AudioManagerTest, ADownloadedClipRefusesATypeItCannotTellOrStreamAndLeavesNoClip)
{
    Start();
    struct Case
    {
        const char* url;
        int type;
        bool stream;
        const char* error;   // null: accepted
    };
    // Type 0 asks for the type to be found from the URL. A dot in a folder name does not count as
    // an extension, capitals do not matter, and a query after the extension is ignored. A tracker
    // file is refused only as a stream, not as a full download.
    const Case cases[] = {
        {"http://host/archive.old/track", 0, true, "Unable to determine the audio type from the URL (http://host/archive.old/track) . Please specify the type."},
        {"http://host/song.xm", 0, true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://host/tune.wav", 14, false, "Streaming of 'wav' on this platform is not supported"},
        {"http://host/tune.OGG", 0, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/tune.Mp3?v=2", 0, true, nullptr},
        {"http://host/song.xm", 0, false, nullptr},
    };
    for (const Case& c : cases)
    {
        DownloadHandlerAudioClip* handler = new DownloadHandlerAudioClip(c.url, 0);
        // The handler starts with our reference and the stream object adds one, so 2 means that
        // nobody else holds it.
        IWWWStream* download = new WebRequestAudioStream(*handler);
        LogCapture log;
        AudioClip* clip = CreateAudioClipFromStream(download, c.stream, false, c.type);
        if (c.error)
        {
            EXPECT_EQ(clip, nullptr) << c.url;
            EXPECT_TRUE(log.ExpectMessages({c.error})) << c.url;
            // The clip let go of its reference: the handler has only ours and the stream's.
            EXPECT_EQ(handler->GetReferenceCount(), 2) << c.url;
        }
        else
        {
            ASSERT_NE(clip, nullptr) << c.url;
            EXPECT_TRUE(clip->IsStreamBacked());
            EXPECT_EQ(handler->GetReferenceCount(), 2) << c.url;   // one stream object, shared by the clip
            DestroyObject(clip);
            // The sound goes with the next update, and the kit's hold on the download with it.
            manager->GetSoundManager()->Update();
        }
        download->Release();
        // With the stream object released too, only our own reference is left, whether the clip
        // was accepted or refused.
        EXPECT_EQ(handler->GetReferenceCount(), 1) << c.url;
        handler->Release();
    }
}

TEST_F(AudioManagerTest, AStreamedDownloadOpensWithItsFirstBytesAndAWholeOneWaitsForItsEnd)
{
    Start();
    // 4800 frames of two bytes behind a header of 44 bytes: 9644 bytes in all.
    const std::vector<uint8_t> wav = RampWav(4800);
    SoundManager* sounds = manager->GetSoundManager();
    ASSERT_NE(sounds, nullptr);
    for (const bool stream : {true, false})
    {
        DownloadHandlerAudioClip* handler = new DownloadHandlerAudioClip("http://host/ramp.wav", 0);
        handler->OnContentLengthKnown(wav.size());
        IWWWStream* download = new WebRequestAudioStream(*handler);
        EXPECT_EQ(download->GetEstimatedSize(), wav.size());
        AudioClip* clip = CreateAudioClipFromStream(download, stream, false, 0);
        // Our reference can go at once: the clip holds its own on the stream object for as long as
        // it needs the data.
        download->Release();
        ASSERT_NE(clip, nullptr);
        // Nothing yet: a stream opens and waits, a whole download has no sound.
        Frame(1.0 / 60);
        sounds->Update();
        // The handle is compared with the loop's flag, so one line checks both rounds: valid for
        // the stream, invalid for the whole download.
        EXPECT_EQ(clip->GetSoundHandle().IsValid(), stream);
        // The header and the first 1000 frames, 2044 bytes. That is enough to open a stream and
        // begin, but far from the announced length.
        handler->OnDataReceived(wav.data(), 44 + 2 * 1000);
        Frame(1.0 / 60);
        sounds->Update();
        if (stream)
        {
            ASSERT_TRUE(clip->GetSoundHandle().IsValid());
            EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoaded);
        }
        else
        {
            // Asking outright for the sound must not bring it forward while data is still missing.
            clip->CreateSoundHandle();
            EXPECT_FALSE(clip->GetSoundHandle().IsValid());
        }
        handler->OnDataReceived(wav.data() + 44 + 2 * 1000, wav.size() - 44 - 2 * 1000);
        handler->OnTransferComplete();
        // The whole download gets its sound from this request, now that the transfer is complete.
        // The streamed clip already has one.
        clip->CreateSoundHandle();
        Frame(1.0 / 60);
        sounds->Update();
        ASSERT_TRUE(clip->GetSoundHandle().IsValid()) << stream;
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoaded) << stream;
        // Destroying the clip closes its sound; the handler ends with our reference alone.
        DestroyObject(clip);
        Frame(1.0 / 60);
        sounds->Update();
        // Release takes several steps: the clip lets go of the sound, the sound manager disposes
        // of it, and the system's update ends the kit's hold on the download. Only then is the
        // count back to ours.
        sounds->FlushDisposedSounds();
        manager->GetAudioSystem()->update();
        EXPECT_EQ(handler->GetReferenceCount(), 1) << stream;
        handler->Release();
    }
}

namespace
{
std::vector<bool> s_ConfigurationCalls;
// The callback is a plain function without a context argument, so the manager it has to call is
// kept here.
AudioManager* s_ReentrantManager = nullptr;
void RecordConfigurationChange(bool deviceWasChanged)
{
    s_ConfigurationCalls.push_back(deviceWasChanged);
}
// Asks for yet another buffer length from inside the notification.
void AskAgainFromTheNotification(bool deviceWasChanged)
{
    s_ConfigurationCalls.push_back(deviceWasChanged);
    AudioManager::OutputConfiguration c = s_ReentrantManager->GetRequestedConfiguration();
    // Switching between 512 and 256 makes every request a real change. Asking for the same length
    // would restart nothing and the recursion would end by itself.
    c.dspBufferSize = c.dspBufferSize == 512 ? 256 : 512;
    s_ReentrantManager->SetRequestedConfiguration(c);
}
} // namespace

TEST_F(AudioManagerTest, ChangedOutputSettingsRestartTheKitAndAPlayingSourceGoesOnWhereItWas)
{
    Start();
    s_ConfigurationCalls.clear();
    manager->SetConfigurationChangedCallback(&RecordConfigurationChange);
    // A one-second clip from a finished download, played by a source.
    const std::vector<uint8_t> wav = RampWav(48000);
    DownloadHandlerAudioClip* handler = new DownloadHandlerAudioClip("http://host/ramp.wav", 0);
    handler->OnContentLengthKnown(wav.size());
    handler->OnDataReceived(wav.data(), wav.size());
    handler->OnTransferComplete();
    IWWWStream* download = new WebRequestAudioStream(*handler);
    AudioClip* clip = CreateAudioClipFromStream(download, false, false, 0);
    download->Release();
    ASSERT_NE(clip, nullptr);
    GameObject* go = CreateGameObjectWithComponents("Source", kTransformOnly);
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ClassID(AudioSource)));
    source->SetClip(clip);
    source->Play(0);
    for (int i = 0; i < 15; ++i)
        Frame(1.0 / 60);   // a quarter second: 12000 frames mixed
    ASSERT_TRUE(source->IsPlaying());
    const int64_t before = source->GetResumePosition();
    // The position moves in steps of the mix, so one block of 1024 is allowed either way.
    EXPECT_NEAR(double(before), 12000.0, 1024.0);
    const uint64_t clock = manager->GetAudioSystem()->dspClock();

    // The same settings again, or only the effects' virtualisation: nothing restarts.
    manager->SetRequestedConfiguration(manager->GetRequestedConfiguration());
    EXPECT_EQ(manager->GetRestartCount(), 0);
    AudioManager::OutputConfiguration c = manager->GetRequestedConfiguration();
    c.dspBufferSize = 512;
    manager->SetRequestedConfiguration(c);
    EXPECT_EQ(manager->GetRestartCount(), 1);
    // The callback has run by the time the request returns. It gets false, because the buffer
    // length changed and the device did not.
    EXPECT_EQ(s_ConfigurationCalls, std::vector<bool>{false});
    unsigned length = 0;
    manager->GetAudioSystem()->getDSPBufferSize(&length, nullptr);
    EXPECT_EQ(length, 512u);
    // The timeline and the source go on.
    EXPECT_EQ(manager->GetAudioSystem()->dspClock(), clock);
    Frame(1.0 / 60);
    manager->GetSoundManager()->Update();
    Frame(1.0 / 60);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GT(source->GetResumePosition(), before);
    // Two frames have run, 1600 samples, plus one block for rounding. A source that had skipped
    // ahead would exceed this, and one started over would fail the check before it.
    EXPECT_LT(source->GetResumePosition(), before + 2 * 800 + 1024);

    // A handler that asks again from inside is served twice more, then refused with the error.
    s_ConfigurationCalls.clear();
    s_ReentrantManager = manager;
    manager->SetConfigurationChangedCallback(&AskAgainFromTheNotification);
    {
        LogCapture log;
        c.dspBufferSize = 256;
        manager->SetRequestedConfiguration(c);
        const std::vector<std::string> messages = log.Messages();
        // Three restarts, each logged, and the refusal of the third notification.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& m) { return m.rfind("Audio: the output restarted", 0) == 0; }), 3);
        EXPECT_EQ(std::count(messages.begin(), messages.end(),
                             "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been "
                             "aborted after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration "
                             "in response to device changes."),
                  1);
    }
    // The request restarts the kit and calls the handler, which asks again; that happens twice.
    // The third restart comes from the second call, and its notification is refused, so there are
    // three restarts but two calls.
    EXPECT_EQ(s_ConfigurationCalls.size(), 2u);
    // One restart from the first half of the test and three from the recursion.
    EXPECT_EQ(manager->GetRestartCount(), 4);
    manager->SetConfigurationChangedCallback(nullptr);
    DestroyGameObjectHierarchy(*go);
    DestroyObject(clip);
    handler->Release();
}

// A restart tells its handlers whether the mix now goes elsewhere: another output or another mix file.
TEST_F(AudioManagerTest, ARestartOntoAnotherOutputTellsTheHandlersTheDeviceChanged)
{
    Start();
    s_ConfigurationCalls.clear();
    manager->SetConfigurationChangedCallback(&RecordConfigurationChange);
    const std::string folder = ::testing::TempDir() + "orvan_restart_mix_" + std::to_string(::getpid()) + "_";
    struct Step
    {
        const char* file;   // the mix file, or none: no sound
        int buffer;
        bool changed;
    };
    // The buffer length changes in every step, since a request that changes nothing does not
    // restart the kit. What varies is whether the file differs from the step before: staying on
    // a.wav is no device change, while leaving a file for no file is one.
    const Step steps[] = {{"", 512, false}, {"a.wav", 256, true}, {"a.wav", 512, false}, {"b.wav", 256, true}, {"", 512, true}};
    AudioOutputOptions options = GetAudioOutputOptions();
    AudioManager::OutputConfiguration c = manager->GetRequestedConfiguration();
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const Step& step = steps[i];
        options.wavPath = *step.file ? folder + step.file : std::string();
        // The options are read when the kit restarts, so the path has to be set before the
        // configuration is requested.
        SetAudioOutputOptions(options);
        c.dspBufferSize = step.buffer;
        manager->SetRequestedConfiguration(c);
        // Stops at the first step that did not notify exactly once, so back() below is always the
        // answer to this step.
        ASSERT_EQ(s_ConfigurationCalls.size(), i + 1) << "step " << i;
        EXPECT_EQ(s_ConfigurationCalls.back(), step.changed) << "step " << i << ": " << step.file << " at " << step.buffer;
    }
    EXPECT_EQ(manager->GetRestartCount(), int(std::size(steps)));
    manager->SetConfigurationChangedCallback(nullptr);
    std::remove((folder + "a.wav").c_str());
    std::remove((folder + "b.wav").c_str());
}

// The kit's device list changes: the stored driver is selected again and scripts hear of a device
// change, or, when it cannot be, the warning names the kit's error and the next update restarts the kit.
TEST_F(AudioManagerTest, ADeviceListChangeSelectsTheStoredDriverAgainOrRestartsTheKitWithTheWarning)
{
    // A failed assertion returns from the test early. The destructor puts the device list back
    // even then, so later tests find the usual one.
    struct DevicesBack
    {
        ~DevicesBack() { audiokit::ResetStandInOutputDevices(); }
    } devicesBack;
    Start();
    s_ConfigurationCalls.clear();
    manager->SetConfigurationChangedCallback(&RecordConfigurationChange);
    const std::string warning = "Default audio device was changed, but the audio system failed to initialize it (Error initializing output "
                                "device. ). Attempting to reset sound system.";
    // The steps hold a pointer to this buffer, not a copy. It is filled inside the loop, just
    // before the selection that needs it.
    uint8_t headphones[16];
    struct Step
    {
        std::vector<audiokit::StandInDevice> devices;
        const uint8_t* select;   // a driver chosen before the change (slot 17), or none
        bool warned;
        int driver;   // the kit's driver afterwards
    };
    const Step steps[] = {
        // Plugged in beside the default: driver 0 is taken again.
        {{{"Orvan software output", false}, {"Headphones", false}}, nullptr, false, 0},
        // Driver 0 cannot become the output now: a warning, then a restart.
        {{{"Speakers", true}, {"Headphones", false}}, nullptr, true, 0},
        // A chosen device that moved in the list is found again by its identifier.
        {{{"Speakers", false}, {"Docked", false}, {"Headphones", false}}, headphones, false, 2},
        // The chosen device unplugged: no device of its identifier.
        {{{"Speakers", false}}, headphones, true, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        if (step.select)
        {
            // Headphones are put at position 1 first, and their identifier is read there. The
            // step's own list then moves them to position 2 or leaves them out.
            audiokit::SetStandInOutputDevices({{"Speakers", false}, {"Headphones", false}});
            Frame(1.0 / 60);
            ASSERT_EQ(manager->GetAudioSystem()->getDriverInfo(1, nullptr, headphones), audiokit::kOk);
            ASSERT_TRUE(manager->SelectOutputDriver(headphones));
            Frame(1.0 / 60);
            // The preparation has caused notifications of its own, which must not be counted for
            // the step.
            s_ConfigurationCalls.clear();
        }
        // Restarts add up over the steps, so each is measured against the count at its start.
        const int restarts = manager->GetRestartCount();
        LogCapture log;
        audiokit::SetStandInOutputDevices(step.devices);
        // One update has to do it all: notice the new list, try the driver and, if that fails,
        // warn and restart the kit.
        Frame(1.0 / 60);
        if (step.warned)
            EXPECT_TRUE(log.ExpectRecords({{warning, kLogTypeWarning}, {"Audio: the output restarted at sample " +
                                                                              std::to_string(manager->GetAudioSystem()->dspClock()) +
                                                                              ", 0 of 0 sources playing on",
                                                                          kLogTypeLog}}));
        else
            EXPECT_TRUE(log.ExpectNothing());
        EXPECT_EQ(manager->GetRestartCount(), restarts + (step.warned ? 1 : 0));
        EXPECT_FALSE(manager->IsResetRequested());
        // Scripts are told exactly once and with true, whether the driver was simply selected
        // again or the kit had to restart.
        EXPECT_EQ(s_ConfigurationCalls, std::vector<bool>{true});
        s_ConfigurationCalls.clear();
        int driver = -1;
        ASSERT_NE(manager->GetAudioSystem(), nullptr);
        manager->GetAudioSystem()->getDriver(&driver);
        EXPECT_EQ(driver, step.driver);
        // Heard once: the next frame has nothing to tell.
        Frame(1.0 / 60);
        EXPECT_TRUE(s_ConfigurationCalls.empty());
    }
    // No device at all: nothing happens.
    {
        LogCapture log;
        audiokit::SetStandInOutputDevices({});
        Frame(1.0 / 60);
        EXPECT_TRUE(log.ExpectNothing());
        EXPECT_TRUE(s_ConfigurationCalls.empty());
    }
    // The kit's other callbacks: a command with a second datum is refused, anything else is accepted.
    int datum = 0;
    EXPECT_EQ(AudioKitSystemCallback(manager->GetAudioSystem(), audiokit::kSystemCallbackCommand, nullptr, nullptr, nullptr), audiokit::kOk);
    EXPECT_EQ(AudioKitSystemCallback(manager->GetAudioSystem(), audiokit::kSystemCallbackCommand, &datum, &datum, nullptr),
              audiokit::kErrInvalidParam);
    // The same two data that a command is refused for are accepted here, because the rule applies
    // to that one kind of callback only.
    EXPECT_EQ(AudioKitSystemCallback(manager->GetAudioSystem(), 3, &datum, &datum, nullptr), audiokit::kOk);
    manager->SetConfigurationChangedCallback(nullptr);
}

TEST_F(AudioManagerTest, ARestartKeepsAWaitingStartWaitingAndAPausedSourcePaused)
{
    Start();
    const std::vector<uint8_t> wav = RampWav(48000);
    DownloadHandlerAudioClip* handler = new DownloadHandlerAudioClip("http://host/ramp.wav", 0);
    handler->OnContentLengthKnown(wav.size());
    handler->OnDataReceived(wav.data(), wav.size());
    handler->OnTransferComplete();
    IWWWStream* download = new WebRequestAudioStream(*handler);
    AudioClip* clip = CreateAudioClipFromStream(download, false, false, 0);
    download->Release();
    ASSERT_NE(clip, nullptr);
    // One source waits for its start at 1 s, one plays and is paused, one is asked to start at 2 s
    // in the frame of the restart itself.
    AudioSource* sources[3] = {};
    GameObject* objects[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        objects[i] = CreateGameObjectWithComponents("Source", kTransformOnly);
        sources[i] = static_cast<AudioSource*>(AddComponent(*objects[i], ClassID(AudioSource)));
        sources[i]->SetClip(clip);
    }
    // Play takes a time on the audio clock, so 1.0 means sample tick 48000 and not one second from
    // this call.
    sources[0]->Play(1.0);
    sources[1]->Play(0);
    for (int i = 0; i < 10; ++i)
        Frame(1.0 / 60);
    sources[1]->Pause();
    Frame(1.0 / 60);
    const uint64_t clock = manager->GetAudioSystem()->dspClock();
    // The clock must still be short of the first source's start, or the test would compare a voice
    // that already plays.
    ASSERT_LT(clock, 48000u);
    const AudioSource::ResumeState paused = sources[1]->GetResumeState(clock);
    ASSERT_EQ(paused.kind, AudioSource::ResumeState::kPaused);
    EXPECT_GT(paused.position, 0u);
    // No frame runs between this and the restart, so the request has to survive without the kit
    // ever having mixed the source.
    sources[2]->Play(2.0);

    AudioManager::OutputConfiguration c = manager->GetRequestedConfiguration();
    c.dspBufferSize = 512;
    manager->SetRequestedConfiguration(c);
    ASSERT_EQ(manager->GetRestartCount(), 1);
    for (int i = 0; i < 5; ++i)
        Frame(1.0 / 60);
    const uint64_t after = manager->GetAudioSystem()->dspClock();
    ASSERT_LT(after, 48000u);
    struct Expected
    {
        AudioSource::ResumeState::Kind kind;
        uint64_t startTick;
        uint64_t position;
    };
    // Waiting sources keep their absolute ticks, 1 s and 2 s at 48000, and are not moved by the
    // restart. The paused one has no start tick and keeps its position to the sample.
    const Expected expected[3] = {{AudioSource::ResumeState::kWaiting, 48000, 0},
                                  {AudioSource::ResumeState::kPaused, 0, paused.position},
                                  {AudioSource::ResumeState::kWaiting, 96000, 0}};
    for (int i = 0; i < 3; ++i)
    {
        const AudioSource::ResumeState state = sources[i]->GetResumeState(after);
        EXPECT_EQ(state.kind, expected[i].kind) << "source " << i;
        EXPECT_EQ(state.startTick, expected[i].startTick) << "source " << i;
        EXPECT_EQ(state.position, expected[i].position) << "source " << i;
        EXPECT_FALSE(sources[i]->IsPlaying() && expected[i].kind == AudioSource::ResumeState::kPaused) << "source " << i;
    }
    // The waiting one is silent until its tick: its voice has not moved.
    EXPECT_EQ(sources[0]->GetResumePosition(), 0);
    for (GameObject* go : objects)
        DestroyGameObjectHierarchy(*go);
    DestroyObject(clip);
    handler->Release();
}

namespace
{
int s_PluginAsks = 0;
int CountedKitUnits(const audiokit::PluginEffect* const** units)
{
    ++s_PluginAsks;
    // The kit's own list of units is passed on unchanged, so counting does not influence what the
    // mixer finds.
    return audiokit::GetEffectPluginUnits(units);
}
} // namespace

TEST_F(AudioManagerTest, AMixerAsksThePluginsForTheirUnitsOncePerBuildAndNamesOneNotFound)
{
    Start();
    RegisterAudioEffectPlugin(&CountedKitUnits);
    AudioMixer* mixer = MusicMixer();
    AudioMixerEffectRecord gain;
    gain.m_Name = "Gain";
    gain.m_Type = kMixerEffectPluginBase;
    gain.m_PluginName = "Orvan Gain";
    // One effect on the master and two on the music, all of the same plugin, so asking once per
    // effect would show as 3.
    for (int group : {0, 1, 1})
    {
        gain.m_Group = group;
        mixer->m_Effects.push_back(gain);
    }
    ASSERT_EQ(mixer->Validate(), "");
    // Registering or validating may have asked already; the counter starts from zero right before
    // the build it is to measure.
    s_PluginAsks = 0;
    ASSERT_TRUE(mixer->EnsureInitialized());
    EXPECT_EQ(s_PluginAsks, 1) << "three plugin effects, one refresh";
    DestroyObject(mixer);

    mixer = MusicMixer();
    gain.m_PluginName = "Orvan Missing";
    mixer->m_Effects = {gain};
    {
        LogCapture log;
        mixer->EnsureInitialized();
        EXPECT_TRUE(log.ExpectMessages({"Audio effect Orvan Missing could not be found. Check that the project contains the correct native audio "
                                        "plugin libraries and that the importer settings are set up correctly."}));
    }
    DestroyObject(mixer);
    UnregisterAudioEffectPlugin(&CountedKitUnits);
    // The refresh after the removal rebuilds the registry without the counting function, so later
    // tests do not see it.
    AudioEffectRegistry::Refresh();
}

namespace
{
// A legacy download whose bytes, headers and end the case decides; its whole copies and ranged reads are counted.
class ScriptedDownload : public WWW
{
public:
    explicit ScriptedDownload(const std::string& url) : WWW(url) {}
    bool IsDone() override { return done; }
    bool GetError(std::string*) const override { return false; }
    std::vector<uint8_t> CopyData() const override
    {
        // The counters are mutable because the methods they count are const.
        ++copies;
        return bytes;
    }
    size_t GetSize() const override { return bytes.size(); }
    size_t ReadData(uint64_t at, void* out, size_t size) const override
    {
        ++ranges;
        // The size is cut to what has arrived: of 5 bytes, a read of 8 at position 3 gets 2. A
        // position at or past the end gives 0 and nothing is copied, which also keeps the
        // subtraction from going below zero.
        const size_t n = at < bytes.size() ? std::min(size, bytes.size() - size_t(at)) : 0;
        if (n)
            std::memcpy(out, bytes.data() + at, n);
        rangeBytes += n;
        return n;
    }
    std::string GetResponseHeaders() const override { return headers; }
    float GetProgress() override { return done ? 1.0f : 0.5f; }
    float GetUploadProgress() const override { return 1.0f; }
    void Cancel() override {}
    void WaitUntilDone() override {}
    std::vector<uint8_t> bytes;
    std::string headers;
    bool done = false;
    mutable int copies = 0;
    mutable int ranges = 0;
    mutable size_t rangeBytes = 0;

protected:
    // Protected, so a download cannot be deleted or put on the stack; it ends when its last
    // reference is released.
    ~ScriptedDownload() override = default;
};
} // namespace

TEST_F(AudioManagerTest, ALegacyDownloadAnnouncesItsHeadersLengthAndReadsOnlyTheRangeAskedFor)
{
    struct Case
    {
        const char* headers;
        uint64_t size;
    };
    // The header's name is matched without regard to case, and spaces before the number are
    // skipped. A negative length, one that does not fit, or none at all gives 0, the answer for an
    // unknown size.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\nContent-Type: audio/wav\ncontent-LENGTH: 9644\n", 9644},
        {"Content-Length:   12\r\n", 12},
        {"Content-Length: 99999999999999999999999\n", 0},   // beyond 64 bits: not trusted
        {"Content-Length: -5\n", 0},
        {"Content-Type: audio/wav\n", 0},
    };
    for (const Case& c : cases)
    {
        ScriptedDownload* download = new ScriptedDownload("http://host/tune.wav");
        download->headers = c.headers;
        IWWWStream* stream = new WWWAudioStream(*download);
        // The stream object takes its own reference on the download and gives it back when
        // released.
        EXPECT_EQ(download->GetReferenceCount(), 2);
        EXPECT_EQ(stream->GetEstimatedSize(), c.size) << c.headers;
        stream->Release();
        EXPECT_EQ(download->GetReferenceCount(), 1);
        download->Release();
    }
    ScriptedDownload* download = new ScriptedDownload("http://host/tune.wav");
    IWWWStream* stream = new WWWAudioStream(*download);
    // The bytes arrive after the stream was made, and another follows between two reads. Each read
    // has to look at the download as it is at that moment.
    download->bytes = {1, 2, 3, 4};
    uint8_t out[8] = {};
    EXPECT_EQ(stream->Read(1, out, 2), 2u);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(stream->Read(0, out, 4), 4u);
    download->bytes.push_back(5);
    EXPECT_EQ(stream->Read(3, out, 8), 2u);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(stream->Read(9, out, 8), 0u);
    // Each read took its own range of the download and never a copy of all of it.
    EXPECT_EQ(download->copies, 0);
    EXPECT_EQ(download->ranges, 4);
    // The four reads got 2, 4, 2 and 0 bytes.
    EXPECT_EQ(download->rangeBytes, 8u);
    download->done = true;
    EXPECT_EQ(stream->GetEstimatedSize(), 5u) << "a finished download is what arrived";
    stream->Release();
    download->Release();
}

TEST_F(AudioManagerTest, TheModulesClipFromALegacyDownloadStreamsItOrLeavesNothingWhenRefused)
{
    Start();
    IAudio* module = CreateAudioModule();
    const std::vector<uint8_t> wav = RampWav(4800);
    ScriptedDownload* download = new ScriptedDownload("http://host/ramp.wav");
    download->headers = "Content-Length: " + std::to_string(wav.size()) + "\n";
    // The header and 1000 of the 4800 frames, while the announced length is that of the whole
    // file. The download is never marked as done in this test.
    download->bytes.assign(wav.begin(), wav.begin() + 44 + 2 * 1000);
    AudioClip* clip = module->CreateAudioClipFromWWW(download, true, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsStreamBacked());
    EXPECT_EQ(clip->GetName(), std::string("http://host/ramp.wav"));
    Frame(1.0 / 60);
    manager->GetSoundManager()->Update();
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoaded) << "playable from its first bytes";
    EXPECT_GT(download->GetReferenceCount(), 1);
    DestroyObject(clip);
    Frame(1.0 / 60);
    manager->GetSoundManager()->Update();
    manager->GetSoundManager()->FlushDisposedSounds();
    manager->GetAudioSystem()->update();
    EXPECT_EQ(download->GetReferenceCount(), 1) << "the clip and its sound let go of the download";

    ScriptedDownload* untyped = new ScriptedDownload("http://host/track");
    {
        LogCapture log;
        EXPECT_EQ(module->CreateAudioClipFromWWW(untyped, true, false, 0), nullptr);
        EXPECT_TRUE(log.ExpectMessages({"Unable to determine the audio type from the URL (http://host/track) . Please specify the type."}));
    }
    // A refusal must give back every reference taken on the way, leaving ours alone.
    EXPECT_EQ(untyped->GetReferenceCount(), 1);
    EXPECT_EQ(module->CreateAudioClipFromWWW(nullptr, true, false, 0), nullptr);
    untyped->Release();
    download->Release();
    DestroyAudioModule(module);
}

TEST_F(AudioManagerTest, ADownloadedClipWhoseSoundCannotBeMadeSaysSoOnceAndCopiesNothingAgain)
{
    Start();
    // Repeated filler with no wave header, so the download completes but no sound can be made of
    // it.
    const std::vector<uint8_t> junk(4000, 0x5a);
    DownloadHandlerAudioClip* handler = new DownloadHandlerAudioClip("http://host/junk.wav", 0);
    handler->OnContentLengthKnown(junk.size());
    handler->OnDataReceived(junk.data(), junk.size());
    handler->OnTransferComplete();
    IWWWStream* download = new WebRequestAudioStream(*handler);
    LogCapture log;
    // The clip tries once as it is made, then on every ask.
    AudioClip* clip = CreateAudioClipFromStream(download, false, false, 0);
    download->Release();
    ASSERT_NE(clip, nullptr);
    for (int i = 0; i < 3; ++i)
        clip->CreateSoundHandle();
    EXPECT_FALSE(clip->GetSoundHandle().IsValid());
    const std::vector<std::string> messages = log.Messages();
    // Only the beginning of the message is compared. Creating the clip and the three requests make
    // four attempts, of which just the first may log.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("Error: Cannot create the sound of 'http://host/junk.wav'", 0) == 0; }),
              1);
    DestroyObject(clip);
    handler->Release();
}

TEST(AudioKitMemoryRoute, TheKitsTypeChoosesTheLabelByItsLowSixteenBits)
{
    // The low 16 bits are compared as a number and not tested as flags: 3, 5 and 9 contain the
    // bits of 1, 4 and 8 and still get the general label. 0x10004 counts as 4, and 0xFFFF0001 as
    // 1.
    const struct
    {
        unsigned type;
        MemoryLabel label;
    } cases[] = {{0, kMemFMOD},          {1, kMemFMODStream},        {2, kMemFMODStream}, {3, kMemFMOD},
                 {4, kMemFMODSample},    {0x10004, kMemFMODSample}, {5, kMemFMOD},       {7, kMemFMOD},
                 {8, kMemFMODExtraDSP},  {9, kMemFMOD},              {0xFFFF0001u, kMemFMODStream}};
    for (const auto& c : cases)
        EXPECT_EQ(AudioKitMemoryLabel(c.type), c.label) << std::hex << c.type;

    // A block moved by a reallocation keeps its label and its count; alignment 16 throughout.
    const int64_t before = AudioKitBlocksLive(kMemFMODExtraDSP);
    // Counts are compared with the value taken before, since blocks from elsewhere may be alive
    // under this label.
    void* p = AudioKitAllocate(24, audiokit::kMemoryExtraDSP, "test");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(AudioKitBlocksLive(kMemFMODExtraDSP), before + 1);
    std::memset(p, 7, 24);
    void* q = AudioKitReallocate(p, 4096, audiokit::kMemoryExtraDSP, "test");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 16, 0u);
    // The last of the 24 bytes written before the move, which shows that the old content was
    // copied to its end.
    EXPECT_EQ(static_cast<unsigned char*>(q)[23], 7);
    EXPECT_EQ(AudioKitBlocksLive(kMemFMODExtraDSP), before + 1);
    AudioKitFree(q, audiokit::kMemoryExtraDSP, "test");
    EXPECT_EQ(AudioKitBlocksLive(kMemFMODExtraDSP), before);
    // None of the kit's blocks may be counted under the general audio label.
    EXPECT_EQ(AudioKitBlocksLive(kMemAudio), 0);
}

TEST_F(AudioManagerTest, TheKitsBlocksAreTheEnginesUnderItsLabelsRisingWithAPlayingClipAndFallingBack)
{
    Start();
    ASSERT_NE(manager->GetAudioSystem(), nullptr);
    // The system, its groups and units are the kit's general blocks.
    EXPECT_GT(AudioKitBlocksLive(kMemFMOD), 0);
    // The kit's own count must equal the sum of the four labels. A block filed under any other
    // label, or allocated past the engine, would break the equality.
    EXPECT_EQ(audiokit::MemoryBlocksLive(), AudioKitBlocksLive(kMemFMOD) + AudioKitBlocksLive(kMemFMODStream) +
                                                AudioKitBlocksLive(kMemFMODSample) + AudioKitBlocksLive(kMemFMODExtraDSP));
    const int64_t samplesBefore = AudioKitBlocksLive(kMemFMODSample);
    const int64_t generalBefore = AudioKitBlocksLive(kMemFMOD);
    // Counted for this thread alone, so the check below also relies on the sample block being
    // allocated on the thread that runs the test.
    const uint64_t sampleAllocations = MemoryManager::GetThreadHeapAllocationCount(kMemFMODSample);

    const std::vector<uint8_t> wav = RampWav(48000);
    DownloadHandlerAudioClip* handler = new DownloadHandlerAudioClip("http://host/ramp.wav", 0);
    handler->OnContentLengthKnown(wav.size());
    handler->OnDataReceived(wav.data(), wav.size());
    handler->OnTransferComplete();
    IWWWStream* download = new WebRequestAudioStream(*handler);
    AudioClip* clip = CreateAudioClipFromStream(download, false, false, 0);
    download->Release();
    ASSERT_NE(clip, nullptr);
    GameObject* go = CreateGameObjectWithComponents("Source", kTransformOnly);
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ClassID(AudioSource)));
    source->SetClip(clip);
    source->Play(0);
    // Six frames are a tenth of the one-second clip, so the voice is still playing when the blocks
    // are counted.
    for (int i = 0; i < 6; ++i)
        Frame(1.0 / 60);
    ASSERT_TRUE(source->IsPlaying());
    // The decoded second is one sample block of the engine's, and the voice a general one.
    EXPECT_EQ(AudioKitBlocksLive(kMemFMODSample), samplesBefore + 1);
    EXPECT_GT(MemoryManager::GetThreadHeapAllocationCount(kMemFMODSample), sampleAllocations);
    // Taken while the voice is alive. The final check asks only for fewer than this, not for a
    // return to the count before.
    const int64_t generalPlaying = AudioKitBlocksLive(kMemFMOD);
    EXPECT_GT(generalPlaying, generalBefore);

    // The source goes first, then the clip it plays, then our reference on the download the clip
    // was made from.
    DestroyGameObjectHierarchy(*go);
    DestroyObject(clip);
    handler->Release();
    // The module's step after the manager's: the released sound goes back to the engine.
    Frame(1.0 / 60);
    manager->GetSoundManager()->Update();
    EXPECT_EQ(AudioKitBlocksLive(kMemFMODSample), samplesBefore);
    // The sound object goes too; the mix keeps the blocks it grew for the voice.
    EXPECT_LT(AudioKitBlocksLive(kMemFMOD), generalPlaying);
}

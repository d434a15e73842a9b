#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/IAudio.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct AudioClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        // The script world's classes (script components, their manager) join the same list.
        InitializeScriptingModuleClasses();
        InitializeAudioModuleClasses();
    }
};
[[maybe_unused]] ::testing::Environment* const s_AudioEnvironment = ::testing::AddGlobalTestEnvironment(new AudioClassesEnvironment);

const char* const kTransformOnly[] = {"Transform", nullptr};
double s_Clock = 0;
double TestClock()
{
    return s_Clock;
}

class AudioManagerTest : public ::testing::Test
{
protected:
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
    manager->SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(manager->GetVolume(), 1.0f);
    manager->CheckConsistency();
    EXPECT_EQ(manager->GetRealVoiceCount(), 32);
    EXPECT_EQ(manager->GetVirtualVoiceCount(), 512);
    EXPECT_EQ(manager->GetSpeakerMode(), 2);
}

TEST_F(AudioManagerTest, TheGroupTreeHangsUnderTheMasterWithItsUnit)
{
    Start();
    ASSERT_NE(manager->GetAudioSystem(), nullptr);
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
    EXPECT_EQ(manager->GetDSPClock(), 800u);
    EXPECT_EQ(g_AudioHostState.dspTick - before, 800u);
    EXPECT_EQ(g_AudioHostState.sampleRate, 48000);
}

TEST_F(AudioManagerTest, PausedTicksPushAnAbsoluteStartBack)
{
    Start();
    audiokit::System* system = manager->GetAudioSystem();
    ASSERT_NE(system, nullptr);
    system->mixTo(1000);
    manager->SetPause(true);
    manager->SetPause(true);   // the same value again changes nothing
    system->mixTo(5000);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetPausedDSPTicks(), 4000u);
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
    manager->SetDisableAudio(true);
    manager->ResetAudioKit();
    EXPECT_EQ(manager->GetAudioSystem(), nullptr);
    EXPECT_EQ(GetAudioKitSystem(), nullptr);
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

TEST_F(AudioManagerTest, AFailedKitCallIsLoggedWithItsCallAndText)
{
    LogCapture log;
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
        source->SetRolloffMode(c.mode);
        source->SetMinDistance(c.minDistance);
        source->SetMaxDistance(c.maxDistance);
        EXPECT_NEAR(source->CalculateRolloff(c.distance), c.gain, 1e-6f) << c.why;
    }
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
    EXPECT_TRUE(log.ExpectMessages({"Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Source)."}));
    DestroyGameObjectHierarchy(*go);
}

namespace
{
AudioMixer* MusicMixer()
{
    AudioMixer* mixer = CreateObjectFromCode<AudioMixer>();
    mixer->SetName("Main");
    AudioMixerGroupRecord master, music;
    master.m_Name = "Master";
    music.m_Name = "Music";
    music.m_Parent = 0;
    mixer->m_Groups = {master, music};
    AudioMixerSnapshotRecord normal, quiet;
    normal.m_Name = "Normal";
    normal.m_VolumesDB = {0, 0};
    quiet.m_Name = "Quiet";
    quiet.m_VolumesDB = {0, -20};
    mixer->m_Snapshots = {normal, quiet};
    AudioMixerExposedRecord exposed;
    exposed.m_Name = "MusicVolume";
    exposed.m_Group = 1;
    mixer->m_Exposed = {exposed};
    return mixer;
}
} // namespace

TEST_F(AudioManagerTest, SnapshotsExposedVolumesAndTransitionsSetTheMixersGroups)
{
    Start();
    audiokit::System* system = manager->GetAudioSystem();
    ASSERT_NE(system, nullptr);
    system->setRecording(true);
    AudioMixer* mixer = MusicMixer();
    ASSERT_EQ(mixer->Validate(), "");
    audiokit::ChannelGroup* music = mixer->GetGroupChannelGroup(mixer->FindGroup("Music"));
    ASSERT_NE(music, nullptr);
    const std::vector<uint8_t> wav = audiokit::EncodeWavFloat(std::vector<float>(48000 * 3, 1.0f), 1, 48000);
    audiokit::CreateSoundInfo info;
    info.length = wav.size();
    audiokit::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), audiokit::kOpenMemory, &info, &sound), audiokit::kOk);
    audiokit::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, music, false, &channel), audiokit::kOk);
    channel->setUserData(this);
    const float centre = std::sqrt(0.5f);
    // The level of the last frame after one more frame of audio.
    auto level = [&]() {
        Frame(1.0 / 60);
        return system->recorded()[system->recorded().size() - 2] / centre;
    };
    EXPECT_NEAR(level(), 1.0f, 1e-6f);
    ASSERT_TRUE(mixer->TransitionToSnapshot("Quiet", 0));
    EXPECT_NEAR(level(), 0.1f, 1e-6f);
    // An exposed volume overrides the snapshot's until it is cleared.
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -6.0f));
    float dB = 0;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", dB));
    EXPECT_EQ(dB, -6.0f);
    EXPECT_NEAR(level(), std::pow(10.0f, -6.0f / 20.0f), 1e-6f);
    ASSERT_TRUE(mixer->ClearFloat("MusicVolume"));
    EXPECT_NEAR(level(), 0.1f, 1e-6f);
    EXPECT_FALSE(mixer->SetFloat("NoSuchName", 0));
    EXPECT_FALSE(mixer->TransitionToSnapshot("NoSuchSnapshot", 0));
    // Back to Normal over 0.5 s of audio: half way after 15 frames, -10 dB.
    ASSERT_TRUE(mixer->TransitionToSnapshot("Normal", 0.5f));
    for (int i = 0; i < 14; ++i)
        Frame(1.0 / 60);
    EXPECT_NEAR(level(), std::pow(10.0f, -10.0f / 20.0f), 1e-4f);
    for (int i = 0; i < 15; ++i)
        Frame(1.0 / 60);
    EXPECT_NEAR(level(), 1.0f, 1e-6f);
    channel->setUserData(nullptr);
    DestroyObject(mixer);
}

TEST_F(AudioManagerTest, AWeightedBlendTargetsTheNormalisedSumOfItsSnapshots)
{
    Start();
    AudioMixer* mixer = MusicMixer();
    const int music = mixer->FindGroup("Music");
    ASSERT_NE(mixer->GetGroupChannelGroup(music), nullptr);
    struct Case
    {
        std::vector<std::string> names;
        std::vector<float> weights;
        float musicDB;
    };
    const Case cases[] = {
        {{"Normal", "Quiet"}, {1, 3}, -15.0f},
        {{"Normal", "Quiet"}, {-2, 1}, -20.0f},   // a negative weight counts as none
        {{"Quiet", "Quiet"}, {0.5f, 0.5f}, -20.0f},
        {{"Quiet"}, {0}, 0.0f},                   // no positive weight: toward 0 dB
        {{}, {}, 0.0f},
        {{"Normal", "Quiet"}, {std::numeric_limits<float>::quiet_NaN(), 1}, -20.0f},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mixer->TransitionToSnapshots(c.names, c.weights, 0)) << c.musicDB;
        EXPECT_FLOAT_EQ(mixer->GetGroupVolumeDB(music), c.musicDB);
        EXPECT_FLOAT_EQ(mixer->GetGroupVolumeDB(0), 0.0f);
    }
    ASSERT_TRUE(mixer->TransitionToSnapshots({"Normal", "Quiet"}, {1, 1}, 0));
    LogCapture log;
    EXPECT_FALSE(mixer->TransitionToSnapshots({"Quiet", "Loud"}, {1, 1}, 0));
    EXPECT_FALSE(mixer->TransitionToSnapshots({"Quiet"}, {1, 1}, 0));
    EXPECT_TRUE(log.ExpectMessages({"Snapshot name does not exist: Loud"}));
    EXPECT_FLOAT_EQ(mixer->GetGroupVolumeDB(music), -10.0f) << "a refused blend changes nothing";
    // Blends move over mixed audio time like single snapshots.
    ASSERT_TRUE(mixer->TransitionToSnapshots({"Quiet"}, {2}, 0.5f));
    for (int i = 0; i < 15; ++i)
        Frame(1.0 / 60);
    EXPECT_LT(mixer->GetGroupVolumeDB(music), -13.0f);
    EXPECT_GT(mixer->GetGroupVolumeDB(music), -17.0f);
    for (int i = 0; i < 16; ++i)
        Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(mixer->GetGroupVolumeDB(music), -20.0f);
    DestroyObject(mixer);
}

TEST_F(AudioManagerTest, AMixerBreakingItsRulesIsRefusedWithTheRuleAndRunsNothing)
{
    Start();
    struct Case
    {
        void (*damage)(AudioMixer&);
        const char* rule;
    };
    const Case cases[] = {
        {[](AudioMixer& m) { m.m_Groups[1].m_Parent = 1; }, "group Music: its parent is not a group before it"},
        {[](AudioMixer& m) { m.m_Groups[0].m_Parent = 1; }, "group Master: its parent is not a group before it"},
        {[](AudioMixer& m) { m.m_Groups[1].m_Name = "Master"; }, "group 1: a group needs a name of its own"},
        {[](AudioMixer& m) { m.m_Snapshots[1].m_VolumesDB.pop_back(); }, "snapshot Quiet: not one volume per group"},
        {[](AudioMixer& m) { m.m_Snapshots[0].m_VolumesDB[1] = std::numeric_limits<float>::quiet_NaN(); }, "snapshot Normal: a volume outside -80 to 20 dB"},
        {[](AudioMixer& m) { m.m_StartSnapshot = 2; }, "the start snapshot is not one of the snapshots"},
        {[](AudioMixer& m) { m.m_Exposed[0].m_Group = 5; }, "exposed MusicVolume: names no group"},
    };
    for (const Case& c : cases)
    {
        AudioMixer* mixer = MusicMixer();
        c.damage(*mixer);
        EXPECT_EQ(mixer->Validate(), c.rule);
        LogCapture log;
        EXPECT_EQ(mixer->GetGroupChannelGroup(0), nullptr) << c.rule;
        EXPECT_TRUE(log.ExpectMessages({std::string("Audio mixer Main cannot run: ") + c.rule}));
        DestroyObject(mixer);
    }
    EXPECT_EQ(dBToGain(-80.0f), 0.0f);
    EXPECT_EQ(dBToGain(0.0f), 1.0f);
    EXPECT_NEAR(dBToGain(-20.0f), 0.1f, 1e-7f);
}

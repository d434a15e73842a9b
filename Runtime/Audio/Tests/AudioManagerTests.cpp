#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/IAudio.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct AudioClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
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

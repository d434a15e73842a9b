#pragma once
// Slot 3: the project's audio settings and the owner of the audio kit. It starts
// the kit with the settings, builds the fixed group tree every sound plays
// through, keeps the DSP clock and the two pauses, and updates the registered
// sources and listeners once a frame and once a fixed step.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameManager.h"

class AudioSource;
class AudioListener;
class SoundManager;
class AudioMixer;

// Read by effects on the mixing thread (the DSP tick) and by the manager.
struct AudioHostState
{
    uint64_t dspTick = 0;
    uint32_t flags = 0;   // bit 0: updated once; bit 1: the player is paused
    int32_t sampleRate = 0;
    uint32_t dspBufferLength = 0;
};
extern AudioHostState g_AudioHostState;

// How the kit's output is chosen: the player sets it before the managers load.
struct AudioOutputOptions
{
    bool manualClock = false;   // headless: mix what the player's clock made due
    bool device = false;        // a window: the sound device, else nothing
    std::string wavPath;        // -audio-out: the mix into this file
    double (*clock)() = nullptr;   // seconds; absent: the kit's own wall clock
};
void SetAudioOutputOptions(const AudioOutputOptions& options);
const AudioOutputOptions& GetAudioOutputOptions();

// Logs "%s(%d) : Error executing %s (%s)" for a failed kit call; the caller goes on.
void CheckAudioResult(int result, const char* file, int line, const char* call);
#define AUDIO_CHECK(call, file) CheckAudioResult((call), file, __LINE__, #call)

class AudioManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(AudioManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(AudioManager)
public:
    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;

    // The kit while it runs (null with audio disabled or a failed start).
    audiokit::System* GetAudioSystem() const { return m_System && m_Running ? m_System : nullptr; }
    audiokit::ChannelGroup* GetChannelGroup_Master() const { return m_Master; }
    audiokit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_FXIgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_FXUseVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_NoFXIgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_NoFXUseVolume; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    audiokit::DSP* GetMasterDSP() const { return m_MasterDSP; }

    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    uint64_t GetDSPClock() const;
    double GetDSPTime() const;   // seconds
    int GetOutputSampleRate() const;
    uint64_t GetPausedDSPTicks() const { return m_PausedDSPTicks; }
    bool GetPaused(bool ignoresListenerPause) const { return ignoresListenerPause ? m_IsPaused : (m_IsPaused || m_IsListenerPaused); }
    void SetPause(bool paused);
    void SetListenerPause(bool paused);

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    int GetRealVoiceCount() const { return m_RealVoiceCount; }
    int GetVirtualVoiceCount() const { return m_VirtualVoiceCount; }
    int GetSampleRateSetting() const { return m_SampleRate; }
    int GetDSPBufferSizeSetting() const { return m_DSPBufferSize; }
    int GetSpeakerMode() const { return m_DefaultSpeakerMode; }
    const std::string& GetLastError() const { return m_LastErrorText; }
    int GetLastErrorCode() const { return m_LastErrorCode; }

    void AddAudioSource(AudioSource& source);
    void RemoveAudioSource(AudioSource& source);
    void ScheduleSource(AudioSource& source, double time);
    // The same at an exact DSP tick (a start brought back across a restart).
    void ScheduleSourceAtTick(AudioSource& source, uint64_t tick);
    void UnscheduleSource(AudioSource& source);
    void AddAudioListener(AudioListener& listener);
    void RemoveAudioListener(AudioListener& listener);
    AudioListener* GetActiveAudioListener() const { return m_Listeners.empty() ? nullptr : m_Listeners.back(); }
    void UpdateListenerAttributes(const audiokit::Vector& position, const audiokit::Vector& velocity, const audiokit::Vector& up,
                                  const audiokit::Vector& forward);
    void AddAudioMixer(AudioMixer& mixer);
    void RemoveAudioMixer(AudioMixer& mixer);
    // Every source playing into the mixer takes its group again (mute, solo, routing changed).
    void ReattachSourcesOf(AudioMixer& mixer);
    const std::vector<AudioMixer*>& GetAudioMixers() const { return m_Mixers; }
    void StopSources();
    int GetNumOutputDrivers() const;
    bool SelectOutputDriver(const uint8_t* guid);
    // The kit's device list changed: the stored driver is selected again, or the kit restarts
    // at the next update when that fails.
    void OutputDevicesChanged();
    bool IsResetRequested() const { return m_ResetRequested; }
    void SetPreferredOutputDriver(const uint8_t* guid);

    void Update();
    void FixedUpdate();
    // Restarts the kit (the output settings changed): the DSP timeline, the output file
    // and every playing source go on where they were; scripts hear of it afterwards.
    void ResetAudioKit();
    // The five output settings as a script reads and sets them; a change restarts the kit.
    struct OutputConfiguration
    {
        int32_t speakerMode = 2, sampleRate = 0, dspBufferSize = 0, virtualVoices = 512, realVoices = 32;
        bool operator==(const OutputConfiguration& o) const
        {
            return speakerMode == o.speakerMode && sampleRate == o.sampleRate && dspBufferSize == o.dspBufferSize &&
                   virtualVoices == o.virtualVoices && realVoices == o.realVoices;
        }
    };
    OutputConfiguration GetRequestedConfiguration() const;
    // Clamped like stored settings; applied at once (IAudio slot 16's path).
    void SetRequestedConfiguration(const OutputConfiguration& configuration);
    int GetRestartCount() const { return m_RestartCount; }
    // Engine code told after each restart (with whether the device changed), before scripts.
    void SetConfigurationChangedCallback(void (*callback)(bool deviceWasChanged)) { m_ConfigurationCallback = callback; }

    // The tick a start of `time` seconds lands on: 0 at once, negative counted from
    // now, positive an absolute DSP time plus the ticks spent paused.
    uint64_t ScheduledStartTick(double time) const;

private:
    bool InitializeAudioKit();
    bool ConfigureOutput();
    void CloseAudioKit();
    bool CheckInitResult(int result, const char* message);
    void UpdatePauseState();
    void ProcessScheduledSources();
    void InvokeOnAudioConfigurationChanged();
    // SelectOutputDriver with the kit's code of what failed (0: selected).
    int SelectOutputDriverResult(const uint8_t* guid);

    // Settings.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_DopplerFactor = 1.0f;
    int32_t m_DefaultSpeakerMode = 2;
    int32_t m_SampleRate = 0;
    int32_t m_DSPBufferSize = 0;
    int32_t m_VirtualVoiceCount = 512;
    int32_t m_RealVoiceCount = 32;
    core::string m_SpatializerPlugin;
    bool m_DisableAudio = false;
    bool m_VirtualizeEffects = true;

    OutputConfiguration m_ActiveConfiguration;
    bool m_ActiveVirtualizeEffects = true;
    bool m_Restarting = false;
    bool m_NotifyPending = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    // What the mix goes to: the kit's output kind and, for the mix writer, its file.
    int m_OutputKind = -1;
    std::string m_OutputFile;
    int m_NotifyDepth = 0;
    int m_RestartCount = 0;
    void (*m_ConfigurationCallback)(bool) = nullptr;
    float m_ActiveVolume = -1.0f;
    bool m_IsListenerPaused = false;
    bool m_IsPaused = false;
    std::vector<AudioSource*> m_Sources;
    std::vector<AudioListener*> m_Listeners;
    struct Scheduled
    {
        AudioSource* source;
        double time;
        uint64_t tick = 0;   // when set, the start itself
    };
    std::vector<Scheduled> m_Scheduled;
    std::vector<AudioMixer*> m_Mixers;
    // The room of the frame walks' copies, kept from frame to frame.
    std::vector<AudioSource*> m_SourceWalk;
    std::vector<AudioListener*> m_ListenerWalk;
    std::vector<AudioMixer*> m_MixerWalk;
    uint64_t m_MixerClock = 0;   // the DSP clock the mixers last moved on at

    audiokit::System* m_System = nullptr;
    bool m_Running = false;
    audiokit::ChannelGroup* m_Master = nullptr;
    audiokit::ChannelGroup* m_FXIgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_FXUseVolume = nullptr;
    audiokit::ChannelGroup* m_NoFXIgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_NoFXUseVolume = nullptr;
    audiokit::DSP* m_MasterDSP = nullptr;
    SoundManager* m_SoundManager = nullptr;
    std::string m_LastErrorText;
    int m_LastErrorCode = 0;
    uint64_t m_PausedDSPTicks = 0;
    uint64_t m_PauseStart = 0;
    bool m_PauseOpen = false;
    double m_ClockStart = -1;
    // With audio disabled, "-audio-out" still gets a file: silence as long as the mix would be.
    std::FILE* m_SilenceFile = nullptr;
    uint64_t m_SilenceFrames = 0;
    int m_SilenceChannels = 2;
    int m_SilenceRate = 48000;
    void OpenSilenceFile();
    void WriteSilence();
    void CloseSilenceFile();
    uint8_t m_PreferredOutput[16] = {};
    uint8_t m_CurrentOutput[16] = {};
};

// The kit's system callback: a device-list change goes to the loaded manager.
int AudioKitSystemCallback(audiokit::System* system, int type, void* commandData1, void* commandData2, void* user);

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerOrNull();
// The kit of the loaded manager while it runs, else null.
audiokit::System* GetAudioKitSystem();

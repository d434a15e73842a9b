#pragma once
// The component that plays a clip at its game object's place: its own dry and
// wet groups routed into the manager's groups, its main channel and one-shots,
// their 3D attributes, pan, volume and pitch kept up to date every frame, and
// the rolloff the kit asks for every voice it owns.
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtr.h"

class AudioCustomFilter;
class AudioSource;

// A voice of the source: the channel (empty once the kit ended it) and what the source asked of it.
struct AudioSourceVoice
{
    SoundChannel channel;
    float volumeScale = 1.0f;
    bool paused = false;
};

struct AudioCurveKey
{
    float time = 0, value = 0, inSlope = 0, outSlope = 0;
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// A source's distance curve: keys evaluated piecewise linearly, clamped at the ends.
struct AudioSourceCurve
{
    std::vector<AudioCurveKey> m_Curve;
    int32_t m_PreInfinity = 2, m_PostInfinity = 2, m_RotationOrder = 4;
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        transfer.Transfer(m_RotationOrder, "m_RotationOrder");
    }
    float Evaluate(float t) const;
    void Set(std::initializer_list<std::pair<float, float>> keys);
    void ClampSingleKey(float lo, float hi);
};

class AudioSource : public AudioBehaviour
{
    ORVAN_DECLARE_OBJECT(AudioSource, AudioBehaviour)
    ORVAN_DECLARE_SERIALIZE(AudioSource)
public:
    AudioSource(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    // 0 at once; negative: after -time seconds; positive: at that absolute DSP time.
    void Play(double time = 0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop();
    void Pause();
    bool IsPlaying() const;
    bool IsVirtual() const;

    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetStereoPan(float pan);
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    void SetSpatialBlend(float blend);
    float GetSpatialBlend() const { return m_PanLevelCurve.Evaluate(0); }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetClip(AudioClip* clip) { m_AudioClip = clip; }
    AudioClip* GetClip() const { return m_AudioClip; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    void SetOutputGroupOverride(audiokit::ChannelGroup* group) { m_OutputOverride = group; }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group) { m_OutputAudioMixerGroup = group; }
    AudioMixer* GetOutputMixer() const;
    // Into the output group's kit group (the mute group for a silenced one), waking its mixer.
    void UpdateRouting();

    // The gain of the distance to the active listener, by the rolloff mode.
    float CalculateRolloff(float distance) const;
    float GetDistanceAttenuation() const;
    // The reverb send at a normalised distance, in millibels (none when reverb zones are bypassed).
    int CalculateReverbRoomLevel(float t) const;
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    void SetReverbZoneMixCurve(const AudioSourceCurve& curve) { m_ReverbZoneMixCurve = curve; }

    // The manager's calls.
    void StartScheduled(uint64_t startTick);
    void UpdateChannels();
    void FixedUpdateChannels();
    void UpdatePauseState();
    void ReleaseChannels();
    // A channel of this source ended or was stopped while it waited for its sound.
    void OnChannelEnded(SoundChannelInstance* channel);
    // Effects follow whether the voice is real or virtual; the kit runs a virtual voice's units anyway.
    void UpdateEffectActivation() {}
    bool IsMainChannelPending() const;
    // Across a restart of the output: the playing main voice's sample position (-1: not
    // playing), and playing again from such a position.
    int64_t GetResumePosition() const;
    void ResumeAt(uint64_t position);
    // The whole of what a restart must bring back: a voice playing or paused at a position,
    // or one waiting for its start tick (still ahead of `clock`).
    struct ResumeState
    {
        enum Kind
        {
            kNone,
            kPlaying,
            kPaused,
            kWaiting
        } kind = kNone;
        uint64_t position = 0;
        uint64_t startTick = 0;
    };
    ResumeState GetResumeState(uint64_t clock) const;
    void Resume(const ResumeState& state);

protected:
    ~AudioSource() override;

private:
    bool InitializeGroups();
    void ApplyAllSettings(AudioSourceVoice& voice);
    void UpdateChannel3D(AudioSourceVoice& voice);
    void ReleaseVoice(AudioSourceVoice* voice);
    AudioSourceVoice* NewVoice(const SoundChannel& channel);
    // Stops every voice (each channel ends through the kit).
    void StopVoices();
    bool MainPlaying() const;
    bool PlayCustomFilter();
    // The game object's audio filters run on the source's own group, over its sound.
    void AttachCustomFilters();
    void ForgetPlayingFilter();
    Vector3f GetWorldPosition() const;

    AudioSourceCurve m_RolloffCurve;
    AudioSourceCurve m_PanLevelCurve;
    AudioSourceCurve m_SpreadCurve;
    AudioSourceCurve m_ReverbZoneMixCurve;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;
    int32_t m_RolloffMode = kRolloffLogarithmic;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    PPtr<AudioClip> m_AudioClip;
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    bool m_PlayOnAwake = true;

    AudioSourceVoice* m_Main = nullptr;
    AudioCustomFilter* m_PlayingFilter = nullptr;   // without a clip, the filter that plays
    std::vector<std::unique_ptr<AudioSourceVoice>> m_Voices;
    audiokit::ChannelGroup* m_DryGroup = nullptr;
    audiokit::ChannelGroup* m_WetGroup = nullptr;
    audiokit::System* m_GroupSystem = nullptr;
    audiokit::ChannelGroup* m_OutputOverride = nullptr;
    Vector3f m_LastPosition{0, 0, 0};
    bool m_HasLastPosition = false;
    bool m_Paused = true;
    bool m_HasScheduledStart = false;
    uint64_t m_ScheduledStartTick = 0;
    uint64_t m_PauseTime = 0;
};

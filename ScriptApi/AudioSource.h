#pragma once
// OrvanEngine.AudioClip and OrvanEngine.AudioSource: a clip asset, and the
// component that plays clips at its game object. Every call belongs to the main
// thread; from another one it is refused with an error naming the call.
#include <string>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Object.h"

namespace OrvanEngine
{
class AudioClip : public Object
{
public:
    // A clip's sample reader (it fills the array it is given, interleaved) and position setter.
    using PCMReaderCallback = ScriptAction<Ref<Array<float>>>;
    using PCMSetPositionCallback = ScriptAction<int32_t>;
    // A clip of `lengthSamples` frames whose samples the reader writes now, its position set to 0
    // first; null, with the reason logged, for a length, channel count or rate it cannot have.
    static Ref<AudioClip> Create(const std::string& name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream,
                                 const PCMReaderCallback& pcmreadercallback = {}, const PCMSetPositionCallback& pcmsetpositioncallback = {});
    float get_length() const;
    int32_t get_frequency() const;
    int32_t get_channels() const;

    // The engine calls these by name: each calls its callable when one is set, else nothing.
    void InvokePCMReaderCallback_Internal(Ref<Array<float>> data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

private:
    PCMReaderCallback m_PCMReaderCallback;
    PCMSetPositionCallback m_PCMSetPositionCallback;
};

class AudioSource : public Behaviour
{
public:
    void Play();
    // Starts after `delay` seconds of audio time.
    void PlayDelayed(float delay);
    // Starts exactly at that audio time (seconds), on the DSP clock.
    void PlayScheduled(double time);
    void PlayOneShot(const Ref<AudioClip>& clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    bool get_isPlaying() const;
    bool get_isVirtual() const;
    float get_volume() const;
    void set_volume(float value);
    float get_pitch() const;
    void set_pitch(float value);
    float get_spatialBlend() const;
    void set_spatialBlend(float value);
    bool get_loop() const;
    void set_loop(bool value);
    Ref<AudioClip> get_clip() const;
    void set_clip(const Ref<AudioClip>& value);
};

class AudioMixerSnapshot;

// A mixer asset: its snapshots by name and its exposed volumes (dB).
class AudioMixer : public Object
{
public:
    // The mixer's first snapshot of exactly that name, or null.
    Ref<AudioMixerSnapshot> FindSnapshot(const std::string& name);
    // Toward the weighted blend of the snapshots; raises ArgumentException for a null
    // snapshot, one of another mixer, or arrays of different lengths, changing nothing.
    void TransitionToSnapshots(const Ref<Array<Ref<AudioMixerSnapshot>>>& snapshots, const Ref<Array<float>>& weights, float seconds);
    // False when the mixer has no snapshot of that name.
    bool TransitionToSnapshot(const std::string& snapshot, float seconds);
    // Toward the weighted blend of the named snapshots; raises ArgumentException
    // when the two arrays differ in length.
    bool TransitionToSnapshots(const Ref<Array<Ref<String>>>& snapshots, const Ref<Array<float>>& weights, float seconds);
    bool SetFloat(const std::string& name, float value);
    bool GetFloat(const std::string& name, float& value) const;
    bool ClearFloat(const std::string& name);
};

// One snapshot of a mixer.
class AudioMixerSnapshot : public Object
{
public:
    Ref<AudioMixer> get_audioMixer() const;
    // The mixer moves to this snapshot alone over `seconds` of audio time.
    void TransitionTo(float seconds);
};

void RegisterAudioSourceClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine

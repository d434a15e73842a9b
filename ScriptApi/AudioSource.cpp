/*
 * Connects clips, sources, mixers and snapshots to the engine, with each instance call passing the
 * object itself as first argument. Most methods are a single forwarded call, and returned objects
 * are given their type by WrapperAs. Clips also work in reverse: Create stores two callbacks in
 * the wrapper, and the engine reaches them later through the two Invoke methods registered by
 * name. Mixers are driven either by snapshot names or by snapshot objects, and the latter have to
 * be repacked before the call.
 */
#include "ScriptApi/AudioSource.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
// Builds a clip in two engine steps, construct and then init, with the callbacks stored in
// between.
Ref<AudioClip> AudioClip::Create(const std::string& name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream,
                                 const PCMReaderCallback& pcmreadercallback, const PCMSetPositionCallback& pcmsetpositioncallback)
{
    static InternalCall<Ref<ScriptObject>(const String*, int32_t, int32_t, int32_t, bool)> construct{
        "OrvanEngine.AudioClip::Construct_Internal(System.String,System.Int32,System.Int32,System.Int32,System.Boolean)"};
    static InternalCall<void(const ScriptObject*)> init{"OrvanEngine.AudioClip::Init_Internal()"};
    const Ref<String> text = String::New(name.c_str());
    Ref<AudioClip> clip = detail::WrapperAs<AudioClip>(construct(text.Get(), lengthSamples, channels, frequency, stream));
    // With no clip there is nothing to hold the callbacks, so the null reference goes back to the
    // caller and init is skipped.
    if (clip.IsNullReference())
        return clip;
    // Both callbacks must be in place before init, so that a request for samples or a position
    // change made from then on finds them. Set afterwards, an early one would find an empty
    // callback and do nothing.
    clip->m_PCMReaderCallback = pcmreadercallback;
    clip->m_PCMSetPositionCallback = pcmsetpositioncallback;
    init(clip.Get());
    return clip;
}

void AudioClip::InvokePCMReaderCallback_Internal(Ref<Array<float>> data)
{
    // A copy: a callable changed from inside its own call runs as it was.
    const PCMReaderCallback reader = m_PCMReaderCallback;
    if (reader)
        reader.Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    // Copied for the same reason as the reader above; an empty callback leaves the position change
    // unanswered.
    const PCMSetPositionCallback setter = m_PCMSetPositionCallback;
    if (setter)
        setter.Invoke(position);
}

float AudioClip::get_length() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.AudioClip::get_length()"};
    return ic(this);
}

int32_t AudioClip::get_frequency() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.AudioClip::get_frequency()"};
    return ic(this);
}

int32_t AudioClip::get_channels() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.AudioClip::get_channels()"};
    return ic(this);
}

// The three ways to start share one engine entry whose time argument carries the meaning in its
// sign: 0 starts now, a negative value is a delay, and a positive one is a point on the audio
// clock.
void AudioSource::Play()
{
    static InternalCall<void(const ScriptObject*, double)> ic{"OrvanEngine.AudioSource::Play(System.Double)"};
    ic(this, 0.0);
}

// A delay of 1.5 is sent as -1.5. Zero, negative and NaN delays all fail the comparison and start
// at once.
void AudioSource::PlayDelayed(float delay)
{
    static InternalCall<void(const ScriptObject*, double)> ic{"OrvanEngine.AudioSource::Play(System.Double)"};
    // A negative time counts from now; 0 would start at once.
    ic(this, delay > 0 ? -double(delay) : 0.0);
}

void AudioSource::PlayScheduled(double time)
{
    static InternalCall<void(const ScriptObject*, double)> ic{"OrvanEngine.AudioSource::Play(System.Double)"};
    // A negative time must not get through, because the engine entry would take it for a delay: -3
    // would mean three seconds from now. It is sent as 0 and starts at once.
    ic(this, time < 0 ? 0.0 : time);
}

// Hands the clip over with the call and does not touch the source's own clip through set_clip.
void AudioSource::PlayOneShot(const Ref<AudioClip>& clip, float volumeScale)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, float)> ic{
        "OrvanEngine.AudioSource::PlayOneShot(OrvanEngine.AudioClip,System.Single)"};
    ic(this, clip.Get(), volumeScale);
}

void AudioSource::Stop()
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.AudioSource::Stop()"};
    ic(this);
}

void AudioSource::Pause()
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.AudioSource::Pause()"};
    ic(this);
}

bool AudioSource::get_isPlaying() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.AudioSource::get_isPlaying()"};
    return ic(this);
}

bool AudioSource::get_isVirtual() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.AudioSource::get_isVirtual()"};
    return ic(this);
}

float AudioSource::get_volume() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.AudioSource::get_volume()"};
    return ic(this);
}

// The value is passed on without clamping here, as are pitch and spatial blend.
void AudioSource::set_volume(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.AudioSource::set_volume(System.Single)"};
    ic(this, value);
}

float AudioSource::get_pitch() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.AudioSource::get_pitch()"};
    return ic(this);
}

void AudioSource::set_pitch(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.AudioSource::set_pitch(System.Single)"};
    ic(this, value);
}

float AudioSource::get_spatialBlend() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.AudioSource::get_spatialBlend()"};
    return ic(this);
}

void AudioSource::set_spatialBlend(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.AudioSource::set_spatialBlend(System.Single)"};
    ic(this, value);
}

bool AudioSource::get_loop() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.AudioSource::get_loop()"};
    return ic(this);
}

void AudioSource::set_loop(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.AudioSource::set_loop(System.Boolean)"};
    ic(this, value);
}

Ref<AudioClip> AudioSource::get_clip() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.AudioSource::get_clip()"};
    // The engine returns a plain script object, which WrapperAs turns into a typed clip reference.
    return detail::WrapperAs<AudioClip>(ic(this));
}

void AudioSource::set_clip(const Ref<AudioClip>& value)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.AudioSource::set_clip(OrvanEngine.AudioClip)"};
    ic(this, value.Get());
}

bool AudioMixer::TransitionToSnapshot(const std::string& snapshot, float seconds)
{
    static InternalCall<bool(const ScriptObject*, const String*, float)> ic{"OrvanEngine.AudioMixer::TransitionToSnapshot(System.String,System.Single)"};
    // The script string made from the name is a temporary that lasts until the call returns.
    return ic(this, String::New(snapshot).Get(), seconds);
}

// Takes snapshots by name and reports success; the overload that takes snapshot objects returns
// nothing. Arrays of strings and floats already have the element types the engine entry expects,
// so they go through directly.
bool AudioMixer::TransitionToSnapshots(const Ref<Array<Ref<String>>>& snapshots, const Ref<Array<float>>& weights, float seconds)
{
    static InternalCall<bool(const ScriptObject*, const Array<Ref<String>>*, const Array<float>*, float)> ic{
        "OrvanEngine.AudioMixer::TransitionToSnapshots(System.String[],System.Single[],System.Single)"};
    return ic(this, snapshots.Get(), weights.Get(), seconds);
}

Ref<AudioMixerSnapshot> AudioMixer::FindSnapshot(const std::string& name)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const String*)> ic{"OrvanEngine.Audio.AudioMixer::FindSnapshot(System.String)"};
    return detail::WrapperAs<AudioMixerSnapshot>(ic(this, String::New(name).Get()));
}

void AudioMixer::TransitionToSnapshots(const Ref<Array<Ref<AudioMixerSnapshot>>>& snapshots, const Ref<Array<float>>& weights, float seconds)
{
    static InternalCall<void(const ScriptObject*, const Array<Ref<ScriptObject>>*, const Array<float>*, float)> ic{
        "OrvanEngine.Audio.AudioMixer::TransitionToSnapshots(OrvanEngine.Audio.AudioMixerSnapshot[],System.Single[],System.Single)"};
    // The engine reads the elements as plain objects.
    Ref<Array<Ref<ScriptObject>>> objects;
    if (!snapshots.IsNullReference())
    {
        // The copy keeps length and order, null elements included, so weight i still belongs to
        // snapshot i. A null array is not repacked and reaches the engine as null.
        objects = New<Array<Ref<ScriptObject>>>(snapshots->Length());
        for (int32_t i = 0; i < snapshots->Length(); ++i)
            (*objects)[i] = Ref<ScriptObject>((*snapshots)[i].Get());
    }
    ic(this, objects.Get(), weights.Get(), seconds);
}

// Leads from a snapshot back to its mixer, the opposite way to FindSnapshot.
Ref<AudioMixer> AudioMixerSnapshot::get_audioMixer() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Audio.AudioMixerSnapshot::get_audioMixer()"};
    return detail::WrapperAs<AudioMixer>(ic(this));
}

void AudioMixerSnapshot::TransitionTo(float seconds)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.Audio.AudioMixerSnapshot::TransitionTo(System.Single)"};
    ic(this, seconds);
}

bool AudioMixer::SetFloat(const std::string& name, float value)
{
    static InternalCall<bool(const ScriptObject*, const String*, float)> ic{"OrvanEngine.AudioMixer::SetFloat(System.String,System.Single)"};
    return ic(this, String::New(name).Get(), value);
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const
{
    static InternalCall<bool(const ScriptObject*, const String*, float*)> ic{"OrvanEngine.AudioMixer::GetFloat(System.String,System.Single&)"};
    // The engine writes straight into the caller's variable. Nothing here sets it when the result
    // is false, so the return value has to be tested before the number is used.
    return ic(this, String::New(name).Get(), &value);
}

bool AudioMixer::ClearFloat(const std::string& name)
{
    static InternalCall<bool(const ScriptObject*, const String*)> ic{"OrvanEngine.AudioMixer::ClearFloat(System.String)"};
    return ic(this, String::New(name).Get());
}

void RegisterAudioSourceClasses(ScriptImageBuilder& img)
{
    img.Class<AudioMixer>("OrvanEngine", "AudioMixer", kScriptClassSealed).Base<Object>();
    img.Class<AudioMixerSnapshot>("OrvanEngine.Audio", "AudioMixerSnapshot", kScriptClassSealed).Base<Object>();
    // The two Invoke methods are instance methods, registered with Method and not StaticMethod,
    // because each clip holds its own callbacks. The strings are what the engine looks up and must
    // stay as they are.
    img.Class<AudioClip>("OrvanEngine", "AudioClip", kScriptClassSealed)
        .Base<Object>()
        .Method("InvokePCMReaderCallback_Internal", &AudioClip::InvokePCMReaderCallback_Internal)
        .Method("InvokePCMSetPositionCallback_Internal", &AudioClip::InvokePCMSetPositionCallback_Internal);
    // A source is registered under Behaviour, while clips, mixers and snapshots sit directly under
    // Object.
    img.Class<AudioSource>("OrvanEngine", "AudioSource", kScriptClassSealed).Base<Behaviour>();
}
} // namespace OrvanEngine

// The engine side of the audio script classes. Audio belongs to the main thread:
// a call from another one logs "Function %s may only be called from main thread!"
// with the call's name and does nothing (answering the default).
#include "Runtime/Audio/AudioBindings.h"

#include <algorithm>
#include <vector>


#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDownloadStream.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "ScriptApi/OrvanWebRequest.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::New;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;
using AudioSelf = const ScriptObject*;

// The name is the script-side one and goes into the log message. Callers put this test first in
// their conditions, so that on another thread the native audio object is not used.
bool OnAudioThread(const char* name)
{
    if (Thread::CurrentThreadIsMainThread())
        return true;
    ErrorString(FormatString("Function %s may only be called from main thread!", name).c_str());
    return false;
}

::AudioSource& Src(AudioSelf self)
{
    // Gives a reference, so callers have no null to test. Objects passed as arguments go through
    // ClipArgument instead, where null is an ordinary answer.
    return binding::NativeOf<::AudioSource>(self);
}

::AudioClip* ClipArgument(const ScriptObject* wrapper)
{
    ::Object* native = binding::NativeOrNull(wrapper);
    // A wrapper without a native object and an object of another class both end as null. The class
    // is checked first because static_cast does not check anything itself.
    return native && native->IsDerivedFrom(::AudioClip::kClassID) ? static_cast<::AudioClip*>(native) : nullptr;
}

float AudioClip_get_length(AudioSelf self)
{
    return OnAudioThread("AudioClip.get_length") ? binding::NativeOf<::AudioClip>(self).GetLength() : 0.0f;
}
int32_t AudioClip_get_frequency(AudioSelf self)
{
    return OnAudioThread("AudioClip.get_frequency") ? binding::NativeOf<::AudioClip>(self).GetFrequency() : 0;
}
int32_t AudioClip_get_channels(AudioSelf self)
{
    return OnAudioThread("AudioClip.get_channels") ? binding::NativeOf<::AudioClip>(self).GetChannels() : 0;
}

// A clip script code makes; null, with the reason, for a size it cannot have.
Ref<ScriptObject> AudioClip_Construct_Internal(const String* name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream)
{
    // Construct_Internal and Init_Internal both report themselves as AudioClip.Create.
    if (!OnAudioThread("AudioClip.Create"))
        return Ref<ScriptObject>();
    // The first matching reason wins, so the size test at the end can count on positive numbers.
    // It multiplies in 64 bits, where the product cannot overflow: 2^25 samples in 2 channels make
    // exactly 2^26 and pass, one sample more is refused.
    const char* refused = lengthSamples <= 0 ? "Length of created clip must be larger than 0"
                          : channels <= 0    ? "Number of channels in created clip must be greater than 0"
                          // The kit mixes no more than 32 channels: such a clip would only fail when played.
                          : channels > 32    ? "Number of channels in created clip must be 32 or fewer"
                          : frequency <= 0   ? "Frequency in created clip must be greater than 0"
                          // 2^26 samples (256 MB of floats) at most when read whole: a size is not trusted before
                          // the memory is. A streamed one holds only a window of its frames.
                          : !stream && int64_t(lengthSamples) * int64_t(channels) > (int64_t(1) << 26) ? "The created clip is too large"
                                                                                                        : nullptr;
    if (refused)
    {
        ErrorString(refused);
        return Ref<ScriptObject>();
    }
    ::AudioClip* clip = CreateObjectFromCode<::AudioClip>();
    clip->SetName(name ? binding::UTF8(name).c_str() : "");
    // Sets the clip up without asking the script for sound. A clip that is not streamed is filled
    // by AudioClip_Init_Internal, a streamed one by the pump.
    clip->InitGenerated(lengthSamples, channels, frequency, stream);
    return GetScriptingObjectFor(clip);
}

// The script methods of a clip by name; the clip is given by id and looked up again after each call.
bool InvokeClipPosition(ScriptingClassPtr klass, ScriptObject* target, int32_t position)
{
    ScriptingInvocation invocation(klass, "InvokePCMSetPositionCallback_Internal");
    invocation.object = target;
    invocation.AddInt(position);
    // A class without this callback gives false and nothing is invoked. Both callers go on
    // regardless, since the position call is not needed for reading.
    if (!invocation.method)
        return false;
    invocation.Invoke();
    return true;
}

// The clip's position is set to 0, then its reader writes it block by block. Script code
// may destroy the clip from inside: it is looked up again after every call.
void AudioClip_Init_Internal(AudioSelf self)
{
    if (!OnAudioThread("AudioClip.Create"))
        return;
    // The id is kept instead of a pointer, because every call into the script below may destroy
    // the clip and leave a pointer dangling.
    const InstanceID id = binding::NativeOf<::AudioClip>(self).GetInstanceID();
    ScriptingClassPtr klass = ScriptingClassFromName(nullptr, "OrvanEngine", "AudioClip");
    if (!klass)
        return;
    auto* target = const_cast<ScriptObject*>(self);
    // The position has to be set before the first read, so that the reader starts at the beginning
    // of the clip.
    InvokeClipPosition(klass, target, 0);
    constexpr size_t kBlockFrames = 4096;
    // The loop ends through the returns inside it. The offset counts single floats over all
    // channels, not frames.
    for (size_t at = 0;;)
    {
        auto* clip = dynamic_cast<::AudioClip*>(FindObjectByInstanceID(id));
        // A streamed clip is read while it plays (PumpGeneratedClipStreams).
        if (!clip || clip->IsGeneratedStream())
            return;
        const size_t total = clip->GeneratedSamples().size();
        // At least 1, so that a block is never empty and the loop always moves forward.
        const size_t channels = size_t(std::max(clip->GetChannels(), 1));
        if (at >= total)
            return;
        // 10,000 frames in stereo are 20,000 floats, read as 8192, 8192 and 3616.
        const size_t n = std::min(total - at, kBlockFrames * channels);
        // A new array for each block: one that the script holds on to is not overwritten by the
        // next.
        Ref<Array<float>> data = New<Array<float>>(static_cast<int32_t>(n));
        ScriptingInvocation read(klass, "InvokePCMReaderCallback_Internal");
        read.object = target;
        read.AddArray(data.Get());
        if (!read.method)
            return;
        read.Invoke();
        clip = dynamic_cast<::AudioClip*>(FindObjectByInstanceID(id));
        // The reader may have destroyed the clip or changed its size. Without this test the copy
        // below could run past the end of either buffer.
        if (!clip || clip->GeneratedSamples().size() != total || data->Length() != static_cast<int32_t>(n))
            return;
        std::copy(data->begin(), data->begin() + n, clip->GeneratedSamples().begin() + std::ptrdiff_t(at));
        at += n;
    }
}

std::vector<InstanceID>& StreamedClips()
{
    // Holds ids, not pointers, so a destroyed clip can stay listed until the pump drops it. There
    // is no lock, so registering and pumping must happen on the same thread.
    static std::vector<InstanceID> clips;
    return clips;
}
} // namespace

void RegisterGeneratedClipStream(InstanceID clip)
{
    std::vector<InstanceID>& clips = StreamedClips();
    // A clip listed twice would be visited twice in one pump, so a repeated registration does
    // nothing.
    if (std::find(clips.begin(), clips.end(), clip) == clips.end())
        clips.push_back(clip);
}

// Asks the sound of each registered clip how much it wants, then calls the clip's script reader
// until that much has been written. A clip that is not ready stays listed and is tried again on
// the next call.
void PumpGeneratedClipStreams()
{
    std::vector<InstanceID>& clips = StreamedClips();
    if (clips.empty())
        return;
    ScriptingClassPtr klass = ScriptingClassFromName(nullptr, "OrvanEngine", "AudioClip");
    // The sound of a clip still there, looked up afresh: script code may have destroyed either.
    auto soundOf = [](InstanceID id) -> audiokit::Sound* {
        // Null stands both for a clip that is gone and for one without a stream sound; the callers
        // treat the two alike.
        auto* clip = dynamic_cast<::AudioClip*>(FindObjectByInstanceID(id));
        return clip ? clip->GetGeneratedStreamSound() : nullptr;
    };
    constexpr unsigned kBlockFrames = 4096;
    // A copy: a reader may make or destroy clips.
    const std::vector<InstanceID> walk = clips;
    for (const InstanceID id : walk)
    {
        auto* clip = dynamic_cast<::AudioClip*>(FindObjectByInstanceID(id));
        if (!clip)
        {
            // The entry is removed from the shared list and not from the copy being walked, so the
            // loop's iterators stay valid.
            clips.erase(std::remove(clips.begin(), clips.end(), id), clips.end());
            continue;
        }
        audiokit::Sound* sound = clip->GetGeneratedStreamSound();
        // Without the sound or the script class the clip is skipped but stays registered.
        if (!sound || !klass)
            continue;
        const int channels = std::max(clip->GetChannels(), 1);
        // The amount wanted is in frames. A restart position of -1 means that the stream goes on
        // from where it was.
        unsigned wanted = 0;
        int64_t restart = -1;
        if (sound->streamWants(&wanted, &restart) != audiokit::kOk)
            continue;
        // Held here: the wrapper outlives a reader that destroys the clip.
        const Ref<ScriptObject> wrapper = GetScriptingObjectFor(clip);
        ScriptObject* target = const_cast<ScriptObject*>(wrapper.Get());
        if (!target)
            continue;
        // The script is told the new position before it is asked for data, or it would go on
        // delivering from the old place. The callback takes a 32-bit int, so a larger position is
        // capped at INT32_MAX.
        if (restart >= 0)
        {
            InvokeClipPosition(klass, target, int32_t(std::min<int64_t>(restart, INT32_MAX)));
            // The callback may have destroyed the clip, and its sound with it, so the old pointer
            // is replaced before it is used again.
            if (!(sound = soundOf(id)))
                continue;
        }
        while (wanted > 0)
        {
            // A demand of 10,000 frames is met in blocks of 4096, 4096 and 1808.
            const unsigned n = std::min(wanted, kBlockFrames);
            // The array holds every channel of a frame, so a block of 4096 stereo frames needs
            // 8192 floats.
            Ref<Array<float>> data = New<Array<float>>(static_cast<int32_t>(size_t(n) * size_t(channels)));
            ScriptingInvocation read(klass, "InvokePCMReaderCallback_Internal");
            read.object = target;
            read.AddArray(data.Get());
            if (!read.method)
                break;
            read.Invoke();
            // Looked up again before the data is written. The break gives up this clip alone; the
            // walk goes on to the next.
            if (!(sound = soundOf(id)))
                break;
            // The count passed here is in frames, while the array length above is frames times
            // channels.
            sound->writeStream(data->begin(), n);
            wanted -= n;
        }
    }
}

namespace
{
void AudioSource_Play(AudioSelf self, double time)
{
    if (OnAudioThread("AudioSource.Play"))
        Src(self).Play(time);
}
void AudioSource_PlayOneShot(AudioSelf self, const ScriptObject* clip, float volumeScale)
{
    if (!OnAudioThread("AudioSource.PlayOneShot"))
        return;
    ::AudioSource& source = Src(self);
    ::AudioClip* native = ClipArgument(clip);
    // Null here also covers a wrapper whose native object is gone or is not a clip. It is a
    // warning and not an exception, so the script carries on.
    if (!native)
    {
        WarningStringObject("PlayOneShot was called with a null AudioClip.", source.GetInstanceID());
        return;
    }
    source.PlayOneShot(*native, volumeScale);
}
void AudioSource_Stop(AudioSelf self)
{
    if (OnAudioThread("AudioSource.Stop"))
        Src(self).Stop();
}
void AudioSource_Pause(AudioSelf self)
{
    if (OnAudioThread("AudioSource.Pause"))
        Src(self).Pause();
}
bool AudioSource_get_isPlaying(AudioSelf self)
{
    return OnAudioThread("AudioSource.get_isPlaying") && Src(self).IsPlaying();
}
bool AudioSource_get_isVirtual(AudioSelf self)
{
    // Off the main thread the answer is true, unlike the other bool getters here, which give
    // false.
    return !OnAudioThread("AudioSource.get_isVirtual") || Src(self).IsVirtual();
}
float AudioSource_get_volume(AudioSelf self)
{
    return OnAudioThread("AudioSource.get_volume") ? Src(self).GetVolume() : 0.0f;
}
void AudioSource_set_volume(AudioSelf self, float value)
{
    if (OnAudioThread("AudioSource.set_volume"))
        Src(self).SetVolume(value);
}
float AudioSource_get_pitch(AudioSelf self)
{
    return OnAudioThread("AudioSource.get_pitch") ? Src(self).GetPitch() : 0.0f;
}
void AudioSource_set_pitch(AudioSelf self, float value)
{
    if (OnAudioThread("AudioSource.set_pitch"))
        Src(self).SetPitch(value);
}
float AudioSource_get_spatialBlend(AudioSelf self)
{
    return OnAudioThread("AudioSource.get_spatialBlend") ? Src(self).GetSpatialBlend() : 0.0f;
}
void AudioSource_set_spatialBlend(AudioSelf self, float value)
{
    if (OnAudioThread("AudioSource.set_spatialBlend"))
        Src(self).SetSpatialBlend(value);
}
bool AudioSource_get_loop(AudioSelf self)
{
    return OnAudioThread("AudioSource.get_loop") && Src(self).GetLoop();
}
void AudioSource_set_loop(AudioSelf self, bool value)
{
    if (OnAudioThread("AudioSource.set_loop"))
        Src(self).SetLoop(value);
}
Ref<ScriptObject> AudioSource_get_clip(AudioSelf self)
{
    if (!OnAudioThread("AudioSource.get_clip"))
        return Ref<ScriptObject>();
    ::AudioClip* clip = Src(self).GetClip();
    return clip ? GetScriptingObjectFor(clip) : Ref<ScriptObject>();
}
void AudioSource_set_clip(AudioSelf self, const ScriptObject* clip)
{
    // A null argument, or one that is not a clip, reaches SetClip as a null pointer.
    if (OnAudioThread("AudioSource.set_clip"))
        Src(self).SetClip(ClipArgument(clip));
}
::AudioMixer& Mixer(AudioSelf self)
{
    return binding::NativeOf<::AudioMixer>(self);
}
bool AudioMixer_TransitionToSnapshot(AudioSelf self, const OrvanEngine::String* name, float seconds)
{
    return OnAudioThread("AudioMixer.TransitionToSnapshot") && Mixer(self).TransitionToSnapshot(binding::UTF8(name).c_str(), seconds);
}
bool AudioMixer_TransitionToSnapshots(AudioSelf self, const OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>* names,
                                      const OrvanEngine::Array<float>* weights, float seconds)
{
    ::AudioMixer& mixer = Mixer(self);
    // A missing list counts as an empty one, so two nulls match each other.
    const int32_t count = names ? names->Length() : 0;
    // The loop below reads the weights by the number of names, so unequal lengths have to be
    // stopped here. This comes before the thread test, so the exception is raised on any thread.
    if ((weights ? weights->Length() : 0) != count)
        OrvanEngine::RaiseArgumentException("Number of items in name and weight lists don't match!");
    if (!OnAudioThread("AudioMixer.TransitionToSnapshots"))
        return false;
    // Names and weights are copied out of the script arrays into native containers, which is what
    // the mixer takes.
    std::vector<std::string> list;
    std::vector<float> values;
    for (int32_t i = 0; i < count; ++i)
    {
        list.push_back(binding::UTF8((*names)[i].Get()));
        values.push_back((*weights)[i]);
    }
    return mixer.TransitionToSnapshots(list, values, seconds);
}
bool AudioMixer_SetFloat(AudioSelf self, const OrvanEngine::String* name, float value)
{
    return OnAudioThread("AudioMixer.SetFloat") && Mixer(self).SetFloat(binding::UTF8(name).c_str(), value);
}
bool AudioMixer_GetFloat(AudioSelf self, const OrvanEngine::String* name, float* value)
{
    float dB = 0;
    const bool found = OnAudioThread("AudioMixer.GetFloat") && Mixer(self).GetFloat(binding::UTF8(name).c_str(), dB);
    // The output is written even on failure, with 0, so the script does not read a leftover
    // number. The return value tells a real 0 dB from a name that was not found.
    if (value)
        *value = found ? dB : 0.0f;
    return found;
}
bool AudioMixer_ClearFloat(AudioSelf self, const OrvanEngine::String* name)
{
    return OnAudioThread("AudioMixer.ClearFloat") && Mixer(self).ClearFloat(binding::UTF8(name).c_str());
}
Ref<ScriptObject> AudioMixer_FindSnapshot(AudioSelf self, const OrvanEngine::String* name)
{
    ::AudioMixer& mixer = Mixer(self);
    if (!OnAudioThread("AudioMixer.FindSnapshot"))
        return Ref<ScriptObject>();
    ::AudioMixerSnapshot* snapshot = mixer.FindSnapshotObject(binding::UTF8(name).c_str());
    return snapshot ? GetScriptingObjectFor(snapshot) : Ref<ScriptObject>();
}
// Every check runs before anything changes: an exception leaves the mixer as it was.
void AudioMixer_TransitionToSnapshotObjects(AudioSelf self, const OrvanEngine::Array<Ref<ScriptObject>>* snapshots,
                                            const OrvanEngine::Array<float>* weights, float seconds)
{
    // The wrappers are turned into ids first and the ids into native objects afterwards; an id of
    // 0 is handled below as a null snapshot.
    std::vector<InstanceID> ids;
    const int32_t count = snapshots ? snapshots->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(ScriptingObjectGetInstanceID((*snapshots)[i].Get()));
    std::vector<std::string> names;
    for (const InstanceID id : ids)
    {
        ::AudioMixerSnapshot* snapshot = id ? dynamic_cast<::AudioMixerSnapshot*>(FindObjectByInstanceID(id)) : nullptr;
        // An empty entry, a destroyed snapshot and an object of another class all end in this one
        // error.
        if (!snapshot)
            OrvanEngine::RaiseArgumentException("null Snapshot passed to AudioMixer.TransitionToSnapshots of AudioMixer '%s'", Mixer(self).GetName());
        // The mixer receives names, not objects. Without this test a snapshot of another mixer
        // would pick this mixer's snapshot of the same name.
        if (snapshot->m_AudioMixer.GetInstanceID() != ScriptingObjectGetInstanceID(self))
            OrvanEngine::RaiseArgumentException("Snapshot '%s' passed to AudioMixer.TransitionToSnapshots is not a snapshot from AudioMixer '%s'",
                                                snapshot->GetName(), Mixer(self).GetName());
        names.push_back(snapshot->GetName());
    }
    // Checked after the snapshots, so when both are wrong the bad snapshot is the one reported.
    // The loop below relies on the lengths being equal.
    if ((weights ? weights->Length() : 0) != count)
        OrvanEngine::RaiseArgumentException("Number of items in name and weight lists don't match!");
    ::AudioMixer& mixer = Mixer(self);
    // Comes after the checks, so wrong arguments raise their exception on any thread.
    if (!OnAudioThread("AudioMixer.TransitionToSnapshots"))
        return;
    std::vector<float> values;
    for (int32_t i = 0; i < count; ++i)
        values.push_back((*weights)[i]);
    mixer.TransitionToSnapshots(names, values, seconds);
}
Ref<ScriptObject> AudioMixerSnapshot_get_audioMixer(AudioSelf self)
{
    ::AudioMixerSnapshot& snapshot = binding::NativeOf<::AudioMixerSnapshot>(self);
    ::AudioMixer* mixer = snapshot.m_AudioMixer;
    // A snapshot whose mixer cannot be found answers with an empty reference.
    return mixer ? GetScriptingObjectFor(mixer) : Ref<ScriptObject>();
}
void AudioMixerSnapshot_TransitionTo(AudioSelf self, float seconds)
{
    ::AudioMixerSnapshot& snapshot = binding::NativeOf<::AudioMixerSnapshot>(self);
    ::AudioMixer* mixer = snapshot.m_AudioMixer;
    // One snapshot at weight 1 takes the same path as a weighted mix of several. Without a mixer
    // nothing happens, and the thread test is not even reached.
    if (mixer && OnAudioThread("AudioMixerSnapshot.TransitionTo"))
        mixer->TransitionToSnapshots({snapshot.GetName()}, {1.0f}, seconds);
}
void AudioSettings_GetConfiguration(int32_t* values)
{
    const AudioManager* manager = GetAudioManagerOrNull();
    // The caller provides room for five ints. On an early return they are left untouched, so
    // whatever the caller put there stands.
    if (!values || !manager || !OnAudioThread("AudioSettings.GetConfiguration"))
        return;
    const AudioManager::OutputConfiguration c = manager->GetRequestedConfiguration();
    // The order is the same as that of the parameters of AudioSettings_Reset; the two must change
    // together with the script side.
    values[0] = c.speakerMode;
    values[1] = c.dspBufferSize;
    values[2] = c.sampleRate;
    values[3] = c.realVoices;
    values[4] = c.virtualVoices;
}
bool AudioSettings_Reset(int32_t speakerMode, int32_t dspBufferSize, int32_t sampleRate, int32_t realVoices, int32_t virtualVoices)
{
    AudioManager* manager = GetAudioManagerOrNull();
    // With audio disabled the requested configuration is not touched and the script gets false.
    if (!manager || manager->IsAudioDisabled() || !OnAudioThread("AudioSettings.Reset"))
        return false;
    AudioManager::OutputConfiguration c;
    c.speakerMode = speakerMode;
    c.dspBufferSize = dspBufferSize;
    c.sampleRate = sampleRate;
    c.realVoices = realVoices;
    c.virtualVoices = virtualVoices;
    manager->SetRequestedConfiguration(c);
    // Success is judged by whether an audio system exists after the new configuration has been
    // requested.
    return manager->GetAudioSystem() != nullptr;
}
double AudioSettings_get_dspTime()
{
    const AudioManager* manager = GetAudioManagerOrNull();
    // The thread test stands first, so a call from the wrong thread is logged even when there is
    // no manager.
    return OnAudioThread("AudioSettings.get_dspTime") && manager ? manager->GetDSPTime() : 0.0;
}
int32_t AudioSettings_get_outputSampleRate()
{
    const AudioManager* manager = GetAudioManagerOrNull();
    return OnAudioThread("AudioSettings.get_outputSampleRate") && manager ? manager->GetOutputSampleRate() : 0;
}
// Finds the native handler behind a script download handler, or raises a null exception, so
// callers always get a usable reference.
DownloadHandlerAudioClip& AudioHandler(AudioSelf self)
{
    const auto* wrapper = static_cast<const OrvanEngine::Networking::DownloadHandler*>(self);
    // The wrapper keeps the native pointer as a number, and 0 means there is none.
    if (!wrapper || wrapper->m_Ptr == 0)
        OrvanEngine::RaiseNullException("%s", "DownloadHandlerAudioClip has already been destroyed");
    // The number is first turned back into the base class pointer and then cast down with a check.
    // Going straight to the derived class would skip both the check and any pointer adjustment.
    DownloadHandler* handler = reinterpret_cast<DownloadHandler*>(wrapper->m_Ptr);
    DownloadHandlerAudioClip* audio = dynamic_cast<DownloadHandlerAudioClip*>(handler);
    if (!audio)
        OrvanEngine::RaiseNullException("%s", "DownloadHandlerAudioClip has already been destroyed");
    return *audio;
}
// The clip is made on the first ask and is the same one after: a streamed clip from
// the first bytes on, any other once the download is done.
Ref<ScriptObject> DownloadHandlerAudioClip_get_audioClip(AudioSelf self)
{
    // Resolved before the thread test, so a destroyed handler raises its exception on any thread.
    DownloadHandlerAudioClip& handler = AudioHandler(self);
    if (!OnAudioThread("DownloadHandlerAudioClip.get_audioClip"))
        return Ref<ScriptObject>();
    // An ask that comes too early, unstreamed and before the download is done, skips this block
    // without marking the attempt, so a later ask can still make the clip.
    if (!handler.GetClipTried() && (handler.GetStreamAudio() || handler.IsDone()))
    {
        IWWWStream* download = new WebRequestAudioStream(handler);
        if (::AudioClip* clip = CreateAudioClipFromStream(download, handler.GetStreamAudio(), handler.GetCompressed(), handler.GetAudioType()))
            handler.SetClipID(clip->GetInstanceID());
        // A refusal has logged why; it is not tried again.
        handler.SetClipTried();
        // The local reference is given up whether or not a clip was made.
        download->Release();
    }
    ::Object* clip = handler.GetClipID() != 0 ? FindObjectByInstanceID(handler.GetClipID()) : nullptr;
    return clip ? GetScriptingObjectFor(clip) : Ref<ScriptObject>();
}
bool DownloadHandlerAudioClip_get_streamAudio(AudioSelf self)
{
    // This and the three accessors after it have no main-thread test: they go to the handler and
    // not to the audio system.
    return AudioHandler(self).GetStreamAudio();
}
void DownloadHandlerAudioClip_set_streamAudio(AudioSelf self, bool value)
{
    AudioHandler(self).SetStreamAudio(value);
}
bool DownloadHandlerAudioClip_get_compressed(AudioSelf self)
{
    return AudioHandler(self).GetCompressed();
}
void DownloadHandlerAudioClip_set_compressed(AudioSelf self, bool value)
{
    AudioHandler(self).SetCompressed(value);
}
} // namespace

// Makes the functions above callable from script. Each string gives the script class and method,
// so renaming or re-ordering parameters on one side needs the same change on the other.
void RegisterAudioBindings()
{
    static bool registered = false;
    // A second call does nothing. The flag is a plain bool, so two threads must not make the first
    // call together.
    if (registered)
        return;
    registered = true;
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.AudioClip::get_length", &AudioClip_get_length);
    RegisterInternalCall("OrvanEngine.AudioClip::Construct_Internal", &AudioClip_Construct_Internal);
    RegisterInternalCall("OrvanEngine.AudioClip::Init_Internal", &AudioClip_Init_Internal);
    RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerAudioClip::get_audioClip", &DownloadHandlerAudioClip_get_audioClip);
    RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerAudioClip::get_streamAudio", &DownloadHandlerAudioClip_get_streamAudio);
    RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerAudioClip::set_streamAudio", &DownloadHandlerAudioClip_set_streamAudio);
    RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerAudioClip::get_compressed", &DownloadHandlerAudioClip_get_compressed);
    RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerAudioClip::set_compressed", &DownloadHandlerAudioClip_set_compressed);
    RegisterInternalCall("OrvanEngine.AudioClip::get_frequency", &AudioClip_get_frequency);
    RegisterInternalCall("OrvanEngine.AudioClip::get_channels", &AudioClip_get_channels);
    RegisterInternalCall("OrvanEngine.AudioMixer::TransitionToSnapshot", &AudioMixer_TransitionToSnapshot);
    RegisterInternalCall("OrvanEngine.Audio.AudioMixer::FindSnapshot", &AudioMixer_FindSnapshot);
    // Two script classes share the name AudioMixer. The one in OrvanEngine.Audio passes snapshot
    // objects and lands here; the one directly in OrvanEngine passes names and is bound to
    // AudioMixer_TransitionToSnapshots below.
    RegisterInternalCall("OrvanEngine.Audio.AudioMixer::TransitionToSnapshots", &AudioMixer_TransitionToSnapshotObjects);
    RegisterInternalCall("OrvanEngine.Audio.AudioMixerSnapshot::get_audioMixer", &AudioMixerSnapshot_get_audioMixer);
    RegisterInternalCall("OrvanEngine.Audio.AudioMixerSnapshot::TransitionTo", &AudioMixerSnapshot_TransitionTo);
    RegisterInternalCall("OrvanEngine.AudioMixer::TransitionToSnapshots", &AudioMixer_TransitionToSnapshots);
    RegisterInternalCall("OrvanEngine.AudioMixer::SetFloat", &AudioMixer_SetFloat);
    RegisterInternalCall("OrvanEngine.AudioMixer::GetFloat", &AudioMixer_GetFloat);
    RegisterInternalCall("OrvanEngine.AudioMixer::ClearFloat", &AudioMixer_ClearFloat);
    RegisterInternalCall("OrvanEngine.AudioSettings::get_dspTime", &AudioSettings_get_dspTime);
    RegisterInternalCall("OrvanEngine.AudioSettings::GetConfiguration", &AudioSettings_GetConfiguration);
    RegisterInternalCall("OrvanEngine.AudioSettings::Reset", &AudioSettings_Reset);
    RegisterInternalCall("OrvanEngine.AudioSettings::get_outputSampleRate", &AudioSettings_get_outputSampleRate);
    RegisterInternalCall("OrvanEngine.AudioSource::Play", &AudioSource_Play);
    RegisterInternalCall("OrvanEngine.AudioSource::PlayOneShot", &AudioSource_PlayOneShot);
    RegisterInternalCall("OrvanEngine.AudioSource::Stop", &AudioSource_Stop);
    RegisterInternalCall("OrvanEngine.AudioSource::Pause", &AudioSource_Pause);
    RegisterInternalCall("OrvanEngine.AudioSource::get_isPlaying", &AudioSource_get_isPlaying);
    RegisterInternalCall("OrvanEngine.AudioSource::get_isVirtual", &AudioSource_get_isVirtual);
    RegisterInternalCall("OrvanEngine.AudioSource::get_volume", &AudioSource_get_volume);
    RegisterInternalCall("OrvanEngine.AudioSource::set_volume", &AudioSource_set_volume);
    RegisterInternalCall("OrvanEngine.AudioSource::get_pitch", &AudioSource_get_pitch);
    RegisterInternalCall("OrvanEngine.AudioSource::set_pitch", &AudioSource_set_pitch);
    RegisterInternalCall("OrvanEngine.AudioSource::get_spatialBlend", &AudioSource_get_spatialBlend);
    RegisterInternalCall("OrvanEngine.AudioSource::set_spatialBlend", &AudioSource_set_spatialBlend);
    RegisterInternalCall("OrvanEngine.AudioSource::get_loop", &AudioSource_get_loop);
    RegisterInternalCall("OrvanEngine.AudioSource::set_loop", &AudioSource_set_loop);
    RegisterInternalCall("OrvanEngine.AudioSource::get_clip", &AudioSource_get_clip);
    RegisterInternalCall("OrvanEngine.AudioSource::set_clip", &AudioSource_set_clip);
}

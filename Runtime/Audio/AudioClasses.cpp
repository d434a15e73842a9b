/*
 * Registers the audio module's classes with the engine and supplies the object through which the
 * player drives audio. The class table is added either by a static entry or by an explicit call,
 * whichever comes first, and a flag turns later calls into no-ops. The module object keeps no
 * state: calls that need the audio manager look it up each time, and without one the setters do
 * nothing and the queries give a neutral answer. Downloads become clips here through a short-lived
 * reference to an adapter.
 */
#include "Runtime/Audio/AudioClasses.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDownloadStream.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/IAudio.h"

namespace
{
void InitializeAudioManagerClass() { AudioManager::InitializeClass(); }
void CleanupAudioManagerClass() { AudioManager::CleanupClass(); }

// Only AudioManager brings functions of its own to run at class start and cleanup; the other
// classes need just their descriptor registered, so their hooks stay null.
const ClassImplementation kAudioImplementations[] = {
    {ClassID(AudioManager), &RegisterClassDescriptor<AudioManager>, &InitializeAudioManagerClass, nullptr, &CleanupAudioManagerClass},
    {ClassID(SampleClip), &RegisterClassDescriptor<SampleClip>, nullptr, nullptr, nullptr},
    {ClassID(AudioClip), &RegisterClassDescriptor<AudioClip>, nullptr, nullptr, nullptr},
    {ClassID(AudioBehaviour), &RegisterClassDescriptor<AudioBehaviour>, nullptr, nullptr, nullptr},
    {ClassID(AudioListener), &RegisterClassDescriptor<AudioListener>, nullptr, nullptr, nullptr},
    {ClassID(AudioSource), &RegisterClassDescriptor<AudioSource>, nullptr, nullptr, nullptr},
    {ClassID(AudioMixer), &RegisterClassDescriptor<AudioMixer>, nullptr, nullptr, nullptr},
    {ClassID(AudioMixerGroup), &RegisterClassDescriptor<AudioMixerGroup>, nullptr, nullptr, nullptr},
    {ClassID(AudioMixerSnapshot), &RegisterClassDescriptor<AudioMixerSnapshot>, nullptr, nullptr, nullptr},
};

// A program that links the module has its classes before any are registered.
void AddAudioModuleClassesAtStart(void*) { AddAudioModuleClasses(); }
StaticInitCleanupEntry s_AudioClasses(&AddAudioModuleClassesAtStart, nullptr, 0);

class AudioModule final : public IAudio
{
public:
    void SetListenerPause(bool paused) override
    {
        if (AudioManager* m = GetAudioManagerOrNull())
            m->SetListenerPause(paused);
    }
    void SetPause(bool paused) override
    {
        if (AudioManager* m = GetAudioManagerOrNull())
            m->SetPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* m = GetAudioManagerOrNull())
            m->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* m = GetAudioManagerOrNull())
        {
            // The manager goes first, then its sounds. The sound manager is tested separately
            // because a manager can exist without one.
            m->Update();
            if (SoundManager* sounds = m->GetSoundManager())
                sounds->Update();
        }
    }
    AudioClip* CreateAudioClipFromWWW(WWW* download, bool stream, bool compressed, int audioType) override
    {
        if (!download)
            return nullptr;
        // The adapter's first reference belongs to this function. InitStream retains the adapter
        // for the clip, so the Release below leaves the clip as its owner; if creation fails, that
        // same Release gives up the reference held here.
        IWWWStream* adapter = new WWWAudioStream(*download);
        AudioClip* clip = CreateAudioClipFromStream(adapter, stream, compressed, audioType);
        adapter->Release();
        return clip;
    }
    bool IsStreamableURL(const char* url) override { return AudioClip::IsStreamableURL(url); }
    audiokit::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override { return filter ? filter->GetOrCreateDSP() : nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override
    {
        return behaviour ? CreateBehaviourAudioFilter(*behaviour) : nullptr;
    }
    // The leading :: is needed: without it the name would find this member and the call would
    // recurse.
    void DestroyAudioCustomFilter(AudioCustomFilter* filter) override { ::DestroyAudioCustomFilter(filter); }
    audiokit::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override { return filter ? filter->GetDSP() : nullptr; }
    int SetDSPBypass(audiokit::DSP* dsp, bool bypass) override { return dsp ? dsp->setBypass(bypass) : audiokit::kErrInvalidParam; }
    void ApplyAudioSettings(int mode) override
    {
        if (AudioManager* m = GetAudioManagerOrNull())
            m->AwakeAfterLoad(mode);
    }
    bool SelectOutputDriver(const uint8_t* identifier) override
    {
        AudioManager* m = GetAudioManagerOrNull();
        return m && m->SelectOutputDriver(identifier);
    }
    void SetPreferredOutputDriver(const uint8_t* identifier) override
    {
        if (AudioManager* m = GetAudioManagerOrNull())
            m->SetPreferredOutputDriver(identifier);
    }
    int GetNumOutputDrivers() override
    {
        AudioManager* m = GetAudioManagerOrNull();
        return m ? m->GetNumOutputDrivers() : 0;
    }
    bool IsAudioDisabled() const override
    {
        AudioManager* m = GetAudioManagerOrNull();
        // With no manager audio counts as disabled, so a caller can't mistake a missing manager
        // for a working one.
        return !m || m->IsAudioDisabled();
    }
    void SetInputDriver(const uint8_t*) override {}
};
} // namespace

void AddAudioModuleClasses()
{
    // The static entry and InitializeAudioModuleClasses can both get here in one run; the flag
    // keeps the table from being added twice.
    static bool added = false;
    if (added)
        return;
    added = true;
    AddClassImplementations(kAudioImplementations, sizeof(kAudioImplementations) / sizeof(kAudioImplementations[0]));
}

void InitializeAudioModuleClasses()
{
    // Adds the table for a caller that comes before the static entry has run; otherwise this call
    // returns at once.
    AddAudioModuleClasses();
    InitializeLoadingModuleClasses();
}

IAudio* CreateAudioModule()
{
    InstallAudioFilterHooks();
    return new AudioModule();
}

void DestroyAudioModule(IAudio* module)
{
    // Ends the ownership that CreateAudioModule handed out. Null is accepted, since delete ignores
    // it.
    delete module;
}

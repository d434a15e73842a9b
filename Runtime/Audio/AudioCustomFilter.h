#pragma once
// A script component's audio-filter method as a kit unit. On a listener's game
// object it filters the whole mix, on a source's it filters that source or,
// without a clip, is what the source plays. Each behaviour has at most one,
// made on first use and destroyed with the behaviour.
#include "Platform/AudioKit/AudioKit.h"

class MonoBehaviour;
class AudioSource;
class AudioListener;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* owner);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    void CreateDSP();
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    // Stops a source playing it, then lets the unit go.
    void ReleaseDSP();

    MonoBehaviour* GetOwner() const { return m_Owner; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioListener* GetListener() const { return m_Listener; }
    void SetListener(AudioListener* listener) { m_Listener = listener; }
    AudioSource* GetSource() const { return m_Source; }
    void SetSource(AudioSource* source) { m_Source = source; }
    bool IsInCallback() const { return m_InCallback; }
    void Orphan() { m_Owner = nullptr; }

private:
    static int Read(audiokit::DSP* dsp, const float* in, float* out, unsigned frames, int inChannels, int outChannels);

    MonoBehaviour* m_Owner = nullptr;
    audiokit::DSP* m_DSP = nullptr;
    bool m_InCallback = false;
    AudioSource* m_PlayingSource = nullptr;   // plays the unit as its sound
    AudioSource* m_Source = nullptr;          // filters the source's sound
    AudioListener* m_Listener = nullptr;
};

// The behaviour's filter unit: made (with its filter) when the behaviour's class
// has the audio-filter method and its game object is active; null otherwise or
// without a running kit.
audiokit::DSP* GetOrCreateAudioFilterDSP(MonoBehaviour& behaviour);
audiokit::DSP* GetAudioFilterDSP(MonoBehaviour& behaviour);
AudioCustomFilter* GetAudioCustomFilter(audiokit::DSP* dsp);
AudioCustomFilter* CreateBehaviourAudioFilter(MonoBehaviour& behaviour);
void DestroyAudioCustomFilter(AudioCustomFilter* filter);
// Filters that filtered the source's sound forget it; their units leave its group.
void DetachAudioSourceFilters(AudioSource& source, audiokit::ChannelGroup* group);
// Every filter lets go of its unit (before the kit closes).
void ReleaseAllAudioCustomFilterDSPs();
// Lets the scripting layer tell the filters when behaviours are enabled, disabled and cleaned up.
void InstallAudioFilterHooks();

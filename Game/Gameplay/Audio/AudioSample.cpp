/*
 * Acts twice at most, each time by the audio clock instead of the frame clock: Update compares
 * dspTime with restartAt and then with switchAt, and a flag for each keeps the act from repeating.
 * The restart is looked at first, so when both moments fall in one frame the output is reset
 * before the snapshot changes. The configuration handler is attached between OnEnable and
 * OnDisable and does nothing but log.
 */
#include "Game/Gameplay/Audio/AudioSample.h"

#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "ScriptApi/AudioSettings.h"
#include "ScriptApi/Resources.h"

namespace Game
{
void AudioSample::OnEnable()
{
    OrvanEngine::AudioSettings::OnAudioConfigurationChanged() += OrvanEngine::AudioSettings::AudioConfigurationChangeHandler(
        OrvanEngine::Ref<AudioSample>(this), &AudioSample::OnConfigurationChanged);
}

void AudioSample::OnDisable()
{
    OrvanEngine::AudioSettings::OnAudioConfigurationChanged() -= OrvanEngine::AudioSettings::AudioConfigurationChangeHandler(
        OrvanEngine::Ref<AudioSample>(this), &AudioSample::OnConfigurationChanged);
}

void AudioSample::OnConfigurationChanged(bool deviceWasChanged)
{
    Log(std::string("Audio sample: configuration changed, device changed ") + (deviceWasChanged ? "true" : "false"));
}

void AudioSample::Update()
{
    const double now = OrvanEngine::AudioSettings::get_dspTime();
    // A negative restartAt, which is the default, leaves the output alone.
    if (!m_Restarted && restartAt >= 0 && now >= restartAt)
    {
        m_Restarted = true;
        OrvanEngine::AudioConfiguration configuration = OrvanEngine::AudioSettings::GetConfiguration();
        configuration.dspBufferSize = restartBufferSize;
        // Worked out before Reset, so it uses the rate in force until then. Adding 0.5 before the
        // floor rounds to the nearest sample: 1.00001 s at 48000 Hz is 48000.48, logged as 48000.
        const double sample = std::floor(now * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
        const bool applied = OrvanEngine::AudioSettings::Reset(configuration);
        Log("Audio sample: output settings changed at sample " + std::to_string(static_cast<long long>(sample)) + (applied ? "" : ", refused"));
    }
    if (m_Switched)
        return;
    if (now < switchAt)
        return;
    // Set before the mixer is looked up, so a missing mixer or snapshot is logged once and not
    // again each frame.
    m_Switched = true;
    const OrvanEngine::Ref<OrvanEngine::AudioMixer> mixer = OrvanEngine::Resources::Load<OrvanEngine::AudioMixer>(kMixer);
    const OrvanEngine::Ref<OrvanEngine::AudioMixerSnapshot> quiet =
        mixer.IsNullReference() ? OrvanEngine::Ref<OrvanEngine::AudioMixerSnapshot>() : mixer->FindSnapshot("Quiet");
    if (quiet.IsNullReference())
    {
        Log("Audio sample: the mixer has no Quiet snapshot");
        return;
    }
    // The snapshot object, blended alone at full weight: the same as moving to it.
    auto snapshots = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::AudioMixerSnapshot>>>(1);
    (*snapshots)[0] = quiet;
    auto weights = OrvanEngine::New<OrvanEngine::Array<float>>(1);
    (*weights)[0] = 1.0f;
    mixer->TransitionToSnapshots(snapshots, weights, 0.0f);
    const double sample = std::floor(now * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
    Log("Audio sample: Quiet at sample " + std::to_string(static_cast<long long>(sample)));
}
} // namespace Game

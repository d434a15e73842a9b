#include "Game/Gameplay/Audio/AudioSample.h"

#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "ScriptApi/AudioSettings.h"
#include "ScriptApi/Resources.h"

namespace Game
{
void AudioSample::Update()
{
    if (m_Switched)
        return;
    const double now = OrvanEngine::AudioSettings::get_dspTime();
    if (now < switchAt)
        return;
    m_Switched = true;
    const OrvanEngine::Ref<OrvanEngine::AudioMixer> mixer = OrvanEngine::Resources::Load<OrvanEngine::AudioMixer>(kMixer);
    if (mixer.IsNullReference() || !mixer->TransitionToSnapshot("Quiet", 0.0f))
    {
        Log("Audio sample: the mixer has no Quiet snapshot");
        return;
    }
    const double sample = std::floor(now * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
    Log("Audio sample: Quiet at sample " + std::to_string(static_cast<long long>(sample)));
}
} // namespace Game

#include "Runtime/Audio/AudioEffects.h"

namespace
{
int ReadEffect(audiokit::DSP* dsp, const float* in, float* out, unsigned frames, int inChannels, int outChannels)
{
    void* data = nullptr;
    dsp->getUserData(&data);
    auto* state = static_cast<AudioEffectState*>(data);
    if (!state || !state->definition || !state->definition->process)
        return audiokit::kErrInvalidHandle;
    return state->definition->process(*state, in, out, frames, inChannels, outChannels);
}

void ReleaseEffect(audiokit::DSP* dsp)
{
    void* data = nullptr;
    dsp->getUserData(&data);
    delete static_cast<AudioEffectState*>(data);
    dsp->setUserData(nullptr);
}
} // namespace

int AudioEffectDSPFactory::CreateDSP(audiokit::System& system, const AudioEffectDefinition& definition, AudioHostState* host, audiokit::DSP** dsp)
{
    if (!dsp || !definition.process)
        return audiokit::kErrInvalidParam;
    auto* state = new AudioEffectState();
    state->host = host;
    state->definition = &definition;
    audiokit::DSPDescription description;
    description.name = definition.name;
    description.read = &ReadEffect;
    description.release = &ReleaseEffect;
    description.userData = state;
    const int result = system.createDSP(description, dsp);
    if (result != audiokit::kOk)
        delete state;
    return result;
}

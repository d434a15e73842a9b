#include "Runtime/Audio/AudioEffects.h"

#include <algorithm>
#include <cmath>

namespace
{
const char kEffectUnitTag[] = "AudioEffectState";

struct EffectUnit
{
    const char* tag = kEffectUnitTag;
    AudioEffectState state;
};

EffectUnit* UnitOf(audiokit::DSP* dsp)
{
    void* data = nullptr;
    if (!dsp || dsp->getUserData(&data) != audiokit::kOk || !data)
        return nullptr;
    auto* unit = static_cast<EffectUnit*>(data);
    return unit->tag == kEffectUnitTag ? unit : nullptr;
}

int ReadEffect(audiokit::DSP* dsp, const float* in, float* out, unsigned frames, int inChannels, int outChannels)
{
    EffectUnit* unit = UnitOf(dsp);
    if (!unit || !unit->state.definition || !unit->state.definition->process)
        return audiokit::kErrInvalidHandle;
    AudioEffectState& state = unit->state;
    // A side-chain buffer shorter than the block is not handed on: nothing reads or writes past it.
    float* const sideChain = state.sideChainBuffer;
    if (sideChain && state.sideChainLength < size_t(frames) * size_t(std::max(inChannels, outChannels)))
        state.sideChainBuffer = nullptr;
    const int result = state.definition->process(state, in, out, frames, inChannels, outChannels);
    state.sideChainBuffer = sideChain;
    if (sideChain && (state.definition->flags & kAudioEffectSideChainTarget))
        std::fill(sideChain, sideChain + state.sideChainLength, 0.0f);
    return result;
}

void ReleaseEffect(audiokit::DSP* dsp)
{
    EffectUnit* unit = UnitOf(dsp);
    if (!unit)
        return;
    if (unit->state.definition && unit->state.definition->release)
        unit->state.definition->release(unit->state);
    delete unit;
    dsp->setUserData(nullptr);
}

int Make(audiokit::System& system, const AudioEffectDefinition& definition, AudioEffectState&& state, audiokit::DSP** dsp)
{
    if (!dsp || !definition.process)
        return audiokit::kErrInvalidParam;
    auto* unit = new EffectUnit();
    unit->state = state;
    unit->state.definition = &definition;
    int rate = 0, channels = 0;
    if (system.getSoftwareFormat(&rate, &channels) == audiokit::kOk && rate > 0)
        unit->state.sampleRate = rate;
    if (definition.create)
        definition.create(unit->state);
    audiokit::DSPDescription description;
    description.name = definition.name;
    description.read = &ReadEffect;
    description.release = &ReleaseEffect;
    description.userData = unit;
    const int result = system.createDSP(description, dsp);
    if (result != audiokit::kOk)
    {
        if (definition.release)
            definition.release(unit->state);
        delete unit;
    }
    return result;
}
} // namespace

int AudioEffectDSPFactory::CreateDSP(audiokit::System& system, const AudioEffectDefinition& definition, AudioHostState* host, audiokit::DSP** dsp)
{
    AudioEffectState state;
    state.host = host;
    return Make(system, definition, std::move(state), dsp);
}

int AudioEffectDSPFactory::CreateDSP(audiokit::System& system, const AudioEffectDefinition& definition, void* effectData, float* sideChain,
                                     size_t sideChainLength, audiokit::DSP** dsp)
{
    AudioEffectState state;
    state.effectData = effectData;
    state.sideChainBuffer = sideChainLength ? sideChain : nullptr;
    state.sideChainLength = sideChain ? sideChainLength : 0;
    return Make(system, definition, std::move(state), dsp);
}

AudioEffectState* AudioEffectDSPFactory::GetState(audiokit::DSP* dsp)
{
    EffectUnit* unit = UnitOf(dsp);
    return unit ? &unit->state : nullptr;
}

int AudioEffectDSPFactory::SetParameter(audiokit::DSP* dsp, int index, float value)
{
    EffectUnit* unit = UnitOf(dsp);
    if (!unit)
        return audiokit::kErrInvalidHandle;
    if (!std::isfinite(value))
        return 35;
    if (!unit->state.definition->setFloatParameter || index < 0 || index >= unit->state.definition->parameterCount)
        return audiokit::kErrInvalidParam;
    return unit->state.definition->setFloatParameter(unit->state, index, value);
}

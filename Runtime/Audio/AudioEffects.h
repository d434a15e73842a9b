#pragma once
// Audio effect definitions and their adapter onto kit units: a definition names
// a process callback; the adapter makes a unit that calls it with the effect's
// state (the host state, the definition, its own data).
#include <string>

#include "Platform/AudioKit/AudioKit.h"

struct AudioHostState;
struct AudioEffectState;

typedef int (*AudioEffectProcess)(AudioEffectState& state, const float* in, float* out, unsigned length, int inChannels, int outChannels);

struct AudioEffectDefinition
{
    std::string name;
    AudioEffectProcess process = nullptr;
};

struct AudioEffectState
{
    AudioHostState* host = nullptr;
    const AudioEffectDefinition* definition = nullptr;
    void* effectData = nullptr;
};

namespace AudioEffectDSPFactory
{
// A unit running the definition; its state lives until the unit is released.
int CreateDSP(audiokit::System& system, const AudioEffectDefinition& definition, AudioHostState* host, audiokit::DSP** dsp);
} // namespace AudioEffectDSPFactory

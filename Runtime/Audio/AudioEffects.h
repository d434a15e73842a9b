#pragma once
// Audio effect definitions and their adapter onto kit units: a definition names
// a process callback; the adapter makes a unit that calls it with the effect's
// state (the host state, the definition, its own data, its side-chain buffer).
#include <cstddef>
#include <string>

#include "Platform/AudioKit/AudioKit.h"

struct AudioHostState;
struct AudioEffectState;

typedef int (*AudioEffectProcess)(AudioEffectState& state, const float* in, float* out, unsigned length, int inChannels, int outChannels);
typedef int (*AudioEffectCallback)(AudioEffectState& state);
typedef int (*AudioEffectSetFloat)(AudioEffectState& state, int index, float value);
typedef int (*AudioEffectGetBuffer)(AudioEffectState& state, const char* name, float* buffer, int count);
// The process written over the block itself; true when it left every sample as it was (`silent`: every
// sample is +0.0). Optional: the kit then gives the unit no block of its own.
typedef bool (*AudioEffectProcessInPlace)(AudioEffectState& state, float* block, unsigned length, int channels, bool silent);

struct AudioEffectParameterDefinition
{
    const char* name = "";
    const char* unit = "";
    const char* description = "";
    float min = 0, max = 0, defaultValue = 0, displayScale = 1, displayExponent = 1;
};

enum AudioEffectDefinitionFlags : unsigned
{
    kAudioEffectSideChainTarget = 1,
};

enum AudioEffectStateFlags : unsigned
{
    kAudioEffectStateMuted = 4,
};

struct AudioEffectDefinition
{
    std::string name;
    AudioEffectProcess process = nullptr;
    unsigned flags = 0;
    AudioEffectCallback create = nullptr;
    AudioEffectCallback release = nullptr;
    AudioEffectSetFloat setFloatParameter = nullptr;
    AudioEffectGetBuffer getFloatBuffer = nullptr;
    int parameterCount = 0;
    const AudioEffectParameterDefinition* parameters = nullptr;
    AudioEffectProcessInPlace processInPlace = nullptr;
};

struct AudioEffectState
{
    AudioHostState* host = nullptr;
    const AudioEffectDefinition* definition = nullptr;
    void* effectData = nullptr;
    unsigned flags = 0;
    int sampleRate = 48000;
    // Sends add into it during a block; a side-chain target reads it and the host clears it.
    float* sideChainBuffer = nullptr;
    size_t sideChainLength = 0;   // floats
};

namespace AudioEffectDSPFactory
{
// A unit running the definition; its state lives until the unit is released.
int CreateDSP(audiokit::System& system, const AudioEffectDefinition& definition, AudioHostState* host, audiokit::DSP** dsp);
// The same with the effect's own data and side-chain buffer (length in floats, 0: none).
int CreateDSP(audiokit::System& system, const AudioEffectDefinition& definition, void* effectData, float* sideChain, size_t sideChainLength,
              audiokit::DSP** dsp);
// The unit's state, or null for a unit not made here.
AudioEffectState* GetState(audiokit::DSP* dsp);
// A parameter through the definition's setter: 35 for a value that is not finite.
int SetParameter(audiokit::DSP* dsp, int index, float value);
} // namespace AudioEffectDSPFactory

namespace audiokit
{
struct PluginEffect;
}

// The effect plugins registered with the player, each offering its units through a
// getter (their number; the array out). A getter registered twice counts once.
typedef int (*AudioEffectPluginGetter)(const audiokit::PluginEffect* const** units);
void RegisterAudioEffectPlugin(AudioEffectPluginGetter getter);
void UnregisterAudioEffectPlugin(AudioEffectPluginGetter getter);

// The definitions the registered plugins offer, by name: one entry per name however
// many plugins offer it. An entry no plugin offers any more leaves the registry but
// stays alive, so a unit already made from it goes on working.
namespace AudioEffectRegistry
{
// Brings the entries up to date with the plugins; their number.
size_t Refresh();
// After a refresh: the definition of that exact name, or null.
const AudioEffectDefinition* Find(const char* name);
} // namespace AudioEffectRegistry

#pragma once
// The mixer's own units: the group and embedded faders, Send, Receive and Duck
// Volume. Each runs as an effect definition on a kit unit; the records they read
// and write are plain 32-bit fields shared with the main thread without locks (a
// late value moves a gain or a suspension by one block).
#include <cstdint>

#include "Runtime/Audio/AudioEffects.h"

// 10^(dB/20) by the mixer's fast power of two; at or below -80 dB silence.
float dBToGain(float dB);
// The one-pole smoothing factor that decays to `amount` over `samples`.
float OnePoleCoefficient(float amount, float samples);

enum FaderFlags : uint32_t
{
    kFaderApplyGain = 1,
    kFaderMaster = 2,
    kFaderTrackLevel = 4,
};

struct FaderRecord
{
    float targetGain = 0;
    float currentGain = 0;
    float levelCoefficient = 0;
    float level = 0;
    uint32_t flags = 0;
    int32_t suspendCountdown = 0;
};

void InitFaderRecord(FaderRecord& record, int sampleRate);

struct EffectRecord
{
    audiokit::DSP* unit = nullptr;
    float wetGain = 0;
    float sendLevel = 0;
    float* sideChain = nullptr;
};

struct DuckVolumeState
{
    float envelope = 0;
    float gain = 0;
    float parameters[7] = {};
};

enum DuckVolumeParameter
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttack,
    kDuckRelease,
    kDuckMakeUp,
    kDuckKnee,
    kDuckSidechainMix,
    kDuckParameterCount
};

namespace MixerEffects
{
int FaderProcess(AudioEffectState& state, const float* in, float* out, unsigned frames, int inChannels, int outChannels);
int SendProcess(AudioEffectState& state, const float* in, float* out, unsigned frames, int inChannels, int outChannels);
// The same over the block itself: true when every sample was left as it was.
bool FaderProcessInPlace(AudioEffectState& state, float* block, unsigned frames, int channels, bool silent);
bool SendProcessInPlace(AudioEffectState& state, float* block, unsigned frames, int channels, bool silent);
int ReceiveProcess(AudioEffectState& state, const float* in, float* out, unsigned frames, int inChannels, int outChannels);
int DuckVolumeProcess(AudioEffectState& state, const float* in, float* out, unsigned frames, int inChannels, int outChannels);
int DuckVolumeCreate(AudioEffectState& state);
int DuckVolumeRelease(AudioEffectState& state);
int DuckVolumeSetParameter(AudioEffectState& state, int index, float value);
int DuckVolumeGetBuffer(AudioEffectState& state, const char* name, float* buffer, int count);

const AudioEffectDefinition& GroupFader();
const AudioEffectDefinition& EmbeddedFader();
const AudioEffectDefinition& Send();
const AudioEffectDefinition& Receive();
const AudioEffectDefinition& DuckVolume();
} // namespace MixerEffects

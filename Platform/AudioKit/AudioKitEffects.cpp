// "Orvan Gain": out = in x 10^(Gain/20). "Orvan Lowpass": a one-pole low-pass per
// channel, y[n] = y[n-1] + a (x[n] - y[n-1]) with a = 1 - exp(-2 pi Cutoff / rate),
// its memory starting at 0 and kept from block to block.
#include "Platform/AudioKit/AudioKitEffects.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

namespace audiokit
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

struct GainUnit
{
    float gainDB = 0;
    float factor = 1;
};

const PluginParameter kGainParameters[] = {{"Gain", "dB", -80.0f, 20.0f, 0.0f}};

void* GainCreate(int)
{
    return new (std::nothrow) GainUnit();
}
void GainRelease(void* instance)
{
    delete static_cast<GainUnit*>(instance);
}
int GainSet(void* instance, int index, float value)
{
    GainUnit* unit = static_cast<GainUnit*>(instance);
    if (!unit || index != 0 || !std::isfinite(value) || value < kGainParameters[0].min || value > kGainParameters[0].max)
        return kErrInvalidParam;
    unit->gainDB = value;
    unit->factor = std::pow(10.0f, value / 20.0f);
    return kOk;
}
int GainProcess(void* instance, const float* in, float* out, unsigned frames, int inChannels, int outChannels)
{
    const GainUnit* unit = static_cast<const GainUnit*>(instance);
    if (!unit || inChannels != outChannels)
        return kErrInvalidParam;
    const size_t count = size_t(frames) * size_t(inChannels);
    for (size_t i = 0; i < count; ++i)
        out[i] = in[i] * unit->factor;
    return kOk;
}

struct LowpassUnit
{
    int rate = 48000;
    float cutoff = 22000;
    float a = 1;
    std::vector<float> memory;   // per channel
    void Update() { a = float(1.0 - std::exp(-kTwoPi * double(cutoff) / double(rate))); }
};

const PluginParameter kLowpassParameters[] = {{"Cutoff", "Hz", 10.0f, 22000.0f, 22000.0f}};

void* LowpassCreate(int sampleRate)
{
    if (sampleRate <= 0)
        return nullptr;
    LowpassUnit* unit = new (std::nothrow) LowpassUnit();
    if (unit)
    {
        unit->rate = sampleRate;
        unit->Update();
    }
    return unit;
}
void LowpassRelease(void* instance)
{
    delete static_cast<LowpassUnit*>(instance);
}
int LowpassSet(void* instance, int index, float value)
{
    LowpassUnit* unit = static_cast<LowpassUnit*>(instance);
    if (!unit || index != 0 || !std::isfinite(value) || value < kLowpassParameters[0].min || value > kLowpassParameters[0].max)
        return kErrInvalidParam;
    unit->cutoff = value;
    unit->Update();
    return kOk;
}
int LowpassProcess(void* instance, const float* in, float* out, unsigned frames, int inChannels, int outChannels)
{
    LowpassUnit* unit = static_cast<LowpassUnit*>(instance);
    if (!unit || inChannels != outChannels || inChannels <= 0)
        return kErrInvalidParam;
    if (unit->memory.size() != size_t(inChannels))
        unit->memory.assign(size_t(inChannels), 0.0f);
    const float a = unit->a;
    for (unsigned i = 0; i < frames; ++i)
        for (int k = 0; k < inChannels; ++k)
        {
            float& y = unit->memory[size_t(k)];
            const size_t at = size_t(i) * size_t(inChannels) + size_t(k);
            y = y + a * (in[at] - y);
            out[at] = y;
        }
    return kOk;
}

const PluginEffect kGain = {"Orvan Gain", 1, kGainParameters, &GainCreate, &GainRelease, &GainSet, &GainProcess};
const PluginEffect kLowpass = {"Orvan Lowpass", 1, kLowpassParameters, &LowpassCreate, &LowpassRelease, &LowpassSet, &LowpassProcess};
const PluginEffect* const kUnits[] = {&kGain, &kLowpass};
} // namespace

int GetEffectPluginUnits(const PluginEffect* const** units)
{
    if (units)
        *units = kUnits;
    return int(sizeof kUnits / sizeof kUnits[0]);
}

const PluginEffect* FindEffectPluginUnit(const char* name)
{
    if (!name)
        return nullptr;
    for (const PluginEffect* unit : kUnits)
        if (std::strcmp(unit->name, name) == 0)
            return unit;
    return nullptr;
}
} // namespace audiokit

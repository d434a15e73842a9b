#pragma once
// Effect units of our own, offered the way a linked audio plugin offers its effects:
// each has a name, parameters with their ranges and defaults, and callbacks over an
// instance of its own. The player registers this plugin at start-up; a mixer names a
// unit by its name and drives its parameters from its snapshots.
namespace audiokit
{
struct PluginParameter
{
    const char* name;
    const char* unit;
    float min, max, defaultValue;
};

struct PluginEffect
{
    const char* name;
    int parameterCount;
    const PluginParameter* parameters;
    // A new instance at the output rate, its parameters at their defaults; null when it cannot be made.
    void* (*create)(int sampleRate);
    void (*release)(void* instance);
    // 0, or 37 for an index or value out of range (the value is then left as it was).
    int (*setParameter)(void* instance, int index, float value);
    // Interleaved frames in to out; the channel counts of both sides are equal here.
    int (*process)(void* instance, const float* in, float* out, unsigned frames, int inChannels, int outChannels);
    // Optional: process written over the block itself; true when it left every sample as it was
    // (`silent`: every sample is +0.0).
    bool (*processInPlace)(void* instance, float* block, unsigned frames, int channels, bool silent);
};

// The plugin's units in order; their number.
int GetEffectPluginUnits(const PluginEffect* const** units);
// A unit of that exact name, or null.
const PluginEffect* FindEffectPluginUnit(const char* name);
} // namespace audiokit

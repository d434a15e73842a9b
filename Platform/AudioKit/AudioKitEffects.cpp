// "Orvan Gain": out = in x 10^(Gain/20). "Orvan Lowpass": a one-pole low-pass per
// channel, y[n] = y[n-1] + a (x[n] - y[n-1]) with a = 1 - exp(-2 pi Cutoff / rate),
// its memory starting at 0 and kept from block to block. "Orvan Reverb": the channels'
// mean through four parallel feedback combs, then two allpasses; the tail is added to
// every channel at the room level (millibels, -10000 is none).
#include "Platform/AudioKit/AudioKitEffects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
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

// Comb and allpass lengths at 48 kHz, scaled to the output rate; the combs' lengths share
// no factor so their echoes do not pile up on one period.
constexpr int kCombFrames[4] = {1557, 1617, 1491, 1422};
constexpr int kAllpassFrames[2] = {556, 441};
constexpr float kAllpassGain = 0.5f;
constexpr float kSilentRoom = -10000.0f;

struct DelayLine
{
    std::vector<float> buffer;
    size_t at = 0;
    float gain = 0;
};

// A delay line for one block: its memory, length and place held where the loop keeps them.
struct Tap
{
    float* data;
    size_t size, at;
    float gain;
    explicit Tap(DelayLine& line) : data(line.buffer.data()), size(line.buffer.size()), at(line.at), gain(line.gain) {}
    // The value written `size` samples ago.
    [[gnu::always_inline]] float Oldest() const { return data[at]; }
    [[gnu::always_inline]] void Push(float v)
    {
        data[at] = v;
        at = at + 1 == size ? 0 : at + 1;
    }
};

struct ReverbUnit
{
    int rate = 48000;
    float room = kSilentRoom;
    float decay = 1.0f;
    float wet = 0;
    DelayLine combs[4];
    DelayLine allpasses[2];
    // Frames in a row that wrote only +0.0 into every line: once at least the longest line, every
    // line holds +0.0 only, and silence in gives silence out with nothing to run.
    size_t quietFrames = 0;
    size_t longest = 0;
    void Update()
    {
        wet = room <= kSilentRoom ? 0.0f : std::pow(10.0f, room / 2000.0f);
        // Each comb loses 60 dB over the decay time: g^(T rate / d) = 10^-3.
        for (DelayLine& comb : combs)
            comb.gain = float(std::pow(10.0, -3.0 * double(comb.buffer.size()) / (double(decay) * double(rate))));
    }
};

const PluginParameter kReverbParameters[] = {{"Room", "mB", -10000.0f, 0.0f, kSilentRoom}, {"DecayTime", "s", 0.1f, 20.0f, 1.0f}};

void* ReverbCreate(int sampleRate)
{
    if (sampleRate <= 0 || sampleRate > 384000)
        return nullptr;
    ReverbUnit* unit = new (std::nothrow) ReverbUnit();
    if (!unit)
        return nullptr;
    unit->rate = sampleRate;
    const auto frames = [sampleRate](int at48k) { return std::max<size_t>(1, size_t(std::lround(double(at48k) * sampleRate / 48000.0))); };
    for (size_t i = 0; i < 4; ++i)
        unit->combs[i].buffer.assign(frames(kCombFrames[i]), 0.0f);
    for (size_t i = 0; i < 2; ++i)
    {
        unit->allpasses[i].buffer.assign(frames(kAllpassFrames[i]), 0.0f);
        unit->allpasses[i].gain = kAllpassGain;
    }
    for (const DelayLine& line : unit->combs)
        unit->longest = std::max(unit->longest, line.buffer.size());
    for (const DelayLine& line : unit->allpasses)
        unit->longest = std::max(unit->longest, line.buffer.size());
    unit->quietFrames = unit->longest;
    unit->Update();
    return unit;
}
void ReverbRelease(void* instance)
{
    delete static_cast<ReverbUnit*>(instance);
}
int ReverbSet(void* instance, int index, float value)
{
    ReverbUnit* unit = static_cast<ReverbUnit*>(instance);
    if (!unit || index < 0 || index > 1 || !std::isfinite(value) || value < kReverbParameters[index].min || value > kReverbParameters[index].max)
        return kErrInvalidParam;
    (index == 0 ? unit->room : unit->decay) = value;
    unit->Update();
    return kOk;
}
// What a line keeps of a value: below the smallest normal float (-759 dB) nothing. A gain above one
// half rounds the smallest subnormals back to themselves, so a tail left alone never reached zero and
// the unit never went quiet; subnormal arithmetic is slow besides.
[[gnu::always_inline]] inline float Kept(float v) { return std::fabs(v) < std::numeric_limits<float>::min() ? 0.0f : v; }

// Comb: v[n] = x[n] + g v[n - d], heard d samples late (added to sum); the bits it wrote into `written`.
[[gnu::always_inline]] inline void Comb(Tap& comb, float x, float& sum, uint32_t& written)
{
    const float late = comb.Oldest();
    sum += late;
    const float v = Kept(x + comb.gain * late);
    written |= std::bit_cast<uint32_t>(v);
    comb.Push(v);
}

// Allpass: v[n] = w[n] + g v[n - d], y[n] = v[n - d] - g v[n]; w becomes y.
[[gnu::always_inline]] inline void Allpass(Tap& allpass, float& w, uint32_t& written)
{
    const float v = Kept(w + allpass.gain * allpass.Oldest());
    const float y = allpass.Oldest() - allpass.gain * v;
    written |= std::bit_cast<uint32_t>(v);
    allpass.Push(v);
    w = y;
}

// The block through the reverb (in and out may be one block); whether the tail added only zeros.
bool ReverbRun(ReverbUnit& unit, const float* in, float* out, unsigned frames, int channels)
{
    const float share = 1.0f / float(channels);
    const float wet = unit.wet;
    // One local each, not an array, so the loop can keep them in registers.
    Tap c0(unit.combs[0]), c1(unit.combs[1]), c2(unit.combs[2]), c3(unit.combs[3]);
    Tap a0(unit.allpasses[0]), a1(unit.allpasses[1]);
    size_t quiet = unit.quietFrames;
    bool addsNothing = true;
    for (unsigned i = 0; i < frames; ++i)
    {
        const size_t first = size_t(i) * size_t(channels);
        float x = 0;
        for (int k = 0; k < channels; ++k)
            x += in[first + size_t(k)];
        x *= share;
        uint32_t written = 0;
        float sum = 0;
        Comb(c0, x, sum, written);
        Comb(c1, x, sum, written);
        Comb(c2, x, sum, written);
        Comb(c3, x, sum, written);
        float w = sum * 0.25f;
        Allpass(a0, w, written);
        Allpass(a1, w, written);
        quiet = written ? 0 : quiet + 1;
        // The tail runs on at level 0 too, so a room turned up later finds it decayed as it should.
        const float tail = wet * w;
        addsNothing = addsNothing && tail == 0.0f;
        for (int k = 0; k < channels; ++k)
            out[first + size_t(k)] = in[first + size_t(k)] + tail;
    }
    unit.combs[0].at = c0.at;
    unit.combs[1].at = c1.at;
    unit.combs[2].at = c2.at;
    unit.combs[3].at = c3.at;
    unit.allpasses[0].at = a0.at;
    unit.allpasses[1].at = a1.at;
    unit.quietFrames = std::min(quiet, unit.longest);
    return addsNothing;
}

int ReverbProcess(void* instance, const float* in, float* out, unsigned frames, int inChannels, int outChannels)
{
    ReverbUnit* unit = static_cast<ReverbUnit*>(instance);
    if (!unit || inChannels != outChannels || inChannels <= 0)
        return kErrInvalidParam;
    ReverbRun(*unit, in, out, frames, inChannels);
    return kOk;
}

bool ReverbProcessInPlace(void* instance, float* block, unsigned frames, int channels, bool silent)
{
    ReverbUnit* unit = static_cast<ReverbUnit*>(instance);
    if (!unit || channels <= 0)
    {
        std::fill(block, block + size_t(frames) * size_t(std::max(channels, 0)), 0.0f);
        return silent;
    }
    // Zeros through lines of zeros: every value the loop would write is zero, so only the places move.
    if (silent && unit->quietFrames >= unit->longest)
    {
        for (DelayLine& line : unit->combs)
            line.at = (line.at + frames) % line.buffer.size();
        for (DelayLine& line : unit->allpasses)
            line.at = (line.at + frames) % line.buffer.size();
        return true;
    }
    // Silence in: each sample out is +0 plus the tail, left as it was when the tail is zero.
    return ReverbRun(*unit, block, block, frames, channels) && silent;
}

const PluginEffect kGain = {"Orvan Gain", 1, kGainParameters, &GainCreate, &GainRelease, &GainSet, &GainProcess, nullptr};
const PluginEffect kLowpass = {"Orvan Lowpass", 1, kLowpassParameters, &LowpassCreate, &LowpassRelease, &LowpassSet, &LowpassProcess, nullptr};
const PluginEffect kReverb = {"Orvan Reverb", 2, kReverbParameters, &ReverbCreate, &ReverbRelease, &ReverbSet, &ReverbProcess, &ReverbProcessInPlace};
const PluginEffect* const kUnits[] = {&kGain, &kLowpass, &kReverb};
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

/*
 * Runs the mixer's own units over blocks of interleaved float samples and does the fast decibel
 * and smoothing arithmetic behind them. Each unit is a static definition of function pointers, and
 * its state arrives through effectData: a FaderRecord, an EffectRecord or a DuckVolumeState. Send
 * adds its share of the signal to a side-chain buffer, which Receive mixes back in and Duck Volume
 * uses as its level detector. Gains and send levels ramp across a block and end in the record,
 * where the next block picks them up. The in-place variants also report whether the samples were
 * left as they were, so a silent block needs no multiplying.
 */
#include "Runtime/Audio/mixer/AudioMixerEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

float dBToGain(float dB)
{
    // Written as a negated comparison so that NaN also gives silence.
    if (!(dB > -80.0f))
        return 0.0f;
    // dB/20 times roughly log2(10) turns the power of ten into a power of two. For -6 dB, y is
    // about -0.997, so i is -1, f is about 0.003 and the result is about 0.501; 0 dB gives exactly
    // 1.
    const float y = std::max(3.3229959f * (dB * 0.05f), -127.0f);
    const float i = std::floor(y);
    const float f = y - i;
    // 2^i built in the exponent field; the polynomial is 2^f on 0..1.
    const int32_t exponent = int32_t(i) + 127;
    float power;
    // The exponent field holds normal numbers only from 1 to 254, so values outside are set by
    // hand instead of spilling into the sign bit.
    if (exponent <= 0)
        power = 0.0f;
    else if (exponent >= 255)
        power = INFINITY;
    else
    {
        const uint32_t bits = uint32_t(exponent) << 23;
        std::memcpy(&power, &bits, sizeof power);
    }
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * power;
}

// The share of the remaining distance to cover at each step, so that after `samples` steps 1 -
// amount of it is left. An amount of 0.5 over 1 sample gives 0.5, over 2 samples about 0.29.
float OnePoleCoefficient(float amount, float samples)
{
    // No time to smooth over, or NaN, means following the input at once.
    if (!(samples > 0))
        return 1.0f;
    // (1 - a)^(1/n) through a fast log2 and power of two.
    const float x = 1.0f - amount;
    if (!(x > 0))
        return 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Splits x into 2^exponent times a mantissa in 1..2; the cubic below approximates the
    // mantissa's log2 and meets 0 and 1 at the ends, so neighbouring exponents join up.
    const int exponent = int((bits >> 23) & 0xFF) - 127;
    const uint32_t mantissaBits = (bits & 0x7FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const float u = m - 1.0f;
    const float log2x = float(exponent) + (1.4379071f * u + u * u * (0.19438113f * u - 0.6322882f));
    const float y = std::max(log2x * (1.0f / samples), -127.0f);
    const float k = std::floor(y), f = y - k;
    return 1.0f - (1.0f + 0.6822701f * f + 0.31772992f * f * f) * std::ldexp(1.0f, int(k));
}

void InitFaderRecord(FaderRecord& record, int sampleRate)
{
    // The meter covers 99% of a level change in 0.3 seconds, 14400 frames at 48000 Hz, which makes
    // the coefficient about 0.0003. TrackLevel steps once a frame, so the channel count plays no
    // part.
    record.levelCoefficient = OnePoleCoefficient(0.99f, 0.3f * float(sampleRate > 0 ? sampleRate : 48000));
}

namespace
{
// The level meter and the suspension countdown over a block of output (null: silence).
void TrackLevel(FaderRecord& r, const float* out, unsigned frames, int channels)
{
    // Held here for the block: the record could be any float the output's stores reach.
    float level = r.level;
    const float coefficient = r.levelCoefficient;
    for (unsigned f = 0; f < frames; ++f)
    {
        float m = 0;
        // The loudest channel stands for the frame.
        if (out)
            for (int c = 0; c < channels; ++c)
                m = std::max(m, std::fabs(out[size_t(f) * size_t(channels) + size_t(c)]));
        // The level is a smoothed power, not an amplitude. The tiny constant keeps it above zero
        // through silence.
        level = level + ((m * m - level) * coefficient + 1e-16f);
    }
    r.level = level;
    // Counted in 64 bits so a block longer than what is left stops at 0 instead of wrapping: 300
    // left and 512 frames gives 0. A countdown already at 0 or below is left alone.
    if (r.suspendCountdown >= 1)
        r.suspendCountdown = int32_t(std::max<int64_t>(int64_t(r.suspendCountdown) - int64_t(frames), 0));
}

// Looks at the target alone: within 0.001 of unity the samples pass unmultiplied and currentGain
// keeps its value.
bool Ramps(const FaderRecord& r)
{
    return (r.flags & kFaderApplyGain) && std::fabs(r.targetGain - 1.0f) >= 0.001f;
}

// The gain moves from the current to the target over the block, a step a frame.
float RampStep(const FaderRecord& r, unsigned frames)
{
    // From 0 to 1 over 4 frames the step is 0.25: the frames get 0, 0.25, 0.5 and 0.75, and the
    // target is reached for the next block.
    return frames ? (r.targetGain - r.currentGain) / float(frames) : 0.0f;
}

// The gain after a ramp over silence, or NaN when some frame's gain times +0 would not be +0.
float RampOverSilence(const FaderRecord& r, unsigned frames)
{
    float g = r.currentGain;
    const float step = RampStep(r, frames);
    for (unsigned f = 0; f < frames; ++f)
    {
        // A negative gain would turn +0 into -0, and an infinite or NaN gain would turn it into
        // NaN.
        if (!std::isfinite(g) || std::signbit(g))
            return NAN;
        // Added up frame by frame as FaderProcess does, so both paths leave the same rounding in
        // currentGain.
        g += step;
    }
    return g;
}

// The send level's ramp over n samples into the side chain; without a block, over silence, where
// only the level moves: false when some level times +0 would not leave the side chain as it was
// (it starts cleared to +0 and is only added to, so it never holds -0, which adding +0 would change).
bool SendRamp(EffectRecord& e, float* s, const float* in, size_t n)
{
    float level = e.sendLevel;
    // The level steps per interleaved sample, not per frame, so n counts every channel.
    const float step = n ? (e.wetGain - level) / float(n) : 0.0f;
    if (!in)
    {
        for (size_t i = 0; i < n; ++i)
        {
            // The record is not yet written here, so the caller can run the ramp again over the
            // real block from the same starting level.
            if (!std::isfinite(level))
                return false;
            level += step;
        }
        e.sendLevel = level;
        return true;
    }
    for (size_t i = 0; i < n; ++i)
    {
        s[i] += level * in[i];
        level += step;
    }
    e.sendLevel = level;
    return true;
}
} // namespace

namespace MixerEffects
{
// Input and output must have the same channel count, since outChannels indexes both, and must be
// either the same block or separate ones.
int FaderProcess(AudioEffectState& state, const float* in, float* out, unsigned frames, int, int outChannels)
{
    auto* r = static_cast<FaderRecord*>(state.effectData);
    const size_t n = size_t(frames) * size_t(outChannels);
    if (!r)
    {
        if (in != out)
            std::memcpy(out, in, n * sizeof(float));
        return 0;
    }
    if (Ramps(*r))
    {
        float g = r->currentGain;
        const float step = RampStep(*r, frames);
        for (unsigned f = 0; f < frames; ++f)
        {
            for (int c = 0; c < outChannels; ++c)
                out[size_t(f) * size_t(outChannels) + size_t(c)] = g * in[size_t(f) * size_t(outChannels) + size_t(c)];
            g += step;
        }
        r->currentGain = g;
    }
    else if (in != out)
        std::memcpy(out, in, n * sizeof(float));
    // Measured after the gain, so the meter shows what leaves the fader.
    if (r->flags & kFaderTrackLevel)
        TrackLevel(*r, out, frames, outChannels);
    return 0;
}

bool FaderProcessInPlace(AudioEffectState& state, float* block, unsigned frames, int channels, bool silent)
{
    auto* r = static_cast<FaderRecord*>(state.effectData);
    if (!r)
        return true;
    bool unchanged = !Ramps(*r);
    // `silent` promises that the block is all +0, so only the gain has to move if the ramp cannot
    // alter such samples.
    if (!unchanged && silent)
    {
        const float g = RampOverSilence(*r, frames);
        if (!std::isnan(g))
        {
            r->currentGain = g;
            unchanged = true;
        }
    }
    // FaderProcess meters the block itself; metering here as well would run the countdown down
    // twice.
    if (!unchanged)
        FaderProcess(state, block, block, frames, channels, channels);
    else if (r->flags & kFaderTrackLevel)
        TrackLevel(*r, silent ? nullptr : block, frames, channels);
    return unchanged;
}

int SendProcess(AudioEffectState& state, const float* in, float* out, unsigned frames, int inChannels, int)
{
    auto* e = static_cast<EffectRecord*>(state.effectData);
    const size_t n = size_t(frames) * size_t(inChannels);
    if (in != out)
        std::memcpy(out, in, n * sizeof(float));
    if (e && state.sideChainBuffer)
        SendRamp(*e, state.sideChainBuffer, in, n);
    return 0;
}

// The signal passes as it is; only the side chain gets its share.
bool SendProcessInPlace(AudioEffectState& state, float* block, unsigned frames, int channels, bool silent)
{
    auto* e = static_cast<EffectRecord*>(state.effectData);
    const size_t n = size_t(frames) * size_t(channels);
    // A silent block first tries moving the level alone; if that is refused, or the block is not
    // silent, the full ramp runs.
    if (e && state.sideChainBuffer && !(silent && SendRamp(*e, state.sideChainBuffer, nullptr, n)))
        SendRamp(*e, state.sideChainBuffer, block, n);
    return true;
}

int ReceiveProcess(AudioEffectState& state, const float* in, float* out, unsigned frames, int inChannels, int)
{
    const size_t n = size_t(frames) * size_t(inChannels);
    const float* s = state.sideChainBuffer;
    // Without a side chain the input passes through with zero added.
    for (size_t i = 0; i < n; ++i)
        out[i] = in[i] + (s ? s[i] : 0.0f);
    return 0;
}

int DuckVolumeCreate(AudioEffectState& state)
{
    // Starts from its defaults, so a unit run before the mixer set it stays finite.
    auto* p = new (std::nothrow) DuckVolumeState();
    // A failed allocation leaves effectData null; the other Duck Volume functions check for that,
    // and processing then copies input to output.
    if (p)
        for (int k = 0; k < kDuckParameterCount; ++k)
            p->parameters[k] = DuckVolume().parameters[k].defaultValue;
    state.effectData = p;
    return 0;
}

int DuckVolumeRelease(AudioEffectState& state)
{
    delete static_cast<DuckVolumeState*>(state.effectData);
    state.effectData = nullptr;
    return 0;
}

int DuckVolumeSetParameter(AudioEffectState& state, int index, float value)
{
    auto* p = static_cast<DuckVolumeState*>(state.effectData);
    if (p && index >= 0 && index < kDuckParameterCount)
        p->parameters[index] = value;
    return 0;
}

// Fills two floats, so the buffer needs room for both. The envelope is a power and takes 10 log10
// (0.01 reads -20 dB), the gain an amplitude and takes 20. Both read minus infinity before the
// first block.
int DuckVolumeGetBuffer(AudioEffectState& state, const char*, float* buffer, int)
{
    auto* p = static_cast<DuckVolumeState*>(state.effectData);
    if (p && buffer)
    {
        buffer[0] = 10.0f * std::log10(p->envelope);
        buffer[1] = 20.0f * std::log10(p->gain);
    }
    return 0;
}

int DuckVolumeProcess(AudioEffectState& state, const float* in, float* out, unsigned frames, int inChannels, int)
{
    auto* p = static_cast<DuckVolumeState*>(state.effectData);
    const size_t n = size_t(frames) * size_t(inChannels);
    if (!p)
    {
        if (in != out)
            std::memcpy(out, in, n * sizeof(float));
        return 0;
    }
    const float r = float(state.sampleRate);
    const float* P = p->parameters;
    // The envelope moves once per interleaved sample, so the times are multiplied by the channel
    // count: 0.1 s of stereo at 48000 Hz is 9600 steps.
    const float attackSamples = float(inChannels) * P[kDuckAttack] * r;
    const float releaseSamples = float(inChannels) * P[kDuckRelease] * r;
    const float base = 0.0099999905f;
    const float attack = attackSamples > 0 ? 1.0f - powf(base, 1.0f / attackSamples) : 1.0f;
    const float release = releaseSamples > 0 ? 1.0f - powf(base, 1.0f / releaseSamples) : 1.0f;
    const float makeUp = powf(10.0f, P[kDuckMakeUp] * 0.05f);
    // The inverse of the threshold as a power, so q below is 1 exactly at the threshold; -10 dB
    // gives T = 10.
    const float T = powf(10.0f, P[kDuckThreshold] * -0.1f);
    // The knee reaches this far either side of the threshold: 10 dB gives K = 0.1, and the curve
    // bends for q between 0.1 and 10.
    const float K = powf(10.0f, P[kDuckKnee] * -0.1f);
    // Halved because q is a power and the gain an amplitude. A ratio of 2 gives -0.25, so 20 dB
    // over the threshold (q = 100) gets a gain of 0.316, or -10 dB.
    const float e = (1.0f / P[kDuckRatio] - 1.0f) * 0.5f;
    // Scaled so the knee's parabola meets makeUp at its lower edge and the power law at its upper
    // one. With a knee of 0, K and 1/K are both 1 and the knee branch is not taken; the 1 only
    // avoids dividing by zero.
    const float c = e * 0.025f / (P[kDuckKnee] > 0 ? P[kDuckKnee] : 1.0f);
    const float mix = P[kDuckSidechainMix];
    const float* s = state.sideChainBuffer;
    float envelope = p->envelope, gain = p->gain;
    for (size_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        // A mix of 1 listens to the side chain alone, 0 to the unit's own input. A missing side
        // chain counts as silence.
        const float d = x + ((s ? s[i] : 0.0f) - x) * mix;
        const float power = d * d + 1e-11f;
        envelope = envelope + ((power - envelope) * (power > envelope ? attack : release) + 1e-16f);
        const float q = T * envelope;
        if (q < K)
            gain = makeUp;
        else if (q < 1.0f / K)
        {
            // L is the distance in dB above the knee's lower edge. With a knee of 10 and a ratio
            // of 2, the threshold itself has L = 10 and loses 1.25 dB.
            const float L = 10.0f * log10f(q) + P[kDuckKnee];
            gain = makeUp * powf(10.0f, c * L * L);
        }
        else
            gain = makeUp * powf(q, e);
        out[i] = x * gain;
    }
    p->envelope = envelope;
    p->gain = gain;
    return 0;
}

namespace
{
AudioEffectDefinition InPlace(AudioEffectDefinition definition, AudioEffectProcessInPlace processInPlace)
{
    definition.processInPlace = processInPlace;
    return definition;
}
} // namespace

const AudioEffectDefinition& GroupFader()
{
    // Built once on first use, so callers share one definition. EmbeddedFader runs the same two
    // functions and differs only in its name.
    static const AudioEffectDefinition definition = InPlace({"VUFader", &FaderProcess}, &FaderProcessInPlace);
    return definition;
}

const AudioEffectDefinition& EmbeddedFader()
{
    static const AudioEffectDefinition definition = InPlace({"EmbeddedFader", &FaderProcess}, &FaderProcessInPlace);
    return definition;
}

const AudioEffectDefinition& Send()
{
    static const AudioEffectDefinition definition = InPlace({"Send", &SendProcess}, &SendProcessInPlace);
    return definition;
}

const AudioEffectDefinition& Receive()
{
    static const AudioEffectDefinition definition{"Receive", &ReceiveProcess, kAudioEffectSideChainTarget};
    return definition;
}

const AudioEffectDefinition& DuckVolume()
{
    // The rows must keep the order of DuckVolumeParameter, whose values index both this table and
    // the unit's stored parameters.
    static const AudioEffectParameterDefinition parameters[kDuckParameterCount] = {
        {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80, 0, -10, 1, 1},
        {"Ratio", "%", "Ducking ratio", 0.2f, 10, 2, 1, 1},
        {"Attack Time", "s", "Attack time for sidechain level detector", 0, 10, 0.1f, 1, 3},
        {"Release Time", "s", "Release time for sidechain level detector", 0, 10, 0.3f, 1, 3},
        {"Make-up Gain", "dB", "Make-up gain", -80, 40, 0, 1, 1},
        {"Knee", "dB", "Sharpness of compression curve knee", 0, 50, 10, 1, 1},
        {"Sidechain Mix", "%", "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0, 1, 1, 100, 1},
    };
    static const AudioEffectDefinition definition{
        "Duck Volume", &DuckVolumeProcess, kAudioEffectSideChainTarget, &DuckVolumeCreate, &DuckVolumeRelease, &DuckVolumeSetParameter,
        &DuckVolumeGetBuffer, kDuckParameterCount, parameters};
    return definition;
}
} // namespace MixerEffects

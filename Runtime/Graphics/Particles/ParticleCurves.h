#pragma once
// The value types of particle module settings: MinMaxCurve (a constant, a curve
// over the lifetime, or a random blend of two constants or two curves) and
// MinMaxGradient (the same for colours), the per-particle random numbers that
// drive the blends, and the module random generators (xorshift128).
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions.h"

// The four-word xorshift128 generator modules keep of their own.
struct ParticleRandomState
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;

    void Seed(uint32_t s)
    {
        x = s;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    float Next01() { return static_cast<float>(Next() & 0x7FFFFFu) * 1.1920930376e-07f; }
};

// Fixed per particle (its seed) and per module (the key).
inline uint32_t ParticleRandomBits(uint32_t seed, uint32_t key)
{
    ParticleRandomState s;
    s.Seed(seed + key);
    return s.Next();
}
inline float ParticleRandom01(uint32_t seed, uint32_t key) { return static_cast<float>(ParticleRandomBits(seed, key) & 0x7FFFFFu) * 1.1920930376e-07f; }
inline uint32_t ParticleRandomByte(uint32_t seed, uint32_t key) { return (ParticleRandomBits(seed, key) >> 15) & 0xFFu; }

enum MinMaxState : int16_t
{
    kMMConstant = 0,
    kMMCurve = 1,
    kMMRandomCurves = 2,
    kMMRandomConstants = 3,
};

// A curve of at most three keys over 0..1 as two cubics, the scale folded in.
struct TwoSegmentCubic
{
    float coefficients0[4] = {0, 0, 0, 0};
    float coefficients1[4] = {0, 0, 0, 0};
    float splitTime = 1.0f;
    float integralAtSplit = 0.0f;

    // False (the form left as it was) for a curve that does not qualify.
    bool Build(const AnimationCurve& curve, float scale);
    float Evaluate(float t) const
    {
        const float* c = coefficients0;
        float u = t;
        if (splitTime < t)
        {
            c = coefficients1;
            u = t - splitTime;
        }
        return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
    }
    void Integrate();
    float EvaluateIntegral(float t) const;
};

// The Hermite cubic a u^3 + b u^2 + c u + d between keys i and i + 1, u from key i's time.
void CurveSegmentCoefficients(const AnimationCurve& curve, int i, float out[4]);
// Replaces the keys by (0, v) and (1, v).
void SetFlatCurve(AnimationCurve& curve, float v);
// Keys (0, 0) and (1, 1) with slope 1 between them.
void SetRampCurve(AnimationCurve& curve);

struct MinMaxCurve
{
    TwoSegmentCubic cubicMax;
    TwoSegmentCubic cubicMin;
    float scalar = 1.0f;
    int16_t minMaxState = kMMConstant;
    bool cubicValid = false;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    MinMaxCurve();
    explicit MinMaxCurve(float constant) : MinMaxCurve()
    {
        scalar = constant;
        RebuildCubic();
    }

    bool RebuildCubic();
    // t normalised 0..1, r the particle's random number.
    float Evaluate(float t, float r) const;
    // (lowest, highest) times the scalar, over the span of the keys.
    void GetValueRange(float& lo, float& hi) const;
    float GetMaxValue() const
    {
        float lo, hi;
        GetValueRange(lo, hi);
        return hi > lo ? hi : lo;
    }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum MinMaxGradientState : int16_t
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGRandomColors = 2,
    kMMGRandomGradients = 3,
};

// a + floor((b - a) x rb / 256) per channel.
ColorRGBA32 BlendParticleColors(ColorRGBA32 a, ColorRGBA32 b, uint32_t rb);
// The core's rule: 16-bit time, clamped to the keys, 8-bit interpolation.
ColorRGBA32 EvaluateGradient(const Gradient& g, float t);
// c x (m + 1) >> 8 per channel.
ColorRGBA32 MultiplyParticleColor(ColorRGBA32 c, ColorRGBA32 m);

struct MinMaxGradient
{
    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 maxColor = ColorRGBA32(255, 255, 255, 255);
    int16_t minMaxState = kMMGColor;

    ColorRGBA32 Evaluate(float t, uint32_t rb) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A stored float colour ("r", "g", "b", "a") read into 8-bit channels.
struct ParticleColorField
{
    ColorRGBA32& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Speeds mapped to 0..1 over a module's range.
struct SpeedRange
{
    float scale = 1.0f, offset = 0.0f;
    SpeedRange(float x, float y)
    {
        scale = 1.0f / (y - x);
        offset = -x * scale;
    }
};

// The stored curve form (keys, wrap modes) shared by the particle value types.
struct ParticleCurveField
{
    AnimationCurve& curve;
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ParticleKeyField
{
    Keyframe key{0.0f, 0.0f};
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value");
        transfer.Transfer(key.inSlope, "inSlope");
        transfer.Transfer(key.outSlope, "outSlope");
    }
};

template <class TransferFunction>
void ParticleCurveField::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    std::vector<ParticleKeyField> keys;
    if constexpr (TransferFunction::kIsWriting)
        for (int i = 0; i < curve.GetKeyCount(); ++i)
            keys.push_back(ParticleKeyField{curve.GetKey(i)});
    transfer.Transfer(keys, "m_Curve", kHiddenFieldFlag);
    transfer.Transfer(curve.m_PreInfinity, "m_PreInfinity", kHiddenFieldFlag);
    transfer.Transfer(curve.m_PostInfinity, "m_PostInfinity", kHiddenFieldFlag);
    transfer.Transfer(curve.m_RotationOrder, "m_RotationOrder", kHiddenFieldFlag);
    if constexpr (TransferFunction::kIsReading)
    {
        curve.m_Curve.clear();
        // Keys that are not finite, or not in time order, would make the fast forms and the
        // ranges meaningless: they are dropped.
        for (const ParticleKeyField& k : keys)
            if (std::isfinite(k.key.time) && std::isfinite(k.key.value) && (curve.m_Curve.empty() || k.key.time > curve.m_Curve.back().time))
                curve.m_Curve.push_back(k.key);
        curve.InvalidateCache();
    }
}

template <class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    ParticleCurveField maxField{maxCurve};
    transfer.Transfer(maxField, "maxCurve");
    ParticleCurveField minField{minCurve};
    transfer.Transfer(minField, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        if (!std::isfinite(scalar))
            scalar = 0.0f;
        RebuildCubic();
    }
}

template <class TransferFunction>
void ParticleColorField::Transfer(TransferFunction& transfer)
{
    float c[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    transfer.Transfer(c[0], "r");
    transfer.Transfer(c[1], "g");
    transfer.Transfer(c[2], "b");
    transfer.Transfer(c[3], "a");
    if constexpr (TransferFunction::kIsReading)
    {
        uint8_t* out[4] = {&color.r, &color.g, &color.b, &color.a};
        for (int i = 0; i < 4; ++i)
        {
            const float v = c[i];
            // NaN reads as 0.
            *out[i] = !(v > 0.0f) ? 0 : (v > 1.0f ? 255 : static_cast<uint8_t>(v * 255.0f + 0.5f));
        }
    }
}

template <class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    ParticleColorField minField{minColor};
    transfer.Transfer(minField, "minColor");
    ParticleColorField maxField{maxColor};
    transfer.Transfer(maxField, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
}

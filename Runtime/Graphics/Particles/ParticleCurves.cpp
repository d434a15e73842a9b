/*
 * Turns keyframe curves and gradients into values that particle code can sample cheaply. Curve
 * segments become cubic coefficients; curves of at most three keys spanning 0 to 1 are baked,
 * already scaled, into a two-segment form, and the others are evaluated from their keys. Because
 * the scale and the choice of curves are baked in, the cubics must be rebuilt after a curve, the
 * scalar or the state changes. Colours use integer arithmetic with weights out of 256, so their
 * rounding is exact and repeatable.
 */
#include "Runtime/Graphics/Particles/ParticleCurves.h"

#include <algorithm>
#include <cmath>

namespace particle_curves_detail
{
// Here u is time since the segment's left key, neither normalised nor absolute.
float HermiteValue(const float c[4], float u) { return ((c[0] * u + c[1]) * u + c[2]) * u + c[3]; }

// Widens lo and hi rather than setting them, so calls for several curves accumulate. An empty
// curve leaves both untouched.
void IncludeRange(const AnimationCurve& curve, float& lo, float& hi)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    lo = std::min(lo, curve.GetKey(0).value);
    hi = std::max(hi, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        float c[4];
        CurveSegmentCoefficients(curve, i, c);
        const float span = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        // The extremes inside the segment: where 3a u^2 + 2b u + c = 0.
        float roots[2];
        int count = 0;
        const float qa = 3.0f * c[0], qb = 2.0f * c[1], qc = c[2];
        // With almost no cubic term the derivative is linear, and the quadratic formula would
        // divide by nearly zero. Step segments have neither term and yield no roots.
        if (std::fabs(qa) < 1e-5f)
        {
            if (std::fabs(qb) > 1e-5f)
                roots[count++] = -qc / qb;
        }
        else
        {
            const float disc = qb * qb - 4.0f * qa * qc;
            if (disc >= 0.0f)
            {
                const float s = std::sqrt(disc);
                roots[count++] = (-qb + s) / (2.0f * qa);
                roots[count++] = (-qb - s) / (2.0f * qa);
            }
        }
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && roots[k] < span)
            {
                const float v = HermiteValue(c, roots[k]);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        const float end = curve.GetKey(i + 1).value;
        lo = std::min(lo, end);
        hi = std::max(hi, end);
    }
}
} // namespace particle_curves_detail

// Requires keys i and i + 1 to exist. The result is a u^3 + b u^2 + c u + d, highest power first.
// Keys (0, 0) and (1, 1) with zero slopes give -2, 3, 0, 0, so u = 0.5 yields -0.25 + 0.75 = 0.5.
void CurveSegmentCoefficients(const AnimationCurve& curve, int i, float out[4])
{
    const Keyframe& lhs = curve.GetKey(i);
    const Keyframe& rhs = curve.GetKey(i + 1);
    float dx = rhs.time - lhs.time;
    // Keys at the same time would otherwise divide by zero below.
    if (dx < 1e-4f)
        dx = 1e-4f;
    const float dy = rhs.value - lhs.value;
    const float m1 = lhs.outSlope, m2 = rhs.inSlope;
    if (!std::isfinite(m1) || !std::isfinite(m2))
    {
        // A step holds the left value.
        out[0] = out[1] = out[2] = 0.0f;
    }
    else
    {
        const float invDx2 = 1.0f / (dx * dx);
        out[0] = (invDx2 * ((m1 + m2) * dx - 2.0f * dy)) / dx;
        out[1] = invDx2 * (3.0f * dy - (2.0f * m1 + m2) * dx);
        out[2] = m1;
    }
    out[3] = lhs.value;
}

void SetFlatCurve(AnimationCurve& curve, float v)
{
    curve.m_Curve.clear();
    curve.m_Curve.push_back(Keyframe(0.0f, v));
    curve.m_Curve.push_back(Keyframe(1.0f, v));
    curve.InvalidateCache();
}

void SetRampCurve(AnimationCurve& curve)
{
    curve.m_Curve.clear();
    // The slopes facing the segment are both 1, which cancels the cubic and square terms and
    // leaves a straight line.
    curve.m_Curve.push_back(Keyframe(0.0f, 0.0f, 0.0f, 1.0f));
    curve.m_Curve.push_back(Keyframe(1.0f, 1.0f, 1.0f, 0.0f));
    curve.InvalidateCache();
}

// Returns false when the curve cannot be held in two segments over 0 to 1. Rejection happens
// before any member is written, so the earlier coefficients survive it.
bool TwoSegmentCubic::Build(const AnimationCurve& curve, float scale)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    // The comparison is negated so that a NaN key time is rejected too.
    if (n >= 2 && !(std::fabs(curve.GetKey(0).time) <= 1e-4f && std::fabs(curve.GetKey(n - 1).time - 1.0f) <= 1e-4f))
        return false;
    splitTime = 1.0f;
    std::fill(coefficients0, coefficients0 + 4, 0.0f);
    std::fill(coefficients1, coefficients1 + 4, 0.0f);
    if (n == 0)
        return true;
    if (n == 1)
    {
        coefficients0[3] = coefficients1[3] = curve.GetKey(0).value * scale;
        return true;
    }
    CurveSegmentCoefficients(curve, 0, coefficients0);
    if (n == 3)
    {
        CurveSegmentCoefficients(curve, 1, coefficients1);
        splitTime = curve.GetKey(1).time;
    }
    else
        std::copy(coefficients0, coefficients0 + 4, coefficients1);
    for (int i = 0; i < 4; ++i)
    {
        coefficients0[i] *= scale;
        coefficients1[i] *= scale;
    }
    return true;
}

// Overwrites the coefficients in place, so it must run exactly once after each Build and before
// EvaluateIntegral.
void TwoSegmentCubic::Integrate()
{
    for (float* c : {coefficients0, coefficients1})
    {
        c[0] /= 4.0f;
        c[1] /= 3.0f;
        c[2] /= 2.0f;
    }
}

float TwoSegmentCubic::EvaluateIntegral(float t) const
{
    // The extra factor u makes each antiderivative zero at its segment's start. For a constant 2
    // split at 1, t = 0.5 gives 0.5 * 2 = 1 and the second segment adds nothing.
    const auto f = [](const float* c, float u) { return u * (((c[0] * u + c[1]) * u + c[2]) * u + c[3]); };
    return f(coefficients0, std::min(t, splitTime)) + f(coefficients1, std::max(t - splitTime, 0.0f));
}

MinMaxCurve::MinMaxCurve()
{
    maxCurve.m_Curve.push_back(Keyframe(0.0f, 1.0f));
    maxCurve.m_Curve.push_back(Keyframe(1.0f, 1.0f));
    minCurve.m_Curve.push_back(Keyframe(0.0f, 0.0f));
    minCurve.m_Curve.push_back(Keyframe(1.0f, 0.0f));
    cubicMax.Build(maxCurve, 1.0f);
    cubicMin.Build(minCurve, 1.0f);
}

bool MinMaxCurve::RebuildCubic()
{
    // On failure cubicMin keeps its old contents, which is harmless because Evaluate ignores both
    // cubics while cubicValid is false.
    if (!cubicMax.Build(maxCurve, scalar))
    {
        cubicValid = false;
        return false;
    }
    const bool random = minMaxState == kMMRandomCurves || minMaxState == kMMRandomConstants;
    cubicValid = cubicMin.Build(random ? minCurve : maxCurve, scalar);
    return cubicValid;
}

float MinMaxCurve::Evaluate(float t, float r) const
{
    if (minMaxState == kMMConstant)
        return scalar;
    if (cubicValid)
    {
        if (minMaxState == kMMCurve)
            return cubicMax.Evaluate(t);
        // r weights the maximum curve: 1 gives the maximum, 0 the minimum. The scalar is already
        // inside the coefficients and must not be applied again.
        return r * cubicMax.Evaluate(t) + (1.0f - r) * cubicMin.Evaluate(t);
    }
    // Evaluation without the cache: jobs of several systems may share nothing, but one
    // system's curves are read by its update and its geometry job alike.
    const float v = maxCurve.GetKeyCount() ? maxCurve.EvaluateWithoutCache(t) * scalar : 0.0f;
    if (minMaxState == kMMRandomCurves)
        return r * v + (1.0f - r) * (minCurve.GetKeyCount() ? minCurve.EvaluateWithoutCache(t) * scalar : 0.0f);
    return v;
}

void MinMaxCurve::GetValueRange(float& lo, float& hi) const
{
    if (minMaxState == kMMConstant)
    {
        lo = hi = scalar;
        return;
    }
    float a = INFINITY, b = -INFINITY;
    particle_curves_detail::IncludeRange(maxCurve, a, b);
    if (minMaxState == kMMRandomCurves || minMaxState == kMMRandomConstants)
        particle_curves_detail::IncludeRange(minCurve, a, b);
    // Without any key the bounds are still inverted infinities, and the range collapses to zero.
    if (!(a <= b))
        a = b = 0.0f;
    lo = scalar * a;
    hi = scalar * b;
}

// rb is a weight out of 256: 0 returns a, while 255 stops just short of b. From 10 to 7 at 128,
// the difference -384 floors to -2 and gives 8, where plain division would give 9.
ColorRGBA32 BlendParticleColors(ColorRGBA32 a, ColorRGBA32 b, uint32_t rb)
{
    const auto ch = [rb](uint8_t x, uint8_t y) {
        const int d = (static_cast<int>(y) - static_cast<int>(x)) * static_cast<int>(rb);
        // Floor division for negative differences.
        const int q = d >= 0 ? d / 256 : -((-d + 255) / 256);
        return static_cast<uint8_t>(x + q);
    };
    return ColorRGBA32(ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a));
}

ColorRGBA32 MultiplyParticleColor(ColorRGBA32 c, ColorRGBA32 m)
{
    // Adding 1 makes 255 an exact identity: 255 * 256 >> 8 is 255. A factor of 0 still gives 0, as
    // x is below 256.
    const auto ch = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((static_cast<uint32_t>(x) * (y + 1u)) >> 8); };
    return ColorRGBA32(ch(c.r, m.r), ch(c.g, m.g), ch(c.b, m.b), ch(c.a, m.a));
}

namespace particle_curves_detail
{
uint8_t KeyChannel(const ColorRGBA32& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : k == 2 ? c.b : c.a; }

// Channels [first, last] of the keys at the 16-bit time h.
void GradientChannels(const ColorRGBA32* keys, const uint16_t* times, int count, uint32_t h, int first, int last, uint8_t* out)
{
    if (count < 2)
    {
        for (int k = first; k <= last; ++k)
            out[k] = 255;
        return;
    }
    // Times before the first key or after the last take that key's value. The clamp also keeps the
    // unsigned subtraction below from wrapping, given ascending times.
    h = std::min<uint32_t>(std::max<uint32_t>(h, times[0]), times[count - 1]);
    int i = 0;
    while (i < count - 2 && times[i + 1] < h)
        ++i;
    const uint32_t span = times[i + 1] == times[i] ? 1u : static_cast<uint32_t>(times[i + 1] - times[i]);
    // The shift fits 32 bits since the difference is at most 65535. Landing on the right key gives
    // 256, hence exactly its colour; 32768 between keys at 0 and 65535 gives 128.
    const uint32_t w = (((h - times[i]) << 16) / span) >> 8;
    for (int k = first; k <= last; ++k)
    {
        const int c0 = KeyChannel(keys[i], k), c1 = KeyChannel(keys[i + 1], k);
        const int d = (c1 - c0) * static_cast<int>(w);
        out[k] = static_cast<uint8_t>(c0 + (d >= 0 ? d / 256 : -((-d + 255) / 256)));
    }
}
} // namespace particle_curves_detail

ColorRGBA32 EvaluateGradient(const Gradient& g, float t)
{
    // The negated test sends NaN to 0 along with negatives. A t of 0.5 becomes 32768.
    const uint32_t h = !(t >= 0.0f) ? 0u : (t > 1.0f ? 65535u : static_cast<uint32_t>(t * 65535.0f + 0.5f));
    uint8_t out[4];
    const int colors = std::min<int>(g.m_NumColorKeys, kGradientMaxNumKeys);
    const int alphas = std::min<int>(g.m_NumAlphaKeys, kGradientMaxNumKeys);
    // Colour and alpha share one key array but have separate times and counts, so each is searched
    // on its own.
    particle_curves_detail::GradientChannels(g.m_Keys, g.m_ColorTimes, colors, h, 0, 2, out);
    particle_curves_detail::GradientChannels(g.m_Keys, g.m_AlphaTimes, alphas, h, 3, 3, out);
    return ColorRGBA32(out[0], out[1], out[2], out[3]);
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t rb) const
{
    switch (minMaxState)
    {
        case kMMGGradient: return EvaluateGradient(maxGradient, t);
        case kMMGRandomColors: return BlendParticleColors(minColor, maxColor, rb);
        case kMMGRandomGradients: return BlendParticleColors(EvaluateGradient(minGradient, t), EvaluateGradient(maxGradient, t), rb);
        default: return maxColor;
    }
}

/*
 * Accumulates light into one set of 27 coefficients: every operation except Clear adds to what is
 * already there. The array has no initialiser, so a fresh object needs Clear, or values from its
 * owner, before the first add.
 */
#include "Runtime/Core/Math/SphericalHarmonics.h"

void SphericalHarmonicsL2::Clear()
{
    for (float& f : sh)
        f = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kColorCoeffCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kColorCoeffCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    // A uniform colour has no direction, so only coefficient 0 of each channel changes; alpha is
    // not read.
    for (int channel = 0; channel < 3; ++channel)
        Get(channel, 0) += color[channel];
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBAf& color)
{
    // Basis constant × convolution constant, then the basis polynomial of the direction.
    const float terms[kCoeffCount] = {
        0.2820948f * 0.28209478f,
        0.48860252f * 0.32573497f * d.y,
        0.48860252f * 0.32573497f * d.z,
        0.48860252f * 0.32573497f * d.x,
        1.0925485f * 0.2731371f * d.x * d.y,
        1.0925485f * 0.2731371f * d.y * d.z,
        0.9461747f * 0.07884789f * (d.z * d.z - 0.33333334f),
        1.0925485f * 0.2731371f * d.x * d.z,
        0.54627424f * 0.13656855f * (d.x * d.x - d.y * d.y),
    };
    for (int channel = 0; channel < 3; ++channel)
    {
        // The direction terms are the same for the three channels; only this colour scale differs.
        const float k = color[channel] * 2.956793f;
        for (int i = 0; i < kCoeffCount; ++i)
            Get(channel, i) += k * terms[i];
    }
}

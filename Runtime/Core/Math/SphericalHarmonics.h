#pragma once
// Second-order spherical harmonics: nine coefficients per colour channel, red then green then
// blue (serialized as "sh[ 0]" to "sh[26]").
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

struct SphericalHarmonicsL2
{
    enum
    {
        kCoeffCount = 9,
        kColorCoeffCount = 27,
    };
    float sh[kColorCoeffCount];

    float& Get(int channel, int coefficient) { return sh[channel * kCoeffCount + coefficient]; }
    float Get(int channel, int coefficient) const { return sh[channel * kCoeffCount + coefficient]; }

    void Clear();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddAmbient(const ColorRGBAf& color);
    // direction of unit length
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
};

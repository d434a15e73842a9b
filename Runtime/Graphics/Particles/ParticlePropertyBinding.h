#pragma once
// How animation clips reach particle module settings by name ("SizeModule.curve.scalar",
// "InitialModule.startColor.maxColor.r", ...): the binding recognises a path by the CRC-32
// of its text, reads the value as a float and writes it after the system's jobs are done;
// a curve scalar written rebuilds that curve's fast forms. Registered for ParticleSystem with
// the animation module's registry when the class starts; nothing without the registry.
#include "Runtime/Camera/LightAnimationBinding.h"

enum { kParticleAnimationBindingType = 27 };

class ParticlePropertyBinding : public IAnimationBinding
{
public:
    ParticlePropertyBinding();
    float GetFloatValue(const AnimationBoundCurve& curve) const override;
    void SetFloatValue(const AnimationBoundCurve& curve, float value) const override;
    void SetPPtrValue(const AnimationBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override;
    int32_t GetValueType(const AnimationGenericBinding& binding, uint32_t& hashOut) const override;
    // The index of a property path, -1 when it is not animatable.
    int Find(uint32_t hash) const;
};

void InitializeParticleAnimationBinding();
void CleanupParticleAnimationBinding();
const ParticlePropertyBinding* GetParticlePropertyBinding();

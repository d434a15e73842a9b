#include "Runtime/Graphics/Particles/ParticlePropertyBinding.h"

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"

namespace particle_binding_detail
{
enum PropertyKind
{
    kBool,
    kScalar,     // a MinMaxCurve's scalar
    kFloat,      // a plain float
    kColorByte,  // one 8-bit channel of a colour
};

struct Property
{
    const char* path;
    PropertyKind kind;
    // Where the value lives on a system (one of the three is used by kind).
    MinMaxCurve* (*curve)(ParticleSystem&);
    float* (*value)(ParticleSystem&);
    uint8_t* (*channel)(ParticleSystem&);
};

#define PARTICLE_CURVE(path, expr) {path, kScalar, [](ParticleSystem& s) -> MinMaxCurve* { return &(expr); }, nullptr, nullptr}
#define PARTICLE_FLOAT(path, expr) {path, kFloat, nullptr, [](ParticleSystem& s) -> float* { return &(expr); }, nullptr}
#define PARTICLE_BYTE(path, expr) {path, kColorByte, nullptr, nullptr, [](ParticleSystem& s) -> uint8_t* { return &(expr); }}

const Property kProperties[] = {
    {"looping", kBool, nullptr, nullptr, nullptr},
    PARTICLE_CURVE("startDelay", s.GetSettings().startDelay),
    PARTICLE_CURVE("InitialModule.startLifetime.scalar", s.Initial().startLifetime),
    PARTICLE_CURVE("InitialModule.startSpeed.scalar", s.Initial().startSpeed),
    PARTICLE_CURVE("InitialModule.startSize.scalar", s.Initial().startSize),
    PARTICLE_CURVE("InitialModule.startSizeY.scalar", s.Initial().startSizeY),
    PARTICLE_CURVE("InitialModule.startSizeZ.scalar", s.Initial().startSizeZ),
    PARTICLE_CURVE("InitialModule.startRotationX.scalar", s.Initial().startRotationX),
    PARTICLE_CURVE("InitialModule.startRotationY.scalar", s.Initial().startRotationY),
    PARTICLE_CURVE("InitialModule.startRotation.scalar", s.Initial().startRotation),
    PARTICLE_BYTE("InitialModule.startColor.minColor.r", s.Initial().startColor.minColor.r),
    PARTICLE_BYTE("InitialModule.startColor.minColor.g", s.Initial().startColor.minColor.g),
    PARTICLE_BYTE("InitialModule.startColor.minColor.b", s.Initial().startColor.minColor.b),
    PARTICLE_BYTE("InitialModule.startColor.minColor.a", s.Initial().startColor.minColor.a),
    PARTICLE_BYTE("InitialModule.startColor.maxColor.r", s.Initial().startColor.maxColor.r),
    PARTICLE_BYTE("InitialModule.startColor.maxColor.g", s.Initial().startColor.maxColor.g),
    PARTICLE_BYTE("InitialModule.startColor.maxColor.b", s.Initial().startColor.maxColor.b),
    PARTICLE_BYTE("InitialModule.startColor.maxColor.a", s.Initial().startColor.maxColor.a),
    PARTICLE_FLOAT("InitialModule.randomizeRotationDirection", s.Initial().randomizeRotationDirection),
    PARTICLE_FLOAT("InitialModule.gravityModifier", s.Initial().gravityModifier),
    PARTICLE_CURVE("EmissionModule.rate.scalar", s.Emission().rate),
    PARTICLE_CURVE("SizeModule.curve.scalar", s.Size().curve),
    PARTICLE_CURVE("SizeModule.y.scalar", s.Size().y),
    PARTICLE_CURVE("SizeModule.z.scalar", s.Size().z),
    PARTICLE_CURVE("RotationModule.x.scalar", s.Rotation().x),
    PARTICLE_CURVE("RotationModule.y.scalar", s.Rotation().y),
    PARTICLE_CURVE("RotationModule.curve.scalar", s.Rotation().curve),
    PARTICLE_CURVE("VelocityModule.x.scalar", s.Velocity().x),
    PARTICLE_CURVE("VelocityModule.y.scalar", s.Velocity().y),
    PARTICLE_CURVE("VelocityModule.z.scalar", s.Velocity().z),
    PARTICLE_CURVE("ForceModule.x.scalar", s.Force().x),
    PARTICLE_CURVE("ForceModule.y.scalar", s.Force().y),
    PARTICLE_CURVE("ForceModule.z.scalar", s.Force().z),
    PARTICLE_CURVE("InheritVelocityModule.m_Curve.scalar", s.InheritVelocity().m_Curve),
    PARTICLE_FLOAT("ExternalForcesModule.multiplier", s.ExternalForces().multiplier),
    PARTICLE_CURVE("ClampVelocityModule.x.scalar", s.ClampVelocity().x),
    PARTICLE_CURVE("ClampVelocityModule.y.scalar", s.ClampVelocity().y),
    PARTICLE_CURVE("ClampVelocityModule.z.scalar", s.ClampVelocity().z),
    PARTICLE_CURVE("ClampVelocityModule.magnitude", s.ClampVelocity().magnitude),
    PARTICLE_FLOAT("ClampVelocityModule.dampen", s.ClampVelocity().dampen),
    PARTICLE_CURVE("UVModule.frameOverTime.scalar", s.UV().frameOverTime),
    PARTICLE_CURVE("UVModule.startFrame.scalar", s.UV().startFrame),
};

#undef PARTICLE_CURVE
#undef PARTICLE_FLOAT
#undef PARTICLE_BYTE

std::vector<uint32_t>& Hashes()
{
    static std::vector<uint32_t> hashes;
    return hashes;
}

ParticlePropertyBinding* s_Binding = nullptr;

ParticleSystem* BoundSystem(const AnimationBoundCurve& curve)
{
    return curve.target && curve.target->Is<ParticleSystem>() ? static_cast<ParticleSystem*>(curve.target) : nullptr;
}
} // namespace particle_binding_detail

ParticlePropertyBinding::ParticlePropertyBinding()
{
    std::vector<uint32_t>& hashes = particle_binding_detail::Hashes();
    if (hashes.empty())
        for (const particle_binding_detail::Property& p : particle_binding_detail::kProperties)
            hashes.push_back(AnimationPropertyHash(p.path));
}

int ParticlePropertyBinding::Find(uint32_t hash) const
{
    const std::vector<uint32_t>& hashes = particle_binding_detail::Hashes();
    for (size_t i = 0; i < hashes.size(); ++i)
        if (hashes[i] == hash)
            return static_cast<int>(i);
    return -1;
}

float ParticlePropertyBinding::GetFloatValue(const AnimationBoundCurve& curve) const
{
    using namespace particle_binding_detail;
    ParticleSystem* s = BoundSystem(curve);
    const int i = Find(curve.hash);
    if (!s || i < 0)
        return 0.0f;
    const Property& p = kProperties[i];
    switch (p.kind)
    {
        case kBool: return s->GetSettings().looping ? 1.0f : 0.0f;
        case kScalar: return p.curve(*s)->scalar;
        case kFloat: return *p.value(*s);
        default: return static_cast<float>(*p.channel(*s));
    }
}

void ParticlePropertyBinding::SetFloatValue(const AnimationBoundCurve& curve, float value) const
{
    using namespace particle_binding_detail;
    ParticleSystem* s = BoundSystem(curve);
    const int i = Find(curve.hash);
    if (!s || i < 0)
        return;
    const Property& p = kProperties[i];
    if (p.kind == kBool)
    {
        s->GetSettings().looping = value != 0.0f;
        return;
    }
    // A value that is not a number would reach every particle: it is not written.
    if (!std::isfinite(value))
        return;
    SyncParticleJobs();
    if (p.kind == kScalar)
    {
        MinMaxCurve* c = p.curve(*s);
        c->scalar = value;
        c->RebuildCubic();
    }
    else if (p.kind == kFloat)
        *p.value(*s) = value;
    else
    {
        // Truncated toward zero, the low eight bits kept.
        const double t = std::trunc(static_cast<double>(value));
        const int64_t whole = t > 9.2e18 || t < -9.2e18 ? 0 : static_cast<int64_t>(t);
        *p.channel(*s) = static_cast<uint8_t>(static_cast<uint64_t>(whole) & 0xFFu);
    }
}

bool ParticlePropertyBinding::GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const
{
    const uint32_t hash = AnimationPropertyHash(path);
    if (Find(hash) < 0)
        return false;
    out.hash = hash;
    out.isObjectReference = isObjectReference;
    return true;
}

int32_t ParticlePropertyBinding::GetValueType(const AnimationGenericBinding& binding, uint32_t& hashOut) const
{
    if (binding.isObjectReference)
        return kAnimationValueUnknown;
    hashOut = binding.hash;
    const int i = Find(binding.hash);
    if (i < 0)
        return kAnimationValueUnknown;
    return particle_binding_detail::kProperties[i].kind == particle_binding_detail::kBool ? kAnimationValueBool : kAnimationValueFloat;
}

void InitializeParticleAnimationBinding()
{
    IAnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    if (!registry || particle_binding_detail::s_Binding)
        return;
    particle_binding_detail::s_Binding = new ParticlePropertyBinding();
    registry->RegisterBinding(ClassID(ParticleSystem), kParticleAnimationBindingType, particle_binding_detail::s_Binding);
}

void CleanupParticleAnimationBinding()
{
    if (!particle_binding_detail::s_Binding)
        return;
    if (IAnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        registry->UnregisterBinding(ClassID(ParticleSystem), kParticleAnimationBindingType);
    delete particle_binding_detail::s_Binding;
    particle_binding_detail::s_Binding = nullptr;
}

const ParticlePropertyBinding* GetParticlePropertyBinding() { return particle_binding_detail::s_Binding; }

/*
 * Turns a property path into a property number, and uses that number to read or write one float on
 * a light. The constructor hashes the path table once. GenerateBinding and GetValueType then
 * answer what a curve can bind to, while GetFloatValue and SetFloatValue check the target and look
 * the hash up again on each call. The registry pointer and the single binding are shared by the
 * free functions, so a registry has to be set before InitializeLightAnimationBinding and must
 * still be valid at CleanupLightAnimationBinding.
 */
#include "Runtime/Camera/LightAnimationBinding.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace
{
IAnimationBindingRegistry* s_AnimationBindingRegistry = nullptr;
LightPropertyBinding* s_LightBinding = nullptr;

// The order must match kLightAnimatedPaths, because Find returns an array index that the switches
// read as this enum: "m_Intensity" sits at index 6, which is kLightIntensity. The four colour
// channels must stay adjacent and in r, g, b, a order for SetFloatValue.
enum LightAnimatedProperty
{
    kLightColorR = 0,
    kLightColorG,
    kLightColorB,
    kLightColorA,
    kLightCookieSize,
    kLightDrawHalo,
    kLightIntensity,
    kLightRange,
    kLightShadowStrength,
    kLightShadowBias,
    kLightShadowNormalBias,
    kLightShadowNearPlane,
    kLightSpotAngle,
};

// A missing entry would be a null pointer, which the constructor would turn into a std::string
// with undefined behaviour.
const char* const kLightAnimatedPaths[kLightAnimatedPropertyCount] = {
    "m_Color.r", "m_Color.g",     "m_Color.b",           "m_Color.a",          "m_CookieSize",           "m_DrawHalo",          "m_Intensity",
    "m_Range",   "m_Shadows.m_Strength", "m_Shadows.m_Bias", "m_Shadows.m_NormalBias", "m_Shadows.m_NearPlane", "m_SpotAngle"};

// Gives null both for an absent target and for one of another class, so callers need a single test
// before using the light.
Light* BoundLight(const AnimationBoundCurve& curve)
{
    return curve.target && curve.target->Is<Light>() ? static_cast<Light*>(curve.target) : nullptr;
}

// Negative values become 0, and so does NaN, since the comparison is false for it.
void EditRange(SharedLightData& d, float v) { d.m_Range = v > 0.0f ? v : 0.0f; }
void EditCookieSize(SharedLightData& d, float v) { d.m_CookieSize = v; }
void EditSpotAngle(SharedLightData& d, float v) { d.m_SpotAngle = v; }
// Any nonzero value switches the halo on, so a curve passing through 0.5 reads back as 1.
void EditDrawHalo(SharedLightData& d, float v) { d.m_DrawHalo = v != 0.0f; }
void EditShadowStrength(SharedLightData& d, float v) { d.m_Shadows.m_Strength = v; }
void EditShadowBias(SharedLightData& d, float v) { d.m_Shadows.m_Bias = v; }
void EditShadowNormalBias(SharedLightData& d, float v) { d.m_Shadows.m_NormalBias = v; }
void EditShadowNearPlane(SharedLightData& d, float v) { d.m_Shadows.m_NearPlane = v; }
} // namespace

void Light::EditLightDataForAnimation(void (*edit)(SharedLightData& data, float value), float value, bool refresh)
{
    // Must come before the edit: the data can be shared, and writing first would change the other
    // lights that use it.
    MakeDataUnique();
    edit(*m_Data, value);
    if (!refresh)
        return;
    m_Data->CheckConsistency();
    RefreshRenderState();
}

IAnimationBindingRegistry* GetAnimationBindingRegistry() { return s_AnimationBindingRegistry; }
void SetAnimationBindingRegistry(IAnimationBindingRegistry* registry) { s_AnimationBindingRegistry = registry; }

uint32_t AnimationPropertyHash(const std::string& path) { return ComputeCRC32(path.data(), path.size()); }

LightPropertyBinding::LightPropertyBinding()
{
    for (int i = 0; i < kLightAnimatedPropertyCount; ++i)
        m_Hashes[i] = AnimationPropertyHash(kLightAnimatedPaths[i]);
}

// A linear scan in table order; the slot number is the property number.
int LightPropertyBinding::Find(uint32_t hash) const
{
    for (int i = 0; i < kLightAnimatedPropertyCount; ++i)
        if (m_Hashes[i] == hash)
            return i;
    return -1;
}

// A wrong target or unknown hash also reads as 0, which the caller can't tell from a real zero.
float LightPropertyBinding::GetFloatValue(const AnimationBoundCurve& curve) const
{
    const Light* light = BoundLight(curve);
    const int property = Find(curve.hash);
    if (!light || property < 0)
        return 0.0f;
    const SharedLightData& d = light->GetLightData();
    switch (property)
    {
        case kLightColorR: return d.m_Color.r;
        case kLightColorG: return d.m_Color.g;
        case kLightColorB: return d.m_Color.b;
        case kLightColorA: return d.m_Color.a;
        case kLightCookieSize: return d.m_CookieSize;
        case kLightDrawHalo: return d.m_DrawHalo ? 1.0f : 0.0f;
        case kLightIntensity: return d.m_Intensity;
        case kLightRange: return d.m_Type == kLightArea ? d.m_AreaRange : d.m_Range;
        case kLightShadowStrength: return d.m_Shadows.m_Strength;
        case kLightShadowBias: return d.m_Shadows.m_Bias;
        case kLightShadowNormalBias: return d.m_Shadows.m_NormalBias;
        case kLightShadowNearPlane: return d.m_Shadows.m_NearPlane;
        case kLightSpotAngle: return d.m_SpotAngle;
        default: return 0.0f;
    }
}

void LightPropertyBinding::SetFloatValue(const AnimationBoundCurve& curve, float value) const
{
    Light* light = BoundLight(curve);
    const int property = Find(curve.hash);
    if (!light || property < 0)
        return;
    switch (property)
    {
        case kLightColorR:
        case kLightColorG:
        case kLightColorB:
        case kLightColorA:
        {
            // SetColor takes a whole colour, so the current one is copied to keep the other three
            // channels.
            ColorRGBAf c = light->GetLightData().m_Color;
            // For kLightColorB the index is 2 - 0 = 2, the blue channel.
            c[property - kLightColorR] = value;
            light->SetColor(c);
            break;
        }
        case kLightIntensity: light->SetIntensity(value); break;
        case kLightRange: light->EditLightDataForAnimation(&EditRange, value, true); break;
        case kLightCookieSize: light->EditLightDataForAnimation(&EditCookieSize, value, true); break;
        case kLightSpotAngle: light->EditLightDataForAnimation(&EditSpotAngle, value, true); break;
        case kLightDrawHalo: light->EditLightDataForAnimation(&EditDrawHalo, value, true); break;
        case kLightShadowStrength: light->EditLightDataForAnimation(&EditShadowStrength, value, false); break;
        case kLightShadowBias: light->EditLightDataForAnimation(&EditShadowBias, value, false); break;
        case kLightShadowNormalBias: light->EditLightDataForAnimation(&EditShadowNormalBias, value, false); break;
        case kLightShadowNearPlane: light->EditLightDataForAnimation(&EditShadowNearPlane, value, false); break;
        default: break;
    }
}

// On an unknown path, out is left untouched.
bool LightPropertyBinding::GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const
{
    const uint32_t hash = AnimationPropertyHash(path);
    if (Find(hash) < 0)
        return false;
    out.hash = hash;
    out.isObjectReference = isObjectReference;
    return true;
}

int32_t LightPropertyBinding::GetValueType(const AnimationGenericBinding& binding, uint32_t& hashOut) const
{
    // Returns before hashOut is written, whereas an unknown hash below still stores it.
    if (binding.isObjectReference)
        return kAnimationValueUnknown;
    hashOut = binding.hash;
    const int property = Find(binding.hash);
    if (property < 0)
        return kAnimationValueUnknown;
    return property == kLightDrawHalo ? kAnimationValueBool : kAnimationValueFloat;
}

void InitializeLightAnimationBinding()
{
    IAnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    // Repeated calls do nothing, and a call made without a registry can be repeated once one is
    // set.
    if (!registry || s_LightBinding)
        return;
    s_LightBinding = new LightPropertyBinding();
    registry->RegisterBinding(ClassID(Light), kLightAnimationBindingType, s_LightBinding);
}

void CleanupLightAnimationBinding()
{
    if (!s_LightBinding)
        return;
    // Unregister before the delete, or the registry would keep a dangling pointer.
    if (IAnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        registry->UnregisterBinding(ClassID(Light), kLightAnimationBindingType);
    delete s_LightBinding;
    // Lets a later initialization create a new binding and makes a second cleanup harmless.
    s_LightBinding = nullptr;
}

// Null before initialization and after cleanup; the caller doesn't own the result.
const LightPropertyBinding* GetLightPropertyBinding() { return s_LightBinding; }

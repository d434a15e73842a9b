#pragma once
// The per-scene manager (slot 24) of fog, ambient light, skybox, halo and
// flare strengths, default reflection and sun. Applying it writes the global
// shader state: fog vectors and keywords, the rendering ambient probe that
// objects without light probes are lit by, the halo falloff texture and the
// indirect specular colour; the render loops push the ambient colours to the
// device for each camera. It is applied when its scene becomes the active one.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"

class GfxDevice;
class Light;
class Material;
class Texture2D;
class Cubemap;
struct PassRenderContext;

// A colour as these settings store it: four floats r, g, b, a.
struct RenderSettingsColor
{
    float r = 0, g = 0, b = 0, a = 0;
    RenderSettingsColor() = default;
    RenderSettingsColor(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    ColorRGBAf Get() const { return ColorRGBAf(r, g, b, a); }
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

// 27 floats serialized as "sh[ 0]" .. "sh[26]".
struct SerializedSphericalHarmonics
{
    SphericalHarmonicsL2 value;
    SerializedSphericalHarmonics() { value.Clear(); }
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[27] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
                                               "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
                                               "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < 27; ++i)
            transfer.Transfer(value.sh[i], kNames[i]);
    }
};

enum FogMode : int32_t
{
    kFogOff = 0,
    kFogLinear = 1,
    kFogExponential = 2,
    kFogExponentialSquared = 3,
};

enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

// What applying the settings hands to modules this one does not know: the lights'
// halos and flares, and the default reflection of the reflection probes.
struct RenderSettingsHooks
{
    // 0: halo then flare of each light, 1: halos only, 2: flares only.
    void (*refreshLights)(int which) = nullptr;
    void (*setDefaultReflection)(InstanceID cubemap, float intensity) = nullptr;
};
RenderSettingsHooks& GetRenderSettingsHooks();

class RenderSettings : public LevelGameManager
{
    ORVAN_DECLARE_OBJECT(RenderSettings, LevelGameManager)
    ORVAN_DECLARE_SERIALIZE(RenderSettings)
public:
    RenderSettings(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;

    void Apply();
    void ApplyFog();
    void UpdateAmbientProbe();
    void ApplyHaloTexture();
    void UpdateIndirectSpecularColor();
    void ApplyAmbientToShaders(GfxDevice& device) const;
    void RefreshLights(int which) const;

    Vector4f GetLegacyAmbient() const;
    ColorRGBAf GetAmbientSkyColor() const { return m_AmbientSkyColor.Get(); }
    Texture2D* GetDefaultSpotCookie() const;
    Light* GetSun() const;
    float GetFogAmount(float distance) const;
    // The probe the render loops light objects without light probes with.
    const SphericalHarmonicsL2& GetRenderingAmbientProbe() const { return m_RenderingAmbientProbe; }
    int32_t GetCurrentFogMode() const { return m_CurrentFogMode; }

    void SetFogEnabled(bool enabled);
    void SetFogColor(const ColorRGBAf& colour);
    void SetAmbientSkyColor(const ColorRGBAf& colour);
    void SetAmbientIntensity(float intensity) { m_AmbientIntensity = intensity; }
    // Direct edits for code that builds settings (tests, tools); Apply makes them current.
    void SetFog(bool enabled, int32_t mode, float start, float end, float density);
    void SetAmbient(int32_t mode, const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground);
    void SetAmbientProbe(const SphericalHarmonicsL2& probe) { m_AmbientProbe.value = probe; }
    void SetSkyboxMaterial(PPtr<Material> material) { m_SkyboxMaterial = material; }
    void SetReflectionIntensity(float intensity) { m_ReflectionIntensity = intensity; }
    void SetReflectionBounces(int32_t bounces) { m_ReflectionBounces = bounces; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }

    bool GetFogEnabled() const { return m_Fog; }
    int32_t GetFogMode() const { return m_FogMode; }
    ColorRGBAf GetFogColor() const { return m_FogColor.Get(); }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    int32_t GetAmbientMode() const { return m_AmbientMode; }
    ColorRGBAf GetAmbientEquatorColor() const { return m_AmbientEquatorColor.Get(); }
    ColorRGBAf GetAmbientGroundColor() const { return m_AmbientGroundColor.Get(); }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    int32_t GetReflectionBounces() const { return m_ReflectionBounces; }
    int32_t GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    ColorRGBAf GetIndirectSpecularColor() const { return m_IndirectSpecularColor.Get(); }
    PPtr<Material> GetSkyboxMaterial() const { return m_SkyboxMaterial; }

protected:
    ~RenderSettings() override {}

private:
    bool m_Fog = false;
    RenderSettingsColor m_FogColor = RenderSettingsColor(0.5f, 0.5f, 0.5f, 1.0f);
    int32_t m_FogMode = kFogExponentialSquared;
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    RenderSettingsColor m_AmbientSkyColor = RenderSettingsColor(0.212f, 0.227f, 0.259f, 1.0f);
    RenderSettingsColor m_AmbientEquatorColor = RenderSettingsColor(0.114f, 0.125f, 0.133f, 1.0f);
    RenderSettingsColor m_AmbientGroundColor = RenderSettingsColor(0.047f, 0.043f, 0.035f, 1.0f);
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    float m_ReflectionIntensity = 1.0f;
    PPtr<Cubemap> m_CustomReflection;
    SerializedSphericalHarmonics m_AmbientProbe;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    RenderSettingsColor m_IndirectSpecularColor = RenderSettingsColor(0, 0, 0, 1);

    SphericalHarmonicsL2 m_RenderingAmbientProbe;
    int32_t m_CurrentFogMode = kFogOff;
};

// The active scene's render settings (slot 24), or null.
RenderSettings* GetRenderSettingsIfExists();
// The colour conversions the settings use (exactly 1 at 1, a power above it).
float RenderSettingsGammaToLinear(float x);
float RenderSettingsLinearToGamma(float x);

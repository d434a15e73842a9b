/*
 * Turns the active scene's stored fog, ambient, halo and reflection values into the state that
 * shaders read. Apply is the central path: it puts neutral light defaults in the global pass
 * context, then derives the ambient probe, fog, halo texture, default reflection and indirect
 * specular colour from the serialized members. It runs when the active scene changes, after a
 * non-additive load, and when the settings object in the manager slot awakes from a load. Some
 * setters refresh their own part at once, while SetFog and SetAmbient only store. The ambient
 * colours take a separate route, through ApplyAmbientToShaders, which writes them to the device it
 * is given.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/SRGB.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Camera/ProbeProxyVolumes.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Both pointers stay null until another module fills them in, so each is tested before it is
// called.
RenderSettingsHooks s_RenderSettingsHooks;

// Holds two kinds of number that must not be mixed: property name ids for a ShaderPropertySheet,
// and indices into the device's built-in vector array.
struct RenderSettingsNames
{
    int32_t lightTextureB0 = -1, lightTexture0 = -1, shadowMapTexture = -1, haloFalloff = -1, lightPos = -1, lightDir = -1, lightColor = -1,
            lightAsQuad = -1, lightmapHDR = -1, dynamicLightmapHDR = -1;
    // Indices into BuiltinShaderValues::vectors, used directly as subscripts by ApplyFog and
    // ApplyAmbientToShaders.
    int fogStart = -1, fogEnd = -1, fogDensity = -1, fogParams = -1, fogColor = -1, legacyAmbient = -1, ambientSky = -1, ambientEquator = -1,
        ambientGround = -1, indirectSpec = -1;
    RenderSettingsNames()
    {
        lightTextureB0 = FastPropertyName::GetOrCreate("_LightTextureB0");
        lightTexture0 = FastPropertyName::GetOrCreate("_LightTexture0");
        shadowMapTexture = FastPropertyName::GetOrCreate("_ShadowMapTexture");
        haloFalloff = FastPropertyName::GetOrCreate("_HaloFalloff");
        lightPos = FastPropertyName::GetOrCreate("_LightPos");
        lightDir = FastPropertyName::GetOrCreate("_LightDir");
        lightColor = FastPropertyName::GetOrCreate("_LightColor");
        lightAsQuad = FastPropertyName::GetOrCreate("_LightAsQuad");
        lightmapHDR = FastPropertyName::GetOrCreate("orvan_Lightmap_HDR");
        dynamicLightmapHDR = FastPropertyName::GetOrCreate("orvan_DynamicLightmap_HDR");
        InitBuiltinShaderParamNames();
        FindBuiltinVector("orvan_FogStart", fogStart);
        FindBuiltinVector("orvan_FogEnd", fogEnd);
        FindBuiltinVector("orvan_FogDensity", fogDensity);
        FindBuiltinVector("orvan_FogParams", fogParams);
        FindBuiltinVector("orvan_FogColor", fogColor);
        FindBuiltinVector("glstate_lightmodel_ambient", legacyAmbient);
        FindBuiltinVector("orvan_AmbientSky", ambientSky);
        FindBuiltinVector("orvan_AmbientEquator", ambientEquator);
        FindBuiltinVector("orvan_AmbientGround", ambientGround);
        FindBuiltinVector("orvan_IndirectSpecColor", indirectSpec);
    }
};
const RenderSettingsNames& Names()
{
    // Built on the first call rather than during static initialisation, so the name lookups wait
    // until something needs them.
    static const RenderSettingsNames s_Names;
    return s_Names;
}

bool IsLinearSpace() { return GetActiveColorSpace() == kLinearColorSpace; }

Vector4f ToVector(const ColorRGBAf& c) { return Vector4f(c.r, c.g, c.b, c.a); }

// Red, green and blue gamma-to-linear when the project renders in linear space.
ColorRGBAf ActiveSpaceColor(const ColorRGBAf& c)
{
    // Alpha is left as it is in both colour spaces.
    if (!IsLinearSpace())
        return c;
    return ColorRGBAf(RenderSettingsGammaToLinear(c.r), RenderSettingsGammaToLinear(c.g), RenderSettingsGammaToLinear(c.b), c.a);
}

// Converts whatever the active colour space is, unlike ActiveSpaceColor, because the ambient probe
// is built from linear values in gamma projects too.
ColorRGBAf LinearColor(const ColorRGBAf& c)
{
    return ColorRGBAf(RenderSettingsGammaToLinear(c.r), RenderSettingsGammaToLinear(c.g), RenderSettingsGammaToLinear(c.b), c.a);
}

// The active scene's settings go live once its scene is the active one.
void ApplyActiveRenderSettings()
{
    // With no settings object the global state keeps what was applied last.
    if (RenderSettings* settings = GetRenderSettingsIfExists())
        settings->Apply();
}
// The scene arguments are not needed: the settings are looked up through the manager slot.
void RenderSettingsActiveSceneChanged(int, int) { ApplyActiveRenderSettings(); }
// A single load makes its scene the active one without a change event.
void RenderSettingsSceneLoaded(int, int mode)
{
    if (mode != kLoadSceneAdditive)
        ApplyActiveRenderSettings();
}
} // namespace

RenderSettingsHooks& GetRenderSettingsHooks() { return s_RenderSettingsHooks; }

float RenderSettingsGammaToLinear(float x)
{
    return SRGBToLinear(x);
}

float RenderSettingsLinearToGamma(float x) { return LinearToGammaValue(x); }

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    m_AmbientProbe.value.Clear();
    // This probe is derived and not serialized, so it stays cleared until UpdateAmbientProbe fills
    // it.
    m_RenderingAmbientProbe.Clear();
}

void RenderSettings::InitializeClass()
{
    // The field renames of old type trees are registered with the transfer registries.
    CreateProbeProxyVolumeManager();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.activeSceneChanged.Register(&RenderSettingsActiveSceneChanged);
    callbacks.sceneLoaded.Register(&RenderSettingsSceneLoaded);
}

// Mirrors InitializeClass: the callbacks go first and the probe proxy volume manager last. A
// callback added there needs its Unregister here.
void RenderSettings::CleanupClass()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.activeSceneChanged.Unregister(&RenderSettingsActiveSceneChanged);
    callbacks.sceneLoaded.Unregister(&RenderSettingsSceneLoaded);
    DestroyProbeProxyVolumeManager();
}

// Repeats the member initialisers of the header, so a changed default has to be changed in both
// places. It only stores values; shaders see them after Apply. The skybox material, stored ambient
// probe, generated reflection and sun are not touched.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = RenderSettingsColor(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExponentialSquared;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = RenderSettingsColor(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = RenderSettingsColor(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = RenderSettingsColor(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    m_SpotCookie = PPtr<Texture2D>::FromInstanceID(GetBuiltinResourceManager().GetInstanceID(ClassID(Texture2D), "Soft.psd"));
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection = PPtr<Cubemap>();
    m_IndirectSpecularColor = RenderSettingsColor(0, 0, 0, 1);
}

// The names, order and alignment of these calls define the stored layout. A change to them, or to
// what a field means, needs a higher version and an upgrade step below.
template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(7);
    constexpr uint32_t kHidden = 0x800;
    transfer.Transfer(m_Fog, "m_Fog", kHidden);
    // Pads after the single bool so that the colour's floats start aligned.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kHidden);
    transfer.Transfer(m_FogMode, "m_FogMode", kHidden);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kHidden);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kHidden);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kHidden);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kHidden);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", kHidden);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kHidden);
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    // The upgrades run from the oldest version to the newest, and each works on the result of the
    // one before. Data of version 1 passes through all of them: its single colour becomes flat
    // ambient, its intensity is converted, and the colours are then scaled by that intensity.
    if constexpr (TransferFunction::kIsReadingByTypeTree)
    {
        if (transfer.StoredVersionAtMost(1))
        {
            RenderSettingsColor old = m_AmbientSkyColor;
            transfer.Transfer(old, "m_AmbientLight");
            m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = old;
            m_AmbientMode = kAmbientFlat;
        }
        // Flat ambient is now read from the sky colour, by UpdateAmbientProbe and GetLegacyAmbient
        // alike, so the equator colour that older flat data used moves there.
        if (transfer.StoredVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        if (transfer.StoredVersionAtMost(5))
        {
            // Has to come before the version 6 step, which multiplies the colours by this
            // intensity. An intensity of 1 is unchanged by the conversion.
            if (m_AmbientMode != kAmbientTrilight && IsLinearSpace())
                m_AmbientIntensity = RenderSettingsLinearToGamma(m_AmbientIntensity);
            m_ReflectionIntensity = RenderSettingsLinearToGamma(m_ReflectionIntensity);
        }
        if (transfer.StoredVersionAtMost(6))
        {
            // UpdateAmbientProbe reads the colours without the intensity, so older data gets it
            // multiplied in here: a channel of 0.2 with intensity 1.5 becomes 0.3. Alpha is scaled
            // too.
            const float k = m_AmbientIntensity;
            for (RenderSettingsColor* c : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
                *c = RenderSettingsColor(c->r * k, c->g * k, c->b * k, c->a * k);
        }
    }
}
ORVAN_IMPLEMENT_SERIALIZE(RenderSettings)

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    // Values up to 2, zero and negatives included, become 2; 3 and above are kept.
    if (m_DefaultReflectionResolution < 3)
        m_DefaultReflectionResolution = 2;
    // Keeps the linear fog range at least 0.01 long: a start and end of 300 give an end of 300.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Settings of a scene loaded beside the active one are not in the manager slot, so they must
    // not overwrite the global state here; they are applied once their scene becomes active.
    if (awakeMode == kDefaultAwakeFromLoad && GetManagerIfExists(kRenderSettings) == this)
        Apply();
}

// Writes state shared by all scenes, so the settings applied last win. Without a global pass
// context the sheet writes are skipped, but the ambient probe, current fog mode and indirect
// specular colour are still computed.
void RenderSettings::Apply()
{
    const RenderSettingsNames& N = Names();
    if (PassRenderContext* context = GetGlobalPassContext())
    {
        ShaderPropertySheet& sheet = context->properties;
        if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
            sheet.SetTexture(N.lightTextureB0, attenuation);
        // White reads as 1 in each channel, which is neutral where a light or shadow texture is
        // multiplied in.
        if (Texture2D* white = GetBuiltinWhiteTexture())
        {
            sheet.SetTexture(N.lightTexture0, white);
            sheet.SetTexture(N.shadowMapTexture, white);
        }
        sheet.SetVector(N.lightAsQuad, Vector4f(0, 0, 0, 0), 0);
        sheet.SetVector(N.lightPos, Vector4f(0, 0, 0, 1), 0);
        sheet.SetVector(N.lightDir, Vector4f(0, 0, 1, 0), 0);
        // A zero colour makes the default light contribute nothing, whatever its position and
        // direction.
        sheet.SetVector(N.lightColor, Vector4f(0, 0, 0, 0), 0);
        sheet.SetVector(N.lightmapHDR, Vector4f(0, 0, 0, 0), 0);
        sheet.SetVector(N.dynamicLightmapHDR, Vector4f(0, 0, 0, 0), 0);
    }
    // The cast resolves the reference, so an unset cookie and one whose texture is gone both get
    // the built-in one. The replacement is stored in the serialized member.
    if (!static_cast<Texture2D*>(m_SpotCookie))
        m_SpotCookie = PPtr<Texture2D>::FromInstanceID(GetBuiltinResourceManager().GetInstanceID(ClassID(Texture2D), "Soft.psd"));
    UpdateAmbientProbe();
    ApplyFog();
    ApplyHaloTexture();
    RefreshLights(0);
    // Mode 0 selects the generated skybox cubemap and any other value the custom one. The hook
    // receives an instance ID, so the cubemap is not resolved here.
    if (s_RenderSettingsHooks.setDefaultReflection)
        s_RenderSettingsHooks.setDefaultReflection(
            m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.GetInstanceID() : m_CustomReflection.GetInstanceID(), m_ReflectionIntensity);
    UpdateIndirectSpecularColor();
}

void RenderSettings::ApplyFog()
{
    // The effective mode: a disabled fog counts as kFogOff while m_FogMode keeps the chosen mode
    // for when it is enabled again.
    const int32_t mode = m_Fog ? m_FogMode : kFogOff;
    m_CurrentFogMode = mode;
    // What shaders get with fog off: a distant range, zero density and zero parameters.
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    Vector4f params(0, 0, 0, 0);
    if (mode != kFogOff)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        // Both density factors are filled for each mode other than off. The default density of
        // 0.01 gives about 0.0120 and 0.0144.
        params = Vector4f(density * 1.2011224f, density * 1.4426950f, 0.0f, 0.0f);
        // With z and w a shader gets the unfogged share as distance * z + w. A start of 100 and an
        // end of 300 give z = -0.005 and w = 1.5, so 1 at distance 100, 0.5 at 200 and 0 at 300.
        // For a range too short to divide by, both stay 0.
        if (mode == kFogLinear && std::fabs(end - start) > 0.0001f)
        {
            params.z = -1.0f / (end - start);
            params.w = end / (end - start);
        }
    }
    if (IsGfxDevice())
    {
        const RenderSettingsNames& N = Names();
        BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
        values.vectors[N.fogStart] = Vector4f(start, start, start, start);
        values.vectors[N.fogEnd] = Vector4f(end, end, end, end);
        values.vectors[N.fogDensity] = Vector4f(density, density, density, density);
        values.vectors[N.fogParams] = params;
        // Only the device's copy is converted; the stored colour keeps its original values.
        values.vectors[N.fogColor] = ToVector(ActiveSpaceColor(m_FogColor.Get()));
    }
    if (PassRenderContext* context = GetGlobalPassContext())
    {
        // Listed in FogMode order starting at kFogLinear, since the mode minus 1 is the index
        // below.
        static const int kFogKeywords[3] = {ShaderKeywords::GetOrCreate("FOG_LINEAR"), ShaderKeywords::GetOrCreate("FOG_EXP"),
                                            ShaderKeywords::GetOrCreate("FOG_EXP2")};
        // Clears all three first, so that a change of mode leaves no earlier fog keyword on beside
        // the new one. Keyword 70, for example, is bit 6 of word 1.
        for (int k : kFogKeywords)
            context->keywords.words[k / 64] &= ~(1ull << (k % 64));
        // The mode is a plain integer that can come from stored data, so the range test also
        // guards the array index. Off and unknown modes enable no keyword.
        if (mode >= kFogLinear && mode <= kFogExponentialSquared)
            context->keywords.Enable(kFogKeywords[mode - 1]);
    }
}

void RenderSettings::UpdateAmbientProbe()
{
    // A skybox with a material and the custom mode use the stored probe unchanged. Skybox mode
    // without a material goes on below and is treated as flat ambient.
    if ((m_AmbientMode == kAmbientSkybox && static_cast<Material*>(m_SkyboxMaterial)) || m_AmbientMode == kAmbientCustom)
    {
        m_RenderingAmbientProbe = m_AmbientProbe.value;
        return;
    }
    const ColorRGBAf sky = LinearColor(m_AmbientSkyColor.Get());
    ColorRGBAf equator = LinearColor(m_AmbientEquatorColor.Get()), ground = LinearColor(m_AmbientGroundColor.Get());
    if (m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat)
        equator = ground = sky;
    SphericalHarmonicsL2& probe = m_RenderingAmbientProbe;
    probe.Clear();
    // The equator colour is the base in all directions, and the two lights along the Y axis add
    // only the difference to sky and ground. Equal colours give zero differences and so a uniform
    // probe; a sky darker than the equator gives a negative light that takes brightness away.
    probe.AddAmbient(equator);
    probe.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(sky.r - equator.r, sky.g - equator.g, sky.b - equator.b, sky.a - equator.a));
    probe.AddDirectionalLight(Vector3f(0, -1, 0),
                              ColorRGBAf(ground.r - equator.r, ground.g - equator.g, ground.b - equator.b, ground.a - equator.a));
}

// The scene's own halo texture comes before the built-in one. If neither exists, the texture set
// earlier stays in place.
void RenderSettings::ApplyHaloTexture()
{
    PassRenderContext* context = GetGlobalPassContext();
    if (!context)
        return;
    Texture2D* halo = m_HaloTexture;
    if (!halo)
        halo = GetBuiltinHaloTexture();
    if (halo)
        context->properties.SetTexture(Names().haloFalloff, halo);
}

// Overwrites the serialized colour with one derived from the skybox's stored probe. It reads
// m_AmbientProbe and not the rendering probe, so the sky, equator and ground colours have no
// influence. Changing the reflection intensity takes effect here only when this runs again.
void RenderSettings::UpdateIndirectSpecularColor()
{
    if (!static_cast<Material*>(m_SkyboxMaterial))
    {
        m_IndirectSpecularColor = RenderSettingsColor(0, 0, 0, 1);
        return;
    }
    const float k = m_ReflectionIntensity;
    // Coefficient 0 is the constant term of each channel, its direction-independent part. A value
    // of 0.4 with intensity 0.5 gives 0.2.
    float rgb[3] = {m_AmbientProbe.value.Get(0, 0) * k, m_AmbientProbe.value.Get(1, 0) * k, m_AmbientProbe.value.Get(2, 0) * k};
    if (!IsLinearSpace())
        for (float& c : rgb)
            c = RenderSettingsLinearToGamma(c);
    // Alpha carries the reflection intensity here, whereas the black used without a skybox has
    // alpha 1.
    m_IndirectSpecularColor = RenderSettingsColor(rgb[0], rgb[1], rgb[2], k);
}

// Reads the stored colours at each call, so edited ambient colours show up without Apply.
void RenderSettings::ApplyAmbientToShaders(GfxDevice& device) const
{
    const RenderSettingsNames& N = Names();
    BuiltinShaderValues& values = device.GetBuiltinValues();
    values.vectors[N.legacyAmbient] = GetLegacyAmbient();
    values.vectors[N.ambientSky] = ToVector(ActiveSpaceColor(m_AmbientSkyColor.Get()));
    values.vectors[N.ambientEquator] = ToVector(ActiveSpaceColor(m_AmbientEquatorColor.Get()));
    values.vectors[N.ambientGround] = ToVector(ActiveSpaceColor(m_AmbientGroundColor.Get()));
    // Not converted like the others: UpdateIndirectSpecularColor has already left it in the active
    // colour space.
    values.vectors[N.indirectSpec] = ToVector(m_IndirectSpecularColor.Get());
}

void RenderSettings::RefreshLights(int which) const
{
    if (s_RenderSettingsHooks.refreshLights)
        s_RenderSettingsHooks.refreshLights(which);
}

Vector4f RenderSettings::GetLegacyAmbient() const
{
    // The conversion comes before the halving, so in linear space it is the linear value that is
    // halved. In gamma space the default sky red of 0.212 gives 0.106.
    const ColorRGBAf c = ActiveSpaceColor(m_AmbientSkyColor.Get());
    return Vector4f(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f);
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const { return m_SpotCookie; }

// An assigned sun wins; otherwise the light list is searched on each call and the result is not
// stored.
Light* RenderSettings::GetSun() const
{
    if (Light* sun = m_Sun)
        return sun;
    return GetLightList().FindMainDirectionalLight(false);
}

float RenderSettings::GetFogAmount(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // Rises from 0 at the camera towards 1 with distance: density 0.01 at distance 100 gives 1 -
    // exp(-1), about 0.63.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& c)
{
    m_FogColor = RenderSettingsColor(c.r, c.g, c.b, c.a);
    ApplyFog();
}

void RenderSettings::SetAmbientSkyColor(const ColorRGBAf& c)
{
    m_AmbientSkyColor = RenderSettingsColor(c.r, c.g, c.b, c.a);
    // Only the probe needs rebuilding; the colour itself reaches shaders with the next
    // ApplyAmbientToShaders.
    UpdateAmbientProbe();
}

// The values are stored without the limits of CheckConsistency, so start and end may be equal when
// ApplyFog divides by their distance, which is why its length test matters.
void RenderSettings::SetFog(bool enabled, int32_t mode, float start, float end, float density)
{
    m_Fog = enabled;
    m_FogMode = mode;
    m_LinearFogStart = start;
    m_LinearFogEnd = end;
    m_FogDensity = density;
}

// The rendering probe keeps its earlier content until UpdateAmbientProbe runs, directly or through
// Apply.
void RenderSettings::SetAmbient(int32_t mode, const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
{
    m_AmbientMode = mode;
    m_AmbientSkyColor = RenderSettingsColor(sky.r, sky.g, sky.b, sky.a);
    m_AmbientEquatorColor = RenderSettingsColor(equator.r, equator.g, equator.b, equator.a);
    m_AmbientGroundColor = RenderSettingsColor(ground.r, ground.g, ground.b, ground.a);
}

RenderSettings* GetRenderSettingsIfExists()
{
    Object* o = GetManagerIfExists(kRenderSettings);
    // The slot hands out a plain Object, so its type is checked before the downcast; an empty slot
    // or another type gives null.
    return o && o->Is<RenderSettings>() ? static_cast<RenderSettings*>(o) : nullptr;
}

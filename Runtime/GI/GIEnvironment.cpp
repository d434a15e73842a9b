// The environment (the render settings' ambient light, captured into a small
// cube) and the albedo and emission of systems (re-rendered through the meta
// passes, then handed to the kit).
#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr int32_t kEnvironmentMarker = 201507210;

void LinearColour(const ColorRGBAf& c, float k, float out[4])
{
    out[0] = GIGammaToLinear(c.r * k);
    out[1] = GIGammaToLinear(c.g * k);
    out[2] = GIGammaToLinear(c.b * k);
    out[3] = c.a * k;
}

int32_t LinearSpace() { return GetActiveColorSpace() == kLinearColorSpace ? 1 : 0; }

Vector3f SunVector()
{
    RenderSettings* r = GetRenderSettingsIfExists();
    Light* sun = r ? r->GetSun() : nullptr;
    if (!sun)
        return Vector3f(0, 0, -1);
    return sun->GetLightData().m_LightToWorld.MultiplyVector3(Vector3f(0, 0, -1));
}

GIKey MaterialKey(Material& m)
{
    std::vector<GIKey> entries;
    auto entry = [&](int32_t name, const void* value, size_t size) {
        const char* text = FastPropertyName::GetName(name);
        GIKey h = ChainHash(GIKey(), text, std::strlen(text));
        entries.push_back(ChainHash(h, value, size));
    };
    const OrvanPropertySheet& saved = m.GetSavedProperties();
    for (const auto& t : saved.texEnvs)
    {
        const float words[4] = {t.second.scale.x, t.second.scale.y, t.second.offset.x, t.second.offset.y};
        const int32_t texture[2] = {t.second.texture, 0};
        uint8_t bytes[24];
        std::memcpy(bytes, texture, 8);
        std::memcpy(bytes + 8, words, 16);
        entry(t.first, bytes, sizeof(bytes));
    }
    for (const auto& f : saved.floats)
        entry(f.first, &f.second, 4);
    for (const auto& c : saved.colors)
        entry(c.first, &c.second, 16);
    std::sort(entries.begin(), entries.end());
    GIKey h = entries.empty() ? GIKey() : ChainHash(GIKey(), entries.data(), entries.size() * sizeof(GIKey));
    h = ChainValue(h, m.GetLightmapFlags());
    const core::string& keywords = m.GetShaderKeywordText();
    return ChainHash(h, keywords.c_str(), keywords.size());
}

Material* SkyboxMaterial(const RenderSettings& r)
{
    PPtr<Material> p = r.GetSkyboxMaterial();
    return p.IsNull() ? nullptr : static_cast<Material*>(p);
}
} // namespace

Hash128 EnlightenRuntimeManager::ComputeEnvironmentKey() const
{
    LightmapSettings* s = GetLightmapSettingsIfExists();
    RenderSettings* r = GetRenderSettingsIfExists();
    if (!s || !r)
        return Hash128();
    const GISettings& gi = s->GetGISettings();
    if (!gi.m_EnableRealtimeLightmaps || !(gi.m_EnvironmentLightingMode == 0 || !gi.m_EnableBakedLightmaps))
        return Hash128();
    const float intensity = r->GetAmbientIntensity();
    if (intensity <= 0)
        return Hash128();
    Material* sky = r->GetAmbientMode() == kAmbientSkybox ? SkyboxMaterial(*r) : nullptr;
    GIKey h;
    if (sky)
    {
        const Vector3f v = SunVector();
        const int32_t q[3] = {QuantiseInput(v.x), QuantiseInput(v.y), QuantiseInput(v.z)};
        const GIKey qk = ChainHash(GIKey(), q, sizeof(q));
        GIKey k = MaterialKey(*sky);
        k = ChainValue(k, qk);
        k = ChainValue(k, LinearSpace());
        k = ChainValue(k, intensity);
        return ChainValue(k, kEnvironmentMarker).ToHash();
    }
    if (r->GetAmbientMode() == kAmbientTrilight)
    {
        float c[4];
        LinearColour(r->GetAmbientSkyColor(), intensity, c);
        h = ChainHash(h, c, 16);
        LinearColour(r->GetAmbientEquatorColor(), intensity, c);
        h = ChainHash(h, c, 16);
        LinearColour(r->GetAmbientGroundColor(), intensity, c);
        h = ChainHash(h, c, 16);
        h = ChainValue(h, LinearSpace());
    }
    else
    {
        float c[4];
        LinearColour(r->GetAmbientSkyColor(), intensity, c);
        if (c[0] != 0 || c[1] != 0 || c[2] != 0)
        {
            h = ChainHash(h, c, 16);
            h = ChainValue(h, LinearSpace());
        }
    }
    h = ChainValue(h, intensity);
    return ChainValue(h, kEnvironmentMarker).ToHash();
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
    const GIKey key(ComputeEnvironmentKey());
    if (key == m_EnvironmentKey)
        return;
    const Geo::GeoGuid guid{m_EnvironmentGuid.first, m_EnvironmentGuid.second};
    if (!key.IsZero())
    {
        const int32_t size = m_EnvironmentResolution * m_EnvironmentResolution * 96;
        if (m_EnvironmentBufferSize != size)
        {
            ORVAN_FREE(kMemGI, m_EnvironmentBuffer);
            m_EnvironmentBufferSize = 0;
            m_EnvironmentBuffer = static_cast<float*>(ORVAN_MALLOC_ALIGNED(kMemGI, size_t(size), 16));
            if (m_EnvironmentBuffer)
                m_EnvironmentBufferSize = size;
        }
        if (m_UpdateManager)
        {
            if (CaptureEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer))
                m_UpdateManager->EnqueueUpdateEnvironment(guid, m_EnvironmentResolution, m_EnvironmentBuffer);
            else
                m_UpdateManager->EnqueueRemoveEnvironment(guid);
        }
    }
    else if (m_UpdateManager)
        m_UpdateManager->EnqueueRemoveEnvironment(guid);
    if (m_UpdateManager)
        m_UpdateManager->EnqueueMarkAllInputsChanged();
    m_EnvironmentKey = key;
}

bool EnlightenRuntimeManager::CaptureEnvironment(int32_t res, float* buffer) const
{
    RenderSettings* r = GetRenderSettingsIfExists();
    if (!buffer || !r || res <= 0)
        return false;
    const float k = r->GetAmbientIntensity();
    const size_t faceTexels = size_t(res) * size_t(res);
    if (r->GetAmbientMode() == kAmbientSkybox && SkyboxMaterial(*r))
    {
        // Drawing the sky into the six faces is not built: the kit is told the
        // environment is gone rather than given stale values.
        return false;
    }
    if (r->GetAmbientMode() == kAmbientTrilight)
    {
        const ColorRGBAf faces[6] = {r->GetAmbientEquatorColor(), r->GetAmbientEquatorColor(), r->GetAmbientSkyColor(),
                                     r->GetAmbientGroundColor(),  r->GetAmbientEquatorColor(), r->GetAmbientEquatorColor()};
        for (int f = 0; f < 6; ++f)
        {
            // Through an 8-bit image (clamped), then converted with scale 1.
            uint8_t bytes[3];
            const float in[3] = {faces[f].r * k, faces[f].g * k, faces[f].b * k};
            for (int c = 0; c < 3; ++c)
            {
                const float v = in[c] < 0 ? 0 : in[c] > 1 ? 1 : in[c];
                bytes[c] = uint8_t(v * 255.0f + 0.5f);
            }
            for (size_t i = 0; i < faceTexels; ++i)
            {
                float* t = buffer + (f * faceTexels + i) * 4;
                for (int c = 0; c < 3; ++c)
                    t[c] = GIGammaToLinear(bytes[c] / 255.0f);
                t[3] = 1.0f;
            }
        }
        return true;
    }
    float c[4];
    LinearColour(r->GetAmbientSkyColor(), k, c);
    for (size_t i = 0; i < 6 * faceTexels; ++i)
    {
        float* t = buffer + i * 4;
        t[0] = c[0], t[1] = c[1], t[2] = c[2];
        t[3] = 1.0f;
    }
    return true;
}

void EnlightenRuntimeManager::RecomputeQueuedAlbedo()
{
    for (const GIKey& guid : m_AlbedoRecomputeQueue.Keys())
        if (RecomputeSystemAlbedo(guid, true, false))
            m_AlbedoIssueQueue.Insert(guid);
    m_AlbedoRecomputeQueue.Clear();
}

bool EnlightenRuntimeManager::RecomputeSystemAlbedo(const GIKey& guid, bool withEmission, bool hdrEmission)
{
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(guid));
    if (!data || !data->GetAlbedoTextureData() || !data->GetEmissiveTextureData() || !data->GetAlbedoBuffer() || !data->GetEmissiveBuffer() ||
        !data->GetDynamicMaterialWorkspace() || !data->materialData)
        return false;
    int32_t w = 0, h = 0;
    if (!data->GetAlbedoTextureSize(w, h) || w <= 0 || h <= 0)
        return false;
    std::vector<uint8_t> image(size_t(w) * size_t(h) * 4);

    std::vector<MetaPassItem> items;
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    if (settings)
    {
        const EnlightenSceneMapping& mapping = settings->GetSceneMapping();
        const int index = mapping.FindSystemIndex(guid.ToHash());
        if (index >= 0)
        {
            const EnlightenSystemInformation& system = mapping.m_Systems[size_t(index)];
            for (uint32_t i = 0; i < system.rendererSize; ++i)
            {
                const size_t at = size_t(system.rendererIndex) + i;
                if (at >= mapping.m_Renderers.size())
                    break;
                const EnlightenRendererInformation& entry = mapping.m_Renderers[at];
                MetaPassItem item;
                item.instanceID = entry.renderer.GetInstanceID();
                const Vector4f st = GetRealtimeLightmapScaleOffset(nullptr, false, entry);
                item.lightmapST[0] = st.x, item.lightmapST[1] = st.y, item.lightmapST[2] = st.z, item.lightmapST[3] = st.w;
                items.push_back(item);
            }
        }
    }
    if (!RenderAlbedoToImage(2 * w, 2 * h, items, image.data(), 1, 1, kMetaAlbedo, true, data->texelGroupMap))
        return false;
    std::memcpy(data->albedoTextureData, image.data(), image.size());
    if (withEmission)
    {
        if (!RenderEmissionToImage(2 * w, 2 * h, items, image.data(), 1, 1, hdrEmission ? 6u : 2u, true, data->texelGroupMap))
            return false;
        std::memcpy(data->emissiveTextureData, image.data(), image.size());
    }
    else
        std::memset(data->emissiveTextureData, 0, image.size());
    const Enlighten::TextureParams albedo{data->albedoTextureData, w, h, 4 * w};
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData, albedo, 1, data->albedoBuffer,
                                                      data->inputWorkspace))
        return false;
    const Enlighten::TextureParams emissive{data->emissiveTextureData, w, h, 4 * w};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData, emissive, 1, data->emissiveBuffer,
                                                          97.0f, data->inputWorkspace);
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const GIKey& guid)
{
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(guid));
    if (!data || !data->albedoBuffer || !data->emissiveBuffer || !data->dynamicMaterialWorkspace || !data->materialData || !m_UpdateManager)
        return false;
    Enlighten::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->materialData, data->albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->materialData, data->emissiveBuffer);
    Enlighten::SystemAlbedoData value;
    value.albedo = data->albedoBuffer;
    value.emissive = data->emissiveBuffer;
    m_UpdateManager->GetWorker().Enqueue(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>{
        Geo::GeoGuid{guid.first, guid.second}, &Enlighten::BaseSystem::SetAlbedoData, value});
    return true;
}

bool EnlightenRuntimeManager::SetRendererEmissiveColour(const Hash128& instanceHash, RadiosityData* data, const float colour[4])
{
    if (!data || !data->GetDynamicMaterialWorkspace() || !data->GetEmissiveTextureData() || !data->GetEmissiveBuffer() || !data->materialData)
        return false;
    const float c[4] = {GIGammaToLinear(colour[0]), GIGammaToLinear(colour[1]), GIGammaToLinear(colour[2]), colour[3]};
    Geo::GeoGuid instance;
    std::memcpy(&instance, &instanceHash, sizeof(instance));
    const size_t lookupSize = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->materialData);
    void* lookup = Geo::GeoAlloc(lookupSize, 16);
    const bool ok = lookup &&
                    Enlighten::InitialiseMaterialEmissiveAsDynamic(data->dynamicMaterialWorkspace, data->materialData, instance, ~0ull, ~0ull, lookup) &&
                    Enlighten::SetMaterialEmissiveColour(data->dynamicMaterialWorkspace, data->materialData, instance, ~0ull, ~0ull, c, lookup);
    Geo::GeoFree(lookup);
    int32_t w = 0, h = 0;
    if (!ok || !data->GetAlbedoTextureSize(w, h))
        return false;
    const Enlighten::TextureParams emissive{data->emissiveTextureData, w, h, 4 * w};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData, emissive, 1, data->emissiveBuffer, 97.0f,
                                                          data->inputWorkspace);
}

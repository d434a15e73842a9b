// The environment (the render settings' ambient light, captured into a small
// cube) and the albedo and emission of systems (re-rendered through the meta
// passes, then handed to the kit).
#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Chained last into both forms of the environment key, so a different value here changes every
// non-zero key.
constexpr int32_t kEnvironmentMarker = 201507210;

// The intensity is applied before the conversion, on the gamma value: 0.5 with k = 2 gives the
// linear value of 1.0, not twice the linear value of 0.5. Alpha is scaled but not converted.
void LinearColour(const ColorRGBAf& c, float k, float out[4])
{
    out[0] = GIGammaToLinear(c.r * k);
    out[1] = GIGammaToLinear(c.g * k);
    out[2] = GIGammaToLinear(c.b * k);
    out[3] = c.a * k;
}

// A fixed-size integer, so that the colour space can be chained into a key by value.
int32_t LinearSpace() { return GetActiveColorSpace() == kLinearColorSpace ? 1 : 0; }

// The light's local (0, 0, -1) turned into world space, or that same vector when there is no sun,
// so the key and the capture have a direction in either case.
Vector3f SunVector()
{
    RenderSettings* r = GetRenderSettingsIfExists();
    Light* sun = r ? r->GetSun() : nullptr;
    if (!sun)
        return Vector3f(0, 0, -1);
    return sun->GetLightData().m_LightToWorld.MultiplyVector3(Vector3f(0, 0, -1));
}

// Hashes what the material has saved, so that an edited property gives a new environment key. Each
// property becomes an entry of its own from its name's text and its value; the entries are then
// sorted and hashed together with the lightmap flags and shader keywords.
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
        // The second word pads the texture number to eight bytes, which with the four floats of
        // scale and offset fills all 24 bytes hashed. The texture's contents are not part of the
        // key.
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
    // Sorting makes the key independent of the order in which the property sheet lists its
    // entries.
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

// The sky drawn into the six faces (+X, -X, +Y, -Y, +Z, -Z) of res x res texels from
// the centre, each face converted into the buffer with scale k.
bool CaptureSkyFaces(Material& sky, int32_t res, float k, float* buffer)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // Without a device that can render to a texture there is nothing to capture, and false leads
    // UpdateEnvironment to remove the environment.
    if (device.GetRenderer() == kGfxRendererNull || !caps.hasRenderToTexture)
        return false;
    // A frame is opened only when none is running, and began records that this function must close
    // it again on the later exits.
    const bool began = !device.IsInsideFrame();
    if (began)
    {
        device.BeginFrame();
        if (!device.IsInsideFrame())
            return false;
    }
    // The format picks the readback path below: floats for half targets, bytes for the 8-bit
    // fallback. Just one of the two staging buffers gets a size.
    const bool half = caps.supportsRenderTextureFormat[kRTFormatARGBHalf];
    RenderTexture* rt = GetTempBufferManager().GetTempBuffer(res, res, 1, half ? kRTFormatARGBHalf : kRTFormatARGB32, 0, 0, 0, 1);
    if (!rt)
    {
        if (began)
            device.EndFrame();
        return false;
    }
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    RenderTexture* previous = RenderTexture::GetActive();
    RenderTexture::SetActive(rt);
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(perspective);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The sun as the main light's direction, without colour.
    static int s_LightPos = -1, s_LightColour = -1;
    // The indices are kept between calls. A name that is not found leaves its index at -1, and the
    // save, write and restore of that vector are then skipped.
    if (s_LightPos < 0)
    {
        FindBuiltinVector("_WorldSpaceLightPos0", s_LightPos);
        FindBuiltinVector("_LightColor0", s_LightColour);
    }
    // Put back at the end, like the matrices: the capture may run inside a frame.
    const Vector4f savedLightPos = s_LightPos >= 0 ? device.GetBuiltinValues().vectors[s_LightPos] : Vector4f(0, 0, 0, 0);
    const Vector4f savedLightColour = s_LightColour >= 0 ? device.GetBuiltinValues().vectors[s_LightColour] : Vector4f(0, 0, 0, 0);
    const Vector3f sun = SunVector();
    if (s_LightPos >= 0)
        device.GetBuiltinValues().vectors[s_LightPos] = Vector4f(-sun.x, -sun.y, -sun.z, 0);
    if (s_LightColour >= 0)
        device.GetBuiltinValues().vectors[s_LightColour] = Vector4f(0, 0, 0, 0);
    // Face bases (right, up, forward).
    static const float kBases[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    // Maps the face order of the buffer to the pass order of a six-sided sky: face 0 (+X) is drawn
    // with pass 2, face 4 (+Z) with pass 0.
    static const int kSixSidedPass[6] = {2, 3, 4, 5, 0, 1};
    Shader* shader = sky.GetShader();
    ShaderLab::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    // Six passes in the active subshader mark a sky that is drawn one side at a time; anything
    // else is drawn as a sphere.
    const bool sixSided = runtime && runtime->GetSubShaderCount() > 0 && runtime->GetActiveSubShader().GetPassCount() == 6;
    const size_t texels = size_t(res) * size_t(res);
    std::vector<float> floats(half ? texels * 4 : 0);
    std::vector<uint8_t> bytes(half ? 0 : texels * 4);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // A failed readback ends the loop through this flag instead of returning, because the device
    // state saved above must still be put back.
    bool ok = true;
    for (int face = 0; face < 6 && ok; ++face)
    {
        // World to camera: rows right, up and the opposite of forward (the camera looks down -Z).
        Matrix4x4f v = Matrix4x4f::identity;
        for (int c = 0; c < 3; ++c)
        {
            // For face 0 the forward axis is (1, 0, 0), so the third row is (-1, 0, 0) and the
            // world point (1, 0, 0) lands at camera z = -1, in front of the camera.
            v.Get(0, c) = kBases[face][0][c];
            v.Get(1, c) = kBases[face][1][c];
            v.Get(2, c) = -kBases[face][2][c];
        }
        device.SetViewMatrix(v);
        // The six faces share one target, so each is cleared, drawn and read back before the next
        // begins.
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        if (sixSided)
            DrawSkyboxFace(sky, kSixSidedPass[face]);
        else
            DrawSkyboxSphere(sky);
        // Faces follow one another as four floats a texel: at res 16 a face takes 256 * 4 = 1024
        // floats, and face 2 starts at float 2048.
        float* out = buffer + size_t(face) * texels * 4;
        if (half)
        {
            ImageView image(res, res, res * 16, kTexFormatRGBAFloat, floats.data());
            ok = device.ReadbackImage(&image, 0, 0, res, res, 0, 0);
            for (size_t i = 0; ok && i < texels; ++i)
            {
                for (int c = 0; c < 3; ++c)
                {
                    const float f = floats[i * 4 + size_t(c)];
                    // Under a linear colour space the value read is linear, so it goes to gamma,
                    // is scaled by k and comes back. The intensity thus acts on gamma values here
                    // as it does in LinearColour.
                    out[i * 4 + size_t(c)] = GIGammaToLinear(k * (linear ? GILinearToGamma(f) : f));
                }
                out[i * 4 + 3] = 1.0f;
            }
        }
        else
        {
            ImageView image(res, res, res * 4, kTexFormatARGB32, bytes.data());
            ok = device.ReadbackImage(&image, 0, 0, res, res, 0, 0);
            for (size_t i = 0; ok && i < texels; ++i)
            {
                // Read back as ARGB.
                for (int c = 0; c < 3; ++c)
                    out[i * 4 + size_t(c)] = GIGammaToLinear(k * float(bytes[i * 4 + 1 + size_t(c)]) / 255.0f);
                out[i * 4 + 3] = 1.0f;
            }
        }
    }
    // Runs after success and failure alike. The matrices and light vectors go back to what the
    // caller had set.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    if (s_LightPos >= 0)
        device.GetBuiltinValues().vectors[s_LightPos] = savedLightPos;
    if (s_LightColour >= 0)
        device.GetBuiltinValues().vectors[s_LightColour] = savedLightColour;
    // The previous target is made active before the temporary one is released, so the released
    // buffer is not left as the active target.
    RenderTexture::SetActive(previous);
    GetTempBufferManager().ReleaseTempBuffer(rt);
    if (began)
        device.EndFrame();
    return ok;
}
} // namespace

// Sums up everything the capture depends on, so UpdateEnvironment can tell whether to run it. A
// zero hash stands for no environment: settings absent, real-time GI off, the environment left to
// baked lighting, or no positive intensity.
Hash128 EnlightenRuntimeManager::ComputeEnvironmentKey() const
{
    LightmapSettings* s = GetLightmapSettingsIfExists();
    RenderSettings* r = GetRenderSettingsIfExists();
    if (!s || !r)
        return Hash128();
    const GISettings& gi = s->GetGISettings();
    // The environment counts as real-time when the lighting mode is 0 or when baked lightmaps are
    // off, whatever the mode.
    if (!gi.m_EnableRealtimeLightmaps || !(gi.m_EnvironmentLightingMode == 0 || !gi.m_EnableBakedLightmaps))
        return Hash128();
    const float intensity = r->GetAmbientIntensity();
    if (intensity <= 0)
        return Hash128();
    // Skybox mode without a material leaves sky null and goes on to the flat colour branch, the
    // same fallback that CaptureEnvironment takes.
    Material* sky = r->GetAmbientMode() == kAmbientSkybox ? SkyboxMaterial(*r) : nullptr;
    GIKey h;
    if (sky)
    {
        const Vector3f v = SunVector();
        // The direction is quantised before hashing, so a sun movement too small to change a
        // quantised component does not cause a new capture.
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
        // A black sky colour adds neither colour nor colour space. The intensity and marker are
        // still chained below, so black gives a key of its own and not the plain zero hash.
        if (c[0] != 0 || c[1] != 0 || c[2] != 0)
        {
            h = ChainHash(h, c, 16);
            h = ChainValue(h, LinearSpace());
        }
    }
    h = ChainValue(h, intensity);
    return ChainValue(h, kEnvironmentMarker).ToHash();
}

// Captures and sends the environment only when its key has changed; an unchanged key costs no more
// than the hashing. A key that became zero removes the environment from the update manager.
void EnlightenRuntimeManager::UpdateEnvironment()
{
    const GIKey key(ComputeEnvironmentKey());
    if (key == m_EnvironmentKey)
        return;
    const Geo::GeoGuid guid{m_EnvironmentGuid.first, m_EnvironmentGuid.second};
    if (!key.IsZero())
    {
        // 96 bytes is six faces of four 4-byte floats for each texel position: resolution 16 needs
        // 16 * 16 * 96 = 24576 bytes.
        const int32_t size = m_EnvironmentResolution * m_EnvironmentResolution * 96;
        if (m_EnvironmentBufferSize != size)
        {
            ORVAN_FREE(kMemGI, m_EnvironmentBuffer);
            // Zeroed before the allocation so that a failed one is not remembered as a buffer of
            // the right size. CaptureEnvironment then refuses the null buffer.
            m_EnvironmentBufferSize = 0;
            m_EnvironmentBuffer = static_cast<float*>(ORVAN_MALLOC_ALIGNED(kMemGI, size_t(size), 16));
            if (m_EnvironmentBuffer)
                m_EnvironmentBufferSize = size;
        }
        if (m_UpdateManager)
        {
            // When the capture fails the environment is removed, so the systems do not go on using
            // one that belongs to the previous key.
            if (CaptureEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer))
                m_UpdateManager->EnqueueUpdateEnvironment(guid, m_EnvironmentResolution, m_EnvironmentBuffer);
            else
                m_UpdateManager->EnqueueRemoveEnvironment(guid);
        }
    }
    else if (m_UpdateManager)
        m_UpdateManager->EnqueueRemoveEnvironment(guid);
    // Queued after the environment command, since the new environment affects the input lighting
    // of all systems.
    if (m_UpdateManager)
        m_UpdateManager->EnqueueMarkAllInputsChanged();
    // Stored after a failed capture too, so the attempt is not repeated on each update but waits
    // for the next change of key.
    m_EnvironmentKey = key;
}

// Fills six faces of res x res texels, four floats each, by the ambient mode: rendered sky,
// three-colour gradient or one flat colour. The result is linear with the intensity already
// applied, and alpha is 1.
bool EnlightenRuntimeManager::CaptureEnvironment(int32_t res, float* buffer) const
{
    RenderSettings* r = GetRenderSettingsIfExists();
    if (!buffer || !r || res <= 0)
        return false;
    const float k = r->GetAmbientIntensity();
    const size_t faceTexels = size_t(res) * size_t(res);
    // Skybox mode without a material falls through to the flat colour at the end.
    if (r->GetAmbientMode() == kAmbientSkybox)
        if (Material* sky = SkyboxMaterial(*r))
            return CaptureSkyFaces(*sky, res, k, buffer);
    if (r->GetAmbientMode() == kAmbientTrilight)
    {
        // In face order +X, -X, +Y, -Y, +Z, -Z: the sky colour goes on top, the ground colour
        // below and the equator colour on the four sides.
        const ColorRGBAf faces[6] = {r->GetAmbientEquatorColor(), r->GetAmbientEquatorColor(), r->GetAmbientSkyColor(),
                                     r->GetAmbientGroundColor(),  r->GetAmbientEquatorColor(), r->GetAmbientEquatorColor()};
        for (int f = 0; f < 6; ++f)
        {
            // Through an 8-bit image (clamped), then converted with scale 1.
            uint8_t bytes[3];
            const float in[3] = {faces[f].r * k, faces[f].g * k, faces[f].b * k};
            for (int c = 0; c < 3; ++c)
            {
                // A channel of 0.8 at intensity 1.5 becomes 1.2, is cut to 1 and stored as 255, so
                // this mode cannot go above white.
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
    // No 8-bit step here: 0.8 at intensity 1.5 is converted as 1.2, so a flat colour can be
    // brighter than white.
    LinearColour(r->GetAmbientSkyColor(), k, c);
    for (size_t i = 0; i < 6 * faceTexels; ++i)
    {
        float* t = buffer + i * 4;
        t[0] = c[0], t[1] = c[1], t[2] = c[2];
        t[3] = 1.0f;
    }
    return true;
}

// Moves systems from the recompute queue to the issue queue once their buffers are rebuilt. A
// system that fails is dropped with the rest by the clear, and comes back only if it is queued
// again.
void EnlightenRuntimeManager::RecomputeQueuedAlbedo()
{
    for (const GIKey& guid : m_AlbedoRecomputeQueue.Keys())
        if (RecomputeSystemAlbedo(guid, true, false))
            m_AlbedoIssueQueue.Insert(guid);
    // Cleared after the loop, which is still walking over this queue's keys.
    m_AlbedoRecomputeQueue.Clear();
}

// Renders the system's meta passes into its albedo and emission textures, then builds the kit's
// buffers from them. Nothing is sent to the worker here; IssueAlbedoUpdate does that.
bool EnlightenRuntimeManager::RecomputeSystemAlbedo(const GIKey& guid, bool withEmission, bool hdrEmission)
{
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(guid));
    // The getters are called for each buffer before the fields are used directly further down, and
    // a null from any one stops the work before anything is overwritten.
    if (!data || !data->GetAlbedoTextureData() || !data->GetEmissiveTextureData() || !data->GetAlbedoBuffer() || !data->GetEmissiveBuffer() ||
        !data->GetDynamicMaterialWorkspace() || !data->materialData)
        return false;
    int32_t w = 0, h = 0;
    if (!data->GetAlbedoTextureSize(w, h) || w <= 0 || h <= 0)
        return false;
    std::vector<uint8_t> image(size_t(w) * size_t(h) * 4);

    std::vector<MetaPassItem> items;
    if (LightmapSettings* settings = GetLightmapSettingsIfExists())
        items = CollectSystemMetaItems(settings->GetSceneMapping(), guid.ToHash());
    // The render size passed is twice the texture's on each side, while image has room for w x h
    // texels: a 64 x 32 texture is asked for at 128 x 64.
    if (!RenderAlbedoToImage(2 * w, 2 * h, items, image.data(), 1, 1, kMetaAlbedo, true, data->texelGroupMap))
        return false;
    // Copied only after a successful render, so a failure keeps the old albedo texels. It must
    // also happen before the emission pass, which reuses image.
    std::memcpy(data->albedoTextureData, image.data(), image.size());
    if (withEmission)
    {
        if (!RenderEmissionToImage(2 * w, 2 * h, items, image.data(), 1, 1, hdrEmission ? 6u : 2u, true, data->texelGroupMap))
            return false;
        // If the emission render fails, the function has returned by now with new albedo texels in
        // place but neither kit buffer rebuilt.
        std::memcpy(data->emissiveTextureData, image.data(), image.size());
    }
    else
        std::memset(data->emissiveTextureData, 0, image.size());
    // The last value is the row length in bytes, four to a texel: 256 for a width of 64.
    const Enlighten::TextureParams albedo{data->albedoTextureData, w, h, 4 * w};
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData, albedo, 1, data->albedoBuffer,
                                                      data->inputWorkspace))
        return false;
    const Enlighten::TextureParams emissive{data->emissiveTextureData, w, h, 4 * w};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData, emissive, 1, data->emissiveBuffer,
                                                          97.0f, data->inputWorkspace);
}

// Second half of an albedo change, for a system whose buffers already exist: it reads the fields
// directly and returns false if one is null.
bool EnlightenRuntimeManager::IssueAlbedoUpdate(const GIKey& guid)
{
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(guid));
    if (!data || !data->albedoBuffer || !data->emissiveBuffer || !data->dynamicMaterialWorkspace || !data->materialData || !m_UpdateManager)
        return false;
    // Both buffers are brought up to date with the material workspace before the worker is told of
    // them.
    Enlighten::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->materialData, data->albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->materialData, data->emissiveBuffer);
    Enlighten::SystemAlbedoData value;
    // The command carries the buffer pointers and not their contents, so the buffers must outlive
    // the worker's use of them.
    value.albedo = data->albedoBuffer;
    value.emissive = data->emissiveBuffer;
    m_UpdateManager->GetWorker().Enqueue(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>{
        Geo::GeoGuid{guid.first, guid.second}, &Enlighten::BaseSystem::SetAlbedoData, value});
    return true;
}

// Gives one renderer instance a uniform emission colour without running its meta pass again. The
// system's emissive buffer is rebuilt, but the worker is not told from here.
bool EnlightenRuntimeManager::SetRendererEmissiveColour(const Hash128& instanceHash, RadiosityData* data, const float colour[4])
{
    if (!data || !data->GetDynamicMaterialWorkspace() || !data->GetEmissiveTextureData() || !data->GetEmissiveBuffer() || !data->materialData)
        return false;
    // Colour channels are converted to linear without clamping in this function; alpha passes
    // through unchanged.
    const float c[4] = {GIGammaToLinear(colour[0]), GIGammaToLinear(colour[1]), GIGammaToLinear(colour[2]), colour[3]};
    Geo::GeoGuid instance;
    std::memcpy(static_cast<void*>(&instance), &instanceHash, sizeof(instance));
    // Scratch memory for the two material calls, sized by the kit for this material data and freed
    // straight after them, whether or not they succeed.
    const size_t lookupSize = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->materialData);
    void* lookup = Geo::GeoAlloc(lookupSize, 16);
    // The order matters: the material's emission is made dynamic first, and only then is its
    // colour set. A failed allocation skips both calls.
    const bool ok = lookup &&
                    Enlighten::InitialiseMaterialEmissiveAsDynamic(data->dynamicMaterialWorkspace, data->materialData, instance, ~0ull, ~0ull, lookup) &&
                    Enlighten::SetMaterialEmissiveColour(data->dynamicMaterialWorkspace, data->materialData, instance, ~0ull, ~0ull, c, lookup);
    Geo::GeoFree(lookup);
    int32_t w = 0, h = 0;
    if (!ok || !data->GetAlbedoTextureSize(w, h))
        return false;
    // The buffer is initialised again from the existing emission texels together with the changed
    // workspace, which is how the new colour reaches it.
    const Enlighten::TextureParams emissive{data->emissiveTextureData, w, h, 4 * w};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, data->materialData, emissive, 1, data->emissiveBuffer, 97.0f,
                                                          data->inputWorkspace);
}

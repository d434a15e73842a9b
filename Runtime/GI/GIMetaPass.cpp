/*
 * Draws renderers and terrain chunks with their materials' meta passes into a temporary target
 * laid out in lightmap space, and turns the result into an RGBA image of albedo or emission.
 * CollectSystemMetaItems lists what one system draws and where each item lands. The two
 * RenderXToImage entry points differ in a mode number, 0 for albedo and 1 for emission, and share
 * one path: draw, read back, reorder the bytes, then dilate and downsample. Alpha 0 marks a texel
 * nothing was drawn to, and the later steps rely on that. Drawing goes through the global property
 * sheet and the device's built-in values, so it needs a working graphics device.
 */
#include "Runtime/GI/GIMetaPass.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/Graphics/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Terrain/TerrainManager.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr int kLightModeMeta = 11;
constexpr int32_t kClassMeshRenderer = 23, kClassTerrain = 218, kClassLight = 108;

// The class ID must match exactly, so an object of a derived class with its own ID gives null, as
// does ID 0. The casts in the Find...ByID functions rest on this check.
Object* InMemoryOfClass(int32_t id, int32_t classID)
{
    Object* o = id ? FindObjectByInstanceID(id) : nullptr;
    return o && o->GetClassID() == classID ? o : nullptr;
}

// Built once, on the first DrawItems call, so the names are looked up a single time.
struct MetaNames
{
    int32_t vertexControl = -1, fragmentControl = -1, oneOverBoost = -1, maxOutput = -1, linearSpace = -1;
    MetaNames()
    {
        vertexControl = FastPropertyName::GetOrCreate("orvan_MetaVertexControl");
        fragmentControl = FastPropertyName::GetOrCreate("orvan_MetaFragmentControl");
        oneOverBoost = FastPropertyName::GetOrCreate("orvan_OneOverOutputBoost");
        maxOutput = FastPropertyName::GetOrCreate("orvan_MaxOutputValue");
        linearSpace = FastPropertyName::GetOrCreate("orvan_UseLinearSpace");
    }
};

// The default meta material: the one made from the "Standard" shader (none here
// when that shader is absent).
Material* DefaultMetaMaterial()
{
    // The instance ID is kept rather than the pointer, so a material destroyed in the meantime is
    // noticed by the lookup and made again instead of being used after its end.
    static int32_t s_Material = 0;
    Object* o = s_Material ? FindObjectByInstanceID(s_Material) : nullptr;
    if (o && o->Is<Material>())
        return static_cast<Material*>(o);
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Standard") : nullptr;
    if (!shader)
        return nullptr;
    Material* m = Material::CreateMaterial(shader, 61);
    // A failed creation stores 0, and the next call tries again.
    s_Material = m ? m->GetInstanceID() : 0;
    return m;
}

// Both vectors get the same placement, so a shader reads it whichever of the two it uses. The
// slots are looked up on the first call, and again on later calls for as long as the first one is
// not found.
void SetLightmapSTBuiltins(const Vector4f& st)
{
    static int s_Lightmap = -1, s_Dynamic = -1;
    if (s_Lightmap < 0)
    {
        FindBuiltinVector("orvan_LightmapST", s_Lightmap);
        FindBuiltinVector("orvan_DynamicLightmapST", s_Dynamic);
    }
    GfxDevice& device = GetGfxDevice();
    if (s_Lightmap >= 0)
        device.GetBuiltinValues().vectors[s_Lightmap] = st;
    if (s_Dynamic >= 0)
        device.GetBuiltinValues().vectors[s_Dynamic] = st;
}

// Returns false only when there is no global pass context; items that cannot be drawn are skipped
// and the result is still true. The mode decides whether materials are filtered by emission, the
// flags decide what the shader is asked to output.
bool DrawItems(int mode, uint32_t flags, const std::vector<MetaPassItem>& items)
{
    static MetaNames names;
    PassRenderContext* global = GetGlobalPassContext();
    if (!global)
        return false;
    ShaderPropertySheet& globals = global->properties;
    globals.SetVector(names.vertexControl, (flags & kMetaStaticUVs) ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0), 0);
    // Mode 0 asks for albedo even without the albedo flag. Mode 1 with only the realtime emission
    // flag gives (0, 1, 0, 0).
    const float x = ((flags & kMetaAlbedo) || mode == 0) ? 1.0f : 0.0f;
    const float y = (flags & (kMetaRealtimeEmission | kMetaBakedEmission)) ? 1.0f : 0.0f;
    globals.SetVector(names.fragmentControl, Vector4f(x, y, 0, 0), 0);
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    const float boost = settings ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    // The shader gets the reciprocal: a boost of 2 is passed as 0.5. A boost of 0 is passed as 1
    // to avoid the division.
    globals.SetFloat(names.oneOverBoost, 0, boost != 0 ? 1.0f / boost : 1.0f);
    globals.SetFloat(names.maxOutput, 0, 0.97f);
    globals.SetFloat(names.linearSpace, 0, GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
    Material* fallback = DefaultMetaMaterial();
    // Without a default material this is -1, which the checks in the loop below treat as no
    // fallback.
    const int fallbackPass = FindMetaPass(fallback);
    for (const MetaPassItem& item : items)
    {
        // (material, sub-mesh) pairs and the mesh they draw.
        std::vector<std::pair<Material*, int>> pairs;
        Mesh* mesh = nullptr;
        Mesh* streams = nullptr;
        Material* terrainMaterial = nullptr;
        int32_t terrainTexture = -1;
        // An ID that is neither a loaded renderer nor a terrain leaves the mesh null, and the item
        // draws nothing.
        if (MeshRenderer* renderer = FindMeshRendererByID(item.instanceID))
        {
            Object* meshObject = FindObjectByInstanceID(renderer->GetMeshID());
            mesh = meshObject && meshObject->Is<Mesh>() ? static_cast<Mesh*>(meshObject) : nullptr;
            streams = renderer->GetAdditionalVertexStreams();
            const auto& materials = renderer->GetMaterials();
            // The slot number doubles as the sub-mesh index, so an empty slot must stay in the
            // list: dropping it would shift the materials after it onto the wrong sub-meshes. Its
            // null material is replaced by the fallback below.
            for (size_t slot = 0; slot < materials.size(); ++slot)
                pairs.emplace_back(materials[slot], int(slot));
        }
        else if (Object* terrain = FindTerrainByID(item.instanceID))
        {
            ITerrainManager* terrains = GetITerrainManager();
            terrainMaterial = terrains ? terrains->GetTerrainMetaMaterial(*terrain) : nullptr;
            if (terrainMaterial)
            {
                // The item's chunk of the terrain's texture, put back once drawn.
                const char* property = terrains->GetTerrainMetaTextureProperty();
                terrainTexture = FastPropertyName::GetOrCreate(property ? property : "_MainTex");
                // This changes the terrain material itself, so it has to come before SetPass for
                // this item and be undone before the next one.
                terrainMaterial->SetTextureScaleAndOffset(terrainTexture, Vector2f(item.terrainST[0], item.terrainST[1]),
                                                          Vector2f(item.terrainST[2], item.terrainST[3]));
                pairs.emplace_back(terrainMaterial, 0);
                mesh = terrains->GetTerrainMetaMesh(*terrain);
            }
        }
        if (mesh && !pairs.empty())
        {
            SetLightmapSTBuiltins(Vector4f(item.lightmapST[0], item.lightmapST[1], item.lightmapST[2], item.lightmapST[3]));
            for (const auto& [first, subMesh] : pairs)
            {
                Material* material = first;
                int pass = FindMetaPass(material);
                // A missing material or one without a meta pass is drawn with the default
                // material, so the object still adds a surface to the image.
                if (!material || pass < 0)
                {
                    material = fallback;
                    pass = fallbackPass;
                }
                if (!material || pass < 0)
                {
                    PrintConsole("GI: material does not have Meta pass, and could not find default material. Object will not be affecting GI.\n");
                    continue;
                }
                // The test is on the material actually used, the fallback included. Skipped
                // sub-meshes leave their texels at alpha 0, so dilation may fill them from
                // emissive neighbours.
                if (mode == 1 && !EmitsForMetaFlags(material, flags))
                    continue;
                const ChannelAssignments* channels =
                    material->SetPass(pass, *global, material->GetShader() ? material->GetShader()->GetActiveSubShaderIndex() : 0);
                if (channels)
                    DrawMeshWithStreams(*channels, *mesh, subMesh, streams);
            }
        }
        // Tied to the material and not to the mesh, so the reset also happens when the terrain had
        // no mesh to draw.
        if (terrainMaterial)
            terrainMaterial->SetTextureScaleAndOffset(terrainTexture, Vector2f(1, 1), Vector2f(0, 0));
    }
    return true;
}

bool RenderMetaPass(int mode, int32_t width, int32_t height, const std::vector<MetaPassItem>& items, uint32_t flags, std::vector<uint8_t>& image)
{
    // Zeroed before anything can fail, so a caller never sees old contents of the vector.
    image.assign(size_t(width) * size_t(height) * 4, 0);
    RenderTexture* rt = GetTempBufferManager().GetTempBuffer(width, height, 0, kRTFormatARGB32, 0, mode == 1 ? 1 : 0, 0, 1);
    if (!rt)
        return false;
    GfxDevice& device = GetGfxDevice();
    // A frame is opened only when none is running, and closed below only if it was opened here, so
    // the function can be called from inside a frame.
    const bool began = !device.IsInsideFrame();
    if (began)
        device.BeginFrame();
    const bool srgb = device.GetSRGBWrite();
    // The write conversion has to match the buffer just obtained; the previous setting is put back
    // near the end.
    device.SetSRGBWrite(rt->GetSRGBReadWrite());
    RenderTexture::SetActive(rt);
    // Clearing alpha to 0 is what lets DilateTexels tell drawn texels from empty ones.
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    device.SetInvertProjectionMatrix(false);
    Matrix4x4f ortho;
    // With identity world and view matrices, x and y from 0 to 1 fill the whole target: in a
    // target 64 wide, x = 0.5 falls at texel 32.
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    DrawItems(mode, flags, items);
    const bool wire = device.GetWireframe();
    // Filled triangles cover only texels whose centre they contain. Drawing the same items again
    // as lines also reaches texels along the edges and those of very thin triangles.
    device.SetWireframe(true);
    DrawItems(mode, flags, items);
    device.SetWireframe(wire);
    ImageView view5(width, height, width * 4, kTexFormatARGB32, image.data());
    // The result is held until the end, so the device state is restored and the buffer released on
    // failure too.
    const bool ok = device.ReadbackImage(&view5, 0, 0, width, height, 0, 0);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    GetTempBufferManager().ReleaseTempBuffer(rt);
    if (began)
        device.EndFrame();
    // Must run before post-processing, which expects alpha in the fourth byte.
    RotateARGBToRGBA(image.data(), size_t(width) * size_t(height));
    device.SetSRGBWrite(srgb);
    RenderTexture::SetActive(nullptr);
    return ok;
}

// On failure the destination is left as it was: the image is built in a local buffer and copied
// only as the last step.
bool Render(int mode, int32_t width, int32_t height, const std::vector<MetaPassItem>& items, uint8_t* destination, int downsample, int dilation,
            uint32_t flags, bool postProcess, const TexelGroupMap* groups)
{
    if (width <= 0 || height <= 0 || !destination)
        return false;
    std::vector<uint8_t> image;
    if (!RenderMetaPass(mode, width, height, items, flags, image))
        return false;
    return PostProcessMetaImage(image.data(), width, height, destination, downsample, dilation, postProcess, groups);
}
} // namespace

// An unknown system hash gives an empty list. Items are added even if their object cannot be
// found; DrawItems passes over those.
std::vector<MetaPassItem> CollectSystemMetaItems(const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash)
{
    std::vector<MetaPassItem> items;
    const int index = mapping.FindSystemIndex(inputSystemHash);
    if (index < 0)
        return items;
    const EnlightenSystemInformation& system = mapping.m_Systems[size_t(index)];
    for (uint32_t i = 0; i < system.rendererSize; ++i)
    {
        const size_t at = size_t(system.rendererIndex) + i;
        // The system's range is checked against the real array, and once past the end the
        // remaining indices are too.
        if (at >= mapping.m_Renderers.size())
            break;
        const EnlightenRendererInformation& entry = mapping.m_Renderers[at];
        MetaPassItem item;
        item.instanceID = entry.renderer.GetInstanceID();
        // A renderer drawing with additional streams brings lightmap UVs already under its own placement.
        const MeshRenderer* renderer = FindMeshRendererByID(item.instanceID);
        Vector4f st = renderer ? GetRealtimeLightmapScaleOffset(&renderer->GetRealtimeLightmapST(), renderer->GetAdditionalVertexStreams() != nullptr, entry)
                               : GetRealtimeLightmapScaleOffset(nullptr, false, entry);
        float chunk[4];
        Object* terrain = FindTerrainByID(item.instanceID);
        if (terrain && mapping.GetTerrainChunkScaleOffset(item.instanceID, inputSystemHash, chunk))
        {
            std::memcpy(item.terrainST, chunk, sizeof(chunk));
            if (ITerrainManager* terrains = GetITerrainManager())
            {
                const Vector4f own = terrains->GetLightmapScaleOffset(*terrain, 1);
                // The terrain's own placement is applied first and the system's on top. With st.x
                // = 0.5, st.z = 0.25, own.x = 0.5 and own.z = 0.5, the scale is 0.25 and the
                // offset 0.25 + 0.25 = 0.5, so u = 1 lands at 0.75.
                st = Vector4f(st.x * own.x, st.y * own.y, st.z + st.x * own.z, st.w + st.y * own.w);
            }
        }
        item.lightmapST[0] = st.x, item.lightmapST[1] = st.y, item.lightmapST[2] = st.z, item.lightmapST[3] = st.w;
        items.push_back(item);
    }
    return items;
}

void SetGILightmapSTBuiltins(const float st[4]) { SetLightmapSTBuiltins(Vector4f(st[0], st[1], st[2], st[3])); }

// Works in place, so alpha is saved before its byte is overwritten: 255, 10, 20, 30 becomes 10,
// 20, 30, 255.
void RotateARGBToRGBA(uint8_t* texels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* t = texels + i * 4;
        const uint8_t a = t[0];
        t[0] = t[1];
        t[1] = t[2];
        t[2] = t[3];
        t[3] = a;
    }
}

bool RenderAlbedoToImage(int32_t width, int32_t height, const std::vector<MetaPassItem>& items, uint8_t* destination, int downsample, int dilation,
                         uint32_t flags, bool postProcess, const TexelGroupMap* groups)
{
    // Without a real device this logs an error, while the emission version below fails silently.
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return Render(0, width, height, items, destination, downsample, dilation, flags, postProcess, groups);
}

bool RenderEmissionToImage(int32_t width, int32_t height, const std::vector<MetaPassItem>& items, uint8_t* destination, int downsample,
                           int dilation, uint32_t flags, bool postProcess, const TexelGroupMap* groups)
{
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
        return false;
    return Render(1, width, height, items, destination, downsample, dilation, flags, postProcess, groups);
}

// Searches from the last pass to the first, so of several meta passes the last wins. The index
// belongs to the active sub-shader, which is why DrawItems hands SetPass that sub-shader's index.
// No match gives -1.
int FindMetaPass(const Material* material)
{
    if (!material)
        return -1;
    Shader* shader = material->GetShader();
    ShaderLab::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : Shader::GetDefaultRuntimeShader();
    if (!runtime || runtime->GetSubShaderCount() == 0)
        return -1;
    const ShaderLab::SubShader& sub = runtime->GetActiveSubShader();
    for (int i = sub.GetPassCount(); i-- > 0;)
        if (sub.GetPass(i) && sub.GetPass(i)->lightMode == kLightModeMeta)
            return i;
    return -1;
}

// Bit 1 means realtime, bit 2 baked, and bit 4 turns both off: flags 3 count as both, 2 as baked
// only, 5 as neither.
bool IsRealtimeEmissive(const Material* m) { return m && (m->GetLightmapFlags() & 1) && !(m->GetLightmapFlags() & 4); }
bool IsBakedEmissive(const Material* m) { return m && (m->GetLightmapFlags() & 2) && !(m->GetLightmapFlags() & 4); }
bool EmitsForMetaFlags(const Material* m, uint32_t flags)
{
    // With both emission flags set, either kind of emission is enough.
    return ((flags & kMetaRealtimeEmission) && IsRealtimeEmissive(m)) || ((flags & kMetaBakedEmission) && IsBakedEmissive(m));
}

MeshRenderer* FindMeshRendererByID(int32_t id) { return static_cast<MeshRenderer*>(InMemoryOfClass(id, kClassMeshRenderer)); }
Object* FindTerrainByID(int32_t id) { return InMemoryOfClass(id, kClassTerrain); }
Light* FindLightByID(int32_t id) { return static_cast<Light*>(InMemoryOfClass(id, kClassLight)); }

// Grows the drawn area by one texel per call. Source and destination must be different buffers, or
// texels filled in this call would feed their neighbours and the growth would depend on scan
// order.
void DilateTexels(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, const TexelGroupMap* groups)
{
    // A group map of another size is ignored, since its indices would not line up with the image.
    const bool useGroups = groups && groups->data && groups->width == w && groups->height == h;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const size_t i = (size_t(y) * w + x) * 4;
            if (src[i + 3] != 0)
            {
                std::memcpy(dst + i, src + i, 4);
                continue;
            }
            const uint32_t group = useGroups ? groups->data[size_t(y) * w + x] : 0;
            float sum[3] = {0, 0, 0}, weight = 0;
            int filled = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    // An empty texel takes colour only from its own group, which keeps one group
                    // from bleeding into the next.
                    if (useGroups && groups->data[size_t(ny) * w + nx] != group)
                        continue;
                    const uint8_t* n = src + (size_t(ny) * w + nx) * 4;
                    const float a = n[3] / 255.0f;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += n[c] / 255.0f * a;
                    weight += a;
                    filled += n[3] != 0 ? 1 : 0;
                }
            if (filled >= 1 && weight > 0)
            {
                // Neighbours count by their alpha. Red 200 at alpha 255 and red 100 at alpha 128
                // give 166, and alpha becomes 191, the mean over the filled neighbours only, so
                // empty ones do not thin it. Both are cut toward zero.
                for (int c = 0; c < 3; ++c)
                    dst[i + c] = uint8_t(sum[c] / weight * 255.0f);
                dst[i + 3] = uint8_t(weight / float(filled) * 255.0f);
            }
            else
                std::memcpy(dst + i, src + i, 4);
        }
}

// Halves the image in place. This works because a result is written at or before the first texel
// it was made from, so no texel still to be read is overwritten.
void DownsampleTexels(uint8_t* t, int32_t w, int32_t h)
{
    const int32_t hw = w / 2, hh = h / 2;
    for (int32_t y = 0; y < hh; ++y)
        for (int32_t x = 0; x < hw; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const unsigned s = t[(size_t(2 * y) * w + 2 * x) * 4 + c] + t[(size_t(2 * y) * w + 2 * x + 1) * 4 + c] +
                                   t[(size_t(2 * y + 1) * w + 2 * x) * 4 + c] + t[(size_t(2 * y + 1) * w + 2 * x + 1) * 4 + c];
                // A plain mean, rounded down, with no weighting by alpha: red 200, 200, 0, 0 gives
                // 100. Empty texels darken the result, which is why dilation runs first.
                t[(size_t(y) * hw + x) * 4 + c] = uint8_t(s >> 2);
            }
}

// The destination must hold w * h * 4 bytes without post-processing, where downsample and dilation
// are ignored, and the reduced size with it: 64 x 32 with downsample 2 needs 16 x 8 x 4 bytes.
bool PostProcessMetaImage(const uint8_t* image, int32_t w, int32_t h, uint8_t* destination, int downsample, int dilation, bool postProcess,
                          const TexelGroupMap* groups)
{
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (!postProcess)
    {
        std::memcpy(destination, image, bytes);
        return true;
    }
    if (w < 2 || h < 2 || downsample < 0 || (w >> downsample) < 1 || (h >> downsample) < 1)
        return false;
    std::vector<uint8_t> a(image, image + bytes), b(bytes, 0);
    for (int i = 0; i < dilation; ++i)
    {
        DilateTexels(a.data(), b.data(), w, h, groups);
        // After the swap the newest result is always in the first buffer, also when dilation is 0
        // and the loop does not run.
        a.swap(b);
    }
    int32_t cw = w, ch = h;
    for (int i = 0; i < downsample; ++i)
    {
        // The size check above does not catch odd sizes on the way down: 6 x 4 with downsample 2
        // passes it, becomes 3 x 2 and stops here, before the destination is written.
        if ((cw & 1) || (ch & 1))
            return false;
        DownsampleTexels(a.data(), cw, ch);
        cw /= 2;
        ch /= 2;
    }
    std::memcpy(destination, a.data(), size_t(cw) * size_t(ch) * 4);
    return true;
}

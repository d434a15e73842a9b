// The GI debug views' drawing: the texture view in a screen corner, its frame, the
// object's lightmap layout over it and its wire box in the scene.
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/GIDebugTextures.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/Graphics/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Terrain/TerrainManager.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kDebugMaterialHideFlags = 61;
// These IDs decide which static_cast is made below, so they must match what GetClassID returns for
// those classes.
constexpr int32_t kClassMeshRendererID = 23, kClassTerrainID = 218;
const float kBoxColour[4] = {125 / 255.0f, 176 / 255.0f, 250 / 255.0f, 95 / 255.0f};
// The three debug materials by instance ID: texture view, colour, lightmap layout.
int32_t g_TextureUVMaterial = 0, g_ColorMaterial = 0, g_LayoutMaterial = 0;

// Kept by instance ID: a scene unload may take the material with it. The shader by
// its name, else the built-in of that file.
Material* DebugMaterial(const char* shaderName, const char* builtinAssetName, int32_t& id)
{
    // The cast relies on the ID variables being written only here, from a Material, and being
    // reset to 0 on release.
    if (Object* o = id ? FindObjectByInstanceID(id) : nullptr)
        return static_cast<Material*>(o);
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader(shaderName) : nullptr;
    if (!shader)
        shader = Shader::FindBuiltinShader(builtinAssetName);
    Material* m = shader ? Material::CreateMaterial(shader, kDebugMaterialHideFlags) : nullptr;
    // A failure stores 0, so the next call looks for the shader again.
    id = m ? m->GetInstanceID() : 0;
    return m;
}

struct DebugNames
{
    int32_t mainTex = FastPropertyName::GetOrCreate("_MainTex");
    int32_t staticUV1 = FastPropertyName::GetOrCreate("_StaticUV1");
    int32_t decodeHDR = FastPropertyName::GetOrCreate("_Decode_HDR");
    int32_t toLinear = FastPropertyName::GetOrCreate("_ConvertToLinearSpace");
    int32_t colour = FastPropertyName::GetOrCreate("_Color");
};
// The names are registered on the first call, not during static initialisation, and the same IDs
// serve every later draw.
DebugNames& Names()
{
    static DebugNames names;
    return names;
}

// Applies the material's first pass. Callers set properties and built-ins before this, and hand a
// null result on to mean that nothing is to be drawn.
const ChannelAssignments* SetupPass(Material* m)
{
    PassRenderContext* global = GetGlobalPassContext();
    if (!m || !global)
        return nullptr;
    Shader* shader = m->GetShader();
    return m->SetPass(0, *global, shader ? shader->GetActiveSubShaderIndex() : 0);
}

// One quad over the whole viewport, texture coordinates 0 to 1.
void FillViewport(GfxDevice& device, const ChannelAssignments* pass, const RectInt& rect)
{
    // The viewport stays at this rectangle after the call. DrawDebugTextureView relies on that to
    // place the layout over the texture, and restores the camera's viewport itself.
    device.SetViewport(rect);
    // Counter-clockwise on screen under the view's projection (its top is 0).
    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kPrimitiveQuads, pass);
    for (const float* c : kCorners)
    {
        device.ImmediateTexCoordAll(c[0], c[1], 0);
        // Next to the near plane: in front of whatever the camera drew there.
        device.ImmediateVertex(c[0], c[1], 0.99f);
    }
    device.ImmediateEnd();
}

// The layout as line segments, each triangle's three edges: the device's wireframe
// state is not there on every back end. Positions are the UVs; the pass places them.
void DrawWireMesh(Mesh& mesh, const ChannelAssignments* pass, int uvIndex);

void DrawWireSubMeshes(Renderer& renderer, const ChannelAssignments* pass, int uvIndex)
{
    // A null pass ends here, which is how an unset UV index or a missing material leads to no
    // layout.
    if (renderer.GetClassID() != kClassMeshRendererID || !pass)
        return;
    MeshRenderer& meshRenderer = static_cast<MeshRenderer&>(renderer);
    Object* meshObject = FindObjectByInstanceID(meshRenderer.GetMeshID());
    if (meshObject && meshObject->Is<Mesh>())
        DrawWireMesh(*static_cast<Mesh*>(meshObject), pass, uvIndex);
}

void DrawWireMesh(Mesh& meshRef, const ChannelAssignments* pass, int uvIndex)
{
    Mesh* mesh = &meshRef;
    // A null pass counts as no vertices, so the terrain path needs no check of its own.
    const int n = pass ? int(mesh->GetVertexCount()) : 0;
    if (n <= 0)
        return;
    // Two floats per vertex, so vertex i has its u at 2i and its v at 2i + 1.
    std::vector<float> uv(size_t(n) * 2);
    // Index 0 reads the first UV channel and any other index the second. A mesh that cannot supply
    // the channel draws nothing.
    if (!mesh->GetUVsAs(uvIndex == 0 ? 0 : 1, 2, uv.data()))
        return;
    GfxDevice& device = GetGfxDevice();
    std::vector<uint32_t> triangles;
    for (int sub = 0; sub < mesh->GetSubMeshCount(); ++sub)
    {
        mesh->GetTrianglesOnly(triangles, sub);
        device.ImmediateBegin(kPrimitiveLines, pass);
        // Testing t + 2 skips an incomplete last triangle and also copes with an empty list, where
        // size minus 2 would wrap around.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            for (int e = 0; e < 3; ++e)
            {
                // The modulo closes the triangle: e = 0, 1, 2 gives the corner pairs 0-1, 1-2 and
                // 2-0.
                const uint32_t a = triangles[t + size_t(e)], b = triangles[t + size_t((e + 1) % 3)];
                // An index past the vertex count would read beyond uv, so that edge is left out
                // and the others are still drawn.
                if (a >= uint32_t(n) || b >= uint32_t(n))
                    continue;
                for (uint32_t index : {a, b})
                {
                    const float u = uv[size_t(index) * 2], v = uv[size_t(index) * 2 + 1];
                    device.ImmediateTexCoordAll(u, v, 0);
                    device.ImmediateVertex(u, v, 0);
                }
            }
        device.ImmediateEnd();
    }
}
} // namespace

// Readies the pass that shows the texture, with decoding chosen by kind. Null means that the
// material or the pass could not be had.
const ChannelAssignments* SetupTextureUVDebugMaterial(Texture* texture, int kind, const float scaleOffset[4])
{
    Material* m = DebugMaterial("Hidden/GIDebug/TextureUV", "GIDebug-TextureUV.shader", g_TextureUVMaterial);
    if (!m)
        return nullptr;
    // Every colour space other than linear counts as gamma here.
    const bool gamma = GetActiveColorSpace() != kLinearColorSpace;
    // Kinds not listed below keep -1 and 0. Kind 3, for example, gets 5 with conversion 1 under
    // gamma, but 5 with 0 under linear, while kind 5 gets 5 and 0 under both.
    float decode = -1, toLinear = 0;
    if (kind == 2)
        decode = 97, toLinear = gamma ? 1.0f : 0.0f;
    else if (kind == 3)
        decode = 5, toLinear = gamma ? 1.0f : 0.0f;
    else if (kind == 5)
        decode = 5;
    DebugNames& n = Names();
    m->SetTexture(n.mainTex, texture);
    m->SetFloat(n.staticUV1, kind == 5 || kind == 6 ? 1.0f : 0.0f);
    m->SetColor(n.decodeHDR, ColorRGBAf(decode, 1, 0, 0));
    m->SetFloat(n.toLinear, toLinear);
    // The scale and offset go to shared built-ins rather than into this material, so each setup
    // that uses them has to set its own before the pass is applied.
    SetGILightmapSTBuiltins(scaleOffset);
    return SetupPass(m);
}

const ChannelAssignments* SetupColorMaterial(const float colour[4])
{
    Material* m = DebugMaterial("Unlit/Color", "Unlit-Color.shader", g_ColorMaterial);
    if (!m)
        return nullptr;
    m->SetColor(Names().colour, ColorRGBAf(colour[0], colour[1], colour[2], colour[3]));
    return SetupPass(m);
}

// Readies the pass that draws UVs as positions. The colour tints the lines and scaleOffset moves
// the object's UVs to its part of the lightmap.
const ChannelAssignments* SetupUV1sAsPositionsMaterial(const float colour[4], const float scaleOffset[4], int uvIndex)
{
    // -1 stands for no UV set; the null pass then stops the drawing functions.
    if (uvIndex == -1)
        return nullptr;
    Material* m = DebugMaterial("Hidden/GIDebug/UV1sAsPositions", "GIDebug-UV1sAsPositions.shader", g_LayoutMaterial);
    if (!m)
        return nullptr;
    m->SetColor(Names().colour, ColorRGBAf(colour[0], colour[1], colour[2], colour[3]));
    m->SetFloat(Names().staticUV1, uvIndex == 0 ? 1.0f : 0.0f);
    SetGILightmapSTBuiltins(scaleOffset);
    return SetupPass(m);
}

void DrawBoundsBox(const float centre[3], const float extents[3])
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    // Centre and extents are already in world space, so the device's world matrix must not move
    // them again. The view and projection stay the camera's.
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (const ChannelAssignments* pass = SetupColorMaterial(kBoxColour))
    {
        float lo[3], hi[3];
        for (int i = 0; i < 3; ++i)
        {
            // One percent larger, so the lines stand just off the object's own bounds. Centre 5
            // with extent 2 runs from 2.98 to 7.02.
            const float e = extents[i] * 1.01f;
            lo[i] = centre[i] - e;
            hi[i] = centre[i] + e;
        }
        // Bit n of bits picks the high or low side on axis n: 5 is high x, low y, high z.
        auto corner = [&](int bits, int axis) { return (bits >> axis) & 1 ? hi[axis] : lo[axis]; };
        device.ImmediateBegin(kPrimitiveLines, pass);
        // Twelve edges: each pair of corners differing in one axis.
        for (int bits = 0; bits < 8; ++bits)
            for (int axis = 0; axis < 3; ++axis)
                if (!((bits >> axis) & 1))
                {
                    const int other = bits | (1 << axis);
                    device.ImmediateVertex(corner(bits, 0), corner(bits, 1), corner(bits, 2));
                    device.ImmediateVertex(corner(other, 0), corner(other, 1), corner(other, 2));
                }
        device.ImmediateEnd();
    }
    // Outside the condition, so the caller's matrix comes back even when the material was missing.
    device.SetWorldMatrix(world);
}

void DrawRendererUVLayout(int uvIndex, Renderer& renderer)
{
    // Scale 1 and offset 0 leave the UVs where they are. This stands for index 0, and for index 1
    // when the scene mapping has no entry for the renderer.
    float st[4] = {1, 1, 0, 0};
    if (uvIndex == 1)
        if (LightmapSettings* settings = GetLightmapSettingsIfExists())
        {
            const EnlightenSceneMapping& mapping = settings->GetSceneMapping();
            if (const EnlightenRendererInformation* entry = mapping.GetRendererInformation(renderer.GetInstanceID()))
            {
                // Only a MeshRenderer can be asked for additional vertex streams; other classes
                // pass false.
                const MeshRenderer* mesh = renderer.GetClassID() == kClassMeshRendererID ? static_cast<const MeshRenderer*>(&renderer) : nullptr;
                const Vector4f v = GetRealtimeLightmapScaleOffset(&renderer.GetRealtimeLightmapST(), mesh && mesh->GetAdditionalVertexStreams(), *entry);
                st[0] = v.x, st[1] = v.y, st[2] = v.z, st[3] = v.w;
            }
        }
    DrawWireSubMeshes(renderer, SetupUV1sAsPositionsMaterial(kBoxColour, st, uvIndex), uvIndex);
}

void DrawTerrainUVLayout(int uvIndex, Object& terrain)
{
    ITerrainManager* terrains = GetITerrainManager();
    if (!terrains)
        return;
    // The terrain's own placement is the starting value. For index 1 an entry in the scene mapping
    // replaces it.
    const Vector4f own = terrains->GetLightmapScaleOffset(terrain, uvIndex);
    float st[4] = {own.x, own.y, own.z, own.w};
    if (uvIndex == 1)
        if (LightmapSettings* settings = GetLightmapSettingsIfExists())
            if (const EnlightenRendererInformation* entry = settings->GetSceneMapping().GetRendererInformation(terrain.GetInstanceID()))
            {
                const Vector4f v = GetRealtimeLightmapScaleOffset(nullptr, false, *entry);
                st[0] = v.x, st[1] = v.y, st[2] = v.z, st[3] = v.w;
            }
    Mesh* quad = terrains->GetTerrainMetaMesh(terrain);
    if (quad)
        DrawWireMesh(*quad, SetupUV1sAsPositionsMaterial(kBoxColour, st, uvIndex), uvIndex);
}

// Draws back to front: the frame, the texture, then the object's layout. A scale of 0 or below
// turns the frame amber and leaves the layout out.
void DrawDebugTextureView(Texture* texture, int uvIndex, Object* object, int kind, float scale)
{
    if (!texture)
        return;
    GfxDevice& device = GetGfxDevice();
    // FillViewport and the matrix calls below change this device state, so it is saved first and
    // put back at the end for whatever the camera draws next.
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    const GIDebugViewRect r = ComputeDebugViewRect(texture->GetDataWidth(), texture->GetDataHeight(), device.GetCurrentTargetWidth(),
                                                   device.GetCurrentTargetHeight(), scale);
    Matrix4x4f ortho;
    // Maps 0 to 1 over the viewport with y = 0 at the top, the space in which FillViewport gives
    // its corners.
    ortho.SetOrtho(0, 1, 1, 0, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    static const float kWhite[4] = {1, 1, 1, 1};
    static const float kAmber[4] = {242 / 255.0f, 184 / 255.0f, 68 / 255.0f, 1};
    const ChannelAssignments* frame = SetupColorMaterial(scale > 0 ? kWhite : kAmber);
    // One pixel larger on each side: a view of 100 by 50 at 10, 10 gets a quad of 102 by 52 at 9,
    // 9. The texture then covers all but the one-pixel border.
    if (frame)
        FillViewport(device, frame, RectInt{r.x - 1, r.y - 1, r.width + 2, r.height + 2});
    static const float kWhole[4] = {1, 1, 0, 0};
    const ChannelAssignments* shown = SetupTextureUVDebugMaterial(texture, kind, kWhole);
    if (shown)
        FillViewport(device, shown, RectInt{r.x, r.y, r.width, r.height});
    // The layout needs the viewport that the texture quad has just set, so it must follow it
    // directly. Objects of other classes show the texture alone.
    if (frame && shown && object && scale > 0 && object->GetClassID() == kClassMeshRendererID)
        DrawRendererUVLayout(uvIndex, *static_cast<Renderer*>(object));
    else if (frame && shown && object && scale > 0 && object->GetClassID() == kClassTerrainID)
        DrawTerrainUVLayout(uvIndex, *object);
    device.SetViewport(viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void ReleaseGIDebugMaterials()
{
    for (int32_t* id : {&g_TextureUVMaterial, &g_ColorMaterial, &g_LayoutMaterial})
    {
        // The material may already be gone, so it is looked up again before it is destroyed.
        // Clearing the ID in either case makes the next debug draw create a new one.
        if (Object* o = *id ? FindObjectByInstanceID(*id) : nullptr)
            DestroyObject(o);
        *id = 0;
    }
}

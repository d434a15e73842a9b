/*
 * Builds a screen-sized buffer of reflected light for the deferred path and then blends it into
 * the lighting target. A sky cube fills the buffer first; the boxes of the culled probes are drawn
 * over it, from least to most important, as a cube or, when a box spans the view depth, as a quad.
 * The composite is a separate call that has to come second and reads the buffer through a shader
 * property. Both share one cached material, whose pass 0 draws and pass 1 composites. The
 * G-buffer's depth and stencil bits must be in place beforehand.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

const char* const kFailedToCreateRenderTextureMessage = "Failed to create RenderTexture with format %d";

namespace
{
    PPtr<Material> s_ReflectionsMaterial;

    int32_t ReflectionName(const char* name) { return FastPropertyName::GetOrCreate(name); }

    struct ReflectionSource
    {
        TextureID texture = 0;
        Vector4f hdr = Vector4f(1, 1, 0, 0);
        Vector4f boxMin, boxMax, position, blend;
    };

    // Writes the full set each time, since the sheet belongs to the shared pass context and a
    // value left out would carry over from the cube drawn before.
    void SetSource(ShaderPropertySheet& sheet, const ReflectionSource& s)
    {
        sheet.SetTextureID(ReflectionName("orvan_SpecCube0"), s.texture, 4);
        sheet.SetVector(ReflectionName("orvan_SpecCube0_HDR"), s.hdr, 0);
        sheet.SetVector(ReflectionName("orvan_SpecCube0_BoxMin"), s.boxMin, 0);
        sheet.SetVector(ReflectionName("orvan_SpecCube0_BoxMax"), s.boxMax, 0);
        sheet.SetVector(ReflectionName("orvan_SpecCube0_ProbePosition"), s.position, 0);
        sheet.SetVector(ReflectionName("orvan_SpecCube1_ProbePosition"), s.blend, 0);
    }

    Material* ReflectionsMaterial()
    {
        return GetBuiltinFeatureMaterial(kBuiltinDeferredReflections, "Hidden/Internal-DeferredReflections", "Internal-DeferredReflections.shader",
                                         s_ReflectionsMaterial, 1);
    }
}

// Tries 2 when HDR is asked for and supported, then 8, then 0. An HDR request on a device without
// format 2 therefore gets the same format as a plain one.
int DeferredReflectionsFormat(bool hdr)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (hdr && caps.supportsRenderTextureFormat[2])
        return 2;
    return caps.supportsRenderTextureFormat[8] ? 8 : 0;
}

// Less important probes sort first so that more important ones are blended over them; at equal
// importance the larger box goes first and the smaller lands on top. Example: (importance 1, size
// 9), (1, 100) and (2, 50) are drawn as (1, 100), (1, 9), (2, 50).
bool CompareReflectionProbes(const ReflectionProbeSortItem& a, const ReflectionProbeSortItem& b)
{
    if (a.importance != b.importance)
        return a.importance < b.importance;
    return a.boxSizeSq > b.boxSizeSq;
}

bool AreDeferredReflectionsAvailable()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    return settings && settings->GetBuiltinShaderSettings(kBuiltinDeferredReflections).m_Mode != 0 && ReflectionsMaterial() != nullptr;
}

// The null returns all come before event 21, so events 21 and 22 stay paired. On success the new
// buffer is left as the active target, and the caller must bind another before drawing.
RenderTexture* RenderDeferredReflections(RenderLoopContext& context, bool hdr)
{
    Material* material = ReflectionsMaterial();
    if (!material || !context.m_Camera || !context.m_Owner)
        return nullptr;
    Camera& camera = *context.m_Camera;
    GfxDevice& device = GetGfxDevice();
    PassRenderContext& pass = *GetGlobalPassContext();
    const int format = DeferredReflectionsFormat(hdr);
    const RectInt rect = camera.GetCurrentTargetRect();
    TempBufferManager& pool = GetTempBufferManager();
    RenderTexture* buffer = pool.GetTempBuffer(std::max(1, rect.width), std::max(1, rect.height), 0, format, 0, 0, pool.GetDefaultVRUsage(), 1);
    if (buffer)
    {
        buffer->SetName("Deferred Reflections");
        buffer->SetFilterMode(kTexFilterNearest);
        // On failure the texture goes back to the pool and the pointer is cleared, so this case
        // and an empty pool share the error below.
        if (!buffer->IsCreated() && !buffer->Create())
        {
            pool.ReleaseTempBuffer(buffer);
            buffer = nullptr;
        }
    }
    if (!buffer)
    {
        ErrorString(FormatString(kFailedToCreateRenderTextureMessage, format).c_str());
        return nullptr;
    }
    SetBuiltinTexture(*context.m_Owner, 14, buffer);
    RenderTexture* current = camera.GetCurrentTargetTexture();
    GfxRenderSurface* colour = buffer->GetColorBuffer();
    RenderTexture* textures[1] = {buffer};
    // The scene's own depth buffer stays bound, because the probe draws test against its depth and
    // the G-buffer's stencil bits. For the same reason the clear that follows touches colour
    // alone.
    RenderTexture::SetActive(1, &colour, current ? current->GetDepthBuffer() : device.GetActiveRenderDepthSurface(), textures, 0, -1, 0, 0);
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetInvertProjectionMatrix(false);
    RaiseCameraEvent(camera, 21);

    const float nearPlane = camera.GetProjectionNear(), farPlane = camera.GetProjectionFar();
    // The camera looks along its negative Z axis. Scale in the matrix would stretch distances
    // measured along it, hence the normalising; an almost zero axis becomes the zero vector, which
    // puts each probe at distance 0.
    Vector3f view = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(view);
    view = length > 1e-5f ? view / length : Vector3f(0, 0, 0);
    const Vector3f eye = camera.GetPosition();
    GfxRasterState frontCull;
    frontCull.cullMode = 1;
    GfxDepthState greater, always;
    greater.depthFunc = 5;
    greater.depthWrite = false;
    always.depthFunc = 8;
    always.depthWrite = false;
    GfxStencilState disabled;
    device.SetStencilState(device.CreateStencilState(disabled), 0);
    Mesh* cube = GetBuiltinResourceManager().GetResource<Mesh>("Cube.fbx");

    const int32_t asQuadName = ReflectionName("_LightAsQuad");
    const int32_t srcBlend = ReflectionName("_SrcBlend"), dstBlend = ReflectionName("_DstBlend");
    const float inf = std::numeric_limits<float>::infinity();
    {
        ReflectionSource sky;
        sky.texture = GetBlackCubeTextureID();
        const CullResults* results = context.m_CullResults;
        // The slot holds the id as a float. With 0 there is no default reflection and the black
        // cube stays, which adds no light.
        if (results && results->reflectionProbes.defaultBlend.probes[0].textureID != 0.0f)
        {
            const ReflectionProbeSlot& d = results->reflectionProbes.defaultBlend.probes[0];
            sky.texture = static_cast<TextureID>(d.textureID);
            sky.hdr = d.decode;
        }
        sky.boxMin = Vector4f(-inf, -inf, -inf, 1);
        sky.boxMax = Vector4f(inf, inf, inf, 1);
        sky.position = Vector4f(0, 0, 0, 0);
        sky.blend = Vector4f(0, 0, 0, 1);
        SetSource(pass.properties, sky);
        pass.properties.SetVector(asQuadName, Vector4f(1, 0, 0, 0), 0);
        material->SetFloat(srcBlend, 1.0f);
        material->SetFloat(dstBlend, 0.0f);
        // The scope ends with these braces, so the full-screen projection doesn't reach the
        // probes, whose cubes need the camera's matrices.
        GfxMatricesScope matrices(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, farPlane);
        const ChannelAssignments* channels = material->SetPass(0, pass);
        device.SetDepthState(device.CreateDepthState(always));
        DrawQuadWithViewRays(device, camera, channels, 0, 0, 1, 1, nearPlane * 1.001f);
    }

    // The probes, least important and largest first.
    struct Probe
    {
        ReflectionProbeSortItem key;
        AABB box;
        const ReflectionProbeCubeEntry* entry;
    };
    std::vector<Probe> probes;
    if (const CullResults* results = context.m_CullResults)
        for (size_t i = 0; i < results->reflectionProbes.cubeEntries.size() && i < results->reflectionProbes.cubeBounds.size(); ++i)
        {
            Probe p;
            p.box = results->reflectionProbes.cubeBounds[i];
            p.entry = &results->reflectionProbes.cubeEntries[i];
            p.key.importance = p.entry->importance;
            p.key.boxSizeSq = SqrMagnitude(p.box.m_Extent);
            probes.push_back(p);
        }
    std::sort(probes.begin(), probes.end(), [](const Probe& a, const Probe& b) { return CompareReflectionProbes(a.key, b.key); });
    material->SetFloat(srcBlend, 5.0f);
    material->SetFloat(dstBlend, 10.0f);
    for (const Probe& p : probes)
    {
        const Vector3f extents = p.box.m_Extent;
        Matrix4x4f volume;
        // The scale is the full size, twice the half extents, and an axis-aligned box needs no
        // rotation. Centre (10, 0, 0) with extents (2, 2, 2) gives scale 4 and a volume from 8 to
        // 12 in x.
        volume.SetScale(extents * 2.0f);
        volume.Get(0, 3) = p.box.m_Center.x;
        volume.Get(1, 3) = p.box.m_Center.y;
        volume.Get(2, 3) = p.box.m_Center.z;
        ReflectionSource s;
        s.texture = static_cast<TextureID>(p.entry->textureID);
        s.hdr = p.entry->decode;
        const Vector3f lo = p.box.m_Center - extents, hi = p.box.m_Center + extents;
        s.boxMin = Vector4f(lo.x, lo.y, lo.z, 1);
        s.boxMax = Vector4f(hi.x, hi.y, hi.z, 1);
        s.position = Vector4f(p.entry->position.x, p.entry->position.y, p.entry->position.z, p.entry->boxProjection != 0.0f ? 1.0f : 0.0f);
        s.blend = Vector4f(0, 0, 0, 0.001f);
        SetSource(pass.properties, s);
        const Vector3f d = p.box.m_Center - eye;
        const float distance = d.x * view.x + d.y * view.y + d.z * view.z;
        // The box is treated as its bounding sphere, which can only overstate its reach. With near
        // 0.3, far 1000 and radius 3, a centre 10 ahead covers 7 to 13 and touches neither plane;
        // a centre 2 ahead starts at -1 and reaches the near plane.
        const float radius = Magnitude(extents);
        const bool reachesFar = farPlane * 0.999f <= distance + radius;
        const bool reachesNear = nearPlane * 1.001f >= distance - radius;
        const bool asQuad = reachesNear && reachesFar;
        GfxMatricesScope matrices(device);
        if (asQuad)
            LoadFullScreenOrthoMatrix(false, device, -1.0f, farPlane);
        pass.properties.SetVector(asQuadName, Vector4f(asQuad ? 1.0f : 0.0f, 0, 0, 0), 0);
        // Marking needs both sides of the cube between the clip planes, as a back face that is
        // clipped away couldn't mark its pixels.
        const bool marked = !reachesNear && !reachesFar;
        if (marked && cube)
        {
            if (const ChannelAssignments* c = SetupLightVolumeStencilMark(device, pass, 0, 128))
                DrawMeshNowMatrix(*c, *cube, volume, -1);
            RestoreColorWrites(device);
        }
        // Comes after the mark, which sets up a pass of its own, and before the overrides below,
        // which replace states of this pass.
        const ChannelAssignments* channels = material->SetPass(0, pass);
        if (asQuad)
        {
            DrawQuadWithViewRays(device, camera, channels, 0, 0, 1, 1, nearPlane * 1.001f);
            continue;
        }
        // The near plane may cut away the front faces, so the back faces are drawn instead, with a
        // reversed depth test that passes where the scene lies in front of them.
        if (reachesNear)
        {
            device.SetRasterState(device.CreateRasterState(frontCull));
            device.SetDepthState(device.CreateDepthState(greater));
        }
        GfxStencilState s2;
        s2.stencilEnable = true;
        // 144 is the non-background bit 128 plus the light-volume bit 16: a marked volume asks for
        // both, an unmarked one just for an object. Writes of a marked draw are held to bit 16, so
        // the G-buffer's bits survive for the lights.
        s2.readMask = marked ? 144 : 128;
        s2.writeMask = marked ? 16 : 255;
        s2.funcFront = s2.funcBack = 3;
        const uint8_t op = marked ? 1 : 0;
        s2.passFront = s2.passBack = s2.failFront = s2.failBack = s2.zFailFront = s2.zFailBack = op;
        device.SetStencilState(device.CreateStencilState(s2), marked ? 144 : 128);
        if (channels && cube)
            DrawMeshNowMatrix(*channels, *cube, volume, -1);
    }
    device.SetStencilState(device.CreateStencilState(disabled), 0);
    RaiseCameraEvent(camera, 22);
    return buffer;
}

void CompositeDeferredReflections(RenderLoopContext& context, RenderTexture* reflections, RenderTexture* lightTarget, GfxRenderSurface* depth, bool hdr)
{
    Material* material = ReflectionsMaterial();
    if (!material || !context.m_Camera || !material->GetShader())
        return;
    ShaderLab::RuntimeShader* rt = material->GetShader()->GetRuntimeShader();
    if (!rt || rt->GetSubShaderCount() == 0 || rt->GetSubShader(0).GetPassCount() <= 1)
        return;
    Camera& camera = *context.m_Camera;
    GfxDevice& device = GetGfxDevice();
    PassRenderContext& pass = *GetGlobalPassContext();
    // The factors follow the encoding of the light target: linear light with HDR, 2^-light
    // without, where adding light means multiplying stored values, as in 2^-1 * 2^-2 = 2^-3.
    material->SetFloat(ReflectionName("_SrcBlend"), hdr ? 1.0f : 2.0f);
    material->SetFloat(ReflectionName("_DstBlend"), hdr ? 1.0f : 0.0f);
    pass.properties.SetTexture(ReflectionName("_CameraReflectionsTexture"), reflections);
    pass.properties.SetVector(ReflectionName("_LightAsQuad"), Vector4f(1, 0, 0, 0), 0);
    if (lightTarget)
    {
        GfxRenderSurface* colour = lightTarget->GetColorBuffer();
        RenderTexture* textures[1] = {lightTarget};
        // The depth passed in wins over the target's own, so the scene's depth stays bound for the
        // lighting that follows.
        RenderTexture::SetActive(1, &colour, depth ? depth : lightTarget->GetDepthBuffer(), textures, 0, -1, 0, 0);
    }
    else
        camera.ActivateTargets();
    GfxMatricesScope matrices(device);
    LoadFullScreenOrthoMatrix(false, device, -1.0f, camera.GetProjectionFar());
    const ChannelAssignments* channels = material->SetPass(1, pass);
    DrawQuadWithViewRays(device, camera, channels, 0, 0, 1, 1, camera.GetProjectionNear() * 1.001f);
}

void CleanupDeferredReflections()
{
    if (Material* m = s_ReflectionsMaterial)
        DestroyObject(m);
    s_ReflectionsMaterial = PPtr<Material>();
}

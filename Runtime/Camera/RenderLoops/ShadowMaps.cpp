/*
 * Turns a light, its culled shadow casters and the quality settings into a shadow map job: map
 * size and format, the casters with their passes, and the matrices that take world points into the
 * map. CreateShadowMapJob does the calling thread's part in a fixed order, since the format needs
 * the size, the budget needs both, and the matrices need the final size and the caster bounds. The
 * matrices are then computed in a job, or inline without a job system, and written into the same
 * header, so results may be read once matrixJobFence is synced. SetCascadedShadowParams later
 * copies the cascade results into the device's built-in shader values.
 */
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"

#include "Runtime/Camera/RenderLoops/DepthPass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
    float SMDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    float SMLength(const Vector3f& v) { return std::sqrt(SMDot(v, v)); }

    // Doubles from 1, so zero and negative input give 1 and 1000 gives 1024. The stop at 2^30
    // keeps the result inside an int.
    int NextPowerOfTwoAtLeast(int64_t n)
    {
        int64_t p = 1;
        while (p < n && p < (int64_t(1) << 30))
            p <<= 1;
        return static_cast<int>(p);
    }

    // An untouched box still has its minimum at plus infinity and its maximum at minus infinity;
    // either corner is enough to call it empty. A flat box or a single point is not empty.
    bool IsEmptyBox(const MinMaxAABB& b)
    {
        const float inf = std::numeric_limits<float>::infinity();
        return (b.m_Min.x == inf && b.m_Min.y == inf && b.m_Min.z == inf) || (b.m_Max.x == -inf && b.m_Max.y == -inf && b.m_Max.z == -inf);
    }

    void GrowBox(MinMaxAABB& box, const AABB& b)
    {
        box.Encapsulate(b.GetMin());
        box.Encapsulate(b.GetMax());
    }

    // Sphere through the points a, b, c, d taken as a slice of the frustum: the
    // smallest sphere through the four when neither diameter holds the others.
    void CircumSphereOfSlice(const Vector3f& n0, const Vector3f& n3, const Vector3f& f5, const Vector3f& f7, Vector3f& centre, float& radius)
    {
        // Compares squared lengths, with a small relative and absolute slack so that points lying
        // on the sphere are not rejected by rounding.
        auto inside = [](const Vector3f& c, float r, const Vector3f& p) {
            const Vector3f d = p - c;
            return SMDot(d, d) <= r * r * 1.0001f + 1e-6f;
        };
        Vector3f c = (f5 + f7) * 0.5f;
        float r = SMLength(f5 - f7) * 0.5f;
        if (inside(c, r, n0) && inside(c, r, n3))
        {
            centre = c;
            radius = r;
            return;
        }
        c = (n0 + n3) * 0.5f;
        r = SMLength(n0 - n3) * 0.5f;
        if (inside(c, r, f5) && inside(c, r, f7))
        {
            centre = c;
            radius = r;
            return;
        }
        // The slice is symmetric about the view axis: the centre lies on the line through
        // the near and far diagonal mid-points, equidistant from n0 and f5.
        const Vector3f a = (n0 + n3) * 0.5f, b = (f5 + f7) * 0.5f;
        const Vector3f axis = b - a;
        const float len2 = SMDot(axis, axis);
        // With both mid-points in one place there is no axis to solve along, and the division
        // below would have nothing to work with.
        if (len2 <= 0.0f)
        {
            centre = a;
            radius = SMLength(n0 - a);
            return;
        }
        // |a + t·axis − n0|² = |a + t·axis − f5|²  →  t = (|f5 − a|² − |n0 − a|²) / (2 axis·(f5 − n0)).
        const Vector3f fa = f5 - a, na = n0 - a;
        const float denom = 2.0f * SMDot(axis, f5 - n0);
        const float t = denom != 0.0f ? (SMDot(fa, fa) - SMDot(na, na)) / denom : 0.5f;
        centre = a + axis * t;
        radius = SMLength(n0 - centre);
    }

    // The job gets the header as a bare pointer without a reference of its own; the header's
    // destructor waits on the fence, which keeps the data alive while this runs.
    void ComputeShadowMatricesJob(void* data) { CalculateShadowMatrices(*static_cast<ShadowMapJobHeader*>(data)); }

    // The index starts at -1, so a name the lookup does not fill in stays negative and
    // SetCascadedShadowParams skips its write.
    int CachedVector(const char* name)
    {
        int index = -1;
        FindBuiltinVector(name, index);
        return index;
    }
    int CachedMatrix(const char* name)
    {
        int index = -1;
        FindBuiltinMatrix(name, index);
        return index;
    }
}

ShadowCascadeSplits CalculateShadowCascadeSplits(bool directionalOnPerspective, bool tierUsesCascades, const ShadowQuality& quality, float nearClip,
                                                 float shadowDistance)
{
    ShadowCascadeSplits s;
    s.count = directionalOnPerspective && tierUsesCascades ? std::clamp(quality.shadowCascades, 1, 4) : 1;
    s.distances[0] = nearClip;
    s.distances[s.count] = shadowDistance;
    s.fractions[0] = 0.0f;
    s.fractions[s.count] = 1.0f;
    if (s.count == 4)
        for (int i = 0; i < 3; ++i)
            s.fractions[i + 1] = quality.shadowCascade4Split[i];
    else if (s.count == 2)
        s.fractions[1] = quality.shadowCascade2Split;
    // Inner borders are placed linearly between the near clip and the shadow distance: near 0.3,
    // distance 100.3 and fraction 0.25 give 25.3.
    if (s.count >= 2)
        for (int i = 1; i < s.count; ++i)
            s.distances[i] = nearClip + (shadowDistance - nearClip) * s.fractions[i];
    // Fills the entries past the last cascade, each 1 % beyond the one before, so that all five
    // are defined and still rise. One cascade ending at 100 is followed by 101, 102.01 and about
    // 103.03.
    for (int i = s.count; i <= 3; ++i)
    {
        s.distances[i + 1] = s.distances[i] * 1.01f;
        s.fractions[i + 1] = s.fractions[i] * 1.01f;
    }
    return s;
}

// Two cascades lie side by side and four form a 2x2 grid. ChooseShadowMapFormat halves the height
// for two cascades, so a 2048 map becomes 2048x1024 with two square tiles of 1024.
void GetShadowAtlasLayout(int cascadeCount, int& columns, int& rows)
{
    columns = cascadeCount == 4 || cascadeCount == 2 ? 2 : 1;
    rows = cascadeCount == 4 ? 2 : 1;
}

// Rounds the light's size on screen up to a power of two, lowers it by the resolution shift and
// clamps it to limits set by light type, video memory and device. A spot light covering 960x270
// pixels gives 2 * 960 = 1920, so 2048, and 1024 with a shift of 1. A custom resolution skips the
// shift but not the limits.
int CalculateShadowMapSize(const ShadowMapSizeInput& in)
{
    const bool big = in.videoMemoryMB >= 480.0f;
    int minimum, maximum;
    switch (in.lightType)
    {
        case kLightSpot:
            minimum = 16;
            maximum = std::min(big ? 2048 : 1024, in.maxRenderTextureSize);
            break;
        case kLightPoint:
            minimum = 16;
            maximum = std::min(big ? 1024 : 512, in.maxCubeMapSize);
            break;
        case kLightDirectional:
            minimum = 32;
            maximum = std::min(big ? 4096 : 2048, in.maxRenderTextureSize);
            break;
        // Types without a case, area lights among them, get a fixed 128 whatever the custom
        // resolution or the shift says.
        default: return 128;
    }
    int s;
    // The shift is derived from a light setting and could be negative or too large; shifting an
    // int by such an amount is undefined, hence the clamp.
    const int shift = std::clamp(in.resolutionShift, 0, 30);
    if (in.customResolution > 0)
        s = NextPowerOfTwoAtLeast(in.customResolution);
    else
    {
        const float w = in.rectWidth * in.viewportWidth, h = in.rectHeight * in.viewportHeight;
        auto P = [](double x) { return NextPowerOfTwoAtLeast(static_cast<int64_t>(std::max(0.0, x))); };
        if (in.lightType == kLightSpot)
            s = P(2.0 * std::max(w, h)) >> shift;
        else if (in.lightType == kLightPoint)
            s = P(std::max(w, h)) >> shift;
        else
        {
            // A directional light has no screen rectangle, so the longer viewport side decides:
            // 1920 * 3.8 = 7296 rounds up to 8192, which a shift of 0 leaves to be capped at 4096
            // or 2048.
            const int viewport = static_cast<int>(std::max(in.viewportWidth, in.viewportHeight));
            s = P(viewport * 3.8) >> shift;
        }
    }
    if (s < minimum)
        return minimum;
    return std::min(s, maximum);
}

// Works in KB: 1024 MB of video memory with 256 MB of textures in use leaves 786432 KB, and 30 %
// of that is 235929. More in use than the card holds gives a negative budget, which no map size
// can meet.
int64_t GetShadowMapMemoryBudgetKB(float videoMemoryMB, int64_t textureBytesInUse)
{
    const int64_t videoKB = static_cast<int64_t>(videoMemoryMB * 1024.0f);
    return static_cast<int64_t>(0.3 * static_cast<double>(videoKB - textureBytesInUse / 1024));
}

// Expects width and height to hold the chosen size already, because two cascades halve the height
// here. A false result, possible for point lights alone, means that no usable format exists, and
// the caller then drops the job.
bool ChooseShadowMapFormat(int lightType, int cascadeCount, const GfxDeviceCaps& caps, bool deviceHasShadows, int& width, int& height, int& format,
                           bool& isCube)
{
    if (lightType == kLightPoint)
    {
        if (!deviceHasShadows)
            return false;
        format = -1;
        if (caps.isES)
        {
            if (caps.supportsRenderTextureFormat[0])
                format = 0;
        }
        else
        {
            // The order is the preference: the first supported format wins. The range test comes
            // first so that the capability array is not read past its end.
            for (int f : {14, 12, 15})
                if (f < kRenderTextureFormatCount && caps.supportsRenderTextureFormat[f])
                {
                    format = f;
                    break;
                }
        }
        isCube = true;
        return format >= 0;
    }
    if (cascadeCount == 2)
        height = width / 2;
    format = caps.hasShadowSamplers ? 3 : 1;
    isCube = false;
    return true;
}

int64_t GetShadowMapMemorySize(int width, int height, int format, bool cube)
{
    return static_cast<int64_t>(EstimateRenderTextureMemory(width, height, format, kDepthFormat16, cube ? kTexDimCUBE : kTexDim2D, 1, false, 1));
}

int64_t GetDeviceShadowMapBudgetKB()
{
    return GetShadowMapMemoryBudgetKB(GetGfxDeviceCaps().videoMemoryMB, IsGfxDevice() ? GetGfxDevice().GetTextureMemoryInUse() : 0);
}

// Halves both sides until the size in KB is strictly below the budget. At 2 bytes a texel,
// 2048x2048 takes 8192 KB; with a budget of 3000 KB it drops to 1024x1024, which takes 2048 KB.
// False means that the map became too small to be of use.
bool FitShadowMapToBudget(int& width, int& height, int64_t budgetKB, int64_t (*sizeOf)(int, int, void*), void* user)
{
    for (;;)
    {
        const int64_t size = sizeOf(width, height, user);
        if (size / 1024 < budgetKB)
            break;
        const int w = width, h = height;
        width /= 2;
        height /= 2;
        // Tests the sides as they were before this halving. A 16x8 map that does not fit becomes
        // 8x4 and ends the loop, and the check below then rejects it for its height of 4.
        if (h < 10 || w <= 9)
            break;
    }
    return width >= 5 && height >= 5;
}

// z and w form a ramp over distance t, where t * z + w is 0 at s and 1 at r. With d = r = 100, s
// is 80, z is 0.05 and w is -4, so 80 gives 0 and 100 gives 1. Whenever r is above 0, d has to be
// above 0 too, as both y and z divide by it.
Vector4f CalculateShadowFadeParams(float cameraFar, float strength, float d, float r)
{
    Vector4f v;
    v.x = 1.0f - strength;
    if (r > 0.0f)
    {
        v.y = cameraFar / d;
        const float s = r - 0.2f * d;
        v.z = 1.0f / (r - s);
        v.w = -s * v.z;
    }
    else
    {
        // Without a range the ramp is flat: z = 0 and w = 1 give 1 at every distance, the same
        // value as at the end of the normal ramp.
        v.y = std::numeric_limits<float>::infinity();
        v.z = 0.0f;
        v.w = 1.0f;
    }
    return v;
}

// Maps clip coordinates from -1..1 to 0..1 on all three axes, as x * 0.5 + 0.5. It has to be
// multiplied on the left of the projection, so that the offset is scaled by w and survives the
// perspective divide.
Matrix4x4f ShadowTextureBiasMatrix()
{
    Matrix4x4f b;
    b.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        b.Get(i, i) = 0.5f;
        b.Get(i, 3) = 0.5f;
    }
    return b;
}

// Takes a reference on the light because the job reads it later; the destructor gives it back. The
// matrices are zeroed since CalculateShadowMatrices fills just those its light type needs, and
// none when there are no casters.
ShadowMapJobHeader::ShadowMapJobHeader(SharedLightData& l) : ThreadSharedObject(kMemTempJobAlloc), light(&l), casters(kMemTempJobAlloc), casterPasses(kMemTempJobAlloc)
{
    light->Retain();
    for (int i = 0; i < 4; ++i)
    {
        worldToShadow[i].SetZero();
        splitSpheres[i] = Vector4f(0, 0, 0, 0);
    }
    for (int i = 0; i < 6; ++i)
    {
        faceView[i].SetZero();
        faceProjection[i].SetZero();
        faceDirection[i] = Vector3f(0, 0, 0);
    }
    spotView.SetZero();
    spotProjection.SetZero();
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The wait must come before the release: a matrix job still running reads the light and writes
    // to this header.
    SyncFence(matrixJobFence);
    light->Release();
}

// Makes one caster for each node that has at least one shadow caster pass. A node's passes are
// stored next to each other in casterPasses, and the caster keeps them as the half-open range
// firstPass to endPass. It must finish before the matrix job is scheduled, because that job reads
// the bounds and rewrites the cascade masks.
void CollectShadowCasters(ShadowMapJobHeader& h)
{
    const ReplacementRecord replacement{h.cull.replacementShader, h.cull.replacementTag};
    MinMaxAABB others;
    const bool directional = h.lightType == kLightDirectional;
    for (size_t i = 0; i < h.nodes.Size(); ++i)
    {
        const RenderNode& node = h.nodes.GetNode(i);
        // Casters inside the camera's planes are bounded apart from the rest for directional
        // lights. For other light types this is false for every node, so the fallback at the end
        // makes the bounds cover all casters.
        const bool visible = directional && IsBoxInsidePlanes(node.worldBounds, h.cull.cameraCullingPlanes, 6);
        const int64_t first = static_cast<int64_t>(h.casterPasses.size());
        for (size_t j = 0; j < node.materials.size(); ++j)
        {
            Material* material = PPtr<Material>::FromInstanceID(node.materials[j]);
            Shader* shader = material ? material->GetShader() : nullptr;
            ShaderLab::RuntimeShader* rt = shader ? shader->GetRuntimeShader() : nullptr;
            if (!rt || rt->GetSubShaderCount() == 0)
                continue;
            // With the camera's replacement shader: its sub-shader for the material's shader, and its caster pass.
            const int sub = GetReplacementSubShaderIndex(*shader, replacement);
            Shader* passShader = replacement.shader ? replacement.shader : shader;
            int passIndex = 0;
            if (sub < 0 || !passShader->GetShadowCasterPassToUse(sub, passIndex))
                continue;
            ShadowCasterPass p;
            // Nodes may list fewer sub-meshes than materials; the material's own index then stands
            // in for the sub-mesh.
            p.subMeshIndex = j < node.subMeshes.size() ? node.subMeshes[j] : static_cast<int32_t>(j);
            p.subShaderIndex = sub;
            p.shader = passShader;
            p.material = material;
            h.casterPasses.push_back(p);
        }
        const int64_t end = static_cast<int64_t>(h.casterPasses.size());
        if (end == first)
            continue;
        ShadowCaster c;
        c.bounds = node.worldBounds;
        c.lodFade = node.lodFade;
        c.nodeIndex = static_cast<int32_t>(i);
        // Cascade 0 alone. CalculateCascadeCasterMasks replaces this, except for a single cascade
        // with projection 0, where it returns early and relies on this value.
        c.cascadeMask = 1;
        c.firstPass = first;
        c.endPass = end;
        h.casters.push_back(c);
        GrowBox(visible ? h.visibleCasterBounds : others, node.worldBounds);
    }
    // Casters outside the view can still throw shadows into it. Without this the bounds would stay
    // empty and each cascade would be marked unused.
    if (IsEmptyBox(h.visibleCasterBounds) && !IsEmptyBox(others))
    {
        h.visibleCasterBounds.Encapsulate(others.m_Min);
        h.visibleCasterBounds.Encapsulate(others.m_Max);
    }
}

// Returns null when the light, the cull data, the receivers or the casters are missing, when no
// node is left, or when no format or size is possible. Failures after the header exists go through
// Release, so that the light's reference is returned as well.
ShadowMapJobHeader* CreateShadowMapJob(const ShadowMapRequest& request)
{
    if (!request.light || !request.cull || IsEmptyBox(request.receiverBounds))
        return nullptr;
    if (!request.casters || request.casters->empty())
        return nullptr;
    SharedLightData& light = *request.light;
    const ShadowCullData& cull = *request.cull;
    ShadowMapJobHeader* h = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(light);
    h->receiverBounds = request.receiverBounds;
    h->cull = cull;
    h->lightType = light.m_Type;
    h->lightRange = light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range;
    h->shadowType = light.m_Shadows.m_Type;
    h->bias = light.m_Shadows.m_Bias;
    h->normalBias = light.m_Shadows.m_NormalBias;
    h->lightPosition = light.m_LightToWorld.GetPosition();
    h->lightRight = light.m_LightToWorld.GetAxisX();
    h->lightUp = light.m_LightToWorld.GetAxisY();
    h->lightForward = light.m_LightToWorld.GetAxisZ();

    const ShadowCascadeSplits splits =
        CalculateShadowCascadeSplits(light.m_Type == kLightDirectional && !cull.orthographic, request.tierUsesCascades, request.quality, cull.nearClip,
                                     cull.shadowDistance);
    h->cascadeCount = splits.count;
    std::copy(splits.distances, splits.distances + 5, h->splitDistances);
    std::copy(splits.fractions, splits.fractions + 5, h->splitFractions);
    // A resolution setting of 3 keeps the full size and each step below it halves the side, down
    // to an eighth at 0.
    h->resolutionShift = 3 - light.GetShadowResolution();
    h->customResolution = light.m_Shadows.m_CustomResolution;
    h->projection = request.quality.shadowProjection;
    if (h->projection == 1)
    {
        h->stableProjection = cull.cameraProjection;
        h->stableCameraToWorld = cull.cameraToWorld;
    }
    // The fourth component is a squared radius; minus infinity is below any squared distance, so a
    // sphere that has not been filled in contains nothing.
    for (int i = 0; i < 4; ++i)
        h->splitSpheres[i] = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    h->useCascades = request.tierUsesCascades;
    h->qualityShadows = request.quality.shadows;
    h->qualityShadowDistance = request.quality.shadowDistance;
    h->nearPlaneOffset = request.quality.shadowNearPlaneOffset;

    // The casters' nodes, as the renderers make them for a caster pass.
    CullResults casterResults;
    casterResults.visibleNodes.assign(request.casters->begin(), request.casters->end());
    PrepareRenderNodeQueue(casterResults, h->nodes, nullptr, kRenderNodeQueueShadowCasters, &request.lod);
    if (h->nodes.Size() == 0)
    {
        h->Release();
        return nullptr;
    }

    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    ShadowMapSizeInput size;
    size.lightType = light.m_Type;
    size.customResolution = h->customResolution;
    size.resolutionShift = h->resolutionShift;
    size.rectWidth = request.rectWidth;
    size.rectHeight = request.rectHeight;
    size.viewportWidth = cull.viewportWidth;
    size.viewportHeight = cull.viewportHeight;
    size.videoMemoryMB = caps.videoMemoryMB;
    size.maxRenderTextureSize = caps.maxRenderTextureSize;
    size.maxCubeMapSize = caps.maxCubeMapSize;
    h->width = h->height = CalculateShadowMapSize(size);

    // The support query runs for point lights alone, as the left side of the test is already true
    // for the others.
    if (!ChooseShadowMapFormat(light.m_Type, splits.count, caps, light.m_Type != kLightPoint || DeviceSupportsShadows(), h->width, h->height, h->format,
                               h->isCube))
    {
        h->Release();
        return nullptr;
    }

    // 30 % of the memory no texture holds.
    const int64_t budget = GetDeviceShadowMapBudgetKB();
    // The size callback is a plain function pointer, which a capturing lambda cannot become, so
    // the format and the cube flag travel through the user pointer.
    struct SizeUser
    {
        bool cube;
        int format;
    } user{h->isCube, h->format};
    auto sizeOf = [](int w, int hgt, void* u) -> int64_t {
        const SizeUser& s = *static_cast<SizeUser*>(u);
        return GetShadowMapMemorySize(w, hgt, s.format, s.cube);
    };
    if (!FitShadowMapToBudget(h->width, h->height, budget, sizeOf, &user))
    {
        h->Release();
        return nullptr;
    }

    CollectShadowCasters(*h);
    // Last step, because from here on the job may be changing the header. Without a job system the
    // work is finished on return and the fence was never scheduled.
    if (JobSystemExists())
        ScheduleJob(h->matrixJobFence, ComputeShadowMatricesJob, h);
    else
        CalculateShadowMatrices(*h);
    return h;
}

namespace
{
    void UnusedCascade(ShadowCascade& c)
    {
        c.used = false;
        c.view.SetIdentity();
        c.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
    }

    // Cuts the camera frustum to this cascade's slice and fits an orthographic box around it in
    // the light's axes. Width and height come from the slice, depth from the casters and
    // receivers. It needs the tile size and the caster bounds to be set beforehand. A cascade with
    // nothing to cover is marked unused.
    void CalculateDirectionalCascade(ShadowMapJobHeader& h, int k)
    {
        ShadowCascade& c = h.cascades[k];
        c.worldToShadowUntiled.SetIdentity();
        c.sphereCentre = Vector3f(0, 0, 0);
        c.sphereRadius = -1.0e9f;
        if (IsEmptyBox(h.visibleCasterBounds))
        {
            UnusedCascade(c);
            return;
        }
        const ShadowCullData& cull = h.cull;
        const float nearP = cull.projectionNear, farP = cull.projectionFar, D = cull.shadowDistance;
        float g = 1.0f;
        const bool stable = h.projection == 1;
        Matrix4x4f cornerSource = cull.clipToWorld;
        if (stable)
        {
            Matrix4x4f inverse;
            if (h.stableProjection.InvertFull(inverse))
            {
                const float* m = inverse.GetPtr();
                const float x = m[0] + m[4] + m[8] + m[12], y = m[1] + m[5] + m[9] + m[13], z = m[2] + m[6] + m[10] + m[14], w = m[3] + m[7] + m[11] + m[15];
                if (std::fabs(w) > 1e-7f && farP != 0.0f)
                {
                    const float r = SMLength(Vector3f(x / w, y / w, z / w)) / farP;
                    const float o = GetShadowSphereOffset(cull.orthographic, cull.fieldOfView);
                    // Shortens the slices so that the bounding sphere ends at the shadow distance.
                    // g is the depth, as a share of D, at which a frustum corner lies on a sphere
                    // centred at o * D with radius (1 - o) * D, where r is the corner's distance
                    // per unit of depth. With o = 0 and r = 1.25, g is 0.8: for D = 100 the corner
                    // at depth 80 is exactly 100 away.
                    g = (o + std::sqrt(o * o + (1 - o) * (1 - o) * r * r - o * o * r * r)) / (r * r);
                }
                // The inverse projection alone leaves the slice corners in camera space, which is
                // why the sphere's centre is later moved to the world by stableCameraToWorld.
                cornerSource = inverse;
            }
        }
        // The share of the camera's depth range that has shadows: near 0.3, far 1000.3 and D * g =
        // 50 give 0.0497. The negated test below also catches a NaN, which a plain less-than would
        // let through.
        const float a = (D * g - nearP) / (farP - nearP);
        if (!(a > 1e-5f))
        {
            UnusedCascade(c);
            return;
        }
        c.splitNear = nearP + (farP - nearP) * a * h.splitFractions[k];
        c.splitFar = nearP + (farP - nearP) * a * h.splitFractions[k + 1];

        static const float kXY[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        Vector3f frustum[8], slice[8];
        for (int z = 0; z < 2; ++z)
            for (int i = 0; i < 4; ++i)
                if (!cornerSource.PerspectiveMultiplyPoint3(Vector3f(kXY[i][0], kXY[i][1], z ? 1.0f : -1.0f), frustum[z * 4 + i]))
                    frustum[z * 4 + i] = Vector3f(0, 0, 0);
        // Depth grows linearly along the frustum's edges, so one fraction cuts all four at the
        // same depth.
        const float t0 = a * h.splitFractions[k], t1 = a * h.splitFractions[k + 1];
        for (int i = 0; i < 4; ++i)
        {
            slice[i] = frustum[i] + (frustum[i + 4] - frustum[i]) * t0;
            slice[i + 4] = frustum[i] + (frustum[i + 4] - frustum[i]) * t1;
        }

        const Vector3f right = h.lightRight, up = h.lightUp, forward = h.lightForward;
        const Vector3f casterCentre = h.visibleCasterBounds.GetCenter();
        const float R = SMLength(h.visibleCasterBounds.m_Max - h.visibleCasterBounds.m_Min) * 0.5f;
        // A provisional origin from which all extents are measured; the final eye replaces it once
        // the box is known.
        const Vector3f eye0 = casterCentre - forward * (R * 1.2f);
        // Receivers are included in the depth range so that their points fall between the near and
        // far planes when they are compared with the map.
        MinMaxAABB depthBox = h.visibleCasterBounds;
        if (!IsEmptyBox(h.receiverBounds))
        {
            depthBox.Encapsulate(h.receiverBounds.m_Min);
            depthBox.Encapsulate(h.receiverBounds.m_Max);
        }
        Vector3f boxCorners[8];
        depthBox.GetCorners(boxCorners);
        float zMin = std::numeric_limits<float>::infinity(), zMax = -zMin;
        for (const Vector3f& p : boxCorners)
        {
            const float z = SMDot(p - eye0, forward);
            zMin = std::min(zMin, z);
            zMax = std::max(zMax, z);
        }
        const float zMid = (zMin + zMax) * 0.5f, halfDepth = (zMax - zMin) * 0.5f;

        float xMin = std::numeric_limits<float>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
        if (stable)
        {
            Vector3f centre;
            float radius;
            CircumSphereOfSlice(slice[0], slice[3], slice[5], slice[7], centre, radius);
            c.splitFar = std::min(std::fabs(centre.z) + radius, D);
            const Vector3f world = h.stableCameraToWorld.MultiplyPoint3(centre);
            c.sphereCentre = world;
            c.sphereRadius = radius;
            const float cx = SMDot(world - eye0, right), cy = SMDot(world - eye0, up);
            // A square around the sphere has the same size whichever way the camera turns, so the
            // texel size does not change with rotation.
            xMin = cx - radius;
            xMax = cx + radius;
            yMin = cy - radius;
            yMax = cy + radius;
        }
        else
            for (const Vector3f& p : slice)
            {
                const float x = SMDot(p - eye0, right), y = SMDot(p - eye0, up);
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
                yMin = std::min(yMin, y);
                yMax = std::max(yMax, y);
            }

        float W = xMax - xMin, H = yMax - yMin;
        // Adds ten texels in each direction, five per side, as a margin against the neighbouring
        // tile. A width of 100 on a tile of 1024 becomes about 100.98. The texel size is taken
        // after this, since it must match the final box.
        if (h.cascadeCount >= 2)
        {
            W += W / static_cast<float>(h.tileWidth) * 10.0f;
            H += H / static_cast<float>(h.tileHeight) * 10.0f;
        }
        c.texelSizeX = W / static_cast<float>(h.tileWidth);
        c.texelSizeY = H / static_cast<float>(h.tileHeight);

        Vector3f C = eye0 + right * ((xMin + xMax) * 0.5f) + up * ((yMin + yMax) * 0.5f) + forward * zMid;
        // Snap to whole texels so that a moving camera does not make the shadow edges crawl.
        const double cr = static_cast<double>(SMDot(C, right)), cu = static_cast<double>(SMDot(C, up));
        // A position of 10.37 along an axis with texels of 0.25 leaves a remainder of 0.12 and
        // moves to 10.25. The remainder is taken in double to lose less precision far from the
        // origin.
        const double rx = c.texelSizeX > 0 ? std::fmod(cr, static_cast<double>(c.texelSizeX)) : 0.0;
        const double ry = c.texelSizeY > 0 ? std::fmod(cu, static_cast<double>(c.texelSizeY)) : 0.0;
        C = C - right * static_cast<float>(rx) - up * static_cast<float>(ry);
        // With a half depth of 50 the eye sits 55 behind the centre, so the geometry spans 5 to
        // 105 and the planes lie at 5 and 110. The near plane offset can push the near plane
        // behind the eye, which an orthographic projection allows.
        const Vector3f eye = C - forward * (halfDepth * 1.1f);
        c.view.SetPositionAndOrthoNormalBasis(eye, right, up, forward);

        c.nearClip = halfDepth * 0.1f - std::max(h.nearPlaneOffset, 0.0f);
        c.farClip = halfDepth * 2.2f;
        c.projection.SetOrtho(-W * 0.5f, W * 0.5f, -H * 0.5f, H * 0.5f, c.nearClip, c.farClip);
        // The inverse is built from a copy with its z axis negated, so that points in front of the
        // eye get a negative z as the projection expects. c.view keeps the light's own axes.
        Matrix4x4f viewFlipped = c.view;
        viewFlipped.Get(0, 2) = -viewFlipped.Get(0, 2);
        viewFlipped.Get(1, 2) = -viewFlipped.Get(1, 2);
        viewFlipped.Get(2, 2) = -viewFlipped.Get(2, 2);
        viewFlipped.InvertFull(c.viewInverse);
        c.worldToClip = c.projection * c.viewInverse;
        c.worldToShadowUntiled = ShadowTextureBiasMatrix() * c.worldToClip;
        c.used = true;
    }

    // Sets bit k of a caster's mask when it may throw a shadow into cascade k. It runs after all
    // cascades are computed, as it needs their split depths and spheres.
    void CalculateCascadeCasterMasks(ShadowMapJobHeader& h)
    {
        const int count = h.cascadeCount;
        if (count == 1 && h.projection == 0)
            return;
        const bool stable = h.projection == 1;
        Plane planes[4][kMaxShadowCullPlanes];
        int planeCount[4] = {};
        for (int k = 0; k < count; ++k)
        {
            const ShadowCascade& c = h.cascades[k];
            if (!c.used || count < 2)
                continue;
            Plane camera[6];
            std::copy(h.cull.shadowCullingPlanes, h.cull.shadowCullingPlanes + 6, camera);
            // Narrows the camera's planes to the cascade's slice. With a shadow distance of 100
            // and splitFar 60, the far plane's distance drops by 40.
            camera[kPlaneNear].distance -= c.splitNear - h.cull.nearClip;
            camera[kPlaneFar].distance += c.splitFar - h.cull.shadowDistance;
            const bool skip[6] = {true, true, true, true, k == 0, k == count - 1};
            planeCount[k] = CalculateShadowCasterCullPlanes(h.cull.orthographic, camera, h.cull.clipToWorld, h.cull.cameraPosition, kLightDirectional,
                                                            h.lightForward, planes[k], skip, c.splitNear / h.cull.projectionNear,
                                                            c.splitFar / h.cull.projectionFar);
        }
        for (ShadowCaster& caster : h.casters)
        {
            // Starts with every cascade, 15 for four, and clears bits below. An unused cascade is
            // skipped and keeps its bit, so the bit alone does not show that the cascade is in
            // use.
            caster.cascadeMask = (1 << count) - 1;
            for (int k = 0; k < count; ++k)
            {
                const ShadowCascade& c = h.cascades[k];
                if (!c.used)
                    continue;
                if (stable)
                {
                    // Measures distance across the light's direction and ignores distance along
                    // it, since a caster far up the light still shadows the sphere. With a box
                    // extent length of 2 and a sphere radius of 10, casters more than 12 away are
                    // dropped.
                    const Vector3f d = caster.bounds.m_Center - c.sphereCentre;
                    const float x = SMDot(d, h.lightRight), y = SMDot(d, h.lightUp);
                    if (std::sqrt(x * x + y * y) > SMLength(caster.bounds.m_Extent) + c.sphereRadius)
                        caster.cascadeMask &= ~(1 << k);
                }
                if (count >= 2 && (caster.cascadeMask & (1 << k)) && !IsBoxInsidePlanes(caster.bounds, planes[k], planeCount[k]))
                    caster.cascadeMask &= ~(1 << k);
            }
        }
    }
}

// Fills the part of the header that the light type uses: one matrix for spot and area lights, six
// faces for point lights, up to four atlas tiles for directional ones. Without casters everything
// keeps its initial value.
void CalculateShadowMatrices(ShadowMapJobHeader& h)
{
    if (h.casters.empty())
        return;
    const float nearPlane = h.light->m_Shadows.m_NearPlane;
    const Matrix4x4f bias = ShadowTextureBiasMatrix();
    if (h.lightType == kLightSpot || h.lightType == kLightArea)
    {
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        h.spotView = flip * h.light->m_WorldToLight;
        // The light's own near plane counts unless it is smaller than 1 % of the range, itself
        // capped at 0.1: a range of 5 gives at least 0.05, a range of 50 at least 0.1. A near
        // plane at zero would break the perspective projection.
        const float n = std::max(nearPlane, std::min(0.01f * h.lightRange, 0.1f));
        h.spotProjection.SetPerspective(h.light->m_SpotAngle, 1.0f, n, h.lightRange);
        h.worldToShadow[0] = bias * h.spotProjection * h.spotView;
        return;
    }
    if (h.lightType == kLightPoint)
    {
        // The rows of each entry are the right, up and backward axes of a face, in the order +x,
        // -x, +y, -y, +z, -z. The view direction is therefore the negated third row.
        static const float kAxes[6][3][3] = {
            {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
            {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        };
        const float n = std::max(nearPlane, std::min(0.01f * h.lightRange, 0.1f));
        for (int f = 0; f < 6; ++f)
        {
            Matrix4x4f rotation;
            rotation.SetIdentity();
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col)
                    rotation.Get(r, col) = kAxes[f][r][col];
            Matrix4x4f translate;
            translate.SetTranslate(-h.lightPosition);
            h.faceView[f] = rotation * translate;
            h.faceDirection[f] = -Vector3f(kAxes[f][2][0], kAxes[f][2][1], kAxes[f][2][2]);
            h.faceProjection[f].SetPerspective(90.0f, 1.0f, n, h.lightRange * 1.01f);
        }
        return;
    }

    GetShadowAtlasLayout(h.cascadeCount, h.tileColumns, h.tileRows);
    h.tileWidth = h.width / h.tileColumns;
    h.tileHeight = h.height / h.tileRows;
    h.cascadeCounter = 0;
    for (int row = 0; row < h.tileRows; ++row)
        for (int col = 0; col < h.tileColumns; ++col)
        {
            const int k = h.cascadeCounter++;
            if (k >= h.cascadeCount)
                continue;
            CalculateDirectionalCascade(h, k);
            h.worldToShadow[k] = h.cascades[k].worldToShadowUntiled;
            h.splitSpheres[k] = Vector4f(h.cascades[k].sphereCentre.x, h.cascades[k].sphereCentre.y, h.cascades[k].sphereCentre.z,
                                         h.cascades[k].sphereRadius * h.cascades[k].sphereRadius);
        }
    CalculateCascadeCasterMasks(h);
    int firstUsed = -1;
    for (int k = 0; k < h.cascadeCount; ++k)
    {
        const int col = k % h.tileColumns, row = k / h.tileColumns;
        if (!h.cascades[k].used)
        {
            h.worldToShadow[k].SetZero();
            continue;
        }
        if (firstUsed < 0)
            firstUsed = k;
        // Scales the 0..1 coordinates down to one tile and moves them to its place. In a 2x2 atlas
        // cascade 3 is column 1, row 1, so x becomes 0.5 * x + 0.5. The masks and the spheres do
        // not depend on this step.
        Matrix4x4f tile;
        tile.SetIdentity();
        tile.Get(0, 0) = 1.0f / static_cast<float>(h.tileColumns);
        tile.Get(1, 1) = 1.0f / static_cast<float>(h.tileRows);
        tile.Get(0, 3) = static_cast<float>(col) / static_cast<float>(h.tileColumns);
        tile.Get(1, 3) = static_cast<float>(row) / static_cast<float>(h.tileRows);
        h.worldToShadow[k] = tile * h.cascades[k].worldToShadowUntiled;
    }
    // Slots past the cascade count repeat the first used cascade, so that all four hold a defined
    // matrix. When none is used, slot 3 is copied instead. The first used cascade is not itself
    // rewritten below, so the copies are sound in any order.
    const int fallback = firstUsed < 0 ? 3 : firstUsed;
    // A cascade with no casters shadows nothing in its slice: its matrix takes every
    // point to depth 0 at the map's corner, which always passes the comparison.
    Matrix4x4f allLit;
    allLit.SetZero();
    allLit.Get(3, 3) = 1.0f;
    for (int k = 0; k < 4; ++k)
        if (k < h.cascadeCount && h.cascadeCount > 1 && !h.cascades[k].used)
            h.worldToShadow[k] = allLit;
        else if (k >= h.cascadeCount || !h.cascades[k].used)
            h.worldToShadow[k] = h.worldToShadow[fallback];
}

// Writes matrices 1 to 3 but not matrix 0. The name lookups are static and run once, on the first
// call.
void SetCascadedShadowParams(GfxDevice& device, const Matrix4x4f worldToShadow[4], int cascadeCount, const float splitDistances[5],
                             const Vector4f splitSpheres[4], PassRenderContext& context)
{
    BuiltinShaderValues& values = device.GetBuiltinValues();
    static const int kMatrices[3] = {CachedMatrix("orvan_WorldToShadow1"), CachedMatrix("orvan_WorldToShadow2"), CachedMatrix("orvan_WorldToShadow3")};
    for (int i = 0; i < 3; ++i)
        if (kMatrices[i] >= 0)
            values.GetMatrix(kMatrices[i]) = worldToShadow[i + 1];
    static const int kNear = CachedVector("_LightSplitsNear"), kFar = CachedVector("_LightSplitsFar");
    static const int kSpheres = CachedVector("orvan_ShadowSplitSpheres0"), kSqRadii = CachedVector("orvan_ShadowSplitSqRadii");
    static const int kScales = CachedVector("orvan_ShadowCascadeScales");
    // Neighbouring entries of the five distances form the pairs: component i of the near and far
    // vectors bounds cascade i.
    if (kNear >= 0)
        values.GetVector(kNear) = Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]);
    if (kFar >= 0)
        values.GetVector(kFar) = Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]);
    if (kSpheres >= 0)
        for (int i = 0; i < 4; ++i)
            values.GetVector(kSpheres + i) = splitSpheres[i];
    if (kSqRadii >= 0)
        values.GetVector(kSqRadii) = Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w);
    float s[4];
    for (int k = 0; k < 4; ++k)
    {
        const Matrix4x4f& m = worldToShadow[k];
        // The length of the first column tells how far shadow coordinates move per unit of world
        // x. The small addend prevents a division by zero. An all-lit matrix has a zero column and
        // would give a huge ratio, so it takes cascade 0's value and ends up with a ratio of 1.
        s[k] = std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0)) + 1e-6f;
        if (k > 0 && s[k] < 1e-5f)
            s[k] = s[0];
    }
    if (kScales >= 0)
        values.GetVector(kScales) = Vector4f(1.0f, s[0] / s[1], s[0] / s[2], s[0] / s[3]);
    SetShadowKeywordBit(context, kShadowKeywordSingleCascade, cascadeCount <= 1);
}

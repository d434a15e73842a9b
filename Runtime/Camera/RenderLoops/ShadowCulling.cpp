#include "Runtime/Camera/RenderLoops/ShadowCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Loading/Settings/QualitySettings.h"

namespace
{
    float ShadowCullDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    Vector3f ShadowCullCross(const Vector3f& a, const Vector3f& b) { return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
    float ShadowCullLength(const Vector3f& v) { return std::sqrt(ShadowCullDot(v, v)); }

    // Frustum corners through the clip-to-world matrix: near (−1,−1), (1,−1), (1,1), (−1,1), then far.
    void ShadowFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
    {
        static const float kXY[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int z = 0; z < 2; ++z)
            for (int i = 0; i < 4; ++i)
            {
                Vector3f p;
                if (!clipToWorld.PerspectiveMultiplyPoint3(Vector3f(kXY[i][0], kXY[i][1], z == 0 ? -1.0f : 1.0f), p))
                    p = Vector3f(0, 0, 0);
                corners[z * 4 + i] = p;
            }
    }

    // The two corner indices (0..3) of a side plane's near edge: left, right, bottom, top.
    const int kSideCorners[4][2] = {{0, 3}, {1, 2}, {0, 1}, {2, 3}};
    // The corner shared by two neighbouring side planes, for the pairs (0, 2), (2, 1), (1, 3), (3, 0).
    int SharedSideCorner(int a, int b)
    {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                if (kSideCorners[a][i] == kSideCorners[b][j])
                    return kSideCorners[a][i];
        return 0;
    }

    struct CasterVolumeBuilder
    {
        Plane* out;
        int count = 0;
        bool Full() const { return count >= kMaxShadowCullPlanes; }
        void Add(const Plane& p)
        {
            if (!Full())
                out[count++] = p;
        }
    };
}

ShadowCullCamera MakeShadowCullCamera(Camera& camera)
{
    ShadowCullCamera c;
    c.cameraToWorld = camera.GetCameraToWorldMatrix();
    c.worldToCamera = camera.GetWorldToCameraMatrix();
    c.projection = camera.GetProjectionMatrix();
    c.cullingMask = camera.GetCullingMask();
    const RectInt rect = camera.GetPixelRect();
    c.viewportWidth = static_cast<float>(rect.width);
    c.viewportHeight = static_cast<float>(rect.height);
    c.orthographic = camera.GetOrthographic();
    c.orthographicSize = camera.GetOrthographicSize();
    c.nearClip = camera.GetNear();
    c.farClip = camera.GetFar();
    c.fieldOfView = camera.GetFov();
    c.aspect = camera.GetAspect();
    return c;
}

ShadowQuality GetCurrentShadowQuality()
{
    ShadowQuality q;
    const QualitySettings* settings = GetQualitySettingsIfExists();
    if (!settings || settings->GetLevelCount() == 0)
        return q;
    const QualitySetting& s = settings->GetCurrent();
    q.shadows = s.shadows;
    q.shadowResolution = s.shadowResolution;
    q.shadowProjection = s.shadowProjection;
    q.shadowCascades = s.shadowCascades;
    q.shadowDistance = s.shadowDistance;
    q.shadowNearPlaneOffset = s.shadowNearPlaneOffset;
    q.shadowCascade2Split = s.shadowCascade2Split;
    q.shadowCascade4Split[0] = s.shadowCascade4Split.x;
    q.shadowCascade4Split[1] = s.shadowCascade4Split.y;
    q.shadowCascade4Split[2] = s.shadowCascade4Split.z;
    return q;
}

float GetShadowSphereOffset(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    const float t = 1.0f - fieldOfView / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 0.4f;
    return 0.4f * t;
}

bool CalculateShadowSphere(const Vector3f& cameraPosition, const Vector3f& cameraForward, bool orthographic, float fieldOfView, float shadowDistance,
                           int projection, Vector3f& centre, float& radius)
{
    if (projection == 0)
        return false;
    const float c = GetShadowSphereOffset(orthographic, fieldOfView);
    centre = cameraPosition + cameraForward * (c * shadowDistance);
    radius = (1.0f - c) * shadowDistance;
    return true;
}

void PrepareShadowCullData(const ShadowCullCamera& camera, const ShadowQuality& quality, ShadowCullData& out)
{
    out = ShadowCullData();
    out.cameraToWorld = camera.cameraToWorld;
    out.cameraWorldToClip = camera.projection * camera.worldToCamera;
    out.cameraWorldToClip.InvertFull(out.clipToWorld);
    out.shadowWorldToClip = out.cameraWorldToClip;
    out.cullingMask = camera.cullingMask;
    out.cameraPosition = camera.cameraToWorld.GetPosition();
    // The camera-to-world matrix looks down its −Z axis.
    Vector3f forward = -camera.cameraToWorld.GetAxisZ();
    const float length = ShadowCullLength(forward);
    out.cameraForward = length > 1e-7f ? forward * (1.0f / length) : Vector3f(0, 0, 0);
    out.viewportWidth = camera.viewportWidth;
    out.viewportHeight = camera.viewportHeight;
    out.orthographic = camera.orthographic;
    out.orthographicSize = camera.orthographicSize;
    out.nearClip = camera.nearClip;
    out.farClip = camera.farClip;
    out.fieldOfView = camera.fieldOfView;
    out.aspect = camera.aspect;
    // Near and far as the projection matrix holds them (a perspective one: P22 and P23).
    const float p22 = camera.projection.Get(2, 2), p23 = camera.projection.Get(2, 3);
    if (!camera.orthographic && std::fabs(p22 - 1.0f) > 1e-7f && std::fabs(p22 + 1.0f) > 1e-7f)
    {
        out.projectionNear = p23 / (p22 - 1.0f);
        out.projectionFar = p23 / (p22 + 1.0f);
    }
    else
    {
        out.projectionNear = camera.nearClip;
        out.projectionFar = camera.farClip;
    }
    out.shadowDistance = std::min(camera.farClip, quality.shadowDistance);
    out.shadowDistanceFraction = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 1.0f;

    // An oblique projection's far corners do not lie where a plain frustum's would: cull with a plain one.
    if (!camera.orthographic && out.projectionNear > 0.0f)
    {
        Vector3f corners[8];
        ShadowFrustumCorners(out.clipToWorld, corners);
        const float ratio = out.projectionFar / out.projectionNear;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& n = corners[i];
            const Vector3f& f = corners[i + 4];
            const Vector3f plain = out.cameraPosition + (n - out.cameraPosition) * ratio;
            const Vector3f d = plain - f, e = f - n;
            if (ShadowCullDot(d, d) > 0.01f * ShadowCullDot(e, e))
            {
                Matrix4x4f plainProjection;
                plainProjection.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip, camera.farClip);
                out.shadowWorldToClip = plainProjection * camera.worldToCamera;
                out.shadowWorldToClip.InvertFull(out.clipToWorld);
                break;
            }
        }
    }
    out.cameraProjection.SetPerspective(camera.fieldOfView, camera.aspect, out.projectionNear, out.projectionFar);
    if (camera.orthographic)
    {
        const float h = camera.orthographicSize, w = h * camera.aspect;
        out.cameraProjection.SetOrtho(-w, w, -h, h, camera.nearClip, camera.farClip);
    }

    Plane planes[6];
    ExtractProjectionPlanes(out.shadowWorldToClip, planes);
    const Vector3f& f = out.cameraForward;
    planes[kPlaneNear].normal = f;
    planes[kPlaneNear].distance = -(ShadowCullDot(f, out.cameraPosition) + camera.nearClip);
    planes[kPlaneFar].normal = -f;
    planes[kPlaneFar].distance = ShadowCullDot(f, out.cameraPosition);
    out.cameraPlaneDistance = planes[kPlaneFar].distance;
    for (int i = 0; i < 6; ++i)
        out.shadowCullingPlanes[i] = out.cameraCullingPlanes[i] = planes[i];
    out.shadowCullingPlanes[kPlaneFar].distance += out.shadowDistance;
    out.cameraCullingPlanes[kPlaneFar].distance = out.cameraPlaneDistance + camera.farClip;

    out.shadowSphereCentre = Vector3f(0, 0, 0);
    out.shadowSphereRadius = 1.0e15f;
    out.stableFit = CalculateShadowSphere(out.cameraPosition, out.cameraForward, camera.orthographic, camera.fieldOfView, out.shadowDistance,
                                          quality.shadowProjection, out.shadowSphereCentre, out.shadowSphereRadius);
    out.shadowSphereRadiusSq = out.shadowSphereRadius * out.shadowSphereRadius;
}

int CalculateShadowCasterCullPlanes(bool orthographic, const Plane cameraPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                    int lightType, const Vector3f& lightVector, Plane out[kMaxShadowCullPlanes], const bool skipMask[6],
                                    float nearFraction, float farFraction)
{
    CasterVolumeBuilder volume{out};
    bool facing[6] = {}, usable[6] = {};
    Plane planes[6];
    const bool directional = lightType == kLightDirectional;
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = cameraPlanes[i];
        bool add;
        if (directional)
        {
            const float s = ShadowCullDot(planes[i].normal, lightVector);
            facing[i] = s < 0.0f;
            usable[i] = true;
            add = s < 0.0f;
        }
        else
        {
            const float o = planes[i].GetDistanceToPoint(lightVector);
            if (o <= -0.01f)
            {
                facing[i] = false;
                usable[i] = true;
                add = false;
            }
            else
            {
                facing[i] = true;
                usable[i] = o >= 0.01f;
                // Just behind: moved so that the light lies on it.
                if (o < 0.0f)
                    planes[i].distance -= o;
                add = true;
            }
        }
        if (add && !skipMask[i])
        {
            volume.Add(planes[i]);
            if (volume.Full())
                return volume.count;
        }
    }

    Vector3f corners[8];
    ShadowFrustumCorners(clipToWorld, corners);
    auto nearPoint = [&](int c) {
        return orthographic ? corners[c] : cameraPosition + (corners[c] - cameraPosition) * nearFraction;
    };
    auto farPoint = [&](int c) {
        return orthographic ? corners[c] + (corners[c + 4] - corners[c]) * farFraction
                            : cameraPosition + (corners[c + 4] - cameraPosition) * farFraction;
    };
    auto addEdge = [&](int a, int b, const Vector3f& p0, const Vector3f& p1) {
        if (volume.Full())
            return;
        Plane p;
        if (directional)
        {
            Vector3f edge = p1 - p0;
            const float el = ShadowCullLength(edge);
            if (el <= 0.0f)
                return;
            const Vector3f n = ShadowCullCross(edge * (1.0f / el), lightVector);
            const float nl = ShadowCullLength(n);
            if (nl < 0.001f)
                return;
            p.normal = n * (1.0f / nl);
        }
        else
        {
            const Vector3f n = ShadowCullCross(p1 - p0, lightVector - p0);
            const float nl = ShadowCullLength(n);
            if (nl <= 0.0f)
                return;
            p.normal = n * (1.0f / nl);
        }
        if (ShadowCullDot(p.normal, planes[a].normal + planes[b].normal) < 0.0f)
            p.normal = -p.normal;
        p.distance = -ShadowCullDot(p.normal, p0);
        volume.Add(p);
    };

    static const int kSidePairs[4][2] = {{0, 2}, {2, 1}, {1, 3}, {3, 0}};
    for (const auto& pair : kSidePairs)
    {
        const int a = pair[0], b = pair[1];
        if (skipMask[a] || facing[a] == facing[b] || !usable[a] || !usable[b])
            continue;
        const int c = SharedSideCorner(a, b);
        addEdge(a, b, nearPoint(c), farPoint(c));
    }
    static const int kSideOrder[4] = {0, 2, 1, 3};
    for (int e = kPlaneNear; e <= kPlaneFar; ++e)
    {
        if (skipMask[e])
            continue;
        for (int j : kSideOrder)
        {
            if (facing[j] == facing[e] || !usable[j] || !usable[e])
                continue;
            const int c0 = kSideCorners[j][0], c1 = kSideCorners[j][1];
            if (e == kPlaneNear)
                addEdge(e, j, nearPoint(c0), nearPoint(c1));
            else
                addEdge(e, j, farPoint(c0), farPoint(c1));
        }
    }
    return volume.count;
}

void CullShadowCasters(const Plane* planes, int planeCount, uint32_t cullingMask, bool skipLightmapped, const LODMaskTable& lod, const SceneNode* nodes,
                       const AABB* bounds, size_t count, dynamic_array<uint32_t>& casters)
{
    for (size_t i = 0; i < count; ++i)
    {
        const SceneNode& node = nodes[i];
        if (!node.renderer || node.excluded || node.pendingRemoval || !(cullingMask & (1u << (node.layer & 31))))
            continue;
        // A level the camera does not draw throws no shadow either.
        if (node.lodMask != 0 && node.lodTableIndex == 0 && !IsNodeLODActive(node, lod))
            continue;
        if (node.renderer->GetShadowCastingModeBits() == 0)
            continue;
        if (skipLightmapped && node.staticIndex >= 0 && node.renderer->GetLightmapIndex() < 0xFFFE)
            continue;
        if (IsBoxInsidePlanes(bounds[i], planes, planeCount))
            casters.push_back(static_cast<uint32_t>(i));
    }
}

Matrix4x4f SpotLightCullingMatrix(const SharedLightData& light)
{
    Matrix4x4f projection, flip;
    projection.SetPerspective(light.m_SpotAngle, 1.0f, 0.0001f, light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range);
    flip.SetScale(Vector3f(1, 1, -1));
    return projection * flip * light.m_WorldToLight;
}

void CullLightShadowCasters(const SharedLightData& light, const ShadowCullData& cull, const LODMaskTable& lod, dynamic_array<uint32_t>& casters)
{
    casters.clear();
    const bool directional = light.m_Type == kLightDirectional;
    const Vector3f lightVector = directional ? light.m_LightToWorld.GetAxisZ() : light.m_LightToWorld.GetPosition();
    Plane planes[kMaxShadowCullPlanes];
    const bool noSkip[6] = {};
    const int planeCount = CalculateShadowCasterCullPlanes(cull.orthographic, cull.shadowCullingPlanes, cull.clipToWorld, cull.cameraPosition, light.m_Type,
                                                           lightVector, planes, noSkip, 1.0f, cull.shadowDistanceFraction);
    const RendererScene& scene = GetRendererScene();
    const bool skipLightmapped = light.m_Type != kLightArea && light.m_BakedIndex >= 0 && light.m_Lightmapping == 1;
    CullShadowCasters(planes, planeCount, light.m_CullingMask & cull.cullingMask, skipLightmapped, lod, scene.GetNodes(), scene.GetBounds(),
                      scene.GetNodeCount(), casters);
    if (directional || casters.empty())
        return;
    // Only what the light reaches can throw its shadow.
    const AABB* bounds = scene.GetBounds();
    Plane lightPlanes[6];
    if (light.m_Type == kLightSpot)
        ExtractPlanesFromMatrix(SpotLightCullingMatrix(light), lightPlanes);
    const Vector3f position = light.m_LightToWorld.GetPosition();
    size_t kept = 0;
    for (uint32_t index : casters)
    {
        const bool reached = light.m_Type == kLightPoint ? BoxMeetsSphere(bounds[index], position, light.m_Range)
                                                         : (light.m_Type != kLightSpot || IsBoxInsidePlanes(bounds[index], lightPlanes, 6));
        if (reached)
            casters[kept++] = index;
    }
    casters.resize_uninitialized(kept);
}

int ComputeShadowCullingRangeCount(uint32_t nodeCount, int workerCount)
{
    if (workerCount <= 0 || nodeCount == 0)
        return 1;
    const uint32_t byItems = (nodeCount + 4095) / 4096;
    return static_cast<int>(std::min<uint32_t>({16u, static_cast<uint32_t>(2 * workerCount + 2), byItems}));
}

/*
 * Turns a camera and the quality level into the values that shadow set-ups read, then finds the
 * scene nodes that can throw a light's shadow into the view. PrepareShadowCullData has to run
 * first: its shadow planes, clip-to-world matrix and distance fraction describe one frustum, and
 * CullLightShadowCasters extrudes that frustum towards the light. CullShadowCasters then filters
 * node indices range by range, inline or as jobs, into one shared buffer and closes the gaps
 * between ranges. The finished list goes to the engine's observers and to the renderer types that
 * prepare geometry for the light.
 */
#include "Runtime/Camera/RenderLoops/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Jobs/JobRanges.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Settings/QualitySettings.h"

namespace
{
    float ShadowCullDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    Vector3f ShadowCullCross(const Vector3f& a, const Vector3f& b) { return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
    float ShadowCullLength(const Vector3f& v) { return std::sqrt(ShadowCullDot(v, v)); }

    // Frustum corners through the clip-to-world matrix: near (−1,−1), (1,−1), (1,1), (−1,1), then far.
    void ShadowFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
    {
        // kSideCorners relies on this winding: corners 0 and 3 both have x = −1 and so bound the
        // left plane. Entry i + 4 is the far corner on the same frustum edge as near corner i.
        static const float kXY[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int z = 0; z < 2; ++z)
            for (int i = 0; i < 4; ++i)
            {
                Vector3f p;
                // A corner whose perspective divide fails becomes the world origin, so the array
                // is filled in either case.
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
        // For left {0, 3} and bottom {0, 1} this finds corner 0; for top {2, 3} and left {0, 3} it
        // finds corner 3.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                if (kSideCorners[a][i] == kSideCorners[b][j])
                    return kSideCorners[a][i];
        // Opposite planes such as left and right share no corner and also end up here, so callers
        // must pass neighbouring planes.
        return 0;
    }

    // Appends planes to the caller's array, which must hold kMaxShadowCullPlanes entries.
    struct CasterVolumeBuilder
    {
        Plane* out;
        int count = 0;
        bool Full() const { return count >= kMaxShadowCullPlanes; }
        void Add(const Plane& p)
        {
            // A plane beyond the limit is dropped. That only widens the volume: more casters pass,
            // but none that the other planes accept is lost.
            if (!Full())
                out[count++] = p;
        }
    };
}

// Copies everything by value except the replacement shader pointer, so the culling values can be
// derived without touching the camera again.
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
    c.replacementShader = camera.GetReplacementShader();
    // The tag is read only together with a replacement shader; −1 stands for no tag.
    c.replacementTag = c.replacementShader ? camera.GetReplacementTag() : -1;
    return c;
}

ShadowQuality GetCurrentShadowQuality()
{
    ShadowQuality q;
    const QualitySettings* settings = GetQualitySettingsIfExists();
    // Without settings or levels the struct's own defaults come back: shadows and distance are 0,
    // while projection and cascade count stay 1.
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
    // The offset shrinks in a straight line as the view widens: 60 degrees gives t = 0.667 and an
    // offset of 0.267, 90 degrees gives 0.2.
    const float t = 1.0f - fieldOfView / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 0.4f;
    return 0.4f * t;
}

// The sphere reaches exactly the shadow distance along the view axis, since c × d + (1 − c) × d =
// d. With 60 degrees and a distance of 150 the centre lies 40 ahead and the radius is 110. As c is
// at most 0.4, the camera itself lies inside.
bool CalculateShadowSphere(const Vector3f& cameraPosition, const Vector3f& cameraForward, bool orthographic, float fieldOfView, float shadowDistance,
                           int projection, Vector3f& centre, float& radius)
{
    // Returns with centre and radius untouched, so the caller's preset values stay in force.
    if (projection == 0)
        return false;
    const float c = GetShadowSphereOffset(orthographic, fieldOfView);
    centre = cameraPosition + cameraForward * (c * shadowDistance);
    radius = (1.0f - c) * shadowDistance;
    return true;
}

void PrepareShadowCullData(const ShadowCullCamera& camera, const ShadowQuality& quality, ShadowCullData& out)
{
    // Starts from the defaults so that nothing from an earlier camera survives in a reused object.
    out = ShadowCullData();
    out.cameraToWorld = camera.cameraToWorld;
    out.cameraWorldToClip = camera.projection * camera.worldToCamera;
    out.cameraWorldToClip.InvertFull(out.clipToWorld);
    // Both matrices start out equal; only the shadow one is replaced below when the projection is
    // oblique.
    out.shadowWorldToClip = out.cameraWorldToClip;
    out.cullingMask = camera.cullingMask;
    out.replacementShader = camera.replacementShader;
    out.replacementTag = camera.replacementTag;
    out.cameraPosition = camera.cameraToWorld.GetPosition();
    // The camera-to-world matrix looks down its −Z axis.
    Vector3f forward = -camera.cameraToWorld.GetAxisZ();
    // The axis carries any scale in the matrix. It is normalised because the plane distances below
    // are world units along it; a degenerate axis gives a zero vector instead of a division by
    // zero.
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
    // For near 1 and far 3 the matrix holds P22 = −2 and P23 = −3, which gives −3 / −3 = 1 and −3
    // / −1 = 3. The two tests keep the divisors away from zero; P22 = −1, for one, is a projection
    // with an infinite far plane.
    if (!camera.orthographic && std::fabs(p22 - 1.0f) > 1e-7f && std::fabs(p22 + 1.0f) > 1e-7f)
    {
        out.projectionNear = p23 / (p22 - 1.0f);
        out.projectionFar = p23 / (p22 + 1.0f);
    }
    else
    {
        // Orthographic cameras and matrices that cannot be solved use the camera's own clip
        // distances.
        out.projectionNear = camera.nearClip;
        out.projectionFar = camera.farClip;
    }
    // Shadows never reach past the camera's far plane, whatever the quality level asks for.
    out.shadowDistance = std::min(camera.farClip, quality.shadowDistance);
    // Later scales the far corners of the caster volume: a shadow distance of 150 with a far plane
    // at 1000 gives 0.15.
    out.shadowDistanceFraction = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 1.0f;

    // An oblique projection's far corners do not lie where a plain frustum's would: cull with a plain one.
    if (!camera.orthographic && out.projectionNear > 0.0f)
    {
        Vector3f corners[8];
        ShadowFrustumCorners(out.clipToWorld, corners);
        // In a plain frustum each far corner is the near corner pushed away from the camera by far
        // / near, which is what the loop compares against.
        const float ratio = out.projectionFar / out.projectionNear;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& n = corners[i];
            const Vector3f& f = corners[i + 4];
            const Vector3f plain = out.cameraPosition + (n - out.cameraPosition) * ratio;
            const Vector3f d = plain - f, e = f - n;
            // Squared lengths are compared, so 0.01 means that the far corner is off by more than
            // a tenth of its near-to-far edge.
            if (ShadowCullDot(d, d) > 0.01f * ShadowCullDot(e, e))
            {
                Matrix4x4f plainProjection;
                plainProjection.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip, camera.farClip);
                // The planes and the corners must describe the same frustum, so clipToWorld is
                // inverted again from the new matrix. cameraWorldToClip keeps the camera's real
                // projection. One deviating corner is enough, hence the break.
                out.shadowWorldToClip = plainProjection * camera.worldToCamera;
                out.shadowWorldToClip.InvertFull(out.clipToWorld);
                break;
            }
        }
    }
    out.cameraProjection.SetPerspective(camera.fieldOfView, camera.aspect, out.projectionNear, out.projectionFar);
    if (camera.orthographic)
    {
        // The orthographic size is half the view's height: size 5 with aspect 2 spans −10 to 10 by
        // −5 to 5. This replaces the perspective matrix set just above.
        const float h = camera.orthographicSize, w = h * camera.aspect;
        out.cameraProjection.SetOrtho(-w, w, -h, h, camera.nearClip, camera.farClip);
    }

    Plane planes[6];
    ExtractProjectionPlanes(out.shadowWorldToClip, planes);
    const Vector3f& f = out.cameraForward;
    // Near and far are rebuilt from the view axis, with normals pointing into the frustum. A point
    // at depth z along the axis has distance z − nearClip to the near plane.
    planes[kPlaneNear].normal = f;
    planes[kPlaneNear].distance = -(ShadowCullDot(f, out.cameraPosition) + camera.nearClip);
    planes[kPlaneFar].normal = -f;
    // For now the far plane passes through the camera itself. Adding a range moves it out to that
    // depth, which is how the two plane sets below get different far planes.
    planes[kPlaneFar].distance = ShadowCullDot(f, out.cameraPosition);
    out.cameraPlaneDistance = planes[kPlaneFar].distance;
    for (int i = 0; i < 6; ++i)
        out.shadowCullingPlanes[i] = out.cameraCullingPlanes[i] = planes[i];
    // The shadow set ends at the shadow distance and the camera set at the far clip; the other
    // five planes are the same in both.
    out.shadowCullingPlanes[kPlaneFar].distance += out.shadowDistance;
    out.cameraCullingPlanes[kPlaneFar].distance = out.cameraPlaneDistance + camera.farClip;

    // These values stay when there is no stable fit. The radius is large enough to leave the range
    // practically unbounded, and its square, 1.0e30, still fits a float.
    out.shadowSphereCentre = Vector3f(0, 0, 0);
    out.shadowSphereRadius = 1.0e15f;
    out.stableFit = CalculateShadowSphere(out.cameraPosition, out.cameraForward, camera.orthographic, camera.fieldOfView, out.shadowDistance,
                                          quality.shadowProjection, out.shadowSphereCentre, out.shadowSphereRadius);
    out.shadowSphereRadiusSq = out.shadowSphereRadius * out.shadowSphereRadius;
}

// Builds the frustum extruded towards the light. Planes with the light on their inner side stay as
// bounds, since a caster beyond them cannot shadow the inside. Planes with the light behind them
// are left open, and new planes through the light close the volume along the edges where the two
// kinds meet. The camera planes must face inwards and match clipToWorld.
int CalculateShadowCasterCullPlanes(bool orthographic, const Plane cameraPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
                                    int lightType, const Vector3f& lightVector, Plane out[kMaxShadowCullPlanes], const bool skipMask[6],
                                    float nearFraction, float farFraction)
{
    CasterVolumeBuilder volume{out};
    // facing marks a plane that bounds the volume as it is; usable marks one that may take part in
    // a silhouette edge.
    bool facing[6] = {}, usable[6] = {};
    Plane planes[6];
    const bool directional = lightType == kLightDirectional;
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = cameraPlanes[i];
        bool add;
        if (directional)
        {
            // The light vector is the direction in which light travels. A negative product means
            // that light leaves the frustum through this plane, so it stays; light enters through
            // the others, and casters outside those matter.
            const float s = ShadowCullDot(planes[i].normal, lightVector);
            facing[i] = s < 0.0f;
            usable[i] = true;
            add = s < 0.0f;
        }
        else
        {
            // Here the light vector is a position, so its signed distance tells on which side of
            // the plane the light lies.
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
                // With the light within 0.01 of the plane, a plane through the light and one of
                // its edges would nearly coincide with it. Such a plane is kept as a bound but
                // makes no edge planes.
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
    // Perspective points are scaled along the ray from the camera, so a fraction of 1 gives the
    // near corner itself.
    auto nearPoint = [&](int c) {
        return orthographic ? corners[c] : cameraPosition + (corners[c] - cameraPosition) * nearFraction;
    };
    // Orthographic edges are parallel and do not meet at the camera, so the point is interpolated
    // from near to far corner. In perspective, 0.15 gives the point at 15 percent of the far
    // corner's depth.
    auto farPoint = [&](int c) {
        return orthographic ? corners[c] + (corners[c + 4] - corners[c]) * farFraction
                            : cameraPosition + (corners[c + 4] - cameraPosition) * farFraction;
    };
    // Adds the plane that holds the edge p0–p1 and the light: its direction for a directional
    // light, its position for others.
    auto addEdge = [&](int a, int b, const Vector3f& p0, const Vector3f& p1) {
        if (volume.Full())
            return;
        Plane p;
        if (directional)
        {
            Vector3f edge = p1 - p0;
            // An edge of no length, such as one with coinciding corners, defines no plane.
            const float el = ShadowCullLength(edge);
            if (el <= 0.0f)
                return;
            const Vector3f n = ShadowCullCross(edge * (1.0f / el), lightVector);
            const float nl = ShadowCullLength(n);
            // Both inputs have unit length when the light axis does, so this is the sine of the
            // angle between them. An edge almost parallel to the light has no stable normal.
            if (nl < 0.001f)
                return;
            p.normal = n * (1.0f / nl);
        }
        else
        {
            const Vector3f n = ShadowCullCross(p1 - p0, lightVector - p0);
            // Zero when the light lies on the line of the edge, or when the edge has no length.
            const float nl = ShadowCullLength(n);
            if (nl <= 0.0f)
                return;
            p.normal = n * (1.0f / nl);
        }
        // The cross product's sign depends on the order of the points. The sum of the two
        // neighbours' inward normals says which side is inside.
        if (ShadowCullDot(p.normal, planes[a].normal + planes[b].normal) < 0.0f)
            p.normal = -p.normal;
        p.distance = -ShadowCullDot(p.normal, p0);
        volume.Add(p);
    };

    static const int kSidePairs[4][2] = {{0, 2}, {2, 1}, {1, 3}, {3, 0}};
    // Two neighbouring side planes form a silhouette edge only when one faces and the other does
    // not. Left and bottom, for example, meet in the edge from near corner 0 to far corner 0.
    for (const auto& pair : kSidePairs)
    {
        const int a = pair[0], b = pair[1];
        if (skipMask[a] || facing[a] == facing[b] || !usable[a] || !usable[b])
            continue;
        const int c = SharedSideCorner(a, b);
        addEdge(a, b, nearPoint(c), farPoint(c));
    }
    static const int kSideOrder[4] = {0, 2, 1, 3};
    // The near and far planes each meet all four sides. The near–left edge runs between near
    // corners 0 and 3, the far one between the scaled far corners.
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

namespace
{
    // One light's cull of one node list: the ranges, each writing its survivors from its own start.
    struct CasterCullJob
    {
        const ShadowCasterCullSetup* setup = nullptr;
        const SceneNode* nodes = nullptr;
        const AABB* bounds = nullptr;
        // One buffer for all ranges. A range writes from its own start index and has no more
        // survivors than nodes, so the jobs need no lock.
        uint32_t* output = nullptr;
        // A copy, because the LOD tables are replaced for this light without changing the camera's
        // parameters.
        SceneCullingParameters params;
        ShadowCasterCullRecord record;
        // params points at this field and at lodCount, so the job must stay where it is while the
        // cull runs.
        const uint8_t* lodMasks = nullptr;
        uint32_t lodCount = 0;
        // Stays −1 without a light, which selects the plain caster test.
        int lightType = -1;
        Vector3f lightPosition = Vector3f(0, 0, 0);
        float lightRange = 0.0f;
        JobRange ranges[kMaxJobRanges];
        uint32_t survivors[kMaxJobRanges] = {};
        int rangeCount = 0;
        size_t total = 0;
    };

    // The plane test fills the range's slice with node indices; each later step compacts the same
    // slice in place, so the order of nodes is kept.
    void CullCasterRangeJob(void* data, unsigned r)
    {
        CasterCullJob& job = *static_cast<CasterCullJob*>(data);
        const ShadowCasterCullSetup& setup = *job.setup;
        const JobRange& range = job.ranges[r];
        uint32_t* out = job.output + range.startIndex;
        const SceneNode* nodes = job.nodes;
        const AABB* bounds = job.bounds;
        size_t n = CullCasterRange(bounds, range.startIndex, range.itemCount, setup.planes, setup.planeCount, out);
        // Renderers on their way out of the scene throw nothing.
        size_t kept = 0;
        // kept never runs ahead of i, so no entry is overwritten before it has been read.
        for (size_t i = 0; i < n; ++i)
            if (!nodes[out[i]].pendingRemoval)
                out[kept++] = out[i];
        n = CullNodesByLayerAndDistance(nodes, bounds, job.params, out, kept);
        switch (job.lightType)
        {
            case kLightPoint: n = CullCastersInSphere(nodes, bounds, job.record, out, n); break;
            case kLightSpot:
            {
                n = CullCasters(nodes, bounds, job.record, out, n);
                kept = 0;
                // The cone's frustum is tested last, on boxes that already passed the caster test.
                for (size_t i = 0; i < n; ++i)
                    if (IsBoxInsidePlanes(bounds[out[i]], job.record.lightPlanes, job.record.lightPlaneCount))
                        out[kept++] = out[i];
                n = kept;
                break;
            }
            default: n = CullCasters(nodes, bounds, job.record, out, n); break;
        }
        // Called once for each range, possibly from several jobs at the same time, so the callback
        // must not depend on seeing the whole list or on running alone.
        if (job.params.customCull)
            n = job.params.customCull(nodes, bounds, out, n, job.params.customCullUserData);
        job.survivors[r] = static_cast<uint32_t>(n);
    }

    // Runs after all ranges and packs their survivors to the front. Starts 0 and 4096 with 100 and
    // 50 survivors move the second block to index 100, for a total of 150.
    void CombineCasterRanges(void* data)
    {
        CasterCullJob& job = *static_cast<CasterCullJob*>(data);
        size_t total = job.rangeCount > 0 ? job.survivors[0] : 0;
        for (int r = 1; r < job.rangeCount; ++r)
        {
            const JobRange& range = job.ranges[r];
            // Source and target can overlap, as when 200 survivors move from 4096 to 4000, hence
            // memmove. The total never exceeds the next start, so blocks still waiting are not
            // overwritten.
            if (total != range.startIndex && job.survivors[r] != 0)
                std::memmove(job.output + total, job.output + range.startIndex, job.survivors[r] * sizeof(uint32_t));
            total += job.survivors[r];
        }
        job.total = total;
    }
}

// Returns only when the list is complete: the job data lives on this stack frame, and the fence is
// synced before it goes away.
void CullShadowCasters(const ShadowCasterCullSetup& setup, const SceneNode* nodes, const AABB* bounds, size_t count, dynamic_array<uint32_t>& casters,
                       int workerCount)
{
    // Cleared before the early return, so missing input yields an empty list and not the previous
    // one.
    casters.clear();
    if (count == 0 || !nodes || !bounds)
        return;
    CasterCullJob job;
    job.setup = &setup;
    job.nodes = nodes;
    job.bounds = bounds;
    if (setup.camera)
        job.params = *setup.camera;
    // The camera's LOD levels as asked for just now (script code may have changed the groups since its cull).
    job.params.lodActiveMasks = nullptr;
    job.params.lodActiveMaskCounts = nullptr;
    job.params.lodTableCount = 0;
    // The one table is passed as an array of length one, through pointers to fields of the job
    // itself.
    if (setup.lod.masks)
    {
        job.lodMasks = setup.lod.masks;
        job.lodCount = static_cast<uint32_t>(std::min<size_t>(setup.lod.count, UINT32_MAX));
        job.params.lodActiveMasks = &job.lodMasks;
        job.params.lodActiveMaskCounts = &job.lodCount;
        job.params.lodTableCount = 1;
    }
    // Must point at the job's copy, which has the LOD table set above, and not at the camera's
    // parameters.
    job.record.params = &job.params;
    job.record.skipLightmappedCasters = setup.skipLightmapped;
    job.record.lightCullingMask = setup.lightCullingMask;
    // Sets up the reach test of point and spot lights; other types are limited by the volume
    // alone.
    if (const SharedLightData* light = setup.light)
    {
        job.lightType = light->m_Type;
        if (light->m_Type == kLightPoint)
        {
            job.record.sphereCentre = light->m_LightToWorld.GetPosition();
            job.record.sphereRadius = light->m_Range;
        }
        else if (light->m_Type == kLightSpot)
        {
            ExtractPlanesFromMatrix(SpotLightCullingMatrix(*light), job.record.lightPlanes);
            job.record.lightPlaneCount = 6;
        }
    }

    const bool jobs = JobSystemExists();
    // A negative count asks for the job system's thread count, or none when there is no job
    // system.
    if (workerCount < 0)
        workerCount = jobs ? GetJobQueueThreadCount() : 0;
    const uint32_t nodeCount = static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX));
    job.rangeCount = FillJobRanges(job.ranges, nodeCount, ComputeShadowCullingRangeCount(nodeCount, workerCount));
    // Sized for the case that every node survives, so each range has its slice. The contents may
    // stay uninitialised because only written entries are read.
    casters.resize_uninitialized(nodeCount);
    // Taken after the resize, which may move the storage.
    job.output = casters.data();
    // The inline path runs the same two functions in range order, so the result equals that of the
    // jobs.
    if (!jobs || workerCount <= 0 || job.rangeCount == 1)
    {
        for (int r = 0; r < job.rangeCount; ++r)
            CullCasterRangeJob(&job, static_cast<unsigned>(r));
        CombineCasterRanges(&job);
    }
    else
    {
        JobFence fence;
        ScheduleJobForEach(fence, &CullCasterRangeJob, &job, static_cast<uint32_t>(job.rangeCount), &CombineCasterRanges);
        SyncFence(fence);
    }
    // Cuts the list to the packed survivors.
    casters.resize_uninitialized(job.total);
}

ShadowRangeData MakeShadowReceiverRange(const ShadowCullData& cull)
{
    ShadowRangeData range;
    if (cull.stableFit)
    {
        range.useSphere = true;
        range.sphereCentre = cull.shadowSphereCentre;
        range.sphereRadius = cull.shadowSphereRadius;
        // A box whose centre lies inside the sphere meets it.
        range.innerThresholdSq = cull.shadowSphereRadiusSq;
        return range;
    }
    // The normal points back to the camera, so points within the range have a positive distance:
    // at depth 100 with a shadow distance of 150 it is 50.
    range.plane.normal = -cull.cameraForward;
    range.plane.distance = ShadowCullDot(cull.cameraForward, cull.cameraPosition) + cull.shadowDistance;
    return range;
}

Matrix4x4f SpotLightCullingMatrix(const SharedLightData& light)
{
    Matrix4x4f projection, flip;
    projection.SetPerspective(light.m_SpotAngle, 1.0f, 0.0001f, light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range);
    // The light shines along its +Z axis while the perspective matrix looks down −Z, so Z is
    // mirrored between the two.
    flip.SetScale(Vector3f(1, 1, -1));
    return projection * flip * light.m_WorldToLight;
}

void CullLightShadowCasters(const SharedLightData& light, const ShadowCullData& cull, const LODMaskTable& lod, dynamic_array<uint32_t>& casters,
                            const SceneCullingParameters* camera)
{
    const bool directional = light.m_Type == kLightDirectional;
    const Vector3f lightVector = directional ? light.m_LightToWorld.GetAxisZ() : light.m_LightToWorld.GetPosition();
    Plane planes[kMaxShadowCullPlanes];
    // No camera plane is left out for a whole-view cull.
    const bool noSkip[6] = {};
    ShadowCasterCullSetup setup;
    setup.planes = planes;
    // A near fraction of 1 keeps the near corners, while the distance fraction pulls the far ones
    // in to the shadow distance.
    setup.planeCount = CalculateShadowCasterCullPlanes(cull.orthographic, cull.shadowCullingPlanes, cull.clipToWorld, cull.cameraPosition, light.m_Type,
                                                       lightVector, planes, noSkip, 1.0f, cull.shadowDistanceFraction);
    // Stands in when no camera parameters are given. It is declared at this level because
    // setup.camera may point at it until the last call below.
    SceneCullingParameters plain;
    plain.cullingMask = cull.cullingMask;
    setup.camera = camera ? camera : &plain;
    // A caster's layer has to be in both the light's mask and the camera's.
    setup.lightCullingMask = light.m_CullingMask & cull.cullingMask;
    // A mixed light's lightmapped casters are in its baked shadows, while the scene's baked lightmaps are in use.
    const LightmapSettings* lightmaps = GetLightmapSettingsIfExists();
    // Needs both the setting and at least one loaded lightmap; otherwise lightmapped casters are
    // drawn as usual.
    const bool bakedLighting = lightmaps && lightmaps->GetGISettings().m_EnableBakedLightmaps && !lightmaps->GetLightmaps().empty();
    setup.skipLightmapped = bakedLighting && light.m_Type != kLightArea && light.m_BakedIndex >= 0 && light.m_Lightmapping == 1;
    setup.lod = lod;
    // Only what a point or spot light reaches can throw its shadow.
    setup.light = &light;
    const RendererScene& scene = GetRendererScene();
    CullShadowCasters(setup, scene.GetNodes(), scene.GetBounds(), scene.GetNodeCount(), casters);
    FinishShadowCasterCulling(light, setup.camera, casters);
}

void FinishShadowCasterCulling(const SharedLightData& light, const SceneCullingParameters* camera, const dynamic_array<uint32_t>& casters)
{
    // Observers are told even when the list is empty, whereas the preparation by type then returns
    // early.
    GetEngineCallbacks().rendererSceneCulling.Invoke(camera, casters.data(), casters.size());
    PrepareShadowCastersByType(light, casters);
}

void PrepareShadowCastersByType(const SharedLightData& light, const dynamic_array<uint32_t>& casters)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    enum { kTypes = EngineCallbacks::kRendererTypeCallbackCount };
    bool any = false;
    // With no type registered, the scene and the caster list are not walked at all.
    for (int t = 0; t < kTypes; ++t)
        any = any || callbacks.HasRendererTypeCallbacks(t);
    if (!any || casters.empty())
        return;
    const RendererScene& scene = GetRendererScene();
    const SceneNode* nodes = scene.GetNodes();
    const size_t nodeCount = scene.GetNodeCount();
    std::vector<BaseRenderer*> byType[kTypes];
    for (uint32_t index : casters)
    {
        // Indices past the current node count and nodes without a renderer are passed over.
        if (index >= nodeCount || !nodes[index].renderer)
            continue;
        const int type = nodes[index].renderer->GetRendererType();
        if (callbacks.HasRendererTypeCallbacks(type))
            byType[type].push_back(nodes[index].renderer);
    }
    // Without a camera manager the callbacks receive a null camera.
    CameraManager* manager = GetCameraManagerPtr();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    for (int t = 0; t < kTypes; ++t)
        if (!byType[t].empty())
            callbacks.rendererTypeCameraUpdate[t].Invoke(byType[t].data(), static_cast<int>(byType[t].size()), camera, light.m_WorldToLight);
}

int ComputeShadowCullingRangeCount(uint32_t nodeCount, int workerCount)
{
    if (workerCount <= 0 || nodeCount == 0)
        return 1;
    // Rounds up, so 4096 nodes make one range and 4097 make two.
    const uint32_t byItems = (nodeCount + 4095) / 4096;
    // 10000 nodes with 4 workers give min(16, 10, 3) = 3 ranges; 100000 nodes give min(16, 10, 25)
    // = 10. The cap of 16 takes effect from 8 workers on.
    return static_cast<int>(std::min<uint32_t>({16u, static_cast<uint32_t>(2 * workerCount + 2), byItems}));
}

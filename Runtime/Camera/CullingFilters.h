#pragma once
// The small filters that culling jobs run range by range over render nodes:
// a node range becomes an index list, which each filter then narrows in place,
// keeping the survivors' order. Every filter only reads shared data and writes
// its own list, so any number run at once on the job workers.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"

struct SceneNode;
struct SceneCullingParameters;

// Box outside a plane: n.c + d + |n|.e < 0; a box that only touches it is kept.
bool IsBoxOutsidePlane(const AABB& box, const Plane& plane);
bool IsBoxInsidePlanes(const AABB& box, const Plane* planes, int planeCount);
bool IsSphereOutsidePlane(const Vector3f& centre, float radius, const Plane& plane);
// The squared distance from the sphere's centre to the box is below r².
bool BoxMeetsSphere(const AABB& box, const Vector3f& centre, float radius);
// The six normalised planes of a matrix (sums and differences of its rows), facing inwards.
void ExtractPlanesFromMatrix(const Matrix4x4f& m, Plane planes[6]);

// One LOD provider's active levels for one camera: a byte per group. Without masks
// every level shows; a group past the count (added since) is not narrowed either.
struct LODMaskTable
{
    const uint8_t* masks = nullptr;
    size_t count = SIZE_MAX;
    // How far each group's cross-fade has come (none: no fades).
    const float* fades = nullptr;
};

// Node tests.
// A node in no LOD group passes; one in a group passes when a level it is listed in is active.
bool IsNodeLODActive(const SceneNode& node, const LODMaskTable& table);
bool IsNodeVisibleByLayer(const SceneNode& node, const SceneCullingParameters& params);
bool IsInLayerDistance(const AABB& bounds, uint32_t layer, const SceneCullingParameters& params);

// Index-list filters: each returns the new count.
size_t CullNodeRange(const SceneNode* nodes, size_t first, size_t count, const SceneCullingParameters& params, uint32_t* out);
size_t CullNodesByFrustum(const AABB* bounds, const Plane* planes, int planeCount, uint32_t* indices, size_t count);
size_t CullNodesByLayerDistance(const SceneNode* nodes, const AABB* bounds, const SceneCullingParameters& params, uint32_t* indices, size_t count);
size_t CullNodesByLayerAndDistance(const SceneNode* nodes, const AABB* bounds, const SceneCullingParameters& params, uint32_t* indices,
                                   size_t count);

// What the shadow-caster filters know of one light.
struct ShadowCasterCullRecord
{
    const SceneCullingParameters* params = nullptr;
    bool skipLightmappedCasters = false;
    uint32_t lightCullingMask = 0xFFFFFFFFu;
    // Point lights: the light's sphere.
    Vector3f sphereCentre = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    // Spot lights: the two light matrices (applied M2 x M1 x world) and the light's frustum.
    Matrix4x4f lightMatrix1 = Matrix4x4f::identity;
    Matrix4x4f lightMatrix2 = Matrix4x4f::identity;
    Plane lightPlanes[6];
    int lightPlaneCount = 0;
    // Added to a layer's distance in the planar mode.
    float planeOffset = 0.0f;
};

bool IsShadowCasterCandidate(const SceneNode& node, const AABB& bounds, const ShadowCasterCullRecord& record);
size_t CullCasters(const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullRecord& record, uint32_t* indices, size_t count);
size_t CullCastersInSphere(const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullRecord& record, uint32_t* indices, size_t count);
size_t CullCastersInFrustum(const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullRecord& record, uint32_t* indices, size_t count);
// Casters of a range [first, first + count) whose bounds are inside the planes, as indices into out.
size_t CullCasterRange(const AABB* bounds, size_t first, size_t count, const Plane* planes, int planeCount, uint32_t* out);
// Sets `bit` in the state byte of each sphere of the range inside every plane; clears it otherwise when asked.
void MarkSpheresInPlanes(const Vector4f* spheres, size_t first, size_t count, const Plane* planes, int planeCount, uint8_t* states, uint8_t bit,
                         bool clearOutside);

// The shadow range of a camera: a sphere (with an inner radius that passes at once) or, without one, a plane.
struct ShadowRangeData
{
    bool useSphere = false;
    Vector3f sphereCentre = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    float innerThresholdSq = 0.0f;
    Plane plane;
};
bool IsInShadowRange(const AABB& bounds, const ShadowRangeData& data);

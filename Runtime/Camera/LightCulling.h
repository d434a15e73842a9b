#pragma once
// Per-camera light culling: the light list becomes one ordered array of culled
// lights in the cull results, the directional lights first (the main light at
// index 0 when there is one), then the on-screen spot and point lights, then
// those just outside the view with a fade. Each record names the light's render
// record, pinned (see Light.h) until the output is cleared, so a light may change
// or go while the frame renders. Many local lights are culled on the job workers
// in ranges, in two passes: their groups and rectangles, then their records,
// each written once in its place in the output.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"

struct SharedLightData;

struct LightRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

struct CulledLight
{
    SharedLightData* lightData = nullptr;
    int32_t shadowCullIndex = -1;
    bool inShadowRange = false;
    bool onScreen = false;
    int32_t lightmapMode = 0;
    uint32_t cullingMask = 0;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    LightRect screenRect[2];
    bool hasCookie = false;
    int32_t renderMode = 0;
    int32_t type = 0;
    int32_t lightIndex = -1;
    Vector4f sphere = Vector4f(0, 0, 0, 0);
    float brightness = 0.0f;
    bool offScreen = false;
    float fade = 1.0f;
};

static_assert(std::is_trivially_copyable_v<CulledLight> && std::is_trivially_destructible_v<CulledLight>);

// A cull's records. A growing array as a vector is, but culling can append a run
// of records whose fields it then writes once each (a vector's resize would write
// every record's defaults first).
class CulledLightArray
{
public:
    CulledLightArray() = default;
    CulledLightArray(const CulledLightArray&) = delete;
    CulledLightArray& operator=(const CulledLightArray&) = delete;
    ~CulledLightArray();

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    CulledLight* data() { return m_Data; }
    const CulledLight* data() const { return m_Data; }
    CulledLight* begin() { return m_Data; }
    CulledLight* end() { return m_Data + m_Size; }
    const CulledLight* begin() const { return m_Data; }
    const CulledLight* end() const { return m_Data + m_Size; }
    CulledLight& operator[](size_t i) { return m_Data[i]; }
    const CulledLight& operator[](size_t i) const { return m_Data[i]; }
    CulledLight& front() { return m_Data[0]; }
    const CulledLight& front() const { return m_Data[0]; }
    CulledLight& back() { return m_Data[m_Size - 1]; }
    const CulledLight& back() const { return m_Data[m_Size - 1]; }

    void clear() { m_Size = 0; }
    void reserve(size_t capacity);
    CulledLight& emplace_back();
    void push_back(const CulledLight& record) { emplace_back() = record; }
    CulledLight* insert(const CulledLight* at, const CulledLight& record);
    // Room for count records at the end: records whose every field the caller writes (no defaults).
    CulledLight* AppendUnwritten(size_t count);

private:
    CulledLight* m_Data = nullptr;
    size_t m_Size = 0, m_Capacity = 0;
};

enum LightCullGroup
{
    kDirectionalGroup = 0,
    kOnScreenSpotGroup,
    kOnScreenPointGroup,
    kOffScreenSpotGroup,
    kOffScreenPointGroup,
    kLightGroupCount
};

struct LightCullingOutput
{
    CulledLightArray lights;
    bool hasMainLight = false;
    uint64_t counts[kLightGroupCount] = {};
    bool directionalShadows = false;
    std::vector<Vector4f> localSpheres;
    int32_t shadowCullRecords = 0;
    // The pin the records are stamped with, held until Clear (0: none).
    uint64_t pinSerial = 0;

    LightCullingOutput() = default;
    LightCullingOutput(const LightCullingOutput&) = delete;
    LightCullingOutput& operator=(const LightCullingOutput&) = delete;
    ~LightCullingOutput() { Clear(); }
    void Clear();
};

// What light culling reads of the camera.
struct LightCullingParameters
{
    Plane planes[kPlaneFrustumCount];
    int planeCount = kPlaneFrustumCount;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f forward = Vector3f(0, 0, 1);
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 0.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // The quality level casts shadows, and the cull asks for local shadow culling.
    bool shadowsEnabled = false;
    bool cullLocalShadows = false;
    // Derived by CullLights: the forward axis dotted with the position and with the near-plane point.
    float forwardDotPosition = 0.0f;
    float forwardDotNear = 0.0f;
};

class Camera;
void MakeLightCullingParameters(const Camera& camera, float qualityShadowDistance, bool shadowsEnabled, LightCullingParameters& out);

// Culls the lights (all of them, whatever list they come from) for one camera.
void CullLights(const LightCullingParameters& params, const SharedLightData* const* lights, size_t count, LightCullingOutput& out);
// The distance of a sphere's centre behind the nearest plane it lies behind; 0 inside all of them.
float DistanceOutsidePlanes(const Vector3f& centre, const Plane* planes, int planeCount);

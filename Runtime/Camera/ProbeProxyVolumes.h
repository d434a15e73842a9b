#pragma once
// Light probe proxy volumes: a large object (or the renderers under one game
// object) lit by a small 3D grid of light-probe samples instead of one probe.
// Each frame the manager brings every volume's box and grid resolution up to
// date, resamples the probes of the volumes that need it on the job workers
// into the one of its two SH textures the previous frame did not read, and
// hands the render loops one record per volume.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class Transform;
class Texture3D;
struct LightProbes;

enum ProbeVolumeBoundingBoxMode : int32_t
{
    kProbeVolumeAutomaticLocal = 0,
    kProbeVolumeAutomaticWorld = 1,
    kProbeVolumeCustom = 2,
};

enum ProbeVolumeRefreshMode : int32_t
{
    kProbeVolumeRefreshAutomatic = 0,
    kProbeVolumeRefreshEveryFrame = 1,
    kProbeVolumeRefreshViaScripting = 2,
};

// The volume as the manager works on it; the component that owns one adds it to
// the manager's list while enabled and sets `dirty` to ask for a refresh.
struct ProbeProxyVolume
{
    Transform* transform = nullptr;
    int32_t boundingBoxMode = kProbeVolumeAutomaticLocal;
    int32_t resolutionMode = 0;   // 0 automatic, else custom
    int32_t refreshMode = kProbeVolumeRefreshAutomatic;
    uint32_t customResolution[3] = {4, 4, 4};
    float probeDensity = 1.0f;
    Vector3f customBoundsSize = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f customBoundsOrigin = Vector3f(0, 0, 0);
    int32_t probePositionMode = 0;   // 0 outermost probes on the box faces, else cell centres
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    AABB worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint32_t resolution[3] = {1, 1, 1};
    int16_t index = -1;
    uint8_t dirty = 1;
    Texture3D* textures[2] = {nullptr, nullptr};
    uint8_t currentTexture = 0;
    // Textures this volume made (destroyed with it).
    ~ProbeProxyVolume();
};

struct ProbeVolumeRenderRecord
{
    uint32_t textureID = 0;
    float texelSizeX = 1.0f;
    Vector3f boxCentre = Vector3f(0, 0, 0);
    Vector3f boxExtents = Vector3f(INFINITY, INFINITY, INFINITY);
    Matrix4x4f worldToProbe = Matrix4x4f::identity;
    uint8_t useMatrix = 1;
};

class ProbeProxyVolumeManager
{
public:
    static ProbeProxyVolumeManager* Get();

    void Add(ProbeProxyVolume& volume);
    void Remove(ProbeProxyVolume& volume);
    // Once per frame before the cameras render.
    void UpdateAll();
    // Marks every volume that refreshes automatically.
    void OnLightProbesChanged();

    const std::vector<ProbeProxyVolume*>& GetVolumes() const { return m_Volumes; }
    const std::vector<ProbeVolumeRenderRecord>& GetRenderRecords() const { return m_RenderRecords; }
    bool IsEnabled() const { return m_Enabled != 0; }
    // Tests pin the support check; -1 asks the device.
    void SetSupportOverride(int supported) { m_SupportOverride = supported; }

private:
    std::vector<ProbeProxyVolume*> m_Volumes;
    std::vector<ProbeVolumeRenderRecord> m_RenderRecords;
    uint8_t m_Enabled = 0;
    int m_SupportOverride = -1;
};

void CreateProbeProxyVolumeManager();
void DestroyProbeProxyVolumeManager();
bool IsProbeVolumeSupported();

// The single steps, each on one volume.
void UpdateProbeVolumeBounds(ProbeProxyVolume& volume);
void UpdateProbeVolumeResolution(ProbeProxyVolume& volume);
void EnsureProbeVolumeTextures(ProbeProxyVolume& volume);
// Samples `probes` (none: zero SH) into the volume's next texture and makes it current.
void ComputeProbeVolumeCoefficients(ProbeProxyVolume& volume, const LightProbes* probes, const float* ambientSH);
void GetProbeVolumeSamplingBox(const ProbeProxyVolume& volume, Vector3f& centre, Vector3f& extents);
// False in automatic world mode, where no matrix applies.
bool GetProbeVolumeProbeToWorldMatrix(const ProbeProxyVolume& volume, Matrix4x4f& out);
Matrix4x4f GetProbeVolumeWorldToProbeMatrix(const ProbeProxyVolume& volume);
void FillProbeVolumeRenderRecord(const ProbeProxyVolume& volume, ProbeVolumeRenderRecord& out);
// The automatic axis resolution: the power of two nearest to n (ties go up), 0 gives 1.
uint32_t ProbeVolumeNearestPowerOfTwo(uint32_t n);
// The sample position of grid cell i along an axis of r cells around centre c with extent e.
float ProbeVolumeSampleCoordinate(float c, float e, uint32_t i, uint32_t r);

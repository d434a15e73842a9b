#pragma once
// The GPU side of real-time reflection probes: a hidden camera renders the scene
// around a probe into a pooled cube render texture (or an orthographic card view),
// its mip chain is convolved, and the result is copied into the probe's own
// texture. Pool entries are keyed by a 128-bit hash of what the textures look like.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/ReflectionProbes.h"

class Camera;
class RenderTexture;

struct ReflectionProbePoolEntry
{
    uint64_t key[2] = {0, 0};
    bool free = false;
    RenderTexture* texture = nullptr;
    RenderTexture* scratch = nullptr;
    bool ownsTextures = false;
};

// The pool key of a probe: device value, type, resolution, HDR, colour space and the sRGB flag, hashed.
void ReflectionProbePoolKey(const ReflectionProbeRecord& probe, int resolution, uint64_t key[2]);
// A probe's render texture: cube or 2D by type, default HDR or LDR format, the clamped resolution.
RenderTexture* CreateReflectionProbeTexture(const ReflectionProbeRecord& probe, bool mipMaps);
bool ReflectionProbeMipMapsAllowed();

class GpuReflectionProbeRenderer : public ReflectionProbeRenderer
{
public:
    // Without a manager the engine's one (when it exists) gets the finished textures.
    explicit GpuReflectionProbeRenderer(ReflectionProbeManager* manager = nullptr) : m_Manager(manager) {}
    ~GpuReflectionProbeRenderer() override { ReleasePool(false); }

    void RenderFaces(ReflectionProbeRecord& probe, int resolution, int faceMask) override;
    void Convolve(ReflectionProbeRecord& probe, int firstLevel, int lastLevel, bool finish) override;
    void Finish(ReflectionProbeRecord& probe) override;
    void ReleasePool(bool destroyTextures) override;

    // The hidden "Reflection Probes Camera", made when it does not resolve.
    Camera* GetProbesCamera();
    int GetPoolEntry(ReflectionProbeRecord& probe);
    const std::vector<ReflectionProbePoolEntry>& GetPool() const { return m_Pool; }

private:
    void RenderCube(ReflectionProbeRecord& probe, ReflectionProbePoolEntry& entry, int faceMask);
    void RenderCard(ReflectionProbeRecord& probe, ReflectionProbePoolEntry& entry);
    void SetUpCamera(Camera& camera, const ReflectionProbeRecord& probe);

    ReflectionProbeManager* m_Manager;
    std::vector<ReflectionProbePoolEntry> m_Pool;
    InstanceID m_Camera = 0;
};

// The player's renderer, installed on the probe manager at start-up.
void InstallReflectionProbeRenderer();

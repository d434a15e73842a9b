#pragma once
// Soft glows around points (lights with their halo on): one record per halo,
// drawn after a camera's scene as camera-facing fans of 21 triangle-strip
// vertices each, built by geometry jobs into the device's dynamic vertex
// buffer and drawn in one call with the light-halo shader. Halos fade out as
// the camera comes within two sizes of them. Main thread only, but for the
// vertex function, which runs on the geometry-job threads.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtr.h"

class Material;

struct HaloRecord
{
    Vector3f position;
    ColorRGBA32 color;
    float size;   // half the side of the halo square, world units
    int32_t handle;
    int32_t layerMask;
};
static_assert(sizeof(HaloRecord) == 28, "halo records are 28 bytes");

enum : int
{
    kHalosPerJob = 64,
    kHaloVertexCount = 21,
    kHaloVertexStride = 24,
};

// A job's halos with their view depths, the camera position and the colour space.
struct HaloBatch
{
    HaloRecord halos[kHalosPerJob];
    float depths[kHalosPerJob];
    Vector3f cameraPosition;
    int32_t count = 0;
    bool linear = false;
};

class HaloManager
{
public:
    HaloManager() = default;
    HaloManager(const HaloManager&) = delete;
    HaloManager& operator=(const HaloManager&) = delete;
    virtual ~HaloManager();
    // The new handle: 1 for an empty list, else the last record's plus one.
    int AddHalo();
    // Unknown handles change nothing.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, int layerMask);
    void DeleteHalo(int handle);
    const std::vector<HaloRecord>& GetHalos() const { return m_Halos; }

    // Draws the halos the camera sees (nothing with a replacement shader).
    virtual void Render(const Matrix4x4f& worldToCamera, uint32_t cullingMask, bool replacementShader);

    // The visible halos in jobs of up to 64 (skipped: closer than their size or
    // behind the camera, or on a layer outside the mask).
    static void BuildBatches(const std::vector<HaloRecord>& halos, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                             std::vector<HaloBatch>& batches);
    // The fan vertices of one batch: 21 per halo of 24 bytes (position, colour, uv).
    static void WriteVertices(const HaloBatch& batch, void* vertices);
    // The colour of a halo at view depth d (faded within two sizes).
    static ColorRGBA32 FadedColor(ColorRGBA32 color, float size, float depth, bool linear);

private:
    std::vector<HaloRecord> m_Halos;
    PPtr<Material> m_Material;
};

// What the scene's render settings give halos and flares. The render settings
// write it when they apply; lights read it when they refresh their halo and flare.
struct HaloAndFlareSettings
{
    float haloStrength = 0.5f;
    float flareStrength = 1.0f;
    float flareFadeSpeed = 3.0f;
    // The fog amount at a view distance (0 without fog); flares that use fog fade by it.
    float (*fogAmount)(float distance) = nullptr;
};
HaloAndFlareSettings& GetHaloAndFlareSettings();

// Made and destroyed with the camera manager; null outside that span.
void CreateHaloManager();
void DestroyHaloManager();
HaloManager* GetHaloManagerPtr();
HaloManager& GetHaloManager();

class Camera;
// What a camera draws after its scene: its halos, then its lens flares.
void RenderHalosAndFlares(Camera& camera, bool replacementShader);

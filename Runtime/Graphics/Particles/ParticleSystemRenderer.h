#pragma once
// Draws the particles of the ParticleSystem on the same game object. Before each
// camera draws, one geometry job per visible renderer writes four vertices per
// particle (camera-facing, stretched, horizontal or vertical quads) into one shared
// chunk of the device's dynamic vertex buffer; a second render of the same camera
// state in the frame draws that geometry again.
#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"

class Camera;
class Mesh;

enum ParticleRenderMode : uint16_t
{
    kParticleBillboard = 0,
    kParticleStretch = 1,
    kParticleHorizontalBillboard = 2,
    kParticleVerticalBillboard = 3,
    kParticleMesh = 4,
};

struct ParticleRenderSettings
{
    uint16_t renderMode = kParticleBillboard;
    uint16_t sortMode = 0;
    float minParticleSize = 0.0f;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    int32_t renderAlignment = 0;
    Vector3f pivot = Vector3f(0, 0, 0);
};

// Four per particle: top-left, top-right, bottom-right, bottom-left.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv0[2];
    float uv1[2];
    float blend;
    float rotation;
};
static_assert(sizeof(ParticleVertex) == 52, "the billboard vertex is 52 bytes");
enum { kParticleVertexChannelMask = 143 };

// The per-camera, per-system values of one geometry job.
struct ParticleGeometryParams
{
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f systemToWorld = Matrix4x4f::identity;
    Matrix4x4f transformRotation = Matrix4x4f::identity;
    uint32_t tilesX = 1, tilesY = 1;
    uint32_t uvChannelMask = 0;   // bit 0 the first UV set, bit 1 the second; 0 without a sheet
    float depthRow[4] = {0, 0, -1, 0};
    float minSizeSlope = 0, maxSizeSlope = 0, minSizeConstant = 0, maxSizeConstant = 0;
    Vector3f axisA = Vector3f(-1, 0, 0), axisB = Vector3f(0, 0, 1);
    float normalBend = 0.0f;
    Vector3f facingNormal = Vector3f(0, 0, 1);
    Vector3f shapeScale = Vector3f(1, 1, 1);
};

// Fills the camera-dependent values: W is the viewport's world width at the far plane.
void FillParticleGeometryParams(ParticleGeometryParams& p, const ParticleRenderSettings& settings, const Matrix4x4f& view, bool orthographic, float W,
                                float farClip, const Matrix4x4f& systemToWorld, const Matrix4x4f& transformRotation, const Vector3f& shapeScale);
// 4 x count vertices of the quad modes; a mode above 3 writes nothing.
void GenerateParticleQuads(const ParticleGeometryParams& p, const ParticleRenderSettings& settings, const ParticleArrays& ps, const ColorRGBA32* colors,
                           const float* sizes, const float* sizesY, const float* sheetFrames, size_t count, ParticleVertex* out);
// Reorders the first n particles for drawing: 1 farthest first along the view's depth, 2
// youngest first, 3 oldest first (keys compared as unsigned bit patterns, larger first).
void SortParticlesForDrawing(ParticleArrays& ps, size_t n, int sortMode, const Matrix4x4f& systemToView);
// The frame's colours, sizes and sheet positions of the render-time modules.
void ApplyParticleRenderModules(const ParticleRenderModules& modules, const ParticleArrays& ps, ColorRGBA32* colors, float* sizes[3], float* sheet,
                                size_t count);

class ParticleSystemRenderer : public Renderer
{
    ORVAN_DECLARE_OBJECT(ParticleSystemRenderer, Renderer)
    ORVAN_DECLARE_SERIALIZE(ParticleSystemRenderer)
public:
    ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void CheckConsistency() override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void RefreshSceneMembership() override;
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    void GetWorldBounds(AABB& out) override { out = m_ParticleBounds; }

    void SetParticleBounds(const AABB& bounds);
    const ParticleRenderSettings& GetRenderSettings() const { return m_Settings; }
    ParticleRenderSettings& GetRenderSettingsForWrite() { return m_Settings; }

    // The geometry of the visible particle renderers for a camera (the per-type camera update).
    static void PrepareGeometry(BaseRenderer* const* renderers, int count, Camera* camera, const Matrix4x4f& worldToCamera);
    static void PrepareGeometryFor(BaseRenderer* const* renderers, int count, const Matrix4x4f& view, const Matrix4x4f& clip, uint32_t cullingMask,
                                   bool orthographic, float W, float farClip);

    // What the last preparation left (tests and the draw callback read it).
    const DynamicVBOChunkHandle& GetGeometryChunk() const { return m_Chunk; }
    uint32_t GetVertexOffset() const { return m_VertexOffset; }
    uint32_t GetDrawnParticleCount() const { return m_DrawCount; }

protected:
    ~ParticleSystemRenderer() override;

private:
    bool GeometryIsCurrent(const Matrix4x4f& view, const Matrix4x4f& clip, uint32_t cullingMask) const;

    ParticleRenderSettings m_Settings;
    PPtr<Mesh> m_Meshes[4];
    AABB m_ParticleBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_ChunkFrame = 0;
    uint32_t m_VertexOffset = 0;
    uint32_t m_DrawCount = 0;
    Matrix4x4f m_CachedView;
    Matrix4x4f m_CachedClip;
    uint32_t m_CachedCullingMask = 0;
    bool m_HasCache = false;
};

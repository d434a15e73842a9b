#pragma once
// Draws the particles of the ParticleSystem on the same game object. Before each
// camera draws, one geometry job per visible renderer writes four vertices per
// particle (camera-facing, stretched, horizontal or vertical quads) into one shared
// chunk of the device's dynamic vertex buffer, or, in the mesh mode, a copy of a mesh
// per particle into a chunk of its own; a second render of the same camera state in
// the frame draws that geometry again.
#include <cstdint>
#include <vector>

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

class VertexDeclaration;

enum
{
    kMaxMeshParticleSections = 8,
    kMeshParticleSectionVertices = 65535,
};

// What a frame's mesh particles are drawn from: up to four meshes, the vertex layout they
// share, and the 16-bit sections the particles are cut into.
struct MeshParticlePlan
{
    struct Entry
    {
        const SharedMeshData* data = nullptr;   // one reference held while a job reads it
        const uint16_t* indices = nullptr;      // a triangle list
        uint32_t indexCount = 0;
        uint32_t vertexCount = 0;
        uint8_t uvDimension[4] = {0, 0, 0, 0};
    };
    uint16_t meshCount = 0;
    uint16_t stride = 0;
    uint16_t uvChannelCount = 0;
    uint16_t sectionCount = 0;
    int32_t maxVertexCount = 0;
    int32_t normalTangentMask = 0;   // 0, 2 (normals) or 130 (normals and tangents)
    uint32_t channelMask = 0;
    VertexDeclaration* declaration = nullptr;
    // The end of each section: the first particle after it, the vertices and indices before it.
    int32_t sectionParticle[kMaxMeshParticleSections] = {};
    int32_t sectionVertices[kMaxMeshParticleSections] = {};
    int32_t sectionIndices[kMaxMeshParticleSections] = {};
    uint8_t layoutUVDimension[4] = {0, 0, 0, 0};
    uint16_t colorOffset = 0, uvOffset[4] = {0, 0, 0, 0}, tangentOffset = 0;
    Entry meshes[4];

    uint32_t VertexCount() const { return sectionCount ? static_cast<uint32_t>(sectionVertices[sectionCount - 1]) : 0u; }
    // Every section, and the next system sharing the chunk, starts at an even index: an index
    // buffer offset must be a multiple of 4 bytes on Metal. The count holds the padding.
    uint32_t IndexCount() const { return sectionCount ? (static_cast<uint32_t>(sectionIndices[sectionCount - 1]) + 1u) & ~1u : 0u; }
    uint32_t SectionFirstIndex(int k) const { return k ? (static_cast<uint32_t>(sectionIndices[k - 1]) + 1u) & ~1u : 0u; }
};

// The layout of the plan's meshes (entries filled): stride, offsets, channel mask and the
// normal/tangent mask; the declaration is left to the caller.
void LayOutMeshParticleVertices(MeshParticlePlan& plan);
// Which of the plan's meshes particle seed draws.
int MeshForParticle(const MeshParticlePlan& plan, uint32_t randomSeed);
// Cuts the first count particles into sections; warns when eight cannot hold them.
void PlanMeshParticleSections(MeshParticlePlan& plan, const ParticleArrays& ps, size_t count);
// Writes the planned particles' mesh copies and their section-relative indices.
void GenerateMeshParticles(const MeshParticlePlan& plan, const ParticleGeometryParams& p, const ParticleRenderSettings& s, bool moveWithTransform,
                           const ParticleArrays& ps, const ColorRGBA32* colors, float* const sizes[3], const float* sheetFrames, uint8_t* vertexOut,
                           uint16_t* indexOut);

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
    void SetMesh(int slot, Mesh* mesh);

    // The geometry of the visible particle renderers for a camera (the per-type camera update).
    static void PrepareGeometry(BaseRenderer* const* renderers, int count, Camera* camera, const Matrix4x4f& worldToCamera);
    static void PrepareGeometryFor(BaseRenderer* const* renderers, int count, const Matrix4x4f& view, const Matrix4x4f& clip, uint32_t cullingMask,
                                   bool orthographic, float W, float farClip);

    // What the last preparation left (tests and the draw callback read it).
    const DynamicVBOChunkHandle& GetGeometryChunk() const { return m_Chunk; }
    const MeshParticlePlan& GetMeshPlan() const { return m_MeshPlan; }
    uint32_t GetIndexOffset() const { return m_IndexOffset; }
    uint32_t GetVertexOffset() const { return m_VertexOffset; }
    uint32_t GetDrawnParticleCount() const { return m_DrawCount; }

protected:
    ~ParticleSystemRenderer() override;

private:
    bool GeometryIsCurrent(const Matrix4x4f& view, const Matrix4x4f& clip, uint32_t cullingMask) const;
    // The usable meshes packed to the front of the plan (one sub-mesh of triangles each).
    void PrepareMeshParticles(MeshParticlePlan& plan, const ParticleArrays& ps, size_t count);

    ParticleRenderSettings m_Settings;
    PPtr<Mesh> m_Meshes[4];
    // The meshes' data and triangle lists as last read; an edit of a mesh copies its data
    // (the snapshot holds it), which makes the list be read again.
    MeshDataSnapshot m_MeshData[4];
    std::vector<uint16_t> m_MeshIndices[4];
    MeshParticlePlan m_MeshPlan;
    uint32_t m_IndexOffset = 0;
    Matrix4x4f m_SystemMatrix = Matrix4x4f::identity;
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

#pragma once
// Draws the mesh its game object's mesh filter hands it, optionally with a
// second mesh whose vertex streams join every draw. Both meshes know the
// renderer as a user, so their changes and deletion reach it. A visible mesh
// renderer becomes one render node holding references to the shared mesh data,
// so a node outlives changes to the renderer and the mesh until it is cleared.
#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

// Per node, in the node queue's pages.
struct MeshRenderData
{
    SharedMeshData* meshData = nullptr;
    SharedMeshData* additionalMeshData = nullptr;
    SharedMeshRenderingData* vertexData = nullptr;
    SharedMeshRenderingData* additionalVertexData = nullptr;
    InstanceID instanceID = 0;
    // Skinned vertices in place of the mesh's first stream, and last frame's positions.
    VertexBuffer* skinBuffer = nullptr;
    VertexBuffer* previousSkinBuffer = nullptr;
    uint32_t skinBufferStride = 0;
    // The holders of the two skin buffers, when the node keeps them alive (released with the record).
    class ThreadSharedObject* skinHolder = nullptr;
    class ThreadSharedObject* previousSkinHolder = nullptr;
};

// Batch flags of a mesh node.
enum MeshNodeBatchFlags : uint32_t
{
    kNodeMayBatch = 1,
    kNodeNotStaticBatched = 2,
};

class MeshRenderer : public Renderer
{
    ORVAN_DECLARE_OBJECT(MeshRenderer, Renderer)
    ORVAN_DECLARE_SERIALIZE(MeshRenderer)
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();

    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void UpdateLocalAABB() override;
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    uint32_t GetStaticBatchMeshID() const override;

    // The mesh filter (or a text mesh) sets the mesh.
    void SetMeshID(InstanceID mesh);
    InstanceID GetMeshID() const { return m_MeshID; }
    void SetAdditionalVertexStreams(Mesh* mesh);
    Mesh* GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetCachedAdditionalMesh() const { return m_CachedAdditionalMesh; }
    void UpdateCachedMeshes();
    // The mesh was deleted: no nodes until a mesh is set again.
    void ClearCachedMeshes();

    static void FillMeshRenderData(MeshRenderData& record, Mesh& mesh, Mesh* additional, InstanceID instanceID, VertexBuffer* skinBuffer,
                                   VertexBuffer* previousSkinBuffer);
    static void ReleaseMeshRenderData(MeshRenderData& record);
    // The streams of a draw of the record for the requested channels; false when there is nothing to draw.
    // keepExisting bit 0 adds to the given set; bit 1 leaves the set as it is (no defaults, no declaration).
    static bool SetupVertexStreams(const MeshRenderData& record, uint32_t channels, MeshBuffers& out, uint32_t keepExisting, bool withPreviousPositions);
    // As above, and the draw range of the sub-mesh (the last one for an index beyond it).
    static bool SetupDraw(const MeshRenderData& record, uint32_t channels, uint32_t subMesh, MeshBuffers& out, DrawRange& range, uint32_t keepExisting,
                          bool withPreviousPositions);

protected:
    ~MeshRenderer() override;

private:
    InstanceID m_MeshID = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
    Mesh* m_CachedMesh = nullptr;
    Mesh* m_CachedAdditionalMesh = nullptr;
    MeshUserNode m_MeshNode;
    MeshUserNode m_AdditionalMeshNode;
};

// Installs the mesh filter's access to mesh renderers.
void InstallMeshRendererAccess();

#pragma once
// Renderers without a component: draw submissions that live until their list
// is cleared, the renderer scene's global list after the frame, a camera's own
// list right after that camera rendered. They are culled like renderer nodes.
// Mesh and canvas submissions come from fixed-block pools, since a frame makes
// many of them.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/PPtr.h"

class Camera;
class GfxBuffer;
class IndexBuffer;
class Material;
class ShaderPropertySheet;
class VertexBuffer;
class VertexDeclaration;
class IntermediateRenderer;

enum : int
{
    kRendererIntermediate = 9,
};

enum IntermediateUserNotification : int
{
    kIntermediateDependencyDestroyed = 0,
    kIntermediateDependencyChanged = 1,
};

// The list of transient draws of an object that may go away before them (a
// canvas): the object notifies its users, and a user that dies first unlinks.
struct IntermediateUserList
{
    IntermediateRenderer* first = nullptr;
    IntermediateUserList() = default;
    IntermediateUserList(const IntermediateUserList&) = delete;
    IntermediateUserList& operator=(const IntermediateUserList&) = delete;
    // Users still linked are told their object is gone.
    ~IntermediateUserList();
};
// In list order: kind 0 OnDependencyDestroyed, kind 1 OnDependencyChanged, others nothing.
void NotifyIntermediateUsers(IntermediateUserList& list, int kind);

// A device buffer shared by a submission and the nodes made from it; the last
// release deletes it through the device.
class SharedGfxBuffer : public ThreadSharedObject
{
public:
    explicit SharedGfxBuffer(GfxBuffer* buffer) : ThreadSharedObject(kMemGeometry), m_Buffer(buffer) {}
    GfxBuffer* Get() const { return m_Buffer; }

protected:
    ~SharedGfxBuffer() override;

private:
    GfxBuffer* m_Buffer;
};

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() { m_RendererFlags = (m_RendererFlags & ~kRendererTypeMask) | kRendererIntermediate; }
    ~IntermediateRenderer() override;
    IntermediateRenderer(const IntermediateRenderer&) = delete;
    IntermediateRenderer& operator=(const IntermediateRenderer&) = delete;

    // A layer outside 0..31 (negative ones included) is stored as 0.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material, int layer, int shadowCasting, bool receiveShadows);
    void GetWorldBounds(AABB& out) override { out = m_WorldBounds; }
    int GetLayer() const override { return m_Layer; }
    void RendererBecameVisible() override { m_RendererFlags |= kRendererVisible; }
    void RendererBecameInvisible() override { m_RendererFlags &= ~kRendererVisible; }
    uint32_t GetLayerMask() const { return 1u << (m_Layer & 31); }
    PPtr<Material> GetMaterial() const { return m_Material; }
    int GetMaterialCount() const override { return 1; }
    InstanceID GetMaterialID(int) const override { return m_Material.GetInstanceID(); }
    bool IsVisible() const { return (m_RendererFlags & kRendererVisible) != 0; }
    int GetShadowCasting() const { return m_ShadowCasting; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }

    // The drawn object (mesh or canvas) went away, or its data or bounds changed.
    virtual void OnDependencyDestroyed() {}
    virtual void OnDependencyChanged() {}

    // The sheet nodes copy (a reference is taken; null for none).
    void SetPropertySheet(ShaderPropertySheet* sheet);
    // Copies the block into the renderer's own properties (a private copy when
    // they are shared) and makes them the sheet nodes copy.
    void SetPropertyBlock(const ShaderPropertySheet& block);

    void LinkUser(IntermediateUserList& list);
    void UnlinkUser();
    IntermediateUserList* GetUserList() const { return m_UserList; }

protected:
    int AddBaseNode(RenderNodeQueue& queue, float lodFade);

    AABB m_LocalBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB m_WorldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    PPtr<Material> m_Material;
    int m_Layer = 0;
    int m_ShadowCasting = 1;
    bool m_ReceiveShadows = true;
    ShaderPropertySheet* m_OwnProperties = nullptr;

private:
    friend struct IntermediateUserList;
    friend void NotifyIntermediateUsers(IntermediateUserList& list, int kind);
    IntermediateRenderer* m_UserPrev = nullptr;
    IntermediateRenderer* m_UserNext = nullptr;
    IntermediateUserList* m_UserList = nullptr;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer();
    ~MeshIntermediateRenderer() override;
    // A sub-mesh index outside the mesh's range is replaced by 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, int shadowCasting, bool receiveShadows, int subMesh);
    // A renderer whose mesh is gone makes no node.
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    void OnDependencyDestroyed() override { m_Mesh = nullptr; }
    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMesh; }
    int GetSubsetIndex(int) const override { return m_SubMesh; }

    // Blocks of the "MeshIntermediateRenderer" pool; a larger derived class takes the general heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    struct RendererMeshUser : MeshUserNode
    {
        MeshIntermediateRenderer* renderer = nullptr;
    };
    Mesh* m_Mesh = nullptr;
    RendererMeshUser m_MeshUser;
    int m_SubMesh = 0;
};

// One draw of a canvas batch: its range, handed unchanged to the device, and its own sheet or null.
struct CanvasDrawRecord
{
    DrawBuffersRange range;
    ShaderPropertySheet* properties = nullptr;
};

// What a canvas node carries: the buffers and draws, each holding its own references.
struct CanvasRenderData
{
    SharedGfxBuffer* vertexBuffer = nullptr;
    SharedGfxBuffer* indexBuffer = nullptr;
    uint32_t vertexFormat = 0;
    uint32_t vertexStride = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
    uint32_t drawCount = 0;
    CanvasDrawRecord* draws = nullptr;
};

class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    ~CanvasBatchIntermediateRenderer() override;
    // Takes a reference on both buffers; links into the canvas's users when one is given.
    void Initialize(IntermediateUserList* canvasUsers, SharedGfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration, uint32_t vertexFormat,
                    uint32_t vertexStride, SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix, int sortingValue, const AABB& localBounds,
                    PPtr<Material> material, int layer, int shadowCasting, bool receiveShadows);
    // Takes a reference on the sheet (null for none).
    void AddDraw(const DrawBuffersRange& range, ShaderPropertySheet* properties);
    // A batch without draws makes no node.
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    // The canvas is gone: buffers and draws are let go.
    void OnDependencyDestroyed() override { ReleaseAll(); }
    size_t GetDrawCount() const { return m_Draws.size(); }
    int GetSortingValue() const { return m_SortingValue; }

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    void ReleaseAll();

    SharedGfxBuffer* m_VertexBuffer = nullptr;
    SharedGfxBuffer* m_IndexBuffer = nullptr;
    uint32_t m_VertexFormat = 0;
    uint32_t m_VertexStride = 0;
    VertexDeclaration* m_VertexDeclaration = nullptr;
    int16_t m_SortingValue = 0;
    dynamic_array<CanvasDrawRecord> m_Draws;
};

// The draw and cleanup callbacks of canvas nodes (their custom data is a CanvasRenderData).
void DrawCanvasNode(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh);
void CleanupCanvasNode(RenderNodeQueue& queue, size_t index);

// One list: the renderers with their nodes and bounds, owned by the list.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;
    ~IntermediateRenderers() { Clear(0); }

    void Add(IntermediateRenderer* renderer);
    // A renderer the list draws but does not own (its owner keeps it across frames); the owner
    // tag lets the owner take its renderers back out before it destroys them.
    void AddBorrowed(IntermediateRenderer* renderer, const void* owner);
    // The owner's borrowed entries lose their renderer (the slots stay, so culled indices hold).
    void ForgetBorrowed(const void* owner);
    // Deletes the owned renderers from index first on; borrowed ones are only dropped.
    void Clear(size_t first);
    size_t Size() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    // One per node: null for an owned renderer, else the tag of its owner.
    dynamic_array<const void*> m_Owners;
};

// The renderer scene's global list, drawn by every camera and cleared after the frame.
IntermediateRenderers& GetGlobalIntermediateRenderers();
// Into the camera's list, or the global one without a camera.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);
// A new mesh submission in the camera's list, or in the global list without a camera.
MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, int shadowCasting,
                                                         bool receiveShadows, int subMesh, Camera* camera);
// A new canvas batch (add its draws with AddDraw) in the camera's list, or the global one.
CanvasBatchIntermediateRenderer* CreateCanvasBatchIntermediateRenderer(IntermediateUserList* canvasUsers, SharedGfxBuffer* vertexBuffer,
                                                                       VertexDeclaration* vertexDeclaration, uint32_t vertexFormat,
                                                                       uint32_t vertexStride, SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                                       int sortingValue, const AABB& localBounds, PPtr<Material> material,
                                                                       int layer, int shadowCasting, bool receiveShadows, Camera* camera);

/*
 * Wraps a single mesh draw or a batch of canvas draws as a short-lived renderer, and turns it into
 * queue nodes that can be drawn after the renderer is gone. The create functions build and
 * initialize a renderer, then hand it to a camera's list or the global one, which deletes it on
 * Clear unless the entry was borrowed. When a renderer is queued, its node gets draw data of its
 * own plus draw and cleanup callbacks, so renderer and node release their references
 * independently. Reference counts on sheets and buffers carry that sharing, and intrusive user
 * lists tell renderers when something they depend on changes or dies.
 */
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Containers/FixedBlockPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Per-frame submissions: one pool per class, made on first use and destroyed
// with the process-wide pool list at shutdown.
FixedBlockPool& MeshRendererPool()
{
    static FixedBlockPool* s_Pool = [] {
        // The block size is the exact size of the class, and the alignment is the class's own or
        // 16, whichever is larger: a class aligned to 8 gets 16, one aligned to 32 keeps 32.
        FixedBlockPool* pool = ORVAN_NEW(FixedBlockPool, kMemPoolAlloc)("MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer), 32 * 1024,
                                                                          kMemPoolAlloc, alignof(MeshIntermediateRenderer) > 16 ? alignof(MeshIntermediateRenderer) : 16);
        RegisterPoolForCleanup(pool);
        return pool;
    }();
    return *s_Pool;
}

// Kept apart from the mesh pool because a pool serves one block size, and the two classes need not
// be equally large.
FixedBlockPool& CanvasRendererPool()
{
    static FixedBlockPool* s_Pool = [] {
        FixedBlockPool* pool = ORVAN_NEW(FixedBlockPool, kMemPoolAlloc)("CanvasBatchIntermediateRenderer", sizeof(CanvasBatchIntermediateRenderer),
                                                                          32 * 1024, kMemPoolAlloc,
                                                                          alignof(CanvasBatchIntermediateRenderer) > 16 ? alignof(CanvasBatchIntermediateRenderer) : 16);
        RegisterPoolForCleanup(pool);
        return pool;
    }();
    return *s_Pool;
}

// Backs the classes' operator new. Derived classes inherit that operator, so the size passed in
// can exceed the block. An exhausted pool throws, as a plain new would, so callers need no null
// check.
void* PoolNew(FixedBlockPool& pool, size_t size)
{
    // A derived class larger than the block (terrain trees) takes the general heap.
    if (size > static_cast<size_t>(pool.GetBlockSize()))
        return ::operator new(size);
    void* block = pool.Allocate();
    if (!block)
        throw std::bad_alloc();
    return block;
}

// The size must be the one PoolNew was given, since the same comparison decides where the block
// goes back. With a 400-byte block size, a 480-byte object came from the heap and returns there,
// while a 400-byte one returns to the pool.
void PoolDelete(FixedBlockPool& pool, void* block, size_t size)
{
    if (!block)
        return;
    if (size > static_cast<size_t>(pool.GetBlockSize()))
        ::operator delete(block);
    else
        pool.Deallocate(block);
}

// Cleanup callback of mesh nodes. It undoes what AddAsRenderNode attached: first what the draw
// data refers to, then the data itself, from the same allocator label it was made with, and last
// the property sheet the node holds.
void ReleaseIntermediateMeshNode(RenderNodeQueue& queue, size_t index)
{
    RenderNode& node = queue.GetNode(index);
    if (MeshRenderData* data = static_cast<MeshRenderData*>(node.customData))
    {
        MeshRenderer::ReleaseMeshRenderData(*data);
        ORVAN_DELETE(data, kMemTempJobAlloc);
    }
    node.customData = nullptr;
    ReleaseRenderNodeProperties(queue, index);
}

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
void ReleaseSheet(ShaderPropertySheet*& sheet)
{
    if (sheet)
        sheet->Release(kMemShader);
    sheet = nullptr;
}
} // namespace

// ---------------------------------------------------------------- user lists

IntermediateUserList::~IntermediateUserList() { NotifyIntermediateUsers(*this, kIntermediateDependencyDestroyed); }

// Kinds other than destroyed and changed are ignored. On destruction a user is unlinked before its
// callback runs, so it no longer points into a list that is going away; on a change it stays
// linked.
void NotifyIntermediateUsers(IntermediateUserList& list, int kind)
{
    if (kind != kIntermediateDependencyDestroyed && kind != kIntermediateDependencyChanged)
        return;
    for (IntermediateRenderer* r = list.first; r;)
    {
        IntermediateRenderer* following = r->m_UserNext;   // a user may unlink itself
        if (kind == kIntermediateDependencyDestroyed)
        {
            r->UnlinkUser();
            r->OnDependencyDestroyed();
        }
        else
            r->OnDependencyChanged();
        r = following;
    }
}

// Pushes the renderer at the front of the list in constant time. It has one set of links, so it
// can be in one list at a time and leaves the old one first.
void IntermediateRenderer::LinkUser(IntermediateUserList& list)
{
    UnlinkUser();
    m_UserList = &list;
    m_UserPrev = nullptr;
    m_UserNext = list.first;
    if (m_UserNext)
        m_UserNext->m_UserPrev = this;
    list.first = this;
}

void IntermediateRenderer::UnlinkUser()
{
    // Not being linked is a normal state, which lets LinkUser and the destructor call this
    // unconditionally.
    if (!m_UserList)
        return;
    // Without a predecessor this renderer is the head, so the list's first pointer moves on
    // instead of a neighbour's link.
    if (m_UserPrev)
        m_UserPrev->m_UserNext = m_UserNext;
    else
        m_UserList->first = m_UserNext;
    if (m_UserNext)
        m_UserNext->m_UserPrev = m_UserPrev;
    m_UserPrev = m_UserNext = nullptr;
    m_UserList = nullptr;
}

SharedGfxBuffer::~SharedGfxBuffer()
{
    // The owner may outlive the graphics device; the device buffer is deleted through the device,
    // so this is skipped once there is none.
    if (m_Buffer && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(m_Buffer);
}

// ---------------------------------------------------------------- base

IntermediateRenderer::~IntermediateRenderer()
{
    m_RendererFlags &= ~kRendererVisible;
    // Both fields may name the same sheet after SetPropertyBlock. Each holds a reference of its
    // own, so both are released.
    ReleaseSheet(m_OwnProperties);
    ReleaseSheet(m_PropertySheet);
    UnlinkUser();
}

// Can be called again on a live renderer: the visible flag is carried over and the other flags are
// rebuilt from the arguments.
void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material, int layer, int shadowCasting,
                                      bool receiveShadows)
{
    m_Material = material;
    // The unsigned cast catches negative layers with one comparison: -1 becomes a huge number and
    // falls back to layer 0, as 32 does, while 31 is kept.
    m_Layer = static_cast<uint32_t>(layer) < 32u ? layer : 0;
    // Two bits are kept so that the value cannot spill into neighbouring flags when it is shifted
    // into place below.
    m_ShadowCasting = shadowCasting & 3;
    m_ReceiveShadows = receiveShadows;
    // Bits 9 and 10 (motion vectors among them) are cleared: the transform never moves.
    m_RendererFlags = (m_RendererFlags & kRendererVisible) | kRendererIntermediate | (static_cast<uint32_t>(m_ShadowCasting) << kRendererCastShadowsShift) |
                      (receiveShadows ? kRendererReceiveShadows : 0u);
    m_WorldMatrix = matrix;
    m_LocalBounds = localBounds;
    TransformAABB(localBounds, matrix, m_WorldBounds);
    RendererBecameVisible();
}

void IntermediateRenderer::SetPropertySheet(ShaderPropertySheet* sheet)
{
    // The new sheet is referenced before the old one is released. If both are the same sheet with
    // a single reference, the count goes 1, 2, 1 instead of reaching zero.
    if (sheet)
        sheet->AddRef();
    ReleaseSheet(m_PropertySheet);
    m_PropertySheet = sheet;
}

// Copies the block, so the caller may reuse or change it afterwards. An equal hash means the
// contents are already held and no copy is made.
void IntermediateRenderer::SetPropertyBlock(const ShaderPropertySheet& block)
{
    if (!m_OwnProperties || m_OwnProperties->GetFullHash() != block.GetFullHash())
    {
        // The renderer holds its own sheet once, twice while it is also the sheet nodes copy.
        const int rendererHolds = m_PropertySheet == m_OwnProperties ? 2 : 1;
        // After a first call the sheet counts 2, one for each field. With no node queued, 2 is not
        // above 2 and the sheet is overwritten in place. With one node holding it the count is 3,
        // so a new sheet is made and the queued node keeps drawing with the old values.
        if (!m_OwnProperties || m_OwnProperties->GetRefCount() > rendererHolds)
        {
            // Shared (a node still holds them): the renderer takes a private copy.
            ReleaseSheet(m_OwnProperties);
            m_OwnProperties = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemRenderer);
        }
        m_OwnProperties->CopyFrom(block);
    }
    SetPropertySheet(m_OwnProperties);
}

// Shared first step of both AddAsRenderNode versions; a negative index means that nothing was
// queued.
int IntermediateRenderer::AddBaseNode(RenderNodeQueue& queue, float lodFade)
{
    const int index = BaseRenderer::AddAsRenderNode(queue, lodFade);
    if (index < 0)
        return index;
    // Not a component: the node names no renderer instance.
    queue.GetNode(static_cast<size_t>(index)).rendererInstanceID = 0;
    return index;
}

// ---------------------------------------------------------------- mesh

MeshIntermediateRenderer::MeshIntermediateRenderer()
{
    m_MeshUser.renderer = this;
    // The mesh knows its users as plain nodes, so the callback casts back to the derived node to
    // find the renderer. That is why the renderer pointer is set here, before the node is linked
    // to a mesh.
    m_MeshUser.onDelete = [](MeshUserNode& node) { static_cast<RendererMeshUser&>(node).renderer->OnDependencyDestroyed(); };
}

// The link lives inside this object, so it must leave the mesh's list before the memory is
// returned to the pool.
MeshIntermediateRenderer::~MeshIntermediateRenderer() { m_MeshUser.Unlink(); }

void* MeshIntermediateRenderer::operator new(size_t size) { return PoolNew(MeshRendererPool(), size); }
void MeshIntermediateRenderer::operator delete(void* block, size_t size) { PoolDelete(MeshRendererPool(), block, size); }

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, int shadowCasting,
                                          bool receiveShadows, int subMesh)
{
    m_Mesh = mesh;
    if (mesh)
    {
        mesh->AddIntermediateUser(m_MeshUser);
        // An index outside the mesh falls back to the first submesh: with 3 submeshes, both -1 and
        // 3 become 0.
        if (subMesh < 0 || subMesh >= mesh->GetSubMeshCount())
            subMesh = 0;
    }
    else
        m_MeshUser.Unlink();
    m_SubMesh = subMesh;
    // Without a mesh the bounds collapse to a point at the local origin, and AddAsRenderNode later
    // queues nothing.
    IntermediateRenderer::Initialize(matrix, mesh ? mesh->GetLocalAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), material, layer,
                                     shadowCasting, receiveShadows);
}

int MeshIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    if (!m_Mesh)
        return -1;
    // Changes made this frame reach the device before the node takes the mesh's buffers.
    if (m_Mesh->GetDirtyFlags() & (Mesh::kVertexDirty | Mesh::kIndexDirty))
        m_Mesh->UpdateDeviceData();
    const int index = AddBaseNode(queue, lodFade);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.materials.push_back(m_Material.GetInstanceID());
    node.subMeshes.push_back(m_SubMesh);
    node.geometryID = static_cast<uint32_t>(m_Mesh->GetInstanceID());
    node.meshSortNumber = m_Mesh->GetMeshID();
    node.batchFlags = kNodeMayBatch | kNodeNotStaticBatched;
    // The mesh renderers' draw data, held by the node until the queue is cleared.
    MeshRenderData* data = ORVAN_NEW(MeshRenderData, kMemTempJobAlloc)();
    MeshRenderer::FillMeshRenderData(*data, *m_Mesh, nullptr, 0, nullptr, nullptr);
    node.customData = data;
    // Drawn as a mesh renderer's node is: without these the loops queued it and drew nothing.
    node.draw = &MeshNodeRender;
    node.drawBatch = &MeshNodeBatchRender;
    // Pairs with the data allocated above; the node owns it from here on, and this callback is
    // what frees it.
    node.cleanup = &ReleaseIntermediateMeshNode;
    return index;
}

// ---------------------------------------------------------------- canvas

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer() { ReleaseAll(); }

void* CanvasBatchIntermediateRenderer::operator new(size_t size) { return PoolNew(CanvasRendererPool(), size); }
void CanvasBatchIntermediateRenderer::operator delete(void* block, size_t size) { PoolDelete(CanvasRendererPool(), block, size); }

void CanvasBatchIntermediateRenderer::Initialize(IntermediateUserList* canvasUsers, SharedGfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration,
                                                 uint32_t vertexFormat, uint32_t vertexStride, SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                 int sortingValue, const AABB& localBounds, PPtr<Material> material, int layer, int shadowCasting,
                                                 bool receiveShadows)
{
    if (canvasUsers)
        LinkUser(*canvasUsers);
    // The low 16 bits are kept, and the node later stores the same bits as unsigned: -1 ends up
    // there as 65535.
    m_SortingValue = static_cast<int16_t>(sortingValue);
    // New buffers are referenced before the old ones are released, so initializing again with the
    // same buffers does not destroy them in between. The vertex declaration is a plain pointer and
    // takes no reference.
    if (vertexBuffer)
        vertexBuffer->AddRef();
    if (indexBuffer)
        indexBuffer->AddRef();
    if (m_VertexBuffer)
        m_VertexBuffer->Release(kMemGeometry);
    if (m_IndexBuffer)
        m_IndexBuffer->Release(kMemGeometry);
    m_VertexBuffer = vertexBuffer;
    m_IndexBuffer = indexBuffer;
    m_VertexDeclaration = vertexDeclaration;
    m_VertexFormat = vertexFormat;
    m_VertexStride = vertexStride;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, shadowCasting, receiveShadows);
}

// Appends one draw and holds its sheet until ReleaseAll. Draws may be added after the renderer is
// in a list, as long as that happens before it is queued; a node copies the draws present at that
// moment.
void CanvasBatchIntermediateRenderer::AddDraw(const DrawBuffersRange& range, ShaderPropertySheet* properties)
{
    if (properties)
        properties->AddRef();
    CanvasDrawRecord record;
    record.range = range;
    record.properties = properties;
    m_Draws.push_back(record);
}

void CanvasBatchIntermediateRenderer::ReleaseAll()
{
    for (CanvasDrawRecord& d : m_Draws)
        ReleaseSheet(d.properties);
    m_Draws.clear();
    m_Draws.shrink_to_fit();
    if (m_VertexBuffer)
        m_VertexBuffer->Release(kMemGeometry);
    if (m_IndexBuffer)
        m_IndexBuffer->Release(kMemGeometry);
    // Cleared pointers and an empty draw list make a repeated call harmless, so the destructor can
    // follow an earlier explicit one.
    m_VertexBuffer = m_IndexBuffer = nullptr;
}

int CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    // A batch without draws makes no node, and -1 tells the caller so.
    if (m_Draws.empty())
        return -1;
    const int index = AddBaseNode(queue, lodFade);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.materials.push_back(m_Material.GetInstanceID());
    node.subMeshes.push_back(0);
    node.canvasOrder = static_cast<uint16_t>(m_SortingValue);
    // The node's own copy: the renderer may be cleared before the node is drawn.
    CanvasRenderData* data = new CanvasRenderData();
    data->vertexBuffer = m_VertexBuffer;
    data->indexBuffer = m_IndexBuffer;
    if (data->vertexBuffer)
        data->vertexBuffer->AddRef();
    if (data->indexBuffer)
        data->indexBuffer->AddRef();
    data->vertexFormat = m_VertexFormat;
    data->vertexStride = m_VertexStride;
    data->vertexDeclaration = m_VertexDeclaration;
    data->drawCount = static_cast<uint32_t>(m_Draws.size());
    data->draws = new CanvasDrawRecord[m_Draws.size()];
    for (size_t i = 0; i < m_Draws.size(); ++i)
    {
        data->draws[i] = m_Draws[i];
        // The record copy duplicates just the pointer, so the node takes its own reference here;
        // CleanupCanvasNode gives it back.
        if (data->draws[i].properties)
            data->draws[i].properties->AddRef();
    }
    node.customData = data;
    node.draw = &DrawCanvasNode;
    node.cleanup = &CleanupCanvasNode;
    return index;
}

// Draws all records of the node in the order they were added, whatever submesh is asked for. The
// records share one vertex stream and index buffer but may differ in properties, so each is
// submitted on its own.
void DrawCanvasNode(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh)
{
    (void)subMesh;
    const CanvasRenderData* data = static_cast<const CanvasRenderData*>(queue.GetNode(nodeIndex).customData);
    if (!data || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = data->vertexBuffer ? static_cast<VertexBuffer*>(data->vertexBuffer->Get()) : nullptr;
    stream.stride = data->vertexStride;
    IndexBuffer* indices = data->indexBuffer ? static_cast<IndexBuffer*>(data->indexBuffer->Get()) : nullptr;
    for (uint32_t i = 0; i < data->drawCount; ++i)
    {
        const CanvasDrawRecord& record = data->draws[i];
        if (record.properties)
            device.ApplyShaderProperties(*record.properties);
        device.DrawBuffers(indices, &stream, 1, &record.range, 1, data->vertexDeclaration, channels);
    }
}

void CleanupCanvasNode(RenderNodeQueue& queue, size_t index)
{
    // The sheet reference every node takes goes too.
    ReleaseRenderNodeProperties(queue, index);
    RenderNode& node = queue.GetNode(index);
    CanvasRenderData* data = static_cast<CanvasRenderData*>(node.customData);
    if (!data)
        return;
    if (data->vertexBuffer)
        data->vertexBuffer->Release(kMemGeometry);
    if (data->indexBuffer)
        data->indexBuffer->Release(kMemGeometry);
    for (uint32_t i = 0; i < data->drawCount; ++i)
        if (data->draws[i].properties)
            data->draws[i].properties->Release(kMemShader);
    delete[] data->draws;
    delete data;
    node.customData = nullptr;
}

// ---------------------------------------------------------------- lists

void IntermediateRenderers::Add(IntermediateRenderer* renderer)
{
    // Nodes, bounds and owners are parallel arrays, so an entry is appended to all three. Layer
    // and bounds are copied here, which means the renderer must be initialized before it is added.
    // A null owner marks an entry the list deletes itself.
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(renderer->GetLayer());
    m_Nodes.push_back(node);
    AABB bounds;
    renderer->GetWorldBounds(bounds);
    m_Bounds.push_back(bounds);
    m_Owners.push_back(nullptr);
}

// The renderer stays the property of the given owner, which must call ForgetBorrowed before
// destroying it while the entry is still listed.
void IntermediateRenderers::AddBorrowed(IntermediateRenderer* renderer, const void* owner)
{
    Add(renderer);
    m_Owners.back() = owner;
}

void IntermediateRenderers::ForgetBorrowed(const void* owner)
{
    // Null is the mark of entries the list owns, so matching it would drop those renderers without
    // deleting them.
    if (!owner)
        return;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Owners[i] == owner)
        {
            // The entry is blanked rather than erased, so the indices of the others stay valid.
            // Its owner becomes null too, and Clear then deletes a null pointer, which does
            // nothing.
            m_Nodes[i].renderer = nullptr;
            m_Nodes[i].excluded = 1;
            m_Owners[i] = nullptr;
        }
}

// Drops the entries from first onward and keeps the earlier ones: with 5 entries, Clear(3) removes
// the fourth and fifth. Borrowed renderers leave the list but are not deleted.
void IntermediateRenderers::Clear(size_t first)
{
    for (size_t i = first; i < m_Nodes.size(); ++i)
        if (!m_Owners[i])
            delete static_cast<IntermediateRenderer*>(m_Nodes[i].renderer);
    if (first < m_Nodes.size())
    {
        m_Nodes.resize(first);
        m_Bounds.resize(first);
        m_Owners.resize(first);
    }
}

IntermediateRenderers& GetGlobalIntermediateRenderers()
{
    // Held through a pointer, so no destructor runs for the list during static teardown at exit.
    static IntermediateRenderers* s_List = new IntermediateRenderers();
    return *s_List;
}

void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    (camera ? camera->GetIntermediateRenderers() : GetGlobalIntermediateRenderers()).Add(renderer);
}

// The list owns the result, so the returned pointer is for further setup and must not be used
// after that list is cleared. A null camera selects the global list.
MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, int shadowCasting,
                                                         bool receiveShadows, int subMesh, Camera* camera)
{
    MeshIntermediateRenderer* r = new MeshIntermediateRenderer();
    r->Initialize(matrix, mesh, material, layer, shadowCasting, receiveShadows, subMesh);
    AddIntermediateRenderer(r, camera);
    return r;
}

CanvasBatchIntermediateRenderer* CreateCanvasBatchIntermediateRenderer(IntermediateUserList* canvasUsers, SharedGfxBuffer* vertexBuffer,
                                                                       VertexDeclaration* vertexDeclaration, uint32_t vertexFormat,
                                                                       uint32_t vertexStride, SharedGfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                                       int sortingValue, const AABB& localBounds, PPtr<Material> material,
                                                                       int layer, int shadowCasting, bool receiveShadows, Camera* camera)
{
    CanvasBatchIntermediateRenderer* r = new CanvasBatchIntermediateRenderer();
    r->Initialize(canvasUsers, vertexBuffer, vertexDeclaration, vertexFormat, vertexStride, indexBuffer, matrix, sortingValue, localBounds, material,
                  layer, shadowCasting, receiveShadows);
    // Comes after Initialize because the list copies the layer and world bounds at this point. The
    // batch is still empty, and the caller adds its draws through the returned pointer.
    AddIntermediateRenderer(r, camera);
    return r;
}

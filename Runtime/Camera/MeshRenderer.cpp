/*
 * Turns a mesh and its optional second stream mesh into render nodes, and later turns a node's
 * record back into vertex streams and an index range for a draw. SetMeshID and the serialized
 * additional mesh feed UpdateCachedMeshes, which keeps raw pointers and links the renderer into
 * each mesh's users; messages from those meshes mark the bounds stale or drop the pointers.
 * AddAsRenderNode, reached from a job or the main thread, takes counted references in a
 * MeshRenderData record, and the node's cleanup gives them back. SetupVertexStreams and SetupDraw
 * read the record alone, so they need no renderer.
 */
#include "Runtime/Camera/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// The previous-positions stream of motion vectors travels under the normal's channel bit.
StaticVertexFormat s_PreviousPositionsFormat(2);

// A changed mesh can have new bounds, so both kinds of modification make the renderer's transform
// state dirty and the bounds are worked out again.
void OnMeshRendererMeshModified(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->SetTransformDirty(); }
void OnMeshRendererMeshDeleted(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->ClearCachedMeshes(); }

// Node cleanup: gives back the references first, then frees the record under the label
// AddAsRenderNode allocated it with. Setting customData to null makes a repeated call skip the
// record.
void ReleaseMeshNodeData(RenderNodeQueue& queue, size_t index)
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

int AddMeshNodeOnMainThread(RenderNodeQueue& queue, BaseRenderer& renderer, const SceneNode&, float lodFade)
{
    return renderer.AddAsRenderNode(queue, lodFade);
}

// The job pass: a renderer whose mesh waits for upload or whose bounds are stale goes to the main-thread pass.
void AddMeshNodeInJob(RenderNodeContext& context)
{
    const SceneNode& sceneNode = context.Current();
    MeshRenderer& renderer = static_cast<MeshRenderer&>(*static_cast<Renderer*>(sceneNode.renderer));
    Mesh* mesh = renderer.GetCachedMesh();
    if (!mesh)
        return;
    Mesh* additional = renderer.GetCachedAdditionalMesh();
    const uint8_t pending = Mesh::kVertexDirty | Mesh::kIndexDirty;
    // AddAsRenderNode uploads a mesh with pending vertex or index changes itself, so without this
    // test the upload would run inside the job.
    if ((mesh->GetDirtyFlags() & pending) || (additional && (additional->GetDirtyFlags() & pending)) || renderer.NeedsTransformUpdate())
    {
        DeferNodeToMainThread(context);
        return;
    }
    renderer.AddAsRenderNode(*context.queue, context.lodFade);
}

InstanceID MeshOfRenderer(Orvan::Component& renderer) { return static_cast<MeshRenderer&>(renderer).GetMeshID(); }
void SetMeshOfRenderer(Orvan::Component& renderer, InstanceID mesh) { static_cast<MeshRenderer&>(renderer).SetMeshID(mesh); }

// Leaves out untouched when the index is outside the mesh, so callers must test the result before
// using the box.
bool SubMeshAABB(const Mesh& mesh, int index, AABB& out)
{
    if (index < 0 || index >= mesh.GetSubMeshCount())
        return false;
    out = mesh.GetSubMesh(index).localAABB;
    return true;
}
} // namespace

void InstallMeshRendererAccess()
{
    MeshRendererAccess access;
    access.getSharedMesh = &MeshOfRenderer;
    access.setSharedMesh = &SetMeshOfRenderer;
    SetMeshRendererAccess(access);
}

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererMesh)
{
    m_MeshNode.owner = this;
    m_AdditionalMeshNode.owner = this;
}

MeshRenderer::~MeshRenderer()
{
    // A node still linked here would leave the mesh pointing at a destroyed renderer.
    // CleanupBeforeDestroy unlinks too, so Unlink has to accept a node that is already out.
    m_MeshNode.Unlink();
    m_AdditionalMeshNode.Unlink();
}

void MeshRenderer::InitializeClass()
{
    RegisterMessageCallback(ClassID(MeshRenderer), kMessageOnDidModifyMeshBounds, &OnMeshRendererMeshModified, 0);
    RegisterMessageCallback(ClassID(MeshRenderer), kMessageOnDidModifyMesh, &OnMeshRendererMeshModified, 0);
    RegisterMessageCallback(ClassID(MeshRenderer), kMessageOnDidModifyMeshDelete, &OnMeshRendererMeshDeleted, 0);
    InstallMeshRendererAccess();
    RegisterRenderNodeCallbacks(kRendererMesh, &AddMeshNodeOnMainThread, &AddMeshNodeInJob, nullptr, nullptr);
}

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 0x1);
}
ORVAN_IMPLEMENT_SERIALIZE(MeshRenderer)

void MeshRenderer::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    UpdateCachedMeshes();
}

void MeshRenderer::CleanupBeforeDestroy()
{
    m_MeshNode.Unlink();
    m_AdditionalMeshNode.Unlink();
    Super::CleanupBeforeDestroy();
}

void MeshRenderer::SetMeshID(InstanceID mesh)
{
    m_MeshID = mesh;
    UpdateCachedMeshes();
}

void MeshRenderer::SetAdditionalVertexStreams(Mesh* mesh)
{
    m_AdditionalVertexStreams = PPtr<Mesh>(mesh);
    UpdateCachedMeshes();
}

void MeshRenderer::UpdateCachedMeshes()
{
    Mesh* mesh = PPtr<Mesh>::FromInstanceID(m_MeshID);
    // Compares the resolved mesh, not the ID, so setting the same mesh again keeps the static
    // batch and the bounds. A null old pointer skips the subset reset: the first mesh a renderer
    // receives keeps its stored subset indices.
    if (mesh != m_CachedMesh)
    {
        // A changed mesh ends static batching.
        if (m_CachedMesh)
            ClearSubsetIndices();
        m_CachedMesh = mesh;
        m_TransformDirty = 1;
        MarkSceneNodeDirty();
        m_MeshNode.Unlink();
        if (mesh)
            mesh->AddObjectUser(m_MeshNode);
    }
    Mesh* additional = m_AdditionalVertexStreams;
    if (additional != m_CachedAdditionalMesh)
    {
        m_CachedAdditionalMesh = additional;
        m_AdditionalMeshNode.Unlink();
        if (additional)
            additional->AddObjectUser(m_AdditionalMeshNode);
    }
}

void MeshRenderer::ClearCachedMeshes()
{
    // m_MeshID and the additional reference are kept, so a later UpdateCachedMeshes resolves them
    // again. Until then AddAsRenderNode returns -1.
    m_CachedMesh = nullptr;
    m_CachedAdditionalMesh = nullptr;
    m_MeshNode.Unlink();
    m_AdditionalMeshNode.Unlink();
    MarkSceneNodeDirty();
}

void MeshRenderer::UpdateLocalAABB()
{
    if (!m_CachedMesh)
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    if (m_SubsetIndices.empty())
    {
        m_LocalAABB = m_CachedMesh->GetLocalAABB();
        return;
    }
    if (m_Materials.size() == 1)
    {
        AABB one;
        // With one material a bad subset index falls back to the whole mesh's box, whereas the
        // loop below skips such an index.
        m_LocalAABB = SubMeshAABB(*m_CachedMesh, GetSubsetIndex(0), one) ? one : m_CachedMesh->GetLocalAABB();
        return;
    }
    // Starts inverted so the first box replaces both ends. Boxes with centre 1 and extent 1, and
    // centre 5 and extent 1, on x span 0 to 2 and 4 to 6: lo becomes 0, hi 6, giving centre 3 and
    // extent 3.
    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    for (size_t i = 0; i < m_Materials.size(); ++i)
    {
        AABB b;
        // A stored subset index beyond the mesh adds nothing.
        if (!SubMeshAABB(*m_CachedMesh, GetSubsetIndex(static_cast<int>(i)), b))
            continue;
        const Vector3f bmin = b.m_Center - b.m_Extent, bmax = b.m_Center + b.m_Extent;
        lo = Vector3f(std::min(lo.x, bmin.x), std::min(lo.y, bmin.y), std::min(lo.z, bmin.z));
        hi = Vector3f(std::max(hi.x, bmax.x), std::max(hi.y, bmax.y), std::max(hi.z, bmax.z));
    }
    // lo is still above hi when no index gave a box, also when there are no materials; without
    // this test infinities would reach the bounds.
    if (lo.x > hi.x)
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
        m_LocalAABB = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

uint32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh && !m_SubsetIndices.empty() ? static_cast<uint32_t>(m_CachedMesh->GetInstanceID()) : 0u;
}

int MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    if (!m_CachedMesh)
        return -1;
    Mesh& mesh = *m_CachedMesh;
    if (mesh.GetDirtyFlags() & (Mesh::kVertexDirty | Mesh::kIndexDirty))
        mesh.UpdateDeviceData();
    const int index = Renderer::AddAsRenderNode(queue, lodFade);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.meshSortNumber = mesh.GetMeshID();
    node.staticBatchMeshID = GetStaticBatchMeshID();
    MeshRenderData* data = ORVAN_NEW(MeshRenderData, kMemTempJobAlloc)();
    FillMeshRenderData(*data, mesh, m_CachedAdditionalMesh, GetInstanceID(), nullptr, nullptr);
    node.customData = data;
    node.draw = &MeshNodeRender;
    node.drawBatch = &MeshNodeBatchRender;
    // A renderer outside a static batch has ID 0 and gets flags 1 | 2 = 3; one in a batch gets 1.
    node.batchFlags = kNodeMayBatch | (node.staticBatchMeshID == 0 ? kNodeNotStaticBatched : 0u);
    node.cleanup = &ReleaseMeshNodeData;
    return index;
}

void MeshRenderer::FillMeshRenderData(MeshRenderData& record, Mesh& mesh, Mesh* additional, InstanceID instanceID, VertexBuffer* skinBuffer,
                                      VertexBuffer* previousSkinBuffer)
{
    // Each Acquire is matched by a Release in ReleaseMeshRenderData. The skin buffers are stored
    // as plain pointers; whoever passes them must keep them alive, or set the record's holders.
    record.meshData = mesh.AcquireSharedMeshData();
    record.vertexData = mesh.AcquireRenderingData();
    if (additional && additional->GetSharedMeshData())
    {
        record.additionalMeshData = additional->AcquireSharedMeshData();
        record.additionalVertexData = additional->AcquireRenderingData();
    }
    record.instanceID = instanceID;
    record.skinBuffer = skinBuffer;
    record.previousSkinBuffer = previousSkinBuffer;
}

void MeshRenderer::ReleaseMeshRenderData(MeshRenderData& record)
{
    if (record.meshData)
        record.meshData->Release(kMemVertexData);
    if (record.additionalMeshData)
        record.additionalMeshData->Release(kMemVertexData);
    if (record.vertexData)
        record.vertexData->Release(kMemVertexData);
    if (record.additionalVertexData)
        record.additionalVertexData->Release(kMemVertexData);
    if (record.skinHolder)
        record.skinHolder->Release(kMemGeometry);
    if (record.previousSkinHolder)
        record.previousSkinHolder->Release(kMemGeometry);
    // Empties the record, so releasing it twice drops no reference twice.
    record = MeshRenderData();
}

bool MeshRenderer::SetupVertexStreams(const MeshRenderData& record, uint32_t channels, MeshBuffers& out, uint32_t keepExisting,
                                      bool withPreviousPositions)
{
    const SharedMeshRenderingData* vd = record.vertexData;
    const uint32_t vertexCount = record.meshData ? record.meshData->m_VertexData.GetVertexCount() : 0;
    // Without vertices or a first stream buffer the output is emptied, even a set that
    // keepExisting asked to extend.
    if (!vd || !vd->vertexStreams[0].buffer || vertexCount == 0)
    {
        out = MeshBuffers();
        return false;
    }
    if (!(keepExisting & 1))
    {
        out.indexBuffer = vd->indexBuffer;
        out.vertexStreamCount = 0;
    }
    for (int s = 0; s < kMaxVertexStreams && out.vertexStreamCount < kMaxVertexStreams && vd->vertexStreams[s].buffer; ++s)
        out.vertexStreams[out.vertexStreamCount++] = vd->vertexStreams[s];
    if (record.skinBuffer)
    {
        if (out.vertexStreamCount < 1)
            out.vertexStreamCount = 1;
        // Only the buffer changes; the stride stays, so skinned vertices must be laid out like the
        // stream they replace.
        out.vertexStreams[0].buffer = record.skinBuffer;
    }
    uint32_t available = record.meshData->m_VertexData.GetChannelMask();
    const MeshVertexFormat* extraFormat = nullptr;
    if (const SharedMeshRenderingData* add = record.additionalVertexData)
    {
        const int before = out.vertexStreamCount;
        for (int s = 0; s < kMaxVertexStreams && out.vertexStreamCount < kMaxVertexStreams && add->vertexStreams[s].buffer; ++s)
            out.vertexStreams[out.vertexStreamCount++] = add->vertexStreams[s];
        // The second mesh's channels and format count only if one of its streams found a slot;
        // otherwise the declaration would describe data that isn't bound.
        if (out.vertexStreamCount > before)
        {
            if (record.additionalMeshData)
                available |= record.additionalMeshData->m_VertexData.GetChannelMask();
            extraFormat = add->vertexFormat;
        }
    }
    // Last frame's positions go into the next slot, at the latest slot 3, and are read with the
    // stride of stream 0. Setting the bit in both masks requests the channel and marks it as
    // supplied, so no default takes its place.
    if (withPreviousPositions && record.previousSkinBuffer && out.vertexStreamCount <= 3)
    {
        VertexStreamSource previous;
        previous.buffer = record.previousSkinBuffer;
        previous.stride = out.vertexStreams[0].stride;
        out.vertexStreams[out.vertexStreamCount++] = previous;
        channels |= 2u;
        available |= 2u;
        extraFormat = s_PreviousPositionsFormat.GetVertexFormat();
    }
    if (!(keepExisting & 2) && IsGfxDevice())
    {
        AddDefaultVertexStreams(GetGfxDevice(), out, vertexCount, channels, available);
        if (vd->vertexFormat)
            out.vertexDecl = vd->vertexFormat->GetVertexDeclaration(channels, extraFormat);
    }
    return out.indexBuffer != nullptr || out.vertexStreamCount > 0;
}

bool MeshRenderer::SetupDraw(const MeshRenderData& record, uint32_t channels, uint32_t subMesh, MeshBuffers& out, DrawRange& range, uint32_t keepExisting,
                             bool withPreviousPositions)
{
    if (!SetupVertexStreams(record, channels, out, keepExisting, withPreviousPositions))
        return false;
    const std::vector<SubMesh>& subMeshes = record.meshData->m_SubMeshes;
    // Vertices without sub-meshes: nothing to draw.
    if (subMeshes.empty())
        return false;
    // Index 5 in a mesh of two sub-meshes becomes 1. The empty check above must come first,
    // because size() - 1 would wrap around at zero.
    const SubMesh& sm = subMeshes[std::min<size_t>(subMesh, subMeshes.size() - 1)];
    range = DrawRange();
    range.topology = static_cast<GfxPrimitiveType>(sm.topology);
    range.firstByte = sm.firstByte;
    range.indexCount = sm.indexCount;
    range.firstVertex = sm.firstVertex;
    range.vertexCount = sm.vertexCount;
    // Quads reach the device as the triangles uploaded beside them.
    if (sm.topology == kPrimitiveQuads)
    {
        // Only topology, first byte and index count switch to the triangle copy; the vertex range
        // is the quads' own.
        range.topology = kPrimitiveTriangles;
        range.firstByte = sm.deviceFirstByte;
        range.indexCount = sm.deviceIndexCount;
    }
    return true;
}

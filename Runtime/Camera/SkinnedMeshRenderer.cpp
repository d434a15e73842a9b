/*
 * Deforms meshes by bones, by an animator's skeleton and by blend shapes, and queues the result
 * for drawing. PrepareSkin fills a skinning record, ScheduleSkin gives it to the GPU or to a
 * geometry job that writes m_SkinBuffer, and AddAsRenderNode puts that buffer on a render node.
 * Cloth renderers go another way: RunClothSkin skins into CPU memory, SetClothPositions overwrites
 * the positions and ApplyClothResults uploads them. Renderers in view share one linked list, which
 * SkinVisibleRenderers walks. Two fences order the work: m_SkinJobFence covers the animator's
 * matrices, m_GeometryFence the vertex buffer.
 */
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/RendererAnimationBindings.h"
#include "Runtime/Camera/AnimationModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererModule.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

const char* const kBonesDoNotMatchBindposeMessage = "Bones do not match bindpose.";
const char* const kBoneInfluencesDoNotMatchBonesMessage = "Bone influences do not match bones.";
const char* const kBlendShapeIndexOutOfBoundsFormat = "Array index (%d) is out of bounds (size=%d)";

namespace
{
// The renderers seen by a camera last frame, in the order they became visible (main thread).
SkinnedMeshRenderer::VisibleNode s_Visible;

// The list is circular and s_Visible is its sentinel: an empty list is the head pointing at
// itself, so linking and unlinking need no null checks. The head starts with null links and is
// closed on the first call, so code that walks the list or appends to it calls this first.
void EnsureVisibleHead()
{
    if (!s_Visible.next)
        s_Visible.next = s_Visible.prev = &s_Visible;
}

// Holds a reference, so a reading transfer fills the caller's vector in place. The wrapper must
// not outlive the vector it names.
struct StoredVector3
{
    Vector3f& v;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
        t.Transfer(v.z, "z");
    }
};
// Gives the box's two vectors their stored names. Like StoredVector3 it refers to the caller's
// box, so loading through it changes that box directly.
struct StoredAABB
{
    AABB& box;
    static const char* GetTypeString() { return "AABB"; }
    template <class T>
    void Transfer(T& t)
    {
        StoredVector3 c{box.m_Center}, e{box.m_Extent};
        t.Transfer(c, "m_Center");
        t.Transfer(e, "m_Extent");
    }
};

// m_CachedMesh is a raw pointer and would dangle once the mesh is gone. Setting a null mesh clears
// it, takes m_MeshNode off the mesh and drops the animator link, whose bone indices were looked up
// for that mesh.
void OnSkinnedMeshDeleted(Object* receiver, int, MessageData&)
{
    SkinnedMeshRenderer* r = static_cast<SkinnedMeshRenderer*>(receiver);
    r->SetMesh(nullptr);
}

// For bones given as transforms, UpdateTransformInfo draws with this matrix and PrepareSkin skins
// into its inverse. The two must stay a pair: if one of them used the scaled matrix, the root's
// scale would show twice or not at all.
Matrix4x4f PositionRotationMatrix(const Transform& t) { return t.GetLocalToWorldMatrixNoScale(); }

// Undoes what AddAsRenderNode attached to the node. The render data is released before its memory
// goes, and the delete uses the same label as the allocation. Clearing customData means a second
// cleanup finds nothing to free.
void ReleaseSkinnedNodeData(RenderNodeQueue& queue, size_t index)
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

// The motion-vector pass: last frame's skinned positions join as an extra stream.
void DrawNodeWithPreviousPositions(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshRenderData* data = static_cast<const MeshRenderData*>(node.customData);
    if (!data || !data->meshData)
        return;
    MeshBuffers buffers;
    DrawRange range;
    if (!MeshRenderer::SetupDraw(*data, channels.channelMask, static_cast<uint32_t>(subMesh), buffers, range, 0, true))
        return;
    GfxDevice& device = GetGfxDevice();
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    if (range.vertexCount == 0)
        return;
    DrawBuffersRange r;
    r.topology = range.topology;
    r.firstIndexByte = range.firstByte;
    r.indexCount = range.indexCount;
    r.baseVertex = range.baseVertex;
    r.firstVertex = range.firstVertex;
    r.vertexCount = range.vertexCount;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &r, 1, buffers.vertexDecl, channels);
}

// The job of one renderer's CPU skinning: the record and whether the output holds more than skinning writes.
struct SkinJob
{
    // Belongs to the job once it is scheduled: RunSkinJob gets rid of it on both of its branches,
    // so the renderer must not touch it afterwards.
    SkinMeshInfo* record = nullptr;
    bool copyWholeVertex = false;
    JobFence matrixFence;   // the animator's matrix job, when the bones come from one
    // The job description points at this member, so it has to live as long as the job object,
    // which is why RunSkinJob deletes the job last.
    GeometryJobOutput output;
};

// Waits for a job fence (nothing to wait for without the job system).
void WaitFence(const JobFence& fence)
{
    if (!fence.IsNull() && JobSystemExists())
        GetJobQueue().WaitForFence(fence);
}
// Waits and then forgets the fence. WaitFence leaves its fence set, which suits copies and fences
// that others will wait on too.
void SyncJobFence(JobFence& fence)
{
    WaitFence(fence);
    fence.Clear();
}

// The body of the geometry job that ScheduleSkin sets up. It skins straight into the memory the
// device provides for the vertex buffer, and frees both the record and the job whatever happens.
void RunSkinJob(void* data, GeometryJobOutput* output)
{
    SkinJob* job = static_cast<SkinJob*>(data);
    SkinMeshInfo* record = job->record;
    // Comes before both branches, the one that just frees the record included: until this fence is
    // done the animator's job may still be writing bone matrices into the record.
    WaitFence(job->matrixFence);
    if (output->vertexPointer)
    {
        // Channels the skinning leaves alone (colours, texture coordinates) come along unchanged.
        if (job->copyWholeVertex)
            std::memcpy(output->vertexPointer, record->inVertices, static_cast<size_t>(record->vertexCount) * record->inStride);
        // Set after the whole-vertex copy, so the skinned positions, normals and tangents land on
        // top of the copied bytes. In the other order the copy would put the unskinned pose back.
        record->outputOverride = output->vertexPointer;
        RunSkinningJob(record);   // frees the record
    }
    else
        FreeSkinningJob(record);
    ORVAN_DELETE(job, kMemTempJobAlloc);
}

// Lets code that knows just the Object type reach a skinned renderer. An object of another class
// fails the cast in Of: reads then give an empty list, 0 or a zero box, and writes do nothing.
class EngineSkinnedModule final : public ISkinnedMeshRendererModule
{
public:
    static SkinnedMeshRenderer* Of(Object& o) { return dynamic_cast<SkinnedMeshRenderer*>(&o); }
    std::vector<InstanceID> GetBones(Object& r) override { return Of(r) ? Of(r)->GetBones() : std::vector<InstanceID>(); }
    void SetBones(Object& r, const std::vector<InstanceID>& bones) override
    {
        if (SkinnedMeshRenderer* s = Of(r))
            s->SetBones(bones);
    }
    int32_t GetQuality(Object& r) override { return Of(r) ? Of(r)->GetQuality() : 0; }
    void SetQuality(Object& r, int32_t q) override
    {
        if (SkinnedMeshRenderer* s = Of(r))
            s->SetQuality(q);
    }
    InstanceID GetSharedMesh(Object& r) override
    {
        SkinnedMeshRenderer* s = Of(r);
        Mesh* m = s ? s->GetMesh() : nullptr;
        return m ? m->GetInstanceID() : 0;
    }
    void SetSharedMesh(Object& r, InstanceID mesh) override
    {
        if (SkinnedMeshRenderer* s = Of(r))
            s->SetMesh(PPtr<Mesh>::FromInstanceID(mesh));
    }
    void SetUpdateWhenOffscreen(Object& r, bool value) override
    {
        if (SkinnedMeshRenderer* s = Of(r))
            s->SetUpdateWhenOffscreen(value);
    }
    AABB GetLocalBounds(Object& r) override { return Of(r) ? Of(r)->GetLocalBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
};
EngineSkinnedModule s_SkinnedModule;
} // namespace

void InstallSkinnedMeshRendererModule() { SetSkinnedMeshRendererModule(&s_SkinnedModule); }
void UninstallSkinnedMeshRendererModule()
{
    // Clears the slot just when this module is in it, so a module installed by someone else stays
    // in place.
    if (GetSkinnedMeshRendererModule() == &s_SkinnedModule)
        SetSkinnedMeshRendererModule(nullptr);
}

namespace
{
// A holder only this renderer holds is written as it is; one a node still draws is replaced.
SharedGfxBuffer* MakeUnique(SharedGfxBuffer* holder)
{
    // A count of 1 means no render node refers to the buffer, so it can be overwritten. With a
    // count of 2 a queued node still draws the old vertices: the renderer gives up its own
    // reference, the node keeps the old holder alive, and the new pose goes to a fresh one. A null
    // holder gets a fresh one as well.
    if (holder && holder->GetRefCount() == 1)
        return holder;
    // Without a device the holder is made around a null buffer, so callers have to test the buffer
    // and not just the holder.
    SharedGfxBuffer* fresh = ORVAN_NEW(SharedGfxBuffer, kMemGeometry)(IsGfxDevice() ? GetGfxDevice().CreateVertexBuffer() : nullptr);
    if (holder)
        holder->Release(kMemGeometry);
    return fresh;
}

// The first stream's vertices in and out, and which of normals and tangents the routine skins.
void SetSkinVertexLayout(SkinMeshInfo& info, const VertexData& vd)
{
    // Input and output share one stride, so skinned vertices keep the mesh's layout and the draw
    // can put the skinned buffer in place of the first stream.
    info.inVertices = vd.GetData() + vd.GetStream(0).offset;
    info.inStride = info.outStride = vd.GetStream(0).stride;
    const ChannelInfo& normal = vd.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vd.GetChannel(kShaderChannelTangent);
    // Normals are skinned when they lie in the first stream as at least three floats, tangents
    // when they lie there as at least four. In other forms the flag stays false and the channel
    // keeps its unskinned values. The offsets are filled in either way and mean something just
    // when their flag is set.
    info.hasNormals = vd.HasChannel(kShaderChannelNormal) && normal.stream == 0 && normal.format == kChannelFormatFloat && normal.dimension >= 3;
    info.normalOffset = normal.offset;
    info.hasTangents = vd.HasChannel(kShaderChannelTangent) && tangent.stream == 0 && tangent.format == kChannelFormatFloat && tangent.dimension >= 4;
    info.tangentOffset = tangent.offset;
}
} // namespace

// ---------------------------------------------------------------- the component

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kRendererSkinnedMesh)
{
    m_MeshNode.owner = this;
    // SkinVisibleRenderers gets from a list link back to its renderer through this pointer.
    m_VisibleNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // A matrix job reads m_SkeletonIndices through a raw pointer, so it must be finished before
    // the members are destroyed.
    SyncJobFence(m_SkinJobFence);
    m_MeshNode.Unlink();
    ReleaseBuffers();
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterMessageCallback(ClassID(SkinnedMeshRenderer), kMessageOnDidModifyMeshDelete, &OnSkinnedMeshDeleted, 0);
    EnsureVisibleHead();
    InstallSkinnedMeshRendererModule();
    RegisterBlendshapeBinding();
}

void SkinnedMeshRenderer::CleanupClass()
{
    UnregisterBlendshapeBinding();
    UninstallSkinnedMeshRendererModule();
}

template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass cares about references to other objects, so it visits the mesh, the bones
    // and the root bone and skips the plain values.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Bones, "m_Bones");
        transfer.Transfer(m_RootBone, "m_RootBone");
    }
    else
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Quality, "m_Quality", 0x800);
        transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
        transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors", 0x800);
        transfer.Align();
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(m_Bones, "m_Bones", 0x1);
        transfer.Align();
        transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
        transfer.Transfer(m_RootBone, "m_RootBone");
        StoredAABB box{m_AABB};
        transfer.Transfer(box, "m_AABB");
        transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 0x1);
        transfer.Align();
    }
}
ORVAN_IMPLEMENT_SERIALIZE(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    // Zero means no choice of its own: GetEffectiveQuality then takes the number of bone
    // influences from the quality settings.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SkinnedMeshRenderer::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Loading writes m_Mesh and the blend shape weights directly, without SetMesh, so the cached
    // mesh, the shape count and the animator link are brought into line here.
    UpdateCachedMesh();
    // The previous buffer holds positions from before the load. Kept, it would give the
    // motion-vector pass movement between two unrelated poses.
    if (m_PreviousSkinBuffer)
    {
        m_PreviousSkinBuffer->Release(kMemGeometry);
        m_PreviousSkinBuffer = nullptr;
    }
    const GameObject* go = GetGameObjectPtr();
    UpdateVisibleList(go && go->IsActiveInHierarchy());
    SetTransformDirty();
}

void SkinnedMeshRenderer::ReleaseBuffers()
{
    // A geometry job may still be writing into the buffer, so it has to end before the buffer is
    // given up. Releasing a holder drops just the renderer's reference; nodes that added their own
    // keep drawing from it.
    SyncGeometryFence();
    if (m_SkinBuffer)
        m_SkinBuffer->Release(kMemGeometry);
    if (m_PreviousSkinBuffer)
        m_PreviousSkinBuffer->Release(kMemGeometry);
    m_SkinBuffer = m_PreviousSkinBuffer = nullptr;
    if (m_PoseBuffer && IsGfxDevice())
        GetGfxDevice().DeleteGPUSkinPoseBuffer(m_PoseBuffer);
    m_PoseBuffer = nullptr;
}

void SkinnedMeshRenderer::CleanupBeforeDestroy()
{
    // Every link that leads back to this renderer is cut before the base class cleans up: the
    // mesh's user list, the visible list and the animator's callback. A link left in the visible
    // list would lead SkinVisibleRenderers into freed memory.
    m_MeshNode.Unlink();
    if (m_VisibleNode.IsLinked())
    {
        m_VisibleNode.prev->next = m_VisibleNode.next;
        m_VisibleNode.next->prev = m_VisibleNode.prev;
        m_VisibleNode.prev = m_VisibleNode.next = nullptr;
    }
    ReleaseAnimatorLink();
    ReleaseBuffers();
    Super::CleanupBeforeDestroy();
}

void SkinnedMeshRenderer::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    UpdateVisibleList(false);
    // The animator must not keep a callback to an inactive renderer. PrepareSkin binds again when
    // the renderer is next skinned without bone transforms.
    ReleaseAnimatorLink();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

Mesh* SkinnedMeshRenderer::GetMesh() const { return m_Mesh; }

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    // The comparison is with the cached pointer and not with the last value set, so the method
    // also notices a reference that now resolves to another mesh, or to none.
    const bool changed = mesh != m_CachedMesh;
    if (changed)
    {
        m_CachedMesh = mesh;
        MarkSceneNodeDirty();
        m_TransformDirty = 1;
        m_MeshNode.Unlink();
        if (mesh)
            mesh->AddObjectUser(m_MeshNode);
    }
    // Done even when the mesh is the same object, since its shapes and bones may have been
    // replaced. The animator link holds one skeleton index per bindpose, so it is dropped too.
    // SkinForCloth comes after that, because skinning makes the link anew for the current mesh.
    m_BlendShapeCount = m_CachedMesh ? static_cast<int>(m_CachedMesh->GetBlendShapeData().channels.size()) : 0;
    ReleaseAnimatorLink();
    // The cloth's particles follow the new mesh's vertices.
    if (changed && m_ClothID != 0)
        SkinForCloth();
}

void SkinnedMeshRenderer::SetBones(const std::vector<InstanceID>& bones)
{
    m_Bones.clear();
    for (InstanceID id : bones)
        m_Bones.push_back(PPtr<Transform>::FromInstanceID(id));
    // An empty m_Bones is what selects the animator's skeleton throughout this code. Once
    // transforms are given, the link has no more use and is released.
    if (!m_Bones.empty())
        ReleaseAnimatorLink();
}

std::vector<InstanceID> SkinnedMeshRenderer::GetBones() const
{
    std::vector<InstanceID> out;
    for (const PPtr<Transform>& b : m_Bones)
        out.push_back(b.GetInstanceID());
    return out;
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone = PPtr<Transform>(root);
    SetTransformDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool on)
{
    m_UpdateWhenOffscreen = on;
    const GameObject* go = GetGameObjectPtr();
    QueueSceneRefresh(go && go->IsActiveInHierarchy());
    MarkSceneNodeDirty();
}

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The weight array can be shorter or longer than the mesh's shape list, and the smaller of the
    // two sizes counts. With 3 stored weights and a mesh of 5 shapes, index 4 reads 0. After a
    // change to a mesh with 2 shapes, index 2 reads 0 although a weight is still stored there.
    const uint32_t limit = std::min<uint32_t>(static_cast<uint32_t>(m_BlendShapeWeights.size()), static_cast<uint32_t>(m_BlendShapeCount));
    return index < limit ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float value)
{
    if (index >= static_cast<uint32_t>(m_BlendShapeCount))
    {
        ErrorStringObject(FormatString(kBlendShapeIndexOutOfBoundsFormat, static_cast<int>(index), m_BlendShapeCount).c_str(), GetInstanceID());
        return;
    }
    // Grows the array to the full shape count in one step. With 5 shapes, 2 stored weights and
    // index 3, the array becomes 5 long, the new entries are 0, and then entry 3 gets the value.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(static_cast<size_t>(m_BlendShapeCount), 0.0f);
    m_BlendShapeWeights[index] = value;
}

Transform& SkinnedMeshRenderer::GetRootTransform() const
{
    // An unset root bone, or one that no longer exists, falls back to the renderer's own
    // transform, so callers get a valid reference either way.
    if (Transform* root = m_RootBone)
        return *root;
    return GetTransformForRendering();
}

int SkinnedMeshRenderer::GetEffectiveQuality() const
{
    int q = m_Quality;
    if (q == 0)
    {
        const QualitySettings* quality = GetQualitySettingsIfExists();
        q = quality ? quality->GetCurrent().blendWeights : 4;
    }
    // Results are 1, 2 or 4 influences per vertex and nothing else: a stored 3 becomes 4, and so
    // does an unset value when there are no quality settings. SkinOnGPU and GetSkinInfluences are
    // called with this number.
    return q == 1 || q == 2 ? q : 4;
}

int SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    // Gives one past the last shape whose weight exceeds the threshold, not the number of such
    // shapes. Weights of 0, 50 and 0 give 2: shape 0 is still passed on with its zero weight, so
    // that each weight keeps the index of its shape, and the idle tail costs nothing.
    const int limit = std::min<int>(static_cast<int>(m_BlendShapeWeights.size()), m_BlendShapeCount);
    for (int i = limit - 1; i >= 0; --i)
        if (m_BlendShapeWeights[static_cast<size_t>(i)] > 0.0001f)
            return i + 1;
    return 0;
}

// With no mesh the answer is true, which sends UpdateTransformInfo down its branch without scale.
bool SkinnedMeshRenderer::IsSkinnedWithBones() const { return !m_CachedMesh || !m_CachedMesh->GetBoneWeights().empty(); }

bool SkinnedMeshRenderer::GetBoneMatrices(Matrix4x4f* out, int count) const
{
    // Fills world-space bone matrices, from the animator's skeleton when no transforms are set and
    // from the transforms otherwise. It returns with the matrices ready for use, unlike
    // ScheduleAnimatorMatrices. On false the output must not be used.
    if (m_Bones.empty() && m_CachedMesh && !m_CachedMesh->GetBindposes().empty())
    {
        // The animator's pose, as it stands once its jobs and ours are done.
        Orvan::Component* animator = ResolveAnimator();
        AnimatorSkinningJobFunc fill = GetAnimatorSkinningJob();
        IAnimation* module = GetIAnimation();
        // Without a link m_SkeletonIndices is empty, so the size test alone turns away a renderer
        // that was not bound. This const method does not bind by itself: callers call
        // BindToAnimator beforehand if they want the pose.
        if (!animator || !fill || !module || count <= 0 || static_cast<size_t>(count) > m_SkeletonIndices.size())
            return false;
        WaitFence(m_SkinJobFence);
        if (const JobFence* slot = module->GetAnimationJobFence(*animator))
            WaitFence(*slot);
        AnimatorSkinningJob* job = ORVAN_NEW(AnimatorSkinningJob, kMemTempJobAlloc)();
        job->animator = animator;
        job->skeletonIndices = m_SkeletonIndices.data();
        job->rootIndex = m_SkeletonRootIndex;
        job->boneCount = count;
        job->worldSpace = 1;
        job->output = out;
        fill(job);
        return true;
    }
    // Too few bones fail the whole request. A mesh with 30 bindposes and a list of 28 bones gets
    // no pose at all, not a partial one.
    if (count <= 0 || static_cast<size_t>(count) > m_Bones.size())
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        // A missing bone gets the identity matrix, so the others still work. If all of them are
        // missing the result is false, and the caller doesn't skin to a pose made of identities.
        if (const Transform* bone = m_Bones[static_cast<size_t>(i)])
        {
            bone->GetLocalToWorldMatrix(out[i]);
            any = true;
        }
        else
            out[i] = Matrix4x4f::identity;
    }
    return any;
}

bool SkinnedMeshRenderer::GetSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count) const
{
    if (!m_CachedMesh || !GetBoneMatrices(out, count))
        return false;
    const std::vector<Matrix4x4f>& bindposes = m_CachedMesh->GetBindposes();
    // Read from right to left: the bindpose takes a vertex from the mesh's space to the bone's,
    // the bone matrix takes it to the world, and root takes it from there to the space the caller
    // wants. The count must not exceed the number of bindposes; the callers pass exactly that
    // number.
    for (int i = 0; i < count; ++i)
        out[i] = root * out[i] * bindposes[static_cast<size_t>(i)];
    return true;
}

// Boxes the posed mesh without skinning a vertex: each bone's stored box is moved by that bone's
// matrix and the results are joined. The matrix toSpace picks the space of the result, identity
// for world space. On false, out is left as it was.
bool SkinnedMeshRenderer::ComputeBonesBounds(const Matrix4x4f& toSpace, AABB& out) const
{
    if (!m_CachedMesh)
        return false;
    const int bones = static_cast<int>(m_CachedMesh->GetBindposes().size());
    if (bones <= 0 || !m_CachedMesh->ValidateBoneIndices(bones))
        return false;
    const std::vector<MinMaxAABB>& boxes = m_CachedMesh->GetCachedBonesAABB();
    if (boxes.size() < static_cast<size_t>(bones))
        return false;
    // Asked for every frame a renderer's bounds follow its bones: no heap.
    dynamic_array<Matrix4x4f> matrices(kMemTempAlloc);
    matrices.resize_uninitialized(static_cast<size_t>(bones));
    if (!GetBoneMatrices(matrices.data(), bones))
        return false;
    MinMaxAABB total;
    bool any = false;
    for (int b = 0; b < bones; ++b)
    {
        const MinMaxAABB& box = boxes[static_cast<size_t>(b)];
        if (!box.IsValid())
            continue;
        // Turns corners into centre and half size: a box from -1 to 3 on one axis gets centre 1
        // and extent 2. The joined box is converted the same way at the end.
        AABB local((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
        AABB world;
        // The mesh keeps each bone's box in that bone's space.
        TransformAABB(local, toSpace * matrices[static_cast<size_t>(b)], world);
        total.Encapsulate(world.m_Center - world.m_Extent);
        total.Encapsulate(world.m_Center + world.m_Extent);
        any = true;
    }
    if (!any)
        return false;
    out = AABB((total.m_Min + total.m_Max) * 0.5f, (total.m_Max - total.m_Min) * 0.5f);
    return true;
}

// Derives the node's world matrix and the local and world bounds from the root transform. The
// bounds come from one of three sources: the posed bones on each update with
// m_UpdateWhenOffscreen, a box computed once while m_DirtyAABB is set, or the stored m_AABB.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform& root = GetRootTransform();
    const int rootType = root.GetWorldScaleClass();
    const Matrix4x4f rootTR = PositionRotationMatrix(root);
    Matrix4x4f rootFull;
    root.GetLocalToWorldMatrix(rootFull);
    bool unscaled;
    // Skinned vertices already carry the root's scale and a cloth's vertices are handled the same
    // way, so the node is drawn with position and rotation alone. A mesh with neither bones nor
    // cloth has unscaled vertices and needs the full matrix.
    if (IsSkinnedWithBones() || rootType == 0 || m_ClothID != 0)
    {
        m_WorldMatrix = rootTR;
        m_TransformType = rootType & 4;
        unscaled = true;
    }
    else
    {
        m_WorldMatrix = rootFull;
        m_TransformType = rootType;
        unscaled = false;
    }
    if (GetEffectiveQuality() != 1)
        m_TransformType |= 2;

    const bool withBones = m_CachedMesh && !m_CachedMesh->GetBoneWeights().empty();
    if (m_UpdateWhenOffscreen && withBones)
    {
        // A renderer posed by its animator links at its first skinning; bounds asked before any
        // drawn frame link here, so they follow the pose whether frames are drawn or not.
        if (m_Bones.empty() && !HasAnimatorLink())
            BindToAnimator();
        AABB world;
        if (ComputeBonesBounds(Matrix4x4f::identity, world))
        {
            // Here the world box comes first and the local one is taken back from it through the
            // node's matrix. The early return leaves m_AABB and m_DirtyAABB untouched, so the
            // stored box is still there when the option is turned off. If no bone box can be had,
            // the code goes on with the stored box.
            m_WorldAABB = world;
            Matrix4x4f inverse;
            if (!rootTR.InvertAffine(inverse))
                inverse = Matrix4x4f::identity;
            TransformAABB(world, inverse, m_LocalAABB);
            return;
        }
    }
    // The box is computed once and then kept. When the bones can't give one, a zero box stands in
    // and the flag stays set, so the next update tries again.
    if (m_DirtyAABB)
    {
        if (m_Bones.empty() && m_CachedMesh)
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else
        {
            // This inverse includes the root's scale, so the box is stored in the root's own units
            // and scaled again when it is taken to the world below.
            const Matrix4x4f worldToRoot = root.GetWorldToLocalMatrix();
            AABB box;
            if (ComputeBonesBounds(worldToRoot, box))
            {
                m_AABB = box;
                m_DirtyAABB = false;
            }
            else
                m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        }
    }
    m_LocalAABB = m_AABB;
    TransformAABB(m_AABB, rootType == 0 ? rootTR : rootFull, m_WorldAABB);
    // The node's matrix carries no scale: the local box takes it instead.
    if (unscaled && rootType != 0)
    {
        // With a root scaled by 2 and a box of extent 1, the scaled root matrix after the inverse
        // of the unscaled one leaves a scale of 2, so the local box gets extent 2 and agrees with
        // the node's matrix.
        Matrix4x4f inverse;
        if (rootTR.InvertAffine(inverse))
            TransformAABB(m_AABB, inverse * rootFull, m_LocalAABB);
    }
}

void SkinnedMeshRenderer::GetWorldBounds(AABB& out)
{
    // Bounds that follow an animator's skeleton pose change with no transform moving, and only a
    // drawn frame's refresh would mark them: bring them up to date on every ask, so what the game
    // reads of them is the same whether the frame is drawn or not.
    if (m_UpdateWhenOffscreen && m_Bones.empty() && m_CachedMesh && !m_CachedMesh->GetBindposes().empty() &&
        !m_CachedMesh->GetBoneWeights().empty())
        m_TransformDirty = 1;
    Renderer::GetWorldBounds(out);
}

AABB SkinnedMeshRenderer::GetLocalBounds()
{
    // GetWorldBounds is called for its side effect, since bringing the world bounds up to date
    // also refreshes both local boxes. The world box itself is dropped.
    if (NeedsTransformUpdate())
    {
        AABB world;
        GetWorldBounds(world);
    }
    return m_UpdateWhenOffscreen ? m_LocalAABB : m_AABB;
}

void SkinnedMeshRenderer::UpdateVisibleList(bool active)
{
    EnsureVisibleHead();
    // A renderer is in the list exactly while it is seen, enabled and active. The call compares
    // that with the present link and changes something just when they differ, so it can be
    // repeated freely. New entries go before the head, at the tail, which keeps the order of
    // becoming visible.
    const bool belongs = m_Visible && m_Enabled && active;
    if (belongs && !m_VisibleNode.IsLinked())
    {
        m_VisibleNode.prev = s_Visible.prev;
        m_VisibleNode.next = &s_Visible;
        s_Visible.prev->next = &m_VisibleNode;
        s_Visible.prev = &m_VisibleNode;
    }
    else if (!belongs && m_VisibleNode.IsLinked())
    {
        m_VisibleNode.prev->next = m_VisibleNode.next;
        m_VisibleNode.next->prev = m_VisibleNode.prev;
        m_VisibleNode.prev = m_VisibleNode.next = nullptr;
    }
}

size_t SkinnedMeshRenderer::GetVisibleSkinnedCount()
{
    EnsureVisibleHead();
    size_t n = 0;
    for (VisibleNode* v = s_Visible.next; v != &s_Visible; v = v->next)
        ++n;
    return n;
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    // Taken before the base call: after it this object may be gone, so the check must go through
    // the ID and must not read a member.
    const InstanceID self = GetInstanceID();
    Renderer::RendererBecameVisible();
    // The visibility message may have destroyed the renderer.
    if (!PPtr<SkinnedMeshRenderer>::FromInstanceID(self))
        return;
    m_Visible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = 1;
    const GameObject* go = GetGameObjectPtr();
    UpdateVisibleList(go && go->IsActiveInHierarchy());
    // This frame's pass over the visible list may already have run without this renderer, leaving
    // its buffer empty or in an old pose. The flag makes AddAsRenderNode skin it before it is
    // drawn.
    m_SkinOnNextDraw = true;
}

void SkinnedMeshRenderer::RendererBecameInvisible()
{
    const InstanceID self = GetInstanceID();
    Renderer::RendererBecameInvisible();
    if (!PPtr<SkinnedMeshRenderer>::FromInstanceID(self))
        return;
    m_Visible = false;
    UpdateVisibleList(false);
}

void SkinnedMeshRenderer::RefreshSceneMembership()
{
    const GameObject* go = GetGameObjectPtr();
    const bool active = go && go->IsActiveInHierarchy();
    // Renderers whose bounds follow their bones or root are refreshed once every frame.
    if (m_Enabled && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        // Queueing again from inside the refresh is what makes it repeat. It stops by itself once
        // the renderer is disabled, inactive, or has neither the option nor a root bone.
        QueueSceneRefresh(true);
        SetTransformDirty();
    }
    UpdateVisibleList(active);
    Renderer::RefreshSceneMembership();
}

void SkinnedMeshRenderer::StorePreviousWorldMatrix()
{
    m_PreviousWorldMatrix = m_WorldMatrix;
    // Swaps the two holders instead of copying vertices. What was just drawn becomes the previous
    // pose, and the older buffer is the next one to write, reused by MakeUnique if no node holds
    // it. Until the next skinning the current buffer therefore holds older positions, or nothing.
    if (m_SkinnedMotionVectors)
        std::swap(m_SkinBuffer, m_PreviousSkinBuffer);
}

Orvan::Component* SkinnedMeshRenderer::ResolveAnimator() const
{
    // The animator is kept as an instance ID and looked up on each use, so one that was destroyed
    // gives null and not a dangling pointer.
    return m_AnimatorID ? dynamic_cast<Orvan::Component*>(FindObjectByInstanceID(m_AnimatorID)) : nullptr;
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, void* sender, int eventKind)
{
    (void)sender;
    // The animator clears its skeleton, or goes: the link is made again at the next skinning.
    if (eventKind == kObjectEventAnimatorClear || eventKind == kObjectEventWillDestroy)
        static_cast<SkinnedMeshRenderer*>(userData)->ReleaseAnimatorLink();
}

void SkinnedMeshRenderer::ReleaseAnimatorLink()
{
    if (Orvan::Component* animator = ResolveAnimator())
        animator->RemoveObjectEventCallback(&OnAnimatorEvent, this);
    m_AnimatorID = 0;
    // The wait must come before the clear: a scheduled matrix job reads the index array through a
    // raw pointer, and emptying the array under it would hand the job stale memory.
    SyncJobFence(m_SkinJobFence);
    m_SkeletonIndices.clear();
    m_SkeletonRootIndex = 0;
}

// Finds the animator for this game object and translates the mesh's bone name hashes into indices
// of its skeleton. The link is stored at the very end, after every lookup has succeeded, so a
// failed attempt leaves the renderer unlinked.
bool SkinnedMeshRenderer::BindToAnimator()
{
    ReleaseAnimatorLink();
    if (!m_CachedMesh)
        return false;
    Mesh& mesh = *m_CachedMesh;
    // Hashes and bindposes are paired by position, and the index array made below has one entry
    // per bindpose, so the two counts must be equal.
    if (mesh.GetBoneNameHashes().size() != mesh.GetBindposes().size())
    {
        ErrorStringObject(kBonesDoNotMatchBindposeMessage, mesh.GetInstanceID());
        return false;
    }
    IAnimation* module = GetIAnimation();
    FindAnimatorFunc find = GetFindAnimatorForGameObject();
    GameObject* go = GetGameObjectPtr();
    if (!module || !find || !go)
        return false;
    Orvan::Component* animator = find(*go);
    if (!animator)
        return false;
    uint16_t root = 0;
    // An animator on the same object leaves the root index at 0. Otherwise the root is found by
    // the hash stored in the mesh, or, if that is 0, by the hash of the path between the
    // animator's transform and this one. With no hash, or no bone for it, binding fails.
    if (animator->GetGameObjectPtr() != go)
    {
        uint32_t hash = mesh.GetRootBoneNameHash();
        if (hash == 0 && animator->GetGameObjectPtr())
            hash = TransformPathHash(GetComponentTransform(), animator->GetComponentTransform());
        if (hash == 0 || !module->GetSkeletonBoneIndices(*animator, &hash, 1, &root))
            return false;
    }
    std::vector<uint16_t> indices(mesh.GetBindposes().size());
    if (!module->GetSkeletonBoneIndices(*animator, mesh.GetBoneNameHashes().data(), static_cast<int>(indices.size()), indices.data()))
        return false;
    m_SkeletonIndices = std::move(indices);
    m_SkeletonRootIndex = root;
    m_AnimatorID = animator->GetInstanceID();
    animator->AddObjectEventCallback(&OnAnimatorEvent, this);
    return true;
}

// Starts the job that writes the animator's bone matrices into the given array, and may return
// before they are there. The caller has to wait for m_SkinJobFence before it reads or frees that
// memory. On false nothing was scheduled and the memory can be freed at once.
bool SkinnedMeshRenderer::ScheduleAnimatorMatrices(Matrix4x4f* out, int count)
{
    Orvan::Component* animator = ResolveAnimator();
    AnimatorSkinningJobFunc fill = GetAnimatorSkinningJob();
    IAnimation* module = GetIAnimation();
    if (!animator || !fill || !module || static_cast<size_t>(count) != m_SkeletonIndices.size())
        return false;
    AnimatorSkinningJob* job = ORVAN_NEW(AnimatorSkinningJob, kMemTempJobAlloc)();
    job->animator = animator;
    job->skeletonIndices = m_SkeletonIndices.data();
    job->rootIndex = m_SkeletonRootIndex;
    job->boneCount = count;
    job->meshData = m_CachedMesh->AcquireSharedMeshData();
    job->worldSpace = 0;
    job->output = out;
    // After the animator's own jobs and any earlier matrix job on it; later waits on the
    // animator include this one.
    JobFence* slot = module->GetAnimationJobFence(*animator);
    // Without a job system the work is done here and now, so the matrices are ready on return.
    if (!JobSystemExists())
    {
        if (slot)
            WaitFence(*slot);
        fill(job);
        return true;
    }
    // Jobs on one animator form a chain. The first renderer's job waits for the animator's fence
    // and puts its own fence in the slot, the second renderer's job waits for that one and
    // replaces it in turn. A wait on the slot then covers them all. The old fence is copied out
    // first because the slot is overwritten.
    const JobFence after = slot ? *slot : JobFence();
    ScheduleJobDepends(m_SkinJobFence, fill, job, after);
    if (slot)
        *slot = m_SkinJobFence;
    return true;
}

// A cloth reads the skinned vertices on the CPU; the project opts in to the GPU, and the device
// must be able to write vertices back from a shader.
bool SkinnedMeshRenderer::CanUseGPUSkinning() const
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return m_ClothID == 0 && settings && settings->gpuSkinning && IsGfxDevice() && GetGfxDeviceCaps().hasTransformFeedback;
}

// Builds the record for one skinning, or returns null when there is nothing to skin. The caller
// owns the record and passes it to ScheduleSkin or runs and frees it, as RunClothSkin does. With
// an animator the matrices may still be on their way, so m_SkinJobFence must be waited for before
// the record is read or freed.
SkinMeshInfo* SkinnedMeshRenderer::PrepareSkin(uint32_t flags)
{
    // Cleared before any early return, so a renderer that can't be skinned now isn't kept marked
    // by this call. The GPU choice is stored because ScheduleSkin reads it later.
    m_SkinOnNextDraw = false;
    m_AllowGPUSkin = (flags & kSkinAllowGPU) != 0 && CanUseGPUSkinning();
    Mesh* mesh = m_CachedMesh;
    if (!mesh || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return nullptr;
    int boneCount = static_cast<int>(mesh->GetBindposes().size());
    const int activeShapes = GetActiveBlendShapeCount();
    bool bones = false, shapes = false;
    const bool hasWeights = !mesh->GetBoneWeights().empty();
    if (boneCount > 0 && hasWeights)
    {
        if (!mesh->ValidateBoneIndices(boneCount))
        {
            ErrorStringObject(kBoneInfluencesDoNotMatchBonesMessage, GetInstanceID());
            return nullptr;
        }
        // The order matters: binding is the costly step and is tried just when there are neither
        // bone transforms nor a link. If it fails the mesh is still skinned, without bones, so its
        // blend shapes can show.
        const bool available = !m_Bones.empty() || HasAnimatorLink() || BindToAnimator();
        if (available)
        {
            bones = true;
            shapes = activeShapes > 0;
        }
        else
        {
            boneCount = 0;
            shapes = m_BlendShapeCount > 0;
        }
    }
    else
    {
        boneCount = 0;
        shapes = m_BlendShapeCount > 0;
    }
    if (!bones)
        boneCount = 0;
    // May be 0 even for a mesh with shapes. With no bones either, the record then just carries the
    // vertices over unchanged, so the renderer still gets a buffer to draw from.
    const int shapeCount = shapes ? std::min(activeShapes, m_BlendShapeCount) : 0;

    // Where the vertices come from: the mesh's first stream, positions as three floats in it.
    const SharedMeshData& shared = *mesh->GetSharedMeshData();
    const VertexData& vd = shared.m_VertexData;
    const ChannelInfo& position = vd.GetChannel(kShaderChannelVertex);
    if (!vd.HasChannel(kShaderChannelVertex) || position.stream != 0 || position.offset != 0 || position.format != kChannelFormatFloat ||
        position.dimension < 3 || !vd.GetData())
        return nullptr;

    SkinMeshInfo* info = CreateSkinningJob(boneCount, shapeCount, 0);
    info->vertexCount = vd.GetVertexCount();
    if (bones)
    {
        info->skin = true;
        info->bonesPerVertex = GetEffectiveQuality();
        // The influence table is asked for with the number of influences the record names. The two
        // must agree, or the routine would step through the table with the wrong entry size.
        info->influences = mesh->GetSkinInfluences(info->bonesPerVertex);
        if (!m_Bones.empty())
        {
            // The node is drawn by the root's place and turn alone (UpdateTransformInfo): the
            // vertices carry the root's scale, or a scaled model shows at its old size.
            Matrix4x4f rootInverse;
            if (!PositionRotationMatrix(GetRootTransform()).InvertAffine(rootInverse))
                rootInverse = GetRootTransform().GetWorldToLocalMatrix();
            if (!GetSkinningMatrices(rootInverse, info->boneMatrices, boneCount))
            {
                FreeSkinningJob(info);
                return nullptr;
            }
        }
        else if (!ScheduleAnimatorMatrices(info->boneMatrices, boneCount))
        {
            // No matrix job was started when this returns false, so nothing else refers to the
            // record and it can go without a wait.
            FreeSkinningJob(info);
            return nullptr;
        }
    }
    if (shapeCount > 0)
    {
        // The weights are copied into the record, so a later SetBlendShapeWeight doesn't reach a
        // job that is already under way. The shape data itself stays the mesh's.
        std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + shapeCount, info->blendShapeWeights);
        info->blendShapes = &mesh->GetBlendShapeData();
    }
    SetSkinVertexLayout(*info, vd);
    if (flags & kSkinCPUCopy)
    {
        // The routine writes positions, normals and tangents: the rest of each vertex comes along.
        m_ClothStride = info->inStride;
        // A normal takes 12 bytes, so it has to end within the vertex: offset 12 fits a stride of
        // 24, as 12 + 12 is 24. GetClothNormals copies those bytes relying on this test.
        m_ClothHasNormals = info->hasNormals && info->normalOffset + 12 <= info->inStride;
        m_ClothNormalOffset = info->normalOffset;
        const size_t bytes = static_cast<size_t>(info->inStride) * info->vertexCount;
        m_ClothVertices.assign(static_cast<const uint8_t*>(info->inVertices), static_cast<const uint8_t*>(info->inVertices) + bytes);
        info->outputOverride = m_ClothVertices.data();
        // RunClothSkin frees the record itself after the routine has run, so the routine must not
        // free it first.
        info->releaseWhenDone = false;
        m_ClothWritten = false;
    }

    // SkinForCloth asks to keep the buffer, because it refreshes just the CPU copy between frames.
    // In the other cases the buffer is made this renderer's own and brought to the right size
    // before a job writes to it.
    if (!(flags & kSkinKeepOutputBuffer))
    {
        m_SkinBuffer = MakeUnique(m_SkinBuffer);
        const size_t size = static_cast<size_t>(info->inStride) * info->vertexCount;
        GfxBuffer* buffer = m_SkinBuffer->Get();
        if (buffer && (buffer->size != size || buffer->usage != GfxBuffer::kDynamic))
            GetGfxDevice().UpdateBuffer(buffer, GfxBuffer::kDynamic, 0, size, nullptr, 0);
    }
    return info;
}

// Makes a record of the current pose in a space the caller chooses, for reading points off the
// skinned surface. It applies bones without blend shapes and leaves the renderer's vertex buffers
// alone. The caller frees the record.
SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinForSampling(const Matrix4x4f& root)
{
    Mesh* mesh = m_CachedMesh;
    if (!mesh || mesh->GetVertexCount() == 0)
        return nullptr;
    const int boneCount = static_cast<int>(mesh->GetBindposes().size());
    if (boneCount <= 0 || mesh->GetBoneWeights().empty())
        return nullptr;
    if (!mesh->ValidateBoneIndices(boneCount))
    {
        ErrorStringObject(kBoneInfluencesDoNotMatchBonesMessage, GetInstanceID());
        return nullptr;
    }
    if (m_Bones.empty() && !HasAnimatorLink() && !BindToAnimator())
        return nullptr;
    const SharedMeshData& shared = *mesh->GetSharedMeshData();
    const VertexData& vd = shared.m_VertexData;
    const ChannelInfo& position = vd.GetChannel(kShaderChannelVertex);
    if (!vd.HasChannel(kShaderChannelVertex) || position.stream != 0 || position.offset != 0 || position.format != kChannelFormatFloat ||
        position.dimension < 3 || !vd.GetData())
        return nullptr;

    SkinMeshInfo* info = CreateSkinningJob(boneCount, 0, 0);
    // Matrices at once (an animator's pose included): the sampler reads them straight away.
    if (!GetSkinningMatrices(root, info->boneMatrices, boneCount))
    {
        FreeSkinningJob(info);
        return nullptr;
    }
    // The sampler owns the record and frees it when it is done: a run of the skinning
    // routine must not free it behind the sampler's back.
    info->releaseWhenDone = false;
    // The vertices stay the record's while a sampler holds it, whatever happens to the mesh.
    info->sharedMeshData = mesh->AcquireSharedMeshData();
    info->skin = true;
    info->bonesPerVertex = GetEffectiveQuality();
    info->influences = mesh->GetSkinInfluences(info->bonesPerVertex);
    info->vertexCount = vd.GetVertexCount();
    SetSkinVertexLayout(*info, vd);
    return info;
}

void SkinnedMeshRenderer::SyncGeometryFence()
{
    // Zero stands for no job. The fence is reset even without a device, so an old value isn't
    // waited for later.
    if (m_GeometryFence && IsGfxDevice())
        GetGfxDevice().SyncGeometryJobFence(m_GeometryFence);
    m_GeometryFence = 0;
}

void SkinnedMeshRenderer::ScheduleSkin(SkinMeshInfo* record)
{
    // The last job may still be writing the same vertex buffer, so it is finished first, even when
    // there is no new record.
    SyncGeometryFence();
    if (!record)
        return;
    if (!BufferOf(m_SkinBuffer) || !IsGfxDevice())
    {
        // An animator's matrix job may still be writing into the record.
        WaitFence(m_SkinJobFence);
        FreeSkinningJob(record);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const JobFence matrixFence = m_SkinJobFence;
    // Adds up the bytes that skinning writes: position 12, normal 12, tangent 16. A stride of 40
    // with the normal at 12 and the tangent at 24 is fully written. A stride of 48 leaves 8 bytes
    // of other data, and tangents placed before normals break the packed order; in both cases each
    // vertex is copied whole first.
    const uint32_t written = 12u + (record->hasNormals ? 12u : 0u) + (record->hasTangents ? 16u : 0u);
    const bool copyWholeVertex = record->inStride > written || (record->hasNormals && record->normalOffset != 12) ||
                                 (record->hasTangents && record->tangentOffset != (record->hasNormals ? 24u : 12u));
    // The GPU path reads the matrices on this thread, so it has to wait now. The CPU path passes
    // the fence to the job and lets the wait happen there, which keeps this thread free.
    if (m_AllowGPUSkin && !copyWholeVertex)
        WaitFence(matrixFence);
    m_SkinnedOnGPU = m_AllowGPUSkin && !copyWholeVertex && SkinOnGPU(*record);
    if (m_SkinnedOnGPU)
    {
        // The matrices have gone to the pose buffer by now, so the record isn't needed any more.
        FreeSkinningJob(record);
        return;
    }
    // The job reads the mesh's vertices on another thread, so the record gets its own hold on the
    // shared data in case the mesh changes in the meantime.
    record->sharedMeshData = m_CachedMesh->AcquireSharedMeshData();
    SkinJob* job = ORVAN_NEW(SkinJob, kMemTempJobAlloc)();
    job->record = record;
    job->copyWholeVertex = copyWholeVertex;
    job->matrixFence = matrixFence;
    m_GeometryFence = device.AllocateGeometryJobFence();
    GeometryJobDescription d;
    d.fenceId = m_GeometryFence;
    d.output = &job->output;
    d.jobData = job;
    d.vertexBuffer = BufferOf(m_SkinBuffer);
    d.vertexOffset = 0;
    d.vertexSize = static_cast<uint32_t>(m_SkinBuffer->Get()->size);
    device.ScheduleGeometryJobs(&RunSkinJob, &d, 1);
}

// Transform feedback reads the mesh's first stream and its bone weights and writes position,
// normal and tangent packed: the record's layout when nothing else shares the stream. Blend
// shapes are applied on the CPU only, so a record with active shapes stays there.
bool SkinnedMeshRenderer::SkinOnGPU(const SkinMeshInfo& record)
{
    if (!record.skin || record.blendShapeChannelCount > 0 || !GetGfxDeviceCaps().hasTransformFeedback)
        return false;
    if (record.bonesPerVertex != 1 && record.bonesPerVertex != 2 && record.bonesPerVertex != 4)
        return false;
    Mesh& mesh = *m_CachedMesh;
    // The record describes the CPU vertices, while the GPU reads the mesh's device buffer. If the
    // strides differ, the record's layout doesn't describe that buffer. Each refusal in this
    // function comes before the destination is written, so ScheduleSkin can still take the CPU
    // path with the same record.
    MeshBuffers buffers;
    if (!mesh.GetVertexBufferData(buffers, 0, nullptr, 1) || buffers.vertexStreamCount < 1 || !buffers.vertexStreams[0].buffer ||
        buffers.vertexStreams[0].stride != record.inStride)
        return false;
    VertexBuffer* weights = mesh.GetSkinBuffer(record.bonesPerVertex);
    VertexBuffer* destination = BufferOf(m_SkinBuffer);
    if (!weights || !destination)
        return false;
    GfxDevice& device = GetGfxDevice();
    // Made on first use and kept for later frames; ReleaseBuffers deletes it.
    if (!m_PoseBuffer)
        m_PoseBuffer = device.CreateGPUSkinPoseBuffer();
    if (!m_PoseBuffer)
        return false;
    device.UpdateSkinPoseBuffer(m_PoseBuffer, record.boneMatrices, record.boneCount);
    GPUSkinningJob job;
    job.source = buffers.vertexStreams[0];
    job.boneWeights = weights;
    job.vertexCount = record.vertexCount;
    job.bonesPerVertex = record.bonesPerVertex;
    job.channelMask = (1u << kShaderChannelVertex) | (record.hasNormals ? 1u << kShaderChannelNormal : 0u) |
                      (record.hasTangents ? 1u << kShaderChannelTangent : 0u);
    job.flush = true;
    device.SkinOnGPU(&job, destination, m_PoseBuffer);
    return true;
}

bool SkinnedMeshRenderer::SkinNow()
{
    // True means that a record was made and passed on, not that the vertices are ready.
    // AddAsRenderNode waits for the geometry fence before it uses the buffer.
    SkinMeshInfo* record = PrepareSkin(kSkinAllowGPU);
    if (!record)
        return false;
    ScheduleSkin(record);
    return true;
}

namespace
{
SkinnedMeshRenderer::ClothSkinnedFunc s_ClothSkinned = nullptr;
}

void SkinnedMeshRenderer::SetClothSkinnedCallback(ClothSkinnedFunc callback) { s_ClothSkinned = callback; }

// Pass 0 takes the renderers with a cloth and skins them on the CPU at once, so that the cloth can
// read the vertices. Pass 1 takes the others and just schedules them. Any other pass does nothing
// and leaves out as it was. The list in out includes renderers whose skinning failed;
// ApplyClothResults skips those that have no written positions.
void SkinnedMeshRenderer::SkinVisibleRenderers(int pass, std::vector<SkinnedMeshRenderer*>* out)
{
    if (pass != 0 && pass != 1)
        return;
    EnsureVisibleHead();
    // Renderers are gathered first: preparing may log, and nothing here destroys one.
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    for (VisibleNode* v = s_Visible.next; v != &s_Visible; v = v->next)
        if ((v->owner->m_ClothID != 0) == (pass == 0))
            renderers.push_back(v->owner);
    for (SkinnedMeshRenderer* r : renderers)
    {
        if (pass == 1)
            r->ScheduleSkin(r->PrepareSkin(kSkinAllowGPU));
        else if (r->RunClothSkin(kSkinCPUCopy) && s_ClothSkinned)
            s_ClothSkinned(*r, false);
    }
    if (out)
        out->assign(renderers.begin(), renderers.end());
}

bool SkinnedMeshRenderer::RunClothSkin(uint32_t flags)
{
    SkinMeshInfo* record = PrepareSkin(flags | kSkinCPUCopy);
    if (!record)
    {
        // An empty array tells GetClothPositions and GetClothNormals that there is no pose, where
        // the old one would be mistaken for the current.
        m_ClothVertices.clear();
        return false;
    }
    // An animator's matrix job may still be writing the bones.
    SyncJobFence(m_SkinJobFence);
    RunSkinningJob(record);
    FreeSkinningJob(record);
    return true;
}

void SkinnedMeshRenderer::SetCloth(InstanceID cloth)
{
    // Setting the same cloth again must not throw away its vertices. For a new one the box is
    // marked dirty, because ApplyClothResults may have replaced it with the old cloth's bounds.
    if (cloth == m_ClothID)
        return;
    m_ClothID = cloth;
    m_ClothVertices.clear();
    m_ClothWritten = false;
    m_DirtyAABB = true;
    SetTransformDirty();
}

bool SkinnedMeshRenderer::SkinForCloth()
{
    // Runs outside the per-frame pass, after a mesh change for example, and passes true to the
    // callback where SkinVisibleRenderers passes false.
    if (m_ClothID == 0 || !RunClothSkin(kSkinKeepOutputBuffer | kSkinCPUCopy))
        return false;
    if (s_ClothSkinned)
        s_ClothSkinned(*this, true);
    return true;
}

bool SkinnedMeshRenderer::GetClothPositions(std::vector<Vector3f>& out) const
{
    out.clear();
    // A position takes 12 bytes, so a smaller stride can't hold one. The test also keeps a stride
    // of 0, from a renderer not yet skinned for a cloth, out of the division below.
    if (m_ClothVertices.empty() || m_ClothStride < 12)
        return false;
    // Bones skin into the root's space, a mesh without bones stays in its own: the root's whole
    // matrix takes either to world space.
    Matrix4x4f toWorld;
    GetRootTransform().GetLocalToWorldMatrix(toWorld);
    const size_t n = m_ClothVertices.size() / m_ClothStride;
    out.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        Vector3f p;
        std::memcpy(&p, m_ClothVertices.data() + i * m_ClothStride, 12);
        out[i] = toWorld.MultiplyPoint3(p);
    }
    return true;
}

bool SkinnedMeshRenderer::GetClothNormals(std::vector<Vector3f>& out) const
{
    out.clear();
    if (m_ClothVertices.empty() || m_ClothStride < 12 || !m_ClothHasNormals)
        return false;
    // Skinning turned the normals with the same matrices as the positions: the root's matrix
    // takes them on to world space, and its scale is taken out again.
    Matrix4x4f toWorld;
    GetRootTransform().GetLocalToWorldMatrix(toWorld);
    const size_t n = m_ClothVertices.size() / m_ClothStride;
    out.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        Vector3f v;
        std::memcpy(&v, m_ClothVertices.data() + i * m_ClothStride + m_ClothNormalOffset, 12);
        const Vector3f w = toWorld.MultiplyVector3(v);
        const float length = Magnitude(w);
        // Guards the division: a normal shrunk to almost nothing becomes the zero vector instead
        // of infinities. One that a scale of 2 stretched to length 2 comes out at length 1.
        out[i] = length > 1e-6f ? w / length : Vector3f(0, 0, 0);
    }
    return true;
}

void SkinnedMeshRenderer::SetClothPositions(const Vector3f* world, size_t count)
{
    // The count has to match the skinned vertices exactly. Results made for an earlier mesh of
    // another size are dropped whole, since their points belong to other vertices.
    if (!world || m_ClothStride < 12 || count != m_ClothVertices.size() / m_ClothStride)
        return;
    // Back into the space the node draws in: the root's for bones, its position and rotation
    // for a mesh without (the node's matrix with a cloth).
    Transform& root = GetRootTransform();
    Matrix4x4f toDrawn;
    if (IsSkinnedWithBones())
        toDrawn = root.GetWorldToLocalMatrix();
    else if (!PositionRotationMatrix(root).InvertAffine(toDrawn))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f p = toDrawn.MultiplyPoint3(world[i]);
        std::memcpy(m_ClothVertices.data() + i * m_ClothStride, &p, 12);
    }
    // Set after the last vertex is in place. ApplyClothResults uploads just the renderers with
    // this flag, and PrepareSkin clears it when a new pose overwrites the positions.
    m_ClothWritten = true;
}

void SkinnedMeshRenderer::ApplyClothResults(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* r : renderers)
    {
        // A set flag also means that SetClothPositions has checked the stride, so the division by
        // it further down can't be by zero.
        if (!r || !r->m_ClothWritten || r->m_ClothVertices.empty())
            continue;
        // A geometry job may still be writing the buffer. It must end before the holder is judged
        // unique and written here.
        r->SyncGeometryFence();
        r->m_SkinBuffer = MakeUnique(r->m_SkinBuffer);
        GfxBuffer* buffer = r->m_SkinBuffer->Get();
        if (buffer && IsGfxDevice())
        {
            GfxDevice& device = GetGfxDevice();
            const size_t size = r->m_ClothVertices.size();
            if (buffer->size != size || buffer->usage != GfxBuffer::kDynamic)
                device.UpdateBuffer(buffer, GfxBuffer::kDynamic, 0, size, nullptr, 0);
            if (void* mapped = device.BeginBufferWrite(buffer, 0, size))
            {
                std::memcpy(mapped, r->m_ClothVertices.data(), size);
                device.EndBufferWrite(buffer, size);
            }
        }
        // The bounds are the cloth's, in the space the node draws in.
        const size_t n = r->m_ClothVertices.size() / r->m_ClothStride;
        Vector3f lo(0.0f, 0.0f, 0.0f), hi = lo;
        for (size_t i = 0; i < n; ++i)
        {
            Vector3f p;
            std::memcpy(&p, r->m_ClothVertices.data() + i * r->m_ClothStride, 12);
            // The first vertex sets both corners, so the origin isn't drawn into the box.
            // Positions from 2 to 5 on one axis give centre 3.5 and extent 1.5; starting from 0
            // would give a box from 0 to 5.
            lo = i == 0 ? p : Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = i == 0 ? p : Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        r->m_AABB = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
        // Clearing this keeps the cloth's box: left set, UpdateTransformInfo would replace it with
        // one made from the bones or the mesh.
        r->m_DirtyAABB = false;
        r->m_ClothWritten = false;
        r->m_SkinOnNextDraw = false;
        r->SetTransformDirty();
        r->MarkSceneNodeDirty();
    }
}

// Adds the renderer to the queue and returns its node index, or -1 when there is no mesh or no
// skinned buffer could be prepared.
int SkinnedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    if (!m_CachedMesh)
        return -1;
    Mesh& mesh = *m_CachedMesh;
    // Brought up to date before skinning, because GPU skinning reads the mesh's vertex buffer and
    // the draw reads its indices.
    if (mesh.GetDirtyFlags() & (Mesh::kVertexDirty | Mesh::kIndexDirty))
        mesh.UpdateDeviceData();
    // A cloth renderer draws what the physics step left in its buffer.
    if ((m_ClothID == 0 && m_SkinOnNextDraw) || !BufferOf(m_SkinBuffer))
        if (!SkinNow())
            return -1;
    // Needed also when the skinning was started earlier by SkinVisibleRenderers: the job must be
    // done with the buffer before a node draws from it.
    SyncGeometryFence();
    const int index = Renderer::AddAsRenderNode(queue, lodFade);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.meshSortNumber = mesh.GetMeshID();
    MeshRenderData* data = ORVAN_NEW(MeshRenderData, kMemTempJobAlloc)();
    MeshRenderer::FillMeshRenderData(*data, mesh, nullptr, GetInstanceID(), BufferOf(m_SkinBuffer), BufferOf(m_PreviousSkinBuffer));
    // The node keeps the buffers alive until it is cleared.
    if (m_SkinBuffer)
    {
        // This reference raises the count above 1, so MakeUnique gives the next pose a new buffer
        // while the node is still queued, and the vertices the node draws don't change under it.
        m_SkinBuffer->AddRef();
        data->skinHolder = m_SkinBuffer;
    }
    // Last frame's positions only when they match this frame's layout.
    if (BufferOf(m_PreviousSkinBuffer) && BufferOf(m_SkinBuffer) && m_PreviousSkinBuffer->Get()->size == m_SkinBuffer->Get()->size)
    {
        // The previous buffer gets a reference for the same reason. After a change from a mesh of
        // 500 vertices to one of 300 with the same stride the sizes differ, and the pointer filled
        // in above is cleared instead, so the motion-vector pass doesn't pair unrelated vertices.
        m_PreviousSkinBuffer->AddRef();
        data->previousSkinHolder = m_PreviousSkinBuffer;
    }
    else
        data->previousSkinBuffer = nullptr;
    node.customData = data;
    node.draw = &MeshNodeRender;
    node.drawAlternative = &DrawNodeWithPreviousPositions;
    node.batchFlags = 0;
    node.cleanup = &ReleaseSkinnedNodeData;
    if (m_SkinnedMotionVectors)
        node.rendererFlags |= 1u << 9;
    return index;
}

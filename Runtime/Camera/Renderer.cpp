/*
 * Keeps a drawable component in step with the renderer scene that culling works from. Removal from
 * the scene happens at once, while additions are queued on an intrusive list and carried out by
 * ProcessPendingSceneRefreshes. Moves and material changes only set dirty marks; GetWorldBounds
 * recomputes matrix and boxes when somebody asks. Messages sent on leaving the scene can run
 * script that destroys the renderer, so code that continues afterwards looks itself up again by
 * instance ID. The rest holds the drawing state: materials and their sub-meshes, packed flags,
 * lightmap slots, the sorting key and a shared property sheet.
 */
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererAnimationBindings.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

const char* const kInvalidSortingLayerMessage =
    "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).";
const char* const kLightmapIndexMessageFormat = "Lightmap index must be less than %d";

namespace
{
// The pending scene-refresh list and the renderers that wait a frame.
Renderer::PendingNode s_PendingRefresh;
Renderer::PendingNode s_DeferredRefresh;
// Statically batched renderers without their root draw with this one.
InstanceID s_IdentityTransform = 0;

// An empty circular list is a head that points at itself. Calling this again on a list in use
// changes nothing, so the functions here call it before they touch a head.
void InitListHead(Renderer::PendingNode& head)
{
    if (!head.next)
        head.next = head.prev = &head;
}

size_t CountList(Renderer::PendingNode& head)
{
    InitListHead(head);
    size_t n = 0;
    for (Renderer::PendingNode* p = head.next; p != &head; p = p->next)
        ++n;
    return n;
}

// Moves every node of `from` to the end of `to`.
void SpliceToEnd(Renderer::PendingNode& from, Renderer::PendingNode& to)
{
    InitListHead(from);
    InitListHead(to);
    // Without this return an empty source would link its own head into the target list.
    if (from.next == &from)
        return;
    Renderer::PendingNode* first = from.next;
    Renderer::PendingNode* last = from.prev;
    first->prev = to.prev;
    to.prev->next = first;
    last->next = &to;
    to.prev = last;
    // The nodes now belong to `to`, so the source head is closed on itself. Appending C, D to A, B
    // gives A, B, C, D and leaves the source empty.
    from.next = from.prev = &from;
}

// The stored Vector4f of a lightmap tiling.
struct RendererVector4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "Vector4f"; }
    [[maybe_unused]] static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// The cast holds because this handler is registered for the Renderer class, so the receiver is a
// renderer or a type derived from it.
void OnRendererTransformChanged(Object* receiver, int, MessageData&) { static_cast<Renderer*>(receiver)->SetTransformDirty(); }

// Pushes the new layer straight to the scene node. A renderer outside the scene needs nothing
// here, since UpdateSceneNode sends the layer when it is added.
void OnRendererLayersChanged(Object* receiver, int, MessageData&)
{
    Renderer* r = static_cast<Renderer*>(receiver);
    if (r->IsInScene())
        GetRendererScene().SetNodeLayer(r->GetSceneHandle(), static_cast<uint32_t>(r->GetLayer()));
}
} // namespace

// A null `next` means the node is in no list, so unlinking twice is harmless. Both links are
// cleared for that reason. The neighbours are joined without knowing which list the node was in.
void Renderer::PendingNode::Unlink()
{
    if (!next)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void Renderer::PendingNode::InsertAfter(PendingNode& where)
{
    // A node sits in at most one list, so it leaves its present one before the new links are set.
    Unlink();
    next = where.next;
    prev = &where;
    where.next->prev = this;
    where.next = this;
}

Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode, uint32_t rendererType) : Orvan::Component(label, mode)
{
    // Starts with shadow casting, light probes and reflection probes at mode 1, and with shadow
    // receiving and motion vectors on. The type is masked so that an oversized value cannot spill
    // into the other bits of the word.
    m_RendererFlags = (rendererType & kRendererTypeMask) | (1u << kRendererCastShadowsShift) | kRendererReceiveShadows | kRendererMotionVectors |
                      (1u << kRendererReflectionProbeShift) | (1u << kRendererLightProbeShift);
    // The refresh walk gets from a list node back to its renderer through this pointer.
    m_PendingNode.owner = this;
}

Renderer::~Renderer()
{
    // A renderer deleted without its clean-up must not stay behind in the scene.
    if (m_SceneHandle != -1)
        GetRendererScene().RemoveRenderer(m_SceneHandle);
    // The lists hold raw pointers into renderers, so a node left linked would dangle once this
    // memory is freed.
    m_PendingNode.Unlink();
    ClearPropertyBlock();
}

void Renderer::InitializeClass()
{
    InitListHead(s_PendingRefresh);
    InitListHead(s_DeferredRefresh);
    RegisterMessageCallback(ClassID(Renderer), kMessageOnTransformChanged, &OnRendererTransformChanged, 100000);
    RegisterMessageCallback(ClassID(Renderer), kMessageOnLayersChanged, &OnRendererLayersChanged, 0);
    RegisterRendererAnimationBindings();
}

Transform* Renderer::GetIdentityTransform()
{
    // The instance ID is kept instead of a pointer: if the object has been destroyed, the lookup
    // finds nothing and a new one is made below.
    if (Transform* existing = PPtr<Transform>::FromInstanceID(s_IdentityTransform))
        return existing;
    // Made on first need rather than at start-up, so scenes without static batching never hold it.
    const char* const components[] = {"Transform", nullptr};
    GameObject* go = CreateGameObjectWithComponents("", components);
    if (!go)
        return nullptr;
    go->SetHideFlags(61);
    Transform* t = go->GetTransform();
    if (!t)
        return nullptr;
    t->Reset();
    t->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    s_IdentityTransform = t->GetInstanceID();
    return t;
}

void Renderer::CleanupClass()
{
    UnregisterRendererAnimationBindings();
    InitListHead(s_PendingRefresh);
    InitListHead(s_DeferredRefresh);
    // Each Unlink joins the neighbours, so the head moves on to the next node until it points at
    // itself. The nodes end with null links, which makes a later Unlink in a renderer's destructor
    // do nothing.
    while (s_PendingRefresh.next != &s_PendingRefresh)
        s_PendingRefresh.next->Unlink();
    while (s_DeferredRefresh.next != &s_DeferredRefresh)
        s_DeferredRefresh.next->Unlink();
    if (Transform* t = PPtr<Transform>::FromInstanceID(s_IdentityTransform))
        if (GameObject* go = t->GetGameObjectPtr())
            DestroyGameObjectHierarchy(*go);
    // Forgetting the ID lets a later GetIdentityTransform build a new object.
    s_IdentityTransform = 0;
}

// One function serves reading, writing and remapping, so the order of the calls is the field order
// for both directions. Moving, adding or dropping a field changes the serialized layout.
template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping deals only with references to other objects, so just the members that hold them
    // are visited. A new reference member has to be added to this branch as well as to the full
    // one.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 0x1);
        transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
        transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
        return;
    }
    else
    {
        transfer.Transfer(m_Enabled, "m_Enabled", 0x1);
        // The flag-word fields travel as one byte each; the 2-bit ones keep their low bits.
        uint8_t castShadows = static_cast<uint8_t>(GetShadowCastingMode());
        uint8_t receiveShadows = GetReceiveShadows() ? 1 : 0;
        uint8_t motionVectors = GetMotionVectors() ? 1 : 0;
        uint8_t lightProbes = static_cast<uint8_t>(GetLightProbeUsage());
        uint8_t reflectionProbes = static_cast<uint8_t>(GetReflectionProbeUsage());
        transfer.Transfer(castShadows, "m_CastShadows");
        transfer.Transfer(receiveShadows, "m_ReceiveShadows", 0x100);
        transfer.Transfer(motionVectors, "m_MotionVectors", 0x100);
        transfer.Transfer(lightProbes, "m_LightProbeUsage");
        transfer.Transfer(reflectionProbes, "m_ReflectionProbeUsage");
        if constexpr (TransferFunction::kIsReading)
        {
            // The locals are unpacked copies, so a read must put them back into the flag word.
            // Shadow casting is shifted into its field and masked; the two on/off bytes count any
            // non-zero value as on.
            SetFlagBits(kRendererCastShadowsMask, static_cast<uint32_t>(castShadows) << kRendererCastShadowsShift);
            SetFlagBits(kRendererReceiveShadows, receiveShadows ? kRendererReceiveShadows : 0u);
            SetFlagBits(kRendererMotionVectors, motionVectors ? kRendererMotionVectors : 0u);
            SetFlagBits(kRendererLightProbeMask, static_cast<uint32_t>(lightProbes) << kRendererLightProbeShift);
            SetFlagBits(kRendererReflectionProbeMask, static_cast<uint32_t>(reflectionProbes) << kRendererReflectionProbeShift);
        }
        transfer.Align();
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
        transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
        RendererVector4 st{m_LightmapST.x, m_LightmapST.y, m_LightmapST.z, m_LightmapST.w};
        RendererVector4 stDynamic{m_LightmapSTDynamic.x, m_LightmapSTDynamic.y, m_LightmapSTDynamic.z, m_LightmapSTDynamic.w};
        transfer.Transfer(st, "m_LightmapTilingOffset", 0x800001 | 0x200000);
        transfer.Transfer(stDynamic, "m_LightmapTilingOffsetDynamic", 0x800001 | 0x200000);
        // The tilings travel through temporaries and are copied back each time. When writing, this
        // stores the same values again.
        m_LightmapST = Vector4f(st.x, st.y, st.z, st.w);
        m_LightmapSTDynamic = Vector4f(stDynamic.x, stDynamic.y, stDynamic.z, stDynamic.w);
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 0x1);
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 0x1);
        transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
        transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x1);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", 0x1);
        transfer.Align();
    }
}
ORVAN_IMPLEMENT_SERIALIZE(Renderer)

// ---- life cycle --------------------------------------------------------------

void Renderer::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // With bit 0 of the mode clear, scene membership is brought up to date at once, which can take
    // the renderer out of the scene. Otherwise only the queued refresh below does it.
    if ((awakeMode & 1) == 0)
        SetRenderable(m_Renderable);
    if (awakeMode & (1 | 4 | 8))
        UpdateSortingLayerValue();
    const GameObject* go = GetGameObjectPtr();
    // An active object is queued even if it is already in the scene, so the refresh also resends
    // its bounds, layer and LOD data. An inactive one is taken off the list.
    QueueSceneRefresh(go && go->IsActiveInHierarchy());
    // Runs in every mode, because loading may have changed the sorting order even when the layer
    // value was not looked up again.
    RepackSortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may hold a subset table whose length differs from the material list; this makes
    // them agree again.
    SyncSubsetIndicesWithMaterials();
}

void Renderer::ResetToContextDefaults() { SetMaterialCount(1); }

void Renderer::CleanupBeforeDestroy()
{
    // Going away without deactivation: leave the scene without messages, the game object is being taken apart.
    if (m_SceneHandle != -1)
    {
        GetRendererScene().RemoveRenderer(m_SceneHandle);
        m_SceneHandle = -1;
        m_RendererFlags &= ~kRendererVisible;
    }
    m_PendingNode.Unlink();
    if (m_LODGroup)
    {
        // The group drops its link to this renderer.
        m_LODGroup = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

void Renderer::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    // The ID is read before leaving the scene, because afterwards `this` may no longer be valid.
    const InstanceID self = GetInstanceID();
    RemoveFromScene();
    // The invisibility message may have destroyed the renderer.
    if (Renderer* alive = PPtr<Renderer>::FromInstanceID(self))
        alive->m_PendingNode.Unlink();
}

void Renderer::SupportedMessagesChanged(uint32_t mask)
{
    Super::SupportedMessagesChanged(mask);
    // The scene node keeps its own copy of this bit, so a change has to be pushed to it.
    if (IsInScene())
        GetRendererScene().SetNodeVisibilityMessages(m_SceneHandle, (mask & kHasOnWillRenderObject) != 0);
}

// ---- what culling sees --------------------------------------------------------

void Renderer::GetWorldBounds(AABB& out)
{
    // A clean renderer returns the stored box at no cost. The marks are cleared only after the
    // update, since UpdateTransformInfo reads them to decide what to redo.
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = m_BoundsDirty = 0;
    }
    out = m_WorldAABB;
}

int Renderer::GetLayer() const
{
    const GameObject* go = GetGameObjectPtr();
    return go ? static_cast<int>(go->GetLayer()) : 0;
}

// Lets the base class create the node, then fills two parallel arrays with one entry per material
// slot: the material ID and the sub-mesh it draws. Both must stay the same length.
int Renderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    const int index = BaseRenderer::AddAsRenderNode(queue, lodFade);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    // A material that is gone keeps its slot with no material, so it draws nothing.
    node.materials.reserve(m_Materials.size());
    node.subMeshes.reserve(m_Materials.size());
    for (size_t i = 0; i < m_Materials.size(); ++i)
    {
        const InstanceID id = m_Materials[i].GetInstanceID();
        node.materials.push_back(id != 0 && static_cast<Material*>(m_Materials[i]) ? id : 0);
        node.subMeshes.push_back(GetSubsetIndex(static_cast<int>(i)));
    }
    return index;
}

// Maps a material slot to a sub-mesh. Without a table, or for a slot outside it, the slot number
// itself is the answer: slot 2 draws sub-mesh 2.
int Renderer::GetSubsetIndex(int index) const
{
    if (m_SubsetIndices.empty() || index < 0 || static_cast<size_t>(index) >= m_SubsetIndices.size())
        return index;
    return static_cast<int>(m_SubsetIndices[static_cast<size_t>(index)]);
}

// The world matrix is rebuilt only after a move and the local box only when the bounds are marked;
// the world box is derived from both each time. SetTransformDirty sets both marks, so a move
// refreshes the local box too.
void Renderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        const Transform& t = GetTransformForRendering();
        m_TransformType = t.GetWorldScaleClass();
        t.GetLocalToWorldMatrix(m_WorldMatrix);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

// Sets the flag first so that handlers see the new state, then raises the object event, then the
// game object message. The event may destroy the renderer, hence the lookup before the message.
// BecameInvisible runs the two in the opposite order.
void Renderer::BecameVisible()
{
    m_RendererFlags |= kRendererVisible;
    const InstanceID self = GetInstanceID();
    InvokeObjectEvent(kObjectEventBecameVisible);
    if (Renderer* alive = PPtr<Renderer>::FromInstanceID(self))
    {
        MessageData data;
        alive->SendMessageToGameObject(kMessageOnBecameVisible, data);
    }
}

void Renderer::BecameInvisible()
{
    m_RendererFlags &= ~kRendererVisible;
    const InstanceID self = GetInstanceID();
    MessageData data;
    SendMessageToGameObject(kMessageOnBecameInvisible, data);
    if (Renderer* alive = PPtr<Renderer>::FromInstanceID(self))
        alive->InvokeObjectEvent(kObjectEventBecameInvisible);
}

// ---- scene membership ---------------------------------------------------------

bool Renderer::ShouldBeInScene() const
{
    const GameObject* go = GetGameObjectPtr();
    return m_Enabled && m_Renderable && go && go->IsActiveInHierarchy();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    // Passes the unchanged value only to have membership evaluated again, as ShouldBeInScene also
    // reads m_Enabled.
    SetRenderable(m_Renderable);
}

// Removal is immediate; an addition is only queued, so IsInScene can still be false after a call
// with true. Nothing happens when the renderer is already where it should be.
void Renderer::SetRenderable(bool renderable)
{
    m_Renderable = renderable;
    const bool should = ShouldBeInScene();
    if (should == IsInScene())
        return;
    if (!should)
    {
        const InstanceID self = GetInstanceID();
        RemoveFromScene();
        // Script code ran inside the invisibility message: it may have destroyed the renderer.
        Renderer* alive = PPtr<Renderer>::FromInstanceID(self);
        if (!alive)
            return;
        alive->m_PendingNode.Unlink();
        alive->InvokeObjectEvent(kObjectEventBecameInvisible);
        return;
    }
    // Additions wait for the next pending-refresh pass.
    if (!m_PendingNode.IsLinked())
        QueueSceneRefresh(true);
}

void Renderer::QueueSceneRefresh(bool queue)
{
    InitListHead(s_PendingRefresh);
    if (!queue)
    {
        m_PendingNode.Unlink();
        return;
    }
    // New entries go to the front, so the latest one queued is refreshed first. A node already at
    // the front stays put, and one that waits elsewhere, even in the deferred list, moves here.
    if (s_PendingRefresh.next != &m_PendingNode)
        m_PendingNode.InsertAfter(s_PendingRefresh);
}

void Renderer::RefreshSceneMembership()
{
    if (ShouldBeInScene())
    {
        AddToScene();
        // If the scene refused the addition, this returns at once because there is no node to
        // update.
        UpdateSceneNode();
    }
    else
        RemoveFromScene();
}

void Renderer::AddToScene()
{
    if (m_SceneHandle != -1)
        return;
    // The scene refuses (-1) while it is locked; a later refresh adds the renderer.
    GetRendererScene().AddRenderer(*this);
}

// This may destroy the renderer through the invisibility message, so callers must not touch
// members afterwards without looking it up again.
void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    // Cleared before the message goes out, so a handler that gets back here finds the renderer
    // already out and returns early.
    m_SceneHandle = -1;
    if (m_RendererFlags & kRendererVisible)
        BecameInvisible();
}

// Sends the scene node everything it mirrors: bounds, the will-render message bit, layer and LOD
// data.
void Renderer::UpdateSceneNode()
{
    if (!IsInScene())
        return;
    RendererScene& scene = GetRendererScene();
    AABB bounds;
    GetWorldBounds(bounds);
    const GameObject* go = GetGameObjectPtr();
    scene.SetNodeBounds(m_SceneHandle, bounds);
    scene.SetNodeVisibilityMessages(m_SceneHandle, go && (go->GetSupportedMessages() & kHasOnWillRenderObject) != 0);
    scene.SetNodeLayer(m_SceneHandle, static_cast<uint32_t>(GetLayer()));
    UpdateSceneLODData();
}

// Tells the scene which levels of the LOD group draw this renderer, one bit per level. A renderer
// listed in levels 0 and 2 gets mask 1 | 4 = 5. Levels from 32 on have no bit and are skipped;
// without a registered group both numbers stay 0.
void Renderer::UpdateSceneLODData()
{
    if (!IsInScene())
        return;
    uint16_t group = 0;
    uint32_t mask = 0;
    if (m_LODGroup && m_LODGroup->GetManagerIndex() >= 0)
    {
        group = static_cast<uint16_t>(m_LODGroup->GetManagerIndex());
        const std::vector<LODEntry>& lods = m_LODGroup->GetLODs();
        for (size_t i = 0; i < lods.size() && i < 32; ++i)
            for (const PPtr<Object>& r : lods[i].renderers)
                if (r.GetInstanceID() == GetInstanceID())
                    mask |= 1u << i;
    }
    GetRendererScene().SetNodeLOD(m_SceneHandle, 0, group, mask);
}

void Renderer::ProcessPendingSceneRefreshes(bool takeDeferred)
{
    InitListHead(s_PendingRefresh);
    InitListHead(s_DeferredRefresh);
    if (takeDeferred)
        SpliceToEnd(s_DeferredRefresh, s_PendingRefresh);
    // Walk a list of our own: a renderer that queues itself again during its refresh lands in
    // the (now empty) pending list and waits in the deferred one, and one that is destroyed
    // during another's refresh simply leaves the walk.
    PendingNode walk;
    walk.next = walk.prev = &walk;
    SpliceToEnd(s_PendingRefresh, walk);
    while (walk.next != &walk)
    {
        PendingNode* node = walk.next;
        // Unlinked before the refresh so that the renderer can queue itself again. The node is not
        // used after the refresh, which may have destroyed its owner.
        node->Unlink();
        node->owner->RefreshSceneMembership();
    }
    // Whatever was queued during the walk waits here until a call with takeDeferred set, so a
    // renderer that requeues itself cannot keep this loop running forever.
    SpliceToEnd(s_PendingRefresh, s_DeferredRefresh);
}

size_t Renderer::GetPendingSceneRefreshCount() { return CountList(s_PendingRefresh); }
size_t Renderer::GetDeferredSceneRefreshCount() { return CountList(s_DeferredRefresh); }

// ---- materials and subsets ----------------------------------------------------

void Renderer::SetMaterialCount(int count)
{
    // A negative or unchanged count is ignored. Growing adds empty slots, and the subset table
    // follows the new size.
    if (count < 0 || static_cast<size_t>(count) == m_Materials.size())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    SyncSubsetIndicesWithMaterials();
    MarkSceneNodeDirty();
}

// The index must already be within the material list; there is no range check, so grow the list
// with SetMaterialCount first.
void Renderer::SetMaterial(int index, InstanceID material)
{
    m_Materials[static_cast<size_t>(index)] = PPtr<Material>::FromInstanceID(material);
    MarkSceneNodeDirty();
}

Material* Renderer::GetMaterialInstance(int index, uint32_t flag)
{
    (void)flag;
    Material* stored = index >= 0 && static_cast<size_t>(index) < m_Materials.size() ? static_cast<Material*>(m_Materials[static_cast<size_t>(index)])
                                                                                       : nullptr;
    Material* instance = Material::GetInstantiatedMaterial(stored, *this);
    // When no new copy came back there is nothing to store, and the slot keeps its material.
    if (!instance || instance == stored)
        return instance;
    // A slot past the end is created first: asking for index 2 with one material grows the list to
    // three and leaves slot 1 empty.
    if (m_Materials.size() < static_cast<size_t>(index) + 1)
        SetMaterialCount(index + 1);
    SetMaterial(index, instance->GetInstanceID());
    return instance;
}

// An empty table stays empty, because emptiness has a meaning of its own: no remapping and no
// static batch. Otherwise the table is cut or extended, and new entries map to themselves, so
// going from 2 to 4 materials adds 2 and 3.
void Renderer::SyncSubsetIndicesWithMaterials()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    MarkSceneNodeDirty();
}

void Renderer::SetSubsetIndex(int materialIndex, int subMeshIndex)
{
    // The first remapping starts from the identity table so the other slots draw as before. With
    // three materials, mapping slot 1 to sub-mesh 5 gives 0, 5, 2.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[static_cast<size_t>(materialIndex)] = static_cast<uint32_t>(subMeshIndex);
    MarkSceneNodeDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with a temporary frees the storage too, which clear() would keep.
    std::vector<uint32_t>().swap(m_SubsetIndices);
    MarkSceneNodeDirty();
}

void Renderer::SetStaticBatchRoot(Transform* root)
{
    m_StaticBatchRoot = PPtr<Transform>(root);
    // The root can decide which transform places the renderer, so the cached matrix must be
    // rebuilt.
    SetTransformDirty();
}

// ---- flag-word settings -------------------------------------------------------

void Renderer::SetCastShadows(int mode) { SetFlagBits(kRendererCastShadowsMask, static_cast<uint32_t>(mode & 3) << kRendererCastShadowsShift); }
void Renderer::SetReceiveShadows(bool on) { SetFlagBits(kRendererReceiveShadows, on ? kRendererReceiveShadows : 0u); }
void Renderer::SetMotionVectors(bool on) { SetFlagBits(kRendererMotionVectors, on ? kRendererMotionVectors : 0u); }
void Renderer::SetLightProbeUsage(int usage)
{
    SetFlagBits(kRendererLightProbeMask, static_cast<uint32_t>(usage & 3) << kRendererLightProbeShift);
}
Transform* Renderer::GetProbeAnchorTransform() const
{
    // Looked up, not loaded.
    return m_ProbeAnchor.GetInstanceID() ? PPtr<Transform>::FromInstanceID(m_ProbeAnchor.GetInstanceID()) : nullptr;
}

void Renderer::SetReflectionProbeUsage(int usage)
{
    SetFlagBits(kRendererReflectionProbeMask, static_cast<uint32_t>(usage & 3) << kRendererReflectionProbeShift);
}

// ---- lightmaps ----------------------------------------------------------------

void Renderer::SetLightmapIndex(int value, int which)
{
    uint16_t stored;
    if (value == -1)
        stored = kLightmapIndexNone;
    else if (value >= 0 && value < 0x10000)
        stored = static_cast<uint16_t>(value);
    else
    {
        stored = kLightmapIndexNone;
        ErrorStringObject(FormatString(kLightmapIndexMessageFormat, 65535).c_str(), GetInstanceID());
    }
    (which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic) = stored;
}

void Renderer::SetLightmapST(const Vector4f& st, int which) { (which == 0 ? m_LightmapST : m_LightmapSTDynamic) = st; }

// ---- sorting ------------------------------------------------------------------

uint32_t Renderer::PackSortingKey(uint16_t layerValue, int16_t order)
{
    // Flipping the top bit of each half makes signed values compare correctly as one unsigned
    // number, with the layer deciding before the order. Layer 0 with order 0 gives 0x80008000 and
    // order -1 gives 0x80007FFF, so the latter sorts lower.
    return (static_cast<uint32_t>(layerValue ^ 0x8000u) << 16) | static_cast<uint32_t>(static_cast<uint16_t>(order + 0x8000));
}

void Renderer::RepackSortingKey() { m_SortingKey = PackSortingKey(m_SortingLayerValue, m_SortingOrder); }

// Turns the stored layer ID into the value used for sorting; ID 0 or a missing tag manager gives
// 0. It does not touch the key, so RepackSortingKey must follow.
void Renderer::UpdateSortingLayerValue()
{
    const TagManager* tags = GetTagManager();
    m_SortingLayerValue = static_cast<uint16_t>(tags && m_SortingLayerID != 0 ? tags->SortingLayerValue(static_cast<uint32_t>(m_SortingLayerID)) : 0);
}

void Renderer::SetSortingLayerID(int32_t id)
{
    if (id == m_SortingLayerID)
        return;
    const TagManager* tags = GetTagManager();
    // ID 0 is the default layer and is accepted without a lookup. A refused ID leaves the present
    // layer in place.
    if (id != 0 && (!tags || !tags->IsValidSortingLayerUniqueID(static_cast<uint32_t>(id))))
    {
        ErrorStringObject(kInvalidSortingLayerMessage, GetInstanceID());
        return;
    }
    m_SortingLayerID = id;
    UpdateSortingLayerValue();
    RepackSortingKey();
}

void Renderer::SetSortingLayerName(const core::string& name)
{
    const TagManager* tags = GetTagManager();
    // An empty name selects ID 0, the default layer.
    const uint32_t id = tags && !name.empty() ? tags->SortingLayerUniqueIDFromName(name) : 0;
    SetSortingLayerID(static_cast<int32_t>(id));
}

core::string Renderer::GetSortingLayerName() const
{
    if (m_SortingLayerID == 0)
        return "Default";
    const TagManager* tags = GetTagManager();
    if (!tags || !tags->IsValidSortingLayerUniqueID(static_cast<uint32_t>(m_SortingLayerID)))
        return "<unknown layer>";
    return tags->SortingLayerNameFromUniqueID(static_cast<uint32_t>(m_SortingLayerID));
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    RepackSortingKey();
}

// ---- property sheet -----------------------------------------------------------

ShaderPropertySheet& Renderer::GetPropertiesForWrite()
{
    if (m_PropertySheet && m_PropertySheet->GetRefCount() == 1)
        return *m_PropertySheet;
    ShaderPropertySheet* sheet = m_PropertySheet ? ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader, *m_PropertySheet)
                                                 : ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    // Released only after the copy above has read from it.
    if (m_PropertySheet)
        m_PropertySheet->Release();
    m_PropertySheet = sheet;
    return *sheet;
}

void Renderer::ClearPropertyBlock()
{
    if (m_PropertySheet)
        m_PropertySheet->Release();
    m_PropertySheet = nullptr;
}

// ---- placement ----------------------------------------------------------------

Transform& Renderer::GetTransformForRendering() const
{
    // An empty subset table marks a renderer that is not statically batched, which uses its own
    // transform. A batched one uses its batch root, then the shared identity transform, and its
    // own transform only if that cannot be made.
    if (m_SubsetIndices.empty())
        return GetComponentTransform();
    if (Transform* root = m_StaticBatchRoot)
        return *root;
    if (Transform* identity = GetIdentityTransform())
        return *identity;
    return GetComponentTransform();
}

const Matrix4x4f& Renderer::GetRenderingLocalToWorldMatrix()
{
    AABB unused;
    // Called for its side effect: it refreshes m_WorldMatrix if the renderer has been marked
    // dirty.
    GetWorldBounds(unused);
    return m_WorldMatrix;
}

void Renderer::SetTransformDirty()
{
    m_TransformDirty = 1;
    MarkSceneNodeDirty();
}

void Renderer::MarkSceneNodeDirty()
{
    // Set even outside the scene, so the next GetWorldBounds recomputes the box; only a renderer
    // with a scene node has to notify the scene.
    m_BoundsDirty = 1;
    if (IsInScene())
        GetRendererScene().SetDirtyBounds(m_SceneHandle);
}

bool IsFiniteAABB(const AABB& aabb)
{
    const float v[6] = {aabb.m_Center.x, aabb.m_Center.y, aabb.m_Center.z, aabb.m_Extent.x, aabb.m_Extent.y, aabb.m_Extent.z};
    for (float f : v)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        // An IEEE float whose exponent bits are all ones is an infinity or a NaN. 1.0f is
        // 0x3F800000 and passes, infinity is 0x7F800000 and fails. Testing bits also works under
        // compiler options that assume NaN never occurs.
        if ((bits & 0x7F800000u) == 0x7F800000u)
            return false;
    }
    return true;
}

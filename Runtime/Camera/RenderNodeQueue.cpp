/*
 * Turns the renderers that culling found visible into render nodes. PrepareRenderNodeQueue walks
 * three lists: the scene's, the global intermediate renderers' and the camera's own. An item goes
 * through its type's job callback or is deferred to a second pass, which uses the type's
 * main-thread callback or AddAsRenderNode. A node may hold a reference on a property sheet, so a
 * queue has to be emptied through Clear, which runs the cleanups. PooledRenderNodeQueue lends
 * queues from a per-thread list and clears them on return.
 */
#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupRenderers.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Cleanup callback that gives back the reference AddAsRenderNode took. Both pointers name the same
// sheet, so both are nulled, and a second call does nothing.
void ReleaseRenderNodeProperties(RenderNodeQueue& queue, size_t index)
{
    RenderNode& node = queue.GetNode(index);
    if (node.propertySheet)
        node.propertySheet->Release();
    node.propertySheet = nullptr;
    node.properties = nullptr;
}

// Takes a snapshot: a matrix or lightmap index changed after this call does not reach the queued
// node. The property sheet is the exception, as it is shared by pointer.
int BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    RenderNode node;
    node.worldMatrix = m_WorldMatrix;
    node.previousWorldMatrix = m_PreviousWorldMatrix;
    GetWorldBounds(node.worldBounds);
    // This default stands when there is no probe manager to resolve the anchor.
    node.probeAnchorBox = node.worldBounds;
    if (const ReflectionProbeManager* probes = GetReflectionProbeManagerIfExists())
        probes->ResolveProbeAnchor(GetProbeAnchorTransform(), node.worldBounds, node.probeAnchorBox, node.probeAnchorIndex, node.probeAnchorImportance);
    node.localBounds = m_LocalAABB;
    node.transformType = m_TransformType;
    node.sortingKey = m_SortingKey;
    node.rendererFlags = m_RendererFlags;
    node.lightmapIndex = m_LightmapIndex;
    node.realtimeLightmapIndex = m_LightmapIndexDynamic;
    node.lightmapST = m_LightmapST;
    node.realtimeLightmapST = m_LightmapSTDynamic;
    node.layer = static_cast<uint32_t>(GetLayer());
    node.lodFade = lodFade;
    node.renderer = this;
    if (GetRendererType() <= 8)
        node.rendererInstanceID = GetRendererInstanceID();
    // Packs both indices into one word with the dynamic one in the upper half: 3 and 1 give
    // 0x00010003.
    node.lightmapIndexWord = static_cast<uint32_t>(m_LightmapIndex) | (static_cast<uint32_t>(m_LightmapIndexDynamic) << 16);
    node.dynamicLightmapST = m_LightmapSTDynamic;
    if (m_PropertySheet)
    {
        // The renderer may go before the queue is cleared: the node keeps the sheet alive.
        m_PropertySheet->AddRef();
        node.propertySheet = m_PropertySheet;
        node.properties = m_PropertySheet;
        node.propertiesHash = m_PropertySheet->GetFullHash();
        node.cleanup = &ReleaseRenderNodeProperties;
    }
    return static_cast<int>(queue.AddNode(std::move(node)));
}

size_t RenderNodeQueue::AddNode(RenderNode&& node)
{
    m_Nodes.push_back(std::move(node));
    return m_Nodes.size() - 1;
}

// Cleanups run while the nodes are still in place, because each one finds its node by index in the
// queue.
void RenderNodeQueue::Clear()
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].cleanup)
            m_Nodes[i].cleanup(*this, i);
    m_Nodes.clear();
    m_CallbackNodes.clear();
    m_ExtraCount = 0;
}

namespace
{
// Spare queues of this thread. Never freed: a thread's last queues live as long as
// the process, like the renderer scene they serve.
thread_local std::vector<RenderNodeQueue*>* t_SpareQueues = nullptr;
} // namespace

// Takes the spare returned last on this thread, or makes a new queue. A lent queue is off the
// spare list, so nested renders each hold their own.
PooledRenderNodeQueue::PooledRenderNodeQueue()
{
    if (t_SpareQueues && !t_SpareQueues->empty())
    {
        m_Queue = t_SpareQueues->back();
        t_SpareQueues->pop_back();
    }
    else
        m_Queue = new RenderNodeQueue();
}

// Empties the queue before parking it, so property sheets are released now and the next borrower
// finds no old nodes. It goes to the list of the thread that runs this destructor; with eight
// spares there already, it is deleted.
PooledRenderNodeQueue::~PooledRenderNodeQueue()
{
    m_Queue->Clear();
    m_Queue->ScratchIndices().clear();
    m_Queue->ScratchDeferred().clear();
    if (!t_SpareQueues)
        t_SpareQueues = new std::vector<RenderNodeQueue*>();
    // A burst of nested renders leaves no more spares than a few.
    if (t_SpareQueues->size() < 8)
        t_SpareQueues->push_back(m_Queue);
    else
        delete m_Queue;
}

// Keeps callback nodes in ascending key order. upper_bound inserts after equal keys, so those stay
// in the order they were added: a new 2 among 1, 2, 2, 5 lands just before the 5.
void RenderNodeQueue::AddCallbackNode(const RenderCallbackNode& node)
{
    auto at = std::upper_bound(m_CallbackNodes.begin(), m_CallbackNodes.end(), node.key,
                               [](int32_t key, const RenderCallbackNode& n) { return key < n.key; });
    m_CallbackNodes.insert(at, node);
}

namespace
{
// RegisterRenderNodeCallbacks fills this by position and takes its parameters in a different
// order, so moving a field means changing the braces there.
struct RenderNodeCallbacks
{
    RenderNodeCreateJobDataFunc createJobData;
    RenderNodeDestroyJobDataFunc destroyJobData;
    RenderNodeMainThreadAddFunc mainThreadAdd;
    RenderNodeJobAddFunc jobAdd;
};
RenderNodeCallbacks s_RenderNodeCallbacks[kRenderNodeCallbackTypeCount];

// The mask keeps the index inside the callback table, and acts as a modulo only while the count is
// a power of two. An empty slot counts as type 0.
int TypeOf(const SceneNode& node) { return node.renderer ? node.renderer->GetRendererType() & (kRenderNodeCallbackTypeCount - 1) : 0; }
} // namespace

const SceneNode& RenderNodeContext::Current() const { return nodes[visible[position]]; }

// Types out of range are ignored, and a later registration replaces the earlier one. A type needs
// both add callbacks to be handled in the job pass.
void RegisterRenderNodeCallbacks(int rendererType, RenderNodeMainThreadAddFunc mainThreadAdd, RenderNodeJobAddFunc jobAdd,
                                 RenderNodeCreateJobDataFunc createJobData, RenderNodeDestroyJobDataFunc destroyJobData)
{
    if (rendererType < 0 || rendererType >= kRenderNodeCallbackTypeCount)
        return;
    s_RenderNodeCallbacks[rendererType] = RenderNodeCallbacks{createJobData, destroyJobData, mainThreadAdd, jobAdd};
}

// Records a position in the filtered visible list, not a node index; PrepareRenderNodeQueue
// translates it once that list has been walked.
void DeferNodeToMainThread(RenderNodeContext& context)
{
    context.deferred->push_back(RenderNodeDeferredItem{static_cast<uint32_t>(context.position), context.list});
}

// Leaves position on the last item deferred, and the caller's loop steps past it: with types 4, 4,
// 4, 7 from position 0, it defers 0 to 2 and the walk resumes at 3.
void AddNodeForMainThread(RenderNodeContext& context)
{
    const int type = TypeOf(context.Current());
    DeferNodeToMainThread(context);
    // The run of following items of the same type goes along, so the job pass skips them.
    while (context.position + 1 < context.visibleCount && TypeOf(context.nodes[context.visible[context.position + 1]]) == type)
    {
        ++context.position;
        DeferNodeToMainThread(context);
    }
}

// Appends to the queue without clearing it first. With nothing visible it returns before the
// projector step. A null lod gives the nodes a fade of 0.
void PrepareRenderNodeQueue(const CullResults& results, RenderNodeQueue& queue, const IntermediateRenderers* cameraRenderers, uint32_t flags,
                            const LODMaskTable* lod)
{
    const size_t total = results.visibleNodes.size() + results.visibleGlobalIntermediate.size() + results.visibleCameraIntermediate.size();
    if (total == 0)
        return;
    queue.SetExtraCount(0);
    struct List
    {
        const dynamic_array<uint32_t>* visible;
        const SceneNode* nodes;
        size_t count;
    };
    const RendererScene& scene = GetRendererScene();
    const IntermediateRenderers& global = GetGlobalIntermediateRenderers();
    const List lists[3] = {
        {&results.visibleNodes, scene.GetNodes(), scene.GetNodeCount()},
        {&results.visibleGlobalIntermediate, global.GetNodes(), global.Size()},
        {&results.visibleCameraIntermediate, cameraRenderers ? cameraRenderers->GetNodes() : nullptr, cameraRenderers ? cameraRenderers->Size() : 0},
    };
    // One block per type for this call, shared by that type's items in all three lists; it stays
    // null for a type without a create callback.
    void* jobData[kRenderNodeCallbackTypeCount] = {};
    for (int t = 0; t < kRenderNodeCallbackTypeCount; ++t)
        if (s_RenderNodeCallbacks[t].createJobData)
            jobData[t] = s_RenderNodeCallbacks[t].createJobData();

    // Job pass (on this thread): each item through its type's job callback.
    std::vector<RenderNodeDeferredItem>& deferred = queue.ScratchDeferred();
    std::vector<uint32_t>& valid = queue.ScratchIndices();
    deferred.clear();
    for (uint32_t l = 0; l < 3; ++l)
    {
        const List& list = lists[l];
        if (!list.nodes)
            continue;
        // Indices the list does not hold (or empty slots) are dropped before the walk.
        valid.clear();
        for (uint32_t index : *list.visible)
            if (index < list.count && list.nodes[index].renderer)
            {
                // A shadow-caster pass leaves out renderers that cast no shadows, whatever their type's callbacks.
                if ((flags & kRenderNodeQueueShadowCasters) && list.nodes[index].renderer->GetShadowCastingModeBits() == 0)
                    continue;
                valid.push_back(index);
            }
        RenderNodeContext context;
        context.queue = &queue;
        context.nodes = list.nodes;
        context.visible = valid.data();
        context.visibleCount = valid.size();
        context.list = l;
        context.deferred = &deferred;
        // Entries before this point already hold node indices, so only later ones are translated
        // below. With valid = 5, 9, 12, position 1 becomes 9. This has to happen before valid is
        // refilled for the next list.
        const size_t firstDeferred = deferred.size();
        for (context.position = 0; context.position < context.visibleCount; ++context.position)
        {
            const int type = TypeOf(context.Current());
            const RenderNodeCallbacks& callbacks = s_RenderNodeCallbacks[type];
            context.jobData = jobData[type];
            context.lodFade = lod ? GetNodeLODFade(context.Current(), *lod) : 0.0f;
            if (callbacks.mainThreadAdd && callbacks.jobAdd)
                callbacks.jobAdd(context);
            else
                AddNodeForMainThread(context);
        }
        // The main-thread pass reads list positions: keep this list's valid indices by value.
        for (size_t d = firstDeferred; d < deferred.size(); ++d)
            deferred[d].position = valid[deferred[d].position];
    }

    // Main-thread pass: the deferred items after the job pass's nodes.
    for (const RenderNodeDeferredItem& item : deferred)
    {
        // The list number is needed along with the index, because the same index means a different
        // renderer in each list.
        const SceneNode& node = lists[item.list].nodes[item.position];
        BaseRenderer& renderer = *node.renderer;
        const RenderNodeCallbacks& callbacks = s_RenderNodeCallbacks[TypeOf(node)];
        const float fade = lod ? GetNodeLODFade(node, *lod) : 0.0f;
        if (callbacks.mainThreadAdd)
            callbacks.mainThreadAdd(queue, renderer, node, fade);
        else if (!(flags & kRenderNodeQueueShadowCasters) || renderer.GetShadowCastingModeBits() != 0)
            renderer.AddAsRenderNode(queue, fade);   // -1: no node, and no gap
    }
    // Projectors are added after the renderer nodes of both passes, and their count is stored
    // apart as the extra count.
    if (flags & kRenderNodeQueueProjectors)
        queue.SetExtraCount(AddProjectorNodes(results.sceneCullParameters.cullingMask, queue));
    // Job data outlives both passes and goes back to the type that created it.
    for (int t = 0; t < kRenderNodeCallbackTypeCount; ++t)
        if (jobData[t] && s_RenderNodeCallbacks[t].destroyJobData)
            s_RenderNodeCallbacks[t].destroyJobData(jobData[t]);
}

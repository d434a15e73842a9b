/*
 * Keeps the render nodes in parallel arrays (nodes, bounds, visibility bits) indexed by
 * SceneHandle, and runs the cull over them. Removal fills the gap with the last node, so handles
 * change and the moved renderer is told its new one. While the scene is locked, adds are refused
 * and removals are queued for ApplyPendingRemovals. A cull refreshes dirty bounds, filters the
 * nodes and reports the survivors through an engine callback, which sets the visibility bits and
 * sends the became-visible messages. AdvanceVisibilityFrame then closes the frame.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererCulling.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"

const char* const kInvalidSceneHandleMessage = "Invalid SceneHandle";

namespace
{
    // The scene's observer of every cull: what survived is visible this frame.
    void OnRendererSceneCulled(void* scene, const SceneCullingParameters*, const uint32_t* indices, size_t count)
    {
        static_cast<RendererScene*>(scene)->NotifyVisible(indices, count);
    }
}

RendererScene::RendererScene()
    : m_PendingRemovals(kMemDynamicArray), m_Nodes(kMemDynamicArray), m_Bounds(kMemDynamicArray), m_Visibility(kMemDynamicArray),
      m_DirtyBounds(kMemDynamicArray)
{
    // The destructor unregisters the same function and pointer pair; otherwise a later cull would
    // call into a destroyed scene.
    GetEngineCallbacks().rendererSceneCulling.Register(&OnRendererSceneCulled, this);
}

RendererScene::~RendererScene() { GetEngineCallbacks().rendererSceneCulling.Unregister(&OnRendererSceneCulled, this); }

SceneHandle RendererScene::AddRenderer(BaseRenderer& renderer)
{
    // The renderer's own handle is left untouched when the add is refused.
    if (IsLocked())
        return -1;
    AABB bounds;
    renderer.GetWorldBounds(bounds);
    renderer.StorePreviousWorldMatrix();
    const SceneHandle handle = AddNode(&renderer, static_cast<uint32_t>(renderer.GetLayer()), bounds);
    renderer.SetSceneHandle(handle);
    return handle;
}

// The three arrays must grow together, because one handle indexes them all.
SceneHandle RendererScene::AddNode(BaseRenderer* renderer, uint32_t layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return static_cast<SceneHandle>(m_Nodes.size() - 1);
}

// Returns the renderer that held the node, or null for a bad handle or a node already emptied by a
// queued removal. Unlocked, the last node takes the freed place: removing handle 1 of five moves
// node 4 to index 1, gives its renderer handle 1 and leaves four nodes.
BaseRenderer* RendererScene::RemoveRenderer(SceneHandle h)
{
    if (h < 0 || static_cast<size_t>(h) >= m_Nodes.size())
    {
        ErrorString(kInvalidSceneHandleMessage);
        return nullptr;
    }
    const size_t index = static_cast<size_t>(h);
    BaseRenderer* removed = m_Nodes[index].renderer;
    if (IsLocked())
    {
        // A second request for the same node while locked must not remove a moved node later.
        if (!m_Nodes[index].pendingRemoval)
            m_PendingRemovals.push_back(h);
        m_Nodes[index].pendingRemoval = 1;
        // The caller may destroy the renderer before the removal is applied: the node forgets it now.
        m_Nodes[index].renderer = nullptr;
        if (removed && removed->GetSceneHandle() == h)
            removed->SetSceneHandle(-1);
        return removed;
    }
    const size_t last = m_Nodes.size() - 1;
    if (index != last)
    {
        m_Nodes[index] = m_Nodes[last];
        m_Bounds[index] = m_Bounds[last];
        m_Visibility[index] = m_Visibility[last];
        // The queue still holds the moved node's old index, so its new one has to be queued as
        // well, or its bounds would stay stale.
        if (m_Nodes[index].boundsDirty)
            m_DirtyBounds.push_back(h);
        if (m_Nodes[index].renderer)
            m_Nodes[index].renderer->SetSceneHandle(h);
    }
    m_Nodes.resize(last);
    m_Bounds.resize(last);
    m_Visibility.resize(last);
    // Reset only if the renderer still points at this node; it may have been given another handle
    // since.
    if (removed && removed->GetSceneHandle() == h)
        removed->SetSceneHandle(-1);
    return removed;
}

void RendererScene::ApplyPendingRemovals()
{
    // Highest first, so that a swap never moves a node still waiting for removal.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // The queue is emptied into a local list first, because RemoveRenderer can append to
    // m_PendingRemovals. With handles 1 and 4 pending out of five nodes, 4 is dropped as the last
    // node, then node 3 moves to 1. In ascending order node 4 would move to 1 and handle 4 would
    // be out of range.
    dynamic_array<SceneHandle> pending;
    pending.swap(m_PendingRemovals);
    for (size_t i = pending.size(); i-- > 0;)
    {
        m_Nodes[static_cast<size_t>(pending[i])].pendingRemoval = 0;
        RemoveRenderer(pending[i]);
    }
}

void RendererScene::SetDirtyBounds(SceneHandle h)
{
    // The flag keeps a node from being queued again while it waits.
    if (h < 0 || static_cast<size_t>(h) >= m_Nodes.size() || m_Nodes[static_cast<size_t>(h)].boundsDirty)
        return;
    m_Nodes[static_cast<size_t>(h)].boundsDirty = 1;
    m_DirtyBounds.push_back(h);
}

void RendererScene::UpdateDirtyBounds()
{
    for (SceneHandle h : m_DirtyBounds)
    {
        // Removals leave old indices in the queue. Those past the end are skipped here, and a
        // repeated one is skipped by the flag, which its first visit cleared.
        if (h < 0 || static_cast<size_t>(h) >= m_Nodes.size())
            continue;
        SceneNode& node = m_Nodes[static_cast<size_t>(h)];
        if (!node.boundsDirty)
            continue;
        if (node.renderer)
            node.renderer->GetWorldBounds(m_Bounds[static_cast<size_t>(h)]);
        node.boundsDirty = 0;
    }
    m_DirtyBounds.clear();
}

void RendererScene::SetNodeLayer(SceneHandle h, uint32_t layer)
{
    if (h >= 0 && static_cast<size_t>(h) < m_Nodes.size())
        m_Nodes[static_cast<size_t>(h)].layer = layer;
}

void RendererScene::SetNodeBounds(SceneHandle h, const AABB& bounds)
{
    if (h < 0 || static_cast<size_t>(h) >= m_Nodes.size())
        return;
    m_Bounds[static_cast<size_t>(h)] = bounds;
    // Clearing the flag makes UpdateDirtyBounds skip an entry already queued, so the bounds set
    // here are not overwritten by the renderer's own.
    m_Nodes[static_cast<size_t>(h)].boundsDirty = 0;
}

void RendererScene::SetNodeVisibilityMessages(SceneHandle h, bool handles)
{
    if (h >= 0 && static_cast<size_t>(h) < m_Nodes.size())
        m_Nodes[static_cast<size_t>(h)].visibilityMessages = handles ? 1 : 0;
}

void RendererScene::SetNodeLOD(SceneHandle h, uint16_t tableIndex, uint16_t groupIndex, uint32_t mask)
{
    if (h < 0 || static_cast<size_t>(h) >= m_Nodes.size())
        return;
    SceneNode& node = m_Nodes[static_cast<size_t>(h)];
    node.lodTableIndex = tableIndex;
    node.lodGroupIndex = groupIndex;
    node.lodMask = mask;
}

void RendererScene::NotifyVisible(const uint32_t* indices, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (indices[i] < m_Visibility.size())
            m_Visibility[indices[i]] |= kVisibleCurrentFrame;
    if (m_DeferMessages == 0)
        SendBecameVisibleMessages();
}

// Deferrals nest: the messages go out when the last one ends, in one pass for the culls made
// meanwhile. A call without an open deferral does nothing.
void RendererScene::EndDeferredVisibilityMessages()
{
    if (m_DeferMessages > 0 && --m_DeferMessages == 0)
        SendBecameVisibleMessages();
}

void RendererScene::SendBecameVisibleMessages()
{
    // The callbacks may try to add or remove renderers, which would resize or reorder the arrays
    // during the walk.
    SetPreventAddRemove(true);
    // Equality picks nodes seen this frame, not seen in the previous one and not yet notified. The
    // sent bit then stops a second cull in the same frame from repeating the message.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Visibility[i] == kVisibleCurrentFrame)
        {
            m_Visibility[i] |= kBecameVisibleSent;
            if (m_Nodes[i].renderer)
                m_Nodes[i].renderer->RendererBecameVisible();
        }
    SetPreventAddRemove(false);
}

// Ends a visibility frame. A node whose sole bit is the previous-frame one was not seen this time
// and is told so. The shift then turns "seen now" into "seen last frame" and drops the other bits,
// so a node seen in two frames running gets no message in the second.
void RendererScene::AdvanceVisibilityFrame()
{
    SetPreventAddRemove(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        if (m_Visibility[i] == kVisiblePreviousFrame && m_Nodes[i].renderer)
            m_Nodes[i].renderer->RendererBecameInvisible();
        m_Visibility[i] = static_cast<uint8_t>((m_Visibility[i] & kVisibleCurrentFrame) << 1);
    }
    SetPreventAddRemove(false);
    ApplyPendingRemovals();
}

void RendererScene::StoreAllPreviousWorldMatrices()
{
    for (SceneNode& node : m_Nodes)
        if (node.renderer)
            node.renderer->StorePreviousWorldMatrix();
}

RendererScene& GetRendererScene()
{
    // Created on first use and not deleted here, so its destructor does not run during static
    // destruction at exit.
    static RendererScene* s_Scene = new RendererScene();
    return *s_Scene;
}

// Appends to visible without clearing it. The cull goes into a temporary array first, since
// Schedule replaces what its outputs held.
void CullNodesAgainstFrustum(const SceneCullingParameters& params, const SceneNode* nodes, const AABB* bounds, size_t count,
                             dynamic_array<uint32_t>& visible)
{
    RendererCullingList list;
    list.nodes = nodes;
    list.bounds = bounds;
    list.count = count;
    dynamic_array<uint32_t> culled(kMemTempJobAlloc);
    dynamic_array<uint32_t>* outputs[1] = {&culled};
    RendererCullingJobs jobs;
    jobs.Schedule(params, &list, outputs, 1);
    jobs.Sync();
    for (uint32_t index : culled)
        visible.push_back(index);
}

void CullRendererScene(RendererScene& scene, CullResults& results)
{
    // Renderers enabled since the last pass join before the bounds are brought up to date.
    Renderer::ProcessPendingSceneRefreshes(false);
    // Must precede the cull, which tests the stored bounds and does not ask the renderers.
    scene.UpdateDirtyBounds();
    results.visibleNodes.clear();
    CullNodesAgainstFrustum(results.sceneCullParameters, scene.GetNodes(), scene.GetBounds(), scene.GetNodeCount(), results.visibleNodes);
    (void)scene;
    GetEngineCallbacks().rendererSceneCulling.Invoke(&results.sceneCullParameters, results.visibleNodes.data(), results.visibleNodes.size());
    if (const ReflectionProbeManager* probes = GetReflectionProbeManagerIfExists())
        probes->CopyCullingData(results.reflectionProbes);
    else
        results.reflectionProbes = ReflectionProbeCullingData();
}

#include "Runtime/Camera/RenderNodeQueue.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"

int BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    RenderNode node;
    node.worldMatrix = m_WorldMatrix;
    node.previousWorldMatrix = m_PreviousWorldMatrix;
    GetWorldBounds(node.worldBounds);
    node.layer = static_cast<uint32_t>(GetLayer());
    node.lodFade = lodFade;
    node.renderer = this;
    return static_cast<int>(queue.AddNode(std::move(node)));
}

size_t RenderNodeQueue::AddNode(RenderNode&& node)
{
    m_Nodes.push_back(std::move(node));
    return m_Nodes.size() - 1;
}

void RenderNodeQueue::Clear()
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Nodes[i].cleanup)
            m_Nodes[i].cleanup(*this, i);
    m_Nodes.clear();
    m_CallbackNodes.clear();
}

void RenderNodeQueue::AddCallbackNode(const RenderCallbackNode& node)
{
    auto at = std::upper_bound(m_CallbackNodes.begin(), m_CallbackNodes.end(), node.key,
                               [](int32_t key, const RenderCallbackNode& n) { return key < n.key; });
    m_CallbackNodes.insert(at, node);
}

void PrepareRenderNodeQueue(const CullResults& results, RenderNodeQueue& queue, const IntermediateRenderers* cameraRenderers)
{
    const size_t total = results.visibleNodes.size() + results.visibleGlobalIntermediate.size() + results.visibleCameraIntermediate.size();
    if (total == 0)
        return;
    auto addAll = [&](const dynamic_array<uint32_t>& visible, const SceneNode* nodes, size_t count) {
        for (uint32_t index : visible)
            if (index < count && nodes[index].renderer)
                nodes[index].renderer->AddAsRenderNode(queue, 0.0f);   // -1: no node, and no gap
    };
    const RendererScene& scene = GetRendererScene();
    addAll(results.visibleNodes, scene.GetNodes(), scene.GetNodeCount());
    const IntermediateRenderers& global = GetGlobalIntermediateRenderers();
    addAll(results.visibleGlobalIntermediate, global.GetNodes(), global.Size());
    if (cameraRenderers)
        addAll(results.visibleCameraIntermediate, cameraRenderers->GetNodes(), cameraRenderers->Size());
}

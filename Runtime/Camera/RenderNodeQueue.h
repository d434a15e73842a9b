#pragma once
// The flat records one camera render draws from: every visible renderer turns
// into a node that the render loops sort and draw without touching the
// renderer again. This engine fills the queue on the calling thread; the
// per-type job callbacks come with the forward path.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/BaseObject.h"

class BaseRenderer;
class RenderNodeQueue;
struct CullResults;

struct RenderNode
{
    Matrix4x4f worldMatrix = Matrix4x4f::identity;
    Matrix4x4f previousWorldMatrix = Matrix4x4f::identity;
    AABB worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint32_t layer = 0;
    float lodFade = 0.0f;
    std::vector<InstanceID> materials;
    std::vector<int32_t> subMeshes;
    // Called once when the queue is cleared.
    void (*cleanup)(RenderNodeQueue& queue, size_t index) = nullptr;
    void* customData = nullptr;
    InstanceID rendererInstanceID = 0;
    BaseRenderer* renderer = nullptr;
};

class RenderNodeQueue
{
public:
    RenderNodeQueue() = default;
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;
    ~RenderNodeQueue() { Clear(); }

    // A new node at the end; its index.
    size_t AddNode(RenderNode&& node);
    void Clear();
    size_t Size() const { return m_Nodes.size(); }
    RenderNode& GetNode(size_t i) { return m_Nodes[i]; }

private:
    std::vector<RenderNode> m_Nodes;
};

// Nodes for the scene's and the intermediate renderers' visible lists of the results.
void PrepareRenderNodeQueue(const CullResults& results, RenderNodeQueue& queue, const class IntermediateRenderers* cameraRenderers);

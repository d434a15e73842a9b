#pragma once
// The flat records one camera render draws from: every visible renderer turns
// into a node that the render loops sort and draw without touching the
// renderer again. The queue is filled on the calling thread, in a job pass
// and a main-thread pass, through per-renderer-type callbacks.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/InlineArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObject.h"

class BaseRenderer;
class RenderNodeQueue;
class ShaderPropertySheet;
struct ChannelAssignments;
struct CullResults;
struct PassRenderContext;

// One entry of a pending batch: a node and the sub-mesh it draws.
struct RenderNodeBatchEntry
{
    uint32_t nodeIndex;
    uint32_t subMesh;
};
struct RenderNodeBatch
{
    const RenderNodeBatchEntry* entries = nullptr;
    uint32_t count = 0;
    bool allowDynamicBatching = false;
    uint64_t reserved = 0;
};
// A node draws itself with the channels of the applied pass; the batch callback
// draws several nodes of one kind in one go.
typedef void (*RenderNodeDrawFunc)(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh);
typedef void (*RenderNodeBatchFunc)(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels);

// Renderer flag word of a node.
enum RenderNodeFlags : uint32_t
{
    kNodeRendererTypeMask = 0x3F,
    kNodeShadowCastingShift = 6,   // 2 bits: 0 off, 1 on, 2 two-sided, 3 shadows only
    kNodeReceiveShadows = 1u << 8,
    kNodeSingleProbe = 1u << 12,
};
enum : uint32_t { kShadowCastingShadowsOnly = 3 };

struct RenderNode
{
    Matrix4x4f worldMatrix = Matrix4x4f::identity;
    Matrix4x4f previousWorldMatrix = Matrix4x4f::identity;
    AABB worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t transformType = 0;
    uint32_t sortingKey = 0x80008000u;
    uint32_t rendererFlags = 0;
    uint16_t lightmapIndex = 0xFFFF;
    uint16_t realtimeLightmapIndex = 0xFFFF;
    Vector4f lightmapST = Vector4f(1, 1, 0, 0);
    Vector4f realtimeLightmapST = Vector4f(1, 1, 0, 0);
    uint32_t layer = 0;
    float lodFade = 0.0f;
    // Per material slot: the material (0 when it is gone) and its sub-mesh.
    InlineArray<InstanceID, 4> materials;
    InlineArray<int32_t, 4> subMeshes;
    uint32_t meshSortNumber = 0;
    uint32_t staticBatchMeshID = 0;
    // Bit 0: may be drawn in a dynamic batch; bit 1: not statically batched.
    uint32_t batchFlags = 0;
    // The renderer's own property block; a renderer's node holds a reference, released by its cleanup.
    class ShaderPropertySheet* propertySheet = nullptr;
    uint16_t canvasOrder = 0;
    uint32_t geometryID = 0;   // the mesh's identifier; 0 none
    float sortingDistanceBias = 0.0f;
    bool oddNegativeScale = false;
    uint16_t probeVolumeIndex = 0xFFFF;
    // A probe baked for this renderer alone (terrain trees): its SH in place of the blend, -1 none.
    int32_t bakedLightProbe = -1;
    // Where reflection probes are looked up: the world bounds, or moved by the renderer's probe
    // anchor; an anchor carrying a cube probe forces that probe's culling index.
    AABB probeAnchorBox = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int16_t probeAnchorIndex = -1;
    int16_t probeAnchorImportance = -1;
    // Content hash of propertySheet, 0 without one: a change breaks a batch.
    uint32_t propertiesHash = 0;
    // The earlier forms of the lightmap, static-batch and property fields, kept while their readers move over.
    uint32_t lightmapIndexWord = 0xFFFFFFFFu;   // static index low 16 bits, real-time high 16
    Vector4f dynamicLightmapST = Vector4f(1, 1, 0, 0);
    int32_t staticBatchID = 0;
    const ShaderPropertySheet* properties = nullptr;
    RenderNodeDrawFunc draw = nullptr;
    RenderNodeDrawFunc drawAlternative = nullptr;
    RenderNodeBatchFunc drawBatch = nullptr;
    uint32_t batchKey = 0;
    // Called once when the queue is cleared.
    void (*cleanup)(RenderNodeQueue& queue, size_t index) = nullptr;
    void* customData = nullptr;
    InstanceID rendererInstanceID = 0;
    BaseRenderer* renderer = nullptr;
};

// A node with its own draw function, run by the render loops at its queue position.
struct RenderCallbackNode
{
    int32_t key = 0;   // render queue
    void (*draw)(RenderNodeQueue& queue, uint32_t callbackIndex, PassRenderContext& context) = nullptr;
    void* userData = nullptr;
};

// An item the job pass leaves to the main-thread pass.
struct RenderNodeDeferredItem
{
    uint32_t position;   // in its visible list
    uint32_t list;       // 0 scene, 1 global intermediate, 2 the camera's intermediate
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
    const RenderNode& GetNode(size_t i) const { return m_Nodes[i]; }
    RenderNode* GetNodes() { return m_Nodes.data(); }

    // Callback nodes, kept in ascending key order (equal keys in insertion order).
    void AddCallbackNode(const RenderCallbackNode& node);
    size_t GetCallbackNodeCount() const { return m_CallbackNodes.size(); }
    const RenderCallbackNode& GetCallbackNode(size_t i) const { return m_CallbackNodes[i]; }

    // Nodes the projectors added after the renderers' ones.
    uint32_t GetExtraCount() const { return m_ExtraCount; }
    void SetExtraCount(uint32_t count) { m_ExtraCount = count; }

    // The queue building's working lists, kept with the queue so that a reused queue
    // builds without allocating.
    std::vector<uint32_t>& ScratchIndices() { return m_ScratchIndices; }
    std::vector<RenderNodeDeferredItem>& ScratchDeferred() { return m_ScratchDeferred; }

private:
    uint32_t m_ExtraCount = 0;
    std::vector<RenderNode> m_Nodes;
    std::vector<RenderCallbackNode> m_CallbackNodes;
    std::vector<uint32_t> m_ScratchIndices;
    std::vector<RenderNodeDeferredItem> m_ScratchDeferred;
};

// A queue taken from this thread's spares for one render and given back cleared with
// its storage: a frame's cameras reuse last frame's queues, and a render nested in
// another (a script rendering a camera) takes a queue of its own.
class PooledRenderNodeQueue
{
public:
    PooledRenderNodeQueue();
    ~PooledRenderNodeQueue();
    PooledRenderNodeQueue(const PooledRenderNodeQueue&) = delete;
    PooledRenderNodeQueue& operator=(const PooledRenderNodeQueue&) = delete;
    RenderNodeQueue& operator*() { return *m_Queue; }
    RenderNodeQueue* operator->() { return m_Queue; }

private:
    RenderNodeQueue* m_Queue;
};

// Per renderer type (the low six bits of a renderer's type byte, 0..15), how its
// visible renderers become nodes: a job pass walks the visible lists and calls the
// type's job callback, which writes nodes or defers items to the main-thread pass,
// which calls the type's main-thread callback (or the renderer's own
// AddAsRenderNode). Main-thread nodes come after the job pass's nodes.
enum : int
{
    kRenderNodeCallbackTypeCount = 16,
};
enum RenderNodeQueueFlags : uint32_t
{
    kRenderNodeQueueProjectors = 1,      // the registered projectors add their nodes after the renderers'
    kRenderNodeQueueShadowCasters = 4,   // the default main-thread add skips renderers that cast no shadows
};
struct SceneNode;
struct RenderNodeContext
{
    RenderNodeQueue* queue = nullptr;
    const SceneNode* nodes = nullptr;     // of the list walked
    const uint32_t* visible = nullptr;    // its visible indices
    size_t visibleCount = 0;
    size_t position = 0;                  // the item being prepared
    uint32_t list = 0;
    float lodFade = 0.0f;
    void* jobData = nullptr;              // the type's per-job data, or null
    std::vector<RenderNodeDeferredItem>* deferred = nullptr;
    const SceneNode& Current() const;
};
typedef void (*RenderNodeJobAddFunc)(RenderNodeContext& context);
// The node's index, or -1 for none.
typedef int (*RenderNodeMainThreadAddFunc)(RenderNodeQueue& queue, BaseRenderer& renderer, const SceneNode& node, float lodFade);
typedef void* (*RenderNodeCreateJobDataFunc)();
typedef void (*RenderNodeDestroyJobDataFunc)(void* data);

// A type out of range is ignored. A job callback is used only with a main-thread one.
void RegisterRenderNodeCallbacks(int rendererType, RenderNodeMainThreadAddFunc mainThreadAdd, RenderNodeJobAddFunc jobAdd,
                                 RenderNodeCreateJobDataFunc createJobData, RenderNodeDestroyJobDataFunc destroyJobData);
// The default job callback: the current item and the following ones of the same
// renderer type go to the main-thread pass (the context moves past them).
void AddNodeForMainThread(RenderNodeContext& context);
// For a job callback that cannot prepare its current item off the main thread.
void DeferNodeToMainThread(RenderNodeContext& context);

// The cleanup of a renderer's node that holds a reference to its property sheet.
void ReleaseRenderNodeProperties(RenderNodeQueue& queue, size_t index);

// Nodes for the scene's and the intermediate renderers' visible lists of the results.
// With a LOD table, each scene renderer's node takes its cross-fade value under it.
void PrepareRenderNodeQueue(const CullResults& results, RenderNodeQueue& queue, const class IntermediateRenderers* cameraRenderers, uint32_t flags = 0,
                            const struct LODMaskTable* lod = nullptr);

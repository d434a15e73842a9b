#pragma once
// The one registry of everything that can be culled: a node per renderer in
// packed arrays (renderers, world bounds, layers, visibility bytes) that culling
// reads instead of walking game objects. Script notifications run with the scene
// locked: removals then wait in a pending list (the node loses its renderer at
// once, so nothing reaches a renderer that is gone) and additions are refused.
// There is no occlusion data in this engine, so every node is dynamic.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"

class BaseRenderer;

typedef int32_t SceneHandle;

struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    int32_t staticIndex = -1;
    uint8_t boundsDirty = 0;
    uint8_t pendingRemoval = 0;
    // Set: never visible.
    uint8_t excluded = 0;
    // The game object handles the visibility messages.
    uint8_t visibilityMessages = 0;
    // LOD data: the LOD table (provider), the group within it and the group levels
    // that list this renderer; mask 0 = not in a LOD group.
    uint16_t lodTableIndex = 0;
    uint16_t lodGroupIndex = 0;
    uint32_t lodMask = 0;
};

enum SceneVisibilityBits : uint8_t
{
    kVisibleCurrentFrame = 1,
    kVisiblePreviousFrame = 2,
    kBecameVisibleSent = 4,
};

extern const char* const kInvalidSceneHandleMessage;

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();

    // -1 without adding while the scene is locked.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    SceneHandle AddNode(BaseRenderer* renderer, uint32_t layer, const AABB& bounds);
    // The renderer that was at the handle; while locked the node waits for ApplyPendingRemovals.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    void SetPreventAddRemove(bool prevent) { m_LockCount += prevent ? 1 : -1; }
    bool IsLocked() const { return m_LockCount > 0; }
    void ApplyPendingRemovals();
    void SetDirtyBounds(SceneHandle handle);
    void UpdateDirtyBounds();
    void SetNodeLayer(SceneHandle handle, uint32_t layer);
    // The renderer's node refresh: bounds (the node leaves the dirty queue), flags and LOD data.
    void SetNodeBounds(SceneHandle handle, const AABB& bounds);
    void SetNodeVisibilityMessages(SceneHandle handle, bool handles);
    void SetNodeLOD(SceneHandle handle, uint16_t tableIndex, uint16_t groupIndex, uint32_t mask);

    // Visibility: culling marks visible indices and tells the renderers that became visible;
    // once per frame the frame advances.
    void NotifyVisible(const uint32_t* indices, size_t count);
    // While a camera renders, what its shadow-caster culls find visible is only marked: the
    // became-visible messages (script code) wait until the render is done, so that nothing
    // the render loop holds can be destroyed under it. Nested renders send at the outermost end.
    void BeginDeferredVisibilityMessages() { ++m_DeferMessages; }
    void EndDeferredVisibilityMessages();
    void AdvanceVisibilityFrame();
    void StoreAllPreviousWorldMatrices();

    size_t GetNodeCount() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const uint8_t* GetVisibilityFlags() const { return m_Visibility.data(); }
    size_t GetStaticObjectCount() const { return 0; }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

private:
    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<SceneHandle> m_DirtyBounds;
    int m_LockCount = 0;
    int m_DeferMessages = 0;

    void SendBecameVisibleMessages();
};

RendererScene& GetRendererScene();

#pragma once
// The base of every renderer component: the material list, the shadow, probe
// and motion-vector settings in the flag word, lightmap indices and tilings,
// the sorting layer and order packed into one key, the static-batching subset
// indices, and the renderer's membership in the renderer scene.
//
// A renderer enters the scene only through the pending-refresh list, which is
// worked off once per frame and by each camera before it culls; it leaves at
// once when it is disabled, made non-renderable or deactivated.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"

class Material;
class Transform;
class LODGroup;

extern const char* const kInvalidSortingLayerMessage;
extern const char* const kLightmapIndexMessageFormat;

class Renderer : public Orvan::Component, public BaseRenderer
{
    ORVAN_DECLARE_OBJECT(Renderer, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(Renderer)
public:
    static void InitializeClass();
    // The hidden transform at the origin that statically batched renderers without their root use.
    static Transform* GetIdentityTransform();
    static void CleanupClass();

    // Object and component operations.
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void ResetToContextDefaults() override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int deactivateOperation) override;
    void SupportedMessagesChanged(uint32_t mask) override;

    // What culling and the node queue see; the node takes the material slots.
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    void GetWorldBounds(AABB& out) override;
    int GetLayer() const override;
    void RendererBecameVisible() override { BecameVisible(); }
    void RendererBecameInvisible() override { BecameInvisible(); }
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    InstanceID GetMaterialID(int index) const override { return m_Materials[static_cast<size_t>(index)].GetInstanceID(); }
    int GetSubsetIndex(int index) const override;
    InstanceID GetRendererInstanceID() const override { return GetInstanceID(); }
    Transform* GetProbeAnchorTransform() const override;

    // Subclass operations.
    virtual void UpdateTransformInfo();
    virtual void UpdateLocalAABB() {}

    void BecameVisible();
    void BecameInvisible();

    // Scene membership.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled != 0; }
    void SetRenderable(bool renderable);
    bool IsRenderable() const { return m_Renderable; }
    bool ShouldBeInScene() const;
    bool IsInScene() const { return m_SceneHandle != -1; }
    void QueueSceneRefresh(bool queue);
    bool IsQueuedForSceneRefresh() const { return m_PendingNode.IsLinked(); }
    virtual void RefreshSceneMembership();
    void AddToScene();
    void RemoveFromScene();
    void UpdateSceneNode();
    void UpdateSceneLODData();
    // Once per frame with true (the deferred renderers join), by each camera before it culls with false.
    static void ProcessPendingSceneRefreshes(bool takeDeferred);
    static size_t GetPendingSceneRefreshCount();
    static size_t GetDeferredSceneRefreshCount();

    // Materials and static-batching subsets.
    void SetMaterialCount(int count);
    void SetMaterial(int index, InstanceID material);
    Material* GetMaterialInstance(int index, uint32_t flag);
    const std::vector<PPtr<Material>>& GetMaterials() const { return m_Materials; }
    void SetSubsetIndex(int materialIndex, int subMeshIndex);
    void ClearSubsetIndices();
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetStaticBatchRoot(Transform* root);

    // Settings in the flag word.
    int GetCastShadows() const { return GetShadowCastingMode(); }
    void SetCastShadows(int mode);
    bool GetReceiveShadows() const { return (m_RendererFlags & kRendererReceiveShadows) != 0; }
    void SetReceiveShadows(bool on);
    bool GetMotionVectors() const { return (m_RendererFlags & kRendererMotionVectors) != 0; }
    void SetMotionVectors(bool on);
    int GetLightProbeUsage() const { return static_cast<int>((m_RendererFlags & kRendererLightProbeMask) >> kRendererLightProbeShift); }
    void SetLightProbeUsage(int usage);
    int GetReflectionProbeUsage() const { return static_cast<int>((m_RendererFlags & kRendererReflectionProbeMask) >> kRendererReflectionProbeShift); }
    void SetReflectionProbeUsage(int usage);
    bool IsVisibleInScene() const { return (m_RendererFlags & kRendererVisible) != 0; }

    // Lightmaps: which 0 static, 1 real-time.
    void SetLightmapIndex(int value, int which);
    void SetLightmapST(const Vector4f& st, int which);

    // Sorting.
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerName(const core::string& name);
    core::string GetSortingLayerName() const;
    void SetSortingOrder(int16_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    static uint32_t PackSortingKey(uint16_t layerValue, int16_t order);

    // Per-renderer shader properties (shared with the nodes that reference them).
    ShaderPropertySheet& GetPropertiesForWrite();
    void ClearPropertyBlock();

    // Placement.
    Transform& GetTransformForRendering() const;
    const Matrix4x4f& GetRenderingLocalToWorldMatrix();
    void SetTransformDirty();
    void MarkSceneNodeDirty();
    bool NeedsTransformUpdate() const { return m_TransformDirty || m_BoundsDirty; }

    // The LOD group that lists this renderer (set and cleared by the group).
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }

    // The node in the pending scene-refresh lists.
    struct PendingNode
    {
        PendingNode* prev = nullptr;
        PendingNode* next = nullptr;
        Renderer* owner = nullptr;
        bool IsLinked() const { return next != nullptr; }
        void Unlink();
        void InsertAfter(PendingNode& where);
    };

protected:
    Renderer(MemoryLabel label, ObjectCreationMode mode, uint32_t rendererType = kRendererNone);
    ~Renderer() override;

    void SetFlagBits(uint32_t mask, uint32_t value) { m_RendererFlags = (m_RendererFlags & ~mask) | (value & mask); }
    void SyncSubsetIndicesWithMaterials();
    void RepackSortingKey();
    void UpdateSortingLayerValue();

    uint8_t m_Enabled = 1;
    bool m_Renderable = true;
    std::vector<PPtr<Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<Transform> m_ProbeAnchor;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    uint16_t m_SortingLayerValue = 0;
    PendingNode m_PendingNode;
    LODGroup* m_LODGroup = nullptr;
};

// A finite box: no float of the six has all exponent bits set.
bool IsFiniteAABB(const AABB& aabb);

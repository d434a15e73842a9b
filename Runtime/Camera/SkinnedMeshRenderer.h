#pragma once
// Draws a mesh deformed by bones and blend shapes. Every frame the visible
// skinned renderers are deformed into their own vertex buffer (in geometry jobs
// on the CPU, or on the GPU when no blend shape is active); the buffer takes
// the place of the mesh's first vertex stream when the node draws. With motion
// vectors the last frame's buffer stays beside it. Bounds come either from the
// bones every frame (update when off screen) or from a stored box relative to
// the root bone.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"

struct SkinMeshInfo;
class GPUSkinPoseBuffer;
class Transform;

extern const char* const kBonesDoNotMatchBindposeMessage;
extern const char* const kBoneInfluencesDoNotMatchBonesMessage;
extern const char* const kBlendShapeIndexOutOfBoundsFormat;


// Preparation flags.
enum SkinPrepareFlags : uint32_t
{
    kSkinKeepOutputBuffer = 1,
    kSkinCPUCopy = 2,
    kSkinAllowGPU = 8,
};

class SkinnedMeshRenderer : public Renderer
{
    ORVAN_DECLARE_OBJECT(SkinnedMeshRenderer, Renderer)
    ORVAN_DECLARE_SERIALIZE(SkinnedMeshRenderer)
public:
    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void Reset() override;
    void Deactivate(int deactivateOperation) override;
    void UpdateTransformInfo() override;
    void GetWorldBounds(AABB& out) override;
    void RefreshSceneMembership() override;
    int AddAsRenderNode(RenderNodeQueue& queue, float lodFade) override;
    void StorePreviousWorldMatrix() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const;
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetBones(const std::vector<InstanceID>& bones);
    std::vector<InstanceID> GetBones() const;
    void SetRootBone(Transform* root);
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    void SetUpdateWhenOffscreen(bool on);
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetSkinnedMotionVectors(bool on) { m_SkinnedMotionVectors = on; }
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float value);
    AABB GetLocalBounds();
    Transform& GetRootTransform() const;
    void UpdateCachedMesh();

    // Influences per vertex: the quality, or the quality level's when 0.
    int GetEffectiveQuality() const;
    // 1 + the last weight index above 0.0001 within the mesh's channels; 0 for none.
    int GetActiveBlendShapeCount() const;
    // Bone world matrices; false without bones (or when none resolves).
    bool GetBoneMatrices(Matrix4x4f* out, int count) const;
    // Root world-to-local x bone world x bind pose, per bone.
    bool GetSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count) const;

    // Skinning: a record for the renderer's current state (null when it cannot skin).
    SkinMeshInfo* PrepareSkin(uint32_t flags);
    // A record for sampling the skinned surface (a particle shape): bone matrices under the given
    // root, the influences and the mesh's vertices; no blend shapes, no skin buffer, nothing
    // scheduled. Null when the renderer cannot skin by bones. The caller runs and frees it.
    SkinMeshInfo* PrepareSkinForSampling(const Matrix4x4f& root);
    // Hands the record to the device: GPU at once, or a CPU geometry job writing the skin buffer.
    void ScheduleSkin(SkinMeshInfo* record);
    // Whether the last scheduled skinning ran on the GPU (bones only, a device with transform
    // feedback, the mesh's first stream holding just position, normal and tangent).
    bool SkinnedOnGPU() const { return m_SkinnedOnGPU; }
    // No cloth, the player setting on and a device that skins on the GPU.
    bool CanUseGPUSkinning() const;
    bool SkinNow();
    // The frame's pass over the visible skinned renderers (pass 1: those without cloth), and the
    // physics step's (pass 0: those with one, skinned at once into their CPU copies and handed to
    // their cloths); out receives the renderers handled.
    static void SkinVisibleRenderers(int pass, std::vector<SkinnedMeshRenderer*>* out = nullptr);

    // The cloth that simulates this renderer (its instance ID, set by physics; 0 for none). Such a
    // renderer skins on the CPU, in the physics step only, and draws what the cloth gives back.
    void SetCloth(InstanceID cloth);
    InstanceID GetCloth() const { return m_ClothID; }
    // Skins at once into the CPU copy and hands it to the cloth as a first frame.
    bool SkinForCloth();
    // The CPU copy's positions in world space (where the cloth simulates); false without a copy.
    bool GetClothPositions(std::vector<Vector3f>& out) const;
    // The CPU copy's normals turned into world space (unit length); false when the layout has none.
    bool GetClothNormals(std::vector<Vector3f>& out) const;
    // The cloth's world positions back into the CPU copy, in the space the renderer draws in.
    void SetClothPositions(const Vector3f* world, size_t count);
    // After the cloth step: each renderer's CPU copy into its skin buffer, bounds from the cloth.
    static void ApplyClothResults(const std::vector<SkinnedMeshRenderer*>& renderers);
    // Who hears that a cloth renderer's vertices were skinned (physics' side, set at start-up).
    using ClothSkinnedFunc = void (*)(SkinnedMeshRenderer& renderer, bool firstFrame);
    static void SetClothSkinnedCallback(ClothSkinnedFunc callback);
    static size_t GetVisibleSkinnedCount();
    // Waits for this renderer's skinning to be written.
    void SyncGeometryFence();

    // Without bone transforms the bones come from the animator of the game object (when the
    // animation module exists): the mesh's bone-name hashes mapped to its skeleton.
    bool BindToAnimator();
    void ReleaseAnimatorLink();
    bool HasAnimatorLink() const { return m_AnimatorID != 0; }
    const std::vector<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    uint16_t GetSkeletonRootIndex() const { return m_SkeletonRootIndex; }

    // The skinned vertices (a holder shared with the nodes that draw them) and last frame's.
    SharedGfxBuffer* GetSkinBuffer() const { return m_SkinBuffer; }
    static VertexBuffer* BufferOf(const SharedGfxBuffer* holder) { return holder ? static_cast<VertexBuffer*>(holder->Get()) : nullptr; }
    SharedGfxBuffer* GetPreviousSkinBuffer() const { return m_PreviousSkinBuffer; }
    bool IsVisible() const { return m_Visible; }
    bool SkinsOnNextDraw() const { return m_SkinOnNextDraw; }

    struct VisibleNode
    {
        VisibleNode* prev = nullptr;
        VisibleNode* next = nullptr;
        SkinnedMeshRenderer* owner = nullptr;
        bool IsLinked() const { return next != nullptr; }
    };

protected:
    ~SkinnedMeshRenderer() override;

private:
    void UpdateVisibleList(bool active);
    bool ComputeBonesBounds(const Matrix4x4f& toSpace, AABB& out) const;
    bool IsSkinnedWithBones() const;
    Orvan::Component* ResolveAnimator() const;
    // Hands the animator's skin-matrix job the renderer's bones; false without a job to make.
    bool ScheduleAnimatorMatrices(Matrix4x4f* out, int count);
    static void OnAnimatorEvent(void* userData, void* sender, int eventKind);
    void ReleaseBuffers();
    bool SkinOnGPU(const SkinMeshInfo& record);

    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinnedMotionVectors = true;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    std::vector<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    bool m_DirtyAABB = true;

    Mesh* m_CachedMesh = nullptr;
    int m_BlendShapeCount = 0;
    bool m_Visible = false;
    bool m_SkinOnNextDraw = false;
    uint32_t m_GeometryFence = 0;
    bool m_AllowGPUSkin = false;
    bool m_SkinnedOnGPU = false;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    SharedGfxBuffer* m_SkinBuffer = nullptr;
    SharedGfxBuffer* m_PreviousSkinBuffer = nullptr;
    MeshUserNode m_MeshNode;
    VisibleNode m_VisibleNode;

    // The animator link (its instance ID; re-resolved on every use) and the fence of the job
    // writing this renderer's matrices from the animator's pose.
    InstanceID m_AnimatorID = 0;
    std::vector<uint16_t> m_SkeletonIndices;
    uint16_t m_SkeletonRootIndex = 0;
    JobFence m_SkinJobFence;

    InstanceID m_ClothID = 0;
    // The skinned vertices for the cloth (mesh stride), and whether the cloth wrote them since.
    std::vector<uint8_t> m_ClothVertices;
    uint32_t m_ClothStride = 0;
    uint32_t m_ClothNormalOffset = 0;
    bool m_ClothHasNormals = false;
    bool m_ClothWritten = false;
    bool RunClothSkin(uint32_t flags);
};

// Installs the skinned renderer queries of the script bindings.
void InstallSkinnedMeshRendererModule();
void UninstallSkinnedMeshRendererModule();

#pragma once
// The canvas components: Canvas owns a tree of user-interface geometry and
// turns the entries of the canvas renderers below it into batches; canvases
// nest, a nested one drawn where its content sits in its parent unless it
// overrides sorting. CanvasRenderer hands a mesh, materials, textures, colour
// and clipping to its canvas; its setters only mark it dirty. CanvasGroup
// fades and gates a subtree.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/UI/CanvasBatch.h"

class Camera;
class Canvas;
class CanvasRenderer;
class Material;
class Mesh;
class RectTransform;
class Texture;
class Transform;
struct CanvasEntryList;

enum CanvasRenderMode : int32_t
{
    kCanvasOverlay = 0,
    kCanvasCameraView = 1,
    kCanvasWorld = 2,
};

enum CanvasRebuildFlags : uint16_t
{
    kCanvasRebuildBatches = 2,
    kCanvasRebuildEntries = 4,
};

struct EntryRegistration
{
    CanvasEntryList* renderData = nullptr;
    CanvasRenderer* renderer = nullptr;
    int32_t entryIndex = -1;
    int32_t slotIndex = -1;
    int32_t absoluteDepth = -1;
    void Reset() { *this = EntryRegistration(); }
};

struct CanvasEntryList
{
    Matrix4x4f rootWorldToLocal = Matrix4x4f::identity;
    std::vector<EntryRegistration*> registrations;
    std::vector<CanvasEntry> entries;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    uint16_t flags = 0;
    // The canvas this data belongs to.
    Canvas* owner = nullptr;
};

// A canvas's batches and the device buffers they draw from. The buffers and the
// draw calls' property sheets are shared with the camera submissions made from
// them: a rebuild replaces a buffer that a submission still holds.
struct CanvasBatchData
{
    CanvasBatchOutput output;
    SharedGfxBuffer* sharedVertexBuffer = nullptr;
    SharedGfxBuffer* sharedIndexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    // One per used draw call, from the pool; the pool owns one reference of each.
    std::vector<ShaderPropertySheet*> drawCallSheets;
    std::vector<ShaderPropertySheet*> sheetPool;
    // The drawing pass's working sheet, kept from frame to frame (one reference, held here).
    ShaderPropertySheet* drawSheet = nullptr;
    size_t vertexCapacity = 0;
    size_t indexCapacity = 0;
    std::vector<uint8_t> uploadVertices, uploadIndices;
    VertexDeclaration* declaration = nullptr;
    int32_t stride = int32_t(sizeof(UIVertex));
    // Rebuilds since creation (for tests: a rebuild is what moving a canvas must not cause).
    uint32_t rebuildCount = 0;
    // The rebuild's jobs; their output goes to the device once they are done.
    CanvasBatchJobs jobs;
    bool uploadPending = false;
};

// The sizes canvases take from the shell: the screen, and displays 1 and above.
struct CanvasHooks
{
    bool (*screenSize)(int& width, int& height) = nullptr;
    int (*displayCount)() = nullptr;
    bool (*displaySize)(int display, int& width, int& height) = nullptr;
};
CanvasHooks& GetCanvasHooks();

class Canvas : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Canvas, Behaviour)
    ORVAN_DECLARE_SERIALIZE(Canvas)
public:
    Canvas(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    virtual void ReleaseBatchData();

    // Hierarchy.
    Canvas* GetParentCanvas() const { return m_Parent; }
    Canvas* GetRootCanvas();
    Canvas* GetSortingOwner();
    const std::vector<Canvas*>& GetChildren() const { return m_Children; }
    std::vector<Canvas*>& GetChildrenForManager() { return m_Children; }
    Canvas* FindParentCanvas();
    void SetParent();
    float GetOrderInParent() const { return m_OrderInParent; }
    void SetOrderInParent(float order) { m_OrderInParent = order; }
    void AddChild(Canvas& child);
    void RemoveChild(Canvas& child);
    void SortChildren();

    // Values, own and effective.
    int32_t GetOwnRenderMode() const { return m_RenderMode; }
    int32_t GetRenderMode();
    Camera* GetCamera();
    InstanceID GetCameraInstanceID() const { return m_Camera; }
    float GetScaleFactor() { return GetRootCanvas()->m_ScaleFactor; }
    float GetReferencePixelsPerUnit() { return GetRootCanvas()->m_ReferencePixelsPerUnit; }
    bool GetPixelPerfect();
    int32_t GetTargetDisplay() { return GetRootCanvas()->m_TargetDisplay; }
    int32_t GetOwnTargetDisplay() const { return m_TargetDisplay; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    int16_t GetOwnSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingOrder() { return GetSortingOwner()->m_SortingOrder; }
    int32_t GetSortingLayerID() { return GetSortingOwner()->m_SortingLayerID; }
    int16_t GetOwnSortingLayerValue() const { return m_SortingLayerValue; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    float GetSortingBucketNormalizedSize() { return GetRootCanvas()->m_SortingBucketNormalizedSize; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }

    // Setters of the script API.
    void SetRenderMode(int32_t mode);
    void SetCamera(InstanceID camera);
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    void SetOverrideSorting(bool value);
    void SetSortingOrder(int32_t value);
    void SetSortingLayerID(int32_t id);
    void SetPlaneDistanceForLoad(float value) { m_PlaneDistance = value; }
    void SetPixelPerfectForLoad(bool value)
    {
        m_PixelPerfect = value;
        CountAsSnapping(value);
    }
    void SetOverridePixelPerfectForLoad(bool value) { m_OverridePixelPerfect = value; }
    void SetTargetDisplayForLoad(int8_t value) { m_TargetDisplay = value; }
    void SetSortingBucketNormalizedSizeForLoad(float value) { m_SortingBucketNormalizedSize = value; }

    // Root rect sizing and camera placement.
    static void UpdateCanvasRectTransform(Canvas& canvas, bool placeInFrontOfCamera);
    static void PlaceInFrontOfCamera(Canvas& canvas, uint32_t& changedMask);
    Matrix4x4f GetOverlayProjection();

    MinMaxAABB GetHierarchyBounds();
    void MarkHierarchyBoundsDirty();
    void RecomputeRootMatrix();
    void SetFlagsUp(uint16_t flags);
    // Sets RebuildEntries on this canvas and its ancestors up to the first whose entry list is not empty.
    void SetRebuildEntriesUpToFilled();

    CanvasEntryList& GetRenderData() { return m_RenderData; }
    // Waits for the batch jobs first: what they write is read only after them.
    CanvasBatchData& GetBatchData();
    // Waits for the batch jobs of this canvas (helping on this thread). Whatever
    // changes the entries calls it first, as the jobs read them.
    void WaitForCanvasJobs();
    // The camera submissions made from this canvas's batches.
    IntermediateUserList& GetSubmissions() { return m_Submissions; }
    // The effective alpha of the canvas groups over this canvas.
    float ComputeCanvasAlpha();

    void OnTransformChanged(uint32_t mask);
    void OnCanvasHierarchyChanged();
    // Its renderers take the moves marked in its tree since it last looked (before they sync).
    void TakeRendererMoves();

protected:
    ~Canvas() override;

private:
    void ApplyOverrideSorting();
    void BroadcastHierarchyChanged();
    void BroadcastDimensionsChanged();
    void RefreshSortingLayerValue();
    // Pixel snapping needs a renderer's move at once: while a snapping canvas exists, moves are messages.
    void CountAsSnapping(bool snapping);

    int32_t m_RenderMode = kCanvasWorld;
    InstanceID m_Camera = 0;
    CanvasEntryList m_RenderData;
    CanvasBatchData m_BatchData;
    Canvas* m_Parent = nullptr;
    float m_OrderInParent = -1.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    bool m_PixelPerfect = false;
    bool m_OverridePixelPerfect = false;
    bool m_ReceivesEvents = true;
    float m_PlaneDistance = 100.0f;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;
    bool m_OverrideSorting = false;
    MinMaxAABB m_HierarchyBounds;
    bool m_HierarchyBoundsDirty = true;
    float m_SortingBucketNormalizedSize = 0.0f;
    float m_AppliedPlaneDistance = 100.0f;
    bool m_AppliedPixelPerfect = false;
    bool m_CountedAsSnapping = false;
    uint64_t m_SeenMarkStamp = 0;
    bool m_AppliedOverrideSorting = false;
    float m_AppliedBucketSize = 0.0f;
    int16_t m_SortingLayerValue = 0;
    std::vector<Canvas*> m_Children;
    IntermediateUserList m_Submissions;
};

// Lets go of a canvas's buffers and property sheets.
void ReleaseCanvasBatchBuffers(CanvasBatchData& batchData);
// Puts a finished rebuild's geometry into the canvas's device buffers.
void UploadCanvasBatches(CanvasBatchData& batchData);

// Dirty bits of a canvas renderer.
enum CanvasRendererDirty : uint16_t
{
    kDirtyBounds = 0x001,
    kDirtyMatrix = 0x002,
    kDirtyLocalBounds = 0x004,
    kDirtyMaterials = 0x008,
    kDirtyClipping = 0x010,
    kDirtyMesh = 0x020,
    kDirtyColor = 0x040,
    kDirtyGroupAlpha = 0x080,
    kDirtyEntryIndex = 0x100,
    kDirtyCull = 0x200,
    kDirtyWhileInactive = 0x400,
    kDirtyRebuild = 0x800,
};

extern const char* const kCanvasMaterialIndexMessage;

class CanvasRenderer : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT(CanvasRenderer, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(CanvasRenderer)
public:
    CanvasRenderer(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    void WillDestroyComponent() override;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetAlpha(float alpha);
    void EnableRectClipping(const Vector4f& rect);
    void DisableRectClipping();
    void SetCull(bool cull);
    bool GetCull() const { return m_Cull; }
    void SetHasPopInstruction(bool value);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    void SetMaterialCount(int count);
    int GetMaterialCount() const { return int(m_Materials.size()); }
    void SetMaterial(Material* material, int index);
    void SetPopMaterialCount(int count);
    int GetPopMaterialCount() const { return int(m_PopMaterials.size()); }
    void SetPopMaterial(Material* material, int index);
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    // The geometry block the renderer holds (shared with the mesh it was given); null without one.
    const SharedMeshData* GetMeshData() const { return m_Mesh; }
    // SetMesh for a renderer refilled often: the block it held is kept as a spare rather than
    // freed, and TakeSpareMeshData hands it back (for the next fill to reuse its storage) once
    // nothing else holds it; null otherwise. SetMesh and Clear drop the spare.
    void SetMeshKeepingSpare(Mesh* mesh);
    SharedMeshData* TakeSpareMeshData();
    void Clear();
    // Moved since it last synced: by its dirty bits or a move its transform's slot holds for it.
    bool GetHasMoved() const;
    int32_t GetAbsoluteDepth() const { return m_Main.renderData ? m_Main.absoluteDepth : -1; }

    // The canvas side. The canvas is looked up again by its instance ID: it may have been
    // destroyed since the renderer last met it.
    Canvas* GetCanvas() const;
    void SetCanvas(Canvas* canvas);
    uint16_t GetDirtyBits() const { return m_Dirty; }
    void MarkDirty(uint16_t bits);
    EntryRegistration& GetMainRegistration() { return m_Main; }
    EntryRegistration& GetPopRegistration() { return m_Pop; }
    void SetCanvasTransformChanged() { m_CanvasTransformChanged = true; }
    // The moves its transform's slot holds for it, acted on as the change messages would have been.
    void TakeUnreadMoves();
    void Register(CanvasEntryList& data, bool pop);
    static void Unregister(EntryRegistration& registration);
    void Sync();

    void OnTransformChanged(uint32_t mask);

protected:
    ~CanvasRenderer() override;

private:
    void UpdateContributions();

    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    SharedMeshData* m_Mesh = nullptr;
    SharedMeshData* m_SpareMesh = nullptr;
    MinMaxAABB m_LocalBounds;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<int32_t> m_Materials;
    std::vector<int32_t> m_PopMaterials;
    int32_t m_Texture = 0;
    int32_t m_AlphaTexture = 0;
    Vector4f m_TexelSize = Vector4f(0, 0, 0, 0);
    bool m_AlphaOnly = false;
    uint16_t m_Dirty = 0;
    bool m_Cull = false;
    bool m_Clipping = false;
    Vector4f m_ClipRect = Vector4f(0, 0, 0, 0);
    bool m_HasPopInstruction = false;
    Canvas* m_Canvas = nullptr;
    InstanceID m_CanvasInstanceID = 0;
    int32_t m_VertexContribution = 0;
    int32_t m_IndexContribution = 0;
    bool m_CanvasTransformChanged = false;
    EntryRegistration m_Main;
    EntryRegistration m_Pop;
};

class CanvasGroup : public Behaviour
{
    ORVAN_DECLARE_OBJECT(CanvasGroup, Behaviour)
    ORVAN_DECLARE_SERIALIZE(CanvasGroup)
public:
    CanvasGroup(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    static void InitializeClass();

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void AddToManager() override { Notify(); }
    void RemoveFromManager() override { Notify(); }

    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float value);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool value);
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value);
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroupsForLoad(bool value) { m_IgnoreParentGroups = value; }
    void Notify();

    // The product of the enabled groups' alphas from start up to (not including) stop.
    static float GetGroupAlpha(Transform* start, Transform* stop, float inherited);

protected:
    ~CanvasGroup() override {}

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The nearest Canvas of a game object, itself included, whatever its state.
Canvas* FindNearestCanvas(GameObject* go);

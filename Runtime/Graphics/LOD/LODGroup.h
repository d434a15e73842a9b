#pragma once
// A game object's levels of detail: up to eight entries, each with the screen-relative
// height at which it hands over to the next, its cross-fade width and its renderers.
// An active group is registered with the LOD group manager, which keeps its world
// reference point, size and per-level thresholds and works out, per camera, the
// active level mask and fade of every group. The renderer module claims the
// listed renderers through the group's renderer hooks.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"

enum
{
    kMaximumLODLevels = 8,
};

struct LODEntry
{
    float screenRelativeHeight = 0.0f;
    float fadeTransitionWidth = 0.0f;
    std::vector<PPtr<Object>> renderers;

    static const char* GetTypeString() { return "LOD"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LODGroup : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT(LODGroup, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(LODGroup)
public:
    LODGroup(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}

    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(int deactivateOperation) override;
    void ResetToContextDefaults() override;

    int32_t GetFadeMode() const { return m_FadeMode; }
    void SetFadeMode(int32_t mode);
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading; }
    void SetAnimateCrossFading(bool on);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // The world reference point and size its manager entry is made from.
    void GetWorldReference(Vector3f& point, float& size) const;
    // Re-registers a registered group (after its values or its transform changed).
    void Refresh();
    // Renderers this group claimed at its registration, by instance ID.
    const std::vector<InstanceID>& GetClaimedRenderers() const { return m_Claimed; }
    void ForgetClaimedRenderer(InstanceID renderer);

    // Replaces the entries (at most eight are kept, heights and widths clamped to
    // 0..1) and recomputes the bounds.
    void SetLODArray(const std::vector<LODEntry>& entries);
    const std::vector<LODEntry>& GetLODs() const { return m_LODs; }
    size_t GetLODCount() const { return m_LODs.size(); }

    // The bounds come from the renderers through the renderer module; without one
    // they stay as stored.
    void RecalculateBounds();
    typedef bool (*BoundsCalculator)(LODGroup& group, Vector3f& localReferencePoint, float& size);
    static void SetBoundsCalculator(BoundsCalculator calculator);
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    float GetSize() const { return m_Size; }

    // The group's place in the manager, -1 while it is not registered.
    int GetManagerIndex() const { return m_ManagerIndex; }
    uint32_t GetForcedLODMask() const;
    void SetForcedLODMask(uint32_t mask);

protected:
    ~LODGroup() override;

private:
    friend class LODGroupManager;
    void Register();
    void Unregister();

    Vector3f m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Size = 1.0f;
    int32_t m_FadeMode = 0;
    bool m_AnimateCrossFading = false;
    std::vector<LODEntry> m_LODs;
    bool m_Enabled = true;
    int m_ManagerIndex = -1;
    std::vector<InstanceID> m_Claimed;
};

// What the renderer module does for a group: claim a renderer (false, with the group
// that holds it, when another group already has it), add a level bit to a claimed
// renderer's scene mask, and let a renderer go. A renderer not alive is not claimed.
struct LODGroupRendererHooks
{
    bool (*claim)(InstanceID renderer, LODGroup& group, int level, LODGroup** holder) = nullptr;
    void (*release)(InstanceID renderer, LODGroup& group) = nullptr;
    // The renderer's name for messages.
    const char* (*rendererName)(InstanceID renderer) = nullptr;
};
LODGroupRendererHooks& GetLODGroupRendererHooks();

extern const char* const kRendererInTwoLODGroupsMessage;   // "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s')."
extern const char* const kAnimatedCrossFadeDisabledMessage; // "Animated Cross-fading is disabled for LODGroups with %d LODs."

struct LODGroupEntry
{
    Vector3f worldReferencePoint = Vector3f(0, 0, 0);
    float worldSize = 0.0f;
    float cullThreshold = 0.0f;
    int32_t lodCount = 0;
    float thresholds[kMaximumLODLevels] = {};
    float fades[kMaximumLODLevels] = {};
    LODGroup* group = nullptr;
    uint32_t forcedMask = 0;
};

// What a camera's culling hands the manager.
struct CameraLODParameters
{
    InstanceID camera = 0;
    Vector3f position = Vector3f(0, 0, 0);
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
};

// The registered groups (entry 0 a placeholder, so indices start at 1) and the
// per-camera level masks and fades. Main thread.
class LODGroupManager
{
public:
    LODGroupManager();
    int Add(LODGroup& group);
    void Remove(LODGroup& group);
    // Entries, the placeholder included.
    size_t GetGroupCount() const { return m_Groups.size(); }
    const LODGroupEntry& GetEntry(int index) const { return m_Groups[static_cast<size_t>(index)]; }
    uint32_t GetForcedLODMask(int index) const;
    void SetForcedLODMask(int index, uint32_t mask);
    void UpdateGroupEntry(int index, LODGroup& group, const Vector3f& point, float size);

    void SetLODBias(float bias) { m_LODBias = bias; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }
    float GetFadeDuration() const { return m_FadeDuration; }

    // The camera's masks and fades, one per entry; a second update within 1 ms returns them unchanged.
    void UpdateForCamera(const CameraLODParameters& camera, double now, float deltaTime, const uint8_t*& masks, const float*& fades, size_t& count);
    // The camera's masks as its last update left them, without a new step; false when it has no state.
    bool FindCameraMasks(InstanceID camera, const uint8_t*& masks, size_t& count) const;
    // The same, with the fade per group that the masks' cross-fades have reached.
    bool FindCameraMasks(InstanceID camera, const uint8_t*& masks, const float*& fades, size_t& count) const;
    void RemoveCamera(InstanceID camera);
    void PurgeCameraStates(double now);
    size_t GetCameraStateCount() const { return m_CameraStates.size(); }

    static void SelectLOD(const LODGroupEntry& entry, int maximumLevel, uint8_t startMask, float metric, float fadeStep, uint8_t& mask, float& fade);
    // A renderer's cross-fade value from its group's mask and fade and its own level mask.
    static float GetLODFade(uint8_t groupMask, float groupFade, uint32_t rendererMask);

private:
    struct CameraState
    {
        InstanceID camera = 0;
        double lastUpdate = -1.0e30;
        std::vector<uint8_t> masks;
        std::vector<float> fades;
    };
    std::vector<LODGroupEntry> m_Groups;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
    float m_FadeDuration = 0.5f;
    std::vector<CameraState> m_CameraStates;
};
LODGroupManager& GetLODGroupManager();

#pragma once
// A game object's levels of detail: up to eight entries, each with the screen-relative
// height at which it hands over to the next, its cross-fade width and its renderers.
// An active group is registered with the LOD group manager, which keeps its forced
// level mask.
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
    std::vector<LODEntry> m_LODs;
    int m_ManagerIndex = -1;
};

// The registered groups and their forced level masks.
class LODGroupManager
{
public:
    int Add(LODGroup& group);
    void Remove(LODGroup& group);
    size_t GetGroupCount() const { return m_Groups.size(); }
    uint32_t GetForcedLODMask(int index) const;
    void SetForcedLODMask(int index, uint32_t mask);

private:
    struct Slot
    {
        LODGroup* group;
        uint32_t forcedMask;
    };
    std::vector<Slot> m_Groups;
};
LODGroupManager& GetLODGroupManager();

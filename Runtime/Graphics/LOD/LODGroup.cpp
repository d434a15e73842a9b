#include "Runtime/Graphics/LOD/LODGroup.h"

#include <algorithm>

#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
LODGroup::BoundsCalculator s_BoundsCalculator = nullptr;

float ClampLODFraction(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

template <class TransferFunction>
void LODEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    transfer.Transfer(renderers, "renderers");
}

template <class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    SettingsVector3 point{m_LocalReferencePoint.x, m_LocalReferencePoint.y, m_LocalReferencePoint.z};
    transfer.Transfer(point, "m_LocalReferencePoint");
    m_LocalReferencePoint = Vector3f(point.x, point.y, point.z);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_LODs, "m_LODs");
    if constexpr (TransferFunction::kIsReading)
    {
        // Stored files may hold more levels or values out of range.
        if (m_LODs.size() > kMaximumLODLevels)
            m_LODs.resize(kMaximumLODLevels);
        for (LODEntry& e : m_LODs)
        {
            e.screenRelativeHeight = ClampLODFraction(e.screenRelativeHeight);
            e.fadeTransitionWidth = ClampLODFraction(e.fadeTransitionWidth);
        }
    }
}
ORVAN_IMPLEMENT_SERIALIZE(LODGroup)

LODGroup::~LODGroup()
{
    Unregister();
}

void LODGroup::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    const GameObject* go = GetGameObjectPtr();
    if (go && go->IsActiveInHierarchy())
        Register();
}

void LODGroup::Deactivate(int deactivateOperation)
{
    Unregister();
    Super::Deactivate(deactivateOperation);
}

void LODGroup::Register()
{
    if (m_ManagerIndex < 0)
        m_ManagerIndex = GetLODGroupManager().Add(*this);
}

void LODGroup::Unregister()
{
    if (m_ManagerIndex >= 0)
        GetLODGroupManager().Remove(*this);
}

void LODGroup::SetLODArray(const std::vector<LODEntry>& entries)
{
    m_LODs.assign(entries.begin(), entries.begin() + std::min<size_t>(entries.size(), kMaximumLODLevels));
    for (LODEntry& e : m_LODs)
    {
        e.screenRelativeHeight = ClampLODFraction(e.screenRelativeHeight);
        e.fadeTransitionWidth = ClampLODFraction(e.fadeTransitionWidth);
    }
    // A forced level beyond the new count would force nothing.
    if (m_ManagerIndex >= 0 && (GetForcedLODMask() >> m_LODs.size()) != 0)
        SetForcedLODMask(0);
    RecalculateBounds();
}

void LODGroup::SetBoundsCalculator(BoundsCalculator calculator)
{
    s_BoundsCalculator = calculator;
}

void LODGroup::RecalculateBounds()
{
    Vector3f point;
    float size = 0.0f;
    if (s_BoundsCalculator && s_BoundsCalculator(*this, point, size))
    {
        m_LocalReferencePoint = point;
        m_Size = size;
    }
}

uint32_t LODGroup::GetForcedLODMask() const
{
    return m_ManagerIndex >= 0 ? GetLODGroupManager().GetForcedLODMask(m_ManagerIndex) : 0;
}

void LODGroup::SetForcedLODMask(uint32_t mask)
{
    if (m_ManagerIndex >= 0)
        GetLODGroupManager().SetForcedLODMask(m_ManagerIndex, mask);
}

int LODGroupManager::Add(LODGroup& group)
{
    m_Groups.push_back({&group, 0});
    return static_cast<int>(m_Groups.size()) - 1;
}

void LODGroupManager::Remove(LODGroup& group)
{
    const int index = group.m_ManagerIndex;
    group.m_ManagerIndex = -1;
    if (index < 0 || static_cast<size_t>(index) >= m_Groups.size() || m_Groups[static_cast<size_t>(index)].group != &group)
        return;
    // The last group takes the freed place.
    m_Groups[static_cast<size_t>(index)] = m_Groups.back();
    m_Groups.pop_back();
    if (static_cast<size_t>(index) < m_Groups.size())
        m_Groups[static_cast<size_t>(index)].group->m_ManagerIndex = index;
}

uint32_t LODGroupManager::GetForcedLODMask(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Groups.size() ? m_Groups[static_cast<size_t>(index)].forcedMask : 0;
}

void LODGroupManager::SetForcedLODMask(int index, uint32_t mask)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Groups.size())
        m_Groups[static_cast<size_t>(index)].forcedMask = mask;
}

LODGroupManager& GetLODGroupManager()
{
    static LODGroupManager manager;
    return manager;
}

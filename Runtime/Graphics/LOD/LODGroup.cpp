/*
 * Chooses, for each camera, which detail level of a registered group shows and how far a
 * cross-fade between two levels has come. Active groups register with one shared manager, which
 * turns world size and level heights into thresholds, while hooks claim the listed renderers. A
 * camera update compares one metric per group with those thresholds and writes a level mask and a
 * fade, from which a renderer's own fade value is worked out. Group entries and the cameras' mask
 * and fade arrays share one index, so they must keep the same length. An entry is a snapshot that
 * Refresh makes anew.
 */
#include "Runtime/Graphics/LOD/LODGroup.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

// Takes the renderer's name, the group being registered and the group that already holds the
// renderer, in that order.
const char* const kRendererInTwoLODGroupsMessage = "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').";
const char* const kAnimatedCrossFadeDisabledMessage = "Animated Cross-fading is disabled for LODGroups with %d LODs.";

namespace
{
LODGroup::BoundsCalculator s_BoundsCalculator = nullptr;

// With heights and widths in 0..1, the fade start h + width * (previous - h) in UpdateGroupEntry
// stays between a level's height and the one before it.
float ClampLODFraction(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Each hook may be null, so Register, Unregister and Remove test a hook before calling it.
LODGroupRendererHooks s_LODRendererHooks;

// Fade parameters that are tags by their bit pattern.
const uint32_t kWithinLODFadeBits = 0x80000000u;
// As floats these tags are tiny negative numbers, so they fail the w > 0 test that marks a real
// fade width. This one lets a level fade in from the next level only; the one below lets it fade
// in from the previous level too.
const uint32_t kAnimatedFadeBits = 0x80000001u;
const uint32_t kAnimatedFadeNextBits = 0x80000003u;
// Tags must be compared as bits: as a float 0x80000000 is -0.0, which equals an ordinary 0. The
// copy through memcpy avoids the undefined behaviour of a pointer cast.
uint32_t LODFloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float LODBitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
bool IsAnimatedTag(float f)
{
    const uint32_t b = LODFloatBits(f);
    return b == kAnimatedFadeBits || b == kAnimatedFadeNextBits;
}

int CountLODBits(uint32_t v)
{
    // Each pass clears the lowest set bit, so 12 goes to 8, then to 0, and gives 2.
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

// Moves a timed fade one step towards level bit b. True means mask and fade were set; false leaves
// both untouched and the caller switches to b at once, as when no time passes, b already stands
// alone or a level was skipped. The fade belongs to the lower of the two bits. With step 0.25,
// going from mask 1 to b = 2 gives mask 3 with fade 1, 0.75, 0.5 and 0.25, then mask 2 with fade
// 0.
bool AnimateLODFade(uint32_t tag, uint8_t b, uint8_t& mask, float& fade, float step)
{
    if (step <= 0.0f)
        return false;
    if (tag == kAnimatedFadeNextBits)
    {
        const uint8_t previous = static_cast<uint8_t>(b >> 1);
        if (mask == previous)
        {
            mask = static_cast<uint8_t>(b | previous);
            fade = 1.0f;
            return true;
        }
        // Also taken when the camera turns round in mid-fade: the pair of bits is the same, so the
        // fade goes on from its present value instead of starting again.
        if (mask == (b | previous))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                mask = b;
                fade = 0.0f;
            }
            return true;
        }
    }
    // For the last level this is the bit one past the levels, which SelectLOD leaves in the mask
    // of a culled group, so a group coming back into range fades in from nothing.
    const uint8_t next = static_cast<uint8_t>((b << 1) & 0xFF);
    if (mask == next)
    {
        mask = static_cast<uint8_t>(b | next);
        fade = 0.0f;
        return true;
    }
    // Here b is the lower bit, so its fade rises from 0 to 1, the reverse of the case above.
    if (mask == (b | next))
    {
        fade += step;
        if (fade >= 1.0f)
        {
            mask = b;
            fade = 0.0f;
        }
        return true;
    }
    return false;
}
} // namespace

LODGroupRendererHooks& GetLODGroupRendererHooks() { return s_LODRendererHooks; }

namespace
{
// Only names the stored reference "PPtr<Renderer>": the renderer classes live in the camera
// module, and a level's references are never followed here.
struct LODRendererClassName
{
    static const char* GetClassStringStatic() { return "Renderer"; }
};

// A level's renderer as stored: a record of one reference.
struct LODRenderer
{
    PPtr<LODRendererClassName> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

// Reads, writes and remaps a level's renderers through their stored records.
template <class TransferFunction>
void TransferLODRenderers(TransferFunction& transfer, std::vector<PPtr<Object>>& renderers)
{
    std::vector<LODRenderer> stored(renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i)
        stored[i].renderer = PPtr<LODRendererClassName>::FromInstanceID(renderers[i].GetInstanceID());
    transfer.Transfer(stored, "renderers");
    renderers.resize(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        renderers[i] = PPtr<Object>::FromInstanceID(stored[i].renderer.GetInstanceID());
}

// A level as version 1 stored it, with a fade mode of its own.
struct LODStruct50
{
    float screenRelativeHeight = 0.0f;
    int32_t fadeMode = 0;
    float fadeTransitionWidth = 0.0f;
    std::vector<PPtr<Object>> renderers;

    static const char* GetTypeString() { return "LODStruct50"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeMode, "fadeMode");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        TransferLODRenderers(transfer, renderers);
    }
};
} // namespace

template <class TransferFunction>
void LODEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    TransferLODRenderers(transfer, renderers);
}

template <class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    SettingsVector3 point{m_LocalReferencePoint.x, m_LocalReferencePoint.y, m_LocalReferencePoint.z};
    transfer.Transfer(point, "m_LocalReferencePoint");
    m_LocalReferencePoint = Vector3f(point.x, point.y, point.z);
    transfer.Transfer(m_Size, "m_Size");
    // Must come before the levels: for version 1 data the mode taken from the first level
    // overwrites what this line left.
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    transfer.Align();
    bool readOldLevels = false;
    if constexpr (TransferFunction::kIsReadingByTypeTree)
        if (transfer.StoredVersionAtMost(1))
        {
            // Version 1 kept a fade mode per level; the group takes the first level's, its two
            // modes numbered the other way round.
            readOldLevels = true;
            std::vector<LODStruct50> old;
            transfer.Transfer(old, "m_LODs");
            // If the field was not read, the levels already held stay as they are; readOldLevels
            // is set all the same, so m_LODs is not transferred a second time below.
            if (transfer.DidReadLastField())
            {
                m_LODs.resize(old.size());
                for (size_t i = 0; i < old.size(); ++i)
                {
                    m_LODs[i].screenRelativeHeight = old[i].screenRelativeHeight;
                    m_LODs[i].fadeTransitionWidth = old[i].fadeTransitionWidth;
                    m_LODs[i].renderers = std::move(old[i].renderers);
                }
                if (!old.empty() && old[0].fadeMode == 1)
                    m_FadeMode = 2;
                else if (!old.empty() && old[0].fadeMode == 2)
                    m_FadeMode = 1;
            }
        }
    if (!readOldLevels)
        transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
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
    // The manager's entry holds a plain pointer to this group, so it must be gone before the
    // memory is.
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

void LODGroup::ResetToContextDefaults()
{
    Super::ResetToContextDefaults();
    m_LODs.clear();
    for (float h : {0.6f, 0.3f, 0.1f})
    {
        LODEntry e;
        e.screenRelativeHeight = h;
        m_LODs.push_back(e);
    }
}

// Without a game object or transform the local values stand for world ones. Otherwise the size
// grows by the largest absolute scale axis: size 2 under scale (1, -3, 2) gives 6.
void LODGroup::GetWorldReference(Vector3f& point, float& size) const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* t = go ? go->GetTransform() : nullptr;
    if (!t)
    {
        point = m_LocalReferencePoint;
        size = m_Size;
        return;
    }
    point = t->GetLocalToWorldMatrix().MultiplyPoint3(m_LocalReferencePoint);
    const Vector3f s = t->GetLossyScale();
    size = m_Size * std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
}

// Does nothing when already registered. The index is set before the first claim, so a claim hook
// can read it from the group.
void LODGroup::Register()
{
    if (m_ManagerIndex >= 0)
        return;
    // A disabled group holds the placeholder: its renderers are claimed and never drawn.
    m_ManagerIndex = m_Enabled ? GetLODGroupManager().Add(*this) : 0;
    m_Claimed.clear();
    for (size_t i = 0; i < m_LODs.size(); ++i)
        for (const PPtr<Object>& r : m_LODs[i].renderers)
        {
            const InstanceID id = r.GetInstanceID();
            if (id == 0 || !s_LODRendererHooks.claim)
                continue;
            LODGroup* holder = nullptr;
            // A renderer listed in several levels is claimed once for each, but stands only once
            // in m_Claimed, so Unregister releases it once.
            const bool claimedBefore = std::find(m_Claimed.begin(), m_Claimed.end(), id) != m_Claimed.end();
            if (s_LODRendererHooks.claim(id, *this, static_cast<int>(i), &holder))
            {
                if (!claimedBefore)
                    m_Claimed.push_back(id);
            }
            else if (holder && holder != this)
            {
                const char* name = s_LODRendererHooks.rendererName ? s_LODRendererHooks.rendererName(id) : "";
                WarningStringObject(FormatString(kRendererInTwoLODGroupsMessage, name, GetName(), holder->GetName()).c_str(), id);
            }
        }
}

void LODGroup::Unregister()
{
    if (m_ManagerIndex < 0)
        return;
    // The loop runs over a copy, so a release hook that calls ForgetClaimedRenderer cannot upset
    // it.
    const std::vector<InstanceID> claimed = m_Claimed;
    m_Claimed.clear();
    if (s_LODRendererHooks.release)
        for (InstanceID id : claimed)
            s_LODRendererHooks.release(id, *this);
    // Index 0 is the shared placeholder of disabled groups and has no entry of its own to remove.
    if (m_ManagerIndex > 0)
        GetLODGroupManager().Remove(*this);
    m_ManagerIndex = -1;
}

// The new entry may get another index, and it starts with no forced mask and with mask and fade 0
// for every camera, so a running fade is cut short. A caller that wants to keep the forced mask
// must save it first, as SetLODArray does.
void LODGroup::Refresh()
{
    if (m_ManagerIndex < 0)
        return;
    Unregister();
    Register();
}

// After this, neither Unregister nor a move inside the manager calls a hook for the renderer. The
// last ID fills the gap, so the list has no fixed order; an unknown ID changes nothing.
void LODGroup::ForgetClaimedRenderer(InstanceID renderer)
{
    const auto it = std::find(m_Claimed.begin(), m_Claimed.end(), renderer);
    if (it == m_Claimed.end())
        return;
    *it = m_Claimed.back();
    m_Claimed.pop_back();
}

void LODGroup::SetFadeMode(int32_t mode)
{
    m_FadeMode = mode;
    Refresh();
}

void LODGroup::SetAnimateCrossFading(bool on)
{
    m_AnimateCrossFading = on;
    Refresh();
}

void LODGroup::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    Refresh();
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
    const uint32_t forced = GetForcedLODMask();
    // Must precede Refresh, which builds the manager entry from the point and size set here.
    RecalculateBounds();
    Refresh();
    // The shift leaves only bits beyond the new levels. With two levels, mask 2 gives 0 and is put
    // back, while mask 4 gives 1 and is dropped.
    if (m_ManagerIndex > 0 && (forced >> m_LODs.size()) == 0)
        SetForcedLODMask(forced);
}

void LODGroup::SetBoundsCalculator(BoundsCalculator calculator)
{
    s_BoundsCalculator = calculator;
}

// The results go through locals, so a calculator that returns false leaves the stored point and
// size alone.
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

LODGroupManager::LODGroupManager() : m_Groups(1) {}

// Each camera's arrays grow together with m_Groups. The push may move their storage, so pointers
// handed out by UpdateForCamera or FindCameraMasks must not be kept across it.
int LODGroupManager::Add(LODGroup& group)
{
    Vector3f point;
    float size;
    group.GetWorldReference(point, size);
    m_Groups.emplace_back();
    const int index = static_cast<int>(m_Groups.size()) - 1;
    UpdateGroupEntry(index, group, point, size);
    for (CameraState& c : m_CameraStates)
    {
        c.masks.push_back(0);
        c.fades.push_back(0.0f);
    }
    return index;
}

void LODGroupManager::Remove(LODGroup& group)
{
    const int index = group.m_ManagerIndex;
    // Cleared even when the checks below find no matching entry; those checks stop a stale index
    // from removing another group's entry.
    group.m_ManagerIndex = -1;
    if (index <= 0 || static_cast<size_t>(index) >= m_Groups.size() || m_Groups[static_cast<size_t>(index)].group != &group)
        return;
    // The last entry takes the freed place, and its renderers' scene entries follow it.
    const size_t last = m_Groups.size() - 1;
    // With entries 0 to 3, removing 1 moves entry 3 to place 1 and leaves three. Its masks and
    // fades move too, so the moved group's running fades go on, and its forced mask goes along
    // inside the entry.
    m_Groups[static_cast<size_t>(index)] = m_Groups[last];
    m_Groups.pop_back();
    for (CameraState& c : m_CameraStates)
    {
        c.masks[static_cast<size_t>(index)] = c.masks[last];
        c.fades[static_cast<size_t>(index)] = c.fades[last];
        c.masks.pop_back();
        c.fades.pop_back();
    }
    if (static_cast<size_t>(index) < m_Groups.size())
        if (LODGroup* moved = m_Groups[static_cast<size_t>(index)].group)
        {
            moved->m_ManagerIndex = index;
            // Claims again only what the moved group really holds, so a renderer it failed to get
            // before is not asked for now. The hook gets a null holder here and must accept it.
            if (s_LODRendererHooks.claim)
                for (size_t i = 0; i < moved->m_LODs.size(); ++i)
                    for (const PPtr<Object>& r : moved->m_LODs[i].renderers)
                        if (std::find(moved->m_Claimed.begin(), moved->m_Claimed.end(), r.GetInstanceID()) != moved->m_Claimed.end())
                            s_LODRendererHooks.claim(r.GetInstanceID(), *moved, static_cast<int>(i), nullptr);
        }
}

// Rebuilds the whole entry from the group's present values; only the forced mask outlives it.
// Camera masks and fades are not touched.
void LODGroupManager::UpdateGroupEntry(int index, LODGroup& group, const Vector3f& point, float size)
{
    LODGroupEntry& e = m_Groups[static_cast<size_t>(index)];
    const uint32_t forced = e.forcedMask;
    e = LODGroupEntry();
    e.forcedMask = forced;
    e.worldReferencePoint = point;
    e.worldSize = size;
    e.group = &group;
    const std::vector<LODEntry>& lods = group.GetLODs();
    e.lodCount = static_cast<int32_t>(std::min<size_t>(lods.size(), kMaximumLODLevels));
    const int fadeMode = group.GetFadeMode();
    // In mode 2 the levels before the last fade within themselves and only the last cross-fades:
    // four levels give 3. In other modes it is 0, so a nonzero mode lets all levels cross-fade.
    const int exempt = fadeMode == 2 ? std::max(0, e.lodCount - 1) : 0;
    bool animate = group.GetAnimateCrossFading();
    // A timed fade-out needs a bit beyond the last level, and eight levels already fill the byte.
    if (animate && e.lodCount == kMaximumLODLevels)
    {
        WarningStringObject(FormatString(kAnimatedCrossFadeDisabledMessage, static_cast<int>(kMaximumLODLevels)).c_str(), group.GetInstanceID());
        animate = false;
    }
    for (int i = 0; i < e.lodCount; ++i)
    {
        const float h = lods[static_cast<size_t>(i)].screenRelativeHeight;
        // Height and distance are inverse, so the threshold is the metric at which the group has
        // shrunk to h: size 2 and h 0.5 give 4. A height of 0 is never reached, so that level has
        // no far end.
        e.thresholds[i] = h > 0.0f ? size / h : std::numeric_limits<float>::infinity();
        e.fades[i] = 0.0f;
        if (std::fabs(size) > 0.000001f)
        {
            if (i >= exempt && fadeMode != 0)
            {
                if (animate)
                    e.fades[i] = LODBitsFloat(i == exempt ? kAnimatedFadeBits : kAnimatedFadeNextBits);
                else if (lods[static_cast<size_t>(i)].fadeTransitionWidth > 0.00001f)
                {
                    const float previous = i == 0 ? 1.0f : lods[static_cast<size_t>(i - 1)].screenRelativeHeight;
                    // The width of the fade zone, in metric units, just before the threshold. Size
                    // 1, h 0.5, previous height 1 and transition 0.5 give 2 - 1 / 0.75, about
                    // 0.67, so the fade runs from metric 1.33 to 2.
                    e.fades[i] = e.thresholds[i] - size / (h + lods[static_cast<size_t>(i)].fadeTransitionWidth * (previous - h));
                }
            }
            else if (i < exempt && fadeMode == 2)
                e.fades[i] = LODBitsFloat(kWithinLODFadeBits);
        }
        // Also replaces the infinity of a level with height 0, so a group of size 0 is culled at
        // any distance.
        if (size == 0.0f)
            e.thresholds[i] = 0.0f;
        e.cullThreshold = std::max(e.cullThreshold, e.thresholds[i]);
    }
}

uint32_t LODGroupManager::GetForcedLODMask(int index) const
{
    return index > 0 && static_cast<size_t>(index) < m_Groups.size() ? m_Groups[static_cast<size_t>(index)].forcedMask : 0;
}

void LODGroupManager::SetForcedLODMask(int index, uint32_t mask)
{
    if (index > 0 && static_cast<size_t>(index) < m_Groups.size())
        m_Groups[static_cast<size_t>(index)].forcedMask = mask;
}

// Picks the levels for one group and camera. On entry mask and fade must hold that camera's last
// result, because timed fades carry on from them; startMask must be the bit of maximumLevel.
void LODGroupManager::SelectLOD(const LODGroupEntry& e, int maximumLevel, uint8_t startMask, float metric, float step, uint8_t& mask, float& fade)
{
    // A forced mask wins over distance, so the group shows even past its cull threshold.
    if (e.forcedMask != 0)
    {
        mask = static_cast<uint8_t>(e.forcedMask);
        fade = 0.0f;
        return;
    }
    if (maximumLevel >= e.lodCount || metric >= e.cullThreshold)
    {
        // A culled group with timed fades ends on the bit beyond its levels, not on 0, so the way
        // back can be told and faded. With three levels the mask goes from 4 to 12, then to 8, a
        // bit that stands for none of them.
        if (e.lodCount > 0 && IsAnimatedTag(e.fades[e.lodCount - 1]))
        {
            const uint8_t last = static_cast<uint8_t>(1u << (e.lodCount - 1));
            const uint8_t beyond = static_cast<uint8_t>((1u << e.lodCount) & 0xFF);
            if (step > 0.0f && mask == last)
            {
                mask = static_cast<uint8_t>(last | beyond);
                fade = 1.0f;
                return;
            }
            if (step > 0.0f && mask == (last | beyond))
            {
                fade -= step;
                if (fade > 0.0f)
                    return;
            }
            mask = beyond;
            fade = 0.0f;
            return;
        }
        mask = 0;
        fade = 0.0f;
        return;
    }
    uint8_t b = startMask;
    // Levels finer than maximumLevel are skipped, and b moves along with i. The first threshold
    // beyond the metric wins, which relies on heights that fall from level to level.
    for (int i = maximumLevel; i < e.lodCount; ++i, b = static_cast<uint8_t>(b << 1))
    {
        if (!(e.thresholds[i] > metric))
            continue;
        const float w = e.fades[i];
        const uint32_t bits = LODFloatBits(w);
        if (w > 0.0f)
        {
            if (e.thresholds[i] - metric < w)
            {
                // The fade is this level's share and falls to 0 at the threshold. With threshold 2
                // and width 0.67, metric 1.8 gives 0.3. On a last level below the eighth, the
                // second bit belongs to no level, so the group fades out to nothing.
                mask = static_cast<uint8_t>(b | (b << 1));
                fade = (e.thresholds[i] - metric) / w;
            }
            else
            {
                mask = b;
                fade = 0.0f;
            }
        }
        else if (bits == kWithinLODFadeBits)
        {
            // Level 0 starts where the group fills the screen height, at metric = size / 1. The
            // fade runs from 0 there to 1 at the threshold: size 1 and threshold 2 give 0.5 at
            // metric 1.5. Nearer than that it is negative, which GetLODFade turns into 0.
            const float base = i == 0 ? e.worldSize : e.thresholds[i - 1];
            mask = b;
            fade = e.thresholds[i] != base ? (metric - base) / (e.thresholds[i] - base) : 0.0f;
        }
        else if (IsAnimatedTag(w))
        {
            if (!AnimateLODFade(bits, b, mask, fade, step))
            {
                mask = b;
                fade = 0.0f;
            }
        }
        else
        {
            mask = b;
            fade = 0.0f;
        }
        return;
    }
    mask = 0;
    fade = 0.0f;
}

// The pointers returned lead into the camera's own arrays. A new camera starts with all masks 0,
// so its groups take their levels at once, without a timed fade.
void LODGroupManager::UpdateForCamera(const CameraLODParameters& camera, double now, float deltaTime, const uint8_t*& masks, const float*& fades,
                                      size_t& count)
{
    CameraState* state = nullptr;
    for (CameraState& c : m_CameraStates)
        if (c.camera == camera.camera)
            state = &c;
    if (!state)
    {
        m_CameraStates.emplace_back();
        state = &m_CameraStates.back();
        state->camera = camera.camera;
        state->masks.assign(m_Groups.size(), 0);
        state->fades.assign(m_Groups.size(), 0.0f);
    }
    count = m_Groups.size();
    masks = state->masks.data();
    fades = state->fades.data();
    // The pointers are already set, so a second cull at the same moment gets the same result and
    // does not step the fades twice.
    if (now - state->lastUpdate < 0.001)
        return;
    state->lastUpdate = now;
    const float bias = m_LODBias > 0.0f ? m_LODBias : 1.0f;
    // The metric is the height visible at the group's distance, divided by the bias. A 60 degree
    // view gives k = 1.155, so at distance 10 the metric is 11.55, past the threshold 10 of a size
    // 1 group with height 0.1. Bias 2 halves it to 5.77, which keeps that level. An orthographic
    // view has the same metric at any distance.
    const float k = camera.orthographic ? 2.0f * camera.orthographicSize / bias : 2.0f * std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f) / bias;
    // The part of a whole fade this update covers: 0.1 s of a 0.5 s duration gives 0.2. A duration
    // of 0 finishes a fade in one step.
    const float step = m_FadeDuration > 0.0f ? deltaTime / m_FadeDuration : 1.0f;
    const uint8_t start = static_cast<uint8_t>(m_MaximumLODLevel >= 7 ? 128 : 1u << std::max(0, m_MaximumLODLevel));
    // Disabled groups share index 0, so this slot must stay 0 to keep their renderers undrawn.
    state->masks[0] = 0;
    state->fades[0] = 0.0f;
    for (size_t i = 1; i < m_Groups.size(); ++i)
    {
        const LODGroupEntry& e = m_Groups[i];
        float metric = k;
        if (!camera.orthographic)
        {
            const Vector3f d = e.worldReferencePoint - camera.position;
            metric = k * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        SelectLOD(e, m_MaximumLODLevel, start, metric, step, state->masks[i], state->fades[i]);
    }
}

bool LODGroupManager::FindCameraMasks(InstanceID camera, const uint8_t*& masks, size_t& count) const
{
    const float* fades = nullptr;
    return FindCameraMasks(camera, masks, fades, count);
}

// Only reads, so no fade moves on. The pointers are borrowed from the camera's state; for an
// unknown camera they are null and count is 0.
bool LODGroupManager::FindCameraMasks(InstanceID camera, const uint8_t*& masks, const float*& fades, size_t& count) const
{
    for (const CameraState& c : m_CameraStates)
        if (c.camera == camera)
        {
            masks = c.masks.data();
            fades = c.fades.data();
            count = c.masks.size();
            return true;
        }
    masks = nullptr;
    fades = nullptr;
    count = 0;
    return false;
}

void LODGroupManager::RemoveCamera(InstanceID camera)
{
    m_CameraStates.erase(std::remove_if(m_CameraStates.begin(), m_CameraStates.end(), [&](const CameraState& c) { return c.camera == camera; }),
                         m_CameraStates.end());
}

// Drops cameras not updated for longer than one fade. One that comes back later starts afresh,
// without a timed fade.
void LODGroupManager::PurgeCameraStates(double now)
{
    m_CameraStates.erase(
        std::remove_if(m_CameraStates.begin(), m_CameraStates.end(), [&](const CameraState& c) { return now - c.lastUpdate > m_FadeDuration; }),
        m_CameraStates.end());
}

// A positive result is a cross-fade share, a negative one the fade within a single level, and 0
// means no fade.
float LODGroupManager::GetLODFade(uint8_t groupMask, float groupFade, uint32_t rendererMask)
{
    if (rendererMask == 0)
        return 0.0f;
    const int bits = CountLODBits(groupMask);
    if (bits == 1)
        return groupFade < 0.0f ? 0.0f : -groupFade;
    // A renderer in both levels of a pair stays fully drawn while they change. Three or more bits,
    // as a forced mask may hold, have no pair to fade between.
    if ((groupMask & rendererMask) == groupMask || bits >= 3 || bits == 0)
        return 0.0f;
    // Isolates the lowest set bit, which owns the group's fade; the other level gets the rest.
    // Mask 6 with fade 0.3 gives 0.3 to a renderer of level bit 2 and 0.7 to one of bit 4.
    const uint32_t lower = groupMask & (~static_cast<uint32_t>(groupMask) + 1u);
    const float v = (rendererMask & lower) ? groupFade : 1.0f - groupFade;
    // Keeps the share off 0, which would read as no fade, and off exactly 0.5 and 1: a fade of 1
    // becomes 0.9999, and 0.5 becomes 0.4999.
    return v <= 0.5f ? std::clamp(v, 0.0001f, 0.4999f) : std::clamp(v, 0.5001f, 0.9999f);
}

LODGroupManager& GetLODGroupManager()
{
    static LODGroupManager manager;
    return manager;
}

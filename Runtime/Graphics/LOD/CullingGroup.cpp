/*
 * Tracks which bounding spheres a camera sees and which distance band they fall in, and reports
 * changes to a script callback. A state byte holds the band in its low seven bits plus the
 * kCullingGroupVisible flag. UpdateCullingGroups first recomputes the states of all listed groups,
 * then sends events for the groups that target the given camera. An event is due where states
 * differs from previousStates, which holds what was last reported. Handlers run in the middle of
 * the second phase and may create or destroy groups, so the list is checked again around those
 * calls.
 */
#include "Runtime/Graphics/LOD/CullingGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtr.h"

class CullingGroup
{
public:
    // Position in SceneCullingGroups, kept current so that removal needs no search.
    int listIndex = -1;
    InstanceID targetCamera = 0;
    const float* spheres = nullptr;   // 4 per sphere: the caller's, or ownedSpheres
    int capacity = 0;                 // how many spheres the array holds
    std::vector<float> ownedSpheres;
    // Both arrays have one entry per active sphere and must be resized together. Their length is
    // the sphere count, which may be lower than capacity.
    std::vector<uint8_t> states, previousStates;
    // Used when referenceTransform is 0 or no longer resolves to a Transform.
    float reference[3] = {0, 0, 0};
    InstanceID referenceTransform = 0;
    std::vector<float> thresholds;   // squared distances, ascending
    // When false, spheres past the last threshold are reported as not visible even if they are
    // inside the planes.
    bool keepBeyondLast = false;
    void* scriptObject = nullptr;
};

namespace
{
std::vector<CullingGroup*>& SceneCullingGroups()
{
    // Never destroyed: groups freed during shutdown still take themselves out.
    static std::vector<CullingGroup*>* groups = new std::vector<CullingGroup*>();
    return *groups;
}

CullingGroupEventSink s_CullingGroupSink = nullptr;

void CullingGroupBands(CullingGroup& g, const float (&reference)[3], size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
    {
        const float* s = &g.spheres[i * 4];
        const float dx = s[0] - reference[0], dy = s[1] - reference[1], dz = s[2] - reference[2];
        // Squared centre distance less squared radius, so no square root is needed. A sphere of
        // radius 2 at distance 10 gives 100 - 4 = 96; with distances 5 and 10, stored as 25 and
        // 100, it lands in band 1. A reference point inside the sphere gives a negative value and
        // band 0.
        const float d = dx * dx + dy * dy + dz * dz - s[3] * s[3];
        uint8_t band = 0;
        for (float t : g.thresholds)
            if (d > t)
                ++band;
        // Replaces the whole byte, which also drops the visible flag, so CullingGroupVisibility
        // has to run after this. The cap keeps the band within its seven bits.
        g.states[i] = static_cast<uint8_t>(std::min<int>(band, 0x7F));
    }
}

void CullingGroupVisibility(CullingGroup& g, size_t first, size_t count, const float (*planes)[4], int planeCount)
{
    for (size_t i = first; i < first + count; ++i)
    {
        const float* s = &g.spheres[i * 4];
        bool visible = true;
        // A sphere is hidden once it lies wholly behind one plane: with radius 2, a signed
        // distance of -1.5 passes and -2.5 fails. This assumes unit-length normals that point
        // inwards. With no planes, every sphere is visible.
        for (int p = 0; p < planeCount && visible; ++p)
            visible = planes[p][0] * s[0] + planes[p][1] * s[1] + planes[p][2] * s[2] + planes[p][3] >= -s[3];
        g.states[i] = visible ? static_cast<uint8_t>(g.states[i] | kCullingGroupVisible) : static_cast<uint8_t>(g.states[i] & ~kCullingGroupVisible);
    }
}

void SendCullingGroupChanges(CullingGroup& g, bool visibleOnly, std::vector<CullingGroupEvent>& events)
{
    events.clear();
    for (size_t i = 0; i < g.states.size(); ++i)
    {
        const uint8_t current = g.states[i];
        if (current == g.previousStates[i] || (visibleOnly && !(current & kCullingGroupVisible)))
            continue;
        events.push_back(CullingGroupEvent{static_cast<int32_t>(i), g.previousStates[i], current, {0, 0}});
        // Recorded before the sink runs and even when none is set, so a later pass does not report
        // the same change again.
        g.previousStates[i] = current;
    }
    // The sink is called even when the list is empty. It may destroy the group, so g must not be
    // touched after this call.
    if (s_CullingGroupSink)
        s_CullingGroupSink(g.scriptObject, events.data(), static_cast<int>(events.size()));
}
} // namespace

CullingGroup* CreateCullingGroup()
{
    CullingGroup* group = new CullingGroup();
    group->listIndex = static_cast<int>(SceneCullingGroups().size());
    SceneCullingGroups().push_back(group);
    return group;
}

void DestroyCullingGroup(CullingGroup* group)
{
    if (!group)
        return;
    std::vector<CullingGroup*>& groups = SceneCullingGroups();
    const int index = group->listIndex;
    if (index >= 0 && static_cast<size_t>(index) < groups.size() && groups[static_cast<size_t>(index)] == group)
    {
        // The last group fills the gap, so removal is quick but does not keep order: removing
        // index 1 of 4 moves the group from index 3 to 1. If the group is itself last, it is
        // assigned to itself and then popped.
        groups[static_cast<size_t>(index)] = groups.back();
        groups[static_cast<size_t>(index)]->listIndex = index;
        groups.pop_back();
    }
    delete group;
}

size_t GetSceneCullingGroupCount()
{
    return SceneCullingGroups().size();
}

void SetCullingGroupSpheres(CullingGroup& group, const float* spheres, int count)
{
    count = std::max(0, count);
    // Takes a copy, so the caller's array is not needed after this call.
    group.ownedSpheres.assign(spheres, spheres + static_cast<size_t>(count) * 4);
    SetCullingGroupSphereArray(group, group.ownedSpheres.data(), count);
}

// Keeps the pointer without copying, so the array must outlive its use by the group and later
// updates see changes made to it. Resetting both state arrays makes spheres start hidden in band
// 0, and one that stays so raises no event.
void SetCullingGroupSphereArray(CullingGroup& group, const float* spheres, int count)
{
    count = spheres ? std::max(0, count) : 0;
    // The private copy is dropped unless it is the array being set, as when SetCullingGroupSpheres
    // calls this.
    if (spheres != group.ownedSpheres.data())
        group.ownedSpheres.clear();
    group.spheres = spheres;
    group.capacity = count;
    group.states.assign(static_cast<size_t>(count), 0);
    group.previousStates.assign(static_cast<size_t>(count), 0);
}

void SetCullingGroupSphereCount(CullingGroup& group, int count)
{
    // Limits the count to what the array holds: with a capacity of 100, asking for 250 gives 100.
    // Capacity itself stays, so a lowered count can be raised again; spheres that come back start
    // from state 0.
    count = std::clamp(count, 0, group.capacity);
    group.states.resize(static_cast<size_t>(count), 0);
    group.previousStates.resize(static_cast<size_t>(count), 0);
}

int GetCullingGroupSphereCount(const CullingGroup& group) { return static_cast<int>(group.states.size()); }

void SetCullingGroupTargetCamera(CullingGroup& group, InstanceID camera) { group.targetCamera = camera; }

InstanceID GetCullingGroupTargetCamera(const CullingGroup& group) { return group.targetCamera; }

void SetCullingGroupReferenceTransform(CullingGroup& group, InstanceID transform) { group.referenceTransform = transform; }

void SetCullingGroupReferencePoint(CullingGroup& group, float x, float y, float z)
{
    group.reference[0] = x;
    group.reference[1] = y;
    group.reference[2] = z;
}

// A null array or a count of zero removes the bands. The old band bits must then be cleared here,
// because UpdateCullingGroups does not compute bands for a group without thresholds.
void SetCullingGroupDistances(CullingGroup& group, const float* distances, int count, bool keepBeyondLast)
{
    group.thresholds.clear();
    for (int i = 0; distances && i < count; ++i)
        group.thresholds.push_back(distances[i] * distances[i]);
    group.keepBeyondLast = keepBeyondLast;
    // Without bands every sphere is in band 0.
    if (group.thresholds.empty())
        for (uint8_t& s : group.states)
            s = static_cast<uint8_t>(s & kCullingGroupVisible);
}

void SetCullingGroupScriptObject(CullingGroup& group, void* scriptObject) { group.scriptObject = scriptObject; }

uint8_t GetCullingGroupState(const CullingGroup& group, int sphere)
{
    return sphere >= 0 && static_cast<size_t>(sphere) < group.states.size() ? group.states[static_cast<size_t>(sphere)] : 0;
}

int GetCullingGroupDistanceCount(const CullingGroup& group) { return static_cast<int>(group.thresholds.size()); }

void SetCullingGroupEventSink(CullingGroupEventSink sink) { s_CullingGroupSink = sink; }

void UpdateCullingGroups(InstanceID camera, const float (*planes)[4], int planeCount)
{
    // A copy of the list: an event handler may create or destroy groups.
    const std::vector<CullingGroup*> groups = SceneCullingGroups();
    size_t total = 0;
    for (const CullingGroup* g : groups)
        total += g->states.size();
    if (total == 0)
        return;
    for (CullingGroup* g : groups)
    {
        const size_t count = g->states.size();
        const bool visibility = g->targetCamera == camera;
        const bool bands = !g->thresholds.empty();
        // A local copy, so following a transform does not overwrite the stored reference point.
        float reference[3] = {g->reference[0], g->reference[1], g->reference[2]};
        if (bands && g->referenceTransform != 0)
            if (const Transform* t = PPtr<Transform>::FromInstanceID(g->referenceTransform))
            {
                const Vector3f p = t->GetPosition();
                reference[0] = p.x;
                reference[1] = p.y;
                reference[2] = p.z;
            }
        // Both branches clear the old visible flag, so a group aimed at another camera ends up not
        // visible here. Its previousStates is left alone, so its next own update still compares
        // with what was last reported.
        if (bands)
            CullingGroupBands(*g, reference, 0, count);
        else if (!visibility)
            for (uint8_t& s : g->states)
                s = static_cast<uint8_t>(s & ~kCullingGroupVisible);
        if (visibility)
            CullingGroupVisibility(*g, 0, count, planes, planeCount);
        // Must follow the visibility test, whose flag it removes. With two thresholds the bands
        // are 0, 1 and 2, and band 2 is the one beyond the last. Without thresholds the comparison
        // would match every sphere, hence the check on bands.
        if (!g->keepBeyondLast)
            for (uint8_t& s : g->states)
                if ((s & 0x7F) >= g->thresholds.size() && bands)
                    s = static_cast<uint8_t>(s & ~kCullingGroupVisible);
    }
    // Events start only after the states of all groups are complete, so a handler that queries
    // another group does not read a half-finished update.
    std::vector<CullingGroupEvent> events;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        // Re-read the live list: a handler may have destroyed a later group.
        const std::vector<CullingGroup*>& live = SceneCullingGroups();
        CullingGroup* g = groups[i];
        // The search must come first: g may already be deleted, and targetCamera can be read only
        // once g is known to be alive.
        if (std::find(live.begin(), live.end(), g) == live.end() || g->targetCamera != camera)
            continue;
        // Changed spheres that are now visible go out first; the second call reports the remaining
        // changes, which belong to hidden spheres.
        SendCullingGroupChanges(*g, true, events);
        // The handler just called may have destroyed this very group.
        if (std::find(live.begin(), live.end(), g) == live.end())
            continue;
        SendCullingGroupChanges(*g, false, events);
    }
}

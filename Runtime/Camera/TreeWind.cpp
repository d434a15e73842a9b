/*
 * Keeps a linked list of wind zones, sums their push on a box, and turns the result into wind
 * states for trees and values for their property sheets. Update fixes the time and the directional
 * wind. UpdateTreeWind then picks a shared state, a local state or none for a tree and marks the
 * chosen states as used, and the next Update advances only the states so marked.
 * FillWindPropertySheet writes the picked state into a sheet. Initialize must run before trees are
 * queried, as it creates the manager and the pool that local states live in.
 */
#include "Runtime/Camera/TreeWind.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Containers/FixedBlockPool.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
WindZoneRecord* s_ZoneHead = nullptr;
SpeedTreeWindManager* s_Manager = nullptr;
FixedBlockPool* s_LocalPool = nullptr;

// The names stand in the order of the kWind vector indices, with "_WindEnabled" in the one extra
// slot at index kWindVectorCount. Moving a name would send a vector to another property.
constexpr int kWindNameCount = kWindVectorCount + 1;
const char* const kWindNames[kWindNameCount] = {
    "_ST_WindVector",     "_ST_WindGlobal",      "_ST_WindBranch",      "_ST_WindBranchTwitch", "_ST_WindBranchWhip",      "_ST_WindBranchAnchor",
    "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch", "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple", "_WindEnabled"};

int32_t WindProperty(int index)
{
    static int32_t ids[kWindNameCount] = {};
    static bool made = false;
    if (!made)
    {
        for (int i = 0; i < kWindNameCount; ++i)
            ids[i] = FastPropertyName::GetOrCreate(kWindNames[i]);
        made = true;
    }
    return ids[index];
}
int32_t WindEnabledProperty() { return WindProperty(kWindVectorCount); }

const int kBillboardVectors[3] = {kWindVector, kWindGlobal, kWindBranchAdherences};

// Which of a mesh sheet's vector components take the instance's accumulated times, in order.
const struct
{
    // The position in this table is the index into TreeWindCache::times. Entry 2, for example,
    // puts times[2] into the z component of the branch vector.
    int vector, component;
} kTimeSlots[10] = {{kWindGlobal, 0},      {kWindBranch, 0},      {kWindBranch, 2},      {kWindLeaf1Ripple, 0}, {kWindLeaf1Tumble, 0},
                    {kWindLeaf1Twitch, 2}, {kWindLeaf2Ripple, 0}, {kWindLeaf2Tumble, 0}, {kWindLeaf2Twitch, 2}, {kWindFrondRipple, 0}};

// The object is resolved from its instance ID on each call. If it or its transform is not found,
// the result is false and callers let the zone add nothing.
bool ZonePose(const WindZoneRecord& zone, Vector3f& position, Vector3f& forward)
{
    const GameObject* go = PPtr<GameObject>::FromInstanceID(zone.gameObject);
    const Transform* t = go ? go->GetTransform() : nullptr;
    if (!t)
        return false;
    position = t->GetPosition();
    forward = NormalizeSafe(t->TransformDirection(Vector3f(0, 0, 1)));
    return true;
}

// Per axis, only the part of the distance beyond the box's extent counts, so a point inside gives
// 0. A point at z = -6 against a box centred at 0 with extent 0.5 gives 5.5 on that axis, so
// 30.25.
float SqrDistanceToBox(const Vector3f& p, const AABB& box)
{
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float over = std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i];
        if (over > 0.0f)
            d2 += over * over;
    }
    return d2;
}

// The point a spherical zone blows at: the middle of the bounds' upper half.
Vector3f WindTarget(const AABB& bounds) { return Vector3f(bounds.m_Center.x, bounds.m_Center.y + bounds.m_Extent.y * 0.5f, bounds.m_Center.z); }

// Splits a wind vector into unit direction and strength: (0, 0, 2) becomes (0, 0, 1) and 2. Close
// to zero there is no direction to divide out, so the state keeps its target direction and only
// its strength fades.
void SetFromVector(SpeedTreeWind& wind, const Vector3f& v)
{
    const float m = Magnitude(v);
    if (m > 0.000001f)
        wind.SetDirectionAndStrength(v / m, m);
    else
        wind.SetDirectionAndStrength(wind.targetDirection, 0.0f);
}

// Hashes a temporary sheet made by the same builder that clears real sheets, so the two hashes
// agree for a cleared sheet of that layout.
uint32_t ZeroSheetHash(int layout)
{
    ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    BuildWindPropertySheet(*sheet, layout);
    const uint32_t hash = sheet->GetFullHash();
    sheet->Release();
    return hash;
}
} // namespace

// The head is a sentinel linked to itself, not a zone. Adding and removing therefore need no
// special case for an empty list.
WindZoneRecord* GetWindZoneListHead()
{
    if (!s_ZoneHead)
    {
        s_ZoneHead = ORVAN_NEW(WindZoneRecord, kMemPhysics)();
        s_ZoneHead->prev = s_ZoneHead->next = s_ZoneHead;
    }
    return s_ZoneHead;
}

void AddWindZone(WindZoneRecord& zone)
{
    // A non-null next means the zone is already linked, so adding it twice does nothing. The list
    // links the caller's own record, which must be removed before it is freed.
    if (zone.next)
        return;
    WindZoneRecord* head = GetWindZoneListHead();
    zone.prev = head->prev;
    zone.next = head;
    head->prev->next = &zone;
    head->prev = &zone;
}

void RemoveWindZone(WindZoneRecord& zone)
{
    if (!zone.next)
        return;
    zone.prev->next = zone.next;
    zone.next->prev = zone.prev;
    // Null links mark the record as unlinked, which makes a second removal a no-op and lets the
    // zone be added again.
    zone.prev = zone.next = nullptr;
}

void DestroyWindZoneList()
{
    if (!s_ZoneHead)
        return;
    // Remaining zones are only unlinked, not deleted, since the list owns nothing but its head.
    while (s_ZoneHead->next != s_ZoneHead)
        RemoveWindZone(*s_ZoneHead->next);
    ORVAN_DELETE(s_ZoneHead, kMemPhysics);
    s_ZoneHead = nullptr;
}

Vector3f SumWindZones(const AABB& bounds, int mode)
{
    Vector3f sum(0, 0, 0);
    ForEachWindZone([&](const WindZoneRecord& zone) {
        Vector3f position, forward;
        if (zone.mode != mode || !ZonePose(zone, position, forward))
            return;
        if (mode == WindZoneRecord::kDirectional)
        {
            sum = sum + forward * zone.windMain;
            return;
        }
        const float r2 = zone.radius * zone.radius;
        // The radius test comes first to avoid dividing by zero. The falloff only decides whether
        // the zone reaches the box: with radius 10 and distance 5 it is 0.75, yet the full
        // windMain is added, and at distance 10 it is 0 and the zone is skipped.
        if (r2 <= 0.0f || 1.0f - SqrDistanceToBox(position, bounds) / r2 <= 0.0f)
            return;
        sum = sum + NormalizeSafe(WindTarget(bounds) - position) * zone.windMain;
    });
    return sum;
}

Vector4f ComputeWindForce(const AABB& bounds, float time)
{
    Vector4f force(0, 0, 0, 0);
    const Vector3f& c = bounds.m_Center;
    ForEachWindZone([&](const WindZoneRecord& zone) {
        Vector3f position, forward;
        if (!ZonePose(zone, position, forward))
            return;
        // The box centre's x and z shift the phase, so trees standing apart do not pulse in
        // unison.
        const float a = time * 3.1415927f * zone.windPulseFrequency + 0.1f * c.x + 0.1f * c.z;
        // The three cosines sum to at most 3, so p stays within 0.999 times the magnitude of 1. A
        // magnitude of 0.5 peaks at 1.4995, and a magnitude of 0 leaves p at 1.
        const float p = zone.windPulseMagnitude * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f + 1.0f;
        if (zone.mode == WindZoneRecord::kDirectional)
        {
            const Vector3f f = forward * (zone.windMain * p);
            force = force + Vector4f(f.x, f.y, f.z, zone.windTurbulence * p);
            return;
        }
        const float r2 = zone.radius * zone.radius;
        const float falloff = r2 > 0.0f ? 1.0f - SqrDistanceToBox(position, bounds) / r2 : 0.0f;
        if (falloff <= 0.0f)
            return;
        const Vector3f f = NormalizeSafe(WindTarget(bounds) - position) * (zone.windMain * p * falloff);
        force = force + Vector4f(f.x, f.y, f.z, zone.windTurbulence * p * falloff);
    });
    return force;
}

SpeedTreeWindManager* GetSpeedTreeWindManager() { return s_Manager; }

void SpeedTreeWindManager::Initialize()
{
    if (s_Manager)
        return;
    s_LocalPool = ORVAN_NEW(FixedBlockPool, kMemPoolAlloc)("SpeedTreeLocalWind", int(sizeof(SpeedTreeLocalWindInstance)), 64 * 1024, kMemTerrain, 16);
    s_Manager = ORVAN_NEW(SpeedTreeWindManager, kMemTerrain)();
    s_Manager->m_ResetHash[kWindSheetMesh] = ZeroSheetHash(kWindSheetMesh);
    s_Manager->m_ResetHash[kWindSheetBillboard] = ZeroSheetHash(kWindSheetBillboard);
}

void SpeedTreeWindManager::Cleanup()
{
    if (!s_Manager)
        return;
    // Local states were built by placement new in pool blocks, so each is destroyed by hand and
    // its block returned while both the manager's list and the pool still exist. Tree slots are
    // not reset here and must not be used afterwards.
    for (SpeedTreeLocalWindInstance* local : s_Manager->m_Local)
    {
        local->~SpeedTreeLocalWindInstance();
        s_LocalPool->Deallocate(local);
    }
    ORVAN_DELETE(s_Manager, kMemTerrain);
    s_Manager = nullptr;
    ORVAN_DELETE(s_LocalPool, kMemPoolAlloc);
    s_LocalPool = nullptr;
}

Vector3f SpeedTreeWindManager::GetDirectionalWind()
{
    // The sum is made once per update and reused by each tree query. An empty box will do, because
    // directional zones ignore the bounds.
    if (m_DirectionalWindTime != m_LastUpdateTime)
    {
        m_DirectionalWind = SumWindZones(AABB::zero, WindZoneRecord::kDirectional);
        m_DirectionalWindTime = m_LastUpdateTime;
    }
    return m_DirectionalWind;
}

void SpeedTreeWindManager::AddSharedWind(SpeedTreeWind* wind, uint8_t* dirty)
{
    // Removing first keeps one entry per state, with the newest dirty pointer. Both pointers are
    // kept as given, so they must stay valid until RemoveSharedWind.
    RemoveSharedWind(wind);
    m_Shared.push_back({wind, dirty});
}

void SpeedTreeWindManager::RemoveSharedWind(SpeedTreeWind* wind)
{
    m_Shared.erase(std::remove_if(m_Shared.begin(), m_Shared.end(), [&](const SharedEntry& e) { return e.wind == wind; }), m_Shared.end());
}

void SpeedTreeWindManager::RemoveLocal(SpeedTreeLocalWindInstance* instance)
{
    // m_Local is sorted by address, which this binary search relies on; GetWindForTree inserts in
    // the same order.
    auto it = std::lower_bound(m_Local.begin(), m_Local.end(), instance);
    if (it != m_Local.end() && *it == instance)
        m_Local.erase(it);
    instance->~SpeedTreeLocalWindInstance();
    s_LocalPool->Deallocate(instance);
}

void SpeedTreeWindManager::ReleaseLocalWind(SpeedTreeLocalWindInstance*& slot)
{
    if (!slot)
        return;
    RemoveLocal(slot);
    slot = nullptr;
}

const SpeedTreeWind* SpeedTreeWindManager::GetWindForTree(SpeedTreeLocalWindInstance*& slot, const AABB& bounds, const SpeedTreeWind& treeWind)
{
    const Vector3f G = GetDirectionalWind();
    const SpeedTreeWind* shared = nullptr;
    for (const SharedEntry& e : m_Shared)
        if (e.wind == &treeWind)
        {
            // The shared state is matched by address and counts only if it has strength, is still
            // blending, or directional wind blows. Setting dirty asks the next Update to advance
            // it, so new wind shows from that update on.
            if (e.wind->targetStrength != 0.0f || e.wind->IsChanging() || SqrMagnitude(G) != 0.0f)
            {
                *e.dirty = 1;
                shared = e.wind;
            }
            break;
        }
    if (!slot)
    {
        const Vector3f L = SumWindZones(bounds, WindZoneRecord::kSpherical);
        if (L.x == 0.0f && L.y == 0.0f && L.z == 0.0f)
            return shared;
        void* block = s_LocalPool->Allocate();
        std::memset(block, 0, sizeof(SpeedTreeLocalWindInstance));
        SpeedTreeLocalWindInstance* local = new (block) SpeedTreeLocalWindInstance();
        // Copying the shared state lets the tree go on from the wind it already shows. Otherwise a
        // fresh state takes only the tree's parameters and is advanced to the last update, so that
        // its blend starts from the present time.
        if (shared)
            local->wind = *shared;
        else
        {
            local->wind = SpeedTreeWind(treeWind.params);
            local->wind.Advance(m_LastUpdateTime);
        }
        SetFromVector(local->wind, G + L);
        m_Local.insert(std::lower_bound(m_Local.begin(), m_Local.end(), local), local);
        slot = local;
    }
    // Update has no access to the tree, so it sums the spherical zones over the box stored at the
    // latest query.
    slot->center = bounds.m_Center;
    slot->extents = bounds.m_Extent;
    const Vector3f settled = slot->wind.targetDirection * slot->wind.targetStrength;
    // The target is compared with the directional wind alone, so a spherical push keeps the local
    // state alive. With G = (0.5, 0, 0) and a push of (0, 0, 2) the squared difference is 4. Once
    // the zone is gone, Update aims at G, the difference drops to 0, and the state is released
    // when its blend ends.
    if (slot->wind.IsChanging() || SqrMagnitude(G - settled) > 0.00001f * 0.00001f)
    {
        slot->usedThisFrame = true;
        return &slot->wind;
    }
    ReleaseLocalWind(slot);
    return shared;
}

const SpeedTreeWind* SpeedTreeWindManager::UpdateTreeWind(TreeWindCache& cache, SpeedTreeLocalWindInstance*& slot, const AABB& bounds,
                                                          const SpeedTreeWind& treeWind)
{
    const SpeedTreeWind* wind = GetWindForTree(slot, bounds, treeWind);
    if (!wind)
    {
        // Without wind the accumulated times go back to their defaults, so a later wind does not
        // resume from old values.
        cache = TreeWindCache();
        return nullptr;
    }
    // The increments belong to one advance, so several queries between two updates must add them
    // only once.
    if (cache.time != m_LastUpdateTime)
    {
        cache.time = m_LastUpdateTime;
        wind->AccumulateTimes(cache.times);
    }
    return wind;
}

void SpeedTreeWindManager::Update(float time)
{
    m_LastUpdateTime = time;
    // Clearing the stamp forces a new sum even if Update is called again with the same time, since
    // zones may have changed in between.
    m_DirectionalWindTime = -1.0f;
    const Vector3f G = GetDirectionalWind();
    for (SharedEntry& e : m_Shared)
    {
        if (*e.dirty)
        {
            SetFromVector(*e.wind, G);
            e.wind->Advance(time);
            *e.dirty = 0;
        }
        else
            e.wind->SetTime(time);
    }
    for (SpeedTreeLocalWindInstance* local : m_Local)
    {
        // A used state is aimed afresh and advanced, then must be queried again before the next
        // Update to advance once more. An unused one only has its clock moved, which spares the
        // zone sum.
        if (local->usedThisFrame)
        {
            SetFromVector(local->wind, G + SumWindZones(AABB(local->center, local->extents), WindZoneRecord::kSpherical));
            local->wind.Advance(time);
            local->usedThisFrame = false;
        }
        else
            local->wind.SetTime(time);
    }
}

void BuildWindPropertySheet(ShaderPropertySheet& sheet, int layout)
{
    sheet.Clear(true);
    sheet.Reserve(layout == kWindSheetMesh ? 16 : 4);
    sheet.SetFloat(WindEnabledProperty(), 0, 0.0f);
    if (layout == kWindSheetMesh)
        for (int i = 0; i < kWindVectorCount; ++i)
            sheet.SetVector(WindProperty(i), Vector4f(0, 0, 0, 0), 0);
    else
        for (int v : kBillboardVectors)
            sheet.SetVector(WindProperty(v), Vector4f(0, 0, 0, 0), 0);
    // The hash is refreshed after the last write, because FillWindPropertySheet compares it to
    // recognise a cleared sheet.
    sheet.UpdateHash();
}

void FillWindPropertySheet(ShaderPropertySheet& sheet, int layout, const SpeedTreeWind* wind, const TreeWindCache& cache)
{
    if (!wind)
    {
        const SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
        // An equal hash means the sheet already holds the zeros, so it is not rebuilt. With no
        // manager there is no hash to compare and the sheet is rebuilt each time.
        if (manager && sheet.GetFullHash() == manager->GetResetHash(layout))
            return;
        BuildWindPropertySheet(sheet, layout);
        return;
    }
    sheet.SetFloat(WindEnabledProperty(), 0, 1.0f);
    if (layout == kWindSheetMesh)
    {
        Vector4f v[kWindVectorCount];
        // The times go into a copy because many trees can share one state while each keeps its own
        // accumulated times.
        std::copy(wind->vectors, wind->vectors + kWindVectorCount, v);
        for (int i = 0; i < 10; ++i)
            v[kTimeSlots[i].vector][kTimeSlots[i].component] = cache.times[i];
        for (int i = 0; i < kWindVectorCount; ++i)
            sheet.SetVector(WindProperty(i), v[i], 0);
    }
    else
    {
        Vector4f global = wind->vectors[kWindGlobal];
        global.x = 0.0f;
        sheet.SetVector(WindProperty(kWindVector), wind->vectors[kWindVector], 0);
        sheet.SetVector(WindProperty(kWindGlobal), global, 0);
        sheet.SetVector(WindProperty(kWindBranchAdherences), wind->vectors[kWindBranchAdherences], 0);
    }
    sheet.UpdateHash();
}

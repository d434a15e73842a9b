#pragma once
// Wind for trees: the active wind zones, one wind state per tree asset where
// one is registered (shared by all its instances) or per tree instance standing
// in spherical zones (local), advanced once a frame before the script updates,
// and written into each tree instance's wind property sheet.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/SpeedTreeWind.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/BaseObject.h"

class ShaderPropertySheet;
class FixedBlockPool;

// One active zone. The zone component that owns a record links it while it is active.
struct WindZoneRecord
{
    enum Mode : int32_t { kDirectional = 0, kSpherical = 1 };
    WindZoneRecord* prev = nullptr;
    WindZoneRecord* next = nullptr;
    InstanceID gameObject = 0;   // its transform gives the position and forward
    int32_t mode = kDirectional;
    float radius = 20.0f;
    float windMain = 1.0f;
    float windTurbulence = 1.0f;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;
};

// The circular list of active zones behind a head node, made on first use.
void AddWindZone(WindZoneRecord& zone);
void RemoveWindZone(WindZoneRecord& zone);
// Visits the zones in insertion order (the particle system's forces read them too).
template <class F>
void ForEachWindZone(F&& f);
WindZoneRecord* GetWindZoneListHead();
void DestroyWindZoneList();

// The summed pulsed force (x, y, z, turbulence) of every zone at the bounds, t seconds into the level.
Vector4f ComputeWindForce(const AABB& bounds, float time);
// The zones of one mode at the bounds: direction × main strength each.
Vector3f SumWindZones(const AABB& bounds, int mode);

struct SpeedTreeLocalWindInstance
{
    Vector3f center, extents;
    SpeedTreeWind wind;
    bool usedThisFrame = false;
};

// What a tree instance keeps of its wind: when it last accumulated and the ten times.
struct TreeWindCache
{
    float time = 0.0f;
    float times[10] = {};
};

enum WindSheetLayout
{
    kWindSheetMesh = 0,
    kWindSheetBillboard = 1,
};

class SpeedTreeWindManager
{
public:
    static void Initialize();
    static void Cleanup();

    // The player loop's wind hook: once a frame before the script updates.
    void Update(float time);
    // The state the tree instance uses this frame, or none; creates, keeps or
    // releases the instance's local state in the slot.
    const SpeedTreeWind* UpdateTreeWind(TreeWindCache& cache, SpeedTreeLocalWindInstance*& slot, const AABB& bounds, const SpeedTreeWind& treeWind);
    void ReleaseLocalWind(SpeedTreeLocalWindInstance*& slot);

    // A tree asset's wind, advanced while some instance marks it dirty.
    void AddSharedWind(SpeedTreeWind* wind, uint8_t* dirty);
    void RemoveSharedWind(SpeedTreeWind* wind);

    Vector3f GetDirectionalWind();
    size_t GetLocalInstanceCount() const { return m_Local.size(); }
    float GetLastUpdateTime() const { return m_LastUpdateTime; }
    uint32_t GetResetHash(int layout) const { return m_ResetHash[layout]; }

private:
    struct SharedEntry
    {
        SpeedTreeWind* wind;
        uint8_t* dirty;
    };
    const SpeedTreeWind* GetWindForTree(SpeedTreeLocalWindInstance*& slot, const AABB& bounds, const SpeedTreeWind& treeWind);
    void RemoveLocal(SpeedTreeLocalWindInstance* instance);

    std::vector<SharedEntry> m_Shared;
    std::vector<SpeedTreeLocalWindInstance*> m_Local;   // sorted by address
    Vector3f m_DirectionalWind = Vector3f(0, 0, 0);
    float m_DirectionalWindTime = -1.0f;
    float m_LastUpdateTime = 0.0f;
    uint32_t m_ResetHash[2] = {};
};

// Null before start-up and after shut-down.
SpeedTreeWindManager* GetSpeedTreeWindManager();

// Clears the sheet and lays out "_WindEnabled" 0 and the layout's vectors at zero.
void BuildWindPropertySheet(ShaderPropertySheet& sheet, int layout);
// The state's values (with the instance's accumulated times), or zeros without
// one unless the sheet holds them already; then the sheet's hash.
void FillWindPropertySheet(ShaderPropertySheet& sheet, int layout, const SpeedTreeWind* wind, const TreeWindCache& cache);

template <class F>
void ForEachWindZone(F&& f)
{
    WindZoneRecord* head = GetWindZoneListHead();
    for (WindZoneRecord* z = head->next; z != head; z = z->next)
        f(*z);
}

#pragma once
// Base classes of the engine-wide settings and services, and the manager table
// that gives each manager a fixed slot.
#include <cstdint>

#include "Runtime/Objects/BaseObject.h"

class GameManager : public Object
{
    ORVAN_DECLARE_OBJECT(GameManager, Object)
public:
    // Removes this manager from every table slot that holds it.
    void CleanupBeforeDestroy() override;

    // Added slots, in order.
    virtual bool ManagerQuery() { return true; }
    virtual void NetworkShutdown() {}
    virtual void NetworkUpdate() {}

protected:
    GameManager(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    ~GameManager() override {}
};

class GlobalGameManager : public GameManager
{
    ORVAN_DECLARE_OBJECT(GlobalGameManager, GameManager)
    ORVAN_DECLARE_SERIALIZE(GlobalGameManager)
public:
    const char* GetName() const override { return GetClassName(); }

protected:
    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~GlobalGameManager() override {}
};

class LevelGameManager : public GameManager
{
    ORVAN_DECLARE_OBJECT(LevelGameManager, GameManager)
    ORVAN_DECLARE_SERIALIZE(LevelGameManager)
public:
    const char* GetName() const override { return GetClassName(); }

protected:
    LevelGameManager(MemoryLabel label, ObjectCreationMode mode) : GameManager(label, mode) {}
    ~LevelGameManager() override {}
};

// Manager-table slots.
enum ManagerContext : int32_t
{
    kPlayerSettings = 0,
    kInputManager,
    kTagManager,
    kAudioManager,
    kScriptMapper,
    kMonoManager,
    kGraphicsSettings,
    kTimeManager,
    kDelayedCallManager,
    kPhysicsManager,
    kBuildSettings,
    kQualitySettings,
    kResourceManager,
    kNetworkManager,
    kMasterServerInterface,
    kNavMeshAreas,
    kPhysics2DSettings,
    kOrvanAdsSettings,
    kClusterInputManager,
    kRuntimeInitializeOnLoadManager,
    kCloudWebServicesManager,
    kOrvanAnalyticsManager,
    kOrvanConnectSettings,
    kGlobalManagerCount,
    kSceneSettings = kGlobalManagerCount,
    kRenderSettings,
    kLightmapSettings,
    kNavMeshSettings,
    kManagerCount,
};
static_assert(kGlobalManagerCount == 23 && kManagerCount == 27);

struct GameManagerTable
{
    Object* managers[kManagerCount];
    int32_t classIDs[kManagerCount];
};

GameManagerTable& GetGameManagerTable();
// The class name of a slot, as the table looks it up.
const char* GetManagerSlotClassName(int slot);
Object* GetManager(int slot);
Object* GetManagerIfExists(int slot);
bool ManagerExists(int slot);
void SetManager(int slot, Object* manager);
// Fills each slot's class identifier by name; -1 where this build has no such class.
void InitializeManagerClassIDs();
// The program always runs in play mode.
inline bool IsPlayMode() { return true; }

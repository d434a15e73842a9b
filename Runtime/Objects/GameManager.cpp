/*
 * Keeps one process-wide table that maps fixed slot numbers to manager objects and class
 * identifiers. The slot functions check the index first, so a bad slot reads as empty and a write
 * to it is dropped. The table holds plain pointers, and a manager being cleaned up takes itself
 * out.
 */
#include "Runtime/Objects/GameManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Cleared at process start; class identifiers filled at engine initialisation.
GameManagerTable s_ManagerTable = {};

// Indexed by ManagerContext, so the order must match that enum: slot 3 is kAudioManager and
// "AudioManager".
const char* const kManagerSlotNames[kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshAreas",
    "Physics2DSettings", "OrvanAdsSettings", "ClusterInputManager", "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager", "OrvanAnalyticsManager", "OrvanConnectSettings", "SceneSettings",
    "RenderSettings", "LightmapSettings", "NavMeshSettings",
};

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kManagerCount;
}
} // namespace

void GameManager::CleanupBeforeDestroy()
{
    // No early exit, because the same manager may have been set in more than one slot.
    for (Object*& manager : s_ManagerTable.managers)
        if (manager == this)
            manager = nullptr;
    Super::CleanupBeforeDestroy();
}

GameManagerTable& GetGameManagerTable()
{
    return s_ManagerTable;
}

const char* GetManagerSlotClassName(int slot)
{
    return ValidSlot(slot) ? kManagerSlotNames[slot] : "";
}

Object* GetManager(int slot)
{
    return ValidSlot(slot) ? s_ManagerTable.managers[slot] : nullptr;
}

Object* GetManagerIfExists(int slot)
{
    return GetManager(slot);
}

bool ManagerExists(int slot)
{
    return GetManager(slot) != nullptr;
}

// Replaces the slot's pointer without destroying the previous manager; null empties the slot.
void SetManager(int slot, Object* manager)
{
    if (ValidSlot(slot))
        s_ManagerTable.managers[slot] = manager;
}

void InitializeManagerClassIDs()
{
    for (int32_t& id : s_ManagerTable.classIDs)
        id = -1;
    // Identifiers come from the name table, so a misplaced name would give its slot another
    // class's identifier.
    for (int slot = 0; slot < kManagerCount; ++slot)
        s_ManagerTable.classIDs[slot] = ClassNameToIDFromChars(kManagerSlotNames[slot]);
}

// Neither base serializes a field of its own: only the Object part.
template <class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(GlobalGameManager)

template <class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(LevelGameManager)

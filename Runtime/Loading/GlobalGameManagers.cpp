/*
 * Loads manager objects by their fixed place in a file and puts them into the manager table.
 * LoadGlobalGameManagers handles a required set and stops at the first failure;
 * LoadGlobalGameManagerAssets handles the slots picked by a mask, then the assets listed by the
 * preload object. That list comes through an installed function, so it must be set before the
 * second loader runs or the list stays empty.
 */
#include "Runtime/Loading/GlobalGameManagers.h"

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
PreloadDataAssetsFunction s_PreloadDataAssets = nullptr;
constexpr int32_t kPreloadDataClassID = 150;

Object* LoadManagerObject(const std::string& path, int slot)
{
    // A manager's local id is its slot plus one: slot 10 is object 11.
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, slot + 1);
    return FindObjectOrLoad(id);
}
} // namespace

void SetPreloadDataAssetsFunction(PreloadDataAssetsFunction function)
{
    s_PreloadDataAssets = function;
}

std::string LoadGlobalGameManagers(const std::string& path)
{
    static const int kSlots[] = {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings,
                                 kRuntimeInitializeOnLoadManager};
    const GameManagerTable& table = GetGameManagerTable();
    for (int slot : kSlots)
    {
        Object* manager = LoadManagerObject(path, slot);
        // Stored before the check, so on an error the table already holds this result and those of
        // the earlier slots.
        SetManager(slot, manager);
        const int32_t classID = table.classIDs[slot];
        if (!manager || classID == -1 || !manager->IsDerivedFrom(classID))
        {
            // Without a class id there is no class to look up, so the text falls back on the
            // slot's own name.
            const char* name = classID == -1 ? GetManagerSlotClassName(slot) : ClassIDToName(classID);
            return FormatString("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with mismatching\r\n"
                                "editor and platform support versions.", name, slot).c_str();
        }
    }
    return std::string();
}

std::string LoadGlobalGameManagerAssets(const std::string& path, const std::string& assetsPath, uint32_t slotMask)
{
    const GameManagerTable& table = GetGameManagerTable();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        // Bit n of the mask picks slot n, so 1024 picks slot 10 alone. Slots with no class id are
        // passed over even when picked.
        if (!(slotMask & (1u << slot)) || table.classIDs[slot] == -1)
            continue;
        SetManager(slot, LoadManagerObject(path, slot));
    }
    Object* preload = FindObjectOrLoad(GetPersistentManager().GetInstanceIDFromPathAndLocalID(assetsPath, 1));
    if (!preload || !preload->IsDerivedFrom(kPreloadDataClassID))
        return "PreloadData is missing. It should always be there.";
    std::vector<InstanceID> assets;
    if (s_PreloadDataAssets)
        s_PreloadDataAssets(*preload, assets);
    LoadProgress progress;
    GetPersistentManager().LoadObjectsByInstanceID(assets.data(), int(assets.size()), progress);
    // A true result means failure here.
    if (GetPersistentManager().LoadFileCompletely(assetsPath))
        return "PlayerInitEngineGraphics: Loading game manager assets failed";
    return std::string();
}

/*
 * Loads two lists of reward types from a JSON text resource and keeps them in one shared slot. The
 * first get fills the slot: parsing throws on the first bad entry, the getter logs that and leaves
 * the default value in place, and lists that do parse are then cut down to the types the board
 * counts. The setter replaces the slot's content, or empties it so that the next get loads again.
 */
#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
struct RewardTargetsFile
{
    // Optional, so a missing list can be told from an empty one: Parse refuses the first and
    // accepts []. The numbers are read as double, so 2.5 reaches Parse's own check and its
    // message.
    std::optional<std::vector<double>> firstTypes;
    std::optional<std::vector<double>> groupedTypes;
    static void Describe(JsonFields<RewardTargetsFile>& f)
    {
        f("firstTypes", &RewardTargetsFile::firstTypes)("groupedTypes", &RewardTargetsFile::groupedTypes);
    }
};

std::optional<GroupedRewardTypes>& GroupedTypesSlot()
{
    static auto* slot = new std::optional<GroupedRewardTypes>();
    return *slot;
}

// The board counts the first table's types on its badge 2 (the interval chests) and the grouped
// set's on badge 1 (the listed chests); a type it does not count there would show a badge nothing fills.
void KeepCountedTypes(std::vector<int32_t>& types, bool (*counted)(int32_t), const char* field)
{
    const auto gone = std::remove_if(types.begin(), types.end(), [&](int32_t type) {
        if (counted(type))
            return false;
        LogError(std::string(GroupedRewardTypes::kResourcePath) + ".json: " + field + ": the type " + std::to_string(type) +
                 " is no chest the HUD's board counts on that badge; it is left out");
        return true;
    });
    types.erase(gone, types.end());
}
} // namespace

GroupedRewardTypes GroupedRewardTypes::Parse(const std::string& json)
{
    const std::string source = std::string(kResourcePath) + ".json: ";
    RewardTargetsFile file;
    try
    {
        file = JsonRead<RewardTargetsFile>(json, false);
    }
    catch (const std::exception& e)
    {
        ThrowArgument(source + ErrorMessage(e));
    }
    GroupedRewardTypes types;
    // Shared by both lists, so a type may appear once in the two together: [3] and [3] fails at
    // groupedTypes[0].
    std::vector<int32_t> seen;
    const auto take = [&](const std::optional<std::vector<double>>& list, const char* field, std::vector<int32_t>& into) {
        if (!list)
            ThrowArgument(source + field + ": missing");
        for (size_t i = 0; i < list->size(); ++i)
        {
            const double v = (*list)[i];
            const std::string at = source + field + "[" + std::to_string(i) + "]: ";
            // Written as a negation so that NaN fails too. It must come before the cast, which is
            // undefined for values outside int32_t.
            if (!(v >= 1 && v <= kMaxType) || std::floor(v) != v)
                ThrowArgument(at + ToText(v) + " is no reward type from 1 to " + std::to_string(kMaxType));
            const int32_t type = static_cast<int32_t>(v);
            if (std::find(seen.begin(), seen.end(), type) != seen.end())
                ThrowArgument(at + "the type " + std::to_string(type) + " is listed twice");
            seen.push_back(type);
            into.push_back(type);
        }
    };
    take(file.firstTypes, "firstTypes", types.firstTypes);
    take(file.groupedTypes, "groupedTypes", types.groupedTypes);
    return types;
}

const GroupedRewardTypes& ConfigTables::GetGroupedRewardTypes()
{
    std::optional<GroupedRewardTypes>& slot = GroupedTypesSlot();
    if (slot)
        return *slot;
    // Filled before the load, so a missing or bad resource is logged once and later calls return
    // the default value without trying again.
    slot.emplace();
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(GroupedRewardTypes::kResourcePath);
    if (!asset)
    {
        LogError(std::string("Reward targets: the grouped types are missing: ") + GroupedRewardTypes::kResourcePath);
        return *slot;
    }
    try
    {
        *slot = GroupedRewardTypes::Parse(ToUTF8(asset->get_text()));
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Reward targets: ") + ErrorMessage(e));
        return *slot;
    }
    KeepCountedTypes(slot->firstTypes, &RewardQueue::IsIntervalType, "firstTypes");
    KeepCountedTypes(slot->groupedTypes, &RewardQueue::IsListedType, "groupedTypes");
    return *slot;
}

// A set given here is stored as it is, without KeepCountedTypes. Emptying the slot ends the life
// of what earlier gets returned by reference.
void ConfigTables::SetGroupedRewardTypes(std::optional<GroupedRewardTypes> types) { GroupedTypesSlot() = std::move(types); }
} // namespace Game

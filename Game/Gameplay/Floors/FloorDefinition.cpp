#include "Game/Gameplay/Floors/FloorDefinition.h"

#include <cstring>

#include "Game/Base/Errors.h"
#include "Game/Config/TextTable.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
namespace
{
std::string FloorCell(const TextTable& table, int32_t field, int32_t line)
{
    if (field >= table.get_FieldCount())
        return std::string();
    const NullableText& cell = table.Get(field, line);
    return cell ? std::string(Trim(*cell)) : std::string();
}

std::vector<std::string> FloorListCell(const std::string& cell)
{
    std::vector<std::string> items;
    for (const std::string& piece : Split(cell, ';'))
        if (!Trim(piece).empty())
            items.emplace_back(Trim(piece));
    return items;
}
} // namespace

std::string FloorDefinition::GetBossKey(const Player& player, int32_t floorNumber) const
{
    if (!PlayerRules::HasLevelProgress(player) && firstFloorBossKey)
        return *firstFloorBossKey;
    char bytes[sizeof(int32_t)];
    std::memcpy(bytes, &floorNumber, sizeof bytes);
    const uint32_t hash = player.hasher.Hash(std::string_view(bytes, sizeof bytes));
    return CollectionUtil::PickWeighted(Deref(bossEntries.get()), static_cast<int32_t>(hash));
}

std::shared_ptr<DungeonLevelRegistry> DungeonLevelRegistry::FromTable(const TextTable& table)
{
    auto registry = std::make_shared<DungeonLevelRegistry>();
    for (const TextRow& row : table.GetRows())
    {
        const int32_t line = row.Line();
        auto floor = std::make_shared<FloorDefinition>();
        floor->levelKey = FloorCell(table, 0, line);
        const std::vector<std::string> entries = FloorListCell(FloorCell(table, 9, line));
        if (!entries.empty())
        {
            floor->bossEntries = std::make_shared<OrderedDict<std::string, int32_t>>();
            for (const std::string& entry : entries)
            {
                const size_t equals = entry.find('=');
                int32_t weight = 1;
                if (equals != std::string::npos)
                    weight = ParseInt32(entry.substr(equals + 1));
                floor->bossEntries->Set(entry.substr(0, equals), weight);
            }
        }
        floor->floorKind = FloorCell(table, 11, line) == "Numbered" || FloorCell(table, 11, line).empty() ? 0 : 1;
        floor->environment->name = FloorCell(table, 13, line);
        floor->sceneNames = FloorListCell(FloorCell(table, kScenesField, line));
        registry->Set(floor->levelKey, floor);
    }
    return registry;
}

std::shared_ptr<DungeonLevelRegistry> DungeonLevelRegistry::Load()
{
    // A bundle without floors has nothing to enter: asking for a floor is the missing-key error then.
    if (!ResourceUtil::Exists(kTablePath))
        return std::make_shared<DungeonLevelRegistry>();
    return FromTable(TextTable(kTablePath));
}

const std::string& DungeonLevelRegistry::KeyOfFloor(int32_t floorNumber) const
{
    if (floorNumber < 1 || floorNumber > Count())
        ThrowIndexOutOfRange();
    return Items().EntryAt(floorNumber - 1).first;
}

std::optional<int32_t> DungeonLevelRegistry::NextBossFloor(int32_t floorNumber) const
{
    for (int32_t n = std::max(floorNumber, 1); n <= Count(); ++n)
        if (Deref(GetAt(n - 1).get()).HasEntries())
            return n;
    return std::nullopt;
}
} // namespace Game

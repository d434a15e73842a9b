/*
 * Builds the dungeon's floor definitions from a text table and answers questions about them: the
 * boss and characters of a floor, the key of a numbered floor, the next floor with a boss. Load
 * picks the table, or just the built-in floor when there is no table, and FromTable turns lines
 * into definitions through the small cell readers at the top. All kept floors can be found by
 * level key, but only numbered ones join m_Floors, where the position gives the floor number.
 * Environment presets come from their own registry, which has to be set up before Load for floors
 * to get one.
 */
#include "Game/Gameplay/Floors/FloorDefinition.h"

#include <algorithm>
#include <cstring>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/TextValueParser.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// A column beyond the table's width reads as a missing cell, so a table with fewer columns still
// loads.
NullableText FloorTextCell(const TextTable& table, int32_t field, int32_t line)
{
    if (field >= table.get_FieldCount())
        return std::nullopt;
    return table.Get(field, line);
}

// Missing, empty and blank cells all become empty text here, which lets the readers below test for
// one case only.
std::string TextCell(const TextTable& table, int32_t field, int32_t line)
{
    const NullableText cell = FloorTextCell(table, field, line);
    return cell ? std::string(Trim(*cell)) : std::string();
}

// A list cell: the removed text taken out, split at ';', empty items dropped.
std::vector<std::string> FloorListCell(const TextTable& table, int32_t field, int32_t line)
{
    std::vector<std::string> items;
    for (const std::string& piece : TextValueParser::ParseList(FloorTextCell(table, field, line)))
        if (!Trim(piece).empty())
            items.emplace_back(Trim(piece));
    return items;
}

template <GameEnum E>
E FloorEnumCell(const TextTable& table, int32_t field, int32_t line)
{
    const std::string text = TextCell(table, field, line);
    // An empty cell gives the enum's zero value; other text has to parse as one of its names.
    return text.empty() ? E{} : ParseEnumText<E>(text);
}

int32_t FloorIntCell(const TextTable& table, int32_t field, int32_t line)
{
    const std::string text = TextCell(table, field, line);
    return text.empty() ? 0 : TextValueParser::ParseInt(text);
}

void AddCategory(std::vector<int32_t>& set, CharacterCategory category)
{
    const int32_t value = static_cast<int32_t>(category);
    // The list acts as a set that keeps the order in which categories first appeared.
    if (std::find(set.begin(), set.end(), value) == set.end())
        set.push_back(value);
}
} // namespace

std::string FloorDefinition::GetBossKey(const Player& player, int32_t floorNumber) const
{
    // A player without level progress meets the fixed boss if the floor has one; everyone else
    // goes on to the weighted choice.
    if (!PlayerRules::HasLevelProgress(player) && firstFloorBossKey)
        return *firstFloorBossKey;
    char bytes[sizeof(int32_t)];
    std::memcpy(bytes, &floorNumber, sizeof bytes);
    // The choice is keyed by the four bytes of the floor number through the player's own hasher
    // instead of a GameRandom roll.
    const uint32_t hash = player.hasher.Hash(std::string_view(bytes, sizeof bytes));
    return CollectionUtil::PickWeighted(Deref(bossEntries.get()), static_cast<int32_t>(hash));
}

std::string FloorDefinition::PickCharacterId() const
{
    CharacterCategory category = CategoryA;
    // With no second category the test stops early and draws no random number. Otherwise a roll
    // above kCategorySwitch picks the second one.
    if (CategoryB != CharacterCategory::None && GameRandom::Range(0.0f, 1.0f) > kCategorySwitch)
        category = CategoryB;
    return CollectionUtil::PickWeighted(CharacterSpawnWeights::PerCategory().Get(category));
}

// Reads one floor per line, in table order, which also decides the floor numbers. The presets may
// be null; the floors then have no Environment.
std::shared_ptr<DungeonLevelRegistry> DungeonLevelRegistry::FromTable(const TextTable& table, const EnvironmentPresetRegistry* presets)
{
    auto registry = std::make_shared<DungeonLevelRegistry>();
    // The count is read again after every line.
    for (int32_t line = 0; line < table.get_LineCount(); ++line)
    {
        // A line without a first cell has no level key and is passed over whole.
        if (!table.Get(0, line))
            continue;
        auto floor = std::make_shared<FloorDefinition>();
        floor->levelKey = *table.Get(0, line);
        const std::string nameKey = TextCell(table, 1, line);
        floor->DisplayName = nameKey.empty() ? std::string() : LocalizedText::Get(nameKey, nullptr, false);
        floor->ValueA = FloorIntCell(table, 2, line);
        floor->ValueB = FloorIntCell(table, kPriceField, line);
        floor->ValueC = FloorIntCell(table, 4, line);
        floor->ValueD = FloorIntCell(table, 5, line);
        floor->SettingValue = 1;
        floor->ViewPresetKey = TextCell(table, kViewPresetField, line);
        floor->CategoryA = FloorEnumCell<CharacterCategory>(table, 7, line);
        floor->CategoryB = FloorEnumCell<CharacterCategory>(table, 8, line);
        const std::vector<std::pair<std::string, int32_t>> entries =
            TextValueParser::ParseIntPairs(FloorTextCell(table, 9, line), FloorDefinition::kDefaultEntryWeight);
        auto weights = std::make_shared<OrderedDict<std::string, int32_t>>();
        // Blank names are dropped, and a name given twice keeps its last weight: A with 10 and
        // then A with 30 leaves A at 30.
        for (const auto& [name, weight] : entries)
            if (!Trim(name).empty())
                weights->Set(std::string(Trim(name)), weight);
        floor->bossEntries = weights;
        floor->HasFixedEntry = TextCell(table, 10, line) == FloorDefinition::kFixedMarker;
        // The first entry in table order becomes the fixed boss. A marker without entries leaves
        // the key unset, so GetBossKey falls through to the weighted choice.
        if (floor->HasFixedEntry && weights->Count() > 0)
            floor->firstFloorBossKey = weights->EntryAt(0).first;
        // The empty cell is handled here because a floor without a stated kind has to be Numbered,
        // whatever the enum's zero value is.
        floor->Kind = TextCell(table, 11, line).empty() ? FloorKind::Numbered : FloorEnumCell<FloorKind>(table, 11, line);
        floor->BlockSetId = FloorEnumCell<BlockSet>(table, 12, line);
        const std::string presetName = TextCell(table, 13, line);
        floor->Environment = presets ? presets->TryGet(presetName) : nullptr;
        floor->environment->name = presetName;
        floor->ExtraText = TextCell(table, 14, line);
        floor->TagsB = FloorListCell(table, 15, line);
        floor->Tags = FloorListCell(table, 16, line);
        const std::vector<std::string> modifiers = FloorListCell(table, 17, line);
        if (!modifiers.empty())
        {
            // The list is made only when the cell has items, so readers of Modifiers have to allow
            // for a missing one.
            floor->Modifiers = std::make_shared<std::vector<IdValuePair>>();
            for (const std::string& item : modifiers)
            {
                const auto [name, value] = TextValueParser::ParseFloatPair(item);
                const int32_t id = static_cast<int32_t>(ParseEnumText<PerkType>(name.value_or(std::string())));
                // A value of 0 means none was given and takes the modifier's own setting: 0
                // becomes GetFloatSetting(id), 2.5 stays 2.5. A modifier can therefore not be set
                // to 0 from the table.
                floor->Modifiers->push_back(IdValuePair{id, value == 0.0f ? ModifierDefinitions::GetFloatSetting(id) : value});
            }
        }
        floor->sceneNames = FloorListCell(table, kScenesField, line);
        floor->RequiredLevel = std::max(FloorIntCell(table, kRequiredLevelField, line), 0);
        floor->MapPiece = TextCell(table, kMapPieceField, line);

        // Floors of other kinds are found by key only and take up no number: with the lines
        // numbered, special, numbered, the third line is floor 2. If several lines are special,
        // the last one is kept as the special floor.
        if (floor->Kind != FloorKind::Numbered)
        {
            registry->Items().Add(floor->levelKey, floor);
            if (floor->Kind == FloorKind::Special)
                registry->m_SpecialFloor = floor;
        }
        else if (static_cast<int32_t>(registry->m_Floors.size()) < kNumberedFloorLimit)
        {
            // Numbered lines past kNumberedFloorLimit are left out of both the key lookup and the
            // list.
            registry->Items().Add(floor->levelKey, floor);
            registry->m_Floors.push_back(floor);
        }
        // This runs for every line read, including a numbered one dropped by the limit above.
        const int32_t set = static_cast<int32_t>(floor->BlockSetId);
        if (!registry->m_CategoriesBySet.ContainsKey(set))
            registry->m_CategoriesBySet.Set(set, {});
        // This is a copy, so the additions count only once Set stores it again.
        std::vector<int32_t> categories = registry->m_CategoriesBySet.Get(set);
        AddCategory(categories, floor->CategoryA);
        AddCategory(categories, floor->CategoryB);
        registry->m_CategoriesBySet.Set(set, categories);
    }
    registry->AddBuiltInFloor(presets);
    return registry;
}

// Adds the floor that exists with or without a table. It is not pushed to m_Floors, so it has no
// number, and KeyOfFloor and NextBossFloor do not reach it.
void DungeonLevelRegistry::AddBuiltInFloor(const EnvironmentPresetRegistry* presets)
{
    auto floor = std::make_shared<FloorDefinition>();
    floor->levelKey = kBuiltInId;
    floor->CategoryA = static_cast<CharacterCategory>(kBuiltInCategory);
    floor->bossEntries = std::make_shared<OrderedDict<std::string, int32_t>>();
    floor->bossEntries->Set(kBuiltInEntry, 100);
    floor->HasFixedEntry = true;
    floor->Tags = {kBuiltInTag};
    floor->Kind = FloorKind::BuiltIn;
    floor->BlockSetId = BlockSet::Crypt;
    floor->Environment = presets ? presets->TryGet(std::string(kBuiltInPreset)) : nullptr;
    floor->environment->name = kBuiltInPreset;
    Items().Add(floor->levelKey, floor);
}

std::shared_ptr<DungeonLevelRegistry> DungeonLevelRegistry::Load()
{
    const EnvironmentPresetRegistry* presets = ServiceRegistry::get_EnvironmentPresets();
    if (!ResourceUtil::Exists(kTablePath))
    {
        auto registry = std::make_shared<DungeonLevelRegistry>();
        // Without a table m_Floors stays empty, so KeyOfFloor throws for any number and
        // NextBossFloor finds nothing.
        registry->AddBuiltInFloor(presets);
        return registry;
    }
    return FromTable(TextTable(kTablePath), presets);
}

const std::string& DungeonLevelRegistry::KeyOfFloor(int32_t floorNumber) const
{
    if (floorNumber < 1 || floorNumber > static_cast<int32_t>(m_Floors.size()))
        ThrowIndexOutOfRange();
    // Floor numbers start at 1 and the list at 0, so floor 1 is entry 0.
    return Deref(m_Floors[static_cast<size_t>(floorNumber - 1)].get()).levelKey;
}

std::optional<int32_t> DungeonLevelRegistry::NextBossFloor(int32_t floorNumber) const
{
    // The search includes the given floor, and numbers below 1 start at 1. With bosses on floors 5
    // and 10, 5 gives 5, 6 gives 10 and 11 gives nothing.
    for (int32_t n = std::max(floorNumber, 1); n <= static_cast<int32_t>(m_Floors.size()); ++n)
        if (Deref(m_Floors[static_cast<size_t>(n - 1)].get()).HasEntries())
            return n;
    return std::nullopt;
}
} // namespace Game

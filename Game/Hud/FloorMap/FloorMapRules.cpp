#include "Game/Hud/FloorMap/FloorMapRules.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
std::vector<FloorMapLevel> FloorMapRules::Levels(const Player* player, const DungeonLevelRegistry& levels)
{
    // The index is the number of the last floor won; a saved one is trusted only within the table.
    const int64_t won = player ? std::max<int64_t>(player->GetFloorIndex(true), 0) : 0;
    std::vector<FloorMapLevel> out;
    bool previousOpen = true;
    int32_t number = 0;
    for (const FloorDefinitionRef& floor : levels.get_Floors())
    {
        ++number;
        if (!floor)
            continue;
        FloorMapLevel level;
        level.levelKey = floor->levelKey;
        level.floorNumber = number;
        level.name = floor->DisplayName;
        level.price = std::max(floor->ValueB, 0);
        level.requiredLevel = std::max(floor->RequiredLevel, 0);
        level.mapPiece = floor->MapPiece;
        level.cleared = number <= won;
        // A floor reached by play is open whatever the level: the level gates buying one ahead.
        const bool reached = number <= won + 1;
        const bool bought = player && player->GetSetting(floor->levelKey);
        if (reached || bought)
            level.state = FloorMapLevelState::Open;
        else if (previousOpen && level.price > 0)
            level.state = MeetsLevel(player, level.requiredLevel) ? FloorMapLevelState::ForSale : FloorMapLevelState::NeedsLevel;
        else
            level.state = FloorMapLevelState::Locked;
        previousOpen = level.state == FloorMapLevelState::Open;
        out.push_back(std::move(level));
    }
    return out;
}

int32_t FloorMapRules::FurthestOpen(const std::vector<FloorMapLevel>& levels)
{
    int32_t furthest = 0;
    for (const FloorMapLevel& level : levels)
        if (level.state == FloorMapLevelState::Open)
            furthest = std::max(furthest, level.floorNumber);
    return furthest;
}

bool FloorMapRules::TooFar(const FloorMapLevel& level, int32_t furthestOpen, int32_t shownAhead)
{
    // In 64 bits: numbers and the setting are whatever the caller holds.
    const int64_t distance = furthestOpen > 0 ? int64_t{level.floorNumber} - furthestOpen : 0;
    return level.state != FloorMapLevelState::Open && distance > shownAhead;
}

FloorMapCellPlace FloorMapRules::Place(const std::vector<FloorMapLevel>& levels, size_t row, size_t shown, int32_t shownAhead)
{
    FloorMapCellPlace place;
    if (row >= levels.size())
        return place;
    place.first = row == 0;
    place.newest = row + 1 == std::min(shown, levels.size());
    place.tooFar = TooFar(levels[row], FurthestOpen(levels), shownAhead);
    return place;
}

bool FloorMapRules::MeetsLevel(const Player* player, int32_t requiredLevel)
{
    // No player stands at level 1.
    return requiredLevel <= (player ? player->level : 1);
}

double FloorMapRules::Coins(Player& player)
{
    // Coins live in the table GetCurrency reads them from.
    const double* coins = player.GetCurrencyTable(false).TryGet(EnumText(CurrencyKind::Coins));
    return coins ? *coins : 0.0;
}

FloorMapPurchase FloorMapRules::Buy(Player& player, const DungeonLevelRegistry& levels, const std::string& levelKey)
{
    const std::vector<FloorMapLevel> all = Levels(&player, levels);
    const auto it = std::find_if(all.begin(), all.end(), [&](const FloorMapLevel& l) { return l.levelKey == levelKey; });
    if (it != all.end() && it->state == FloorMapLevelState::NeedsLevel)
        return FloorMapPurchase::LevelTooLow;
    if (it == all.end() || it->state != FloorMapLevelState::ForSale)
        return FloorMapPurchase::NotForSale;
    const double coins = Coins(player);
    // The currency stops at 0, so a purchase beyond the purse would be paid in part.
    if (!(coins >= static_cast<double>(it->price)))
        return FloorMapPurchase::TooFewCoins;
    const size_t index = static_cast<size_t>(player.activeCharacterIndex);
    Character* hero = player.activeCharacterIndex >= 0 && index < player.characters.size() ? player.characters[index].get() : nullptr;
    // The map shows the floor's reveal the next time it is shown, unless it is open to play it now (event 48).
    if (std::find(player.pendingReveals.begin(), player.pendingReveals.end(), levelKey) == player.pendingReveals.end())
        player.pendingReveals.push_back(levelKey);
    if (hero && hero->Owner == &player)
    {
        LevelAccessOps::Unlock(hero, levelKey);
        return FloorMapPurchase::Bought;
    }
    // A player without a hero of its own still buys the floor.
    player.settings.Set(levelKey, true);
    CurrencyOps::Add(&player, CurrencyKind::Coins, 0, std::string(), CurrencyContext{}, -static_cast<double>(it->price));
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseDungeonLevelUnlocked(nullptr, levelKey);
    return FloorMapPurchase::Bought;
}

std::vector<FloorMapReveal> FloorMapRules::TakeReveals(Player& player, const std::vector<FloorMapLevel>& shown)
{
    std::unordered_map<std::string, size_t> rows;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].state == FloorMapLevelState::Open)
            rows.emplace(shown[i].levelKey, i);
    std::vector<FloorMapReveal> out;
    // Last unlocked first. A key without an open row (a floor gone from the table, one still locked in a
    // hostile save) is dropped unseen: the view would go to a floor that shows no unlock.
    for (auto key = player.pendingReveals.rbegin(); key != player.pendingReveals.rend(); ++key)
        if (const auto row = rows.find(*key); row != rows.end())
        {
            out.push_back({*key, row->second});
            // A key saved twice is shown once.
            rows.erase(row);
        }
    player.pendingReveals.clear();
    return out;
}

bool FloorMapRules::DropReveal(Player& player, const std::string& levelKey)
{
    const auto it = std::find(player.pendingReveals.begin(), player.pendingReveals.end(), levelKey);
    if (it == player.pendingReveals.end())
        return false;
    player.pendingReveals.erase(it);
    return true;
}
} // namespace Game

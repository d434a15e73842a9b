#include "Game/Gameplay/Floors/PlayerFloorFacts.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
Character* PlayerFloorStateFacts::GetActiveCharacter(Player& player) { return player.characters.empty() ? nullptr : player.get_ActiveCharacter(); }

bool PlayerFloorStateFacts::CanAdvance(Player& player, const FloorState& floor)
{
    return Deref(IFloorPlayFacts::Current().get()).HasClearedFloor(player, floor);
}

double PlayerFloorStateFacts::get_DefaultRewardFactor() { return Core::ServiceRegistry::get_Balance().FloorRewardFactor; }

int32_t PlayerFloorPlayFacts::GetRemainingFloorKills(Player& player, const FloorState& floor)
{
    const int32_t kind = Deref(floor.definition.get()).get_FloorKind();
    return PlayerRules::GetRemainingAllowance(player, kind, false, player.GetRunFlag(false));
}

bool PlayerFloorPlayFacts::HasClearedFloor(Player& player, const FloorState& floor)
{
    return GetRemainingFloorKills(player, floor) == 0 && !Deref(floor.battlefield.get()).HasLivingNonHeroes();
}

double PlayerKillRewardFacts::GetKillCoins(Player&, int32_t, int32_t floorNumber)
{
    return Core::ServiceRegistry::get_Balance().GetLinearAmount(floorNumber, true);
}

double PlayerKillRewardFacts::GetKillExperience(int32_t floorNumber) { return Core::ServiceRegistry::get_Balance().GetExponentialValue(floorNumber); }

double PlayerFloorClearFacts::GetClearCoins(Player&, Character& hero, int32_t category, int32_t level)
{
    const double value = Core::ServiceRegistry::get_Balance().GetClearCoinValue(level);
    return CharacterStatFormula::ComputeGain(hero, category, false, value).total;
}

double PlayerFloorClearFacts::GetClearExperience(Player& player, int32_t level)
{
    return Core::ServiceRegistry::get_Balance().GetClearExperience(level, level == PlayerRules::GetCappedLevel(player));
}

double PlayerFloorClearFacts::GetExperienceBonus(Character& hero, int32_t category)
{
    const CharacterPrototype& prototype = Deref(hero.Prototype.get());
    const double own = prototype.FloatStats.ContainsKey(StatKind::DamageBonus) ? hero.GetDamageBonus() : 0.0;
    return hero.GetCategoryDamageBonus(category) + own;
}

void PlayerFloorFacts::TakeAllowancesFromBalance()
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    ProgressBalance& rules = ProgressBalance::Current();
    for (int32_t kind = 1; kind <= 5; ++kind)
        rules.allowances[static_cast<size_t>(kind - 1)] = balance.GetKindAmount(kind, false);
    rules.allowances[5] = balance.GetKindAmount(0, false);
}

void PlayerFloorFacts::CountDefeat(Character* victim, Character* killer)
{
    Character& c = Deref(victim);
    // Summoned creatures and the player's side use up nothing, nor does a defeat
    // the player's side did not bring about (the sweep after the hero's fall).
    if (!c.IsEnemy || c.IsSummoned || c.IsHero || !killer || !killer->IsHero)
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    Player* player = model ? model->get_Player() : nullptr;
    if (!floor || !player || !floor->battlefield || floor->battlefield->finished || floor->phase != 4)
        return;
    player->SetUseCount(player->GetUseCount(false) + 1, false);
}

void PlayerFloorFacts::Publish(IGameEvents& events)
{
    IFloorStateFacts::Current() = std::make_shared<PlayerFloorStateFacts>();
    std::shared_ptr<IFloorPlayFacts>& play = IFloorPlayFacts::Current();
    if (!dynamic_cast<PlayerFloorPlayFacts*>(play.get()))
        play = std::make_shared<PlayerFloorPlayFacts>(play);
    std::shared_ptr<IKillRewardFacts>& kills = IKillRewardFacts::Current();
    if (!dynamic_cast<PlayerKillRewardFacts*>(kills.get()))
        kills = std::make_shared<PlayerKillRewardFacts>(kills);
    std::shared_ptr<IFloorClearFacts>& clears = IFloorClearFacts::Current();
    if (!dynamic_cast<PlayerFloorClearFacts*>(clears.get()))
        clears = std::make_shared<PlayerFloorClearFacts>(clears);
    // The balance section is current only once the app's services are set up: it is read as a floor is entered.
    events.add_FloorEntered(GameEvent001Handler::Lambda([](FloorState*) { TakeAllowancesFromBalance(); }));
    events.add_CharacterDied(GameEvent013Handler::Lambda([](Character* victim, Character* killer, bool, SkillKind) { CountDefeat(victim, killer); }));
}

void PlayerFloorFacts::Withdraw()
{
    if (dynamic_cast<PlayerFloorStateFacts*>(IFloorStateFacts::Current().get()))
        IFloorStateFacts::Current().reset();
    if (auto* play = dynamic_cast<PlayerFloorPlayFacts*>(IFloorPlayFacts::Current().get()))
        IFloorPlayFacts::Current() = play->get_Fallback();
    if (auto* kills = dynamic_cast<PlayerKillRewardFacts*>(IKillRewardFacts::Current().get()))
        IKillRewardFacts::Current() = kills->get_Fallback();
    if (auto* clears = dynamic_cast<PlayerFloorClearFacts*>(IFloorClearFacts::Current().get()))
        IFloorClearFacts::Current() = clears->get_Fallback();
}
} // namespace Game

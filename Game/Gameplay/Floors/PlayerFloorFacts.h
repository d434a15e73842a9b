#pragma once
// What the floor, its spawner and its kill rewards read of the player record
// and the balance, as the player's own game answers it: the active hero, the
// floor's kill allowance and its defeated count (the record's use count), the
// floor cleared once the allowance is spent and no enemy stands, and the coins
// and experience a kill and a clear pay. The gameplay set-up publishes them over the
// built-in forms, which keep answering everything else.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Floors/FloorClearRewards.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/KillRewards.h"

namespace Game
{
class IGameEvents;

// How far a hero's damage bonus raises the experience a floor pays: the bonus
// lowered as the floor's resistance to the active hero's hits (modifier 16)
// lowers what they deal, (1 + bonus) / (1 + resistance) - 1.
struct ExperienceFormula
{
    static constexpr int32_t kHeroResistanceModifier = 16;
    static double GetFloorFactor(const FloorState& floor, double bonus);
    // The hero's damage bonus against the category and its own (a prototype
    // without a damage bonus has none).
    static double GetHeroBonus(Character& hero, int32_t category);
};

// The player record's fields the kill module keeps, which the record stores
// under its unnamed members: the server time of the last visit (long 11), the
// two holds of the catch-up of earlier levels (bools 56 and 57), the level it
// catches up to (int 87) and whether it is pending (bool 90).
struct KillRecordFields
{
    static int64_t& LastVisit(Player& player);
    static bool& CatchUpHoldA(Player& player);
    static bool& CatchUpHoldB(Player& player);
    static int32_t& CatchUpLevel(Player& player);
    static bool& CatchUpPending(Player& player);
};

class PlayerFloorStateFacts final : public IFloorStateFacts
{
public:
    Character* GetActiveCharacter(Player& player) override;
    // No character carries a ready mark of its own yet.
    bool IsReady(const Character&) override { return false; }
    // An unnamed floor may be left once it is cleared.
    bool CanAdvance(Player& player, const FloorState& floor) override;
    double get_DefaultRewardFactor() override;
    bool get_ContentSwitch() override { return true; }
};

class PlayerFloorPlayFacts final : public IFloorPlayFacts
{
public:
    explicit PlayerFloorPlayFacts(std::shared_ptr<IFloorPlayFacts> fallback) : m_Fallback(std::move(fallback)) {}
    // The allowance of the floor's kind less the kills counted on it, never below 0.
    int32_t GetRemainingFloorKills(Player& player, const FloorState& floor) override;
    // The allowance is spent and nobody but the heroes lives.
    bool HasClearedFloor(Player& player, const FloorState& floor) override;

    float GetDefinitionProgress(Character& hero) override { return m_Fallback->GetDefinitionProgress(hero); }
    bool GetLevelRecordFlag(Player& player) override { return m_Fallback->GetLevelRecordFlag(player); }
    int32_t GetLevelRecordFloor(Player& player) override { return m_Fallback->GetLevelRecordFloor(player); }
    bool HasReachedFloor(Player& player, int32_t floorNumber) override { return m_Fallback->HasReachedFloor(player, floorNumber); }
    bool IsStateBlocked() override { return m_Fallback->IsStateBlocked(); }
    int32_t BalanceGroupLow() override { return m_Fallback->BalanceGroupLow(); }
    int32_t BalanceGroupHigh() override { return m_Fallback->BalanceGroupHigh(); }
    int32_t SpecialMinimumFloor() override { return m_Fallback->SpecialMinimumFloor(); }
    float PityIncrement(Player& player, const FloorState& floor, const std::string& id) override { return m_Fallback->PityIncrement(player, floor, id); }
    // The prototype and level of the player's selected card, unless its companion
    // already stands on the field; none without a selection. A card naming no
    // prototype is the null-reference error.
    std::shared_ptr<CharacterPrototype> SelectedCompanion(Player& player, int32_t& level) override;
    void StoreCompanion(Player& player, const CharacterRef& companion) override { m_Fallback->StoreCompanion(player, companion); }
    std::shared_ptr<CharacterPrototype> SummonPrototype() override { return m_Fallback->SummonPrototype(); }
    float SummonDuration(Character& owner, const CharacterPrototype& prototype) override { return m_Fallback->SummonDuration(owner, prototype); }
    const std::shared_ptr<IFloorPlayFacts>& get_Fallback() const { return m_Fallback; }

private:
    std::shared_ptr<IFloorPlayFacts> m_Fallback;
};

class PlayerKillRewardFacts final : public IKillRewardFacts
{
public:
    explicit PlayerKillRewardFacts(std::shared_ptr<IKillRewardFacts> fallback) : m_Fallback(std::move(fallback)) {}
    // The balance's linear amount of the floor number.
    double GetKillCoins(Player& player, int32_t prototypeNumber, int32_t floorNumber) override;
    // The balance's exponential value of the floor number.
    double GetKillExperience(int32_t floorNumber) override;

    // The experience formula on the floor in play for the hero's bonus against the category.
    double GetFloorFactor(Player& player, Character& hero, int32_t prototypeNumber) override;
    // A drop of the area layouts' kill table at the position; a configuration without one drops nothing.
    void GrantKillContent(Player& player, const OrvanEngine::Vector3& position) override;
    void GrantFloorClear(FloorState& floor, int32_t prototypeNumber) override { m_Fallback->GrantFloorClear(floor, prototypeNumber); }
    // The hero's buff of group 1 (the frenzy boost) drops coins where its attacks land:
    // up to its effective value of them, each a share of the floor's kill coins.
    static constexpr int32_t kDropBuffGroup = 1;
    static constexpr double kDropFactor = 0.25;
    int32_t GetDropBuffValue(Character& hero) override;
    double GetDropAmount(int32_t floorNumber) override;
    void DropCoins(int32_t count, double amount, const OrvanEngine::Vector3& position) override;
    // The balance's series amount for that many at once on the floor, as the active hero gains it.
    double GetPayment(Player& player, int32_t key, int32_t floorNumber) override;
    // The server clock; the day's start the player record keeps from its last daily
    // reset, and that reset (a new day for the daily counter).
    int64_t Now() override;
    int64_t GetLastDailyCheck(Player& player) override;
    void DailyReset(Player& player) override;
    void SetLastVisit(Player& player, int64_t seconds) override;
    // With both holds clear and the catch-up pending: the extras of every level
    // below the record's catch-up level (at most the numbered floors) that has
    // entries, each level's prototype looked up first; then nothing is pending.
    void CatchUp(Player& player) override;
    const std::shared_ptr<IKillRewardFacts>& get_Fallback() const { return m_Fallback; }

private:
    std::shared_ptr<IKillRewardFacts> m_Fallback;
};

class PlayerFloorClearFacts final : public IFloorClearFacts
{
public:
    explicit PlayerFloorClearFacts(std::shared_ptr<IFloorClearFacts> fallback) : m_Fallback(std::move(fallback)) {}
    // The player record's coin level (its stored int "coinLevel"; a record without it has 0)
    // raises the balance's coin value of the floor level by a quarter per level.
    static constexpr const char* kCoinLevelKey = "coinLevel";
    static constexpr double kCoinLevelFactor = 0.25;
    static int32_t GetCoinLevel(const Player& player);
    // The hero's gain on that value.
    double GetClearCoins(Player& player, Character& hero, int32_t category, int32_t level) override;
    // The balance's clear experience; the full amount only at the player's capped level.
    double GetClearExperience(Player& player, int32_t level) override;

    // The hero's damage bonus against the category and its own (a prototype without a
    // damage bonus has none), lowered as the floor's resistance to the active hero's
    // hits (modifier 16) lowers what they deal: (1 + bonus) / (1 + resistance) - 1.
    static constexpr int32_t kHeroResistanceModifier = ExperienceFormula::kHeroResistanceModifier;
    double GetExperienceBonus(FloorState& floor, Character& hero, int32_t category) override;

    // Unless skipped: a new pending reward from the first pending floor on while none
    // waits and no mode run is active; then the pending reward, outside a mode run, gets
    // the level's pending amount (base + step x level) as a coin share, and a count on each
    // milestone table that lists the level. With a claimable pending reward the layout
    // rewards follow: on a layout-reward level an extra reward of the content definition
    // drawn from the layouts' second special table, queued, unless the clear just added the pending reward before any level
    // progress, which instead queues the layout reward: the second table's Energy drawn, its
    // contents replaced by the layout amount of the floor number (base + step x number) in
    // coins. Then the result is 1, and the clear drops no content.
    static constexpr int32_t kPendingFirstFloor = 1;
    static constexpr double kPendingAmountBase = 20, kPendingAmountStep = 5;
    static constexpr int32_t kMilestonesA[] = {1, 5, 10}, kMilestonesB[] = {10, 20};
    static constexpr bool kLayoutRewards = true;
    static constexpr int32_t kLayoutRewardLevels[] = {1, 5, 10, 15, 20};
    static constexpr double kLayoutAmountBase = 40, kLayoutAmountStep = 10;
    static constexpr ContentKind kLayoutRewardKind = ContentKind::Energy;
    static constexpr const char* kLayoutRewardSource = "layout reward";
    int32_t GrantExtras(Player& player, int32_t level, bool skip, FloorClearResult& result) override;
    static bool IsLayoutRewardLevel(int32_t level);
    static double GetLayoutAmount(int32_t floorNumber);
    // Mode points are on: a floor's content reference pays them.
    bool AreModePointsOn() override { return true; }
    static int32_t TryAddPendingReward(Player& player);
    // Unless the extras paid a layout reward to a player without level progress: a drop of
    // the area layouts' first special table at the hero, and with the hero's modifier 166 a
    // second one on every n-th last enemy defeated (n the modifier's setting, none below 1).
    static constexpr int32_t kContentIndex = 0, kRepeatContentIndex = 17, kRepeatModifier = 166;
    void GrantContent(FloorState& floor, Player& player, bool skipExtras, int32_t extra, FloorClearResult& result) override;
    const std::shared_ptr<IFloorClearFacts>& get_Fallback() const { return m_Fallback; }

private:
    std::shared_ptr<IFloorClearFacts> m_Fallback;
};

struct PlayerFloorFacts
{
    // Publishes the four over what is current, and counts every enemy the
    // player's side defeats on a floor in play as one use of the floor's allowance (event 13).
    static void Publish(IGameEvents& events);
    // Puts back what was current before; the handlers go with the hub.
    static void Withdraw();
    // The allowance of each floor kind from the balance section now current.
    static void TakeAllowancesFromBalance();
    static void CountDefeat(Character* victim, Character* killer);
};
} // namespace Game

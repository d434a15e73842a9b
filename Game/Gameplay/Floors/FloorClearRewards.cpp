/*
 * Pays a cleared floor: a random number of equal coin and experience parts, then extras, content
 * rewards and mode points. Grant takes its amounts from the IFloorClearFacts in Current, pays
 * through CurrencyOps and ModeOps, and records what it did in a FloorClearResult that stays on the
 * floor. The reward operations behind the facts fill in the rest of that result.
 * FloorRewards::QueueReward is a separate path that adds a filled reward to the player's queue.
 */
#include "Game/Gameplay/Floors/FloorClearRewards.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
namespace
{
class BuiltInClearFacts final : public IFloorClearFacts
{
public:
    double GetClearCoins(Player&, Character&, int32_t, int32_t) override { return 0; }
    double GetClearExperience(Player&, int32_t) override { return 0; }
    double GetExperienceBonus(FloorState&, Character&, int32_t) override { return 0; }
    int32_t GrantExtras(Player&, int32_t, bool, FloorClearResult&) override { return 0; }
    void GrantContent(FloorState&, Player&, bool, int32_t, FloorClearResult&) override {}
};
} // namespace

std::shared_ptr<IFloorClearFacts>& IFloorClearFacts::Current()
{
    static auto* facts = new std::shared_ptr<IFloorClearFacts>(std::make_shared<BuiltInClearFacts>());
    // Resetting the holder to null brings the built-in form back on the next call, so callers get
    // a usable object.
    if (!*facts)
        *facts = std::make_shared<BuiltInClearFacts>();
    return *facts;
}

void FloorClearRewards::Grant(FloorState& floor, int32_t category, bool skipExtras)
{
    auto result = std::make_shared<FloorClearResult>();
    // The result is on the floor before anything is paid, so code handed the floor further down
    // can already reach it. It replaces the result of an earlier clear.
    floor.clearResult = result;
    Character& hero = Deref(FloorFight::ActiveHero());
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    const int32_t level = floor.floorNumber;
    IFloorClearFacts& facts = Deref(IFloorClearFacts::Current().get());
    const double coins = std::floor(facts.GetClearCoins(player, hero, category, level));
    // The upper bound is exclusive; without the + 1 six parts would not come up.
    result->PartCount = GameRandom::RangeInt(kMinParts, kMaxParts + 1);
    // Only the total is rounded down, not the part: 100 coins in 4 parts are 25 each, in 3 parts
    // 33.33 each.
    result->CoinsPerPart = coins / result->PartCount;
    const double experience = std::floor(facts.GetClearExperience(player, level));
    // The bonus comes after the rounding and the split: 100 experience in 4 parts with a bonus of
    // 0.5 gives 25 * 1.5 = 37.5 a part.
    result->ExperiencePerPart = experience / result->PartCount * (1.0 + facts.GetExperienceBonus(floor, hero, category));
    // The modifier stops the payment only; CoinsPerPart in the result keeps the computed value.
    const bool coinsPaid = !FloorState::HasModifier(floor, kExperienceOnlyModifier);
    for (int32_t i = 0; i < result->PartCount; ++i)
    {
        if (coinsPaid)
            CurrencyOps::Add(&player, CurrencyKind::Coins, 1, kSource, CurrencyContext{}, result->CoinsPerPart);
        CurrencyOps::Add(&player, CurrencyOps::kExperience, 1, kSource, CurrencyContext{}, result->ExperiencePerPart);
    }
    Log(std::string("Floor clear: ") + std::to_string(result->PartCount) + " parts of " + (coinsPaid ? ToText(result->CoinsPerPart) : std::string("no")) +
        " coins and " + ToText(result->ExperiencePerPart) + " experience on floor " + std::to_string(level));
    // Extras go first because their return value is an input of GrantContent.
    const int32_t extra = facts.GrantExtras(player, level, skipExtras, *result);
    facts.GrantContent(floor, player, skipExtras, extra, *result);
    if (const std::shared_ptr<FloorContentReference> content = floor.contentReference; content && facts.AreModePointsOn())
    {
        const int64_t points = GetModePoints(*content, skipExtras);
        // The narrowing loses nothing, as GetModePoints has already limited the value to the int
        // range.
        ModeOps::AddScore(&player, static_cast<int32_t>(points));
        result->ModePoints = points;
        Log("Floor clear: " + std::to_string(points) + " mode points for the floor's content");
    }
}

int64_t FloorClearRewards::GetModePoints(const FloorContentReference& content, bool skipExtras)
{
    // A span from 2 to 5 at 10 points a unit pays 30; with extras skipped and 4 points a unit it
    // pays 12.
    const double points = (content.endValue - content.startValue) * (skipExtras ? content.pointsWithoutExtras : content.points);
    // The score is an int: a span beyond it saturates, and one that is not a number pays nothing.
    if (std::isnan(points))
        return 0;
    // The limit has to come before the cast, since converting a double outside the integer's range
    // is undefined. The fraction is cut toward zero: 12.9 pays 12.
    return static_cast<int64_t>(std::clamp(std::trunc(points), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}
void FloorClearRewards::CountMilestoneA(Reward& reward, FloorClearResult& result)
{
    ++reward.characterValue0;
    result.MilestoneA = true;
}

void FloorClearRewards::CountMilestoneB(Reward& reward, FloorClearResult& result)
{
    ++reward.characterValue1;
    result.MilestoneB = true;
}

void FloorRewards::QueueReward(int32_t rewardType)
{
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    auto reward = std::make_shared<Reward>();
    reward->type = rewardType;
    const auto& populate = RewardSources::Populate();
    if (!populate)
        ThrowNullReference("No reward table fills queued rewards.");
    populate(rewardType, player, *reward);
    // The reward joins the queue only once it is filled, so an error on the way leaves the queue
    // as it was.
    player.rewards.push_back(reward);
}
} // namespace Game

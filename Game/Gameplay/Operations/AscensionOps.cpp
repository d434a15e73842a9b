/*
 * Restarts a player's progress from a chosen or configured floor and turns the finished run into
 * rewards. AscensionRules computes amounts from the balance and the player without changing
 * either, and AscensionOps::Ascend applies them. Ascend reads the old values first, then updates
 * the lifetime record, resets the player and hero from the template save, and recomputes the
 * surviving rewards before raising the event. AscendOperation is the console's way in: it checks
 * the words and wraps the same call in a coroutine.
 */
#include "Game/Gameplay/Operations/AscensionOps.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
namespace
{
const BalanceConfig& AscensionBalance() { return Core::ServiceRegistry::get_Balance(); }

// A missing table and a missing key both count as 0, so the formulas below lose that term instead
// of failing.
double AscensionTableValue(const TextDoubleMapRef& table, const std::string& key)
{
    const double* value = table ? table->TryGet(key) : nullptr;
    return value ? *value : 0.0;
}

// The rewards that outlast an ascension: the pending reward's type and the other summary types.
bool OutlastsAscension(int32_t type) { return RewardQueue::IsSummaryType(type); }

// However many shares there were, one remains and holds the whole amount.
void ReplaceAscensionShares(std::vector<double>& shares, double amount) { shares.assign(1, amount); }

// Count stays as it is and BonusCount is set anew to fill the gap. If 50 are wanted, a Count of 30
// gets a bonus of 20, and a Count of 60 gets 0.
void RescaleForStartFloor(const Player& player, ItemStack& stack, int32_t kind, int32_t startFloor)
{
    const int32_t wanted = AscensionRules::ItemCount(player, kind, startFloor, AscensionBalance().AscensionItemCountPerFloor);
    stack.BonusCount = std::max(0, wanted - stack.Count);
}
} // namespace

double AscensionRules::KeptAmount(const Player&) { return std::max(0.0, AscensionBalance().AscensionKeptCoins); }

// Linear in the completed ascensions: a step of 0.5 with 3 completed gives 2.5. The result depends
// on whether CompletedCount has been raised yet, which matters in Ascend.
double AscensionRules::Multiplier(const Player& player) { return 1.0 + AscensionBalance().AscensionMultiplierStep * player.levelRecord.CompletedCount; }

double AscensionRules::Payout(const Player& player)
{
    double rewardTotal = 0;
    for (const RewardRef& r : player.rewards)
        if (r && r->type == Reward::kPendingType && OutlastsAscension(r->type))
            rewardTotal += r->GetKind5Total();
    const int32_t index = player.activeCharacterIndex;
    // An index out of range or an empty slot makes the hero's part 0, so the payout can be asked
    // for without an active hero.
    const Character* hero = index >= 0 && static_cast<size_t>(index) < player.characters.size() ? player.characters[static_cast<size_t>(index)].get() : nullptr;
    const double heroValue = hero ? hero->Stats.BonusValue : 0.0;
    return std::floor((rewardTotal + heroValue) * Multiplier(player));
}

int32_t AscensionRules::StartFloor(const Player&) { return std::max(1, AscensionBalance().AscensionStartFloor); }

int32_t AscensionRules::ItemCount(const Player&, int32_t, int32_t startFloor, double perFloor)
{
    const double count = std::floor(std::max(0, startFloor) * perFloor);
    // The upper bound is tested before the cast, because converting a double outside the integer's
    // range is undefined. A start floor of 7 at 1.5 per floor gives 10.5, floored to 10.
    return count >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(std::max(0.0, count));
}

// The item count is added after the floor product and is not scaled by it: a table value of 2.5,
// floor 11 and a best count of 40 give 67.5, so 67.
double AscensionRules::Kind2Amount(int32_t bestItemCount, const Player&, int32_t floorNumberReached, const std::string& key, double)
{
    return std::floor(AscensionTableValue(AscensionBalance().AscensionKind2Keys, key) * std::max(0, floorNumberReached) + std::max(0, bestItemCount));
}

double AscensionRules::Kind5Amount(const Player& player, const std::string& key)
{
    return std::floor(AscensionTableValue(AscensionBalance().AscensionKind5Keys, key) * player.level);
}

std::string AscensionRules::KeyFor(const Reward& reward, bool kind2)
{
    const TextDoubleMapRef& table = kind2 ? AscensionBalance().AscensionKind2Keys : AscensionBalance().AscensionKind5Keys;
    // A reward's own id counts only if the chosen table lists it; otherwise the default key is
    // used, and if the table lacks that as well the value is 0.
    if (reward.sourceId && table && table->ContainsKey(*reward.sourceId))
        return *reward.sourceId;
    return kDefaultKey;
}

void AscensionOps::Ascend(Player* playerPointer, std::optional<int32_t> givenStart)
{
    Player& player = Deref(playerPointer);
    Character& hero = Deref(player.get_ActiveCharacter());
    const double factor = AscensionBalance().AscensionBestItemFactor;
    // Only the bonus part is weighted and floored: level 20 with a bonus of 7 at factor 0.5 gives
    // 20 + 3 = 23. It is read now because the hero is overwritten further down.
    const int32_t bestBefore = hero.BestItemLevel + static_cast<int32_t>(std::floor(hero.BestItemBonusLevel * factor));
    const int32_t floorReached = player.GetFloorIndex(true);
    const double heroValue = hero.Stats.BonusValue;
    // Taken before CompletedCount goes up and before rewards are removed, so the score uses the
    // multiplier of the ascensions completed so far.
    const double score = AscensionRules::Payout(player);
    LevelRecord& stats = player.levelRecord;
    stats.Merge(hero.Stats);
    ++stats.CompletedCount;
    stats.BestScore = std::max(stats.BestScore, score);
    if (givenStart)
        ++stats.ExtraCount;

    // Without the template nothing further changes; what is above stays done.
    const PlayerRef templateRecord = PlayerSaveLoader::LoadTemplate();
    Player& start = Deref(templateRecord.get());
    Character& templateHero = Deref(start.get_ActiveCharacter());

    // A given start is used unchanged; its range is checked by AscendOperation, so another caller
    // must pass a sensible floor itself.
    const int32_t startFloor = givenStart ? *givenStart : AscensionRules::StartFloor(player);
    player.SetCurrency(CurrencyKind::Coins, AscensionRules::KeptAmount(player));
    // Floor numbers start at 1 and indexes at 0: start floor 5 is stored as index 4.
    player.SetFloorIndex(std::max(startFloor - 1, 0), true);
    player.progressStartTime = App::ServiceRegistry::Clock().GetUnixTime();
    player.SetKillCount(0, true);
    player.ascensionStartFloor = startFloor;
    player.ascensionFloorReached = floorReached + 1;

    // Walks backwards so that an erase shifts only entries already visited. Null entries go too.
    for (size_t i = player.rewards.size(); i-- > 0;)
        if (!player.rewards[i] || !OutlastsAscension(player.rewards[i]->type))
            player.rewards.erase(player.rewards.begin() + static_cast<std::ptrdiff_t>(i));

    // The hero anew, keeping what it learned and who it is.
    std::vector<AbilityEntryRef> abilities = hero.Abilities;
    std::vector<int32_t> abilityIds = hero.AbilityIds;
    std::string name = hero.Name;
    LevelRecord keptStats = hero.Stats;
    // The hero is overwritten in place, so references to it remain good, but whatever must survive
    // has to be copied out above this line.
    hero.CopyFrom(templateHero);
    hero.Abilities = std::move(abilities);
    hero.AbilityIds = std::move(abilityIds);
    hero.Name = std::move(name);
    // Only the highest floor starts over from the template; the rest of the hero's record is
    // carried on.
    keptStats.HighestFloor = templateHero.Stats.HighestFloor;
    hero.Stats = keptStats;

    Reward* pending = RewardQueue::GetPendingReward(player.rewards);
    if (!pending)
    {
        auto created = std::make_shared<Reward>();
        created->type = Reward::kPendingType;
        player.rewards.push_back(created);
        // The pointer stays good if the vector grows, since the vector holds shared pointers and
        // the reward itself does not move.
        pending = created.get();
    }
    if (heroValue > 0)
        pending->AddAmount(CurrencyKind::Keys, heroValue);
    // CompletedCount already includes this ascension, so the multiplier is one step above the
    // score's. With a step of 0.5 and 2 completed before, the score used 2 and this uses 2.5: a
    // total of 150 becomes 375.
    ReplaceAscensionShares(pending->kind5Shares, std::floor(pending->GetKind5Total() * AscensionRules::Multiplier(player)));

    for (const EquipmentSlotRef& slot : hero.get_EquipmentList())
        if (slot && slot->Stack)
            RescaleForStartFloor(player, *slot->Stack, static_cast<int32_t>(slot->Slot), startFloor);
    for (const RewardRef& r : player.rewards)
        if (r && OutlastsAscension(r->type))
            for (const ItemStackRef& stack : r->itemStacks)
                if (stack)
                    RescaleForStartFloor(player, *stack, 0, startFloor);

    const int32_t bestAfter = hero.BestItemLevel + hero.BestItemBonusLevel;
    // The balance chooses between the weighted best from before the reset and the plain sum the
    // hero has after it.
    const int32_t best = AscensionBalance().AscensionBestItemBeforeReset ? bestBefore : bestAfter;
    double runningSum = 0;
    for (const RewardRef& r : player.rewards)
    {
        // The pending reward got its share above; going on with it here would overwrite that
        // amount.
        if (!r || !OutlastsAscension(r->type) || r->type == Reward::kPendingType)
            continue;
        // Only a kind the reward already holds is recomputed, so a zero total stays zero. The two
        // kinds are tested separately, and one reward may get both.
        if (r->GetKind2Total() > 0)
        {
            const double amount = AscensionRules::Kind2Amount(best, player, floorReached + 1, AscensionRules::KeyFor(*r, true), runningSum);
            ReplaceAscensionShares(r->kind2Shares, amount);
            runningSum += amount;
        }
        if (r->GetKind5Total() > 0)
            ReplaceAscensionShares(r->kind5Shares, AscensionRules::Kind5Amount(player, AscensionRules::KeyFor(*r, false)));
    }

    hero.ResolvePrototype();
    player.ascensionIntroA = player.ascensionIntroB = true;
    player.targetedAscension = givenStart.has_value();

    Log(std::string(kLogPrefix) + "floor number " + std::to_string(floorReached + 1) + " reached, starting again from floor " + std::to_string(startFloor) +
        "; ascensions " + std::to_string(stats.CompletedCount) + ", best score " + ToText(stats.BestScore) + ", coins " +
        ToText(player.GetCurrency(CurrencyKind::Coins)));
    // Raised last, so listeners see the player with the reset and the new rewards in place.
    Deref(ServiceRegistry::get_Events()).RaiseProgressReborn(&player, floorReached + 1, startFloor);
}

AscendOperation::AscendOperation(const std::vector<std::string>& words)
    : m_Player(Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())).player)
{
    // Without words the start floor stays unset, and Ascend takes the balance's.
    if (words.empty())
        return;
    // The floor numbers the game counts on from here stay far from the integer's ends.
    int32_t start = 0;
    // The order of the tests matters: the word count guards words[0], and start is compared only
    // after it has been parsed.
    if (words.size() != 1 || !TryParseInt32(words[0], start) || start < 1 || start > kLargestConsoleStartFloor)
        ThrowArgument("usage: ascension [FLOOR] with a start floor from 1 to " + std::to_string(kLargestConsoleStartFloor));
    m_StartFloor = start;
}

OrvanEngine::Enumerator AscendOperation::Run()
{
    // The player and floor are passed as parameters, not captured: a coroutine copies its
    // parameters into its frame, while captures would die with this temporary lambda. The shared
    // pointer also keeps the player alive until the enumerator is done.
    return [](std::shared_ptr<Player> player, std::optional<int32_t> startFloor) -> OrvanEngine::Enumerator {
        AscensionOps::Ascend(player.get(), startFloor);
        co_return;
    }(m_Player, m_StartFloor);
}
} // namespace Game

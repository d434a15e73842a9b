#include "Game/Gameplay/Operations/ModelOperations.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/DeviceTier.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/Operations/ChallengeBoardOps.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/GoalOps.h"
#include "Game/Gameplay/Operations/NamedValueOps.h"
#include "Game/Gameplay/Operations/OfferOps.h"
#include "Game/Gameplay/Operations/PlayerLootFacts.h"
#include "Game/Gameplay/Operations/PlayerStartupOps.h"
#include "Game/Gameplay/Operations/ProgressionOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Operations/SlotOps.h"
#include "Game/Gameplay/Operations/TimedEntryOps.h"
#include "Game/Gameplay/Operations/UnlockableOps.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/GameplayCommands.h"

namespace Game
{
namespace
{
template <class Op>
void RegisterWord(const char* word, const char* className)
{
    if (ConsoleCommands::Select(word))
        return;
    ConsoleCommands::Register(ConsoleCommandAttribute(word), className,
                              [](const std::vector<std::string>& words) { return std::make_shared<Op>(words); });
}
} // namespace

void ModelOperations::Publish()
{
    // A queued reward granted by the record leaves the queue.
    if (!Player::RewardGrant())
        Player::RewardGrant() = [](Player& player, Reward& reward) { RewardOps::Grant(&player, &reward, true, std::string(), nullptr); };
    // A sold stack pays the balance's salvage value: the upgrade cost base of its type,
    // rarity, level and bought levels, scaled; the first amount is always 0, so coins.
    if (!ItemOps::SaleValue())
        ItemOps::SaleValue() = [](Character* active, ItemType type, const ItemStack& stack) {
            ItemSaleValue value;
            Core::ServiceRegistry::get_Balance().GetUpgradeCostFor(active, static_cast<int32_t>(type), Deref(stack.get_Item().get()).DefinitionId,
                                                                   stack.ItemLevel, stack.BonusCount, value.first, value.second);
            return value;
        };
    // The loot rolls read the model's player record.
    if (!ILootFacts::Current())
        ILootFacts::Current() = std::make_shared<PlayerLootFacts>();
    if (!IFloorRollFacts::Current())
        IFloorRollFacts::Current() = std::make_shared<PlayerFloorRollFacts>();
    // The floor's content grants read it too.
    if (!IItemRollFacts::Current())
        IItemRollFacts::Current() = std::make_shared<PlayerItemRollFacts>();
    if (!ItemSeams::Players())
        ItemSeams::Players() = std::make_shared<PlayerItemFacts>();
    if (!dynamic_cast<PlayerContentGrantFacts*>(IContentGrantFacts::Current().get()))
        IContentGrantFacts::Current() = std::make_shared<PlayerContentGrantFacts>();
    if (!CurrencyOps::LevelUpStep())
        CurrencyOps::LevelUpStep() = &LevelOps::LevelUpWhileAffordable;
    // The away time's budget is spent by the offline collection.
    if (!AwayTimeTracker::OfflineCollection())
        AwayTimeTracker::OfflineCollection() = [](Player& player, bool inMode) { ProgressOps::ClaimOffline(&player, inMode); };
    // The console's settings, absence and input words.
    ConsoleOperations& console = ConsoleOperations::Get();
    if (!console.SetQualityTier)
        console.SetQualityTier = [](QualityTier tier) {
            const int32_t before = DeviceTier::Get();
            SettingsOps::SetQualityTier(static_cast<int32_t>(tier));
            const int32_t now = DeviceTier::Get();
            if (now == before)
            {
                LogWarning("Settings: the quality tier stays " + std::to_string(before) + ": a switch needs another tier, at the hub");
                return;
            }
            // The switch starts the app again: the console's lines after it run once the game is ready.
            StartupConsole::NoteRestart();
            Log("Settings: the quality tier is " + std::to_string(now) + "; the app starts again");
        };
    if (!console.SimulateAbsence)
        console.SimulateAbsence = &ProgressOps::SimulateAbsence;
    if (!console.ToggleInput)
        console.ToggleInput = &InputOps::Toggle;
    // "damage": a plain hit of the amount, not critical, through the one hit operation.
    if (!console.ApplyHit)
        console.ApplyHit = [](Character* attacker, Character* target, double amount) { CombatOps::Hit(attacker, target, 0, 0, amount); };
    // The roster, item and mode-run words.
    if (!console.RankUp)
        console.RankUp = &RosterOps::RankUp;
    if (!console.AddItem)
        console.AddItem = [](Character* character, std::shared_ptr<ItemStack> stack) { CharacterOps::AddItem(character, stack, nullptr); };
    // The built-in rename writes the account name, which the online services own;
    // the player's own rename is the profile's.
    console.RenamePlayer = &PlayerOps::Rename;
    if (!console.AddTestPendingReward)
        console.AddTestPendingReward = &AddTestPendingRewardNow;
    if (!console.GrantRunModifier)
        console.GrantRunModifier = &RunModifierOps::Grant;
    if (!console.AddModeScore)
        console.AddModeScore = &ModeOps::AddScore;
    if (!console.AddRunProgress)
        console.AddRunProgress = &ModeOps::AddRunProgress;
    // The floor words: "next" skips the floor in play as a routine, "floor" jumps to a floor.
    if (!console.SkipFloor)
        console.SkipFloor = [] { Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<SkipFloorOp>(), 0.0f); };
    if (!console.JumpToFloor)
        console.JumpToFloor = &FloorOps::JumpTo;
    // The goal words: the player's own goals by index ("startmission N" starts a
    // goal's claim wait, "completemission N" marks it done, "tug N" gives it its
    // next objective); a selector word names a promotion event's goal list.
    GoalOps::Publish();
    if (!console.StartTimedEntry)
        console.StartTimedEntry = [](Player* player, int32_t index) {
            TimedEntryOps::Start(player, TimedEntryOps::Choose(Deref(player), -1, index).get(), false);
        };
    if (!console.FinishTimedEntry)
        console.FinishTimedEntry = [](Player* player, const TimedEntryChoice& choice) {
            TimedEntryOps::Finish(player, TimedEntryOps::Choose(Deref(player), choice.Group, choice.Index).get(), choice.Complete);
        };
    if (!console.RefreshDailyGoal)
        console.RefreshDailyGoal = [](Player* player, const DailyGoalChoice& choice) {
            GoalOps::Refresh(player, TimedEntryOps::Choose(Deref(player), choice.List, choice.Index).get());
        };
    if (!console.GrantUnlockable)
        console.GrantUnlockable = &UnlockableOps::Grant;
    if (!console.RefreshChallengeBoard)
        console.RefreshChallengeBoard = &ChallengeBoardOps::Refresh;
    RegisterConsoleWords();
}

void ModelOperations::RegisterConsoleWords()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterWord<HealCharacterOp>("heal", "HealCharacterOp");
    RegisterWord<AddCardOp>("pet", "AddCardOp");
    RegisterWord<AddRunestoneOp>("runestone", "AddRunestoneOp");
    RegisterWord<StartTimerOp>("potion", "StartTimerOp");
    RegisterWord<LevelUpOperation>("fame", "LevelUpOperation");
    RegisterWord<AddCharacterValueOp>("temp1", "AddCharacterValueOp");
    RegisterWord<UpgradeAbilityOperation>("abilityup", "UpgradeAbilityOperation");
    RegisterWord<MarkAbilitySeenOperation>("abilityseen", "MarkAbilitySeenOperation");
    RegisterWord<EquipOwnAbilityOperation>("abilityequip", "EquipOwnAbilityOperation");
    RegisterWord<UpgradeItemOperation>("reroll", "UpgradeItemOperation");
    RegisterWord<ApplyAvailableItemLevelsOperation>("catchup", "ApplyAvailableItemLevelsOperation");
    RegisterWord<ReportOffersOperation>("offers", "ReportOffersOperation");
    // The content words drop at the active character.
    RegisterWord<SpawnTestChestOp>("chest", "SpawnTestChestOp");
    RegisterWord<SpawnBonusContentOp>("boss", "SpawnBonusContentOp");
    RegisterWord<SpawnContentOp>("box", "SpawnContentOp");
    RegisterWord<EndRunOp>("endmission", "EndRunOp");
    RegisterWord<NoActionOperation>("androidbox", "NoActionOperation");
    // The slot words act on the player's first usable slot.
    RegisterWord<CompleteSlotOp>("consumebundleoffer", "CompleteSlotOp");
    RegisterWord<UseSlotOp>("endbundleoffer", "UseSlotOp");
}
} // namespace Game

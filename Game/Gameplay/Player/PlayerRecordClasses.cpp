/*
 * Registers three components with the script image, creates them under a parent and copies balance
 * values into the shared settings that the slots, deals, goals and progress rules work from.
 * Creation publishes the operations and hooks the floor event first, and adds the components after
 * that. The copy runs again on every floor entry, so each step overwrites or clears what the last
 * one left. Current values live in those settings and not in the components.
 */
#include "Game/Gameplay/Player/PlayerRecordClasses.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/Operations/DealOps.h"
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"
#include "Game/Gameplay/Operations/SlotOps.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/DealList.h"
#include "Game/Gameplay/Player/DealRefresher.h"
#include "Game/Gameplay/Player/GameplayRecords.h"
#include "Game/Gameplay/Player/GoalEvaluators.h"
#include "Game/Gameplay/Player/GoalProgress.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/SlotRequirements.h"
#include "Game/Gameplay/Services/CurrencyRegenService.h"

namespace Game
{
void RegisterPlayerRecordClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    // The slot watcher registers no Update: it acts on game events alone, so a slot whose time has
    // run out stays open until a handler next calls ExpireFinished.
    img.Class<PlayerSlotsWatcher>("Game", "PlayerSlotsWatcher")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &PlayerSlotsWatcher::OnEnable)
        .Method("OnDisable", &PlayerSlotsWatcher::OnDisable);
    img.Class<DealRefresher>("Game", "DealRefresher")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &DealRefresher::OnEnable)
        .Method("OnDisable", &DealRefresher::OnDisable);
    // Alone of the three this one registers Awake and Update as well, so it also gets a call per
    // frame.
    img.Class<CurrencyRegenService>("Game", "CurrencyRegenService")
        .Base<MonoBehaviour>()
        .Method("Awake", &CurrencyRegenService::Awake)
        .Method("Update", &CurrencyRegenService::Update)
        .Method("OnEnable", &CurrencyRegenService::OnEnable)
        .Method("OnDisable", &CurrencyRegenService::OnDisable);
}

void CreatePlayerRecordComponents(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    // Published before any component exists, because the slot watcher reaches add, reset, activate
    // and complete through hooks in SlotSettings and throws a null-reference error when one it
    // needs is empty.
    SlotOps::Publish();
    DealOps::Publish();
    // Ahead of the slot watcher's own floor handler, so it works with the values in force.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->add_FloorEntered(GameEvent001Handler::Lambda([](FloorState*) { TakePlayerRecordSettings(Core::ServiceRegistry::get_Balance()); }));
    // With no event hub the floor handler above is skipped silently, but enabling this watcher
    // throws, so the hub has to exist before this function is called.
    GameObjectUtil::CreatePersistentChild<PlayerSlotsWatcher>(parent);
    GameObjectUtil::CreatePersistentChild<DealRefresher>(parent);
    GameObjectUtil::CreatePersistentChild<CurrencyRegenService>(parent);
}

void TakePlayerRecordSettings(const BalanceConfig& balance)
{
    OrderedDict<std::string, SlotDefinition> definitions;
    try
    {
        // The balance's definitions become SlotDefinition by a round trip through JSON, which
        // matches fields by name and not by layout. If either half throws, the local dictionary is
        // still empty.
        definitions = JsonRead<OrderedDict<std::string, SlotDefinition>>(JsonWrite(balance.SlotDefinitions));
    }
    catch (const std::exception& e)
    {
        // No slot is offered rather than one read wrongly.
        LogError(std::string("Player slots: the balance's slot definitions could not be read: ") + ErrorMessage(e));
    }
    // The whole dictionary is replaced, after a failed read too, so definitions from the previous
    // floor do not linger. PlayerSlot::GetDefinition looks up its pointer in this dictionary, so
    // do not hold such a pointer across this call.
    SlotSettings::Definitions() = std::move(definitions);
    SlotSettings::DefaultPause() = balance.SlotDefaultPause;
    // Set only when empty: a check installed earlier survives the repeat on each floor, and after
    // SlotSettings::Reset the next call puts the standard one back.
    if (!SlotSettings::ConditionCheck())
        SlotSettings::ConditionCheck() = &SlotRequirements::Check;
    AwayTimeCounter::MinimumGap() = balance.AwayMinimumGap;
    DealSettings& deals = DealSettings::Current();
    deals.dealCount = balance.DealCount;
    deals.refreshInterval = balance.DealRefreshInterval;
    deals.allowKind13 = balance.DealAllowKind13;
    deals.regenerationCount = balance.DealRegenerationCount;
    GoalConfig::Current() = GoalEvaluators::FromBalance(balance.GoalMaxLevel, balance.GoalDefinitions);
    ItemRewardRules::BalanceItemFlag() = balance.RewardItemFlag;
    TakeProgressRules(balance);
}

void TakeProgressRules(const BalanceConfig& balance)
{
    // The rules object is shared and filled field by field, not rebuilt, so a field added to it
    // keeps its old value on later floors unless it is also assigned here.
    ProgressBalance& rules = ProgressBalance::Current();
    rules.levelCap = balance.PlayerLevelCap;
    rules.dailyLimit = balance.DailyLimit;
    rules.offerInterval = balance.OfferInterval;
    rules.offerMinimumFloor = balance.OfferMinimumFloor;
    rules.offerLimitMain = balance.OfferLimitMain;
    rules.offerLimitRun = balance.OfferLimitRun;
    rules.useCost = balance.ProgressUseCost;
    rules.rewardedUses = balance.ProgressRewardedUses;
    rules.floorPassCost = balance.ProgressFloorPassCost;
    rules.floorPasses = balance.ProgressFloorPasses;
    rules.rewardMultiplier = balance.ProgressRewardMultiplier;
    rules.itemAmountPerFloor = balance.ProgressItemAmountPerFloor;
    rules.levelRecordFeature = balance.LevelRecordFeature;
    rules.levelRecordFeatureAlways = balance.LevelRecordFeatureAlways;
    // The rules walk the rows in ascending floor order; the balance keeps them by floor number.
    rules.factorRows.clear();
    // The rows are optional in the balance; without them the list stays empty after the clear
    // above.
    if (balance.FloorFactorRows)
        for (const auto& [floorNumber, factor] : *balance.FloorFactorRows)
            rules.factorRows.push_back({floorNumber, factor});
    // Rows for floors 50, 10 and 30 end up as 10, 30, 50, whatever order the balance yields them
    // in.
    std::sort(rules.factorRows.begin(), rules.factorRows.end(),
              [](const ProgressBalance::FactorRow& a, const ProgressBalance::FactorRow& b) { return a.floorNumber < b.floorNumber; });
    // A balance without this table gives an empty one, so values from an earlier balance cannot
    // remain in force. The progress keys below follow the same rule.
    rules.baseValues = balance.ItemBaseValues ? *balance.ItemBaseValues : OrderedDict<std::string, double>{};
    rules.valueStep = balance.ItemValueStep;
    rules.valueMinimum = balance.ItemValueMinimum;
    // Cleared first so that a counter dropped from the balance disappears here too; setting the
    // new ones alone would leave it behind.
    rules.counters.Clear();
    for (const auto& [key, definition] : balance.CounterDefinitions)
        rules.counters.Set(key, ProgressBalance::Counter{definition.base, definition.offset});
    rules.pinCounters = balance.PinCounters;
    rules.requiredCappedLevel = balance.RequiredCappedLevel;
    rules.itemTypeMinimumCappedLevel = balance.ItemTypeMinimumCappedLevel;
    rules.itemTypeFloorLimit = balance.ItemTypeFloorLimit;
    rules.gatedItemMinimumFloor = balance.GatedItemMinimumFloor;
    rules.floorBounds = balance.FloorBounds;
    rules.characterLimits = {balance.CharacterLimit1, balance.CharacterLimit2, balance.CharacterLimit3, balance.CharacterLimit4};
    rules.promptEnabled = balance.PromptEnabled;
    rules.promptMinimumFloor = balance.PromptMinimumFloor;
    rules.progressKeys = balance.ProgressKeyValues ? *balance.ProgressKeyValues : OrderedDict<std::string, double>{};
    rules.optionReferenceSwitch = balance.OptionReferenceSwitch;
    // The floors the level tables span, and the floor from which a floor clear
    // brings a pending reward: beyond it a floor needs one to be claimable.
    rules.highestFloorNumber = LevelTables::LevelSpan;
    rules.boundaryFloorNumber = PlayerFloorClearFacts::kPendingFirstFloor;
    // A use of the walk is a defeat on the floor: it pays what a kill there pays, by the balance in force.
    rules.useReward = [](int32_t floorNumber) { return Core::ServiceRegistry::get_Balance().GetLinearAmount(floorNumber, true); };
}
} // namespace Game

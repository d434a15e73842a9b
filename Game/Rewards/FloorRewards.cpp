/*
 * Turns a won floor into a reward. The table keeps the accepted rows of the resource, Build
 * gathers one floor's rows into a single reward, and PayFloor grants it, saves and then opens the
 * ceremony window. Table and flow live in process-wide slots; Listen creates the flow and hooks it
 * to the game's events, so no finished floor reaches it before that call. The window comes last,
 * when the payment is already complete.
 */
#include "Game/Rewards/FloorRewards.h"

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/RewardCeremony.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/ClaimAllStrategy.h"
#include "Game/Rewards/FloorRewardRules.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// Allocated once and never freed, so the slot is still there for code that runs while statics are
// being destroyed.
std::shared_ptr<FloorRewardTable>& FloorRewardTableSlot()
{
    static auto* table = new std::shared_ptr<FloorRewardTable>();
    return *table;
}

std::shared_ptr<FloorRewardFlow>& FloorRewardFlowSlot()
{
    static auto* flow = new std::shared_ptr<FloorRewardFlow>();
    return *flow;
}

std::string FloorRewardKindName(int32_t kind)
{
    for (const FloorRewardRules::KindName& k : FloorRewardRules::kKinds)
        if (k.kind == kind)
            return k.name;
    return std::to_string(kind);
}

// The screens' opening of a granted reward's ceremony: every menu closed, window 26 alone.
void FloorRewardOpenCeremony(int32_t menu, int32_t option, const CeremonyParameters& parameters)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || !parameters.reward)
    {
        LogError("Ceremony: no menu manager or no reward to show");
        return;
    }
    OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    box->value.Title = parameters.title;
    box->value.Subtitle = parameters.text;
    box->value.HintText = LocalizedText::Get(CeremonyMenu::kHintKey);
    // A copy: the reward was granted and may leave the pending list.
    box->value.SingleReward = std::make_shared<Reward>(*parameters.reward);
    box->value.SkipChest = true;
    box->value.HideBackdrop = true;
    manager->CloseAllAndOpenMenu(menu, option, box);
}
} // namespace

FloorRewardTable FloorRewardTable::FromTable(const TextTable& table)
{
    FloorRewardTable result;
    for (int32_t line = 0; line < table.get_LineCount(); ++line)
    {
        const NullableText& id = table.Get(0, line);
        if (!id)
            continue;
        const NullableText& kind = table.Get(1, line);
        const NullableText& amount = table.Get(2, line);
        FloorRewardLine row;
        int32_t cell = 0;
        std::string reason;
        // Missing cells are handed over as empty text, which CheckRow refuses, so `kind` is known
        // to be present when it is read further down. CheckRow writes the amount straight into the
        // row. Its cell index starts at 0 and the log counts from 1: a bad amount, index 2, is
        // reported as cell 3.
        if (!FloorRewardRules::CheckRow(*id, kind ? *kind : std::string(), amount ? *amount : std::string(), row.amount, cell, reason))
        {
            LogError("Floor rewards: " + table.Source() + ", row " + std::to_string(line + 1) + ", cell " + std::to_string(cell + 1) + ": " + reason +
                     "; the row is skipped");
            continue;
        }
        row.floorId = *id;
        row.kind = FloorRewardRules::KindOf(*kind);
        result.m_Lines.push_back(std::move(row));
    }
    return result;
}

const FloorRewardTable& FloorRewardTable::Current()
{
    std::shared_ptr<FloorRewardTable>& slot = FloorRewardTableSlot();
    // Read on first use. When the resource does not exist an empty table is kept, so it is not
    // looked for again until SetCurrent clears the slot. The returned reference lasts only until
    // the table is replaced.
    if (!slot)
        slot = std::make_shared<FloorRewardTable>(ResourceUtil::Exists(kTablePath) ? FromTable(TextTable(kTablePath)) : FloorRewardTable());
    return *slot;
}

void FloorRewardTable::SetCurrent(std::shared_ptr<FloorRewardTable> table) { FloorRewardTableSlot() = std::move(table); }

// A floor may have several rows: 100 coins and 5 gems on two lines become one reward with two
// amounts. The reward is made at the first match, so a floor without rows gives null, not an empty
// reward.
std::shared_ptr<Reward> FloorRewardTable::Build(const std::string& floorId) const
{
    std::shared_ptr<Reward> reward;
    for (const FloorRewardLine& line : m_Lines)
    {
        if (line.floorId != floorId)
            continue;
        if (!reward)
            reward = std::make_shared<Reward>();
        // The cast is unchecked: the numbers in FloorRewardRules::kKinds have to match
        // CurrencyKind.
        reward->AddAmount(static_cast<CurrencyKind>(line.kind), line.amount);
    }
    if (reward)
        reward->displayTypeOverride = FloorRewardFlow::kDisplayType;
    return reward;
}

void FloorRewardFlow::Listen()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // A filled slot means the flow is already listening, so a second call adds no second handler
    // that would pay a floor twice. Without an event hub nothing is stored, and a later call can
    // still succeed.
    if (!events || FloorRewardFlowSlot())
        return;
    FloorRewardFlowSlot() = std::make_shared<FloorRewardFlow>();
    // The handler is bound to a raw pointer; the slot is what keeps the flow alive while it is
    // hooked.
    events->add_FloorFinished(GameEvent006Handler::BindRaw<&FloorRewardFlow::OnFloorFinished>(FloorRewardFlowSlot().get()));
    if (!RewardCeremony::OpenMenu())
        RewardCeremony::OpenMenu() = &FloorRewardOpenCeremony;
}

void FloorRewardFlow::Stop()
{
    // Held locally until the handler is removed. The same method and object are bound again to
    // name the handler to take out.
    const std::shared_ptr<FloorRewardFlow> flow = std::move(FloorRewardFlowSlot());
    FloorRewardFlowSlot() = nullptr;
    if (!flow)
        return;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_FloorFinished(GameEvent006Handler::BindRaw<&FloorRewardFlow::OnFloorFinished>(flow.get()));
    RewardCeremony::OpenMenu() = nullptr;
}

void FloorRewardFlow::OnFloorFinished(Battlefield* field)
{
    // Only a won floor pays (a lost one ends with outcome 2, a survival floor with 1).
    if (!field || field->outcome != 0)
        return;
    IGameModel* game = ServiceRegistry::get_Game();
    // The floor is taken from the game, not from the field, so it must still be the current one
    // when the event arrives. With no floor, or a definition of another type, nothing is paid.
    FloorState* floor = game ? game->get_CurrentFloor() : nullptr;
    const auto* definition = floor ? dynamic_cast<const FloorDefinition*>(floor->definition.get()) : nullptr;
    if (!definition)
        return;
    PayFloor(definition->levelKey, floor->floorNumber);
}

std::shared_ptr<Reward> FloorRewardFlow::PayFloor(const std::string& floorId, int32_t floorNumber)
{
    std::shared_ptr<Reward> reward = FloorRewardTable::Current().Build(floorId);
    const std::shared_ptr<Player> player = OperationModelPlayer();
    if (!reward || !player)
        return nullptr;
    // Pending first, so a run that ends between the two steps keeps it to claim.
    player->rewards.push_back(reward);
    const double coins = player->GetCurrency(CurrencyKind::Coins), gems = player->GetCurrency(CurrencyKind::Gems);
    // The window gets its own copy, because the original sits in the pending list and is handed to
    // Grant.
    const auto shown = std::make_shared<Reward>(*reward);
    RewardOps::Grant(player.get(), reward.get(), true, "FloorReward", nullptr);
    SaveOps::Save(player.get());
    std::string paid;
    for (const FloorRewardLine& line : FloorRewardTable::Current().get_Lines())
        if (line.floorId == floorId)
            paid += (paid.empty() ? "" : ", ") + ToText(line.amount) + " " + FloorRewardKindName(line.kind);
    Log("Floor reward: floor " + std::to_string(floorNumber) + " pays " + paid + "; coins " + ToText(coins) + " to " +
        ToText(player->GetCurrency(CurrencyKind::Coins)) + ", gems " + ToText(gems) + " to " + ToText(player->GetCurrency(CurrencyKind::Gems)));
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // The reward is already granted and saved here; without a manager only the ceremony is left
    // out.
    if (!manager)
        return shown;
    OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    box->value.Title = TextUtils::ToUpper(LocalizedText::Get(kTitleKey));
    box->value.Subtitle = LocalizedText::Get(kSubtitleKey) + " " + std::to_string(floorNumber);
    box->value.HintText = LocalizedText::Get(CeremonyMenu::kHintKey);
    box->value.SingleReward = shown;
    box->value.SkipChest = true;
    box->value.HideBackdrop = true;
    // Then what the floor dropped: every reward still pending, each behind its chest.
    box->value.OnClosed = [] {
        // The player is looked up again when the window closes, which may be long after this call,
        // rather than captured here.
        if (const std::shared_ptr<Player> holder = OperationModelPlayer(); holder && !holder->rewards.empty())
            PendingRewardClaims::All().Claim(*holder, true);
    };
    manager->OpenMenuWhenFree(CeremonyMenu::kMenuId, 0, box);
    return shown;
}
} // namespace Game

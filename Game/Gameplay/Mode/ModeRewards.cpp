/*
 * Turns defeats and completed entries of a mode run into queued rewards and lists them.
 * ModeRewardRules listens for both events and picks a definition, the builder draws one line from
 * it into a reward, and the granter queues that on the player, announces it and saves. The
 * announcement makes the pending view rebuild its rows from the player's queue, which is the state
 * all these steps share. ModeRewardGrantClosure later grants a queued reward or splits it back
 * into the queue. Event bindings hold raw pointers, so the rules and the view must unbind before
 * they go.
 */
#include "Game/Gameplay/Mode/ModeRewards.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"
#include "Game/Gameplay/Operations/DropTableRoll.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/GameplayRecords.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/RewardMerge.h"
#include "Game/Gameplay/Rewards/RewardSourceRules.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/NumberFormatters.h"
#include "ScriptApi/EngineString.h"

namespace Game
{
namespace
{
bool IsModeBoss(const Character& c) { return c.Prototype && c.Prototype->Category == CharacterCategory::Boss; }
} // namespace

TableRef LayoutModeRewardDefinitions::KillReward() { return Core::ServiceRegistry::get_AreaLayouts().ModeTable1; }
TableRef LayoutModeRewardDefinitions::BossKillReward() { return Core::ServiceRegistry::get_AreaLayouts().ModeTable2; }

// Gives none both when the layouts have no named tables and when the name is not among them.
TableRef LayoutModeRewardDefinitions::FindNamed(const std::string& id)
{
    const auto& named = Core::ServiceRegistry::get_AreaLayouts().ModeTablesByName;
    const TableRef* found = named ? named->TryGet(id) : nullptr;
    return found ? *found : nullptr;
}

bool LayoutModeRewardDefinitions::Holds(const WeightedTable* definition)
{
    const AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    // A null definition equals a kill table that is not set, so a match counts only when the
    // definition is not null.
    if (definition == layouts.ModeTable1.get() || definition == layouts.ModeTable2.get())
        return definition != nullptr;
    if (!layouts.ModeTablesByName)
        return false;
    for (const auto& [id, table] : *layouts.ModeTablesByName)
        if (table.get() == definition)
            return definition != nullptr;
    return false;
}

std::shared_ptr<IModeKindRewardRule>& ModeRewardBuilder::KindRule()
{
    static auto* rule = new std::shared_ptr<IModeKindRewardRule>();
    return *rule;
}

std::string ModeRewardBuilder::DrawRewardId(WeightedTable* definition)
{
    const WeightedTable::Entry* line = DropTableRoll::Pick(Deref(definition));
    return line ? line->Name : std::string();
}

// Draws once and lets the first rule that knows the id fill the reward: the kind rule, then items,
// then the item line table. An id known to two of them is therefore paid by the earlier one alone.
// A draw without a line, or a line with an empty name, gives no reward, and Grant accepts that.
RewardRef ModeRewardBuilder::Build(WeightedTable* definition)
{
    auto reward = std::make_shared<Reward>();
    reward->origin = Reward::kSurvivalOrigin;
    const std::string id = DrawRewardId(definition);
    if (id.empty())
        return nullptr;
    Player& player = Deref(m_Player);
    // Each rule is asked only when its subsystem has published it: an id no
    // published rule knows is told, not a missing rule's crash inside a kill.
    if (IModeKindRewardRule* kind = KindRule().get(); kind && kind->Test(id))
        kind->Add(*reward, id, player, *definition);
    else if (ItemRewardRules::ItemCheck() && ItemRewardRules::IsItem(id))
        ItemRewardRules::AddItem(*reward, id, &player);
    else if (ItemLineRules::Table() && ItemLineRules::HasEntry(id))
        ItemLineRules::AddFromTable(*reward, id, player);
    else
        LogError(std::string(kUnknownIdLog) + id);
    return reward;
}

void ModeRewardGranter::Grant(RewardRef reward, const OrvanEngine::Vector3& from)
{
    if (!reward)
        return;
    Player& player = Deref(m_Player);
    // Queued before the event is raised, because listeners such as ModePendingRewardsView::Refresh
    // read the queue and would otherwise miss this reward. The save comes last for the same
    // reason.
    player.rewards.push_back(reward);
    if (RewardQueued.Count() > 0)
        RewardQueued.Raise();
    // Indicators are optional. With them, the reward is broken into parts and each part gets its
    // own spawn from the same place.
    if (m_Indicators)
    {
        const RewardBreakdown parts(RewardMerge({reward}, true));
        for (const RewardRef& part : parts.get_Parts())
            m_Indicators->Spawn(*reward, Deref(part.get()), from);
    }
    if (save)
        save(player);
    else
        SaveOps::Save(&player);
}

ModeRewardRules::ModeRewardRules(IGameEvents* events, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table, ModeRewardBuilder* builder,
                                 ModeRewardGranter* granter, Player* player, std::shared_ptr<IModeRewardDefinitions> definitions)
    : m_Events(events), m_Run(std::move(run)), m_Table(std::move(table)), m_Builder(builder), m_Granter(granter), m_Player(player),
      m_Definitions(std::move(definitions))
{
    // Checked here because GetFinalReward may call the definitions without a check of its own. The
    // final reward is looked up once, so later changes to the table do not reach it.
    Deref(m_Definitions.get());
    m_FinalReward = GetFinalReward();
}

ModeRewardRules::~ModeRewardRules() { Unsubscribe(); }

void ModeRewardRules::Subscribe()
{
    // A second call must not bind again, or each defeat and entry could be paid twice.
    if (m_Subscribed)
        return;
    Deref(m_Events).add_CharacterDied(GameEvent013Handler::BindRaw<&ModeRewardRules::OnCharacterDefeated>(this));
    Deref(m_Run.get()).EntryCompleted += Delegate<void(ModeRunProgress)>::BindRaw<&ModeRewardRules::OnEntryCompleted>(this);
    m_Subscribed = true;
}

void ModeRewardRules::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    // The flag is set only after Subscribe has checked both the events and the run, so they are
    // used unchecked below. The delegates are built anew from the same method and object, which is
    // what identifies the binding to remove.
    m_Subscribed = false;
    m_Events->remove_CharacterDied(GameEvent013Handler::BindRaw<&ModeRewardRules::OnCharacterDefeated>(this));
    m_Run->EntryCompleted -= Delegate<void(ModeRunProgress)>::BindRaw<&ModeRewardRules::OnEntryCompleted>(this);
}

void ModeRewardRules::OnCharacterDefeated(Character* defeated, Character* defeater, bool, SkillKind)
{
    // Pays only when a hero defeats someone who is not a hero; a defeat without a known defeater
    // pays nothing.
    if (!defeated || !defeater || !defeater->IsHero || defeated->IsHero)
        return;
    // A boss is told by its prototype's category. When no boss reward is defined, a boss pays
    // nothing rather than the ordinary kill reward.
    const TableRef definition = IsModeBoss(*defeated) ? m_Definitions->BossKillReward() : m_Definitions->KillReward();
    // A layout without kill rewards pays nothing for kills.
    if (!definition)
        return;
    Deref(m_Granter).Grant(Deref(m_Builder).Build(definition.get()), defeated->GetPosition());
}

void ModeRewardRules::OnEntryCompleted(ModeRunProgress progress)
{
    const TableRef definition = GetEntryReward(progress.cycle, progress.chapter, progress.sectionInChapter, progress.entryInSection);
    if (!definition)
        return;
    // An entry has no place of its own, so its reward flies from the active character. The
    // character is looked up only once there is something to pay, as a missing one is an error.
    const OrvanEngine::Vector3 from = Deref(Deref(m_Player).get_ActiveCharacter()).GetPosition();
    Deref(m_Granter).Grant(Deref(m_Builder).Build(definition.get()), from);
}

TableRef ModeRewardRules::FindNamed(const std::string& id)
{
    TableRef found = m_Definitions->FindNamed(id);
    // A key without a definition must not end the run's completion step.
    if (!found)
        LogWarning(std::string(kMissingLog) + id);
    return found;
}

// The entry's own key decides whether it pays, the cycle decides what. With keys "a", none and "b"
// in table order, cycle 0 pays a, nothing, b, and later cycles pay b, nothing, b.
TableRef ModeRewardRules::GetEntryReward(int32_t cycle, int32_t chapter, int32_t section, int32_t index)
{
    const ModeStageEntry* entry = Deref(m_Table.get()).GetEntryInSection(chapter, section, index);
    if (!entry || entry->rewardKey.empty())
        return nullptr;
    if (cycle > 0)
        return m_FinalReward;
    return FindNamed(entry->rewardKey);
}

TableRef ModeRewardRules::GetFinalReward()
{
    const ModeStageTable& table = Deref(m_Table.get());
    // Searches from the last row backwards and stops at the first key found. If that key has no
    // definition the result is none, with a warning; earlier rows are not tried.
    for (int32_t row = table.Count() - 1; row >= 0; --row)
        if (const std::string& key = table.GetEntry(row).rewardKey; !key.empty())
            return FindNamed(key);
    return nullptr;
}

// A reward without several item stacks is granted at once. Otherwise nothing is granted here: the
// parts join the end of the queue to be handled one by one.
void ModeRewardGrantClosure::Grant(const RewardRef& reward)
{
    Player& player = Deref(m_Player);
    if (!RewardSplit::HasSeveralItemStacks(reward.get()))
    {
        RewardOps::Grant(&player, reward.get(), m_DequeueFirst, m_Text, m_Target);
        return;
    }
    // Takes out the one entry that is this same object, and a reward no longer queued is no error.
    // Without the flag the whole reward stays where it is.
    if (m_DequeueFirst)
        if (auto it = std::find(player.rewards.begin(), player.rewards.end(), reward); it != player.rewards.end())
            player.rewards.erase(it);
    for (RewardRef& part : RewardSplit::SplitByItemStack(reward.get()))
    {
        // Each part has its origin and origin reference reset instead of carrying on those of the
        // whole reward.
        part->origin = 0;
        part->originRef = JsonValue();
        player.rewards.push_back(std::move(part));
    }
}

void ModeRewardRowView::SetIcon(const std::string& icon)
{
    Ui::ISpriteCache* sheets = Ui::ServiceRegistry::get_SpriteCache();
    // With the sheet loaded, "reward_chest" becomes "RewardIcons/reward_chest". Otherwise the
    // empty name is still passed on, so a reused row does not keep its former image.
    const std::string sprite = sheets && sheets->IsSheetLoaded(kSpriteSheet) ? std::string(kSpriteSheet) + "/" + icon : std::string();
    if (image)
        image(sprite);
}

void ModeRewardRowView::SetLabel(const std::string& label)
{
    if (labelText)
        labelText(LocalizedText::Get(label));
}

void ModeRewardRowView::SetAmount(double amount)
{
    // An amount the menus format as "12" is shown as "x12".
    if (amountText)
        amountText(OrvanEngine::EngineString::Format(kAmountFormat, {MenuHelper::FormatNumber(amount)}));
}

void ModeRewardRowView::Show(const ModeRewardRow& row)
{
    SetIcon(row.icon);
    SetLabel(row.label);
    SetAmount(row.amount);
}

// Only the first content found makes the row, so the order of the checks is the order of
// precedence: a reward with both item lines and kind 2 shares shows just its items.
ModeRewardRow ModeRewardRowFactory::Create(const Reward& r)
{
    if (r.type == 29)
        return {"mode.reward.chest", "reward_chest", 1};
    if (!r.itemLines.empty())
    {
        double count = 0;
        for (const ItemAmountRef& line : r.itemLines)
            count += Deref(line.get()).count;
        return {"mode.reward.items", "reward_items", count};
    }
    if (!r.kind2Shares.empty())
        return {"mode.reward.kind2", "reward_kind2", Reward::Sum(r.kind2Shares)};
    // The fraction is cut for each reward before rows are merged, so two rewards of 1.6 show as 2,
    // not 3.
    if (!r.kind1Shares.empty())
        return {"mode.reward.kind1", "reward_kind1", std::trunc(Reward::Sum(r.kind1Shares))};
    if (!r.kind4Shares.empty())
        return {"mode.reward.kind4", "reward_kind4", Reward::Sum(r.kind4Shares)};
    if (r.kind3Grants >= 1)
        return {"mode.reward.kind3", "reward_kind3", static_cast<double>(r.kind3Grants)};
    if (r.characterValue0 >= 1)
        return {"mode.reward.value0", "reward_value0", static_cast<double>(r.characterValue0)};
    if (r.characterValue1 >= 1)
        return {"mode.reward.value1", "reward_value1", static_cast<double>(r.characterValue1)};
    if (r.characterValue3 >= 1)
        return {"mode.reward.value3", "reward_value3", static_cast<double>(r.characterValue3)};
    if (r.characterValue4 >= 1)
        return {"mode.reward.value4", "reward_value4", static_cast<double>(r.characterValue4)};
    // A new kind of content needs a branch above, or listing a queued reward that holds only that
    // kind ends in this error.
    ThrowNotSupported("The pending-rewards list cannot show " + r.ToString());
}

void ModePendingRewardsList::Rebuild()
{
    if (!m_Player)
        return;
    m_Rows.clear();
    for (const RewardRef& reward : m_Player->rewards)
        if (reward && reward->origin == Reward::kSurvivalOrigin)
            AddMerged(*reward);
}

void ModePendingRewardsList::AddMerged(const Reward& reward)
{
    ModeRewardRow row = ModeRewardRowFactory::Create(reward);
    // Compares label and icon only, since the row's own equality would include the amount. Items
    // 3, kind 1 10 and items 2 become items 5 and kind 1 10, each in the place where it first
    // appeared.
    for (ModeRewardRow& kept : m_Rows)
        if (kept.label == row.label && kept.icon == row.icon)
        {
            kept.amount += row.amount;
            return;
        }
    m_Rows.push_back(std::move(row));
}

const ModeRewardRow& ModePendingRewardsList::Get(int32_t index) const { return At(m_Rows, index); }

ModePendingRewardsView::ModePendingRewardsView(Player* player, ModeRewardGranter* granter, IModeRewardListView* listView)
    : m_List(player), m_Granter(granter), m_ListView(listView)
{
    Deref(m_Granter).RewardQueued += Delegate<void()>::BindRaw<&ModePendingRewardsView::Refresh>(this);
    Deref(m_ListView).RefreshRequested() += Delegate<void()>::BindRaw<&ModePendingRewardsView::Refresh>(this);
    m_Subscribed = true;
    // Shows rewards that were queued before the view existed, as no event will announce those.
    Refresh();
}

ModePendingRewardsView::~ModePendingRewardsView() { Dispose(); }

void ModePendingRewardsView::Dispose()
{
    // The destructor calls this as well, so a second call must do nothing. The granter and the
    // list view have to be alive at the first one.
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    m_Granter->RewardQueued -= Delegate<void()>::BindRaw<&ModePendingRewardsView::Refresh>(this);
    m_ListView->RefreshRequested() -= Delegate<void()>::BindRaw<&ModePendingRewardsView::Refresh>(this);
}

void ModePendingRewardsView::Refresh()
{
    m_List.Rebuild();
    const int32_t n = m_List.Count();
    // The count goes first, so each index that follows lies within the number of rows the view was
    // told.
    m_ListView->SetRowCount(n);
    for (int32_t i = 0; i < n; ++i)
        m_ListView->SetRow(i, m_List.Get(i));
}
} // namespace Game

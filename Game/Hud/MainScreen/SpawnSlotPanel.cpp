/*
 * Shows the player's goals as a column of pooled cells, with a line for the shortest countdown and
 * a bar for the used capacity. Opening borrows the cells from the pool and refreshes, a refresh
 * pairs the sorted goals with the cells by index and has Setup rewrite them, and closing gives the
 * cells back. The panel keeps no goal between refreshes, so goal events only have to ask for
 * another refresh. The cells must be in m_Cells before a refresh, since it fills only those.
 */
#include "Game/Hud/MainScreen/SpawnSlotPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Base/Errors.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Sprite.h"

namespace Game
{
namespace
{
void SpawnSlotLog(const std::string& text) { Log(std::string(SpawnSlotPanel::kLogPrefix) + text); }

// Null objects are passed over, so a prefab may lack a part. The test reads the object's own flag
// and not its parents', and it spares a SetActive that would change nothing.
void ShowObject(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool shown)
{
    if (go && go->get_activeSelf() != shown)
        go->SetActive(shown);
}

// Switches the component's whole game object, not just the component, so what hangs below it is
// hidden too.
template <class T>
void ShowComponent(const OrvanEngine::Ref<T>& c, bool shown)
{
    if (c)
        ShowObject(c->get_gameObject(), shown);
}

void SetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

std::string TextOf(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text)
{
    const OrvanEngine::Ref<OrvanEngine::String> s = text ? text->get_text() : OrvanEngine::Ref<OrvanEngine::String>();
    return s ? s->ToUTF8() : std::string();
}

// A whole number as the cells show it; what is no number reads 0, what is beyond the
// range of a whole number its end.
std::string SlotNumberText(double value)
{
    if (!std::isfinite(value))
        return "0";
    // Rounds down, not toward zero: 2.9 reads 2, and -0.5 reads -1.
    const double whole = std::floor(value);
    // The limit lies below 2^53, up to which a double holds whole numbers exactly, and far inside
    // the range of int64_t, so the cast at the end cannot overflow.
    if (whole >= 9.0e15)
        return "9000000000000000";
    if (whole <= -9.0e15)
        return "-9000000000000000";
    return std::to_string(static_cast<int64_t>(whole));
}

// From the screens' sprite cache, its sheet loaded on the first ask; none without a cache.
OrvanEngine::Ref<OrvanEngine::Sprite> SlotSprite(const OptionalSprite& ref)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!ref || !cache)
        return nullptr;
    // Asked for on demand, so the first cell that needs a sheet pays for its loading and later
    // ones find it there.
    if (!cache->IsSheetLoaded(ref->Sheet()))
        cache->LoadSheet(ref->Sheet());
    return cache->GetLoadedSprite(ref->Sheet(), ref->Sprite());
}

Player* PanelPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
} // namespace

void SpawnSlotCell::Awake()
{
    if (CaptionText)
        SetText(CaptionText, ToUpperInvariant(LocalizedText::Get(kCaptionKey)));
    // Hidden until Setup has a goal to judge it by.
    ShowObject(NewMarker, false);
}

// A pooled cell still carries the look of the goal it showed before, so the visibility of the
// state parts is set here both ways, on and off, and not only switched on.
void SpawnSlotCell::Setup(Player* player, Goal& slot, bool highlight, const std::string* nameOverride)
{
    double current = 0;
    const float progress = slot.GetProgress(player, current);
    // Progress past the target is not shown: 12 of 10 reads 10/10.
    current = std::min(current, slot.Target);
    StatDescriptor* entry = StatDescriptorTable::Find(slot.ObjectiveKey);
    // A goal without an owning list counts as kind 0 and takes the plain look.
    const int32_t kind = slot.get_Owner() ? slot.get_ListMode() : 0;
    // Exactly one of the three states holds. Only a kind-2 goal can be complete or running, and
    // Claimable is what marks it as running; a goal of another kind stays idle even at full
    // progress.
    const bool complete = kind == 2 && progress == 1.0f && !slot.Claimable;
    const bool running = kind == 2 && slot.Claimable;
    const bool idle = !complete && !running;
    ShowObject(Collect, complete);
    ShowObject(CompleteState, complete);
    ShowComponent(AmountText, !complete);
    ShowObject(RunningState, running);
    ShowComponent(NameText, !running);
    ShowComponent(DescriptionText, !running);
    ShowComponent(ProgressBar, !running);
    ShowComponent(RewardText, idle);
    // Both icons are hidden first and then the one for this kind is shown if the slot is idle, so
    // a cell reused for another kind does not keep the old icon.
    ShowComponent(KindTwoRewardIcon, false);
    ShowComponent(RewardIcon, false);
    ShowComponent(kind == 2 ? KindTwoRewardIcon : RewardIcon, idle);
    ShowObject(Highlight, highlight);
    ShowComponent(KindTwoLabel, kind == 2);
    if (kind == 2)
        SetText(KindTwoLabel, LocalizedText::Get(kKindTwoKey));
    SetText(TimerText, MenuHelper::FormatDuration(slot.GetRemainingWait(), true));
    if (MainIcon)
    {
        // Kind 2 uses one fixed group sprite, other goals the icon of their table entry. Without
        // an entry or a loaded sprite the icon is hidden rather than left with the previous goal's
        // picture.
        const OrvanEngine::Ref<OrvanEngine::Sprite> sprite =
            SlotSprite(kind == 2 ? OptionalSprite(SpriteRef(SpriteRef::kMainSheet, kKindTwoSprite)) : entry ? OptionalSprite(entry->Icon) : std::nullopt);
        MainIcon->set_sprite(sprite);
        ShowComponent(MainIcon, static_cast<bool>(sprite));
    }
    // The null material for a goal that is not Claimable matters as much as the grey one: it
    // replaces the grey left by an earlier goal in the same cell.
    const OrvanEngine::Ref<OrvanEngine::Material> grey = slot.Claimable ? Ui::ServiceRegistry::get_DisabledMaterial() : OrvanEngine::Ref<OrvanEngine::Material>();
    if (MainIcon)
        MainIcon->set_material(grey);
    if (SecondGraphic)
        SecondGraphic->set_material(grey);
    ShowObject(NewMarker, !slot.Flagged);
    // An override wins over the entry's title, and with neither the name is empty. OnRefresh
    // passes no override.
    const std::string name = nameOverride ? *nameOverride : entry ? LocalizedText::Get(entry->TitleKey) : std::string();
    SetText(NameText, ToUpperInvariant(name));
    if (complete)
        SetText(DescriptionText, LocalizedText::Get(kCompleteKey));
    else
        SetText(DescriptionText, entry ? entry->GetDescription(false, std::nullopt, slot.Target) : std::string());
    // A current value of 3.7 with a target of 10 reads 3/10.
    SetText(AmountText, SlotNumberText(current) + SpawnSlotPanel::kSeparator + SlotNumberText(slot.Target));
    // Tested before the clamp, because std::clamp would let a value that is not a number through
    // to the bar.
    if (ProgressBar)
        ProgressBar->SetValue(std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f);
    // The sprite is set even while the icon is hidden. The icon is only ever hidden here, never
    // shown, so the choice made above for running and complete slots stands.
    if (const OrvanEngine::Ref<OrvanEngine::UI::Image>& icon = kind == 2 ? KindTwoRewardIcon : RewardIcon)
    {
        const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = StatDescriptorTable::GetRewardIcon(&slot).As<OrvanEngine::Sprite>();
        icon->set_sprite(sprite);
        // A slot that gives nothing shows no empty icon.
        if (!sprite)
            ShowComponent(icon, false);
    }
    // An item reward's amount reads as the ceremony labels it; a plain amount as its number.
    SetText(RewardText, StatDescriptorTable::GetRewardText(&slot).value_or(std::string()));
}

// Reads the text whether or not it is visible, so the refresh log can still name a running slot,
// whose name is hidden.
std::string SpawnSlotCell::get_Name() const { return TextOf(NameText); }
std::string SpawnSlotCell::get_Amount() const { return TextOf(AmountText); }
// Unlike the name and amount, this depends on visibility: a complete or running cell hides its
// reward and reports none.
std::string SpawnSlotCell::get_RewardText() const { return RewardText && RewardText->get_gameObject()->get_activeSelf() ? TextOf(RewardText) : std::string(); }

std::string SpawnSlotCell::get_RewardIconName() const
{
    // Setup leaves at most one of the two icons shown, so the order of the search does not affect
    // the result.
    for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& icon : {KindTwoRewardIcon, RewardIcon})
        if (icon && icon->get_gameObject()->get_activeSelf() && icon->get_sprite())
            return OrvanEngine::ToUTF8(icon->get_sprite()->get_name());
    return std::string();
}

OrvanEngine::Ref<OrvanEngine::GameObject> SpawnSlotCellFactory::Create()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Objects.Create();
    if (go && go->GetComponent<SpawnSlotCell>())
        return go;
    // Reached both when no object was made and when one was made without the component. The faulty
    // object is destroyed, not handed to the pool, and the caller gets null.
    LogError(std::string(SpawnSlotPanel::kLogPrefix) + "the cell prefab " + SpawnSlotCell::kPrefabPath + " has no spawn slot cell");
    if (go)
        m_Objects.Destroy(go);
    return nullptr;
}

void SpawnSlotPanel::OnAwake()
{
    SetText(CaptionText, ToUpperInvariant(LocalizedText::Get(kCaptionKey)));
}

void SpawnSlotPanel::OnEnable()
{
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        // The handlers are bound to this panel and must match those in OnDisable; one left on
        // would go on refreshing a disabled panel.
        const OrvanEngine::Ref<SpawnSlotPanel> self = OrvanEngine::RefTo(this);
        events->add_GoalAssigned(GameEvent110Handler::Bind<&SpawnSlotPanel::OnSlotRefilled>(self));
        events->add_GoalCompleted(GameEvent112Handler::Bind<&SpawnSlotPanel::OnSlotStarted>(self));
    }
}

void SpawnSlotPanel::OnDisable()
{
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        const OrvanEngine::Ref<SpawnSlotPanel> self = OrvanEngine::RefTo(this);
        events->remove_GoalAssigned(GameEvent110Handler::Bind<&SpawnSlotPanel::OnSlotRefilled>(self));
        events->remove_GoalCompleted(GameEvent112Handler::Bind<&SpawnSlotPanel::OnSlotStarted>(self));
    }
}

void SpawnSlotPanel::OnSlotRefilled(Player*, Goal* slot) { OnSlotEvent(slot); }
void SpawnSlotPanel::OnSlotStarted(Player*, Goal* slot, bool) { OnSlotEvent(slot); }

void SpawnSlotPanel::OnSlotEvent(const Goal* slot)
{
    // A goal without an owner, or in a list of another mode, does not trigger a refresh; its
    // changes appear with the next one that runs for another reason.
    if (slot && slot->get_Owner() && slot->get_Owner()->Mode == 1)
        Refresh();
}

std::string SpawnSlotPanel::GetTitle() { return ToUpperInvariant(LocalizedText::Get(kTitleKey)); }

void SpawnSlotPanel::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    // Opened again without a close between: the cells it holds go back first, so it never holds more than one a slot.
    OnClosed();
    // Cells left under the container from an earlier life are not this opening's.
    if (CellContainer)
        for (const OrvanEngine::Ref<SpawnSlotCell>& stray : CellContainer->get_gameObject()->GetComponentsInChildren<SpawnSlotCell>(true))
            if (stray)
                stray->get_gameObject()->SetActive(false);
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::SpawnCellPool);
    // Without a pool or a container no cells are taken, yet the refresh below still runs and fills
    // in the title, the capacity and the used count.
    for (int32_t i = 0; i < GoalSlotLimit && pool && CellContainer; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get();
        const OrvanEngine::Ref<SpawnSlotCell> cell = go ? go->GetComponent<SpawnSlotCell>() : OrvanEngine::Ref<SpawnSlotCell>();
        if (!cell)
        {
            // An object without the cell component goes straight back, so it is not lost to the
            // pool. The loop moves on, and the panel may then hold fewer cells than GoalSlotLimit.
            if (go)
                pool->Release(go);
            continue;
        }
        go->get_transform()->SetParent(CellContainer, false);
        go->SetActive(true);
        // From here on the panel has the cell on loan until OnClosed returns it.
        m_Cells.push_back(cell);
    }
    Refresh();
}

void SpawnSlotPanel::OnClosed()
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::SpawnCellPool);
    for (const OrvanEngine::Ref<SpawnSlotCell>& cell : m_Cells)
        if (cell && pool)
            pool->Release(cell->get_gameObject());
    // Cleared even when the pool is gone. A second call then has nothing to release, which lets
    // OnOpened call this without knowing whether a close came before.
    m_Cells.clear();
}

// The pointers are borrowed from the list's shared_ptrs and hold only while the list keeps those
// goals, so use them at once, as OnRefresh does, and do not store them. Empty entries are left
// out.
std::vector<Goal*> SpawnSlotPanel::Sorted(const GoalList& list)
{
    std::vector<Goal*> sorted;
    sorted.reserve(list.Goals.size());
    for (const std::shared_ptr<Goal>& g : list.Goals)
        if (g)
            sorted.push_back(g.get());
    // Stable, so goals that compare equal keep their order in the list and do not trade cells from
    // one refresh to the next.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Goal* a, const Goal* b) { return a->CompareTo(b) < 0; });
    return sorted;
}

SpawnSlotPanel::Usage SpawnSlotPanel::UsageOf(int32_t capacity, int32_t used)
{
    Usage u;
    u.capacity = capacity;
    // Computed in 64 bits, since capacity minus a negative used count could overflow 32 bits. More
    // used than there is room for leaves 0 free, not a negative number.
    const int64_t free = std::max<int64_t>(static_cast<int64_t>(capacity) - used, 0);
    // With capacity 5 and 2 used, 3 are free, 2 are shown and the fill is 0.4; with 7 used, 0 are
    // free, 5 are shown and the bar is full. The inner max keeps the clamp's bounds in order for a
    // negative capacity.
    u.shown = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(capacity) - free, 0, std::max(capacity, 0)));
    u.fill = capacity > 0 ? std::clamp(static_cast<float>(u.shown) / static_cast<float>(capacity), 0.0f, 1.0f) : 0.0f;
    return u;
}

void SpawnSlotPanel::OnRefresh()
{
    // Counted before the player is looked up, so a refresh that finds no player counts too. Such a
    // refresh sets only the title and leaves the cells and other texts as they were.
    ++m_Refreshes;
    SetText(TitleText, GetTitle());
    Player* player = PanelPlayer();
    if (!player)
        return;
    GoalList& list = player->goals;
    // Asked of the whole list, so a running goal that has no cell still brings up the running
    // line.
    const bool anyRunning = list.AnyClaimable();
    const std::vector<Goal*> sorted = Sorted(list);
    std::string shown;
    int32_t row = 0;
    // Taken from the cells held, not the cells shown, so a row keeps its height when goals come
    // and go. It is at least 1 because it is used as a divisor.
    const int32_t rows = std::max<int32_t>(static_cast<int32_t>(m_Cells.size()), 1);
    for (size_t j = 0; j < m_Cells.size(); ++j)
    {
        const OrvanEngine::Ref<SpawnSlotCell>& cell = m_Cells[j];
        if (!cell)
            continue;
        // Cells beyond the last goal get null and are hidden; goals beyond the last cell are not
        // shown.
        Goal* slot = j < sorted.size() ? sorted[j] : nullptr;
        // A slot counting down has no cell.
        const bool active = slot && slot->GetRemainingWait() <= 0;
        cell->get_gameObject()->SetActive(active);
        if (!active)
            continue;
        // Marked seen before the set-up, the cell shows no new marker even the first time.
        const bool seenFirst = Deref(GameplaySeams::Balance()).get_SpawnSlotsSeenFirst();
        if (seenFirst)
            PlayerOps::MarkListEntrySeen(player, slot);
        cell->Setup(player, *slot, true, nullptr);
        // Marked only after Setup has read the goal, so the new marker stays up for this showing
        // and is gone at the next refresh.
        if (!seenFirst)
            PlayerOps::MarkListEntrySeen(player, slot);
        // The shown cells fill the container's rows from the top.
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = cell->get_gameObject()->GetComponent<OrvanEngine::RectTransform>())
        {
            // With 3 rows, row 0 spans 0.667 to 1 of the container's height and row 1 spans 0.333
            // to 0.667. The zero offsets below make the cell fill its band exactly.
            rect->set_anchorMin(OrvanEngine::Vector2(0, 1.0f - static_cast<float>(row + 1) / static_cast<float>(rows)));
            rect->set_anchorMax(OrvanEngine::Vector2(1, 1.0f - static_cast<float>(row) / static_cast<float>(rows)));
            rect->set_offsetMin(OrvanEngine::Vector2(0, 0));
            rect->set_offsetMax(OrvanEngine::Vector2(0, 0));
        }
        // Advances only for a shown cell, so a goal that is counting down leaves no gap in the
        // column.
        ++row;
        const std::string reward = cell->get_RewardIconName();
        const std::string rewardText = cell->get_RewardText();
        shown += (shown.empty() ? "" : "; ") + cell->get_Name() + " " + cell->get_Amount() + (reward.empty() ? "" : " reward " + reward) +
                 (rewardText.empty() ? "" : " " + rewardText);
    }
    if (RunningLine)
    {
        RunningLine->SetActive(anyRunning);
        if (anyRunning)
        {
            SetText(RunningTimerText, MenuHelper::FormatHoursMinutes(list.GetShortestWait()));
            // Cells or other objects may have been added under the same parent since the last
            // refresh, so the line is moved to the end again.
            RunningLine->get_transform()->SetAsLastSibling();
        }
    }
    const Usage usage = UsageOf(list.GetTargetCount(), list.CompletedCount);
    SetText(CapacityText, MenuHelper::Replace(LocalizedText::Get(kCapacityKey), "$capacity$", std::to_string(usage.capacity)));
    if (UsedBar)
        UsedBar->SetValue(usage.fill);
    // For capacity 5 and 7 used this reads 5/5, in step with the full bar.
    SetText(UsedText, std::to_string(usage.shown) + kSeparator + std::to_string(usage.capacity));
    // The timer and the used count are read back from the text objects, so the log tells what is
    // on screen; a missing text object logs as empty.
    SpawnSlotLog(std::to_string(row) + " cells (" + (shown.empty() ? std::string("none") : shown) + "), " +
                 (anyRunning ? "running line " + TextOf(RunningTimerText) : std::string("none running")) + ", used " + TextOf(UsedText));
}

std::vector<std::string> SpawnSlotTextKeys()
{
    std::vector<std::string> keys = {SpawnSlotPanel::kTitleKey,  SpawnSlotPanel::kCaptionKey, SpawnSlotPanel::kCapacityKey,
                                     SpawnSlotCell::kCaptionKey, SpawnSlotCell::kKindTwoKey,  SpawnSlotCell::kCompleteKey};
    // Null entries are skipped. Keys are not made unique, so a text shared by two entries appears
    // twice in the result.
    for (const auto& [key, entry] : StatDescriptorTable::DescriptorsByKey())
        if (entry)
        {
            keys.push_back(entry->TitleKey);
            keys.push_back(entry->DescriptionKey);
        }
    return keys;
}
} // namespace Game

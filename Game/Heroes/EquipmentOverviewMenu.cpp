/*
 * Fills a tabbed window with the active hero's item stacks or counters and keeps it current while
 * open. OnAwake builds the rows and counter cells; OpenRoutine then subscribes to game events and
 * lets SelectTab do the first Rebuild. Event handlers raise one of two flags, which OnUpdate turns
 * into a full Rebuild when the set or order of stacks may differ, or a lighter RefreshRows when
 * the same rows stay. Rebuild uses m_CurrentTab as an array index, so a tab must have been
 * selected first. The sort choice and the counters' seen mark live on the player, so they outlast
 * the window.
 */
#include "Game/Heroes/EquipmentOverviewMenu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CounterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/Services/StateServiceRequests.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Gameplay/Player/AttentionBadges.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Indexed by tab number, for both the tab buttons' labels and the window title, so the order must
// match TabA to TabD and kCounterTab must stay the last entry.
constexpr const char* kOverviewTitleKeys[TabbedOverviewMenu::kTabCount] = {"equipment.tab.weapons", "equipment.tab.armour", "equipment.tab.charms",
                                                                            "equipment.tab.counters"};

// Whole amounts exactly (the shortened display form would hide a coin).
std::string OrvanFormatWhole(double value)
{
    // Rounds to no decimals: 1234.6 gives "1235". The size passed to snprintf keeps the write
    // inside the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// Looked up afresh on each call instead of being cached, so a change of active hero shows at the
// next rebuild. Callers need a game, a player and an active hero to exist.
Character& OverviewHero() { return Deref(Deref(Deref(ServiceRegistry::get_Game()).get_Player()).get_ActiveCharacter()); }
} // namespace

// Gathers the stacks of one item type in two passes, worn slots and then the bag. The result order
// matters beyond display: SortStacks is stable, so stacks that compare equal keep it.
std::vector<ItemStackRef> TabbedOverviewMenu::CollectStacks(Character& hero, int32_t itemType)
{
    std::vector<ItemStackRef> shown;
    // Type 0 is what TabItemType gives for the counters tab, so that tab gets an empty list and
    // Rebuild hides every item row behind the counter cells.
    if (itemType == 0)
        return shown;
    for (const EquipmentSlotRef& slot : hero.get_EquipmentList())
        if (slot && slot->Stack && static_cast<int32_t>(Deref(slot->Stack->get_Item().get()).Type) == itemType)
            shown.push_back(slot->Stack);
    // A worn stack may also be in this list; the IsEquipped test keeps it from getting a second
    // row, as the first loop has already taken it.
    for (const ItemStackRef& stack : hero.get_SecondaryList())
        if (stack && static_cast<int32_t>(Deref(stack->get_Item().get()).Type) == itemType && !hero.IsEquipped(*stack))
            shown.push_back(stack);
    return shown;
}

namespace
{
// The rank used for rarity is the item's DefinitionId, so a higher id sorts as rarer. Renumbering
// definitions would change the row order.
int32_t OverviewRarity(const ItemStack& s) { return Deref(s.get_Item().get()).DefinitionId; }

// Larger values come first: 5 against 3 gives -1. Comparing instead of subtracting avoids overflow
// at the ends of the int range.
int32_t OverviewDescending(int32_t a, int32_t b) { return a > b ? -1 : a < b ? 1 : 0; }

int32_t OverviewIds(const ItemStack& a, const ItemStack& b)
{
    // Ascending by id, the last tie-break. The result is narrowed to -1, 0 or 1 because compare
    // promises only a sign.
    const int c = a.ItemId.compare(b.ItemId);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Same stack 0, then the worn one first; 2 when neither settles it.
int32_t OverviewWornFirst(Character& hero, const ItemStack& a, const ItemStack& b)
{
    // Compares addresses, not contents: two separate stacks with the same ItemId go on to the
    // later tests.
    if (&a == &b)
        return 0;
    if (hero.IsEquipped(a))
        return -1;
    if (hero.IsEquipped(b))
        return 1;
    // 2 lies outside the usual -1, 0 and 1, so callers can tell "undecided" from "equal" and go on
    // to their own keys.
    return 2;
}
} // namespace

int32_t TabbedOverviewMenu::CompareNewFirst(Character& hero, const ItemStack& a, const ItemStack& b)
{
    if (const int32_t worn = OverviewWornFirst(hero, a, b); worn != 2)
        return worn;
    // Stacks with Flag2 unset come ahead of those with it set, whatever their rarity or count.
    // Past this test both stacks have the same flag.
    if (a.Flag2 != b.Flag2)
        return a.Flag2 ? 1 : -1;
    // New stacks are ranked by rarity alone. Two with the same DefinitionId compare as 0 and stay
    // in the order CollectStacks found them.
    if (!a.Flag2)
        return OverviewDescending(OverviewRarity(a), OverviewRarity(b));
    // For stacks already looked at, the count decides before rarity: 12 of a lower DefinitionId
    // comes above 5 of a higher one, where CompareByRarity would put them the other way round.
    if (const int32_t c = OverviewDescending(a.get_TotalCount(), b.get_TotalCount()))
        return c;
    if (const int32_t c = OverviewDescending(OverviewRarity(a), OverviewRarity(b)))
        return c;
    return OverviewIds(a, b);
}

int32_t TabbedOverviewMenu::CompareByRarity(Character& hero, const ItemStack& a, const ItemStack& b)
{
    if (const int32_t worn = OverviewWornFirst(hero, a, b); worn != 2)
        return worn;
    // Flag2 plays no part in this order, so a new stack gets no precedence here; count and then id
    // settle stacks of equal rarity.
    if (const int32_t c = OverviewDescending(OverviewRarity(a), OverviewRarity(b)))
        return c;
    if (const int32_t c = OverviewDescending(a.get_TotalCount(), b.get_TotalCount()))
        return c;
    return OverviewIds(a, b);
}

int32_t TabbedOverviewMenu::SortMode(Player& player)
{
    // The pointer is null when the player has never chosen an order, which reads as mode 0, as
    // does any stored value but 1.
    const int32_t* stored = player.storedInts.TryGet(kSortModeKey);
    return stored && *stored == 1 ? 1 : 0;
}

void TabbedOverviewMenu::SortStacks(Character& hero, int32_t mode, std::vector<ItemStackRef>& stacks)
{
    // Both comparators share one signature, so the mode is resolved once here and not for each
    // pair. The sort dereferences each entry, so the list must hold no null; CollectStacks filters
    // those out.
    const auto compare = mode == 1 ? &TabbedOverviewMenu::CompareByRarity : &TabbedOverviewMenu::CompareNewFirst;
    std::stable_sort(stacks.begin(), stacks.end(), [&](const ItemStackRef& a, const ItemStackRef& b) { return compare(hero, *a, *b) < 0; });
}

// Counts the stacks of the type whose Equipped field is false. That field is separate from
// hero.IsEquipped, which tells whether a stack is worn now, so a worn stack can count too.
int32_t TabbedOverviewMenu::CountUnlockPending(Character& hero, int32_t itemType)
{
    int32_t n = 0;
    for (const ItemStackRef& stack : CollectStacks(hero, itemType))
        n += stack->Equipped ? 0 : 1;
    return n;
}

// Every control is optional: a missing button or template is skipped and the rest of the window is
// still set up. Listeners are added here and not on opening, so reopening does not add them twice.
void TabbedOverviewMenu::OnAwake()
{
    // Builds the usual number of rows ahead of time, so a rebuild makes new ones only when a list
    // is longer than 32.
    for (int32_t i = 0; i < kInitialRows; ++i)
        AddCell();
    if (CounterTemplate)
    {
        for (int32_t kind : kCounterKinds)
            AddCounterCell(kind);
        // Kind 0 sits in place 3, the last of the cells, so this must follow the loop that creates
        // all four.
        m_CounterCells[static_cast<size_t>(CounterCellIndex(0))]->SetCount(0, false);
        // Turned off only after the clones are made; the template itself is never shown as a cell.
        CounterTemplate->SetActive(false);
    }
    using OrvanEngine::ScriptAction;
    const OrvanEngine::Ref<TabbedOverviewMenu> self = OrvanEngine::RefTo(this);
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(ScriptAction<>(self, &TabbedOverviewMenu::OnClosePressed));
    if (Backdrop)
        Backdrop->get_onClick()->AddListener(ScriptAction<>(self, &TabbedOverviewMenu::OnBackdropTapped));
    if (SortButton)
    {
        SortButton->get_onClick()->AddListener(ScriptAction<>(self, &TabbedOverviewMenu::ToggleSortMode));
        if (OrvanEngine::Ref<OrvanEngine::UI::Text> label = SortButton->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true))
            label->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get("equipment.sort"))));
    }
    // Pointers to the fields let one loop handle the four tabs. The listeners take no argument,
    // hence a separate OnTabA to OnTabD for each button instead of one handler given the index.
    const OrvanEngine::Ref<OrvanEngine::UI::Button>* tabs[kTabCount] = {&TabA, &TabB, &TabC, &TabD};
    for (int32_t t = 0; t < kTabCount; ++t)
        if (*tabs[t])
        {
            (*tabs[t])->get_onClick()->AddListener(ScriptAction<>(self, t == 0 ? &TabbedOverviewMenu::OnTabA : t == 1 ? &TabbedOverviewMenu::OnTabB
                                                                        : t == 2 ? &TabbedOverviewMenu::OnTabC
                                                                                 : &TabbedOverviewMenu::OnTabD));
            if (OrvanEngine::Ref<OrvanEngine::UI::Text> label = (*tabs[t])->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true))
                label->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kOverviewTitleKeys[t]))));
        }
}

// Rows come from the item cell pool; a bundle whose pool holds other cells gets
// the row prefab directly, so the window works either way.
void TabbedOverviewMenu::AddCell()
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    if (const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::ItemCellPool))
    {
        go = pool->Get();
        // An object without the row component goes back to the pool, and go is cleared so that the
        // prefab fallback below runs.
        if (go && !go->GetComponent<InventoryItemCell>())
        {
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(InventoryItemCell::kPrefabPath))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    // Neither source gave a row. Stopping here names the prefab path in the error, before the
    // lines below use the object.
    if (!go)
        ThrowNullReference("The item row prefab " + std::string(InventoryItemCell::kPrefabPath) + " is missing");
    const OrvanEngine::Ref<InventoryItemCell> cell = go->GetComponent<InventoryItemCell>();
    go->get_transform()->SetParent(Content ? OrvanEngine::Ref<OrvanEngine::Transform>(Content.Get()) : get_transform(), false);
    m_Cells.push_back(cell);
    // The row must already be in m_Cells, since PlaceCell finds it by index. The new row's index
    // is the size less one.
    PlaceCell(static_cast<int32_t>(m_Cells.size()) - 1);
    // The stripe is fixed at creation: the first row makes the size 1 and is odd, the second is
    // even. Rebuild passes the same value back, so stripes belong to positions and not to stacks.
    cell->Set(nullptr, m_Cells.size() % 2 == 1);
    go->SetActive(false);
}

int32_t TabbedOverviewMenu::CounterCellIndex(int32_t kind)
{
    // The place in kCounterKinds is also the place in m_CounterCells, because OnAwake adds the
    // cells in that order. Callers must check for -1 before using it as an index.
    for (int32_t i = 0; i < 4; ++i)
        if (kCounterKinds[i] == kind)
            return i;
    return -1;
}

void TabbedOverviewMenu::AddCounterCell(int32_t kind)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::Object::Instantiate(CounterTemplate).As<OrvanEngine::GameObject>();
    go->set_name(OrvanEngine::String::New(CounterTemplate->get_name()->ToUTF8() + " " + std::to_string(kind)));
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = Content ? OrvanEngine::Ref<OrvanEngine::Transform>(Content.Get()) : get_transform();
    go->get_transform()->SetParent(parent, false);
    const OrvanEngine::Ref<CharacterCounterCell> cell = go->GetComponent<CharacterCounterCell>();
    if (!cell)
        ThrowNullReference("The counter cell template carries no counter cell");
    if (auto rect = SoftCast<OrvanEngine::RectTransform>(go->get_transform()))
    {
        rect->set_anchorMin(OrvanEngine::Vector2(0, 1));
        rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
        rect->set_pivot(OrvanEngine::Vector2(0.5f, 1));
        rect->set_sizeDelta(OrvanEngine::Vector2(0, kCounterRowHeight));
        // The cell is not yet in the list, so the size is its own index: the four cells sit at 0,
        // -210, -420 and -630.
        rect->set_anchoredPosition(OrvanEngine::Vector2(0, -kCounterRowHeight * static_cast<float>(m_CounterCells.size())));
    }
    // The clone has already been parented, so it is included in the child count. The stripe
    // therefore depends on everything under the parent, item rows among them.
    cell->Setup(kind, parent->get_childCount() % 2 == 0);
    m_CounterCells.push_back(cell);
    go->SetActive(false);
}

// Pins a row to the top edge across the parent's full width and drops it by its index: row 2 sits
// at -300. Rows never move afterwards; Rebuild changes only what they show.
void TabbedOverviewMenu::PlaceCell(int32_t index)
{
    auto rect = SoftCast<OrvanEngine::RectTransform>(m_Cells[static_cast<size_t>(index)]->get_transform());
    if (!rect)
        return;
    rect->set_anchorMin(OrvanEngine::Vector2(0, 1));
    rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
    rect->set_pivot(OrvanEngine::Vector2(0.5f, 1));
    rect->set_sizeDelta(OrvanEngine::Vector2(0, kRowHeight));
    rect->set_anchoredPosition(OrvanEngine::Vector2(0, -kRowHeight * static_cast<float>(index)));
}

// Null parameters are fine and mean no tab was asked for, while an object of another type is an
// error. The routine never yields, so it ends in its first step.
OrvanEngine::Enumerator TabbedOverviewMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    std::optional<int32_t> overrideTab;
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        overrideTab = boxed->OverrideOpenTabIndex;
    }
    // Filled in at each opening so the text carries the current run amount. The range test covers
    // a window without a counter template, where no cells exist.
    if (const int32_t run = CounterCellIndex(3); run >= 0 && static_cast<size_t>(run) < m_CounterCells.size())
        m_CounterCells[static_cast<size_t>(run)]->SetDescription(
            LocalizedText::Get(CharacterCounterCell::kDescriptionKeys[3], TextContext().Set("count", std::to_string(CounterOps::RunAmount()))));
    // Subscribing before the first rebuild means a change made from here on raises a flag and is
    // not missed.
    Subscribe(true);
    // A tab outside the four keeps the last one (the first on a first open).
    if (overrideTab && (*overrideTab < 0 || *overrideTab >= kTabCount))
    {
        LogWarning("Equipment overview: there is no tab " + std::to_string(*overrideTab) + "; the last tab stays");
        overrideTab.reset();
    }
    // A valid requested tab wins, then the tab from the last opening, then tab 0, since
    // m_CurrentTab starts at -1.
    SelectTab(overrideTab ? *overrideTab : m_CurrentTab >= 0 ? m_CurrentTab : 0);
    co_return;
}

OrvanEngine::Enumerator TabbedOverviewMenu::CloseRoutine(bool)
{
    // Has an effect only when the window closes on the counters tab. m_CurrentTab is left as it
    // is, so the next opening returns to the same tab.
    MarkCountersSeen();
    Subscribe(false);
    co_return;
}

// Adds or removes all six handlers together. The test against m_Subscribed makes repeated calls
// harmless: without it a second opening would add every handler twice.
void TabbedOverviewMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<TabbedOverviewMenu> self = OrvanEngine::RefTo(this);
    // The handlers are bound anew on each call, so removal relies on the events matching them by
    // target and method, not by identity. A handler added in one branch needs its counterpart in
    // the other.
    const auto equipped = GameEvent041Handler::Bind<&TabbedOverviewMenu::OnItemChanged>(self);
    const auto added = GameEvent038Handler::Bind<&TabbedOverviewMenu::OnItemAdded>(self);
    const auto sold = GameEvent039Handler::Bind<&TabbedOverviewMenu::OnItemSold>(self);
    const auto upgraded = GameEvent040Handler::Bind<&TabbedOverviewMenu::OnItemUpgraded>(self);
    const auto currency = GameEvent037Handler::Bind<&TabbedOverviewMenu::OnCurrencyChanged>(self);
    const auto counter = GameEvent113Handler::Bind<&TabbedOverviewMenu::OnCounterChanged>(self);
    if (on)
    {
        events->add_CharacterCounterChanged(counter);
        events->add_ItemEquipped(equipped);
        events->add_ItemAdded(added);
        events->add_ItemSold(sold);
        events->add_ItemUpgraded(upgraded);
        events->add_CurrencyChanged(currency);
    }
    else
    {
        events->remove_ItemEquipped(equipped);
        events->remove_ItemAdded(added);
        events->remove_ItemSold(sold);
        events->remove_ItemUpgraded(upgraded);
        events->remove_CurrencyChanged(currency);
        events->remove_CharacterCounterChanged(counter);
    }
    m_Subscribed = on;
}

// A worn change alters which stack comes first, so the list has to be sorted again and a refresh
// would not do. Both stacks may be null and are logged as "nothing".
void TabbedOverviewMenu::OnItemChanged(Character*, ItemStack* stack, ItemStack* previous)
{
    Log("Equipment overview: event 41, " + (stack ? stack->ItemId : std::string("nothing")) + " worn in place of " +
        (previous ? previous->ItemId : std::string("nothing")));
    m_RebuildRequested = true;
}

void TabbedOverviewMenu::OnItemUpgraded(Character*, ItemStack* stack, int32_t, bool)
{
    Log("Equipment overview: event 40, " + (stack ? stack->ItemId + " at level " + std::to_string(stack->ItemLevel + stack->BonusCount) : std::string("nothing")));
    // An upgrade adds or removes no stack, so the existing rows are refreshed in place and keep
    // their order.
    m_RefreshRequested = true;
}

void TabbedOverviewMenu::OnItemSold(Character*, ItemStack* stack, double paid, OrvanEngine::ScriptObject*)
{
    Log("Equipment overview: event 39, " + (stack ? stack->ItemId : std::string("nothing")) + " for " + MenuHelper::FormatNumber(paid));
    m_RebuildRequested = true;
}

void TabbedOverviewMenu::OnCurrencyChanged(Player* player, CurrencyKind kind, double, bool, const std::string&, CurrencyContext, double applied)
{
    // Only coins are logged, but a change in any currency asks for a refresh.
    if (kind == CurrencyKind::Coins && player)
        Log("Equipment overview: event 37, coins " + OrvanFormatWhole(applied) + " to " + OrvanFormatWhole(player->GetCurrency(kind)));
    m_RefreshRequested = true;
}

void TabbedOverviewMenu::OnCounterChanged(Character*, CounterKind kind, int32_t amount)
{
    Log("Equipment overview: event 113, counter " + std::to_string(static_cast<int32_t>(kind)) + " by " + std::to_string(amount));
    m_RefreshRequested = true;
}

// Gives null for a tab out of range or a button that was not assigned, so callers must check the
// result.
OrvanEngine::Ref<OrvanEngine::Transform> TabbedOverviewMenu::GetTabButton(int32_t tab) const
{
    const OrvanEngine::Ref<OrvanEngine::UI::Button>* buttons[kTabCount] = {&TabA, &TabB, &TabC, &TabD};
    if (tab < 0 || tab >= kTabCount || !*buttons[tab])
        return nullptr;
    return (*buttons[tab])->get_transform();
}

void TabbedOverviewMenu::OnTabClicked(int32_t tab)
{
    // Tapping the open tab does nothing. SelectTab has no such test, because OpenRoutine needs it
    // to rebuild even when the tab is the same as last time.
    if (tab == m_CurrentTab || tab < 0 || tab >= kTabCount)
        return;
    SelectTab(tab);
}

// Moves to a tab and always rebuilds. A bad index falls back to the current tab, or does nothing
// if none was ever selected.
void TabbedOverviewMenu::SelectTab(int32_t tab)
{
    if (tab < 0 || tab >= kTabCount)
    {
        LogWarning("Equipment overview: there is no tab " + std::to_string(tab) + "; the last tab stays");
        if (m_CurrentTab < 0)
            return;
        tab = m_CurrentTab;
    }
    // MarkCountersSeen acts on m_CurrentTab, so this call covers leaving the counters and the one
    // after the assignment covers arriving. The second comes before Rebuild so that RefreshBadges
    // already finds them seen.
    if (tab != m_CurrentTab)
        MarkCountersSeen();
    m_CurrentTab = tab;
    MarkCountersSeen();
    Rebuild();
}

void TabbedOverviewMenu::Rebuild()
{
    // Both flags are cleared, as a full rebuild includes whatever a refresh would do; OnUpdate
    // then skips RefreshRows in the same frame.
    m_RebuildRequested = false;
    m_RefreshRequested = false;
    ++m_RebuildCount;
    if (Title)
        Title->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kOverviewTitleKeys[m_CurrentTab]))));
    const bool counters = m_CurrentTab == kCounterTab;
    for (const OrvanEngine::Ref<CharacterCounterCell>& cell : m_CounterCells)
        cell->get_gameObject()->SetActive(counters);
    if (counters)
        UpdateCounterCells();
    std::vector<ItemStackRef> shown = CollectStacks(OverviewHero(), TabItemType(m_CurrentTab));
    SortStacks(OverviewHero(), SortMode(Deref(Deref(ServiceRegistry::get_Game()).get_Player())), shown);
    // Rows are added but never removed: 35 stacks grow the list from 32 to 35, and a later tab
    // with 4 stacks just hides the other 31.
    while (m_Cells.size() < shown.size())
        AddCell();
    m_Shown = static_cast<int32_t>(shown.size());
    for (size_t j = 0; j < m_Cells.size(); ++j)
    {
        const OrvanEngine::Ref<InventoryItemCell>& cell = m_Cells[j];
        if (j < shown.size())
        {
            cell->Set(shown[j], cell->get_IsOddRow());
            cell->get_gameObject()->SetActive(true);
        }
        else
            cell->get_gameObject()->SetActive(false);
    }
    std::string line = "Equipment overview: tab " + std::to_string(m_CurrentTab) + ",";
    for (size_t j = 0; j < shown.size(); ++j)
        line += std::string(" ") + shown[j]->ItemId + (OverviewHero().IsEquipped(*shown[j]) ? " (worn)" : "");
    Log(counters ? line + " the counters" : shown.empty() ? line + " no rows" : line);
    RefreshBadges();
}

void TabbedOverviewMenu::RefreshRows()
{
    m_RefreshRequested = false;
    // Only the shown rows are refreshed; hidden ones get a stack from Rebuild before they appear
    // again.
    for (size_t j = 0; j < static_cast<size_t>(m_Shown) && j < m_Cells.size(); ++j)
        m_Cells[j]->Refresh();
    RefreshBadges();
}

void TabbedOverviewMenu::OnUpdate(float)
{
    // The rebuild comes first because it clears the refresh flag; the other way round, one frame
    // could do both.
    if (m_RebuildRequested)
        Rebuild();
    if (m_RefreshRequested)
        RefreshRows();
    // Polled every frame because what locks the counters, such as the floor's phase or a running
    // tutorial, raises none of the events subscribed to here.
    if (m_CurrentTab == kCounterTab)
        UpdateCounterCells();
}

void TabbedOverviewMenu::MarkCountersSeen()
{
    if (m_CurrentTab != kCounterTab)
        return;
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    if (player.badges)
        player.badges->flag3 = true;
}

// Open only when every condition holds at once. The null tests come first in the chain, so a
// missing player or floor locks the counters and is never dereferenced.
bool TabbedOverviewMenu::IsCounterActionLocked()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    const TutorialRunner* runner = TutorialRunner::Current();
    const OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
    // The floor's definition carries no flag that blocks the counters; a floor without one does.
    const bool open = player && floor && floor->definition && !floor->closed && floor->phase == static_cast<int32_t>(FloorPhase::Fight) &&
                      (!runner || !runner->get_IsRunning()) && !StateServiceRequests::IsActive(state.Get()) && PlayerRules::HasCounterActionFlag(*player);
    // No user service answers the flag's second code here, so a closed condition locks.
    return !open;
}

void TabbedOverviewMenu::UpdateCounterCells()
{
    // Without a template there are no cells, and the fixed indices below need all four.
    if (m_CounterCells.size() != 4)
        return;
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    const Character& hero = OverviewHero();
    int32_t c[CharacterOps::kCounterCount];
    for (int32_t k = 0; k < CharacterOps::kCounterCount; ++k)
        c[k] = CharacterOps::GetValue(hero, k);
    const bool locked = IsCounterActionLocked();
    const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller();
    // Kind 4 has the strictest test: besides being unlocked and above zero, no mode or run may be
    // active and the player's capped level must reach the ticket level.
    const bool ticket = !locked && !(mode && mode->get_IsActive()) && c[4] > 0 && !player.modeState.get_IsRunActive() &&
                        PlayerRules::GetCappedLevel(player) >= CounterOps::TicketLevel();
    // Cells follow kCounterKinds while c is indexed by kind, hence 3, 1, 4, 0. Kind 0 is shown but
    // never offered for spending.
    m_CounterCells[0]->SetCount(c[3], c[3] > 0 && !locked);
    m_CounterCells[1]->SetCount(c[1], !locked && c[1] > 0 && !player.streak.active);
    m_CounterCells[2]->SetCount(c[4], ticket);
    m_CounterCells[3]->SetCount(c[0], false);
}

void TabbedOverviewMenu::OnClosePressed()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // Ignored while the menu manager is busy. Unlike a backdrop tap, this does not ask whether the
    // window is on top.
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

void TabbedOverviewMenu::OnBackdropTapped()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || manager->GetTopMenuId() != kMenuId)
        return;
    Log("Equipment overview: a tap outside closes it");
    manager->CloseMenu(true);
}

void TabbedOverviewMenu::ToggleSortMode()
{
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    // Flips between 0 and 1. A stray stored 7 reads as 0, so the first press writes 1.
    const int32_t mode = (SortMode(player) + 1) % 2;
    // The new mode must be stored before Rebuild, which reads it back from the player instead of
    // taking it as an argument.
    player.storedInts.Set(kSortModeKey, mode);
    SaveOps::Save(&player);
    Log("Equipment overview: sort mode " + std::to_string(mode));
    Rebuild();
}

// Static, so it can be asked without a window. The hero index is checked against the character
// list before get_ActiveCharacter is called.
bool TabbedOverviewMenu::ShouldPrompt()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    Character* hero = player && player->activeCharacterIndex >= 0 && player->activeCharacterIndex < static_cast<int32_t>(player->characters.size())
                          ? player->get_ActiveCharacter()
                          : nullptr;
    if (!hero)
        return false;
    if (player->badges && !player->badges->flag3)
        return true;
    // Only the three item tabs are checked here; the counters were covered by flag3 above. Pending
    // stacks still count when the player has no badges object.
    for (int32_t t = 0; t < 3; ++t)
        if ((player->badges && player->badges->CountUpgradableOfType(TabItemType(t)) > 0) || CountUnlockPending(*hero, TabItemType(t)) > 0)
            return true;
    return false;
}

void TabbedOverviewMenu::RefreshBadges()
{
    Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    Character& hero = OverviewHero();
    const OrvanEngine::Ref<OrvanEngine::GameObject>* upgrade[3] = {&UpgradeBadgeA, &UpgradeBadgeB, &UpgradeBadgeC};
    const OrvanEngine::Ref<OrvanEngine::GameObject>* fresh[3] = {&NewBadgeA, &NewBadgeB, &NewBadgeC};
    std::string line = "Equipment badges:";
    for (int32_t t = 0; t < 3; ++t)
    {
        const bool up = player.badges && player.badges->CountUpgradableOfType(TabItemType(t)) > 0;
        const bool pending = CountUnlockPending(hero, TabItemType(t)) > 0;
        // SetActive is called only on a real change, since this runs after every rebuild and
        // refresh.
        if (*upgrade[t] && (*upgrade[t])->get_activeSelf() != up)
            (*upgrade[t])->SetActive(up);
        if (*fresh[t] && (*fresh[t])->get_activeSelf() != pending)
            (*fresh[t])->SetActive(pending);
        line += std::string(" ") + (up ? "U" : "-") + (pending ? "N" : "-");
    }
    const bool unseen = player.badges && !player.badges->flag3;
    if (NewBadgeD && NewBadgeD->get_activeSelf() != unseen)
        NewBadgeD->SetActive(unseen);
    line += unseen ? " N" : " -";
    // The state is built as text and logged only when it differs from the last. "Equipment badges:
    // U- -N -- N" means an upgrade on tab 0, a pending stack on tab 1, nothing on tab 2 and unseen
    // counters.
    if (line != m_BadgeLine)
    {
        m_BadgeLine = line;
        Log(line);
    }
}
} // namespace Game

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
#include "Game/Gameplay/Operations/SaveOps.h"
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
constexpr const char* kOverviewTitleKeys[TabbedOverviewMenu::kTabCount] = {"equipment.tab.weapons", "equipment.tab.armour", "equipment.tab.charms",
                                                                            "equipment.tab.counters"};

// Whole amounts exactly (the shortened display form would hide a coin).
std::string OrvanFormatWhole(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

Character& OverviewHero() { return Deref(Deref(Deref(ServiceRegistry::get_Game()).get_Player()).get_ActiveCharacter()); }
} // namespace

std::vector<ItemStackRef> TabbedOverviewMenu::CollectStacks(Character& hero, int32_t itemType)
{
    std::vector<ItemStackRef> shown;
    if (itemType == 0)
        return shown;
    for (const EquipmentSlotRef& slot : hero.get_EquipmentList())
        if (slot && slot->Stack && static_cast<int32_t>(Deref(slot->Stack->get_Item().get()).Type) == itemType)
            shown.push_back(slot->Stack);
    for (const ItemStackRef& stack : hero.get_SecondaryList())
        if (stack && static_cast<int32_t>(Deref(stack->get_Item().get()).Type) == itemType && !hero.IsEquipped(*stack))
            shown.push_back(stack);
    return shown;
}

namespace
{
int32_t OverviewRarity(const ItemStack& s) { return Deref(s.get_Item().get()).DefinitionId; }

int32_t OverviewDescending(int32_t a, int32_t b) { return a > b ? -1 : a < b ? 1 : 0; }

int32_t OverviewIds(const ItemStack& a, const ItemStack& b)
{
    const int c = a.ItemId.compare(b.ItemId);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Same stack 0, then the worn one first; 2 when neither settles it.
int32_t OverviewWornFirst(Character& hero, const ItemStack& a, const ItemStack& b)
{
    if (&a == &b)
        return 0;
    if (hero.IsEquipped(a))
        return -1;
    if (hero.IsEquipped(b))
        return 1;
    return 2;
}
} // namespace

int32_t TabbedOverviewMenu::CompareNewFirst(Character& hero, const ItemStack& a, const ItemStack& b)
{
    if (const int32_t worn = OverviewWornFirst(hero, a, b); worn != 2)
        return worn;
    if (a.Flag2 != b.Flag2)
        return a.Flag2 ? 1 : -1;
    if (!a.Flag2)
        return OverviewDescending(OverviewRarity(a), OverviewRarity(b));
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
    if (const int32_t c = OverviewDescending(OverviewRarity(a), OverviewRarity(b)))
        return c;
    if (const int32_t c = OverviewDescending(a.get_TotalCount(), b.get_TotalCount()))
        return c;
    return OverviewIds(a, b);
}

int32_t TabbedOverviewMenu::SortMode(Player& player)
{
    const int32_t* stored = player.storedInts.TryGet(kSortModeKey);
    return stored && *stored == 1 ? 1 : 0;
}

void TabbedOverviewMenu::SortStacks(Character& hero, int32_t mode, std::vector<ItemStackRef>& stacks)
{
    const auto compare = mode == 1 ? &TabbedOverviewMenu::CompareByRarity : &TabbedOverviewMenu::CompareNewFirst;
    std::stable_sort(stacks.begin(), stacks.end(), [&](const ItemStackRef& a, const ItemStackRef& b) { return compare(hero, *a, *b) < 0; });
}

int32_t TabbedOverviewMenu::CountUnlockPending(Character& hero, int32_t itemType)
{
    int32_t n = 0;
    for (const ItemStackRef& stack : CollectStacks(hero, itemType))
        n += stack->Equipped ? 0 : 1;
    return n;
}

void TabbedOverviewMenu::OnAwake()
{
    for (int32_t i = 0; i < kInitialRows; ++i)
        AddCell();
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
        if (go && !go->GetComponent<InventoryItemCell>())
        {
            pool->Release(go);
            go = nullptr;
        }
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(InventoryItemCell::kPrefabPath))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    if (!go)
        ThrowNullReference("The item row prefab " + std::string(InventoryItemCell::kPrefabPath) + " is missing");
    const OrvanEngine::Ref<InventoryItemCell> cell = go->GetComponent<InventoryItemCell>();
    go->get_transform()->SetParent(Content ? OrvanEngine::Ref<OrvanEngine::Transform>(Content.Get()) : get_transform(), false);
    m_Cells.push_back(cell);
    PlaceCell(static_cast<int32_t>(m_Cells.size()) - 1);
    cell->Set(nullptr, m_Cells.size() % 2 == 1);
    go->SetActive(false);
}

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
    Subscribe(true);
    // A tab outside the four keeps the last one (the first on a first open).
    if (overrideTab && (*overrideTab < 0 || *overrideTab >= kTabCount))
    {
        LogWarning("Equipment overview: there is no tab " + std::to_string(*overrideTab) + "; the last tab stays");
        overrideTab.reset();
    }
    SelectTab(overrideTab ? *overrideTab : m_CurrentTab >= 0 ? m_CurrentTab : 0);
    co_return;
}

OrvanEngine::Enumerator TabbedOverviewMenu::CloseRoutine(bool)
{
    Subscribe(false);
    co_return;
}

void TabbedOverviewMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<TabbedOverviewMenu> self = OrvanEngine::RefTo(this);
    const auto equipped = GameEvent041Handler::Bind<&TabbedOverviewMenu::OnItemChanged>(self);
    const auto added = GameEvent038Handler::Bind<&TabbedOverviewMenu::OnItemAdded>(self);
    const auto sold = GameEvent039Handler::Bind<&TabbedOverviewMenu::OnItemSold>(self);
    const auto upgraded = GameEvent040Handler::Bind<&TabbedOverviewMenu::OnItemUpgraded>(self);
    const auto currency = GameEvent037Handler::Bind<&TabbedOverviewMenu::OnCurrencyChanged>(self);
    if (on)
    {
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
    }
    m_Subscribed = on;
}

void TabbedOverviewMenu::OnItemChanged(Character*, ItemStack* stack, ItemStack* previous)
{
    Log("Equipment overview: event 41, " + (stack ? stack->ItemId : std::string("nothing")) + " worn in place of " +
        (previous ? previous->ItemId : std::string("nothing")));
    m_RebuildRequested = true;
}

void TabbedOverviewMenu::OnItemUpgraded(Character*, ItemStack* stack, int32_t, bool)
{
    Log("Equipment overview: event 40, " + (stack ? stack->ItemId + " at level " + std::to_string(stack->ItemLevel + stack->BonusCount) : std::string("nothing")));
    m_RefreshRequested = true;
}

void TabbedOverviewMenu::OnItemSold(Character*, ItemStack* stack, double paid, OrvanEngine::ScriptObject*)
{
    Log("Equipment overview: event 39, " + (stack ? stack->ItemId : std::string("nothing")) + " for " + MenuHelper::FormatNumber(paid));
    m_RebuildRequested = true;
}

void TabbedOverviewMenu::OnCurrencyChanged(Player* player, CurrencyKind kind, double, bool, const std::string&, CurrencyContext, double applied)
{
    if (kind == CurrencyKind::Coins && player)
        Log("Equipment overview: event 37, coins " + OrvanFormatWhole(applied) + " to " + OrvanFormatWhole(player->GetCurrency(kind)));
    m_RefreshRequested = true;
}

void TabbedOverviewMenu::OnTabClicked(int32_t tab)
{
    if (tab == m_CurrentTab || tab < 0 || tab >= kTabCount)
        return;
    SelectTab(tab);
}

void TabbedOverviewMenu::SelectTab(int32_t tab)
{
    if (tab < 0 || tab >= kTabCount)
    {
        LogWarning("Equipment overview: there is no tab " + std::to_string(tab) + "; the last tab stays");
        if (m_CurrentTab < 0)
            return;
        tab = m_CurrentTab;
    }
    m_CurrentTab = tab;
    Rebuild();
}

void TabbedOverviewMenu::Rebuild()
{
    m_RebuildRequested = false;
    m_RefreshRequested = false;
    ++m_RebuildCount;
    if (Title)
        Title->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kOverviewTitleKeys[m_CurrentTab]))));
    std::vector<ItemStackRef> shown = CollectStacks(OverviewHero(), TabItemType(m_CurrentTab));
    SortStacks(OverviewHero(), SortMode(Deref(Deref(ServiceRegistry::get_Game()).get_Player())), shown);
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
    Log(shown.empty() ? line + " no rows" : line);
    RefreshBadges();
}

void TabbedOverviewMenu::RefreshRows()
{
    m_RefreshRequested = false;
    for (size_t j = 0; j < static_cast<size_t>(m_Shown) && j < m_Cells.size(); ++j)
        m_Cells[j]->Refresh();
    RefreshBadges();
}

void TabbedOverviewMenu::OnUpdate(float)
{
    if (m_RebuildRequested)
        Rebuild();
    if (m_RefreshRequested)
        RefreshRows();
}

void TabbedOverviewMenu::OnClosePressed()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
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
    const int32_t mode = (SortMode(player) + 1) % 2;
    player.storedInts.Set(kSortModeKey, mode);
    SaveOps::Save(&player);
    Log("Equipment overview: sort mode " + std::to_string(mode));
    Rebuild();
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
        if (*upgrade[t] && (*upgrade[t])->get_activeSelf() != up)
            (*upgrade[t])->SetActive(up);
        if (*fresh[t] && (*fresh[t])->get_activeSelf() != pending)
            (*fresh[t])->SetActive(pending);
        line += std::string(" ") + (up ? "U" : "-") + (pending ? "N" : "-");
    }
    if (line != m_BadgeLine)
    {
        m_BadgeLine = line;
        Log(line);
    }
}
} // namespace Game

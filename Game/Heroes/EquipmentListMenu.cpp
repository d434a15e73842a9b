/*
 * Builds and keeps up to date the rows of one item type for the active hero. OpenFor hands each
 * tab its own parameter object; OnOpened stores the type from it, subscribes to the item events
 * and calls Rebuild, which collects the stacks, matches the row count to them and binds each row.
 * Most events only refresh the rows already bound, while a sale builds them again. OnClosed gives
 * the rows back and unsubscribes. m_ItemType drives the title, tab icon, badges and rows, and 0
 * stands for no type.
 */
#include "Game/Heroes/EquipmentListMenu.h"

#include <algorithm>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/AttentionBadges.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Screens/Windows/TabbedContentMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Indexed by item type minus 1, like kTabIcons, so both must keep the same order: type 2 reads
// entry 1, armour.
constexpr const char* kListTypeKeys[3] = {"equipment.tab.weapons", "equipment.tab.armour", "equipment.tab.charms"};

Player& ListPlayer() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }
Character& ListHero() { return Deref(ListPlayer().get_ActiveCharacter()); }

int32_t StackType(const ItemStack& stack) { return static_cast<int32_t>(Deref(stack.get_Item().get()).Type); }
} // namespace

// Gathers the bag's stacks first and the worn ones second, then sorts the whole. The sort is
// stable, so where CompareTo finds two stacks equal, the bag's stays ahead of the worn one.
std::vector<ItemStackRef> EquipmentListMenu::CollectStacks(Character& hero, int32_t itemType)
{
    std::vector<ItemStackRef> shown;
    // Type 0, from a menu opened without parameters, ends here with an empty list.
    if (itemType < 1 || itemType > 3)
        return shown;
    // Worn stacks are left out here because the slot loop below adds them; a stack found in both
    // lists would otherwise get two rows.
    for (const ItemStackRef& stack : hero.get_SecondaryList())
        if (stack && StackType(*stack) == itemType && !hero.IsEquipped(*stack))
            shown.push_back(stack);
    for (const EquipmentSlotRef& slot : hero.get_EquipmentList())
        if (slot && slot->Stack && StackType(*slot->Stack) == itemType)
            shown.push_back(slot->Stack);
    std::stable_sort(shown.begin(), shown.end(), [](const ItemStackRef& a, const ItemStackRef& b) { return a->CompareTo(*b) < 0; });
    return shown;
}

void EquipmentListMenu::OpenFor(int32_t itemType, bool upgradeList)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        ThrowInvalidOperation("Equipment list: there is no menu manager yet");
    auto list = OrvanEngine::New<InputParameters>();
    list->ItemType = itemType;
    auto upgrades = OrvanEngine::New<EquipmentUpgradeListMenu::InputParameters>();
    upgrades->ItemType = itemType;
    auto tabs = OrvanEngine::New<TabbedContentMenu::InputParameters>();
    // Content ids and parameters are matched by position, and InitialTab is an index into the same
    // order: 0 is the list, 1 the upgrade list. Reordering one means reordering all three.
    tabs->TabbedMenuContentTypes = {kMenuId, EquipmentUpgradeListMenu::kMenuId};
    tabs->TabParams = {list, upgrades};
    tabs->InitialTab = upgradeList ? 1 : 0;
    // Both tabs draw their type's icon from the start, the one not shown too.
    if (const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory())
        for (const auto& [id, parameters] : {std::pair<int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>>{kMenuId, list},
                                             std::pair<int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>>{EquipmentUpgradeListMenu::kMenuId, upgrades}})
            if (const OrvanEngine::Ref<OrvanEngine::GameObject> go = directory->GetPrefab(id))
                if (const OrvanEngine::Ref<EquipmentListMenu> content = go->GetComponent<EquipmentListMenu>())
                    content->SetParameters(parameters);
    manager->OpenMenu(kWindow, 0, tabs);
}

MenuBase::TabSpriteParameters EquipmentListMenu::TabSprite() const
{
    // The type is checked before it indexes kTabIcons. Type 3 takes entry 2, "tab_charms"; type 0
    // gives an empty description.
    if (m_ItemType < 1 || m_ItemType > 3)
        return {};
    return {SpriteCache::IconSheetName, kTabIcons[m_ItemType - 1], OrvanEngine::Vector2(kTabIconSize, kTabIconSize)};
}

std::optional<int32_t> EquipmentListMenu::UnboxItemType(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) const
{
    if (!parameters)
        return std::nullopt;
    auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
    if (!boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    return boxed->ItemType;
}

// The body reads like the base's, but InputParameters here names this class's own nested type. The
// two types are unrelated, so content 36's parameters given to content 37 fail the cast and throw,
// and the other way round.
std::optional<int32_t> EquipmentUpgradeListMenu::UnboxItemType(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) const
{
    if (!parameters)
        return std::nullopt;
    auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
    if (!boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    return boxed->ItemType;
}

void EquipmentListMenu::SetParameters(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Opened bare (the menu check opens every content so): an empty list.
    m_ItemType = UnboxItemType(parameters).value_or(0);
}

bool EquipmentListMenu::HasNewBadge() const { return TabbedOverviewMenu::CountUnlockPending(ListHero(), m_ItemType) > 0; }

bool EquipmentUpgradeListMenu::HasUpgradeBadge() const
{
    // A player without badge data simply shows no upgrade marker.
    const Player& player = ListPlayer();
    return player.badges && player.badges->CountUpgradableOfType(get_ItemType()) > 0;
}

void EquipmentListMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Must come first: the title and Rebuild below both read m_ItemType.
    SetParameters(parameters);
    Subscribe(true);
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
    {
        // Without a valid type the title is the suffix alone.
        const std::string type = m_ItemType >= 1 && m_ItemType <= 3 ? LocalizedText::Get(kListTypeKeys[m_ItemType - 1]) : std::string();
        window->SetTitle(TextUtils::ToUpper(type + LocalizedText::Get(kTitleSuffixKey)), std::string(), std::string());
    }
    Rebuild();
}

void EquipmentListMenu::OnClosed()
{
    ReleaseCells();
    Subscribe(false);
}

// m_Subscribed makes repeated calls harmless: a second open adds no second set of handlers, and a
// close without an open removes nothing. When there is no event service the flag keeps its value,
// so a later call can still do the work.
void EquipmentListMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    // The handlers are bound anew on each call, removal included, so removal relies on two
    // delegates with the same object and method comparing equal. A handler added below needs its
    // matching remove line.
    const OrvanEngine::Ref<EquipmentListMenu> self = OrvanEngine::RefTo(this);
    const auto viewed = GameEvent042Handler::Bind<&EquipmentListMenu::OnViewed>(self);
    const auto equipped = GameEvent041Handler::Bind<&EquipmentListMenu::OnEquipped>(self);
    const auto upgraded = GameEvent040Handler::Bind<&EquipmentListMenu::OnUpgraded>(self);
    const auto marked = GameEvent043Handler::Bind<&EquipmentListMenu::OnStackMarked>(self);
    const auto sold = GameEvent039Handler::Bind<&EquipmentListMenu::OnSold>(self);
    const auto currency = GameEvent037Handler::Bind<&EquipmentListMenu::OnCurrency>(self);
    if (on)
    {
        events->add_ItemViewed(viewed);
        events->add_ItemEquipped(equipped);
        events->add_ItemUpgraded(upgraded);
        events->add_ItemMarked(marked);
        events->add_ItemSold(sold);
        events->add_CurrencyChanged(currency);
    }
    else
    {
        events->remove_ItemViewed(viewed);
        events->remove_ItemEquipped(equipped);
        events->remove_ItemUpgraded(upgraded);
        events->remove_ItemMarked(marked);
        events->remove_ItemSold(sold);
        events->remove_CurrencyChanged(currency);
    }
    m_Subscribed = on;
}

void EquipmentListMenu::OnEquipped(Character*, ItemStack* stack, ItemStack* previous)
{
    Log(std::string(LogName()) + ": event 41, " + (stack ? stack->ItemId : std::string("nothing")) + " worn in place of " +
        (previous ? previous->ItemId : std::string("nothing")));
    // Only the texts are written again; the rows keep their stacks and order until the next
    // Rebuild.
    RefreshNow();
}

// A salvaged stack leaves the list: the rows are built again.
void EquipmentListMenu::OnSold(Character*, ItemStack* stack, double, OrvanEngine::ScriptObject*)
{
    Log(std::string(LogName()) + ": event 39, " + (stack ? stack->ItemId : std::string("nothing")) + " leaves");
    Rebuild();
}

void EquipmentListMenu::RefreshNow() { Refresh(); }

void EquipmentListMenu::ReleaseCells()
{
    // The pool may be missing; ReleaseLastCell then destroys the rows instead.
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::ItemCellPool);
    while (!m_Cells.empty())
        ReleaseLastCell(pool);
}

// Takes rows from the end only, so those left keep their index and, with it, their position in the
// list.
void EquipmentListMenu::ReleaseLastCell(const std::shared_ptr<Ui::CellPool>& pool)
{
    // A copy of the reference, not a reference into the vector, since pop_back removes that
    // element.
    const OrvanEngine::Ref<InventoryItemCell> cell = m_Cells.back();
    m_Cells.pop_back();
    // The row is cleared, moved out of the list content and hidden before the pool gets it, so it
    // no longer counts among the list's children.
    cell->Set(nullptr, false);
    cell->get_transform()->SetParent(get_transform(), false);
    cell->get_gameObject()->SetActive(false);
    if (pool)
        pool->Release(cell->get_gameObject());
    else
        OrvanEngine::Object::Destroy(cell->get_gameObject());
}

// Prefers a pooled row and falls back to a new instance of the prefab. It throws if neither can be
// had, so Rebuild does not go on with a missing object.
OrvanEngine::Ref<InventoryItemCell> EquipmentListMenu::TakeCell(const std::shared_ptr<Ui::CellPool>& pool, const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = pool ? pool->Get() : nullptr;
    // A pooled object without the row component goes back, and the prefab is used instead.
    if (go && !go->GetComponent<InventoryItemCell>())
    {
        pool->Release(go);
        go = nullptr;
    }
    if (!go)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(InventoryItemCell::kPrefabPath))
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    if (!go)
        ThrowNullReference("The item row prefab " + std::string(InventoryItemCell::kPrefabPath) + " is missing");
    go->get_transform()->SetParent(parent, false);
    // Rows hang from the list's top, one under the other.
    if (auto rect = SoftCast<OrvanEngine::RectTransform>(go->get_transform()))
    {
        // Anchored to both top corners with a width delta of 0, the row is as wide as its parent;
        // the height is fixed.
        rect->set_anchorMin(OrvanEngine::Vector2(0, 1));
        rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
        rect->set_pivot(OrvanEngine::Vector2(0.5f, 1));
        rect->set_sizeDelta(OrvanEngine::Vector2(0, kRowHeight));
        // m_Cells does not hold this row yet, so its size is the new row's index: with two rows
        // present the third goes to y = -300. Rebuild must therefore add each row before taking
        // the next.
        rect->set_anchoredPosition(OrvanEngine::Vector2(0, -kRowHeight * static_cast<float>(m_Cells.size())));
    }
    go->SetActive(true);
    return go->GetComponent<InventoryItemCell>();
}

void EquipmentListMenu::Rebuild()
{
    Character& hero = ListHero();
    const std::vector<ItemStackRef> shown = CollectStacks(hero, m_ItemType);
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = ListContent ? OrvanEngine::Ref<OrvanEngine::Transform>(ListContent.Get()) : get_transform();
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::ItemCellPool);
    // The rows shown stay where they are and take the new order's stacks; only rows
    // beyond the new count go back to the pool, and only the missing ones are taken.
    while (m_Cells.size() > shown.size())
        ReleaseLastCell(pool);
    // Going from 5 rows to 3, the loop above releases two and this one rebinds three. Going from 3
    // to 5, rows 0 to 2 are rebound, and at i = 3 and i = 4 the index equals the row count, so a
    // new row is taken.
    for (size_t i = 0; i < shown.size(); ++i)
    {
        if (i == m_Cells.size())
            m_Cells.push_back(TakeCell(pool, parent));
        // The rows are the list content's only children: row i makes the count i + 1.
        // Bound only: the refresh below writes every row's texts once.
        m_Cells[i]->Bind(shown[i], i % 2 == 0);
    }
    std::string line = std::string(LogName()) + ": content " + std::to_string(MenuId()) + " type " + std::to_string(m_ItemType) + ",";
    for (const ItemStackRef& stack : shown)
        line += " " + stack->ItemId + (hero.IsEquipped(*stack) ? " (worn)" : "");
    Log(shown.empty() ? line + " no rows" : line);
    Refresh();
}

// Works on the rows as they are bound and never adds or removes one; a change in which stacks
// belong to the list needs Rebuild.
void EquipmentListMenu::OnRefresh()
{
    for (const OrvanEngine::Ref<InventoryItemCell>& cell : m_Cells)
        cell->Refresh();
    if (CurrencyText)
        CurrencyText->set_text(OrvanEngine::String::New(MenuHelper::FormatNumber(ListPlayer().GetCurrency(CurrencyKind::Keys))));
}
} // namespace Game

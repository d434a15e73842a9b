/*
 * Fills the popup that describes one item stack and turns its taps into menu moves. OpenFor puts
 * the stack in a box inside the window's own parameters, and OnOpened takes it out into m_Stack,
 * which the click handlers and BuildPerkRows then read. BuildPerkRows turns the list made by
 * PerkSlots into row cells, taken from a shared pool or copied from the prefab. Those rows are
 * held in m_PerkRows until ReleasePerkRows gives them up: on close, before a rebuild, and when
 * there is no item to describe.
 */
#include "Game/Heroes/ItemInfoMenu.h"

#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Heroes/ItemTooltipMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// A label the layout does not have is skipped, so callers need no check of their own.
void ItemInfoText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// A missing manager counts as busy, so after a false answer the caller can use the manager without
// a null check.
bool ItemInfoManagerBusy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return !manager || manager->get_IsBusy();
}
} // namespace

// Worn stacks are counted first, then the bag entries that are not worn. A hero who wears one copy
// that is also listed in the bag, and carries two loose ones, gets 1 + 2 = 3.
int32_t ItemInfoMenu::CountCopies(Character& hero, const std::string& itemId)
{
    int32_t copies = 0;
    for (const EquipmentSlotRef& slot : hero.get_EquipmentList())
        copies += slot && slot->Stack && slot->Stack->ItemId == itemId ? 1 : 0;
    for (const ItemStackRef& stack : hero.get_SecondaryList())
        copies += stack && stack->ItemId == itemId && !hero.IsEquipped(*stack) ? 1 : 0;
    return copies;
}

// The order of the result is the order and numbering of the rows. The item's own perks do not use
// up rolled slots: one own perk, two rolled ones and a level that opens four give 1 + 2 + 2 = 5
// entries.
std::vector<std::pair<EffectDescriptionCell::Slot, bool>> ItemInfoMenu::PerkSlots(const Player& player, const ItemStack& stack)
{
    std::vector<std::pair<EffectDescriptionCell::Slot, bool>> slots;
    // A perk id with no definition counts as active, and so does a definition whose UnlockId is 0;
    // the player is asked only about the others.
    auto counts = [&player](const IdValuePair& perk) {
        const ModifierDefinition* definition = ModifierDefinitions::Find(perk.id);
        return !definition || definition->UnlockId == 0 || player.HasUnlockId(definition->UnlockId);
    };
    // A stack whose item is missing still lists its rolled perks and empty slots.
    if (const Item* item = stack.get_Item().get())
        for (const IdValuePair& perk : item->Modifiers.Entries)
            slots.emplace_back(perk, counts(perk));
    for (const IdValuePair& perk : stack.RolledModifiers.Entries)
        slots.emplace_back(perk, counts(perk));
    // The slots the item level opens and the roll has not filled (a level outside the table opens none).
    const std::vector<int32_t>& opened = ItemTables::ScoreTable();
    // The size test keeps the index inside the table: with six entries, levels 0 to 5 are read and
    // level 6 gives 0.
    const int32_t allowed = stack.ItemLevel >= 0 && static_cast<size_t>(stack.ItemLevel) < opened.size() ? opened[static_cast<size_t>(stack.ItemLevel)] : 0;
    // Counting starts at the number of rolled perks, so a stack with three rolled and two allowed
    // gets no empty slot and loses none of its perks. The true keeps an empty slot from being
    // marked inactive.
    for (int32_t i = stack.RolledModifiers.Count(); i < allowed; ++i)
        slots.emplace_back(std::nullopt, true);
    return slots;
}

void ItemInfoMenu::OpenFor(const ItemStackRef& stack)
{
    if (!stack || ItemInfoManagerBusy())
        return;
    auto info = OrvanEngine::New<InputParameters>();
    info->Stack = stack;
    // The window has a parameter type of its own, so this menu's box travels inside it as
    // MenuContentParams.
    auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    window->MenuContentParams = info;
    Ui::ServiceRegistry::get_MenuManager()->OpenMenu(kWindow, kMenuId, window);
}

void ItemInfoMenu::OnAwake()
{
    if (OpenItemButton)
        OpenItemButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemInfoMenu::OnOpenItemClicked));
    if (NameButton)
        NameButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemInfoMenu::OnNameClicked));
    ItemInfoText(OpenItemLabel, TextUtils::ToUpper(LocalizedText::Get(kOpenKey)));
}

void ItemInfoMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
    // The cast gives null both for no parameters and for parameters of another type; only the
    // second is an error.
    if (parameters && !boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    m_Stack = boxed ? boxed->Stack : nullptr;
    // The popup's own button and icon belong to other contents: this one has its open button,
    // and the window's would lie over the perk rows with no action.
    if (auto* popup = dynamic_cast<ContentPopupMenu*>(Opener.Get()))
    {
        if (popup->ActionButton)
            popup->ActionButton->get_gameObject()->SetActive(false);
        if (popup->IconImage)
            popup->IconImage->set_enabled(false);
        if (popup->StaticLabel)
            popup->StaticLabel->set_enabled(false);
    }
    // Opened bare (the menu check does): nothing to describe, nothing to open.
    if (OpenItemButton)
        OpenItemButton->get_gameObject()->SetActive(m_Stack != nullptr);
    const Item* item = m_Stack ? m_Stack->get_Item().get() : nullptr;
    // Covers both no stack and a stack without an item. Rows from an earlier opening are released
    // too, so old perks do not stay under an empty name.
    if (!item)
    {
        ItemInfoText(NameText, std::string());
        ItemInfoText(CopiesText, std::string());
        ItemInfoText(PerkCaption, std::string());
        ItemInfoText(PerkMarker, std::string());
        ReleasePerkRows();
        Refresh();
        return;
    }
    // Looked up only once there is an item, so a bare opening needs no player or active hero.
    Character& hero = Deref(Deref(Deref(ServiceRegistry::get_Game()).get_Player()).get_ActiveCharacter());
    const int32_t copies = CountCopies(hero, m_Stack->ItemId);
    ItemInfoText(NameText, TextUtils::ToUpper(LocalizedText::Get(item->Name)));
    ItemInfoText(CopiesText, MenuHelper::ReplaceInt(LocalizedText::Get(kCopiesKey), "$count$", copies));
    // Only the item's own perks decide the caption and marker; a stack with nothing but rolled
    // perks still gets rows, but no caption.
    const bool ownPerk = item->Modifiers.Count() > 0;
    ItemInfoText(PerkCaption, ownPerk ? TextUtils::ToUpper(LocalizedText::Get(kPerkCaptionKey)) : std::string());
    ItemInfoText(PerkMarker, ownPerk ? LocalizedText::Get(kPerkMarkerKey) : std::string());
    Log("Item info: " + m_Stack->ItemId + ", " + std::to_string(copies) + (copies == 1 ? " copy" : " copies") + (ownPerk ? ", a perk of its own" : ", no perk of its own"));
    BuildPerkRows();
    Refresh();
}

void ItemInfoMenu::OnClosed()
{
    ReleasePerkRows();
    // The window's caption serves its other contents again.
    if (auto* popup = dynamic_cast<ContentPopupMenu*>(Opener.Get()); popup && popup->StaticLabel)
        popup->StaticLabel->set_enabled(true);
}

// Each row leaves m_PerkRows before it is given up, so the list never holds a row that is already
// back in the pool. With an empty list the call changes nothing.
void ItemInfoMenu::ReleasePerkRows()
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::PerkRowPool);
    while (!m_PerkRows.empty())
    {
        const OrvanEngine::Ref<EffectDescriptionCell> row = m_PerkRows.back();
        m_PerkRows.pop_back();
        if (!row)
            continue;
        // Moved out of PerkList first, so a released row no longer takes part in the layout there.
        row->get_transform()->SetParent(get_transform(), false);
        row->get_gameObject()->SetActive(false);
        // A row copied from the prefab also goes to the pool when there is one; rows are destroyed
        // only without a pool.
        if (pool)
            pool->Release(row->get_gameObject());
        else
            OrvanEngine::Object::Destroy(row->get_gameObject());
    }
}

// Releasing first makes a second call replace the rows rather than add to them.
void ItemInfoMenu::BuildPerkRows()
{
    ReleasePerkRows();
    if (!m_Stack || !PerkList)
        return;
    const Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::PerkRowPool);
    std::string line = "Item info: perks";
    int32_t index = 1;
    for (const auto& [slot, active] : PerkSlots(player, *m_Stack))
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = pool ? pool->Get() : nullptr;
        // A pool of stand-in cells (a bundle without the row): that cell goes back, the prefab serves.
        if (go && !go->GetComponent<EffectDescriptionCell>())
        {
            pool->Release(go);
            go = nullptr;
        }
        // Reached empty-handed when there is no pool, when the pool gave nothing, or when its cell
        // was turned down above.
        if (!go)
            go = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(EffectDescriptionCell::kPrefabPath);
        const OrvanEngine::Ref<EffectDescriptionCell> row = go ? go->GetComponent<EffectDescriptionCell>() : nullptr;
        if (!row)
            ThrowNullReference("The perk row prefab " + std::string(EffectDescriptionCell::kPrefabPath) + " is missing");
        go->get_transform()->SetParent(PerkList, false);
        // SetParent with false keeps the local scale the cell came with, so it is put back to 1
        // here.
        go->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        go->SetActive(true);
        // Numbered from 1; the first row is an odd one.
        row->Set(slot, index, index % 2 == 1, active);
        m_PerkRows.push_back(row);
        // With two slots, the second one empty, the line reads "Item info: perks: 1." and the
        // effect text, then "| 2. (empty)".
        line += std::string(index == 1 ? ": " : " | ") + std::to_string(index) + ". " +
                (slot ? MenuHelper::FormatEffectDescription(*slot, false) : std::string("(empty)")) + (active ? "" : " (inactive)");
        ++index;
    }
    Log(m_PerkRows.empty() ? line + ": none" : line);
}

// The title belongs to the window around this content; without such an opener there is nothing to
// set.
void ItemInfoMenu::OnRefresh()
{
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(LocalizedText::Get(kTitleKey), std::string(), std::string());
}

void ItemInfoMenu::OnOpenItemClicked()
{
    if (ItemInfoManagerBusy() || !m_Stack)
        return;
    Log("Item info: back to the item screen for " + m_Stack->ItemId);
    MenuManager& manager = *Ui::ServiceRegistry::get_MenuManager();
    // Opened from the item screen of the same stack: that screen is under the popup,
    // and closing the popup shows it (opening it again would stack a second window 27).
    const std::vector<OrvanEngine::Ref<CanvasMenuBase>>& open = manager.get_OpenMenus();
    // The entry below the top is the one under this popup: with three open menus that is index 1.
    // The size test comes first because size() - 2 is unsigned and would wrap round. The screen
    // must also show this very stack; one showing another stack, even of the same item, does not
    // count.
    if (open.size() >= 2 && open[open.size() - 2]->MenuId() == ItemMenu::kWindow)
        if (auto* screen = dynamic_cast<ItemMenu*>(open[open.size() - 2]->CurrentContent().Get()); screen && screen->get_Stack() == m_Stack)
        {
            manager.CloseMenu(true);
            return;
        }
    auto parameters = OrvanEngine::New<ItemMenu::InputParameters>();
    parameters->Stack = m_Stack;
    manager.OpenMenu(ItemMenu::kWindow, ItemMenu::kMenuId, parameters, true);
}

void ItemInfoMenu::OnNameClicked()
{
    // NameText is needed as well as the item, because its transform is handed over as the
    // tooltip's anchor.
    if (!m_Stack || !m_Stack->get_Item() || !NameText)
        return;
    Log("Item info: the tooltip of " + m_Stack->ItemId);
    ItemTooltipMenu::OpenFor(m_Stack->get_Item(), NameText->get_transform());
}

// A tap while the manager is busy is dropped, not kept for later.
void ItemInfoMenu::OnCloseClicked()
{
    if (!ItemInfoManagerBusy())
        Ui::ServiceRegistry::get_MenuManager()->CloseMenu(true);
}
} // namespace Game

#include "Game/Heroes/ItemInfoMenu.h"

#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void ItemInfoText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

bool ItemInfoManagerBusy()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return !manager || manager->get_IsBusy();
}
} // namespace

int32_t ItemInfoMenu::CountCopies(Character& hero, const std::string& itemId)
{
    int32_t copies = 0;
    for (const EquipmentSlotRef& slot : hero.get_EquipmentList())
        copies += slot && slot->Stack && slot->Stack->ItemId == itemId ? 1 : 0;
    for (const ItemStackRef& stack : hero.get_SecondaryList())
        copies += stack && stack->ItemId == itemId && !hero.IsEquipped(*stack) ? 1 : 0;
    return copies;
}

void ItemInfoMenu::OpenFor(const ItemStackRef& stack)
{
    if (!stack || ItemInfoManagerBusy())
        return;
    auto info = OrvanEngine::New<InputParameters>();
    info->Stack = stack;
    auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    window->MenuContentParams = info;
    Ui::ServiceRegistry::get_MenuManager()->OpenMenu(kWindow, kMenuId, window);
}

void ItemInfoMenu::OnAwake()
{
    if (OpenItemButton)
        OpenItemButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemInfoMenu::OnOpenItemClicked));
    ItemInfoText(OpenItemLabel, TextUtils::ToUpper(LocalizedText::Get(kOpenKey)));
}

void ItemInfoMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
    if (parameters && !boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    m_Stack = boxed ? boxed->Stack : nullptr;
    // Opened bare (the menu check does): nothing to describe, nothing to open.
    if (OpenItemButton)
        OpenItemButton->get_gameObject()->SetActive(m_Stack != nullptr);
    const Item* item = m_Stack ? m_Stack->get_Item().get() : nullptr;
    if (!item)
    {
        ItemInfoText(NameText, std::string());
        ItemInfoText(CopiesText, std::string());
        ItemInfoText(PerkCaption, std::string());
        ItemInfoText(PerkMarker, std::string());
        Refresh();
        return;
    }
    Character& hero = Deref(Deref(Deref(ServiceRegistry::get_Game()).get_Player()).get_ActiveCharacter());
    const int32_t copies = CountCopies(hero, m_Stack->ItemId);
    ItemInfoText(NameText, TextUtils::ToUpper(LocalizedText::Get(item->Name)));
    ItemInfoText(CopiesText, MenuHelper::ReplaceInt(LocalizedText::Get(kCopiesKey), "$count$", copies));
    const bool ownPerk = item->Modifiers.Count() > 0;
    ItemInfoText(PerkCaption, ownPerk ? TextUtils::ToUpper(LocalizedText::Get(kPerkCaptionKey)) : std::string());
    ItemInfoText(PerkMarker, ownPerk ? LocalizedText::Get(kPerkMarkerKey) : std::string());
    Log("Item info: " + m_Stack->ItemId + ", " + std::to_string(copies) + (copies == 1 ? " copy" : " copies") + (ownPerk ? ", a perk of its own" : ", no perk of its own"));
    Refresh();
}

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

void ItemInfoMenu::OnCloseClicked()
{
    if (!ItemInfoManagerBusy())
        Ui::ServiceRegistry::get_MenuManager()->CloseMenu(true);
}
} // namespace Game

#include "Game/Screens/Widgets/ItemSaleConfirmContent.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void ItemSaleText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

Player* ItemSalePlayer()
{
    IGameModel* game = ServiceRegistry::get_Game();
    return game ? game->get_Player() : nullptr;
}
} // namespace

void ItemSaleConfirmContent::OpenFor(const ItemStackRef& stack, const OrvanEngine::Ref<OrvanEngine::Transform>& anchor)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!stack || !manager || manager->get_IsBusy())
        return;
    auto content = OrvanEngine::New<Parameters>();
    content->Stack = stack;
    auto window = OrvanEngine::New<ScrollListMenu::InputParameters>();
    window->CenterOnTm = anchor;
    window->ContentParams = content;
    manager->OpenMenu(kWindowId, kMenuId, window, false, true, 0.0f);
}

void ItemSaleConfirmContent::OnAwake()
{
    if (Pointer)
        m_PointerPosition = Pointer->get_localPosition();
    ItemSaleText(ConfirmLabel, TextUtils::ToUpper(LocalizedText::Get(kConfirmKey)));
    if (ConfirmButton)
        ConfirmButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemSaleConfirmContent::OnConfirmClicked));
}

void ItemSaleConfirmContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    auto* boxed = dynamic_cast<Parameters*>(parameters.Get());
    if (parameters && !boxed)
        ThrowInvalidCast("Specified cast is not valid.");
    m_Stack = boxed ? boxed->Stack : nullptr;
    std::string question;
    if (m_Stack)
    {
        Player* player = ItemSalePlayer();
        Character* hero = player ? player->get_ActiveCharacter() : nullptr;
        TextContext context;
        context.Set("price", MenuHelper::FormatNumber(hero ? ItemMenu::SalvageValue(*hero, *m_Stack) : 0.0));
        question = LocalizedText::Get(kQuestionKey, context);
    }
    ItemSaleText(QuestionLabel, question);
    if (m_Place)
        StopCoroutine(m_Place);
    m_Place = nullptr;
    // A routine cannot start on an inactive object; the window shows its content before opening it.
    if (get_gameObject()->get_activeInHierarchy())
        m_Place = StartCoroutine(PlaceRoutine());
}

OrvanEngine::Enumerator ItemSaleConfirmContent::PlaceRoutine()
{
    const OrvanEngine::Ref<ScrollListMenu> window = Opener.As<ScrollListMenu>();
    if (!window)
        ThrowInvalidCast("Specified cast is not valid.");
    ++m_Placements;
    window->AlignToAnchor(Pointer, m_PointerPosition);
    co_yield nullptr;
    m_Place = nullptr;
}

void ItemSaleConfirmContent::OnClosed()
{
    if (m_Place)
        StopCoroutine(m_Place);
    m_Place = nullptr;
    m_Stack = nullptr;
}

void ItemSaleConfirmContent::OnConfirmClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || !m_Stack)
        return;
    Player* player = ItemSalePlayer();
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    if (!hero)
        return;
    const ItemStackRef stack = m_Stack;
    const double paid = ItemOps::Sell(hero, stack, EffectTarget.Get());
    Log(std::string(kLogPrefix) + "salvaged " + stack->ItemId + " for " + MenuHelper::FormatNumber(paid) + " coins");
    SaveOps::Save(player);
    // On the manager: this content is put away with its window.
    manager->StartCoroutine(CloseWithItemScreen(manager));
}

OrvanEngine::Enumerator ItemSaleConfirmContent::CloseWithItemScreen(OrvanEngine::Ref<MenuManager> manager)
{
    manager->CloseMenu(true);
    while (manager && manager->get_IsBusy())
        co_yield nullptr;
    // The sold item's screen shows nothing any more.
    if (manager && manager->GetTopMenuId() == ItemMenu::kWindow && manager->GetTopMenu() && manager->GetTopMenu()->ShownContentId() == ItemMenu::kMenuId)
        manager->CloseMenu(true);
}
} // namespace Game

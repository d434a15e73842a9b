/*
 * Asks whether to sell one item stack, then keeps or sells it. OpenFor packs the stack into
 * parameters, and OnOpened unpacks them, fills the question, takes a pooled row and starts a
 * placing routine on the window. That routine waits for the flag OnOpenRoutine raises before it
 * aligns the pointer. A tap on the row closes only the question; confirming sells, saves and then
 * closes the item's screen as well. All of it rests on the held stack: while that is null, both
 * clicks do nothing.
 */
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

// Reads a label back, so the log tells what is really shown; a missing label or text gives an
// empty string.
std::string ItemSaleLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label)
{
    const OrvanEngine::Ref<OrvanEngine::String> text = label ? label->get_text() : nullptr;
    return text.IsNullReference() ? std::string() : text->ToUTF8();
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
    // A request made while the manager is busy is dropped, not queued.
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
    // Recorded once at wake-up, so each opening aligns from the same place and not from where the
    // last one left the pointer.
    if (Pointer)
        m_PointerPosition = Pointer->get_localPosition();
    ItemSaleText(ConfirmLabel, TextUtils::ToUpper(LocalizedText::Get(kConfirmKey)));
    if (ConfirmButton)
        ConfirmButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemSaleConfirmContent::OnConfirmClicked));
}

void ItemSaleConfirmContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Null parameters are accepted and mean no item; an object of another type is the cast error.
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
        // The price is worked out for the active hero; without one the question shows 0.
        context.Set("price", MenuHelper::FormatNumber(hero ? ItemMenu::SalvageValue(*hero, *m_Stack) : 0.0));
        question = LocalizedText::Get(kQuestionKey, context);
    }
    ItemSaleText(QuestionLabel, question);
    // A row of its own for each opening: the one given back took its tap listener with it.
    ReleaseRow();
    if (m_Stack && RowParent)
    {
        m_Row = ItemViewPools::Take<ItemRow>(ItemViewPools::Rows(), RowParent);
        if (m_Row)
        {
            m_Row->Set(m_Stack);
            if (m_Row->Button)
                m_Row->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ItemSaleConfirmContent::OnRowTapped));
            Log(std::string(kLogPrefix) + "the row of " + m_Stack->ItemId + " reads " + ItemSaleLabel(m_Row->NameText) + ", " + ItemSaleLabel(m_Row->LevelText));
        }
    }
    StopPlacing();
    // Must be cleared before the routine starts: a flag left from the last opening would have the
    // pointer placed before this window has settled.
    m_WindowShown = false;
    // Without an item (the menu check's opening) nothing is placed.
    if (!m_Stack)
        return;
    // The content is still inactive while its window loads it: the window runs the routine.
    const OrvanEngine::Ref<ScrollListMenu> window = Opener.As<ScrollListMenu>();
    if (!window)
        ThrowInvalidCast("Specified cast is not valid.");
    // The host is kept with the routine because the behaviour that started a coroutine has to be
    // the one to stop it.
    m_PlaceHost = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(window.Get());
    m_Place = window->StartCoroutine(PlaceRoutine(OrvanEngine::WeakRef<ItemSaleConfirmContent>(OrvanEngine::RefTo(this)), OrvanEngine::WeakRef<ScrollListMenu>(window)));
}

OrvanEngine::Enumerator ItemSaleConfirmContent::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // Only raises the flag; PlaceRoutine sees it on its next pass and does the placing.
    m_WindowShown = true;
    return FinishedRoutine();
}

OrvanEngine::Enumerator ItemSaleConfirmContent::PlaceRoutine(OrvanEngine::WeakRef<ItemSaleConfirmContent> self, OrvanEngine::WeakRef<ScrollListMenu> window)
{
    // The window places and scales its content while it opens and runs the content's show at the
    // end: only then is the pointer's place over the item final.
    for (;;)
    {
        const OrvanEngine::Ref<ItemSaleConfirmContent> sale = self.Lock();
        // If the content or its window is gone, the routine ends without placing anything.
        if (!sale || !window.Lock())
            co_return;
        if (sale->m_WindowShown)
            break;
        co_yield nullptr;
    }
    if (const OrvanEngine::Ref<ItemSaleConfirmContent> sale = self.Lock())
        if (const OrvanEngine::Ref<ScrollListMenu> host = window.Lock())
        {
            ++sale->m_Placements;
            host->AlignToAnchor(sale->Pointer, sale->m_PointerPosition);
        }
    co_yield nullptr;
    // One frame after the placing the handles are dropped, so a later StopPlacing finds nothing to
    // stop.
    if (const OrvanEngine::Ref<ItemSaleConfirmContent> sale = self.Lock())
    {
        sale->m_Place = nullptr;
        sale->m_PlaceHost = nullptr;
    }
}

// May be called with no routine running; the handles are cleared either way. OnOpened calls it
// too, so a routine from an earlier opening cannot act on the new one.
void ItemSaleConfirmContent::StopPlacing()
{
    if (m_Place && m_PlaceHost)
        m_PlaceHost->StopCoroutine(m_Place);
    m_Place = nullptr;
    m_PlaceHost = nullptr;
}

void ItemSaleConfirmContent::OnClosed()
{
    StopPlacing();
    // From here on a late tap or confirm finds no stack and does nothing.
    m_Stack = nullptr;
    ReleaseRow();
}

void ItemSaleConfirmContent::ReleaseRow()
{
    std::vector<OrvanEngine::Ref<ItemRow>> rows;
    if (m_Row)
        rows.push_back(m_Row);
    // Forgotten before it is given back, so a second call cannot return the same row twice;
    // without a row the list is empty.
    m_Row = nullptr;
    ItemViewPools::GiveBack(ItemViewPools::Rows(), rows, get_transform());
}

void ItemSaleConfirmContent::OnRowTapped()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // The busy test ignores a tap made while a menu is already opening or closing.
    if (!manager || manager->get_IsBusy() || !m_Stack)
        return;
    Log(std::string(kLogPrefix) + "kept " + m_Stack->ItemId);
    // Only the question: the item's screen below stays.
    manager->CloseMenu(false);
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
    // A reference of its own: OnClosed clears the member, while the sale and the log line still
    // need the stack.
    const ItemStackRef stack = m_Stack;
    const double paid = ItemOps::Sell(hero, stack, EffectTarget.Get());
    Log(std::string(kLogPrefix) + "salvaged " + stack->ItemId + " for " + MenuHelper::FormatNumber(paid) + " coins");
    // Saved before the closing starts, so the saved game does not depend on how the menus close.
    SaveOps::Save(player);
    // On the manager: this content is put away with its window.
    manager->StartCoroutine(CloseWithItemScreen(manager));
}

// Static and given the manager, so it touches no member of the content, which is closed while this
// runs.
OrvanEngine::Enumerator ItemSaleConfirmContent::CloseWithItemScreen(OrvanEngine::Ref<MenuManager> manager)
{
    manager->CloseMenu(true);
    // The top menu is known only when the first close has finished. The screen below is then
    // closed only if it is the item window showing the item content; any other menu on top stays
    // open.
    while (manager && manager->get_IsBusy())
        co_yield nullptr;
    // The sold item's screen shows nothing any more.
    if (manager && manager->GetTopMenuId() == ItemMenu::kWindow && manager->GetTopMenu() && manager->GetTopMenu()->ShownContentId() == ItemMenu::kMenuId)
        manager->CloseMenu(true);
}
} // namespace Game

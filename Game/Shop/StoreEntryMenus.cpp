/*
 * Runs the two store contents, which both hand work to the purchase service and wait for a result
 * code in a callback. The first acts as soon as it opens: it completes pending purchases if there
 * are some, otherwise it saves the game and buys its entry, then closes or shows a failure. The
 * second waits for the player's OK before completing what is pending. Both change the title and
 * close button of the window that opened them, and both leave through the menu manager, which must
 * not be busy when asked to close.
 */
#include "Game/Shop/StoreEntryMenus.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Online/PurchaseService.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// These helpers skip a reference that is not set, so a content with a missing widget still runs
// its purchase flow.
void StoreSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

void StoreShow(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool shown)
{
    if (go)
        go->SetActive(shown);
}

void StoreShowButton(const OrvanEngine::Ref<OrvanEngine::UI::Button>& button, bool shown)
{
    if (button)
        button->get_gameObject()->SetActive(shown);
}

std::string StoreEntryTitle(const std::string& key) { return TextUtils::ToUpper(LocalizedText::Get(key)); }
// Upper-casing comes after the context is applied, so inserted values are upper-cased along with
// the text.
std::string StoreEntryTitle(const std::string& key, const TextContext& context) { return TextUtils::ToUpper(LocalizedText::Get(key, context)); }
} // namespace

// Null when there is no opener or it is not a WindowFrame, so callers test it before touching the
// title or close button.
WindowFrame* ShopEntryMenu::Host() const { return dynamic_cast<WindowFrame*>(Opener.Get()); }

void ShopEntryMenu::OnAwake()
{
    if (OkButton)
        OkButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ShopEntryMenu::CloseWhenFree));
}

// Sets every field and widget state again, so a failure shown at an earlier opening does not carry
// over. With null parameters and nothing pending, StartPurchase finds no entry and the content
// ends in its failure state.
void ShopEntryMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Opened with no input (the menus' wiring check does so) it has nothing to buy; any
    // other kind of input is a caller's fault.
    auto* input = dynamic_cast<InputParameters*>(parameters.Get());
    if (!input && parameters)
        ThrowInvalidCast("Specified cast is not valid.");
    // The entry is borrowed, not owned, and is read again when the store answers, so the
    // definition must outlive the purchase.
    m_Entry = input ? input->Entry : nullptr;
    m_Placement = input ? input->Placement : decltype(m_Placement){};
    m_OnCompleted = input ? input->OnCompleted : decltype(m_OnCompleted){};
    m_Failed = false;
    WindowFrame* host = Host();
    // The player cannot close the window while the store works; the content closes itself or
    // offers OK after a failure.
    if (host)
        host->SetCloseButtonVisible(false);
    StoreShowButton(OkButton, false);
    StoreShow(Processing, true);
    if (host)
        host->SetTitle(StoreEntryTitle(kProcessingKey), std::string(), std::string());
    StoreSetText(Message, std::string());
    Refresh();
    // The content is opened to buy: with purchases pending at the store it completes those, else it buys its entry.
    const std::shared_ptr<Online::IPurchaseService>& store = Online::IPurchaseService::Current();
    // Without a store the count is 0, which leads to StartPurchase and its failure path. With 2
    // pending, the title is given "2" and the method returns without buying the entry.
    const int32_t pending = store ? store->get_PendingCount() : 0;
    Log("Store entry: " + (m_Entry ? m_Entry->Id : std::string("nothing")) + " processing; " + std::to_string(pending) + " pending");
    if (pending > 0)
    {
        if (host)
            host->SetTitle(StoreEntryTitle(kPendingKey, TextContext().Set("count", std::to_string(pending))), std::string(), std::string());
        // The callback holds a reference, so the content still exists when the answer arrives,
        // even if its window has gone by then.
        const OrvanEngine::Ref<ShopEntryMenu> self = OrvanEngine::RefTo(this);
        store->CompletePending([self](int32_t code) { self->OnPendingResult(code); });
        return;
    }
    StartPurchase();
}

void ShopEntryMenu::StartPurchase()
{
    if (WindowFrame* host = Host())
        host->SetTitle(StoreEntryTitle(kProcessingKey), std::string(), std::string());
    // The save is made before the store is asked, so progress up to this point is written whatever
    // the purchase does. With no model or player the purchase goes on unsaved.
    IGameModel* model = ServiceRegistry::get_Game();
    if (model && model->get_Player())
        SaveOps::Save(model->get_Player());
    const std::shared_ptr<Online::IPurchaseService>& store = Online::IPurchaseService::Current();
    // Reported through OnPurchaseResult rather than ShowFailure, so the opener's callback hears of
    // this failure too. Its entry argument is null when there was no entry.
    if (!store || !m_Entry)
    {
        OnPurchaseResult(Online::IPurchaseService::kFailed);
        return;
    }
    const OrvanEngine::Ref<ShopEntryMenu> self = OrvanEngine::RefTo(this);
    store->Purchase(m_Entry->Id, "shop " + std::to_string(m_Placement), [self](int32_t code) { self->OnPurchaseResult(code); });
}

// The opener's callback runs first, while the content is still open. Only kFailed keeps the
// content up; any other code, kPending included, closes it.
void ShopEntryMenu::OnPurchaseResult(int32_t code)
{
    Log("Store entry: " + (m_Entry ? m_Entry->Id : std::string("nothing")) + " answered " + std::to_string(code));
    if (m_OnCompleted)
        m_OnCompleted(m_Entry, code);
    if (code == Online::IPurchaseService::kFailed)
    {
        ShowFailure();
        return;
    }
    StartClose();
}

// Here the success codes are listed, so an unknown code counts as a failure, unlike in
// OnPurchaseResult. The callback runs last and gets the entry the content was opened with,
// although that entry was not bought on this path.
void ShopEntryMenu::OnPendingResult(int32_t code)
{
    Log("Store entry: the pending purchases answered " + std::to_string(code));
    if (code == Online::IPurchaseService::kBought || code == Online::IPurchaseService::kPending)
        StartClose();
    else
        ShowFailure();
    if (m_OnCompleted)
        m_OnCompleted(m_Entry, code);
}

// OK becomes the way out here, since the close button hidden by OnOpened stays hidden.
void ShopEntryMenu::ShowFailure()
{
    m_Failed = true;
    StoreShow(Processing, false);
    StoreSetText(Message, LocalizedText::Get(kFailureKey));
    StoreSetText(OkLabel, TextUtils::ToUpper(LocalizedText::Get(kOkKey)));
    StoreShowButton(OkButton, true);
    Log("Store entry: the purchase failed; the failure text and OK are shown");
}

// A tap while the manager is busy is dropped, and the player can tap again. StartClose, used after
// a store answer, waits instead, as no second call would follow.
void ShopEntryMenu::CloseWhenFree()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        StartClose();
}

// A content that is no longer active starts no routine, so a late store answer does not close some
// other menu.
void ShopEntryMenu::StartClose()
{
    if (get_gameObject()->get_activeInHierarchy())
        StartCoroutine(CloseRoutine());
}

OrvanEngine::Enumerator ShopEntryMenu::CloseRoutine()
{
    // Held across the waits: the closing menu may release this content.
    const OrvanEngine::Ref<ShopEntryMenu> self = OrvanEngine::RefTo(this);
    for (;;)
    {
        // Looked up again on each pass, because the manager may go away between waits; the routine
        // then ends without closing. If it is busy on two passes and free on the third, CloseMenu
        // is called on the third.
        const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
        if (!manager)
            co_return;
        if (!manager->get_IsBusy())
        {
            Log("Store entry: closed");
            manager->CloseMenu(true);
            co_return;
        }
        co_yield nullptr;
    }
}

WindowFrame* PurchaseConfirmMenu::Host() const { return dynamic_cast<WindowFrame*>(Opener.Get()); }

void PurchaseConfirmMenu::OnAwake()
{
    if (OkButton)
        OkButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &PurchaseConfirmMenu::StartCompletePending));
}

// Takes no input and buys nothing by itself. It undoes what StartCompletePending hid, so the
// content can be opened again after a failed try.
void PurchaseConfirmMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    StoreShow(Processing, false);
    StoreShowButton(OkButton, true);
    StoreSetText(OkLabel, TextUtils::ToUpper(LocalizedText::Get(ShopEntryMenu::kOkKey)));
    if (WindowFrame* host = Host())
    {
        host->SetTitle(StoreEntryTitle(kTitleKey), std::string(), std::string());
        host->SetCloseButtonVisible(true);
    }
    const std::shared_ptr<Online::IPurchaseService>& store = Online::IPurchaseService::Current();
    // No store reads as 0 pending. The count is taken once here, so the message does not follow
    // later changes.
    const int32_t pending = store ? store->get_PendingCount() : 0;
    StoreSetText(Message, LocalizedText::Get(kCountKey, TextContext().Set("count", std::to_string(pending))));
    Log("Purchase confirmation: " + std::to_string(pending) + " pending");
    Refresh();
}

// Hiding OK before the store is asked stops a second tap from starting a second completion. The
// close button stays hidden until OnResult brings it back.
void PurchaseConfirmMenu::StartCompletePending()
{
    StoreShow(Processing, true);
    StoreShowButton(OkButton, false);
    WindowFrame* host = Host();
    if (host)
    {
        host->SetCloseButtonVisible(false);
        host->SetTitle(StoreEntryTitle(ShopEntryMenu::kProcessingKey), std::string(), std::string());
    }
    StoreSetText(Message, std::string());
    const std::shared_ptr<Online::IPurchaseService>& store = Online::IPurchaseService::Current();
    if (!store)
    {
        // Goes through OnResult so the close button returns; leaving here directly would shut the
        // player in.
        OnResult(Online::IPurchaseService::kFailed);
        return;
    }
    const OrvanEngine::Ref<PurchaseConfirmMenu> self = OrvanEngine::RefTo(this);
    store->CompletePending([self](int32_t code) { self->OnResult(code); });
}

// The close button returns before the code is examined, so the player can leave after either
// outcome. After kFailed the message stays and OK remains hidden, so another try needs a new
// opening.
void PurchaseConfirmMenu::OnResult(int32_t code)
{
    Log("Purchase confirmation: answered " + std::to_string(code));
    WindowFrame* host = Host();
    if (host)
        host->SetCloseButtonVisible(true);
    if (code == Online::IPurchaseService::kFailed)
    {
        StoreShow(Processing, false);
        StoreSetText(Message, LocalizedText::Get(ShopEntryMenu::kFailureKey));
        return;
    }
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}
} // namespace Game

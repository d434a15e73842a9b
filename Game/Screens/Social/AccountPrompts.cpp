/*
 * Runs two account prompts that ask a yes or no question and later show that the account step is
 * done. Opening one fills its texts and goes through the shared OpenCommon, which takes over the
 * back key and hides the window's close button. A click only stores the answer with the account
 * service; after a yes the window stays open. Update then asks the service until it reports
 * completion and switches the screen to its final text once. Closing gives the back key back.
 */
#include "Game/Screens/Social/AccountPrompts.h"

#include <string>

#include "Game/AppServices/AccountService.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Online/AnalyticsEvent.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void AccountSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// Puts the number in place of $value$ in the localized text: "Level $value$" with 12 gives "Level
// 12".
std::string AccountText(const char* key, int64_t value) { return MenuHelper::ReplaceInt(LocalizedText::Get(key), "$value$", value); }

// Replaces the text found under the button with the upper-case localized one. A button that is not
// set, or has no text, is skipped.
void AccountCaption(const OrvanEngine::Ref<OrvanEngine::UI::Button>& button, const char* key)
{
    if (button)
        if (const auto text = button->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true))
            text->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(key))));
}

void AccountSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool active)
{
    if (object)
        object->SetActive(active);
}
} // namespace

// ---- common ------------------------------------------------------------------------

bool AccountPromptBase::Busy()
{
    // A missing menu manager counts as busy, so the click handlers ignore clicks instead of acting
    // without one.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return !manager || manager->get_IsBusy();
}

void AccountPromptBase::DeclineAndClose()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
}

void AccountPromptBase::OpenCommon()
{
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
    {
        // Held weakly: the window may be gone by the key.
        const OrvanEngine::WeakRef<AccountPromptBase> weak(OrvanEngine::RefTo(this));
        // The back key counts as a decline, so it goes through the same busy check and records a
        // no.
        input->PushBackHandler([weak] {
            if (const OrvanEngine::Ref<AccountPromptBase> prompt = weak.Lock())
                prompt->OnDeclineClicked();
        });
        // Set only when a handler was really pushed, so that OnClosed does not pop one belonging
        // to another screen.
        m_OwnsBackHandler = true;
    }
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetCloseButtonVisible(false);
    Refresh();
}

void AccountPromptBase::OnClosed()
{
    if (!m_OwnsBackHandler)
        return;
    // Cleared before the pop, so a second OnClosed without a new opening removes nothing more.
    m_OwnsBackHandler = false;
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        input->PopBackHandler();
}

void AccountPromptBase::OnRefresh()
{
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get("account.title")), std::string(), std::string());
}

OrvanEngine::Enumerator AccountPromptBase::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // The prompt is passed as an argument, not captured: the coroutine keeps its own reference,
    // while captures would vanish with the temporary lambda. The incoming parameter is not used.
    return [](OrvanEngine::Ref<AccountPromptBase> self) -> OrvanEngine::Enumerator {
        Log("Account prompt: content " + std::to_string(self->MenuId()) + " is shown, " + kShownEvent + " tracked");
        if (const OrvanEngine::Ref<Online::AnalyticsTracker>& tracker = Online::OnlineRegistry::Tracker())
            tracker->Track(Online::AnalyticsEvent(kShownEvent));
        co_return;
    }(OrvanEngine::RefTo(this));
}

void AccountPromptBase::Update()
{
    // Completion is polled on each update until it is first seen. From then on m_Done skips the
    // query, and the next OnOpened clears it.
    if (m_Done || !Completed())
        return;
    m_Done = true;
    ShowCompletion();
    Log("Account prompt: content " + std::to_string(MenuId()) + " shows the completion");
}

// ---- content 78 ----------------------------------------------------------------------

void AccountPromptContent::OnAwake()
{
    const OrvanEngine::Ref<AccountPromptContent> self = OrvanEngine::RefTo(this);
    AccountCaption(AcceptButton, "account.yes");
    AccountCaption(DeclineButton, "account.no");
    if (AcceptButton)
        AcceptButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &AccountPromptContent::OnAcceptClicked));
    if (DeclineButton)
        DeclineButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &AccountPromptContent::OnDeclineClicked));
}

void AccountPromptContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    m_Done = false;
    m_Parameters = parameters.As<Parameters>();
    // Warns only when parameters were given but have the wrong type. Opening with none is allowed
    // and shows 0 for both values without a warning.
    if (!m_Parameters && parameters)
        LogWarning("Account prompt: opened with parameters of another screen; the values show 0");
    // Needed when the prompt is opened again, because ShowCompletion hides the buttons.
    AccountSetActive(Buttons, true);
    AccountSetText(MessageLabel, LocalizedText::Get("account.prompt.question"));
    AccountSetText(SecondValueLabel, TextUtils::ToUpper(AccountText("account.prompt.second", m_Parameters ? m_Parameters->SecondValue : 0)));
    AccountSetText(FirstValueLabel, TextUtils::ToUpper(AccountText("account.prompt.first", m_Parameters ? m_Parameters->FirstValue : 0)));
    OpenCommon();
}

void AccountPromptContent::OnAcceptClicked()
{
    if (Busy())
        return;
    // A yes does not close the window: it waits for the record to be marked completed. With no
    // pending record the click changes nothing.
    if (App::AccountService::Record* record = App::Accounts().get_PendingRecord())
    {
        record->Decision = true;
        Log("Account prompt: the record's answer is yes");
    }
}

void AccountPromptContent::OnDeclineClicked()
{
    if (Busy())
        return;
    // The record may be absent; the window closes either way.
    if (App::AccountService::Record* record = App::Accounts().get_PendingRecord())
        record->Decision = false;
    Log("Account prompt: the record's answer is no");
    DeclineAndClose();
}

bool AccountPromptContent::Completed() const
{
    // Fetched anew each time rather than kept, so no pointer to an old record is used. No record
    // means not completed.
    const App::AccountService::Record* record = App::Accounts().get_PendingRecord();
    return record && record->Completed;
}

void AccountPromptContent::ShowCompletion()
{
    AccountSetText(MessageLabel, LocalizedText::Get("account.done"));
    AccountSetActive(Buttons, false);
}

// ---- content 55 ----------------------------------------------------------------------

std::string AccountOfferContent::HeadingText(int32_t variant, int64_t code)
{
    // The variant picks the text key, so 4 reads account.offer.heading4. A code of 0 is still
    // shown as a number; only negative codes drop the placeholder.
    const std::string text = LocalizedText::Get("account.offer.heading" + std::to_string(variant));
    // A state without a code (-1) shows the heading alone, never its placeholder.
    return TextUtils::ToUpper(code < 0 ? std::string(Trim(MenuHelper::Replace(text, "$value$", ""))) : MenuHelper::ReplaceInt(text, "$value$", code));
}

void AccountOfferContent::OnAwake()
{
    const OrvanEngine::Ref<AccountOfferContent> self = OrvanEngine::RefTo(this);
    // Kept for OnOpened, which puts the same text into the messages of variants 4 and 5.
    m_Placeholder = LocalizedText::Get("account.offer.placeholder");
    AccountSetText(MessageLabel, MenuHelper::Replace(LocalizedText::Get("account.offer.message4"), "$value$", m_Placeholder));
    AccountSetText(IdentifierLabel, TextUtils::ToUpper(LocalizedText::Get("account.offer.identifier")));
    // Variant 4 without a code is the starting heading. It is replaced only when the prompt is
    // opened with a variant from 3 to 5.
    AccountSetText(HeadingLabel, HeadingText(4, -1));
    AccountCaption(AcceptButton, "account.yes");
    AccountCaption(DeclineButton, "account.no");
    if (AcceptButton)
        AcceptButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &AccountOfferContent::OnAcceptClicked));
    if (DeclineButton)
        DeclineButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &AccountOfferContent::OnDeclineClicked));
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &AccountOfferContent::OnCloseClicked));
}

void AccountOfferContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    m_Done = false;
    m_Parameters = parameters.As<Parameters>();
    if (!m_Parameters && parameters)
        LogWarning("Account offer: opened with parameters of another screen; the set-up texts stay");
    OpenCommon();
    // Undoes the panel swap of an earlier completion, so a prompt opened again starts with its
    // question.
    AccountSetActive(ButtonsPanel, true);
    AccountSetActive(CompletionPanel, false);
    const int32_t variant = m_Parameters ? m_Parameters->Variant : 0;
    const int64_t code = m_Parameters ? m_Parameters->Code : -1;
    // Missing parameters give variant 0, which falls outside the range and leaves the message and
    // heading labels untouched.
    if (variant >= 3 && variant <= 5)
    {
        const std::string n = std::to_string(variant);
        const std::string message = LocalizedText::Get("account.offer.message" + n);
        // The message of variant 3 is used as it stands; 4 and 5 get the stored placeholder text
        // in place of $value$.
        AccountSetText(MessageLabel, variant == 3 ? message : MenuHelper::Replace(message, "$value$", m_Placeholder));
        AccountSetText(HeadingLabel, HeadingText(variant, code));
    }
    AccountSetText(IdentifierLabel, TextUtils::ToUpper(AccountText("account.offer.identifier", m_Parameters ? m_Parameters->PlayerNumber : 0)));
}

// Hands the answer to the service instead of writing to a pending record as the other prompt does.
// The window stays open until completion is reported.
void AccountOfferContent::OnAcceptClicked()
{
    if (!Busy())
        App::Accounts().SetDecision(true);
}

void AccountOfferContent::OnDeclineClicked()
{
    if (Busy())
        return;
    App::Accounts().SetDecision(false);
    DeclineAndClose();
}

// Closes without SetDecision, so unlike the decline button or the back key it leaves no answer
// behind.
void AccountOfferContent::OnCloseClicked()
{
    if (!Busy())
        DeclineAndClose();
}

bool AccountOfferContent::Completed() const { return App::Accounts().get_Completed(); }

// Swaps the question's buttons for the completion panel. That panel has its own identifier label,
// so the player number from the opening parameters is written again, or 0 without them.
void AccountOfferContent::ShowCompletion()
{
    AccountSetActive(ButtonsPanel, false);
    AccountSetActive(CompletionPanel, true);
    AccountSetText(MessageLabel, LocalizedText::Get("account.done"));
    AccountSetText(CompletionIdentifierLabel, TextUtils::ToUpper(AccountText("account.offer.identifier", m_Parameters ? m_Parameters->PlayerNumber : 0)));
}
} // namespace Game

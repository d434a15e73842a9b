/*
 * Asks the player to confirm, runs the log-in through ISocialConnection and hands the outcome to
 * whoever opened the screen. OnOpened stores the callback and source and resets m_Waiting and
 * m_Answered, the two flags that decide which clicks count. Cancel and confirm both end in Finish,
 * which answers at most once per opening. Where the menu is closed, that is requested before
 * Finish, because the callback may open another screen.
 */
#include "Game/Screens/Social/SocialConnectContent.h"

#include <memory>
#include <utility>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
void SocialConnectContent::OnAwake()
{
    const OrvanEngine::Ref<SocialConnectContent> self = OrvanEngine::RefTo(this);
    const std::pair<const OrvanEngine::Ref<OrvanEngine::UI::Button>*, const char*> captions[] = {{&ConfirmButton, "social.connect.confirm"},
                                                                                              {&CancelButton, "name.entry.cancel"}};
    for (const auto& [button, key] : captions)
        if (*button)
            if (const auto text = (*button)->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true))
                text->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(key))));
    if (ConfirmButton)
        ConfirmButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &SocialConnectContent::OnConfirmClicked));
    if (CancelButton)
        CancelButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &SocialConnectContent::OnCancelClicked));
}

void SocialConnectContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared before the cast, so an opening with no parameters or foreign ones cannot answer the
    // caller of an earlier opening.
    m_OnResult = nullptr;
    m_Source.clear();
    if (const OrvanEngine::Ref<Parameters> p = parameters.As<Parameters>())
    {
        m_OnResult = p->OnResult;
        m_Source = p->Source;
    }
    else if (parameters)
        LogWarning("Social connect: opened with parameters of another screen; nobody is told the outcome");
    // m_Answered is true until the first opening, so before this reset a confirm does nothing and
    // Finish calls nobody.
    m_Answered = false;
    m_Waiting = false;
    // With the close button hidden, leaving goes through the content's own buttons or the back
    // key, which OnBackPressed passes to OnCancelClicked, so the caller gets its answer.
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetCloseButtonVisible(false);
    if (BusyIndicator)
        BusyIndicator->SetActive(false);
    if (TitleLabel)
        TitleLabel->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get("social.connect.title"))));
    if (BodyLabel)
        BodyLabel->set_text(OrvanEngine::String::New(LocalizedText::Get("social.connect.body")));
    OnRefresh();
}

void SocialConnectContent::OnRefresh()
{
    if (const OrvanEngine::Ref<CanvasMenuBase> window = Opener.As<CanvasMenuBase>())
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get("social.connect.window")), std::string(), std::string());
}

// While m_Waiting is set both buttons are ignored; Finish clears it, and the next OnOpened
// restores the body text and hides the indicator.
void SocialConnectContent::ShowWaiting()
{
    m_Waiting = true;
    if (BodyLabel)
        BodyLabel->set_text(OrvanEngine::String::New(LocalizedText::Get("social.connect.waiting")));
    if (BusyIndicator)
        BusyIndicator->SetActive(true);
}

void SocialConnectContent::OnCancelClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (m_Waiting || !manager || manager->get_IsBusy())
        return;
    manager->CloseMenu(true);
    Finish(false);
}

void SocialConnectContent::OnConfirmClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // m_Answered also stops a confirm that arrives after a cancel has already answered the caller.
    if (m_Waiting || m_Answered || (manager && manager->get_IsBusy()))
        return;
    // Must come before Connect: if the result arrived during that call, Finish would clear
    // m_Waiting first and a later ShowWaiting would set it again for good.
    ShowWaiting();
    const std::shared_ptr<ISocialConnection> social = ISocialConnection::Current();
    if (!social)
    {
        Finish(false);
        return;
    }
    const OrvanEngine::Ref<SocialConnectContent> self = OrvanEngine::RefTo(this);
    social->Connect(m_Source, [self](bool connected) {
        if (!self)
            return;
        if (connected)
            Log("Social connect: an account is connected");
        else
            Log("Social connect: the log-in did not connect an account");
        // Whoever waits for a log-in (the connect reward) hears its result.
        SocialManager::ReportLoginResult(connected);
        // The menu is closed on failure too; the caller then receives false and decides what
        // follows.
        if (const OrvanEngine::Ref<MenuManager>& m = Ui::ServiceRegistry::get_MenuManager())
            m->CloseMenu(true);
        self->Finish(connected);
    });
}

void SocialConnectContent::Finish(bool connected)
{
    m_Waiting = false;
    if (m_Answered)
        return;
    // Set before the callback runs, so a nested call to Finish returns at the check above.
    m_Answered = true;
    // The callback may open another screen: it is taken out first.
    const std::function<void(bool)> callback = std::move(m_OnResult);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    m_OnResult = nullptr;
    if (callback)
        callback(connected);
}
} // namespace Game

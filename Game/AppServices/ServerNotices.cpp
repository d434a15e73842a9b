/*
 * Turns the codes of a server answer into actions and holds what the main screen should show next.
 * OnInstructions, called through the event hub, resets the environment at once and starts
 * NoticeRoutine, which raises NoticePending. OnMenuClosed watches the menus separately and sets
 * m_QuitAllowed, the flag the routine polls when it has to quit. OfferAddress is a path of its own
 * that checks and keeps a link until it is taken.
 */
#include "Game/AppServices/ServerNotices.h"

#include <algorithm>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/UiEvents.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Settings/LinkHandler.h"
#include "ScriptApi/Application.h"

namespace Game::App
{
namespace
{
bool HasNoticeCode(const std::vector<int32_t>& codes, int32_t code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
} // namespace

ServerNoticeHandler& Notices()
{
    // Never deleted: the event bindings hold the bare pointer, so the handler has to outlive
    // whatever may still call it.
    static ServerNoticeHandler* handler = new ServerNoticeHandler();
    return *handler;
}

void ServerNoticeHandler::Subscribe()
{
    Unsubscribe();
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->ServerInstructionsReceived += Delegate<void(const std::vector<int32_t>&)>::BindRaw<&ServerNoticeHandler::OnInstructions>(this);
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
    {
        ui->remove_MenuChanged(UiEventHandler::BindRaw<&ServerNoticeHandler::OnMenuClosed>(this));
        ui->add_MenuChanged(UiEventHandler::BindRaw<&ServerNoticeHandler::OnMenuClosed>(this));
    }
}

void ServerNoticeHandler::Unsubscribe()
{
    // The menu subscription stays: a close of the notice is worth knowing at any time.
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->ServerInstructionsReceived -= Delegate<void(const std::vector<int32_t>&)>::BindRaw<&ServerNoticeHandler::OnInstructions>(this);
}

void ServerNoticeHandler::OnInstructions(const std::vector<int32_t>& codes)
{
    // The codes are tested one by one, not as alternatives: 1 with 2 does both, while 3 without 1
    // does nothing.
    if (HasNoticeCode(codes, 2))
        ResetEnvironment();
    if (!HasNoticeCode(codes, 1))
        return;
    OrvanEngine::Enumerator routine = StartWithCallback(NoticeRoutine(codes), nullptr);
    if (const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines())
        host->RunCoroutine(routine);
    else
        NoticePending = true;
}

void ServerNoticeHandler::OnMenuClosed(AnyObject closedMenu, AnyObject nextMenu)
{
    // Window 28 hosts other contents too (the level entry): only the close of the
    // notice itself (content 59, seen coming on top) answers it.
    auto* next = dynamic_cast<CanvasMenuBase*>(nextMenu);
    if (next && OrvanEngine::Ref<CanvasMenuBase>(next) != nullptr && next->MenuId() == kNoticeMenu && next->ShownContentId() == kNoticeContent)
    {
        // Remembered because the closing event is judged by the menu's number alone. If window 28
        // closes after showing only other contents, this is still false and m_QuitAllowed doesn't
        // change.
        m_NoticeShown = true;
        return;
    }
    auto* menu = dynamic_cast<CanvasMenuBase*>(closedMenu);
    if (menu && OrvanEngine::Ref<CanvasMenuBase>(menu) != nullptr && menu->MenuId() == kNoticeMenu && m_NoticeShown)
    {
        m_NoticeShown = false;
        m_QuitAllowed = true;
    }
}

void ServerNoticeHandler::ResetEnvironment()
{
    if (const std::shared_ptr<EnvironmentSelector>& selector = Registry::Environment())
        selector->ResetToDefault();
}

std::function<void()>& ServerNoticeHandler::QuitHook()
{
    static std::function<void()> hook;
    return hook;
}

void ServerNoticeHandler::Quit()
{
    // An empty hook means none was set, and the application's own quit runs.
    if (QuitHook())
        QuitHook()();
    else
        OrvanEngine::Application::Quit();
}

// The codes are taken by value because the routine can run on after the caller's list is gone.
OrvanEngine::Enumerator ServerNoticeHandler::NoticeRoutine(std::vector<int32_t> codes)
{
    NoticePending = true;
    if (!HasNoticeCode(codes, 3))
        co_return;
    for (;;)
    {
        // Looked at before the first wait, so a close that came earlier counts too.
        if (m_QuitAllowed)
        {
            Quit();
            co_return;
        }
        co_yield nullptr;
    }
}
bool ServerNoticeHandler::OfferAddress(const std::string& address)
{
    // From the server's answer: bounded and a plain web address before anything keeps it.
    const bool plain = std::none_of(address.begin(), address.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
    // The limit is inclusive: 2048 characters pass and 2049 don't. An empty address passes the
    // first two tests and is left to IsWebAddress.
    if (address.size() > kMaxAddress || !plain || !::Game::LinkHandler::IsWebAddress(address))
    {
        // Only the length is logged, not the refused text.
        LogWarning("Account: the log-in's link of " + std::to_string(address.size()) + " characters is not a web address; nothing is offered");
        return false;
    }
    // Replaces an earlier address that hasn't been taken yet.
    m_PendingAddress = address;
    Log("Account: the log-in offers " + ::Game::LinkHandler::Describe(address));
    return true;
}

} // namespace Game::App

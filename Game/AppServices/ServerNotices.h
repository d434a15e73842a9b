#pragma once
// Acts on the instruction codes a log-in answer carries: 2 puts the backend
// environment back to the default, 1 asks the main screen for the notice
// window (menu 28 with content 59), and 3 with 1 quits once the player has closed it.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "ScriptApi/Coroutine.h"

namespace Game::App
{
class ServerNoticeHandler
{
public:
    static constexpr int32_t kNoticeMenu = 28;
    static constexpr int32_t kNoticeContent = 59;
    static constexpr const char* kTitleKey = "notice.server.title";
    static constexpr const char* kBodyKey = "notice.server.body";
    static constexpr const char* kButtonKey = "notice.server.button";

    bool NoticePending = false;
    bool get_NoticePending() const { return NoticePending; }
    void set_NoticePending(bool pending) { NoticePending = pending; }
    bool QuitAllowed() const { return m_QuitAllowed; }
    // The address a log-in answer asks the main screen to offer (window 28 with the link content).
    // Only an http or https address of at most kMaxAddress characters is kept; another is refused
    // with a warning and changes nothing.
    static constexpr size_t kMaxAddress = 2048;
    static constexpr int32_t kLinkContent = 49;
    bool OfferAddress(const std::string& address);
    const std::string& get_PendingAddress() const { return m_PendingAddress; }
    // The pending address, given up: the main screen opened it.
    std::string TakePendingAddress() { return std::exchange(m_PendingAddress, std::string()); }

    // Each removes its handlers before it adds them.
    void Subscribe();
    void Unsubscribe();
    void OnInstructions(const std::vector<int32_t>& codes);
    void OnMenuClosed(AnyObject closedMenu, AnyObject nextMenu);
    static void ResetEnvironment();
    // Tests set their own quit; the application's otherwise.
    static std::function<void()>& QuitHook();
    static void Quit();

    OrvanEngine::Enumerator NoticeRoutine(std::vector<int32_t> codes);

private:
    bool m_QuitAllowed = false;
    // The notice's window came on top since the last close of window 28.
    bool m_NoticeShown = false;
    std::string m_PendingAddress;
};

// The registry's one handler, made on first use and kept for the run.
ServerNoticeHandler& Notices();
} // namespace Game::App

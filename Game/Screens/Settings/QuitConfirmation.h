#pragma once
// Asks whether to leave the game (window 28 with the two-button dialog) and, once
// confirmed, ends the program with status 0 a tenth of a second after the dialog
// has left the top of the menus. After the confirmation further asks open nothing.
#include <cstdint>

#include "ScriptApi/Coroutine.h"

namespace Game
{
class MenuManager;

class QuitConfirmation
{
public:
    static constexpr int32_t kWindow = 28;
    static constexpr int32_t kContent = 58;
    static constexpr float kQuitDelay = 0.1f;
    static constexpr const char* kTitleKey = "quit.title";
    static constexpr const char* kMessageKey = "quit.message";
    static constexpr const char* kStayKey = "quit.stay";
    static constexpr const char* kLeaveKey = "quit.leave";

    // The one the menus' back key reaches.
    static QuitConfirmation& Shared();

    // Nothing once confirmed; a busy menu manager loses the request without a message.
    void Ask();
    void OnConfirmed();
    bool get_Quitting() const { return m_Quitting; }
    // Waits while the manager is busy or window 28 is on top, then the delay in
    // unscaled time, then quits.
    OrvanEngine::Enumerator QuitRoutine(OrvanEngine::Ref<MenuManager> manager);

private:
    bool m_Quitting = false;
};
} // namespace Game

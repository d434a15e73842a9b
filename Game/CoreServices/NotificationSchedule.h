#pragma once
// The local notifications scheduled when the player leaves the game, once the
// one-shot set-up has run and (through ScheduleIfAllowed) while the game is
// settled: every call cancels what was scheduled and schedules anew.
#include <chrono>
#include <cstdint>
#include <string>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
struct NotificationTemplate;
}

namespace Game::Core
{
class NotificationSchedule : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kCategory = "return";
    // The content notice's placeholder for the content kind's name.
    static constexpr const char* kContentPlaceholder = "content";

    // The engine's notice that the game goes to the background.
    void OnApplicationPause(bool paused)
    {
        if (paused)
            ScheduleOnNotice();
    }
    void ScheduleOnNotice() { ScheduleAll(); }
    // a = the app bootstrap is restartable; with a and the flag: ScheduleAll's answer, else a.
    static bool ScheduleIfAllowed(bool flag);
    // False when nothing was scheduled (no set-up done yet). The fixed pair, then
    // the two progress delays, the shortest goal wait and a timed content entry
    // (not during a mode run); a missing catalogue or kind raises the null-reference
    // error there, and what was scheduled before stays. Each one and the count are logged.
    static bool ScheduleAll();
    static void CancelAll();
    static void Schedule(const std::string& idText, const std::string& title, const std::string& body, std::chrono::seconds delay, int32_t notifyValue);
    // With test acceleration (hours become seconds): whole seconds / 3600.
    static std::chrono::seconds ScaleDelay(std::chrono::seconds delay);
    static int32_t ScaleSeconds(int32_t seconds);
    // h = h * 31 + each UTF-16 unit, in 32-bit unsigned arithmetic, read as signed.
    static int32_t IdentifierOf(const std::string& text);

private:
    static void ScheduleSteps();
    static void ScheduleTemplate(const NotificationTemplate& t, std::chrono::seconds delay);
};
} // namespace Game::Core

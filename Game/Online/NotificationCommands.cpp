/*
 * Turns the words after the console's "notifications" into one command object that switches
 * notifications, prints their state or opens the test panel. The constructor checks the words and
 * throws on bad ones, so Run works only with a known verb. RegisterAll hands the console a factory
 * that builds a new command from the words of a call.
 */
#include "Game/Online/NotificationCommands.h"

#include <memory>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Online/NotificationTestPanel.h"

namespace Game::Online
{
namespace
{
const char* NotificationsYesNo(bool v) { return v ? "yes" : "no"; }

class NotificationsCommand final : public IGameOperation
{
public:
    explicit NotificationsCommand(const std::vector<std::string>& words)
    {
        m_Verb = words.empty() ? std::string() : words[0];
        if (m_Verb == "panel")
        {
            // An address that fails the check is refused here, before anything is shown; without
            // one the panel gets an empty address.
            if (words.size() > 2 || (words.size() == 2 && !NotificationTestPanel::IsServerAddress(words[1])))
                ThrowArgument("Notifications: panel takes at most an absolute http(s) address");
            m_Address = words.size() == 2 ? words[1] : std::string();
            return;
        }
        // No words at all leave an empty verb, which is refused here as well.
        if (m_Verb != "on" && m_Verb != "off" && m_Verb != "state")
            ThrowArgument("Notifications: the words are on, off, state and panel");
    }
    OrvanEngine::Enumerator Run() override
    {
        if (m_Verb == "panel")
        {
            // A tester's tool: release builds do not put it up.
            if (NotificationTestPanel::InDebugBuild())
                NotificationTestPanel::Show(m_Address);
            else
                Log("Notifications: the test panel is in debug builds only");
            co_return;
        }
        Core::NotificationManager& manager = Core::NotificationManager::Instance();
        if (m_Verb != "state")
            manager.SetNotificationsEnabled(m_Verb == "on");
        // Read after the switch, so "on" and "off" print the state they have just produced, in the
        // same form as "state".
        Log(NotificationCommands::StateLine());
        co_return;
    }

private:
    std::string m_Verb;
    std::string m_Address;
};
} // namespace

std::string NotificationCommands::StateLine()
{
    Core::NotificationManager& m = Core::NotificationManager::Instance();
    return std::string("Notifications: enabled ") + NotificationsYesNo(m.get_NotificationsEnabled()) + " push " +
           NotificationsYesNo(m.get_PushNotificationsEnabled()) + " parked " + std::to_string(m.ParkedCount()) + " badge " + std::to_string(m.GetBadge());
}

void NotificationCommands::RegisterAll()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("notifications"), "NotificationsCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<NotificationsCommand>(words); });
}
} // namespace Game::Online

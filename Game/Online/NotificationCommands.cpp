#include "Game/Online/NotificationCommands.h"

#include <memory>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"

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
        if (m_Verb != "on" && m_Verb != "off" && m_Verb != "state")
            ThrowArgument("Notifications: the words are on, off and state");
    }
    OrvanEngine::Enumerator Run() override
    {
        Core::NotificationManager& manager = Core::NotificationManager::Instance();
        if (m_Verb != "state")
            manager.SetNotificationsEnabled(m_Verb == "on");
        Log(NotificationCommands::StateLine());
        co_return;
    }

private:
    std::string m_Verb;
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

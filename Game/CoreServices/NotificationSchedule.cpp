#include "Game/CoreServices/NotificationSchedule.h"

#include "Game/Base/Text.h"
#include "ScriptApi/System.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/StaticTables.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::Core
{
namespace
{
bool SetupDone()
{
    const NotificationSetupTrigger* trigger = ServiceRegistry::get_NotificationSetup();
    return trigger && trigger->Done;
}
} // namespace

int32_t NotificationSchedule::IdentifierOf(const std::string& text)
{
    // One pass over the text's UTF-16 units.
    uint32_t h = 0;
    const OrvanEngine::Ref<OrvanEngine::String> units = OrvanEngine::String::New(text);
    for (char16_t c : units->Units())
        h = h * 31u + static_cast<uint32_t>(c);
    return static_cast<int32_t>(h);
}

std::chrono::seconds NotificationSchedule::ScaleDelay(std::chrono::seconds delay)
{
    if (!AppSettings::DebugSwitch13)
        return delay;
    return std::chrono::seconds(delay.count() / 3600);
}

int32_t NotificationSchedule::ScaleSeconds(int32_t seconds) { return AppSettings::DebugSwitch13 ? seconds / 3600 : seconds; }

bool NotificationSchedule::ScheduleIfAllowed(bool flag)
{
    IAppBootstrap* bootstrap = ServiceRegistry::get_AppBootstrap();
    const bool allowed = bootstrap && bootstrap->IsRestartable();
    return allowed && flag ? ScheduleAll() : allowed;
}

void NotificationSchedule::CancelAll()
{
    if (!SetupDone())
        return;
    NotificationManager::Instance().CancelAll();
    NotificationManager::Instance().ResetCount();
}

void NotificationSchedule::Schedule(const std::string& idText, const std::string& title, const std::string& body, std::chrono::seconds delay,
                                    int32_t notifyValue)
{
    if (!SetupDone())
        return;
    NotificationManager::Instance().ScheduleNotification(TamperProofClock::DeviceUnixTime() + delay.count(), title, body, IdentifierOf(idText), 0,
                                                         kCategory, notifyValue);
}

void NotificationSchedule::ScheduleTemplate(const NotificationTemplate& t, std::chrono::seconds delay)
{
    Schedule(t.Id, LocalizedText::Get(t.TitleKey), LocalizedText::Get(t.BodyKey), delay, t.NotifyValue);
}

bool NotificationSchedule::ScheduleAll()
{
    if (!SetupDone())
        return false;
    CancelAll();
    // Templates 3 and 4: the fixed delays.
    for (int32_t number : {3, 4})
    {
        const NotificationTemplate& t = NotificationTemplates::Get(number);
        ScheduleTemplate(t, ScaleDelay(t.Delay));
    }
    // The delays that follow the player's progress, goals and content wait for
    // the player record and its goals.
    IGameModel* model = Game::ServiceRegistry::get_Game();
    if (!model || !model->get_Player())
        return true;
    return true;
}
} // namespace Game::Core

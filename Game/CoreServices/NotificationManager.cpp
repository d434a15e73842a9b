#include "Game/CoreServices/NotificationManager.h"

#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "ScriptApi/iOSNotifications.h"

namespace Game::Core
{
NotificationManager& NotificationManager::Instance()
{
    // Never destroyed: the game may schedule while the process exits.
    static NotificationManager* manager = new NotificationManager();
    return *manager;
}

void NotificationManager::Scheduled::Describe(JsonFields<Scheduled>& f)
{
    f("key", &Scheduled::Key)("fireTime", &Scheduled::FireUnixTime)("title", &Scheduled::Title)("body", &Scheduled::Body)(
        "identifier", &Scheduled::Identifier)("value", &Scheduled::Value);
}
std::string NotificationManager::Scheduled::StoredText() const { return JsonWrite(*this); }

NotificationManager* NotificationManager::Scheduler()
{
    const NotificationSetupTrigger* trigger = ServiceRegistry::get_NotificationSetup();
    return trigger && trigger->Done ? &Instance() : nullptr;
}

void NotificationManager::SetupPermissions(int32_t alert, int32_t badge, int32_t sound)
{
    SetupCalls.push_back("permissions " + std::to_string(alert) + " " + std::to_string(badge) + " " + std::to_string(sound));
    if (!UsePlatform)
        return;
    int32_t types = 0;
    if (alert)
        types |= static_cast<int32_t>(OrvanEngine::iOS::NotificationType::Alert);
    if (badge)
        types |= static_cast<int32_t>(OrvanEngine::iOS::NotificationType::Badge);
    if (sound)
        types |= static_cast<int32_t>(OrvanEngine::iOS::NotificationType::Sound);
    OrvanEngine::iOS::NotificationServices::RegisterForNotifications(static_cast<OrvanEngine::iOS::NotificationType>(types), false);
}

void NotificationManager::SetupBadge(int32_t enabled) { SetupCalls.push_back("badge " + std::to_string(enabled)); }
void NotificationManager::SetupRemote(int32_t enabled) { SetupCalls.push_back("remote " + std::to_string(enabled)); }

void NotificationManager::ScheduleNotification(int64_t fireUnixTime, const std::string& title, const std::string& body, int32_t identifier, int32_t,
                                               const std::string&, int32_t value, const std::string& key)
{
    const int64_t seconds = fireUnixTime - TamperProofClock::DeviceUnixTime();
    Pending.push_back({seconds, title, body, identifier, value, key, fireUnixTime});
    ++Count;
    if (!UsePlatform)
        return;
    OrvanEngine::Ref<OrvanEngine::iOS::LocalNotification> n = OrvanEngine::New<OrvanEngine::iOS::LocalNotification>();
    // The platform's dates count from 2001.
    n->set_fireDate(OrvanEngine::DateTime::FromSecondsSince2001(static_cast<double>(fireUnixTime) - 978307200.0));
    n->set_alertAction(OrvanEngine::String::New(title));
    n->set_alertBody(OrvanEngine::String::New(body));
    OrvanEngine::iOS::NotificationServices::ScheduleLocalNotification(n);
}

int32_t NotificationManager::CountScheduledWithPlatform() const
{
    if (!UsePlatform)
        return static_cast<int32_t>(Pending.size());
    const auto scheduled = OrvanEngine::iOS::NotificationServices::get_scheduledLocalNotifications();
    return scheduled ? scheduled->Length() : 0;
}

void NotificationManager::CancelAll()
{
    Pending.clear();
    if (UsePlatform)
        OrvanEngine::iOS::NotificationServices::CancelAllLocalNotifications();
}
} // namespace Game::Core

#include "Game/CoreServices/NotificationManager.h"

#include <algorithm>

#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Base/GameLog.h"
#include "Game/Online/StoredNotification.h"
#include "ScriptApi/PlayerPrefs.h"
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
    if (!get_NotificationsEnabled())
    {
        Park({seconds, title, body, identifier, value, key, fireUnixTime});
        return;
    }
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
bool NotificationManager::get_NotificationsEnabled()
{
    if (!m_Enabled)
        m_Enabled = !UsePlatform || OrvanEngine::PlayerPrefs::GetInt(kEnabledKey, 1) != 0;
    return *m_Enabled;
}

bool NotificationManager::get_PushNotificationsEnabled()
{
    return get_NotificationsEnabled() && (!UsePlatform || OrvanEngine::PlayerPrefs::GetInt(kPushKey, 1) != 0);
}

void NotificationManager::LoadParked()
{
    if (m_ParkedLoaded)
        return;
    m_ParkedLoaded = true;
    if (ParkedPath.empty())
        ParkedPath = Online::StoredNotificationFile::DefaultPath();
    m_Parked = Online::StoredNotificationFile::Load(ParkedPath);
}

int32_t NotificationManager::ParkedCount()
{
    LoadParked();
    return static_cast<int32_t>(m_Parked.size());
}

void NotificationManager::Park(const Scheduled& reminder)
{
    LoadParked();
    std::vector<Online::StoredNotification>& parked = m_Parked;
    const std::string id = std::to_string(reminder.Identifier);
    // One identifier is never parked twice.
    std::erase_if(parked, [&](const Online::StoredNotification& r) { return r.GetId() == reminder.Identifier; });
    Online::StoredNotification record;
    record.AlertAction = reminder.Title;
    record.AlertBody = reminder.Body;
    if (reminder.FireUnixTime > TamperProofClock::DeviceUnixTime())
        record.FireUnixTime = reminder.FireUnixTime;
    record.UserInfo = {{"id", id}};
    if (!reminder.Key.empty())
        record.UserInfo.emplace_back("key", reminder.Key);
    parked.push_back(std::move(record));
    Online::StoredNotificationFile::Save(ParkedPath, parked);
    Log("Local notifications: parked " + reminder.Title + " (" + id + ")");
}

void NotificationManager::SetNotificationsEnabled(bool enabled)
{
    if (UsePlatform)
    {
        OrvanEngine::PlayerPrefs::SetInt(kEnabledKey, enabled ? 1 : 0);
        OrvanEngine::PlayerPrefs::Save();
    }
    LoadParked();
    // On with nothing parked, or off again: nothing to move.
    if (enabled == get_NotificationsEnabled() && (!enabled || m_Parked.empty()))
        return;
    if (!enabled)
    {
        // What the platform holds scheduled goes to the file.
        const std::vector<Scheduled> scheduled = Pending;
        CancelAll();
        m_Enabled = false;
        for (const Scheduled& s : scheduled)
            Park(s);
        if (UsePlatform)
            OrvanEngine::PlayerPrefs::SetInt(kBadgeKey, 0);
        return;
    }
    m_Enabled = true;
    const std::vector<Online::StoredNotification> parked = m_Parked;
    m_Parked.clear();
    const int64_t now = TamperProofClock::DeviceUnixTime();
    for (const Online::StoredNotification& r : parked)
    {
        // A date that passed meanwhile: 2 s from now. No date and no repetition: nothing to come back at.
        int64_t at = now + 2;
        if (r.FireUnixTime && *r.FireUnixTime > now)
            at = *r.FireUnixTime;
        else if (!r.FireUnixTime && r.RepeatInterval == 0)
        {
            LogWarning("Local notifications: a parked reminder without a date or a repetition is dropped");
            continue;
        }
        std::string key;
        for (const auto& [k, v] : r.UserInfo)
            if (k == "key")
                key = v;
        ScheduleNotification(at, r.AlertAction, r.AlertBody, r.GetId().value_or(0), r.RepeatInterval, std::string(), 0, key);
        Log("Local notifications: scheduled again " + r.AlertAction + " in " + std::to_string(at - now) + " s");
    }
    Online::StoredNotificationFile::Save(ParkedPath, m_Parked);
    SetBadge(GetBadge());
}

int32_t NotificationManager::GetBadge() { return UsePlatform ? std::max(0, OrvanEngine::PlayerPrefs::GetInt(kBadgeKey, 0)) : 0; }

void NotificationManager::SetBadge(int32_t badge)
{
    if (UsePlatform && badge >= 0)
        OrvanEngine::PlayerPrefs::SetInt(kBadgeKey, badge);
}
} // namespace Game::Core

/*
 * Schedules local notifications, either through the online manager or, with UsePlatform off,
 * purely in its own lists. While notifications are on, a reminder goes to Pending; while they are
 * off it is parked, here in a stored file and otherwise by the online manager. Switching them off
 * moves the pending reminders to the parked file, and switching them on schedules the parked ones
 * again. The online manager is initialised on first use by the calls that need it, while plain
 * reads avoid forcing that.
 */
#include "Game/CoreServices/NotificationManager.h"

#include <algorithm>

#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Base/GameLog.h"
#include "Game/Online/NotificationManager.h"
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

// Null until the set-up trigger reports that it is done, so callers must test the result before
// they schedule.
NotificationManager* NotificationManager::Scheduler()
{
    const NotificationSetupTrigger* trigger = ServiceRegistry::get_NotificationSetup();
    return trigger && trigger->Done ? &Instance() : nullptr;
}

namespace
{
// The online manager once it is initialised, else none.
Online::NotificationManager* InitialisedOnlineManager()
{
    // Asked before the instance is fetched, so a mere query goes no further when there is no
    // manager yet.
    if (!Online::NotificationManager::Exists())
        return nullptr;
    Online::NotificationManager* m = Online::NotificationManager::get_Instance();
    return m->get_IsInitialized() ? m : nullptr;
}

// The token addresses this device: only its length goes to the log (and so to the log upload).
void LogPushToken(const std::string& provider, const std::string& token)
{
    Log("Notifications: push token " + provider + ", " + std::to_string(token.size()) + " characters");
}
void LogNotificationClicked(const Online::ReceivedNotification& n) { Log("Notifications: opened by notification " + std::to_string(n.Id)); }
void LogNotificationsReceived(const std::vector<Online::ReceivedNotification>& list)
{
    Log("Notifications: received " + std::to_string(list.size()));
}
} // namespace

Online::NotificationManager& NotificationManager::Platform()
{
    Online::NotificationManager& m = *Online::NotificationManager::get_Instance();
    // The log handlers are added only by the call that initialises, so later calls that find the
    // manager initialised do not add them twice.
    if (!m.get_IsInitialized())
    {
        // Reporting received notifications, remote ones counted from 0, no increment.
        m.Initialize(true, 0, false);
        m.PushTokenReceived += Delegate<void(const std::string&, const std::string&)>::Lambda(&LogPushToken);
        m.NotificationClicked += Delegate<void(const Online::ReceivedNotification&)>::Lambda(&LogNotificationClicked);
        m.NotificationsReceived += Delegate<void(const std::vector<Online::ReceivedNotification>&)>::Lambda(&LogNotificationsReceived);
    }
    return m;
}

// The set-up runs through the online manager: initialised, push on, badge 0.
void NotificationManager::SetupPermissions(int32_t alert, int32_t badge, int32_t sound)
{
    // The call is recorded with or without the platform. The three numbers go only into that
    // record.
    SetupCalls.push_back("permissions " + std::to_string(alert) + " " + std::to_string(badge) + " " + std::to_string(sound));
    if (UsePlatform)
        Platform();
}

void NotificationManager::SetupBadge(int32_t enabled)
{
    SetupCalls.push_back("badge " + std::to_string(enabled));
    if (UsePlatform)
        Platform().SetBadge(0);
}

void NotificationManager::SetupRemote(int32_t enabled)
{
    SetupCalls.push_back("remote " + std::to_string(enabled));
    if (UsePlatform)
        Platform().SetPushNotificationsEnabled(true);
}

void NotificationManager::ScheduleNotification(int64_t fireUnixTime, const std::string& title, const std::string& body, int32_t identifier, int32_t,
                                               const std::string&, int32_t value, const std::string& key)
{
    // Seconds from now by the device clock: a fire time of 1060 at 1000 gives 60, and a time
    // already past gives a negative number.
    const int64_t seconds = fireUnixTime - TamperProofClock::DeviceUnixTime();
    if (UsePlatform)
    {
        Online::NotificationManager& m = Platform();
        // Pending lists only what was scheduled while notifications were on. Count grows with it
        // but is not lowered by CancelAll.
        if (m.get_NotificationsEnabled())
        {
            Pending.push_back({seconds, title, body, identifier, value, key, fireUnixTime});
            ++Count;
        }
        // Off, the manager parks it.
        const Online::NotificationUserData data = key.empty() ? Online::NotificationUserData() : Online::NotificationUserData{{"key", key}};
        m.ScheduleNotificationAt(fireUnixTime, title, body, identifier, &data, std::string(), -1);
        return;
    }
    // Without the platform this class does the parking itself; the reminder enters neither Pending
    // nor Count.
    if (!get_NotificationsEnabled())
    {
        Park({seconds, title, body, identifier, value, key, fireUnixTime});
        return;
    }
    Pending.push_back({seconds, title, body, identifier, value, key, fireUnixTime});
    ++Count;
}

int32_t NotificationManager::CountScheduledWithPlatform() const
{
    if (!UsePlatform)
        return static_cast<int32_t>(Pending.size());
    // Asks the system for its own list instead of trusting Pending; no list counts as 0.
    const auto scheduled = OrvanEngine::iOS::NotificationServices::get_scheduledLocalNotifications();
    return scheduled ? scheduled->Length() : 0;
}

void NotificationManager::CancelAll()
{
    Pending.clear();
    if (UsePlatform)
        Platform().CancelAllNotifications();
}
bool NotificationManager::get_NotificationsEnabled()
{
    if (UsePlatform)
        return Online::NotificationManager::get_Instance()->get_NotificationsEnabled();
    // Off the platform the switch starts as on, settled at the first question.
    if (!m_Enabled)
        m_Enabled = true;
    return *m_Enabled;
}

bool NotificationManager::get_PushNotificationsEnabled()
{
    // There is no separate push switch off the platform, so the general one answers.
    return UsePlatform ? Online::NotificationManager::get_Instance()->get_PushNotificationsEnabled() : get_NotificationsEnabled();
}

void NotificationManager::LoadParked()
{
    if (m_ParkedLoaded)
        return;
    // The file is read once and the list in memory is used from then on, until
    // SetNotificationsEnabled clears this flag in platform mode.
    m_ParkedLoaded = true;
    // A path set beforehand is kept; the default only fills an empty one.
    if (ParkedPath.empty())
        ParkedPath = Online::StoredNotificationFile::DefaultPath();
    m_Parked = Online::StoredNotificationFile::Load(ParkedPath);
}

int32_t NotificationManager::ParkedCount()
{
    // An initialised online manager knows the count; otherwise it comes from the stored file,
    // without initialising the manager just to count.
    if (UsePlatform)
        if (const Online::NotificationManager* m = InitialisedOnlineManager())
            return m->ParkedCount();
    LoadParked();
    return static_cast<int32_t>(m_Parked.size());
}

void NotificationManager::Park(const Scheduled& reminder)
{
    // Must come first: saving below writes the whole list, and without the earlier records it
    // would overwrite them in the file.
    LoadParked();
    std::vector<Online::StoredNotification>& parked = m_Parked;
    const std::string id = std::to_string(reminder.Identifier);
    // One identifier is never parked twice.
    std::erase_if(parked, [&](const Online::StoredNotification& r) { return r.GetId() == reminder.Identifier; });
    Online::StoredNotification record;
    record.AlertAction = reminder.Title;
    record.AlertBody = reminder.Body;
    // A reminder whose time has already come is stored without a date. On the way back, a record
    // with neither a date nor a repetition is dropped.
    if (reminder.FireUnixTime > TamperProofClock::DeviceUnixTime())
        record.FireUnixTime = reminder.FireUnixTime;
    record.UserInfo = {{"id", id}};
    if (!reminder.Key.empty())
        record.UserInfo.emplace_back("key", reminder.Key);
    parked.push_back(std::move(record));
    // Saved after each reminder, so the file is up to date even if the process ends before the
    // next one is parked.
    Online::StoredNotificationFile::Save(ParkedPath, parked);
    Log("Local notifications: parked " + reminder.Title + " (" + id + ")");
}

void NotificationManager::SetNotificationsEnabled(bool enabled)
{
    if (UsePlatform)
    {
        // Pending only mirrors what was scheduled; the online manager moves the reminders itself.
        if (!enabled)
            Pending.clear();
        Online::NotificationManager::get_Instance()->SetNotificationsEnabled(enabled);
        // Read again on the next ask: the manager's file may change meanwhile.
        m_ParkedLoaded = false;
        return;
    }
    LoadParked();
    // On with nothing parked, or off again: nothing to move.
    if (enabled == get_NotificationsEnabled() && (!enabled || m_Parked.empty()))
        return;
    if (!enabled)
    {
        // What the platform holds scheduled goes to the file.
        const std::vector<Scheduled> scheduled = Pending;
        // Empties Pending, which is why the loop below walks the copy taken before it.
        CancelAll();
        m_Enabled = false;
        for (const Scheduled& s : scheduled)
            Park(s);
        return;
    }
    // Set before the loop: with the switch still off, ScheduleNotification would park each
    // reminder again instead of scheduling it.
    m_Enabled = true;
    // The loop walks a copy, as the member list is emptied here and ScheduleNotification may work
    // on it.
    const std::vector<Online::StoredNotification> parked = m_Parked;
    m_Parked.clear();
    const int64_t now = TamperProofClock::DeviceUnixTime();
    for (const Online::StoredNotification& r : parked)
    {
        // A date that passed meanwhile: 2 s from now. No date and no repetition: nothing to come back at.
        int64_t at = now + 2;
        // With now at 1000, a date of 1500 stays 1500, while a date of 900 becomes 1002.
        if (r.FireUnixTime && *r.FireUnixTime > now)
            at = *r.FireUnixTime;
        else if (!r.FireUnixTime && r.RepeatInterval == 0)
        {
            LogWarning("Local notifications: a parked reminder without a date or a repetition is dropped");
            continue;
        }
        // Stays empty when the record carries no key; of several, the last one counts.
        std::string key;
        for (const auto& [k, v] : r.UserInfo)
            if (k == "key")
                key = v;
        // A record without an identifier comes back with 0, and the value is 0 because Park does
        // not store it.
        ScheduleNotification(at, r.AlertAction, r.AlertBody, r.GetId().value_or(0), r.RepeatInterval, std::string(), 0, key);
        Log("Local notifications: scheduled again " + r.AlertAction + " in " + std::to_string(at - now) + " s");
    }
    // Written only after the loop, so the file still holds the old records while they are being
    // scheduled.
    Online::StoredNotificationFile::Save(ParkedPath, m_Parked);
}

int32_t NotificationManager::GetBadge()
{
    if (!UsePlatform)
        return 0;
    // Reading the badge does not initialise the manager; until that has happened the number comes
    // from the saved preference, with negatives raised to 0.
    if (Online::NotificationManager* m = InitialisedOnlineManager())
        return m->GetBadge();
    return std::max(0, OrvanEngine::PlayerPrefs::GetInt(kBadgeKey, 0));
}

void NotificationManager::SetBadge(int32_t badge)
{
    // A negative badge is ignored. Unlike the read, this initialises the online manager when
    // needed.
    if (UsePlatform && badge >= 0)
        Platform().SetBadge(badge);
}
} // namespace Game::Core

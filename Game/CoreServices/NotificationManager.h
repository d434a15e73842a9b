#pragma once
// The local notifications the game schedules: set up once, each one a fire
// time turned into whole seconds from now, a title, a body and an identifier;
// cancelled all at once before a new set is made. With the platform they go
// through the online notification manager (Online::NotificationManager);
// without it (tests) they are kept in the pending list and parked here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Online/StoredNotification.h"

namespace Game::Online
{
class NotificationManager;
}

namespace Game::Core
{
class NotificationManager
{
public:
    struct Scheduled
    {
        int64_t SecondsFromNow = 0;
        std::string Title;
        std::string Body;
        int32_t Identifier = 0;
        int32_t Value = 0;
        // The schedule's own name for it; the save keeps its stored text under it.
        std::string Key;
        int64_t FireUnixTime = 0;

        // What a restart needs to schedule it again: a JSON object.
        std::string StoredText() const;
        static void Describe(JsonFields<Scheduled>& f);
    };

    static NotificationManager& Instance();
    // The scheduler once the one-shot set-up has run, else none.
    static NotificationManager* Scheduler();

    // The three set-up calls, in their order: (1, 0, 0), (1), (0).
    void SetupPermissions(int32_t alert, int32_t badge, int32_t sound);
    void SetupBadge(int32_t enabled);
    void SetupRemote(int32_t enabled);
    // The fire time in Unix seconds; hands the notification to the platform.
    void ScheduleNotification(int64_t fireUnixTime, const std::string& title, const std::string& body, int32_t identifier, int32_t repeat,
                              const std::string& category, int32_t value, const std::string& key = {});
    void CancelAll();
    void ResetCount() { Count = 0; }
    // What the platform holds scheduled (the pending list without the platform).
    int32_t CountScheduledWithPlatform() const;

    // Off: what is scheduled is parked in the file (and scheduled again when
    // switched on: at its date, 2 s from now when that passed). The switch is
    // the preference's, default on.
    bool get_NotificationsEnabled();
    void SetNotificationsEnabled(bool enabled);
    bool get_PushNotificationsEnabled();
    int32_t ParkedCount();
    const std::vector<Online::StoredNotification>& get_Parked()
    {
        LoadParked();
        return m_Parked;
    }
    // The larger of the stored badge preference and the icon's.
    int32_t GetBadge();
    void SetBadge(int32_t badge);
    static constexpr const char* kEnabledKey = "notifications.enabled";
    static constexpr const char* kPushKey = "notifications.push";
    static constexpr const char* kBadgeKey = "notifications.badge";

    std::vector<Scheduled> Pending;
    std::vector<std::string> SetupCalls;
    int32_t Count = 0;
    // Whether the platform's notification services are reached (the player's
    // build); tests read the pending list instead.
    bool UsePlatform = true;
    // Where the parked reminders are kept (tests give a folder of their own).
    std::string ParkedPath;

private:
    // The online manager, initialised on first use (reporting received ones,
    // remote identifiers from 0), its three events logged.
    static Online::NotificationManager& Platform();
    void LoadParked();
    void Park(const Scheduled& reminder);
    std::optional<bool> m_Enabled;
    bool m_ParkedLoaded = false;
    std::vector<Online::StoredNotification> m_Parked;
};
} // namespace Game::Core

#pragma once
// The game's one entry point for local notifications, the icon's badge and
// the push registration. Reminders go once or repeating with a title, a text,
// an identifier (kept in the user info under "id"), user data, a profile (the
// sound) and a badge. While notifications are off, reminders are parked in
// their records file and scheduled when they are switched on again. The
// per-frame update reports the push token and what was received.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Online/StoredNotification.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Online
{
using NotificationUserData = std::vector<std::pair<std::string, std::string>>;

struct ReceivedNotification
{
    std::string Title;
    std::string Message;
    int32_t Id = -1;
    NotificationUserData UserData;
    std::string Profile;
    int32_t BadgeNumber = 0;
};

struct TimeUnits
{
    static constexpr int64_t Minutes(int64_t n) { return n * 60; }
    static constexpr int64_t Hours(int64_t n) { return n * 3600; }
    static constexpr int64_t Days(int64_t n) { return n * 86400; }
    static constexpr int64_t Weeks(int64_t n) { return n * 604800; }
};

// The game's own native helpers for notifications and the icon badge, through
// the phone code's entry points. Where a build binds none (tests), the badge is
// held here, the user-notification types are left to the engine, and the launch
// answers are the test face's.
struct NativeNotifications
{
    static constexpr const char* kRegisterTypesCall = "Game.NativeNotifications::NativeRegisterNotificationTypes";
    static constexpr const char* kGetBadgeCall = "Game.NativeNotifications::NativeGetIconBadgeNumber";
    static constexpr const char* kSetBadgeCall = "Game.NativeNotifications::NativeSetIconBadgeNumber";
    static constexpr const char* kRefreshBadgeCall = "Game.NativeNotifications::NativeRefreshIconBadge";
    static constexpr const char* kLaunchedByLocalCall = "Game.NativeNotifications::NativeWasLaunchedByLocalNotification";
    static constexpr const char* kLaunchedByRemoteCall = "Game.NativeNotifications::NativeWasLaunchedByRemoteNotification";
    // False: the engine registers instead.
    static bool RegisterUserNotificationTypes(int32_t types, bool remote);
    static int32_t GetIconBadgeNumber();
    static void SetIconBadgeNumber(int32_t badge);
    static void RefreshIconBadge();
    // True once for the identifier (or alert) that launched the app.
    static bool ConsumeLaunchLocalNotificationId(int32_t id);
    static bool ConsumeLaunchRemoteNotificationAlert(const std::string& alert);

    static int32_t& IconBadge();
    static std::optional<int32_t>& LaunchLocalId();
    static std::optional<std::string>& LaunchRemoteAlert();
};

struct NotificationProfile
{
    std::string Name, Sound, Text3, Text4, Text5, Text6;
};

// The manager's settings asset, Config/NotificationSettings: whether push
// notifications are allowed and how a token becomes text (0 Base64, 1 hex).
struct NotificationSettings
{
    static constexpr const char* kResourcePath = "Config/NotificationSettings";
    static constexpr const char* kDefaultProfile = "default";
    bool PushNotificationsAllowed = false;
    int32_t PushTokenEncoding = 1;
    std::vector<NotificationProfile> Profiles;

    // Loaded on first use; without the asset the defaults (no push, hex).
    static NotificationSettings& get_Instance();
    static void Reset();
    // An encoding other than 0 or 1 is read as 1, with one warning.
    static NotificationSettings FromJson(const std::string& text);
    // The list, starting with the default profile.
    const std::vector<NotificationProfile>& get_Profiles();
};

class NotificationManager : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "NotificationManager";
    static constexpr const char* kProviderName = "apns";
    static constexpr const char* kSoundPrefix = "Sounds/";
    static constexpr const char* kIdKey = "id";
    static constexpr const char* kEnabledKey = "notifications.enabled";
    static constexpr const char* kPushKey = "notifications.push";
    static constexpr const char* kBadgeKey = "notifications.badge";
    // Calendar units (the platform's) and notification types.
    static constexpr int32_t kEra = 2, kYear = 4, kMonth = 8, kDay = 16, kHour = 32, kMinute = 64, kSecond = 128, kWeek = 256, kQuarter = 2048;

    static NotificationManager* get_Instance();
    static void EnsureInstance();
    // Whether the instance was made (and not destroyed).
    static bool Exists();
    // The whole seconds from now to the date (Unix seconds), toward zero.
    static int64_t DelaySecondsUntil(int64_t unixTime);
    static void Warn(const std::optional<std::string>& text);
    // The repeat unit for an interval in seconds (a warning and era from three years).
    static int32_t RepeatUnitFor(int64_t intervalSeconds);
    // The next occurrence of a unit from `now` (Unix seconds, local calendar);
    // other units warn and give the largest date.
    static int64_t NextOccurrence(int32_t unit, int64_t now);
    static constexpr int64_t kLargestDate = 253402300799; // 9999-12-31 23:59:59
    // A received notification from its body, its user info's texts and its
    // sound: "id" read as a decimal number (-1 when absent or, with `numbered`
    // false, when not a number), the profile without the sound-path prefix.
    static ReceivedNotification ReadReceived(const std::string& body, const NotificationUserData& info, const std::string& sound,
                                             const std::string& defaultSound, int32_t badge, bool* numbered);

    Event<const std::string&, const std::string&> PushTokenReceived;
    Event<const ReceivedNotification&> NotificationClicked;
    Event<const std::vector<ReceivedNotification>&> NotificationsReceived;

    virtual bool Initialize(bool reportReceived, int32_t firstRemoteId, bool incrementRemoteId) = 0;
    virtual void PostLocalNotification(const std::string& title, const std::string& text, int32_t id, const NotificationUserData* userData,
                                       const std::string& profile, int32_t badgeNumber) = 0;
    virtual void ScheduleNotification(int64_t seconds, const std::string& title, const std::string& text, int32_t id, const NotificationUserData* userData,
                                      const std::string& profile, int32_t badgeNumber) = 0;
    virtual void ScheduleNotificationRepeating(int64_t firstSeconds, int64_t intervalSeconds, const std::string& title, const std::string& text, int32_t id,
                                               const NotificationUserData* userData, const std::string& profile, int32_t badgeNumber) = 0;
    virtual bool get_NotificationsEnabled() = 0;
    virtual void SetNotificationsEnabled(bool enabled) = 0;
    virtual bool get_PushNotificationsEnabled() = 0;
    virtual bool SetPushNotificationsEnabled(bool enabled) = 0;
    virtual void CancelNotification(int32_t id) = 0;
    virtual void HideNotification(int32_t id) = 0;
    virtual void CancelAllNotifications() = 0;
    virtual void HideAllNotifications() = 0;
    virtual int32_t GetBadge() = 0;
    virtual void SetBadge(int32_t badge) = 0;

    // By date (Unix seconds).
    void ScheduleNotificationAt(int64_t unixTime, const std::string& title, const std::string& text, int32_t id, const NotificationUserData* userData,
                                const std::string& profile, int32_t badgeNumber)
    {
        ScheduleNotification(DelaySecondsUntil(unixTime), title, text, id, userData, profile, badgeNumber);
    }

    bool get_IsInitialized() const { return isInitialized; }
    int32_t ParkedCount() const { return parkedNotifications ? static_cast<int32_t>(parkedNotifications->size()) : 0; }
    const std::optional<std::vector<StoredNotification>>& get_Parked() const { return parkedNotifications; }

    // Test faces: the clock (Unix seconds) and the records file's path.
    static std::function<int64_t()>& NowSeconds();
    std::string ParkedPath;
    void OnDestroy();

protected:
    static int64_t Now();
    bool CheckInitialized() const;
    void LoadStoredNotifications();
    void SaveStoredNotifications();

    bool isInitialized = false;
    bool reportReceived = false;
    bool remoteRegistrationPending = false;
    int32_t nextRemoteId = 0;
    bool incrementRemoteId = false;
    bool notificationsEnabled = false;
    bool pushEnabled = false;
    std::optional<std::vector<StoredNotification>> parkedNotifications;
};

class IosNotificationManager final : public NotificationManager
{
public:
    bool Initialize(bool reportReceived, int32_t firstRemoteId, bool incrementRemoteId) override;
    void PostLocalNotification(const std::string& title, const std::string& text, int32_t id, const NotificationUserData* userData, const std::string& profile,
                               int32_t badgeNumber) override;
    void ScheduleNotification(int64_t seconds, const std::string& title, const std::string& text, int32_t id, const NotificationUserData* userData,
                              const std::string& profile, int32_t badgeNumber) override;
    void ScheduleNotificationRepeating(int64_t firstSeconds, int64_t intervalSeconds, const std::string& title, const std::string& text, int32_t id,
                                       const NotificationUserData* userData, const std::string& profile, int32_t badgeNumber) override;
    bool get_NotificationsEnabled() override;
    void SetNotificationsEnabled(bool enabled) override;
    bool get_PushNotificationsEnabled() override;
    bool SetPushNotificationsEnabled(bool enabled) override;
    void CancelNotification(int32_t id) override;
    void HideNotification(int32_t id) override;
    void CancelAllNotifications() override;
    void HideAllNotifications() override;
    int32_t GetBadge() override;
    void SetBadge(int32_t badge) override;
    void Update();

    // The token as the settings asset says: 1 lower-case hex, 0 Base64.
    static std::string EncodeToken(const std::vector<uint8_t>& bytes, int32_t encoding);

private:
    void Schedule(int64_t seconds, int32_t repeatUnit, const std::string& title, const std::string& text, int32_t id, const NotificationUserData* userData,
                  const std::string& profile, int32_t badgeNumber);
    void Register();
    // A registration failed: a token the platform gives later is still raised, once.
    bool m_AwaitingLateToken = false;
};
} // namespace Game::Online

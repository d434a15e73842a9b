#pragma once
// Local and remote notifications: scheduling local ones, reading what the
// application received, the push registration's token or error.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine::iOS
{
enum class CalendarIdentifier : int32_t
{
    GregorianCalendar = 0,
    BuddhistCalendar = 1,
    ChineseCalendar = 2,
    HebrewCalendar = 3,
    IslamicCalendar = 4,
    IslamicCivilCalendar = 5,
    JapaneseCalendar = 6,
    RepublicOfChinaCalendar = 7,
    PersianCalendar = 8,
    IndianCalendar = 9,
    ISO8601Calendar = 10,
};

enum class CalendarUnit : int32_t
{
    Era = 2,
    Year = 4,
    Month = 8,
    Day = 16,
    Hour = 32,
    Minute = 64,
    Second = 128,
    Week = 256,
    Weekday = 512,
    WeekdayOrdinal = 1024,
    Quarter = 2048,
};

enum class NotificationType : int32_t
{
    None = 0,
    Badge = 1,
    Sound = 2,
    Alert = 4,
};

class LocalNotification final : public ScriptObject
{
public:
    // A new, empty notification.
    LocalNotification();
    // The engine's wrappers of received or scheduled notifications: it sets the record.
    struct EngineMade {};
    explicit LocalNotification(EngineMade) {}
    ~LocalNotification() override;

    DateTime get_fireDate() const;
    void set_fireDate(DateTime date);
    Ref<String> get_timeZone() const;
    void set_timeZone(const Ref<String>& name);   // null: floating time
    CalendarUnit get_repeatInterval() const;
    void set_repeatInterval(CalendarUnit unit);
    CalendarIdentifier get_repeatCalendar() const;
    void set_repeatCalendar(CalendarIdentifier calendar);
    Ref<String> get_alertBody() const;
    void set_alertBody(const Ref<String>& text);
    Ref<String> get_alertAction() const;
    void set_alertAction(const Ref<String>& text);
    Ref<String> get_alertLaunchImage() const;
    void set_alertLaunchImage(const Ref<String>& text);
    Ref<String> get_soundName() const;
    void set_soundName(const Ref<String>& text);
    bool get_hasAction() const;
    void set_hasAction(bool value);
    int32_t get_applicationIconBadgeNumber() const;
    void set_applicationIconBadgeNumber(int32_t value);
    // Keys are strings; values strings, numbers, booleans, dates, byte lists,
    // lists and dictionaries of these.
    Ref<Hashtable> get_userInfo() const;
    void set_userInfo(const Ref<Hashtable>& info);
    static Ref<String> get_defaultSoundName();

    intptr_t notificationWrapper = 0;   // the engine's record
};

class RemoteNotification final : public ScriptObject
{
public:
    ~RemoteNotification() override;
    Ref<String> get_alertBody() const;
    bool get_hasAction() const;
    int32_t get_applicationIconBadgeNumber() const;
    Ref<String> get_soundName() const;
    Ref<Hashtable> get_userInfo() const;

    intptr_t notificationWrapper = 0;   // the engine's record
};

class NotificationServices
{
public:
    NotificationServices() = delete;

    static int32_t get_localNotificationCount();
    // "Index out of bounds." outside 0 .. count - 1.
    static Ref<LocalNotification> GetLocalNotification(int32_t index);
    // New wrappers of every delivered notification, on each call.
    static Ref<Array<Ref<LocalNotification>>> get_localNotifications();
    static Ref<Array<Ref<RemoteNotification>>> get_remoteNotifications();
    static void ScheduleLocalNotification(const Ref<LocalNotification>& notification);
    static void PresentLocalNotificationNow(const Ref<LocalNotification>& notification);
    static void CancelLocalNotification(const Ref<LocalNotification>& notification);
    static void CancelAllLocalNotifications();
    static Ref<Array<Ref<LocalNotification>>> get_scheduledLocalNotifications();
    static int32_t get_remoteNotificationCount();
    static Ref<RemoteNotification> GetRemoteNotification(int32_t index);
    static void ClearLocalNotifications();
    static void ClearRemoteNotifications();
    static void RegisterForNotifications(NotificationType types, bool registerForRemote = true);
    static void UnregisterForRemoteNotifications();
    // Null until a registration gave a token.
    static Ref<Array<uint8_t>> get_deviceToken();
    // Null when there is no error.
    static Ref<String> get_registrationError();
};

void RegisterNotificationClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine::iOS

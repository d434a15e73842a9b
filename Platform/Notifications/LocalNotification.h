#pragma once
// Local notifications: the notification object, the platform's service that
// schedules them and fires them by the platform clock, and the calendar
// identifiers a repeating notification names.
#include "Platform/Notifications/InfoValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pal
{
    class PropertyValue;

    // Seconds since 2001-01-01 00:00 UTC by the platform clock: wall time at the
    // start, then moving with the clock (virtual in headless runs, so a headless
    // frame is 1/60 s of date too).
    double DateNow();
    // Tests and scenarios: the date the clock reads from now on.
    void SetDateNow(double secondsSince2001);

    // Calendar-unit bits of a repeat interval.
    enum CalendarUnit : int64_t
    {
        kCalendarUnitEra = 2,
        kCalendarUnitYear = 4,
        kCalendarUnitMonth = 8,
        kCalendarUnitDay = 16,
        kCalendarUnitHour = 32,
        kCalendarUnitMinute = 64,
        kCalendarUnitSecond = 128,
        kCalendarUnitWeek = 256,
        kCalendarUnitWeekday = 512,
        kCalendarUnitWeekdayOrdinal = 1024,
        kCalendarUnitQuarter = 2048,
    };

    // Calendar identifier values 0..10 and the platform's names for them
    // ("gregorian" ... "iso8601"); the current calendar is "gregorian".
    int CalendarIdentifierCount();
    const char* CalendarIdentifierName(int value);     // null outside the table
    int CalendarIdentifierValue(const std::string& name);   // -1 when unknown
    // Null also for the calendars this system lacks: 7 .. 10 came with system 4.0.
    const char* SystemCalendarIdentifierName(int value);
    // A zone of the system's time-zone database ("Europe/Oslo"; "UTC" and "GMT" always).
    bool KnownTimeZoneName(const std::string& name);
    const char* CurrentCalendarIdentifier();

    struct LocalNotification
    {
        uint64_t identifier = 0;                  // copies keep it: cancelling a copy cancels the original
        std::optional<double> fireDate;           // seconds since 2001-01-01 UTC; none: at once
        std::optional<std::string> timeZone;      // none: floating time
        int64_t repeatInterval = 0;               // calendar-unit bits; 0 no repeat
        std::optional<std::string> repeatCalendar;
        std::optional<std::string> alertBody, alertAction, alertLaunchImage, soundName;
        bool hasAction = true;
        int32_t applicationIconBadgeNumber = 0;
        InfoValue userInfo;                       // none or a dictionary

        // A new, empty notification with an identifier of its own.
        static LocalNotification Make();
        // From a JSON description (launch files, scenarios): "alertBody",
        // "alertAction", "soundName", "badge", "fireDate", "repeatInterval",
        // "hasAction", "userInfo".
        static LocalNotification FromProperty(const PropertyValue& p);
    };

    // The name of the default notification sound.
    const char* DefaultLocalNotificationSoundName();

    // The platform's local-notification service (main thread). Scheduled
    // notifications fire when the clock reaches their date; the application
    // hands them to its delegate at the display refresh that finds them due.
    class LocalNotificationService
    {
    public:
        static LocalNotificationService& Shared();

        void Schedule(const LocalNotification& n);
        void PresentNow(const LocalNotification& n);
        void Cancel(const LocalNotification& n);
        void CancelAll();
        // In firing order (earliest date first).
        std::vector<LocalNotification> Scheduled() const;
        // Moves what is due at `now` to the delivery handler; a repeating one is
        // scheduled again at its next date.
        void FireDue(double now);
        void SetDeliveryHandler(std::function<void(const LocalNotification&)> handler) { m_Deliver = std::move(handler); }
        void Reset();

    private:
        std::vector<LocalNotification> m_Scheduled;
        std::vector<LocalNotification> m_Presenting;
        std::function<void(const LocalNotification&)> m_Deliver;
    };

    // The first date of a repeating notification first due at `date` that lies
    // after `after` (none: it does not repeat).
    std::optional<double> NextRepeatDate(double date, int64_t repeatInterval, double after);
}

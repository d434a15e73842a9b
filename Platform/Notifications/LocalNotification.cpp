/*
 * Keeps a settable date on top of the platform clock, looks up calendar and time-zone names, and
 * queues notifications until they are due. Schedule keeps m_Scheduled sorted by date, and FireDue
 * depends on that order: it takes due entries from the front, puts repeating ones back at the date
 * NextRepeatDate gives, and calls the handler last. Notifications without a date wait in
 * m_Presenting for the next FireDue.
 */
#include "Platform/Notifications/LocalNotification.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

namespace pal
{
    namespace
    {
        // 2001-01-01 00:00 UTC in Unix seconds.
        const double kReferenceDateUnix = 978307200.0;

        // The date is stored as a distance from the clock, so it moves on without updates. If
        // ClockNow() reads 12 when the date is set to 5000, offset becomes 4988, and at 12.5 the
        // date reads 5000.5.
        struct DateClock
        {
            bool initialised = false;
            bool virtualMode = false;
            double offset = 0;   // date = offset + ClockNow()
        };
        DateClock s_Date;

        double WallDate() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - kReferenceDateUnix; }

        // First use, or the clock changed its kind (the headless back end makes it
        // virtual): the date goes on from the wall clock's.
        void SyncDateClock()
        {
            const bool v = IsVirtualClock();
            if (s_Date.initialised && s_Date.virtualMode == v)
                return;
            // An offset measured against one clock means nothing on the other, so it is taken
            // afresh. A date given to SetDateNow does not outlast such a change.
            s_Date.offset = WallDate() - ClockNow();
            s_Date.virtualMode = v;
            s_Date.initialised = true;
        }

        // The index is the identifier value, so the order is fixed. SystemCalendarIdentifierName
        // also relies on "roc" being 7.
        const char* const kCalendars[] = {"gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil", "japanese", "roc", "persian", "indian", "iso8601"};

        // Starts at 1, which leaves 0 to notifications that did not come from Make.
        std::atomic<uint64_t> s_NextIdentifier{1};

        // A missing key and a value that is no string both give nullopt, which stays distinct from
        // an empty string.
        std::optional<std::string> Text(const PropertyValue& p, const char* key)
        {
            const PropertyValue* v = p.Find(key);
            if (!v || v->GetKind() != PropertyValue::kString)
                return std::nullopt;
            return v->AsString();
        }
    }

    double DateNow()
    {
        SyncDateClock();
        return s_Date.offset + ClockNow();
    }

    void SetDateNow(double secondsSince2001)
    {
        // Must come first: otherwise the first DateNow afterwards would find the clock
        // uninitialised and overwrite the offset set here.
        SyncDateClock();
        s_Date.offset = secondsSince2001 - ClockNow();
    }

    int CalendarIdentifierCount() { return static_cast<int>(sizeof kCalendars / sizeof kCalendars[0]); }
    const char* CalendarIdentifierName(int value) { return value >= 0 && value < CalendarIdentifierCount() ? kCalendars[value] : nullptr; }
    int CalendarIdentifierValue(const std::string& name)
    {
        for (int i = 0; i < CalendarIdentifierCount(); ++i)
            if (name == kCalendars[i])
                return i;
        return -1;
    }
    const char* SystemCalendarIdentifierName(int value)
    {
        // Republic of China, Persian, Indian and ISO 8601.
        if (value >= 7 && !SystemVersionAtLeast(4, 0))
            return nullptr;
        return CalendarIdentifierName(value);
    }
    const char* CurrentCalendarIdentifier() { return kCalendars[0]; }

    bool KnownTimeZoneName(const std::string& name)
    {
        // Answered before the database is looked at, so both work on a system that has none.
        if (name == "UTC" || name == "GMT")
            return true;
        // Only a database name can reach the file system: letters, digits and "_+-",
        // in components below the database folder.
        if (name.empty() || name.front() == '/' || name.back() == '/' || name.find("//") != std::string::npos)
            return false;
        // The dot is not among the accepted characters, so ".." cannot lead out of the database
        // folder.
        for (const char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '+' && c != '/')
                return false;
        const char* folder = std::getenv("TZDIR");
        const std::string path = std::string(folder && *folder ? folder : "/usr/share/zoneinfo") + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        char magic[4] = {};
        // A name such as "Europe" passes the character check but is a folder; requiring the "TZif"
        // header turns down such names and other files kept there.
        const bool zone = std::fread(magic, 1, sizeof magic, file) == sizeof magic && std::memcmp(magic, "TZif", 4) == 0;
        std::fclose(file);
        return zone;
    }
    const char* DefaultLocalNotificationSoundName() { return "UILocalNotificationDefaultSoundName"; }

    LocalNotification LocalNotification::Make()
    {
        LocalNotification n;
        n.identifier = s_NextIdentifier++;
        return n;
    }

    LocalNotification LocalNotification::FromProperty(const PropertyValue& p)
    {
        LocalNotification n = Make();
        n.alertBody = Text(p, "alertBody");
        n.alertAction = Text(p, "alertAction");
        n.alertLaunchImage = Text(p, "alertLaunchImage");
        n.soundName = Text(p, "soundName");
        n.timeZone = Text(p, "timeZone");
        if (const PropertyValue* v = p.Find("fireDate"))
            n.fireDate = v->AsReal();
        if (const PropertyValue* v = p.Find("repeatInterval"))
            n.repeatInterval = v->AsInteger();
        if (const PropertyValue* v = p.Find("hasAction"))
            n.hasAction = v->AsBool();
        if (const PropertyValue* v = p.Find("badge"))
            n.applicationIconBadgeNumber = static_cast<int32_t>(v->AsInteger());
        // A user info of another kind is ignored, so the field stays none or a dictionary.
        if (const PropertyValue* v = p.Find("userInfo"))
            if (v->GetKind() == PropertyValue::kDictionary)
                n.userInfo = InfoValue::FromProperty(*v);
        return n;
    }

    // Units up to a week have a fixed length and are solved by division. Months, quarters and
    // years vary in length and go through the UTC calendar instead.
    std::optional<double> NextRepeatDate(double date, int64_t repeatInterval, double after)
    {
        // The smallest unit named decides the step.
        double step = 0;
        if (repeatInterval & kCalendarUnitSecond) step = 1;
        else if (repeatInterval & kCalendarUnitMinute) step = 60;
        else if (repeatInterval & kCalendarUnitHour) step = 3600;
        else if (repeatInterval & (kCalendarUnitDay | kCalendarUnitWeekday)) step = 86400;
        else if (repeatInterval & (kCalendarUnitWeek | kCalendarUnitWeekdayOrdinal)) step = 7 * 86400;
        if (step > 0)
        {
            // Straight to the first step after `after`: a date long past comes round once.
            const double steps = after >= date ? std::floor((after - date) / step) + 1 : 1;
            // The extra step makes the result later than `after` even on an exact hit. With date
            // 150 and step 60, after 160 gives 1 step and 210; after 210 gives 2 steps and 270.
            return date + steps * step;
        }
        const int months = (repeatInterval & kCalendarUnitMonth) ? 1 : (repeatInterval & kCalendarUnitQuarter) ? 3
                         : (repeatInterval & kCalendarUnitYear) ? 12 : 0;
        if (months == 0 || !std::isfinite(date) || !std::isfinite(after))
            return std::nullopt;   // no unit, or an era: it never comes round again
        const double unix = date + kReferenceDateUnix;
        // Floor rather than truncation keeps the fraction from going negative before 1970: -0.5
        // splits into -1 and 0.5.
        const time_t whole = static_cast<time_t>(std::floor(unix));
        const double fraction = unix - static_cast<double>(whole);
        std::tm start{};
        gmtime_r(&whole, &start);
        // Whole months from the start date, so a 31st stays a 31st where it can.
        const double gap = after > date ? after - date : 0;
        if (gap > 1e11)
            return std::nullopt;   // thousands of years away
        // No month is longer than 31 days, so this estimate cannot pass the first match and the
        // loop has a few steps left to climb. Monthly with a gap of 3650 days starts at k = 117.
        int64_t k = std::max<int64_t>(1, static_cast<int64_t>(gap / (31.0 * 86400 * months)));
        for (;; ++k)
        {
            std::tm t = start;
            const int64_t total = static_cast<int64_t>(t.tm_mon) + k * months;
            // Carries whole years: from December (tm_mon 11) one month makes total 12, which is
            // next year's month 0.
            t.tm_year += static_cast<int>(total / 12);
            t.tm_mon = static_cast<int>(total % 12);
            // timegm normalises a day the month lacks, so 31 January 2001 plus one month becomes 3
            // March. The following step still counts from the 31st and gives 31 March.
            const double next = static_cast<double>(timegm(&t)) + fraction - kReferenceDateUnix;
            if (next > after)
                return next;
        }
    }

    LocalNotificationService& LocalNotificationService::Shared()
    {
        static LocalNotificationService s;
        return s;
    }

    void LocalNotificationService::Schedule(const LocalNotification& n)
    {
        if (!n.fireDate)
        {
            PresentNow(n);
            return;
        }
        // upper_bound places a notification after those with the same date, so equal dates fire in
        // the order they were scheduled. The comparison reads fireDate unchecked, which is why
        // undated ones are turned away above.
        auto at = std::upper_bound(m_Scheduled.begin(), m_Scheduled.end(), *n.fireDate,
                                   [](double d, const LocalNotification& x) { return d < *x.fireDate; });
        m_Scheduled.insert(at, n);
    }

    void LocalNotificationService::PresentNow(const LocalNotification& n) { m_Presenting.push_back(n); }

    // Matches by identifier, so it also removes a repeating notification that FireDue has put back
    // under a new date. The m_Presenting queue is not touched.
    void LocalNotificationService::Cancel(const LocalNotification& n)
    {
        auto same = [&](const LocalNotification& x) { return x.identifier == n.identifier; };
        m_Scheduled.erase(std::remove_if(m_Scheduled.begin(), m_Scheduled.end(), same), m_Scheduled.end());
    }

    void LocalNotificationService::CancelAll() { m_Scheduled.clear(); }

    std::vector<LocalNotification> LocalNotificationService::Scheduled() const { return m_Scheduled; }

    void LocalNotificationService::FireDue(double now)
    {
        // Collect first: the handler may schedule or cancel.
        std::vector<LocalNotification> due;
        due.swap(m_Presenting);
        // The loop ends although it reschedules, because the next date of a repeating notification
        // is later than `now`.
        while (!m_Scheduled.empty() && *m_Scheduled.front().fireDate <= now)
        {
            LocalNotification n = m_Scheduled.front();
            m_Scheduled.erase(m_Scheduled.begin());
            due.push_back(n);
            if (std::optional<double> next = NextRepeatDate(*n.fireDate, n.repeatInterval, now))
            {
                // The copy in `due` was made before this, so the handler sees the date that fell
                // due, not the next one.
                n.fireDate = *next;
                Schedule(n);
            }
        }
        // The queues are settled by now, so whatever the handler schedules waits for a later call,
        // and cancelling does not hold back what is already collected. With no handler set, due
        // notifications are dropped.
        for (const LocalNotification& n : due)
            if (m_Deliver)
                m_Deliver(n);
    }

    // Drops the handler too, so it has to be set again before anything can be delivered.
    void LocalNotificationService::Reset()
    {
        m_Scheduled.clear();
        m_Presenting.clear();
        m_Deliver = nullptr;
    }
}

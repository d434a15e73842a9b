/*
 * Records of players, achievements, scores and leaderboards are built here and rendered as text.
 * The constructors move their arguments into the fields, and default-constructed records get
 * placeholder texts. Each ToString gathers its fields through the small text helpers, which turn
 * null strings into empty ones. Dates are tick counts from 0001-01-01, made either from Unix
 * seconds or from the local clock, and DateText turns them back into a calendar date.
 */
#include "ScriptApi/SocialPlatforms.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "ScriptApi/Texture.h"

namespace OrvanEngine::SocialPlatforms
{
namespace
{
// One tick is 100 nanoseconds.
constexpr int64_t kTicksPerSecond = 10000000;
// The 719162 days from 0001-01-01 to 1970-01-01, times 86400 seconds, times the ticks per second.
constexpr int64_t kTicksAt1970 = 621355968000000000;

std::string RecordText(const Ref<String>& s) { return s ? ToUTF8(s) : std::string(); }
const char* RecordFlag(bool b) { return b ? "True" : "False"; }

// The separator is written only once the output has text, so empty leading parts vanish without a
// trace. An empty part further on still gets its separator: "a", "", "b" gives "a -  - b".
std::string JoinParts(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string& p : parts)
    {
        if (!out.empty())
            out += " - ";
        out += p;
    }
    return out;
}

// %g keeps six significant digits and drops trailing zeros: 50.0 prints as 50, 33.3333333 as
// 33.3333 and 1234567 as 1.23457e+06.
std::string NumberText(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Gives the local wall-clock time as ticks; a score made without a date is stamped with it.
DateTime LocalNow()
{
    const auto now = std::chrono::system_clock::now();
    const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // localtime_r takes whole seconds and is needed only for the zone offset; the fraction
    // survives in micros.
    const time_t whole = static_cast<time_t>(micros / 1000000);
    std::tm local{};
    localtime_r(&whole, &local);
    // One microsecond is 10 ticks. tm_gmtoff is in seconds east of UTC, so an offset of 3600 moves
    // the result 36000000000 ticks ahead.
    return DateTime{kTicksAt1970 + micros * 10 + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond, DateTimeKind::Local};
}
} // namespace

// 0 gives the 1970 epoch itself, 86400 the day after, and negative seconds earlier dates.
DateTime DateFromSecondsSince1970(int64_t seconds) { return DateTime{kTicksAt1970 + seconds * kTicksPerSecond}; }

// Prints year to second and drops the fraction of a second. The kind is ignored: the ticks are
// printed as they stand, with no zone conversion.
std::string DateText(DateTime date)
{
    // Days since 0001-01-01 to a civil date (proleptic Gregorian).
    int64_t secondsOfAll = date.ticks / kTicksPerSecond;
    const int64_t days = secondsOfAll / 86400;
    const int64_t secs = secondsOfAll % 86400;
    // Shift to days since 1970 and use the standard civil-from-days algorithm.
    const int64_t z = days - 719162 + 719468;
    // An era is 400 years, or 146097 days, after which the Gregorian calendar repeats. The
    // adjustment for negative z makes the division round down instead of toward zero. For
    // 1970-01-01, z is 719468, which gives era 4 and leaves day 135080 of it.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Removes the leap days before dividing by 365: (135080 - 92 + 3 - 0) / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Years start on 1 March here, which puts the leap day at the very end. For the example,
    // 135080 - (134685 + 92 - 3) = 306 days after 1 March.
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0. Five months from March span 153 days, so this linear formula
    // finds the month without a table: (5 * 306 + 2) / 153 = 10.
    const int64_t mp = (5 * doy + 2) / 153;
    // Subtracts the days before that month: 306 - 1532 / 5 + 1 = 1.
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Back to January-based numbers: 0 to 9 become March to December, and 10 and 11 become January
    // and February.
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they need one more: 369 +
    // 1600 + 1 = 1970.
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d), static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60));
    return text;
}

// ---- UserProfile ---------------------------------------------------------------

UserProfile::UserProfile() : m_UserName(String::New(kUninitializedName)), m_ID(String::New(kDefaultUserID)), m_ImagePending(true) {}

UserProfile::UserProfile(Ref<String> name, Ref<String> id, bool friend_, int32_t state, Ref<ScriptObject> image)
    : m_UserName(std::move(name)), m_ID(std::move(id)), m_IsFriend(friend_), m_State(state), m_Image(std::move(image))
{
}

// The default picture is made on the first read rather than in the constructor, so profiles whose
// image is never read create no texture.
Ref<ScriptObject> UserProfile::get_image()
{
    if (m_ImagePending)
    {
        // Cleared before the texture is made, so later reads return the same object.
        m_ImagePending = false;
        m_Image = New<Texture2D>(32, 32);
    }
    return m_Image;
}

// Gives text such as "42 - Ann - True - 0": ID, name, friend flag, then the state as its number.
std::string UserProfile::ToString() const
{
    return JoinParts({RecordText(m_ID), RecordText(m_UserName), RecordFlag(m_IsFriend), std::to_string(m_State)});
}

LocalUser::LocalUser() : m_Friends(New<Array<Ref<UserProfile>>>(0)) {}

// ---- AchievementDescription --------------------------------------------------------

AchievementDescription::AchievementDescription(Ref<String> id_, Ref<String> title, Ref<ScriptObject> image, Ref<String> achievedDescription,
                                               Ref<String> unachievedDescription, bool hidden, int32_t points)
    : m_Title(std::move(title)),
      m_Image(std::move(image)),
      m_AchievedDescription(std::move(achievedDescription)),
      m_UnachievedDescription(std::move(unachievedDescription)),
      m_Hidden(hidden),
      m_Points(points),
      id(std::move(id_))
{
}

// The points come before the hidden flag here, the reverse of the constructor's order.
std::string AchievementDescription::ToString() const
{
    return JoinParts({RecordText(id), RecordText(m_Title), RecordText(m_AchievedDescription), RecordText(m_UnachievedDescription),
                      std::to_string(m_Points), RecordFlag(m_Hidden)});
}

// ---- Achievement --------------------------------------------------------------------

Achievement::Achievement() : id(String::New(kDefaultAchievementID)) {}
Achievement::Achievement(Ref<String> id_, double percent) : id(std::move(id_)), percentCompleted(percent) {}
Achievement::Achievement(Ref<String> id_, double percent, bool completed, bool hidden, DateTime lastReportedDate)
    : m_Completed(completed), m_Hidden(hidden), m_LastReportedDate(lastReportedDate), id(std::move(id_)), percentCompleted(percent)
{
}

std::string Achievement::ToString() const
{
    return JoinParts({RecordText(id), NumberText(percentCompleted), RecordFlag(m_Completed), RecordFlag(m_Hidden), DateText(m_LastReportedDate)});
}

// ---- Score --------------------------------------------------------------------------

Score::Score(Ref<String> leaderboardID_, int64_t value_)
    : m_Date(LocalNow()), m_FormattedValue(String::New("")), m_UserID(String::New(kDefaultUserID)), leaderboardID(std::move(leaderboardID_)), value(value_)
{
}

// Takes each field as given, including the date and user ID that the shorter constructor fills in
// itself.
Score::Score(Ref<String> leaderboardID_, int64_t value_, Ref<String> userID, DateTime date, Ref<String> formattedValue, int32_t rank)
    : m_Date(date), m_FormattedValue(std::move(formattedValue)), m_UserID(std::move(userID)), m_Rank(rank), leaderboardID(std::move(leaderboardID_)), value(value_)
{
}

// Each value stands in quotes, so a null ID shows as '' and the layout stays the same.
std::string Score::ToString() const
{
    return "Rank: '" + std::to_string(m_Rank) + "' Value: '" + std::to_string(value) + "' Category: '" + RecordText(leaderboardID) + "' PlayerID: '" +
           RecordText(m_UserID) + "' Date: '" + DateText(m_Date) + "'";
}

// ---- Leaderboard ----------------------------------------------------------------------

Leaderboard::Leaderboard()
    : m_LocalUserScore(New<Score>(String::New(kLeaderboardPlaceholder), 0)),
      m_Scores(New<Array<Ref<Score>>>(0)),
      m_Title(String::New(kLeaderboardPlaceholder)),
      m_UserIDs(New<Array<Ref<String>>>(0)),
      id(String::New(kLeaderboardPlaceholder))
{
}

// Lists only the sizes of the score and user arrays, with a null array counted as 0. The scopes
// appear as their numbers.
std::string Leaderboard::ToString() const
{
    return "ID: '" + RecordText(id) + "' Title: '" + RecordText(m_Title) + "' Loading: '" + RecordFlag(m_Loading) + "' Range: [" +
           std::to_string(range.from) + "," + std::to_string(range.count) + "] MaxRange: '" + std::to_string(m_MaxRange) + "' Scores: '" +
           std::to_string(m_Scores ? m_Scores->Length() : 0) + "' UserScope: '" + std::to_string(userScope) + "' TimeScope: '" +
           std::to_string(timeScope) + "' UserFilter: '" + std::to_string(m_UserIDs ? m_UserIDs->Length() : 0) + "'";
}

// UserProfile is registered ahead of LocalUser, which names it as its base.
void RegisterSocialPlatformRecordClasses(ScriptImageBuilder& img)
{
    constexpr const char* ns = "OrvanEngine.SocialPlatforms.Impl";
    img.Class<UserProfile>(ns, "UserProfile");
    img.Class<LocalUser>(ns, "LocalUser").Base<UserProfile>();
    img.Class<AchievementDescription>(ns, "AchievementDescription");
    img.Class<Achievement>(ns, "Achievement");
    img.Class<Score>(ns, "Score");
    img.Class<Leaderboard>(ns, "Leaderboard");
}
} // namespace OrvanEngine::SocialPlatforms

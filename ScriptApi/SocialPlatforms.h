#pragma once
// The plain records the platform game service hands game code: the local user,
// other players' profiles, achievements and their descriptions, scores and
// leaderboards. They hold what was received; nothing here talks to the service.
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine::SocialPlatforms
{
// The identifier every record holds until the service named the player.
inline constexpr const char* kDefaultUserID = "0";
inline constexpr const char* kUninitializedName = "Uninitialized";
inline constexpr const char* kDefaultAchievementID = "unknown";
inline constexpr const char* kLeaderboardPlaceholder = "Invalid";

// 1970-01-01 00:00:00 plus whole seconds (the service's record dates).
DateTime DateFromSecondsSince1970(int64_t seconds);
// The text form of a date in records' text forms: "yyyy-MM-dd HH:mm:ss".
std::string DateText(DateTime date);

class UserProfile : public ScriptObject
{
public:
    // The placeholder name, the default identifier, not a friend, state 3 and a
    // new 32 x 32 texture (made when first read, so a record nobody looks at
    // makes no texture).
    UserProfile();
    UserProfile(Ref<String> name, Ref<String> id, bool friend_, int32_t state, Ref<ScriptObject> image);

    Ref<String> get_userName() const { return m_UserName; }
    Ref<String> get_id() const { return m_ID; }
    bool get_isFriend() const { return m_IsFriend; }
    int32_t get_state() const { return m_State; }
    Ref<ScriptObject> get_image();
    void SetUserName(Ref<String> name) { m_UserName = std::move(name); }
    void SetUserID(Ref<String> id) { m_ID = std::move(id); }
    void SetImage(Ref<ScriptObject> image)
    {
        m_Image = std::move(image);
        m_ImagePending = false;
    }
    // identifier, name, friend flag, state.
    std::string ToString() const;

    Ref<String> m_UserName;
    Ref<String> m_ID;
    bool m_IsFriend = false;
    int32_t m_State = 3;
    Ref<ScriptObject> m_Image;   // a texture

private:
    bool m_ImagePending = false;
};
using UserProfileArray = Ref<Array<Ref<UserProfile>>>;

class LocalUser final : public UserProfile
{
public:
    LocalUser();
    void SetFriends(UserProfileArray friends) { m_Friends = std::move(friends); }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    UserProfileArray get_friends() const { return m_Friends; }
    bool get_authenticated() const { return m_Authenticated; }
    bool get_underage() const { return m_Underage; }

    UserProfileArray m_Friends;
    bool m_Authenticated = false;
    bool m_Underage = false;
};

class AchievementDescription final : public ScriptObject
{
public:
    AchievementDescription(Ref<String> id, Ref<String> title, Ref<ScriptObject> image, Ref<String> achievedDescription,
                           Ref<String> unachievedDescription, bool hidden, int32_t points);
    Ref<String> get_id() const { return id; }
    void set_id(Ref<String> value) { id = std::move(value); }
    Ref<String> get_title() const { return m_Title; }
    Ref<ScriptObject> get_image() const { return m_Image; }
    void SetImage(Ref<ScriptObject> image) { m_Image = std::move(image); }
    Ref<String> get_achievedDescription() const { return m_AchievedDescription; }
    Ref<String> get_unachievedDescription() const { return m_UnachievedDescription; }
    bool get_hidden() const { return m_Hidden; }
    int32_t get_points() const { return m_Points; }
    // identifier, title, achieved text, unachieved text, points, hidden.
    std::string ToString() const;

    Ref<String> m_Title;
    Ref<ScriptObject> m_Image;
    Ref<String> m_AchievedDescription;
    Ref<String> m_UnachievedDescription;
    bool m_Hidden = false;
    int32_t m_Points = 0;
    Ref<String> id;
};
using AchievementDescriptionArray = Ref<Array<Ref<AchievementDescription>>>;

class Achievement final : public ScriptObject
{
public:
    // The default identifier and 0 percent.
    Achievement();
    // Not completed, not hidden, reported at the earliest date.
    Achievement(Ref<String> id, double percentCompleted);
    Achievement(Ref<String> id, double percent, bool completed, bool hidden, DateTime lastReportedDate);

    Ref<String> get_id() const { return id; }
    void set_id(Ref<String> value) { id = std::move(value); }
    double get_percentCompleted() const { return percentCompleted; }
    void set_percentCompleted(double value) { percentCompleted = value; }
    bool get_completed() const { return m_Completed; }
    bool get_hidden() const { return m_Hidden; }
    DateTime get_lastReportedDate() const { return m_LastReportedDate; }
    // identifier, percent, completed, hidden, last reported date.
    std::string ToString() const;

    bool m_Completed = false;
    bool m_Hidden = false;
    DateTime m_LastReportedDate{};
    Ref<String> id;
    double percentCompleted = 0;
};
using AchievementArray = Ref<Array<Ref<Achievement>>>;

class Score final : public ScriptObject
{
public:
    // Dated now (local time), no formatted value, the default user, rank -1.
    Score(Ref<String> leaderboardID, int64_t value);
    Score(Ref<String> leaderboardID, int64_t value, Ref<String> userID, DateTime date, Ref<String> formattedValue, int32_t rank);

    Ref<String> get_leaderboardID() const { return leaderboardID; }
    void set_leaderboardID(Ref<String> id) { leaderboardID = std::move(id); }
    int64_t get_value() const { return value; }
    void set_value(int64_t v) { value = v; }
    DateTime get_date() const { return m_Date; }
    Ref<String> get_formattedValue() const { return m_FormattedValue; }
    Ref<String> get_userID() const { return m_UserID; }
    int32_t get_rank() const { return m_Rank; }
    // rank, value, leaderboard identifier, user identifier, date.
    std::string ToString() const;

    DateTime m_Date{};
    Ref<String> m_FormattedValue;
    Ref<String> m_UserID;
    int32_t m_Rank = -1;
    Ref<String> leaderboardID;
    int64_t value = 0;
};
using ScoreArray = Ref<Array<Ref<Score>>>;

struct Range
{
    int32_t from = 0;
    int32_t count = 0;
    Range() = default;
    Range(int32_t f, int32_t c) : from(f), count(c) {}
};

// Leaderboards are reached through this interface; only Leaderboard loads.
class ILeaderboard
{
public:
    virtual ~ILeaderboard() = default;
};

class Leaderboard final : public ScriptObject, public ILeaderboard
{
public:
    // The placeholder identifier and title, range (1, 10), user scope 0, time
    // scope 2, no scores and an empty user filter.
    Leaderboard();

    Ref<String> get_id() const { return id; }
    void set_id(Ref<String> value) { id = std::move(value); }
    Range get_range() const { return range; }
    void set_range(Range value) { range = value; }
    int32_t get_userScope() const { return userScope; }
    void set_userScope(int32_t value) { userScope = value; }
    int32_t get_timeScope() const { return timeScope; }
    void set_timeScope(int32_t value) { timeScope = value; }
    bool get_loading() const { return m_Loading; }
    void SetUserFilter(Ref<Array<Ref<String>>> ids) { m_UserIDs = std::move(ids); }
    Ref<Array<Ref<String>>> GetUserFilter() const { return m_UserIDs; }
    void SetScores(ScoreArray scores) { m_Scores = std::move(scores); }
    ScoreArray get_scores() const { return m_Scores; }
    void SetLocalUserScore(Ref<Score> score) { m_LocalUserScore = std::move(score); }
    Ref<Score> get_localUserScore() const { return m_LocalUserScore; }
    void SetMaxRange(uint32_t value) { m_MaxRange = value; }
    uint32_t get_maxRange() const { return m_MaxRange; }
    void SetTitle(Ref<String> title) { m_Title = std::move(title); }
    Ref<String> get_title() const { return m_Title; }
    // identifier, title, loading, range start and count, maximum range, number of
    // scores, user scope, time scope, number of filtered users.
    std::string ToString() const;

    bool m_Loading = false;
    Ref<Score> m_LocalUserScore;
    uint32_t m_MaxRange = 0;
    ScoreArray m_Scores;
    Ref<String> m_Title;
    Ref<Array<Ref<String>>> m_UserIDs;
    Ref<String> id;
    int32_t userScope = 0;
    Range range{1, 10};
    int32_t timeScope = 2;
};

void RegisterSocialPlatformRecordClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine::SocialPlatforms

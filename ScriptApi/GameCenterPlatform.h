#pragma once
// The device's game service for script code. Every request is an internal call;
// every answer comes back later as a call of one of the static methods below,
// which the engine makes by name (at once, or one queued answer per frame). The
// answers fill the received lists and run the callback stored for that kind of
// request, if any.
#include <cstdint>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/SocialPlatforms.h"

namespace OrvanEngine::SocialPlatforms::GameCenter
{
// The records the engine fills, fields in the engine's order.
class GcUserProfileData : public ScriptObject
{
public:
    Ref<String> userName;
    Ref<String> userID;
    int32_t isFriend = 0;
    Ref<ScriptObject> image;   // a texture

    // Only isFriend 1 is a friend; every profile has state 3.
    Ref<UserProfile> ToUserProfile() const;
    // An index outside the array is logged and changes nothing.
    void AddToArray(const UserProfileArray& array, int32_t index) const;
};

class GcAchievementDescriptionData : public ScriptObject
{
public:
    Ref<String> m_Identifier;
    Ref<String> m_Title;
    Ref<ScriptObject> m_Image;   // empty when sent; the image follows on its own
    Ref<String> m_AchievedDescription;
    Ref<String> m_UnachievedDescription;
    int32_t m_Hidden = 0;
    int32_t m_Points = 0;

    // Any nonzero m_Hidden is hidden.
    Ref<AchievementDescription> ToAchievementDescription() const;
};

class GcAchievementData : public ScriptObject
{
public:
    Ref<String> m_Identifier;
    double m_PercentCompleted = 0;
    int32_t m_Completed = 0;
    int32_t m_Hidden = 0;
    int32_t m_LastReportedDate = 0;   // whole seconds since 1970-01-01

    Ref<Achievement> ToAchievement() const;
};

class GcScoreData : public ScriptObject
{
public:
    Ref<String> m_Category;           // the leaderboard identifier
    int32_t m_ValueLow = 0;
    int32_t m_ValueHigh = 0;
    int32_t m_Date = 0;               // whole seconds since 1970-01-01
    Ref<String> m_FormattedValue;
    Ref<String> m_PlayerID;
    int32_t m_Rank = 0;

    // The high word times 2^32 plus the low word read as unsigned.
    int64_t Value() const { return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(m_ValueHigh)) << 32) | static_cast<uint32_t>(m_ValueLow)); }
    Ref<Score> ToScore() const;
};

using UserProfiles = UserProfileArray;
using AchievementDescriptions = AchievementDescriptionArray;
using Achievements = Ref<Array<Ref<GcAchievementData>>>;
using Scores = Ref<Array<Ref<GcScoreData>>>;

class GcLeaderboard;

class GameCenterPlatform : public ScriptObject
{
public:
    using BoolCallback = std::function<void(bool)>;

    // ---- Operations ----
    // The user argument is not used; a later request replaces the waiting callback.
    void Authenticate(const Ref<LocalUser>& user, BoolCallback callback);
    void LoadFriends(const Ref<LocalUser>& user, BoolCallback callback);
    // Guarded operations: without a signed-in player the callback answers at once
    // with false or an empty array, and nothing is sent.
    void LoadAchievementDescriptions(std::function<void(AchievementDescriptionArray)> callback);
    void ReportProgress(const Ref<String>& id, double progress, BoolCallback callback);
    void LoadAchievements(std::function<void(AchievementArray)> callback);
    void ReportScore(int64_t score, const Ref<String>& board, BoolCallback callback);
    void LoadScores(const Ref<String>& category, std::function<void(ScoreArray)> callback);
    // Only a Leaderboard record loads; another leaderboard raises InvalidCastException.
    void LoadScores(ILeaderboard* board, BoolCallback callback);
    bool GetLoading(ILeaderboard* board);
    void LoadUsers(const Ref<Array<Ref<String>>>& userIDs, std::function<void(UserProfileArray)> callback);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    Ref<Leaderboard> CreateLeaderboard() { return New<Leaderboard>(); }
    Ref<Achievement> CreateAchievement() { return New<Achievement>(); }
    static void ResetAllAchievements(BoolCallback callback);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    static void ShowLeaderboardUI(const Ref<String>& board, int32_t timeScope);
    // Logs and answers false without a signed-in player.
    static bool VerifyAuthentication();

    // ---- Requests ----
    static void Internal_Authenticate();
    static bool Internal_Authenticated();
    static Ref<String> Internal_UserName();
    static Ref<String> Internal_UserID();
    static bool Internal_Underage();
    static Ref<ScriptObject> Internal_UserImage();
    static void Internal_LoadFriends();
    static void Internal_LoadUsers(Ref<Array<Ref<String>>> userIDs);
    static void Internal_LoadAchievementDescriptions();
    static void Internal_LoadAchievements();
    static void Internal_ReportProgress(Ref<String> id, double progress);
    static void Internal_ReportScore(int64_t score, Ref<String> category);
    static void Internal_LoadScores(Ref<String> category);
    static void Internal_ShowAchievementsUI();
    static void Internal_ShowLeaderboardUI();
    static void Internal_ShowSpecificLeaderboardUI(Ref<String> leaderboardID, int32_t timeScope);
    static void Internal_ResetAllAchievements();
    static void Internal_ShowDefaultAchievementBanner(bool value);

    // ---- Answers (called by the engine by name) ----
    static void AuthenticateCallbackWrapper(int32_t result);
    // Reads the signed-in player from the engine into the local user.
    static void PopulateLocalUser();
    static void FriendsCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t size);
    static void SetFriends(Ref<GcUserProfileData> data, int32_t index);
    static void SetFriendImage(Ref<ScriptObject> texture, int32_t index);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(Ref<GcUserProfileData> data, int32_t index);
    static void SetUserImage(Ref<ScriptObject> texture, int32_t index);
    static void TriggerUsersCallbackWrapper();
    // An index outside the list is logged and changes nothing.
    static void SafeSetUserImage(UserProfiles list, Ref<ScriptObject> texture, int32_t index);
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(Ref<GcAchievementDescriptionData> data, int32_t index);
    static void SetAchievementDescriptionImage(Ref<ScriptObject> texture, int32_t index);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(Achievements result);
    static void ProgressCallbackWrapper(int32_t success);
    static void ScoreCallbackWrapper(int32_t success);
    static void ScoreLoaderCallbackWrapper(Scores result);
    static void LeaderboardCallbackWrapper(int32_t success);
    static void TriggerResetAchievementCallback(int32_t result);

    // The signed-in player; the identifier is kDefaultUserID until it was read.
    static constexpr const char* kDefaultUserID = SocialPlatforms::kDefaultUserID;
    // Made on first query; read from the engine on the first query after signing in.
    static Ref<LocalUser> get_localUser();

    // What the answers fill, and the callback of each kind of request (empty: nobody waits).
    // Results() makes the three received lists empty arrays where they are null.
    struct Received
    {
        UserProfiles friends, users;
        AchievementDescriptions descriptions;
        std::function<void(bool)> authenticate, loadFriends, progress, score, leaderboard, reset;
        std::function<void(UserProfiles)> loadUsers;
        std::function<void(AchievementDescriptions)> loadDescriptions;
        std::function<void(AchievementArray)> loadAchievements;
        std::function<void(ScoreArray)> loadScores;
        Ref<LocalUser> localUser;
        // Every leaderboard load started, for the life of the process.
        std::vector<Ref<GcLeaderboard>> boards;
    };
    static Received& Results();
};

// One leaderboard load; its native companion lives until Dispose (or the object goes).
class GcLeaderboard : public ScriptObject
{
public:
    GcLeaderboard() = default;
    explicit GcLeaderboard(Ref<Leaderboard> board) : m_GenericLeaderboard(std::move(board)) {}
    ~GcLeaderboard() override;
    GcLeaderboard(const GcLeaderboard&) = delete;
    GcLeaderboard& operator=(const GcLeaderboard&) = delete;

    void Internal_LoadScores(Ref<String> category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope);
    void Internal_LoadScoresWithUsers(Ref<String> category, int32_t timeScope, Ref<Array<Ref<String>>> userIDs);
    bool Loading();
    void Dispose();

    // Called by the engine by name with the results; each fills the leaderboard
    // record (nothing without one).
    void SetScores(Scores scores);
    void SetLocalScore(Ref<GcScoreData> score);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(Ref<String> title);
    // The same record, by identity.
    bool Contains(const Leaderboard* board) const { return m_GenericLeaderboard.Get() == board; }

    intptr_t m_InternalLeaderboard = 0;
    Ref<Leaderboard> m_GenericLeaderboard;
};

void RegisterGameCenterClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine::SocialPlatforms::GameCenter

#include "ScriptApi/GameCenterPlatform.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine::SocialPlatforms::GameCenter
{
namespace
{
#define GC_CALL(name) "OrvanEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name
#define GCLB_CALL(name) "OrvanEngine.SocialPlatforms.GameCenter.GcLeaderboard::" name

// An answer list of exactly the size (kept when it already has it).
template <class T>
void ResizeAnswerList(Ref<Array<Ref<T>>>& list, int32_t size)
{
    if (size < 0)
        size = 0;
    if (!list || list->Length() != size)
        list = New<Array<Ref<T>>>(size);
}

// Out-of-range indices from the engine change nothing.
template <class T, class V>
void StoreAnswer(const Ref<Array<Ref<T>>>& list, int32_t index, V value)
{
    if (list && index >= 0 && index < list->Length())
        (*list)[index] = value;
}

template <class F, class... A>
void RunCallback(const F& f, A&&... args)
{
    if (f)
        f(std::forward<A>(args)...);
}
} // namespace

void GameCenterPlatform::Internal_Authenticate()
{
    static InternalCall<void()> ic{GC_CALL("Internal_Authenticate()")};
    ic();
}
bool GameCenterPlatform::Internal_Authenticated()
{
    static InternalCall<bool()> ic{GC_CALL("Internal_Authenticated()")};
    return ic();
}
Ref<String> GameCenterPlatform::Internal_UserName()
{
    static InternalCall<Ref<String>()> ic{GC_CALL("Internal_UserName()")};
    return ic();
}
Ref<String> GameCenterPlatform::Internal_UserID()
{
    static InternalCall<Ref<String>()> ic{GC_CALL("Internal_UserID()")};
    return ic();
}
bool GameCenterPlatform::Internal_Underage()
{
    static InternalCall<bool()> ic{GC_CALL("Internal_Underage()")};
    return ic();
}
Ref<ScriptObject> GameCenterPlatform::Internal_UserImage()
{
    static InternalCall<Ref<ScriptObject>()> ic{GC_CALL("Internal_UserImage()")};
    return ic();
}
void GameCenterPlatform::Internal_LoadFriends()
{
    static InternalCall<void()> ic{GC_CALL("Internal_LoadFriends()")};
    ic();
}
void GameCenterPlatform::Internal_LoadUsers(Ref<Array<Ref<String>>> userIDs)
{
    static InternalCall<void(const Array<Ref<String>>*)> ic{GC_CALL("Internal_LoadUsers(System.String[])")};
    ic(userIDs.Get());
}
void GameCenterPlatform::Internal_LoadAchievementDescriptions()
{
    static InternalCall<void()> ic{GC_CALL("Internal_LoadAchievementDescriptions()")};
    ic();
}
void GameCenterPlatform::Internal_LoadAchievements()
{
    static InternalCall<void()> ic{GC_CALL("Internal_LoadAchievements()")};
    ic();
}
void GameCenterPlatform::Internal_ReportProgress(Ref<String> id, double progress)
{
    static InternalCall<void(const String*, double)> ic{GC_CALL("Internal_ReportProgress(System.String,System.Double)")};
    ic(id.Get(), progress);
}
void GameCenterPlatform::Internal_ReportScore(int64_t score, Ref<String> category)
{
    static InternalCall<void(int64_t, const String*)> ic{GC_CALL("Internal_ReportScore(System.Int64,System.String)")};
    ic(score, category.Get());
}
void GameCenterPlatform::Internal_LoadScores(Ref<String> category)
{
    static InternalCall<void(const String*)> ic{GC_CALL("Internal_LoadScores(System.String)")};
    ic(category.Get());
}
void GameCenterPlatform::Internal_ShowAchievementsUI()
{
    static InternalCall<void()> ic{GC_CALL("Internal_ShowAchievementsUI()")};
    ic();
}
void GameCenterPlatform::Internal_ShowLeaderboardUI()
{
    static InternalCall<void()> ic{GC_CALL("Internal_ShowLeaderboardUI()")};
    ic();
}
void GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(Ref<String> leaderboardID, int32_t timeScope)
{
    static InternalCall<void(const String*, int32_t)> ic{GC_CALL("Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)")};
    ic(leaderboardID.Get(), timeScope);
}
void GameCenterPlatform::Internal_ResetAllAchievements()
{
    static InternalCall<void()> ic{GC_CALL("Internal_ResetAllAchievements()")};
    ic();
}
void GameCenterPlatform::Internal_ShowDefaultAchievementBanner(bool value)
{
    static InternalCall<void(bool)> ic{GC_CALL("Internal_ShowDefaultAchievementBanner(System.Boolean)")};
    ic(value);
}

GameCenterPlatform::Received& GameCenterPlatform::Results()
{
    static Received s_Received;
    return s_Received;
}

namespace
{
GameCenterPlatform::LocalUser& MadeLocalUser()
{
    GameCenterPlatform::Received& r = GameCenterPlatform::Results();
    if (!r.hasLocalUser)
    {
        r.localUser = {};
        r.localUser.userName = String::New("Uninitialized");
        r.localUser.userID = String::New(GameCenterPlatform::kDefaultUserID);
        r.hasLocalUser = true;
    }
    return r.localUser;
}
} // namespace

void GameCenterPlatform::PopulateLocalUser()
{
    LocalUser& user = MadeLocalUser();
    user.authenticated = Internal_Authenticated();
    user.userName = Internal_UserName();
    user.userID = Internal_UserID();
    user.underage = Internal_Underage();
    user.image = Internal_UserImage();
}

const GameCenterPlatform::LocalUser& GameCenterPlatform::get_localUser()
{
    LocalUser& user = MadeLocalUser();
    if (Internal_Authenticated() && ToUTF8(user.userID) == kDefaultUserID)
        PopulateLocalUser();
    return user;
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    PopulateLocalUser();
    // Only the sign-in callback is dropped once answered.
    std::function<void(bool)> callback = std::move(Results().authenticate);
    Results().authenticate = nullptr;
    RunCallback(callback, result == 1);
}
void GameCenterPlatform::FriendsCallbackWrapper(int32_t result) { RunCallback(Results().loadFriends, result == 1); }
void GameCenterPlatform::ClearFriends(int32_t size) { ResizeAnswerList(Results().friends, size); }
void GameCenterPlatform::SetFriends(Ref<GcUserProfileData> data, int32_t index) { StoreAnswer(Results().friends, index, data); }
void GameCenterPlatform::SetFriendImage(Ref<ScriptObject> texture, int32_t index) { SafeSetUserImage(Results().friends, texture, index); }
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result) { RunCallback(Results().loadFriends, result == 1); }
void GameCenterPlatform::ClearUsers(int32_t size) { ResizeAnswerList(Results().users, size); }
void GameCenterPlatform::SetUser(Ref<GcUserProfileData> data, int32_t index) { StoreAnswer(Results().users, index, data); }
void GameCenterPlatform::SetUserImage(Ref<ScriptObject> texture, int32_t index) { SafeSetUserImage(Results().users, texture, index); }
void GameCenterPlatform::SafeSetUserImage(UserProfiles list, Ref<ScriptObject> texture, int32_t index)
{
    if (!list || index < 0 || index >= list->Length())
    {
        Debug::Log("Invalid texture when setting user image");
        Debug::Log("Failed to set the user image: index out of range");
        return;
    }
    if ((*list)[index])
        (*list)[index]->image = texture;
}
void GameCenterPlatform::TriggerUsersCallbackWrapper() { RunCallback(Results().loadUsers, Results().users); }
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size) { ResizeAnswerList(Results().descriptions, size); }
void GameCenterPlatform::SetAchievementDescription(Ref<GcAchievementDescriptionData> data, int32_t index)
{
    if (!Results().descriptions)
        ThrowIndexOutOfRange();
    Results().descriptions->CheckIndex(index);
    (*Results().descriptions)[index] = data;
}
void GameCenterPlatform::SetAchievementDescriptionImage(Ref<ScriptObject> texture, int32_t index)
{
    const AchievementDescriptions& list = Results().descriptions;
    if (list && index >= 0 && index < list->Length() && (*list)[index])
        (*list)[index]->m_Image = texture;
}
void GameCenterPlatform::TriggerAchievementDescriptionCallback() { RunCallback(Results().loadDescriptions, Results().descriptions); }
void GameCenterPlatform::AchievementCallbackWrapper(Achievements result) { RunCallback(Results().loadAchievements, result); }
void GameCenterPlatform::ProgressCallbackWrapper(int32_t success) { RunCallback(Results().progress, success == 1); }
void GameCenterPlatform::ScoreCallbackWrapper(int32_t success) { RunCallback(Results().score, success == 1); }
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Scores result) { RunCallback(Results().loadScores, result); }
void GameCenterPlatform::LeaderboardCallbackWrapper(int32_t success) { RunCallback(Results().leaderboard, success == 1); }
void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result) { RunCallback(Results().reset, result == 1); }

GcLeaderboard::~GcLeaderboard()
{
    if (m_InternalLeaderboard)
        Dispose();
}

void GcLeaderboard::Internal_LoadScores(Ref<String> category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope)
{
    static InternalCall<void(GcLeaderboard*, const String*, int32_t, int32_t, int32_t, int32_t)> ic{
        GCLB_CALL("Internal_LoadScores(System.String,System.Int32,System.Int32,System.Int32,System.Int32)")};
    ic(this, category.Get(), from, count, playerScope, timeScope);
}
void GcLeaderboard::Internal_LoadScoresWithUsers(Ref<String> category, int32_t timeScope, Ref<Array<Ref<String>>> userIDs)
{
    static InternalCall<void(GcLeaderboard*, const String*, int32_t, const Array<Ref<String>>*)> ic{
        GCLB_CALL("Internal_LoadScoresWithUsers(System.String,System.Int32,System.String[])")};
    ic(this, category.Get(), timeScope, userIDs.Get());
}
bool GcLeaderboard::Loading()
{
    static InternalCall<bool(const GcLeaderboard*)> ic{GCLB_CALL("Loading()")};
    return ic(this);
}
void GcLeaderboard::Dispose()
{
    static InternalCall<void(GcLeaderboard*)> ic{GCLB_CALL("Dispose()")};
    ic(this);
}

void RegisterGameCenterClasses(ScriptImageBuilder& img)
{
    constexpr const char* ns = "OrvanEngine.SocialPlatforms.GameCenter";
    img.Class<GcUserProfileData>(ns, "GcUserProfileData")
        .Field("userName", &GcUserProfileData::userName)
        .Field("userID", &GcUserProfileData::userID)
        .Field("isFriend", &GcUserProfileData::isFriend)
        .Field("image", &GcUserProfileData::image);
    img.Class<GcAchievementDescriptionData>(ns, "GcAchievementDescriptionData")
        .Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier)
        .Field("m_Title", &GcAchievementDescriptionData::m_Title)
        .Field("m_Image", &GcAchievementDescriptionData::m_Image)
        .Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription)
        .Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription)
        .Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden)
        .Field("m_Points", &GcAchievementDescriptionData::m_Points);
    img.Class<GcAchievementData>(ns, "GcAchievementData")
        .Field("m_Identifier", &GcAchievementData::m_Identifier)
        .Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted)
        .Field("m_Completed", &GcAchievementData::m_Completed)
        .Field("m_Hidden", &GcAchievementData::m_Hidden)
        .Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate);
    img.Class<GcScoreData>(ns, "GcScoreData")
        .Field("m_Category", &GcScoreData::m_Category)
        .Field("m_ValueLow", &GcScoreData::m_ValueLow)
        .Field("m_ValueHigh", &GcScoreData::m_ValueHigh)
        .Field("m_Date", &GcScoreData::m_Date)
        .Field("m_FormattedValue", &GcScoreData::m_FormattedValue)
        .Field("m_PlayerID", &GcScoreData::m_PlayerID)
        .Field("m_Rank", &GcScoreData::m_Rank);
    using P = GameCenterPlatform;
    img.Class<P>(ns, "GameCenterPlatform")
        .StaticMethod("AuthenticateCallbackWrapper", &P::AuthenticateCallbackWrapper)
        .StaticMethod("PopulateLocalUser", &P::PopulateLocalUser)
        .StaticMethod("FriendsCallbackWrapper", &P::FriendsCallbackWrapper)
        .StaticMethod("ClearFriends", &P::ClearFriends)
        .StaticMethod("SetFriends", &P::SetFriends)
        .StaticMethod("SetFriendImage", &P::SetFriendImage)
        .StaticMethod("TriggerFriendsCallbackWrapper", &P::TriggerFriendsCallbackWrapper)
        .StaticMethod("ClearUsers", &P::ClearUsers)
        .StaticMethod("SetUser", &P::SetUser)
        .StaticMethod("SetUserImage", &P::SetUserImage)
        .StaticMethod("TriggerUsersCallbackWrapper", &P::TriggerUsersCallbackWrapper)
        .StaticMethod("SafeSetUserImage", &P::SafeSetUserImage)
        .StaticMethod("ClearAchievementDescriptions", &P::ClearAchievementDescriptions)
        .StaticMethod("SetAchievementDescription", &P::SetAchievementDescription)
        .StaticMethod("SetAchievementDescriptionImage", &P::SetAchievementDescriptionImage)
        .StaticMethod("TriggerAchievementDescriptionCallback", &P::TriggerAchievementDescriptionCallback)
        .StaticMethod("AchievementCallbackWrapper", &P::AchievementCallbackWrapper)
        .StaticMethod("ProgressCallbackWrapper", &P::ProgressCallbackWrapper)
        .StaticMethod("ScoreCallbackWrapper", &P::ScoreCallbackWrapper)
        .StaticMethod("ScoreLoaderCallbackWrapper", &P::ScoreLoaderCallbackWrapper)
        .StaticMethod("LeaderboardCallbackWrapper", &P::LeaderboardCallbackWrapper)
        .StaticMethod("TriggerResetAchievementCallback", &P::TriggerResetAchievementCallback);
    img.Class<GcLeaderboard>(ns, "GcLeaderboard")
        .Field("m_InternalLeaderboard", &GcLeaderboard::m_InternalLeaderboard, kScriptFieldPrivate)
        .Method("SetScores", &GcLeaderboard::SetScores)
        .Method("SetLocalScore", &GcLeaderboard::SetLocalScore)
        .Method("SetMaxRange", &GcLeaderboard::SetMaxRange)
        .Method("SetTitle", &GcLeaderboard::SetTitle);
}
} // namespace OrvanEngine::SocialPlatforms::GameCenter

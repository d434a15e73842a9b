// The engine side of OrvanEngine.SocialPlatforms.GameCenter: script strings and
// arrays become engine values and the game-service module does the work.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Player/GameCenter.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "ScriptApi/GameCenterPlatform.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;
using OrvanEngine::SocialPlatforms::GameCenter::GcLeaderboard;

// A null script string becomes an empty one, so the game-service module cannot tell the two apart.
std::string GcUTF8(const String* s) { return s ? s->ToUTF8() : std::string(); }

// Null entries are skipped: they name no player.
std::vector<std::string> GcIdentifiers(const Array<Ref<String>>* ids)
{
    // The result can be shorter than the array, so positions in the two need not match: "a", null,
    // "b" gives "a", "b". An empty string is not null and stays in.
    std::vector<std::string> out;
    // A null array gives the same empty list as an array without entries, and the callers still
    // pass that list on.
    if (ids)
        for (const Ref<String>& s : *ids)
            if (s)
                out.push_back(s->ToUTF8());
    return out;
}

// The length goes with the data, so a zero byte inside a player's name does not cut the text
// short.
Ref<String> GcBindingText(const std::string& s) { return ScriptingStringNewLength(s.data(), s.size()); }

// The script gets no result from this call; whether the player is signed in is asked separately
// through Authenticated.
void Authenticate() { GameCenterAuthenticate(); }
bool Authenticated() { return GameCenterAuthenticated(); }
Ref<String> UserName() { return GcBindingText(GameCenterUserName()); }
Ref<String> UserID() { return GcBindingText(GameCenterUserID()); }
bool Underage() { return GameCenterUnderage(); }
Ref<ScriptObject> UserImage() { return GameCenterUserImage(); }
void LoadFriends() { GameCenterLoadFriends(); }
// The identifiers are copied into engine strings before the call, so the module works on its own
// values and not on the script's array.
void LoadUsers(const Array<Ref<String>>* ids) { GameCenterLoadUsers(GcIdentifiers(ids)); }
void LoadAchievementDescriptions() { GameCenterLoadAchievementDescriptions(); }
void LoadAchievements() { GameCenterLoadAchievements(); }
// The progress is handed on as given, with no range check here.
void ReportProgress(const String* id, double progress) { GameCenterReportProgress(GcUTF8(id), progress); }
// The number comes first and the text second, the reverse of ReportProgress above; the script
// declaration has to keep the same order.
void ReportScore(int64_t score, const String* category) { GameCenterReportScore(score, GcUTF8(category)); }
void LoadScores(const String* category) { GameCenterLoadScores(GcUTF8(category)); }
void ShowAchievementsUI() { GameCenterShowAchievementsUI(); }
void ShowLeaderboardUI() { GameCenterShowLeaderboardUI(); }
// The time scope crosses as a plain integer that is not checked here, so the script's values and
// the module's must agree.
void ShowSpecificLeaderboardUI(const String* id, int32_t timeScope) { GameCenterShowSpecificLeaderboardUI(GcUTF8(id), timeScope); }
void ResetAllAchievements() { GameCenterResetAllAchievements(); }
void ShowDefaultAchievementBanner(bool value) { GameCenterShowDefaultAchievementBanner(value); }

// The last four parameters are all 32-bit integers, so swapping two of them would still compile;
// their order has to match the script declaration and the module's function.
void Leaderboard_LoadScores(GcLeaderboard* self, const String* category, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope)
{
    GameCenterLeaderboardLoadScores(self, GcUTF8(category), from, count, playerScope, timeScope);
}
// This variant names its players by identifier and so takes no range and no player scope, and its
// time scope stands before the list.
void Leaderboard_LoadScoresWithUsers(GcLeaderboard* self, const String* category, int32_t timeScope, const Array<Ref<String>>* ids)
{
    GameCenterLeaderboardLoadScoresWithUsers(self, GcUTF8(category), timeScope, GcIdentifiers(ids));
}
bool Leaderboard_Loading(const GcLeaderboard* self) { return GameCenterLeaderboardLoading(self); }
// The script object is passed on as it is; the binding itself frees nothing and clears no field of
// it.
void Leaderboard_Dispose(GcLeaderboard* self) { GameCenterLeaderboardDispose(self); }
} // namespace

void RegisterGameCenterBindings()
{
    using OrvanEngine::RegisterInternalCall;
// Adjacent string literals are joined by the compiler, so GC("Internal_UserID") becomes the type's
// full name, two colons and Internal_UserID. It works only with a literal argument.
#define GC(name) "OrvanEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name
    RegisterInternalCall(GC("Internal_Authenticate"), &Authenticate);
    RegisterInternalCall(GC("Internal_Authenticated"), &Authenticated);
    RegisterInternalCall(GC("Internal_UserName"), &UserName);
    RegisterInternalCall(GC("Internal_UserID"), &UserID);
    RegisterInternalCall(GC("Internal_Underage"), &Underage);
    RegisterInternalCall(GC("Internal_UserImage"), &UserImage);
    RegisterInternalCall(GC("Internal_LoadFriends"), &LoadFriends);
    RegisterInternalCall(GC("Internal_LoadUsers"), &LoadUsers);
    RegisterInternalCall(GC("Internal_LoadAchievementDescriptions"), &LoadAchievementDescriptions);
    RegisterInternalCall(GC("Internal_LoadAchievements"), &LoadAchievements);
    RegisterInternalCall(GC("Internal_ReportProgress"), &ReportProgress);
    RegisterInternalCall(GC("Internal_ReportScore"), &ReportScore);
    RegisterInternalCall(GC("Internal_LoadScores"), &LoadScores);
    RegisterInternalCall(GC("Internal_ShowAchievementsUI"), &ShowAchievementsUI);
    RegisterInternalCall(GC("Internal_ShowLeaderboardUI"), &ShowLeaderboardUI);
    RegisterInternalCall(GC("Internal_ShowSpecificLeaderboardUI"), &ShowSpecificLeaderboardUI);
    RegisterInternalCall(GC("Internal_ResetAllAchievements"), &ResetAllAchievements);
    RegisterInternalCall(GC("Internal_ShowDefaultAchievementBanner"), &ShowDefaultAchievementBanner);
#undef GC
// The leaderboard calls belong to a second script type and need their own prefix. Loading and
// Dispose are registered without the Internal_ that the other names carry.
#define GCLB(name) "OrvanEngine.SocialPlatforms.GameCenter.GcLeaderboard::" name
    RegisterInternalCall(GCLB("Internal_LoadScores"), &Leaderboard_LoadScores);
    RegisterInternalCall(GCLB("Internal_LoadScoresWithUsers"), &Leaderboard_LoadScoresWithUsers);
    RegisterInternalCall(GCLB("Loading"), &Leaderboard_Loading);
    RegisterInternalCall(GCLB("Dispose"), &Leaderboard_Dispose);
#undef GCLB
}

#pragma once
// The platform game service for script code (OrvanEngine.SocialPlatforms.GameCenter):
// sign-in, players and photos, achievements with their cache, progress, scores,
// leaderboards and the service's screens. Results reach script code as calls of
// GameCenterPlatform's static methods by name (or of a GcLeaderboard's methods),
// made at once or through a queue the player loop drains one entry per frame.
// Without a service (this platform's default) everything answers "unavailable".
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"

class Texture2D;
namespace OrvanEngine::SocialPlatforms::GameCenter
{
class GcLeaderboard;
}

void GameCenterAuthenticate();
bool GameCenterAuthenticated();
std::string GameCenterUserName();
std::string GameCenterUserID();
bool GameCenterUnderage();
// The stored image when signed in and one is stored, else a new 76 x 76 placeholder (stored).
OrvanEngine::Ref<OrvanEngine::ScriptObject> GameCenterUserImage();
void GameCenterLoadFriends();
void GameCenterLoadUsers(const std::vector<std::string>& identifiers);
void GameCenterLoadAchievementDescriptions();
void GameCenterLoadAchievements();
void GameCenterReportProgress(const std::string& identifier, double percent);
void GameCenterReportScore(int64_t score, const std::string& leaderboardID);
void GameCenterLoadScores(const std::string& leaderboardID);
void GameCenterShowAchievementsUI();
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const std::string& leaderboardID, int32_t timeScope);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);

// A script leaderboard's loads; its native companion is kept in the object.
using ScriptLeaderboard = OrvanEngine::SocialPlatforms::GameCenter::GcLeaderboard;
void GameCenterLeaderboardLoadScores(ScriptLeaderboard* self, const std::string& leaderboardID, int32_t from, int32_t count, int32_t playerScope,
                                     int32_t timeScope);
void GameCenterLeaderboardLoadScoresWithUsers(ScriptLeaderboard* self, const std::string& leaderboardID, int32_t timeScope,
                                              const std::vector<std::string>& identifiers);
bool GameCenterLeaderboardLoading(const ScriptLeaderboard* self);
void GameCenterLeaderboardDispose(ScriptLeaderboard* self);

// The callback queue: {method, value or none}; one delivered per frame, in order.
void QueueGameCenterCallback(const char* method, int32_t value);
void QueueGameCenterCallback(const char* method);
void DeliverGameCenterCallback();
size_t GameCenterQueuedCallbackCount();

// The engine texture behind the stored local user image (null when none).
Texture2D* GameCenterStoredUserImage();
// Forgets the service lookup, the state, the cache and the queue (tests; shutdown
// drops the script references it holds).
void ResetGameCenter();

// The player loop's delivery and the shutdown's release, when still empty.
void InstallGameServiceEngineServices();

#pragma once
// The game server's global ranking: fetched after each account log-in, checked
// where it enters (a JSON list of at most 100 rows, each a whole level and a
// player with an id of 1 to 64 characters; a name is cut to 32 and shown as
// typed, none shows the default name) and served to the rankings' second tab,
// where the row of the player's own account is the highlighted one. The friends'
// ranking is fetched once the friends' records arrive (a social log-in) for the
// ids the social kit gives, checked the same way; the first tab then shows the
// rows of those friends and the player's own, among the built-in rivals (a row
// of someone who is no friend is dropped). Before that it keeps the built-in rows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameHubListening.h"
#include "Game/Config/RankingTables.h"
#include "Game/Gameplay/Progress/LevelRanking.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MarketingKits.h"

namespace Game
{
class Player;
}

namespace Game::App
{
class RankingService : public std::enable_shared_from_this<RankingService>
{
public:
    static constexpr const char* kGlobalPathStart = "rankings/global/";
    static constexpr const char* kFriendsPathStart = "rankings/friends/";
    static constexpr const char* kLogPrefix = "Rankings: ";
    static constexpr size_t kMaxRows = 100, kMaxIdLength = 64, kMaxNameLength = 32;

    std::vector<RankingEntry> GlobalRows;
    bool HasGlobalRows = false;
    int32_t Fetches = 0;
    // The friends' rows as the server ranked them, and the friends they were asked for.
    std::vector<RankingEntry> FriendRows;
    std::vector<OrvanEngine::SocialKit::Friend> AskedFriends;
    bool HasFriendRows = false;
    int32_t FriendFetches = 0;
    // The highest level reported to the platform's leaderboard this run.
    int32_t LastReportedLevel = 0;
    // The first tab's rows at or above the player's level. A row the player passes is kept in the
    // record's known friend levels; one of those ahead again later climbed (gameplay event 103).
    OnlineRanking Climbs;

    static std::shared_ptr<RankingService>& Current();
    // Makes the service, subscribes it to the log-ins and serves its rows to the screens (once).
    static void Setup();
    static void ClearAll();
    void Subscribe();
    void Unsubscribe();
    void OnLoggedIn();
    // Starts the friends' ranking when the records arrived.
    void OnFriendRecordsLoaded(bool loaded);
    // Each level the player reaches goes to the platform's leaderboard once a run.
    void OnPlayerLevelledUp(Player* player, bool);
    // The friends' rows arrived: the climbs are looked for among them (the first tab's rows).
    void NoticeClimbs();

    // The rows of an answer; a row that breaks the rules is dropped with a warning, rows past the bound cut.
    static std::vector<RankingEntry> ReadGlobalAnswer(const JsonValue& answer) { return ReadAnswer(answer, "global"); }
    // `which` names the ranking in the warnings ("global", "friends'").
    static std::vector<RankingEntry> ReadAnswer(const JsonValue& answer, const std::string& which);
    // The path with the player's server environment as one percent-encoded segment.
    static std::string GlobalPath(const Player* player);
    // Replaces the rows only when the call succeeded; either way the rankings are told.
    OrvanEngine::Enumerator CreateGlobalFetch();
    // The player's shown name (the default name when unset) as one percent-encoded segment; empty without an account.
    static std::string FriendsPath(const Player* player);
    // Posts the mode and the ids; replaces the friends' rows only when the call succeeded.
    OrvanEngine::Enumerator CreateFriendsFetch(int32_t mode, std::vector<OrvanEngine::SocialKit::Friend> friends);
    // The kit's friends the server is asked for: ids of 1 to 64 characters, each once, the first 100 (names cut to 32);
    // one warning for each kind left out.
    static std::vector<OrvanEngine::SocialKit::Friend> AskableFriends(std::vector<OrvanEngine::SocialKit::Friend> kit);
    // The kit's friends (none: nothing asked), then the fetch; the rankings are told.
    OrvanEngine::Enumerator CreateFriendsRanking();
    // Tab 0: the friends' rows whose id is a friend's (named by the row, else by the friend's profile), the player's own
    // (the row of its account at this device's level, else added; without a name of the row's or the player's, the
    // social network's own name), and the built-in rivals, highest level first.
    static std::vector<RankedEntryRef> MergeRanking(const std::vector<RankingEntry>& rows, const std::vector<OrvanEngine::SocialKit::Friend>& friends,
                                                    const Player* player, const std::string& ownSocialName = std::string());

private:
    bool m_Subscribed = false;
    Game::GameHubListening m_GameHub;
};

// Tab 0: the built-in rows; tab 1: the server's global rows once fetched (the built-in ones before).
class ServerRankingSource final : public IRankingSource
{
public:
    bool IsReady() override { return true; }
    const std::vector<RankedEntryRef>& GetEntries(int32_t tab) override;
    int32_t GetPlayerIndex(int32_t tab, Player* player) override;
    void Reload() override;
    // The global rows ranked in order, the player's own account's row highlighted.
    static std::vector<RankedEntryRef> BuildGlobal(const std::vector<RankingEntry>& rows, const Player* player);

private:
    BuiltInRankingSource m_BuiltIn;
    std::vector<RankedEntryRef> m_Global;
    int32_t m_BuiltFrom = -1;
    std::vector<RankedEntryRef> m_Friends;
    int32_t m_FriendsBuiltFrom = -1;
};
} // namespace Game::App

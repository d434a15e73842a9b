#pragma once
// The platform's game service (players, achievements, scores, leaderboards and
// its own screens), reached the way an optional framework is: looked up once at
// run time. This platform has none, so by default the lookup finds nothing and
// every caller takes its "service unavailable" path; a test (or a tool) installs
// a service of its own before the first lookup.
//
// Completion handlers may run on any thread the service chooses, at once or later.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pal
{
    class ViewController;

    struct GameServiceError
    {
        std::string description;
    };
    // Null: no error.
    using GsError = std::shared_ptr<const GameServiceError>;

    // A picture the service hands out: its size in points and its PNG form.
    struct GsImage
    {
        double width = 0, height = 0;
        std::vector<uint8_t> png;
    };
    using GsImagePtr = std::shared_ptr<const GsImage>;

    struct GsPlayer
    {
        std::string playerID;
        std::optional<std::string> alias;
        bool isFriend = false;   // what older systems answer themselves
        bool underage = false;
    };
    using GsPlayerPtr = std::shared_ptr<const GsPlayer>;

    // Mutable, shared: the engine keeps these in its cache and reports them again.
    struct GsAchievement
    {
        std::string identifier;
        double percentComplete = 0;
        bool completed = false;
        bool hidden = false;
        double lastReportedDate = 0;   // seconds since 1970-01-01
        bool showsCompletionBanner = false;
    };
    using GsAchievementPtr = std::shared_ptr<GsAchievement>;

    struct GsAchievementDescription
    {
        std::string identifier, title, achievedDescription, unachievedDescription;
        bool hidden = false;
        int32_t maximumPoints = 0;
    };
    using GsAchievementDescriptionPtr = std::shared_ptr<const GsAchievementDescription>;

    struct GsScore
    {
        std::string leaderboardID;
        int64_t value = 0;
        double date = 0;               // seconds since 1970-01-01
        std::string formattedValue;
        std::string playerID;
        int32_t rank = 0;
    };

    // A leaderboard query: filled in by the engine, loaded by the service.
    struct GsLeaderboard
    {
        std::string identifier;
        int32_t timeScope = 0;         // 0 today, 1 week, 2 all time
        int32_t playerScope = 0;       // 0 global, 1 friends
        int32_t rangeLocation = 1, rangeLength = 25;
        std::vector<std::string> playerIDs;   // empty: every player
        // Results, set by the service when a load completes.
        bool loading = false;
        std::vector<GsScore> scores;
        std::optional<GsScore> localPlayerScore;
        uint32_t maxRange = 0;
        std::string title;
    };
    using GsLeaderboardPtr = std::shared_ptr<GsLeaderboard>;

    // The service's own screen (sign-in, achievements, leaderboards); shown from
    // the application's root view controller, it tells its delegate when done.
    class GsViewController;

    class GameService
    {
    public:
        virtual ~GameService() = default;

        // Which newer operations this service answers; callers fall back otherwise.
        virtual bool HasAuthenticateHandler() const { return true; }
        virtual bool CanLoadFriendPlayers() const { return true; }
        virtual bool CanLoadPlayersForIdentifiers() const { return true; }
        virtual bool HasBatchScoreReport() const { return true; }

        // The local player.
        virtual bool IsAuthenticated() const = 0;
        virtual GsPlayerPtr LocalPlayer() const = 0;
        // The handler may be called again later (each sign-in change).
        using AuthenticateHandler = std::function<void(std::shared_ptr<GsViewController> viewController, GsError error)>;
        virtual void SetAuthenticateHandler(AuthenticateHandler handler) = 0;
        virtual void AuthenticateWithCompletion(std::function<void(GsError)> completion) = 0;

        // Players and photos.
        virtual void LoadFriendPlayers(std::function<void(std::vector<GsPlayerPtr>, GsError)> completion) = 0;
        virtual void LoadFriendIdentifiers(std::function<void(std::vector<std::string>, GsError)> completion) = 0;
        virtual void LoadPlayers(const std::vector<std::string>& identifiers, std::function<void(std::vector<GsPlayerPtr>, GsError)> completion) = 0;
        // size 0 small, 1 normal
        virtual void LoadPhoto(const GsPlayerPtr& player, int size, std::function<void(GsImagePtr, GsError)> completion) = 0;

        // Achievements.
        virtual void LoadAchievementDescriptions(std::function<void(std::vector<GsAchievementDescriptionPtr>, GsError)> completion) = 0;
        virtual void LoadAchievementImage(const GsAchievementDescriptionPtr& description, std::function<void(GsImagePtr, GsError)> completion) = 0;
        virtual void LoadAchievements(std::function<void(std::vector<GsAchievementPtr>, GsError)> completion) = 0;
        // May throw a GameServiceException while sending.
        virtual void ReportAchievement(const GsAchievementPtr& achievement, std::function<void(GsError)> completion) = 0;
        virtual void ResetAchievements(std::function<void(GsError)> completion) = 0;

        // Scores and leaderboards.
        virtual void ReportScores(const std::vector<GsScore>& scores, std::function<void(GsError)> completion) = 0;
        virtual void ReportScore(const GsScore& score, std::function<void(GsError)> completion) = 0;
        virtual void LoadScores(const GsLeaderboardPtr& leaderboard, std::function<void(std::vector<GsScore>, GsError)> completion) = 0;

        // The service's screen on a view state (0 leaderboards, 1 achievements).
        virtual std::shared_ptr<GsViewController> CreateGameCenterViewController(int viewState) = 0;
    };

    class GsViewController
    {
    public:
        explicit GsViewController(int state = -1) : viewState(state) {}
        virtual ~GsViewController() = default;
        // The shell's presentation of it (a stand-in for the platform's view controller).
        std::shared_ptr<ViewController> controller;
        int viewState;
        // Set by whoever shows it; called by the screen when the player closes it.
        std::function<void()> didFinish;
    };

    // What a service throws from inside a report.
    struct GameServiceException
    {
        std::string reason;
    };

    // The service, looked up once per process on first call: null when the
    // platform has none (the default here).
    GameService* LoadGameService();
    // Installs the service the next lookups find (tests); null puts the platform's
    // answer back. The service must outlive its use.
    void SetGameServiceForTesting(GameService* service);
}

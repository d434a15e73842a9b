#pragma once
// An in-memory game service: players with photos, achievements with images,
// leaderboards with scores, and what was reported to it. Completions run at once,
// or wait in a list until the test releases them (in any order), so callers can be
// driven through every interleaving; failures are injected per operation.
#include <map>
#include <mutex>
#include <set>

#include "Platform/GameService/GameService.h"

namespace pal
{
    class FakeGameService : public GameService
    {
    public:
        FakeGameService();

        // ---- What the service holds (set by the test) ----
        bool authenticated = false;
        GsPlayer localPlayer;
        std::vector<std::string> friendIDs;
        std::map<std::string, GsPlayer> players;           // by identifier
        std::map<std::string, GsImagePtr> photos;          // absent: the load answers an error
        std::vector<GsAchievementPtr> achievements;
        std::vector<GsAchievementDescriptionPtr> descriptions;
        std::map<std::string, GsImagePtr> achievementImages;
        struct Board
        {
            std::string title;
            std::vector<GsScore> scores;                  // in rank order
        };
        std::map<std::string, Board> boards;

        // Capabilities (the older system's paths when false).
        bool authenticateHandler = true, friendPlayers = true, playersForIdentifiers = true, batchScoreReport = true;
        // Sign-in: a handler set (or the older call) signs in at once with this answer,
        // showing the sign-in screen first when signInScreen is set.
        bool signInSucceeds = true;
        bool signInScreen = false;
        // Operations named here answer with this error text ("LoadAchievements", "LoadPhoto", ...).
        std::map<std::string, std::string> failures;
        // The next achievement report throws.
        bool throwOnReport = false;
        // Completions wait in the pending list instead of running at once.
        bool deferCompletions = false;

        // ---- What reached the service ----
        std::vector<GsAchievement> reportedAchievements;   // copies at the time of the report
        std::vector<GsScore> reportedScores;
        std::vector<std::string> calls;                     // operation names, in order
        std::vector<std::shared_ptr<GsViewController>> screens;
        int resets = 0;

        // ---- Driving the service ----
        size_t PendingCount() const;
        // Runs the pending completion at that position (0 the oldest); false when none.
        bool RunPending(size_t index = 0);
        void RunAllPending();
        // Finishes the sign-in the screen was shown for (the handler again, without a screen).
        void FinishSignIn(bool success);
        // The player closes the screen.
        void CloseScreen(const std::shared_ptr<GsViewController>& screen);
        // A new player for the tables above.
        void AddPlayer(const std::string& id, const std::string& alias, bool isFriend, bool withPhoto);

        // ---- GameService ----
        bool HasAuthenticateHandler() const override { return authenticateHandler; }
        bool CanLoadFriendPlayers() const override { return friendPlayers; }
        bool CanLoadPlayersForIdentifiers() const override { return playersForIdentifiers; }
        bool HasBatchScoreReport() const override { return batchScoreReport; }
        bool IsAuthenticated() const override { return authenticated; }
        GsPlayerPtr LocalPlayer() const override;
        void SetAuthenticateHandler(AuthenticateHandler handler) override;
        void AuthenticateWithCompletion(std::function<void(GsError)> completion) override;
        void LoadFriendPlayers(std::function<void(std::vector<GsPlayerPtr>, GsError)> completion) override;
        void LoadFriendIdentifiers(std::function<void(std::vector<std::string>, GsError)> completion) override;
        void LoadPlayers(const std::vector<std::string>& identifiers, std::function<void(std::vector<GsPlayerPtr>, GsError)> completion) override;
        void LoadPhoto(const GsPlayerPtr& player, int size, std::function<void(GsImagePtr, GsError)> completion) override;
        void LoadAchievementDescriptions(std::function<void(std::vector<GsAchievementDescriptionPtr>, GsError)> completion) override;
        void LoadAchievementImage(const GsAchievementDescriptionPtr& description, std::function<void(GsImagePtr, GsError)> completion) override;
        void LoadAchievements(std::function<void(std::vector<GsAchievementPtr>, GsError)> completion) override;
        void ReportAchievement(const GsAchievementPtr& achievement, std::function<void(GsError)> completion) override;
        void ResetAchievements(std::function<void(GsError)> completion) override;
        void ReportScores(const std::vector<GsScore>& scores, std::function<void(GsError)> completion) override;
        void ReportScore(const GsScore& score, std::function<void(GsError)> completion) override;
        void LoadScores(const GsLeaderboardPtr& leaderboard, std::function<void(std::vector<GsScore>, GsError)> completion) override;
        std::shared_ptr<GsViewController> CreateGameCenterViewController(int viewState) override;

        // A small PNG of the size (a fixture for photos and images).
        static GsImagePtr MakeImage(int width, int height);

    private:
        GsError Failure(const char* operation);
        void Deliver(std::function<void()> completion);
        void SignIn();

        mutable std::recursive_mutex m_Mutex;
        std::vector<std::function<void()>> m_Pending;
        AuthenticateHandler m_Handler;
    };
}

#pragma once
// The game's side of the social network's kit: it initialises the kit, refreshes a
// session kept from an earlier run at start, logs the player in with read
// permissions and out again, and decides whether the player counts as connected.
// Connected, it reads the own profile and the friends (SocialProfiles checks the
// answers), asks the game server which friends play and fetches their pictures.
// One per run, made with the app services and kept in their registry; the screens
// reach it as their ISocialConnection. The kit answers between frames, so every
// wait is a routine on the app services' routine host.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class SocialManager final : public ISocialConnection, public std::enable_shared_from_this<SocialManager>
{
public:
    // The two read permissions, the locale the kit is started in and the analytics texts.
    static constexpr const char* kPublicProfile = "public_profile";
    static constexpr const char* kUserFriends = "user_friends";
    static constexpr const char* kLocale = "en_US";
    static constexpr const char* kCategory = "social_network";
    static constexpr const char* kLoginStarted = "login_started";
    static constexpr const char* kLoginFailed = "login_failed";
    static constexpr const char* kLoggedOut = "logged_out";
    // The own row's id while no social profile is read.
    static constexpr const char* kLocalId = "player";

    SocialManager();

    // Whoever waits for the result of a log-in the player asked for (the connect reward,
    // the analytics) hears here whether an account is connected after it.
    static Event<bool>& LoginResult();
    static void ReportLoginResult(bool connected) { LoginResult().Raise(connected); }

    // The build's switches: the kit is in the build; a showcase build never starts it.
    static bool SocialEnabled();

    // Starts the kit (its answer comes between frames).
    void Awake();
    // Waits for the player and the kit, refreshes a kept session, then loads the social data. Once a run.
    OrvanEngine::Enumerator CreateStartRoutine();
    // The log-in the player asked for from `source` (a short label of the screen).
    OrvanEngine::Enumerator Login(const std::string& source);
    void Logout(const std::string& source);
    bool IsConnected();

    // ISocialConnection: the screens' face.
    bool IsDisconnected() override;
    // Runs Login on the routine host; the callback hears whether an account is connected after it.
    void Connect(const std::string& source, ResultCallback onResult) override;
    std::vector<OrvanEngine::Ref<Core::SocialProfile>> GetFriendProfiles() override;
    OrvanEngine::Ref<Core::SocialProfile> GetOwnProfile() override;
    void ShowAvatars(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars, const std::vector<RankedEntryRef>& entries) override;
    void ShowAvatars(const std::vector<OrvanEngine::Ref<AvatarImage>>& avatars,
                     const std::vector<OrvanEngine::Ref<Core::SocialProfile>>& friends) override;

    // The rows of the friends' list: the built-in rivals and the own row, rebuilt after each load.
    const std::vector<RankedEntryRef>& Entries() const { return m_Entries; }
    // The server's ranking rows joined with the profiles: rows of strangers are dropped, the own
    // row added when the server left it out, the built-in rivals after them.
    void MergeRanking(std::vector<RankedEntryRef> rows);
    RankedEntryRef GetEntry(size_t index);
    RankedEntryRef GetOwnEntry();
    OrvanEngine::Ref<Core::SocialProfile> FindProfileByRecordId(const std::string& serverId) const;
    const std::shared_ptr<App::SocialProfiles>& Profiles() const { return m_Profiles; }
    bool IsReady() const { return m_IsReady; }
    const std::optional<bool>& InitState() const { return m_InitState; }
    const std::optional<bool>& LoginState() const { return m_LoginState; }
    const std::vector<std::string>& Permissions() const { return m_Permissions; }

    // The console's and the tests' face: the kit's scripted graph answers (friends: one profile a
    // name, ids "friend-1", "friend-2", ...); connected, the social data is read again.
    void SetFriends(const std::vector<std::string>& names);
    void SetGraphAnswer(const std::string& path, std::string raw);
    int32_t PictureRequests = 0;
    int32_t FriendPictureRequests = 0;
    int32_t FriendPicturesAsked = 0;

    // A log-in reached while the account is active on the game server waits this long (real time) for the
    // friends' records, so its result lists only those who play; past it, or with no account active,
    // it ends without them and the records, when they come, tell the rankings.
    static constexpr float kRecordsHoldSeconds = 5.0f;
    // Whether the game server can be asked now: the account active and the session synced.
    std::function<bool()> RecordsReachable;

private:
    void OnInitComplete();
    void OnLoginAnswer(bool cancelled, const std::optional<std::string>& error);
    void Report(const std::string& action, const std::string& label) const;
    void ResetFriends();
    void RebuildEntries();
    void AddOwnEntry();
    // The core hub's word that the rows changed (false: the friends' list, not the global ranking).
    void TellFriendsChanged() const;
    void StartRecords();
    void StartPictures(std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles,
                       std::function<void(size_t, const OrvanEngine::Ref<OrvanEngine::Texture2D>&)> shown);
    // Runs the waiting picture requests in turn; `running` lives while it does.
    static OrvanEngine::Enumerator PicturesRoutine(std::weak_ptr<SocialManager> weak, std::shared_ptr<int> running);
    static OrvanEngine::Enumerator StartRoutine(std::weak_ptr<SocialManager> weak);
    static OrvanEngine::Enumerator LoginRoutine(std::weak_ptr<SocialManager> weak, std::string source);
    static OrvanEngine::Enumerator SocialDataRoutine(std::weak_ptr<SocialManager> weak);
    static OrvanEngine::Enumerator ConnectRoutine(std::weak_ptr<SocialManager> weak, std::string source, ResultCallback onResult);

    std::vector<RankedEntryRef> m_Entries;
    std::vector<std::string> m_Permissions;
    std::optional<bool> m_InitState, m_LoginState;
    std::shared_ptr<App::SocialProfiles> m_Profiles;
    bool m_IsReady = false;
    // Log-in routines between their ask and their end.
    int32_t m_LoginsRunning = 0;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_RecordsRoutine;
    // Picture requests wait their turn: a screen's request never stops another's still open below it.
    struct PictureJob
    {
        std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles;
        std::function<void(size_t, const OrvanEngine::Ref<OrvanEngine::Texture2D>&)> shown;
    };
    static constexpr size_t kMaxWaitingPictureJobs = 16;
    std::deque<PictureJob> m_PictureJobs;
    std::weak_ptr<int> m_PicturesRunning;
};
} // namespace Game

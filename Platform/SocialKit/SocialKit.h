#pragma once
// The social network kit: its initialisation, the session (log-in with read
// permissions, log-out, token refresh), app-event logging and graph queries (the
// signed-in user's profile, the friends who play). No such service is reachable
// here: the stand-in records every call in order (the test face), writes one line
// per call to the platform log and answers with scripted outcomes, set in code or
// read from a JSON fixture file. Initialisation, log-in and refresh answer a frame
// later, as the network's handlers arrive between frames; graph queries at once.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pal
{
class SocialKit
{
public:
    static SocialKit& Shared();

    void LogPurchase(float amount, const std::string& currency);
    // No value to sum; the parameters as texts.
    void LogAppEvent(const std::string& name, const std::map<std::string, std::string>& parameters);

    // A friend who plays, as the game asks the server about one.
    struct Friend
    {
        std::string id;
        std::string name;
    };

    // What a graph query answers: an error text (none when it succeeded), the answer's
    // raw JSON text, and whether the user cancelled. The game reads the text itself.
    struct GraphResult
    {
        std::optional<std::string> error;
        std::string raw;
        bool cancelled = false;
    };
    // The query paths the stand-in knows: the signed-in user and the friends who play.
    static constexpr const char* kOwnProfilePath = "me";
    static constexpr const char* kFriendsPath = "me/friends";
    // The scripted answer of a path (its part before any '?'). Unscripted, "me" answers a
    // fixed user, "me/friends" an empty list, any other path an error.
    void SetGraphAnswer(const std::string& path, GraphResult result) { m_Graph[path] = std::move(result); }
    // A GET of the path: the call "graph PATH" (the part before any '?').
    GraphResult Graph(const std::string& path);
    // The same GET answered as the network does: the handler runs once, at the next delivery.
    void Graph(const std::string& path, std::function<void(const GraphResult&)> handler);

    // Profile pictures, as the network's picture query answers them: a fixture's "pictures" names
    // a PNG file beside it for a profile id (checked as it is read: at most kMaxPictures files of
    // at most kMaxPictureBytes, each a PNG whose header declares 1 to kMaxPictureSide pixels a side).
    static constexpr size_t kMaxPictures = 16;
    static constexpr size_t kMaxPictureBytes = size_t{1} << 20;
    static constexpr unsigned kMaxPictureSide = 1024;
    bool HasPicture(const std::string& id) const { return m_Pictures.count(id) != 0; }
    // The call "graph ID/picture"; the handler runs once, at the next delivery, with the PNG's
    // bytes in `raw`, or an error when the kit holds no picture of that id.
    void Picture(const std::string& id, std::function<void(const GraphResult&)> handler);

    // ---- Initialisation and the session ----
    using Result = GraphResult;
    using ResultHandler = std::function<void(const Result&)>;
    enum class Outcome
    {
        Success,
        Cancelled,
        Failed,
    };
    // What the stand-in answers; a fixture file sets every field.
    struct Script
    {
        // The settings' application ids, which the app entry index selects from.
        std::vector<std::string> appIds{"orvan-live", "orvan-test"};
        bool initialises = true;
        // A session kept from an earlier run.
        bool session = false;
        Outcome login = Outcome::Success;
        Outcome refresh = Outcome::Success;
        // What a granted log-in or refresh answers as the session's access token.
        std::string accessToken = "stand-in-access-token";
    };
    void SetScript(Script script);
    const Script& GetScript() const { return m_Script; }
    // Reads a fixture file into the script, the graph answers and the pictures (files named
    // beside it); on a refused file (its message names the file and the field) nothing changes.
    std::optional<std::string> LoadFixture(const std::string& path);
    std::optional<std::string> LoadFixtureText(const std::string& text, const std::string& name);

    bool IsInitialized() const { return m_Initialized; }
    // An index past the list keeps the entry selected before.
    void SelectAppEntry(size_t index);
    std::string AppId() const;
    // The completion runs once, at the next delivery.
    void Init(const std::string& appId, bool logging, const std::string& locale, std::function<void()> onComplete);
    void ActivateApp();
    bool IsLoggedIn() const { return m_LoggedIn; }
    // The handler runs once, at the next delivery; a success opens the session then.
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultHandler handler);
    // Drops the session at once.
    void LogOut();
    // The handler runs once, at the next delivery; a failure drops the session.
    void RefreshAccessToken(ResultHandler handler);
    // Runs the answers of the calls made before it, in their order; answers to calls made
    // by those handlers wait for the next. The frame loop calls it at each frame's start.
    void DeliverAnswers();
    size_t PendingAnswers() const { return m_Pending.size(); }

    // "purchase 1.99 EUR", "event NAME k=v,...", "graph me/friends", "select 1",
    // "init ID logging=0 locale=en_US", "activate", "login PERM,PERM", "logout", "refresh".
    // The last kMaxCalls calls, oldest first: the game runs with the stand-in for a whole session.
    static constexpr size_t kMaxCalls = 256;
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Reset()
    {
        m_Calls.clear();
        m_Graph.clear();
        m_Pictures.clear();
        m_Pending.clear();
        m_Script = Script();
        m_AppEntry = 0;
        m_Initialized = false;
        m_LoggedIn = false;
    }

private:
    // `logged` stands in for a call whose text must not reach the log.
    void Note(std::string call, const char* logged = nullptr);
    std::vector<std::string> m_Calls;
    std::map<std::string, GraphResult> m_Graph;
    std::map<std::string, std::string> m_Pictures;
    std::vector<std::function<void()>> m_Pending;
    Script m_Script;
    size_t m_AppEntry = 0;
    bool m_Initialized = false;
    bool m_LoggedIn = false;
};
} // namespace pal

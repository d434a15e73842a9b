#pragma once
// The social network kit's app-event logging and its graph queries (the signed-in
// user's profile, the friends who play). No such service is reachable here: the
// stand-in records every call in order (the test face) and writes one line per
// call to the platform log; the graph answers are the scripted ones.
#include <cstddef>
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

    // "purchase 1.99 EUR", "event NAME k=v,...", "graph me/friends".
    // The last kMaxCalls calls, oldest first: the game runs with the stand-in for a whole session.
    static constexpr size_t kMaxCalls = 256;
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Reset()
    {
        m_Calls.clear();
        m_Graph.clear();
    }

private:
    // `logged` stands in for a call whose text must not reach the log.
    void Note(std::string call, const char* logged = nullptr);
    std::vector<std::string> m_Calls;
    std::map<std::string, GraphResult> m_Graph;
};
} // namespace pal

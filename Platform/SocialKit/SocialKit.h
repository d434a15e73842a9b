#pragma once
// The social network kit's app-event logging and the signed-in user's friends
// who play. No such service is reachable here: the stand-in records every call
// in order (the test face) and writes one line per call to the platform log;
// the friends are the scripted ones.
#include <cstddef>
#include <map>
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

    struct Friend
    {
        std::string id;
        std::string name;
    };
    // The scripted outcome of the next friends' asks (none at start).
    void SetFriends(std::vector<Friend> friends) { m_Friends = std::move(friends); }
    // The friends who play, in the kit's order: the call "friends N".
    std::vector<Friend> Friends();

    // "purchase 1.99 EUR", "event NAME k=v,...", "friends 2".
    // The last kMaxCalls calls, oldest first: the game runs with the stand-in for a whole session.
    static constexpr size_t kMaxCalls = 256;
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Reset()
    {
        m_Calls.clear();
        m_Friends.clear();
    }

private:
    // `logged` stands in for a call whose text must not reach the log.
    void Note(std::string call, const char* logged = nullptr);
    std::vector<std::string> m_Calls;
    std::vector<Friend> m_Friends;
};
} // namespace pal

#pragma once
// The social network kit's app-event logging. No such service is reachable
// here: the stand-in records every call in order (the test face) and writes
// one line per call to the platform log.
#include <cstddef>
#include <map>
#include <string>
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

    // "purchase 1.99 EUR", "event NAME k=v,...".
    // The last kMaxCalls calls, oldest first: the game runs with the stand-in for a whole session.
    static constexpr size_t kMaxCalls = 256;
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Reset() { m_Calls.clear(); }

private:
    // `logged` stands in for a call whose text must not reach the log.
    void Note(std::string call, const char* logged = nullptr);
    std::vector<std::string> m_Calls;
};
} // namespace pal

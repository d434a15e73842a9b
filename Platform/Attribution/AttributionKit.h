#pragma once
// The install-attribution kit. No such service is reachable here: the stand-in
// records the latest calls in order (the test face) and writes one line per call to
// the platform log. The developer key is recorded only as set or not, the user id is never logged.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace pal
{
class AttributionKit
{
public:
    static AttributionKit& Shared();

    void SetDebug(bool on);
    void SetDevKey(const std::string& key);
    void SetCustomerUserId(const std::string& id);
    void SetAppId(const std::string& id);
    void InstallConversionDataCallbacks();
    void TrackAppLaunch();
    void TrackRichEvent(const std::string& name, const std::map<std::string, std::string>& values);

    // "debug on", "key set", "user acc-1", "app id x", "callbacks", "launch", "event NAME k=v,...".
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

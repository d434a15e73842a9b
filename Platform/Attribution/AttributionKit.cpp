/*
 * Turns each call into a short text and passes it to Note, which writes a log line and appends the
 * text to a bounded list. What is recorded and what is logged can differ, and that is how the user
 * id stays out of the log.
 */
#include "Platform/Attribution/AttributionKit.h"

#include <cstdio>

namespace pal
{
AttributionKit& AttributionKit::Shared()
{
    static AttributionKit kit;
    return kit;
}

void AttributionKit::Note(std::string call, const char* logged)
{
    std::fprintf(stderr, "Attribution kit: %s\n", logged ? logged : call.c_str());
    // At 256 entries the oldest goes before the new one is added, so the list never exceeds the
    // cap.
    if (m_Calls.size() >= kMaxCalls)
        m_Calls.erase(m_Calls.begin());
    m_Calls.push_back(std::move(call));
}

void AttributionKit::SetDebug(bool on) { Note(on ? "debug on" : "debug off"); }
void AttributionKit::SetDevKey(const std::string& key) { Note(key.empty() ? "key empty" : "key set"); }
void AttributionKit::SetCustomerUserId(const std::string& id) { Note("user " + id, "user set"); }
void AttributionKit::SetAppId(const std::string& id) { Note("app id " + id); }
void AttributionKit::InstallConversionDataCallbacks() { Note("callbacks"); }
void AttributionKit::TrackAppLaunch() { Note("launch"); }
void AttributionKit::TrackRichEvent(const std::string& name, const std::map<std::string, std::string>& values)
{
    std::string call = "event " + name;
    const char* separator = " ";
    // The map iterates in key order, whatever order the caller filled it in: b=2 and a=1 under the
    // name buy give "event buy a=1,b=2", and no values give just "event buy".
    for (const auto& [key, value] : values)
    {
        call += separator + key + "=" + value;
        separator = ",";
    }
    Note(std::move(call));
}
} // namespace pal

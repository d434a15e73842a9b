#pragma once
// An analytics event: a JSON message stamped when it is queued and serialized to one line,
// bare under protocol 0, inside a typed envelope under later protocols.
#include <cstdint>
#include <string>

#include "Runtime/Analytics/JsonValueRef.h"

namespace OrvanEngine::CloudWebService
{
enum CloudServiceEventFlags : uint32_t
{
    kEventCloseBlockFlag = 1,   // the block closes once the event is in it
    kEventSaveBlockFlag = 2,    // the block is saved at once
};

class CloudServiceEvent
{
public:
    CloudServiceEvent(const char* name, uint32_t priority);
    virtual ~CloudServiceEvent() = default;
    CloudServiceEvent(const CloudServiceEvent&) = delete;
    CloudServiceEvent& operator=(const CloudServiceEvent&) = delete;

    // Runs at serialization so that a kind of event can add members late.
    virtual void AppendFields() {}

    void SetTimestamp(uint64_t milliseconds) { m_Message.AddUInt64Member("ts", milliseconds); }
    void Serialize(std::string& out, uint32_t protocolVersion, const char* prefix);

    const std::string& GetName() const { return m_Name; }
    uint32_t GetPriority() const { return m_Priority; }
    JsonValueRef& Message() { return m_Message; }

private:
    std::string m_Name;
    JsonDocument m_Document;   // its root is the envelope
    JsonValue m_MessageValue;
    JsonValueRef m_Message;
    uint32_t m_Priority;
};

// The session header the client fills once per queue start; optional members are written
// only when not empty.
struct SessionHeader
{
    std::string appid;
    std::string userid;
    uint64_t sessionid = 0;
    std::string platform;
    std::string sdkVersion;
    bool debugDevice = false;
    std::string clouduserid;
    std::string cloudprojectid;
    std::string organizationid;
    std::string localprojectid;
    std::string machineid;
    std::string deviceid;
    std::string licenseHash;

    static std::string ToJsonText(const SessionHeader& header);
};
}

#pragma once
// A custom event: a name and a flat set of typed parameters, each charged to a
// size counter; the first value of a name wins, the charge stays either way.
#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/Analytics/CloudServiceEvent.h"

namespace OrvanEngine::Analytics
{
class UserCustomEvent : public CloudWebService::CloudServiceEvent
{
public:
    explicit UserCustomEvent(const char* name);

    bool AddString(const char* name, const char* text);
    bool AddInt32(const char* name, int32_t value);
    bool AddUInt32(const char* name, uint32_t value);
    bool AddInt64(const char* name, int64_t value);
    bool AddUInt64(const char* name, uint64_t value);
    bool AddBool(const char* name, bool value);
    bool AddDouble(const char* name, double value);

    // Moves the parameters into the message as "custom_params" (none: no member).
    void AppendFields() override;

    uint32_t GetParameterCount() const;
    uint64_t GetSizeCounter() const { return m_SizeCounter; }
    const std::string& GetEventName() const { return m_EventName; }
    // A new event with this one's name and a copy of its parameters: what is
    // queued, so that the script's event stays whole and may be sent again.
    std::unique_ptr<UserCustomEvent> CopyForSending() const;

private:
    void Charge(const char* name, uint64_t valueBytes);

    std::string m_EventName;
    CloudWebService::JsonValue m_Params;
    CloudWebService::JsonValueRef m_ParamsRef;
    uint64_t m_SizeCounter = 0;
};
} // namespace OrvanEngine::Analytics

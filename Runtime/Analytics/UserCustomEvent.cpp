/*
 * Builds a custom event as JSON. The constructor writes the name into the message, each Add method
 * charges a size counter and then hands one typed value to the parameter object, and AppendFields
 * attaches that object if it has members. CopyForSending makes a second event with its own
 * document and the same counter.
 */
#include "Runtime/Analytics/UserCustomEvent.h"

#include <cstring>

namespace OrvanEngine::Analytics
{
UserCustomEvent::UserCustomEvent(const char* name)
    : CloudServiceEvent("custom", 0), m_EventName(name ? name : ""), m_Params(rapidjson::kObjectType), m_ParamsRef(Message(), &m_Params)
{
    Message().AddStringMember("name", m_EventName);
}

void UserCustomEvent::Charge(const char* name, uint64_t valueBytes)
{
    m_SizeCounter += (name ? std::strlen(name) : 0) + valueBytes;
}

bool UserCustomEvent::AddString(const char* name, const char* text)
{
    // Text counts by length without the terminator: name "lvl" with text "forest" adds 3 + 6 = 9.
    // A null counts 0 and is stored as an empty string.
    Charge(name, text ? std::strlen(text) : 0);
    return m_ParamsRef.AddStringMember(name ? name : "", text ? text : "");
}

bool UserCustomEvent::AddInt32(const char* name, int32_t value)
{
    Charge(name, 4);
    return m_ParamsRef.AddIntMember(name ? name : "", value);
}

bool UserCustomEvent::AddUInt32(const char* name, uint32_t value)
{
    Charge(name, 4);
    return m_ParamsRef.AddUIntMember(name ? name : "", value);
}

bool UserCustomEvent::AddInt64(const char* name, int64_t value)
{
    Charge(name, 8);
    return m_ParamsRef.AddInt64Member(name ? name : "", value);
}

bool UserCustomEvent::AddUInt64(const char* name, uint64_t value)
{
    Charge(name, 8);
    return m_ParamsRef.AddUInt64Member(name ? name : "", value);
}

bool UserCustomEvent::AddBool(const char* name, bool value)
{
    Charge(name, 1);
    return m_ParamsRef.AddBoolMember(name ? name : "", value);
}

bool UserCustomEvent::AddDouble(const char* name, double value)
{
    Charge(name, 8);
    return m_ParamsRef.AddDoubleMember(name ? name : "", value);
}

void UserCustomEvent::AppendFields()
{
    if (m_Params.IsObject() && m_Params.MemberCount() > 0)
        Message().AddObjectMember("custom_params", m_ParamsRef);
}

uint32_t UserCustomEvent::GetParameterCount() const { return m_Params.IsObject() ? m_Params.MemberCount() : 0; }

std::unique_ptr<UserCustomEvent> UserCustomEvent::CopyForSending() const
{
    auto copy = std::make_unique<UserCustomEvent>(m_EventName.c_str());
    // rapidjson values take memory from an allocator; using this event's would tie the copy to
    // this event's lifetime.
    if (m_Params.IsObject())
        copy->m_Params.CopyFrom(m_Params, copy->Message().GetDocument()->GetAllocator());
    // CopyFrom goes past Charge, so the counter is carried over by hand.
    copy->m_SizeCounter = m_SizeCounter;
    return copy;
}
} // namespace OrvanEngine::Analytics

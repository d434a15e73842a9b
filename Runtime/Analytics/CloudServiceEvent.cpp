#include "Runtime/Analytics/CloudServiceEvent.h"

#include <cstdio>

namespace OrvanEngine::CloudWebService
{
CloudServiceEvent::CloudServiceEvent(const char* name, uint32_t priority)
    : m_Name(name ? name : ""), m_MessageValue(rapidjson::kObjectType), m_Message(&m_Document.Doc(), &m_MessageValue), m_Priority(priority)
{
    m_Message.AddStringMember("type", m_Name);
}

void CloudServiceEvent::Serialize(std::string& out, uint32_t protocolVersion, const char* prefix)
{
    AppendFields();
    if (protocolVersion == 0)
    {
        m_Message.ToString(out);
        return;
    }
    char typeText[256];
    if (prefix)
        std::snprintf(typeText, sizeof typeText, "%s.%s.v%u", prefix, m_Name.c_str(), protocolVersion);
    else
        std::snprintf(typeText, sizeof typeText, "%s.v%u", m_Name.c_str(), protocolVersion);
    JsonValueRef envelope(&m_Document.Doc(), &m_Document.Doc());
    envelope.AddStringMember("type", typeText);
    AppendFields();
    // A second serialization finds "msg" taken and the message empty: it writes the envelope as it is.
    if (!m_MessageValue.IsNull())
        envelope.AddObjectMember("msg", m_Message);
    envelope.ToString(out);
}

std::string SessionHeader::ToJsonText(const SessionHeader& h)
{
    JsonDocument doc;
    doc.AddStringMember("appid", h.appid);
    doc.AddStringMember("userid", h.userid);
    doc.AddUInt64Member("sessionid", h.sessionid);
    doc.AddStringMember("platform", h.platform);
    doc.AddStringMember("sdk_ver", h.sdkVersion);
    if (h.debugDevice)
        doc.AddBoolMember("debug_device", true);
    const std::pair<const char*, const std::string*> optional[] = {
        {"clouduserid", &h.clouduserid}, {"cloudprojectid", &h.cloudprojectid}, {"organizationid", &h.organizationid},
        {"localprojectid", &h.localprojectid}, {"machineid", &h.machineid}, {"deviceid", &h.deviceid},
        {"license_hash", &h.licenseHash},
    };
    for (const auto& [name, value] : optional)
    {
        if (!value->empty())
            doc.AddStringMember(name, *value);
    }
    std::string out;
    doc.ToString(out);
    return out;
}
}

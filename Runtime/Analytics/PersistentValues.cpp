#include "Runtime/Analytics/PersistentValues.h"

namespace OrvanEngine::Connect
{
void BasePersistentValues::ReadValues(const CloudWebService::JsonValueRef& o)
{
    o.GetString("config_etag", configEtag, configEtag);
    o.GetUInt("app_info_hash", appInfoHash, appInfoHash);
    o.GetBool("app_installed", appInstalled, appInstalled);
}

void BasePersistentValues::WriteValues(CloudWebService::JsonValueRef& o) const
{
    o.AddStringMember("config_etag", configEtag);
    o.AddUIntMember("app_info_hash", appInfoHash);
    o.AddBoolMember("app_installed", appInstalled);
}

bool BasePersistentValues::FromJsonText(const std::string& text)
{
    if (text.empty())
        return false;
    CloudWebService::JsonDocument doc;
    if (!doc.Parse(text))
        return false;
    ReadValues(doc);
    return true;
}

void BasePersistentValues::ToJsonText(std::string& out) const
{
    CloudWebService::JsonDocument doc;
    WriteValues(doc);
    doc.ToString(out);
}

void PersistentValues::ReadValues(const CloudWebService::JsonValueRef& o)
{
    BasePersistentValues::ReadValues(o);
    o.GetInt64("custom_event_time", customEventTime, customEventTime);
    o.GetUInt("custom_event_count", customEventCount, customEventCount);
}

void PersistentValues::WriteValues(CloudWebService::JsonValueRef& o) const
{
    BasePersistentValues::WriteValues(o);
    o.AddUInt64Member("custom_event_time", static_cast<uint64_t>(customEventTime));
    o.AddUIntMember("custom_event_count", customEventCount);
}
}

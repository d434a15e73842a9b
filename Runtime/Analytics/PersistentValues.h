#pragma once
// The analytics values that outlive a run: the configuration's entity tag, the device
// information hash last sent, whether the installation was reported, and the custom-event
// window. Stored as one compact JSON object.
#include <cstdint>
#include <string>

#include "Runtime/Analytics/JsonValueRef.h"

namespace OrvanEngine::Connect
{
class BasePersistentValues
{
public:
    virtual ~BasePersistentValues() = default;
    virtual void ReadValues(const CloudWebService::JsonValueRef& object);
    virtual void WriteValues(CloudWebService::JsonValueRef& object) const;

    // False, and nothing changed, for an empty text or one that does not parse.
    bool FromJsonText(const std::string& text);
    void ToJsonText(std::string& out) const;

    std::string configEtag;
    uint32_t appInfoHash = 0;
    bool appInstalled = false;
};

class PersistentValues : public BasePersistentValues
{
public:
    void ReadValues(const CloudWebService::JsonValueRef& object) override;
    void WriteValues(CloudWebService::JsonValueRef& object) const override;

    int64_t customEventTime = 0;
    uint32_t customEventCount = 0;
};

constexpr const char* kAnalyticsValuesPreference = "orvan.analytics_values";
}

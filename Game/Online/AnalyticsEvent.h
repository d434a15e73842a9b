#pragma once
// An analytics event as the game fills it: a kind, the client fields the batch
// stamps, a header (the name, or a properties record's pairs) and the
// parameters. Only the data record is queued, saved and sent.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/Text.h"

namespace Game::Online
{
struct AnalyticsEventData
{
    static constexpr int32_t kNamedKind = 4;
    static constexpr int32_t kPropertiesKind = 2;
    int32_t Kind = 0;
    NullableText ClientId;
    NullableText ClientTag;
    OrderedDict<std::string, JsonValue> Header;
    OrderedDict<std::string, JsonValue> Params;
    static void Describe(JsonFields<AnalyticsEventData>& f)
    {
        f("Kind", &AnalyticsEventData::Kind)("ClientId", &AnalyticsEventData::ClientId)("ClientTag", &AnalyticsEventData::ClientTag)(
            "Header", &AnalyticsEventData::Header)("Params", &AnalyticsEventData::Params);
    }
};

class AnalyticsEvent
{
public:
    static constexpr const char* kNameKey = "name";
    static constexpr size_t kParamRoom = 10;

    AnalyticsEvent() : m_Data(std::make_shared<AnalyticsEventData>()) {}
    explicit AnalyticsEvent(const std::string& name);
    // Pairs of key and value; a null key skips its pair, a null value is the
    // empty text, a trailing unpaired element is ignored.
    AnalyticsEvent(const std::string& name, const std::vector<JsonValue>& pairs);
    virtual ~AnalyticsEvent() = default;

    void SetName(const std::string& name) { m_Data->Header.Set(kNameKey, JsonValue(name)); }
    // The name when there is one; a value that is not text is the invalid-cast error.
    NullableText GetName() const;
    bool IsValid() const { return m_Data->Kind != AnalyticsEventData::kNamedKind || GetName().has_value(); }
    const std::shared_ptr<AnalyticsEventData>& get_Data() const { return m_Data; }
    OrderedDict<std::string, JsonValue>& get_Header() { return m_Data->Header; }
    OrderedDict<std::string, JsonValue>& get_Params() { return m_Data->Params; }
    void Set(const std::string& key, JsonValue value) { m_Data->Params.Set(key, std::move(value)); }
    void SetClient(const std::string& id, const std::string& tag)
    {
        m_Data->ClientId = id;
        m_Data->ClientTag = tag;
    }

protected:
    std::shared_ptr<AnalyticsEventData> m_Data;
};

// A record of properties: its pairs live in the header.
class AnalyticsPropertiesEvent : public AnalyticsEvent
{
public:
    AnalyticsPropertiesEvent() { m_Data->Kind = AnalyticsEventData::kPropertiesKind; }
    void SetProperty(const std::string& key, JsonValue value) { m_Data->Header.Set(key, std::move(value)); }
    // A missing key is the key-not-found error.
    const JsonValue& GetProperty(const std::string& key) const;
    bool HasAny() const { return m_Data->Header.Count() > 0; }
};
} // namespace Game::Online

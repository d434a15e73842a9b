/*
 * Builds events over a shared data record, with the name stored in the header and the key and
 * value pairs in the parameters.
 */
#include "Game/Online/AnalyticsEvent.h"

#include "Game/Base/Errors.h"

namespace Game::Online
{
AnalyticsEvent::AnalyticsEvent(const std::string& name) : AnalyticsEvent()
{
    m_Data->Kind = AnalyticsEventData::kNamedKind;
    // Room for a report's own values, the common ones and the stamp, so the list grows once.
    m_Data->Params.Reserve(kParamRoom);
    SetName(name);
}

AnalyticsEvent::AnalyticsEvent(const std::string& name, const std::vector<JsonValue>& pairs) : AnalyticsEvent(name)
{
    // The index points at the value, its key sitting one before: five elements give pairs (0, 1)
    // and (2, 3), and element 4 is never read.
    for (size_t i = 1; i < pairs.size(); i += 2)
    {
        const JsonValue& key = pairs[i - 1];
        if (key.IsNull())
            continue;
        std::string text;
        if (key.IsString())
            text = key.AsString();
        else
            text = JsonWrite(key);
        m_Data->Params.Set(text, pairs[i].IsNull() ? JsonValue(std::string()) : pairs[i]);
    }
}

NullableText AnalyticsEvent::GetName() const
{
    const JsonValue* value = m_Data->Header.TryGet(kNameKey);
    if (!value)
        return std::nullopt;
    return value->AsString();
}

const JsonValue& AnalyticsPropertiesEvent::GetProperty(const std::string& key) const { return m_Data->Header.Get(key); }
} // namespace Game::Online

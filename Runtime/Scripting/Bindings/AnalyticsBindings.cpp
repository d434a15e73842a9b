#include "Runtime/Scripting/Bindings/AnalyticsBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Analytics/OrvanAnalytics.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "ScriptApi/Analytics.h"

namespace
{
namespace oe = OrvanEngine;
namespace sa = OrvanEngine::Analytics;
using NativeCustomEvent = OrvanEngine::Analytics::UserCustomEvent;
using NativeAnalytics = OrvanEngine::Analytics::OrvanAnalytics;

NativeCustomEvent& AnalyticsEventOf(oe::ScriptObject* self)
{
    auto* data = static_cast<sa::CustomEventData*>(self);
    if (!data || data->m_Ptr == 0)
        oe::RaiseNullException("UserCustomEvent has already been destroyed");
    return *reinterpret_cast<NativeCustomEvent*>(data->m_Ptr);
}

void CustomEventData_InternalCreate(oe::ScriptObject* self, const oe::String* name)
{
    auto* data = static_cast<sa::CustomEventData*>(oe::ScriptingRequireNonNull(self));
    const std::string text = binding::UTF8(name);
    data->m_Ptr = reinterpret_cast<intptr_t>(ORVAN_NEW(NativeCustomEvent, kMemCloudService)(text.c_str()));
}

void CustomEventData_InternalDestroy(oe::ScriptObject* self)
{
    auto* data = static_cast<sa::CustomEventData*>(self);
    if (!data || data->m_Ptr == 0)
        return;
    NativeCustomEvent* event = reinterpret_cast<NativeCustomEvent*>(data->m_Ptr);
    data->m_Ptr = 0;
    ORVAN_DELETE(event, kMemCloudService);
}

bool CustomEventData_AddString(oe::ScriptObject* self, const oe::String* key, const oe::String* value)
{
    NativeCustomEvent& event = AnalyticsEventOf(self);
    return event.AddString(binding::UTF8(key).c_str(), binding::UTF8(value).c_str());
}
bool CustomEventData_AddBool(oe::ScriptObject* self, const oe::String* key, bool value)
{
    NativeCustomEvent& event = AnalyticsEventOf(self);
    return event.AddBool(binding::UTF8(key).c_str(), value);
}
template <class T>
bool CustomEventData_AddAsInt32(oe::ScriptObject* self, const oe::String* key, T value)
{
    NativeCustomEvent& event = AnalyticsEventOf(self);
    return event.AddInt32(binding::UTF8(key).c_str(), static_cast<int32_t>(value));
}
bool CustomEventData_AddUInt32(oe::ScriptObject* self, const oe::String* key, uint32_t value)
{
    NativeCustomEvent& event = AnalyticsEventOf(self);
    return event.AddUInt32(binding::UTF8(key).c_str(), value);
}
// The signed 64 bits go in as an unsigned number: -1 is written 18446744073709551615.
bool CustomEventData_AddInt64(oe::ScriptObject* self, const oe::String* key, int64_t value)
{
    NativeCustomEvent& event = AnalyticsEventOf(self);
    return event.AddUInt64(binding::UTF8(key).c_str(), static_cast<uint64_t>(value));
}
// And the unsigned ones as a signed number: 2^63 is written -9223372036854775808.
bool CustomEventData_AddUInt64(oe::ScriptObject* self, const oe::String* key, uint64_t value)
{
    NativeCustomEvent& event = AnalyticsEventOf(self);
    return event.AddInt64(binding::UTF8(key).c_str(), static_cast<int64_t>(value));
}
bool CustomEventData_AddDouble(oe::ScriptObject* self, const oe::String* key, double value)
{
    NativeCustomEvent& event = AnalyticsEventOf(self);
    return event.AddDouble(binding::UTF8(key).c_str(), value);
}

void AnalyticsHandler_InternalCreate(oe::ScriptObject* self)
{
    auto* handler = static_cast<sa::OrvanAnalyticsHandler*>(oe::ScriptingRequireNonNull(self));
    OrvanAnalyticsManager* manager = GetOrvanAnalyticsManagerIfExists();
    if (!manager)
        return;
    if (NativeAnalytics* analytics = manager->GetOrCreateAnalytics())
    {
        analytics->AddRef();
        handler->m_Ptr = reinterpret_cast<intptr_t>(analytics);
    }
}

void AnalyticsHandler_InternalDestroy(oe::ScriptObject* self)
{
    auto* handler = static_cast<sa::OrvanAnalyticsHandler*>(self);
    if (!handler || handler->m_Ptr == 0)
        return;
    NativeAnalytics* analytics = reinterpret_cast<NativeAnalytics*>(handler->m_Ptr);
    handler->m_Ptr = 0;
    analytics->Release();
}

int32_t AnalyticsHandler_SendCustomEventName(oe::ScriptObject* self, const oe::String* name)
{
    if (!name)
        oe::RaiseNullException("customEventName is null");
    auto* handler = static_cast<sa::OrvanAnalyticsHandler*>(self);
    if (!handler || handler->m_Ptr == 0)
        return OrvanEngine::Analytics::kAnalyticsResultNotInitialized;
    const std::string text = binding::UTF8(name);
    return reinterpret_cast<NativeAnalytics*>(handler->m_Ptr)->SendCustomEventName(text.c_str());
}

int32_t AnalyticsHandler_SendCustomEvent(oe::ScriptObject* self, oe::ScriptObject* eventData)
{
    auto* data = static_cast<sa::CustomEventData*>(eventData);
    if (!data || data->m_Ptr == 0)
        oe::RaiseNullException("UserCustomEvent is null");
    auto* handler = static_cast<sa::OrvanAnalyticsHandler*>(self);
    if (!handler || handler->m_Ptr == 0)
        return OrvanEngine::Analytics::kAnalyticsResultNotInitialized;
    return reinterpret_cast<NativeAnalytics*>(handler->m_Ptr)->SendCustomEvent(*reinterpret_cast<NativeCustomEvent*>(data->m_Ptr));
}
} // namespace

void RegisterAnalyticsBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::InternalCreate", &CustomEventData_InternalCreate);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::InternalDestroy", &CustomEventData_InternalDestroy);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddString", &CustomEventData_AddString);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddBool", &CustomEventData_AddBool);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddChar", &CustomEventData_AddAsInt32<char16_t>);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddByte", &CustomEventData_AddAsInt32<uint8_t>);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddSByte", &CustomEventData_AddAsInt32<int8_t>);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddInt16", &CustomEventData_AddAsInt32<int16_t>);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddUInt16", &CustomEventData_AddAsInt32<uint16_t>);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddInt32", &CustomEventData_AddAsInt32<int32_t>);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddUInt32", &CustomEventData_AddUInt32);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddInt64", &CustomEventData_AddInt64);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddUInt64", &CustomEventData_AddUInt64);
    RegisterInternalCall("OrvanEngine.Analytics.CustomEventData::AddDouble", &CustomEventData_AddDouble);
    RegisterInternalCall("OrvanEngine.Analytics.OrvanAnalyticsHandler::InternalCreate", &AnalyticsHandler_InternalCreate);
    RegisterInternalCall("OrvanEngine.Analytics.OrvanAnalyticsHandler::InternalDestroy", &AnalyticsHandler_InternalDestroy);
    RegisterInternalCall("OrvanEngine.Analytics.OrvanAnalyticsHandler::SendCustomEventName", &AnalyticsHandler_SendCustomEventName);
    RegisterInternalCall("OrvanEngine.Analytics.OrvanAnalyticsHandler::SendCustomEvent", &AnalyticsHandler_SendCustomEvent);
}

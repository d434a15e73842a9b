#pragma once
// Custom analytics events from script code:
//
//     Ref<Hashtable> p = New<Hashtable>();
//     p->Add(String::New("floor"), BoxValue<int32_t>(3));
//     Analytics::AnalyticsStatus s = Analytics::AnalyticsEvents::RecordCustomEvent(String::New("floorCleared"), p);
//
// The engine checks the remote switch and the limits (ten parameters, 500 bytes of
// keys and values, 100 events an hour by default) and queues what passes.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
namespace Analytics
{
enum class AnalyticsStatus : int32_t
{
    Ok = 0,
    NoHandler = 1,
    Disabled = 2,
    TooManyItems = 3,
    ItemsTooLarge = 4,
    TooManyEventsThisHour = 5,
};

// One event under construction; it owns the engine's event until disposed.
class CustomEventData : public ScriptObject, public IDisposable
{
public:
    explicit CustomEventData(const Ref<String>& name);
    ~CustomEventData() override;   // the finalizer
    void Dispose() override;

    bool AddParameter(const Ref<String>& key, const Ref<String>& value);
    bool AddParameter(const Ref<String>& key, bool value);
    bool AddParameter(const Ref<String>& key, char16_t value);
    bool AddParameter(const Ref<String>& key, uint8_t value);
    bool AddParameter(const Ref<String>& key, int8_t value);
    bool AddParameter(const Ref<String>& key, int16_t value);
    bool AddParameter(const Ref<String>& key, uint16_t value);
    bool AddParameter(const Ref<String>& key, int32_t value);
    bool AddParameter(const Ref<String>& key, uint32_t value);
    bool AddParameter(const Ref<String>& key, int64_t value);
    bool AddParameter(const Ref<String>& key, uint64_t value);
    // Rounded through its shortest decimal text: 0.1f arrives as the double 0.1.
    bool AddParameter(const Ref<String>& key, float value);
    bool AddParameter(const Ref<String>& key, double value);
    // Every entry by its value's exact type, in the table's order; a null value as
    // the placeholder text, another value type as its text; any other reference
    // type raises ArgumentException (the entries before it stay added).
    bool AddParameters(const Ref<Hashtable>& parameters);

    // The placeholder a null parameter value arrives as.
    static constexpr const char* kNullValueText = "null";

    intptr_t m_Ptr = 0;   // the engine's event

private:
    void InternalDestroy();
};

// A counted reference to the engine's analytics service (zero without one).
class OrvanAnalyticsHandler : public ScriptObject, public IDisposable
{
public:
    OrvanAnalyticsHandler();
    ~OrvanAnalyticsHandler() override;
    void Dispose() override;

    AnalyticsStatus RecordCustomEvent(const Ref<String>& eventName);
    AnalyticsStatus RecordCustomEvent(const Ref<CustomEventData>& eventData);

    intptr_t m_Ptr = 0;

private:
    void InternalDestroy();
};

class AnalyticsEvents
{
public:
    AnalyticsEvents() = delete;
    // An empty or null name raises ArgumentException; null parameters send the bare name.
    static AnalyticsStatus RecordCustomEvent(const Ref<String>& eventName, const Ref<Hashtable>& parameters = nullptr);
    // The shared handler, made by the first send and kept for the run.
    static Ref<OrvanAnalyticsHandler> GetHandler();
};
} // namespace Analytics
} // namespace OrvanEngine

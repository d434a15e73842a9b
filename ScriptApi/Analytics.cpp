/*
 * Carries custom analytics events from script code to the engine through internal calls, each
 * bound by the text of its script signature. The static RecordCustomEvent checks the name, takes
 * the shared handler and either sends the bare name or builds a CustomEventData, fills it from the
 * table and sends that. The two wrapper classes hand themselves to the engine at construction and
 * again for the release, with m_Ptr telling whether there is an engine object to release. The
 * engine's answer comes back as a number that is cast to AnalyticsStatus.
 */
#include "ScriptApi/Analytics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
namespace Analytics
{
namespace
{
// The shortest decimal text of at most 7 significant digits that reads back as
// the float, read as a double: what the decimal conversion arrives at.
double FloatThroughDecimal(float value)
{
    if (!std::isfinite(value) || std::fabs(value) > 7.9228163e28f)
        RaiseScriptException(nullptr, "System", "OverflowException", "Value was either too large or too small for a Decimal.");
    char text[32];
    // 0.25f fails at one digit, which prints 0.2, and stops at two with 0.25. The comparison is
    // made as float and the result read as double, so the extra binary digits of the float do not
    // appear.
    for (int digits = 1; digits <= 7; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            return std::strtod(text, nullptr);
    }
    // Some floats need more than 7 digits to read back; they are rounded to 7. 16777216 prints as
    // 1.677722e+07 and arrives as 16777220.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return std::strtod(text, nullptr);
}

// An enumeration value's member name when the class lists its members, else its number.
std::string AnalyticsValueText(ScriptObject* boxed, const ScriptClass* klass)
{
    const void* data = Unbox(boxed);
    if (klass->Is(kScriptClassEnum) && data)
    {
        const size_t size = klass->valueSize ? klass->valueSize : sizeof(int32_t);
        // Static fields hold the members' values, compared byte for byte with the boxed one; of
        // two members with equal values the first listed gives its name.
        for (const ScriptField& f : klass->fields)
            if ((f.flags & kScriptFieldStatic) && f.staticAddress && std::memcmp(f.staticAddress, data, size) == 0)
                return f.name;
        int64_t number = 0;
        std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
        return std::to_string(number);
    }
    // A value type that is not an enumeration is sent as its qualified class name, so its contents
    // do not reach the event.
    return klass->nameSpace.empty() ? klass->name : klass->nameSpace + "." + klass->name;
}

Ref<OrvanAnalyticsHandler>& SharedAnalyticsHandler()
{
    // Kept for the whole run, past the end of static destruction.
    static Ref<OrvanAnalyticsHandler>* s_Handler = new Ref<OrvanAnalyticsHandler>();
    return *s_Handler;
}
} // namespace

// ------------------------------------------------------------------ CustomEventData

CustomEventData::CustomEventData(const Ref<String>& name)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.Analytics.CustomEventData::InternalCreate(System.String)"};
    ic(this, name.Get());
}

CustomEventData::~CustomEventData()
{
    // An exception leaving a destructor would end the program, so a failed release is dropped
    // here; an explicit Dispose lets it through.
    try
    {
        InternalDestroy();
    }
    catch (...)
    {
    }
}

void CustomEventData::Dispose() { InternalDestroy(); }

void CustomEventData::InternalDestroy()
{
    // A zero m_Ptr means there is no engine object, so neither Dispose nor the destructor reaches
    // the engine.
    if (m_Ptr == 0)
        return;
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Analytics.CustomEventData::InternalDestroy()"};
    ic(this);
}

// The neighbouring literals join into one signature: the int32_t line asks for
// CustomEventData::AddInt32(System.String,System.Int32). CppType and ScriptType must describe the
// same value, as the compiler cannot compare the C++ type with the text.
#define ORVAN_ANALYTICS_ADD(CppType, Call, ScriptType)                                                                                  \
    bool CustomEventData::AddParameter(const Ref<String>& key, CppType value)                                                      \
    {                                                                                                                               \
        static InternalCall<bool(ScriptObject*, const String*, CppType)> ic{"OrvanEngine.Analytics.CustomEventData::" Call "(System.String," ScriptType ")"}; \
        return ic(this, key.Get(), value);                                                                                         \
    }
ORVAN_ANALYTICS_ADD(bool, "AddBool", "System.Boolean")
ORVAN_ANALYTICS_ADD(char16_t, "AddChar", "System.Char")
ORVAN_ANALYTICS_ADD(uint8_t, "AddByte", "System.Byte")
ORVAN_ANALYTICS_ADD(int8_t, "AddSByte", "System.SByte")
ORVAN_ANALYTICS_ADD(int16_t, "AddInt16", "System.Int16")
ORVAN_ANALYTICS_ADD(uint16_t, "AddUInt16", "System.UInt16")
ORVAN_ANALYTICS_ADD(int32_t, "AddInt32", "System.Int32")
ORVAN_ANALYTICS_ADD(uint32_t, "AddUInt32", "System.UInt32")
ORVAN_ANALYTICS_ADD(int64_t, "AddInt64", "System.Int64")
ORVAN_ANALYTICS_ADD(uint64_t, "AddUInt64", "System.UInt64")
ORVAN_ANALYTICS_ADD(double, "AddDouble", "System.Double")
#undef ORVAN_ANALYTICS_ADD

bool CustomEventData::AddParameter(const Ref<String>& key, const Ref<String>& value)
{
    static InternalCall<bool(ScriptObject*, const String*, const String*)> ic{"OrvanEngine.Analytics.CustomEventData::AddString(System.String,System.String)"};
    return ic(this, key.Get(), value.Get());
}

// FloatThroughDecimal returns a double, which selects the double overload; passing a float on
// would call this method again.
bool CustomEventData::AddParameter(const Ref<String>& key, float value) { return AddParameter(key, FloatThroughDecimal(value)); }

bool CustomEventData::AddParameters(const Ref<Hashtable>& parameters)
{
    if (parameters.IsNullReference())
        return true;
    // A copy of the entries: the table stays the caller's to change.
    const std::vector<Hashtable::Entry> entries = parameters->Entries();
    for (const Hashtable::Entry& entry : entries)
    {
        const Ref<String> key = entry.first.As<String>();
        // As gives null for a key of another type too, so the second test tells that case from a
        // null key, which is passed on.
        if (key.IsNullReference() && !entry.first.IsNullReference())
            RaiseArgumentException("Analytics parameter keys are strings");
        ScriptObject* value = entry.second.Get();
        if (!value)
        {
            AddParameter(key, String::New(kNullValueText));
            continue;
        }
        // Classes are compared for identity: an enumeration stored in an int is not Int32 and goes
        // on to the value type branch, where it becomes its member name.
        const ScriptClass* klass = value->GetScriptClass();
        if (klass == GetCoreScriptClass(kCoreString))
        {
            AddParameter(key, entry.second.As<String>());
            continue;
        }
        // Without boxed data none of the typed branches is taken and the last one raises.
        void* data = Unbox(value);
        auto is = [klass](CoreScriptClass c) { return klass == GetCoreScriptClass(c); };
        if (data && is(kCoreChar))
            AddParameter(key, *static_cast<char16_t*>(data));
        else if (data && is(kCoreSByte))
            AddParameter(key, *static_cast<int8_t*>(data));
        else if (data && is(kCoreByte))
            AddParameter(key, *static_cast<uint8_t*>(data));
        else if (data && is(kCoreInt16))
            AddParameter(key, *static_cast<int16_t*>(data));
        else if (data && is(kCoreUInt16))
            AddParameter(key, *static_cast<uint16_t*>(data));
        else if (data && is(kCoreInt32))
            AddParameter(key, *static_cast<int32_t*>(data));
        else if (data && is(kCoreUInt32))
            AddParameter(key, *static_cast<uint32_t*>(data));
        else if (data && is(kCoreInt64))
            AddParameter(key, *static_cast<int64_t*>(data));
        else if (data && is(kCoreUInt64))
            AddParameter(key, *static_cast<uint64_t*>(data));
        else if (data && is(kCoreBoolean))
            AddParameter(key, *static_cast<bool*>(data));
        else if (data && is(kCoreSingle))
            AddParameter(key, *static_cast<float*>(data));
        else if (data && is(kCoreDouble))
            AddParameter(key, *static_cast<double*>(data));
        else if (data && klass && klass->IsValueType())
            AddParameter(key, String::New(AnalyticsValueText(value, klass)));
        else
            RaiseArgumentException("Invalid type: %s not supported", klass ? klass->name.c_str() : "unknown");
    }
    // Tells that the table was walked to its end; the results of the single AddParameter calls are
    // not gathered into it.
    return true;
}

// ------------------------------------------------------------------ OrvanAnalyticsHandler

OrvanAnalyticsHandler::OrvanAnalyticsHandler()
{
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Analytics.OrvanAnalyticsHandler::InternalCreate()"};
    ic(this);
}

OrvanAnalyticsHandler::~OrvanAnalyticsHandler()
{
    try
    {
        InternalDestroy();
    }
    catch (...)
    {
    }
}

void OrvanAnalyticsHandler::Dispose() { InternalDestroy(); }

void OrvanAnalyticsHandler::InternalDestroy()
{
    if (m_Ptr == 0)
        return;
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Analytics.OrvanAnalyticsHandler::InternalDestroy()"};
    ic(this);
}

AnalyticsStatus OrvanAnalyticsHandler::RecordCustomEvent(const Ref<String>& eventName)
{
    // The number is cast unchecked, so AnalyticsStatus must keep the engine's numbering.
    static InternalCall<int32_t(ScriptObject*, const String*)> ic{"OrvanEngine.Analytics.OrvanAnalyticsHandler::SendCustomEventName(System.String)"};
    return static_cast<AnalyticsStatus>(ic(this, eventName.Get()));
}

AnalyticsStatus OrvanAnalyticsHandler::RecordCustomEvent(const Ref<CustomEventData>& eventData)
{
    static InternalCall<int32_t(ScriptObject*, ScriptObject*)> ic{
        "OrvanEngine.Analytics.OrvanAnalyticsHandler::SendCustomEvent(OrvanEngine.Analytics.CustomEventData)"};
    return static_cast<AnalyticsStatus>(ic(this, eventData.Get()));
}

// ------------------------------------------------------------------ AnalyticsEvents

Ref<OrvanAnalyticsHandler> AnalyticsEvents::GetHandler()
{
    Ref<OrvanAnalyticsHandler>& handler = SharedAnalyticsHandler();
    // Tests the reference, not m_Ptr: a handler without an engine service still counts as made and
    // is not built again.
    if (handler.IsNullReference())
        handler = New<OrvanAnalyticsHandler>();
    return handler;
}

AnalyticsStatus AnalyticsEvents::RecordCustomEvent(const Ref<String>& eventName, const Ref<Hashtable>& parameters)
{
    if (eventName.IsNullReference() || eventName->ToUTF8().empty())
        RaiseArgumentException("Cannot set custom event name to an empty or null string");
    Ref<OrvanAnalyticsHandler> handler = GetHandler();
    if (handler.IsNullReference())
        return AnalyticsStatus::NoHandler;
    // A null table needs no event object; an empty one still takes the longer way below.
    if (parameters.IsNullReference())
        return handler->RecordCustomEvent(eventName);
    Ref<CustomEventData> data = New<CustomEventData>(eventName);
    // If a value of an unsupported type raises here, nothing is sent, though the entries before it
    // were already added to data.
    data->AddParameters(parameters);
    return handler->RecordCustomEvent(data);
}
} // namespace Analytics
} // namespace OrvanEngine

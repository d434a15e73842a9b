/*
 * Forwards application-level calls to the engine: each wrapper keeps a function-local static
 * InternalCall, built from the entry's signature text on first use and reused afterwards. Strings
 * are turned into script strings just for the call, and enums come back as plain int32 values. The
 * external-call half builds script text for the host page, with ExternalCallText turning script
 * objects into literals and SendExternalCall passing the finished text on. In the other direction
 * the engine calls in through the static methods registered at the end, one of which runs a stored
 * callback.
 */
#include <charconv>
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Application.h"

namespace OrvanEngine
{
void Application::Quit()
{
    static InternalCall<void()> ic{"OrvanEngine.Application::Quit()"};
    ic();
}

// Binds to an entry with a different name from the parameterless overload, so the two cannot share
// one InternalCall.
void Application::Quit(int32_t exitCode)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.Application::Internal_QuitWithStatus(System.Int32)"};
    ic(exitCode);
}

// The name is both the C++ method and, stringized, the end of the engine signature, so a getter
// must be spelled exactly as the engine spells it. The macro fits only getters without arguments
// whose result needs no conversion; the enum getters are written out because they cast an int32.
#define ORVAN_APP_GETTER(type, name)                                                        \
    type Application::name()                                                                \
    {                                                                                       \
        static InternalCall<type()> ic{"OrvanEngine.Application::" #name "()"};             \
        return ic();                                                                        \
    }
// Expands to a call bound to "OrvanEngine.Application::get_isPlaying()" that returns bool.
ORVAN_APP_GETTER(bool, get_isPlaying)
ORVAN_APP_GETTER(bool, get_isEditor)
ORVAN_APP_GETTER(bool, get_isBatchMode)
ORVAN_APP_GETTER(Ref<String>, get_dataPath)
ORVAN_APP_GETTER(Ref<String>, get_streamingAssetsPath)
ORVAN_APP_GETTER(Ref<String>, get_persistentDataPath)
ORVAN_APP_GETTER(Ref<String>, get_temporaryCachePath)
ORVAN_APP_GETTER(Ref<String>, get_orvanVersion)
ORVAN_APP_GETTER(Ref<String>, get_version)
ORVAN_APP_GETTER(Ref<String>, get_cloudProjectId)
#undef ORVAN_APP_GETTER

RuntimePlatform Application::get_platform()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.Application::get_platform()"};
    // The cast checks nothing: a number without an enumerator reaches the caller as it is.
    return static_cast<RuntimePlatform>(ic());
}

void Application::OpenURL(std::string_view url)
{
    static InternalCall<void(const String*)> ic{"OrvanEngine.Application::OpenURL(System.String)"};
    // The temporary returned by String::New lives until the end of this statement, which keeps the
    // raw pointer valid for the whole call. Storing only the pointer first would leave it without
    // an owner.
    ic(String::New(url).Get());
}

void Application::CaptureScreenshot(std::string_view filename, int32_t superSize)
{
    static InternalCall<void(const String*, int32_t)> ic{"OrvanEngine.Application::CaptureScreenshot(System.String,System.Int32)"};
    ic(String::New(filename).Get(), superSize);
}

void Application::set_targetFrameRate(int32_t framesPerSecond)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.Application::set_targetFrameRate(System.Int32)"};
    ic(framesPerSecond);
}

SystemLanguage Application::get_systemLanguage()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.Application::get_systemLanguage()"};
    return static_cast<SystemLanguage>(ic());
}

NetworkReachability Application::get_internetReachability()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.Application::get_internetReachability()"};
    return static_cast<NetworkReachability>(ic());
}

namespace
{
void SendExternalCall(const std::string& text)
{
    static InternalCall<void(const String*)> ic{"OrvanEngine.Application::Internal_ExternalCall(System.String)"};
    ic(String::New(text).Get());
}

// A string argument as the host page's quoted literal.
void AppendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text)
        switch (c)
        {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            // Carriage return, form feed and backspace are dropped rather than escaped, so
            // "a\r\nb" becomes "a\\nb" in the output.
            case '\r': case '\f': case '\b': break;
            default: out += c;
        }
    out += '"';
}

// Appends the number and returns true only if the boxed class is exactly the given kind. T must
// have the size and layout of that kind, because the payload is copied as raw bytes.
template <class T>
bool AppendNumberIf(std::string& out, ScriptObject* value, CoreScriptClass kind)
{
    if (value->GetScriptClass() != GetCoreScriptClass(kind))
        return false;
    T v;
    std::memcpy(&v, Unbox(value), sizeof(T));
    // to_chars ignores the locale and writes the shortest text that reads back to the same value,
    // so 0.1f gives 0.1. An int64 needs at most 20 characters and a double 24, so the buffer
    // cannot run out and the error code is not tested.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
    out.append(buffer, r.ptr);
    return true;
}

void AppendArgument(std::string& out, ScriptObject* value, int depth)
{
    if (!value)
    {
        out += "null";
        return;
    }
    if (auto* s = dynamic_cast<String*>(value))
        return AppendQuoted(out, s->ToUTF8());
    if (dynamic_cast<BoxedValue*>(value))
    {
        // The || chain stops at the first kind that matches, so a number is appended once at most.
        if (AppendNumberIf<int16_t>(out, value, kCoreInt16) || AppendNumberIf<int32_t>(out, value, kCoreInt32) ||
            AppendNumberIf<int64_t>(out, value, kCoreInt64) || AppendNumberIf<uint16_t>(out, value, kCoreUInt16) ||
            AppendNumberIf<uint32_t>(out, value, kCoreUInt32) || AppendNumberIf<float>(out, value, kCoreSingle) ||
            AppendNumberIf<double>(out, value, kCoreDouble))
            return;
        if (value->GetScriptClass() == GetCoreScriptClass(kCoreChar))
        {
            char16_t c;
            std::memcpy(&c, Unbox(value), sizeof(c));
            if (c == u'"')
                out += "\\\"";
            else
                AppendQuoted(out, String::NewUTF16(std::u16string_view(&c, 1))->ToUTF8());
            return;
        }
    }
    // Nested arrays are bounded: a self-containing array must not recurse for ever.
    if (auto* a = dynamic_cast<ArrayBase*>(value); a && a->HasReferenceElements() && depth < 16)
    {
        out += '[';
        for (int32_t i = 0; i < a->Length(); ++i)
        {
            if (i)
                out += ',';
            AppendArgument(out, a->GetObject(i), depth + 1);
        }
        out += ']';
        return;
    }
    // Whatever no branch above took is sent as its quoted class name, not its contents. The
    // namespace and dot are left out when the namespace is empty.
    const ScriptClass* k = value->GetScriptClass();
    std::string name = k ? (k->nameSpace.empty() ? k->name : k->nameSpace + "." + k->name) : std::string("System.Object");
    AppendQuoted(out, name);
}
} // namespace

// The function name is copied unchanged and the arguments are joined without spaces. For the name
// Say and the arguments 5, null and the string hi, the text is Say(5,null,"hi"); and an empty
// array gives Say();.
std::string Application::ExternalCallText(std::string_view functionName, const Ref<Array<Ref<ScriptObject>>>& args)
{
    if (!args)
        ThrowNullReferenceForRef();
    std::string text(functionName);
    text += '(';
    for (int32_t i = 0; i < args->Length(); ++i)
    {
        if (i)
            text += ',';
        AppendArgument(text, (*args)[i].Get(), 0);
    }
    text += ");";
    return text;
}

void Application::ExternalCall(std::string_view functionName, const Ref<Array<Ref<ScriptObject>>>& args)
{
    SendExternalCall(ExternalCallText(functionName, args));
}

void Application::ExternalEval(const Ref<String>& script)
{
    if (!script)
        ThrowNullReferenceForRef();
    std::string text = script->ToUTF8();
    // Ends the script with a semicolon unless it has one: "a()" becomes "a();" and "a();" stays.
    // Empty text must be ruled out first, since back() on an empty string is undefined; it is
    // still sent.
    if (!text.empty() && text.back() != ';')
        text += ';';
    SendExternalCall(text);
}

Application::AdvertisingIdentifierCallback& Application::advertisingIdentifierCallback()
{
    // Built on first use and returned by reference, so assigning to the result changes the one
    // callback that the invoke method reads.
    static AdvertisingIdentifierCallback s_Callback;
    return s_Callback;
}

void Application::InvokeOnAdvertisingIdentifierCallback(Ref<String> advertisingId, bool trackingEnabled)
{
    // An empty callback tests false, and the notification is then dropped.
    if (AdvertisingIdentifierCallback& callback = advertisingIdentifierCallback())
        callback(advertisingId, trackingEnabled, String::New(""));
}

void RegisterApplicationClasses(ScriptImageBuilder& img)
{
    img.ValueType<RuntimePlatform>("OrvanEngine", "RuntimePlatform");
    img.ValueType<SystemLanguage>("OrvanEngine", "SystemLanguage");
    img.ValueType<NetworkReachability>("OrvanEngine", "NetworkReachability");
    // Sealed and abstract together is how .NET metadata marks a static class. Quit is overloaded,
    // so the cast is needed to pick the version without arguments.
    img.Class<Application>("OrvanEngine", "Application", kScriptClassSealed | kScriptClassAbstract)
        .StaticMethod("CallLogCallback", &Application::CallLogCallback)
        .StaticMethod("Quit", static_cast<void (*)()>(&Application::Quit))
        .StaticMethod("InvokeOnAdvertisingIdentifierCallback", &Application::InvokeOnAdvertisingIdentifierCallback);
}
} // namespace OrvanEngine

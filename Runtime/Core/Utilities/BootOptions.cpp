#include "Runtime/Core/Utilities/BootOptions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <string>
#include <vector>

namespace
{
    // The arguments are copied: a caller's array may not outlive the start-up call.
    std::vector<std::string> s_Arguments;
    std::vector<const char*> s_ArgumentPointers;
    int s_Argc = 0;
    const char* const* s_Argv = nullptr;
    bool s_BatchMode = false;
    bool s_Automated = false;
    bool s_RunNativeTests = false;

    // True when arg is "-" followed by name, ignoring ASCII case.
    bool IsOption(const char* arg, const char* name)
    {
        return arg && name && arg[0] == '-' && CompareIgnoreCase(arg + 1, name) == 0;
    }
}

void ParseBootOptions(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; argv && i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    s_Arguments.swap(arguments);
    s_ArgumentPointers.clear();
    for (const std::string& a : s_Arguments)
        s_ArgumentPointers.push_back(a.c_str());
    s_Argc = static_cast<int>(s_Arguments.size());
    s_Argv = s_ArgumentPointers.data();
    s_BatchMode = HasCommandLineOption("batchmode");
    s_Automated = HasCommandLineOption("automated");
    s_RunNativeTests = HasCommandLineOption("runNativeTests");

    if (HasCommandLineOption("stackTraceLogType"))
    {
        const core::string value = GetFirstCommandLineValue("stackTraceLogType");
        if (value == "None")
            SetStackTraceTypeForAll(kStackTraceLogNone);
        else if (value == "ScriptOnly")
            SetStackTraceTypeForAll(kStackTraceLogScriptOnly);
        else if (value == "Full")
            SetStackTraceTypeForAll(kStackTraceLogFull);
    }
}

bool HasCommandLineOption(const char* name)
{
    for (int i = 0; i < s_Argc; ++i)
    {
        if (IsOption(s_Argv[i], name))
            return true;
    }
    return false;
}

dynamic_array<core::string> GetCommandLineValues(const char* name)
{
    dynamic_array<core::string> values;
    values.reserve(static_cast<size_t>(s_Argc));
    bool seen = false;
    for (int i = 0; i < s_Argc; ++i)
    {
        const char* arg = s_Argv[i] ? s_Argv[i] : "";
        if (!seen)
        {
            seen = IsOption(arg, name);
            continue;
        }
        if (arg[0] == '-')
            break;
        values.emplace_back(arg);
    }
    return values;
}

core::string GetFirstCommandLineValue(const char* name)
{
    dynamic_array<core::string> values = GetCommandLineValues(name);
    return values.empty() ? core::string() : values.front();
}

dynamic_array<core::string> GetEachCommandLineArgument(const char* name)
{
    dynamic_array<core::string> values;
    for (int i = 0; i + 1 < s_Argc; ++i)
        if (IsOption(s_Argv[i], name))
            values.emplace_back(s_Argv[++i] ? s_Argv[i] : "");
    return values;
}

bool IsBatchMode() { return s_BatchMode; }
bool IsRunningNativeTests() { return s_RunNativeTests; }
bool IsInteractiveRun() { return !s_BatchMode && !s_Automated; }

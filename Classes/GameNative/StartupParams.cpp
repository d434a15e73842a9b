/*
 * Hands the stored start parameters to script: Native_ReadStartupParams takes a malloc'ed C copy
 * from readStartupParams, turns it into a script string and frees the copy.
 */
#include "Classes/GameNative/StartupParams.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/OrvanAppController.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Scripting/ScriptingAPI.h"

extern "C" char* readStartupParams()
{
    const std::string& params = GetStartupParams();
    if (params.empty())
        return nullptr;
    // The extra byte holds the terminator: "abc" takes 4 bytes. When malloc fails the result is
    // null, the same answer as for empty parameters.
    char* copy = static_cast<char*>(std::malloc(params.size() + 1));
    if (copy)
        std::memcpy(copy, params.c_str(), params.size() + 1);
    return copy;
}

namespace
{
// The scripting layer's conversion: the C string into a script string, then freed.
OrvanEngine::Ref<OrvanEngine::String> Native_ReadStartupParams()
{
    char* text = readStartupParams();
    if (!text)
        return nullptr;
    OrvanEngine::Ref<OrvanEngine::String> result = ScriptingStringNew(text);
    std::free(text);
    return result;
}
} // namespace

void RegisterGameNativeEntryPoints()
{
    OrvanEngine::RegisterInternalCall("Game.StartupParams::NativeRead", &Native_ReadStartupParams);
}

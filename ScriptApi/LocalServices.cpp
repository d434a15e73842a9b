#include "ScriptApi/LocalServices.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine::LocalServices
{
std::string Address()
{
    // A world without the player's engine calls (the game's tests) has no command line: "". Looked up at
    // each call (once a settings load), so a test's stand-in is not kept past it.
    static constexpr const char* kName = "OrvanEngine.Application::get_localServicesAddress()";
    if (!ResolveInternalCall(kName))
        return std::string();
    InternalCall<Ref<String>()> ic{kName};
    return ToUTF8(ic());
}
} // namespace OrvanEngine::LocalServices

#include <string>

#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Scripting/Registration/RegistrationLists.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
// The build's list, then the calls over the player's own state.
void RegisterPlayerBuildInternalCalls()
{
    RegisterAllInternalCalls();
    RegisterPlayerInternalCalls();
    RegisterCameraRaycastInternalCalls();
    if (void (*shellCalls)() = GetShellEngineEntries().registerShellInternalCalls)
        shellCalls();
}

bool StartScriptingRuntime(const char* managedFolder)
{
    // The data folder stands for both folders; the runtime gets one argument.
    static std::string dataFolder;
    dataFolder = ParentPath(managedFolder ? managedFolder : "").c_str();
    static const char* const argv[] = {"OrvanPlayer"};
    InstallScriptingRegistrationLists();
    ScriptingRegistrationLists lists = GetScriptingRegistrationLists();
    lists.registerInternalCalls = &RegisterPlayerBuildInternalCalls;
    SetScriptingRegistrationLists(lists);
    const bool started = InitializeScriptingRuntime(dataFolder.c_str(), dataFolder.c_str(), 1, argv);
    InstallScriptingBindings();
    InstallPlayerBindingServices();
    return started;
}
} // namespace

void InstallScriptingEngineServices()
{
    PlayerEngineServices& e = GetPlayerEngineServices();
    if (!e.startScriptingRuntime)
        e.startScriptingRuntime = &StartScriptingRuntime;
    if (!e.shutdownScriptingRuntime)
        e.shutdownScriptingRuntime = &ShutdownScriptingRuntime;
    // The class list with the scripting bridge's classes, before the loading module's.
    if (!e.registerBuildClasses)
        e.registerBuildClasses = &InitializeScriptingModuleClasses;
}

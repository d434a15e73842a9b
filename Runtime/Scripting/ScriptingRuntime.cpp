#include "Runtime/Scripting/ScriptingRuntime.h"

#include <clocale>
#include <cstdlib>
#include <exception>
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
ScriptingRegistrationLists s_Lists;
ScriptingRuntimeStartInfo s_Start;
bool s_Registered = false;
bool s_Initialized = false;
std::string s_ConfigFolder;
std::string s_DataFolder;

std::terminate_handler s_PreviousTerminate = nullptr;

// A script exception that nothing caught reaches the runtime's unhandled-exception
// event before the program ends as it would have.
[[noreturn]] void TerminateWithScriptException()
{
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const OrvanEngine::ScriptException& e)
        {
            OrvanEngine::RaiseUnhandledExceptionEvent(e.Object());
        }
        catch (...)
        {
        }
    }
    if (s_PreviousTerminate)
        s_PreviousTerminate();
    std::abort();
}

void ReportInternalCallMismatch(std::string_view signature, const char* registered, const char* expected)
{
    ErrorString((std::string("Internal call ") + std::string(signature) + " is registered as " + registered + " but called as " + expected).c_str());
}

const ClassImplementation kImplementations[] = {
    {ClassID(MonoScript), &RegisterClassDescriptor<MonoScript>, nullptr, nullptr, nullptr},
    {ClassID(MonoManager), &RegisterClassDescriptor<MonoManager>, nullptr, nullptr, nullptr},
};
} // namespace

void SetScriptingRegistrationLists(const ScriptingRegistrationLists& lists)
{
    s_Lists = lists;
}

const ScriptingRegistrationLists& GetScriptingRegistrationLists()
{
    return s_Lists;
}

bool InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int argc, const char* const* argv)
{
    // 1. Every internal call, before the runtime exists. The lists run once per
    // process: the registry and the class table are never emptied.
    if (!s_Registered)
    {
        s_Registered = true;
        if (s_Lists.registerInternalCalls)
            s_Lists.registerInternalCalls();
    }
    OrvanEngine::SetInternalCallMismatchReporter(&ReportInternalCallMismatch);
    // 2. Unhandled exceptions do not end the runtime by themselves (policy 0).
    s_Start.unhandledExceptionPolicy = 0;
    // 3. The command line; 4. the folders, configuration then data.
    s_Start.argc = argc;
    s_Start.argv = argv;
    s_ConfigFolder = configFolder ? configFolder : "";
    s_DataFolder = dataFolder ? dataFolder : "";
    s_Start.configFolder = s_ConfigFolder.c_str();
    s_Start.dataFolder = s_DataFolder.c_str();
    // 5. The locale from the environment; numbers keep the "C" form, since stored
    // and logged texts must not change with the user's locale. Then the root
    // domain: the script classes in their fixed order.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    s_Start.rootDomainName = "Orvan Root Domain";
    static bool classesRegistered = false;
    if (!classesRegistered)
    {
        classesRegistered = true;
        OrvanEngine::GetCoreLibraryImage();
        OrvanEngine::RegisterEngineScriptLibraryClasses();
        if (s_Lists.registerScriptClasses)
            s_Lists.registerScriptClasses();
    }
    ScriptingGetDomain();
    ScriptingThreadAttach(ScriptingGetDomain());
    static bool terminateInstalled = false;
    if (!terminateInstalled)
    {
        terminateInstalled = true;
        s_PreviousTerminate = std::set_terminate(&TerminateWithScriptException);
    }
    InstallScriptingObjectHooks();
    s_Initialized = true;
    return true;
}

void ShutdownScriptingRuntime()
{
    SetStackTraceProvider(nullptr);
    if (!s_Initialized)
        return;
    s_Initialized = false;
    OrvanEngine::UnsubscribeAllUnhandledException();
    if (ScriptingThread* t = ScriptingThreadCurrent())
        ScriptingThreadDetach(t);
}

bool IsScriptingRuntimeInitialized()
{
    return s_Initialized;
}

const ScriptingRuntimeStartInfo& GetScriptingRuntimeStartInfo()
{
    return s_Start;
}

namespace
{
// A run-on-load method: static, no arguments; a missing class or method is skipped
// silently, and an exception is logged by the invocation.
void RunOnLoadMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = ScriptingClassFromName(assembly, nameSpace, className);
    if (!klass)
        return;
    ScriptingInvocation invocation(klass, methodName);
    if (invocation.method)
        invocation.Invoke();
}
} // namespace

void InitializeScriptingModuleClasses()
{
    RuntimeInitializeOnLoadManager::SetMethodRunner(&RunOnLoadMethod);
    // Adding the implementations again is harmless; the classes start once per engine start.
    AddClassImplementations(kImplementations, sizeof(kImplementations) / sizeof(kImplementations[0]));
    InitializeLoadingModuleClasses();
}

#include "Classes/PlayerMain.h"

#include "Classes/Orvan/GfxDeviceInstall.h"
#include "Classes/OrvanAppController.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Shell/Application.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ShellInterface.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <execinfo.h>
#include <string>
#include <typeinfo>

namespace
{
    std::terminate_handler s_PreviousTerminate = nullptr;
    const int s_ScriptModules[1] = {0};   // this build registers no script modules

    // Uncaught exceptions are logged with their call stack before the previous handler runs.
    void UncaughtExceptionHandler()
    {
        std::string name = "unknown", reason;
        if (std::exception_ptr e = std::current_exception())
        {
            try
            {
                std::rethrow_exception(e);
            }
            catch (const std::exception& ex)
            {
                name = typeid(ex).name();
                reason = ex.what();
            }
            catch (...)
            {
            }
        }
        void* frames[64];
        const int count = backtrace(frames, 64);
        std::string stack;
        if (char** symbols = backtrace_symbols(frames, count))
        {
            for (int i = 0; i < count; ++i)
                stack += std::string(symbols[i]) + "\n";
            std::free(symbols);
        }
        pal::PlatformLog("Uncaught exception: %s: %s\n%s", name.c_str(), reason.c_str(), stack.c_str());
        if (s_PreviousTerminate)
            s_PreviousTerminate();
        std::abort();
    }

    // Engine console output through the platform log, for when standard output
    // goes nowhere a user sees.
    bool ConsoleToPlatformLog(int, const char* format, va_list args)
    {
        char buffer[4096];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        pal::PlatformLog("%s", buffer);
        return false;
    }
}

void PlayerProgramSetUp(int argc, const char* const* argv)
{
    s_PreviousTerminate = std::set_terminate(&UncaughtExceptionHandler);
    UpdateIOSVersionFlags();

    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (std::ftell(stdout) < 0)
        SetConsoleCallback(&ConsoleToPlatformLog);

    PlayerSetCommandLine(argc, argv);
    pal::PlatformLog("-> registered mono modules %p\n", static_cast<const void*>(s_ScriptModules));
    std::signal(SIGPIPE, SIG_IGN);

    InstallGfxDevice();

    RegisterOrvanAppControllerClass();
}

int PlayerMain(int argc, const char* const* argv)
{
    PlayerProgramSetUp(argc, argv);
    const int status = pal::ApplicationMain(argc, argv, "OrvanAppController");

    // The summary says what happened to the first scene; a first scene that did
    // not load fails the run.
    const std::string& scene = PlayerFirstSceneLoaded();
    const std::string& sceneError = PlayerFirstSceneError();
    std::string summary;
    if (!scene.empty())
        summary = "\"" + scene + "\" loaded" + (PlayerFirstScenePath().empty() ? "" : " (" + PlayerFirstScenePath() + ")");
    else if (!sceneError.empty())
        summary = "\"" + std::string(kFirstLevelFile) + "\" not loaded: " + sceneError;
    else
        summary = "not loaded (this build has no scene loader yet)";
    std::printf("orvan-player: %llu frames run; first scene %s\n", PlayerLoopPassCount(), summary.c_str());
    std::fflush(stdout);
    if (status == 0 && !sceneError.empty())
        return 1;
    return status;
}

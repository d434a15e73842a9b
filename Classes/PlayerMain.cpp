#include "Classes/PlayerMain.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

namespace
{
    bool s_RuntimeInitialized = false;

    // Process-level runtime set-up: the calling thread becomes the main thread,
    // the memory manager makes its allocators (it reads "debugallocator" from the
    // boot options) and the engine-wide static objects are created.
    void RuntimeInitialize()
    {
        if (s_RuntimeInitialized)
            return;
        s_RuntimeInitialized = true;
        Thread::SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize(64 * 1024);
        ExecuteStaticInitializers();
    }

    void RuntimeCleanup()
    {
        if (!s_RuntimeInitialized)
            return;
        ExecuteStaticCleanup();
        s_RuntimeInitialized = false;
    }

    void PlayerSetCommandLine(int argc, const char* const* argv)
    {
        ParseBootOptions(argc, argv);
        RuntimeInitialize();
    }
}

int PlayerMain(int argc, const char* const* argv)
{
    PlayerSetCommandLine(argc, argv);
    // The shell and the player loop take over from here as they arrive; for
    // now the engine reports its version and stops.
    PrintConsole("Initialize engine version: %s\n", ORVAN_ENGINE_VERSION_FULL);
    RuntimeCleanup();
    return 0;
}

// libFuzzer target: the terrain data asset as its binary readers see it (RunTerrainDataFuzzInput).
// Seeds: the recipes in corpus/, and the sample terrain CI writes beside them.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainDataFuzzTarget.h"

namespace
{
bool TerrainFuzzQuiet(int, const char*, va_list) { return false; }

bool SetUpTerrainFuzzOnce()
{
    SetConsoleCallback(&TerrainFuzzQuiet);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    AddTerrainModuleClasses();
    InitializeLoadingModuleClasses();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpTerrainFuzzOnce();
    (void)ready;
    RunTerrainDataFuzzInput(data, size);
    return 0;
}

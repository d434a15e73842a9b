// libFuzzer target: clip bytes through the plain, swapped and stored-tree readers,
// then the curves and the muscle clip used as playback would (the library's entry).
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClipFuzzTarget.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

namespace
{
bool QuietClipFuzz(int, const char*, va_list) { return false; }

bool SetUpClipFuzzOnce()
{
    SetConsoleCallback(&QuietClipFuzz);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    InitializeAnimationModuleClasses();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpClipFuzzOnce();
    (void)ready;
    RunClipLoadFuzzInput(data, size);
    return 0;
}

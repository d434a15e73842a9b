#include <gtest/gtest.h>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Testing/TestFolders.h"

#if defined(ORVAN_SANITIZER_BUILD)
// Undefined behaviour fails the test that shows it instead of scrolling past;
// the suppressions cover third-party headers only.
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" ORVAN_SOURCE_DIR "/Runtime/Testing/UbsanSuppressions.txt";
}
#endif

// Tests run inside a started runtime: the engine-wide objects of the static
// table exist, as they do in the player.
int main(int argc, char** argv)
{
    // Death tests re-run the program for the dying child: a fork of a process
    // with threads (or with sanitizer findings and leaks of earlier tests, which
    // the sanitizers report when the child exits) proves nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    const int result = RUN_ALL_TESTS();
    ExecuteStaticCleanup();
    RemoveTestFolders();
    return result;
}

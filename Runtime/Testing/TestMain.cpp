#include <gtest/gtest.h>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

// Tests run inside a started runtime: the engine-wide objects of the static
// table exist, as they do in the player.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    const int result = RUN_ALL_TESTS();
    ExecuteStaticCleanup();
    return result;
}

// Every test of this executable runs with the memory manager set up, as the
// engine's main thread would have it after start-up.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// A block taken before the manager is set up: it comes from the fallback heap.
void* g_BlockFromBeforeSetUp = AllocateMemory(200, 16, kMemString, 0, "", __LINE__);

namespace
{
    class MemorySetUpEnvironment : public testing::Environment
    {
    public:
        void SetUp() override
        {
            // A test that sets the manager up itself (in a child process of its own).
            if (std::getenv("ORVAN_TEST_MEMORY_SETUP_IN_TEST"))
                return;
            GetMemoryManager().ThreadInitialize(1024 * 1024);
        }
    };

    testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new MemorySetUpEnvironment);
}

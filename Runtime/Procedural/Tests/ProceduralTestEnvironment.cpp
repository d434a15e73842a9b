// The procedural module's classes for every test of this program.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Procedural/ProceduralClasses.h"

namespace
{
struct ProceduralClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        InitializeProceduralModuleClasses();
    }
};
[[maybe_unused]] ::testing::Environment* const s_ProceduralEnvironment = ::testing::AddGlobalTestEnvironment(new ProceduralClassesEnvironment);
}

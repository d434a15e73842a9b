// The classes of the module registered once for the test program.
#include <gtest/gtest.h>

#include "Runtime/Shaders/ShadersClasses.h"

namespace
{
    struct ShadersEnvironment : ::testing::Environment
    {
        void SetUp() override { InitializeShadersModuleClasses(); }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ShadersEnvironment);
}

// The camera module's classes for every test of this program. Kept apart from the
// cases so a build of some suites only still registers them.
#include <gtest/gtest.h>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
struct GIClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        InitializeCameraModuleClasses();
    }
};
[[maybe_unused]] ::testing::Environment* const s_GIEnvironment = ::testing::AddGlobalTestEnvironment(new GIClassesEnvironment);
}

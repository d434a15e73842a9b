// The persistent manager the resource-file tests load through, and one
// rasteriser thread so the headless driver draws the same pixels every run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Shaders/ShadersClasses.h"

namespace
{
    const int s_PinnedThreads = setenv("LP_NUM_THREADS", "0", 0);

    struct ShaderBlobEnvironment : ::testing::Environment
    {
        void SetUp() override
        {
            (void)s_PinnedThreads;
            InitializeShadersModuleClasses();
            if (!GetPersistentManagerPtr())
                CreatePersistentManager();
        }
        void TearDown() override { DestroyPersistentManager(); }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ShaderBlobEnvironment);
}

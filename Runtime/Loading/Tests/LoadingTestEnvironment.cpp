/*
 * Sets the process up once before the tests: a static initializer hands an environment to gtest,
 * which owns it, and its SetUp registers the test classes, then the module's classes, and then
 * creates the persistent manager.
 */
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Tests/LoadingTestClasses.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Testing/TestFolders.h"

std::string LoadingTestFolder()
{
    return NewTestFolder("loading");
}

namespace
{
struct LoadingEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        AddLoadingTestClasses();
        InitializeLoadingModuleClasses();
        CreatePersistentManager();
    }
};
[[maybe_unused]] ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new LoadingEnvironment);
} // namespace

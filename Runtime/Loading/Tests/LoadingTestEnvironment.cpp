#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Tests/LoadingTestClasses.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

std::string LoadingTestFolder()
{
    static int counter = 0;
    std::string dir = ::testing::TempDir() + "/loading" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    mkdir(dir.c_str(), 0755);
    return dir;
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

#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"

int TestAsset::s_Destroyed = 0;

void EnsureObjectsTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const ClassImplementation kTestClasses[] = {
        {ClassID(TextAsset), &RegisterClassDescriptor<TestAsset>, nullptr, nullptr, nullptr},
        {ClassID(Material), &RegisterClassDescriptor<TestMaterial>, nullptr, nullptr, nullptr},
    };
    AddClassImplementations(kTestClasses, 2);
    AddSceneTestClassImplementations();
    InitializeObjectsModuleClasses();
}

namespace
{
struct ObjectsEnvironment : ::testing::Environment
{
    void SetUp() override { EnsureObjectsTestClasses(); }
};
[[maybe_unused]] ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ObjectsEnvironment);
} // namespace

// The particle and camera classes for every test of this program.
#include <gtest/gtest.h>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"

namespace
{
struct ParticleClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        AddParticleModuleClasses();
        InitializeCameraModuleClasses();
    }
};
[[maybe_unused]] ::testing::Environment* const s_ParticleEnvironment = ::testing::AddGlobalTestEnvironment(new ParticleClassesEnvironment);
} // namespace

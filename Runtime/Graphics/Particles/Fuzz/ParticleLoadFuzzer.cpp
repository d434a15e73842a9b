// libFuzzer target: a particle system and its renderer as the readers see them. The input's
// first byte splits it into the two records (system bytes, then renderer bytes); each pair
// goes through the three readers and is then updated and turned into quads.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/Particles/Fuzz/ParticleBytesCheck.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"

namespace
{
bool QuietParticles(int, const char*, va_list) { return false; }

bool SetUpParticlesOnce()
{
    SetConsoleCallback(&QuietParticles);
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    ExecuteStaticInitializers();
    AddParticleModuleClasses();
    InitializeCameraModuleClasses();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = SetUpParticlesOnce();
    (void)once;
    if (size < 2)
        return 0;
    const size_t split = 1 + (size_t)data[0] * (size - 1) / 256;
    dynamic_array<uint8_t> system(kMemTempAlloc), renderer(kMemTempAlloc);
    system.assign(data + 1, data + split);
    renderer.assign(data + split, data + size);
    for (int reader = 0; reader < 3; ++reader)
        particle_bytes_check::ReadAndRun(system, renderer, reader);
    return 0;
}

// libFuzzer target: a mixer as the readers see its stored bytes, built and mixed on a kit
// with a manual clock when its own check accepts it (Fuzz/MixerBytesCheck.h).
#include <cstddef>
#include <cstdint>

#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Audio/Fuzz/MixerBytesCheck.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/GameManager.h"

namespace
{
bool QuietMixer(int, const char*, va_list) { return false; }

double s_FuzzClock = 0;
double FuzzClock()
{
    return s_FuzzClock;
}

bool SetUpMixerOnce()
{
    SetConsoleCallback(&QuietMixer);
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    ExecuteStaticInitializers();
    InitializeAudioModuleClasses();
    AudioOutputOptions options;
    options.manualClock = true;
    options.clock = &FuzzClock;
    SetAudioOutputOptions(options);
    AudioManager* manager = CreateObjectFromCode<AudioManager>();
    manager->Reset();
    SetManager(kAudioManager, manager);
    manager->AwakeAfterLoad(0);
    return manager->GetAudioSystem() != nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = SetUpMixerOnce();
    if (!once || size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    mixer_bytes_check::ReadAndRun(bytes, data[0] % 3);
    return 0;
}

// The core runtime's side of the frame: one main-thread job group of the job
// system and the memory manager's frame maintenance. Installed when the engine
// starts unless something else filled those entries first.
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
    void ExecuteOneMainThreadJob() { ExecuteMainThreadJobs(); }
    void MemoryFrameMaintenance() { GetMemoryManager().FrameMaintenance(false); }
}

void InstallCoreEngineServices()
{
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.executeOneMainThreadJob)
        loop.executeOneMainThreadJob = &ExecuteOneMainThreadJob;
    if (!loop.memoryFrameMaintenance)
        loop.memoryFrameMaintenance = &MemoryFrameMaintenance;
}

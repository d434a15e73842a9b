// libFuzzer entry: see Game/AppServices/ServicesFuzzTargets.h.
#include "Game/AppServices/ServicesFuzzTargets.h"
#include "ScriptApi/HarnessLog.h"

// The game code logs; with no engine in the process its log calls need a sink.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OrvanEngine::InstallHarnessLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::App::Fuzz::StoredConfig(data, size);
    return 0;
}

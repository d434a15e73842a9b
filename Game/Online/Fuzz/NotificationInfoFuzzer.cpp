// libFuzzer entry: see Game/Online/OnlineFuzzTargets.h.
#include "Game/Online/OnlineFuzzTargets.h"
#include "ScriptApi/HarnessLog.h"

// The game code logs; with no engine in the process its log calls need a sink.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OrvanEngine::InstallHarnessLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::Online::Fuzz::NotificationInfo(data, size);
    return 0;
}

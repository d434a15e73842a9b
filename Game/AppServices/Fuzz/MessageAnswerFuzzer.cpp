// libFuzzer entry: see Game/AppServices/OnlineContentFuzzTargets.h.
#include "Game/AppServices/OnlineContentFuzzTargets.h"
#include "ScriptApi/HarnessLog.h"

// The game code logs; with no engine in the process its log calls need a sink.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OrvanEngine::InstallHarnessLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::App::Fuzz::MessageAnswer(data, size);
    return 0;
}

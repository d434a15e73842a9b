// libFuzzer entry: see Game/Online/OnlineFuzzTargets.h.
#include "Game/Online/OnlineFuzzTargets.h"

// Hands each input from libFuzzer to MediationValues and returns 0 afterwards.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::Online::Fuzz::MediationValues(data, size);
    return 0;
}

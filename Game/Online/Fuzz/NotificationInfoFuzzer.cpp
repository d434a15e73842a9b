// libFuzzer entry: see Game/Online/OnlineFuzzTargets.h.
#include "Game/Online/OnlineFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::Online::Fuzz::NotificationInfo(data, size);
    return 0;
}

// libFuzzer entry: see Game/AppServices/OnlineContentFuzzTargets.h.
#include "Game/AppServices/OnlineContentFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::App::Fuzz::MessageAnswer(data, size);
    return 0;
}

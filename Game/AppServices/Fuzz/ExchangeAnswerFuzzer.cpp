// libFuzzer entry: see Game/AppServices/Content/CompetitionFuzzTargets.h.
#include "Game/AppServices/Content/CompetitionFuzzTargets.h"

// A zero return lets libFuzzer consider the input for its corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::App::Fuzz::ExchangeAnswer(data, size);
    return 0;
}

// The libFuzzer entry of the game's fuzzers: the harness is the one the program was started
// as, a link named after it (AppServicesLoginAnswerFuzzer runs the AppServicesLoginAnswer harness).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/AppServices/Fuzz/HarnessTable.h"

namespace
{
const Game::FuzzHarnesses::Harness* s_Harness = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string name = argc && *argc > 0 ? (*argv)[0] : "";
    name = name.substr(name.find_last_of('/') + 1);
    const std::string suffix = "Fuzzer";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    s_Harness = Game::FuzzHarnesses::Find(name.c_str());
    if (!s_Harness)
    {
        std::fprintf(stderr, "GameFuzzers: start it by a harness's link, NameFuzzer; \"%s\" names none of:\n", name.c_str());
        Game::FuzzHarnesses::PrintNames("  ");
        std::exit(2);
    }
    return s_Harness->initialize(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return s_Harness->testOneInput(data, size); }

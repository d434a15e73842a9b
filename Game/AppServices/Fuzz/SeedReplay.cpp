// Runs a fuzz harness's entry function over the seed files of the folders it is
// given, in a plain build (no libFuzzer): the process gets nothing but what the
// harness's own initialiser sets up, as under the fuzzer. Every harness of the table
// (HarnessTable.h) is in the program; the first argument names the one to run.
// Exits non-zero on an unknown harness or an empty or missing folder.
//   GameSeedReplay HARNESS FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/AppServices/Fuzz/HarnessTable.h"

int main(int argc, char** argv)
{
    const Game::FuzzHarnesses::Harness* harness = argc > 1 ? Game::FuzzHarnesses::Find(argv[1]) : nullptr;
    if (!harness)
    {
        std::fprintf(stderr, "usage: %s HARNESS FOLDER...; HARNESS one of:\n", argc > 0 ? argv[0] : "GameSeedReplay");
        Game::FuzzHarnesses::PrintNames("  ");
        return 2;
    }
    harness->initialize(&argc, &argv);
    size_t ran = 0;
    for (int i = 2; i < argc; ++i)
    {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        if (error)
        {
            std::fprintf(stderr, "seed replay: cannot read %s: %s\n", argv[i], error.message().c_str());
            return 2;
        }
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files)
        {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::printf("seed replay: %s (%zu bytes)\n", file.filename().c_str(), bytes.size());
            std::fflush(stdout);
            harness->testOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++ran;
        }
    }
    std::printf("seed replay: %zu inputs ran\n", ran);
    return ran ? 0 : 1;
}

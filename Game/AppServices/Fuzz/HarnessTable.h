#pragma once
// The game's fuzz harnesses linked into one program (Harnesses.cmake): each harness file is
// compiled with its two libFuzzer entry points renamed after the harness, and this table finds
// a harness by that name. One program in place of one per harness: each links the whole game
// (a sanitized link of about 4.5 CPU-s and 400 MB).
#include <cstddef>
#include <cstdint>

namespace Game::FuzzHarnesses
{
struct Harness
{
    const char* name;
    int (*initialize)(int* argc, char*** argv);
    int (*testOneInput)(const uint8_t* data, size_t size);
};

// The harness of that name, or null.
const Harness* Find(const char* name);
// Every harness's name on one line each, for a usage message.
void PrintNames(const char* indent);
} // namespace Game::FuzzHarnesses

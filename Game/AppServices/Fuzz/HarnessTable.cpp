/*
 * Expands one generated list of harness names twice, first into declarations of the renamed entry
 * points, then into the rows of a constant table that the lookup and the name listing both scan.
 */
#include "Game/AppServices/Fuzz/HarnessTable.h"

#include <cstdio>
#include <cstring>

// GameFuzzHarnesses.inc is written by Harnesses.cmake for each program: ORVAN_HARNESS(Name) a line.
#define ORVAN_HARNESS(name)                                          \
    extern "C" int name##_Initialize(int* argc, char*** argv);       \
    extern "C" int name##_TestOneInput(const uint8_t* data, size_t size);
#include "GameFuzzHarnesses.inc"
#undef ORVAN_HARNESS

namespace Game::FuzzHarnesses
{
namespace
{
// ORVAN_HARNESS(Foo) becomes the row {"Foo", &Foo_Initialize, &Foo_TestOneInput}, so the name and
// its functions cannot drift apart.
const Harness kHarnesses[] = {
#define ORVAN_HARNESS(name) {#name, &name##_Initialize, &name##_TestOneInput},
#include "GameFuzzHarnesses.inc"
#undef ORVAN_HARNESS
};
} // namespace

const Harness* Find(const char* name)
{
    if (!name)
        return nullptr;
    for (const Harness& h : kHarnesses)
        if (std::strcmp(h.name, name) == 0)
            return &h;
    return nullptr;
}

void PrintNames(const char* indent)
{
    for (const Harness& h : kHarnesses)
        std::fprintf(stderr, "%s%s\n", indent, h.name);
}
} // namespace Game::FuzzHarnesses

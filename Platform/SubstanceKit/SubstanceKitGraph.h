#pragma once
// The kit's own records: the graphs of an assembly and the text forms of the
// assembly and of the linked block. Shared by the linker and the engine.
#include <cstdint>
#include <string>
#include <vector>

namespace SubstanceKitGraph
{
struct Input
{
    uint32_t uid = 0;
    std::string identifier;
    uint32_t type = 0;
    float value[4] = {0, 0, 0, 0};
};

enum NodeKind : uint32_t { kFlat = 0, kChecker = 1, kImage = 2 };

struct Node
{
    uint32_t uid = 0;
    uint32_t kind = kFlat;
    uint32_t refs[3] = {0, 0, 0};   // flat: colour; checker: cells, colour, colour; image: image
    uint32_t sizeInput = 0;         // the graph's "$outputsize" input, 0 when it has none
};

struct Graph
{
    std::string name;
    std::vector<Input> inputs;
    std::vector<Node> nodes;
};

// False for text that is not an assembly; every UID non-zero and unique, every reference an input of its graph.
bool ParseAssembly(const char* bytes, size_t size, std::vector<Graph>& graphs);
bool IsValidInputType(uint32_t type);
uint32_t ComponentCount(uint32_t type);
}

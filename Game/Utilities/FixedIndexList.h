#pragma once
// A fixed order of five indices, built once for the whole run. Making an
// instance only makes sure the list exists; the list is the class's.
#include <cstdint>
#include <vector>

namespace Game
{
class FixedIndexList
{
public:
    FixedIndexList();
    // {7, 1, 3, 10, 12}, the same object for every caller.
    static const std::vector<int32_t>& Indices();
    // The entry at position n of the endless repetition of the list (n below 0 counts as 0).
    static int32_t Cycle(int64_t n);
};
} // namespace Game

/*
 * Keeps one list of five indices, built on first use, and maps a running position onto it by
 * remainder: position 8 gives 10.
 */
#include "Game/Utilities/FixedIndexList.h"

#include <cstddef>

namespace Game
{
FixedIndexList::FixedIndexList() { (void)Indices(); }

const std::vector<int32_t>& FixedIndexList::Indices()
{
    static const std::vector<int32_t> indices{7, 1, 3, 10, 12};
    return indices;
}

int32_t FixedIndexList::Cycle(int64_t n)
{
    const std::vector<int32_t>& list = Indices();
    const int64_t at = n < 0 ? 0 : n % static_cast<int64_t>(list.size());
    return list[static_cast<std::size_t>(at)];
}
} // namespace Game

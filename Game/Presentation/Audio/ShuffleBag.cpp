/*
 * Walks a position through a shared list of ids and reshuffles the list in place when the position
 * runs off its end.
 */
#include "Game/Presentation/Audio/ShuffleBag.h"

#include <utility>

namespace Game
{
// A null list becomes an empty one, because Shuffle and Next dereference m_Items unchecked.
ShuffleBag::ShuffleBag(Items items) : m_Items(items ? std::move(items) : std::make_shared<std::vector<int32_t>>())
{
    Shuffle();
}

std::mt19937& ShuffleBag::Generator()
{
    static std::mt19937 generator{1u};
    return generator;
}

void ShuffleBag::Seed(uint32_t seed) { Generator().seed(seed); }

// With bound 3, a raw draw of 2^31 gives 1 and the largest raw draw gives 2, so the bound itself
// is never reached.
int32_t ShuffleBag::Draw(int32_t bound)
{
    // The high bits of one 32-bit draw scaled to the bound (std's distributions differ between libraries).
    return static_cast<int32_t>((static_cast<uint64_t>(Generator()()) * static_cast<uint64_t>(bound)) >> 32);
}

void ShuffleBag::Shuffle()
{
    std::vector<int32_t>& items = *m_Items;
    const int32_t n = static_cast<int32_t>(items.size());
    if (n < 3)
        return;
    const int32_t first = items[0];
    // Each slot swaps with itself or a later one; the last slot draws from a bound of 1 and stays.
    for (int32_t i = 0; i < n; ++i)
        std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(i + Draw(n - i))]);
    // With distinct ids, [4, 9, 2] shuffled to [4, 2, 9] becomes [9, 2, 4].
    if (items[0] == first)
        std::swap(items[0], items[static_cast<size_t>(n - 1)]);
}

std::optional<int32_t> ShuffleBag::Next()
{
    std::vector<int32_t>& items = *m_Items;
    if (items.empty())
        return std::nullopt;
    // Three ids give positions 1 and 2, then a reshuffle and position 0.
    ++m_Position;
    if (m_Position >= static_cast<int32_t>(items.size()))
    {
        Shuffle();
        m_Position = 0;
    }
    return items[static_cast<size_t>(m_Position)];
}
} // namespace Game

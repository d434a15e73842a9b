#pragma once
// Hands out the ids of one list in shuffled cycles: a cycle gives the list in its
// current order, and a used-up cycle shuffles the list again. The bag reorders the
// list it was given in place, so its owner sees the shuffled order.
//
// Every bag shuffles with one generator shared by all bags. Its seed is set by the
// owner from the game's own seeded stream (never a clock), so a seeded run plays
// the same sounds in the same order when replayed.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace Game
{
class ShuffleBag
{
public:
    using Items = std::shared_ptr<std::vector<int32_t>>;

    // Keeps the list itself and shuffles it once; the draw position starts at 0,
    // so the first id handed out is the one at position 1 of the shuffled list.
    explicit ShuffleBag(Items items);

    // Reorders the items in place; lists of fewer than 3 ids keep their order. The
    // id that stood first never stays first when another id differs from it.
    void Shuffle();
    // The next id; none for an empty list.
    std::optional<int32_t> Next();
    const Items& get_Items() const { return m_Items; }
    int32_t get_Position() const { return m_Position; }

    // The generator every bag shuffles with.
    static void Seed(uint32_t seed);

private:
    static std::mt19937& Generator();
    // Uniform in [0, bound), the same on every standard library.
    static int32_t Draw(int32_t bound);

    Items m_Items;
    int32_t m_Position = 0;
};
} // namespace Game

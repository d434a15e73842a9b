#pragma once
// The one random source of game code: the engine's shared generator
// (OrvanEngine::Random) unless a test puts its own in place. Seed() makes the
// engine generator repeatable; ScopedRandomSource replaces it for one scope with
// given draws (and counts them), for tests that need fixed rolls.
#include <cstdint>
#include <deque>

namespace Game
{
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // [min, max) for min < max; min when equal.
    virtual int32_t RangeInt(int32_t min, int32_t max) = 0;
    // Between min and max, both ends possible.
    virtual float Range(float min, float max) = 0;
};

struct GameRandom
{
    static int32_t RangeInt(int32_t min, int32_t max);
    static float Range(float min, float max);
    static float Value() { return Range(0.0f, 1.0f); }
    // Seeds the engine generator.
    static void Seed(int32_t seed);
};

// Draws from a script of values while it lives; when the script runs out it
// falls back to min. Nesting restores the outer source.
class ScopedRandomSource final : public RandomSource
{
public:
    ScopedRandomSource();
    ~ScopedRandomSource() override;
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

    // Next RangeInt gives min + value (clamped into the range).
    void QueueInt(int32_t offset) { m_Ints.push_back(offset); }
    // Next Range gives this value (clamped into the range).
    void QueueFloat(float value) { m_Floats.push_back(value); }
    int Draws() const { return m_Draws; }
    int32_t RangeInt(int32_t min, int32_t max) override;
    float Range(float min, float max) override;

private:
    RandomSource* m_Previous;
    std::deque<int32_t> m_Ints;
    std::deque<float> m_Floats;
    int m_Draws = 0;
};
} // namespace Game

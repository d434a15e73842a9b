#pragma once
// A fixed ring of timed samples (a kind and a value each) that age out after a
// window of seconds: the damage meter's rates per kind over the last window.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Game
{
// The meter's four rates, per second: hits, abilities, companions, and coins.
struct SampleRates
{
    double hits = 0, abilities = 0, companions = 0, coins = 0;
    bool operator==(const SampleRates&) const = default;
};

class RollingSampleWindow
{
public:
    RollingSampleWindow(int32_t slots, float windowSeconds);

    // Writes the current slot (its full window, the kind and the value) and moves on to the slot with
    // the least time left. A value that is not a finite number is dropped.
    void Add(int32_t kind, double value);
    // Every sample ages by the seconds (down to 0), and the elapsed time grows by them.
    void Tick(float seconds);
    void Reset();
    // The sum of the live samples of a kind over min(elapsed, window); 0 before any time passed.
    double Average(int32_t kind) const;
    SampleRates Rates() const { return {Average(1), Average(2), Average(3), Average(4)}; }
    double get_Elapsed() const { return m_Elapsed; }
    size_t get_SlotCount() const { return m_Samples.size(); }

private:
    struct Sample
    {
        float remaining = 0;
        int32_t kind = 0;
        double value = 0;
    };
    std::vector<Sample> m_Samples;
    size_t m_Current = 0;
    float m_Window;
    double m_Elapsed = 0;
};
} // namespace Game

#pragma once
// Per-second averages of recent amounts by kind over a fixed pool of timed
// samples: a record takes a free sample (or, all alive, the one with the least
// lifetime left) for the window's length.
#include <cstdint>
#include <vector>

namespace Game
{
struct StatSample
{
    float lifetime = 0;   // seconds left; 0 or less: free
    double value = 0;
    int32_t kind = 0;
    bool get_IsAlive() const { return lifetime > 0; }
};

class StatWindow
{
public:
    StatWindow(int32_t capacity, float window);
    // The next-sample slot points into this window's own pool.
    StatWindow(const StatWindow&) = delete;
    StatWindow& operator=(const StatWindow&) = delete;
    void Record(int32_t kind, double value);
    void Tick(float seconds);
    void Reset();
    // Sums of the alive samples of kinds 1 to 4 over the divisor.
    void GetAverages(double& kind1, double& kind2, double& kind3, double& kind4) const;
    // The time recorded so far, at most the window; the window right after a reset.
    float GetDivisor() const;
    const std::vector<StatSample>& get_Samples() const { return m_Samples; }

private:
    StatSample* FindFreeSample();
    float m_Window;
    std::vector<StatSample> m_Samples;
    StatSample* m_Next = nullptr;
    float m_Elapsed = 0;
};

// A piecewise-linear curve over points by ascending x that goes on beyond its
// last point along the line through the origin and that point.
class ProportionalCurve
{
public:
    struct Point
    {
        double x = 0, y = 0;
    };
    std::vector<Point> points;
    // Below the first point (or without points): logs an error and gives 0.
    double Evaluate(double x) const;
};
} // namespace Game

/*
 * Keeps amounts in a fixed pool of samples that expire as Tick runs, and divides the sums of those
 * still alive by the elapsed time or the window. The pool's next slot is chosen in advance by each
 * Record. A separate curve type interpolates between points.
 */
#include "Game/Gameplay/Floors/StatWindow.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Application.h"

namespace Game
{
// A negative capacity counts as 0; m_Next is then null and Record drops every value.
StatWindow::StatWindow(int32_t capacity, float window) : m_Window(window), m_Samples(static_cast<size_t>(std::max(capacity, 0)))
{
    // The pool never grows, so pointers into it stay valid.
    m_Next = m_Samples.empty() ? nullptr : &m_Samples.front();
}

void StatWindow::Record(int32_t kind, double value)
{
    if (!m_Next)
    {
        if (OrvanEngine::Application::get_isEditor())
            LogWarning("StatWindow: no sample is free for a value of kind " + std::to_string(kind));
        return;
    }
    m_Next->lifetime = m_Window;
    m_Next->value = value;
    m_Next->kind = kind;
    // Ticks shorten all lifetimes alike, so the sample chosen now is still free or the nearest to
    // expiry at the next Record.
    m_Next = FindFreeSample();
}

void StatWindow::Tick(float seconds)
{
    for (StatSample& s : m_Samples)
        s.lifetime = std::max(s.lifetime - seconds, 0.0f);
    m_Elapsed += seconds;
}

void StatWindow::Reset()
{
    for (StatSample& s : m_Samples)
        s.lifetime = 0;
    m_Elapsed = 0;
}

void StatWindow::GetAverages(double& kind1, double& kind2, double& kind3, double& kind4) const
{
    double sums[5] = {};
    for (const StatSample& s : m_Samples)
        if (s.get_IsAlive() && s.kind >= 1 && s.kind <= 4)
            sums[s.kind] += s.value;
    const double divisor = GetDivisor();
    kind1 = sums[1] / divisor;
    kind2 = sums[2] / divisor;
    kind3 = sums[3] / divisor;
    kind4 = sums[4] / divisor;
}

// With a window of 10, amounts totalling 20 after 4 seconds give 20 / 4 = 5 a second; from 10
// seconds on the divisor stays 10.
float StatWindow::GetDivisor() const { return m_Elapsed > 0 ? std::min(m_Elapsed, m_Window) : m_Window; }

StatSample* StatWindow::FindFreeSample()
{
    StatSample* least = nullptr;
    for (StatSample& s : m_Samples)
    {
        if (s.lifetime <= 0)
            return &s;
        if (!least || s.lifetime < least->lifetime)
            least = &s;
    }
    return least;
}

double ProportionalCurve::Evaluate(double x) const
{
    for (size_t i = points.size(); i-- > 0;)
    {
        const Point& p = points[i];
        // Written as a negation so that NaN matches no point and ends in the error below.
        if (!(x >= p.x))
            continue;
        if (i + 1 == points.size())
            return x * p.y / p.x;
        // For points (1, 10) and (3, 20), x = 2 gives 10 + 1 * 10 / 2 = 15, and x = 6, past the
        // end, gives 6 * 20 / 3 = 40.
        const Point& q = points[i + 1];
        return p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
    }
    LogError("ProportionalCurve: " + ToText(x) + " lies below the curve's first point");
    return 0;
}
} // namespace Game

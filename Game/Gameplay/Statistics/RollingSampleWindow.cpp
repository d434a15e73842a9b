#include "Game/Gameplay/Statistics/RollingSampleWindow.h"

#include <algorithm>
#include <cmath>

namespace Game
{
RollingSampleWindow::RollingSampleWindow(int32_t slots, float windowSeconds)
    : m_Samples(static_cast<size_t>(std::max(slots, 0))), m_Window(std::isfinite(windowSeconds) && windowSeconds > 0.0f ? windowSeconds : 0.0f)
{
}

void RollingSampleWindow::Add(int32_t kind, double value)
{
    if (m_Samples.empty() || !std::isfinite(value))
        return;
    m_Samples[m_Current] = Sample{m_Window, kind, value};
    // Every sample starts at the full window and all age alike, so the slot after this one in the
    // ring is the one written longest ago (or never): the least time left, without a scan.
    m_Current = (m_Current + 1) % m_Samples.size();
}

void RollingSampleWindow::Tick(float seconds)
{
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        return;
    for (Sample& sample : m_Samples)
        sample.remaining = std::max(sample.remaining - seconds, 0.0f);
    m_Elapsed += seconds;
}

void RollingSampleWindow::Reset()
{
    std::fill(m_Samples.begin(), m_Samples.end(), Sample{});
    m_Current = 0;
    m_Elapsed = 0;
}

double RollingSampleWindow::Average(int32_t kind) const
{
    const double span = std::min(m_Elapsed, static_cast<double>(m_Window));
    if (!(span > 0.0))
        return 0.0;
    double sum = 0.0;
    for (const Sample& sample : m_Samples)
        if (sample.remaining > 0.0f && sample.kind == kind)
            sum += sample.value;
    const double rate = sum / span;
    // Sums past the double's range read as its largest value rather than infinity.
    return std::isfinite(rate) ? rate : (rate > 0 ? 1.7976931348623157e308 : -1.7976931348623157e308);
}
} // namespace Game

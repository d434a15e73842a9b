/*
 * Allocates the icon slots once in the constructor, so that Prepare can split a total over each
 * launch and Clear can empty the record for reuse without allocating slots again.
 */
#include "Game/Screens/ScreenRecords.h"

#include <algorithm>
#include <cmath>

namespace Game
{
FlyingIconBatch::FlyingIconBatch()
{
    amounts.reserve(kSlots);
    for (std::unique_ptr<FlyingIconSlot>& slot : m_Slots)
        slot = std::make_unique<FlyingIconSlot>();
}

void FlyingIconBatch::Clear()
{
    amounts.clear();
    arrivedCount = 0;
    count = 0;
    for (const std::unique_ptr<FlyingIconSlot>& slot : m_Slots)
    {
        slot->transform = nullptr;
        slot->arrived = false;
    }
}

void FlyingIconBatch::Prepare(int32_t requested, double total)
{
    count = std::clamp(requested, 0, kSlots);
    amounts.clear();
    arrivedCount = 0;
    easing = kLaunchEasing;
    if (count == 0)
        return;
    // A non-finite total shares nothing rather than spreading NaN over every icon.
    const double sum = std::isfinite(total) ? total : 0.0;
    const double share = std::floor(sum / count);
    amounts.assign(static_cast<size_t>(count), share);
    // A total of 100 over 48 icons gives shares of 2 and leaves 4, so the last icon carries 6 and
    // the sum stays 100.
    amounts.back() += sum - share * count;
}
} // namespace Game

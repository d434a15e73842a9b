/*
 * Supplies the exact time arithmetic and the process-wide framework pointer, which stays null
 * until one is installed and is not owned here.
 */
#include "Platform/Video/Media.h"

#include <atomic>
#include <cmath>

namespace pal
{
    const char* const kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

    namespace
    {
        std::atomic<MediaFramework*> s_Framework{nullptr};
    }

    MediaTime MediaTime::FromSeconds(double seconds, int32_t timescale)
    {
        if (timescale <= 0 || !std::isfinite(seconds))
            return MediaTime();
        // Rounds down to a whole tick: 0.0025 s at 600 is 1.5 ticks and gives 1/600.
        return Make(static_cast<int64_t>(std::floor(seconds * timescale)), timescale);
    }

    int MediaTime::Compare(const MediaTime& o) const
    {
        // Cross-multiplied in 128 bits, so neither side loses precision.
        const __int128 a = static_cast<__int128>(IsValid() ? value : 0) * (o.IsValid() ? o.timescale : 1);
        // 3/1 against 600/600 compares 3 * 600 with 600 * 1 and gives 1; an invalid time enters as
        // 0/1.
        const __int128 b = static_cast<__int128>(o.IsValid() ? o.value : 0) * (IsValid() ? timescale : 1);
        return a < b ? -1 : a > b ? 1 : 0;
    }

    MediaFramework* LoadMediaFramework() { return s_Framework.load(std::memory_order_acquire); }
    void SetMediaFrameworkForTesting(MediaFramework* framework) { s_Framework.store(framework, std::memory_order_release); }
    void ActivateAudioSession() {}
}

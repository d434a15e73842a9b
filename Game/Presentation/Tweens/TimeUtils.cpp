#include "Game/Presentation/Tweens/TimeUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// 1970 plus count x unit ticks; sums outside what a date holds give the first or last date.
OrvanEngine::DateTime PresentationDateAfter1970(int64_t count, int64_t unit, OrvanEngine::DateTimeKind kind)
{
    int64_t offset = 0, ticks = 0;
    if (__builtin_mul_overflow(count, unit, &offset) || __builtin_add_overflow(TimeUtils::kTicksAt1970, offset, &ticks))
        return OrvanEngine::DateTime{count < 0 ? 0 : OrvanEngine::DateTime::kMaxTicks, kind};
    return OrvanEngine::DateTime{std::clamp<int64_t>(ticks, 0, OrvanEngine::DateTime::kMaxTicks), kind};
}

// Total seconds between a date and 1970 as a double, as a time span gives them.
double PresentationSecondsSince1970(OrvanEngine::DateTime date) { return static_cast<double>(date.ticks - TimeUtils::kTicksAt1970) / static_cast<double>(TimeUtils::kTicksPerSecond); }

int64_t PresentationWholeSeconds(double seconds)
{
    if (!(seconds > static_cast<double>(std::numeric_limits<int64_t>::min())) || !(seconds < static_cast<double>(std::numeric_limits<int64_t>::max())))
        return seconds > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(seconds);
}
} // namespace

float TimeUtils::GetDeltaTime(int32_t kind)
{
    switch (kind)
    {
    case 0: return OrvanEngine::Time::get_deltaTime();
    case 1: return OrvanEngine::Time::get_fixedDeltaTime();
    case 2: return OrvanEngine::Time::get_unscaledDeltaTime();
    default: return OrvanEngine::Time::get_maximumDeltaTime();
    }
}

int64_t TimeUtils::NowTicks()
{
    const auto now = std::chrono::system_clock::now();
    const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const time_t whole = static_cast<time_t>(micros / 1000000);
    std::tm local{};
    localtime_r(&whole, &local);
    return kTicksAt1970 + micros * 10 + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

OrvanEngine::DateTime TimeUtils::FromUnixTime(int64_t seconds)
{
    return PresentationDateAfter1970(seconds, kTicksPerSecond, OrvanEngine::DateTimeKind::NoZone);
}

int64_t TimeUtils::ToUnixTime(OrvanEngine::DateTime date) { return PresentationWholeSeconds(PresentationSecondsSince1970(date)); }

OrvanEngine::DateTime TimeUtils::FromUnixMilliseconds(int64_t milliseconds)
{
    return PresentationDateAfter1970(milliseconds, kTicksPerMillisecond, OrvanEngine::DateTimeKind::Utc);
}

int64_t TimeUtils::ToUnixSecondsRounded(OrvanEngine::DateTime date) { return PresentationWholeSeconds(std::nearbyint(PresentationSecondsSince1970(date))); }

float TimeUtils::ElapsedBetween(float earlier, float later)
{
    const float d = later - earlier;
    if (!(d > 0.0f))
        return 0.0f;
    return d > std::numeric_limits<float>::max() ? std::numeric_limits<float>::max() : d;
}

OrvanEngine::Enumerator TimeUtils::WaitForFixedSeconds(float seconds)
{
    float remaining = seconds;
    while (remaining > 0.0f)
    {
        remaining -= OrvanEngine::Time::get_fixedDeltaTime() * OrvanEngine::Time::get_timeScale();
        co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
    }
}
} // namespace Game

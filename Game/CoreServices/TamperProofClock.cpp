/*
 * Gives the device time less a cached offset, which is renewed at start and resume, while pause
 * and quit save the native clock's state. Time reads use the offset as it stands until the next
 * Refresh or Sync. Off the phone those calls leave it untouched.
 */
#include "Game/CoreServices/TamperProofClock.h"

#include <ctime>

#include "ScriptApi/Application.h"
#include "ScriptApi/NativeClock.h"

namespace Game::Core
{
bool TamperProofClock::OnPhone() { return static_cast<int32_t>(OrvanEngine::Application::get_platform()) == kPhonePlatform; }

int64_t TamperProofClock::DeviceUnixTime() { return OrvanEngine::NativeClock::Shared().Now(); }

void TamperProofClock::Refresh()
{
    if (!OnPhone())
        return;
    // Load comes first, as the offset is measured against the stored values.
    OrvanEngine::NativeClock::Shared().Load();
    OffsetSeconds = static_cast<int32_t>(OrvanEngine::NativeClock::Shared().GetOffset());
}

void TamperProofClock::Sync()
{
    if (OnPhone())
        OffsetSeconds = static_cast<int32_t>(OrvanEngine::NativeClock::Shared().GetOffset());
}

void TamperProofClock::Save()
{
    if (OnPhone())
        OrvanEngine::NativeClock::Shared().Save();
}

void TamperProofClock::OnApplicationPause(bool paused)
{
    if (paused)
        Save();
    else
        Refresh();
}

int64_t TamperProofClock::get_Now() const
{
    const int64_t utc = GetUtcUnixTime();
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return utc;
    // UTC 1000 in a zone one hour ahead gives 1000 + 3600 = 4600.
    return utc + local.tm_gmtoff;
}

bool TamperProofClock::IsUnverified() const { return !OnPhone() || OrvanEngine::NativeClock::Shared().WasRebooted(); }
} // namespace Game::Core

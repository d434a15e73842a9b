/*
 * Measures how far the wall clock has drifted from the time since boot across runs. Load fills
 * three members from the store, GetOffset compares them with the current readings, and Save writes
 * a new baseline with the offset reached. Load has to come first, because the members start at
 * zero. Save leaves them alone, so later calls still count from the loaded baseline and add
 * nothing twice.
 */
#include "Platform/NativeClock/NativeClock.h"

#include <ctime>
#include <limits>
#include <vector>

namespace nativeclock
{
namespace
{
// Saturating: stored values come from a file the user may edit.
int64_t Sub(int64_t a, int64_t b)
{
    int64_t r;
    // Subtracting a negative value can only overflow upwards, so the sign of b picks the limit.
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}
int64_t Add(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}
} // namespace

int64_t BootUptimeSeconds()
{
    timespec t{};
    if (clock_gettime(CLOCK_BOOTTIME, &t) != 0)
        return -1;
    return static_cast<int64_t>(t.tv_sec);
}

int64_t WallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

NativeClock& NativeClock::Shared()
{
    // Never destroyed: the game may save while the process exits.
    static NativeClock* clock = new NativeClock();
    return *clock;
}

void NativeClock::SetStore(std::shared_ptr<ValueStore> store) { m_Store = std::move(store); }

void NativeClock::Load()
{
    if (!m_Store)
        m_Store = std::make_shared<MemoryValueStore>();
    m_LastConnection = m_Store->Get(kLastConnectionKey).value_or(m_Sources.now());
    m_Total = m_Store->Get(kTotalKey).value_or(m_Sources.uptime());
    m_Credits = m_Store->Get(kCreditsKey).value_or(0);
}

int64_t NativeClock::GetOffset()
{
    const int64_t uptime = m_Sources.uptime();
    const int64_t sinceSave = uptime < 0 ? 0 : Sub(uptime, m_Total);
    // An unknown time since boot was turned into 0 above and lands here too.
    if (sinceSave <= 0)
    {
        m_Rebooted = true;
        return m_Credits;
    }
    m_Rebooted = false;
    // Wall clock 3900 s on, time since boot 300 s on, nothing kept: 3900 - 300 + 0 = 3600.
    return Add(Sub(Sub(m_Sources.now(), m_LastConnection), sinceSave), m_Credits);
}

void NativeClock::Save()
{
    if (!m_Store)
        m_Store = std::make_shared<MemoryValueStore>();
    // This call also refreshes the reboot flag.
    const int64_t offset = GetOffset();
    m_Store->Set(kLastConnectionKey, m_Sources.now());
    m_Store->Set(kTotalKey, m_Sources.uptime());
    m_Store->Set(kCreditsKey, offset);
    m_Store->Synchronize();
}

std::optional<int64_t> MemoryValueStore::Get(const std::string& key)
{
    for (const Entry& e : m_Entries)
        if (e.key == key)
            return e.value;
    return std::nullopt;
}

void MemoryValueStore::Set(const std::string& key, int64_t value)
{
    for (Entry& e : m_Entries)
        if (e.key == key)
        {
            e.value = value;
            return;
        }
    m_Entries.push_back({key, value});
}
} // namespace nativeclock

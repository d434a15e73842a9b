#pragma once
// The game's native time source. It keeps three values between runs: the wall
// clock at the last save, the time since boot at the last save, and the offset
// at the last save. The offset is the sum of the device clock's changes that the
// wall clock and the time since boot disagree about: a clock moved forward by an
// hour while the game was away adds an hour. After a reboot (the time since boot
// went back) the offset cannot be measured: the last one is kept and flagged.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nativeclock
{
inline constexpr const char* kLastConnectionKey = "loamwick.LastConnection";
inline constexpr const char* kTotalKey = "loamwick.Total";
inline constexpr const char* kCreditsKey = "loamwick.Credits";

// Where the three values live (the user defaults on the device).
class ValueStore
{
public:
    virtual ~ValueStore() = default;
    virtual std::optional<int64_t> Get(const std::string& key) = 0;
    virtual void Set(const std::string& key, int64_t value) = 0;
    virtual void Synchronize() = 0;
};

// Whole seconds since boot, suspended time included; -1 when the system cannot say.
int64_t BootUptimeSeconds();
// The wall clock in Unix seconds.
int64_t WallClockSeconds();

class NativeClock
{
public:
    struct Sources
    {
        std::function<int64_t()> now = &WallClockSeconds;
        std::function<int64_t()> uptime = &BootUptimeSeconds;
    };

    // The one the game reaches; values in memory until a store is installed.
    static NativeClock& Shared();

    void SetStore(std::shared_ptr<ValueStore> store);
    void SetSources(Sources sources) { m_Sources = std::move(sources); }

    // Reads the stored values: wall clock (default now), time since boot (default
    // the current one) and offset (default 0).
    void Load();
    // With u the current time since boot, U, W, C the loaded values: C when
    // u - U <= 0 (the reboot flag set), else (now - W) - (u - U) + C (flag cleared).
    int64_t GetOffset();
    // Writes now, the current time since boot and the current offset, then synchronises.
    void Save();
    bool WasRebooted() const { return m_Rebooted; }
    // The wall clock the offset is measured against, in Unix seconds.
    int64_t Now() const { return m_Sources.now(); }

private:
    std::shared_ptr<ValueStore> m_Store;
    Sources m_Sources;
    int64_t m_LastConnection = 0;
    int64_t m_Total = 0;
    int64_t m_Credits = 0;
    bool m_Rebooted = false;
};

// A store in memory (the default, and tests').
class MemoryValueStore final : public ValueStore
{
public:
    std::optional<int64_t> Get(const std::string& key) override;
    void Set(const std::string& key, int64_t value) override;
    void Synchronize() override { ++synchronized; }
    int synchronized = 0;

private:
    struct Entry
    {
        std::string key;
        int64_t value;
    };
    std::vector<Entry> m_Entries;
};
} // namespace nativeclock

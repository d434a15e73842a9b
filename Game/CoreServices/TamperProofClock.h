#pragma once
// A device clock that does not jump when the user moves the device's time while
// the game is away: on the phone the native time source measures those moves
// against the time since boot, and their sum is taken off the device time. On
// every other platform the offset stays 0 and the time counts as unverified.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"

namespace Game::Core
{
class TamperProofClock : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kPhonePlatform = 8;

    // Seconds taken off the device time: the native offset cut to 32 bits.
    int32_t OffsetSeconds = 0;

    // On the phone: the stored values loaded, then a new offset.
    void Refresh();
    // On the phone: a new offset from the values already loaded.
    void Sync();
    // On the phone: the wall clock, the time since boot and the offset stored.
    void Save();
    void OnApplicationPause(bool paused);
    void Start() { Refresh(); }
    void OnApplicationQuit() { Save(); }

    // The device's local and UTC times, in Unix seconds, less the offset.
    int64_t get_Now() const;
    int64_t get_UtcNow() const { return GetUtcUnixTime(); }
    int64_t GetUtcUnixTime() const { return DeviceUnixTime() - OffsetSeconds; }
    // Off the phone always; on it when the last offset found a reboot since the last save.
    bool IsUnverified() const;

    // The device's own clock (the one the native source measures against).
    static int64_t DeviceUnixTime();
    static bool OnPhone();
};
} // namespace Game::Core

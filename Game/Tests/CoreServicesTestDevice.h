#pragma once
// The device the core services' tests run on: the engine calls the app
// bootstrap makes (platform, editor, frame rate, steps, anti-aliasing, sleep,
// preferences, device generation, layer names, device texts), answered and
// recorded here; and the native time source's clocks, moved by the test.
#include <cstdint>
#include <map>
#include <string>

namespace Game::test
{
struct CoreTestDevice
{
    int32_t platform = 8;
    bool editor = false;
    int32_t generation = 0;
    int32_t targetFrameRate = 0;
    int32_t antiAliasing = -1;
    int32_t sleepTimeout = 0;
    int32_t frameRateCalls = 0;
    std::map<std::string, int32_t> intPrefs;
    std::map<std::string, std::string> textPrefs;
    // Layer names the engine knows, by number.
    std::map<std::string, int32_t> layers = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5},
                                             {"Floors", 8},  {"Characters", 9},   {"Effects", 10}};
    std::string operatingSystem = "iPhone OS 9.3.2";
    std::string deviceModel = "iPhone8,1";
    std::string vendorId = "vendor-1";
    std::string advertisingId = "ad-1";
    bool tracking = true;
    int32_t reachability = 2;
    // The native time source's wall clock and time since boot.
    int64_t now = 1'700'000'000;
    int64_t uptime = 10'000;

    // Back to the defaults above, with the stand-ins registered (once) and the
    // native time source on this device's clocks with an empty store.
    static CoreTestDevice& Reset();
    static CoreTestDevice& Get();
};
} // namespace Game::test

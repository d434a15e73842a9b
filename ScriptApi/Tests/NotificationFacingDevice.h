#pragma once
// Test support: what the platform's notification side received or holds, for
// the game's notification manager tests (no engine header here).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OrvanEngine::scripttest
{
struct NotificationFacingDevice
{
    using Info = std::vector<std::pair<std::string, std::string>>;
    struct Scheduled
    {
        std::string alertBody, alertAction, soundName;
        double fireDate = 0;   // seconds since 2001 (UTC)
        int64_t repeatInterval = 0;
        int32_t badge = 0;
        Info userInfo;         // the text entries
    };
    // The bindings registered (once) and nothing received, scheduled or registered.
    static void Reset();
    static void DeliverLocal(const std::string& alertBody, const Info& userInfo, int64_t repeatInterval = 0);
    static void DeliverRemote(const std::string& alertBody, const Info& userInfo);
    static void SetDeviceToken(const std::string& bytes);
    static void SetRegistrationError(const std::string& text);
    static std::vector<Scheduled> GetScheduled();
    static int32_t DeliveredLocalCount();
};
} // namespace OrvanEngine::scripttest

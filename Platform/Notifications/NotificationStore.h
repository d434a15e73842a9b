#pragma once
// What the application received: local notifications, remote-notification
// records, the push registration's device token or error. Process-wide, main
// thread; the shell fills it, script code reads and clears it.
#include "Platform/Notifications/InfoValue.h"
#include "Platform/Notifications/LocalNotification.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pal
{
    struct RemoteNotificationRecord
    {
        std::string alertBody;
        bool hasAction = true;
        int32_t applicationIconBadgeNumber = 0;
        std::string soundName;
        InfoValue userInfo;   // none, or every payload key but "aps"
    };

    // payload "aps" -> "alert" (a string, or a dictionary with "body" and
    // "show-view"), "badge", "sound"; every other top-level key is user info.
    RemoteNotificationRecord ParseRemoteNotification(const InfoValue& payload);

    class NotificationStore
    {
    public:
        static NotificationStore& Shared();

        std::vector<LocalNotification> localNotifications;
        std::vector<RemoteNotificationRecord> remoteNotifications;
        std::optional<std::string> deviceToken;   // the token's bytes
        std::string registrationError;

        void Reset() { *this = NotificationStore(); }
    };
}

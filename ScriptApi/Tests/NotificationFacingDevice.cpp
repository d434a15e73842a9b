/*
 * Plays the platform's part for tests that must not see platform types: it puts received
 * notifications, a token or an error into the shared store, and reads back what was scheduled with
 * the shared local-notification service. Text pairs become platform dictionaries on the way in,
 * and scheduled entries are flattened to plain strings and numbers on the way out. Reset belongs
 * at the start of a test, since it prepares the script world, registers the bindings once and
 * empties both shared objects.
 */
#include "ScriptApi/Tests/NotificationFacingDevice.h"

#include "Platform/Notifications/NotificationStore.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Each value is stored as a string, so "12" stays text and never becomes a number. No pairs still
// give a dictionary, only an empty one.
pal::InfoValue FacingInfo(const NotificationFacingDevice::Info& info)
{
    pal::InfoValue d = pal::InfoValue::Dictionary();
    for (const auto& [k, v] : info)
        d.Set(k, pal::InfoValue::String(v));
    return d;
}
} // namespace

void NotificationFacingDevice::Reset()
{
    EnsureScriptWorld();
    // A static's initializer runs once, so later Resets skip the registration but still clear the
    // store and the service.
    static const bool registered = [] {
        RegisterNotificationBindings();
        return true;
    }();
    (void)registered;
    pal::NotificationStore::Shared().Reset();
    pal::LocalNotificationService::Shared().Reset();
}

void NotificationFacingDevice::DeliverLocal(const std::string& alertBody, const Info& userInfo, int64_t repeatInterval)
{
    pal::LocalNotification n = pal::LocalNotification::Make();
    n.alertBody = alertBody;
    n.userInfo = FacingInfo(userInfo);
    n.repeatInterval = repeatInterval;
    pal::NotificationStore::Shared().localNotifications.push_back(n);
}

void NotificationFacingDevice::DeliverRemote(const std::string& alertBody, const Info& userInfo)
{
    pal::RemoteNotificationRecord r;
    r.alertBody = alertBody;
    r.userInfo = FacingInfo(userInfo);
    pal::NotificationStore::Shared().remoteNotifications.push_back(r);
}

// The token is optional in the store, so an empty string here means a token of no bytes, not a
// missing one.
void NotificationFacingDevice::SetDeviceToken(const std::string& bytes) { pal::NotificationStore::Shared().deviceToken = bytes; }
void NotificationFacingDevice::SetRegistrationError(const std::string& text) { pal::NotificationStore::Shared().registrationError = text; }
int32_t NotificationFacingDevice::DeliveredLocalCount() { return static_cast<int32_t>(pal::NotificationStore::Shared().localNotifications.size()); }

// Missing texts come back as "" and a missing fire date as 0, so a caller cannot tell them from an
// empty text or from the reference date itself.
std::vector<NotificationFacingDevice::Scheduled> NotificationFacingDevice::GetScheduled()
{
    std::vector<Scheduled> out;
    for (const pal::LocalNotification& n : pal::LocalNotificationService::Shared().Scheduled())
    {
        Scheduled s;
        s.alertBody = n.alertBody.value_or(std::string());
        s.alertAction = n.alertAction.value_or(std::string());
        s.soundName = n.soundName.value_or(std::string());
        s.fireDate = n.fireDate.value_or(0);
        s.repeatInterval = n.repeatInterval;
        s.badge = n.applicationIconBadgeNumber;
        // Entries that are not text on both sides are left out: {"room": "12", "level": 7} gives
        // just the "room" pair.
        if (n.userInfo.GetKind() == pal::InfoValue::kDictionary)
            for (const auto& [k, v] : n.userInfo.Entries())
                if (k.GetKind() == pal::InfoValue::kString && v.GetKind() == pal::InfoValue::kString)
                    s.userInfo.emplace_back(k.AsString(), v.AsString());
        out.push_back(std::move(s));
    }
    return out;
}
} // namespace OrvanEngine::scripttest

/*
 * Flattens a remote payload into a record and provides the process-wide store. Parsing is
 * tolerant: a field is taken over when its value has the expected kind, and otherwise keeps the
 * default from RemoteNotificationRecord.
 */
#include "Platform/Notifications/NotificationStore.h"

namespace pal
{
    RemoteNotificationRecord ParseRemoteNotification(const InfoValue& payload)
    {
        RemoteNotificationRecord r;
        if (payload.GetKind() != InfoValue::kDictionary)
            return r;
        // An "aps" that is no dictionary needs no check of its own, since Find on it answers null
        // for the keys below.
        if (const InfoValue* aps = payload.Find("aps"))
        {
            if (const InfoValue* alert = aps->Find("alert"))
            {
                if (alert->GetKind() == InfoValue::kString)
                    r.alertBody = alert->AsString();
                else if (alert->GetKind() == InfoValue::kDictionary)
                {
                    const InfoValue* body = alert->Find("body");
                    if (body && body->GetKind() == InfoValue::kString)
                        r.alertBody = body->AsString();
                    const InfoValue* show = alert->Find("show-view");
                    // JSON booleans arrive as numbers with code 'c', so false reads as 0 here and
                    // clears hasAction.
                    if (show && show->GetKind() == InfoValue::kNumber)
                        r.hasAction = show->AsInteger() != 0;
                }
                // Anything else leaves the alert body empty.
            }
            const InfoValue* badge = aps->Find("badge");
            if (badge && badge->GetKind() == InfoValue::kNumber)
                r.applicationIconBadgeNumber = static_cast<int32_t>(badge->AsInteger());
            const InfoValue* sound = aps->Find("sound");
            if (sound && sound->GetKind() == InfoValue::kString)
                r.soundName = sound->AsString();
        }
        InfoValue info = InfoValue::Dictionary();
        for (const auto& e : payload.Entries())
            if (!(e.first.GetKind() == InfoValue::kString && e.first.AsString() == "aps"))
                info.Entries().push_back(e);
        // User info stays none, not an empty dictionary, when "aps" was the sole key.
        if (!info.Entries().empty())
            r.userInfo = std::move(info);
        return r;
    }

    NotificationStore& NotificationStore::Shared()
    {
        static NotificationStore s;
        return s;
    }
}

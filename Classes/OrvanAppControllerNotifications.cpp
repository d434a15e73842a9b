// The application delegate's notification and URL half: each event is posted for
// native plugins, handed to the game's own code where it asks for it, and kept in
// the notification store that script code reads.
#include "Classes/OrvanAppController.h"
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Notifications/NotificationStore.h"

#include <cctype>

namespace
{
    GameNativeHooks s_GameHooks;
    std::string s_StartupParams;

    // Returns 0 to 15, or -1 for any other character; both letter cases count, so 'b' and 'B' give
    // 11.
    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // "%41" -> "A"; a "%" not followed by two hexadecimal digits stays as it is.
    std::string RemovePercentEncoding(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i)
        {
            // Both digits must lie inside the text, so a trailing "%4" is copied as it is.
            if (text[i] == '%' && i + 2 < text.size())
            {
                const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
                if (hi >= 0 && lo >= 0)
                {
                    // For "%41" this is 4 * 16 + 1 = 65, the letter A. The result is not scanned
                    // again: "%2541" becomes "%41". A multi-byte character is rebuilt one byte at
                    // a time.
                    out.push_back(static_cast<char>(hi * 16 + lo));
                    // Skips the two digits; the loop's own step passes the percent sign.
                    i += 2;
                    continue;
                }
            }
            out.push_back(text[i]);
        }
        return out;
    }

    bool IsActive() { return pal::Application::Shared().State() == pal::kAppActive; }
}

GameNativeHooks& GetGameNativeHooks() { return s_GameHooks; }
void SetStartupParams(const std::string& params) { s_StartupParams = params; }
const std::string& GetStartupParams() { return s_StartupParams; }

// Launch calls this before the engine is initialised, so the hooks must not rely on the engine.
// Unlike the handlers for later notifications, it does not check whether the app is active.
void OrvanAppController::HandleLaunchNotifications(const pal::LaunchOptions& options)
{
    if (options.localNotification && s_GameHooks.notifyGameOfLocalNotification)
        s_GameHooks.notifyGameOfLocalNotification(options.localNotification->userInfo);
    if (options.remoteNotification && s_GameHooks.notifyGameOfRemoteNotification)
        s_GameHooks.notifyGameOfRemoteNotification(*options.remoteNotification);
}

void OrvanAppController::StoreLaunchNotifications(const pal::LaunchOptions& options)
{
    pal::NotificationStore& store = pal::NotificationStore::Shared();
    if (options.localNotification)
        store.localNotifications.push_back(*options.localNotification);
    // The hook gets the raw payload, while the store keeps the parsed form.
    if (options.remoteNotification)
        store.remoteNotifications.push_back(pal::ParseRemoteNotification(*options.remoteNotification));
}

void OrvanAppController::DidReceiveLocalNotification(const pal::LocalNotification& n)
{
    // An active app skips the hook, but the notification is still posted and stored.
    if (!IsActive() && s_GameHooks.notifyGameOfLocalNotification)
        s_GameHooks.notifyGameOfLocalNotification(n.userInfo);
    pal::NotificationCenter::Default().Post(kOrvanDidReceiveLocalNotification, this, n);
    // Stored last, so observers of the post above do not find this notification in the store yet.
    pal::NotificationStore::Shared().localNotifications.push_back(n);
}

void OrvanAppController::DidReceiveRemoteNotification(const pal::InfoValue& payload, const std::function<void(int)>& fetchCompletion)
{
    if (!IsActive() && s_GameHooks.notifyGameOfRemoteNotification)
        s_GameHooks.notifyGameOfRemoteNotification(payload);
    pal::NotificationCenter::Default().Post(kOrvanDidReceiveRemoteNotification, this, payload);
    pal::NotificationStore::Shared().remoteNotifications.push_back(pal::ParseRemoteNotification(payload));
    // The completion may be unset; when given, it is called only after the hook, the observers and
    // the store have had the payload.
    if (fetchCompletion)
        fetchCompletion(1);   // no new data
}

void OrvanAppController::DidRegisterForRemoteNotifications(const std::string& deviceToken)
{
    const pal::InfoValue token = pal::InfoValue::Data(deviceToken);
    pal::NotificationCenter::Default().Post(kOrvanDidRegisterForRemoteNotificationsWithDeviceToken, this, token);
    // Plugins receive the token wrapped as data, and the store keeps the same bytes as a string.
    pal::NotificationStore::Shared().deviceToken = deviceToken;
}

void OrvanAppController::DidFailToRegisterForRemoteNotifications(const std::string* description)
{
    const pal::InfoValue error = description ? pal::InfoValue::String(*description) : pal::InfoValue();
    pal::NotificationCenter::Default().Post(kOrvanDidFailToRegisterForRemoteNotificationsWithError, this, error);
    // A null or empty description is stored as "unknown error", so script code can tell that
    // registration failed. The posted value differs: none for null, an empty string for empty.
    pal::NotificationStore::Shared().registrationError = description && !description->empty() ? *description : std::string("unknown error");
}

bool OrvanAppController::OpenURL(const std::string& url, const std::string& sourceApplication, const pal::InfoValue& annotation)
{
    // Empty parts are left out, so observers must expect missing keys rather than empty values.
    pal::InfoValue info = pal::InfoValue::Dictionary();
    if (!url.empty())
        info.Set("url", pal::InfoValue::String(url));
    if (!sourceApplication.empty())
        info.Set("sourceApplication", pal::InfoValue::String(sourceApplication));
    if (!annotation.IsNone())
        info.Set("annotation", annotation);
    pal::NotificationCenter::Default().Post(kOrvanOnOpenURL, this, info);
    // The whole URL is decoded, scheme included, not just its query. Observers have already run by
    // now, so during the post GetStartupParams still gives the previous value.
    const std::string params = RemovePercentEncoding(url);
    pal::PlatformLog("!!!!!!!!!!!!!!! setStartupParams %s\n", params.c_str());
    // Replaces the earlier parameters each time, even when the URL is empty.
    SetStartupParams(params);
    return true;
}

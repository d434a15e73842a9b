#pragma once
// A tester's panel over the notification manager, drawn with the engine's
// immediate-mode GUI: the address of a test server (kept in the preferences),
// buttons that initialise the manager, post, schedule, cancel and hide test
// notifications, step the badge and ask the test server for a push; the
// notification that opened the app, or else the first one received, is shown
// in front until it is tapped away. A push token is registered with the test
// server by a web form. Debug builds only: the console word
// "notifications panel [ADDRESS]" puts it up.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Online/NotificationManager.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Online
{
// One exchange with the test server: what the routine yields while it waits,
// then the transport's error (none when it went through) and the answer's text.
class IPanelExchange
{
public:
    virtual ~IPanelExchange() = default;
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> GetYield() = 0;
    virtual std::optional<std::string> GetError() const = 0;
    virtual std::string GetText() const = 0;
};

using PanelFormFields = std::vector<std::pair<std::string, std::string>>;

class NotificationTestPanel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kAddressKey = "notifications.testServer";
    static constexpr const char* kTitle = "Notification test";
    static constexpr const char* kRegisterPath = "/register";
    static constexpr const char* kObjectName = "NotificationTestPanel";
    static constexpr int32_t kDepth = -1;

    std::string serverAddress;
    std::string registerStatus = "Initialise";
    std::string pushStatus = "Request a push";
    bool notificationsEnabled = false;
    std::string captionSuffix = "(tap to hide)";
    std::optional<ReceivedNotification> lastClicked;
    std::vector<ReceivedNotification> received;

    void Start();
    void OnGUI();
    void OnDestroy();

    void Initialise();
    void OnPushToken(const std::string& provider, const std::string& token);
    void OnNotificationClicked(const ReceivedNotification& notification);
    void OnNotificationsReceived(const std::vector<ReceivedNotification>& list);
    OrvanEngine::Enumerator RegisterDevice(std::string deviceId, std::string provider, std::string token);
    OrvanEngine::Enumerator RequestPush(std::string title, std::string text, int32_t kind, int32_t badge, std::string profile);

    // The push request's address: the escaped texts, the profile (when there is
    // one) and a random number no cache has answered.
    static std::string PushUrl(const std::string& address, int32_t kind, const std::string& title, const std::string& text, int32_t badge,
                               const std::string& profile, float random);
    // The badge button: one more, held at the largest number a stored badge can be.
    void StepBadge();
    // The detail view's caption of one notification.
    std::string CaptionOf(const ReceivedNotification& n) const;
    // What the pass draws: 0 the main view, 1 the notification that opened the app, 2 a received one.
    int32_t ViewShown() const { return lastClicked ? 1 : received.empty() ? 0 : 2; }

    // The web exchanges (test face): a form POST when `form` is given, else a GET.
    static std::function<std::shared_ptr<IPanelExchange>(const std::string& url, const PanelFormFields* form)>& Transport();
    // Whether this build may show the panel (test face).
    static inline bool (*isDebugBuild)() = nullptr;
    static bool InDebugBuild();
    // Puts the panel up (once) with the address stored first, when one is given.
    static NotificationTestPanel* Show(const std::string& address);
    // An absolute http(s) address without blanks or quotes.
    static bool IsServerAddress(const std::string& address);

    // The skin's styles at the panel's font size for a row height, made once per
    // height and skin (a pass draws a dozen widgets, many passes a second).
    struct Styles
    {
        OrvanEngine::Ref<OrvanEngine::GUISkin> skin;
        int32_t row = -1;
        OrvanEngine::Ref<OrvanEngine::GUIStyle> box, button, textField, label, toggle;
    };
    const Styles& StylesFor(const OrvanEngine::Ref<OrvanEngine::GUISkin>& skin, int32_t row);
    const Styles& get_Styles() const { return m_Styles; }

private:
    void SetStatus(std::string& field, std::string text);
    void DrawMain(int32_t row, int32_t margin);
    void DrawDetail(const ReceivedNotification& n, bool clicked, int32_t row, int32_t margin);
    void CancelAll();
    static std::shared_ptr<IPanelExchange> Exchange(const std::string& url, const PanelFormFields* form);
    bool m_Subscribed = false;
    Styles m_Styles;
};
} // namespace Game::Online

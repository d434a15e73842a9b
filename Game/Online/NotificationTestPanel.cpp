/*
 * A tester's on-screen panel that drives NotificationManager and talks to a small test server over
 * HTTP. Start subscribes to the manager's three events and initialises it once a server address is
 * known. A push token that arrives then starts a coroutine which registers the device, while
 * clicked and received notifications are stored for drawing. OnGUI picks one of two screens from
 * that stored state on each pass, and the button handlers call the manager directly or start a
 * push request. Both requests go through Exchange, which tests can replace, and their outcomes
 * land in status strings that are also the captions of the buttons that lead to them.
 */
#include "Game/Online/NotificationTestPanel.h"

#include <cstdint>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/WWW.h"

namespace Game::Online
{
namespace
{
using OrvanEngine::Rect;
using OrvanEngine::Ref;

constexpr const char* kPanelLogPrefix = "Notification test panel: ";

void PanelLog(const std::string& text) { Log(kPanelLogPrefix + text); }

// The engine-backed exchange. It owns its WWW and disposes of it on destruction, so whoever waits
// for the request must keep the exchange alive until the answer has been read.
class PanelWwwExchange final : public IPanelExchange
{
public:
    explicit PanelWwwExchange(Ref<OrvanEngine::WWW> www) : m_Www(std::move(www)) {}
    ~PanelWwwExchange() override
    {
        if (m_Www)
            m_Www->Dispose();
    }
    Ref<OrvanEngine::ScriptObject> GetYield() override { return m_Www; }
    std::optional<std::string> GetError() const override
    {
        // A null string means no error and becomes nullopt; any other string is handed on as the
        // error.
        const Ref<OrvanEngine::String> error = m_Www->get_error();
        if (error.IsNullReference())
            return std::nullopt;
        return OrvanEngine::ToUTF8(error);
    }
    std::string GetText() const override
    {
        const Ref<OrvanEngine::String> text = m_Www->get_text();
        return text.IsNullReference() ? std::string() : OrvanEngine::ToUTF8(text);
    }

private:
    Ref<OrvanEngine::WWW> m_Www;
};

std::string PanelEscaped(const std::string& text) { return OrvanEngine::ToUTF8(OrvanEngine::WWW::EscapeURL(OrvanEngine::String::New(text))); }

// "result: TEXT", or with an error "result: ERROR | TEXT".
std::string PanelResult(const char* result, const IPanelExchange& exchange)
{
    // The body is kept beside the error because a server may explain a refusal there: "Push: "
    // with error "timeout" and body "x" gives "Push: timeout | x", and without an error "Push: x".
    const std::optional<std::string> error = exchange.GetError();
    return error ? std::string(result) + *error + " | " + exchange.GetText() : std::string(result) + exchange.GetText();
}

// The skin's style with the panel's font size (rows are a tenth of the screen).
Ref<OrvanEngine::GUIStyle> PanelStyle(const Ref<OrvanEngine::GUIStyle>& base, int32_t row)
{
    // Works on a copy, since setting the font size on the skin's own style would change everything
    // else drawn with that skin.
    Ref<OrvanEngine::GUIStyle> style = OrvanEngine::New<OrvanEngine::GUIStyle>(*base);
    style->set_fontSize(row / 4);
    return style;
}

} // namespace

// Empty until someone assigns it. The static inside the function is built on first use, so
// assigning it does not depend on initialisation order between source files.
std::function<std::shared_ptr<IPanelExchange>(const std::string&, const PanelFormFields*)>& NotificationTestPanel::Transport()
{
    static std::function<std::shared_ptr<IPanelExchange>(const std::string&, const PanelFormFields*)> transport;
    return transport;
}

// A set isDebugBuild overrides the engine's answer; when it is empty the engine decides.
bool NotificationTestPanel::InDebugBuild() { return isDebugBuild ? isDebugBuild() : OrvanEngine::Debug::get_isDebugBuild(); }

std::shared_ptr<IPanelExchange> NotificationTestPanel::Exchange(const std::string& url, const PanelFormFields* form)
{
    // A replaced transport takes every request, with or without a form, so no WWW is created.
    if (Transport())
        return Transport()(url, form);
    // Null, not emptiness, selects the plain URL request: an empty form still goes out as a
    // WWWForm.
    if (!form)
        return std::make_shared<PanelWwwExchange>(OrvanEngine::New<OrvanEngine::WWW>(OrvanEngine::String::New(url)));
    Ref<OrvanEngine::WWWForm> web = OrvanEngine::New<OrvanEngine::WWWForm>();
    for (const auto& [name, value] : *form)
        web->AddField(OrvanEngine::String::New(name), OrvanEngine::String::New(value));
    return std::make_shared<PanelWwwExchange>(OrvanEngine::New<OrvanEngine::WWW>(OrvanEngine::String::New(url), web));
}

// Creates the panel or returns the one already there, so repeated calls never stack two panels on
// the object. An object found without the component is given one.
NotificationTestPanel* NotificationTestPanel::Show(const std::string& address)
{
    // Saved before the component exists, because a new panel reads its address from PlayerPrefs in
    // Start. An empty argument leaves the previously saved address as it is.
    if (!address.empty())
    {
        OrvanEngine::PlayerPrefs::SetString(kAddressKey, address);
        OrvanEngine::PlayerPrefs::Save();
    }
    Ref<OrvanEngine::GameObject> go = OrvanEngine::GameObject::Find(kObjectName);
    if (go)
    {
        Ref<NotificationTestPanel> shown = go->GetComponent<NotificationTestPanel>();
        if (shown)
        {
            PanelLog("already shown");
            return shown.Get();
        }
    }
    else
    {
        // Only a newly made object needs marking to survive scene loads.
        go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
        OrvanEngine::Object::DontDestroyOnLoad(go);
    }
    PanelLog("shown");
    return go->AddComponent<NotificationTestPanel>().Get();
}

// Pass one of the panel's status fields: DrawMain uses registerStatus and pushStatus as button
// captions, so the text shows on screen as well as in the log.
void NotificationTestPanel::SetStatus(std::string& field, std::string text)
{
    field = std::move(text);
    PanelLog(field);
}

void NotificationTestPanel::Start()
{
    NotificationManager::EnsureInstance();
    NotificationManager* manager = NotificationManager::get_Instance();
    // Subscribing comes before Initialise so that a token or notification raised as a result of it
    // finds its handler. The flag prevents double subscription and tells OnDestroy whether there
    // is anything to undo.
    if (manager && !m_Subscribed)
    {
        const Ref<NotificationTestPanel> self(this);
        manager->PushTokenReceived += Delegate<void(const std::string&, const std::string&)>::Bind<&NotificationTestPanel::OnPushToken>(self);
        manager->NotificationClicked += Delegate<void(const ReceivedNotification&)>::Bind<&NotificationTestPanel::OnNotificationClicked>(self);
        manager->NotificationsReceived += Delegate<void(const std::vector<ReceivedNotification>&)>::Bind<&NotificationTestPanel::OnNotificationsReceived>(self);
        m_Subscribed = true;
    }
    // An address already set on the component wins over the saved one.
    if (serverAddress.empty())
        serverAddress = OrvanEngine::ToUTF8(OrvanEngine::PlayerPrefs::GetString(kAddressKey, ""));
    // The subscriptions stay in place here; once an address is typed, the registration button in
    // DrawMain runs Initialise.
    if (serverAddress.empty())
    {
        PanelLog("no test server; not initialised");
        return;
    }
    Initialise();
}

void NotificationTestPanel::OnDestroy()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    // On shutdown the manager may be destroyed before the panel, and then there is nothing left to
    // unsubscribe from.
    if (!NotificationManager::Exists())
        return;
    NotificationManager* manager = NotificationManager::get_Instance();
    const Ref<NotificationTestPanel> self(this);
    // The delegates must bind the same methods and target as in Start, or the removal finds no
    // match and the manager keeps calling a destroyed panel.
    manager->PushTokenReceived -= Delegate<void(const std::string&, const std::string&)>::Bind<&NotificationTestPanel::OnPushToken>(self);
    manager->NotificationClicked -= Delegate<void(const ReceivedNotification&)>::Bind<&NotificationTestPanel::OnNotificationClicked>(self);
    manager->NotificationsReceived -= Delegate<void(const std::vector<ReceivedNotification>&)>::Bind<&NotificationTestPanel::OnNotificationsReceived>(self);
}

// Runs from Start and again on each press of the registration button, so it also resets the badge
// to 0 each time.
void NotificationTestPanel::Initialise()
{
    NotificationManager* manager = NotificationManager::get_Instance();
    // Asks for received notifications to be reported, with remote identifiers starting at 0 and
    // not incremented.
    const bool answer = manager->Initialize(true, 0, false);
    PanelLog(std::string("initialised: ") + (answer ? "true" : "false"));
    // The toggle in DrawMain mirrors this copy, so it is read back from the manager after
    // initialising.
    notificationsEnabled = manager->get_NotificationsEnabled();
    manager->SetBadge(0);
}

void NotificationTestPanel::OnPushToken(const std::string& provider, const std::string& token)
{
    StartCoroutine(RegisterDevice(OrvanEngine::ToUTF8(OrvanEngine::SystemInfo::get_deviceUniqueIdentifier()), provider, token));
}

// Holds only the latest click; a second one replaces it. While it is set, OnGUI shows it ahead of
// the received list.
void NotificationTestPanel::OnNotificationClicked(const ReceivedNotification& notification)
{
    lastClicked = notification;
    PanelLog("opened by notification " + std::to_string(notification.Id));
}

void NotificationTestPanel::OnNotificationsReceived(const std::vector<ReceivedNotification>& list)
{
    // Appending keeps arrival order, and OnGUI shows the front, so the oldest is dealt with first.
    // With 2 held and 3 arriving, the log reads "received 3, 5 shown".
    received.insert(received.end(), list.begin(), list.end());
    PanelLog("received " + std::to_string(list.size()) + ", " + std::to_string(received.size()) + " shown");
}

// The strings are taken by value because the coroutine outlives the call that started it, and
// references could dangle after the first yield.
OrvanEngine::Enumerator NotificationTestPanel::RegisterDevice(std::string deviceId, std::string provider, std::string token)
{
    const Ref<NotificationTestPanel> self(this);
    if (self->serverAddress.empty())
    {
        self->SetStatus(self->registerStatus, "No test server: the token was not registered");
        co_return;
    }
    self->SetStatus(self->registerStatus, "Registering with " + self->serverAddress);
    // The token goes to the tester's own server only, never to the log.
    const PanelFormFields form = {{"device", deviceId}, {"provider", provider}, {"id", token}};
    // Held in the coroutine's frame across the yield; dropping it earlier would dispose of the
    // request before its result is read.
    const std::shared_ptr<IPanelExchange> exchange = Exchange(self->serverAddress + kRegisterPath, &form);
    co_yield exchange->GetYield();
    // The panel may have been destroyed while the request was under way, so its fields must not be
    // touched before this check.
    if (self == nullptr)
        co_return;
    self->SetStatus(self->registerStatus, PanelResult("Registered: ", *exchange));
}

// Title, text and profile are escaped so that characters such as & cannot split the query; the
// address is used as given. Kind 4, title "A", text "B", badge 1, no profile and random 0.5 give
// "/push?kind=4&title=A&text=B&badge=1&nocache=0.500000" after the address. The changing last
// value keeps a cache from answering a repeated request.
std::string NotificationTestPanel::PushUrl(const std::string& address, int32_t kind, const std::string& title, const std::string& text, int32_t badge,
                                           const std::string& profile, float random)
{
    char nonce[32];
    std::snprintf(nonce, sizeof nonce, "%.6f", static_cast<double>(random));
    return address + "/push?kind=" + std::to_string(kind) + "&title=" + PanelEscaped(title) + "&text=" + PanelEscaped(text) + "&badge=" +
           std::to_string(badge) + (profile.empty() ? std::string() : "&profile=" + PanelEscaped(profile)) + "&nocache=" + nonce;
}

// Follows the same pattern as RegisterDevice: values by copy, the exchange held over the yield,
// then a check that the panel still exists. It does not test for an empty address; DrawMain offers
// its button only when there is one.
OrvanEngine::Enumerator NotificationTestPanel::RequestPush(std::string title, std::string text, int32_t kind, int32_t badge, std::string profile)
{
    const Ref<NotificationTestPanel> self(this);
    self->SetStatus(self->pushStatus, "Asking " + self->serverAddress + " for a push");
    const std::string url = PushUrl(self->serverAddress, kind, title, text, badge, profile, OrvanEngine::Random::get_value());
    const std::shared_ptr<IPanelExchange> exchange = Exchange(url, nullptr);
    co_yield exchange->GetYield();
    if (self == nullptr)
        co_return;
    self->SetStatus(self->pushStatus, PanelResult("Push: ", *exchange));
}

// Profile "p", title "T", message "M" and data k=v give the lines "Profile p", "T", "M", "k = v",
// a blank line, then captionSuffix. Without data the suffix follows the message directly, and
// without a profile the first line is left out.
std::string NotificationTestPanel::CaptionOf(const ReceivedNotification& n) const
{
    std::string caption;
    if (!n.Profile.empty())
        caption += "Profile " + n.Profile + "\n";
    caption += n.Title + "\n" + n.Message;
    if (!n.UserData.empty())
    {
        caption += "\n";
        for (const auto& [key, value] : n.UserData)
            caption += key + " = " + value + "\n";
    }
    return caption + "\n" + captionSuffix;
}

void NotificationTestPanel::StepBadge()
{
    NotificationManager* manager = NotificationManager::get_Instance();
    const int32_t badge = manager->GetBadge();
    // Stays at INT32_MAX, since adding one there would overflow a signed integer, which is
    // undefined. The log line then reads the badge back instead of assuming the new value took
    // hold.
    manager->SetBadge(badge < INT32_MAX ? badge + 1 : badge);
    PanelLog("badge " + std::to_string(manager->GetBadge()));
}

// OnGUI runs at least once a frame, so the copied styles are cached and rebuilt only when the skin
// or the row height changes, for example on rotation. The returned reference is to the cache
// itself, and a later rebuild overwrites it.
const NotificationTestPanel::Styles& NotificationTestPanel::StylesFor(const Ref<OrvanEngine::GUISkin>& skin, int32_t row)
{
    if (row == m_Styles.row && skin.Get() == m_Styles.skin.Get() && m_Styles.box)
        return m_Styles;
    m_Styles = {skin, row, PanelStyle(skin->get_box(), row), PanelStyle(skin->get_button(), row), PanelStyle(skin->get_textField(), row),
                PanelStyle(skin->get_label(), row), PanelStyle(skin->get_toggle(), row)};
    return m_Styles;
}

// Does not touch lastClicked, so DrawDetail resets that itself before calling this.
void NotificationTestPanel::CancelAll()
{
    NotificationManager* manager = NotificationManager::get_Instance();
    manager->CancelAllNotifications();
    manager->SetBadge(0);
    received.clear();
    PanelLog("cancelled all");
}

void NotificationTestPanel::OnGUI()
{
    // In front of the debug tools' overlay and panel, so its buttons see a press first.
    OrvanEngine::GUI::set_depth(kDepth);
    const int32_t height = OrvanEngine::Screen::get_height();
    // Everything is laid out in tenths of the height: 1600 pixels give rows of 160, a margin of 10
    // and, through PanelStyle, a font size of 40.
    const int32_t row = height / 10;
    const int32_t margin = height / 160;
    // A clicked notification comes first, then the oldest received one; the main screen returns
    // only when both are gone.
    if (lastClicked)
        DrawDetail(*lastClicked, true, row, margin);
    else if (!received.empty())
        DrawDetail(received.front(), false, row, margin);
    else
        DrawMain(row, margin);
}

void NotificationTestPanel::DrawDetail(const ReceivedNotification& n, bool clicked, int32_t row, int32_t margin)
{
    const float width = static_cast<float>(OrvanEngine::Screen::get_width() - 4 * margin);
    const float m = static_cast<float>(margin);
    // Takes a top row and a number of rows, and insets by the margin. With row 160 and margin 10,
    // rowRect(1, 4) starts at y 170 and is 620 high, leaving 20 pixels before rowRect(5, 1) at
    // 810.
    auto rowRect = [&](float top, float rows) { return Rect(2 * m, top * row + m, width, rows * row - 2 * m); };
    const std::string header = std::string(clicked ? "Opened the app" : "Received") + ": notification " + std::to_string(n.Id);
    const Styles& styles = StylesFor(OrvanEngine::GUI::get_skin(), row);
    OrvanEngine::GUI::Box(Rect(m, m, width + 2 * m, static_cast<float>(row) - 2 * m), OrvanEngine::New<OrvanEngine::GUIContent>(header), styles.box);
    const Ref<OrvanEngine::GUIStyle>& button = styles.button;
    NotificationManager* manager = NotificationManager::get_Instance();
    // The whole caption is the button: pressing the notification's text hides it and moves on to
    // the next.
    if (OrvanEngine::GUI::Button(rowRect(1, 4), OrvanEngine::New<OrvanEngine::GUIContent>(CaptionOf(n)), button))
    {
        manager->HideNotification(n.Id);
        if (clicked)
            lastClicked.reset();
        else
            received.erase(received.begin());
        PanelLog("hid notification " + std::to_string(n.Id));
        return;
    }
    if (OrvanEngine::GUI::Button(rowRect(5, 1), OrvanEngine::New<OrvanEngine::GUIContent>("Hide all"), button))
    {
        lastClicked.reset();
        manager->HideAllNotifications();
        received.clear();
        PanelLog("hid all");
        return;
    }
    if (OrvanEngine::GUI::Button(rowRect(6, 1), OrvanEngine::New<OrvanEngine::GUIContent>("Cancel all"), button))
    {
        lastClicked.reset();
        CancelAll();
    }
}

void NotificationTestPanel::DrawMain(int32_t row, int32_t margin)
{
    const float width = static_cast<float>(OrvanEngine::Screen::get_width() - 4 * margin);
    const float m = static_cast<float>(margin);
    // One row per index: with row 160 and margin 10, index 3 starts at y 490 and is 140 high. Rows
    // 1 to 9 are used below the title.
    auto rowRect = [&](int32_t k) { return Rect(2 * m, static_cast<float>(k * row) + m, width, static_cast<float>(row) - 2 * m); };
    const Styles& styles = StylesFor(OrvanEngine::GUI::get_skin(), row);
    OrvanEngine::GUI::Box(Rect(m, m, width + 2 * m, static_cast<float>(10 * row) - 2 * m), OrvanEngine::New<OrvanEngine::GUIContent>(kTitle), styles.box);
    const Ref<OrvanEngine::String> typed = OrvanEngine::GUI::TextField(rowRect(1), OrvanEngine::String::New(serverAddress), -1, styles.textField);
    const std::string address = typed.IsNullReference() ? std::string() : OrvanEngine::ToUTF8(typed);
    // Compared on every pass so that PlayerPrefs is written only when the text was actually
    // edited.
    if (address != serverAddress)
    {
        serverAddress = address;
        OrvanEngine::PlayerPrefs::SetString(kAddressKey, serverAddress);
    }
    // Without an address nothing below is drawn, so neither the requests nor the manager calls can
    // be started from here.
    if (serverAddress.empty())
    {
        OrvanEngine::GUI::Label(rowRect(2), "Enter the test server's address", styles.label);
        return;
    }
    const Ref<OrvanEngine::GUIStyle>& button = styles.button;
    auto pressed = [&](int32_t k, const std::string& caption) { return OrvanEngine::GUI::Button(rowRect(k), OrvanEngine::New<OrvanEngine::GUIContent>(caption), button); };
    NotificationManager* manager = NotificationManager::get_Instance();
    if (pressed(2, pushStatus))
        StartCoroutine(RequestPush("Test push", "Sent to " + OrvanEngine::ToUTF8(OrvanEngine::SystemInfo::get_deviceModel()), 4, 1, "default"));
    if (pressed(3, registerStatus))
        Initialise();
    if (pressed(4, "Post now"))
    {
        const NotificationUserData data = {{"source", "panel"}};
        manager->PostLocalNotification("Posted", "A notification posted now", 1, &data, "default", -1);
        PanelLog("posted notification 1");
    }
    // Identifiers 1, 2 and 3 are fixed across these buttons, and the cancel button below relies on
    // 3 being the repeating one.
    if (pressed(5, "Schedule"))
    {
        manager->ScheduleNotification(15, "Scheduled", "A notification in 15 s", 2, nullptr, "default", 1);
        const NotificationUserData data = {{"source", "panel repeating"}};
        manager->ScheduleNotificationRepeating(5, 25, "Repeating", "A notification every minute", 3, &data, "default", 1);
        PanelLog("scheduled notifications 2 and 3");
    }
    if (pressed(6, "Cancel notification 3"))
    {
        manager->CancelNotification(3);
        PanelLog("cancelled notification 3");
    }
    if (pressed(7, "Badge + 1"))
        StepBadge();
    if (pressed(8, "Cancel all"))
        CancelAll();
    const bool toggled =
        OrvanEngine::GUI::Toggle(rowRect(9), notificationsEnabled, OrvanEngine::New<OrvanEngine::GUIContent>("Notifications on"), styles.toggle);
    if (toggled != notificationsEnabled)
    {
        manager->SetNotificationsEnabled(toggled);
        // Read back rather than copied from the toggle, so the switch shows the state the manager
        // reports even if the change was not taken.
        notificationsEnabled = manager->get_NotificationsEnabled();
        PanelLog(std::string("notifications ") + (notificationsEnabled ? "on" : "off"));
    }
}

bool NotificationTestPanel::IsServerAddress(const std::string& address)
{
    for (const std::string scheme : {"http://", "https://"})
        if (address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0)
            return address.find_first_of(" \t\r\n\"<>") == std::string::npos;
    return false;
}
} // namespace Game::Online

// The tester's notification panel on the immediate-mode GUI: it initialises the
// manager only with a test server's address, registers a push token by a form
// to that server and only there, asks for a push by an escaped address, and
// shows the notification that opened the app before the received ones. The
// badge button stops at the largest badge; the styles are made once per row height.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Game/Online/NotificationManager.h"
#include "Game/Online/NotificationTestPanel.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Tests/GUIFacingWorld.h"
#include "ScriptApi/Tests/NotificationFacingDevice.h"

namespace Game::test
{
namespace
{
using Online::IPanelExchange;
using Online::NotificationManager;
using Online::NotificationTestPanel;
using Online::PanelFormFields;
using Online::ReceivedNotification;
using OrvanEngine::Ref;
using OrvanEngine::scripttest::GUIFacingDraw;

// Drives the tester's panel through a fake GUI and a fake transport, so no window or server is
// needed. A test stores the server address, creates the panel on a host object, and then calls its
// methods or taps its controls. Requests end up in a list on the fixture and receive one shared,
// prepared answer. The panel works on the process-wide notification manager, so the tests also
// read that manager and the preferences to see what a control did.
struct FakeExchange final : IPanelExchange
{
    // There is nothing to wait for, so a routine that yields this can be stepped straight on.
    Ref<OrvanEngine::ScriptObject> GetYield() override { return nullptr; }
    std::optional<std::string> GetError() const override { return error; }
    std::string GetText() const override { return text; }
    std::optional<std::string> error;
    std::string text = "ok";
};

// One call of the transport. The form is empty when the panel passed none, which tells a plain
// request from one that posts fields.
struct SentRequest
{
    std::string url;
    std::optional<PanelFormFields> form;
};

struct NotificationPanelWorld : GameWorld
{
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("panel-" + std::to_string(std::random_device{}()));
    std::vector<SentRequest> sent;
    // Shared by all requests of a test, so setting its error or text beforehand decides what the
    // panel reads next.
    std::shared_ptr<FakeExchange> answer = std::make_shared<FakeExchange>();
    Ref<OrvanEngine::GameObject> host;

    void SetUp() override
    {
        GameWorld::SetUp();
        CoreTestDevice::Reset();
        OrvanEngine::scripttest::NotificationFacingDevice::Reset();
        OrvanEngine::scripttest::InstallGUIFacingWorld();
        std::filesystem::create_directories(folder);
        // Set before a panel exists, because the panel's start may initialise the manager, which
        // then uses this path for its parked records.
        NotificationManager::get_Instance()->ParkedPath = (folder / "parked.bin").string();
        // The form comes as a pointer and is copied into the list, so a test can read it after the
        // call has returned.
        NotificationTestPanel::Transport() = [this](const std::string& url, const PanelFormFields* form) {
            sent.push_back({url, form ? std::optional<PanelFormFields>(*form) : std::nullopt});
            return answer;
        };
        host = OrvanEngine::New<OrvanEngine::GameObject>("PanelHost");
    }
    void TearDown() override
    {
        // The panel goes with its host while the transport hook and the folder are still there.
        OrvanEngine::Object::DestroyImmediate(host);
        NotificationTestPanel::Transport() = nullptr;
        OrvanEngine::scripttest::NotificationFacingDevice::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        GameWorld::TearDown();
    }
    // The address preference has to be stored before this call, since the panel decides at its
    // start whether to initialise the manager.
    Ref<NotificationTestPanel> Panel()
    {
        // Its Start runs before its first GUI pass.
        Ref<NotificationTestPanel> panel = host->AddComponent<NotificationTestPanel>();
        OrvanEngine::scripttest::GUIFacingRepaint();
        return panel;
    }
    // Runs one repaint and lists each control as "style:text" in drawing order, so tests can check
    // both the kind of a control and its place.
    static std::vector<std::string> Drawn()
    {
        std::vector<std::string> texts;
        for (const GUIFacingDraw& d : OrvanEngine::scripttest::GUIFacingRepaint())
            texts.push_back(d.style + ":" + d.text);
        return texts;
    }
    // A tap on the middle of the first control drawn with the text.
    static bool Tap(const std::string& text)
    {
        for (const GUIFacingDraw& d : OrvanEngine::scripttest::GUIFacingRepaint())
            if (d.text == text)
            {
                const OrvanEngine::Vector2 at(d.screen.x + d.screen.width / 2, d.screen.y + d.screen.height / 2);
                // A button needs the press and the release at the same point. The function returns
                // right after them, because the tap may have changed what is drawn, and gives
                // false when no control has the text.
                OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseDown, at);
                OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseUp, at);
                return true;
            }
        return false;
    }
    // Steps a routine without frames and ignores what it yields. A routine that waited for
    // something outside would never end here.
    static void RunToEnd(OrvanEngine::Enumerator routine)
    {
        while (routine->MoveNext())
        {
        }
    }
};

TEST_F(NotificationPanelWorld, WithoutAnAddressNothingIsInitialisedAndATokenIsNotRegistered)
{
    OrvanEngine::PlayerPrefs::SetString(NotificationTestPanel::kAddressKey, "");
    Ref<NotificationTestPanel> panel = Panel();
    EXPECT_FALSE(NotificationManager::get_Instance()->get_IsInitialized());
    const std::vector<std::string> drawn = Drawn();
    // The exact count shows that no button is offered until there is an address.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], std::string("box:") + NotificationTestPanel::kTitle);
    EXPECT_EQ(drawn[1], "textfield:");
    EXPECT_EQ(drawn[2], "label:Enter the test server's address");
    RunToEnd(panel->RegisterDevice("dev-1", "apns", "secret-token"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(panel->registerStatus, "No test server: the token was not registered");
}

TEST_F(NotificationPanelWorld, AStoredAddressInitialisesAndTheTokenGoesByFormToThatServerOnly)
{
    OrvanEngine::PlayerPrefs::SetString(NotificationTestPanel::kAddressKey, "http://127.0.0.1:9");
    ScriptLogCapture log;
    Ref<NotificationTestPanel> panel = Panel();
    EXPECT_TRUE(NotificationManager::get_Instance()->get_IsInitialized());
    EXPECT_EQ(panel->notificationsEnabled, NotificationManager::get_Instance()->get_NotificationsEnabled());
    EXPECT_EQ(Drawn().size(), 10u) << "the box, the field, seven buttons and the toggle";

    struct Case
    {
        std::optional<std::string> error;
        const char* status;
    };
    // A failed request still shows the server's text: the error comes first, then " | " and the
    // body.
    for (const Case& c : {Case{std::nullopt, "Registered: ok"}, Case{std::string("404 Not Found"), "Registered: 404 Not Found | ok"}})
    {
        sent.clear();
        answer->error = c.error;
        RunToEnd(panel->RegisterDevice("dev-1", "apns", "secret-token"));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].url, "http://127.0.0.1:9/register");
        ASSERT_TRUE(sent[0].form);
        EXPECT_EQ(*sent[0].form, (PanelFormFields{{"device", "dev-1"}, {"provider", "apns"}, {"id", "secret-token"}}));
        EXPECT_EQ(panel->registerStatus, c.status);
    }
    // The capture began before the panel was made, so this covers its start as well as both
    // registrations: the token must not reach the log.
    for (const std::string& line : log.Messages())
        EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
}

TEST_F(NotificationPanelWorld, ThePushAddressEscapesItsTextsAndLeavesAnEmptyProfileOut)
{
    // Left as it is, the "&" in the title would end the value at "a" and begin a new parameter.
    // Reserved signs become lower-case hex, "=" giving "%3d", and a space becomes "+".
    EXPECT_EQ(NotificationTestPanel::PushUrl("http://h:1", 4, "a&b=c", "x y?", 1, "", 0.5f),
              "http://h:1/push?kind=4&title=a%26b%3dc&text=x+y%3f&badge=1&nocache=0.500000");
    // A profile that is not empty goes between the badge and the last parameter, escaped like the
    // other texts.
    EXPECT_EQ(NotificationTestPanel::PushUrl("http://h:1", 4, "t", "u", 1, "loud one", 0.25f),
              "http://h:1/push?kind=4&title=t&text=u&badge=1&profile=loud+one&nocache=0.250000");
    // An address needs the http or https scheme, something after the slashes and no space, so a
    // bare host is refused too.
    for (const auto& [address, good] : std::vector<std::pair<std::string, bool>>{
             {"http://127.0.0.1:8080", true}, {"https://test.invalid", true}, {"ftp://x", false}, {"http://", false}, {"http://a b", false}, {"127.0.0.1", false}})
        EXPECT_EQ(NotificationTestPanel::IsServerAddress(address), good) << address;
}

TEST_F(NotificationPanelWorld, TheNotificationThatOpenedTheAppShowsFirstAndATapHidesEachInTurn)
{
    OrvanEngine::PlayerPrefs::SetString(NotificationTestPanel::kAddressKey, "http://127.0.0.1:9");
    Ref<NotificationTestPanel> panel = Panel();
    ReceivedNotification first{"Got", "first", 5, {}, "", 0};
    ReceivedNotification opened{"Opened", "by a tap", 8, {{"k", "v"}}, "loud", 0};
    // The received one is handed over first, so the order on screen comes from the panel's own
    // ranking and not from arrival. The views answer as 1 for the opening notification, 2 for
    // received ones and 0 for the main panel.
    panel->OnNotificationsReceived({first});
    panel->OnNotificationClicked(opened);
    EXPECT_EQ(panel->ViewShown(), 1);
    std::vector<std::string> drawn = Drawn();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "box:Opened the app: notification 8");
    // The whole notification is one button, so a tap anywhere on it hides it. Profile and data
    // lines appear only when present, which is why the second notification's text is shorter.
    EXPECT_EQ(drawn[1], "button:Profile loud\nOpened\nby a tap\nk = v\n\n(tap to hide)");
    ASSERT_TRUE(Tap("Profile loud\nOpened\nby a tap\nk = v\n\n(tap to hide)"));
    EXPECT_EQ(panel->ViewShown(), 2);
    EXPECT_EQ(Drawn()[0], "box:Received: notification 5");
    ASSERT_TRUE(Tap("Got\nfirst\n(tap to hide)"));
    EXPECT_EQ(panel->ViewShown(), 0);
    EXPECT_EQ(Drawn()[0], std::string("box:") + NotificationTestPanel::kTitle);
}
TEST_F(NotificationPanelWorld, TheBadgeButtonAddsOneAndHoldsAStoredLargestBadge)
{
    OrvanEngine::PlayerPrefs::SetString(NotificationTestPanel::kAddressKey, "http://127.0.0.1:9");
    Ref<NotificationTestPanel> panel = Panel();
    NotificationManager* manager = NotificationManager::get_Instance();
    ASSERT_TRUE(manager->get_IsInitialized());
    struct Case
    {
        int32_t stored;
        int32_t after;
    };
    // The stored badge comes back from the preferences as it was written: its largest must not wrap to negative.
    for (const Case& c : {Case{0, 1}, Case{4, 5}, Case{INT32_MAX - 1, INT32_MAX}, Case{INT32_MAX, INT32_MAX}})
    {
        OrvanEngine::PlayerPrefs::SetInt(NotificationManager::kBadgeKey, c.stored);
        ScriptLogCapture log;
        panel->StepBadge();
        EXPECT_EQ(manager->GetBadge(), c.after) << c.stored;
        EXPECT_EQ(OrvanEngine::PlayerPrefs::GetInt(NotificationManager::kBadgeKey, 0), c.after) << c.stored;
        // Position 0 means that the last message starts with this text, whatever follows it.
        EXPECT_EQ(log.Messages().back().find("Notification test panel: badge " + std::to_string(c.after)), 0u) << c.stored;
    }
}

TEST_F(NotificationPanelWorld, EachRowHeightsStylesAreMadeOnceAndKeptAcrossPasses)
{
    OrvanEngine::PlayerPrefs::SetString(NotificationTestPanel::kAddressKey, "http://127.0.0.1:9");
    Ref<NotificationTestPanel> panel = Panel();
    const int32_t row = OrvanEngine::Screen::get_height() / 10;
    Drawn();
    // A copy, because a reference would follow whatever the panel holds later and the comparison
    // below would set an object against itself.
    const NotificationTestPanel::Styles first = panel->get_Styles();
    ASSERT_TRUE(first.button && first.skin);
    EXPECT_EQ(first.row, row);
    EXPECT_EQ(first.button->get_fontSize(), row / 4);
    Drawn();
    Drawn();
    const NotificationTestPanel::Styles& kept = panel->get_Styles();
    // Compares object addresses, not looks: styles rebuilt with equal values would still fail
    // here.
    for (const auto& [name, a, b] : {std::tuple{"box", first.box.Get(), kept.box.Get()}, std::tuple{"button", first.button.Get(), kept.button.Get()},
                                     std::tuple{"field", first.textField.Get(), kept.textField.Get()}, std::tuple{"label", first.label.Get(), kept.label.Get()},
                                     std::tuple{"toggle", first.toggle.Get(), kept.toggle.Get()}})
        EXPECT_EQ(a, b) << name << ": made again by a pass";
    const NotificationTestPanel::Styles& taller = panel->StylesFor(first.skin, row * 2);
    EXPECT_NE(taller.button.Get(), first.button.Get());
    // Multiplied before dividing, which matters for whole numbers: a row of 50 gives 25, while
    // twice the first font size would be 24.
    EXPECT_EQ(taller.button->get_fontSize(), row * 2 / 4);
}
} // namespace
} // namespace Game::test

// The settings screens: which addresses leave the game, the settings content's
// toggles against what is stored (the player record, the preferences store, the
// sound event), the quit confirmation through the two-button dialog, and the
// typed debug console, and the texture rescaler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Gameplay/Operations/OperationCommands.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Screens/Debug/DebugConsole.h"
#include "Game/Screens/Settings/LinkHandler.h"
#include "Game/Screens/Settings/MessageDialogContent.h"
#include "Game/Screens/Settings/QuitConfirmation.h"
#include "Game/Screens/Settings/SettingsMenu.h"
#include "Game/Screens/Settings/TextureRescaler.h"
#include "Game/Screens/Widgets/FrameCounter.h"
#include "Game/Screens/Widgets/PageMenus.h"
#include "Game/Screens/Windows/ContentWindows.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Windows/WindowBuilder.h"
#include "Game/Screens/Widgets/LabelCells.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Base/Text.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/GUIFacingWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/EventSystem/EventSystem.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

std::vector<std::string>& OpenedAddresses()
{
    static std::vector<std::string> opened;
    return opened;
}

// A null address is recorded as an empty text, so the call still shows up in the count.
void SettingsTestOpenURL(const OrvanEngine::String* url) { OpenedAddresses().push_back(url ? url->ToUTF8() : std::string()); }

TEST(LinkAddresses, OnlyAbsoluteHttpAndHttpsAddressesAreOpened)
{
    struct Case
    {
        const char* url;
        bool web;
    };
    // The scheme is compared without regard to case. Two slashes with nothing or a path right
    // after them name no host, an address without a scheme is not absolute, and a space or line
    // break anywhere refuses an otherwise good address.
    const Case cases[] = {
        {"https://orvan.invalid/terms", true},
        {"http://orvan.invalid", true},
        {"HTTPS://orvan.invalid/a?b=c", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:support@orvan.invalid", false},
        {"ftp://orvan.invalid", false},
        {"https://", false},
        {"https:///path", false},
        {"//orvan.invalid", false},
        {"orvan.invalid/terms", false},
        {"https://orvan.invalid/a b", false},
        {"https://orvan.invalid/\nsecond", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkHandler::IsWebAddress(c.url), c.web) << c.url;
}

TEST(LinkAddresses, TheConfigurationsCheckRefusesALinkThatIsNoWebAddressNamingItsField)
{
    // Keeps just the problems that name a link field, so other findings about a default balance do
    // not disturb the comparison.
    auto linkProblems = [](const BalanceConfig& balance) {
        std::vector<std::string> found;
        for (const std::string& problem : ConfigValidation::CheckBalance(balance))
            if (problem.find("LinkText") != std::string::npos)
                found.push_back(problem);
        return found;
    };
    BalanceConfig balance;
    EXPECT_TRUE(linkProblems(balance).empty()) << "the built-in addresses";
    balance.LinkText3 = "file:///etc/passwd";
    // Comparing the whole list checks two things at once: the exact wording with the field's name,
    // and that the other link fields raise no problem of their own.
    EXPECT_EQ(linkProblems(balance), std::vector<std::string>{"balance: LinkText3 \"file:///etc/passwd\" is not an absolute http or https address"});
}

// One settings content made as its prefab makes it: every toggle on at first.
struct SettingsWorld : GameWorld
{
    // Held by the fixture as well as by the service registry, so the handler added in SetUp stays
    // connected for the whole test.
    std::shared_ptr<UiEventHub> hub = std::make_shared<UiEventHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<SettingsMenu> menu;
    Ref<LogHooks> hooks;
    // Counts how often the sound event was raised; the music and low-tier toggles are not expected
    // to move it.
    int32_t soundEvents = 0;

    // Parents the new object under the menu, so `menu` must be assigned before the first call.
    // Passing false keeps the child's local placement instead of its place in the world.
    Ref<OrvanEngine::GameObject> Child(const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(menu->get_transform(), false);
        return go;
    }
    Ref<OrvanEngine::UI::Text> Label(const char* name) { return Child(name)->AddComponent<OrvanEngine::UI::Text>(); }
    // Writes the m_IsOn field directly instead of calling set_isOn, so making a toggle does not
    // run the change handlers.
    Ref<OrvanEngine::UI::Toggle> Toggle(const char* name)
    {
        Ref<OrvanEngine::UI::Toggle> toggle = Child(name)->AddComponent<OrvanEngine::UI::Toggle>();
        toggle->toggleTransition = OrvanEngine::UI::Toggle::ToggleTransition::None;
        toggle->m_IsOn = true;
        return toggle;
    }
    static std::string TextOf(const Ref<OrvanEngine::UI::Text>& label) { return OrvanEngine::ToUTF8(label->get_text()); }
    // Builds the expected text from the same key the menu uses, so the tests hold for whatever the
    // text table contains.
    static std::string Upper(const char* key) { return ToUpperInvariant(LocalizedText::Get(key)); }

    void SetUp() override
    {
        GameWorld::SetUp();
        // The bindings and the UI classes have to be there before the first UI component is added
        // further down.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // From here on an opened address lands in OpenedAddresses() instead of leaving the
        // process.
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::OpenURL", &SettingsTestOpenURL);
        OpenedAddresses().clear();
        CoreTestDevice::Reset();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        Ui::ServiceRegistry::set_Events(hub);
        hub->add_SoundSettingChanged(UiEvent004Handler::Lambda([this] { ++soundEvents; }));
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content47");
        go->AddComponent<OrvanEngine::RectTransform>();
        // The object stays inactive while its parts are attached and the fields filled, and is
        // switched on at the end. Activated earlier, the menu would start with empty labels and
        // toggles.
        go->SetActive(false);
        // Set before the labels and toggles, because Child() parents them under this menu.
        menu = go->AddComponent<SettingsMenu>();
        menu->MusicLabel = Label("MusicLabel");
        menu->SoundLabel = Label("SoundLabel");
        menu->LowTierLabel = Label("LowTierLabel");
        menu->MusicToggle = Toggle("MusicToggle");
        menu->MusicStateLabel = Label("MusicState");
        menu->SoundToggle = Toggle("SoundToggle");
        menu->SoundStateLabel = Label("SoundState");
        menu->LowTierToggle = Toggle("LowTierToggle");
        menu->LowTierStateLabel = Label("LowTierState");
        menu->BuildRow = go->AddComponent<LabelPairView>();
        menu->BuildRow->firstLabel = Label("Version");
        menu->BuildRow->secondLabel = Label("Identifier");
        menu->BuildRow->marker = Child("Online")->AddComponent<OrvanEngine::UI::Image>();
        menu->CommunityButton = Child("Community")->AddComponent<OrvanEngine::UI::Button>();
        menu->TermsButton = Child("Terms")->AddComponent<OrvanEngine::UI::Button>();
        hooks = go->AddComponent<LogHooks>();
        go->SetActive(true);
    }
    void TearDown() override
    {
        // The references and services are let go before the base class takes the world down, so
        // nothing here still points into it.
        menu = nullptr;
        hooks = nullptr;
        Ui::ServiceRegistry::set_Events(nullptr);
        ConfigProvider::Current().SetConfig(nullptr);
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    // Brings the menu to the state a player sees: opened without parameters, then refreshed once.
    void Open()
    {
        menu->Open(nullptr, nullptr);
        menu->Refresh();
    }
};

TEST_F(SettingsWorld, TheTogglesShowWhatIsStoredAndWriteEachChangeStraightBack)
{
    // The toggles were built switched on, so a music toggle that reads off after opening must have
    // been set from the player record.
    model->player->MusicEnabled = false;
    // The low-tier choice lives in the device's integer preferences, 1 for on and 0 for off, and
    // not in the player record.
    CoreTestDevice::Get().intPrefs[Core::AppBootstrap::kLowTierKey] = 1;
    Open();
    EXPECT_FALSE(menu->MusicToggle->get_isOn());
    EXPECT_TRUE(menu->SoundToggle->get_isOn());
    EXPECT_TRUE(menu->LowTierToggle->get_isOn());
    EXPECT_EQ(TextOf(menu->MusicStateLabel), Upper(SettingsMenu::kOffKey));
    EXPECT_EQ(TextOf(menu->SoundStateLabel), Upper(SettingsMenu::kOnKey));
    EXPECT_EQ(TextOf(menu->MusicLabel), Upper(SettingsMenu::kMusicKey));
    // No server record yet: the placeholder.
    EXPECT_EQ(TextOf(menu->BuildRow->secondLabel), SettingsMenu::kIdentifierPlaceholder);
    EXPECT_FALSE(menu->BuildRow->marker->get_enabled()) << "no account: no marker";
    EXPECT_EQ(TextOf(menu->BuildRow->firstLabel), SettingsMenu::VersionText());
    // Opening moves the music toggle from on to off. That must not be taken for a tap, or the menu
    // would write back and raise events for values it has just read.
    EXPECT_EQ(soundEvents, 0) << "opening on the stored values raises nothing";

    // set_isOn stands for the player's tap: unlike the direct field write in Toggle(), it runs the
    // change handlers.
    menu->MusicToggle->set_isOn(true);
    EXPECT_TRUE(model->player->MusicEnabled);
    EXPECT_EQ(TextOf(menu->MusicStateLabel), Upper(SettingsMenu::kOnKey));

    menu->SoundToggle->set_isOn(false);
    EXPECT_FALSE(model->player->SoundEnabled);
    // One change, one event. The music change before it must not have raised this event either.
    EXPECT_EQ(soundEvents, 1);
    EXPECT_EQ(TextOf(menu->SoundStateLabel), Upper(SettingsMenu::kOffKey));

    menu->LowTierToggle->set_isOn(false);
    EXPECT_EQ(CoreTestDevice::Get().intPrefs[Core::AppBootstrap::kLowTierKey], 0);
    EXPECT_EQ(TextOf(menu->LowTierStateLabel), Upper(SettingsMenu::kOffKey));
    menu->LowTierToggle->set_isOn(true);
    // Both directions are checked, 0 after switching off and 1 after switching on again.
    EXPECT_EQ(CoreTestDevice::Get().intPrefs[Core::AppBootstrap::kLowTierKey], 1);

    // Opened again, it shows the changed values and changes nothing more.
    Open();
    EXPECT_TRUE(menu->MusicToggle->get_isOn());
    EXPECT_FALSE(menu->SoundToggle->get_isOn());
    // Still 1: showing the stored "off" on a second opening is not a new change of the sound.
    EXPECT_EQ(soundEvents, 1);
}

TEST_F(SettingsWorld, TheListsScrollDistanceAddsUpAndItsShadeFollowsTheCurveOfIt)
{
    // The rows' view is 800 high, the rows a quarter taller: the whole range is 800 of distance.
    menu->get_gameObject()->SetActive(false);
    // The heights decide the scale of the steps below: with a view of 800, a position of 0.1
    // stands for 80 of distance.
    menu->GetComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(600, 800));
    Ref<OrvanEngine::RectTransform> rows = Child("List")->GetComponent<OrvanEngine::RectTransform>();
    rows->set_sizeDelta(OrvanEngine::Vector2(600, 1000));
    menu->List = menu->get_gameObject()->AddComponent<TrackedScrollRect>();
    menu->List->set_content(rows);
    menu->List->set_horizontal(false);
    menu->ListShade = Child("Shade")->AddComponent<OrvanEngine::UI::Image>();
    // With factor 2 the shade is full at half the range: 80 / 800 * 2 = 0.2, 240 / 800 * 2 = 0.6,
    // and 720 / 800 * 2 = 1.8 is held at 1.
    menu->ShadeCurve->factor = 2.0f;
    menu->get_gameObject()->SetActive(true);
    Open();
    // Start and a first Update run before the log is captured, so the list has its starting
    // position and the four lines counted later belong to the four steps.
    menu->List->Start();
    menu->List->Update();
    ScriptLogCapture log;
    const struct
    {
        float position;
        float total;
        // The last step goes back to the top: distances are added with their sign, so 720 returns
        // to 0 instead of growing to 1440.
        float alpha;
    } steps[] = {{0.1f, 80, 0.2f}, {0.3f, 240, 0.6f}, {0.9f, 720, 1.0f}, {0.0f, 0, 0.0f}};
    for (const auto& step : steps)
    {
        menu->List->set_verticalNormalizedPosition(step.position);
        // The position is set from outside; the distance and the shade are read after the list's
        // own Update.
        menu->List->Update();
        EXPECT_NEAR(menu->get_ScrolledDistance(), step.total, 0.05f) << step.position;
        EXPECT_NEAR(menu->ListShade->get_color().a, step.alpha, 1e-4f) << step.position;
    }
    const std::vector<std::string> lines = MessagesWith(log, "Settings: the list scrolled");
    ASSERT_EQ(lines.size(), 4u);
    // The second step went from 80 to 240, so its line tells the 160 of this move next to the
    // total. The exact text fixes the number of decimals of each value.
    EXPECT_EQ(lines[1], "Settings: the list scrolled 160.00 (in all 240.00 of a view 800.0 high); its shade at alpha 0.600");
    // A curve that answers no number leaves the shade clear.
    menu->ShadeCurve->factor = std::numeric_limits<float>::quiet_NaN();
    // Half way would be 400 of distance and a visible shade with the old factor. An alpha that
    // stayed not-a-number would fail the comparison too, since it equals nothing.
    menu->List->set_verticalNormalizedPosition(0.5f);
    menu->List->Update();
    EXPECT_EQ(menu->ListShade->get_color().a, 0.0f);
}

TEST_F(SettingsWorld, TheBuildRowMarksAKnownAccountTheLinkTextsComeFromTheirCacheAndTheHooksTellTheTaps)
{
    // Set before opening, because the build row takes its identifier and marker from the player
    // during the opening and refresh.
    model->player->accountId = std::string("A-1234");
    Open();
    EXPECT_EQ(TextOf(menu->BuildRow->secondLabel), "A-1234");
    EXPECT_TRUE(menu->BuildRow->marker->get_enabled());
    // The cache set up after the menu: its texts are the next refresh's.
    menu->get_gameObject()->SetActive(false);
    // Added while the menu is inactive, for the same reason as in SetUp: both sources must be in
    // place before it is switched on.
    menu->LinkTexts = menu->get_gameObject()->AddComponent<ComponentPairCache>();
    menu->LinkTexts->first = Label("CommunityLabel");
    menu->LinkTexts->second = Label("TermsLabel");
    menu->get_gameObject()->SetActive(true);
    // Called by hand so that the cache has looked up its two parts before the refresh writes to
    // them.
    menu->LinkTexts->Awake();
    menu->Refresh();
    EXPECT_EQ(TextOf(menu->LinkTexts->get_FirstPart()), Upper(SettingsMenu::kCommunityKey));
    EXPECT_EQ(TextOf(menu->LinkTexts->get_SecondPart()), Upper(SettingsMenu::kTermsKey));
    // A cache of objects without texts holds none and the refresh writes nothing.
    Ref<ComponentPairCache> bare = Child("Bare")->AddComponent<ComponentPairCache>();
    // The first source is a transform without a text and the second is left empty, so both ways of
    // finding no text are covered.
    bare->first = bare->get_transform();
    bare->Awake();
    EXPECT_FALSE(bare->get_FirstPart());
    EXPECT_FALSE(bare->get_SecondPart());
    // Each link tap is told by its hook, once.
    ScriptLogCapture log;
    // The tap goes through the button's own click event, where the hooks listen, and not straight
    // to the menu's handler.
    menu->CommunityButton->get_onClick()->Invoke();
    menu->TermsButton->get_onClick()->Invoke();
    // Comparing the list with a single line proves that the hook spoke once, and that hook A
    // belongs to the community button and hook B to the terms button.
    EXPECT_EQ(MessagesWith(log, "Log hook A: Content47"), std::vector<std::string>{"Log hook A: Content47"});
    EXPECT_EQ(MessagesWith(log, "Log hook B: Content47"), std::vector<std::string>{"Log hook B: Content47"});
}

TEST_F(SettingsWorld, ALinkFromTheConfigurationOpensOnlyAsAWebAddress)
{
    // A reference, not a copy: the links are changed below between the clicks, and each click must
    // read the value that holds at that moment.
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    Open();
    ScriptLogCapture log;
    balance.LinkText1 = "https://orvan.invalid/community";
    menu->OnCommunityClicked();
    balance.LinkText1 = "javascript:alert(1)";
    menu->OnCommunityClicked();
    balance.LinkText4 = "https://orvan.invalid/terms";
    menu->OnTermsClicked();
    // Three clicks, two addresses: the javascript one in the middle is missing here and accounts
    // for the one refusal in the log.
    EXPECT_EQ(OpenedAddresses(), (std::vector<std::string>{"https://orvan.invalid/community", "https://orvan.invalid/terms"}));
    EXPECT_EQ(MessagesWith(log, "Links: refused").size(), 1u);
}

// Window 28 and a dialog content made in code, under a menu manager.
struct QuitWorld : GameWorld
{
    // The hub, manager, directory and input controller are registered as UI services in SetUp and
    // withdrawn in TearDown, because the dialog and the quit confirmation take no reference to
    // them from the tests.
    std::shared_ptr<UiEventHub> hub = std::make_shared<UiEventHub>();
    Ref<MenuManager> manager;
    Ref<MenuDirectory> directory;
    Ref<Ui::InputController> input;
    Ref<MessageDialogContent> dialog;

    // Unlike the settings fixture's helper this one takes the parent, since contents of several
    // objects are built here.
    Ref<OrvanEngine::GameObject> Child(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        Ui::ServiceRegistry::set_Events(hub);
        // Each service is registered right after it is made, and all four are in place before the
        // window is built and the content switched on.
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
        Ui::ServiceRegistry::set_MenuDirectory(directory);
        Ref<OrvanEngine::GameObject> inputObject = OrvanEngine::New<OrvanEngine::GameObject>("MenuInput");
        inputObject->AddComponent<OrvanEngine::UI::EventSystem>();
        input = inputObject->AddComponent<Ui::InputController>();
        Ui::ServiceRegistry::set_Input(input);
        manager->AddMenu(WindowBuilder::Build(QuitConfirmation::kWindow));
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content58");
        go->AddComponent<OrvanEngine::RectTransform>();
        // Inactive until its four labels are attached, so the content does not start without them.
        go->SetActive(false);
        dialog = go->AddComponent<MessageDialogContent>();
        dialog->TitleLabel = Child(go, "Title")->AddComponent<OrvanEngine::UI::Text>();
        dialog->MessageLabel = Child(go, "Message")->AddComponent<OrvanEngine::UI::Text>();
        dialog->FirstButtonLabel = Child(go, "FirstLabel")->AddComponent<OrvanEngine::UI::Text>();
        dialog->SecondButtonLabel = Child(go, "SecondLabel")->AddComponent<OrvanEngine::UI::Text>();
        go->SetActive(true);
        // The content is registered under its id; the menu manager is then asked for window and
        // content by number, as in the tests' OpenMenu calls.
        directory->AddContent(QuitConfirmation::kContent, go);
        // Every frame counts as 0.025 s, which makes a tenth of a second exactly four frames'
        // worth.
        TestDevice::UnscaledDeltaTime() = 0.025f;
    }
    void TearDown() override
    {
        dialog = nullptr;
        Ui::ServiceRegistry::set_Events(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        Ui::ServiceRegistry::set_Input(nullptr);
        manager = nullptr;
        GameWorld::TearDown();
    }
    // Steps frames until the menus have finished opening or closing. The limit of 200 frames, 5 s
    // of the test's time, keeps a menu that stays busy from hanging the run; the caller's next
    // check then fails instead.
    int RunUntilIdle()
    {
        int frames = 0;
        for (; frames < 200 && manager->get_IsBusy(); ++frames)
            Frame();
        return frames;
    }
    static std::string TextOf(const Ref<OrvanEngine::UI::Text>& label) { return OrvanEngine::ToUTF8(label->get_text()); }
};

TEST_F(QuitWorld, StayClosesTheDialogAndLeaveQuitsATenthOfASecondAfterItLeftTheTop)
{
    // One shared object for the whole process, so the test has to leave it in a state where a
    // later ask works; the last check confirms that.
    QuitConfirmation& quit = QuitConfirmation::Shared();
    quit.Ask();
    RunUntilIdle();
    ASSERT_EQ(manager->GetTopMenuId(), QuitConfirmation::kWindow);
    EXPECT_EQ(manager->GetTopMenu()->ShownContentId(), QuitConfirmation::kContent);
    EXPECT_EQ(TextOf(dialog->SecondButtonLabel), ToUpperInvariant(LocalizedText::Get(QuitConfirmation::kLeaveKey)));
    EXPECT_EQ(TextOf(dialog->MessageLabel), LocalizedText::Get(QuitConfirmation::kMessageKey));
    // The dialog registers one handler for the back key while it is shown, and the count must fall
    // to 0 with its closing.
    EXPECT_EQ(input->get_BackHandlerCount(), 1u);

    // Stay: closed, the game goes on, and the back handler is gone with it.
    dialog->OnFirstButton();
    RunUntilIdle();
    // 0 means that no window is on top.
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    EXPECT_FALSE(quit.get_Quitting());
    EXPECT_EQ(input->get_BackHandlerCount(), 0u);
    // Ten frames are 0.25 s, well past the tenth of a second after which a confirmed quit would
    // have come. A status of -1 says that no quit was requested.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(TestDevice::QuitStatus(), -1);

    // Leave: a further ask opens nothing, and the quit comes four frames of 0.025 s after window 28 left the top.
    quit.Ask();
    RunUntilIdle();
    dialog->OnSecondButton();
    EXPECT_TRUE(quit.get_Quitting());
    // Asked while the confirmation is already under way; the check for an empty top below shows
    // that it opened no second dialog.
    quit.Ask();
    // Stays at -1 until the first frame in which the menus are idle without the window on top,
    // which makes it 0; each later frame adds one. Four more frames are 4 * 0.025 = 0.1 s, and the
    // bounds below allow one frame beyond that.
    int framesAfterTop = -1;
    for (int frame = 0; frame < 200 && TestDevice::QuitStatus() == -1; ++frame)
    {
        Frame();
        if (framesAfterTop >= 0 || (!manager->get_IsBusy() && manager->GetTopMenuId() != QuitConfirmation::kWindow))
            ++framesAfterTop;
    }
    EXPECT_EQ(manager->GetTopMenuId(), 0) << "the ask after the confirmation opened something";
    // Status 0 is an ordinary exit. The loop also ends after 200 frames, so this check tells a
    // quit from a timeout.
    EXPECT_EQ(TestDevice::QuitStatus(), 0);
    EXPECT_GE(framesAfterTop, 4);
    EXPECT_LE(framesAfterTop, 5);
    // The flag falls with the quit, so the shared object could be asked again.
    EXPECT_FALSE(quit.get_Quitting());
}

TEST_F(QuitWorld, TheDialogsBackKeyClosesItOrKeepsItOpenAsAsked)
{
    struct Case
    {
        // Two separate ways to hold the dialog against the back key; each is tried alone, with the
        // plain dialog as the contrast.
        bool keepsOpen, notClosable;
        int32_t topAfterBack;
    };
    const Case cases[] = {{false, false, 0}, {true, false, QuitConfirmation::kWindow}, {false, true, QuitConfirmation::kWindow}};
    for (const Case& c : cases)
    {
        int32_t actions = 0;
        Ref<MessageDialogParameters> p = OrvanEngine::New<MessageDialogParameters>();
        p->Title = "title";
        // Counts into a local of this round, so the dialog must be closed before the round ends;
        // the branch below does that for the two cases that stay open.
        p->FirstAction = [&actions] { ++actions; };
        p->BackKeepsOpen = c.keepsOpen;
        p->NotClosable = c.notClosable;
        manager->OpenMenu(QuitConfirmation::kWindow, QuitConfirmation::kContent, p);
        RunUntilIdle();
        ASSERT_EQ(manager->GetTopMenuId(), QuitConfirmation::kWindow);
        // The title was given in lower case; the dialog shows it in capitals.
        EXPECT_EQ(TextOf(dialog->TitleLabel), "TITLE");
        input->OnBackKeyReleased();
        RunUntilIdle();
        EXPECT_EQ(manager->GetTopMenuId(), c.topAfterBack) << c.keepsOpen << c.notClosable;
        EXPECT_EQ(actions, 0) << "the back key runs no button's action";
        if (manager->GetTopMenuId() != 0)
        {
            // A dialog that ignores the back key still closes by its button, and there the action
            // does run, once.
            dialog->OnFirstButton();
            RunUntilIdle();
            EXPECT_EQ(actions, 1);
        }
        EXPECT_EQ(manager->GetTopMenuId(), 0);
        // Holds for each case, whether the back key or the button closed the dialog: no handler is
        // left for the next round.
        EXPECT_EQ(input->get_BackHandlerCount(), 0u);
    }
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// The console's runs as the coroutine service sees them: the operations handed to it.
class ConsoleRunRecorder final : public ICoroutineService
{
public:
    // The operations are kept, not stepped, so a test counts what the console hands over without
    // any of it taking effect.
    std::vector<GameOperationRef> runs;
    // The delay is ignored and no coroutine is started, hence the empty handle; callers get
    // nothing they could wait for.
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float) override
    {
        runs.push_back(std::move(operation));
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character&, GameOperationRef operation, float) override
    {
        runs.push_back(std::move(operation));
        return nullptr;
    }
    // There is no coroutine to stop, so clearing the caller's handle is all that is needed.
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>&, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle) override { handle = nullptr; }
};

// The keys down this frame, as the console's per-frame check reads them.
std::vector<int32_t>& ConsoleKeysDown()
{
    // Static because the key query is replaced by a plain function. A key counts as down for as
    // long as it is listed, so a test has to empty the list to end the frame's key press.
    static std::vector<int32_t> keys;
    return keys;
}
bool ConsoleTestKeyDown(int32_t key) { return std::find(ConsoleKeysDown().begin(), ConsoleKeysDown().end(), key) != ConsoleKeysDown().end(); }

// A console word that does nothing but be run.
struct ConsoleProbeCommand final : IGameOperation
{
    // Reads its first word as an integer and drops the result, so "probe 100" passes through the
    // usual reading of arguments.
    explicit ConsoleProbeCommand(const std::vector<std::string>& words) { ConsoleWords::Int(words, 0); }
    // A routine that is already at its end.
    OrvanEngine::Enumerator Run() override { return FinishedRoutine(); }
};

struct DebugConsoleWorld : GameWorld
{
    std::shared_ptr<ConsoleRunRecorder> runs = std::make_shared<ConsoleRunRecorder>();
    Ref<DebugConsole> console;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::InstallGUIFacingWorld();
        CoreTestDevice::Reset();
        OperationCommands::RegisterAll();
        // Entered into the shared command table, which outlives the fixture; TearDown takes the
        // word out again.
        ConsoleCommands::Register(ConsoleCommandAttribute("probe"), "ConsoleProbeCommand",
                                  [](const std::vector<std::string>& w) { return std::make_shared<ConsoleProbeCommand>(w); });
        ServiceRegistry::set_Coroutines(runs);
        ConsoleKeysDown().clear();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Input::GetKeyDownInt", &ConsoleTestKeyDown);
        // 1242 is the height at which the field has its unscaled size, 900 by 40 at 20, 20.
        TestDevice::ScreenHeight() = 1242;
        Ref<OrvanEngine::GameObject> parent = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        // Two siblings are needed to see where the console places itself: between them, at index
        // 1.
        OrvanEngine::New<OrvanEngine::GameObject>("First")->get_transform()->SetParent(parent->get_transform(), false);
        OrvanEngine::New<OrvanEngine::GameObject>("Last")->get_transform()->SetParent(parent->get_transform(), false);
        console = DebugConsole::Create(parent->get_transform());
    }
    void TearDown() override
    {
        console = nullptr;
        ConsoleCommands::Unregister("probe");
        ServiceRegistry::Clear(GameService::Coroutines);
        GameWorld::TearDown();
    }
};

// The page contents in window 28: 72 closes itself unless the menus are busy, 14 titles its
// window with the same text at every opening, and 49 opens the address it was given, as often as pressed,
// with the window's close control off while it shows.
TEST_F(QuitWorld, ThePagesCloseAndTitleTheirWindowAndTheLinkContentOpensItsAddressWithTheCloseControlOff)
{
    // This fixture's SetUp does not replace the platform call, so the test does it here and
    // empties the shared list as well.
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::OpenURL", &SettingsTestOpenURL);
    OpenedAddresses().clear();
    // Builds one content the way SetUp builds the dialog: inactive while `make` adds the component
    // and its parts, then switched on and registered under its id. It returns whatever `make`
    // returned, so each caller keeps its own type.
    auto content = [this](const char* name, int32_t id, auto make) {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->SetActive(false);
        auto c = make(go);
        go->SetActive(true);
        directory->AddContent(id, go);
        return c;
    };
    Ref<PlainPageMenu> plain = content("Content72", PlainPageMenu::kId, [](const Ref<OrvanEngine::GameObject>& go) { return go->AddComponent<PlainPageMenu>(); });
    content("Content14", TitledPageMenu::kId, [](const Ref<OrvanEngine::GameObject>& go) { return go->AddComponent<TitledPageMenu>(); });
    Ref<LinkMenu> link = content("Content49", LinkMenu::kId, [this](const Ref<OrvanEngine::GameObject>& go) {
        Ref<LinkMenu> c = go->AddComponent<LinkMenu>();
        c->MessageLabel = Child(go, "Message")->AddComponent<OrvanEngine::UI::Text>();
        c->ButtonLabel = Child(go, "Label")->AddComponent<OrvanEngine::UI::Text>();
        return c;
    });
    // The labels are filled as soon as the content is switched on, before any window has shown it.
    EXPECT_EQ(TextOf(link->MessageLabel), LocalizedText::Get(LinkMenu::kMessageKey));
    EXPECT_EQ(TextOf(link->ButtonLabel), ToUpperInvariant(LocalizedText::Get(LinkMenu::kButtonKey)));
    const Ref<SingleContentWindow> window = manager->GetMenu(QuitConfirmation::kWindow).As<SingleContentWindow>();
    // Stops the test here if the window is of another kind or lacks these parts, since they are
    // used without a further check below.
    ASSERT_TRUE(window && window->CloseObject && window->TitleText);

    manager->OpenMenu(QuitConfirmation::kWindow, PlainPageMenu::kId);
    RunUntilIdle();
    ASSERT_EQ(manager->GetTopMenu()->ShownContentId(), PlainPageMenu::kId);
    // The busy state is forced by hand. The close in between is dropped and not kept for later:
    // the window is still on top after the menus are idle again.
    manager->set_IsBusy(true);
    plain->Close();
    manager->set_IsBusy(false);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), QuitConfirmation::kWindow) << "a close while the menus are busy is dropped";
    plain->Close();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);

    for (int round = 0; round < 2; ++round)
    {
        // The old text is written before each round, so the second round fails if the title were
        // set at the first opening alone.
        window->TitleText->set_text(OrvanEngine::String::New("old"));
        manager->OpenMenu(QuitConfirmation::kWindow, TitledPageMenu::kId);
        RunUntilIdle();
        EXPECT_EQ(TextOf(window->TitleText), TitledPageMenu::kTitle) << "round " << round;
        manager->CloseMenu(true);
        RunUntilIdle();
    }

    ScriptLogCapture log;
    // The address travels as the opening's parameters; the content holds it until a press uses it.
    manager->OpenMenu(QuitConfirmation::kWindow, LinkMenu::kId, OrvanEngine::New<LinkParameters>("https://orvan.invalid/transfer"));
    RunUntilIdle();
    ASSERT_EQ(manager->GetTopMenu()->ShownContentId(), LinkMenu::kId);
    EXPECT_FALSE(window->CloseObject->get_activeSelf());
    // Pressed twice without closing: the list must show the address twice, so a press does not use
    // the link up.
    link->OnOpenClicked();
    link->OnOpenClicked();
    EXPECT_EQ(OpenedAddresses(), (std::vector<std::string>{"https://orvan.invalid/transfer", "https://orvan.invalid/transfer"}));
    // With the close control off, the back key must not be a way around it either.
    WindowFrame::RequestBackOfTop(*manager);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), QuitConfirmation::kWindow) << "the back key leaves the link shown";
    // An address that is no web address is refused where it is opened.
    link->set_Url("file:///etc/passwd");
    link->OnOpenClicked();
    EXPECT_EQ(OpenedAddresses().size(), 2u);
    EXPECT_EQ(MessagesWith(log, "Links: refused").size(), 1u);
    // Clears the stack first, so the next opening starts with no window on top.
    manager->CloseAllMenusAtOnce();
    RunUntilIdle();
    // Another record as parameters is the invalid-cast error, and nothing opens.
    manager->OpenMenu(QuitConfirmation::kWindow, LinkMenu::kId, OrvanEngine::New<MessageDialogParameters>());
    RunUntilIdle();
    EXPECT_FALSE(MessagesWith(log, "InvalidCast").empty());
}

TEST(DebugConsoleField, TheFieldScalesWithTheScreensHeightAndIsCutAtANarrowScreensRightEdge)
{
    struct Case
    {
        int32_t width, height;
        float x, y, w, h;
    };
    // The field scales with the height over 1242, here 1136 / 1242, about 0.915.
    const float s = 1136.0f / 1242.0f;
    // In the portrait case 900 * 0.915 is about 823, wider than the screen, so the width becomes
    // 640 less two margins of about 18.3, roughly 603. For a width of 30 the same sum is 30 - 40 =
    // -10, which is raised to 0.
    const Case cases[] = {
        {2208, 1242, 20, 20, 900, 40}, {1104, 621, 10, 10, 450, 20}, {4416, 2484, 40, 40, 1800, 80},
        // 20 + 900 + 20: just fits; a pixel less keeps the right margin.
        {940, 1242, 20, 20, 900, 40}, {939, 1242, 20, 20, 899, 40},
        // The portrait screen: 823 by the height alone, cut to the width less both margins.
        {640, 1136, 20 * s, 20 * s, 640 - 40 * s, 40 * s},
        // Narrower than both margins: no width, never a negative one.
        {30, 1242, 20, 20, 0, 40},
    };
    for (const Case& c : cases)
    {
        const OrvanEngine::Rect r = DebugConsole::FieldRect(c.width, c.height);
        EXPECT_FLOAT_EQ(r.x, c.x) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(r.width, c.w) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(r.height, c.h) << c.width << " x " << c.height;
        EXPECT_LE(r.x + r.width, static_cast<float>(std::max(c.width, 40))) << "drawn inside the screen";
    }
}

TEST(DebugConsoleField, TheFontIsTheLargestUpToFortyWhoseLineFitsTheFieldInsideItsPadding)
{
    // A bold face's line: 1.17 of its size, in whole pixels.
    const auto line = [](int32_t size) { return std::nearbyint(1.17f * static_cast<float>(size)); };
    // The room is the field's height less its padding; the size is the largest whose rounded line
    // still fits in it.
    struct Case
    {
        float room;
        int32_t size;
    };
    // The 2208-high screen's field (71 less 6), the 1242-high one's (40 less 6), the 1136-high one's
    // (36.6 less 6), one pixel high and none.
    const Case cases[] = {{65.1f, 40}, {34.0f, 29}, {30.6f, 26}, {1.0f, 1}, {0.0f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(DebugConsole::FittingFontSize(c.room, line), c.size) << c.room;
    // A line height of 0 would fit at any size, so it is taken as no measurement and the default
    // size is kept.
    EXPECT_EQ(DebugConsole::FittingFontSize(10.0f, [](int32_t) { return 0.0f; }), DebugConsole::kFontSize) << "no font: kept";
}

TEST_F(DebugConsoleWorld, OneReturnRunsTheLineOnceAndTheSkinsFieldStyleIsLeftAsItWas)
{
    EXPECT_TRUE(console->get_Visible()) << "the HUD shows it as it makes it, until its first frame";
    EXPECT_EQ(console->get_transform()->GetSiblingIndex(), 1) << "placed before the parent's last child";
    // The text is set once here and must survive all the runs and hidings below.
    console->set_Text("probe 100");
    OrvanEngine::scripttest::GUIFacingRepaint();   // its first frame's start hides it
    console->set_Visible(true);
    // The repaint returns what was drawn, so the field is judged by its drawing and not by the
    // console's own fields.
    const std::vector<OrvanEngine::scripttest::GUIFacingDraw> drawn = OrvanEngine::scripttest::GUIFacingRepaint();
    const Ref<OrvanEngine::GUISkin> skin = OrvanEngine::GUISkin::current();
    ASSERT_TRUE(skin);
    const Ref<OrvanEngine::GUIStyle> skinField = skin->get_textField();
    ASSERT_TRUE(skinField);
    // The console needs a style object of its own: changing the skin's would restyle every other
    // text field drawn with that skin.
    EXPECT_NE(skinField.Get(), console->get_FieldStyle().Get());
    const auto field = std::find_if(drawn.begin(), drawn.end(), [](const auto& d) { return d.text == "probe 100"; });
    ASSERT_NE(field, drawn.end());
    // Screen height 1242 gives scale 1, so margin and width appear unscaled.
    EXPECT_FLOAT_EQ(field->screen.x, 20.0f);
    EXPECT_FLOAT_EQ(field->screen.width, 900.0f);
    // A test world has no font (line height 0): the size stays; FittingFontSize's table has the fit.
    EXPECT_EQ(field->fontSize, DebugConsole::kFontSize);
    {
        // The screen it is drawn on decides the cut: the portrait one's width.
        TestDevice::ScreenWidth() = 640;
        TestDevice::ScreenHeight() = 1136;
        const std::vector<OrvanEngine::scripttest::GUIFacingDraw> narrow = OrvanEngine::scripttest::GUIFacingRepaint();
        // The screen is put back right after the repaint and before the assertion, which would
        // otherwise leave the narrow screen behind on a failure.
        TestDevice::ScreenWidth() = 1024;
        TestDevice::ScreenHeight() = 1242;
        const auto cut = std::find_if(narrow.begin(), narrow.end(), [](const auto& d) { return d.text == "probe 100"; });
        ASSERT_NE(cut, narrow.end());
        // The drawn rectangle is in whole pixels.
        EXPECT_NEAR(cut->screen.width, DebugConsole::FieldRect(640, 1136).width, 1.0f);
        // The scaled margin is 20 * 1136 / 1242, about 18.3; 18 leaves room for the rounding to
        // whole pixels.
        EXPECT_LE(cut->screen.x + cut->screen.width, 640.0f - 18.0f);
    }
    EXPECT_NE(skinField->get_fontSize(), DebugConsole::kFontSize) << "the skin's own style is not restyled";
    EXPECT_NE(skinField->get_alignment(), OrvanEngine::TextAnchor::MiddleLeft);

    ScriptLogCapture log;
    // One Return, seen by the frame's key check first and then by the field's key event.
    ConsoleKeysDown() = {13};
    // The frame's check sees Return, runs the line and hides the field.
    console->Update();
    ConsoleKeysDown().clear();
    EXPECT_FALSE(console->get_Visible());
    // Shown again by hand so that the field can receive the key event of the same press, which
    // must then run nothing.
    console->set_Visible(true);
    OrvanEngine::scripttest::GUIFacingKey(OrvanEngine::EventType::KeyDown, 13);
    OrvanEngine::scripttest::GUIFacingKey(OrvanEngine::EventType::KeyUp, 13);
    EXPECT_EQ(runs->runs.size(), 1u) << "one Return, one run";
    // A frame without the key ends this press; the next Return counts as a new one.
    console->Update();
    // One Return seen the other way round: the field's key event, then the next frame's check.
    console->set_Visible(true);
    OrvanEngine::scripttest::GUIFacingRepaint();
    // Now the field's event comes first and causes the run, and the frame check after it must
    // recognise the same press: the total goes to 2, not 3.
    OrvanEngine::scripttest::GUIFacingKey(OrvanEngine::EventType::KeyDown, 13);
    ConsoleKeysDown() = {13};
    console->Update();
    ConsoleKeysDown().clear();
    EXPECT_EQ(runs->runs.size(), 2u) << "one Return, one run";
    console->Update();
    EXPECT_FALSE(console->get_Visible());
    EXPECT_EQ(console->get_Text(), "probe 100") << "the line stays for the next showing";
    // One log line per run, which confirms the two runs independently of the recorder.
    EXPECT_EQ(MessagesWith(log, "Console: probe 100").size(), 2u);

    // Backslash shows the field again, and a Return while it is hidden runs the last line again.
    ConsoleKeysDown() = {92};
    console->Update();
    EXPECT_TRUE(console->get_Visible());
    // The key is still listed, so this Update sees backslash down once more and hides the field:
    // the key switches it both ways.
    console->Update();
    EXPECT_FALSE(console->get_Visible());
    ConsoleKeysDown() = {13};
    // The field is hidden, so no key event can reach it; the run comes from the frame check alone,
    // with the text kept from before.
    console->Update();
    ConsoleKeysDown().clear();
    EXPECT_EQ(runs->runs.size(), 3u);

    // A line the table refuses is logged as the table logs it, and nothing runs.
    console->Update();
    console->set_Visible(true);
    console->set_Text("fly 3");
    OrvanEngine::scripttest::GUIFacingRepaint();
    // Key 271 submits the line as 13 does: the refusal logged below shows that the table was
    // asked.
    OrvanEngine::scripttest::GUIFacingKey(OrvanEngine::EventType::KeyDown, 271);
    // Still 3: a line whose word is unknown hands nothing to the coroutine service.
    EXPECT_EQ(runs->runs.size(), 3u);
    EXPECT_EQ(MessagesWith(log, "Console: no command is named fly").size(), 1u);
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
using EngineColor = OrvanEngine::Color;

// The frame counter's label: frames over the stopwatch's milliseconds, the first frame already
// counted (no time left at start), then every half second of real time; no elapsed time reads inf.
struct FrameCounterWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        // The base fixture does not set up the UI side, and the counter's label is a UI text.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
    }
};

TEST_F(FrameCounterWorld, TheLabelShowsFramesOverTheWindowsRealTimeFromTheFirstFrameOnAndNoTimeAsInfinite)
{
    struct Case
    {
        int32_t frames;
        double milliseconds;
        const char* text;
    };
    // The rate is frames * 1000 / milliseconds: 30 in 500 gives 60, 7 in 125 gives 56. With 0 ms
    // the division gives infinity, which must come out as readable text.
    for (const Case& c : {Case{30, 500.0, "FPS 60.0"}, Case{0, 500.0, "FPS 0.0"}, Case{1, 0.0, "FPS inf"}, Case{7, 125.0, "FPS 56.0"}})
        EXPECT_EQ(FpsCounter::Format(c.frames, c.milliseconds), c.text) << c.frames << " in " << c.milliseconds;
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Counter");
    Ref<FpsCounter> counter = go->AddComponent<FpsCounter>();
    counter->Label = OrvanEngine::New<OrvanEngine::GameObject>("Label")->AddComponent<OrvanEngine::UI::Text>();
    // One frame in 16 ms: 1000 / 16 = 62.5. The window starts with no time left, so this step
    // already closes it and the label is not empty for the first half second.
    counter->Step(0.016f, 16.0);
    EXPECT_EQ(OrvanEngine::ToUTF8(counter->Label->get_text()), "FPS 62.5") << "the first frame";
    EXPECT_EQ(counter->get_Frames(), 0);
    EXPECT_EQ(counter->get_TimeLeft(), FpsCounter::kWindowSeconds);
    // Three steps make 0.375 s, short of the window's 0.5 s. The 999 ms must leave no trace,
    // because the stopwatch value is used when the window closes.
    for (int i = 0; i < 3; ++i)
        counter->Step(0.125f, 999.0);
    EXPECT_EQ(counter->get_Frames(), 3) << "within the half second";
    EXPECT_EQ(OrvanEngine::ToUTF8(counter->Label->get_text()), "FPS 62.5");
    // The fourth step reaches exactly 0.5 s, as 0.125 has no rounding error in binary. Four frames
    // in 500 ms give 8.0, and the frame count starts again at 0.
    counter->Step(0.125f, 500.0);
    EXPECT_EQ(OrvanEngine::ToUTF8(counter->Label->get_text()), "FPS 8.0") << "four frames in the window";
    EXPECT_EQ(counter->get_Frames(), 0);
}

TEST(TextureRescale, RowsAreSlicedOnePerProcessorAndTheLastTakesTheRemainder)
{
    using Slice = TextureRescaler::RowSlice;
    struct Case
    {
        // Slices are half-open: the first row is included, the second number is not, so each slice
        // begins where the one before it ends.
        int32_t rows, processors;
        std::vector<Slice> slices;
    };
    // 35 rows on 4 processors are 8 each by whole division, and the last takes 8 + 3 = 11. With
    // fewer rows than processors there are as many slices as rows, so none is empty.
    const Case cases[] = {
        {35, 4, {{0, 8}, {8, 16}, {16, 24}, {24, 35}}},
        {1, 8, {{0, 1}}},          // one row: the calling thread alone
        {10, 1, {{0, 10}}},        // one processor
        {3, 8, {{0, 1}, {1, 2}, {2, 3}}},
        {5, 0, {{0, 5}}},          // no processor count: still the caller's
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureRescaler::Slices(c.rows, c.processors), c.slices) << c.rows << " rows on " << c.processors;
}

TEST(TextureRescale, PointSamplingOf100To35TakesTheTruncatedColumnAndRowOnAnyNumberOfThreads)
{
    // Each pixel carries its own column in red and row in green, so a target pixel tells which
    // source pixel it was taken from.
    std::vector<EngineColor> source(100 * 100);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            source[static_cast<size_t>(y * 100 + x)] = EngineColor(static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f);
    // The same expectations for one thread and for four: how the rows are divided must not change
    // the picture.
    for (int32_t processors : {1, 4})
    {
        const std::vector<EngineColor> target = TextureRescaler::Scale(source, 100, 100, 35, 35, false, processors);
        ASSERT_EQ(target.size(), 35u * 35u);
        for (int32_t y = 0; y < 35; ++y)
            for (int32_t x = 0; x < 35; ++x)
            {
                const EngineColor& c = target[static_cast<size_t>(y * 35 + x)];
                // The step is 100 / 35, about 2.857: target column 1 reads 2, and the last one,
                // 34, reads 97 from 97.14. Cutting off instead of rounding keeps the index inside
                // the source.
                ASSERT_EQ(c.r, std::trunc(x * (100.0f / 35.0f))) << x << "," << y << " on " << processors;
                ASSERT_EQ(c.g, std::trunc(y * (100.0f / 35.0f))) << x << "," << y << " on " << processors;
            }
    }
}

TEST(TextureRescale, BilinearSamplingBlendsItsNeighboursAndAOnePixelSourceReadsNothingPastItsEnd)
{
    // Two pixels in one row widened to four: x ratio 1 / (4 / 1), the row below is the row itself.
    const std::vector<EngineColor> row = {EngineColor(0, 0, 0, 1), EngineColor(1, 0.5f, 0, 1)};
    // The source is a single row, so there is no row below to blend with; both target rows must be
    // equal to it.
    const std::vector<EngineColor> wide = TextureRescaler::Scale(row, 2, 1, 4, 2, true, 2);
    // The columns fall at 0, 0.25, 0.5 and 0.75 between the two pixels, so the right one is
    // approached but not reached. Green runs to 0.5 in the source and is therefore half of red
    // throughout.
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            EXPECT_FLOAT_EQ(wide[static_cast<size_t>(y * 4 + x)].r, expected[x]) << x << "," << y;
            EXPECT_FLOAT_EQ(wide[static_cast<size_t>(y * 4 + x)].g, expected[x] / 2) << x << "," << y;
        }
    // One column: its own pixel stands in for the missing right neighbour.
    const std::vector<EngineColor> column = {EngineColor(0.2f, 0, 0, 1), EngineColor(0.6f, 0, 0, 1)};
    // From 1 x 2 to 3 x 2: now the width is the side with a single pixel, and the three columns of
    // a row must be alike.
    const std::vector<EngineColor> tall = TextureRescaler::Scale(column, 1, 2, 3, 2, true, 1);
    EXPECT_FLOAT_EQ(tall[0].r, 0.2f);
    EXPECT_FLOAT_EQ(tall[2].r, 0.2f);
    // Index 3 is the first pixel of the second row. At half way the blend is 0.2 + 0.5 * (0.6 -
    // 0.2) = 0.4.
    EXPECT_FLOAT_EQ(tall[3].r, 0.4f);   // half way down: y ratio 1 / (2 / 1)
}

TEST(TextureRescale, ASizeNotAboveZeroIsRefusedBeforeAnythingIsRead)
{
    // Four pixels match the 2 x 2 source named in most rows below, so there the size that is zero
    // or negative is the one thing wrong.
    const std::vector<EngineColor> source(4, EngineColor(1, 1, 1, 1));
    // Each row is source width and height, then target width and height; each side is set to 0
    // once, and the target width once to a negative number.
    const int32_t sizes[][4] = {{2, 2, 0, 2}, {2, 2, 2, 0}, {0, 2, 2, 2}, {2, 0, 2, 2}, {2, 2, -3, 2}};
    for (const auto& s : sizes)
        for (bool bilinear : {false, true})
            EXPECT_THROW(TextureRescaler::Scale(source, s[0], s[1], s[2], s[3], bilinear, 2), OrvanEngine::ArgumentException)
                << s[0] << "x" << s[1] << " to " << s[2] << "x" << s[3];
    // Here all four sizes are positive, but 3 x 3 needs nine pixels and the source has four, so
    // reading on would run past its end.
    EXPECT_THROW(TextureRescaler::Scale(source, 3, 3, 2, 2, true, 1), OrvanEngine::ArgumentException) << "fewer pixels than the size";
}
} // namespace
} // namespace Game::test

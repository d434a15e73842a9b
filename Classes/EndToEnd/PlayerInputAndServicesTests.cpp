#include "Classes/EndToEnd/PlayerEndToEnd.h"

// ---------------------------------------------------------------- input, keyboard, sensors, quality, screenshots

namespace
{
    class InputStartup : public PlayerEndToEnd
    {
    protected:
        void SetUp() override
        {
            // The sample bundle's settings carry no accelerometer frequency; this run asks for 60 a second.
            GetPlayerEngineServices().accelerometerFrequency = [] { return 60; };
            PlayerEndToEnd::SetUp();
        }
        static void DecodePNGFile(const std::string& path, ImageBuffer& image, int* colorType)
        {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            *colorType = bytes.size() > 25 ? bytes[25] : -1;
            ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, true, image)) << path;
        }
    };
}

TEST_F(InputStartup, LaunchAndStartBringUpKeyboardSensorsAndInputAndTerminationStopsThem)
{
    // Launch made the keyboard; the start made the motion manager and the input manager exists.
    EXPECT_TRUE(KeyboardDelegate::Exists());
    EXPECT_EQ(GetKeyboardShellFunctions().open, &KeyboardOpen);
    Start();
    ASSERT_NE(GetInputManagerPtr(), nullptr);
    EXPECT_EQ(GetInputManager().GetAxisCount(), 18);
    ASSERT_NE(GetQualitySettingsIfExists(), nullptr);
    EXPECT_EQ(GetQualitySettings().GetCurrentIndex(), 5);
    EXPECT_EQ(PlayerGetMSAASampleCount(), 2);

    // Accelerometer samples arrive on the sensor thread into this frame's list.
    app().AdvanceDisplayFrames(1);
    pal::SimulatedMotion::QueueAcceleration(0.25, 0.5, -0.75);
    ASSERT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    EXPECT_EQ(GetAccelerationEventCount(), 1);
    EXPECT_FLOAT_EQ(GetAcceleration().z, -0.75f);

    // Keys handed over by the shell move the axes in the loop's input step.
    PlayerSetKeyState(kKeyRightArrow, true);
    app().AdvanceDisplayFrames(3);
    EXPECT_GT(GetInputManager().GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(GetInputManager().GetKeyDown(kKeyRightArrow));   // reset at the frame's end
    PlayerSetKeyState(kKeyRightArrow, false);

    // A finger is mouse button 0 at its position; the frame's GUI events are gone at its end.
    app().TouchBegan(1, 142, 80);
    app().AdvanceDisplayFrames(1);
    EXPECT_TRUE(GetInputManager().GetMouseButton(0));
    EXPECT_EQ(GetInputManager().GetMousePosition(), Vector2f(1136.0f * 142 / 568, 640.0f * (1 - 80.0f / 320)));
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0);
    app().TouchEnded(1, 142, 80);
    app().AdvanceDisplayFrames(1);
    EXPECT_FALSE(GetInputManager().GetMouseButton(0));

    // A controller's button is a joystick key through the touch update's poll.
    const int pad = pal::GameControllers::ConnectSimulated(pal::ControllerState::kExtendedProfile);
    pal::GameControllers::SimulatedState(pad)->a = {true, 1.0f};
    app().AdvanceDisplayFrames(1);
    EXPECT_TRUE(GetInputManager().GetKey(KeyNameToCode("joystick 1 button 14")));
    EXPECT_EQ(GetInputManager().GetJoystickAxis(1, 14), 1.0f);

    // The engine opens a keyboard; the next repaint shows it and typing reaches its text.
    TouchScreenKeyboard keyboard("", 0, true, false, false, false, "Name");
    app().AdvanceDisplayFrames(1);
    app().PumpMainQueue();
    EXPECT_TRUE(keyboard.IsActive());
    EXPECT_EQ(KeyboardDelegate::Instance().VisibleState(), 1);
    pal::SystemKeyboard::Type("Hero");
    EXPECT_EQ(keyboard.GetText(), "Hero");
    pal::SystemKeyboard::PressReturn();
    EXPECT_TRUE(keyboard.IsDone());

    // Termination runs the cleanup, then stops the motion sensors: no more samples are taken.
    app().Terminate();
    EXPECT_FALSE(IsRuntimeInitialized());
    pal::SimulatedMotion::QueueAcceleration(1.0, 1.0, 1.0);
    EXPECT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    EXPECT_EQ(GetAccelerationEventCount(), 0);
}

TEST_F(InputStartup, AScreenshotRequestIsSavedAsThePresentedFrameInThreeChannels)
{
    Start();
    SetDisplayClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    pal::SetPresentCapture(true);
    const std::string plain = home / "shot.png";
    const std::string super = home / "shot2.png";
    // Asked for as script code asks, through the engine's internal call.
    OrvanEngine::Application::CaptureScreenshot(plain, 0);
    EXPECT_TRUE(Screenshot::IsCapturePending());
    app().AdvanceDisplayFrames(1);
    EXPECT_FALSE(Screenshot::IsCapturePending());
    OrvanEngine::Application::CaptureScreenshot(super, 2);
    app().AdvanceDisplayFrames(1);
    Screenshot::WaitForSaveToFinish();

    const pal::PresentedFrame& f = pal::LastPresentedFrame();
    ASSERT_EQ(f.width, 1136);
    ImageBuffer image;
    int colorType = 0;
    DecodePNGFile(plain, image, &colorType);
    EXPECT_EQ(colorType, 2);
    ASSERT_EQ(image.GetWidth(), 1136);
    ASSERT_EQ(image.GetHeight(), 640);
    // Decoded bottom row first, as the presented frame is kept.
    for (int y : {0, 320, 639})
        for (int x : {0, 568, 1135})
        {
            const uint8_t* p = image.GetRow(y) + x * 4;
            const size_t i = (static_cast<size_t>(y) * f.width + x) * 4;
            EXPECT_EQ(p[0], static_cast<uint8_t>(f.rgba[i]));
            EXPECT_EQ(p[1], static_cast<uint8_t>(f.rgba[i + 1]));
            EXPECT_EQ(p[2], static_cast<uint8_t>(f.rgba[i + 2]));
        }
    EXPECT_EQ(image.GetRow(100)[2], 255);

    ImageBuffer big;
    DecodePNGFile(super, big, &colorType);
    EXPECT_EQ(colorType, 2);
    EXPECT_EQ(big.GetWidth(), 2272);
    EXPECT_EQ(big.GetHeight(), 1280);
    EXPECT_EQ(big.GetRow(1000)[2], 255);
    pal::SetPresentCapture(false);
}

#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldTransfer.h"
#include "ScriptApi/Events/ScriptEvent.h"

namespace
{
    class EventCarrier : public OrvanEngine::ScriptObject
    {
    public:
        OrvanEngine::Ref<OrvanEngine::ScriptEvent<int32_t>> onValue = OrvanEngine::New<OrvanEngine::ScriptEvent<int32_t>>();
    };
}

// The start registers the event classes with the engine's image: an event field of a game
// class is stored with its persistent listeners, and its runtime listeners run.
TEST_F(ScriptingStartup, EventClassesRegisteredAtStartAreStoredWithTheirListeners)
{
    namespace oe = OrvanEngine;
    Start();
    if (!oe::ScriptClassOf<EventCarrier>())
        oe::RegisterScriptImage("EndToEndEvents.dll").Class<EventCarrier>("Test", "EventCarrier").Field("onValue", &EventCarrier::onValue);
    const oe::ScriptClass* eventClass = oe::FindClassInImage(oe::FindScriptImage(oe::kEngineImageName), "OrvanEngine", "ScriptEvent`1[System.Int32]");
    ASSERT_NE(nullptr, eventClass);
    EXPECT_EQ(eventClass, oe::ScriptClassOf<oe::ScriptEvent<int32_t>>());
    EXPECT_TRUE(IsSerializableNestedClass(eventClass));
    const std::string commands = DescribeScriptFieldCommands(oe::ScriptClassOf<EventCarrier>(), false);
    EXPECT_NE(std::string::npos, commands.find("NestedCollection m_Entries")) << commands;
    EXPECT_NE(std::string::npos, commands.find("String m_EventTypeName")) << commands;
    oe::Ref<EventCarrier> carrier = oe::New<EventCarrier>();
    int32_t heard = 0;
    carrier->onValue->AddListener(oe::ScriptAction<int32_t>([&](int32_t v) { heard = v; }));
    carrier->onValue->Invoke(5);
    EXPECT_EQ(5, heard);
}

// The start plugs the bundle loader into download streams and starts the background
// workers; a downloaded LZMA bundle is re-packed into the cache and loads; shutdown
// unloads it.
TEST_F(PlayerEndToEnd, TheStartPlugsBundleLoadsIntoDownloadsAndShutdownUnloadsThem)
{
    Start();
    ASSERT_TRUE(GetBackgroundJobQueue()->IsStarted());
    AssetBundleBuildOptions options;
    options.bundleName = "downloaded";
    options.compression = 1;
    options.streamed = true;
    const std::string path = home.Path() + "/downloaded.bundle";
    std::string error;
    ASSERT_TRUE(BuildAssetBundle(path, options, {{"Assets/News.txt", "the cellar is open"}}, {}, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    WWWBundleStream* stream = WWWBundleStream::Create("http://example.com/bundles/downloaded.bundle?v=3", 5, 6, 0, true);
    stream->Retain();   // the download's reference
    const size_t half = bytes.size() / 2;
    stream->Feed(bytes.data(), half, false);
    stream->Feed(bytes.data() + half, bytes.size() - half, true);
    stream->WaitForData();
    ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    EXPECT_TRUE(stream->IsCached());
    Object* bundle = FindObjectOrLoad(stream->TakeAssetBundle());
    stream->Release();
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(bundle->Is<AssetBundle>());
    std::vector<Object*> assets;
    static_cast<AssetBundle*>(bundle)->LoadAssetWithSubAssets("news", nullptr, assets);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(std::string(static_cast<TextAsset*>(assets[0])->GetText().c_str()), "the cellar is open");
    const std::string folder = home.Path() + "/Library/OrvanCache/Shared/" +
                               Cache::GetFolderNameForUrl("http://example.com/bundles/downloaded.bundle", Hash128(5, 6));
    EXPECT_TRUE(pal::FileExists(folder + "/__data"));

    app().Terminate();
    EXPECT_EQ(GetAssetBundleManager().GetBundleCount(), 0u);
    EXPECT_TRUE(GetAssetBundleManager().GetLoadedBundles().empty());
    // Shut-down stopped the workers; asking for the queue afterwards must not start new ones.
    EXPECT_FALSE(GetBackgroundJobQueue()->IsStarted());
    EXPECT_FALSE(GetBackgroundJobQueue()->ScheduleJob([](void*) {}, nullptr));
}

// Launched by a notification and a URL: the launch options reach the store and
// the start parameters before the engine starts, and a notification scheduled in
// the running player fires by the platform clock inside the player's frames.
#include "Platform/Notifications/NotificationStore.h"
#include "ScriptApi/iOSNotifications.h"

namespace
{
    class LaunchedFromANotification : public PlayerEndToEnd
    {
    protected:
        void RegisterTestClasses() override { InitializeScriptingModuleClasses(); }
        std::vector<std::string> ExtraArguments() override
        {
            WriteText(home / "launch.json", R"({"localNotification": {"alertBody": "your crops are ready", "userInfo": {"field": 3}},
                "remoteNotification": {"aps": {"alert": {"body": "a friend visited", "show-view": false}, "badge": 2}, "friend": "ann"},
                "url": "orvangame://invite%3Fcode=42", "sourceApplication": "com.example.mail"})");
            return {"-launch", home / "launch.json"};
        }
    };
}

TEST_F(LaunchedFromANotification, TheLaunchStoresItsNotificationsAndScriptScheduledOnesFireInThePlayersFrames)
{
    namespace ios = OrvanEngine::iOS;
    pal::NotificationStore& store = pal::NotificationStore::Shared();
    ASSERT_EQ(store.localNotifications.size(), 1u);
    EXPECT_EQ(store.localNotifications[0].alertBody, std::optional<std::string>("your crops are ready"));
    EXPECT_EQ(GetStartupParams(), "orvangame://invite?code=42");

    AppDelegateListener plugin;
    std::vector<std::string> heard;
    plugin.didReceiveLocalNotification = [&](const pal::Notification& n) { heard.push_back(n.localNotification->alertBody.value_or("")); };
    RegisterAppDelegateListener(&plugin);
    Start();
    // Script code reads what the launch brought, through the bindings the start registered.
    ASSERT_EQ(ios::NotificationServices::get_localNotificationCount(), 1);
    EXPECT_EQ(OrvanEngine::ToUTF8(ios::NotificationServices::GetLocalNotification(0)->get_alertBody()), "your crops are ready");
    ASSERT_EQ(ios::NotificationServices::get_remoteNotificationCount(), 1);
    OrvanEngine::Ref<ios::RemoteNotification> remote = ios::NotificationServices::GetRemoteNotification(0);
    EXPECT_EQ(OrvanEngine::ToUTF8(remote->get_alertBody()), "a friend visited");
    EXPECT_FALSE(remote->get_hasAction());
    EXPECT_EQ(remote->get_applicationIconBadgeNumber(), 2);
    EXPECT_TRUE(remote->get_userInfo()->ContainsKey(OrvanEngine::String::New("friend")));

    // A notification script code schedules a quarter second ahead fires within the next frames.
    OrvanEngine::Ref<ios::LocalNotification> n = OrvanEngine::New<ios::LocalNotification>();
    n->set_alertBody(OrvanEngine::String::New("the bakery opened"));
    n->set_fireDate(OrvanEngine::DateTime{static_cast<int64_t>((pal::DateNow() + 0.25) * 10000000.0) + OrvanEngine::DateTime::kTicksAt2001});
    ios::NotificationServices::ScheduleLocalNotification(n);
    EXPECT_EQ(ios::NotificationServices::get_scheduledLocalNotifications()->Length(), 1);
    app().AdvanceDisplayFrames(30);
    EXPECT_EQ(heard, std::vector<std::string>({"the bakery opened"}));
    ASSERT_EQ(ios::NotificationServices::get_localNotificationCount(), 2);
    EXPECT_EQ(OrvanEngine::ToUTF8(ios::NotificationServices::GetLocalNotification(1)->get_alertBody()), "the bakery opened");

    // No push service here: the registration's answer is its error.
    ios::NotificationServices::RegisterForNotifications(ios::NotificationType::Alert, true);
    app().PumpMainQueue();
    EXPECT_EQ(ios::NotificationServices::get_deviceToken(), nullptr);
    EXPECT_EQ(OrvanEngine::ToUTF8(ios::NotificationServices::get_registrationError()), "no push service is available on this device");
    pal::NotificationCenter::Default().RemoveObserver(&plugin);
}

// The game service in the running player: unavailable without one; with one, the
// sign-in and reports answer script code through the queue the player's frames
// drain, one answer per frame, and the service's screen takes the focus.
#include "Platform/GameService/FakeGameService.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/Texture.h"

namespace
{
    class GameServiceStartup : public ScriptingStartup
    {
    protected:
        void SetUp() override
        {
            pal::SetGameServiceForTesting(WithService() ? &service : nullptr);
            ScriptingStartup::SetUp();
        }
        // The case's callbacks go first (they capture its locals), then the engine
        // ends while the fake service still stands.
        void TearDown() override
        {
            OrvanEngine::SocialPlatforms::GameCenter::GameCenterPlatform::Results() = {};
            ScriptingStartup::TearDown();
            pal::SetGameServiceForTesting(nullptr);
        }
        virtual bool WithService() const { return true; }
        pal::FakeGameService service;
    };

    class NoGameServiceStartup : public GameServiceStartup
    {
        bool WithService() const override { return false; }
    };
}

TEST_F(NoGameServiceStartup, SignInIsRefusedAtOnceAsOnADeviceWithoutTheService)
{
    using namespace OrvanEngine::SocialPlatforms::GameCenter;
    Start();
    std::vector<bool> answers;
    GameCenterPlatform::Results().authenticate = [&](bool ok) { answers.push_back(ok); };
    GameCenterPlatform::Internal_Authenticate();
    EXPECT_EQ(answers, std::vector<bool>({false}));
    EXPECT_FALSE(GameCenterPlatform::Internal_Authenticated());
    app().AdvanceDisplayFrames(2);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(GameServiceStartup, AnswersReachScriptCodeOnePerPlayerFrameInOrder)
{
    using namespace OrvanEngine;
    using namespace OrvanEngine::SocialPlatforms::GameCenter;
    Start();
    service.photos[service.localPlayer.playerID] = pal::FakeGameService::MakeImage(4, 4);
    std::vector<std::string> answers;
    GameCenterPlatform::Results().authenticate = [&](bool ok) { answers.push_back(ok ? "signed in" : "refused"); };
    GameCenterPlatform::Results().score = [&](bool ok) { answers.push_back(ok ? "score" : "no score"); };
    GameCenterPlatform::Results().reset = [&](bool ok) { answers.push_back(ok ? "reset" : "no reset"); };
    GameCenterPlatform::Internal_Authenticate();
    GameCenterPlatform::Internal_ReportScore(int64_t(1) << 40, String::New("board"));
    GameCenterPlatform::Internal_ResetAllAchievements();
    EXPECT_TRUE(answers.empty());
    const unsigned long long pass = PlayerLoopPassCount();
    while (answers.size() < 3 && PlayerLoopPassCount() < pass + 10)
    {
        const size_t before = answers.size();
        const unsigned long long at = PlayerLoopPassCount();
        app().AdvanceDisplayFrames(1);
        // Never more than one answer in one player frame.
        EXPECT_LE(answers.size() - before, PlayerLoopPassCount() - at);
    }
    EXPECT_EQ(answers, std::vector<std::string>({"signed in", "score", "reset"}));
    ASSERT_EQ(service.reportedScores.size(), 1u);
    EXPECT_EQ(service.reportedScores[0].value, int64_t(1) << 40);

    // The stored picture is the photo, as a script texture.
    Ref<ScriptObject> image = GameCenterPlatform::Internal_UserImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetScriptClass(), ScriptClassOf<OrvanEngine::Texture2D>());

    // The achievements screen covers the game and takes the focus until it is closed.
    g_Messages.clear();
    GameCenterPlatform::Internal_ShowAchievementsUI();
    ASSERT_EQ(service.screens.size(), 1u);
    pal::ViewController* root = GetAppRootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->PresentedViewController(), service.screens[0]->controller.get());
    service.CloseScreen(service.screens[0]);
    EXPECT_EQ(root->PresentedViewController(), nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus false", "OnApplicationFocus true"}));
}

// Advertisement views made by script code in the running player: the start
// registered the shell's calls, the banner sits in the game's view, and its
// events reach the script handlers on the next frame.
#include "Platform/Ads/AdViews.h"
#include "ScriptApi/iOSAds.h"

TEST_F(ScriptingStartup, ScriptAdViewsLiveInTheGamesViewAndTheirEventsArriveNextFrame)
{
    using namespace OrvanEngine;
    using namespace OrvanEngine::iOS;
    Start();
    int loaded = 0, interstitials = 0;
    ADBannerView::add_onBannerWasLoaded([&] { ++loaded; });
    ADInterstitialAd::add_onInterstitialWasLoaded([&] { ++interstitials; });
    {
        Ref<ADBannerView> banner = New<ADBannerView>(ADBannerView::Type::Banner, ADBannerView::Layout::Bottom);
        ASSERT_NE(banner->m_BannerView, 0);
        pal::ViewController* root = GetAppRootViewController();
        ASSERT_NE(root, nullptr);
        pal::AdBannerView* view = nullptr;
        for (const auto& s : root->GetView()->Subviews())
            if (auto* b = dynamic_cast<pal::AdBannerView*>(s.get()))
                view = b;
        ASSERT_NE(view, nullptr);
        banner->set_visible(true);
        EXPECT_TRUE(banner->get_visible());
        const pal::Rect bounds = root->GetView()->Bounds();
        EXPECT_DOUBLE_EQ(view->Frame().origin.y + view->Frame().size.height, bounds.size.height);
        view->InjectLoad();
        EXPECT_TRUE(banner->get_loaded());
        EXPECT_EQ(loaded, 0);
        app().AdvanceDisplayFrames(2);
        EXPECT_EQ(loaded, 1);

        Ref<ADInterstitialAd> ad = New<ADInterstitialAd>(false);
        ASSERT_FALSE(pal::AdInterstitial::Live().empty());
        pal::AdInterstitial::Live().back()->InjectLoad();
        EXPECT_TRUE(ad->get_loaded());
        app().AdvanceDisplayFrames(2);
        EXPECT_EQ(interstitials, 1);
    }
    // Released by script code: the native objects go with them.
    EXPECT_TRUE(pal::AdInterstitial::Live().empty());
    ADBannerView::RemoveAllHandlers();
    ADInterstitialAd::RemoveAllHandlers();
}

// ---------------------------------------------------------------- textures

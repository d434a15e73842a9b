/*
 * Checks how pause, focus and deferred platform events travel from the player's entry points to
 * script messages and native callbacks, and samples some start-up, system-query and graphics-event
 * functions. The fixture puts recording functions behind the message sender, the pause callback
 * and the static script invoker; a test raises an event and then compares the file-level vectors
 * they fill. Events raised through the Notify functions stay queued until
 * DeliverDeferredPlatformEvents runs. The cases declared with plain TEST work on process-wide
 * state without that fixture.
 */
#include <gtest/gtest.h>

#include "Platform/Shell/Application.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ShellInterface.h"

#include <string>
#include <vector>

namespace
{
    std::vector<std::string> g_Sent;
    std::vector<bool> g_PauseCallbacks;
    std::vector<std::string> g_Invoked;
    std::vector<int> g_Keys;

    // The value is appended only when an argument comes with the message, so one string compares
    // both: a null argument leaves the bare name, a pointer to true gives "OnApplicationPause
    // true".
    void Record(const char* message, const bool* argument)
    {
        g_Sent.push_back(std::string(message) + (argument ? (*argument ? " true" : " false") : ""));
    }
    void PauseCallback(bool paused) { g_PauseCallbacks.push_back(paused); }
    void Invoke(const char*, const char* cls, const char* method) { g_Invoked.push_back(std::string(cls) + "." + method); }
    // Keeps the code but not whether the key went down or up, so a press and a release leave the
    // same entry.
    void KeyState(int key, bool) { g_Keys.push_back(key); }

    class PauseAndFocus : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The switches wait for the build settings, as in the player once its
            // global managers have loaded; no earlier suite decides whether they exist.
            InitializeLoadingModuleClasses();
            const ClassInfo* info = FindClassInfo(ClassID(BuildSettings));
            // Creates the settings only if the slot is empty and the class has a factory.
            // Otherwise m_Build stays null and teardown leaves the existing manager alone.
            if (!ManagerExists(kBuildSettings) && info && info->factory)
            {
                m_Build = CreateObjectFromCode<BuildSettings>();
                SetManager(kBuildSettings, m_Build);
            }
            GetPlayerEngineServices().sendMessageToEveryone = &Record;
            GetEngineCallbacks().playerPause.Register(&PauseCallback);
            SetStaticScriptMethodInvoker(&Invoke);
            SetPlayerPauseState(0);
            SetPlayerGlobalManagersLoaded(true);
            ResetDeferredPlatformEvents();
            // Emptied last, so nothing recorded during set-up counts in a test. g_Keys is not
            // among them; its one user clears it itself.
            g_Sent.clear();
            g_PauseCallbacks.clear();
            g_Invoked.clear();
        }
        void TearDown() override
        {
            GetEngineCallbacks().playerPause.Unregister(&PauseCallback);
            GetPlayerEngineServices() = PlayerEngineServices();
            SetStaticScriptMethodInvoker(nullptr);
            SetPlayerGlobalManagersLoaded(false);
            SetPlayerPauseState(0);
            ResetDeferredPlatformEvents();
            DropBuildSettings();
        }
        void DropBuildSettings()
        {
            if (!m_Build)
                return;
            // The slot is emptied before the object dies, so the manager table never points at a
            // destroyed object. Nulling m_Build afterwards makes a second call harmless, as when a
            // test drops the settings and TearDown follows.
            SetManager(kBuildSettings, nullptr);
            DestroyObject(m_Build);
            m_Build = nullptr;
        }
        BuildSettings* m_Build = nullptr;
    };
}

TEST_F(PauseAndFocus, PausingTwiceSendsTwoMessagesButChangesTheStateOnce)
{
    PlayerSetPaused(true);
    PlayerSetPaused(true);
    // The message follows each call, the callback only a change of state: two calls give two
    // messages but a single true.
    EXPECT_EQ(g_Sent, std::vector<std::string>({"OnApplicationPause true", "OnApplicationPause true"}));
    EXPECT_EQ(g_PauseCallbacks, std::vector<bool>({true}));
    EXPECT_TRUE(PlayerIsPaused());
    PlayerSetPaused(false);
    EXPECT_EQ(g_PauseCallbacks, std::vector<bool>({true, false}));
    EXPECT_EQ(GetPlayerPause(), 0);
}

TEST_F(PauseAndFocus, AnAnnouncedPauseArrivesInTheNextFrameInstead)
{
    PlayerWillPause();
    PlayerSetPaused(true);
    EXPECT_TRUE(g_Sent.empty());
    // The state has already moved to 2; only the message is held back until delivery.
    EXPECT_EQ(GetPlayerPause(), 2);
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(g_Sent, std::vector<std::string>({"OnApplicationPause true"}));
    // The announcement covers one switch only.
    PlayerSetPaused(false);
    // No delivery is needed this time: the message is there as soon as the call returns.
    EXPECT_EQ(g_Sent.back(), "OnApplicationPause false");
}

TEST_F(PauseAndFocus, PausingWhilePausedKeepsTwoAndNothingMovesBeforeTheManagersLoad)
{
    SetPlayerPause(2, true);
    SetPlayerPause(1, true);
    EXPECT_EQ(GetPlayerPause(), 2);
    SetPlayerPause(0, false);
    EXPECT_EQ(GetPlayerPause(), 0);
    // The request for 1 while in state 2 changed nothing, and the return to 0 with a false second
    // argument added no entry, unlike PlayerSetPaused(false) in the first test.
    EXPECT_EQ(g_PauseCallbacks, std::vector<bool>({true}));
    SetPlayerPause(1, true);
    EXPECT_EQ(GetPlayerPause(), 1);
    EXPECT_EQ(g_PauseCallbacks.size(), 1u);   // state 1 calls nobody

    SetPlayerPauseState(0);
    SetPlayerGlobalManagersLoaded(false);
    // Both conditions are taken away: the managers-loaded flag and the settings the fixture made.
    // A pause or focus request then leaves the state at 0 and sends nothing.
    DropBuildSettings();
    SetPlayerPause(2, true);
    PlayerSetFocus(true);
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_TRUE(g_Sent.empty());
}

TEST_F(PauseAndFocus, DeferredEventsArriveOnceInTheirFixedOrder)
{
    NotifyApplicationPause(false);
    NotifyBannerWasLoaded();
    NotifyApplicationPause(true);
    NotifyDisplayListChanged();
    NotifyDisplayListChanged();
    DeliverDeferredPlatformEvents();
    // The order of raising does not matter: the banner was raised before the displays and false
    // before true, yet both pairs arrive the other way round. The two display notices merge into
    // one call.
    EXPECT_EQ(g_Invoked, std::vector<std::string>({"Display.FireDisplaysUpdated", "ADBannerView.FireBannerWasLoaded"}));
    EXPECT_EQ(g_Sent, std::vector<std::string>({"OnApplicationPause true", "OnApplicationPause false"}));
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(g_Invoked.size(), 2u);
    EXPECT_EQ(g_Sent.size(), 2u);
}

TEST_F(PauseAndFocus, AnEventRaisedDuringDeliveryWaitsForTheNextFrame)
{
    SetStaticScriptMethodInvoker([](const char*, const char*, const char* method) {
        g_Invoked.push_back(method);
        NotifyDisplayListChanged();
    });
    NotifyDisplayListChanged();
    DeliverDeferredPlatformEvents();
    // Delivery does not pick up what its own calls raise; otherwise this invoker, which raises the
    // event again each time, would keep it running for ever. The notice still pending at the end
    // is cleared by TearDown.
    EXPECT_EQ(g_Invoked.size(), 1u);
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(g_Invoked.size(), 2u);
}

TEST(ShellInput, KeyCodesOutsideTheTableAreIgnored)
{
    GetShellEngineEntries().setKeyState = &KeyState;
    g_Keys.clear();
    struct Case { int code; bool taken; };
    // Codes 0 to 569 are taken; -1 and 570 are the nearest values outside on either side.
    for (Case c : {Case{-1, false}, Case{0, true}, Case{330, true}, Case{569, true}, Case{570, false}, Case{1 << 30, false}})
    {
        EXPECT_EQ(PlayerSetKeyState(c.code, true), c.taken) << c.code;
        EXPECT_EQ(PlayerSetJoystickButton(c.code, false), c.taken) << c.code;
    }
    // Key and joystick calls both end in setKeyState, so each accepted code appears twice and a
    // refused one not at all.
    EXPECT_EQ(g_Keys, std::vector<int>({0, 0, 330, 330, 569, 569}));
    GetShellEngineEntries().setKeyState = nullptr;
}

TEST(SystemQueries, PhysicalMemoryPrefersTheHardwareAnswer)
{
    EXPECT_EQ(PhysicalMemoryMBFrom(2147483648ull, 0), 2048);
    // The result is whole megabytes, rounded down: 1048575 extra bytes are one short of another.
    // The second argument, 999 MB, counts only when the first is 0, as in the next call.
    EXPECT_EQ(PhysicalMemoryMBFrom(2147483648ull + 1048575ull, 999ull << 20), 2048);
    EXPECT_EQ(PhysicalMemoryMBFrom(0, 3ull << 20), 3);
    EXPECT_EQ(PhysicalMemoryMBFrom(0, 0), 0);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_STRNE(GetProcessorTypeName(), "");
    EXPECT_EQ(GetProcessorFrequency(), 0);
}

TEST(EngineStartup, RuntimeCleanupBeforeInitializeDoesNothingAndGraphicsStartOnce)
{
    EXPECT_FALSE(IsRuntimeInitialized());
    RuntimeCleanup();
    EXPECT_FALSE(IsRuntimeInitialized());
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_TRUE(InitializeEngineGraphics());
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string line = "Initialize engine version: 5.4.2f2 (b7e030c65c9b)\n";
    // Both calls returned true, but the exact match shows that the line was printed once.
    EXPECT_EQ(out, line);
    CleanupEngineGraphics();
    EXPECT_FALSE(IsEngineGraphicsInitialized());
}

TEST(SystemQueries, OnlyURLsAreOpened)
{
    pal::Application& app = pal::Application::Shared();
    app.Reset();
    // The first two are accepted. The others lack a scheme, start it with a digit, contain a blank
    // or have nothing after the colon.
    for (const char* text : {"https://example.com/a?b=1", "mailto:someone@example.com", "", "no scheme", ":x", "1http://x", "http://a b", "http:"})
        OpenURL(text);
    EXPECT_EQ(app.OpenedURLs(), std::vector<std::string>({"https://example.com/a?b=1", "mailto:someone@example.com"}));
    app.Reset();
}

TEST(GraphicsDeviceEvents, InitialiseKeepsTheRendererAndEveryEventReachesTheCallbacks)
{
    // Static because the lambda captures nothing and so can reach only static storage.
    static std::vector<int> events;
    events.clear();
    auto record = [](int e) { events.push_back(e); };
    // The unary plus turns the lambda into a plain function pointer, so Unregister below names the
    // same function.
    GetEngineCallbacks().graphicsDeviceEvent.Register(+record);
    NotifyGraphicsDeviceEvent(11, 1);
    // Event 1 passes renderer 11 but does not store it; event 0 does, and event 2 with renderer 8
    // leaves 11 in place.
    EXPECT_EQ(GetNativeRendererType(), -1);
    NotifyGraphicsDeviceEvent(11, 0);
    NotifyGraphicsDeviceEvent(8, 2);
    EXPECT_EQ(GetNativeRendererType(), 11);
    EXPECT_EQ(events, std::vector<int>({1, 0, 2}));
    GetEngineCallbacks().graphicsDeviceEvent.Unregister(+record);
    NotifyGraphicsDeviceEvent(-1, 0);   // no renderer again for later cases in this process
}

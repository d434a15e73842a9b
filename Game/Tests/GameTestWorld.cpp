#include "Game/Tests/GameTestWorld.h"

#include "Game/Bootstrap/GameScriptClasses.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/LevelMilestone.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Tests/TestTypes.h"
#include "UILibrary/Core/UIScriptClasses.h"

#include "ScriptApi/MarketingKits.h"
#include "ScriptApi/Tests/AudioFacingWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

// The engine's texture calls (the test's source list carries them).
void RegisterTextureBindings();
// The engine's custom analytics events: without the analytics manager every send answers 1.
void RegisterAnalyticsBindings();
// Compute buffers (the image effects' point-sprite paths make them).
void RegisterComputeBufferBindings();

namespace Game::test
{
namespace
{
OrvanEngine::Ref<OrvanEngine::String> TestPreferredLanguage() { return OrvanEngine::String::New(TestDevice::PreferredLanguage()); }
int32_t TestSystemLanguage() { return static_cast<int32_t>(TestDevice::Language()); }
bool TestIsPlaying() { return TestDevice::Playing(); }
void TestQuitWithStatus(int32_t status) { TestDevice::QuitStatus() = status; }
// The animation system is not in these worlds: an animator name hashes to a number of its own, so set-up code
// that hashes a machine's path (the fighters' animation driver) goes on as in the player.
int32_t TestAnimatorNameHash(const OrvanEngine::String* name)
{
    uint32_t h = 2166136261u;
    if (name)
        for (const unsigned char c : name->ToUTF8())
            h = (h ^ c) * 16777619u;
    return static_cast<int32_t>(h);
}
float TestUnscaledDeltaTime() { return TestDevice::UnscaledDeltaTime(); }
int32_t TestScreenWidth() { return TestDevice::ScreenWidth(); }
int32_t TestScreenHeight() { return TestDevice::ScreenHeight(); }
// The device's input, quiet: the menu side's event system and input module read it every frame.
bool QuietNoTouchSupport() { return false; }
int32_t QuietTouchCount() { return 0; }
bool QuietMouseButton(int32_t) { return false; }
bool QuietKey(int32_t) { return false; }
bool QuietNamedButton(const OrvanEngine::String*) { return false; }
float QuietNamedAxis(const OrvanEngine::String*) { return 0.0f; }
bool QuietMousePresent() { return false; }
void QuietMousePosition(OrvanEngine::Vector3* out) { *out = OrvanEngine::Vector3(0, 0, 0); }
void QuietScrollDelta(OrvanEngine::Vector2* out) { *out = OrvanEngine::Vector2(0, 0); }
float QuietDpi() { return 0.0f; }
int32_t QuietCursorLockState() { return 0; }
int32_t QuietRelativeMouse(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    *rx = x;
    *ry = y;
    return 0;
}

void StandInForQuietInput()
{
    using OrvanEngine::scripttest::StandInForInternalCall;
    StandInForInternalCall("OrvanEngine.Input::get_touchSupported", &QuietNoTouchSupport);
    StandInForInternalCall("OrvanEngine.Input::get_touchCount", &QuietTouchCount);
    StandInForInternalCall("OrvanEngine.Input::GetMouseButton", &QuietMouseButton);
    StandInForInternalCall("OrvanEngine.Input::GetMouseButtonDown", &QuietMouseButton);
    StandInForInternalCall("OrvanEngine.Input::GetMouseButtonUp", &QuietMouseButton);
    StandInForInternalCall("OrvanEngine.Input::GetKeyDownInt", &QuietKey);
    StandInForInternalCall("OrvanEngine.Input::GetKeyUpInt", &QuietKey);
    StandInForInternalCall("OrvanEngine.Input::GetButtonDown", &QuietNamedButton);
    StandInForInternalCall("OrvanEngine.Input::GetAxisRaw", &QuietNamedAxis);
    StandInForInternalCall("OrvanEngine.Input::get_mousePresent", &QuietMousePresent);
    StandInForInternalCall("OrvanEngine.Input::INTERNAL_get_mousePosition", &QuietMousePosition);
    StandInForInternalCall("OrvanEngine.Input::INTERNAL_get_mouseScrollDelta", &QuietScrollDelta);
    StandInForInternalCall("OrvanEngine.Screen::get_dpi", &QuietDpi);
    StandInForInternalCall("OrvanEngine.Cursor::get_lockState", &QuietCursorLockState);
    StandInForInternalCall("OrvanEngine.Display::RelativeMouseAtImpl", &QuietRelativeMouse);
}
} // namespace

std::string& TestDevice::PreferredLanguage()
{
    static std::string language;
    return language;
}

float& TestDevice::UnscaledDeltaTime()
{
    static float delta = 0.0f;
    return delta;
}

int32_t& TestDevice::ScreenWidth()
{
    static int32_t width = 1024;
    return width;
}

int32_t& TestDevice::ScreenHeight()
{
    static int32_t height = 768;
    return height;
}

int32_t& TestDevice::QuitStatus()
{
    static int32_t status = -1;
    return status;
}

bool& TestDevice::Playing()
{
    static bool playing = true;
    return playing;
}

OrvanEngine::SystemLanguage& TestDevice::Language()
{
    static OrvanEngine::SystemLanguage language = OrvanEngine::SystemLanguage::English;
    return language;
}

void ClearEveryRegistryService()
{
    ServiceRegistry::ClearServices();
    ServiceRegistry::ClearEvents();
    // The mode's ports too (a HUD or panel port a case left); the class registration fills its defaults again.
    ModePorts::Current() = {};
    for (int32_t i = 0; i < static_cast<int32_t>(Ui::UiService::Count); ++i)
    {
        Ui::ServiceRegistry::SetObject(static_cast<Ui::UiService>(i), nullptr);
        Ui::ServiceRegistry::SetShared(static_cast<Ui::UiService>(i), nullptr);
    }
    Ui::ServiceRegistry::set_Events(nullptr);
    Ui::ServiceRegistry::set_Bootstrap(nullptr);
    Ui::ServiceRegistry::set_MenuManager(nullptr);
    Ui::ServiceRegistry::set_MenuDirectory(nullptr);
    Ui::ServiceRegistry::set_SpriteCache(nullptr);
    Ui::ServiceRegistry::set_Input(nullptr);
    Ui::ServiceRegistry::set_RatingPrompt(nullptr);
    Ui::ServiceRegistry::set_ScreenFader(nullptr);
    Ui::ServiceRegistry::set_Tutorial(nullptr);
    // A fresh social manager for the next case: one a case connected would answer for it.
    ISocialConnection::Current() = nullptr;
}

void EnsureGameTestWorld()
{
    OrvanEngine::scripttest::EnsureScriptWorld();
    static bool done = false;
    if (done)
        return;
    done = true;
    OrvanEngine::scripttest::EnsureGameFacingBindings();
    // The menu side makes cameras and canvases, and the UI graphics textures.
    OrvanEngine::scripttest::EnsureUIFacingBindings();
    ::RegisterTextureBindings();
    ::RegisterAnalyticsBindings();
    ::RegisterComputeBufferBindings();
    // The sounds' logs read the audio clock; without the calls a case would depend on an
    // earlier case of its process having made a test audio manager.
    OrvanEngine::scripttest::EnsureAudioBindings();
    OrvanEngine::scripttest::StandInForInternalCall("Game.TextLocalizer::NativeGetPreferredLanguage", &TestPreferredLanguage);
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::get_systemLanguage", &TestSystemLanguage);
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::get_isPlaying", &TestIsPlaying);
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::Internal_QuitWithStatus", &TestQuitWithStatus);
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Animator::StringToHash", &TestAnimatorNameHash);
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Screen::get_width", &TestScreenWidth);
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Screen::get_height", &TestScreenHeight);
    // A call site keeps the function it first resolved, so a stand-in set by one
    // test after another test's call would never be reached: the frame time is set here once,
    // after the time bindings' one registration (a first test time manager makes it), which
    // would otherwise replace it in whichever case first made a time manager after its start.
    { OrvanEngine::scripttest::ScopedTestTimeManager registerTimeBindings; }
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Time::get_unscaledDeltaTime", &TestUnscaledDeltaTime);
    // The player always reaches its resources (the app bootstrap's localiser loads a
    // language at start): opening an empty resource file once registers the
    // resource bindings, so a bare world's loads find nothing instead of no binding.
    OrvanEngine::scripttest::TestResourceFile none("gameworld.assets");
    none.Open("gameworld");
}

namespace
{
// The layer table as before the app's start looks its names up: a case that ran the
// start (or the table's own test) would otherwise leave its numbers to every later case.
void ResetLayerTable()
{
    using Game::Core::Layers;
    for (int32_t* n : {&Layers::Layer00, &Layers::Layer01, &Layers::Layer02, &Layers::Layer03, &Layers::Layer04, &Layers::Layer05,
                       &Layers::Layer06, &Layers::Layer07, &Layers::Layer08, &Layers::Layer09, &Layers::Layer10, &Layers::Layer11,
                       &Layers::Layer12, &Layers::Layer13, &Layers::Layer14, &Layers::Layer15, &Layers::Layer16})
        *n = 0;
    for (int32_t* m : {&Layers::Mask0, &Layers::Mask1, &Layers::Mask2, &Layers::Mask3, &Layers::Mask4, &Layers::Mask5, &Layers::Mask6,
                       &Layers::Mask7, &Layers::Mask8})
        *m = -1;
}
} // namespace

void GameWorld::SetUp()
{
    ScriptWorld::SetUp();
    ResetLayerTable();
    // Each case starts without a configuration: one an earlier case left set would answer for it.
    ConfigProvider::Current().Reset();
    // Nor with the menu side's level milestone an earlier case installed, nor with the services it
    // left in the registries (a coroutine host, a HUD, a manager it destroyed).
    LevelMilestone::Clear();
    ClearEveryRegistryService();
    // Nor with the social kit's scripted graph answers.
    OrvanEngine::SocialKit::Shared().Reset();
    EnsureGameTestWorld();
    RegisterGameTestClasses();
    // The UI library's classes first, as the player registers them: the menus are made of them.
    OrvanEngine::UI::RegisterUIScriptClasses();
    RegisterGameScriptClasses();
    Listener::Heard().clear();
    TestDevice::PreferredLanguage().clear();
    TestDevice::Language() = OrvanEngine::SystemLanguage::English;
    TestDevice::Playing() = true;
    TestDevice::QuitStatus() = -1;
    TestDevice::UnscaledDeltaTime() = 0.0f;
    TestDevice::ScreenWidth() = 1024;
    TestDevice::ScreenHeight() = 768;
    // Again at each start: the time bindings' first registration replaces it while no call resolved yet.
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Time::get_unscaledDeltaTime", &TestUnscaledDeltaTime);
    OrvanEngine::scripttest::InstallTestFrameClock();
    StandInForQuietInput();
    // The UI graphics' default texture, which a headless world has no device for.
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
}

void GameWorld::TearDown()
{
    ScriptWorld::TearDown();
    OrvanEngine::scripttest::RemoveTestFrameClock();
    // No kit answer waits into the next case.
    OrvanEngine::SocialKit::Shared().Reset();
}

void GameWorld::Frame()
{
    // The social kit's answers arrive between frames, as the player delivers them.
    OrvanEngine::SocialKit::Shared().DeliverAnswers();
    OrvanEngine::scripttest::RunTestFrame();
}

std::vector<std::string> MessagesWith(const ScriptLogCapture& log, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& m : log.Messages())
        if (m.find(part) != std::string::npos)
            out.push_back(m);
    return out;
}
} // namespace Game::test

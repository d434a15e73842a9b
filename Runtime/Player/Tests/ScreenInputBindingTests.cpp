// Screen, cursor, displays, system information, quality and input through their
// script classes and the player's bindings.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Player/TouchInput.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/SystemInfo.h"

namespace oe = OrvanEngine;

namespace
{
template <class E, class F>
std::string RaisedMessage(F&& f)
{
    try
    {
        f();
    }
    catch (const E& e)
    {
        return e.Object()->GetMessage();
    }
    return "<none>";
}

// Gives each test the registered classes and internal calls, a fresh screen state and a screen
// manager. Other managers are made on demand with MakeManager and taken down here again.
class PlayerScriptBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeLoadingModuleClasses();
        RegisterPlayerInternalCalls();
        GetIPhoneScreenState() = IPhoneScreenState();
        InitScreenManager();
    }
    void TearDown() override
    {
        // The manager goes first and the shared screen state is reset after it, the reverse of
        // SetUp, so the next test starts from default values.
        ReleaseScreenManager();
        GetIPhoneScreenState() = IPhoneScreenState();
        for (auto& [slot, object] : managers)
        {
            // The slot is emptied before the object is destroyed, so a lookup cannot find a dead
            // manager.
            SetManager(slot, nullptr);
            DestroyObject(object);
        }
    }
    // Creates a manager, puts it in its slot so that script calls can find it, and notes it for
    // TearDown. The fixture destroys the object, so the reference is good until the test ends and
    // the caller must not delete it.
    template <class T>
    T& MakeManager(int slot)
    {
        T* m = CreateObjectFromCode<T>();
        SetManager(slot, m);
        managers.emplace_back(slot, m);
        return *m;
    }
    std::vector<std::pair<int, ::Object*>> managers;
};
} // namespace

TEST_F(PlayerScriptBindings, ResolutionRequestsFollowTheOrientationInForce)
{
    ScreenManagerIPhone& screen = GetScreenManager();
    struct Case
    {
        int orientation, shellWidth, shellHeight;
    };
    // The same 1136 x 640 is asked for in both orientations. The manager keeps the numbers as
    // given; the shell's state gets them swapped to 640 x 1136 in portrait and unchanged in
    // landscape.
    for (const Case c : {Case{kPortrait, 640, 1136}, Case{kLandscapeLeft, 1136, 640}})
    {
        screen.SetRequestedOrientation(c.orientation);
        oe::Screen::SetResolution(1136, 640, true, 60);
        EXPECT_EQ(screen.GetRequestedWidth(), 1136) << c.orientation;
        EXPECT_EQ(screen.GetRequestedHeight(), 640);
        EXPECT_EQ(screen.GetRequestedRefreshRate(), 60);
        EXPECT_EQ(GetIPhoneScreenState().requestedWidth, c.shellWidth) << c.orientation;
        EXPECT_EQ(GetIPhoneScreenState().requestedHeight, c.shellHeight);
    }
    // Full screen is already asked for: nothing changes.
    oe::Screen::set_fullScreen(true);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1);
    oe::Screen::set_fullScreen(false);
    EXPECT_EQ(screen.GetRequestedFullscreen(), 0);
    // Leaving full screen changes the mode alone: the width asked for earlier stays.
    EXPECT_EQ(screen.GetRequestedWidth(), 1136);

    screen.ReportViewSizeAndOrientation(2048, 1536, kLandscapeRight);
    // Scripts read the rendering size, not the view size: 1024 x 768 here, although the view was
    // reported as 2048 x 1536.
    screen.SetRenderingSize(1024, 768);
    EXPECT_EQ(oe::Screen::get_width(), 1024);
    EXPECT_EQ(oe::Screen::get_height(), 768);
    EXPECT_EQ(oe::Screen::get_orientation(), oe::ScreenOrientation::LandscapeRight);
    EXPECT_EQ(oe::Screen::get_resolutions()->Length(), 0);
    EXPECT_EQ(oe::Cursor::get_lockState(), oe::CursorLockMode::None);
}

TEST_F(PlayerScriptBindings, RenderTextureSupportChecksTheFormatThenTheDevice)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The capabilities belong to the whole process and caps is a reference to them. This copy is
    // written back below, so later tests see the device's own values.
    const GfxDeviceCaps saved = caps;
    // An invalid format raises an exception, whereas a valid one that the device lacks, such as 22
    // below, just answers false. 23 is the first value after 22.
    for (int format : {23, -1, 1000})
        EXPECT_EQ(RaisedMessage<oe::ArgumentException>([&] { oe::SystemInfo::SupportsRenderTextureFormat(format); }),
                  "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat")
            << format;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[0] = true;
    caps.supportsRenderTextureFormat[22] = false;
    caps.maxMRTs = 4;
    EXPECT_TRUE(oe::SystemInfo::SupportsRenderTextureFormat(0));
    EXPECT_FALSE(oe::SystemInfo::SupportsRenderTextureFormat(22));
    EXPECT_EQ(oe::SystemInfo::get_supportedRenderTargetCount(), 4);
    // The flag for format 0 is still true, yet the answer turns false: without render to texture
    // the single flags no longer count, and the target count falls from 4 to 0.
    caps.hasRenderToTexture = false;
    EXPECT_FALSE(oe::SystemInfo::SupportsRenderTextureFormat(0));
    EXPECT_EQ(oe::SystemInfo::get_supportedRenderTargetCount(), 0);
    EXPECT_FALSE(oe::SystemInfo::get_supportsImageEffects());
    caps.videoMemoryMB = 255.9f;
    // The fraction is cut off, not rounded: 255.9 gives 255.
    EXPECT_EQ(oe::SystemInfo::get_graphicsMemorySize(), 255);
    caps = saved;

    EXPECT_EQ(oe::SystemInfo::get_deviceType(), oe::DeviceType::Handheld);
    EXPECT_GT(oe::SystemInfo::get_processorCount(), 0);
    EXPECT_GT(oe::SystemInfo::get_systemMemorySize(), 0);
    EXPECT_EQ(oe::Profiler::get_usedHeapSize() + oe::Profiler::GetMonoHeapSize() + oe::Profiler::GetMonoUsedSize(), 0u);
}

TEST_F(PlayerScriptBindings, AntiAliasingChangesTheCurrentQualityLevelAndReadsBackAtOnce)
{
    // The script call reaches the settings through the manager slot, so the object has to be there
    // first. Reading it back on the native object shows that the change went through.
    QualitySettings& quality = MakeManager<QualitySettings>(kQualitySettings);
    oe::QualitySettings::set_antiAliasing(4);
    EXPECT_EQ(quality.GetAntiAliasing(), 4);
    oe::QualitySettings::set_antiAliasing(0);
    EXPECT_EQ(quality.GetAntiAliasing(), 0);
}

TEST_F(PlayerScriptBindings, KeysButtonsAndAxesReadTheInputManager)
{
    EXPECT_FALSE(oe::Input::GetKey(oe::KeyCode::None));
    // 570 is the first code past the key table and -1 lies below it. None is accepted instead and
    // reads as not pressed.
    for (int code : {570, -1})
        EXPECT_EQ(RaisedMessage<oe::ArgumentException>([&] { oe::Input::GetKeyDown(static_cast<oe::KeyCode>(code)); }),
                  "Invalid KeyCode enum.");
    EXPECT_EQ(RaisedMessage<oe::ArgumentException>([] { oe::Input::GetMouseButton(7); }), "Invalid mouse button index.");
    // An unknown key name raises an exception, while an unknown axis or button name further down
    // quietly reads 0 or false.
    EXPECT_EQ(RaisedMessage<oe::ArgumentException>([] { oe::Input::GetKeyDown("nope"); }), "Input Key named: nope is unknown");

    InputManager& input = MakeManager<InputManager>(kInputManager);
    input.SetKeyState(97, true);
    // The mouse buttons follow one another from kKeyMouse0, so this presses button 1 and leaves
    // button 0 up.
    input.SetKeyState(kKeyMouse0 + 1, true);
    // No frame passes between the press and these reads, so the key counts as newly down and as
    // held at the same time.
    EXPECT_TRUE(oe::Input::GetKeyDown(oe::KeyCode::A));
    EXPECT_TRUE(oe::Input::GetKey(oe::KeyCode::A));
    EXPECT_TRUE(oe::Input::GetKeyDown("a"));
    EXPECT_FALSE(oe::Input::GetKeyUp(oe::KeyCode::A));
    EXPECT_TRUE(oe::Input::GetMouseButtonDown(1));
    EXPECT_FALSE(oe::Input::GetMouseButton(0));
    EXPECT_EQ(oe::Input::GetAxis("No Such Axis"), 0.0f);
    EXPECT_FALSE(oe::Input::GetButtonDown("No Such Axis"));
    input.SetMousePosition(Vector2f(12.5f, 40.0f));
    const oe::Vector3 mouse = oe::Input::get_mousePosition();
    EXPECT_EQ(mouse.x, 12.5f);
    EXPECT_EQ(mouse.y, 40.0f);
    EXPECT_EQ(mouse.z, 0.0f);
    oe::Input::set_compositionCursorPos(oe::Vector2(3, 4));
    EXPECT_EQ(input.GetCompositionCursorPos().y, 4.0f);
    EXPECT_FALSE(oe::Input::get_mousePresent());
    EXPECT_TRUE(oe::Input::get_touchSupported());
}

TEST_F(PlayerScriptBindings, TouchesAreThisFramesTableAndAnIndexBeyondItIsRefused)
{
    // The touch table is shared by the process; emptying it makes index 0 already one too many.
    ResetTouches();
    ASSERT_EQ(GetTouchCount(), 0u);
    EXPECT_EQ(oe::Input::get_touches()->Length(), 0);
    EXPECT_EQ(RaisedMessage<oe::ArgumentException>([] { oe::Input::GetTouch(0); }), "Index out of bounds.");
    EXPECT_EQ(RaisedMessage<oe::ArgumentException>([] { oe::Input::GetTouch(-1); }), "Index out of bounds.");
}

namespace
{
int32_t g_RelativeX = 0, g_RelativeY = 0;
// Takes the place of the display binding below. It keeps the coordinates it receives and answers
// with fixed values, so the test can follow both directions of the call.
int32_t RecordRelativeMouse(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    g_RelativeX = x;
    g_RelativeY = y;
    *rx = 7;
    *ry = 8;
    return 1;
}
} // namespace

TEST_F(PlayerScriptBindings, TheDisplayListIsReplacedWholeAndAnEmptyOneKeepsTheDisplays)
{
    // Before any list arrives there is one display with the native value 0 and no size.
    oe::Ref<oe::Display> placeholder = oe::Display::get_main();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->nativeDisplay, 0);
    EXPECT_EQ(placeholder->get_systemWidth(), 0);

    int fired = 0;
    const int token = oe::Display::add_onDisplaysUpdated([&] { ++fired; });
    oe::Display::RecreateDisplayList(oe::Array<intptr_t>::From({11, 22}));
    EXPECT_EQ(oe::Display::get_displays()->Length(), 2);
    EXPECT_EQ(oe::Display::get_main()->nativeDisplay, 11);
    // An empty list is ignored: the two displays 11 and 22 stay, and 11 is still the main one.
    oe::Display::RecreateDisplayList(oe::Array<intptr_t>::From({}));
    EXPECT_EQ(oe::Display::get_displays()->Length(), 2);
    EXPECT_EQ(oe::Display::get_main()->nativeDisplay, 11);
    oe::Display::FireDisplaysUpdated();
    oe::Display::remove_onDisplaysUpdated(token);
    oe::Display::FireDisplaysUpdated();
    // One call came before the removal and one after it, so the count is 1. It also shows that
    // replacing the list does not fire the event by itself.
    EXPECT_EQ(fired, 1);

    oe::RegisterInternalCall("OrvanEngine.Display::RelativeMouseAtImpl", &RecordRelativeMouse);
    const oe::Vector3 r = oe::Display::RelativeMouseAt(oe::Vector3(10.9f, -3.7f, 5.0f));
    // The coordinates are cut towards zero on their way to the native call: 10.9 becomes 10 and
    // -3.7 becomes -3, where rounding down would give -4.
    EXPECT_EQ(g_RelativeX, 10);
    EXPECT_EQ(g_RelativeY, -3);
    EXPECT_EQ(r.x, 7.0f);
    EXPECT_EQ(r.y, 8.0f);
    // z carries the native function's return value, not the 5 that was passed in.
    EXPECT_EQ(r.z, 1.0f);
    // Registers the player's own screen functions again, so RecordRelativeMouse does not stay
    // behind for later tests.
    RegisterScreenBindings();
    // The list is the process's: later cases find the one placeholder display again.
    oe::Display::RecreateDisplayList(oe::Array<intptr_t>::From({0}));
}

#include "Runtime/Player/TouchScreenKeyboard.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "ScriptApi/Gizmos.h"
#include "ScriptApi/TouchScreenKeyboard.h"

namespace
{
// Holds what the shell's keyboard would know. It lives at file level because the lambdas that use
// it capture nothing.
struct FakeShellKeyboard
{
    std::string opened, text;
    bool active = false, done = false;
};
FakeShellKeyboard g_ShellKeyboard;
} // namespace

TEST_F(PlayerScriptBindings, AKeyboardOpensTheShellsKeyboardAndAnEmptyHandleAnswersEmpty)
{
    KeyboardShellFunctions& shell = GetKeyboardShellFunctions();
    // The shell functions are shared by the process, so the whole set is copied here and put back
    // at the end.
    const KeyboardShellFunctions saved = shell;
    g_ShellKeyboard = FakeShellKeyboard();
    shell.open = [](int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder) {
        // Each option adds its word only when it is on, which lets a single string check all the
        // arguments and their order.
        g_ShellKeyboard.opened = std::to_string(type) + (autocorrection ? " auto" : "") + (multiline ? " multi" : "") + (secure ? " secure" : "") +
                                 (alert ? " alert" : "") + " [" + text + "|" + placeholder + "]";
        g_ShellKeyboard.text = text;
        g_ShellKeyboard.active = true;
    };
    shell.getText = [] { return g_ShellKeyboard.text; };
    shell.setText = [](const char* t) { g_ShellKeyboard.text = t; };
    shell.isActive = [] { return g_ShellKeyboard.active; };
    shell.isDone = [] { return g_ShellKeyboard.done; };
    shell.wasCanceled = [] { return false; };

    oe::Ref<oe::TouchScreenKeyboard> k =
        oe::TouchScreenKeyboard::Open("Ada", oe::TouchScreenKeyboardType::EmailAddress, false, true, false, true, "name");
    // Type 7 with the options false, true, false, true: autocorrection and secure are off and
    // leave no word, multiline and alert are on.
    EXPECT_EQ(g_ShellKeyboard.opened, "7 multi alert [Ada|name]");
    EXPECT_NE(k->m_Ptr, nullptr);
    EXPECT_EQ(oe::ToUTF8(k->get_text()), "Ada");
    k->set_text("Grace");
    EXPECT_EQ(g_ShellKeyboard.text, "Grace");
    EXPECT_TRUE(k->get_active());
    g_ShellKeyboard.done = true;
    EXPECT_TRUE(k->get_done());
    EXPECT_TRUE(oe::TouchScreenKeyboard::get_isSupported());

    // Released: the handle answers empty and changes nothing.
    static oe::InternalCall<void(oe::TouchScreenKeyboard*)> release{"OrvanEngine.TouchScreenKeyboard::Destroy()"};
    // Calls the release function directly while k still holds the script object, so the object can
    // be questioned with its handle gone.
    release(k.Get());
    EXPECT_EQ(k->m_Ptr, nullptr);
    EXPECT_EQ(oe::ToUTF8(k->get_text()), "");
    k->set_text("lost");
    EXPECT_EQ(g_ShellKeyboard.text, "Grace");
    // The fake shell still says active and done here, so these false answers come from the empty
    // handle and not from the shell.
    EXPECT_FALSE(k->get_active());
    EXPECT_FALSE(k->get_done());
    EXPECT_FALSE(k->get_wasCanceled());
    // Dropped while the fake functions are still in place, so anything the object's end asks of
    // the shell reaches them and not the restored ones.
    k = nullptr;
    shell = saved;
}

TEST_F(PlayerScriptBindings, GizmosDrawNothingAndTheColourReadsWhite)
{
    RegisterGizmoBindings();
    oe::Gizmos::set_color(oe::Color(1, 0, 0, 0.5f));
    oe::Gizmos::DrawWireSphere(oe::Vector3(0, 0, 0), 2);
    const oe::Color c = oe::Gizmos::get_color();
    // The sum is 4 when all four channels read 1. The colour just set would give 1.5, so the
    // setter had no effect.
    EXPECT_EQ(c.r + c.g + c.b + c.a, 4.0f);
}

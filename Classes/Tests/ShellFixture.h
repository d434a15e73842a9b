#pragma once
// Builds the shell the way launch does (window, view, display manager, UI),
// headless, with a stand-in graphics device that clears the back buffer.
#include <gtest/gtest.h>

#include "Classes/Orvan/DisplayManager.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Classes/OrvanAppController.h"
#include "Classes/UI/OrvanView.h"
#include "Classes/UI/OrvanViewController.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/RunLoop.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Tests/TempFolder.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/TouchInput.h"

#include <cstdlib>

namespace shelltest
{
    // Inline, so all files that include this header share one copy. SetUp does not reset the
    // colour, unlike the frame count: a test that changes it has to put it back.
    inline float g_Clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    inline int g_Frames = 0;

    // The stand-in device: every frame clears the engine's colour target and presents.
    inline void RenderCameras(int)
    {
        RenderSurfaceHandle c = PlayerGetBackBufferColor();
        // Without a back buffer there is nothing to clear, and the frame passes without drawing.
        if (!c)
            return;
        pal::gles::BindFramebuffer(pal::gles::DRAW_FRAMEBUFFER, c->framebuffer);
        pal::gles::Viewport(0, 0, c->width, c->height);
        pal::gles::ClearColor(g_Clear[0], g_Clear[1], g_Clear[2], g_Clear[3]);
        pal::gles::Clear(pal::gles::COLOR_BUFFER_BIT);
    }
    inline void Present() { GLESDeviceContextInterface::PresentBackBuffer(); }
    inline void CountFrame() { ++g_Frames; }

    class TestAppController : public OrvanAppController
    {
    public:
        // The launch steps that build the UI (API selection, window, view, display, UI).
        void BuildUI()
        {
            SelectRenderingAPI();
            OrvanRenderingView::InitializeForAPI(OrvanSelectedRenderingAPI());
            m_Window = std::make_shared<pal::Window>(pal::Screen::Main()->Bounds());
            m_Window->SetScreen(pal::Screen::Main());
            m_OrvanView = CreateOrvanView();
            DisplayManager::Initialize();
            m_MainDisplay = DisplayManager::Instance().MainDisplay();
            m_MainDisplay->CreateWithWindow(m_Window, m_OrvanView);
            CreateUI();
        }
        // What graphics start-up does for the shell.
        void StartGraphics()
        {
            // ASSERT_TRUE returns from this function on failure, so CallbackGfxInited is reached
            // only with a main context in place.
            ASSERT_TRUE(GLESDeviceContextInterface::CreateMainContext());
            CallbackGfxInited();
        }
        // Needs BuildUI first, which makes the window, view and display used from here on.
        void StartEngine()
        {
            StartGraphics();
            ShowGameUI();
            CreateDisplayLink();
        }
    };

    class ShellTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!pal::IsGLAvailable())
                GTEST_SKIP() << "no OpenGL ES driver";
            pal::Application::Shared().Reset();
            // Set before the folder cache is reset, so that the next lookup finds the temporary
            // home. Info.json is likewise written before the bundle loads it.
            setenv("ORVAN_HOME", home.Path().c_str(), 1);
            pal::ResetFolderCache();
            WriteText(home / "Info.json", infoJson);
            pal::MainBundle().Load(home.Path());
            pal::DeviceProfile d = pal::DefaultDeviceProfile();
            d.screenWidth = screenW;
            d.screenHeight = screenH;
            // Sizes are in points: 568 x 320 at scale 2 makes a screen of 1136 x 640 pixels.
            d.screenScale = d.screenNativeScale = 2;
            pal::SetCurrentDevice(d);
            // The screens are rebuilt after the device is set, so that they take its size and
            // scale.
            pal::Screen::ResetScreens();
            pal::SetVirtualClock(true, 0);
            UpdateIOSVersionFlags();
            GetIPhoneScreenState() = IPhoneScreenState();
            InitScreenManager();
            GetScreenManager().EnableOrientationsFromPlayerSettings(true, true, true, true);
            GetScreenManager().SetRequestedOrientation(requestedOrientation);
            GetShellFlags() = ShellFlags();
            UpdateIOSVersionFlags();
            GetShellEngineEntries() = ShellEngineEntries();
            GetPlayerLoopServices() = PlayerLoopServices();
            GetPlayerLoopHooks().Clear();
            ResetPlayerLoopState();
            // These go in after the services were replaced by an empty table; set any earlier they
            // would be wiped out.
            GetPlayerLoopServices().renderDisplayCameras = &RenderCameras;
            GetPlayerLoopServices().gfxPresentFrame = &Present;
            GetPlayerLoopServices().behaviourUpdate = &CountFrame;
            InitTouchInput();
            ResetTouchCapabilities();
            SetPlayerPauseState(0);
            SetTargetFrameRate(60);
            // No build settings here: the list a build usually carries.
            const int defaults[] = {11, 8};
            SetBuildGraphicsAPIs(defaults, 2);
            g_Frames = 0;
            pal::SetPresentCapture(true);
            pal::ResetPresentedFrames();
            app = std::make_unique<TestAppController>();
        }
        void TearDown() override
        {
            // The controller holds the window, view and main display, so it goes before the
            // display manager is destroyed.
            app.reset();
            DisplayManager::Destroy();
            HideSplashScreen();
            HideActivityIndicator();
            ResetRenderingAPISelection();
            ReleaseScreenManager();
            GetShellEngineEntries() = ShellEngineEntries();
            GetPlayerLoopServices() = PlayerLoopServices();
            SetPlayerPauseState(0);
            SetTargetFrameRate(-1);
            pal::SetPresentCapture(false);
            pal::Application::Shared().Reset();
            pal::GLContext::SetCurrent(nullptr);
            const int defaults[] = {11, 8};
            SetBuildGraphicsAPIs(defaults, 2);
            pal::MainBundle().Load("/nonexistent");
            pal::SetCurrentDevice(pal::DefaultDeviceProfile());
            pal::Screen::ResetScreens();
            unsetenv("ORVAN_HOME");
            pal::ResetFolderCache();
        }

        // The colour of the pixel (x, y) of the last presented frame.
        static std::array<int, 4> PresentedPixel(int x, int y)
        {
            const pal::PresentedFrame& f = pal::LastPresentedFrame();
            size_t i = (static_cast<size_t>(y) * f.width + x) * 4;
            if (i + 3 >= f.rgba.size())
                return {-1, -1, -1, -1};
            // The cast to uint8_t keeps bytes above 127 positive, whatever the signedness of the
            // stored type.
            return {static_cast<uint8_t>(f.rgba[i]), static_cast<uint8_t>(f.rgba[i + 1]), static_cast<uint8_t>(f.rgba[i + 2]), static_cast<uint8_t>(f.rgba[i + 3])};
        }

        TempFolder home;
        // SetUp reads this and the members below once. A test body that changes the JSON has to
        // write the file and load the bundle again itself.
        std::string infoJson = R"({"CFBundleIdentifier": "com.example.shell", "UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"]})";
        double screenW = 568, screenH = 320;
        int requestedOrientation = 3;
        std::unique_ptr<TestAppController> app;
    };
}

// The player loop and the headless present path.
// bench-deps: OrvanShell
#include <benchmark/benchmark.h>

#include "bench/BenchPair.h"

#include "Classes/Orvan/DisplayManager.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Classes/OrvanAppController.h"
#include "Classes/UI/OrvanView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Device.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/Screen.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ShellInterface.h"

namespace gl = pal::gles;

namespace
{
    // One pass of the loop with no module and no engine subsystem attached (the
    // cost of the 49 slot tests and the empty service entries), against 49
    // indirect calls through a table of empty functions, in the same benchmark.
    void Nothing() { benchmark::ClobberMemory(); }
    void BM_Pair_EmptyPlayerLoopPassVs49IndirectCalls(benchmark::State& state)
    {
        GetPlayerLoopHooks().Clear();
        GetPlayerLoopServices() = PlayerLoopServices();
        void (*volatile table[49])() = {};
        for (auto& f : table)
            f = &Nothing;
        benchpair::RunPair(
            state, 10000, [] { PlayerLoop(true, nullptr); },
            [&table] {
                for (int k = 0; k < 49; ++k)
                    table[k]();
            });
    }
    BENCHMARK(BM_Pair_EmptyPlayerLoopPassVs49IndirectCalls)->Unit(benchmark::kMillisecond);

    class BenchAppController : public OrvanAppController
    {
    public:
        bool Build()
        {
            SelectRenderingAPI();
            if (!OrvanSelectedRenderingAPI())
                return false;
            OrvanRenderingView::InitializeForAPI(OrvanSelectedRenderingAPI());
            m_Window = std::make_shared<pal::Window>(pal::Screen::Main()->Bounds());
            m_OrvanView = CreateOrvanView();
            DisplayManager::Initialize();
            m_MainDisplay = DisplayManager::Instance().MainDisplay();
            m_MainDisplay->CreateWithWindow(m_Window, m_OrvanView);
            CreateUI();
            if (!GLESDeviceContextInterface::CreateMainContext())
                return false;
            CallbackGfxInited();
            ShowGameUI();
            CreateDisplayLink();
            return true;
        }
    };

    void ClearBackBuffer(int)
    {
        RenderSurfaceHandle c = PlayerGetBackBufferColor();
        gl::BindFramebuffer(gl::DRAW_FRAMEBUFFER, c->framebuffer);
        gl::ClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        gl::Clear(gl::COLOR_BUFFER_BIT);
    }

    // The reference's own context and an RGBA8 framebuffer of the frame's size on the same driver.
    struct RawClearTarget
    {
        std::shared_ptr<pal::GLContext> context;
        gl::Uint rb = 0, fb = 0;
        bool Make()
        {
            pal::GLContext* previous = pal::GLContext::Current();
            context = pal::GLContext::Create(pal::kGLApiES3);
            if (!context || !pal::GLContext::SetCurrent(context.get()))
                return false;
            gl::GenRenderbuffers(1, &rb);
            gl::BindRenderbuffer(gl::RENDERBUFFER, rb);
            gl::RenderbufferStorage(gl::RENDERBUFFER, gl::RGBA8_OES, 1136, 640);
            gl::GenFramebuffers(1, &fb);
            gl::BindFramebuffer(gl::FRAMEBUFFER, fb);
            gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER, rb);
            pal::GLContext::SetCurrent(previous);
            return true;
        }
        ~RawClearTarget()
        {
            if (!context)
                return;
            pal::GLContext* previous = pal::GLContext::Current();
            pal::GLContext::SetCurrent(context.get());
            gl::DeleteFramebuffers(1, &fb);
            gl::DeleteRenderbuffers(1, &rb);
            pal::GLContext::SetCurrent(previous == context.get() ? nullptr : previous);
        }
    };

    // A whole headless display frame at 1136 x 640 (display link, surface check, player
    // loop, a cleared frame, present with its resolve or discard, finish), against the raw
    // work of such a frame on the same driver with no shell around it: an RGBA8 framebuffer
    // of that size cleared and finished. Both sides in alternating rounds of the same run,
    // each on its own context, timed by the process's CPU (the driver's threads included).
    void BM_Pair_HeadlessPresentFrame1136x640VsRawClearAndFinish(benchmark::State& state)
    {
        pal::DeviceProfile d = pal::DefaultDeviceProfile();
        d.screenWidth = 568;
        d.screenHeight = 320;
        d.screenScale = d.screenNativeScale = 2;
        pal::SetCurrentDevice(d);
        pal::Screen::ResetScreens();
        pal::SetVirtualClock(true, 0);
        InitScreenManager();
        GetScreenManager().EnableOrientationsFromPlayerSettings(true, true, true, true);
        GetScreenManager().SetRequestedOrientation(3);
        GetShellEngineEntries().msaaSampleCount = static_cast<int>(state.range(0));
        GetPlayerLoopServices() = PlayerLoopServices();
        GetPlayerLoopServices().renderDisplayCameras = &ClearBackBuffer;
        GetPlayerLoopServices().gfxPresentFrame = [] { GLESDeviceContextInterface::PresentBackBuffer(); };
        SetTargetFrameRate(60);
        // No build settings here: the list a build carries (OpenGL ES 3 first), or the
        // choice falls to OpenGL ES 2, where this driver has no multisampled surface.
        const int apis[] = {11, 8};
        SetBuildGraphicsAPIs(apis, 2);
        auto app = std::make_unique<BenchAppController>();
        RawClearTarget raw;
        if (!app->Build() || !raw.Make())
        {
            state.SkipWithError("no OpenGL ES driver");
            return;
        }
        pal::GLContext* appContext = pal::GLContext::Current();
        benchpair::RunTimedPair(
            state, 4,
            [&](benchpair::Stopwatch& watch) {
                pal::GLContext::SetCurrent(appContext);
                watch.Start();
                pal::Application::Shared().AdvanceDisplayFrames(1);
                gl::Finish();
                watch.Stop();
            },
            [&](benchpair::Stopwatch& watch) {
                pal::GLContext::SetCurrent(raw.context.get());
                watch.Start();
                gl::BindFramebuffer(gl::FRAMEBUFFER, raw.fb);
                gl::ClearColor(0.1f, 0.2f, 0.3f, 1.0f);
                gl::Clear(gl::COLOR_BUFFER_BIT);
                gl::Finish();
                watch.Stop();
            },
            benchpair::Timing::ProcessCpu);
        pal::GLContext::SetCurrent(appContext);
        OrvanDisplaySurfaceBase* s = app->MainDisplay()->Surface();
        state.counters["width"] = s->systemW;
        state.counters["msaa"] = s->msaaSamples;
        // A figure for multisampling the surface did not get would measure none.
        if (state.range(0) > 1 && s->msaaSamples < 2)
            state.SkipWithError("multisampling was asked but the surface has none (driver or API without it)");
        app.reset();
        DisplayManager::Destroy();
        ResetRenderingAPISelection();
        GetPlayerLoopServices() = PlayerLoopServices();
        pal::Application::Shared().Reset();
    }
    BENCHMARK(BM_Pair_HeadlessPresentFrame1136x640VsRawClearAndFinish)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // The main thread's temporary stack, as the player's start-up makes it:
    // without it the loop's temporaries would come from the start-up heap.
    GetMemoryManager().ThreadInitialize(0x100000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

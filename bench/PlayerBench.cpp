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

    // A whole headless display frame at 1136 x 640: display link, surface
    // check, player loop, a cleared frame, present (resolve/discard), finish.
    void BM_HeadlessPresentFrame1136x640(benchmark::State& state)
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
        if (!app->Build())
        {
            state.SkipWithError("no OpenGL ES driver");
            return;
        }
        for (auto _ : state)
        {
            pal::Application::Shared().AdvanceDisplayFrames(1);
            gl::Finish();
        }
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
    BENCHMARK(BM_HeadlessPresentFrame1136x640)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

    // Reference: the raw work of such a frame on the same driver, with no
    // shell around it: clear an RGBA8 framebuffer of that size and finish.
    void BM_Reference_RawEGLClearAndFinish1136x640(benchmark::State& state)
    {
        auto c = pal::GLContext::Create(pal::kGLApiES3);
        if (!c)
        {
            state.SkipWithError("no OpenGL ES driver");
            return;
        }
        pal::GLContext::SetCurrent(c.get());
        gl::Uint rb = 0, fb = 0;
        gl::GenRenderbuffers(1, &rb);
        gl::BindRenderbuffer(gl::RENDERBUFFER, rb);
        gl::RenderbufferStorage(gl::RENDERBUFFER, gl::RGBA8_OES, 1136, 640);
        gl::GenFramebuffers(1, &fb);
        gl::BindFramebuffer(gl::FRAMEBUFFER, fb);
        gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER, rb);
        for (auto _ : state)
        {
            gl::ClearColor(0.1f, 0.2f, 0.3f, 1.0f);
            gl::Clear(gl::COLOR_BUFFER_BIT);
            gl::Finish();
        }
        gl::DeleteFramebuffers(1, &fb);
        gl::DeleteRenderbuffers(1, &rb);
        pal::GLContext::SetCurrent(nullptr);
    }
    BENCHMARK(BM_Reference_RawEGLClearAndFinish1136x640)->Unit(benchmark::kMicrosecond);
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

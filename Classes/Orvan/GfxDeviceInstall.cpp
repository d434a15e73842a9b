/*
 * Connects the engine's graphics hooks to the shell. InstallGfxDevice only stores callbacks; the
 * player later calls CreateDevice, which for Metal first fills the Metal shell table, while for
 * OpenGL ES the context is made in CreateDeviceGLES. Each frame the loop drives the device through
 * the PlayerLoopServices callbacks, and Present saves the frame's figures and time record before
 * the device presents. The loop callbacks look the device up when they run, so they follow a
 * replaced device and tolerate having none.
 */
#include "Classes/Orvan/GfxDeviceInstall.h"
#include "Classes/OrvanAppController.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/Orvan/MetalHelper.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Shell/Application.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ShellInterface.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
    // The player's frame record, published on the main thread before each present for the
    // Metal device's present, which may run on the device's worker.
    std::atomic<uint64_t> s_FrameRecord[7];
    // Stored last with release and loaded first with acquire. A reader that sees a new count
    // therefore sees values at least as new as those written before it, although the values
    // themselves use relaxed order.
    std::atomic<int32_t> s_FrameCount{0};

    void PublishFrameRecord()
    {
        const TimeManager* t = GetTimeManagerIfExists();
        // Seconds become whole microseconds, rounded to nearest: 0.0166667 s is 16666.7, and
        // adding 0.5 and cutting gives 16667. Zero, negative and NaN input gives 0, as converting
        // a negative double to an unsigned type is undefined.
        auto us = [](double seconds) { return seconds > 0 ? static_cast<uint64_t>(seconds * 1e6 + 0.5) : uint64_t(0); };
        // Slot 0 is the loop's pass count and slots 1 to 6 are times; the reader copies them by
        // position, so their order must not change alone. Without a time manager only slot 0 is
        // filled.
        const uint64_t values[7] = {PlayerLoopPassCount(),
                                    t ? us(t->GetRealtimeSinceStartup()) : 0,
                                    t ? us(t->GetCurTime()) : 0,
                                    t ? us(t->GetDeltaTime()) : 0,
                                    t ? us(t->GetUnscaledDeltaTime()) : 0,
                                    t ? us(t->GetSmoothDeltaTime()) : 0,
                                    t ? us(t->GetFixedTime()) : 0};
        for (int i = 0; i < 7; ++i)
            s_FrameRecord[i].store(values[i], std::memory_order_relaxed);
        s_FrameCount.store(t ? t->GetFrameCount() : 0, std::memory_order_release);
    }

    void ReadFrameRecord(OrvanPlayerFrameRecord& r)
    {
        r.frameCount = s_FrameCount.load(std::memory_order_acquire);
        for (int i = 0; i < 7; ++i)
            r.values[i] = s_FrameRecord[i].load(std::memory_order_relaxed);
    }

    float s_Clear[4] = {0.19f, 0.30f, 0.47f, 1.0f};
    bool s_ContextMade = false;

    // The first call makes the main context; later calls only take ownership for the calling
    // thread. A failed creation leaves s_ContextMade false, so the next call tries again.
    bool MakeMainContextCurrent(int)
    {
        if (!s_ContextMade)
        {
            s_ContextMade = GLESDeviceContextInterface::CreateMainContext();
            return s_ContextMade;
        }
        GLESDeviceContextInterface::AcquireThreadOwnership();
        return true;
    }

    bool BackBuffer(uint32_t* framebuffer, int* width, int* height)
    {
        RenderSurfaceHandle color = PlayerGetBackBufferColor();
        if (!color)
            return false;
        *framebuffer = color->framebuffer;
        *width = color->width;
        *height = color->height;
        return true;
    }

    GfxDevice* CreateDeviceGLES(int renderer)
    {
        // Cleared for each new device, so the call below goes through CreateMainContext again
        // instead of just taking ownership of a context from an earlier device.
        s_ContextMade = false;
        if (!MakeMainContextCurrent(renderer == kGfxRendererOpenGLES20 ? 2 : 3))
            return nullptr;
        return CreateGfxDeviceGLES(renderer);
    }

    // For tests only: ORVAN_TEST_THREADED_GFX=1 puts the threaded recording device in
    // front of the OpenGL ES device the player made; the player itself keeps it direct.
    bool ThreadedTestDevice()
    {
        // Just the first character counts: 1 and 10 turn the hook on; an unset, empty or 0 value
        // leaves it off.
        const char* v = std::getenv("ORVAN_TEST_THREADED_GFX");
        return v && v[0] == '1';
    }

    // Set only when the test hook wraps the device, and not owned here: the installed device is
    // the same object, and DestroyGfxDevice ends it.
    GfxDeviceClient* s_TestClient = nullptr;
    bool s_TestPresentNamed = false;

    // The main display's Metal surface, while Metal renders.
    OrvanDisplaySurfaceMTL* MainSurfaceMTL()
    {
        // Any link may be missing, and then the result is null. The api tag is tested before the
        // static_cast because a surface of another API shares only the base type.
        OrvanAppController* app = GetAppController();
        DisplayConnection* main = app ? app->MainDisplay() : nullptr;
        OrvanDisplaySurfaceBase* s = main ? main->Surface() : nullptr;
        return s && s->api == apiMetal ? static_cast<OrvanDisplaySurfaceMTL*>(s) : nullptr;
    }

    void InstallMetalShell()
    {
        GfxDeviceMetalShell& m = GetGfxDeviceMetalShell();
        m.bundle = [] { return static_cast<mtl::Bundle*>(GetMetalBundle()); };
        m.device = [] { return static_cast<mtl::Device*>(GetMetalDevice()); };
        // The surface is looked up on each call, so handles from a recreated surface are picked up
        // without installing again.
        m.commandQueue = [] { OrvanDisplaySurfaceMTL* s = MainSurfaceMTL(); return s ? s->commandQueue.Get() : nullptr; };
        m.mainColorSurface = [] { OrvanDisplaySurfaceMTL* s = MainSurfaceMTL(); return s ? s->engineColor : nullptr; };
        m.mainDepthSurface = [] { OrvanDisplaySurfaceMTL* s = MainSurfaceMTL(); return s ? s->engineDepth : nullptr; };
        m.initRendering = &InitMainDisplayRendering;
        m.screenSize = [](int* w, int* h) {
            OrvanAppController* app = GetAppController();
            DisplayConnection* main = app ? app->MainDisplay() : nullptr;
            *w = main ? static_cast<int>(main->ScreenSize().width) : 0;
            *h = main ? static_cast<int>(main->ScreenSize().height) : 0;
        };
        m.startFrameRendering = &StartFrameRenderingOnDisplays;
        m.setMainDisplayRenderTarget = [] { SetMainDisplayRenderTargetMTL(MainSurfaceMTL()); };
        m.endFrameRendering = &EndMainDisplayFrameRendering;
        m.callbackPresent = [](const OrvanFrameStats&) { NotifyPresent(); };
        m.frameRecord = &ReadFrameRecord;
        m.physicalMemoryMB = &GetPhysicalMemoryMB;
    }

    bool CreateDevice()
    {
        // Metal always renders behind the recording device (with its worker when threaded).
        if (OrvanSelectedRenderingAPI() == apiMetal)
        {
            // Both installs come before CreateGfxDevice, so the Metal callbacks and the recording
            // device are in place when the device is made.
            InstallMetalShell();
            InstallRecordingGfxDevice();
        }
        GfxDevice* real = CreateGfxDevice(0);
        if (real && OrvanSelectedRenderingAPI() == apiMetal)
        {
            // Said once, so a run shows which way its frames went.
            auto* client = dynamic_cast<GfxDeviceClient*>(real);
            Thread* worker = client && client->IsThreaded() ? client->GetWorker().GetThread() : nullptr;
            if (!client)
                std::printf("GfxDevice: Metal without the recording device\n");
            else if (worker && worker->GetName())
                std::printf("GfxDevice: Metal behind the recording device, its worker \"%s\"\n", worker->GetName());
            else
                std::printf("GfxDevice: Metal behind the recording device, without a worker\n");
        }
        if (!real || !ThreadedTestDevice())
            return real != nullptr;
        // The worker would present to the window with no window context of its own: the hook
        // covers headless runs only.
        if (!pal::Application::Shared().IsHeadless())
        {
            std::printf("GfxDevice: test hook: the threaded recording device runs headless only; drawing into the window directly\n");
            return true;
        }
        std::printf("GfxDevice: test hook: threaded recording device over the OpenGL ES device\n");
        SetGfxThreadingMode(kGfxThreadingModeClientWorkerThread);
        // The client wraps the real device and SetGfxDevice makes it the current one, so Device()
        // and the loop callbacks now reach the real device through it. The static_cast relies on
        // CreateRecordingGfxDeviceOver making a GfxDeviceClient.
        s_TestClient = static_cast<GfxDeviceClient*>(CreateRecordingGfxDeviceOver(real, true));
        s_TestPresentNamed = false;
        SetGfxDevice(s_TestClient);
        return true;
    }

    void DestroyDevice()
    {
        Thread* worker = s_TestClient && GetUncheckedGfxDevice() == s_TestClient ? s_TestClient->GetWorker().GetThread() : nullptr;
        const char* name = worker ? worker->GetName() : nullptr;
        const bool running = worker && worker->IsRunning();
        DestroyGfxDevice();
        s_TestClient = nullptr;
        // The device's destruction returns once the worker ended.
        if (name)
            std::printf("GfxDevice: test hook: worker \"%s\" %s, joined\n", name, running ? "was running" : "had stopped");
    }

    void PresentBackBuffer()
    {
        // Names the presenting thread once per test device, since CreateDevice resets the flag;
        // the output shows whether presents run on the worker.
        if (s_TestClient && !s_TestPresentNamed)
        {
            s_TestPresentNamed = true;
            const char* name = Thread::GetCurrentThreadName();
            std::printf("GfxDevice: test hook: frames presented on \"%s\"\n", name ? name : "?");
        }
        GLESDeviceContextInterface::PresentBackBuffer();
    }
    std::string GpuNotSupportedReason() { return CheckGpuRequirements(GetGfxDeviceCaps()); }
    GfxDevice* Device() { return GetUncheckedGfxDevice(); }

    // The display index is not used: the clear goes to whatever target the device has current,
    // with depth 1 and stencil 0.
    void RenderDisplay(int)
    {
        if (GfxDevice* d = Device())
            d->Clear(kGfxClearAll, ColorRGBAf(s_Clear[0], s_Clear[1], s_Clear[2], s_Clear[3]), 1.0f, 0);
    }

    PresentedFrameFigures s_LastFigures;

    void Present()
    {
        if (GfxDevice* d = Device())
        {
            // The counters reset after the frame ends: keep them as they stood when it was shown.
            // A threaded device counts on its worker and hands the figures over here.
            d->SynchronizeStats();
            const GfxDeviceStats& stats = d->GetFrameStats();
            // Counts draws as if none had been batched dynamically: the batches are taken out and
            // the draws merged into them put back. With 50 draw calls, 8 dynamic batches and 30
            // draws merged in them it gives 50 - 8 + 30 = 72.
            s_LastFigures.drawCalls = stats.drawCalls - stats.dynamicBatches + stats.dynamicBatchedDrawCalls;
            s_LastFigures.batches = stats.batches;
            s_LastFigures.setPassCalls = stats.setPassCalls;
            s_LastFigures.triangles = stats.triangles;
            s_LastFigures.presented = true;
            PublishFrameRecord();
            d->PresentFrame();
        }
    }
}

const PresentedFrameFigures& GetLastPresentedFrameFigures() { return s_LastFigures; }

void FinishGfxDeviceCommands()
{
    if (GfxDevice* d = Device())
        d->FinishCommands();
}

void SetDisplayClearColor(float r, float g, float b, float a)
{
    s_Clear[0] = r;
    s_Clear[1] = g;
    s_Clear[2] = b;
    s_Clear[3] = a;
}

// Has to run before the player creates its device, since creation goes through these hooks.
// Functions are stored rather than values, so the rendering API and memory size are asked for when
// needed, not fixed at install time.
void InstallGfxDevice()
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    hooks.selectedRenderingAPI = &OrvanSelectedRenderingAPI;
    hooks.physicalMemoryMB = &GetPhysicalMemoryMB;
    hooks.createGLESDevice = &CreateDeviceGLES;
    hooks.createMetalDevice = &CreateGfxDeviceMetal;
    GetGLCapsHooks().physicalMemoryMB = &GetPhysicalMemoryMB;

    GfxDeviceGLESHooks& gles = GetGfxDeviceGLESHooks();
    gles.makeMainContextCurrent = &MakeMainContextCurrent;
    gles.releaseContext = [] { GLESDeviceContextInterface::ReleaseThreadOwnership(); };
    gles.contextHandle = [] { return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(GLESDeviceContextInterface::MainContext())); };
    gles.backBuffer = &BackBuffer;
    gles.present = &PresentBackBuffer;
    // The shell records the renderer, then reaches callbacks and plugins.
    gles.notifyDeviceEvent = &NotifyGraphicsDeviceEvent;
    gles.finishCommands = &PlayerFinishGPUCommands;

    PlayerEngineServices& e = GetPlayerEngineServices();
    e.createGfxDevice = &CreateDevice;
    e.destroyGfxDevice = &DestroyDevice;
    e.gpuNotSupportedReason = &GpuNotSupportedReason;
    e.gfxFinishCommands = &FinishGfxDeviceCommands;
    // Fetches the device when called, so one hook serves both the real device and the test client,
    // and does nothing when there is no device.
    e.gfxBeginFrameStats = [] { if (GfxDevice* d = Device()) d->BeginFrameStats(); };
    e.gfxInvalidateState = [] { if (GfxDevice* d = Device()) d->InvalidateState(); };

    PlayerLoopServices& l = GetPlayerLoopServices();
    l.renderDisplayCameras = &RenderDisplay;
    l.gfxPresentFrame = &Present;
    l.gfxIsMetal = [] { return OrvanSelectedRenderingAPI() == apiMetal; };
    l.gfxIsInsideFrame = [] { GfxDevice* d = Device(); return d && d->IsInsideFrame(); };
    l.gfxBeginFrame = [] { if (GfxDevice* d = Device()) d->BeginFrame(); };
    l.gfxEndFrame = [] { if (GfxDevice* d = Device()) d->EndFrame(); };
    l.gfxResetFrameStats = [] { if (GfxDevice* d = Device()) d->ResetFrameStats(); };
    // Chunks of the frame that ends become stale; the device's buffers are reused from their start.
    l.gfxStartDynamicGeometryFrame = [] {
        // The frame number advances even with no device. The device gets its low 16 bits, so 65535
        // is followed by 0 and 65537 arrives as 1.
        const uint32_t frame = NextDynamicGeometryFrame();
        if (GfxDevice* d = Device())
            d->ResetDynamicVBO(static_cast<uint16_t>(frame));
    };
    // The loop asks the device before each frame whether it can render, and lets it recover.
    l.gfxIsValidState = [] { GfxDevice* d = Device(); return !d || d->IsValidState(); };
    // No device counts as valid and as recovered, so a missing device does not stop the loop; only
    // an existing one can report false.
    l.gfxHandleInvalidState = [] { GfxDevice* d = Device(); return !d || d->HandleInvalidState(); };
    l.gfxWaitForGeometryJobs = [] { if (GfxDevice* d = Device()) d->WaitOnAllGeometryJobs(); };
    // Without a device nothing is deferred, so the answer is false, the opposite default to the
    // two validity hooks.
    l.gfxDefersFenceCompletion = [] { GfxDevice* d = Device(); return d && d->DefersFenceCompletion(); };
    l.gfxCompletePendingFences = [] { if (GfxDevice* d = Device()) d->CompletePendingFences(); };
    l.gfxSetActiveDisplay = [](int i) { if (GfxDevice* d = Device()) d->SetActiveDisplay(i); };
}

#include "Classes/Orvan/StandInGfxDevice.h"
#include "Classes/OrvanAppController.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Platform/GL/GLES.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ShellInterface.h"

#include <cstdio>

namespace gl = pal::gles;

namespace
{
    float s_Clear[4] = {0.19f, 0.30f, 0.47f, 1.0f};

    // The logging device with its log off, drawing only its clears.
    class StandInDevice : public LoggingGfxDevice
    {
    public:
        explicit StandInDevice(int renderer)
        {
            m_Renderer = renderer;
            recording = false;
        }
        ~StandInDevice() override { NotifyGraphicsDeviceEvent(m_Renderer, kGfxDeviceEventShutdown); }

        void Clear(uint32_t flags, const ColorRGBAf& c, float depth, int stencil) override
        {
            RenderSurfaceHandle color = PlayerGetBackBufferColor();
            if (!color)
                return;
            gl::BindFramebuffer(gl::DRAW_FRAMEBUFFER, color->framebuffer);
            gl::Viewport(0, 0, color->width, color->height);
            gl::ClearColor(c.r, c.g, c.b, c.a);
            if (flags & kGfxClearColor)
                gl::Clear(gl::COLOR_BUFFER_BIT);
            LoggingGfxDevice::Clear(flags, c, depth, stencil);
        }
        void PresentBackBuffer() override { GLESDeviceContextInterface::PresentBackBuffer(); }
        void FinishCommands() override { PlayerFinishGPUCommands(); }
        int GetContextLevel() const override { return GetGfxDeviceCaps().contextLevel; }
    };

    // What the OpenGL ES device's detection will decide, as far as the frame needs it.
    void FillCaps(int renderer)
    {
        GfxDeviceCaps& caps = GetGfxDeviceCaps();
        caps.contextLevel = renderer == kGfxRendererOpenGLES20 ? kGfxLevelES2 : kGfxLevelES3;
        caps.isGLES2 = caps.contextLevel == kGfxLevelES2;
        caps.isNotGLES2Level = !caps.isGLES2;
        caps.isES = true;
        caps.isNotES = false;
        caps.usesMinusOneToOneClipDepth = true;
        caps.defaultChannelMask = 134;
        caps.shaderLevel = caps.isGLES2 ? 30 : 40;
        const char* version = gl::GetString(gl::VERSION);
        const char* name = gl::GetString(gl::RENDERER);
        caps.versionString = version ? version : "";
        caps.rendererString = name ? name : "";
        int major = 0, minor = 0;
        if (version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2)
        {
            // The level's version stands for the driver's, as the device will see it.
            caps.glMajorVersion = caps.isGLES2 ? 2 : 3;
            caps.glMinorVersion = 0;
            if (major < caps.glMajorVersion)
                caps.glMajorVersion = major, caps.glMinorVersion = minor;
        }
    }

    GfxDevice* CreateStandInDevice(int renderer)
    {
        if (!GLESDeviceContextInterface::CreateMainContext())
            return nullptr;
        StandInDevice* device = new StandInDevice(renderer);
        SetRealGfxDevice(device);
        FillCaps(renderer);
        // The shell's notification: it records the renderer, then reaches callbacks and plugins.
        NotifyGraphicsDeviceEvent(renderer, kGfxDeviceEventInitialize);
        return device;
    }

    bool CreateDevice() { return CreateGfxDevice(0) != nullptr; }
    void DestroyDevice() { DestroyGfxDevice(); }
    std::string GpuNotSupportedReason() { return CheckGpuRequirements(GetGfxDeviceCaps()); }
    GfxDevice* Device() { return GetUncheckedGfxDevice(); }

    void RenderDisplay(int)
    {
        if (GfxDevice* d = Device())
            d->Clear(kGfxClearColor, ColorRGBAf(s_Clear[0], s_Clear[1], s_Clear[2], s_Clear[3]), 1.0f, 0);
    }

    void Present()
    {
        if (GfxDevice* d = Device())
        {
            d->SetInvertProjectionMatrix(false);
            d->PresentFrame();
        }
    }
}

void SetStandInClearColor(float r, float g, float b, float a)
{
    s_Clear[0] = r;
    s_Clear[1] = g;
    s_Clear[2] = b;
    s_Clear[3] = a;
}

void InstallStandInGfxDevice()
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    hooks.selectedRenderingAPI = &OrvanSelectedRenderingAPI;
    hooks.physicalMemoryMB = &GetPhysicalMemoryMB;
    hooks.createGLESDevice = &CreateStandInDevice;

    PlayerEngineServices& e = GetPlayerEngineServices();
    e.createGfxDevice = &CreateDevice;
    e.destroyGfxDevice = &DestroyDevice;
    e.gpuNotSupportedReason = &GpuNotSupportedReason;
    e.gfxFinishCommands = [] { if (GfxDevice* d = Device()) d->FinishCommands(); };
    e.gfxBeginFrameStats = [] { if (GfxDevice* d = Device()) d->BeginFrameStats(); };
    e.gfxInvalidateState = [] { if (GfxDevice* d = Device()) d->InvalidateState(); };

    PlayerLoopServices& l = GetPlayerLoopServices();
    l.renderDisplayCameras = &RenderDisplay;
    l.gfxPresentFrame = &Present;
    l.gfxIsInsideFrame = [] { GfxDevice* d = Device(); return d && d->IsInsideFrame(); };
    l.gfxBeginFrame = [] { if (GfxDevice* d = Device()) d->BeginFrame(); };
    l.gfxEndFrame = [] { if (GfxDevice* d = Device()) d->EndFrame(); };
    l.gfxResetFrameStats = [] { if (GfxDevice* d = Device()) d->ResetFrameStats(); };
    l.gfxWaitForGeometryJobs = [] { if (GfxDevice* d = Device()) d->WaitOnAllGeometryJobs(); };
    l.gfxDefersFenceCompletion = [] { GfxDevice* d = Device(); return d && d->DefersFenceCompletion(); };
    l.gfxCompletePendingFences = [] { if (GfxDevice* d = Device()) d->CompletePendingFences(); };
    l.gfxSetActiveDisplay = [](int i) { if (GfxDevice* d = Device()) d->SetActiveDisplay(i); };
}

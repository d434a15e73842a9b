/*
 * Fills the engine's device-creation hooks and service tables, so that the player loop reaches a
 * device that draws nothing but a colour clear. Creation goes through the engine's CreateGfxDevice
 * and comes back here through the createGLESDevice hook, which makes the context, the device and
 * its GL interface in that order. Each frame the loop's entries clear the back buffer and present
 * it. The entries look the device up again on every call, so they can be installed before it
 * exists and stay valid after it is destroyed.
 */
#include "Classes/Orvan/StandInGfxDevice.h"
#include "Classes/OrvanAppController.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Platform/GL/GLES.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/opengles/GLCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ShellInterface.h"


namespace gl = pal::gles;

namespace
{
    // Kept outside the device, so a colour set before creation holds, and a change shows from the
    // next RenderDisplay on.
    float s_Clear[4] = {0.19f, 0.30f, 0.47f, 1.0f};

    // The logging device with its log off, drawing only its clears. Its GL
    // interface loads the entry points and detects the capabilities.
    class StandInDevice : public LoggingGfxDevice
    {
    public:
        explicit StandInDevice(int renderer)
        {
            m_Renderer = renderer;
            recording = false;
        }
        // Plugins get the shutdown event while m_GL still exists, since members are destroyed only
        // after this body. The current interface is cleared just when it is this device's own:
        // that avoids a dangling pointer to m_GL without disturbing another interface made current
        // since.
        ~StandInDevice() override
        {
            NotifyGraphicsDeviceEvent(m_Renderer, kGfxDeviceEventShutdown);
            if (GetCurrentGLInterface() == &m_GL)
                SetCurrentGLInterface(nullptr);
        }

        // The context level the API asks for: ES 3 starts at level 2 (ES 3.0), ES 2 at level 1.
        void InitGL() { m_GL.Init(m_Renderer == kGfxRendererOpenGLES20 ? kGfxLevelES2 : kGfxLevelES3); }

        // Only the colour flag causes a GL clear; depth and stencil values go no further than the
        // base class. With no back buffer the call returns before the base sees it. The back
        // buffer's framebuffer stays bound as the draw framebuffer afterwards.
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
        void BeginPluginRendering() override
        {
            m_GL.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
            LoggingGfxDevice::BeginPluginRendering();
        }
        void EndPluginRendering() override
        {
            m_GL.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
            LoggingGfxDevice::EndPluginRendering();
        }
        void PresentBackBuffer() override { GLESDeviceContextInterface::PresentBackBuffer(); }
        void FinishCommands() override { PlayerFinishGPUCommands(); }
        int GetContextLevel() const override { return GetGfxDeviceCaps().contextLevel; }

    private:
        GLInterfaceGLES m_GL;
    };

    // The context must come first, because InitGL loads entry points and reads capabilities from
    // it. If it fails, nullptr is returned with no device registered and no event sent. Plugins
    // are notified last, when the device is registered and its GL interface is initialised.
    GfxDevice* CreateStandInDevice(int renderer)
    {
        if (!GLESDeviceContextInterface::CreateMainContext())
            return nullptr;
        StandInDevice* device = new StandInDevice(renderer);
        SetRealGfxDevice(device);
        device->InitGL();
        // The shell's notification: it records the renderer, then reaches callbacks and plugins.
        NotifyGraphicsDeviceEvent(renderer, kGfxDeviceEventInitialize);
        return device;
    }

    bool CreateDevice() { return CreateGfxDevice(0) != nullptr; }
    void DestroyDevice() { DestroyGfxDevice(); }
    std::string GpuNotSupportedReason() { return CheckGpuRequirements(GetGfxDeviceCaps()); }
    GfxDevice* Device() { return GetUncheckedGfxDevice(); }

    // The display index is ignored: whichever display is asked for, the same back buffer is
    // cleared.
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
    GetGLCapsHooks().physicalMemoryMB = &GetPhysicalMemoryMB;

    // With no device the void entries below do nothing and the two queries answer false, so the
    // loop may call them before creation or after destruction.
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

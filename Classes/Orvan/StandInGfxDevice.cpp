#include "Classes/Orvan/StandInGfxDevice.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Platform/GL/GLES.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ShellInterface.h"

namespace gl = pal::gles;

namespace
{
    float s_Clear[4] = {0.19f, 0.30f, 0.47f, 1.0f};

    bool CreateDevice() { return GLESDeviceContextInterface::CreateMainContext(); }

    void RenderDisplay(int)
    {
        RenderSurfaceHandle c = PlayerGetBackBufferColor();
        if (!c)
            return;
        gl::BindFramebuffer(gl::DRAW_FRAMEBUFFER, c->framebuffer);
        gl::Viewport(0, 0, c->width, c->height);
        gl::ClearColor(s_Clear[0], s_Clear[1], s_Clear[2], s_Clear[3]);
        gl::Clear(gl::COLOR_BUFFER_BIT);
    }

    void Present() { GLESDeviceContextInterface::PresentBackBuffer(); }
    void Finish() { PlayerFinishGPUCommands(); }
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
    PlayerEngineServices& e = GetPlayerEngineServices();
    e.createGfxDevice = &CreateDevice;
    e.gfxFinishCommands = &Finish;
    PlayerLoopServices& l = GetPlayerLoopServices();
    l.renderDisplayCameras = &RenderDisplay;
    l.gfxPresentFrame = &Present;
}

#pragma once
// OpenGL ES surfaces of a display: the screen's framebuffer, an optional
// offscreen target at another resolution, an optional multisampled
// framebuffer and a shared depth buffer, and the present path over them.
#include "Runtime/Player/RenderingTypes.h"

#include <cstdint>

namespace pal { class GLContext; class View; }

struct OrvanDisplaySurfaceGLES : OrvanDisplaySurfaceBase
{
    pal::View* layer;
    pal::GLContext* context;
    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB;
    uint32_t targetColorRT;
    uint32_t msaaFB;
    uint32_t msaaColorRB;
    RenderSurfaceHandle resolvedColorBuffer;
    uint32_t depthRB;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// Capability flags, set once by InitRenderingGLES.
extern int gGLESDiscardSupported;
extern int gGLESMSAASupported;
extern int gGLESPackedDepthStencil;

void InitRenderingGLES();
void CreateSystemRenderingSurfaceGLES(OrvanDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(OrvanDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(OrvanDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(OrvanDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(OrvanDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(OrvanDisplaySurfaceGLES* surface);
void CreateEngineRenderBuffersGLES(OrvanDisplaySurfaceGLES* surface);
void DestroyEngineRenderBuffersGLES(OrvanDisplaySurfaceGLES* surface);
void PreparePresentGLES(OrvanDisplaySurfaceGLES* surface);
void PresentGLES(OrvanDisplaySurfaceGLES* surface);
void StartFrameRenderingGLES(OrvanDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(OrvanDisplaySurfaceGLES* surface);

// Context helpers.
pal::GLContext* CreateContextGLES(pal::GLContext* sharedContext, int api);   // owned by the caller (ReleaseContextGLES)
void ReleaseContextGLES(pal::GLContext* context);
void MakeCurrentContextGLES(pal::GLContext* context);
pal::GLContext* CurrentContextGLES();

class ScopedContextGLES
{
public:
    explicit ScopedContextGLES(pal::GLContext* context);
    explicit ScopedContextGLES(const OrvanDisplaySurfaceGLES* surface);
    ~ScopedContextGLES();

private:
    pal::GLContext* m_Old = nullptr;
    bool m_Switched = false;
};

// The interface the OpenGL ES graphics device uses.
struct GLESDeviceContextInterface
{
    static bool CreateMainContext();
    static bool IsStateValid() { return true; }
    static bool RecoverInvalidState(bool* needRecreateContext) { if (needRecreateContext) *needRecreateContext = false; return true; }
    static void AcquireThreadOwnership();
    static void ReleaseThreadOwnership();
    static void PresentBackBuffer();
    static pal::GLContext* CurrentContext() { return CurrentContextGLES(); }
    static pal::GLContext* MainContext();
};

// Checks glGetError and prints "OpenGLES error 0x%04X in %s:%i\n"; goes on.
void CheckGLESError(int line);

/*
 * Builds the OpenGL ES objects behind a display surface, wraps them as engine render surfaces and
 * carries a finished frame to the screen. InitRenderingGLES sets the capability flags that the
 * surface code reads later. Creation goes in order: screen framebuffer, offscreen and multisampled
 * framebuffers, depth buffer, then engine surfaces, since each step looks at the names the earlier
 * ones left in the struct. At the end of a frame PreparePresentGLES resolves, captures, blits and
 * discards, and PresentGLES shows the screen's renderbuffer. The surface code that issues GL calls
 * does so inside a ScopedContextGLES, so the caller's context comes back afterwards.
 */
#include "Classes/Orvan/GlesHelper.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/OrvanAppController.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ShellInterface.h"

#include <algorithm>
#include <cstdio>

namespace gl = pal::gles;

// All three stay 0 until InitRenderingGLES runs. Surfaces made before that would get one sample
// and a depth buffer without stencil.
int gGLESDiscardSupported = 0;
int gGLESMSAASupported = 0;
int gGLESPackedDepthStencil = 0;

namespace
{
    const char* const kGlesHelperFile = "Classes/Orvan/GlesHelper";
    // The live context decides. The requested api counts only while the surface has no context.
    bool IsES3(const OrvanDisplaySurfaceGLES* s) { return s->context ? s->context->API() > 2 : s->api > 2; }
    // OpenGL ES 2 has one framebuffer binding; 3 has separate draw and read ones.
    gl::Enum DrawTarget(const OrvanDisplaySurfaceGLES* s) { return IsES3(s) ? gl::DRAW_FRAMEBUFFER : gl::FRAMEBUFFER; }
    // Set by CreateMainContext and not owned here.
    pal::GLContext* s_MainContext = nullptr;

    // The samples the surface gets: the request, clamped to what the driver offers (a driver
    // without multisampling offers 1, and then there is no multisampled framebuffer).
    int SurfaceSamples(const OrvanDisplaySurfaceGLES* s)
    {
        // With a request of 8 and a driver limit of 4 the surface gets 4. With a request of 4 and
        // a limit of 1 it gets 1, and CreateRenderingSurfaceGLES then makes no multisampled
        // framebuffer.
        if (!gGLESMSAASupported || s->msaaSamples <= 1)
            return 1;
        // Starts at 0 so that a query that writes nothing ends as one sample.
        int allowed = 0;
        gl::GetIntegerv(gl::MAX_SAMPLES, &allowed);
        return allowed < 2 ? 1 : std::min(s->msaaSamples, allowed);
    }

    // A framebuffer the frame goes through that GL cannot render into ends the process with
    // status 1, as other start-up failures do: frames into it would silently stay black.
    void RequireComplete(const OrvanDisplaySurfaceGLES* s, uint32_t framebuffer, const char* role)
    {
        // Name 0 means the surface has no framebuffer in this role, and binding it would test the
        // default framebuffer instead.
        if (!framebuffer)
            return;
        // The check looks at the bound framebuffer, so this changes the draw binding and leaves it
        // changed. The caller saves and restores it.
        PlayerBindFramebufferGLES(0, framebuffer);
        const gl::Enum status = gl::CheckFramebufferStatus(DrawTarget(s));
        if (status == gl::FRAMEBUFFER_COMPLETE)
            return;
        char message[160];
        std::snprintf(message, sizeof(message), "the %s framebuffer of the rendering surface is incomplete (status 0x%04X, %dx%d, %d samples)", role,
                      status, static_cast<int>(s->targetW), static_cast<int>(s->targetH), SurfaceSamples(s));
        std::fprintf(stderr, "OpenGLES surface: %s\n", message);
        PlayerExitProcess(1);
    }
}

// The do/while wrapper makes the call and its check one statement, which the unbraced if/else
// branches below depend on.
#define GLES_CHK(x) do { x; CheckGLESError(__LINE__); } while (0)

// glGetError hands out a recorded error and clears it. An error raised by an earlier, unchecked
// call is therefore reported at the line of the next check.
void CheckGLESError(int line)
{
    gl::Enum e = gl::GetError();
    if (e != gl::NO_ERROR_)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", e, kGlesHelperFile, line);
}

// Must run before surfaces are created, because sample counts, the depth format and the discards
// follow these flags.
void InitRenderingGLES()
{
    int api = OrvanSelectedRenderingAPI();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
        pal::RaiseAssertion(kGlesHelperFile, __LINE__, "api == apiOpenGLES2 || api == apiOpenGLES3");
    if (api == apiOpenGLES3)
    {
        // Framebuffer invalidation, multisampled renderbuffers and the packed depth-stencil format
        // are core in OpenGL ES 3, so no extension is looked up.
        gGLESDiscardSupported = gGLESMSAASupported = gGLESPackedDepthStencil = 1;
        return;
    }
    gGLESDiscardSupported = PlayerHasGLESExtension("GL_EXT_discard_framebuffer") ? 1 : 0;
    gGLESMSAASupported = PlayerHasGLESExtension("GL_APPLE_framebuffer_multisample") ? 1 : 0;
    gGLESPackedDepthStencil = PlayerHasGLESExtension("GL_OES_packed_depth_stencil") ? 1 : 0;
}

// --- contexts -----------------------------------------------------------

namespace
{
    // Contexts made here are kept alive by this list until released.
    std::vector<std::shared_ptr<pal::GLContext>>& Contexts()
    {
        static std::vector<std::shared_ptr<pal::GLContext>> s_Contexts;
        return s_Contexts;
    }
}

// A shared context overrides the api argument: sharing with an API 3 context while asking for 2
// creates an API 3 one, as both must match. Returns null when creation fails. The raw pointer
// stays usable until ReleaseContextGLES drops the list's reference.
pal::GLContext* CreateContextGLES(pal::GLContext* sharedContext, int api)
{
    std::shared_ptr<pal::GLContext> c = pal::GLContext::Create(sharedContext ? sharedContext->API() : api, sharedContext);
    if (!c)
        return nullptr;
    Contexts().push_back(c);
    return c.get();
}

// A pointer that is not in the list is ignored, so a context made elsewhere is left alone.
void ReleaseContextGLES(pal::GLContext* context)
{
    auto& list = Contexts();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == context)
        {
            // Made non-current before the list lets go of it, so the current context never refers
            // to one just released.
            if (pal::GLContext::Current() == context)
                pal::GLContext::SetCurrent(nullptr);
            list.erase(it);
            return;
        }
}

void MakeCurrentContextGLES(pal::GLContext* context) { pal::GLContext::SetCurrent(context); }
pal::GLContext* CurrentContextGLES() { return pal::GLContext::Current(); }

// A null context, or one already current, causes no switch and the destructor then does nothing.
// This lets the surface functions call one another with nested scopes at little cost.
ScopedContextGLES::ScopedContextGLES(pal::GLContext* context)
{
    m_Old = CurrentContextGLES();
    if (context && context != m_Old)
    {
        MakeCurrentContextGLES(context);
        m_Switched = true;
    }
}

// A null surface or a Metal one maps to a null context, which means no switch.
ScopedContextGLES::ScopedContextGLES(const OrvanDisplaySurfaceGLES* surface)
    : ScopedContextGLES(surface && surface->api != apiMetal ? surface->context : nullptr) {}

// The old context is restored even when it was null, which leaves none current again.
ScopedContextGLES::~ScopedContextGLES()
{
    if (m_Switched)
        MakeCurrentContextGLES(m_Old);
}

// --- surfaces -------------------------------------------------------------

void CreateSystemRenderingSurfaceGLES(OrvanDisplaySurfaceGLES* s)
{
    ScopedContextGLES scope(s);
    // Destroying first lets the function be called again on a live surface, for instance after a
    // size change, without leaking names.
    DestroySystemRenderingSurfaceGLES(s);
    // Set here because the multisampled storage and the engine surfaces made later read this
    // format.
    s->colorFormat = gl::RGBA8_OES;
    GLES_CHK(gl::GenRenderbuffers(1, &s->systemColorRB));
    GLES_CHK(gl::BindRenderbuffer(gl::RENDERBUFFER, s->systemColorRB));
    // The storage comes from the layer, so no size or format is passed to GL here.
    if (s->context)
        s->context->RenderbufferStorageFromDrawable(s->systemColorRB, s->layer);
    CheckGLESError(__LINE__);
    GLES_CHK(gl::GenFramebuffers(1, &s->systemFB));
    PlayerBindFramebufferGLES(0, s->systemFB);
    GLES_CHK(gl::FramebufferRenderbuffer(DrawTarget(s), gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER, s->systemColorRB));
}

// Unbinds first, then frees the screen's renderbuffer and framebuffer. Names already 0 are
// skipped, so a second call is harmless.
void DestroySystemRenderingSurfaceGLES(OrvanDisplaySurfaceGLES* s)
{
    ScopedContextGLES scope(s);
    GLES_CHK(gl::BindRenderbuffer(gl::RENDERBUFFER, 0));
    PlayerBindFramebufferGLES(0, 0);
    if (s->systemColorRB)
    {
        GLES_CHK(gl::BindRenderbuffer(gl::RENDERBUFFER, s->systemColorRB));
        // A null drawable detaches the storage from the layer before the name is deleted.
        if (s->context)
            s->context->RenderbufferStorageFromDrawable(s->systemColorRB, nullptr);
        GLES_CHK(gl::BindRenderbuffer(gl::RENDERBUFFER, 0));
        GLES_CHK(gl::DeleteRenderbuffers(1, &s->systemColorRB));
        s->systemColorRB = 0;
    }
    // With neither an offscreen nor a multisampled framebuffer the depth buffer hangs on the
    // screen's framebuffer, so it goes too. The same happens if DestroyRenderingSurfaceGLES has
    // already cleared both names.
    if (!s->targetFB && !s->msaaFB && s->depthRB)
    {
        GLES_CHK(gl::DeleteRenderbuffers(1, &s->depthRB));
        s->depthRB = 0;
    }
    if (s->systemFB)
    {
        GLES_CHK(gl::DeleteFramebuffers(1, &s->systemFB));
        s->systemFB = 0;
    }
}

// Makes up to two framebuffers. Rendering at 1280x720 for a 1920x1080 screen adds the target
// texture. Equal sizes with 4 samples add only the multisampled one, which later resolves straight
// into the screen's framebuffer. When neither is needed nothing is made and rendering goes to
// systemFB.
void CreateRenderingSurfaceGLES(OrvanDisplaySurfaceGLES* s)
{
    ScopedContextGLES scope(s);
    DestroyRenderingSurfaceGLES(s);
    if (s->targetW != s->systemW || s->targetH != s->systemH || s->useCVTextureCache)
    {
        // No video texture cache on this platform: the target is an ordinary texture.
        GLES_CHK(gl::GenTextures(1, &s->targetColorRT));
        // The texture bound on the active unit is remembered and put back below, so setting up the
        // target does not disturb it.
        int oldTex = 0;
        gl::GetIntegerv(gl::TEXTURE_BINDING_2D, &oldTex);
        GLES_CHK(gl::BindTexture(gl::TEXTURE_2D, s->targetColorRT));
        // The texture has a single level, so the default mipmapped minification filter would leave
        // it incomplete. Clamping is what core OpenGL ES 2 demands for sizes that are not powers
        // of two.
        GLES_CHK(gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER, gl::LINEAR));
        GLES_CHK(gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER, gl::LINEAR));
        GLES_CHK(gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_S, gl::CLAMP_TO_EDGE));
        GLES_CHK(gl::TexParameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_T, gl::CLAMP_TO_EDGE));
        GLES_CHK(gl::TexImage2D(gl::TEXTURE_2D, 0, gl::RGBA, s->targetW, s->targetH, 0, gl::RGBA, gl::UNSIGNED_BYTE, nullptr));
        GLES_CHK(gl::GenFramebuffers(1, &s->targetFB));
        PlayerBindFramebufferGLES(0, s->targetFB);
        GLES_CHK(gl::FramebufferTexture2D(DrawTarget(s), gl::COLOR_ATTACHMENT0, gl::TEXTURE_2D, s->targetColorRT, 0));
        GLES_CHK(gl::BindTexture(gl::TEXTURE_2D, static_cast<gl::Uint>(oldTex)));
    }
    const int samples = SurfaceSamples(s);
    if (samples > 1)
    {
        GLES_CHK(gl::GenRenderbuffers(1, &s->msaaColorRB));
        GLES_CHK(gl::BindRenderbuffer(gl::RENDERBUFFER, s->msaaColorRB));
        GLES_CHK(gl::GenFramebuffers(1, &s->msaaFB));
        PlayerBindFramebufferGLES(0, s->msaaFB);
        // Same storage through two entry points: the core one in OpenGL ES 3, the Apple
        // extension's in 2.
        if (IsES3(s))
            GLES_CHK(gl::RenderbufferStorageMultisample(gl::RENDERBUFFER, samples, s->colorFormat, s->targetW, s->targetH));
        else
            GLES_CHK(gl::RenderbufferStorageMultisampleAPPLE(gl::RENDERBUFFER, samples, s->colorFormat, s->targetW, s->targetH));
        GLES_CHK(gl::FramebufferRenderbuffer(DrawTarget(s), gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER, s->msaaColorRB));
    }
}

// Leaves the depth buffer alone, which has its own destroy function. Each name is reset to 0,
// since later steps read 0 as "not present".
void DestroyRenderingSurfaceGLES(OrvanDisplaySurfaceGLES* s)
{
    ScopedContextGLES scope(s);
    if (s->targetColorRT)
    {
        // The device's blitter bound it through its state cache: deleted there, so no unit keeps the name.
        PlayerDeleteTextureGLES(s->targetColorRT);
        CheckGLESError(__LINE__);
        s->targetColorRT = 0;
    }
    // Neither the draw nor the read binding may still refer to a framebuffer deleted below.
    PlayerBindFramebufferGLES(0, 0);
    PlayerBindFramebufferGLES(1, 0);
    s->cvTextureCacheTexture = nullptr;
    s->cvPixelBuffer = nullptr;
    s->cvTextureCache = nullptr;
    if (s->targetFB) { GLES_CHK(gl::DeleteFramebuffers(1, &s->targetFB)); s->targetFB = 0; }
    if (s->msaaColorRB) { GLES_CHK(gl::DeleteRenderbuffers(1, &s->msaaColorRB)); s->msaaColorRB = 0; }
    if (s->msaaFB) { GLES_CHK(gl::DeleteFramebuffers(1, &s->msaaFB)); s->msaaFB = 0; }
}

// Call it after CreateRenderingSurfaceGLES: the sample count and the framebuffer to attach to
// depend on what that made.
void CreateSharedDepthbufferGLES(OrvanDisplaySurfaceGLES* s)
{
    ScopedContextGLES scope(s);
    DestroySharedDepthbufferGLES(s);
    // depthRB stays 0 here, and CreateEngineRenderBuffersGLES then gives the engine a dummy depth
    // surface.
    if (s->disableDepthAndStencil)
        return;
    // Without the packed format the surface has depth only, and the stencil attachment below is
    // skipped.
    s->depthFormat = gGLESPackedDepthStencil ? gl::DEPTH24_STENCIL8_OES : gl::DEPTH_COMPONENT24_OES;
    GLES_CHK(gl::GenRenderbuffers(1, &s->depthRB));
    GLES_CHK(gl::BindRenderbuffer(gl::RENDERBUFFER, s->depthRB));
    // The depth buffer's samples match the colour buffer it is attached beside.
    const int samples = s->msaaFB ? SurfaceSamples(s) : 1;
    if (samples <= 1)
        GLES_CHK(gl::RenderbufferStorage(gl::RENDERBUFFER, s->depthFormat, s->targetW, s->targetH));
    else if (IsES3(s))
        GLES_CHK(gl::RenderbufferStorageMultisample(gl::RENDERBUFFER, samples, s->depthFormat, s->targetW, s->targetH));
    else
        GLES_CHK(gl::RenderbufferStorageMultisampleAPPLE(gl::RENDERBUFFER, samples, s->depthFormat, s->targetW, s->targetH));
    // The same order of preference as in CreateEngineRenderBuffersGLES. The two must agree, or the
    // engine would register a framebuffer that lacks this depth buffer.
    uint32_t fb = s->msaaFB ? s->msaaFB : (s->targetFB ? s->targetFB : s->systemFB);
    PlayerBindFramebufferGLES(0, fb);
    GLES_CHK(gl::FramebufferRenderbuffer(DrawTarget(s), gl::DEPTH_ATTACHMENT, gl::RENDERBUFFER, s->depthRB));
    // One packed renderbuffer serves both attachment points.
    if (gGLESPackedDepthStencil)
        GLES_CHK(gl::FramebufferRenderbuffer(DrawTarget(s), gl::STENCIL_ATTACHMENT, gl::RENDERBUFFER, s->depthRB));
}

void DestroySharedDepthbufferGLES(OrvanDisplaySurfaceGLES* s)
{
    ScopedContextGLES scope(s);
    if (s->depthRB)
    {
        GLES_CHK(gl::DeleteRenderbuffers(1, &s->depthRB));
        s->depthRB = 0;
    }
}

// Comes last in creation, and again whenever a GL name or size in the struct changes, because the
// engine surfaces carry those values.
void CreateEngineRenderBuffersGLES(OrvanDisplaySurfaceGLES* s)
{
    // Only a surface with a context and real sizes is checked. A zero-sized attachment is
    // incomplete by definition and would end the process.
    if (s->context && s->targetW > 0 && s->targetH > 0 && s->systemW > 0 && s->systemH > 0)
    {
        ScopedContextGLES scope(s);
        // The checks below move the draw binding, so it is read first and put back after them.
        int draw = 0;
        gl::GetIntegerv(IsES3(s) ? gl::DRAW_FRAMEBUFFER_BINDING : gl::FRAMEBUFFER_BINDING, &draw);
        RequireComplete(s, s->msaaFB, "multisampled");
        RequireComplete(s, s->targetFB, "target");
        RequireComplete(s, s->systemFB, "screen");
        PlayerBindFramebufferGLES(0, static_cast<uint32_t>(draw));
    }
    // Describes the clamped sample count that the storage really has, not the requested one.
    RenderSurfaceDesc rendering{static_cast<int>(s->targetW), static_cast<int>(s->targetH), 1, s->msaaFB ? SurfaceSamples(s) : 1, 1};
    RenderSurfaceDesc system{static_cast<int>(s->systemW), static_cast<int>(s->systemH), 1, 1, 1};
    uint32_t fb, color;
    bool isTexture = false;
    // Rendering goes to the first of these that exists: multisampled, offscreen, screen. Only the
    // offscreen target is a texture; the other two are renderbuffers.
    if (s->msaaFB) { fb = s->msaaFB; color = s->msaaColorRB; }
    else if (s->targetFB) { fb = s->targetFB; color = s->targetColorRT; isTexture = true; }
    else { fb = s->systemFB; color = s->systemColorRB; }

    s->renderColorBuffer = PlayerCreateRenderSurfaceGLES(s->renderColorBuffer, true, color, isTexture, s->colorFormat, rendering);
    if (s->depthRB)
        s->renderDepthBuffer = PlayerCreateRenderSurfaceGLES(s->renderDepthBuffer, false, s->depthRB, false, s->depthFormat, rendering);
    else
        s->renderDepthBuffer = PlayerCreateDummyRenderSurface(s->renderDepthBuffer, false, rendering);
    PlayerRegisterFramebufferGLES(fb, s->renderColorBuffer, s->renderDepthBuffer);

    // The separate screen pair is rebuilt from nothing each time. It exists only when rendering
    // goes elsewhere, since otherwise the render buffers above already are the screen's.
    if (s->systemColorBuffer) { PlayerDestroyRenderSurface(s->systemColorBuffer); s->systemColorBuffer = nullptr; }
    if (s->systemDepthBuffer) { PlayerDestroyRenderSurface(s->systemDepthBuffer); s->systemDepthBuffer = nullptr; }
    if (s->msaaFB || s->targetFB)
    {
        s->systemColorBuffer = PlayerCreateRenderSurfaceGLES(nullptr, true, s->systemColorRB, false, s->colorFormat, system);
        s->systemDepthBuffer = PlayerCreateDummyRenderSurface(nullptr, false, system);
        PlayerRegisterFramebufferGLES(s->systemFB, s->systemColorBuffer, s->systemDepthBuffer);
    }

    // With both framebuffers present the resolved picture lands in the target texture, and this
    // surface makes it the source of the final blit. In other setups a leftover from an earlier
    // configuration is destroyed.
    if (s->msaaFB && s->targetFB)
    {
        s->resolvedColorBuffer = PlayerCreateRenderSurfaceGLES(s->resolvedColorBuffer, true, s->targetColorRT, true, s->colorFormat, rendering);
        s->resolvedColorBuffer->framebuffer = s->targetFB;
    }
    else if (s->resolvedColorBuffer)
    {
        PlayerDestroyRenderSurface(s->resolvedColorBuffer);
        s->resolvedColorBuffer = nullptr;
    }
}

// Clearing the handles matters because the create function passes them back as the existing
// surfaces to build on.
void DestroyEngineRenderBuffersGLES(OrvanDisplaySurfaceGLES* s)
{
    PlayerDestroyRenderSurface(s->renderColorBuffer);
    PlayerDestroyRenderSurface(s->systemColorBuffer);
    PlayerDestroyRenderSurface(s->renderDepthBuffer);
    PlayerDestroyRenderSurface(s->systemDepthBuffer);
    PlayerDestroyRenderSurface(s->resolvedColorBuffer);
    s->renderColorBuffer = s->systemColorBuffer = s->renderDepthBuffer = s->systemDepthBuffer = s->resolvedColorBuffer = nullptr;
}

namespace
{
    // Discarding saves memory traffic and does not alter the picture, so it is skipped when
    // unsupported. The attachments' contents are undefined afterwards.
    void Discard(const OrvanDisplaySurfaceGLES* s, gl::Enum target, int count, const gl::Enum* what)
    {
        if (IsES3(s))
            GLES_CHK(gl::InvalidateFramebuffer(target, count, what));
        else if (gGLESDiscardSupported)
        {
            (void)target;
            gl::DiscardFramebufferEXT(gl::FRAMEBUFFER, count, what);
            CheckGLESError(__LINE__);
        }
    }
}

// The order is fixed: the capture and the blit need a single-sampled picture, so the resolve comes
// first, and the discards come last because they destroy what the blit reads.
void PreparePresentGLES(OrvanDisplaySurfaceGLES* s)
{
    {
        ScopedContextGLES scope(s);
        // 1. resolve
        if (s->msaaFB)
        {
            // In this call 1 selects the read binding and 0 the draw binding. The resolve reads
            // msaaFB and writes the offscreen target, or the screen when there is none.
            PlayerBindFramebufferGLES(1, s->msaaFB);
            PlayerBindFramebufferGLES(0, s->targetFB ? s->targetFB : s->systemFB);
            // The resolve copies colour only, so depth and stencil can be dropped before it.
            const gl::Enum depthStencil[] = {gl::DEPTH_ATTACHMENT, gl::STENCIL_ATTACHMENT};
            Discard(s, gl::READ_FRAMEBUFFER, 2, depthStencil);
            // A multisampled blit may not scale, hence equal rectangles. The target size also fits
            // the screen's framebuffer here, because without an offscreen target both sizes are
            // equal.
            if (IsES3(s))
                GLES_CHK(gl::BlitFramebuffer(0, 0, s->targetW, s->targetH, 0, 0, s->targetW, s->targetH, gl::COLOR_BUFFER_BIT, gl::NEAREST));
            else
            {
                gl::ResolveMultisampleFramebufferAPPLE();
                CheckGLESError(__LINE__);
            }
        }
        // 2. screenshot
        bool screenshot = false;
        if (s->allowScreenshot && PlayerIsScreenshotRequested())
        {
            // Reads the resolved picture, as pixels cannot be read back from a multisampled
            // framebuffer. The capture therefore has the rendering size, not the screen's, when
            // the two differ.
            PlayerBindFramebufferGLES(1, s->targetFB ? s->targetFB : s->systemFB);
            PlayerCaptureScreenshot();
            screenshot = true;
        }
        // 3. tell the render delegate (outside the surface's context)
        if (screenshot && s->msaaFB)
        {
            // The screenshot left its source bound for reading; the multisampled
            // discard below must not hit the frame about to be shown.
            PlayerBindFramebufferGLES(1, s->msaaFB);
        }
    }
    // Runs after the resolve and before the blit to the screen. Both the controller and the
    // delegate are optional.
    if (OrvanAppController* app = GetAppController())
        if (RenderPluginDelegate* d = app->GetRenderDelegate())
            d->OnFrameResolved();
    // 4. blit
    if (s->targetColorRT)
    {
        ScopedContextGLES scope(GetMainContextGLES());
        if (!(s->systemColorBuffer != nullptr && s->systemDepthBuffer != nullptr))
            pal::RaiseAssertion(kGlesHelperFile, __LINE__, "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // With multisampling the resolved surface is the source. Without it renderColorBuffer
        // already wraps the target texture.
        PlayerBlitToBackBuffer(s->resolvedColorBuffer ? s->resolvedColorBuffer : s->renderColorBuffer, s->systemColorBuffer, s->systemDepthBuffer);
        CheckGLESError(__LINE__);
    }
    // 5. discard what is not shown
    if (gGLESDiscardSupported)
    {
        ScopedContextGLES scope(s);
        const gl::Enum all[] = {gl::COLOR_ATTACHMENT0, gl::DEPTH_ATTACHMENT, gl::STENCIL_ATTACHMENT};
        // Relies on msaaFB being the read framebuffer since the resolve.
        if (s->msaaFB)
            Discard(s, gl::READ_FRAMEBUFFER, 3, all);
        if (s->targetFB)
        {
            PlayerBindFramebufferGLES(0, s->targetFB);
            Discard(s, gl::DRAW_FRAMEBUFFER, 3, all);
        }
        PlayerBindFramebufferGLES(0, s->systemFB);
        // Starting at the second entry drops depth and stencil but keeps colour, which PresentGLES
        // is about to show.
        Discard(s, gl::DRAW_FRAMEBUFFER, 2, all + 1);
    }
}

// Expects PreparePresentGLES to have filled the screen's renderbuffer. A surface without a context
// or renderbuffer has nothing to show and is skipped.
void PresentGLES(OrvanDisplaySurfaceGLES* s)
{
    if (!s->context || !s->systemColorRB)
        return;
    ScopedContextGLES scope(s);
    GLES_CHK(gl::BindRenderbuffer(gl::RENDERBUFFER, s->systemColorRB));
    s->context->PresentRenderbuffer(s->systemColorRB);
}

// The framebuffers persist between frames, so unlike the Metal path there is no drawable to fetch
// or give back.
void StartFrameRenderingGLES(OrvanDisplaySurfaceGLES*) {}
void EndFrameRenderingGLES(OrvanDisplaySurfaceGLES*) {}

// --- graphics device interface ---------------------------------------------

bool GLESDeviceContextInterface::CreateMainContext()
{
    // The main context is fetched before the display is initialised, and the surface is asked for
    // only after that. The result tells only whether a main context was selected; a missing
    // surface context does not make it false.
    s_MainContext = GetSelectedGLESContext();
    InitMainDisplayRendering();
    OrvanDisplaySurfaceGLES* s = DisplayManager::Instance().MainDisplay()->SurfaceGLES();
    if (s && s->context)
        MakeCurrentContextGLES(s->context);
    return s_MainContext != nullptr;
}

// A context is current per thread. The thread giving up the device calls ReleaseThreadOwnership
// first, then the new one calls this.
void GLESDeviceContextInterface::AcquireThreadOwnership()
{
    OrvanDisplaySurfaceGLES* s = DisplayManager::Instance().MainDisplay()->SurfaceGLES();
    if (s && s->context)
        MakeCurrentContextGLES(s->context);
}

void GLESDeviceContextInterface::ReleaseThreadOwnership() { MakeCurrentContextGLES(nullptr); }
void GLESDeviceContextInterface::PresentBackBuffer() { NotifyPresent(); }
pal::GLContext* GLESDeviceContextInterface::MainContext() { return s_MainContext; }

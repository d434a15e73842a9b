// Platform contexts of the OpenGL ES device, preset render targets and debug
// names. Contexts share textures, buffers and programs; each keeps its own
// framebuffer objects and default vertex array, so the device swaps those in
// when it switches and starts the new context from the default state.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <GLES3/gl32.h>

#include <cstring>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESInternal.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

void GfxDeviceGLES::RestoreContextState(uint64_t key)
{
    GfxContextGLES* next = nullptr;
    if (key == 1 && m_MasterContext)
        next = m_MasterContext;
    else if (m_CurrentContext && m_CurrentContext->key == key)
        next = m_CurrentContext;
    else
    {
        std::unique_ptr<GfxContextGLES>& slot = m_Contexts[key];
        if (!slot)
        {
            slot = std::make_unique<GfxContextGLES>();
            slot->key = key;
        }
        next = slot.get();
        if (!m_MasterContext)
            m_MasterContext = next;
    }
    if (next != m_CurrentContext)
    {
        if (m_CurrentContext)
        {
            m_CurrentContext->framebuffers = std::move(m_Framebuffers);
            m_CurrentContext->defaultVertexArray = m_State.DefaultVertexArray();
        }
        m_Framebuffers = std::move(next->framebuffers);
        next->framebuffers.clear();
        m_State.SetDefaultVertexArray(next->defaultVertexArray);
        m_CurrentContext = next;
        // What GL has bound belongs to the other context: nothing of it is discarded or bound here.
        m_CurrentValid = false;
    }
    SyncBackBuffer();
    // GL and the cache start again from the defaults; the framebuffers left by destroyed surfaces go now.
    InvalidateState();
    DeleteFramebuffersUsing(next->forgottenTextures, next->forgottenRenderbuffers);
    next->forgottenTextures.clear();
    next->forgottenRenderbuffers.clear();
    m_CurrentTargets = BackBufferSetup();
    m_BoundFramebuffer = m_BackBufferFramebuffer;
    m_CurrentValid = true;
    // Surfaces rendered into before the switch get their mip levels before anything samples them.
    for (GfxRenderSurfaceGLES* s : m_PendingMipmaps)
        if (const GLTextureGLES* t = FindTexture(s->textureID); t && t->name)
        {
            m_State.BindTextureToUnit(0, t->name, t->dim);
            m_GL.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glGenerateMipmap)(m_GL.Tables().TextureTarget(t->dim));
        }
    m_PendingMipmaps.clear();
    SetRenderTargetsPreset(0, false);
}

void GfxDeviceGLES::SetRenderTargetsPreset(int which, bool clear)
{
    RenderTargetSetup setup = which == 1 ? m_Targets : which == 2 ? m_CurrentTargets : BackBufferSetup();
    if (clear)
    {
        setup.colorLoadAction[0] = 2;
        setup.depthLoadAction = 2;
        if (setup.color[0])
            setup.color[0]->loadAction = 2;
        if (setup.depth)
            setup.depth->loadAction = 2;
    }
    SetPendingTargets(setup);
}

// ---------------------------------------------------------------- debug names

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const GLTextureGLES* t = FindTexture(texture);
    if (t && t->name && name)
        m_GL.SetObjectLabel(kGLObjectTexture, t->name, static_cast<int>(std::strlen(name)), name);
}

void GfxDeviceGLES::SetRenderSurfaceName(GfxRenderSurface* surface, const char* name)
{
    const GfxRenderSurfaceGLES* s = static_cast<const GfxRenderSurfaceGLES*>(surface);
    if (!s || !name || s->backBuffer)
        return;
    const GLTextureGLES* t = s->textureID ? FindTexture(s->textureID) : nullptr;
    if (t && t->name)
        m_GL.SetObjectLabel(kGLObjectTexture, t->name, static_cast<int>(std::strlen(name)), name);
    else if (s->renderbuffer)
        m_GL.SetObjectLabel(kGLObjectRenderbuffer, s->renderbuffer, static_cast<int>(std::strlen(name)), name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    const uint32_t b = buffer ? GetBufferName(buffer) : 0;
    if (b && name)
        m_GL.SetObjectLabel(kGLObjectBuffer, b, static_cast<int>(std::strlen(name)), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    const GlslGpuProgramGLES* glsl = dynamic_cast<const GlslGpuProgramGLES*>(program);
    if (glsl && glsl->Program() && name)
        m_GL.SetObjectLabel(kGLObjectProgram, glsl->Program(), static_cast<int>(std::strlen(name)), name);
}

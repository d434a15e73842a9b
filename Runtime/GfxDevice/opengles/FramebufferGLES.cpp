// Framebuffer objects of the OpenGL ES device: one per distinct attachment
// setup, kept by a key of the attached GL objects and reused, status checks,
// discards of what a store action drops, and the fall-back to the back buffer
// when an active render surface goes away.
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
    typedef void(GL_APIENTRY* FramebufferTexture2DFn)(GLenum, GLenum, GLenum, GLuint, GLint);
    typedef void(GL_APIENTRY* FramebufferRenderbufferFn)(GLenum, GLenum, GLenum, GLuint);
    typedef void(GL_APIENTRY* FramebufferLayerFn)(GLenum, GLenum, GLuint, GLint, GLint);
    typedef void(GL_APIENTRY* GetAttachmentFn)(GLenum, GLenum, GLenum, GLint*);

    const char* StatusName(GLenum status)
    {
        switch (status)
        {
            case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
            case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
            case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
            case 0x8CDA: return "INCOMPLETE_FORMATS";
            case 0x8CDB: return "INCOMPLETE_DRAW_BUFFER";
            case 0x8CDC: return "INCOMPLETE_READ_BUFFER";
            case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
            case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
            default: return "unknown error";
        }
    }

    bool IsPlaceholder(const GfxRenderSurface* s) { return !s || (s->flags & kSurfaceNoPlatformObject) != 0; }
}

bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& o) const
{
    if (colorCount != o.colorCount)
        return colorCount < o.colorCount;
    for (uint32_t i = 0; i < colorCount && i < 8; ++i)
    {
        if (textures[i] != o.textures[i])
            return textures[i] < o.textures[i];
        if (renderbuffers[i] != o.renderbuffers[i])
            return renderbuffers[i] < o.renderbuffers[i];
    }
    if (hasDepth != o.hasDepth)
        return hasDepth < o.hasDepth;
    if (hasDepth)
    {
        if (depthRenderbuffer != o.depthRenderbuffer)
            return depthRenderbuffer < o.depthRenderbuffer;
        if (depthTexture != o.depthTexture)
            return depthTexture < o.depthTexture;
        if (stencilRenderbuffer != o.stencilRenderbuffer)
            return stencilRenderbuffer < o.stencilRenderbuffer;
    }
    if (mipLevel != o.mipLevel)
        return mipLevel < o.mipLevel;
    if (slice != o.slice)
        return slice < o.slice;
    return face < o.face;
}

bool FramebufferKeyGLES::Mentions(uint32_t texture, uint32_t renderbuffer) const
{
    for (uint32_t i = 0; i < colorCount && i < 8; ++i)
        if ((texture && textures[i] == texture) || (renderbuffer && renderbuffers[i] == renderbuffer))
            return true;
    return hasDepth && ((texture && depthTexture == texture) || (renderbuffer && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer)));
}

FramebufferKeyGLES MakeFramebufferKey(const RenderTargetSetup& setup)
{
    FramebufferKeyGLES key;
    const int count = std::clamp(setup.colorCount, 0, 8);
    key.colorCount = static_cast<uint32_t>(count);
    if (count == 1 && IsPlaceholder(setup.color[0]))
        key.colorCount = 0;
    for (uint32_t i = 0; i < key.colorCount; ++i)
        if (const GfxRenderSurfaceGLES* s = static_cast<const GfxRenderSurfaceGLES*>(setup.color[i]))
        {
            key.textures[i] = s->textureID;
            key.renderbuffers[i] = s->renderbuffer;
        }
    if (const GfxRenderSurfaceGLES* d = static_cast<const GfxRenderSurfaceGLES*>(setup.depth); d && !IsPlaceholder(d))
    {
        key.hasDepth = 1;
        key.depthTexture = d->textureID;
        key.depthRenderbuffer = d->renderbuffer;
        key.stencilRenderbuffer = 0;
    }
    key.mipLevel = setup.mipLevel;
    key.slice = setup.depthSlice;
    key.face = setup.cubemapFace;
    return key;
}

bool CheckFramebufferStatusGLES(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t framebuffer, bool report)
{
    const uint32_t previous = state.GetFramebufferBinding(0);
    state.BindFramebuffer(0, framebuffer);
    const GLenum status = gl.Fn<GLenum(GL_APIENTRY*)(GLenum)>(kGL_glCheckFramebufferStatus)(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE && report)
    {
        core::string text = FormatString("Framebuffer fail: %s\nDetailed description:\n", StatusName(status));
        auto attachment = [&](GLenum point, const char* label) {
            GLint type = GL_NONE, name = 0;
            gl.Fn<GetAttachmentFn>(kGL_glGetFramebufferAttachmentParameteriv)(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            if (type == GL_NONE)
                return;
            gl.Fn<GetAttachmentFn>(kGL_glGetFramebufferAttachmentParameteriv)(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
            const char* kind = type == GL_RENDERBUFFER ? "GL_RENDERBUFFER" : type == GL_TEXTURE ? "GL_TEXTURE" : "GL_NONE";
            text += FormatString("%s Type:%s Value:%d\n", label, kind, name);
        };
        for (int i = 0; i < std::max(GetGfxDeviceCaps().maxMRTs, 1); ++i)
        {
            const core::string label = FormatString("GL_COLOR_ATTACHMENT%d", i);
            attachment(GL_COLOR_ATTACHMENT0 + i, label.c_str());
        }
        attachment(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT");
        attachment(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT");
        ErrorString(text.c_str());
    }
    state.BindFramebuffer(0, previous);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

// ---------------------------------------------------------------- the device's framebuffers

uint32_t GfxDeviceGLES::FramebufferForTargets(const RenderTargetSetup& setup)
{
    const GfxRenderSurfaceGLES* color0 = static_cast<const GfxRenderSurfaceGLES*>(setup.color[0]);
    if ((color0 && color0->backBuffer) || (!color0 && (!setup.depth || setup.depth->backBuffer)))
        return m_BackBufferFramebuffer;
    const FramebufferKeyGLES key = MakeFramebufferKey(setup);
    auto it = m_Framebuffers.find(key);
    if (it != m_Framebuffers.end())
        return it->second;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    uint32_t fb = 0;
    m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenFramebuffers)(1, &fb);
    const uint32_t previous = m_State.GetFramebufferBinding(0);
    m_State.BindFramebuffer(0, fb);
    const GLenum target = m_GL.Tables().FramebufferTarget(0);
    auto attachTexture = [&](GLenum attachment, const GLTextureGLES& t, int samples) {
        int level = setup.mipLevel;
        if (level != 0 && GetContextLevel() == 1 && !m_GL.HasExtension("GL_OES_fbo_render_mipmap"))
        {
            WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
            level = 0;
        }
        if (t.dim == kTexDim3D || t.dim == kTexDim2DArray)
            m_GL.Fn<FramebufferLayerFn>(kGL_glFramebufferTextureLayer)(target, attachment, t.name, level, std::max(setup.depthSlice, 0));
        else if (t.dim == kTexDimCUBE)
            m_GL.Fn<FramebufferTexture2DFn>(kGL_glFramebufferTexture2D)(target, attachment,
                                                                      GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(setup.cubemapFace, 0, 5), t.name, level);
        else if (samples > 1 && caps.hasMultisampledRenderToTexture && m_GL.Entry(kGL_glFramebufferTexture2DMultisample))
            m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei)>(kGL_glFramebufferTexture2DMultisample)(
                target, attachment, GL_TEXTURE_2D, t.name, level, samples);
        else
            m_GL.Fn<FramebufferTexture2DFn>(kGL_glFramebufferTexture2D)(target, attachment, GL_TEXTURE_2D, t.name, level);
    };
    GLenum drawBuffers[8];
    const int count = static_cast<int>(key.colorCount);
    for (int i = 0; i < count; ++i)
    {
        const GfxRenderSurfaceGLES* s = static_cast<const GfxRenderSurfaceGLES*>(setup.color[i]);
        drawBuffers[i] = GL_NONE;
        if (IsPlaceholder(s))
            continue;
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        const GLTextureGLES* t = s->textureID ? FindTexture(s->textureID) : nullptr;
        if (t && t->name)
            attachTexture(GL_COLOR_ATTACHMENT0 + i, *t, s->samples);
        else
            m_GL.Fn<FramebufferRenderbufferFn>(kGL_glFramebufferRenderbuffer)(target, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, s->renderbuffer);
    }
    if (key.hasDepth)
    {
        const GfxRenderSurfaceGLES* d = static_cast<const GfxRenderSurfaceGLES*>(setup.depth);
        const bool stencil = caps.hasStencil && (d->internalFormat == GL_DEPTH24_STENCIL8 || d->internalFormat == GL_DEPTH32F_STENCIL8);
        const GLTextureGLES* t = d->textureID ? FindTexture(d->textureID) : nullptr;
        if (t && t->name)
        {
            m_GL.Fn<FramebufferTexture2DFn>(kGL_glFramebufferTexture2D)(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t->name, 0);
            m_GL.Fn<FramebufferTexture2DFn>(kGL_glFramebufferTexture2D)(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, stencil ? t->name : 0, 0);
        }
        else
        {
            m_GL.Fn<FramebufferRenderbufferFn>(kGL_glFramebufferRenderbuffer)(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->renderbuffer);
            m_GL.Fn<FramebufferRenderbufferFn>(kGL_glFramebufferRenderbuffer)(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? d->renderbuffer : 0);
        }
    }
    if (count > 0 && GetContextLevel() != 1)
        m_State.SetDrawBuffers(count, drawBuffers);
    else if (count == 0 && GetContextLevel() != 1)
    {
        const uint32_t none = GL_NONE;
        m_State.SetDrawBuffers(1, &none);
    }
    CheckFramebufferStatusGLES(m_GL, m_State, fb, true);
    m_State.BindFramebuffer(0, previous);
    m_Framebuffers.emplace(key, fb);
    return fb;
}

void GfxDeviceGLES::DiscardAttachments(uint32_t colorMask, bool depth)
{
    if (!m_GL.Entry(kGL_glInvalidateFramebuffer) || GetContextLevel() == 1)
        return;
    const bool defaultFramebuffer = m_BoundFramebuffer == 0;
    GLenum list[10];
    int n = 0;
    for (int i = 0; i < 8; ++i)
        if (colorMask & (1u << i))
        {
            list[n++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
            if (defaultFramebuffer)
                break;
        }
    if (depth)
    {
        list[n++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        list[n++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    if (n)
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLsizei, const GLenum*)>(kGL_glInvalidateFramebuffer)(GL_FRAMEBUFFER, n, list);
}

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    // What the outgoing targets were told to drop at store is discarded before they are left.
    uint32_t discardMask = 0;
    for (int i = 0; i < std::clamp(m_Targets.colorCount, 0, 8); ++i)
        if (GfxRenderSurfaceGLES* s = static_cast<GfxRenderSurfaceGLES*>(m_Targets.color[i]); s && s->discardAtStore)
        {
            discardMask |= 1u << i;
            s->discardAtStore = false;
        }
    GfxRenderSurfaceGLES* depth = static_cast<GfxRenderSurfaceGLES*>(m_Targets.depth);
    const bool discardDepth = depth && depth->discardAtStore;
    if (discardDepth)
        depth->discardAtStore = false;
    if ((discardMask || discardDepth) && m_BoundFramebuffer != kGLNameInvalid)
        DiscardAttachments(discardMask, discardDepth);
    const bool changed = (MakeFramebufferKey(setup) < MakeFramebufferKey(m_Targets)) || (MakeFramebufferKey(m_Targets) < MakeFramebufferKey(setup)) ||
                         FramebufferForTargets(setup) != FramebufferForTargets(m_Targets) || (setup.flags & 0x10);
    if (changed)
        ++m_FrameStats.renderTargetSwitches;
    m_Targets = setup;
    m_BoundFramebuffer = kGLNameInvalid;
    BindActiveFramebuffer();
    const GfxRenderSurface* c = setup.color[0] ? setup.color[0] : setup.depth ? setup.depth : &m_BackColor;
    RectInt full;
    full.width = c->width;
    full.height = c->height;
    SetViewport(full);
}

void GfxDeviceGLES::BindActiveFramebuffer()
{
    const uint32_t fb = FramebufferForTargets(m_Targets);
    m_State.BindFramebuffer(0, fb);
    m_BoundFramebuffer = fb;
}

void GfxDeviceGLES::DiscardContents(GfxRenderSurface*& surface)
{
    if (!surface)
        return;
    // Dropped when the targets change (where the driver can invalidate), cleared when next bound.
    static_cast<GfxRenderSurfaceGLES*>(surface)->discardAtStore = GetContextLevel() != 1 && m_GL.Entry(kGL_glInvalidateFramebuffer) != nullptr;
    surface->loadAction = 2;
}

void GfxDeviceGLES::SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int action, uint32_t)
{
    if (surface)
        surface->storeAction = static_cast<uint8_t>(action);
}

void GfxDeviceGLES::ForgetFramebuffersOf(GfxRenderSurfaceGLES* s)
{
    const uint32_t texture = s->textureID, renderbuffer = s->renderbuffer;
    bool boundDeleted = false;
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (it->first.Mentions(texture, renderbuffer))
        {
            if (m_State.GetFramebufferBinding(0) == it->second || m_State.GetFramebufferBinding(1) == it->second)
                boundDeleted = true;
            uint32_t name = it->second;
            m_State.DeleteFramebuffer(name, m_BackBufferFramebuffer);
            it = m_Framebuffers.erase(it);
        }
        else
            ++it;
    }
    if (boundDeleted)
        m_BoundFramebuffer = kGLNameInvalid;
    // The active targets fall back to the back buffer when they lose a surface.
    bool active = m_Targets.depth == s;
    for (int i = 0; i < 8; ++i)
        active = active || m_Targets.color[i] == s;
    if (active)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        m_Targets = RenderTargetSetup();
        m_BoundFramebuffer = kGLNameInvalid;
        BindActiveFramebuffer();
    }
}

size_t GfxDeviceGLES::FramebufferCount() const { return m_Framebuffers.size(); }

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

    // Such a surface can hold a slot in a setup but has no GL object to attach.
    bool IsPlaceholder(const GfxRenderSurface* s) { return !s || (s->flags & kSurfaceNoPlatformObject) != 0; }
}

// Orders the framebuffer map, where two keys match when neither is less. Every field that changes
// what gets attached has to take part, or two different setups would share one framebuffer. Colour
// entries past colorCount are not compared.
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
    // Without depth the depth names carry no meaning, so they must not make two keys differ.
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

// A name of 0 means that kind of object is not being asked about; it never matches the zeros
// stored for attachments of the other kind.
bool FramebufferKeyGLES::Mentions(uint32_t texture, uint32_t renderbuffer) const
{
    for (uint32_t i = 0; i < colorCount && i < 8; ++i)
        if ((texture && textures[i] == texture) || (renderbuffer && renderbuffers[i] == renderbuffer))
            return true;
    return hasDepth && ((texture && depthTexture == texture) || (renderbuffer && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer)));
}

// Reduces a setup to the GL names and the level, slice and face it renders to, so different
// surface records over the same GL objects share a framebuffer.
FramebufferKeyGLES MakeFramebufferKey(const RenderTargetSetup& setup)
{
    FramebufferKeyGLES key;
    const int count = std::clamp(setup.colorCount, 0, 8);
    key.colorCount = static_cast<uint32_t>(count);
    // A lone placeholder is the same as having no colour, which makes the setup depth-only. Among
    // several colours a placeholder keeps its slot, so the others stay at their index.
    if (count == 1 && IsPlaceholder(setup.color[0]))
        key.colorCount = 0;
    for (uint32_t i = 0; i < key.colorCount; ++i)
        if (const GfxRenderSurfaceGLES* s = static_cast<const GfxRenderSurfaceGLES*>(setup.color[i]))
        {
            key.textures[i] = s->textureID;
            key.renderbuffers[i] = s->renderbuffer;
        }
    // Stencil comes from the same object as depth when the framebuffer is built, so no separate
    // stencil name is recorded.
    if (const GfxRenderSurfaceGLES* d = static_cast<const GfxRenderSurfaceGLES*>(setup.depth); d && !IsPlaceholder(d))
    {
        key.hasDepth = 1;
        key.depthTexture = d->textureID;
        key.depthRenderbuffer = d->renderbuffer;
        key.stencilRenderbuffer = 0;
    }
    // These are stored as asked for, before the clamping done when attaching. Faces -1 and 0
    // therefore make two keys, though a cube map gets face 0 attached for both.
    key.mipLevel = setup.mipLevel;
    key.slice = setup.depthSlice;
    key.face = setup.cubemapFace;
    return key;
}

// The status query works on the bound framebuffer, so the one to check is bound for the duration
// and the earlier binding is put back at the end. With report set, a failure is logged with the
// kind and name of each attached object.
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
            // Empty attachment points are left out of the report.
            if (type == GL_NONE)
                return;
            gl.Fn<GetAttachmentFn>(kGL_glGetFramebufferAttachmentParameteriv)(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
            const char* kind = type == GL_RENDERBUFFER ? "GL_RENDERBUFFER" : type == GL_TEXTURE ? "GL_TEXTURE" : "GL_NONE";
            text += FormatString("%s Type:%s Value:%d\n", label, kind, name);
        };
        // Colour point 0 is listed even when the caps give no render target count.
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
    // The first colour surface decides. If it belongs to the back buffer, so does the whole setup,
    // whatever the depth; without one, the depth surface decides, and no surface at all also means
    // the back buffer.
    const GfxRenderSurfaceGLES* color0 = static_cast<const GfxRenderSurfaceGLES*>(setup.color[0]);
    if ((color0 && color0->backBuffer) || (!color0 && (!setup.depth || setup.depth->backBuffer)))
        return m_BackBufferFramebuffer;
    const FramebufferKeyGLES key = MakeFramebufferKey(setup);
    // A hit costs no GL call. This relies on ForgetFramebuffersOf dropping entries when their
    // surfaces go away, because GL may give a deleted name to a new object and an old entry would
    // then match it.
    auto it = m_Framebuffers.find(key);
    if (it != m_Framebuffers.end())
        return it->second;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    uint32_t fb = 0;
    m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenFramebuffers)(1, &fb);
    // Targets are looked up before they are bound for drawing, so building a framebuffer must not
    // disturb the current binding; it is restored at the end.
    const uint32_t previous = m_State.GetFramebufferBinding(0);
    m_State.BindFramebuffer(0, fb);
    const GLenum target = m_GL.Tables().FramebufferTarget(0);
    // The texture's dimension picks the entry point: one layer of a 3D or array texture, one face
    // of a cube map, or a plain 2D level. Multisampled rendering into a 2D texture needs both the
    // cap and the entry point, and otherwise falls back to the plain attachment.
    auto attachTexture = [&](GLenum attachment, const GLTextureGLES& t, int samples) {
        int level = setup.mipLevel;
        // At context level 1, other mip levels need the extension. Without it level 0 is attached
        // and a warning logged.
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
        // GL ES accepts only GL_NONE or the attachment of the same index in each position. Three
        // colours with a placeholder in the middle give attachment 0, GL_NONE, attachment 2.
        drawBuffers[i] = GL_NONE;
        if (IsPlaceholder(s))
            continue;
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        // A texture that has a GL name is preferred; the renderbuffer serves surfaces without one.
        const GLTextureGLES* t = s->textureID ? FindTexture(s->textureID) : nullptr;
        if (t && t->name)
            attachTexture(GL_COLOR_ATTACHMENT0 + i, *t, s->samples);
        else
            m_GL.Fn<FramebufferRenderbufferFn>(kGL_glFramebufferRenderbuffer)(target, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, s->renderbuffer);
    }
    if (key.hasDepth)
    {
        const GfxRenderSurfaceGLES* d = static_cast<const GfxRenderSurfaceGLES*>(setup.depth);
        // Only the two packed formats carry stencil bits. For other formats the stencil point is
        // given name 0, which leaves it empty.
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
    // The draw buffer list is stored in the framebuffer object, so setting it once here, while the
    // new one is bound, is enough. Context level 1 does without the call.
    if (count > 0 && GetContextLevel() != 1)
        m_State.SetDrawBuffers(count, drawBuffers);
    else if (count == 0 && GetContextLevel() != 1)
    {
        // A new framebuffer draws to colour attachment 0 by default, which is empty in a
        // depth-only setup.
        const uint32_t none = GL_NONE;
        m_State.SetDrawBuffers(1, &none);
    }
    // A framebuffer whose attachments all carry one debug label gets it too.
    if (caps.hasDebugLabel)
    {
        char label[128] = {}, other[128];
        bool first = true, same = true;
        auto compare = [&](const GfxRenderSurfaceGLES* s) {
            const GLTextureGLES* t = s->textureID ? FindTexture(s->textureID) : nullptr;
            int length = 0;
            other[0] = 0;
            if (t && t->name)
                m_GL.GetObjectLabel(kGLObjectTexture, t->name, sizeof(other), &length, other);
            else
                m_GL.GetObjectLabel(kGLObjectRenderbuffer, s->renderbuffer, sizeof(other), &length, other);
            // Keeps strcmp and strlen inside the array even if the label was not terminated.
            other[sizeof(other) - 1] = 0;
            // The first attachment's label is the reference that the later ones are compared with.
            if (first)
                std::memcpy(label, other, sizeof(label));
            same = same && std::strcmp(label, other) == 0;
            first = false;
        };
        for (int i = 0; i < count; ++i)
            if (!IsPlaceholder(setup.color[i]))
                compare(static_cast<const GfxRenderSurfaceGLES*>(setup.color[i]));
        if (key.hasDepth)
            compare(static_cast<const GfxRenderSurfaceGLES*>(setup.depth));
        // If nothing was compared, or the shared label is empty, the framebuffer stays unnamed.
        if (!first && same && label[0])
            m_GL.SetObjectLabel(kGLObjectFramebuffer, fb, static_cast<int>(std::strlen(label)), label);
    }
    // The result only feeds the log. An incomplete framebuffer is cached like any other, so its
    // failure is reported when it is built and not at each switch to it.
    CheckFramebufferStatusGLES(m_GL, m_State, fb, true);
    m_State.BindFramebuffer(0, previous);
    m_Framebuffers.emplace(key, fb);
    return fb;
}

// Tells the driver that these contents need not be kept. It acts on whatever GL has bound, which
// has to be m_BoundFramebuffer, since that decides which names are used.
void GfxDeviceGLES::DiscardAttachments(uint32_t colorMask, bool depth)
{
    if (!GetGfxDeviceCaps().hasInvalidateFramebuffer || !m_GL.Entry(kGL_glInvalidateFramebuffer))
        return;
    // Framebuffer 0 takes the names GL_COLOR, GL_DEPTH and GL_STENCIL, while framebuffer objects
    // take attachment points. The test is on 0 and not on the back buffer, which may itself be a
    // framebuffer object.
    const bool defaultFramebuffer = m_BoundFramebuffer == 0;
    // Room for 8 colours plus depth and stencil.
    GLenum list[10];
    int n = 0;
    for (int i = 0; i < 8; ++i)
        if (colorMask & (1u << i))
        {
            list[n++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
            // The default framebuffer has a single colour name, so one entry covers it.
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

// ---------------------------------------------------------------- pending and current targets

namespace
{
    bool SameAttachments(const RenderTargetSetup& a, const RenderTargetSetup& b)
    {
        const FramebufferKeyGLES ka = MakeFramebufferKey(a), kb = MakeFramebufferKey(b);
        // Keys are equal when neither sorts before the other.
        if (ka < kb || kb < ka)
            return false;
        // Back-buffer and surface records may share GL names of 0: the records decide.
        for (int i = 0; i < 8; ++i)
            if (i < a.colorCount && a.color[i] != b.color[i])
                return false;
        return a.colorCount == b.colorCount && a.depth == b.depth;
    }

    // Compares surface records by address, unlike the key's Mentions, which compares GL names. The
    // surface must not be null, or a setup without depth would match it.
    bool SetupMentions(const RenderTargetSetup& setup, const GfxRenderSurface* surface)
    {
        for (int i = 0; i < std::clamp(setup.colorCount, 0, 8); ++i)
            if (setup.color[i] == surface)
                return true;
        return setup.depth == surface;
    }
}

// Refers to the device's own surface records, so the result must not outlive the device.
RenderTargetSetup GfxDeviceGLES::BackBufferSetup()
{
    RenderTargetSetup setup;
    setup.color[0] = &m_BackColor;
    setup.colorCount = 1;
    setup.depth = &m_BackDepth;
    setup.cubemapFace = -1;
    return setup;
}

// Records what the next draw should render into; the framebuffer is bound later by BindPending.
// Several switches without a draw between them therefore cost no binding of the skipped targets.
void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& requested)
{
    RenderTargetSetup setup = requested;
    setup.colorCount = std::clamp(setup.colorCount, 0, 8);
    // No surface at all is the back buffer; a missing colour entry stands for the back buffer's.
    if (setup.colorCount == 0 && !setup.depth)
    {
        const RenderTargetSetup back = BackBufferSetup();
        std::memcpy(setup.color, back.color, sizeof(setup.color));
        setup.colorCount = back.colorCount;
        setup.depth = back.depth;
    }
    for (int i = 0; i < setup.colorCount; ++i)
        if (!setup.color[i])
            setup.color[i] = &m_BackColor;
    // Compared with what was last asked for: that is what the next draw renders into.
    if (!(setup.flags & 0x10) && m_PendingValid && SameAttachments(setup, m_Targets))
        return;
    // Reached only for a real change, or when bit 0x10 of the flags skips the comparison. A
    // repeated request has returned by now, so its load actions are not recorded.
    ++m_FrameStats.renderTargetSwitches;
    // A load action of 2 (contents not needed) is carried out when the surfaces are next bound.
    for (int i = 0; i < setup.colorCount; ++i)
        if (setup.colorLoadAction[i] == 2)
            setup.color[i]->loadAction = 2;
    if (setup.depth && setup.depthLoadAction == 2)
        setup.depth->loadAction = 2;
    SetPendingTargets(setup);
}

// Finishes with the outgoing targets, then stores the new ones as pending. m_Targets is what was
// asked for and m_CurrentTargets what was last bound; they differ until BindPending runs.
void GfxDeviceGLES::SetPendingTargets(const RenderTargetSetup& setup)
{
    // What the outgoing targets were told to drop at store is discarded before they are left.
    if (m_CurrentValid)
    {
        uint32_t discardMask = 0;
        for (int i = 0; i < std::clamp(m_CurrentTargets.colorCount, 0, 8); ++i)
            if (GfxRenderSurfaceGLES* s = static_cast<GfxRenderSurfaceGLES*>(m_CurrentTargets.color[i]); s && s->discardAtStore)
            {
                // The flag is cleared as it is collected, so one request leads to one discard.
                discardMask |= 1u << i;
                s->discardAtStore = false;
            }
        GfxRenderSurfaceGLES* depth = static_cast<GfxRenderSurfaceGLES*>(m_CurrentTargets.depth);
        const bool discardDepth = depth && depth->discardAtStore;
        if (discardDepth)
            depth->discardAtStore = false;
        if (discardMask || discardDepth)
        {
            // A readback or resolve may have left another framebuffer bound, and the discard would
            // then hit the wrong contents.
            m_State.BindFramebuffer(0, m_BoundFramebuffer);
            DiscardAttachments(discardMask, discardDepth);
        }
    }
    m_Targets = setup;
    m_PendingValid = true;
    m_TargetsDirty = true;
    // New targets reset viewport and scissor to the full size of the first colour surface, or of
    // the depth surface if there is no colour. A caller that wants a smaller area has to set it
    // after the targets.
    const GfxRenderSurface* c = setup.color[0] ? setup.color[0] : setup.depth ? setup.depth : &m_BackColor;
    RectInt full;
    full.width = c->width;
    full.height = c->height;
    m_PendingViewport = m_PendingScissor = m_Viewport = m_Scissor = full;
    // May build the framebuffer, but does not leave it bound.
    m_PendingFramebuffer = FramebufferForTargets(setup);
}

// BindPending returns without binding when the targets have not changed, so the bind after it is
// still needed. It has to come second, because BindPending may change m_BoundFramebuffer.
void GfxDeviceGLES::BindActiveFramebuffer()
{
    BindPending();
    // Readbacks and resolves bind framebuffers of their own; drawing goes back to the current one.
    m_State.BindFramebuffer(0, m_BoundFramebuffer);
}

// Makes the pending targets current: binds them, sends viewport and scissor, generates mip levels
// for the surfaces just left, then carries out the load actions. When nothing is dirty, it stops
// after the back buffer check.
void GfxDeviceGLES::BindPending()
{
    // Outside a frame (script code's GL calls from Update) the back buffer may be one the shell
    // made after the targets were last set: they follow it, as a null target does inside a frame.
    if (!m_InsideFrame)
    {
        // SyncBackBuffer may replace the name, so the old one is kept to tell whether the pending
        // targets were the back buffer. Targets on a render texture are left as they are.
        const uint32_t before = m_BackBufferFramebuffer;
        SyncBackBuffer();
        if (m_PendingFramebuffer == before && m_BackBufferFramebuffer != before)
            SetRenderTargetsPreset(0, false);
    }
    if (!m_TargetsDirty)
        return;
    m_TargetsDirty = false;
    m_CurrentTargets = m_Targets;
    m_BoundFramebuffer = m_PendingFramebuffer;
    m_CurrentValid = true;
    m_State.BindFramebuffer(0, m_BoundFramebuffer);
    ApplyViewport();
    ApplyScissor();
    // Surfaces rendered into before these targets get their mip levels now.
    for (GfxRenderSurfaceGLES* s : m_PendingMipmaps)
        if (const GLTextureGLES* t = FindTexture(s->textureID); t && t->name)
        {
            m_State.BindTextureToUnit(0, t->name, t->dim);
            m_GL.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glGenerateMipmap)(m_GL.Tables().TextureTarget(t->dim));
        }
    // Emptied before the new targets are queued below, so that their mip levels wait until they
    // have been rendered into and the next targets are bound.
    m_PendingMipmaps.clear();

    GfxRenderSurfaceGLES* depth = static_cast<GfxRenderSurfaceGLES*>(m_Targets.depth);
    // The load action is read, then reset to 0, so it applies to one bind and a later return to
    // the surface keeps its contents.
    const bool clearDepth = depth && depth->loadAction == 2;
    if (depth)
        depth->loadAction = 0;
    uint32_t clearColors = 0;
    for (int i = 0; i < std::clamp(m_Targets.colorCount, 0, 8); ++i)
    {
        GfxRenderSurfaceGLES* s = static_cast<GfxRenderSurfaceGLES*>(m_Targets.color[i]);
        if (!s)
            continue;
        if (s->loadAction == 2)
            clearColors |= 1u << i;
        s->loadAction = 0;
        // A surface is queued only if both bits of 0x82 are set. The search keeps one that fills
        // two colour slots from being queued twice.
        if ((s->flags & 0x82) == 0x82 && std::find(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), s) == m_PendingMipmaps.end())
            m_PendingMipmaps.push_back(s);
    }
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The discard has to come before the clear below, since the other order would throw away the
    // cleared contents.
    if (caps.discardOnBind && (clearColors || clearDepth))
        DiscardAttachments(clearColors, clearDepth);
    // Only colour 0 and depth can trigger the clear; load actions of the other colours count for
    // the discard alone. The values are opaque black, depth 1 and stencil 0.
    if (caps.clearOnBind && ((clearColors & 1) || clearDepth))
        ClearTargets(((clearColors & 1) ? kGfxClearColor : 0u) | (clearDepth ? uint32_t(kGfxClearDepth | kGfxClearStencil) : 0u), ColorRGBAf(0, 0, 0, 1),
                     1.0f, 0);
}

// Skips the GL call when the rectangle is the one last sent. That holds only while GL's viewport
// is changed through here; otherwise the known flag has to be reset, as ForgetBoundTargets does.
void GfxDeviceGLES::ApplyViewport()
{
    if (m_AppliedViewportKnown && m_AppliedViewport == m_PendingViewport)
        return;
    m_AppliedViewport = m_PendingViewport;
    m_AppliedViewportKnown = true;
    m_GL.Fn<void(GL_APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>(kGL_glViewport)(m_AppliedViewport.x, m_AppliedViewport.y, m_AppliedViewport.width,
                                                                                m_AppliedViewport.height);
}

// Works like ApplyViewport and sets only the rectangle; it does not turn the scissor test on or
// off.
void GfxDeviceGLES::ApplyScissor()
{
    if (m_AppliedScissorKnown && m_AppliedScissor == m_PendingScissor)
        return;
    m_AppliedScissor = m_PendingScissor;
    m_AppliedScissorKnown = true;
    m_GL.Fn<void(GL_APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>(kGL_glScissor)(m_AppliedScissor.x, m_AppliedScissor.y, m_AppliedScissor.width,
                                                                               m_AppliedScissor.height);
}

// Makes the next BindPending bind the framebuffer again and resend both rectangles, even if the
// same values were sent before. The requested targets themselves are kept.
void GfxDeviceGLES::ForgetBoundTargets()
{
    m_TargetsDirty = true;
    m_AppliedViewportKnown = m_AppliedScissorKnown = false;
}

void GfxDeviceGLES::DiscardContents(GfxRenderSurface*& surface)
{
    if (!surface)
        return;
    // Dropped when the targets change (where the driver can invalidate), cleared when next bound.
    bool pending = !surface->colorSurface && m_Targets.depth == surface;
    // A depth surface is looked for only in the depth slot, and a colour surface only in the
    // colour slots; for depth this loop does not run.
    for (int i = 0; surface->colorSurface && i < std::clamp(m_Targets.colorCount, 0, 8); ++i)
        pending = pending || m_Targets.color[i] == surface;
    if (pending && GetGfxDeviceCaps().hasInvalidateFramebuffer)
        static_cast<GfxRenderSurfaceGLES*>(surface)->discardAtStore = true;
    // Set even for a surface that is not a target now. BindPending acts on it the next time the
    // surface is bound.
    surface->loadAction = 2;
}

// Only stores the action, cut to 8 bits; no GL call is made.
void GfxDeviceGLES::SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int action, uint32_t)
{
    if (surface)
        surface->storeAction = static_cast<uint8_t>(action);
}

// Deletes each cached framebuffer that has one of the objects attached. Names of 0 in the lists
// match nothing, so callers may pass them for objects a surface lacks.
void GfxDeviceGLES::DeleteFramebuffersUsing(const std::vector<uint32_t>& textures, const std::vector<uint32_t>& renderbuffers)
{
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        bool uses = false;
        for (uint32_t t : textures)
            uses = uses || it->first.Mentions(t, 0);
        for (uint32_t r : renderbuffers)
            uses = uses || it->first.Mentions(0, r);
        if (uses)
        {
            // Bindings of a deleted framebuffer fall back to the back buffer's.
            uint32_t name = it->second;
            m_State.DeleteFramebuffer(name, m_BackBufferFramebuffer);
            // Erasing returns the next entry, so the iterator is advanced separately only when
            // nothing was erased.
            it = m_Framebuffers.erase(it);
        }
        else
            ++it;
    }
}

// Has to run while the surface record is still alive, before its memory goes. It removes the
// surface from the framebuffer cache, the mip queue and both target setups.
void GfxDeviceGLES::ForgetFramebuffersOf(GfxRenderSurfaceGLES* s, bool lastHolder)
{
    // The renderbuffer of an alias that is not the last holder still serves the others, and so
    // do the framebuffers built on it.
    const uint32_t texture = s->textureID, renderbuffer = lastHolder ? s->renderbuffer : 0;
    DeleteFramebuffersUsing({texture}, {renderbuffer});
    // Framebuffers of other contexts can only be deleted while those are current.
    for (auto& entry : m_Contexts)
        if (entry.second.get() != m_CurrentContext)
        {
            // The names are left with each other context as a list of what it still has to forget.
            if (texture)
                entry.second->forgottenTextures.push_back(texture);
            if (renderbuffer)
                entry.second->forgottenRenderbuffers.push_back(renderbuffer);
        }
    // BindPending reads every surface in this queue, so a destroyed one must not stay in it.
    m_PendingMipmaps.erase(std::remove(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), s), m_PendingMipmaps.end());
    if (SetupMentions(m_Targets, s))
    {
        m_PendingValid = false;
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    }
    if (SetupMentions(m_CurrentTargets, s))
        m_CurrentValid = false;
    // Neither setup may keep the surface: the current one becomes the back buffer (what GL now has bound),
    // and a pending one that lost it is replaced by the back buffer.
    if (!m_CurrentValid)
    {
        // The current setup is repaired first, because SetPendingTargets below walks its surfaces
        // to look for discards and would otherwise touch the one going away.
        m_CurrentTargets = BackBufferSetup();
        m_BoundFramebuffer = m_BackBufferFramebuffer;
        m_State.BindFramebuffer(0, m_BoundFramebuffer);
        m_CurrentValid = true;
        // GL now has the back buffer bound, so pending targets that are still valid must be bound
        // again before the next draw.
        m_TargetsDirty = true;
    }
    // SetPendingTargets marks the pending setup valid again.
    if (!m_PendingValid)
        SetPendingTargets(BackBufferSetup());
}

// Counts the framebuffers built by FramebufferForTargets and still cached; the back buffer's is
// not among them.
size_t GfxDeviceGLES::FramebufferCount() const { return m_Framebuffers.size(); }

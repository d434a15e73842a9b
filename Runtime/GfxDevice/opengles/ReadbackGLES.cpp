// Readback, resolves, grabs and the texture copy program of the OpenGL ES device.
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/CopyProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
    // GL functions are fetched from m_GL by index and cast at the call, so the compiler can't
    // check these signatures against the real entry points; they must match the GL prototypes
    // parameter by parameter.
    typedef void(GL_APIENTRY* ReadPixelsFn)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    typedef void(GL_APIENTRY* BlitFn)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

    // Doubles as the list of formats ReadbackImage accepts: 0 makes it return false before any GL
    // call. The size also gives the destination offset and the tight-row test, so a format added
    // here has to be handled by the read paths too.
    int ReadbackBytesPerPixel(int format)
    {
        switch (format)
        {
            case kTexFormatAlpha8: return 1;
            case kTexFormatRGB24: return 3;
            case kTexFormatRGBA32: case kTexFormatARGB32: return 4;
            case kTexFormatARGBFloat: return 16;
            case kTexFormatRGB565: return 2;
            case kTexFormatRGBAHalf: return 8;
            case kTexFormatRGBAFloat: return 16;
            default: return 0;
        }
    }

    // The core and the OES half float enums have different values, and a driver may report either
    // one, so both count as half.
    bool IsHalfType(GLenum type) { return type == GL_HALF_FLOAT || type == GL_HALF_FLOAT_OES; }
}

// ---------------------------------------------------------------- temporary resolve targets

void GfxDeviceGLES::ReleaseTemporaryResolve(uint32_t framebuffer, uint32_t renderbuffer, uint32_t previousRead, uint32_t previousDraw)
{
    // In BindFramebuffer, slot 1 is the read binding and slot 0 the draw binding. The caller's
    // pair is restored first, so the temporary is no longer bound when it is deleted.
    m_State.BindFramebuffer(1, previousRead);
    m_State.BindFramebuffer(0, previousDraw);
    // A zero name means no temporary was made, so callers can run this at their end in either case
    // and still get their bindings back.
    if (!framebuffer)
        return;
    m_State.DeleteFramebuffer(framebuffer, m_BackBufferFramebuffer);
    m_GL.Fn<void(GL_APIENTRY*)(GLsizei, const GLuint*)>(kGL_glDeleteRenderbuffers)(1, &renderbuffer);
    // Bound a second time so that the caller's pair is what remains, whatever the deletion did to
    // the bindings.
    m_State.BindFramebuffer(1, previousRead);
    m_State.BindFramebuffer(0, previousDraw);
}

// Returns the new framebuffer and hands back its renderbuffer through the reference; the caller
// owns both and gives them to ReleaseTemporaryResolve. The copy covers the full surface, not just
// the wanted rectangle, so source coordinates stay valid in it.
uint32_t GfxDeviceGLES::ResolveIntoTemporary(uint32_t framebuffer, int width, int height, uint32_t internalFormat, uint32_t& renderbuffer)
{
    // A multisampled source cannot be read: blit it into a single-sampled copy first.
    uint32_t fb = 0;
    m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenRenderbuffers)(1, &renderbuffer);
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindRenderbuffer)(GL_RENDERBUFFER, renderbuffer);
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei)>(kGL_glRenderbufferStorage)(GL_RENDERBUFFER, internalFormat, width, height);
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindRenderbuffer)(GL_RENDERBUFFER, 0);
    m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenFramebuffers)(1, &fb);
    // Bound for drawing before the attachment call, which acts on the framebuffer currently bound
    // to GL_DRAW_FRAMEBUFFER.
    m_State.BindFramebuffer(0, fb);
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLenum, GLuint)>(kGL_glFramebufferRenderbuffer)(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                                             GL_RENDERBUFFER, renderbuffer);
    m_State.BindFramebuffer(1, framebuffer);
    // The source is known here only as a framebuffer name, with no texture whose lastWritten could
    // be passed, so the current write counter stands in for it.
    m_Compute->barriers.Immediate(kBarrierFramebuffer, m_Compute->barriers.WriteCounter());
    // Source and destination rectangles are identical because GL ES rejects a multisample resolve
    // that moves or scales. The color formats must match for the same reason, which is why callers
    // pass the source's internal format.
    m_GL.Fn<BlitFn>(kGL_glBlitFramebuffer)(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The copy becomes the read framebuffer, so a following glReadPixels or glCopyTexSubImage2D
    // takes its pixels from the resolved data without further binding.
    m_State.BindFramebuffer(1, fb);
    return fb;
}

// Can leave the given framebuffer in the read slot, so callers save their bindings beforehand.
bool GfxDeviceGLES::SourceIsMultisampled(uint32_t framebuffer)
{
    const GfxRenderSurface* source = m_Targets.color[0];
    // An offscreen surface is judged by its own record. Samples above 1 without a renderbuffer
    // give false: there is then no separate multisampled storage to resolve.
    if (source && !source->backBuffer)
        return source->samples > 1 && static_cast<const GfxRenderSurfaceGLES*>(source)->renderbuffer != 0;
    if (GetContextLevel() == 1)
        return false;
    m_State.BindFramebuffer(1, framebuffer);
    return m_GL.GetInteger(GL_SAMPLES) > 0;
}

// ---------------------------------------------------------------- readback

bool GfxDeviceGLES::ReadbackImage(void* imageView, int x, int y, int width, int height, int destX, int destY)
{
    ImageView* image = static_cast<ImageView*>(imageView);
    // The destination rectangle must lie inside the image, since the pixels are written through a
    // raw pointer. For a 64 wide image, destX 32 with width 32 passes and destX 33 fails.
    if (!image || !image->IsValid() || width <= 0 || height <= 0 || destX < 0 || destY < 0 || destX + width > image->GetWidth() ||
        destY + height > image->GetHeight())
        return false;
    const int format = image->GetFormat();
    const int bpp = ReadbackBytesPerPixel(format);
    if (bpp == 0)
        return false;
    BindActiveFramebuffer();
    // Saved after BindActiveFramebuffer, so the bindings restored at the end are those of the
    // active targets.
    const uint32_t previousDraw = m_State.GetFramebufferBinding(0), previousRead = m_State.GetFramebufferBinding(1);
    uint32_t source = m_BoundFramebuffer;
    m_State.BindFramebuffer(1, source);
    uint32_t tempFramebuffer = 0, tempRenderbuffer = 0;
    if (GetGfxDeviceCaps().hasMSAARenderTargets && m_GL.Entry(kGL_glBlitFramebuffer) && SourceIsMultisampled(source))
    {
        // With no color target set, the back buffer's surface supplies the size and format. A
        // surface without an internal format is resolved as GL_RGBA8.
        const GfxRenderSurfaceGLES* s = static_cast<const GfxRenderSurfaceGLES*>(m_Targets.color[0] ? m_Targets.color[0] : &m_BackColor);
        tempFramebuffer = ResolveIntoTemporary(source, s->width, s->height, s->internalFormat ? s->internalFormat : GL_RGBA8, tempRenderbuffer);
    }

    const bool es2 = GetContextLevel() == 1;
    GLenum readFormat = GL_RGBA, readType = GL_UNSIGNED_BYTE;
    if (format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat)
        readType = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    // The driver names the pair it reads without conversion; GL_RGBA with bytes is always accepted.
    const GLenum queriedFormat = static_cast<GLenum>(m_GL.GetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT));
    // Both queries describe the framebuffer bound for reading at this moment, so they have to come
    // after the possible resolve into a temporary.
    const GLenum queriedType = static_cast<GLenum>(m_GL.GetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE));
    // Accepts the driver's pair only for RGBA with byte, float or half components. A driver naming
    // GL_RGB with a packed 565 type, for example, ends up with GL_RGBA and bytes.
    if (queriedFormat == GL_RGBA && (queriedType == GL_UNSIGNED_BYTE || queriedType == GL_FLOAT || IsHalfType(queriedType)))
        readFormat = queriedFormat, readType = queriedType;
    else
        readFormat = GL_RGBA, readType = GL_UNSIGNED_BYTE;

    // Widened to 64 bits before multiplying so large images can't overflow int. With 32-byte rows,
    // 4-byte pixels, destX 2 and destY 1, the offset is 32 + 8 = 40 bytes.
    uint8_t* destination = image->GetPixels() + static_cast<int64_t>(destY) * image->GetRowBytes() + static_cast<int64_t>(destX) * bpp;
    const FormatDescGLES& row = m_GL.Tables().FormatRow(std::max(m_GL.Tables().FormatRowForTexture(format, false), 0));
    // Rows are written back to back: reading straight into the image needs it exactly as wide.
    const bool tight = image->GetWidth() == width && image->GetRowBytes() == width * bpp;
    bool direct = false;
    // Reading in place needs the driver's pair to equal the image format's own pair in the table;
    // otherwise the bytes would have to be converted on the way.
    if (tight && readFormat == row.externalFormat && readType == row.type)
        direct = (format == kTexFormatAlpha8 && readFormat == GL_ALPHA) || (format == kTexFormatRGB24 && readFormat == GL_RGB) ||
                 ((format == kTexFormatRGBA32 || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat) && readFormat == GL_RGBA);
    // Direct even though the driver prefers half floats: the call below passes the table row's
    // type rather than readType, so the requested component type remains that of the image format.
    if (tight && format == kTexFormatRGBAFloat && IsHalfType(readType))
        direct = true;
    if (tight && format == kTexFormatRGBAHalf && readType == GL_FLOAT && !(GetContextLevel() >= 1 && GetContextLevel() <= 4))
        direct = true;
    // These formats are never read in place: the pixels arrive as RGBA and BlitImage rewrites them
    // into the image's own layout.
    if (format == kTexFormatARGB32 || format == kTexFormatARGBFloat || format == kTexFormatRGB565)
        direct = false;

    auto readPixels = m_GL.Fn<ReadPixelsFn>(kGL_glReadPixels);
    if (direct)
        readPixels(x, y, width, height, row.externalFormat, row.type, destination);
    else
    {
        // Float and half images keep their range only if the framebuffer also reads as float or
        // half; otherwise the intermediate is RGBA bytes. A half readType still requests GL_FLOAT,
        // because the wide buffer holds four 32-bit floats per pixel.
        const bool wide = (format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat) &&
                          (readType == GL_FLOAT || IsHalfType(readType));
        const int tempFormat = wide ? kTexFormatRGBAFloat : kTexFormatRGBA32;
        const FormatDescGLES& t = m_GL.Tables().FormatRow(m_GL.Tables().FormatRowForTexture(tempFormat, false));
        const int tempBpp = wide ? 16 : 4;
        // Holds just the requested rectangle with no row padding: 64 by 32 pixels take 8192 bytes
        // at 4 bytes each, or 32768 when wide.
        std::vector<uint8_t> buffer(static_cast<size_t>(width) * height * tempBpp);
        readPixels(x, y, width, height, t.externalFormat, wide ? GL_FLOAT : t.type, buffer.data());
        ImageView from(width, height, width * tempBpp, tempFormat, buffer.data());
        // This view starts at the destination pixel but steps by the image's full row size, so the
        // conversion writes the rectangle and leaves the pixels beside it alone.
        ImageView to(width, height, image->GetRowBytes(), format, destination);
        BlitImage(from, to, kImageBlitCopy);
    }
    ReleaseTemporaryResolve(tempFramebuffer, tempRenderbuffer, previousRead, previousDraw);
    return true;
}

// ---------------------------------------------------------------- resolves

void GfxDeviceGLES::ResolveColorSurface(GfxRenderSurface* source, GfxRenderSurface* destination)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // With multisampled render to texture the driver resolves implicitly, so there is no separate
    // multisampled surface to blit from.
    if (!caps.hasMSAARenderTargets || caps.hasMultisampledRenderToTexture)
        return;
    if (!source || !destination || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    GfxRenderSurfaceGLES* src = static_cast<GfxRenderSurfaceGLES*>(source);
    GfxRenderSurfaceGLES* dst = static_cast<GfxRenderSurfaceGLES*>(destination);
    const GLTextureGLES* texture = FindTexture(dst->textureID);
    // The two sides are stored differently: the source must own a multisampled renderbuffer, while
    // the destination must be a texture with a GL name.
    if (!texture || !texture->name || !src->renderbuffer)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    if (!m_GL.Entry(kGL_glBlitFramebuffer))
        return;
    m_Compute->barriers.Immediate(kBarrierFramebuffer, texture->lastWritten);
    BindActiveFramebuffer();
    // One setup serves both lookups, so the source framebuffer has to be fetched before color[0]
    // is replaced by the destination.
    RenderTargetSetup one;
    one.color[0] = src;
    one.colorCount = 1;
    const uint32_t from = FramebufferForTargets(one);
    one.color[0] = dst;
    const uint32_t to = FramebufferForTargets(one);
    m_State.BindFramebuffer(1, from);
    m_State.BindFramebuffer(0, to);
    // Both surfaces need the same size, since GL ES refuses a multisampled blit between differing
    // rectangles.
    m_GL.Fn<BlitFn>(kGL_glBlitFramebuffer)(0, 0, src->width, src->height, 0, 0, dst->width, dst->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The blit changed both bindings; this puts the active targets back for the draws that follow.
    BindActiveFramebuffer();
}

// The source is the depth of the active framebuffer, not the first argument, which goes unused.
// The targets to copy from must therefore still be set when this is called.
void GfxDeviceGLES::ResolveDepthIntoTexture(GfxRenderSurface*, GfxRenderSurface* depth)
{
    GfxRenderSurfaceGLES* d = static_cast<GfxRenderSurfaceGLES*>(depth);
    if (!d || !FindTexture(d->textureID) || !GetGfxDeviceCaps().hasBlitFramebuffer || !m_GL.Entry(kGL_glBlitFramebuffer))
        return;
    m_Compute->barriers.Immediate(kBarrierFramebuffer, FindTexture(d->textureID)->lastWritten);
    BindActiveFramebuffer();
    // A setup with depth alone gives a framebuffer for the destination texture without touching
    // any color attachment. GL accepts only GL_NEAREST for depth blits.
    RenderTargetSetup only;
    only.depth = d;
    const uint32_t to = FramebufferForTargets(only);
    m_State.BindFramebuffer(1, m_BoundFramebuffer);
    m_State.BindFramebuffer(0, to);
    m_GL.Fn<BlitFn>(kGL_glBlitFramebuffer)(0, 0, d->width, d->height, 0, 0, d->width, d->height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    BindActiveFramebuffer();
}

// ---------------------------------------------------------------- grabs

void GfxDeviceGLES::GrabIntoRenderTexture(GfxRenderSurface* color, GfxRenderSurface*, int x, int y, int width, int height)
{
    GfxRenderSurfaceGLES* dst = static_cast<GfxRenderSurfaceGLES*>(color);
    if (!dst || dst->backBuffer || width <= 0 || height <= 0)
        return;
    GLTextureGLES* target = FindTexture(dst->textureID);
    if (!target || !target->name)
        return;
    BindActiveFramebuffer();
    const uint32_t previousDraw = m_State.GetFramebufferBinding(0), previousRead = m_State.GetFramebufferBinding(1);
    const uint32_t sourceFramebuffer = m_BoundFramebuffer;
    m_State.BindFramebuffer(1, sourceFramebuffer);
    GfxRenderSurfaceGLES* src = static_cast<GfxRenderSurfaceGLES*>(m_Targets.color[0] ? m_Targets.color[0] : &m_BackColor);
    const GLTextureGLES* sourceTexture = src->backBuffer ? nullptr : FindTexture(src->textureID);
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    uint32_t tempFramebuffer = 0, tempRenderbuffer = 0;
    const uint32_t destinationInternal = m_GL.Tables().FormatRow(std::max(target->formatRow, 0)).internalFormat;
    const uint32_t sourceInternal = sourceTexture ? m_GL.Tables().FormatRow(std::max(sourceTexture->formatRow, 0)).internalFormat
                                                  : (src->internalFormat ? src->internalFormat : GL_RGBA8);
    if (caps.hasMSAARenderTargets && !caps.hasMultisampledRenderToTexture && m_GL.Entry(kGL_glBlitFramebuffer) && SourceIsMultisampled(sourceFramebuffer))
    {
        RenderTargetSetup only;
        only.color[0] = dst;
        only.colorCount = 1;
        const bool whole = x == 0 && y == 0 && width == src->width && height == src->height;
        if (whole && sourceInternal == destinationInternal)
        {
            // Straight into the destination: no temporary surface.
            m_Compute->barriers.Immediate(kBarrierFramebuffer, target->lastWritten);
            m_State.BindFramebuffer(0, FramebufferForTargets(only));
            m_GL.Fn<BlitFn>(kGL_glBlitFramebuffer)(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            m_State.BindFramebuffer(1, previousRead);
            m_State.BindFramebuffer(0, previousDraw);
            return;
        }
        tempFramebuffer = ResolveIntoTemporary(sourceFramebuffer, src->width, src->height, sourceInternal, tempRenderbuffer);
        sourceTexture = nullptr;
    }
    m_State.BindTextureToUnit(0, target->name, kTexDim2D);
    m_Compute->barriers.Immediate(kBarrierTextureUpdate, target->lastWritten);
    if (!sourceTexture)
    {
        if (sourceInternal == destinationInternal || GetContextLevel() >= 6 || target->formatRow == 3 ||
            (destinationInternal == GL_RGBA8 && sourceInternal == GL_RGBA8))
            m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)>(kGL_glCopyTexSubImage2D)(
                GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        else if (caps.hasBlitFramebuffer && m_GL.Entry(kGL_glBlitFramebuffer))
        {
            RenderTargetSetup only;
            only.color[0] = dst;
            only.colorCount = 1;
            m_State.BindFramebuffer(0, FramebufferForTargets(only));
            m_GL.Fn<BlitFn>(kGL_glBlitFramebuffer)(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        else
            ErrorString(FormatString("Unsupported render texture format :%d", target->formatRow).c_str());
    }
    else
    {
        RenderTargetSetup only;
        only.color[0] = dst;
        only.colorCount = 1;
        m_State.BindFramebuffer(0, FramebufferForTargets(only));
        if (CopyProgramGLES* copy = GetCopyProgram())
        {
            copy->DrawRegion(*this, src->width, src->height, src->textureID, x, y, width, height, 0, 0, width, height);
            target->lastWritten = 0;
        }
    }
    ReleaseTemporaryResolve(tempFramebuffer, tempRenderbuffer, previousRead, previousDraw);
}

CopyProgramGLES* GfxDeviceGLES::GetCopyProgram()
{
    if (!m_CopyProgram)
        m_CopyProgram = std::make_unique<CopyProgramGLES>();
    return m_CopyProgram->Prepare(*this, 1, false) ? m_CopyProgram.get() : nullptr;
}

// ---------------------------------------------------------------- element and region copies

void GfxDeviceGLES::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination, int destinationElement,
                                       int destinationMip)
{
    GLTextureGLES *src = nullptr, *dst = nullptr;
    if (!CheckCopy(source, destination, src, dst) || sourceMip < 0 || destinationMip < 0)
        return;
    const int w = std::max(src->width >> sourceMip, 1), h = std::max(src->height >> sourceMip, 1);
    const bool src3D = src->dim == kTexDim3D, dst3D = dst->dim == kTexDim3D;
    const int depth = src3D ? std::max(src->depth >> sourceMip, 1) : 1;
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei)>(
        kGL_glCopyImageSubData)(src->name, m_GL.Tables().TextureTarget(src->dim), sourceMip, 0, 0, src3D ? 0 : sourceElement, dst->name,
                                m_GL.Tables().TextureTarget(dst->dim), destinationMip, 0, 0, dst3D ? 0 : destinationElement, w, h, depth);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                                      TextureID destination, int destinationElement, int destinationMip, int destinationX, int destinationY)
{
    GLTextureGLES *src = nullptr, *dst = nullptr;
    if (!CheckCopy(source, destination, src, dst) || width <= 0 || height <= 0)
        return;
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei)>(
        kGL_glCopyImageSubData)(src->name, m_GL.Tables().TextureTarget(src->dim), sourceMip, sourceX, sourceY, src->dim == kTexDim3D ? 0 : sourceElement,
                                dst->name, m_GL.Tables().TextureTarget(dst->dim), destinationMip, destinationX, destinationY,
                                dst->dim == kTexDim3D ? 0 : destinationElement, width, height, 1);
}

#include "Runtime/GfxDevice/opengles/TextureStorageGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/GfxDevice/opengles/GLStateCacheGLES.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

int AllocatedMipCount(const GLInterfaceGLES& gl, int row, TextureDimension dimension, int requested)
{
    if (requested <= 1)
        return 1;
    // The smallest level worth having, in texels.
    int smallest = 1;
    if (row == 40 || row == 41 || row == 44 || row == 45)
        smallest = 16;   // PVRTC 2 bits per pixel
    else if (row == 42 || row == 43 || row == 46 || row == 47)
        smallest = dimension == kTexDim2D ? 8 : 16;   // PVRTC 4 bits per pixel
    else if (gl.Tables().FormatRow(row).flags & kFormatMipsStopAt4)
        smallest = 4;
    int dropped = 1;   // floor(log2(smallest)) + 1
    for (int s = smallest; s > 1; s >>= 1)
        ++dropped;
    return dropped > requested ? 1 : requested - dropped + 1;
}

int AllocateTextureStorage(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t name, TextureDimension dimension, int row, int mipCount, int width,
                           int height, int depth)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const int allocated = AllocatedMipCount(gl, row, dimension, mipCount);
    const int unit = std::max(state.ActiveUnit(), 0);
    const uint32_t previous = state.BoundTexture(unit);
    const int previousDimension = state.BoundDimension(unit);
    state.BindTextureToUnit(unit, name, dimension);
    const GLenum target = gl.Tables().TextureTarget(dimension);
    auto param = gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri);
    GLint immutable = 0;
    if (caps.hasTextureStorage && gl.Entry(kGL_glGetTexParameteriv))
        gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint*)>(kGL_glGetTexParameteriv)(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    if (immutable != 1)
    {
        const FormatDescGLES& f = gl.Tables().FormatRow(row);
        const int level = gl.GetContextLevel();
        param(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        param(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (level != 1)
            param(target, GL_TEXTURE_BASE_LEVEL, 0);
        if (caps.hasTextureMaxLevel)
            param(target, GL_TEXTURE_MAX_LEVEL, allocated - 1);
        const bool layered = dimension == kTexDim3D || dimension == kTexDim2DArray;
        if ((f.flags & kFormatImmutableStorage) && gl.Entry(layered ? kGL_glTexStorage3D : kGL_glTexStorage2D))
        {
            // With a maximum level the chain is sampled only down to it: GL gets the count asked for.
            const int levels = caps.hasTextureMaxLevel ? mipCount : allocated;
            if (layered)
                gl.Fn<void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLsizei)>(kGL_glTexStorage3D)(target, levels, f.internalFormat, width,
                                                                                                               height, depth);
            else
                gl.Fn<void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(kGL_glTexStorage2D)(target, levels, f.internalFormat, width, height);
        }
        else if (!(f.flags & kFormatCompressed))
        {
            // Compressed levels without immutable storage are defined by their uploads: GL has no empty form of them.
            const GLint internal = level == 1 ? static_cast<GLint>(f.externalFormat) : static_cast<GLint>(f.internalFormat);
            if (layered)
                gl.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(kGL_glTexImage3D)(
                    target, 0, internal, width, height, depth, 0, f.externalFormat, f.type, nullptr);
            else
                for (int face = 0; face < (dimension == kTexDimCUBE ? 6 : 1); ++face)
                    gl.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(kGL_glTexImage2D)(
                        dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target, 0, internal, width, height, 0, f.externalFormat, f.type,
                        nullptr);
            if (mipCount > 1)
                gl.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glGenerateMipmap)(target);
        }
    }
    state.BindTextureToUnit(unit, previous, previousDimension);
    return allocated;
}

int UploadFallbackFormat(int format, const GfxDeviceCaps& caps, int contextLevel)
{
    if (IsAnyCompressedTextureFormat(format))
        return NeedsSoftwareDecompression(format, caps.supportsTextureFormat) ? kTexFormatRGBA32 : format;
    const bool supported = format >= 0 && format < kTextureFormatCount && caps.supportsTextureFormat[format];
    switch (format)
    {
        case kTexFormatAlpha8: return contextLevel >= 6 && caps.textureSwizzleMode != 2 ? kTexFormatRGBA32 : format;
        case kTexFormatARGB4444: return kTexFormatRGBA4444;
        case kTexFormatARGB32: return kTexFormatRGBA32;
        case kTexFormatARGBFloat: return supported ? format : caps.supportsTextureFormat[kTexFormatRGBAFloat] ? kTexFormatRGBAFloat : kTexFormatRGBA32;
        case kTexFormatBGR24: return kTexFormatRGB24;
        case kTexFormatBGRA32: return supported ? format : kTexFormatRGBA32;
        default: return format;
    }
}

uint32_t CreateSamplerGLES(const GLInterfaceGLES& gl, int filter, int wrap, int anisotropy)
{
    if (!gl.Entry(kGL_glGenSamplers) || !gl.Entry(kGL_glSamplerParameteri))
        return 0;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    GLuint name = 0;
    gl.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenSamplers)(1, &name);
    auto param = gl.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint)>(kGL_glSamplerParameteri);
    param(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(GLWrapMode(wrap)));
    param(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(GLWrapMode(wrap)));
    if (caps.has3DTextures)
        param(name, GL_TEXTURE_WRAP_R, static_cast<GLint>(GLWrapMode(wrap)));
    param(name, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLMagFilter(filter)));
    // The table without mips has no trilinear entry.
    param(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GLMinFilter(std::min(filter, 1), false)));
    if (anisotropy > 0 && caps.hasAnisoFilter)
        param(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisoLevel));
    return name;
}

void DeleteSamplerGLES(const GLInterfaceGLES& gl, uint32_t& name)
{
    if (name == 0 || name == 0xFFFFFFFFu)
        return;
    if (gl.Entry(kGL_glDeleteSamplers))
        gl.Fn<void(GL_APIENTRY*)(GLsizei, const GLuint*)>(kGL_glDeleteSamplers)(1, &name);
    name = 0xFFFFFFFFu;
}

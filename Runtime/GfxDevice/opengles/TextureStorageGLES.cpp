/*
 * Creates GL storage for textures, fills it and sets how it is sampled, with the calls chosen by
 * format flags, context level and the entry points present. Storage is allocated first, and the
 * uploads then repeat the same immutable or mutable decision, because GL takes different calls for
 * each. Allocation and uploads bind the texture on the active unit through the state cache and put
 * the old binding back. The sampling and swizzle setters take no texture name and change whatever
 * is bound to the target. Sampler objects keep their own parameters, apart from those of the
 * texture.
 */
#include "Runtime/GfxDevice/opengles/TextureStorageGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/GfxDevice/opengles/GLStateCacheGLES.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

// Cuts the levels smaller than `smallest` off the end of a chain. Only the count is known here,
// not the size, so the result fits a chain that runs down to 1 x 1. With smallest 4, dropped
// becomes 3 and a 64 x 64 chain of 7 levels keeps 7 - 3 + 1 = 5: 64, 32, 16, 8 and 4.
int AllocatedMipCount(const GLInterfaceGLES& gl, int row, TextureDimension dimension, int requested)
{
    if (requested <= 1)
        return 1;
    // The smallest level worth having, in texels.
    int smallest = 1;
    // These numbers are positions in the format table, so they have to move together with its
    // rows.
    if (row == 40 || row == 41 || row == 44 || row == 45)
        smallest = 16;   // PVRTC 2 bits per pixel
    else if (row == 42 || row == 43 || row == 46 || row == 47)
        smallest = dimension == kTexDim2D ? 8 : 16;   // PVRTC 4 bits per pixel
    else if (gl.Tables().FormatRow(row).flags & kFormatMipsStopAt4)
        smallest = 4;
    int dropped = 1;   // floor(log2(smallest)) + 1
    for (int s = smallest; s > 1; s >>= 1)
        ++dropped;
    // Level 0 is kept even when the whole chain lies below the limit: 2 levels with dropped 3 give
    // 1, not 0.
    return dropped > requested ? 1 : requested - dropped + 1;
}

// Prepares empty storage for a texture name and returns how many levels are worth filling, which
// can be fewer than mipCount. A texture that is already immutable is left as it is, so a new size
// or format needs a new name.
int AllocateTextureStorage(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t name, TextureDimension dimension, int row, int mipCount, int width,
                           int height, int depth)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const int allocated = AllocatedMipCount(gl, row, dimension, mipCount);
    // A negative active unit is taken as unit 0. What the unit holds is read before the bind,
    // since it is put back at the end.
    const int unit = std::max(state.ActiveUnit(), 0);
    const uint32_t previous = state.BoundTexture(unit);
    const int previousDimension = state.BoundDimension(unit);
    state.BindTextureToUnit(unit, name, dimension);
    const GLenum target = gl.Tables().TextureTarget(dimension);
    auto param = gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri);
    GLint immutable = 0;
    // The parameter exists only with texture storage; elsewhere the value stays 0 and the texture
    // counts as mutable.
    if (caps.hasTextureStorage && gl.Entry(kGL_glGetTexParameteriv))
        gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint*)>(kGL_glGetTexParameteriv)(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    // GL refuses to define immutable storage a second time, so both the parameters and the
    // allocation are skipped.
    if (immutable != 1)
    {
        const FormatDescGLES& f = gl.Tables().FormatRow(row);
        const int level = gl.GetContextLevel();
        // GL's default minifying filter reads mipmaps, which would leave a texture of one level
        // incomplete.
        param(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        param(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Context level 1 takes the ES 2 rules here, and ES 2 has no base level parameter.
        if (level != 1)
            param(target, GL_TEXTURE_BASE_LEVEL, 0);
        // The maximum level is an index: 5 allocated levels give 4. Levels past it may exist in
        // the storage but are not sampled.
        if (caps.hasTextureMaxLevel)
            param(target, GL_TEXTURE_MAX_LEVEL, allocated - 1);
        const bool layered = dimension == kTexDim3D || dimension == kTexDim2DArray;
        // UsesImmutableStorage makes this same choice for the uploads. If the two differ, uploads
        // would redefine immutable levels or update levels that were never defined, and GL rejects
        // both.
        if ((f.flags & kFormatImmutableStorage) && gl.Entry(layered ? kGL_glTexStorage3D : kGL_glTexStorage2D))
        {
            // With a maximum level the chain is sampled only down to it: GL gets the count asked for.
            const int levels = caps.hasTextureMaxLevel ? mipCount : allocated;
            // The 2D call on a cube target allocates all six faces at once. In the 3D call, depth
            // is the layer count for an array and the texel depth for a volume.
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
            // Only level 0 is defined here. A cube needs each of its six faces defined at the same
            // size, or it is incomplete and its mipmaps can't be generated.
            if (layered)
                gl.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(kGL_glTexImage3D)(
                    target, 0, internal, width, height, depth, 0, f.externalFormat, f.type, nullptr);
            else
                for (int face = 0; face < (dimension == kTexDimCUBE ? 6 : 1); ++face)
                    gl.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(kGL_glTexImage2D)(
                        dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target, 0, internal, width, height, 0, f.externalFormat, f.type,
                        nullptr);
            // Used to allocate, not to filter: it defines the levels below level 0, whose contents
            // are still undefined until the uploads replace them. It has to follow the definition
            // of level 0.
            if (mipCount > 1)
                gl.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glGenerateMipmap)(target);
        }
    }
    state.BindTextureToUnit(unit, previous, previousDimension);
    return allocated;
}

// Answers from the format row and the entry points alone, without asking GL about a texture. Keep
// it equal to the test in AllocateTextureStorage.
bool UsesImmutableStorage(const GLInterfaceGLES& gl, int row, TextureDimension dimension)
{
    const bool layered = dimension == kTexDim3D || dimension == kTexDim2DArray;
    return (gl.Tables().FormatRow(row).flags & kFormatImmutableStorage) && gl.Entry(layered ? kGL_glTexStorage3D : kGL_glTexStorage2D);
}

namespace
{
    // The type given to Fn and the slot constant are paired by hand at each call, so a signature
    // here must match its GL function exactly, including the calling convention.
    typedef void(GL_APIENTRY* TexImage2DFn)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    typedef void(GL_APIENTRY* TexImage3DFn)(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    typedef void(GL_APIENTRY* TexSubImage2DFn)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
    typedef void(GL_APIENTRY* TexSubImage3DFn)(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum, const void*);
    typedef void(GL_APIENTRY* CompressedImage2DFn)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*);
    typedef void(GL_APIENTRY* CompressedSubImage2DFn)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const void*);
    typedef void(GL_APIENTRY* CompressedSubImage3DFn)(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLsizei, const void*);

    // Binds name on the active unit for the call and puts back what the unit held.
    class ScopedTextureBind
    {
    public:
        // Reads the unit's old texture and dimension before binding over them. The destructor
        // restores both on every way out of the scope, early returns included, so the state cache
        // must outlive this object.
        ScopedTextureBind(GLStateCacheGLES& state, uint32_t name, TextureDimension dimension) : m_State(state)
        {
            m_Unit = std::max(state.ActiveUnit(), 0);
            m_Previous = state.BoundTexture(m_Unit);
            m_PreviousDimension = state.BoundDimension(m_Unit);
            state.BindTextureToUnit(m_Unit, name, dimension);
        }
        ~ScopedTextureBind() { m_State.BindTextureToUnit(m_Unit, m_Previous, m_PreviousDimension); }

    private:
        GLStateCacheGLES& m_State;
        int m_Unit = 0;
        uint32_t m_Previous = 0;
        int m_PreviousDimension = kTexDim2D;
    };
}

// Uploads one whole level of one face, slice or volume. dataSize reaches GL only for compressed
// formats; otherwise GL works out what to read from the size, format, type and unpack alignment,
// so data must hold that much.
void UploadTextureImage(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t name, TextureDimension dimension, int faceOrSlice, int row, int level,
                        int width, int height, int depth, size_t dataSize, const void* data)
{
    ScopedTextureBind bind(state, name, dimension);
    const FormatDescGLES& f = gl.Tables().FormatRow(row);
    // The texture is bound as a cube, but image calls name a single face. Indices outside 0 to 5
    // are clamped, so 7 writes face 5, the negative Z face.
    const GLenum target = dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(faceOrSlice, 0, 5) : gl.Tables().TextureTarget(dimension);
    const bool compressed = (f.flags & kFormatCompressed) != 0;
    const GLsizei bytes = static_cast<GLsizei>(dataSize);
    const int slice = dimension == kTexDim2DArray ? faceOrSlice : 0;
    // Arrays always update a slice of storage defined for all of them.
    if (dimension == kTexDim2DArray)
    {
        // Here depth is the number of layers written from `slice` on, so one slice takes depth 1.
        // The level must have been allocated before.
        if (compressed)
            gl.Fn<CompressedSubImage3DFn>(kGL_glCompressedTexSubImage3D)(target, level, 0, 0, slice, width, height, depth, f.internalFormat, bytes, data);
        else
            gl.Fn<TexSubImage3DFn>(kGL_glTexSubImage3D)(target, level, 0, 0, slice, width, height, depth, f.externalFormat, f.type, data);
        return;
    }
    if (UsesImmutableStorage(gl, row, dimension))
    {
        if (compressed)
            gl.Fn<CompressedSubImage2DFn>(kGL_glCompressedTexSubImage2D)(target, level, 0, 0, width, height, f.internalFormat, bytes, data);
        else if (dimension == kTexDim3D)
            gl.Fn<TexSubImage3DFn>(kGL_glTexSubImage3D)(target, level, 0, 0, 0, width, height, depth, f.externalFormat, f.type, data);
        else
            gl.Fn<TexSubImage2DFn>(kGL_glTexSubImage2D)(target, level, 0, 0, width, height, f.externalFormat, f.type, data);
        return;
    }
    // ES 2 wants the internal format to equal the external one, with no sized formats;
    // AllocateTextureStorage follows the same rule. On this path each upload defines its level, so
    // it needs no earlier allocation.
    const GLint internal = gl.GetContextLevel() == 1 ? static_cast<GLint>(f.externalFormat) : static_cast<GLint>(f.internalFormat);
    if (compressed)
        gl.Fn<CompressedImage2DFn>(kGL_glCompressedTexImage2D)(target, level, f.internalFormat, width, height, 0, bytes, data);
    else if (dimension == kTexDim3D)
        gl.Fn<TexImage3DFn>(kGL_glTexImage3D)(target, level, internal, width, height, depth, 0, f.externalFormat, f.type, data);
    else
        gl.Fn<TexImage2DFn>(kGL_glTexImage2D)(target, level, internal, width, height, 0, f.externalFormat, f.type, data);
}

// Updates a box inside a level that is already defined; GL rejects a box that reaches outside it.
// z is the first slice or layer and is ignored for a 2D texture.
void UploadTextureSubImage(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t name, TextureDimension dimension, int row, int level, int x, int y,
                           int z, int width, int height, int depth, size_t dataSize, const void* data)
{
    ScopedTextureBind bind(state, name, dimension);
    const FormatDescGLES& f = gl.Tables().FormatRow(row);
    const GLenum target = gl.Tables().TextureTarget(dimension);
    const bool layered = dimension == kTexDim3D || dimension == kTexDim2DArray;
    const GLsizei bytes = static_cast<GLsizei>(dataSize);
    // Compressed data is replaced in whole blocks. With the 4 x 4 blocks of ETC2, x = 4 is
    // accepted and x = 6 is an error.
    if (f.flags & kFormatCompressed)
    {
        if (layered)
            gl.Fn<CompressedSubImage3DFn>(kGL_glCompressedTexSubImage3D)(target, level, x, y, z, width, height, depth, f.internalFormat, bytes, data);
        else
            gl.Fn<CompressedSubImage2DFn>(kGL_glCompressedTexSubImage2D)(target, level, x, y, width, height, f.internalFormat, bytes, data);
    }
    else if (layered)
        gl.Fn<TexSubImage3DFn>(kGL_glTexSubImage3D)(target, level, x, y, z, width, height, depth, f.externalFormat, f.type, data);
    else
        gl.Fn<TexSubImage2DFn>(kGL_glTexSubImage2D)(target, level, x, y, width, height, f.externalFormat, f.type, data);
}

// Sets the parameters on the texture bound to this target on the active unit, so the caller binds
// it first.
void SetTextureSamplingParameters(const GLInterfaceGLES& gl, TextureDimension dimension, int filter, int wrap, int anisotropy, bool hasMips,
                                  int compareMode, float mipBias, int srgbDecode)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const GLenum target = gl.Tables().TextureTarget(dimension);
    auto param = gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri);
    const GLint wrapMode = static_cast<GLint>(GLWrapMode(wrap));
    param(target, GL_TEXTURE_WRAP_S, wrapMode);
    param(target, GL_TEXTURE_WRAP_T, wrapMode);
    // The R axis parameter came with 3D textures; ES 2 without them reports an error for it.
    if (caps.has3DTextures)
        param(target, GL_TEXTURE_WRAP_R, wrapMode);
    param(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLMagFilter(filter)));
    param(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GLMinFilter(filter, hasMips)));
    // A request above the device limit is lowered: 16 with a limit of 8 gives 8. Zero or less
    // leaves the earlier value in place.
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLfloat)>(kGL_glTexParameterf)(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                                                                 static_cast<float>(std::min(anisotropy, caps.maxAnisoLevel)));
    if (caps.hasMipLevelBias)
        gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLfloat)>(kGL_glTexParameterf)(target, 0x8501 /* GL_TEXTURE_LOD_BIAS */, mipBias);
    if (caps.hasShadowSamplers)
    {
        // Mode 0 compares: a reference depth of 0.4 passes against a stored 0.5. Mode 1 returns
        // the stored depth. Other values keep the current mode, so 1 then 2 stays off and 0 then 2
        // stays on.
        if (compareMode == 0)
        {
            param(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            param(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (compareMode == 1)
            param(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    // Matters only for sRGB formats: 1 returns the stored values without conversion to linear.
    if (caps.hasSRGBDecode)
        param(target, GL_TEXTURE_SRGB_DECODE_EXT, srgbDecode == 1 ? GL_SKIP_DECODE_EXT : GL_DECODE_EXT);
}

// The swizzle belongs to the texture and outlives an upload, so a texture that changes format
// needs its new row set, even if that row is the identity. A row reading blue, green, red, alpha
// turns stored 30, 20, 10, 40 into 10, 20, 30, 40.
void SetTextureSwizzle(const GLInterfaceGLES& gl, TextureDimension dimension, int swizzleRow)
{
    const GLenum target = gl.Tables().TextureTarget(dimension);
    const uint32_t* sources = GLSwizzle(swizzleRow);
    auto param = gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri);
    const GLenum channels[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    for (int i = 0; i < 4; ++i)
        param(target, channels[i], static_cast<GLint>(sources[i]));
}

// Picks the format in which pixels go to GL. When it differs from the one passed in, the pixels
// need converting first: ARGB32 bytes 40, 10, 20, 30 become RGBA32 bytes 10, 20, 30, 40.
int UploadFallbackFormat(int format, const GfxDeviceCaps& caps, int contextLevel)
{
    if (IsAnyCompressedTextureFormat(format))
        return NeedsSoftwareDecompression(format, caps.supportsTextureFormat) ? kTexFormatRGBA32 : format;
    // The range is checked before the table is indexed, so an unknown format reads nothing and
    // falls through to the default, which returns it unchanged.
    const bool supported = format >= 0 && format < kTextureFormatCount && caps.supportsTextureFormat[format];
    switch (format)
    {
        case kTexFormatAlpha8: return contextLevel >= 6 && caps.textureSwizzleMode != 2 ? kTexFormatRGBA32 : format;
        case kTexFormatARGB4444: return kTexFormatRGBA4444;
        case kTexFormatARGB32: return kTexFormatRGBA32;
        // Tries the format itself, then the float format with reordered channels, and last 8 bits
        // per channel, which loses range and precision.
        case kTexFormatARGBFloat: return supported ? format : caps.supportsTextureFormat[kTexFormatRGBAFloat] ? kTexFormatRGBAFloat : kTexFormatRGBA32;
        case kTexFormatBGR24: return kTexFormatRGB24;
        case kTexFormatBGRA32: return supported ? format : kTexFormatRGBA32;
        default: return format;
    }
}

// Returns a sampler the caller owns, or 0 where sampler objects are missing. In GL, binding 0 lets
// the texture's own parameters apply. A bound sampler replaces them, including the compare mode,
// which is not set here and so stays at GL's default of no comparison.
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
    // 0 and 0xFFFFFFFF both mean there is nothing to delete. The name is set to the latter below,
    // so a second call does nothing.
    if (name == 0 || name == 0xFFFFFFFFu)
        return;
    if (gl.Entry(kGL_glDeleteSamplers))
        gl.Fn<void(GL_APIENTRY*)(GLsizei, const GLuint*)>(kGL_glDeleteSamplers)(1, &name);
    name = 0xFFFFFFFFu;
}

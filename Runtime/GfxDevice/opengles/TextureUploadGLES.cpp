// Texture uploads of the OpenGL ES device: every dimension goes through one
// path that picks the format the device can take (decoding or converting the
// data when it must), defines immutable storage where the format row asks for
// it, and uploads face after face, level after level, within the data given.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/TextureStorageGLES.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
    // Formats whose rows read their channels through a swizzle where the device has one.
    bool UploadNeedsSwizzle(int format)
    {
        return format == kTexFormatAlpha8 || format == kTexFormatBGR24 || format == kTexFormat9 || format == kTexFormatBGRA32;
    }

    // One image of the source format into the upload format (same size).
    void ConvertImage(int from, int to, int w, int h, size_t fromBytes, const uint8_t* source, uint8_t* destination)
    {
        if (IsAnyCompressedTextureFormat(from))
            DecompressImage(from, w, h, fromBytes, source, w, h, destination);
        else
            BlitImage(ImageView(w, h, GetRowBytesFromWidthAndFormat(w, from), from, const_cast<uint8_t*>(source)),
                      ImageView(w, h, GetRowBytesFromWidthAndFormat(w, to), to, destination), kImageBlitCopy);
    }
}

size_t GfxDeviceGLES::UploadTextureLevels(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, size_t faceStride, int width,
                                          int height, int depth, int format, int mipCount, int colorSpace)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    GLTextureGLES& t = m_Textures[texture];
    // What the device cannot take as it is: compressed formats are decoded, some others converted.
    const int fallback = UploadFallbackFormat(format, caps, GetContextLevel());
    const bool compressed = IsAnyCompressedTextureFormat(format);
    const bool decode = compressed && fallback != format;
    const bool convert = fallback != format;
    const int row = m_GL.Tables().FormatRowForTexture(fallback, colorSpace == 1);
    const FormatDescGLES& f = m_GL.Tables().FormatRow(row);
    const bool immutable = UsesImmutableStorage(m_GL, row, dim);
    const int requested = std::max(mipCount, 1);
    const int faces = dim == kTexDimCUBE ? 6 : dim == kTexDim2DArray ? depth : 1;
    const int recordDepth = dim == kTexDimCUBE ? 6 : depth;
    // A GL texture keeps its target, and immutable storage its shape: anything else needs a new object.
    if (t.name && t.owned &&
        (t.dim != dim || (immutable && (t.width != width || t.height != height || t.depth != recordDepth || t.formatRow != row ||
                                        t.mipCount != AllocatedMipCount(m_GL, row, dim, requested)))))
    {
        m_State.DeleteTexture(t.name);
        t.name = 0;
    }
    const bool fresh = !t.name;
    if (fresh)
    {
        m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenTextures)(1, &t.name);
        t.owned = true;
    }
    const bool wasSwizzled = !fresh && m_GL.Tables().FormatRow(std::max(t.formatRow, 0)).swizzle != 4;
    t.dim = dim;
    t.width = width;
    t.height = height;
    t.depth = recordDepth;
    t.format = format;
    t.formatRow = row;
    if (decode && m_DecompressionWarned.insert(format).second)
        PrintDecompressionWarning(format);
    // A shader may have written the texture: that write lands before the new data does.
    m_Compute->barriers.Immediate(kBarrierTextureUpdate, t.lastWritten);

    m_State.BindTextureToUnit(0, t.name, dim);
    BindSamplerKind(0, 4);
    // Swizzled rows (alpha in red, blue and red exchanged) read their channels through the texture's swizzle;
    // a texture that had one and takes an unswizzled row gets its own channels back.
    if (caps.textureSwizzleMode == 2 && (UploadNeedsSwizzle(format) || wasSwizzled) && m_GL.Entry(kGL_glTexParameteri))
        SetTextureSwizzle(m_GL, dim, static_cast<int>(f.swizzle));
    // Arrays always update slices of storage defined for all of them.
    t.mipCount = immutable || dim == kTexDim2DArray ? AllocateTextureStorage(m_GL, m_State, t.name, dim, row, requested, width, height, depth) : requested;

    auto levelBytes = [&](int fmt, int mip) {
        const int w = std::max(width >> mip, 1), h = std::max(height >> mip, 1);
        return static_cast<size_t>(CalculateImageSize64(w, h, fmt)) * static_cast<size_t>(dim == kTexDim3D ? std::max(depth >> mip, 1) : 1);
    };
    // Data that ends early is not read past: the chain stops at the last level every face has.
    int usable = t.mipCount;
    if (data)
    {
        const size_t lastFace = faces > 1 ? faceStride * static_cast<size_t>(faces - 1) : 0;
        const bool stridesFit = faces <= 1 || faceStride <= size / static_cast<size_t>(faces - 1);
        size_t chain = 0;
        usable = 0;
        for (int mip = 0; stridesFit && mip < t.mipCount; ++mip)
        {
            chain += levelBytes(format, mip);
            if (lastFace > size || chain > size - lastFace)
                break;
            usable = mip + 1;
        }
        if (usable == 0)
        {
            data = nullptr;   // the storage is defined all the same
            usable = 1;
        }
        t.mipCount = usable;
    }

    std::vector<uint8_t> scratch;
    if (data && convert)
        scratch.resize(levelBytes(fallback, 0));
    size_t uploaded = 0;
    for (int face = 0; face < faces; ++face)
    {
        const uint8_t* p = data ? data + faceStride * static_cast<size_t>(face) : nullptr;
        for (int mip = 0; mip < t.mipCount; ++mip)
        {
            const int w = std::max(width >> mip, 1), h = std::max(height >> mip, 1);
            const int d = dim == kTexDim3D ? std::max(depth >> mip, 1) : 1;
            const size_t sourceBytes = levelBytes(format, mip);
            const uint8_t* upload = p;
            size_t uploadBytes = convert ? levelBytes(fallback, mip) : sourceBytes;
            if (p && convert)
            {
                const size_t sourceSlice = sourceBytes / static_cast<size_t>(d), uploadSlice = uploadBytes / static_cast<size_t>(d);
                for (int z = 0; z < d; ++z)
                    ConvertImage(format, fallback, w, h, sourceSlice, p + sourceSlice * z, scratch.data() + uploadSlice * z);
                upload = scratch.data();
            }
            // Immutable and array storage holds the level already; compressed levels are defined by their data alone.
            const bool defined = immutable || dim == kTexDim2DArray;
            if (upload || (!defined && !(f.flags & kFormatCompressed)))
            {
                UploadTextureImage(m_GL, m_State, t.name, dim, face, row, mip, w, h, d, uploadBytes, upload);
                uploaded += uploadBytes;
            }
            if (p)
                p += sourceBytes;
        }
    }
    if (caps.hasTextureMaxLevel)
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri)(m_GL.Tables().TextureTarget(dim), GL_TEXTURE_MAX_LEVEL, t.mipCount - 1);
    // What the GPU holds for it now: every level of every face in the stored format (someone else's texture counts there).
    int64_t held = 0;
    for (int mip = 0; t.owned && mip < t.mipCount; ++mip)
        held += static_cast<int64_t>(levelBytes(fallback, mip)) * faces;
    AddTextureMemory(held - t.memoryBytes);
    t.memoryBytes = held;
    return uploaded;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t size, int width, int height, int format,
                                    int mipCount, uint32_t, int colorSpace)
{
    UploadTextureLevels(texture, kTexDim2D, data, size, 0, width, height, 1, format, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int cubeSize, int format, int mipCount,
                                      uint32_t, int colorSpace)
{
    UploadTextureLevels(texture, kTexDimCUBE, data, size, faceSize, cubeSize, cubeSize, 1, format, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount,
                                    uint32_t)
{
    if (GetGfxDeviceCaps().has3DTextures)
        UploadTextureLevels(texture, kTexDim3D, data, size, 0, width, height, depth, format, mipCount, 0);
}

// The data holds slice after slice, each with its chain.
void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t layerSize, int width, int height, int slices, int format,
                                         int mipCount, uint32_t, int colorSpace)
{
    if (GetGfxDeviceCaps().has2DArrayTextures && slices > 0)
        UploadTextureLevels(texture, kTexDim2DArray, data, layerSize * static_cast<size_t>(slices), layerSize, width, height, slices, format, mipCount,
                            colorSpace);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height,
                                           int format, int colorSpace)
{
    const GLTextureGLES* t = FindTexture(texture);
    // Only 2D textures take 2D regions: GL refuses a name bound to another target.
    if (!t || !t->name || t->dim != kTexDim2D || !data || width <= 0 || height <= 0 || mipLevel < 0)
        return;
    const size_t bytes = static_cast<size_t>(CalculateImageSize64(width, height, format));
    if (size < bytes)
        return;
    m_Compute->barriers.Immediate(kBarrierTextureUpdate, t->lastWritten);
    // The region goes up in the format the texture was stored in: decoded or converted as its whole upload was.
    const int fallback = UploadFallbackFormat(format, GetGfxDeviceCaps(), GetContextLevel());
    const int row = m_GL.Tables().FormatRowForTexture(fallback, colorSpace == 1);
    const uint8_t* upload = data;
    size_t uploadBytes = bytes;
    std::vector<uint8_t> scratch;
    if (fallback != format)
    {
        uploadBytes = static_cast<size_t>(CalculateImageSize64(width, height, fallback));
        scratch.assign(uploadBytes, 0xFF);
        ConvertImage(format, fallback, width, height, bytes, data, scratch.data());
        upload = scratch.data();
    }
    m_State.BindTextureToUnit(0, t->name, kTexDim2D);
    BindSamplerKind(0, 4);
    UploadTextureSubImage(m_GL, m_State, t->name, kTexDim2D, row, mipLevel, x, y, 0, width, height, 1, uploadBytes, upload);
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap, int,
                                     int shadowSamplingMode)
{
    if (dim < kTexDim2D || dim > kTexDim2DArray)
        return;
    const GLTextureGLES* t = FindTexture(texture);
    if (!t || !t->name)
        return;
    m_State.BindTextureToUnit(0, t->name, dim);
    BindSamplerKind(0, 4);
    const bool mips = hasMipMap && t->mipCount > 1;
    // Without mips there is no trilinear filtering: bilinear is the closest.
    SetTextureSamplingParameters(m_GL, dim, mips ? filter : std::min(filter, 1), wrap, anisoLevel, mips, shadowSamplingMode, mipBias, 0);
}

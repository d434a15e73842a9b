// Texture arrays on the OpenGL ES device.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Graphics/TextureFormat.h"

// The data holds layer after layer, each with its chain; GL takes each level for all layers.
void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t layerSize, int width, int height, int slices, int format,
                                         int mipCount, uint32_t, int colorSpace)
{
    // A refused call returns before the table lookup, so it makes no GL name and changes no
    // record.
    if (!GetGfxDeviceCaps().has2DArrayTextures || width <= 0 || height <= 0 || slices <= 0)
        return;
    GLTextureGLES& t = m_Textures[texture];
    if (!t.name)
        m_GL.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenTextures)(1, &t.name);
    t.dim = kTexDim2DArray;
    t.width = width;
    t.height = height;
    t.depth = slices;
    t.format = format;
    t.mipCount = std::max(mipCount, 1);
    t.formatRow = m_GL.Tables().FormatRowForTexture(format, colorSpace == 1);
    // The GL calls below name only a target, so they reach this texture through this bind, which
    // stays on unit 0 afterwards.
    m_State.BindTextureToUnit(0, t.name, kTexDim2DArray);
    const FormatDescGLES& f = m_GL.Tables().FormatRow(t.formatRow);
    const bool compressed = IsAnyCompressedTextureFormat(format);
    auto image3D = m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(kGL_glTexImage3D);
    auto sub3D = m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum, const void*)>(kGL_glTexSubImage3D);
    for (int mip = 0; mip < t.mipCount; ++mip)
    {
        const int w = std::max(width >> mip, 1), h = std::max(height >> mip, 1);
        // Null data defines the level for all slices at once; the slice uploads below can only
        // write into a level that exists.
        image3D(GL_TEXTURE_2D_ARRAY, mip, f.internalFormat, w, h, slices, 0, f.externalFormat, f.type, nullptr);
        if (!data || compressed)
            continue;
        // The offset counts from the start of one layer. For 4 x 4 RGBA32 with two levels a layer
        // is 64 + 16 = 80 bytes, so level 1 of layer 2 starts at 2 * 80 + 64 = 224.
        const size_t offset = CalculateMipMapOffset(width, height, format, mip);
        for (int layer = 0; layer < slices; ++layer)
            sub3D(GL_TEXTURE_2D_ARRAY, mip, 0, 0, layer, w, h, 1, f.externalFormat, f.type, data + layer * layerSize + offset);
    }
    // Without this limit a chain that stops before 1 x 1 is incomplete under a mipmapped filter.
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri)(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, t.mipCount - 1);
}

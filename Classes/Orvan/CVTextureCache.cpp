/*
 * Turns decoded BGRA video frames into textures for the engine, as GL names or Metal textures
 * according to the selected API. A cache remembers only the GL context or Metal device to create
 * with; each texture handle stands on its own and is released separately. Pixels are copied at
 * creation, so a frame can be dropped once its texture exists. Caches, textures and pixel buffers
 * travel as untyped pointers, and each must go back to its own release function.
 */
#include "Classes/Orvan/CVTextureCache.h"

#include <cstdio>
#include <vector>

#include "Classes/OrvanAppController.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/Player/ShellInterface.h"

namespace gl = pal::gles;

namespace
{
constexpr int kCVReturnError = -6660;   // the platform's generic failure status

// The two kinds of cache share one head: the device they make textures for.
struct CVTextureCacheGL
{
    // One of the two is set: the context, which is borrowed, or the Metal device, which is held by
    // reference. A non-null metal is what marks a Metal cache.
    pal::GLContext* context;
    mtl::Ref<mtl::Device> metal;
};

struct CVTextureCacheTextureGL
{
    // A GL texture has a context and a name and a null metal; a Metal texture has a null context
    // and the name 0.
    pal::GLContext* context;
    gl::Uint name;
    mtl::Ref<mtl::Texture> metal;
};

void* CreateMetalCacheTexture(CVTextureCacheGL* c, const pal::VideoFrame& image, int width, int height)
{
    // Four bytes a pixel: a 4x2 frame needs 32. A negative size would wrap to a huge count in the
    // cast, so the sizes are tested before the count is used.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (width <= 0 || height <= 0 || image.bgra.size() < bytes)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kCVReturnError);
        return nullptr;
    }
    // Plane 0 as BGRA8: the frame's bytes as they are.
    mtl::TextureDescriptor d;
    d.pixelFormat = mtl::PixelFormat::BGRA8Unorm;
    d.width = static_cast<uint32_t>(width), d.height = static_cast<uint32_t>(height);
    mtl::Ref<mtl::Texture> t = c->metal->NewTexture(d);
    if (!t)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kCVReturnError);
        return nullptr;
    }
    // Rows are taken as tightly packed, width * 4 bytes each, so width has to match the row length
    // of the frame's data.
    t->ReplaceRegion({{0, 0, 0}, {d.width, d.height, 1}}, 0, image.bgra.data(), static_cast<size_t>(width) * 4);
    return new CVTextureCacheTextureGL{nullptr, 0, t};
}
} // namespace

void* CreateCVTextureCache()
{
    const int api = OrvanSelectedRenderingAPI();
    if (api == 4)
    {
        auto* device = static_cast<mtl::Device*>(GetMetalDevice());
        if (!device)
        {
            std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", kCVReturnError);
            return nullptr;
        }
        return new CVTextureCacheGL{nullptr, mtl::Ref<mtl::Device>::Retained(device)};
    }
    pal::GLContext* context = pal::GLContext::Current();
    if (!context)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", kCVReturnError);
        return nullptr;
    }
    return new CVTextureCacheGL{context, nullptr};
}

// The cache keeps no list of its textures, so there is nothing to flush.
void FlushCVTextureCache(void*) {}

void* CreateTextureFromCVTextureCache(void* cache, const pal::VideoFrame& image, int width, int height)
{
    auto* c = static_cast<CVTextureCacheGL*>(cache);
    if (c && c->metal)
        return CreateMetalCacheTexture(c, image, width, height);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // A texture name belongs to the context it was made in, so the cache's own context has to be
    // current here.
    if (!c || width <= 0 || height <= 0 || image.bgra.size() < bytes || pal::GLContext::Current() != c->context)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kCVReturnError);
        return nullptr;
    }
    // Plane 0 as RGBA: the swizzle of the BGRA pixels is done here.
    std::vector<uint8_t> rgba(bytes);
    for (size_t i = 0; i < bytes; i += 4)
    {
        // Red and blue change places: the bytes 10, 20, 30, 255 become 30, 20, 10, 255.
        rgba[i + 0] = image.bgra[i + 2];
        rgba[i + 1] = image.bgra[i + 1];
        rgba[i + 2] = image.bgra[i + 0];
        rgba[i + 3] = image.bgra[i + 3];
    }
    int previous = 0;
    // The binding is put back after the upload, so the engine's record of what is bound stays
    // true.
    gl::GetIntegerv(gl::TEXTURE_BINDING_2D, &previous);
    gl::Uint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(gl::TEXTURE_2D, name);
    gl::TexImage2D(gl::TEXTURE_2D, 0, static_cast<int>(gl::RGBA), width, height, 0, gl::RGBA, gl::UNSIGNED_BYTE, rgba.data());
    gl::BindTexture(gl::TEXTURE_2D, static_cast<gl::Uint>(previous));
    if (gl::GetError() != gl::NO_ERROR_ || !name)
    {
        if (name)
            gl::DeleteTextures(1, &name);
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kCVReturnError);
        return nullptr;
    }
    return new CVTextureCacheTextureGL{c->context, name, nullptr};
}

unsigned GetGLTextureFromCVTextureCache(void* cacheTexture)
{
    PAL_ASSERT_MSG(OrvanSelectedRenderingAPI() != 4, "Classes/Orvan/CVTextureCache", __LINE__, "OrvanSelectedRenderingAPI() != apiMetal");
    return cacheTexture ? static_cast<CVTextureCacheTextureGL*>(cacheTexture)->name : 0;
}

void* GetMetalTextureFromCVTextureCache(void* cacheTexture)
{
    PAL_ASSERT_MSG(OrvanSelectedRenderingAPI() == 4, "Classes/Orvan/CVTextureCache", __LINE__, "OrvanSelectedRenderingAPI() == apiMetal");
    return cacheTexture ? static_cast<CVTextureCacheTextureGL*>(cacheTexture)->metal.Get() : nullptr;
}

// The choice rests on the handle itself, not on a query of the selected API; a null handle gives
// 0. The handle keeps its ownership of the texture.
intptr_t GetTextureFromCVTextureCache(void* cacheTexture)
{
    if (!cacheTexture)
        return 0;
    auto* t = static_cast<CVTextureCacheTextureGL*>(cacheTexture);
    return t->metal ? reinterpret_cast<intptr_t>(t->metal.Get()) : static_cast<intptr_t>(t->name);
}

void ReleaseCVTextureCacheTexture(void* cacheTexture)
{
    auto* t = static_cast<CVTextureCacheTextureGL*>(cacheTexture);
    if (!t)
        return;
    // The name belongs to its context; elsewhere it is left to that context's end. The engine
    // bound it through the device's state cache, so it goes through the device: GL hands the
    // name to the next frame's texture, which the device would otherwise believe bound.
    if (!t->metal && pal::GLContext::Current() == t->context)
        PlayerDeleteTextureGLES(t->name);
    // For a Metal texture this drops the handle's reference.
    delete t;
}

// Textures made from the cache stay usable, since each carries its own context pointer or Metal
// reference.
void ReleaseCVTextureCache(void* cache) { delete static_cast<CVTextureCacheGL*>(cache); }

void* CreatePixelBufferForCVTextureCache(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* b = new OrvanPixelBuffer;
    b->width = width, b->height = height;
    // A 2x2 buffer gets 16 zero bytes, which is transparent black.
    b->bgra.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    const bool metal = OrvanSelectedRenderingAPI() == 4;
    b->metalCompatible = metal;
    b->openGLESCompatible = !metal;
    return b;
}

void ReleasePixelBufferForCVTextureCache(void* pixelBuffer) { delete static_cast<OrvanPixelBuffer*>(pixelBuffer); }

void* CreateReadableRTFromCVTextureCache(void* cache, int width, int height, void** pixelBuffer)
{
    auto* b = static_cast<OrvanPixelBuffer*>(CreatePixelBufferForCVTextureCache(width, height));
    if (pixelBuffer)
        *pixelBuffer = b;
    // The caller's pointer has already been set to null at this point.
    if (!b)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", kCVReturnError);
        return nullptr;
    }
    void* texture = CreateTextureFromCVTextureCache(cache, *b, width, height);
    // A caller that doesn't ask for the buffer gets only the texture, which has its own copy of
    // the pixels. One that does ask owns the buffer, even when making the texture failed.
    if (!pixelBuffer)
        delete b;
    return texture;
}

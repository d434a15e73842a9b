#pragma once
// GPU textures over decoded video frames. On OpenGL ES the cache makes its textures
// in the current context (a frame's BGRA pixels become a GL_TEXTURE_2D); without a
// current context there is no cache; under Metal it makes BGRA8 textures of the Metal device.
#include <cstdint>

#include "Platform/Video/Media.h"

// Null, after "Error at CVOpenGLESTextureCacheCreate: %d", when no cache can be made.
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
// Null, after "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", on failure.
void* CreateTextureFromCVTextureCache(void* cache, const pal::VideoFrame& image, int width, int height);
unsigned GetGLTextureFromCVTextureCache(void* cacheTexture);
// Metal only: the cache texture's Metal texture.
void* GetMetalTextureFromCVTextureCache(void* cacheTexture);
// The texture as the engine holds it: the Metal texture or the GL name, by the selected API.
intptr_t GetTextureFromCVTextureCache(void* cacheTexture);
void ReleaseCVTextureCacheTexture(void* cacheTexture);
void ReleaseCVTextureCache(void* cache);

// A pixel buffer the cache can make render targets over: zeroed BGRA rows, marked
// compatible with the API selected when it was made.
struct OrvanPixelBuffer : pal::VideoFrame
{
    static constexpr uint32_t kFormatBGRA = 0x42475241u;   // four-character code 'BGRA'
    uint32_t pixelFormatType = kFormatBGRA;
    bool metalCompatible = false;
    bool openGLESCompatible = false;
};
// Null for an empty size.
void* CreatePixelBufferForCVTextureCache(int width, int height);
void ReleasePixelBufferForCVTextureCache(void* pixelBuffer);
// Makes the pixel buffer (stored through pixelBuffer, null on failure) and a cache texture over it.
void* CreateReadableRTFromCVTextureCache(void* cache, int width, int height, void** pixelBuffer);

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

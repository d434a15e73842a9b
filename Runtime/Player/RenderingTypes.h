#pragma once
// Types the shell and the engine share for rendering surfaces.
#include <cstdint>

enum OrvanRenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// An engine render surface over a GL renderbuffer or texture. The graphics
// device owns the real form; until it exists this record is the surface.
struct RenderSurfaceBase
{
    uint32_t glName = 0;
    bool isTexture = false;
    bool isColor = true;
    bool isDummy = false;        // no storage (a depth role without a buffer)
    uint32_t format = 0;
    int width = 0, height = 0, depth = 1, samples = 1, flags = 1;
    uint32_t framebuffer = 0;    // the framebuffer it is attached to, once registered
    int32_t textureID = 0;       // the graphics device's ID for a texture surface, once blitted
};
using RenderSurfaceHandle = RenderSurfaceBase*;

// {width, height, depth 1, samples, flag 1}
struct RenderSurfaceDesc
{
    int width = 0, height = 0, depth = 1, samples = 1, flags = 1;
};

// The surface record of one display connection. The API-specific records
// begin with exactly these fields, in this order.
struct OrvanDisplaySurfaceBase
{
    RenderSurfaceHandle renderColorBuffer;
    RenderSurfaceHandle renderDepthBuffer;
    RenderSurfaceHandle systemColorBuffer;
    RenderSurfaceHandle systemDepthBuffer;
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetW, targetH;
    uint32_t systemW, systemH;
    int32_t msaaSamples;
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t allowScreenshot;
    int32_t api;
};

struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;
    int32_t renderW;
    int32_t renderH;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};
static_assert(sizeof(RenderingSurfaceParams) == 24, "six 32-bit fields");

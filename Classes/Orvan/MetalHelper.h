#pragma once
// Metal surfaces of a display: the layer's drawable as the screen buffer of each
// frame, an optional offscreen target at another resolution, an optional
// multisampled target, depth and stencil textures, and the present path over them.
// The engine's records of these textures are the Metal device's own surface records.
#include <cstdint>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Player/RenderingTypes.h"

struct OrvanDisplaySurfaceMTL : OrvanDisplaySurfaceBase
{
    mtl::Ref<mtl::Layer> layer;
    mtl::Ref<mtl::Device> device;
    mtl::Ref<mtl::CommandQueue> commandQueue;
    mtl::Ref<mtl::Drawable> drawable;
    mtl::Ref<mtl::Texture> systemColorRB;
    mtl::Ref<mtl::Texture> targetColorRT;
    mtl::Ref<mtl::Texture> targetAAColorRT;
    mtl::Ref<mtl::Texture> depthRB;
    mtl::Ref<mtl::Texture> stencilRB;
    uint32_t colorFormat = 80;
    // The engine's records (the Metal device's surface records) of the textures above.
    GfxRenderSurface* engineColor = nullptr;
    GfxRenderSurface* engineDepth = nullptr;
    GfxRenderSurface* engineSystemColor = nullptr;
    GfxRenderSurface* engineSystemDepth = nullptr;
    FinalBlitShaders blit;
    int blitsDrawn = 0;
};

// A surface record with the base fields zeroed and the API set.
OrvanDisplaySurfaceMTL* NewDisplaySurfaceMTL();
void DeleteDisplaySurfaceMTL(OrvanDisplaySurfaceMTL* surface);

extern int gMetalMSAASupported;
void InitRenderingMTL();
void CreateSystemRenderingSurfaceMTL(OrvanDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(OrvanDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(OrvanDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(OrvanDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(OrvanDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(OrvanDisplaySurfaceMTL* surface);
void CreateEngineRenderBuffersMTL(OrvanDisplaySurfaceMTL* surface);
void DestroyEngineRenderBuffersMTL(OrvanDisplaySurfaceMTL* surface);
// False when the frame has no screen buffer (no drawable, or one without a texture).
bool StartFrameRenderingMTL(OrvanDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(OrvanDisplaySurfaceMTL* surface);
void PreparePresentMTL(OrvanDisplaySurfaceMTL* surface);
// The main display's rendering surfaces become the device's targets (before a screenshot is read).
void SetMainDisplayRenderTargetMTL(OrvanDisplaySurfaceMTL* surface);
void PresentMTL(OrvanDisplaySurfaceMTL* surface);

// Engine surface records over Metal textures: colour with its resolve texture, depth with its stencil.
GfxRenderSurface* PlayerCreateColorSurfaceMTL(GfxRenderSurface* existing, mtl::Texture* texture, mtl::Texture* resolve, const RenderSurfaceDesc& desc);
GfxRenderSurface* PlayerCreateDepthSurfaceMTL(GfxRenderSurface* existing, mtl::Texture* depth, mtl::Texture* stencil, const RenderSurfaceDesc& desc);
GfxRenderSurface* PlayerCreateDummySurfaceMTL(GfxRenderSurface* existing, bool color, const RenderSurfaceDesc& desc);
void PlayerDestroySurfaceMTL(GfxRenderSurface* surface);

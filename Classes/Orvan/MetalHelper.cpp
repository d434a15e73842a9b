/*
 * Builds a display's Metal textures, layer and command queue, and wraps the textures in render
 * surface records the engine can draw to. The records persist, but the screen's texture changes
 * from frame to frame. StartFrameRenderingMTL takes a drawable and points the records at it,
 * PreparePresentMTL blits an offscreen rendering onto it, PresentMTL schedules it and
 * EndFrameRenderingMTL lets it go. Creation runs from the system surface through the rendering
 * surface and depth buffer to the engine records, which read the textures made before them.
 */
#include "Classes/Orvan/MetalHelper.h"
#include "Classes/Orvan/CVTextureCache.h"
#include "Classes/OrvanAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Platform/GL/GLContext.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalInternal.h"

using metalinternal::SetTexture;

int gMetalMSAASupported = 0;

void InitRenderingMTL() { gMetalMSAASupported = 1; }

// Only the base part is zeroed. The derived part holds reference-counted members whose
// constructors have already run and must not be overwritten. The api is set afterwards, or the
// clearing would wipe it.
OrvanDisplaySurfaceMTL* NewDisplaySurfaceMTL()
{
    auto* s = new OrvanDisplaySurfaceMTL;
    OrvanDisplaySurfaceBase& base = *s;
    std::memset(static_cast<void*>(&base), 0, sizeof(base));
    s->api = apiMetal;
    return s;
}

// The engine records go first because they refer to the textures released after them. Null is
// accepted.
void DeleteDisplaySurfaceMTL(OrvanDisplaySurfaceMTL* s)
{
    if (!s)
        return;
    DestroyEngineRenderBuffersMTL(s);
    DestroyRenderingSurfaceMTL(s);
    DestroySharedDepthbufferMTL(s);
    DestroySystemRenderingSurfaceMTL(s);
    delete s;
}

// ---------------------------------------------------------------- engine records

namespace
{
    MetalSurfaceDescription Describe(const RenderSurfaceDesc& d) { return {d.width, d.height, d.depth, d.samples, d.flags != 0}; }

    // The records come from the main-thread device (through the Metal device's entry points);
    // the textures live on the Metal device's record behind them.
    RenderSurfaceMetal* Real(GfxRenderSurface* s) { return GfxDeviceMetal::RealSurfaceRecord(s); }

    // Creates a record or refreshes the existing one, then hangs the textures on it. Without a
    // Metal device the existing record comes back untouched, so callers can store the result
    // either way.
    GfxRenderSurface* OverTextures(GfxRenderSurface* existing, bool color, mtl::Texture* texture, mtl::Texture* second, const RenderSurfaceDesc& desc)
    {
        GfxDeviceMetal* device = GetRealGfxDeviceMetal();
        if (!device)
            return existing;
        // The identifier the final blit gave the surface stays with it.
        const TextureID id = existing && Real(existing) ? Real(existing)->textureID : 0;
        GfxRenderSurface* s = device->CreateSurfaceForNativeTexture(existing, color, kTexDim2D, id, 0, Describe(desc));
        // The second slot holds the resolve texture for a colour surface and the stencil texture
        // for a depth surface.
        if (RenderSurfaceMetal* r = Real(s))
        {
            SetTexture(r->texture, texture);
            SetTexture(r->second, second);
        }
        return s;
    }
}

GfxRenderSurface* PlayerCreateColorSurfaceMTL(GfxRenderSurface* existing, mtl::Texture* texture, mtl::Texture* resolve, const RenderSurfaceDesc& desc)
{
    return OverTextures(existing, true, texture, resolve, desc);
}

GfxRenderSurface* PlayerCreateDepthSurfaceMTL(GfxRenderSurface* existing, mtl::Texture* depth, mtl::Texture* stencil, const RenderSurfaceDesc& desc)
{
    GfxRenderSurface* s = OverTextures(existing, false, depth, stencil, desc);
    // 2 when there is a stencil texture, 1 for depth alone, 0 for neither.
    if (RenderSurfaceMetal* r = Real(s))
        r->depthFormat = stencil ? 2 : depth ? 1 : 0;
    return s;
}

// A record with a size but no texture. It stands in for the screen's buffers until
// StartFrameRenderingMTL has a drawable to put there.
GfxRenderSurface* PlayerCreateDummySurfaceMTL(GfxRenderSurface* existing, bool color, const RenderSurfaceDesc& desc)
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    if (!device)
        return existing;
    GfxRenderSurface* s = device->CreateSurfaceForNativeTexture(existing, color, kTexDim2D, 0, kSurfaceNoPlatformObject, Describe(desc));
    // A refreshed record lets go of the textures it had.
    if (RenderSurfaceMetal* r = Real(s))
    {
        SetTexture(r->texture, nullptr);
        SetTexture(r->second, nullptr);
    }
    return s;
}

void PlayerDestroySurfaceMTL(GfxRenderSurface* surface)
{
    // The record is freed through the main-thread device when there is one, otherwise through the
    // Metal device directly.
    GfxDevice* main = GetUncheckedGfxDevice();
    GfxDeviceMetal* d = GetRealGfxDeviceMetal();
    // With both devices gone their records went with them.
    if (!surface || (!main && !d))
        return;
    if (RenderSurfaceMetal* s = Real(surface))
    {
        // Only a surface that was the source of a final blit has an identifier, given in
        // BlitOntoDrawableMTL. It is returned here along with the textures.
        if (s->textureID && d)
            d->DeleteTexture(s->textureID);
        SetTexture(s->texture, nullptr);
        SetTexture(s->second, nullptr);
        SetTexture(s->singleDepth, nullptr);
        SetTexture(s->singleStencil, nullptr);
    }
    (main ? *main : static_cast<GfxDevice&>(*d)).DeallocRenderSurface(surface);
}

// ---------------------------------------------------------------- surfaces

namespace
{
    mtl::PixelFormat ColorFormat(const OrvanDisplaySurfaceMTL& s) { return s.srgb ? mtl::PixelFormat::BGRA8Unorm_sRGB : mtl::PixelFormat::BGRA8Unorm; }

    // Returns null without a device. Sample counts of 0 and 1 both give a plain 2D texture with
    // one sample; 4 gives a multisampled one.
    mtl::Ref<mtl::Texture> NewTexture(const OrvanDisplaySurfaceMTL& s, mtl::PixelFormat format, uint32_t w, uint32_t h, int samples, const char* label)
    {
        if (!s.device)
            return nullptr;
        mtl::TextureDescriptor d;
        d.textureType = samples > 1 ? mtl::TextureType::Type2DMultisample : mtl::TextureType::Type2D;
        d.width = w, d.height = h, d.depth = 1, d.arrayLength = 1, d.mipmapLevelCount = 1;
        d.pixelFormat = format;
        d.sampleCount = samples > 1 ? uint32_t(samples) : 1u;
        mtl::Ref<mtl::Texture> t = s.device->NewTexture(d);
        if (t && label)
            t->label = label;
        return t;
    }

    // Carries the requested samples, while the system description below leaves them at their
    // default, since the drawable itself is not multisampled.
    RenderSurfaceDesc RenderingDesc(const OrvanDisplaySurfaceMTL& s)
    {
        RenderSurfaceDesc d;
        d.width = int(s.targetW), d.height = int(s.targetH), d.samples = s.msaaSamples;
        return d;
    }
    RenderSurfaceDesc SystemDesc(const OrvanDisplaySurfaceMTL& s)
    {
        RenderSurfaceDesc d;
        d.width = int(s.systemW), d.height = int(s.systemH);
        return d;
    }
}

// Makes no colour texture: that belongs to the drawable and arrives anew in
// StartFrameRenderingMTL.
void CreateSystemRenderingSurfaceMTL(OrvanDisplaySurfaceMTL* s)
{
    s->systemColorRB = nullptr;
    s->colorFormat = uint32_t(ColorFormat(*s));
    // The view keeps its layer: only a new size or format remakes it (its drawables may be in flight).
    if (s->device && (!s->layer || s->layer->GetPixelFormat() != ColorFormat(*s) || s->layer->Width() != s->systemW || s->layer->Height() != s->systemH))
        s->layer = mtl::Make<mtl::Layer>(*s->device, ColorFormat(*s), s->systemW, s->systemH);
    // The queue is made once and survives later calls, whatever the new size.
    if (s->device && !s->commandQueue)
        s->commandQueue = s->device->NewCommandQueue();
}

// The layer and the queue stay with the surface until it is deleted, so a resize can reuse them.
void DestroySystemRenderingSurfaceMTL(OrvanDisplaySurfaceMTL* s) { s->systemColorRB = nullptr; }

// A 1280x720 rendering for a 1920x1080 screen gets an offscreen target. With equal sizes and 4
// samples only the multisampled texture is made, and it resolves straight into the drawable.
void CreateRenderingSurfaceMTL(OrvanDisplaySurfaceMTL* s)
{
    DestroyRenderingSurfaceMTL(s);
    if (s->targetW != s->systemW || s->targetH != s->systemH || s->useCVTextureCache)
    {
        // The assignment inside the condition is intended: a failed cache leaves the pointer null
        // and falls through to the ordinary texture below.
        if (s->useCVTextureCache && (s->cvTextureCache = CreateCVTextureCache()))
        {
            s->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(s->cvTextureCache, int(s->targetW), int(s->targetH), &s->cvPixelBuffer);
            if (auto* t = static_cast<mtl::Texture*>(GetMetalTextureFromCVTextureCache(s->cvTextureCacheTexture)))
            {
                // Takes a reference of its own, because the cache's texture is released separately
                // in DestroyRenderingSurfaceMTL.
                s->targetColorRT = mtl::Ref<mtl::Texture>::Retained(t);
                s->targetColorRT->label = "targetColorRT";
            }
        }
        // Without a cache (or when it failed, which it has printed) the target is a texture of its own.
        if (!s->targetColorRT)
            s->targetColorRT = NewTexture(*s, ColorFormat(*s), s->targetW, s->targetH, 1, "targetColorRT");
    }
    if (s->msaaSamples > 1)
        s->targetAAColorRT = NewTexture(*s, ColorFormat(*s), s->targetW, s->targetH, s->msaaSamples, "targetAAColorRT");
}

// Drops its own references first, then releases the cache's texture, the pixel buffer and the
// cache itself, the reverse of how they were made.
void DestroyRenderingSurfaceMTL(OrvanDisplaySurfaceMTL* s)
{
    s->targetColorRT = nullptr;
    s->targetAAColorRT = nullptr;
    ReleaseCVTextureCacheTexture(s->cvTextureCacheTexture);
    ReleasePixelBufferForCVTextureCache(s->cvPixelBuffer);
    ReleaseCVTextureCache(s->cvTextureCache);
    // Cleared so that the next create, which begins by calling this function, does not release
    // them twice.
    s->cvTextureCache = s->cvTextureCacheTexture = s->cvPixelBuffer = nullptr;
}

// Depth and stencil are separate textures. Both take the same sample count as the colour texture,
// because the attachments of one Metal render pass must agree on it.
void CreateSharedDepthbufferMTL(OrvanDisplaySurfaceMTL* s)
{
    s->depthRB = NewTexture(*s, mtl::PixelFormat::Depth32Float, s->targetW, s->targetH, s->msaaSamples, nullptr);
    s->stencilRB = NewTexture(*s, mtl::PixelFormat::Stencil8, s->targetW, s->targetH, s->msaaSamples, nullptr);
}

void DestroySharedDepthbufferMTL(OrvanDisplaySurfaceMTL* s)
{
    s->depthRB = nullptr;
    s->stencilRB = nullptr;
}

// Call it again after any texture was remade, as the records keep pointing at the textures they
// were given.
void CreateEngineRenderBuffersMTL(OrvanDisplaySurfaceMTL* s)
{
    // The multisampled texture is what gets drawn to, and targetColorRT is where it resolves. That
    // one is null when rendering at screen size, and StartFrameRenderingMTL then supplies the
    // drawable's texture each frame.
    if (s->targetAAColorRT)
        s->engineColor = PlayerCreateColorSurfaceMTL(s->engineColor, s->targetAAColorRT.Get(), s->targetColorRT.Get(), RenderingDesc(*s));
    else if (s->targetColorRT)
        s->engineColor = PlayerCreateColorSurfaceMTL(s->engineColor, s->targetColorRT.Get(), nullptr, RenderingDesc(*s));
    else
        s->engineColor = PlayerCreateDummySurfaceMTL(s->engineColor, true, SystemDesc(*s));
    s->engineDepth = PlayerCreateDepthSurfaceMTL(s->engineDepth, s->depthRB.Get(), s->stencilRB.Get(), RenderingDesc(*s));
    s->engineSystemColor = PlayerCreateDummySurfaceMTL(s->engineSystemColor, true, SystemDesc(*s));
    s->engineSystemDepth = PlayerCreateDummySurfaceMTL(s->engineSystemDepth, false, SystemDesc(*s));
}

// Walks pointers to the members, so each handle in the struct itself is cleared and a later create
// starts without an existing record.
void DestroyEngineRenderBuffersMTL(OrvanDisplaySurfaceMTL* s)
{
    for (GfxRenderSurface** r : {&s->engineColor, &s->engineSystemColor, &s->engineDepth, &s->engineSystemDepth})
    {
        PlayerDestroySurfaceMTL(*r);
        *r = nullptr;
    }
}

// Returns false when the frame has no drawable or no texture to draw into. The old drawable is
// cleared first, so without a layer or a new drawable PresentMTL finds nothing to show.
bool StartFrameRenderingMTL(OrvanDisplaySurfaceMTL* s)
{
    s->drawable = nullptr;
    if (!s->layer)
        return false;
    s->drawable = s->layer->NextDrawable();
    if (!s->drawable)
        return false;
    s->systemColorRB = mtl::Ref<mtl::Texture>::Retained(s->drawable->Texture());
    if (!s->systemColorRB)
        return false;
    // Replaces the dummy record's missing texture with this frame's drawable.
    s->engineSystemColor = PlayerCreateColorSurfaceMTL(s->engineSystemColor, s->systemColorRB.Get(), nullptr, SystemDesc(*s));
    // Rendering offscreen: the drawable is written only by the blit at present time.
    if (s->targetColorRT)
        return true;
    // Each drawable brings its own texture, so when rendering goes straight to the screen the
    // colour record has to be pointed at it every frame, as resolve texture with multisampling and
    // as the render texture without.
    if (s->targetAAColorRT)
        s->engineColor = PlayerCreateColorSurfaceMTL(s->engineColor, s->targetAAColorRT.Get(), s->systemColorRB.Get(), RenderingDesc(*s));
    else
        s->engineColor = PlayerCreateColorSurfaceMTL(s->engineColor, s->systemColorRB.Get(), nullptr, RenderingDesc(*s));
    return true;
}

// A reference count of 2 is taken to mean that the drawable was not scheduled. Code that keeps one
// more reference to it past this point would stop it from being handed back here.
void EndFrameRenderingMTL(OrvanDisplaySurfaceMTL* s)
{
    // A drawable never scheduled for presentation goes back to the layer.
    if (s->drawable && s->layer && s->drawable->RetainCount() == 2)
        s->layer->DropDrawable(*s->drawable);
    s->systemColorRB = nullptr;
    s->drawable = nullptr;
}

namespace
{
    // Does nothing when there is no offscreen target, since the frame was then drawn or resolved
    // into the drawable already.
    void BlitOntoDrawableMTL(OrvanDisplaySurfaceMTL* s)
    {
        if (!s->targetColorRT || !s->systemColorRB)
            return;
        GfxDeviceMetal* device = GetRealGfxDeviceMetal();
        RenderSurfaceMetal* color = Real(s->engineColor);
        if (!device || !color)
            return;
        // The resolved rendering is what goes onto the screen.
        mtl::Texture* source = color->second ? color->second : s->targetColorRT.Get();
        // The identifier is stored on the record and offered again next frame, so the same one can
        // serve across frames. OverTextures carries it over when the record is refreshed.
        color->textureID = device->EnsureTextureIdForNativeTexture(color->textureID, source);
        // When the blit cannot be prepared the draw is skipped and blitsDrawn does not count it.
        if (device->PrepareFinalBlit(s->blit, s->systemColorRB.Get()))
        {
            device->DrawFinalBlit(s->blit, color->textureID);
            ++s->blitsDrawn;
        }
    }
}

// Makes the display's colour and depth records the current targets. When rendering straight to the
// screen, call it after StartFrameRenderingMTL, which puts this frame's texture into the colour
// record.
void SetMainDisplayRenderTargetMTL(OrvanDisplaySurfaceMTL* s)
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    if (!device || !s)
        return;
    RenderTargetSetup setup;
    setup.color[0] = Real(s->engineColor);
    setup.depth = Real(s->engineDepth);
    setup.colorCount = 1;
    device->SetRenderTargetsDirect(setup);
}

// The delegate is told after the blit here, whereas PreparePresentGLES tells it before.
void PreparePresentMTL(OrvanDisplaySurfaceMTL* s)
{
    BlitOntoDrawableMTL(s);
    // The frame is resolved (multisampling through the resolve textures, the blit above).
    if (OrvanAppController* app = GetAppController())
        if (RenderPluginDelegate* d = app->GetRenderDelegate())
            d->OnFrameResolved();
}

// The present is added to the current command buffer, so this has to come before that buffer is
// committed and after the blit has been recorded. With no drawable or no buffer the frame is not
// shown.
void PresentMTL(OrvanDisplaySurfaceMTL* s)
{
    if (!s->drawable)
        return;
    mtl::Ref<mtl::CommandBuffer> b = CurrentCommandBufferMetal();
    if (!b)
        return;
    b->PresentDrawable(*s->drawable);
    // Headless, the presented frame is what a screenshot writes: read from the drawable
    // once the buffer that draws it has run (Metal rows top first, BGRA).
    mtl::Ref<mtl::Texture> shown = mtl::Ref<mtl::Texture>::Retained(s->drawable->Texture());
    if (!pal::IsPresentCaptureOn() || !shown)
        return;
    // The handler holds its own reference to the texture, because it runs after
    // EndFrameRenderingMTL may have dropped the surface's. Formats other than the four 8-bit ones
    // are not recorded.
    b->AddCompletedHandler([shown](mtl::CommandBuffer&) {
        const uint32_t w = shown->Width(), h = shown->Height();
        const mtl::PixelFormat f = shown->GetPixelFormat();
        if (f != mtl::PixelFormat::BGRA8Unorm && f != mtl::PixelFormat::BGRA8Unorm_sRGB && f != mtl::PixelFormat::RGBA8Unorm &&
            f != mtl::PixelFormat::RGBA8Unorm_sRGB)
            return;
        // Four bytes per pixel: a 4x2 frame needs 32. Widening to size_t first keeps the product
        // from overflowing 32 bits.
        std::string top(size_t(w) * h * 4, '\0'), rgba(top.size(), '\0');
        shown->GetBytes(top.data(), size_t(w) * 4, {{0, 0, 0}, {w, h, 1}}, 0);
        const bool bgra = f == mtl::PixelFormat::BGRA8Unorm || f == mtl::PixelFormat::BGRA8Unorm_sRGB;
        for (uint32_t y = 0; y < h; ++y)
        {
            const char* from = top.data() + size_t(y) * w * 4;
            // Turns the picture over so that the bottom row comes first. With h = 3, row 0 goes to
            // row 2 and row 1 stays.
            char* to = rgba.data() + size_t(h - 1 - y) * w * 4;
            for (uint32_t x = 0; x < w; ++x)
            {
                // For BGRA the first and third bytes change places: 10 20 30 40 becomes 30 20 10
                // 40. RGBA is copied as it is.
                to[x * 4 + 0] = from[x * 4 + (bgra ? 2 : 0)];
                to[x * 4 + 1] = from[x * 4 + 1];
                to[x * 4 + 2] = from[x * 4 + (bgra ? 0 : 2)];
                to[x * 4 + 3] = from[x * 4 + 3];
            }
        }
        pal::RecordPresentedFrame(int(w), int(h), std::move(rgba));
    });
}

#pragma once
// Grab passes: copy what was rendered so far into a temporary texture and publish
// it as a global shader texture. Unnamed grabs ("_GrabTexture") copy at every
// use; a named grab copies once per frame and is reused by every later use.
#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct PassRenderContext;
namespace ShaderLab
{
    class Pass;
}

// What grabbing needs of render textures and cameras, which other modules own.
struct GrabTextureProvider
{
    virtual ~GrabTextureProvider() = default;
    // A temporary texture of the grab size (format 9 for HDR cameras, else 7), or 0.
    virtual TextureID GetTemporary(int width, int height, int format, GfxRenderSurface** colorSurface) = 0;
    virtual void ReleaseTemporary(TextureID texture) = 0;
    // The rectangle to grab (the active render texture, else the camera's pixel rectangle); false without a camera.
    virtual bool GetGrabRect(RectInt& rect, bool& hdr) = 0;
};
void SetGrabTextureProvider(GrabTextureProvider* provider);

namespace GrabPass
{
    // Name -1 is the shared "_GrabTexture".
    TextureID GrabToTexture(int32_t name, bool unnamed, bool copyNow, bool& reused, GfxRenderSurface** surface = nullptr,
                            RectInt* rect = nullptr);
    void ApplyImmediate(int32_t name, PassRenderContext& context);
    void ReleaseTextures();
    void ForgetTextures();
    int32_t GetGrabTextureName();
}

class GrabPassCache
{
public:
    struct Entry
    {
        GfxRenderSurface* surface = nullptr;
        RectInt rect;
        TextureID texture = 0;
        uint32_t flags = 0;   // 1 unnamed, 2 already grabbed
    };
    int Prepare(const ShaderLab::Pass& pass, PassRenderContext& context);
    static void Apply(int32_t name, PassRenderContext& context, GrabPassCache& cache);
    const std::map<int32_t, Entry>& Entries() const { return m_Entries; }

private:
    std::map<int32_t, Entry> m_Entries;
};

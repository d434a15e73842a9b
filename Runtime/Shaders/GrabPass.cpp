/*
 * Grabs what is on screen into temporary textures from the provider and publishes each one to
 * shaders under a property name. GrabToTexture finds or creates the texture and records it in
 * file-level state, which lives until ReleaseTextures or ForgetTextures empties it. ApplyImmediate
 * copies and publishes in one step, while GrabPassCache splits the work: Prepare reserves the
 * texture, and Apply does the copy later. Without a provider no grab happens.
 */
#include "Runtime/Shaders/GrabPass.h"

#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    GrabTextureProvider* s_Provider = nullptr;
    struct GrabTexture
    {
        TextureID texture = 0;
        GfxRenderSurface* surface = nullptr;
        RectInt rect;
    };
    GrabTexture s_Default;
    std::vector<std::pair<int32_t, GrabTexture>> s_Named;

    // Cuts off the part left of or above the origin by moving the edge to 0 and shrinking the
    // size: x -10 with width 100 becomes x 0, width 90. A size may end up zero or negative, which
    // Copy skips.
    RectInt ClipToTexture(RectInt r, int width, int height)
    {
        if (r.x < 0)
        {
            r.width += r.x;
            r.x = 0;
        }
        if (r.y < 0)
        {
            r.height += r.y;
            r.y = 0;
        }
        r.width = std::min(r.width, width);
        r.height = std::min(r.height, height);
        return r;
    }

    void Copy(const GrabTexture& g)
    {
        if (g.surface && g.rect.width > 0 && g.rect.height > 0)
            GetGfxDevice().GrabIntoRenderTexture(g.surface, nullptr, g.rect.x, g.rect.y, g.rect.width, g.rect.height);
    }

    void Publish(ShaderPropertySheet& sheet, int32_t name, TextureID texture, const RectInt& rect)
    {
        // An empty side publishes a texel size of 1 instead of dividing by zero; a width of 200
        // gives 0.005.
        sheet.SetTextureWithTexelSize(name, static_cast<int32_t>(texture), rect.width, rect.height, rect.width ? 1.0f / rect.width : 1.0f,
                                      rect.height ? 1.0f / rect.height : 1.0f);
        sheet.SetTextureScaleOffset(name, Vector2f(1, 1), Vector2f(0, 0));
    }
}

void SetGrabTextureProvider(GrabTextureProvider* provider) { s_Provider = provider; }

int32_t GrabPass::GetGrabTextureName()
{
    static int32_t name = FastPropertyName::GetOrCreate("_GrabTexture");
    return name;
}

// Returns 0 when there is no provider, no grab rectangle or no texture. A named grab already in
// s_Named is returned with reused set and is not copied again, even with copyNow.
TextureID GrabPass::GrabToTexture(int32_t name, bool unnamed, bool copyNow, bool& reused, GfxRenderSurface** surfaceOut, RectInt* rectOut)
{
    reused = false;
    RectInt rect;
    bool hdr = false;
    if (!s_Provider || !s_Provider->GetGrabRect(rect, hdr))
        return 0;
    GrabTexture g;
    if (!unnamed)
        for (const auto& n : s_Named)
            if (n.first == name)
            {
                reused = true;
                if (surfaceOut)
                    *surfaceOut = n.second.surface;
                if (rectOut)
                    *rectOut = n.second.rect;
                return n.second.texture;
            }
    // Just one unnamed texture is held, so the previous one goes back to the provider before the
    // next is requested.
    if (unnamed && s_Default.texture)
    {
        s_Provider->ReleaseTemporary(s_Default.texture);
        s_Default = GrabTexture();
    }
    g.texture = s_Provider->GetTemporary(rect.width, rect.height, hdr ? 9 : 7, &g.surface);
    if (!g.texture)
        return 0;
    g.rect = ClipToTexture(rect, rect.width, rect.height);
    if (unnamed)
        s_Default = g;
    else
        s_Named.emplace_back(name, g);
    if (copyNow)
        Copy(g);
    if (surfaceOut)
        *surfaceOut = g.surface;
    if (rectOut)
        *rectOut = g.rect;
    return g.texture;
}

void GrabPass::ApplyImmediate(int32_t name, PassRenderContext& context)
{
    const bool unnamed = name == -1;
    if (unnamed)
        name = GetGrabTextureName();
    bool reused = false;
    RectInt rect;
    const TextureID texture = GrabToTexture(name, unnamed, true, reused, nullptr, &rect);
    if (texture)
        Publish(context.properties, name, texture, rect);
}

void GrabPass::ReleaseTextures()
{
    // With no provider left to take the textures back, they are just forgotten.
    if (s_Provider)
    {
        if (s_Default.texture)
            s_Provider->ReleaseTemporary(s_Default.texture);
        for (const auto& n : s_Named)
            s_Provider->ReleaseTemporary(n.second.texture);
    }
    ForgetTextures();
}

void GrabPass::ForgetTextures()
{
    s_Default = GrabTexture();
    s_Named.clear();
}

// Returns 1 when the name has an entry, 0 when the grab failed. No pixels are copied yet; flag 2
// is set at once if another grab already filled the named texture.
int GrabPassCache::Prepare(const ShaderLab::Pass& pass, PassRenderContext& context)
{
    const bool unnamed = pass.grabTexture == -1;
    const int32_t name = unnamed ? GrabPass::GetGrabTextureName() : pass.grabTexture;
    if (m_Entries.count(name))
        return 1;
    bool reused = false;
    Entry e;
    e.texture = GrabPass::GrabToTexture(name, unnamed, false, reused, &e.surface, &e.rect);
    if (!e.texture || !e.surface)
        return 0;
    e.flags = (unnamed ? 1u : 0u) | (reused ? 2u : 0u);
    m_Entries[name] = e;
    Publish(context.properties, name, e.texture, e.rect);
    return 1;
}

void GrabPassCache::Apply(int32_t name, PassRenderContext& context, GrabPassCache& cache)
{
    if (name == -1)
        name = GrabPass::GetGrabTextureName();
    auto it = cache.m_Entries.find(name);
    if (it == cache.m_Entries.end())
        return;
    Entry& e = it->second;
    // Unnamed grabs copy on every Apply. A named one copies on the first Apply, which sets flag 2,
    // and later calls just publish again.
    if ((e.flags & 1) || !(e.flags & 2))
    {
        if (e.surface && e.rect.width > 0 && e.rect.height > 0)
            GetGfxDevice().GrabIntoRenderTexture(e.surface, nullptr, e.rect.x, e.rect.y, e.rect.width, e.rect.height);
        e.flags |= 2;
    }
    Publish(context.properties, name, e.texture, e.rect);
}

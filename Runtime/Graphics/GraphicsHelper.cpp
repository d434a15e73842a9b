/*
 * Sits between the renderers and the device to clear targets, draw textured unit quads and bind
 * render targets. Clear normally uses the device's own clear, but on Metal it may hand over to
 * ClearWithQuad, depending on the shared capability flags. ClearWithQuad needs the pass function
 * to be installed first, because that function selects the shader pass the quad is drawn with.
 * SetRenderTargets moves pending load and store actions from the surfaces into one record before
 * binding it.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
    GraphicsHelper::ApplyClearPassFunc g_ApplyClearPass = nullptr;
    GraphicsHelper::ClearCaps g_ClearCaps;
}

void GraphicsHelper::SetApplyClearPass(ApplyClearPassFunc function) { g_ApplyClearPass = function; }
GraphicsHelper::ClearCaps& GraphicsHelper::GetClearCaps() { return g_ClearCaps; }

void GraphicsHelper::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil, const ShaderPropertySheet* properties)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() == kGfxRendererMetal)
    {
        // A 512 x 512 viewport at the origin of a 1024 x 1024 target is partial, and so is a
        // full-size one with a non-zero origin.
        const RectInt viewport = device.GetViewport();
        const bool partial = viewport.x != 0 || viewport.y != 0 || viewport.width != device.GetCurrentTargetWidth() ||
                             viewport.height != device.GetCurrentTargetHeight();
        if ((!g_ClearCaps.clearHonoursViewport && partial) || g_ClearCaps.clearsMustBeDrawn)
        {
            ClearWithQuad(clearFlags, color, properties);
            return;
        }
    }
    device.Clear(clearFlags, color, depth, stencil);
}

void GraphicsHelper::ClearWithQuad(uint32_t clearFlags, const ColorRGBAf& color, const ShaderPropertySheet* properties)
{
    if (!IsGfxDevice() || !g_ApplyClearPass)
        return;
    GfxDevice& device = GetGfxDevice();
    // The quad replaces all three matrices, so they are read first and put back at the end, even
    // when the pass cannot be applied.
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    // Full-screen orthographic projection over (0..1, 0..1), depth -1 to 100.
    Matrix4x4f ortho = Matrix4x4f::identity;
    // Scale 2 and offset -1 map 0 to -1 and 1 to 1 in x and y. In z, 1 maps to -1 and -100 maps to
    // (200 - 99) / 101 = 1, so the quad lies on the far plane.
    ortho.m_Data[0] = 2.0f;
    ortho.m_Data[5] = 2.0f;
    ortho.m_Data[10] = -2.0f / 101.0f;
    ortho.m_Data[12] = -1.0f;
    ortho.m_Data[13] = -1.0f;
    ortho.m_Data[14] = -99.0f / 101.0f;
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (g_ApplyClearPass(static_cast<int>(clearFlags & 7), properties))
    {
        // In wireframe only the quad's edges would be filled, so it is switched off for the draw.
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(false);
        device.ImmediateBegin(kPrimitiveQuads, nullptr);
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateVertex(0, 0, -100);
        device.ImmediateVertex(0, 1, -100);
        device.ImmediateVertex(1, 1, -100);
        device.ImmediateVertex(1, 0, -100);
        device.ImmediateEnd();
        device.SetWireframe(wireframe);
    }
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}

void GraphicsHelper::DrawQuad(GfxDevice& device, const ChannelAssignments* pass, bool flip, float x, float y, float width, float height)
{
    // Flipping swaps only the texture rows: y 0 and height 1 give y0 = 1 and y1 = 0, while the
    // vertices stay put.
    float y0 = y, y1 = y + height;
    if (flip)
        std::swap(y0, y1);
    device.ImmediateBegin(kPrimitiveQuads, pass);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(x, y0, 0);
    device.ImmediateVertex(0, 0, 0.1f);
    device.ImmediateTexCoordAll(x, y1, 0);
    device.ImmediateVertex(0, 1, 0.1f);
    device.ImmediateTexCoordAll(x + width, y1, 0);
    device.ImmediateVertex(1, 1, 0.1f);
    device.ImmediateTexCoordAll(x + width, y0, 0);
    device.ImmediateVertex(1, 0, 0.1f);
    device.ImmediateEnd();
}

void GraphicsHelper::SetRenderTargets(GfxDevice& device, int colorCount, GfxRenderSurface* const* colors, GfxRenderSurface* depth, int mipLevel,
                                      int cubeFace, int depthSlice, int32_t flags)
{
    RenderTargetSetup setup;
    setup.colorCount = colorCount < 0 ? 0 : colorCount > 8 ? 8 : colorCount;
    for (int i = 0; i < setup.colorCount; ++i)
    {
        GfxRenderSurface* s = colors[i];
        setup.color[i] = s;
        if (s)
        {
            setup.colorLoadAction[i] = s->loadAction;
            setup.colorStoreAction[i] = s->storeAction;
            // Actions are used once. Binding the surface again without setting new ones passes 0
            // for both.
            s->loadAction = s->storeAction = 0;
        }
    }
    setup.depth = depth;
    if (depth)
    {
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = depth->storeAction = 0;
    }
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

void GraphicsHelper::SetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup) { device.SetRenderTargets(setup); }

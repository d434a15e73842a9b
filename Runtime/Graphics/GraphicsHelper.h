#pragma once
// Device-independent helpers between the renderers and the device: clearing the current target
// (drawn as a quad where the device cannot clear a partial viewport), textured screen quads and
// the render-target set-up record.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ShaderPropertySheet;

namespace GraphicsHelper
{
    // Applies pass `pass` (0..7, one per combination of colour, depth and stencil) of the clear
    // shader; false when the shader or its eight passes are missing. The shader module installs it.
    typedef bool (*ApplyClearPassFunc)(int pass, const ShaderPropertySheet* properties);
    void SetApplyClearPass(ApplyClearPassFunc function);
    // Metal-style devices: whether a clear honours the viewport and whether clears must be drawn.
    struct ClearCaps
    {
        bool clearHonoursViewport = true;
        bool clearsMustBeDrawn = false;
    };
    ClearCaps& GetClearCaps();

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil, const ShaderPropertySheet* properties);
    void ClearWithQuad(uint32_t clearFlags, const ColorRGBAf& color, const ShaderPropertySheet* properties);
    // Four vertices at z 0.1 over (0..1, 0..1) with texture coordinates of the rectangle, its
    // rows swapped when flip is set; the pass was applied by the caller.
    void DrawQuad(GfxDevice& device, const ChannelAssignments* pass, bool flip, float x, float y, float width, float height);
    // Fills the set-up record, takes the surfaces' pending actions (resetting them) and sets it.
    void SetRenderTargets(GfxDevice& device, int colorCount, GfxRenderSurface* const* colors, GfxRenderSurface* depth, int mipLevel, int cubeFace,
                          int depthSlice, int32_t flags);
    // The same for a record the caller filled (actions already taken).
    void SetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup);
}

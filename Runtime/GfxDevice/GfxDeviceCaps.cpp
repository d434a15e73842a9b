/*
 * Keeps one process-wide capability record and judges whether the GPU meets the renderer's minimum
 * version. The constructor sets the format tables, and FinishGfxDeviceCaps must run after
 * detection because it computes from the detected fields. The version check reports failure as
 * text, so a caller tests for an empty string.
 */
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"

#include <cstdio>

namespace
{
    GfxDeviceCaps s_Caps;

    // The result is cut at 511 characters. All three values are passed every time; snprintf
    // ignores those the format does not use.
    std::string Format(const char* format, const char* name, int major, int minor)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), format, name, major, minor);
        return buffer;
    }
}

GfxDeviceCaps::GfxDeviceCaps()
{
    // The table arrays have no initialisers in the class, so these loops must set every element.
    for (int i = 0; i < kTextureFormatCount; ++i)
        supportsTextureFormat[i] = i <= 21;
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
    {
        supportsRenderTextureFormat[i] = i == 7 || i == 9;
        supportsRandomWriteFormat[i] = false;
        sampleCountMaskA[i] = sampleCountMaskB[i] = 0xFFFFFFFFu;
    }
    for (uint32_t& m : sampleCountMaskC)
        m = 0xFFFFFFFFu;
}

GfxDeviceCaps& GetGfxDeviceCaps() { return s_Caps; }

void FinishGfxDeviceCaps(GfxDeviceCaps& caps, int physicalMemoryMB)
{
    // Unknown memory (0) passes, while a known 449 MB fails and 450 MB passes.
    caps.supportsDeferredLighting = caps.shaderLevel >= 30 && caps.hasRenderToTexture && caps.supportsRenderTextureFormat[kRTFormatDepth] &&
                                    caps.hasDepthCubeTextures && caps.deferredAllowed && (physicalMemoryMB >= 450 || physicalMemoryMB == 0);
    caps.supportsDeferredShading = false;
    // Invoked last, so callbacks see the derived flags already set.
    GetEngineCallbacks().gfxDeviceCapsReady.Invoke();
}

// Only the strings are released; numeric limits and flags keep their values. Pointers taken
// earlier from c_str() become invalid.
void ResetGfxDeviceCapsStrings()
{
    // Swapping with empty strings gives the memory back, which clear() may not.
    std::string().swap(s_Caps.rendererString);
    std::string().swap(s_Caps.vendorString);
    std::string().swap(s_Caps.versionString);
    std::string().swap(s_Caps.apiVersionString);
    std::string().swap(s_Caps.driverVersionString);
}

std::string CheckGpuRequirements(const GfxDeviceCaps& caps, int renderer)
{
    // Packs the version into one number, so 3.1 becomes 31. This relies on a single-digit minor
    // version.
    const int v = 10 * caps.glMajorVersion + caps.glMinorVersion;
    const char* name = caps.rendererString.c_str();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        // The minimum follows the context level, not the renderer value: with ES 3.1, version 3.0
        // gives 30 and is refused.
        switch (caps.contextLevel)
        {
            case kGfxLevelES31:
            case kGfxLevelES31AEP:
                if (v > 30)
                    return {};
                return Format("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, caps.glMajorVersion,
                              caps.glMinorVersion);
            case kGfxLevelES2:
                if (v > 19)
                    return {};
                return Format("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, caps.glMajorVersion,
                              caps.glMinorVersion);
            case kGfxLevelES3:
                // Zero means both version fields are still 0, so the message leaves the version
                // out.
                if (v == 0)
                    return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", name, 0, 0);
                if (v > 29)
                    return {};
                return Format("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, caps.glMajorVersion,
                              caps.glMinorVersion);
            default:
                // Other context levels are accepted without a version test.
                return {};
        }
    }
    if (renderer == kGfxRendererOpenGLCore)
    {
        if (v >= 32)
            return {};
        return Format("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", name, caps.glMajorVersion, caps.glMinorVersion);
    }
    return {};
}

std::string CheckGpuRequirements(const GfxDeviceCaps& caps)
{
    // Without a device, kGfxRendererNull is used, avoiding a null dereference.
    GfxDevice* device = GetUncheckedGfxDevice();
    return CheckGpuRequirements(caps, device ? device->GetRenderer() : kGfxRendererNull);
}

/*
 * Keeps a render target's description apart from its device surfaces: setters change the
 * description while no surfaces exist, Create turns it into surfaces, and Release drops them so
 * that the description can change again. Create corrects the description to what the device can
 * do, then registers the colour and depth handles in a global map from surface to texture.
 * Activation works on bare surfaces and uses that map to find which texture owns a target, both to
 * resolve antialiased targets being left and to answer GetActive. A global linked list, joined on
 * load, lets ReleaseAll reach the loaded textures. Work on surfaces needs a graphics device, and
 * many calls return early without one.
 */
#include "Runtime/Graphics/Texture/RenderTexture.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace
{
    // Indexed by colour format, so it needs one entry for each value from 0 to kRTFormatLast: 22 +
    // 1 = 23.
    const int kRTBytes[23] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4, 4};
    // Head of an intrusive, non-owning list threaded through m_Prev and m_Next; Link adds at the
    // front and Unlink removes.
    RenderTexture* g_ListHead = nullptr;
    // Null until CreateSurfaceMap runs. The helpers below skip their work while it is null, so a
    // surface made before then can't be found later.
    std::unordered_map<const GfxRenderSurface*, RenderTexture*>* g_SurfaceMap = nullptr;
    int g_GrabCount = 0;

    // Render targets of the OpenGL ES device (the only back end here) have their origin at the bottom.
    bool UsesBottomUpCoordinates() { return !IsGfxDevice() || IsGLSLRenderer(GetGfxDevice().GetRenderer()) || GetGfxDevice().GetRenderer() == kGfxRendererNull; }

    // A power of two has a single bit set, so clearing the lowest bit leaves zero: 64 & 63 is 0,
    // but 96 & 95 is 64. Zero and negative sizes are rejected first.
    bool IsPowerOfTwoRT(int v) { return v > 0 && (v & (v - 1)) == 0; }

    // The format string must take exactly one int. Text beyond 255 characters is cut off by
    // snprintf.
    void LogError(int instanceID, const char* format, int value)
    {
        char message[256];
        snprintf(message, sizeof(message), format, value);
        ErrorStringObject(message, instanceID);
    }

    // Turns the two placeholder formats into real ones and passes other values through unchanged.
    // Without a device the answers are fixed: kRTFormatARGBHalf (2) for the HDR default and
    // kRTFormatARGB32 (0) for the plain one.
    int DeviceFormat(int format)
    {
        if (!IsGfxDevice())
            return format == kRTFormatDefaultHDR ? 2 : format == kRTFormatDefault ? 0 : format;
        if (format == kRTFormatDefaultHDR)
            return GetGfxDevice().GetDefaultHDRRenderTextureFormat();
        if (format == kRTFormatDefault)
            return GetGfxDevice().GetDefaultRenderTextureFormat();
        return format;
    }

    // Registering a surface again overwrites its entry, so a handle maps to one texture at a time.
    void RegisterSurface(const GfxRenderSurface* surface, RenderTexture* texture)
    {
        if (surface && g_SurfaceMap)
            (*g_SurfaceMap)[surface] = texture;
    }
    void UnregisterSurface(const GfxRenderSurface* surface)
    {
        if (surface && g_SurfaceMap)
            g_SurfaceMap->erase(surface);
    }

    // True only if the device can sample the depth format directly. Otherwise a depth format is
    // treated as an ordinary colour target with a depth buffer beside it.
    bool DepthOnly(int format)
    {
        const GfxDeviceCaps& caps = GetGfxDeviceCaps();
        return (format == kRTFormatDepthOnly && caps.hasDepthTextures) || (format == kRTFormatShadowMap && caps.hasShadowSamplers);
    }
}

bool IsDepthRenderTextureFormat(int format) { return format == kRTFormatDepthOnly || format == kRTFormatShadowMap; }
int GetRenderTextureFormatBytes(int format) { return format >= 0 && format <= kRTFormatLast ? kRTBytes[format] : 0; }
int DepthBufferFormatFromBits(int bits) { return bits <= 0 ? kDepthFormatNone : bits <= 16 ? kDepthFormat16 : kDepthFormatStencil; }

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Reserved for the texture's whole life, but attached to a surface only when Create lets the
    // depth buffer of a colour target be sampled as a texture.
    m_SecondaryTexID = IsGfxDevice() ? GetGfxDevice().CreateTextureID() : CreateNewTextureID();
}

// After CleanupBeforeDestroy (the deletion thread's case) there is nothing left to give back here.
RenderTexture::~RenderTexture()
{
    // Does nothing if CleanupBeforeDestroy has already unlinked the object; likewise the
    // identifier is zero by then and is not freed twice.
    Unlink();
    if (m_SecondaryTexID != 0 && IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_SecondaryTexID);
}

// ---------------------------------------------------------------- shape

bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    // Setters call this before they change a field, so the description keeps matching the live
    // surfaces. Release has to come first for a change to be accepted.
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

bool RenderTexture::MipMapsAllowed(bool flag) const
{
    // The GLES device renders into every mip level of 2D, cube and volume targets.
    return flag && GetGfxDeviceCaps().hasRenderToTexture;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mipMap)
{
    // Starts from a single level and grows only when mips are wanted. With a zero width or height
    // the old texel sizes are kept, which avoids a division by zero; a width of 256 gives
    // 0.00390625.
    m_MipCount = 1;
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / m_Width;
        m_TexelSizeY = 1.0f / m_Height;
        if (mipMap)
            m_MipCount = CalculateMipMapCount(m_Width, m_Height, 1);
    }
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    // The stored flag already includes the device's answer, so GetMipMap can return false right
    // after a request for true.
    m_MipMap = mipMap && MipMapsAllowed(mipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetColorFormat(int format)
{
    // Only the plain default is replaced here. kRTFormatDefaultHDR is stored as it is, and Create
    // resolves it through DeviceFormat when it makes the surfaces.
    if (format == kRTFormatDefault)
        format = DeviceFormat(format);
    if (format < 0 || format > kRTFormatLast)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format) || m_VRUsage != 0)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int format)
{
    // The unsigned cast turns negative values into very large ones, so this one comparison rejects
    // both -1 and 3.
    if ((unsigned)format > 2)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    // Equality is tested first, so setting the current value again on a created texture passes
    // without an error.
    if (format == m_DepthFormat || RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension < 2 || dimension > 5)
    {
        LogError(GetInstanceID(), "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray are supported)", dimension);
        return;
    }
    if (dimension == m_Dimension || RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth == m_VolumeDepth || RefuseWhenCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_VolumeDepth = depth;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (samples == m_AntiAliasing || RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    // A mipmapped target with a depth buffer must generate its mips automatically, so a request
    // for manual generation is turned into true with a warning. The test sees only the current mip
    // and depth settings; later changes to those don't run it again.
    if (m_MipMap && m_DepthFormat != 0 && !generate)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer", GetInstanceID());
        generate = true;
    }
    if (generate == m_GenerateMips || RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    // The flag holds only in linear colour space and not for the device's default HDR format. It
    // is worked out from the colour format at this moment, so choose the format before calling
    // this.
    const bool value = srgb && GetActiveColorSpace() == kLinearColorSpace && m_ColorFormat != DeviceFormat(kRTFormatDefaultHDR);
    if (value == m_SRGB || RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    m_SRGB = value;
}

void RenderTexture::SetVRUsage(int usage)
{
    if (usage == m_VRUsage || RefuseWhenCreated("Setting VR usage of already created render texture is not supported!"))
        return;
    m_VRUsage = usage;
}

void RenderTexture::SetShadowSamplingMode(int mode)
{
    // The mode matters only to shadow maps, and other formats ignore the call. Unlike the shape
    // setters it works on a created texture, because it changes sampling and not storage.
    if (mode == m_ShadowSamplingMode || m_ColorFormat != kRTFormatShadowMap)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

int RenderTexture::GetElementCount() const
{
    // Volumes and arrays count their slices, a cube its six faces, and a plain 2D target is one
    // image.
    if (m_Dimension == kTexDim3D || m_Dimension == kTexDim2DArray)
        return m_VolumeDepth;
    return m_Dimension == kTexDimCUBE ? 6 : 1;
}

size_t EstimateRenderTextureMemory(int width, int height, int colorFormat, int depthFormat, int dimension, int volumeDepth, bool mipMap,
                                   int antiAliasing)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    size_t bpp = (size_t)GetRenderTextureFormatBytes(colorFormat);
    // Formats the device samples as depth have no colour storage, so only the depth buffer is
    // counted for them.
    if ((colorFormat == kRTFormatDepthOnly && caps.hasDepthTextures) || (colorFormat == kRTFormatShadowMap && caps.hasShadowSamplers))
        bpp = 0;
    const size_t texels = (size_t)std::max(width, 0) * (size_t)std::max(height, 0);
    size_t color = texels * bpp;
    if (dimension == kTexDim3D || dimension == kTexDim2DArray)
        color *= (size_t)std::max(volumeDepth, 1);
    else if (dimension == kTexDimCUBE)
        color *= 6;
    // Each level has a quarter of the texels of the one above, so a full chain adds about a third:
    // 262144 bytes become 349525.
    if (mipMap && caps.hasRenderToTexture)
        color += color / 3;
    const size_t depthBytes = depthFormat == 1 ? 2 : depthFormat == 2 ? 4 : 0;
    // For a 256 x 256 2D target with 4-byte colour, depth format 2, no mips and one sample: 65536
    // * 4 + 65536 * 4 = 524288 bytes. Four samples make it 2097152. Slices and faces multiply the
    // colour part alone.
    return (color + texels * depthBytes) * (size_t)std::max(antiAliasing, 1);
}

size_t RenderTexture::GetRuntimeMemorySize() const
{
    return EstimateRenderTextureMemory(m_Width, m_Height, m_ColorFormat, m_DepthFormat, m_Dimension, m_VolumeDepth, m_MipMap, m_AntiAliasing);
}

// ---------------------------------------------------------------- object

template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping transfer ends after the base class's data; the fields below take no part in it.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        // Dimension, volume depth, VR usage and random write are not transferred here, so a loaded
        // texture keeps the values it already has for them.
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_GenerateMips, "m_GenerateMips");
        transfer.Transfer(m_SRGB, "m_SRGB");
        // Three bools have just been transferred, so the stream is realigned before the settings
        // that follow.
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

ORVAN_IMPLEMENT_SERIALIZE(RenderTexture)

void RenderTexture::Link()
{
    // AwakeAfterLoad may run more than once. Linking the list head a second time would set its
    // m_Next to itself, and ReleaseAll would never finish its walk.
    if (m_Linked)
        return;
    m_Next = g_ListHead;
    if (g_ListHead)
        g_ListHead->m_Prev = this;
    g_ListHead = this;
    m_Prev = nullptr;
    m_Linked = true;
}

void RenderTexture::Unlink()
{
    if (!m_Linked)
        return;
    // Without a predecessor this object is the head, so the global head moves on instead.
    if (m_Prev)
        m_Prev->m_Next = m_Next;
    else
        g_ListHead = m_Next;
    if (m_Next)
        m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
    m_Linked = false;
}

void RenderTexture::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Sizes of at least 1 keep the texel size division in UpdateTexelSizeAndMipCount valid
    // whatever the loaded data held.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    // Formats out of range from a file fall back to the default colour and depth formats.
    if (m_ColorFormat < 0 || m_ColorFormat > kRTFormatLast)
        m_ColorFormat = 0;
    if ((unsigned)m_DepthFormat > 2)
        m_DepthFormat = 2;
    // Mips are dropped for depth formats before the mip count is worked out at the end of this
    // method.
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_MipMap = false;
    // Create refuses cube targets whose sides differ, so the height follows the width.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Repeat wrapping is kept only when both sides are powers of two; 256 x 100 falls back to
    // clamping.
    if ((!IsPowerOfTwoRT(m_Width) || !IsPowerOfTwoRT(m_Height)) && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    Link();
    UpdateTexelSizeAndMipCount(m_MipMap);
}

RenderTextureCameraHooks& GetRenderTextureCameraHooks()
{
    // Created on the first call with null callbacks, so callers test each pointer before using it.
    static RenderTextureCameraHooks s_Hooks;
    return s_Hooks;
}

void RenderTexture::CleanupBeforeDestroy()
{
    // Surfaces go first, while the texture can still be found as the active target and the hooks
    // can still use it. The camera hook then runs before the object leaves the list and loses its
    // identifier.
    ReleaseChecked();
    if (GetRenderTextureCameraHooks().destroyed)
        GetRenderTextureCameraHooks().destroyed(this);
    Unlink();
    UnregisterTextureID(m_SecondaryTexID);
    // The device is the main thread's: the identifier goes back here, not in the destructor.
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_SecondaryTexID);
    // Zero tells the destructor that the identifier has already been given back.
    m_SecondaryTexID = 0;
    Super::CleanupBeforeDestroy();
}

void RenderTexture::ApplySettings()
{
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_SecondaryTexIDUsed || m_VRUsage != 0)
        m_TextureSettings.m_Aniso = 0;
    // Formats the device cannot filter sample with point filtering.
    m_TextureSettings.FallBackToPointFilterForRenderTextureFormat(m_ColorFormat);
    const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
    const bool npot = !IsPowerOfTwoRT(m_Width) || !IsPowerOfTwoRT(m_Height);
    // The settings themselves are corrected above even when there are no surfaces; only the device
    // calls are skipped. Create calls this method again once the handles exist.
    if (!IsCreated())
        return;
    // A rendered image keeps its own anisotropy: the quality level's forced minimum is not for it.
    m_TextureSettings.ApplyToDevice(m_TexID, m_Dimension, HasMipMap(), colorSpace, GetShadowSamplingMode(), npot, false);
    // The sampled depth buffer is a separate device texture, so it needs the same sampler settings
    // applied under its own identifier.
    if (m_SecondaryTexIDUsed)
        m_TextureSettings.ApplyToDevice(m_SecondaryTexID, m_Dimension, HasMipMap(), colorSpace, GetShadowSamplingMode(), npot, false);
}

// ---------------------------------------------------------------- creation

bool RenderTexture::Create(GfxRenderSurface* existingColor, GfxRenderSurface* existingDepth)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (!caps.hasRenderToTexture || !IsGfxDevice())
        return false;
    // An existing texture counts as success, and the surfaces passed in are then ignored. Call
    // Release first to rebuild with others.
    if (IsCreated())
        return true;
    GfxDevice& device = GetGfxDevice();
    const int id = GetInstanceID();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!IsPowerOfTwoRT(m_Width) || !IsPowerOfTwoRT(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", id);
        return false;
    }
    // Powers of two are halved until the device accepts them, while other sizes fail at once. On a
    // device that takes up to 4096, 8192 x 2048 becomes 4096 x 1024. The smaller size is stored,
    // so GetWidth and GetHeight report it afterwards.
    while (!device.IsRenderTextureSizeSupported(m_Width, m_Height))
    {
        if (!IsPowerOfTwoRT(m_Width) || !IsPowerOfTwoRT(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        // Halving never goes below 4, so a device limit under 4 could never be met and the loop
        // would not end without this exit.
        if (caps.maxRenderTextureSize <= 3)
        {
            LogError(id, "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", caps.maxRenderTextureSize);
            return false;
        }
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    // The range is tested before the format is used as an index into the capability table.
    if (m_ColorFormat < 0 || m_ColorFormat > kRTFormatLast || !caps.supportsRenderTextureFormat[m_ColorFormat])
    {
        LogError(id, "RenderTexture.Create failed: format unsupported - %d.", m_ColorFormat);
        return false;
    }
    if (IsGLSLRenderer(device.GetRenderer()) && m_EnableRandomWrite && !caps.supportsRandomWriteFormat[m_ColorFormat])
    {
        LogError(id, "RenderTexture.Create failed: format unsupported for random writes - %d.", m_ColorFormat);
        return false;
    }
    if ((!IsPowerOfTwoRT(m_Width) || !IsPowerOfTwoRT(m_Height)) && caps.npotRenderSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && IsDepthRenderTextureFormat(m_ColorFormat))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDim3D && (!caps.has3DTextures || !caps.hasRenderToArray))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDim2DArray && !caps.has2DArrayTextures)
    {
        ErrorStringObject("RenderTexture.Create failed: 2DArray textures are not supported.", id);
        return false;
    }
    const bool depthOnly = DepthOnly(m_ColorFormat);
    // With no colour storage, a depth-only target without a depth buffer would hold nothing. The
    // new depth format is stored, so the later size estimate includes it.
    if (depthOnly && m_DepthFormat == 0)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.", id);
        m_DepthFormat = 1;
    }
    // A target that isn't a power of two is created without mips even if they were requested;
    // m_MipMap itself stays as set.
    const bool mipsPossible = MipMapsAllowed(m_MipMap) && IsPowerOfTwoRT(m_Width) && IsPowerOfTwoRT(m_Height);
    const int format = DeviceFormat(m_ColorFormat);
    int samples = std::clamp(m_AntiAliasing, 1, 8);
    if (!caps.hasMSAARenderTargets)
        samples = 1;
    if (samples >= 2)
    {
        const int deviceFormat = std::clamp(format, 0, (int)kRTFormatLast);
        const uint32_t colorMask = m_SRGB ? caps.sampleCountMaskB[deviceFormat] : caps.sampleCountMaskA[deviceFormat];
        const uint32_t depthMask = caps.sampleCountMaskC[std::clamp(m_DepthFormat, 0, 2)];
        // Colour and depth must both support the count, and bit n of a mask stands for n samples.
        // A request for 8 with only bits 2 and 4 shared (mask 20) drops to 4; with no shared bit
        // it goes 8, 4, 2, 1. A count of 3 goes straight to 1.
        while (samples > 1 && !((colorMask & depthMask) & (1u << samples)))
            samples = samples <= 3 ? 1 : samples / 2;
    }
    // Only plain 2D targets are multisampled. m_SamplesUsed records the outcome, which can be
    // lower than the m_AntiAliasing asked for.
    if (m_Dimension != kTexDim2D)
        samples = 1;
    m_SamplesUsed = samples;
    const bool autoMips = mipsPossible && samples < 2;

    // This device resolves by blitting into the texture: the texture sits on the resolve surface.
    const bool resolvesIntoTexture = false;
    TextureID colorID = 0, resolveID = 0, depthID = 0;
    m_SecondaryTexIDUsed = false;
    if (depthOnly)
        depthID = samples < 2 ? m_TexID : 0;
    else
    {
        // m_TexID is what materials sample, so it goes on the surface holding the finished image:
        // the colour surface with one sample, the resolve surface with several.
        if (samples < 2 || resolvesIntoTexture)
            colorID = m_TexID;
        else
            resolveID = m_TexID;
        // Depth becomes a second sampled texture only for a single-sampled 2D colour target with a
        // depth buffer. ApplySettings and the registration below follow m_SecondaryTexIDUsed.
        if (m_Dimension == kTexDim2D && samples < 2 && m_DepthFormat != 0 && caps.hasDepthTextures)
        {
            depthID = m_SecondaryTexID;
            m_SecondaryTexIDUsed = true;
        }
    }
    uint32_t colorFlags = 0;
    if (autoMips)
        colorFlags |= kSurfaceCreateMipmap;
    if (m_GenerateMips)
        colorFlags |= kSurfaceCreateAutoGenMips;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= kSurfaceCreateRandomWrite;
    // The check after creation needs both handles, so a depth-only target still gets a colour
    // surface, marked as having no storage.
    if (depthOnly || (samples < 2 && colorID == 0))
        colorFlags |= kSurfaceCreateNoStorage;
    if (m_VRUsage != 0)
        colorFlags |= kSurfaceCreateVR;
    const TextureDimension dim = static_cast<TextureDimension>(m_Dimension);
    if (existingColor)
    {
        m_ColorHandle = device.AliasRenderSurface(colorID, existingColor);
        m_ColorHandle->textureID = colorID;
    }
    else
        m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, dim, format, colorFlags);
    // The resolve surface matches the colour surface but has one sample, and
    // ResolveAntiAliasedSurface fills it.
    if (samples >= 2 && !resolvesIntoTexture)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, dim, format, colorFlags);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
    {
        depthFlags |= kSurfaceCreateShadowMap;
        // Creating a shadow map resets the sampling mode to 0, so a different mode has to be set
        // after Create.
        m_ShadowSamplingMode = 0;
    }
    if (m_DepthSurfaceFlag)
        depthFlags |= kSurfaceCreateDepthFlag;
    // A target without depth still gets a depth handle, marked as having no storage.
    if (depthID == 0 && m_DepthFormat == 0)
        depthFlags |= kSurfaceCreateNoStorage;
    if (existingDepth)
    {
        m_DepthHandle = device.AliasRenderSurface(depthID, existingDepth);
        m_DepthHandle->textureID = depthID;
    }
    else
        m_DepthHandle = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, dim, m_DepthFormat, depthFlags);
    if (!m_ColorHandle || !m_DepthHandle)
    {
        ErrorStringObject("RenderTexture.Create failed", id);
        // Destroys whichever surfaces were made. Nothing has been added to the memory total yet
        // and the registered size is still 0, so Release subtracts nothing.
        Release();
        return false;
    }
    // The figure is kept so that Release subtracts exactly what was added, even if a new
    // calculation would give something else.
    m_RegisteredSizeForStats = GetRuntimeMemorySize();
    device.AddRenderTextureMemory(static_cast<int64_t>(m_RegisteredSizeForStats));
    RegisterTextureID(m_TexID, this);
    if (m_SecondaryTexIDUsed)
        RegisterTextureID(m_SecondaryTexID, this);
    if (m_CreatedFromScript)
    {
        device.SetRenderSurfaceStoreAction(m_ColorHandle, 2, ~3u);
        device.SetRenderSurfaceStoreAction(m_DepthHandle, 2, ~3u);
    }
    device.SetRenderSurfaceName(m_ColorHandle, GetName());
    device.SetRenderSurfaceName(m_DepthHandle, GetName());
    // From here FindRenderTextureForSurface can answer for both handles, which GetActive and the
    // resolve step in SetActive rely on.
    RegisterSurface(m_ColorHandle, this);
    RegisterSurface(m_DepthHandle, this);
    // ApplySettings reads m_ColorSpace and returns early without handles, so it comes last. The
    // mip count uses what was really created, not what was asked for.
    m_ColorSpace = m_SRGB ? 1 : 0;
    UpdateTexelSizeAndMipCount(autoMips);
    ApplySettings();
    return true;
}

void RenderTexture::Release()
{
    if (!m_ColorHandle && !m_DepthHandle && !m_ResolvedColorHandle)
        return;
    // The map is keyed by address, so entries go before the surfaces do; a stale one could match a
    // later surface at the same address.
    UnregisterSurface(m_ColorHandle);
    UnregisterSurface(m_DepthHandle);
    if (IsGfxDevice())
        GetGfxDevice().AddRenderTextureMemory(-static_cast<int64_t>(m_RegisteredSizeForStats));
    m_RegisteredSizeForStats = 0;
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        for (GfxRenderSurface** handle : {&m_ColorHandle, &m_ResolvedColorHandle, &m_DepthHandle})
            if (*handle)
            {
                // Cameras drop it first as a target buffer.
                if (GetRenderTextureCameraHooks().surfaceReleased)
                    GetRenderTextureCameraHooks().surfaceReleased(*handle, this);
                device.DestroyRenderSurface(*handle);
            }
    }
    // Cleared even without a device. IsCreated is then false, so the setters work again and Create
    // can build new surfaces.
    m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = nullptr;
}

void RenderTexture::ReleaseChecked()
{
    // This must run before Release, because GetActive finds the texture through map entries that
    // Release removes.
    if (IsCreated() && IsGfxDevice() && GetActive(0) == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1, 0, 0);
    }
    Release();
}

void RenderTexture::DiscardContents()
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (GfxRenderSurface** handle : {&m_ColorHandle, &m_ResolvedColorHandle, &m_DepthHandle})
        if (*handle)
            device.DiscardContents(*handle);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The colour flag covers both the multisampled surface and its resolve target; the surfaces
    // themselves stay allocated.
    if (color && m_ColorHandle)
        device.DiscardContents(m_ColorHandle);
    if (color && m_ResolvedColorHandle)
        device.DiscardContents(m_ResolvedColorHandle);
    if (depth && m_DepthHandle)
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::MarkRestoreExpected()
{
    // Neither device back end acts on it.
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Single-sampled textures have no resolve surface, so the call does nothing for them.
    if (m_ResolvedColorHandle && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

GfxRenderSurface* RenderTexture::GetColorBuffer()
{
    // Create returns at once if surfaces exist. If creation fails the handle is still null, so
    // callers must expect null.
    Create();
    return m_ColorHandle;
}

GfxRenderSurface* RenderTexture::GetDepthBuffer()
{
    Create();
    return m_DepthHandle;
}

size_t RenderTexture::GetRegisteredMemory() { return IsGfxDevice() ? static_cast<size_t>(GetGfxDevice().GetRenderTextureMemoryBytes()) : 0; }
int RenderTexture::GetGrabCount() { return g_GrabCount; }

// ---------------------------------------------------------------- activation

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubeFace, int depthSlice, uint32_t flags)
{
    if (!IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    if (texture && GetGfxDeviceCaps().hasRenderToTexture)
    {
        // Surfaces are created on first use. If that fails the back buffer is activated instead
        // and the call still returns true, so the result doesn't prove that the texture is active.
        texture->Create();
        if (!texture->IsCreated())
            texture = nullptr;
    }
    else
        texture = nullptr;
    GfxRenderSurface* color = texture ? texture->m_ColorHandle : device.GetBackBufferColorSurface();
    GfxRenderSurface* depth = texture ? texture->m_DepthHandle : device.GetBackBufferDepthSurface();
    // A texture without mips is drawn at level 0 whatever level was asked for.
    const int mip = texture && texture->HasMipMap() ? mipLevel : 0;
    return SetActive(1, &color, depth, &texture, mip, cubeFace, depthSlice, flags);
}

bool RenderTexture::SetActive(int count, GfxRenderSurface** colors, GfxRenderSurface* depth, RenderTexture** textures, int mipLevel, int cubeFace,
                              int depthSlice, uint32_t flags, const uint8_t* colorLoad, const uint8_t* colorStore, const uint8_t* depthLoad,
                              const uint8_t* depthStore)
{
    if (!IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    const bool supported = GetGfxDeviceCaps().hasRenderToTexture;
    if (!supported)
        count = 1;
    // A count of 0 or less becomes 1, so slot 0, which decides the viewport and mip level below,
    // is filled in.
    count = std::clamp(count, 1, 8);
    RenderTargetSetup setup;
    setup.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        GfxRenderSurface* s = supported && colors && colors[i] ? colors[i] : device.GetBackBufferColorSurface();
        setup.color[i] = s;
        if (!s)
            continue;
        // The clear flag comes first, then the caller's array, then the action stored on the
        // surface.
        setup.colorLoadAction[i] = (flags & kActivateClearColorLoad) ? 2 : colorLoad ? colorLoad[i] : s->loadAction;
        setup.colorStoreAction[i] = colorStore ? colorStore[i] : s->storeAction;
        // Stored actions last for one activation: they are reset here even when the caller's
        // arrays replaced them.
        s->loadAction = s->storeAction = 0;
    }
    GfxRenderSurface* d = supported && depth ? depth : device.GetBackBufferDepthSurface();
    setup.depth = d;
    if (d)
    {
        setup.depthLoadAction = (flags & kActivateClearDepthLoad) ? 2 : depthLoad ? *depthLoad : d->loadAction;
        setup.depthStoreAction = depthStore ? *depthStore : d->storeAction;
        d->loadAction = d->storeAction = 0;
    }
    // Slot 0 alone decides whether this counts as drawing to the back buffer, and so the mip
    // level, viewport and projection.
    GfxRenderSurface* first = setup.color[0];
    const bool backBuffer = !first || first->backBuffer;
    if (!backBuffer && mipLevel > 0)
        setup.mipLevel = std::clamp(mipLevel, 0, CalculateMipMapCount(first->width, first->height, 1) - 1);
    else
        setup.mipLevel = 0;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    // Translates the activation flags into the setup's own bits: kActivateClearColorLoad with
    // kActivateResolveStaying (0x6) becomes 1 | 8 = 9.
    setup.flags = ((flags & kActivateClearColorLoad) ? 1 : 0) | ((flags & kActivateClearDepthLoad) ? 2 : 0) | ((flags & kActivateResolveStaying) ? 8 : 0) |
                  ((flags & kActivatePassThrough10) ? 16 : 0) | ((flags & kActivateNoResolve) ? 32 : 0);
    // This has to happen before SetRenderTargets, since it reads the targets still bound on the
    // device.
    if (!(flags & kActivateNoResolve))
    {
        // Antialiased targets that are left behind (or all, when asked) are resolved.
        for (int i = 0; i < device.GetActiveRenderTargetCount(); ++i)
        {
            GfxRenderSurface* active = device.GetActiveRenderColorSurface(i);
            const bool staying = std::find(setup.color, setup.color + count, active) != setup.color + count;
            if (staying && !(flags & kActivateResolveStaying))
                continue;
            // Surfaces missing from the map, such as the back buffer, give null here and are
            // skipped.
            RenderTexture* rt = FindRenderTextureForSurface(active);
            if (rt && rt->m_SamplesUsed >= 2)
                rt->ResolveAntiAliasedSurface();
        }
    }
    GraphicsHelper::SetRenderTargets(device, setup);
    if (!(flags & kActivateKeepViewport))
    {
        RectInt viewport;
        if (backBuffer)
        {
            // A camera drawing to the screen keeps to its own rectangle, so a filter's
            // final blit leaves the rest of the screen alone.
            const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
            if (!hooks.renderingCameraRect || !hooks.renderingCameraRect(viewport))
            {
                const GfxRenderSurface* bb = device.GetBackBufferColorSurface();
                viewport = RectInt();
                viewport.width = bb ? bb->width : 0;
                viewport.height = bb ? bb->height : 0;
            }
        }
        else
        {
            // Each level halves the size and the floor of 1 keeps narrow targets drawable: 256 x 1
            // at level 3 gives 32 x 1.
            viewport.width = std::max(1, first->width >> setup.mipLevel);
            viewport.height = std::max(1, first->height >> setup.mipLevel);
        }
        device.SetViewport(viewport);
    }
    RenderTexture* firstTexture = textures ? textures[0] : nullptr;
    // Set on each activation, so an inversion left from an earlier target is cleared when the new
    // one doesn't need it.
    device.SetInvertProjectionMatrix(!backBuffer && firstTexture && firstTexture->m_FlipProjection && !UsesBottomUpCoordinates());
    return true;
}

RenderTexture* RenderTexture::GetActive(int index)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // An index past the bound targets, or an empty colour slot, falls back to the depth surface to
    // find the owner. With the back buffer active the result is null.
    const GfxRenderSurface* color = index < device.GetActiveRenderTargetCount() ? device.GetActiveRenderColorSurface(index) : nullptr;
    if (color)
        return FindRenderTextureForSurface(color);
    return FindRenderTextureForSurface(device.GetActiveRenderDepthSurface());
}

void RenderTexture::ReleaseAll()
{
    // Unbinds the textures before their surfaces are destroyed. Release leaves the list links
    // alone, so the walk can go on, and the objects stay listed and can be created again.
    SetActive(nullptr, 0, -1, 0, 0);
    for (RenderTexture* t = g_ListHead; t; t = t->m_Next)
        t->Release();
}

bool RenderTexture::KeepsBackBufferRowOrder() { return UsesBottomUpCoordinates(); }

void RenderTexture::SetTexelSizeSign(RenderTexture& texture, bool positive)
{
    if (UsesBottomUpCoordinates())
        return;
    // Starting from the magnitude makes repeated calls harmless: asking for negative twice doesn't
    // flip the sign back.
    const float magnitude = texture.m_TexelSizeY < 0 ? -texture.m_TexelSizeY : texture.m_TexelSizeY;
    texture.m_TexelSizeY = positive ? magnitude : -magnitude;
}

void RenderTexture::ClampGrabRectangle(int& x, int& y, int& width, int& height, int maxWidth, int maxHeight)
{
    // A negative origin is moved to 0 and the part cut off is taken from the size: x = -10 with
    // width 100 becomes x = 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, maxWidth);
    height = std::min(height, maxHeight);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    // An antialiased texture receives the pixels in its resolve surface, the one that is sampled;
    // others take them in the colour surface.
    GfxRenderSurface* target = m_AntiAliasing > 1 && m_ResolvedColorHandle ? m_ResolvedColorHandle : m_ColorHandle;
    if (!target || !IsGfxDevice())
        return;
    ClampGrabRectangle(x, y, width, height, m_Width, m_Height);
    GetGfxDevice().GrabIntoRenderTexture(target, m_DepthHandle, x, y, width, height);
    ++g_GrabCount;
}

RenderTexture* RenderTexture::FindRenderTextureForSurface(const GfxRenderSurface* surface)
{
    if (!surface || !g_SurfaceMap)
        return nullptr;
    // Handles are compared by address only; the surface itself is not read.
    auto it = g_SurfaceMap->find(surface);
    return it == g_SurfaceMap->end() ? nullptr : it->second;
}

void RenderTexture::CreateSurfaceMap()
{
    // Needs to run before the first Create whose surfaces should be found; calling it again keeps
    // the existing entries.
    if (!g_SurfaceMap)
        g_SurfaceMap = new std::unordered_map<const GfxRenderSurface*, RenderTexture*>();
}

void RenderTexture::DestroySurfaceMap()
{
    // Only the lookup goes away. Textures and surfaces are untouched, and later lookups return
    // null.
    delete g_SurfaceMap;
    g_SurfaceMap = nullptr;
}

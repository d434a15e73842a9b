/*
 * Turns a texture's stored sampling state into the values the device receives. ApplyToDevice lets
 * ComputeDeviceParams settle wrap and anisotropy from the device caps and the user limits, then
 * passes them on with the mip bias. The limits are shared by all textures, and a change reaches a
 * texture only at its next ApplyToDevice. The point-filter fallbacks overwrite m_FilterMode
 * itself, so they must run before ApplyToDevice to count, and the earlier filter is not kept.
 */
#include "Runtime/Graphics/Texture/TextureSettings.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>

namespace
{
    int g_UserMinAniso = 1;
    int g_UserMaxAniso = 16;
}

// Limits out of range are logged but stored all the same.
void SetUserAnisoLimits(int minimum, int maximum)
{
    g_UserMinAniso = minimum;
    g_UserMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void GetUserAnisoLimits(int& minimum, int& maximum)
{
    minimum = g_UserMinAniso;
    maximum = g_UserMaxAniso;
}

// Brings loaded values back into the enum ranges, so a stored filter of 7 becomes 2. Anisotropy
// and mip bias stay as loaded.
void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

GLTextureSettings::DeviceParams GLTextureSettings::ComputeDeviceParams(int dimension, bool nonPowerOfTwo, int npotSupport, bool forcedMinimum) const
{
    DeviceParams p;
    p.filter = m_FilterMode;
    p.wrap = (nonPowerOfTwo && dimension == 2 && npotSupport < 2) ? kTexWrapClamp : m_WrapMode;
    // Point filtering and level 0 are tested first, so the forced minimum cannot raise them. With
    // limits 4 and 16, level 2 becomes 4, or stays 2 without forcedMinimum, and level 20 becomes
    // 16.
    if (m_FilterMode == kTexFilterNearest || m_Aniso == 0)
        p.aniso = 1;
    else if (forcedMinimum && m_Aniso < g_UserMinAniso)
        p.aniso = g_UserMinAniso;
    else
        p.aniso = std::min(m_Aniso, g_UserMaxAniso);
    return p;
}

void GLTextureSettings::ApplyToDevice(int32_t textureID, int dimension, bool hasMipMap, int colorSpace, int shadowSamplingMode, bool nonPowerOfTwo,
                                      bool forcedMinimum) const
{
    if (!IsGfxDevice())
        return;
    const DeviceParams p = ComputeDeviceParams(dimension, nonPowerOfTwo, GetGfxDeviceCaps().npotSupport, forcedMinimum);
    GetGfxDevice().SetTextureParams(textureID, static_cast<TextureDimension>(dimension), p.filter, p.wrap, p.aniso, m_MipBias, hasMipMap, colorSpace,
                                    shadowSamplingMode);
}

void GLTextureSettings::FallBackToPointFilterForFormat(int format, bool halfFiltering, bool floatFiltering)
{
    if ((IsHalfFormat(format) && !halfFiltering) || (IsFloatFormat(format) && !floatFiltering))
        m_FilterMode = kTexFilterNearest;
}

void GLTextureSettings::FallBackToPointFilterForRenderTextureFormat(int format, bool halfFiltering, bool floatFiltering)
{
    // Formats in neither list keep their filter whatever the device supports.
    const bool half = format == 1 || format == 2 || format == 3 || format == 13 || format == 15;
    const bool single = format == 11 || format == 12 || format == 14;
    if ((half && !halfFiltering) || (single && !floatFiltering))
        m_FilterMode = kTexFilterNearest;
}

void GLTextureSettings::FallBackToPointFilterForRenderTextureFormat(int format)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    FallBackToPointFilterForRenderTextureFormat(format, caps.hasHalfFloatLinear, caps.hasFloatLinear);
}

void GLTextureSettings::FallBackToPointFilterForFormat(int format)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    FallBackToPointFilterForFormat(format, caps.hasHalfFloatLinear, caps.hasFloatLinear);
}

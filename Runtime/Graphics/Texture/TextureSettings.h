#pragma once
// The sampling state every texture carries, its repair on load and the engine-wide anisotropy limits.
#include <cstdint>

enum TextureFilterMode { kTexFilterNearest = 0, kTexFilterBilinear = 1, kTexFilterTrilinear = 2 };
enum TextureWrapMode { kTexWrapRepeat = 0, kTexWrapClamp = 1 };

struct GLTextureSettings
{
    int32_t m_FilterMode = kTexFilterBilinear;
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = kTexWrapRepeat;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    void Reset() { *this = GLTextureSettings(); }
    void CheckConsistency();

    // What reaches the device for one texture.
    struct DeviceParams
    {
        int filter, wrap, aniso;
    };
    // Wrap: clamp for non-power-of-two 2D textures below full device support. Anisotropy:
    // 1 for point filtering or level 0, otherwise the level within the user limits. Render
    // textures pass forcedMinimum false: they keep their own level under the maximum, since the
    // forced minimum is meant for authored textures and would make 1:1 copies of rendered images
    // sample off their texels on some rasterisers.
    DeviceParams ComputeDeviceParams(int dimension, bool nonPowerOfTwo, int npotSupport, bool forcedMinimum = true) const;
    void ApplyToDevice(int32_t textureID, int dimension, bool hasMipMap, int colorSpace, int shadowSamplingMode, bool nonPowerOfTwo,
                       bool forcedMinimum = true) const;

    // Point filtering when the device cannot filter the format.
    void FallBackToPointFilterForFormat(int textureFormat, bool halfFiltering, bool floatFiltering);
    void FallBackToPointFilterForFormat(int textureFormat);
    // The same for render-texture formats: the half formats (the depth ones among them, 1 and 3)
    // and the float formats.
    void FallBackToPointFilterForRenderTextureFormat(int renderTextureFormat, bool halfFiltering, bool floatFiltering);
    void FallBackToPointFilterForRenderTextureFormat(int renderTextureFormat);
};

void SetUserAnisoLimits(int minimum, int maximum);
void GetUserAnisoLimits(int& minimum, int& maximum);

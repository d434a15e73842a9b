#pragma once
// A texture the GPU renders into: the description of up to three device surfaces (colour, the
// resolve target of an antialiased colour surface, depth), their creation and release, and the
// activation of render textures or the back buffer as the device's render target.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture/Texture.h"

enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepthOnly = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatLast = 22,
};
enum DepthBufferFormat { kDepthFormatNone = 0, kDepthFormat16 = 1, kDepthFormatStencil = 2 };

bool IsDepthRenderTextureFormat(int format);
int GetRenderTextureFormatBytes(int format);
// The memory a render texture of these values takes on the current device: the colour texels of
// every face, slice and level (none for a depth format the device samples as such), then the
// depth buffer of the base size, all times the samples.
size_t EstimateRenderTextureMemory(int width, int height, int colorFormat, int depthFormat, int dimension, int volumeDepth, bool mipMap,
                                   int antiAliasing);
// Script depth bits to a depth format: 0 or less none, up to 16 16-bit, more with stencil.
int DepthBufferFormatFromBits(int bits);

enum RenderSurfaceCreateFlags : uint32_t
{
    kSurfaceCreateMipmap = 0x02,
    kSurfaceCreateSRGB = 0x04,
    kSurfaceCreateShadowMap = 0x08,
    kSurfaceCreateRandomWrite = 0x10,
    kSurfaceCreateDepthFlag = 0x20,
    kSurfaceCreateNoStorage = 0x40,
    kSurfaceCreateAutoGenMips = 0x80,
    kSurfaceCreateVR = 0x400,
};

// Activation flags.
enum RenderTargetActivateFlags : uint32_t
{
    kActivateKeepViewport = 0x1,
    kActivateResolveStaying = 0x2,
    kActivateClearColorLoad = 0x4,
    kActivateClearDepthLoad = 0x8,
    kActivatePassThrough10 = 0x10,
    kActivateNoResolve = 0x20,
};

class RenderTexture : public Texture
{
    ORVAN_DECLARE_OBJECT(RenderTexture, Texture)
    ORVAN_DECLARE_SERIALIZE(RenderTexture)
public:
    // ---- shape (refused while created)
    void SetWidth(int width);
    void SetHeight(int height);
    void SetMipMap(bool mipMap);
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    void SetDimension(int dimension);
    void SetVolumeDepth(int depth);
    void SetAntiAliasing(int samples);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool srgb);
    void SetVRUsage(int usage);
    void SetShadowSamplingMode(int mode);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    int GetVRUsage() const { return m_VRUsage; }
    bool IsCreated() const { return m_ColorHandle || m_DepthHandle; }

    bool m_EnableRandomWrite = false;
    bool m_CreatedFromScript = false;
    bool m_DepthSurfaceFlag = false;
    bool m_FlipProjection = true;

    // ---- surfaces
    bool Create(GfxRenderSurface* existingColor = nullptr, GfxRenderSurface* existingDepth = nullptr);
    void Release();
    // The script's release: switches to the back buffer first when this is the active target.
    void ReleaseChecked();
    void DiscardContents();
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected();
    void ResolveAntiAliasedSurface();
    GfxRenderSurface* GetColorSurfaceHandle() const { return m_ColorHandle; }
    GfxRenderSurface* GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    GfxRenderSurface* GetDepthSurfaceHandle() const { return m_DepthHandle; }
    // Create on demand, then the handle.
    GfxRenderSurface* GetColorBuffer();
    GfxRenderSurface* GetDepthBuffer();
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    int GetSampleCountUsed() const { return m_SamplesUsed; }

    // ---- activation
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int cubeFace = -1, int depthSlice = 0, uint32_t flags = 0);
    static bool SetActive(int count, GfxRenderSurface** colors, GfxRenderSurface* depth, RenderTexture** textures, int mipLevel, int cubeFace,
                          int depthSlice, uint32_t flags, const uint8_t* colorLoad = nullptr, const uint8_t* colorStore = nullptr,
                          const uint8_t* depthLoad = nullptr, const uint8_t* depthStore = nullptr);
    static RenderTexture* GetActive(int index = 0);
    static void ReleaseAll();
    static void SetTexelSizeSign(RenderTexture& texture, bool positive);
    // Whether the device keeps a render texture's rows in the back buffer's order (OpenGL ES,
    // no device); a top-down device draws render textures through the flipped projection.
    static bool KeepsBackBufferRowOrder();
    static size_t GetRegisteredMemory();
    static int GetGrabCount();

    // Copies a rectangle of the current target into this texture (created on demand).
    void GrabPixels(int x, int y, int width, int height);
    static void ClampGrabRectangle(int& x, int& y, int& width, int& height, int maxWidth, int maxHeight);

    // The render texture (or none) whose colour or depth surface a handle is.
    static RenderTexture* FindRenderTextureForSurface(const GfxRenderSurface* surface);
    static void CreateSurfaceMap();
    static void DestroySurfaceMap();

    // ---- Texture
    void ApplySettings() override;
    int GetShadowSamplingMode() const override { return m_ShadowSamplingMode; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetElementCount() const override;
    int GetDimension() const override { return m_Dimension; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageView&, int, bool, int) const override { return false; }
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    size_t GetRuntimeMemorySize() const override;

protected:
    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

private:
    bool MipMapsAllowed(bool flag) const;
    void UpdateTexelSizeAndMipCount(bool mipMap);
    bool RefuseWhenCreated(const char* message) const;
    void Link();
    void Unlink();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = 2;
    int32_t m_ShadowSamplingMode = 2;
    int32_t m_VRUsage = 0;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_SecondaryTexIDUsed = false;
    int32_t m_SamplesUsed = 1;
    TextureID m_SecondaryTexID = 0;
    GfxRenderSurface* m_ColorHandle = nullptr;
    GfxRenderSurface* m_ResolvedColorHandle = nullptr;
    GfxRenderSurface* m_DepthHandle = nullptr;
    size_t m_RegisteredSizeForStats = 0;
    RenderTexture* m_Prev = nullptr;
    RenderTexture* m_Next = nullptr;
    bool m_Linked = false;
};

// The cameras' side of a render texture going away (the camera module puts its
// manager here): a surface about to be destroyed, and the texture's clean-up.
struct RenderTextureCameraHooks
{
    void (*surfaceReleased)(GfxRenderSurface* surface, RenderTexture* texture) = nullptr;
    void (*destroyed)(RenderTexture* texture) = nullptr;
    // The pixel rectangle of the camera rendering now, if one is: the back buffer's viewport.
    bool (*renderingCameraRect)(RectInt& rect) = nullptr;
};
RenderTextureCameraHooks& GetRenderTextureCameraHooks();

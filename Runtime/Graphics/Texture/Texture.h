#pragma once
// The abstract texture: sampler settings, the device texture ID, usage mode and colour space, and
// the operations through which the renderer and scripts reach any kind of texture.
#include "Runtime/Graphics/Texture/TextureSettings.h"
#include "Runtime/Objects/NamedObject.h"

#include <cstdint>

class ImageView;
class SharedTextureData;

typedef int32_t TextureID;

class Texture : public NamedObject
{
    ORVAN_DECLARE_OBJECT(Texture, NamedObject)
    ORVAN_DECLARE_SERIALIZE(Texture)
public:
    enum ShadowSamplingMode { kShadowSamplingCompareDepths = 0, kShadowSamplingRawDepth = 1, kShadowSamplingNone = 2 };

    virtual void ApplySettings();
    virtual TextureID GetTextureID() const { return m_TexID; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasPaddedCopy() const { return false; }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int CountMipmaps() const { return m_MipCount; }
    virtual int GetShadowSamplingMode() const { return kShadowSamplingNone; }
    virtual bool SupportsNonPowerOfTwoAsIs() const { return false; }
    virtual bool CanReloadToGfxDevice() const { return true; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetElementCount() const { return 1; }
    virtual int GetDimension() const = 0;
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;
    virtual bool ExtractImage(ImageView& image, int blitMode, bool matchMipLevel, int imageIndex) const = 0;

    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void Reset() override;

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetWrapMode(int mode);
    void SetMipMapBias(float bias);
    void SetUsageMode(int mode);
    int GetUsageMode() const { return m_UsageMode; }
    void SetStoredColorSpace(int space);
    void SetStoredColorSpaceNoDirty(int space) { m_ColorSpace = space; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // 0 unless the player renders in linear colour space.
    int GetActiveTextureColorSpace() const;
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }

    // Engine-wide: how many top mip levels every upload skips; the anisotropic filtering mode.
    static void SetMasterTextureLimit(int limit, bool reloadAll);
    static int GetMasterTextureLimit();
    static void ReloadAllTextures(bool unload, bool load, bool forceUnloadAll);
    // Procedural materials regenerate their own textures after a reload of the others
    // (their module sets the hook; none leaves them alone).
    using ProceduralReloadHook = void (*)(bool unload, bool reload);
    static void SetProceduralReloadHook(ProceduralReloadHook hook);
    static void SetAnisoFilteringMode(int mode, bool force);
    static int GetAnisoFilteringMode();

    // The live texture-ID map: the texture uploaded under an ID.
    static Texture* FindTextureByID(TextureID id);
    static void RegisterTextureID(TextureID id, Texture* texture);
    static void UnregisterTextureID(TextureID id);
    static void CreateTextureIDMap();
    static void DestroyTextureIDMap();

protected:
    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    // A texture whose pixels are gone is read again from its file, which uploads it; the
    // sampler settings stay as they are now. False for textures made at run time.
    bool CanReloadFromDisk() const;
    bool ReloadFromDisk();

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    SharedTextureData* m_TexData = nullptr;
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};

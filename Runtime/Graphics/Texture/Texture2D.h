#pragma once
// The ordinary image texture: one or more images of one size and format, each with an optional
// mip chain, kept as a CPU copy in a shared, copy-on-write pixel block.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/Graphics/Texture/AsyncUpload.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

class ImageView;

// One level of one image as the upload and pixel-access code read it; the
// pixels only for formats whose texels can be read one by one.
struct TextureImageView
{
    int format = 0;
    int width = 0, height = 0;
    int rowBytes = 0;
    uint8_t* pixels = nullptr;
};
// The view of image `image`, level `mip` of storage holding `imageSize` bytes per
// image (all levels); false without storage and for block-compressed formats.
bool GetTextureImageView(uint8_t* storage, uint32_t imageSize, int width, int height, int format, int image, int mip, TextureImageView& out);

// All images back to back, each with its mip levels.
class SharedTextureData : public ThreadSharedObject
{
public:
    // Storage is made when the flags' second byte is non-zero; a non-zero low byte
    // fills it with 0xCD.
    enum { kAllocate = 256 };
    SharedTextureData(MemoryLabel label, int width, int height, int format, uint32_t imageSize, int imageCount, int mipCount,
                      uint32_t allocationFlags);
    SharedTextureData(const SharedTextureData& other);
    ~SharedTextureData() override;

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetDataSize() const { return m_Data.size(); }
    bool HasData() const { return !m_Data.empty(); }
    // Storage was asked for and could not be had: the block holds sizes only.
    bool AllocationFailed() const { return m_AllocationFailed; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetFormat() const { return m_Format; }
    uint32_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }
    // Image i, level m; null when the block holds no bytes.
    uint8_t* GetImageData(int image, int mip);
    bool GetImage(int image, int mip, TextureImageView& out);
    dynamic_array<uint8_t>& GetBytes() { return m_Data; }

private:
    dynamic_array<uint8_t> m_Data;
    uint8_t* m_Storage = nullptr;   // the allocated block m_Data lies in, freed with this object
    int32_t m_Width, m_Height, m_Format;
    uint32_t m_ImageSize;
    int32_t m_ImageCount, m_MipCount;
    bool m_AllocationFailed = false;
};


class Texture2D : public Texture
{
    ORVAN_DECLARE_OBJECT(Texture2D, Texture)
    ORVAN_DECLARE_SERIALIZE(Texture2D)
public:
    enum CreationFlags
    {
        kMipmapMask = 1 << 0,
        kUploadToDeviceFlag = 1 << 1,
        kNoFillFlag = 1 << 2,
        kKeepDeviceTextureFlag = 1 << 3,
        kNativeTextureFlag = 1 << 4,
    };
    static constexpr int kMaxTextureSide = 16384;

    virtual bool InitTexture(int width, int height, int format, uint32_t flags = kMipmapMask, int imageCount = 1, int mipCount = -1);
    virtual int GetTextureFormat() const;
    virtual void RebuildMipMap();
    // Uploads the CPU copy (scaled and padded copies where the device needs its own size).
    virtual void UploadTexture(bool recreate);
    virtual void UpdateImageData();
    virtual void UpdateImageDataWithMipMaps();

    TextureID GetTextureID() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasPaddedCopy() const override { return m_HasPaddedCopy; }
    bool SupportsNonPowerOfTwoAsIs() const override;
    bool CanReloadToGfxDevice() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return m_TextureDimension; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageView& image, int blitMode, bool matchMipLevel, int imageIndex) const override;
    void ApplySettings() override;

    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    const AsyncUploadHandle& GetAsyncUploadHandle() const { return m_AsyncUploadHandle; }
    size_t GetRuntimeMemorySize() const override { return 192; }

    // The current format: the block's, else m_TextureFormat, else ARGB32.
    int GetCurrentFormat() const;
    int CountDataMipmaps() const;
    int GetImageCount() const;
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Cleared for a picture downloaded without the site's permission.
    bool IsReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool ArePixelsReleased() const { return m_PixelsReleased; }
    void MarkNonReadable();
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    SharedTextureData* GetSharedTextureData() const { return m_TexData; }
    void UnshareTextureData();

    // Pixel access of the CPU copy (scripts check readability first).
    bool CheckPixelAccess() const;
    bool GetImageReference(ImageView* image, int imageIndex, int mip);
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
    void SetPixels(int x, int y, int width, int height, size_t colorCount, const ColorRGBAf* colors, int mip, int imageIndex);
    // One texel of the top level, its coordinates wrapped or clamped by the wrap mode.
    ColorRGBAf GetPixel(int imageIndex, int x, int y);
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v);
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colors, int imageIndex);
    bool GetPixels32Rect(int x, int y, int width, int height, int mip, ColorRGBA32* colors, int imageIndex);
    bool GetPixels32(int mip, ColorRGBA32* buffer, size_t bufferSize);
    void CopyPixels32(int mip, ColorRGBA32* buffer, size_t colorCount);

    // Whole-texture operations of scripts.
    void ReadPixels(int imageIndex, int srcX, int srcY, int width, int height, int destX, int destY, bool flipVertically, bool recalculateMipMaps);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool Resize(int width, int height, int format, bool hasMipMap);
    void Compress(bool highQuality);
    // kind 0 PNG, 1 JPG.
    bool EncodeToImage(dynamic_array<uint8_t>& bytes, int kind, int quality);
    bool LoadRawTextureData(const uint8_t* bytes, size_t length);
    bool IsUploaded() const { return m_Uploaded; }
    TextureID GetMainTextureID() const { return m_TexID; }
    TextureID GetPaddedTextureID() const { return m_PaddedTexID; }

    // The device size of one side for the current device (rounded to blocks and powers of two as needed).
    static int GetGLSize(int size, bool mipMapped, int format);

protected:
    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    void ReleaseTextureData();
    void UpdateDeviceSize(bool mipMapped);

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_HasPaddedCopy = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_PixelsReleased = false;
    TextureID m_PaddedTexID = 0;
    StreamingInfo m_StreamData;
    AsyncUploadHandle m_AsyncUploadHandle;
};

// The texture's upload handle, or an empty one for objects that are not 2D textures.
AsyncUploadHandle GetAsyncUploadHandle(const Object* object);

// The device upload of one 2D chain, skipping the top levels the master limit asks for and the
// levels above the device's maximum size (a 1 x 1 stand-in when none fits).
void UploadTexture2DSkippingMips(TextureID texture, const uint8_t* pixels, size_t size, int width, int height, int mipCount, int format,
                                 uint32_t uploadFlags, int colorSpace, int masterLimit);

// Copies one image (its chain starting at imageStart) into the view, from the level that best
// matches the view's size when asked; compressed levels are decoded first.
bool ExtractImageFromLevels(ImageView& image, int blitMode, bool matchMipLevel, const uint8_t* imageStart, int width, int height, int format,
                            int levels, uint32_t imageSize);
// The scaled (scaledFormat, may be null) and padded copies of a block at the device size.
void BuildDeviceCopies(const uint8_t* source, int width, int height, int format, int sourceLevels, int imageCount, uint32_t imageSize,
                       int deviceWidth, int deviceHeight, int deviceLevels, uint8_t* scaled, int scaledFormat, uint8_t* padded);

// PNG or JPEG bytes into a texture (the 8 x 8 placeholder for bytes that do not decode, for an
// image larger than the device takes, and for one whose pixel memory cannot be had).
// True also when the bytes did not decode and the texture took the placeholder;
// decoded (when given) tells the two apart.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable, bool* decoded = nullptr);
bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable, bool* decoded = nullptr);
// Whether scripts may read the screen back into textures: allowed until a picture is
// downloaded without the site's permission, then refused for the rest of the run.
bool IsScreenReadAllowed();
void SetScreenReadAllowed(bool allowed);
Texture2D* CreateTextureFromImageBytes(const uint8_t* bytes, size_t length, bool markNonReadable);

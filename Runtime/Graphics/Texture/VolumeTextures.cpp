/*
 * Creates, loads, edits and uploads textures whose pixels sit in one CPU buffer. Init and the
 * reading side of Transfer build a new buffer and hand it to Adopt, which drops the old device
 * texture and takes over the sizes; Upload then sends the buffer to the device. Edits such as
 * SetPixels change only the CPU copy until Apply, which can rebuild the mips before uploading. The
 * array type keeps its buffer after an upload, while the volume type frees it once it is not
 * readable, after which UploadToGfxDevice has to go back to disk.
 */
#include "Runtime/Graphics/Texture/VolumeTextures.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. Zero and
    // negative sizes fail, so callers need no separate lower bound.
    bool IsPowerOfTwoSize(int v) { return v > 0 && (v & (v - 1)) == 0; }

    // The format may use up to four int conversions; arguments it does not name are ignored.
    // Messages longer than the buffer are cut off.
    void LogObjectError(int instanceID, const char* format, int a, int b = 0, int c = 0, int d = 0)
    {
        char message[256];
        snprintf(message, sizeof(message), format, a, b, c, d);
        ErrorStringObject(message, instanceID);
    }
}

// Each side halves per level but stays at least 1: 4x4x2 with 4 bytes per pixel and 3 levels is
// 128 + 16 + 4 = 148 bytes. A count of 0 gives 0, which makes this usable as the offset of a
// level. The sum is 64-bit so that the callers' size checks see the true total.
uint64_t CalculateVolumeSize(int mipCount, int width, int height, int depth, int format)
{
    uint64_t total = 0;
    const uint64_t bpp = (uint64_t)GetBytesFromTextureFormat(format);
    for (int level = 0; level < mipCount; ++level)
        total += bpp * (uint64_t)std::max(width >> level, 1) * (uint64_t)std::max(height >> level, 1) * (uint64_t)std::max(depth >> level, 1);
    return total;
}

// ---------------------------------------------------------------- shared

BufferTexture::~BufferTexture() = default;

// Takes over data by swapping, so the caller's array ends up with the old pixels and frees them.
// The device texture normally goes first, which makes the next Upload create a new one for the new
// sizes. The array's layer size is not set here; its callers do that afterwards.
void BufferTexture::Adopt(dynamic_array<uint8_t>& data, int width, int height, int depth, int format, int mipCount, uint32_t dataSize)
{
    UnloadFromGfxDevice(false);
    m_Data.swap(data);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_DataSize = dataSize;
    // Rejected files are adopted with zero sides, which must not divide by zero.
    m_TexelSizeX = 1.0f / std::max(width, 1);
    m_TexelSizeY = 1.0f / std::max(height, 1);
}

void BufferTexture::UnloadFromGfxDevice(bool force)
{
    // Once the pixels are marked as released the device copy may be the only one left, so an
    // ordinary unload keeps it; only force deletes it.
    if (m_PixelsReleased && !force)
        return;
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void BufferTexture::UploadToGfxDevice()
{
    if (m_PixelsReleased)
        return;
    // Pixels that are gone from a non-readable texture can come only from disk. A readable texture
    // with an empty buffer has nothing to send.
    if (m_Data.empty() && !m_IsReadable)
        ReloadFromDisk();
    else if (!m_Data.empty())
        Upload(true);
}

void BufferTexture::CleanupBeforeDestroy()
{
    // Forced, because a texture with released pixels would otherwise leave its device texture
    // behind.
    UnloadFromGfxDevice(true);
    Super::CleanupBeforeDestroy();
}

void BufferTexture::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Bit 4 alone does not count as a reason to upload: with an empty buffer, modes 0 and 4 stop
    // here.
    if (!m_Data.empty() || (awakeMode & ~4) != 0)
        Upload(false);
}

bool BufferTexture::ExtractLevel0(ImageView& image, int blitMode, const uint8_t* pixels) const
{
    if (!pixels)
        return false;
    // Level 0 of the first layer or slice starts the buffer in both layouts, so one view over it
    // is enough. The cast only satisfies ImageView, as the pixels are the source of the blit.
    image.BlitImage(ImageView(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, m_Format), m_Format, const_cast<uint8_t*>(pixels)), blitMode);
    return true;
}

bool BufferTexture::IsSaneShape(const Shape& shape, int maxSide, int maxMips)
{
    // Zero sides pass, since an empty texture is a valid stored state. The mip limits passed in
    // match the side limits: 16384 halves down to 1 in 15 levels, 2048 in 12. They also keep the
    // shifts in CalculateVolumeSize in range.
    return IsValidTextureFormat(shape.format) && shape.width >= 0 && shape.height >= 0 && shape.depth >= 0 && shape.width <= maxSide &&
           shape.height <= maxSide && shape.depth <= maxSide && shape.mipCount >= 1 && shape.mipCount <= maxMips;
}

// ---------------------------------------------------------------- Texture2DArray

bool Texture2DArray::Init(int width, int height, int depth, int format, bool mipMap)
{
    const int id = GetInstanceID();
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (!caps.has2DArrayTextures)
    {
        ErrorStringObject("Texture2DArray is not supported on this platform/GPU", id);
        return false;
    }
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
    {
        ErrorStringObject("Texture2DArray has non-power of two size", id);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogObjectError(id, "Invalid texture format (%i) for Texture2DArray", format);
        return false;
    }
    if (width < 1 || width > caps.maxTextureSize)
    {
        LogObjectError(id, "Texture2DArray has out of range width (got %i max supported %i)", width, caps.maxTextureSize);
        return false;
    }
    if (height < 1 || height > caps.maxTextureSize)
    {
        LogObjectError(id, "Texture2DArray has out of range height (got %i max supported %i)", height, caps.maxTextureSize);
        return false;
    }
    if (depth < 1 || depth > caps.maxTextureArraySlices)
    {
        LogObjectError(id, "Texture2DArray has out of range depth (got %i max supported %i)", depth, caps.maxTextureArraySlices);
        return false;
    }
    // The layer count is not part of the mip chain: each layer has its own full chain, and layers
    // do not shrink from level to level.
    const int mips = mipMap ? CalculateMipMapCount(width, height, 1) : 1;
    const uint64_t layer = CalculateImageMipMapSize64(width, height, format, mips);
    const uint64_t total = layer * (uint64_t)depth;
    // The stored byte count is a signed 32-bit value, so the total must stay below 2^31. At
    // 4096x4096 with 4 bytes per pixel and no mips a layer is 2^26 bytes, so 31 layers fit and 32
    // are refused.
    if (total >= (1ull << 31))
    {
        ErrorStringObject("Texture2DArray is too large; only support up to 2GB sizes", id);
        return false;
    }
    dynamic_array<uint8_t> data(kMemTexture);
    data.resize_uninitialized((size_t)total);
    // Gives a new array defined contents until pixels are written.
    memset(data.data(), 0xFF, (size_t)total);
    Adopt(data, width, height, depth, format, mips, (uint32_t)total);
    // Upload does nothing while this is 0, so it has to follow Adopt.
    m_LayerSize = (uint32_t)layer;
    return true;
}

// Sends all layers with their mips; the layer size tells the device where each begins. The first
// upload after Adopt counts as a recreation even when the caller does not ask for one. The buffer
// stays in memory afterwards.
void Texture2DArray::Upload(bool recreate)
{
    if (!GetGfxDeviceCaps().has2DArrayTextures || m_Data.empty() || m_LayerSize == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture2DArray(m_TexID, m_Data.data(), m_LayerSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount,
                                (recreate || !m_Uploaded) ? 2 : 0, GetActiveTextureColorSpace());
    RegisterTextureID(m_TexID, this);
    Texture::ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

// Rebuilds the mips of each layer in place from its level 0, then uploads. For compressed formats
// only the rebuild is refused; the upload still happens.
void Texture2DArray::Apply(bool updateMipmaps)
{
    if (updateMipmaps && m_MipCount != 1 && !m_Data.empty())
    {
        if (IsAnyCompressedTextureFormat(m_Format))
            ErrorStringObject("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        else
            for (int layer = 0; layer < m_Depth; ++layer)
                CreateMipMap(m_Data.data() + (size_t)layer * m_LayerSize, m_Width, m_Height, 1, m_Format);
    }
    Upload(false);
}

bool Texture2DArray::ExtractImage(ImageView& image, int blitMode, bool, int) const
{
    return ExtractLevel0(image, blitMode, m_Data.empty() ? nullptr : m_Data.data());
}

template <class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // Fields are read into a local copy, so the members keep describing the current buffer until
    // the new one has been checked and adopted.
    Shape shape = GetShape();
    TransferShape(transfer, shape);
    transfer.Transfer(shape.mipCount, "m_MipCount", 0x10);
    transfer.Transfer(shape.dataSize, "m_DataSize", 0x10);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading && !TransferFunction::kIsRemapping)
    {
        dynamic_array<uint8_t> data(kMemTexture);
        // The bytes are read before the shape is judged, which moves the stream past them even
        // when the texture is rejected.
        const size_t count = TransferImageData(transfer, &data, 0);
        // Layers split the bytes that are really in the file evenly; a layer smaller than its own
        // chain, or a format without sizes, uploads nothing.
        if (!IsSaneShape(shape, 16384, 15))
        {
            // A rejected shape leaves an empty texture with one mip and no layer size, which
            // Upload skips.
            data.clear_dealloc();
            Adopt(data, 0, 0, 0, shape.format, 1, 0);
            m_LayerSize = 0;
            return;
        }
        Adopt(data, shape.width, shape.height, shape.depth, shape.format, shape.mipCount, (uint32_t)count);
        // Adopt has just set m_DataSize to the stored count: 1000 bytes in 3 layers give 333 each.
        // Zero depth is caught before the division.
        m_LayerSize = (m_Depth == 0 || m_DataSize == 0) ? 0 : m_DataSize / (uint32_t)m_Depth;
        // Upload hands the device a full mip chain per layer, so a shorter layer would be read
        // beyond its end.
        if (m_LayerSize != 0 && (uint64_t)m_LayerSize < CalculateImageMipMapSize64(m_Width, m_Height, m_Format, m_MipCount))
            m_LayerSize = 0;
    }
    else
        TransferImageData(transfer, nullptr, 0);
}

ORVAN_IMPLEMENT_SERIALIZE(Texture2DArray)

// ---------------------------------------------------------------- Texture3D

bool Texture3D::Init(int width, int height, int depth, int format, bool mipMap)
{
    const int id = GetInstanceID();
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height) || !IsPowerOfTwoSize(depth))
    {
        LogObjectError(id, "Texture3D has non-power of two size (%dx%dx%d)", width, height, depth);
        return false;
    }
    // Validity is asked first so that an unknown format reaches its own message below. Both tests
    // precede the size calculation, which needs the bytes per pixel of a known, uncompressed
    // format.
    if (IsValidTextureFormat(format) && IsAnyCompressedTextureFormat(format))
    {
        LogObjectError(id, "Texture3D does not support compressed formats (format %d)", format);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogObjectError(id, "Invalid texture format (%d) for Texture3D", format);
        return false;
    }
    if (width > kMaxSide || height > kMaxSide || depth > kMaxSide)
    {
        LogObjectError(id, "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height, depth, kMaxSide);
        return false;
    }
    // Unlike an array, a volume halves its depth too, so depth takes part in the level count.
    const int mips = mipMap ? CalculateMipMapCount(width, height, depth) : 1;
    const uint64_t size = CalculateVolumeSize(mips, width, height, depth, format);
    if (size >= (1ull << 31))
    {
        LogObjectError(id, "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth);
        return false;
    }
    // One spare pixel follows the volume, as Transfer also reserves on load: 4x4x4 with 4 bytes
    // per pixel allocates 260 bytes. m_DataSize stays at 256, so the spare is neither uploaded nor
    // saved.
    const size_t bytes = (size_t)size + GetBytesFromTextureFormat(format);
    dynamic_array<uint8_t> data(kMemTexture);
    data.resize_uninitialized(bytes);
    memset(data.data(), 0xCD, bytes);
    Adopt(data, width, height, depth, format, mips, (uint32_t)size);
    return true;
}

// Writes colors into one level of the CPU copy; Apply must follow for the device to see them. It
// fails once a non-readable texture has been uploaded, because the buffer is then gone.
bool Texture3D::SetPixels(size_t colorCount, const ColorRGBAf* colors, int mip)
{
    if (!colors || colorCount == 0)
        return false;
    if (m_Data.empty())
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    // The slices of a level lie one after another, so the level is treated as one tall image. For
    // 16x16x8, mip 1 is 8 wide and 8 * 4 = 32 high.
    const int w = std::max(m_Width >> mip, 1), h = std::max(m_Height >> mip, 1) * std::max(m_Depth >> mip, 1);
    // The size of the first mip levels is exactly the offset of level mip, and 0 for level 0.
    uint8_t* level = m_Data.data() + CalculateVolumeSize(mip, m_Width, m_Height, m_Depth, m_Format);
    ::SetPixels(level, w, h, m_Format, 0, 0, w, h, colorCount, colors, GetInstanceID());
    return true;
}

void Texture3D::Upload(bool recreate)
{
    if (!GetGfxDeviceCaps().has3DTextures || !IsGfxDevice() || m_Data.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(m_TexID, m_Data.data(), m_DataSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount, (recreate || !m_Uploaded) ? 2 : 0);
    RegisterTextureID(m_TexID, this);
    Texture::ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    // Once the device has the pixels a non-readable texture gives up its copy. From here on,
    // Upload and the mip rebuild have nothing to work on until new data is adopted.
    if (!m_IsReadable)
    {
        m_Data.clear_dealloc();
        m_DataSize = 0;
    }
}

void Texture3D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Only clears the flags; the buffer is still there for the mip rebuild below, and Upload frees
    // it at the end.
    if (makeNoLongerReadable)
        MarkNonReadable();
    if (updateMipmaps && m_MipCount != 1 && !m_Data.empty())
    {
        if (IsAnyCompressedTextureFormat(m_Format))
            ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        else
            CreateMipMap(m_Data.data(), m_Width, m_Height, m_Depth, m_Format);
    }
    Upload(false);
}

bool Texture3D::ExtractImage(ImageView& image, int blitMode, bool, int) const
{
    return ExtractLevel0(image, blitMode, m_Data.empty() ? nullptr : m_Data.data());
}

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    Shape shape = GetShape();
    TransferShape(transfer, shape);
    bool legacy = false;
    if constexpr (TransferFunction::kIsReadingByTypeTree)
    {
        // Version 1 stored a flag instead of a mip count, so the count is derived from the sizes:
        // 8x8x8 with mips gives 4 levels. The sizes must therefore be read before this point.
        if (transfer.StoredVersionAtMost(1))
        {
            legacy = true;
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap", 0x10);
            shape.mipCount = mipMap ? CalculateMipMapCount(shape.width, shape.height, shape.depth) : 1;
        }
    }
    if (!legacy)
        transfer.Transfer(shape.mipCount, "m_MipCount", 0x10);
    // The old flag is narrower than the count it replaces, so the stream is realigned before the
    // next field.
    transfer.Align();
    transfer.Transfer(shape.dataSize, "m_DataSize", 0x10);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading && !TransferFunction::kIsRemapping)
    {
        dynamic_array<uint8_t> data(kMemTexture);
        // The spare pixel is added only for a valid format, as the size of an unknown one is not
        // looked up.
        const size_t count =
            TransferImageData(transfer, &data, IsValidTextureFormat(shape.format) ? (size_t)GetBytesFromTextureFormat(shape.format) : 0);
        // A level chain that needs more bytes than the file holds would be read past on upload.
        const bool fits = IsSaneShape(shape, kMaxSide, 12) &&
                          CalculateVolumeSize(shape.mipCount, shape.width, shape.height, shape.depth, shape.format) <= count;
        // The shape test runs first, so the volume size is computed only for a valid format and
        // bounded sides and mips.
        if (!fits)
            data.clear_dealloc();
        // All fields fall back together, so a rejected volume has no sides, one mip and no bytes,
        // and Upload ignores it.
        Adopt(data, fits ? shape.width : 0, fits ? shape.height : 0, fits ? shape.depth : 0, shape.format, fits ? shape.mipCount : 1,
              fits ? (uint32_t)count : 0);
    }
    else
        TransferImageData(transfer, nullptr, 0);
}

ORVAN_IMPLEMENT_SERIALIZE(Texture3D)

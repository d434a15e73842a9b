/*
 * Keeps a 2D texture's pixels in a reference-counted block and brings them to the graphics device
 * from serialized records, script edits or decoded PNG and JPEG bytes. Pixel edits change the CPU
 * block alone; UploadTexture later passes the block, or copies fitted to a size the device takes,
 * to the device. Writers call UnshareTextureData first, because others may still hold the old
 * block. A texture not marked readable drops its block after upload and is read from its file
 * again when needed. Streamed textures queue their upload on the loading thread and wait for it in
 * AwakeAfterLoad.
 */
#include "Runtime/Graphics/Texture/Texture2D.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageCodecs.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------- shared pixel block

SharedTextureData::SharedTextureData(MemoryLabel label, int width, int height, int format, uint32_t imageSize, int imageCount, int mipCount,
                                     uint32_t allocationFlags)
    : ThreadSharedObject(label), m_Data(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
    // The second byte of the flags asks for storage and the low byte for a fill with 0xCD. Without
    // storage the block records sizes only, as for a streamed texture, and m_AllocationFailed is
    // not set by this constructor. Callers that ask for storage must test AllocationFailed before
    // using the bytes.
    if (allocationFlags & 0xFF00)
    {
        // The sizes may come from a file or a download: storage that cannot be had leaves the
        // block without bytes for the caller to refuse, instead of throwing out of a load.
        const size_t bytes = (size_t)imageSize * (size_t)imageCount + (size_t)GetBytesFromTextureFormat(format);
        m_Storage = static_cast<uint8_t*>(AllocateMemory(bytes, 16, label, kAllocateOptionMayFail, "", __LINE__));
        m_AllocationFailed = m_Storage == nullptr;
        if (m_Storage)
        {
            // m_Data refers to the storage without owning it. The range includes the extra tail of
            // GetBytesFromTextureFormat bytes after the last image.
            m_Data.assign_external(m_Storage, m_Storage + bytes);
            if (allocationFlags & 0xFF)
                memset(m_Storage, 0xCD, bytes);
        }
    }
}

SharedTextureData::~SharedTextureData()
{
    // m_Data points into m_Storage, so it lets go before the memory is freed.
    m_Data.clear_dealloc();
    if (m_Storage)
        FreeMemory(m_Storage, GetMemoryLabel());
}

// The bytes are copied through m_Data, and m_Storage is not taken over, so the two blocks never
// free the same memory. The copy starts its own reference count, which is what UnshareTextureData
// relies on.
SharedTextureData::SharedTextureData(const SharedTextureData& o)
    : ThreadSharedObject(o.GetMemoryLabel()), m_Data(o.m_Data, o.m_Data.get_memory_label()), m_Width(o.m_Width), m_Height(o.m_Height),
      m_Format(o.m_Format), m_ImageSize(o.m_ImageSize), m_ImageCount(o.m_ImageCount), m_MipCount(o.m_MipCount)
{
}

// Images lie one after another, each with its whole mip chain. For tightly packed 4x4 RGBA32 with
// mips, the levels take 64, 16 and 4 bytes, so an image is 84 bytes and image 1, mip 1 starts at
// 84 + 64 = 148. Image and mip are not range checked; callers do that first.
uint8_t* SharedTextureData::GetImageData(int image, int mip)
{
    if (m_Data.empty())
        return nullptr;
    return m_Data.data() + (size_t)image * m_ImageSize + CalculateMipMapOffset(m_Width, m_Height, m_Format, mip);
}

bool SharedTextureData::GetImage(int image, int mip, TextureImageView& out)
{
    return GetTextureImageView(m_Data.empty() ? nullptr : m_Data.data(), m_ImageSize, m_Width, m_Height, m_Format, image, mip, out);
}

bool GetTextureImageView(uint8_t* storage, uint32_t imageSize, int width, int height, int format, int image, int mip, TextureImageView& out)
{
    // The output is cleared before any test, so a refused call never leaves an earlier view
    // behind.
    out = TextureImageView();
    const bool blockCompressed = (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
    // Shifting a 32-bit size by 32 or more is undefined, hence the limit of 31. The upper bounds
    // of image and mip are left to the caller, because neither count is passed in.
    if (!storage || blockCompressed || image < 0 || mip < 0 || mip > 31)
        return false;
    out.format = format;
    out.width = std::max(width >> mip, 1);
    out.height = std::max(height >> mip, 1);
    out.rowBytes = GetRowBytesFromWidthAndFormat(out.width, format);
    const bool readable = (format >= 1 && format <= 8) || (format >= 13 && format <= 21) || format == 23 || format == 1000;
    // A format outside the readable list still succeeds with its sizes and row bytes filled in,
    // but pixels is not set. Callers must check pixels as well as the result.
    if (readable)
        out.pixels = storage + (size_t)imageSize * (size_t)image + CalculateMipMapOffset(width, height, format, mip);
    return true;
}

// ---------------------------------------------------------------- sizes

namespace
{
    uint32_t ChainSize(int width, int height, int format, int levels)
    {
        // Bytes of one image with the given number of levels. Both branches use the data format's
        // own size rules, so the result can be used as the stride between images.
        return levels > 1 ? CalculateImageMipMapSize(width, height, format, levels) : CalculateImageSize(width, height, format);
    }
}

// Levels that lie in the pixel block: the count may follow the device size, the bytes the data size.
static int StoredLevels(const SharedTextureData& data)
{
    // A 5x5 texture on a device that needs powers of two for mips gets an 8x8 device size with 4
    // levels, while its own data has 3 (5, 2, 1). The smaller count, 3, is the one that may be
    // read from the block.
    return std::min(data.GetMipCount(), CalculateMipMapCount(data.GetWidth(), data.GetHeight(), 1));
}

namespace
{
    // Values of 1 or less give 1. The stop at 1 << 30 keeps the shift from overflowing an int.
    int NextPowerOfTwo(int v)
    {
        int p = 1;
        while (p < v && p < (1 << 30))
            p <<= 1;
        return p;
    }
    bool IsPowerOfTwoSide(int v) { return v > 0 && (v & (v - 1)) == 0; }

    // Textures labelled for the texture cache keep their pixels under that label too; others are
    // counted under the general texture label.
    MemoryLabel PixelLabel(MemoryLabel objectLabel) { return objectLabel == kMemTextureCache ? kMemTextureCache : kMemTexture; }

    void LogOnce(const char* message, int instanceID) { LogMessageOnce(message, kLogModeError, instanceID); }

    void LogPixelMemoryRefused(int instanceID, int width, int height, uint64_t bytes)
    {
        char message[120];
        snprintf(message, sizeof(message), "Could not allocate memory for a %dx%d texture (%llu bytes)", width, height, (unsigned long long)bytes);
        ErrorStringObject(message, instanceID);
    }

    // Widened to 64 bits before multiplying, so the logged byte count does not wrap.
    uint64_t StoredBytes(const SharedTextureData& block) { return (uint64_t)block.GetImageSize() * (uint64_t)block.GetImageCount(); }
}

// Rounds up to whole blocks first and then to a power of two where the device requires it. Width 6
// with 4-pixel blocks becomes 8. Width 100 becomes 128 for a mipmapped texture at npotSupport 1,
// but stays 100 without mips. With no device, full support (2) is assumed.
int Texture2D::GetGLSize(int size, bool mipMapped, int format)
{
    const int block = GetTextureFormatBlockSize(format);
    size = (size + block - 1) / block * block;
    const int npot = IsGfxDevice() ? GetGfxDeviceCaps().npotSupport : 2;
    // At partial support a device may still demand powers of two for compressed formats, even
    // where an uncompressed texture of the same size would be accepted.
    if (npot <= 1 && IsGfxDevice() && GetGfxDeviceCaps().compressedNeedsPowerOfTwo && IsAnyCompressedTextureFormat(format))
        size = NextPowerOfTwo(size);
    const bool supported = mipMapped ? npot == 2 : npot >= 1;
    return supported ? size : NextPowerOfTwo(size);
}

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The second ID is reserved for the padded copy even if no such copy is ever made.
    // CleanupBeforeDestroy gives it back.
    m_PaddedTexID = CreateNewTextureID();
}

Texture2D::~Texture2D()
{
    ReleaseTextureData();
}

// Drops this texture's reference. The block itself lives on while an upload or another holder
// still has one.
void Texture2D::ReleaseTextureData()
{
    if (m_TexData)
        m_TexData->Release();
    m_TexData = nullptr;
}

void Texture2D::UnshareTextureData()
{
    // Copy on write: a block with one reference is written in place, a shared one is replaced by a
    // private copy. Call this before taking a pointer into the block, since the replacement makes
    // earlier pointers refer to the old one.
    if (m_TexData && m_TexData->GetRefCount() > 1)
    {
        SharedTextureData* copy = ORVAN_NEW(SharedTextureData, m_TexData->GetMemoryLabel())(*m_TexData);
        m_TexData->Release();
        m_TexData = copy;
    }
}

int Texture2D::GetTextureFormat() const { return m_TextureFormat; }

// The block's format wins over the member because it describes the bytes actually held. A member
// of -1 reads as ARGB32, so callers get a format they can compute sizes with; GetTextureFormat
// returns the raw member.
int Texture2D::GetCurrentFormat() const
{
    if (m_TexData)
        return m_TexData->GetFormat();
    return m_TextureFormat == -1 ? kTexFormatARGB32 : m_TextureFormat;
}

int Texture2D::GetImageCount() const { return m_TexData ? m_TexData->GetImageCount() : 0; }

// While a padded copy exists, callers that ask for the texture get that copy, which holds the
// unscaled pixels. m_TexID then holds the version stretched to the device size.
TextureID Texture2D::GetTextureID() const { return m_HasPaddedCopy ? m_PaddedTexID : m_TexID; }

// Must agree with GetGLSize: both treat support level 1 as enough only without mips, and both make
// the exception for compressed formats. UploadTexture and AwakeOnLoadingThread use the answer to
// decide whether copies are needed.
bool Texture2D::SupportsNonPowerOfTwoAsIs() const
{
    const int npot = IsGfxDevice() ? GetGfxDeviceCaps().npotSupport : 2;
    if (npot == 0)
        return false;
    if (npot == 1 && IsGfxDevice() && GetGfxDeviceCaps().compressedNeedsPowerOfTwo && IsAnyCompressedTextureFormat(GetCurrentFormat()))
        return false;
    return HasMipMap() ? npot == 2 : true;
}

bool Texture2D::CanReloadToGfxDevice() const
{
    // After MarkNonReadable the device copy is the one that counts, so it must not be dropped for
    // a reload.
    if (m_PixelsReleased)
        return false;
    return m_TexData != nullptr || m_IsReadable || CanReloadFromDisk();
}

// Needs m_Width, m_Height and the format to be set already; InitTexture and Transfer call it last
// for that reason. A device side of 0 gives a texel size of 1 instead of a division by zero.
// m_PowerOfTwo describes the data size, not the device size.
void Texture2D::UpdateDeviceSize(bool mipMapped)
{
    const int format = GetCurrentFormat();
    m_GLWidth = GetGLSize(m_Width, mipMapped, format);
    m_GLHeight = GetGLSize(m_Height, mipMapped, format);
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / m_GLWidth : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / m_GLHeight : 1.0f;
    m_PowerOfTwo = IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
}

bool Texture2D::InitTexture(int width, int height, int format, uint32_t flags, int imageCount, int mipCount)
{
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMapped = (flags & kMipmapMask) != 0;
    // The count follows the device size, so a texture that will be enlarged can have one level
    // more than its data does.
    const int fullChain = CalculateMipMapCount(GetGLSize(width, mipMapped, format), GetGLSize(height, mipMapped, format), 1);
    int mips;
    if (mipCount == -1)
        mips = mipMapped ? fullChain : 1;
    else
        mips = (mipCount > 0 && mipCount <= fullChain) ? mipCount : 1;
    // With more than one level, room is made for the full chain of the data size even if fewer
    // levels were asked for. A 256x256 texture with mipCount 3 still stores 9 levels, and
    // UploadTexture and Transfer count on that.
    const uint64_t imageSize = mips > 1 ? CalculateImageMipMapSize64(width, height, format, CalculateMipMapCount(width, height, 1))
                                        : CalculateImageSize64(width, height, format);
    // Computed in 64 bits and including the tail that SharedTextureData adds. Image sizes are kept
    // as 32-bit values, so a larger total is refused before the casts below.
    const uint64_t total = imageSize * (uint64_t)std::max(imageCount, 0) + (uint64_t)GetBytesFromTextureFormat(format);
    if (imageCount < 0 || imageSize > 0xFFFFFFFFull || total > 0xFFFFFFFFull)
        return false;

    // The new block comes first, so that a texture whose pixel memory cannot be had keeps what it has.
    SharedTextureData* block = nullptr;
    if (!(flags & kNativeTextureFlag))
    {
        const MemoryLabel label = PixelLabel(GetMemoryLabel());
        block = ORVAN_NEW(SharedTextureData, label)(label, width, height, format, (uint32_t)imageSize, imageCount, mips,
                                                    SharedTextureData::kAllocate | ((flags & kNoFillFlag) ? 0 : 1));
        // Nothing of the texture has been changed yet, so after this return it still has its old
        // size, pixels and device copy.
        if (block->AllocationFailed())
        {
            block->Release();
            LogPixelMemoryRefused(GetInstanceID(), width, height, total);
            return false;
        }
    }
    ReleaseTextureData();
    // This must run before m_CreationFlags is replaced, because UnloadFromGfxDevice reads the old
    // flags to decide whether a native texture has to be unregistered.
    if (!(flags & kKeepDeviceTextureFlag))
        UnloadFromGfxDevice(false);
    m_CreationFlags = flags;
    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_MipCount = mips;
    m_TexData = block;
    // Runs after the block is in place, since GetCurrentFormat looks at the block first.
    UpdateDeviceSize(mipMapped);
    return true;
}

// Regenerates the lower levels from level 0 for each image, on the CPU side only; the device sees
// them at the next upload. A texture without mips is left alone, and a compressed one is refused
// with an error because the filter works on plain pixels.
void Texture2D::RebuildMipMap()
{
    if (!m_TexData || !((m_CreationFlags & kMipmapMask) || HasMipMap()))
        return;
    const int format = GetCurrentFormat();
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Comes before the data pointers are taken, so an upload still using the old block does not
    // see levels change under it.
    UnshareTextureData();
    if (!m_TexData->HasData())
        return;
    for (int i = 0; i < m_TexData->GetImageCount(); ++i)
        CreateMipMap(m_TexData->GetImageData(i, 0), m_Width, m_Height, 1, format);
}

// Uploads the block as it is, without refreshing lower mip levels; use UpdateImageDataWithMipMaps
// after level 0 was edited.
void Texture2D::UpdateImageData() { UploadTexture(false); }

void Texture2D::UpdateImageDataWithMipMaps()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::ApplySettings()
{
    // Done before the settings reach the device, so a format that needs point filtering never gets
    // another filter applied from here.
    m_TextureSettings.FallBackToPointFilterForFormat(GetCurrentFormat());
    m_TextureSettings.ApplyToDevice(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetShadowSamplingMode(), !m_PowerOfTwo);
    // Both device textures need the same sampler state, because GetTextureID switches between
    // them.
    if (m_HasPaddedCopy)
        m_TextureSettings.ApplyToDevice(m_PaddedTexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetShadowSamplingMode(), !m_PowerOfTwo);
}

void UploadTexture2DSkippingMips(TextureID texture, const uint8_t* pixels, size_t size, int width, int height, int mipCount, int format,
                                 uint32_t uploadFlags, int colorSpace, int masterLimit)
{
    if (!IsGfxDevice())
        return;
    // At least one level always remains, whatever the limit is.
    int skip = std::max(std::min(masterLimit, mipCount - 1), 0);
    // The quality limit does not take a side below 8 pixels. For 64x16 with a limit of 2, skipping
    // two levels would give 16x4, so one is skipped and the upload starts at 32x8.
    while (skip > 0 && (std::max(width >> skip, 1) < 8 || std::max(height >> skip, 1) < 8))
        --skip;
    size_t offset = 0;
    int levels = mipCount;
    // The byte offset must grow by the size of the level being left, so it is added before width
    // and height are halved.
    auto dropLevel = [&] {
        offset += CalculateImageSize(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        --levels;
    };
    for (int i = 0; i < skip; ++i)
        dropLevel();
    const int maxSize = GetGfxDeviceCaps().maxTextureSize;
    // The device's size limit comes on top of the quality limit and ignores the 8-pixel rule. A
    // 16384 wide chain on a device that takes 8192 loses one more level.
    while (levels > 1 && (width > maxSize || height > maxSize))
        dropLevel();
    // A texture without further levels may still be too large, and a chain may end before the
    // level that was chosen. Testing the offset also keeps size - offset below from wrapping
    // around.
    if (width > maxSize || height > maxSize || offset > size)
    {
        // Too large for the device even at its smallest kept level: a neutral pixel stands in.
        static const uint8_t kStandIn[4] = {0xFF, 0x80, 0x80, 0xFF};
        GetGfxDevice().UploadTexture2D(texture, kTexDim2D, kStandIn, sizeof(kStandIn), 1, 1, kTexFormatARGB32, 1, uploadFlags, colorSpace);
        return;
    }
    // A null pointer is passed on as null and not as null plus an offset. Size, dimensions and
    // level count all describe the chain from the first kept level on.
    GetGfxDevice().UploadTexture2D(texture, kTexDim2D, pixels ? pixels + offset : nullptr, size - offset, width, height, format, levels, uploadFlags,
                                   colorSpace);
}


// Brings the block to the device in up to two versions: m_TexID gets the main one and
// m_PaddedTexID the unscaled one, if sizes differ. recreate asks for new device storage even if
// the texture was uploaded before. A zero-sized block or a missing device ends the call silently,
// and the pixels are kept.
void Texture2D::UploadTexture(bool recreate)
{
    if (!m_TexData)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const int format = GetCurrentFormat();
    const int block = GetTextureFormatBlockSize(format);
    const bool mipMapped = HasMipMap();
    const MemoryLabel label = PixelLabel(GetMemoryLabel());
    if (!m_TexData->HasData())
    {
        // A block of sizes only (a record without its bytes): the device and the copies get the
        // 0xCD fill of a new texture, never memory nobody wrote.
        SharedTextureData* filled = ORVAN_NEW(SharedTextureData, label)(label, m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
                                                                         m_TexData->GetImageSize(), m_TexData->GetImageCount(), m_TexData->GetMipCount(),
                                                                         SharedTextureData::kAllocate | 1);
        if (filled->AllocationFailed())
        {
            LogPixelMemoryRefused(GetInstanceID(), filled->GetWidth(), filled->GetHeight(), StoredBytes(*filled));
            filled->Release();
            return;
        }
        m_TexData->Release();
        m_TexData = filled;
    }
    SharedTextureData* main = nullptr;
    SharedTextureData* padded = nullptr;
    // Direct upload needs whole blocks on both sides and a size the device accepts.
    // AwakeOnLoadingThread repeats this condition for streamed textures, so a change here belongs
    // there too.
    if (m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || SupportsNonPowerOfTwoAsIs()))
    {
        // The device takes the data size as it is: no copy.
        main = padded = m_TexData;
        // One reference for main and one for padded, each given away through
        // ReleaseSharedTextureData below. The texture's own reference stays untouched.
        m_TexData->AddRef();
        m_TexData->AddRef();
        m_GLWidth = m_Width;
        m_GLHeight = m_Height;
        m_TexelSizeX = 1.0f / std::max(m_Width, 1);
        m_TexelSizeY = 1.0f / std::max(m_Height, 1);
    }
    else
    {
        // The device size was worked out by UpdateDeviceSize, so a 100x60 texture that needs
        // powers of two gets copies of 128x64 here.
        const int w = m_GLWidth, h = m_GLHeight;
        const int levels = mipMapped ? CalculateMipMapCount(w, h, 1) : 1;
        const int images = m_TexData->GetImageCount();
        const bool compressed = IsAnyCompressedTextureFormat(format);
        padded = ORVAN_NEW(SharedTextureData, label)(label, w, h, format, ChainSize(w, h, format, levels), images, levels, SharedTextureData::kAllocate);
        // Scaling works on single pixels and cannot write compressed blocks, so the scaled copy of
        // a compressed texture becomes RGBA32. The padded copy keeps the original format, since
        // its blocks are moved whole.
        const int scaledFormat = compressed ? kTexFormatRGBA32 : format;
        if (m_UsageMode != 6)
            main = ORVAN_NEW(SharedTextureData, label)(label, w, h, scaledFormat, ChainSize(w, h, scaledFormat, levels), images, levels,
                                                       SharedTextureData::kAllocate);
        // Either both copies exist or neither is used. On failure the block stays with the
        // texture, even an unreadable one, so a later upload can try again.
        if (padded->AllocationFailed() || (main && main->AllocationFailed()))
        {
            LogPixelMemoryRefused(GetInstanceID(), w, h, StoredBytes(*padded) + (main ? StoredBytes(*main) : 0));
            padded->Release();
            if (main)
                main->Release();
            return;
        }
        BuildDeviceCopies(m_TexData->GetData(), m_Width, m_Height, format, StoredLevels(*m_TexData), images, m_TexData->GetImageSize(), w, h, levels,
                          main ? main->GetData() : nullptr, scaledFormat, padded->GetData());
        // In usage mode 6 no scaled copy is made. The padded version becomes the main texture, and
        // clearing padded prevents a second upload and a second release of the same block.
        if (m_UsageMode == 6)
        {
            main = padded;
            padded = nullptr;
            m_GLWidth = main->GetWidth();
            m_GLHeight = main->GetHeight();
        }
        // The texel size follows the device size, because shaders address the device texture and
        // not the original data.
        m_TexelSizeX = 1.0f / std::max(m_GLWidth, 1);
        m_TexelSizeY = 1.0f / std::max(m_GLHeight, 1);
    }

    // Taken from the size of the block being uploaded, not from m_MipCount, since blocks with mips
    // store their full chain.
    const int deviceMips = mipMapped ? CalculateMipMapCount(main->GetWidth(), main->GetHeight(), 1) : 1;
    // The first upload and a requested recreation send 3; an update of an existing device texture
    // sends 1. UnloadFromGfxDevice clears m_Uploaded, so the next upload takes the first path
    // again.
    uint32_t flags = (recreate || !m_Uploaded) ? 3 : 1;
    if (m_CreationFlags & kUploadToDeviceFlag)
        flags |= 4;
    const int colorSpace = GetActiveTextureColorSpace();
    // Read now because main may not be touched after its reference is handed over below.
    const bool mainPowerOfTwo = IsPowerOfTwoSide(main->GetWidth()) && IsPowerOfTwoSide(main->GetHeight());
    m_TextureSettings.FallBackToPointFilterForFormat(format);
    UploadTexture2DSkippingMips(m_TexID, main->GetData(), main->GetImageSize(), main->GetWidth(), main->GetHeight(), deviceMips, main->GetFormat(),
                                flags | (m_IsReadable ? 16 : 0), colorSpace, GetMasterTextureLimit());
    // From here on FindTextureByID leads from the device ID back to this object. Registering again
    // after a later upload keeps the existing entry.
    RegisterTextureID(m_TexID, this);
    m_TextureSettings.ApplyToDevice(m_TexID, 2, deviceMips > 1, colorSpace, GetShadowSamplingMode(), !mainPowerOfTwo);
    m_Uploaded = true;
    // Gives up this method's reference to main. In the direct case padded still holds another one,
    // released further down.
    device.ReleaseSharedTextureData(main);

    // Without a size difference both versions would be the same, so the padded block is only
    // released. That is the path of the direct upload, where both names mean one block.
    if (padded && m_UsageMode != 6 && (m_Width != m_GLWidth || m_Height != m_GLHeight))
    {
        // The padded texture has its own history: its first upload needs 3 even when the main one
        // is only being updated. So the flag is read before m_HasPaddedCopy is set.
        const uint32_t paddedFlags = ((recreate || !m_HasPaddedCopy) ? 3 : 1) | (flags & 4);
        m_HasPaddedCopy = true;
        UploadTexture2DSkippingMips(m_PaddedTexID, padded->GetData(), padded->GetImageSize(), padded->GetWidth(), padded->GetHeight(), deviceMips,
                                    padded->GetFormat(), paddedFlags, colorSpace, GetMasterTextureLimit());
        RegisterTextureID(m_PaddedTexID, this);
        m_TextureSettings.ApplyToDevice(m_PaddedTexID, 2, deviceMips > 1, colorSpace, GetShadowSamplingMode(), false);
        device.ReleaseSharedTextureData(padded);
    }
    else if (padded)
        device.ReleaseSharedTextureData(padded);
    device.SetTextureName(m_TexID, GetName());
    // An unreadable texture keeps no CPU copy after upload. Pixel reads then fail in
    // CheckPixelAccess, and a device reload goes through ReloadFromDisk.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    // With the pixels released nothing could refill the device texture, so an ordinary unload
    // keeps it. Only force, as used on destruction, removes it.
    if (m_PixelsReleased && !force)
        return;
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if ((m_CreationFlags & kNativeTextureFlag) && m_TexID != 0)
            device.UnregisterNativeTexture(m_TexID);
        if (m_Uploaded)
            device.DeleteTexture(m_TexID);
        if (m_HasPaddedCopy)
            device.DeleteTexture(m_PaddedTexID);
    }
    // Cleared even without a device, so the next upload creates the textures anew and GetTextureID
    // goes back to m_TexID.
    m_Uploaded = false;
    m_HasPaddedCopy = false;
}

void Texture2D::UploadToGfxDevice()
{
    if (m_PixelsReleased)
        return;
    // An unreadable texture dropped its pixels at its first upload: its file has them.
    if (!m_TexData && !m_IsReadable)
        ReloadFromDisk();
    else if (m_TexData)
        UploadTexture(true);
}

// Forced, so that a texture with released pixels also leaves the device. Device textures are
// deleted while their IDs are still valid; only then is the padded ID freed, and the base class
// does the same for m_TexID.
void Texture2D::CleanupBeforeDestroy()
{
    UnloadFromGfxDevice(true);
    UnregisterTextureID(m_PaddedTexID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_PaddedTexID);
    m_PaddedTexID = 0;
    Super::CleanupBeforeDestroy();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (awakeMode & 0x20)
        return;
    // A non-empty handle means AwakeOnLoadingThread queued the pixels. Otherwise the block read by
    // Transfer is uploaded from here.
    if (!m_StreamData.path.empty() && !m_AsyncUploadHandle.IsEmpty())
    {
        // The pixels stream from a resource file: wait for this texture's upload.
        RegisterTextureID(m_TexID, this);
        if (m_HasPaddedCopy)
            RegisterTextureID(m_PaddedTexID, this);
        const QualitySettings* quality = GetQualitySettingsIfExists();
        // Without quality settings the wait uses a buffer of 4 MB.
        const int bufferSizeMB = quality ? quality->GetCurrent().asyncUploadBufferSize : 4;
        if (IsGfxDevice())
            GetGfxDevice().SyncAsyncResourceUpload(m_TexID, m_AsyncUploadHandle, bufferSizeMB);
        else
            GetAsyncUploadManager().Sync(m_AsyncUploadHandle, bufferSizeMB);
        // For a streamed texture the block held sizes only, and those were copied into the
        // command, so it can go once the upload is complete.
        ReleaseTextureData();
    }
    else if (m_TexData)
        UpdateImageData();
}

// Describes the upload of a streamed texture to the upload manager, which takes the place of
// UploadTexture. It needs the size-only block that Transfer left, and does nothing if the pixels
// were in the record itself. The calls to RegisterTextureID wait until AwakeAfterLoad.
void Texture2D::AwakeOnLoadingThread()
{
    if (m_StreamData.path.empty() || !m_TexData || !HasAsyncUploadManager())
        return;
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadCommand* c = manager.AcquireCommand();
    c->path = m_StreamData.path.c_str();
    c->name = GetName();
    c->fileOffset = m_StreamData.offset;
    c->textureID = m_TexID;
    c->textureInstanceID = GetInstanceID();
    c->mipBias = m_TextureSettings.m_MipBias;
    const int format = GetCurrentFormat();
    c->format = format;
    c->imageSize = m_TexData->GetImageSize();
    c->imageCount = m_TexData->GetImageCount();
    c->dataWidth = m_Width;
    c->dataHeight = m_Height;
    const bool mipMapped = HasMipMap();
    const int block = GetTextureFormatBlockSize(format);
    // Same test as in UploadTexture: whole blocks and an accepted size mean the file's bytes can
    // go to the device without conversion.
    const bool direct = m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || SupportsNonPowerOfTwoAsIs());
    int wrap = m_TextureSettings.m_WrapMode;
    const int dimension = GetDimension() == 4 ? 4 : 2;
    if (dimension == 4)
    {
        // Dimension 4 always clamps. The member is changed along with the command, so a later
        // ApplySettings does not bring the old wrap mode back.
        wrap = kTexWrapClamp;
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    }
    if (direct || dimension == 4)
    {
        // Dimension 4 keeps the prepared device size, while a direct 2D texture takes its data
        // size, since no conversion follows.
        c->glWidth = dimension == 4 ? m_GLWidth : m_Width;
        c->glHeight = dimension == 4 ? m_GLHeight : m_Height;
        m_TexelSizeX = 1.0f / std::max(c->glWidth, 1);
        m_TexelSizeY = 1.0f / std::max(c->glHeight, 1);
    }
    else
    {
        c->glWidth = m_GLWidth;
        c->glHeight = m_GLHeight;
        const int levels = mipMapped ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
        const int scaledFormat = IsAnyCompressedTextureFormat(format) ? kTexFormatRGBA32 : format;
        // Only sizes are given here, with null pixels, and they cover all images. The scaled
        // version turns compressed formats into RGBA32, as UploadTexture does.
        c->scaled = AsyncUploadImage{nullptr, (size_t)ChainSize(m_GLWidth, m_GLHeight, scaledFormat, levels) * c->imageCount, m_GLWidth, m_GLHeight, scaledFormat};
        c->padded = AsyncUploadImage{nullptr, (size_t)ChainSize(m_GLWidth, m_GLHeight, format, levels) * c->imageCount, m_GLWidth, m_GLHeight, format};
        c->description |= AsyncUploadCommand::kNeedsConversion;
        if (m_UsageMode != 6 && (m_Width != m_GLWidth || m_Height != m_GLHeight))
        {
            c->description |= AsyncUploadCommand::kUploadPadded;
            // Set when the upload is queued, so AwakeAfterLoad also registers the padded ID and a
            // later unload deletes that texture.
            m_HasPaddedCopy = true;
            c->secondTextureID = m_PaddedTexID;
        }
        m_TexelSizeX = 1.0f / std::max(m_GLWidth, 1);
        m_TexelSizeY = 1.0f / std::max(m_GLHeight, 1);
    }
    // Levels are counted from the size the device will get, so the enlarged copies have a complete
    // chain.
    const int mips = mipMapped ? CalculateMipMapCount(c->glWidth, c->glHeight, 1) : 1;
    c->description |= AsyncUploadCommand::Pack(mips, m_TextureSettings.m_Aniso, dimension, m_UsageMode, m_TextureSettings.m_FilterMode, wrap,
                                               GetActiveTextureColorSpace());
    // Tells whether the file's data has lower levels, which is separate from the level count the
    // device texture gets.
    if (m_TexData->GetMipCount() > 1)
        c->description |= AsyncUploadCommand::kSourceHasMips;
    c->uploadFlags = m_Uploaded ? 1 : 3;
    if ((m_CreationFlags & kUploadToDeviceFlag) && GetClassID() == Texture2D::kClassID)
        c->uploadFlags |= 4;
    // Marked as uploaded while the command is still waiting, so the device texture is deleted on
    // unload. It has to follow the line that picks 1 or 3.
    m_Uploaded = true;
    m_AsyncUploadHandle = manager.QueueCommand(c);
}

AsyncUploadHandle GetAsyncUploadHandle(const Object* object)
{
    // A null object or one of another class fails the cast and gets an empty handle.
    if (const Texture2D* t = dynamic_cast<const Texture2D*>(object))
        return t->GetAsyncUploadHandle();
    return AsyncUploadHandle();
}

// The next UploadTexture drops the CPU block because m_IsReadable is false. m_PixelsReleased then
// keeps ordinary unloads and reloads away from the device copy. This does not upload, so it has to
// come before the final upload and not after it.
void Texture2D::MarkNonReadable()
{
    m_IsReadable = false;
    m_PixelsReleased = true;
}


int Texture2D::CountDataMipmaps() const
{
    // Levels the data size allows, which can be fewer than CountMipmaps gives when the device size
    // is larger.
    return HasMipMap() ? CalculateMipMapCount(m_Width, m_Height, 1) : 1;
}

// ---------------------------------------------------------------- serialization

namespace
{
    // Pixels of the 16-bit formats swap in pairs of bytes, ARGBFloat in groups of four.
    void SwapPixelBytes(uint8_t* data, size_t size, int format)
    {
        // Other formats keep unit 0 and are left as they are. For a 16-bit format the bytes 12 34
        // become 34 12. An incomplete group at the end is not touched.
        size_t unit = 0;
        if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
            unit = 2;
        else if (format == kTexFormatARGBFloat)
            unit = 4;
        if (!unit)
            return;
        for (size_t i = 0; i + unit <= size; i += unit)
            std::reverse(data + i, data + i + unit);
    }
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsRemapping)
    {
        // Remapping has no pixel fields to visit, so the record is left out and only the base
        // class part is handled.
        UnshareTextureData();
        return;
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        UnshareTextureData();
        // The values go to locals first, so the size members and the block change only after the
        // record has been checked. The order of the reads is the stored layout and must match the
        // writing branch below.
        int32_t width = 0, height = 0, imageSize = 0, format = 0, mipCount = 1, imageCount = 0;
        transfer.Transfer(width, "m_Width", 0x10);
        transfer.Transfer(height, "m_Height", 0x10);
        transfer.Transfer(imageSize, "m_CompleteImageSize", 0x10);
        transfer.Transfer(format, "m_TextureFormat", 0x1);
        bool legacyMipMap = false;
        bool legacy = false;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
        {
            // Version 1 records hold a flag for mips in place of a count. The count is worked out
            // further down, when width, height and format are known.
            if (transfer.StoredVersionAtMost(1))
            {
                legacy = true;
                transfer.Transfer(legacyMipMap, "m_MipMap", 0x10);
            }
        }
        if (!legacy)
            transfer.Transfer(mipCount, "m_MipCount", 0x10);
        // Flag bytes of a plain stream may hold any value; they are read as bytes, not as bool.
        if constexpr (TransferFunction::kIsReadingByTypeTree)
        {
            transfer.Transfer(m_IsReadable, "m_IsReadable");
            transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 0x10);
        }
        else
        {
            uint8_t readable = 1, readAllowed = 1;
            transfer.Transfer(readable, "m_IsReadable");
            transfer.Transfer(readAllowed, "m_ReadAllowed", 0x10);
            m_IsReadable = readable != 0;
            m_ReadAllowed = readAllowed != 0;
        }
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", 0x10);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", 0x1);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        int32_t byteCount = 0;
        transfer.TransferTypelessDataHeader(byteCount, "image data", 0x1);

        // Every size from the file is checked in 64 bits against the format's own sizes before
        // anything is allocated; a record that does not add up keeps no pixels.
        const bool sane = width >= 0 && height >= 0 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
                          (format == 0 || IsValidTextureFormat(format)) && imageCount >= 0 && imageCount <= 64;
        // An old record with the flag set gets the full chain of the device size, the same count
        // InitTexture would choose.
        if (legacy)
            mipCount = legacyMipMap ? CalculateMipMapCount(GetGLSize(width, true, format), GetGLSize(height, true, format), 1) : 1;
        // A chain of more than one level stores every level of the data size; the count itself
        // may follow the device size, which can have one level more.
        const int fullChain = sane ? CalculateMipMapCount(width, height, 1) : 1;
        // Both chains are needed because a stored count may follow either size: for 5x5 data with
        // an 8x8 device size, 4 levels are accepted although the data has 3.
        const int deviceChain = sane ? CalculateMipMapCount(GetGLSize(width, true, format), GetGLSize(height, true, format), 1) : 1;
        // The image size must match the format exactly. A 256x256 RGBA32 texture has 262144 bytes
        // without mips and 349524 with its 9 levels.
        const uint64_t expectedImage = !sane ? 0 : mipCount > 1 ? CalculateImageMipMapSize64(width, height, format, fullChain) : CalculateImageSize64(width, height, format);
        // A byte count of 0 is valid and means the pixels are elsewhere, as for a streamed
        // texture. The image size goes through uint32_t, so a size above 2 GB that was stored as a
        // negative number still compares correctly.
        const bool consistent = sane && mipCount >= 1 && mipCount <= std::max(fullChain, deviceChain) &&
                                (uint64_t)(uint32_t)imageSize == expectedImage && expectedImage * (uint64_t)imageCount <= 0xFFFFFFFFull &&
                                (byteCount == 0 || (uint64_t)byteCount == expectedImage * (uint64_t)imageCount);
        // A record with no size and no bytes is an empty texture, so it is not reported.
        if (!consistent && (width != 0 || height != 0 || byteCount != 0))
        {
            char message[200];
            snprintf(message, sizeof(message), "Texture2D data is damaged: %dx%d, format %d, %d mip levels, %d images, image size %d, %d bytes",
                     width, height, format, mipCount, imageCount, imageSize, byteCount);
            ErrorStringObject(message, GetInstanceID());
        }
        // Sizes go back to zero together, so the block, the members and the device size agree on
        // an empty texture.
        if (!consistent)
        {
            width = height = imageSize = imageCount = 0;
            mipCount = 1;
        }

        m_Width = width;
        m_Height = height;
        m_TextureFormat = format;
        m_MipCount = mipCount;
        // The old pixels and device copy go only now that the new record has been judged.
        ReleaseTextureData();
        UnloadFromGfxDevice(false);
        // Pixel memory only for bytes that are really in the file (their count was checked
        // against the bytes left); a texture streamed from a resource file keeps sizes only.
        const bool allocate = consistent && byteCount != 0;
        m_TexData = ORVAN_NEW(SharedTextureData, PixelLabel(GetMemoryLabel()))(PixelLabel(GetMemoryLabel()), width, height, format, (uint32_t)imageSize,
                                                                             imageCount, mipCount, allocate ? (SharedTextureData::kAllocate | 1) : 0);
        UpdateDeviceSize(mipCount > 1);
        // Bytes whose memory could not be had are skipped: the texture keeps its sizes only.
        uint8_t* pixels = allocate && m_TexData->HasData() ? m_TexData->GetData() : nullptr;
        if (allocate && !pixels)
            LogPixelMemoryRefused(GetInstanceID(), width, height, (uint64_t)byteCount);
        // The byte count of the file is passed even when pixels is null, so the read position
        // still ends up behind the image data, where m_StreamData begins. With a count of 0 the
        // bytes of a damaged record would be taken for the next field.
        transfer.TransferTypelessData(allocate ? byteCount : (consistent ? 0 : byteCount), pixels);
        if constexpr (TransferFunction::kIsSwapping)
        {
            // Swapping needs the format and the final bytes, so it runs after the read and not
            // inside it.
            if (pixels)
                SwapPixelBytes(pixels, (size_t)byteCount, format);
        }
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
    else
    {
        // Sizes are written from the block. A texture without one writes 0x0, format 0, one level
        // and no images, which the reading branch takes as an empty texture without an error.
        int32_t width = m_TexData ? m_TexData->GetWidth() : 0;
        int32_t height = m_TexData ? m_TexData->GetHeight() : 0;
        int32_t imageSize = m_TexData ? (int32_t)m_TexData->GetImageSize() : 0;
        int32_t format = m_TexData ? m_TexData->GetFormat() : 0;
        int32_t mipCount = m_TexData ? m_TexData->GetMipCount() : 1;
        int32_t imageCount = m_TexData ? m_TexData->GetImageCount() : 0;
        transfer.Transfer(width, "m_Width", 0x10);
        transfer.Transfer(height, "m_Height", 0x10);
        transfer.Transfer(imageSize, "m_CompleteImageSize", 0x10);
        transfer.Transfer(format, "m_TextureFormat", 0x1);
        transfer.Transfer(mipCount, "m_MipCount", 0x10);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 0x10);
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", 0x10);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", 0x1);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        // A block of sizes only writes a byte count of 0 next to its real image size, which the
        // reader accepts for streamed textures.
        int32_t byteCount = m_TexData && m_TexData->HasData() ? (int32_t)((uint64_t)imageSize * (uint64_t)imageCount) : 0;
        transfer.TransferTypelessDataHeader(byteCount, "image data", 0x1);
        transfer.TransferTypelessData(byteCount, m_TexData && m_TexData->HasData() ? m_TexData->GetData() : nullptr);
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
}

ORVAN_IMPLEMENT_SERIALIZE(Texture2D)

// ---------------------------------------------------------------- pixel access

bool Texture2D::CheckPixelAccess() const
{
    char message[400];
    if (m_TexData && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
        return true;
    if (m_TexData)
        snprintf(message, sizeof(message), "Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(), m_TexData->GetHeight());
    else if (m_IsReadable)
        snprintf(message, sizeof(message), "Texture '%s' has no data", GetName());
    else
        snprintf(message, sizeof(message),
                 "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the "
                 "Texture Import Settings.",
                 GetName());
    // Logged once, since scripts may call pixel methods for every pixel in every frame.
    LogOnce(message, GetInstanceID());
    return false;
}

bool Texture2D::GetImageReference(ImageView* image, int imageIndex, int mip)
{
    if (!m_TexData)
        return false;
    // The view can be written through, so the block is made private before its address is taken.
    // The view stays valid until the block is replaced, for example by InitTexture or a later
    // unshare.
    UnshareTextureData();
    const int format = m_TexData->GetFormat();
    // Compressed formats have no rows of single pixels to point at. The mip limit is the number of
    // levels stored, which can be lower than the block's own mip count.
    if (!m_TexData->HasData() || IsAnyCompressedTextureFormat(format) || imageIndex < 0 || imageIndex >= m_TexData->GetImageCount() || mip < 0 ||
        mip >= StoredLevels(*m_TexData))
        return false;
    const int w = std::max(m_TexData->GetWidth() >> mip, 1), h = std::max(m_TexData->GetHeight() >> mip, 1);
    *image = ImageView(w, h, GetRowBytesFromWidthAndFormat(w, format), format, m_TexData->GetImageData(imageIndex, mip));
    return image->IsValid();
}

namespace
{
    void LogUndefinedImage(const char* operation, int imageCount, int instanceID)
    {
        char message[200];
        snprintf(message, sizeof(message), "%s called on an undefined image (valid values are 0 - %d", operation, imageCount - 1);
        ErrorStringObject(message, instanceID);
    }
}

void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color)
{
    if (!CheckPixelAccess())
        return;
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogUndefinedImage("SetPixel", m_TexData->GetImageCount(), GetInstanceID());
        return;
    }
    // Writes to level 0 of the CPU block. The device and the lower levels follow when Apply is
    // called.
    ImageView view;
    if (GetImageReference(&view, imageIndex, 0))
        SetImagePixel(view, x, y, m_TextureSettings.m_WrapMode == kTexWrapClamp, color);
    else if (IsAnyCompressedTextureFormat(GetCurrentFormat()))
        ErrorStringObject(kPixelWriteFormatRefused, GetInstanceID());
    else
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
}

void Texture2D::SetPixels(int x, int y, int width, int height, size_t colorCount, const ColorRGBAf* colors, int mip, int imageIndex)
{
    // An empty rectangle succeeds quietly, even on a texture whose pixels are not accessible.
    if (width == 0 || height == 0)
        return;
    if (!CheckPixelAccess())
        return;
    // Both limits matter: the mip count may include a level that exists only at the device size
    // and has no bytes here.
    if (mip < 0 || mip >= m_TexData->GetMipCount() || mip >= StoredLevels(*m_TexData))
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogUndefinedImage("SetPixels", m_TexData->GetImageCount(), GetInstanceID());
        return;
    }
    // Has to precede GetImageData below, or the pointer would lead into the block that is still
    // shared.
    UnshareTextureData();
    const int w = std::max(m_Width >> mip, 1), h = std::max(m_Height >> mip, 1);
    ::SetPixels(m_TexData->GetImageData(imageIndex, mip), w, h, m_TexData->GetFormat(), x, y, width, height, colorCount, colors, GetInstanceID());
}

// Reads level 0 and returns white when the pixels or the image index are not available. Reading
// does not unshare the block, since nothing is changed.
ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y)
{
    if (!CheckPixelAccess())
        return ColorRGBAf(1, 1, 1, 1);
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogUndefinedImage("GetPixel", m_TexData->GetImageCount(), GetInstanceID());
        return ColorRGBAf(1, 1, 1, 1);
    }
    return ::GetPixel(m_TexData->GetImageData(imageIndex, 0), m_Width, m_Height, m_TexData->GetFormat(),
                      m_TextureSettings.m_WrapMode == kTexWrapClamp, x, y, GetInstanceID());
}

ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v)
{
    if (!CheckPixelAccess())
        return ColorRGBAf(1, 1, 1, 1);
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogUndefinedImage("GetPixelBilinear", m_TexData->GetImageCount(), GetInstanceID());
        return ColorRGBAf(1, 1, 1, 1);
    }
    // Takes u and v in place of pixel coordinates and samples level 0; clamping follows the wrap
    // mode, as in GetPixel.
    return ::GetPixelBilinear(m_TexData->GetImageData(imageIndex, 0), m_Width, m_Height, m_TexData->GetFormat(),
                              m_TextureSettings.m_WrapMode == kTexWrapClamp, u, v, GetInstanceID());
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colors, int imageIndex)
{
    // An empty rectangle counts as success with nothing written to colors.
    if (width == 0 || height == 0)
        return true;
    if (!CheckPixelAccess())
        return false;
    if (mip < 0 || mip >= m_TexData->GetMipCount() || mip >= StoredLevels(*m_TexData))
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogUndefinedImage("GetPixels", m_TexData->GetImageCount(), GetInstanceID());
        return false;
    }
    const int w = std::max(m_Width >> mip, 1), h = std::max(m_Height >> mip, 1);
    return ::GetPixels(m_TexData->GetImageData(imageIndex, mip), w, h, m_TexData->GetFormat(), x, y, width, height, colors, GetInstanceID());
}

// Follows the same checks as GetPixels but delivers 8-bit colours. Width and height are not
// clipped here; the rectangle goes to the free function as given.
bool Texture2D::GetPixels32Rect(int x, int y, int width, int height, int mip, ColorRGBA32* colors, int imageIndex)
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckPixelAccess())
        return false;
    if (mip < 0 || mip >= m_TexData->GetMipCount() || mip >= StoredLevels(*m_TexData))
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogUndefinedImage("GetPixels", m_TexData->GetImageCount(), GetInstanceID());
        return false;
    }
    const int w = std::max(m_Width >> mip, 1), h = std::max(m_Height >> mip, 1);
    return ::GetPixels32(m_TexData->GetImageData(imageIndex, mip), w, h, m_TexData->GetFormat(), x, y, width, height, colors, GetInstanceID());
}

// Fills the buffer with a whole level of image 0 as RGBA32. bufferSize counts pixels, not bytes.
// Uncompressed formats are converted through a view of the level, compressed ones are decompressed
// into the buffer.
bool Texture2D::GetPixels32(int mip, ColorRGBA32* buffer, size_t bufferSize)
{
    if (!m_TexData)
        return false;
    char message[200];
    if (m_Width == 0 || m_Height == 0)
    {
        snprintf(message, sizeof(message), "GetPixels32 called on a degenerate image (dimensions %dx%d)", m_Width, m_Height);
        ErrorStringObject(message, GetInstanceID());
        return false;
    }
    ImageView level;
    if (GetImageReference(&level, 0, mip))
    {
        if (bufferSize < (size_t)level.GetWidth() * level.GetHeight())
        {
            snprintf(message, sizeof(message), "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", (int)bufferSize,
                     level.GetWidth(), level.GetHeight());
            ErrorString(message);
            return false;
        }
        // Wraps the caller's buffer in a view with rows of width * 4 bytes, so the blit converts
        // the format and writes straight into it.
        ImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, buffer).BlitImage(level, kImageBlitCopy);
        return true;
    }
    const int format = GetCurrentFormat();
    if (!IsAnyCompressedTextureFormat(format) || !m_TexData->HasData() || mip < 0 || mip >= StoredLevels(*m_TexData))
        return false;
    // Small levels of a compressed texture still take a whole block. With a minimum of 4, mip 3 of
    // a 16x16 texture is 2x2 but is delivered as 4x4, so the buffer must hold 16 pixels.
    const int minimum = GetMinimumTextureMipSize(format);
    const int w = std::max(std::max(m_Width >> mip, 1), minimum), h = std::max(std::max(m_Height >> mip, 1), minimum);
    if (bufferSize < (size_t)w * h)
    {
        snprintf(message, sizeof(message), "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", (int)bufferSize, w, h);
        ErrorString(message);
        return false;
    }
    const uint8_t* source = m_TexData->GetImageData(0, mip);
    // Bytes from the start of this level to the end of the image, which bounds what the
    // decompressor may read.
    const uint64_t available = m_TexData->GetImageSize() - CalculateMipMapOffset(m_Width, m_Height, format, mip);
    if (w % minimum == 0 && h % minimum == 0)
        return DecompressImage(format, w, h, available, source, w, h, reinterpret_cast<uint8_t*>(buffer));
    // A side that is not a multiple of the block is decompressed at the rounded size first. With a
    // minimum of 4, a 6x6 level goes through an 8x8 buffer, and 6x6 pixels are copied out.
    const int rw = (w + minimum - 1) / minimum * minimum, rh = (h + minimum - 1) / minimum * minimum;
    ImageBuffer temp(rw, rh, kTexFormatRGBA32);
    if (!temp.IsValid() || !DecompressImage(format, rw, rh, available, source, rw, rh, temp.GetPixels()))
        return false;
    ImageView(w, h, w * 4, kTexFormatRGBA32, buffer).BlitImage(temp, kImageBlitCopy);
    return true;
}

void Texture2D::CopyPixels32(int mip, ColorRGBA32* buffer, size_t colorCount)
{
    ImageView level;
    // The count must match the level exactly; otherwise, or for a compressed format, the buffer is
    // left unchanged without a message.
    if (GetImageReference(&level, 0, mip) && colorCount == (size_t)level.GetWidth() * level.GetHeight())
        ImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, buffer).BlitImage(level, kImageBlitCopy);
}

// Copies one image into a target of any size, starting from the fitting mip level if matchMipLevel
// is set and from level 0 otherwise. Compressed sources are decompressed into a temporary buffer
// first. imageStart must point to level 0, since level offsets are added here.
bool ExtractImageFromLevels(ImageView& image, int blitMode, bool matchMipLevel, const uint8_t* imageStart, int width, int height, int format,
                            int levels, uint32_t imageSize)
{
    int level = 0;
    if (matchMipLevel)
    {
        // Rounds up: 100 gives 7, the same as 128. A texture enlarged from 100 to 128 therefore
        // still matches its own level 0.
        auto log2 = [](int v) {
            int n = 0;
            while ((1 << n) < v)
                ++n;
            return n;
        };
        // The larger difference of the two sides wins. A 256x256 source and a 64x64 target give 8
        // - 6 = 2, so level 2, which is 64x64, is used. A target larger than the source would give
        // a negative level and is clamped to 0.
        level = std::max(log2(width) - log2(image.GetWidth()), log2(height) - log2(image.GetHeight()));
        level = std::clamp(level, 0, std::max(levels, 1) - 1);
    }
    const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
    const uint32_t offset = CalculateMipMapOffset(width, height, format, level);
    uint8_t* pixels = const_cast<uint8_t*>(imageStart) + offset;
    if (IsAnyCompressedTextureFormat(format))
    {
        // Blocks cover 4x4 pixels, so a level of 6x6 needs room for 8x8. The blit below takes just
        // the w x h part, without the filler pixels.
        const int rw = (w + 3) & ~3, rh = (h + 3) & ~3;
        ImageBuffer temp(rw, rh, kTexFormatRGBA32);
        if (!temp.IsValid())
            return false;
        DecompressImage(format, w, h, imageSize - offset, pixels, rw, rh, temp.GetPixels());
        image.BlitImage(temp.GetSubImage(0, 0, w, h), blitMode);
    }
    else
        image.BlitImage(ImageView(w, h, GetRowBytesFromWidthAndFormat(w, format), format, pixels), blitMode);
    // A plain copy leaves the area beyond the level unset. Repeating the last row and column there
    // keeps filtering at the border from mixing in foreign colours.
    if (blitMode == kImageBlitCopy && (image.GetWidth() > w || image.GetHeight() > h))
        PadImageByEdgeReplication(image, std::min(w, image.GetWidth()), std::min(h, image.GetHeight()));
    return true;
}

// Fills the enlarged copies for the device, level by level and image by image. scaled is stretched
// over the whole device size; padded keeps the original pixels unscaled. scaled may be null, as in
// usage mode 6, while padded must be given. Both buffers must have room for imageCount full
// chains.
void BuildDeviceCopies(const uint8_t* source, int width, int height, int format, int sourceLevels, int imageCount, uint32_t imageSize,
                       int deviceWidth, int deviceHeight, int deviceLevels, uint8_t* scaled, int scaledFormat, uint8_t* padded)
{
    // The two copies can differ in format, so each has its own stride from one image to the next.
    const uint32_t scaledImage = ChainSize(deviceWidth, deviceHeight, scaledFormat, deviceLevels);
    const uint32_t paddedImage = ChainSize(deviceWidth, deviceHeight, format, deviceLevels);
    const bool compressed = IsAnyCompressedTextureFormat(format);
    for (int image = 0; image < imageCount; ++image)
    {
        const uint8_t* src = source + (size_t)image * imageSize;
        for (int mip = 0; mip < deviceLevels; ++mip)
        {
            const int mw = std::max(deviceWidth >> mip, 1), mh = std::max(deviceHeight >> mip, 1);
            if (scaled)
            {
                ImageView view(mw, mh, GetRowBytesFromWidthAndFormat(mw, scaledFormat), scaledFormat,
                               scaled + (size_t)image * scaledImage + CalculateMipMapOffset(deviceWidth, deviceHeight, scaledFormat, mip));
                // The level is chosen by size, so lower levels of the copy come from the source's
                // own mips and not from repeated scaling of level 0.
                ExtractImageFromLevels(view, kImageBlitBilinear, true, src, width, height, format, sourceLevels, imageSize);
            }
            uint8_t* pad = padded + (size_t)image * paddedImage + CalculateMipMapOffset(deviceWidth, deviceHeight, format, mip);
            if (compressed)
            {
                // Blocks of the matching source level go to the top-left corner.
                const int sourceLevel = std::min(mip, sourceLevels - 1);
                CopyImageBlocks(format, src + CalculateMipMapOffset(width, height, format, sourceLevel), std::max(width >> sourceLevel, 1),
                                std::max(height >> sourceLevel, 1), pad, mw, mh, true);
            }
            else
            {
                ImageView view(mw, mh, GetRowBytesFromWidthAndFormat(mw, format), format, pad);
                ExtractImageFromLevels(view, kImageBlitCopy, true, src, width, height, format, sourceLevels, imageSize);
            }
        }
    }
}

bool Texture2D::ExtractImage(ImageView& image, int blitMode, bool matchMipLevel, int imageIndex) const
{
    if (!m_TexData || !m_TexData->HasData() || imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    // The address of level 0 is passed along with the stored level count, so the helper can pick a
    // level itself. The const_cast is needed to call GetImageData; the block is only read.
    return ExtractImageFromLevels(image, blitMode, matchMipLevel, const_cast<SharedTextureData*>(m_TexData)->GetImageData(imageIndex, 0), m_Width,
                                  m_Height, m_TexData->GetFormat(), StoredLevels(*m_TexData), m_TexData->GetImageSize());
}

// ---------------------------------------------------------------- whole-texture operations

void Texture2D::ReadPixels(int imageIndex, int srcX, int srcY, int width, int height, int destX, int destY, bool flipVertically,
                           bool recalculateMipMaps)
{
    const int id = GetInstanceID();
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        ErrorStringObject("Trying to read pixels out of bounds", id);
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", id);
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const GfxRenderSurface* active = device.GetActiveRenderColorSurface(0);   // none: the back buffer
    // This is reported but does not stop the call; the read goes on.
    if (!device.IsInsideFrame() && (!active || active->backBuffer))
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.", id);
    const int imageCount = GetImageCount();
    if (imageIndex < 0 || imageIndex >= imageCount)
    {
        char message[200];
        snprintf(message, sizeof(message), "ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, imageCount - 1);
        ErrorStringObject(message, id);
        return;
    }
    const int format = GetCurrentFormat();
    const int renderer = device.GetRenderer();
    // Alpha8 is accepted as a target on the OpenGL ES and Metal renderers alone.
    const bool alphaAllowed = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererMetal;
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32 && format != kTexFormatARGBFloat && format != kTexFormatRGBAHalf &&
        format != kTexFormatRGBAFloat && !(format == kTexFormatAlpha8 && alphaAllowed))
    {
        ErrorStringObject("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat, ARGBFloat or RGBAHalf", id);
        return;
    }
    ImageView view;
    // Also makes the block private, so the readback below does not write into memory an upload may
    // be using.
    if (!GetImageReference(&view, imageIndex, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", id);
        return;
    }
    // The part left of the source is cut off: srcX -10 with width 100 becomes srcX 0 with width
    // 90. The same follows for srcY and height.
    if (srcX < 0)
    {
        width += srcX;
        srcX = 0;
    }
    if (srcY < 0)
    {
        height += srcY;
        srcY = 0;
    }
    // Clips to the texture, so that the readback stays inside the view. In a 256 wide texture with
    // destX 200, at most 56 columns are read. A rectangle that ends up empty returns quietly.
    width = std::min(width, GetDataWidth() - destX);
    height = std::min(height, GetDataHeight() - destY);
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(&view, srcX, srcY, width, height, destX, destY);
    // Turns over just the rectangle that was read, leaving the surrounding pixels in place.
    if (flipVertically)
        view.GetSubImage(destX, destY, width, height).FlipImageY();
    if (recalculateMipMaps && ((m_CreationFlags & kMipmapMask) || HasMipMap()))
        RebuildMipMap();
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Marking comes before the upload, because UploadTexture drops the CPU block at its end when
    // the texture is not readable.
    if (makeNoLongerReadable)
        MarkNonReadable();
    // Mips of compressed textures cannot be rebuilt, so those are uploaded with the levels they
    // have, without the error RebuildMipMap would log.
    if (IsAnyCompressedTextureFormat(GetCurrentFormat()) || !updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataWithMipMaps();
}

bool Texture2D::Resize(int width, int height, int format, bool hasMipMap)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsAnyCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // Old pixels are not carried over: the new block starts with the 0xCD fill and has a single
    // image. InitTexture also drops the device copy, so Apply is needed before the new size can be
    // drawn.
    return InitTexture(width, height, format, hasMipMap ? kMipmapMask : 0, 1, -1);
}

void Texture2D::Compress(bool highQuality)
{
    (void)highQuality;   // no compressor: a readable texture keeps its format and pixels
    if (m_IsReadable)
        return;
    char message[300];
    snprintf(message, sizeof(message),
             "Texture '%s' is not readable, Compress will not work. You can make the texture readable in the Texture Import Settings.", GetName());
    ErrorStringObject(message, GetInstanceID());
}

bool Texture2D::EncodeToImage(dynamic_array<uint8_t>& bytes, int kind, int quality)
{
    // GetImageReference would refuse a compressed format as well; testing it first gives the
    // caller the more exact message.
    if (IsAnyCompressedTextureFormat(GetCurrentFormat()))
    {
        ErrorStringObject(kPixelWriteFormatRefused, GetInstanceID());
        return false;
    }
    ImageView view;
    if (!GetImageReference(&view, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    // kind 0 writes PNG and any other value JPG; quality matters for JPG alone.
    const bool ok = kind == 0 ? EncodeImageToPNG(view, bytes) : EncodeImageToJPG(view, bytes, quality);
    if (!ok)
        ErrorString(kind == 0 ? "Failed to encode to PNG" : "Failed to encode to JPG");
    return ok;
}

bool Texture2D::LoadRawTextureData(const uint8_t* bytes, size_t length)
{
    if (!m_TexData)
        return true;
    const size_t imageBytes = (size_t)m_TexData->GetImageSize() * (size_t)m_TexData->GetImageCount();
    // The data must cover the images with their mip levels, in the order of the block. Surplus
    // bytes are ignored, and with too few nothing is changed.
    if (length < imageBytes)
        return false;
    UnshareTextureData();
    // Changes the CPU block only; an upload has to follow.
    if (m_TexData->HasData())
        memcpy(m_TexData->GetData(), bytes, imageBytes);
    return true;
}

// ---------------------------------------------------------------- image files

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable, bool* decodedOut)
{
    if (decodedOut)
        *decodedOut = false;
    texture.UnshareTextureData();
    const bool useCompression = compress && IsGfxDevice() && GetGfxDeviceCaps().supportsTextureFormat[kTexFormatDXT5];
    // A texture that had mips keeps having them after its size changes.
    const bool mips = (texture.GetCreationFlags() & Texture2D::kMipmapMask) ? true : texture.HasMipMap();
    bool decoded = false;
    const ImageFileType type = GetImageFileType(bytes, length);
    if (type != kImageFileUnknown)
    {
        MemoryImageSource source = {bytes, length, 0};
        PngDecoder png;
        JpegDecoder jpeg;
        // Both decoders exist on the stack and the reference selects one. The source must outlive
        // the decoding too, as the decoder reads through its address.
        ImageDecoder& decoder = type == kImageFilePNG ? static_cast<ImageDecoder&>(png) : static_cast<ImageDecoder&>(jpeg);
        const int wanted = useCompression ? kTexFormatDXT5 : GetDefaultDecodeFormat(type);
        // Sizes come from the bytes, which may be a download: an image larger than the device
        // takes, or than the bytes could hold, gets no pixel memory, and neither does one whose
        // memory cannot be had; each shows the placeholder.
        const int maxSide = std::min(IsGfxDevice() ? GetGfxDeviceCaps().maxTextureSize : Texture2D::kMaxTextureSide, Texture2D::kMaxTextureSide);
        bool ready = decoder.Open(&MemoryImageSource::Read, &source);
        const int w = decoder.GetWidth(), h = decoder.GetHeight();
        if (ready && (w > maxSide || h > maxSide))
        {
            ErrorStringObject("Texture has out of range width / height", texture.GetInstanceID());
            ready = false;
        }
        // Asked before any pixel memory is taken, so a small file that claims a huge size does not
        // cause a huge allocation.
        ready = ready && decoder.CouldBeHeldIn(length);
        if (ready)
        {
            SharedTextureData* data = texture.GetSharedTextureData();
            // A block of the right size and format is written over in place. Otherwise InitTexture
            // makes a new one without the fill, since decoding writes level 0 anyway.
            if (!(data && data->GetWidth() == w && data->GetHeight() == h && data->GetFormat() == wanted && data->HasData()))
                ready = texture.InitTexture(w, h, wanted, (mips ? Texture2D::kMipmapMask : 0) | Texture2D::kNoFillFlag, 1, -1);
        }
        if (ready)
        {
            // Covers the case in which the existing block is kept, as decoding writes directly
            // into it.
            texture.UnshareTextureData();
            if (!useCompression)
            {
                ImageView level;
                decoded = texture.GetImageReference(&level, 0, 0) &&
                          decoder.Decode(level.GetPixels(), level.GetRowBytes(), kImageDecodeBottomUp, wanted);
            }
            else
            {
                // Nothing compresses after decoding: the scratch decode is checked and dropped.
                const uint64_t scratch = mips ? CalculateImageMipMapSize64(w, h, kTexFormatRGBA32, CalculateMipMapCount(w, h, 1))
                                              : CalculateImageSize64(w, h, kTexFormatRGBA32);
                if (scratch < 0xFFFFFFFFull)
                {
                    ImageBuffer rgba(w, h, kTexFormatRGBA32);
                    decoded = rgba.IsValid() && decoder.Decode(rgba.GetPixels(), rgba.GetRowBytes(), kImageDecodeBottomUp, kTexFormatRGBA32);
                }
            }
        }
    }
    if (decodedOut)
        *decodedOut = decoded;
    if (!decoded)
    {
        // The placeholder texture is 8x8 RGB24 without mips, whatever the texture was before. The
        // call fails here if even that block cannot be made.
        if (!texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, -1))
            return false;
        ImageView target;
        if (texture.GetImageReference(&target, 0, 0))
            target.BlitImage(GetImagePlaceholder(), kImageBlitCopy);
    }
    const int format = texture.GetCurrentFormat();
    // A texture in a DXT format returns false and is not marked, also when decodedOut says the
    // bytes were decoded. LoadImage then skips its upload.
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return false;
    if (markNonReadable)
        texture.MarkNonReadable();
    return true;
}

namespace
{
bool s_ScreenReadAllowed = true;
}
bool IsScreenReadAllowed() { return s_ScreenReadAllowed; }
void SetScreenReadAllowed(bool allowed) { s_ScreenReadAllowed = allowed; }

bool LoadImage(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable, bool* decoded)
{
    if (!LoadImageIntoTexture(texture, bytes, length, compress, markNonReadable, decoded))
        return false;
    // Runs after the texture may have been marked, so that the upload also releases the CPU block
    // if markNonReadable was set.
    texture.UpdateImageDataWithMipMaps();
    return true;
}

// Returns a new texture that belongs to the caller, or null. Undecodable bytes still give a
// texture, showing the placeholder. It is not uploaded yet, so the caller has to do that.
Texture2D* CreateTextureFromImageBytes(const uint8_t* bytes, size_t length, bool markNonReadable)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture)
        return nullptr;
    const bool compress = false;   // the default format of a new texture is not a DXT one
    if (!LoadImageIntoTexture(*texture, bytes, length, compress, markNonReadable))
    {
        // The object was created here and nobody else has it, so it is destroyed before returning
        // null.
        DestroyObject(texture);
        return nullptr;
    }
    return texture;
}

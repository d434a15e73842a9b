#pragma once
// PNG and JPEG through libpng and libjpeg-turbo, reading from and writing to caller functions.
#include <cstddef>
#include <cstdint>

// Returns the bytes delivered (fewer at the end of the data).
typedef size_t (*ImageReadFunction)(void* userData, void* buffer, size_t size);
typedef void (*ImageWriteFunction)(void* userData, const void* bytes, size_t size);

enum ImageDecodeFlags
{
    kImageDecodeBottomUp = 1   // destination row 0 receives the last image row
};

// Images larger than this on either side, or with more texels than kMaxDecodedImageTexels,
// are refused before anything is allocated.
constexpr int kMaxDecodedImageSide = 16384;
constexpr uint64_t kMaxDecodedImageTexels = 16384ull * 16384ull;

class ImageDecoder
{
public:
    virtual ~ImageDecoder() = default;
    bool Open(ImageReadFunction read, void* userData);
    // Writes width x height pixels with the given row pitch in one of the accepted layouts.
    virtual bool Decode(void* destination, int rowBytes, int flags, int format) = 0;

    bool IsFailed() const { return m_Failed; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // The library's last error text, empty when none.
    const char* GetError() const { return m_Error; }
    // Whether `length` encoded bytes can hold an image of the opened size at all. Neither format
    // packs more than kMaxTexelsPerEncodedByte texels into a byte: deflate expands a byte to at
    // most 1032 and a PNG texel takes at least a bit; a Huffman-coded JPEG spends at least a bit
    // on every 8 x 8 block of each component, sampled at no less than a sixteenth. Arithmetic
    // coding has no such limit. A cut file that claims a huge size fails this before any pixel
    // memory is taken.
    bool CouldBeHeldIn(size_t length) const;
    static constexpr uint64_t kMaxTexelsPerEncodedByte = 1032 * 8;

protected:
    virtual bool ReadHeader() = 0;
    void Fail(const char* message);

    bool m_Failed = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    ImageReadFunction m_Read = nullptr;
    void* m_UserData = nullptr;
    void* m_State[2] = {nullptr, nullptr};
    char m_Error[200] = {};
    bool m_SizeBoundedByLength = true;

    friend struct ImageDecoderAccess;
};

class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    bool Decode(void* destination, int rowBytes, int flags, int format) override;
    // Damaged chunk checksums fail the decode when set.
    void SetStrictCRC(bool strict) { m_StrictCRC = strict; }

protected:
    bool ReadHeader() override;

private:
    void FreeState();
    bool m_StrictCRC = false;
};

class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    bool Decode(void* destination, int rowBytes, int flags, int format) override;

protected:
    bool ReadHeader() override;

private:
    void FreeState();
};

// Formats RGB24 (RGB) or anything else (RGBA, 4 bytes); rows from the last buffer row to the first.
bool EncodePNG(const void* pixels, int width, int height, int rowBytes, int format, void* userData, ImageWriteFunction write);
// Three 8-bit components per pixel; rows from the last buffer row to the first.
bool EncodeJPG(const void* pixels, int width, int height, int rowBytes, int quality, void* userData, ImageWriteFunction write);

// A reader over bytes in memory: each read copies min(requested, remaining) and advances.
struct MemoryImageSource
{
    const uint8_t* data;
    size_t size;
    size_t position;
    static size_t Read(void* userData, void* buffer, size_t size);
};

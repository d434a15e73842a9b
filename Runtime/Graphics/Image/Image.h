#pragma once
// CPU pixels: a non-owning view {format, size, row pitch, pixels} and a buffer that owns them.
#include <cstdint>

struct ColorRGBA32;

enum ImageBlitMode
{
    kImageBlitCopy = 0,       // overlapping region, no scaling
    kImageBlitPoint = 1,
    kImageBlitBilinear = 2,
    kImageBlitHighQuality = 3 // stb_image_resize
};

// Formats with per-pixel access.
bool HasPixelAccess(int format);

class ImageView
{
public:
    ImageView() = default;
    ImageView(int width, int height, int rowBytes, int format, void* pixels);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetPixels() const { return m_Pixels; }
    uint8_t* GetRow(int y) const { return m_Pixels + (int64_t)y * m_RowBytes; }
    bool IsValid() const { return m_Pixels != nullptr; }

    void BlitImage(const ImageView& source, int mode = kImageBlitCopy);
    // Colour as four bytes R, G, B, A; mask bit 1 colour channels, bit 2 alpha.
    void ClearImage(const ColorRGBA32& color, int mask = 3);
    void FlipImageY();
    ImageView GetSubImage(int x, int y, int width, int height) const;

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Pixels = nullptr;
};

class ImageBuffer : public ImageView
{
public:
    ImageBuffer() = default;
    ImageBuffer(int width, int height, int format);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    void SetSize(int width, int height, int format, bool exact = false);
    void Assign(const ImageView& source, bool exact = false);
    void ConvertFrom(const ImageView& source, int width, int height, int format, int mode);
    void Convert(int width, int height, int format, int mode);
    void Free();

private:
    static uint8_t* Allocate(int rowBytes, int height);
    int64_t m_AllocatedSize = 0;
};

// The engine's blit entry points (the view methods call these).
void BlitImage(const ImageView& source, const ImageView& destination, int mode);
void BlitImageAt(const ImageView& source, const ImageView& destination, int x, int y);
// Flags: bit 0 red, green and blue; bit 1 alpha.
void ClearImage(const ImageView& image, const ColorRGBA32& color, int flags);
void FlipImageY(const ImageView& image);
// stb_image_resize; false when no work format fits the pair.
bool ResizeImage(const ImageView& source, const ImageView& destination);

void CreateMipMap(uint8_t* pixels, int width, int height, int depth, int format);
void UnpackNormalMap(const ImageView& image);
void PadImageByEdgeReplication(const ImageView& image, int validWidth, int validHeight);

// Scaling positions of one axis (16.16 fixed point), exposed for the tests of the sample grid.
struct ScaleStep
{
    uint32_t start;
    int32_t step;
};
ScaleStep ComputeScaleStep(int sourceSize, int destinationSize, int mode);

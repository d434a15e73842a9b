#pragma once
// Textures that keep their pixels in one plain buffer of their own: a stack of 2D layers
// (Texture2DArray, each layer with its mip chain) and a volume (Texture3D, each level slice
// after slice).
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Graphics/Texture/Texture.h"

#include <algorithm>

// Shared by both: sizes, format, the buffer and the upload state.
class BufferTexture : public Texture
{
public:
    typedef Texture Super;

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetElementCount() const override { return m_Depth; }
    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return m_Format; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void MarkNonReadable()
    {
        m_IsReadable = false;
        m_PixelsReleased = true;
    }
    bool IsUploaded() const { return m_Uploaded; }
    uint8_t* GetPixelData() { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint32_t GetDataSize() const { return m_DataSize; }
    size_t GetRuntimeMemorySize() const override { return m_DataSize; }

    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool CanReloadToGfxDevice() const override { return !m_Data.empty() || CanReloadFromDisk(); }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    virtual void Upload(bool recreate) = 0;

protected:
    // The stored size fields both layouts begin with; mip count and byte count follow in each
    // layout's own place.
    struct Shape
    {
        int32_t width, height, depth, format, mipCount;
        uint32_t dataSize;
    };
    Shape GetShape() const { return Shape{m_Width, m_Height, m_Depth, m_Format, m_MipCount, m_DataSize}; }
    static bool IsSaneShape(const Shape& shape, int maxSide, int maxMips);
    template <class TransferFunction>
    void TransferShape(TransferFunction& transfer, Shape& shape)
    {
        transfer.Transfer(shape.width, "m_Width", 0x10);
        transfer.Transfer(shape.height, "m_Height", 0x10);
        transfer.Transfer(shape.depth, "m_Depth", 0x10);
        transfer.Transfer(shape.format, "m_Format");
    }
    // "image data": reading fills `incoming` (the stored bytes plus spareBytes unfilled) and
    // answers the stored count; writing stores the buffer's m_DataSize bytes.
    template <class TransferFunction>
    size_t TransferImageData(TransferFunction& transfer, dynamic_array<uint8_t>* incoming, size_t spareBytes)
    {
        int32_t byteCount = (int32_t)m_DataSize;
        transfer.TransferTypelessDataHeader(byteCount, "image data", 0x1);
        if (incoming)
        {
            const size_t count = (size_t)std::max(byteCount, 0);
            incoming->resize_uninitialized(count + spareBytes);
            transfer.TransferTypelessData(byteCount, incoming->data());
            return count;
        }
        transfer.TransferTypelessData(byteCount, m_Data.empty() ? nullptr : m_Data.data());
        return (size_t)std::max(byteCount, 0);
    }

    BufferTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode), m_Data(kMemTexture) {}
    ~BufferTexture() override;
    void Adopt(dynamic_array<uint8_t>& data, int width, int height, int depth, int format, int mipCount, uint32_t dataSize);
    bool ExtractLevel0(ImageView& image, int blitMode, const uint8_t* pixels) const;

    int32_t m_Width = 0, m_Height = 0, m_Depth = 0, m_Format = 5;
    dynamic_array<uint8_t> m_Data;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_PixelsReleased = false;
};

class Texture2DArray : public BufferTexture
{
    ORVAN_DECLARE_OBJECT(Texture2DArray, BufferTexture)
    ORVAN_DECLARE_SERIALIZE(Texture2DArray)
public:
    bool Init(int width, int height, int depth, int format, bool mipMap);
    void Upload(bool recreate) override;
    void Apply(bool updateMipmaps);
    int GetDimension() const override { return 5; }
    uint32_t GetLayerSize() const { return m_LayerSize; }
    bool ExtractImage(ImageView& image, int blitMode, bool matchMipLevel, int imageIndex) const override;

protected:
    Texture2DArray(MemoryLabel label, ObjectCreationMode mode) : BufferTexture(label, mode) {}
    ~Texture2DArray() override = default;

private:
    uint32_t m_LayerSize = 0;
};

class Texture3D : public BufferTexture
{
    ORVAN_DECLARE_OBJECT(Texture3D, BufferTexture)
    ORVAN_DECLARE_SERIALIZE(Texture3D)
public:
    static constexpr int kMaxSide = 2048;
    bool Init(int width, int height, int depth, int format, bool mipMap);
    bool SetPixels(size_t colorCount, const ColorRGBAf* colors, int mip);
    void Upload(bool recreate) override;
    void Apply(bool updateMipmaps, bool makeNoLongerReadable = false);
    int GetDimension() const override { return 3; }
    bool ExtractImage(ImageView& image, int blitMode, bool matchMipLevel, int imageIndex) const override;

protected:
    Texture3D(MemoryLabel label, ObjectCreationMode mode) : BufferTexture(label, mode) {}
    ~Texture3D() override = default;
};

// Bytes of the first mipCount levels of a volume, all three sizes halving.
uint64_t CalculateVolumeSize(int mipCount, int width, int height, int depth, int format);

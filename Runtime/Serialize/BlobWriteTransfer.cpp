#include "Runtime/Serialize/BlobWriteTransfer.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"

BlobWriteTransfer::BlobWriteTransfer(dynamic_array<uint8_t>& image, uint32_t options) : m_Image(image), m_Options(options)
{
    // Target 9 is a 32-bit reader; the running platform has 64-bit offsets.
    m_Writer.Init(image, SwapsBytes() ? BlobWriter::kSwapByteOrder : 0u, (options & kOffsets32) ? 9 : BlobWriter::kRunningPlatform);
    m_Image.clear();
}

void BlobWriteTransfer::CheckPlace(const void* field)
{
    if ((m_Options & kOffsets32) || m_Writer.GetDepth() == 0)
        return;
    const BlobAllocation& current = m_Writer.Current();
    if (!current.source)
        return;
    const int64_t inMemory = static_cast<const uint8_t*>(field) - static_cast<const uint8_t*>(current.source);
    if (inMemory != current.writePosition)
        AssertString("BlobWriteTransfer: a field's place in the image differs from its place in memory");
}

void BlobWriteTransfer::SwapInPlace(void* bytes, size_t size)
{
    uint8_t* b = static_cast<uint8_t*>(bytes);
    for (size_t i = 0; i < size / 2; ++i)
    {
        const uint8_t t = b[i];
        b[i] = b[size - 1 - i];
        b[size - 1 - i] = t;
    }
}

void BlobWriteTransfer::ShareArray(const BlobPlacement& placement, int64_t size, int64_t alignment)
{
    const int64_t before = placement.length;   // the image's length before the array
    const uint8_t* bytes = m_Image.data();
    for (int64_t at = 0; at + size <= before; at += alignment)
    {
        // Records still open get their later fields yet: their bytes are not final.
        bool open = false;
        for (const BlobAllocation& record : m_Writer.OpenStructures())
            if (at < record.start + record.size && record.start < at + size)
            {
                open = true;
                break;
            }
        if (open || std::memcmp(bytes + at, bytes + placement.target, static_cast<size_t>(size)) != 0)
            continue;
        m_Writer.StoreOffset(placement.place, at);
        m_Writer.Truncate(before);
        return;
    }
}

void BlobWriteInt32Array(BlobWriteTransfer& transfer, const int32_t* values, uint32_t count)
{
    if (!values || count == 0)
        return;
    BlobWriter& writer = transfer.GetWriter();
    writer.PushAllocation(4 * static_cast<int64_t>(count), values, 4);
    for (uint32_t i = 0; i < count; ++i)
        transfer.WriteScalar(values[i]);
    writer.PopAllocation();
}

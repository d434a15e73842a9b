#include "Runtime/Serialize/BlobWriter.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"

namespace
{
int64_t AlignUp(int64_t value, int64_t alignment)
{
    if (alignment <= 1)
        return value;
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

void BlobWriter::Init(dynamic_array<uint8_t>& output, uint32_t options, int32_t targetPlatform)
{
    m_Output = &output;
    m_Options = options;
    m_TargetPlatform = targetPlatform;
    m_NewStructure = true;
    m_Use64BitOffsets = targetPlatform == kRunningPlatform || targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25;
    m_Swap = (options & kSwapByteOrder) != 0;
    m_Stack.clear();
}

void BlobWriter::PushAllocation(int64_t size, const void* source, int64_t alignment)
{
    const int64_t start = AlignUp(static_cast<int64_t>(m_Output->size()), alignment);
    m_Stack.push_back(BlobAllocation{start, 0, source, size});
    m_Output->resize(static_cast<size_t>(start + size), 0);
    m_NewStructure = false;
}

bool BlobWriter::WriteOffsetPointer(bool present, BlobPlacement* placement, int64_t alignment)
{
    const int64_t width = m_Use64BitOffsets ? 8 : 4;
    if (m_Stack.empty())
    {
        AssertString("BlobWriter: offset pointer written outside of a structure");
        return false;
    }
    BlobAllocation& current = m_Stack.back();
    // The pointer must lie inside its structure: writing past it would corrupt the block.
    if (current.writePosition < 0 || current.writePosition + width > current.size)
    {
        AssertString("BlobWriter: offset pointer written past the end of its structure");
        return false;
    }
    m_NewStructure = present;
    const int64_t target = AlignUp(static_cast<int64_t>(m_Output->size()), alignment);
    const int64_t place = current.start + current.writePosition;
    if (present)
        StoreOffset(place, target);
    else
        std::memset(m_Output->data() + place, 0, static_cast<size_t>(width));
    if (placement)
    {
        if (present)
            *placement = BlobPlacement{place, target, static_cast<int64_t>(m_Output->size())};
        else
            *placement = BlobPlacement{0xfffff, 0xfffff, 0xfffff};
    }
    current.writePosition += width;
    return true;
}

void BlobWriter::PopAllocation()
{
    if (!m_Stack.empty())
        m_Stack.pop_back();
}

void BlobWriter::AlignWritePosition(int64_t alignment)
{
    if (!m_Stack.empty())
        m_Stack.back().writePosition = AlignUp(m_Stack.back().writePosition, alignment);
}

void BlobWriter::SetWritePosition(int64_t position)
{
    if (!m_Stack.empty())
        m_Stack.back().writePosition = position;
}

bool BlobWriter::WriteData(const void* bytes, int64_t size, int64_t alignment)
{
    if (m_Stack.empty())
    {
        AssertString("BlobWriter: field written outside of a structure");
        return false;
    }
    BlobAllocation& current = m_Stack.back();
    const int64_t at = AlignUp(current.writePosition, alignment);
    if (at < 0 || size < 0 || at + size > current.size)
    {
        AssertString("BlobWriter: field written past the end of its structure");
        return false;
    }
    if (size)
        std::memcpy(m_Output->data() + current.start + at, bytes, static_cast<size_t>(size));
    current.writePosition = at + size;
    return true;
}

void BlobWriter::StoreOffset(int64_t place, int64_t target)
{
    const int64_t value = target - place;
    uint8_t* at = m_Output->data() + place;
    if (m_Use64BitOffsets)
    {
        const int64_t v = m_Swap ? SwapBytes(value) : value;
        std::memcpy(at, &v, 8);
    }
    else
    {
        const int32_t v32 = static_cast<int32_t>(value);
        const int32_t v = m_Swap ? SwapBytes(v32) : v32;
        std::memcpy(at, &v, 4);
    }
}

void BlobWriter::Truncate(int64_t length)
{
    if (length >= 0 && static_cast<size_t>(length) < m_Output->size())
        m_Output->resize(static_cast<size_t>(length));
}

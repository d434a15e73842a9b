/*
 * Implements a shared string whose buffer is either an entry of the common string table or a
 * counted heap block. m_Buffer points at the characters in both cases, and owns_heap_block tells
 * them apart; the header in front exists only for heap blocks, so that test must come before
 * HeaderOf. Copies share the block, and release drops one reference.
 */
#include "Runtime/Objects/ConstantString.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Serialize/CommonTypeTreeStrings.h"

namespace
{
struct HeapHeader
{
    std::atomic<int32_t> refCount;
    int32_t label;
};
static_assert(sizeof(HeapHeader) == 8);

HeapHeader* HeaderOf(const char* buffer)
{
    return reinterpret_cast<HeapHeader*>(const_cast<char*>(buffer) - sizeof(HeapHeader));
}
} // namespace

ConstantString::ConstantString() : m_Buffer(GetCommonEmptyString())
{
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(other.m_Buffer)
{
    // Relaxed order is enough here, since other already holds a reference that keeps the block
    // alive.
    if (owns_heap_block())
        HeaderOf(m_Buffer)->refCount.fetch_add(1, std::memory_order_relaxed);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    // Holding the same buffer needs no count change: one reference would be dropped and one taken.
    if (this == &other || m_Buffer == other.m_Buffer)
        return *this;
    release();
    m_Buffer = other.m_Buffer;
    if (owns_heap_block())
        HeaderOf(m_Buffer)->refCount.fetch_add(1, std::memory_order_relaxed);
    return *this;
}

bool ConstantString::owns_heap_block() const
{
    return !IsCommonTypeTreeString(m_Buffer);
}

int32_t ConstantString::heap_reference_count() const
{
    return owns_heap_block() ? HeaderOf(m_Buffer)->refCount.load() : 0;
}

MemoryLabel ConstantString::heap_label() const
{
    return owns_heap_block() ? static_cast<MemoryLabel>(HeaderOf(m_Buffer)->label) : static_cast<MemoryLabel>(0);
}

void ConstantString::assign(const char* text, MemoryLabel label)
{
    // The text may be this string's own: the new value is made before the old
    // block is let go.
    const char* made = GetCommonEmptyString();
    if (text && *text)
    {
        if (const char* common = FindCommonTypeTreeString(text))
            made = common;
        else
        {
            const size_t length = std::strlen(text);
            // Eight bytes of header plus the terminator: a text of three characters takes 12 bytes
            // and starts at offset 8.
            char* block = static_cast<char*>(AllocateMemory(length + 9, 16, label, 0, "", __LINE__));
            HeapHeader* header = new (block) HeapHeader;
            header->refCount.store(1, std::memory_order_relaxed);
            header->label = static_cast<int32_t>(label);
            std::memcpy(block + sizeof(HeapHeader), text, length + 1);
            made = block + sizeof(HeapHeader);
        }
    }
    release();
    m_Buffer = made;
}

void ConstantString::release()
{
    if (owns_heap_block())
    {
        HeapHeader* header = HeaderOf(m_Buffer);
        // Whoever brings the count to zero frees the block, under the label it was made with.
        if (header->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            // Read before the header is destroyed, because FreeMemory needs it.
            const MemoryLabel label = static_cast<MemoryLabel>(header->label);
            header->~HeapHeader();
            FreeMemory(header, label);
        }
    }
    // Lets go of the pointer, whose block may just have been freed.
    m_Buffer = GetCommonEmptyString();
}

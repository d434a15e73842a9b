/*
 * Serves memory in two ways: RozezazAllocator passes each request to the labelled heap, and
 * ChainedAllocator moves a cursor through the last block of a list. Append redirects the cursor to
 * the new block, so room left in earlier blocks is not used again. Release ends the life of every
 * pointer the chain has handed out.
 */
#include "Runtime/Animation/Rozezaz/Memory.h"

#include "Runtime/Core/Memory/Memory.h"

namespace rozezaz
{
namespace memory
{
void* RozezazAllocator::Allocate(size_t size, size_t alignment)
{
    return ::AllocateMemory(size, alignment < 16 ? 16 : alignment, m_Label, 0, __FILE__, __LINE__);
}

void RozezazAllocator::Deallocate(void* pointer)
{
    ::FreeMemory(pointer, m_Label);
}

namespace
{
// Rounds the header up to a multiple of 16 so the data behind it keeps the block's alignment. With
// 8-byte pointers, 24 bytes become 32.
const size_t kHeaderRoom = (sizeof(void*) * 2 + sizeof(size_t) + 15) & ~size_t(15);
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kHeaderRoom - 16)
        return nullptr;
    void* memory = ::AllocateMemory(kHeaderRoom + capacity, 16, kMemAnimation, 0, __FILE__, __LINE__);
    if (!memory)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->dataStart = reinterpret_cast<uintptr_t>(memory) + kHeaderRoom;
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_Tail)
        m_Tail->next = block;
    else
        m_Head = block;
    m_Tail = block;
    m_Cursor = block->dataStart;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    // Zero would turn the rounding mask below into 0 and the result into a null address.
    if (alignment == 0)
        alignment = 1;
    if (size > SIZE_MAX / 2 || alignment > 4096)
        return nullptr;
    if (!m_Head)
    {
        Block* first = NewBlock(m_BlockSize);
        if (!first)
            return nullptr;
        Append(first);
    }
    // Counts the worst padding, so 32 bytes at alignment 16 ask for 47.
    const size_t need = size + alignment - 1;
    bool own = false;
    if (m_Cursor + need > m_Tail->dataStart + m_Tail->capacity)
    {
        // With 4096-byte blocks, 5000 bytes at alignment 16 need 5015 and get a block of exactly
        // that capacity.
        own = need > m_BlockSize;
        Block* block = NewBlock(own ? need : m_BlockSize);
        if (!block)
            return nullptr;
        Append(block);
    }
    const uintptr_t result = (m_Cursor + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    m_Cursor = result + size;
    // An oversized request keeps its block to itself.
    if (own)
        m_Cursor = m_Tail->dataStart + m_Tail->capacity;
    return reinterpret_cast<void*>(result);
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    // A first reservation may be smaller than the normal block size; later ones are raised to it.
    Block* block = NewBlock(m_Head ? (size > m_BlockSize ? size : m_BlockSize) : size);
    if (block)
        Append(block);
}

void ChainedAllocator::Release()
{
    Block* block = m_Head;
    while (block)
    {
        // The link lies inside the block, so it must be read before the block is freed.
        Block* next = block->next;
        ::FreeMemory(block, kMemAnimation);
        block = next;
    }
    m_Head = m_Tail = nullptr;
    m_Cursor = 0;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t n = 0;
    for (const Block* b = m_Head; b; b = b->next)
        ++n;
    return n;
}

size_t ChainedAllocator::GetTailCapacity() const
{
    return m_Tail ? m_Tail->capacity : 0;
}
} // namespace memory
} // namespace rozezaz

#pragma once
// The allocators of the evaluation runtime. Constants owned by assets live in a
// ChainedAllocator and are released all at once; per-instance records come
// from a RozezazAllocator, which allocates with one memory label.
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Core/Memory/MemoryLabels.h"

namespace rozezaz
{
namespace memory
{
class Allocator
{
public:
    virtual ~Allocator() = default;
    // Null when exhausted; alignment is a power of two.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
    // A reader that met data it cannot take whole reports it here; the owner of
    // the blob decides whether the blob is usable.
    virtual void ReportBlobFault(const char* /*text*/) {}

    template <class T>
    T* Construct(size_t alignment = alignof(T))
    {
        void* p = Allocate(sizeof(T), alignment);
        return p ? new (p) T() : nullptr;
    }
    // Elements value-initialised by their default constructor.
    template <class T>
    T* ConstructArray(size_t count, size_t alignment = alignof(T))
    {
        if (count == 0 || count > SIZE_MAX / sizeof(T))
            return nullptr;
        void* p = Allocate(sizeof(T) * count, alignment);
        if (!p)
            return nullptr;
        T* items = static_cast<T*>(p);
        for (size_t i = 0; i < count; ++i)
            new (items + i) T();
        return items;
    }
    // Blob records are trivially destructible: only the memory goes back.
    template <class T>
    void Destroy(T* p)
    {
        if (p)
            Deallocate(p);
    }
};

// Per-instance records: every block through the labelled allocation of one label.
class RozezazAllocator : public Allocator
{
public:
    explicit RozezazAllocator(MemoryLabel label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};

// Bump allocation from a chain of blocks; nothing is freed before Release.
class ChainedAllocator : public Allocator
{
public:
    explicit ChainedAllocator(size_t blockSize = 4096) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() override { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    // The next allocations come from a fresh block of at least size bytes.
    void Reserve(size_t size);
    void Release();

    size_t GetBlockSize() const { return m_BlockSize; }
    // For tests and reports: blocks in the chain and the tail's room.
    size_t GetBlockCount() const;
    size_t GetTailCapacity() const;

private:
    struct Block
    {
        Block* next;
        uintptr_t dataStart;
        size_t capacity;
    };
    Block* NewBlock(size_t capacity);
    void Append(Block* block);

    Block* m_Head = nullptr;
    Block* m_Tail = nullptr;
    uintptr_t m_Cursor = 0;
    size_t m_BlockSize;
};
} // namespace memory
} // namespace rozezaz

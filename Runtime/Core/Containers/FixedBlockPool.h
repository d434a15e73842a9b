#pragma once
// Many small records of one size: memory comes from the memory manager in large
// bubbles cut into equal blocks; freed blocks go onto a free list (most recently
// freed first). Nothing returns to the memory manager before the pool dies.
// A pool has no lock: one thread at a time, or under its owner's lock.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

struct LockFreeStack;
struct LockFreeQueueNode;

class FixedBlockPool
{
public:
    // Blocks are at least 8 bytes (a free block holds the link); the bubble size
    // is rounded up to a multiple of 4,096 and holds at least one block. The name
    // is for the reader of the call site only. Allocates nothing.
    FixedBlockPool(const char* name, int blockSize, int bubbleSize, MemoryLabel label, int alignment = 16);
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    void* Allocate();
    // None (with a logged error) when size exceeds the block size.
    void* Allocate(size_t size);
    // Null is ignored. A block must come from this pool and be given back once.
    void Deallocate(void* block);

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    void AllocateBubble();

    int32_t m_BlockSize;
    int32_t m_BubbleSize;
    int32_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeList;
    int32_t m_Alignment;
    MemoryLabel m_Label;
};

// Hands a pool to the process-wide pool list, which destroys it at the static
// clean-up. The pool must have been made with ORVAN_NEW under kMemPoolAlloc.
void RegisterPoolForCleanup(FixedBlockPool* pool);

// Free queue nodes for the lock-free queues, usable from any thread.
class QueueNodePool
{
public:
    void Create(int nodeCount, MemoryLabel label);
    // A free node, or a new one when none is free.
    LockFreeQueueNode* GetNode();
    void ReleaseNode(LockFreeQueueNode* node);
    // Frees every free node and the stack.
    void Destroy();

private:
    LockFreeStack* m_Stack = nullptr;
    MemoryLabel m_Label = kMemThread;
};

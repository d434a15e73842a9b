/*
 * Hands out equal-sized blocks cut from larger bubbles, and recycles queue nodes through a
 * lock-free stack. A free block stores the pointer to the next free one in its own first bytes, so
 * the free list needs no extra memory. FixedBlockPool takes no lock around that list, so callers
 * must not use one pool from several threads at once. Pools passed to RegisterPoolForCleanup
 * belong to a static list that deletes them.
 */
#include "Runtime/Core/Containers/FixedBlockPool.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/LockFreeStack.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

namespace
{
    inline void* NextOf(void* block)
    {
        void* next;
        std::memcpy(&next, block, sizeof(next));
        return next;
    }
    inline void SetNext(void* block, void* next) { std::memcpy(block, &next, sizeof(next)); }
}

FixedBlockPool::FixedBlockPool(const char*, int blockSize, int bubbleSize, MemoryLabel label, int alignment)
    : m_Bubbles(label), m_FreeList(nullptr), m_Alignment(alignment), m_Label(label)
{
    // A block must be able to hold the free-list pointer, hence at least 8 bytes. Bubbles are
    // rounded up to whole multiples of 4096: blocks of 100 with a bubble size of 1000 give 4096
    // bytes and 40 blocks.
    m_BlockSize = blockSize < 8 ? 8 : blockSize;
    const int64_t wanted = bubbleSize < m_BlockSize ? m_BlockSize : bubbleSize;
    m_BubbleSize = static_cast<int32_t>((wanted + 4095) / 4096 * 4096);
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

FixedBlockPool::~FixedBlockPool()
{
    // Blocks still in use vanish with their bubble, and no destructors run for objects in them.
    for (void* bubble : m_Bubbles)
        FreeMemory(bubble, m_Label);
    m_Bubbles.clear();
    m_FreeList = nullptr;
}

void* FixedBlockPool::Allocate()
{
    return Allocate(static_cast<size_t>(m_BlockSize));
}

void* FixedBlockPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize))
    {
        ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                                 static_cast<int>(size), m_BlockSize).c_str());
        return nullptr;
    }
    // Still empty after AllocateBubble means the allocation failed, and the caller gets null.
    if (!m_FreeList)
    {
        AllocateBubble();
        if (!m_FreeList)
            return nullptr;
    }
    void* block = m_FreeList;
    m_FreeList = NextOf(block);
    return block;
}

void FixedBlockPool::Deallocate(void* block)
{
    if (!block)
        return;
    // Overwrites the start of the block, so its object must be finished with. The block freed last
    // is handed out first.
    SetNext(block, m_FreeList);
    m_FreeList = block;
}

void FixedBlockPool::AllocateBubble()
{
    uint8_t* bubble = static_cast<uint8_t*>(
        AllocateMemory(static_cast<size_t>(m_BubbleSize), static_cast<size_t>(m_Alignment), m_Label, kAllocateOptionMayFail, "", __LINE__));
    if (!bubble)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);
    // Blocks in address order; the last one leads on to the old free list.
    for (int32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        SetNext(bubble + static_cast<size_t>(i) * m_BlockSize, bubble + static_cast<size_t>(i + 1) * m_BlockSize);
    SetNext(bubble + static_cast<size_t>(m_BlocksPerBubble - 1) * m_BlockSize, m_FreeList);
    m_FreeList = bubble;
}

namespace
{
    struct PoolList
    {
        dynamic_array<FixedBlockPool*> pools{kMemPoolAlloc};
        ~PoolList()
        {
            // Registering hands over ownership, so a pool must be registered only once and not
            // deleted elsewhere.
            for (FixedBlockPool* pool : pools)
                ORVAN_DELETE(pool, kMemPoolAlloc);
        }
    };

    StaticObjectHolder<PoolList> s_PoolList(kMemPoolAlloc, 16, "PoolList", nullptr, kStaticObjectCreateOnInit, 0);
}

void RegisterPoolForCleanup(FixedBlockPool* pool)
{
    if (!pool)
        return;
    // A pool registered before the static table ran still gets its list.
    s_PoolList.Create();
    s_PoolList.Get()->pools.push_back(pool);
}

void QueueNodePool::Create(int nodeCount, MemoryLabel label)
{
    m_Label = label;
    m_Stack = CreateLockFreeStack();
    for (int i = 0; i < nodeCount; ++i)
        Push(m_Stack, AllocateMemory(sizeof(LockFreeQueueNode), 16, m_Label, 0, "", __LINE__));
}

LockFreeQueueNode* QueueNodePool::GetNode()
{
    if (void* node = Pop(m_Stack))
        return static_cast<LockFreeQueueNode*>(node);
    // An empty stack is no error: a new node is allocated, and joins the stack when released, so
    // the pool can outgrow nodeCount.
    return static_cast<LockFreeQueueNode*>(AllocateMemory(sizeof(LockFreeQueueNode), 16, m_Label, 0, "", __LINE__));
}

void QueueNodePool::ReleaseNode(LockFreeQueueNode* node)
{
    if (node)
        Push(m_Stack, node);
}

void QueueNodePool::Destroy()
{
    if (!m_Stack)
        return;
    // Frees only the nodes on the stack; those still held must be released beforehand.
    while (void* node = Pop(m_Stack))
        FreeMemory(node, m_Label);
    DestroyLockFreeStack(m_Stack);
    m_Stack = nullptr;
}

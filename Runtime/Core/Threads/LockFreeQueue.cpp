#include "Runtime/Core/Threads/LockFreeQueue.h"

#include <new>

#include "Runtime/Core/Memory/Memory.h"

namespace
{
    LockFreeQueueNode* LoadNext(LockFreeQueueNode* node, int order)
    {
        return __atomic_load_n(&node->next, order);
    }
}

LockFreeQueueNode* CreateLockFreeQueueNode()
{
    LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(AllocateMemory(sizeof(LockFreeQueueNode), 16, kMemThread, 0, "", __LINE__));
    // Atomic even here: a dequeuer may still read a node it lost the race for after the
    // node's memory was freed and handed out again as this one.
    __atomic_store_n(&node->next, static_cast<LockFreeQueueNode*>(nullptr), __ATOMIC_RELAXED);
    for (int i = 0; i < 3; ++i)
        SetPayload(node, i, nullptr);
    return node;
}

void DestroyLockFreeQueueNode(LockFreeQueueNode* node)
{
    FreeMemory(node, kMemThread);
}

LockFreeQueue* CreateLockFreeQueue()
{
    LockFreeQueue* queue = static_cast<LockFreeQueue*>(AllocateMemory(sizeof(LockFreeQueue), 16, kMemThread, 0, "", __LINE__));
    LockFreeQueueNode* dummy = CreateLockFreeQueueNode();
    queue->head.lo = dummy;
    queue->head.hi = 0;
    new (&queue->tail) std::atomic<LockFreeQueueNode*>(dummy);
    return queue;
}

void DestroyLockFreeQueue(LockFreeQueue* queue)
{
    DestroyLockFreeQueueNode(static_cast<LockFreeQueueNode*>(queue->head.lo));
    queue->tail.~atomic();
    FreeMemory(queue, kMemThread);
}

void Enqueue(LockFreeQueue* queue, LockFreeQueueNode* node)
{
    EnqueueRange(queue, node, node);
}

void EnqueueRange(LockFreeQueue* queue, LockFreeQueueNode* first, LockFreeQueueNode* last)
{
    __atomic_store_n(&last->next, static_cast<LockFreeQueueNode*>(nullptr), __ATOMIC_RELAXED);
    LockFreeQueueNode* previous = queue->tail.exchange(last, std::memory_order_acq_rel);
    // Until this store the new nodes are invisible to consumers.
    __atomic_store_n(&previous->next, first, __ATOMIC_RELEASE);
}

LockFreeQueueNode* Dequeue(LockFreeQueue* queue)
{
    AtomicWord2 seen = AtomicLoad2Relaxed(&queue->head);
    for (;;)
    {
        LockFreeQueueNode* dummy = static_cast<LockFreeQueueNode*>(seen.lo);
        LockFreeQueueNode* next = LoadNext(dummy, __ATOMIC_ACQUIRE);
        if (next == nullptr)
        {
            // Empty only if the head stayed this dummy meanwhile. The counter is read
            // first and grows with every change, so equal pairs mean no change.
            AtomicWord2 now = AtomicLoad2Relaxed(&queue->head);
            if (now.lo == seen.lo && now.hi == seen.hi)
                return nullptr;
            seen = now;
            continue;
        }
        void* p0 = GetPayload(next, 0);
        void* p1 = GetPayload(next, 1);
        void* p2 = GetPayload(next, 2);
        AtomicWord2 desired{next, seen.hi + 1};
        if (AtomicCompareExchange2(&queue->head, seen, desired))
        {
            SetPayload(dummy, 0, p0);
            SetPayload(dummy, 1, p1);
            SetPayload(dummy, 2, p2);
            return dummy;
        }
    }
}

bool IsEmpty(const LockFreeQueue* queue)
{
    LockFreeQueueNode* dummy = static_cast<LockFreeQueueNode*>(__atomic_load_n(&queue->head.lo, __ATOMIC_ACQUIRE));
    return __atomic_load_n(&dummy->next, __ATOMIC_ACQUIRE) == nullptr;
}

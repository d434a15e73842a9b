#pragma once
// Lock-free FIFO for any number of producers and consumers. Nodes are 32 bytes:
// the next pointer and three payload words. The queue always holds one dummy
// node; Dequeue hands back the former dummy carrying the oldest node's payload,
// so the node returned is not the node that was enqueued.
#include <atomic>

#include "Runtime/Core/Threads/AtomicOps.h"

struct LockFreeQueueNode
{
    LockFreeQueueNode* next;
    void* payload[3];
};
static_assert(sizeof(LockFreeQueueNode) == 32);

struct alignas(16) LockFreeQueue
{
    AtomicWord2 head;                      // {dummy node, change counter}; consumers only
    std::atomic<LockFreeQueueNode*> tail;  // producers only
};

LockFreeQueueNode* CreateLockFreeQueueNode();   // 32 bytes, label Thread
void DestroyLockFreeQueueNode(LockFreeQueueNode* node);

LockFreeQueue* CreateLockFreeQueue();
void DestroyLockFreeQueue(LockFreeQueue* queue);   // frees the dummy and the queue; must be empty

void Enqueue(LockFreeQueue* queue, LockFreeQueueNode* node);
void EnqueueRange(LockFreeQueue* queue, LockFreeQueueNode* first, LockFreeQueueNode* last);
LockFreeQueueNode* Dequeue(LockFreeQueue* queue);
bool IsEmpty(const LockFreeQueue* queue);

// Payload words, read and written with relaxed atomics.
inline void* GetPayload(const LockFreeQueueNode* node, int i) { return __atomic_load_n(&node->payload[i], __ATOMIC_RELAXED); }
inline void SetPayload(LockFreeQueueNode* node, int i, void* value) { __atomic_store_n(&node->payload[i], value, __ATOMIC_RELAXED); }

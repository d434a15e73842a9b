#pragma once
// Lock-free LIFO of caller-owned nodes. A node is any record whose first word is
// the next pointer. Nodes must stay valid memory while any thread may still read
// them: recycle them through stacks, free them only when nobody uses the stack.
#include "Runtime/Core/Threads/AtomicOps.h"

struct LockFreeStackNode
{
    LockFreeStackNode* next;
};

struct alignas(16) LockFreeStack
{
    AtomicWord2 head;   // {top node, change counter}
};
static_assert(sizeof(LockFreeStack) == 16);

LockFreeStack* CreateLockFreeStack();
void DestroyLockFreeStack(LockFreeStack* stack);   // frees the head only

void Push(LockFreeStack* stack, void* node);
void PushRange(LockFreeStack* stack, void* first, void* last);   // first..last already linked
void* Pop(LockFreeStack* stack);
void* PopAll(LockFreeStack* stack);   // the whole chain, top first
bool IsEmpty(const LockFreeStack* stack);

// The next word of a node, read and written with relaxed atomics.
inline void* GetNodeNext(void* node) { return __atomic_load_n(static_cast<void**>(node), __ATOMIC_RELAXED); }
inline void SetNodeNext(void* node, void* next) { __atomic_store_n(static_cast<void**>(node), next, __ATOMIC_RELAXED); }

#include "Runtime/Core/Threads/LockFreeStack.h"

#include <new>

#include "Runtime/Core/Memory/Memory.h"

LockFreeStack* CreateLockFreeStack()
{
    LockFreeStack* stack = static_cast<LockFreeStack*>(AllocateMemory(sizeof(LockFreeStack), 16, kMemThread, 0, "", __LINE__));
    stack->head.lo = nullptr;
    stack->head.hi = 0;
    return stack;
}

void DestroyLockFreeStack(LockFreeStack* stack)
{
    FreeMemory(stack, kMemThread);
}

void Push(LockFreeStack* stack, void* node)
{
    PushRange(stack, node, node);
}

void PushRange(LockFreeStack* stack, void* first, void* last)
{
    AtomicWord2 seen = AtomicLoad2Relaxed(&stack->head);
    for (;;)
    {
        SetNodeNext(last, seen.lo);
        AtomicWord2 desired{first, seen.hi + 1};
        if (AtomicCompareExchange2(&stack->head, seen, desired))
            return;
    }
}

void* Pop(LockFreeStack* stack)
{
    AtomicWord2 seen = AtomicLoad2Relaxed(&stack->head);
    for (;;)
    {
        // The pointer word is read atomically: null means empty at that moment.
        if (seen.lo == nullptr)
            return nullptr;
        // The top may have been popped and reused meanwhile; the counter makes the
        // compare fail then, so the value read here is never trusted on its own.
        void* next = GetNodeNext(seen.lo);
        AtomicWord2 desired{next, seen.hi + 1};
        if (AtomicCompareExchange2(&stack->head, seen, desired))
            return seen.lo;
    }
}

void* PopAll(LockFreeStack* stack)
{
    AtomicWord2 seen = AtomicLoad2Relaxed(&stack->head);
    for (;;)
    {
        AtomicWord2 desired{nullptr, seen.hi + 1};
        if (AtomicCompareExchange2(&stack->head, seen, desired))
            return seen.lo;
    }
}

bool IsEmpty(const LockFreeStack* stack)
{
    return __atomic_load_n(&stack->head.lo, __ATOMIC_ACQUIRE) == nullptr;
}

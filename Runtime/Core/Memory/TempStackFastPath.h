#pragma once
// The pointer-bump core of a thread's temporary stack, small enough to be
// inlined into every TempAlloc call site. The owning thread writes the
// figures; other threads read them (memory overview), so they are accessed
// with relaxed atomic builtins, which compile to plain moves.
#include <cstddef>
#include <cstdint>

struct TempStackState
{
    char* block;
    char* end;
    char* top;        // newest live block, or null
    char* freeStart;  // end of the newest live block (block when empty)
    // Live blocks in the upper 32 bits, their bytes in the lower 32 (a block
    // is below 2 GB and a stack far smaller than 4 GB): one update per call.
    uint64_t countAndBytes;
    uint64_t peakAllocatedBytes;
};

struct TempStackBlockHeader
{
    char* previousTop;
    uint32_t sizeAndFreed;  // size * 2; bit 0 set once freed
    uint32_t unused;
};
static_assert(sizeof(TempStackBlockHeader) == 16);

// The calling thread's stack, or null (none, debug allocator, or shut down).
extern __thread TempStackState* t_TempStack;

namespace tempstack
{
    template <class T> inline T LoadRelaxed(const T& v) { return __atomic_load_n(&v, __ATOMIC_RELAXED); }
    template <class T> inline void StoreRelaxed(T& v, T x) { __atomic_store_n(&v, x, __ATOMIC_RELAXED); }

    inline TempStackBlockHeader* HeaderOf(const void* p)
    {
        return reinterpret_cast<TempStackBlockHeader*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(TempStackBlockHeader));
    }
    inline size_t SizeOf(const void* p) { return HeaderOf(p)->sizeAndFreed >> 1; }
    inline uint32_t CountOf(const TempStackState* s) { return (uint32_t)(LoadRelaxed(s->countAndBytes) >> 32); }
    inline uint64_t BytesOf(const TempStackState* s) { return (uint32_t)LoadRelaxed(s->countAndBytes); }

    // alignment: a power of two, at least 16. Null when the block does not fit.
    inline void* TryAllocate(TempStackState* s, size_t size, size_t alignment)
    {
        size_t headerSize = alignment;  // max(16, alignment) rounded to the alignment
        uintptr_t candidate = (reinterpret_cast<uintptr_t>(s->freeStart) + alignment - 1) & ~(uintptr_t)(alignment - 1);
        uintptr_t end = reinterpret_cast<uintptr_t>(s->end);
        size_t need = headerSize + ((size + alignment - 1) & ~(alignment - 1));
        if (size >= 0x80000000u || candidate >= end || end - candidate < need)
            return nullptr;
        char* p = reinterpret_cast<char*>(candidate + headerSize);
        TempStackBlockHeader* h = HeaderOf(p);
        h->previousTop = s->top;
        h->sizeAndFreed = (uint32_t)(size * 2);
        s->top = p;
        s->freeStart = p + size;
        uint64_t packed = s->countAndBytes + ((uint64_t(1) << 32) | size);
        StoreRelaxed(s->countAndBytes, packed);
        if ((uint32_t)packed > s->peakAllocatedBytes)
            StoreRelaxed(s->peakAllocatedBytes, (uint64_t)(uint32_t)packed);
        return p;
    }

    // False for null and for memory from elsewhere. Compared as addresses: pointers
    // into different allocations have no defined order. The null test is for the
    // compiler: where it knows a freed pointer is null (an array that never held
    // storage) the free folds away instead of keeping a header read at address -16,
    // which gcc reports as an access before the caller's array.
    inline bool InStack(const TempStackState* s, const void* p)
    {
        uintptr_t offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(s->block);
        return p && offset < static_cast<uintptr_t>(s->end - s->block);
    }

    // p must lie in the stack. A block that is not the newest is only marked;
    // its space returns once every newer block is freed.
    inline void Release(TempStackState* s, void* p)
    {
        TempStackBlockHeader* h = HeaderOf(p);
        if (h->sizeAndFreed & 1)
            return;
        StoreRelaxed(s->countAndBytes, s->countAndBytes - ((uint64_t(1) << 32) | (h->sizeAndFreed >> 1)));
        h->sizeAndFreed |= 1;
        if (p != s->top)
            return;
        char* top = h->previousTop;
        while (top && (HeaderOf(top)->sizeAndFreed & 1))
            top = HeaderOf(top)->previousTop;
        s->top = top;
        s->freeStart = top ? top + SizeOf(top) : s->block;
    }
}

// The global operators route the whole standard library through the memory
// manager under label NewDelete. The throwing forms never return null: after
// the out-of-memory report they throw; only the nothrow forms return null.
#include <new>

#include "Runtime/Core/Memory/Memory.h"

// Referenced by the manager so this file is always linked in, also when a
// sanitizer runtime offers operators of its own.
void OrvanLinkGlobalOperators() {}

namespace
{
    inline void* NewOrThrow(size_t size, size_t alignment, const char* file)
    {
        if (size == 0)
            size = 4;
        void* p = AllocateMemory(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
        if (!p)
            throw std::bad_alloc();
        return p;
    }

    inline void* NewNoThrow(size_t size, size_t alignment) noexcept
    {
        return AllocateMemory(size, alignment, kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
    }

    inline void Delete(void* p) noexcept { FreeMemoryNoThrow(p, kMemNewDelete); }
}

void* operator new(size_t size) { return NewOrThrow(size, 16, "Overloaded New"); }
void* operator new[](size_t size) { return NewOrThrow(size, 16, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size, 16); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size, 16); }
void* operator new(size_t size, std::align_val_t a) { return NewOrThrow(size, (size_t)a, "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t a) { return NewOrThrow(size, (size_t)a, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return NewNoThrow(size, (size_t)a); }
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return NewNoThrow(size, (size_t)a); }

void operator delete(void* p) noexcept { Delete(p); }
void operator delete[](void* p) noexcept { Delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete(void* p, size_t) noexcept { Delete(p); }
void operator delete[](void* p, size_t) noexcept { Delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { Delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Delete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Delete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Delete(p); }

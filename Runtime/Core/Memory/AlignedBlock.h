#pragma once
// The aligned block header shared by the system-heap allocators: a block of
// size bytes with alignment a is carved from raw memory of size + a - 1 + 8
// bytes. The 64-bit word before the block holds size * 2, plus 1 when there is
// a gap; the gap length sits in the 4 bytes before that word and the rest of
// the gap reads 0xAA.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace alignedblock
{
    inline size_t RawSize(size_t size, size_t alignment) { return size + alignment - 1 + 8; }

    inline void* Place(void* raw, size_t size, size_t alignment)
    {
        uintptr_t r = reinterpret_cast<uintptr_t>(raw);
        uintptr_t block = (r + 8 + alignment - 1) & ~(uintptr_t)(alignment - 1);
        size_t gap = block - 8 - r;
        uint64_t word = (uint64_t)size * 2 + (gap > 0 ? 1 : 0);
        std::memcpy(reinterpret_cast<void*>(block - 8), &word, 8);
        if (gap > 0)
        {
            // The system heap hands out 8-aligned memory, so the gap is a
            // multiple of 8 and always holds the 4-byte length.
            uint32_t g = (uint32_t)gap;
            std::memset(raw, 0xAA, gap - 4);
            std::memcpy(reinterpret_cast<void*>(block - 12), &g, 4);
        }
        return reinterpret_cast<void*>(block);
    }

    inline uint64_t Word(const void* block)
    {
        uint64_t word;
        std::memcpy(&word, static_cast<const char*>(block) - 8, 8);
        return word;
    }

    inline size_t Size(const void* block) { return (size_t)(Word(block) >> 1); }

    inline size_t Gap(const void* block)
    {
        if ((Word(block) & 1) == 0)
            return 0;
        uint32_t g;
        std::memcpy(&g, static_cast<const char*>(block) - 12, 4);
        return g;
    }

    inline void* Raw(void* block) { return static_cast<char*>(block) - 8 - Gap(block); }
}

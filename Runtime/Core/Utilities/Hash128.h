#pragma once
// 16 bytes of hash, kept as four 32-bit words; its text is 32 lowercase hex digits.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

namespace core
{
template <MemoryLabel kLabel>
class basic_string;
using string = basic_string<kMemNewDelete>;
}

struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint32_t u32[4];
        uint64_t u64[2];
    } hashData;

    Hash128() : hashData{} {}
    Hash128(uint64_t first, uint64_t second) : hashData{} { hashData.u64[0] = first; hashData.u64[1] = second; }

    bool IsValid() const { return hashData.u64[0] != 0 || hashData.u64[1] != 0; }
    friend bool operator==(const Hash128& a, const Hash128& b)
    {
        return a.hashData.u64[0] == b.hashData.u64[0] && a.hashData.u64[1] == b.hashData.u64[1];
    }
    friend bool operator!=(const Hash128& a, const Hash128& b) { return !(a == b); }
    friend bool operator<(const Hash128& a, const Hash128& b)
    {
        return a.hashData.u64[0] != b.hashData.u64[0] ? a.hashData.u64[0] < b.hashData.u64[0]
                                                      : a.hashData.u64[1] < b.hashData.u64[1];
    }
};
static_assert(sizeof(Hash128) == 16);

// The 16 bytes in memory order, two digits each.
core::string Hash128ToString(const Hash128& hash);
// The script side's form: the four values put into the bytes in order, little-endian.
core::string Hash128ToString(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3);

// The engine's 128-bit hash of bytes (SpookyHash V2).
Hash128 ComputeHash128(const void* bytes, size_t length, uint64_t seed1 = 0, uint64_t seed2 = 0);

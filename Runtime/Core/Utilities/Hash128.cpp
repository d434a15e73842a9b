/*
 * Computes 128-bit hashes and writes them as hex, with both text forms sharing one byte-order
 * formatter.
 */
#include "Runtime/Core/Utilities/Hash128.h"

#include <cstring>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/SpookyHash.h"

namespace
{
    const char kHexDigits[] = "0123456789abcdef";
}

core::string Hash128ToString(const Hash128& hash)
{
    char text[33];
    for (int i = 0; i < 16; ++i)
    {
        // High digit first within a byte: 0x3A gives "3a".
        text[i * 2] = kHexDigits[hash.hashData.bytes[i] >> 4];
        text[i * 2 + 1] = kHexDigits[hash.hashData.bytes[i] & 0xF];
    }
    text[32] = '\0';
    return core::string(text, 32);
}

core::string Hash128ToString(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3)
{
    Hash128 hash;
    const uint32_t words[4] = {d0, d1, d2, d3};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            hash.hashData.bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    return Hash128ToString(hash);
}

Hash128 ComputeHash128(const void* bytes, size_t length, uint64_t seed1, uint64_t seed2)
{
    // The by-value seeds double as outputs: the call replaces them with the two hash halves.
    SpookyHash128(bytes, length, seed1, seed2);
    return Hash128(seed1, seed2);
}

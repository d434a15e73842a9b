/*
 * Computes three independent non-cryptographic hashes, one over a terminated string and two over a
 * buffer of given length. Each folds its input into a running state and ends with shifts and
 * multiplies or adds that spread late input over the whole result. The buffer hashes read whole
 * blocks in the machine's byte order but assemble the tail bytes in little-endian order.
 */
#include "Runtime/Core/Utilities/Hash.h"

#include <cstring>

uint32_t HashString(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    if (text)
    {
        for (const char* p = text; *p; ++p)
        {
            // Going through int8_t sign-extends the character whether or not plain char is signed:
            // byte 0xE9 enters as 0xFFFFFFE9. Results therefore differ from byte-wise FNV-1a for
            // text outside ASCII.
            const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
            h = (h ^ c) * 0x01000193u;
        }
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}

uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed)
{
    const uint64_t m = 0xC6A4A7935BD1E995ull;
    const int r = 47;
    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);

    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + (length / 8) * 8;
    for (; p != end; p += 8)
    {
        uint64_t k;
        // memcpy allows a buffer of any alignment.
        std::memcpy(&k, p, 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    // The cases fall through to gather the 1 to 7 leftover bytes; a length of 13 is one block,
    // then case 5. With no leftover, the extra multiply in case 1 is skipped too.
    switch (length & 7)
    {
        case 7: h ^= static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
        case 6: h ^= static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
        case 5: h ^= static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
        case 4: h ^= static_cast<uint64_t>(p[3]) << 24; [[fallthrough]];
        case 3: h ^= static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
        case 2: h ^= static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
        case 1: h ^= static_cast<uint64_t>(p[0]); h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

namespace
{
    const uint32_t kM2A = 0x5BD1E995u;
    inline void Mix2A(uint32_t& h, uint32_t k)
    {
        k *= kM2A;
        k ^= k >> 24;
        k *= kM2A;
        h *= kM2A;
        h ^= k;
    }
}

uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const uint32_t len = static_cast<uint32_t>(length);
    uint32_t h = seed;

    size_t remaining = length;
    while (remaining >= 4)
    {
        uint32_t k;
        std::memcpy(&k, p, 4);
        Mix2A(h, k);
        p += 4;
        remaining -= 4;
    }

    uint32_t t = 0;
    switch (remaining)
    {
        case 3: t ^= static_cast<uint32_t>(p[2]) << 16; [[fallthrough]];
        case 2: t ^= static_cast<uint32_t>(p[1]) << 8; [[fallthrough]];
        case 1: t ^= static_cast<uint32_t>(p[0]);
    }

    // The tail word is mixed even when it is 0. Mixing the length next separates inputs that
    // differ only by trailing zero bytes, such as an empty buffer and a single zero byte.
    Mix2A(h, t);
    Mix2A(h, len);

    h ^= h >> 13;
    h *= kM2A;
    h ^= h >> 15;
    return h;
}

/*
 * Computes SHA-1 in one call. Whole 64-byte blocks are compressed straight from the input, then
 * the remainder is padded in a local buffer and compressed as one or two more. The five-word state
 * h carries over from block to block, so they must run in input order.
 */
#include "Platform/Foundation/Digest.h"

#include <cstring>

namespace pal
{
namespace
{
// n must stay within 1..31, as a shift by 32 is undefined; the calls here pass 1, 5 and 30.
inline uint32_t Sha1Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void Sha1Block(uint32_t h[5], const uint8_t* block)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 | uint32_t(block[i * 4 + 2]) << 8 | block[i * 4 + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = Sha1Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6;
        uint32_t t = Sha1Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Sha1Rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}
}  // namespace

void Sha1(const void* bytes, size_t count, uint8_t digest[kSha1DigestLength])
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    size_t left = count;
    for (; left >= 64; left -= 64, p += 64)
        Sha1Block(h, p);
    uint8_t tail[128] = {};
    // With count 0 the pointer may be null, so memcpy is not reached.
    if (left)
        std::memcpy(tail, p, left);
    tail[left] = 0x80;
    // The marker byte and the eight-byte length need nine bytes: 55 left over still fit one block,
    // 56 need a second.
    size_t tailSize = left < 56 ? 64 : 128;
    uint64_t bits = uint64_t(count) * 8;
    // Big-endian length: 3 input bytes make bits 24, which lands in tail[63].
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = uint8_t(bits >> (8 * i));
    Sha1Block(h, tail);
    if (tailSize == 128)
        Sha1Block(h, tail + 64);
    for (int i = 0; i < 5; ++i)
    {
        digest[i * 4] = uint8_t(h[i] >> 24);
        digest[i * 4 + 1] = uint8_t(h[i] >> 16);
        digest[i * 4 + 2] = uint8_t(h[i] >> 8);
        digest[i * 4 + 3] = uint8_t(h[i]);
    }
}
}  // namespace pal

#pragma once
// Message digests the engine asks the platform for.
#include <cstddef>
#include <cstdint>

namespace pal
{
constexpr size_t kSha1DigestLength = 20;
// SHA-1 of count bytes into a 20-byte digest.
void Sha1(const void* bytes, size_t count, uint8_t digest[kSha1DigestLength]);
}

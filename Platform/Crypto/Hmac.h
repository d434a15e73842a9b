#pragma once
// HMAC-SHA-256 (RFC 2104 over FIPS 180-4), a constant-time compare and random bytes
// from the system's generator, by OpenSSL's libcrypto. Standard library only here.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pal
{
using Sha256Mac = std::array<uint8_t, 32>;
Sha256Mac ComputeHmacSha256(const void* key, size_t keyLength, const void* data, size_t length);
// Whether two byte ranges of one length are equal, in a time that does not depend on where they differ.
bool EqualInConstantTime(const void* a, const void* b, size_t length);
// False when the generator could not give them.
bool FillRandomBytes(uint8_t* out, size_t length);
} // namespace pal

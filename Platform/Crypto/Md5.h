#pragma once
// The MD5 digest (RFC 1321) of a byte range, computed by OpenSSL's libcrypto,
// and the lowercase hexadecimal text of a digest. Standard library only here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pal
{
using Md5Digest = std::array<uint8_t, 16>;

Md5Digest ComputeMD5(const void* data, size_t length);
inline Md5Digest ComputeMD5(std::string_view bytes) { return ComputeMD5(bytes.data(), bytes.size()); }

// Two digits per byte, high digit first, from "0123456789abcdef".
std::string BytesToHex(const uint8_t* data, size_t length);
inline std::string BytesToHex(const Md5Digest& digest) { return BytesToHex(digest.data(), digest.size()); }
} // namespace pal

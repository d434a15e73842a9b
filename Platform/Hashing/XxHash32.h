#pragma once
// A seeded 32-bit xxHash of a byte range (the system's libxxhash computes it).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hashing
{
uint32_t XxHash32(const void* data, size_t size, uint32_t seed);
inline uint32_t XxHash32(std::string_view bytes, uint32_t seed) { return XxHash32(bytes.data(), bytes.size(), seed); }
} // namespace hashing

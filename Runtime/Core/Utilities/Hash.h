#pragma once
// Small string and buffer hashes for name lookups in registries.
#include <cstddef>
#include <cstdint>

// FNV-1a over the text's signed characters, then a final mix.
uint32_t HashString(const char* text);

// The published MurmurHash64A.
uint64_t MurmurHash64A(const void* bytes, size_t length, uint64_t seed);
// The published incremental MurmurHash2A (blocks, then the tail as one word, then the length).
uint32_t MurmurHash2A(const void* bytes, size_t length, uint32_t seed);

// Number of 32-bit words that hold that many bits.
inline uint32_t BitsToWords(uint32_t bitCount) { return (bitCount + 31) / 32; }

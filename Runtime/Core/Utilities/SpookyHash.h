#pragma once
// SpookyHash version 2 (little-endian), 128 bits. hash1 and hash2 hold the seeds
// on entry and the two halves of the hash on return, so calls chain.
#include <cstddef>
#include <cstdint>

void SpookyHash128(const void* bytes, size_t length, uint64_t& hash1, uint64_t& hash2);

#pragma once
// CRC-32 (reflected, polynomial 0xEDB88320: the checksum of zlib and PNG).
//   uint32_t crc = CRC32Begin(); crc = CRC32Update(crc, data, size); crc = CRC32Finish(crc);
#include <cstddef>
#include <cstdint>

inline uint32_t CRC32Begin() { return 0xFFFFFFFFu; }
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
inline uint32_t CRC32Finish(uint32_t crc) { return ~crc; }

inline uint32_t ComputeCRC32(const void* bytes, size_t length)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), bytes, length));
}

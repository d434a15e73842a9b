#include "Platform/Hashing/XxHash32.h"

#include <xxhash.h>

namespace hashing
{
uint32_t XxHash32(const void* data, size_t size, uint32_t seed)
{
    // The library reads nothing for an empty input, but a null pointer with a size is never valid.
    static const char kEmpty = 0;
    return static_cast<uint32_t>(XXH32(size == 0 ? &kEmpty : data, size, seed));
}
} // namespace hashing

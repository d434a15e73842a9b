/*
 * Fills the 16 bytes from the kernel's random source, lets std::random_device supply what is still
 * missing, then overwrites six bits with the fixed version and variant marks.
 */
#include "Platform/Foundation/UUID.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sys/random.h>

namespace pal
{
    void CreateUUIDBytes(uint8_t out[16])
    {
        size_t filled = 0;
        while (filled < 16)
        {
            // May deliver fewer bytes than asked, so each pass requests only the rest; EINTR just
            // retries.
            ssize_t n = getrandom(out + filled, 16 - filled, 0);
            if (n > 0)
                filled += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR)
                break;
        }
        if (filled < 16)
        {
            // No kernel entropy call: fall back to the C++ library's device.
            std::random_device device;
            for (size_t i = filled; i < 16; ++i)
                out[i] = static_cast<uint8_t>(device());
        }
        out[6] = static_cast<uint8_t>((out[6] & 0x0F) | 0x40);   // version 4
        out[8] = static_cast<uint8_t>((out[8] & 0x3F) | 0x80);   // RFC 4122 variant
    }
}

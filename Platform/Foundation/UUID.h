#pragma once
// The platform's UUID service: a new random (version 4) UUID as 16 bytes.
#include <cstdint>

namespace pal
{
    void CreateUUIDBytes(uint8_t out[16]);
}

#pragma once
// 128-bit identifiers: four 32-bit words; all zero is the default (none).
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

namespace core
{
template <MemoryLabel kLabel>
class basic_string;
using string = basic_string<kMemNewDelete>;
}

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    friend bool operator==(const GUID& a, const GUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
    friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
};
static_assert(sizeof(GUID) == 16);

// A new random identifier: the platform UUID's 16 bytes in order.
GUID GenerateGUID();
// 32 lowercase hex digits; each word is written least significant digit first.
core::string GUIDToString(const GUID& guid);
core::string GenerateGUIDText();

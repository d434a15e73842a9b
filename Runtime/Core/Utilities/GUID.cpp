/*
 * Makes identifiers from the platform's UUID bytes and writes them as hex text.
 */
#include "Runtime/Core/Utilities/GUID.h"

#include <cstring>

#include "Platform/Foundation/UUID.h"
#include "Runtime/Core/Strings/String.h"

GUID GenerateGUID()
{
    uint8_t bytes[16];
    pal::CreateUUIDBytes(bytes);
    GUID guid;
    std::memcpy(guid.data, bytes, 16);
    return guid;
}

core::string GUIDToString(const GUID& guid)
{
    static const char kHex[] = "0123456789abcdef";
    char text[32];
    for (int w = 0; w < 4; ++w)
    {
        uint32_t word = guid.data[w];
        for (int d = 0; d < 8; ++d)
        {
            // Taking the low digit first makes word 0x12345678 come out as "87654321", the reverse
            // of ordinary hex notation.
            text[w * 8 + d] = kHex[word & 0xF];
            word >>= 4;
        }
    }
    // The buffer has no terminator, so the length must be passed.
    return core::string(text, 32);
}

core::string GenerateGUIDText()
{
    return GUIDToString(GenerateGUID());
}

// A received packet read as the kit reads one: the first byte picks a sequence of
// typed reads; none may read past the bytes or allocate more than they hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/NetKit/BitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    netkit::BitStream s(data, size);
    uint8_t plan = 0;
    if (!s.ReadUInt8(plan))
        return 0;
    for (int step = 0; step < 64 && s.GetNumberOfUnreadBits() > 0; ++step)
    {
        switch ((plan + step) % 6)
        {
            case 0: { bool b; s.ReadBit(b); break; }
            case 1: { uint32_t v; s.ReadUInt32(v); break; }
            case 2: { uint8_t f[4]; s.ReadBits(f, size_t(step % 31) + 1); break; }
            case 3: { std::string t; netkit::StringCompressor::DecodeString(t, 4096, s); if (t.size() > size) __builtin_trap(); break; }
            case 4: { uint64_t v; s.ReadUInt64(v); break; }
            default: { uint8_t b[7]; s.ReadBytes(b, size_t(step % 7)); break; }
        }
        if (s.GetReadOffset() > size * 8)
            __builtin_trap();
    }
    return 0;
}

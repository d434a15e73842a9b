#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"

// The fewest bytes a value's walk writes after a lead of 0 to 3 bytes: what a
// declared kMinBinarySize may not exceed, wherever the value starts.
template <class T>
size_t FewestBytesWritten(T&& value)
{
    size_t fewest = SIZE_MAX;
    for (size_t lead = 0; lead < 4; ++lead)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        MemoryCacheWriter sink(data);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(sink);
        for (size_t i = 0; i < lead; ++i)
        {
            uint8_t byte = 0;
            transfer.Transfer(byte, "lead");
        }
        value.Transfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
        fewest = std::min(fewest, data.size() - lead);
    }
    return fewest;
}

#pragma once
// The recorded byte stream of a rendering command buffer. It owns its block
// (64-byte aligned, label Utility); how commands are written into it belongs to
// the command buffer.
#include <cstdint>

struct CommandByteStream
{
    uint8_t* data = nullptr;
    uint64_t capacity = 0;
    uint64_t size = 0;       // bytes in use, never more than the capacity
    uint64_t reserved = 0;   // carried over by a copy unchanged

    CommandByteStream() = default;
    // An independent copy: a block of the source's capacity holding its used bytes.
    CommandByteStream(const CommandByteStream& source);
    CommandByteStream& operator=(const CommandByteStream&) = delete;
    ~CommandByteStream();
};

// The command buffer's destructor reaches the release through this.
void ReleaseCommandByteStream(CommandByteStream& stream);

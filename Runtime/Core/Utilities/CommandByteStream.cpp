#include "Runtime/Core/Utilities/CommandByteStream.h"

#include <cstring>

#include "Runtime/Core/Memory/Memory.h"

CommandByteStream::CommandByteStream(const CommandByteStream& source)
    : capacity(source.capacity), size(source.size), reserved(source.reserved)
{
    data = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(capacity), 64, kMemUtility, 0, "", __LINE__));
    if (data && source.data && size > 0)
        std::memcpy(data, source.data, static_cast<size_t>(size));
}

CommandByteStream::~CommandByteStream()
{
    ReleaseCommandByteStream(*this);
}

void ReleaseCommandByteStream(CommandByteStream& stream)
{
    if (stream.data)
    {
        FreeMemory(stream.data, kMemUtility);
        stream.data = nullptr;
    }
}

// libFuzzer target: the serialized-file reader on arbitrary bytes. Every input
// must give a clean result: no crash, no hang, no large allocation.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileFormat.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = (SetConsoleCallback(&Quiet), true);
    (void)once;
    MemorySerializedFileSource source(data, size);
    SerializedFileContents contents;
    for (uint32_t options : {0u, uint32_t(kSerializedFileOptionBuiltinResources)})
    {
        if (ParseSerializedFile(source, 0, UINT64_MAX, "fuzz", options, contents) != kSerializedFileLoadSuccess)
            continue;
        // What a loader does next: every name of every tree, every object's bytes.
        size_t sum = 0;
        for (const auto& entry : contents.types)
            for (size_t i = 0; i < entry.second.tree.nodes.size(); ++i)
                sum += std::strlen(entry.second.tree.GetTypeName(i)) + std::strlen(entry.second.tree.GetFieldName(i));
        for (const SerializedObjectEntryData& o : contents.objects)
        {
            uint8_t byte = 0;
            if (o.byteSize)
                source.ReadAt(o.byteStart + o.byteSize - 1, &byte, 1);
            sum += byte;
        }
        if (sum == 0xFFFFFFFFu)
            return 1;
    }
    return 0;
}

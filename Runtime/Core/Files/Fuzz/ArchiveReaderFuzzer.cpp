// libFuzzer target: the archive reader on arbitrary bytes. Every input must
// give a clean result: no crash, no hang, no large allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Files/ArchiveFileSystem.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/MemoryFile.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = (SetConsoleCallback(&Quiet), true);
    (void)once;
    FileEntry entry = CreateMemoryFileEntry(kMemTempAlloc, kFileOpenRead, const_cast<uint8_t*>(data), size, false);
    ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Initialize(entry, 0) == 0)
    {
        std::vector<uint8_t> buffer(65536);
        uint64_t got = 0;
        // Feeds the directory of single-stream layouts.
        if (!reader->IsDirectoryComplete())
            reader->Read(0, buffer.size(), buffer.data(), &got);
        // Read the start of every node and a piece across its end.
        uint64_t budget = 4u << 20;
        for (const StorageNode& n : reader->GetNodes())
        {
            uint64_t want = n.size < 262144 ? n.size : 262144;
            for (uint64_t done = 0; done < want && budget > 0;)
            {
                uint64_t piece = want - done < buffer.size() ? want - done : buffer.size();
                if (!reader->Read(n.offset + done, piece, buffer.data(), &got) || got == 0)
                    break;
                done += got;
                budget -= got < budget ? got : budget;
            }
            reader->Read(n.offset + n.size, 16, buffer.data(), &got);
        }
        // The same nodes through the archive file system.
        ArchiveFileSystem fs("/fuzz");
        fs.AddArchive(reader);
        FileEntryInfoList list;
        FileEntry root("/fuzz");
        fs.Enumerate(root, list, true, nullptr, 0x20);
        fs.RemoveArchive(reader);
        reader->CloseArchiveFile();
    }
    reader->Release();
    return 0;
}

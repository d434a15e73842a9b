#pragma once
// Parses an archive and serves reads of its uncompressed stream from a cache
// of decoded blocks. Shared by reference between the threads that load from it.
#include <atomic>
#include <mutex>

#include "Runtime/Core/Threads/Mutex.h"
#include <string>
#include <vector>

#include "Runtime/Core/Files/ArchiveStorageFormat.h"
#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"

class MemoryFileData;

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    enum InitResult { kInitSuccess = 0, kInitReadFailure = 1, kInitNotArchive = -1 };

    ArchiveStorageReader();
    ~ArchiveStorageReader() override;

    // 0 success, 1 read failure or data incomplete, -1 not an archive or unsupported.
    // On success the archive file stays open once; balance with CloseArchiveFile.
    int Initialize(const char* path, uint64_t archiveOffset);
    int Initialize(const FileEntry& entry, uint64_t archiveOffset);

    // Reads only the header at the start of an entry. bytesNeeded: how much of the
    // file must be there before Initialize can succeed (0 when not known yet).
    static int PeekHeader(const FileEntry& entry, ArchiveStorageHeader& header, uint64_t& bytesNeeded);

    bool OpenArchiveFile();
    void CloseArchiveFile();

    // Reads the uncompressed stream; one call asks for less than 4 GiB.
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool HasStreamedCompressedBlocks() const;
    // Whether the block holding an uncompressed offset is decoded whole (a short
    // read of it starts again from its first stored byte), and where in the
    // archive file that byte lies.
    bool GetWholeBlockFilePosition(uint64_t uncompressedOffset, uint64_t& filePosition) const;

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const std::vector<StorageBlock>& GetBlocks() const { return m_Blocks; }
    const std::vector<StorageNode>& GetNodes() const { return m_Nodes; }
    const uint8_t* GetDataHash() const { return m_Hash; }
    bool IsDirectoryComplete() const { return m_DirectoryComplete.load(std::memory_order_acquire); }
    uint32_t GetLargestCompressedBlockSize() const { return m_LargestCompressedBlock; }
    uint64_t GetUncompressedSize() const { return m_UncompressedOffsets.empty() ? 0 : m_UncompressedOffsets.back(); }
    uint64_t GetDataStart() const { return m_DataStart; }
    const std::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const std::string& prefix) { m_MountPrefix = prefix; }
    const char* GetPath() const { return m_Entry.path; }

    void Retain() const { AddRef(); }

private:
    struct CachedBlock;

    int ReadHeaderFS(class ArchiveByteSource& src, uint64_t archiveOffset);
    int ReadBlocksInfo(class ArchiveByteSource& src, bool withDirectory);
    int ReadHeaderWebRaw(class ArchiveByteSource& src, bool raw, uint64_t archiveOffset);
    int ReadHeaderArchive(class ArchiveByteSource& src, uint64_t archiveOffset);
    bool ParseLegacyDirectory(class ArchiveByteSource& src);
    bool ValidateNodes() const;
    void BuildOffsets();
    void FeedDirectory(uint64_t offset, const void* data, uint64_t size);

    int64_t ReadFromBlock(uint32_t block, uint64_t position, uint64_t count, uint8_t* destination);
    CachedBlock* FindCachedBlock(uint32_t block, uint64_t position);
    CachedBlock* AcquireCachedBlock(uint32_t block, int& result);
    void ReleaseCachedBlock(CachedBlock* slot, bool streamed);
    void ResetSlot(CachedBlock* slot, int32_t block);
    int DecodeWhole(CachedBlock* slot);
    int DecodeNextWindow(CachedBlock* slot);
    void EndStream(CachedBlock* slot);
    void FreeCache();
    bool RawRead(uint64_t position, uint64_t count, void* destination, uint64_t* bytesRead);
    IDecompressor* GetDecompressor(uint32_t type);

    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[16] = {};
    std::vector<StorageBlock> m_Blocks;
    std::vector<StorageNode> m_Nodes;
    std::vector<uint64_t> m_UncompressedOffsets;
    std::vector<uint64_t> m_CompressedOffsets;
    uint32_t m_LargestCompressedBlock = 0x20000;
    std::atomic<bool> m_DirectoryComplete{false};
    MemoryFileData* m_DirectoryAccumulation = nullptr;
    Mutex m_DirectoryMutex;

    FileEntry m_Entry;
    FileAccessor m_Accessor;
    uint64_t m_DataStart = 0;
    uint64_t m_FilePosition = 0;
    int m_OpenCount = 0;
    Mutex m_FileMutex;
    bool m_LzmaSkip = false;
    std::string m_MountPrefix;

    std::vector<CachedBlock*> m_Cache;
    Mutex m_CacheMutex;
    int m_UseStamp = 0;
    IDecompressor* m_Decompressors[5] = {};
    Mutex m_DecompressorMutex;
};

// Reads one zero-terminated string (at most 16 characters) at the accessor's
// position and tells whether it is one of the four signatures.
bool IsArchiveFileSignature(FileAccessor& accessor);

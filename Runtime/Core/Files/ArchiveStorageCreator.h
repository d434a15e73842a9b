#pragma once
// Writes an archive block by block: begin a block with a compression type, add
// data, name the nodes, finish. The archive is built under a temporary name and
// renamed over the final path only once it is complete, so a failure never
// destroys an earlier good file.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Files/ArchiveStorageFormat.h"
#include "Runtime/Core/Files/FileEntry.h"

class ArchiveStorageCreator
{
public:
    ArchiveStorageCreator();
    ~ArchiveStorageCreator();
    ArchiveStorageCreator(const ArchiveStorageCreator&) = delete;
    ArchiveStorageCreator& operator=(const ArchiveStorageCreator&) = delete;

    // Temporary-file mode: the data goes to "<path>.tmp" and the final file is
    // [header][blocks info][data]; otherwise [header][data][blocks info] (flag 0x80).
    bool Open(const char* path, bool temporaryFileMode);
    bool BeginBlock(uint32_t compressionType, uint32_t level, uint32_t chunkSize);
    // Streamed block: one stream with no chunk limit.
    bool BeginBlock(uint32_t compressionType, uint32_t level);
    bool AddData(const void* bytes, uint64_t count);
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    bool Finish(uint32_t* crcOut);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const std::vector<StorageBlock>& GetBlocks() const { return m_Blocks; }
    const std::vector<StorageNode>& GetNodes() const { return m_Nodes; }
    uint64_t GetUncompressedBytes() const { return m_UncompressedBytes; }
    uint64_t GetDataSize() const { return m_DataSize; }
    uint64_t GetHeaderAndBlocksInfoSize() const { return m_HeaderAndInfoSize; }
    // The name the archive is built under before it is renamed into place.
    std::string GetWorkingPath() const { return m_Path + ".part"; }

private:
    bool BeginBlockImpl(bool streamed, uint32_t type, uint32_t level, uint32_t chunkSize);
    bool EndBlock();
    bool WriteChunk();
    bool WriteStream(bool final);
    bool WriteAll(FileAccessor& file, const void* data, uint64_t size);
    void DestroyCompressor();
    void Abandon();

    std::string m_Path;
    FileAccessor m_Output;
    FileAccessor m_Final;
    bool m_TemporaryFileMode = false;
    std::map<std::string, size_t> m_NodeNames;
    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[16] = {};
    std::vector<StorageBlock> m_Blocks;
    std::vector<StorageNode> m_Nodes;
    uint64_t m_UncompressedBytes = 0;
    uint64_t m_DataSize = 0;
    uint64_t m_HeaderAndInfoSize = 0;
    uint32_t m_Crc = 0;
    uint32_t m_Level = 5;
    uint32_t m_ChunkSize = 0;
    class ICompressor* m_Compressor = nullptr;
    void* m_StreamState = nullptr;
    std::vector<uint8_t> m_Input;
    std::vector<uint8_t> m_OutputBuffer;
    StorageBlock m_Current;
    bool m_BlockOpen = false;
    bool m_Streamed = false;
};

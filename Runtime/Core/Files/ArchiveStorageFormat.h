#pragma once
// The archive container's byte layout: header, blocks info, directory. Every
// integer is big-endian; strings end with one zero byte.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Files/Compression.h"

enum ArchiveFlags : uint32_t
{
    kArchiveCompressionTypeMask = 0x3F,
    kArchiveDirectoryInBlocksInfo = 0x40,
    kArchiveBlocksInfoAtEnd = 0x80,
    kArchiveLegacyHeaderSize = 0x100,
};

enum StorageBlockFlags : uint16_t
{
    kStorageBlockCompressionTypeMask = 0x3F,
    kStorageBlockStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4,
};

extern const char kArchiveSignatureFS[];       // "OrvanFS"
extern const char kArchiveSignatureWeb[];      // "OrvanWeb"
extern const char kArchiveSignatureRaw[];      // "OrvanRaw"
extern const char kArchiveSignatureArchive[];  // "OrvanArchive"

struct ArchiveStorageHeader
{
    std::string signature = "OrvanFS";
    uint32_t version = 6;
    std::string versionFamily = "5.x.x";
    std::string engineVersion = "5.4.2f2";
    uint64_t fileSize = 0;
    uint32_t compressedBlocksInfoSize = 0;
    uint32_t uncompressedBlocksInfoSize = 0;
    uint32_t flags = 0;
};

struct StorageBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;
};

struct StorageNode
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    std::string path;
};

const uint32_t kArchiveMaxVersion = 6;
const uint32_t kStorageBlockRecordSize = 10;
const uint32_t kBlocksInfoFixedSize = 20;   // 16-byte hash + block count
const uint32_t kDirectoryNodeFixedSize = 21; // offset, size, flags, terminator

// Limits on what an untrusted archive may ask for.
const size_t kArchiveMaxStringLength = 1039;
const size_t kArchiveMaxSignatureLength = 16;
const uint32_t kArchiveMaxBlocksInfoSize = 64u << 20;
const uint32_t kArchiveMaxWholeBlockSize = 512u << 20;

uint64_t GetHeaderSize(const ArchiveStorageHeader& header);
// Position of the blocks info inside the archive; false when the header gives none.
bool GetBlocksInfoOffset(const ArchiveStorageHeader& header, uint64_t& offset);
uint64_t GetDataOffset(const ArchiveStorageHeader& header);
uint64_t GetBlocksInfoSize(size_t blockCount);
uint64_t GetDirectorySize(const std::vector<StorageNode>& nodes);

// Appends the big-endian forms to a byte buffer.
void WriteArchiveHeader(std::vector<uint8_t>& out, const ArchiveStorageHeader& header);
void WriteArchiveBlocksInfo(std::vector<uint8_t>& out, const uint8_t hash[16], const std::vector<StorageBlock>& blocks);
void WriteArchiveDirectory(std::vector<uint8_t>& out, const std::vector<StorageNode>& nodes);

bool IsArchiveSignature(const char* text);

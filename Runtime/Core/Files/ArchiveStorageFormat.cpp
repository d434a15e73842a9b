/*
 * Computes where the parts of an archive lie and serializes the header, blocks info and directory
 * into a byte buffer. The size functions and the writers describe the same bytes twice, so a field
 * added to a writer must also be counted in the matching size function or in the constants it
 * uses. Nothing here keeps state; the writers append to whatever the buffer already holds.
 */
#include "Runtime/Core/Files/ArchiveStorageFormat.h"

#include <cstring>

const char kArchiveSignatureFS[] = "OrvanFS";
const char kArchiveSignatureWeb[] = "OrvanWeb";
const char kArchiveSignatureRaw[] = "OrvanRaw";
const char kArchiveSignatureArchive[] = "OrvanArchive";

// The 27 fixed bytes are three string terminators, a 4-byte version, an 8-byte file size and three
// 4-byte fields. With the default strings this gives 7 + 5 + 7 + 27 = 46; the legacy flag leaves
// the signature's length out and gives 5 + 7 + 36 = 48.
uint64_t GetHeaderSize(const ArchiveStorageHeader& h)
{
    if (h.flags & kArchiveLegacyHeaderSize)
        return h.versionFamily.size() + h.engineVersion.size() + 36;
    return h.signature.size() + h.versionFamily.size() + h.engineVersion.size() + 27;
}

bool GetBlocksInfoOffset(const ArchiveStorageHeader& h, uint64_t& offset)
{
    if (h.flags & kArchiveBlocksInfoAtEnd)
    {
        // Info at the end can only be located from the total size, so 0 fails; 1000 bytes with 60
        // of info give 940.
        if (h.fileSize == 0 || h.fileSize < h.compressedBlocksInfoSize)
            return false;
        offset = h.fileSize - h.compressedBlocksInfoSize;
        return true;
    }
    offset = GetHeaderSize(h);
    return true;
}

uint64_t GetDataOffset(const ArchiveStorageHeader& h)
{
    uint64_t offset = GetHeaderSize(h);
    if (!(h.flags & kArchiveBlocksInfoAtEnd))
        offset += h.compressedBlocksInfoSize;
    return offset;
}

uint64_t GetBlocksInfoSize(size_t blockCount)
{
    return kBlocksInfoFixedSize + uint64_t(kStorageBlockRecordSize) * blockCount;
}

uint64_t GetDirectorySize(const std::vector<StorageNode>& nodes)
{
    // The 4 bytes are the node count; one node with a 10-character path makes 4 + 21 + 10 = 35.
    uint64_t size = 4;
    for (const StorageNode& n : nodes)
        size += kDirectoryNodeFixedSize + n.path.size();
    return size;
}

static void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
static void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}
static void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int s = 56; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}
static void PutString(std::vector<uint8_t>& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

void WriteArchiveHeader(std::vector<uint8_t>& out, const ArchiveStorageHeader& h)
{
    PutString(out, h.signature);
    PutU32(out, h.version);
    PutString(out, h.versionFamily);
    PutString(out, h.engineVersion);
    PutU64(out, h.fileSize);
    PutU32(out, h.compressedBlocksInfoSize);
    PutU32(out, h.uncompressedBlocksInfoSize);
    PutU32(out, h.flags);
}

void WriteArchiveBlocksInfo(std::vector<uint8_t>& out, const uint8_t hash[16], const std::vector<StorageBlock>& blocks)
{
    out.insert(out.end(), hash, hash + 16);
    PutU32(out, uint32_t(blocks.size()));
    for (const StorageBlock& b : blocks)
    {
        PutU32(out, b.uncompressedSize);
        PutU32(out, b.compressedSize);
        PutU16(out, b.flags);
    }
}

void WriteArchiveDirectory(std::vector<uint8_t>& out, const std::vector<StorageNode>& nodes)
{
    PutU32(out, uint32_t(nodes.size()));
    for (const StorageNode& n : nodes)
    {
        PutU64(out, n.offset);
        PutU64(out, n.size);
        PutU32(out, n.flags);
        PutString(out, n.path);
    }
}

bool IsArchiveSignature(const char* text)
{
    return std::strcmp(text, kArchiveSignatureFS) == 0 || std::strcmp(text, kArchiveSignatureWeb) == 0 ||
           std::strcmp(text, kArchiveSignatureRaw) == 0 || std::strcmp(text, kArchiveSignatureArchive) == 0;
}

#pragma once
// Byte-level builders for archive fixtures, and the Python helper runner.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Files/ArchiveStorageFormat.h"

struct ByteWriter
{
    std::vector<uint8_t> bytes;
    ByteWriter& U16(uint16_t v) { bytes.push_back(uint8_t(v >> 8)); bytes.push_back(uint8_t(v)); return *this; }
    ByteWriter& U32(uint32_t v) { for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(v >> s)); return *this; }
    ByteWriter& U64(uint64_t v) { for (int s = 56; s >= 0; s -= 8) bytes.push_back(uint8_t(v >> s)); return *this; }
    ByteWriter& Str(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); bytes.push_back(0); return *this; }
    ByteWriter& Raw(const void* p, size_t n) { auto b = static_cast<const uint8_t*>(p); bytes.insert(bytes.end(), b, b + n); return *this; }
    ByteWriter& Raw(const std::vector<uint8_t>& v) { return Raw(v.data(), v.size()); }
};

struct FixtureBlock
{
    uint32_t uncompressedSize;
    std::vector<uint8_t> stored;
    uint16_t flags;
};

// An "OrvanFS" archive with the directory in the blocks info, stored uncompressed.
inline std::vector<uint8_t> BuildFSArchive(const std::vector<FixtureBlock>& blocks, const std::vector<StorageNode>& nodes,
                                           bool infoAtEnd = false)
{
    std::vector<StorageBlock> records;
    for (const FixtureBlock& b : blocks)
        records.push_back({b.uncompressedSize, uint32_t(b.stored.size()), b.flags});
    std::vector<uint8_t> info;
    uint8_t hash[16] = {};
    WriteArchiveBlocksInfo(info, hash, records);
    WriteArchiveDirectory(info, nodes);
    ArchiveStorageHeader h;
    h.flags = uint32_t(kArchiveDirectoryInBlocksInfo) | (infoAtEnd ? uint32_t(kArchiveBlocksInfoAtEnd) : 0u);
    h.compressedBlocksInfoSize = h.uncompressedBlocksInfoSize = uint32_t(info.size());
    std::vector<uint8_t> data;
    for (const FixtureBlock& b : blocks)
        data.insert(data.end(), b.stored.begin(), b.stored.end());
    h.fileSize = GetHeaderSize(h) + info.size() + data.size();
    std::vector<uint8_t> out;
    WriteArchiveHeader(out, h);
    if (infoAtEnd)
    {
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), info.begin(), info.end());
    }
    else
    {
        out.insert(out.end(), info.begin(), info.end());
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return r;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        r.insert(r.end(), buf, buf + n);
    std::fclose(f);
    return r;
}

inline bool HavePythonArchiveTool()
{
    return access("/usr/bin/python3", X_OK) == 0 &&
           std::system("/usr/bin/python3 -c 'import lz4.block, lzma' >/dev/null 2>&1") == 0;
}

inline int RunArchiveTool(const std::string& args)
{
    const std::string cmd = "/usr/bin/python3 " ORVAN_SOURCE_DIR "/Runtime/Core/Files/Tests/archive_tool.py " + args;
    return std::system(cmd.c_str());
}

/*
 * Helpers for tests that edit serialized files at the byte level, build old-format ones by hand
 * and compare two readers. The big-endian functions serve the header fields, the little-endian
 * ones the metadata behind the 20-byte header. LegacyFileBuilder collects metadata through chained
 * calls, which must come in the field order of the chosen version because nothing reorders or
 * checks them; Build then adds the header and places the data. The two summary functions yield
 * text that a test can compare, one from parsed contents and one from a Python script.
 */
#pragma once
// Byte helpers and a builder of hand-made serialized files of older format versions.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializedFile/SerializedFileFormat.h"

// Most significant byte first on a host of either byte order: 0x01020304 is stored as 1, 2, 3, 4.
// The vector must already hold at + 4 bytes, since nothing here grows it.
inline void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}
inline uint32_t GetBE32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
// Copies the host's own byte order, so the result is little-endian on a little-endian host. memcpy
// also lets the offset be unaligned.
inline void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
inline uint32_t GetLE32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// The offset of the little-endian version-17 object entry with this identifier and byte size.
inline size_t FindObjectEntry(const std::vector<uint8_t>& b, int64_t localIdentifier, uint32_t byteSize = 5)
{
    // Starts behind the header, and the bound keeps a whole 20-byte entry inside the buffer. The
    // step of 4 finds entries whose file offset is a multiple of 4. Matching the size at +12 as
    // well as the identifier makes a chance hit in other metadata less likely.
    for (size_t at = 20; at + 20 <= b.size(); at += 4)
    {
        int64_t lid;
        std::memcpy(&lid, &b[at], 8);
        if (lid == localIdentifier && GetLE32(b, at + 12) == byteSize)
            return at;
    }
    // 0 can mean "not found" because the scan begins at 20.
    return 0;
}

// Little-endian metadata written field by field, then framed for its format version.
struct LegacyFileBuilder
{
    explicit LegacyFileBuilder(uint32_t v) : version(v) {}
    uint32_t version;
    // Stored by Build for versions below 9 only; from 9 on the offset is computed there.
    uint32_t dataOffsetField = 0;
    std::vector<uint8_t> md;
    std::vector<uint8_t> data;

    template <class T>
    LegacyFileBuilder& Put(T v)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        md.insert(md.end(), p, p + sizeof(T));
        return *this;
    }
    // Put takes its width from the argument's type, so these wrappers fix it: I16(1) appends 2
    // bytes where Put(1) would append 4.
    LegacyFileBuilder& U8(uint8_t v) { return Put(v); }
    LegacyFileBuilder& I16(int16_t v) { return Put(v); }
    LegacyFileBuilder& I32(int32_t v) { return Put(v); }
    LegacyFileBuilder& U32(uint32_t v) { return Put(v); }
    LegacyFileBuilder& I64(int64_t v) { return Put(v); }
    LegacyFileBuilder& Hash() { md.insert(md.end(), 16, 0); return *this; }
    // Counts from the start of md. In the layout for version 9 and later md begins at file offset
    // 20, a multiple of 4, so the file offset is aligned too.
    LegacyFileBuilder& Align4()
    {
        while (md.size() % 4)
            md.push_back(0);
        return *this;
    }
    LegacyFileBuilder& Text(const std::string& s)
    {
        md.insert(md.end(), s.begin(), s.end());
        md.push_back(0);
        return *this;
    }
    // Writes only the number of children; the child nodes themselves are further calls by the
    // caller.
    LegacyFileBuilder& NestedNode(const char* type, const char* name, int32_t size, int32_t typeVersion, uint32_t children)
    {
        return Text(type).Text(name).I32(size).I32(0).I32(0).I32(typeVersion).U32(0).U32(children);
    }
    LegacyFileBuilder& BlobTree(const SerializedTypeTree& t)
    {
        // Both counts come before the two blocks they measure. The nodes are then copied as they
        // lie in memory, so the struct's layout is also the stored one.
        U32(uint32_t(t.nodes.size())).U32(uint32_t(t.strings.size()));
        const uint8_t* p = reinterpret_cast<const uint8_t*>(t.nodes.data());
        md.insert(md.end(), p, p + t.nodes.size() * sizeof(SerializedTypeTreeNode));
        md.insert(md.end(), t.strings.begin(), t.strings.end());
        return *this;
    }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> out(20, 0);
        // Below version 9 the order is header, data, metadata; from 9 on it is header, metadata,
        // padding, data. The header is filled in last in both, once the total size is known.
        if (version < 9)
        {
            // The extra 1 is the byte-order byte, which counts as metadata: 30 bytes in md give a
            // size of 31.
            const uint32_t mdSize = uint32_t(md.size() + 1);
            out.insert(out.end(), data.begin(), data.end());
            out.push_back(0);   // byte order
            out.insert(out.end(), md.begin(), md.end());
            PutBE32(out, 0, mdSize);
            PutBE32(out, 4, uint32_t(out.size()));
            PutBE32(out, 8, version);
            PutBE32(out, 12, dataOffsetField);
            return out;
        }
        out.insert(out.end(), md.begin(), md.end());
        // Rounds up to a multiple of 16. With 50 metadata bytes the output is 70 long, (70 + 15) /
        // 16 * 16 gives 80, and ten zero bytes precede the data. The metadata size in the header
        // leaves this padding out.
        const size_t dataOffset = (out.size() + 15) / 16 * 16;
        out.resize(dataOffset, 0);
        out.insert(out.end(), data.begin(), data.end());
        PutBE32(out, 0, uint32_t(md.size()));
        PutBE32(out, 4, uint32_t(out.size()));
        PutBE32(out, 8, version);
        PutBE32(out, 12, uint32_t(dataOffset));
        return out;
    }
};

// The same one-fact-a-line summary the independent Python reader prints with --summary.
inline std::string SummarizeSerializedFile(const SerializedFileContents& c)
{
    std::string s;
    char line[512];
    snprintf(line, sizeof(line), "header %u %u %u %u %u\n", c.metadataSize, c.fileSize, c.formatVersion, c.dataOffset, unsigned(c.byteOrder));
    s += line;
    s += "engine " + c.engineVersion + " platform " + std::to_string(c.targetPlatform) + " trees " + (c.hasTypeTrees ? "1" : "0") + "\n";
    for (const auto& [key, t] : c.types)
    {
        s += "type " + std::to_string(key) + " " + std::to_string(t.classID) + " nodes " + std::to_string(t.tree.nodes.size()) + "\n";
        for (size_t i = 0; i < t.tree.nodes.size(); ++i)
        {
            snprintf(line, sizeof(line), "node %d %s %s %d %u\n", t.tree.nodes[i].depth, t.tree.GetTypeName(i), t.tree.GetFieldName(i),
                     t.tree.nodes[i].byteSize, t.tree.nodes[i].metaFlags);
            s += line;
        }
    }
    for (const SerializedObjectEntryData& o : c.objects)
        s += "object " + std::to_string(o.localIdentifier) + " " + std::to_string(o.byteStart) + " " + std::to_string(o.byteSize) + " " +
             std::to_string(o.classID) + "\n";
    for (const SerializedExternalEntry& e : c.externals)
        s += "external " + e.path + " " + std::to_string(e.type) + "\n";
    return s;
}

// Runs the independent reader on a file; false only when python3 is not there. A reader that
// refuses the file or fails is a test failure, never a skip.
inline bool RunPythonSerializedFileSummary(const std::string& path, std::string& out)
{
    if (std::system("/usr/bin/python3 -c 'import json, struct' >/dev/null 2>&1") != 0)
        return false;
    // The quotes keep a path with spaces in one argument, and 2>&1 puts the script's error text
    // into out, where the failure message can show it.
    const std::string cmd = std::string("/usr/bin/python3 ") + ORVAN_SOURCE_DIR + "/Runtime/Serialize/SerializedFile/Tests/serialized_file.py --summary '" + path + "' 2>&1";
    out.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
    {
        ADD_FAILURE() << "could not start the independent reader on " << path;
        return true;
    }
    char buf[4096];
    size_t n;
    // The pipe is drained to its end before pclose, which waits for the child and returns its
    // status.
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    if (pclose(p) != 0)
        ADD_FAILURE() << "the independent reader failed on " << path << ":\n" << out;
    return true;
}

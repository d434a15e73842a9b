/*
 * Turns in-memory text assets or finished level files into one archive on disk. BuildAssetBundle
 * serializes the bundle object, along with the text assets when there are some, and gathers the
 * resulting files as named byte buffers. WriteArchive then joins the buffers into a single
 * payload, cuts and compresses it, and writes header, block list with directory, and data in that
 * order. The output path is not touched until all serialization has succeeded; a failure returns
 * false with a message that starts with that path.
 */
#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"

#include <algorithm>

#include "Platform/Foundation/Digest.h"
#include <cstdio>

#include "Runtime/Core/Files/ArchiveStorageFormat.h"
#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

namespace
{
// Changes only ASCII letters, whatever the locale, and leaves other bytes as they are:
// "Assets/UI/Menu.TXT" becomes "assets/ui/menu.txt".
std::string BundleKeyLowerCase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The folder part goes first, so a dot in a folder name cannot cut the result. Only the last
// extension is dropped: "assets/v1.2/menu.en.txt" gives "menu.en".
std::string BundleAssetStem(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// One file inside the archive; the name becomes the path of its directory node.
struct BundleFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// The payload cut into blocks (or one streamed block), the directory stored with
// the block list after the header; written under a temporary name and renamed.
bool WriteArchive(const std::string& outputPath, const AssetBundleBuildOptions& options, const std::vector<BundleFile>& files, std::string& error)
{
    std::vector<uint8_t> payload;
    std::vector<StorageNode> nodes;
    for (const BundleFile& f : files)
    {
        StorageNode n;
        // Taken before the bytes are appended, so files lie back to back: sizes 100 and 50 give
        // offsets 0 and 100.
        n.offset = payload.size();
        n.size = f.bytes.size();
        n.flags = options.serializedFlag ? int(kArchiveNodeSerializedFile) : 0;
        n.path = f.name;
        nodes.push_back(n);
        payload.insert(payload.end(), f.bytes.begin(), f.bytes.end());
    }
    // From here on LZ4HC is treated as LZ4, both for the compressor made and for the type stored
    // in the block flags.
    const uint32_t type = options.compression == kCompressionLZ4HC ? kCompressionLZ4 : options.compression;
    // A streamed archive is one block as long as the payload. The step must never be zero, hence 1
    // for an empty payload and 131072 for a block size of 0. A payload of 300000 bytes with the
    // default size gives blocks of 131072, 131072 and 37856.
    const size_t chunk = options.streamed ? (payload.empty() ? 1 : payload.size()) : (options.blockSize ? options.blockSize : 131072);
    std::vector<StorageBlock> blocks;
    std::vector<uint8_t> data;
    ICompressor* lz4 = type == kCompressionLZ4 ? CreateCompressor(kCompressionLZ4, kMemFile) : nullptr;
    bool ok = true;
    // An empty payload still makes one pass, so the block list holds one entry of uncompressed
    // size 0; the break at the end then leaves the loop. A failed compression stops it through ok.
    for (size_t at = 0; ok && (at < payload.size() || (payload.empty() && blocks.empty())); at += chunk)
    {
        const size_t n = std::min(chunk, payload.size() - at);
        const uint8_t* src = payload.data() + at;
        std::vector<uint8_t> stored;
        if (type == kCompressionNone)
            stored.assign(src, src + n);
        else
        {
            // Compressed data can be larger than its input, so the buffer starts with spare room:
            // 131072 bytes get 197632 for LZMA. The size is passed in as that room and used
            // afterwards to trim the buffer. Any type other than LZ4 or LZMA ends as a failure
            // here.
            size_t size = type == kCompressionLZ4 ? lz4->GetMaxCompressedSize(uint32_t(n)) : n + n / 2 + 1024;
            stored.resize(size);
            ok = type == kCompressionLZ4 ? lz4->CompressMemory(src, n, stored.data(), size)
                                         : type == kCompressionLZMA && LzmaCompressBuffer(src, n, stored.data(), size, 5);
            stored.resize(size);
        }
        StorageBlock b;
        b.uncompressedSize = uint32_t(n);
        b.compressedSize = uint32_t(stored.size());
        b.flags = uint16_t(type | (options.streamed ? kStorageBlockStreamed : 0));
        blocks.push_back(b);
        data.insert(data.end(), stored.begin(), stored.end());
        if (payload.empty())
            break;
    }
    // Released before the result is checked, so the failure path frees it too.
    if (lz4)
        DestroyCompressor(lz4, kMemFile);
    if (!ok)
    {
        error = outputPath + ": the data cannot be compressed";
        return false;
    }
    std::vector<uint8_t> info;
    uint8_t hash[16] = {};
    WriteArchiveBlocksInfo(info, hash, blocks);
    WriteArchiveDirectory(info, nodes);
    ArchiveStorageHeader header;
    header.flags = kArchiveDirectoryInBlocksInfo;
    // The block list and directory are stored uncompressed, so both sizes are the same.
    header.compressedBlocksInfoSize = header.uncompressedBlocksInfoSize = uint32_t(info.size());
    header.fileSize = GetHeaderSize(header) + info.size() + data.size();
    std::vector<uint8_t> out;
    WriteArchiveHeader(out, header);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), data.begin(), data.end());
    const std::string part = outputPath + ".part";
    // The output path receives only a completely written file; if the write or the move fails, the
    // partial file is removed.
    if (!WriteBytesToFile(out.data(), out.size(), part.c_str()) || !MoveFileOrDirectory(part.c_str(), outputPath.c_str(), 0))
    {
        DeleteIfExists(part.c_str(), false);
        error = outputPath + ": cannot be written";
        return false;
    }
    return true;
}

// Sets what both kinds of bundle share. The container, the preload table and the scene flag are
// left to the caller.
void FillBundle(AssetBundle& bundle, const AssetBundleBuildOptions& options)
{
    bundle.SetName(options.bundleName.c_str());
    bundle.m_AssetBundleName.assign(options.bundleName.c_str(), kMemString);
    bundle.m_Dependencies.resize(options.dependencies.size());
    for (size_t i = 0; i < options.dependencies.size(); ++i)
        bundle.m_Dependencies[i].assign(options.dependencies[i].c_str(), kMemString);
    bundle.m_RuntimeCompatibility = options.runtimeCompatibility;
    for (const auto& v : options.classVersions)
        bundle.m_ClassVersionMap.push_back(v);
}
} // namespace

// Uses the first 16 of the 20 SHA-1 bytes, high half first, so a byte 0xA7 adds "a7" and the name
// has 36 characters. It depends on the bundle name alone: the same name gives the same file name
// in every build.
std::string AssetBundleSerializedFileName(const std::string& bundleName)
{
    uint8_t digest[pal::kSha1DigestLength];
    pal::Sha1(bundleName.data(), bundleName.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string name = "CAB-";
    for (int i = 0; i < 16; ++i)
    {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 15];
    }
    return name;
}

// Assets and scenes exclude each other. With both lists empty the asset branch runs and makes an
// archive with one serialized file.
bool BuildAssetBundle(const std::string& outputPath, const AssetBundleBuildOptions& options,
                      const std::vector<AssetBundleTextAssetSource>& assets, const std::vector<AssetBundleSceneSource>& scenes,
                      std::string& error)
{
    if (!assets.empty() && !scenes.empty())
    {
        error = outputPath + ": a bundle holds either assets or scenes";
        return false;
    }
    std::vector<BundleFile> files;
    // Files are numbered under a name of the build, not the one the loader gives them.
    const std::string buildPrefix = "build:" + outputPath + "#";
    if (scenes.empty())
    {
        BundleFile f;
        f.name = AssetBundleSerializedFileName(options.bundleName);
        SerializedFileBuilder b(buildPrefix + f.name);
        AssetBundle* bundle = options.writeBundleObject ? static_cast<AssetBundle*>(b.Produce(ClassID(AssetBundle), 1)) : nullptr;
        if (bundle)
            FillBundle(*bundle, options);
        // Identifier 1 belongs to the bundle object, so assets are numbered from 2, even when no
        // bundle object is written.
        int64_t next = 2;
        for (const AssetBundleTextAssetSource& a : assets)
        {
            auto* text = static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), next++));
            if (!text)
            {
                error = outputPath + ": " + a.path + ": the asset cannot be made";
                return false;
            }
            text->SetName(BundleAssetStem(a.path).c_str());
            text->SetScript(core::string(a.bytes.data(), a.bytes.size()));
            if (bundle)
            {
                AssetInfo info;
                // The table size before the push is the index of the entry about to be added, so
                // each asset's range covers just itself: the third asset gets index 2 and size 1.
                info.preloadIndex = int32_t(bundle->m_PreloadTable.size());
                info.preloadSize = 1;
                info.asset = PPtr<Object>(text);
                bundle->m_PreloadTable.push_back(PPtr<Object>(text));
                // Paths that differ only in ASCII case end up under one key; the multimap keeps
                // both entries in insertion order.
                bundle->m_Container.insert({core::string(BundleKeyLowerCase(a.path).c_str()), info});
            }
        }
        if (bundle)
            bundle->BuildLookups();
        std::string message;
        if (!b.Write(f.bytes, true, &message))
        {
            error = outputPath + ": " + message;
            return false;
        }
        files.push_back(std::move(f));
    }
    else
    {
        // The bundle object sits in a file of its own, so the scene loads never meet it.
        BundleFile head;
        // The head file comes first in the archive and is named after the first scene. Scenes "A"
        // and "B" give "BuildPlayer-A.bundle", "BuildPlayer-A" and "BuildPlayer-B". It is written
        // even when it holds no bundle object.
        head.name = "BuildPlayer-" + scenes.front().name + ".bundle";
        SerializedFileBuilder b(buildPrefix + head.name);
        if (options.writeBundleObject)
        {
            auto* bundle = static_cast<AssetBundle*>(b.Produce(ClassID(AssetBundle), 1));
            FillBundle(*bundle, options);
            bundle->m_IsStreamedSceneAssetBundle = true;
            // Scene names keep their case: the key's file name is what the scene manager matches.
            for (const AssetBundleSceneSource& s : scenes)
                bundle->m_Container.insert({core::string(("assets/scenes/" + s.name + ".scene").c_str()), AssetInfo()});
            bundle->BuildLookups();
        }
        std::string message;
        if (!b.Write(head.bytes, true, &message))
        {
            error = outputPath + ": " + message;
            return false;
        }
        files.push_back(std::move(head));
        // Level files are already serialized and go in byte for byte.
        for (const AssetBundleSceneSource& s : scenes)
            files.push_back({"BuildPlayer-" + s.name, s.levelFile});
    }

    return WriteArchive(outputPath, options, files, error);
}

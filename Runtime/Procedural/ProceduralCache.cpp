// The disk cache of generated procedural images: one LZ4 file per output in a
// folder of the asset-bundle cache named after the material's hash.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/Foundation/FileAttributes.h"
#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Procedural/ProceduralTypes.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
constexpr uint32_t kCacheMagic = 0xF0000D01u;
constexpr uint32_t kCacheHeaderSize = 20;

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24); }

void RemovePath(std::vector<std::string>& list, const std::string& path)
{
    auto it = std::find(list.begin(), list.end(), path);
    if (it != list.end())
        list.erase(it);
}

Cache* CurrentProceduralCache()
{
    CachingManager* manager = GetCachingManager();
    return manager ? manager->GetCurrentCache() : nullptr;
}

// The folder's files; empty for a folder whose information file is missing or foreign.
std::vector<std::string> ReadCacheList(const std::string& folder)
{
    std::vector<std::string> files;
    if (folder.empty() || !ReadFolderInfo(folder, nullptr, &files))
        files.clear();
    return files;
}
}

std::string ProceduralMaterialData::GetCacheFolder() const
{
    std::string name;
    for (uint8_t b : hash.hashData.bytes)
        name += std::to_string((unsigned)b);
    Cache* cache = CurrentProceduralCache();
    return cache ? cache->GetCachePath(name, true) : std::string();
}

std::string ProceduralMaterialData::GetCacheFileName(const ProceduralOutputDescription& output)
{
    char name[32];
    snprintf(name, sizeof(name), "%u.cache", output.PackageUID());
    return name;
}

bool ProceduralMaterialData::ReadCacheFile(std::string& path, SubstanceOutputMap& results, const std::string& folder, const ProceduralOutputDescription& output)
{
    path = folder + "/" + GetCacheFileName(output);
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = false;
    void* pixels = nullptr;
    uint8_t header[kCacheHeaderSize];
    fseek(file, 0, SEEK_END);
    const long length = ftell(file);
    fseek(file, 0, SEEK_SET);
    if (length >= (long)kCacheHeaderSize && fread(header, 1, kCacheHeaderSize, file) == kCacheHeaderSize)
    {
        const uint32_t compressed = GetU32(header + 12), uncompressed = GetU32(header + 16);
        const bool valid = GetU32(header) == kCacheMagic && (uint64_t)length == (uint64_t)compressed + kCacheHeaderSize;
        if (valid && compressed != 0 && uncompressed != 0)
        {
            // The block must hold exactly the chain the upload reads for the header's image, and
            // no more than one LZ4 block of the stored length can expand to.
            const uint16_t width = (uint16_t)(header[4] | (header[5] << 8)), height = (uint16_t)(header[6] | (header[7] << 8));
            const int format = TextureFormatForKitPixelFormat(header[8]);
            const int levels = header[10] == 0 ? ProceduralFullMipChainLength(width, height) : header[10];
            const uint32_t expected = format < 0 ? 0 : ProceduralImageChainSize(width, height, format, levels);
            const bool sane = width != 0 && height != 0 && levels <= ProceduralFullMipChainLength(width, height) && expected != 0 &&
                              uncompressed == expected && uncompressed / 255 <= compressed;
            uint8_t* block = sane ? static_cast<uint8_t*>(ORVAN_MALLOC_ALIGNED(kMemTempAlloc, compressed, 16)) : nullptr;
            if (block && fread(block, 1, compressed, file) == compressed && (pixels = SubstanceSystem::OnMalloc(uncompressed, 16)) != nullptr)
            {
                IDecompressor* lz4 = CreateDecompressor(kCompressionLZ4, kMemTempAlloc);
                size_t consumed = compressed, produced = uncompressed;
                ok = lz4 && lz4->DecompressMemory(block, consumed, pixels, produced) && produced == uncompressed;
                if (lz4)
                    DestroyDecompressor(lz4, kMemTempAlloc);
                if (ok)
                {
                    SubstanceOutputImage image;
                    image.pixels = pixels;
                    image.width = width;
                    image.height = height;
                    image.format = header[8];
                    image.channelOrder = header[9];
                    image.mipCount = header[10];
                    auto existing = results.find(output.instanceID);
                    if (existing != results.end())
                        SubstanceSystem::FreeImage(existing->second.pixels);
                    results[output.instanceID] = image;
                }
            }
            if (block)
                ORVAN_FREE(kMemTempAlloc, block);
        }
    }
    fclose(file);
    if (!ok && pixels)
        SubstanceSystem::FreeImage(pixels);
    return ok;
}

bool ProceduralMaterialData::WriteCacheFile(std::string& path, const std::string& folder, const ProceduralOutputDescription& output,
                                            const SubstanceOutputImage& image)
{
    path = folder + "/" + GetCacheFileName(output);
    if (FileExists(path.c_str()) &&
        (output.uploadState == ProceduralOutputDescription::kBakedUploaded || output.uploadState == ProceduralOutputDescription::kGeneratedUploaded))
        return true;
    const int mips = image.mipCount == 0 ? ProceduralFullMipChainLength(image.width, image.height) : image.mipCount;
    const uint32_t uncompressed = ProceduralImageChainSize(image.width, image.height, output.outputTextureFormat, mips);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = false;
    ICompressor* lz4 = CreateCompressor(kCompressionLZ4, kMemTempAlloc);
    const uint32_t bound = lz4 ? lz4->GetMaxCompressedSize(uncompressed) : 0;
    uint8_t* buffer = bound ? static_cast<uint8_t*>(ORVAN_MALLOC_ALIGNED(kMemTempAlloc, bound, 16)) : nullptr;
    char message[120];
    if (!buffer)
    {
        snprintf(message, sizeof(message), "Could not allocate %d bytes for cache data compression", (int)bound);
        ErrorString(message);
    }
    else
    {
        size_t compressed = bound;
        if (!image.pixels || uncompressed == 0 || !lz4->CompressMemory(image.pixels, uncompressed, buffer, compressed))
            ErrorString("LZ4 compression failure during cache data compression");
        else
        {
            Cache* cache = CurrentProceduralCache();
            if (cache && cache->FreeSpace((int64_t)compressed + kCacheHeaderSize))
            {
                uint8_t header[kCacheHeaderSize] = {};
                PutU32(header, kCacheMagic);
                header[4] = (uint8_t)image.width;
                header[5] = (uint8_t)(image.width >> 8);
                header[6] = (uint8_t)image.height;
                header[7] = (uint8_t)(image.height >> 8);
                header[8] = image.format;
                header[9] = image.channelOrder;
                header[10] = image.mipCount;
                header[11] = 0;
                PutU32(header + 12, (uint32_t)compressed);
                PutU32(header + 16, uncompressed);
                ok = compressed != 0 && fwrite(header, 1, kCacheHeaderSize, file) == kCacheHeaderSize &&
                     fwrite(buffer, 1, compressed, file) == compressed;
                if (!ok)
                    ErrorString("Error while writing compressed cache data");
            }
        }
    }
    if (buffer)
        ORVAN_FREE(kMemTempAlloc, buffer);
    if (lz4)
        DestroyCompressor(lz4, kMemTempAlloc);
    if (fclose(file) != 0 && ok)
    {
        ErrorString("Error while writing compressed cache data");
        ok = false;
    }
    pal::SetExcludedFromBackup(path, true);
    return ok;
}

bool ProceduralMaterialData::ReadCachedOutputs(std::set<uint32_t>& cached)
{
    if (!IsCaching() || Has(kInputsModified))
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> list = ReadCacheList(folder);
    if (list.empty())
        return false;
    SubstanceOutputMap results;
    bool allRead = true;
    for (const ProceduralOutputDescription& output : outputs)
    {
        if (output.instanceID == 0)
            continue;
        std::string path;
        if (ReadCacheFile(path, results, folder, output))
            cached.insert(output.PackageUID());
        else
        {
            DeleteFileOrDirectory(path.c_str());
            RemovePath(list, path);
            allRead = false;
        }
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->AddCachedOutputs(results);
    else
        for (auto& r : results)
            SubstanceSystem::FreeImage(r.second.pixels);
    if (list.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return false;
    }
    const int64_t now = CurrentCacheTime();
    WriteFolderInfo(folder, list, now);
    if (Cache* cache = CurrentProceduralCache())
        cache->TouchFolder(folder, now);
    return allRead;
}

void ProceduralMaterialData::WriteCachedOutputs(const SubstanceOutputMap& results, const std::set<uint32_t>& cached)
{
    if (!IsCaching() || Has(kCacheWritten) || Has(kInputsModified))
        return;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    std::vector<std::string> list = ReadCacheList(folder);
    for (const auto& entry : results)
    {
        const ProceduralOutputDescription* output = nullptr;
        for (const ProceduralOutputDescription& o : outputs)
            if (o.instanceID == entry.first)
            {
                output = &o;
                break;
            }
        if (!output || cached.count(output->PackageUID()))
            continue;
        std::string path;
        if (WriteCacheFile(path, folder, *output, entry.second))
        {
            if (std::find(list.begin(), list.end(), path) == list.end())
                list.push_back(path);
        }
        else
        {
            DeleteFileOrDirectory(path.c_str());
            RemovePath(list, path);
        }
    }
    if (list.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return;
    }
    if (Cache* cache = CurrentProceduralCache())
    {
        bool known = false;
        for (const Cache::Entry& e : cache->GetIndex())
            known = known || e.path == folder;
        int64_t size = 0;
        for (const std::string& f : list)
            size += (int64_t)GetFileLength(f.c_str());
        if (!known)
            cache->AddFolder(folder, size);
    }
    WriteFolderInfo(folder, list, CurrentCacheTime());
    flags |= kCacheWritten;
}

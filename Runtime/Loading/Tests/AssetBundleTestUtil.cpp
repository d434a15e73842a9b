/*
 * Gives the tests their bundles on disk, the raw bytes and checksum of those bundles, and an empty
 * home folder for the cache.
 */
#include "Runtime/Loading/Tests/AssetBundleTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/Foundation/Folders.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"

std::string WriteTestBundle(const std::string& folder, const std::string& name, const AssetBundleBuildOptions& options,
                            const std::vector<AssetBundleTextAssetSource>& assets)
{
    const std::string path = folder + "/" + name;
    std::string error;
    // A failed build marks the test as failed but still returns the path, so the caller runs on
    // and its load fails too.
    EXPECT_TRUE(BuildAssetBundle(path, options, assets, {}, error)) << error;
    return path;
}

std::vector<uint8_t> ReadTestFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Hashes what the archive reader unpacks, not the bytes on disk. If the reader can't open the
// path, the result is the CRC of no data, not an error.
uint32_t TestBundleCrc(const std::string& path)
{
    ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    uint32_t crc = CRC32Begin();
    if (reader->Initialize(path.c_str(), 0) == 0)
    {
        std::vector<uint8_t> bytes(size_t(reader->GetUncompressedSize()));
        uint64_t got = 0;
        reader->Read(0, bytes.size(), bytes.data(), &got);
        crc = CRC32Update(crc, bytes.data(), size_t(got));
        reader->CloseArchiveFile();
    }
    reader->Release();
    return CRC32Finish(crc);
}

std::string UseFreshLibraryFolder()
{
    // The order matters: the cache closes while the old folders still apply, and the folder cache
    // is reset after ORVAN_HOME changes, so later lookups see the new home.
    ShutdownCachingManager();
    const std::string home = LoadingTestFolder();
    setenv("ORVAN_HOME", home.c_str(), 1);
    pal::ResetFolderCache();
    return home + "/Library/OrvanCache";
}

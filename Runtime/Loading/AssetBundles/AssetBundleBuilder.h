#pragma once
// Writes asset-bundle archives the loader reads: one serialized file with the
// bundle object and text assets, or the level files of a streamed-scene
// bundle; packed in one archive with the chosen block compression.
#include <cstdint>
#include <string>
#include <vector>

struct AssetBundleBuildOptions
{
    std::string bundleName;
    std::vector<std::string> dependencies;
    uint32_t compression = 2;         // 0 none, 1 LZMA, 2 LZ4, 3 LZ4HC
    bool streamed = false;            // one stream, not random access (loads through conversion)
    uint32_t blockSize = 131072;
    uint32_t runtimeCompatibility = 1;
    bool writeBundleObject = true;    // false: a bundle whose files hold no bundle object
    bool serializedFlag = true;       // false: the files are not marked as serialized files
    std::vector<std::pair<int32_t, int32_t>> classVersions;
};

struct AssetBundleTextAssetSource
{
    std::string path;   // container key (lower-cased when written)
    std::string bytes;
};

struct AssetBundleSceneSource
{
    std::string name;                 // the scene name scripts load it by
    std::vector<uint8_t> levelFile;   // a level's serialized file
};

// The serialized-file name of a bundle of assets: "CAB-" + 32 hex digits of the bundle's name.
std::string AssetBundleSerializedFileName(const std::string& bundleName);

bool BuildAssetBundle(const std::string& outputPath, const AssetBundleBuildOptions& options,
                      const std::vector<AssetBundleTextAssetSource>& assets, const std::vector<AssetBundleSceneSource>& scenes,
                      std::string& error);

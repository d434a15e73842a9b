#pragma once
// Bundles for the tests: text assets or scenes packed the way the data builder packs them.
#include <string>
#include <vector>

#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"

std::string WriteTestBundle(const std::string& folder, const std::string& name, const AssetBundleBuildOptions& options,
                            const std::vector<AssetBundleTextAssetSource>& assets);
std::vector<uint8_t> ReadTestFile(const std::string& path);
// The CRC-32 of an archive's uncompressed stream (what a caller passes to check a bundle).
uint32_t TestBundleCrc(const std::string& path);
// Points the Library folder at a fresh folder and closes the open cache.
std::string UseFreshLibraryFolder();

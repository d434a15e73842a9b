/*
 * Builds bundles from the sample folders, loads them back through the runtime's own loader, and
 * checks that bad build requests are refused with their reason. Every compression runs the whole
 * path from folder to bundle file to loaded asset, so the builder is held to what the loader can
 * read. Both bundles are unloaded at the end of a turn, because the next turn loads bundles of the
 * same names again.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Runtime/Testing/TestFolders.h"

namespace
{
std::string BundleTestFolder()
{
    return NewTestFolder("bundlebuild");
}
} // namespace

TEST(BundleBuild, TheSampleFoldersBuildBundlesThatLoadInEveryCompression)
{
    const std::string out = BundleTestFolder();
    for (const char* compression : {"lz4", "lzma", "none"})
    {
        std::string error;
        const std::string lorePath = out + "/lore-" + compression;
        const std::string cryptPath = out + "/crypt-" + compression;
        ASSERT_TRUE(BuildAssetBundleFromFolder({std::string(ORVAN_SOURCE_DIR) + "/Assets/Bundles/Lore", lorePath, compression}, error)) << error;
        ASSERT_TRUE(BuildAssetBundleFromFolder({std::string(ORVAN_SOURCE_DIR) + "/Assets/Bundles/Crypt", cryptPath, compression}, error)) << error;

        AssetBundle* lore = LoadAssetBundleFromFile(lorePath, 0, 0);
        ASSERT_TRUE(lore) << compression;
        EXPECT_STREQ(lore->m_AssetBundleName.c_str(), "lore");
        std::vector<Object*> first;
        lore->LoadAssetWithSubAssets("assets/floors/first.txt", nullptr, first);
        ASSERT_EQ(first.size(), 1u);
        // The comparison is exact, so the newline ending the sample file belongs to the expected
        // text.
        EXPECT_EQ(static_cast<TextAsset*>(first[0])->GetText(), "The first floor was dug by hand.\n");
        std::vector<Object*> all;
        lore->LoadAssetWithSubAssets("", nullptr, all);
        // The count is tied to the sample folder: adding an asset to Lore changes it.
        EXPECT_EQ(all.size(), 2u);

        AssetBundle* crypt = LoadAssetBundleFromFile(cryptPath, 0, 0);
        ASSERT_TRUE(crypt) << compression;
        EXPECT_TRUE(crypt->m_IsStreamedSceneAssetBundle);
        // An ASSERT, because the next line reads element 0, which an empty list does not have.
        ASSERT_EQ(crypt->m_Dependencies.size(), 1u);
        EXPECT_STREQ(crypt->m_Dependencies[0].c_str(), "lore");
        EXPECT_EQ(GetAssetBundleManager().GetScenePath("Crypt"), "archive:/BuildPlayer-Crypt/BuildPlayer-Crypt");
        // The scene bundle goes first, since it names lore as its dependency.
        UnloadAssetBundle(crypt, true);
        UnloadAssetBundle(lore, true);
    }
}

TEST(BundleBuild, BadFoldersAreRefusedWithTheirReason)
{
    const std::string out = BundleTestFolder();
    std::string error;
    EXPECT_FALSE(BuildAssetBundleFromFolder({out + "/missing", out + "/x", "lz4"}, error));
    EXPECT_EQ(error, out + "/missing: not a folder");
    // The source folder is a good one here, so the compression name is the only thing left to
    // refuse.
    EXPECT_FALSE(BuildAssetBundleFromFolder({std::string(ORVAN_SOURCE_DIR) + "/Assets/Bundles/Lore", out + "/x", "zip"}, error));
    EXPECT_EQ(error, "--compression: one of lz4, lzma, none");
    // The folder exists but is empty, so the refusal comes from the missing assets and not from
    // the path, as in the first call.
    mkdir((out + "/empty").c_str(), 0755);
    EXPECT_FALSE(BuildAssetBundleFromFolder({out + "/empty", out + "/x", "lz4"}, error));
    EXPECT_EQ(error, out + "/empty: holds no assets");
}

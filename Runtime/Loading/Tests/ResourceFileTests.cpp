/*
 * Checks that unloading a resource file closes its serialized files, deletes the folder with its
 * copied data and destroys the loaded objects only on request. Each of the two rounds writes a
 * bundle, loads it, moves its reader and folder by hand into a ResourceFile and unloads that
 * twice. The bundle of the keeping round is then loaded once more.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/Resources/ResourceFile.h"
#include "Runtime/Loading/Tests/AssetBundleTestUtil.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"

TEST(ResourceFile, UnloadingGivesBackTheFilesTheReaderAndTheCopyOnceAndSaysSoTheSecondTime)
{
    std::string keptPath;
    for (const bool destroyObjects : {true, false})
    {
        // Streamed LZMA is read through a memory folder of its own.
        AssetBundleBuildOptions o;
        o.bundleName = destroyObjects ? "resource-file-destroy" : "resource-file-keep";
        o.compression = 1;
        o.streamed = true;
        const std::string path = WriteTestBundle(LoadingTestFolder(), o.bundleName, o, {{"Assets/Text/Kept.txt", "kept"}});
        if (!destroyObjects)
            keptPath = path;
        AssetBundle* bundle = LoadAssetBundleFromFile(path, 0, 0);
        ASSERT_TRUE(bundle);
        std::vector<Object*> assets;
        bundle->LoadAssetWithSubAssets("", nullptr, assets);
        ASSERT_EQ(assets.size(), 1u);
        // Identifiers are kept instead of pointers, because the round that destroys objects leaves
        // the pointers dangling.
        const InstanceID asset = assets[0]->GetInstanceID(), bundleID = bundle->GetInstanceID();
        const std::vector<std::string> files = GetAssetBundleSerializedFilePaths(*bundle);
        ASSERT_FALSE(files.empty());
        for (const std::string& f : files)
            EXPECT_TRUE(GetPersistentManager().IsStreamLoaded(f)) << f;

        // The file is taken from the bundle, which no longer answers for it.
        GetAssetBundleManager().UnregisterAssetBundle(bundle);
        ResourceFile file;
        file.reader = bundle->m_StorageReader;
        file.path = bundle->m_DataFolder;
        file.pathIsCached = bundle->m_DataFolderIsCache;
        // The reader and the folder now belong to the ResourceFile; clearing them here leaves the
        // bundle nothing to release a second time when it is destroyed.
        bundle->m_StorageReader = nullptr;
        bundle->m_DataFolder.clear();
        // A copy of its own, as the path inside the file object need not survive the unload.
        const std::string folder = file.path.c_str();
        ASSERT_TRUE(IsDirectoryCreated(folder.c_str())) << folder;

        LogCapture log;
        UnloadResourceFile(file, destroyObjects);
        EXPECT_TRUE(log.ExpectNothing());
        // The null reader marks the file as unloaded.
        EXPECT_EQ(file.reader, nullptr);
        for (const std::string& f : files)
            EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(f)) << f;
        EXPECT_FALSE(IsDirectoryCreated(folder.c_str())) << "the copy goes with the file";
        // Asset and bundle object share one fate: gone in the first round, still registered in the
        // second.
        EXPECT_EQ(FindObjectByInstanceID(asset) != nullptr, !destroyObjects);
        EXPECT_EQ(FindObjectByInstanceID(bundleID) != nullptr, !destroyObjects);

        // With the reader already null, the repeated call has nothing to release and reports the
        // message instead.
        UnloadResourceFile(file, destroyObjects);
        EXPECT_TRUE(log.ExpectMessages({"Resource file has already been unloaded."}));
        // Removes what the keeping round left, so the load after the loop cannot simply find the
        // old objects.
        for (InstanceID id : {asset, bundleID})
            if (Object* left = FindObjectByInstanceID(id))
                DestroyObject(left);
    }

    // What an unload left behind and was destroyed later is made again when the file loads again.
    AssetBundle* again = LoadAssetBundleFromFile(keptPath, 0, 0);
    ASSERT_TRUE(again);
    std::vector<Object*> assets;
    again->LoadAssetWithSubAssets("", nullptr, assets);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_STREQ(assets[0]->GetName(), "Kept");
    UnloadAssetBundle(again, true);
}

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "Runtime/Core/Files/AssetCatalogFileSystem.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Testing/LogCapture.h"

using AssetCatalog = FilesTest;

TEST_F(AssetCatalog, ServesDataAssetsUnderItsPrefixReadOnly)
{
    mkdir(Path("catalog").c_str(), 0755);
    WriteFile(Path("catalog/Intro"), std::string(120, 'i'));
    AssetCatalogFileSystemHandler res("res:", Path("catalog").c_str());
    VirtualFileSystem& fs = GetFileSystem();
    ASSERT_TRUE(fs.MountHandler(&res));
    FileEntry a("res:Intro"), b("res:/Intro");
    EXPECT_STREQ(a.handler->GetName(), "AssetCatalog");
    EXPECT_TRUE(a.Exists());
    EXPECT_TRUE(b.Exists());
    EXPECT_EQ(b.GetFileLength(), 120u);
    EXPECT_FALSE(FileEntry("res:Missing").Exists());
    EXPECT_FALSE(FileEntry("res:../catalog/Intro").Exists());

    FileAccessor w;
    EXPECT_FALSE(w.OpenPath("res:Intro", kFileOpenWrite));
    FileAccessor r;
    ASSERT_TRUE(r.OpenPath("res:Intro", kFileOpenRead));
    char buf[100];
    uint64_t n = 0;
    EXPECT_TRUE(r.ReadAt(90, 100, buf, &n));
    EXPECT_EQ(n, 30u);
    EXPECT_EQ(r.GetPosition(), 120u);
    EXPECT_TRUE(r.ReadAt(130, 10, buf, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(r.GetPosition(), 130u);
    EXPECT_TRUE(r.Seek(10, kFileOriginEnd));
    EXPECT_EQ(r.GetPosition(), 110u);
    EXPECT_FALSE(r.Seek(200, kFileOriginBegin));
    EXPECT_TRUE(r.GetEntry().handler->Lock(r.GetEntry(), kFileLockExclusive));
    EXPECT_TRUE(r.Close());
    fs.UnmountHandler(&res);
}

TEST_F(AssetCatalog, WithoutDataAssetsEveryLookupFailsWithAMessage)
{
    AssetCatalogFileSystemHandler res("res:", Path("catalog").c_str(), false);
    FileEntry e;
    std::strcpy(e.path, "res:/Name");
    LogCapture log(true);
    EXPECT_FALSE(res.Exists(e));
    EXPECT_EQ(res.GetFileLength(e), 0u);
    EXPECT_EQ(log.ConsoleText(), "Asset catalog file system is since iOS9 (path: \"Name\")Asset catalog file system is since iOS9 (path: \"Name\")");
}

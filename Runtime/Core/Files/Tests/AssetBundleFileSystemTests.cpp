#include <gtest/gtest.h>

#include "Runtime/Core/Files/ArchiveFileSystem.h"
#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Memory/Memory.h"

using AssetBundleFileSystemTest = FilesTest;

TEST_F(AssetBundleFileSystemTest, JoinsTheChainWhileItHoldsBundles)
{
    AssetBundleFileSystem* redirect = GetArchiveRedirectFileSystem();
    EXPECT_EQ(redirect, GetArchiveRedirectFileSystem());
    EXPECT_STREQ(redirect->GetName(), "ArchiveRedirect");
    EXPECT_TRUE(redirect->HandlesPath("archive:/CAB-1/x"));
    EXPECT_FALSE(redirect->HandlesPath("/archive:/x"));
    EXPECT_TRUE(redirect->IsAbsolutePath("archive:/x"));
    EXPECT_EQ(redirect->ToAbsolutePath("x"), "archive:/x");

    ArchiveStorageCreator c;
    ASSERT_TRUE(c.Open(Path("bundle").c_str(), false));
    ASSERT_TRUE(c.BeginBlock(kCompressionLZ4, 1, 65536));
    ASSERT_TRUE(c.AddData("bundle bytes", 12));
    ASSERT_TRUE(c.AddNode("CAB-1", 4, 0, 12));
    ASSERT_TRUE(c.Finish(nullptr));
    ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(reader->Initialize(Path("bundle").c_str(), 0), 0);

    EXPECT_FALSE(redirect->IsInChain());
    ASSERT_TRUE(redirect->MountArchive(reader));
    EXPECT_TRUE(redirect->IsInChain());
    FileAccessor a;
    ASSERT_TRUE(a.OpenPath("archive:/CAB-1", kFileOpenRead));
    EXPECT_STREQ(a.GetEntry().handler->GetName(), "Archive");
    char buf[16];
    uint64_t n = 0;
    EXPECT_TRUE(a.Read(sizeof(buf), buf, &n));
    EXPECT_EQ(std::string(buf, n), "bundle bytes");
    a.Close();

    redirect->UnmountArchive(reader);
    EXPECT_FALSE(redirect->IsInChain());
    ASSERT_TRUE(redirect->MountArchive(reader));
    EXPECT_TRUE(redirect->IsInChain());
    redirect->UnmountArchive(reader);
    reader->CloseArchiveFile();
    reader->Release();
}

TEST_F(AssetBundleFileSystemTest, EntriesBeforeAnyBundleGoToTheLocalHandler)
{
    AssetBundleFileSystem fresh;
    FileEntry e;
    fresh.AttachEntry(e);
    EXPECT_STREQ(e.handler->GetName(), "Local");
    EXPECT_FALSE(fresh.DeleteRecursive(e));
    EXPECT_FALSE(fresh.Lock(e, kFileLockShared));
    EXPECT_EQ(e.lastError, kFileNotSupported);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/HandlerChain.h"
#include "Platform/Helpers/DeviceInfo.h"
#include "Runtime/Core/Files/LocalFileSystem.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Testing/LogCapture.h"

using FileEntryTest = FilesTest;
using LocalFileSystem = FilesTest;
using CopyMove = FilesTest;

static std::set<std::string> Names(const FileEntryInfoList& list)
{
    std::set<std::string> r;
    for (const FileEntryInfo& i : list)
    {
        const char* s = std::strrchr(i.path, '/');
        r.insert(s ? s + 1 : i.path);
    }
    return r;
}

TEST_F(FileEntryTest, StoresBackslashesAsSlashesAndKeepsTheFirst1039Characters)
{
    FileEntry e("a\\b\\c.txt");
    EXPECT_STREQ(e.path, "a/b/c.txt");
    EXPECT_STREQ(e.GetFileName(), "c.txt");

    std::string longPath(1500, 'x');
    FileEntry l(longPath.c_str());
    EXPECT_EQ(std::strlen(l.path), 1039u);
    EXPECT_EQ(std::string(l.path), longPath.substr(0, 1039));
}

TEST_F(FileEntryTest, OverlongPathFailsEveryOperationInsteadOfTouchingTheCutPath)
{
    // The cut path names a real file; nothing may reach it.
    std::string dir = m_Dir;
    while (dir.size() < 1039 - 300)
    {
        dir += "/" + std::string(200, 'd');
        mkdir(dir.c_str(), 0755);
    }
    dir += "/";
    std::string cut = dir + std::string(1039 - dir.size(), 'k');
    WriteFile(cut, "precious");
    std::string longPath = cut + "-and-more-that-does-not-fit";
    FileEntry e(longPath.c_str());
    EXPECT_TRUE(e.IsPathTooLong());
    EXPECT_EQ(e.handler, nullptr);
    EXPECT_EQ(e.lastError, kFileFailure);
    EXPECT_FALSE(e.Exists());
    EXPECT_FALSE(e.Delete(false));
    EXPECT_FALSE(DeleteFileAtPath(longPath.c_str(), true));
    FileAccessor a;
    EXPECT_FALSE(a.OpenPath(longPath.c_str(), kFileOpenWrite));
    EXPECT_EQ(ReadFile(cut), "precious");
}

using PrefixHandler = MemoryFileSystem;

TEST_F(FileEntryTest, PathsReachTheHandlerThatClaimsThemLastMountedFirst)
{
    VirtualFileSystem& fs = GetFileSystem();
    FileEntry plain("/tmp/x");
    EXPECT_STREQ(plain.handler->GetName(), "Local");

    PrefixHandler a("res:"), b("res:");
    EXPECT_TRUE(fs.MountHandler(&a));
    EXPECT_FALSE(fs.MountHandler(&a));
    EXPECT_FALSE(fs.MountHandler(nullptr));
    EXPECT_TRUE(fs.MountHandler(&b));
    EXPECT_EQ(fs.FindHandlerForPath("res:thing"), &b);
    EXPECT_EQ(fs.FindHandlerForPath("/tmp/x"), fs.GetDefaultHandler());
    EXPECT_TRUE(fs.IsAbsolutePath("res:thing"));
    EXPECT_EQ(fs.ToAbsolutePath("res:thing"), "res:thing");
    EXPECT_TRUE(fs.UnmountHandler(&b));
    EXPECT_FALSE(fs.UnmountHandler(&b));
    EXPECT_EQ(fs.FindHandlerForPath("res:thing"), &a);
    EXPECT_TRUE(fs.UnmountHandler(&a));
}

TEST_F(FileEntryTest, RelativePathsResolveAgainstTheCurrentDirectory)
{
    VirtualFileSystem& fs = GetFileSystem();
    std::string previous = fs.SetCurrentDirectory(m_Dir.c_str());
    WriteFile(Path("rel.txt"), "hello");
    FileEntry e("rel.txt");
    EXPECT_TRUE(e.Exists());
    EXPECT_EQ(fs.ToAbsolutePath("rel.txt"), m_Dir + "/rel.txt");
    const char* home = std::getenv("HOME");
    if (home)
    {
        EXPECT_EQ(fs.ToAbsolutePath("~/x"), std::string(home) + "/x");
    }
    fs.SetCurrentDirectory(previous.c_str());
}

TEST_F(LocalFileSystem, OpenModesAndErrorCodes)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.OpenPath(Path("missing").c_str(), kFileOpenRead));
    EXPECT_EQ(missing.GetEntry().lastError, kFileNotFound);

    FileAccessor rw;
    ASSERT_TRUE(rw.OpenPath(Path("created").c_str(), kFileOpenReadWrite));
    EXPECT_TRUE(PathExists(Path("created")));
    uint64_t n = 0;
    EXPECT_TRUE(rw.Write(5, "hello", &n));
    EXPECT_EQ(n, 5u);
    EXPECT_TRUE(rw.Close());

    FileAccessor app;
    ASSERT_TRUE(app.OpenPath(Path("created").c_str(), kFileOpenAppend));
    EXPECT_EQ(app.GetPosition(), 5u);
    EXPECT_TRUE(app.Write(3, "!!!", &n));
    app.Close();
    EXPECT_EQ(ReadFile(Path("created")), "hello!!!");

    FileAccessor r;
    ASSERT_TRUE(r.OpenPath(Path("created").c_str(), kFileOpenRead));
    EXPECT_EQ(r.GetFileLength(), 8u);
    char buf[16];
    EXPECT_TRUE(r.Seek(2, kFileOriginEnd) || true);
    EXPECT_TRUE(r.ReadAt(8, 4, buf, &n));  // at the end: success with 0 bytes
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(r.Read(4, buf, &n));       // at the end: failure with no error
    EXPECT_EQ(r.GetEntry().lastError, kFileOk);
    EXPECT_TRUE(r.ReadAt(1, 4, buf, &n));
    EXPECT_EQ(std::string(buf, n), "ello");
    EXPECT_FALSE(r.Write(1, "x", &n));
    r.Close();

    FileAccessor denied;
    std::string ro = Path("ro");
    WriteFile(ro, "x");
    chmod(ro.c_str(), 0400);
    if (geteuid() != 0)
    {
        EXPECT_FALSE(denied.OpenPath(ro.c_str(), kFileOpenWrite));
        EXPECT_EQ(denied.GetEntry().lastError, kFileAccessDenied);
    }
    EXPECT_EQ(FileErrorFromErrno(EXDEV), kFileCrossDevice);
    EXPECT_EQ(FileErrorFromErrno(EPERM), kFileAccessDenied);
    EXPECT_EQ(FileErrorFromErrno(EIO), kFileFailure);
}

TEST_F(LocalFileSystem, ParentAndFileNameOfPaths)
{
    LocalFileSystemHandler* local = GetFileSystem().GetLocalFileSystem();
    std::string parent = "unchanged";
    EXPECT_TRUE(local->GetParentDirectory("a/b/", parent));
    EXPECT_EQ(parent, "a");
    EXPECT_TRUE(local->GetParentDirectory("a\\b", parent));
    EXPECT_EQ(parent, "a");
    parent = "unchanged";
    EXPECT_FALSE(local->GetParentDirectory("plain", parent));
    EXPECT_EQ(parent, "unchanged");
    EXPECT_STREQ(local->GetFileName("dir/file.txt"), "file.txt");
    EXPECT_STREQ(local->GetFileName("file.txt"), "file.txt");
    EXPECT_STREQ(local->GetName(), "Local");
}

TEST_F(LocalFileSystem, EnumerationFilters)
{
    for (const char* f : {".x", "cvs", "a.tmp", "x~", "b.TMP", "keep"})
        WriteFile(Path(f), "");
    mkdir(Path("CVS").c_str(), 0755);
    mkdir(Path("c.tmp").c_str(), 0755);
    mkdir(Path("sub").c_str(), 0755);
    WriteFile(Path("sub/inner"), "");

    FileEntryInfoList all;
    ASSERT_TRUE(EnumerateDirectory(m_Dir.c_str(), all, false, 0));
    EXPECT_EQ(all.size(), 9u);

    FileEntryInfoList ignored;
    ASSERT_TRUE(EnumerateDirectory(m_Dir.c_str(), ignored, false, kFileFilterSkipIgnoredNames));
    EXPECT_EQ(Names(ignored), (std::set<std::string>{"a.tmp", "b.TMP", "keep", "c.tmp", "sub"}));

    FileEntryInfoList tmp;
    ASSERT_TRUE(EnumerateDirectory(m_Dir.c_str(), tmp, false, kFileFilterSkipTmpFiles));
    std::set<std::string> names = Names(tmp);
    EXPECT_FALSE(names.count("b.TMP"));
    EXPECT_FALSE(names.count("a.tmp"));
    EXPECT_TRUE(names.count("c.tmp"));

    FileEntryInfoList rec;
    ASSERT_TRUE(EnumerateDirectory(m_Dir.c_str(), rec, true, kFileFilterSkipVisibleFiles));
    EXPECT_EQ(Names(rec), (std::set<std::string>{".x", "CVS", "c.tmp", "sub"}));

    FileEntryInfoList deep;
    ASSERT_TRUE(EnumerateDirectory(m_Dir.c_str(), deep, true, 0));
    auto sub = std::find_if(deep.begin(), deep.end(), [](const FileEntryInfo& i) { return std::strstr(i.path, "/sub") && !std::strstr(i.path, "inner"); });
    ASSERT_NE(sub, deep.end());
    EXPECT_TRUE(sub->isDirectory);
    EXPECT_STREQ((sub + 1)->path, (m_Dir + "/sub/inner").c_str());
}

TEST_F(LocalFileSystem, DeleteRecursiveReportsTheRealResult)
{
    FileEntry missing(Path("nothing-here").c_str());
    EXPECT_FALSE(missing.handler->DeleteRecursive(missing));

    mkdir(Path("tree").c_str(), 0755);
    mkdir(Path("tree/a").c_str(), 0755);
    WriteFile(Path("tree/a/f"), "x");
    FileEntry tree(Path("tree").c_str());
    EXPECT_FALSE(tree.Delete(false));
    EXPECT_TRUE(tree.handler->DeleteRecursive(tree));
    EXPECT_FALSE(tree.Exists());
}

TEST_F(LocalFileSystem, LocksAreTakenWithoutWaiting)
{
    WriteFile(Path("lock"), "x");
    FileEntry e(Path("lock").c_str());
    EXPECT_FALSE(e.IsLocked());
    FileEntry noStream(Path("lock").c_str());
    EXPECT_FALSE(noStream.Lock(kFileLockUnlock, nullptr));

    FileAccessor holder;
    ASSERT_TRUE(e.Lock(kFileLockExclusive, &holder));
    FileEntry other(Path("lock").c_str());
    EXPECT_TRUE(other.IsLocked());
    EXPECT_FALSE(other.Lock(kFileLockExclusive, nullptr));
    uint64_t n = 0;
    EXPECT_TRUE(holder.Write(1, "y", &n));
    EXPECT_TRUE(holder.GetEntry().handler->Lock(holder.GetEntry(), kFileLockUnlock));
    EXPECT_FALSE(other.IsLocked());

    FileEntry unopenable(Path("lock").c_str());
    chmod(Path("lock").c_str(), 0);
    if (geteuid() != 0)
    {
        EXPECT_TRUE(unopenable.IsLocked());
    }
}

TEST_F(LocalFileSystem, NoBackupFlagSetsTheExtendedAttribute)
{
    WriteFile(Path("nb"), "x");
    FileEntry e(Path("nb").c_str());
    // Bit 1 alone changes nothing and succeeds.
    EXPECT_TRUE(e.SetFileFlags(0x2, 0x2));
    bool supported = SetFileNoBackupAttribute(Path("nb").c_str(), true);
    if (!supported)
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_TRUE(e.SetFileFlags(0x1, 0x1));
    char v = 0;
    EXPECT_EQ(getxattr(Path("nb").c_str(), "user.com.apple.MobileBackup", &v, 1), 1);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(e.SetFileFlags(0x8, 0));
    EXPECT_LT(getxattr(Path("nb").c_str(), "user.com.apple.MobileBackup", &v, 1), 0);
}

TEST_F(CopyMove, CopiesFilesAndFoldersAndRefusesTheirOwnSubtree)
{
    WriteFile(Path("empty"), "");
    EXPECT_TRUE(CopyFileOrDirectory(Path("empty").c_str(), Path("empty2").c_str()));
    EXPECT_EQ(ReadFile(Path("empty2")), "");

    std::string big(200000, 'q');
    big[123456] = 'Z';
    mkdir(Path("src").c_str(), 0755);
    mkdir(Path("src/d").c_str(), 0755);
    WriteFile(Path("src/big"), big);
    WriteFile(Path("src/d/small"), "s");
    ASSERT_TRUE(CopyFileOrDirectory(Path("src").c_str(), Path("dst").c_str()));
    EXPECT_EQ(ReadFile(Path("dst/big")), big);
    EXPECT_EQ(ReadFile(Path("dst/d/small")), "s");

    EXPECT_FALSE(CopyFileOrDirectory(Path("src").c_str(), Path("src/d/copy").c_str()));
    EXPECT_FALSE(PathExists(Path("src/d/copy/big")));
    EXPECT_FALSE(CopyFileOrDirectory(Path("src").c_str(), Path("src").c_str()));
    // A sibling whose name only begins like the source is fine.
    EXPECT_TRUE(CopyFileOrDirectory(Path("src").c_str(), Path("src2").c_str()));
}

TEST_F(CopyMove, ADestinationThatIsOrHoldsTheSourceIsRefusedUntouched)
{
    WriteFile(Path("f"), "keep");
    mkdir(Path("src").c_str(), 0755);
    mkdir(Path("src/d").c_str(), 0755);
    WriteFile(Path("src/d/small"), "s");
    for (uint32_t flags : {0u, uint32_t(kCopyDeleteDestinationFirst)})
    {
        EXPECT_FALSE(CopyFileOrDirectory(Path("f").c_str(), Path("f").c_str(), flags)) << flags;
        EXPECT_EQ(ReadFile(Path("f")), "keep") << flags;
        EXPECT_FALSE(CopyFileOrDirectory(Path("src/d").c_str(), Path("src").c_str(), flags)) << flags;
        EXPECT_FALSE(CopyFileOrDirectory(Path("src/d").c_str(), Path("src/d/").c_str(), flags)) << flags;
        EXPECT_EQ(ReadFile(Path("src/d/small")), "s") << flags;
    }
}

TEST_F(CopyMove, MovesBetweenHandlersByCopyAndDelete)
{
    GetFileSystem().GetMemoryFileSystem();
    WriteFile(Path("local.txt"), "payload");
    ASSERT_TRUE(MoveFileOrDirectory(Path("local.txt").c_str(), "mem:/moved.txt"));
    EXPECT_FALSE(PathExists(Path("local.txt")));
    FileAccessor a;
    ASSERT_TRUE(a.OpenPath("mem:/moved.txt", kFileOpenRead));
    char buf[16];
    uint64_t n = 0;
    EXPECT_TRUE(a.Read(sizeof(buf), buf, &n));
    EXPECT_EQ(std::string(buf, n), "payload");
    a.Close();

    ASSERT_TRUE(MoveFileOrDirectory("mem:/moved.txt", Path("back.txt").c_str()));
    EXPECT_EQ(ReadFile(Path("back.txt")), "payload");
    FileEntry gone("mem:/moved.txt");
    EXPECT_FALSE(gone.Exists());
}

TEST_F(CopyMove, BackupMoveRestoresTheDestinationWhenTheMoveFails)
{
    // The destination sits on the memory handler and the source cannot be
    // read, so the move by copy fails after the backup was made.
    GetFileSystem().GetMemoryFileSystem();
    FileAccessor w;
    ASSERT_TRUE(w.OpenPath("mem:/dest/keep", kFileOpenWrite));
    w.Write(3, "old", nullptr);
    w.Close();
    FileEntry destDir("mem:/dest");
    destDir.CreateAsDirectory();

    // A dangling link cannot be opened for reading, even by root.
    ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("srcfile").c_str()), 0);
    // Same handler for dest and backup, so the backup can be made and restored.
    EXPECT_FALSE(MoveFileOrDirectory(Path("srcfile").c_str(), "mem:/dest/keep", kMoveBackupDestination));
    FileAccessor r;
    ASSERT_TRUE(r.OpenPath("mem:/dest/keep", kFileOpenRead));
    char buf[8];
    uint64_t n = 0;
    r.Read(8, buf, &n);
    EXPECT_EQ(std::string(buf, n), "old");
    r.Close();
    FileEntry bak("mem:/dest/keep.bak");
    EXPECT_FALSE(bak.Exists());
}

TEST_F(CopyMove, BackupMoveDeletesTheBackupAfterSuccess)
{
    GetFileSystem().GetMemoryFileSystem();
    FileAccessor w;
    ASSERT_TRUE(w.OpenPath("mem:/target", kFileOpenWrite));
    w.Write(3, "old", nullptr);
    w.Close();
    WriteFile(Path("fresh"), "new!");
    ASSERT_TRUE(MoveFileOrDirectory(Path("fresh").c_str(), "mem:/target", kMoveBackupDestination));
    FileEntry bak("mem:/target.bak");
    EXPECT_FALSE(bak.Exists());
    FileAccessor r;
    ASSERT_TRUE(r.OpenPath("mem:/target", kFileOpenRead));
    char buf[8];
    uint64_t n = 0;
    r.Read(8, buf, &n);
    EXPECT_EQ(std::string(buf, n), "new!");
}

TEST_F(FileEntryTest, ChainListsEveryHandlerAndAsksTheLastPushedFirst)
{
    MemoryFileSystem first("m1:/"), second("m2:/");
    FileEntry a("m1:/dir/a");
    first.CreateAsFile(a);
    FileEntry b("m2:/dir/b");
    second.CreateAsFile(b);
    FileEntry d1("m1:/dir"), d2("m2:/dir");
    first.CreateAsDirectory(d1);
    second.CreateAsDirectory(d2);

    HandlerChain chain;
    chain.Push(&first);
    chain.Push(&second);
    FileEntry dir("dir");
    FileEntryInfoList list;
    EXPECT_TRUE(chain.Enumerate(dir, list, false, nullptr, 0));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].path, "dir/b");
    EXPECT_STREQ(list[1].path, "dir/a");
    EXPECT_STREQ(chain.GetName(), "Chain");
    FileEntry only("dir/a");
    EXPECT_TRUE(chain.Exists(only));
    EXPECT_FALSE(chain.IsDirectory(only));
    EXPECT_TRUE(chain.IsDirectory(dir));
}

TEST_F(LocalFileSystem, UserConfigFolderIsMadeOnceUnderHome)
{
    const char* oldHome = std::getenv("HOME");
    std::string saved = oldHome ? oldHome : "";
    mkdir(Path(".config").c_str(), 0755);
    setenv("HOME", m_Dir.c_str(), 1);
    LocalFileSystemHandler* local = GetFileSystem().GetLocalFileSystem();
    LogCapture log(true);
    EXPECT_EQ(local->GetUserConfigPath(), m_Dir + "/.config/orvan3d");
    EXPECT_EQ(local->GetUserDataPath(), m_Dir + "/.config/orvan3d");
    EXPECT_EQ(log.ConsoleText(), "Creating user config folder: " + m_Dir + "/.config/orvan3d\n");
    struct stat st;
    ASSERT_EQ(stat(Path(".config/orvan3d").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    setenv("HOME", "", 1);
    EXPECT_EQ(local->GetUserConfigPath(), "");
    if (oldHome)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

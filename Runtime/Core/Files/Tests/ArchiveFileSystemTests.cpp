/*
 * Checks that files inside archives can be found, read and listed as if they lay under a root
 * folder. The first tests drive an ArchiveFileSystem directly, setting the handler of each
 * FileEntry by hand. The PlayerDataArchive tests go through the global VirtualFileSystem instead,
 * where a mounted archive is placed in front of the loose files of the same folder. MakeArchive
 * writes real archive files to disk for both groups.
 */
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

#include "Runtime/Core/Files/ArchiveFileSystem.h"
#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/Tests/ArchiveTestUtil.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Testing/LogCapture.h"

using ArchiveFileSystemTest = FilesTest;
using PlayerDataArchive = FilesTest;

namespace
{
// Writes an archive holding the given files (and directory nodes) with LZ4 chunks.
void MakeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files,
                 const std::vector<std::string>& dirs = {})
{
    ArchiveStorageCreator c;
    // A failed ASSERT leaves just this helper, which must return void for that; the calling test
    // carries on.
    ASSERT_TRUE(c.Open(path.c_str(), false));
    ASSERT_TRUE(c.BeginBlock(kCompressionLZ4, 1, 4096));
    // Nodes lie back to back in the order given. With "GGM" and "L0" the first node gets offset 0
    // and length 3, the second offset 3 and length 2.
    uint64_t offset = 0;
    for (auto& f : files)
    {
        ASSERT_TRUE(c.AddData(f.second.data(), f.second.size()));
        ASSERT_TRUE(c.AddNode(f.first.c_str(), 0, offset, f.second.size()));
        offset += f.second.size();
    }
    // Directory nodes hold no data: they have size 0 and sit at the end offset.
    for (auto& d : dirs)
        ASSERT_TRUE(c.AddNode(d.c_str(), kArchiveNodeDirectory, offset, 0));
    ASSERT_TRUE(c.Finish(nullptr));
}

// Failures come back as marker texts, so they can't be mistaken for an empty file. An empty file
// skips the read and gives an empty string.
std::string ReadAll(const char* path)
{
    FileAccessor a;
    if (!a.OpenPath(path, kFileOpenRead))
        return "<unopened>";
    std::string s(size_t(a.GetFileLength()), '\0');
    uint64_t got = 0;
    if (!s.empty() && !a.Read(s.size(), s.data(), &got))
        return "<unread>";
    s.resize(got);
    return s;
}
} // namespace

TEST_F(ArchiveFileSystemTest, FindsNodesUnderItsRoot)
{
    MakeArchive(Path("a.orvan3d"), {{"globalgamemanagers", "GGM"}, {"level0", "L0"}});
    ArchiveFileSystem afs("/app/Data/");
    ASSERT_TRUE(afs.MountArchive(Path("a.orvan3d").c_str(), nullptr));
    // The same path can't be mounted twice; the second try is refused and the first mount stays
    // usable.
    EXPECT_FALSE(afs.MountArchive(Path("a.orvan3d").c_str(), nullptr));
    EXPECT_EQ(afs.GetRoot(), "/app/Data");
    // The root is matched here although it is not at the start of the path.
    EXPECT_TRUE(afs.HandlesPath("x/app/Data/y"));
    EXPECT_TRUE(afs.IsAbsolutePath("/app/Data/level0"));
    EXPECT_EQ(afs.ToAbsolutePath("level0"), "/app/Data/level0");
    EXPECT_STREQ(afs.GetName(), "Archive");

    // The three spellings show how a path becomes a key: the root is cut off when present and a
    // relative path is taken as it is, but a doubled slash isn't folded, so that entry matches no
    // node.
    FileEntry ggm("/app/Data/globalgamemanagers"), doubled("/app/Data//level0"), relative("level0");
    ggm.handler = doubled.handler = relative.handler = &afs;
    EXPECT_TRUE(afs.Exists(ggm));
    EXPECT_FALSE(afs.Exists(doubled));
    EXPECT_TRUE(afs.Exists(relative));
    EXPECT_EQ(afs.GetFileLength(ggm), 3u);

    EXPECT_FALSE(afs.Open(ggm, kFileOpenWrite, 0));
    ASSERT_TRUE(afs.Open(ggm, kFileOpenRead, 0));
    char buf[8];
    uint64_t n = 0;
    // The node has 3 bytes, and a position of 3 is already refused. From the end, the offset
    // counts backwards: 3 - 1 gives position 2, where a read of 8 bytes succeeds with the one byte
    // left.
    EXPECT_FALSE(afs.Seek(ggm, 3, kFileOriginBegin));
    EXPECT_TRUE(afs.Seek(ggm, 1, kFileOriginEnd));
    EXPECT_EQ(afs.GetPosition(ggm), 2u);
    EXPECT_TRUE(afs.Read(ggm, 8, buf, &n));
    EXPECT_EQ(std::string(buf, n), "M");
    EXPECT_FALSE(afs.ReadAt(ggm, 4, 1, buf, &n));  // beyond the node
    EXPECT_TRUE(afs.Close(ggm));
    // Closing needs an open entry, so the second call fails.
    EXPECT_FALSE(afs.Close(ggm));
}

TEST_F(ArchiveFileSystemTest, LaterArchivesWinAndRemovalDropsTheirKeys)
{
    MakeArchive(Path("one"), {{"shared", "first"}, {"only1", "x"}});
    MakeArchive(Path("two"), {{"shared", "second"}});
    // The test keeps ownership of both readers. They are removed from the file system first, then
    // closed and released, so no key points to a reader that is gone.
    ArchiveStorageReader* r1 = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    ArchiveStorageReader* r2 = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(r1->Initialize(Path("one").c_str(), 0), 0);
    ASSERT_EQ(r2->Initialize(Path("two").c_str(), 0), 0);
    ArchiveFileSystem afs("archive:/");
    EXPECT_FALSE(afs.HasArchives());
    afs.AddArchive(r1);
    afs.AddArchive(r2);
    EXPECT_TRUE(afs.HasArchives());
    FileEntry shared("archive:/shared");
    shared.handler = &afs;
    ASSERT_TRUE(afs.Open(shared, kFileOpenRead, 0));
    char buf[16];
    uint64_t n = 0;
    afs.Read(shared, sizeof(buf), buf, &n);
    EXPECT_EQ(std::string(buf, n), "second");
    afs.Close(shared);
    afs.RemoveArchive(r2);
    // Adding the second archive took over the key "shared", and removing it drops the key
    // altogether: the copy in the first archive does not come back.
    EXPECT_FALSE(afs.Exists(shared));
    // Removing an archive that is already out still counts as success.
    EXPECT_TRUE(afs.RemoveArchive(r2));
    afs.RemoveArchive(r1);
    EXPECT_FALSE(afs.HasArchives());
    r1->CloseArchiveFile();
    r2->CloseArchiveFile();
    r1->Release();
    r2->Release();
}

TEST_F(ArchiveFileSystemTest, EnumeratesChildrenOrEverythingBelow)
{
    MakeArchive(Path("e"), {{"dir/a", "1"}, {"dir/b", "2"}, {"dir/sub/c", "3"}, {"dir.txt", "4"}, {"dir/.hidden", "5"}},
                {"dir", "dir/sub"});
    ArchiveFileSystem afs("/root");
    ASSERT_TRUE(afs.MountArchive(Path("e").c_str(), nullptr));
    // Collects the paths into a set, so the order of the listing doesn't matter.
    auto list = [&](const char* path, bool recursive, uint32_t flags) {
        FileEntry e(path);
        FileEntryInfoList l;
        EXPECT_TRUE(afs.Enumerate(e, l, recursive, nullptr, flags));
        std::set<std::string> r;
        for (auto& i : l)
            r.insert(i.path);
        return r;
    };
    // A key that extends the directory's name without a '/' is listed as well.
    EXPECT_EQ(list("dir", false, 0), (std::set<std::string>{"dir/a", "dir/b", "dir/sub", "dir/.hidden", "dir.txt"}));
    // An absolute query gives absolute results, a trailing slash is accepted, and the filter flag
    // leaves out the name that starts with a dot.
    EXPECT_EQ(list("/root/dir/", true, kFileFilterSkipIgnoredNames),
              (std::set<std::string>{"/root/dir/a", "/root/dir/b", "/root/dir/sub", "/root/dir/sub/c", "/root/dir.txt"}));
    FileEntry dir("dir");
    EXPECT_TRUE(afs.IsDirectory(dir));
    FileEntryInfoList none;
    FileEntry missing("nothing");
    // A path without any matching key is an error, not an empty listing.
    EXPECT_FALSE(afs.Enumerate(missing, none, false, nullptr, 0));
    std::string parent;
    EXPECT_TRUE(afs.GetParentDirectory("dir/sub/c", parent));
    EXPECT_EQ(parent, "dir/sub");
}

TEST_F(PlayerDataArchive, ServesItsFilesOverTheLooseFolderAndWritesGoToDisk)
{
    std::string data = Path("Data");
    mkdir(data.c_str(), 0755);
    WriteFile(data + "/globalgamemanagers", "loose");
    WriteFile(data + "/onlyloose", "disk");
    // The archive lies in the very folder it covers. One name exists in both places, one just in
    // the archive and one just on disk, which covers each way a lookup can go.
    MakeArchive(data + "/data.orvan3d", {{"globalgamemanagers", "packed"}, {"level0", "L0"}});
    VirtualFileSystem& fs = GetFileSystem();
    fs.MountPlayerDataArchive(data.c_str(), (data + "/data.orvan3d").c_str());
    ASSERT_NE(fs.GetPlayerDataArchive(), nullptr);
    // Mounting replaces the default handler by a chain that asks the archive first and falls back
    // to disk.
    EXPECT_STREQ(fs.GetDefaultHandler()->GetName(), "Chain");

    EXPECT_EQ(ReadAll((data + "/globalgamemanagers").c_str()), "packed");
    EXPECT_EQ(ReadAll((data + "/level0").c_str()), "L0");
    EXPECT_EQ(ReadAll((data + "/onlyloose").c_str()), "disk");
    FileEntry level(( data + "/level0").c_str());
    EXPECT_EQ(level.GetFileLength(), 2u);

    FileAccessor w;
    // The archive can't be opened for writing, so the chain passes this on to the loose file.
    // ReadFile then shows the new text on disk.
    ASSERT_TRUE(w.OpenPath((data + "/globalgamemanagers").c_str(), kFileOpenWrite));
    uint64_t n = 0;
    w.Write(5, "fresh", &n);
    w.Close();
    EXPECT_EQ(ReadFile(data + "/globalgamemanagers"), "fresh");

    // Mounting again leaves the file system mounted and just logs the complaint looked for here.
    LogCapture log(true);
    fs.MountPlayerDataArchive(data.c_str(), (data + "/data.orvan3d").c_str());
    EXPECT_NE(log.ConsoleText().find("Player data archive is already mounted!"), std::string::npos);
}

TEST_F(PlayerDataArchive, MissingArchiveIsNoErrorAndABadOneIsReported)
{
    VirtualFileSystem& fs = GetFileSystem();
    LogCapture log(true);
    fs.MountPlayerDataArchive(m_Dir.c_str(), Path("data.orvan3d").c_str());
    EXPECT_EQ(fs.GetPlayerDataArchive(), nullptr);
    // A missing archive is a normal setup, so nothing may be logged. Once a file exists but can't
    // be parsed, the error names its path, and the handler stays the plain local one instead of a
    // chain.
    EXPECT_EQ(log.ConsoleText(), "");
    WriteFile(Path("data.orvan3d"), "not an archive at all");
    fs.MountPlayerDataArchive(m_Dir.c_str(), Path("data.orvan3d").c_str());
    EXPECT_EQ(fs.GetPlayerDataArchive(), nullptr);
    EXPECT_NE(log.ConsoleText().find("Failed to install Player data archive: " + Path("data.orvan3d") + "!"), std::string::npos);
    EXPECT_STREQ(fs.GetDefaultHandler()->GetName(), "Local");
}

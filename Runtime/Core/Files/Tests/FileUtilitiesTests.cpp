#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Testing/LogCapture.h"

using FileUtilities = FilesTest;

TEST_F(FileUtilities, ExistenceQueriesTellFilesFromDirectories)
{
    WriteFile(Path("f"), "abc");
    EXPECT_TRUE(FileExists(Path("f").c_str()));
    EXPECT_FALSE(IsDirectoryCreated(Path("f").c_str()));
    EXPECT_FALSE(FileExists(m_Dir.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(m_Dir.c_str()));
    EXPECT_TRUE(FileOrDirectoryExists(m_Dir.c_str()));
    EXPECT_EQ(GetFileLength(Path("f").c_str()), 3u);
    EXPECT_FALSE(DeleteIfExists(Path("none").c_str(), false));
    EXPECT_TRUE(CreateFileIfMissing(Path("f").c_str()));
    EXPECT_FALSE(CreateFileIfMissing(m_Dir.c_str()));
    EXPECT_TRUE(CreateFileIfMissing(Path("new").c_str()));
    EXPECT_TRUE(FileExists(Path("new").c_str()));
}

TEST_F(FileUtilities, CreatesDirectoriesRecursively)
{
    mkdir(Path("a").c_str(), 0755);
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(Path("a/b/c").c_str()));
    EXPECT_TRUE(CreateDirectoryRecursive(""));
    WriteFile(Path("a/file"), "x");
    EXPECT_FALSE(CreateDirectoryRecursive(Path("a/file").c_str()));
    EXPECT_FALSE(CreateDirectoryRecursive(Path("a/file/below").c_str()));
    EXPECT_TRUE(CreateDirectory(Path("a/b").c_str(), false));
    EXPECT_FALSE(CreateDirectory(Path("a/file").c_str(), true));

    LogCapture log(true);
    EXPECT_FALSE(CreateDirectory(Path("missing/parent").c_str()));
    EXPECT_EQ(log.ConsoleText(), "CreateDirectory '" + Path("missing/parent") + "' failed: \n");
    EXPECT_TRUE(DeleteFileOrDirectory(Path("a").c_str()));
    EXPECT_FALSE(FileOrDirectoryExists(Path("a").c_str()));
}

TEST_F(FileUtilities, TextAndByteFiles)
{
    std::string text = "unchanged";
    WriteFile(Path("empty"), "");
    EXPECT_TRUE(ReadTextFile(text, Path("empty").c_str()));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(WriteBytesToFile("hello world", 11, Path("w").c_str()));
    EXPECT_TRUE(ReadTextFile(text, Path("w").c_str()));
    EXPECT_EQ(text, "hello world");
    EXPECT_FALSE(ReadTextFile(text, Path("missing").c_str()));
    char buf[5] = {};
    EXPECT_TRUE(ReadFromFile(Path("w").c_str(), buf, 6, 5));
    EXPECT_EQ(std::string(buf, 5), "world");

    std::set<std::string> contents;
    WriteFile(Path(".hidden"), "");
    EXPECT_TRUE(GetFolderContentsAtPath(m_Dir.c_str(), kFileFilterSkipIgnoredNames, contents));
    EXPECT_EQ(contents, (std::set<std::string>{Path("empty"), Path("w")}));
    EXPECT_TRUE(GetFolderContentsAtPath(Path("nowhere").c_str(), 0, contents));
}

TEST_F(FileUtilities, FileObjectTracksItsPosition)
{
    File f;
    EXPECT_TRUE(f.Close());  // never opened
    ASSERT_TRUE(f.Open(Path("obj").c_str(), kFileOpenReadWrite));
    EXPECT_TRUE(f.IsOpen());
    EXPECT_TRUE(f.Write("abcdef", 6));
    EXPECT_EQ(f.GetPosition(), 6u);
    char buf[8];
    EXPECT_EQ(f.ReadAt(2, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "cde");
    EXPECT_EQ(f.GetPosition(), 5u);
    EXPECT_EQ(f.GetFileLength(), 6u);
    EXPECT_TRUE(f.Lock(kFileLockExclusive));
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.IsOpen());
    File missing;
    EXPECT_FALSE(missing.Open(Path("nope/x").c_str(), kFileOpenRead));
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(FileUtilities, UniqueTemporaryDirectoriesAndFolders)
{
    std::string base = m_Dir + "/";
    std::string dir = CreateUniqueTemporaryDirectory(base.c_str(), 3);
    ASSERT_EQ(dir.size(), base.size() + 32);
    EXPECT_EQ(dir.compare(0, base.size(), base), 0);
    EXPECT_EQ(dir.find_first_not_of("0123456789abcdef", base.size()), std::string::npos);
    EXPECT_TRUE(IsDirectoryCreated(dir.c_str()));
    EXPECT_EQ(CreateUniqueTemporaryDirectory(base.c_str(), 0), "");

    LogCapture log;
    std::string failing = m_Dir + "/missing/";
    EXPECT_EQ(CreateUniqueTemporaryDirectory(failing.c_str(), 2), "");
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Records()[0].mode, uint32_t(kLogModeWarning));
    EXPECT_EQ(log.Messages()[0].rfind("Failed to create temporary cache directory '" + failing, 0), 0u);

    EXPECT_EQ(GetStreamingAssetsPath(), GetApplicationContentsPath() + "/Data/Raw");
    EXPECT_EQ(GetSharedFolderPath(), "Shared");
}

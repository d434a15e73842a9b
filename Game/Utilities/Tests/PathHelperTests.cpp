// File-path helpers over a temporary home: the location folders, the atomic
// write and its backup mark, recursive listings and folder copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "Game/Utilities/Storage/PathUtil.h"

namespace Game::test
{
namespace
{
namespace fs = std::filesystem;

// Each test works in its own randomly named directory under the system's temporary folder, with
// the app's persistent, cache and data folders pointed into it. Put and Get use the file system
// directly, so an expectation about a file's content does not rest on the helpers being tested.
struct PathWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        AppFolderStandIns::Install();
        m_Home = fs::temp_directory_path() / ("pathutil-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_Home);
        // These paths are static and outlive the fixture. Without a new assignment here, a test
        // would use the home that the previous TearDown removed.
        AppFolderStandIns::persistent = (m_Home / "Documents").string();
        AppFolderStandIns::cache = (m_Home / "Caches").string();
        AppFolderStandIns::data = (m_Home / "Tower.app" / "Data").string();
    }
    void TearDown() override
    {
        // With an error code remove_all reports a failure instead of throwing, so the base
        // TearDown still runs.
        std::error_code ec;
        fs::remove_all(m_Home, ec);
        GameWorld::TearDown();
    }
    static void Put(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before the next call reads them. Binary mode keeps them exactly as given.
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string Get(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        // A missing file also reads as empty text, so checks for absence use fs::exists instead.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path m_Home;
};

TEST_F(PathWorld, LocationFoldersAreMadeAndPartsJoinWithoutSeparators)
{
    EXPECT_EQ(PathUtil::PersistentSubfolder(), "Tower.app-data") << "the data folder's second-to-last segment";
    const std::string base = m_Home.string() + "/Documents/Tower.app-data/";
    // Asking for the subfolder's name creates nothing; the GetPath call below makes the folder.
    EXPECT_FALSE(fs::exists(base));
    // The parts are joined as they stand: "saves", "/a" and ".json" give "saves/a.json", where the
    // only separator is the one "/a" brings.
    EXPECT_EQ(PathUtil::GetPath(PathUtil::Location::Persistent, {"saves", "/a", ".json"}), base + "saves/a.json");
    EXPECT_TRUE(fs::is_directory(base));
    EXPECT_EQ(PathUtil::GetPath(PathUtil::Location::TemporaryCache, {"x"}), m_Home.string() + "/Caches/" + PathUtil::CacheSubfolder() + "/x");
    EXPECT_THROW(PathUtil::GetPath(static_cast<PathUtil::Location>(2), {"x"}), OrvanEngine::NullReferenceException);

    // The first three bytes are the UTF-8 byte order mark, which ReadText must drop.
    Put(base + "bom.txt", "\xEF\xBB\xBFhello");
    EXPECT_TRUE(PathUtil::FileExists("bom.txt", PathUtil::Location::Persistent));
    EXPECT_EQ(PathUtil::ReadText("bom.txt", PathUtil::Location::Persistent), "hello");
    EXPECT_THROW(PathUtil::ReadText("none.txt", PathUtil::Location::Persistent), OrvanEngine::ScriptException);
}

TEST_F(PathWorld, AtomicWritesReplaceTheFileAndMarkItForNoBackup)
{
    const std::string path = (m_Home / "state.json").string();
    Put(path, "old");
    // A temporary file left by an interrupted write must neither block the next write nor survive
    // it.
    Put(path + PathUtil::kTemporarySuffix, "stale half write");
    PathUtil::WriteTextAtomic("new", path);
    EXPECT_EQ(Get(path), "new");
    EXPECT_FALSE(fs::exists(path + PathUtil::kTemporarySuffix));
    // Comparing the whole list shows exactly one mark, on the final path and not on the temporary
    // name.
    EXPECT_EQ(AppFolderStandIns::noBackupMarks, std::vector<std::string>{path});
    EXPECT_FALSE(PathUtil::IsFileLocked((m_Home / "missing").string()));
    EXPECT_FALSE(PathUtil::IsFileLocked(path));
    PathUtil::DeleteIfExists(path);
    // The second call finds no file and must pass quietly.
    PathUtil::DeleteIfExists(path);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PathWorld, MovesChangeNothingWithoutASourceOrOverwrite)
{
    // With no parts the result is the folder itself, ending in a separator, so names can be
    // appended directly.
    const std::string base = PathUtil::GetPath(PathUtil::Location::Persistent, {});
    PathUtil::MoveFile("missing", "b", PathUtil::Location::Persistent, true);
    EXPECT_FALSE(fs::exists(base + "b"));
    Put(base + "a", "A");
    Put(base + "b", "B");
    PathUtil::MoveFile("a", "b", PathUtil::Location::Persistent, false);
    EXPECT_EQ(Get(base + "a"), "A");
    EXPECT_EQ(Get(base + "b"), "B");
    PathUtil::MoveFile("a", "b", PathUtil::Location::Persistent, true);
    EXPECT_FALSE(fs::exists(base + "a"));
    EXPECT_EQ(Get(base + "b"), "A");
    Put(base + "old/x/y", "Y");
    PathUtil::DeleteFolder("old", PathUtil::Location::Persistent);
    EXPECT_FALSE(fs::exists(base + "old"));
}

TEST_F(PathWorld, ListingsPutAFoldersFilesFirstAndDropExcludedExtensionsEverywhere)
{
    const fs::path root = m_Home / "tree";
    Put(root / "a.txt", "1");
    Put(root / "skip.meta", "2");
    Put(root / "sub" / "b.txt", "3");
    Put(root / "sub" / "deeper" / "c.META", "4");
    Put(root / "sub" / "deeper" / "d.meta", "5");
    // The link leads back to the root. Following it would list the same files again, so the count
    // of three also shows that it is skipped.
    fs::create_directory_symlink(root, root / "sub" / "loop");
    const std::vector<std::string> files = PathUtil::GetFilesRecursive(root.string(), {".meta"});
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], (root / "a.txt").string()) << "the folder's own files first";
    EXPECT_EQ(files[1], (root / "sub" / "b.txt").string());
    EXPECT_EQ(files[2], (root / "sub" / "deeper" / "c.META").string()) << "letter case counts";

    // A deep chain is walked without recursion.
    fs::path deep = m_Home / "deep";
    for (int i = 0; i < 200; ++i)
        deep /= "d";
    Put(deep / "end.txt", "x");
    EXPECT_EQ(PathUtil::GetFilesRecursive((m_Home / "deep").string(), {}).size(), 1u);
}

TEST_F(PathWorld, FolderCopiesKeepExistingFilesWithOneWarningEach)
{
    const fs::path from = m_Home / "from";
    const fs::path to = m_Home / "to";
    Put(from / "a.txt", "new a");
    Put(from / "sub" / "b.txt", "new b");
    Put(from / "sub" / "c.txt", "new c");
    Put(to / "a.txt", "old a");
    Put(to / "sub" / "c.txt", "old c");
    ScriptLogCapture log;
    const std::vector<std::string> copied = PathUtil::CopyFolder(from.string(), to.string(), false);
    // The order of the returned list is not part of the expectation, hence the sorted copy. The
    // list names every source file by its relative path, including the two whose targets were
    // kept.
    std::vector<std::string> sorted = copied;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a.txt", "sub/b.txt", "sub/c.txt"}));
    EXPECT_EQ(Get(to / "a.txt"), "old a");
    EXPECT_EQ(Get(to / "sub" / "b.txt"), "new b");
    EXPECT_EQ(Get(to / "sub" / "c.txt"), "old c");
    // One warning each for a.txt and sub/c.txt; sub/b.txt had no file in its way.
    EXPECT_EQ(MessagesWith(log, "Kept the existing file").size(), 2u);
    PathUtil::CopyFolder(from.string(), to.string(), true);
    EXPECT_EQ(Get(to / "sub" / "c.txt"), "new c");
}

TEST_F(PathWorld, PatternsAndSeparators)
{
    // The pattern may match anywhere in the name, here at "012"; only an explicit anchor ties it
    // to the start.
    EXPECT_TRUE(PathUtil::MatchesPattern("save_012.json", "[0-9]{3}"));
    EXPECT_FALSE(PathUtil::MatchesPattern("save.json", "^[0-9]"));
    EXPECT_THROW(PathUtil::MatchesPattern("x", "("), OrvanEngine::ArgumentException);
    EXPECT_EQ(PathUtil::TrimLeadingSeparator("///a/b"), "a/b");
    EXPECT_EQ(PathUtil::TrimLeadingSeparator("a/b"), "a/b");
    // Empty text throws, so a caller must pass at least one character.
    EXPECT_THROW(PathUtil::TrimLeadingSeparator(""), OrvanEngine::IndexOutOfRangeException);
}
} // namespace
} // namespace Game::test

// The data cipher under the build's key and the file store over a temporary
// persistent-data folder: overwrite rules, folders, damaged files, moves, lists
// and JSON documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "Game/Utilities/Storage/DataCipher.h"
#include "Game/Utilities/Storage/FileStore.h"

namespace Game::test
{
namespace
{
namespace fs = std::filesystem;

// Repeatable test bytes: 5, 18, 31 and so on, wrapping at 256. Neighbours differ, so a lost or
// shifted byte shows up.
std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 13 + 5);
    return v;
}

TEST(DataCipher, RoundTripsAndPadsToWholeBlocks)
{
    struct Case
    {
        // Padding always adds 1 to 16 bytes, so an input that already fills its blocks grows by a
        // whole one: 16 gives 32, and even empty input gives 16.
        size_t in, out;
    };
    for (const Case c : {Case{0, 16}, Case{5, 16}, Case{16, 32}, Case{33, 48}})
    {
        const std::vector<uint8_t> plain = Counting(c.in);
        const std::vector<uint8_t> cipher = DataCipher::EncryptBytes(plain);
        EXPECT_EQ(cipher.size(), c.out) << c.in;
        EXPECT_EQ(DataCipher::EncryptBytes(plain), cipher) << "one vector for every message";
        EXPECT_EQ(DataCipher::DecryptBytes(cipher), plain) << c.in;
    }
    const std::string text = "Grüße, 世界 — ok";
    const std::string base64 = DataCipher::EncryptText(text);
    EXPECT_EQ(base64.find('\n'), std::string::npos);
    // Base64 writes 4 characters for every 3 bytes begun, and the + 2 rounds the division up. The
    // text is 22 bytes in UTF-8, which pads to 32, and (32 + 2) / 3 = 11 groups make 44
    // characters.
    EXPECT_EQ(base64.size(), 4 * ((DataCipher::EncryptBytes({text.begin(), text.end()}).size() + 2) / 3));
    EXPECT_EQ(DataCipher::DecryptText(base64), text);
}

// One whole block that decrypts to sixteen zero bytes, whatever the build's key:
// the first block of the cipher text of sixteen zeros. A last byte 0 is no padding.
std::vector<uint8_t> BadlyPadded()
{
    // Sixteen bytes encrypt to 32, the second block being nothing but padding. Cutting that block
    // off leaves data of a valid length whose padding is wrong, so the length check passes and the
    // padding check must catch it.
    const std::vector<uint8_t> cipher = DataCipher::EncryptBytes(std::vector<uint8_t>(16, 0));
    return std::vector<uint8_t>(cipher.begin(), cipher.begin() + 16);
}

// The cipher's error: a script exception of its own, not one of the runtime's
// argument or null errors, with the cipher's message.
std::string CipherErrorOf(const std::vector<uint8_t>& bytes)
{
    // Handlers are tried in order, so the two specific kinds stand before the general one, which
    // could otherwise take them and hide the difference.
    try
    {
        DataCipher::DecryptBytes(bytes);
    }
    catch (const OrvanEngine::ArgumentException&)
    {
        return "an argument error";
    }
    catch (const OrvanEngine::NullReferenceException&)
    {
        return "a null-reference error";
    }
    catch (const OrvanEngine::ScriptException& e)
    {
        return ErrorMessage(e);
    }
    return "no error";
}

TEST(DataCipher, PartBlocksBadPaddingAndBadBase64RaiseTheirErrors)
{
    const std::vector<uint8_t> cipher = DataCipher::EncryptBytes(Counting(20));
    // Fifteen bytes are one short of a block, so this fails on its length before padding comes
    // into question.
    EXPECT_EQ(CipherErrorOf(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 15)), "The input data is not a complete block.");
    EXPECT_EQ(CipherErrorOf(BadlyPadded()), "Padding is invalid and cannot be removed.");
    EXPECT_THROW(DataCipher::DecryptText("not base64!"), OrvanEngine::FormatException);
}

// Gives each case a documents folder and a data folder of its own on the real disk, with local
// encryption switched on.
struct FileStoreWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        AppFolderStandIns::Install();
        // The random part keeps runs that share the machine's temporary folder out of each other's
        // files.
        m_Root = fs::temp_directory_path() / ("filestore-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_Root / "documents");
        fs::create_directories(m_Root / "data");
        AppFolderStandIns::persistent = (m_Root / "documents").string();
        AppFolderStandIns::data = (m_Root / "data").string();
        BuildConfig::EncryptLocalFiles = true;
    }
    void TearDown() override
    {
        // The flag is global and one case switches it off, so it is restored here even if that
        // case stopped early.
        BuildConfig::EncryptLocalFiles = true;
        std::error_code ec;
        // The overload with an error code reports a failed removal without throwing, so the base
        // TearDown still runs.
        fs::remove_all(m_Root, ec);
        GameWorld::TearDown();
    }
    // Reads the bytes past the store, in binary mode so that nothing is translated. A file that
    // cannot be opened reads as an empty string.
    static std::string Raw(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteRaw(const fs::path& p, const std::string& bytes)
    {
        fs::create_directories(p.parent_path());
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // file before the store reads them.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    fs::path Doc(const std::string& name) const { return m_Root / "documents" / name; }
    fs::path m_Root;
};

struct StoredRecord
{
    // The default differs from the levels the cases store, so a field that was not read back would
    // show.
    int32_t level = 1;
    std::string name;
    std::vector<int32_t> ids;
    static void Describe(JsonFields<StoredRecord>& f) { f("level", &StoredRecord::level)("name", &StoredRecord::name)("ids", &StoredRecord::ids); }
};

TEST_F(FileStoreWorld, EncryptedFilesHoldCipherBytesAndReadBack)
{
    // The first flag asks for encryption, the second allows overwriting.
    ASSERT_TRUE(FileStore::WriteText("{\"a\":1}", "save.json", true, true));
    const std::string raw = Raw(Doc("save.json"));
    // The seven characters of the JSON pad to one block of 16.
    EXPECT_EQ(raw.size(), 16u);
    EXPECT_EQ(raw.find("\"a\""), std::string::npos) << "no plain text on disk";
    const std::vector<uint8_t> plain = DataCipher::DecryptBytes(std::vector<uint8_t>(raw.begin(), raw.end()));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "{\"a\":1}");
    EXPECT_EQ(FileStore::ReadText("save.json"), NullableText("{\"a\":1}"));
    // With false the file is not decrypted, so the caller gets the 16 cipher bytes as they are.
    EXPECT_EQ(FileStore::ReadTextAtPath(Doc("save.json").string(), false)->size(), 16u);
    EXPECT_EQ(FileStore::GetPath("save.json"), Doc("save.json").string());
    EXPECT_TRUE(FileStore::Exists("save.json"));
    EXPECT_FALSE(FileStore::Exists("other.json"));
    // An absolute name stands for itself.
    EXPECT_EQ(FileStore::GetPath(Doc("x").string()), Doc("x").string());
}

TEST_F(FileStoreWorld, OverwriteFalseKeepsTheOldFileAndSubFoldersAreMade)
{
    ASSERT_TRUE(FileStore::WriteBytes({1, 2, 3}, "keep.bin", false, true));
    // Refusal is a false result and not an exception, and the old content stays byte for byte.
    EXPECT_FALSE(FileStore::WriteBytes({9}, "keep.bin", false, false));
    EXPECT_EQ(Raw(Doc("keep.bin")), std::string("\x01\x02\x03", 3));
    EXPECT_TRUE(FileStore::WriteBytes({9}, "keep.bin", false, true));
    // The shorter content replaces the file whole; nothing of the old three bytes is left behind
    // the new one.
    EXPECT_EQ(Raw(Doc("keep.bin")), "\x09");

    // Forbidding an overwrite does not stop a first write, and both missing folders are made on
    // the way.
    ASSERT_TRUE(FileStore::WriteText("inside", "cache/images/a.txt", false, false));
    EXPECT_TRUE(fs::is_directory(Doc("cache/images")));
    EXPECT_EQ(Raw(Doc("cache/images/a.txt")), "inside");
}

TEST_F(FileStoreWorld, DamagedOrMissingFilesReadAsNullAndStayAsTheyWere)
{
    const std::vector<uint8_t> padding = BadlyPadded();
    // One sample for each way decryption fails: 15 bytes are no whole block, and 16 bytes with
    // wrong padding fail after decrypting. The store turns both errors into an empty result, logs
    // nothing and does not delete the file.
    const std::string damaged[] = {std::string(15, 'x'), std::string(padding.begin(), padding.end())};
    for (const std::string& bytes : damaged)
    {
        WriteRaw(Doc("broken.json"), bytes);
        ScriptLogCapture log;
        EXPECT_FALSE(FileStore::ReadBytes("broken.json")) << bytes.size();
        EXPECT_FALSE(FileStore::ReadText("broken.json"));
        EXPECT_FALSE(FileStore::ReadObject<StoredRecord>("broken.json"));
        EXPECT_TRUE(log.ExpectNothing());
        EXPECT_EQ(Raw(Doc("broken.json")), bytes);
    }
    ScriptLogCapture log;
    EXPECT_FALSE(FileStore::ReadBytes("missing.json"));
    EXPECT_FALSE(FileStore::ReadText("missing.json"));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(FileStoreWorld, MissingObjectReadsAsNullInsteadOfRaising)
{
    EXPECT_NO_THROW(EXPECT_FALSE(FileStore::ReadObject<StoredRecord>("nothing.json")));
    EXPECT_NO_THROW(EXPECT_FALSE(FileStore::ReadObjectFromDataPath<StoredRecord>("nothing.json")));
    EXPECT_FALSE(FileStore::LoadTexture("no-texture"));

    StoredRecord r;
    r.level = 7;
    r.name = "Ava";
    r.ids = {3, 1};
    ASSERT_TRUE(FileStore::WriteObject(r, "records/hero.json"));
    const std::optional<StoredRecord> back = FileStore::ReadObject<StoredRecord>("records/hero.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, 7);
    EXPECT_EQ(back->name, "Ava");
    EXPECT_EQ(back->ids, (std::vector<int32_t>{3, 1}));
    // Text that is not the document's JSON still reaches the caller.
    ASSERT_TRUE(FileStore::WriteText("{not json", "bad.json", true, true));
    // The file decrypts well, so this is not the damage that reads as null. A caller of ReadObject
    // has to handle both an empty result and this exception.
    EXPECT_THROW(FileStore::ReadObject<StoredRecord>("bad.json"), OrvanEngine::FormatException);
}

TEST_F(FileStoreWorld, PlainTextIsRefusedWhileEncryptionIsOn)
{
    {
        // The inner scope ends the capture before the second half of the case.
        ScriptLogCapture log;
        EXPECT_FALSE(FileStore::WritePlainText("open", "plain/notes.txt"));
        EXPECT_EQ(MessagesWith(log, "notes.txt").size(), 1u);
    }
    EXPECT_FALSE(fs::exists(Doc("plain/notes.txt")));
    // The refusal comes before any work on disk, so not even the folder is made.
    EXPECT_FALSE(fs::exists(Doc("plain")));

    BuildConfig::EncryptLocalFiles = false;
    ASSERT_TRUE(FileStore::WritePlainText("open", "plain/notes.txt"));
    EXPECT_EQ(Raw(Doc("plain/notes.txt")), "open");
    EXPECT_TRUE(FileStore::WritePlainText("again", "plain/notes.txt")) << "no check for an existing file";
    // With the flag off, ReadText takes the file as plain text. With it on, the same call expects
    // cipher bytes.
    EXPECT_EQ(FileStore::ReadText("plain/notes.txt"), NullableText("again"));
}

TEST_F(FileStoreWorld, MoveDeleteAndList)
{
    ASSERT_TRUE(FileStore::WriteBytes({1}, "a.bin", false, true));
    ASSERT_TRUE(FileStore::WriteBytes({2}, "b.bin", false, true));
    // Move never replaces a file. On a refusal both files keep their content.
    EXPECT_FALSE(FileStore::Move("a.bin", "b.bin")) << "the target exists";
    EXPECT_EQ(Raw(Doc("a.bin")), "\x01");
    EXPECT_EQ(Raw(Doc("b.bin")), "\x02");
    EXPECT_FALSE(FileStore::Move("missing.bin", "c.bin"));
    EXPECT_TRUE(FileStore::Move("a.bin", "c.bin"));
    EXPECT_FALSE(fs::exists(Doc("a.bin")));
    EXPECT_EQ(Raw(Doc("c.bin")), "\x01");

    EXPECT_TRUE(FileStore::Delete("c.bin"));
    // What counts is that the file is gone afterwards, so deleting it twice succeeds. A missing
    // folder gives false, and so does a name that is itself a folder.
    EXPECT_TRUE(FileStore::Delete("c.bin")) << "a missing file in an existing folder";
    EXPECT_FALSE(FileStore::Delete("no-folder/c.bin"));
    fs::create_directories(Doc("folder"));
    EXPECT_FALSE(FileStore::Delete("folder"));

    // No folder gives no list at all, while an empty folder gives an empty list, so callers can
    // tell the two apart.
    EXPECT_FALSE(FileStore::ListFiles("no-folder"));
    ASSERT_TRUE(FileStore::ListFiles("folder"));
    EXPECT_TRUE(FileStore::ListFiles("folder")->empty());
    ASSERT_TRUE(FileStore::WriteBytes({1}, "folder/x.dat", false, true));
    fs::create_directories(Doc("folder/sub"));
    // Names come without their folder, and the sub folder is left out.
    EXPECT_EQ(*FileStore::ListFiles("folder"), std::vector<std::string>{"x.dat"});
}

TEST_F(FileStoreWorld, TheDataFolderReadsLogOnceOnFailure)
{
    ASSERT_TRUE(FileStore::WriteTextToDataPath("{\"level\":3}", "config/c.json", false, true));
    EXPECT_TRUE(FileStore::ExistsInDataPath("config/c.json"));
    // The data folder and the documents folder are separate roots; a file in one is not found
    // through the other.
    EXPECT_FALSE(FileStore::Exists("config/c.json"));
    EXPECT_EQ(FileStore::ReadObjectFromDataPath<StoredRecord>("config/c.json")->level, 3);
    ScriptLogCapture log;
    EXPECT_FALSE(FileStore::ReadTextFromDataPath("config/none.json", false));
    // Unlike a missing file in the documents folder, which is silent, a failed read here leaves
    // one message that holds the path.
    EXPECT_EQ(MessagesWith(log, "config/none.json").size(), 1u);

    FileStore::CopyInDataPath("config/c.json", "config/d.json", false);
    EXPECT_EQ(FileStore::ReadTextFromDataPath("config/d.json", false), NullableText("{\"level\":3}"));
    // The last flag allows overwriting. Where Move returns false, this copy raises, both for a
    // target that exists and for a missing source.
    EXPECT_THROW(FileStore::CopyInDataPath("config/c.json", "config/d.json", false), OrvanEngine::ScriptException);
    EXPECT_NO_THROW(FileStore::CopyInDataPath("config/c.json", "config/d.json", true));
    EXPECT_THROW(FileStore::CopyInDataPath("config/none.json", "config/e.json", true), OrvanEngine::ScriptException);
}
} // namespace
} // namespace Game::test

// Saving the player: the first save makes the main file only, the second keeps
// the first as the backup; the new file is on the device before any rename and
// the folder after the last; a failure at any step logs its error and leaves a
// whole save the loader reads; encrypted saves are no plain JSON; an earlier
// run's temporary files are gone after the first save; the pending local
// notifications' stored texts go with the save once their scheduler is set up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/CoreServices/NotificationSchedule.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"

namespace Game::test
{
namespace
{
namespace fs = std::filesystem;

// The file store's steps, one of which may be made to fail.
class FailingSaveFiles final : public ISaveFiles
{
public:
    // Wraps the real store and passes each call on to it, so a save in these tests works on real
    // files except at the one step chosen to fail.
    explicit FailingSaveFiles(std::shared_ptr<ISaveFiles> real) : m_Real(std::move(real)) {}
    // Holds the name of the step to fail; empty means none does.
    std::string failing;
    // The steps taken, temporary names written as "tmp".
    std::vector<std::string> steps;
    bool Write(const std::string& text, const std::string& name, bool encrypt) override
    {
        Note("write " + Named(name));
        // The step is noted even when it is made to fail, but the real store is then not called,
        // so the disk stays as the previous step left it.
        return failing != "write" && m_Real->Write(text, name, encrypt);
    }
    // Fails for temporary names alone: questions about the main and backup files still get a true
    // answer, so a save goes wrong just where it checks the file it wrote. The check is not noted
    // as a step.
    bool Exists(const std::string& name) override { return !(failing == "exists" && SaveOps::IsTemporaryName(name)) && m_Real->Exists(name); }
    bool Flush(const std::string& name) override
    {
        Note("flush " + Named(name));
        return failing != "flush" && m_Real->Flush(name);
    }
    bool KeepAsBackup(const std::string& main, const std::string& backup) override
    {
        Note("backup " + main + " " + backup);
        return failing != "backup" && m_Real->KeepAsBackup(main, backup);
    }
    bool Replace(const std::string& source, const std::string& target) override
    {
        Note("replace " + Named(source) + " " + target);
        return failing != "replace" && m_Real->Replace(source, target);
    }
    // Passed on without a note, so deletions do not appear in the list of steps a test compares.
    bool Delete(const std::string& name) override { return m_Real->Delete(name); }
    bool FlushFolder() override
    {
        Note("folder");
        return failing != "folder" && m_Real->FlushFolder();
    }
    void DeleteStaleTemporaries() override { m_Real->DeleteStaleTemporaries(); }
    bool HoldFolder() override { return m_Real->HoldFolder(); }

private:
    void Note(std::string step) { steps.push_back(std::move(step)); }
    // Temporary names are generated, so they are replaced by a fixed word to let a test write down
    // the expected steps.
    static std::string Named(const std::string& name) { return SaveOps::IsTemporaryName(name) ? "tmp" : name; }
    std::shared_ptr<ISaveFiles> m_Real;
};

// Gives each test a folder of its own and puts the wrapper in place of the current file store. The
// store, the encryption settings and the folder are process-wide, so TearDown puts the store and
// settings back before it deletes the folder.
struct SaveWorld : GameWorld
{
    fs::path root;
    std::shared_ptr<ISaveFiles> storeFiles;
    std::shared_ptr<FailingSaveFiles> files;
    bool encryptBefore = true;

    void SetUp() override
    {
        GameWorld::SetUp();
        AppFolderStandIns::Install();
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("player-saves-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        AppFolderStandIns::persistent = root.string();
        encryptBefore = BuildConfig::EncryptLocalFiles;
        BuildConfig::EncryptLocalFiles = true;
        PlayerSaveSettings::Encrypted() = true;
        // Current() returns a reference to the shared pointer itself, so the real store is copied
        // out first; the wrapper needs it, and TearDown puts it back.
        storeFiles = ISaveFiles::Current();
        files = std::make_shared<FailingSaveFiles>(storeFiles);
        ISaveFiles::Current() = files;
    }
    void TearDown() override
    {
        ISaveFiles::Current() = storeFiles;
        BuildConfig::EncryptLocalFiles = encryptBefore;
        PlayerSaveSettings::Encrypted() = true;
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not stop the rest of the clean-up.
        fs::remove_all(root, ec);
        GameWorld::TearDown();
    }
    // The level the stored record holds; -1 when the file is missing or unreadable.
    static int32_t LevelIn(const char* name)
    {
        NullableText text = FileStore::ReadText(name);
        if (!text)
            return -1;
        Player read;
        PlayerJson::Read(*text, read);
        return read.level;
    }
    // Asks SaveOps which names are temporary, so the count follows the rule the save code uses
    // itself.
    int TemporaryFiles() const
    {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root))
            n += SaveOps::IsTemporaryName(e.path().filename().string()) ? 1 : 0;
        return n;
    }
    // The level serves as a mark: read back from a file, it tells which of several saves that file
    // holds.
    static void SaveAtLevel(Player& player, int32_t level)
    {
        player.level = level;
        SaveOps::Save(&player);
    }
};

TEST_F(SaveWorld, TheFirstSaveMakesOnlyTheMainFileAndTheSecondKeepsTheFirstAsTheBackup)
{
    Player player;
    SaveAtLevel(player, 3);
    EXPECT_EQ(LevelIn(PlayerSaveSettings::kPrimaryFileName), 3);
    EXPECT_FALSE(FileStore::Exists(PlayerSaveSettings::kBackupFileName));
    EXPECT_EQ(TemporaryFiles(), 0);
    // Saving also stamps the time on the live player object, not just in the file.
    EXPECT_GT(player.savedTime, 0);

    SaveAtLevel(player, 4);
    EXPECT_EQ(LevelIn(PlayerSaveSettings::kPrimaryFileName), 4);
    EXPECT_EQ(LevelIn(PlayerSaveSettings::kBackupFileName), 3);
    // The third save shows that the backup moves along: main 5 and backup 4, with level 3 gone.
    SaveAtLevel(player, 5);
    EXPECT_EQ(LevelIn(PlayerSaveSettings::kPrimaryFileName), 5);
    EXPECT_EQ(LevelIn(PlayerSaveSettings::kBackupFileName), 4);
    EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(SaveWorld, AfterALoadThatFellBackTheUnreadableFilesAreKeptAsideAndTheGoodBackupStays)
{
    Player player;
    // Leaves level 4 in the main file and level 3 in the backup before the main file is damaged.
    SaveAtLevel(player, 3);
    SaveAtLevel(player, 4);
    const std::string main = PlayerSaveSettings::kPrimaryFileName;
    const std::string backup = PlayerSaveSettings::kBackupFileName;
    { std::ofstream(root / main, std::ios::binary | std::ios::trunc) << "damaged"; }
    // The load used the backup (level 3): the next save keeps it and sets the damaged main file aside.
    PlayerSaveLoader::UnreadableFiles() = {true, false};
    SaveAtLevel(player, 5);
    EXPECT_EQ(LevelIn(main.c_str()), 5);
    EXPECT_EQ(LevelIn(backup.c_str()), 3) << "the good backup is not replaced by the damaged file";
    std::ifstream damaged(root / (main + PlayerSaveSettings::kDamagedSuffix), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damaged), {}), "damaged");
    // Once: the save after that keeps the main file as the backup again.
    SaveAtLevel(player, 6);
    EXPECT_EQ(LevelIn(backup.c_str()), 5);

    // Both unreadable (the template was used): both kept aside, the first save has no backup.
    { std::ofstream(root / main, std::ios::binary | std::ios::trunc) << "bad main"; }
    { std::ofstream(root / backup, std::ios::binary | std::ios::trunc) << "bad backup"; }
    // With neither file readable there is nothing worth keeping as a backup, so afterwards the
    // folder has a main file and no backup, as after a very first save.
    PlayerSaveLoader::UnreadableFiles() = {true, true};
    SaveAtLevel(player, 1);
    EXPECT_EQ(LevelIn(main.c_str()), 1);
    EXPECT_FALSE(fs::exists(root / backup));
    std::ifstream damagedBackup(root / (backup + PlayerSaveSettings::kDamagedSuffix), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damagedBackup), {}), "bad backup");
    EXPECT_EQ(TemporaryFiles(), 0);
}

// A save an earlier build wrote with 100000 coins held "1E+05.0" and could not be read: it loads again.
TEST_F(SaveWorld, ASaveWithAnAmountInTheEarlierExponentFormLoadsWithThatAmount)
{
    Player player;
    player.level = 7;
    player.SetCurrency(CurrencyKind::Coins, 100000);
    std::string text = PlayerJson::Write(player);
    const size_t at = text.find("100000.0");
    // An assertion that ends the test: without a match the position would be npos, and replace
    // would throw.
    ASSERT_NE(at, std::string::npos) << text;
    // 8 is the length of "100000.0". The text put in has a fraction after its exponent, which
    // JSON's number grammar does not allow, so the reader has to accept this form specially: 1E+05
    // is 100000.
    text.replace(at, 8, "1E+05.0");
    Player read;
    PlayerJson::Read(text, read);
    EXPECT_EQ(read.level, 7);
    EXPECT_EQ(read.GetCurrency(CurrencyKind::Coins), 100000);
}

TEST_F(SaveWorld, ASaveFolderHeldByAnotherPlayerIsSaidOnceAndNothingIsWrittenToIt)
{
    // Another player: a lock of its own on the folder's lock file.
    const fs::path lockFile = root / SaveOps::kLockFileName;
    // A flock lock belongs to the open file description, so this separate open conflicts with the
    // save code's own lock even within one process.
    const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    // LOCK_NB makes the call fail at once instead of waiting, so a lock held elsewhere ends the
    // test and does not hang it.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ScriptLogCapture log;
    EXPECT_FALSE(SaveOps::HoldSaveFolder());
    EXPECT_FALSE(SaveOps::HoldSaveFolder()) << "asked again: the same answer";
    Player player;
    SaveAtLevel(player, 3);
    EXPECT_FALSE(fs::exists(root / PlayerSaveSettings::kPrimaryFileName));
    EXPECT_EQ(TemporaryFiles(), 0);
    const std::vector<std::string> messages = log.Messages();
    // Two refused requests and one save give a single message about the folder. Finding the text
    // at position 0 checks the start of the message only, so details may follow it.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& m) { return m.rfind(SaveOps::kFolderTaken, 0) == 0; }), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string(SaveOps::kNotSaved)), 1);
    ::close(other);
}

TEST_F(SaveWorld, TheNewFileReachesTheDeviceBeforeAnyRenameAndTheFolderAfterTheLast)
{
    Player player;
    SaveAtLevel(player, 1);
    // The first save is dropped from the record, since the second is the one that finds a main
    // file to keep as the backup.
    files->steps.clear();
    SaveAtLevel(player, 2);
    const std::string main = PlayerSaveSettings::kPrimaryFileName;
    const std::string backup = PlayerSaveSettings::kBackupFileName;
    // Flushing before the rename means the main name cannot point to contents that have not
    // reached the device. The backup is made while the main file still holds the previous save,
    // and the folder is flushed last so that the renames themselves are stored.
    EXPECT_EQ(files->steps, (std::vector<std::string>{"write tmp", "flush tmp", "backup " + main + " " + backup,
                                                      "replace tmp " + main, "folder"}));
}

TEST_F(SaveWorld, AFailureAtEachStepLogsItsErrorAndLeavesTheLastWholeSaveReadable)
{
    struct Case
    {
        const char* step;
        const char* error;
        int mainLevel;
        int backupLevel;
        int temporariesLeft;
    };
    // A failed folder flush comes after both renames: the save is whole, the error still logged.
    for (const Case& c : {Case{"write", SaveOps::kWriteFailed, 2, 1, 0}, Case{"exists", SaveOps::kWrittenMissing, 2, 1, 1},
                          Case{"flush", SaveOps::kFlushFailed, 2, 1, 0}, Case{"backup", SaveOps::kBackupFailed, 2, 1, 0},
                          Case{"replace", SaveOps::kReplaceFailed, 2, 2, 0}, Case{"folder", SaveOps::kFolderFlushFailed, 3, 2, 0}})
    {
        // Each case starts from an empty folder; the temporary file left by the "exists" case
        // would otherwise be counted in the next one.
        for (const auto& e : fs::directory_iterator(root))
            fs::remove(e.path());
        Player player;
        SaveAtLevel(player, 1);
        SaveAtLevel(player, 2);
        files->failing = c.step;
        ScriptLogCapture log;
        SaveAtLevel(player, 3);
        // Only the save at level 3 is to fail, so the store works normally again before the
        // results are read.
        files->failing.clear();
        EXPECT_EQ(MessagesWith(log, c.error).size(), 1u) << c.step;
        // The loader reads the main file first: it still holds the last whole save.
        EXPECT_EQ(LevelIn(PlayerSaveSettings::kPrimaryFileName), c.mainLevel) << c.step;
        EXPECT_EQ(LevelIn(PlayerSaveSettings::kBackupFileName), c.backupLevel) << c.step;
        EXPECT_EQ(TemporaryFiles(), c.temporariesLeft) << c.step;
    }
}

TEST_F(SaveWorld, TheFileStoresFlushesAnswerFalseForWhatIsNotThere)
{
    // Uses the real store directly, as the wrapper would add notes and nothing else here.
    ISaveFiles& real = *storeFiles;
    EXPECT_FALSE(real.Flush(SaveOps::NewTemporaryName()));
    ASSERT_TRUE(real.Write("{}", "flushed.json", false));
    EXPECT_TRUE(real.Flush("flushed.json"));
    EXPECT_TRUE(real.FlushFolder());
    // With the folder gone there is nothing to open and flush, and the answer is false rather than
    // an exception.
    fs::remove_all(root);
    EXPECT_FALSE(real.FlushFolder());
}

TEST_F(SaveWorld, AnEncryptedSaveIsNoPlainJsonAndAPlainOneIs)
{
    Player player;
    SaveOps::Save(&player);
    // Reads the bytes straight from the disk, because FileStore would return the text already
    // decrypted.
    const std::string raw = [&] {
        std::ifstream in(root / PlayerSaveSettings::kPrimaryFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_FALSE(raw.empty());
    EXPECT_NE(raw.front(), '{');
    EXPECT_EQ(raw.find("\"level\""), std::string::npos);

    // Both settings are turned off: the one for local files in general and the one for the
    // player's save.
    BuildConfig::EncryptLocalFiles = false;
    PlayerSaveSettings::Encrypted() = false;
    SaveOps::Save(&player);
    std::ifstream in(root / PlayerSaveSettings::kPrimaryFileName, std::ios::binary);
    const std::string plain((std::istreambuf_iterator<char>(in)), {});
    // The save has already stamped its time on the player, so writing the same object again gives
    // the identical text.
    EXPECT_EQ(plain, PlayerJson::Write(player));
}

TEST_F(SaveWorld, AnObjectsJsonFileHoldsItsJsonAsTheSavesDoAndAFailedWriteIsLogged)
{
    auto streak = std::make_shared<StreakRecord>();
    streak->active = true;
    streak->floorsLeft = 3;
    // MoveNext returns false at once: the operation does all its work in its first step and does
    // not wait for a later frame.
    EXPECT_FALSE(WriteJsonFileOperation<StreakRecord>(streak).Run()->MoveNext());
    const NullableText read = FileStore::ReadText(SaveOps::kJsonFileName);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, JsonHelper::Serialize(*streak));
    std::ifstream in(root / SaveOps::kJsonFileName, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), {});
    // The field name must not be visible in the raw bytes, though FileStore has just read the same
    // file back as JSON.
    EXPECT_EQ(raw.find("floorsLeft"), std::string::npos) << "encrypted like the saves";

    fs::remove(root / SaveOps::kJsonFileName);
    // A folder with the file's name makes the write fail in the real store. The file has to be
    // removed first, since a folder cannot be created over it.
    fs::create_directories(root / SaveOps::kJsonFileName);
    ScriptLogCapture log;
    // The operation ends in the same way when the write fails, so the caller learns of it from the
    // log and not from the result.
    EXPECT_FALSE(WriteJsonFileOperation<StreakRecord>(streak).Run()->MoveNext());
    EXPECT_EQ(MessagesWith(log, SaveOps::kJsonWriteFailed).size(), 1u);
}

TEST_F(SaveWorld, TheFirstSaveOfARunDeletesTheTemporaryFilesAnEarlierRunLeft)
{
    const std::string stale = SaveOps::NewTemporaryName();
    ASSERT_TRUE(SaveOps::IsTemporaryName(stale));
    EXPECT_FALSE(SaveOps::IsTemporaryName("PlayerSave.json"));
    std::ofstream(root / stale) << "half a save";
    // An unrelated file, to show that the clean-up goes by name and does not empty the folder.
    std::ofstream(root / "notes.txt") << "kept";
    // A backup link a crash left half made.
    const fs::path link = root / (std::string(PlayerSaveSettings::kBackupFileName) + ".new");
    std::ofstream(link) << "half a backup";
    // The flag is process-wide and may already be set by a save in another test; clearing it makes
    // the next save count as the first of the run.
    SaveOps::StaleTemporariesDeleted() = false;
    Player player;
    SaveOps::Save(&player);
    EXPECT_FALSE(fs::exists(root / stale));
    EXPECT_FALSE(fs::exists(link));
    EXPECT_TRUE(fs::exists(root / "notes.txt"));
    EXPECT_EQ(TemporaryFiles(), 0);
}
TEST_F(SaveWorld, ASaveKeepsThePendingNotificationsTextsOnceTheirSchedulerIsSetUpAndLeavesTheRest)
{
    Core::NotificationManager& manager = Core::NotificationManager::Instance();
    // The manager is one shared object, so the test keeps it away from the platform's
    // notifications, empties its list, and undoes both before the last checks.
    manager.UsePlatform = false;
    manager.Pending.clear();
    Player player;
    // "older" has no pending notification and must survive the save; "a" gets one later and must
    // be overwritten.
    player.notificationTexts["older"] = "kept";
    player.notificationTexts["a"] = "replaced";
    // Loads the texts from the saved file, not from the live player, so the checks cover what was
    // really stored.
    const auto read = [] {
        Player stored;
        PlayerJson::Read(*FileStore::ReadText(PlayerSaveSettings::kPrimaryFileName), stored);
        return stored.notificationTexts;
    };
    const auto keys = [](const OrderedDict<std::string, std::string>& texts) {
        std::vector<std::string> r;
        for (const auto& [key, text] : texts)
            r.push_back(key);
        return r;
    };

    // Before the set-up nothing is scheduled and the texts stay as they were.
    Core::NotificationSchedule::Schedule("a", "t", "b", std::chrono::seconds(60), 1);
    ASSERT_TRUE(manager.Pending.empty());
    SaveOps::Save(&player);
    EXPECT_EQ(keys(read()), (std::vector<std::string>{"older", "a"}));

    auto trigger = std::make_shared<Core::NotificationSetupTrigger>();
    // Marks the set-up as finished, after which Schedule adds to the pending list instead of doing
    // nothing.
    trigger->Done = true;
    Core::ServiceRegistry::set_NotificationSetup(trigger);
    Core::NotificationSchedule::Schedule("a", "Come back", "Your hero waits", std::chrono::seconds(3600), 7);
    Core::NotificationSchedule::Schedule("b", "Chest", "It is full", std::chrono::seconds(60), 2);
    // Scheduled without a key: it counts among the three pending ones, but the saved texts hold no
    // entry for it, since the key is what they are stored under.
    manager.ScheduleNotification(1, "no key", "", 3, 0, "", 0);
    ASSERT_EQ(manager.Pending.size(), 3u);
    SaveOps::Save(&player);
    manager.Pending.clear();
    manager.UsePlatform = true;
    Core::ServiceRegistry::set_NotificationSetup(nullptr);

    const OrderedDict<std::string, std::string> texts = read();
    // The new text for "a" takes the place of the old one, so its position does not change, and
    // "b" is added at the end.
    EXPECT_EQ(keys(texts), (std::vector<std::string>{"older", "a", "b"}));
    EXPECT_EQ(texts.Get("older"), "kept");
    // Each stored text is the JSON of the whole scheduled record, so the key, title, body, value
    // and identifier can all be read back.
    Core::NotificationManager::Scheduled a = JsonRead<Core::NotificationManager::Scheduled>(texts.Get("a"));
    EXPECT_EQ(a.Key, "a");
    EXPECT_EQ(a.Title, "Come back");
    EXPECT_EQ(a.Body, "Your hero waits");
    EXPECT_EQ(a.Value, 7);
    EXPECT_EQ(a.Identifier, Core::NotificationSchedule::IdentifierOf("a"));
    // The fire time is a point in Unix time, not the delay: the delay alone would be exactly 3600
    // and fail this check.
    EXPECT_GT(a.FireUnixTime, 3600);
    EXPECT_EQ(JsonRead<Core::NotificationManager::Scheduled>(texts.Get("b")).Title, "Chest");
}
} // namespace
} // namespace Game::test

// The player record and its persistence: the record's queries and mode-run
// redirection, the encrypted round trip through the file store, the load order
// of primary, backup and template with its logs, the migration steps by stored
// version, the repair after loading, and the wipe of local data. Loading is
// checked never to touch a save file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <random>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/RestartCommand.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Player/NullEntries.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Storage/DataCipher.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/XxHash32.h"

namespace Game::test
{
namespace
{
namespace fs = std::filesystem;
using OrvanEngine::LogType;

// The preference store's wipe, as the record's tests see it: how often it ran
// and which save files were still there when it did.
struct RecordPrefs
{
    static inline int deleteAllCalls = 0;
    // SetUp does not empty this list. It holds what the latest DeleteAll saw, so read it only
    // after the test has run a wipe of its own.
    static inline std::vector<std::string> filesAtDelete;
    // SetUp points this at the test's own documents folder. It is set apart from
    // AppFolderStandIns::persistent, so moving that one to another folder does not move this one.
    static inline fs::path folder;
    static void DeleteAll()
    {
        ++deleteAllCalls;
        filesAtDelete.clear();
        // The error_code forms keep a folder that cannot be listed from throwing through the
        // caller. A failed construction gives the end iterator, so the list stays empty and the
        // call is still counted.
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            filesAtDelete.push_back(it->path().filename().string());
        // Directory order is unspecified, so the names are sorted to compare with a fixed list.
        // The sort goes by byte value and puts capitals first: PlayerSave.json comes before
        // a.json.
        std::sort(filesAtDelete.begin(), filesAtDelete.end());
    }
    // Does nothing, so a request to flush the preferences during a test has a harmless target.
    static void Save() {}
    static void Install()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.PlayerPrefs::DeleteAll", &DeleteAll);
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.PlayerPrefs::Save", &Save);
    }
};

// Level 1 together with the flag from.template is how the tests recognise a record that came from
// here. The text is of version 4, yet such a record ends at version 9 with from.template as its
// single flag. A save of version 4 has its flags replaced by the base flags instead.
const char* kRecordTemplate = R"({"version":4,"level":1,"characters":[{"prototype":"hero_knight"}],"flags":["from.template"]})";

// A save text of the version with one hero, the flags given and the id list of
// its statistics holding the retired id.
std::string SaveOfVersion(int32_t version, const std::string& flags = R"(["tutorial.combat"])")
{
    // Each part feeds one migration check. The two modifiers give a cached count of 2, the id 23
    // stands on both sides of 1 to show that each occurrence goes, and the key "23" beside "Melee"
    // tests the table by kind. The flags are pasted in as they are, so the argument must be a
    // complete JSON array.
    return R"({"version":)" + std::to_string(version) + R"(,"flags":)" + flags +
           R"(,"characters":[{"prototype":"hero_knight","stats":{"defeatedCategories":[23,1,23]},"items":{"stacks":[{"itemId":"sword_iron","modifiers":[{"id":1,"value":2},{"id":3,"value":4}]}]}}],"levelRecord":{"defeatedCategories":[23],"actionCountsByKind":{"23":1,"Melee":2}}})";
}

// Gives each test a folder of its own and a known set of global services. Much of what the tests
// touch is process-wide, so SetUp sets a starting value even where the test does not care, and a
// test that changes a table not reset here has to restore it itself.
struct PlayerRecordWorld : GameWorld
{
    fs::path root;
    // The tests' resource file, from which the loader gets its template. Closing it is how a test
    // makes the template unavailable.
    OrvanEngine::scripttest::TestResourceFile resources{"player-template.assets"};
    // Kept as a member as well as in the service registry, because the record check takes the
    // prototypes as an argument.
    std::shared_ptr<CharacterPrototypeRegistry> prototypes;

    void SetUp() override
    {
        // The base class prepares its world before anything here is installed, and TearDown undoes
        // this in the opposite order, with the base class last.
        GameWorld::SetUp();
        AppFolderStandIns::Install();
        RecordPrefs::Install();
        // The random number keeps two test processes running at the same time out of each other's
        // folder.
        root = fs::temp_directory_path() / ("player-record-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "documents");
        AppFolderStandIns::persistent = (root / "documents").string();
        RecordPrefs::folder = root / "documents";
        RecordPrefs::deleteAllCalls = 0;
        // These switches are global, and a test may leave one changed: the parse test ends with
        // migrations off. Setting them here makes each test independent of the one that ran before
        // it.
        BuildConfig::EncryptLocalFiles = true;
        PlayerSaveSettings::MigrationsEnabled() = true;
        PlayerSaveSettings::Encrypted() = true;
        // The text and the path entry below share the id 1. That is what ties
        // config/playertemplate to this text, so the two ids have to change together.
        resources.AddText(1, "PlayerTemplate", kRecordTemplate);
        resources.AddPath("config/playertemplate", 1);
        ASSERT_TRUE(resources.Open("player-template"));
        // The registry knows hero_knight and nothing else. Other prototype names in a save
        // therefore count as unknown, which the repair test relies on with retired_hero. Loading
        // alone does not drop such a character: the round trip gets its hero_ranger back.
        prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
        prototypes->LoadJson(R"({"Id":"hero_knight","DisplayName":"hero","Kind":"Hero","Category":"Hero","Index":1})");
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ServiceRegistry::set_Inventory(std::make_shared<Inventory>());
        // The shop badge reads the balance's price factor.
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        ServiceRegistry::SetObject(GameService::Products,
                                   std::make_shared<Products>(TextTable::FromText("p1\n10\n\n0\n", "products")));
    }
    void TearDown() override
    {
        // The load-order test has already closed the file by the time this runs, so for that test
        // it is a second call.
        resources.Close();
        ConfigProvider::Current().SetConfig(nullptr);
        ServiceRegistry::ClearServices();
        PlayerSaveSettings::MigrationsEnabled() = true;
        // With an error_code, a folder that cannot be removed does not throw out of TearDown, and
        // the base class still gets its turn.
        std::error_code ec;
        fs::remove_all(root, ec);
        GameWorld::TearDown();
    }
    fs::path Doc(const std::string& name) const { return root / "documents" / name; }
    void Place(const std::string& name, const std::string& plainText) const
    {
        // Writes through the file store, so the bytes on disk are the encrypted form and not the
        // text given. An ASSERT in a helper ends the helper and not the test: the test is marked
        // as failed but runs on.
        ASSERT_TRUE(FileStore::WriteText(plainText, name, true, true));
    }
    // Bypasses the store, for bytes that must land exactly as given, such as an undecryptable
    // save. The stream is a temporary and closes at the end of the statement, so the bytes are on
    // disk before the next line reads them.
    void PlaceRaw(const std::string& name, const std::string& bytes) const { std::ofstream(Doc(name), std::ios::binary) << bytes; }
    static std::string Raw(const fs::path& p)
    {
        // A file that is not there reads as an empty string, just like an empty file. Callers that
        // need to tell the two apart have to ask fs::exists as well.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static int CountWith(const ScriptLogCapture& log, LogType type, const std::string& part)
    {
        // Counts log records and not occurrences: a message holding the part twice adds one. An
        // expected count of 1 therefore means that exactly one record of this type mentions it.
        int n = 0;
        for (const ScriptLogRecord& r : log.Records())
            if (r.type == type && r.message.find(part) != std::string::npos)
                ++n;
        return n;
    }
    static int Errors(const ScriptLogCapture& log)
    {
        int n = 0;
        for (const ScriptLogRecord& r : log.Records())
            n += r.type == LogType::Error;
        return n;
    }
};

// ---- The record ---------------------------------------------------------------------
TEST_F(PlayerRecordWorld, AFreshRecordHasItsDefaultsAndTheEdgeQueriesHold)
{
    Player p;
    EXPECT_EQ(p.level, 1);
    // The floor number is the index plus one, so the default index -1 reads as number 0. The
    // builder test goes the other way: number 4 is stored as index 3.
    EXPECT_EQ(p.GetFloorIndex(false), -1);
    EXPECT_EQ(p.GetFloorNumber(false), 0);
    EXPECT_EQ(p.activeCharacterIndex, 0);
    EXPECT_TRUE(p.characters.empty());
    EXPECT_EQ(p.currencies.Count(), 0);
    EXPECT_EQ(p.randomSeed, 0);
    // The hasher starts with seed 1 while the record's seed is still 0. The two are brought
    // together by InitializeAfterLoad and not by the constructor.
    EXPECT_EQ(p.hasher.seed, 1u);
    EXPECT_FALSE(p.initialized);
    EXPECT_TRUE(p.HasUnlockId(0)) << "id 0 on an empty list";
    EXPECT_FALSE(p.HasUnlockId(3));
    EXPECT_TRUE(p.HasAllFlags({})) << "an empty list";
    p.flags = {"a"};
    EXPECT_FALSE(p.HasAllFlags({"a", "b"}));
    // A kind never earned reads as none (a run's own table holds no coins until it earns some).
    EXPECT_EQ(p.GetCurrency(CurrencyKind::Coins), 0.0);
    // The default active index 0 points past the end of an empty character list. The getter throws
    // then, so a record without characters must not be asked for its active one.
    EXPECT_THROW(p.get_ActiveCharacter(), OrvanEngine::ArgumentOutOfRangeException);

    // Amounts are stored finite.
    for (const double amount : {std::numeric_limits<double>::infinity(), std::strtod("1e400", nullptr)})
    {
        // strtod returns infinity for 1e400, which is beyond the range of a double, so both turns
        // of the loop hand in an infinite amount. What is stored is the largest finite double.
        p.SetCurrency(CurrencyKind::Gems, amount);
        EXPECT_EQ(p.GetCurrency(CurrencyKind::Gems), 1.7976931348623157e308) << amount;
    }
    p.SetCurrency(CurrencyKind::Gems, std::nan(""));
    // The clamp concerns infinity; NaN passes through SetCurrency unchanged. A caller cannot rely
    // on the setter to turn it into a number.
    EXPECT_TRUE(std::isnan(p.GetCurrency(CurrencyKind::Gems)));

    // Without a snapshot the loadout stays.
    p.unlockIds = {4, 5};
    // Restoring with no snapshot taken must be a no-op. If it restored an empty snapshot instead,
    // the two ids set above would be lost.
    p.RestoreLoadout();
    EXPECT_EQ(p.unlockIds, (std::vector<int32_t>{4, 5}));
}

TEST_F(PlayerRecordWorld, AModeRunHoldsCurrencyOneAndTheRunValuesApart)
{
    Player p;
    p.SetCurrency(CurrencyKind::Coins, 10);
    p.SetCurrency(CurrencyKind::Gems, 20);
    // The same call with the same second argument reaches the record here and the run further
    // down. Which one it writes to depends on whether a run is active at the time of the call.
    p.SetFloorIndex(7, false);
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "run-a";
    run->floorIndex = 2;
    run->currencies.Set("Coins", 99);
    p.modeState.runs.Set("run-a", run);
    // From here on Coins and the floor index go to the run. The record was given 10 coins and
    // floor 7 beforehand, and the run 99 and floor 2, so each read below shows by its number where
    // it came from.
    p.modeState.SetActiveRun(std::string("run-a"));
    EXPECT_EQ(p.GetCurrency(CurrencyKind::Coins), 99) << "kind 1 from the run";
    EXPECT_EQ(p.GetCurrency(CurrencyKind::Gems), 20) << "other kinds from the record";
    // With true the getter skips the active run and answers from the record, hence 7. With false
    // it follows the run and gives 2.
    EXPECT_EQ(p.GetFloorIndex(true), 7);
    EXPECT_EQ(p.GetFloorIndex(false), 2);
    // This query follows the run too. Asked of the record, with its floor index 7, floor 3 would
    // count as reached.
    EXPECT_FALSE(p.HasReachedFloorIndex(3));
    p.SetCurrency(CurrencyKind::Coins, 5);
    p.SetFloorIndex(4, false);
    p.SetUseCount(3, false);
    EXPECT_EQ(run->currencies.Get("Coins"), 5);
    EXPECT_EQ(run->floorIndex, 4);
    EXPECT_EQ(run->useCount, 3);
    // The three writes above must leave the record's own values alone, since they are what counts
    // again once the run is over.
    EXPECT_EQ(p.currencies.Get("Coins"), 10);
    EXPECT_EQ(p.floorIndex, 7);
    EXPECT_EQ(p.runUseCount, 0);
    EXPECT_EQ(p.GetRunKind(), 2);
    EXPECT_EQ(p.GetRunId(), NullableText("run-a"));
    // Ending the run needs no copying back: the record's 10 coins and floor 7 were kept all along
    // and are simply visible again. The 5 coins stay with the run.
    p.modeState.SetActiveRun(std::nullopt);
    EXPECT_EQ(p.GetCurrency(CurrencyKind::Coins), 10);
    EXPECT_EQ(p.GetFloorIndex(false), 7);
    EXPECT_EQ(p.GetRunKind(), 0);
}

// ---- The encrypted round trip ------------------------------------------------------
TEST_F(PlayerRecordWorld, AFullRecordRoundTripsEncryptedThroughTheFileStore)
{
    Player p;
    // Version 9 is the current one, so loading runs no migration step. With an older number the
    // steps would change the record, and the text comparison at the end could not hold.
    p.version = 9;
    p.level = 12;
    p.randomSeed = -77;
    p.flags = {"feature.shop", "tutorial.done"};
    p.SetCurrency(CurrencyKind::Coins, 1234.5);
    p.SetCurrency(CurrencyKind::Souls, 3);
    for (const char* prototype : {"hero_knight", "hero_ranger"})
    {
        auto c = std::make_shared<Character>();
        c->PrototypeName = prototype;
        c->Rank = 2;
        c->Abilities.push_back(std::make_shared<AbilityEntry>(AbilityEntry{11, 3}));
        c->AbilityIds = {11, 1};
        c->Stats.CompletedCount = 4;
        c->Stats.DefeatsByKind.Set("Beast", 9);
        auto stack = std::make_shared<ItemStack>();
        stack->ItemId = "bow_ash";
        stack->Count = 2;
        stack->ItemLevel = 5;
        stack->RolledModifiers.Add(3, 1.5f);
        c->Items.Stacks.push_back(stack);
        auto slot = std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon);
        // The slot gets a copy of the stack. With the pointer shared, the change of ItemId on the
        // next line would also rename the stack in the character's items.
        slot->Stack = std::make_shared<ItemStack>(*stack);
        slot->Stack->ItemId = "sword_iron";
        c->EquipmentSlots.push_back(slot);
        // A slot without a stack, so that an absent stack is written and read back as absent and
        // not as an empty ItemStack.
        c->EquipmentSlots.push_back(std::make_shared<EquipmentSlot>(EquipmentSlotKind::Armour));
        p.characters.push_back(c);
    }
    auto reward = std::make_shared<Reward>();
    reward->type = 2;
    reward->origin = 6;
    reward->kind1Shares = {100, 50};
    // Another copy, so that the reward's stack and the character's are separate objects in the
    // record, as they will be after loading.
    reward->itemStacks.push_back(std::make_shared<ItemStack>(*p.characters[0]->Items.Stacks[0]));
    p.rewards.push_back(reward);
    auto stone = std::make_shared<Runestone>();
    stone->id = std::string("Ember");
    stone->level = 3;
    stone->experience = 10;
    p.runestones.owned.push_back(stone);
    p.goalProgress.claimed.Set("floors", 2);
    p.timers.Set("Chest", 1700000000);
    auto slotEntry = std::make_shared<PlayerSlot>();
    slotEntry->key = "starter";
    slotEntry->active = true;
    p.slots.entries.push_back(slotEntry);
    p.recordBlock.flagA = true;
    auto goal = std::make_shared<Goal>();
    goal->ObjectiveKey = "floors";
    goal->Target = 5;
    p.goals.Goals.push_back(goal);
    p.goalFlag = true;
    p.modeState.runs.Set("r1", std::make_shared<ModeRunRecord>());
    p.collectionState.seen = {2};
    p.collectionState.unlocked = {2, 5};
    p.unlockEntries.Set("vault", std::make_shared<UnlockEntry>(UnlockEntry{"vault", 1, true}));
    // The two entries differ in both the number and the flag. A loader that filled either with a
    // default, or mixed the entries up, would get at least one of them wrong.
    p.unlockEntries.Set("cellar", std::make_shared<UnlockEntry>(UnlockEntry{"cellar", 0, false}));
    p.entryTable.Set("depth", 40);
    p.entryList.push_back(PassedEntry{"depth", true, 40});

    const std::string written = PlayerJson::Write(p);
    // Currencies that were never set are left out of the text, and a whole amount is written with
    // a decimal part: 3 becomes 3.0.
    EXPECT_NE(written.find(R"("currencies":{"Coins":1234.5,"Souls":3.0})"), std::string::npos) << "currencies by their kinds' names";
    Place(PlayerSaveSettings::kPrimaryFileName, written);
    EXPECT_EQ(Raw(Doc(PlayerSaveSettings::kPrimaryFileName)).find("hero_knight"), std::string::npos) << "the file is not plain JSON";

    ScriptLogCapture log;
    const PlayerRef loaded = PlayerSaveLoader::LoadFromFiles();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(log.ExpectMessages({PlayerSaveLoader::kUsingPrimary}));
    // Writing the loaded record again compares all written fields at once. It cannot reveal a
    // field that the writer omits, since that would be missing from both texts, so the checks
    // below read some values directly.
    EXPECT_EQ(PlayerJson::Write(*loaded), written) << "every stored field comes back";
    EXPECT_EQ(loaded->characters[1]->PrototypeName, "hero_ranger");
    EXPECT_EQ(loaded->characters[0]->EquipmentSlots[1]->Stack, nullptr) << "an empty slot stays empty";
    EXPECT_EQ(loaded->rewards[0]->GetKind1Total(), 150);
    EXPECT_EQ(loaded->runestones.owned[0]->experience, 10);
    ASSERT_EQ(loaded->goals.Goals.size(), 1u);
    EXPECT_EQ(loaded->goals.Goals[0]->Target, 5);
    EXPECT_EQ(loaded->collectionState.unlocked, (std::vector<int32_t>{2, 5}));
    ASSERT_EQ(loaded->unlockEntries.Count(), 2);
    EXPECT_TRUE(loaded->unlockEntries.Get("vault")->marked);
    EXPECT_EQ(loaded->unlockEntries.Get("cellar")->group, 0);
    ASSERT_EQ(loaded->entryList.size(), 1u);
    EXPECT_TRUE(loaded->entryList[0].flag);
    EXPECT_EQ(loaded->entryTable.Get("depth"), 40);
}

// ---- Load order ------------------------------------------------------------------
TEST_F(PlayerRecordWorld, TheLoadOrderFallsBackFromPrimaryToBackupToTemplate)
{
    // The levels identify the source of a loaded record: 7 is this text, 3 the one without heroes,
    // 1 the template. A record of the wrong origin therefore fails on its level.
    const std::string good = R"({"version":9,"level":7,"characters":[{"prototype":"hero_knight"}]})";
    const std::string noHeroes = R"({"version":9,"level":3,"characters":[]})";
    const std::string marker = R"({"saveError":"disk full"})";
    // A save's text never reaches the log: it holds the account's token.
    const std::string secretBroken = R"({"version":9,"accountToken":"TOKEN-4711","characters":[{"prototype":"hero_knight"}],)";
    struct Case
    {
        const char* name;
        std::optional<std::string> primary, backup;   // plain text; "RAW:" bytes written as they are
        int level;                                     // of the record loaded; 1: the template
        int errors;
        // Each part must occur in exactly one error record. In the cases below that expect a
        // single error, all parts thus have to stand in the same message.
        std::vector<std::string> errorParts;
        int plainMarkerLines;
        const char* used;
    };
    // The version-0 case differs from the other primaries without heroes. Its backup is good, yet
    // the result is level 1 and not 7: an empty old record is replaced by the template and does
    // not fall back to the backup. No error is logged for it either.
    const std::vector<Case> cases = {
        {"no files", std::nullopt, std::nullopt, 1, 0, {}, 0, PlayerSaveLoader::kUsingTemplate},
        {"a good primary", good, noHeroes, 7, 0, {}, 0, PlayerSaveLoader::kUsingPrimary},
        {"a primary without heroes and a good backup", noHeroes, good, 7, 1,
         {"a save could not be read", "PlayerSave.json\" holds no record with characters"}, 0, PlayerSaveLoader::kUsingBackup},
        {"a version-0 primary without heroes", std::string(R"({"version":0,"characters":[]})"), good, 1, 0, {}, 0,
         PlayerSaveLoader::kPrimaryReplacedByTemplate},
        {"the marker document", marker, std::nullopt, 1, 0, {}, 1, PlayerSaveLoader::kUsingTemplate},
        {"both unreadable", std::string("RAW:not a cipher text"), std::string("RAW:short"), 1, 1,
         {"neither save could be read", "PlayerSave.json", "PlayerSave.backup.json", "could not be read or decrypted"}, 0,
         PlayerSaveLoader::kUsingTemplate},
        {"no primary and a bad backup", std::nullopt, secretBroken, 1, 1,
         {"a save could not be read", "PlayerSave.backup.json\" could not be parsed: ", "at character"}, 0, PlayerSaveLoader::kUsingTemplate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so both files are cleared first. Otherwise a case that
        // places no primary would load the one left by the case before.
        for (const char* file : {PlayerSaveSettings::kPrimaryFileName, PlayerSaveSettings::kBackupFileName})
            fs::remove(Doc(file));
        // No text means that the file stays absent. The prefix RAW: is four characters long and is
        // cut off, so "RAW:short" puts the five bytes "short" on disk without encryption.
        const auto put = [&](const char* file, const std::optional<std::string>& text) {
            if (!text)
                return;
            if (text->rfind("RAW:", 0) == 0)
                PlaceRaw(file, text->substr(4));
            else
                Place(file, *text);
        };
        put(PlayerSaveSettings::kPrimaryFileName, c.primary);
        put(PlayerSaveSettings::kBackupFileName, c.backup);
        // Taken after the files are placed and before Load runs, for the comparison at the end of
        // the loop. These are the stored bytes, so a rewrite that changes the encrypted form shows
        // even if the text inside is the same.
        const std::string primaryBytes = Raw(Doc(PlayerSaveSettings::kPrimaryFileName));
        const std::string backupBytes = Raw(Doc(PlayerSaveSettings::kBackupFileName));
        // Existence is noted apart from the bytes, because Raw returns the same empty string for a
        // missing file and an empty one. Without it, a load that created an empty file would go
        // unnoticed.
        const bool primaryThere = fs::exists(Doc(PlayerSaveSettings::kPrimaryFileName));
        const bool backupThere = fs::exists(Doc(PlayerSaveSettings::kBackupFileName));

        ScriptLogCapture log;
        const PlayerRef record = PlayerSaveLoader::Load();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->level, c.level);
        EXPECT_EQ(record->version, 9) << "stamped, the template's too";
        // Level 1 alone could also come from a blank record, whose default level is 1. The flag
        // proves that the template was read.
        if (c.level == 1)
        {
            EXPECT_EQ(record->flags, std::vector<std::string>{"from.template"});
        }
        EXPECT_EQ(Errors(log), c.errors) << ::testing::PrintToString(log.Messages());
        for (const std::string& part : c.errorParts)
            EXPECT_EQ(CountWith(log, LogType::Error, part), 1) << part;
        EXPECT_EQ(CountWith(log, LogType::Log, "error marker document"), c.plainMarkerLines);
        // The source is reported once and as a plain log line, also where an error was logged
        // before it.
        EXPECT_EQ(CountWith(log, LogType::Log, c.used), 1);
        // What the next save is to keep aside: only a file that is there and unusable.
        const PlayerSaveLoader::Unreadable unreadable = PlayerSaveLoader::UnreadableFiles();
        const std::string name = c.name;
        EXPECT_EQ(unreadable.primary, name == "a primary without heroes and a good backup" || name == "both unreadable");
        EXPECT_EQ(unreadable.backup, name == "both unreadable");
        for (const std::string& message : log.Messages())
        {
            EXPECT_EQ(message.find("TOKEN-4711"), std::string::npos) << message;
            // Texts without heroes contain this fragment, so finding it in a message would mean
            // that the save's text was echoed into the log.
            EXPECT_EQ(message.find(R"("characters":[])"), std::string::npos) << message;
        }

        // Loading never deletes or rewrites a save file.
        EXPECT_EQ(fs::exists(Doc(PlayerSaveSettings::kPrimaryFileName)), primaryThere);
        EXPECT_EQ(fs::exists(Doc(PlayerSaveSettings::kBackupFileName)), backupThere);
        EXPECT_EQ(Raw(Doc(PlayerSaveSettings::kPrimaryFileName)), primaryBytes);
        EXPECT_EQ(Raw(Doc(PlayerSaveSettings::kBackupFileName)), backupBytes);
    }

    // No save and no template: a blank record, and the log says so instead of
    // naming a template it did not use.
    for (const char* file : {PlayerSaveSettings::kPrimaryFileName, PlayerSaveSettings::kBackupFileName})
        fs::remove(Doc(file));
    // Without the resource file the template cannot be found, and the loader is left with its last
    // resort. The blank record is still stamped with version 9, so callers receive a usable record
    // and no null.
    resources.Close();
    ScriptLogCapture log;
    const PlayerRef blank = PlayerSaveLoader::Load();
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->characters.empty());
    EXPECT_EQ(blank->version, 9);
    EXPECT_EQ(CountWith(log, LogType::Error, PlayerSaveLoader::kNoTemplate), 1) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(CountWith(log, LogType::Log, PlayerSaveLoader::kUsingTemplate), 0);
}

TEST_F(PlayerRecordWorld, ParseReportsItsStatus)
{
    struct Case
    {
        NullableText text;
        PlayerParseStatus status;
        bool record;
    };
    // Neighbouring rows mark the borders. A marker needs a non-empty saveError, an empty one gives
    // NoRecord. A version-0 text needs the characters list, even if empty, to count as an old
    // template; without that member it is no record. A characters member of the wrong type and
    // cut-off JSON end as NoRecord and throw nothing.
    const std::vector<Case> cases = {
        {std::nullopt, PlayerParseStatus::NoRecord, false},
        {std::string(), PlayerParseStatus::NoRecord, false},
        {std::string(R"({"saveError":"x"})"), PlayerParseStatus::Marker, false},
        {std::string(R"({"saveError":""})"), PlayerParseStatus::NoRecord, false},
        {SaveOfVersion(9), PlayerParseStatus::Current, true},
        {SaveOfVersion(5), PlayerParseStatus::Migrated, true},
        {std::string(R"({"version":0,"characters":[]})"), PlayerParseStatus::EmptyOldTemplate, true},
        {std::string(R"({"version":0})"), PlayerParseStatus::NoRecord, false},
        {std::string(R"({"version":9,"characters":"none"})"), PlayerParseStatus::NoRecord, false},
        {std::string("[1,2"), PlayerParseStatus::NoRecord, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? *c.text : "none");
        ScriptLogCapture log;
        // Starting from NotSet makes the check fail if Parse returns on some path without writing
        // its status.
        PlayerParseStatus status = PlayerParseStatus::NotSet;
        const PlayerRef record = PlayerSaveLoader::Parse(c.text, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(static_cast<bool>(record), c.record);
        if (record)
        {
            EXPECT_EQ(record->version, 9);
        }
    }
    // The template in place of an empty old record.
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    const PlayerRef fromTemplate = PlayerSaveLoader::Parse(std::string(R"({"version":0,"characters":[]})"), status);
    ASSERT_TRUE(fromTemplate);
    EXPECT_EQ(fromTemplate->flags, std::vector<std::string>{"from.template"});
    // Migrations off: an old text gives the template's record.
    PlayerSaveSettings::MigrationsEnabled() = false;
    // Version 5 gives Migrated with the switch on, as in the table above. With it off, none of the
    // save's own flags come through. The switch stays off until TearDown turns it on again.
    const PlayerRef instead = PlayerSaveLoader::Parse(SaveOfVersion(5), status);
    EXPECT_EQ(status, PlayerParseStatus::TemplateInstead);
    ASSERT_TRUE(instead);
    EXPECT_EQ(instead->flags, std::vector<std::string>{"from.template"});
}

// ---- Migrations ------------------------------------------------------------------
TEST_F(PlayerRecordWorld, MigrationsRunTheStepsTheStoredVersionNeeds)
{
    struct Case
    {
        int32_t version;
        std::vector<std::string> steps;
    };
    // A step serves the version it is named for and can serve older ones as well: 5, 6 and 7 all
    // begin with "from version 7", since no step is named for 5 or 6. From its first step on, a
    // save runs all the later ones, and version 9 runs none.
    const std::vector<Case> cases = {
        {3, {"from version 3", "from version 4", "from version 7", "from version 8"}},
        {4, {"from version 4", "from version 7", "from version 8"}},
        {5, {"from version 7", "from version 8"}},
        {6, {"from version 7", "from version 8"}},
        {7, {"from version 7", "from version 8"}},
        {8, {"from version 8"}},
        {9, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ScriptLogCapture log;
        PlayerParseStatus status = PlayerParseStatus::NotSet;
        const PlayerRef record = PlayerSaveLoader::Parse(SaveOfVersion(c.version), status);
        ASSERT_TRUE(record);
        std::vector<std::string> steps;
        // The messages come in the order in which they were logged, so comparing the lists checks
        // the order of the steps as well as which ones ran.
        for (const std::string& m : MessagesWith(log, "Player save: migration step "))
            steps.push_back(m.substr(std::string("Player save: migration step ").size()));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(Errors(log), 0);
        const ItemStack& stack = *record->characters[0]->Items.Stacks[0];
        // The step from version 3 fills Value with the number of modifiers, which is 2 for the ids
        // 1 and 3. Later versions skip that step, and as the save holds no such value it stays 0.
        EXPECT_EQ(stack.Value, c.version < 4 ? 2 : 0) << "the cached count of modifiers";
        // The last step removes the retired id wherever it stands, so [23,1,23] becomes [1]. A
        // version-9 save is taken as it is and keeps both.
        const std::vector<int32_t> ids = c.version <= 8 ? std::vector<int32_t>{1} : std::vector<int32_t>{23, 1, 23};
        EXPECT_EQ(record->characters[0]->Stats.DefeatedCategories, ids);
        EXPECT_EQ(record->levelRecord.ActionCountsByKind.ContainsKey("23"), c.version > 8);
        // The bound is 8 and not 9: a version-8 save runs the last step alone, which does not
        // touch the flags.
        EXPECT_EQ(record->HasFlag("feature.heroes"), c.version < 8) << "the base flags come with the flag steps";
    }
}

TEST_F(PlayerRecordWorld, TheFlagStepsKeepRenameAndGrant)
{
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    // Version 4: the flags become the base flags, and all four keys bring the completion grant.
    const PlayerRef all =
        PlayerSaveLoader::Parse(SaveOfVersion(4, R"(["tutorial.combat","tutorial.items","tutorial.shop","tutorial.heroes","old"])"), status);
    ASSERT_TRUE(all);
    // The id 14 is granted for having all four tutorial keys at once. The next save lacks
    // tutorial.heroes and gets nothing. The keys themselves do not survive this step, as the
    // missing tutorial.combat shows, so the grant has to be decided before they are replaced.
    EXPECT_TRUE(all->HasUnlockId(14));
    EXPECT_TRUE(all->HasFlag("tutorial.completed"));
    EXPECT_FALSE(all->HasFlag("old"));
    const PlayerRef three = PlayerSaveLoader::Parse(SaveOfVersion(4, R"(["tutorial.combat","tutorial.items","tutorial.shop"])"), status);
    ASSERT_TRUE(three);
    EXPECT_FALSE(three->HasUnlockId(14));
    EXPECT_FALSE(three->HasFlag("tutorial.combat"));
    // Version 6: renamed and kept keys after the base flags, in the tables' order.
    const PlayerRef renamed = PlayerSaveLoader::Parse(SaveOfVersion(6, R"(["promo.seen","feature.arena","old","rating.asked","feature.offers"])"), status);
    ASSERT_TRUE(renamed);
    // Of the five saved keys, "old" is dropped, the two feature keys come back under new names,
    // and rating.asked and promo.seen are kept. The result does not follow the saved order:
    // promo.seen came first in the save and ends last.
    const std::vector<std::string> tail(renamed->flags.end() - 4, renamed->flags.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"feature.deals", "feature.survival", "rating.asked", "promo.seen"}));
    EXPECT_EQ(renamed->flags.size(), 6u + 4u) << "the six base flags first";
    const PlayerRef none = PlayerSaveLoader::Parse(SaveOfVersion(4, "[]"), status);
    ASSERT_TRUE(none);
    // An empty list does not even receive the base flags, so a version-4 save without flags stays
    // without them.
    EXPECT_TRUE(none->flags.empty()) << "no flags: the flag steps stop";
}

TEST_F(PlayerRecordWorld, AFailingStepIsLoggedAndTheLaterOnesStillRun)
{
    // A null item in the list makes the first step fail.
    const std::string text =
        R"({"version":3,"flags":["x"],"characters":[{"prototype":"hero_knight","items":{"stacks":[null]}}],"levelRecord":{"defeatedCategories":[23]}})";
    ScriptLogCapture log;
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    const PlayerRef record = PlayerSaveLoader::Parse(text, status);
    ASSERT_TRUE(record);
    // A failed step does not change the outcome: the status is Migrated and the version is stamped
    // as 9. A save written from this record would run no steps again, so what the failed step left
    // undone is not caught up later.
    EXPECT_EQ(status, PlayerParseStatus::Migrated);
    EXPECT_EQ(CountWith(log, LogType::Error, "a migration step failed: from version 3"), 1);
    EXPECT_EQ(Errors(log), 1);
    EXPECT_TRUE(record->HasFlag("feature.heroes")) << "the flag steps ran";
    EXPECT_TRUE(record->levelRecord.DefeatedCategories.empty()) << "the last step ran";
    EXPECT_EQ(record->version, 9);
}

// ---- Repair after loading ----------------------------------------------------------
TEST_F(PlayerRecordWorld, InitializeAfterLoadRepairsAndWires)
{
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    // Parse keeps all of this as saved: the unknown hero, the index, the rewards of a run that is
    // gone. The repairs happen in InitializeAfterLoad, so code that uses a parsed record before
    // that call sees the unrepaired values.
    const PlayerRef p = PlayerSaveLoader::Parse(std::string(R"({"version":9,"activeCharacterIndex":2,"randomSeed":0,
        "characters":[{"prototype":"hero_knight"},{"prototype":"retired_hero"},{"prototype":"hero_knight","rank":5}],
        "currencies":{"Coins":5},
        "levelRecord":{"completedCount":1},
        "modeState":{"runs":{"kept":{"id":"kept"}}},
        "rewards":[
          {"type":4,"origin":6,"displayTypeOverride":3,"itemStacks":[{"itemId":"a"},{"itemId":"b"},{"itemId":"c"}]},
          {"type":5,"origin":2,"originRef":"gone"},
          {"type":5,"origin":2,"originRef":"kept"},
          {"type":6,"origin":6,"itemStacks":[{"itemId":"single"}]}
        ]})"),
                                                  status);
    ASSERT_TRUE(p);
    // Created after parsing, so the counts below cover what InitializeAfterLoad logs and nothing
    // from Parse.
    ScriptLogCapture log;
    p->InitializeAfterLoad();
    EXPECT_EQ(CountWith(log, LogType::Warning, "retired_hero"), 1);
    ASSERT_EQ(p->characters.size(), 2u);
    // The rank shows which hero was kept in second place. With the unknown one removed, the third
    // entry of the save has moved from position 2 to position 1.
    EXPECT_EQ(p->characters[1]->Rank, 5);
    // The stored index 2 lies past the two characters that are left. The first character becomes
    // the active one, and not the rank-5 hero that the index pointed at.
    EXPECT_EQ(p->activeCharacterIndex, 0);
    // Kinds missing from the save are added so that later code finds an entry for each of them.
    // The stored 5 coins must not be overwritten while this is done.
    for (CurrencyKind kind : EnumValues<CurrencyKind>())
        EXPECT_TRUE(p->currencies.ContainsKey(EnumText(kind))) << EnumText(kind);
    EXPECT_EQ(p->currencies.Get("Coins"), 5);
    EXPECT_NE(p->randomSeed, 0) << "a stored 0 is replaced";
    // The seed is stored signed and the hasher takes it unsigned. A negative seed therefore wraps:
    // -1 becomes 4294967295.
    EXPECT_EQ(p->hasher.seed, static_cast<uint32_t>(p->randomSeed));
    EXPECT_TRUE(p->initialized);
    EXPECT_TRUE(p->badges);
    EXPECT_GE(p->levelRecord.BestFactor, 1.0);
    // In order: the kept run's reward, the single-stack survival reward, the
    // pending reward the completed level asks for, then the three split ones.
    std::vector<std::string> shape;
    // Each reward becomes type/origin/first item/number of stacks, with a dash where it has no
    // stacks. The type-4 reward with the stacks a, b and c thus turns into 4/6/a/1, 4/6/b/1 and
    // 4/6/c/1.
    for (const RewardRef& r : p->rewards)
        shape.push_back(std::to_string(r->type) + "/" + std::to_string(r->origin) + "/" +
                        (r->itemStacks.empty() ? std::string("-") : r->itemStacks[0]->ItemId) + "/" + std::to_string(r->itemStacks.size()));
    // The reward that refers to the run "gone" is missing here, because the save holds only the
    // run "kept". The split rewards stand at the end and not in the place of the one they came
    // from.
    EXPECT_EQ(shape, (std::vector<std::string>{"5/2/-/0", "6/6/single/1", "2/0/-/0", "4/6/a/1", "4/6/b/1", "4/6/c/1"}));
    EXPECT_EQ(p->rewards[3]->displayTypeOverride, 3) << "a copy keeps the display type";

    // Every character gone: the record keeps its progress and takes the template's characters.
    const PlayerRef orphan = PlayerSaveLoader::Parse(std::string(R"({"version":9,"level":12,"characters":[{"prototype":"retired_hero"}]})"), status);
    ASSERT_TRUE(orphan);
    log.Clear();
    // Removing unknown characters would leave this record empty, and get_ActiveCharacter throws on
    // an empty list. Taking the template's hero avoids that, while the level 12 shows that the
    // rest of the save is not replaced.
    orphan->InitializeAfterLoad();
    EXPECT_EQ(CountWith(log, LogType::Error, PlayerSaveLoader::kNoCharacterLeftError), 1);
    ASSERT_EQ(orphan->characters.size(), 1u);
    EXPECT_EQ(orphan->characters[0]->PrototypeName, "hero_knight");
    EXPECT_EQ(orphan->get_ActiveCharacter(), orphan->characters[0].get());
    EXPECT_EQ(orphan->level, 12);

    // A stored seed is kept and drives the hasher.
    Player seeded;
    // Built by hand and not parsed, so InitializeAfterLoad has to cope with a record in which
    // little more than one character is set.
    seeded.randomSeed = 42;
    seeded.characters.push_back(std::make_shared<Character>());
    seeded.characters[0]->PrototypeName = "hero_knight";
    seeded.InitializeAfterLoad();
    EXPECT_EQ(seeded.randomSeed, 42);
    EXPECT_EQ(seeded.hasher.Hash(""), OrvanEngine::XxHash32(std::string_view(), 42u));

    // A null entry a save holds is dropped with a warning naming its list; the
    // repair runs to its end.
    struct NullCase
    {
        // JSON members that are pasted in after the characters list. The surrounding text supplies
        // the comma before them and the closing brace, so they must bring neither.
        const char* members;
        const char* list;
        // Reads the size of the list the case is about from the repaired record, to be compared
        // with the number expected to be left.
        std::function<size_t(const Player&)> count;
        size_t left;
    };
    const auto rewardCount = [](const Player& r) { return r.rewards.size(); };
    // The nulls have to go before other repairs look at the entries. In the third case the stacks
    // a, null, b become two, and splitting them gives two rewards. In the fourth the null is
    // dropped with a warning and the other reward goes with its missing run, leaving none.
    const std::vector<NullCase> nulls = {
        {R"("rewards":[null,{"type":5}])", "the rewards", rewardCount, 1},
        {R"("rewards":[{"type":5,"itemStacks":[null,{"itemId":"a"}]}])", "a reward's item stacks",
         [](const Player& r) { return r.rewards[0]->itemStacks.size(); }, 1},
        {R"("rewards":[{"type":4,"origin":6,"itemStacks":[{"itemId":"a"},null,{"itemId":"b"}]}])", "a reward's item stacks", rewardCount, 2},
        {R"("rewards":[null,{"type":5,"origin":2,"originRef":"gone"}])", "the rewards", rewardCount, 0},
        {R"("slots":{"entries":[null,{"key":"1"}]})", "the slots", [](const Player& r) { return r.slots.entries.size(); }, 1},
        {R"("runestones":{"sockets":[{"id":"x","slotKind":1},null]})", "the runestone sockets",
         [](const Player& r) { return r.runestones.sockets.size(); }, 1},
    };
    // The socket's runestone is one of the catalogue.
    auto catalogue = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
    RunestoneDefinition stone;
    stone.Name = "x";
    catalogue->Set("x", stone);
    RunestoneCatalog::SetDefinitions(catalogue);
    for (const NullCase& c : nulls)
    {
        SCOPED_TRACE(c.members);
        const PlayerRef holed =
            PlayerSaveLoader::Parse(std::string(R"({"version":9,"characters":[{"prototype":"hero_knight"}],)") + c.members + "}", status);
        ASSERT_TRUE(holed) << "the save parses";
        // The capture is shared by all cases and still holds their messages. Clearing it after
        // Parse leaves those of InitializeAfterLoad, where the warning is expected.
        log.Clear();
        EXPECT_NO_THROW(holed->InitializeAfterLoad());
        EXPECT_TRUE(holed->initialized);
        EXPECT_EQ(CountWith(log, LogType::Warning, std::string(NullEntries::kDroppedWarning) + c.list), 1) << ::testing::PrintToString(log.Messages());
        EXPECT_EQ(c.count(*holed), c.left);
    }
    // The catalogue is global and TearDown does not reset it, so later tests would otherwise see
    // this test's runestone.
    RunestoneCatalog::SetDefinitions(nullptr);
}

// The found counts are outside input too: a count that is no whole number from 0 to the
// largest int is left out with a warning naming it, the others kept; a save without them
// (an older one) loads with none. They round-trip, and each stack a character is given counts.
TEST_F(PlayerRecordWorld, FoundCountsKeepOnlyWholeCountsAndGrowWithEachItemGiven)
{
    struct Case
    {
        // Pasted in directly after the prototype, so a text that is not empty has to begin with a
        // comma.
        const char* found;
        std::vector<std::pair<std::string, int32_t>> kept;
        int32_t warnings;
    };
    // 2147483647 is the largest 32-bit int and is kept, while one more is refused. The text "7" is
    // not converted. A null inside the table is warned about like other bad counts, but a null in
    // place of the whole table just means that there is none. A list in its place costs one
    // warning and not one for each element.
    for (const Case& c : {Case{"", {}, 0}, Case{R"(,"found":{"ring":3,"axe":0})", {{"ring", 3}, {"axe", 0}}, 0},
                          Case{R"(,"found":{"ring":-2,"axe":4})", {{"axe", 4}}, 1},
                          Case{R"(,"found":{"ring":1e12,"helm":2147483648,"axe":2147483647})", {{"axe", 2147483647}}, 2},
                          Case{R"(,"found":{"ring":2.5,"helm":"7","bow":null,"axe":1})", {{"axe", 1}}, 3},
                          Case{R"(,"found":[1,2])", {}, 1}, Case{R"(,"found":null)", {}, 0}})
    {
        SCOPED_TRACE(c.found);
        ScriptLogCapture log;
        PlayerParseStatus status = PlayerParseStatus::NotSet;
        const PlayerRef p = PlayerSaveLoader::Parse(std::string(R"({"version":9,"characters":[{"prototype":"hero_knight")") + c.found + "}]}", status);
        ASSERT_TRUE(p) << "the save parses";
        const Character& hero = *p->characters[0];
        std::vector<std::pair<std::string, int32_t>> kept;
        // Collected in the order of the table and compared as a list, so the order of the saved
        // entries is checked too.
        for (const auto& [id, n] : hero.Found.Counts)
            kept.emplace_back(id, n);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(CountWith(log, LogType::Warning, "found count"), c.warnings) << ::testing::PrintToString(log.Messages());
        // An id without an entry reads as 0. Whether it was absent from the save or refused on
        // loading makes no difference to the caller.
        EXPECT_EQ(hero.GetFoundCount("ring"), c.kept.empty() || c.kept[0].first != "ring" ? 0 : c.kept[0].second);
    }
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    // This count starts at the upper limit, so giving one more ring tests the addition at its
    // edge.
    const PlayerRef p = PlayerSaveLoader::Parse(R"({"version":9,"characters":[{"prototype":"hero_knight","found":{"ring":2147483647}}]})", status);
    ASSERT_TRUE(p);
    Character& hero = *p->characters[0];
    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    auto axe = std::make_shared<ItemStack>();
    axe->ItemId = "axe";
    CharacterOps::AddItem(&hero, axe, nullptr);
    // The same stack object is given a second time and counts again, which makes 2. The count
    // follows the giving and does not look for stacks already known.
    CharacterOps::AddItem(&hero, axe, nullptr);
    auto ring = std::make_shared<ItemStack>();
    ring->ItemId = "ring";
    CharacterOps::AddItem(&hero, ring, nullptr);
    ServiceRegistry::ClearEvents();
    EXPECT_EQ(hero.GetFoundCount("axe"), 2);
    // Held at the largest count rather than wrapping to a negative one.
    EXPECT_EQ(hero.GetFoundCount("ring"), 2147483647);
    hero.get_SecondaryList().clear();
    EXPECT_EQ(hero.GetFoundCount("axe"), 2) << "the count stays when the stacks go";
    const std::string text = JsonWrite(hero);
    // The ring stands first because its entry came with the save; the axe was appended when the
    // first one was given.
    EXPECT_NE(text.find(R"("found":{"ring":2147483647,"axe":2})"), std::string::npos) << text;
}

// A saved reward is outside input: what no grant can pay is dropped or bounded on
// load, one warning each naming the field and the reward, the rest kept as saved.
TEST_F(PlayerRecordWorld, HostileSavedRewardsKeepOnlyWhatAGrantCanPay)
{
    struct HostileCase
    {
        // The saved reward as JSON. Some cases use NaN and Infinity, which standard JSON does not
        // have but the parser used here reads. They reach the record and have to be caught by the
        // repair.
        const char* reward;
        // The full texts of the expected warnings. Both sides are sorted before comparing, so the
        // order here does not matter, but an unexpected or repeated warning fails the case.
        std::vector<std::string> warnings;
        std::function<void(const Reward&)> check;
    };
    const std::string lead = PlayerSaveLoader::kRepairLead;
    const std::vector<HostileCase> cases = {
        {R"({"type":9,"kind1Shares":[120,NaN,-40,Infinity,80]})",
         {lead + "the reward 0 (type 9): a share in kind1Shares was NaN; it is dropped",
          lead + "the reward 0 (type 9): a share in kind1Shares was -40; it is dropped",
          lead + "the reward 0 (type 9): a share in kind1Shares was Infinity; it is dropped"},
         [](const Reward& r) { EXPECT_EQ(r.kind1Shares, (std::vector<double>{120, 80})); }},
        // Two shares each finite whose sum is not: the second would make the total infinite.
        {R"({"type":9,"kind2Shares":[1.5e308,1.5e308,3],"kind4Shares":[-0.5],"kind5Shares":[2],"kind6Shares":[-Infinity]})",
         {lead + "the reward 0 (type 9): a share in kind2Shares was 1.5E+308; it is dropped",
          lead + "the reward 0 (type 9): a share in kind4Shares was -0.5; it is dropped",
          lead + "the reward 0 (type 9): a share in kind6Shares was -Infinity; it is dropped"},
         [](const Reward& r) {
             // The shares are added up as they are read. 1.5e308 fits, a second one would bring
             // the sum to 3e308, beyond the largest double of about 1.8e308, and is dropped. The 3
             // after it still fits, so one bad share does not end the list.
             EXPECT_EQ(r.kind2Shares, (std::vector<double>{1.5e308, 3}));
             EXPECT_TRUE(r.kind4Shares.empty());
             EXPECT_EQ(r.kind5Shares, (std::vector<double>{2}));
             EXPECT_TRUE(r.kind6Shares.empty());
         }},
        {R"({"type":4,"extraRewards":2147483647,"kind3Grants":-3})",
         {lead + "the reward 0 (type 4): extraRewards was 2147483647; it is now 100", lead + "the reward 0 (type 4): kind3Grants was -3; it is now 0"},
         [](const Reward& r) {
             // Values outside the range are moved to its nearer end and not dropped: extraRewards
             // goes from 0 to 100, kind3Grants from 0 to 1000. The next case tests the opposite
             // ends with -1 and 1001.
             EXPECT_EQ(r.extraRewards, 100);
             EXPECT_EQ(r.kind3Grants, 0);
         }},
        {R"({"type":4,"extraRewards":-1,"kind3Grants":1001})",
         {lead + "the reward 0 (type 4): extraRewards was -1; it is now 0", lead + "the reward 0 (type 4): kind3Grants was 1001; it is now 1000"},
         [](const Reward& r) {
             EXPECT_EQ(r.extraRewards, 0);
             EXPECT_EQ(r.kind3Grants, 1000);
         }},
        {R"({"type":7,"timerKind":99,"itemLines":[{"id":"card_a","count":-5},{"id":"card_b","count":2},null,{"id":"card_c","count":1,"value":NaN}]})",
         {lead + "the reward 0 (type 7): timerKind 99 names no timed effect; it is dropped",
          lead + "the reward 0 (type 7): the item line card_a of count -5 and value 0 is dropped",
          lead + "the reward 0 (type 7): the item line card_c of count 1 and value NaN is dropped",
          std::string(NullEntries::kDroppedWarning) + "a reward's item lines"},
         [](const Reward& r) {
             EXPECT_EQ(r.timerKind, 0);
             // Three of the four lines go: card_a for its negative count, the null entry, and
             // card_c for its NaN value although its count is fine. The ASSERT ends only this
             // lambda when it fails, but that is enough to keep the index below in range.
             ASSERT_EQ(r.itemLines.size(), 1u);
             EXPECT_EQ(r.itemLines[0]->id, "card_b");
             EXPECT_EQ(r.itemLines[0]->count, 2);
         }},
        // A sound reward is left as saved, a known timer and the bounds included.
        {R"({"type":9,"kind1Shares":[0,120],"timerKind":3,"extraRewards":100,"kind3Grants":1000,"itemLines":[{"id":"card_b","count":0}]})", {},
         [](const Reward& r) {
             // Zero is within bounds, for a share as for the count of an item line. Only what lies
             // below it is dropped, so tightening the check to "greater than 0" would fail here.
             EXPECT_EQ(r.kind1Shares, (std::vector<double>{0, 120}));
             EXPECT_EQ(r.timerKind, 3);
             EXPECT_EQ(r.extraRewards, 100);
             EXPECT_EQ(r.kind3Grants, 1000);
             EXPECT_EQ(r.itemLines.size(), 1u);
         }},
    };
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    ScriptLogCapture log;
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.reward);
        const PlayerRef p =
            PlayerSaveLoader::Parse(std::string(R"({"version":9,"characters":[{"prototype":"hero_knight"}],"rewards":[)") + c.reward + "]}", status);
        ASSERT_TRUE(p) << "the save parses";
        log.Clear();
        p->InitializeAfterLoad();
        std::vector<std::string> warned;
        // InitializeAfterLoad may log other things, so only messages that start with one of the
        // two repair prefixes are compared.
        for (const std::string& m : log.Messages())
            if (m.rfind(lead, 0) == 0 || m.rfind(NullEntries::kDroppedWarning, 0) == 0)
                warned.push_back(m);
        std::vector<std::string> want = c.warnings;
        std::sort(warned.begin(), warned.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(warned, want);
        ASSERT_FALSE(p->rewards.empty());
        c.check(*p->rewards[0]);
        // Repaired once: a second pass finds nothing left to repair.
        log.Clear();
        // The repair can be called by itself and must settle in one pass: the bounded values have
        // to lie inside the ranges it checks, or each load would warn anew.
        p->RepairValues();
        EXPECT_EQ(CountWith(log, LogType::Warning, lead), 0);
    }
}

// Counts below 0 in a save would lift the event unit cap and the bonus cap, and an ability
// level below 0 would price its upgrade below nothing, and a save time before 1970 would overflow
// the clock's check: each is raised to 0 with a warning.
TEST_F(PlayerRecordWorld, HostileSavedCountsAndLevelsAreRaisedToZero)
{
    const std::string lead = PlayerSaveLoader::kRepairLead;
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    // Sound entries stand beside the bad ones, such as the ability of level 2 and the run "calm",
    // to show that the repair changes single values and not whole lists.
    const PlayerRef p = PlayerSaveLoader::Parse(
        R"({"version":9,"characters":[{"prototype":"hero_knight","abilities":[{"slot":3,"level":-7},{"slot":4,"level":2}]}],)"
        R"("modeState":{"runs":{"frost":{"id":"frost","purchasedUnits":-1000,"bonusOffers":-5},"calm":{"id":"calm","purchasedUnits":2,"bonusOffers":1}}},)"
        R"("knownFriendLevels":{"f1":12,"":3,"f2":0,"f3":-4},"savedTime":-9223372036854775808})",
        status);
    ASSERT_TRUE(p) << "the save parses";
    ScriptLogCapture log;
    // Called directly and not through InitializeAfterLoad, so the list below holds the warnings of
    // the value repair alone.
    p->RepairValues();
    std::vector<std::string> warned;
    for (const std::string& m : log.Messages())
        if (m.rfind(lead, 0) == 0)
            warned.push_back(m);
    std::sort(warned.begin(), warned.end());
    // Most repairs name the single value, but the friend levels share one line with a count. The 3
    // dropped are the entry with the empty id and those with the levels 0 and -4, which leaves f1
    // with 12.
    std::vector<std::string> want = {lead + "the bonus offers of the mode run frost was -5; it is now 0",
                                     lead + "the bought units of the mode run frost was -1000; it is now 0",
                                     lead + "the level of ability 3 of hero_knight was -7; it is now 0",
                                     lead + "3 of the known friend levels were dropped: an id of 1 to 64 characters, a level of at least 1 and at most 200 of them",
                                     lead + "the save time was -9223372036854775808 s; it is now 0 s"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(warned, want);
    EXPECT_EQ(p->savedTime, 0);
    ASSERT_EQ(p->characters.size(), 1u);
    ASSERT_EQ(p->characters[0]->Abilities.size(), 2u);
    EXPECT_EQ(p->characters[0]->Abilities[0]->Level, 0);
    EXPECT_EQ(p->characters[0]->Abilities[1]->Level, 2);
    // The lookup gives a pointer into the record's own table. Both are checked before use, so a
    // run that the repair removed by mistake fails the test and does not crash it.
    const ModeRunRecord* frost = p->modeState.TryGetEntry("frost");
    const ModeRunRecord* calm = p->modeState.TryGetEntry("calm");
    ASSERT_TRUE(frost && calm);
    EXPECT_EQ(frost->purchasedUnits, 0);
    EXPECT_EQ(frost->bonusOffers, 0);
    EXPECT_EQ(calm->purchasedUnits, 2);
    EXPECT_EQ(calm->bonusOffers, 1);
    ASSERT_EQ(p->knownFriendLevels.Count(), 1);
    EXPECT_EQ(p->knownFriendLevels.EntryAt(0).first, "f1");
    EXPECT_EQ(p->knownFriendLevels.EntryAt(0).second, 12);
}

// Saved goals are shown and paid as they stand: amounts that are no finite number of at least 0,
// times and waits below 0 or past any the game sets, a list of another kind, a completed count
// below 0, a reward naming nothing and a null goal are repaired as the save loads, each named; a sound goal is left alone.
TEST_F(PlayerRecordWorld, HostileSavedGoalsAreRepairedWhereTheyLoad)
{
    const std::string lead = PlayerSaveLoader::kRepairLead;
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    // The first goal is bad in each of its amounts and times, the null stands in the middle, and
    // the last goal is sound. The null thus tests that the goal behind it is still reached and
    // kept.
    const PlayerRef p = PlayerSaveLoader::Parse(
        R"({"version":9,"characters":[{"prototype":"hero_knight"}],"goals":{"mode":7,"completedCount":-2,"goals":[)"
        R"({"objective":"stat.kills","startValue":NaN,"target":-25,"rewardAmount":Infinity,"completionTime":-5,"claimWait":9223372036854775807,"reward":"no.such.reward"},null,)"
        R"({"objective":"stat.chests","startValue":3,"target":10,"rewardAmount":40,"completionTime":1700000000,"claimWait":7200,"claimable":true,"reward":"chest.wood"}]}})",
        status);
    ASSERT_TRUE(p) << "the save parses";
    ScriptLogCapture log;
    p->InitializeAfterLoad();
    std::vector<std::string> warned;
    for (const std::string& m : log.Messages())
        if (m.rfind(lead, 0) == 0 || m.rfind(NullEntries::kDroppedWarning, 0) == 0)
            warned.push_back(m);
    std::sort(warned.begin(), warned.end());
    // What has no usable value falls to 0, while a wait that is too long is cut to the upper bound
    // of 316224000. The number in the text is the goal's position in the list.
    std::vector<std::string> want = {lead + "the goals' list kind was 7; it is now 1",
                                     lead + "the goals' completed count was -2; it is now 0",
                                     lead + "the goal 0 (stat.kills): startValue was NaN; it is now 0",
                                     lead + "the goal 0 (stat.kills): target was -25; it is now 0",
                                     lead + "the goal 0 (stat.kills): rewardAmount was Infinity; it is now 0",
                                     lead + "the goal 0 (stat.kills): completionTime was -5; it is now 0",
                                     lead + "the goal 0 (stat.kills): claimWait was 9223372036854775807; it is now 316224000",
                                     lead + "the goal 0 (stat.kills): reward no.such.reward names nothing the game gives; it is dropped",
                                     std::string(NullEntries::kDroppedWarning) + "the goals"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(warned, want);
    // With the null gone, the sound goal moves from position 2 to position 1. The bad goal is
    // repaired in place and not removed.
    ASSERT_EQ(p->goals.Goals.size(), 2u);
    const Goal& bad = *p->goals.Goals[0];
    EXPECT_EQ(bad.StartValue, 0);
    EXPECT_EQ(bad.Target, 0);
    EXPECT_EQ(bad.RewardAmount, 0);
    EXPECT_EQ(bad.CompletionTime, 0);
    EXPECT_EQ(bad.ClaimWait, 316224000);
    // An unknown reward key is emptied, and the goal itself stays. The known key of the second
    // goal, chest.wood, is left as saved.
    EXPECT_EQ(bad.RewardKey, "");
    const Goal& sound = *p->goals.Goals[1];
    EXPECT_EQ(sound.StartValue, 3);
    EXPECT_EQ(sound.Target, 10);
    EXPECT_EQ(sound.RewardAmount, 40);
    EXPECT_EQ(sound.CompletionTime, 1700000000);
    EXPECT_EQ(sound.ClaimWait, 7200);
    EXPECT_EQ(sound.RewardKey, "chest.wood");
    EXPECT_EQ(p->goals.Mode, 1);
    EXPECT_EQ(p->goals.CompletedCount, 0);
    // A goal holds a plain pointer to the goal list inside its record, which is wired after
    // loading. It is valid as long as that record lives and the list stays at its address.
    EXPECT_EQ(sound.get_Owner(), &p->goals);
    log.Clear();
    p->RepairValues();
    EXPECT_EQ(CountWith(log, LogType::Warning, lead), 0) << "repaired once";
}

// ---- Wipe ------------------------------------------------------------------------
TEST_F(PlayerRecordWorld, AWipeClearsThePreferencesOnceThenEveryFile)
{
    ServiceRegistry::Clear(GameService::Inventory);
    for (const char* name : {"a.json", "b.json", "PlayerSave.json"})
        Place(name, "{}");
    const PlayerRef record = PlayerBuilder::WipeAndCreate();
    EXPECT_EQ(RecordPrefs::deleteAllCalls, 1);
    EXPECT_EQ(RecordPrefs::filesAtDelete, (std::vector<std::string>{"PlayerSave.json", "a.json", "b.json"})) << "before the files go";
    EXPECT_TRUE(fs::is_empty(root / "documents"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->version, 9);
    EXPECT_EQ(record->flags, std::vector<std::string>{"from.template"});

    // A folder that cannot be listed still loses the preferences.
    RecordPrefs::deleteAllCalls = 0;
    // This folder is never created, so listing it fails. The wipe must treat that as nothing to
    // delete and still return a record.
    AppFolderStandIns::persistent = (root / "missing").string();
    EXPECT_TRUE(PlayerBuilder::WipeAndCreate());
    EXPECT_EQ(RecordPrefs::deleteAllCalls, 1);
    // Set back at once, because the last part needs the real folder, which the first wipe left
    // empty.
    AppFolderStandIns::persistent = (root / "documents").string();
    // An empty folder: preferences once, nothing else.
    RecordPrefs::deleteAllCalls = 0;
    PlayerBuilder::WipeAndCreate();
    EXPECT_EQ(RecordPrefs::deleteAllCalls, 1);
}

// A file the wipe cannot delete, for the scope's length: for a normal user its
// folder is made read-only; root ignores folder rights, so for root the file is
// made immutable. `held` is false where neither can be done here.
struct PlayerRecordUndeletable
{
    // Its parent folder matters too: for a normal user the rights of the whole folder are changed,
    // so all files in it become undeletable for as long as this object lives.
    fs::path file;
    bool asRoot = geteuid() == 0;
    // Declared after asRoot and filled in the constructor body, since Set reads asRoot and needs
    // it initialised.
    bool held = false;
    explicit PlayerRecordUndeletable(fs::path f) : file(std::move(f)) { held = Set(true); }
    // Undone only if it was done. Without this step the fixture could not remove its folder after
    // the test.
    ~PlayerRecordUndeletable()
    {
        if (held)
            Set(false);
    }
    bool Set(bool on) const
    {
        if (!asRoot)
        {
            std::error_code ec;
            // Deleting a file needs write permission on its folder and not on the file. Read and
            // execute are left on, so the folder can still be listed and its files opened.
            fs::permissions(file.parent_path(), on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all, ec);
            return !ec;
        }
        // The file-attribute requests and the immutable bit of the Linux file systems.
        constexpr unsigned long kGetFlags = _IOR('f', 1, long);
        // The request codes are built with the size of long, but the kernel reads and writes an
        // int through the pointer. That is why flags below is an int.
        constexpr unsigned long kSetFlags = _IOW('f', 2, long);
        constexpr int kImmutable = 0x10;
        // Opening for reading is enough for these requests. An immutable file cannot be opened for
        // writing, so a write mode would fail when the bit is to be cleared again.
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The current attributes are read first and one bit is changed, so the file's other
        // attributes survive. If reading fails, the && below skips the write and no made-up value
        // is set.
        bool ok = ::ioctl(fd, kGetFlags, &flags) == 0;
        flags = on ? (flags | kImmutable) : (flags & ~kImmutable);
        ok = ok && ::ioctl(fd, kSetFlags, &flags) == 0;
        ::close(fd);
        return ok;
    }
};

TEST_F(PlayerRecordWorld, AWipeLogsEachFileItCouldNotDeleteAndGoesOn)
{
    ServiceRegistry::Clear(GameService::Inventory);
    for (const char* name : {"a.json", "stuck.json"})
        Place(name, "{}");
    ScriptLogCapture log;
    // Declared outside the inner block because they are checked after it, when the file can be
    // deleted again.
    PlayerRef record;
    std::vector<std::string> left;
    {
        const PlayerRecordUndeletable stuck(Doc("stuck.json"));
        // Skipping returns from the test at once. The object then goes out of scope with held
        // false, so its destructor has nothing to undo.
        if (!stuck.held)
            GTEST_SKIP() << "no file can be made undeletable here";
        record = PlayerBuilder::WipeAndCreate();
        // Listed while the block is still in force, so this is what the wipe itself left behind.
        for (const fs::directory_entry& e : fs::directory_iterator(root / "documents"))
            left.push_back(e.path().filename().string());
    }
    ASSERT_TRUE(record) << "the record is still made";
    EXPECT_EQ(RecordPrefs::deleteAllCalls, 1);
    EXPECT_NE(std::find(left.begin(), left.end(), "stuck.json"), left.end());
    for (const char* name : {"a.json", "stuck.json"})
    {
        // How much is left depends on the user. Read-only folder rights keep a.json as well, while
        // the immutable bit holds stuck.json alone. The expected number of errors is therefore
        // taken from what is still there.
        const bool there = std::find(left.begin(), left.end(), name) != left.end();
        EXPECT_EQ(CountWith(log, LogType::Error, std::string(PlayerBuilder::kDeleteFailed) + name + "\""), there ? 1 : 0) << name;
    }
}

// ---- Builder ----------------------------------------------------------------------
TEST_F(PlayerRecordWorld, TheBuilderSetsEachPartOfItsRecordAndItsResultLeavesTheInventory)
{
    // With true the builder works on the record of the running game. The fixture registers no game
    // model, so construction fails at once and not at the first setter.
    EXPECT_THROW(PlayerBuilder(true), OrvanEngine::NullReferenceException) << "no game model";

    // A fresh builder wipes and starts on the template.
    ServiceRegistry::Clear(GameService::Inventory);
    Place("old.json", "{}");
    // With false the builder wipes the local data, as the vanished old.json shows, and returns a
    // new record. No game model is needed for that.
    const PlayerRef fresh = PlayerBuilder(false).Result();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->flags, std::vector<std::string>{"from.template"});
    EXPECT_FALSE(fs::exists(Doc("old.json")));

    // The game's record: two heroes, each with a weapon and an armour equipped.
    ItemTables::Reset();
    ItemTables::Definitions().Set(5, {1, 10});
    // The hook is global, so it is saved here and put back at the end of the test. It is unset
    // meanwhile, and the stacks are made without it.
    const auto savedRoll = ItemStack::RollModifier();
    ItemStack::RollModifier() = nullptr;
    auto items = std::make_shared<Inventory>();
    items->LoadText("helm\titem.helm\tArmour\t\t\t\t5\n", "Config/Items1");
    auto model = std::make_shared<GameModel>();
    ServiceRegistry::set_Game(model);
    // Run before each case for two reasons: the builder changes the game's record itself, so
    // changes would pile up from case to case, and Result takes the inventory out of the registry,
    // so it has to be registered anew.
    const auto makeRecord = [&] {
        ServiceRegistry::set_Inventory(items);
        model->player = std::make_shared<Player>();
        for (int i = 0; i < 2; ++i)
        {
            auto hero = std::make_shared<Character>();
            for (EquipmentSlotKind kind : {EquipmentSlotKind::Weapon, EquipmentSlotKind::Armour})
            {
                auto slot = std::make_shared<EquipmentSlot>(kind);
                // The last argument is the item level. It is 2 for all stacks, so a slot set to 8
                // differs from one that was left alone.
                slot->Stack = std::make_shared<ItemStack>("helm", 1, 0, 0, model->player.get(), 2);
                hero->EquipmentSlots.push_back(slot);
            }
            // An empty slot on each hero, so that setting levels and collecting them has to pass
            // over a slot without a stack.
            hero->EquipmentSlots.push_back(std::make_shared<EquipmentSlot>(EquipmentSlotKind::Charm));
            model->player->characters.push_back(hero);
        }
    };
    // Differs from the 9 that the option cases set by hand, so the number in the record tells
    // which source won. It is global and reset to 0 at the end.
    PlayerBuilder::ConfiguredOption() = 12;
    // Collects the item levels of one slot kind, hero by hero, and skips empty slots. With two
    // heroes a full result has two numbers.
    const auto levels = [](const Player& p, EquipmentSlotKind kind) {
        std::vector<int32_t> out;
        for (const CharacterRef& c : p.characters)
            for (const EquipmentSlotRef& slot : c->EquipmentSlots)
                if (slot->Slot == kind && slot->Stack)
                    out.push_back(slot->Stack->ItemLevel);
        return out;
    };
    struct BuilderCase
    {
        const char* name;
        std::function<void(PlayerBuilder&)> apply;
        std::function<void(const Player&)> check;
    };
    // The setters return the builder, so calls can be chained and take effect in order. In the two
    // option cases 9 is set first: asking with false leaves it, asking with true replaces it by
    // the configured 12.
    const std::vector<BuilderCase> cases = {
        {"flag 101", [](PlayerBuilder& b) { b.SetFlag101(); }, [](const Player& p) { EXPECT_TRUE(p.builderFlag); }},
        {"currency", [](PlayerBuilder& b) { b.SetCurrency(CurrencyKind::Gems, 7).SetCurrency(CurrencyKind::Coins, 3); },
         [](const Player& p) {
             EXPECT_EQ(p.currencies.Get("Gems"), 7);
             EXPECT_EQ(p.currencies.Get("Coins"), 3);
         }},
        {"use count", [](PlayerBuilder& b) { b.SetUseCount(4); }, [](const Player& p) { EXPECT_EQ(p.runUseCount, 4); }},
        {"option, the configured one not asked for", [](PlayerBuilder& b) { b.SetOption(9).SetOptionFromConfiguration(false); },
         [](const Player& p) { EXPECT_EQ(p.runOptions.value, 9); }},
        {"option from the configuration", [](PlayerBuilder& b) { b.SetOption(9).SetOptionFromConfiguration(true); },
         [](const Player& p) { EXPECT_EQ(p.runOptions.value, 12); }},
        {"floor number", [](PlayerBuilder& b) { b.SetFloorNumber(4); }, [](const Player& p) { EXPECT_EQ(p.GetFloorIndex(true), 3); }},
        {"level-record count", [](PlayerBuilder& b) { b.SetLevelRecordCount(6); }, [](const Player& p) { EXPECT_EQ(p.levelRecord.CompletedCount, 6); }},
        {"equipped level of one slot kind", [](PlayerBuilder& b) { b.SetEquippedLevel(EquipmentSlotKind::Armour, 8); },
         [&](const Player& p) {
             EXPECT_EQ(levels(p, EquipmentSlotKind::Armour), (std::vector<int32_t>{8, 8}));
             EXPECT_EQ(levels(p, EquipmentSlotKind::Weapon), (std::vector<int32_t>{2, 2})) << "the other kinds keep theirs";
         }},
        {"an item for everyone", [](PlayerBuilder& b) { b.AddItemToEveryone("helm", 6); },
         [](const Player& p) {
             for (const CharacterRef& c : p.characters)
             {
                 // The heroes start without items, so exactly one stack means that the item was
                 // added once per hero.
                 ASSERT_EQ(c->Items.Stacks.size(), 1u);
                 const ItemStack& stack = *c->Items.Stacks[0];
                 EXPECT_EQ(stack.ItemId, "helm");
                 EXPECT_EQ(stack.Count, 1);
                 EXPECT_EQ(stack.ItemLevel, 6);
             }
         }},
    };
    for (const BuilderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        makeRecord();
        PlayerBuilder builder(true);
        c.apply(builder);
        const PlayerRef result = builder.Result();
        // Compares pointers and not contents: in this mode the result has to be the very object
        // that the game holds, and no copy.
        EXPECT_EQ(result, model->player) << "the game's own record";
        EXPECT_EQ(ServiceRegistry::get_Inventory(), nullptr) << "the result leaves the inventory to the game";
        c.check(*result);
    }
    PlayerBuilder::ConfiguredOption() = 0;
    ItemStack::RollModifier() = savedRoll;
    ItemTables::Reset();
}

// ---- The template the game ships ---------------------------------------------------
TEST_F(PlayerRecordWorld, TheRecordCheckNamesWhatATemplateLacks)
{
    Inventory items;
    Player p;
    p.version = 9;
    // The result has one line per complaint: one for the missing hero and one for each currency
    // kind without an entry. The count follows the enum, so a new kind does not break this line.
    EXPECT_EQ(PlayerSaveLoader::CheckRecord(p, items, *prototypes).size(), 1u + EnumValues<CurrencyKind>().size()) << "no hero, no currencies";
    // Reads into the existing record. The entries are all 0, which is enough: the check asks
    // whether a kind is present and not how much there is. The two complaints left are the version
    // and the unknown prototype.
    PlayerJson::Read(R"({"version":8,"characters":[{"prototype":"nobody"}],"currencies":{"None":0,"Coins":0,"Gems":0,"Energy":0,"Keys":0,"Medals":0,"Souls":0}})", p);
    EXPECT_EQ(PlayerSaveLoader::CheckRecord(p, items, *prototypes),
              (std::vector<std::string>{"the record's version is 8", "a character names the unknown prototype 'nobody'"}));
}
} // namespace
// ---- The maxed record -------------------------------------------------------------
// The cheat menu's record: the template at level 50 with every ability and
// runestone whose ability opens by level 50, every progress id and the base flags.
TEST_F(PlayerRecordWorld, TheMaxedRecordHoldsEveryAbilityAndRunestoneUpToLevelFifty)
{
    // The tables this test changes are global and are not reset by the fixture. Their old contents
    // are kept here, partly as copies, and put back in the closing lines, so a table added to the
    // test needs the same treatment.
    const std::shared_ptr<SkillTable> savedSkills = TuningConfig::Definitions();
    const ProgressBalance savedRules = ProgressBalance::Current();
    // The second column is the level at which an ability opens. Dash at 50 and Whirl at 51 lie on
    // either side of the maxed record's level, so the test shows that 50 itself is included.
    TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText("Cleave\t10\t0\t0\t0\t0\t0\tfalse\tfalse\tfalse\t0\tt\tt\tt\tt\t\n"
                                                                                   "Whirl\t51\t0\t0\t0\t0\t0\tfalse\tfalse\tfalse\t0\tt\tt\tt\tt\t\n"
                                                                                   "Dash\t50\t0\t0\t0\t0\t0\tfalse\tfalse\tfalse\t0\tt\tt\tt\tt\t\n",
                                                                                   "skills"));
    const OrderedDict<int32_t, ModifierDefinition> savedModifiers = ModifierDefinitions::All();
    // A runestone gets its level in two steps: its bonus line names a modifier, and the modifier
    // names an ability. Modifier 33 leads to Dash, 35 to Whirl, and 34 to no ability at all.
    ModifierDefinitions::Set(33, ModifierDefinition{.AbilityKind = static_cast<int32_t>(SkillKind::Dash)});
    ModifierDefinitions::Set(35, ModifierDefinition{.AbilityKind = static_cast<int32_t>(SkillKind::Whirl)});
    auto stones = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
    ModifierDefinitions::Set(34, ModifierDefinition{});
    for (const auto& [name, modifier] : {std::pair<const char*, int32_t>{"frost", 33}, {"gale", 35}, {"plain", 34}})
    {
        RunestoneDefinition d;
        d.Name = name;
        d.Perk = IdValuePair{modifier, 1.0f};
        stones->Set(name, d);
    }
    // Has a name but no bonus line. It is put into the table further down for one check only, and
    // removed before the maxed record is built.
    RunestoneDefinition bare;
    bare.Name = "bare";
    // The catalogue shares this table and does not take a copy, so a runestone added to it or
    // removed from it later is seen by the catalogue too.
    RunestoneCatalog::SetDefinitions(stones);
    ProgressBalance::Current().progressIdGroup = {"Arena"};
    // One entry here shows up in both count tables of the maxed record. This table is global as
    // well and is cleared at the end.
    PlayerSaveLoader::MaxedCounts().Set("gift", 4);
    ProgressBalance::Current().progressIdDefinitions.Set("Vault", true);

    // Traced through the tables: frost has modifier 33, that belongs to Dash, and Dash opens at
    // 50.
    EXPECT_EQ(RunestoneCollection::GetAbilitySetting("frost"), 50) << "Dash opens at level 50";
    EXPECT_EQ(RunestoneCollection::GetAbilitySetting("gale"), 51);
    // An unknown name throws and does not give 0, which a caller would take for a runestone that
    // opens at once.
    EXPECT_THROW(RunestoneCollection::GetAbilitySetting("none"), OrvanEngine::NullReferenceException);
    stones->Set("bare", bare);
    EXPECT_THROW(RunestoneCollection::GetAbilitySetting("bare"), OrvanEngine::NullReferenceException) << "no bonus line";
    stones->Items().Remove("bare");

    const PlayerRef maxed = PlayerSaveLoader::CreateMaxed();
    ASSERT_TRUE(maxed);
    EXPECT_EQ(maxed->version, Player::kCurrentVersion);
    EXPECT_EQ(maxed->level, 50);
    EXPECT_EQ(maxed->GetCurrency(CurrencyKind::Gems), 25);
    EXPECT_EQ(maxed->levelRecord.CompletedCount, 3);
    EXPECT_EQ(maxed->levelRecord.HighestFloor, 1000);
    EXPECT_EQ(maxed->levelRecord.BestFactor, 1000) << "the record's maximum value";
    EXPECT_EQ(maxed->keyedCounts.first.Get("gift"), 4);
    EXPECT_EQ(maxed->keyedCounts.second.Get("gift"), 4);
    ASSERT_EQ(maxed->characters.size(), 1u);
    const Character& hero = *maxed->characters[0];
    // Elements 1 to 4 are compared; element 0 is left out.
    EXPECT_EQ(std::vector<int32_t>(hero.Items.Values + 1, hero.Items.Values + 5), (std::vector<int32_t>{2, 1, 0, 0}));
    EXPECT_EQ(maxed->unlockIds, (std::vector<int32_t>{1, 3, FlagSetup::kCompletionUnlockId}))
        << "Cleave and Dash, not Whirl at 51, then the completion grant's id";
    ASSERT_EQ(hero.Abilities.size(), 2u);
    EXPECT_EQ(hero.Abilities[1]->Slot, 3);
    EXPECT_EQ(hero.Abilities[1]->Level, 1);
    EXPECT_TRUE(hero.Abilities[1]->Seen);
    EXPECT_EQ(hero.AbilityIds, (std::vector<int32_t>{11, 1, 14}));
    EXPECT_EQ(hero.Owner, maxed.get());
    // The names come from two sources, first the group and then the keys of the definitions. The
    // test fills one name into each.
    EXPECT_EQ(maxed->levelRecord.RewardTypeNames, (std::vector<std::string>{"Arena", "Vault"}));
    ASSERT_EQ(maxed->runestones.owned.size(), 2u) << "not gale, whose ability opens at 51";
    EXPECT_EQ(maxed->runestones.owned[0]->id, std::optional<std::string>("frost"));
    EXPECT_EQ(maxed->runestones.owned[1]->id, std::optional<std::string>("plain")) << "a bonus line of no ability waits for no level";
    EXPECT_EQ(maxed->runestones.owned[0]->level, 1);
    EXPECT_TRUE(maxed->runestones.owned[0]->enabled && maxed->runestones.owned[0]->seen);
    EXPECT_TRUE(maxed->HasFlag(FlagSetup::BaseFlagLists()[0][0])) << "the flags are set up";

    RunestoneCatalog::SetDefinitions(nullptr);
    // The table has to be emptied before the saved entries are set again, or the ids 33 to 35
    // added by this test would stay behind.
    ModifierDefinitions::Clear();
    for (const auto& [id, definition] : savedModifiers)
        ModifierDefinitions::Set(id, definition);
    ProgressBalance::Current() = savedRules;
    TuningConfig::Definitions() = savedSkills;
    PlayerSaveLoader::MaxedCounts().Clear();
}

// The restart word's save: put in place of the old player's saves (primary, backup, a half-written
// copy), it is the only one the next load finds, and that load reads what a first start on it reads.
TEST_F(PlayerRecordWorld, ASavePutInPlaceForARestartLoadsAsAColdStartOnItAlone)
{
    const std::string oldSave = R"({"version":9,"level":40,"flags":["feature.shop"],"characters":[{"prototype":"hero_knight"}]})";
    const std::string newSave = R"({"version":9,"level":3,"flags":["tutorial.combat"],"characters":[{"prototype":"hero_knight"}]})";
    // The new save as the game stores it: the bytes a case hands the word.
    Place("Staged.json", newSave);
    // Place encrypts on writing and Raw reads the stored form back. That makes the bytes a real
    // save file would have, without the test having to call the cipher. The file is then removed
    // so that it does not appear in the folder listing.
    const std::string staged = Raw(Doc("Staged.json"));
    fs::remove(Doc("Staged.json"));
    const std::vector<uint8_t> bytes(staged.begin(), staged.end());

    // A first start on the new save alone.
    PlaceRaw(PlayerSaveSettings::kPrimaryFileName, staged);
    PlayerRef cold;
    {
        ScriptLogCapture log;
        cold = PlayerSaveLoader::LoadFromFiles();
        ASSERT_TRUE(cold);
        // The record loaded from the primary alone is the yardstick for the load after the
        // restart.
        EXPECT_TRUE(log.ExpectMessages({PlayerSaveLoader::kUsingPrimary}));
    }
    fs::remove(Doc(PlayerSaveSettings::kPrimaryFileName));

    // The old player's files, one of them unreadable so that its load marked it, and files that are no save.
    PlaceRaw(PlayerSaveSettings::kPrimaryFileName, "not a cipher text");
    Place(PlayerSaveSettings::kBackupFileName, oldSave);
    // Files of several kinds lie beside the saves. The half-written copy has to go with them,
    // while the configuration and the lock file must survive.
    PlaceRaw("PlayerSave.tmp.json", "half");
    PlaceRaw("GameConfig.json", "{}");
    PlaceRaw("PlayerSave.lock", "");
    // Level 40 shows that the loader fell back to the backup. On the way it marked the primary as
    // unreadable, and that mark outlives the load.
    ASSERT_EQ(PlayerSaveLoader::LoadFromFiles()->level, 40);
    // Makes sure that the mark is really set. Otherwise the check after the restart would pass
    // without proving that it was cleared.
    ASSERT_TRUE(PlayerSaveLoader::UnreadableFiles().primary);

    std::string error;
    ASSERT_TRUE(RestartCommand::PutSaveInPlace(bytes, error)) << error;
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(root / "documents"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"GameConfig.json", "PlayerSave.json", "PlayerSave.lock"})) << "no save of the old player is left";
    // The bytes are written exactly as handed over. They are already encrypted, and a second
    // encryption would make the save unreadable.
    EXPECT_EQ(Raw(Doc(PlayerSaveSettings::kPrimaryFileName)), staged);

    ScriptLogCapture log;
    const PlayerRef restarted = PlayerSaveLoader::LoadFromFiles();
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(log.ExpectMessages({PlayerSaveLoader::kUsingPrimary}));
    // Compared as text, so all fields the writer stores take part, and not just the level.
    EXPECT_EQ(PlayerJson::Write(*restarted), PlayerJson::Write(*cold)) << "the same record as a first start on the save";
    EXPECT_FALSE(PlayerSaveLoader::UnreadableFiles().primary) << "the old primary's mark would keep the new save as a damaged copy";
    EXPECT_FALSE(PlayerSaveLoader::UnreadableFiles().backup);

    // A folder the save cannot be written into is a failure, said as one.
    fs::remove_all(root / "documents");
    // A plain file now bears the folder's name, so no path below it can be created. This fails for
    // root too, whom missing write rights would not stop.
    std::ofstream(root / "documents") << "a file where the folder was";
    error.clear();
    EXPECT_FALSE(RestartCommand::PutSaveInPlace(bytes, error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    fs::remove(root / "documents");
    // Puts the folder back, so that the rest of the fixture finds the layout that SetUp made.
    fs::create_directories(root / "documents");
}

// The word reads its file when its line is given: what is not a save of a plausible size is refused there.
TEST_F(PlayerRecordWorld, TheRestartWordRefusesWhatIsNoSaveFile)
{
    PlaceRaw("empty.json", "");
    PlaceRaw("save.json", "bytes");
    fs::create_directories(root / "documents" / "folder.json");
    fs::resize_file(Doc("save.json"), 5);
    const std::string big = (root / "big.json").string();
    std::ofstream(big).close();
    // One byte over the limit is the smallest size that has to be refused. Resizing sets the
    // length without writing content.
    fs::resize_file(big, static_cast<uintmax_t>(RestartCommand::kLargestSave) + 1);
    struct Case
    {
        const char* name;
        // The words as typed: first the save file, or "-" for the saves as stored, then optionally
        // the file where the current save is kept.
        std::vector<std::string> words;
        bool refused;
    };
    // save.json holds a few bytes that are no real save, and is accepted: the command looks at the
    // file and its size, not at its content. The second file does not have to exist yet, but its
    // folder does, and the path must not be a folder itself.
    const std::vector<Case> cases = {
        {"no file: the saves as stored", {}, false},
        {"a save", {Doc("save.json").string()}, false},
        {"a missing file", {Doc("missing.json").string()}, true},
        {"a folder", {Doc("folder.json").string()}, true},
        {"an empty file", {Doc("empty.json").string()}, true},
        {"a file larger than a save", {big}, true},
        {"the saves as stored", {"-"}, false},
        {"a save and where the current one goes", {Doc("save.json").string(), Doc("kept.json").string()}, false},
        {"the saves as stored, the current one kept", {"-", Doc("kept.json").string()}, false},
        {"kept in a folder that does not exist", {Doc("save.json").string(), (root / "nowhere" / "kept.json").string()}, true},
        {"kept as a folder", {Doc("save.json").string(), Doc("folder.json").string()}, true},
        {"three words", {Doc("save.json").string(), Doc("kept.json").string(), "more"}, true},
    };
    for (const Case& c : cases)
    {
        bool refused = false;
        try
        {
            // Construction alone does the checking, and the command is never run here. A bad line
            // is thus refused before any save is touched.
            RestartCommand command(c.words);
        }
        catch (const OrvanEngine::ScriptException&)
        {
            // Only ScriptException counts as a refusal. An exception of another type, such as one
            // from the file system library, leaves the loop and fails the test.
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.name;
    }
}

} // namespace Game::test

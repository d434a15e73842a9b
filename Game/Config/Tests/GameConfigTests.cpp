// The start-up choice between the stored and the built-in configuration: which
// copy becomes current, when the stored file is rewritten (encrypted, stamped
// with the server clock) and when it is left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Game/Config/AppSettings.h"
#include "Game/Config/GameConfig.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace fs = std::filesystem;
namespace
{
// Supplies a clock that stands still, so a stamp can be compared with one exact number: the test
// of the older stored copy expects 1700000123 back in SavedAt.
struct ClockStandIn final : IAppServices
{
    int64_t GetUnixTime() override { return 1700000123; }
    bool HasConfig() override { return true; }
};

// A copy whose balance passes the checks; an empty balance section is the members' defaults, which do not.
std::string ConfigText(int32_t version, const std::string& label, bool emptyBalance = false)
{
    // "{}" leaves the balance members at their defaults. ExponentialBase then stays 0, which is
    // the value the refusal message quotes in the tests that pass true here.
    const std::string balance = emptyBalance ? "{}"
                                             : R"({"SeriesStepsPerUnit":4,"SeriesGrowth":1.15,"SeriesSecondGrowth":1,"KindAmount1":1,"KindAmount2":1,)"
                                               R"("ExponentialBase":15,"ExponentialGrowth":1.5})";
    // The label goes into the JSON unescaped, so it must not contain quotes or backslashes.
    // SavedAt is left out on purpose of comparison: a stamp found in the stored file later can
    // only have come from the save.
    return R"({"Version":)" + std::to_string(version) + R"(,"Label":")" + label + R"(","Balance":)" + balance + "}";
}

// Each test gets its own temporary document folder and a built-in copy of version 5, then writes
// its stored copy with Store and calls LoadStartupConfig. The provider, the seams and AppSettings
// are shared by the whole process, so SetUp and TearDown both put them into a known state.
struct StartupChoice : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        AppFolderStandIns::Install();
        // The random suffix keeps test processes that run side by side out of each other's
        // folders.
        m_Root = fs::temp_directory_path() / ("gameconfig-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_Root / "documents");
        AppFolderStandIns::persistent = (m_Root / "documents").string();
        BuildConfig::EncryptLocalFiles = true;
        AppSettings::IsLive = true;
        // This number picks the path of the built-in copy, config/gameconfig9. It is not the
        // Version that the start-up choice compares; the copy found at that path carries Version
        // 5.
        AppSettings::ConfigVersion = 9;
        GameplaySeams::AppServices() = std::make_shared<ClockStandIn>();
        // A configuration left current by an earlier test would otherwise still be there before
        // the first load.
        ConfigProvider::Current().Reset();
        m_File.AddText(1, "GameConfig9", ConfigText(5, "built-in"));
        m_File.AddPath("config/gameconfig9", 1);
        // A fatal failure in SetUp makes the test framework skip the test body, while TearDown
        // still runs.
        ASSERT_TRUE(m_File.Open("gameconfig"));
    }
    void TearDown() override
    {
        ConfigProvider::Current().Reset();
        GameplaySeams::Clear();
        AppSettings::IsLive = true;
        AppSettings::ConfigVersion = 9;
        m_File.Close();
        // With an error code, remove_all reports a failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(m_Root, ec);
        GameWorld::TearDown();
    }
    fs::path Stored() const { return m_Root / "documents" / ConfigProvider::kStoredCopyName; }
    // Returns the raw bytes without decrypting them. A missing file gives an empty string rather
    // than an error, so a test that compares bytes also needs a check that a copy was really
    // there.
    std::string StoredBytes() const
    {
        std::ifstream in(Stored(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes through FileStore under the name the provider uses, so the start-up finds the file as
    // if an earlier run had left it. A failed ASSERT here ends only this helper; the calling test
    // is marked as failed but goes on.
    void Store(int32_t version, const std::string& label, bool emptyBalance = false)
    {
        ASSERT_TRUE(FileStore::WriteText(ConfigText(version, label, emptyBalance), ConfigProvider::kStoredCopyName, true, true));
    }
    // The stored file, decrypted and read.
    GameConfig StoredConfig() const { return JsonHelper::Deserialize<GameConfig>(FileStore::ReadText(ConfigProvider::kStoredCopyName), true); }
    // Dereferences the current configuration, so it may be called only after a load that
    // succeeded. The test in which start-up stops asks get_Config directly for that reason.
    const GameConfig& Current() const { return *ConfigProvider::Current().get_Config(); }

    // One test closes this file halfway to put another in its place, and TearDown then closes it a
    // second time.
    OrvanEngine::scripttest::TestResourceFile m_File{"gameconfig.assets"};
    fs::path m_Root;
};
} // namespace

// Stored 5 against built-in 5: on a tie the stored copy wins.
TEST_F(StartupChoice, AStoredCopyOfTheSameVersionStaysCurrentAndIsNotRewritten)
{
    Store(5, "stored");
    // The text written by Store has no SavedAt, so a rewrite would add the stamp and change these
    // bytes.
    const std::string before = StoredBytes();
    ConfigProvider::Current().LoadStartupConfig();
    EXPECT_EQ(Current().Label, "stored");
    EXPECT_EQ(StoredBytes(), before);
    // Compares addresses, not values: the seam must hand out the Balance inside the current
    // configuration, not a copy of it. The cast makes both sides pointers to the same base type.
    EXPECT_EQ(GameplaySeams::Balance().get(), static_cast<IBalanceConfig*>(&ConfigProvider::Current().get_Config()->Balance))
        << "the event side reads the same balance";
}

// Stored 4 against built-in 5: the higher version wins, becomes current and is written over the
// stored file.
TEST_F(StartupChoice, AnOlderStoredCopyIsReplacedByTheBuiltInOneStampedWithTheServerClock)
{
    Store(4, "stored");
    ConfigProvider::Current().LoadStartupConfig();
    EXPECT_EQ(Current().Label, "built-in");
    EXPECT_EQ(Current().Balance.SeriesStepsPerUnit, 4);
    // Read back from disk, so these expectations cover what was saved and not just what is current
    // in memory.
    const GameConfig stored = StoredConfig();
    EXPECT_EQ(stored.Version, 5);
    EXPECT_EQ(stored.Label, "built-in");
    EXPECT_EQ(stored.SavedAt, 1700000123);
    // An unencrypted file would show the label as plain text in its bytes.
    EXPECT_EQ(StoredBytes().find("built-in"), std::string::npos) << "written encrypted";

    // The stored copy now has version 5 as well, so the second load meets the tie of 5 against 5
    // and keeps it.
    const std::string after = StoredBytes();
    ConfigProvider::Current().LoadStartupConfig();
    EXPECT_EQ(StoredBytes(), after) << "a second start-up choice changes nothing";
}

TEST_F(StartupChoice, WithoutLiveDataTheStoredFileIsNotReadAndIsOverwritten)
{
    // Version 9 would beat the built-in 5 if the versions were compared, so a built-in result
    // shows that the flag decides before any comparison.
    Store(9, "stored");
    AppSettings::IsLive = false;
    ConfigProvider::Current().LoadStartupConfig();
    EXPECT_EQ(Current().Label, "built-in") << "a newer stored copy is not even read";
    EXPECT_EQ(StoredConfig().Label, "built-in");
}

// Covers both ways a missing built-in copy can end: with a stored copy the start-up logs the
// problem and goes on, without one it throws.
TEST_F(StartupChoice, WithoutABuiltInCopyTheStoredOneStandsInAndWithNeitherTheStartUpStops)
{
    AppSettings::ConfigVersion = 8;   // a path the build does not hold
    Store(0, "stored");
    {
        // Each load gets its own capture in its own block, so the messages of the first load are
        // not counted for the second.
        ScriptLogCapture log;
        ConfigProvider::Current().LoadStartupConfig();
        EXPECT_EQ(MessagesWith(log, "the built-in copy could not be read").size(), 1u);
    }
    EXPECT_EQ(Current().Label, "stored") << "any stored version is at least the default 0";

    // The members' defaults (a level price of 0) are no configuration: nothing is made current or stored.
    ConfigProvider::Current().Reset();
    // The reset drops the copy made current above and this removes its file, so the next load has
    // neither source to fall back on.
    fs::remove(Stored());
    {
        ScriptLogCapture log;
        EXPECT_THROW(ConfigProvider::Current().LoadStartupConfig(), OrvanEngine::InvalidOperationException);
        EXPECT_EQ(MessagesWith(log, "no usable stored copy").size(), 1u);
    }
    // The load must throw before it changes anything: no configuration is current and no file has
    // appeared.
    EXPECT_FALSE(ConfigProvider::Current().get_Config());
    EXPECT_FALSE(fs::exists(Stored()));
}

// A stored copy whose item factor table misses a coin content would pay nothing for it.
TEST_F(StartupChoice, AStoredCopyWhoseFactorTableMissesACoinContentIsRefusedNamingIt)
{
    // Version 99 is above the built-in 5, so the copy can lose only by its content, not by its
    // age.
    std::string text = ConfigText(99, "stored");
    // The text ends in two braces, the last for the whole object and the one before it for
    // Balance. The search starts at size minus 2, which is the Balance brace, so the table is
    // inserted as the last member of Balance.
    text.insert(text.rfind('}', text.size() - 2), R"(,"ItemFactorByName":{"coins.small":1})");
    ASSERT_TRUE(FileStore::WriteText(text, ConfigProvider::kStoredCopyName, true, true));
    ScriptLogCapture log;
    ConfigProvider::Current().LoadStartupConfig();
    const std::vector<std::string> refused = MessagesWith(log, "the stored copy, version 99, is refused: ");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("balance: the coin content coins.large has no finite ItemFactorByName entry"), std::string::npos) << refused[0];
    // The trailing space matches the message form "the coin content X has". The table lists
    // coins.small, so no complaint may name it.
    EXPECT_EQ(refused[0].find("coins.small "), std::string::npos) << refused[0];
    EXPECT_EQ(Current().Label, "built-in");
}

// Runs the refusal in both directions. The first half leaves a good version 5 copy on disk, and
// the second half depends on it.
TEST_F(StartupChoice, ACopyWhoseBalanceFailsItsChecksIsRefusedAndTheOtherOneIsUsed)
{
    // A newer stored copy with an empty balance: refused with what failed, the built-in one stored over it.
    Store(99, "stored", true);
    {
        ScriptLogCapture log;
        ConfigProvider::Current().LoadStartupConfig();
        const std::vector<std::string> refused = MessagesWith(log, "the stored copy, version 99, is refused: ");
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].find("balance: ExponentialBase 0 is not above 0"), std::string::npos) << refused[0];
    }
    EXPECT_EQ(Current().Label, "built-in");
    EXPECT_EQ(StoredConfig().Label, "built-in");
    // The lower version 5 has replaced 99: a refused copy does not count in the comparison,
    // however high its version.
    EXPECT_EQ(StoredConfig().Version, 5);

    // A built-in copy that fails: the stored copy stays current.
    ConfigProvider::Current().Reset();
    // Closed first because the next file offers its copy under the same path, config/gameconfig9.
    m_File.Close();
    OrvanEngine::scripttest::TestResourceFile degenerate{"gameconfig-degenerate.assets"};
    // Version 7 would beat the stored 5, so the stored copy can stay current only because this one
    // is refused.
    degenerate.AddText(1, "GameConfig9", ConfigText(7, "built-in", true));
    degenerate.AddPath("config/gameconfig9", 1);
    ASSERT_TRUE(degenerate.Open("gameconfig-degenerate"));
    {
        ScriptLogCapture log;
        ConfigProvider::Current().LoadStartupConfig();
        EXPECT_EQ(MessagesWith(log, "the built-in copy, version 7, is refused: ").size(), 1u);
    }
    // The version tells the two apart here; the label cannot, since the stored copy was written
    // from the built-in one and both say "built-in".
    EXPECT_EQ(Current().Version, 5) << "the stored copy";
}

TEST_F(StartupChoice, AStoredCopyThatCannotBeWrittenIsReportedNotClaimed)
{
    // The stored file's place is a folder: the write fails.
    fs::create_directories(Stored());
    ScriptLogCapture log;
    ConfigProvider::Current().LoadStartupConfig();
    EXPECT_EQ(Current().Label, "built-in");
    EXPECT_EQ(MessagesWith(log, "the stored copy could not be written").size(), 1u);
    // The success message must be missing, while the built-in copy is still current: a failed save
    // costs the stored file, not the start-up.
    EXPECT_TRUE(MessagesWith(log, "made current and stored").empty());
}

// Two equal loads alone would also pass with a cached copy. The third one settles it: after the
// version changes to 8 the path has no copy, and Load throws where a cache would still answer.
TEST_F(StartupChoice, TheBuiltInCopyIsReadAgainOnEveryLoad)
{
    const GameConfig a = GameConfig::Load();
    const GameConfig b = GameConfig::Load();
    EXPECT_EQ(a.Version, 5);
    EXPECT_EQ(b.Label, "built-in");
    AppSettings::ConfigVersion = 8;
    EXPECT_THROW(GameConfig::Load(), OrvanEngine::NullReferenceException);
}
} // namespace Game::test

#include "Game/Config/ConfigValidation.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"

namespace Game::test
{
// The data check holds every chest the layouts draw to a content definition of
// the chest type that holds something by the balance's chest table: an unknown
// name would open nothing, and a chest without an amount fails as it is opened.
TEST(GameDataCheck, EveryChestOfTheLayoutsNamesAChestDefinitionWithAnAmount)
{
    // Builds a configuration with a single chest in the layouts and the given amounts in
    // Setting131, and returns every problem found. The amounts are pasted in as JSON members, so
    // they must be valid JSON or empty.
    const auto problems = [](const std::string& chest, const std::string& amounts) {
        const GameConfig config = JsonHelper::Deserialize<GameConfig>(
            R"({"Version":1,"Balance":{"Setting131":{)" + amounts +
                R"(}},"AreaLayouts":{"TablesByKind":{"Chest":{"Entries":[{"Name":")" + chest + R"(","Weight":2}]}}}})",
            true);
        return ConfigValidation::CheckGameData(config, KindCatalog(KindCatalog::Empty{}), SkillTable(TextTable::FromText("", "Config/Skills")));
    };
    // The configuration is nearly empty and the kind catalogue is empty, so other checks report
    // problems too. Only those about a chest are kept for the comparison.
    const auto chestProblems = [](const std::vector<std::string>& list) {
        std::vector<std::string> found;
        for (const std::string& p : list)
            if (p.find("the chest ") != std::string::npos)
                found.push_back(p);
        return found;
    };
    struct ChestCase
    {
        const char* chest;
        const char* amounts;
        const char* problem;   // empty: none
    };
    // Each failing row breaks one rule. chest.iron has an amount but no definition, coins.small
    // has a definition of another type, and chest.silver fails once without an entry and once with
    // 0.5, which counts as amount 0. An amount of 1.5 passes.
    const ChestCase cases[] = {
        {"chest.silver", R"("chest.silver":2)", ""},
        {"chest.silver", R"("chest.silver":1.5)", ""},
        {"chest.iron", R"("chest.iron":2)", "layouts: the chest chest.iron names no content definition"},
        {"coins.small", R"("coins.small":2)", "layouts: the chest coins.small names a content definition of type 0"},
        {"chest.silver", R"("chest.wood":2)", "balance: the chest chest.silver has no amount in Setting131"},
        {"chest.silver", R"("chest.silver":0.5)", "balance: the chest chest.silver holds nothing (amount 0)"},
    };
    for (const ChestCase& c : cases)
    {
        const std::vector<std::string> all = problems(c.chest, c.amounts);
        const std::vector<std::string> found = chestProblems(all);
        // A first character of 0 means an empty string, so the row expects no chest problem.
        // Otherwise the whole list is compared, and a second chest problem would fail the row as
        // well.
        if (*c.problem == 0)
            EXPECT_TRUE(found.empty()) << c.chest << " with " << c.amounts << ": " << (found.empty() ? "" : found[0]);
        else
            EXPECT_EQ(found, std::vector<std::string>{c.problem}) << c.chest << " with " << c.amounts;
        // The missing catalogue entry must be reported in every row, which shows that a chest
        // problem does not end the check early.
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& p) { return p.find("the kind Chest has no catalogue entry") != std::string::npos; }))
            << "the other checks still run";
    }
}

// A floor clear's extras add the content definition the second special table
// draws: an unknown name would grant nothing, and a chest among them is opened
// by its amount.
TEST(GameDataCheck, EveryExtraRewardOfTheSecondSpecialTableNamesAContentDefinitionAndAChestItsAmount)
{
    // Same approach as the chest check, with the name placed in SpecialTable2 instead of the
    // layouts' chest table.
    const auto problems = [](const std::string& extra, const std::string& amounts) {
        const GameConfig config = JsonHelper::Deserialize<GameConfig>(
            R"({"Version":1,"Balance":{"Setting131":{)" + amounts + R"(}},"AreaLayouts":{"SpecialTable2":{"Entries":[{"Name":")" + extra +
                R"(","Weight":1}]}}})",
            true);
        std::vector<std::string> found;
        // The name is searched with a space on both sides, so it must stand as a whole word inside
        // the message.
        for (const std::string& p : ConfigValidation::CheckGameData(config, KindCatalog(KindCatalog::Empty{}), SkillTable(TextTable::FromText("", "Config/Skills"))))
            if (p.find(" " + extra + " ") != std::string::npos)
                found.push_back(p);
        return found;
    };
    struct ExtraRewardCase
    {
        const char* extra;
        const char* amounts;
        const char* problem;   // empty: none
    };
    // coins.small passes here without an amount, although the layouts refuse it as a chest: an
    // extra reward may be content of any type, and only a chest needs its entry in Setting131.
    const ExtraRewardCase cases[] = {
        {"coins.small", "", ""},
        {"chest.silver", R"("chest.silver":2)", ""},
        {"chest.iron", R"("chest.iron":2)", "layouts: the extra reward chest.iron names no content definition"},
        {"chest.silver", R"("chest.wood":2)", "balance: the chest chest.silver has no amount in Setting131"},
        {"chest.silver", R"("chest.silver":0.5)", "balance: the chest chest.silver holds nothing (amount 0)"},
    };
    for (const ExtraRewardCase& c : cases)
    {
        const std::vector<std::string> found = problems(c.extra, c.amounts);
        if (*c.problem == 0)
            EXPECT_TRUE(found.empty()) << c.extra << " with " << c.amounts << ": " << (found.empty() ? "" : found[0]);
        else
            EXPECT_EQ(found, std::vector<std::string>{c.problem}) << c.extra << " with " << c.amounts;
    }
}
} // namespace Game::test

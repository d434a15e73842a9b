// The cheat menu's profiles are checked where they enter the bundle: every value
// the game would refuse, overflow or trip over is refused naming its field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Tools/orvan-databuild/GameDataChecks.h"

namespace
{
// Splices the fields in after a valid name and title key, so they must start with a comma. There
// is a single profile, hence faults are reported under profiles[0].
std::string CheatProfilesWith(const std::string& fields)
{
    return R"({"profiles": [{"name": "test", "titleKey": "cheats.profile.test")" + fields + "}]}";
}
} // namespace

TEST(CheatProfileChecks, AProfileTheGameWouldRefuseIsRefusedNamingItsField)
{
    struct Case
    {
        std::string fields;
        const char* reason; // empty: accepted
    };
    // The first row fills every kind of field with valid values; each later one breaks a single
    // field. "None" is refused as a currency just like the unknown "Dollars". A reward's amount
    // needs a currency next to it: 500 passes with "Keys" and is refused alone. The floor index
    // may go down to -1, while offers stop at 0.
    const Case cases[] = {
        {R"(, "level": 9, "floorIndex": 41, "currencies": {"Coins": 1250000}, "rewards": [{"type": 2, "currency": "Keys", "amount": 500}])", ""},
        {R"(, "level": 0)", "profiles[0].level: a whole number of 1 to 1000"},
        {R"(, "level": 9.5)", "profiles[0].level: a whole number of 1 to 1000"},
        // Past every integer type the game reads it into.
        {R"(, "level": 99999999999999999999)", "profiles[0].level: a whole number of 1 to 1000"},
        {R"(, "floorIndex": 2147483648)", "profiles[0].floorIndex: a whole number of -1 to 1000000"},
        {R"(, "offers": -1)", "profiles[0].offers: a whole number of 0 to 2147483647"},
        {R"(, "currencies": {"Dollars": 5})", "profiles[0].currencies.Dollars: no such currency"},
        {R"(, "currencies": {"None": 5})", "profiles[0].currencies.None: no such currency"},
        {R"(, "currencies": {"Coins": -1})", "profiles[0].currencies.Coins: a finite amount of 0 or more"},
        {R"(, "currencies": {"Coins": "many"})", "profiles[0].currencies.Coins: not a finite number"},
        {R"(, "rewards": [{"type": 0}])", "profiles[0].rewards[0].type: a whole number of 1 to 100"},
        {R"(, "rewards": [{"type": 2, "amount": 500}])", "profiles[0].rewards[0].amount: an amount without a currency"},
        {R"(, "rewards": [{"type": 2, "populate": 1}])", "profiles[0].rewards[0].populate: not true or false"},
        {R"(, "items": [7])", "profiles[0].items[0]: not a text"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        const bool accepted = CheckGameData("Config/CheatProfiles.json", CheatProfilesWith(c.fields), reason);
        EXPECT_EQ(accepted, *c.reason == 0) << c.fields << ": " << reason;
        EXPECT_EQ(reason, c.reason) << c.fields;
    }
    // Whole files, for faults in the list itself or in the name and title key, which
    // CheatProfilesWith fixes. A missing titleKey gives the same reason as an empty one would:
    // "empty".
    const std::pair<const char*, const char*> whole[] = {
        {R"({"profiles": []})", "profiles: no profile"},
        {R"({"profile": []})", "profiles: a list of profiles is needed"},
        {R"({"profiles": [{"name": "Test Profile", "titleKey": "k"}]})", "profiles[0].name: lower-case letters, digits and '_' (1 to 32), not \"Test Profile\""},
        {R"({"profiles": [{"name": "a", "titleKey": "k"}, {"name": "a", "titleKey": "k"}]})", "profiles[1].name: \"a\" is given twice"},
        {R"({"profiles": [{"name": "a"}]})", "profiles[0].titleKey: empty"},
    };
    for (const auto& [text, want] : whole)
    {
        std::string reason;
        EXPECT_FALSE(CheckGameData("Config/CheatProfiles.json", text, reason)) << text;
        EXPECT_EQ(reason, want) << text;
    }
}

// Builds a small resources tree and mends its faults one at a time. The first call has two, the
// unknown sword_gold and the title key Arabic lacks, and reports the item; with that item gone the
// title key comes up, and with the text added the profile passes.
TEST(CheatProfileChecks, WithTheResourcesAnUnknownItemOrATitleKeyALanguageLacksIsRefused)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("cheat-profile-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Localization");
    std::filesystem::create_directories(root / "Config");
    // Each stream is a temporary that closes at the end of its statement, so the file is fully
    // written before the check reads it.
    std::ofstream(root / "Config" / "Items1.tsv") << "# id\tname\nsword_iron\titem.sword_iron.name\n";
    std::ofstream(root / "Localization" / "en.json") << R"({"cheats.profile.test": "Test profile"})";
    std::ofstream(root / "Localization" / "tr.json") << R"({"cheats.profile.test": "Test profili"})";
    // The language exists but has no texts, so the refusal is about the missing key and not about
    // a missing file.
    std::ofstream(root / "Localization" / "ar.json") << R"({})";
    std::string reason;
    EXPECT_FALSE(CheckGameData("Config/CheatProfiles.json", CheatProfilesWith(R"(, "items": ["sword_iron", "sword_gold"])"), reason, root.string()));
    EXPECT_EQ(reason, "profiles[0].items[1]: no item \"sword_gold\"");
    EXPECT_FALSE(CheckGameData("Config/CheatProfiles.json", CheatProfilesWith(R"(, "items": ["sword_iron"])"), reason, root.string()));
    EXPECT_EQ(reason, "profiles[0].titleKey: no text 'cheats.profile.test' in Localization/ar.json");
    // Opening the file again truncates it, so the empty table is replaced and not added to.
    std::ofstream(root / "Localization" / "ar.json") << R"({"cheats.profile.test": "ملف الاختبار"})";
    reason.clear();
    EXPECT_TRUE(CheckGameData("Config/CheatProfiles.json", CheatProfilesWith(R"(, "items": ["sword_iron"])"), reason, root.string())) << reason;
    // Reached even when a check above has failed, since an EXPECT does not leave the test.
    std::filesystem::remove_all(root);
    // The shipped file passes against the shipped resources.
    const std::string assets = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    std::ifstream in(assets + "/Config/CheatProfiles.json", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shipped.empty());
    EXPECT_TRUE(CheckGameData("Config/CheatProfiles.json", shipped, reason, assets)) << reason;
}

// Zero is a valid wait and -1 the first value refused. A fraction such as 1.5 gets a reason of its
// own, since it is no whole number at all.
TEST(GameConfigChecks, ANegativeRatingWaitIsRefusedNamingItsMember)
{
    // The members follow a comma already written here, so unlike the fields of CheatProfilesWith
    // they must not start with one.
    const auto config = [](const char* delays) { return std::string(R"({"Balance": {"ExponentialBase": 10, )") + delays + "}}"; };
    std::string reason;
    EXPECT_TRUE(CheckGameData("Config/GameConfig9.json", config(R"("RatingFirstDelay": 0, "RatingRepeatDelay": 604800)"), reason)) << reason;
    EXPECT_FALSE(CheckGameData("Config/GameConfig9.json", config(R"("RatingFirstDelay": 259200, "RatingRepeatDelay": -1)"), reason));
    EXPECT_EQ(reason, "Balance.RatingRepeatDelay is -1: a wait cannot be negative");
    EXPECT_FALSE(CheckGameData("Config/GameConfig9.json", config(R"("RatingFirstDelay": 1.5)"), reason));
    EXPECT_EQ(reason, "Balance.RatingFirstDelay is 1.5, not a whole number of 64 bits");
}

// -1 is the lowest value with a meaning, so -2 is the nearest one to refuse; the accepted values
// cover -1, 0 and a plain interval.
TEST(GameConfigChecks, APromotionRefreshIntervalBelowMinusOneIsRefusedNamingItsMember)
{
    // The value goes in as raw JSON text, which lets "2.5" arrive as a number.
    const auto config = [](const char* floors) { return std::string(R"({"Balance": {"ExponentialBase": 10, "PromotionRefreshFloors": )") + floors + "}}"; };
    std::string reason;
    for (const char* good : {"-1", "0", "3"})
        EXPECT_TRUE(CheckGameData("Config/GameConfig9.json", config(good), reason)) << good << ": " << reason;
    EXPECT_FALSE(CheckGameData("Config/GameConfig9.json", config("-2"), reason));
    EXPECT_EQ(reason, "Balance.PromotionRefreshFloors is -2: -1 (every floor), 0 (the first) or a floor interval");
    EXPECT_FALSE(CheckGameData("Config/GameConfig9.json", config("2.5"), reason));
    EXPECT_EQ(reason, "Balance.PromotionRefreshFloors is 2.5, not a whole number of 32 bits");
}

// By the expected reasons, boost.1 is valued from Setting063 and essence.4 from Setting064. The
// deal tier.1 has a row in neither and still passes in the first case, so not every deal needs
// one.
TEST(GameConfigChecks, ADealValuedFromABalanceTableWithoutItsRowIsRefusedNamingTheTable)
{
    // The tables stand before the deal pool, so their text must end with a comma. The pool stays
    // the same in every case, which fixes the indices reported: boost.1 is DealPool[0], essence.4
    // is DealPool[2].
    const auto config = [](const char* tables) {
        return std::string(R"({"Balance": {"ExponentialBase": 10, )") + tables +
               R"("DealPool": [{"id": "boost.1", "amount": 1}, {"id": "tier.1", "amount": 1}, {"id": "essence.4", "amount": 2}]}})";
    };
    struct Case
    {
        const char* tables;
        const char* reason;
    };
    // The second case has the table but only a row for boost.2; the third leaves Setting064 out
    // altogether. Both give the same kind of reason, so a missing table counts as a missing row.
    const Case cases[] = {
        {R"("Setting063": {"boost.1": 4}, "Setting064": {"essence.4": 4}, )", ""},
        {R"("Setting063": {"boost.2": 4}, "Setting064": {"essence.4": 4}, )",
         "Balance.DealPool[0]: boost.1 takes its value from Balance.Setting063, which has no row for it"},
        {R"("Setting063": {"boost.1": 4}, )", "Balance.DealPool[2]: essence.4 takes its value from Balance.Setting064, which has no row for it"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/GameConfig9.json", config(c.tables), reason), *c.reason == 0) << c.tables;
        EXPECT_EQ(reason, c.reason) << c.tables;
    }
    // The shipped balance deals only what it values.
    const std::string assets = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    std::ifstream in(assets + "/Config/GameConfig9.json", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the shipped file could not be read, so that the check below judges real
    // content.
    ASSERT_FALSE(shipped.empty());
    std::string reason;
    EXPECT_TRUE(CheckGameData("Config/GameConfig9.json", shipped, reason, assets)) << reason;
}

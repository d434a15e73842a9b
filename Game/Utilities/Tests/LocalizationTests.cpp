// Display texts: the resolution of keys, variants and placeholders, defaults and
// the marker, the right-to-left fix, and the localisation manager's choice of
// language over a resource file of language tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/PlaceholderRecords.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/LocalizedTextDefaults.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using Language = OrvanEngine::SystemLanguage;

// Arabic words as UTF-8 (beh, alef; lam, alef) and their display forms worked out
// by hand: joining forms, drawn right to left.
const std::string kBa = "\xD8\xA8\xD8\xA7";          // U+0628 U+0627
const std::string kBaShaped = "\xEF\xBA\x8E\xEF\xBA\x91";  // U+FE8E U+FE91
const std::string kLa = "\xD9\x84\xD8\xA7";          // U+0644 U+0627
const std::string kLaShaped = "\xEF\xBB\xBB";          // U+FEFB

void InstallTable(std::initializer_list<std::pair<const char*, const char*>> texts, bool rightToLeft = false)
{
    auto dict = std::make_shared<LocalizedTextTable::Texts>();
    for (const auto& [k, v] : texts)
        dict->Add(k, v);
    LocalizedText::SetTable(LocalizedTextTable(dict, rightToLeft));
}

struct LocalizedTexts : ::testing::Test
{
    void SetUp() override
    {
        LocalizedText::SetMarkerEnabled(false);
        LocalizedText::SetTable(LocalizedTextTable());
    }
    void TearDown() override
    {
        LocalizedText::SetMarkerEnabled(false);
        saved.Restore();
    }
    SavedTextTable saved;
};

TEST_F(LocalizedTexts, ResolvesKeysVariantsAndPlaceholders)
{
    InstallTable({{"Title", "The Tower"},
                  {"K", "plain K"},
                  {"Shop:Sale", "Sale now"},
                  {"Shop", "Shop"},
                  {"Twice", "$A$ and $A$, $a$, $B$"},
                  {"Chain", "first $A$ then $B$"},
                  {"Reserved", "[$Variant$|$Substitutions$|$x$]"},
                  {"Map", "$name$ has $gold$"}});
    TextContext::SubstitutionMap subs;
    subs.Add("gold", "12 gold");
    subs.Add("gone", std::nullopt);
    OrderedDict<std::string, NullableText> unusedOther;
    struct Case
    {
        const char* why;
        const char* key;
        TextContext context;
        bool withContext;
        std::string expected;
    };
    const Case cases[] = {
        {"no context: the stored text", "Title", {}, false, "The Tower"},
        {"a missing key is its own template", "Missing", {}, false, "Missing"},
        // The key carries the placeholder, which the context then fills.
        {"a missing key is filled too", "You have $Count$", TextContext().Set("Count", 4), true, "You have 4"},
        // No fall back from a missing variant key to the plain key's text.
        {"variant without its key: the plain key", "K", TextContext().SetVariant("V"), true, "K"},
        {"variant present", "Shop", TextContext().SetVariant("Sale"), true, "Sale now"},
        {"empty variant: the plain key", "Shop", TextContext().SetVariant(""), true, "Shop"},
        // A null variant counts as the empty text instead of ending the caller's step.
        {"null variant: the plain key", "Shop", TextContext().SetVariant(std::nullopt), true, "Shop"},
        {"every occurrence, case-sensitive, unknown names stay", "Twice", TextContext().Set("A", 5), true, "5 and 5, $a$, $B$"},
        // A value inserted earlier that holds a later placeholder is filled as well.
        {"an inserted placeholder filled later", "Chain", TextContext().Set("A", "$B$").Set("B", 7), true, "first 7 then 7"},
        {"reserved names fill nothing", "Reserved", TextContext().SetVariant(std::nullopt).SetSubstitutions({}).Set("x", "y"), true,
         "[$Variant$|$Substitutions$|y]"},
        {"the substitution map fills first, a null value as empty", "Map",
         TextContext().SetSubstitutions(subs).Set("name", "Ada"), true, "Ada has 12 gold"},
        // A dictionary of another type under the reserved name is ignored.
        {"another kind of map is ignored", "Map", TextContext().SetObject(TextContext::kSubstitutionEntry, "map").Set("name", "Ada"), true,
         "Ada has $gold$"},
        // A null named value is the empty text, not the end of the caller's step.
        {"a null named value is empty", "Map", TextContext().Set("name", nullptr).Set("gold", 3), true, " has 3"},
        {"numbers in the invariant form", "$n$/$f$", TextContext().Set("n", -1200).Set("f", 2.5), true, "-1200/2.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalizedText::Get(c.key, c.withContext ? &c.context : nullptr), c.expected) << c.why;

    EXPECT_EQ(LocalizedText::Get("$item$ x$count$", PlaceholderRecord05<std::string, int32_t>("Sword", 3)), "Sword x3") << "a record's fields";
    // Merging a key already present is the argument error.
    LocalizedTextTable other;
    other.Set("Title", std::nullopt, "again");
    EXPECT_THROW(LocalizedText::ActiveTable().Merge(other), OrvanEngine::ArgumentException);
    EXPECT_EQ(LocalizedTextTable::MakeKey("Shop", std::string("Sale")), "Shop:Sale");
}

TEST_F(LocalizedTexts, DefaultsFillOnlyWhatTheTableLacksAndTheFirstWins)
{
    InstallTable({{"Loaded", "from the table"}});
    EXPECT_EQ(LocalizedText::AddDefault("Loaded", "default"), "Loaded");
    EXPECT_EQ(LocalizedText::AddDefault("Fresh", "first"), "Fresh");
    EXPECT_EQ(LocalizedText::AddDefault("Fresh", "second"), "Fresh");
    EXPECT_EQ(LocalizedText::AddDefault("Blank", ""), "Blank");
    EXPECT_EQ(LocalizedText::Get("Loaded"), "from the table");
    EXPECT_EQ(LocalizedText::Get("Fresh"), "first");
    EXPECT_EQ(LocalizedText::Get("Blank"), "");

    // The marker goes before every text; a default stored under the marker carries it twice.
    LocalizedText::SetMarkerEnabled(true);
    LocalizedText::AddDefault("Marked", "m");
    const std::string marker = LocalizedText::kMarker;
    EXPECT_EQ(LocalizedText::Get("Loaded"), marker + "from the table");
    EXPECT_EQ(LocalizedText::Get("Marked"), marker + marker + "m");
    LocalizedText::SetMarkerEnabled(false);

    // A change of table drops the defaults.
    InstallTable({{"Other", "o"}});
    EXPECT_EQ(LocalizedText::Get("Fresh"), "Fresh");
}

TEST_F(LocalizedTexts, RightToLeftTablesAreFixedUnlessRaw)
{
    InstallTable({{"Greet", "$w$ ($x$)"}, {"Map", "$m$"}, {"Named", "$w$ Ada (Knight) $x$"}}, true);
    const TextContext context = TextContext().Set("w", kBa).Set("x", kLa);
    // Raw: the filled template as it is.
    EXPECT_EQ(LocalizedText::Get("Greet", context, true), kBa + " (" + kLa + ")");
    // Fixed: shaped and put in drawing order, brackets of a right-to-left run
    // mirrored (the whole line is right to left, so the bracketed word comes first).
    const std::string fixed = "(" + kLaShaped + ") " + kBaShaped;
    EXPECT_EQ(LocalizedText::Get("Greet", context), fixed);
    EXPECT_EQ(LocalizedText::GetFixed("Greet", context), fixed);
    // The brackets of a left-to-right run inside the line keep their shape.
    EXPECT_EQ(LocalizedText::Get("Named", context), kLaShaped + " Ada (Knight) " + kBaShaped);

    // A missing substitution value on a right-to-left table is the empty text.
    TextContext::SubstitutionMap subs;
    subs.Add("m", std::nullopt);
    EXPECT_EQ(LocalizedText::Get("Map", TextContext().SetSubstitutions(subs)), "");

    // Off: FixIfRightToLeft leaves the text, FixRightToLeft still shapes it.
    LocalizedTextTable leftToRight;
    EXPECT_EQ(leftToRight.FixIfRightToLeft(kBa), kBa);
    EXPECT_EQ(LocalizedText::FixRightToLeft(kBa), kBaShaped);
    EXPECT_EQ(LocalizedText::SwapBracket("]"), "[");
    EXPECT_EQ(LocalizedText::SwapBracket("x"), "x");
}

// ---- The localisation manager ----------------------------------------------

const char* const kEnglish = R"({"Hello":"Hello $name$","Only.en":"english"})";
const char* const kArabic = "{\"Hello\":\"\xD8\xA8\xD8\xA7 $name$\"}";
const char* const kSimplified = R"({"Hello":"ni hao"})";
const char* const kTraditional = R"({"Hello":"traditional"})";
const char* const kTurkish = R"({"Hello":"merhaba"})";
const char* const kGerman = R"({"Hello":"hallo"})";

struct Localizer : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        LocalizedText::SetTable(LocalizedTextTable());
        m_Hub = std::make_shared<CoreEventHub>();
        m_Hub->add_LanguageChanged(CoreEvent7Handler::Lambda([this](Language l) { m_Heard.push_back(l); }));
        Core::ServiceRegistry::set_Events(m_Hub);
    }
    void TearDown() override
    {
        Core::ServiceRegistry::set_Events(nullptr);
        saved.Restore();
        if (m_File)
            m_File->Close();
        GameWorld::TearDown();
    }
    // The language tables under their resource paths (the data builder lower-cases them).
    void Open(std::initializer_list<std::pair<const char*, const char*>> tables)
    {
        m_File = std::make_unique<OrvanEngine::scripttest::TestResourceFile>("languages.assets");
        int64_t local = 1;
        for (const auto& [code, json] : tables)
        {
            std::string path = std::string("localization/") + code;
            for (char& c : path)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            m_File->AddText(local, code, json);
            m_File->AddPath(path, local);
            ++local;
        }
        ASSERT_TRUE(m_File->Open("languages"));
    }
    void OpenAll()
    {
        Open({{"en", kEnglish}, {"ar", kArabic}, {"zh-Hans", kSimplified}, {"zh-Hant", kTraditional}, {"tr", kTurkish}, {"de", kGerman}});
    }
    std::unique_ptr<OrvanEngine::scripttest::TestResourceFile> m_File;
    std::shared_ptr<CoreEventHub> m_Hub;
    std::vector<Language> m_Heard;
    SavedTextTable saved;
};

TEST_F(Localizer, FollowsTheFallbackChain)
{
    OpenAll();
    struct Case
    {
        const char* why;
        const char* preferred;
        Language system;
        Language requested;
        Language language;
        const char* code;
        const char* hello;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"requested and mapped", "", Language::English, Language::German, Language::German, "de", "hallo", {}},
        // The preferred text names the table; the language is the engine's reading.
        {"device preferred, Turkish", "tr", Language::Turkish, Language::Unknown, Language::Turkish, "tr", "merhaba", {}},
        {"Traditional Chinese marker", "zh-Hant-TW", Language::ChineseTraditional, Language::Unknown, Language::ChineseTraditional, "zh-Hant", "traditional", {}},
        // A preferred text without a table: the engine's language decides.
        {"engine language", "en-GB", Language::German, Language::Unknown, Language::German, "de", "hallo", {}},
        // Chinese loads the Simplified Chinese table but stays Chinese.
        {"Chinese shares a table", "", Language::English, Language::Chinese, Language::Chinese, "zh-Hans", "ni hao", {}},
        {"a language without a table: English", "", Language::English, Language::Korean, Language::English, "en", "Hello $name$",
         {std::string(TextLocalizer::kFallbackMessage) + "Korean"}},
        // Asked for explicitly, Arabic has no code: English, with the fallback message.
        {"Arabic asked explicitly", "", Language::English, Language::Arabic, Language::English, "en", "Hello $name$",
         {std::string(TextLocalizer::kFallbackMessage) + "Arabic"}},
    };
    for (const Case& c : cases)
    {
        TestDevice::PreferredLanguage() = c.preferred;
        TestDevice::Language() = c.system;
        m_Heard.clear();
        ScriptLogCapture log;
        TextLocalizer localizer;
        localizer.SetLanguage(c.requested);
        EXPECT_EQ(localizer.get_Language(), c.language) << c.why;
        EXPECT_EQ(localizer.get_LanguageCode().value_or("<none>"), c.code) << c.why;
        EXPECT_TRUE(localizer.get_IsLoaded()) << c.why;
        EXPECT_EQ(LocalizedText::Get("Hello"), c.hello) << c.why;
        EXPECT_FALSE(LocalizedText::ActiveTable().get_RightToLeft()) << c.why;
        EXPECT_EQ(MessagesWith(log, "anguage"), c.errors) << c.why;
        ASSERT_EQ(m_Heard.size(), 2u) << c.why;
        EXPECT_EQ(m_Heard.back(), c.language) << c.why;
    }
}

TEST_F(Localizer, ADevicePreferringArabicGetsARightToLeftTable)
{
    OpenAll();
    TestDevice::PreferredLanguage() = "ar";
    TestDevice::Language() = Language::Arabic;
    TextLocalizer localizer;
    EXPECT_EQ(localizer.get_Language(), Language::Arabic);
    EXPECT_TRUE(TextLocalizer::IsArabic(localizer.get_Language()));
    EXPECT_TRUE(LocalizedText::ActiveTable().get_RightToLeft());
    EXPECT_EQ(LocalizedText::Get("Hello", TextContext().Set("name", "Ada"), true), kBa + " Ada");
    EXPECT_EQ(LocalizedText::Get("Hello", TextContext().Set("name", "Ada")), "Ada " + kBaShaped);
    // English again: left to right, and the Arabic texts are gone.
    localizer.SetLanguage(Language::English);
    EXPECT_FALSE(LocalizedText::ActiveTable().get_RightToLeft());
    EXPECT_EQ(LocalizedText::Get("Hello"), "Hello $name$");
}

TEST_F(Localizer, NoEnglishTableLeavesAnEmptyTableAndTwoErrors)
{
    Open({{"xx", "{}"}});
    ScriptLogCapture log;
    TextLocalizer localizer;
    EXPECT_TRUE(log.ExpectRecords({{std::string(TextLocalizer::kFallbackMessage) + "English", OrvanEngine::LogType::Error},
                                   {TextLocalizer::kNoLanguageMessage, OrvanEngine::LogType::Error}}));
    EXPECT_EQ(localizer.get_Language(), Language::English);
    EXPECT_FALSE(localizer.get_LanguageCode().has_value());
    EXPECT_EQ(localizer.get_Texts().Count(), 0);
    EXPECT_EQ(LocalizedText::Get("Hello"), "Hello");
}

TEST_F(Localizer, InvalidJsonKeepsThePreviousTableCode)
{
    Open({{"de", kGerman}, {"fr", "{\"Hello\": "}, {"en", "[1, 2"}});
    TestDevice::Language() = Language::German;
    TextLocalizer localizer;
    ASSERT_EQ(localizer.get_LanguageCode().value_or(""), "de");
    ScriptLogCapture log;
    localizer.SetLanguage(Language::French);
    // The reader's error for French, the fallback, English's error, then the last resort.
    const std::vector<ScriptLogRecord> records = log.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_NE(records[0].message.find("FormatException"), std::string::npos) << records[0].message;
    EXPECT_EQ(records[1].message, std::string(TextLocalizer::kFallbackMessage) + "French");
    EXPECT_EQ(records[3].message, TextLocalizer::kNoLanguageMessage);
    for (const ScriptLogRecord& r : records)
        EXPECT_EQ(r.type, OrvanEngine::LogType::Error);
    EXPECT_EQ(localizer.get_LanguageCode().value_or(""), "de");
    EXPECT_EQ(LocalizedText::Get("Hello"), "Hello");
}

TEST_F(Localizer, TurkishCasingStaysAfterLeavingTurkish)
{
    OpenAll();
    TextLocalizer localizer;
    EXPECT_FALSE(localizer.get_ProperNameReplacements().upper);
    localizer.SetLanguage(Language::Turkish);
    ASSERT_TRUE(localizer.get_ProperNameReplacements().upper);
    localizer.SetLanguage(Language::English);
    const ProperNameReplacements& r = localizer.get_ProperNameReplacements();
    ASSERT_TRUE(r.upper && r.lower);
    EXPECT_EQ(*r.upper, (std::vector<TextPair>{{"i", "\xC4\xB0"}}));
    EXPECT_EQ(*r.lower, (std::vector<TextPair>{{"I", "\xC4\xB1"}}));
}

// The menu-side set-up loads the device's language into a localiser that has loaded
// nothing, and leaves a loaded one alone.
TEST_F(Localizer, TheMenuSideSetUpLoadsALanguageOnlyWhenNoneIsLoaded)
{
    OpenAll();
    auto localizer = std::make_shared<TextLocalizer>();
    Core::ServiceRegistry::set_Localizer(localizer);
    OrvanEngine::Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("Menus");
    OrvanEngine::Ref<Ui::UiBootstrap> menus = host->AddComponent<Ui::UiBootstrap>();
    for (bool loaded : {true, false})
    {
        localizer->set_IsLoaded(loaded);
        m_Heard.clear();
        OrvanEngine::Enumerator setup = menus->SetupRoutine(true);
        while (setup->MoveNext())
        {
        }
        EXPECT_TRUE(localizer->get_IsLoaded());
        EXPECT_EQ(m_Heard.size(), loaded ? 0u : 1u) << loaded;
    }
    OrvanEngine::Object::DestroyImmediate(host);
    Core::ServiceRegistry::set_Localizer(nullptr);
    Ui::ServiceRegistry::set_Events(nullptr);
    // The set-up registered its pools for good; a later test's world would take cells made
    // from this world's prefabs. The object slots stay: typed getters keep their own
    // pointers to what they hold.
    for (int32_t service = 0; service < static_cast<int32_t>(Ui::UiService::Count); ++service)
        Ui::ServiceRegistry::SetShared(static_cast<Ui::UiService>(service), nullptr);
}

TEST(TextLocalizerCodes, TwelveCodesGermanFirstSimplifiedChineseLast)
{
    const std::vector<std::string> codes = TextLocalizer::GetLanguageCodes();
    ASSERT_EQ(codes.size(), 12u);
    EXPECT_EQ(codes.front(), "de");
    EXPECT_EQ(codes.back(), "zh-Hans");
    EXPECT_EQ(TextLocalizer::CodeOf(Language::Arabic), std::nullopt);
    EXPECT_TRUE(TextLocalizer::IsRightToLeftText("abc " + kBa));
    EXPECT_TRUE(TextLocalizer::IsRightToLeftText("\xD7\xA9"));  // Hebrew shin
    EXPECT_FALSE(TextLocalizer::IsRightToLeftText("Caf\xC3\xA9"));
    EXPECT_EQ(TextLocalizer::LanguageName(Language::ChineseSimplified), "ChineseSimplified");
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// The defaults register once per run, on the first read of any field: one test
// sees the whole story in order.
TEST(LocalizedTextDefaultsCatalogue, TheFirstReadFillsWhatTheLoadedTableLacks)
{
    static bool ran = false;
    if (ran)
        GTEST_SKIP() << "the first read is once per process, and an earlier run of this case made it";
    ran = true;
    SavedTextTable saved;
    LocalizedText::SetMarkerEnabled(false);
    InstallTable({{"Game.Welcome", "loaded $name$"}});
    const std::string& welcome = LocalizedTextDefaults::Welcome();
    EXPECT_EQ(welcome, "Game.Welcome") << "a field holds its key";
    EXPECT_EQ(LocalizedText::Get(welcome, TextContext().Set("name", "Ada")), "loaded Ada") << "the loaded text stays";
    EXPECT_EQ(LocalizedText::Get(LocalizedTextDefaults::Coins(), TextContext().Set("amount", 3)), "You have 3 coins");
    EXPECT_EQ(LocalizedText::Get(LocalizedTextDefaults::NoBadge()), "") << "an empty default";
    EXPECT_EQ(LocalizedText::ActiveTable().get_Texts().Count(), LocalizedTextDefaults::Count()) << "every key once";
    // A change of language drops the defaults: a key the new table lacks is itself.
    InstallTable({{"Other", "o"}});
    EXPECT_EQ(LocalizedText::Get(LocalizedTextDefaults::Coins()), "Game.Coins");
    saved.Restore();
}
} // namespace
} // namespace Game::test

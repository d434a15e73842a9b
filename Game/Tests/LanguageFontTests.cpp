// The language fonts: the table as it is read, the settings following the localiser's language,
// and the switchers putting the language's font on their texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Screens/Widgets/LanguageFonts.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::SystemLanguage;

// The event hub and the localiser go into the service registry, and the shared font settings get a
// loader that answers from the fonts map. A case sets the language or raises a language change,
// then reads the fonts on the texts. The settings are process-wide, so they are reset both before
// and after each case.
struct LanguageFontWorld : GameWorld
{
    std::shared_ptr<CoreEventHub> events = std::make_shared<CoreEventHub>();
    std::shared_ptr<TextLocalizer> localizer;
    std::map<std::string, Ref<OrvanEngine::Font>> fonts;
    // Counts each call of the loader, including one for a path that is not in the map.
    int32_t loads = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        Core::ServiceRegistry::set_Events(events);
        localizer = std::make_shared<TextLocalizer>();
        Core::ServiceRegistry::set_Localizer(localizer);
        // With no language known the settings cannot pick a row yet; a case that needs one sets it
        // itself.
        localizer->set_Language(SystemLanguage::Unknown);
        for (const char* path : {"Fonts/UiFont", "Fonts/ArabicFont"})
            fonts[path] = OrvanEngine::scripttest::MakeTestBitmapFont(16);
        LanguageFontSettings& settings = LanguageFontSettings::Shared();
        settings.Reset();
        // The loader captures this fixture, so it must not be called once the fixture is gone. A
        // path without a font gives an empty reference, which stands for a font missing from the
        // build.
        settings.SetFontLoader([this](const std::string& path) {
            ++loads;
            const auto found = fonts.find(path);
            return found == fonts.end() ? Ref<OrvanEngine::Font>() : found->second;
        });
        // Language 1 is Arabic and 37 Turkish, whose path is deliberately absent from the fonts
        // map. German has no row, so it takes the fallback.
        settings.SetTable(LanguageFontTable::FromText(
            R"({"fallback": "Fonts/UiFont", "rows": [{"language": 10, "font": "Fonts/UiFont"}, {"language": 1, "font": "Fonts/ArabicFont"},
                {"language": 37, "font": "Fonts/Missing"}]})"));
    }
    void TearDown() override
    {
        // The settings let go before the fonts are destroyed, so they are not left serving a
        // destroyed font. The loop below destroys whatever the map holds, including a font that a
        // case added.
        LanguageFontSettings::Shared().Reset();
        for (const auto& [path, font] : fonts)
            OrvanEngine::scripttest::DestroyTestFont(font);
        Core::ServiceRegistry::set_Localizer(nullptr);
        Core::ServiceRegistry::set_Events(nullptr);
        GameWorld::TearDown();
    }
    // A panel of two texts under one switcher (enabled once made).
    static Ref<LanguageFontSwitcher> MakePanel(Ref<OrvanEngine::UI::Text>& a, Ref<OrvanEngine::UI::Text>& b)
    {
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Panel");
        root->AddComponent<OrvanEngine::RectTransform>();
        // The root is inactive while it is built, so the switcher is enabled after both texts are
        // in place beneath it. Enabled earlier, it could look for its texts before they exist.
        root->SetActive(false);
        // Each text gets an object of its own and is handed back through the caller's two
        // references.
        for (Ref<OrvanEngine::UI::Text>* text : {&a, &b})
        {
            Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Label");
            go->AddComponent<OrvanEngine::RectTransform>()->SetParent(root->get_transform(), false);
            *text = go->AddComponent<OrvanEngine::UI::Text>();
        }
        Ref<LanguageFontSwitcher> switcher = root->AddComponent<LanguageFontSwitcher>();
        root->SetActive(true);
        return switcher;
    }
};

TEST_F(LanguageFontWorld, RowsThatNameNoLanguageOrNoFontPathAreLeftOutAndALanguagesSecondRowToo)
{
    ScriptLogCapture log;
    // Four rows go: 42 and -1 name no language, and the paths ../A and the empty one are no font
    // paths. The two rows left are both for language 1; reading keeps such duplicates, and
    // BuildTable is the step that drops the second.
    const LanguageFontTable table = LanguageFontTable::FromText(
        R"({"fallback": "Fonts/UiFont", "rows": [{"language": 42, "font": "Fonts/A"}, {"language": -1, "font": "Fonts/A"},
            {"language": 1, "font": "../A"}, {"language": 1, "font": ""}, {"language": 1, "font": "Fonts/A"}, {"language": 1, "font": "Fonts/B"}]})");
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(MessagesWith(log, "left out").size(), 4u);
    const std::map<int32_t, std::string> byLanguage = LanguageFontSettings::BuildTable(table.rows);
    EXPECT_EQ(byLanguage, (std::map<int32_t, std::string>{{1, "Fonts/A"}})) << "the first row of a language holds";
    EXPECT_EQ(MessagesWith(log, "a second row for Arabic").size(), 1u);
    // Text that cannot be read as a table gives an empty one and does not throw.
    EXPECT_TRUE(LanguageFontTable::FromText("not a table").rows.empty());
}

TEST_F(LanguageFontWorld, TheSettingsWaitForALanguageThenFollowItsChangesOnEverySwitcher)
{
    LanguageFontSettings& settings = LanguageFontSettings::Shared();
    ScriptLogCapture log;
    // Two null fonts would compare equal, so the font comparisons below mean something only if
    // these were really made.
    for (const auto& [path, font] : fonts)
        ASSERT_TRUE(font != nullptr) << path;
    Ref<OrvanEngine::UI::Text> a, b;
    // A font that no row names, used later as a marker on a text. It is put in the map so that
    // TearDown destroys it.
    const Ref<OrvanEngine::Font> before = fonts["Fonts/Other"] = OrvanEngine::scripttest::MakeTestBitmapFont(16);
    Ref<LanguageFontSwitcher> early = MakePanel(a, b);
    EXPECT_EQ(early->get_TextCount(), 2u) << "the texts under it";
    // No language yet: not initialised, the UI font, and each request tries again.
    EXPECT_FALSE(settings.get_IsInitialised());
    // The request itself tries to initialise the settings. It still finds no language here, so it
    // answers with the fallback; the same call after the language is set succeeds.
    EXPECT_EQ(settings.GetFontPath(), "Fonts/UiFont");
    localizer->set_Language(SystemLanguage::Arabic);
    EXPECT_EQ(settings.GetFontPath(), "Fonts/ArabicFont");
    EXPECT_TRUE(settings.get_IsInitialised());
    // A switcher enabled now gets the font at once, and still hears the next change.
    Ref<OrvanEngine::UI::Text> c, d;
    MakePanel(c, d);
    EXPECT_EQ(c->get_font(), fonts["Fonts/ArabicFont"]);
    // This change reaches both panels, including a and b, whose switcher was enabled before there
    // was a language.
    events->RaiseLanguageChanged(SystemLanguage::English);
    for (const Ref<OrvanEngine::UI::Text>& text : {a, b, c, d})
        EXPECT_EQ(text->get_font(), fonts["Fonts/UiFont"]);
    // A disabled switcher hears nothing; a text gone is skipped.
    early->get_gameObject()->SetActive(false);
    a->set_font(before);
    // The switcher of c and d stays enabled with one of its texts destroyed. The next change must
    // still get to c.
    OrvanEngine::Object::DestroyImmediate(d->get_gameObject());
    events->RaiseLanguageChanged(SystemLanguage::Arabic);
    EXPECT_EQ(a->get_font(), before);
    EXPECT_EQ(c->get_font(), fonts["Fonts/ArabicFont"]);
    EXPECT_TRUE(MessagesWith(log, "no font row").empty());
    // Both fonts have been used by now, so two more changes between them must leave the count as
    // it is.
    const int32_t loaded = loads;
    events->RaiseLanguageChanged(SystemLanguage::English);
    events->RaiseLanguageChanged(SystemLanguage::Arabic);
    EXPECT_EQ(loads, loaded) << "a font is loaded once a run";
}

TEST_F(LanguageFontWorld, ALanguageWithoutARowGetsTheUiFontAndAFontNotInTheBuildChangesNothingEachWithOneWarning)
{
    LanguageFontSettings& settings = LanguageFontSettings::Shared();
    localizer->set_Language(SystemLanguage::English);
    Ref<OrvanEngine::UI::Text> a, b;
    MakePanel(a, b);
    ScriptLogCapture log;
    struct Case
    {
        SystemLanguage language;
        const char* path;
        const char* warning;
    };
    const Case cases[] = {
        {SystemLanguage::German, "Fonts/UiFont", "no font row for German"},
        {SystemLanguage::Turkish, "Fonts/Missing", "the font Fonts/Missing is not in the build"},
    };
    for (const Case& c : cases)
    {
        // Each change is raised twice, so a count of one shows that the warning is not repeated
        // for the same language.
        events->RaiseLanguageChanged(c.language);
        events->RaiseLanguageChanged(c.language);
        EXPECT_EQ(settings.GetFontPath(), c.path);
        // The two cases reach the same font differently. German is given the fallback, while for
        // Turkish nothing could be loaded and the text keeps what it had. GetFontPath still
        // reports the missing path in that case.
        EXPECT_EQ(a->get_font(), fonts["Fonts/UiFont"]) << c.path;
        EXPECT_EQ(MessagesWith(log, c.warning).size(), 1u) << c.warning;
    }
}
} // namespace
} // namespace Game::test

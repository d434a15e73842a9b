#pragma once
// Some languages need another font than the UI's. The table (Config/LanguageFonts.json) names
// each language's font by its resource path; the settings follow the language the localiser
// reports and tell the switchers, which put that font on their texts.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "Game/Base/Json.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ICoreEvents;
class LanguageFontSwitcher;

struct LanguageFontRow
{
    int32_t language = -1;
    std::string font;
    static void Describe(JsonFields<LanguageFontRow>& f) { f("language", &LanguageFontRow::language)("font", &LanguageFontRow::font); }
};

struct LanguageFontTable
{
    // The UI's own font: what a language without a row gets.
    std::string fallback;
    std::vector<LanguageFontRow> rows;
    static void Describe(JsonFields<LanguageFontTable>& f) { f("fallback", &LanguageFontTable::fallback)("rows", &LanguageFontTable::rows); }

    // Read from the text: a refused row is logged and left out; a text that is no table leaves none (logged).
    static LanguageFontTable FromText(const std::string& text);
};

class LanguageFontSettings
{
public:
    static constexpr const char* kLogPrefix = "Language fonts: ";

    static LanguageFontSettings& Shared();

    // The table to serve (the build's is read on first use); the settings start again uninitialised.
    void SetTable(LanguageFontTable table);
    // Forgets the table, the subscription and the switchers' fonts (a new start or a test).
    void Reset();

    bool get_IsInitialised() const { return !m_Fonts.empty(); }
    OrvanEngine::SystemLanguage get_CurrentLanguage() const { return m_Current; }
    // Follows the language change and takes the localiser's language (none yet: stays uninitialised); the
    // switchers are told only of later changes.
    void Initialise();
    void SetLanguage(OrvanEngine::SystemLanguage language);
    // The current language's font path; a language without a row gets the fallback, with one warning.
    std::string GetFontPath();
    // That font loaded (kept for the run); none when it cannot be loaded (one warning).
    OrvanEngine::Ref<OrvanEngine::Font> GetFont();
    // Ends the language subscription.
    void OnDisable();
    // How a font path becomes a font (the build's resources unless set); kept until Reset.
    using FontLoader = std::function<OrvanEngine::Ref<OrvanEngine::Font>(const std::string&)>;
    void SetFontLoader(FontLoader loader) { m_Loader = std::move(loader); }

    // Rows by language, in order; a language's second row is logged and left out.
    static std::map<int32_t, std::string> BuildTable(const std::vector<LanguageFontRow>& rows);

    // True the first time a switcher tells this (its object's name and the font), for one line a prefab.
    bool FirstTelling(const std::string& what);
    void AddSwitcher(LanguageFontSwitcher* switcher);
    void RemoveSwitcher(LanguageFontSwitcher* switcher);

private:
    void OnLanguageChanged(OrvanEngine::SystemLanguage language) { SetLanguage(language); }
    // Follows the core hub's language change (once per hub).
    void Subscribe();
    const LanguageFontTable& Table();

    bool m_TableRead = false;
    LanguageFontTable m_Table;
    std::map<int32_t, std::string> m_Fonts;
    OrvanEngine::SystemLanguage m_Current = OrvanEngine::SystemLanguage::Unknown;
    ICoreEvents* m_Subscribed = nullptr;
    std::set<int32_t> m_WarnedLanguages;
    std::set<std::string> m_WarnedFonts;
    std::set<std::string> m_Told;
    std::map<std::string, OrvanEngine::Ref<OrvanEngine::Font>> m_Loaded;
    std::vector<LanguageFontSwitcher*> m_Switchers;
    // The same switchers, for membership checks without a walk of the list.
    std::unordered_set<LanguageFontSwitcher*> m_Live;
    FontLoader m_Loader;
};

// Puts the current language's font on a set of texts, and again on every change of language.
class LanguageFontSwitcher : public OrvanEngine::MonoBehaviour
{
public:
    // Set in the prefab; none: every text under this object when it wakes.
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::UI::Text>>> Texts;

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    // The font on every text (a text gone is skipped); nothing when the font cannot be had.
    void Apply();
    void OnFontChanged() { Apply(); }
    size_t get_TextCount() const { return m_Texts.size(); }

private:
    void Gather();
    bool m_Gathered = false;
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Text>> m_Texts;
};

void RegisterLanguageFontClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

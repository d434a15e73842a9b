#pragma once
// The localisation manager: chooses the language of the game's texts, loads its
// table from the language resources ("Localization/<code>", one JSON object of
// key to template), installs it as LocalizedText's active table (right to left
// for Arabic), keeps Turkish's casing corrections and announces each change on
// the core hub. The core bootstrap creates one and keeps it in
// Core::ServiceRegistry::get_Localizer. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Application.h"

namespace Game
{
struct TextPair
{
    std::string find;
    std::string replacement;
    bool operator==(const TextPair&) const = default;
};

// The casing corrections in force: `upper` for upper-casing, `lower` for
// lower-casing. A default value has neither.
struct ProperNameReplacements
{
    std::shared_ptr<const std::vector<TextPair>> upper;
    std::shared_ptr<const std::vector<TextPair>> lower;
};

class TextLocalizer
{
public:
    using Language = OrvanEngine::SystemLanguage;
    using Texts = OrderedDict<std::string, std::string>;

    static constexpr const char* kResourceFolder = "Localization/";
    static constexpr const char* kEnglishCode = "en";
    // A device language carrying this names Traditional Chinese ("zh-Hant-TW").
    static constexpr const char* kTraditionalChineseMarker = "Hant";
    static constexpr const char* kFallbackMessage = "Language not supported, falling back to English: ";
    static constexpr const char* kNoLanguageMessage = "No language table could be loaded; texts show their keys";

    // Language Unknown, then SetLanguage(Unknown): the device decides.
    TextLocalizer();

    // Loads, installs and announces a language.
    void SetLanguage(Language requested);

    bool get_IsLoaded() const { return m_IsLoaded; }
    void set_IsLoaded(bool loaded) { m_IsLoaded = loaded; }
    Language get_Language() const { return m_Language; }
    void set_Language(Language language) { m_Language = language; }
    // The language field, and for Turkish the casing corrections; loads nothing.
    void SetLanguageValue(Language language);
    // The code the current table was loaded under; null before the first load.
    const NullableText& get_LanguageCode() const { return m_LanguageCode; }
    void set_LanguageCode(NullableText code) { m_LanguageCode = std::move(code); }
    const ProperNameReplacements& get_ProperNameReplacements() const { return m_ProperNameReplacements; }
    void set_ProperNameReplacements(ProperNameReplacements value) { m_ProperNameReplacements = std::move(value); }
    // The table last loaded (the active table of LocalizedText holds a copy).
    const Texts& get_Texts() const { return *m_Texts; }

    static bool IsArabic(Language language) { return language == Language::Arabic; }
    // Whether the text holds a character of a right-to-left script (Hebrew, Arabic and
    // their presentation forms): typed text that must be reversed for display.
    static bool IsRightToLeftText(std::string_view text);
    // The device's first preferred language and its locale, from the game's native code
    // ("" when it has none).
    static std::string GetPreferredLanguage();
    static std::string GetLocaleIdentifier();
    // The codes of the language map in map order, each once (German's first).
    static std::vector<std::string> GetLanguageCodes();
    // The code of a language in the map, or null.
    static NullableText CodeOf(Language language);
    // The language's enumerator name ("Arabic", "ChineseSimplified"); its number outside the enumeration.
    static std::string LanguageName(Language language);

private:
    void LoadLanguage(Language requested);
    bool TryLoad(const std::string& code);
    void UseTurkishCasing();

    std::shared_ptr<Texts> m_Texts = std::make_shared<Texts>();
    std::vector<TextPair> m_UpperPairs;
    std::vector<TextPair> m_LowerPairs;
    bool m_IsLoaded = false;
    Language m_Language = Language::Unknown;
    NullableText m_LanguageCode;
    ProperNameReplacements m_ProperNameReplacements;
};
} // namespace Game

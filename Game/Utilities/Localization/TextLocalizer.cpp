/*
 * Chooses a language, reads its table from a resource and makes it the one that text lookups use.
 * Construction and later changes both run through SetLanguage, which loads, installs and then
 * announces. LoadLanguage tries candidates in turn through TryLoad, which touches the table and
 * code fields only when a load succeeds. The installed table's direction and the announcement both
 * read m_Language, so that field must be settled before LoadLanguage returns.
 */
#include "Game/Utilities/Localization/TextLocalizer.h"

#include "Game/Base/GameLog.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
using Language = OrvanEngine::SystemLanguage;

struct LanguageCode
{
    Language language;
    const char* code;
};
// Map order: German first; Chinese shares the Simplified Chinese table.
constexpr LanguageCode kLanguageCodes[] = {
    {Language::German, "de"},      {Language::English, "en"},    {Language::Spanish, "es"},
    {Language::French, "fr"},      {Language::Italian, "it"},    {Language::Japanese, "ja"},
    {Language::Korean, "ko"},      {Language::Portuguese, "pt"}, {Language::Russian, "ru"},
    {Language::Turkish, "tr"},     {Language::ChineseTraditional, "zh-Hant"},
    {Language::ChineseSimplified, "zh-Hans"},                    {Language::Chinese, "zh-Hans"},
};
constexpr const char* kTraditionalChineseCode = "zh-Hant";

// Indexed by the enumerator's number, so the order must follow the enumeration; the assertion
// below checks the count alone.
constexpr const char* kLanguageNames[] = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish", "Dutch", "English",
    "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian",
    "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian",
    "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown",
};
static_assert(sizeof(kLanguageNames) / sizeof(kLanguageNames[0]) == 43);

// The game's native functions: a text the caller owns, or none when the build has no such function.
std::string CallNativeText(std::string_view name)
{
    const OrvanEngine::InternalCallEntry* entry = OrvanEngine::ResolveInternalCall(name);
    using Fn = OrvanEngine::Ref<OrvanEngine::String> (*)();
    // The entry's function is cast to Fn, so an entry with a different signature tag has to be
    // turned away before the call.
    if (!entry || entry->type != OrvanEngine::GetInternalCallTypeTag<OrvanEngine::Ref<OrvanEngine::String>()>())
        return std::string();
    const OrvanEngine::Ref<OrvanEngine::String> text = reinterpret_cast<Fn>(entry->function)();
    return text.IsNullReference() ? std::string() : text->ToUTF8();
}

// Decodes one UTF-8 code point at `i` (a bad byte is one replacement character).
char32_t NextCodePoint(std::string_view s, size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && extra == 0)
        return 0xFFFD;
    // Keeps the lead byte's payload bits, then appends six per continuation byte: D7 90 gives
    // 0x17, then 0x17 << 6 | 0x10 = U+05D0.
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    for (; extra > 0; --extra)
    {
        // The offending byte is not consumed, so the next call decodes it as a start of its own.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}
} // namespace

TextLocalizer::TextLocalizer()
    : m_UpperPairs{{"i", "\xC4\xB0"}},  // i -> U+0130 (dotted capital I)
      m_LowerPairs{{"I", "\xC4\xB1"}}   // I -> U+0131 (dotless small i)
{
    m_Language = Language::Unknown;
    // The casing pairs must be filled by now, since a Turkish device copies them during this call.
    // The announcement also goes out before the constructor returns.
    SetLanguage(Language::Unknown);
}

void TextLocalizer::SetLanguage(Language requested)
{
    LoadLanguage(requested);
    const LocalizedTextTable table(m_Texts, IsArabic(m_Language));
    LocalizedText::SetTable(table);
    m_IsLoaded = true;
    // Raised last, so a listener that looks up texts already gets the new table; without a hub the
    // change is not announced.
    if (ICoreEvents* hub = Core::ServiceRegistry::get_Events())
        hub->RaiseLanguageChanged(m_Language);
}

void TextLocalizer::SetLanguageValue(Language language)
{
    m_Language = language;
    if (language == Language::Turkish)
        UseTurkishCasing();
}

void TextLocalizer::UseTurkishCasing()
{
    // Fresh copies are published, so a holder of an earlier list keeps it unchanged.
    m_ProperNameReplacements.upper = std::make_shared<const std::vector<TextPair>>(m_UpperPairs);
    m_ProperNameReplacements.lower = std::make_shared<const std::vector<TextPair>>(m_LowerPairs);
}

void TextLocalizer::LoadLanguage(Language requested)
{
    std::string preferred = GetPreferredLanguage();
    // "zh-Hant-TW" becomes "zh-Hant" here, because TryLoad uses the text unchanged as the resource
    // name.
    if (!preferred.empty() && Contains(preferred, kTraditionalChineseMarker))
        preferred = kTraditionalChineseCode;
    if (requested == Language::Unknown)
    {
        // The preferred text may name any table that exists, Arabic among them; the
        // language is then the engine's own reading of the device.
        if (!preferred.empty() && TryLoad(preferred))
        {
            m_Language = OrvanEngine::Application::get_systemLanguage();
            if (m_Language == Language::Turkish)
                UseTurkishCasing();
            return;
        }
        // For example, a preferred "de-AT" with no table of that name on a German system continues
        // with "de".
        requested = OrvanEngine::Application::get_systemLanguage();
    }
    if (const NullableText code = CodeOf(requested))
    {
        m_Language = requested;
        if (requested == Language::Turkish)
            UseTurkishCasing();
        if (TryLoad(*code))
            return;
    }
    // `requested` keeps the language asked for, so the log line names that one and not English.
    m_Language = Language::English;
    LogError(kFallbackMessage + LanguageName(requested));
    if (TryLoad(kEnglishCode))
        return;
    LogError(kNoLanguageMessage);
    // An empty table replaces the earlier language's, so lookups do not go on showing it. The
    // pointer must stay non-null, as get_Texts dereferences it.
    m_Texts = std::make_shared<Texts>();
}

bool TextLocalizer::TryLoad(const std::string& code)
{
    using namespace OrvanEngine;
    const Ref<TextAsset> asset = SoftCast<TextAsset>(Resources::Load(kResourceFolder + code));
    if (!asset)
        return false;
    const Ref<Array<uint8_t>> bytes = asset->get_bytes();
    if (bytes.IsNullReference() || bytes->Length() == 0)
        return false;
    const std::string text(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
    try
    {
        // Parsed into a local first: an exception leaves the previous table and code in place, and
        // the false result sends LoadLanguage to its next candidate.
        auto loaded = std::make_shared<Texts>(JsonHelper::Deserialize<Texts>(text, true));
        m_Texts = std::move(loaded);
        m_LanguageCode = code;
        return true;
    }
    catch (const ScriptException& e)
    {
        LogError(ScriptClassFullName(e.GetScriptClass()) + ": " + ErrorMessage(e));
    }
    catch (const std::exception& e)
    {
        LogError(e.what());
    }
    return false;
}

bool TextLocalizer::IsRightToLeftText(std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        // NextCodePoint advances i by at least one byte even on bad input, so the loop ends.
        const char32_t c = NextCodePoint(text, i);
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
            return true;
    }
    return false;
}

std::string TextLocalizer::GetPreferredLanguage() { return CallNativeText("Game.TextLocalizer::NativeGetPreferredLanguage"); }
std::string TextLocalizer::GetLocaleIdentifier() { return CallNativeText("Game.TextLocalizer::NativeGetLocaleIdentifier"); }

// The thirteen rows give twelve codes, as "zh-Hans" appears twice and its first occurrence is
// kept.
std::vector<std::string> TextLocalizer::GetLanguageCodes()
{
    std::vector<std::string> codes;
    for (const LanguageCode& e : kLanguageCodes)
    {
        bool seen = false;
        for (const std::string& c : codes)
            seen = seen || c == e.code;
        if (!seen)
            codes.emplace_back(e.code);
    }
    return codes;
}

NullableText TextLocalizer::CodeOf(Language language)
{
    for (const LanguageCode& e : kLanguageCodes)
        if (e.language == language)
            return std::string(e.code);
    return std::nullopt;
}

std::string TextLocalizer::LanguageName(Language language)
{
    const int32_t v = static_cast<int32_t>(language);
    // Numbers 0 to 42 have names; 43 comes back as "43".
    if (v >= 0 && v < static_cast<int32_t>(sizeof(kLanguageNames) / sizeof(kLanguageNames[0])))
        return kLanguageNames[v];
    return ToText(v);
}
} // namespace Game

/*
 * Chooses the font of the current language and puts it on the texts of the registered switchers.
 * The table is read once, turned into a map from language to font path, and GetFont goes through
 * that map or the fallback to a loaded font kept by path. A switcher registers when enabled and
 * applies the font at once. A language event reaches SetLanguage, which rebuilds the map before it
 * calls the switchers, since their Apply asks the same shared settings for the font.
 */
#include "Game/Screens/Widgets/LanguageFonts.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Screens/Widgets/LanguageFontRules.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game
{
LanguageFontTable LanguageFontTable::FromText(const std::string& text)
{
    LanguageFontTable read;
    try
    {
        read = JsonRead<LanguageFontTable>(text);
    }
    catch (const std::exception& e)
    {
        LogError(std::string(LanguageFontSettings::kLogPrefix) + LanguageFontRules::kTablePath + " is no table of fonts (" + e.what() +
                 "); every text keeps its font");
        // The fallback is empty here too, so GetFont gets an empty path, returns null, and no text
        // is touched.
        return LanguageFontTable();
    }
    LanguageFontTable result;
    result.fallback = read.fallback;
    // The index logged is the row's place in the file, not in the result. Rows for languages 10,
    // 42 and 41 with good fonts keep 10 and 41 and log "rows[1] language 42 is not a language from
    // 0 to 41; left out".
    for (size_t i = 0; i < read.rows.size(); ++i)
    {
        const LanguageFontRow& row = read.rows[i];
        const std::string problem = LanguageFontRules::RowProblem(row.language, row.font);
        if (problem.empty())
            result.rows.push_back(row);
        else
            LogError(LanguageFontSettings::kLogPrefix + std::string("rows[") + std::to_string(i) + "] " + problem + "; left out");
    }
    return result;
}

LanguageFontSettings& LanguageFontSettings::Shared()
{
    // Never deleted, so a switcher destroyed late in shutdown can still call RemoveSwitcher on it.
    static auto* s_Settings = new LanguageFontSettings();
    return *s_Settings;
}

void LanguageFontSettings::SetTable(LanguageFontTable table)
{
    // The empty m_Fonts makes get_IsInitialised false, so the next GetFontPath runs Initialise and
    // subscribes again. Setting m_TableRead keeps Table() from replacing this table with the
    // build's. Loaded fonts, the lines already told and the registered switchers are kept.
    OnDisable();
    m_Table = std::move(table);
    m_TableRead = true;
    m_Fonts.clear();
    m_Current = OrvanEngine::SystemLanguage::Unknown;
    m_WarnedLanguages.clear();
}

void LanguageFontSettings::Reset()
{
    // Goes further than SetTable: the loaded fonts, the loader and the sets of told lines go as
    // well, and the next use reads the table resource again. Switchers stay registered, and their
    // texts keep the present font until Apply next runs.
    OnDisable();
    m_TableRead = false;
    m_Table = LanguageFontTable();
    m_Fonts.clear();
    m_Current = OrvanEngine::SystemLanguage::Unknown;
    m_WarnedLanguages.clear();
    m_WarnedFonts.clear();
    m_Told.clear();
    m_Loaded.clear();
    m_Loader = nullptr;
}

const LanguageFontTable& LanguageFontSettings::Table()
{
    if (!m_TableRead)
    {
        // Set before the load, so a missing asset is not looked for at every request; the table
        // then stays empty until SetTable or Reset.
        m_TableRead = true;
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(LanguageFontRules::kTablePath);
        // (the data builder puts the table in every bundle it builds)
        if (asset)
            m_Table = LanguageFontTable::FromText(OrvanEngine::ToUTF8(asset->get_text()));
    }
    return m_Table;
}

std::map<int32_t, std::string> LanguageFontSettings::BuildTable(const std::vector<LanguageFontRow>& rows)
{
    std::map<int32_t, std::string> table;
    // emplace leaves an existing entry alone, so the first row wins: (10, "a") followed by (10,
    // "b") maps 10 to "a" and logs the second.
    for (const LanguageFontRow& row : rows)
        if (!table.emplace(row.language, row.font).second)
            LogError(kLogPrefix + std::string("a second row for ") + TextLocalizer::LanguageName(static_cast<OrvanEngine::SystemLanguage>(row.language)) +
                     " is left out");
    return table;
}

void LanguageFontSettings::Subscribe()
{
    ICoreEvents* events = Core::ServiceRegistry::get_Events();
    // Staying with the same hub prevents a second handler, which would run every switcher twice
    // for one change. GetFontPath can therefore call this on each request.
    if (!events || events == m_Subscribed)
        return;
    OnDisable();
    events->add_LanguageChanged(CoreEvent7Handler::BindRaw<&LanguageFontSettings::OnLanguageChanged>(this));
    m_Subscribed = events;
}

void LanguageFontSettings::Initialise()
{
    Subscribe();
    const TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer();
    // No language yet: a later request tries again.
    if (!localizer || localizer->get_Language() == OrvanEngine::SystemLanguage::Unknown)
        return;
    // A switcher's request brings this about: it is not told again from inside its own request.
    m_Current = localizer->get_Language();
    // With no rows the map stays empty, so the settings still count as uninitialised and each
    // GetFontPath comes through here again, taking the localiser's language anew.
    m_Fonts = BuildTable(Table().rows);
}

void LanguageFontSettings::SetLanguage(OrvanEngine::SystemLanguage language)
{
    // Must come before the switchers are called: each one's Apply reads m_Current through GetFont.
    m_Current = language;
    m_Fonts = BuildTable(Table().rows);
    // A switcher may leave (or another come) while the others apply.
    const std::vector<LanguageFontSwitcher*> switchers = m_Switchers;
    // Membership is tested just before each call, so a switcher removed earlier in the loop is not
    // called through its stale pointer. One that joins during the loop is not in the copy, but its
    // own OnEnable applies the font.
    for (LanguageFontSwitcher* switcher : switchers)
        if (m_Live.count(switcher))
            switcher->OnFontChanged();
}

std::string LanguageFontSettings::GetFontPath()
{
    if (!get_IsInitialised())
        Initialise();
    else
        // A first request that came before the core hub: the changes must still reach the switchers (without
        // telling them now, which would run their requests again).
        Subscribe();
    // An Unknown language with no row gets the fallback without the warning below.
    const auto found = m_Fonts.find(static_cast<int32_t>(m_Current));
    if (found != m_Fonts.end())
        return found->second;
    if (m_Current != OrvanEngine::SystemLanguage::Unknown && m_WarnedLanguages.insert(static_cast<int32_t>(m_Current)).second)
        LogWarning(kLogPrefix + std::string("no font row for ") + TextLocalizer::LanguageName(m_Current) + "; its texts get the UI font " +
                   Table().fallback);
    return Table().fallback;
}

OrvanEngine::Ref<OrvanEngine::Font> LanguageFontSettings::GetFont()
{
    const std::string path = GetFontPath();
    if (path.empty())
        return nullptr;
    // Languages that share a font path share one loaded font, so going back to an earlier language
    // loads nothing.
    const auto kept = m_Loaded.find(path);
    if (kept != m_Loaded.end())
        return kept->second;
    const OrvanEngine::Ref<OrvanEngine::Font> font = m_Loader ? m_Loader(path) : ResourceUtil::LoadRaw<OrvanEngine::Font>(path);
    // A failure is not remembered as a result: later requests try the load again, and only the
    // warning is limited to once a path.
    if (!font)
    {
        if (m_WarnedFonts.insert(path).second)
            LogWarning(kLogPrefix + std::string("the font ") + path + " is not in the build; the texts keep theirs");
        return nullptr;
    }
    m_Loaded.emplace(path, font);
    return font;
}

void LanguageFontSettings::OnDisable()
{
    // The pointer is compared with the current hub before it is used. When Subscribe moves to a
    // new hub the two differ, so the old one, which may be gone, is only forgotten.
    if (m_Subscribed && m_Subscribed == Core::ServiceRegistry::get_Events())
        m_Subscribed->remove_LanguageChanged(CoreEvent7Handler::BindRaw<&LanguageFontSettings::OnLanguageChanged>(this));
    m_Subscribed = nullptr;
}

void LanguageFontSettings::AddSwitcher(LanguageFontSwitcher* switcher)
{
    // The set refuses a switcher that is already in, so repeated enabling adds no second list
    // entry. List and set must change together, because SetLanguage walks one and checks the
    // other.
    if (m_Live.insert(switcher).second)
        m_Switchers.push_back(switcher);
}

bool LanguageFontSettings::FirstTelling(const std::string& what) { return m_Told.insert(what).second; }

void LanguageFontSettings::RemoveSwitcher(LanguageFontSwitcher* switcher)
{
    // Disabling and then destroying a switcher calls this twice; the second erase finds nothing
    // and the list is left alone.
    if (m_Live.erase(switcher))
        std::erase(m_Switchers, switcher);
}

// Runs once, from Awake or from the first Apply, whichever comes first. Texts added under the
// object later are not picked up.
void LanguageFontSwitcher::Gather()
{
    if (m_Gathered)
        return;
    m_Gathered = true;
    if (Texts && Texts->Count() > 0)
    {
        for (int32_t i = 0; i < Texts->Count(); ++i)
            m_Texts.push_back((*Texts)[i]);
        return;
    }
    for (const OrvanEngine::Ref<OrvanEngine::UI::Text>& text : get_gameObject()->GetComponentsInChildren<OrvanEngine::UI::Text>(true))
        m_Texts.push_back(text);
}

void LanguageFontSwitcher::Awake() { Gather(); }

void LanguageFontSwitcher::OnEnable()
{
    // Also when the settings already follow a language: a later change must reach this one too.
    LanguageFontSettings::Shared().AddSwitcher(this);
    Apply();
}

void LanguageFontSwitcher::OnDisable() { LanguageFontSettings::Shared().RemoveSwitcher(this); }

void LanguageFontSwitcher::OnDestroy() { LanguageFontSettings::Shared().RemoveSwitcher(this); }

void LanguageFontSwitcher::Apply()
{
    Gather();
    LanguageFontSettings& settings = LanguageFontSettings::Shared();
    const OrvanEngine::Ref<OrvanEngine::Font> font = settings.GetFont();
    if (!font)
        return;
    // shown counts the texts that still exist, changed those that had another font. Of five
    // gathered, with one gone and two already right, the line says 2 of its 4. FirstTelling is
    // asked only after a change, so an Apply that changes nothing does not use up the one line.
    size_t shown = 0, changed = 0;
    for (const OrvanEngine::Ref<OrvanEngine::UI::Text>& text : m_Texts)
        if (text)
        {
            if (text->get_font() != font)
            {
                text->set_font(font);
                ++changed;
            }
            ++shown;
        }
    // Only a change is told, once for the copies of one prefab: texts already in the language's font (the UI
    // font's languages) say nothing.
    if (changed > 0 && settings.FirstTelling(OrvanEngine::ToUTF8(get_gameObject()->get_name()) + "|" + settings.GetFontPath()))
        Log(std::string(LanguageFontSettings::kLogPrefix) + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " puts " + settings.GetFontPath() +
            " on " + std::to_string(changed) + " of its " + std::to_string(shown) + " texts for " + TextLocalizer::LanguageName(settings.get_CurrentLanguage()));
}

void RegisterLanguageFontClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<LanguageFontSwitcher>("Game", "LanguageFontSwitcher")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Texts", &LanguageFontSwitcher::Texts)
        .Method("Awake", &LanguageFontSwitcher::Awake)
        .Method("OnEnable", &LanguageFontSwitcher::OnEnable)
        .Method("OnDisable", &LanguageFontSwitcher::OnDisable)
        .Method("OnDestroy", &LanguageFontSwitcher::OnDestroy);
}
} // namespace Game

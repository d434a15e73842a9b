/*
 * Checks one file of the game's resources, or one script's fields, and names the first thing the
 * game could not use. CheckGameData picks the readers by the file's path, hands them its bytes
 * and, for rules that reach into neighbouring files, the resources folder; many readers leave such
 * rules out when that folder is empty. A reader returns false with the reason set, or true. Text
 * tables are split by TableLines, whose rows keep their line number for the message, and JSON is
 * read with RapidJSON. Many readers let a text that does not parse pass, since the JSON check
 * reports it. Nothing is kept between calls except lookup tables built once from the game's own
 * constants.
 */
#include "Tools/orvan-databuild/GameDataChecks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <set>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Game/AppServices/Content/CompetitionFeedText.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/RewardBadgeTypes.h"
#include "Game/Heroes/CharacterSelectMenu.h"
#include "Game/Presentation/Effects/ActionEffects.h"
#include "Game/Presentation/Effects/BuffVisuals.h"
#include "Game/Presentation/Effects/EffectPalette.h"
#include "Game/Presentation/Effects/EffectTable.h"
#include "Game/Hud/FloorMap/DungeonLevelButton.h"
#include "Game/Hud/FloorMap/DungeonLevelMapPiece.h"
#include "Game/Hud/FloorMap/FloorMapMenu.h"
#include "Game/Hud/MainScreen/SpawnSlotPanel.h"
#include "Game/Presentation/Audio/SoundIds.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "Game/Rewards/CardOfferRules.h"
#include "Game/Shop/EventCatalogRules.h"
#include "Game/Rewards/FloorRewardRules.h"
#include "Game/Rewards/RewardLookRules.h"
#include "Game/Screens/Widgets/LanguageFontRules.h"
#include "Game/AppServices/Messages/MessageServiceRules.h"
#include "Game/Shop/ShopSettingsRules.h"
#include "Game/Hud/Hud/HudAlertRules.h"
#include "Game/Config/HudTextKeys.h"
#include "Game/Config/LoadingTipKeys.h"
#include "Game/Config/PresetTextKeys.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Screens/Widgets/StatusCellSprites.h"
#include "Game/Utilities/Localization/LocalizedTextDefaults.h"
#include "Tools/orvan-databuild/CheatProfileChecks.h"
#include "Tools/orvan-databuild/JsonFields.h"
#include "Tools/orvan-databuild/CharacterViewChecks.h"
#include "Tools/orvan-databuild/CombatViewChecks.h"
#include "Tools/orvan-databuild/SoundDataChecks.h"
#include "Tools/orvan-databuild/SpeechBubbleChecks.h"
#include "Tools/orvan-databuild/ScreenWidgetChecks.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Hud/MainScreen/ModeTierPanel.h"
#include "Game/Hud/MainScreen/ValueInfoContent.h"
#include "Tools/orvan-databuild/TutorialDataChecks.h"

namespace
{
// The English text table beside the checked file, or none when there is no folder or it does not parse.
std::optional<rapidjson::Document> ReadEnglishTexts(const std::string& resourcesRoot)
{
    // No table is not the same as an empty one: callers test "texts && !texts->HasMember(key)", so
    // without a table they accept a key they cannot look up instead of refusing them all.
    if (resourcesRoot.empty())
        return std::nullopt;
    std::ifstream en(resourcesRoot + "/Localization/en.json", std::ios::binary);
    if (!en)
        return std::nullopt;
    std::stringstream text;
    text << en.rdbuf();
    const std::string bytes = text.str();
    // A Document can be moved but not copied, so it is built inside the optional. This kind of
    // Parse copies the strings into the document, which therefore stays usable after the local
    // text is gone.
    std::optional<rapidjson::Document> texts(std::in_place);
    texts->Parse(bytes.c_str(), bytes.size());
    if (texts->HasParseError() || !texts->IsObject())
        return std::nullopt;
    return texts;
}
// The balance members as the game declares them: (name, C++ type).
const std::map<std::string, std::string>& BalanceMembers()
{
    // Built at the first call and kept. The macro stores the spelling of the type, not the type
    // itself, so FitsType compares text: "int32_t" and "int" would count as two different types.
    static const std::map<std::string, std::string> s_Members = [] {
        std::map<std::string, std::string> m;
#define ORVAN_BALANCE_MEMBER(type, name, value) m.emplace(#name, #type);
#include "Game/Config/BalanceMembers.inc"
        GAME_BALANCE_MEMBERS(ORVAN_BALANCE_MEMBER)
#undef ORVAN_BALANCE_MEMBER
#undef GAME_BALANCE_MEMBERS
        return m;
    }();
    return s_Members;
}

// Gives the value as JSON text for a message, so a text appears in its quotes and can be told from
// a number: "5" against 5.
std::string ValueText(const rapidjson::Value& v)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    std::string text = buffer.GetString();
    // A whole list or object may land in a message; it is cut to 60 bytes and marked with three
    // dots.
    if (text.size() > 60)
        text = text.substr(0, 60) + "...";
    return text;
}

// The length is compared first, because for a text shorter than the suffix the subtraction would
// wrap around to a huge position.
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whether a value of the JSON fits a member of the C++ type; types that are no
// plain value (tables, lists) are read by their own readers and not checked here.
bool FitsType(const std::string& type, const rapidjson::Value& v, std::string& expected)
{
    // One line of the type table: the spelling of the C++ type, the words that finish the message
    // "is X, not ...", and the test. The tests capture nothing, which is what lets them be plain
    // function pointers.
    struct Rule
    {
        const char* type;
        const char* expected;
        bool (*fits)(const rapidjson::Value&);
    };
    static const Rule s_Rules[] = {
        {"int32_t", "a whole number of 32 bits", [](const rapidjson::Value& x) { return x.IsInt(); }},
        {"int64_t", "a whole number of 64 bits", [](const rapidjson::Value& x) { return x.IsInt64(); }},
        {"double", "a number", [](const rapidjson::Value& x) { return x.IsNumber(); }},
        {"float", "a number a float holds", [](const rapidjson::Value& x) { return x.IsNumber() && std::isfinite(static_cast<float>(x.GetDouble())); }},
        {"bool", "true or false", [](const rapidjson::Value& x) { return x.IsBool(); }},
        {"std::string", "a text", [](const rapidjson::Value& x) { return x.IsString(); }},
        {"TextDoubleMapRef", "an object of numbers", [](const rapidjson::Value& x) { return x.IsNull() || x.IsObject(); }},
        {"IntDoubleMapRef", "an object of numbers", [](const rapidjson::Value& x) { return x.IsNull() || x.IsObject(); }},
    };
    // Sets expected as soon as the type is known, also when the value fits. With a type the table
    // does not hold it stays empty and the value passes.
    for (const Rule& r : s_Rules)
        if (type == r.type)
        {
            expected = r.expected;
            return r.fits(v);
        }
    return true;
}

// Checks the free settings under Values first, then the members of Balance by name and type, and
// only then single members by their meaning. The order matters: the later steps use typed getters,
// which RapidJSON allows only on a value of the right type, and rely on the type loop having run.
// Both sections may be absent.
bool CheckGameConfig(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    // The iterative parser keeps its own stack on the heap instead of calling itself, so a deeply
    // nested text cannot use up the call stack while it is parsed.
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // The free settings are read typed from what they hold: a text, a number or a flag each.
    if (const auto values = doc.FindMember("Values"); values != doc.MemberEnd())
    {
        if (!values->value.IsObject())
        {
            reason = "the member Values is not an object: " + ValueText(values->value);
            return false;
        }
        for (auto v = values->value.MemberBegin(); v != values->value.MemberEnd(); ++v)
            if (!v->value.IsString() && !v->value.IsNumber() && !v->value.IsBool())
            {
                reason = "Values." + std::string(v->name.GetString(), v->name.GetStringLength()) + " is " + ValueText(v->value) +
                         ", not a text, number or flag";
                return false;
            }
    }
    const auto balance = doc.FindMember("Balance");
    if (balance == doc.MemberEnd())
        return true;
    if (!balance->value.IsObject())
    {
        reason = "the member Balance is not an object: " + ValueText(balance->value);
        return false;
    }
    const std::map<std::string, std::string>& members = BalanceMembers();
    // An unknown name is refused rather than ignored: a misspelt member would leave the real one
    // at its default without anybody noticing.
    for (auto m = balance->value.MemberBegin(); m != balance->value.MemberEnd(); ++m)
    {
        const std::string name(m->name.GetString(), m->name.GetStringLength());
        const auto known = members.find(name);
        if (known == members.end())
        {
            reason = "Balance." + name + " is no balance member (a misspelt name?)";
            return false;
        }
        std::string expected;
        if (!FitsType(known->second, m->value, expected))
        {
            reason = "Balance." + name + " is " + ValueText(m->value) + ", not " + expected;
            return false;
        }
    }
    // The level-up price, base x growth^level: one not above 0 buys every level
    // for nothing, a falling one makes levels cheaper the higher they are.
    const auto base = balance->value.FindMember("ExponentialBase");
    // A missing base counts as 0 and is refused as well; the other members below may be left out
    // and then keep the game's defaults.
    if (base == balance->value.MemberEnd() || base->value.GetInt() <= 0)
    {
        reason = "Balance.ExponentialBase is " + (base == balance->value.MemberEnd() ? std::string("missing (0)") : ValueText(base->value)) +
                 ": a level must cost more than 0";
        return false;
    }
    // The player sync waits this long between uploads.
    const auto interval = balance->value.FindMember("SyncInterval");
    // Written as "not above 0" instead of "0 or less", a form that also refuses a value that
    // compares with nothing.
    if (interval != balance->value.MemberEnd() && !(interval->value.GetDouble() > 0))
    {
        reason = "Balance.SyncInterval is " + ValueText(interval->value) + ": the uploads need an interval above 0";
        return false;
    }
    // The promotions' refresh at finished floors: every floor (-1), the first only (0) or each interval-th.
    if (const auto floors = balance->value.FindMember("PromotionRefreshFloors"); floors != balance->value.MemberEnd() && floors->value.GetInt() < -1)
    {
        reason = "Balance.PromotionRefreshFloors is " + ValueText(floors->value) + ": -1 (every floor), 0 (the first) or a floor interval";
        return false;
    }
    // The rating question's waits after a "later".
    for (const char* delay : {"RatingFirstDelay", "RatingRepeatDelay"})
        if (const auto d = balance->value.FindMember(delay); d != balance->value.MemberEnd() && d->value.GetInt64() < 0)
        {
            reason = std::string("Balance.") + delay + " is " + ValueText(d->value) + ": a wait cannot be negative";
            return false;
        }
    const auto growth = balance->value.FindMember("ExponentialGrowth");
    // With a growth of 1 all levels cost the same, which is allowed; 0.9 would turn a price of 100
    // into 90 at the next level and is refused.
    if (growth != balance->value.MemberEnd() && !(growth->value.GetDouble() >= 1))
    {
        reason = "Balance.ExponentialGrowth is " + ValueText(growth->value) + ": a level's price must not fall (at least 1)";
        return false;
    }
    // A deal the shop values from a balance table needs its row there, or the shop shows it as 0 with a warning.
    const auto pool = balance->value.FindMember("DealPool");
    // Only rows with a text id are followed up. A pool that is no list, or a row of another shape,
    // is passed over here, as this step asks just for the missing value rows.
    if (pool != balance->value.MemberEnd() && pool->value.IsArray())
        for (rapidjson::SizeType i = 0; i < pool->value.Size(); ++i)
        {
            const rapidjson::Value& offer = pool->value[i];
            if (!offer.IsObject())
                continue;
            const auto id = offer.FindMember("id");
            if (id == offer.MemberEnd() || !id->value.IsString())
                continue;
            const std::string key = id->value.GetString();
            const Game::ContentDefinition* definition = Game::RewardBuilder::FindDefinition(key);
            // No table name means that the deal's value does not come from a balance table, either
            // because the id has no definition or because its type has none; there is nothing to
            // look up then.
            const char* tableName = definition ? Game::ConfigValidation::DealValueTableName(definition->Type) : nullptr;
            if (!tableName)
                continue;
            const auto table = balance->value.FindMember(tableName);
            if (table == balance->value.MemberEnd() || !table->value.IsObject() || !table->value.HasMember(key.c_str()))
            {
                reason = "Balance.DealPool[" + std::to_string(i) + "]: " + key + " takes its value from Balance." + tableName + ", which has no row for it";
                return false;
            }
        }
    return true;
}

// Runs from the cheapest rule to the widest: all values are texts, then each group of keys the
// code names is present, then the keys of the other languages. The first missing key ends the
// check, so a table lacking several texts is reported one at a time.
bool CheckLanguageTable(const std::string& bytes, const std::string& relative, const std::string& resourcesRoot, std::string& reason)
{
    // A text that does not parse passes, but one that parses to something other than an object is
    // refused below, since it is sound JSON and nothing else would object to its shape.
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true;
    if (!doc.IsObject())
    {
        reason = "a language table is an object of texts";
        return false;
    }
    // Names and texts are taken with their length, so a name holding a zero character would still
    // be reported whole.
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
        if (!m->value.IsString())
        {
            reason = "the text of \"" + std::string(m->name.GetString(), m->name.GetStringLength()) + "\" is " + ValueText(m->value) + ", not a string";
            return false;
        }
    // The code's catalogue of texts: its built-in defaults last only until the
    // language changes, so every table carries each of them.
    static const char* const s_CatalogueKeys[] = {
#define ORVAN_CATALOGUE_KEY(Field, Key, Text) Key,
        GAME_LOCALIZED_TEXT_DEFAULTS(ORVAN_CATALOGUE_KEY)
#undef ORVAN_CATALOGUE_KEY
        Game::ModeTierPanel::kTierLabelKey, Game::ModeTierPanel::kPointsLabelKey, Game::ModeTierPanel::kListLabelKey,
        Game::ModeTierPanel::kNewTierTitleKey, Game::ModeTierPanel::kNewTierTextKey, Game::ValueInfoContent::kTitleKey,
        Game::MainScreenController::kEntryTitleKey, Game::MainScreenController::kEntryTextKey,
        Game::MainScreenController::kClaimTitleKey, Game::MainScreenController::kClaimTextKey, Game::HeaderMenu::kStandingsKey, Game::HeaderMenu::kStandingsTextKey,
        Game::HeaderMenu::kClaimKey, Game::HeaderMenu::kProgressKey, Game::MainScreenController::kLevelUpTitleKey,
        Game::MainScreenController::kLevelUpTextKey, Game::FloorMapMenu::kPlayKey, Game::FloorMapMenu::kClearedKey, Game::FloorMapMenu::kUnlockKey,
        Game::FloorMapMenu::kLockedKey, Game::FloorMapMenu::kCoinsKey, Game::FloorMapMenu::kRequiresKey, Game::FloorMapMenu::kBonusSuffixKeys[0],
        Game::FloorMapMenu::kBonusSuffixKeys[1], Game::FloorMapMenu::kBonusSuffixKeys[2], Game::FloorMapMenu::kBonusEndKey,
    };
    // The list is built from the same macro and constants the game uses. A text added to the
    // game's defaults is therefore asked of every table checked here without a change to this
    // code.
    for (const char* key : s_CatalogueKeys)
        if (!doc.HasMember(key))
        {
            reason = "the text of \"" + std::string(key) + "\", which the game names, is missing";
            return false;
        }
    // The presets' keys are built in code: a missing one shows as the raw key.
    for (const std::string& key : Game::PresetTextKeys())
        if (!doc.HasMember(key.c_str()))
        {
            reason = "the text of \"" + key + "\", which a ceremony or popup preset names, is missing";
            return false;
        }
    // The HUD's texts likewise: one missing reads as its key over the fight.
    for (const std::string& key : Game::HudTextKeys())
        if (!doc.HasMember(key.c_str()))
        {
            reason = "the text of \"" + key + "\", which the HUD names, is missing";
            return false;
        }
    // The spawn slot panel names its own texts and each spawn entry's name and description.
    for (const std::string& key : Game::SpawnSlotTextKeys())
        if (!doc.HasMember(key.c_str()))
        {
            reason = "the text of \"" + key + "\", which the spawn slot panel names, is missing";
            return false;
        }
    // The loading window steps through its tips by index: a missing one shows the raw key while a floor loads.
    for (const std::string& key : Game::LoadingTipKeys())
        if (!doc.HasMember(key.c_str()))
        {
            reason = "the text of \"" + key + "\", which the loading window's tips name, is missing";
            return false;
        }
    // The competition feed's texts are named in code, by item type.
    for (const char* key : Game::App::CompetitionFeedText::kKeys)
        if (!doc.HasMember(key))
        {
            reason = "the text of \"" + std::string(key) + "\", which the competition feed names, is missing";
            return false;
        }
    if (!doc.HasMember(Game::App::CompetitionFeedText::kFallbackKey))
    {
        reason = "the text of \"" + std::string(Game::App::CompetitionFeedText::kFallbackKey) + "\", which the competition feed names, is missing";
        return false;
    }
    // A key one shipped language has and another lacks shows as the raw key in the other.
    if (resourcesRoot.empty())
        return true;
    // With the error code the iterator does not throw; a folder that cannot be opened yields no
    // entries and the comparison is simply left out.
    std::error_code error;
    std::vector<std::string> others;
    // The path is compared in the same form as relative, "Localization/xx.json", so that the table
    // is not compared with itself.
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(resourcesRoot + "/Localization", error))
        if (e.path().extension() == ".json" && "Localization/" + e.path().filename().string() != relative)
            others.push_back(e.path().filename().string());
    // Folder order differs from one file system to the next; sorting makes the first missing key,
    // and with it the message, the same on every machine.
    std::sort(others.begin(), others.end());
    for (const std::string& name : others)
    {
        std::ifstream in(resourcesRoot + "/Localization/" + name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rapidjson::Document other;
        other.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        // A broken neighbour is skipped, as it is reported when its own turn comes and should not
        // spoil the result for this file.
        if (other.HasParseError() || !other.IsObject())
            continue;
        // Looks in one direction only: keys the other table has and this one lacks. The opposite
        // case comes up when the other table is the file under check.
        for (auto m = other.MemberBegin(); m != other.MemberEnd(); ++m)
            if (!doc.HasMember(m->name))
            {
                reason = "the text of \"" + std::string(m->name.GetString(), m->name.GetStringLength()) + "\", which Localization/" + name +
                         " has, is missing";
                return false;
            }
    }
    return true;
}

// A table's lines as the game reads them: tab-separated cells; "#" lines and
// empty lines are no rows. `line` counts every line of the file from 1.
struct TableLine
{
    // Counted from 1 over all lines, skipped ones included, so it is the number an editor shows.
    int32_t line = 0;
    // Holds at least one cell, since a line without a tab yields itself. A row may be shorter than
    // the table is wide; readers must test an index before use.
    std::vector<std::string> cells;
};

std::vector<TableLine> TableLines(const std::string& text)
{
    std::vector<TableLine> lines;
    int32_t number = 0;
    size_t at = 0;
    // The test includes the position at the very end, which gives a last line without a line break
    // its turn. After a closing line break the same step yields an empty line, which is skipped
    // below.
    while (at <= text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        ++number;
        at = end + 1;
        // Lines written with CR LF lose the CR here; otherwise it would cling to the last cell and
        // make numbers and names there fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tested after the line was counted, so comments and blank lines still move the numbers
        // on.
        if (line.empty() || line[0] == '#')
            continue;
        TableLine row;
        row.line = number;
        size_t from = 0;
        for (;;)
        {
            const size_t tab = line.find('\t', from);
            row.cells.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        lines.push_back(std::move(row));
    }
    return lines;
}

// Takes text that strtoll reads to its last character and that fits 32 bits. "12x" stops at the x
// and fails, "3000000000" converts but lies above INT32_MAX, and a cell of blanks converts
// nothing. Leading blanks and a sign are accepted by strtoll itself.
bool IsWholeNumber(const std::string& cell)
{
    if (cell.empty())
        return false;
    // strtoll reports an overflow only through errno and does not clear it, so a value left by an
    // earlier call would spoil the test at the end.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(cell.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX;
}

// The floating-point partner of IsWholeNumber. strtod also understands the words for infinity and
// not-a-number, which the last test refuses, while "1e999" fails through errno.
bool IsNumber(const std::string& cell)
{
    if (cell.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(cell.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(v);
}

std::string CellPlace(const TableLine& row, size_t cell) { return "line " + std::to_string(row.line) + ", cell " + std::to_string(cell + 1); }

// The member names of the game's enums the tables name cells by, and the enum's name.
struct TableEnum
{
    // The enum's name as messages show it, with its namespace.
    const char* typeName;
    std::vector<std::string> names;
};
// The names come from the lists that declare the game's enums, so the tables are checked against
// the same members the game is built with.
#define ORVAN_TABLE_ENUM_NAME(name, value) #name,
const TableEnum kCategoryNames{"Game.CharacterCategory", {GAME_CHARACTER_CATEGORY(ORVAN_TABLE_ENUM_NAME)}};
const TableEnum kKindNames{"Game.CharacterKind", {GAME_CHARACTER_KIND(ORVAN_TABLE_ENUM_NAME)}};
const TableEnum kTagNames{"Game.CharacterTag", {GAME_CHARACTER_TAG(ORVAN_TABLE_ENUM_NAME)}};
const TableEnum kOptionNames{"Game.CharacterOption", {GAME_CHARACTER_OPTION(ORVAN_TABLE_ENUM_NAME)}};
const TableEnum kPerkNames{"Game.PerkType", {GAME_PERK_TYPE(ORVAN_TABLE_ENUM_NAME)}};
#undef ORVAN_TABLE_ENUM_NAME

// A text of nothing but blanks gives an empty text. That case has to leave early, because there is
// no last character to cut at.
std::string TrimmedCell(const std::string& text)
{
    const size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos)
        return std::string();
    const size_t to = text.find_last_not_of(" \t\r\n");
    return text.substr(from, to - from + 1);
}

// Exact and case-sensitive; callers trim the name first where the table allows blanks.
bool IsEnumMember(const TableEnum& e, const std::string& name) { return std::find(e.names.begin(), e.names.end(), name) != e.names.end(); }

// How the game reads an enum cell of a table: a member's exact name (trimmed), else a
// decimal number, else members joined by commas.
bool IsEnumCell(const TableEnum& e, const std::string& cell)
{
    // "A, B" passes when both A and B are members. "1,2" does not: a number counts only when the
    // cell has no comma. "A," fails too, because the piece after the comma is empty and no member
    // has an empty name.
    const std::string name = TrimmedCell(cell);
    if (IsEnumMember(e, name))
        return true;
    if (cell.find(',') == std::string::npos)
        return IsWholeNumber(name);
    size_t from = 0;
    for (;;)
    {
        const size_t comma = cell.find(',', from);
        if (!IsEnumMember(e, TrimmedCell(cell.substr(from, comma == std::string::npos ? std::string::npos : comma - from))))
            return false;
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

// The character table: the index, the factor, the ten stats, the weight and the
// radius are numbers; the AI type and the special kind, where given, too. The
// category, kind, tags, modifier and option, where given, name members of their enums.
bool CheckCharacterTable(const std::string& bytes, std::string& reason)
{
    // Pairs of a cell index from 0 and the enum its text is read by. These cells may be empty; a
    // filled one must name a member.
    const std::pair<size_t, const TableEnum*> enums[] = {{3, &kCategoryNames}, {4, &kKindNames}, {6, &kTagNames},
                                                         {7, &kTagNames},      {11, &kPerkNames}, {12, &kOptionNames}};
    // Describes one numeric cell: its index from 0, whether it must be a whole number of 32 bits,
    // and whether it may be left empty.
    struct Column
    {
        size_t cell;
        bool whole;
        bool optional;
    };
    std::vector<Column> columns = {{5, true, false}, {13, false, false}, {24, true, false}, {25, false, false}, {26, true, true}, {27, true, true}};
    // The ten stats lie side by side, from index 14 to 23, and are all required numbers.
    for (size_t stat = 14; stat <= 23; ++stat)
        columns.push_back({stat, false, false});
    for (const TableLine& row : TableLines(bytes))
    {
        // A row with an empty first cell carries no character and is passed over.
        if (row.cells.empty() || row.cells[0].empty())
            continue;
        for (const Column& c : columns)
        {
            // A row that ends early is treated as if the missing cells were empty, so a required
            // column beyond its end is refused and an optional one is not.
            const std::string cell = c.cell < row.cells.size() ? row.cells[c.cell] : std::string();
            if (cell.empty() && c.optional)
                continue;
            if (c.whole ? !IsWholeNumber(cell) : !IsNumber(cell))
            {
                reason = CellPlace(row, c.cell) + " (" + row.cells[0] + "): '" + cell + "' is not " + (c.whole ? "a whole number" : "a number");
                return false;
            }
        }
        for (const auto& [at, e] : enums)
        {
            const std::string cell = at < row.cells.size() ? row.cells[at] : std::string();
            if (!cell.empty() && !IsEnumCell(*e, cell))
            {
                reason = CellPlace(row, at) + " (" + row.cells[0] + "): '" + cell + "' is not a member of " + e->typeName;
                return false;
            }
        }
        // A special kind the game has no fighter for, or one its AI never uses, would fight as a plain character
        // while the mode's feature panel still names it.
        const auto cellAt = [&row](size_t i) { return i < row.cells.size() ? row.cells[i] : std::string(); };
        const std::string special = cellAt(27);
        if (special.empty() || special == "0")
            continue;
        // Compared as text after the number test above: " 19" would pass as a whole number but is
        // refused here, so the cell has to hold the bare digits.
        if (special != "19" && special != "20")
        {
            reason = CellPlace(row, 27) + " (" + row.cells[0] + "): the special kind '" + special + "' is none the game has (19 or 20)";
            return false;
        }
        // An empty AI type is allowed for a plain character but not beside a special kind. The
        // conversion can be trusted because the column was checked as a whole number above.
        if (cellAt(26).empty() || std::strtoll(cellAt(26).c_str(), nullptr, 10) < 14)
        {
            reason = CellPlace(row, 26) + " (" + row.cells[0] + "): a special kind needs an AI type of 14 or more, which uses it";
            return false;
        }
        // The parameters are split by ';', so a cell that starts with one has an empty first
        // parameter even though the cell is not empty.
        if (cellAt(28).empty() || cellAt(28)[0] == ';')
        {
            reason = CellPlace(row, 28) + " (" + row.cells[0] + "): a special kind needs its ability kind as the first special parameter";
            return false;
        }
    }
    return true;
}

// The companion table: the index is a whole number, the two factors and the eight
// stats are numbers, the AI type, where given, a whole number; the kind, tag and
// option name members of their enums, and each modifier cell up to the first empty
// one is a perk's name, with a number after '=' where it gives one.
bool CheckCompanionTable(const std::string& bytes, std::string& reason)
{
    // Optional enum cells by their index from 0. The modifier cells 8 to 11 are not among them, as
    // they may carry a value and are read apart.
    const std::pair<size_t, const TableEnum*> enums[] = {{4, &kKindNames}, {7, &kTagNames}, {12, &kOptionNames}};
    for (const TableLine& row : TableLines(bytes))
    {
        if (row.cells.empty() || row.cells[0].empty())
            continue;
        const auto cell = [&row](size_t i) { return i < row.cells.size() ? row.cells[i] : std::string(); };
        // Sets the message and returns false, so a rule can refuse and leave in one statement.
        const auto refuse = [&](size_t at, const std::string& why) {
            reason = CellPlace(row, at) + " (" + row.cells[0] + "): '" + cell(at) + "' " + why;
            return false;
        };
        if (!IsWholeNumber(cell(5)))
            return refuse(5, "is not a whole number");
        // Indexes 13 to 22 hold the two factors and the eight stats, ten cells that must all be
        // numbers.
        for (size_t at = 13; at <= 22; ++at)
            if (!IsNumber(cell(at)))
                return refuse(at, "is not a number");
        if (!cell(23).empty() && !IsWholeNumber(cell(23)))
            return refuse(23, "is not a whole number");
        for (const auto& [at, e] : enums)
            if (!cell(at).empty() && !IsEnumCell(*e, cell(at)))
                return refuse(at, std::string("is not a member of ") + e->typeName);
        // Stops at the first empty modifier; whatever stands in the cells after it is not looked
        // at.
        for (size_t at = 8; at <= 11 && !cell(at).empty(); ++at)
        {
            const std::string& modifier = cell(at);
            const size_t equals = modifier.find('=');
            // For "Name=1.5" the part before '=' must be a perk and the part after it a number.
            // Without '=' the position is npos, and the whole cell is taken as the name.
            if (!IsEnumMember(kPerkNames, TrimmedCell(modifier.substr(0, equals))))
                return refuse(at, std::string("does not name a member of ") + kPerkNames.typeName);
            if (equals != std::string::npos && !IsNumber(TrimmedCell(modifier.substr(equals + 1))))
                return refuse(at, "gives no number after '='");
        }
    }
    return true;
}

// The survival mode's stages: the enemy count range (cells 3 and 4) is two whole
// numbers in order, and a stage without a boss (cell 6) has enemies (a count
// above 0 of named categories, cell 5): else it could never be completed.
bool CheckStageTable(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // The character prototypes a stage's boss ids name (read only where the resources are at hand).
    std::set<std::string> prototypes;
    // With an empty folder the set stays empty and the boss rule further down is skipped by the
    // same test, so boss ids are not refused for want of the table.
    if (!resourcesRoot.empty())
    {
        std::ifstream in(resourcesRoot + "/Config/Characters.tsv", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (const TableLine& line : TableLines(text.str()))
            if (!line.cells.empty() && !line.cells[0].empty())
                prototypes.insert(line.cells[0]);
    }
    for (const TableLine& row : TableLines(bytes))
    {
        const auto cell = [&row](size_t i) { return i < row.cells.size() ? row.cells[i] : std::string(); };
        for (size_t i : {size_t(2), size_t(3)})
            if (!IsWholeNumber(cell(i)))
            {
                reason = CellPlace(row, i) + ": '" + cell(i) + "' is not a whole number";
                return false;
            }
        // Both cells passed IsWholeNumber, so the conversions need no test of their own.
        const long long min = std::strtoll(cell(2).c_str(), nullptr, 10);
        const long long max = std::strtoll(cell(3).c_str(), nullptr, 10);
        if (min > max)
        {
            reason = CellPlace(row, 2) + ": the enemy count range " + cell(2) + " to " + cell(3) + " has its smallest above its largest";
            return false;
        }
        // The enemy categories: member names split at ';' (spaces are fillers).
        std::string categories;
        // Blanks are dropped everywhere, inside a name too, before the list is split.
        for (char ch : cell(4))
            if (ch != ' ')
                categories += ch;
        // An empty list is no error here; the last rule decides whether the stage may do without
        // categories. In a filled list each piece must be a name, so "A;B" passes, while "A;;B"
        // and "A;B;" fail on their empty piece.
        for (size_t from = 0; !categories.empty();)
        {
            const size_t semicolon = categories.find(';', from);
            const std::string name = categories.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from);
            if (!IsEnumMember(kCategoryNames, name))
            {
                reason = CellPlace(row, 4) + ": '" + name + "' is not a member of " + kCategoryNames.typeName;
                return false;
            }
            if (semicolon == std::string::npos)
                break;
            from = semicolon + 1;
        }
        if (!resourcesRoot.empty())
            for (size_t from = 0; from < cell(5).size();)
            {
                // Without a further ';' the search gives npos, which min turns into the end of the
                // cell. Unlike the categories, an empty boss entry is skipped, so a closing ';'
                // does no harm.
                const size_t semicolon = std::min(cell(5).find(';', from), cell(5).size());
                std::string boss = cell(5).substr(from, semicolon - from);
                boss.erase(std::remove(boss.begin(), boss.end(), ' '), boss.end());
                if (!boss.empty() && !prototypes.count(boss))
                {
                    reason = CellPlace(row, 5) + ": the boss '" + boss + "' is no character prototype of Config/Characters.tsv";
                    return false;
                }
                from = semicolon + 1;
            }
        // A stage of 0 to 5 enemies without a boss is refused although it may get some: the
        // smallest count decides, because the stage must be able to finish on every roll.
        if (cell(5).empty() && (min <= 0 || cell(4).empty()))
        {
            reason = CellPlace(row, 2) + ": the stage has no boss and no enemies to defeat (" + cell(2) + " of '" + cell(4) + "'), so it never completes";
            return false;
        }
    }
    return true;
}
// The floors' rewards: a floor id, a currency a floor pays and an amount above 0
// (the rule the game reads the table by).
bool CheckFloorRewardTable(const std::string& bytes, std::string& reason)
{
    for (const TableLine& row : TableLines(bytes))
    {
        const auto cell = [&row](size_t i) { return i < row.cells.size() ? row.cells[i] : std::string(); };
        double amount = 0;
        int32_t at = 0;
        std::string why;
        // The rule reports the offending column in at, counted from 0, together with the words for
        // it. The amount it reads is not needed here.
        if (!Game::FloorRewardRules::CheckRow(cell(0), cell(1), cell(2), amount, at, why))
        {
            reason = CellPlace(row, static_cast<size_t>(at)) + ": " + why;
            return false;
        }
    }
    return true;
}
// The floor table's price column (value B): what the floor map sells a floor for, in whole coins.
constexpr const char* kSceneCameraPrefab = "Prefabs/SceneCamera.prefab.json";

// The view preset keys of the scene camera's preset table; none when the prefab is missing or unreadable.
std::set<std::string> SceneCameraPresetKeys(const std::string& resourcesRoot)
{
    // Merges the keys of all the preset tables found on the prefab's root. An empty set therefore
    // means no usable prefab or no presets, and a floor that names a preset is then refused.
    std::set<std::string> keys;
    std::ifstream in(resourcesRoot + "/" + kSceneCameraPrefab, std::ios::binary);
    if (!in)
        return keys;
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str(), text.str().size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("components") || !doc["components"].IsArray())
        return keys;
    for (const rapidjson::Value& c : doc["components"].GetArray())
    {
        if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString() || std::string(c["script"].GetString()) != "Game.ViewPresetTable")
            continue;
        if (!c.HasMember("presets") || !c["presets"].IsArray())
            continue;
        // Presets without a text key are passed over here; the set only answers whether a key
        // exists.
        for (const rapidjson::Value& p : c["presets"].GetArray())
            if (p.IsObject() && p.HasMember("key") && p["key"].IsString())
                keys.insert(p["key"].GetString());
    }
    return keys;
}

// Declared ahead because the floor table needs the cap, while its reader stands with the level
// table's check further down.
int32_t ReadPlayerLevelCap(const std::string& resourcesRoot, bool& stored);

// A numbered floor's map piece: a name of letters, digits and '_' (the game loads MapPieces/<name>), and with the
// resources at hand a prefab there that carries the piece's behaviour.
bool CheckFloorMapPiece(const TableLine& row, const std::string& resourcesRoot, std::string& reason)
{
    // The column's index is the game's own constant, so the check looks at the cell the game
    // reads.
    const size_t at = static_cast<size_t>(Game::DungeonLevelRegistry::kMapPieceField);
    const std::string name = at < row.cells.size() ? row.cells[at] : std::string();
    const std::string place = CellPlace(row, at) + " (map piece of " + row.cells[0] + "): ";
    if (name.empty())
    {
        reason = place + "a numbered floor needs the name of its map piece";
        return false;
    }
    // The game's own rule, which it checks again before it loads one.
    if (!Game::DungeonLevelMapPiece::IsPieceName(name))
    {
        reason = place + "'" + name + "' is not a map piece's name (letters, digits and '_')";
        return false;
    }
    if (resourcesRoot.empty())
        return true;
    // The name N leads to the piece folder followed by N.prefab.json under the resources folder.
    // The name rule above has already kept slashes and dots out of it.
    const std::string file = std::string(Game::DungeonLevelMapPiece::kPrefabFolder) + name + ".prefab.json";
    std::ifstream in(resourcesRoot + "/" + file, std::ios::binary);
    if (!in)
    {
        reason = place + "no map piece '" + name + "' (" + file + ")";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // A search for the quoted class name in the raw text instead of a parse: the component counts
    // wherever it stands in the prefab.
    if (text.str().find("\"Game.DungeonLevelMapPiece\"") == std::string::npos)
    {
        reason = place + file + " has no Game.DungeonLevelMapPiece";
        return false;
    }
    return true;
}

// Makes three passes over the same rows: prices on all rows, level and map piece on the numbered
// ones, view presets on all again. The first two work without the resources folder, the last needs
// the camera's prefab and is left out without it.
bool CheckFloorTable(const std::string& bytes, std::string& reason, const std::string& resourcesRoot)
{
    constexpr size_t kPriceCell = static_cast<size_t>(Game::DungeonLevelRegistry::kPriceField);
    const std::vector<TableLine> rows = TableLines(bytes);
    for (const TableLine& row : rows)
    {
        const std::string cell = kPriceCell < row.cells.size() ? row.cells[kPriceCell] : std::string();
        // A floor without a price is allowed; only a filled cell has to be a whole number from 0.
        if (cell.empty())
            continue;
        if (!IsWholeNumber(cell) || std::strtoll(cell.c_str(), nullptr, 10) < 0)
        {
            reason = CellPlace(row, kPriceCell) + " (price): '" + cell + "' is not a whole number of coins from 0";
            return false;
        }
    }
    // The floor map's own columns, on the numbered floors it shows: the player's level a floor asks before it is
    // sold (a level the player can reach) and the floor's map piece.
    bool capStored = false;
    // Read once for the whole table. capStored only changes the wording, telling whether the limit
    // stands in the sample balance or is the member's default.
    const int32_t cap = ReadPlayerLevelCap(resourcesRoot, capStored);
    constexpr size_t kKindCell = 11;
    const size_t levelCell = static_cast<size_t>(Game::DungeonLevelRegistry::kRequiredLevelField);
    for (const TableLine& row : rows)
    {
        const std::string kind = kKindCell < row.cells.size() ? row.cells[kKindCell] : std::string();
        // An empty kind counts as a numbered floor; rows of any other kind are not shown on the
        // map and skip these rules.
        if (row.cells.empty() || (!kind.empty() && kind != "Numbered"))
            continue;
        const std::string level = levelCell < row.cells.size() ? row.cells[levelCell] : std::string();
        // Text that is no whole number becomes 0, which lies outside 1 to cap, so a single range
        // test refuses both. With a cap of 50 the cells "", "x", "0" and "51" all fail.
        const long long value = IsWholeNumber(level) ? std::strtoll(level.c_str(), nullptr, 10) : 0;
        if (value < 1 || value > cap)
        {
            reason = CellPlace(row, levelCell) + " (required level of " + row.cells[0] + "): '" + level + "' is not a whole player level from 1 to " +
                     std::to_string(cap) + (capStored ? " (the balance's PlayerLevelCap)" : " (PlayerLevelCap's default)");
            return false;
        }
        if (!CheckFloorMapPiece(row, resourcesRoot, reason))
            return false;
    }
    if (resourcesRoot.empty())
        return true;
    // A floor's own view is a preset of the scene camera: a key it lacks would frame nothing.
    const size_t presetCell = static_cast<size_t>(Game::DungeonLevelRegistry::kViewPresetField);
    const std::set<std::string> presets = SceneCameraPresetKeys(resourcesRoot);
    for (const TableLine& row : rows)
    {
        const std::string key = presetCell < row.cells.size() ? row.cells[presetCell] : std::string();
        // An empty cell leaves the floor without a view of its own, so it is no missing preset.
        if (!key.empty() && !presets.count(key))
        {
            reason = CellPlace(row, presetCell) + " (view preset of " + row.cells[0] + "): '" + key + "' is not a preset of " + kSceneCameraPrefab;
            return false;
        }
    }
    return true;
}
// The product catalogue's bonus kinds (its third line) must be perks of the perk table
// beside it: the game refuses the whole catalogue otherwise. "0" or empty: no bonus.
bool CheckProductTable(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    if (resourcesRoot.empty())
        return true;
    // Without the perk table there is nothing to compare with, so the products pass.
    std::ifstream in(resourcesRoot + "/Config/Perks.tsv", std::ios::binary);
    if (!in)
        return true;
    std::stringstream perksText;
    perksText << in.rdbuf();
    std::set<std::string> perks;
    for (const TableLine& row : TableLines(perksText.str()))
        if (!row.cells.empty() && !row.cells[0].empty())
            perks.insert(row.cells[0]);
    const std::vector<TableLine> rows = TableLines(bytes);
    // This table lies on its side: each column is a product, row 0 holds the ids and row 2 the
    // bonus kinds. Rows are counted after comments and blank lines were dropped, and a table with
    // fewer than three has no bonuses to check.
    if (rows.size() < 3)
        return true;
    const TableLine& ids = rows[0];
    const TableLine& kinds = rows[2];
    for (size_t cell = 0; cell < kinds.cells.size(); ++cell)
    {
        const std::string& kind = kinds.cells[cell];
        if (kind.empty() || kind == "0" || perks.count(kind))
            continue;
        // The id serves the message only; a column beyond the end of the id row is reported with
        // an empty one.
        const std::string id = cell < ids.cells.size() ? ids.cells[cell] : std::string();
        reason = CellPlace(kinds, cell) + " (bonus of " + id + "): '" + kind + "' is not a perk of Config/Perks.tsv";
        return false;
    }
    return true;
}

// The skill tab's pair table (skillPairs of the skills settings): whole pairs of skill kinds, each a
// row of the skill table beside it, which the tab's cells look up.
bool CheckSkillPairs(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    const auto fields = doc.FindMember("fields");
    if (fields == doc.MemberEnd() || !fields->value.IsObject())
        return true;
    const auto pairs = fields->value.FindMember("skillPairs");
    if (pairs == fields->value.MemberEnd())
        return true;
    if (!pairs->value.IsArray())
    {
        reason = "field fields.skillPairs: " + ValueText(pairs->value) + " is not a list of skill kinds";
        return false;
    }
    const auto& list = pairs->value;
    // The list is flat: entries 0 and 1 form the first pair, 2 and 3 the second. An odd count such
    // as 5 would leave the last kind alone in its pair.
    if (list.Size() % 2 != 0)
    {
        reason = "field fields.skillPairs: " + std::to_string(list.Size()) + " ids are not whole pairs";
        return false;
    }
    // The table names kinds by text while the list gives numbers, so the names are turned into the
    // enum's values before the two are compared.
    std::set<int32_t> kinds;
    // Kept apart from the set: a table that exists but yields no kinds refuses all ids, while a
    // missing table leaves only the test for whole numbers.
    bool haveTable = false;
    if (!resourcesRoot.empty())
        if (std::ifstream in(resourcesRoot + "/Config/Skills.tsv", std::ios::binary); in)
        {
            haveTable = true;
            std::stringstream text;
            text << in.rdbuf();
            for (const TableLine& row : TableLines(text.str()))
                if (Game::SkillKind kind; !row.cells.empty() && Game::TryParseEnumName(row.cells[0], kind))
                    kinds.insert(static_cast<int32_t>(kind));
        }
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string place = "field fields.skillPairs[" + std::to_string(i) + "]: ";
        if (!list[i].IsInt())
        {
            reason = place + ValueText(list[i]) + " is not a skill kind";
            return false;
        }
        if (haveTable && !kinds.count(list[i].GetInt()))
        {
            reason = place + std::to_string(list[i].GetInt()) + " is not a skill of Config/Skills.tsv";
            return false;
        }
    }
    return true;
}

// The sprite names of sheets' text sources (Sheets/<sheet>.sheet.json), each read once a check.
using SheetNames = std::map<std::string, std::optional<std::set<std::string>>>;

// None when the sheet has no source.
const std::set<std::string>* SheetSpriteNames(const std::string& resourcesRoot, const std::string& sheet, SheetNames& read)
{
    // Looks in the cache first. An entry without names is kept as well, so a sheet that has no
    // source is not looked for again during the same check.
    auto found = read.find(sheet);
    if (found == read.end())
    {
        std::optional<std::set<std::string>> names;
        std::ifstream in(resourcesRoot + "/Sheets/" + sheet + ".sheet.json", std::ios::binary);
        if (in)
        {
            std::stringstream text;
            text << in.rdbuf();
            const std::string bytes = text.str();
            rapidjson::Document doc;
            doc.Parse(bytes.c_str(), bytes.size());
            // The file exists, so the entry gets a set even if its JSON turns out unusable. Such a
            // sheet counts as present but without sprites, and the message then speaks of the
            // sprite instead of the sheet.
            names.emplace();
            if (!doc.HasParseError() && doc.IsObject() && doc.HasMember("sprites") && doc["sprites"].IsArray())
                for (const rapidjson::Value& sprite : doc["sprites"].GetArray())
                    if (sprite.IsObject() && sprite.HasMember("name") && sprite["name"].IsString())
                        names->insert(sprite["name"].GetString());
        }
        // The names are moved into the map and found points at the new entry. A std::map does not
        // move its entries when others are added, so the pointer returned below stays good as long
        // as the map lives.
        found = read.emplace(sheet, std::move(names)).first;
    }
    return found->second ? &*found->second : nullptr;
}

// Empty when the sheet's source holds the sprite, else what is wrong.
std::string SpriteProblem(const std::string& resourcesRoot, const std::string& sheet, const std::string& sprite, SheetNames& read)
{
    // Returns text instead of a flag so that each caller can put its own place in front of it; the
    // cache comes from the caller and should live through the whole check.
    const std::set<std::string>* names = SheetSpriteNames(resourcesRoot, sheet, read);
    if (!names)
        return "'" + sheet + "' is no sheet of Sheets/ (no " + sheet + ".sheet.json)";
    if (!names->count(sprite))
        return "'" + sprite + "' is not a sprite of Sheets/" + sheet + ".sheet.json";
    return std::string();
}

// The icon cells of a table: (sheet cell or none with the sheet fixed, sprite cell, field name).
struct IconCells
{
    // An index from 0, or -1 when the table does not name a sheet and fixedSheet gives it.
    int sheetCell;   // -1: the fixed sheet
    // Read only with a negative sheetCell and must not be null then; the calls that give a sheet
    // cell pass null.
    const char* fixedSheet;
    size_t spriteCell;
    // Names the column in messages.
    const char* field;
};

// Takes any number of icon columns per row, each described by an IconCells, and shares one sheet
// cache among them. Without the resources folder nothing is checked, since all of its rules
// compare with sheet files.
bool CheckTableSprites(const std::string& bytes, const std::string& resourcesRoot, std::initializer_list<IconCells> icons, std::string& reason)
{
    if (resourcesRoot.empty())
        return true;
    SheetNames read;
    for (const TableLine& row : TableLines(bytes))
        for (const IconCells& icon : icons)
        {
            // Both cells are trimmed, and a row too short for either gives an empty text, which
            // counts as no icon.
            const std::string sprite = icon.spriteCell < row.cells.size() ? TrimmedCell(row.cells[icon.spriteCell]) : std::string();
            const std::string sheet = icon.sheetCell < 0 ? std::string(icon.fixedSheet)
                                      : static_cast<size_t>(icon.sheetCell) < row.cells.size() ? TrimmedCell(row.cells[static_cast<size_t>(icon.sheetCell)])
                                                                                                : std::string();
            // An icon needs both halves; either empty is no icon.
            if (sprite.empty() || sheet.empty())
                continue;
            const std::string problem = SpriteProblem(resourcesRoot, sheet, sprite, read);
            if (!problem.empty())
            {
                reason = CellPlace(row, icon.spriteCell) + " (" + icon.field + "): " + problem;
                return false;
            }
        }
    return true;
}

// An item table's visual keys (cell 11): "PART=KEY" entries split by ';', each part from 1 to 5
// once, each key a prefab under Visuals/ (the piece a character view hangs on its model).
bool CheckItemVisualKeys(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // The index from 0 of the cell that messages show as 11.
    constexpr size_t kCell = 10;
    for (const TableLine& row : TableLines(bytes))
    {
        const std::string cell = kCell < row.cells.size() ? TrimmedCell(row.cells[kCell]) : std::string();
        // Collected anew for each row: a part may recur in another item but not within one.
        std::vector<int> parts;
        size_t at = 0;
        // For "1=cap;3=blade" the first step takes the text up to the ';' as part 1 with the key
        // cap, the second the rest as part 3. Then at lies beyond the end and the loop stops.
        // Empty entries, such as after a closing ';', are skipped.
        while (!cell.empty() && at <= cell.size())
        {
            const size_t end = std::min(cell.find(';', at), cell.size());
            const std::string entry = TrimmedCell(cell.substr(at, end - at));
            at = end + 1;
            if (entry.empty())
                continue;
            const size_t eq = entry.find('=');
            const std::string number = eq == std::string::npos ? std::string() : TrimmedCell(entry.substr(0, eq));
            const std::string key = eq == std::string::npos ? std::string() : TrimmedCell(entry.substr(eq + 1));
            // One digit is demanded rather than a number in range, so "01" or "+1" is refused and
            // the part can be read as number[0] - '0'.
            const bool digits = number.size() == 1 && number[0] >= '1' && number[0] <= '5';
            const std::string place = CellPlace(row, kCell) + " (visuals)";
            if (!digits || key.empty())
            {
                reason = place + ": '" + entry + "' is no PART=KEY with a part from 1 to 5";
                return false;
            }
            if (std::find(parts.begin(), parts.end(), number[0] - '0') != parts.end())
            {
                reason = place + ": part " + number + " has two keys";
                return false;
            }
            parts.push_back(number[0] - '0');
            // The only rule here that needs the folder; the shape of the entries and repeated
            // parts are checked without it.
            if (!resourcesRoot.empty() && !std::filesystem::exists(resourcesRoot + "/Visuals/" + key + ".prefab.json"))
            {
                reason = place + ": no prefab Visuals/" + key + ".prefab.json for part " + number;
                return false;
            }
        }
    }
    return true;
}

// An item table's materials (cell 6): names split by ';', each a material under Items/ that a
// character view puts into its model's material slots; an empty entry is no material there.
bool CheckItemMaterials(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    constexpr size_t kCell = 5;
    for (const TableLine& row : TableLines(bytes))
    {
        const std::string cell = kCell < row.cells.size() ? TrimmedCell(row.cells[kCell]) : std::string();
        size_t at = 0;
        // The index counts empty entries too, because it stands for the model's material slot: in
        // "a;;b" the name b is entry 2 and slot 1 gets no material.
        for (int index = 0; !cell.empty() && at <= cell.size(); ++index)
        {
            const size_t end = std::min(cell.find(';', at), cell.size());
            const std::string name = TrimmedCell(cell.substr(at, end - at));
            at = end + 1;
            if (name.empty())
                continue;
            const std::string place = CellPlace(row, kCell) + " (resources)";
            // The name becomes part of a path below, so separators and ".." are refused before it
            // is used to look for a file.
            if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
            {
                reason = place + ": '" + name + "' is no material name (a name without folders)";
                return false;
            }
            if (!resourcesRoot.empty() && !std::filesystem::exists(resourcesRoot + "/Items/" + name + ".material"))
            {
                reason = place + ": no material Items/" + name + ".material for entry " + std::to_string(index);
                return false;
            }
        }
    }
    return true;
}

// Every object of a script data asset with a "Sheet" and a "Sprite" names a sprite of that sheet.
bool CheckAssetSprites(const rapidjson::Value& v, const std::string& path, const std::string& resourcesRoot, SheetNames& read, std::string& reason)
{
    // Walks the whole value and carries the path of the current place along, so the message can
    // give it as in "fields.cells[2].Icon.Sprite". All calls share one sheet cache.
    if (v.IsArray())
    {
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
            if (!CheckAssetSprites(v[i], path + "[" + std::to_string(i) + "]", resourcesRoot, read, reason))
                return false;
        return true;
    }
    if (!v.IsObject())
        return true;
    const auto sheet = v.FindMember("Sheet");
    const auto sprite = v.FindMember("Sprite");
    // An object with only one of the two members, or with an empty one, names no sprite and is not
    // refused; its other members are still walked below.
    if (sheet != v.MemberEnd() && sprite != v.MemberEnd() && sheet->value.IsString() && sprite->value.IsString() && sheet->value.GetStringLength() > 0 &&
        sprite->value.GetStringLength() > 0)
    {
        const std::string problem = SpriteProblem(resourcesRoot, sheet->value.GetString(), sprite->value.GetString(), read);
        if (!problem.empty())
        {
            reason = "field " + path + ".Sprite: " + problem;
            return false;
        }
    }
    // Goes on into all members, also of an object that named a sprite, since further pairs may lie
    // deeper. At the top the path is empty and the member's name stands without a dot.
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
        if (!CheckAssetSprites(m->value, path.empty() ? m->name.GetString() : path + "." + m->name.GetString(), resourcesRoot, read, reason))
            return false;
    return true;
}

// The effect table: each row names an effect (a perk type other than None, once), a
// description key of the language table, a flat flag and two finite factors; every
// perk of the perk table beside it has its row, or the screens describe it by nothing.
bool CheckEffectTable(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // Read once and used for all rows. Without a table a key must still be filled, but cannot be
    // looked up.
    const std::optional<rapidjson::Document> texts = ReadEnglishTexts(resourcesRoot);
    // What the perk table asks for; compared with the rows at the end. It stays empty without the
    // folder or the table, and the last rule then finds nothing missing.
    std::set<std::string> perks;
    if (!resourcesRoot.empty())
    {
        std::ifstream in(resourcesRoot + "/Config/Perks.tsv", std::ios::binary);
        if (in)
        {
            std::stringstream perksText;
            perksText << in.rdbuf();
            for (const TableLine& row : TableLines(perksText.str()))
                if (!row.cells.empty() && !TrimmedCell(row.cells[0]).empty())
                    perks.insert(TrimmedCell(row.cells[0]));
        }
    }
    // Effects by name, in the form after numbers were resolved, so that a row "X" and a row
    // holding the number of X count as the same effect.
    std::set<std::string> described;
    for (const TableLine& row : TableLines(bytes))
    {
        const auto cell = [&](size_t i) { return i < row.cells.size() ? TrimmedCell(row.cells[i]) : std::string(); };
        std::string effect = cell(0);
        if (!IsEnumMember(kPerkNames, effect) && IsWholeNumber(effect))
        {
            // A number is turned into the member's name. One that belongs to no member leaves the
            // text as it was, and the next test refuses it. The cell fits 32 bits, as
            // IsWholeNumber has shown.
            const int32_t number = static_cast<int32_t>(std::strtol(effect.c_str(), nullptr, 10));
            std::string named;
#define ORVAN_EFFECT_NUMBER(name, value) if (number == (value)) named = #name;
            GAME_PERK_TYPE(ORVAN_EFFECT_NUMBER)
#undef ORVAN_EFFECT_NUMBER
            if (!named.empty())
                effect = named;
        }
        if (!IsEnumMember(kPerkNames, effect) || effect == "None")
        {
            reason = CellPlace(row, 0) + " (effect): '" + cell(0) + "' is no member of " + kPerkNames.typeName + " other than None";
            return false;
        }
        // insert reports whether the name was new, which tests and records in one step.
        if (!described.insert(effect).second)
        {
            reason = CellPlace(row, 0) + " (effect): " + effect + " has a row above already";
            return false;
        }
        const std::string key = cell(1);
        if (key.empty() || (texts && !texts->HasMember(key.c_str())))
        {
            reason = CellPlace(row, 1) + " (description key): '" + key + "' is not a text of Localization/en.json";
            return false;
        }
        const std::string flat = cell(2);
        // An empty flag is accepted beside the two words; other spellings such as "TRUE" are not.
        if (flat != "true" && flat != "false" && !flat.empty())
        {
            reason = CellPlace(row, 2) + " (flat): '" + flat + "' is not true or false";
            return false;
        }
        for (size_t i : {size_t(3), size_t(4)})
        {
            const std::string factor = cell(i);
            // The bound lies just below the largest float. "1e39" is a finite double and passes
            // IsNumber, but would not survive as a float.
            if (!factor.empty() && (!IsNumber(factor) || std::fabs(std::strtod(factor.c_str(), nullptr)) > 3.4e38))
            {
                reason = CellPlace(row, i) + (i == 3 ? " (factor b): '" : " (factor c): '") + factor + "' is not a finite number a float holds";
                return false;
            }
        }
    }
    // Runs after all rows were read, as a perk's row may stand anywhere. The set is ordered, so
    // the first perk reported is the first by name.
    for (const std::string& perk : perks)
        if (!described.count(perk))
        {
            reason = "the perk " + perk + " of Config/Perks.tsv has no row: its description would be empty";
            return false;
        }
    return true;
}

// Coin contents (the content catalogue's type 0) are worth their item factor
// (Balance.ItemFactorByName), as is a pack's part for a companion already at the top level:
// every one of them needs a finite factor, else a grant naming it pays nothing.
bool CheckItemFactors(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    const auto balance = doc.FindMember("Balance");
    if (balance == doc.MemberEnd() || !balance->value.IsObject())
        return true;
    const auto factors = balance->value.FindMember("ItemFactorByName");
    // Tells a missing or misshapen table from one that lacks a row; only in the second case are
    // the coin contents asked for their factors.
    const bool table = factors != balance->value.MemberEnd() && factors->value.IsObject();
    // False without a table, which makes the companion loop below refuse its first companion in
    // that case.
    const auto has = [&](const std::string& id) {
        return table && factors->value.HasMember(id.c_str()) && factors->value[id.c_str()].IsNumber() &&
               std::isfinite(factors->value[id.c_str()].GetDouble());
    };
    // (A configuration with no table at all is the companions' concern below.)
    for (const Game::ContentDefinition& d : Game::RewardBuilder::Definitions())
        if (table && d.Type == 0 && !has(d.Id))
        {
            reason = "Balance.ItemFactorByName: no factor for the coin content " + d.Id + ", by which its coins are worked out";
            return false;
        }
    if (resourcesRoot.empty())
        return true;
    std::ifstream in(resourcesRoot + "/Config/Companions.tsv", std::ios::binary);
    if (!in)
        return true;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        // The id is the text before the first tab, or the whole line when there is none.
        const std::string id = line.substr(0, line.find('\t'));
        if (id.empty())
            continue;
        if (!has(id))
        {
            reason = "Balance.ItemFactorByName: no factor for the companion " + id +
                     " (Config/Companions.tsv), by which a pack's part pays in coins once it is at the top level";
            return false;
        }
    }
    return true;
}

// A resource file's bytes; empty when there is no such file.
std::string ReadDropSourceFile(const std::string& resourcesRoot, const std::string& relative)
{
    // A missing file and an empty one look the same to the caller: both give no rows.
    std::ifstream in(resourcesRoot + "/" + relative, std::ios::binary);
    std::stringstream text;
    if (in)
        text << in.rdbuf();
    return text.str();
}

// What the drop check reads beside the configuration: the listed kinds (Config/Kinds.tsv, categories
// Item, Gear and Collectible), the item catalogue's ids and the group kinds its items fill
// (Config/Items1-3.tsv), and the character prototypes' ids (the two tables and Prototypes/).
struct DropSources
{
    // Content kinds by their enum value; a kind in this set is drawn from the item catalogue and
    // not from a table of its own.
    std::set<int32_t> listed;
    // The values of the group kinds that at least one item of the catalogue belongs to.
    std::set<int32_t> groups;
    // First cells of the item tables.
    std::set<std::string> items;
    // Ids from two tables and from the files under Prototypes/ in one set, as a drop entry may
    // name any of them.
    std::set<std::string> prototypes;
};

// Collects everything once, so the drop check can judge its entries by lookups alone. Files that
// are missing or rows that do not parse add nothing, and an entry that relies on them is refused
// later as unknown.
DropSources ReadDropSources(const std::string& resourcesRoot)
{
    DropSources sources;
    for (const TableLine& row : TableLines(ReadDropSourceFile(resourcesRoot, "Config/Kinds.tsv")))
    {
        Game::ContentKind kind{};
        Game::KindCategory category{};
        // A row counts only if both its kind and its category can be read and the category is one
        // of the three drawn from the catalogue.
        if (row.cells.size() > 1 && Game::TryParseEnumName(row.cells[0], kind) && Game::TryParseEnumName(row.cells[1], category) &&
            (category == Game::KindCategory::Item || category == Game::KindCategory::Gear || category == Game::KindCategory::Collectible))
            sources.listed.insert(static_cast<int32_t>(kind));
    }
    const std::vector<int32_t>& groupKinds = Game::ItemTables::GroupKinds();
    // The game gives the table paths without their suffix, so it is added here.
    for (const char* table : Game::Inventory::kTablePaths)
        for (const TableLine& row : TableLines(ReadDropSourceFile(resourcesRoot, std::string(table) + ".tsv")))
        {
            if (row.cells.empty() || row.cells[0].empty())
                continue;
            sources.items.insert(row.cells[0]);
            Game::ItemGroupKind group{};
            // The item's id was recorded before this test: an item without a group the game lists
            // can still be granted by name, but does not fill a group.
            if (row.cells.size() > 8 && Game::TryParseEnumName(row.cells[8], group) &&
                std::find(groupKinds.begin(), groupKinds.end(), static_cast<int32_t>(group)) != groupKinds.end())
                sources.groups.insert(static_cast<int32_t>(group));
        }
    for (const char* table : {"Config/Characters.tsv", "Config/Companions.tsv"})
        for (const TableLine& row : TableLines(ReadDropSourceFile(resourcesRoot, table)))
            if (!row.cells.empty() && !row.cells[0].empty())
                sources.prototypes.insert(row.cells[0]);
    // Given an error code, the iterator is empty when there is no such folder instead of throwing.
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(resourcesRoot + "/Prototypes", error))
    {
        if (file.path().extension() != ".json")
            continue;
        const std::string bytes = ReadDropSourceFile(resourcesRoot, "Prototypes/" + file.path().filename().string());
        rapidjson::Document doc;
        doc.Parse(bytes.c_str(), bytes.size());
        // The id inside the file counts, not the file's name.
        if (!doc.HasParseError() && doc.IsObject() && doc.HasMember("Id") && doc["Id"].IsString())
            sources.prototypes.insert(doc["Id"].GetString());
    }
    return sources;
}

// What the layout sets, the floor clear's table and the kill table drop, and the content the console
// words drop (Energy, Ticket): each entry a content kind. A listed kind is drawn from the item
// catalogue's group of its number, so the catalogue must fill one; any other kind needs its table in
// TablesByKind, each entry a content definition, an item of the catalogue or a character prototype.
// Otherwise the drop fails while the game runs (a missing key).
bool CheckAreaLayoutDrops(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // Works in two parts. First the names in the fixed tables are turned into kinds, which needs
    // nothing but this file; then each kind is followed to its source, which needs the resources
    // folder.
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("AreaLayouts") || !doc["AreaLayouts"].IsObject())
        return true;
    const rapidjson::Value& layouts = doc["AreaLayouts"];
    // Gives null for a table of another shape, which the loops below treat as a table without
    // entries.
    const auto entriesOf = [](const rapidjson::Value& table) -> const rapidjson::Value* {
        return table.IsObject() && table.HasMember("Entries") && table["Entries"].IsArray() ? &table["Entries"] : nullptr;
    };
    // An entry without a usable name gives an empty text, which is no kind and no id and is
    // therefore refused by the rules that follow.
    const auto nameOf = [](const rapidjson::Value& entry) {
        return entry.IsObject() && entry.HasMember("Name") && entry["Name"].IsString() ? std::string(entry["Name"].GetString()) : std::string();
    };
    // Each kind with the field that first reaches it.
    std::vector<std::pair<int32_t, std::string>> kinds{{static_cast<int32_t>(Game::ContentKind::Energy), "the console's energy drop"},
                                                       {static_cast<int32_t>(Game::ContentKind::Ticket), "the console's ticket drop"}};
    for (const char* set : {"IndexedTable1", "IndexedTable2", "IndexedTable3", "SpecialTable1", "RunTable"})
    {
        const auto table = layouts.FindMember(set);
        const rapidjson::Value* entries = table == layouts.MemberEnd() ? nullptr : entriesOf(table->value);
        // The test of entries comes first in the condition, so a missing table ends the loop
        // before its size is asked for.
        for (rapidjson::SizeType i = 0; entries && i < entries->Size(); ++i)
        {
            const std::string field = std::string("AreaLayouts.") + set + ".Entries[" + std::to_string(i) + "].Name";
            const std::string name = nameOf((*entries)[i]);
            int32_t kind = 0;
            Game::ContentKind named{};
            // The enum's name is tried first and a plain number second. The number can go through
            // std::stoi because IsWholeNumber has shown that it fits 32 bits.
            if (Game::TryParseEnumName(name, named))
                kind = static_cast<int32_t>(named);
            else if (!IsWholeNumber(name))
            {
                reason = field + ": '" + name + "' is no content kind";
                return false;
            }
            else
                kind = std::stoi(name);
            // A kind that several tables drop is entered several times; the repeated lookups find
            // the same result, and the first field that fails is the one named.
            kinds.emplace_back(kind, field);
        }
    }
    if (resourcesRoot.empty())
        return true;
    const DropSources sources = ReadDropSources(resourcesRoot);
    const auto byKind = layouts.FindMember("TablesByKind");
    for (const auto& [kind, field] : kinds)
    {
        const std::string kindName = Game::EnumText(static_cast<Game::ContentKind>(kind));
        if (sources.listed.count(kind))
        {
            // Being listed is not enough: the draw takes the group whose number equals the kind's
            // value, and an empty group gives it nothing to choose from.
            if (!sources.groups.count(kind))
            {
                reason = field + ": " + kindName + " is a listed kind (Config/Kinds.tsv), drawn from the item catalogue's group of kind " +
                         std::to_string(kind) + ", and no item of Config/Items1-3.tsv is in such a group";
                return false;
            }
            // A listed kind is done here; the table rules below concern the other kinds only.
            continue;
        }
        const std::string tableField = "AreaLayouts.TablesByKind." + kindName;
        // Stays null when TablesByKind is missing, has no member of the kind's name or holds one
        // without a list of entries; all of these end in the same message.
        const rapidjson::Value* entries = nullptr;
        if (byKind != layouts.MemberEnd() && byKind->value.IsObject())
            if (const auto table = byKind->value.FindMember(kindName.c_str()); table != byKind->value.MemberEnd())
                entries = entriesOf(table->value);
        if (!entries)
        {
            reason = tableField + ": no table for the content kind " + kindName + ", which " + field + " drops";
            return false;
        }
        for (rapidjson::SizeType i = 0; i < entries->Size(); ++i)
        {
            const std::string name = nameOf((*entries)[i]);
            // One source is enough: a content definition, an item or a prototype.
            if (!Game::RewardBuilder::IsDefinitionId(name) && !sources.items.count(name) && !sources.prototypes.count(name))
            {
                reason = tableField + ".Entries[" + std::to_string(i) + "].Name: '" + name +
                         "' is no content definition, item of the catalogue or character prototype, so nothing is granted";
                return false;
            }
        }
    }
    return true;
}

// The highest level a player reaches: the balance's PlayerLevelCap in the sample balance beside the
// table (at its top or under one section), else the member's own default.
int32_t ReadPlayerLevelCap(const std::string& resourcesRoot, bool& stored)
{
    // A default-constructed balance yields the member's built-in value, so the fallback follows
    // the game's code.
    const int32_t cap = Game::BalanceConfig().PlayerLevelCap;
    stored = false;
    if (resourcesRoot.empty())
        return cap;
    std::ifstream in(resourcesRoot + "/Config/GameConfig9.json", std::ios::binary);
    if (!in)
        return cap;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return cap;
    const rapidjson::Value* found = nullptr;
    // The top level wins over the sections, and among the sections the first one that has the
    // member.
    if (const auto m = doc.FindMember("PlayerLevelCap"); m != doc.MemberEnd())
        found = &m->value;
    for (auto it = doc.MemberBegin(); !found && it != doc.MemberEnd(); ++it)
        if (it->value.IsObject())
            if (const auto m = it->value.FindMember("PlayerLevelCap"); m != it->value.MemberEnd())
                found = &m->value;
    // A cap that is no whole number is the balance check's to refuse.
    stored = found && found->IsInt();
    // A cap found but not whole yields the default with stored false, so messages do not claim it
    // came from the file.
    return stored ? found->GetInt() : cap;
}

// Config/LevelThresholds: one row a level from 1 in order, thresholds rising, up to the highest level a
// player reaches, so every level's reward has its row.
bool CheckLevelThresholds(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // The level and threshold of the row before. Starting at 0 makes the first row answer to the
    // same rules as the others: it must be level 1 with a threshold above 0.
    int32_t level = 0;
    double threshold = 0;
    // The threshold as it was written, for the message; printing the double could show other
    // digits than the file has.
    std::string thresholdText = "0";
    for (const TableLine& row : TableLines(bytes))
    {
        if (row.cells.empty() || row.cells[0].empty())
            continue;
        const auto cell = [&row](size_t i) { return i < row.cells.size() ? row.cells[i] : std::string(); };
        const auto refuse = [&](size_t at, const char* field, const std::string& why) {
            reason = CellPlace(row, at) + " (" + field + "): '" + cell(at) + "' " + why;
            return false;
        };
        // After level 2 only 3 is accepted, so a gap, a repeated level and a wrong order all fail
        // the same test. The sum is made in 64 bits and cannot overflow.
        if (!IsWholeNumber(cell(0)) || std::stoll(cell(0)) != static_cast<long long>(level) + 1)
            return refuse(0, "level", "is not level " + std::to_string(level + 1) + ", the one after the row before");
        // The threshold must be greater than the one before, not equal: 100 then 100 is refused.
        if (!IsNumber(cell(1)) || std::stod(cell(1)) <= threshold)
            return refuse(1, "threshold", "is not a number above the row before's " + thresholdText);
        if (!IsWholeNumber(cell(2)))
            return refuse(2, "value", "is not a whole number");
        level = std::stoi(cell(0));
        threshold = std::stod(cell(1));
        thresholdText = cell(1);
    }
    bool stored = false;
    const int32_t cap = ReadPlayerLevelCap(resourcesRoot, stored);
    // A table longer than the cap passes. One without any row ends at level 0 and is refused for
    // any cap above 0.
    if (level < cap)
    {
        reason = "the table ends at level " + std::to_string(level) + ", short of the balance's PlayerLevelCap " + std::to_string(cap) +
                 (stored ? " (Config/GameConfig9.json)" : " (its default)") + ": the levels above it would pay no level reward";
        return false;
    }
    return true;
}

// Config/WeekdayBonuses: each weekday flag true or empty, each multiplier empty (1) or a number above 0 that a
// float holds; the floor map shows the day's multipliers as they are.
bool CheckWeekdayBonuses(const std::string& bytes, std::string& reason)
{
    // Doubles as the number of columns to check and as their names in messages. Index 0 is the
    // row's key, 1 to 7 are the weekdays and 8 to 10 the multipliers.
    static constexpr const char* kFields[] = {"key", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
                                              "multiplier A", "multiplier B", "multiplier C"};
    for (const TableLine& row : TableLines(bytes))
    {
        if (row.cells.empty() || row.cells[0].empty())
            continue;
        for (size_t at = 1; at < std::size(kFields); ++at)
        {
            const std::string cell = at < row.cells.size() ? row.cells[at] : std::string();
            if (cell.empty())
                continue;
            // Lower-cased for the comparison only, so "TRUE" and "True" pass; the message shows
            // the cell as written.
            std::string lower = cell;
            // The characters go through unsigned char because tolower is undefined for negative
            // values other than EOF.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            // IsNumber stands before std::stod, which would throw on a text that is no number. The
            // cast catches a value such as 1e39, which a double holds and a float does not.
            const bool ok = at <= 7 ? lower == "true"
                                    : IsNumber(cell) && std::stod(cell) > 0 && std::isfinite(static_cast<float>(std::stod(cell)));
            if (!ok)
            {
                reason = CellPlace(row, at) + " (" + kFields[at] + "): '" + cell + "' " + (at <= 7 ? "is not true or empty" : "is not a number above 0 (empty: 1)");
                return false;
            }
        }
    }
    return true;
}

// The shop's settings: the types here, the values by the rule the game reads them by.
// The deal pool's ids of the sample balance beside the shop settings; none without it.
std::optional<std::set<std::string>> ReadDealPoolKeys(const std::string& resourcesRoot)
{
    // None means that there is no readable balance and keys cannot be judged; an empty set means
    // that there is a balance without deals, in which no key is known. CheckShopOffers treats the
    // two differently.
    if (resourcesRoot.empty())
        return std::nullopt;
    std::ifstream in(resourcesRoot + "/Config/GameConfig9.json", std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return std::nullopt;
    // The balance may sit at the top or under one section object.
    const rapidjson::Value* pool = nullptr;
    if (const auto m = doc.FindMember("DealPool"); m != doc.MemberEnd())
        pool = &m->value;
    // The condition on pool ends the search at the first section that has the member.
    for (auto it = doc.MemberBegin(); !pool && it != doc.MemberEnd(); ++it)
        if (it->value.IsObject())
            if (const auto m = it->value.FindMember("DealPool"); m != it->value.MemberEnd())
                pool = &m->value;
    std::set<std::string> keys;
    if (pool && pool->IsArray())
        for (const rapidjson::Value& offer : pool->GetArray())
            if (offer.IsObject())
                if (const auto id = offer.FindMember("id"); id != offer.MemberEnd() && id->value.IsString())
                    keys.insert(id->value.GetString());
    return keys;
}

bool CheckShopOffers(const rapidjson::Document& doc, const std::string& resourcesRoot, std::string& reason)
{
    const auto o = doc.FindMember("offers");
    if (o == doc.MemberEnd())
        return true;
    if (!o->value.IsObject())
    {
        reason = "offers is " + ValueText(o->value) + ", not an object";
        return false;
    }
    const rapidjson::Value& offers = o->value;
    // Collects the fields as the game's rule wants them. Types are checked here, one field at a
    // time; the values are judged together at the end.
    Game::ShopSettingsRules::OfferValues values;
    // Gives the fallback for a missing field and refuses one of another type. The fallback matters
    // because the rule judges the whole set: a file that sets one price is judged together with
    // the defaults of the other two.
    const auto whole = [&](const char* field, int64_t fallback, int64_t& out) {
        const auto m = offers.FindMember(field);
        out = fallback;
        if (m == offers.MemberEnd())
            return true;
        if (!m->value.IsInt64())
        {
            reason = std::string("offers.") + field + " is " + ValueText(m->value) + ", not a whole number";
            return false;
        }
        out = m->value.GetInt64();
        return true;
    };
    const char* priceFields[3] = {"firstSlotPrice", "secondSlotPrice", "thirdSlotPrice"};
    const char* limitFields[3] = {"firstSlotLimit", "secondSlotLimit", "thirdSlotLimit"};
    const int64_t priceDefaults[3] = {50, 100, 150};
    // Prices and limits are appended in step, so index j means the same slot in both lists.
    for (size_t j = 0; j < 3; ++j)
    {
        int64_t price = 0, limit = 0;
        if (!whole(priceFields[j], priceDefaults[j], price) || !whole(limitFields[j], 1, limit))
            return false;
        values.slotPrices.push_back(price);
        values.slotLimits.push_back(limit);
    }
    if (!whole("shownSlots", 3, values.shownSlots))
        return false;
    if (const auto m = offers.FindMember("catalogUnitPrice"); m != offers.MemberEnd())
    {
        if (!m->value.IsNumber())
        {
            reason = "offers.catalogUnitPrice is " + ValueText(m->value) + ", not a number";
            return false;
        }
        values.catalogUnitPrice = m->value.GetDouble();
    }
    if (const auto t = offers.FindMember("priceTable"); t != offers.MemberEnd())
    {
        if (!t->value.IsArray())
        {
            reason = "offers.priceTable is " + ValueText(t->value) + ", not a list";
            return false;
        }
        for (rapidjson::SizeType j = 0; j < t->value.Size(); ++j)
        {
            const rapidjson::Value& row = t->value[j];
            const std::string at = "offers.priceTable[" + std::to_string(j) + "]";
            const auto key = row.IsObject() ? row.FindMember("key") : row.MemberEnd();
            const auto price = row.IsObject() ? row.FindMember("price") : row.MemberEnd();
            if (!row.IsObject() || key == row.MemberEnd() || !key->value.IsString() || price == row.MemberEnd() || !price->value.IsNumber())
            {
                reason = at + " is " + ValueText(row) + ", not a key and a price";
                return false;
            }
            Game::ShopSettingsRules::OfferValues::Row r;
            r.key = key->value.GetString();
            r.price = price->value.GetDouble();
            // The two optional numbers of a row; a missing one keeps the value the row was made
            // with.
            for (const auto& [field, target] : {std::pair<const char*, int64_t*>{"maximum", &r.maximum}, {"base", &r.base}})
            {
                const auto m = row.FindMember(field);
                if (m == row.MemberEnd())
                    continue;
                if (!m->value.IsInt64())
                {
                    reason = at + "." + field + " is " + ValueText(m->value) + ", not a whole number";
                    return false;
                }
                *target = m->value.GetInt64();
            }
            values.priceTable.push_back(r);
        }
    }
    const std::optional<std::set<std::string>> pool = ReadDealPoolKeys(resourcesRoot);
    // Left empty when there is no balance to look in, which tells the rule that slot keys cannot
    // be checked.
    std::function<bool(const std::string&)> isSlotKey;
    if (pool)
        isSlotKey = [&pool](const std::string& key) { return pool->count(key) != 0; };
    // The rule answers with a text, empty for no problem, which serves directly as the reason.
    reason = Game::ShopSettingsRules::OfferProblem(values, isSlotKey);
    return reason.empty();
}

// Checks the milestones and the unlock floor first, then the optional sections quickStart, restart
// and exchange, and the offers last. In each part the types are checked here and the values then
// go to a rule in ShopSettingsRules. Members that are left out take the defaults written beside
// them, so a rule sees a complete set.
bool CheckShopSettings(const std::string& bytes, std::string& reason, const std::string& resourcesRoot)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // Names the field by the path it is given, so it serves top-level members and list entries
    // alike.
    const auto integer = [&](const rapidjson::Value& v, const std::string& field, int64_t& out) {
        if (!v.IsInt64())
        {
            reason = field + " is " + ValueText(v) + ", not a whole number";
            return false;
        }
        out = v.GetInt64();
        return true;
    };
    // A missing list leaves out empty and is no error here; what an empty list means is left to
    // the rule.
    const auto list = [&](const char* field, std::vector<int64_t>& out) {
        const auto m = doc.FindMember(field);
        if (m == doc.MemberEnd())
            return true;
        if (!m->value.IsArray())
        {
            reason = std::string(field) + " is " + ValueText(m->value) + ", not a list";
            return false;
        }
        for (rapidjson::SizeType j = 0; j < m->value.Size(); ++j)
        {
            int64_t v = 0;
            if (!integer(m->value[j], std::string(field) + "[" + std::to_string(j) + "]", v))
                return false;
            out.push_back(v);
        }
        return true;
    };
    std::vector<std::pair<int64_t, double>> table;
    const auto t = doc.FindMember("milestoneTable");
    if (t != doc.MemberEnd())
    {
        if (!t->value.IsArray())
        {
            reason = "milestoneTable is " + ValueText(t->value) + ", not a list";
            return false;
        }
        for (rapidjson::SizeType j = 0; j < t->value.Size(); ++j)
        {
            const rapidjson::Value& row = t->value[j];
            const std::string at = "milestoneTable[" + std::to_string(j) + "]";
            const auto floor = row.IsObject() ? row.FindMember("floor") : row.MemberEnd();
            const auto value = row.IsObject() ? row.FindMember("value") : row.MemberEnd();
            if (!row.IsObject() || floor == row.MemberEnd() || value == row.MemberEnd() || !value->value.IsNumber())
            {
                reason = at + " is " + ValueText(row) + ", not a floor and a value";
                return false;
            }
            int64_t f = 0;
            if (!integer(floor->value, at + ".floor", f))
                return false;
            table.emplace_back(f, value->value.GetDouble());
        }
    }
    std::vector<int64_t> starts, intervals;
    if (!list("milestoneStarts", starts) || !list("milestoneIntervals", intervals))
        return false;
    // The value judged when the file does not set the floor.
    int64_t unlock = 5;
    const auto u = doc.FindMember("restartUnlockFloor");
    if (u != doc.MemberEnd() && !integer(u->value, "restartUnlockFloor", unlock))
        return false;
    // All four are judged together, so none of them reaches the rule before the others have been
    // read.
    reason = Game::ShopSettingsRules::Problem(table, starts, intervals, unlock);
    if (!reason.empty())
        return false;
    if (const auto q = doc.FindMember("quickStart"); q != doc.MemberEnd())
    {
        if (!q->value.IsObject())
        {
            reason = "quickStart is " + ValueText(q->value) + ", not an object";
            return false;
        }
        // The defaults stand in for a missing price: a file that sets only priceOne is judged
        // against 90 for priceAll.
        double prices[2] = {20, 90};
        const char* priceFields[2] = {"priceOne", "priceAll"};
        for (size_t j = 0; j < 2; ++j)
            if (const auto m = q->value.FindMember(priceFields[j]); m != q->value.MemberEnd())
            {
                if (!m->value.IsNumber())
                {
                    reason = std::string("quickStart.") + priceFields[j] + " is " + ValueText(m->value) + ", not a number";
                    return false;
                }
                prices[j] = m->value.GetDouble();
            }
        int64_t units = 5;
        if (const auto m = q->value.FindMember("units"); m != q->value.MemberEnd() && !integer(m->value, "quickStart.units", units))
            return false;
        reason = Game::ShopSettingsRules::QuickStartProblem(prices[0], prices[1], units);
        if (!reason.empty())
            return false;
    }
    if (const auto r = doc.FindMember("restart"); r != doc.MemberEnd())
    {
        if (!r->value.IsObject())
        {
            reason = "restart is " + ValueText(r->value) + ", not an object";
            return false;
        }
        int64_t cost = 50, minFloor = 10, step = 5;
        double factor = 0.5;
        // Pairs each field with the variable that holds its default, so a member that is present
        // overwrites it and a missing one leaves it.
        const std::pair<const char*, int64_t*> whole[] = {{"cost", &cost}, {"paidMinFloor", &minFloor}, {"paidStep", &step}};
        for (const auto& [field, out] : whole)
            if (const auto m = r->value.FindMember(field); m != r->value.MemberEnd() && !integer(m->value, std::string("restart.") + field, *out))
                return false;
        if (const auto m = r->value.FindMember("paidFactor"); m != r->value.MemberEnd())
        {
            if (!m->value.IsNumber())
            {
                reason = "restart.paidFactor is " + ValueText(m->value) + ", not a number";
                return false;
            }
            factor = m->value.GetDouble();
        }
        reason = Game::ShopSettingsRules::RestartProblem(cost, minFloor, factor, step);
        if (!reason.empty())
            return false;
    }
    if (const auto x = doc.FindMember("exchange"); x != doc.MemberEnd())
    {
        if (!x->value.IsObject())
        {
            reason = "exchange is " + ValueText(x->value) + ", not an object";
            return false;
        }
        int64_t claims = 3;
        if (const auto m = x->value.FindMember("claims"); m != x->value.MemberEnd() && !integer(m->value, "exchange.claims", claims))
            return false;
        double value = 25;
        if (const auto m = x->value.FindMember("value"); m != x->value.MemberEnd())
        {
            if (!m->value.IsNumber())
            {
                reason = "exchange.value is " + ValueText(m->value) + ", not a number";
                return false;
            }
            value = m->value.GetDouble();
        }
        reason = Game::ShopSettingsRules::ExchangeProblem(claims, value);
        if (!reason.empty())
            return false;
    }
    // The offers come last, with the parsed document handed on, so the text is not parsed a second
    // time.
    return CheckShopOffers(doc, resourcesRoot, reason);
}
} // namespace

namespace
{
bool IsWebAddress(const std::string& text)
{
    const std::string rest = StartsWith(text, "https://") ? text.substr(8) : StartsWith(text, "http://") ? text.substr(7) : std::string();
    if (rest.empty() || rest[0] == '/' || rest[0] == ':')
        return false;
    // Goes over the whole address: blanks, control characters, quotes and backslashes are refused.
    // The cast keeps bytes above 127 from counting as negative and falling under the limit.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\')
            return false;
    return true;
}

// Every address an absolute http(s) URL, every environment named once.
bool CheckServiceSettings(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // Shared by all plain addresses of this file; the field's path goes into the message.
    auto address = [&](const rapidjson::Value& v, const std::string& field) {
        if (!v.IsString() || !IsWebAddress(std::string(v.GetString(), v.GetStringLength())))
        {
            reason = field + " is " + ValueText(v) + ", not an absolute http(s) address";
            return false;
        }
        return true;
    };
    const auto live = doc.FindMember("LiveApiUrl");
    if (live != doc.MemberEnd() && !address(live->value, "LiveApiUrl"))
        return false;
    // One set for the default environment and the listed ones, so a listed environment cannot
    // repeat the default's name.
    std::set<std::string> names;
    auto environment = [&](const rapidjson::Value& e, const std::string& field) {
        if (!e.IsObject())
        {
            reason = field + " is " + ValueText(e) + ", not an environment";
            return false;
        }
        const auto name = e.FindMember("Name");
        const std::string text = name != e.MemberEnd() && name->value.IsString() ? name->value.GetString() : std::string();
        if (text.empty())
        {
            reason = field + ".Name is empty";
            return false;
        }
        if (!names.insert(text).second)
        {
            reason = field + ".Name " + text + " is named twice";
            return false;
        }
        const auto url = e.FindMember("ApiUrl");
        // An environment may do without an address, but one that is given must be absolute.
        return url == e.MemberEnd() || address(url->value, field + ".ApiUrl");
    };
    const auto def = doc.FindMember("DefaultEnvironment");
    if (def != doc.MemberEnd() && !environment(def->value, "DefaultEnvironment"))
        return false;
    const auto table = doc.FindMember("Environments");
    if (table != doc.MemberEnd() && table->value.IsArray())
        for (rapidjson::SizeType i = 0; i < table->value.Size(); ++i)
            if (!environment(table->value[i], "Environments[" + std::to_string(i) + "]"))
                return false;
    const auto hosts = doc.FindMember("MessageHosts");
    // The live host, then the testing one (the live one serves both when alone).
    if (hosts != doc.MemberEnd() && (!hosts->value.IsArray() || hosts->value.Size() > 2))
    {
        reason = "MessageHosts is " + ValueText(hosts->value) + ", not a list of the live and the testing host";
        return false;
    }
    if (hosts != doc.MemberEnd())
        for (rapidjson::SizeType i = 0; i < hosts->value.Size(); ++i)
            if (!address(hosts->value[i], "MessageHosts[" + std::to_string(i) + "]"))
                return false;
    // The message service's own addresses: both bases and the game path, or none of them.
    const auto messages = doc.FindMember("GameServer");
    if (messages != doc.MemberEnd())
    {
        if (!messages->value.IsObject())
        {
            reason = "GameServer is " + ValueText(messages->value) + ", not the message service's addresses";
            return false;
        }
        // Present means complete: once GameServer is there, all three fields are required.
        for (const char* name : {"LiveBaseUrl", "TestBaseUrl", "GamePath"})
        {
            const auto field = messages->value.FindMember(name);
            if (field == messages->value.MemberEnd())
            {
                reason = std::string("GameServer.") + name + " is missing";
                return false;
            }
            // The value is not repeated: a refused address may carry a password.
            const std::string text = field->value.IsString() ? std::string(field->value.GetString(), field->value.GetStringLength()) : std::string();
            // The type is tested first; then the path and the two bases go to different rules.
            // Comparing through string_view compares the characters, where comparing the pointers
            // would not.
            const std::string problem = !field->value.IsString() ? std::string("not a text")
                                        : std::string_view(name) == "GamePath" ? Game::App::MessageServiceRules::GamePathProblem(text)
                                                                               : Game::App::MessageServiceRules::BaseUrlProblem(text);
            if (!problem.empty())
            {
                reason = std::string("GameServer.") + name + " is " + problem;
                return false;
            }
        }
    }
    // The ad mediation's keys: 1 to 64 letters, digits, '-', '_' or '.'.
    for (const char* name : {"VideoLiveKey", "VideoTestKey"})
    {
        const auto key = doc.FindMember(name);
        if (key == doc.MemberEnd())
            continue;
        const std::string text = key->value.IsString() ? std::string(key->value.GetString(), key->value.GetStringLength()) : std::string();
        // The length is tested apart from the characters, as the loop below accepts an empty text.
        bool good = key->value.IsString() && !text.empty() && text.size() <= 64;
        for (char c : text)
            good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.');
        if (!good)
        {
            reason = std::string(name) + " is " + ValueText(key->value) + ", not a key of 1 to 64 letters, digits, '-', '_' or '.'";
            return false;
        }
    }
    // A route below the API base: letters, digits, '-', '_' and inner slashes, never '..'.
    const auto events = doc.FindMember("EventsRoute");
    if (events != doc.MemberEnd())
    {
        const std::string route = events->value.IsString() ? std::string(events->value.GetString(), events->value.GetStringLength()) : std::string();
        // A leading slash and ".." are refused here, since the character test below allows slashes
        // and has no dot among its characters.
        bool good = events->value.IsString() && !route.empty() && route.front() != '/' && route.find("..") == std::string::npos;
        for (char c : route)
            good = good && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '/');
        if (!good)
        {
            reason = "EventsRoute is " + ValueText(events->value) + ", not a route below the API address";
            return false;
        }
    }
    return true;
}

// Every store product named once and granting a whole, finite amount of something.
bool CheckStoreCatalogue(const std::string& bytes, std::string& reason)
{
    // An id must be new and the sum of its gems and coins above 0. One of the two amounts may be
    // missing or 0: 500 coins alone are enough.
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    const auto products = doc.FindMember("Products");
    if (products == doc.MemberEnd() || !products->value.IsArray())
    {
        reason = "Products is not a list of products";
        return false;
    }
    std::set<std::string> ids;
    for (rapidjson::SizeType i = 0; i < products->value.Size(); ++i)
    {
        const rapidjson::Value& p = products->value[i];
        const std::string field = "Products[" + std::to_string(i) + "]";
        const auto id = p.IsObject() ? p.FindMember("Id") : p.MemberEnd();
        if (!p.IsObject() || id == p.MemberEnd() || !id->value.IsString() || id->value.GetStringLength() == 0)
        {
            reason = field + ".Id is missing or empty";
            return false;
        }
        if (!ids.insert(id->value.GetString()).second)
        {
            reason = field + ".Id " + std::string(id->value.GetString()) + " is named twice";
            return false;
        }
        double total = 0;
        for (const char* amount : {"Gems", "Coins"})
        {
            const auto v = p.FindMember(amount);
            if (v == p.MemberEnd())
                continue;
            // A value equal to its own floor is whole: 99.5 differs from 99 and is refused, while
            // 100.0 passes although it is written with a fraction.
            if (!v->value.IsNumber() || !std::isfinite(v->value.GetDouble()) || v->value.GetDouble() < 0 || v->value.GetDouble() > 1e9 ||
                v->value.GetDouble() != std::floor(v->value.GetDouble()))
            {
                reason = field + "." + amount + " is " + ValueText(v->value) + ", not a whole amount from 0 to 1000000000";
                return false;
            }
            total += v->value.GetDouble();
        }
        if (total <= 0)
        {
            reason = field + " grants nothing";
            return false;
        }
    }
    return true;
}

// The notification manager's settings: a token encoding it knows (0 Base64, 1 hex), a bool for push, named profiles.
bool CheckNotificationSettings(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    const auto encoding = doc.FindMember("PushTokenEncoding");
    // IsInt is asked before the value is read, so a text or a fraction is refused without calling
    // the wrong getter.
    if (encoding != doc.MemberEnd() && !(encoding->value.IsInt() && (encoding->value.GetInt() == 0 || encoding->value.GetInt() == 1)))
    {
        reason = "PushTokenEncoding is " + ValueText(encoding->value) + ", not 0 (Base64) or 1 (hexadecimal)";
        return false;
    }
    const auto push = doc.FindMember("PushNotificationsAllowed");
    if (push != doc.MemberEnd() && !push->value.IsBool())
    {
        reason = "PushNotificationsAllowed is " + ValueText(push->value) + ", not true or false";
        return false;
    }
    const auto profiles = doc.FindMember("Profiles");
    if (profiles != doc.MemberEnd())
    {
        if (!profiles->value.IsArray())
        {
            reason = "Profiles is not a list of profiles";
            return false;
        }
        for (rapidjson::SizeType i = 0; i < profiles->value.Size(); ++i)
        {
            const rapidjson::Value& p = profiles->value[i];
            const auto name = p.IsObject() ? p.FindMember("Name") : p.MemberEnd();
            if (!p.IsObject() || name == p.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0)
            {
                reason = "Profiles[" + std::to_string(i) + "].Name is missing or empty";
                return false;
            }
        }
    }
    return true;
}

// One word a line, no empty line and no carriage return.
bool CheckWordList(const std::string& bytes, std::string& reason)
{
    // The number of the line in work, from 1, moved on by the loop head together with start.
    size_t line = 1;
    for (size_t start = 0; start <= bytes.size(); ++line)
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string word = bytes.substr(start, end - start);
        if (word.find('\r') != std::string::npos)
        {
            reason = "line " + std::to_string(line) + " holds a carriage return";
            return false;
        }
        if (word.empty() && !(end == bytes.size() && line > 1))
        {
            reason = "line " + std::to_string(line) + " is empty";
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Whether a prefab object (or, with deep, one below it) carries a component of that class,
// or a behaviour of that script.
bool PrefabHas(const rapidjson::Value& object, const char* cls, const char* script, bool deep)
{
    // With a script given, the class argument is not looked at and may be null; without one, the
    // component's class decides. Components without a class are passed over in both cases.
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            if (!c.IsObject() || !c.HasMember("class") || !c["class"].IsString())
                continue;
            const bool scripted = c.HasMember("script") && c["script"].IsString();
            if (script ? scripted && std::strcmp(c["script"].GetString(), script) == 0 : std::strcmp(c["class"].GetString(), cls) == 0)
                return true;
        }
    // Goes down only when asked. Once below the first object it stays deep, so a component at any
    // depth is found.
    if (deep && object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject() && PrefabHas(child, cls, script, true))
                return true;
    return false;
}

// The scene camera's prefab carries its camera and, below it, its background camera:
// without them the camera films nothing and is unusable.
// A health bar shows one of its three styles, each a group with its slider: a style left
// unset would show nothing for its characters.
bool CheckHealthBarPrefab(const rapidjson::Value& doc, std::string& reason)
{
    // Looks at the root's components only, and leaves a prefab without a Game.FloatingHealthBar
    // there alone.
    if (!doc.HasMember("components") || !doc["components"].IsArray())
        return true;
    for (const rapidjson::Value& c : doc["components"].GetArray())
    {
        if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString() || std::strcmp(c["script"].GetString(), "Game.FloatingHealthBar") != 0)
            continue;
        // A reference is stored as text, so unset means missing, of another type or empty. Whether
        // the path leads to an object is not asked here.
        for (const char* field : {"HeroGroup", "OrdinaryGroup", "EliteGroup", "HeroSlider", "OrdinarySlider", "EliteSlider"})
            if (!c.HasMember(field) || !c[field].IsString() || c[field].GetStringLength() == 0)
            {
                reason = std::string("components: the health bar (Game.FloatingHealthBar) needs its ") + field;
                return false;
            }
    }
    return true;
}

// A fighter's flat shadow draws through a renderer beside it, in a colour of channels 0 to 1
// and an intensity of at least 0, at a height that is a number: anything else would draw
// nothing or a colour no screen shows.
bool CheckBlobShadows(const rapidjson::Value& object, std::string& reason)
{
    // Checks the object itself and then its children, so shadows at any depth are covered. The
    // renderer has to be on the same object as the shadow; one on the parent or a child does not
    // count.
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString() || std::strcmp(c["script"].GetString(), "Game.BlobShadow") != 0)
                continue;
            const char* what = "components: the blob shadow (Game.BlobShadow) ";
            if (!PrefabHas(object, "MeshRenderer", nullptr, false) && !PrefabHas(object, "SpriteRenderer", nullptr, false))
            {
                reason = std::string(what) + "needs a MeshRenderer or SpriteRenderer beside it";
                return false;
            }
            if (c.HasMember("Tint"))
            {
                const rapidjson::Value& tint = c["Tint"];
                // A tint that is given needs all four channels; a missing tint is left to the
                // component's default.
                for (const char* k : {"r", "g", "b", "a"})
                    if (!tint.IsObject() || !tint.HasMember(k) || !tint[k].IsNumber() || !(tint[k].GetDouble() >= 0 && tint[k].GetDouble() <= 1))
                    {
                        reason = std::string(what) + "Tint." + k + " must be a number from 0 to 1";
                        return false;
                    }
            }
            // The cast to float refuses a number that a double holds but the component's float
            // would not.
            if (c.HasMember("Intensity") && (!c["Intensity"].IsNumber() || !(c["Intensity"].GetDouble() >= 0) || !std::isfinite(static_cast<float>(c["Intensity"].GetDouble()))))
            {
                reason = std::string(what) + "Intensity must be a number of at least 0";
                return false;
            }
            if (c.HasMember("FixedHeight") && (!c["FixedHeight"].IsNumber() || !std::isfinite(static_cast<float>(c["FixedHeight"].GetDouble()))))
            {
                reason = std::string(what) + "FixedHeight must be a number a float holds";
                return false;
            }
        }
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject() && !CheckBlobShadows(child, reason))
                return false;
    return true;
}

// A reward indicator names its icon, shine, burst, two flashes and its three groups, each with
// its highlight and particles; a group's node holds the renderers that pop up, so one without
// any would pop nothing and hand its amount on unseen.
bool CheckRewardIndicatorPrefab(const rapidjson::Value& doc, std::string& reason)
{
    if (!doc.HasMember("components") || !doc["components"].IsArray())
        return true;
    // Goes through the root's components; other prefabs pass untouched.
    for (const rapidjson::Value& c : doc["components"].GetArray())
    {
        if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString() || std::strcmp(c["script"].GetString(), "Game.RewardIndicator") != 0)
            continue;
        const char* what = "components: the reward indicator (Game.RewardIndicator) ";
        for (const char* field : {"Icon", "Shine", "Burst", "ColourFlash", "WhiteFlash", "Group1", "Group1Highlight", "Group1Particles", "Group2",
                                  "Group2Highlight", "Group2Particles", "Group3", "Group3Highlight", "Group3Particles"})
            if (!c.HasMember(field) || !c[field].IsString() || c[field].GetStringLength() == 0)
            {
                reason = std::string(what) + "needs its " + field;
                return false;
            }
        // All three group fields are known to be filled texts after the loop above, so they can be
        // read directly.
        for (const char* field : {"Group1", "Group2", "Group3"})
        {
            // "~/Name:Transform": the node is a child of the root whose own children carry the renderers.
            std::string path = c[field].GetString();
            // A reference that does not start at the prefab's root is not followed here.
            if (path.compare(0, 2, "~/") != 0)
                continue;
            // For "~/Pop:Transform" the colon is at 5, so three characters from position 2 are
            // kept: "Pop". Without a colon everything after "~/" is kept.
            path = path.substr(2, path.find(':') == std::string::npos ? std::string::npos : path.find(':') - 2);
            bool drawn = false;
            if (doc.HasMember("children") && doc["children"].IsArray())
                for (const rapidjson::Value& child : doc["children"].GetArray())
                    if (child.IsObject() && child.HasMember("m_Name") && child["m_Name"].IsString() && path == child["m_Name"].GetString() &&
                        child.HasMember("children") && child["children"].IsArray())
                        for (const rapidjson::Value& entry : child["children"].GetArray())
                            drawn = drawn || (entry.IsObject() && (PrefabHas(entry, "SpriteRenderer", nullptr, false) || PrefabHas(entry, "MeshRenderer", nullptr, false)));
            if (!drawn)
            {
                reason = std::string(what) + field + ": the node " + path + " has no child with a renderer to pop up";
                return false;
            }
        }
    }
    return true;
}

// A camera's distant sprite: beside a camera, with a sprite, in front of it at a size that draws.
bool CheckCameraBackdrops(const rapidjson::Value& doc, std::string& reason)
{
    if (!doc.HasMember("components") || !doc["components"].IsArray())
        return true;
    const rapidjson::Value& list = doc["components"];
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const rapidjson::Value& c = list[i];
        if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString() || std::string(c["script"].GetString()) != "Game.CameraBackdrop")
            continue;
        const std::string at = "components[" + std::to_string(i) + "].";
        // The camera is looked for on the root itself, where the backdrop stands too.
        if (!PrefabHas(doc, "Camera", nullptr, false))
        {
            reason = "components: the camera backdrop (Game.CameraBackdrop) needs a Camera beside it";
            return false;
        }
        if (!c.HasMember("sprite") || !c["sprite"].IsString() || c["sprite"].GetStringLength() == 0)
        {
            reason = at + "sprite: the backdrop's sprite is needed";
            return false;
        }
        // The numeric fields with their rule: distance and scale must be above 0, parallax may
        // also be 0 or negative.
        const struct
        {
            const char* name;
            bool positive;
        } numbers[] = {{"distance", true}, {"scale", true}, {"parallax", false}};
        for (const auto& n : numbers)
        {
            if (!c.HasMember(n.name))
                continue;
            const rapidjson::Value& v = c[n.name];
            // Another type becomes not-a-number, so the finite test below refuses it and no
            // separate type message is needed.
            const double d = v.IsNumber() ? v.GetDouble() : std::nan("");
            if (!std::isfinite(d) || std::fabs(d) > FLT_MAX || (n.positive && !(d > 0)))
            {
                reason = at + n.name + (n.positive ? ": a finite number above 0" : ": a finite number");
                return false;
            }
        }
    }
    return true;
}

// Runs the checks of single components first and the scene camera's rule last. Each of them passes
// a prefab that has no component of its kind, so any prefab can go through here.
bool CheckScenePrefab(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (!doc.HasParseError() && doc.IsObject() && !CheckCameraBackdrops(doc, reason))
        return false;
    if (!doc.HasParseError() && doc.IsObject() && !CheckHealthBarPrefab(doc, reason))
        return false;
    if (!doc.HasParseError() && doc.IsObject() && !CheckRewardIndicatorPrefab(doc, reason))
        return false;
    if (!doc.HasParseError() && doc.IsObject() && !CheckBlobShadows(doc, reason))
        return false;
    // Ends the check for prefabs without a scene camera on the root, and for texts that did not
    // parse; from here on doc is known to be an object with that camera.
    if (doc.HasParseError() || !doc.IsObject() || !PrefabHas(doc, nullptr, "Game.SceneCamera", false))
        return true;
    if (!PrefabHas(doc, "Camera", nullptr, false))
    {
        reason = "components: the scene camera (Game.SceneCamera) needs a Camera beside it";
        return false;
    }
    // The background camera may lie at any depth, but below the root: one on the root itself does
    // not count.
    bool below = false;
    if (doc.HasMember("children") && doc["children"].IsArray())
        for (const rapidjson::Value& child : doc["children"].GetArray())
            below = below || (child.IsObject() && PrefabHas(child, nullptr, "Game.BackgroundCamera", true));
    if (!below)
    {
        reason = "children: the scene camera (Game.SceneCamera) needs a child with Game.BackgroundCamera";
        return false;
    }
    return true;
}

// An effect prefab is named for its kind and plays a particle system: a prefab the game
// cannot name would never be played, one without a system fails at its first instance.
bool CheckEffectPrefab(const std::string& relative, const std::string& bytes, std::string& reason)
{
    const std::string folder = "Effects/Kinds/";
    // "Effects/Kinds/Spark.prefab.json" becomes "Spark" by cutting the folder and the suffix. The
    // caller has tested both, so the lengths fit.
    std::string name = relative.substr(folder.size());
    name = name.substr(0, name.size() - std::strlen(".prefab.json"));
    int32_t value = 0;
    // The kind with the value 0 is refused along with unknown names.
    if (!Game::EnumTableOf<Game::EffectKind>().TryParseName(name, value) || value == 0)
    {
        reason = "name: " + name + " is no effect kind";
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    // The particle system may be on the root or anywhere below it. A text that does not parse
    // passes this step.
    if (!doc.HasParseError() && doc.IsObject() && !PrefabHas(doc, "ParticleSystem", nullptr, true))
    {
        reason = "components: the effect " + name + " has no ParticleSystem";
        return false;
    }
    return true;
}

// A scene popup prefab: its ScenePopup on the root and a particle system to show; a timed one
// lives a finite time above 0 (else it would never finish, or finish at once, every frame).
bool CheckPopupPrefab(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true; // the JSON check names that
    // Points into doc and stays null until the root's component is found.
    const rapidjson::Value* popup = nullptr;
    if (doc.HasMember("components") && doc["components"].IsArray())
        for (const rapidjson::Value& c : doc["components"].GetArray())
            if (c.IsObject() && c.HasMember("script") && c["script"].IsString() && std::strcmp(c["script"].GetString(), "Game.ScenePopup") == 0)
                popup = &c;
    if (!popup)
    {
        reason = "components: a scene popup's root carries its Game.ScenePopup";
        return false;
    }
    if (!PrefabHas(doc, "ParticleSystem", nullptr, true))
    {
        reason = "components: the popup has no ParticleSystem";
        return false;
    }
    // The flag may be stored as true or false or as a whole number, where anything but 0 means on.
    // A missing flag counts as off.
    const rapidjson::Value* flag = popup->HasMember("hasLifetime") ? &(*popup)["hasLifetime"] : nullptr;
    const bool timed = flag && (flag->IsBool() ? flag->GetBool() : flag->IsInt() && flag->GetInt() != 0);
    // A lifetime is judged when it is given. It must be finite for any popup; above 0 is asked of
    // a timed one only, so 0 passes when hasLifetime is off.
    if (popup->HasMember("lifetime") && (!(*popup)["lifetime"].IsNumber() || !std::isfinite((*popup)["lifetime"].GetDouble()) || (timed && !((*popup)["lifetime"].GetDouble() > 0))))
    {
        reason = "components.Game.ScenePopup.lifetime: a finite number of seconds, above 0 for a timed popup";
        return false;
    }
    return true;
}

// The pools made before the effects play: each row a kind by name with its prefab, once,
// and a first batch of 1 to 64.
bool CheckEffectPools(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    // A text that does not parse is refused here too, unlike in the readers that leave this to the
    // JSON check.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("pools") || !doc["pools"].IsArray())
    {
        reason = "pools: a list of {kind, size} rows is expected";
        return false;
    }
    std::set<std::string> seen;
    int index = 0;
    for (const rapidjson::Value& row : doc["pools"].GetArray())
    {
        // The number is moved on here, at the start of the row, so each way out of the loop body
        // keeps the count right.
        const std::string at = "pools[" + std::to_string(index++) + "]";
        if (!row.IsObject() || !row.HasMember("kind") || !row["kind"].IsString())
        {
            reason = at + ".kind: a kind name is expected";
            return false;
        }
        const std::string name = row["kind"].GetString();
        int32_t value = 0;
        if (!Game::EnumTableOf<Game::EffectKind>().TryParseName(name, value) || value == 0)
        {
            reason = at + ".kind: " + name + " is no effect kind";
            return false;
        }
        // Comes after the name is known to be a kind, so a repeated wrong name is reported as
        // unknown the first time.
        if (!seen.insert(name).second)
        {
            reason = at + ".kind: " + name + " is listed twice";
            return false;
        }
        if (!resourcesRoot.empty() && !std::filesystem::exists(resourcesRoot + "/Effects/Kinds/" + name + ".prefab.json"))
        {
            reason = at + ".kind: " + name + " has no prefab at Effects/Kinds/" + name + ".prefab.json";
            return false;
        }
        if (!row.HasMember("size") || !row["size"].IsInt() || row["size"].GetInt() < 1 || row["size"].GetInt() > 64)
        {
            reason = at + ".size: a whole number from 1 to 64 is expected";
            return false;
        }
    }
    return true;
}

// The effect ids of the effect table beside the file; none when it is missing or unreadable.
std::set<int32_t> EffectTableIds(const std::string& resourcesRoot)
{
    // Reads no more than the ids. Whether the entries themselves are sound is decided by
    // CheckPlayedEffects, when the effect table is the file under check.
    std::set<int32_t> ids;
    std::ifstream in(resourcesRoot + "/Effects/EffectTable.json", std::ios::binary);
    if (!in)
        return ids;
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    const std::string bytes = text.str();
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("entries") || !doc["entries"].IsArray())
        return ids;
    for (const rapidjson::Value& entry : doc["entries"].GetArray())
        if (entry.IsObject() && entry.HasMember("id") && entry["id"].IsInt())
            ids.insert(entry["id"].GetInt());
    return ids;
}

// The effects buffs show: each row matches buffs by its keys and names an effect of the
// effect table by its id; the game would skip a row refused here and the buff would show nothing.
bool CheckBuffEffects(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("effects") || !doc["effects"].IsArray())
    {
        reason = "effects: a list of {keys..., effect} rows is expected";
        return false;
    }
    // Read once for all rows. Without the folder it is left empty, and the rule that uses it is
    // skipped by the same test.
    const std::set<int32_t> ids = resourcesRoot.empty() ? std::set<int32_t>() : EffectTableIds(resourcesRoot);
    int index = 0;
    for (const rapidjson::Value& value : doc["effects"].GetArray())
    {
        const std::string at = "effects[" + std::to_string(index++) + "]";
        if (!value.IsObject())
        {
            reason = at + ": a row object is expected";
            return false;
        }
        Game::BuffEffectRow row;
        // Types come first: the getters further down may then be called on any field that is
        // present, without asking again.
        for (const char* field : {"stat", "secondStat", "tag"})
            if (value.HasMember(field) && !value[field].IsString())
            {
                reason = at + "." + field + ": a text is expected";
                return false;
            }
        for (const char* field : {"modifier", "group", "effect"})
            if (value.HasMember(field) && !value[field].IsInt())
            {
                reason = at + "." + field + ": a whole number is expected";
                return false;
            }
        if (value.HasMember("sized") && !value["sized"].IsBool())
        {
            reason = at + ".sized: true or false is expected";
            return false;
        }
        // A missing key gives an empty text, so the rule sees the row as the game would build it
        // from the same members.
        auto text = [&](const char* field) { return value.HasMember(field) ? std::string(value[field].GetString()) : std::string(); };
        row.stat = text("stat");
        row.secondStat = text("secondStat");
        row.tag = text("tag");
        row.effect = value.HasMember("effect") ? value["effect"].GetInt() : 0;
        row.modifier = value.HasMember("modifier") ? value["modifier"].GetInt() : 0;
        row.group = value.HasMember("group") ? value["group"].GetInt() : 0;
        // The game's own rule on the complete row. Its answer begins with the field's name, which
        // is why only a dot is put before it.
        const std::string why = Game::BuffVisuals::Refusal(row);
        if (!why.empty())
        {
            reason = at + "." + why;
            return false;
        }
        // Asked after the rule accepted the row, so an effect reported here is one the effect
        // table lacks and not a badly formed id.
        if (!resourcesRoot.empty() && !ids.contains(row.effect))
        {
            reason = at + ".effect: " + std::to_string(row.effect) + " has no entry in Effects/EffectTable.json";
            return false;
        }
    }
    return true;
}

// The effects played by id: each entry an id, an effect kind with its prefab, a class from 0 to
// 255 and its switches; the game would skip an entry refused here and the id would play nothing.
bool CheckPlayedEffects(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // Follows the same steps as the buff rows: the types of the fields that are present, then the
    // entry built with defaults for the others, then the game's rule, then the prefab's file.
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("entries") || !doc["entries"].IsArray())
    {
        reason = "entries: a list of {id, kind, ...} entries is expected";
        return false;
    }
    int index = 0;
    for (const rapidjson::Value& value : doc["entries"].GetArray())
    {
        const std::string at = "entries[" + std::to_string(index++) + "]";
        if (!value.IsObject())
        {
            reason = at + ": an entry object is expected";
            return false;
        }
        for (const char* field : {"id", "kindByte"})
            if (value.HasMember(field) && !value[field].IsInt())
            {
                reason = at + "." + field + ": a whole number is expected";
                return false;
            }
        // Comes after the type loop, so an id that gets past this line is present and a whole
        // number.
        if (!value.HasMember("id"))
        {
            reason = at + ".id: an effect id is expected";
            return false;
        }
        if (value.HasMember("kind") && !value["kind"].IsString())
        {
            reason = at + ".kind: a text is expected";
            return false;
        }
        for (const char* field : {"attach", "needsDuration", "endless", "attachFlag"})
            if (value.HasMember(field) && !value[field].IsBool())
            {
                reason = at + "." + field + ": true or false is expected";
                return false;
            }
        Game::EffectEntry entry;
        entry.id = value["id"].GetInt();
        entry.kind = value.HasMember("kind") ? value["kind"].GetString() : "";
        entry.kindByte = value.HasMember("kindByte") ? value["kindByte"].GetInt() : 0;
        // The kind as a text and its byte are judged together by the game's rule; an entry without
        // a kind reaches it with an empty text.
        const std::string why = Game::EffectTable::Refusal(entry);
        if (!why.empty())
        {
            reason = at + "." + why;
            return false;
        }
        // The rule has accepted the kind before its name is put into a path.
        if (!resourcesRoot.empty() && !std::filesystem::exists(resourcesRoot + "/Effects/Kinds/" + entry.kind + ".prefab.json"))
        {
            reason = at + ".kind: " + entry.kind + " has no prefab at Effects/Kinds/" + entry.kind + ".prefab.json";
            return false;
        }
    }
    return true;
}

// The effects actions play as they start: each row names an action kind and an effect kind of
// its own prefab; the game would skip a row refused here.
bool CheckActionEffects(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // The switches are checked for their type only; the row handed to the rule carries just the
    // two names.
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("actions") || !doc["actions"].IsArray())
    {
        reason = "actions: a list of {action, kind, ...} rows is expected";
        return false;
    }
    int index = 0;
    for (const rapidjson::Value& value : doc["actions"].GetArray())
    {
        const std::string at = "actions[" + std::to_string(index++) + "]";
        if (!value.IsObject())
        {
            reason = at + ": a row object is expected";
            return false;
        }
        for (const char* field : {"action", "kind"})
            if (value.HasMember(field) && !value[field].IsString())
            {
                reason = at + "." + field + ": a text is expected";
                return false;
            }
        for (const char* field : {"on", "ownLength", "skipCompanions", "skipNonPositive"})
            if (value.HasMember(field) && !value[field].IsBool())
            {
                reason = at + "." + field + ": true or false is expected";
                return false;
            }
        Game::ActionEffectRow row;
        // Empty when missing, and left to the rule to accept or refuse.
        row.action = value.HasMember("action") ? value["action"].GetString() : "";
        row.kind = value.HasMember("kind") ? value["kind"].GetString() : "";
        const std::string why = Game::ActionEffectTable::Refusal(row);
        if (!why.empty())
        {
            reason = at + "." + why;
            return false;
        }
        if (!resourcesRoot.empty() && !std::filesystem::exists(resourcesRoot + "/Effects/Kinds/" + row.kind + ".prefab.json"))
        {
            reason = at + ".kind: " + row.kind + " has no prefab at Effects/Kinds/" + row.kind + ".prefab.json";
            return false;
        }
    }
    return true;
}

// The views' shared settings: the five numbers, each there and usable as the game reads them.
bool CheckSharedViewSettings(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        reason = "the shared view settings: an object of five numbers is expected";
        return false;
    }
    Game::SharedViewSettings settings;
    // Joins each name in the file with the member it fills. Both loops below use it, so a new
    // setting needs one more line here.
    const std::pair<const char*, float*> fields[] = {{"hitFlashPeak", &settings.hitFlashPeak},
                                                     {"hitFlashRise", &settings.hitFlashRise},
                                                     {"hitFlashFall", &settings.hitFlashFall},
                                                     {"growFrom", &settings.growFrom},
                                                     {"growSeconds", &settings.growSeconds}};
    // Refuses names the table above does not hold; a misspelt setting would otherwise show up only
    // as its right name being missing.
    for (const auto& m : doc.GetObject())
        if (std::none_of(std::begin(fields), std::end(fields), [&m](const auto& f) { return std::strcmp(f.first, m.name.GetString()) == 0; }))
        {
            reason = std::string(m.name.GetString()) + ": no such setting";
            return false;
        }
    // All five are required, so no default of the settings takes part in the rule's judgement.
    for (const auto& [name, value] : fields)
    {
        if (!doc.HasMember(name) || !doc[name].IsNumber() || !std::isfinite(doc[name].GetDouble()))
        {
            reason = std::string(name) + ": a number is expected";
            return false;
        }
        *value = static_cast<float>(doc[name].GetDouble());
    }
    reason = Game::SharedViewSettings::Refusal(settings);
    return reason.empty();
}

// The effects' palette: seven colours, each of four channels from 0 to 1; a missing one would
// leave the game's white in its place.
bool CheckEffectPalette(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        reason = "the palette: an object of seven colours is expected";
        return false;
    }
    // Stops at the first colour that is missing or has a bad channel. Members beyond these seven
    // are not looked at.
    for (const char* name : {"hit", "statusA", "statusB", "statusC", "auraA", "auraB", "auraC"})
    {
        if (!doc.HasMember(name) || !doc[name].IsObject())
        {
            reason = std::string(name) + ": a colour {r, g, b, a} is expected";
            return false;
        }
        const rapidjson::Value& colour = doc[name];
        // All four channels are needed, alpha included. The lower bound is written as a negated
        // comparison, the upper one plainly.
        for (const char* channel : {"r", "g", "b", "a"})
            if (!colour.HasMember(channel) || !colour[channel].IsNumber() || !(colour[channel].GetDouble() >= 0) || colour[channel].GetDouble() > 1)
            {
                reason = std::string(name) + "." + channel + ": a number from 0 to 1 is expected";
                return false;
            }
    }
    return true;
}

// The effect configuration: the two status kinds, each an effect kind with a prefab; a name
// the game cannot read would flash no view.
bool CheckEffectConfig(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        reason = "the effect configuration: an object {statusB, statusC} is expected";
        return false;
    }
    // Starts with the game's defaults. A name that is missing or no text leaves its default in
    // place, and the rule judges the result.
    Game::EffectConfig config;
    for (const auto& [field, name] : {std::pair<const char*, std::string*>{"statusB", &config.statusB}, {"statusC", &config.statusC}})
        if (doc.HasMember(field) && doc[field].IsString())
            *name = doc[field].GetString();
    reason = Game::EffectConfig::Refusal(config);
    if (!reason.empty())
        return false;
    // Goes through the names after the rule has passed them, so a path is built from known kinds.
    // Defaults are checked for their prefab as well.
    for (const auto& [field, name] : {std::pair<const char*, const std::string*>{"statusB", &config.statusB}, {"statusC", &config.statusC}})
        if (!resourcesRoot.empty() && !std::filesystem::exists(resourcesRoot + "/Effects/Kinds/" + *name + ".prefab.json"))
        {
            reason = std::string(field) + ": " + *name + " has no prefab at Effects/Kinds/" + *name + ".prefab.json";
            return false;
        }
    return true;
}

// The bonus groups: each a positive group number once, its kinds positive whole numbers once;
// the game would configure no group from a refused table.
bool CheckBonusGroups(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("groups") || !doc["groups"].IsArray())
    {
        reason = "groups: a list of {group, kinds} rows is expected";
        return false;
    }
    // Gathers the whole table first, since the rule against repeated group numbers needs all
    // groups at once.
    Game::BonusGroups table;
    int index = 0;
    for (const rapidjson::Value& value : doc["groups"].GetArray())
    {
        const std::string at = "groups[" + std::to_string(index++) + "]";
        if (!value.IsObject() || !value.HasMember("group") || !value["group"].IsInt())
        {
            reason = at + ".group: a whole number is expected";
            return false;
        }
        if (!value.HasMember("kinds") || !value["kinds"].IsArray())
        {
            reason = at + ".kinds: a list of bonus kinds is expected";
            return false;
        }
        Game::BonusGroup group;
        group.group = value["group"].GetInt();
        int k = 0;
        for (const rapidjson::Value& kind : value["kinds"].GetArray())
        {
            if (!kind.IsInt())
            {
                reason = at + ".kinds[" + std::to_string(k) + "]: a whole number is expected";
                return false;
            }
            group.kinds.push_back(kind.GetInt());
            ++k;
        }
        // A group with an empty list of kinds is handed on as it is; the rule decides about it.
        table.groups.push_back(group);
    }
    reason = Game::BonusGroups::Refusal(table);
    return reason.empty();
}

// A floor preset's ambient effect: an effect kind with its prefab; a name the game cannot
// read would play nothing on the floor.
bool CheckEnvironmentAmbient(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    // A floor preset without an ambient effect is in order, so a missing member passes.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("AmbientEffect"))
        return true;
    const rapidjson::Value& name = doc["AmbientEffect"];
    Game::EffectKind kind{};
    // The type is tested first, so GetString is called on a text only. A name that reads as None
    // is refused too: leaving the member out is how a floor has no effect.
    if (!name.IsString() || !Game::TryParseEnumName(std::string(name.GetString()), kind) || kind == Game::EffectKind::None)
    {
        reason = "AmbientEffect: " + (name.IsString() ? std::string(name.GetString()) + " is no effect kind" : std::string("an effect kind is expected"));
        return false;
    }
    // The prefab is looked for under the text as written in the preset.
    const std::string prefab = std::string("Effects/Kinds/") + name.GetString() + ".prefab.json";
    if (!resourcesRoot.empty() && !std::filesystem::exists(resourcesRoot + "/" + prefab))
    {
        reason = std::string("AmbientEffect: ") + name.GetString() + " has no prefab at " + prefab;
        return false;
    }
    return true;
}

// A floor preset's light on the ground shadows: a colour of four channels from 0 to 1 and an
// intensity up to 8 (below 0: the shadows keep their own), as the scene views apply them.
bool CheckEnvironmentShadowLight(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    // There is no lower bound on purpose of the rule: -1 passes and means that the shadows keep
    // their own intensity, while 8.5 is refused.
    if (doc.HasMember("ShadowIntensity") && (!doc["ShadowIntensity"].IsNumber() || !std::isfinite(doc["ShadowIntensity"].GetDouble()) || doc["ShadowIntensity"].GetDouble() > 8))
    {
        reason = "ShadowIntensity: a number up to 8 is expected (below 0 keeps the shadows' own)";
        return false;
    }
    if (doc.HasMember("ShadowTint"))
    {
        // A tint that is given must be an object with all four channels; the first bad channel is
        // named.
        const rapidjson::Value& tint = doc["ShadowTint"];
        for (const char* channel : {"r", "g", "b", "a"})
            if (!tint.IsObject() || !tint.HasMember(channel) || !tint[channel].IsNumber() || !(tint[channel].GetDouble() >= 0) || tint[channel].GetDouble() > 1)
            {
                reason = std::string("ShadowTint.") + channel + ": a number from 0 to 1 is expected";
                return false;
            }
    }
    return true;
}

// A HUD counter shows one of the player's currencies (kinds 1 to 6) and needs its text and the
// target its icons land on; a second counter of a kind in one prefab would never be found.
bool CheckCurrencyCounters(const rapidjson::Value& object, const std::string& path, std::vector<int>& kinds, std::string& reason)
{
    // The object's name is joined to its parents' so that messages lead to the widget, as in
    // "Header/Coins: Game.CurrencyCounter Kind". An object without a name still gets a place in
    // the path.
    const std::string name = object.HasMember("m_Name") && object["m_Name"].IsString() ? object["m_Name"].GetString() : std::string("(unnamed)");
    const std::string here = path.empty() ? name : path + "/" + name;
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            const std::string script = c["script"].GetString();
            // The level bar counts as a counter of kind 3, so it shares the rules below. A plain
            // counter of kind 3 in the same prefab is then the second of its kind and is refused.
            const bool levelBar = script == "Game.PlayerLevelBar";
            if (!levelBar && script != "Game.CurrencyCounter")
                continue;
            const std::string field = here + ": " + script + " ";
            if (!c.HasMember("Kind") || !c["Kind"].IsInt() || c["Kind"].GetInt() < 1 || c["Kind"].GetInt() > 6)
            {
                reason = field + "Kind: not a currency kind (a whole number from 1 to 6)";
                return false;
            }
            // The level bar counts experience: its bar and level text are what it shows.
            if (levelBar && c["Kind"].GetInt() != 3)
            {
                reason = field + "Kind: the level bar shows experience (kind 3)";
                return false;
            }
            // Two more references for the level bar, on top of the label and target that both
            // scripts need.
            if (levelBar)
                for (const char* reference : {"ExperienceBar", "LevelText"})
                    if (!c.HasMember(reference) || !c[reference].IsString() || c[reference].GetStringLength() == 0)
                    {
                        reason = field + reference + ": missing (the level bar's " + (std::strcmp(reference, "LevelText") == 0 ? "level text" : "experience bar") + ")";
                        return false;
                    }
            for (const char* reference : {"Label", "Target"})
                if (!c.HasMember(reference) || !c[reference].IsString() || c[reference].GetStringLength() == 0)
                {
                    reason = field + reference + ": missing (the counter's " + (std::strcmp(reference, "Label") == 0 ? "text" : "icons' landing point") + ")";
                    return false;
                }
            const int kind = c["Kind"].GetInt();
            // The list belongs to the whole prefab and is passed down by reference, so two
            // counters of one kind are found even in different branches.
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            {
                reason = field + "Kind: a second counter of kind " + std::to_string(kind);
                return false;
            }
            kinds.push_back(kind);
        }
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject() && !CheckCurrencyCounters(child, here, kinds, reason))
                return false;
    return true;
}

// An echo pulse names the image or text it echoes and a scale punch its sizes and times: a pulse without a
// graphic, a scale of 0 or a time of 0 or less would draw nothing or never end its step.
bool CheckPulses(const rapidjson::Value& object, const std::string& path, std::string& reason)
{
    const std::string name = object.HasMember("m_Name") && object["m_Name"].IsString() ? object["m_Name"].GetString() : std::string("(unnamed)");
    const std::string here = path.empty() ? name : path + "/" + name;
    // Gives the fallback for a missing field and not-a-number for one of another type. The range
    // tests below are negated, so a value that compares with nothing fails them.
    const auto number = [](const rapidjson::Value& c, const char* field, double fallback) {
        return !c.HasMember(field) ? fallback : c[field].IsNumber() ? c[field].GetDouble() : std::nan("");
    };
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            const std::string script = c["script"].GetString();
            const bool pulse = script == "Game.UiPulse";
            if (!pulse && script != "Game.ScalePunch")
                continue;
            const std::string field = here + ": " + script + " ";
            if (pulse)
            {
                const auto named = [&](const char* f) { return c.HasMember(f) && c[f].IsString() && c[f].GetStringLength() > 0; };
                // One of the two sources is enough. The message names the image, which is the
                // usual one to set.
                if (!named("SourceImage") && !named("SourceText"))
                {
                    reason = field + "SourceImage: missing (the image it echoes, or a SourceText)";
                    return false;
                }
                if (c.HasMember("EasingKind") && (!c["EasingKind"].IsInt() || c["EasingKind"].GetInt() < 0 || c["EasingKind"].GetInt() > 20))
                {
                    reason = field + "EasingKind: not an easing curve (a whole number from 0 to 20)";
                    return false;
                }
            }
            // Scale and Duration have the same names in both scripts, but the rest between two
            // runs is called Gap in one and Pause in the other.
            const double scale = number(c, "Scale", 1.3), duration = number(c, "Duration", 1.5), pause = number(c, pulse ? "Gap" : "Pause", 0.2);
            // The upper limits keep absurd values out as well: a scale of 100 or a time of 3600 s
            // is the last that passes.
            if (!(scale > 0.0 && scale <= 100.0))
            {
                reason = field + "Scale: " + (std::isnan(scale) ? std::string("not a number") : std::to_string(scale)) + " (a size above 0, at most 100)";
                return false;
            }
            if (!(duration > 0.0 && duration <= 3600.0))
            {
                reason = field + "Duration: not a time above 0 s (at most an hour)";
                return false;
            }
            // Unlike the duration, a rest of 0 is allowed: the next run then follows at once.
            if (!(pause >= 0.0 && pause <= 3600.0))
            {
                reason = field + (pulse ? "Gap" : "Pause") + ": not a time from 0 s (at most an hour)";
                return false;
            }
        }
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject() && !CheckPulses(child, here, reason))
                return false;
    return true;
}

// The HUD draws its shop button's look from these: without one the button would stay usable when locked, or
// never show its alert.
bool CheckHudController(const rapidjson::Value& doc, std::string& reason)
{
    if (!doc.HasMember("components") || !doc["components"].IsArray())
        return true;
    // The field's name with the words a message explains it by. All six are required once the
    // controller is on the root.
    static const std::pair<const char*, const char*> kShopFields[] = {{"ShopButton", "the shop button"},
                                                                      {"ShopGroup", "the shop button's canvas group"},
                                                                      {"ShopIcon", "the shop button's icon"},
                                                                      {"ShopBackground", "the shop button's second graphic"},
                                                                      {"ShopBadge", "the shop button's badge"},
                                                                      {"ShopAlertSprite", "the shop button's alert icon"}};
    for (const rapidjson::Value& c : doc["components"].GetArray())
    {
        if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString() || std::strcmp(c["script"].GetString(), "Game.HudController") != 0)
            continue;
        for (const auto& [field, what] : kShopFields)
            if (!c.HasMember(field) || !c[field].IsString() || c[field].GetStringLength() == 0)
            {
                reason = std::string("components: Game.HudController ") + field + ": missing (" + what + ")";
                return false;
            }
    }
    return true;
}

// The HUD's side buttons (Game.HudSideButton): a slot from 0 to 3 once each, the badge and background the looks
// need, and for every button but C (whose tap is the menu button's) the touch and the window it opens.
bool CheckSideButtons(const rapidjson::Value& object, const std::string& path, std::vector<int>& slots, std::string& reason)
{
    // The names of the parents, each followed by a slash. It is empty at the root, whose own name
    // is not part of the path.
    const std::string here = path.empty() ? "" : path + "/";
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString() || std::strcmp(c["script"].GetString(), "Game.HudSideButton") != 0)
                continue;
            const std::string field = "components: " + here + "Game.HudSideButton ";
            if (!c.HasMember("Slot") || !c["Slot"].IsInt() || c["Slot"].GetInt() < 0 || c["Slot"].GetInt() > 3)
            {
                reason = field + "Slot: not a side button from 0 (A) to 3 (D)";
                return false;
            }
            const int slot = c["Slot"].GetInt();
            // Slots are gathered over the whole prefab, as the list is passed on to the children
            // by reference.
            if (std::find(slots.begin(), slots.end(), slot) != slots.end())
            {
                reason = field + "Slot: " + std::to_string(slot) + " is a second button of that slot";
                return false;
            }
            slots.push_back(slot);
            // Background and badge are needed by all four buttons. Slot 2 is button C, which has
            // no touch of its own and so needs neither that nor a window below.
            std::vector<const char*> needed = {"Background", "Badge"};
            if (slot != 2)
                needed.push_back("Touch");
            for (const char* name : needed)
                if (!c.HasMember(name) || !c[name].IsString() || c[name].GetStringLength() == 0)
                {
                    reason = field + name + ": missing";
                    return false;
                }
            // The window id is a number and not a reference, so it is tested apart from the texts
            // above.
            if (slot != 2 && (!c.HasMember("Menu") || !c["Menu"].IsInt() || c["Menu"].GetInt() < 1))
            {
                reason = field + "Menu: not a window id (1 or more)";
                return false;
            }
        }
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject())
            {
                const std::string name = child.HasMember("m_Name") && child["m_Name"].IsString() ? child["m_Name"].GetString() : "?";
                if (!CheckSideButtons(child, here + name, slots, reason))
                    return false;
            }
    return true;
}

// Config/Achievements: a highest level of 1 to 100 (none: 1); each row a key named once, a
// platform id (text, may be empty), a measure the reporter knows, with the text the
// achievements screen names it by in Localization/en.json, and a whole target of 1 or more.
bool CheckAchievementTable(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // The condition joins presence and range: a missing level passes, and one that is given must
    // be whole and from 1 to 100.
    if (const auto level = doc.FindMember("highestLevel"); level != doc.MemberEnd() &&
                                                           (!level->value.IsInt64() || level->value.GetInt64() < 1 || level->value.GetInt64() > 100))
    {
        reason = "highestLevel is " + ValueText(level->value) + ", not a whole number from 1 to 100";
        return false;
    }
    // Read once, before the rows.
    const std::optional<rapidjson::Document> texts = ReadEnglishTexts(resourcesRoot);
    const auto list = doc.FindMember("achievements");
    if (list == doc.MemberEnd() || !list->value.IsArray())
    {
        reason = "achievements is missing or not a list";
        return false;
    }
    // Kept as a plain list and searched for each row; its order is not used.
    std::vector<std::string> keys;
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
    {
        const rapidjson::Value& row = list->value[i];
        const std::string at = "achievements[" + std::to_string(i) + "].";
        if (!row.IsObject())
        {
            reason = "achievements[" + std::to_string(i) + "] is not an object";
            return false;
        }
        const auto key = row.FindMember("key");
        if (key == row.MemberEnd() || !key->value.IsString() || key->value.GetStringLength() == 0)
        {
            reason = at + "key is missing or empty";
            return false;
        }
        const std::string name = key->value.GetString();
        if (std::find(keys.begin(), keys.end(), name) != keys.end())
        {
            reason = at + "key " + name + " is listed twice";
            return false;
        }
        keys.push_back(name);
        const auto id = row.FindMember("platformId");
        if (id != row.MemberEnd() && !id->value.IsString())
        {
            reason = at + "platformId is " + ValueText(id->value) + ", not a text";
            return false;
        }
        const auto measure = row.FindMember("measure");
        const std::string m = measure != row.MemberEnd() && measure->value.IsString() ? measure->value.GetString() : std::string();
        // The words the reporter understands. A missing measure or one of another type arrives
        // here as an empty text and is refused, the message below telling the two apart.
        if (m != "floor" && m != "level" && m != "kills" && m != "defeats")
        {
            reason = at + "measure is " + (measure == row.MemberEnd() ? std::string("missing") : ValueText(measure->value)) + ", not floor, level, kills or defeats";
            return false;
        }
        // The measure becomes part of the text's key: "kills" asks for
        // "achievements.measure.kills". Without a text table the rule is left out.
        if (texts && !texts->HasMember(("achievements.measure." + m).c_str()))
        {
            reason = at + "measure: " + m + " has no text 'achievements.measure." + m + "' in Localization/en.json";
            return false;
        }
        const auto target = row.FindMember("target");
        if (target == row.MemberEnd() || !target->value.IsInt64() || target->value.GetInt64() < 1)
        {
            reason = at + "target is " + (target == row.MemberEnd() ? std::string("missing") : ValueText(target->value)) + ", not a whole number of 1 or more";
            return false;
        }
    }
    return true;
}


// Config/ItemCatalog: three tab lists of keys that each have a layout; a layout's title a
// text of Localization/en.json and its items rows of the item tables; required floors of 1 or more.
bool CheckItemCatalog(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // The first cells of the three item tables, against which the layouts' items are compared.
    std::set<std::string> items;
    for (const char* table : {"Items1.tsv", "Items2.tsv", "Items3.tsv"})
    {
        std::ifstream in(resourcesRoot + "/Config/" + table, std::ios::binary);
        std::string line;
        while (in && std::getline(in, line))
            if (!line.empty() && line[0] != '#')
                items.insert(line.substr(0, line.find('\t')));
    }
    const std::optional<rapidjson::Document> texts = ReadEnglishTexts(resourcesRoot);
    const auto layouts = doc.FindMember("layouts");
    if (layouts == doc.MemberEnd() || !layouts->value.IsArray())
    {
        reason = "layouts is missing or not a list";
        return false;
    }
    // Filled by the layouts and then asked by the tabs and the required floors, which is why the
    // layouts have to be read first.
    std::set<int64_t> keys;
    for (rapidjson::SizeType i = 0; i < layouts->value.Size(); ++i)
    {
        const rapidjson::Value& row = layouts->value[i];
        const std::string at = "layouts[" + std::to_string(i) + "].";
        if (!row.IsObject() || !row.HasMember("key") || !row["key"].IsInt() || row["key"].GetInt() < 0)
        {
            reason = at + "key is missing or not a whole number of 0 or more";
            return false;
        }
        // The key was shown to be a whole number of 32 bits just above; insert then tells whether
        // it is new.
        if (!keys.insert(row["key"].GetInt()).second)
        {
            reason = at + "key " + std::to_string(row["key"].GetInt()) + " is listed twice";
            return false;
        }
        const auto title = row.FindMember("title");
        // Without a text table a title still has to be a text, but its key is not looked up.
        if (title == row.MemberEnd() || !title->value.IsString() || (texts && !texts->HasMember(title->value.GetString())))
        {
            reason = at + "title is " + (title == row.MemberEnd() ? std::string("missing") : ValueText(title->value)) + ", not a text of Localization/en.json";
            return false;
        }
        const auto list = row.FindMember("items");
        if (list == row.MemberEnd() || !list->value.IsArray())
        {
            reason = at + "items is missing or not a list";
            return false;
        }
        for (rapidjson::SizeType j = 0; j < list->value.Size(); ++j)
            if (!list->value[j].IsString() || (!resourcesRoot.empty() && !items.count(list->value[j].GetString())))
            {
                reason = at + "items[" + std::to_string(j) + "] is " + ValueText(list->value[j]) + ", no item of Config/Items1.tsv, Items2.tsv or Items3.tsv";
                return false;
            }
    }
    const auto tabs = doc.FindMember("tabs");
    // Exactly three lists are asked for, one for each tab; a tab may be an empty list.
    if (tabs == doc.MemberEnd() || !tabs->value.IsArray() || tabs->value.Size() != 3)
    {
        reason = "tabs is missing or not three lists";
        return false;
    }
    for (rapidjson::SizeType t = 0; t < tabs->value.Size(); ++t)
    {
        const rapidjson::Value& tab = tabs->value[t];
        if (!tab.IsArray())
        {
            reason = "tabs[" + std::to_string(t) + "] is not a list";
            return false;
        }
        for (rapidjson::SizeType i = 0; i < tab.Size(); ++i)
            if (!tab[i].IsInt() || !keys.count(tab[i].GetInt()))
            {
                reason = "tabs[" + std::to_string(t) + "][" + std::to_string(i) + "] is " + ValueText(tab[i]) + ", a catalogue key without a layout";
                return false;
            }
    }
    const auto floors = doc.FindMember("requiredFloors");
    if (floors != doc.MemberEnd())
    {
        if (!floors->value.IsArray())
        {
            reason = "requiredFloors is not a list";
            return false;
        }
        for (rapidjson::SizeType i = 0; i < floors->value.Size(); ++i)
        {
            const rapidjson::Value& row = floors->value[i];
            const std::string at = "requiredFloors[" + std::to_string(i) + "].";
            // The key must belong to a layout, so a floor set for something the catalogue does not
            // show is reported.
            if (!row.IsObject() || !row.HasMember("key") || !row["key"].IsInt() || !keys.count(row["key"].GetInt()))
            {
                reason = at + "key is missing or a catalogue key without a layout";
                return false;
            }
            const auto floor = row.FindMember("floor");
            if (floor == row.MemberEnd() || !floor->value.IsInt() || floor->value.GetInt() < 1)
            {
                reason = at + "floor is " + (floor == row.MemberEnd() ? std::string("missing") : ValueText(floor->value)) + ", not a floor number of 1 or more";
                return false;
            }
        }
    }
    return true;
}

// Config/RewardTargets: the reward types whose flights land on a chest badge of the HUD's board,
// two lists of whole types from 1 to 999, none listed twice (in one list or across both), each a
// chest the board counts on that list's badge (the game would leave any other out at start-up).
bool CheckRewardTargets(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // Ties a list of the file to the types the board counts for it. The badge's words open a
    // bracket that the message closes after the list of those types.
    struct ListRule
    {
        const char* field;
        std::span<const int32_t> counted;
        const char* badge;
    };
    const ListRule rules[] = {{"firstTypes", Game::RewardBadgeTypes::kInterval, "badge 2 (the interval chests"},
                              {"groupedTypes", Game::RewardBadgeTypes::kListed, "badge 1 (the listed chests"}};
    // Shared by both lists, so a type in firstTypes cannot come again in groupedTypes.
    std::set<int64_t> seen;
    for (const ListRule& rule : rules)
    {
        const char* field = rule.field;
        const auto list = doc.FindMember(field);
        if (list == doc.MemberEnd() || !list->value.IsArray())
        {
            reason = std::string(field) + " is missing or not a list";
            return false;
        }
        for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
        {
            const rapidjson::Value& type = list->value[i];
            const std::string at = std::string(field) + "[" + std::to_string(i) + "]";
            // The range is tested before the type is recorded or compared, so later messages speak
            // only of numbers that could be types.
            if (!type.IsInt64() || type.GetInt64() < 1 || type.GetInt64() > 999)
            {
                reason = at + " is " + ValueText(type) + ", not a reward type from 1 to 999";
                return false;
            }
            if (!seen.insert(type.GetInt64()).second)
            {
                reason = at + ": the type " + std::to_string(type.GetInt64()) + " is listed twice";
                return false;
            }
            // Being a chest of the board is not enough; the type must be among those of this very
            // list. A type that belongs to the other badge is refused here.
            if (std::find(rule.counted.begin(), rule.counted.end(), type.GetInt64()) == rule.counted.end())
            {
                std::string counted;
                // Joins the types with commas, so 4 and 5 would read "4, 5"; the separator is left
                // out before the first.
                for (const int32_t t : rule.counted)
                    counted += (counted.empty() ? "" : ", ") + std::to_string(t);
                reason = at + ": the type " + std::to_string(type.GetInt64()) + " is no chest the HUD's board counts on " + rule.badge + " " + counted + ")";
                return false;
            }
        }
    }
    return true;
}

// Config/RankMilestones: at least one milestone, each a finite threshold and a kind that
// milestoneKindSprites gives a sprite of Sheets/SocialSheet.sheet.json.
bool CheckRankMilestones(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    const auto sprites = doc.FindMember("milestoneKindSprites");
    if (sprites == doc.MemberEnd() || !sprites->value.IsArray())
    {
        reason = "milestoneKindSprites is missing or not a list";
        return false;
    }
    // From kind to sprite, filled by the first list and asked by the milestones after it.
    std::map<int64_t, std::string> kinds;
    SheetNames read;
    for (rapidjson::SizeType i = 0; i < sprites->value.Size(); ++i)
    {
        const rapidjson::Value& row = sprites->value[i];
        const std::string at = "milestoneKindSprites[" + std::to_string(i) + "].";
        if (!row.IsObject() || !row.HasMember("kind") || !row["kind"].IsInt() || !row.HasMember("sprite") || !row["sprite"].IsString())
        {
            // The place ends in a dot for the field messages; it is cut off here because this
            // message is about the row as a whole.
            reason = at.substr(0, at.size() - 1) + " is not a whole kind and a sprite name";
            return false;
        }
        const std::string problem = SpriteProblem(resourcesRoot, "SocialSheet", row["sprite"].GetString(), read);
        if (!problem.empty())
        {
            reason = at + "sprite: " + problem;
            return false;
        }
        // A kind given twice is accepted, and the later sprite takes the place of the earlier one;
        // only the kind's presence is asked below.
        kinds[row["kind"].GetInt()] = row["sprite"].GetString();
    }
    const auto list = doc.FindMember("milestones");
    if (list == doc.MemberEnd() || !list->value.IsArray() || list->value.Empty())
    {
        reason = "milestones is missing, not a list or empty";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
    {
        const rapidjson::Value& row = list->value[i];
        const std::string at = "milestones[" + std::to_string(i) + "].";
        if (!row.IsObject())
        {
            reason = "milestones[" + std::to_string(i) + "] is not an object";
            return false;
        }
        const auto threshold = row.FindMember("threshold");
        // Thresholds need only be finite; no order among the milestones is asked for.
        if (threshold == row.MemberEnd() || !threshold->value.IsNumber() || !std::isfinite(threshold->value.GetDouble()))
        {
            reason = at + "threshold is " + (threshold == row.MemberEnd() ? std::string("missing") : ValueText(threshold->value)) + ", not a number";
            return false;
        }
        const auto kind = row.FindMember("kind");
        if (kind == row.MemberEnd() || !kind->value.IsInt() || !kinds.count(kind->value.GetInt()))
        {
            reason = at + "kind is " + (kind == row.MemberEnd() ? std::string("missing") : ValueText(kind->value)) + ", which has no sprite in milestoneKindSprites";
            return false;
        }
    }
    return true;
}
// The card table: prices and chance the offers and the pick buttons read, and cards whose
// effect is a perk, whose icon is a sprite of the rewards sheet, whose name is a text of
// Localization/en.json and whose values and growth are finite; at least the three cards
// an offer deals, no id twice.
// The kill splash rationing: the game reads the class, a cooldown in seconds and entries of a
// kill kind and a chance; a roll is compared with the chance, so one outside 0..1 is a mistake.
bool CheckCharacterSplashSettings(const std::string& bytes, std::string& reason)
{
    // Checks the asset's class, then the names of its fields, then the cooldown and the entries.
    // Unknown names are refused at both levels, because a misspelt field would leave the default
    // in force.
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true;   // the JSON check names that
    const auto cls = doc.IsObject() ? doc.FindMember("class") : doc.MemberEnd();
    if (!doc.IsObject() || cls == doc.MemberEnd() || !cls->value.IsString() || std::string(cls->value.GetString()) != "Game.CharacterSplashSettings")
    {
        reason = "field class: Game.CharacterSplashSettings is needed";
        return false;
    }
    const auto fields = doc.FindMember("fields");
    if (fields == doc.MemberEnd() || !fields->value.IsObject())
    {
        reason = "field fields: an object of the entries and the cooldown is needed";
        return false;
    }
    const rapidjson::Value& f = fields->value;
    for (auto m = f.MemberBegin(); m != f.MemberEnd(); ++m)
    {
        const std::string name(m->name.GetString(), m->name.GetStringLength());
        if (name != "Entries" && name != "Cooldown")
        {
            reason = "field fields." + name + ": not Entries or Cooldown";
            return false;
        }
    }
    const auto cooldown = f.FindMember("Cooldown");
    // A missing cooldown is left to the default. The bounds 0 and 3600 both pass, and the negated
    // test takes in anything that does not compare.
    if (cooldown != f.MemberEnd() && (!cooldown->value.IsNumber() || !(cooldown->value.GetDouble() >= 0.0 && cooldown->value.GetDouble() <= 3600.0)))
    {
        reason = "field fields.Cooldown: " + ValueText(cooldown->value) + " is not a duration of 0..3600 s";
        return false;
    }
    const auto entries = f.FindMember("Entries");
    // Settings without entries are complete: the class and the cooldown have been checked by now.
    if (entries == f.MemberEnd())
        return true;
    if (!entries->value.IsArray())
    {
        reason = "field fields.Entries: " + ValueText(entries->value) + " is not a list";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < entries->value.Size(); ++i)
    {
        const rapidjson::Value& e = entries->value[i];
        const std::string at = "field fields.Entries[" + std::to_string(i) + "]";
        if (!e.IsObject())
        {
            reason = at + ": " + ValueText(e) + " is not an entry";
            return false;
        }
        for (auto m = e.MemberBegin(); m != e.MemberEnd(); ++m)
        {
            const std::string name(m->name.GetString(), m->name.GetStringLength());
            if (name != "Kind" && name != "Chance")
            {
                reason = at + "." + name + ": not Kind or Chance";
                return false;
            }
        }
        const auto kind = e.FindMember("Kind");
        // A character kind's value (they run from 0 without a gap).
#define ORVAN_KIND_VALUE(name, value) value,
        // The values of the enum's members in the order of their declaration, worked out when the
        // code is compiled.
        constexpr int kKindValues[] = {GAME_CHARACTER_KIND(ORVAN_KIND_VALUE)};
#undef ORVAN_KIND_VALUE
        constexpr int kinds = static_cast<int>(std::size(kKindValues));
        // Compares the first value with 0 and the last with the count minus 1. When a member is
        // added in a way that breaks this, the build stops here instead of the range test below
        // letting wrong kinds through.
        static_assert(kKindValues[0] == 0 && kKindValues[kinds - 1] == kinds - 1, "the kill kinds are checked as a range");
        if (kind == e.MemberEnd() || !kind->value.IsInt() || kind->value.GetInt() < 0 || kind->value.GetInt() >= kinds)
        {
            reason = at + ".Kind: " + (kind == e.MemberEnd() ? std::string("missing") : ValueText(kind->value)) + ", not a kill kind (a whole number from 0 to " +
                     std::to_string(kinds - 1) + ")";
            return false;
        }
        // Only a kind's first entry is ever judged.
        for (rapidjson::SizeType j = 0; j < i; ++j)
            if (const auto earlier = entries->value[j].FindMember("Kind"); earlier->value.GetInt() == kind->value.GetInt())
            {
                reason = at + ".Kind: " + ValueText(kind->value) + " names a kind entry " + std::to_string(j) + " names";
                return false;
            }
        const auto chance = e.FindMember("Chance");
        // Both ends are allowed: 0 for a kind that gets no splash and 1 for one that passes each
        // roll.
        if (chance == e.MemberEnd() || !chance->value.IsNumber() || !(chance->value.GetDouble() >= 0.0 && chance->value.GetDouble() <= 1.0))
        {
            reason = at + ".Chance: " + (chance == e.MemberEnd() ? std::string("missing") : ValueText(chance->value)) + ", not a chance of 0..1";
            return false;
        }
    }
    return true;
}

// The reward looks: each reward type's category once, each display type's look once, its
// sprites on the rewards' sheet, the rules the game leaves a row out by.
// The language fonts: the fallback and every row's font a system font of the data, each language once.
bool CheckLanguageFonts(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // Without the folder any path counts as found, so the rules for the path itself are all that
    // remains.
    const auto fontFound = [&resourcesRoot](const std::string& path) {
        return resourcesRoot.empty() || std::filesystem::exists(resourcesRoot + "/" + path + Game::LanguageFontRules::kFontSuffix);
    };
    const auto fallback = doc.FindMember("fallback");
    if (fallback == doc.MemberEnd() || !fallback->value.IsString())
    {
        reason = "fallback is missing or not a font path";
        return false;
    }
    const std::string fallbackPath = fallback->value.GetString();
    // The rule takes a language and a path; the fallback has no language of its own and is judged
    // with 0 in its place.
    if (const std::string problem = Game::LanguageFontRules::RowProblem(0, fallbackPath); !problem.empty())
    {
        reason = "fallback: " + problem;
        return false;
    }
    // The suffix is the game's constant, so the file looked for is the one the game would load.
    if (!fontFound(fallbackPath))
    {
        reason = "fallback: no font " + fallbackPath + " (" + fallbackPath + Game::LanguageFontRules::kFontSuffix + ")";
        return false;
    }
    const auto rows = doc.FindMember("rows");
    if (rows == doc.MemberEnd() || !rows->value.IsArray())
    {
        reason = "rows is missing or not a list";
        return false;
    }
    std::set<int32_t> seen;
    for (rapidjson::SizeType i = 0; i < rows->value.Size(); ++i)
    {
        const rapidjson::Value& row = rows->value[i];
        const std::string at = "rows[" + std::to_string(i) + "]";
        const auto language = row.IsObject() ? row.FindMember("language") : row.MemberEnd();
        const auto font = row.IsObject() ? row.FindMember("font") : row.MemberEnd();
        if (!row.IsObject() || language == row.MemberEnd() || !language->value.IsInt() || font == row.MemberEnd() || !font->value.IsString())
        {
            reason = at + ": language is a whole number and font a path";
            return false;
        }
        const std::string path = font->value.GetString();
        // The rule's answer starts with the field it is about, so a dot joins it to the row.
        if (const std::string problem = Game::LanguageFontRules::RowProblem(language->value.GetInt(), path); !problem.empty())
        {
            reason = at + "." + problem;
            return false;
        }
        // Languages are recorded after the rule passed them, and a second row for one is refused
        // even if it names the same font.
        if (!seen.insert(language->value.GetInt()).second)
        {
            reason = at + ".language " + std::to_string(language->value.GetInt()) + " is given two rows";
            return false;
        }
        if (!fontFound(path))
        {
            reason = at + ".font: no font " + path + " (" + path + Game::LanguageFontRules::kFontSuffix + ")";
            return false;
        }
    }
    return true;
}

bool CheckRewardLooks(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // Writes out only on success; the callers leave at the first failure, so the zeros set before
    // are not used then.
    const auto whole = [](const rapidjson::Value& row, const char* name, int32_t& out) {
        const auto m = row.FindMember(name);
        if (m == row.MemberEnd() || !m->value.IsInt())
            return false;
        out = m->value.GetInt();
        return true;
    };
    // Null with the reason set when the list is missing, so a caller only has to leave.
    const auto list = [&doc, &reason](const char* name) -> const rapidjson::Value* {
        const auto m = doc.FindMember(name);
        if (m == doc.MemberEnd() || !m->value.IsArray())
        {
            reason = std::string(name) + " is missing or not a list";
            return nullptr;
        }
        return &m->value;
    };
    const rapidjson::Value* categories = list("categories");
    if (!categories)
        return false;
    std::set<int32_t> seen;
    for (rapidjson::SizeType i = 0; i < categories->Size(); ++i)
    {
        const rapidjson::Value& row = (*categories)[i];
        const std::string at = "categories[" + std::to_string(i) + "]";
        int32_t type = 0, category = 0;
        if (!row.IsObject() || !whole(row, "type", type) || !whole(row, "category", category))
        {
            reason = at + ": type and category are whole numbers";
            return false;
        }
        // The rule gets the pair, since whether a category is right may depend on the type it is
        // given for.
        if (const std::string problem = Game::RewardLookRules::CategoryProblem(type, category); !problem.empty())
        {
            reason = at + "." + problem;
            return false;
        }
        if (!seen.insert(type).second)
        {
            reason = at + ".type " + std::to_string(type) + " has a category before it";
            return false;
        }
    }
    const rapidjson::Value* looks = list("looks");
    if (!looks)
        return false;
    // The set is used again for the display types, which are numbered apart from the reward types,
    // so it must be emptied first.
    seen.clear();
    SheetNames read;
    for (rapidjson::SizeType i = 0; i < looks->Size(); ++i)
    {
        const rapidjson::Value& row = (*looks)[i];
        const std::string at = "looks[" + std::to_string(i) + "]";
        int32_t displayType = 0;
        if (!row.IsObject() || !whole(row, "displayType", displayType))
        {
            reason = at + ".displayType is missing or not a whole number";
            return false;
        }
        if (!seen.insert(displayType).second)
        {
            reason = at + ".displayType " + std::to_string(displayType) + " has a look before it";
            return false;
        }
        // A missing size factor counts as 1, and that value goes to the rule.
        double size = 1;
        if (const auto m = row.FindMember("sizeFactor"); m != row.MemberEnd())
        {
            if (!m->value.IsNumber())
            {
                reason = at + ".sizeFactor is " + ValueText(m->value) + ", not a number";
                return false;
            }
            size = m->value.GetDouble();
        }
        // The sprite names of this row by field. Reading a field that is not there adds an empty
        // text, so a missing sprite and an empty one mean the same below.
        std::map<std::string, std::string> sprites;
        for (const char* field : {"chest", "openChest", "overlay", "secondOverlay"})
        {
            const auto m = row.FindMember(field);
            if (m == row.MemberEnd())
                continue;
            if (!m->value.IsString())
            {
                reason = at + "." + field + " is " + ValueText(m->value) + ", not a sprite name";
                return false;
            }
            sprites[field] = m->value.GetString();
            // An empty name stands for no sprite and is not looked up on the sheet.
            if (!sprites[field].empty() && !resourcesRoot.empty())
                if (const std::string problem = SpriteProblem(resourcesRoot, "Rewards", sprites[field], read); !problem.empty())
                {
                    reason = at + "." + field + ": " + problem;
                    return false;
                }
        }
        const auto has = [&sprites](const char* field) { return !sprites[field].empty(); };
        // The rule is told only whether a sprite is given. That the names exist on the sheet was
        // settled in the loop above.
        if (const std::string problem = Game::RewardLookRules::LookProblem(displayType, size, has("openChest"), has("overlay"), has("secondOverlay"));
            !problem.empty())
        {
            reason = at + "." + problem;
            return false;
        }
    }
    return true;
}

bool CheckCardOffers(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    std::string why;
    // For a number that must be present: refuses a missing or wrongly typed one, then puts the
    // rule's words behind the value. The rule is a plain function pointer, so price and chance can
    // pass different ones.
    const auto number = [&doc, &reason, &why](const char* name, bool (*rule)(double, std::string&)) {
        const auto m = doc.FindMember(name);
        if (m == doc.MemberEnd() || !m->value.IsNumber())
        {
            reason = std::string(name) + " is " + (m == doc.MemberEnd() ? std::string("missing") : ValueText(m->value)) + ", not a number";
            return false;
        }
        if (!rule(m->value.GetDouble(), why))
        {
            reason = std::string(name) + " " + ValueText(m->value) + " " + why;
            return false;
        }
        return true;
    };
    if (!number("regularPrice", Game::CardOfferRules::CheckPrice) || !number("specialPrice", Game::CardOfferRules::CheckPrice) ||
        !number("specialChance", Game::CardOfferRules::CheckChance))
        return false;
    // This switch is required, while the two below may be left out; a missing one would leave open
    // whether picks cost anything.
    if (const auto paid = doc.FindMember("paidPicks"); paid == doc.MemberEnd() || !paid->value.IsBool())
    {
        reason = "paidPicks is missing or not true or false";
        return false;
    }
    for (const char* flag : {"shuffle", "bonusOffers"})
        if (const auto m = doc.FindMember(flag); m != doc.MemberEnd() && !m->value.IsBool())
        {
            reason = std::string(flag) + " is not true or false";
            return false;
        }
    using WholeRule = bool (*)(int64_t, std::string&);
    // Two optional whole numbers, each with its own rule. The type is tested first in the
    // condition, so the rule is not asked about a value it cannot take.
    for (const auto& [field, rule] : {std::pair<const char*, WholeRule>{"bonusCap", Game::CardOfferRules::CheckBonusCap},
                                      std::pair<const char*, WholeRule>{"bonusCooldownMinutes", Game::CardOfferRules::CheckBonusCooldown}})
    {
        const auto m = doc.FindMember(field);
        if (m == doc.MemberEnd())
            continue;
        if (!m->value.IsInt64() || !rule(m->value.GetInt64(), why))
        {
            // why is filled by the rule only; for a value of another type the message supplies its
            // own words.
            reason = std::string(field) + " " + ValueText(m->value) + ": the bonus " + (m->value.IsInt64() ? why : std::string("is not a whole number"));
            return false;
        }
    }
    const std::optional<rapidjson::Document> texts = ReadEnglishTexts(resourcesRoot);
    const auto list = doc.FindMember("cards");
    if (list == doc.MemberEnd() || !list->value.IsArray())
    {
        reason = "cards is missing or not a list";
        return false;
    }
    // An offer deals kCardsPerOffer different cards, so a shorter table could not fill one.
    if (list->value.Size() < static_cast<rapidjson::SizeType>(Game::CardOfferRules::kCardsPerOffer))
    {
        reason = "cards holds " + std::to_string(list->value.Size()) + " cards, fewer than the three an offer deals";
        return false;
    }
    std::set<std::string> ids;
    SheetNames read;
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
    {
        const rapidjson::Value& card = list->value[i];
        const std::string at = "cards[" + std::to_string(i) + "].";
        if (!card.IsObject())
        {
            reason = "cards[" + std::to_string(i) + "] is not an object";
            return false;
        }
        // Missing members and members of another type become empty texts, which each test below
        // refuses as missing.
        const auto text = [&card](const char* name) {
            const auto m = card.FindMember(name);
            return m != card.MemberEnd() && m->value.IsString() ? std::string(m->value.GetString()) : std::string();
        };
        const std::string id = text("id");
        // The emptiness test stands first, so an empty id is not recorded.
        if (id.empty() || !ids.insert(id).second)
        {
            reason = at + "id '" + id + "' is empty or names a card before it";
            return false;
        }
        const std::string effect = text("effect");
        // The perk has to be given by its exact name here; unlike in the effect table, a number is
        // not turned into one.
        if (!IsEnumMember(kPerkNames, effect) || effect == "None")
        {
            reason = at + "effect '" + effect + "' is no member of " + kPerkNames.typeName + " other than None";
            return false;
        }
        const std::string icon = text("icon");
        if (icon.empty())
        {
            reason = at + "icon is missing";
            return false;
        }
        if (!resourcesRoot.empty())
            if (const std::string problem = SpriteProblem(resourcesRoot, "Rewards", icon, read); !problem.empty())
            {
                reason = at + "icon: " + problem;
                return false;
            }
        const std::string name = text("name");
        if (name.empty() || (texts && !texts->HasMember(name.c_str())))
        {
            reason = at + "name '" + name + "' is not a text of Localization/en.json";
            return false;
        }
        using Rule = bool (*)(double, std::string&);
        // The three numbers are all required. value and specialValue share a rule, growth has its
        // own.
        const std::pair<const char*, Rule> rules[] = {
            {"value", Game::CardOfferRules::CheckValue}, {"specialValue", Game::CardOfferRules::CheckValue}, {"growth", Game::CardOfferRules::CheckGrowth}};
        for (const auto& [field, rule] : rules)
        {
            const auto m = card.FindMember(field);
            if (m == card.MemberEnd() || !m->value.IsNumber() || !rule(m->value.GetDouble(), why))
            {
                // Chooses between the rule's words and "is not a number", because why may still
                // hold the text of an earlier rule when the type is wrong.
                reason = at + field + " is " + (m == card.MemberEnd() ? std::string("missing") : ValueText(m->value)) + ", which " +
                         (m != card.MemberEnd() && m->value.IsNumber() ? why : std::string("is not a number"));
                return false;
            }
        }
    }
    return true;
}

// What the event page shows of an event, each optional: a description, its time, kind (upcoming or
// open) and duration, its runs' length,
// its tiers' thresholds, its rewards (a text and a sprite of the shop's sheet) and its rivals.
bool CheckEventPageFields(const rapidjson::Value& entry, const std::string& at, const std::string& resourcesRoot,
                          const std::optional<rapidjson::Document>& texts, std::string& reason)
{
    namespace R = Game::EventCatalogRules;
    // Written by whichever rule is asked and read straight after it fails; all the small readers
    // below share it.
    std::string why;
    // Checks a member that names a text. Required or not, a member that is present must be a
    // filled text and, with a text table, one of its keys.
    const auto textKey = [&](const rapidjson::Value& object, const char* name, const std::string& where, bool required) {
        const auto m = object.FindMember(name);
        if (m == object.MemberEnd() && !required)
            return true;
        if (m == object.MemberEnd() || !m->value.IsString() || m->value.GetStringLength() == 0 || (texts && !texts->HasMember(m->value.GetString())))
        {
            reason = where + name + (m == object.MemberEnd() ? std::string(" is missing") : " " + ValueText(m->value) + " is not a text of Localization/en.json");
            return false;
        }
        return true;
    };
    // rule is a template parameter here, so lambdas that capture why can be passed, unlike the
    // function pointers of the card table.
    const auto number = [&](const rapidjson::Value& object, const char* name, const std::string& where, bool required, const auto& rule) {
        const auto m = object.FindMember(name);
        if (m == object.MemberEnd() && !required)
            return true;
        if (m == object.MemberEnd() || !m->value.IsInt64())
        {
            reason = where + name + " is " + (m == object.MemberEnd() ? std::string("missing") : ValueText(m->value)) + ", not a whole number";
            return false;
        }
        if (!rule(m->value.GetInt64()))
        {
            reason = where + name + " " + ValueText(m->value) + " " + why;
            return false;
        }
        return true;
    };
    // A missing list is fine and leaves out null, which the loops below test before asking for the
    // size.
    const auto list = [&](const char* name, size_t most, const rapidjson::Value*& out) {
        out = nullptr;
        const auto m = entry.FindMember(name);
        if (m == entry.MemberEnd())
            return true;
        if (!m->value.IsArray() || m->value.Size() > most)
        {
            reason = at + name + " is not a list of at most " + std::to_string(most);
            return false;
        }
        out = &m->value;
        return true;
    };
    if (!textKey(entry, "description", at, false) || !number(entry, "startsAt", at, false, [&](int64_t v) { return R::CheckStart(v, why); }) ||
        !number(entry, "runMinutes", at, false, [&](int64_t v) { return R::CheckRunMinutes(v, why); }) ||
        !number(entry, "durationMinutes", at, false, [&](int64_t v) { return R::CheckRunMinutes(v, why); }) ||
        !number(entry, "kind", at, false, [&](int64_t v) { return R::CheckKind(v, why); }))
        return false;
    // An open event is shown until its time: it needs one.
    const auto kind = entry.FindMember("kind");
    const auto startsAt = entry.FindMember("startsAt");
    // kind and startsAt have passed the number reader above, so the getters fit. A missing time is
    // handed to the rule as 0.
    if (kind != entry.MemberEnd() &&
        !R::CheckKindTime(kind->value.GetInt64(), startsAt == entry.MemberEnd() ? 0 : startsAt->value.GetInt64(), why))
    {
        reason = at + "kind " + ValueText(kind->value) + " " + why;
        return false;
    }
    const rapidjson::Value* tiers = nullptr;
    if (!list("tiers", R::kMaxTiers, tiers))
        return false;
    for (rapidjson::SizeType i = 0; tiers && i < tiers->Size(); ++i)
        if (!(*tiers)[i].IsInt64() || !R::CheckPoints((*tiers)[i].GetInt64(), false, why))
        {
            reason = at + "tiers[" + std::to_string(i) + "] " + ValueText((*tiers)[i]) + " " +
                     ((*tiers)[i].IsInt64() ? why : std::string("is not a whole number"));
            return false;
        }
    const rapidjson::Value* rewards = nullptr;
    if (!list("rewards", R::kMaxRewards, rewards))
        return false;
    std::set<std::string> itemIds;
    // The item tables are read at the first reward that names an item, so an event without item
    // rewards opens none of them. The ids are kept for the rest of this event.
    const auto knownItem = [&](const std::string& id) {
        if (itemIds.empty())
            for (const char* table : {"Items1.tsv", "Items2.tsv", "Items3.tsv"})
            {
                std::ifstream in(resourcesRoot + "/Config/" + table, std::ios::binary);
                std::string line;
                while (in && std::getline(in, line))
                    if (!line.empty() && line[0] != '#')
                        itemIds.insert(line.substr(0, line.find('\t')));
            }
        return itemIds.count(id) > 0;
    };
    SheetNames sheets;
    // The event's icon beside its title and its picture beside its description.
    for (const char* name : {"icon", "picture"})
    {
        const auto sprite = entry.FindMember(name);
        if (sprite == entry.MemberEnd())
            continue;
        const std::string problem = sprite->value.IsString() ? SpriteProblem(resourcesRoot, "Shop", sprite->value.GetString(), sheets)
                                                             : ValueText(sprite->value) + " is not a sprite name";
        if (!problem.empty())
        {
            reason = at + name + " " + problem;
            return false;
        }
    }
    for (rapidjson::SizeType i = 0; rewards && i < rewards->Size(); ++i)
    {
        const rapidjson::Value& reward = (*rewards)[i];
        const std::string where = at + "rewards[" + std::to_string(i) + "].";
        if (!reward.IsObject())
        {
            reason = at + "rewards[" + std::to_string(i) + "] is not an object";
            return false;
        }
        const auto item = reward.FindMember("item");
        if (item != reward.MemberEnd())
        {
            // An item line is shown in the item row: it needs no text of its own.
            if (!item->value.IsString() || !knownItem(item->value.GetString()))
            {
                reason = where + "item " + ValueText(item->value) + " is no item of Config/Items1.tsv, Items2.tsv or Items3.tsv";
                return false;
            }
            // Leaves the row here, so a text or an icon beside an item is not looked at.
            continue;
        }
        if (!textKey(reward, "text", where, true))
            return false;
        const auto icon = reward.FindMember("icon");
        if (icon != reward.MemberEnd())
        {
            const std::string problem = icon->value.IsString() ? SpriteProblem(resourcesRoot, "Shop", icon->value.GetString(), sheets)
                                                               : ValueText(icon->value) + " is not a sprite name";
            if (!problem.empty())
            {
                reason = where + "icon " + problem;
                return false;
            }
        }
    }
    const rapidjson::Value* rivals = nullptr;
    // Like the rewards, rivals are optional, but a rival that is listed needs a name and a score;
    // when it was last seen and its avatar may be missing.
    if (!list("rivals", R::kMaxRivals, rivals))
        return false;
    for (rapidjson::SizeType i = 0; rivals && i < rivals->Size(); ++i)
    {
        const rapidjson::Value& rival = (*rivals)[i];
        const std::string where = at + "rivals[" + std::to_string(i) + "].";
        if (!rival.IsObject())
        {
            reason = at + "rivals[" + std::to_string(i) + "] is not an object";
            return false;
        }
        if (!textKey(rival, "name", where, true) || !number(rival, "score", where, true, [&](int64_t v) { return R::CheckPoints(v, true, why); }) ||
            !number(rival, "seenAgo", where, false, [&](int64_t v) { return R::CheckSeenAgo(v, why); }))
            return false;
        const auto avatar = rival.FindMember("avatar");
        if (avatar != rival.MemberEnd())
        {
            // Avatars come from another sheet than the event's icons; the cache keeps both sheets
            // apart by name.
            const std::string problem = avatar->value.IsString() ? SpriteProblem(resourcesRoot, "SocialSheet", avatar->value.GetString(), sheets)
                                                                 : ValueText(avatar->value) + " is not a sprite name";
            if (!problem.empty())
            {
                reason = where + "avatar " + problem;
                return false;
            }
        }
    }
    return true;
}

// The event catalogue: a cap and, per event, its own key, an English name and a whole count.
bool CheckEventCatalog(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    std::string why;
    // A required whole number. The message goes to out instead of reason so that the reader needs
    // to capture only why, and at is empty for members at the top.
    const auto whole = [&why](const rapidjson::Value& object, const char* name, const std::string& at, bool (*rule)(int64_t, std::string&), std::string& out) {
        const auto m = object.FindMember(name);
        if (m == object.MemberEnd() || !m->value.IsInt64())
        {
            out = at + name + " is " + (m == object.MemberEnd() ? std::string("missing") : ValueText(m->value)) + ", not a whole number";
            return false;
        }
        if (!rule(m->value.GetInt64(), why))
        {
            out = at + name + " " + ValueText(m->value) + " " + why;
            return false;
        }
        return true;
    };
    if (!whole(doc, "cap", std::string(), Game::EventCatalogRules::CheckCap, reason))
        return false;
    // Read once here and passed to CheckEventPageFields for each entry, which keeps the text file
    // from being opened for every event.
    const std::optional<rapidjson::Document> texts = ReadEnglishTexts(resourcesRoot);
    const auto list = doc.FindMember("entries");
    if (list == doc.MemberEnd() || !list->value.IsArray())
    {
        reason = "entries is missing or not a list";
        return false;
    }
    std::set<std::string> keys;
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
    {
        const rapidjson::Value& entry = list->value[i];
        const std::string at = "entries[" + std::to_string(i) + "].";
        if (!entry.IsObject())
        {
            reason = "entries[" + std::to_string(i) + "] is not an object";
            return false;
        }
        const auto text = [&entry](const char* name) {
            const auto m = entry.FindMember(name);
            return m != entry.MemberEnd() && m->value.IsString() ? std::string(m->value.GetString()) : std::string();
        };
        const std::string key = text("key");
        // The key must be filled and new; the set spans the whole catalogue.
        if (key.empty() || !keys.insert(key).second)
        {
            reason = at + "key '" + key + "' is empty or names an event before it";
            return false;
        }
        const std::string name = text("name");
        if (name.empty() || (texts && !texts->HasMember(name.c_str())))
        {
            reason = at + "name '" + name + "' is not a text of Localization/en.json";
            return false;
        }
        if (!whole(entry, "count", at, Game::EventCatalogRules::CheckCount, reason))
            return false;
        // What an event must have is checked above; this call takes the optional fields of its
        // page.
        if (!CheckEventPageFields(entry, at, resourcesRoot, texts, reason))
            return false;
    }
    return true;
}

// Sprites the game names in code, by sheet: one the sheet lacks would show as a blank.
struct CodeNamedSprites
{
    // The sheet's name without folder and suffix.
    const char* sheet;
    // The pointers refer to the game's constants, which live as long as the program, so nothing is
    // copied.
    std::vector<const char*> names;
    // Who shows the sprites, for the message.
    const char* shower;
};

const std::vector<CodeNamedSprites>& CodeNamedSpriteLists()
{
    // Put together once, at the first call. The feed's icons and medal icons lie on one sheet and
    // are joined to a single list.
    static const std::vector<CodeNamedSprites> lists = [] {
        using Feed = Game::App::CompetitionFeedText;
        std::vector<const char*> feed(std::begin(Feed::kIcons), std::end(Feed::kIcons));
        feed.insert(feed.end(), std::begin(Feed::kMedalIcons), std::end(Feed::kMedalIcons));
        using Cell = Game::DungeonLevelButton;
        return std::vector<CodeNamedSprites>{
            {Feed::kSheet, feed, "the competition feed"},
            {Game::StatusCellSprites::kSheet, {Game::StatusCellSprites::kAll.begin(), Game::StatusCellSprites::kAll.end()}, "the status cell"},
            {Cell::kSheet, {Cell::kLockedSprite, Cell::kReachedSprite, Cell::kNotReachedSprite}, "the floor map's cell"},
        };
    }();
    return lists;
}

bool IsSheetOfCodeNamedSprites(const std::string& relative)
{
    // CheckGameData asks this before handing a sheet over, so sheets without names in the code
    // skip the parse.
    for (const CodeNamedSprites& list : CodeNamedSpriteLists())
        if (relative == std::string("Sheets/") + list.sheet + ".sheet.json")
            return true;
    return false;
}

bool CheckCodeNamedSprites(const std::string& relative, const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("sprites") || !doc["sprites"].IsArray())
        return true;   // the sheet's own check names that
    // All names of the sheet are gathered first, since the lists ask for them in another order
    // than the sheet has them.
    std::set<std::string> names;
    for (const rapidjson::Value& sprite : doc["sprites"].GetArray())
        if (sprite.IsObject() && sprite.HasMember("name") && sprite["name"].IsString())
            names.insert(sprite["name"].GetString());
    // Does not stop at the first list that fits: two lists may speak of the same sheet, and both
    // are checked.
    for (const CodeNamedSprites& list : CodeNamedSpriteLists())
    {
        if (relative != std::string("Sheets/") + list.sheet + ".sheet.json")
            continue;
        for (const char* name : list.names)
            if (!names.count(name))
            {
                reason = std::string("sprites: no sprite '") + name + "', which " + list.shower + " shows";
                return false;
            }
    }
    return true;
}

// Config/HudAlerts: the level that opens the shop, the floors and mode runs that light its alert, two switches.
bool CheckHudAlerts(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;   // the JSON check names that
    // The level judged when the file does not set one.
    int64_t unlock = 5;
    if (const auto m = doc.FindMember("shopUnlockLevel"); m != doc.MemberEnd())
    {
        if (!m->value.IsInt64())
        {
            reason = "shopUnlockLevel is " + ValueText(m->value) + ", not a whole number";
            return false;
        }
        unlock = m->value.GetInt64();
    }
    // Stays empty when the member is missing; the rule at the end sees the floors and the runs
    // together with the level.
    std::vector<int64_t> floors;
    if (const auto m = doc.FindMember("alertFloors"); m != doc.MemberEnd())
    {
        if (!m->value.IsArray())
        {
            reason = "alertFloors is " + ValueText(m->value) + ", not a list";
            return false;
        }
        for (rapidjson::SizeType j = 0; j < m->value.Size(); ++j)
        {
            const rapidjson::Value& entry = m->value[j];
            const auto floor = entry.IsObject() ? entry.FindMember("floor") : entry.MemberEnd();
            if (!entry.IsObject() || floor == entry.MemberEnd() || !floor->value.IsInt64())
            {
                reason = "alertFloors[" + std::to_string(j) + "].floor is missing or not a whole number";
                return false;
            }
            floors.push_back(floor->value.GetInt64());
        }
    }
    std::vector<std::string> runs;
    if (const auto m = doc.FindMember("alertRuns"); m != doc.MemberEnd())
    {
        if (!m->value.IsArray())
        {
            reason = "alertRuns is " + ValueText(m->value) + ", not a list";
            return false;
        }
        for (rapidjson::SizeType j = 0; j < m->value.Size(); ++j)
        {
            if (!m->value[j].IsString())
            {
                reason = "alertRuns[" + std::to_string(j) + "] is " + ValueText(m->value[j]) + ", not a mode run's id";
                return false;
            }
            // Takes the length along, so the id is kept whole even with a zero character in it.
            runs.emplace_back(m->value[j].GetString(), m->value[j].GetStringLength());
        }
    }
    for (const char* field : {"firstAlertSwitch", "offerAlertSwitch"})
        if (const auto m = doc.FindMember(field); m != doc.MemberEnd() && !m->value.IsBool())
        {
            reason = std::string(field) + " is " + ValueText(m->value) + ", not true or false";
            return false;
        }
    // Has the last word: everything before it was about types, this is about the values and how
    // they go together.
    reason = Game::Hud::HudAlertRules::Problem(unlock, floors, runs);
    return reason.empty();
}

// Config/PromotionEvents: what an event's screen shows; a text key missing from
// Localization/en.json or an info row's icon missing from its sheet is refused here.
bool CheckPromotionEventScreens(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    // Without the folder neither texts nor sheets can be looked up, so the whole check is left
    // out, its shape rules included.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("events") || !doc["events"].IsArray() || resourcesRoot.empty())
        return true;
    rapidjson::Document texts;
    {
        std::ifstream en(resourcesRoot + "/Localization/en.json", std::ios::binary);
        std::stringstream text;
        text << en.rdbuf();
        const std::string enBytes = text.str();
        texts.Parse(enBytes.c_str(), enBytes.size());
    }
    // A missing or broken text table turns off only the lookup of keys; the other rules still run.
    const bool haveTexts = !texts.HasParseError() && texts.IsObject();
    SheetNames read;
    const rapidjson::Value& events = doc["events"];
    for (rapidjson::SizeType i = 0; i < events.Size(); ++i)
    {
        const rapidjson::Value& e = events[i];
        if (!e.IsObject())
            continue;
        const std::string at = "events[" + std::to_string(i) + "]";
        // An empty text is accepted as a key that names nothing. That suits the titles; the info
        // rows below ask for a filled one themselves.
        const auto key = [&](const rapidjson::Value& v, const std::string& field) {
            if (!v.IsString())
            {
                reason = field + ": " + ValueText(v) + " is not a text key";
                return false;
            }
            if (haveTexts && v.GetStringLength() > 0 && !texts.HasMember(v.GetString()))
            {
                reason = field + ": '" + v.GetString() + "' is not a text of Localization/en.json";
                return false;
            }
            return true;
        };
        for (const char* field : {"title", "subtitle", "body"})
            if (e.HasMember(field) && !key(e[field], at + "." + field))
                return false;
        // The value is read only after IsInt, and a missing badge kind is fine.
        if (e.HasMember("badgeKind") && !(e["badgeKind"].IsInt() && (e["badgeKind"].GetInt() == 0 || e["badgeKind"].GetInt() == 1)))
        {
            reason = at + ".badgeKind: " + ValueText(e["badgeKind"]) + " is not 0 (the badge's second slot) or 1 (its main slot)";
            return false;
        }
        // Goals are checked for their title alone, and goals or titles that are missing are passed
        // over.
        if (e.HasMember("goals") && e["goals"].IsArray())
            for (rapidjson::SizeType j = 0; j < e["goals"].Size(); ++j)
                if (e["goals"][j].IsObject() && e["goals"][j].HasMember("title") &&
                    !key(e["goals"][j]["title"], at + ".goals[" + std::to_string(j) + "].title"))
                    return false;
        if (!e.HasMember("rows"))
            continue;
        if (!e["rows"].IsArray())
        {
            reason = at + ".rows: a list of info rows";
            return false;
        }
        for (rapidjson::SizeType j = 0; j < e["rows"].Size(); ++j)
        {
            const rapidjson::Value& row = e["rows"][j];
            const std::string field = at + ".rows[" + std::to_string(j) + "]";
            // The order of the tests matters: key shows that the text is a string before its
            // length is asked for.
            if (!row.IsObject() || !row.HasMember("text") || !key(row["text"], field + ".text") || row["text"].GetStringLength() == 0)
            {
                // key may already have written a more exact reason, such as the name of the
                // unknown text, and this general one must not replace it.
                if (reason.empty())
                    reason = field + ".text: an info row needs a text key";
                return false;
            }
            if (!row.HasMember("icon"))
                continue;
            const std::string icon = row["icon"].IsString() ? row["icon"].GetString() : std::string();
            const size_t slash = icon.find('/');
            // "Shop/star" splits into the sheet Shop and the sprite star. Without a slash, with
            // one at the start or with one at the very end, one half would be empty.
            if (slash == std::string::npos || slash == 0 || slash + 1 == icon.size())
            {
                reason = field + ".icon: " + ValueText(row["icon"]) + " is not SHEET/SPRITE";
                return false;
            }
            if (const std::string problem = SpriteProblem(resourcesRoot, icon.substr(0, slash), icon.substr(slash + 1), read); !problem.empty())
            {
                reason = field + ".icon: " + problem;
                return false;
            }
        }
    }
    return true;
}

bool CheckPrefabCounters(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    // Fresh lists for each prefab: a kind of counter or a side slot may come again in another
    // prefab, but not within this one.
    std::vector<int> kinds;
    std::vector<int> sideSlots;
    // The four checks share one parse and stop at the first that fails, so the reason is the one
    // it wrote.
    return CheckCurrencyCounters(doc, std::string(), kinds, reason) && CheckPulses(doc, std::string(), reason) && CheckHudController(doc, reason) &&
           CheckSideButtons(doc, std::string(), sideSlots, reason);
}


// Components whose every part the game reads once shown: one left unset would show a blank
// or untouchable widget, so each is asked for here (a path that names no object is refused
// where references resolve).
struct RequiredParts
{
    // The script's full name, compared exactly.
    const char* script;
    // How messages call the component.
    const char* noun;
    // Entries not given in a row are null, which ends the list for the loop below. A row may also
    // fill all 12, as the loop stops at the array's end too.
    const char* parts[12]; // ends at the first null
};

const RequiredParts kRequiredParts[] = {
    // Window 1's slot cell.
    {"Game.AbilitySlotCell", "the ability slot cell",
     {"Button", "LevelUpBadge", "Background", "Icon", "EquippedMarker", "NameText", "LevelText", "Group", "OwnedOnly", "LevelUpEnabled", "Target"}},
    // A priced button: its label and currency icon show with each state.
    {"Game.StateButton", "the state button", {"Target", "Face", "Label", "PriceText", "CurrencyIcon"}},
    // Content 35 shows its text and brings its anchor over the control that opened it.
    {"Game.ScrollTextContent", "the scrolling text", {"Anchor", "TextLabel"}},
    // A character slot's looks switch all of these.
    {"Game.CharacterSlotCell", "the character slot cell", {"Button", "OwnedView", "ProgressSlider", "ExtraGraphic", "LevelLabel", "FrameGraphic", "Portrait"}},
    // The floor map's cell: without its overlay a floor too far ahead would still show its lock; its markers tell its place;
    // an open floor shows the day's bonus line and its state icon.
    // Window 31's message icon takes one of its two sprites at each opening.
    {"Game.LevelProgressBar", "the loading window", {"MessageIcon", "FlagIconSprite", "MessageIconSprite"}},
    {"Game.DungeonLevelButton", "the floor map's cell", {"LockedOverlay", "NotNewestMarker", "FirstMarker", "DefaultLevelMarker", "BonusText", "StateIcon"}},
};

// Walks the prefab from its root and compares each scripted component with the table. path already
// ends in a dot, so a part two levels down is reported as
// "children[0].children[2].components[1].Icon: ...".
bool CheckRequiredParts(const rapidjson::Value& go, const std::string& path, size_t depth, std::string& reason)
{
    // Objects more than 64 levels below the root are not looked at, which bounds the recursion.
    if (depth > 64 || !go.IsObject())
        return true;
    if (go.HasMember("components") && go["components"].IsArray())
        for (rapidjson::SizeType i = 0; i < go["components"].Size(); ++i)
        {
            const rapidjson::Value& c = go["components"][i];
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            for (const RequiredParts& required : kRequiredParts)
            {
                if (std::strcmp(c["script"].GetString(), required.script) != 0)
                    continue;
                // The pointer test stands after the bounds test, so the element past the last is
                // not read.
                for (const char* const* p = required.parts; p != std::end(required.parts) && *p; ++p)
                    if (const char* part = *p; !c.HasMember(part) || !c[part].IsString() || c[part].GetStringLength() == 0)
                    {
                        reason = path + "components[" + std::to_string(i) + "]." + part + ": " + required.noun + " needs its " + part;
                        return false;
                    }
            }
        }
    if (go.HasMember("children") && go["children"].IsArray())
        for (rapidjson::SizeType i = 0; i < go["children"].Size(); ++i)
            if (!CheckRequiredParts(go["children"][i], path + "children[" + std::to_string(i) + "].", depth + 1, reason))
                return false;
    return true;
}

bool CheckPrefabRequiredParts(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    // A text that does not parse passes; otherwise the walk starts at depth 0 with an empty path.
    return doc.HasParseError() || CheckRequiredParts(doc, std::string(), 0, reason);
}

// The character pool's factory takes a cell only with its slot on the root (else the roster opens
// empty), and the roster's cell without its Slot would never take the slot's looks.
bool CheckCharacterPoolCell(const std::string& relative, const std::string& bytes, std::string& reason)
{
    // The game's constant has no suffix. All other prefabs leave here before the parse, as this
    // rule is for one file.
    if (relative != std::string(Game::CharacterSelectMenu::kCellPrefab) + ".prefab.json")
        return true;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    bool slot = false;
    if (doc.HasMember("components") && doc["components"].IsArray())
        for (rapidjson::SizeType i = 0; i < doc["components"].Size(); ++i)
        {
            const rapidjson::Value& c = doc["components"][i];
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            const std::string script = c["script"].GetString();
            // Remembers that the slot was seen without leaving the loop, because the roster's cell
            // may come after it.
            slot = slot || script == "Game.CharacterSlotCell";
            if (script == "Game.CharacterSelectCell" && (!c.HasMember("Slot") || !c["Slot"].IsString() || c["Slot"].GetStringLength() == 0))
            {
                reason = "components[" + std::to_string(i) + "].Slot: the roster's cell needs its Slot";
                return false;
            }
        }
    // The reason is set just when slot is false, so it fits the value returned.
    if (!slot)
        reason = "components: the character pool's cell needs a Game.CharacterSlotCell on its root";
    return slot;
}

// A reward burst (Game.RewardBurst on a prefab's root) plays Lifetime seconds; its sparks leave
// their places along their directions by Reach and its flash grows by half: all of it stays in
// the root's box, where the game and its cases look for the burst.
bool CheckRewardBurst(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("components") || !doc["components"].IsArray())
        return true;
    const rapidjson::Value& components = doc["components"];
    // Two components of the root are needed, the burst and its rectangle, and they may stand in
    // any order; so both are found first and judged after the loop.
    const rapidjson::Value* burst = nullptr;
    const rapidjson::Value* box = nullptr;
    rapidjson::SizeType at = 0;
    for (rapidjson::SizeType i = 0; i < components.Size(); ++i)
    {
        const rapidjson::Value& c = components[i];
        if (!c.IsObject())
            continue;
        if (c.HasMember("class") && c["class"].IsString() && std::strcmp(c["class"].GetString(), "RectTransform") == 0)
            box = &c;
        // The index is kept with the pointer because messages name the field by it.
        if (c.HasMember("script") && c["script"].IsString() && std::strcmp(c["script"].GetString(), "Game.RewardBurst") == 0)
            burst = &c, at = i;
    }
    if (!burst)
        return true;
    const std::string field = "components[" + std::to_string(at) + "].";
    const auto number = [](const rapidjson::Value& c, const char* name, double fallback) {
        return !c.HasMember(name) ? fallback : c[name].IsNumber() ? c[name].GetDouble() : std::nan("");
    };
    // Missing fields take the values 0.4 and 110. Both pass the tests below, so a message that
    // shows the member is reached only when the member exists.
    const double life = number(*burst, "Lifetime", 0.4), reach = number(*burst, "Reach", 110);
    if (!(life > 0) || !std::isfinite(static_cast<float>(life)))
    {
        reason = field + "Lifetime: a burst lasts a time above 0, not " + ValueText((*burst)["Lifetime"]);
        return false;
    }
    if (!(reach >= 0) || !std::isfinite(static_cast<float>(reach)))
    {
        reason = field + "Reach: a burst's sparks travel 0 or more, not " + ValueText((*burst)["Reach"]);
        return false;
    }
    // Reads a list of two numbers. A missing component or field counts as 0 and 0 and is no error;
    // only a field of another shape is.
    const auto pair = [](const rapidjson::Value* c, const char* name, double& x, double& y) {
        x = y = 0;
        if (!c || !c->HasMember(name))
            return true;
        const rapidjson::Value& v = (*c)[name];
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
            return false;
        x = v[0].GetDouble(), y = v[1].GetDouble();
        return std::isfinite(x) && std::isfinite(y);
    };
    double halfW = 0, halfH = 0;
    // That missing counts as 0 is what refuses a burst without a rectangle here: its sizes are not
    // above 0.
    if (!pair(box, "m_SizeDelta", halfW, halfH) || !(halfW > 0) || !(halfH > 0))
    {
        reason = "components.RectTransform.m_SizeDelta: a burst needs a box of two sizes above 0";
        return false;
    }
    // Turned into half sizes, because the places below are measured from the middle: a box of 400
    // by 300 reaches 200 and 150.
    halfW /= 2, halfH /= 2;
    const std::string flash = burst->HasMember("Flash") && (*burst)["Flash"].IsString() ? (*burst)["Flash"].GetString() : std::string();
    if (!doc.HasMember("children") || !doc["children"].IsArray())
        return true;
    const rapidjson::Value& children = doc["children"];
    for (rapidjson::SizeType i = 0; i < children.Size(); ++i)
    {
        const rapidjson::Value& child = children[i];
        if (!child.IsObject() || !child.HasMember("components") || !child["components"].IsArray())
            continue;
        const rapidjson::Value* rect = nullptr;
        bool drawn = false;
        for (const rapidjson::Value& c : child["components"].GetArray())
            if (c.IsObject() && c.HasMember("class") && c["class"].IsString())
            {
                if (std::strcmp(c["class"].GetString(), "RectTransform") == 0)
                    rect = &c;
                drawn = drawn || (c.HasMember("script") && c["script"].IsString() && std::strcmp(c["script"].GetString(), "OrvanEngine.UI.Image") == 0);
            }
        // Only children that draw an image are measured; the others cannot stick out of the box.
        if (!drawn)
            continue;
        const std::string name = child.HasMember("m_Name") && child["m_Name"].IsString() ? child["m_Name"].GetString() : std::string();
        const std::string where = "children[" + std::to_string(i) + "].";
        double px = 0, py = 0, w = 0, h = 0;
        if (!pair(rect, "m_AnchoredPosition", px, py) || !pair(rect, "m_SizeDelta", w, h))
        {
            reason = where + "RectTransform: a burst's part needs a place and a size of two numbers";
            return false;
        }
        double ex = 0, ey = 0;
        // The flash is known by its reference: a child named Glow is the flash when the field
        // starts with "~/Glow:". It stays in place and grows to one and a half times its size, so
        // it reaches 0.75 of its width from its own middle instead of 0.5.
        if (!flash.empty() && flash.rfind("~/" + name + ":", 0) == 0)
            ex = std::abs(px) + w * 0.75, ey = std::abs(py) + h * 0.75;
        else
        {
            // A spark flies away from the middle by reach. At (60, 80) the length is 100 and the
            // direction (0.6, 0.8); with a reach of 110 it ends at (126, 168). With a size of 40
            // by 40 it reaches 146 and 188, which fits a box of 400 by 400.
            const double length = std::sqrt(px * px + py * py);
            // A spark in the middle has no direction to fly in and is taken to go straight up,
            // which also avoids dividing by 0.
            const double dx = length > 1e-4 ? px / length : 0, dy = length > 1e-4 ? py / length : 1;
            ex = std::abs(px + dx * reach) + w / 2, ey = std::abs(py + dy * reach) + h / 2;
        }
        // The small tolerance lets a part that ends exactly on the edge pass in spite of rounding.
        if (ex > halfW + 1e-3 || ey > halfH + 1e-3)
        {
            char text[160];
            // snprintf cuts the text at the end of the buffer, so a long name shortens the message
            // but does not write past it.
            std::snprintf(text, sizeof text, "%s%s: the burst's part '%s' reaches %.1f x %.1f from the middle, out of its box of %.1f x %.1f",
                          where.c_str(), "m_AnchoredPosition", name.c_str(), ex, ey, halfW, halfH);
            reason = text;
            return false;
        }
    }
    return true;
}

// The preview camera's framings (Game.CharacterPreviewCamera): the table the game builds at
// wake refuses a key given twice, and an offset that is not three numbers would place the
// camera nowhere; both are refused here, naming the field.
bool CheckFramingEntry(const rapidjson::Value& entry, const std::string& field, std::string& reason)
{
    // Shared by the default framing and the listed ones; field is their place in the file. Every
    // member may be missing, and those present must have the right form.
    if (!entry.IsObject())
    {
        reason = field + ": a framing is an object";
        return false;
    }
    if (entry.HasMember("Key") && !entry["Key"].IsInt())
    {
        reason = field + ".Key: a framing's key is a whole number (a view kind)";
        return false;
    }
    if (entry.HasMember("Offset"))
    {
        const rapidjson::Value& offset = entry["Offset"];
        bool ok = offset.IsArray() && offset.Size() == 3;
        // ok stands in the loop's condition, so the loop ends at the first bad number and does not
        // run at all when the list has another length.
        for (rapidjson::SizeType k = 0; ok && k < 3; ++k)
            ok = offset[k].IsNumber() && std::isfinite(offset[k].GetDouble()) && std::fabs(offset[k].GetDouble()) <= 1e6;
        if (!ok)
        {
            reason = field + ".Offset: an offset is three finite numbers, none beyond a million";
            return false;
        }
    }
    // The flag may be stored as true or false or as 0 or 1; any other number is refused.
    if (entry.HasMember("FixedRotation") && !entry["FixedRotation"].IsBool() && !(entry["FixedRotation"].IsInt() && (entry["FixedRotation"].GetInt() == 0 || entry["FixedRotation"].GetInt() == 1)))
    {
        reason = field + ".FixedRotation: 0, 1, true or false";
        return false;
    }
    return true;
}

bool CheckPreviewFramings(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("components") || !doc["components"].IsArray())
        return true;
    for (const rapidjson::Value& component : doc["components"].GetArray())
    {
        if (!component.IsObject() || !component.HasMember("script") || !component["script"].IsString() ||
            std::strcmp(component["script"].GetString(), "Game.CharacterPreviewCamera") != 0)
            continue;
        // The default framing is judged by the same rules as the others, but its key takes no part
        // in the test for repeated keys.
        if (component.HasMember("DefaultFraming") && !CheckFramingEntry(component["DefaultFraming"], "DefaultFraming", reason))
            return false;
        if (!component.HasMember("Framings"))
            continue;
        const rapidjson::Value& framings = component["Framings"];
        if (!framings.IsArray())
        {
            reason = "Framings: a list of framings";
            return false;
        }
        std::set<int> keys;
        for (rapidjson::SizeType i = 0; i < framings.Size(); ++i)
        {
            const std::string field = "Framings[" + std::to_string(i) + "]";
            if (!CheckFramingEntry(framings[i], field, reason))
                return false;
            // A framing without a key counts as key 0. Two such framings, or one beside an
            // explicit 0, are therefore refused as given twice.
            const int key = framings[i].HasMember("Key") ? framings[i]["Key"].GetInt() : 0;
            if (!keys.insert(key).second)
            {
                reason = field + ".Key: " + std::to_string(key) + " is given twice";
                return false;
            }
        }
    }
    return true;
}

// The reward view's slides by number of cells: ten finite factors from 0 to 10; the entries for 0, 1 and 2
// cells are 0, since its close moves the panels back by them although no slide ran.
bool CheckRewardViewSlides(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("components") || !doc["components"].IsArray())
        return true;
    for (const rapidjson::Value& component : doc["components"].GetArray())
    {
        if (!component.IsObject() || !component.HasMember("script") || !component["script"].IsString() ||
            std::strcmp(component["script"].GetString(), "Game.PlayerInfoMenu") != 0)
            continue;
        // The list is required once the menu is on the root, and the length must be exact because
        // the number of cells is the index.
        if (!component.HasMember("SlideFactors") || !component["SlideFactors"].IsArray() || component["SlideFactors"].Size() != 10)
        {
            reason = "SlideFactors: a list of ten factors, one for each number of cells from 0 to 9";
            return false;
        }
        const rapidjson::Value& factors = component["SlideFactors"];
        for (rapidjson::SizeType i = 0; i < factors.Size(); ++i)
        {
            const std::string field = "SlideFactors[" + std::to_string(i) + "]";
            // Both 0 and 10 pass. The type is asked first, so the getter is called on numbers
            // only.
            if (!factors[i].IsNumber() || !std::isfinite(factors[i].GetDouble()) || factors[i].GetDouble() < 0 || factors[i].GetDouble() > 10)
            {
                reason = field + ": a factor is a number from 0 to 10";
                return false;
            }
            // Runs after the range test, so the value is known to be a number. The indexes 0, 1
            // and 2 are the counts for which no slide runs.
            if (i < 3 && factors[i].GetDouble() != 0)
            {
                reason = field + ": " + ValueText(factors[i]) + " for " + std::to_string(i) + " cells; no slide runs for fewer than 3, so it is 0";
                return false;
            }
        }
    }
    return true;
}
} // namespace

// A cooldown bonus is added to the ability's cooldown as a fraction of it, so one
// that shortens it is below zero, and one at -1 or less leaves no cooldown at all.
// The perk table's cooldown perk and every modifier row aiming at cooldowns hold
// their values in (-1, 0]; an empty cell reads as 0.
bool CheckCooldownBonusValues(const std::string& bytes, bool modifierTable, std::string& reason)
{
    // A cell to check, by its index from 0, and the name messages give it.
    struct Column
    {
        size_t cell;
        const char* name;
    };
    static const Column perkColumns[] = {{1, "min"}, {2, "max"}};
    static const Column modifierColumns[] = {{11, "per level"}, {12, "min"}, {13, "max"}};
    for (const TableLine& row : TableLines(bytes))
    {
        const auto cell = [&](size_t i) { return i < row.cells.size() ? TrimmedCell(row.cells[i]) : std::string(); };
        // In the perk table the row is found by the perk's name. In the modifier table a row aims
        // at cooldowns when cell 3 says true or cell 2 is filled; all other rows may hold any
        // values.
        const bool cooldown = modifierTable ? (cell(3) == "true" || !cell(2).empty()) : cell(0) == "Cooldown";
        if (!cooldown)
            continue;
        for (const Column& c : modifierTable ? std::span<const Column>(modifierColumns) : std::span<const Column>(perkColumns))
        {
            const std::string value = cell(c.cell);
            if (value.empty())
                continue;
            // Text that is no number becomes not-a-number and fails the range below, so one
            // message covers both cases.
            const double v = IsNumber(value) ? std::strtod(value.c_str(), nullptr) : std::nan("");
            // -0.25 would shorten a cooldown of 8 s to 6 s and passes, as does 0. 0.1 would
            // lengthen it, and -1 would bring it down to 0; both are refused.
            if (!(v > -1.0 && v <= 0.0))
            {
                reason = CellPlace(row, c.cell) + " (" + c.name + " of the cooldown bonus " + cell(0) + "): '" + value +
                         "' is not a number above -1 and at most 0 (below 0 shortens the cooldown)";
                return false;
            }
        }
    }
    return true;
}

// The boss hunt's stages: named once each, thresholds rising, whole numbers from 0, a link to a stage that exists.
static bool CheckBossHuntStages(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true; // the JSON check names that
    // Sets the message with its field and returns false, so each rule below is one statement.
    const auto refuse = [&](const std::string& field, const std::string& problem) {
        reason = "field " + field + ": " + problem;
        return false;
    };
    if (!doc.IsObject() || !doc.HasMember("stages") || !doc["stages"].IsArray())
        return refuse("stages", "a list of stages is needed");
    const rapidjson::Value& stages = doc["stages"];
    std::vector<std::string> ids;
    // Starts below 0, so the first stage may have the threshold 0 while the later ones must lie
    // above the one before.
    int64_t last = -1;
    for (rapidjson::SizeType i = 0; i < stages.Size(); ++i)
    {
        const std::string at = "stages[" + std::to_string(i) + "]";
        const rapidjson::Value& s = stages[i];
        if (!s.IsObject())
            return refuse(at, "an object is needed");
        if (!s.HasMember("id") || !s["id"].IsString() || s["id"].GetStringLength() == 0)
            return refuse(at + ".id", "a name is needed");
        const std::string id = s["id"].GetString();
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            return refuse(at + ".id", "the stage '" + id + "' comes twice");
        ids.push_back(id);
        // All five are required. They are read as 64 bits and then held to the range of 32, so a
        // number that is too large is refused and not cut.
        for (const char* field : {"threshold", "factor", "figureA", "figureB", "figureC"})
            if (!s.HasMember(field) || !s[field].IsInt64() || s[field].GetInt64() < 0 || s[field].GetInt64() > INT32_MAX)
                return refuse(at + "." + field, "a whole number from 0 to 2147483647 is needed");
        if (s["threshold"].GetInt64() <= last)
            return refuse(at + ".threshold", "the thresholds must rise from stage to stage");
        last = s["threshold"].GetInt64();
        if (s.HasMember("linked") && !s["linked"].IsString())
            return refuse(at + ".linked", "a stage's name or an empty text is needed");
    }
    // A second pass, because a stage may link to one that comes after it. The first pass has shown
    // that linked, where present, is a text; an empty one links to nothing.
    for (rapidjson::SizeType i = 0; i < stages.Size(); ++i)
        if (stages[i].HasMember("linked") && stages[i]["linked"].GetStringLength() > 0 &&
            std::find(ids.begin(), ids.end(), stages[i]["linked"].GetString()) == ids.end())
            return refuse("stages[" + std::to_string(i) + "].linked", "no stage '" + std::string(stages[i]["linked"].GetString()) + "'");
    // The tier records the mode's tier panel looks up by tier: counted from 1, a text of en.json, a sprite of the main sheet.
    if (!doc.HasMember("tiers"))
        return true;
    if (!doc["tiers"].IsArray())
        return refuse("tiers", "a list of tier records is needed");
    const rapidjson::Value& tiers = doc["tiers"];
    const std::optional<rapidjson::Document> texts = ReadEnglishTexts(resourcesRoot);
    SheetNames sheets;
    for (rapidjson::SizeType i = 0; i < tiers.Size(); ++i)
    {
        const std::string at = "tiers[" + std::to_string(i) + "]";
        const rapidjson::Value& t = tiers[i];
        if (!t.IsObject())
            return refuse(at, "an object is needed");
        // The tier must equal its place in the list plus 1: the entry at index 0 is tier 1, and a
        // gap or a repeated tier fails at the first entry out of step.
        if (!t.HasMember("tier") || !t["tier"].IsInt64() || t["tier"].GetInt64() != static_cast<int64_t>(i) + 1)
            return refuse(at + ".tier", "the tiers must count up from 1 (" + std::to_string(i + 1) + " is next)");
        // Both texts are known to be present and filled after this loop, so they are read without
        // further tests.
        for (const char* field : {"name", "icon"})
            if (!t.HasMember(field) || !t[field].IsString() || t[field].GetStringLength() == 0)
                return refuse(at + "." + field, "a text is needed");
        const std::string name = t["name"].GetString();
        if (texts && !texts->HasMember(name.c_str()))
            return refuse(at + ".name", "'" + name + "' is not a text of Localization/en.json");
        if (!resourcesRoot.empty())
            if (const std::string problem = SpriteProblem(resourcesRoot, "MainSheet", t["icon"].GetString(), sheets); !problem.empty())
                return refuse(at + ".icon", problem);
    }
    return true;
}

// The order of the tests is part of the rules. A test that returns its reader's result ends the
// check, while one that leaves only on failure lets the file go on to later, more general tests.
// Effect and popup prefabs, for example, pass their own check and then the one for all prefabs. A
// path no test knows is accepted.
bool CheckGameData(const std::string& relative, const std::string& bytes, std::string& reason, const std::string& resourcesRoot)
{
    if (StartsWith(relative, "Effects/Kinds/") && EndsWith(relative, ".prefab.json") && !CheckEffectPrefab(relative, bytes, reason))
        return false;
    if (StartsWith(relative, "Effects/Popups/") && EndsWith(relative, ".prefab.json") && !CheckPopupPrefab(bytes, reason))
        return false;
    if (relative == "Effects/EffectPools.json")
        return CheckEffectPools(bytes, resourcesRoot, reason);
    if (relative == "Effects/BuffEffects.json")
        return CheckBuffEffects(bytes, resourcesRoot, reason);
    if (relative == "Effects/ActionEffects.json")
        return CheckActionEffects(bytes, resourcesRoot, reason);
    if (relative == "Effects/EffectTable.json")
        return CheckPlayedEffects(bytes, resourcesRoot, reason);
    if (relative == "Effects/EffectPalette.json")
        return CheckEffectPalette(bytes, reason);
    if (relative == "Effects/SharedViewSettings.json")
        return CheckSharedViewSettings(bytes, reason);
    if (relative == "Effects/EffectConfig.json")
        return CheckEffectConfig(bytes, resourcesRoot, reason);
    if (relative == "Config/BonusGroups.json")
        return CheckBonusGroups(bytes, reason);
    // Both environment checks read the same file and look at different members, so both must pass.
    // A file that passes goes on to the tests below.
    if (StartsWith(relative, "Environments/") && EndsWith(relative, ".json") &&
        (!CheckEnvironmentShadowLight(bytes, reason) || !CheckEnvironmentAmbient(bytes, resourcesRoot, reason)))
        return false;
    // A sound prefab is checked for its own rules first and then, like the effects, as a prefab.
    if (StartsWith(relative, Game::kSoundPrefabFolder) && EndsWith(relative, ".prefab.json") && !CheckSoundPrefab(relative, bytes, reason))
        return false;
    // One chain for all prefabs. Each check lets a prefab pass that has nothing of its concern,
    // and the first that refuses ends the chain, so its reason is not overwritten by a later one.
    if (EndsWith(relative, ".prefab.json"))
        return CheckScenePrefab(bytes, reason) && CheckPreviewFramings(bytes, reason) && CheckRewardViewSlides(bytes, reason) && CheckPrefabCounters(bytes, reason) && CheckPrefabSounds(bytes, resourcesRoot, reason) && CheckPrefabFeedbackRules(bytes, resourcesRoot, reason) && CheckPrefabCombatViews(bytes, reason) && CheckPrefabLegacyClipPaths(relative, bytes, resourcesRoot, reason) && CheckPrefabCharacterViews(relative, bytes, resourcesRoot, reason) && CheckPrefabRequiredParts(bytes, reason) && CheckCharacterPoolCell(relative, bytes, reason) && CheckRewardBurst(bytes, reason) && CheckPrefabSpeechBubbles(bytes, resourcesRoot, reason) && CheckPrefabScreenWidgets(bytes, reason);
    if (relative == "Config/GameAudio.json")
        return CheckGameAudioTable(bytes, resourcesRoot, reason);
    if (relative == "Config/AudioGroupsData.json")
        return CheckAudioGroupsData(bytes, resourcesRoot, reason);
    if (relative == "Config/ServiceSettings.json")
        return CheckServiceSettings(bytes, reason);
    if (relative == "Config/PromotionEvents.json")
        return CheckPromotionEventScreens(bytes, resourcesRoot, reason);
    if (relative == "Texts/WordFilter.txt")
        return CheckWordList(bytes, reason);
    if (relative == "Config/StoreCatalogue.json")
        return CheckStoreCatalogue(bytes, reason);
    if (relative == "Config/NotificationSettings.json")
        return CheckNotificationSettings(bytes, reason);
    // Takes all files whose name begins this way, such as GameConfig9.json. The type check stands
    // first in the chain, before the two checks that follow values into other files.
    if (StartsWith(relative, "Config/GameConfig") && EndsWith(relative, ".json"))
        return CheckGameConfig(bytes, reason) && CheckItemFactors(bytes, resourcesRoot, reason) && CheckAreaLayoutDrops(bytes, resourcesRoot, reason);
    if (StartsWith(relative, "Localization/") && EndsWith(relative, ".json"))
        return CheckLanguageTable(bytes, relative, resourcesRoot, reason);
    if (relative == "Config/Characters.tsv")
        return CheckCharacterTable(bytes, reason);
    // The companions' icons lie on one fixed sheet, so the sheet cell is -1 and the constant names
    // it; index 6 holds the sprite.
    if (relative == "Config/Companions.tsv")
        return CheckCompanionTable(bytes, reason) && CheckTableSprites(bytes, resourcesRoot, {{-1, Game::CharacterPrototype::kIconSheet, 6, "icon"}}, reason);
    // Here the table names the sheet itself, in the cell with index 19, with the sprite beside it
    // in 20; no fixed sheet is needed.
    if (relative == "Config/Perks.tsv")
        return CheckCooldownBonusValues(bytes, false, reason) && CheckTableSprites(bytes, resourcesRoot, {{19, nullptr, 20, "icon sprite"}}, reason);
    if (relative == "Config/Modifiers.tsv")
        return CheckCooldownBonusValues(bytes, true, reason);
    if (relative == "Config/Runestones.tsv")
        return CheckTableSprites(bytes, resourcesRoot, {{4, nullptr, 5, "icon sprite"}}, reason);
    if (relative == "Config/Items1.tsv" || relative == "Config/Items2.tsv" || relative == "Config/Items3.tsv")
        return CheckTableSprites(bytes, resourcesRoot, {{-1, Game::Item::kIconSheet, 4, "sprite"}}, reason) && CheckItemVisualKeys(bytes, resourcesRoot, reason) &&
               CheckItemMaterials(bytes, resourcesRoot, reason);
    if (relative == "Config/LevelThresholds.tsv")
        return CheckLevelThresholds(bytes, resourcesRoot, reason);
    if (relative == "Config/WeekdayBonuses.tsv")
        return CheckWeekdayBonuses(bytes, reason);
    // Three icons per row, all from the main sheet, in neighbouring cells.
    if (relative == "Config/Kinds.tsv")
        return CheckTableSprites(bytes, resourcesRoot,
                                 {{-1, Game::SpriteRef::kMainSheet, 4, "icon"}, {-1, Game::SpriteRef::kMainSheet, 5, "second icon"}, {-1, Game::SpriteRef::kMainSheet, 6, "third icon"}},
                                 reason);
    if (relative == "Config/LoadingTips.asset.json")
        return CheckLoadingTips(bytes, resourcesRoot, reason);
    if (relative == "Config/UiTiming.asset.json")
        return CheckUiTiming(bytes, reason);
    if (relative == "Config/CharacterSplashSettings.asset.json")
        return CheckCharacterSplashSettings(bytes, reason);
    if (relative == "Config/SpeechBubbleTextData.asset.json")
        return CheckSpeechBubbleTexts(bytes, resourcesRoot, reason);
    if (IsSheetOfCodeNamedSprites(relative))
        return CheckCodeNamedSprites(relative, bytes, reason);
    // Leaves only on failure: the skills settings are a script data asset too and still need the
    // sprite check below.
    if (relative == "Config/ConfigSkillsData.asset.json" && !CheckSkillPairs(bytes, resourcesRoot, reason))
        return false;
    // The general check for script data assets. Those with a reader above have returned by now,
    // apart from the skills settings, so a new reader must be put before this test to be reached.
    if (StartsWith(relative, "Config/") && EndsWith(relative, ".asset.json") && !resourcesRoot.empty())
    {
        rapidjson::Document doc;
        doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
        SheetNames read;
        // A text that does not parse passes. The cache lives for this one file.
        return doc.HasParseError() || CheckAssetSprites(doc, std::string(), resourcesRoot, read, reason);
    }
    if (relative == "Config/ModeStages.tsv")
        return CheckStageTable(bytes, resourcesRoot, reason);
    if (relative == "Config/Floors.tsv")
        return CheckFloorTable(bytes, reason, resourcesRoot);
    // Two catalogues of the same layout share a reader.
    if (relative == "Config/Products.tsv" || relative == "Config/Bundles.tsv")
        return CheckProductTable(bytes, resourcesRoot, reason);
    if (relative == "Config/FloorRewards.tsv")
        return CheckFloorRewardTable(bytes, reason);
    if (relative == "Config/RewardLooks.json")
        return CheckRewardLooks(bytes, resourcesRoot, reason);
    if (relative == "Config/LanguageFonts.json")
        return CheckLanguageFonts(bytes, resourcesRoot, reason);
    if (relative == "Config/CardOffers.json")
        return CheckCardOffers(bytes, resourcesRoot, reason);
    if (relative == "Config/EventCatalog.json")
        return CheckEventCatalog(bytes, resourcesRoot, reason);
    if (relative == "Config/Effects.tsv")
        return CheckEffectTable(bytes, resourcesRoot, reason);
    if (relative == "Config/ShopSettings.json")
        return CheckShopSettings(bytes, reason, resourcesRoot);
    if (relative == "Config/CheatProfiles.json")
        return CheckCheatProfiles(bytes, resourcesRoot, reason);
    if (relative == "Config/HudAlerts.json")
        return CheckHudAlerts(bytes, reason);
    if (relative == "Config/Achievements.json")
        return CheckAchievementTable(bytes, resourcesRoot, reason);
    if (relative == "Config/RankMilestones.json")
        return CheckRankMilestones(bytes, resourcesRoot, reason);
    if (relative == "Config/ItemCatalog.json")
        return CheckItemCatalog(bytes, resourcesRoot, reason);
    if (relative == "Config/RewardTargets.json")
        return CheckRewardTargets(bytes, reason);
    if (StartsWith(relative, "Tutorial/") && EndsWith(relative, ".json"))
        return CheckTutorialRoutines(bytes, reason, resourcesRoot);
    if (relative == "Config/HighlightConfigurations.json")
        return CheckHighlightConfigurations(bytes, resourcesRoot, reason);
    if (relative == "Config/StartSettings.json")
        return CheckStartSettings(bytes, resourcesRoot, reason);
    if (relative == "Config/ModeIntro.json")
        return CheckModeIntro(bytes, resourcesRoot, reason);
    // The last reader by name; everything after it is accepted unchecked.
    if (relative == "Config/BossHuntStages.json")
        return CheckBossHuntStages(bytes, resourcesRoot, reason);
    return true;
}

// Called for the serialized fields of one state behaviour, not for a file. Other classes pass at
// once, and so does this one when its popup field is missing or the fields do not parse.
bool CheckEffectStateBehaviour(const std::string& className, const std::string& fields, const std::string& resourcesRoot, std::string& reason)
{
    if (className != "Game.EffectOnState")
        return true;
    rapidjson::Document doc;
    doc.Parse(fields.c_str(), fields.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("popup"))
        return true;
    if (!doc["popup"].IsString() || doc["popup"].GetStringLength() == 0)
    {
        reason = "field popup: a popup prefab's resource path";
        return false;
    }
    const std::string path = doc["popup"].GetString();
    // The path must start in the popup folder and may not climb out of it again through "..". The
    // file is looked for only with the resources at hand and under the prefab suffix, which the
    // field leaves out.
    if (!StartsWith(path, "Effects/Popups/") || path.find("..") != std::string::npos ||
        (!resourcesRoot.empty() && !std::filesystem::exists(resourcesRoot + "/" + path + ".prefab.json")))
    {
        reason = "field popup: " + path + " is no prefab under Effects/Popups/";
        return false;
    }
    return true;
}

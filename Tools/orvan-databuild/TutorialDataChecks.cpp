/*
 * Checks tutorial routines and several related JSON assets, stopping at the first problem. A
 * public check returns false with the field's path and the problem in reason; it returns true for
 * good data and also for text that does not parse as JSON. Routine messages go through two passes:
 * CheckTutorialPayload proves the shape, meaning known type, lists and value types, then
 * CheckTutorialMessageValues applies the rules of the message's type and descends into composites.
 * The second pass reads many members without testing them again, so this order must stay. Names of
 * texts, table rows and assets are looked up in files under resourcesRoot.
 */
#include "Tools/orvan-databuild/TutorialDataChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "Game/Config/ConfigEnums.h"
#include "Game/Menus/TutorialMessages/MessageTypeTable.h"

namespace
{
// Built once on first use by expanding the message type table; the class argument is ignored. A
// second name of a class is thus accepted as well as its first, and a new type becomes known by
// being added to the table.
const std::set<std::string>& TutorialTypeNames()
{
    static const std::set<std::string> s_Names = [] {
        std::set<std::string> names;
#define ORVAN_TUTORIAL_TYPE_NAME(Class, Name) names.insert(Name);
        GAME_ALL_TUTORIAL_MESSAGE_TYPES(ORVAN_TUTORIAL_TYPE_NAME)
#undef ORVAN_TUTORIAL_TYPE_NAME
        return names;
    }();
    return s_Names;
}

// Maps the name of each enumeration to its member names, built once from a list of lists. The
// outer list is given ORVAN_TUTORIAL_ENUM, which opens a set and lets the enumeration's own list
// fill it. The numeric values are not kept.
const std::map<std::string, std::set<std::string>>& TutorialEnums()
{
    static const std::map<std::string, std::set<std::string>> s_Enums = [] {
        std::map<std::string, std::set<std::string>> enums;
#define ORVAN_TUTORIAL_ENUM_MEMBER(name, value) members.insert(#name);
// The inner macro relies on the local reference members by name. The braces give each enumeration
// its own, so the expansions do not clash.
#define ORVAN_TUTORIAL_ENUM(TypeName, LIST)     \
    {                                           \
        std::set<std::string>& members = enums[TypeName]; \
        LIST(ORVAN_TUTORIAL_ENUM_MEMBER)        \
    }
        GAME_TUTORIAL_PAYLOAD_ENUMS(ORVAN_TUTORIAL_ENUM)
#undef ORVAN_TUTORIAL_ENUM
#undef ORVAN_TUTORIAL_ENUM_MEMBER
        return enums;
    }();
    return s_Enums;
}

// A class may stand under a second name: the checks go by its first (unknown names stay as they are).
std::string FirstTutorialTypeName(const std::string& type)
{
    // emplace leaves an existing entry alone, so the first name listed for a class wins. If a
    // class is listed as "Game.A" and then as "Game.B", both map to "Game.A". Reordering the table
    // would therefore change which name the rules below must compare with.
    static const std::map<std::string, std::string> s_First = [] {
        std::map<std::string, std::string> byClass, first;
#define ORVAN_TUTORIAL_FIRST_NAME(Class, Name) first[Name] = byClass.emplace(#Class, Name).first->second;
        GAME_ALL_TUTORIAL_MESSAGE_TYPES(ORVAN_TUTORIAL_FIRST_NAME)
#undef ORVAN_TUTORIAL_FIRST_NAME
        return first;
    }();
    const auto found = s_First.find(type);
    return found == s_First.end() ? type : found->second;
}

// Requirements, and only they, carry the word in their type name.
bool IsRequirementTypeName(const std::string& type) { return type.find("Requirement") != std::string::npos; }

// Returns false whatever it is given, so that a check can record the reason and leave in one
// statement. An earlier reason is overwritten.
bool TutorialRefuse(std::string& reason, const std::string& field, const std::string& problem)
{
    reason = "field " + field + ": " + problem;
    return false;
}

// The game reads an enum entry by member name, or as a decimal number.
bool TutorialEnumValueFits(const std::string& type, const std::string& value, const std::string& field, std::string& reason)
{
    // An unknown enumeration and an unknown member give different reasons. Both lookups are exact
    // and tell upper from lower case.
    const auto known = TutorialEnums().find(type);
    if (known == TutorialEnums().end())
        return TutorialRefuse(reason, field, "no enumeration of the tutorial messages is named " + type);
    if (known->second.count(value))
        return true;
    return TutorialRefuse(reason, field, value + " is no member of " + type);
}

bool TutorialString(const rapidjson::Value& object, const char* member, const std::string& field, std::string& out, std::string& reason)
{
    // IsObject comes first because HasMember may be asked of objects alone. An empty text passes,
    // so callers that need content test for it themselves. On refusal out keeps its old value.
    if (!object.IsObject() || !object.HasMember(member) || !object[member].IsString())
        return TutorialRefuse(reason, field + "." + member, "a text is needed");
    out = object[member].GetString();
    return true;
}

// Proves the shape that the value checks lean on: p is an object with a known type, its list
// entries carry a text key, enums hold two texts, integers are 32-bit, floats are numbers and
// booleans are true or false. In strings, a value is not looked at unless its key has an '@',
// which is why later checks test such values again. Nested payloads are checked by recursion.
bool CheckTutorialPayload(const rapidjson::Value& p, const std::string& field, std::string& reason, int depth)
{
    // The routine's own message has depth 0, so depths 0 to 8 pass and a payload at depth 9 is
    // refused. This also bounds the recursion of CheckTutorialMessageValues, which runs afterwards
    // on the same data.
    if (depth > 8)
        return TutorialRefuse(reason, field, "payloads nested deeper than 8");
    std::string type;
    // This also refuses a p that is no object, which the HasMember calls further down depend on.
    if (!TutorialString(p, "type", field, type, reason))
        return false;
    if (!TutorialTypeNames().count(type))
        return TutorialRefuse(reason, field + ".type", "no message class is named " + type);
    const char* const lists[] = {"strings", "integers", "floats", "booleans", "enums", "nested"};
    // A missing list is fine. Entries are judged by the name of the list they stand in; the last
    // branch, reached by "nested", recurses and keeps the inner reason, which names the deeper
    // field.
    for (const char* list : lists)
    {
        if (!p.HasMember(list))
            continue;
        if (!p[list].IsArray())
            return TutorialRefuse(reason, field + "." + list, "a list is needed");
        const rapidjson::Value& entries = p[list];
        for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
        {
            const std::string at = field + "." + list + "[" + std::to_string(i) + "]";
            const rapidjson::Value& e = entries[i];
            std::string key, text;
            // An entry needs a key whichever list it is in. Passing this also proves that e is an
            // object, so the branches below may ask it for members.
            if (!TutorialString(e, "key", at, key, reason))
                return false;
            if (std::strcmp(list, "enums") == 0)
            {
                std::string type2;
                // The chain runs from left to right, so type2 and text are filled before they are
                // compared, and the step that fails has already written the reason.
                if (!TutorialString(e, "enum", at, type2, reason) || !TutorialString(e, "value", at, text, reason) ||
                    !TutorialEnumValueFits(type2, text, at + ".value", reason))
                    return false;
            }
            else if (std::strcmp(list, "strings") == 0)
            {
                const size_t sep = key.find('@');
                if (sep != std::string::npos &&
                    (!TutorialString(e, "value", at, text, reason) || !TutorialEnumValueFits(key.substr(sep + 1), text, at + ".value", reason)))
                    return false;
            }
            else if (std::strcmp(list, "integers") == 0)
            {
                // IsInt refuses 2147483648, which does not fit 32 signed bits, and 1.0, which
                // rapidjson reads as a double.
                if (!e.HasMember("value") || !e["value"].IsInt())
                    return TutorialRefuse(reason, at + ".value", "a 32-bit whole number is needed");
                // constant is optional: absent, null and empty are let through. Otherwise it must
                // be a member name. at() throws when the enumeration is unknown, so
                // Game.BalanceConstantKind has to stay in GAME_TUTORIAL_PAYLOAD_ENUMS.
                if (e.HasMember("constant") && !e["constant"].IsNull())
                {
                    if (!e["constant"].IsString())
                        return TutorialRefuse(reason, at + ".constant", "a text is needed");
                    const std::string constant = e["constant"].GetString();
                    if (!constant.empty() && !TutorialEnums().at("Game.BalanceConstantKind").count(constant))
                        return TutorialRefuse(reason, at + ".constant", constant + " is no balance constant (Game.BalanceConstantKind)");
                }
            }
            else if (std::strcmp(list, "floats") == 0)
            {
                // Whole numbers such as 1 count as well, since IsNumber covers integers and
                // doubles.
                if (!e.HasMember("value") || !e["value"].IsNumber())
                    return TutorialRefuse(reason, at + ".value", "a number is needed");
            }
            else if (std::strcmp(list, "booleans") == 0)
            {
                if (!e.HasMember("value") || !e["value"].IsBool())
                    return TutorialRefuse(reason, at + ".value", "true or false is needed");
            }
            else if (!e.HasMember("value") || !CheckTutorialPayload(e["value"], at + ".value", reason, depth + 1))
                return e.HasMember("value") ? false : TutorialRefuse(reason, at + ".value", "a payload is needed");
        }
    }
    return true;
}
} // namespace

namespace
{
// A file that cannot be opened reads as an empty text. As a JSON table that fails to parse and as
// a TSV table it has no rows, so a missing table shows up as a text or row that is not found.
std::string MessageReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A message's text key must be in every language table and the prototype it previews in
// the character table, or window 8 shows a key and an empty picture.
bool CheckMessagePopupTask(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    // Without a resources root there are no tables to compare with, and the message passes.
    if (resourcesRoot.empty() || !p.HasMember("strings") || !p["strings"].IsArray())
        return true;
    const rapidjson::Value& entries = p["strings"];
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
    {
        const rapidjson::Value& e = entries[i];
        if (!e.HasMember("value") || !e["value"].IsString())
            continue;
        // Reading key without a test relies on CheckTutorialPayload, which has already required a
        // text key in each entry.
        const std::string key = e["key"].GetString(), value = e["value"].GetString();
        const std::string at = field + ".strings[" + std::to_string(i) + "].value";
        if (key == "textKey")
            for (const char* language : {"en", "tr", "ar"})
            {
                // The table is read and parsed anew for each textKey and language, and the first
                // one lacking the text is named in the reason. A table that does not parse counts
                // as lacking it.
                rapidjson::Document table;
                const std::string text = MessageReadFile(resourcesRoot + "/Localization/" + language + ".json");
                table.Parse(text.c_str(), text.size());
                if (table.HasParseError() || !table.IsObject() || !table.HasMember(value.c_str()))
                    return TutorialRefuse(reason, at, "no text '" + value + "' in Localization/" + language + ".json");
            }
        if (key == "detail" && !value.empty())
        {
            std::istringstream lines(MessageReadFile(resourcesRoot + "/Config/Characters.tsv"));
            bool found = false;
            // The first column is the id: a row of "hero", a tab and "10" yields "hero". A row
            // without a tab is compared whole, since find then gives npos. Blank rows and rows
            // starting with '#' are skipped, and the loop ends at the first match.
            for (std::string line; !found && std::getline(lines, line);)
                found = !line.empty() && line[0] != '#' && line.substr(0, line.find('\t')) == value;
            if (!found)
                return TutorialRefuse(reason, at, "no character prototype '" + value + "' in Config/Characters.tsv");
        }
    }
    return true;
}

// A marker's material must be a material under Resources and its hold a time the task keeps
// (above 0, at most a minute), or the step marks nothing or holds its marker longer than asked.
bool CheckMarkTargetTask(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    // Later entries overwrite earlier ones, so with two "material" keys the last text counts.
    std::string material;
    if (p.HasMember("strings") && p["strings"].IsArray())
        for (const rapidjson::Value& e : p["strings"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "material" && e.HasMember("value") && e["value"].IsString())
                material = e["value"].GetString();
    if (material.empty())
        return TutorialRefuse(reason, field + ".strings", "a marker material is needed");
    // A path with ".." is refused so that it cannot climb out of the resources root.
    // "Markers/Ring" must exist as Markers/Ring.material below it. Without a root, a non-empty
    // name is enough.
    if (!resourcesRoot.empty() && (material.find("..") != std::string::npos || !std::filesystem::is_regular_file(resourcesRoot + "/" + material + ".material")))
        return TutorialRefuse(reason, field + ".strings", "no material '" + material + "' under Resources");
    // Starts at 0, which lies outside the allowed range, so a missing "seconds" is refused by the
    // same test as a bad one.
    double seconds = 0.0;
    if (p.HasMember("floats") && p["floats"].IsArray())
        for (const rapidjson::Value& e : p["floats"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "seconds" && e.HasMember("value") && e["value"].IsNumber())
                seconds = e["value"].GetDouble();
    // The two ends differ: 0 is refused while 60 is accepted, and 60.5 is too much.
    if (!(seconds > 0.0 && seconds <= 60.0))
        return TutorialRefuse(reason, field + ".floats", "the marker's seconds must be above 0 and at most 60");
    return true;
}
// A shown prefab must be a prefab under Resources: the step would pass over it where it runs.
bool CheckShowPrefabTask(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    // Follows the same steps as a marker's material, with the last "path" entry counting. "UI/Tip"
    // must exist as UI/Tip.prefab.json under the root.
    std::string path;
    if (p.HasMember("strings") && p["strings"].IsArray())
        for (const rapidjson::Value& e : p["strings"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "path" && e.HasMember("value") && e["value"].IsString())
                path = e["value"].GetString();
    if (path.empty())
        return TutorialRefuse(reason, field + ".strings", "a prefab path is needed");
    if (!resourcesRoot.empty() && (path.find("..") != std::string::npos || !std::filesystem::is_regular_file(resourcesRoot + "/" + path + ".prefab.json")))
        return TutorialRefuse(reason, field + ".strings", "no prefab '" + path + "' under Resources");
    return true;
}

// Whether one of the three item tables lists the id in its first column.
bool TutorialItemListed(const std::string& resourcesRoot, const std::string& item)
{
    // The tables are searched in this order and the first match ends the search. A table that
    // cannot be read has no rows, so the search simply goes on to the next one.
    for (const char* table : {"Items1", "Items2", "Items3"})
    {
        std::istringstream lines(MessageReadFile(resourcesRoot + "/Config/" + table + ".tsv"));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] != '#' && line.substr(0, line.find('\t')) == item)
                return true;
    }
    return false;
}
// The equip lesson teaches one of the three slots (its tab) and an item the item tables list, or it
// raises at its start or walks to a row that is never there.
bool CheckEquipItemTask(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    // slot comes from the enums and item from the strings; for both, the last matching entry
    // counts. Left empty they fail the tests below, so a missing entry is refused just like a
    // wrong one.
    std::string slot, item;
    if (p.HasMember("enums") && p["enums"].IsArray())
        for (const rapidjson::Value& e : p["enums"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "slot" && e.HasMember("value") && e["value"].IsString())
                slot = e["value"].GetString();
    // CheckTutorialPayload accepts any member of the enumeration the entry names; this narrows the
    // choice to the three slots.
    if (slot != "Weapon" && slot != "Armour" && slot != "Charm")
        return TutorialRefuse(reason, field + ".enums", "the lesson needs a slot Weapon, Armour or Charm (Game.EquipmentSlot)");
    if (p.HasMember("strings") && p["strings"].IsArray())
        for (const rapidjson::Value& e : p["strings"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "itemId" && e.HasMember("value") && e["value"].IsString())
                item = e["value"].GetString();
    if (item.empty())
        return TutorialRefuse(reason, field + ".strings", "the lesson needs an itemId");
    // Without a root the id cannot be looked up, and any non-empty itemId passes.
    if (resourcesRoot.empty() || TutorialItemListed(resourcesRoot, item))
        return true;
    return TutorialRefuse(reason, field + ".strings", "no item '" + item + "' in Config/Items1.tsv, Items2.tsv or Items3.tsv");
}
// A bag requirement names an item the item tables list, or else a slot whose items it looks for;
// with neither it is never met.
bool CheckBagItemRequirement(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    std::string slot, item;
    if (p.HasMember("enums") && p["enums"].IsArray())
        for (const rapidjson::Value& e : p["enums"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "slot" && e.HasMember("value") && e["value"].IsString())
                slot = e["value"].GetString();
    if (p.HasMember("strings") && p["strings"].IsArray())
        for (const rapidjson::Value& e : p["strings"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "itemId" && e.HasMember("value") && e["value"].IsString())
                item = e["value"].GetString();
    // An item id takes precedence: when one is given, the slot is not looked at here. With no item
    // the slot alone must be one of the three, and the tables are not needed.
    if (item.empty())
    {
        if (slot != "Weapon" && slot != "Armour" && slot != "Charm")
            return TutorialRefuse(reason, field + ".enums", "the requirement needs an itemId or a slot Weapon, Armour or Charm (Game.EquipmentSlot)");
        return true;
    }
    if (resourcesRoot.empty() || TutorialItemListed(resourcesRoot, item))
        return true;
    return TutorialRefuse(reason, field + ".strings", "no item '" + item + "' in Config/Items1.tsv, Items2.tsv or Items3.tsv");
}
// A floor-entry requirement names a character prototype the character table lists and looks
// no floors back (behind the floor in play it would warn about what was already met).
bool CheckFloorEntryRequirement(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    std::string character;
    if (p.HasMember("strings") && p["strings"].IsArray())
        for (const rapidjson::Value& e : p["strings"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "character" && e.HasMember("value") && e["value"].IsString())
                character = e["value"].GetString();
    if (character.empty())
        return TutorialRefuse(reason, field + ".strings", "the requirement needs a character");
    // "ahead" is optional. Each entry under that key is tested, so a negative one is refused even
    // beside a good one; 0 passes.
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "ahead" && e.HasMember("value") &&
                (!e["value"].IsInt() || e["value"].GetInt() < 0))
                return TutorialRefuse(reason, field + ".integers", "ahead must be a floor count of 0 or more");
    // The tests above need no files and so apply without a root as well; the table lookup below
    // cannot.
    if (resourcesRoot.empty())
        return true;
    std::istringstream lines(MessageReadFile(resourcesRoot + "/Config/Characters.tsv"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line.substr(0, line.find('\t')) == character)
            return true;
    return TutorialRefuse(reason, field + ".strings", "no character prototype '" + character + "' in Config/Characters.tsv");
}
// A floor's named character is a prototype of the character table (none clears it); a progress floor
// is a floor number from 1.
bool CheckFloorNameAndProgressTasks(const rapidjson::Value& p, const std::string& type, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    // Two message types share this function and are told apart by type. The floor number needs no
    // table, so this branch returns before resourcesRoot matters. A missing floor stays 0 and is
    // refused; 1 is the lowest that passes.
    if (type == "Game.SetProgressFloorTask")
    {
        int64_t floor = 0;
        if (p.HasMember("integers") && p["integers"].IsArray())
            for (const rapidjson::Value& e : p["integers"].GetArray())
                if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "floor" && e.HasMember("value") && e["value"].IsInt())
                    floor = e["value"].GetInt();
        return floor >= 1 ? true : TutorialRefuse(reason, field + ".integers", "the floor must be a floor number from 1");
    }
    std::string name;
    if (p.HasMember("strings") && p["strings"].IsArray())
        for (const rapidjson::Value& e : p["strings"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "name" && e.HasMember("value") && e["value"].IsString())
                name = e["value"].GetString();
    // A message without a "name" entry leaves the text empty and passes here too.
    if (name.empty() || resourcesRoot.empty())
        return true;
    std::istringstream lines(MessageReadFile(resourcesRoot + "/Config/Characters.tsv"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line.substr(0, line.find('\t')) == name)
            return true;
    return TutorialRefuse(reason, field + ".strings", "no character prototype '" + name + "' in Config/Characters.tsv");
}
// An affordable product is one of the product table's columns (its first row holds their ids).
bool CheckAffordProductRequirement(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    // A message without the entry means product 0. A value that is no 32-bit whole number becomes
    // -1, which the range test below refuses.
    int64_t product = 0;
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "product" && e.HasMember("value"))
                product = e["value"].IsInt() ? e["value"].GetInt() : -1;
    // Without a root the column count is unknown. The largest 32-bit value is used instead, so the
    // range test still refuses negative products and otherwise hardly limits them.
    int64_t products = INT32_MAX;
    if (!resourcesRoot.empty())
    {
        std::istringstream lines(MessageReadFile(resourcesRoot + "/Config/Products.tsv"));
        std::string ids;
        // Skips blank rows and rows starting with '#' to reach the header row of ids. The body is
        // empty because the condition does the reading.
        while (std::getline(lines, ids) && (ids.empty() || ids[0] == '#'))
        {
        }
        // Columns are tabs plus one: a header of three ids has two tabs and gives 3, so products
        // 0, 1 and 2 pass and 3 is refused. An empty ids gives 0, which refuses any product.
        products = ids.empty() ? 0 : static_cast<int64_t>(std::count(ids.begin(), ids.end(), '\t')) + 1;
    }
    if (product < 0 || product >= products)
        return TutorialRefuse(reason, field + ".integers", "product " + std::to_string(product) + " is not one of the " + std::to_string(products) +
                                                               " products of Config/Products.tsv");
    return true;
}
// The lifetime record's completed floors and highest floor are set to these when the lesson is
// fulfilled, and are saved: a value below 0 is no floor the record can hold.
bool CheckLifetimeRecordRequirement(const rapidjson::Value& p, const char* key, const std::string& field, std::string& reason)
{
    // key is "count" or "value", depending on the message type the caller is handling. The entry
    // is optional, but each one present must be a whole number of 0 or more.
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == key && e.HasMember("value") &&
                (!e["value"].IsInt() || e["value"].GetInt() < 0))
                return TutorialRefuse(reason, field + ".integers", std::string("the lifetime record's ") + key + " must be a floor count from 0");
    return true;
}
// Fulfilling an entry count adds at most 1000 entries; the game refuses more where it runs.
bool CheckEntryCountRequirement(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // This tests the upper bound alone: 1000 passes and 1001 is refused. A message without the
    // entry passes.
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "value" && e.HasMember("value") &&
                (!e["value"].IsInt() || e["value"].GetInt() > 1000))
                return TutorialRefuse(reason, field + ".integers", "an entry count's value must be at most 1000");
    return true;
}
// The upgrade lesson raises one of the three slots' items to a level an item can have.
bool CheckUpgradeItemTask(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // slot and level both start at values that the tests refuse, so a missing entry needs no case
    // of its own. For both, the last matching entry counts.
    std::string slot;
    if (p.HasMember("enums") && p["enums"].IsArray())
        for (const rapidjson::Value& e : p["enums"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "slot" && e.HasMember("value") && e["value"].IsString())
                slot = e["value"].GetString();
    if (slot != "Weapon" && slot != "Armour" && slot != "Charm")
        return TutorialRefuse(reason, field + ".enums", "the lesson needs a slot Weapon, Armour or Charm (Game.EquipmentSlot)");
    int64_t level = 0;
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "level" && e.HasMember("value") && e["value"].IsInt())
                level = e["value"].GetInt();
    if (level < 2)
        return TutorialRefuse(reason, field + ".integers", "the lesson's level must be 2 or more (an item starts at level 1)");
    return true;
}
// A reward task gives its value in coins: nothing at 0 or less, and past 100000 the game shows nothing.
bool CheckRewardMenuTask(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // found fixes the first whole-number "value", and later ones are ignored. It also tells a
    // missing entry from one that was read. 1 and 100000 both pass.
    bool found = false;
    int64_t value = 0;
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (!found && e.HasMember("key") && e["key"].IsString() && std::string(e["key"].GetString()) == "value" && e.HasMember("value") && e["value"].IsInt())
            {
                found = true;
                value = e["value"].GetInt();
            }
    if (!found || value < 1 || value > 100000)
        return TutorialRefuse(reason, field + ".integers", "the reward's value must be from 1 to 100000 coins");
    return true;
}
// The step plays a state on a model the game finds by kind and waits until the state shows:
// without a kind it finds nothing, and a name without its layer path ("Base.Hit") never shows.
bool CheckAnimatorStateStep(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // The target kind may be written in two ways: as a string whose key carries the enumeration
    // after '@', or as an entry of the enums. The first non-empty one counts, and the strings are
    // read before the enums, so swapping the two loops would change which one wins.
    std::string kind, state;
    bool hasLayer = false;
    int64_t layer = 0;
    if (p.HasMember("strings") && p["strings"].IsArray())
        for (const rapidjson::Value& e : p["strings"].GetArray())
        {
            // Keys, enum texts and integers are read here without tests, because
            // CheckTutorialPayload has proved their types. The value of a string entry is still
            // tested, since that pass can leave it open.
            const std::string key = e["key"].GetString();
            if (key == "targetKind@Game.AnimatedTargetKind" && kind.empty() && e.HasMember("value") && e["value"].IsString())
                kind = e["value"].GetString();
            if (key == "stateName" && state.empty() && e.HasMember("value") && e["value"].IsString())
                state = e["value"].GetString();
        }
    // The game keeps enum entries after the texts and reads the first of a key.
    if (p.HasMember("enums") && p["enums"].IsArray())
        for (const rapidjson::Value& e : p["enums"].GetArray())
            if (std::string(e["key"].GetString()) == "targetKind" && std::string(e["enum"].GetString()) == "Game.AnimatedTargetKind" && kind.empty())
                kind = e["value"].GetString();
    // hasLayer keeps the first "layer", even when it is 0. Without an entry the layer stays 0 and
    // passes.
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (std::string(e["key"].GetString()) == "layer" && !hasLayer)
            {
                hasLayer = true;
                layer = e["value"].GetInt();
            }
    if (kind.empty() || kind == "None")
        return TutorialRefuse(reason, field + ".enums", "the step needs a target kind other than None (Game.AnimatedTargetKind)");
    const size_t dot = state.find('.');
    // The first dot must have text on both sides. In "Base.Hit" it is at index 4 of 8 characters
    // and passes. ".Hit" fails with index 0, "Base." fails because 4 + 1 equals its size of 5, and
    // a name without a dot fails on npos.
    if (dot == std::string::npos || dot == 0 || dot + 1 == state.size())
        return TutorialRefuse(reason, field + ".strings", "the step needs a stateName with its layer path, as 'Base.Hit'");
    if (layer < 0)
        return TutorialRefuse(reason, field + ".integers", "the step's layer must be 0 or more");
    return true;
}
// A range factor of 0 or less asks for a target at no distance: the wait would never end.
bool CheckTargetInRangeTask(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // The first "rangeFactor" decides, and leaving it out is refused in the same way as 0.
    if (p.HasMember("floats") && p["floats"].IsArray())
        for (const rapidjson::Value& e : p["floats"].GetArray())
            if (std::string(e["key"].GetString()) == "rangeFactor")
                return e["value"].GetDouble() > 0.0 ? true : TutorialRefuse(reason, field + ".floats", "the range factor must be above 0");
    return TutorialRefuse(reason, field + ".floats", "the range factor must be above 0");
}

// Pointing at no element does nothing but warn when it runs (clearing the pointer needs none).
bool CheckPointAtElementTask(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // show stays false when the entry is missing, so such a message passes without an element.
    // seen keeps the first entry, whether it is true or false.
    bool show = false, seen = false;
    if (p.HasMember("booleans") && p["booleans"].IsArray())
        for (const rapidjson::Value& e : p["booleans"].GetArray())
            if (std::string(e["key"].GetString()) == "show" && !seen)
            {
                show = e["value"].GetBool();
                seen = true;
            }
    if (!show)
        return true;
    // As with an animated target, the element can stand in the strings under a key with '@' or in
    // the enums. The enums are consulted when the strings gave nothing.
    std::string element;
    if (p.HasMember("strings") && p["strings"].IsArray())
        for (const rapidjson::Value& e : p["strings"].GetArray())
            if (std::string(e["key"].GetString()) == "element@Game.UiElementId" && element.empty() && e.HasMember("value") && e["value"].IsString())
                element = e["value"].GetString();
    if (element.empty() && p.HasMember("enums") && p["enums"].IsArray())
        for (const rapidjson::Value& e : p["enums"].GetArray())
            if (std::string(e["key"].GetString()) == "element" && std::string(e["enum"].GetString()) == "Game.UiElementId" && element.empty())
                element = e["value"].GetString();
    if (element.empty() || element == "None")
        return TutorialRefuse(reason, field + ".enums", "the step needs an element other than None (Game.UiElementId)");
    return true;
}

// The HUD keeps a state for side buttons A to E only: another index fails the routine where it runs.
bool CheckHudButtonFlagTask(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // The first "button" decides, and a message without one passes.
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (std::string(e["key"].GetString()) == "button")
                return e["value"].IsInt() && e["value"].GetInt() >= 0 && e["value"].GetInt() <= 4
                           ? true
                           : TutorialRefuse(reason, field + ".integers", "the side button must be 0 to 4 (A to E)");
    return true;
}

// The overlay step holds its times to 0 .. 10 s when it runs; data asking for more is a mistake.
bool CheckScreenOverlayTask(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // Both times are optional, and each entry under either key is tested. 0 and 10 pass; floats
    // under other keys are ignored.
    if (p.HasMember("floats") && p["floats"].IsArray())
        for (const rapidjson::Value& e : p["floats"].GetArray())
        {
            const std::string key = e["key"].GetString();
            if ((key == "fadeSeconds" || key == "waitSeconds") && !(e["value"].GetDouble() >= 0.0 && e["value"].GetDouble() <= 10.0))
                return TutorialRefuse(reason, field + ".floats", "the " + key + " must be from 0 to 10");
        }
    return true;
}

// Phase None is no phase a floor can be asked for: the step would wait for a floor that never gets there.
bool CheckEnterFloorPhaseTask(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    // The first matching entry decides, so a good phase further down does not make up for a None.
    // With no such entry the loop runs out and the refusal below follows.
    if (p.HasMember("enums") && p["enums"].IsArray())
        for (const rapidjson::Value& e : p["enums"].GetArray())
            if (std::string(e["key"].GetString()) == "phase" && std::string(e["enum"].GetString()) == "Game.FloorPhase")
                return std::string(e["value"].GetString()) != "None" ? true
                                                                     : TutorialRefuse(reason, field + ".enums", "the step needs a phase other than None (Game.FloorPhase)");
    return TutorialRefuse(reason, field + ".enums", "the step needs a phase other than None (Game.FloorPhase)");
}

// The grant (and the field's modifier step, whose value stands under "value") names a perk type other
// than None; a stored value is a finite number a float holds.
bool CheckModifierGrantMessage(const rapidjson::Value& p, const std::string& field, std::string& reason, const char* valueKey = "pairValue")
{
    // The accepted numbers are gathered once from GAME_PERK_TYPE. 0 is taken out because None is
    // no perk that can be granted.
    static const std::set<int> kPerks = [] {
        std::set<int> ids;
#define ORVAN_GRANT_PERK_ID(Name, Value) ids.insert(Value);
        GAME_PERK_TYPE(ORVAN_GRANT_PERK_ID)
#undef ORVAN_GRANT_PERK_ID
        ids.erase(0);
        return ids;
    }();
    // named records that a "modifier" entry was seen. A "pairId" must be a valid perk when it is
    // present, but it does not satisfy this need on its own.
    bool named = false;
    if (p.HasMember("integers") && p["integers"].IsArray())
        for (const rapidjson::Value& e : p["integers"].GetArray())
            if (std::string(e["key"].GetString()) == "modifier" || std::string(e["key"].GetString()) == "pairId")
            {
                named = named || std::string(e["key"].GetString()) == "modifier";
                if (!kPerks.count(e["value"].GetInt()))
                    return TutorialRefuse(reason, field + ".integers", std::to_string(e["value"].GetInt()) + " is no modifier (a member of Game.PerkType other than None)");
            }
    if (!named)
        return TutorialRefuse(reason, field + ".integers", "the grant needs its modifier");
    // valueKey depends on the message: "pairValue" by default and "value" for
    // Game.BattlefieldModifierTask. The limit 3.4e38 lies just below the largest float, so doubles
    // that would overflow on conversion are refused. The entry may be missing.
    if (p.HasMember("floats") && p["floats"].IsArray())
        for (const rapidjson::Value& e : p["floats"].GetArray())
            if (std::string(e["key"].GetString()) == valueKey && !(std::fabs(e["value"].GetDouble()) <= 3.4e38))
                return TutorialRefuse(reason, field + ".floats", "the value is no number a float holds");
    return true;
}
} // namespace

namespace
{
// A member of a payload's list by its key; none when the list or the key is not there.
const rapidjson::Value* TutorialEntry(const rapidjson::Value& p, const char* list, const char* key)
{
    // Gives the entry's "value", not the entry itself. The first entry that has both the key and a
    // value wins; one without a value is passed over. The pointer refers into the parsed document
    // and must not outlive it. The type of the value is left for the caller to test.
    if (!p.HasMember(list) || !p[list].IsArray())
        return nullptr;
    for (const rapidjson::Value& e : p[list].GetArray())
        if (e.IsObject() && e.HasMember("key") && e["key"].IsString() && std::strcmp(e["key"].GetString(), key) == 0 && e.HasMember("value"))
            return &e["value"];
    return nullptr;
}
bool TutorialKeyInEveryTable(const std::string& resourcesRoot, const std::string& key, const std::string& field, std::string& reason)
{
    // The key has to be in all three tables. The reason names the first language that lacks it,
    // and a table that does not parse counts as lacking it.
    for (const char* language : {"en", "tr", "ar"})
    {
        rapidjson::Document table;
        const std::string text = MessageReadFile(resourcesRoot + "/Localization/" + language + ".json");
        table.Parse(text.c_str(), text.size());
        if (table.HasParseError() || !table.IsObject() || !table.HasMember(key.c_str()))
            return TutorialRefuse(reason, field, "no text '" + key + "' in Localization/" + language + ".json");
    }
    return true;
}
// A lesson's deal is one the balance's deal pool offers, put in one of the balance's deal slots.
bool CheckSlotEntryTask(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    const rapidjson::Value* key = TutorialEntry(p, "strings", "key");
    const rapidjson::Value* slot = TutorialEntry(p, "integers", "slot");
    if (!key || !key->IsString() || key->GetStringLength() == 0)
        return TutorialRefuse(reason, field + ".strings", "a deal key is needed");
    // A missing slot is no mistake: it counts as slot 0 below.
    if (slot && !slot->IsInt())
        return TutorialRefuse(reason, field + ".integers", "the slot must be a whole number");
    const int64_t index = slot ? slot->GetInt() : 0;
    // Without the balance file the number of slots is unknown, so a slot of 0 or more is all that
    // can be asked, and the deal key is not looked up.
    if (resourcesRoot.empty())
        return index >= 0 ? true : TutorialRefuse(reason, field + ".integers", "the slot must be 0 or more");
    rapidjson::Document config;
    const std::string text = MessageReadFile(resourcesRoot + "/Config/GameConfig9.json");
    config.Parse(text.c_str(), text.size());
    if (config.HasParseError() || !config.IsObject() || !config.HasMember("Balance") || !config["Balance"].IsObject())
        return TutorialRefuse(reason, field, "Config/GameConfig9.json has no balance to read the deals from");
    const rapidjson::Value& balance = config["Balance"];
    // A missing or mistyped DealCount counts as 0 slots and so refuses any index. With a DealCount
    // of 3, the indices 0, 1 and 2 pass.
    const int64_t slots = balance.HasMember("DealCount") && balance["DealCount"].IsInt() ? balance["DealCount"].GetInt() : 0;
    if (index < 0 || index >= slots)
        return TutorialRefuse(reason, field + ".integers", "slot " + std::to_string(index) + " is not one of the " + std::to_string(slots) +
                                                               " deal slots of Config/GameConfig9.json");
    // Pool entries without a text "id" are skipped. If none matches, or there is no pool at all,
    // the refusal below follows.
    if (balance.HasMember("DealPool") && balance["DealPool"].IsArray())
        for (const rapidjson::Value& deal : balance["DealPool"].GetArray())
            if (deal.IsObject() && deal.HasMember("id") && deal["id"].IsString() && key->GetString() == std::string(deal["id"].GetString()))
                return true;
    return TutorialRefuse(reason, field + ".strings", std::string("no deal '") + key->GetString() + "' in the deal pool of Config/GameConfig9.json");
}
// A shown offer goes in one of the offer slots the screen shows, with an amount a price can be and
// texts every language has.
bool CheckShowOfferTask(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    const rapidjson::Value* index = TutorialEntry(p, "integers", "index");
    if (index && !index->IsInt())
        return TutorialRefuse(reason, field + ".integers", "the index must be a whole number");
    // An index that is left out counts as 0, the first offer slot.
    const int64_t cell = index ? index->GetInt() : 0;
    const rapidjson::Value* amount = TutorialEntry(p, "floats", "amount");
    // The amount is optional. Where it is present, 0 and 1e9 are both accepted.
    if (amount && (!amount->IsNumber() || !std::isfinite(amount->GetDouble()) || amount->GetDouble() < 0.0 || amount->GetDouble() > 1e9))
        return TutorialRefuse(reason, field + ".floats", "the amount must be a number from 0 to 1e9");
    for (const char* key : {"text", "titleKey"})
    {
        const rapidjson::Value* value = TutorialEntry(p, "strings", key);
        if (!value || !value->IsString() || value->GetStringLength() == 0)
            return TutorialRefuse(reason, field + ".strings", std::string("a text key is needed under ") + key);
        // TutorialKeyInEveryTable has already written the reason, so false is passed on without
        // another TutorialRefuse, which would overwrite it.
        if (!resourcesRoot.empty() && !TutorialKeyInEveryTable(resourcesRoot, value->GetString(), field + ".strings", reason))
            return false;
    }
    // Without a root the number of shown slots is unknown. The largest 32-bit value then keeps the
    // refusal of negative indices and hardly limits the others.
    int64_t shown = INT32_MAX;
    if (!resourcesRoot.empty())
    {
        rapidjson::Document settings;
        const std::string text = MessageReadFile(resourcesRoot + "/Config/ShopSettings.json");
        settings.Parse(text.c_str(), text.size());
        // A settings file that is missing, does not parse or has no whole-number shownSlots falls
        // back to 3, in which case the indices 0 to 2 pass.
        shown = !settings.HasParseError() && settings.IsObject() && settings.HasMember("offers") && settings["offers"].IsObject() &&
                        settings["offers"].HasMember("shownSlots") && settings["offers"]["shownSlots"].IsInt()
                    ? settings["offers"]["shownSlots"].GetInt()
                    : 3;
    }
    if (cell < 0 || cell >= shown)
        return TutorialRefuse(reason, field + ".integers", "index " + std::to_string(cell) + " is not one of the " + std::to_string(shown) +
                                                               " offer slots the offers screen shows (Config/ShopSettings.json)");
    return true;
}
// A lesson's ability is a skill kind the skill table defines, used by a character at an index
// from 0: the game passes over anything else where it runs.
bool CheckCharacterActionTask(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, std::string& reason)
{
    const rapidjson::Value* character = TutorialEntry(p, "integers", "character");
    // A missing character passes; one that is present must be a whole number of 0 or more.
    if (character && (!character->IsInt() || character->GetInt() < 0))
        return TutorialRefuse(reason, field + ".integers", "the character must be an index from 0");
    const rapidjson::Value* value = TutorialEntry(p, "integers", "value");
    // A missing value becomes kind 0, which the macro below leaves out, so it is refused as no
    // skill kind.
    const int64_t kind = value && value->IsInt() ? value->GetInt() : 0;
    std::string name;
// Expands to one test per skill kind and leaves in name the member whose number equals kind. The
// name is needed for the lookup further down, because the first column of the skill table is
// compared with the member's name and not with its number.
#define ORVAN_TUTORIAL_SKILL_NAME(member, number) \
    if (kind == (number) && kind != 0)            \
        name = #member;
    GAME_SKILL_KIND(ORVAN_TUTORIAL_SKILL_NAME)
#undef ORVAN_TUTORIAL_SKILL_NAME
    if (name.empty())
        return TutorialRefuse(reason, field + ".integers", "ability " + std::to_string(kind) + " is no skill kind");
    if (resourcesRoot.empty())
        return true;
    std::istringstream lines(MessageReadFile(resourcesRoot + "/Config/Skills.tsv"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line.substr(0, line.find('\t')) == name)
            return true;
    return TutorialRefuse(reason, field + ".integers", "the skill " + name + " has no row in Config/Skills.tsv");
}
// A choice to activate names an entry: None is what no entry is chosen as.
bool CheckActivateSelectionTask(const rapidjson::Value& p, const std::string& field, std::string& reason)
{
    const rapidjson::Value* member = TutorialEntry(p, "enums", "unlock");
    // CheckTutorialPayload has shown the value to be a member of the enumeration its entry names,
    // so what is left to refuse here is a missing entry or None.
    if (!member || !member->IsString() || std::string(member->GetString()) == "None")
        return TutorialRefuse(reason, field + ".enums", "a choice other than None is needed");
    return true;
}

// What each message asks of its values, and of the messages a composite holds: a list of tasks
// holds tasks, a list of requirements requirements, each checked as one standing alone would be.
bool CheckTutorialMessageValues(const rapidjson::Value& p, const std::string& field, const std::string& resourcesRoot, bool requirement, std::string& reason,
                                int depth)
{
    // Data written under a class's second name is checked as under its first.
    const std::string type = FirstTutorialTypeName(p["type"].GetString());
    // A chain of tests by type. A check that passes does not return true at once: control falls
    // through to the shared tests further down, so the message also has its kind and its nested
    // messages checked. p must have passed CheckTutorialPayload before, since members are read
    // here without tests.
    if (type == "Game.ShowMessagePopupTask" &&
        !CheckMessagePopupTask(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.MarkTargetTask" && !CheckMarkTargetTask(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.ShowPrefabTask" && !CheckShowPrefabTask(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.EntryCountRequirement" && !CheckEntryCountRequirement(p, field, reason))
        return false;
    // One check serves two message types that keep their number under different keys: "count" here
    // and "value" in the next test.
    if (type == "Game.ProgressCountRequirement" &&
        !CheckLifetimeRecordRequirement(p, "count", field, reason))
        return false;
    if (type == "Game.ProgressValueRequirement" &&
        !CheckLifetimeRecordRequirement(p, "value", field, reason))
        return false;
    if (type == "Game.AffordProductRequirement" &&
        !CheckAffordProductRequirement(p, field, resourcesRoot, reason))
        return false;
    // The check is given type as well, because it has to tell these two messages apart.
    if ((type == "Game.SetProgressFloorTask" || type == "Game.SetFloorNameTask") &&
        !CheckFloorNameAndProgressTasks(p, type, field, resourcesRoot, reason))
        return false;
    if (type == "Game.AnimatorStateStep" && !CheckAnimatorStateStep(p, field, reason))
        return false;
    if (type == "Game.UpgradeItemGuidedTask" && !CheckUpgradeItemTask(p, field, reason))
        return false;
    if (type == "Game.EquipItemTask" && !CheckEquipItemTask(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.BagItemRequirement" && !CheckBagItemRequirement(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.FloorEntryRequirement" && !CheckFloorEntryRequirement(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.OpenRewardMenuTask" && !CheckRewardMenuTask(p, field, reason))
        return false;
    if (type == "Game.WaitForTargetInRangeTask" && !CheckTargetInRangeTask(p, field, reason))
        return false;
    if (type == "Game.PointAtElementTask" && !CheckPointAtElementTask(p, field, reason))
        return false;
    if (type == "Game.SetHudButtonFlagTask" && !CheckHudButtonFlagTask(p, field, reason))
        return false;
    if (type == "Game.ScreenOverlayTask" && !CheckScreenOverlayTask(p, field, reason))
        return false;
    if (type == "Game.EnterFloorPhaseTask" && !CheckEnterFloorPhaseTask(p, field, reason))
        return false;
    if (type == "Game.BattlefieldModifierTask" &&
        !CheckModifierGrantMessage(p, field, reason, "value"))
        return false;
    if (type == "Game.ModifierGrantMessage" && !CheckModifierGrantMessage(p, field, reason))
        return false;
    if (type == "Game.SetPlayerSlotEntryTask" && !CheckSlotEntryTask(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.ShowOfferTask" && !CheckShowOfferTask(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.CharacterActionTask" && !CheckCharacterActionTask(p, field, resourcesRoot, reason))
        return false;
    if (type == "Game.ActivateMenuSelectionTask" && !CheckActivateSelectionTask(p, field, reason))
        return false;
    // A requirement among the tasks, or a task among the requirements, would be passed over.
    const std::string written = p["type"].GetString();
    // The kind is judged by the class's first name, while the reason shows the name written in the
    // data so that it can be found there. requirement comes from the list the message stands in
    // and is handed down unchanged, so the rule holds at each level of nesting.
    if (IsRequirementTypeName(type) != requirement)
        return TutorialRefuse(reason, field + ".type", written + (requirement ? " is no requirement" : " is a requirement, not a task"));
    if (type == "Game.ButtonClickedRequirement")
    {
        // Its watch is begun by the routine's own requirement list; inside a composite nobody begins it.
        if (depth > 0)
            return TutorialRefuse(reason, field + ".type", "a click requirement must stand in the routine's own requirements");
        // The depth test above comes first, so a nested click requirement is refused whatever
        // element it names.
        const rapidjson::Value* element = TutorialEntry(p, "enums", "element");
        if (!element || !element->IsString() || std::string(element->GetString()) == "None")
            return TutorialRefuse(reason, field + ".enums", "the requirement needs a screen element other than None");
    }
    if (type == "Game.HudFullLayoutTask")
    {
        // layout may be left out; if it is there, "Full" is the one value accepted.
        const rapidjson::Value* layout = TutorialEntry(p, "enums", "layout");
        if (layout && (!layout->IsString() || std::string(layout->GetString()) != "Full"))
            return TutorialRefuse(reason, field + ".enums", "the HUD has only its Full layout");
    }
    if (type == "Game.PlayerMarkerRequirement")
    {
        // The marker must be present and hold some text. The name itself is not compared with
        // anything here.
        const rapidjson::Value* marker = TutorialEntry(p, "strings", "marker");
        if (!marker || !marker->IsString() || marker->GetStringLength() == 0)
            return TutorialRefuse(reason, field + ".strings", "the requirement needs a marker (a flag of the player record)");
    }
    if (type == "Game.PlayerLevelRequirement")
    {
        // A level that is missing, mistyped or below 1 gets the same refusal. The two count checks
        // that follow are built the same way, the first with an upper limit of 1000 as well.
        const rapidjson::Value* level = TutorialEntry(p, "integers", "level");
        if (!level || !level->IsInt() || level->GetInt() < 1)
            return TutorialRefuse(reason, field + ".integers", "the requirement needs a level of 1 or more");
    }
    // None to wait for ends the step at once; past a thousand the game holds the count to a thousand.
    if (type == "Game.CountOpponentEventsTask")
    {
        const rapidjson::Value* required = TutorialEntry(p, "integers", "required");
        if (!required || !required->IsInt() || required->GetInt() < 1 || required->GetInt() > 1000)
            return TutorialRefuse(reason, field + ".integers", "the step needs a count of 1 to 1000 foes");
    }
    // Zero floors behind the progress floor is every floor: a lesson for replayed floors needs one or more.
    if (type == "Game.FloorProgressRequirement")
    {
        const rapidjson::Value* count = TutorialEntry(p, "integers", "count");
        if (!count || !count->IsInt() || count->GetInt() < 1)
            return TutorialRefuse(reason, field + ".integers", "the requirement needs a count of 1 or more floors");
    }
    // Kept in a variable because the tier step differs in several places: here by the key of its
    // label, and further down as a composite that holds one message under "fallback".
    const bool tier = type == "Game.UpgradeToTierTask";
    if (tier || type == "Game.FloorGradeRequirement")
    {
        // The labels are gathered once from GAME_EQUIPMENT_TIER_LABELS. An item's tier and a
        // floor's grade are compared with the same set; what differs is the key, "tier" or
        // "grade".
        static const std::set<std::string> s_Tiers = {
#define GAME_TIER_NAME_ENTRY(label) label,
            GAME_EQUIPMENT_TIER_LABELS(GAME_TIER_NAME_ENTRY)
#undef GAME_TIER_NAME_ENTRY
        };
        const rapidjson::Value* named = TutorialEntry(p, "strings", tier ? "tier" : "grade");
        if (!named || !named->IsString() || !s_Tiers.count(named->GetString()))
            return TutorialRefuse(reason, field + ".strings", std::string(tier ? "the tier" : "the grade") + " must be one of rating.easy, rating.fair, rating.hard or rating.deadly");
    }
    // Messages that hold no others are finished here. The two list types may hold one or more
    // messages; the other three types let through hold exactly one.
    const bool list = type == "Game.TaskSequence" || type == "Game.RequirementList";
    if (!list && !tier && type != "Game.ConditionalTask" && type != "Game.UpgradeAffordableTask")
        return true;
    // The game reads a list's messages by decimal index from 0, the conditional task's one under "task"
    // and the tier step's fallback under "fallback".
    const char* single = tier ? "the tier step" : "the conditional task";
    // A nested list that is absent, of the wrong type or empty is refused here, so the code below
    // can count on at least one entry.
    if (!p.HasMember("nested") || !p["nested"].IsArray() || p["nested"].Empty())
        return TutorialRefuse(reason, field + ".nested", list ? std::string("the list needs at least one message") : std::string(single) + (tier ? " needs its fallback task" : " needs its task"));
    const rapidjson::Value& nested = p["nested"];
    if (!list && nested.Size() != 1)
        return TutorialRefuse(reason, field + ".nested", std::string(single) + " holds one task");
    for (rapidjson::SizeType i = 0; i < nested.Size(); ++i)
    {
        const std::string at = field + ".nested[" + std::to_string(i) + "]";
        // In a list the key must equal the position, so the third message has the key "2", and
        // gaps, duplicates or another order are refused. A single message has the fixed key
        // "fallback" or "task".
        const std::string want = list ? std::to_string(i) : std::string(tier ? "fallback" : "task");
        if (std::string(nested[i]["key"].GetString()) != want)
            return TutorialRefuse(reason, at + ".key", "the key must be " + want);
        // The shape of the nested value was proved when CheckTutorialPayload recursed into it.
        // depth + 1 is what keeps a click requirement out of composites. Because the requirement
        // flag goes down as it is, a list of requirements can hold requirements alone and a task
        // can hold tasks alone.
        if (!CheckTutorialMessageValues(nested[i]["value"], at + ".value", resourcesRoot, requirement, reason, depth + 1))
            return false;
    }
    return true;
}
} // namespace

// Walks the routines in order, and the first problem ends the walk, so one call reports one
// reason. An empty resourcesRoot skips the lookups in tables and asset files but keeps the rules
// that need none.
bool CheckTutorialRoutines(const std::string& bytes, std::string& reason, const std::string& resourcesRoot)
{
    rapidjson::Document doc;
    // Parsing without recursion matters here because the limit on nested payloads can be tested
    // only after the whole text has been parsed.
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true;   // the JSON check names that
    if (!doc.IsObject() || !doc.HasMember("routines") || !doc["routines"].IsArray())
        return TutorialRefuse(reason, "routines", "a list of routines is needed");
    const rapidjson::Value& routines = doc["routines"];
    for (rapidjson::SizeType r = 0; r < routines.Size(); ++r)
    {
        const std::string at = "routines[" + std::to_string(r) + "]";
        std::string name;
        // Besides requiring a name, this proves that the routine is an object, which the HasMember
        // call below needs.
        if (!TutorialString(routines[r], "name", at, name, reason))
            return false;
        // Any of the three lists may be missing. "followUps" is held to the same rules as "tasks",
        // since the requirements flag below is true for the first list alone.
        for (const char* list : {"requirements", "tasks", "followUps"})
        {
            if (!routines[r].HasMember(list))
                continue;
            const rapidjson::Value& payloads = routines[r][list];
            if (!payloads.IsArray())
                return TutorialRefuse(reason, at + "." + list, "a list is needed");
            const bool requirements = std::strcmp(list, "requirements") == 0;
            for (rapidjson::SizeType i = 0; i < payloads.Size(); ++i)
            {
                const std::string field = at + "." + list + "[" + std::to_string(i) + "]";
                // The order matters: the value check reads types, keys and values directly and
                // relies on the shape proved here. Both start at depth 0 for the routine's own
                // messages.
                if (!CheckTutorialPayload(payloads[i], field, reason, 0))
                    return false;
                if (!CheckTutorialMessageValues(payloads[i], field, resourcesRoot, requirements, reason, 0))
                    return false;
            }
        }
    }
    return true;
}

namespace
{
// Reads in binary mode, so the bytes arrive unchanged. A file that cannot be opened gives an empty
// text.
std::string TutorialReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The routine names of the routine assets under Tutorial/.
std::set<std::string> TutorialRoutineNames(const std::string& resourcesRoot)
{
    std::set<std::string> names;
    // Given an error_code, the iterator's constructor does not throw when the Tutorial directory
    // is missing. The set then stays empty, and the caller refuses whatever routine an entry
    // names.
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(resourcesRoot + "/Tutorial", error))
    {
        // The iterator does not enter subdirectories. Files that do not parse or have no list of
        // routines are passed over without a report, and so are routines without a text name.
        if (file.path().extension() != ".json")
            continue;
        rapidjson::Document doc;
        const std::string text = TutorialReadFile(file.path().string());
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("routines") || !doc["routines"].IsArray())
            continue;
        for (const rapidjson::Value& r : doc["routines"].GetArray())
            if (r.IsObject() && r.HasMember("name") && r["name"].IsString())
                names.insert(r["name"].GetString());
    }
    return names;
}

// Looks in the English table alone. When that table is missing or does not parse, any key counts
// as unknown.
bool TutorialTextKeyKnown(const std::string& resourcesRoot, const std::string& key)
{
    rapidjson::Document doc;
    const std::string text = TutorialReadFile(resourcesRoot + "/Localization/en.json");
    doc.Parse(text.c_str(), text.size());
    return !doc.HasParseError() && doc.IsObject() && doc.HasMember(key.c_str());
}
} // namespace

bool CheckHighlightConfigurations(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true;   // the JSON check names that
    if (!doc.IsObject() || !doc.HasMember("entries") || !doc["entries"].IsArray())
        return TutorialRefuse(reason, "entries", "a list of entries is needed");
    // Gathered once before the loop, since it opens and parses each routine file.
    const std::set<std::string> routines = TutorialRoutineNames(resourcesRoot);
    const rapidjson::Value& entries = doc["entries"];
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
    {
        const std::string at = "entries[" + std::to_string(i) + "]";
        const rapidjson::Value& e = entries[i];
        std::string element, routine, key;
        // The first text that fails stops the chain with its reason already written. Passing also
        // proves that e is an object, which the HasMember calls for side and height need.
        if (!TutorialString(e, "element", at, element, reason) || !TutorialString(e, "routine", at, routine, reason) ||
            !TutorialString(e, "textKey", at, key, reason))
            return false;
        // None is refused by name before the membership test. at() throws if the enumeration is
        // unknown, so Game.UiElementId has to stay in GAME_TUTORIAL_PAYLOAD_ENUMS.
        if (element == "None" || !TutorialEnums().at("Game.UiElementId").count(element))
            return TutorialRefuse(reason, at + ".element", element + " is no screen element from 1 to 36 (Game.UiElementId)");
        if (!routines.count(routine))
            return TutorialRefuse(reason, at + ".routine", "no tutorial routine is named " + routine);
        if (!TutorialTextKeyKnown(resourcesRoot, key))
            return TutorialRefuse(reason, at + ".textKey", "the language table has no key " + key);
        // The tests for presence and type stand before GetInt, which needs a 32-bit whole number.
        // 2 and 0.5 are both refused.
        if (!e.HasMember("side") || !e["side"].IsInt() || (e["side"].GetInt() != 0 && e["side"].GetInt() != 1))
            return TutorialRefuse(reason, at + ".side", "0 or 1 is needed");
        // Any number is taken, whole or not, and no range is asked for.
        if (!e.HasMember("height") || !e["height"].IsNumber())
            return TutorialRefuse(reason, at + ".height", "a number is needed");
    }
    return true;
}

// startMode is required and checked by type alone, skipIntro may be left out, and introLevel must
// match the first column of a row in the floors table.
bool CheckStartSettings(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true;
    if (!doc.IsObject())
        return TutorialRefuse(reason, "startMode", "an object is needed");
    if (!doc.HasMember("startMode") || !doc["startMode"].IsInt())
        return TutorialRefuse(reason, "startMode", "a 32-bit whole number is needed");
    if (doc.HasMember("skipIntro") && !doc["skipIntro"].IsBool())
        return TutorialRefuse(reason, "skipIntro", "true or false is needed");
    std::string level;
    // TutorialString would report the field as settings.introLevel. Its reason is replaced so that
    // the path matches the member's place at the top of the object.
    if (!TutorialString(doc, "introLevel", "settings", level, reason))
        return TutorialRefuse(reason, "introLevel", "a text is needed");
    // The level must be a row of the floors table.
    const std::string floors = TutorialReadFile(resourcesRoot + "/Config/Floors.tsv");
    size_t start = 0;
    // Splits the table into lines by hand. For the rows "a", tab, "x" and "b", tab, "y" the first
    // newline is at index 3, the first column is "a", and start moves on to 4. A last line without
    // a newline is compared too before the loop breaks. A table that cannot be read is empty, so
    // the level is refused.
    while (start < floors.size())
    {
        const size_t end = floors.find('\n', start);
        const std::string line = floors.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.substr(0, line.find('\t')) == level)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return TutorialRefuse(reason, "introLevel", "the floors table has no level " + level);
}

bool CheckModeIntro(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true; // the JSON check names that
    if (!doc.IsObject())
        return TutorialRefuse(reason, "titleKey", "an object is needed");
    // The dialog shows four entries at most.
    constexpr rapidjson::SizeType kEntrySlots = 4;
    // Each key is kept with the path of the field it came from, so that a text missing from a
    // language table can be reported later against the right field.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const char* field : {"titleKey", "textKey"})
    {
        if (!doc.HasMember(field) || !doc[field].IsString() || doc[field].GetStringLength() == 0)
            return TutorialRefuse(reason, field, "a localisation key is needed");
        keys.emplace_back(field, doc[field].GetString());
    }
    if (!doc.HasMember("entryKeys") || !doc["entryKeys"].IsArray())
        return TutorialRefuse(reason, "entryKeys", "a list of localisation keys is needed");
    const rapidjson::Value& entries = doc["entryKeys"];
    // The list may be empty; 4 keys pass and 5 are refused.
    if (entries.Size() > kEntrySlots)
        return TutorialRefuse(reason, "entryKeys", std::to_string(entries.Size()) + " keys, the dialog shows at most " + std::to_string(kEntrySlots));
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
    {
        const std::string at = "entryKeys[" + std::to_string(i) + "]";
        if (!entries[i].IsString() || entries[i].GetStringLength() == 0)
            return TutorialRefuse(reason, at, "a localisation key is needed");
        keys.emplace_back(at, entries[i].GetString());
    }
    for (const char* language : {"en", "tr", "ar"})
    {
        // Each language table is parsed once and then asked for all the keys. keys holds at least
        // the title and the text, so a table that does not parse is reported even when entryKeys
        // is empty.
        rapidjson::Document table;
        const std::string text = TutorialReadFile(resourcesRoot + "/Localization/" + language + ".json");
        table.Parse(text.c_str(), text.size());
        for (const auto& [field, key] : keys)
            if (table.HasParseError() || !table.IsObject() || !table.HasMember(key.c_str()))
                return TutorialRefuse(reason, field, std::string("no text '") + key + "' in Localization/" + language + ".json");
    }
    return true;
}

bool CheckLoadingTips(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true; // the JSON check names that
    // The loading view reads it as this class: anything else would leave it without tips.
    if (!doc.IsObject() || !doc.HasMember("class") || !doc["class"].IsString() || std::string(doc["class"].GetString()) != "Game.ListDataAsset")
        return TutorialRefuse(reason, "class", "Game.ListDataAsset is needed");
    // The tests run from left to right, since each HasMember needs the object before it to be
    // there. An empty list is refused, so at least one tip is left for the loop below.
    if (!doc.HasMember("fields") || !doc["fields"].IsObject() || !doc["fields"].HasMember("list") || !doc["fields"]["list"].IsArray() ||
        doc["fields"]["list"].Empty())
        return TutorialRefuse(reason, "fields.list", "a list of tip keys is needed");
    const rapidjson::Value& list = doc["fields"]["list"];
    // Through a const view: clang's C++20 mode finds the mutable iterators' comparison ambiguous.
    const rapidjson::Value& fields = doc["fields"];
    // The name is built with its length, so one that contains a null character is compared whole
    // and not cut short to "list".
    for (const auto& member : fields.GetObject())
        if (std::string(member.name.GetString(), member.name.GetStringLength()) != "list")
            return TutorialRefuse(reason, std::string("fields.") + member.name.GetString(), "the asset holds only its list");
    std::vector<std::pair<std::string, std::string>> keys;
    // The form of all tips is tested before any table is read, so a bad entry is reported even
    // without a resources root.
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string at = "fields.list[" + std::to_string(i) + "]";
        if (!list[i].IsString() || list[i].GetStringLength() == 0)
            return TutorialRefuse(reason, at, "a localisation key is needed");
        keys.emplace_back(at, list[i].GetString());
    }
    if (resourcesRoot.empty())
        return true;
    // The languages form the outer loop, so each table is read once however many tips there are.
    // The reason names the first missing tip of the first language that lacks one.
    for (const char* language : {"en", "tr", "ar"})
    {
        rapidjson::Document table;
        const std::string text = TutorialReadFile(resourcesRoot + "/Localization/" + language + ".json");
        table.Parse(text.c_str(), text.size());
        for (const auto& [field, key] : keys)
            if (table.HasParseError() || !table.IsObject() || !table.HasMember(key.c_str()))
                return TutorialRefuse(reason, field, std::string("no text '") + key + "' in Localization/" + language + ".json");
    }
    return true;
}

// The test runs both ways: each of the five durations must be present and in range, and then no
// other member may be there. A misspelled duration is therefore reported first as the one that is
// missing.
bool CheckUiTiming(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true; // the JSON check names that
    // The game loads it as this class: anything else would fail at start-up.
    if (!doc.IsObject() || !doc.HasMember("class") || !doc["class"].IsString() || std::string(doc["class"].GetString()) != "Game.UiTimingConfig")
        return TutorialRefuse(reason, "class", "Game.UiTimingConfig is needed");
    if (!doc.HasMember("fields") || !doc["fields"].IsObject())
        return TutorialRefuse(reason, "fields", "an object of the five durations is needed");
    const rapidjson::Value& fields = doc["fields"];
    // The sequences wait each out: a minute at most.
    constexpr double kMaxSeconds = 60.0;
    const char* const names[] = {"PoseSecondsA", "PoseSecondsB", "TurnSecondsA", "TurnSecondsB", "CelebrationSeconds"};
    for (const char* name : names)
    {
        const std::string at = std::string("fields.") + name;
        if (!fields.HasMember(name) || !fields[name].IsNumber())
            return TutorialRefuse(reason, at, "a duration in seconds is needed");
        const double seconds = fields[name].GetDouble();
        // 0 and 60 pass, 60.5 does not. Written as a negated range, the test would also refuse a
        // NaN, for which both comparisons are false.
        if (!(seconds >= 0.0 && seconds <= kMaxSeconds))
        {
            // A stream writes 75.5 as it is, where std::to_string would give 75.500000.
            std::ostringstream text;
            text << seconds << " s is outside 0..60 s";
            return TutorialRefuse(reason, at, text.str());
        }
    }
    for (auto member = fields.MemberBegin(); member != fields.MemberEnd(); ++member)
    {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        // names holds C strings but name is a std::string, so std::find compares the texts and not
        // the pointers.
        if (std::find(std::begin(names), std::end(names), name) == std::end(names))
            return TutorialRefuse(reason, "fields." + name, "not one of the five durations");
    }
    return true;
}

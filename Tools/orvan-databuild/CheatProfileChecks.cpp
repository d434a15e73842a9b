/*
 * Validates the cheat profiles' JSON in stages, each relying on the one before. CheatCheckRead
 * turns the document into profile structs and throws on the first field of a wrong type or range.
 * The game's own rules then judge those structs through two callbacks, one for currency names and
 * one for item ids. Last, each profile's title is looked up in the language tables. Item ids and
 * titles are checked only when a resources folder is given.
 */
#include "Tools/orvan-databuild/CheatProfileChecks.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Screens/Cheats/CheatProfileRules.h"

namespace
{
// Carries the message from the nested readers straight up to CheckCheatProfiles, which catches it;
// no error codes pass between them.
struct CheatCheckError
{
    std::string reason;
};

// A file that cannot be opened and an empty one both give an empty string. An item table then adds
// no ids, and a language table fails to parse.
std::string CheatCheckReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Both ends of the range are allowed. The fallback is returned without a range test: a reward
// without a type comes back as 0 although the lowest accepted is 1. A number written as 3.0 is
// refused, because the parser holds it as a double.
int64_t CheatCheckWhole(const rapidjson::Value& o, const char* name, const std::string& at, int64_t low, int64_t high, int64_t fallback)
{
    const auto m = o.FindMember(name);
    if (m == o.MemberEnd())
        return fallback;
    if (!m->value.IsInt64() || m->value.GetInt64() < low || m->value.GetInt64() > high)
        throw CheatCheckError{at + "." + name + ": a whole number of " + std::to_string(low) + " to " + std::to_string(high)};
    return m->value.GetInt64();
}

// A missing text comes back empty and raises no error here; only a value of another type does.
std::string CheatCheckText(const rapidjson::Value& o, const char* name, const std::string& at)
{
    const auto m = o.FindMember(name);
    if (m == o.MemberEnd())
        return {};
    if (!m->value.IsString())
        throw CheatCheckError{at + "." + name + ": not a text"};
    return m->value.GetString();
}

double CheatCheckAmount(const rapidjson::Value& v, const std::string& field)
{
    if (!v.IsNumber() || !std::isfinite(v.GetDouble()))
        throw CheatCheckError{field + ": not a finite number"};
    return v.GetDouble();
}

// Reads profiles in file order and gives up at the first bad field, so one run reports one
// problem. Unknown fields are ignored.
std::vector<Game::CheatProfileRules::Profile> CheatCheckRead(const rapidjson::Document& doc)
{
    if (!doc.IsObject() || !doc.HasMember("profiles") || !doc["profiles"].IsArray())
        throw CheatCheckError{"profiles: a list of profiles is needed"};
    std::vector<Game::CheatProfileRules::Profile> profiles;
    const rapidjson::Value& list = doc["profiles"];
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string at = "profiles[" + std::to_string(i) + "]";
        const rapidjson::Value& o = list[i];
        if (!o.IsObject())
            throw CheatCheckError{at + ": not an object"};
        Game::CheatProfileRules::Profile p;
        p.name = CheatCheckText(o, "name", at);
        p.titleKey = CheatCheckText(o, "titleKey", at);
        p.level = CheatCheckWhole(o, "level", at, 1, Game::CheatProfileRules::kMaxLevel, 1);
        p.floorIndex = CheatCheckWhole(o, "floorIndex", at, -1, Game::CheatProfileRules::kMaxFloorIndex, -1);
        p.offers = CheatCheckWhole(o, "offers", at, 0, Game::CheatProfileRules::kMaxOffers, 0);
        if (const auto c = o.FindMember("currencies"); c != o.MemberEnd())
        {
            if (!c->value.IsObject())
                throw CheatCheckError{at + ".currencies: not an object"};
            // Kinds are not checked here; the name test handed to the rules in CheckCheatProfiles
            // covers them. The pairs keep the file's order, and a repeated key is kept twice.
            for (auto it = c->value.MemberBegin(); it != c->value.MemberEnd(); ++it)
            {
                const std::string kind = it->name.GetString();
                p.currencies.emplace_back(kind, CheatCheckAmount(it->value, at + ".currencies." + kind));
            }
        }
        if (const auto items = o.FindMember("items"); items != o.MemberEnd())
        {
            if (!items->value.IsArray())
                throw CheatCheckError{at + ".items: not a list"};
            for (rapidjson::SizeType j = 0; j < items->value.Size(); ++j)
            {
                if (!items->value[j].IsString())
                    throw CheatCheckError{at + ".items[" + std::to_string(j) + "]: not a text"};
                p.items.push_back(items->value[j].GetString());
            }
        }
        if (const auto rewards = o.FindMember("rewards"); rewards != o.MemberEnd())
        {
            if (!rewards->value.IsArray())
                throw CheatCheckError{at + ".rewards: not a list"};
            for (rapidjson::SizeType j = 0; j < rewards->value.Size(); ++j)
            {
                const std::string rat = at + ".rewards[" + std::to_string(j) + "]";
                const rapidjson::Value& r = rewards->value[j];
                if (!r.IsObject())
                    throw CheatCheckError{rat + ": not an object"};
                Game::CheatProfileRules::RewardRow row;
                row.type = CheatCheckWhole(r, "type", rat, 1, Game::CheatProfileRules::kMaxRewardType, 0);
                row.currency = CheatCheckText(r, "currency", rat);
                // When absent, amount and populate keep the defaults of RewardRow.
                if (const auto amount = r.FindMember("amount"); amount != r.MemberEnd())
                    row.amount = CheatCheckAmount(amount->value, rat + ".amount");
                if (const auto populate = r.FindMember("populate"); populate != r.MemberEnd())
                {
                    if (!populate->value.IsBool())
                        throw CheatCheckError{rat + ".populate: not true or false"};
                    row.populate = populate->value.GetBool();
                }
                p.rewards.push_back(row);
            }
        }
        profiles.push_back(std::move(p));
    }
    return profiles;
}

// The first cells of the item tables' rows; none without the folder.
std::set<std::string> CheatCheckItemIds(const std::string& resourcesRoot)
{
    std::set<std::string> ids;
    for (const char* table : {"Items1.tsv", "Items2.tsv", "Items3.tsv"})
    {
        std::istringstream lines(CheatCheckReadFile(resourcesRoot + "/Config/" + table));
        std::string line;
        while (std::getline(lines, line))
        {
            // Blank lines and lines starting with # hold no item.
            if (line.empty() || line[0] == '#')
                continue;
            // For a row without a tab find gives npos, so the whole line is the id. An id found in
            // several tables is kept once.
            ids.insert(line.substr(0, line.find('\t')));
        }
    }
    return ids;
}
} // namespace

bool CheckCheatProfiles(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true;   // the JSON check names that
    std::vector<Game::CheatProfileRules::Profile> profiles;
    try
    {
        profiles = CheatCheckRead(doc);
    }
    catch (const CheatCheckError& e)
    {
        reason = e.reason;
        return false;
    }
    // Without a resources folder the set stays empty, and the item callback below accepts every id
    // instead of refusing them all.
    const std::set<std::string> items = resourcesRoot.empty() ? std::set<std::string>() : CheatCheckItemIds(resourcesRoot);
    reason = Game::CheatProfileRules::Problem(
        profiles,
        [](const std::string& name) {
// Turns each entry of the currency list into its name as a string and drops the value, so a kind
// added to that list is accepted here without a change.
#define ORVAN_CHEAT_CURRENCY_NAME(n, v) #n,
            static const std::set<std::string> kinds{GAME_CURRENCY_KIND(ORVAN_CHEAT_CURRENCY_NAME)};
#undef ORVAN_CHEAT_CURRENCY_NAME
            // "None" is refused even if the list has it. The set is built once, on the first call.
            return name != "None" && kinds.count(name) > 0;
        },
        [&](const std::string& id) { return resourcesRoot.empty() || items.count(id) > 0; });
    // The rules answer with an empty string when they find nothing wrong.
    if (!reason.empty())
        return false;
    if (resourcesRoot.empty())
        return true;
    // A title must exist in all three languages; the first table lacking it is the one named.
    for (const char* language : {"en", "tr", "ar"})
    {
        rapidjson::Document table;
        const std::string text = CheatCheckReadFile(resourcesRoot + "/Localization/" + language + ".json");
        table.Parse(text.c_str(), text.size());
        // The order of the tests matters, as HasMember needs an object. A table that is absent or
        // broken is reported as a missing text of the first profile, and goes unnoticed when there
        // are no profiles.
        for (size_t i = 0; i < profiles.size(); ++i)
            if (table.HasParseError() || !table.IsObject() || !table.HasMember(profiles[i].titleKey.c_str()))
            {
                reason = "profiles[" + std::to_string(i) + "].titleKey: no text '" + profiles[i].titleKey + "' in Localization/" + language + ".json";
                return false;
            }
    }
    return true;
}

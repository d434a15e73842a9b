#include "Tools/orvan-databuild/TutorialDataChecks.h"

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <rapidjson/document.h>

#include "Game/Menus/TutorialMessages/MessageTypeTable.h"

namespace
{
const std::set<std::string>& TutorialTypeNames()
{
    static const std::set<std::string> s_Names = [] {
        std::set<std::string> names;
#define ORVAN_TUTORIAL_TYPE_NAME(Class, Name) names.insert(Name);
        GAME_TUTORIAL_MESSAGE_TYPES(ORVAN_TUTORIAL_TYPE_NAME)
#undef ORVAN_TUTORIAL_TYPE_NAME
        return names;
    }();
    return s_Names;
}

const std::map<std::string, std::set<std::string>>& TutorialEnums()
{
    static const std::map<std::string, std::set<std::string>> s_Enums = [] {
        std::map<std::string, std::set<std::string>> enums;
#define ORVAN_TUTORIAL_ENUM_MEMBER(name, value) members.insert(#name);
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

bool TutorialRefuse(std::string& reason, const std::string& field, const std::string& problem)
{
    reason = "field " + field + ": " + problem;
    return false;
}

// The game reads an enum entry by member name, or as a decimal number.
bool TutorialEnumValueFits(const std::string& type, const std::string& value, const std::string& field, std::string& reason)
{
    const auto known = TutorialEnums().find(type);
    if (known == TutorialEnums().end())
        return TutorialRefuse(reason, field, "no enumeration of the tutorial messages is named " + type);
    if (known->second.count(value))
        return true;
    return TutorialRefuse(reason, field, value + " is no member of " + type);
}

bool TutorialString(const rapidjson::Value& object, const char* member, const std::string& field, std::string& out, std::string& reason)
{
    if (!object.IsObject() || !object.HasMember(member) || !object[member].IsString())
        return TutorialRefuse(reason, field + "." + member, "a text is needed");
    out = object[member].GetString();
    return true;
}

bool CheckTutorialPayload(const rapidjson::Value& p, const std::string& field, std::string& reason, int depth)
{
    if (depth > 8)
        return TutorialRefuse(reason, field, "payloads nested deeper than 8");
    std::string type;
    if (!TutorialString(p, "type", field, type, reason))
        return false;
    if (!TutorialTypeNames().count(type))
        return TutorialRefuse(reason, field + ".type", "no message class is named " + type);
    const char* const lists[] = {"strings", "integers", "floats", "booleans", "enums", "nested"};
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
            if (!TutorialString(e, "key", at, key, reason))
                return false;
            if (std::strcmp(list, "enums") == 0)
            {
                std::string type2;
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
                if (!e.HasMember("value") || !e["value"].IsInt())
                    return TutorialRefuse(reason, at + ".value", "a 32-bit whole number is needed");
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

bool CheckTutorialRoutines(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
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
        if (!TutorialString(routines[r], "name", at, name, reason))
            return false;
        for (const char* list : {"requirements", "tasks"})
        {
            if (!routines[r].HasMember(list))
                continue;
            const rapidjson::Value& payloads = routines[r][list];
            if (!payloads.IsArray())
                return TutorialRefuse(reason, at + "." + list, "a list is needed");
            for (rapidjson::SizeType i = 0; i < payloads.Size(); ++i)
                if (!CheckTutorialPayload(payloads[i], at + "." + list + "[" + std::to_string(i) + "]", reason, 0))
                    return false;
        }
    }
    return true;
}

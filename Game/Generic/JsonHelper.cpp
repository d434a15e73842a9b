/*
 * Reads and writes engine vectors, quaternions and colors as JSON objects of named numbers, and
 * holds the non-template half of the JSON helper. The codecs share ReadComponent and
 * WriteComponents, so their error rules and layout are the same for the four types. CreateWriter
 * and CreateReader attach one process-wide settings object, whose two halves are built on first
 * use. FindRootMember searches raw text without parsing it, while Walk follows keys through values
 * that are already parsed.
 */
#include "Game/Generic/JsonHelper.h"

#include "Game/Base/Errors.h"

#include <initializer_list>
#include <utility>

namespace Game
{
namespace json_detail
{
float ReadComponent(const JsonIn& object, const char* member)
{
    if (object.GetKind() != JsonIn::Kind::Object)
        object.RaiseKind("an object");
    // A placeholder that FindMember fills in; it is read only after the lookup succeeded.
    JsonIn value(nullptr, true);
    if (!object.FindMember(member, value))
        ThrowKeyNotFound("The given key '" + std::string(member) + "' was not present in the dictionary.");
    switch (value.GetKind())
    {
    case JsonIn::Kind::Null: return 0.0f;
    case JsonIn::Kind::Number: return static_cast<float>(value.GetDouble());
    case JsonIn::Kind::String:
    {
        // Text that does not parse as a number leaves the switch and ends in the same cast error
        // as a bool, an array or an object.
        double d = 0;
        if (TryParseDouble(value.GetString(), d))
            return static_cast<float>(d);
        break;
    }
    default: break;
    }
    value.RaiseKind("a number");
}

// A value's text form: a number as written, a text as it is.
std::string DictionaryText(const JsonIn& value)
{
    // Numbers go through their written text, so 5 and "5" reach the integer or double parser as
    // the same characters. Null is refused here, unlike in ReadComponent, where it counts as 0.
    switch (value.GetKind())
    {
    case JsonIn::Kind::String: return value.GetString();
    case JsonIn::Kind::Null: ThrowArgumentNull("value");
    default: return value.Text();
    }
}
int32_t DictionaryInt(const JsonIn& value) { return ParseInt32(DictionaryText(value)); }
// Invariant culture, and no thousands separators: "1,000" is not a number here.
double DictionaryDouble(const JsonIn& value) { return ParseDouble(DictionaryText(value)); }
int32_t DictionaryIntKey(std::string_view name) { return ParseInt32(name); }

// An engine value as an object of named numbers, in the order given.
void WriteComponents(JsonOut& out, std::initializer_list<std::pair<const char*, float>> components)
{
    out.StartObject();
    for (const auto& [name, value] : components)
    {
        out.Key(name);
        out.Float(value);
    }
    out.EndObject();
}
} // namespace json_detail

void JsonCodec<OrvanEngine::Vector3>::Read(const JsonIn& in, OrvanEngine::Vector3& v)
{
    // The components are all read before v is assigned, so a missing or mistyped member throws and
    // leaves v as it was.
    v = OrvanEngine::Vector3(json_detail::ReadComponent(in, "x"), json_detail::ReadComponent(in, "y"), json_detail::ReadComponent(in, "z"));
}
void JsonCodec<OrvanEngine::Vector3>::Write(JsonOut& out, const OrvanEngine::Vector3& v)
{
    json_detail::WriteComponents(out, {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}
void JsonCodec<OrvanEngine::Vector2>::Read(const JsonIn& in, OrvanEngine::Vector2& v)
{
    v = OrvanEngine::Vector2(json_detail::ReadComponent(in, "x"), json_detail::ReadComponent(in, "y"));
}
void JsonCodec<OrvanEngine::Vector2>::Write(JsonOut& out, const OrvanEngine::Vector2& v)
{
    json_detail::WriteComponents(out, {{"x", v.x}, {"y", v.y}});
}
void JsonCodec<OrvanEngine::Quaternion>::Read(const JsonIn& in, OrvanEngine::Quaternion& v)
{
    v = OrvanEngine::Quaternion(json_detail::ReadComponent(in, "x"), json_detail::ReadComponent(in, "y"), json_detail::ReadComponent(in, "z"),
                                json_detail::ReadComponent(in, "w"));
}
void JsonCodec<OrvanEngine::Quaternion>::Write(JsonOut& out, const OrvanEngine::Quaternion& v)
{
    json_detail::WriteComponents(out, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}
void JsonCodec<OrvanEngine::Color>::Read(const JsonIn& in, OrvanEngine::Color& v)
{
    v = OrvanEngine::Color(json_detail::ReadComponent(in, "r"), json_detail::ReadComponent(in, "g"), json_detail::ReadComponent(in, "b"),
                           json_detail::ReadComponent(in, "a"));
}
void JsonCodec<OrvanEngine::Color>::Write(JsonOut& out, const OrvanEngine::Color& v)
{
    json_detail::WriteComponents(out, {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}});
}

const JsonWriterSettings& JsonSharedSettings::Writer()
{
    // The object is never replaced once made, because the writers keep a bare pointer to it.
    if (!m_Writer)
    {
        m_Writer = std::make_unique<JsonWriterSettings>();
        m_Writer->compact = true;
        m_Writer->converters = {"Vector3JsonConverter", "Vector2JsonConverter", "QuaternionJsonConverter", "ColorJsonConverter"};
    }
    return *m_Writer;
}

const JsonReaderSettings& JsonSharedSettings::Reader(bool allowNullForValueTypes)
{
    if (!m_Reader)
    {
        m_Reader = std::make_unique<JsonReaderSettings>();
        m_Reader->converters = {"Vector3JsonConverter",          "Vector2JsonConverter",          "QuaternionJsonConverter",
                                "ColorJsonConverter",            "EnumIntDictionaryConverter",    "EnumRecordDictionaryConverter",
                                "IntDoubleDictionaryConverter",  "IntIntDictionaryConverter",     "TextRecordDictionaryConverter",
                                "EnumTextDictionaryConverter",   "DictionaryJsonConverter"};
        m_Reader->allowNullForValueTypes = allowNullForValueTypes;
    }
    return *m_Reader;
}

JsonSharedSettings& JsonHelper::Shared()
{
    static JsonSharedSettings shared;
    return shared;
}

JsonWriter JsonHelper::CreateWriter(std::string& builder) { return JsonWriter(builder, Shared().Writer()); }

JsonReader JsonHelper::CreateReader(std::string_view json, bool allowNull) { return JsonReader(json, Shared().Reader(allowNull)); }

int32_t JsonHelper::CharSum(std::string_view text)
{
    // The steps through unsigned types make the wrap explicit: only the low 32 bits are kept, so
    // "AB" gives 65 + 66 = 131 and a sum of 2147483648 comes out as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Utf16UnitSum(text))));
}

size_t JsonHelper::FindRootMember(std::string_view json, std::string_view member)
{
    // The quotes keep id from matching inside grid, and the colon rules out most string values
    // with the same text. The colon must follow the closing quote directly, with no space between.
    const std::string search = "\"" + std::string(member) + "\":";
    auto missing = [&] {
        LogError("The JSON text has no root member " + std::string(member));
        return std::string_view::npos;
    };
    size_t i = json.find(search);
    if (i == std::string_view::npos)
        return missing();
    // A sole occurrence is taken at whatever depth it stands; braces are counted only when there
    // are at least two.
    if (json.find(search, i + 1) == std::string_view::npos)
        return i + search.size();
    // Depth before each occurrence, counted incrementally over the raw text.
    int64_t depth = 0;
    size_t counted = 0;
    for (;;)
    {
        // Each pass counts only the characters since the last one, so the whole search reads the
        // text once for depth. In {"a":{"id":1},"id":2} the first "id": is at 6 with depth 2 and
        // is passed over; the second is at 14 with depth 1, so the result is 14 + 5 = 19, where
        // the 2 starts.
        for (; counted < i; ++counted)
            depth += json[counted] == '{' ? 1 : json[counted] == '}' ? -1 : 0;
        if (depth == 1)
            return i + search.size();
        if (i + 1 >= json.size())
            return missing();
        i = json.find(search, i + 1);
        if (i == std::string_view::npos)
            return missing();
    }
}

const JsonValue* FacebookManager::Walk(const JsonValue::Object& root, const std::vector<std::string>& path)
{
    // An empty path has no last key, so path.back() below would be undefined.
    if (path.empty())
        ThrowArgument("The key path is empty.");
    const JsonValue::Object* current = &root;
    // Handles every key but the last; a path of one key skips the loop and is looked up in root
    // directly.
    for (size_t k = 0; k + 1 < path.size(); ++k)
    {
        const JsonValue* v = current->TryGet(path[k]);
        if (!v)
            return nullptr;
        // With {"a":5,"b":7} and the path a, b, the 5 is no object, so b is looked up in root
        // again and gives 7.
        if (v->IsObject())
            current = &v->AsObject();
    }
    // The result points into the tree under root, so it must not be used after that tree is
    // changed or destroyed. It is null when the last key is absent.
    return current->TryGet(path.back());
}
} // namespace Game

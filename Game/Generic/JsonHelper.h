#pragma once
// The typed entry points of the game's JSON helper, and a key-path walk through
// parsed dictionaries.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
// ---- The game's converters ---------------------------------------------------
// Engine value types as objects of single-precision numbers. Reading: every
// member must be there (the missing-key error), null is 0, numeric text counts
// (invariant culture), any other value is the reader's invalid-cast error.
namespace json_detail
{
float ReadComponent(const JsonIn& object, const char* member);
} // namespace json_detail
template <>
struct JsonCodec<OrvanEngine::Vector3>
{
    static void Read(const JsonIn& in, OrvanEngine::Vector3& v);
    static void Write(JsonOut& out, const OrvanEngine::Vector3& v);
};
template <>
struct JsonCodec<OrvanEngine::Vector2>
{
    static void Read(const JsonIn& in, OrvanEngine::Vector2& v);
    static void Write(JsonOut& out, const OrvanEngine::Vector2& v);
};
template <>
struct JsonCodec<OrvanEngine::Quaternion>
{
    static void Read(const JsonIn& in, OrvanEngine::Quaternion& v);
    static void Write(JsonOut& out, const OrvanEngine::Quaternion& v);
};
template <>
struct JsonCodec<OrvanEngine::Color>
{
    static void Read(const JsonIn& in, OrvanEngine::Color& v);
    static void Write(JsonOut& out, const OrvanEngine::Color& v);
};

// Dictionaries the configuration documents carry and the game only reads:
// enumeration keys by exact member name (letter case included; no numbers,
// no white space), integer keys as decimal text, and values whose text form is
// parsed in the invariant culture, thousands separators refused. Writing one
// is the not-supported error. A key enumeration (the balance keys, the
// character entry kinds) opts in with JsonReadOnlyKeys; a record type read
// from a text-keyed dictionary with JsonReadOnlyTextRecords.
template <class E>
struct JsonReadOnlyKeys : std::false_type
{
};
template <class R>
struct JsonReadOnlyTextRecords : std::false_type
{
};
template <class K, class V>
concept JsonReadOnlyDictionary =
    (GameEnum<K> && JsonReadOnlyKeys<K>::value && (std::is_same_v<V, int32_t> || std::is_same_v<V, std::string> || JsonRecord<V>)) ||
    (std::is_same_v<K, int32_t> && (std::is_same_v<V, int32_t> || std::is_same_v<V, double>)) ||
    (std::is_same_v<K, std::string> && JsonRecord<V> && JsonReadOnlyTextRecords<V>::value);

namespace json_detail
{
int32_t DictionaryInt(const JsonIn& value);
double DictionaryDouble(const JsonIn& value);
std::string DictionaryText(const JsonIn& value);
int32_t DictionaryIntKey(std::string_view name);
} // namespace json_detail

template <class K, class V>
    requires JsonReadOnlyDictionary<K, V>
struct JsonCodec<OrderedDict<K, V>, void>
{
    static void Read(const JsonIn& in, OrderedDict<K, V>& d)
    {
        d.Clear();
        if (in.IsNull())
            return;
        if (in.GetKind() != JsonIn::Kind::Object)
            in.RaiseKind("an object");
        in.ForEachMember([&](std::string_view name, const JsonIn& value) {
            K key{};
            if constexpr (GameEnum<K>)
            {
                int32_t v = 0;
                if (!EnumTableOf<K>().TryParseName(name, v))
                    ThrowArgument("Requested value '" + std::string(name) + "' was not found.");
                key = static_cast<K>(v);
            }
            else if constexpr (std::is_same_v<K, int32_t>)
                key = json_detail::DictionaryIntKey(name);
            else
                key = std::string(name);
            if (d.ContainsKey(key))
                ThrowArgument("An item with the same key has already been added.");
            V v{};
            if constexpr (std::is_same_v<V, int32_t>)
                v = json_detail::DictionaryInt(value);
            else if constexpr (std::is_same_v<V, double>)
                v = json_detail::DictionaryDouble(value);
            else if constexpr (std::is_same_v<V, std::string>)
                v = json_detail::DictionaryText(value);
            else
                JsonCodec<V>::Read(value, v);
            d.Set(key, std::move(v));
        });
    }
    // Written back as read: an object of key names to values, so a document that holds
    // one (a stored configuration copy) keeps it.
    static void Write(JsonOut& out, const OrderedDict<K, V>& d)
    {
        out.StartObject();
        for (const auto& [key, value] : d)
        {
            if constexpr (GameEnum<K>)
            {
                const char* name = EnumTableOf<K>().NameOf(static_cast<int32_t>(key));
                out.Key(name ? std::string_view(name) : std::string_view(std::to_string(static_cast<int32_t>(key))));
            }
            else if constexpr (std::is_same_v<K, int32_t>)
                out.Key(std::to_string(key));
            else
                out.Key(key);
            if constexpr (std::is_same_v<V, int32_t>)
                out.Int(value);
            else if constexpr (std::is_same_v<V, double>)
                out.Double(value);
            else if constexpr (std::is_same_v<V, std::string>)
                out.String(value);
            else
                JsonCodec<V>::Write(out, value);
        }
        out.EndObject();
    }
};

// The settings every reader and writer of the helper shares. The converters
// themselves are the codecs above, picked by type at compile time; the lists
// name them in the order they are registered.
struct JsonWriterSettings
{
    bool compact = true;
    std::vector<std::string> converters;
};
struct JsonReaderSettings
{
    std::vector<std::string> converters;
    // A JSON null for a value-type member reads as its zero value.
    bool allowNullForValueTypes = false;
};

// Writes values into a text builder the caller owns.
class JsonWriter
{
public:
    JsonWriter(std::string& builder, const JsonWriterSettings& settings) : m_Builder(&builder), m_Settings(&settings) {}
    template <class T>
    void Write(const T& value)
    {
        *m_Builder += JsonWrite(value);
    }
    // Everything the builder holds.
    const std::string& Text() const { return *m_Builder; }
    const JsonWriterSettings& Settings() const { return *m_Settings; }

private:
    std::string* m_Builder;
    const JsonWriterSettings* m_Settings;
};

// Reads values out of its own copy of the text, so a reader made over a
// temporary stays valid.
class JsonReader
{
public:
    JsonReader(std::string_view text, const JsonReaderSettings& settings) : m_Text(text), m_Settings(&settings) {}
    template <class T>
    T Read() const
    {
        return JsonRead<T>(m_Text, m_Settings->allowNullForValueTypes);
    }
    // The value that starts at the (byte) index.
    template <class T>
    T ReadAt(size_t start) const
    {
        return JsonReadAt<T>(m_Text, start, m_Settings->allowNullForValueTypes);
    }
    // Members missing from the text keep their values.
    template <class T>
    T& Populate(T& into) const
    {
        JsonPopulate(m_Text, into, m_Settings->allowNullForValueTypes);
        return into;
    }
    const std::string& Text() const { return m_Text; }
    const JsonReaderSettings& Settings() const { return *m_Settings; }

private:
    std::string m_Text;
    const JsonReaderSettings* m_Settings;
};

// The two settings objects, each made on first use and never replaced. The
// reader's null option is the one of the call that makes the settings; later
// calls take the settings as they are.
class JsonSharedSettings
{
public:
    const JsonWriterSettings& Writer();
    const JsonReaderSettings& Reader(bool allowNullForValueTypes);

private:
    std::unique_ptr<JsonWriterSettings> m_Writer;
    std::unique_ptr<JsonReaderSettings> m_Reader;
};

struct JsonHelper
{
    // The document read as T. A missing text is the null-reference error.
    template <class T>
    static T Deserialize(const NullableText& json, bool allowNull = true)
    {
        if (!json)
            ThrowNullReference("The JSON text to read is missing.");
        return CreateReader(*json, allowNull).template Read<T>();
    }
    // The value that starts at the (byte) index.
    template <class T>
    static T DeserializeAt(std::string_view json, size_t start, bool allowNull = true)
    {
        return CreateReader(json, allowNull).template ReadAt<T>(start);
    }
    // The root object's member of that name, found in the text without reading
    // the rest: the first occurrence of "name": at brace depth 1 (braces are
    // counted over the raw text, also inside strings). Missing: an error logged
    // and T's default.
    template <class T>
    static T DeserializeMember(std::string_view json, std::string_view member)
    {
        const size_t at = FindRootMember(json, member);
        if (at == std::string_view::npos)
            return T();
        return DeserializeAt<T>(json, at, true);
    }
    template <class T>
    static std::string Serialize(const T& value)
    {
        std::string builder;
        JsonWriter writer = CreateWriter(builder);
        writer.Write(value);
        return builder;
    }
    static JsonWriter CreateWriter(std::string& builder);
    // Writes the value with the writer; the writer's whole text is the result.
    template <class T>
    static std::string SerializeWith(const T& value, JsonWriter& writer)
    {
        writer.Write(value);
        return writer.Text();
    }
    static JsonReader CreateReader(std::string_view json, bool allowNull);
    // Fills an existing object: members missing from the text keep their values.
    template <class T>
    static T& Populate(T& into, std::string_view json, bool allowNull = true)
    {
        return CreateReader(json, allowNull).Populate(into);
    }
    // The sum of the text's UTF-16 units, wrapping in 32 bits.
    static int32_t CharSum(std::string_view text);

    // Where the member's value starts, or npos (the error logged).
    static size_t FindRootMember(std::string_view json, std::string_view member);
    // The settings CreateWriter and CreateReader share.
    static JsonSharedSettings& Shared();
};

// Follows a key path through nested dictionaries of a parsed JSON object:
// every key but the last must be present (a value that is no dictionary leaves
// the current one as it is); the last key's value is read as T. Anything
// missing or of another type: T's default. An empty path is the argument error.
struct FacebookManager
{
    template <class T>
    static T GetValueAtPath(const JsonValue::Object& root, const std::vector<std::string>& path)
    {
        const JsonValue* found = Walk(root, path);
        if (!found)
            return T();
        if constexpr (std::is_same_v<T, bool>)
            return found->IsBool() ? found->AsBool() : false;
        else if constexpr (std::is_same_v<T, std::string>)
            return found->IsString() ? found->AsString() : std::string();
        else if constexpr (std::is_same_v<T, JsonValue::Array>)
            return found->IsArray() ? found->AsArray() : JsonValue::Array();
        else if constexpr (std::is_same_v<T, JsonValue>)
            return *found;
        else if constexpr (std::is_floating_point_v<T>)
            return found->IsNumber() ? static_cast<T>(found->AsNumber()) : T();
        else if constexpr (std::is_integral_v<T>)
        {
            // A network's number beyond the type (or not finite) is no value of it: converting it would be undefined.
            if (!found->IsNumber())
                return T();
            const double v = found->AsNumber();
            const double below = std::ldexp(1.0, std::numeric_limits<T>::digits);
            return v >= static_cast<double>(std::numeric_limits<T>::min()) && v < below ? static_cast<T>(v) : T();
        }
        else
            static_assert(sizeof(T) == 0, "a JSON value kind");
    }
    static const JsonValue* Walk(const JsonValue::Object& root, const std::vector<std::string>& path);
};
} // namespace Game

#pragma once
// JSON for game records: a field list per record, read and written by member
// name on RapidJSON (kept out of this header).
//
//     struct Reward
//     {
//         int32_t amount = 1;
//         std::string kind;
//         std::vector<int32_t> ids;
//         static void Describe(Game::JsonFields<Reward>& f) { f("amount", &Reward::amount)("kind", &Reward::kind)("ids", &Reward::ids); }
//     };
//     Reward r = Game::JsonRead<Reward>(R"({"kind":"Coins"})");   // amount keeps 1
//     std::string text = Game::JsonWrite(r);                       // {"amount":1,"kind":"Coins","ids":[]}
//
// Rules: members the record does not describe are ignored; described members
// that are missing keep the record's defaults; a JSON null gives a value type's
// zero (with allow-null, which every game call uses; else the invalid-cast
// error), an empty optional or a null shared_ptr. A number written as text is
// read as that number (invariant culture); a value of another kind raises the
// invalid-cast error; malformed text raises the format error. Enums are written
// as numbers and read from numbers or member names. Dictionaries are objects
// (enum keys by member name, number keys as decimal text), in insertion order.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/OrderedDict.h"

namespace Game
{
// A read-only view of one parsed value.
class JsonIn
{
public:
    enum class Kind
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };
    JsonIn(const void* value, bool allowNull) : m_Value(value), m_AllowNull(allowNull) {}
    Kind GetKind() const;
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool AllowNull() const { return m_AllowNull; }
    bool GetBool() const;
    bool IsInteger() const; // a number written without fraction or exponent, in 64 bits
    int64_t GetInt64() const;
    double GetDouble() const;
    std::string GetString() const;
    int32_t Size() const;
    JsonIn Element(int32_t index) const;
    bool FindMember(std::string_view name, JsonIn& out) const;
    void ForEachMember(const std::function<void(std::string_view name, const JsonIn& value)>& visit) const;
    // The value's own JSON text.
    std::string Text() const;
    [[noreturn]] void RaiseKind(const char* expected) const;

private:
    const void* m_Value;
    bool m_AllowNull;
};

class JsonOut
{
public:
    explicit JsonOut(void* writer) : m_Writer(writer) {}
    void Null();
    void Bool(bool v);
    void Int(int64_t v);
    void Double(double v);
    void Float(float v);
    void String(std::string_view v);
    void StartObject();
    void Key(std::string_view k);
    void EndObject();
    void StartArray();
    void EndArray();
    // A complete JSON text inserted as one value.
    void Raw(std::string_view json);

private:
    void* m_Writer;
};

template <class T, class = void>
struct JsonCodec;

// The field list of a record type T (T::Describe fills it once).
template <class T>
class JsonFields
{
public:
    struct Field
    {
        std::string name;
        std::function<void(const JsonIn&, T&)> read;
        std::function<void(JsonOut&, const T&)> write;
    };
    template <class M>
    JsonFields& operator()(const char* name, M T::*member)
    {
        m_Fields.push_back(Field{name, [member](const JsonIn& in, T& o) { JsonCodec<M>::Read(in, o.*member); },
                                 [member](JsonOut& out, const T& o) { JsonCodec<M>::Write(out, o.*member); }});
        return *this;
    }
    // A member of a part of the record, reached through the accessor.
    template <class M>
    JsonFields& Via(const char* name, M& (*access)(T&))
    {
        m_Fields.push_back(Field{name, [access](const JsonIn& in, T& o) { JsonCodec<M>::Read(in, access(o)); },
                                 [access](JsonOut& out, const T& o) { JsonCodec<M>::Write(out, access(const_cast<T&>(o))); }});
        return *this;
    }
    const std::vector<Field>& Fields() const { return m_Fields; }
    const Field* Find(std::string_view name) const
    {
        auto it = m_ByName.find(std::string(name));
        return it == m_ByName.end() ? nullptr : &m_Fields[it->second];
    }
    static const JsonFields& Get()
    {
        static const JsonFields fields = [] {
            JsonFields f;
            T::Describe(f);
            for (size_t i = 0; i < f.m_Fields.size(); ++i)
                f.m_ByName.emplace(f.m_Fields[i].name, i);
            return f;
        }();
        return fields;
    }

private:
    std::vector<Field> m_Fields;
    std::unordered_map<std::string, size_t> m_ByName;
};

template <class T>
concept JsonRecord = requires(JsonFields<T>& f) { T::Describe(f); };

// ---- Codecs ----------------------------------------------------------------
namespace json_detail
{
bool ReadNullAsZero(const JsonIn& in); // true: leave zero; raises without allow-null
int64_t ReadInteger(const JsonIn& in, int64_t min, int64_t max);
double ReadNumber(const JsonIn& in);
bool ReadBool(const JsonIn& in);
std::string ReadKeyText(std::string_view key);
} // namespace json_detail

template <>
struct JsonCodec<bool>
{
    static void Read(const JsonIn& in, bool& v) { v = json_detail::ReadNullAsZero(in) ? false : json_detail::ReadBool(in); }
    static void Write(JsonOut& out, bool v) { out.Bool(v); }
};
template <class I>
struct JsonCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>>
{
    static void Read(const JsonIn& in, I& v)
    {
        if (json_detail::ReadNullAsZero(in))
            v = 0;
        else
            v = static_cast<I>(json_detail::ReadInteger(in, static_cast<int64_t>(std::numeric_limits<I>::min()),
                                                        std::is_same_v<I, uint64_t> ? INT64_MAX : static_cast<int64_t>(std::numeric_limits<I>::max())));
    }
    static void Write(JsonOut& out, I v) { out.Int(static_cast<int64_t>(v)); }
};
template <class F>
struct JsonCodec<F, std::enable_if_t<std::is_floating_point_v<F>>>
{
    static void Read(const JsonIn& in, F& v) { v = json_detail::ReadNullAsZero(in) ? F(0) : static_cast<F>(json_detail::ReadNumber(in)); }
    static void Write(JsonOut& out, F v)
    {
        if constexpr (std::is_same_v<F, float>)
            out.Float(v);
        else
            out.Double(static_cast<double>(v));
    }
};
template <GameEnum E>
struct JsonCodec<E>
{
    static void Read(const JsonIn& in, E& v)
    {
        if (json_detail::ReadNullAsZero(in))
            v = E(0);
        else if (in.GetKind() == JsonIn::Kind::String)
            v = ParseEnumText<E>(in.GetString());
        else
            v = static_cast<E>(json_detail::ReadInteger(in, INT32_MIN, INT32_MAX));
    }
    static void Write(JsonOut& out, E v) { out.Int(static_cast<int32_t>(v)); }
};
template <>
struct JsonCodec<std::string>
{
    // A null text reads as the empty text.
    static void Read(const JsonIn& in, std::string& v);
    static void Write(JsonOut& out, const std::string& v) { out.String(v); }
};
template <class T>
struct JsonCodec<std::optional<T>>
{
    static void Read(const JsonIn& in, std::optional<T>& v)
    {
        if (in.IsNull())
            v.reset();
        else
            JsonCodec<T>::Read(in, v.emplace());
    }
    static void Write(JsonOut& out, const std::optional<T>& v)
    {
        if (v)
            JsonCodec<T>::Write(out, *v);
        else
            out.Null();
    }
};
template <class T>
struct JsonCodec<std::shared_ptr<T>>
{
    static void Read(const JsonIn& in, std::shared_ptr<T>& v)
    {
        if (in.IsNull())
            v.reset();
        else
        {
            v = std::make_shared<T>();
            JsonCodec<T>::Read(in, *v);
        }
    }
    static void Write(JsonOut& out, const std::shared_ptr<T>& v)
    {
        if (v)
            JsonCodec<T>::Write(out, *v);
        else
            out.Null();
    }
};
template <class T>
struct JsonCodec<std::vector<T>>
{
    static void Read(const JsonIn& in, std::vector<T>& v)
    {
        v.clear();
        if (in.IsNull())
            return;
        if (in.GetKind() != JsonIn::Kind::Array)
            in.RaiseKind("an array");
        const int32_t n = in.Size();
        v.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
        {
            T e{};
            JsonCodec<T>::Read(in.Element(i), e);
            v.push_back(std::move(e));
        }
    }
    static void Write(JsonOut& out, const std::vector<T>& v)
    {
        out.StartArray();
        for (const T& e : v)
            JsonCodec<T>::Write(out, e);
        out.EndArray();
    }
};
template <class K>
struct JsonKey;
template <>
struct JsonKey<std::string>
{
    static std::string FromText(std::string_view k) { return std::string(k); }
    static std::string ToText(const std::string& k) { return k; }
};
template <GameEnum E>
struct JsonKey<E>
{
    static E FromText(std::string_view k) { return ParseEnumText<E>(k); }
    static std::string ToText(E k) { return EnumText(k); }
};
template <class I>
    requires(std::is_integral_v<I>)
struct JsonKey<I>
{
    static I FromText(std::string_view k) { return static_cast<I>(ParseInt64(k)); }
    static std::string ToText(I k) { return std::to_string(k); }
};
template <class K, class V>
struct JsonCodec<OrderedDict<K, V>>
{
    static void Read(const JsonIn& in, OrderedDict<K, V>& d)
    {
        d.Clear();
        if (in.IsNull())
            return;
        if (in.GetKind() != JsonIn::Kind::Object)
            in.RaiseKind("an object");
        in.ForEachMember([&](std::string_view name, const JsonIn& value) {
            V v{};
            JsonCodec<V>::Read(value, v);
            d.Set(JsonKey<K>::FromText(name), std::move(v));
        });
    }
    static void Write(JsonOut& out, const OrderedDict<K, V>& d)
    {
        out.StartObject();
        for (const auto& [k, v] : d)
        {
            out.Key(JsonKey<K>::ToText(k));
            JsonCodec<V>::Write(out, v);
        }
        out.EndObject();
    }
};
template <JsonRecord T>
struct JsonCodec<T>
{
    static void Read(const JsonIn& in, T& v)
    {
        if (in.IsNull())
        {
            v = T();
            return;
        }
        if (in.GetKind() != JsonIn::Kind::Object)
            in.RaiseKind("an object");
        const JsonFields<T>& fields = JsonFields<T>::Get();
        in.ForEachMember([&](std::string_view name, const JsonIn& value) {
            if (const auto* f = fields.Find(name))
                f->read(value, v);
        });
    }
    static void Write(JsonOut& out, const T& v)
    {
        out.StartObject();
        for (const auto& f : JsonFields<T>::Get().Fields())
        {
            out.Key(f.name);
            f.write(out, v);
        }
        out.EndObject();
    }
};

// A parsed JSON value of any shape (fields typed "any object", dynamic results).
class JsonValue
{
public:
    using Kind = JsonIn::Kind;
    using Array = std::vector<JsonValue>;
    using Object = OrderedDict<std::string, JsonValue>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : m_Kind(Kind::Bool), m_Bool(b) {}
    JsonValue(double d) : m_Kind(Kind::Number), m_Number(d) {}
    JsonValue(int32_t i) : m_Kind(Kind::Number), m_Number(i), m_IsInteger(true) {}
    JsonValue(int64_t i) : m_Kind(Kind::Number), m_Number(static_cast<double>(i)), m_IsInteger(true) {}
    JsonValue(std::string s) : m_Kind(Kind::String), m_String(std::make_shared<std::string>(std::move(s))) {}
    JsonValue(const char* s) : JsonValue(std::string(s)) {}
    JsonValue(Array a) : m_Kind(Kind::Array), m_Array(std::make_shared<Array>(std::move(a))) {}
    JsonValue(Object o) : m_Kind(Kind::Object), m_Object(std::make_shared<Object>(std::move(o))) {}

    Kind GetKind() const noexcept { return m_Kind; }
    bool IsNull() const noexcept { return m_Kind == Kind::Null; }
    bool IsBool() const noexcept { return m_Kind == Kind::Bool; }
    bool IsNumber() const noexcept { return m_Kind == Kind::Number; }
    bool IsString() const noexcept { return m_Kind == Kind::String; }
    bool IsArray() const noexcept { return m_Kind == Kind::Array; }
    bool IsObject() const noexcept { return m_Kind == Kind::Object; }
    bool IsInteger() const noexcept { return m_IsInteger; }
    // Typed reads; another kind is the invalid-cast error.
    bool AsBool() const;
    double AsNumber() const;
    const std::string& AsString() const;
    const Array& AsArray() const;
    const Object& AsObject() const;
    Object& AsObject();

private:
    Kind m_Kind = Kind::Null;
    bool m_Bool = false;
    double m_Number = 0;
    bool m_IsInteger = false;
    std::shared_ptr<std::string> m_String;
    std::shared_ptr<Array> m_Array;
    std::shared_ptr<Object> m_Object;
};
template <>
struct JsonCodec<JsonValue>
{
    static void Read(const JsonIn& in, JsonValue& v);
    static void Write(JsonOut& out, const JsonValue& v);
};

// ---- Documents -------------------------------------------------------------
namespace json_detail
{
// Parses the first value starting at the byte index (what follows it is not
// read) and shows it to `use`. Malformed text: the format error.
void Parse(std::string_view text, size_t start, bool allowNull, const std::function<void(const JsonIn&)>& use);
std::string Write(const std::function<void(JsonOut&)>& write);
} // namespace json_detail

template <class T>
T JsonRead(std::string_view text, bool allowNull = true)
{
    T v{};
    json_detail::Parse(text, 0, allowNull, [&](const JsonIn& in) { JsonCodec<T>::Read(in, v); });
    return v;
}
template <class T>
T JsonReadAt(std::string_view text, size_t start, bool allowNull = true)
{
    T v{};
    json_detail::Parse(text, start, allowNull, [&](const JsonIn& in) { JsonCodec<T>::Read(in, v); });
    return v;
}
// Fills an existing object: members missing from the text keep their values.
template <class T>
void JsonPopulate(std::string_view text, T& into, bool allowNull = true)
{
    json_detail::Parse(text, 0, allowNull, [&](const JsonIn& in) { JsonCodec<T>::Read(in, into); });
}
template <class T>
std::string JsonWrite(const T& value)
{
    return json_detail::Write([&](JsonOut& out) { JsonCodec<T>::Write(out, value); });
}
} // namespace Game

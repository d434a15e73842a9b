/*
 * Reads one JSON object into a flat list of members and turns single values into the type a
 * converter asks for. ReadObject checks the size, then lets rapidjson feed ObjectHandler, which
 * keeps the top level's members and stops the parse when a limit is broken. Coerce sends numeric
 * types through NumberOf or IntegerOf and handles booleans and texts itself. Refusals of a value
 * all go through Refuse, so their errors name the key.
 */
#include "Platform/JsonKit/JsonConverter.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

// The reader first: the sanitizers pass over rapidjson's stack by the path it is first reached by.
#include <rapidjson/reader.h>
#include <rapidjson/error/en.h>

namespace jsonkit
{
namespace
{
// Leaves exact false, so a number made here counts as a plain double unless the caller sets exact
// and integer too.
Value Make(Value::Kind kind, bool boolean = false, double number = 0, std::string text = {})
{
    Value v;
    v.kind = kind;
    v.boolean = boolean;
    v.number = number;
    v.text = std::move(text);
    return v;
}

// Collects the top object's members; counts depth and members as the reader goes,
// so a deep or wide text stops at the limit, not after it was all built.
struct ObjectHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ObjectHandler>
{
    explicit ObjectHandler(const Limits& l) : limits(l) {}
    // A reference, so the limits must outlive the handler; in ReadObject both last for the whole
    // call.
    const Limits& limits;
    Members members;
    std::string key;
    int32_t depth = 0;
    // Set before a callback returns false, so that ReadObject can report the reason instead of
    // rapidjson's general code for a stopped parse.
    std::string failure;

    // Depth says where a value stands: 0 is outside any object, 1 is a member of the top object,
    // and deeper values are dropped while the parse goes on.
    bool Put(Value v)
    {
        if (depth == 0)
        {
            failure = "The text is not a JSON object.";
            return false;
        }
        if (depth != 1)
            return true;
        if (members.size() >= limits.maxMembers)
        {
            failure = "The object has more than " + std::to_string(limits.maxMembers) + " members.";
            return false;
        }
        // Members are appended without a search, so a repeated key stays in the list once for each
        // time it occurs.
        members.emplace_back(std::move(key), std::move(v));
        key.clear();
        return true;
    }
    bool Null() { return Put(Value{}); }
    bool Bool(bool b) { return Put(Make(Value::Kind::Bool, b)); }
    bool PutInteger(int64_t i)
    {
        Value v = Make(Value::Kind::Number, false, static_cast<double>(i));
        v.exact = true;
        v.integer = i;
        return Put(std::move(v));
    }
    bool Int(int i) { return PutInteger(i); }
    bool Uint(unsigned u) { return PutInteger(u); }
    bool Int64(int64_t i) { return PutInteger(i); }
    // Past INT64_MAX only as a double, which no integer type takes.
    bool Uint64(uint64_t u)
    {
        // rapidjson hands over non-negative integers as unsigned, so 5000000000 arrives here and
        // must go to PutInteger to keep its exact value.
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return PutInteger(static_cast<int64_t>(u));
        return Put(Make(Value::Kind::Number, false, static_cast<double>(u)));
    }
    bool Double(double d) { return Put(Make(Value::Kind::Number, false, d)); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return Put(Make(Value::Kind::String, false, 0, std::string(s, n))); }
    bool Open(Value::Kind kind)
    {
        if (depth == 0 && kind != Value::Kind::Object)
        {
            failure = "The text is not a JSON object.";
            return false;
        }
        // The value is recorded before the depth rises, while it still belongs to its parent. In
        // {"a":{"b":1}} the outer object just raises depth to 1, a is stored as an Object with no
        // content, and b is dropped at depth 2.
        if (depth >= 1 && !Put(Make(kind)))
            return false;
        if (++depth > limits.maxDepth)
        {
            failure = "The text nests deeper than " + std::to_string(limits.maxDepth) + " levels.";
            return false;
        }
        return true;
    }
    bool StartObject() { return Open(Value::Kind::Object); }
    bool StartArray() { return Open(Value::Kind::Array); }
    bool Key(const char* s, rapidjson::SizeType n, bool)
    {
        // Deeper keys belong to values that Put drops, so they are not copied.
        if (depth == 1)
            key.assign(s, n);
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        --depth;
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        --depth;
        return true;
    }
    bool Default()
    {
        failure = "The text is not a JSON object.";
        return false;
    }
};

[[noreturn]] void Refuse(const Value& v, ValueType type, std::string_view key)
{
    // Indexed by Value::Kind, so the order must follow that enum.
    static const char* kinds[] = {"null", "a boolean", "a number", "a text", "an array", "an object"};
    std::string message = "Could not convert the value of '" + std::string(key) + "' (" + kinds[static_cast<int>(v.kind)] + ") to " + ValueTypeName(type) + ".";
    throw CoercionError(message, std::string(key));
}

double NumberOf(const Value& v, ValueType type, std::string_view key)
{
    double d = 0;
    switch (v.kind)
    {
    case Value::Kind::Null: return 0;
    case Value::Kind::Bool: return v.boolean ? 1 : 0;
    case Value::Kind::Number: d = v.number; break;
    case Value::Kind::String: {
        // The invariant culture's plain decimal form, all of it; no white space, no "NaN".
        const char* first = v.text.data();
        const char* last = first + v.text.size();
        // A leading '+' is taken, not "+-".
        if (last - first > 1 && *first == '+' && first[1] != '-')
            ++first;
        const auto [end, ec] = std::from_chars(first, last, d, std::chars_format::general);
        // The whole text must be used up: "1e3" gives 1000, while "12px", an empty text and
        // "1e999" are refused.
        if (first == last || ec != std::errc() || end != last)
            Refuse(v, type, key);
        break;
    }
    default: Refuse(v, type, key);
    }
    // from_chars reads "inf" and "nan" as numbers, so they are turned away here.
    if (!std::isfinite(d))
        Refuse(v, type, key);
    return d;
}

int64_t IntegerOf(const Value& v, ValueType type, std::string_view key, int64_t min, int64_t max)
{
    // Whole tokens and texts are read as integers, exactly; only a fraction or an
    // exponent goes through the double.
    std::optional<int64_t> whole;
    // Past 2^53 a double skips integers: 9007199254740993 would come back as 9007199254740992, so
    // the stored integer is used.
    if (v.kind == Value::Kind::Number && v.exact)
        whole = v.integer;
    else if (v.kind == Value::Kind::String)
    {
        const char* first = v.text.data();
        const char* last = first + v.text.size();
        // A leading '+' is taken, not "+-".
        if (last - first > 1 && *first == '+' && first[1] != '-')
            ++first;
        int64_t i = 0;
        const auto [end, ec] = std::from_chars(first, last, i);
        // A whole number too large for int64 is refused at once. Through the double,
        // "-9223372036854775809" would round to -2^63 and pass the range check. A text such as
        // "2.5e1" stops at the point, leaves whole empty and goes on to NumberOf, giving 25.
        if (first != last && end == last && ec == std::errc())
            whole = i;
        else if (end == last && ec == std::errc::result_out_of_range)
            Refuse(v, type, key);
    }
    if (whole)
    {
        if (*whole < min || *whole > max)
            Refuse(v, type, key);
        return *whole;
    }
    // Null and booleans also come this way, as 0 and 1.
    const double d = NumberOf(v, type, key);
    // 2^63, the double nearest INT64_MAX, is itself past every int64.
    if (d != std::trunc(d) || d < static_cast<double>(min) || d > static_cast<double>(max) || d >= 9223372036854775808.0)
        Refuse(v, type, key);
    // The cast is defined because d is now known to be whole and within int64.
    return static_cast<int64_t>(d);
}
} // namespace

Members ReadObject(std::string_view text, const Limits& limits)
{
    // Checked before parsing, so an overlong text costs no work; exactly maxBytes is still
    // accepted.
    if (text.size() > limits.maxBytes)
        throw Error("The text is longer than " + std::to_string(limits.maxBytes) + " bytes.");
    ObjectHandler handler(limits);
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader reader;
    // The iterative parser keeps its state in its own stack instead of recursing, so nesting does
    // not use up the call stack. Anything but white space after the object is a parse error.
    const rapidjson::ParseResult ok = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    if (!ok)
    {
        if (!handler.failure.empty())
            throw Error(handler.failure);
        throw Error(std::string("The text is not JSON: ") + rapidjson::GetParseError_En(ok.Code()) + " (at " + std::to_string(ok.Offset()) + ").");
    }
    // A member of a local is not moved on return by itself; without std::move the whole list would
    // be copied.
    return std::move(handler.members);
}

const char* ValueTypeName(ValueType type)
{
    switch (type)
    {
    case ValueType::Double: return "a double";
    case ValueType::Float: return "a float";
    case ValueType::Int32: return "a 32-bit integer";
    case ValueType::Int64: return "a 64-bit integer";
    case ValueType::Bool: return "a boolean";
    case ValueType::String: return "a text";
    }
    return "an unknown type";
}

Coerced Coerce(const Value& v, ValueType type, std::string_view key)
{
    switch (type)
    {
    case ValueType::Double: return NumberOf(v, type, key);
    case ValueType::Float: {
        const double d = NumberOf(v, type, key);
        // Tested before the cast, since a double outside float's range has no defined conversion:
        // 1e39 is refused, not turned into infinity.
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            Refuse(v, type, key);
        return static_cast<float>(d);
    }
    case ValueType::Int32:
        // The limits passed in make the narrowing lossless, and the cast picks the int32_t
        // alternative of Coerced rather than int64_t.
        return static_cast<int32_t>(IntegerOf(v, type, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    case ValueType::Int64: return IntegerOf(v, type, key, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    case ValueType::Bool:
        switch (v.kind)
        {
        case Value::Kind::Null: return false;
        case Value::Kind::Bool: return v.boolean;
        case Value::Kind::Number:
            if (!std::isfinite(v.number))
                Refuse(v, type, key);
            return v.number != 0;
        case Value::Kind::String:
            // These spellings are the full set: "TRUE", "1" and an empty text are refused.
            if (v.text == "true" || v.text == "True")
                return true;
            if (v.text == "false" || v.text == "False")
                return false;
            Refuse(v, type, key);
        default: Refuse(v, type, key);
        }
    case ValueType::String:
        switch (v.kind)
        {
        case Value::Kind::Null: return std::string();
        case Value::Kind::Bool: return std::string(v.boolean ? "true" : "false");
        case Value::Kind::Number: {
            char buf[32];
            // Without a format, to_chars writes the shortest text that reads back as the same
            // double, so 0.1 gives "0.1" and 3 gives "3". The longest such text has 24 characters
            // and fits the buffer.
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.number);
            return std::string(buf, ec == std::errc() ? end : buf);
        }
        case Value::Kind::String: return v.text;
        default: Refuse(v, type, key);
        }
    }
    // Reached when type holds none of the listed values.
    Refuse(v, type, key);
}

// Goes with CanWrite returning false by default: callers can ask that first and avoid the
// exception.
void ConverterBase::Write() const { throw NotSupportedError("This converter only reads."); }
} // namespace jsonkit

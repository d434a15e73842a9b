/*
 * Wraps RapidJSON behind two light handles, JsonIn for reading and JsonOut for writing, and adds
 * the lenient conversions and the JsonValue codec. Parse keeps the document on its own stack and
 * lends the root to a callback, so no JsonIn may be used after that callback returns; Write lends
 * a JsonOut in the same way and then returns the collected text. Readers look at GetKind and call
 * a typed getter, and a mismatch ends in RaiseKind's invalid-cast error. The allow-null flag given
 * to Parse travels with each element and member reached from the root.
 */
#include "Game/Base/Json.h"

#include <charconv>
#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"

namespace Game
{
namespace
{
using Value = rapidjson::Value;
using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;
// The handles carry untyped pointers and these casts check nothing, so a JsonIn must hold a
// RapidJSON value and a JsonOut a writer of exactly the type declared above.
const Value& V(const void* p) { return *static_cast<const Value*>(p); }
Writer& W(void* p) { return *static_cast<Writer*>(p); }
const char* KindName(JsonIn::Kind k)
{
    switch (k)
    {
    case JsonIn::Kind::Null: return "null";
    case JsonIn::Kind::Bool: return "a boolean";
    case JsonIn::Kind::Number: return "a number";
    case JsonIn::Kind::String: return "a string";
    case JsonIn::Kind::Array: return "an array";
    case JsonIn::Kind::Object: return "an object";
    }
    return "a value";
}
} // namespace

JsonIn::Kind JsonIn::GetKind() const
{
    const Value& v = V(m_Value);
    if (v.IsNull())
        return Kind::Null;
    if (v.IsBool())
        return Kind::Bool;
    if (v.IsNumber())
        return Kind::Number;
    if (v.IsString())
        return Kind::String;
    if (v.IsArray())
        return Kind::Array;
    // An object is the one kind left once the other five are ruled out.
    return Kind::Object;
}
void JsonIn::RaiseKind(const char* expected) const
{
    ThrowInvalidCast(std::string("JSON value is ") + KindName(GetKind()) + ", expected " + expected + ".");
}
bool JsonIn::GetBool() const
{
    if (!V(m_Value).IsBool())
        RaiseKind("a boolean");
    return V(m_Value).GetBool();
}
// Tells how the number was written as well as its size: 5 is an integer here, while 5.0 is held as
// a double and is not. ReadInteger accepts both.
bool JsonIn::IsInteger() const { return V(m_Value).IsInt64(); }
int64_t JsonIn::GetInt64() const
{
    const Value& v = V(m_Value);
    if (v.IsInt64())
        return v.GetInt64();
    // Raises, so no return is needed after it. For 2.5 the message reads "JSON value is a number,
    // expected an integer."
    RaiseKind("an integer");
}
double JsonIn::GetDouble() const
{
    if (!V(m_Value).IsNumber())
        RaiseKind("a number");
    return V(m_Value).GetDouble();
}
std::string JsonIn::GetString() const
{
    const Value& v = V(m_Value);
    if (!v.IsString())
        RaiseKind("a string");
    // The length is passed along because a JSON string may contain a zero character, which would
    // otherwise cut the text short.
    return std::string(v.GetString(), v.GetStringLength());
}
int32_t JsonIn::Size() const
{
    if (!V(m_Value).IsArray())
        RaiseKind("an array");
    return static_cast<int32_t>(V(m_Value).Size());
}
JsonIn JsonIn::Element(int32_t index) const
{
    const Value& v = V(m_Value);
    if (!v.IsArray())
        RaiseKind("an array");
    // The sign is tested before the cast, which would turn a negative index into a large unsigned
    // one.
    if (index < 0 || static_cast<rapidjson::SizeType>(index) >= v.Size())
        ThrowIndexOutOfRange();
    return JsonIn(&v[static_cast<rapidjson::SizeType>(index)], m_AllowNull);
}
bool JsonIn::FindMember(std::string_view name, JsonIn& out) const
{
    const Value& v = V(m_Value);
    if (!v.IsObject())
        RaiseKind("an object");
    // The last of repeated members counts, as when reading them in turn.
    const Value* found = nullptr;
    // There is no early exit, so each lookup walks all the members.
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
        if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == name)
            found = &it->value;
    if (!found)
        return false;
    out = JsonIn(found, m_AllowNull);
    return true;
}
void JsonIn::ForEachMember(const std::function<void(std::string_view, const JsonIn&)>& visit) const
{
    const Value& v = V(m_Value);
    if (!v.IsObject())
        RaiseKind("an object");
    // Repeated names are visited each time, in document order. The name is a view into the
    // document, so a visitor that keeps it must copy it.
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
        visit(std::string_view(it->name.GetString(), it->name.GetStringLength()), JsonIn(&it->value, m_AllowNull));
}
std::string JsonIn::Text() const
{
    // Writes the value out afresh, so spacing and number format can differ from the text that was
    // parsed.
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    V(m_Value).Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void JsonOut::Null() { W(m_Writer).Null(); }
void JsonOut::Bool(bool v) { W(m_Writer).Bool(v); }
void JsonOut::Int(int64_t v) { W(m_Writer).Int64(v); }
void JsonOut::Double(double v)
{
    // Below 1e15 a whole double is exact and has at most 15 digits, so it fits buf with its sign:
    // 1e6 becomes "1000000.0". Fractions, larger values and non-finite ones go to the writer's own
    // Double.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    {
        // Whole numbers keep a decimal point, so that they read back as reals; written in plain digits,
        // as a point after an exponent ("1e+06.0") is no JSON number.
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        const std::string t = std::string(buf, end) + ".0";
        W(m_Writer).RawValue(t.c_str(), t.size(), rapidjson::kNumberType);
        return;
    }
    W(m_Writer).Double(v);
}
void JsonOut::Float(float v)
{
    if (!std::isfinite(v))
    {
        // This relies on the NaN and infinity flag in the Writer type; without it the writer would
        // refuse the value and leave a gap in the output.
        W(m_Writer).Double(static_cast<double>(v));
        return;
    }
    // The float's own shortest text, not the double's.
    char buf[32];
    // 0.1f comes out as "0.1", where the widened double would give 0.10000000149011612. Text with
    // neither point nor exponent then gets ".0", so 3 becomes "3.0", while "1e+10" stays as it is.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string t(buf, end);
    if (t.find_first_of(".e") == std::string::npos)
        t += ".0";
    W(m_Writer).RawValue(t.c_str(), t.size(), rapidjson::kNumberType);
}
void JsonOut::String(std::string_view v) { W(m_Writer).String(v.data(), static_cast<rapidjson::SizeType>(v.size())); }
void JsonOut::StartObject() { W(m_Writer).StartObject(); }
void JsonOut::Key(std::string_view k) { W(m_Writer).Key(k.data(), static_cast<rapidjson::SizeType>(k.size())); }
void JsonOut::EndObject() { W(m_Writer).EndObject(); }
void JsonOut::StartArray() { W(m_Writer).StartArray(); }
void JsonOut::EndArray() { W(m_Writer).EndArray(); }
// The writer adds just the comma or colon that belongs before the text and does not check the
// text, so it must be one complete JSON value.
void JsonOut::Raw(std::string_view json) { W(m_Writer).RawValue(json.data(), json.size(), rapidjson::kObjectType); }

namespace json_detail
{
// Has three outcomes: false for a value that is not null, true for a null that is allowed, and an
// error for a null that is not.
bool ReadNullAsZero(const JsonIn& in)
{
    if (!in.IsNull())
        return false;
    if (!in.AllowNull())
        ThrowInvalidCast("JSON null cannot be read into a value type.");
    return true;
}
int64_t ReadInteger(const JsonIn& in, int64_t min, int64_t max)
{
    int64_t v = 0;
    switch (in.GetKind())
    {
    case JsonIn::Kind::Number: {
        // Integers skip the double path to stay exact: 9007199254740993 would come back from a
        // double as 9007199254740992.
        if (in.IsInteger())
        {
            v = in.GetInt64();
            break;
        }
        const double d = in.GetDouble();
        // 5.0 passes as 5, and 5.5 is refused. NaN is refused here too, as it never equals itself;
        // infinity passes this test and fails the range check below.
        if (d != std::floor(d))
            ThrowInvalidCast("JSON number " + ToText(d) + " is not an integer.");
        // The double nearest INT64_MAX is 2^63 itself, which no int64 holds.
        if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max) && d < 9223372036854775808.0))
            ThrowOverflow("JSON number " + ToText(d) + " is outside the integer's range.");
        v = static_cast<int64_t>(d);
        break;
    }
    case JsonIn::Kind::String:
        // Quoted numbers follow ParseInt64's rules: " 12 " is read as 12, while "1.0" is a format
        // error.
        v = ParseInt64(in.GetString());
        break;
    case JsonIn::Kind::Bool:
        v = in.GetBool() ? 1 : 0;
        break;
    default:
        in.RaiseKind("an integer");
    }
    // Strings, booleans and exact integers meet the caller's limits only here: 300 for a range of
    // -128 to 127 raises.
    if (v < min || v > max)
        ThrowOverflow("Value was either too large or too small.");
    return v;
}
double ReadNumber(const JsonIn& in)
{
    switch (in.GetKind())
    {
    case JsonIn::Kind::Number: return in.GetDouble();
    case JsonIn::Kind::String: {
        const std::string s = in.GetString();
        // These names must match exactly, with no trimming; any other string goes through
        // ParseDouble and its format error.
        if (s == "NaN")
            return std::nan("");
        if (s == "Infinity")
            return INFINITY;
        if (s == "-Infinity")
            return -INFINITY;
        return ParseDouble(s);
    }
    // Booleans end here as well, unlike in ReadInteger, which takes them as 1 and 0.
    default: in.RaiseKind("a number");
    }
}
bool ReadBool(const JsonIn& in)
{
    if (in.GetKind() == JsonIn::Kind::String)
    {
        // Case and outer white space do not count, so " True " reads as true. The error below
        // quotes this normalized text, not the original.
        const std::string s = ToLowerInvariant(Trim(in.GetString()));
        if (s == "true")
            return true;
        if (s == "false")
            return false;
        ThrowFormat("String '" + s + "' was not recognized as a valid Boolean.");
    }
    // Numbers are not taken as booleans: a 1 raises the kind error in GetBool.
    return in.GetBool();
}

namespace
{
// Parsing stops after the first complete value, so text following it is ignored. NaN and infinity
// are accepted, matching what the writer can produce. The iterative parser keeps its stack on the
// heap, so deep nesting does not use up the call stack.
constexpr unsigned kParseFlags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Earlier builds wrote a whole number past 1e5 as its exponent form with ".0" after it ("1E+05.0"), which no
// JSON reader takes: every save holding such an amount failed to load. Drops that ".0" outside strings, so
// those saves read back as the numbers they meant. False when the text has none.
bool DropPointAfterExponent(std::string_view text, std::string& out)
{
    out.clear();
    bool changed = false;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            out += c;
            // An escape is copied together with the character after it, so that \" does not look
            // like the end of the string.
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if ((c == 'e' || c == 'E') && i > 0 && IsDigit(text[i - 1]))
        {
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-'))
                ++j;
            // Marks where the exponent's digits start; if j has not moved past it, there are none
            // and the text is left alone.
            const size_t digits = j;
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            // The digit after ".0" decides: "1E+05.0" becomes "1E+05", but "1E+05.05" is copied
            // unchanged.
            if (j > digits && j + 1 < text.size() && text[j] == '.' && text[j + 1] == '0' &&
                (j + 2 == text.size() || !IsDigit(text[j + 2])))
            {
                out.append(text.substr(i, j - i));
                // Leaves i on the dropped zero, and the loop's own step moves past it. In
                // "1E+05.0" j is 5, so i becomes 6 and the scan ends at 7.
                i = j + 1;
                changed = true;
                continue;
            }
        }
        out += c;
    }
    return changed;
}
} // namespace

void Parse(std::string_view text, size_t start, bool allowNull, const std::function<void(const JsonIn&)>& use)
{
    // A start equal to the length is let through; the empty text then fails in the parser as a
    // format error. Past the length, substr would raise a standard exception instead of a script
    // one.
    if (start > text.size())
        ThrowArgumentOutOfRange("The start index is past the end of the text.");
    rapidjson::Document doc;
    const std::string_view part = text.substr(start);
    doc.Parse<kParseFlags>(part.data(), part.size());
    if (doc.HasParseError())
    {
        // Built before any repair, with start added, so the position counts from the beginning of
        // the caller's text: an error 7 characters into a part that starts at 100 is reported at
        // 107.
        const std::string error = std::string("JSON text is malformed at character ") +
                                  std::to_string(start + doc.GetErrorOffset()) + ": " +
                                  rapidjson::GetParseError_En(doc.GetParseError());
        std::string repaired;
        // The repair is tried only after a failed parse, so well-formed text is never rewritten.
        // If there is nothing to drop, or the second parse fails too, the first error is the one
        // raised.
        if (!DropPointAfterExponent(part, repaired))
            ThrowFormat(error);
        rapidjson::Document again;
        again.Parse<kParseFlags>(repaired.data(), repaired.size());
        if (again.HasParseError())
            ThrowFormat(error);
        use(JsonIn(&again, allowNull));
        return;
    }
    use(JsonIn(&doc, allowNull));
}
std::string Write(const std::function<void(JsonOut&)>& write)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    JsonOut out(&writer);
    write(out);
    return std::string(buffer.GetString(), buffer.GetSize());
}
std::string ReadKeyText(std::string_view key) { return std::string(key); }
} // namespace json_detail

void JsonCodec<std::string>::Read(const JsonIn& in, std::string& v)
{
    switch (in.GetKind())
    {
    // Null empties the string whatever the allow-null flag says, as that flag is consulted only in
    // ReadNullAsZero.
    case JsonIn::Kind::Null: v.clear(); break;
    case JsonIn::Kind::String: v = in.GetString(); break;
    // Capitalized, unlike JSON's own words; ReadBool ignores case and can still read them back.
    case JsonIn::Kind::Bool: v = in.GetBool() ? "True" : "False"; break;
    case JsonIn::Kind::Number: v = in.Text(); break;
    default: in.RaiseKind("a string");
    }
}

bool JsonValue::AsBool() const
{
    if (m_Kind != Kind::Bool)
        ThrowInvalidCast("The JSON value is not a boolean.");
    return m_Bool;
}
double JsonValue::AsNumber() const
{
    if (m_Kind != Kind::Number)
        ThrowInvalidCast("The JSON value is not a number.");
    return m_Number;
}
const std::string& JsonValue::AsString() const
{
    if (m_Kind != Kind::String)
        ThrowInvalidCast("The JSON value is not a string.");
    // The kind is tested first because the pointer is followed without a test of its own. The
    // result refers into this value and is not a copy.
    return *m_String;
}
const JsonValue::Array& JsonValue::AsArray() const
{
    if (m_Kind != Kind::Array)
        ThrowInvalidCast("The JSON value is not an array.");
    return *m_Array;
}
const JsonValue::Object& JsonValue::AsObject() const
{
    if (m_Kind != Kind::Object)
        ThrowInvalidCast("The JSON value is not an object.");
    return *m_Object;
}
// Gives the stored object itself, so changes made through the reference show in this value.
JsonValue::Object& JsonValue::AsObject()
{
    if (m_Kind != Kind::Object)
        ThrowInvalidCast("The JSON value is not an object.");
    return *m_Object;
}

namespace
{
// Values of any shape nest as deep as the text does: deeper than this is refused
// rather than read by a recursion as deep as the input.
constexpr int kMaxJsonValueDepth = 512;
// One count per thread, so reads running at the same time do not add to each other's depth.
thread_local int t_JsonValueDepth = 0;
struct DepthGuard
{
    DepthGuard()
    {
        if (++t_JsonValueDepth > kMaxJsonValueDepth)
        {
            // A constructor that throws gets no destructor call, so it must undo its own
            // increment, or the thread's count would stay one too high for later reads. A number
            // inside 512 arrays is level 513 and is refused here.
            --t_JsonValueDepth;
            ThrowFormat("JSON text nests deeper than " + std::to_string(kMaxJsonValueDepth) + " levels.");
        }
    }
    ~DepthGuard() { --t_JsonValueDepth; }
};
} // namespace

void JsonCodec<JsonValue>::Read(const JsonIn& in, JsonValue& v)
{
    // Declared first so that it spans the whole read, nested calls included, and counts back down
    // even when one of them raises.
    DepthGuard depth;
    switch (in.GetKind())
    {
    case JsonIn::Kind::Null: v = JsonValue(); break;
    case JsonIn::Kind::Bool: v = JsonValue(in.GetBool()); break;
    case JsonIn::Kind::Number: {
        if (in.IsInteger())
            v = JsonValue(in.GetInt64());
        else
            v = JsonValue(in.GetDouble());
        break;
    }
    case JsonIn::Kind::String: v = JsonValue(in.GetString()); break;
    case JsonIn::Kind::Array: {
        // Elements are gathered in a local and moved into v at the end, so an error in one of them
        // leaves v with its former content. Objects are read the same way.
        JsonValue::Array a;
        for (int32_t i = 0, n = in.Size(); i < n; ++i)
            JsonCodec<JsonValue>::Read(in.Element(i), a.emplace_back());
        v = JsonValue(std::move(a));
        break;
    }
    case JsonIn::Kind::Object: {
        JsonValue::Object o;
        in.ForEachMember([&](std::string_view name, const JsonIn& value) {
            JsonValue e;
            JsonCodec<JsonValue>::Read(value, e);
            // The name is copied because the view points into the document, which is gone after
            // Parse.
            o.Set(std::string(name), std::move(e));
        });
        v = JsonValue(std::move(o));
        break;
    }
    }
}
void JsonCodec<JsonValue>::Write(JsonOut& out, const JsonValue& v)
{
    switch (v.GetKind())
    {
    case JsonValue::Kind::Null: out.Null(); break;
    case JsonValue::Kind::Bool: out.Bool(v.AsBool()); break;
    // An integer 5 is written as 5 and a real 5 as 5.0, so the next read can still tell them
    // apart.
    case JsonValue::Kind::Number:
        // An integer near INT64_MAX is kept as 2^63, past int64: written as a double.
        if (v.IsInteger() && v.AsNumber() < 9223372036854775808.0)
            out.Int(static_cast<int64_t>(v.AsNumber()));
        else
            out.Double(v.AsNumber());
        break;
    case JsonValue::Kind::String: out.String(v.AsString()); break;
    case JsonValue::Kind::Array:
        out.StartArray();
        for (const JsonValue& e : v.AsArray())
            Write(out, e);
        out.EndArray();
        break;
    case JsonValue::Kind::Object:
        out.StartObject();
        for (const auto& [k, e] : v.AsObject())
        {
            // The writer takes an object as strict key and value pairs, so each key must come
            // right before its value.
            out.Key(k);
            Write(out, e);
        }
        out.EndObject();
        break;
    }
}
} // namespace Game

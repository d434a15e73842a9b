#pragma once
// The JSON kit: the members of one JSON object read from outside text (its size,
// nesting depth and member count checked against limits as it is read, before
// anything uses it), a value's coercion to a converter's value type, and the
// base of converters. Coercion: numbers, booleans and texts become the value
// type (texts in the invariant culture); NaN and infinities are refused; a value
// that cannot be coerced is an error naming its key. Any thread.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace jsonkit
{
// Outside text that breaks a limit, is not JSON, or cannot be coerced.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
class CoercionError : public Error
{
public:
    CoercionError(const std::string& message, std::string key) : Error(message), m_Key(std::move(key)) {}
    const std::string& Key() const { return m_Key; }

private:
    std::string m_Key;
};
// A converter asked for what it does not do (writing, for a read-only one).
class NotSupportedError : public Error
{
public:
    using Error::Error;
};

struct Limits
{
    size_t maxBytes = size_t{4} << 20;
    int32_t maxDepth = 32;
    size_t maxMembers = size_t{1} << 16;
};

// One member's value. Arrays and objects keep only their kind: no value type
// coerces from them.
struct Value
{
    enum class Kind
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    // An integer token past 2^53 is not exact as a double: integer types coerce from this.
    bool exact = false;
    int64_t integer = 0;
};
using Members = std::vector<std::pair<std::string, Value>>;

// The members of the object `text` holds, in their order. Raises Error for text
// that is not one object, or breaks a limit.
Members ReadObject(std::string_view text, const Limits& limits = {});

enum class ValueType
{
    Double,
    Float,
    Int32,
    Int64,
    Bool,
    String,
};
const char* ValueTypeName(ValueType type);
using Coerced = std::variant<double, float, int32_t, int64_t, bool, std::string>;
// `value` as `type`; null gives the type's zero. Raises CoercionError naming `key`.
Coerced Coerce(const Value& value, ValueType type, std::string_view key);

// A converter of the kit: says which type it serves, reads it from an object's
// members, and by default does not write.
class ConverterBase
{
public:
    virtual ~ConverterBase() = default;
    virtual bool CanConvert(std::string_view typeName) const = 0;
    virtual bool CanWrite() const { return false; }
    [[noreturn]] virtual void Write() const;
};
} // namespace jsonkit

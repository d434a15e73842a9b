/*
 * Pins down how jsonkit turns JSON text into typed values, in two stages that the tests take in
 * turn. ReadObject parses an object's text into an ordered list of key and value pairs, or throws
 * when the text is malformed or over a limit. Coerce then converts one such value to a requested
 * ValueType, or throws an error that carries the key it was given. The coercion tests are tables
 * of JSON snippets, each passed through Member to get the value that Coerce receives.
 */
#include "Platform/JsonKit/JsonConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using jsonkit::Coerce;
using jsonkit::ValueType;

// ReadObject refuses a bare value, so the snippet is spliced in as the value of a single member
// "k" and read back. A wrong member count is recorded without stopping the test, hence the default
// Value in place of indexing an empty list.
jsonkit::Value Member(const std::string& json)
{
    const jsonkit::Members m = jsonkit::ReadObject("{\"k\":" + json + "}");
    EXPECT_EQ(m.size(), 1u) << json;
    return m.empty() ? jsonkit::Value{} : m[0].second;
}

TEST(JsonKit, ReadsTheTopObjectsMembersInOrderKeepingOnlyTheKindOfNestedValues)
{
    const jsonkit::Members m = jsonkit::ReadObject(R"({"b":1.5,"a":"x","n":null,"t":true,"arr":[1,{"deep":2}],"o":{"q":1},"z":-3})");
    // Fatal on purpose: the fixed indexes below, up to m[6], need all seven members.
    ASSERT_EQ(m.size(), 7u);
    const char* keys[] = {"b", "a", "n", "t", "arr", "o", "z"};
    const jsonkit::Value::Kind kinds[] = {jsonkit::Value::Kind::Number, jsonkit::Value::Kind::String, jsonkit::Value::Kind::Null, jsonkit::Value::Kind::Bool,
                                          jsonkit::Value::Kind::Array,  jsonkit::Value::Kind::Object, jsonkit::Value::Kind::Number};
    for (size_t i = 0; i < m.size(); ++i)
    {
        EXPECT_EQ(m[i].first, keys[i]);
        EXPECT_EQ(m[i].second.kind, kinds[i]) << keys[i];
    }
    EXPECT_EQ(m[0].second.number, 1.5);
    EXPECT_EQ(m[6].second.number, -3);
}

TEST(JsonKit, RefusesTextThatIsNoObjectOrBreaksALimitBeforeUsingIt)
{
    // 1e400 is valid JSON grammar but lies beyond the largest double, about 1.8e308.
    for (const char* text : {"[1,2]", "3", "\"x\"", "{\"a\":", "{\"a\":1} trailing", "", "{\"a\":NaN}", "{\"a\":1e400}"})
        EXPECT_THROW(jsonkit::ReadObject(text), jsonkit::Error) << text;
    jsonkit::Limits small;
    // The limit is inclusive: {"a":1234} is exactly 10 bytes and passes, while {"a":12345678} is
    // 14 and throws.
    small.maxBytes = 10;
    EXPECT_THROW(jsonkit::ReadObject(R"({"a":12345678})", small), jsonkit::Error);
    EXPECT_NO_THROW(jsonkit::ReadObject(R"({"a":1234})", small));
    jsonkit::Limits shallow;
    // The outer object counts as a level: {"a":[[1]]} is one object plus two arrays, 3 deep, and a
    // third array makes 4.
    shallow.maxDepth = 3;
    EXPECT_NO_THROW(jsonkit::ReadObject(R"({"a":[[1]]})", shallow));
    EXPECT_THROW(jsonkit::ReadObject(R"({"a":[[[1]]]})", shallow), jsonkit::Error);
    // A text nesting far past the default limit stops there, without exhausting the stack.
    EXPECT_THROW(jsonkit::ReadObject("{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}"), jsonkit::Error);
    jsonkit::Limits narrow;
    narrow.maxMembers = 2;
    EXPECT_THROW(jsonkit::ReadObject(R"({"a":1,"b":2,"c":3})", narrow), jsonkit::Error);
}

TEST(JsonKit, CoercesNumbersBooleansAndTextsToTheValueType)
{
    struct Row
    {
        // Raw JSON, so the inner quotes matter: 2.5 is a number token, "\"2.5\"" a string holding
        // the same digits.
        const char* json;
        ValueType type;
        jsonkit::Coerced expected;
    };
    const Row rows[] = {
        {"2.5", ValueType::Double, 2.5},
        {"\"2.5\"", ValueType::Double, 2.5},
        {"\"-1e3\"", ValueType::Double, -1000.0},
        {"\"+4\"", ValueType::Double, 4.0},
        {"true", ValueType::Double, 1.0},
        {"null", ValueType::Double, 0.0},
        {"0.25", ValueType::Float, 0.25f},
        {"7", ValueType::Int32, int32_t{7}},
        {"\"-12\"", ValueType::Int32, int32_t{-12}},
        {"2147483647", ValueType::Int32, int32_t{2147483647}},
        {"false", ValueType::Int64, int64_t{0}},
        // Past 2^53 a double would round these; integer tokens and texts stay exact.
        {"9007199254740993", ValueType::Int64, int64_t{9007199254740993}},
        {"\"9007199254740993\"", ValueType::Int64, int64_t{9007199254740993}},
        {"9223372036854775807", ValueType::Int64, int64_t{9223372036854775807}},
        {"-9223372036854775808", ValueType::Int64, std::numeric_limits<int64_t>::min()},
        {"3e2", ValueType::Int64, int64_t{300}},
        {"1", ValueType::Bool, true},
        {"\"false\"", ValueType::Bool, false},
        {"3", ValueType::String, std::string("3")},
        {"true", ValueType::String, std::string("true")},
        {"\"x\"", ValueType::String, std::string("x")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Coerce(Member(row.json), row.type, "k"), row.expected) << row.json;
}

TEST(JsonKit, AValueThatCannotBeCoercedIsAnErrorNamingItsKey)
{
    struct Row
    {
        const char* json;
        ValueType type;
    };
    // Range rows sit just past their type: 2147483648 is one above the int32_t maximum, and 1e39
    // exceeds the largest float, about 3.4e38. 2.5 must fail for Int32, not be truncated.
    const Row rows[] = {
        {"\"NaN\"", ValueType::Double},     {"\"Infinity\"", ValueType::Double}, {"\"-inf\"", ValueType::Double},  {"\"1,5\"", ValueType::Double},
        {"\" 2\"", ValueType::Double},      {"\"\"", ValueType::Double},         {"[1]", ValueType::Double},       {"{}", ValueType::String},
        {"2.5", ValueType::Int32},          {"2147483648", ValueType::Int32},    {"9.3e18", ValueType::Int64},     {"1e39", ValueType::Float},
        {"9223372036854775808", ValueType::Int64}, {"\"9223372036854775808\"", ValueType::Int64}, {"\"-2147483649\"", ValueType::Int32},
        {"\"+-3\"", ValueType::Int32}, {"\"+-3\"", ValueType::Double}, {"\"+\"", ValueType::Int64},
        {"\"yes\"", ValueType::Bool},       {"[]", ValueType::Bool},
    };
    for (const Row& row : rows)
    {
        try
        {
            // The member was read under "k", so "gold" in the error can only come from this
            // argument.
            Coerce(Member(row.json), row.type, "gold");
            ADD_FAILURE() << row.json << " was coerced to " << jsonkit::ValueTypeName(row.type);
        }
        catch (const jsonkit::CoercionError& e)
        {
            EXPECT_EQ(e.Key(), "gold");
            EXPECT_NE(std::string(e.what()).find("'gold'"), std::string::npos) << e.what();
        }
    }
}
} // namespace

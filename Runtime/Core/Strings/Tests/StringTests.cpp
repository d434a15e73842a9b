#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "Runtime/Core/Strings/String.h"

namespace
{
struct StringCapacityCase
{
    size_t length;
    size_t capacity;
    bool isInline;
};

TEST(EngineString, NewStringCapacityFollowsLength)
{
    const StringCapacityCase cases[] = {
        {0, 22, true},   {1, 22, true},   {22, 22, true},  {23, 31, false}, {31, 31, false},
        {32, 47, false}, {47, 47, false}, {48, 63, false}, {100, 111, false},
    };
    for (const StringCapacityCase& c : cases)
    {
        core::string s(c.length, 'x');
        EXPECT_EQ(s.capacity(), c.capacity) << "length " << c.length;
        EXPECT_EQ(s.is_inline(), c.isInline) << "length " << c.length;
        EXPECT_EQ(s.size(), c.length);
        EXPECT_EQ(s.c_str()[c.length], '\0');
    }
}

TEST(EngineString, AppendGrowsToAtLeastTwiceTheCapacity)
{
    core::string s(31, 'a');
    ASSERT_EQ(s.capacity(), 31u);
    s += 'b';
    EXPECT_EQ(s.capacity(), 63u);
    EXPECT_EQ(s, std::string(31, 'a') + "b");

    // From the inline form the old capacity counts as 22.
    core::string t(22, 'c');
    t.push_back('d');
    EXPECT_EQ(t.capacity(), 47u);

    // A large append takes the needed length when that is more than double.
    core::string u(31, 'e');
    u.append(std::string(200, 'f'));
    EXPECT_EQ(u.capacity(), 239u);
    EXPECT_EQ(u.size(), 231u);
}

TEST(EngineString, GrowthRuleJumpsToTheMaximumForHugeCapacities)
{
    EXPECT_EQ(core::StringGrownCapacity(31, 32), 63u);
    EXPECT_EQ(core::StringGrownCapacity(1073741798, 1073741799), 2147483599u);
    EXPECT_EQ(core::StringGrownCapacity(1073741799, 1073741800), 2147483631u);
    EXPECT_EQ(core::StringCapacityFor(2147483631), 2147483631u);
}

TEST(EngineString, RequestsBeyondTheMaximumRaiseALengthErrorAndChangeNothing)
{
    core::string s("keep me");
    EXPECT_THROW(s.reserve(core::string::kMaxSize + 1), std::length_error);
    EXPECT_THROW(s.append(s.data(), core::string::kMaxSize), std::length_error);
    EXPECT_THROW(s.append(core::string::kMaxSize - 6, 'x'), std::length_error);
    EXPECT_THROW(s.resize(core::string::kMaxSize + 1), std::length_error);
    EXPECT_EQ(s, "keep me");
    EXPECT_TRUE(s.is_inline());
}

TEST(EngineString, ReserveShrinksButNeverBelowTheLength)
{
    core::string s(40, 'x');
    s.reserve(500);
    EXPECT_EQ(s.capacity(), 511u);
    s.reserve(10);  // below the length: fits the 40 characters
    EXPECT_EQ(s.capacity(), 47u);
    s.resize(20);
    s.reserve(0);  // back inline
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(s, std::string(20, 'x'));
    s.reserve(23);
    EXPECT_FALSE(s.is_inline());
    EXPECT_EQ(s.capacity(), 31u);
    EXPECT_EQ(s, std::string(20, 'x'));
}

TEST(EngineString, EditsWithSourcesInsideTheStringKeepTheText)
{
    core::string s("abcdefghij");
    s.append(s);
    EXPECT_EQ(s, "abcdefghijabcdefghij");
    s.append(s.data() + 5, 10);  // grows past inline while reading from itself
    EXPECT_EQ(s, "abcdefghijabcdefghijfghijabcde");

    core::string t("0123456789");
    t.insert(2, t.view().substr(5));
    EXPECT_EQ(t, "015678923456789");
    t.replace(0, 3, t.data() + 10, 5);
    EXPECT_EQ(t, "56789678923456789");

    TempString u(30, 'z');
    u.Assign(u.data() + 25, 5);
    EXPECT_EQ(u, "zzzzz");
}

TEST(EngineString, EditingOperationsTable)
{
    core::string s("hello world");
    EXPECT_EQ(s.find("o"), 4u);
    EXPECT_EQ(s.rfind('o'), 7u);
    EXPECT_EQ(s.find("xyz"), core::string::npos);
    EXPECT_EQ(s.find_first_of("wr"), 6u);
    EXPECT_EQ(s.find_last_not_of('d'), 9u);
    EXPECT_EQ(s.substr(6), "world");
    EXPECT_EQ(s.substr(6, 3), "wor");
    EXPECT_EQ(s.substr(99), "");
    EXPECT_LT(s.compare("hello x"), 0);
    EXPECT_EQ(s.compare(0, 5, "hello"), 0);
    EXPECT_TRUE(s.starts_with("hell"));
    EXPECT_TRUE(s.ends_with('d'));

    s.erase(5);
    EXPECT_EQ(s, "hello");
    s.insert(0, 3, '>');
    EXPECT_EQ(s, ">>>hello");
    s.erase(s.begin(), s.begin() + 2);
    EXPECT_EQ(s, ">hello");
    s.resize(8, '!');
    EXPECT_EQ(s, ">hello!!");
    s.pop_back();
    s.erase(99, 3);  // past the end: nothing
    EXPECT_EQ(s, ">hello!");
}

TEST(EngineString, MoveStealsTheHeapBuffer)
{
    EngineString a(50, 'q');
    const char* buffer = a.data();
    EngineString b(std::move(a));
    EXPECT_EQ(b.data(), buffer);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.is_inline());

    EngineString c("short");
    c = std::move(b);
    EXPECT_EQ(c.data(), buffer);
    EXPECT_EQ(c.size(), 50u);
}

TEST(EngineString, FlavoursInteroperateThroughViews)
{
    core::string s("path/to");
    EngineString e(s);
    TempString t = e + "/file";
    EXPECT_EQ(t, "path/to/file");
    EXPECT_EQ(e, s);
    EXPECT_TRUE("path/to" == e);
    EXPECT_LT(s, t);
    std::string_view v = t;
    EXPECT_EQ(v, "path/to/file");
    std::string standard(s);
    core::string back(standard);
    EXPECT_EQ(back, standard);
    s = t;
    EXPECT_EQ(s, "path/to/file");

    core::string joined = "a" + core::string("b") + 'c' + std::string_view("d");
    EXPECT_EQ(joined, "abcd");
    EXPECT_TRUE(joined == std::string("abcd"));
    EXPECT_TRUE(std::string("abcd") == joined);
    EXPECT_TRUE(joined < "abce");
    EXPECT_TRUE(std::string_view("abc") < joined);
}

TEST(EngineString, WorksAsAKeyOfUnorderedContainers)
{
    std::unordered_map<core::string, int> byName;
    byName[core::string("alpha")] = 1;
    byName[core::string(40, 'b')] = 2;
    EXPECT_EQ(byName.at("alpha"), 1);
    EXPECT_EQ(byName.at(core::string(40, 'b')), 2);

    std::map<TempString, int> ordered = {{TempString("b"), 2}, {TempString("a"), 1}};
    EXPECT_EQ(ordered.begin()->first, "a");

    std::unordered_set<EngineString, core::string_hash, core::string_equal> names;
    names.insert(EngineString("gamma"));
    EXPECT_EQ(names.count(std::string_view("gamma")), 1u);
    EXPECT_EQ(names.count(std::string_view("delta")), 0u);
    EXPECT_EQ(std::hash<EngineString>()(EngineString("gamma")), std::hash<std::string_view>()("gamma"));
}
}  // namespace

// The JSON node tree: its lenient parse, never-failing lookups that write
// through placeholders, the text conversions, the writers, the tagged binary
// form, and agreement with RapidJSON on well-formed documents.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>

#include <rapidjson/document.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Json/JsonNode.h"

// A namespace of its own: the tree's class names would shadow Game::JsonValue
// for the other test files of a unity blob.
namespace Game::jsontree_test
{
namespace
{
using test::GameWorld;
using JsonTree::JsonArray;
using JsonTree::JsonNode;
using JsonTree::JsonNodePtr;
using JsonTree::JsonObject;
using JsonTree::JsonValue;

using JsonNodeWorld = GameWorld;

std::string JsonTreeErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const OrvanEngine::ScriptException& e)
    {
        return e.what();
    }
    return "(no error)";
}

TEST_F(JsonNodeWorld, ParseKeepsItsLenientRules)
{
    EXPECT_EQ(JsonNode::Parse(""), nullptr);
    EXPECT_EQ(JsonNode::Parse("12, true"), nullptr);
    EXPECT_EQ(JsonNode::Parse("{\"a\":\"\"}")->Count(), 0);
    JsonNodePtr arr = JsonNode::Parse("[\"\", 1]");
    ASSERT_EQ(arr->Count(), 1);
    EXPECT_EQ(arr->At(0)->Text(), "1");
    // Entries under an empty key are dropped, nested containers too.
    EXPECT_EQ(JsonNode::Parse("{\"\":1, \"b\":2}")->ToJson(), "{\"b\":\"2\"}");
    EXPECT_EQ(JsonNode::Parse("{\"\":[1,2], \"b\":2}")->ToJson(), "{\"b\":\"2\"}");
    // The token before an unclosed end is never stored.
    EXPECT_EQ(JsonNode::Parse("[1, 2")->ToJson(), "[\"1\"]");
    // Characters after a complete object are ignored; two top-level arrays give the second.
    EXPECT_EQ(JsonNode::Parse("{\"a\":1} trailing")->ToJson(), "{\"a\":\"1\"}");
    EXPECT_EQ(JsonNode::Parse("[1][2]")->ToJson(), "[\"2\"]");
    // A key with spaces keeps them when a comma ends its entry, loses them at the brace.
    EXPECT_EQ(JsonNode::Parse("{\" k \":1,\"z\":0}")->ToJson(), "{\" k \":\"1\",\"z\":\"0\"}");
    EXPECT_EQ(JsonNode::Parse("{\" k \":1}")->ToJson(), "{\"k\":\"1\"}");
    // Raw line breaks vanish inside quotes, tabs and spaces stay; quoted and bare parts join.
    EXPECT_EQ(JsonNode::Parse("[\"a\nb\tc d\"]")->At(0)->Text(), "ab\tc d");
    EXPECT_EQ(JsonNode::Parse("[\"ab\"cd]")->At(0)->Text(), "abcd");
    EXPECT_EQ(JsonNode::Parse("[null, true]")->At(0)->Text(), "null");
    // Escapes, a surrogate pair making one character.
    EXPECT_EQ(JsonNode::Parse(R"(["\t\"\\\/\u0041\ud83d\ude00x"])")->At(0)->Text(), "\t\"\\/A\xF0\x9F\x98\x80x");

    const std::string tooMany = JsonTreeErrorOf([] { JsonNode::Parse("[1]]"); });
    EXPECT_NE(tooMany.find("too many closing brackets"), std::string::npos) << tooMany;
    const std::string quotes = JsonTreeErrorOf([] { JsonNode::Parse("[\"a]"); });
    EXPECT_NE(quotes.find("unbalanced quotation marks"), std::string::npos) << quotes;
    EXPECT_THROW(JsonNode::Parse("[\"\\u12"), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_THROW(JsonNode::Parse("[\"\\u12zz\"]"), OrvanEngine::FormatException);
    EXPECT_THROW(JsonNode::Parse("\"\\"), OrvanEngine::IndexOutOfRangeException);
    EXPECT_THROW(JsonNode::Parse("a:1,"), OrvanEngine::NullReferenceException);
}

// A parsed tree's nodes share their storage: one a caller keeps must stay whole
// after the rest has gone, and a parse that fails must leave nothing behind.
TEST_F(JsonNodeWorld, AKeptNodeOutlivesTheRestOfItsTree)
{
    JsonNodePtr list;
    {
        JsonNodePtr tree = JsonNode::Parse(R"({"a": {"b": [1, "two", {"c": 3}]}, "d": "x"})");
        list = tree->Get("a")->Get("b");
    }
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->At(1)->Text(), "two");
    EXPECT_EQ(list->At(2)->Get("c")->GetInt(), 3);
    list->At(2)->Set("e", JsonNode::FromText("new"));
    EXPECT_EQ(list->ToJson(), R"(["1","two",{"c":"3","e":"new"}])");
    // Growing parsed containers after the parse moves their elements out of the
    // shared blocks, and each later growth frees the heap storage before it.
    for (int i = 0; i < 100; ++i)
        list->Add(JsonNode::FromText(std::to_string(i)));
    for (int i = 0; i < 20; ++i)
        list->At(2)->Set("k" + std::to_string(i), JsonNode::FromText(std::to_string(i)));
    ASSERT_EQ(list->Count(), 103);
    EXPECT_EQ(list->At(102)->Text(), "99");
    EXPECT_EQ(list->At(2)->Get("k19")->GetInt(), 19);
    EXPECT_EQ(list->At(2)->Get("c")->GetInt(), 3);
    JsonNodePtr inner = list->At(2);
    list.reset();
    EXPECT_EQ(inner->Get("e")->Text(), "new");
    EXPECT_ANY_THROW(JsonNode::Parse(R"({"a": [1, {"b": 2}]]]})"));
}

TEST_F(JsonNodeWorld, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string error = JsonTreeErrorOf([&] { JsonNode::Parse(deep); });
    EXPECT_NE(error.find("nesting deeper than 1000"), std::string::npos) << error;
    const std::string openOnly(100000, '{');
    EXPECT_NE(JsonTreeErrorOf([&] { JsonNode::Parse(openOnly); }).find("nesting deeper"), std::string::npos);

    // The limit itself parses, writes and round-trips.
    const int depth = JsonTree::kJsonNodeMaxDepth;
    JsonNodePtr ok = JsonNode::Parse(std::string(depth, '[') + "1" + std::string(depth, ']'));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(JsonNode::ReadFromBase64(ok->WriteToBase64())->ToJson(), ok->ToJson());

    // A binary form nested one level deeper than the limit fails as well.
    std::string bytes;
    for (int i = 0; i <= depth; ++i)
        bytes += std::string("\x01\x01\x00\x00\x00", 5);
    std::istringstream in(bytes);
    EXPECT_NE(JsonTreeErrorOf([&] { JsonNode::ReadBinary(in); }).find("nesting deeper"), std::string::npos);
}

TEST_F(JsonNodeWorld, PlaceholdersWriteThroughAndCompareEqualToNull)
{
    JsonNodePtr root = JsonNode::Parse("{\"x\":\"1\"}");
    JsonNodePtr missing = root->Get("a");
    EXPECT_TRUE(JsonNode::IsNull(missing));
    EXPECT_TRUE(JsonNode::Equals(missing, nullptr));
    EXPECT_FALSE(JsonNode::Equals(root->Get("x"), nullptr));
    EXPECT_EQ(JsonNode::TextOf(missing), std::nullopt);
    EXPECT_EQ(root->Count(), 1);

    // A read through a missing key adds the default.
    EXPECT_EQ(root->Get("n")->GetInt(), 0);
    EXPECT_EQ(root->Get("n")->Text(), "0");

    // Chains resolve outward: a[0] = 5 makes an array under a.
    root->Get("a")->At(0)->SetInt(5);
    EXPECT_EQ(root->ToJson(), "{\"x\":\"1\",\"n\":\"0\",\"a\":[\"5\"]}");

    // A spent placeholder cannot attach again.
    JsonNodePtr p = root->Get("b");
    p->SetBool(true);
    EXPECT_THROW(p->SetInt(1), OrvanEngine::NullReferenceException);

    // Object keys: Add with an empty key makes a GUID key, Set keeps the empty key.
    auto obj = std::make_shared<JsonObject>();
    obj->Add(JsonNode::FromText("v"));
    obj->Set("", JsonNode::FromText("w"));
    obj->Set("k", JsonNode::FromText("1"));
    obj->Set("k", JsonNode::FromText("2"));
    ASSERT_EQ(obj->Count(), 3);
    const std::string& guid = obj->Entries()[0].first;
    ASSERT_EQ(guid.size(), 36u);
    EXPECT_EQ(guid[8], '-');
    EXPECT_EQ(guid.find_first_not_of("0123456789abcdef-"), std::string::npos);
    EXPECT_EQ(obj->Entries()[1].first, "");
    EXPECT_EQ(obj->Entries()[2].second->Text(), "2");
    EXPECT_THROW(obj->Get(std::nullopt), OrvanEngine::ArgumentNullException);

    // Removals: by key, by position, by node (absent gives null on an object).
    JsonNodePtr w = obj->Get("");
    EXPECT_EQ(obj->RemoveNode(w), w);
    EXPECT_EQ(obj->RemoveNode(w), nullptr);
    EXPECT_EQ(obj->Remove("k")->Text(), "2");
    EXPECT_EQ(obj->Count(), 1);
    EXPECT_EQ(obj->RemoveAt(5), nullptr);
}

TEST_F(JsonNodeWorld, LargeObjectsFindEveryKeyThroughGrowthAndRemovals)
{
    auto obj = std::make_shared<JsonObject>();
    for (int i = 0; i < 40; ++i)
        obj->Set("key" + std::to_string(i), std::make_shared<JsonValue>(int32_t{i}));
    obj->Set("key3", std::make_shared<JsonValue>(int32_t{-3}));   // replaced in place
    EXPECT_EQ(obj->Count(), 40);
    EXPECT_EQ(obj->At(3)->GetInt(), -3);
    for (int i = 0; i < 40; i += 2)
        EXPECT_EQ(obj->Remove("key" + std::to_string(i))->GetInt(), i) << i;
    EXPECT_EQ(obj->Count(), 20);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(JsonNode::IsNull(obj->Get("key" + std::to_string(i))), i % 2 == 0) << i;
    EXPECT_EQ(obj->Get("key3")->GetInt(), -3);
    // Shrunk below the hashed size and grown again.
    while (obj->Count() > 3)
        obj->RemoveAt(0);
    for (int i = 100; i < 120; ++i)
        obj->Set("key" + std::to_string(i), std::make_shared<JsonValue>(int32_t{i}));
    EXPECT_EQ(obj->Count(), 23);
    EXPECT_EQ(obj->Get("key119")->GetInt(), 119);
    EXPECT_EQ(obj->Get("key100")->GetInt(), 100);
    EXPECT_EQ(JsonNode::Parse(obj->ToJson())->Count(), 23);
}

TEST_F(JsonNodeWorld, ConversionsAndWriters)
{
    struct Case
    {
        const char* text;
        int32_t asInt;
        double asDouble;
        bool asBool;
    };
    const Case cases[] = {
        {" 42 ", 42, 42, true},   {"-7", -7, -7, true},        {"2147483648", 0, 2147483648.0, true},
        {"1,234.5", 0, 1234.5, true}, {"(3)", 0, -3, true},     {"5-", 0, -5, true},
        {"1e3", 0, 1000, true},   {" TRUE ", 0, 0, true},      {"False", 0, 0, false},
        {"abc", 0, 0, true},      {"", 0, 0, false},
    };
    for (const Case& c : cases)
    {
        auto v = std::make_shared<JsonValue>(std::string(c.text));
        EXPECT_EQ(v->GetInt(), c.asInt) << c.text;
        EXPECT_EQ(v->GetDouble(), c.asDouble) << c.text;
        EXPECT_EQ(v->GetBool(), c.asBool) << c.text;
    }
    EXPECT_EQ(JsonValue(1.5f).Text(), "1.5");
    EXPECT_EQ(JsonValue(0.1f).Text(), "0.1");
    EXPECT_EQ(JsonValue(1e20).Text(), "1E+20");
    EXPECT_EQ(JsonValue(0.0001).Text(), "0.0001");
    EXPECT_EQ(JsonValue(0.00001).Text(), "1E-05");
    EXPECT_EQ(JsonValue(123456789.0f).Text(), "1.234568E+08");
    EXPECT_TRUE(JsonValue(true).GetBool());
    EXPECT_FALSE(JsonValue(false).GetBool());
    EXPECT_TRUE(std::isnan(JsonValue(std::nan("")).GetDouble()));

    JsonNodePtr doc = JsonNode::Parse("{\"a\":[1,{\"b\":\"x\\\"y\"}],\"c\":{}}");
    EXPECT_EQ(doc->ToJson(), "{\"a\":[\"1\",{\"b\":\"x\\\"y\"}],\"c\":{}}");
    EXPECT_EQ(doc->ToJson(""), "{\n  \"a\": [\n    \"1\",\n    {\n      \"b\": \"x\\\"y\"\n    }\n  ],\n  \"c\": {\n  }\n}");
    // The writer's output parses back to the same tree.
    EXPECT_EQ(JsonNode::Parse(doc->ToJson(""))->ToJson(), doc->ToJson());
    EXPECT_EQ(JsonNode::Escape("\"\\\b\t\n\f\r\v"), "\\\"\\\\\\b\\t\\n\\f\\r\v");
    EXPECT_EQ(doc->Descendants().size(), 5u);
}

TEST_F(JsonNodeWorld, BinaryFormTagsAndRoundTrips)
{
    auto arr = std::make_shared<JsonArray>();
    for (const char* text : {"12", "1.5", "1.23456789", "true", "TRUE", "007", "hi"})
        arr->Add(JsonNode::FromText(text));
    std::ostringstream out;
    arr->WriteToStream(out);
    const std::string bytes = out.str();
    std::string tags;
    size_t at = 5;
    for (int i = 0; i < 7; ++i)
    {
        const uint8_t tag = static_cast<uint8_t>(bytes[at]);
        tags += std::to_string(tag);
        const size_t sizes[] = {0, 0, 0, 0, 4, 8, 1, 4};
        at += 1 + (tag == 3 ? 1 + static_cast<uint8_t>(bytes[at + 1]) : sizes[tag]);
    }
    EXPECT_EQ(tags, "4756333");
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\x07\x00\x00\x00\x04\x0c\x00", 8));

    // Base64 and file forms give the tree back.
    JsonNodePtr doc = JsonNode::Parse("{\"a\":[1,2.5,\"x y\"],\"b\":{\"c\":false},\"d\":\"\\u00e9\"}");
    EXPECT_EQ(JsonNode::ReadFromBase64(doc->WriteToBase64())->ToJson(), doc->ToJson());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("jsonnode-" + std::to_string(std::random_device{}()));
    const std::string file = (dir / "sub" / "tree.bin").string();
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(file, std::ios::binary) << std::string(4096, 'z');
    doc->WriteToFile(file);
    EXPECT_EQ(std::filesystem::file_size(file), 4096u);   // the old tail stays
    EXPECT_EQ(JsonNode::ReadFromFile(file)->ToJson(), doc->ToJson());
    std::filesystem::remove_all(dir);

    // The empty key becomes a GUID key through the binary form.
    auto obj = std::make_shared<JsonObject>();
    obj->Set("", JsonValue::FromText("1"));
    JsonNodePtr back = JsonNode::ReadFromBase64(obj->WriteToBase64());
    EXPECT_EQ(static_cast<JsonObject&>(*back).Entries()[0].first.size(), 36u);

    // Unknown tags name their number; short data and bad Base64 fail; a negative count is empty.
    for (const uint8_t tag : {uint8_t{0}, uint8_t{8}, uint8_t{200}})
    {
        std::istringstream in(std::string(1, static_cast<char>(tag)));
        const std::string error = JsonTreeErrorOf([&] { JsonNode::ReadBinary(in); });
        EXPECT_NE(error.find("unknown node tag " + std::to_string(tag)), std::string::npos) << error;
    }
    std::istringstream shortText(std::string("\x03\x05" "ab", 4));
    EXPECT_NE(JsonTreeErrorOf([&] { JsonNode::ReadBinary(shortText); }).find("end of the stream"), std::string::npos);
    // A huge declared length is not allocated up front.
    std::istringstream hugeText(std::string("\x03\xff\xff\xff\xff\x07" "ab", 8));
    EXPECT_NE(JsonTreeErrorOf([&] { JsonNode::ReadBinary(hugeText); }).find("end of the stream"), std::string::npos);
    EXPECT_THROW(JsonNode::ReadFromBase64("not base64!"), OrvanEngine::FormatException);
    std::istringstream negative(std::string("\x01\xff\xff\xff\xff", 5));
    EXPECT_EQ(JsonNode::ReadBinary(negative)->Count(), 0);
    EXPECT_NE(JsonTreeErrorOf([&] { doc->WriteCompressedToBase64(); }).find("compression is not available"), std::string::npos);
}

// Walks a RapidJSON value and the tree side by side; numbers compare by value.
void ExpectSameAsReference(const rapidjson::Value& ref, const JsonNodePtr& node, const std::string& where)
{
    ASSERT_NE(node, nullptr) << where;
    if (ref.IsObject())
    {
        auto* obj = dynamic_cast<JsonObject*>(node.get());
        ASSERT_NE(obj, nullptr) << where;
        ASSERT_EQ(static_cast<int32_t>(ref.MemberCount()), obj->Count()) << where;
        int i = 0;
        for (auto it = ref.MemberBegin(); it != ref.MemberEnd(); ++it, ++i)
        {
            EXPECT_EQ(std::string(it->name.GetString(), it->name.GetStringLength()), obj->Entries()[i].first) << where;
            ExpectSameAsReference(it->value, obj->Entries()[i].second, where + "." + it->name.GetString());
        }
    }
    else if (ref.IsArray())
    {
        auto* arr = dynamic_cast<JsonArray*>(node.get());
        ASSERT_NE(arr, nullptr) << where;
        ASSERT_EQ(static_cast<int32_t>(ref.Size()), arr->Count()) << where;
        for (rapidjson::SizeType i = 0; i < ref.Size(); ++i)
            ExpectSameAsReference(ref[i], arr->Items()[i], where + "[" + std::to_string(i) + "]");
    }
    else if (ref.IsString())
        EXPECT_EQ(std::string(ref.GetString(), ref.GetStringLength()), node->Text()) << where;
    else if (ref.IsNumber())
        EXPECT_EQ(ref.GetDouble(), node->GetDouble()) << where;
    else if (ref.IsBool())
        EXPECT_EQ(ref.GetBool() ? "true" : "false", node->Text()) << where;
    else
        EXPECT_EQ("null", node->Text()) << where;
}

TEST_F(JsonNodeWorld, WellFormedDocumentsAgreeWithRapidJson)
{
    // Well-formed documents without the tree's own departures (empty strings, empty keys).
    const char* documents[] = {
        "{}",
        "[]",
        "[1, -2, 3.25, 1e-7, 6.02E23, 0]",
        "{\"a\": true, \"b\": false, \"c\": null}",
        "{\"nested\": {\"list\": [[1, 2], [3, [4, {\"deep\": \"x\"}]]]}}",
        "{\"text\": \"quote \\\" backslash \\\\ slash \\/ tab \\t nl \\n\"}",
        "{\"unicode\": \"\\u00e9\\u4e2d\\ud83d\\ude00 caf\xC3\xA9\"}",
        "{\"punct\": \"a,b:c{d}[e]\", \"sp\": \"  two  spaces  \"}",
        "[{\"id\": 1, \"tags\": [\"a\", \"b\"]}, {\"id\": 2, \"tags\": []}]",
        " \r\n\t{ \"ws\" : [ 1 , 2 ] , \"k\" : { } } ",
        "{\"dup\": 1, \"dup\": 2}",
    };
    for (const char* text : documents)
    {
        rapidjson::Document ref;
        ref.Parse(text);
        ASSERT_FALSE(ref.HasParseError()) << text;
        JsonNodePtr tree = JsonNode::Parse(text);
        if (std::string_view(text).find("dup") != std::string_view::npos)
        {
            // RapidJSON keeps both members; the tree keeps the later value in place.
            EXPECT_EQ(tree->ToJson(), "{\"dup\":\"2\"}");
            continue;
        }
        ExpectSameAsReference(ref, tree, text);
        // The tree's own text parses back to the same document for RapidJSON too (values as strings).
        rapidjson::Document again;
        again.Parse(tree->ToJson().c_str());
        EXPECT_FALSE(again.HasParseError()) << text;
    }
}
} // namespace
} // namespace Game::jsontree_test

// The app services' fuzz targets on their kept seeds and the hostile cases: wrong
// types, 64-bit overflow, deep nesting, a 10 MB body, a missing token or missing
// instructions, failed exchanges with and without error info, time headers that
// are no numbers, links whose parts lack '=', graph numbers beyond their type.
// None may crash, report an unread answer as reachable, or hold on to input
// without bound. The kept seeds are the ones written here:
// ORVAN_WRITE_SERVICES_SEEDS=<Game/AppServices/Fuzz> writes them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Game/AppServices/ServicesFuzzTargets.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
using Target = void (*)(const uint8_t*, size_t);

// Passes pointer and length, so null bytes inside a seed and the empty string both reach the
// target as they are; no terminator is counted in the size.
void RunServicesFuzz(Target target, const std::string& text)
{
    target(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// One seed folder: the target that reads it, and the file name and exact bytes of each seed. The
// pointers refer to string literals, so copying a corpus is cheap and leaves nothing dangling.
struct SeedCorpus
{
    const char* folder;
    Target target;
    std::vector<std::pair<const char*, std::string>> seeds;
};

// '0' a read answer, '1' a failed exchange, '2' a read answer after a time header line, '3' both.
std::vector<SeedCorpus> KeptSeeds()
{
    namespace F = App::Fuzz;
    // Seeds with null bytes are built from a literal and an explicit length, because a string made
    // from the literal alone would end at the first null. The id literal is split before its 7,
    // since \07 would be read as one octal escape.
    return {
        {"login-corpus", F::LoginAnswer,
         {{"code-0", R"(2
1800000000
{"code": 0, "name": "Ada", "id": "p-1", "token": "t-1", "settings": {"logLevel": 0}, "answer": 0, "instructions": [1, 3]})"},
          {"no-token", R"(0{"code": 0, "id": "p-1", "instructions": []})"},
          {"forgotten", R"(1{"code": 3, "title": "Account", "message": "unknown"})"},
          {"restore", R"(0{"code": 4, "id": "p-2", "token": "t-2", "answer": 1, "link": "https://example.invalid/a"})"}}},
        {"upload-corpus", F::UploadAnswer,
         {{"commands", R"(2
1800000000
{"status": 0, "data": "", "commands": [{"kind": 1, "payload": {"kind": 1, "amount": 50}}, {"kind": 4, "payload": {"name": "Ada/Lo"}}]})"},
          {"empty", R"(0{"status": 0})"},
          {"refused", R"(1{"code": 2, "title": "Sync", "message": "later"})"}}},
        {"config-corpus", F::ConfigAnswer,
         {{"status-1", R"(0{"Status": 1, "Config": {"Version": 10, "Label": "Orvan tuning", "SavedAt": 1800000000, "Values": {"a": "1.5", "b": true}}})"},
          {"status-2", R"(0{"Status": 2, "Message": "news"})"},
          {"failed", R"(1)"}}},
        {"time-corpus", F::TimeHeader, {{"seconds", "1800000000"}, {"negative", "-5"}, {"text", "soon"}}},
        {"stored-corpus", F::StoredConfig,
         {{"version-10", R"({"Version": 10, "Label": "Orvan tuning", "Notes": "", "SavedAt": 1800000000, "Values": {"SyncInterval": 30, "Upload": true}})"},
          {"empty", "{}"}}},
        {"payload-corpus", F::NotificationPayload,
         {{"link", std::string("Title\nBody", 10) + std::string("\0id\0" "7\0link\0https://user@example.invalid/a?b=c\0", 45)},
          {"action", std::string("Sync", 4) + std::string("\0action\0exchange\0", 17)}}},
        {"link-corpus", F::LinkQuery, {{"tracked", "https://example.invalid/open?x=1&track=msg-abc_7"}, {"no-equals", "https://example.invalid/?track"}}},
        {"graph-corpus", F::GraphResults,
         {{"profile", R"({"id": "10", "name": "Ada", "picture": {"data": {"is_silhouette": false, "url": "https://example.invalid/a.png", "width": 64}}})"},
          {"friends", R"({"data": [{"id": "11", "name": "Bo", "picture": {"data": {"is_silhouette": true}}}, {"id": "12"}, 5]})"}}},
    };
}

// A file that cannot be opened reads as an empty string. No kept seed is empty, so a missing file
// shows up as a failed comparison under its path, not as an exception. Binary mode keeps line ends
// as they were written.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ServicesFuzzSeeds : GameWorld
{
};

// Compares the written seeds with the files in the source tree, then runs each one. A seed edited
// here therefore fails until the files are written again, and a file edited by hand fails too.
TEST_F(ServicesFuzzSeeds, TheKeptSeedsAreTheOnesWrittenHereAndRunQuietly)
{
    ScriptLogCapture quiet;
    const char* rewrite = std::getenv("ORVAN_WRITE_SERVICES_SEEDS");
    for (const SeedCorpus& corpus : KeptSeeds())
        for (const auto& [name, bytes] : corpus.seeds)
        {
            const std::string path = std::string(corpus.folder) + "/" + name;
            // The stream is a temporary that closes at the end of this statement, so a rewrite
            // into the source folder is on disk before the read below. It creates no folders: each
            // corpus folder must exist already.
            if (rewrite)
                std::ofstream(std::string(rewrite) + "/" + path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            EXPECT_EQ(ReadFile(std::string(ORVAN_SOURCE_DIR) + "/Game/AppServices/Fuzz/" + path), bytes) << path << " is not the seed written here";
            RunServicesFuzz(corpus.target, bytes);
        }
}

// There are no expectations in this body: the case passes when every call returns. A new hostile
// input needs only an entry in the matching list.
TEST_F(ServicesFuzzSeeds, HostileAnswersFilesPayloadsLinksAndGraphsEndQuietly)
{
    ScriptLogCapture quiet;
    namespace F = App::Fuzz;
    // The brackets balance, 200000 characters in all, so the text is well-formed JSON and nothing
    // but its depth is extreme.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // 10 << 20 is 10485760 characters in one name, inside an otherwise ordinary log-in answer.
    std::string big = R"({"code": 0, "id": "p", "name": ")" + std::string(10 << 20, 'x') + "\"}";
    // The first character is the mode digit, the rest its input. The numbers sit just past a
    // type's range: 99999999999 is beyond 32 bits, 18446744073709551616 is 2 to the 64th, and
    // 9223372036854775808 is one above the largest signed 64-bit value.
    const std::vector<std::string> answers = {
        "", "0", "1", "2", "3", "2\n", "0null", "0[]", "0\"text\"", "0" + deep, "1" + deep, "0" + big,
        R"(0{"code": "zero", "token": 5, "instructions": "all"})", R"(0{"code": 99999999999, "answer": -99999999999})",
        R"(0{"code": 0, "instructions": [1e308, -1e308, 18446744073709551616]})", R"(1{"code": 3})", R"(1{"code": "3"})", R"(1{"code": 0})",
        R"(0{"status": 1e999, "commands": [{"kind": 99999999999, "payload": null}]})", R"(0{"commands": {"kind": 1}})",
        R"(0{"Status": 1, "Config": {"Version": 1e300, "Values": {"a": [1, {"b": 2}]}}})", R"(0{"Status": 1, "Config": null})",
        R"(0{"Status": 1, "Config": {"Balance": 7}})", "2 7\n{}", "29223372036854775808\n{}", "2-9223372036854775809\n{}", "2\n{}",
    };
    // Each answer goes to all three readers, so a log-in body also meets the upload and
    // configuration readers, whose fields it lacks.
    for (const std::string& a : answers)
        for (Target t : {F::LoginAnswer, F::UploadAnswer, F::ConfigAnswer})
            RunServicesFuzz(t, a);
    big.clear();

    // The 64-bit limits come with their neighbours: 9223372036854775807 still fits and
    // 9223372036854775808 does not, likewise at the negative end. The wide digits are multi-byte
    // characters, not ASCII digits.
    for (const char* header : {"", " ", "+1", "-0", "1e9", "0x10", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
                               "-9223372036854775809", "１２", "1\r", "12 34"})
        RunServicesFuzz(F::TimeHeader, header);

    std::string values = R"({"Version": 3, "Values": {)";
    // The comma goes before every entry but the first, so k0 to k9999 form valid JSON and only
    // their number is unusual.
    for (int i = 0; i < 10000; ++i)
        values += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\": " + std::to_string(i);
    values += "}}";
    for (const std::string& f : {std::string(), std::string("null"), deep, values, std::string(R"({"Version": "ten", "SavedAt": 1e999})"),
                                 std::string(R"({"Version": 2147483648, "SavedAt": 9223372036854775808})"), std::string(R"({"Balance": {"x": [[[]]]}})")})
        RunServicesFuzz(F::StoredConfig, f);

    // Explicit lengths again keep the null separators. The list has keys without a value, a link
    // with two @ signs, a link that ends after its scheme, and an id one below the smallest 32-bit
    // integer.
    for (const std::string& p : {std::string(), std::string("\0\0\0\0", 4), std::string("t\0link\0", 7), std::string("t\0link\0http://a@b@c/", 20),
                                 std::string("t\0link\0https://", 15), std::string("t\0action\0", 9), std::string("t\0id\0-2147483649\0link\0ftp://x", 30),
                                 std::string(100000, '\n')})
        RunServicesFuzz(F::NotificationPayload, p);

    std::string many = "https://a.invalid/?";
    for (int i = 0; i < 10000; ++i)
        many += "track=msg-" + std::to_string(i) + "&";
    // These values stop around the msg- mark the kept seed uses: ms is shorter than it, msg- has
    // nothing after it, and one carries 65 characters. The last link repeats the key 10000 times.
    for (const std::string& l : {std::string(), std::string("?"), std::string("?&&&"), std::string("?track=msg_x"), std::string("?track=ms"),
                                 std::string("?track=msg-"), std::string("?track=msg-" + std::string(65, 'a')), std::string("?a?b=c"), many})
        RunServicesFuzz(F::LinkQuery, l);

    for (const std::string& g : {std::string("{}"), std::string("[]"), deep, std::string(R"({"data": {"id": 1}})"),
                                 std::string(R"({"picture": {"data": {"width": 1e300, "is_silhouette": "yes"}}, "installed": -1e300})"),
                                 std::string(R"({"picture": 5, "id": {"x": 1}, "data": [[], null, {"picture": {"data": {"width": 2147483648}}}]})")})
        RunServicesFuzz(F::GraphResults, g);
}

// The graph's numbers are read typed: one beyond the type, or not finite, is the type's default, not a wrapped value.
TEST(SocialGraphValues, ANumberBeyondItsTypeReadsAsTheDefault)
{
    const JsonValue root = JsonRead<JsonValue>(R"({"a": {"n": 2147483647, "big": 2147483648, "low": -2147483649, "half": 2.5, "neg": -3, "huge": 1e300}})");
    const JsonValue::Object& o = root.AsObject();
    // One stored number, read as three types. 2147483648 is one too large for a signed 32-bit
    // integer and gives 0 there, yet fits the other two. 2.5 loses its fraction and gives 2; -3
    // gives 0 only when read unsigned.
    const struct
    {
        const char* key;
        int32_t asInt;
        int64_t asLong;
        uint32_t asUnsigned;
    } cases[] = {
        {"n", 2147483647, 2147483647, 2147483647u}, {"big", 0, 2147483648LL, 2147483648u}, {"low", 0, -2147483649LL, 0u},
        {"half", 2, 2, 2u}, {"neg", -3, -3, 0u}, {"huge", 0, 0, 0u},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FacebookManager::GetValueAtPath<int32_t>(o, {"a", c.key}), c.asInt) << c.key;
        EXPECT_EQ(FacebookManager::GetValueAtPath<int64_t>(o, {"a", c.key}), c.asLong) << c.key;
        EXPECT_EQ(FacebookManager::GetValueAtPath<uint32_t>(o, {"a", c.key}), c.asUnsigned) << c.key;
    }
    // The same 1e300 that gave 0 for the integers comes back whole here: the range of the
    // requested type decides, not the size of the number.
    EXPECT_DOUBLE_EQ(FacebookManager::GetValueAtPath<double>(o, {"a", "huge"}), 1e300);
}
} // namespace
} // namespace Game::test

// The report messages' wire form: exact bytes of the header and of numbers in
// network byte order, which fields each kind carries, and a full round trip.
#include <gtest/gtest.h>

#include <sstream>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Testing/ReportMessageCodec.h"

namespace Game::test
{
namespace
{
using ReportCodecWorld = GameWorld;

// Collects the written bytes in memory so that they can be compared or counted. An exception from
// the codec passes through to the caller.
std::string EncodeReport(const ReportMessage& message)
{
    std::ostringstream out(std::ios::binary);
    ReportMessageCodec::WriteTo(out, message);
    return out.str();
}

// Writes two digits and a space for each byte, so the expected strings end with a space.
std::string ReportHex(const std::string& bytes)
{
    std::string out;
    char buffer[4];
    for (const char c : bytes)
    {
        // Without the cast a byte such as FF could be a negative char, widen to FFFFFFFF and be
        // cut off by the small buffer.
        std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(c));
        out += buffer;
    }
    return out;
}

TEST_F(ReportCodecWorld, HeaderAndNumbersAreBigEndian)
{
    ReportMessage ping;
    ping.kind = ReportMessageKind::Ping;
    ping.sceneCount = 1;
    ping.sceneBuildIndex = 0;
    ping.sceneName = "abc";
    // One byte of kind, then four each for scene count 1, build index 0 and name length 3, then
    // the letters abc.
    EXPECT_EQ(ReportHex(EncodeReport(ping)), "00 00 00 00 01 00 00 00 00 00 00 00 03 61 62 63 ");

    ReportMessage begin;
    begin.kind = ReportMessageKind::TestBegin;
    begin.sceneCount = -2;
    begin.testFullName = "";
    begin.testTimeLimit = 5.0f;
    // -2 is FF FF FF FE in two's complement. Build index, scene name length and test name length
    // are zero, and 5.0f has the bits 40A00000.
    EXPECT_EQ(ReportHex(EncodeReport(begin)), "03 FF FF FF FE 00 00 00 00 00 00 00 00 00 00 00 00 40 A0 00 00 ");

    // Header-only kinds ignore the test fields; a TestEnd without a result is the null error.
    for (const ReportMessageKind kind : {ReportMessageKind::RunBegin, ReportMessageKind::RunEnd, ReportMessageKind::SceneListDone})
    {
        ReportMessage m;
        m.kind = kind;
        m.testFullName = "ignored";
        // 13 is 1 + 4 + 4 + 4 with an empty scene name; a written test name would add to it.
        EXPECT_EQ(EncodeReport(m).size(), 13u);
    }
    ReportMessage end;
    end.kind = ReportMessageKind::TestEnd;
    EXPECT_THROW(EncodeReport(end), OrvanEngine::NullReferenceException);
    NetworkOrderWriter noStream(nullptr);
    int32_t n = 1;
    EXPECT_THROW(noStream.Serialize(n), OrvanEngine::NullReferenceException);
}

TEST_F(ReportCodecWorld, TestEndRoundTripsEveryField)
{
    ReportMessage m;
    m.kind = ReportMessageKind::TestEnd;
    m.sceneCount = 3;
    m.sceneBuildIndex = 7;
    // Five characters in six bytes, so a length counted in characters would lose the last byte.
    m.sceneName = "Sc\xC3\xA8ne";
    m.testFullName = "Root/Group/Test";
    m.testTimeLimit = 2.5f;
    m.result = std::make_shared<TestResultSnapshot>();
    m.result->state = TestResultState::CheckFailed;
    m.result->messages = "line 1\nline 2";
    m.result->ran = true;
    m.result->name = "Test";
    m.result->fullName = "Root/Group/Test";
    m.result->id = "-1234";
    m.result->passed = false;
    // One third has no exact binary form, so the exact comparison below fails if the value is
    // narrowed to a float on the way.
    m.result->duration = 1.0 / 3.0;
    // Longer than 65535, so a 16-bit length could not carry it.
    m.result->stackTrace = std::string(100000, 's');
    // Set here but expected to read back as false: this flag does not come through the round trip.
    m.result->skipped = true;

    std::istringstream in(EncodeReport(m), std::ios::binary);
    const ReportMessage back = ReportMessageCodec::ReadFrom(in);
    EXPECT_EQ(back.kind, m.kind);
    EXPECT_EQ(back.sceneCount, 3);
    EXPECT_EQ(back.sceneBuildIndex, 7);
    EXPECT_EQ(back.sceneName, m.sceneName);
    EXPECT_EQ(back.testFullName, m.testFullName);
    EXPECT_EQ(back.testTimeLimit, 2.5f);
    ASSERT_NE(back.result, nullptr);
    EXPECT_EQ(back.result->state, TestResultState::CheckFailed);
    EXPECT_EQ(back.result->messages, m.result->messages);
    EXPECT_TRUE(back.result->ran);
    EXPECT_EQ(back.result->name, "Test");
    EXPECT_EQ(back.result->fullName, m.result->fullName);
    EXPECT_EQ(back.result->id, "-1234");
    EXPECT_FALSE(back.result->passed);
    EXPECT_EQ(back.result->duration, 1.0 / 3.0);
    EXPECT_EQ(back.result->stackTrace, m.result->stackTrace);
    EXPECT_FALSE(back.result->skipped);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());

    // A text cut short by the end of the stream fails instead of looping; a huge
    // declared length is not allocated before its bytes come.
    std::istringstream cut(std::string("\x00\x00\x00\x00\x01\x00\x00\x00\x00\x7F\xFF\xFF\xFF" "ab", 15), std::ios::binary);
    // The 15 bytes are a 13-byte header and two letters, while the length field claims 0x7FFFFFFF
    // bytes of text.
    EXPECT_THROW(ReportMessageCodec::ReadFrom(cut), OrvanEngine::ScriptException);
}
} // namespace
} // namespace Game::test

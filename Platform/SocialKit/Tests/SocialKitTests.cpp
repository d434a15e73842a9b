/*
 * Drives the one shared kit through its public calls and checks what it answers, when it answers
 * and which calls it records. A typical test sets a script or loads a fixture, makes a call,
 * checks that nothing has happened yet, then calls DeliverAnswers and checks the result. The
 * session tests cover initialisation, log-in, refresh and log-out; the fixture tests cover JSON
 * text and picture files, both accepted and refused. Because the kit outlives each test, it is
 * reset before and after every one.
 */
#include "Platform/SocialKit/SocialKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using pal::SocialKit;

class SocialKitSession : public ::testing::Test
{
protected:
    void SetUp() override { kit.Reset(); }
    // Handlers here capture locals of the test by reference, so an answer left waiting must be
    // dropped before another test could deliver it.
    void TearDown() override { kit.Reset(); }
    // Needed before a log-in that is meant to succeed. It leaves an "init" entry in Calls(), and a
    // failed ASSERT in it returns from this helper, not from the test.
    void Initialise()
    {
        kit.Init(kit.AppId(), false, "en_US", nullptr);
        kit.DeliverAnswers();
        ASSERT_TRUE(kit.IsInitialized());
    }
    SocialKit& kit = SocialKit::Shared();
};

TEST_F(SocialKitSession, InitialisationAnswersAtTheNextDeliveryWithTheSelectedEntrysId)
{
    kit.SelectAppEntry(1);
    EXPECT_EQ(kit.AppId(), "orvan-test");
    kit.SelectAppEntry(7);  // past the list: the entry before stays
    EXPECT_EQ(kit.AppId(), "orvan-test");
    int completions = 0;
    // The id passed is the one still selected after the ignored index 7.
    kit.Init(kit.AppId(), true, "de_DE", [&] { ++completions; });
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(kit.IsInitialized());
    kit.DeliverAnswers();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(kit.IsInitialized());
    // A second delivery with nothing queued shows that the completion runs once and is not kept.
    kit.DeliverAnswers();
    EXPECT_EQ(completions, 1);
    kit.ActivateApp();
    // "select 7" is recorded although it changed nothing: the list holds what was asked, not what
    // took effect.
    EXPECT_EQ(kit.Calls(), (std::vector<std::string>{"select 1", "select 7", "init orvan-test logging=1 locale=de_DE", "activate"}));
}

TEST_F(SocialKitSession, InitialisationFailsWhenScriptedOrForAnIdTheSettingsDoNotHold)
{
    for (const bool unknownId : {false, true})
    {
        kit.Reset();
        SocialKit::Script script;
        // Leaves one cause of failure per round: first a known id with a script that refuses, then
        // an unknown id with a script that would accept.
        script.initialises = unknownId;
        kit.SetScript(script);
        bool completed = false;
        kit.Init(unknownId ? "someone-else" : kit.AppId(), false, "en_US", [&] { completed = true; });
        kit.DeliverAnswers();
        EXPECT_TRUE(completed) << unknownId;
        EXPECT_FALSE(kit.IsInitialized()) << unknownId;
    }
}

TEST_F(SocialKitSession, LogInAndRefreshAnswerAFrameLaterWithTheScriptedOutcome)
{
    struct Case
    {
        SocialKit::Outcome outcome;
        bool loggedIn, error, cancelled;
    };
    const Case cases[] = {
        {SocialKit::Outcome::Success, true, false, false},
        {SocialKit::Outcome::Cancelled, false, false, true},
        {SocialKit::Outcome::Failed, false, true, false},
    };
    for (const Case& c : cases)
    {
        kit.Reset();
        SocialKit::Script script;
        script.login = c.outcome;
        script.accessToken = "tok-1";
        kit.SetScript(script);
        // After SetScript, so the script under test answers the Init as well; without this step
        // all three outcomes would come back as failed.
        Initialise();
        std::vector<SocialKit::Result> results;
        kit.LogInWithReadPermissions({"public_profile", "user_friends"}, [&](const SocialKit::Result& r) { results.push_back(r); });
        EXPECT_TRUE(results.empty());
        EXPECT_FALSE(kit.IsLoggedIn());
        // One answer waits, the log-in's; the Init's was delivered inside Initialise.
        EXPECT_EQ(kit.PendingAnswers(), 1u);
        kit.DeliverAnswers();
        // ASSERT rather than EXPECT, because results[0] is read next and would not exist in an
        // empty vector.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(kit.IsLoggedIn(), c.loggedIn);
        // Error and cancellation are separate signals: the cancelled case expects no error.
        EXPECT_EQ(results[0].error.has_value(), c.error);
        EXPECT_EQ(results[0].cancelled, c.cancelled);
        EXPECT_FALSE(results[0].raw.empty());
        // Only a granted answer carries the session's token, as the network's does.
        EXPECT_EQ(results[0].raw.find(R"("access_token": "tok-1")") != std::string::npos, c.loggedIn) << results[0].raw;
        EXPECT_EQ(kit.Calls().back(), "login public_profile,user_friends");
    }
}

TEST_F(SocialKitSession, ARefreshKeepsOrDropsTheStoredSessionAndLogOutDropsItAtOnce)
{
    struct Case
    {
        SocialKit::Outcome outcome;
        bool keeps;
    };
    // A cancelled refresh is expected to keep the session, like a success; a failure alone closes
    // it.
    for (const Case c : {Case{SocialKit::Outcome::Success, true}, Case{SocialKit::Outcome::Cancelled, true}, Case{SocialKit::Outcome::Failed, false}})
    {
        kit.Reset();
        SocialKit::Script script;
        // Opens the session as soon as the script is set. No Init is made here, since a refresh
        // depends on the session and not on initialisation.
        script.session = true;
        script.refresh = c.outcome;
        kit.SetScript(script);
        EXPECT_TRUE(kit.IsLoggedIn());
        int answers = 0;
        kit.RefreshAccessToken([&](const SocialKit::Result& r) {
            ++answers;
            EXPECT_EQ(r.cancelled, c.outcome == SocialKit::Outcome::Cancelled);
        });
        EXPECT_EQ(answers, 0);
        kit.DeliverAnswers();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(kit.IsLoggedIn(), c.keeps);
    }
    kit.LogOut();
    EXPECT_FALSE(kit.IsLoggedIn());
    EXPECT_EQ(kit.Calls().back(), "logout");
}

TEST_F(SocialKitSession, ALogInBeforeInitialisationOrARefreshWithoutASessionFails)
{
    // The default script grants both calls, so these failures come from the missing initialisation
    // and the missing session.
    bool failed = false;
    kit.LogInWithReadPermissions({"public_profile"}, [&](const SocialKit::Result& r) { failed = r.error.has_value(); });
    kit.DeliverAnswers();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(kit.IsLoggedIn());
    // Cleared so that the second check cannot pass on the first handler's result.
    failed = false;
    kit.RefreshAccessToken([&](const SocialKit::Result& r) { failed = r.error.has_value(); });
    kit.DeliverAnswers();
    EXPECT_TRUE(failed);
}

TEST_F(SocialKitSession, ACallMadeByAHandlerIsAnsweredAtTheDeliveryAfter)
{
    Initialise();
    int refreshed = 0;
    // The inner refresh is queued while the log-in's answer is running, so it lands in the new
    // queue and not in the batch being delivered.
    kit.LogInWithReadPermissions({"public_profile"}, [&](const SocialKit::Result&) { kit.RefreshAccessToken([&](const SocialKit::Result&) { ++refreshed; }); });
    kit.DeliverAnswers();
    EXPECT_EQ(refreshed, 0);
    // The waiting answer is the refresh; the log-in's has left the queue.
    EXPECT_EQ(kit.PendingAnswers(), 1u);
    kit.DeliverAnswers();
    EXPECT_EQ(refreshed, 1);
}

TEST_F(SocialKitSession, AResetDropsAnswersStillWaiting)
{
    bool ran = false;
    kit.Init(kit.AppId(), false, "en_US", [&] { ran = true; });
    // Reset empties the queue, so the delivery below finds nothing to run.
    kit.Reset();
    kit.DeliverAnswers();
    EXPECT_FALSE(ran);
}

// Adds nothing to its base; the separate class gives the fixture tests a suite name of their own.
class SocialKitFixture : public SocialKitSession
{
};

TEST_F(SocialKitFixture, AFileSetsTheScriptAndTheGraphAnswers)
{
    const std::string path = ::testing::TempDir() + "social-kit-fixture.json";
    {
        // The stream lives in its own block, so the file is flushed and closed before LoadFixture
        // opens it.
        std::ofstream file(path);
        file << R"({"appIds": ["live.app", "test_app-2"], "initialises": true, "session": true, "login": "cancelled", "refresh": "failed",
                   "graph": {"me": {"id": "kit-me", "name": "Ada"}, "me/friends": {"data": [{"id": "f-1", "name": "Bo"}]}}})";
    }
    ASSERT_EQ(kit.LoadFixture(path), std::nullopt);
    std::remove(path.c_str());
    EXPECT_EQ(kit.GetScript().appIds, (std::vector<std::string>{"live.app", "test_app-2"}));
    EXPECT_TRUE(kit.IsLoggedIn());
    EXPECT_EQ(kit.GetScript().login, SocialKit::Outcome::Cancelled);
    EXPECT_EQ(kit.GetScript().refresh, SocialKit::Outcome::Failed);
    // The expected text has no spaces after ':' and ',' because the kit writes the parsed answer
    // out again in compact form.
    EXPECT_EQ(kit.Graph("me").raw, R"({"id":"kit-me","name":"Ada"})");
    // The part from '?' on is dropped before the lookup, so the answer stored for "me/friends" is
    // found.
    EXPECT_EQ(kit.Graph("me/friends?fields=id").raw, R"({"data":[{"id":"f-1","name":"Bo"}]})");
    EXPECT_NE(kit.LoadFixture(path + ".missing"), std::nullopt);
}

TEST_F(SocialKitFixture, ABrokenFieldIsRefusedByNameAndChangesNothing)
{
    // Well-formed JSON, an object around 40 nested arrays, so it passes the parser and is refused
    // for its depth of 41 against a limit of 16.
    std::string deep = "{\"a\":";
    for (int i = 0; i < 40; ++i)
        deep += "[";
    for (int i = 0; i < 40; ++i)
        deep += "]";
    deep += "}";
    struct Case
    {
        std::string text, says;
    };
    // `says` is a part of the message that ties the refusal to its cause. Nine ids exceed the
    // limit of 8 by one, and 300000 spaces exceed the 262144 bytes allowed, so that text is
    // refused for its size before it is parsed.
    const Case cases[] = {
        {"[1]", "not a JSON object"},
        {"{\"login\": ", "not JSON"},
        {R"({"appIds": []})", "field \"appIds\""},
        {R"({"appIds": ["a b"]})", "field \"appIds\""},
        {R"({"appIds": ["a","b","c","d","e","f","g","h","i"]})", "field \"appIds\""},
        {R"({"appIds": [7]})", "field \"appIds\""},
        {R"({"initialises": "yes"})", "field \"initialises\""},
        {R"({"session": 1})", "field \"session\""},
        {R"({"login": "maybe"})", "field \"login\""},
        {R"({"refresh": null})", "field \"refresh\""},
        {R"({"graph": []})", "field \"graph\""},
        {R"({"graph": {"me/photos": {}}})", "field \"graph.me/photos\""},
        {R"({"graph": {"me": "text"}})", "field \"graph.me\""},
        {R"({"graph": {"me": )" + deep + "}}", "field \"graph.me\""},
        {R"({"sessions": true})", "field \"sessions\" is not known"},
        {std::string(300000, ' '), "over"},
    };
    for (const Case& c : cases)
    {
        kit.Reset();
        const std::optional<std::string> refused = kit.LoadFixtureText(c.text, "f.json");
        ASSERT_TRUE(refused.has_value()) << c.text;
        // rfind with position 0 can match at the start only, which makes this a test that the
        // message begins with the fixture's name.
        EXPECT_EQ(refused->rfind("social fixture f.json: ", 0), 0u) << *refused;
        EXPECT_NE(refused->find(c.says), std::string::npos) << *refused;
        // The ids are still the defaults, so no part of a refused text has reached the script.
        EXPECT_EQ(kit.GetScript().appIds, SocialKit::Script().appIds);
        EXPECT_FALSE(kit.IsLoggedIn());
        // The "fixture" entry is noted on success only, so a refusal leaves the list empty.
        EXPECT_TRUE(kit.Calls().empty());
    }
}

// A PNG's first bytes: the signature and the header chunk declaring the size, then `extra` bytes.
std::string PngHead(uint32_t width, uint32_t height, size_t extra = 0)
{
    std::string bytes = "\x89PNG\r\n\x1A\n";
    // The length is given because the literal begins with zero bytes, at which a plain conversion
    // would stop. The first four bytes announce 13 bytes of header data. The loop below adds the
    // sizes, high byte first: 1025 becomes 00 00 04 01.
    bytes += std::string("\0\0\0\x0DIHDR", 8);
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((v >> shift) & 0xFF);
    // Five zero bytes complete the 13 after the two sizes, so a head without `extra` is 29 bytes
    // long. No checksum or image data follows; the kit examines the first 24 bytes and the total
    // length.
    bytes += std::string(5 + extra, '\0');
    return bytes;
}

// Owns a temporary folder and the files written to it, and removes them when the test leaves its
// scope, also after a failed ASSERT.
struct FixtureFolder
{
    // One folder a case: the shards of the test run side by side.
    std::string folder = ::testing::TempDir() + "social-kit-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::vector<std::string> made;
    FixtureFolder() { std::filesystem::create_directories(folder); }
    ~FixtureFolder()
    {
        // Files go first, as a folder that still holds something is not removed.
        for (const std::string& name : made)
            std::remove((folder + name).c_str());
        std::remove(folder.c_str());
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the kit reads it.
        std::ofstream(folder + name, std::ios::binary) << bytes;
        made.push_back(name);
    }
};

TEST_F(SocialKitFixture, PicturesAreReadFromFilesBesideTheFixtureAndAnsweredAFrameLater)
{
    FixtureFolder files;
    const std::string png = PngHead(64, 64, 40);
    files.Write("carmen.png", png);
    // No social.json is written: the name serves for its folder part, where the kit looks for
    // carmen.png.
    ASSERT_EQ(kit.LoadFixtureText(R"({"pictures": {"friend-3": "carmen.png"}})", files.folder + "social.json"), std::nullopt);
    EXPECT_TRUE(kit.HasPicture("friend-3"));
    EXPECT_FALSE(kit.HasPicture("friend-1"));
    std::vector<SocialKit::GraphResult> answers;
    kit.Picture("friend-3", [&](const SocialKit::GraphResult& r) { answers.push_back(r); });
    kit.Picture("friend-1", [&](const SocialKit::GraphResult& r) { answers.push_back(r); });
    EXPECT_TRUE(answers.empty());
    kit.DeliverAnswers();
    ASSERT_EQ(answers.size(), 2u);
    // The handler gets the whole file, all 69 bytes of it, not just the header that was checked.
    EXPECT_EQ(answers[0].raw, png);
    EXPECT_FALSE(answers[0].error);
    EXPECT_TRUE(answers[1].error);
    // The last two entries are compared because the loaded fixture was noted before them.
    EXPECT_EQ(std::vector<std::string>(kit.Calls().end() - 2, kit.Calls().end()),
              (std::vector<std::string>{"graph friend-3/picture", "graph friend-1/picture"}));
}

TEST_F(SocialKitFixture, APictureFieldThatNamesNoUsableFileIsRefusedByNameAndKeepsNothing)
{
    FixtureFolder files;
    // 29 + 1048576 = 1048605 bytes, so the size bound refuses it although its header is
    // acceptable.
    files.Write("big.png", PngHead(64, 64, SocialKit::kMaxPictureBytes));
    // The opposite case: a file of 29 bytes whose header declares far more pixels than are
    // allowed.
    files.Write("huge.png", PngHead(100000, 100000));
    // One side is a single pixel past the limit and the other within it, so each side has to be
    // checked by itself.
    files.Write("wide.png", PngHead(1025, 1));
    files.Write("empty.png", PngHead(0, 64));
    // Longer than 24 bytes, so the signature is what refuses it and not the length.
    files.Write("text.png", "GIF89a, not a PNG at all.....");
    files.Write("ok.png", PngHead(1024, 1024));
    // Seventeen entries, one over the limit, with valid ids and a valid file, so the count is the
    // only reason to refuse. The closing braces are added in the table.
    std::string many = R"({"pictures": {)";
    for (int i = 0; i < 17; ++i)
        many += (i ? "," : "") + std::string("\"p") + std::to_string(i) + "\": \"ok.png\"";
    struct Case
    {
        std::string text, says;
    };
    // The last case puts a good picture before a bad one: f0 has been read by the time f1 is
    // refused, and must still not reach the kit.
    const Case cases[] = {
        {R"({"pictures": ["ok.png"]})", "field \"pictures\": needs an object"},
        {many + "}}", "field \"pictures\": needs an object of at most 16"},
        {R"({"pictures": {"a b": "ok.png"}})", "field \"pictures\": a profile id"},
        {R"({"pictures": {"f1": 7}})", "field \"pictures.f1\": needs the name of a file"},
        {R"({"pictures": {"f1": "../ok.png"}})", "field \"pictures.f1\": needs the name of a file"},
        {R"({"pictures": {"f1": "/etc/passwd"}})", "field \"pictures.f1\": needs the name of a file"},
        {R"({"pictures": {"f1": ".hidden"}})", "field \"pictures.f1\": needs the name of a file"},
        {R"({"pictures": {"f1": "missing.png"}})", "the file missing.png cannot be read"},
        {R"({"pictures": {"f1": "big.png"}})", "the file big.png is over 1048576 bytes"},
        {R"({"pictures": {"f1": "huge.png"}})", "the file huge.png declares 100000 x 100000 pixels"},
        {R"({"pictures": {"f1": "wide.png"}})", "the file wide.png declares 1025 x 1 pixels"},
        {R"({"pictures": {"f1": "empty.png"}})", "the file empty.png declares 0 x 64 pixels"},
        {R"({"pictures": {"f1": "text.png"}})", "the file text.png is no PNG"},
        {R"({"pictures": {"f0": "ok.png", "f1": "text.png"}})", "field \"pictures.f1\""},
    };
    for (const Case& c : cases)
    {
        kit.Reset();
        const std::string name = files.folder + "social.json";
        const std::optional<std::string> refused = kit.LoadFixtureText(c.text, name);
        ASSERT_TRUE(refused.has_value()) << c.text;
        EXPECT_EQ(refused->rfind("social fixture " + name + ": ", 0), 0u) << *refused;
        EXPECT_NE(refused->find(c.says), std::string::npos) << *refused;
        EXPECT_FALSE(kit.HasPicture("f0")) << c.text << ": a refused file keeps none of its pictures";
        EXPECT_FALSE(kit.HasPicture("f1"));
    }
    // 1024 is the largest side allowed, so together with wide.png this pins the limit from both
    // sides.
    EXPECT_EQ(kit.LoadFixtureText(R"({"pictures": {"f1": "ok.png"}})", files.folder + "social.json"), std::nullopt) << "1024 a side is read";
}
} // namespace

/*
 * Checks the hardware statistics report from the text of its form to the log line about its
 * answer. The form tests feed hand-made HardwareStatsValues to the builder, the escaper and the
 * hash, and take the body apart again with small helpers that leave the escaping in place. The
 * posting tests put RecordPost in place of the real poster, so a report lands in a vector that the
 * fixture owns. Whether a report goes out depends on boot options, player settings, the bundle's
 * info dictionary and player prefs, which outlive a test, so the fixture sets them up and puts
 * them back. The last test gives a state a scripted request and moves it to done by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/Crypto/Md5.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/Analytics/AnalyticsBuildSettings.h"
#include "Runtime/Analytics/HardwareStats.h"
#include "Runtime/Analytics/Tests/AnalyticsTestEnvironment.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using OrvanEngine::Connect::BuildHardwareStatsForm;
using OrvanEngine::Connect::EscapeFormValue;
using OrvanEngine::Connect::HardwareStatsValues;

constexpr const char* kTestSalt = "0123456789abcdefghijklmnopqr";

// Splits at '&' and then at the first '=', without unescaping, so tests compare values as they
// stand in the body. "a=1&b" gives ("a", "1") and ("b", "").
std::vector<std::pair<std::string, std::string>> FormMembers(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> members;
    size_t start = 0;
    // "<=" lets a body that ends in '&' yield a last member with an empty name, so a stray
    // separator shows up in the name list. The loop still ends: the last member sets start to size
    // + 1.
    while (start <= body.size())
    {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string member = body.substr(start, end - start);
        const size_t eq = member.find('=');
        // Without '=', eq is npos and substr(0, npos) takes the whole member as the name.
        members.emplace_back(member.substr(0, eq), eq == std::string::npos ? std::string() : member.substr(eq + 1));
        start = end + 1;
    }
    return members;
}

std::vector<std::string> MemberNames(const std::string& body)
{
    std::vector<std::string> names;
    for (const auto& m : FormMembers(body))
        names.push_back(m.first);
    return names;
}

// Gives the first member of that name. The marker for a missing one cannot be mistaken for an
// escaped value, because the escaper turns '<' into %3c; a member that is present but empty gives
// "".
std::string MemberValue(const std::string& body, const std::string& name)
{
    for (const auto& m : FormMembers(body))
        if (m.first == name)
            return m.second;
    return "<absent>";
}

// The common starting point of the form tests. Some values hold spaces or a comma so that escaping
// shows. The cloud user and VR flags keep their defaults, and the bare form below counts on those
// members being absent.
HardwareStatsValues SampleValues()
{
    HardwareStatsValues v;
    v.os = "Linux 6.1";
    v.cpu = "x86_64";
    v.gfxName = "Soft Raster";
    v.gfxVendor = "Mesa";
    v.gfxVersion = "OpenGL ES 3.2";
    v.gfxDriver = "23.2";
    v.gfxShader = 50;
    // Decides whether gfxapi is written; gfxshader is written either way.
    v.hasGfxDevice = true;
    v.gfxApi = 11;
    v.screen = "1334 x 750";
    v.lang = "en";
    v.appId = "org.orvan.analytics";
    v.uuid = "ab12";
    v.model = "iPhone9,1";
    v.build = "1.0";
    v.projectId = "proj";
    v.localProjectId = "00000000000000000000000000000000";
    return v;
}

// Holds copies, so a recorded post can be examined after the call that made it has returned.
struct Post
{
    std::string url, body;
    WWWHeaderMap headers;
};
// The poster is a plain function pointer and carries no context, so RecordPost finds the running
// test's vector through this pointer. It is null outside a HardwareStatsPost test, and RecordPost
// does not check it.
std::vector<Post>* s_Posts = nullptr;
WWW* RecordPost(const std::string& url, const std::string& body, const WWWHeaderMap& headers)
{
    s_Posts->push_back({url, body, headers});
    // No request object comes back; the test that needs one sets state.request itself.
    return nullptr;
}
} // namespace

// A space becomes '+', so a real '+' has to become %2b or the two could not be told apart. Hex
// digits are lower case, and the byte 0xe9 is escaped by itself, whatever the text encoding.
TEST(HardwareStatsForm, EscapesFormValuesByteByByte)
{
    // The pair holds std::string so that the NUL case can give its length of 2; built from a plain
    // literal it would end before the first byte.
    const std::pair<std::string, std::string> cases[] = {
        {"a b&c", "a+b%26c"},
        {"10.3", "10.3"},
        {"\n", "%0a"},
        {"\xe9", "%e9"},
        {"+", "%2b"},
        {"~", "~"},
        {"@;:<>=?\"'/\\!#%", "%40%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25"},
        {"-._$()*,[]{}^`|", "-._$()*,[]{}^`|"},
        {std::string("\x00\x7f", 2), "%00%7f"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeFormValue(c.first), c.second) << c.first;
}

TEST(HardwareStatsForm, WritesItsMembersInOrderAndLeavesOutTheOptionalOnes)
{
    HardwareStatsValues v = SampleValues();
    // Each flag lets its own members in: this one orvanId, hasVRDevice the two vrDevice members at
    // the end.
    v.hasCloudUserId = true;
    v.cloudUserId = "user1";
    v.hasVRDevice = true;
    v.vrDeviceName = "Stereo";
    v.vrDeviceModel = "M 1";
    const std::string full = BuildHardwareStatsForm(v, kTestSalt);
    const std::vector<std::string> all = {"os", "cpu", "gfxname", "gfxvendor", "gfxversion", "gfxdriver", "gfxshader", "gfxapi", "gfxtex",
                                          "gfxrt", "gfxflags", "cpucount", "cpufreq", "ram", "vram", "screen", "dpi", "platform", "lang",
                                          "sensors", "flags", "hash", "appId", "debug", "uuid", "model", "orvan", "build", "projectId",
                                          "localProjectId", "orvanId", "vrDeviceName", "vrDeviceModel"};
    // Comparing whole lists fixes the order and also catches an extra, missing or repeated member.
    // A new form member has to be added to the list at its place.
    EXPECT_EQ(MemberNames(full), all);
    // rfind with position 0 can match only at the very start, so this is a "starts with" check.
    EXPECT_EQ(full.rfind("os=Linux+6.1&cpu=x86_64&", 0), 0u);
    EXPECT_EQ(MemberValue(full, "screen"), "1334+x+750");
    // SampleValues sets neither platform nor orvan; both values come from the code under test.
    EXPECT_EQ(MemberValue(full, "platform"), "8");
    EXPECT_EQ(MemberValue(full, "orvan"), "5.4.2f2");
    EXPECT_EQ(MemberValue(full, "vrDeviceModel"), "M+1");

    // No device: "&gfxshader=" runs straight into "&gfxtex="; no project id, no
    // connect settings and no VR device: those members are gone, localProjectId stays.
    HardwareStatsValues bare = SampleValues();
    bare.hasGfxDevice = false;
    bare.projectId.clear();
    const std::string body = BuildHardwareStatsForm(bare, kTestSalt);
    EXPECT_NE(body.find("&gfxshader=50&gfxtex="), std::string::npos);
    EXPECT_EQ(body.find("&gfxapi="), std::string::npos);
    // The '&' and '=' around the name pin a whole member name. Text inside a value cannot match,
    // since both characters are escaped there.
    EXPECT_EQ(body.find("&projectId="), std::string::npos);
    EXPECT_NE(body.find("&localProjectId="), std::string::npos);
    EXPECT_EQ(body.find("&orvanId="), std::string::npos);
    EXPECT_EQ(body.find("&vrDeviceName="), std::string::npos);
}

// Unescaped, this uuid would end its own member at '&' and add a second hash member. The hash is
// still taken over the text before escaping, so "a&hash=0" goes into it and not "a%26hash%3d0".
TEST(HardwareStatsForm, EscapesIdentifiersButHashesTheirRawValues)
{
    HardwareStatsValues v = SampleValues();
    v.uuid = "a&hash=0";
    v.model = "x=y";
    v.build = "1%2";
    v.projectId = "p&q";
    const std::string body = BuildHardwareStatsForm(v, kTestSalt);
    EXPECT_EQ(MemberValue(body, "uuid"), "a%26hash%3d0");
    EXPECT_EQ(MemberValue(body, "model"), "x%3dy");
    EXPECT_EQ(MemberValue(body, "build"), "1%252");
    EXPECT_EQ(MemberValue(body, "projectId"), "p%26q");
    // Counted by hand because MemberValue stops at the first match and would not notice a second
    // hash.
    int hashes = 0;
    for (const auto& m : FormMembers(body))
        hashes += m.first == "hash";
    EXPECT_EQ(hashes, 1);
    // The parts are joined in this order with nothing between them: the salt, then "a&hash=0Linux
    // 6.1x86_64Soft RasterMesaOpenGL ES 3.2". Changing the order or adding a separator changes the
    // digest.
    const std::string raw = std::string(kTestSalt) + v.uuid + v.os + v.cpu + v.gfxName + v.gfxVendor + v.gfxVersion;
    EXPECT_EQ(MemberValue(body, "hash"), pal::BytesToHex(pal::ComputeMD5(raw)));
}

// The seven inputs are the salt and the six fields marked true below.
TEST(HardwareStatsForm, HashChangesWithExactlyItsSevenInputs)
{
    using Field = std::string HardwareStatsValues::*;
    // The flag says whether a change to the field must change the hash. The pointer type admits
    // string members only, so numbers such as gfxShader cannot be listed here.
    const std::pair<Field, bool> fields[] = {
        {&HardwareStatsValues::uuid, true},       {&HardwareStatsValues::os, true},        {&HardwareStatsValues::cpu, true},
        {&HardwareStatsValues::gfxName, true},    {&HardwareStatsValues::gfxVendor, true}, {&HardwareStatsValues::gfxVersion, true},
        {&HardwareStatsValues::gfxDriver, false}, {&HardwareStatsValues::screen, false},   {&HardwareStatsValues::lang, false},
        {&HardwareStatsValues::appId, false},     {&HardwareStatsValues::model, false},    {&HardwareStatsValues::build, false},
        {&HardwareStatsValues::projectId, false},
    };
    const HardwareStatsValues base = SampleValues();
    const std::string baseHash = OrvanEngine::Connect::HardwareStatsHash(base, kTestSalt);
    EXPECT_NE(OrvanEngine::Connect::HardwareStatsHash(base, "another salt of 28 characters"), baseHash);
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
    {
        // A fresh copy for each field, so that one change is tested at a time.
        HardwareStatsValues changed = base;
        changed.*(fields[i].first) += "!";
        // Comparing with the flag checks both directions: a field that must count and does not
        // fails, and so does one that counts and must not.
        EXPECT_EQ(OrvanEngine::Connect::HardwareStatsHash(changed, kTestSalt) != baseHash, fields[i].second) << "field " << i;
    }
}

namespace
{
// Gives each posting test a report that is due: no mark in the prefs, a host and a salt in the
// info dictionary, and player settings with project id "proj".
class HardwareStatsPost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerPrefsDeleteAll();
        // Set before the poster is installed, as RecordPost writes through it.
        s_Posts = &posts;
        OrvanEngine::Connect::SetHardwareStatsPoster(&RecordPost);
        SetInfo("http://127.0.0.1:9/");
        analytics_test::InstallPlayerSettings("proj");
    }
    // Runs after a failed ASSERT too, so a test that stops halfway does not leave its state or
    // settings to the next one. The poster is taken out before s_Posts becomes null, so RecordPost
    // is not left installed without a vector.
    void TearDown() override
    {
        // The first posting test has already released its state, and the others do not call
        // Create, so Release has to accept having nothing to release.
        OrvanEngine::Connect::HardwareStatsState::Release();
        OrvanEngine::Connect::SetHardwareStatsPoster(nullptr);
        s_Posts = nullptr;
        analytics_test::RemovePlayerSettings();
        pal::MainBundle().SetInfoDictionary(pal::PropertyValue::Dictionary());
        // Parses a command line without options, so that "-batchmode" or "-automated" from a test
        // does not carry over.
        const char* const args[] = {"tests"};
        ParseBootOptions(1, args);
        PlayerPrefsDeleteAll();
    }
    // Builds a new dictionary on each call, so nothing from an earlier host remains. An empty host
    // stands for "no statistics host".
    static void SetInfo(const char* host)
    {
        pal::PropertyValue info = pal::PropertyValue::Dictionary();
        info.Entries()[OrvanEngine::Connect::kInfoStatisticsHost] = pal::PropertyValue::String(host);
        info.Entries()[OrvanEngine::Connect::kInfoStatisticsSalt] = pal::PropertyValue::String(kTestSalt);
        pal::MainBundle().SetInfoDictionary(info);
    }
    std::vector<Post> posts;
};
} // namespace

TEST_F(HardwareStatsPost, PostsOnceAtGraphicsInitialisationAndMarksItDoneFirst)
{
    OrvanEngine::Connect::HardwareStatsState* state = OrvanEngine::Connect::HardwareStatsState::Create();
    EXPECT_EQ(OrvanEngine::Connect::HardwareStatsState::Create(), state);   // a second call finds it
    // Still one registration after two calls to Create; a second one would run the callback twice
    // for one event.
    EXPECT_EQ(GetEngineCallbacks().graphicsInitialized.GetNumRegistered(), 1);
    GetEngineCallbacks().graphicsInitialized.Invoke();
    // ASSERT, since the lines below index posts[0].
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].url, "http://127.0.0.1:9/HWStats.cgi");
    EXPECT_EQ(posts[0].headers, (WWWHeaderMap{{"Content-Type", "application/x-www-form-urlencoded"}}));
    EXPECT_EQ(MemberValue(posts[0].body, "appId"), "org.orvan.analytics");
    EXPECT_EQ(MemberValue(posts[0].body, "projectId"), "proj");
    // The mark is there although the poster returned null, so it does not wait for an answer or
    // for a request object.
    EXPECT_EQ(PlayerPrefsGetString("StatsDone"), "yes");
    // The next start of the application builds nothing.
    GetEngineCallbacks().graphicsInitialized.Invoke();
    EXPECT_EQ(posts.size(), 1u);
    OrvanEngine::Connect::HardwareStatsState::Release();
    // Release also takes back the registration, so a later graphics start does not call into a
    // released state.
    EXPECT_EQ(GetEngineCallbacks().graphicsInitialized.GetNumRegistered(), 0);
}

// Each row breaks one condition of a report that would otherwise be due, so a failing row names
// the check that is gone.
TEST_F(HardwareStatsPost, StaysQuietWhenNotDue)
{
    struct Case
    {
        const char* name;
        const char* option;   // a command-line option, or null
        bool submit;
        const char* host;
        const char* statsDone;
        // True only where the mark was there beforehand. A report held back for another reason
        // must not be marked done, or it would not go out once that reason is gone.
        bool marksDone;
    };
    const Case cases[] = {
        {"batch mode", "-batchmode", true, "http://h", "", false},
        {"automated", "-automated", true, "http://h", "", false},
        {"statistics not allowed", nullptr, false, "http://h", "", false},
        {"no statistics host", nullptr, true, "", "", false},
        {"done before", nullptr, true, "http://h", "yes", true},
    };
    for (const Case& c : cases)
    {
        PlayerPrefsDeleteAll();
        if (*c.statsDone)
            PlayerPrefsSetString("StatsDone", c.statsDone);
        // "-none" fills the place of a missing option, so the argument count can stay at 2.
        const char* const args[] = {"tests", c.option ? c.option : "-none"};
        ParseBootOptions(2, args);
        analytics_test::InstallPlayerSettings("proj")->submitAnalytics = c.submit;
        SetInfo(c.host);
        // A local state, posted directly, leaves the graphics callback out of these cases.
        OrvanEngine::Connect::HardwareStatsState state;
        OrvanEngine::Connect::PostHardwareStats(&state);
        // posts is not cleared between rows, so one unwanted post also fails the rows after it;
        // the count of 1 below relies on the rows having been quiet.
        EXPECT_TRUE(posts.empty()) << c.name;
        EXPECT_EQ(PlayerPrefsGetString("StatsDone") == "yes", c.marksDone) << c.name;
    }
    // Player settings that are not loaded do not stop the report.
    PlayerPrefsDeleteAll();
    const char* const args[] = {"tests"};
    ParseBootOptions(1, args);
    // The host set by the last row is still in the info dictionary, so only the settings are
    // missing now.
    analytics_test::RemovePlayerSettings();
    OrvanEngine::Connect::HardwareStatsState state;
    OrvanEngine::Connect::PostHardwareStats(&state);
    ASSERT_EQ(posts.size(), 1u);
    // The project id came from the player settings, so without them its member is left out.
    EXPECT_EQ(posts[0].body.find("&projectId="), std::string::npos);
}

namespace
{
// A post whose answer the case decides; its destruction is seen.
class ScriptedPost : public WWW
{
public:
    // The flag belongs to the caller and must outlive the post, because the destructor writes to
    // it.
    explicit ScriptedPost(bool* gone) : WWW("http://127.0.0.1:9/HWStats.cgi"), m_Gone(gone) {}
    ~ScriptedPost() override { *m_Gone = true; }
    bool IsDone() override { return done; }
    // An empty text means success: the result is true only when there is an error to tell.
    bool GetError(std::string* text) const override
    {
        *text = error;
        return !error.empty();
    }
    std::vector<uint8_t> CopyData() const override { return {}; }
    size_t GetSize() const override { return 0; }
    std::string GetResponseHeaders() const override { return std::string(); }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    float GetUploadProgress() const override { return 1.0f; }
    void Cancel() override {}
    void WaitUntilDone() override {}
    bool done = false;
    std::string error;

private:
    bool* m_Gone;
};
} // namespace

// The answer is told once, as it came; the request stays with the state until it goes.
TEST_F(HardwareStatsPost, TellsTheReportsAnswerOnceItIsDone)
{
    struct Case
    {
        const char* error;
        const char* line;
    };
    // One round for each outcome. An empty error leads to the delivered line; any other text is
    // appended to the failure line.
    for (const Case& c : {Case{"", "Hardware statistics: the report was delivered"},
                          Case{"Connection refused", "Hardware statistics: the report was not delivered: Connection refused"}})
    {
        bool gone = false;
        OrvanEngine::Connect::HardwareStatsState state;
        ScriptedPost* post = new ScriptedPost(&gone);
        state.request = post;
        post->error = c.error;
        LogCapture log;
        // The error is already set here, yet nothing may be logged: done alone decides when the
        // answer is read.
        OrvanEngine::Connect::CheckHardwareStatsAnswer(&state);
        EXPECT_EQ(state.request, post) << c.line;
        EXPECT_TRUE(log.ExpectNothing()) << c.line;
        post->done = true;
        OrvanEngine::Connect::CheckHardwareStatsAnswer(&state);
        // The second call after done is there to show that the line is not repeated.
        OrvanEngine::Connect::CheckHardwareStatsAnswer(&state);
        EXPECT_TRUE(log.ExpectMessages({c.line}));
        // Telling the answer does not release the request.
        EXPECT_FALSE(gone) << c.line;
        // This one Release destroys the post, so the checks have not kept a reference of their
        // own.
        post->Release();
        EXPECT_TRUE(gone) << c.line;
    }
    // A null state is accepted and ignored.
    OrvanEngine::Connect::CheckHardwareStatsAnswer(nullptr);
}

// The server messages: the query's answer checked where it enters, the status
// path, a message's actions and their statuses, and the message window (the
// default title, the buttons of the labelled actions, the banner's height, and
// exactly one of an action or a dismissal after each opening).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/Base/Errors.h"
#include "Game/Config/AppSettings.h"
#include "Game/Screens/Social/ServerMessageContent.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Tests/ServerTestServices.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using App::GameServerApi;
using App::ServerMessageItem;
using OrvanEngine::Ref;

std::string Records(int n, const std::string& extra = "")
{
    std::string text = "[";
    for (int i = 0; i < n; ++i)
        text += (i ? "," : "") + std::string(R"({"id": "m)") + std::to_string(i) + "\"" + extra + "}";
    return text + "]";
}

// A refused answer warns through the engine's log.
struct ServerMessageAnswers : GameWorld
{
};

TEST_F(ServerMessageAnswers, AnAnswerIsReadAsAListOfMessagesOrGivesNone)
{
    struct Case
    {
        std::string answer;
        size_t count;
        const char* why;
    };
    const std::string longId(65, 'x');
    const Case cases[] = {
        {"[]", 0, "an empty list"},
        {"{}", 0, "an object is not a list"},
        {"not json", 0, "no JSON at all"},
        {"[" + std::string(5000, '[') + std::string(5000, ']') + "]", 0, "deep nesting"},
        {Records(1), 1, "one message"},
        {R"([{"title": "no id"}, {"id": "a"}])", 1, "a message without an id is dropped alone"},
        {R"([{"id": ")" + longId + R"("}, {"id": "a"}])", 1, "an id of 65 characters is dropped"},
        {R"([{"id": ".."}, {"id": "."}, {"id": "a.b"}])", 1, "ids of dots alone are dropped"},
        {Records(17), 16, "more than one answer may hold"},
        // A number where a text goes is read as its digits, as the record reader does everywhere.
        {R"([{"id": "a", "title": 7}])", 1, "a number for a text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameServerApi::ParseAnswer(c.answer).size(), c.count) << c.why;
    const std::vector<App::ServerMessageRecord> cut = GameServerApi::ParseAnswer(
        R"([{"id": "a", "body": ")" + std::string(20000, 'b') +
        R"(", "actions": [{"label": "1"}, {"label": "2"}, {"label": "3"}, {"label": "4"}]}])");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].body.size(), GameServerApi::kMaxText);
    EXPECT_EQ(cut[0].actions.size(), GameServerApi::kMaxActions);
    // Unlabelled actions leave, so the count and the places agree; overlong addresses leave whole.
    const std::string longLink = "https://" + std::string(GameServerApi::kMaxLink, 'l');
    const std::vector<App::ServerMessageRecord> bounded = GameServerApi::ParseAnswer(
        R"([{"id": "a", "banner": ")" + longLink + R"(", "actions": [{"label": "", "link": "a"}, {"label": "Far", "link": ")" + longLink +
        R"("}, {"label": ")" + std::string(5000, 'L') + R"(", "link": "https://x"}]}])");
    ASSERT_EQ(bounded.size(), 1u);
    EXPECT_TRUE(bounded[0].banner.empty());
    const auto item = OrvanEngine::New<ServerMessageItem>(bounded[0]);
    ASSERT_EQ(item->GetActionCount(), 1);
    EXPECT_EQ(item->GetActionLink(0), "https://x");
    EXPECT_EQ(item->GetActionLabel(0).size(), GameServerApi::kMaxLabel);
}

float s_BannerSeconds = 0.0f;
float BannerSeconds() { return s_BannerSeconds; }

// Answers each banner request with the next scripted error, noting the engine's time of each.
struct FailingBannerServer final : ServerTestServices
{
    std::vector<std::string> errors;
    std::vector<float> askedAt;
    std::shared_ptr<IWebDownload> Respond(const std::string&) override
    {
        auto download = std::make_shared<ServerTestDownload>();
        download->error = errors[std::min(askedAt.size(), errors.size() - 1)];
        askedAt.push_back(s_BannerSeconds);
        return download;
    }
};

// A temporary failure is asked again 30 s of engine time later, three tries at most; a 4xx
// answer is final at once. Either way the message ends ready, without its banner.
TEST_F(ServerMessageAnswers, ABannerThatKeepsFailingIsTriedThreeTimesAndTheMessageGoesWithoutIt)
{
    const OrvanEngine::scripttest::ScopedStandIn clock("OrvanEngine.Time::get_realtimeSinceStartup", &BannerSeconds);
    const std::shared_ptr<IServerServices> before = ServerServices::Current();
    struct Case
    {
        std::vector<std::string> errors;
        size_t tries;
        const char* warning;
    };
    const Case cases[] = {
        {{"503 Service Unavailable"}, 3, "failed 3 times; the message joins without it"},
        {{"timeout", "404 Not Found"}, 2, "failed for good: 404 Not Found"},
        {{"404 Not Found"}, 1, "failed for good: 404 Not Found"},
    };
    for (const Case& c : cases)
    {
        auto server = std::make_shared<FailingBannerServer>();
        server->errors = c.errors;
        ServerServices::Current() = server;
        App::ServerMessageRecord record;
        record.id = "m";
        record.banner = "https://game.example/banner.png";
        const auto item = OrvanEngine::New<ServerMessageItem>(record);
        ScriptLogCapture log;
        s_BannerSeconds = 0.0f;
        int steps = 0;
        for (OrvanEngine::Enumerator prepare = item->CreatePrepareRoutine(); prepare && prepare->MoveNext() && steps < 1000; ++steps)
            s_BannerSeconds += 1.0f;
        EXPECT_LT(steps, 1000) << c.warning << ": the routine never ended";
        EXPECT_TRUE(item->IsImageReady()) << c.warning;
        EXPECT_TRUE(item->ImageFailed) << c.warning;
        EXPECT_EQ(item->GetBanner(), nullptr) << c.warning;
        EXPECT_EQ(server->askedAt.size(), c.tries) << c.warning;
        for (size_t i = 1; i < server->askedAt.size(); ++i)
            EXPECT_GE(server->askedAt[i] - server->askedAt[i - 1], ServerMessageItem::kRetrySeconds) << c.warning << ", try " << i + 1;
        const std::vector<std::string> lines = log.Messages();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(c.warning) != std::string::npos; }), 1) << c.warning;
    }
    ServerServices::Current() = before;
}

TEST(ServerMessages, TheStatusPathHoldsTheIdAsOneEncodedSegment)
{
    const std::pair<const char*, const char*> cases[] = {
        {"msg-7", "msg-7/status"}, {"msg/7", "msg%2F7/status"}, {"a b?c", "a%20b%3Fc/status"}, {"..", "%2E%2E/status"}, {".", "%2E/status"}};
    for (const auto& [id, path] : cases)
        EXPECT_EQ(GameServerApi::StatusPath(id), path) << id;
}

namespace
{
// Answers every call with an empty list, under whichever base the test sets.
struct SwitchingBaseServer final : ServerTestServices
{
    std::string base = "https://qa1.example/v1/";
    std::string GetBaseUrl() override { return base; }
    std::shared_ptr<IWebDownload> Respond(const std::string&) override
    {
        auto download = std::make_shared<ServerTestDownload>();
        download->body = "[]";
        return download;
    }
};
} // namespace

// The build's settings and kind for one test; the resource's and the build's own after it.
struct ScopedServiceSettings
{
    const bool live = AppSettings::IsLive;
    ScopedServiceSettings(const std::string& json, bool isLive)
    {
        App::BackendSettings::SetForTesting(json);
        AppSettings::IsLive = isLive;
    }
    ~ScopedServiceSettings()
    {
        App::BackendSettings::SetForTesting("");
        AppSettings::IsLive = live;
    }
    ScopedServiceSettings(const ScopedServiceSettings&) = delete;
    ScopedServiceSettings& operator=(const ScopedServiceSettings&) = delete;
};

constexpr const char* kMessageServiceSettings =
    R"({"GameServer": {"LiveBaseUrl": "https://msg.example/v2/", "TestBaseUrl": "http://msg-test.example", "GamePath": "orvan"}})";

// The queries go to the message service's own base for the build, composed at each call: the
// backend's environment switching under them moves nothing. Settings without the service's
// base keep it under the backend's base of the moment.
TEST(ServerMessages, TheQueryGoesToTheMessageServicesBaseForTheBuild)
{
    const std::shared_ptr<IServerServices> before = ServerServices::Current();
    auto server = std::make_shared<SwitchingBaseServer>();
    ServerServices::Current() = server;
    const auto query = [](const char* trigger) {
        const std::shared_ptr<App::MessageQueryRequest> request = GameServerApi::QueryMessages(trigger);
        int steps = 0;
        for (OrvanEngine::Enumerator run = App::MessageQueryRequest::Wait(request); run && run->MoveNext() && steps < 100; ++steps)
        {
        }
        EXPECT_LT(steps, 100) << trigger;
        EXPECT_TRUE(request->Results.empty()) << trigger;
    };
    struct Case
    {
        const char* settings;
        bool live;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {kMessageServiceSettings, true, "POST https://msg.example/v2/orvan/query", "POST https://msg.example/v2/orvan/query"},
        {kMessageServiceSettings, false, "POST http://msg-test.example/orvan/query", "POST http://msg-test.example/orvan/query"},
        // Only the testing base: a live build falls back to the backend, whose environment moves.
        {R"({"GameServer": {"TestBaseUrl": "https://t.example/", "GamePath": "g"}})", true, "POST https://qa1.example/v1/messages/query",
         "POST https://stage1.example/v1/messages/query"},
        {"{}", false, "POST https://qa1.example/v1/messages/query", "POST https://stage1.example/v1/messages/query"},
    };
    for (const Case& c : cases)
    {
        const ScopedServiceSettings settings(c.settings, c.live);
        server->requests.clear();
        server->base = "https://qa1.example/v1/";
        query("floor_reached");
        server->base = "https://stage1.example/v1/";
        query("floor_reached");
        EXPECT_EQ(server->requests, (std::vector<std::string>{c.first, c.second})) << c.settings << " live " << c.live;
    }
    {
        const ScopedServiceSettings settings("{}", true);
        ServerServices::Current() = nullptr;
        EXPECT_EQ(GameServerApi::ComposeBaseUrl(), "messages/");
    }
    ServerServices::Current() = before;
}

namespace
{
// Answers every call with the test's body or transport error.
struct ScriptedAnswerServer final : ServerTestServices
{
    std::string body, error;
    std::shared_ptr<IWebDownload> Respond(const std::string&) override
    {
        auto download = std::make_shared<ServerTestDownload>();
        download->body = body;
        if (!error.empty())
            download->error = error;
        return download;
    }
};
} // namespace

// A waited-for query holds the answer's messages, none after a failure (an empty list, never
// absent), and has let its download go; only a transport failure is told to the app-services log.
TEST_F(ServerMessageAnswers, AWaitedQueryHoldsTheAnswersMessagesOrNoneAndLetsItsDownloadGo)
{
    const ScopedServiceSettings settings(kMessageServiceSettings, true);
    const std::shared_ptr<IServerServices> before = ServerServices::Current();
    auto server = std::make_shared<ScriptedAnswerServer>();
    ServerServices::Current() = server;
    std::vector<std::string> appLog;
    App::AppLog::Sink() = [&appLog](const std::string& line) { appLog.push_back(line); };
    struct Case
    {
        const char* body;
        const char* error;
        std::vector<std::string> ids;
        bool logged;
    };
    const Case cases[] = {
        {"[]", "", {}, false},
        {R"([{"id": "a"}, {"id": "b", "title": "T"}])", "", {"a", "b"}, false},
        {R"({"id": "a"})", "", {}, false},
        {"", "Could not resolve host", {}, true},
    };
    for (const Case& c : cases)
    {
        server->body = c.body;
        server->error = c.error;
        appLog.clear();
        const std::shared_ptr<App::MessageQueryRequest> request = GameServerApi::QueryMessages("floor_reached");
        ASSERT_TRUE(request->Download) << c.body;
        int steps = 0;
        for (OrvanEngine::Enumerator run = App::MessageQueryRequest::Wait(request); run && run->MoveNext() && steps < 100; ++steps)
        {
        }
        std::vector<std::string> ids;
        for (const App::ServerMessageRecord& record : request->Results)
            ids.push_back(record.id);
        EXPECT_EQ(ids, c.ids) << c.body;
        EXPECT_FALSE(request->Download) << c.body;
        const bool logged = std::any_of(appLog.begin(), appLog.end(), [](const std::string& l) { return l.find("the query failed") != std::string::npos; });
        EXPECT_EQ(logged, c.logged) << c.body;
    }
    App::AppLog::Sink() = nullptr;
    ServerServices::Current() = before;
}

// Where the settings enter, the message service's addresses are checked as the data builder
// checks them: a bad one is dropped with an error naming the field, never repeating the value.
struct ServiceSettings : GameWorld
{
};

TEST_F(ServiceSettings, TheMessageServicesAddressesAreReadAndABadOneIsDropped)
{
    struct Case
    {
        const char* live;
        const char* test;
        const char* path;
        const char* dropped;   // the field refused, or none
    };
    const Case cases[] = {
        {"https://m.example/", "http://127.0.0.1:8080/msg/testing/", "orvan", nullptr},
        {"HTTPS://m.example", "https://t.example/a-b/c_d.e~f/", "orvan.1_x", nullptr},
        {"ftp://m.example/", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example/", "https:///v1/", "orvan", "TestBaseUrl"},
        {"https://m.example:0/", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example:99999/", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example/a\\u0001b/", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example/ x/", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example/a/../../admin/", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example/", "https://t.example/%2E%2E/", "orvan", "TestBaseUrl"},
        {"https://m.example/", "https://t.example/a//b", "orvan", "TestBaseUrl"},
        {"https://user:secret@m.example/", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example/?next=evil", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example/#x", "https://t.example/", "orvan", "LiveBaseUrl"},
        {"https://m.example/", "https://t.example/", "..", "GamePath"},
        {"https://m.example/", "https://t.example/", "a/b", "GamePath"},
        {"https://m.example/", "https://t.example/", "a%2Fb", "GamePath"},
    };
    for (const Case& c : cases)
    {
        const std::string json = std::string(R"({"GameServer": {"LiveBaseUrl": ")") + c.live + R"(", "TestBaseUrl": ")" + c.test + R"(", "GamePath": ")" +
                                 c.path + R"("}})";
        const OrvanEngine::scripttest::ScriptLogCapture log;
        const ScopedServiceSettings settings(json, true);
        const App::MessageServiceSettings& read = App::BackendSettings::Data().GameServer;
        const std::string field = c.dropped ? c.dropped : "";
        const std::vector<std::string> lines = log.Messages();
        EXPECT_EQ(read.LiveBaseUrl.empty(), field == "LiveBaseUrl") << json;
        EXPECT_EQ(read.TestBaseUrl.empty(), field == "TestBaseUrl") << json;
        EXPECT_EQ(read.GamePath.empty(), field == "GamePath") << json;
        if (!c.dropped)
        {
            EXPECT_TRUE(lines.empty()) << json;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << json;
        EXPECT_EQ(lines[0].rfind("Backend: the service settings' GameServer." + field + " is not ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].find("secret"), std::string::npos) << lines[0];
    }
    // A dropped base leaves the service under the backend's; a dropped game path takes the usual segment.
    const std::shared_ptr<IServerServices> before = ServerServices::Current();
    ServerServices::Current() = std::make_shared<SwitchingBaseServer>();
    {
        const ScopedServiceSettings settings(R"({"GameServer": {"LiveBaseUrl": "https://m.example/v1", "TestBaseUrl": "x", "GamePath": ".."}})", true);
        EXPECT_EQ(GameServerApi::ComposeBaseUrl(), "https://m.example/v1/messages/");
        AppSettings::IsLive = false;
        EXPECT_EQ(GameServerApi::ComposeBaseUrl(), "https://qa1.example/v1/messages/");
    }
    ServerServices::Current() = before;
}

TEST(ServerMessages, AnActionCountsOnlyWithItsLabelAndEachPlaceReportsItsStatus)
{
    App::ServerMessageRecord record;
    record.id = "m";
    record.actions = {{"Read", "https://example.invalid"}, {"", "settings"}, {"Shop", "shop"}};
    const auto item = OrvanEngine::New<ServerMessageItem>(record);
    EXPECT_EQ(item->GetActionCount(), 2);
    // Looked up by raw place all the same.
    EXPECT_EQ(item->GetActionLink(1), "settings");
    EXPECT_EQ(item->GetActionLabel(2), "Shop");
    EXPECT_THROW(item->GetActionLabel(3), std::exception);
    EXPECT_THROW(item->GetActionLink(-1), std::exception);
    const std::pair<int32_t, App::MessageStatus> statuses[] = {{0, App::MessageStatus::FirstAction},
                                                              {1, App::MessageStatus::SecondAction},
                                                              {2, App::MessageStatus::ThirdAction},
                                                              {7, App::MessageStatus::FirstAction}};
    for (const auto& [index, status] : statuses)
        EXPECT_EQ(ServerMessageItem::ActionStatus(index), status) << index;
}

TEST(ServerMessages, TheBannerSetsTheWindowsHeightWithinItsBounds)
{
    struct Case
    {
        float width;
        int32_t w, h;
        float height;
    };
    const Case cases[] = {{1000, 400, 100, 250}, {2000, 64, 64, 1880}, {1000, 64, 64, 1000}, {1000, 10000, 1, 200}, {1000, 1, 1, 1000},
                          {1000, 0, 10, 200}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ServerMessageContent::BannerHeight(c.width, c.w, c.h), c.height) << c.w << " x " << c.h;
}

class RecordingMessage final : public App::IServerMessage
{
public:
    std::string Title;
    std::vector<std::string> Labels;
    std::vector<std::string> Calls;
    std::string GetTitle() const override { return Title; }
    std::string GetSubtitle() const override { return {}; }
    std::string GetBody() const override { return "<size=500>unclosed"; }
    Ref<OrvanEngine::Texture> GetIcon() const override { return nullptr; }
    Ref<OrvanEngine::Texture> GetBanner() const override { return Banner; }
    Ref<OrvanEngine::Texture> Banner;
    int32_t GetActionCount() const override { return static_cast<int32_t>(Labels.size()); }
    std::string GetActionLabel(int32_t index) const override { return Labels.at(static_cast<size_t>(index)); }
    std::string GetActionLink(int32_t) const override { return {}; }
    void ReleaseImages() override { Calls.push_back("release"); }
    void MarkShown() override { Calls.push_back("shown"); }
    void MarkActionTaken(int32_t index) override { Calls.push_back("action " + std::to_string(index)); }
    void Dismiss() override { Calls.push_back("dismissed"); }
};

class OtherMessageParameters : public OrvanEngine::ScriptObject
{
};

struct MessageWindowWorld : GameWorld
{
    SavedTextTable saved;
    Ref<ServerMessageContent> content;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameMessageTest.dll");
        img.Class<RecordingMessage>("Game.Test", "RecordingMessage");
        img.Class<OtherMessageParameters>("Game.Test", "OtherMessageParameters");
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        texts->Add(ServerMessageContent::kDefaultTitleKey, "Message");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Message");
        go->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(1000, 700));
        content = go->AddComponent<ServerMessageContent>();
        content->TitleLabel = Part<OrvanEngine::UI::Text>("Title", go);
        content->BodyLabel = Part<OrvanEngine::UI::Text>("Body", go);
        content->FirstButton = Part<OrvanEngine::UI::Button>("First", go);
        content->FirstLabel = Part<OrvanEngine::UI::Text>("Label", content->FirstButton->get_gameObject());
        content->SecondButton = Part<OrvanEngine::UI::Button>("Second", go);
        content->SecondLabel = Part<OrvanEngine::UI::Text>("Label", content->SecondButton->get_gameObject());
        content->Awake();
    }
    void TearDown() override
    {
        saved.Restore();
        GameWorld::TearDown();
    }
    template <class T>
    static Ref<T> Part(const char* name, const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<T>();
    }
    void Close()
    {
        for (OrvanEngine::Enumerator close = content->CloseRoutine(); close && close->MoveNext();)
        {
        }
        content->Close();
    }
};

TEST_F(MessageWindowWorld, AnEmptyTitleShowsTheDefaultAndOnlyLabelledActionsShowButtons)
{
    const auto message = OrvanEngine::New<RecordingMessage>();
    message->Labels = {"Read", ""};
    content->Open(nullptr, message);
    EXPECT_EQ(content->TitleLabel->get_text()->ToUTF8(), "MESSAGE");
    EXPECT_TRUE(content->FirstButton->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(content->SecondButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(content->FirstLabel->get_text()->ToUTF8(), "READ");
    // The server's markup is shown as typed.
    EXPECT_FALSE(content->BodyLabel->get_supportRichText());
    EXPECT_EQ(message->Calls, (std::vector<std::string>{"shown"}));
    // Closed without an action: dismissed once, its pictures given back.
    Close();
    EXPECT_EQ(message->Calls, (std::vector<std::string>{"shown", "dismissed", "release"}));
}

// A server body of 20 000 characters after an unclosed tag: the window shows what fits (cut on a
// character's boundary, the markup as typed), one warning names the message, nothing raises.
TEST_F(MessageWindowWorld, ATwentyThousandCharacterBodyShowsWhatFitsAndWarnsOnce)
{
    std::string euros;
    for (int i = 0; i < 20000; ++i)
        euros += "\u20AC";
    ScriptLogCapture log;
    const std::vector<App::ServerMessageRecord> read =
        GameServerApi::ParseAnswer(R"([{"id": "m-long", "title": "<size=500>Big", "body": "<size=500> )" + euros + R"("}])");
    ASSERT_EQ(read.size(), 1u);
    // Three bytes each: 3 989 bytes after the tag's 11 hold 1 329 whole characters.
    const std::string fits = "<size=500> " + euros.substr(0, 1329 * 3);
    EXPECT_EQ(read[0].body, fits);
    EXPECT_EQ(read[0].title, "<size=500>Big");
    const auto item = OrvanEngine::New<ServerMessageItem>(read[0]);
    EXPECT_NO_THROW(content->Open(nullptr, item));
    EXPECT_EQ(content->BodyLabel->get_text()->ToUTF8(), fits);
    EXPECT_FALSE(content->BodyLabel->get_supportRichText());
    EXPECT_FALSE(content->TitleLabel->get_supportRichText());
    std::vector<std::string> warnings;
    for (const ScriptLogRecord& r : log.Records())
        if (r.type == OrvanEngine::LogType::Warning || r.type == OrvanEngine::LogType::Error)
            warnings.push_back(r.message);
    EXPECT_EQ(warnings, std::vector<std::string>{"Messages: the body of m-long cut to what fits (4000 bytes a text, 64 a label)"});
    Close();
}

// Banners the window's bounds change (10 000 x 1, 1 x 1) are drawn as the bounds allow, with one warning for each
// showing; one within them warns nothing.
TEST_F(MessageWindowWorld, ABannerOutOfTheWindowsBoundsIsDrawnAsTheyAllowAndWarnsOnce)
{
    struct Case
    {
        int32_t width, height;
        bool warns;
    };
    for (const Case c : {Case{10000, 1, true}, Case{1, 1, true}, Case{400, 100, false}})
    {
        const auto message = OrvanEngine::New<RecordingMessage>();
        message->Title = "Wide";
        auto banner = OrvanEngine::New<OrvanEngine::Texture2D>(c.width, c.height);
        message->Banner = banner;
        ScriptLogCapture log;
        EXPECT_NO_THROW(content->Open(nullptr, message)) << c.width << " x " << c.height;
        std::vector<std::string> warnings;
        for (const ScriptLogRecord& r : log.Records())
            if (r.type == OrvanEngine::LogType::Warning)
                warnings.push_back(r.message);
        const std::string expected = "Message window: the banner of 'Wide' is " + std::to_string(c.width) + " x " + std::to_string(c.height) + "; it is drawn ";
        ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u) << c.width << " x " << c.height;
        if (c.warns)
        {
            EXPECT_EQ(warnings[0].rfind(expected, 0), 0u) << warnings[0];
        }
        Close();
        OrvanEngine::Object::Destroy(banner);
    }
}

TEST_F(MessageWindowWorld, AFollowedActionIsReportedAndTheCloseAfterItDismissesNothing)
{
    const auto message = OrvanEngine::New<RecordingMessage>();
    message->Title = "News";
    message->Labels = {"Read", "Later"};
    content->Open(nullptr, message);
    EXPECT_EQ(content->TitleLabel->get_text()->ToUTF8(), "NEWS");
    EXPECT_TRUE(content->SecondButton->get_gameObject()->get_activeSelf());
    content->OnSecondClicked();
    Close();
    EXPECT_EQ(message->Calls, (std::vector<std::string>{"shown", "action 1", "release"}));
    // Each opening starts again: a second one closed by other means is dismissed.
    content->Open(nullptr, message);
    Close();
    EXPECT_EQ(message->Calls.back(), "release");
    EXPECT_EQ(message->Calls[message->Calls.size() - 2], "dismissed");
    EXPECT_THROW(content->Open(nullptr, OrvanEngine::New<OtherMessageParameters>()), std::exception);
}
} // namespace
} // namespace Game::test

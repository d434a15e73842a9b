// The web action client over a recording transport (forms, queries, answers,
// time-outs), its debug panel, and the device error reporter; both again over
// the engine's own download against a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "Game/CoreServices/BuildConfig.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/GUIFacingWorld.h"
#include "Game/Utilities/Web/DeviceReporter.h"
#include "Game/Utilities/Web/WebActionClient.h"
#include "Game/Utilities/Web/WebActionTestPanel.h"
#include "ScriptApi/Cryptography.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Tests/TestDownloads.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using TextList = WebActionClient::TextList;

// A request the test drives by hand. Send just counts, and nothing completes until the test itself
// sets done, error, errorText or text between two frames, so each outcome can be staged at a
// chosen moment.
struct FakeRequest : IWebActionRequest
{
    std::string url;
    bool post = false;
    std::vector<std::pair<std::string, std::string>> fields;
    // Counted rather than flagged, so that a request sent again on a later frame would show up as
    // 2.
    int sends = 0;
    bool done = false;
    bool error = false;
    std::string errorText, text;
    void Send() override { ++sends; }
    bool IsDone() const override { return done; }
    bool IsError() const override { return error; }
    std::string ErrorText() const override { return errorText; }
    std::string Text() const override { return text; }
};

// The client takes its delta time from a plain function pointer, which cannot capture a fixture,
// so the value sits in a global. It is the number of seconds the client sees per frame.
float g_Delta = 0.0f;
float Delta() { return g_Delta; }

// Records both events as plain strings, so that a test can compare a whole sequence with one
// vector.
struct Answers
{
    std::vector<std::string> responses;
    std::vector<std::string> data;
    void OnResponse(Ref<OrvanEngine::String> code) { responses.push_back(code->ToUTF8()); }
    // Flattens one data event to the kind followed by its pairs: kind 4 with keys a, b and values
    // 1, 2 becomes "4 a=1 b=2". The key count drives the loop, so the values list must be at least
    // as long.
    void OnData(int32_t kind, Ref<TextList> keys, Ref<TextList> values)
    {
        std::string t = std::to_string(kind);
        for (int32_t i = 0; i < keys->Count(); ++i)
            t += " " + (*keys)[i]->ToUTF8() + "=" + (*values)[i]->ToUTF8();
        data.push_back(t);
    }
};
// The listeners below are free functions and reach the running fixture through this pointer. It
// must be set before they are added and may be cleared once they are removed.
Answers* g_Answers = nullptr;
void ResponseListener(Ref<OrvanEngine::String> code) { g_Answers->OnResponse(code); }
void DataListener(int32_t kind, Ref<TextList> keys, Ref<TextList> values) { g_Answers->OnData(kind, keys, values); }

// Puts the client on a recording transport, a fixed clock and two recording listeners. All of
// these are static hooks, so whatever SetUp replaces TearDown has to put back, or the next test
// inherits it.
class WebWorld : public GameWorld
{
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        // The lambda keeps a second reference to each request it hands out. The test can therefore
        // finish a request the client is waiting on, and can still inspect it after the client has
        // let go.
        WebActionTransport::Current() = [this](const std::string& url, const WebForm* form) {
            auto r = std::make_shared<FakeRequest>();
            r->url = url;
            // A null form marks a GET, whose fields are already in the address. Otherwise the
            // fields are copied in the form's own order, which the tests compare too.
            r->post = form != nullptr;
            if (form)
                for (const auto& [k, v] : *form)
                    r->fields.emplace_back(k, v);
            requests.push_back(r);
            return r;
        };
        WebActionClient::deltaTimeSource = &Delta;
        WebActionClient::instance() = nullptr;
        // Half a second is exact in binary, so sums over many frames print as round numbers such
        // as 1 and 30.
        g_Delta = 0.5f;
        g_Answers = &answers;
        WebActionClient::responseEvent()->AddListener(OrvanEngine::ScriptAction<Ref<OrvanEngine::String>>(&ResponseListener));
        WebActionClient::dataEvent()->AddListener(OrvanEngine::ScriptAction<int32_t, Ref<TextList>, Ref<TextList>>(&DataListener));
    }
    void TearDown() override
    {
        // A listener is removed by an equal action, built again from the same function pointer; no
        // handle from SetUp is kept.
        WebActionClient::responseEvent()->RemoveListener(OrvanEngine::ScriptAction<Ref<OrvanEngine::String>>(&ResponseListener));
        WebActionClient::dataEvent()->RemoveListener(OrvanEngine::ScriptAction<int32_t, Ref<TextList>, Ref<TextList>>(&DataListener));
        // The client object goes while the game world still exists. A test that sent nothing has
        // no client, hence the check.
        if (WebActionClient::instance() != nullptr)
            OrvanEngine::Object::DestroyImmediate(WebActionClient::instance()->get_gameObject());
        WebActionClient::instance() = nullptr;
        WebActionClient::deltaTimeSource = &OrvanEngine::Time::get_deltaTime;
        // An empty factory means the engine's own download; the loopback tests below set the same
        // value on purpose.
        WebActionTransport::Current() = nullptr;
        g_Answers = nullptr;
        GameWorld::TearDown();
    }
    std::vector<std::shared_ptr<FakeRequest>> requests;
    Answers answers;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Checks the exact field order of three builders: the builder's own fields first, then client and
// platform, which are added to every action here.
TEST_F(WebWorld, BuildersSendTheirFieldsThenTheClientFields)
{
    // With the last argument false the call does nothing at all: no request, and not even a client
    // object is created.
    WebActionClient::SendListAction({"x", "y", "z"}, "hero", false);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(WebActionClient::instance() == nullptr);

    WebActionClient::SendListAction({"x", "y", "z"}, "hero", true);
    ASSERT_EQ(requests.size(), 1u);
    // Set between two sends: the first request still carries an empty client field and the second
    // carries device-7, so the value is read when an action is sent and not when the client is
    // created.
    WebActionClient::instance()->clientFieldA = "device-7";
    WebActionClient::SendFieldAction("hero", "colour", "teal", true);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0]->post);
    EXPECT_EQ(requests[0]->fields, (Fields{{"action", "StoreList"}, {"subject", "hero"}, {"count", "3"}, {"item0", "x"}, {"item1", "y"},
                                           {"item2", "z"}, {"client", ""}, {"platform", "orvan"}}));
    EXPECT_EQ(requests[1]->fields, (Fields{{"action", "StoreField"}, {"subject", "hero"}, {"colour", "teal"}, {"field", "colour"},
                                           {"client", "device-7"}, {"platform", "orvan"}}));
    EXPECT_EQ(WebActionClient::instance()->get_gameObject()->get_name()->ToUTF8(), "WebActionClient");

    // Fields the caller put in come first, followed by the action's own and then the client's. The
    // form is moved in, so it must not be used afterwards.
    WebForm own;
    own.Add("mine", "1");
    WebActionClient::SendFormAction(std::move(own), "hero", true);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2]->fields, (Fields{{"mine", "1"}, {"action", "StoreValue"}, {"raw", "False"}, {"subject", "hero"},
                                           {"client", "device-7"}, {"platform", "orvan"}}));
    // A form of the caller's own that already holds a client key is the dictionary's error.
    WebForm taken;
    // The clash appears when the client adds its own key of the same name: the send throws and
    // does not overwrite the caller's value.
    taken.Add("client", "mine");
    EXPECT_ANY_THROW(WebActionClient::SendFormAction(std::move(taken), "hero", true));
}

TEST_F(WebWorld, GetQueriesListTheFieldsEncodedAndEndWithTheTerminator)
{
    // GetInstance creates the client on demand, so its address can be set before the first send.
    // Nothing connects to this address, since the transport only records.
    WebActionClient::GetInstance()->url = "http://127.0.0.1:9/act";
    WebActionClient::instance()->usePost = false;
    // The value holds the characters that would break a query: = becomes %3D, & becomes %26 and
    // the space %20. The accented letter is two UTF-8 bytes and is escaped byte by byte as %C3%A9.
    WebActionClient::SendValueAction("a=b&c d", "h\xC3\xA9ro", true);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0]->post);
    // Every pair is followed by &, the last one included, so the address ends with it. A server or
    // test that compares addresses must expect that trailing character.
    EXPECT_EQ(requests[0]->url, "http://127.0.0.1:9/act?action=StoreValue&raw=True&subject=h%C3%A9ro&value=a%3Db%26c%20d&client=&platform=orvan&");
    EXPECT_EQ(WebActionClient::lastMessage, "Web action request: " + requests[0]->url);
}

TEST_F(WebWorld, AnswersBecomeLogLinesAndOneEvent)
{
    // Each row gives an answer, its log line and the one event it raises. The MSG row raises its
    // bare prefix while the text goes to the log. In the LIST row the empty entry between the two
    // semicolons is dropped, and the first = splits an entry, so b keeps the value "2=3".
    const struct
    {
        const char* answer;
        const char* log;
        const char* response;  // null: no response event
        const char* data;      // null: no data event
    } cases[] = {
        {"OK", "Action done after 0.5", "OK", nullptr},
        {"MSG:saved twice", "saved twice after 0.5", "MSG:", nullptr},
        {"ERROR 500 inside", "Server error after 0.5", "ERROR", nullptr},
        {"teapot", "Unknown answer: teapot after 0.5", "teapot", nullptr},
        {"LIST:a=1;;b=2=3", "List received after 0.5", nullptr, "4 a=1 b=2=3"},
        {"DATA:key=v", "Data received after 0.5", nullptr, "2 key=v"},
        {"ITEMS:hero=[]", "Items received after 0.5", nullptr, "3 hero=[]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Assigning empties the recorder in place, so g_Answers still points at the same object.
        answers = {};
        ScriptLogCapture log;
        // The second argument is the elapsed time, which the handler appends to the log line as
        // "after 0.5".
        WebActionClient::HandleResponse(c.answer, 0.5f);
        EXPECT_TRUE(log.ExpectMessages({c.log}));
        EXPECT_EQ(answers.responses, c.response ? std::vector<std::string>{c.response} : std::vector<std::string>{});
        EXPECT_EQ(answers.data, c.data ? std::vector<std::string>{c.data} : std::vector<std::string>{});
    }
    // A data entry without its separator ends the handling: nothing logged or raised.
    answers = {};
    ScriptLogCapture log;
    // The entry a=1 is well formed, but b has no =. The throw comes before any log line or event,
    // so listeners do not see half a list.
    EXPECT_ANY_THROW(WebActionClient::HandleResponse("LIST:a=1;b", 0.5f));
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_TRUE(answers.responses.empty() && answers.data.empty());
}

TEST_F(WebWorld, TheRoutineReportsTheAnswerAnErrorOrOneTimeOut)
{
    Ref<WebActionClient> client = WebActionClient::GetInstance();
    // Three sends on one client run side by side, each with its own request and its own clock. The
    // test gives them three different ends.
    WebActionClient::SendBareAction(true);
    WebActionClient::SendBareAction(true);
    WebActionClient::SendBareAction(true);
    ASSERT_EQ(requests.size(), 3u);
    ScriptLogCapture log;
    // The first frame. Each request has been sent exactly once by its end, and none is done yet.
    Frame();
    for (const auto& r : requests)
        EXPECT_EQ(r->sends, 1);
    // Answers the first two between frames, one with a text and one with an error. The second
    // frame finds them, at 2 x 0.5 = 1 second.
    requests[0]->done = true;
    requests[0]->text = "OK";
    requests[1]->done = true;
    requests[1]->error = true;
    requests[1]->errorText = "Connection refused";
    Frame();
    // The error text is built with its own "after 1" and then passes through the normal answer
    // handling as an unknown answer, which appends another. That is why the time appears twice in
    // the log but once in the event.
    EXPECT_TRUE(log.ExpectMessages({"Action done after 1", "Unknown answer: Request error after 1: Connection refused after 1"}));
    EXPECT_EQ(answers.responses, (std::vector<std::string>{"OK", "Request error after 1: Connection refused"}));

    // The third is never answered: 30 s of scaled time give one time-out.
    log.Clear();
    // The third request already has 1 second behind it, so it reaches 30 on the 58th of these
    // frames. The other 42 show that the time-out is not repeated.
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_TRUE(log.ExpectMessages({"Request timed out after 30"}));
    EXPECT_EQ(answers.responses.back(), "TIMEOUT");
}

TEST_F(WebWorld, AnAnswerOverTheLimitIsRefusedAsAnErrorAndNoAnswerIsLoggedWhole)
{
    Ref<WebActionClient> client = WebActionClient::GetInstance();
    WebActionClient::SendBareAction(true);
    WebActionClient::SendBareAction(true);
    ASSERT_EQ(requests.size(), 2u);
    ScriptLogCapture log;
    Frame();
    requests[0]->done = true;
    // One byte more than allowed, the smallest answer that must be refused.
    requests[0]->text = std::string(static_cast<size_t>(WebActionClient::maxAnswerBytes) + 1, 'O');
    // Under the limit but unknown: its first characters only.
    requests[1]->done = true;
    requests[1]->text = std::string(1000, 'x');
    Frame();
    const std::string limit = std::to_string(WebActionClient::maxAnswerBytes);
    // The refusal names both the size received and the limit, and none of the answer itself.
    const std::string refused = "Request error after 1: the answer of " + std::to_string(WebActionClient::maxAnswerBytes + 1) +
                                " bytes is longer than the limit of " + limit;
    // The refused answer and the unknown one both end up as unknown answers, but the second is cut
    // to 160 characters followed by its full size, so that a long page does not fill the log.
    EXPECT_TRUE(log.ExpectMessages({"Unknown answer: " + refused + " after 1", "Unknown answer: " + std::string(160, 'x') + "... (1000 bytes) after 1"}));
    ASSERT_EQ(answers.responses.size(), 2u);
    EXPECT_EQ(answers.responses[0], refused);

    // A setting raises the limit.
    const int64_t before = WebActionClient::maxAnswerBytes;
    WebActionClient::maxAnswerBytes = 1 << 20;
    WebActionClient::SendBareAction(true);
    Frame();
    requests.back()->done = true;
    // 70002 bytes, far below the raised limit of 1048576. The check is that it is not refused as
    // too long; how such a padded OK is classed is left open.
    requests.back()->text = "OK" + std::string(70000, ' ');
    log.Clear();
    Frame();
    WebActionClient::maxAnswerBytes = before;
    EXPECT_EQ(answers.responses.size(), 3u);
    EXPECT_EQ(answers.responses.back().find("longer than the limit"), std::string::npos);
}

TEST_F(WebWorld, ADestroyedClientObjectIsReplacedAtTheNextSend)
{
    // Holding a reference to the first client lets the last line tell the replacement from the
    // destroyed one.
    Ref<WebActionClient> first = WebActionClient::GetInstance();
    OrvanEngine::Object::DestroyImmediate(first->get_gameObject());
    WebActionClient::SendBareAction(true);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(WebActionClient::instance() != nullptr);
    EXPECT_FALSE(WebActionClient::instance() == first);
}

// Frames until the condition holds, at most ten seconds of real time.
template <class F>
bool FramesUntil(F done)
{
    // The condition is tested before each frame and once more after the last, so a result that
    // arrives in the final frame still counts.
    for (int i = 0; i < 10000 && !done(); ++i)
    {
        GameWorld::Frame();
        // The answer arrives in real time, not in frame time. Without the pause the loop could run
        // through its frames before the loopback server has replied.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST_F(WebWorld, TheEnginesDownloadCarriesActionsToALoopbackServerAndBringsTheAnswerBack)
{
    using OrvanEngine::scripttest::TestHttpRequest;
    OrvanEngine::scripttest::EnsureTestDownloads();
    // The reply depends on the method, so the two halves of the test raise different events: a
    // POST gives a data event, a GET gives a response.
    OrvanEngine::scripttest::TestHttpServer server([](const TestHttpRequest& r) {
        return std::pair<int, std::string>(200, r.method == "POST" ? "LIST:a=1;;b=2" : "OK");
    }, 2);
    WebActionTransport::Current() = nullptr;
    // Stops the client's clock. The waits below take an unknown number of frames, and with a
    // running delta they could add up to a time-out.
    g_Delta = 0.0f;
    WebActionClient::GetInstance()->url = server.URL("/act");
    // The items hold a space and an &, which must survive the form encoding without splitting a
    // field.
    WebActionClient::SendListAction({"x y", "z&", "w"}, "hero", true);
    ASSERT_TRUE(FramesUntil([&] { return !answers.data.empty(); }));
    EXPECT_EQ(answers.data, (std::vector<std::string>{"4 a=1 b=2"}));

    WebActionClient::instance()->usePost = false;
    WebActionClient::SendValueAction("a=b&c d", "hero", true);
    ASSERT_TRUE(FramesUntil([&] { return !answers.responses.empty(); }));
    EXPECT_EQ(answers.responses, (std::vector<std::string>{"OK"}));

    // The server records on its own side, so the test waits for both requests before it reads the
    // list by index.
    ASSERT_TRUE(server.WaitForRequests(2));
    const std::vector<TestHttpRequest> got = server.Requests();
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/act");
    // The fields go as a URL-encoded form, escaped as URI data.
    EXPECT_EQ(got[0].body, "action=StoreList&subject=hero&count=3&item0=x%20y&item1=z%26&item2=w&client=&platform=orvan");
    EXPECT_EQ(got[1].method, "GET");
    EXPECT_EQ(got[1].target, "/act?action=StoreValue&raw=True&subject=hero&value=a%3Db%26c%20d&client=&platform=orvan&");
}

// Over the engine's download an answer past the limit is stopped as it arrives: the
// request holds no more than the limit, and the client reports the failure.
TEST_F(WebWorld, TheEnginesDownloadStopsAnAnswerOverTheLimitWhileItArrives)
{
    using OrvanEngine::scripttest::TestHttpRequest;
    OrvanEngine::scripttest::EnsureTestDownloads();
    // Four mebibytes, 4194304 bytes. It is declared before the server because the handler captures
    // it by reference and must not outlive it.
    const std::string huge(size_t(4) << 20, 'O');
    OrvanEngine::scripttest::TestHttpServer server([&](const TestHttpRequest&) { return std::pair<int, std::string>(200, huge); }, 1);
    WebActionTransport::Current() = nullptr;
    g_Delta = 0.0f;
    WebActionClient::GetInstance()->url = server.URL("/act");
    WebActionClient::SendValueAction("v", "hero", true);
    ASSERT_TRUE(FramesUntil([&] { return !answers.responses.empty(); }));
    ASSERT_EQ(answers.responses.size(), 1u);
    // Only the start is compared, as the elapsed time and the download's own wording follow it.
    // The failure output is cut to 200 characters in case the whole answer came through.
    EXPECT_EQ(answers.responses[0].rfind("Request error after ", 0), 0u) << answers.responses[0].substr(0, 200);
    // A run of the body's letter would mean that part of the answer leaked into the error text.
    EXPECT_EQ(answers.responses[0].find("OOOO"), std::string::npos);
    EXPECT_TRUE(answers.data.empty());
    ASSERT_TRUE(WebActionClient::instance()->request);
    // Checks the bytes really held, not just the report: a client that loaded everything and
    // refused it afterwards would pass the lines above and fail here.
    EXPECT_LE(WebActionClient::instance()->request->Size(), WebActionClient::maxAnswerBytes);
}

// The panel's buttons as the engine GUI drew them, "text@x,y,wxh".
std::vector<std::string> PanelButtons()
{
    std::vector<std::string> buttons;
    // Takes the buttons from the draws of one repaint, in drawing order. Positions and sizes are
    // cut to whole numbers so that the texts compare exactly, for example "Send
    // list@20,20,140x25".
    for (const OrvanEngine::scripttest::GUIFacingDraw& d : OrvanEngine::scripttest::GUIFacingRepaint())
        if (d.style == "button")
            buttons.push_back(d.text + "@" + std::to_string(static_cast<int>(d.screen.x)) + "," + std::to_string(static_cast<int>(d.screen.y)) + "," +
                              std::to_string(static_cast<int>(d.screen.width)) + "x" + std::to_string(static_cast<int>(d.screen.height)));
    return buttons;
}

// Draws the panel from an OnGUI of its own.
class PanelGuiDriver : public OrvanEngine::MonoBehaviour
{
public:
    // The panel's drawing is a static call and needs a component whose OnGUI the engine invokes.
    void OnGUI() { WebActionTestPanel::DrawGui(); }
};

Ref<TextList> Texts(std::initializer_list<const char*> items)
{
    Ref<TextList> list = OrvanEngine::New<TextList>();
    for (const char* s : items)
        list->Add(OrvanEngine::String::New(s));
    return list;
}

TEST_F(WebWorld, ThePanelSendsItsActionsAndTakesItsSubjectsRecord)
{
    OrvanEngine::scripttest::InstallGUIFacingWorld();
    // The script image is registered for the whole process, so a second run of this test in the
    // same process must skip it. The exchange returns the old value and sets the flag in one step.
    static bool registered = false;
    if (!std::exchange(registered, true))
        OrvanEngine::RegisterScriptImage("WebPanelTest.dll").Class<PanelGuiDriver>("Test", "PanelGuiDriver").Base<OrvanEngine::MonoBehaviour>().Method("OnGUI", &PanelGuiDriver::OnGUI);
    Ref<OrvanEngine::GameObject> driver = OrvanEngine::New<OrvanEngine::GameObject>("Panel");
    driver->AddComponent(OrvanEngine::TypeOf<PanelGuiDriver>());
    // The record is static and is changed below, so a copy is kept and put back at the end.
    const WebActionTestRecord kept = WebActionTestPanel::testRecord;
    const std::vector<std::string> buttons = PanelButtons();
    ASSERT_EQ(buttons.size(), 6u);
    // The first button at y 20 and the sixth at y 220 fit a step of 40, which puts the second at y
    // 60 to 85. The pointer events further down rely on that.
    EXPECT_EQ(buttons[0], "Send list@20,20,140x25");
    EXPECT_EQ(buttons[5], "Ping@20,220,140x25");
    // Drawing alone must not send anything; a button has to be pressed.
    EXPECT_TRUE(requests.empty());

    WebActionTestPanel::Subscribe();
    ScriptLogCapture log;
    // Another subject: the keys are logged, the record stays.
    WebActionClient::HandleResponse("DATA:someone=[{\"name\":\"X\",\"number\":1,\"amount\":2,\"note\":\"n\"}]", 0.0f);
    EXPECT_EQ(MessagesWith(log, "Answer key: someone").size(), 1u);
    EXPECT_EQ(WebActionTestPanel::testRecord.number, 99);

    // The panel's own subject: the record is replaced, and the new values are then what "Send
    // record" posts.
    WebActionClient::HandleResponse("DATA:panel-probe=[{\"name\":\"New\",\"number\":7,\"amount\":1.5,\"note\":\"fresh\"}]", 0.0f);
    EXPECT_EQ(WebActionTestPanel::testRecord.name, "New");
    EXPECT_EQ(MessagesWith(log, "Record: name New, number 7, amount 1.5, note fresh\\n").size(), 1u);
    // A press and a release on "Send record".
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseDown, OrvanEngine::Vector2(30, 70));
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseUp, OrvanEngine::Vector2(30, 70));
    EXPECT_TRUE(OrvanEngine::scripttest::GUIFacingLastUsed());
    ASSERT_EQ(requests.size(), 1u);
    // The value is the fourth field, after action, raw and subject. It holds the record just
    // received, written back as the same JSON.
    EXPECT_EQ(requests[0]->fields[3], (std::pair<std::string, std::string>{"value", "{\"name\":\"New\",\"number\":7,\"amount\":1.5,\"note\":\"fresh\"}"}));

    log.Clear();
    // Calls the listener directly to check the text it builds from a list. In the next call the
    // values are one short, and it must throw rather than pair a key with nothing.
    WebActionTestPanel::OnData(4, Texts({"a", "b"}), Texts({"1", "2"}));
    EXPECT_EQ(MessagesWith(log, "List answer:\\nkey a value 1\\nkey b value 2\\n").size(), 1u);
    EXPECT_ANY_THROW(WebActionTestPanel::OnData(4, Texts({"a", "b"}), Texts({"1"})));

    WebActionTestPanel::Unsubscribe();
    // Unsubscribed, the panel hears no later answer.
    log.Clear();
    WebActionClient::HandleResponse("DATA:someone=v", 0.0f);
    EXPECT_TRUE(MessagesWith(log, "Answer key").empty());
    WebActionTestPanel::testRecord = kept;
    OrvanEngine::Object::DestroyImmediate(driver);
}

// Device reports.
struct FakePost : IReportPost
{
    std::string error;
    // Done from the start, so the reporter's routine does not have to wait. It runs through all
    // recipients inside the call that started it, and the tests can read the sent list without
    // running a frame.
    bool IsDone() const override { return true; }
    std::string ErrorText() const override { return error; }
    Ref<OrvanEngine::ScriptObject> GetYield() override { return nullptr; }
};
struct SentReport
{
    std::string url;
    Fields fields;
    // Name and value joined as "name: value", the way the header would appear in a request.
    std::string header;
};
bool WebToolsOutsideTheEditor() { return false; }
bool Editor() { return true; }
// Replaces the machine's real details with two fixed lines, so that the report body can be
// compared on any computer.
DeviceReporter::DeviceLines TwoDeviceLines() { return {{"Operating system: ", "TestOS 1"}, {"Graphics multithreaded: ", "True"}}; }

// Records every post the reporter makes, outside the editor and with a credential in the
// environment. These settings are static or belong to the process, so TearDown undoes each one.
class ReporterWorld : public GameWorld
{
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        ReportTransport::Current() = [this](const std::string& url, const WebForm& form, const std::string& name, const std::string& value) {
            SentReport r{url, {}, name + ": " + value};
            for (const auto& [k, v] : form)
                r.fields.emplace_back(k, v);
            sent.push_back(r);
            auto post = std::make_shared<FakePost>();
            // The post has already been added to the list, so a size of 1 means the first
            // recipient.
            if (failFirst && sent.size() == 1)
                post->error = "Could not resolve host";
            return post;
        };
        DeviceReporter::isEditor = &WebToolsOutsideTheEditor;
        DeviceReporter::deviceLines = &TwoDeviceLines;
        setenv(DeviceReportSettings::kCredentialVariable, "api:s3cret", 1);
        go = OrvanEngine::New<OrvanEngine::GameObject>("Reporter");
        reporter = go->AddComponent<DeviceReporter>();
    }
    void TearDown() override
    {
        // Destroying the object takes the reporter and any hook on it along while the recording
        // transport is still in place.
        OrvanEngine::Object::DestroyImmediate(go);
        unsetenv(DeviceReportSettings::kCredentialVariable);
        // Null makes the reporter ask the engine whether it runs in the editor. The device lines
        // have no such fallback and need a real function again.
        DeviceReporter::isEditor = nullptr;
        DeviceReporter::deviceLines = &DeviceReporter::EngineDeviceLines;
        ReportTransport::Current() = nullptr;
        BuildConfig::SuppressReports = false;
        GameWorld::TearDown();
    }
    void Log(const char* message, int32_t type) { reporter->HandleLog(OrvanEngine::String::New(message), OrvanEngine::String::New("at Here()"), type); }
    Ref<OrvanEngine::GameObject> go;
    Ref<DeviceReporter> reporter;
    std::vector<SentReport> sent;
    bool failFirst = false;
};

TEST_F(ReporterWorld, ErrorsAndWarningsAreReportedTwiceUntilReset)
{
    // No build info is registered here, so the build id falls back to its prefix and the unknown
    // marker, "runknown".
    const std::string prefix = std::string(BuildConfig::TitleText) + " - " + BuildConfig::VersionText + " - runknown";
    const struct
    {
        int32_t type;
        const char* title;  // null: not reported
    } cases[] = {{0, " - Error"}, {1, " - Error"}, {4, " - Error"}, {2, " - Warning"}, {3, nullptr}, {7, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        sent.clear();
        // Four of these types are reportable and the limit is two, so without a reset the later
        // rows would send nothing.
        reporter->ResetCount();
        Log("broken", c.type);
        // One report makes three posts, one per recipient.
        ASSERT_EQ(sent.size(), c.title ? 3u : 0u);
        if (c.title)
        {
            // The fields are in the order from, to, subject, text, so index 2 is the subject and
            // index 1 the recipient.
            EXPECT_EQ(sent[0].fields[2].second, prefix + c.title);
            EXPECT_EQ(sent[2].fields[1].second, DeviceReportSettings::recipients[2]);
        }
    }
    sent.clear();
    reporter->ResetCount();
    // A filtered message is dropped before it is counted and leaves both reports available.
    Log("filtered [no-report] line", 0);
    EXPECT_EQ(reporter->reportCount, 0);
    Log("one", 0);
    Log("two", 0);
    Log("three", 0);
    // Two reports of three posts each. The third message meets the limit and adds nothing.
    EXPECT_EQ(sent.size(), 6u);
    EXPECT_EQ(reporter->reportCount, 2);
    reporter->ResetCount();
    Log("four", 2);
    EXPECT_EQ(sent.size(), 9u);

    BuildConfig::SuppressReports = true;
    // Resets the count so that it cannot be what stops the next two messages. The switch stops
    // "five", which is not counted, and the editor check alone stops "six". The total stays at 6 +
    // 3 = 9.
    reporter->ResetCount();
    Log("five", 0);
    BuildConfig::SuppressReports = false;
    DeviceReporter::isEditor = &Editor;
    Log("six", 0);
    EXPECT_EQ(sent.size(), 9u);
}

TEST_F(ReporterWorld, AReportPostsItsFormWithBasicAuthenticationToEachRecipient)
{
    failFirst = true;
    ScriptLogCapture log;
    Log("broken", 0);
    ASSERT_EQ(sent.size(), 3u);
    // The second post is examined, as it also shows that the routine went on after the first one
    // failed.
    const SentReport& r = sent[1];
    EXPECT_EQ(r.url, DeviceReportSettings::endpointUrl);
    EXPECT_EQ(r.header, "Authorization: Basic " + OrvanEngine::Base64Encode(std::vector<uint8_t>{'a', 'p', 'i', ':', 's', '3', 'c', 'r', 'e', 't'}));
    ASSERT_EQ(r.fields.size(), 4u);
    EXPECT_EQ(r.fields[0], (std::pair<std::string, std::string>{"from", DeviceReportSettings::firstFieldValue}));
    EXPECT_EQ(r.fields[1].second, DeviceReportSettings::recipients[1]);
    const std::string& body = r.fields[3].second;
    // The message and its stack trace come first, then the divider, the version with the build id,
    // and the labelled lines.
    EXPECT_EQ(body.rfind("broken\nat Here()\n\n----\nBuild 1.0 - runknown\nBuild kind: ", 0), 0u) << body;
    // No server settings service: the server line is empty.
    EXPECT_NE(body.find("\nServer: \nOperating system: TestOS 1\nGraphics multithreaded: True"), std::string::npos) << body;
    // Lines are separated by breaks, not ended by them, so the body must not finish with one.
    EXPECT_NE(body.back(), '\n');
    // The failed first post is logged; the other recipients still get theirs.
    EXPECT_TRUE(log.ExpectMessages({"Device report not sent: Could not resolve host"}));

    // The test report: first recipient only, whatever the count, switch or editor.
    sent.clear();
    failFirst = false;
    // Each of these three settings would stop a logged error by itself. The test report does not
    // pass those checks and must still go out.
    reporter->reportCount = 2;
    BuildConfig::SuppressReports = true;
    DeviceReporter::isEditor = &Editor;
    reporter->SendTestReport();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fields[1].second, DeviceReportSettings::recipients[0]);
    EXPECT_EQ(sent[0].fields[2].second, DeviceReporter::Subject(" - Test report"));
    EXPECT_EQ(sent[0].fields[3].second.rfind("This is a test report.\n\n----\n", 0), 0u);
}

TEST_F(ReporterWorld, TheEnginesDownloadPostsEachRecipientsFormWithItsAuthorization)
{
    using OrvanEngine::scripttest::TestHttpRequest;
    OrvanEngine::scripttest::EnsureTestDownloads();
    OrvanEngine::scripttest::TestHttpServer server([](const TestHttpRequest& r) {
        // Refuses just the second recipient, recognised by its field in the body, so that one
        // failure lies between two successes.
        return std::pair<int, std::string>(r.body.find("&to=qa-") != std::string::npos ? 500 : 200, "ok");
    }, 3);
    // The endpoint is read from the environment for each post, so setting it here is enough
    // although the reporter already exists.
    setenv(DeviceReportSettings::kEndpointVariable, server.URL("/send").c_str(), 1);
    ReportTransport::Current() = nullptr;
    ScriptLogCapture log;
    Log("broken", 0);
    // The routine posts to one recipient after the other, a frame at least apart.
    ASSERT_TRUE(FramesUntil([&] { return server.Requests().size() >= 3 && !MessagesWith(log, "Device report not sent").empty(); }));
    const std::vector<TestHttpRequest> got = server.Requests();
    const std::string auth = "Basic " + OrvanEngine::Base64Encode(std::vector<uint8_t>{'a', 'p', 'i', ':', 's', '3', 'c', 'r', 'e', 't'});
    // The recipients as they look in the posted body, where @ is escaped as %40.
    const char* recipients[] = {"dev-reports%40orvan.example", "qa-reports%40orvan.example", "lead%40orvan.example"};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].method, "POST");
        EXPECT_EQ(got[i].target, "/send");
        ASSERT_TRUE(got[i].Header("Authorization"));
        EXPECT_EQ(*got[i].Header("Authorization"), auth);
        // This form is encoded by the engine: spaces become + and the hex digits are lower case,
        // while the action client writes %20 and upper case. The expected texts of the two are not
        // interchangeable.
        EXPECT_EQ(got[i].body.rfind("from=Orvan+device+reports+%3creports%40orvan.example%3e&to=" + std::string(recipients[i]) + "&subject=", 0), 0u)
            << got[i].body;
        EXPECT_NE(got[i].body.find("&text=broken%0aat+Here()"), std::string::npos) << got[i].body;
    }
    // The refused second post is logged at the plain level; the third still went.
    const std::vector<std::string> failures = MessagesWith(log, "Device report not sent");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("500"), std::string::npos) << failures[0];
    unsetenv(DeviceReportSettings::kEndpointVariable);
}

TEST_F(ReporterWorld, TheHookHandsLoggedErrorsToTheReporterOnlyWhileEnabled)
{
    // The recording transport is still installed, so this address is not contacted. It shows that
    // the variable takes the place of the built-in endpoint.
    setenv(DeviceReportSettings::kEndpointVariable, "http://127.0.0.1:9/reports", 1);
    Ref<DeviceReportHook> hook = go->AddComponent<DeviceReportHook>();
    // What the engine's log hands every main-thread message to.
    auto engineLog = [](const char* text, OrvanEngine::LogType type) {
        OrvanEngine::Application::CallLogCallback(OrvanEngine::String::New(text), OrvanEngine::String::New("at Here()"), type, true);
    };
    engineLog("hooked", OrvanEngine::LogType::Error);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].url, "http://127.0.0.1:9/reports");
    EXPECT_EQ(sent[0].fields[3].second.rfind("hooked\n", 0), 0u);
    // Its own failure line is a plain log line, never a report.
    engineLog("Device report not sent: 500", OrvanEngine::LogType::Log);
    EXPECT_EQ(sent.size(), 3u);
    hook->set_enabled(false);
    engineLog("unhooked", OrvanEngine::LogType::Error);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(reporter->reportCount, 1);
    // A reporter removed under an enabled hook is simply not there.
    hook->set_enabled(true);
    // An exception is reportable and the count is still 1, so the missing component is what stops
    // the next message. The hook must cope with finding no reporter.
    OrvanEngine::Object::DestroyImmediate(reporter);
    engineLog("no reporter", OrvanEngine::LogType::Exception);
    EXPECT_EQ(sent.size(), 3u);
    unsetenv(DeviceReportSettings::kEndpointVariable);
}
} // namespace
} // namespace Game::test

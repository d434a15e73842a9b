/*
 * Reads the run settings from text resources and reports the steps of a run over TCP. The
 * constructor collects the endpoints, ResolveConnection pings them until one accepts, and the
 * sender it returns then acts as a test listener that turns each step into a ReportMessage. Send
 * is the one place that opens a connection, and its disabled flag decides whether later messages
 * are tried at all. Outside the editor, GetScene also supplies the list of scenes to run.
 */
#include "Game/Utilities/Testing/TestRunSettings.h"
#include "Game/Utilities/Testing/TestClock.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SceneManager.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using OrvanEngine::Ref;

namespace
{
// Empty lines are left out, so a trailing line break adds no entry and scene indexes count filled
// lines only.
std::vector<std::string> NonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::string& line : Split(text, '\n'))
        if (!line.empty())
            lines.push_back(std::move(line));
    return lines;
}

[[noreturn]] void ThrowPlain(const std::string& message)
{
    OrvanEngine::ThrowScriptException(OrvanEngine::NewExceptionObject(OrvanEngine::GetCoreScriptClass(OrvanEngine::kCoreException), message));
}
} // namespace

std::string TestEndpoint::Text() const { return OrvanEngine::IPv4AddressText(address) + TestRunSettings::kEndpointSeparator + std::to_string(port); }

const char* ReportMessageKindName(ReportMessageKind kind)
{
    switch (kind)
    {
    case ReportMessageKind::Ping: return "Ping";
    case ReportMessageKind::RunBegin: return "RunBegin";
    case ReportMessageKind::RunEnd: return "RunEnd";
    case ReportMessageKind::TestBegin: return "TestBegin";
    case ReportMessageKind::TestEnd: return "TestEnd";
    case ReportMessageKind::SceneListDone: return "SceneListDone";
    }
    return "";
}

// Reads the active scene at the moment of the call, so the message tells where the game stood when
// it was made.
ReportMessage MakeReportMessage(ReportMessageKind kind)
{
    ReportMessage m;
    m.kind = kind;
    m.sceneCount = OrvanEngine::SceneManagement::SceneManager::get_sceneCount();
    const OrvanEngine::SceneManagement::Scene scene = OrvanEngine::SceneManagement::SceneManager::GetActiveScene();
    m.sceneBuildIndex = scene.get_buildIndex();
    m.sceneName = OrvanEngine::ToUTF8(scene.get_name());
    return m;
}

ReportMessage MakeTestBeginMessage(TestCaseResult& result)
{
    ReportMessage m = MakeReportMessage(ReportMessageKind::TestBegin);
    m.testFullName = result.GetFullName();
    m.testTimeLimit = Deref(result.test).timeLimit;
    return m;
}

ReportMessage MakeTestEndMessage(TestCaseResult& result)
{
    ReportMessage m = MakeReportMessage(ReportMessageKind::TestEnd);
    m.testFullName = result.GetFullName();
    // An empty test reference gives a limit of 0 instead of being dereferenced.
    m.testTimeLimit = result.test ? result.test->timeLimit : 0.0f;
    m.result = SnapshotOf(result);
    return m;
}

// Opens a new connection for each message and closes it after writing. True means the bytes were
// written; no answer is read. A socket error sets disabled, and later calls then return false at
// once, so a lost receiver does not hold up each further step.
bool TestResultSender::Send(ReportMessage message)
{
    if (disabled)
        return false;
    OrvanEngine::TcpClient client;
    try
    {
        client.BeginConnect(host, port);
        // A wait that runs out leaves disabled unset, so the next message tries again.
        if (!client.WaitForConnect(connectWaitMilliseconds))
            return false;
        try
        {
            client.EndConnect();
        }
        catch (const OrvanEngine::SocketException&)
        {
            // A failed connection attempt ends sending without a log entry, unlike the socket
            // errors caught below.
            disabled = true;
            return false;
        }
        std::ostringstream bytes;
        ReportMessageCodec::WriteTo(bytes, message);
        const std::string data = bytes.str();
        client.Write(data.data(), data.size());
        client.Close();
        OrvanEngine::Debug::Log(std::string(kSentText) + ReportMessageKindName(message.kind));
        return true;
    }
    catch (const OrvanEngine::SocketException& e)
    {
        OrvanEngine::Debug::LogException(e);
        disabled = true;
        return false;
    }
}

bool TestResultSender::SendPing()
{
    const bool sent = Send(MakeReportMessage(ReportMessageKind::Ping));
    // Clears what a failed Send has set; otherwise one refused ping would make this sender fail in
    // all later rounds of ResolveConnection without trying.
    disabled = false;
    return sent;
}

void TestResultSender::OnRunBegin(const std::string&, const std::vector<Ref<SceneTestCase>>&) { Send(MakeReportMessage(ReportMessageKind::RunBegin)); }
void TestResultSender::OnRunEnd(const std::vector<TestResultPtr>&) { Send(MakeReportMessage(ReportMessageKind::RunEnd)); }
void TestResultSender::OnSceneListDone() { Send(MakeReportMessage(ReportMessageKind::SceneListDone)); }
void TestResultSender::OnTestBegin(const TestResultPtr& result) { Send(MakeTestBeginMessage(Deref(result))); }
void TestResultSender::OnTestEnd(const TestResultPtr& result) { Send(MakeTestEndMessage(Deref(result))); }
// An aborted run is sent as RunEnd, so the receiver gets the same closing message either way.
void TestResultSender::OnRunAborted(const std::vector<TestNodeRef>&) { Send(MakeReportMessage(ReportMessageKind::RunEnd)); }

TestRunSettings::TestRunSettings()
{
    // The presence of the resource is enough; its text is not looked at. This comes before the
    // editor check, so it counts in the editor too.
    if (TextOfResource(kBatchResource))
        batchMode = true;
    if (TestClock::isEditor())
        return;
    const std::optional<std::string> network = TextOfResource(kNetworkResource);
    if (!network)
        return;
    reportOverNetwork = true;
    endpoints.clear();
    for (const std::string& line : NonEmptyLines(*network))
    {
        // A line is an address, a colon and a port. One bad line throws out of the constructor.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            ThrowPlain(line);
        TestEndpoint e;
        if (!OrvanEngine::ParseIPv4Address(line.substr(0, colon), e.address))
            ThrowFormat("An invalid IP address was specified.");
        e.port = ParseInt32(line.substr(colon + 1));
        endpoints.push_back(e);
    }
}

// Loads by the name without its extension: "list.txt" is looked up as "list". A missing resource
// gives nullopt, which differs from one with empty text.
std::optional<std::string> TestRunSettings::TextOfResource(const std::string& name)
{
    const size_t dot = name.rfind('.');
    Ref<OrvanEngine::TextAsset> text = OrvanEngine::Resources::Load<OrvanEngine::TextAsset>(dot == std::string::npos ? name : name.substr(0, dot));
    if (!text)
        return std::nullopt;
    return OrvanEngine::ToUTF8(text->get_text());
}

// With three scenes, indexes 0 to 2 give a scene and 3 gives nullopt, so a caller can count up
// until none comes back. A missing list throws instead, and in the editor the list counts as
// missing.
std::optional<std::string> TestRunSettings::GetScene(int32_t index)
{
    const std::optional<std::string> list = TestClock::isEditor() ? std::nullopt : TextOfResource(kSceneListResource);
    if (!list)
        ThrowNullReference();
    const std::vector<std::string> scenes = NonEmptyLines(*list);
    if (index < 0 || static_cast<size_t>(index) >= scenes.size())
        return std::nullopt;
    return scenes[static_cast<size_t>(index)];
}

// Blocks the calling thread. Endpoints are tried in list order, and the first to take a ping wins.
// The time is checked only between rounds, so the last round may end after resolveSeconds. Both
// ways out without a sender clear reportOverNetwork.
std::shared_ptr<TestResultSender> TestRunSettings::ResolveConnection()
{
    std::vector<std::shared_ptr<TestResultSender>> senders;
    for (const TestEndpoint& e : endpoints)
        senders.push_back(std::make_shared<TestResultSender>(OrvanEngine::IPv4AddressText(e.address), e.port));
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < resolveSeconds)
    {
        try
        {
            for (const std::shared_ptr<TestResultSender>& s : senders)
                if (s->SendPing())
                    return s;
        }
        catch (const std::exception& e)
        {
            // Send handles socket errors itself, so another kind of failure arrives here, and the
            // search ends without a further round.
            OrvanEngine::Debug::LogException(e);
            reportOverNetwork = false;
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::vector<std::string> texts;
    for (const TestEndpoint& e : endpoints)
        texts.push_back(e.Text());
    OrvanEngine::Debug::LogError(std::string(kNoReceiverText) + Join(texts, ", "));
    reportOverNetwork = false;
    return nullptr;
}

// Prefers addresses of interfaces that are up; if there are none, it returns those of all accepted
// interfaces in the order found, which may be an empty list.
std::vector<std::string> TestRunSettings::LocalAddressesOf(bool networkAvailable, const std::vector<OrvanEngine::NetworkInterfaceInfo>& interfaces)
{
    if (!networkAvailable)
        return {"127.0.0.1"};
    std::vector<uint32_t> all, up;
    for (const OrvanEngine::NetworkInterfaceInfo& i : interfaces)
    {
        if (i.type != 6 && i.type != 71)
            continue;
        for (uint32_t a : i.ipv4Addresses)
        {
            all.push_back(a);
            if (i.operationalStatus == 1)
                up.push_back(a);
        }
    }
    std::vector<std::string> texts;
    // Read as signed, an address starting with 10 is positive and comes before one starting with
    // 192, which is negative.
    if (!up.empty())
    {
        // By the address read big-endian as a signed 32-bit number, greatest first.
        std::stable_sort(up.begin(), up.end(), [](uint32_t a, uint32_t b) { return static_cast<int32_t>(a) > static_cast<int32_t>(b); });
        for (uint32_t a : up)
            texts.push_back(OrvanEngine::IPv4AddressText(a));
        return texts;
    }
    for (uint32_t a : all)
        texts.push_back(OrvanEngine::IPv4AddressText(a));
    return texts;
}

std::vector<std::string> TestRunSettings::GetLocalAddresses() { return LocalAddressesOf(OrvanEngine::GetIsNetworkAvailable(), OrvanEngine::GetAllNetworkInterfaces()); }
} // namespace Game

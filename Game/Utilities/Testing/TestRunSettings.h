#pragma once
// The run settings of the in-scene tests, read from text resources of the build
// (batch marker, network configuration, scene list), and the listener that
// sends each step of a run to a result receiver: one TCP connection a message.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Utilities/Testing/ReportMessageCodec.h"
#include "Game/Utilities/Testing/TestResults.h"
#include "Platform/ScriptRuntime/ScriptSockets.h"

namespace Game
{
struct TestEndpoint
{
    uint32_t address = 0; // host order
    int32_t port = 0;
    std::string Text() const;
};

// Messages with their header filled from the scenes at the time of the call.
ReportMessage MakeReportMessage(ReportMessageKind kind);
ReportMessage MakeTestBeginMessage(TestCaseResult& result);
ReportMessage MakeTestEndMessage(TestCaseResult& result);
const char* ReportMessageKindName(ReportMessageKind kind);

class TestResultSender final : public ITestListener
{
public:
    TestResultSender(std::string host, int32_t port) : host(std::move(host)), port(port) {}

    int32_t connectWaitMilliseconds = 5000;
    std::string host;
    int32_t port = 0;
    bool disabled = false;

    static constexpr const char* kSentText = "Test report sent: ";

    bool Send(ReportMessage message);
    bool SendPing();

    void OnRunBegin(const std::string& platform, const std::vector<OrvanEngine::Ref<SceneTestCase>>& tests) override;
    void OnRunEnd(const std::vector<TestResultPtr>& results) override;
    void OnSceneListDone() override;
    void OnTestBegin(const TestResultPtr& result) override;
    void OnTestEnd(const TestResultPtr& result) override;
    void OnRunAborted(const std::vector<TestNodeRef>& openGroups) override;
};

class TestRunSettings
{
public:
    TestRunSettings();

    std::vector<TestEndpoint> endpoints;
    bool batchMode = false;
    bool reportOverNetwork = false;

    static constexpr const char* kNetworkResource = "Testing/TestNetwork.txt";
    static constexpr const char* kBatchResource = "Testing/TestBatchRun.txt";
    static constexpr const char* kSceneListResource = "Testing/TestScenes.txt";
    static constexpr const char* kUnusedResource = "Testing/TestListener.txt";
    static constexpr const char* kNoReceiverText = "No test result receiver answered at ";
    static constexpr const char* kEndpointSeparator = ":";
    // How long ResolveConnection keeps trying (a setting tests shorten).
    static inline double resolveSeconds = 30.0;

    bool GetBatchMode() const { return batchMode; }
    void SetBatchMode(bool v) { batchMode = v; }
    bool GetReportOverNetwork() const { return reportOverNetwork; }
    void SetReportOverNetwork(bool v) { reportOverNetwork = v; }

    static std::optional<std::string> TextOfResource(const std::string& name);
    // The scene list's entry at the index; none past its end. Without the list
    // resource (or inside the editor) the null-reference error.
    static std::optional<std::string> GetScene(int32_t index);
    std::shared_ptr<TestResultSender> ResolveConnection();
    // IPv4 addresses of the Ethernet and Wi-Fi interfaces, those up first and greatest first.
    static std::vector<std::string> GetLocalAddresses();
    static std::vector<std::string> LocalAddressesOf(bool networkAvailable, const std::vector<OrvanEngine::NetworkInterfaceInfo>& interfaces);
};
} // namespace Game

#pragma once
// Turns a logged error or warning into a report with a description of the
// build and the device, posted as a form to a report endpoint once per
// recipient. HandleLog has the shape of the engine's log callback; the reporter
// does not register it itself: a DeviceReportHook beside it does, while enabled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Utilities/Web/WebActionClient.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
// A report post in flight.
class IReportPost
{
public:
    virtual ~IReportPost() = default;
    virtual bool IsDone() const = 0;
    virtual std::string ErrorText() const = 0;
    // What the routine yields while it waits.
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> GetYield() = 0;
};

struct ReportTransport
{
    using Factory = std::function<std::shared_ptr<IReportPost>(const std::string& url, const WebForm& form,
                                                               const std::string& headerName, const std::string& headerValue)>;
    // An empty factory means the engine's download.
    static Factory& Current();
};

struct DeviceReportSettings
{
    static inline std::vector<std::string> recipients = {"dev-reports@orvan.example", "qa-reports@orvan.example", "lead@orvan.example"};
    static inline std::string filterText = "[no-report]";
    static inline std::string errorTitle = " - Error";
    static inline std::string warningTitle = " - Warning";
    static inline std::string testTitle = " - Test report";
    static inline std::string testBody = "This is a test report.";
    static inline std::string endpointUrl = "https://reports.orvan.example/send";
    // A build's environment may name another endpoint (a test receiver).
    static constexpr const char* kEndpointVariable = "ORVAN_REPORT_ENDPOINT";
    static std::string Endpoint();
    static inline std::string fieldNames[4] = {"from", "to", "subject", "text"};
    static inline std::string firstFieldValue = "Orvan device reports <reports@orvan.example>";
    static inline std::string authorizationHeader = "Authorization";
    static inline std::string schemePrefix = "Basic ";
    // The credential is a setting of the build's environment, never a text of the code.
    static constexpr const char* kCredentialVariable = "ORVAN_REPORT_CREDENTIAL";
    static inline std::string separator = " - ";
    static inline std::string lineBreak = "\n";
    static inline std::string openingTexts[2] = {"\n\n----\n", "Build "};
    static inline std::string failurePrefix = "Device report not sent: ";
    static std::string Credential();
};

class DeviceReporter : public OrvanEngine::MonoBehaviour
{
public:
    int32_t reportCount = 0;

    // Read where the engine would ask (tests put their own in place).
    static inline bool (*isEditor)() = nullptr;

    void HandleLog(const OrvanEngine::Ref<OrvanEngine::String>& message, const OrvanEngine::Ref<OrvanEngine::String>& stackTrace, int32_t type);
    void SendTestReport();
    void ResetCount() { reportCount = 0; }
    static bool IsReportable(const std::string& message);
    OrvanEngine::Enumerator SendReport(std::vector<std::string> recipients, std::string subject, std::string body);
    void Start() {}

    using DeviceLines = std::vector<std::pair<std::string, std::string>>;
    // The labelled device lines: the engine's device information unless a test puts its own.
    static DeviceLines EngineDeviceLines();
    static inline DeviceLines (*deviceLines)() = &EngineDeviceLines;

    static std::string Subject(const std::string& title);
    // The body's build and device part, appended to the report's own text.
    static std::string DeviceDescription();
};

// Hands the engine's main-thread log messages to the reporter on its own object
// while enabled. The reporter is looked up for each message: it may be gone.
class DeviceReportHook : public OrvanEngine::MonoBehaviour
{
public:
    void OnEnable();
    void OnDisable();
    void OnLogMessage(OrvanEngine::Ref<OrvanEngine::String> message, OrvanEngine::Ref<OrvanEngine::String> stackTrace, OrvanEngine::LogType type);
};

void RegisterDeviceReporterClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

/*
 * Turns logged errors and warnings into reports posted to a list of recipients. While the hook is
 * enabled it passes each log message to the reporter on its own game object. HandleLog decides
 * whether the message qualifies and starts a coroutine, which builds the body once and then posts
 * one form after another. Posts go through the replaceable factory if one is set, otherwise
 * through the engine's download. The factory, the editor check and the source of the device lines
 * are static, and the endpoint and credential come from the environment, so all reporters share
 * them.
 */
#include "Game/Utilities/Web/DeviceReporter.h"

#include <cstdlib>

#include "Game/Base/Text.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/CoreServices/BuildInfo.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ServerRequest.h"
#include "ScriptApi/Cryptography.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/TypedLookups.h"
#include "ScriptApi/WWW.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::String;

namespace
{
// A post over the engine's download. It is created complete and has no separate send step, so the
// caller just polls IsDone and reads the error afterwards.
class DownloadPost final : public IReportPost
{
public:
    DownloadPost(const std::string& url, const WebForm& fields, const std::string& headerName, const std::string& headerValue)
    {
        Ref<OrvanEngine::WWWForm> form = OrvanEngine::New<OrvanEngine::WWWForm>();
        for (const auto& [key, value] : fields)
            form->AddField(String::New(key), String::New(value));
        // The form's own headers are extended rather than replaced, because they describe how its
        // data is encoded.
        Ref<OrvanEngine::StringDictionary> headers = form->get_headers();
        headers->set_Item(String::New(headerName), String::New(headerValue));
        m_Download = OrvanEngine::New<OrvanEngine::WWW>(String::New(url), form->get_data(), headers);
    }
    // The routine holds the post for one pass of its loop, so the download is released before the
    // next recipient's begins.
    ~DownloadPost() override { m_Download->Dispose(); }
    bool IsDone() const override { return m_Download->get_isDone(); }
    std::string ErrorText() const override { return OrvanEngine::ToUTF8(m_Download->get_error()); }
    // Handing the download itself to the coroutine lets the engine resume the routine when the
    // transfer is over.
    Ref<OrvanEngine::ScriptObject> GetYield() override { return m_Download; }

private:
    Ref<OrvanEngine::WWW> m_Download;
};

// Gives the short revision when the build info holds one as a string. With no build info, or a
// revision that is missing or of another type, it gives the prefix and the unknown marker, so a
// subject has an id in either case.
std::string ShortBuildId()
{
    const Core::BuildInfo* info = Core::ServiceRegistry::get_BuildInfo();
    if (info)
    {
        const JsonValue* revision = info->get_Values().TryGet(Core::BuildInfo::kRevisionKey);
        if (revision && revision->IsString())
            return info->GetShortRevision();
    }
    return std::string(Core::BuildInfo::kRevisionPrefix) + Core::BuildInfo::kUnknownRevision;
}

std::string ServerText()
{
    // Without a server service the text is empty, and the report keeps its "Server: " label with
    // nothing after it.
    const std::shared_ptr<IServerServices>& services = ServerServices::Current();
    return services ? services->GetBaseUrl() : std::string();
}

const char* DeviceTypeName(OrvanEngine::DeviceType type)
{
    switch (type)
    {
    case OrvanEngine::DeviceType::Handheld: return "Handheld";
    case OrvanEngine::DeviceType::Console: return "Console";
    case OrvanEngine::DeviceType::Desktop: return "Desktop";
    default: return "Unknown";
    }
}
} // namespace

ReportTransport::Factory& ReportTransport::Current()
{
    // One factory for the whole program, empty until someone assigns it through the returned
    // reference.
    static Factory factory;
    return factory;
}

std::string DeviceReportSettings::Credential()
{
    const char* value = std::getenv(kCredentialVariable);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    return value ? value : "";
}

std::string DeviceReportSettings::Endpoint()
{
    const char* value = std::getenv(kEndpointVariable);
    // A variable that is set but empty counts as unset, so the built-in endpoint is used.
    return value && *value ? value : endpointUrl;
}

bool DeviceReporter::IsReportable(const std::string& message) { return !Contains(message, DeviceReportSettings::filterText); }

std::string DeviceReporter::Subject(const std::string& title)
{
    const std::string& sep = DeviceReportSettings::separator;
    // The title brings its own leading separator, as in " - Error", so nothing is put between it
    // and the build id.
    return std::string(BuildConfig::TitleText) + sep + BuildConfig::VersionText + sep + ShortBuildId() + title;
}

// Filters from cheap to costly: the editor, the switch and the count are checked before the text
// is converted or searched. At most two reports are started until the count is reset, and a
// message turned away at any check does not use one up.
void DeviceReporter::HandleLog(const Ref<String>& message, const Ref<String>& stackTrace, int32_t type)
{
    const bool editor = isEditor ? isEditor() : OrvanEngine::Application::get_isEditor();
    if (editor || BuildConfig::SuppressReports || reportCount >= 2)
        return;
    const std::string text = OrvanEngine::ToUTF8(message);
    if (!IsReportable(text))
        return;
    const std::string* title = nullptr;
    // These numbers are the engine's log types, cast by the hook: 0, 1 and 4 are reported as
    // errors and 2 as a warning. Anything else, such as a plain line with 3, ends here.
    if (type == 0 || type == 1 || type == 4)
        title = &DeviceReportSettings::errorTitle;
    else if (type == 2)
        title = &DeviceReportSettings::warningTitle;
    else
        return;
    // The routine runs up to its first wait inside this call, so posts can already be made, and a
    // failure logged, before the count goes up on the next line.
    StartCoroutine(SendReport(DeviceReportSettings::recipients, Subject(*title), text + DeviceReportSettings::lineBreak + OrvanEngine::ToUTF8(stackTrace)));
    ++reportCount;
}

// Skips the checks and the count of HandleLog, so it also works in the editor or after the limit
// is reached. An empty recipient list makes at() throw.
void DeviceReporter::SendTestReport()
{
    StartCoroutine(SendReport({DeviceReportSettings::recipients.at(0)}, Subject(DeviceReportSettings::testTitle), DeviceReportSettings::testBody));
}

DeviceReporter::DeviceLines DeviceReporter::EngineDeviceLines()
{
    using OrvanEngine::SystemInfo;
    // The order here is the order in the report. Each label carries its own colon and space, as
    // the value is appended directly.
    return {
        {"Operating system: ", OrvanEngine::ToUTF8(SystemInfo::get_operatingSystem())},
        {"Device model: ", OrvanEngine::ToUTF8(SystemInfo::get_deviceModel())},
        {"Device name: ", OrvanEngine::ToUTF8(SystemInfo::get_deviceName())},
        {"Device type: ", DeviceTypeName(SystemInfo::get_deviceType())},
        {"Device id: ", OrvanEngine::ToUTF8(SystemInfo::get_deviceUniqueIdentifier())},
        {"Graphics device id: ", ToText(SystemInfo::get_graphicsDeviceID())},
        {"Graphics device name: ", OrvanEngine::ToUTF8(SystemInfo::get_graphicsDeviceName())},
        {"Graphics device type: ", OrvanEngine::Rendering::GraphicsDeviceTypeName(SystemInfo::get_graphicsDeviceType())},
        {"Graphics device vendor: ", OrvanEngine::ToUTF8(SystemInfo::get_graphicsDeviceVendor())},
        {"Graphics vendor id: ", ToText(SystemInfo::get_graphicsDeviceVendorID())},
        {"Graphics device version: ", OrvanEngine::ToUTF8(SystemInfo::get_graphicsDeviceVersion())},
        {"Graphics memory: ", ToText(SystemInfo::get_graphicsMemorySize())},
        {"Graphics multithreaded: ", ToText(SystemInfo::get_graphicsMultiThreaded())},
        {"Shader level: ", ToText(SystemInfo::get_graphicsShaderLevel())},
        {"Largest texture: ", ToText(SystemInfo::get_maxTextureSize())},
        {"Processors: ", ToText(SystemInfo::get_processorCount())},
        {"Processor type: ", OrvanEngine::ToUTF8(SystemInfo::get_processorType())},
        {"Render targets: ", ToText(SystemInfo::get_supportedRenderTargetCount())},
        {"Stencil: ", ToText(static_cast<int32_t>(SystemInfo::get_supportsStencil()))},
        {"System memory: ", ToText(SystemInfo::get_systemMemorySize())},
    };
}

std::string DeviceReporter::DeviceDescription()
{
    using S = DeviceReportSettings;
    std::string text = S::openingTexts[0] + S::openingTexts[1] + BuildConfig::VersionText + S::separator + ShortBuildId() + S::lineBreak;
    DeviceLines lines = {{"Build kind: ", Core::BuildInfo::GetEnvironmentName()}, {"Server: ", ServerText()}};
    // Calls the current source without a null check, so deviceLines must point to a function
    // whenever a report is made. The build kind and server lines stay in front whatever it
    // returns.
    for (auto& line : deviceLines())
        lines.push_back(std::move(line));
    bool first = true;
    for (const auto& [label, value] : lines)
    {
        // The break goes before every line but the first, so the text does not end with one.
        if (!first)
            text += S::lineBreak;
        first = false;
        text += label + value;
    }
    return text;
}

// The parameters are taken by value because the coroutine lives on after HandleLog has returned;
// references to its temporaries would dangle at the first resume.
OrvanEngine::Enumerator DeviceReporter::SendReport(std::vector<std::string> recipients, std::string subject, std::string body)
{
    using S = DeviceReportSettings;
    // Added once before the loop, so all recipients get the same body even if a device value
    // changes between posts.
    body += DeviceDescription();
    const std::string credential = S::Credential();
    // Basic authentication: the scheme name followed by the Base64 of the credential's bytes,
    // which is encoding and not encryption.
    const std::string authorization = S::schemePrefix + OrvanEngine::Base64Encode(std::vector<uint8_t>(credential.begin(), credential.end()));
    for (const std::string& recipient : recipients)
    {
        // A new form for each recipient, since adding a key that a form already holds is an error.
        WebForm form;
        form.Add(S::fieldNames[0], S::firstFieldValue);
        form.Add(S::fieldNames[1], recipient);
        form.Add(S::fieldNames[2], subject);
        form.Add(S::fieldNames[3], body);
        const ReportTransport::Factory& factory = ReportTransport::Current();
        std::shared_ptr<IReportPost> post = factory ? factory(S::Endpoint(), form, S::authorizationHeader, authorization)
                                                    : std::make_shared<DownloadPost>(S::Endpoint(), form, S::authorizationHeader, authorization);
        // A post that is already done skips the wait, and the routine goes straight on to the next
        // recipient within the same call.
        while (!post->IsDone())
            co_yield post->GetYield();
        const std::string error = post->ErrorText();
        if (!error.empty())
            OrvanEngine::Debug::Log(String::New(S::failurePrefix + error));
    }
}

void DeviceReportHook::OnEnable()
{
    OrvanEngine::Application::add_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &DeviceReportHook::OnLogMessage));
}

void DeviceReportHook::OnDisable()
{
    // Removal works by an equal callback, so object and method must match those given in OnEnable.
    // Otherwise the hook would go on receiving messages while disabled.
    OrvanEngine::Application::remove_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &DeviceReportHook::OnLogMessage));
}

void DeviceReportHook::OnLogMessage(Ref<String> message, Ref<String> stackTrace, OrvanEngine::LogType type)
{
    // The reporter is looked up for each message instead of being kept, so one removed in the
    // meantime is found missing and the message is dropped.
    if (Ref<DeviceReporter> reporter = GetComponent<DeviceReporter>())
        reporter->HandleLog(message, stackTrace, static_cast<int32_t>(type));
}

void RegisterDeviceReporterClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The engine calls Start, OnEnable and OnDisable by these names. OnLogMessage is not listed
    // because it is handed to the engine directly as a callback.
    img.Class<DeviceReporter>("Game", "DeviceReporter")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("reportCount", &DeviceReporter::reportCount)
        .Method("Start", &DeviceReporter::Start);
    img.Class<DeviceReportHook>("Game", "DeviceReportHook")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &DeviceReportHook::OnEnable)
        .Method("OnDisable", &DeviceReportHook::OnDisable);
}
} // namespace Game

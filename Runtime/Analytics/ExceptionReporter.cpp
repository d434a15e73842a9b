/*
 * Turns logged exceptions into JSON posts. The log callback hashes message and stack trace into a
 * key: a new key is posted at once and stored with a count of zero, while a known key only raises
 * its count. Flush posts the raised counts and empties the map, so an exception seen again
 * afterwards is posted as new. Deactivate unregisters the callbacks and flushes one last time. A
 * recursive lock guards the map, the requests and the active flag, and ExceptionReportingSession
 * creates, flushes and destroys the reporter as session states arrive.
 */
#include "Runtime/Analytics/ExceptionReporter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstring>

#include "Runtime/Analytics/ConnectPlatform.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/SpookyHash.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"

namespace OrvanEngine::Connect
{
namespace
{
constexpr size_t kReportMessageBytes = 255;
// The key covers less of the stack trace than the report stores. Two traces that differ only after
// byte 4096 count as one exception, and the text kept is that of the first.
constexpr size_t kReportKeyStackBytes = 4096;
constexpr size_t kReportStackBytes = 65535;
constexpr size_t kMaxDistinctReports = 100;
constexpr uint32_t kMaxRepeats = 10000;

ExceptionReportPoster s_ExceptionReportPoster = nullptr;

void ReporterOnLogMessage(void* reporter, const char* message, const char* stackTrace, int logType, bool)
{
    static_cast<ExceptionReporter*>(reporter)->OnLogMessage(message, stackTrace, logType);
}

void ReporterFlushAtQuit(void* reporter) { static_cast<ExceptionReporter*>(reporter)->Flush(); }

// Cuts the text at the limit and keeps the first 64 bits of the 128-bit hash. Null hashes like an
// empty text, so both give the same key.
uint64_t ReportHash(const char* text, size_t limit)
{
    const size_t length = text ? std::strlen(text) : 0;
    uint64_t h1 = 0, h2 = 0;
    SpookyHash128(text ? text : "", length < limit ? length : limit, h1, h2);
    return h1;
}

std::string ReportPrefix(const char* text, size_t limit)
{
    if (!text)
        return std::string();
    const size_t length = std::strlen(text);
    return std::string(text, length < limit ? length : limit);
}

WWW* PostReportWithLegacyDownload(const std::string& url, const std::string& body, const WWWHeaderMap& headers)
{
    return WWW::Create(url, body.data(), static_cast<int64_t>(body.size()), headers);
}
} // namespace

// Lengths are passed explicitly, so a value is written whole rather than up to its first NUL byte.
std::string ExceptionReportDocument(const ExceptionReport& report)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto text = [&w](const char* name, const std::string& value) {
        w.Key(name);
        w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    w.StartObject();
    text("project_id", report.projectId);
    text("message", report.message);
    text("stack_trace", report.stackTrace);
    text("version", report.version);
    text("os", report.os);
    text("cpu", report.cpu);
    text("gfx", report.gfx);
    w.Key("counter");
    w.Uint(report.counter);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Both registrations hold this object's address, so it must not be freed before Deactivate has
// taken them back with the same function and pointer pairs.
ExceptionReporter::ExceptionReporter(const std::string& eventUrl, const std::string& projectId)
    : m_Url(eventUrl + "/" + projectId), m_ProjectId(projectId)
{
    GetEngineCallbacks().playerShutdown.Register(&ReporterFlushAtQuit, this);
    GetEngineCallbacks().logMessage.Register(&ReporterOnLogMessage, this);
}

ExceptionReporter::~ExceptionReporter()
{
    // Must come before the requests are released: its flush can still add new ones to the list.
    Deactivate();
    for (WWW* request : m_Requests)
        request->Release();
}

ExceptionReporter::Key ExceptionReporter::ReportKey(const char* message, const char* stackTrace)
{
    return Key(ReportHash(message, kReportMessageBytes), ReportHash(stackTrace, kReportKeyStackBytes));
}

void ExceptionReporter::OnLogMessage(const char* message, const char* stackTrace, int logType)
{
    if (logType != kLogTypeException)
        return;
    const Key key = ReportKey(message, stackTrace);
    // Hashing is done before the lock to keep the hold short. The lock is recursive because
    // Deactivate, Flush and their callers here each take it again on the same thread.
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (!m_Active)
        return;
    auto found = m_Reports.find(key);
    if (found == m_Reports.end())
    {
        ExceptionReport report;
        report.projectId = m_ProjectId;
        report.message = ReportPrefix(message, kReportMessageBytes);
        report.stackTrace = ReportPrefix(stackTrace, kReportStackBytes);
        if (const PlayerSettings* settings = GetPlayerSettingsIfExists())
            report.version = settings->bundleVersion.c_str();
        report.os = ConnectPlatform::GetOSVersion();
        report.cpu = ConnectPlatform::GetProcessorType();
        report.gfx = ConnectPlatform::GetGraphicsDeviceName();
        report.counter = 1;
        PostReport(report);
        // The first occurrence has already gone out with a count of 1, so the stored copy counts
        // only repeats. Five occurrences give one post with 1 and, at the next flush, one with 4.
        report.counter = 0;
        m_Reports.emplace(key, std::move(report));
        // Checked after the insert, so the 101st distinct exception is still posted before
        // reporting stops.
        if (m_Reports.size() > kMaxDistinctReports)
            Deactivate();
        return;
    }
    // Counts repeats since the last flush: the 10001st passes the limit, and the final flush posts
    // that number. Deactivate empties the map, so the found entry must not be used after it.
    found->second.counter += 1;
    if (found->second.counter > kMaxRepeats || m_Reports.size() > kMaxDistinctReports)
        Deactivate();
}

int ExceptionReporter::Flush()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    int posted = 0;
    for (auto& entry : m_Reports)
    {
        // No repeats since the first post, so there is nothing new to tell.
        if (entry.second.counter == 0)
            continue;
        PostReport(entry.second);
        entry.second.counter = 0;
        ++posted;
    }
    // Forgetting the reports also restarts the limit on distinct exceptions, which therefore
    // applies between two flushes.
    m_Reports.clear();
    return posted;
}

void ExceptionReporter::Deactivate()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (!m_Active)
        return;
    // Cleared before the flush, so an exception logged while the last counts go out is ignored.
    // Nothing sets it again: a stopped reporter stays stopped.
    m_Active = false;
    GetEngineCallbacks().logMessage.Unregister(&ReporterOnLogMessage, this);
    GetEngineCallbacks().playerShutdown.Unregister(&ReporterFlushAtQuit, this);
    Flush();
}

bool ExceptionReporter::IsActive() const
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_Active;
}

size_t ExceptionReporter::GetReportCount() const
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    return m_Reports.size();
}

void ExceptionReporter::PostReport(const ExceptionReport& report)
{
    const std::string body = ExceptionReportDocument(report);
    WWWHeaderMap headers;
    headers["Content-Type"] = "application/json";
    ExceptionReportPoster poster = s_ExceptionReportPoster ? s_ExceptionReportPoster : &PostReportWithLegacyDownload;
    // The answer is not examined and nothing is retried.
    for (size_t i = 0; i < m_Requests.size();)
    {
        // Finished requests are dropped only when another report is posted. The index stays put
        // after an erase, because the next request has moved into that place.
        if (m_Requests[i]->IsDone())
        {
            m_Requests[i]->Release();
            m_Requests.erase(m_Requests.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
    if (WWW* request = poster(m_Url, body, headers))
        m_Requests.push_back(request);
}

ExceptionReportingSession::~ExceptionReportingSession() { DestroyReporter(); }

void ExceptionReportingSession::OnSessionStateChanged(int state, const std::string& eventUrl, bool enabled)
{
    switch (state)
    {
        case 1:
        {
            const PlayerSettings* settings = GetPlayerSettingsIfExists();
            // An existing reporter is kept as it is, with its first address, even if it has
            // stopped itself; a new one needs a quit state or Shutdown first.
            if (m_Reporter || !settings || settings->cloudProjectId.empty() || !enabled)
                return;
            m_Reporter = ORVAN_NEW(ExceptionReporter, kMemCloudService)(eventUrl, std::string(settings->cloudProjectId.c_str()));
            return;
        }
        case 2:
            if (m_Reporter)
                m_Reporter->Flush();
            return;
        case 0:
            DestroyReporter();
            return;
        default:
            return;
    }
}

void ExceptionReportingSession::Shutdown() { DestroyReporter(); }

void ExceptionReportingSession::DestroyReporter()
{
    ExceptionReporter* reporter = m_Reporter;
    // Cleared before the delete, so GetReporter no longer hands out the object while its
    // destructor posts the pending counts.
    m_Reporter = nullptr;
    ORVAN_DELETE(reporter, kMemCloudService);
}

void SetExceptionReportPoster(ExceptionReportPoster poster) { s_ExceptionReportPoster = poster; }
} // namespace OrvanEngine::Connect

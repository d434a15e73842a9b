#pragma once
// Exception reports: while a session runs with crash reporting on, every logged
// exception is posted once as a small JSON document; repeats are counted and
// the counts posted at the next pause or at quit. More than 100 distinct
// exceptions, or more than 10000 repeats of one, posts what is held and stops
// reporting for the rest of the run.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Network/WWW.h"

namespace OrvanEngine::Connect
{
struct ExceptionReport
{
    std::string projectId;
    std::string message;      // the first 255 bytes
    std::string stackTrace;   // the first 65535 bytes
    std::string version;
    std::string os;
    std::string cpu;
    std::string gfx;
    uint32_t counter = 1;
};

// {"project_id":…,"message":…,"stack_trace":…,"version":…,"os":…,"cpu":…,"gfx":…,"counter":N}
std::string ExceptionReportDocument(const ExceptionReport& report);

class ExceptionReporter
{
public:
    using Key = std::pair<uint64_t, uint64_t>;   // message hash, stack-trace hash

    // Registers on the log list and at quit.
    ExceptionReporter(const std::string& eventUrl, const std::string& projectId);
    // Deactivates first when still active, which posts the pending counts.
    ~ExceptionReporter();
    ExceptionReporter(const ExceptionReporter&) = delete;
    ExceptionReporter& operator=(const ExceptionReporter&) = delete;

    void OnLogMessage(const char* message, const char* stackTrace, int logType);
    // Posts every report with a pending count, then forgets them all; the number posted.
    int Flush();
    void Deactivate();

    bool IsActive() const;
    size_t GetReportCount() const;
    const std::string& GetUrl() const { return m_Url; }

    // Over the first 255 bytes of the message and the first 4096 of the stack trace.
    static Key ReportKey(const char* message, const char* stackTrace);

private:
    void PostReport(const ExceptionReport& report);

    std::string m_Url;
    std::string m_ProjectId;
    mutable std::recursive_mutex m_Lock;
    std::map<Key, ExceptionReport> m_Reports;
    // Posts still in flight: kept until done so that dropping them does not cancel them.
    std::vector<WWW*> m_Requests;
    bool m_Active = true;
};

// The reporter of the running session, following the connect service's session
// states for the crash reporting settings (their address and switch).
class ExceptionReportingSession
{
public:
    ExceptionReportingSession() = default;
    ~ExceptionReportingSession();
    ExceptionReportingSession(const ExceptionReportingSession&) = delete;
    ExceptionReportingSession& operator=(const ExceptionReportingSession&) = delete;

    // 1 start: a reporter when the switch is on and the project has a cloud
    // identifier, unless one exists; 2 pause: flush; 3 resume: nothing; 0 quit: gone.
    void OnSessionStateChanged(int state, const std::string& eventUrl, bool enabled);
    // Drops the reporter (at the owner's shutdown).
    void Shutdown();

    ExceptionReporter* GetReporter() const { return m_Reporter; }

private:
    void DestroyReporter();
    ExceptionReporter* m_Reporter = nullptr;
};

// The web request each report goes out with; tests replace it to read the posts.
using ExceptionReportPoster = WWW* (*)(const std::string& url, const std::string& body, const WWWHeaderMap& headers);
void SetExceptionReportPoster(ExceptionReportPoster poster);   // null: the legacy download
} // namespace OrvanEngine::Connect

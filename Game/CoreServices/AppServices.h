#pragma once
// The app services as far as the core services reach them: their registry, the
// event hub (events 1, 2 and 10 and the start parameters), the server-adjusted
// clock, the resume listeners, the restart marker, the activity guard, the
// session and the online controller. Minimal until the app services' own
// subsystem fills them: the services bootstrap makes them and makes the
// configuration current, and raises event 10 once the game is ready.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Utilities/EventEntries.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Core
{
class IStartupPlayer;
}

namespace Game::App
{
class ServicesBootstrap;

class AppEventHub
{
public:
    // Event 1: the app services started their session.
    Event<> SessionStarted;
    // Event 2: the player is known to the services.
    Event<> PlayerIdentified;
    // Event 10: the launch may complete.
    Event<> LaunchReady;
    // The launch's start parameters, read by the app bootstrap when there are some.
    void HandleStartParameters() { ++StartParameterCalls; }
    int32_t StartParameterCalls = 0;
};

class ServerClock
{
public:
    // The device's Unix time: the device clock guard's when it is registered.
    int64_t GetDeviceUnixTime() const;
    // The device time plus the offset of the last server synchronisation.
    int64_t GetUnixTime() const { return GetDeviceUnixTime() + Offset; }
    int64_t Offset = 0;
};

class ResumeNotifier
{
public:
    Event<> Resumed;
    void NotifyAll() { Resumed.Raise(); }
};

struct RestartMarker
{
    bool Restarting = false;
};

struct ActivityGuard
{
    bool Busy = false;
    bool IsBusy() const { return Busy; }
};

struct ServerSession
{
    bool Synchronised = false;
    bool IsSynchronised() const { return Synchronised; }
};

// A timed content entry: its kind (a kind-group name of the presentation tables)
// and the Unix second it ends at.
struct ContentEntry
{
    std::string KindName;
    int64_t EndsAt = 0;
    // The end minus the server-adjusted time, at least 0.
    int64_t GetSecondsRemaining() const;
};

// The timed content the services know of; empty until content arrives.
class ContentCatalog
{
public:
    std::vector<std::shared_ptr<ContentEntry>> Entries;
    // A random entry, or none when there are none.
    std::shared_ptr<ContentEntry> GetRandom() const;
};

class OnlineController
{
public:
    static constexpr int32_t kTimingEntryKind = 1;
    static constexpr const char* kTimingParameter = "milliseconds";
    // A timing report goes out as a batch of one entry: the label, and its time as text.
    void ReportTiming(const std::shared_ptr<Core::IStartupPlayer>& player, const std::string& label, int64_t milliseconds);
    void ResumeAfterLaunch() { ++ResumeCalls; }
    int32_t ResumeCalls = 0;
    std::vector<std::string> ReportedLabels;
    // The last report's batch.
    EventEntryBatch TimingReport;
};

struct ServiceRegistry
{
    static OrvanEngine::Ref<ServicesBootstrap> get_Bootstrap();
    static void set_Bootstrap(const OrvanEngine::Ref<ServicesBootstrap>& bootstrap);
    // None until the services bootstrap's set-up made them.
    static std::shared_ptr<AppEventHub>& Events();
    static std::shared_ptr<ResumeNotifier>& Resume();
    static std::shared_ptr<RestartMarker>& Restart();
    static std::shared_ptr<ActivityGuard>& Activity();
    static std::shared_ptr<ServerSession>& Session();
    static std::shared_ptr<OnlineController>& Online();
    static std::shared_ptr<ContentCatalog>& Catalog();
    // Made by the class's first use and kept.
    static ServerClock& Clock();
    // Back to empty, the clock's offset to 0 (tests).
    static void ClearAll();
};

// Reads the launch's start parameters; none in this build.
struct StartupParams
{
    static std::vector<std::string> Read() { return {}; }
};
} // namespace Game::App

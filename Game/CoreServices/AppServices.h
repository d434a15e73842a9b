#pragma once
// The app services as far as the core services reach them: their registry, the
// event hub (events 1, 2 and 10 and the start parameters), the server-adjusted
// clock, the resume listeners, the restart marker, the activity guard, the
// session and the online controller. Minimal until the app services' own
// subsystem fills them: the services bootstrap makes them and makes the
// configuration current, and raises event 10 once the game is ready.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Delegate.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Utilities/EventEntries.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Core
{
class IStartupPlayer;
}
namespace Game::Online
{
struct AnalyticsEventData;
}

namespace Game::App
{
class ServicesBootstrap;

// A command record of a server answer: its kind and its payload.
struct ServerCommand
{
    int32_t kind = 0;
    JsonValue payload;
    static void Describe(JsonFields<ServerCommand>& f) { f("kind", &ServerCommand::kind)("payload", &ServerCommand::payload); }
};

// The hub's 26 events in the interface's slot order: X(number, field, raise
// operation, parameters, arguments). Event 0's raise is the state's setter.
#define APP_HUB_EVENT_0(X) X(0, SyncStateChanged, set_SyncState, (bool value), (value))
#define APP_HUB_EVENTS_AFTER_0(X)                                                                                           \
    X(1, SessionStarted, RaiseSessionStarted, (), ())                                                                      \
    X(2, PlayerIdentified, RaisePlayerIdentified, (), ())                                                                  \
    X(3, ServerTimeReceived, RaiseServerTimeReceived, (), ())                                                              \
    X(4, AppEvent04, RaiseAppEvent04, (), ())                                                                              \
    X(5, AppEvent05, RaiseAppEvent05, (), ())                                                                              \
    X(6, AppEvent06, RaiseAppEvent06, (), ())                                                                              \
    X(7, AppEvent07, RaiseAppEvent07, (), ())                                                                              \
    X(8, CommandsReceived, RaiseCommandsReceived, (const App::ServerCommand& command), (command))                            \
    X(9, ConfigReplaced, RaiseConfigReplaced, (), ())                                                                      \
    X(10, ConfigLoaded, RaiseConfigLoaded, (), ())                                                                         \
    X(12, ServerMessageQueued, RaiseServerMessageQueued, (), ())                                                           \
    X(11, AppEvent11, RaiseAppEvent11, (), ())                                                                             \
    X(13, PromotionReported, RaisePromotionReported, (const std::string& id, const std::string& label), (id, label))        \
    X(14, AnalyticsTracked, RaiseAnalyticsTracked, (const Online::AnalyticsEventData& record), (record))                   \
    X(16, AppEvent16, RaiseAppEvent16, (), ())                                                                             \
    X(17, AppEvent17, RaiseAppEvent17, (), ())                                                                             \
    X(15, StartParametersReceived, RaiseStartParametersReceived, (), ())                                                   \
    X(18, ServerInstructionsReceived, RaiseServerInstructionsReceived, (const std::vector<int32_t>& codes), (codes))        \
    X(19, NameCheckRequested, RaiseNameCheckRequested, (const std::string& name), (name))                                  \
    X(20, NameChecked, RaiseNameChecked, (bool accepted, const NullableText& message), (accepted, message))                \
    X(21, SocialLoginFinished, RaiseSocialLoginFinished, (bool success), (success))                                        \
    X(22, ExchangeDelivered, RaiseExchangeDelivered, (const JsonValue& delivered), (delivered))                            \
    X(25, CatalogChanged, RaiseCatalogChanged, (), ())                                                                     \
    X(23, AppEvent23, RaiseAppEvent23, (), ())                                                                             \
    X(24, CompetitionRewardReceived, RaiseCompetitionRewardReceived, (const std::string& entryId), (entryId))
#define APP_HUB_EVENTS(X) APP_HUB_EVENT_0(X) APP_HUB_EVENTS_AFTER_0(X)

// What every user of the hub may hold: the add and remove operation of each
// event, then the raise operations, both in slot order.
class IAppEvents
{
public:
    virtual ~IAppEvents() = default;
#define APP_HUB_DECLARE_ADD_REMOVE(n, Field, RaiseName, Params, Args)        \
    virtual void add_##Field(const MulticastDelegate<void Params>& h) = 0; \
    virtual void remove_##Field(const MulticastDelegate<void Params>& h) = 0;
    APP_HUB_EVENTS(APP_HUB_DECLARE_ADD_REMOVE)
#undef APP_HUB_DECLARE_ADD_REMOVE
#define APP_HUB_DECLARE_RAISE(n, Field, RaiseName, Params, Args) virtual void RaiseName Params = 0;
    APP_HUB_EVENTS(APP_HUB_DECLARE_RAISE)
#undef APP_HUB_DECLARE_RAISE

    // The event number of each slot pair, in slot order.
#define APP_HUB_SLOT_NUMBER(n, Field, RaiseName, Params, Args) n,
    static constexpr int32_t kSlotEvents[] = {APP_HUB_EVENTS(APP_HUB_SLOT_NUMBER)};
#undef APP_HUB_SLOT_NUMBER
};

// The app services' hub: one handler list per event, each raised only where
// its moment is; a subscriber removes its handler before it adds it, so a
// restart leaves one of each.
class AppEventHub final : public IAppEvents
{
public:
    // Event 0, raised only when the state changes (the first set always raises).
    Event<bool> SyncStateChanged;
    // Event 1: the account logged in (code 0, or a declined download).
    Event<> SessionStarted;
    // Event 2: the account logged in as another device's (code 2).
    Event<> PlayerIdentified;
    // Event 3: a response carried the server's time.
    Event<> ServerTimeReceived;
    // Events 4 and 5: the online operations' state changed; the promotion menus hear 5.
    Event<> AppEvent04;
    Event<> AppEvent05;
    // Event 6: the online operations hand an object on.
    Event<> AppEvent06;
    // Event 7.
    Event<> AppEvent07;
    // Event 8: one command record of an upload's answer.
    Event<const ServerCommand&> CommandsReceived;
    // Event 9: another configuration was made current.
    Event<> ConfigReplaced;
    // Event 10: the configuration is loaded; the launch may complete.
    Event<> ConfigLoaded;
    // Event 11: the promotions changed (a feed arrived, one unlocked).
    Event<> AppEvent11;
    // Event 12: a server message joined the message queue.
    Event<> ServerMessageQueued;
    // Event 13: a promotion was received or seen: its id and the tag.
    Event<const std::string&, const std::string&> PromotionReported;
    // Event 14: every event the analytics tracker takes.
    Event<const Online::AnalyticsEventData&> AnalyticsTracked;
    // Event 15: the launch's start parameters hold at least one entry.
    Event<> StartParametersReceived;
    // Events 16 and 17: the online operations' start-parameter and poll routines.
    Event<> AppEvent16;
    Event<> AppEvent17;
    // Event 18: the instruction codes of a log-in answer.
    Event<const std::vector<int32_t>&> ServerInstructionsReceived;
    // Event 19: a name the player typed, to check.
    Event<const std::string&> NameCheckRequested;
    // Event 20: the check's answer, with the rejection's text.
    Event<bool, const NullableText&> NameChecked;
    // Event 21: the social log-in ended, with its result.
    Event<bool> SocialLoginFinished;
    // Event 22: the record exchange delivered its answer.
    Event<const JsonValue&> ExchangeDelivered;
    // Event 23.
    Event<> AppEvent23;
    // Event 24: a competition's reward arrived, by its entry id.
    Event<const std::string&> CompetitionRewardReceived;
    // Event 25: the competition catalogue changed.
    Event<> CatalogChanged;

    // Beside the 26: the rewarded-video service around a video on screen.
    Event<> VideoStarted;
    Event<> VideoFinished;
    // The friends' game records arrived (a social log-in), or could not be loaded (false).
    Event<bool> FriendRecordsLoaded;

#define APP_HUB_ADD_REMOVE(n, Field, RaiseName, Params, Args)                             \
    void add_##Field(const MulticastDelegate<void Params>& h) override { Field.Add(h); } \
    void remove_##Field(const MulticastDelegate<void Params>& h) override { Field.Remove(h); }
    APP_HUB_EVENTS(APP_HUB_ADD_REMOVE)
#undef APP_HUB_ADD_REMOVE
#define APP_HUB_RAISE(n, Field, RaiseName, Params, Args) \
    void RaiseName Params override { Field.Raise Args; }
    APP_HUB_EVENTS_AFTER_0(APP_HUB_RAISE)
#undef APP_HUB_RAISE

    bool HasSyncState() const { return m_HasSyncState; }
    bool get_SyncState() const { return m_SyncState; }
    void set_SyncState(bool value) override
    {
        if (m_HasSyncState && m_SyncState == value)
            return;
        m_HasSyncState = true;
        m_SyncState = value;
        SyncStateChanged.Raise(value);
    }

    // The launch's start parameters, read by the app bootstrap when there are some.
    void HandleStartParameters()
    {
        ++StartParameterCalls;
        StartParametersReceived.Raise();
    }
    int32_t StartParameterCalls = 0;

private:
    bool m_HasSyncState = false;
    bool m_SyncState = false;
};

// The game's clock in Unix seconds: the device time (the device clock guard's
// when it is registered), plus the server's offset while the build applies it
// and the backend session is synchronised.
class ServerClock
{
public:
    int64_t GetDeviceUnixTime() const { return GetGuardedDeviceUnixTime() + Offset; }
    int64_t GetUnixTime() const;
    // The device time plus the server offset, with no switch or session check.
    int64_t GetServerUnixTime() const { return GetDeviceUnixTime() + serverTimeAtSync - deviceTimeAtSync; }
    int64_t get_ServerUnixTime() const { return GetServerUnixTime(); }
    void SetServerTime(int64_t serverUnixSeconds)
    {
        serverTimeAtSync = serverUnixSeconds;
        deviceTimeAtSync = GetDeviceUnixTime();
    }
    int64_t GetServerOffset() const { return serverTimeAtSync - deviceTimeAtSync; }

    int64_t serverTimeAtSync = 0;
    int64_t deviceTimeAtSync = 0;
    // A shift of the device time: the debug tools' time travel.
    int64_t Offset = 0;

private:
    static int64_t GetGuardedDeviceUnixTime();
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
    // Where a timing also goes as an analytics event (set by the services bootstrap).
    std::function<void(const std::string& label, int64_t milliseconds)> TimingSink;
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

// The launch's start parameters (Online::StartParams): the opened link's query
// up to a second "?", when it carries the marker, split at "|"; none without a link.
struct StartupParams
{
    static constexpr const char* kNativeRead = "Game.StartupParams::NativeRead";
    static std::vector<std::string> Read();
    // The same from a link's text.
    static std::vector<std::string> FromLink(const std::string& link);
};
} // namespace Game::App

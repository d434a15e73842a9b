/*
 * Keeps one process-wide set of app services and answers the game's questions about time, timed
 * content, start parameters and timing reports from it. The registry's accessors hand out
 * references into that set, so whoever assigns through one changes what every later reader gets.
 * The shared pointers start empty, while the clock exists from the first use. Content expiry reads
 * the clock, which in turn asks the backend settings and session whether the server's offset
 * applies.
 */
#include "Game/CoreServices/AppServices.h"

#include "Game/Online/StartParams.h"

#include <algorithm>
#include <chrono>

#include "Game/AppServices/AppServerServices.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/Base/GameLog.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/StartupHosts.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Random.h"

namespace Game::App
{
namespace
{
struct AppEntries
{
    // Held weakly, so the registry does not keep the bootstrap alive; the services below are
    // shared and stay until replaced or cleared.
    OrvanEngine::WeakRef<ServicesBootstrap> bootstrap;
    std::shared_ptr<AppEventHub> events;
    std::shared_ptr<ResumeNotifier> resume;
    std::shared_ptr<RestartMarker> restart;
    std::shared_ptr<ActivityGuard> activity;
    std::shared_ptr<ServerSession> session;
    std::shared_ptr<OnlineController> online;
    std::shared_ptr<ContentCatalog> catalog;
    ServerClock clock;
};
AppEntries& Entries()
{
    // Never destroyed: readers may run while the process exits.
    static AppEntries* entries = new AppEntries();
    return *entries;
}
} // namespace

int64_t ServerClock::GetGuardedDeviceUnixTime()
{
    // Before the device clock is registered, the time comes straight from the static reading, so
    // callers need no start-up order.
    if (OrvanEngine::Ref<Core::TamperProofClock> clock = Core::ServiceRegistry::get_DeviceClock())
        return clock->GetUtcUnixTime();
    return Core::TamperProofClock::DeviceUnixTime();
}

int64_t ServerClock::GetUnixTime() const
{
    const int64_t device = GetDeviceUnixTime();
    if (!BackendSettings::get_UseServerTime())
        return device;
    const OrvanEngine::Ref<BackendSession>& session = Registry::Session();
    if (session == nullptr || !session->IsSynced())
        return device;
    // The offset is fixed at the last sync: server 1000 taken at device 900 makes device 950 read
    // as 1050.
    return device + serverTimeAtSync - deviceTimeAtSync;
}

void OnlineController::ReportTiming(const std::shared_ptr<Core::IStartupPlayer>&, const std::string& label, int64_t milliseconds)
{
    ReportedLabels.push_back(label);
    EventEntry entry;
    entry.kind = kTimingEntryKind;
    entry.set_Name(label);
    entry.parameters.Add(kTimingParameter, std::to_string(milliseconds));
    TimingReport.entries = std::vector<EventEntry>{std::move(entry)};
    // The entry was moved into the batch, so the log line must read it from there.
    const EventEntry& sent = TimingReport.entries.front();
    Log("Online: " + sent.get_Name() + " took " + sent.parameters.Get(kTimingParameter) + " ms");
    if (TimingSink)
        TimingSink(label, milliseconds);
}

OrvanEngine::Ref<ServicesBootstrap> ServiceRegistry::get_Bootstrap() { return Entries().bootstrap.Lock(); }
void ServiceRegistry::set_Bootstrap(const OrvanEngine::Ref<ServicesBootstrap>& bootstrap)
{
    Entries().bootstrap = OrvanEngine::WeakRef<ServicesBootstrap>(bootstrap.Get());
}
std::shared_ptr<AppEventHub>& ServiceRegistry::Events() { return Entries().events; }
std::shared_ptr<ResumeNotifier>& ServiceRegistry::Resume() { return Entries().resume; }
std::shared_ptr<RestartMarker>& ServiceRegistry::Restart() { return Entries().restart; }
std::shared_ptr<ActivityGuard>& ServiceRegistry::Activity() { return Entries().activity; }
std::shared_ptr<ServerSession>& ServiceRegistry::Session() { return Entries().session; }
std::shared_ptr<OnlineController>& ServiceRegistry::Online() { return Entries().online; }
std::shared_ptr<ContentCatalog>& ServiceRegistry::Catalog() { return Entries().catalog; }
ServerClock& ServiceRegistry::Clock() { return Entries().clock; }

// An entry ending at 100 gives 0 when the clock reads 130, not -30.
int64_t ContentEntry::GetSecondsRemaining() const { return std::max<int64_t>(0, EndsAt - ServiceRegistry::Clock().GetUnixTime()); }

std::shared_ptr<ContentEntry> ContentCatalog::GetRandom() const
{
    if (Entries.empty())
        return nullptr;
    // Relies on RangeInt leaving out its upper bound; the empty list has already returned.
    return Entries[static_cast<size_t>(OrvanEngine::Random::RangeInt(0, static_cast<int32_t>(Entries.size())))];
}
std::vector<std::string> StartupParams::FromLink(const std::string& link) { return Online::StartParams::Parse(link); }

std::vector<std::string> StartupParams::Read()
{
    const OrvanEngine::InternalCallEntry* entry = OrvanEngine::ResolveInternalCall(kNativeRead);
    using Fn = OrvanEngine::Ref<OrvanEngine::String> (*)();
    // The entry holds an untyped function, so its tag must match this signature before the cast; a
    // mismatch counts as no parameters.
    if (!entry || entry->type != OrvanEngine::GetInternalCallTypeTag<OrvanEngine::Ref<OrvanEngine::String>()>())
        return {};
    const OrvanEngine::Ref<OrvanEngine::String> text = reinterpret_cast<Fn>(entry->function)();
    if (text.IsNullReference())
        return {};
    return FromLink(text->ToUTF8());
}

void ServiceRegistry::ClearAll()
{
    // Assigns in place, so references handed out earlier stay valid but now see empty pointers and
    // a zeroed clock.
    Entries() = AppEntries();
    Registry::ClearAll();
    // Only this subsystem's own implementation is removed; any other current one stays.
    if (dynamic_cast<AppServerServices*>(ServerServices::Current().get()))
        ServerServices::Current() = nullptr;
}
} // namespace Game::App

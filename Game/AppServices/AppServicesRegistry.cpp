/*
 * Holds the app services' shared objects in one process-wide set of slots and gives out references
 * to them. Each Registry accessor returns the slot itself, so the same call serves to read an
 * entry, to fill it and to empty it. A slot is empty until something is assigned, so readers have
 * to test for null. AppLog keeps its sink apart from these slots, and ClearAll does not touch it.
 */
#include "Game/AppServices/AppServicesRegistry.h"

#include "Game/AppServices/Achievements/AchievementReporter.h"
#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/LogCapture.h"
#include "Game/AppServices/NotificationBridge.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/Promotions/TriggerDirectory.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/AppServices/TextFitApplier.h"
#include "Game/CoreServices/CoroutineHost.h"

namespace Game::App
{
namespace
{
// The order of the members matters: ClearAll assigns them one by one from top to bottom, so the
// registry lets go of the environment and context first and empties the two text records last.
struct AppRegistryEntries
{
    std::shared_ptr<EnvironmentSelector> environment;
    std::shared_ptr<ApiContext> api;
    OrvanEngine::Ref<Core::CoroutineRunnerComponent> coroutines;
    OrvanEngine::Ref<App::BackendSession> session;
    std::shared_ptr<App::TriggerDirectory> triggerDirectory;
    std::shared_ptr<Game::SocialManager> social;
    // These three have the same type, so the compiler will not notice if one is used in place of
    // another; the same holds for transientChild and spare.
    OrvanEngine::Ref<Core::CoroutineRunnerComponent> firstChild, spareChild, reportChild;
    OrvanEngine::Ref<App::PlayerSync> playerSync;
    OrvanEngine::Ref<App::LogCapture> lateChild;
    std::shared_ptr<App::AnalyticsDispatcher> analytics;
    OrvanEngine::Ref<App::NotificationBridge> notificationBridge;
    OrvanEngine::Ref<App::TextFitApplier> textFitApplier;
    std::shared_ptr<App::AchievementReporter> achievements;
    std::shared_ptr<App::ContentRecordStore> recordStore;
    std::shared_ptr<App::GameServerApi> gameServer;
    std::shared_ptr<App::LinkTrackerAccess> sessionInfo;
    OrvanEngine::Ref<OrvanEngine::Component> transientChild, spare;
    std::vector<std::string> made;
    std::vector<std::string> teardown;
};
AppRegistryEntries& RegistryEntries()
{
    // Never destroyed: readers may run while the process exits.
    static AppRegistryEntries* entries = new AppRegistryEntries();
    // Since the entries are never destroyed, whatever is still held when the process ends does not
    // get its destructor run; cleanup that matters has to go through ClearAll.
    return *entries;
}
} // namespace

void AppLog::Write(const std::string& text)
{
    // Calling an empty std::function throws, so without a sink the text is dropped here.
    // AppServerServices::Logs tests the same sink to spare building the text at all.
    if (const std::function<void(const std::string&)>& sink = Sink())
        sink(text);
}
std::function<void(const std::string&)>& AppLog::Sink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

// The reference stays good for the life of the process, even across ClearAll, but the object in
// the slot may change. Code that needs the object for longer should copy the pointer.
std::shared_ptr<EnvironmentSelector>& Registry::Environment() { return RegistryEntries().environment; }
std::shared_ptr<ApiContext>& Registry::Api() { return RegistryEntries().api; }
OrvanEngine::Ref<Core::CoroutineRunnerComponent>& Registry::Coroutines() { return RegistryEntries().coroutines; }
OrvanEngine::Ref<App::BackendSession>& Registry::Session() { return RegistryEntries().session; }
std::shared_ptr<App::TriggerDirectory>& Registry::TriggerDirectory() { return RegistryEntries().triggerDirectory; }
std::shared_ptr<Game::SocialManager>& Registry::Social() { return RegistryEntries().social; }
OrvanEngine::Ref<Core::CoroutineRunnerComponent>& Registry::FirstChild() { return RegistryEntries().firstChild; }
OrvanEngine::Ref<Core::CoroutineRunnerComponent>& Registry::SpareChild() { return RegistryEntries().spareChild; }
OrvanEngine::Ref<Core::CoroutineRunnerComponent>& Registry::ReportChild() { return RegistryEntries().reportChild; }
OrvanEngine::Ref<App::PlayerSync>& Registry::PlayerSync() { return RegistryEntries().playerSync; }
OrvanEngine::Ref<App::LogCapture>& Registry::LateChild() { return RegistryEntries().lateChild; }
std::shared_ptr<App::AnalyticsDispatcher>& Registry::Analytics() { return RegistryEntries().analytics; }
OrvanEngine::Ref<App::NotificationBridge>& Registry::NotificationBridge() { return RegistryEntries().notificationBridge; }
OrvanEngine::Ref<App::TextFitApplier>& Registry::TextFitApplier() { return RegistryEntries().textFitApplier; }
std::shared_ptr<App::AchievementReporter>& Registry::Achievements() { return RegistryEntries().achievements; }
std::shared_ptr<App::ContentRecordStore>& Registry::RecordStore() { return RegistryEntries().recordStore; }
std::shared_ptr<App::GameServerApi>& Registry::GameServer() { return RegistryEntries().gameServer; }
// The slot holds a LinkTrackerAccess, so search for that type as well as this name when tracing
// its use.
std::shared_ptr<App::LinkTrackerAccess>& Registry::SessionInfo() { return RegistryEntries().sessionInfo; }
OrvanEngine::Ref<OrvanEngine::Component>& Registry::TransientChild() { return RegistryEntries().transientChild; }
// Not the same slot as SpareChild: this one holds a plain Component, that one a coroutine runner.
OrvanEngine::Ref<OrvanEngine::Component>& Registry::Spare() { return RegistryEntries().spare; }
std::vector<std::string>& Registry::MadeRecord() { return RegistryEntries().made; }
std::vector<std::string>& Registry::TeardownRecord() { return RegistryEntries().teardown; }
// Assigns a fresh set over the old one in place. An object goes away only if the registry held its
// last reference, and destructors run while later slots are still filled and earlier ones already
// empty. Anything such a destructor adds to the teardown record is wiped as well, because that
// list is replaced last.
void Registry::ClearAll() { RegistryEntries() = AppRegistryEntries(); }
} // namespace Game::App

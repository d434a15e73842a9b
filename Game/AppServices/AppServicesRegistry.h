#pragma once
// The app services' own entries beside the core-facing ones of
// CoreServices/AppServices.h: the environment, the request context, the host
// of their routines, the backend session and the player sync. Made once per
// run by the services bootstrap and kept through restarts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptApi/MonoBehaviour.h"

namespace Game::Core
{
class CoroutineRunnerComponent;
}

namespace Game
{
class SocialManager;
}

namespace Game::App
{
class EnvironmentSelector;
class ApiContext;
class BackendSession;
class PlayerSync;
class LogCapture;
class AnalyticsDispatcher;
class NotificationBridge;
class TextFitApplier;
class TriggerDirectory;
struct AchievementReporter;
class ContentRecordStore;
struct GameServerApi;
class LinkTrackerAccess;

// Diagnostic texts of the app services go here and nowhere: they may hold
// what the server sent. Tests and debug builds may set a sink.
struct AppLog
{
    static void Write(const std::string& text);
    static std::function<void(const std::string&)>& Sink();
};

struct Registry
{
    static std::shared_ptr<EnvironmentSelector>& Environment();
    static std::shared_ptr<ApiContext>& Api();
    static OrvanEngine::Ref<Core::CoroutineRunnerComponent>& Coroutines();
    static OrvanEngine::Ref<App::BackendSession>& Session();
    // The promotions' trigger names: made with the registry, started at the set-up.
    static std::shared_ptr<App::TriggerDirectory>& TriggerDirectory();
    static OrvanEngine::Ref<App::PlayerSync>& PlayerSync();
    // The social log-in: made and started with the registry, its start routine run at the first set-up.
    static std::shared_ptr<Game::SocialManager>& Social();
    // The log capture, the last child made.
    static OrvanEngine::Ref<App::LogCapture>& LateChild();
    // The marketing analytics: made with the registry, its trackers added at the first set-up.
    static std::shared_ptr<App::AnalyticsDispatcher>& Analytics();
    // Ties the notification manager's events to the services: made at the first set-up.
    static OrvanEngine::Ref<App::NotificationBridge>& NotificationBridge();
    // Wraps the menus' right-to-left texts: made when the menus start in a right-to-left language.
    static OrvanEngine::Ref<App::TextFitApplier>& TextFitApplier();
    // Children of the bootstrap that nothing reads: the first one made, a spare, and the one the
    // set-up makes for the screens' reports (plain routine hosts; no routine runs on them).
    static OrvanEngine::Ref<Core::CoroutineRunnerComponent>& FirstChild();
    static OrvanEngine::Ref<Core::CoroutineRunnerComponent>& SpareChild();
    static OrvanEngine::Ref<Core::CoroutineRunnerComponent>& ReportChild();
    // The achievements' reporter, the competitions' record store and the message service's client:
    // made with the registry (their work is the classes' static or the catalog's).
    static std::shared_ptr<App::AchievementReporter>& Achievements();
    static std::shared_ptr<App::ContentRecordStore>& RecordStore();
    static std::shared_ptr<App::GameServerApi>& GameServer();
    // The link tracker's access, which counts the followed links and writes their totals into reports;
    // the tracker is the bootstrap's, bound to each started player.
    static std::shared_ptr<App::LinkTrackerAccess>& SessionInfo();
    // A routine host other code may place here for the run; the teardown destroys it with its object.
    static OrvanEngine::Ref<OrvanEngine::Component>& TransientChild();
    // Kept for a menu to read; nothing of the services sets it.
    static OrvanEngine::Ref<OrvanEngine::Component>& Spare();
    // One run's record: the fields in the order they were made, and the teardown's
    // steps in the order they ran.
    static std::vector<std::string>& MadeRecord();
    static std::vector<std::string>& TeardownRecord();
    static void NoteMade(const char* field) { MadeRecord().emplace_back(field); }
    // Back to empty (tests).
    static void ClearAll();
};
} // namespace Game::App

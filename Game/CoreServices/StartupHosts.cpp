#include "Game/CoreServices/StartupHosts.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Game/Gameplay/Ai/AiBehaviourHost.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Utilities/SmallComponents.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/RequestService.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/PromotionOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/AppServices/Achievements/AchievementReporter.h"
#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"
#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/AppServerServices.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/LogCapture.h"
#include "Game/AppServices/NotificationBridge.h"
#include "Game/AppServices/TextFitApplier.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/PromotionFeed.h"
#include "Game/AppServices/Promotions/PromotionOfferSync.h"
#include "Game/AppServices/Promotions/TriggerDirectory.h"
#include "Game/AppServices/ServerNotices.h"
#include "Game/AppServices/Social/RankingService.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/AppServices/WordFilter.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Online/PurchaseService.h"
#include "Game/Online/RewardedVideoService.h"

namespace Game
{
OrvanEngine::Enumerator DevBootstrap::SetupRoutine(bool) { co_return; }
} // namespace Game

namespace Game::App
{
namespace
{
// Takes the sink off the hub when the game side restarts.
class EventSinkListening final : public Core::IRegistration
{
public:
    explicit EventSinkListening(OrvanEngine::Ref<EventSinkService> sink) : m_Sink(std::move(sink)) {}
    void Dispose() override
    {
        if (m_Sink && Game::ServiceRegistry::get_Events())
            static_cast<IEventSinkService&>(*m_Sink).Unsubscribe();
        m_Sink = nullptr;
    }

private:
    OrvanEngine::Ref<EventSinkService> m_Sink;
};

// What the gameplay reads of the app services: their clock and the current configuration.
class AppServicesSeam final : public IAppServices
{
public:
    int64_t GetUnixTime() override { return ServiceRegistry::Clock().GetUnixTime(); }
    bool HasConfig() override { return static_cast<bool>(ConfigProvider::Current().get_Config()); }
};
} // namespace

OrvanEngine::Enumerator ServicesBootstrap::SetupRoutine(bool)
{
    // Made once: a restart keeps the services and their listeners.
    if (!ServiceRegistry::Resume())
        ServiceRegistry::Resume() = std::make_shared<ResumeNotifier>();
    if (!ServiceRegistry::Restart())
        ServiceRegistry::Restart() = std::make_shared<RestartMarker>();
    if (!ServiceRegistry::Activity())
        ServiceRegistry::Activity() = std::make_shared<ActivityGuard>();
    if (!ServiceRegistry::Session())
        ServiceRegistry::Session() = std::make_shared<ServerSession>();
    if (!ServiceRegistry::Online())
        ServiceRegistry::Online() = std::make_shared<OnlineController>();
    if (!ServiceRegistry::Catalog())
        ServiceRegistry::Catalog() = std::make_shared<ContentCatalog>();
    if (!RequestService::Current())
        RequestService::Current() = std::make_shared<RequestService>();
    if (!GameplaySeams::AppServices())
        GameplaySeams::AppServices() = std::make_shared<AppServicesSeam>();
    const bool newBootstrap = ServiceRegistry::get_Bootstrap().Get() != this;
    // The registry's own: the clock, the log sink and the notices are there from the start; the promotions are made with them.
    if (newBootstrap && Registry::MadeRecord().empty())
    {
        Registry::NoteMade("ServerClock");
        Registry::NoteMade("Log");
        OnlineContent::MakePromotions();
        Registry::NoteMade("Promotions");
        Notices();
        Registry::NoteMade("Notices");
    }
    // First of the children; a restart destroys the children, so it is made again first.
    if (Registry::FirstChild() == nullptr)
    {
        Registry::FirstChild() = GameObjectUtil::CreatePersistentChild<Core::CoroutineRunnerComponent>(get_CachedTransform());
        Registry::NoteMade("FirstChild");
    }
    if (newBootstrap)
    {
        ServiceRegistry::set_Bootstrap(OrvanEngine::Ref<ServicesBootstrap>(this));
        Registry::NoteMade("Bootstrap");
    }
    MakeBackendServices();
    // The menu side starts the right-to-left text fitter when the language reads right to left.
    if (!Ui::UiServiceFactories::RightToLeftFixer())
        Ui::UiServiceFactories::RightToLeftFixer() = [](const std::string& watched) { TextFitApplier::StartFor(watched); };
    if (!m_EventSink)
    {
        const OrvanEngine::Ref<EventSinkService> sink = GameObjectUtil::CreatePersistentChild<EventSinkService>(get_CachedTransform());
        m_EventSink = sink;
        // Reached through its interface, as its users do; its set-up ends in one step.
        for (OrvanEngine::Enumerator step = static_cast<IEventSinkService&>(*sink).Initialize(); Deref(step).MoveNext();)
            co_yield step->get_Current();
    }
    const OrvanEngine::Ref<EventSinkService> sink = get_EventSink();
    if (!sink || !Game::ServiceRegistry::get_Events())
        co_return;
    static_cast<IEventSinkService&>(*sink).Subscribe();
    Registrations.push_back(std::make_shared<EventSinkListening>(sink));
    Log("App services: the event sink listens to the gameplay hub");
}

OrvanEngine::Ref<EventSinkService> ServicesBootstrap::get_EventSink() const { return m_EventSink.As<EventSinkService>(); }

void ServicesBootstrap::MakeBackendServices()
{
    // In the registry's order: the hub before the dispatcher that listens to it,
    // the configuration before the session that reads it.
    if (!Registry::Environment())
    {
        Registry::Environment() = std::make_shared<EnvironmentSelector>();
        Registry::NoteMade("Environment");
    }
    if (Registry::Coroutines() == nullptr)
    {
        Registry::Coroutines() = GameObjectUtil::CreatePersistentChild<Core::CoroutineRunnerComponent>(get_CachedTransform());
        Registry::NoteMade("Coroutines");
    }
    if (!ServiceRegistry::Events())
    {
        ServiceRegistry::Events() = std::make_shared<AppEventHub>();
        Registry::NoteMade("Events");
    }
    if (!Registry::Api())
    {
        Registry::Api() = std::make_shared<ApiContext>();
        Registry::NoteMade("ApiContext");
    }
    // The stored copy, or the built-in one when that is newer; nothing when one is current.
    if (!ConfigProvider::Current().get_Config())
    {
        ConfigProvider::Current().LoadStartupConfig();
        // Both copies may be refused: only a configuration that is there is named as made.
        if (ConfigProvider::Current().get_Config())
            Registry::NoteMade("Config");
    }
    if (!ServerServices::Current())
        ServerServices::Current() = std::make_shared<AppServerServices>();
    if (OnlineContent::MakeCommands())
        Registry::NoteMade("Commands");
    if (!Registry::Analytics())
    {
        Registry::Analytics() = std::make_shared<AnalyticsDispatcher>();
        Registry::NoteMade("Analytics");
    }
    // The analytics tracker polls the online operations; its loop starts at the first set-up.
    if (Online::OnlineRegistry::Tracker() == nullptr)
    {
        Online::OnlineRegistry::Tracker() = GameObjectUtil::CreatePersistentChild<Online::AnalyticsTracker>(get_CachedTransform());
        Registry::NoteMade("OnlinePoller");
    }
    if (Registry::Session() == nullptr)
    {
        Registry::Session() = GameObjectUtil::CreatePersistentChild<BackendSession>(get_CachedTransform());
        Registry::NoteMade("Session");
    }
    if (Registry::TriggerDirectory() == nullptr)
    {
        Registry::TriggerDirectory() = std::make_shared<TriggerDirectory>();
        Registry::NoteMade("TriggerDirectory");
    }
    if (Registry::Social() == nullptr)
    {
        // The screens reach it as their connection; the kit starts now and answers between frames.
        Registry::Social() = std::make_shared<SocialManager>();
        ISocialConnection::Current() = Registry::Social();
        Registry::Social()->Awake();
        Registry::NoteMade("Social");
    }
    if (Registry::SpareChild() == nullptr)
    {
        Registry::SpareChild() = GameObjectUtil::CreatePersistentChild<Core::CoroutineRunnerComponent>(get_CachedTransform());
        Registry::NoteMade("SpareChild");
    }
    if (!RankingService::Current())
    {
        RankingService::Current() = std::make_shared<RankingService>();
        Registry::NoteMade("Rankings");
    }
    if (OnlineContent::MakeFeed())
        Registry::NoteMade("PromotionFeed");
    if (!Registry::Achievements())
    {
        Registry::Achievements() = std::make_shared<AchievementReporter>();
        Registry::NoteMade("Achievements");
    }
    if (!Registry::RecordStore())
    {
        Registry::RecordStore() = std::make_shared<ContentRecordStore>();
        Registry::NoteMade("RecordStore");
    }
    // The word filter is one instance for the run; its list is read at the set-up.
    if (std::find(Registry::MadeRecord().begin(), Registry::MadeRecord().end(), "WordFilter") == Registry::MadeRecord().end())
    {
        Words();
        Registry::NoteMade("WordFilter");
    }
    if (!Registry::GameServer())
    {
        Registry::GameServer() = std::make_shared<GameServerApi>();
        Registry::NoteMade("GameServer");
    }
    if (!m_LinkTracker)
    {
        m_LinkTracker = std::make_shared<LinkTracker>();
        Registry::SessionInfo() = m_LinkTracker->Access;
        Registry::NoteMade("SessionInfo");
    }
}

void ServicesBootstrap::SetupBackend(const std::shared_ptr<Core::IStartupPlayer>& startupPlayer)
{
    // The environment follows the player of this start; the loops run once per run.
    if (const auto* player = dynamic_cast<const Player*>(startupPlayer.get()))
        Deref(Registry::Environment().get()).Select(*player);
    const OrvanEngine::Ref<BackendSession> session = Registry::Session();
    if (session == nullptr)
        return;
    session->Subscribe();
    // The online operations' controller, first: what the set-up starts may report through it.
    if (Online::OnlineRegistry::Controller() == nullptr)
    {
        Online::OnlineRegistry::Controller() = GameObjectUtil::CreatePersistentChild<Online::AnalyticsController>(get_CachedTransform());
        if (const std::shared_ptr<OnlineController>& online = ServiceRegistry::Online())
            online->TimingSink = [](const std::string& label, int64_t ms) {
                if (const OrvanEngine::Ref<Online::AnalyticsController>& analytics = Online::OnlineRegistry::Controller())
                    analytics->TrackStartupTiming(label, ms);
            };
        Registry::NoteMade("OnlineOperations");
    }
    // Events reported before this reach no tracker; a restart keeps the ones added.
    if (const std::shared_ptr<AnalyticsDispatcher>& analytics = Registry::Analytics(); analytics && analytics->Trackers().empty())
        analytics->AddTrackers(AnalyticsSettings::FromBuild());
    const bool first = Registry::PlayerSync() == nullptr;
    if (first)
    {
        Registry::PlayerSync() = GameObjectUtil::CreatePersistentChild<PlayerSync>(get_CachedTransform());
        Registry::NoteMade("PlayerSync");
        PlayerSync::StartLoop(Registry::PlayerSync());
        // The tracker loads its queue at its start message; its loop starts once per run.
        if (const OrvanEngine::Ref<Online::AnalyticsTracker>& tracker = Online::OnlineRegistry::Tracker())
            tracker->Initialize();
        Registry::ReportChild() = GameObjectUtil::CreatePersistentChild<Core::CoroutineRunnerComponent>(get_CachedTransform());
        Registry::NoteMade("ReportChild");
        // Not waited for: it waits for the player and the kit itself.
        if (Registry::Social() && Registry::Coroutines())
            Registry::Coroutines()->RunCoroutine(Registry::Social()->CreateStartRoutine());
        session->StartLoop();
    }
    if (const std::shared_ptr<TriggerDirectory>& triggers = Registry::TriggerDirectory())
        triggers->Start();
    try
    {
        Words().Initialize();
    }
    catch (const std::exception& e)
    {
        LogError(std::string("App services: ") + e.what());
    }
    Notices().Subscribe();
    // The rewarded-video service and the object its service's events come to.
    Online::RewardedVideoService::get_Instance();
    if (!Online::IPurchaseService::Current())
    {
        Online::IPurchaseService::Current() = std::make_shared<Online::PurchaseService>(Online::StoreCatalogue::LoadResource());
        // The store's native side answers to this object by name.
        GameObjectUtil::CreatePersistentChild<Online::StoreMessageReceiver>(get_CachedTransform())->get_gameObject()->set_name(
            OrvanEngine::String::New(Online::StoreMessageReceiver::kObjectName));
    }
    OnlineContent::Setup();
    if (!PromotionOfferSync::Current())
        PromotionOfferSync::Current() = std::make_shared<PromotionOfferSync>();
    PromotionOfferSync::Current()->Subscribe();
    const bool catalog = !CompetitionCatalog::Current();
    CompetitionCatalog::Setup();
    if (catalog)
        Registry::NoteMade("ContentCatalog");
    // Listens from its enable message on; made once, a restart keeps it.
    if (Registry::NotificationBridge() == nullptr)
    {
        Registry::NotificationBridge() = GameObjectUtil::CreatePersistentChild<NotificationBridge>(get_CachedTransform());
        Registry::NoteMade("NotificationBridge");
    }
    RankingService::Setup();
    if (Registry::LateChild() == nullptr)
    {
        Registry::LateChild() = GameObjectUtil::CreatePersistentChild<LogCapture>(get_CachedTransform());
        Registry::NoteMade("LateChild");
    }
    // Each set-up binds the link counts to the player it starts (once per gameplay hub).
    if (m_LinkTracker)
        m_LinkTracker->Subscribe();
    // The core restart destroys the bootstrap's children with its routines: the set-up makes them again.
    const std::vector<std::string>& record = Registry::MadeRecord();
    if (record.size() > m_MadeLogged)
    {
        std::string made;
        for (size_t i = m_MadeLogged; i < record.size(); ++i)
            made += (made.empty() ? "" : ", ") + record[i];
        Log(std::string(m_MadeLogged == 0 ? "App services: made " : "App services: made again: ") + made);
        m_MadeLogged = record.size();
    }
}

void ServicesBootstrap::OnDestroy() { TearDownServices(); }

void ServicesBootstrap::TearDownServices()
{
    if (std::exchange(m_TornDown, true))
        return;
    std::vector<std::string>& steps = Registry::TeardownRecord();
    AppLog::Write("App services: tearing down");
    steps.emplace_back("Log");
    if (const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines())
    {
        host->StopRunning();
        steps.emplace_back("Coroutines");
    }
    if (const std::shared_ptr<TriggerDirectory>& triggers = Registry::TriggerDirectory(); triggers && triggers->IsStarted())
    {
        triggers->Stop();
        steps.emplace_back("TriggerDirectory");
    }
    if (const std::shared_ptr<PromotionService>& promotions = OnlineContent::Promotions())
    {
        promotions->Unsubscribe();
        steps.emplace_back("Promotions");
    }
    if (const std::shared_ptr<PromotionFeed>& feed = OnlineContent::Feed())
    {
        feed->Unsubscribe();
        steps.emplace_back("PromotionFeed");
    }
    Notices().Unsubscribe();
    if (const std::shared_ptr<PromotionOfferSync>& offers = PromotionOfferSync::Current())
        offers->Unsubscribe();
    steps.emplace_back("Notices");
    if (OrvanEngine::Ref<OrvanEngine::Component>& transient = Registry::TransientChild(); transient != nullptr)
    {
        // Only a routine host is destroyed with its object: anything else placed there is not ours to destroy.
        if (transient.As<Core::CoroutineRunnerComponent>())
        {
            const OrvanEngine::Ref<OrvanEngine::GameObject> object = transient->get_gameObject();
            OrvanEngine::Object::Destroy(transient);
            OrvanEngine::Object::Destroy(object);
            steps.emplace_back("TransientChild");
        }
        else
            LogWarning("App services: the transient child is no routine host; it is let go, not destroyed");
        transient = nullptr;
    }
    if (const OrvanEngine::Ref<TextFitApplier>& fitter = Registry::TextFitApplier())
    {
        fitter->Unsubscribe();
        steps.emplace_back("TextFitApplier");
    }
    if (std::exchange(Registry::SessionInfo(), nullptr))
        steps.emplace_back("SessionInfo");
    if (const std::shared_ptr<LinkTracker> tracker = std::exchange(m_LinkTracker, nullptr))
    {
        tracker->Unsubscribe();
        steps.emplace_back("LinkTracker");
    }
    std::string done;
    for (const std::string& step : steps)
        done += (done.empty() ? "" : ", ") + step;
    Log("App services: torn down: " + done);
}

OrvanEngine::Enumerator ServicesBootstrap::PostStartRoutine(std::shared_ptr<Core::IStartupPlayer> player)
{
    SetupBackend(player);
    StartCoroutine(RaiseConfigLoaded());
    co_return;
}

OrvanEngine::Enumerator ServicesBootstrap::RaiseConfigLoaded()
{
    // The frame after the start-up ended (the app bootstrap is looked up each frame).
    do
        co_yield nullptr;
    while (Core::ServiceRegistry::get_AppBootstrap() && Core::ServiceRegistry::get_AppBootstrap()->IsStartingUp());
    if (const std::shared_ptr<AppEventHub> hub = ServiceRegistry::Events())
        hub->ConfigLoaded.Raise();
    if (const std::shared_ptr<AnalyticsDispatcher> analytics = Registry::Analytics())
        analytics->NotifyStarted();
    // The installed player (repaired, its hero in the party) takes part in the
    // promotion events delivered now; those no longer delivered end.
    // Held here: a listener of the events may replace the model's player.
    if (auto* model = dynamic_cast<GameModel*>(Game::ServiceRegistry::get_Game()))
        if (const std::shared_ptr<Player> player = model->player)
            PromotionEventSync::Run(player.get());
}
} // namespace Game::App

namespace Game::Ai
{
// The AI service, whose own set-up makes the behaviour host.
OrvanEngine::Enumerator AiBootstrap::SetupRoutine(bool firstStart)
{
    if (!firstStart && AiService::get_Current())
        co_return;
    OrvanEngine::Ref<AiService> service = GameObjectUtil::CreatePersistentChild<AiService>(get_CachedTransform());
    OrvanEngine::Enumerator setup = service->Initialize(firstStart);
    while (setup->MoveNext())
        co_yield setup->get_Current();
}
} // namespace Game::Ai

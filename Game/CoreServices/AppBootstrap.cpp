/*
 * Brings the game up, restarts it in place and reacts to pausing, focus and back requests. Start
 * settles the build kind, fills the tables and the service registries, then runs StartupRoutine as
 * a coroutine, with StartupOrQuit turning an error into the end of the program. Restart tears down
 * the hosts in CreatedHosts in reverse order and sends the same routine over them again instead of
 * making new ones. RestartHandle tells whether a restart runs, and IsRestartable combines it with
 * further conditions for the pause handling. The last steps of a launch wait for the ConfigLoaded
 * event, which calls CompleteLaunch.
 */
#include "Game/CoreServices/AppBootstrap.h"

#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/NotificationBridge.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Base/TypeName.h"
#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Config/UiStyle.h"
#include "Game/CoreServices/AdRewards.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/BuildInfo.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/CoreServices/Layers.h"
#include "Game/CoreServices/LoadingView.h"
#include "Game/Screens/Widgets/MaterialFader.h"
#include "Game/CoreServices/NativeRuntime.h"
#include "Game/CoreServices/NotificationSchedule.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/StartupHosts.h"
#include "Game/CoreServices/StartupSeams.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Rewards/RewardParts.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/LogHelper.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Time.h"

// Steps a routine inside the calling coroutine, yielding every value it yields,
// so that the waits it asks for take effect here and it ends before the caller goes on.
#define GAME_STEP_INSIDE(routine)                                                                   \
    for (OrvanEngine::Enumerator game_stepped_ = (routine); Deref(game_stepped_).MoveNext();) \
    co_yield game_stepped_->get_Current()

namespace Game::Core
{
namespace
{
using OrvanEngine::Enumerator;
using OrvanEngine::Ref;

// The parent itself stays, which a restart relies on: the transient root and the hosts are emptied
// this way and then used again.
void DestroyChildren(const Ref<OrvanEngine::Transform>& parent)
{
    for (const Ref<OrvanEngine::Transform>& child : TransformExtensions::GetChildren(parent, false))
        OrvanEngine::Object::Destroy(child->get_gameObject());
}

// The stored language name as a language value; none (the error logged) when it names none.
std::optional<TextLocalizer::Language> ParseStoredLanguage(const std::string& name)
{
    // The search includes Unknown, the last value, so its name is accepted too. A name that
    // matches nothing throws only to be caught below, which gives the logger a real exception and
    // the caller an empty result.
    try
    {
        for (int32_t v = 0; v <= static_cast<int32_t>(TextLocalizer::Language::Unknown); ++v)
            if (TextLocalizer::LanguageName(static_cast<TextLocalizer::Language>(v)) == name)
                return static_cast<TextLocalizer::Language>(v);
        ThrowArgument("Requested value '" + name + "' was not found.");
    }
    catch (const OrvanEngine::ArgumentException& e)
    {
        OrvanEngine::Debug::LogException(e);
    }
    return std::nullopt;
}

// Steps a start-up routine. An error that ends it would leave the loading view
// up for good: it ends the program instead, with a status that is not 0 and the
// reason in the log.
Enumerator StartupOrQuit(Enumerator routine)
{
    // The routine is stepped by hand so that each MoveNext runs inside the try block. Both
    // handlers only record the failure, and the code after them logs it and quits in one place.
    // Values the routine yields are passed on unchanged, so its waits work as if it had been
    // started directly.
    for (;;)
    {
        bool more = false;
        bool failed = false;
        std::string reason;
        try
        {
            more = Deref(routine).MoveNext();
        }
        catch (const OrvanEngine::ScriptException& e)
        {
            failed = true;
            reason = ErrorMessage(e);
            OrvanEngine::Debug::LogException(e);
        }
        catch (const std::exception& e)
        {
            failed = true;
            reason = ErrorMessage(e);
        }
        if (failed)
        {
            LogError("Game start-up: the start-up cannot complete, so the game quits: " + reason);
            OrvanEngine::Application::Quit(AppBootstrap::kStartupFailedStatus);
            co_return;
        }
        if (!more)
            co_return;
        co_yield routine->get_Current();
    }
}

} // namespace

void QuitConfirmation::Show()
{
    if (IMenuNavigation* menus = MenuServices::Navigation().get())
        menus->ShowQuitConfirmation();
}

void AppBootstrap::Start()
{
    // The phone code's message host follows the bundle's setting; the game follows it too,
    // also when the bundle names none (the phone code then takes the testing host).
    const int32_t live = NativeRuntime::BundleLiveState();
    // IsLive has to be settled before the check below and before StartupRoutine reads it to decide
    // on the development host, the stored language and the choice screen. A state that is neither
    // 0, 1 nor kNamesNone leaves the setting as it was.
    if (live == 0 || live == 1)
    {
        AppSettings::IsLive = live == 1;
        Log(std::string("Build settings: the bundle makes this a ") + (live == 1 ? "live" : "testing") + " build");
    }
    else if (live == NativeRuntime::kNamesNone)
    {
        AppSettings::IsLive = false;
        Log("Build settings: the bundle names no IsLive: a testing build, as the phone code's message host");
    }
    // Returning here leaves the services unregistered and the start-up coroutine unstarted, so a
    // live build that fails the check goes no further than its error in the log.
    if (AppSettings::IsLive && !CheckLiveBuild())
        return;
    // The static tables: the kinds, the skills, then the icons the kinds name.
    BalanceConfig::Initialize();
    TuningConfig::Initialize();
    TuningConfig::LoadSettings();
    UiStyle::RefreshRuntimeIcons();
    OrvanEngine::QualitySettings::set_antiAliasing(AppSettings::DebugSwitch1 ? 8 : 0);
    TuneGarbageCollector();
    Layers::Initialize();
    ApplyFrameRateSettings();
    OrvanEngine::Screen::set_sleepTimeout(OrvanEngine::SleepTimeout::NeverSleep);
    // Must run before the loading view is first asked for, since CurrentLoadingView instantiates
    // it through the registered asset loader.
    RegisterServices();
    // The gameplay side saves on a pause only while a floor is in play and no restart runs.
    GameplayHostSeams::IsGameReady() = [] {
        IAppBootstrap* app = ServiceRegistry::get_AppBootstrap();
        return app && app->IsRestartable();
    };
    // The gameplay pools keep their objects under the core services' persistent root.
    GameplayHostSeams::PersistentRoot() = [] { return ServiceRegistry::get_PersistentRoot(); };
    // Gives the first return from the background a time to measure from, even if no pause has been
    // recorded by then.
    BackgroundTime = App::ServiceRegistry::Clock().GetUnixTime();
    QuitDialog = std::make_unique<QuitConfirmation>(this);
    // The loader serves the built-in resources in the frame it was made in.
    CurrentLoadingView().SetVisible(true);
    StartCoroutine(StartupOrQuit(StartupRoutine(true, nullptr)));
}

bool AppBootstrap::CheckLiveBuild()
{
    // Each failed condition logs its own reason and ends the check, so a build with several
    // problems reports only the first. The order is settings, then the built-in configuration,
    // then the test event.
    if (!AppSettings::RequiredFlag1 || !AppSettings::EnableOptionalService || !AppSettings::EncryptLocalFiles || !AppSettings::RequiredFlag2 ||
        AppSettings::UseAssetBundles)
    {
        LogError("Game start-up: a live build needs its services, encrypted local files and no asset bundles");
        return false;
    }
    if (!ResourceUtil::Load<OrvanEngine::TextAsset>(GameConfig::BuiltInPath(), false))
    {
        LogError("Game start-up: the built-in game configuration of version " + std::to_string(AppSettings::ConfigVersion) + " is missing");
        return false;
    }
    if (PromotionEventDefaults::InjectTestEvent)
    {
        LogError("Game start-up: a live build does not inject the test event");
        return false;
    }
    return true;
}

void AppBootstrap::RegisterServices()
{
    // The perks first: the runestones give them their names and unlocks.
    PerkCatalog::Initialize();
    ServiceRegistry::set_AppBootstrap(Ref<AppBootstrap>(this));
    ServiceRegistry::set_BuildInfo(std::make_shared<BuildInfo>());
    Ref<OrvanEngine::GameObject> persistent = OrvanEngine::New<OrvanEngine::GameObject>(kPersistentRootName);
    ServiceRegistry::set_PersistentRoot(persistent->get_transform());
    OrvanEngine::Object::DontDestroyOnLoad(persistent->get_transform());
    // The two roots differ in what a restart does to them: RestartRoutine destroys the children of
    // the transient root and leaves those of the persistent root alone. Both root objects survive
    // scene loads, so the registered transforms stay usable.
    Ref<OrvanEngine::GameObject> transient = OrvanEngine::New<OrvanEngine::GameObject>(kTransientRootName);
    ServiceRegistry::set_TransientRoot(transient->get_transform());
    OrvanEngine::Object::DontDestroyOnLoad(transient->get_transform());
    // The seams are filled only when empty, so an implementation put in place earlier is kept.
    if (!GameplaySeams::Perks())
        GameplaySeams::Perks() = std::make_shared<PerkCatalogSeam>();
    // The goals measure their progress through the descriptor table.
    if (!GameplaySeams::StatDescriptors())
        GameplaySeams::StatDescriptors() = std::make_shared<StatDescriptorSeam>();
    // Goals add to rewards and the ceremonies pick their frames through the record.
    if (!GameplaySeams::Rewards())
        GameplaySeams::Rewards() = std::make_shared<RewardPartsSeam>();
    if (!PresentationSeams::RewardFrames())
        PresentationSeams::RewardFrames() = std::make_shared<RewardFrameFactsSeam>();
    ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
    ServiceRegistry::set_AssetLoader(GameObjectUtil::CreatePersistentChild<AssetLoader>(get_CachedTransform()));
    // After the hub, which hears the first language; its construction loads the texts.
    ServiceRegistry::set_Localizer(std::make_shared<TextLocalizer>());
    ServiceRegistry::set_DeviceClock(GameObjectUtil::CreatePersistentChild<TamperProofClock>(get_CachedTransform()));
}

// Only tier 1 counts as low: 30 frames a second and a fixed step of 0.04 s, which is 25 steps a
// second, against 60 frames and 0.02 s, or 50 steps, for the others. AppliedTier remembers the
// last tier set, so repeated calls, such as the one in each restart, return early unless the tier
// has changed.
void AppBootstrap::ApplyFrameRateSettings()
{
    const int32_t tier = IsLowTierForced() ? 1 : DeviceTier::Get();
    if (tier == AppliedTier)
        return;
    const bool low = tier == 1;
    OrvanEngine::Application::set_targetFrameRate(low ? 30 : 60);
    OrvanEngine::Time::set_fixedDeltaTime(low ? 0.04f : 0.02f);
    OrvanEngine::Time::set_maximumDeltaTime(low ? 0.3f : 0.2f);
    AppliedTier = tier;
}

bool AppBootstrap::IsLowTierForced() { return OrvanEngine::PlayerPrefs::GetInt(kLowTierKey, 0) != 0; }

void AppBootstrap::SetLowTierForced(bool forced)
{
    // The preference is written first because ApplyFrameRateSettings reads it back. Turning the
    // force off does not mean a high tier: the device's own tier decides again.
    OrvanEngine::PlayerPrefs::SetInt(kLowTierKey, forced ? 1 : 0);
    ApplyFrameRateSettings();
}

void AppBootstrap::TuneGarbageCollector()
{
    // Uses the device's own tier and not the forced one. As this runs only from Start, a later
    // change of the preference has no effect on the collector.
    if (DeviceTier::Get() <= 1 && !OrvanEngine::Application::get_isEditor())
        NativeRuntime::SetGcFreeSpaceDivisor(16);
}

LoadingView& AppBootstrap::CurrentLoadingView()
{
    // Kept under the bootstrap, the view outlives scene loads; should something
    // still destroy it, the next step that shows it makes a new one.
    if (!m_LoadingView)
    {
        Ref<OrvanEngine::GameObject> view = Deref(ServiceRegistry::get_AssetLoader()).Instantiate(kLoadingViewPath);
        m_LoadingView = Deref(view).GetComponent<LoadingView>();
        Deref(m_LoadingView).get_transform()->SetParent(get_CachedTransform(), false);
        // Unlike the reference above, this flag does not change when the view is destroyed;
        // IsRestartable uses it to tell whether a view has ever been made.
        m_HasLoadingView = true;
    }
    return Deref(m_LoadingView);
}

// True only when a restart could begin now. It is asked on each pause and resume and, through the
// gameplay seam, before a save, so a new condition here affects all of those. An empty floor state
// and state 0 both count as not in play; state 1, for example, passes.
bool AppBootstrap::IsRestartable()
{
    if (!m_HasLoadingView || CoroutineHelper::IsRunning(RestartHandle))
        return false;
    if (const std::shared_ptr<App::ActivityGuard> guard = App::ServiceRegistry::Activity(); guard && guard->IsBusy())
        return false;
    if (NotificationSetupTrigger* trigger = ServiceRegistry::get_NotificationSetup(); trigger && trigger->Waiting)
        return false;
    const std::optional<int32_t> floor = StartupSeams::Operations()->CurrentFloorState();
    return floor && *floor != 0;
}

void AppBootstrap::HideLoadingView()
{
    if (m_LoadingView)
        m_LoadingView->Hide();
}

// Goes through CurrentLoadingView, so reporting progress makes a new view if the old one is gone.
// HideLoadingView, in contrast, does nothing without one.
void AppBootstrap::ShowProgress(float value)
{
    CurrentLoadingView().SetProgress(value);
    Log("Game start-up: loading progress " + ToText(value));
}

// Makes a host and runs its whole set-up before the caller goes on. The host joins CreatedHosts
// only after that, so the list holds hosts in the order in which they became ready. Restarts
// depend on this order: set-up walks it forwards and teardown backwards. A host whose set-up
// throws is never listed.
template <class T>
Enumerator AppBootstrap::CreateHost()
{
    Ref<CoroutineHost> host(GameObjectUtil::CreateChild<T>(nullptr).Get());
    Log("Game start-up: created " + TypeNameOf<T>());
    GAME_STEP_INSIDE(host->Initialize(true));
    CreatedHosts.push_back(host);
}

// Serves both the first start, which creates the hosts, and a restart, which sets up the existing
// ones again; from the player's loading on, the two share one path. A null player means that one
// is loaded or created here. The progress values rise along the way, and the final 1.0 comes from
// CompleteLaunch.
Enumerator AppBootstrap::StartupRoutine(bool firstStart, std::shared_ptr<IStartupPlayer> player)
{
    m_StartingUp = true;
    DebugTiming::RestartWatch();
    Stopwatch whole = DebugTiming::StartNew();
    const std::shared_ptr<IStartupOperations> operations = StartupSeams::Operations();
    if (firstStart)
    {
        ShowProgress(0.1f);
        GAME_STEP_INSIDE(CreateHost<GameBootstrap>());
        co_yield nullptr;
        if (!AppSettings::IsLive)
        {
            GAME_STEP_INSIDE(CreateHost<DevBootstrap>());
            co_yield nullptr;
        }
        ShowProgress(0.2f);
        GAME_STEP_INSIDE(CreateHost<App::ServicesBootstrap>());
        GAME_STEP_INSIDE(CreateHost<Ui::UiBootstrap>());
        co_yield nullptr;
        ShowProgress(0.3f);
        GAME_STEP_INSIDE(CreateHost<Ai::AiBootstrap>());
        co_yield nullptr;
        GAME_STEP_INSIDE(CreateHost<Mode::ModeBootstrap>());
        co_yield nullptr;
        GAME_STEP_INSIDE(Initialize(true));
        co_yield nullptr;
        ShowProgress(0.4f);
    }
    else
    {
        // A copy: the list is the run's, and a host's set-up must not change what is walked.
        const std::vector<Ref<CoroutineHost>> hosts = CreatedHosts;
        for (const Ref<CoroutineHost>& host : hosts)
        {
            // RestartRoutine switched the host off, so it has to be active again before its set-up
            // runs.
            Deref(host).get_gameObject()->SetActive(true);
            GAME_STEP_INSIDE(host->Initialize(false));
        }
        // The bootstrap's own children come back only after the hosts are set up. AdRewards is one
        // of them and subscribes in OnEnable; enabled earlier, it could miss the hubs, since it
        // skips those that are absent.
        for (const Ref<OrvanEngine::Transform>& child : TransformExtensions::GetChildren(get_CachedTransform(), false))
            child->get_gameObject()->SetActive(true);
    }
    DebugTiming::LogElapsed("the bootstraps' set-up");

    if (firstStart)
        m_FirstLoadRolls = OrvanEngine::Random::get_state();
    // The exchange empties the member before the call, so the action runs once and the next
    // start-up does not repeat it. It runs ahead of the player's loading, so what it changes is
    // already in place when the player is read.
    if (std::function<void()> beforeLoad = std::exchange(m_BeforeLoad, nullptr))
        beforeLoad();
    if (!player)
        player = operations->LoadOrCreatePlayer();
    Deref(player.get()).ApplyPendingState();
    if (!AppSettings::IsLive)
    {
        TextLocalizer& localizer = Deref(ServiceRegistry::get_Localizer());
        const std::string current = TextLocalizer::LanguageName(localizer.get_Language());
        const NullableText stored = player->GetStoredLanguage();
        if (stored && !stored->empty() && *stored != current)
            if (const std::optional<TextLocalizer::Language> language = ParseStoredLanguage(*stored))
            {
                Log("Game start-up: the language " + current + " differs from the stored " + *stored + "; switching");
                localizer.SetLanguage(*language);
                // A language the build has no table for leaves the localiser in its
                // fallback: restarting would find the same difference for ever.
                if (TextLocalizer::LanguageName(localizer.get_Language()) == *stored)
                {
                    // This start-up must end here: the new restart tears down the hosts just set
                    // up and loads the player afresh. Going on would run the preparation and the
                    // completion notices on hosts that are about to go.
                    m_StartingUp = false;
                    Restart(nullptr);
                    co_return;
                }
                Log("Game start-up: the stored language " + *stored + " could not be loaded; going on in " +
                    TextLocalizer::LanguageName(localizer.get_Language()));
            }
    }
    co_yield operations->RunPreparation(player);

    ShowProgress(0.5f);
    if (!AppSettings::IsLive)
    {
        // Only a testing build asks, and only while the player has no identifier; the start-up
        // then waits until the choice routine ends.
        const NullableText chosen = player->GetChosenIdentifier();
        if (!chosen || chosen->empty())
            co_yield StartCoroutine(CurrentLoadingView().ShowChoices(player, operations->ChoiceEntries()));
    }

    // The hosts hear of the completion first, in set-up order, and this object after them. Its own
    // OnStartupComplete needs the game, menu and application hubs to exist. The routine after the
    // start is run once everyone has been told.
    ShowProgress(0.618f);
    {
        const std::vector<Ref<CoroutineHost>> hosts = CreatedHosts;
        for (const Ref<CoroutineHost>& host : hosts)
            Deref(host).NotifyStartupComplete();
    }
    NotifyStartupComplete();
    co_yield StartCoroutine(Deref(App::ServiceRegistry::get_Bootstrap()).PostStartRoutine(player));

    co_yield operations->RunInstallation(player);
    operations->InstallStatScaling(player);
    ShowProgress(0.764f);

    if (firstStart)
    {
        // The stopwatch began at the top of the routine, so the reported time includes the waits
        // on the way, such as the choice screen of a testing build.
        Deref(App::ServiceRegistry::Online()).ReportTiming(player, kStartupTimingLabel, static_cast<int64_t>(whole.ElapsedMilliseconds()));
        ServiceRegistry::set_NotificationSetup(std::make_shared<NotificationSetupTrigger>());
    }
    else if (NotificationSetupTrigger* trigger = ServiceRegistry::get_NotificationSetup())
        trigger->Rejoin();
    m_StartingUp = false;
    Log("Game start-up: " + std::to_string(CreatedHosts.size()) + " bootstraps set up, waiting for the launch");
}

void AppBootstrap::Restart(std::shared_ptr<IStartupPlayer> player) { Restart(std::move(player), nullptr); }

void AppBootstrap::Restart(std::shared_ptr<IStartupPlayer> player, std::function<void()> beforeLoad)
{
    Assert::IsFalse(CoroutineHelper::IsRunning(RestartHandle), std::string("A restart was asked for while one runs; it replaces the running one."));
    // The old routine has to stop before a new one begins, or two of them would tear down and set
    // up the same hosts in alternate steps.
    CoroutineHelper::Stop(Ref<OrvanEngine::MonoBehaviour>(this), RestartHandle);
    if (const std::shared_ptr<App::RestartMarker> marker = App::ServiceRegistry::Restart())
        marker->Restarting = true;
    // An opened notification's link waits for play to begin again.
    if (const Ref<App::NotificationBridge>& bridge = App::Registry::NotificationBridge())
        bridge->Hold();
    RestartHandle = CoroutineHelper::Start(Ref<OrvanEngine::MonoBehaviour>(this), RestartRoutine(std::move(player), std::move(beforeLoad)));
}

Enumerator AppBootstrap::RestartRoutine(std::shared_ptr<IStartupPlayer> player, std::function<void()> beforeLoad)
{
    // Its first step runs inside Restart, before any later restart can begin.
    const uint32_t run = ++m_RestartRuns;
    CurrentLoadingView().SetVisible(true);
    // Waits one step with the loading view already up, so the teardown does not start in the same
    // step that shows it.
    co_yield nullptr;
    const std::vector<Ref<CoroutineHost>> hosts = CreatedHosts;
    // All hosts drop their registrations before any is torn down, so that an event raised during
    // one teardown does not reach another host that is already half gone.
    for (const Ref<CoroutineHost>& host : hosts)
        Deref(host).DisposeRegistrations();
    if (Ref<OrvanEngine::Transform> transient = ServiceRegistry::get_TransientRoot())
        DestroyChildren(transient);
    // Reverse order, because a later host may rely on an earlier one: with hosts A, B and C set up
    // in that order, C goes first and A last.
    for (auto it = hosts.rbegin(); it != hosts.rend(); ++it)
    {
        // A host whose set-up a replaced restart cut short cannot tear down all it
        // expects to: its error is logged and the restart goes on, or the game
        // would stay on the loading view with its hosts half gone.
        try
        {
            Deref(*it).Teardown();
        }
        catch (const OrvanEngine::ScriptException& e)
        {
            OrvanEngine::Debug::LogException(e.Object(), Ref<OrvanEngine::Object>(it->Get()));
        }
        // Stands outside the try block, so the children go even when the host's own teardown
        // failed.
        DestroyChildren((*it)->get_CachedTransform());
    }
    // Deactivation is a separate pass, so each host is still active during its teardown.
    // StartupRoutine switches them on again one by one.
    for (const Ref<CoroutineHost>& host : hosts)
        Deref(host).get_gameObject()->SetActive(false);
    // The loading view is a child of the bootstrap too and is left out, or it would vanish in the
    // middle of the restart.
    const Ref<OrvanEngine::GameObject> viewObject = CurrentLoadingView().get_gameObject();
    for (const Ref<OrvanEngine::Transform>& child : TransformExtensions::GetChildren(get_CachedTransform(), false))
        if (child->get_gameObject() != viewObject)
            child->get_gameObject()->SetActive(false);
    // The script heap is reference-counted: what the teardown let go is already freed.
    ApplyFrameRateSettings();
    // Handed over through the member because StartupRoutine takes no such argument; it is set only
    // now, so a restart stopped before this point leaves no action behind.
    m_BeforeLoad = std::move(beforeLoad);
    GAME_STEP_INSIDE(StartupOrQuit(StartupRoutine(false, player)));
    // A language switch in this start-up began a newer restart, which owns the handle now.
    if (run == m_RestartRuns)
        RestartHandle = nullptr;
}

Enumerator AppBootstrap::SetupRoutine(bool)
{
    if (AppSettings::EnableOptionalService)
        ServiceRegistry::set_OptionalService(GameObjectUtil::CreatePersistentChild<OptionalServiceComponent>(get_CachedTransform()));
    ServiceRegistry::set_GameCenter(GameObjectUtil::CreatePersistentChild<TestGameCenterService>(get_CachedTransform()));
    // Made after every host, so that it finds all three event hubs when enabled; a
    // restart disables it with the other children and enables it again on the new hubs.
    GameObjectUtil::CreatePersistentChild<AdRewards>(get_CachedTransform());
    // There is nothing to wait for here; the co_return is what makes the function a coroutine, so
    // the caller gets an enumerator that ends at its first step.
    co_return;
}

// Runs after restarts as well as after the first start, so each handler is removed before it is
// added. The core hub is made once in RegisterServices and survives a restart; without the
// removal, the second start-up would leave two handlers on it and one back request would be
// forwarded twice.
void AppBootstrap::OnStartupComplete()
{
    const Ref<AppBootstrap> self(this);
    IGameEvents& gameplay = Deref(Game::ServiceRegistry::get_Events());
    gameplay.remove_FloorEntered(GameEvent001Handler::Bind<&AppBootstrap::RefreshTables>(self));
    gameplay.add_FloorEntered(GameEvent001Handler::Bind<&AppBootstrap::RefreshTables>(self));
    ICoreEvents& core = Deref(ServiceRegistry::get_Events());
    core.remove_BackRequested(CoreEvent6Handler::Bind<&AppBootstrap::ForwardBackRequest>(self));
    core.add_BackRequested(CoreEvent6Handler::Bind<&AppBootstrap::ForwardBackRequest>(self));
    IUiEvents& menus = Deref(Ui::ServiceRegistry::get_Events());
    menus.remove_BackPressed(UiEvent017Handler::Bind<&AppBootstrap::HandleBackRequest>(self));
    menus.add_BackPressed(UiEvent017Handler::Bind<&AppBootstrap::HandleBackRequest>(self));
    App::AppEventHub& app = Deref(App::ServiceRegistry::Events().get());
    app.ConfigLoaded -= Delegate<void()>::Bind<&AppBootstrap::CompleteLaunch>(self);
    app.ConfigLoaded += Delegate<void()>::Bind<&AppBootstrap::CompleteLaunch>(self);
}

void AppBootstrap::RefreshTables(FloorState*)
{
    // The overrides go first because the icons and the item groups are rebuilt from the tables
    // they change.
    ServiceRegistry::get_Balance().ApplyCatalogOverrides();
    UiStyle::RefreshRuntimeIcons();
    // The item groups follow the tables the overrides may have changed.
    Deref(Game::ServiceRegistry::get_Inventory()).Initialize();
}

void AppBootstrap::HandleBackRequest()
{
    IMenuNavigation& menus = Deref(MenuServices::Navigation());
    // A back press during a busy moment is dropped, not queued. Otherwise it closes the top menu
    // if there is one and input is enabled; in the remaining cases it brings up the quit
    // confirmation.
    if (menus.IsBusy())
        return;
    if (menus.GetTopMenuId() != 0 && menus.InputEnabled())
        menus.CloseMenu(true);
    else
        Deref(QuitDialog.get()).Show();
}

// Turns the core event into the menu event that HandleBackRequest is bound to, so both sources
// take one path and other listeners of BackPressed hear the request too.
void AppBootstrap::ForwardBackRequest() { Deref(Ui::ServiceRegistry::get_Events()).RaiseBackPressed(); }

void AppBootstrap::CompleteLaunch()
{
    // Ends the hold that Start put on the screen's sleep for the time of loading.
    OrvanEngine::Screen::set_sleepTimeout(OrvanEngine::SleepTimeout::SystemSetting);
    ShowProgress(1.0f);
    Log("Game start-up: the launch is complete");
    if (const OrvanEngine::Ref<Online::AnalyticsController>& analytics = Online::OnlineRegistry::Controller())
        analytics->TrackProperties();
    // The curtain the menu side put up at its set-up goes, so the first screen is not left black.
    if (auto* curtain = dynamic_cast<MaterialFader*>(Ui::ServiceRegistry::get_ScreenFader()))
        curtain->Reveal(0.0f);
    if (!App::StartupParams::Read().empty())
        Deref(App::ServiceRegistry::Events().get()).HandleStartParameters();
    Deref(App::ServiceRegistry::Online()).ResumeAfterLaunch();
}

void AppBootstrap::OnApplicationPause(bool paused)
{
    // In the editor the first call is swallowed and only sets the flag. OnApplicationFocus passes
    // through here too, so its first forwarded change can be the one that is skipped.
    if (OrvanEngine::Application::get_isEditor() && !m_PauseSeen)
    {
        m_PauseSeen = true;
        return;
    }
    if (!IsRestartable())
        return;
    App::ServerClock& clock = App::ServiceRegistry::Clock();
    if (paused)
    {
        BackgroundTime = clock.GetUnixTime();
        // The local notifications that call the player back.
        NotificationSchedule::ScheduleIfAllowed(true);
        return;
    }
    const int64_t elapsed = clock.GetUnixTime() - BackgroundTime;
    // The comparison is strict: with a limit of 300, an absence of 300 seconds resumes play and
    // one of 301 restarts. Both times come from the server clock, so they are measured on the same
    // scale.
    if (ServiceRegistry::get_Balance().BackgroundRestartSeconds < elapsed)
        Restart(nullptr);
    else
    {
        // Uses the member and not CurrentLoadingView, which would create a view just to hide it.
        if (m_LoadingView)
            m_LoadingView->SetVisible(false);
        if (const std::shared_ptr<App::ResumeNotifier> resume = App::ServiceRegistry::Resume())
            resume->NotifyAll();
    }
}

void AppBootstrap::OnApplicationFocus(bool focused)
{
    // Outside the editor the pause callback alone does the work. In the editor, with the debug
    // switch on, losing focus stands in for a pause and regaining it for a resume; the first focus
    // call is ignored.
    if (!OrvanEngine::Application::get_isEditor())
        return;
    if (!m_FocusSeen)
    {
        m_FocusSeen = true;
        return;
    }
    if (AppSettings::DebugSwitch7)
        OnApplicationPause(!focused);
}

void AppBootstrap::StartRestartSoakTest() { StartCoroutine(RestartSoakRoutine()); }

// Restarts the game kSoakRestarts times and records object counts and heap sizes after each.
// Figures that keep growing from run to run point to something a restart leaves behind.
Enumerator AppBootstrap::RestartSoakRoutine()
{
    for (int32_t run = 0; run < kSoakRestarts; ++run)
    {
        // Waits for any restart already under way, since Restart asserts that none runs and would
        // replace it.
        while (CoroutineHelper::IsRunning(RestartHandle))
            co_yield nullptr;
        Restart(nullptr);
        while (CoroutineHelper::IsRunning(RestartHandle))
            co_yield nullptr;
        // The end of the restart routine is not yet the end of the launch, so the figures wait for
        // floor state 1 and are taken at the same point in each run. The state is read again after
        // every yield; an empty one keeps waiting.
        for (std::optional<int32_t> floor = StartupSeams::Operations()->CurrentFloorState(); !floor || *floor != 1;
             floor = StartupSeams::Operations()->CurrentFloorState())
            co_yield nullptr;
        const int32_t hosts = static_cast<int32_t>(OrvanEngine::Object::FindObjectsOfType<CoroutineHost>().Length());
        int32_t pooled = 0;
        if (Ref<OrvanEngine::Transform> root = ServiceRegistry::get_PersistentRoot())
            pooled = static_cast<int32_t>(root->template GetComponentsInChildren<OrvanEngine::Transform>(true).Length());
        const std::string report = "hosts: " + std::to_string(hosts) + ", pooled: " + std::to_string(pooled) +
                                   ", heap: " + std::to_string(OrvanEngine::Profiler::get_usedHeapSize()) + ", script heap: " +
                                   std::to_string(OrvanEngine::Profiler::GetMonoHeapSize()) + ", script heap used: " +
                                   std::to_string(OrvanEngine::Profiler::GetMonoUsedSize());
        m_SoakReports.push_back(report);
        Log("Restart soak: " + report);
        co_yield nullptr;
    }
}
} // namespace Game::Core

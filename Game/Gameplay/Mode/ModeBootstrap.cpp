/*
 * Assembles the survival mode's object graph and takes it apart again. ModeBootstrap waits for
 * GameReady and owns one ModeSystem at a time; ModeSystem::Build creates the shared stage table
 * and run first, then the parts that take pointers to them, and last the views whose ports are
 * present. Many parts hold raw pointers to each other, so the system's own members keep them alive
 * and Teardown releases users before what they use. The controller and the menu openers are also
 * published in the mode registry, which Teardown empties.
 */
#include "Game/Gameplay/Mode/ModeBootstrap.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Mode/ModeCommands.h"
#include "Game/Gameplay/Mode/ModeDirector.h"
#include "Game/Gameplay/Mode/ModeEndSequence.h"
#include "Game/Gameplay/Mode/ModeFloorIntro.h"
#include "Game/Gameplay/Mode/ModeFloorSpawner.h"
#include "Game/Gameplay/Mode/ModeHeroSwitcher.h"
#include "Game/Gameplay/Mode/ModeHints.h"
#include "Game/Gameplay/Mode/ModeHud.h"
#include "Game/Gameplay/Mode/ModeKit.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeRewards.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Mode/ModeSystem.h"
#include "Game/Gameplay/Mode/ModeTransition.h"
#include "Game/Gameplay/Services/EffectClearing.h"
#include "Game/Gameplay/Services/RunServices.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Player/Player.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Analytics.h"
#include "ScriptApi/Object.h"

namespace Game
{
// One mutable set for the process, never freed. Build copies it, so ports filled in afterwards
// reach a system only at its next build, while code that calls Current directly sees them at once.
ModePorts& ModePorts::Current()
{
    static auto* ports = new ModePorts();
    return *ports;
}

namespace
{
// Logs each event and sends it as a custom analytics event, its parameters in
// their order.
class LogAnalyticsSender final : public IAnalyticsSender
{
public:
    // Boxes the typed values for the script side: int and double are tried first, and what remains
    // must be a string, or std::get throws.
    void Send(const AnalyticsCustomEvent& event) override
    {
        // Logged before it is recorded, so the event shows in the log whatever status the
        // recording returns.
        Log(LoggedAnalytics::Format(event));
        OrvanEngine::Ref<OrvanEngine::Hashtable> parameters = OrvanEngine::New<OrvanEngine::Hashtable>();
        for (const auto& [key, value] : event.parameters)
        {
            const OrvanEngine::Ref<OrvanEngine::String> name = OrvanEngine::String::New(key);
            if (const int32_t* i = std::get_if<int32_t>(&value))
                parameters->set_Item(name, OrvanEngine::BoxValue<int32_t>(*i));
            else if (const double* d = std::get_if<double>(&value))
                parameters->set_Item(name, OrvanEngine::BoxValue<double>(*d));
            else
                parameters->set_Item(name, OrvanEngine::String::New(std::get<std::string>(value)));
        }
        namespace oa = OrvanEngine::Analytics;
        const oa::AnalyticsStatus status = oa::AnalyticsEvents::RecordCustomEvent(OrvanEngine::String::New(event.name), parameters);
        // A build without the analytics manager (1) has nothing to record to; a refusal is told.
        if (status != oa::AnalyticsStatus::Ok && status != oa::AnalyticsStatus::NoHandler)
            Log("Analytics: " + event.name + " not recorded (status " + std::to_string(static_cast<int32_t>(status)) + ")");
    }
};

// No character views are pooled ahead, so preparing one is finding its
// prototype: a stage naming an unknown one is told before its fight.
void PrepareModeCharacter(const std::string& id)
{
    // A missing registry is treated like an unknown id. Both give a warning and let the preloading
    // go on.
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    if (!prototypes || !prototypes->Has(id))
        LogWarning("Mode preloader: no character prototype " + id);
}
} // namespace

// Spawner and config are optional: a null one is replaced by the floor spawner or by a loaded copy
// of the asset. The order of the lines matters, as later parts are given pointers to earlier ones.
// A null player or events hub raises the null-reference error instead of giving a half-wired
// system.
std::unique_ptr<ModeSystem> ModeSystem::Build(Player* player, std::shared_ptr<IModeSpawner> spawner, SurvivalModeConfigRef config)
{
    auto s = std::make_unique<ModeSystem>();
    IGameEvents* events = &Deref(ServiceRegistry::get_Events());
    s->eventsHold = ServiceRegistry::HoldEvents();
    // The system keeps its own copy of the ports, and the raw pointers handed out below come from
    // that copy. They stay good if Current changes later, which is also why Teardown empties this
    // copy last.
    s->ports = ModePorts::Current();
    const ModePorts& ports = s->ports;
    s->player = &Deref(player);
    s->controller = std::make_shared<ModeController>();
    Mode::ServiceRegistry::set_Controller(s->controller);
    s->table = std::make_shared<ModeStageTable>();
    s->run = std::make_shared<ModeRun>(s->table);
    // A config passed in belongs to the system from here on: Teardown destroys it just like a
    // loaded copy. The bare Deref after it is a check, so a missing asset fails the build here and
    // not in the middle of a run.
    s->config = config ? std::move(config) : ResourceUtil::LoadCopy<SurvivalModeConfig>(SurvivalModeConfig::kResourcePath);
    Deref(s->config);
    s->spawner = spawner ? std::move(spawner) : std::make_shared<ModeFloorSpawner>(s->run);
    // The director gets the spawner as a raw pointer, which the system's spawner member keeps
    // alive. The table, run and config are shared with it.
    s->director = std::make_shared<ModeDirector>(s->spawner.get(), s->table, s->run, s->config, events, player);
    s->kitTracker = std::make_shared<ModeKitTracker>(s->run);
    s->entryFactors = std::make_shared<ModeEntryFactors>(s->table);
    s->heroSwitcher = std::make_shared<ModeHeroSwitcher>(player, events);
    s->rewardBuilder = std::make_shared<ModeRewardBuilder>(player);
    s->rewardGranter = std::make_shared<ModeRewardGranter>(player, ports.rewardIndicators.get());
    // The rules keep raw pointers to the builder and the granter, so those two are made before
    // them and released after them.
    s->rewardRules = std::make_shared<ModeRewardRules>(events, s->run, s->table, s->rewardBuilder.get(), s->rewardGranter.get(), player,
                                                       std::make_shared<LayoutModeRewardDefinitions>());
    IUiEvents* uiEvents = Ui::ServiceRegistry::get_Events();
    s->preloader = std::make_shared<ModeAssetPreloader>(&PrepareModeCharacter, s->run, s->table, events, uiEvents);
    s->introTrigger = std::make_shared<ModeFloorIntroTrigger>(s->controller, events);
    s->endTrigger = std::make_shared<ModeEndTrigger>(s->run);
    ModeTransition::Parts parts;
    parts.preloader = s->preloader.get();
    parts.controller = s->controller;
    parts.spawner = s->spawner.get();
    parts.director = s->director.get();
    parts.rewardRules = s->rewardRules.get();
    // The two services are looked up at each call instead of being captured, so a component
    // installed or replaced after the build is still found. The cast gives null when the component
    // is absent or of another type.
    parts.switchService = [] { return dynamic_cast<IModeSwitchService*>(ServiceRegistry::GetComponent(GameService::FloorFlow).Get()); };
    parts.rewardRulesService = [] { return dynamic_cast<IModeRewardRulesService*>(ServiceRegistry::GetComponent(GameService::ModeControl).Get()); };
    parts.hud = ports.hud.get();
    parts.run = s->run;
    parts.entryFactors = s->entryFactors;
    parts.heroSwitcher = s->heroSwitcher.get();
    parts.kitTracker = s->kitTracker.get();
    parts.config = s->config;
    parts.player = player;
    s->transition = std::make_shared<ModeTransition>(std::move(parts));
    // From here on a missing port leaves its member null, and Teardown tests these members before
    // disposing of them.
    if (ports.messages)
        s->hints = std::make_shared<ModeHints>(s->run, ports.messages.get(), dynamic_cast<IEffectClearing*>(ServiceRegistry::get_EffectService()));
    if (ports.viewPresets)
        s->viewPresets = std::make_shared<ModeViewPresets>(s->run, ports.viewPresets.get(), events, uiEvents);
    // Without an analytics service the events go to the log.
    s->analyticsSender = ports.analytics ? ports.analytics : std::make_shared<LogAnalyticsSender>();
    // The analytics object gets the sender as a raw pointer, so it must be released before
    // analyticsSender.
    s->analytics = std::make_shared<ModeAnalytics>(s->run, s->rewardGranter.get(), player, s->analyticsSender.get());
    if (ports.menus)
    {
        // These openers are held by the mode registry and not by the system, so Teardown has to
        // empty both slots by hand.
        Mode::ServiceRegistry::set_ResultsScreen(std::make_shared<ModeResultsOpener>(ports.menus));
        Mode::ServiceRegistry::set_StageBanner(std::make_shared<StageBannerOpener>(ports.menus));
    }
    if (ports.featurePanels)
        s->featurePanel = std::make_shared<ModeFeaturePanelPresenter>(*ports.featurePanels, player, s->run, s->table);
    // This port is a factory: the presenter is made anew for each system, and the system owns the
    // result.
    if (ports.menu80Presenter)
        s->menu80Presenter = ports.menu80Presenter();
    if (ports.resultsView)
        s->resultsScreen = std::make_shared<ModeResultsScreen>(player, s->run, ports.resultsView.get(), ports.menus.get());
    if (ports.bannerView)
        s->bannerScreen = std::make_shared<StageBannerScreen>(ports.bannerView.get());
    // The widget is null both without a HUD and with a HUD that offers no mode widget; either way
    // no progress display is made.
    if (IModeHudView* widget = ports.hud ? ports.hud->ModeWidget() : nullptr)
        s->progressHud = std::make_shared<ModeProgressHud>(s->run, s->table, widget, uiEvents, s->controller);
    if (ports.pendingRewards)
        s->pendingRewards = std::make_shared<ModePendingRewardsView>(player, s->rewardGranter.get(), ports.pendingRewards.get());
    // The switch is read once per build. Turned on later, it brings no jump command until the
    // system is built again.
    if (AppSettings::DebugSwitch1)
    {
        s->jumpCommand = std::make_shared<ModeJumpCommand>(s->run, ConsoleCommandHook::Current().get());
        Log("Mode: the debug jump command is ready");
    }
    Log("Mode: built over " + std::to_string(s->table->Count()) + " stages in " + std::to_string(s->table->get_Chapters().size()) + " chapters");
    return s;
}

// Meant to run once on a fully built system: the tracker, the transition and the reward rules are
// dereferenced without a test, so a second call raises the null-reference error. Screens and
// listeners go first, then the transition and the rewards, then the director and the
// configuration.
void ModeSystem::Teardown()
{
    if (jumpCommand)
        jumpCommand->Dispose();
    jumpCommand = nullptr;
    if (bannerScreen)
        bannerScreen->Dispose();
    bannerScreen = nullptr;
    Mode::ServiceRegistry::set_StageBanner(nullptr);
    Mode::ServiceRegistry::set_ResultsScreen(nullptr);
    if (resultsScreen)
        resultsScreen->Dispose();
    resultsScreen = nullptr;
    if (menu80Presenter)
        menu80Presenter->Dispose();
    menu80Presenter = nullptr;
    if (progressHud)
        progressHud->Dispose();
    progressHud = nullptr;
    if (featurePanel)
        featurePanel->Dispose();
    featurePanel = nullptr;
    if (hints)
        hints->Dispose();
    if (viewPresets)
        viewPresets->Dispose();
    if (analytics)
        analytics->Dispose();
    // Must come before rewardGranter is released below, because this view was built with a raw
    // pointer to it.
    if (pendingRewards)
        pendingRewards->Dispose();
    pendingRewards = nullptr;
    hints = nullptr;
    viewPresets = nullptr;
    // The user goes before the sender it points to.
    analytics = nullptr;
    analyticsSender = nullptr;
    Deref(kitTracker.get()).Dispose();
    kitTracker = nullptr;
    // A run still entered is not left, but the floor's spawner gets its own
    // state back before the director it holds goes.
    if (Deref(transition.get()).get_IsEntered() && spawner)
        spawner->DropDirector();
    // The transition holds raw pointers to the preloader, director, reward rules and spawner, so
    // it is disposed of while they all still exist.
    transition->Dispose();
    transition = nullptr;
    // A run left entered at the teardown still has the reward rules listening, and
    // their service holding them.
    if (auto* service = dynamic_cast<RewardRulesService*>(ServiceRegistry::GetComponent(GameService::ModeControl).Get());
        service && service->get_Rules() == rewardRules.get())
        service->Drop();
    // The rules stop listening before the granter and the builder go, so no event can reach them
    // with dangling pointers.
    Deref(rewardRules.get()).Unsubscribe();
    rewardRules = nullptr;
    rewardGranter = nullptr;
    rewardBuilder = nullptr;
    if (preloader)
        preloader->Dispose();
    preloader = nullptr;
    if (introTrigger)
        introTrigger->Dispose();
    introTrigger = nullptr;
    if (endTrigger)
        endTrigger->Dispose();
    endTrigger = nullptr;
    // End takes the director's handlers off the hub now, without waiting for its last shared owner
    // to let go.
    if (director)
        director->End();
    director = nullptr;
    // Compared first, so a controller published by another system in the meantime is not wiped.
    if (Mode::ServiceRegistry::get_Controller() == controller)
        Mode::ServiceRegistry::set_Controller(nullptr);
    // Destroyed after the director's End and release, since the director reads the enemy modifier
    // from this object.
    if (config)
        OrvanEngine::Object::DestroyImmediate(config);
    config = nullptr;
    ports = {};
}

// Covers a system that is dropped without Teardown, for instance when Build throws halfway. After
// a Teardown all five members are null and nothing happens here. It stops listeners and no more;
// the registry slots are Teardown's work.
ModeSystem::~ModeSystem()
{
    if (transition)
        transition->Dispose();
    if (rewardRules)
        rewardRules->Unsubscribe();
    if (pendingRewards)
        pendingRewards->Dispose();
    if (kitTracker)
        kitTracker->Dispose();
    if (jumpCommand)
        jumpCommand->Dispose();
}
} // namespace Game

namespace Game::Mode
{
// Both are defined here and not in the header because the header only forward-declares ModeSystem,
// and destroying the unique_ptr needs the complete type.
ModeBootstrap::ModeBootstrap() = default;
ModeBootstrap::~ModeBootstrap() = default;

// Repeating the current state does nothing, so Build is never added twice. Without a hub the flag
// stays as it was. Removal passes a freshly bound handler equal to the added one, so no token has
// to be stored.
void ModeBootstrap::Subscribe(bool on)
{
    IGameEvents* events = Game::ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const GameEvent000Handler handler = GameEvent000Handler::Bind<&ModeBootstrap::Build>(OrvanEngine::Ref<ModeBootstrap>(this));
    if (on)
        events->add_GameReady(handler);
    else
        events->remove_GameReady(handler);
    m_Subscribed = on;
}

// Does the same on a first and a later start, and finishes without waiting; the real work comes
// with the event.
OrvanEngine::Enumerator ModeBootstrap::SetupRoutine(bool)
{
    Subscribe(true);
    co_return;
}

void ModeBootstrap::Build()
{
    // A second install without a teardown first takes the earlier objects down,
    // so no listener is left twice on the run or the hub.
    DisposeSystem();
    Player* player = Deref(Game::ServiceRegistry::get_Game()).get_Player();
    // Assigned only when the build succeeds. If it throws, m_System stays empty and get_IsBuilt
    // gives false.
    m_System = ModeSystem::Build(player);
}

// The system is moved out of the member before its Teardown runs, so code called meanwhile sees no
// built system, and a nested call finds nothing to dispose of. The local then deletes it, even if
// Teardown throws.
void ModeBootstrap::DisposeSystem()
{
    if (std::unique_ptr<ModeSystem> system = std::move(m_System))
        system->Teardown();
}

// Unsubscribes first, so a GameReady raised during the disposal cannot build a new system.
void ModeBootstrap::OnTeardown()
{
    Subscribe(false);
    DisposeSystem();
}

// May follow an earlier OnTeardown without harm: the flag and the empty m_System turn the second
// pass into nothing.
void ModeBootstrap::OnDestroy() { OnTeardown(); }
} // namespace Game::Mode

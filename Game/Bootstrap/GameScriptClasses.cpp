/*
 * Describes the game's script classes to the engine in one pass over a single ScriptImageBuilder.
 * Some classes are entered in place, as a chain of Class, Base, Field and Method calls; others are
 * entered by Register functions that take the same builder. Position in the pass matters, since an
 * entry names its base and that base has to be registered first. Among the registrations, Install
 * functions fill in the factories, each one after the group of classes it belongs to.
 */
#include "Game/Bootstrap/GameScriptClasses.h"
#include "Game/Screens/ScreenScriptClasses.h"
#include "Game/Heroes/HeroScriptClasses.h"
#include "Game/Shop/ShopScriptClasses.h"
#include "Game/Screens/Social/SocialScriptClasses.h"

#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiPreviewMenus.h"
#include "Game/Generic/InspectorAttributes.h"
#include "Game/Config/PerkSettings.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/CoreServices/CoreServiceClasses.h"
#include "Game/Online/OnlineClasses.h"
#include "Game/Events/ChoiceMenu.h"
#include "Game/Events/GameEvents.h"
#include "Game/Hud/MainScreen/MainScreenClasses.h"
#include "Game/Screens/Settings/SettingsScriptClasses.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Combat/CombatClasses.h"
#include "Game/Gameplay/Ai/AiBehaviourHost.h"
#include "Game/Gameplay/Floors/FloorPlayClasses.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/CharacterViews/CharacterViewClasses.h"
#include "Game/Menus/MenuScriptClasses.h"
#include "Game/Gameplay/CrateProbe.h"
#include "Game/Gameplay/OverlayBanner.h"
#include "Game/Gameplay/Rewards/SocialConnectReward.h"
#include "Game/Samples/GUISample.h"
#include "Game/Samples/AuthorizationSample.h"
#include "Game/Samples/JsonTreeSample.h"
#include "Game/Samples/AnimationGraphSample.h"
#include "Game/Samples/AnimatorSample.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
#include "Game/Samples/LegacyAnimationSample.h"
#include "Game/Samples/FighterStateLog.h"
#include "Game/Samples/FighterSwingLog.h"
#include "Game/Samples/ParticlesSample.h"
#include "Game/Samples/TerrainSample.h"
#include "Game/Samples/Mover.h"
#include "Game/Samples/NetworkSample.h"
#include "Game/Samples/PlayablesSample.h"
#include "Game/Samples/SmallPartsSample.h"
#include "Game/Samples/ScriptApiSample.h"
#include "Game/Gameplay/Patrol.h"
#include "Game/Presentation/PresentationClasses.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/CollectionCatalogue.h"
#include "Game/Gameplay/Player/PlayerRecordClasses.h"
#include "Game/Gameplay/Abilities/AbilityClasses.h"
#include "Game/Gameplay/Mode/ModeConfig.h"
#include "Game/Rewards/RewardScriptClasses.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"
#include "Game/Utilities/Debug/DebugToolClasses.h"
#include "Game/Utilities/Testing/TestingClasses.h"
#include "Game/Visuals/ImageEffects/ColorEffects.h"
#include "Game/Visuals/VisualsClasses.h"
#include "ScriptApi/System.h"

namespace Game
{
// Runs straight through without a condition and returns nothing, so a step that fails can report
// it only by throwing. A class added here goes below its base, and its header has to be among the
// includes, because taking a pointer to a member needs the full class definition.
void RegisterGameScriptClasses()
{
    using namespace OrvanEngine;
    // Everything below enters the image through this one builder, whether directly or handed on to
    // a Register function, so no registration can stand above this line.
    ScriptImageBuilder img = RegisterScriptImage("Assembly-Game.dll");
    // Bases and field attributes first: the classes below name them.
    RegisterGenericBaseClasses(img);
    // The pattern of every in-place entry: Class ties a C++ type to a namespace and a name, Base
    // gives the script-side parent, and Field and Method pair a string with a member pointer. The
    // string is what a lookup by name sees. Renaming the C++ member breaks the build at the
    // pointer but leaves the string as it was, so whether the string changes too is a separate
    // decision: data that names "step" still expects "step".
    img.Class<Patrol>("Game", "Patrol")
        .Base<MonoBehaviour>()
        .Field("step", &Patrol::step)
        .Field("reportEvery", &Patrol::reportEvery)
        .Field("reports", &Patrol::reports)
        .Method("Update", &Patrol::Update)
        .Method("Start", &Patrol::Start);
    // Only what the chain lists is in the entry: two fields and Update. A member added to the
    // class later stays out of the image until it gets its own Field or Method call here.
    img.Class<Mover>("Game", "Mover")
        .Base<MonoBehaviour>()
        .Field("delay", &Mover::delay)
        .Field("offset", &Mover::offset)
        .Method("Update", &Mover::Update);
    // Ready and Arrived carry the RPC attribute in the last argument, a braced list; the other
    // methods pass none. The attribute is part of the registration and not of the C++ method, so a
    // further remote call needs it written here as well. RegisterGenericBaseClasses stands above
    // because attributes, like bases, have to be known before an entry names them.
    img.Class<NetworkSample>("Game", "NetworkSample")
        .Base<MonoBehaviour>()
        .Field("from", &NetworkSample::from)
        .Field("to", &NetworkSample::to)
        .Field("seconds", &NetworkSample::seconds)
        .Field("quitAfter", &NetworkSample::quitAfter)
        .Field("crateAt", &NetworkSample::crateAt)
        .Field("gameType", &NetworkSample::gameType)
        .Method("Update", &NetworkSample::Update)
        .Method("OnPlayerConnected", &NetworkSample::OnPlayerConnected)
        .Method("OnConnectedToServer", &NetworkSample::OnConnectedToServer)
        .Method("OnFailedToConnect", &NetworkSample::OnFailedToConnect)
        .Method("OnServerInitialized", &NetworkSample::OnServerInitialized)
        .Method("OnMasterServerEvent", &NetworkSample::OnMasterServerEvent)
        .Method("Ready", &NetworkSample::Ready, {Attr<RPC>()})
        .Method("Arrived", &NetworkSample::Arrived, {Attr<RPC>()});
    // A class of its own beside NetworkSample, with a single callback and no fields, so its entry
    // offers no values to set by name.
    img.Class<NetworkCrate>("Game", "NetworkCrate").Base<MonoBehaviour>().Method("OnNetworkInstantiate", &NetworkCrate::OnNetworkInstantiate);
    // Start and OnCollisionEnter are matched by their strings. A misspelt callback name would
    // still compile, since the compiler checks the member pointer and not the text beside it.
    img.Class<CrateProbe>("Game", "CrateProbe")
        .Base<MonoBehaviour>()
        .Field("probeDistance", &CrateProbe::probeDistance)
        .Method("Start", &CrateProbe::Start)
        .Method("OnCollisionEnter", &CrateProbe::OnCollisionEnter);
    img.Class<OverlayBanner>("Game", "OverlayBanner")
        .Base<MonoBehaviour>()
        .Field("imageCorner", &OverlayBanner::imageCorner)
        .Field("imageSize", &OverlayBanner::imageSize)
        .Field("textCorner", &OverlayBanner::textCorner)
        .Field("fontSize", &OverlayBanner::fontSize)
        .Method("Start", &OverlayBanner::Start);
    img.Class<JsonTreeSample>("Game", "JsonTreeSample").Base<MonoBehaviour>().Method("Start", &JsonTreeSample::Start);
    // Method comes before Field here, while Patrol has them the other way round: the chain takes
    // either order.
    img.Class<AuthorizationSample>("Game", "AuthorizationSample").Base<MonoBehaviour>().Method("Start", &AuthorizationSample::Start).Field("modes", &AuthorizationSample::modes);
    img.Class<GUISample>("Game", "GUISample").Base<MonoBehaviour>().Method("OnGUI", &GUISample::OnGUI).Field("guiScale", &GUISample::guiScale);
    img.Class<CharacterAnimationDriver>("Game", "CharacterAnimationDriver").Base<MonoBehaviour>().Method("Update", &CharacterAnimationDriver::Update).Method("OnStrike", &CharacterAnimationDriver::OnStrike);
    // OnGraphMark is entered like Start and Update although its name is the game's own: the
    // builder makes no difference between engine callbacks and methods that something else calls
    // by name.
    img.Class<AnimationGraphSample>("Game", "AnimationGraphSample")
        .Base<MonoBehaviour>()
        .Field("mark", &AnimationGraphSample::mark)
        .Method("Start", &AnimationGraphSample::Start)
        .Method("Update", &AnimationGraphSample::Update)
        .Method("OnGraphMark", &AnimationGraphSample::OnGraphMark);
    // The humanoid samples here and just below are registered apart from AnimationGraphSample and
    // derive straight from MonoBehaviour, so they inherit nothing from its entry, its "mark" field
    // included.
    img.Class<HumanoidGraphSample>("Game", "HumanoidGraphSample")
        .Base<MonoBehaviour>()
        .Method("Start", &HumanoidGraphSample::Start)
        .Method("Update", &HumanoidGraphSample::Update);
    img.Class<HumanoidPivotSample>("Game", "HumanoidPivotSample")
        .Base<MonoBehaviour>()
        .Method("Start", &HumanoidPivotSample::Start)
        .Method("Update", &HumanoidPivotSample::Update);
    img.Class<AnimatorSample>("Game", "AnimatorSample").Base<MonoBehaviour>().Method("Update", &AnimatorSample::Update).Method("OnAnimatorMove", &AnimatorSample::OnAnimatorMove);
    img.Class<RootMotionLog>("Game", "RootMotionLog").Base<MonoBehaviour>().Method("Update", &RootMotionLog::Update);
    img.Class<AnimatorSampleSync>("Game", "AnimatorSampleSync")
        .Base<MonoBehaviour>()
        .Field("lift", &AnimatorSampleSync::lift)
        .Method("Update", &AnimatorSampleSync::Update);
    // Lists OnAnimatorMove alone, so it has no per-frame entry of its own, unlike AnimatorSample,
    // which lists Update as well.
    img.Class<HalfStride>("Game", "HalfStride").Base<MonoBehaviour>().Method("OnAnimatorMove", &HalfStride::OnAnimatorMove);
    img.Class<ReachSample>("Game", "ReachSample").Base<MonoBehaviour>().Method("OnAnimatorIK", &ReachSample::OnAnimatorIK).Method("LateUpdate", &ReachSample::LateUpdate);
    img.Class<HumanoidSampleLog>("Game", "HumanoidSampleLog").Base<MonoBehaviour>().Method("Update", &HumanoidSampleLog::Update);
    // Start is listed ahead of Update here and after it in Patrol, so the order of Method calls in
    // a chain says nothing about the order in which the methods run.
    img.Class<HumanoidWalkLog>("Game", "HumanoidWalkLog")
        .Base<MonoBehaviour>()
        .Field("feetCorrection", &HumanoidWalkLog::feetCorrection)
        .Field("moveAt", &HumanoidWalkLog::moveAt)
        .Field("move", &HumanoidWalkLog::move)
        .Method("Start", &HumanoidWalkLog::Start)
        .Method("Update", &HumanoidWalkLog::Update);
    img.Class<HumanoidStrideLog>("Game", "HumanoidStrideLog").Base<MonoBehaviour>().Method("Update", &HumanoidStrideLog::Update);
    img.Class<AnimatorSampleFlash>("Game", "AnimatorSampleFlash").Base<MonoBehaviour>().Method("LateUpdate", &AnimatorSampleFlash::LateUpdate);
    // level, pulse and replay are entered under their C++ names. Anything that drives them by name
    // depends on these strings, so changing one cuts that link without an error from the compiler.
    img.Class<AnimatorSampleGlow>("Game", "AnimatorSampleGlow")
        .Base<MonoBehaviour>()
        .Field("level", &AnimatorSampleGlow::level)
        .Field("pulse", &AnimatorSampleGlow::pulse)
        .Field("replay", &AnimatorSampleGlow::replay)
        .Method("Update", &AnimatorSampleGlow::Update)
        .Method("OnDidApplyAnimationProperties", &AnimatorSampleGlow::OnDidApplyAnimationProperties);
    img.Class<AnimationSample>("Game", "AnimationSample").Base<MonoBehaviour>().Field("optimized", &AnimationSample::optimized).Method("Update", &AnimationSample::Update).Method("LateUpdate", &AnimationSample::LateUpdate);
    // Derives from StateMachineBehaviour and not from MonoBehaviour, so its callbacks are the
    // state ones. The set is chosen per class: this one takes a state's enter, update and exit and
    // the machine's enter, while HopStateLog below takes the machine's enter and exit but no state
    // update.
    img.Class<ArmStateLog>("Game", "ArmStateLog")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Method("OnStateEnter", &ArmStateLog::OnStateEnter)
        .Method("OnStateUpdate", &ArmStateLog::OnStateUpdate)
        .Method("OnStateExit", &ArmStateLog::OnStateExit)
        .Method("OnStateMachineEnter", &ArmStateLog::OnStateMachineEnter);
    img.Class<LayerGraphLog>("Game", "LayerGraphLog").Base<OrvanEngine::StateMachineBehaviour>().Method("OnStateUpdate", &LayerGraphLog::OnStateUpdate);
    img.Class<HopStateLog>("Game", "HopStateLog")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Method("OnStateEnter", &HopStateLog::OnStateEnter)
        .Method("OnStateMachineEnter", &HopStateLog::OnStateMachineEnter)
        .Method("OnStateMachineExit", &HopStateLog::OnStateMachineExit);
    // OnSwing also appears in the TwoNumbers and Echo entries below. The names do not collide,
    // because a Method call belongs to the Class call that starts its chain; each entry points at
    // its own class's member.
    img.Class<LegacyAnimationSample>("Game", "LegacyAnimationSample").Base<MonoBehaviour>().Field("swing", &LegacyAnimationSample::swing).Method("OnBeat", &LegacyAnimationSample::OnBeat).Method("OnSwing", &LegacyAnimationSample::OnSwing).Method("OnMark", &LegacyAnimationSample::OnMark).Method("OnRest", &LegacyAnimationSample::OnRest);
    img.Class<LegacyAnimationSampleTwoNumbers>("Game", "LegacyAnimationSampleTwoNumbers").Base<MonoBehaviour>().Method("OnSwing", &LegacyAnimationSampleTwoNumbers::OnSwing);
    img.Class<LegacyAnimationSampleEcho>("Game", "LegacyAnimationSampleEcho").Base<MonoBehaviour>().Method("OnSwing", &LegacyAnimationSampleEcho::OnSwing).Method("OnMark", &LegacyAnimationSampleEcho::OnMark);
    img.Class<LegacyAnimationSampleCutter>("Game", "LegacyAnimationSampleCutter").Base<MonoBehaviour>().Method("Start", &LegacyAnimationSampleCutter::Start);
    img.Class<LegacyAnimationSampleSwap>("Game", "LegacyAnimationSampleSwap").Base<MonoBehaviour>().Method("LateUpdate", &LegacyAnimationSampleSwap::LateUpdate);
    // Can stand this early because its base comes from the engine. FighterSwingLog has a base that
    // the game registers, and therefore waits until near the end of the function.
    img.Class<FighterStateLog>("Game", "FighterStateLog").Base<OrvanEngine::StateMachineBehaviour>().Method("OnStateEnter", &FighterStateLog::OnStateEnter);
    img.Class<PlayablesSample>("Game", "PlayablesSample").Base<MonoBehaviour>().Method("Start", &PlayablesSample::Start).Method("Update", &PlayablesSample::Update);
    img.Class<ParticlesSample>("Game", "ParticlesSample").Base<MonoBehaviour>().Method("Update", &ParticlesSample::Update);
    img.Class<TerrainSample>("Game", "TerrainSample").Base<MonoBehaviour>().Method("Update", &TerrainSample::Update);
    img.Class<ParticleWalkSample>("Game", "ParticleWalkSample").Base<MonoBehaviour>().Method("Update", &ParticleWalkSample::Update);
    img.Class<ParticleTriggerSample>("Game", "ParticleTriggerSample").Base<MonoBehaviour>().Method("OnParticleTrigger", &ParticleTriggerSample::OnParticleTrigger);
    // Several names here differ only in their endings, such as sinkHandlers and sinkHandlersLeft.
    // Pairing one's string with the other's member pointer would compile and expose the wrong
    // value, so check both halves of a line when adding or moving one.
    img.Class<SmallPartsSample>("Game", "SmallPartsSample")
        .Base<MonoBehaviour>()
        .Field("area", &SmallPartsSample::area)
        .Field("areaBounds", &SmallPartsSample::areaBounds)
        .Field("catalog", &SmallPartsSample::catalog)
        .Field("kind", &SmallPartsSample::kind)
        .Field("catalogValue", &SmallPartsSample::catalogValue)
        .Field("doomed", &SmallPartsSample::doomed)
        .Field("doomedGone", &SmallPartsSample::doomedGone)
        .Field("sink", &SmallPartsSample::sink)
        .Field("sinkHandlers", &SmallPartsSample::sinkHandlers)
        .Field("sinkEventsRaised", &SmallPartsSample::sinkEventsRaised)
        .Field("sinkHandlersLeft", &SmallPartsSample::sinkHandlersLeft)
        .Field("guiPresses", &SmallPartsSample::guiPresses)
        .Field("guiReleases", &SmallPartsSample::guiReleases)
        .Method("Start", &SmallPartsSample::Start)
        .Method("Update", &SmallPartsSample::Update)
        .Method("OnDestroy", &SmallPartsSample::OnDestroy)
        .Method("OnGUI", &SmallPartsSample::OnGUI);
    // imageCorner, imageSize and fontSize are also fields of OverlayBanner, but the classes share
    // no base other than MonoBehaviour: a rename in one entry leaves the other as it is.
    img.Class<ScriptApiSample>("Game", "ScriptApiSample")
        .Base<MonoBehaviour>()
        .Field("cubeCentre", &ScriptApiSample::cubeCentre)
        .Field("cubeHalfSize", &ScriptApiSample::cubeHalfSize)
        .Field("cubeColor", &ScriptApiSample::cubeColor)
        .Field("imageCorner", &ScriptApiSample::imageCorner)
        .Field("imageSize", &ScriptApiSample::imageSize)
        .Field("fontSize", &ScriptApiSample::fontSize)
        .Method("Start", &ScriptApiSample::Start);
    // Entered with its base alone, no fields or methods, so that the type is known as a component.
    // It is the component kind of event hub that the service registry holds weakly.
    img.Class<GameEventHub>("Game", "GameEventHub").Base<MonoBehaviour>();
    RegisterFloorSceneClasses(img);
    RegisterFloorPlayClasses(img);
    // Stepped by the engine when a coroutine yields it.
    img.Class<CountdownWait>("Game", "CountdownWait").Interface<IEnumerator>().Interface<IDisposable>();
    // Enable and disable are entered as a pair, and pause and focus beside them. GameBootstrap
    // further down lists the same four and adds OnApplicationQuit, which this class does not
    // receive through its entry.
    img.Class<AwayTimeTracker>("Game", "AwayTimeTracker")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &AwayTimeTracker::OnEnable)
        .Method("OnDisable", &AwayTimeTracker::OnDisable)
        .Method("OnApplicationPause", &AwayTimeTracker::OnApplicationPause)
        .Method("OnApplicationFocus", &AwayTimeTracker::OnApplicationFocus);
    RegisterPlayerRecordClasses(img);
    RegisterCollectionCatalogueClasses(img);
    img.Class<GoalKeeper>("Game", "GoalKeeper")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &GoalKeeper::OnEnable)
        .Method("OnDisable", &GoalKeeper::OnDisable);
    // Lists Awake besides the enable and disable pair, where GoalKeeper above has the pair only.
    img.Class<SocialConnectReward>("Game", "SocialConnectReward")
        .Base<MonoBehaviour>()
        .Method("Awake", &SocialConnectReward::Awake)
        .Method("OnEnable", &SocialConnectReward::OnEnable)
        .Method("OnDisable", &SocialConnectReward::OnDisable);
    // ChoiceMenuBase below names MenuBase as its base, and MenuBase has no entry in this function.
    // It has to come from one of the Register calls above that entry, so keep them ahead of it.
    RegisterMenuScriptClasses(img);
    // The HUD fills its entry of the menu-side set-up's factory table.
    Hud::RegisterHudClasses(img);
    // Follows the HUD's registration, so the HUD's classes are in the image by the time its
    // factory entry is filled. The character views, the shop, the main screen and the tutorials
    // keep the same order of registering first and installing second.
    Hud::InstallHudFactories();
    Hud::RegisterCharacterViewClasses(img);
    Hud::InstallCharacterViewFactories();
    RegisterTutorialMessageClasses(img);
    // The only factory installed for the tutorial messages; the tutorial runner's own is installed
    // further down, after RegisterTutorialClasses.
    InstallTutorialPlayerFactory();
    // The raises are the targets of the dialogs' control events.
    img.Class<ChoiceMenuBase>("Game", "ChoiceMenuBase")
        .Base<MenuBase>()
        .Method("RaiseThirdEvent", &ChoiceMenuBase::RaiseThirdEvent)
        .Method("RaiseSecondEvent", &ChoiceMenuBase::RaiseSecondEvent);
    // The screens, rewards and heroes come after the menu classes and ChoiceMenuBase, so their
    // entries can name any of those as a base.
    RegisterScreenScriptClasses(img);
    RegisterRewardScriptClasses(img);
    RegisterHeroScriptClasses(img);
    // The shop fills the right slide panel's entry of the factory table.
    RegisterShopScriptClasses(img);
    InstallShopFactories();
    RegisterSocialScriptClasses(img);
    // The bootstraps' base and the core services, before the bootstraps derived from it.
    Core::RegisterCoreServiceClasses(img);
    Online::RegisterOnlineClasses(img);
    // CoroutineHost is the base that has to be registered by now, which is why this entry is not
    // up among the other single classes. Moving it above the core services would name a base that
    // is not there yet.
    img.Class<GameBootstrap>("Game", "GameBootstrap")
        .Base<Core::CoroutineHost>()
        .Method("OnEnable", &GameBootstrap::OnEnable)
        .Method("OnDisable", &GameBootstrap::OnDisable)
        .Method("OnApplicationPause", &GameBootstrap::OnApplicationPause)
        .Method("OnApplicationFocus", &GameBootstrap::OnApplicationFocus)
        .Method("OnApplicationQuit", &GameBootstrap::OnApplicationQuit);
    Ui::RegisterUiBootstrapClasses(img);
    RegisterMainScreenClasses(img);
    InstallMainScreenFactories();
    RegisterSettingsScriptClasses(img);
    // The tutorial runner fills its entry of the menu-side set-up's factory table.
    RegisterTutorialClasses(img);
    InstallTutorialFactories();
    RegisterGameplayServiceClasses(img);
    RegisterCombatClasses(img);
    RegisterAbilityClasses(img);
    RegisterAiClasses(img);
    RegisterModeConfigClasses(img);
    Ui::RegisterPreviewMenuClasses(img);
    RegisterSkillsConfigClasses(img);
    RegisterPerkSettingsClasses(img);
    RegisterTestingClasses(img);
    RegisterDebugToolClasses(img);
    RegisterVisualsClasses(img);
    ImageEffects::RegisterImageEffectClasses(img);
    // Has to stay above the two entries that follow, as both derive from
    // StateTimeTriggerBehaviour.
    RegisterPresentationClasses(img);
    // After its base, which the presentation classes register.
    img.Class<HopTimeLog>("Game", "HopTimeLog").Base<StateTimeTriggerBehaviour>();
    // Neither this entry nor HopTimeLog lists a method, so a callback looked up by name on them
    // has to come through their base.
    img.Class<FighterSwingLog>("Game", "FighterSwingLog").Base<StateTimeTriggerBehaviour>();
    // Has no Install call to go with it, unlike the HUD and character view groups above: it is
    // handed the builder and nothing more follows.
    Hud::RegisterLegacyCombatViewClasses(img);
}
} // namespace Game

/*
 * Describes the presentation kit's script types to the engine through one builder, so that script
 * code can reach the C++ members behind them. An entry ties a C++ type to a namespace string, a
 * class name and a base, then pairs field and method names with member pointers. No object is
 * created and nothing is animated here; the function only writes descriptions into the builder it
 * is given. Shared members are described once on a base type, and the types that name that base
 * add just their own.
 */
#include "Game/Presentation/PresentationClasses.h"

#include "Game/Generic/InspectorAttributes.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/Animation/AnimationToggle.h"
#include "Game/Presentation/Animation/BackDismissedOverlay.h"
#include "Game/Presentation/Animation/SampleAnimatorFighter.h"
#include "Game/Presentation/Animation/SampleFighterPlayer.h"
#include "Game/Presentation/Animation/StateTimeTriggerBehaviour.h"
#include "Game/Presentation/Animation/TitleBanner.h"
#include "Game/Presentation/Audio/PooledAudioSource.h"
#include "Game/Presentation/DevTools/ModelViewer.h"
#include "Game/Presentation/Effects/RendererHelpers.h"
#include "Game/Presentation/Effects/UiMeshEffects.h"
#include "Game/Presentation/Gestures/GestureKit.h"
#include "Game/Presentation/PresentationSample.h"
#include "Game/Presentation/RendererHelpersSample.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/Text/TextReveal.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/System.h"

namespace Game
{
// The names are plain strings, while the member pointers are checked by the compiler. Renaming a
// C++ member breaks the build here, but a mistyped string still compiles, so change both halves of
// a pair together. A member named here must also be accessible from this free function, and a
// method with overloads would need a cast to pick one.
void RegisterPresentationClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // The scene view classes are described by a function of their own, which writes into the same
    // builder before the entries below.
    RegisterSceneViewClasses(img);
    img.Class<PooledAudioSource>("Game", "PooledAudioSource").Base<MonoBehaviour>().Method("Awake", &PooledAudioSource::Awake);
    // TweenRun in PresentationCommands.cpp shows this type at work: it adds one to a new object,
    // queues a tween and yields frames until the sequencer no longer reports that it is playing.
    img.Class<TweenSequencer>("Game", "TweenSequencer")
        .Base<MonoBehaviour>()
        .Method("Awake", &TweenSequencer::Awake)
        .Method("Update", &TweenSequencer::Update)
        .Method("OnDisable", &TweenSequencer::OnDisable);
    // Both OnApplicationQuit and OnDestroy are described, so the manager has a hook for either way
    // of ending. PresentationSample::OnDestroy allows for the manager having gone first.
    img.Class<GestureManager>("Game", "GestureManager")
        .Base<MonoBehaviour>()
        .Field("autoScale", &GestureManager::autoScale)
        .Field("autoUpdate", &GestureManager::autoUpdate)
        .Field("maxTouches", &GestureManager::maxTouches)
        .Method("Awake", &GestureManager::Awake)
        .Method("Update", &GestureManager::Update)
        .Method("OnApplicationQuit", &GestureManager::OnApplicationQuit)
        .Method("OnDestroy", &GestureManager::OnDestroy);
    // Described ahead of SampleFighterPlayer, which names this type as its base.
    img.Class<AnimationPlayer>("Game", "AnimationPlayer")
        .Base<MonoBehaviour>()
        .Method("Awake", &AnimationPlayer::Awake)
        .Method("OnEnable", &AnimationPlayer::OnEnable)
        .Method("OnDisable", &AnimationPlayer::OnDisable)
        .Method("Update", &AnimationPlayer::Update);
    // Adds no names of its own: the four methods come from the AnimationPlayer entry above. A
    // method that this type should handle differently would need an entry here.
    img.Class<SampleFighterPlayer>("Game", "SampleFighterPlayer").Base<AnimationPlayer>();
    // PresentationSample::ToggleLamp looks this component up on the object called Banner and calls
    // Show on it when the lamp goes off.
    img.Class<TitleBanner>("Game", "TitleBanner")
        .Base<MonoBehaviour>()
        .Field("titleText", &TitleBanner::titleText)
        .Field("subtitleText", &TitleBanner::subtitleText)
        .Method("Awake", &TitleBanner::Awake);
    // Common base of the five state behaviours from SoundOnStateEnter to SampleImpactBehaviour.
    // Its triggerTime is described once here, so those entries must not be moved to another base
    // without adding the field themselves.
    img.Class<GameStateBehaviour>("Game", "GameStateBehaviour").Base<OrvanEngine::StateMachineBehaviour>().Field("triggerTime", &GameStateBehaviour::triggerTime);
    // Sits directly on the engine's StateMachineBehaviour and not on GameStateBehaviour, which is
    // why it describes a triggerTime of its own. It hooks the entry into the state machine, where
    // the behaviours below hook the entry into a single state.
    img.Class<StateTimeTriggerBehaviour>("Game", "StateTimeTriggerBehaviour")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Field("triggerTime", &StateTimeTriggerBehaviour::triggerTime)
        .Method("OnStateMachineEnter", &StateTimeTriggerBehaviour::OnStateMachineEnter)
        .Method("OnStateUpdate", &StateTimeTriggerBehaviour::OnStateUpdate);
    // Only the state's entry is hooked, so any wait set by delay has to be arranged from
    // OnStateEnter; no per-frame call is described for this type.
    img.Class<SoundOnStateEnter>("Game", "SoundOnStateEnter")
        .Base<GameStateBehaviour>()
        .Field("group", &SoundOnStateEnter::group)
        .Field("sound", &SoundOnStateEnter::sound)
        .Field("delay", &SoundOnStateEnter::delay)
        .Method("OnStateEnter", &SoundOnStateEnter::OnStateEnter);
    img.Class<CameraShakeOnState>("Game", "CameraShakeOnState")
        .Base<GameStateBehaviour>()
        .Field("amplitude", &CameraShakeOnState::amplitude)
        .Field("decay", &CameraShakeOnState::decay)
        .Method("OnStateEnter", &CameraShakeOnState::OnStateEnter);
    // The one behaviour in this group with an exit hook. A state can be left before releaseAfter
    // has been reached, and OnStateExit is the call that still arrives then.
    img.Class<InputLockOnState>("Game", "InputLockOnState")
        .Base<GameStateBehaviour>()
        .Field("lockValue", &InputLockOnState::lockValue)
        .Field("releaseAfter", &InputLockOnState::releaseAfter)
        .Method("OnStateEnter", &InputLockOnState::OnStateEnter)
        .Method("OnStateUpdate", &InputLockOnState::OnStateUpdate)
        .Method("OnStateExit", &InputLockOnState::OnStateExit);
    img.Class<EffectOnState>("Game", "EffectOnState")
        .Base<GameStateBehaviour>()
        .Field("effect", &EffectOnState::effect)
        .Field("offset", &EffectOnState::offset)
        .Field("attach", &EffectOnState::attach)
        .Field("popup", &EffectOnState::popup)
        .Method("OnStateEnter", &EffectOnState::OnStateEnter);
    // Has no fields of its own; the inherited triggerTime is the only value described for it.
    img.Class<SampleImpactBehaviour>("Game", "SampleImpactBehaviour")
        .Base<GameStateBehaviour>()
        .Method("OnStateEnter", &SampleImpactBehaviour::OnStateEnter)
        .Method("OnStateUpdate", &SampleImpactBehaviour::OnStateUpdate);
    img.Class<SampleAnimatorFighter>("Game", "SampleAnimatorFighter")
        .Base<MonoBehaviour>()
        .Method("Start", &SampleAnimatorFighter::Start)
        .Method("Update", &SampleAnimatorFighter::Update);
    // Takes its base straight from the engine, so unlike the GameStateBehaviour group it has no
    // triggerTime.
    img.Class<RandomIntParameter>("Game", "RandomIntParameter")
        .Base<OrvanEngine::StateMachineBehaviour>()
        .Field("parameterName", &RandomIntParameter::parameterName)
        .Field("upperBound", &RandomIntParameter::upperBound)
        .Method("OnStateEnter", &RandomIntParameter::OnStateEnter);
    img.Class<ImpactTiming>("Game", "ImpactTiming").Base<MonoBehaviour>().Field("value", &ImpactTiming::value);
    img.Class<ModelViewer>("Game", "ModelViewer")
        .Base<MonoBehaviour>()
        .Field("heroes", &ModelViewer::heroes)
        .Field("enemies", &ModelViewer::enemies)
        .Field("bosses", &ModelViewer::bosses)
        .Field("effects", &ModelViewer::effects)
        .Field("props", &ModelViewer::props)
        .Field("scenery", &ModelViewer::scenery)
        .Field("pets", &ModelViewer::pets)
        .Field("other", &ModelViewer::other)
        .Method("Start", &ModelViewer::Start)
        .Method("Update", &ModelViewer::Update)
        .Method("OnGUI", &ModelViewer::OnGUI);
    // ToggleLamp finds this component on the object called Lamp, beside the engine's Animation
    // component, and needs both.
    img.Class<AnimationToggle>("Game", "AnimationToggle").Base<MonoBehaviour>().Method("Awake", &AnimationToggle::Awake);
    // No fields are described because Start builds the recognizers and their handlers in code.
    // OnDestroy must stay listed, since it takes those recognizers out of the manager again.
    img.Class<PresentationSample>("Game", "PresentationSample")
        .Base<MonoBehaviour>()
        .Method("Start", &PresentationSample::Start)
        .Method("OnDestroy", &PresentationSample::OnDestroy);
    img.Class<UvResetOutline>("Game", "UvResetOutline").Base<OrvanEngine::UI::Outline>();
    // Based on BaseMeshEffect rather than Shadow, so the colour, distance and alpha fields have to
    // be described here. GlowShadow below is based on Shadow and lists just the two it adds.
    img.Class<UvResetShadow>("Game", "UvResetShadow")
        .Base<OrvanEngine::UI::BaseMeshEffect>()
        .Field("m_EffectColor", &UvResetShadow::m_EffectColor)
        .Field("m_EffectDistance", &UvResetShadow::m_EffectDistance)
        .Field("m_UseGraphicAlpha", &UvResetShadow::m_UseGraphicAlpha);
    img.Class<GlowShadow>("Game", "GlowShadow")
        .Base<OrvanEngine::UI::Shadow>()
        .Field("m_Spread", &GlowShadow::m_Spread)
        .Field("m_VisibleCharactersOnly", &GlowShadow::m_VisibleCharactersOnly);
    img.Class<LimitVisibleCharacters>("Game", "LimitVisibleCharacters").Base<OrvanEngine::UI::BaseMeshEffect>();
    img.Class<LoopingTextReveal>("Game", "LoopingTextReveal")
        .Base<MonoBehaviour>()
        .Field("elapsed", &LoopingTextReveal::elapsed)
        .Method("Awake", &LoopingTextReveal::Awake)
        .Method("Update", &LoopingTextReveal::Update);
    img.Class<CornerOffsetEffect>("Game", "CornerOffsetEffect")
        .Base<OrvanEngine::UI::BaseMeshEffect>()
        .Field("topLeft", &CornerOffsetEffect::topLeft)
        .Field("topRight", &CornerOffsetEffect::topRight)
        .Field("bottomLeft", &CornerOffsetEffect::bottomLeft)
        .Field("bottomRight", &CornerOffsetEffect::bottomRight);
    img.Class<ParticleColorTint>("Game", "ParticleColorTint")
        .Base<MonoBehaviour>()
        .Field("systems", &ParticleColorTint::systems)
        .Field("color", &ParticleColorTint::color)
        .Method("Start", &ParticleColorTint::Start);
    // LateUpdate matters here: RendererHelpersSample changes a renderer's order during Update and
    // logs it again a frame later, to show that the order was put back after the updates.
    img.Class<SortingOrderSetter>("Game", "SortingOrderSetter")
        .Base<MonoBehaviour>()
        .Field("layerName", &SortingOrderSetter::layerName)
        .Field("order", &SortingOrderSetter::order)
        .Field("includeChildren", &SortingOrderSetter::includeChildren)
        .Method("Awake", &SortingOrderSetter::Awake)
        .Method("LateUpdate", &SortingOrderSetter::LateUpdate);
    img.Class<BackDismissedOverlay>("Game", "BackDismissedOverlay")
        .Base<MonoBehaviour>()
        .Field("exitStateName", &BackDismissedOverlay::exitStateName)
        .Field("label", &BackDismissedOverlay::label)
        .Method("Start", &BackDismissedOverlay::Start);
    img.Class<RendererHelpersSample>("Game", "RendererHelpersSample")
        .Base<MonoBehaviour>()
        .Method("Awake", &RendererHelpersSample::Awake)
        .Method("Update", &RendererHelpersSample::Update)
        .Method("OnDestroy", &RendererHelpersSample::OnDestroy);
    // The easing field is the only one given explicit flags and an attribute. The attribute
    // carries the list Easing::kNamesByLine, so a change to that list changes what the attribute
    // offers for the field.
    img.Class<AnimatedCounter>("Game", "AnimatedCounter")
        .Base<MonoBehaviour>()
        .Field("easing", &AnimatedCounter::easing, OrvanEngine::kScriptFieldPublic, {ListInspectorAttribute::On(Easing::kNamesByLine)})
        .Field("duration", &AnimatedCounter::duration)
        .Method("Awake", &AnimatedCounter::Awake)
        .Method("OnEnable", &AnimatedCounter::OnEnable)
        .Method("OnDisable", &AnimatedCounter::OnDisable);
}
} // namespace Game

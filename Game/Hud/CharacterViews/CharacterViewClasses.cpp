/*
 * Makes the character view classes known to the script image and tells the menu side how to build
 * its audio services. RegisterCharacterViewClasses passes the image to the other views' own
 * registration functions and then lists the combat and sound classes itself; the legacy views
 * follow in a function of their own. InstallCharacterViewFactories only stores two functions,
 * which do their work when a service is made. The sound mapper's factory looks up the audio
 * service, so that one has to exist first for a mapper to be made.
 */
#include "Game/Hud/CharacterViews/CharacterViewClasses.h"

#include <memory>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Hud/CharacterViews/CameraFollowers.h"
#include "Game/Hud/CharacterViews/CharacterFollowRig.h"
#include "Game/Hud/CharacterViews/CharacterModel.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Hud/CharacterViews/GameSoundMapper.h"
#include "Game/Hud/CharacterViews/HeroCombatAnimator.h"
#include "Game/Hud/CharacterViews/LegacyCombatViews.h"
#include "Game/Hud/CharacterViews/OccluderFader.h"
#include "Game/Hud/CharacterViews/ParallaxBackground.h"
#include "Game/Hud/CharacterViews/SharedMaterialTint.h"
#include "Game/Hud/CharacterViews/SpeechBubbles.h"
#include "Game/Hud/CharacterViews/ViewPresetController.h"
#include "Game/Hud/CharacterViews/WorldEventViews.h"
#include "Game/Hud/Hud/DropSlotHighlight.h"

namespace Game::Hud
{
namespace viewclasses_detail
{
// The mapper keeps the controller's object alive as long as it may call it.
struct MapperHolder
{
    // Declared before the mapper so that it is destroyed after it: members go in reverse order,
    // and the mapper was created on a plain reference to this controller.
    OrvanEngine::Ref<AudioController> audio;
    std::shared_ptr<GameSoundMapper> mapper;
    // Disposes the mapper while both members are still alive. The pointer is null when the holder
    // was made without an audio controller.
    ~MapperHolder()
    {
        if (mapper)
            mapper->Dispose();
    }
};
} // namespace viewclasses_detail

// Assigns table entries, so a second call replaces them with equal ones. The lambdas capture
// nothing and depend on no object that must outlive this call.
void InstallCharacterViewFactories()
{
    Ui::UiServiceFactories::Component(Ui::UiService::Audio) = [](const OrvanEngine::Ref<OrvanEngine::Transform>& parent) {
        return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(AudioController::Create(parent).Get());
    };
    // The holder travels as a shared_ptr<void>, yet its own destructor still runs, because
    // make_shared fixed the deleter for the real type.
    Ui::UiServiceFactories::Shared(Ui::UiService::SoundMapper) = []() -> std::shared_ptr<void> {
        auto holder = std::make_shared<viewclasses_detail::MapperHolder>();
        // When this yields no AudioController, the holder is returned without a mapper: the caller
        // gets a non-null service that maps nothing.
        holder->audio = Ui::ServiceRegistry::GetObject(Ui::UiService::Audio).As<AudioController>();
        if (holder->audio)
            holder->mapper = GameSoundMapper::Create(*holder->audio, MakeGameSoundFacts());
        return holder;
    };
}

// Name and member pointer stand side by side in each entry, and the compiler cannot tell whether
// they belong together. A name beside the wrong member of a fitting type still builds, so check
// the pairs by eye when adding or renaming one.
void RegisterCharacterViewClasses(OrvanEngine::ScriptImageBuilder& img)
{
    RegisterCharacterModelClasses(img);
    RegisterViewPresetClasses(img);
    RegisterOccluderFaderClass(img);
    RegisterParallaxClasses(img);
    RegisterSharedMaterialTintClass(img);
    RegisterSpeechBubbleClasses(img);
    RegisterCameraFollowerClasses(img);
    RegisterCharacterFollowRigClass(img);
    RegisterDropSlotHighlightClass(img);
    RegisterWorldEventViewClasses(img);
    using OrvanEngine::MonoBehaviour;
    // The condition and the rule below are plain records: they carry the serializable flag and no
    // MonoBehaviour base. They reach a view through its rules field, where each rule holds its
    // condition.
    img.Class<CombatAnimationCondition>("Game", "CombatAnimationCondition", OrvanEngine::kScriptClassSerializable)
        .Field("value1", &CombatAnimationCondition::value1)
        .Field("bonusKind", &CombatAnimationCondition::bonusKind)
        .Field("value2", &CombatAnimationCondition::value2)
        .Field("forDisplayOnly", &CombatAnimationCondition::forDisplayOnly)
        .Field("skipWhileSuspended", &CombatAnimationCondition::skipWhileSuspended)
        .Field("priority", &CombatAnimationCondition::priority);
    img.Class<CombatAnimationRule>("Game", "CombatAnimationRule", OrvanEngine::kScriptClassSerializable)
        .Field("key", &CombatAnimationRule::key)
        .Field("trigger", &CombatAnimationRule::trigger)
        .Field("condition", &CombatAnimationRule::condition);
    // Initialize is not among the methods, so C++ code has to call it; until then Update returns
    // at once. OnEnable and OnDisable make and drop the view's router.
    img.Class<CombatFeedbackView>("Game", "CombatFeedbackView")
        .Base<MonoBehaviour>()
        .Field("rules", &CombatFeedbackView::rules)
        .Field("speedCurve", &CombatFeedbackView::speedCurve)
        .Field("speedBlend", &CombatFeedbackView::speedBlend)
        .Field("defaultStateName", &CombatFeedbackView::defaultStateName)
        .Method("OnEnable", &CombatFeedbackView::OnEnable)
        .Method("OnDisable", &CombatFeedbackView::OnDisable)
        .Method("Update", &CombatFeedbackView::Update);
    img.Class<AudioController>("Game", "AudioController")
        .Base<MonoBehaviour>()
        .Method("Awake", &AudioController::Awake)
        .Method("Update", &AudioController::Update)
        .Method("OnApplicationPause", &AudioController::OnApplicationPause);
    // No methods are listed: this view begins and ends its subscription in SetView and Release,
    // which the character view calls. Its m_View and m_Subscribed are run-time state and are left
    // out of the fields.
    img.Class<CharacterSoundView>("Game", "CharacterSoundView")
        .Base<MonoBehaviour>()
        .Field("voices", &CharacterSoundView::voices)
        .Field("voiceGroup", &CharacterSoundView::voiceGroup)
        .Field("deathGroup", &CharacterSoundView::deathGroup)
        .Field("launchGroup", &CharacterSoundView::launchGroup)
        .Field("impactGroup", &CharacterSoundView::impactGroup);
    // The groups it shares with its base are registered there, so only swingGroup is added. Start
    // copies the configuration over these fields, while OnEnable and OnDisable handle the swing's
    // subscription.
    img.Class<ConfiguredCharacterSoundView>("Game", "ConfiguredCharacterSoundView")
        .Base<CharacterSoundView>()
        .Field("swingGroup", &ConfiguredCharacterSoundView::swingGroup)
        .Method("Start", &ConfiguredCharacterSoundView::Start)
        .Method("OnEnable", &ConfiguredCharacterSoundView::OnEnable)
        .Method("OnDisable", &ConfiguredCharacterSoundView::OnDisable);
    // Data only. Its hitGroup ends up in the sound view's voiceGroup; the other four keep their
    // names when Configure copies them.
    img.Class<CharacterSoundConfig>("Game", "CharacterSoundConfig")
        .Base<MonoBehaviour>()
        .Field("hitGroup", &CharacterSoundConfig::hitGroup)
        .Field("deathGroup", &CharacterSoundConfig::deathGroup)
        .Field("launchGroup", &CharacterSoundConfig::launchGroup)
        .Field("impactGroup", &CharacterSoundConfig::impactGroup)
        .Field("swingGroup", &CharacterSoundConfig::swingGroup);
    // The special hit's sound is a constant in the class, so the group for ordinary hits is the
    // only sound set from data.
    img.Class<HeroAttackSound>("Game", "HeroAttackSound")
        .Base<MonoBehaviour>()
        .Field("ordinaryHitGroup", &HeroAttackSound::ordinaryHitGroup)
        .Method("OnEnable", &HeroAttackSound::OnEnable)
        .Method("OnDisable", &HeroAttackSound::OnDisable);
}

// LegacyCombatView and LegacyHitReactionView name AnimationPlayer as their base, and this function
// does not register that class itself. The three records come first, marked serializable like
// those of the combat feedback view.
void RegisterLegacyCombatViewClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<LegacyClipEntry>("Game", "LegacyClipEntry", OrvanEngine::kScriptClassSerializable)
        .Field("kind", &LegacyClipEntry::kind)
        .Field("clips", &LegacyClipEntry::clips)
        .Field("crossfade", &LegacyClipEntry::crossfade)
        .Field("speed", &LegacyClipEntry::speed);
    img.Class<LegacyKnockbackEntry>("Game", "LegacyKnockbackEntry", OrvanEngine::kScriptClassSerializable)
        .Field("kind", &LegacyKnockbackEntry::kind)
        .Field("push", &LegacyKnockbackEntry::push);
    img.Class<CameraDiveSettings>("Game", "CameraDiveSettings", OrvanEngine::kScriptClassSerializable)
        .Field("diveClipKind", &CameraDiveSettings::diveClipKind)
        .Field("impactClipKind", &CameraDiveSettings::impactClipKind)
        .Field("diveDuration", &CameraDiveSettings::diveDuration)
        .Field("cameraDistance", &CameraDiveSettings::cameraDistance)
        .Field("impactScaleCurve", &CameraDiveSettings::impactScaleCurve)
        .Field("impactSoundGroup", &CameraDiveSettings::impactSoundGroup)
        .Field("secondSoundGroup", &CameraDiveSettings::secondSoundGroup)
        .Field("secondSoundDelay", &CameraDiveSettings::secondSoundDelay);
    img.Class<LegacyCombatView>("Game", "LegacyCombatView")
        .Base<AnimationPlayer>()
        .Field("loops", &LegacyCombatView::loops)
        .Field("oneShots", &LegacyCombatView::oneShots)
        .Field("knockbacks", &LegacyCombatView::knockbacks)
        .Field("defaultKnockback", &LegacyCombatView::defaultKnockback)
        .Field("dive", &LegacyCombatView::dive);
    // Adds no fields or methods of its own to those of its base.
    img.Class<LegacyHitReactionView>("Game", "LegacyHitReactionView").Base<AnimationPlayer>();
    RegisterHeroCombatAnimatorClasses(img);
}
} // namespace Game::Hud

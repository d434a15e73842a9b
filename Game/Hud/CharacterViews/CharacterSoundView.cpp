/*
 * Turns game events into sounds for character models, hero attacks and the active hero's steps. A
 * sound view is subscribed between SetView and Release; its handlers are called for every
 * character's events and drop those that do not concern the character its view shows at that
 * moment. What passes goes to the audio found by CurrentGameAudio, which is looked up anew for
 * each sound and may be null, in which case nothing plays. The configured view and the hero attack
 * sound hold a further subscription of their own, tied to OnEnable and OnDisable. Footsteps use no
 * events: CurrentFacts gathers the state and Step decides from it.
 */
#include "Game/Hud/CharacterViews/CharacterSoundView.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
namespace soundview_detail
{
// Returned by reference so that SetGameAudioForTests can write the pointer and CurrentGameAudio
// can read it; null means no test audio is set.
IGameAudio*& TestAudio()
{
    static IGameAudio* audio = nullptr;
    return audio;
}
} // namespace soundview_detail

// The test audio wins over the service. The dynamic_cast gives null for an absent service object
// as well as for one of another type, so callers have one null test to make.
IGameAudio* CurrentGameAudio()
{
    if (IGameAudio* test = soundview_detail::TestAudio())
        return test;
    return dynamic_cast<IGameAudio*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Audio).Get());
}

void SetGameAudioForTests(IGameAudio* audio) { soundview_detail::TestAudio() = audio; }

// Asks for the configured kind first, so a model carrying it is answered with that view, handed
// out as its base.
OrvanEngine::Ref<CharacterSoundView> FindCharacterSoundView(const OrvanEngine::Ref<OrvanEngine::GameObject>& model)
{
    if (!model)
        return nullptr;
    if (OrvanEngine::Ref<ConfiguredCharacterSoundView> configured = model->GetComponent<ConfiguredCharacterSoundView>())
        return OrvanEngine::Ref<CharacterSoundView>(configured.Get());
    return model->GetComponent<CharacterSoundView>();
}

Character* CharacterSoundView::get_Character() const { return m_View ? m_View->get_Character() : nullptr; }

// The old subscription goes before the view changes, since Subscribe does nothing while
// m_Subscribed is set. A null view still subscribes, but get_Character then returns null and no
// handler plays.
void CharacterSoundView::SetView(CharacterView* view)
{
    if (m_Subscribed)
        Unsubscribe();
    m_View = view;
    Subscribe();
}

void CharacterSoundView::Release()
{
    if (m_Subscribed)
        Unsubscribe();
    m_View = nullptr;
}

// Without an event hub the flag stays false and the view stays silent until a later SetView tries
// again.
void CharacterSoundView::Subscribe()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    m_Subscribed = true;
    const OrvanEngine::Ref<CharacterSoundView> self(this);
    events->add_CharacterTargetChanged(GameEvent024Handler::Bind<&CharacterSoundView::OnTargetChanged>(self));
    events->add_AttackStarted(GameEvent017Handler::Bind<&CharacterSoundView::OnAttackStarted>(self));
    events->add_PointActionStarted(GameEvent018Handler::Bind<&CharacterSoundView::OnPointAction>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&CharacterSoundView::OnDied>(self));
    events->add_ProjectileLaunched(GameEvent054Handler::Bind<&CharacterSoundView::OnProjectileLaunched>(self));
    events->add_ProjectileHit(GameEvent055Handler::Bind<&CharacterSoundView::OnProjectileHit>(self));
}

// Each removal binds its handler afresh, so it must name the same method and object as its add in
// Subscribe; a handler added there needs its line here too.
void CharacterSoundView::Unsubscribe()
{
    m_Subscribed = false;
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<CharacterSoundView> self(this);
    events->remove_CharacterTargetChanged(GameEvent024Handler::Bind<&CharacterSoundView::OnTargetChanged>(self));
    events->remove_AttackStarted(GameEvent017Handler::Bind<&CharacterSoundView::OnAttackStarted>(self));
    events->remove_PointActionStarted(GameEvent018Handler::Bind<&CharacterSoundView::OnPointAction>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&CharacterSoundView::OnDied>(self));
    events->remove_ProjectileLaunched(GameEvent054Handler::Bind<&CharacterSoundView::OnProjectileLaunched>(self));
    events->remove_ProjectileHit(GameEvent055Handler::Bind<&CharacterSoundView::OnProjectileHit>(self));
}

// A change that clears the target makes no sound: the voice is for picking one.
void CharacterSoundView::OnTargetChanged(Character* c, Character*)
{
    if (c && c == get_Character() && c->Target)
        PlayVoice(*c);
}

void CharacterSoundView::OnAttackStarted(Character* c, Character*)
{
    if (c && c == get_Character())
        PlayVoice(*c);
}

void CharacterSoundView::OnPointAction(Character* c, OrvanEngine::Vector3)
{
    if (c && c == get_Character())
        PlayVoice(*c);
}

// A death with no killer is silent. The 2 caps how many sounds of the group play together.
void CharacterSoundView::OnDied(Character* victim, Character* killer, bool, SkillKind)
{
    if (!victim || victim != get_Character() || !killer)
        return;
    if (IGameAudio* audio = CurrentGameAudio())
        audio->PlayFromGroupCapped(deathGroup, 2, DefaultParams());
}

void CharacterSoundView::OnProjectileLaunched(Projectile* p) { PlayProjectileSound(p, launchGroup); }

void CharacterSoundView::OnProjectileHit(Projectile* p, AnyObject) { PlayProjectileSound(p, impactGroup); }

// Group 0 means no sound. The projectile counts as this view's own when the view found for its
// shooter is the bound one; a projectile without a transform sounds from the zero position.
void CharacterSoundView::PlayProjectileSound(Projectile* p, int32_t group)
{
    if (!p || group == 0 || !m_View)
        return;
    const OrvanEngine::Ref<CharacterView> owner = SceneViewManager::FindView(p->get_Shooter());
    if (owner.Get() != m_View)
        return;
    if (IGameAudio* audio = CurrentGameAudio())
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> t = p->get_transform();
        audio->PlayAtDistance(group, t ? t->get_position() : OrvanEngine::Vector3());
    }
}

// Can play two sounds in one call, one from the voices list and one from the voice group, each
// with its own draw. With n already playing the chance is 1 in n + 4: 1 in 4 when none plays, 1 in
// 6 with two. Heroes always get theirs.
void CharacterSoundView::PlayVoice(Character& c)
{
    IGameAudio* audio = CurrentGameAudio();
    if (!audio)
        return;
    // a is the volume and x scales both ends of the pitch range. With x = 0.6 the list's range of
    // 0.8 to 1.2 becomes 0.48 to 0.72; other characters keep 1 for both.
    float a = 1, x = 1;
    if (c.IsHero)
    {
        // A hero without a prototype counts as number 0 and so takes the last branch, 1.33 and
        // 0.6.
        const int32_t prototype = c.Prototype ? c.get_PrototypeNumber() : 0;
        if (prototype == 9)
            a = 1.55f, x = 0.9f;
        else if (prototype == 24 || prototype == 25 || prototype == 26)
            a = 1, x = 1;
        else
            a = 1.33f, x = 0.6f;
    }
    const OrvanEngine::Vector3 at = SoundPosition(&c);
    // The length test also guards the draw below, whose result is used directly as an index.
    if (voices && voices->Length() > 0)
    {
        const int32_t pick = audio->RangeInt(0, voices->Length());
        const int32_t s = (*voices)[pick];
        const int32_t n = audio->CountPlaying(s);
        if (audio->RangeInt(0, n + 4) == 0 || c.IsHero)
            audio->PlayById(s, PlayParams::Pitch(0.8f * x, 1.2f * x).Delay(0, 0.2f).Volume(a).At(at));
    }
    if (voiceGroup != 0)
    {
        const int32_t n = audio->CountPlayingInGroup(voiceGroup);
        if (audio->RangeInt(0, n + 4) == 0 || c.IsHero)
            audio->PlayFromGroupCapped(voiceGroup, 2, PlayParams::Pitch(0.9f * x, 1.1f * x).Delay(0, 0.2f).Volume(a).At(at));
    }
}

void ConfiguredCharacterSoundView::Start() { Configure(); }

// Without a configuration the view keeps the groups it was authored with. The hit group lands in
// voiceGroup, the one PlayVoice uses.
void ConfiguredCharacterSoundView::Configure()
{
    const OrvanEngine::Ref<CharacterSoundConfig> config = get_gameObject()->GetComponent<CharacterSoundConfig>();
    const std::string name = get_gameObject()->get_name()->ToUTF8();
    if (!config)
    {
        LogWarning("Sounds: " + name + " has no sound configuration beside its sound view");
        return;
    }
    if (config->hitGroup == 0)
        LogWarning("Sounds: the hit group of " + name + "'s sound configuration is 0; it keeps " + std::to_string(voiceGroup));
    else
        voiceGroup = config->hitGroup;
    if (config->deathGroup == 0)
        LogWarning("Sounds: the death group of " + name + "'s sound configuration is 0; it keeps " + std::to_string(deathGroup));
    else
        deathGroup = config->deathGroup;
    // These three are copied even when 0, which switches the sound off, whereas a 0 for hit or
    // death above keeps the old group.
    launchGroup = config->launchGroup;
    impactGroup = config->impactGroup;
    swingGroup = config->swingGroup;
}

// Has its own flag because the swing follows enabling and disabling, while the base's m_Subscribed
// follows SetView and Release; either can be on without the other.
void ConfiguredCharacterSoundView::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_SwingSubscribed)
        return;
    m_SwingSubscribed = true;
    events->add_AttackResolved(GameEvent020Handler::Bind<&ConfiguredCharacterSoundView::OnAttackResolved>(OrvanEngine::Ref<ConfiguredCharacterSoundView>(this)));
}

void ConfiguredCharacterSoundView::OnDisable()
{
    if (!m_SwingSubscribed)
        return;
    m_SwingSubscribed = false;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_AttackResolved(GameEvent020Handler::Bind<&ConfiguredCharacterSoundView::OnAttackResolved>(OrvanEngine::Ref<ConfiguredCharacterSoundView>(this)));
}

void ConfiguredCharacterSoundView::OnAttackResolved(Character* attacker, OrvanEngine::Vector3, bool)
{
    if (!attacker || attacker != get_Character() || swingGroup == 0)
        return;
    if (IGameAudio* audio = CurrentGameAudio())
        audio->PlayFromGroup(swingGroup, SwingParams());
}

void HeroAttackSound::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    m_Subscribed = true;
    events->add_AttackResolved(GameEvent020Handler::Bind<&HeroAttackSound::OnAttack>(OrvanEngine::Ref<HeroAttackSound>(this)));
}

void HeroAttackSound::OnDisable()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_AttackResolved(GameEvent020Handler::Bind<&HeroAttackSound::OnAttack>(OrvanEngine::Ref<HeroAttackSound>(this)));
}

// Answers for every hero's attack, not for one model's character; companions get their own pitch
// and volume.
void HeroAttackSound::OnAttack(Character* attacker, OrvanEngine::Vector3, bool special)
{
    if (!attacker || !attacker->IsHero)
        return;
    const PlayParams params = attacker->IsCompanion ? CompanionParams() : HeroParams();
    IGameAudio* audio = CurrentGameAudio();
    // The audio is tested inside the branches. Joined to their conditions, a missing audio would
    // fall through to the warning about a missing group.
    if (special)
    {
        if (audio)
            audio->PlayById(kSpecialHitSound, params);
    }
    else if (ordinaryHitGroup != 0)
    {
        if (audio)
            audio->PlayFromGroup(ordinaryHitGroup, params);
    }
    else
        LogWarning("Sounds: " + get_gameObject()->get_name()->ToUTF8() + " has no group for ordinary hits");
}

// Freshly made facts fail this test, so anything CurrentFacts leaves unfilled means silence.
bool HeroFootstepSound::StepsDue(const FootstepFacts& f)
{
    // Exactly 1: under a slowed, sped or paused clock the steps would drift from the feet.
    return f.floorInPlay && f.bound && f.activeHero && !f.companion && f.moving && f.timeScale == 1.0f && f.floorPhase == kFightPhase;
}

// Both groups are tested so that a new first step cannot start while the second of the last pair
// still sounds.
bool HeroFootstepSound::Step(IGameAudio& audio, const FootstepFacts& facts)
{
    if (!StepsDue(facts) || audio.CountPlayingInGroup(kFirstGroup) > 0 || audio.CountPlayingInGroup(kSecondGroup) > 0)
        return false;
    audio.PlayFromGroup(kFirstGroup, PlayParams().Quiet());
    // Equal bounds leave the delay no spread, which keeps the gap within the pair constant.
    audio.PlayFromGroup(kSecondGroup, PlayParams().Delay(kSecondDelay, kSecondDelay).Quiet());
    return true;
}

// Each read is guarded by the one before it: no model gives no floor, no floor gives no character.
// The phase is then 0, which is not kFightPhase.
FootstepFacts HeroFootstepSound::CurrentFacts()
{
    FootstepFacts facts;
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    facts.floorInPlay = floor != nullptr;
    Character* c = floor ? FloorState::GetActiveCharacter() : nullptr;
    facts.bound = c && c->Mover;
    if (c)
    {
        facts.activeHero = c->IsHero && c->Owner && c->get_IsActiveHero();
        facts.companion = c->IsCompanion;
        facts.moving = c->IsMoving;
    }
    facts.timeScale = OrvanEngine::Time::get_timeScale();
    facts.floorPhase = floor ? floor->phase : 0;
    return facts;
}
} // namespace Game::Hud

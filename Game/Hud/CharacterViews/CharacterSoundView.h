#pragma once
// A character model's own combat sounds: its voice and voice-group sound when it
// attacks, is hit or picks a target, its death sound and its projectiles' sounds.
// The character view hands itself over when it binds the model and releases it
// when the model goes back to its pool; in between the view is subscribed.
// `ConfiguredCharacterSoundView` takes its groups from the `CharacterSoundConfig`
// beside it and adds a swing on its character's resolved attacks.
// `HeroAttackSound` (a floor component) gives every hero attack its sound.
#include <cstdint>

#include "Game/Events/GameEventList.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"

namespace Game
{
class CharacterView;
}

namespace Game::Hud
{
// The audio the sound views and the mapper play through: the menu side's audio
// service, or what a test put in its place; none before either.
IGameAudio* CurrentGameAudio();
void SetGameAudioForTests(IGameAudio* audio);

class CharacterSoundView : public OrvanEngine::MonoBehaviour
{
public:
    static PlayParams DefaultParams() { return PlayParams(); }

    OrvanEngine::Ref<OrvanEngine::Array<int32_t>> voices;
    int32_t voiceGroup = 0;
    int32_t deathGroup = 0;
    int32_t launchGroup = 0;
    int32_t impactGroup = 0;

    void SetView(CharacterView* view);
    void Release();
    bool get_IsSubscribed() const { return m_Subscribed; }
    Character* get_Character() const;

    void OnTargetChanged(Character* c, Character* target);
    void OnAttackStarted(Character* c, Character*);
    void OnPointAction(Character* c, OrvanEngine::Vector3);
    void OnDied(Character* victim, Character* killer, bool, SkillKind);
    void OnProjectileLaunched(Projectile* p);
    void OnProjectileHit(Projectile* p, AnyObject);
    void PlayVoice(Character& c);

protected:
    virtual void Subscribe();
    virtual void Unsubscribe();
    void PlayProjectileSound(Projectile* p, int32_t group);

    CharacterView* m_View = nullptr;
    bool m_Subscribed = false;
};

// The groups a configured sound view reads at its start.
class CharacterSoundConfig : public OrvanEngine::MonoBehaviour
{
public:
    int32_t hitGroup = 0;
    int32_t deathGroup = 0;
    int32_t launchGroup = 0;
    int32_t impactGroup = 0;
    int32_t swingGroup = 0;
};

class ConfiguredCharacterSoundView : public CharacterSoundView
{
public:
    static PlayParams SwingParams() { return PlayParams::Pitch(0.92f, 1.08f); }
    int32_t swingGroup = 0;

    void Start();
    // Reads the configuration beside it (Start calls it once).
    void Configure();
    void OnEnable();
    void OnDisable();
    void OnAttackResolved(Character* attacker, OrvanEngine::Vector3, bool);

private:
    bool m_SwingSubscribed = false;
};

class HeroAttackSound : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSpecialHitSound = 117;
    static PlayParams HeroParams() { return PlayParams::Pitch(0.92f, 1.08f); }
    static PlayParams CompanionParams() { return PlayParams::Pitch(1.22f, 1.33f).Volume(0.5f); }
    int32_t ordinaryHitGroup = 0;

    void OnEnable();
    void OnDisable();
    void OnAttack(Character* attacker, OrvanEngine::Vector3, bool special);

private:
    bool m_Subscribed = false;
};

// What decides whether the hero's steps sound this frame.
struct FootstepFacts
{
    bool floorInPlay = false; // a game model with a current floor
    bool bound = false;       // the hero has a body on the floor
    bool activeHero = false;
    bool companion = false;
    bool moving = false;
    float timeScale = 1;
    int32_t floorPhase = 0;
};

// The active hero's steps while it walks in the fight: a pair of step sounds (groups 1
// and 2, the second 0.28 s after the first), a new pair only once neither plays, so
// the rhythm follows the sounds' lengths. Only at a time scale of exactly 1: a slowed
// or paused game walks silently. The audio controller steps it each frame.
class HeroFootstepSound
{
public:
    static constexpr int32_t kFirstGroup = 1;
    static constexpr int32_t kSecondGroup = 2;
    static constexpr float kSecondDelay = 0.28f;
    static constexpr int32_t kFightPhase = 4;

    static bool StepsDue(const FootstepFacts& facts);
    // Plays the pair when the steps are due and neither group plays; true when it did.
    static bool Step(IGameAudio& audio, const FootstepFacts& facts);
    // This frame's facts of the floor in play and its active hero.
    static FootstepFacts CurrentFacts();
};

// The sound view of a model root (either kind), or none.
OrvanEngine::Ref<CharacterSoundView> FindCharacterSoundView(const OrvanEngine::Ref<OrvanEngine::GameObject>& model);
} // namespace Game::Hud

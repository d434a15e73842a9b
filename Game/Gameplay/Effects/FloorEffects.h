#pragma once
// The floor's fight effects: a burst of sparks (Effects/HitSparks) on the side of the struck
// model the camera sees at every landed hit (event 16) and a puff (Effects/DeathPuff) at every defeated character
// (event 13), each taken from a pool made before the fight and returned when its
// particles are gone. The effects' particles draw on the particle systems' own seeded
// generators, never on the game's random draws, so a seeded fight runs as without them.
// Each effect logs its particle count once its burst is out; the console word
// "particles" logs every live effect's particles.
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"

namespace Game
{
class FloorEffects : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kHitPrefab = "Effects/HitSparks";
    static constexpr const char* kDeathPrefab = "Effects/DeathPuff";
    static constexpr const char* kLogPrefix = "Floor effects: ";
    static constexpr int kHitPool = 8;
    static constexpr int kDeathPool = 4;

    void OnEnable();
    void OnDisable();
    void LateUpdate();
    void OnHit(Character* attacker, Character* target, OrvanEngine::Vector3 position, double amount, bool critical, bool lastStand, bool mitigated,
               HitKind kind, SkillKind ability, HitSource source);
    void OnDied(Character* victim, Character* killer, bool flag, SkillKind ability);
    // One line per live effect and one per particle.
    void LogLiveEffects();
    // How many effects still have particles.
    int32_t LiveEffects() const;

    static void RegisterConsoleWord();
    // The effects of the floor in play (null without one).
    static FloorEffects* Current();

private:
    struct Slot
    {
        OrvanEngine::Ref<OrvanEngine::ParticleSystem> system;
        const char* name = "";
        bool reported = true;
    };
    void FillPool(std::vector<Slot>& pool, const char* prefab, const char* name, int count);
    void Play(std::vector<Slot>& pool, const OrvanEngine::Vector3& at);
    std::vector<Slot> m_Hits;
    std::vector<Slot> m_Deaths;
    size_t m_NextHit = 0, m_NextDeath = 0;
};

void RegisterFloorEffectsClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

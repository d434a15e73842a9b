#pragma once
// The perk trigger service: turns the active hero's perks into effects during a
// fight. Ability uses, hits, defeats and revivals apply the hero's buffs of the
// matching modifier ids; hits on the hero send counter-hits back (a share of
// the damage, rounded half to even, so 0.5 sends nothing); a few floor
// modifiers mirror the player's side's hits or stun the hero; pulse perks
// strike the opponents around the hero on their own timer.
#include <cstdint>
#include <map>
#include <vector>

#include "Game/Events/GameEvents.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Character;

// The modifier settings the service reads (configuration).
struct PerkTriggerSettings
{
    float PulseRadius = 3.0f;
    float PulseInterval = 2.0f;
    float StunValue = 1.0f;
    static PerkTriggerSettings& Current();
};

class PerkTriggerService final : public OrvanEngine::MonoBehaviour
{
public:
    PerkTriggerService();

    // A share of damage as the amount of a hit: rounded half to even, never below 0.
    static double ShareOf(double factor, double damage);
    const std::map<int32_t, std::vector<int32_t>>& get_TriggerTable() const { return m_Triggers; }

    void OnEnable();
    void OnDisable();
    void Update();
    // One frame of the pulse perks with the frame's scaled time.
    void TickPulse(float deltaTime, float timeScale);

    // Event 27: every use of the hero applies ids 73, 72, 71, then those of its kind.
    void ApplyTriggered(Character* character, SkillKind kind, float, AnyObject);
    void OnAbilityStep(Character* character, SkillKind kind, AnyObject);
    void OnHit(Character* attacker, Character* target, OrvanEngine::Vector3, double damage, bool, bool, bool, HitKind type, SkillKind, HitSource);
    void OnCharacterDefeated(Character* victim, Character* killer, bool, SkillKind);
    void OnHeroEvent(Character* character);

private:
    void ApplyHeroBuffs(Character& hero, int32_t id);
    void CounterHit(Character& hero, Character& attacker, float factor, int32_t type, double damage);

    std::map<int32_t, std::vector<int32_t>> m_Triggers;
    // Pulse timers by modifier entry.
    std::map<const void*, float> m_PulseTimers;
    // Counter-hits raise hits of their own; a chain of them stops here.
    int32_t m_Depth = 0;
};

void RegisterPerkTriggerServiceClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

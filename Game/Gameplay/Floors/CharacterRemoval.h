#pragma once
// Decides when characters die and when the dead leave the floor: a hit that
// takes health to 0 or below, the self-destruct ability, the phases that end
// the fight, the hero's death and expired companions each run the kill once;
// the dead leave after a short random delay. On floors with exploding corpses a
// dying non-hero may blast its surroundings. While the floor is in play it
// also counts every character's attack cooldown down.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class FloorState;

class CharacterRemoval : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kBaseDelayA = 0.5f, kBaseDelayB = 5.0f;
    static constexpr int32_t kExplodingCorpses = 15;
    static constexpr float kExplodeChance = 0.4f, kBlastAmount = 0.18f;
    static constexpr int32_t kSelfDestructAbility = 6;

    // The blast of a dying character (position, amount, caster or none); empty:
    // the area abilities' blast at the point.
    static std::function<void(OrvanEngine::Vector3, float, Character*)>& Blast();

    void OnEnable();
    void OnDisable();
    void Update();

    void KillAll(const std::function<bool(const Character&)>& filter, bool immediate);
    void KillAllButFixed(bool includeCompanions, bool immediate);
    void OnCharacterDied(Character* victim, Character* killer, bool flag, bool immediate, int32_t valueC);
    bool IsIdle() const { return m_Pending.empty(); }
    bool IsPending(const Character* character) const;
    // Seconds left before the pending character leaves; none when it is not pending.
    std::optional<float> DelayOf(const Character* character) const;

    void OnPhaseChanged(FloorPhase previous, FloorPhase phase);
    void OnHit(Character* attacker, Character* target, OrvanEngine::Vector3 position, double amount, bool first, bool second, bool third, HitKind kind,
               SkillKind ability, HitSource source);
    void OnAbilityEnded(Character* character, SkillKind ability, AnyObject record);
    // The queue holds nobody across a floor change, and a character that left by
    // another path leaves the queue: its pooled object may be someone else's soon.
    // A revived character (event 14) leaves it too: it stands again on the floor.
    void OnFloorEntered(FloorState*) { m_Pending.clear(); }
    void OnFloorExited(FloorState*) { m_Pending.clear(); }
    void OnCharacterDespawning(Character* character);

private:
    // The dead in the order they died, each with its delay.
    std::vector<std::pair<CharacterRef, float>> m_Pending;
};

void RegisterCharacterRemovalClasses(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game

#pragma once
// The ability service: starts abilities (one UseAbilityOp per use, run on the
// user's mover) and keeps one cooldown per ability kind. It is the gameplay
// registry's combat service (property 12), so everything that holds that
// property reaches it. Cooldowns count the frame's scaled time times the time
// scale once more, so at a scale of 0.7 a 10 s cooldown lasts 10 / 0.49 s.
#include <cstdint>
#include <unordered_map>

#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Base/OrderedDict.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class AbilityService final : public CombatService
{
public:
    // The ability kind of the allies' help when the hero is low.
    static constexpr int32_t kAllyHelpKind = 28;

    // The registry's combat service when it is this service; none otherwise.
    static AbilityService* Current();

    // Starts a use of the kind by the character. The target defaults to the
    // character itself; a duration above -1 replaces the definition's use
    // duration (the wait before the kind's routine runs). A kind without a
    // definition is the null-reference error. The use's coroutine is kept in
    // the character's running abilities unless its aim cancelled it at once.
    void UseAbility(Character& character, int32_t kind, Character* target, float duration);
    void StartAction(Character& character, int32_t kind, Character* target, float duration) override { UseAbility(character, kind, target, duration); }

    void MarkReady(int32_t kind);
    void ResetAll();
    void ResetCooldowns() override { ResetAll(); }
    void RestartCooldown(int32_t kind);
    void RestartGroup(int32_t group);
    float GetProgress(int32_t kind) const;
    float GetRemaining(int32_t kind) const;
    int32_t GetUseCount(int32_t kind) const;
    bool IsReady(int32_t kind) const { return GetRemaining(kind) <= 0.0f; }
    // The kind is in use: it has a cool-down the queries above can read.
    bool HasCooldown(int32_t kind) const { return Timer(kind) != nullptr; }
    void ToggleCooldowns() { m_CooldownsEnabled = !m_CooldownsEnabled; }
    bool get_CooldownsEnabled() const { return m_CooldownsEnabled; }

    // The skill table and settings when the start-up has not read them yet.
    static void LoadTuning();
    // Group first, then the position in the kinds in use.
    static int32_t CompareKindOrder(int32_t a, int32_t b);
    static int32_t CompareDisplayOrder(int32_t a, int32_t b);

    // ---- Engine messages and the step they make --------------------------------
    void Start();
    void OnEnable();
    void OnDisable();
    void Update();
    // One frame of the cooldowns: only while a floor is fought.
    void Step(float deltaTime, float timeScale);

    // ---- Handlers ----------------------------------------------------------------
    void OnAbilityStarted(Character* character, SkillKind kind, float castTime, AnyObject context);
    // The floor entered: with the active character's bonus 121 every kind is ready again.
    void OnFloorEntered(FloorState*);
    void OnPlayerEvent(Player* player);
    void OnProgressReborn(Player*, int32_t, int32_t);
    void OnMultiKill(Player*, int32_t);
    // A multi-kill and a new run make every kind ready. A hit does not: it
    // would make the cooldowns end at every blow of a fight.
    // The hero hurt on a floor that grants the allies' help once.
    void OnCharacterHurt(Character*, Character* character, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource);

private:
    CountdownTimer* Timer(int32_t kind);
    const CountdownTimer* Timer(int32_t kind) const;

    OrderedDict<int32_t, CountdownTimer> m_Timers;
    std::unordered_map<int32_t, int32_t, AbilityKindComparer, AbilityKindComparer> m_UseCounts;
    bool m_CooldownsEnabled = true;
};

void RegisterAbilityServiceClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

#pragma once
// The perk trigger service: turns the active hero's perks into effects during a
// fight. Ability uses, hits, defeats and revivals apply the hero's buffs of the
// matching modifier ids; hits on the hero send counter-hits back (a share of
// the damage, rounded half to even, so 0.5 sends nothing); a few floor
// modifiers mirror the player's side's hits or stun the hero; pulse perks
// strike the opponents around the hero on their own timer; the hero's use
// perks drop coins at its steps of a charge, a shot or a volley.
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
    // What one coin drop of a use is worth, as a share of the floor's use reward,
    // for a charge (kind 1), a volley (kind 13) and a shot (kind 11).
    float ChargeUseFactor = 0.2f, VolleyUseFactor = 0.2f, ShotUseFactor = 0.2f;
    // The coins of a companion's defeat under the hero's bonus 131: that many
    // pickups, each the bonus's share of the floor's use reward times the
    // balance's kill reward factor.
    int32_t PickupCountMin = 3, PickupCountMax = 5;
    static PerkTriggerSettings& Current();
};

// The settings asset: BuildTriggerTables copies it into the settings.
class ModifierSettings : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/ModifierSettings";
    float pulseRadius = 3.0f, pulseInterval = 2.0f, stunValue = 1.0f;
    float chargeUseFactor = 0.2f, volleyUseFactor = 0.2f, shotUseFactor = 0.2f;
    int32_t pickupCountMin = 3, pickupCountMax = 5;
};

class PerkTriggerService final : public OrvanEngine::MonoBehaviour
{
public:
    PerkTriggerService();

    // The settings from their asset (kept without it), and the ids of the
    // modifier definitions by classification flag (1, 2, 3, 19 and 20).
    static void BuildTriggerTables();
    // The ids with that flag, in the definitions' order; empty for another flag.
    static const std::vector<int32_t>& IdsWithClassFlag(int32_t flag);
    // The ids of the hero's bonuses that make a use of a kind drop coins (0: none).
    static int32_t UseBonusOf(int32_t kind);

    // A share of damage as the amount of a hit: rounded half to even, never below 0.
    static double ShareOf(double factor, double damage);
    const std::map<int32_t, std::vector<int32_t>>& get_TriggerTable() const { return m_Triggers; }

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();
    // One frame of the pulse perks with the frame's scaled time.
    void TickPulse(float deltaTime, float timeScale);

    // Event 27: every use of the hero applies ids 73, 72, 71, then those of its kind.
    void ApplyTriggered(Character* character, SkillKind kind, float, AnyObject);
    // Event 29: a step of the hero's charge, volley or shot drops five coins
    // when its use bonus is on: a fifth of the adjusted share of the floor's use
    // reward each, rounded half to even, at least 1.
    void DropUseCurrency(Character* character, SkillKind kind, AnyObject);
    // The coins each pickup of such a drop is worth on the floor (0: no drop).
    static double UseDropAmount(Character& hero, int32_t kind, int32_t floorNumber);
    // Event 20: an attack of the active hero changes nothing here.
    void OnAttackResolved(Character* attacker, OrvanEngine::Vector3, bool);
    // Event 105: a new card may bring other perks; the tables are built again.
    void OnCardSelected(Player*, UpgradeCard*);
    // Event 106: a levelled roster character; the pulse perks take their step.
    void OnRosterLevelled(Player*, const std::string&, bool);
    void OnHit(Character* attacker, Character* target, OrvanEngine::Vector3, double damage, bool, bool, bool, HitKind type, SkillKind, HitSource);
    // Event 13, with a killer: a defeated companion drops coins under the hero's
    // bonus 131; each of the hero's modifier-133 entries brings a companion at
    // the victim by its chance; a kill of the hero applies ids 104, 62, 64, 63.
    void OnCharacterDefeated(Character* victim, Character* killer, bool, SkillKind);
    // What each coin pickup of a companion's defeat is worth (0: no drop).
    static double CompanionDefeatAmount(Character& hero, int32_t floorNumber);
    void OnHeroEvent(Character* character);

private:
    void ApplyHeroBuffs(Character& hero, int32_t id);
    void CounterHit(Character& hero, Character& attacker, float factor, int32_t type, double damage);

    std::map<int32_t, std::vector<int32_t>> m_Triggers;
    // Counter-hits raise hits of their own; a chain of them stops here.
    int32_t m_Depth = 0;
};

void RegisterPerkTriggerServiceClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

#pragma once
// Buffs: timed modifiers on characters while a floor is played. A buff changes
// one or two stats by a value, may hold its target or switch its side, may deal
// damage or heal every tick and may carry a repeating strike; it runs out after
// its duration. The buff service owns them all, counts them down every frame of
// play (phase 4 only), turns passive modifiers into one-second buffs, keeps the
// active hero's kill streak, and ends buffs on deaths, despawns and unequips.
//
// Callers reach the service through the gameplay registry (property 32); the
// character stat formulas ask it through IBuffQueries.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Player;
class ItemStack;

// What granted a buff: its key (compared by identity) and the object the
// granting modifier belongs to (for an item's modifiers, the item or its stack).
struct BuffSource
{
    const void* Key = nullptr;
    const void* IconProvider = nullptr;
    bool operator==(const BuffSource&) const = default;

    // The source of a collected modifier entry: keyed by the entry itself.
    static BuffSource Of(const ModifierRecord& record) { return {record.Key ? record.Key : record.Source, record.Source}; }
};

class Buff
{
public:
    std::string Tag;
    BuffSource Source;
    Character* Caster = nullptr;
    int32_t Group = 0;
    int32_t EffectId = 0;
    int32_t Stat = 0;
    int32_t SecondStat = 0;
    float Value = 0;
    float GrowthPeriod = 0;
    float Multiplier = 1.0f;
    bool Holds = false;
    bool SwitchesSide = false;
    float CooldownBonus = 0;
    double DamagePerSecond = 0;
    double HealPerSecond = 0;
    float FactorValue = 0;
    CountdownTimer Timer;
    float Duration = 0;
    float Remaining = 0;
    Character* Target = nullptr;
    std::shared_ptr<StrikeRecord> Strike;
    bool Removed = false;
    AnyObject Icon = nullptr;
    // The HUD's sprite for the buff; a buff without one has no icon on the HUD.
    std::string IconName;
    bool ShowStacks = false;
    bool ShowPercent = false;
    bool HideTimerFill = false;
    // Set only while the timer was made for this buff (AddBuff).
    bool HasTimer = false;

    float GetEffectiveValue() const { return Value * Multiplier; }
    float GetRemaining() const;
    float GetFillAmount() const;
};
using BuffRef = std::shared_ptr<Buff>;

// The balance values the buffs read.
struct BuffBalance
{
    float TickInterval = 0.5f;
    float StatFloorMoveSpeed = -0.9f;
    float StatFloorAttackRate = -0.9f;
    bool KillStreakEnabled = true;
    float KillStreakDuration = 3.5f;
    int32_t KillStreakMaxStacks = 7;
    float KillStreakValue = 0.13f;
    // The modifier settings' reaches of the passive effects.
    float AuraRadius = 4.0f;
    float CrowdRadius = 5.0f;
    float ProximityReach = 1.0f;

    static BuffBalance& Current();
};

class BuffService : public OrvanEngine::MonoBehaviour, public IBuffQueries
{
public:
    static constexpr const char* kKillStreakTag = "kill streak";
    static constexpr const char* kDurationWarningA = "A buff that deals or heals over time lasts ";
    static constexpr const char* kDurationWarningB = " s, not a whole number of its tick interval of ";

    BuffService();

    // The service of the registry's property 32; none: the null-reference error.
    static BuffService& Current();

    // ---- Attaching and removing ------------------------------------------------
    void AddBuff(Character* target, const BuffRef& buff);
    void RemoveBuff(const BuffRef& buff);
    void SetRemaining(const BuffRef& buff, float seconds);
    void ApplyOrRefreshEffect(Character* target, int32_t effectId, const BuffSource& source, Character* caster, float duration, double amount);
    void ApplyEffect(Character* target, int32_t effectId, const BuffSource& source, Character* caster, float duration, double amount);
    void ExpireBuffsOn(Character* character);
    void ExpireBuffsFrom(Character* character);
    std::vector<BuffRef> GetBuffsFrom(Character* character) const;

    // ---- Queries ----------------------------------------------------------------
    float GetStatBonus(Character* character, int32_t stat) const;
    float GetCooldownBonus(Character* character) const;
    float GetFactorMultiplier(Character* character) const;
    bool HasBuffInGroup(Character* character, int32_t group) const { return FindBuffInGroup(character, group) != nullptr; }
    bool HasEffect(Character* character, int32_t effectId) const { return FindEffect(character, effectId) != nullptr; }
    float SumBySource(Character* character, const BuffSource& source) const;
    int32_t CountBySource(Character* character, const BuffSource& source) const;
    int32_t CountByTag(Character* character, const std::string& tag) const;
    BuffRef FindBuffInGroup(Character* character, int32_t group) const;
    BuffRef FindEffect(Character* character, int32_t effectId) const;
    BuffRef FindBySource(Character* character, const void* key) const;
    BuffRef FindByTag(Character* character, const std::string& tag) const;
    BuffService* get_Self() { return this; }
    // The character's buffs in attachment order; none without an entry.
    const std::vector<BuffRef>* GetBuffList(Character* character) const;
    const std::vector<BuffRef>& get_AllBuffs() const { return m_All; }

    // ---- What the stat formulas ask (IBuffQueries) -------------------------------
    float GetStatBonus(Character& character, StatKind stat) override { return GetStatBonus(&character, static_cast<int32_t>(stat)); }
    bool HasEffect(Character& character, int32_t effectId) override { return HasEffect(&character, effectId); }
    float GetCooldownBonus(Character& character, int32_t) override { return GetCooldownBonus(&character); }
    // A formula's effect: keyed by nothing, so each call is a buff of its own.
    void ApplyEffect(Character& target, int32_t id, int32_t key, Character& source, float duration, double amount) override;

    // ---- Frame update -------------------------------------------------------------
    void Update();
    // One frame with the given frame time and time scale (Update passes the engine's).
    void Step(float deltaTime, float timeScale);
    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }
    void Subscribe();
    void Unsubscribe();

    // ---- Passive effects and kill streak ----------------------------------------------
    void ApplyPassiveEffects();
    void AddKillStreakStack(Character* hero);
    void KillStreakTopUp();

    // ---- Event handlers -------------------------------------------------------------
    void OnCharacterDied(Character* victim, Character* killer, bool, SkillKind);
    void OnCharacterDespawned(Character* character);
    void OnEquipmentChanged(Character* character, ItemStack* equipped, ItemStack* unequipped);
    // Event 60 (a progress reset) ends the active hero's buffs; event 57 applies
    // the hero's triggered effects.
    void ExpireActiveHeroBuffs(Player* player, int32_t, int32_t);
    void ApplyTriggeredHeroEffects(Player* player, int32_t);

private:
    void Refresh(const BuffRef& buff, float seconds);
    void RefreshWithAmount(const BuffRef& buff, double amount, float duration);
    void TickGrowth(float scaledDelta);
    void TickPeriodic(float deltaTime, float timeScale);
    std::vector<BuffRef>* ListOf(Character* character);

    std::unordered_map<Character*, std::vector<BuffRef>> m_ByCharacter;
    std::vector<BuffRef> m_All;
};

// The buff service's script class (the game's registration).
void RegisterBuffServiceClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

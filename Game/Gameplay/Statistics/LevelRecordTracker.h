#pragma once
// Writes the player's statistics while the game is played: one play second a
// second of real time into every recording record (the active hero's, and a
// boss hunt run's), and the events' counters, totals, maxima and tallies.
// Which records record is set when a floor is entered.
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Gameplay/Statistics/RollingSampleWindow.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class LevelRecordTracker : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kTwiceMessage = "A statistics record is recording already: ";

    void Register(LevelRecord* record);
    void Unregister(LevelRecord* record);
    void Clear() { m_Records.clear(); }
    const std::vector<LevelRecord*>& get_Records() const { return m_Records; }

    void OnEnable();
    void OnDisable();
    void Update();
    // A frame of this many real seconds.
    void Advance(float seconds);
    // The damage meter: the last 30 s of the heroes' damage by source and of the coins gained, aged
    // by the game's time while a floor is fought. The HUD's statistics panel reads its rates.
    RollingSampleWindow& get_DamageSampler() { return m_DamageSampler; }
    // The meter's step of a frame of this many game seconds.
    void AdvanceSampler(float seconds);
    static constexpr int32_t kSamplerSlots = 384;
    static constexpr float kSamplerWindow = 30.0f;

    // The balance's floor score of the player's active hero at a floor (none: 0).
    static std::function<double(Player&, int32_t)>& FloorScore();

    void OnGameReady();
    void OnFloorEntered(FloorState* floor);
    void OnFloorFinished(Battlefield* field);
    void OnCharacterSpawned(Character* character);
    void OnCharacterDied(Character* defeated, Character* by, bool flag, SkillKind ability);
    void OnDamage(Character* actor, Character* target, OrvanEngine::Vector3 at, double amount, bool first, bool second, bool third, HitKind kind,
                  SkillKind ability, HitSource source);
    void OnAbilityUsed(Character* caster, SkillKind ability, float duration, AnyObject source);
    void OnCurrencyChanged(Player* player, CurrencyKind kind, double amount, bool flag, const std::string& source, CurrencyContext context, double applied);
    void OnItemAdded(Character* character, ItemStack* stack, AnyObject source);
    void OnItemUpgraded(Character*, ItemStack*, int32_t, bool);
    void OnItemViewed(Character*, ItemStack*);
    void OnItemMarked(ItemStack* stack);
    void OnMultiHit(Player* player, int32_t n);
    void OnPlayerLevelledUp(Player* player, bool flag);
    void OnFloorsAdvanced(Player* player, int32_t a, int32_t b, int32_t c);
    void OnAugmentAdded(Player*, const std::string&);
    void OnChallengeStarted(Player*, int32_t);
    void OnChallengeEnded(Player*, int32_t a, int32_t b);
    void OnGoalAssigned(Player*, Goal*);
    void OnProgressReborn(Player*, int32_t, int32_t);

private:
    template <class F>
    void Each(F f)
    {
        for (LevelRecord* r : m_Records)
            f(*r);
    }
    std::vector<LevelRecord*> m_Records;
    CountdownTimer m_SecondTimer{1.0f};
    RollingSampleWindow m_DamageSampler{kSamplerSlots, kSamplerWindow};
};
} // namespace Game

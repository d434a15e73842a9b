#pragma once
// Small behaviours of the gameplay scene around the hero: the timed boost (four
// buffs while it runs, extended by kills and multi-hits), the restorer that
// shows the player's stored timed boosts as hero buffs, and the out-of-combat
// health regeneration.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Player;

struct BoostBalance
{
    float DurationA = 30.0f;   // once the player has completed a floor
    float DurationB = 20.0f;
    float KillExtension = 1.0f;
    float EventExtension = 0.5f;
    float V1 = 0.25f, V2 = 0.25f, V3 = 0.25f, V4 = 0.25f;
    static BoostBalance& Current();
};

class BoostController : public OrvanEngine::MonoBehaviour
{
public:
    void StartBoost();
    void Stop();
    bool get_Active() const { return m_Active; }
    float get_Progress() const { return 1.0f - m_Countdown.get_Progress(); }
    float get_Remaining() const { return m_Countdown.get_Remaining(); }
    const std::vector<BuffRef>& get_AppliedBuffs() const { return m_Applied; }
    static float GetDuration(Character& character);

    void OnEnable();
    void OnDisable();
    void Update();
    void Step(float deltaTime, float timeScale);

    void OnKill(Character* first, Character* second, OrvanEngine::Vector3, int32_t);
    void OnCharacterRemoved(Character* victim, Character*, bool, SkillKind);
    void OnMultiHit(Player*, int32_t);
    void OnProgressReset(Player*, int32_t, int32_t);

private:
    bool m_Active = false;
    CountdownTimer m_Countdown;
    std::vector<BuffRef> m_Applied;
};

// The player's stored timed boosts, as the restorer reads them.
class ITimedBoostFacts
{
public:
    virtual ~ITimedBoostFacts() = default;
    struct Definition
    {
        float Duration = 0;
        AnyObject Icon = nullptr;
        int32_t Stat = 0, SecondStat = 0;
        float Value = 0;
    };
    // The boost kinds in their order.
    virtual std::vector<int32_t> Kinds() = 0;
    virtual const Definition* Find(int32_t kind) = 0;
    virtual bool HasTimedBoost(Player& player, int32_t kind) = 0;
    virtual float GetRemaining(Player& player, int32_t kind) = 0;
    // Takes the stored boost off the player (event 63).
    virtual void Clear(Player& player, int32_t kind) = 0;
    static std::shared_ptr<ITimedBoostFacts>& Current();
};

class TimedBoostRestorer : public OrvanEngine::MonoBehaviour
{
public:
    void OnEnable();
    void OnDisable();
    void ApplyStoredBoosts(Player*, TimedEffectKind, AnyObject);
    void RemoveBoostBuff(Player& player, int32_t kind);
};

class HealthRegenerationController : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kFarDistance = 9.0f;
    static constexpr float kInterval = 0.2f;
    static constexpr float kShare = 0.1f;

    bool get_Enabled() const { return m_Enabled; }
    void set_Enabled(bool on) { m_Enabled = on; }
    bool get_Forced() const { return m_Forced; }
    const std::vector<Character*>& get_Tracked() const { return m_Tracked; }
    float GetNextHealTime(Character* c) const;

    void OnEnable();
    void OnDisable();
    void Update();
    // One frame at the given fixed-step game time.
    void Step(float now);

    // Event 1 adds the active hero, event 4 removes it.
    void OnFloorEntered(FloorState* floor);
    void OnFloorLeft(FloorState* floor);
    void OnTargetChanged(Character* character, Character*);
    void OnHit(Character*, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource kind);
    void OnSpawnListCompleted(AnyObject, bool value);

private:
    void Schedule(Character& c);
    bool m_Forced = false;
    std::vector<Character*> m_Tracked;
    std::unordered_map<Character*, float> m_NextHeal;
    bool m_Enabled = true;
};

void RegisterBoostControllerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

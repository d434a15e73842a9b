#pragma once
// What the heroes earn on a floor: coins and experience for each enemy a hero
// defeats (the last enemy pays the floor clear instead), coin drops where a
// hero's drop buff triggers, a coin payment with its notice, the server time of
// the last visit and a once-a-day check. A plain module a behaviour of the
// gameplay scene owns: it stamps the visit when it starts with a player, stamps
// it and checks the day when the game is ready, and listens while enabled.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class FloorState;
class Player;

// The balance, the player record's clock fields and the reward operations the
// module pays through. The built-in form pays no coins or experience (the
// balance has no kill values yet), draws no kill content, knows no drop buff
// and keeps the two clock fields itself.
class IKillRewardFacts
{
public:
    virtual ~IKillRewardFacts() = default;
    virtual double GetKillCoins(Player& player, int32_t prototypeNumber, int32_t floorNumber) = 0;
    virtual double GetKillExperience(int32_t floorNumber) = 0;
    // The experience factor of the floor for the hero's damage bonus against the category.
    virtual double GetFloorFactor(Player& player, Character& hero, int32_t prototypeNumber) = 0;
    virtual void GrantKillContent(Player& player, const OrvanEngine::Vector3& position) = 0;
    virtual void GrantFloorClear(FloorState& floor, int32_t prototypeNumber) = 0;
    // The effective value of the hero's drop buff; 0 or less: none.
    virtual int32_t GetDropBuffValue(Character& hero) = 0;
    virtual double GetDropAmount(int32_t floorNumber) = 0;
    virtual void DropCoins(int32_t count, double amount, const OrvanEngine::Vector3& position) = 0;
    virtual double GetPayment(Player& player, int32_t key, int32_t floorNumber) = 0;
    virtual int64_t Now() = 0;
    virtual int64_t GetLastDailyCheck(Player& player) = 0;
    virtual void DailyReset(Player& player) = 0;
    virtual void SetLastVisit(Player& player, int64_t seconds) = 0;
    // The catch-up of earlier levels' extras (flags clear and the catch-up flag set).
    virtual void CatchUp(Player& player) = 0;

    static std::shared_ptr<IKillRewardFacts>& Current();
};

class KillRewardModule
{
public:
    static constexpr int32_t kNoCoinsModifier = 20;
    static constexpr int64_t kDaySeconds = 86400;
    static constexpr const char* kKillSource = "kill";
    static constexpr const char* kPaymentSource = "payment";

    void Subscribe();
    void Unsubscribe();
    void DailyCheck();
    void StampVisit();

    // The gameplay scene usually starts before the player is installed: the visit is stamped as the game is ready.
    void OnGameReady()
    {
        StampVisit();
        DailyCheck();
    }
    void OnKill(Character* victim, Character* killer, bool flag, SkillKind ability);
    void OnDropTrigger(Character* character, OrvanEngine::Vector3 position, bool flag);
    void OnCoinPayment(Player* player, int32_t key);

private:
    bool m_Subscribed = false;
};

// The gameplay scene's owner of the module.
class KillRewardHost : public OrvanEngine::MonoBehaviour
{
public:
    // Before the player is installed there is no visit to stamp.
    void Start();
    void OnEnable() { m_Module.Subscribe(); }
    void OnDisable() { m_Module.Unsubscribe(); }
    KillRewardModule& get_Module() { return m_Module; }

private:
    KillRewardModule m_Module;
};

void RegisterKillRewardClasses(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game

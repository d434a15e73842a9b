#pragma once
// Entering and leaving a survival run on the controller's change: the director
// takes over the floor's spawning, the reward rules listen, the HUD shows the
// mode's buttons and widgets, the mode's scaling replaces the current one, the
// level-record feature closes, the AI engagement distance becomes the mode's,
// the preset hero is made active and the player's purchases stop counting.
// Leaving undoes each in the reverse order from what was saved, and a run left
// before its end gives the mode's kit back for the player's own loadout.
#include <cstdint>
#include <functional>
#include <memory>

#include "Game/Events/StatScalingRules.h"
#include "Game/Gameplay/Mode/ModeConfig.h"

namespace Game
{
class BalanceConfig;
class IModeHud;
class IModeSpawner;
class ModeController;
class ModeDirector;
class ModeHeroSwitcher;
class ModeKitTracker;
class ModeRun;
class ModeStageTable;
class Player;

// The subscriptions a reward-rules object makes while a run is entered.
class IModeRewardRules
{
public:
    virtual ~IModeRewardRules() = default;
    virtual void Subscribe() = 0;
    virtual void Unsubscribe() = 0;
};

// The gameplay service that keeps a run's reward rules subscribed: it is handed
// the rules on entering and drops them on leaving.
class IModeRewardRulesService
{
public:
    virtual ~IModeRewardRulesService() = default;
    virtual void Adopt(IModeRewardRules* rules) = 0;
    virtual void Drop() = 0;
};

// The gameplay service switched off while a run is entered and on again after.
class IModeSwitchService
{
public:
    virtual ~IModeSwitchService() = default;
    virtual void SetOn(bool on) = 0;
};

// The preloader's subscription while a run is entered.
class IModePreloader
{
public:
    virtual ~IModePreloader() = default;
    virtual void Subscribe() = 0;
    virtual void Unsubscribe() = 0;
};

class ModeEntryFactors
{
public:
    explicit ModeEntryFactors(std::shared_ptr<ModeStageTable> table) : m_Table(std::move(table)) {}
    // The entry's strength factor (a missing row: the missing-key error).
    double Get(int32_t row) const;

private:
    std::shared_ptr<ModeStageTable> m_Table;
};

// The growth of cycle n is c0 + n c1 + n^2 c2.
struct ModeScalingCoefficients
{
    double c0 = 1, c1 = 0, c2 = 0;
    static ModeScalingCoefficients FromBalance(const BalanceConfig& balance);
};

// The scaling of a run: the base power of the rules it replaced (1 without
// one) times the current entry's factor and the cycle's growth.
class ModeBalanceOverride final : public StatScalingRules
{
public:
    ModeBalanceOverride(std::shared_ptr<ModeRun> run, std::shared_ptr<ModeEntryFactors> factors, std::shared_ptr<ModeScalingCoefficients> coefficients,
                        std::shared_ptr<StatScalingRules> replaced);
    double GetScale() const;
    double GetBaseValue(Character* character) override;

private:
    std::shared_ptr<ModeRun> m_Run;
    std::shared_ptr<ModeEntryFactors> m_Factors;
    std::shared_ptr<ModeScalingCoefficients> m_Coefficients;
    std::shared_ptr<StatScalingRules> m_Replaced;
};

class ModeTransition
{
public:
    struct Parts
    {
        std::shared_ptr<ModeController> controller;
        IModeSpawner* spawner = nullptr;
        ModeDirector* director = nullptr;
        IModeHud* hud = nullptr;
        IModePreloader* preloader = nullptr;
        IModeRewardRules* rewardRules = nullptr;
        // Looked up at each use: the gameplay services may go before the mode. Without
        // a rules service the rules subscribe themselves.
        std::function<IModeSwitchService*()> switchService;
        std::function<IModeRewardRulesService*()> rewardRulesService;
        std::shared_ptr<ModeRun> run;
        std::shared_ptr<ModeEntryFactors> entryFactors;
        ModeHeroSwitcher* heroSwitcher = nullptr;
        // A run left while under way gives the kit back on leaving.
        ModeKitTracker* kitTracker = nullptr;
        SurvivalModeConfigRef config;
        Player* player = nullptr;
    };
    static constexpr int32_t kSideButton = 3;

    explicit ModeTransition(Parts parts);
    ~ModeTransition();
    void Dispose();
    void OnActiveChanged(bool value);
    void Enter();
    void Exit();
    bool get_IsEntered() const { return m_Active; }

private:
    Parts m_Parts;
    bool m_Active = false;
    bool m_Subscribed = false;
    std::shared_ptr<StatScalingRules> m_SavedScaling;
    bool m_SavedBalanceSwitch = false;
    float m_SavedEngageDistance = 0;
};
} // namespace Game

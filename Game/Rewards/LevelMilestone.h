#pragma once
// A one-time reward for reaching a level: entering a floor outside a mode run at the balance's
// LevelMilestoneLevel or above makes it ready (the badge board shows it, kind 18); claiming it
// gives the hero one ticket (counter 4), saves and opens the shop on its third tab. The phase
// lives in the player record: 0 open, 1 ready, 2 claimed.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Player;
class FloorState;
class IGameEvents;

class LevelMilestoneState
{
public:
    static constexpr int32_t kOpen = 0, kReady = 1, kClaimed = 2;

    // 0 without a player.
    int32_t get_Phase() const;
    // Stores a new phase and raises Changed; the same phase again raises nothing.
    void SetPhase(int32_t phase);
    Player* get_Player() const { return m_Player; }
    void set_Player(Player* player);
    void RaiseChanged();
    // A token for remove_Changed.
    int32_t add_Changed(std::function<void()> handler);
    void remove_Changed(int32_t token);

private:
    Player* m_Player = nullptr;
    std::vector<std::pair<int32_t, std::function<void()>>> m_Changed;
    int32_t m_NextToken = 1;
};

class LevelMilestoneActions
{
public:
    static constexpr int32_t kShopMenu = 34, kTicketCounter = 4, kShopTab = 2;

    LevelMilestoneActions(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host, std::shared_ptr<LevelMilestoneState> state);
    void set_Player(Player* player) { m_Player = player; }
    // False (logged) without a bound player with a hero, or when the milestone is not ready.
    bool Claim();
    void Save();
    void OpenAugmentTab();
    static OrvanEngine::Enumerator OpenAugmentTabRoutine();

private:
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_Host;
    std::shared_ptr<LevelMilestoneState> m_State;
    Player* m_Player = nullptr;
};

class LevelMilestoneWatcher
{
public:
    explicit LevelMilestoneWatcher(std::shared_ptr<LevelMilestoneState> state);
    ~LevelMilestoneWatcher();
    // Watches floor entries exactly while the phase is open.
    void set_Player(Player* player);
    // On: subscribed to the registry's event hub of the moment (moving from one it replaced).
    void SetSubscribed(bool on);
    void Stop() { SetSubscribed(false); }
    bool get_IsSubscribed() const { return m_Subscribed; }
    void OnFloorEntered(FloorState* floor);

private:
    std::shared_ptr<LevelMilestoneState> m_State;
    IGameEvents* m_Events = nullptr;
    std::shared_ptr<void> m_HeldEvents;
    Player* m_Player = nullptr;
    bool m_Subscribed = false;
};

class LevelMilestone
{
public:
    static constexpr const char* kLogPrefix = "Level milestone: ";

    LevelMilestone(std::shared_ptr<LevelMilestoneActions> actions, std::shared_ptr<LevelMilestoneState> state)
        : m_Actions(std::move(actions)), m_State(std::move(state))
    {
    }
    const std::shared_ptr<LevelMilestoneState>& get_State() const { return m_State; }
    void set_State(std::shared_ptr<LevelMilestoneState> state) { m_State = std::move(state); }
    bool IsReady() const { return m_State && m_State->get_Phase() == LevelMilestoneState::kReady; }
    bool Claim() { return m_Actions && m_Actions->Claim(); }

    // The milestone of the running menu side; none before its set-up and after its teardown.
    static LevelMilestone* Current();
    // Made at the menu side's set-up, with the bootstrap as the routines' host.
    static void Install(OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host);
    // The game started: the player is bound to the state, the actions and the watcher.
    static void Bind(Player* player);
    static void Clear();

private:
    std::shared_ptr<LevelMilestoneActions> m_Actions;
    std::shared_ptr<LevelMilestoneState> m_State;
};
} // namespace Game

#pragma once
// Credits the player with the real time that passed while the game was away:
// going to the background notes the server time, coming back after more than
// the minimum gap adds the seconds to the progress budgets. Two entry points
// credit the time since one of the two marks the player record keeps; a mark
// moves to the time of its credit, so a gap counts once. The save moves the
// first mark too: it is the time the player was last seen.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Player;

class AwayTimeCounter
{
public:
    // The capped level from which away time counts.
    static constexpr int32_t kEligibleCappedLevel = 7;

    int64_t pauseTime = 0;
    bool suppressed = false;

    virtual ~AwayTimeCounter() = default;
    // While the game is not running nothing is noted or credited.
    virtual bool IsBlocked();
    virtual int64_t GetNow();
    virtual Player* GetPlayer();
    virtual int64_t GetMinimumGap();

    void OnFocusChanged(bool away);
    void CreditLoginGapA();
    void CreditLoginGapB(bool toRun);
    // (raw limited to 0 .. the largest long, raw = now - t).
    std::pair<int64_t, int64_t> GetElapsedSince(int64_t t);
    void Suppress() { suppressed = true; }
    void Unsuppress() { suppressed = false; }
    // The balance's minimum away time in seconds.
    static int64_t& MinimumGap();

private:
    bool IsCreditAllowed();
    void Credit(Player& player, int64_t seconds, bool toRecord, bool toRun);
};

// The component: the engine's pause message notes and credits the time away;
// once the game is ready the time since the record's first mark is credited.
class AwayTimeTracker : public OrvanEngine::MonoBehaviour
{
public:
    std::shared_ptr<AwayTimeCounter> counter = std::make_shared<AwayTimeCounter>();

    void OnEnable();
    void OnDisable();
    // Away and back; on the way back the budget is collected.
    void OnApplicationPause(bool paused);
    // Only the pause message counts in the player.
    void OnApplicationFocus(bool) {}
    void Suppress() { counter->Suppress(); }
    void Unsuppress() { counter->Unsuppress(); }
    // Once the game is ready: the time since the record's first mark, then the
    // offline collection of what the budget holds.
    void CreditLoginGap();
    // The offline collection spends the budget (the run's while a run is active);
    // the operations set it (player, in mode).
    static std::function<void(Player&, bool)>& OfflineCollection();

private:
    void CollectOffline();
};
} // namespace Game

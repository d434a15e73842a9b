#pragma once
// Keeps the game model's player's deal list valid and fresh: regenerated once
// the refresh interval has passed (or when it is empty) as a record is
// installed, again when a finished floor reaches the regeneration count before
// any level progress, pruned as the component is enabled, and the refresh
// timer restarted when the device clock moves back.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Battlefield;

class DealRefresher : public OrvanEngine::MonoBehaviour
{
public:
    static void RefreshIfDue();
    // Nothing before a record is installed.
    static void PruneList();
    static void OnFloorCountChanged(int32_t count);
    static void RestartRefreshTimer();

    // Subscribes, then prunes.
    void OnEnable();
    void OnDisable();

private:
    static void OnFloorFinished(Battlefield* battlefield);
    static void OnGameReady() { RefreshIfDue(); }
    static void OnClockRewound(int64_t) { RestartRefreshTimer(); }
};
} // namespace Game

#pragma once
// The hunts' news on the HUD: an event the event page would show that the player has not
// looked at yet, or run rewards granted while the page was out of sight, light the HUD's shop
// button (its alert icon and badge) and the screen's event tab until the page is looked at.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class FloorState;
class Player;
struct EventCatalog;

class EventBadgeState
{
public:
    // The news of the player record now loaded: a record loaded in its place starts with none.
    static bool HasNews();
    // Stored; a change is logged and the HUD draws its shop button again.
    static void SetNews(bool on, std::string_view why);
    // Whether the player has news of the hunts at `now`: none before the hunts are open to the player.
    static bool PendingNews(const Player& player, const EventCatalog& catalog, int64_t now);
};

// Follows the game for news while the event page is out of sight: each floor entered asks again
// what the page would show, and a run reward granted lights the badge. Made beside the edge strip.
class EventBadgeWatch : public OrvanEngine::MonoBehaviour
{
public:
    void OnEnable();
    void OnDisable();
    void OnDestroy() { OnDisable(); }
    void OnFloorEntered(FloorState* floor);
    void OnRunRewardAdded(Player* player, const std::string& key, bool second, int32_t level);

private:
    bool m_Subscribed = false;
};

void RegisterEventBadgeClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

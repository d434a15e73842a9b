#pragma once
// Keeps a character's current path across the walkable area: asks the
// pathfinding kit (through the mover's path requester) for a path to the
// model's target character, else its target point; re-plans on a randomised
// interval (often for the player's side, seldom for others) and when gameplay
// events say the situation changed; holds the delivered path, its waypoints and
// the index of the waypoint to head for.
#include <cstdint>
#include <vector>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
class CharacterMover;
class FloorState;
enum class SkillKind : int32_t;

class PathFollower : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kPlayerSideLow = 0.1f, kPlayerSideHigh = 0.3f;
    static constexpr float kOtherLow = 1.25f, kOtherHigh = 1.5f;

    OrvanEngine::Ref<Pathfinding::Path> path;
    std::vector<OrvanEngine::Vector3> waypoints;
    int32_t currentWaypoint = 0;
    float waypointRadius = 1.2f;
    float nextReplanTime = 0;

    OrvanEngine::Ref<CharacterMover> get_Mover() const;
    void set_Mover(const OrvanEngine::Ref<CharacterMover>& mover);

    void RequestPath(float x, float y, float z);
    void Replan();
    void ReleasePath();
    void OnPathComplete(const OrvanEngine::Ref<Pathfinding::Path>& delivered);

    void OnEnable();
    void OnDisable();
    void FixedUpdate();

    // Event 24: a character's target changed.
    void OnCharacterEvent(Character* character, Character* previous);
    // Event 30: an ability use ended.
    void OnCharacterChanged(Character* character, SkillKind kind, OrvanEngine::ScriptObject* context);
    // Events 1, 68 and 4.
    void OnFloorEvent(FloorState* floor);
    void OnHeroRefresh();
    void OnHeroReset(FloorState* floor);

private:
    Character* Model() const;
    void ScheduleReplan();

    OrvanEngine::WeakRef<CharacterMover> m_Mover;   // the mover holds this follower
    bool m_Subscribed = false;
};
} // namespace Game

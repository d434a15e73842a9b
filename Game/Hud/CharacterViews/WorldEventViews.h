#pragma once
// Small world views of the fight scene that answer gameplay events: a shuttle that flies back
// and forth along waypoints, the spawner that puts one on the floor when a floor of its kind
// is ready (and takes it away on any other), and a character's chance to set off a combat
// effect when one of its blows lands.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Battlefield;
class Character;
} // namespace Game

namespace Game::Hud
{
using TransformList = OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Transform>>;

// Flies between the first and the last of its waypoints at a constant speed, facing the way it
// goes and rolling about it; it turns for the next waypoint once within 1 unit of the current.
class PathFollower : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kArrivalDistance = 1.0f;
    // direction: towards the path's end, or back towards its start.
    static constexpr int32_t kOutward = 0, kBack = 1;

    float speed = 1.0f;
    // Degrees a second about its own forward axis.
    float spinSpeed = 0.0f;
    OrvanEngine::Ref<TransformList> path;
    int32_t index = 0;
    int32_t direction = kOutward;

    // Detaches it (keeping its place) and puts it on the first waypoint facing the second. A
    // path of fewer than two live waypoints is refused with a warning and leaves it idle.
    bool SetPath(const OrvanEngine::Ref<TransformList>& waypoints);
    bool get_IsIdle() const { return !path; }
    // The waypoint it heads for, after turning when it has come close enough; none when idle.
    OrvanEngine::Ref<OrvanEngine::Transform> GetCurrentWaypoint();
    void Advance();

    void OnEnable();
    void OnDisable();
    void Update();
    // One frame: the move, then the roll.
    void Step(float delta);
    // The followers switched on now, in the order they came.
    static const std::vector<PathFollower*>& Live();
};

class FloorKindPrefabSpawner : public OrvanEngine::MonoBehaviour
{
public:
    int32_t floorKind = 0;
    OrvanEngine::Ref<TransformList> points;
    // A resource path of a prefab carrying a path follower ("Prefabs/Moth").
    OrvanEngine::Ref<OrvanEngine::String> prefab;

    void OnEnable();
    void OnDisable();
    // The copy flies detached from the spawner: it goes with it.
    void OnDestroy() { Despawn(); }
    // Event 5: a floor's scene is ready.
    void OnFloorSceneLoaded(Battlefield* field);
    void Spawn();
    void Despawn();

    bool get_IsValid() const { return m_Valid; }
    OrvanEngine::Ref<PathFollower> get_Instance() const { return m_Instance; }
    // The loaded prefab the copies are made from (the enable loads it from `prefab`).
    void set_Source(const OrvanEngine::Ref<OrvanEngine::GameObject>& source) { m_Source = source; }
    std::string Name() const;

private:
    void Validate();

    OrvanEngine::Ref<OrvanEngine::GameObject> m_Source;
    OrvanEngine::Ref<PathFollower> m_Instance;
    bool m_Valid = false;
    bool m_Subscribed = false;
};

// A character's chance, on each blow of its that lands, to set off a combat effect: the sum of
// its prototype's upgrade values under the key that are unlocked at tier 5, against one draw
// of the game's random stream. It listens on its character view's object, for that view's
// character only (a recycled view's new one).
class HitProcTrigger : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kUnlockTier = 5;

    int32_t upgradeKey = 0;
    int32_t effectKind = 0;

    void Start();
    void OnEnable();
    void OnDisable();
    // Event 20: an attack of a character has landed.
    void OnAttackResolved(Character* attacker, OrvanEngine::Vector3 at, bool flag);

    Character* get_Character() const;
    // The chance for the character, or -1 when no entry of the key is unlocked at tier 5.
    static float ChanceOf(const Character& character, int32_t key);

private:
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_View;
    bool m_Subscribed = false;
    bool m_WarnedKind = false;
};

void RegisterWorldEventViewClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud

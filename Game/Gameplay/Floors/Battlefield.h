#pragma once
// The fight context of the floor in play, as far as the floor state and the
// floor scene loading use it: what the scene load finds in the floor's scene
// (anchors, spawn points, grouped objects, decoration spots, the two roots),
// the characters placed on the floor, its state bits and active mark, the
// targeting queries every fighter chooses by, and the projectiles in flight.
#include <cstdint>
#include <optional>
#include <span>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class FloorState;
struct FloorFightResult;

// A placed point of the scene, in world space; flag is the marker's (0 for spawn points).
struct BattlefieldAnchor
{
    float PositionX = 0, PositionY = 0, PositionZ = 0;
    float RotationX = 0, RotationY = 0, RotationZ = 0, RotationW = 1;
    uint8_t Flag = 0;
    OrvanEngine::Vector3 get_Position() const { return {PositionX, PositionY, PositionZ}; }
};

// A content slot of a floor area. Filling belongs to the slot's kind; the
// plain slot fills nothing.
class AreaSlot
{
public:
    virtual ~AreaSlot() = default;
    bool get_IsDone() const { return done; }
    OrvanEngine::Ref<OrvanEngine::Component> get_Instance() const { return instance; }
    // 1 when the slot was filled.
    virtual int32_t Fill(int32_t kind, const OrvanEngine::Ref<OrvanEngine::Object>& source, const std::unordered_map<int32_t, int32_t>& exclusions);
    // Destroys the instance's object and forgets it.
    void Clear();

    bool done = false;
    OrvanEngine::Ref<OrvanEngine::Component> instance;
};
struct BattlefieldArea
{
    OrvanEngine::Vector3 position{};
    std::vector<std::shared_ptr<AreaSlot>> slots;
};

class Battlefield
{
public:
    FloorState* floorState = nullptr;
    std::string sceneName;
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> sceneSettings;
    // The scene root's FloorSceneSetup, when the scene has one.
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> sceneSetup;
    std::vector<BattlefieldAnchor> anchors;
    std::vector<BattlefieldAnchor> spawnPoints;
    std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> groupedObjects;
    std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> decorationSpots;
    OrvanEngine::Ref<OrvanEngine::GameObject> sceneRoot;
    OrvanEngine::Ref<OrvanEngine::GameObject> levelRoot;
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> pathfinding;
    std::vector<CharacterRef> characters;
    // A spin with knock-back ends facing the nearest flagged enemy while this is
    // set, and the survival director waits.
    bool autoFaceAfterSpin = false;
    float groundHeight = 0;
    OrvanEngine::Ref<OrvanEngine::GameObject> environmentEffect;
    // The fight's state bits; the floor may advance only while the two lowest are clear.
    int32_t stateBits = 0;
    bool activeMark = false;
    // The anchor the party was placed at, by its index in anchors.
    int32_t startIndex = 0;
    // The fight's end: set once the floor is finished, with its outcome (1 until then).
    uint8_t finished = 0;
    int32_t outcome = 1;
    // The fight weighed against the floor's boss when the boss operation ends it.
    std::shared_ptr<FloorFightResult> fightResult;
    // Enemy groups spawned so far, the special character's id, and where the
    // last enemy fell.
    int32_t groupCount = 0;
    std::string specialId;
    OrvanEngine::Vector3 lastKillPosition{};
    // The floor's areas, each with its content slots.
    std::vector<std::shared_ptr<BattlefieldArea>> areas;
    static std::vector<std::shared_ptr<AreaSlot>>& GetAreaSlots(Battlefield&, BattlefieldArea& area) { return area.slots; }

    // The spawn point after the index (wrapping; index + 1 without points).
    int32_t NextIndex(int32_t index) const
    {
        return spawnPoints.empty() ? index + 1 : (index + 1) % static_cast<int32_t>(spawnPoints.size());
    }
    // The spawn point at NextIndex (index); none at all is the list's range error.
    const BattlefieldAnchor& GetNextSpawnPoint(int32_t index) const { return At(spawnPoints, NextIndex(index)); }
    // A character that is neither dead nor a hero stands on the field.
    bool HasLivingNonHeroes() const;

    // ---- Grouped objects by spawn point -------------------------------------------
    // For each spawn point (by index) the grouped objects nearest to it.
    std::vector<std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>> spawnPointGroups;
    // Every grouped object joins the group of the spawn point nearest to its
    // transform (the first on ties). Objects without spawn points are an error
    // of the scene: logged, and nothing is grouped.
    void GroupByNearestSpawnPoint();
    // The index of the nearest spawn point (the first on ties); -1 without any.
    int32_t FindNearestSpawnPoint(OrvanEngine::Vector3 point) const;
    // The objects of that spawn point's group; a point without a group is the list's range error.
    const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>& GetObjectsOfSpawnPoint(int32_t index) const { return At(spawnPointGroups, index); }

    // ---- Waypoints and the markers grouped by them ---------------------------------
    std::vector<BattlefieldAnchor> waypoints;
    // The scene's markers; each joins the group of its nearest waypoint.
    std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> markers;
    // By waypoint index, the markers nearest to it.
    std::vector<std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>> waypointAssignments;
    // The index of the nearest waypoint (the first on ties); -1 without any.
    int32_t FindNearestWaypoint(OrvanEngine::Vector3 point) const;
    // Groups every marker with its nearest waypoint (the first on ties). Markers
    // without waypoints are an error of the scene: logged, and nothing is grouped.
    void AssignMarkersToWaypoints();
    // The markers of that waypoint; a waypoint without a group is the list's range error.
    const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>& GetMarkersOfWaypoint(int32_t index) const { return At(waypointAssignments, index); }

    // ---- Targeting: an eligible enemy of the attacker is another character that
    // is not removed, not its ally and not untargetable. Scans follow
    // `characters`, and only a strictly better value replaces the choice, so the
    // first of equals wins. Distances are between positions less the
    // candidate's radius; a ground distance sets both heights to 0.
    Character* FindNearestEnemy(Character& attacker, bool requireLineOfSight) const;
    Character* FindNearestFlaggedEnemy(Character& attacker, bool requireLineOfSight) const;
    Character* FindFarthestEnemy(Character& attacker, bool requireLineOfSight) const;
    // The largest threat wins.
    Character* FindStrongestEnemy(Character& attacker, bool requireLineOfSight) const;
    // The highest maximum health within maxDistance; the nearer breaks a tie.
    Character* FindToughestEnemy(Character& attacker, bool requireLineOfSight, float maxDistance) const;
    Character* FindNearestEnemyToPoint(Character& attacker, OrvanEngine::Vector3 point, float maxDistance) const;
    Character* FindAllyOfKind(Character& character, CharacterKind kind) const;
    Character* GetFirstFlaggedEnemy() const;
    // A uniform pick among the eligible enemies within the radius (flagged ones
    // only when asked); none when there is none.
    Character* PickRandomEnemyInRange(Character& attacker, bool includeFlagged, float centerX, float centerZ, float radius) const;
    // Eligible enemies whose ground distance to the centre is at most their radius plus radius.
    std::vector<Character*> FindOpponentsInRange(Character& attacker, float centerX, float centerZ, float radius) const;
    // The same, nearest to the attacker first.
    std::vector<Character*> GetEnemiesInRangeByDistance(Character& attacker, float centerX, float centerZ, float radius) const;
    // Every living, targetable character within the radius, allies included.
    std::vector<Character*> GetCharactersInRange(float centerX, float centerZ, float radius) const;
    static bool IsEligibleEnemy(Character& attacker, Character& candidate);
    // Layers of the characters' bodies that SphereCastEnemies sweeps.
    static int32_t TargetLayerMask();
    // The eligible enemies whose bodies a sphere of radius 1 meets along the ray,
    // in the order of the hits; none (not an empty list) when it meets nothing at all.
    static std::optional<std::vector<Character*>> SphereCastEnemies(const OrvanEngine::Ray& ray, Character& attacker, float maxDistance);
    // No collider of the line-of-sight layers between the two, or the first one is the target's.
    static bool HasLineOfSight(Character& from, Character& to);
    // The target's ground distance is at most the attacker's reach plus the target's radius.
    static bool IsInReach(Character* attacker, Character* target);

    // ---- Counts (removed characters never count) ------------------------------------
    int32_t CountOwnedCharacters() const;
    // The character's allies (or enemies), flagged ones only when asked.
    int32_t CountAllies(Character& character, bool includeFlagged) const;
    int32_t CountEnemies(Character& character, bool includeFlagged) const;
    int32_t CountCompanions() const;
    // Enemies on the field that are not removed.
    int32_t CountActiveCharacters() const;
    // Characters with the marked flag.
    int32_t CountFlaggedCharacters() const;
    int32_t CountAliveCharacters() const;
    int32_t CountAliveOnSideZero() const;
    double GetEnemiesHealth() const;
    double GetEnemiesMaxHealth() const;
    // 0 without enemy health to count.
    float GetEnemiesHealthFraction() const;

    // ---- Spawned objects --------------------------------------------------------------
    // Projectiles and area objects alive on the floor; each knows its owner.
    std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> spawnedObjects;
    // Every projectile (of the owner) ended, from the last to the first.
    void DespawnAll();
    void DespawnAllOf(const Character* owner);
    // The point moved onto the nearest walkable node of the floor's graph (the
    // active scene's when the floor has none); the point itself when no node answers.
    OrvanEngine::Vector3 GetNearestWalkablePoint(OrvanEngine::Vector3 point) const;
    // The ring search of FindFreeSpot with every candidate first moved onto the
    // walkable graph, so a character is never put beside the walkable area.
    // Points in `taken` (places promised to characters not spawned yet) count as
    // occupied within the radius: two snapped candidates may land on one node.
    OrvanEngine::Vector3 FindFreePointNear(OrvanEngine::Vector3 center, OrvanEngine::Vector3 direction, float radius, float step, float maxDistance,
                                           std::optional<int32_t> layerMask = std::nullopt,
                                           std::span<const OrvanEngine::Vector3> taken = {}) const
    {
        return RingSearch(layerMask, center, direction, radius, step, maxDistance, true, taken);
    }

    // A free place near the centre: rings at 0, step, 2 step ... below the largest
    // distance, eight directions 45 degrees apart on each (starting from the
    // horizontal part of the direction, or a random one when it is zero), each
    // on the ground height; the first whose sphere of the clearance radius
    // touches no collider of the mask (none: the obstacle layer), else the centre.
    OrvanEngine::Vector3 FindFreeSpot(std::optional<int32_t> layerMask, OrvanEngine::Vector3 centre, OrvanEngine::Vector3 direction, float radius,
                                      float step, float largestDistance) const
    {
        return RingSearch(layerMask, centre, direction, radius, step, largestDistance, false, {});
    }

private:
    OrvanEngine::Vector3 RingSearch(std::optional<int32_t> layerMask, OrvanEngine::Vector3 centre, OrvanEngine::Vector3 direction, float radius, float step,
                                    float largestDistance, bool snap, std::span<const OrvanEngine::Vector3> taken) const;
    // The nearest-node query's constraint (walkable nodes), made at first use.
    mutable OrvanEngine::Ref<OrvanEngine::ScriptObject> m_GraphConstraint;
};
} // namespace Game

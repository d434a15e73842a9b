#pragma once
// The records of one group of enemies, filled before the group is handed to the
// spawner: the first keeps its placement, each next one is scattered on a
// growing ring around it (1-2, 2-3, 3-4 units, then again 1-2) on a free spot of
// the battlefield with a random yaw, and all share the batch's level and its
// extra modifiers. A floor's batch also gives every record the floor's
// modifiers while the player has no level progress (its first run).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Battlefield;
class FloorDefinition;
class Player;

struct SpawnPlacement
{
    OrvanEngine::Vector3 position{};
    OrvanEngine::Quaternion rotation{0, 0, 0, 1};
};

class SpawnBatch
{
public:
    SpawnBatch(Battlefield* field, int32_t level) : m_Field(field), m_Level(level) {}
    // Every record also carries the extra modifiers (a survival entry's extras).
    SpawnBatch(Battlefield* field, int32_t level, ModifierSet extras) : m_Field(field), m_Level(level), m_Extras(std::move(extras)) {}
    // A floor's group on the floor's battlefield: before any level progress the
    // definition's modifiers are the records' first-run modifiers.
    SpawnBatch(const Player& player, const FloorDefinition& floor, Battlefield* field, int32_t level);

    void Add(const std::string& prototypeKey, const SpawnPlacement& placement) { Build(prototypeKey, placement, false, 0, 0); }
    // A record drawn at random, with the two values of its draw.
    void AddRandom(const std::string& prototypeKey, const SpawnPlacement& placement, int32_t a, int32_t b) { Build(prototypeKey, placement, true, a, b); }
    // Float stat 9 (the move speed) of every record so far, in order.
    void SetStatOnAll(float value);
    // The records, once; none afterwards.
    std::optional<std::vector<SpawningData>> TakeRecords();
    // 1, 2, 3, 1, ...
    void AdvanceRing() { m_Ring = m_Ring + 1 >= 4 ? 1.0f : m_Ring + 1; }
    float get_Ring() const { return m_Ring; }
    const ModifierSet& get_FirstRunModifiers() const { return m_FirstRun; }

    // A point 1 to 2 (minimum to maximum) units away on each axis, then the nearest
    // free spot to it that none of the taken points (earlier records) holds.
    static OrvanEngine::Vector3 ScatterPosition(Battlefield* field, OrvanEngine::Vector3 at, float minimum, float maximum,
                                                std::span<const OrvanEngine::Vector3> taken = {});
    static OrvanEngine::Quaternion RandomYaw(OrvanEngine::Quaternion rotation);

private:
    void Build(const std::string& prototypeKey, const SpawnPlacement& placement, bool random, int32_t a, int32_t b);

    Battlefield* m_Field;
    int32_t m_Level;
    ModifierSet m_Extras;
    ModifierSet m_FirstRun;
    float m_Ring = 1.0f;
    std::optional<std::vector<SpawningData>> m_Records = std::vector<SpawningData>();
};
} // namespace Game

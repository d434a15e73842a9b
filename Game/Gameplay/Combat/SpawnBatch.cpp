/*
 * Collects the spawn records of one enemy group and gives them up once. Each Add goes through
 * Build, which fills in prototype, level, placement and modifiers and moves the ring on; the
 * positions already recorded steer where the next record lands. SetStatOnAll belongs after the
 * last Add and before TakeRecords, since it changes only the records present and both it and Build
 * throw once the records are taken.
 */
#include "Game/Gameplay/Combat/SpawnBatch.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "ScriptApi/Random.h"

namespace Game
{
SpawnBatch::SpawnBatch(const Player& player, const FloorDefinition& floor, Battlefield* field, int32_t level) : m_Field(field), m_Level(level)
{
    // Copies the floor's modifiers into the batch; in any other case the first-run list stays
    // empty.
    if (PlayerRules::HasNoLevelProgress(player) && floor.Modifiers)
        m_FirstRun.Entries = *floor.Modifiers;
}

void SpawnBatch::Build(const std::string& prototypeKey, const SpawnPlacement& placement, bool random, int32_t a, int32_t b)
{
    // The records were taken: the batch is spent.
    if (!m_Records)
        ThrowNullReference();
    std::vector<SpawningData>& records = *m_Records;
    const size_t previous = records.size();
    SpawningData data;
    // A key the registry does not hold leaves the record without a prototype; the spawner decides.
    if (CharacterPrototypeRegistry* registry = ServiceRegistry::get_CharacterPrototypes(); registry && registry->Has(prototypeKey))
        data.Prototype = registry->Get(prototypeKey);
    // A level of 0 or below becomes 1.
    data.Level = std::max(m_Level, 1);
    OrvanEngine::Vector3 position = placement.position;
    OrvanEngine::Quaternion rotation = placement.rotation;
    if (previous > 0)
    {
        // Not spawned yet, the earlier records are invisible to the physics
        // check; without them two records could snap onto one node and jam.
        std::vector<OrvanEngine::Vector3> taken;
        taken.reserve(previous);
        for (const SpawningData& earlier : records)
            taken.emplace_back(earlier.PositionX, earlier.PositionY, earlier.PositionZ);
        // The centre is the placement passed to this call, not the position of the first record,
        // so a group stays together only if its calls pass the same placement.
        position = ScatterPosition(m_Field, placement.position, m_Ring, m_Ring + 1, taken);
        rotation = RandomYaw(placement.rotation);
    }
    data.PositionX = position.x;
    data.PositionY = position.y;
    data.PositionZ = position.z;
    data.RotationX = rotation.x;
    data.RotationY = rotation.y;
    data.RotationZ = rotation.z;
    data.RotationW = rotation.w;
    data.Enemy = 1;
    data.Random = random ? 1 : 0;
    data.RandomA = a;
    data.RandomB = b;
    // The first list takes the extras (no modifier source is bound to the
    // player), the second the first-run modifiers followed by the extras.
    data.OwnModifiers = m_Extras;
    data.FallbackModifiers = m_FirstRun;
    data.FallbackModifiers.Entries.insert(data.FallbackModifiers.Entries.end(), m_Extras.Entries.begin(), m_Extras.Entries.end());
    records.push_back(std::move(data));
    // The first record does not use the ring, so it must not advance it; the second record then
    // still starts at 1.
    if (previous > 0)
        AdvanceRing();
}

void SpawnBatch::SetStatOnAll(float value)
{
    if (!m_Records)
        ThrowNullReference();
    for (SpawningData& record : *m_Records)
        record.FloatStats.Set(StatKind::MoveSpeed, value);
}

std::optional<std::vector<SpawningData>> SpawnBatch::TakeRecords()
{
    std::optional<std::vector<SpawningData>> taken = std::move(m_Records);
    // A moved-from optional still holds a value. Without the reset a second call would return a
    // list instead of none, and Build would go on filling the spent batch.
    m_Records.reset();
    return taken;
}

OrvanEngine::Vector3 SpawnBatch::ScatterPosition(Battlefield* field, OrvanEngine::Vector3 at, float minimum, float maximum,
                                                std::span<const OrvanEngine::Vector3> taken)
{
    auto offset = [&] {
        const float d = CombatDraws::Range(minimum, maximum);
        return OrvanEngine::Random::RangeInt(0, 2) == 0 ? -d : d;
    };
    // Two separate statements keep the order of the random draws fixed: distance then sign for x,
    // then the same for z. Each axis moves by at least the minimum, so a range of 1 to 2 puts the
    // candidate about 1.41 to 2.83 units away.
    const float dx = offset();
    const float dz = offset();
    const OrvanEngine::Vector3 candidate(at.x + dx, at.y, at.z + dz);
    // Without a battlefield the candidate is returned unchecked, and the taken points are ignored.
    if (!field)
        return candidate;
    return field->FindFreePointNear(candidate, at - candidate, 1.0f, 1.0f, 6.0f, std::nullopt, taken);
}

OrvanEngine::Quaternion SpawnBatch::RandomYaw(OrvanEngine::Quaternion rotation)
{
    // Only the turn about y is redrawn; the x and z angles of the placement are kept.
    const OrvanEngine::Vector3 e = rotation.get_eulerAngles();
    return OrvanEngine::Quaternion::Euler(e.x, OrvanEngine::Random::Range(0.0f, 360.0f), e.z);
}
} // namespace Game

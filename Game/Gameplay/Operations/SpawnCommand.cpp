#include "Game/Gameplay/Operations/SpawnCommand.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/PhysicsQueries.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
SpawnCommand::SpawnCommand(const std::vector<std::string>& words) : m_PrototypeId(ConsoleWords::At(words, 0)), m_Count(ConsoleWords::Int(words, 1))
{
    if (!Deref(ServiceRegistry::get_CharacterPrototypes()).Has(m_PrototypeId))
        ThrowArgument("spawn: no character prototype " + m_PrototypeId);
    if (m_Count < 1 || m_Count > kMaxCount)
        ThrowArgument("spawn: a count from 1 to " + std::to_string(kMaxCount) + " expected");
}

OrvanEngine::Enumerator SpawnCommand::Run()
{
    return [](std::string id, int32_t count) -> OrvanEngine::Enumerator {
        GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
        FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        Battlefield* field = floor ? floor->battlefield.get() : nullptr;
        if (!field || field->spawnPoints.empty())
        {
            Log(std::string(kLogPrefix) + "no floor with spawn points is in play");
            co_return;
        }
        const int32_t points = static_cast<int32_t>(field->spawnPoints.size());
        const int32_t number = floor->floorNumber;
        SpawnGroupBuilder builder(model->get_Player(), floor, number);
        for (int32_t i = 0; i < count; ++i)
            builder.Add(id, field->spawnPoints[static_cast<size_t>(i % points)]);
        // The records are made before the first spawn: the spawn events reach script code,
        // which may change the floor the pointers above came from.
        std::vector<SpawningData> entries = builder.get_Entries();
        // A place with no ground under it would hold a character that can never move:
        // the rows stop where the floor ends, and a count it cannot hold spawns what fits.
        std::vector<size_t> grounded;
        for (int32_t i = 0; i < count; ++i)
        {
            // The i-th at its point is the (i / points)-th there.
            const int32_t place = i / points;
            SpawningData& data = entries[static_cast<size_t>(i)];
            data.PositionX += (static_cast<float>(place % kRowLength) - (kRowLength - 1) / 2.0f) * kSpacing;
            data.PositionZ += static_cast<float>(place / kRowLength) * kSpacing;
            const OrvanEngine::Vector3 above(data.PositionX, data.PositionY + 0.5f, data.PositionZ);
            if (PhysicsQueries::ProbeGround(PhysicsQueries::GroundMask(), above, std::numeric_limits<float>::max()))
                grounded.push_back(static_cast<size_t>(i));
        }
        for (size_t i : grounded)
            CharacterSpawner::Spawn(entries[i]);
        const int32_t placed = static_cast<int32_t>(grounded.size());
        if (placed < count)
            LogWarning(std::string(kLogPrefix) + "floor " + std::to_string(number) + " has ground for " + std::to_string(placed) + " of " +
                       std::to_string(count) + " " + id);
        Log(std::string(kLogPrefix) + std::to_string(placed) + " " + id + " on floor " + std::to_string(number) + " over " +
            std::to_string(points) + " spawn points");
    }(m_PrototypeId, m_Count);
}
} // namespace Game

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
        // each point hands out its places in turn (its rows going away from it, then the
        // rows behind it), a place without ground is passed over for the next one, and
        // once a point has none left the other points' places are tried.
        struct PointPlaces
        {
            float x, y, z;
            int32_t next = 0;
        };
        std::vector<PointPlaces> places;
        places.reserve(static_cast<size_t>(points));
        for (const BattlefieldAnchor& p : field->spawnPoints)
            places.push_back(PointPlaces{p.PositionX, p.PositionY, p.PositionZ});
        // The place index taken, or -1 when the point has no place with ground left.
        const auto takeGroundedPlace = [](PointPlaces& point, SpawningData& data) {
            while (point.next < kPlacesPerPoint)
            {
                const int32_t k = point.next++;
                const int32_t row = k / kRowLength < kRowsEachWay ? k / kRowLength : kRowsEachWay - 1 - k / kRowLength;
                const float x = point.x + (static_cast<float>(k % kRowLength) - (kRowLength - 1) / 2.0f) * kSpacing;
                const float z = point.z + static_cast<float>(row) * kSpacing;
                if (PhysicsQueries::ProbeGround(PhysicsQueries::GroundMask(), OrvanEngine::Vector3(x, point.y + 0.5f, z), std::numeric_limits<float>::max()))
                {
                    data.PositionX = x;
                    data.PositionY = point.y;
                    data.PositionZ = z;
                    return k;
                }
            }
            return -1;
        };
        std::vector<size_t> grounded;
        int32_t moved = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            SpawningData& data = entries[static_cast<size_t>(i)];
            const int32_t own = i % points;
            for (int32_t t = 0; t < points; ++t)
                if (const int32_t k = takeGroundedPlace(places[static_cast<size_t>((own + t) % points)], data); k >= 0)
                {
                    grounded.push_back(static_cast<size_t>(i));
                    // While every place has ground the i-th at its point is the (i / points)-th there.
                    if (t != 0 || k != i / points)
                        ++moved;
                    break;
                }
        }
        for (size_t i : grounded)
            CharacterSpawner::Spawn(entries[i]);
        const int32_t placed = static_cast<int32_t>(grounded.size());
        if (moved > 0)
            Log(std::string(kLogPrefix) + std::to_string(moved) + " of " + std::to_string(count) + " " + id +
                " moved on from a place without ground");
        if (placed < count)
            LogWarning(std::string(kLogPrefix) + "floor " + std::to_string(number) + " has ground for " + std::to_string(placed) + " of " +
                       std::to_string(count) + " " + id);
        Log(std::string(kLogPrefix) + std::to_string(placed) + " " + id + " on floor " + std::to_string(number) + " over " +
            std::to_string(points) + " spawn points");
    }(m_PrototypeId, m_Count);
}
} // namespace Game

/*
 * Holds the process-wide floor-results service and a default that keeps its records in memory:
 * wins go into a dictionary by enemy id and losses into a counter, while weighing a fight only
 * copies its facts into a fresh result.
 */
#include "Game/Gameplay/Floors/FloorResults.h"

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
std::shared_ptr<IFloorResults>& IFloorResults::Current()
{
    // Allocated once and not deleted, so the slot outlives other statics at shutdown. Assigning
    // through the returned reference replaces the service for later callers.
    static auto* current = new std::shared_ptr<IFloorResults>(std::make_shared<BuiltInFloorResults>());
    return *current;
}

std::shared_ptr<FloorFightResult> BuiltInFloorResults::EvaluateFloorFight(Player& player, int32_t floorNumber, bool hasContent,
                                                                          const CharacterPrototype& boss, double rewardFactor)
{
    auto result = std::make_shared<FloorFightResult>();
    result->floorNumber = floorNumber;
    result->hasContent = hasContent;
    result->bossKey = boss.Id;
    result->rewardFactor = rewardFactor;
    result->playerFloorNumber = player.GetFloorNumber(false);
    return result;
}

void BuiltInFloorResults::RecordFloorResult(Player&, const CharacterPrototype& enemy)
{
    const int32_t* before = m_Recorded.TryGet(enemy.Id);
    // An enemy without an entry counts from 0, so its first win stores 1 and its second 2.
    const int32_t count = (before ? *before : 0) + 1;
    m_Recorded.Set(enemy.Id, count);
    Log("Floor results: a won floor recorded against " + enemy.Id + " (" + std::to_string(count) + ")");
}

void BuiltInFloorResults::ReportFloorLost()
{
    ++m_Lost;
    Log("Placement: the floor is lost");
}

int32_t BuiltInFloorResults::RecordedFor(const std::string& prototypeKey) const
{
    const int32_t* count = m_Recorded.TryGet(prototypeKey);
    return count ? *count : 0;
}
} // namespace Game

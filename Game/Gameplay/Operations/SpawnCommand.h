#pragma once
// The debug console's "spawn ID COUNT": COUNT enemies of prototype ID join the
// current floor's fight at once, dealt over its spawn points in turn and set out
// in rows of five a metre apart there, so no two bodies start inside each other.
// A place with no ground under it moves on to the point's next place that has
// ground (further rows, then rows behind the point, then the other points); what
// no point has ground for is refused with a warning.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class SpawnCommand final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Spawn: ";
    // A typed count above it is refused: each one is a pooled body with its look.
    static constexpr int32_t kMaxCount = 200;
    static constexpr int32_t kRowLength = 5;
    static constexpr float kSpacing = 1.0f;
    // The rows a point lays out on each side of it: room for the largest count at one point.
    static constexpr int32_t kRowsEachWay = kMaxCount / kRowLength;
    static constexpr int32_t kPlacesPerPoint = 2 * kRowsEachWay * kRowLength;

    // Word 1: a prototype id the registry has; word 2: a count from 1 to kMaxCount.
    explicit SpawnCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    std::string m_PrototypeId;
    int32_t m_Count;
};
} // namespace Game

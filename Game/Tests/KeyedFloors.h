#pragma once
// Floors for tests, keyed as the floor table keys them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Floors/FloorDefinition.h"

namespace Game::test
{
// COUNT blank floors keyed floor_1 to floor_COUNT, set in `levels` and made its floor list in that
// order; the caller fills in what its case needs.
inline const std::vector<FloorDefinitionRef>& AddKeyedFloors(DungeonLevelRegistry& levels, int32_t count)
{
    std::vector<FloorDefinitionRef> floors;
    for (int32_t i = 1; i <= count; ++i)
    {
        floors.push_back(std::make_shared<FloorDefinition>());
        floors.back()->levelKey = "floor_" + std::to_string(i);
        levels.Set(floors.back()->levelKey, floors.back());
    }
    levels.set_Floors(std::move(floors));
    return levels.get_Floors();
}
} // namespace Game::test

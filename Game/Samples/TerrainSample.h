#pragma once
// Reads the terrain it sits on through the script API once, on the first frame:
// the data asset's name, grid and size, then the normalized height of a fixed
// set of samples, for the player case that recomputes them from the description.
// Then a grid graph of the scene's pathfinding system (added to this object) is
// scanned over the terrain, and a fixed set of its nodes' ground heights is logged.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class TerrainSample : public OrvanEngine::MonoBehaviour
{
public:
    void Update();

private:
    bool m_Logged = false;
};
} // namespace Game

#pragma once
// Reads the terrain it sits on through the script API once, on the first frame:
// the data asset's name, grid and size, then the normalized height of a fixed
// set of samples, for the player case that recomputes them from the description.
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

#pragma once
// The walkable graph a floor scene describes: a component of the level with the
// grid's size and place, from which the floor's load makes the scene's
// pathfinding system and one grid graph (obstacles on the obstacle layers, the
// ground found on the ground layer), and scans it once the level is dressed.
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Battlefield;

class WalkableGraph : public OrvanEngine::MonoBehaviour
{
public:
    int32_t width = 10;
    int32_t depth = 10;
    float nodeSize = 1.0f;
    OrvanEngine::Vector3 center{};

    // The scene's system with its graph, on this object; kept in the battlefield.
    static void Prepare(Battlefield& field);
    static void Scan(Battlefield& field);
};

void RegisterWalkableGraphClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game

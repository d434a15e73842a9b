/*
 * The first Update does all the work and later ones return at once. It reads the terrain's data
 * and logs a thinned table of heights, then uses the same position and size to lay a pathfinding
 * grid over the middle, scan it and log a spread of nodes. The results go to the log alone.
 * Missing terrain data or heights end the run early, before the grid is made.
 */
#include "Game/Samples/TerrainSample.h"

#include <cstdio>
#include <string>

#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Terrain.h"

namespace Game
{
void TerrainSample::Update()
{
    if (m_Logged)
        return;
    // Set before the work, so a run that ends early is not repeated, with its message, on each
    // frame.
    m_Logged = true;
    const OrvanEngine::Ref<OrvanEngine::Terrain> terrain = get_gameObject()->GetComponent<OrvanEngine::Terrain>();
    // A missing component and a component without data both end up as a null here, so one check
    // covers them, and terrain can be used freely after it.
    const OrvanEngine::Ref<OrvanEngine::TerrainData> data = terrain ? terrain->get_terrainData() : OrvanEngine::Ref<OrvanEngine::TerrainData>();
    if (!data)
    {
        OrvanEngine::Debug::Log("TerrainSample: no terrain data");
        return;
    }
    const int32_t width = data->get_heightmapWidth(), height = data->get_heightmapHeight();
    const OrvanEngine::Vector3 size = data->get_size();
    const OrvanEngine::Vector3 at = terrain->GetPosition();
    char text[200];
    std::snprintf(text, sizeof(text), "TerrainSample: %s is %d x %d samples, size (%.4f, %.4f, %.4f) at (%.2f, %.2f, %.2f)",
                  data->get_name()->ToUTF8().c_str(), static_cast<int>(width), static_cast<int>(height), static_cast<double>(size.x),
                  static_cast<double>(size.y), static_cast<double>(size.z), static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(at.z));
    OrvanEngine::Debug::Log(text);
    const OrvanEngine::Ref<OrvanEngine::ArrayBase> heights = data->GetHeights(0, 0, width, height);
    if (!heights)
        return;
    // The array comes back untyped and is read as raw floats. The row length is the width passed
    // to GetHeights, so the index below must use that same width.
    const float* values = static_cast<const float*>(heights->Data());
    // Rows of z, columns of x: element z * width + x.
    const int32_t step = width > 8 ? (width - 1) / 8 : 1;
    // The step comes from the width and serves both axes. A width of 513 gives 64, so nine columns
    // from 0 to 512; a width of 100 gives 12 and ends at 96. With 8 or fewer columns each sample
    // is logged.
    for (int32_t z = 0; z < height; z += step)
    {
        std::string line = "TerrainSample: heights at z " + std::to_string(z) + ":";
        for (int32_t x = 0; x < width; x += step)
        {
            // Widened before multiplying, so a large grid cannot overflow 32 bits. At width 513, z
            // 64 and x 128 read element 64 * 513 + 128 = 32960.
            std::snprintf(text, sizeof(text), " %.6f", static_cast<double>(values[static_cast<size_t>(z) * static_cast<size_t>(width) + static_cast<size_t>(x)]));
            line += text;
        }
        OrvanEngine::Debug::Log(line);
    }
    // A 10 x 10 grid of 9-unit cells over the middle of the terrain, its ground found by the
    // default probe's downward rays (the terrain has no collider).
    OrvanEngine::Ref<Pathfinding::PathfindingSystem> system = get_gameObject()->GetComponent<Pathfinding::PathfindingSystem>();
    if (!system)
        system = get_gameObject()->AddComponent<Pathfinding::PathfindingSystem>();
    OrvanEngine::Ref<Pathfinding::GridGraph> grid = system->AddGridGraph();
    grid->width = 10;
    grid->depth = 10;
    grid->nodeSize = 9.0f;
    // Half the size is added on x and z because the terrain's position is its corner. Ten cells of
    // 9 units reach 45 units to each side of this point.
    grid->center = OrvanEngine::Vector3(at.x + size.x * 0.5f, at.y, at.z + size.z * 0.5f);
    // Twice the terrain's height gives the downward probe room to start above the highest ground.
    grid->collision.fromHeight = size.y * 2.0f;
    // Scan comes after all the grid settings and before the nodes are read, since their positions
    // and walkable flags are its result.
    system->Scan();
    int walkable = 0;
    for (const OrvanEngine::Ref<Pathfinding::GraphNode>& node : grid->GetNodes())
        walkable += node->get_walkable() ? 1 : 0;
    std::snprintf(text, sizeof(text), "TerrainSample: grid graph of %d nodes, %d on the ground", static_cast<int>(grid->get_nodeCount()), walkable);
    OrvanEngine::Debug::Log(text);
    for (int k = 0; k < 12; ++k)
    {
        // Multiplying by 7 and 3 modulo 10 visits each column and each row once in the first ten
        // steps: (0, 0), (7, 3), (4, 6) and so on. The k / 10 term shifts the last two to (0, 1)
        // and (7, 4); without it they would repeat the first two.
        const OrvanEngine::Ref<Pathfinding::GraphNode> node = grid->GetNode(k * 7 % 10, (k * 3 + k / 10) % 10);
        if (!node)
            continue;
        const OrvanEngine::Vector3 p = node->get_position();
        std::snprintf(text, sizeof(text), "TerrainSample: node (%d, %d) at (%.5f, %.5f, %.5f)%s", static_cast<int>(node->get_x()),
                      static_cast<int>(node->get_z()), static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                      node->get_walkable() ? "" : " not on the ground");
        OrvanEngine::Debug::Log(text);
    }
}
} // namespace Game

#pragma once
// OrvanEngine.Terrain and OrvanEngine.TerrainData: a terrain's data asset and
// position, and the data's height map, heights and trees, as the pathfinding and
// placement code samples them.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/TreeInstance.h"
#include "ScriptApi/TreePrototype.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class TerrainData final : public Object
{
public:
    // The engine's limits, read once by the first use of any of them.
    static int32_t get_maximumResolution();
    static int32_t get_minimumDetailResolutionPerPatch();
    static int32_t get_maximumDetailResolutionPerPatch();
    static int32_t get_maximumDetailPatchCount();
    static int32_t get_minimumAlphamapResolution();
    static int32_t get_maximumAlphamapResolution();
    static int32_t get_minimumBaseMapResolution();
    static int32_t get_maximumBaseMapResolution();

    int32_t get_heightmapWidth() const;
    int32_t get_heightmapHeight() const;
    Vector3 get_heightmapScale() const;
    Vector3 get_size() const;
    // Rows of height, columns of width, from (xBase, yBase), each 0..1. A block
    // reaching past the map raises ArgumentException.
    Ref<ArrayBase> GetHeights(int32_t xBase, int32_t yBase, int32_t width, int32_t height) const;
    Ref<Array<TreeInstance>> get_treeInstances() const;
    Ref<Array<Ref<TreePrototype>>> get_treePrototypes() const;
};

class Terrain final : public Behaviour
{
public:
    Ref<TerrainData> get_terrainData() const;
    Vector3 GetPosition() const;
};

void RegisterTerrainClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine

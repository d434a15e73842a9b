#pragma once
// What the terrain bindings ask of the terrain module, for terrain components
// (class Terrain) and terrain data assets (class TerrainData). The bindings check
// ranges and build the script arrays; the module keeps the height maps and trees.
// Until a module installs itself no terrain exists and the bindings answer zero values.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObject.h"

// One tree placed on a terrain, as script code reads it byte for byte.
struct TerrainTreeInstanceRecord
{
    float position[3];
    float widthScale;
    float heightScale;
    float rotation;
    uint32_t color;
    uint32_t lightmapColor;
    int32_t prototypeIndex;
    int32_t passThrough;
};
static_assert(sizeof(TerrainTreeInstanceRecord) == 40, "the script side's tree instance");

struct TerrainTreePrototypeInfo
{
    InstanceID prefab = 0;   // the prototype's game object; 0 or a missing object reads null
    float bendFactor = 0.0f;
};

class ITerrainModule
{
public:
    virtual ~ITerrainModule() = default;
    virtual InstanceID GetTerrainData(Object& terrain) = 0;
    virtual Vector3f GetPosition(Object& terrain) = 0;

    virtual int32_t GetHeightmapWidth(Object& data) = 0;
    virtual int32_t GetHeightmapHeight(Object& data) = 0;
    virtual Vector3f GetHeightmapScale(Object& data) = 0;
    virtual Vector3f GetSize(Object& data) = 0;
    // width × height heights of a block inside the map, row by row, each raw sample / 32766.
    virtual void CopyNormalizedHeights(Object& data, int32_t xBase, int32_t yBase, int32_t width, int32_t height, float* out) = 0;
    virtual std::vector<TerrainTreeInstanceRecord> GetTreeInstances(Object& data) = 0;
    virtual std::vector<TerrainTreePrototypeInfo> GetTreePrototypes(Object& data) = 0;
};

void SetTerrainModule(ITerrainModule* module);
ITerrainModule* GetTerrainModule();

// The terrain data asset read from untrusted bytes, then used as the engine would: the
// consistency check, the patch queries, the interpolated heights and a camera's patch choice.
// An input is either a raw record (after an 'R') or the recipe of a real asset (levels,
// heights, splat layers, detail patches, trees) that is written and then damaged at the places
// the rest of the input names. Lives in the library so the seed test runs it too.
#include "Runtime/Terrain/TerrainDataFuzzTarget.h"

#include <vector>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
void UseTerrainData(TerrainData& data)
{
    // Larger grids are sound but take seconds to measure under the sanitizers: the read is what is fuzzed.
    if (data.GetHeightmap().GetLevels() > 3 || data.GetHeightmap().GetLevels() < 0)
        return;
    data.CheckConsistency();
    Heightmap& map = data.GetHeightmap();
    const int levels = map.GetLevels();
    map.TotalBounds();
    float heights[16];
    map.CopyNormalizedHeights(map.GetWidth() - 2, map.GetHeight() - 2, 4, 4, heights);
    for (int k = 0; k < 8; ++k)
    {
        map.InterpolateHeight(static_cast<float>(k) / 7.0f, 1.0f - static_cast<float>(k) / 7.0f);
        map.InterpolateNormal(static_cast<float>(k) / 5.0f, 0.5f);
    }
    for (int level = 0; level <= levels && level < 3; ++level)
        map.PatchBounds(0, 0, level);
    TerrainRenderer renderer(&data, Vector3f(0, 0, 0));
    renderer.CullForCamera(Vector3f(1, 5, 1), 0.3f, 60.0f, 640.0f, 0, 5.0f, 100.0f);
    renderer.EnforceNeighborLevels();
    renderer.GetRenderedCount();
}

void ReadAndUseTerrain(const dynamic_array<uint8_t>& bytes)
{
    for (int swapped = 0; swapped < 2; ++swapped)
    {
        TerrainData* data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        if (swapped)
            ReadObjectFromVectorSwapped(*data, bytes);
        else
            ReadObjectFromVector(*data, bytes);
        UseTerrainData(*data);
        DestroyObject(data);
    }
}

// An asset from the first bytes of the recipe; the rest names damage: (offset low, offset high, xor).
void TerrainFromRecipe(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    TerrainData* terrain = CreateObjectFromCode<TerrainData>(kMemTerrain);
    terrain->GetHeightmap().SetResolution(data[0] % 3, Vector3f(1.0f + data[1] % 4, 10.0f + data[1], 2.0f));
    std::vector<int16_t> raw(terrain->GetHeightmap().GetRawHeights().size());
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<int16_t>((i * (7 + data[2])) % 32767);
    terrain->GetHeightmap().SetRawHeights(raw.data(), raw.size());
    terrain->GetSplatDatabase().GetSplatPrototypes().resize(data[3] % 5);
    if (data[3] & 8)
    {
        DetailPatch patch;
        patch.layerIndices = {0, 1};
        patch.numberOfObjects.assign(2 * 8 * 8, 3);
        terrain->GetDetailDatabase().GetPatches().push_back(patch);
        terrain->GetDetailDatabase().GetPrototypes().resize(2);
        terrain->GetDetailDatabase().SetPatchLayout(1, 8);
    }
    if (data[3] & 16)
    {
        terrain->GetTreeDatabase().GetInstances().resize(3);
        terrain->GetTreeDatabase().GetPrototypes().resize(1);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*terrain, bytes);
    DestroyObject(terrain);
    for (size_t i = 4; i + 2 < size && !bytes.empty(); i += 3)
        bytes[(static_cast<size_t>(data[i]) | (static_cast<size_t>(data[i + 1]) << 8)) % bytes.size()] ^= data[i + 2];
    ReadAndUseTerrain(bytes);
}
} // namespace

void RunTerrainDataFuzzInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    if (data[0] == 'R')
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(data + 1, data + size);
        ReadAndUseTerrain(bytes);
    }
    else
        TerrainFromRecipe(data, size);
}

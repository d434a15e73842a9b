#pragma once
// Terrains described in the assets: "<Name>.terrain.json" under Assets/Resources
// becomes a TerrainData asset named after the file:
//   {"resolution": 65,                      (16 x 2^n + 1 samples on a side, 17 to 4097)
//    "size": [100, 20, 100],                (world width, full height, length)
//    "heights": {"base": 0.3,               (0..1 of the full height)
//                "sines": [{"amplitude": 0.2, "frequency": [0.05, 0.08], "phase": 1.0}]}}
//   or "heights": {"rows": [[...], ...]}     (resolution rows of resolution values 0..1, row = x)
// The heights are sampled at each grid point (world x, z) and clamped to 0..1.
// Optional surface layers, drawn in list order, each a flat colour (a 4 x 4 texture made
// here) or a texture of the resources, tiled every tileSize world units:
//    "layers": [{"color": [0.3, 0.6, 0.2], "tileSize": [15, 15], "tileOffset": [0, 0]},
//               {"texture": "Textures/Checker.png"}],
// and their weights by height bands: layer k covers the heights (0..1) from bands[k] up to
// bands[k + 1] (the last one up to 1) with full weight, bands[0] being 0:
//    "alphamap": {"resolution": 64, "bands": [0, 0.45]}
// Optional trees: prototypes naming prefabs of the resources and the trees planted, each at a
// place (0..1 of the width and length) on the ground:
//    "trees": {"prototypes": [{"prefab": "Assets/Resources/Prefabs/Tree.prefab.json", "bendFactor": 0}],
//              "instances": [{"prototype": 0, "position": [0.5, 0.3], "widthScale": 1, "heightScale": 1, "color": [1, 1, 1]}]}
// Alpha texel (x, y) weighs the point at (x / resolution, y / resolution) of the width and
// length, its height interpolated bilinearly between the four grid points around it.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "Tools/orvan-databuild/TextureAssets.h"

class Object;
class SerializedFileBuilder;
class TerrainData;

bool IsTerrainDescription(const std::string& relativePath);
// Null with the reason ("field heights.sines[1].amplitude: ...") in `error`.
// The generated textures take the identifiers from `local` on, the asset the one after them.
TerrainData* BuildTerrainDataFromDescription(SerializedFileBuilder& file, int64_t& local, const std::string& name, const std::string& json,
                                             const AssetLookup& findTexture, std::string& error, const AssetLookup& findPrefab = {});

// A scene's Terrain component: its draw settings (distances, pixel error, material kind) are
// refused outside what drawing makes sense of. False with the field and the problem.
bool CheckTerrainComponentFields(int classID, const rapidjson::Value& fields, std::string& field, std::string& problem);

// For a scene's Terrain component: the terrain data's textures that its loading-thread steps
// blend and pack (layer textures, alpha maps, the detail textures), then the data itself, so a
// scene's preload list reads them in that order. Anything else adds nothing.
void AppendTerrainPreloads(const Object& component, std::vector<InstanceID>& out);

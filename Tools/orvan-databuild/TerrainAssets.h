#pragma once
// Terrains described in the assets: "<Name>.terrain.json" under Assets/Resources
// becomes a TerrainData asset named after the file:
//   {"resolution": 65,                      (16 x 2^n + 1 samples on a side, 17 to 4097)
//    "size": [100, 20, 100],                (world width, full height, length)
//    "heights": {"base": 0.3,               (0..1 of the full height)
//                "sines": [{"amplitude": 0.2, "frequency": [0.05, 0.08], "phase": 1.0}]}}
//   or "heights": {"rows": [[...], ...]}     (resolution rows of resolution values 0..1, row = x)
// The heights are sampled at each grid point (world x, z) and clamped to 0..1.
#include <cstdint>
#include <string>

class SerializedFileBuilder;
class TerrainData;

bool IsTerrainDescription(const std::string& relativePath);
// Null with the reason ("field heights.sines[1].amplitude: ...") in `error`.
TerrainData* BuildTerrainDataFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name,
                                             const std::string& json, std::string& error);

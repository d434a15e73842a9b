#pragma once
// Procedural packages and materials described in the assets, under Assets/Resources:
//   <Name>.sbsasm       a procedural package named after the file: the assembly of
//                       its graphs in the kit's text form (Platform/SubstanceKit).
//   <Name>.procedural   a procedural material named after the file, JSON:
//     {"package": "Assets/Resources/<path>.sbsasm", "prototype": "<graph>",
//      "shader": "<shader name>", "loadingBehavior": 0..5, "flags": <material flags>,
//      "inputs": [{"name": "cells", "identifier": 2, "internalType": 4, "type": 0,
//                  "value": [4, 0, 0, 0], "minimum": 1, "maximum": 16, "clamp": true,
//                  "alters": [10]}, ...],
//      "outputs": [{"name": "<texture name>", "uid": 10, "type": 1, "format": 1,
//                   "property": "_MainTex",
//                   "baked": {"width": 4, "height": 4, "colour": [r, g, b, a]}}, ...]}
//   Each output becomes a procedural texture (its baked pixels one colour, RGBA
//   bytes; none without "baked") shown in the material's texture property.
#include <cstdint>
#include <string>

#include "Tools/orvan-databuild/TextureAssets.h"

class ProceduralMaterial;
class SubstanceArchive;

bool IsProceduralPackageFile(const std::string& relativePath);
bool IsProceduralMaterialDescription(const std::string& relativePath);

SubstanceArchive* BuildProceduralPackage(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& bytes,
                                         std::string& error);
// The material takes the local identifier given, its textures the ones after it (`next` moves past them).
// Image inputs name their textures, found with `findTexture`.
ProceduralMaterial* BuildProceduralMaterial(SerializedFileBuilder& file, int64_t& next, const std::string& name, const std::string& json,
                                            const AssetLookup& findPackage, const AssetLookup& findShader, const AssetLookup& findTexture,
                                            std::string& error);

#pragma once
// Textures and materials described in the assets, under Assets/Resources:
//   <Name>.png                 a 2D texture named after the file, its pixels as
//                              decoded (RGBA, no mip levels); an optional
//                              "<Name>.png.json" beside it sets how it is sampled:
//                              {"filterMode": "nearest" | "bilinear" | "trilinear",
//                               "wrapMode": "repeat" | "clamp"}
//   <Name>.material            a material named after the file, JSON:
//                              {"shader": "<name the shader declares>",
//                               "renderQueue": -1,
//                               "properties": {"_Color": [r, g, b, a], "_Glossiness": 0.5,
//                                              "_MainTex": "Assets/Resources/<path>.png" or null,
//                                              "_DetailTex": {"texture": "...", "scale": [1, 1], "offset": [0, 0]}}}
// A number is a float property, four numbers a colour, a string, null or an
// object a texture; a texture reference names a texture of Assets/Resources by its path.
#include <cstdint>
#include <functional>
#include <string>

#include "Runtime/Objects/BaseObject.h"

class Material;
class SerializedFileBuilder;
class Texture2D;

bool IsTextureFile(const std::string& relativePath);
bool IsTextureSettingsFile(const std::string& relativePath);
bool IsMaterialDescription(const std::string& relativePath);

// Null with the reason in `error`. `settingsJson` is empty when there is no settings file.
Texture2D* BuildTextureFromPNG(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& bytes,
                               const std::string& settingsJson, std::string& error);

// Gives the instance ID of a texture by its asset path, of a shader by its declared name.
typedef std::function<bool(const std::string& path, InstanceID& id)> AssetLookup;
Material* BuildMaterialFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                       const AssetLookup& findTexture, const AssetLookup& findShader, std::string& error);

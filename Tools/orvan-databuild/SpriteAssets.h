#pragma once
// Sprites described in the assets: a JSON file "<Name>.sprite" under Assets/Resources
// becomes a Sprite asset named after the file, a rectangle of a texture of the assets:
//   {"texture": "Assets/Resources/<path>.png",
//    "rect": [x, y, width, height],      pixels of the texture, bottom-up (default: all of it)
//    "pivot": [x, y],                    within the rectangle, 0..1 (default the centre)
//    "pixelsPerUnit": 100,               texture pixels per world unit
//    "border": [left, bottom, right, top]}   pixels, for sliced drawing (default none)
// The sprite's mesh is the rectangle as two triangles around the pivot; its texture
// coordinates follow from the rectangle when the sprite loads.
#include <cstdint>
#include <functional>
#include <string>

#include "Runtime/Objects/BaseObject.h"

class SerializedFileBuilder;
class Sprite;

bool IsSpriteDescription(const std::string& relativePath);

// Null with the reason in `error`. `findTexture` gives a texture of the assets by its path.
Sprite* BuildSpriteFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                   const std::function<bool(const std::string& path, InstanceID& id)>& findTexture, std::string& error);

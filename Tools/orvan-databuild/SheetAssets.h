#pragma once
// Sprite sheets and system fonts drawn or found while the data is built, so no
// picture or font file is kept in the assets:
//   Sheets/<Name>.sheet.json     under Assets/Resources: flat-colour sprites packed
//                                into one texture, and the sheet asset
//                                (Game.SpriteSheetAsset) listing them, loaded as
//                                "Sheets/<Name>":
//     {"pixelsPerUnit": 100,
//      "sprites": [{"name": "panel", "size": [32, 32], "colour": [r, g, b, a],
//                   "border": [left, bottom, right, top],
//                   "shape": "fill" | "cross", "mark": [r, g, b, a]}]}
//     colours 0..1; a cross is the colour with two diagonal strokes of the mark.
//     A sprite is named in a prefab as "sprite:<Name>/<sprite>".
//   <Name>.systemfont.json       a font from an installed family, found through
//                                fontconfig: {"family": "DejaVu Sans", "bold": false}.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseObject.h"

class SerializedFileBuilder;
class Texture2D;

extern const char* const kSheetFolder;   // "Sheets/"
extern const char* const kSheetSuffix;   // ".sheet.json"

bool IsSheetDescription(const std::string& relativePath);
bool IsSystemFontDescription(const std::string& relativePath);

// The sprite names a sheet lists, in order; false with the problem.
bool ReadSheetSpriteNames(const std::string& json, std::vector<std::string>& names, std::string& problem);

// One colour pixel of a drawn sheet sprite (0..255 each), at (x, y) from its bottom left.
struct SheetPixel
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct DrawnSheet
{
    Texture2D* texture = nullptr;
    std::vector<std::pair<std::string, InstanceID>> sprites;   // name, sprite
};

// The texture and the sprites, made with local identifiers from `local` on.
bool BuildSheetFromDescription(SerializedFileBuilder& file, int64_t& local, const std::string& name, const std::string& json, DrawnSheet& out,
                               std::string& problem);

// The font file of the description's family: its bytes, or false with the problem.
bool ReadSystemFontDescription(const std::string& json, std::string& bytes, std::string& problem);

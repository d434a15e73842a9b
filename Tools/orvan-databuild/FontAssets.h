#pragma once
// Fonts of the player data, all dynamic fonts drawn with the "GUI/Text Shader"
// through a material of their own:
//   the built-in "Arial.ttf"   Liberation Sans, read from the Debian package
//                              while the data is built, in the built-in resource
//                              file (font 10102, material 10100);
//   <Name>.ttf                 under Assets/Resources, a font named after the
//                              file, looked up by the family name it declares.
#include <cstdint>
#include <string>

#include "Runtime/Objects/BaseObject.h"

class SerializedFileBuilder;
namespace TextRenderingPrivate
{
class Font;
}

// The "GUI/Text Shader" in the built-in resource file.
constexpr int64_t kBuiltinFontShaderLocalID = 10101;

// Where the built-in font's file comes from.
extern const char* const kBuiltinFontSource;

// Adds the font, its texture and its material; false with the error when the
// source file cannot be read.
bool AddBuiltinFontToResources(SerializedFileBuilder& builder, std::string& error);

// The local identifiers a font asset takes in its file.
struct FontAssetIdentifiers
{
    int64_t font = 0;
    int64_t texture = 0;
    int64_t material = 0;
};

bool IsFontFile(const std::string& relativePath);
// Null with the reason in `error` when the bytes are not a font file. `fontShader`
// is the instance ID of the "GUI/Text Shader" the material names.
TextRenderingPrivate::Font* BuildFontFromTTF(SerializedFileBuilder& file, const FontAssetIdentifiers& ids, InstanceID fontShader,
                                             const std::string& name, const std::string& bytes, std::string& error);

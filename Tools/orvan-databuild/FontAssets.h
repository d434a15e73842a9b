#pragma once
// Fonts of the player data: the built-in "Arial.ttf" (Liberation Sans, read from
// the Debian package while the data is built) as a dynamic font with its glyph
// texture, in the built-in resource file.
#include <string>

class SerializedFileBuilder;

// Where the built-in font's file comes from.
extern const char* const kBuiltinFontSource;

// Adds the font (local identifier 10102) and its texture; false with the error
// when the source file cannot be read.
bool AddBuiltinFontToResources(SerializedFileBuilder& builder, std::string& error);

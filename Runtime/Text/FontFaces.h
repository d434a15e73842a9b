#pragma once
// Font faces over FreeType: the one library of the process (on the engine's
// allocator, label "Font"), each font's face cache, the table of system fonts
// with its remembered misses, and the rasterisation of one glyph into 8-bit
// coverage. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Text/Font.h"

struct SystemFontMatch;

namespace TextRenderingPrivate
{
// Creates and releases the library (font class initialisation and clean-up).
void InitializeFreeType();
void CleanupFreeType();
bool IsFreeTypeAvailable();

// Opens the embedded face and fills in missing metrics.
void LoadFontData(Font& font);
// Closes every face of a font.
void DestroyFaceCache(Font& font);

struct RenderedGlyph
{
    const uint8_t* buffer = nullptr;   // null for a blank glyph; valid until the next render
    int width = 0, rows = 0, pitch = 0;
    TextRendering::TextRect quad;
    float advance = 0.0f;
};
// False when no face of the font, its fallbacks, the system or the built-in font has the character.
bool RenderGlyph(Font& font, uint32_t c, int size, float scale, uint32_t style, RenderedGlyph& out);

// The names searched after a font's own, in order.
const std::vector<core::string>& GetDefaultFallbackNames();

// The platform's lookup by family name; tests replace it.
using SystemFontLookupFunction = SystemFontMatch (*)(const char* familyName, bool bold, bool italic);
void SetSystemFontLookupForTesting(SystemFontLookupFunction lookup);
// Forgets the system font table and the scanned files (tests).
void ClearSystemFontTableForTesting();
// Whether the table has an entry for the key, and whether that entry is a miss.
bool GetSystemFontEntryForTesting(const char* name, uint32_t style, bool& isMiss);
// The built-in "Arial.ttf" font, the last resort; tests replace it.
void SetBuiltinFontForTesting(Font* (*getter)());
Font* GetBuiltinFont();
} // namespace TextRenderingPrivate

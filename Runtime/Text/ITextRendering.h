#pragma once
// The text module's interface, reached through GetITextRendering (null before
// the module starts and after it stops): the cached generations and a few text
// queries, for the immediate-mode GUI and the engine's shutdown.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Text/TextMeshCache.h"

namespace TextRendering
{
class ITextRendering
{
public:
    virtual ~ITextRendering() {}
    virtual TextRenderingPrivate::CachedTextMesh* GetTextMeshGenerator(const uint16_t* text, int length, TextRenderingPrivate::Font* font, int anchor,
                                                                       int alignment, bool richText, bool pixelCorrect, ColorRGBA32 color, int size,
                                                                       float wrapWidth, float tabSize, float lineSpacing, float scale, uint32_t style) = 0;
    virtual Vector2f GetCursorPosition(const TextRenderingPrivate::CachedTextMesh& record, const TextRenderingPrivate::TextRectangle& rect, int index) = 0;
    virtual int GetCursorIndexAtPosition(const TextRenderingPrivate::CachedTextMesh& record, const TextRenderingPrivate::TextRectangle& rect,
                                         const Vector2f& point) = 0;
    virtual void ClearTextMeshCache() = 0;
    virtual int GetCharacterIndexAtX(TextRenderingPrivate::Font& font, const uint16_t* text, int count, int size, uint32_t style, float x) = 0;
};
} // namespace TextRendering

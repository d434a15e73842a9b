/*
 * Puts the free text functions of this namespace behind the ITextRendering interface through a
 * stateless adapter that forwards its arguments unchanged. Creating the module also connects the
 * font hooks to the text mesh refresh, and destroying it empties the text mesh cache.
 */
#include "Runtime/Text/TextModule.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/ITextRendering.h"
#include "Runtime/Text/TextMesh.h"

namespace TextRenderingPrivate
{
namespace
{
class TextRenderingModule : public TextRendering::ITextRendering
{
public:
    CachedTextMesh* GetTextMeshGenerator(const uint16_t* text, int length, Font* font, int anchor, int alignment, bool richText, bool pixelCorrect,
                                         ColorRGBA32 color, int size, float wrapWidth, float tabSize, float lineSpacing, float scale, uint32_t style) override
    {
        // The namespace must be spelled out here: inside the class the bare name finds this very
        // method, which would then call itself without end.
        return TextRenderingPrivate::GetTextMeshGenerator(text, length, font, anchor, alignment, richText, pixelCorrect, color, size, wrapWidth, tabSize,
                                                          lineSpacing, scale, style);
    }
    Vector2f GetCursorPosition(const CachedTextMesh& record, const TextRectangle& rect, int index) override
    {
        return TextRenderingPrivate::GetCursorPosition(record, rect, index);
    }
    int GetCursorIndexAtPosition(const CachedTextMesh& record, const TextRectangle& rect, const Vector2f& point) override
    {
        return TextRenderingPrivate::GetCursorIndexAtPosition(record, rect, point);
    }
    void ClearTextMeshCache() override { TextRenderingPrivate::ClearTextMeshCache(); }
    int GetCharacterIndexAtX(Font& font, const uint16_t* text, int count, int size, uint32_t style, float x) override
    {
        return TextRenderingPrivate::GetCharacterIndexAtX(font, text, count, size, style, x);
    }
};

} // namespace

TextRendering::ITextRendering* CreateTextRenderingModule()
{
    FontHooks& hooks = GetFontHooks();
    // A hook that is already set is kept, so creating the module again changes nothing.
    if (!hooks.refresh3DText)
        hooks.refresh3DText = &RefreshAllTextMeshes;
    return ORVAN_NEW(TextRenderingModule, kMemFont)();
}

void DestroyTextRenderingModule(TextRendering::ITextRendering* module)
{
    // The cast relies on the pointer coming from CreateTextRenderingModule, and the memory label
    // must match the one used there. The cache is cleared even for null.
    if (module)
        ORVAN_DELETE(static_cast<TextRenderingModule*>(module), kMemFont);
    ClearTextMeshCache();
}
} // namespace TextRenderingPrivate

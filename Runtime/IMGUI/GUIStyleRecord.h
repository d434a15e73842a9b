#pragma once
// How a piece of GUI content is drawn and measured: the background and text
// colour of each interaction state, the offsets, the font, alignment,
// wrapping, clipping and image placement. A script GUIStyle owns one record.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/Bindings/NativeRectOffset.h"

namespace TextRenderingPrivate
{
class Font;
struct CachedTextMesh;
} // namespace TextRenderingPrivate
class Texture;

struct GUIStyleStateRecord
{
    InstanceID background = 0;
    GUIColor textColor{0.0f, 0.0f, 0.0f, 1.0f};
};

enum GUIStyleStateIndex
{
    kStyleNormal = 0, kStyleHover, kStyleActive, kStyleFocused, kStyleOnNormal, kStyleOnHover, kStyleOnActive, kStyleOnFocused,
    kStyleStateCount
};
enum GUIStyleOffsetIndex { kStyleBorder = 0, kStyleMargin, kStylePadding, kStyleOverflow, kStyleOffsetCount };
enum GUIImagePosition { kImageLeft = 0, kImageAbove = 1, kImageOnly = 2, kTextOnly = 3 };

struct GUIContentRecord
{
    std::u16string text, tooltip;
    InstanceID image = 0;
};

// A stamp no record has had before (main thread).
uint64_t NextGUIStyleStamp();

struct GUIStyleRecord
{
    // Renewed by every write through the script API, and by Touch after any other write: a
    // layout item keeps its measured size while its style's stamp (and font, text) stay.
    uint64_t stamp = NextGUIStyleStamp();
    void Touch() { stamp = NextGUIStyleStamp(); }
    std::string name;
    GUIStyleStateRecord states[kStyleStateCount];
    NativeRectOffset offsets[kStyleOffsetCount];
    InstanceID font = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t clipping = 0;
    int32_t imagePosition = kImageLeft;
    Vector2f contentOffset{0.0f, 0.0f};
    Vector2f clipOffset{0.0f, 0.0f};
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;

    const NativeRectOffset& Padding() const { return offsets[kStylePadding]; }

    // The font drawn with: the style's, else the default set for all styles, else the built-in one.
    TextRenderingPrivate::Font* CurrentFont() const;
    float GetLineHeight() const;
    const GUIStyleStateRecord& GetStyleStateFor(const GUIDisplayState& s, bool hover, bool active, bool on, bool focus) const;

    void Draw(GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, bool hover, bool active, bool on, bool focus) const;
    void DrawForControl(GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, int32_t id, bool on) const;
    void DrawWithTextSelection(GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, bool hover, bool active, bool on,
                               bool focus, bool composition, int32_t first, int32_t last, GUIColor cursorColor, GUIColor selectionColor) const;
    void DrawCursor(GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, int32_t index, GUIColor cursorColor) const;

    Vector2f CalcSize(const GUIDisplayState& s, const GUIContentRecord& content) const { return CalcSizeWithConstraints(s, content, Vector2f(0, 0)); }
    Vector2f CalcSizeWithConstraints(const GUIDisplayState& s, const GUIContentRecord& content, Vector2f constraints) const;
    float CalcHeight(const GUIDisplayState& s, const GUIContentRecord& content, float width) const;
    void CalcMinMaxWidth(const GUIDisplayState& s, const GUIContentRecord& content, float& minWidth, float& maxWidth) const;
    Vector2f GetCursorPixelPosition(const GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, int32_t index) const;
    int32_t GetCursorStringIndex(const GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, Vector2f point) const;
    // How many characters from the text's start fit in the width less the horizontal padding,
    // by the current font's advances at this style's size and font style (0 without a font).
    int32_t GetNumCharactersThatFitWithinWidth(const std::u16string& text, float width) const;

    GUIRect ContentRect(const GUIRect& position) const;

private:
    TextRenderingPrivate::CachedTextMesh* Generator(const GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content,
                                                    GUIColor colour) const;
    GUIColor MeasureColour(const GUIDisplayState& s) const;
    void DrawBackground(GUIDisplayState& s, const GUIRect& r, const GUIStyleStateRecord& state) const;
    void DrawContent(GUIDisplayState& s, const GUIRect& r, const GUIContentRecord& content, const GUIStyleStateRecord& state) const;
};

// Sees every style draw (screen rectangle, the draw clip on the screen, the
// state drawn): the tests' view of what a pass drew.
using GUIDrawObserver = void (*)(const GUIStyleRecord& style, const GUIRect& screen, const GUIRect& screenClip, const GUIContentRecord& content,
                                 const GUIStyleStateRecord& state);
void SetGUIDrawObserver(GUIDrawObserver observer);

// The default font of all styles (the current skin's), none at start.
void SetGUIStyleDefaultFont(InstanceID font);
Texture* ResolveGUITexture(InstanceID id);

// Drawing on the screen of the display being repainted: set up at the start of
// each repaint, undone at its end.
void BeginGUIRepaintDrawing();
void EndGUIRepaintDrawing();
// A coloured white-texture rectangle in local coordinates, clipped to the draw clip.
void DrawGUIFlatRect(const GUIDisplayState& s, const GUIRect& local, GUIColor colour);
// Sees every flat rectangle (cursor, selection, underline) in local coordinates.
using GUIFlatRectObserver = void (*)(const GUIRect& local, GUIColor colour);
void SetGUIFlatRectObserver(GUIFlatRectObserver observer);

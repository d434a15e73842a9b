#pragma once
// Styles and skins of the immediate-mode GUI as script code holds them. A
// GUIStyle owns a native style record (m_Ptr; "GetRef" once released); its
// states and offsets are read and written through the record. A GUISkin is
// the set of the standard styles, custom styles found by name (case does not
// matter), a font and the text-field settings.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/RectOffset.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
class Font;
class Texture2D;

enum class TextAnchor : int32_t { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class ImagePosition : int32_t { ImageLeft = 0, ImageAbove = 1, ImageOnly = 2, TextOnly = 3 };

class GUIStyle;

// One interaction state of a style (normal, hover, ...): a view into the style's record.
class GUIStyleState : public ScriptObject
{
public:
    GUIStyleState() = default;
    GUIStyleState(Ref<GUIStyle> owner, int32_t index) : m_Owner(std::move(owner)), m_Index(index) {}
    Color get_textColor() const;
    void set_textColor(Color value);
    Ref<Texture2D> get_background() const;
    void set_background(const Ref<Texture2D>& value);

    Ref<GUIStyle> m_Owner;
    int32_t m_Index = 0;
    // Without an owner the state stands alone.
    Color m_TextColor{0, 0, 0, 1};
    Ref<Texture2D> m_Background;
};

class GUIStyle : public ScriptObject
{
public:
    GUIStyle();
    GUIStyle(const GUIStyle& other);
    ~GUIStyle() override;

    Ref<String> get_name() const;
    void set_name(const Ref<String>& value);
    void set_name(std::string_view value) { set_name(String::New(value)); }

    // 0 normal, 1 hover, 2 active, 3 focused, 4 to 7 the same when on.
    Ref<GUIStyleState> State(int32_t index);
    Ref<GUIStyleState> get_normal() { return State(0); }
    Ref<GUIStyleState> get_hover() { return State(1); }
    Ref<GUIStyleState> get_active() { return State(2); }
    Ref<GUIStyleState> get_focused() { return State(3); }
    Ref<GUIStyleState> get_onNormal() { return State(4); }
    Ref<GUIStyleState> get_onHover() { return State(5); }
    Ref<GUIStyleState> get_onActive() { return State(6); }
    Ref<GUIStyleState> get_onFocused() { return State(7); }
    // Copies the given state's background and text colour into state index of this style
    // (later changes to the given one do not show through); null raises the null-reference error.
    void SetState(int32_t index, const Ref<GUIStyleState>& value);
    void set_normal(const Ref<GUIStyleState>& v) { SetState(0, v); }
    void set_hover(const Ref<GUIStyleState>& v) { SetState(1, v); }
    void set_active(const Ref<GUIStyleState>& v) { SetState(2, v); }
    void set_focused(const Ref<GUIStyleState>& v) { SetState(3, v); }
    void set_onNormal(const Ref<GUIStyleState>& v) { SetState(4, v); }
    void set_onHover(const Ref<GUIStyleState>& v) { SetState(5, v); }
    void set_onActive(const Ref<GUIStyleState>& v) { SetState(6, v); }
    void set_onFocused(const Ref<GUIStyleState>& v) { SetState(7, v); }
    int32_t GetNumCharactersThatFitWithinWidth(std::string_view text, float width) const;
    // The cursor's colour now: the current skin's cursor colour in the first half of each blink
    // period (the skin's flash speed) since the display's last press or key, else clear.
    static Color CursorColour();
    static float Internal_GetCursorFlashOffset();

    // The offsets' values without a script object (0 border, 1 margin, 2 padding, 3 overflow).
    struct Offsets
    {
        int32_t left = 0, right = 0, top = 0, bottom = 0;
        // Wrapping sums, as the offsets are plain integers a script may set to anything.
        int32_t horizontal() const { return static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(right)); }
        int32_t vertical() const { return static_cast<int32_t>(static_cast<uint32_t>(top) + static_cast<uint32_t>(bottom)); }
    };
    Offsets OffsetValues(int32_t index) const;
    // What automatic layout reads of a style, in one call.
    struct LayoutFacts
    {
        Offsets margin, padding;
        float fixedWidth = 0, fixedHeight = 0;
        bool stretchWidth = false, stretchHeight = false, wordWrap = false;
        ImagePosition imagePosition = ImagePosition::ImageLeft;
        // What a measure of the style depends on besides the content: the record's stamp
        // (renewed by every write; 0 unknown), the font it resolves to, the pixel density.
        uint64_t stamp = 0;
        int32_t fontID = 0;
        float pixelsPerPoint = 1.0f;
        bool isHeightDependantOnWidth() const { return fixedHeight == 0.0f && wordWrap && imagePosition != ImagePosition::ImageOnly; }
    };
    LayoutFacts GetLayoutFacts() const;
    Offsets marginValues() const { return OffsetValues(1); }
    Offsets paddingValues() const { return OffsetValues(2); }
    // Copies of the offsets as script objects; Set* writes them.
    Ref<RectOffset> Offset(int32_t index) const;
    void SetOffset(int32_t index, int32_t left, int32_t right, int32_t top, int32_t bottom);
    Ref<RectOffset> get_border() const { return Offset(0); }
    Ref<RectOffset> get_margin() const { return Offset(1); }
    Ref<RectOffset> get_padding() const { return Offset(2); }
    Ref<RectOffset> get_overflow() const { return Offset(3); }

    TextAnchor get_alignment() const;
    void set_alignment(TextAnchor value);
    ImagePosition get_imagePosition() const;
    void set_imagePosition(ImagePosition value);
    bool get_wordWrap() const;
    void set_wordWrap(bool value);
    int32_t get_clipping() const;
    void set_clipping(int32_t value);
    Vector2 get_contentOffset() const;
    void set_contentOffset(Vector2 value);
    Vector2 get_clipOffset() const;
    void set_clipOffset(Vector2 value);
    float get_fixedWidth() const;
    void set_fixedWidth(float value);
    float get_fixedHeight() const;
    void set_fixedHeight(float value);
    bool get_stretchWidth() const;
    void set_stretchWidth(bool value);
    bool get_stretchHeight() const;
    void set_stretchHeight(bool value);
    int32_t get_fontSize() const;
    void set_fontSize(int32_t value);
    int32_t get_fontStyle() const;
    void set_fontStyle(int32_t value);
    bool get_richText() const;
    void set_richText(bool value);
    Ref<Font> get_font() const;
    void set_font(const Ref<Font>& value);
    float get_lineHeight() const;

    void Draw(Rect position, const Ref<GUIContent>& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, const Ref<GUIContent>& content, int32_t controlID, bool on = false);
    void DrawCursor(Rect position, const Ref<GUIContent>& content, int32_t controlID, int32_t character);
    void DrawWithTextSelection(Rect position, const Ref<GUIContent>& content, int32_t controlID, int32_t firstSelected, int32_t lastSelected,
                               bool drawAsComposition = false);
    Vector2 CalcSize(const Ref<GUIContent>& content) const;
    Vector2 CalcSizeWithConstraints(const Ref<GUIContent>& content, Vector2 constraints) const;
    float CalcHeight(const Ref<GUIContent>& content, float width) const;
    void CalcMinMaxWidth(const Ref<GUIContent>& content, float& minWidth, float& maxWidth) const;
    Vector2 GetCursorPixelPosition(Rect position, const Ref<GUIContent>& content, int32_t cursorStringIndex) const;
    int32_t GetCursorStringIndex(Rect position, const Ref<GUIContent>& content, Vector2 cursorPixelPosition) const;
    // Content size plus padding, rounded up to whole pixels; a fixed size wins.
    Vector2 CalcScreenSize(Vector2 contentSize) const;
    bool get_isHeightDependantOnWidth() const { return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly; }

    static Ref<GUIStyle> get_none() { return NoneStyle(); }
    // The shared empty style, without a count taken.
    static const Ref<GUIStyle>& NoneStyle();
    static void SetDefaultFont(const Ref<Font>& font);

    void* m_Ptr = nullptr;
};

class GUISettings : public ScriptObject
{
public:
    bool doubleClickSelectsWord = true;
    bool tripleClickSelectsLine = true;
    Color cursorColor{1, 1, 1, 1};
    float cursorFlashSpeed = -1.0f;
    Color selectionColor{0.5f, 0.5f, 1.0f, 1.0f};
    static float Internal_GetCursorFlashSpeed();
    // The field when it is 0 or more, else the platform's value.
    float get_cursorFlashSpeed() const { return cursorFlashSpeed >= 0.0f ? cursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
};

class GUISkin : public ScriptObject
{
public:
    GUISkin();

    // The standard styles, in their fixed order; names are their own.
    static constexpr int kStandardCount = 20;
    static const char* const kStandardNames[kStandardCount];
    Ref<GUIStyle> m_Standard[kStandardCount];
    std::vector<Ref<GUIStyle>> customStyles;
    Ref<Font> font;
    Ref<GUISettings> settings;

    const Ref<GUIStyle>& get_box() const { return m_Standard[0]; }
    const Ref<GUIStyle>& get_label() const { return m_Standard[1]; }
    const Ref<GUIStyle>& get_textField() const { return m_Standard[2]; }
    const Ref<GUIStyle>& get_textArea() const { return m_Standard[3]; }
    const Ref<GUIStyle>& get_button() const { return m_Standard[4]; }
    const Ref<GUIStyle>& get_toggle() const { return m_Standard[5]; }
    const Ref<GUIStyle>& get_window() const { return m_Standard[6]; }
    const Ref<GUIStyle>& get_horizontalSlider() const { return m_Standard[7]; }
    const Ref<GUIStyle>& get_horizontalSliderThumb() const { return m_Standard[8]; }
    const Ref<GUIStyle>& get_verticalSlider() const { return m_Standard[9]; }
    const Ref<GUIStyle>& get_verticalSliderThumb() const { return m_Standard[10]; }
    const Ref<GUIStyle>& get_horizontalScrollbar() const { return m_Standard[11]; }
    const Ref<GUIStyle>& get_horizontalScrollbarThumb() const { return m_Standard[12]; }
    const Ref<GUIStyle>& get_horizontalScrollbarLeftButton() const { return m_Standard[13]; }
    const Ref<GUIStyle>& get_horizontalScrollbarRightButton() const { return m_Standard[14]; }
    const Ref<GUIStyle>& get_verticalScrollbar() const { return m_Standard[15]; }
    const Ref<GUIStyle>& get_verticalScrollbarThumb() const { return m_Standard[16]; }
    const Ref<GUIStyle>& get_verticalScrollbarUpButton() const { return m_Standard[17]; }
    const Ref<GUIStyle>& get_verticalScrollbarDownButton() const { return m_Standard[18]; }
    const Ref<GUIStyle>& get_scrollView() const { return m_Standard[19]; }

    // Null when the skin has no style of that name.
    Ref<GUIStyle> FindStyle(std::string_view name);
    // The error style with a warning when the name is missing.
    Ref<GUIStyle> GetStyle(std::string_view name);
    Ref<GUIStyle> StyleOrError(std::string_view name) { return GetStyle(name); }
    // Makes this the current skin and its font the default of all styles.
    void Activate();
    static Ref<GUISkin> current();
    static Ref<GUIStyle> error();

private:
    void BuildStyleCache();
    std::unordered_map<std::string, Ref<GUIStyle>> m_Styles;
    size_t m_CachedCustom = static_cast<size_t>(-1);
};

void RegisterGUIStyleClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine

/*
 * Gives script code the GUI styles, their states and the skins that collect them, with the style
 * data itself kept by the engine. GUIStyle methods are mostly thin internal calls that pass the
 * style object and exchange structs through pointers; a state either forwards to its owning style
 * or holds its own values. A skin finds styles by lower-cased name through a cache, and Activate
 * makes it current and sets its font as the engine's default. Cursor drawing joins these parts: it
 * needs the current event, the skin's settings and the clock.
 */
#include "ScriptApi/GUIStyle.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine
{
namespace
{
// Both the cache keys and the names looked up pass through here, so "Button" and "button" meet in
// one entry. The unsigned char cast is needed because tolower is undefined for negative values
// other than EOF, which plain char can hold for non-ASCII bytes.
std::string GUILowerStyleName(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
// Never deleted, so the skin is not released during static destruction at exit.
Ref<GUISkin>& GUICurrentSkinSlot()
{
    static auto* slot = new Ref<GUISkin>();
    return *slot;
}
} // namespace

// ---- states

Color GUIStyleState::get_textColor() const
{
    // Without an owner the state is a free-standing value in its own fields; with one, the owner's
    // slot m_Index in the engine is the truth and the local fields are not consulted. The other
    // accessors split the same way.
    if (!m_Owner)
        return m_TextColor;
    static InternalCall<void(const GUIStyle*, int32_t, Color*)> ic{"OrvanEngine.GUIStyleState::INTERNAL_get_textColor()"};
    Color c{0, 0, 0, 1};
    ic(m_Owner.Get(), m_Index, &c);
    return c;
}

void GUIStyleState::set_textColor(Color value)
{
    // For an owned state the write goes straight into the style, so other handles to the same slot
    // see it at once.
    if (!m_Owner)
    {
        m_TextColor = value;
        return;
    }
    static InternalCall<void(GUIStyle*, int32_t, const Color*)> ic{"OrvanEngine.GUIStyleState::INTERNAL_set_textColor(OrvanEngine.Color&)"};
    ic(m_Owner.Get(), m_Index, &value);
}

Ref<Texture2D> GUIStyleState::get_background() const
{
    if (!m_Owner)
        return m_Background;
    static InternalCall<Ref<ScriptObject>(const GUIStyle*, int32_t)> ic{"OrvanEngine.GUIStyleState::GetBackgroundInternal()"};
    return ic(m_Owner.Get(), m_Index).As<Texture2D>();
}

void GUIStyleState::set_background(const Ref<Texture2D>& value)
{
    if (!m_Owner)
    {
        m_Background = value;
        return;
    }
    static InternalCall<void(GUIStyle*, int32_t, Texture2D*)> ic{"OrvanEngine.GUIStyleState::SetBackgroundInternal(OrvanEngine.Texture2D)"};
    ic(m_Owner.Get(), m_Index, value.Get());
}

// ---- styles

GUIStyle::GUIStyle()
{
    static InternalCall<void(GUIStyle*)> ic{"OrvanEngine.GUIStyle::Init()"};
    ic(this);
}

// Runs InitCopy in place of Init, so the new object is set up from the other style and later makes
// its own Cleanup call.
GUIStyle::GUIStyle(const GUIStyle& other) : ScriptObject(other)
{
    static InternalCall<void(GUIStyle*, const GUIStyle*)> ic{"OrvanEngine.GUIStyle::InitCopy(OrvanEngine.GUIStyle)"};
    ic(this, &other);
}

GUIStyle::~GUIStyle()
{
    static InternalCall<void(GUIStyle*)> ic{"OrvanEngine.GUIStyle::Cleanup()"};
    // A destructor is noexcept by default, so a script exception leaving it would end the program.
    // It is reported on stderr instead.
    try
    {
        ic(this);
    }
    catch (const ScriptException& e)
    {
        std::fprintf(stderr, "GUIStyle release failed: %s\n", e.what());
    }
}

Ref<String> GUIStyle::get_name() const
{
    static InternalCall<Ref<String>(const GUIStyle*)> ic{"OrvanEngine.GUIStyle::get_name()"};
    return ic(this);
}

void GUIStyle::set_name(const Ref<String>& value)
{
    static InternalCall<void(GUIStyle*, const String*)> ic{"OrvanEngine.GUIStyle::set_name(System.String)"};
    ic(this, value.Get());
}

// Copies the colour and background out of the given state rather than linking to it, so later
// changes to that state do not reach this style. Both checks come before the native call, so a bad
// index or a null state leaves the style unchanged.
void GUIStyle::SetState(int32_t index, const Ref<GUIStyleState>& value)
{
    static InternalCall<void(GUIStyle*, int32_t, const Color*, Texture2D*)> ic{"OrvanEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)"};
    if (index < 0 || index > 7)
        RaiseOutOfRangeException("A style has eight states.");
    if (!value)
        ThrowNullReferenceForRef();
    const Color colour = value->get_textColor();
    const Ref<Texture2D> background = value->get_background();
    ic(this, index, &colour, background.Get());
}

int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(std::string_view text, float width) const
{
    static InternalCall<int32_t(const GUIStyle*, const String*, float)> ic{"OrvanEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,System.String,System.Single)"};
    // The temporary String lives until the end of the full expression, which keeps its raw pointer
    // valid for the call.
    return ic(this, String::New(text).Get(), width);
}

Ref<GUIStyleState> GUIStyle::State(int32_t index)
{
    if (index < 0 || index > 7)
        RaiseOutOfRangeException("A style has eight states.");
    // A fresh handle each time: a state holds its style, so a style keeping its states would
    // hold itself and never be freed.
    return New<GUIStyleState>(RefTo(this), index);
}

// Returns the four numbers as a plain value, in the order left, right, top, bottom, without
// creating a script object as Offset does. CalcScreenSize gets its padding in this form.
GUIStyle::Offsets GUIStyle::OffsetValues(int32_t index) const
{
    static InternalCall<void(const GUIStyle*, int32_t, int32_t*)> ic{"OrvanEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr()"};
    int32_t v[4] = {0, 0, 0, 0};
    ic(this, index, v);
    return Offsets{v[0], v[1], v[2], v[3]};
}

// One native call fills the whole struct, which spares a caller that needs several of these values
// a call for each.
GUIStyle::LayoutFacts GUIStyle::GetLayoutFacts() const
{
    static InternalCall<void(const GUIStyle*, LayoutFacts*)> ic{"OrvanEngine.GUIStyle::INTERNAL_CALL_GetLayoutFacts()"};
    LayoutFacts f;
    ic(this, &f);
    return f;
}

// The returned object is a snapshot with no link to the style: changing it has no effect until the
// numbers are given to SetOffset.
Ref<RectOffset> GUIStyle::Offset(int32_t index) const
{
    static InternalCall<void(const GUIStyle*, int32_t, int32_t*)> ic{"OrvanEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr()"};
    int32_t v[4] = {0, 0, 0, 0};
    ic(this, index, v);
    return New<RectOffset>(v[0], v[1], v[2], v[3]);
}

void GUIStyle::SetOffset(int32_t index, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    static InternalCall<void(GUIStyle*, int32_t, const int32_t*)> ic{"OrvanEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)"};
    // The order must match the one the readers unpack: left, right, top, bottom.
    const int32_t v[4] = {left, right, top, bottom};
    ic(this, index, v);
}

// Generates a getter and setter that differ only in name and type. The name is pasted into the
// call string, so it must be spelled as the engine spells it, and csType must be the engine's own
// type name. For fontSize the setter binds "OrvanEngine.GUIStyle::set_fontSize(System.Int32)". The
// strings are built at compile time, so the compiler cannot notice a misspelt one.
#define ORVAN_GUISTYLE_PROPERTY(type, name, csType)                                                                     \
    type GUIStyle::get_##name() const                                                                                   \
    {                                                                                                                   \
        static InternalCall<type(const GUIStyle*)> ic{"OrvanEngine.GUIStyle::get_" #name "()"};                         \
        return ic(this);                                                                                                \
    }                                                                                                                   \
    void GUIStyle::set_##name(type value)                                                                               \
    {                                                                                                                   \
        static InternalCall<void(GUIStyle*, type)> ic{"OrvanEngine.GUIStyle::set_" #name "(" csType ")"};               \
        ic(this, value);                                                                                                \
    }
// The C++ type and the quoted one may differ: clipping and fontStyle cross as int32_t while their
// call strings name engine enums.
ORVAN_GUISTYLE_PROPERTY(TextAnchor, alignment, "OrvanEngine.TextAnchor")
ORVAN_GUISTYLE_PROPERTY(ImagePosition, imagePosition, "OrvanEngine.ImagePosition")
ORVAN_GUISTYLE_PROPERTY(bool, wordWrap, "System.Boolean")
ORVAN_GUISTYLE_PROPERTY(int32_t, clipping, "OrvanEngine.TextClipping")
ORVAN_GUISTYLE_PROPERTY(float, fixedWidth, "System.Single")
ORVAN_GUISTYLE_PROPERTY(float, fixedHeight, "System.Single")
ORVAN_GUISTYLE_PROPERTY(bool, stretchWidth, "System.Boolean")
ORVAN_GUISTYLE_PROPERTY(bool, stretchHeight, "System.Boolean")
ORVAN_GUISTYLE_PROPERTY(int32_t, fontSize, "System.Int32")
ORVAN_GUISTYLE_PROPERTY(int32_t, fontStyle, "OrvanEngine.FontStyle")
ORVAN_GUISTYLE_PROPERTY(bool, richText, "System.Boolean")
#undef ORVAN_GUISTYLE_PROPERTY

Vector2 GUIStyle::get_contentOffset() const
{
    static InternalCall<void(const GUIStyle*, Vector2*)> ic{"OrvanEngine.GUIStyle::INTERNAL_get_contentOffset(OrvanEngine.Vector2&)"};
    Vector2 v{0, 0};
    ic(this, &v);
    return v;
}

void GUIStyle::set_contentOffset(Vector2 value)
{
    static InternalCall<void(GUIStyle*, const Vector2*)> ic{"OrvanEngine.GUIStyle::INTERNAL_set_contentOffset(OrvanEngine.Vector2&)"};
    ic(this, &value);
}

// The engine's name for this property is Internal_clipOffset, so the call strings here do not
// follow the method names.
Vector2 GUIStyle::get_clipOffset() const
{
    static InternalCall<void(const GUIStyle*, Vector2*)> ic{"OrvanEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(OrvanEngine.Vector2&)"};
    Vector2 v{0, 0};
    ic(this, &v);
    return v;
}

void GUIStyle::set_clipOffset(Vector2 value)
{
    static InternalCall<void(GUIStyle*, const Vector2*)> ic{"OrvanEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(OrvanEngine.Vector2&)"};
    ic(this, &value);
}

Ref<Font> GUIStyle::get_font() const
{
    static InternalCall<Ref<ScriptObject>(const GUIStyle*)> ic{"OrvanEngine.GUIStyle::GetFontInternal()"};
    return ic(this).As<Font>();
}

void GUIStyle::set_font(const Ref<Font>& value)
{
    static InternalCall<void(GUIStyle*, Font*)> ic{"OrvanEngine.GUIStyle::SetFontInternal(OrvanEngine.Font)"};
    ic(this, value.Get());
}

// A height of 12.5 becomes 12 and 13.5 becomes 14. nearbyint follows the current rounding mode, so
// this holds for the default one.
float GUIStyle::get_lineHeight() const
{
    static InternalCall<float(const GUIStyle*)> ic{"OrvanEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)"};
    // Whole pixels: halves go to the even neighbour.
    return std::nearbyint(ic(this));
}

void GUIStyle::Draw(Rect position, const Ref<GUIContent>& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    static InternalCall<void(GUIStyle*, const Rect*, const GUIContent*, int32_t)> ic{"OrvanEngine.GUIStyle::Internal_Draw(OrvanEngine.GUIContent,OrvanEngine.Internal_DrawArguments&)"};
    // Packs the four states into one integer, a bit each: a hovered control that is on gives 1 + 4
    // = 5. The engine unpacks the same bits, so the values must not be renumbered on this side
    // alone.
    const int32_t flags = (isHover ? 1 : 0) | (isActive ? 2 : 0) | (on ? 4 : 0) | (hasKeyboardFocus ? 8 : 0);
    ic(this, &position, content.Get(), flags);
}

// Sends the control's ID in place of hover, active and focus flags, leaving those states for the
// engine to settle.
void GUIStyle::Draw(Rect position, const Ref<GUIContent>& content, int32_t controlID, bool on)
{
    static InternalCall<void(GUIStyle*, const Rect*, const GUIContent*, int32_t, bool)> ic{"OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,OrvanEngine.Rect&,OrvanEngine.GUIContent,System.Int32,System.Boolean)"};
    ic(this, &position, content.Get(), controlID, on);
}

float GUIStyle::Internal_GetCursorFlashOffset()
{
    static InternalCall<float()> ic{"OrvanEngine.GUIStyle::Internal_GetCursorFlashOffset()"};
    return ic();
}

// Yields the skin's cursor colour in the first half of each flash period and a transparent colour
// in the second. With a period of 1 and t = 3.2 the remainder is 0.2 and the cursor shows; at t =
// 3.7 it is 0.7 and the cursor is hidden. Raises when the skin, its settings or the current event
// is missing.
Color GUIStyle::CursorColour()
{
    const Ref<GUISkin>& skin = GUI::get_skin();
    if (!skin || !skin->settings || !Event::get_current())
        RaiseNullException("The cursor's colour needs a skin and a current event.");
    const GUISettings& settings = *skin->settings;
    const float period = settings.get_cursorFlashSpeed();
    // The offset sets the phase: when the clock equals it, t is 0 and the cursor is in its visible
    // half.
    const float t = Time::get_realtimeSinceStartup() - Internal_GetCursorFlashOffset();
    // What the settings call a speed is used as the length of a full cycle. Zero means a steady
    // cursor, and testing it first keeps it out of fmod and the division.
    if (period == 0.0f || std::fmod(t, period) / period < 0.5f)
        return settings.cursorColor;
    return Color(0, 0, 0, 0);
}

void GUIStyle::DrawCursor(Rect position, const Ref<GUIContent>& content, int32_t, int32_t character)
{
    static InternalCall<void(GUIStyle*, const Rect*, const GUIContent*, int32_t, const Color*)> ic{"OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,OrvanEngine.Rect&,OrvanEngine.GUIContent,System.Int32,OrvanEngine.Color&)"};
    const Ref<Event>& e = Event::get_current();
    // Drawing belongs to the repaint event, so other events return quietly, and so does a missing
    // event. The test also comes before CursorColour, which would raise without a current event.
    if (!e || e->get_type() != EventType::Repaint)
        return;
    const Color colour = CursorColour();
    ic(this, &position, content.Get(), character, &colour);
}

void GUIStyle::DrawWithTextSelection(Rect position, const Ref<GUIContent>& content, int32_t controlID, int32_t firstSelected, int32_t lastSelected,
                                     bool drawAsComposition)
{
    static InternalCall<void(GUIStyle*, const Rect*, const GUIContent*, int32_t, int32_t, int32_t, bool, const Color*, const Color*)> ic{"OrvanEngine.GUIStyle::Internal_DrawWithTextSelection(OrvanEngine.GUIContent,OrvanEngine.Internal_DrawWithTextSelectionArguments&)"};
    // Must stay ahead of the next line: CursorColour raises when the skin or its settings are
    // missing, and the selection colour is then read without another check. Unlike DrawCursor,
    // this method does not test for a repaint, so that is up to the caller.
    const Color cursor = CursorColour();
    const Color selection = GUI::get_skin()->settings->selectionColor;
    ic(this, &position, content.Get(), controlID, firstSelected, lastSelected, drawAsComposition, &cursor, &selection);
}

Vector2 GUIStyle::CalcSize(const Ref<GUIContent>& content) const
{
    static InternalCall<void(const GUIStyle*, const GUIContent*, Vector2*)> ic{"OrvanEngine.GUIStyle::Internal_CalcSize(System.IntPtr,OrvanEngine.GUIContent,OrvanEngine.Vector2&)"};
    Vector2 v{0, 0};
    ic(this, content.Get(), &v);
    return v;
}

Vector2 GUIStyle::CalcSizeWithConstraints(const Ref<GUIContent>& content, Vector2 constraints) const
{
    static InternalCall<void(const GUIStyle*, const GUIContent*, const Vector2*, Vector2*)> ic{"OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,OrvanEngine.GUIContent,OrvanEngine.Vector2&,OrvanEngine.Vector2&)"};
    Vector2 v{0, 0};
    ic(this, content.Get(), &constraints, &v);
    return v;
}

float GUIStyle::CalcHeight(const Ref<GUIContent>& content, float width) const
{
    static InternalCall<float(const GUIStyle*, const GUIContent*, float)> ic{"OrvanEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,OrvanEngine.GUIContent,System.Single)"};
    return ic(this, content.Get(), width);
}

// The engine writes straight into the caller's two variables; nothing is preset here.
void GUIStyle::CalcMinMaxWidth(const Ref<GUIContent>& content, float& minWidth, float& maxWidth) const
{
    static InternalCall<void(const GUIStyle*, const GUIContent*, float*, float*)> ic{"OrvanEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,OrvanEngine.GUIContent,System.Single&,System.Single&)"};
    ic(this, content.Get(), &minWidth, &maxWidth);
}

// Turns a string index into a pixel position; GetCursorStringIndex goes the other way. Use the
// same rectangle and content for both, or the results will not correspond.
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, const Ref<GUIContent>& content, int32_t cursorStringIndex) const
{
    static InternalCall<void(const GUIStyle*, const Rect*, const GUIContent*, int32_t, Vector2*)> ic{"OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,OrvanEngine.Rect&,OrvanEngine.GUIContent,System.Int32,OrvanEngine.Vector2&)"};
    Vector2 v{0, 0};
    ic(this, &position, content.Get(), cursorStringIndex, &v);
    return v;
}

int32_t GUIStyle::GetCursorStringIndex(Rect position, const Ref<GUIContent>& content, Vector2 cursorPixelPosition) const
{
    static InternalCall<int32_t(const GUIStyle*, const Rect*, const GUIContent*, const Vector2*)> ic{"OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,OrvanEngine.Rect&,OrvanEngine.GUIContent,OrvanEngine.Vector2&)"};
    return ic(this, &position, content.Get(), &cursorPixelPosition);
}

// Treats each axis on its own: a non-zero fixed size wins and is returned unrounded, otherwise
// padding is added and the sum rounded up so that the content is not cut short. Content of 50.2 by
// 13 with padding totals of 8 and 4 gives 59 by 17; with a fixed width of 120 it gives 120 by 17.
Vector2 GUIStyle::CalcScreenSize(Vector2 contentSize) const
{
    const Offsets pad = paddingValues();
    const float w = get_fixedWidth(), h = get_fixedHeight();
    return Vector2(w != 0.0f ? w : std::ceil(contentSize.x + static_cast<float>(pad.horizontal())),
                   h != 0.0f ? h : std::ceil(contentSize.y + static_cast<float>(pad.vertical())));
}

// Made on first use, since constructing a style calls into the engine. The one instance is shared,
// so a change made through it shows for every user of the style.
const Ref<GUIStyle>& GUIStyle::NoneStyle()
{
    static auto* none = new Ref<GUIStyle>();
    if (!*none)
        *none = New<GUIStyle>();
    return *none;
}

void GUIStyle::SetDefaultFont(const Ref<Font>& font)
{
    static InternalCall<void(Font*)> ic{"OrvanEngine.GUIStyle::SetDefaultFont(OrvanEngine.Font)"};
    ic(font.Get());
}

float GUISettings::Internal_GetCursorFlashSpeed()
{
    static InternalCall<float()> ic{"OrvanEngine.GUISettings::Internal_GetCursorFlashSpeed()"};
    return ic();
}

// ---- skins

const char* const GUISkin::kStandardNames[GUISkin::kStandardCount] = {
    "box", "label", "textfield", "textarea", "button", "toggle", "window", "horizontalslider", "horizontalsliderthumb",
    "verticalslider", "verticalsliderthumb", "horizontalscrollbar", "horizontalscrollbarthumb", "horizontalscrollbarleftbutton",
    "horizontalscrollbarrightbutton", "verticalscrollbar", "verticalscrollbarthumb", "verticalscrollbarupbutton",
    "verticalscrollbardownbutton", "scrollview"};

// Gives each standard slot its own style, named from the entry at the same index of
// kStandardNames, so the order of that table decides which slot answers to which name.
GUISkin::GUISkin() : settings(New<GUISettings>())
{
    for (int i = 0; i < kStandardCount; ++i)
    {
        m_Standard[i] = New<GUIStyle>();
        m_Standard[i]->set_name(kStandardNames[i]);
    }
}

void GUISkin::BuildStyleCache()
{
    // Rebuilt from nothing, so names that have since gone do not linger.
    m_Styles.clear();
    for (const Ref<GUIStyle>& s : m_Standard)
        if (s)
            m_Styles[GUILowerStyleName(s->get_name()->ToUTF8())] = s;
    // A custom style named like a standard one (in any case) replaces it.
    for (const Ref<GUIStyle>& s : customStyles)
        if (s)
            m_Styles[GUILowerStyleName(s->get_name()->ToUTF8())] = s;
    // FindStyle compares this count to decide whether to rebuild. Null entries are left out of the
    // map but still counted, so they do not cause a rebuild on each lookup.
    m_CachedCustom = customStyles.size();
}

// Only a change in the number of custom styles triggers a rebuild here; renaming a style or
// replacing one in place leaves the count equal and the cached entries in use. A name that is not
// found gives a null reference and no warning.
Ref<GUIStyle> GUISkin::FindStyle(std::string_view name)
{
    if (m_CachedCustom != customStyles.size())
        BuildStyleCache();
    auto it = m_Styles.find(GUILowerStyleName(name));
    return it == m_Styles.end() ? Ref<GUIStyle>() : it->second;
}

// Falls back to the error style with a logged warning, so the caller can draw with the result
// without a null test. Use FindStyle to probe for a style that may be absent.
Ref<GUIStyle> GUISkin::GetStyle(std::string_view name)
{
    if (Ref<GUIStyle> s = FindStyle(name))
        return s;
    Debug::LogWarning(String::New("Unable to find style '" + std::string(name) + "' in the skin"));
    return error();
}

// One style shared by all skins, set up on the first miss. Its opaque red text makes a wrong style
// name visible on screen.
Ref<GUIStyle> GUISkin::error()
{
    static auto* e = new Ref<GUIStyle>();
    if (!*e)
    {
        *e = New<GUIStyle>();
        (*e)->set_name("StyleNotFoundError");
        (*e)->set_stretchHeight(true);
        (*e)->get_normal()->set_textColor(Color(1, 0, 0, 1));
    }
    return *e;
}

// The slot takes a counted reference, so the skin stays alive until another is activated. The font
// goes to the engine in the same step to keep the default font in line with the current skin; a
// later change of the font field needs another Activate.
void GUISkin::Activate()
{
    GUICurrentSkinSlot() = RefTo(this);
    GUIStyle::SetDefaultFont(font);
}

// Null until a skin has been activated.
Ref<GUISkin> GUISkin::current() { return GUICurrentSkinSlot(); }

void RegisterGUIStyleClasses(ScriptImageBuilder& img)
{
    img.ValueType<TextAnchor>("OrvanEngine", "TextAnchor");
    img.ValueType<ImagePosition>("OrvanEngine", "ImagePosition");
    img.Class<GUIStyleState>("OrvanEngine", "GUIStyleState");
    // CalcSize and CalcHeight are registered by name; the other classes here are registered
    // without methods.
    img.Class<GUIStyle>("OrvanEngine", "GUIStyle").Method("CalcSize", &GUIStyle::CalcSize).Method("CalcHeight", &GUIStyle::CalcHeight);
    img.Class<GUISettings>("OrvanEngine", "GUISettings");
    img.Class<GUISkin>("OrvanEngine", "GUISkin");
}
} // namespace OrvanEngine

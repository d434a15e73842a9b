// The engine side of the GUI script classes: the internal calls of Event, GUI,
// GUIUtility, GUIClip, GUIStyle, GUIStyleState and GUISettings, the three native
// controls (label, button, toggle) and the default skin.
#include "Runtime/IMGUI/IMGUIBindings.h"

#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/IMGUI/GUIDefaultSkin.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Text/Font.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector2.h"

using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

namespace imguibinding
{
// The display is looked up again on every call, so a caller that needs it more than once in one
// operation keeps the reference in a local, as the controls below do.
GUIDisplayState& State() { return GetIMGUIModule().GetCurrentDisplayState(); }

// Keeps the four values as x, y, width and height. A null pointer gives a default GUIRect instead
// of raising, so a missing rectangle does not stop the call.
GUIRect ToGUIRect(const OrvanEngine::Rect* r) { return r ? GUIRect{r->x, r->y, r->width, r->height} : GUIRect{}; }

// A null colour gives whatever GUIColor{} holds by default. The setters below rely on this:
// passing null resets the colour to that default and does not keep the old one.
GUIColor ToGUIColor(const OrvanEngine::Color* c) { return c ? GUIColor{c->r, c->g, c->b, c->a} : GUIColor{}; }

// With a null target nothing is written, so a getter built on this can be called without a place
// for the result.
void FromGUIColor(const GUIColor& c, OrvanEngine::Color* out)
{
    if (out)
        *out = OrvanEngine::Color(c.r, c.g, c.b, c.a);
}

// Yields 0 both for a null wrapper and for a wrapper that has no native object behind it. The rest
// of the bindings read 0 as "no object": the font and background getters skip the lookup for it
// and return null.
InstanceID InstanceIDOf(const ScriptObject* o)
{
    ::Object* native = o ? o->GetCachedNative() : nullptr;
    return native ? native->GetInstanceID() : 0;
}

// The shared content records; each call refills one from the script object.
const GUIContentRecord& Content(const OrvanEngine::GUIContent* content, int which = 0)
{
    // The record outlives the call but not the next call with the same slot: every binding here
    // uses slot 0, so a returned reference has to be used up before Content runs again. The slot
    // must be 0 or 1.
    static GUIContentRecord records[2];
    GUIContentRecord& r = records[which];
    if (!content)
    {
        // Null content is not fatal. It logs a warning and empties the record, so text from the
        // previous control cannot show up in this one and the caller goes on with blank content.
        WarningString("GUIContent is null. Use GUIContent.none.");
        r = GUIContentRecord();
        return r;
    }
    // Copied in place (no temporary), and only when the text differs from the record's.
    const auto fill = [](std::u16string& out, const Ref<OrvanEngine::String>& from) {
        // A null string empties the field. Equal text is left alone, and assign writes into the
        // existing string, which can reuse its buffer when the same labels come through frame
        // after frame.
        if (!from)
            out.clear();
        else if (out != from->Units())
            out.assign(from->Units());
    };
    fill(r.text, content->m_Text);
    fill(r.tooltip, content->m_Tooltip);
    // The image is kept as an instance ID, not as a pointer; a content without an image stores 0.
    r.image = InstanceIDOf(content->m_Image.Get());
    return r;
}

// The way from a script style to its native record. It raises for a null style and also for one
// whose m_Ptr is null, that is before GUIStyle_Init or after GUIStyle_Cleanup. The raise must not
// return, since the line after it dereferences the pointer.
GUIStyleRecord& StyleOf(const OrvanEngine::GUIStyle* style)
{
    GUIStyleRecord* r = style ? static_cast<GUIStyleRecord*>(style->m_Ptr) : nullptr;
    if (!r)
        OrvanEngine::RaiseNullException("GetRef");
    return *r;
}
// The record a setter writes: its stamp is renewed first.
GUIStyleRecord& WrittenStyleOf(const OrvanEngine::GUIStyle* style)
{
    // The record is resolved before the stamp is renewed, so a null style raises with nothing
    // touched. GUIStyle_GetLayoutFacts hands the stamp to script; a setter that wrote through
    // StyleOf instead would change a length while the stamp stayed the same.
    GUIStyleRecord& r = StyleOf(style);
    r.Touch();
    return r;
}

// ---- Event

OrvanEngine::EventType Event_GetType(const OrvanEngine::Event* self)
{
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    // The raw type comes from the event passed in, but the filter uses the current display's
    // state, so the same event can report a different type while another display is current.
    return static_cast<OrvanEngine::EventType>(GetFilteredType(State(), static_cast<int32_t>(self->get_rawType())));
}

// Gives the type as a plain integer; Event_GetTypeForControl below wraps it in the enum for
// script.
int32_t Event_TypeForControl(const OrvanEngine::Event* self, int32_t id)
{
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    GUIDisplayState& s = State();
    // Compares addresses, not contents: only the display's own current event may be judged with
    // the full display state. An event that script holds separately takes the branch below.
    if (&s.Current() != &self->Record())
    {
        // A scratch state stands in for the display, so the real current event is not overwritten.
        // It carries over the event's raw type, the enabled flag and the keyboard control;
        // everything else in it, such as the clip and the rest of the event, stays at its
        // defaults.
        GUIDisplayState copy;
        copy.Current().type = static_cast<int32_t>(self->get_rawType());
        copy.enabled = s.enabled;
        copy.keyboardControl = s.keyboardControl;
        return GetTypeForControl(copy, id);
    }
    return GetTypeForControl(s, id);
}

OrvanEngine::EventType Event_GetTypeForControl(const OrvanEngine::Event* self, int32_t id)
{
    return static_cast<OrvanEngine::EventType>(Event_TypeForControl(self, id));
}

// ---- GUI state

void GUI_GetColor(OrvanEngine::Color* c) { FromGUIColor(State().color, c); }
// The three colours are separate fields of the current display's state. They stay in force for the
// controls that follow until script sets them again.
void GUI_SetColor(const OrvanEngine::Color* c) { State().color = ToGUIColor(c); }
void GUI_GetBackgroundColor(OrvanEngine::Color* c) { FromGUIColor(State().backgroundColor, c); }
void GUI_SetBackgroundColor(const OrvanEngine::Color* c) { State().backgroundColor = ToGUIColor(c); }
void GUI_GetContentColor(OrvanEngine::Color* c) { FromGUIColor(State().contentColor, c); }
void GUI_SetContentColor(const OrvanEngine::Color* c) { State().contentColor = ToGUIColor(c); }
bool GUI_GetEnabled() { return State().enabled != 0; }
// The flag is stored as a number in the state, hence the conversion to 1 or 0 here and the
// comparison with 0 in the getter.
void GUI_SetEnabled(bool v) { State().enabled = v ? 1 : 0; }
bool GUI_GetChanged() { return State().changed != 0; }
void GUI_SetChanged(bool v) { State().changed = v ? 1 : 0; }
void GUI_SetTooltip(const OrvanEngine::String*) {}
void GUI_SetNextControlName(const OrvanEngine::String* name) { SetNextControlName(State(), name ? name->ToUTF8() : std::string()); }
void GUI_FocusControl(const OrvanEngine::String* name)
{
    // Focus by name touches two things: the keyboard control, and the window that control lives
    // in. A null name is treated as an empty one.
    GUIDisplayState& s = State();
    const int32_t window = FocusControl(s, name ? name->ToUTF8() : std::string());
    // The window list may not exist for this display, in which case there is no window focus to
    // move. The ID from FocusControl is passed on even when it is -1, which stands for a control
    // outside any window.
    if (s.windows)
        SetFocusedWindowFromControl(*s.windows, window);
}
Ref<OrvanEngine::String> GUI_GetNameOfFocusedControl()
{
    // Starts empty, so when the lookup writes no name script receives an empty string, not null.
    std::string name;
    GetNameOfFocusedControlID(State(), name);
    return OrvanEngine::String::New(name);
}
bool GUI_GetUsePageScrollbars() { return true; }
void GUI_InternalRepaintEditorWindow() {}

// ---- native controls

constexpr int32_t kGUIButtonHint = 2001146706;

// A label does its work in the repaint alone: it takes no control ID and uses no event.
void GUI_DoLabel(const OrvanEngine::Rect* position, const OrvanEngine::GUIContent* content, const OrvanEngine::GUIStyle* style)
{
    GUIDisplayState& s = State();
    // Resolved before the event test, so a null style raises on any event and not just on the
    // repaint. The content is read after the test, so the null-content warning comes once per
    // repaint.
    const GUIStyleRecord& st = StyleOf(style);
    if (s.EventType() != InputEvent::kRepaint)
        return;
    const GUIRect r = ToGUIRect(position);
    const GUIContentRecord& c = Content(content);
    st.Draw(s, r, c, false, false, false, false);
    // The pointer has to be inside the label and inside the visible part of the clip. With a
    // visible area 100 high, a label at y 120 to 140 contains a pointer at y 130 although it is
    // scrolled out of view, and must not show its tooltip. When labels overlap, the one drawn last
    // sets the tooltip.
    if (!c.tooltip.empty() && GUIRectContains(r, s.MousePosition()) && GUIRectContains(s.clip.VisibleRect(), s.MousePosition()))
        s.mouseTooltip = c.tooltip;
}

// The button and the toggle: press takes the pointer, release inside clicks, space clicks the keyboard control.
bool DoNativeButtonLike(GUIDisplayState& s, const GUIRect& r, int32_t id, bool on, const GUIContentRecord& content, const GUIStyleRecord& style)
{
    // The hot control comes from the state shared by the displays, while the keyboard control is
    // read from this display's own state.
    GUISharedState& shared = GetGUISharedState();
    // Worked out once, before the switch: a press needs it to start, and a release needs it to
    // decide between a click and a cancelled press.
    const bool inside = GUIRectContains(r, s.MousePosition());
    bool clicked = false;
    // The type is asked for this one control, so an event meant for another control can come back
    // as a type that none of the cases handle.
    switch (GetTypeForControl(s, id))
    {
    // A press outside is left unused, so that controls declared later can still take it.
    case InputEvent::kMouseDown:
        if (inside)
        {
            shared.hotControl = id;
            s.Use();
        }
        break;
    case InputEvent::kMouseUp:
        // Only the control that took the press answers the release. It gives up the pointer and
        // uses the event wherever the release happens, but clicks only inside. With a button from
        // x 0 to 100, a press at 50 and a release at 150 set hotControl back to 0 and return
        // false.
        if (shared.hotControl == id)
        {
            shared.hotControl = 0;
            s.Use();
            clicked = inside;
        }
        break;
    // While this control holds the pointer it uses up the drags, so they do not reach the controls
    // after it. The hot control stays set, and coming back inside before the release still clicks.
    case InputEvent::kMouseDrag:
        if (shared.hotControl == id)
            s.Use();
        break;
    case InputEvent::kKeyDown:
    {
        // 32 is the space character. The test looks at the character of the key event, not at a
        // key code, so a key event without a character does nothing here. The hot control plays no
        // part in this path.
        const uint16_t character = s.Current().character;
        if (character == 32 && id == s.keyboardControl)
        {
            s.Use();
            clicked = true;
        }
        break;
    }
    // The control's ID goes along, so the style can choose its look from the hot and the keyboard
    // control. A repaint does not click.
    case InputEvent::kRepaint: style.DrawForControl(s, r, content, id, on); break;
    default: break;
    }
    // The flag is only raised here, not cleared. Script that wants to know about one control sets
    // it to false first and reads it afterwards.
    if (clicked)
        s.changed = 1;
    return clicked;
}

// Returns true for the one event that completes the click, and false for the press, the drags and
// the repaint.
bool GUI_DoButton(const OrvanEngine::Rect* position, const OrvanEngine::GUIContent* content, const OrvanEngine::GUIStyle* style)
{
    GUIDisplayState& s = State();
    const GUIStyleRecord& st = StyleOf(style);
    const GUIRect r = ToGUIRect(position);
    // The ID is taken on every event, whatever its type. Taking it on some events only would shift
    // the IDs of the controls after it between passes, and a held button would lose its press.
    const int32_t id = GetControlID(s, kGUIButtonHint, kFocusNative, &r);
    return DoNativeButtonLike(s, r, id, false, Content(content), st);
}

// Unlike the button, the toggle is given its control ID by the caller and reserves none itself.
bool GUI_DoToggle(const OrvanEngine::Rect* position, int32_t id, bool value, const OrvanEngine::GUIContent* content, const OrvanEngine::GUIStyle* style)
{
    GUIDisplayState& s = State();
    const GUIStyleRecord& st = StyleOf(style);
    // Returns the value after the event: a click turns true into false and false into true, any
    // other event returns the value unchanged. Nothing is stored natively, so the caller must keep
    // the result and pass it in next time; the repaint draws the value it is given.
    return DoNativeButtonLike(s, ToGUIRect(position), id, value, Content(content), st) ? !value : value;
}

// ---- GUIUtility

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focus) { return GetControlID(State(), hint, focus); }
// The rectangle is converted into a local whose address is passed on, so a null script rectangle
// reaches GetControlID as a default rectangle and not as a null pointer.
int32_t GUIUtility_GetControlIDRect(int32_t hint, int32_t focus, const OrvanEngine::Rect* r)
{
    const GUIRect g = ToGUIRect(r);
    return GetControlID(State(), hint, focus, &g);
}
// The hot control is one value for all displays; the keyboard control two functions below belongs
// to the current display. Setting one leaves the other as it is.
int32_t GUIUtility_GetHotControl() { return GetGUISharedState().hotControl; }
void GUIUtility_SetHotControl(int32_t v) { GetGUISharedState().hotControl = v; }
int32_t GUIUtility_GetKeyboardControl() { return State().keyboardControl; }
void GUIUtility_SetKeyboardControl(int32_t v) { State().keyboardControl = v; }
bool GUIUtility_GetMouseUsed() { return State().mouseUsed; }
void GUIUtility_SetMouseUsed(bool v) { State().mouseUsed = v; }
void GUIUtility_SetTextFieldInput(bool) {}
float GUIUtility_GetPixelsPerPoint() { return State().pixelsPerPoint; }
void GUIUtility_ExitGUI() {}
// The argument is ignored: the same default skin is returned for every value.
Ref<ScriptObject> GUIUtility_GetDefaultSkin(int32_t) { return GetDefaultGUISkin(); }

// ---- GUIClip

void GUIClip_Push(const OrvanEngine::Rect* r, const OrvanEngine::Vector2* scroll, const OrvanEngine::Vector2* render, bool reset)
{
    GUIDisplayState& s = State();
    // The clip stack works on the event itself, so the type the display currently reports is first
    // written into that event. The pop and the matrix setter do the same, and all three have to
    // stay alike.
    s.Current().type = s.EventType();
    // A null scroll or render offset counts as (0, 0). The event is passed along with the
    // rectangle because a new clip changes the space its mouse position is measured in.
    s.clip.Push(s.Current(), ToGUIRect(r), scroll ? Vector2f(scroll->x, scroll->y) : Vector2f(0, 0), render ? Vector2f(render->x, render->y) : Vector2f(0, 0),
                reset);
}
// Takes back the innermost push. Pushes and pops have to pair up within one pass, or the controls
// that follow are placed and clipped by the wrong rectangle.
void GUIClip_Pop()
{
    GUIDisplayState& s = State();
    s.Current().type = s.EventType();
    s.clip.Pop(s.Current());
}
void GUIClip_GetVisibleRect(OrvanEngine::Rect* out)
{
    const GUIRect& v = State().clip.VisibleRect();
    if (out)
        *out = OrvanEngine::Rect(v.x, v.y, v.width, v.height);
}
// The point is both input and result: it is read as a position inside the current clip and
// overwritten with the unclipped one. Null is ignored.
void GUIClip_Unclip(OrvanEngine::Vector2* p)
{
    if (!p)
        return;
    const Vector2f u = State().clip.Unclip(Vector2f(p->x, p->y));
    *p = OrvanEngine::Vector2(u.x, u.y);
}

// Copies 16 floats, 64 bytes, as they lie in memory. This holds only while the script matrix and
// the native one keep their elements in the same order; changing either layout would scramble the
// matrix without a compile error.
void GUIClip_GetMatrix(OrvanEngine::Matrix4x4* out)
{
    if (out)
        std::memcpy(out, State().clip.GUIMatrix().m_Data, sizeof(float) * 16);
}
void GUIClip_SetMatrix(const OrvanEngine::Matrix4x4* m)
{
    if (!m)
        return;
    // The script matrix is copied into a native one first, with the same layout condition as in
    // the getter. A null matrix leaves the current one in force.
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, m, sizeof(float) * 16);
    GUIDisplayState& s = State();
    s.Current().type = s.EventType();
    s.clip.SetGUIMatrix(s.Current(), matrix);
}

// ---- GUIStyle

void GUIStyle_Init(OrvanEngine::GUIStyle* self)
{
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    // A second call keeps the existing record and its values. The script style owns the record
    // through the bare m_Ptr, and GUIStyle_Cleanup releases it.
    if (!self->m_Ptr)
        self->m_Ptr = new GUIStyleRecord();
}
void GUIStyle_InitCopy(OrvanEngine::GUIStyle* self, const OrvanEngine::GUIStyle* other)
{
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    // Resolved before the old record is deleted, so a null source raises while the target still
    // has its record.
    const GUIStyleRecord& from = StyleOf(other);
    delete static_cast<GUIStyleRecord*>(self->m_Ptr);
    auto* copy = new GUIStyleRecord(from);
    // The copy brings the source's stamp with it. Renewing it gives the new record a stamp of its
    // own, so facts kept for one style are not taken for the other's.
    copy->Touch();
    self->m_Ptr = copy;
}
// May be called twice, or on a style that was not initialised. Clearing the pointer is what makes
// the second call do nothing, and makes later use of the style raise in StyleOf.
void GUIStyle_Cleanup(OrvanEngine::GUIStyle* self)
{
    if (!self || !self->m_Ptr)
        return;
    delete static_cast<GUIStyleRecord*>(self->m_Ptr);
    self->m_Ptr = nullptr;
}
Ref<OrvanEngine::String> GUIStyle_GetName(const OrvanEngine::GUIStyle* self) { return OrvanEngine::String::New(StyleOf(self).name); }
// A null name is stored as an empty one. Renaming renews the stamp as well, although no length
// changes.
void GUIStyle_SetName(OrvanEngine::GUIStyle* self, const OrvanEngine::String* name) { WrittenStyleOf(self).name = name ? name->ToUTF8() : std::string(); }
void GUIStyle_GetRectOffset(const OrvanEngine::GUIStyle* self, int32_t index, int32_t* out)
{
    const GUIStyleRecord& r = StyleOf(self);
    // Indexes run from 0 to kStyleOffsetCount - 1; kStyleMargin and kStylePadding are two of them.
    // The check comes before the array is touched.
    if (index < 0 || index >= kStyleOffsetCount)
        OrvanEngine::RaiseOutOfRangeException("A style has four offsets.");
    const NativeRectOffset& o = r.offsets[index];
    // The order is left, right, top, bottom, not clockwise. GUIStyle_AssignRectOffset reads its
    // four numbers in the same order.
    out[0] = o.left;
    out[1] = o.right;
    out[2] = o.top;
    out[3] = o.bottom;
}
// Gathers in one internal call what would otherwise take a call for each field, and adds the stamp
// so that the caller can tell when its copy is out of date.
void GUIStyle_GetLayoutFacts(const OrvanEngine::GUIStyle* self, OrvanEngine::GUIStyle::LayoutFacts* out)
{
    const GUIStyleRecord& r = StyleOf(self);
    const auto offsets = [&](int index) {
        const NativeRectOffset& o = r.offsets[index];
        return OrvanEngine::GUIStyle::Offsets{o.left, o.right, o.top, o.bottom};
    };
    out->margin = offsets(kStyleMargin);
    out->padding = offsets(kStylePadding);
    out->fixedWidth = r.fixedWidth;
    out->fixedHeight = r.fixedHeight;
    out->stretchWidth = r.stretchWidth;
    out->stretchHeight = r.stretchHeight;
    out->wordWrap = r.wordWrap;
    out->imagePosition = static_cast<OrvanEngine::ImagePosition>(r.imagePosition);
    out->stamp = r.stamp;
    // This is the font the style resolves to, which need not be the one set on it;
    // GUIStyle_GetFont returns the one set. 0 means that no font was found.
    const TextRenderingPrivate::Font* font = r.CurrentFont();
    out->fontID = font ? font->GetInstanceID() : 0;
    // The scale belongs to the display and not to the style, so it can change while the stamp
    // stays the same. A caller that keeps these facts has to compare both.
    out->pixelsPerPoint = State().pixelsPerPoint;
}
void GUIStyle_AssignRectOffset(OrvanEngine::GUIStyle* self, int32_t index, const int32_t* v)
{
    GUIStyleRecord& r = WrittenStyleOf(self);
    if (index < 0 || index >= kStyleOffsetCount)
        OrvanEngine::RaiseOutOfRangeException("A style has four offsets.");
    // Filled by position, so it depends on NativeRectOffset declaring left, right, top and bottom
    // in that order.
    r.offsets[index] = NativeRectOffset{v[0], v[1], v[2], v[3]};
}
// Lengths from script setters: NaN and infinity would poison every rectangle the style measures.
float GUIFiniteLength(float v) { return std::isfinite(v) ? v : 0.0f; }

// Makes a getter and a setter for one field: name forms the function names, type is what script
// sees, field is the record's member. The casts bridge the two types where they differ. Inside
// decltype, StyleOf is not evaluated, so the setter resolves the style once, through
// WrittenStyleOf, and renews the stamp. Values are stored without a range check.
#define ORVAN_STYLE_FIELD(name, type, field)                                                    \
    type GUIStyle_Get_##name(const OrvanEngine::GUIStyle* self) { return static_cast<type>(StyleOf(self).field); } \
    void GUIStyle_Set_##name(OrvanEngine::GUIStyle* self, type v) { WrittenStyleOf(self).field = static_cast<decltype(StyleOf(self).field)>(v); }
// The first line becomes GUIStyle_Get_alignment and GUIStyle_Set_alignment. The same nine names
// appear again in the registration list further down, and a field added here has to be added
// there. Float fields are written out by hand instead, because their setters filter the value.
ORVAN_STYLE_FIELD(alignment, OrvanEngine::TextAnchor, alignment)
ORVAN_STYLE_FIELD(imagePosition, OrvanEngine::ImagePosition, imagePosition)
ORVAN_STYLE_FIELD(wordWrap, bool, wordWrap)
ORVAN_STYLE_FIELD(clipping, int32_t, clipping)
ORVAN_STYLE_FIELD(stretchWidth, bool, stretchWidth)
ORVAN_STYLE_FIELD(stretchHeight, bool, stretchHeight)
ORVAN_STYLE_FIELD(fontStyle, int32_t, fontStyle)
ORVAN_STYLE_FIELD(richText, bool, richText)
ORVAN_STYLE_FIELD(fontSize, int32_t, fontSize)
#undef ORVAN_STYLE_FIELD
float GUIStyle_GetFixedWidth(const OrvanEngine::GUIStyle* self) { return StyleOf(self).fixedWidth; }
// The stamp is renewed even when the value was not finite and 0 is stored in its place.
void GUIStyle_SetFixedWidth(OrvanEngine::GUIStyle* self, float v) { WrittenStyleOf(self).fixedWidth = GUIFiniteLength(v); }
float GUIStyle_GetFixedHeight(const OrvanEngine::GUIStyle* self) { return StyleOf(self).fixedHeight; }
void GUIStyle_SetFixedHeight(OrvanEngine::GUIStyle* self, float v) { WrittenStyleOf(self).fixedHeight = GUIFiniteLength(v); }
void GUIStyle_GetContentOffset(const OrvanEngine::GUIStyle* self, OrvanEngine::Vector2* out)
{
    const Vector2f v = StyleOf(self).contentOffset;
    *out = OrvanEngine::Vector2(v.x, v.y);
}
void GUIStyle_SetContentOffset(OrvanEngine::GUIStyle* self, const OrvanEngine::Vector2* v)
{
    // The two components are filtered separately: (NaN, 5) is stored as (0, 5).
    WrittenStyleOf(self).contentOffset = Vector2f(GUIFiniteLength(v->x), GUIFiniteLength(v->y));
}
void GUIStyle_GetClipOffset(const OrvanEngine::GUIStyle* self, OrvanEngine::Vector2* out)
{
    const Vector2f v = StyleOf(self).clipOffset;
    *out = OrvanEngine::Vector2(v.x, v.y);
}
void GUIStyle_SetClipOffset(OrvanEngine::GUIStyle* self, const OrvanEngine::Vector2* v)
{
    WrittenStyleOf(self).clipOffset = Vector2f(GUIFiniteLength(v->x), GUIFiniteLength(v->y));
}
float GUIStyle_GetLineHeight(const OrvanEngine::GUIStyle* self) { return StyleOf(self).GetLineHeight(); }
// The style keeps the font's instance ID, not a reference to it. Null stores 0, which clears the
// font.
void GUIStyle_SetFont(OrvanEngine::GUIStyle* self, OrvanEngine::Font* font) { WrittenStyleOf(self).font = InstanceIDOf(font); }
Ref<ScriptObject> GUIStyle_GetFont(const OrvanEngine::GUIStyle* self)
{
    // The ID is resolved at each call. Script gets null both when no font was set and when the ID
    // no longer leads to an object.
    const InstanceID id = StyleOf(self).font;
    ::Object* o = id ? ResolveInstanceID(id) : nullptr;
    return o ? GetScriptingObjectFor(o) : Ref<ScriptObject>();
}
void GUIStyle_SetDefaultFont(OrvanEngine::Font* font) { SetGUIStyleDefaultFont(InstanceIDOf(font)); }

void GUIStyle_Draw(OrvanEngine::GUIStyle* self, const OrvanEngine::Rect* r, const OrvanEngine::GUIContent* content, int32_t flags)
{
    const GUIStyleRecord& st = StyleOf(self);
    GUIDisplayState& s = State();
    if (s.EventType() != InputEvent::kRepaint)
        return;
    // The lowest four bits become the four state flags in order: flags 5 is 1 + 4 and gives true,
    // false, true, false. Higher bits are ignored.
    st.Draw(s, ToGUIRect(r), Content(content), (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0);
}
// Differs from GUIStyle_Draw in who decides the look: there the caller passes the state flags,
// here the style works them out from the control's ID, and only the on state is given.
void GUIStyle_Draw2(OrvanEngine::GUIStyle* self, const OrvanEngine::Rect* r, const OrvanEngine::GUIContent* content, int32_t id, bool on)
{
    const GUIStyleRecord& st = StyleOf(self);
    GUIDisplayState& s = State();
    if (s.EventType() != InputEvent::kRepaint)
        return;
    st.DrawForControl(s, ToGUIRect(r), Content(content), id, on);
}
void GUIStyle_DrawCursor(OrvanEngine::GUIStyle* self, const OrvanEngine::Rect* r, const OrvanEngine::GUIContent* content, int32_t index,
                         const OrvanEngine::Color* colour)
{
    const GUIStyleRecord& st = StyleOf(self);
    GUIDisplayState& s = State();
    // Outside the repaint the call does nothing, but a null style has raised by then.
    if (s.EventType() == InputEvent::kRepaint)
        st.DrawCursor(s, ToGUIRect(r), Content(content), index, ToGUIColor(colour));
}
// The time of the display's last press, release or key: the cursor's blink starts there.
float GUIStyle_GetCursorFlashOffset() { return GetIMGUIModule().GetLastInputTime(GetIMGUIModule().GetCurrentDisplayIndex()); }
int32_t GUIStyle_GetNumCharactersThatFitWithinWidth(const OrvanEngine::GUIStyle* self, const OrvanEngine::String* text, float width)
{
    // Null text is measured as an empty string.
    return StyleOf(self).GetNumCharactersThatFitWithinWidth(text ? text->Units() : std::u16string(), width);
}
void GUIStyle_DrawWithTextSelection(OrvanEngine::GUIStyle* self, const OrvanEngine::Rect* r, const OrvanEngine::GUIContent* content, int32_t id,
                                    int32_t first, int32_t last, bool composition, const OrvanEngine::Color* cursor, const OrvanEngine::Color* selection)
{
    const GUIStyleRecord& st = StyleOf(self);
    GUIDisplayState& s = State();
    if (s.EventType() != InputEvent::kRepaint)
        return;
    const GUIRect g = ToGUIRect(r);
    const GUISharedState& shared = GetGUISharedState();
    // A control that holds the pointer keeps the others from lighting up. If control 7 is being
    // dragged over field 9, hotControl is 7 and field 9 shows no hover; with no hot control, or
    // with 9 itself hot, it does.
    const bool hover = GUIRectContains(g, s.MousePosition()) && (shared.hotControl == 0 || shared.hotControl == id);
    // Being the keyboard control is not enough: the display must also allow keyboard focus at this
    // moment, otherwise the text is drawn unfocused.
    const bool focus = id == s.keyboardControl && s.keyboardFocusAllowed;
    st.DrawWithTextSelection(s, g, Content(content), hover, shared.hotControl == id, false, focus, composition, first, last, ToGUIColor(cursor),
                             ToGUIColor(selection));
}
// The measuring calls from here on have no repaint test, unlike the drawing calls above, because
// sizes are needed in the layout pass before anything is drawn.
void GUIStyle_CalcSize(const OrvanEngine::GUIStyle* self, const OrvanEngine::GUIContent* content, OrvanEngine::Vector2* out)
{
    const Vector2f v = StyleOf(self).CalcSize(State(), Content(content));
    *out = OrvanEngine::Vector2(v.x, v.y);
}
void GUIStyle_CalcSizeWithConstraints(const OrvanEngine::GUIStyle* self, const OrvanEngine::GUIContent* content, const OrvanEngine::Vector2* c,
                                      OrvanEngine::Vector2* out)
{
    const Vector2f v = StyleOf(self).CalcSizeWithConstraints(State(), Content(content), Vector2f(c->x, c->y));
    *out = OrvanEngine::Vector2(v.x, v.y);
}
float GUIStyle_CalcHeight(const OrvanEngine::GUIStyle* self, const OrvanEngine::GUIContent* content, float width)
{
    return StyleOf(self).CalcHeight(State(), Content(content), width);
}
void GUIStyle_CalcMinMaxWidth(const OrvanEngine::GUIStyle* self, const OrvanEngine::GUIContent* content, float* mn, float* mx)
{
    // Both results are written through the references by the one call: mn receives the minimum
    // width, mx the maximum.
    StyleOf(self).CalcMinMaxWidth(State(), Content(content), *mn, *mx);
}
// Turns a character index into a position for the cursor; GUIStyle_GetCursorStringIndex goes the
// other way. Both need the same rectangle, content and style, or the cursor will not land where
// the click was.
void GUIStyle_GetCursorPixelPosition(const OrvanEngine::GUIStyle* self, const OrvanEngine::Rect* r, const OrvanEngine::GUIContent* content, int32_t index,
                                     OrvanEngine::Vector2* out)
{
    const Vector2f v = StyleOf(self).GetCursorPixelPosition(State(), ToGUIRect(r), Content(content), index);
    *out = OrvanEngine::Vector2(v.x, v.y);
}
int32_t GUIStyle_GetCursorStringIndex(const OrvanEngine::GUIStyle* self, const OrvanEngine::Rect* r, const OrvanEngine::GUIContent* content,
                                      const OrvanEngine::Vector2* p)
{
    return StyleOf(self).GetCursorStringIndex(State(), ToGUIRect(r), Content(content), Vector2f(p->x, p->y));
}

// ---- GUIStyleState (a view into its style's record)

GUIStyleStateRecord& StateOf(const OrvanEngine::GUIStyle* style, int32_t index)
{
    // The state lives inside the style's record, so the reference is good only until that style is
    // cleaned up or copied over. It is fetched through StyleOf: writing a text colour or
    // background does not renew the stamp, and neither value is among the layout facts.
    GUIStyleRecord& r = StyleOf(style);
    if (index < 0 || index >= kStyleStateCount)
        OrvanEngine::RaiseOutOfRangeException("A style has eight states.");
    return r.states[index];
}
void GUIStyleState_GetTextColor(const OrvanEngine::GUIStyle* style, int32_t index, OrvanEngine::Color* out)
{
    FromGUIColor(StateOf(style, index).textColor, out);
}
// Copies another state's background and text colour into this style's state.
void GUIStyle_AssignStyleState(OrvanEngine::GUIStyle* self, int32_t index, const OrvanEngine::Color* textColor, OrvanEngine::Texture2D* background)
{
    // Looked up once for both writes, so a bad index raises before either value changes. A null
    // background stores 0, which means none.
    GUIStyleStateRecord& state = StateOf(self, index);
    state.textColor = ToGUIColor(textColor);
    state.background = InstanceIDOf(background);
}
// A null colour puts GUIColor's default into the state.
void GUIStyleState_SetTextColor(OrvanEngine::GUIStyle* style, int32_t index, const OrvanEngine::Color* c) { StateOf(style, index).textColor = ToGUIColor(c); }
void GUIStyleState_SetBackground(OrvanEngine::GUIStyle* style, int32_t index, OrvanEngine::Texture2D* texture)
{
    StateOf(style, index).background = InstanceIDOf(texture);
}
Ref<ScriptObject> GUIStyleState_GetBackground(const OrvanEngine::GUIStyle* style, int32_t index)
{
    // Works like GUIStyle_GetFont: the texture is held by instance ID, and an ID of 0 or one that
    // no longer resolves gives null.
    const InstanceID id = StateOf(style, index).background;
    ::Object* o = id ? ResolveInstanceID(id) : nullptr;
    return o ? GetScriptingObjectFor(o) : Ref<ScriptObject>();
}

float GUISettings_GetCursorFlashSpeed() { return 2.0f; }
} // namespace imguibinding

// Binds each script method to its function by a string of the form namespace, class, two colons
// and method. The compiler cannot check these strings or match the signatures with the script
// side, so renaming a method or changing its parameters has to be done on both sides together.
void RegisterIMGUIBindings()
{
    using OrvanEngine::RegisterInternalCall;
    using namespace imguibinding;
    RegisterInternalCall("OrvanEngine.Event::get_type", &Event_GetType);
    RegisterInternalCall("OrvanEngine.Event::GetTypeForControl", &Event_GetTypeForControl);

    // Structs such as Color, Rect and Vector2 cross the boundary by pointer, and getters fill the
    // caller's copy; booleans, integers and floats are passed and returned directly.
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_get_color", &GUI_GetColor);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_set_color", &GUI_SetColor);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_get_backgroundColor", &GUI_GetBackgroundColor);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_set_backgroundColor", &GUI_SetBackgroundColor);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_get_contentColor", &GUI_GetContentColor);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_set_contentColor", &GUI_SetContentColor);
    RegisterInternalCall("OrvanEngine.GUI::get_enabled", &GUI_GetEnabled);
    RegisterInternalCall("OrvanEngine.GUI::set_enabled", &GUI_SetEnabled);
    RegisterInternalCall("OrvanEngine.GUI::get_changed", &GUI_GetChanged);
    RegisterInternalCall("OrvanEngine.GUI::set_changed", &GUI_SetChanged);
    RegisterInternalCall("OrvanEngine.GUI::Internal_SetTooltip", &GUI_SetTooltip);
    RegisterInternalCall("OrvanEngine.GUI::SetNextControlName", &GUI_SetNextControlName);
    RegisterInternalCall("OrvanEngine.GUI::FocusControl", &GUI_FocusControl);
    RegisterInternalCall("OrvanEngine.GUI::GetNameOfFocusedControl", &GUI_GetNameOfFocusedControl);
    RegisterInternalCall("OrvanEngine.GUI::get_usePageScrollbars", &GUI_GetUsePageScrollbars);
    RegisterInternalCall("OrvanEngine.GUI::InternalRepaintEditorWindow", &GUI_InternalRepaintEditorWindow);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_CALL_DoLabel", &GUI_DoLabel);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_CALL_DoButton", &GUI_DoButton);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_CALL_DoToggle", &GUI_DoToggle);

    RegisterInternalCall("OrvanEngine.GUIUtility::GetControlID", &GUIUtility_GetControlID);
    // The variant with a rectangle has its own script name, since the strings carry no parameter
    // types to tell two overloads apart.
    RegisterInternalCall("OrvanEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2", &GUIUtility_GetControlIDRect);
    RegisterInternalCall("OrvanEngine.GUIUtility::Internal_GetHotControl", &GUIUtility_GetHotControl);
    RegisterInternalCall("OrvanEngine.GUIUtility::Internal_SetHotControl", &GUIUtility_SetHotControl);
    RegisterInternalCall("OrvanEngine.GUIUtility::get_keyboardControl", &GUIUtility_GetKeyboardControl);
    RegisterInternalCall("OrvanEngine.GUIUtility::set_keyboardControl", &GUIUtility_SetKeyboardControl);
    RegisterInternalCall("OrvanEngine.GUIUtility::get_mouseUsed", &GUIUtility_GetMouseUsed);
    RegisterInternalCall("OrvanEngine.GUIUtility::set_mouseUsed", &GUIUtility_SetMouseUsed);
    RegisterInternalCall("OrvanEngine.GUIUtility::set_textFieldInput", &GUIUtility_SetTextFieldInput);
    RegisterInternalCall("OrvanEngine.GUIUtility::Internal_GetPixelsPerPoint", &GUIUtility_GetPixelsPerPoint);
    RegisterInternalCall("OrvanEngine.GUIUtility::Internal_ExitGUI", &GUIUtility_ExitGUI);
    RegisterInternalCall("OrvanEngine.GUIUtility::Internal_GetDefaultSkin", &GUIUtility_GetDefaultSkin);

    RegisterInternalCall("OrvanEngine.GUIClip::INTERNAL_CALL_Push", &GUIClip_Push);
    RegisterInternalCall("OrvanEngine.GUIClip::Pop", &GUIClip_Pop);
    RegisterInternalCall("OrvanEngine.GUIClip::INTERNAL_get_visibleRect", &GUIClip_GetVisibleRect);
    RegisterInternalCall("OrvanEngine.GUIClip::INTERNAL_CALL_Unclip", &GUIClip_Unclip);
    RegisterInternalCall("OrvanEngine.GUIClip::INTERNAL_CALL_GetMatrix", &GUIClip_GetMatrix);
    RegisterInternalCall("OrvanEngine.GUIClip::INTERNAL_CALL_SetMatrix", &GUIClip_SetMatrix);

    RegisterInternalCall("OrvanEngine.GUIStyle::Init", &GUIStyle_Init);
    RegisterInternalCall("OrvanEngine.GUIStyle::InitCopy", &GUIStyle_InitCopy);
    RegisterInternalCall("OrvanEngine.GUIStyle::Cleanup", &GUIStyle_Cleanup);
    RegisterInternalCall("OrvanEngine.GUIStyle::get_name", &GUIStyle_GetName);
    RegisterInternalCall("OrvanEngine.GUIStyle::set_name", &GUIStyle_SetName);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr", &GUIStyle_GetRectOffset);
    RegisterInternalCall("OrvanEngine.GUIStyle::AssignRectOffset", &GUIStyle_AssignRectOffset);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_CALL_GetLayoutFacts", &GUIStyle_GetLayoutFacts);
// The name is used twice, as text and as part of an identifier: fontSize registers get_fontSize
// with GUIStyle_Get_fontSize and set_fontSize with its setter. It therefore has to be spelled
// exactly like the script property.
#define ORVAN_REGISTER_STYLE_FIELD(name)                                                    \
    RegisterInternalCall("OrvanEngine.GUIStyle::get_" #name, &GUIStyle_Get_##name);       \
    RegisterInternalCall("OrvanEngine.GUIStyle::set_" #name, &GUIStyle_Set_##name);
    // A name listed here without an ORVAN_STYLE_FIELD line does not compile. The reverse does
    // compile, but leaves accessors that no string here connects to script.
    ORVAN_REGISTER_STYLE_FIELD(alignment)
    ORVAN_REGISTER_STYLE_FIELD(imagePosition)
    ORVAN_REGISTER_STYLE_FIELD(wordWrap)
    ORVAN_REGISTER_STYLE_FIELD(clipping)
    ORVAN_REGISTER_STYLE_FIELD(stretchWidth)
    ORVAN_REGISTER_STYLE_FIELD(stretchHeight)
    ORVAN_REGISTER_STYLE_FIELD(fontStyle)
    ORVAN_REGISTER_STYLE_FIELD(richText)
    ORVAN_REGISTER_STYLE_FIELD(fontSize)
#undef ORVAN_REGISTER_STYLE_FIELD
    RegisterInternalCall("OrvanEngine.GUIStyle::get_fixedWidth", &GUIStyle_GetFixedWidth);
    RegisterInternalCall("OrvanEngine.GUIStyle::set_fixedWidth", &GUIStyle_SetFixedWidth);
    RegisterInternalCall("OrvanEngine.GUIStyle::get_fixedHeight", &GUIStyle_GetFixedHeight);
    RegisterInternalCall("OrvanEngine.GUIStyle::set_fixedHeight", &GUIStyle_SetFixedHeight);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_get_contentOffset", &GUIStyle_GetContentOffset);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_set_contentOffset", &GUIStyle_SetContentOffset);
    // The script property is called Internal_clipOffset, so the string differs from the function's
    // name.
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_get_Internal_clipOffset", &GUIStyle_GetClipOffset);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_set_Internal_clipOffset", &GUIStyle_SetClipOffset);
    RegisterInternalCall("OrvanEngine.GUIStyle::Internal_GetLineHeight", &GUIStyle_GetLineHeight);
    RegisterInternalCall("OrvanEngine.GUIStyle::SetFontInternal", &GUIStyle_SetFont);
    RegisterInternalCall("OrvanEngine.GUIStyle::GetFontInternal", &GUIStyle_GetFont);
    RegisterInternalCall("OrvanEngine.GUIStyle::SetDefaultFont", &GUIStyle_SetDefaultFont);
    RegisterInternalCall("OrvanEngine.GUIStyle::Internal_Draw", &GUIStyle_Draw);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", &GUIStyle_Draw2);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", &GUIStyle_DrawCursor);
    RegisterInternalCall("OrvanEngine.GUIStyle::Internal_GetCursorFlashOffset", &GUIStyle_GetCursorFlashOffset);
    RegisterInternalCall("OrvanEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth", &GUIStyle_GetNumCharactersThatFitWithinWidth);
    RegisterInternalCall("OrvanEngine.GUIStyle::AssignStyleState", &GUIStyle_AssignStyleState);
    RegisterInternalCall("OrvanEngine.GUIStyle::Internal_DrawWithTextSelection", &GUIStyle_DrawWithTextSelection);
    RegisterInternalCall("OrvanEngine.GUIStyle::Internal_CalcSize", &GUIStyle_CalcSize);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints", &GUIStyle_CalcSizeWithConstraints);
    RegisterInternalCall("OrvanEngine.GUIStyle::Internal_CalcHeight", &GUIStyle_CalcHeight);
    RegisterInternalCall("OrvanEngine.GUIStyle::Internal_CalcMinMaxWidth", &GUIStyle_CalcMinMaxWidth);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition", &GUIStyle_GetCursorPixelPosition);
    RegisterInternalCall("OrvanEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex", &GUIStyle_GetCursorStringIndex);

    // A style state has no native object of its own here: these calls take the owning style and
    // the state's index.
    RegisterInternalCall("OrvanEngine.GUIStyleState::INTERNAL_get_textColor", &GUIStyleState_GetTextColor);
    RegisterInternalCall("OrvanEngine.GUIStyleState::INTERNAL_set_textColor", &GUIStyleState_SetTextColor);
    RegisterInternalCall("OrvanEngine.GUIStyleState::SetBackgroundInternal", &GUIStyleState_SetBackground);
    RegisterInternalCall("OrvanEngine.GUIStyleState::GetBackgroundInternal", &GUIStyleState_GetBackground);
    RegisterInternalCall("OrvanEngine.GUISettings::Internal_GetCursorFlashSpeed", &GUISettings_GetCursorFlashSpeed);

    // The window calls are registered from here too, so one call to RegisterIMGUIBindings covers
    // both sets.
    RegisterGUIWindowBindings();
}

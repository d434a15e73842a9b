/*
 * Runs immediate-mode GUI controls: a control is called again at every event, takes a control ID,
 * looks at the current event and returns its new value, while drawing happens at Repaint. BeginGUI
 * and EndGUI frame a pass, and between them controls share the current skin, hot and keyboard
 * control, clip stack and scroll view stack. What must outlive an event, such as a drag start,
 * cursor or wheel scroll, sits in state objects found by control ID, so IDs have to come out the
 * same from event to event. Engine state is reached through InternalCall wrappers; the rest is
 * worked out here.
 */
#include "ScriptApi/GUI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/GUIAutoLayout.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TouchScreenKeyboard.h"

namespace OrvanEngine
{
namespace
{
// Set by BeginGUI and read through GUIPass. The counter rises in BeginGUI and falls in EndGUI or
// EndGUIFromException, so a pass needs exactly one of those two ends.
int32_t s_GUIPassSkinMode = 0;
int32_t s_GUIPassInstanceID = 0;
int32_t s_GUIPassesRunning = 0;

// A fixed name's hash: stable control-ID hints per kind of control.
constexpr int32_t GUIHintOf(std::string_view name)
{
    // FNV-1a over the bytes of the name. The result depends on nothing but the name, so a hint is
    // the same in every run, which std::hash does not promise.
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    // The top bit is dropped so that the hint is never negative as an int32_t; an empty name gives
    // 2166136261 - 2147483648 = 18652613.
    return static_cast<int32_t>(h & 0x7fffffffu);
}

// The current skin's one storage place. It is allocated on first use and never deleted, so no
// reference is released by static destruction at exit; the other function-local tables here are
// kept the same way.
Ref<GUISkin>& GUISkinSlot()
{
    static auto* slot = new Ref<GUISkin>();
    return *slot;
}

// State objects by control ID, shared by all kinds of control; GetStateObject checks the class
// before handing one out.
std::unordered_map<int32_t, Ref<ScriptObject>>& GUIStateObjects()
{
    static auto* objects = new std::unordered_map<int32_t, Ref<ScriptObject>>();
    return *objects;
}

// The single content object that TempContent refills for controls given plain text.
Ref<GUIContent>& GUITempText()
{
    static auto* temp = new Ref<GUIContent>();
    if (!*temp)
        *temp = New<GUIContent>();
    return *temp;
}

// Gives Ignore when there is no current event, so callers may compare types without a null check.
// CurrentGUIEvent raises in the same case and is meant for callers that go on to use the event.
EventType CurrentGUIEventType()
{
    const Ref<Event>& e = Event::Current();
    return e ? e->get_type() : EventType::Ignore;
}

Ref<Event> CurrentGUIEvent()
{
    Ref<Event> e = Event::get_current();
    if (!e)
        RaiseNullException("There is no current GUI event.");
    return e;
}

// Halves to the even neighbour.
float GUIRoundEven(float v) { return std::nearbyint(v); }

// Window functions by window ID: Window and ModalWindow store them, CallWindowDelegate looks them
// up.
std::unordered_map<int32_t, GUI::WindowFunction>& GUIWindowFunctions()
{
    static auto* functions = new std::unordered_map<int32_t, GUI::WindowFunction>();
    return *functions;
}
} // namespace

// The skin mode that set_skin uses when it has to fetch a default skin; BeginGUI must set it
// before it resets the skin.
int32_t GUIUtility::s_SkinMode = 0;
// Distance in value units, not pixels, that one step of a scrollbar's arrow button moves the
// value.
float GUI::scrollStepSize = 10.0f;
// The scrollbar whose arrow button is being held, 0 for none. One set of these scroll variables
// serves all sliders and scrollbars, as one control is hot at a time.
int32_t GUI::scrollControlId = 0;
// Side of the thumb on which a paging press began: 1 after its leading edge, -1 before it, 0 when
// the press was not a paging one.
int32_t GUI::scrollTroughSide = 0;
// Earliest time, in the milliseconds of Now, at which a held arrow or trough may step again.
int64_t GUI::nextScrollStepTime = 0;
// ID of the text field that last opened the on-screen keyboard, -1 before any has.
int32_t GUI::hotTextField = -1;
// These hints are constant-initialized from a constexpr hash, so they are ready before any dynamic
// initializer runs, whatever the order of translation units.
const int32_t GUI::boxHint = GUIHintOf("Box");
const int32_t GUI::repeatButtonHint = GUIHintOf("repeatButton");
const int32_t GUI::toggleHint = GUIHintOf("Toggle");
const int32_t GUI::buttonGridHint = GUIHintOf("ButtonGrid");
const int32_t GUI::sliderHint = GUIHintOf("Slider");
const int32_t GUI::groupHint = GUIHintOf("BeginGroup");
const int32_t GUI::scrollViewHint = GUIHintOf("scrollView");
const int32_t GUI::textFieldHint = GUIHintOf("TextField");

int32_t GUIPass::SkinMode() { return s_GUIPassSkinMode; }
int32_t GUIPass::OriginalInstanceID() { return s_GUIPassInstanceID; }
bool GUIPass::IsRunning() { return s_GUIPassesRunning > 0; }

int64_t GUI::Now()
{
    // A clock that has been set takes the place of engine time. It has to count milliseconds, as
    // the scroll code adds 250 and 30 to the result.
    if (clock)
        return clock();
    // The engine's real time, not the wall clock: it is virtual in a fixed-step run, so a held
    // scroll arrow steps in the same frames on any machine.
    return static_cast<int64_t>(static_cast<double>(Time::get_realtimeSinceStartup()) * 1000.0);
}

// ---- the pass

int32_t GUI::get_depth()
{
    // The wrapper object is a function-local static, built on the first call and reused
    // afterwards; the other engine calls follow the same pattern.
    static InternalCall<int32_t()> ic{"OrvanEngine.GUI::get_depth()"};
    return ic();
}

void GUI::set_depth(int32_t value)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.GUI::set_depth(System.Int32)"};
    ic(value);
}

// Leaves the pass by throwing, so nothing after the call runs. EndGUIFromException recognises this
// class and reports it as an ordinary exit.
void GUI::ExitGUI() { ThrowScriptException(NewExceptionObject(ScriptClassOf<GUIExitException>(), "")); }

// Opens a pass. The mode and instance ID are stored first because the default skin depends on the
// mode and EndGUI needs the ID to select the layout cache again.
void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    s_GUIPassSkinMode = skinMode;
    s_GUIPassInstanceID = instanceID;
    s_SkinMode = skinMode;
    ++s_GUIPassesRunning;
    // Drops scroll views that an earlier pass opened but did not close, so that EndScrollView
    // cannot pair with a stale one.
    GUI::ScrollViews().clear();
    // A null skin makes set_skin load the default for the mode stored above, undoing any skin the
    // previous pass left. The depth test is needed because set_skin raises outside the GUI.
    if (Internal_GetGUIDepth() > 0)
        GUI::set_skin(Ref<GUISkin>());
    if (useGUILayout != 0)
    {
        // The instance's own layout cache has to be current before Begin starts its layout.
        GUILayoutUtility::SelectCache(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    // Clears the changed flag, so that GUI::changed reports only what the controls of this pass
    // do.
    if (Internal_GetGUIDepth() > 0)
        GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // The closing work sits in a destructor so that it also runs when Layout raises; otherwise the
    // pass would count as running for good and the shared content would keep its text.
    struct Leave
    {
        ~Leave()
        {
            GUI::ClearTempContents();
            // The test keeps the counter from going below zero when an end comes without a begin.
            if (s_GUIPassesRunning > 0)
                --s_GUIPassesRunning;
        }
    } leave;
    const Ref<Event> e = Event::get_current();
    // Sizes and positions are worked out only at the Layout event, after the controls have
    // reported themselves, and only for layout type 1.
    if (e && e->get_type() == EventType::Layout && layoutType == 1)
        GUILayoutUtility::Layout();
    // A window run during the pass selects its own cache in CallWindowDelegate, so the instance's
    // cache is selected again here.
    GUILayoutUtility::SelectCache(s_GUIPassInstanceID, false);
}

// Takes the place of EndGUI when the pass ended by an exception. True means the exception was
// GUIExitException itself, the one ExitGUI throws; a null or any other class, derived ones
// included, gives false.
bool GUIUtility::EndGUIFromException(Ref<ExceptionObject> exception)
{
    if (s_GUIPassesRunning > 0)
        --s_GUIPassesRunning;
    GUI::ScrollViews().clear();
    return exception && exception->GetScriptClass() == ScriptClassOf<GUIExitException>();
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.GUIUtility::Internal_GetGUIDepth()"};
    return ic();
}

// Guard of the public controls: raises unless the engine reports a GUI depth of at least 1. The
// InsideGUI variants leave it out and count on the caller having made the check.
void GUIUtility::CheckInsideGUI()
{
    if (Internal_GetGUIDepth() <= 0)
        RaiseArgumentException("You can only call GUI functions from inside OnGUI.");
}

int32_t GUIUtility::GetControlID(int32_t hint, int32_t focusType)
{
    static InternalCall<int32_t(int32_t, int32_t)> ic{"OrvanEngine.GUIUtility::GetControlID(System.Int32,OrvanEngine.FocusType)"};
    return ic(hint, focusType);
}

// The variant for controls with a known place; the rectangle goes to the engine by address and
// only has to live for the call.
int32_t GUIUtility::GetControlID(int32_t hint, int32_t focusType, const Rect& position)
{
    static InternalCall<int32_t(int32_t, int32_t, const Rect*)> ic{"OrvanEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,OrvanEngine.FocusType,OrvanEngine.Rect&)"};
    return ic(hint, focusType, &position);
}

int32_t GUIUtility::get_hotControl()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.GUIUtility::Internal_GetHotControl()"};
    return ic();
}

void GUIUtility::set_hotControl(int32_t value)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.GUIUtility::Internal_SetHotControl(System.Int32)"};
    ic(value);
}

int32_t GUIUtility::get_keyboardControl()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.GUIUtility::get_keyboardControl()"};
    return ic();
}

void GUIUtility::set_keyboardControl(int32_t value)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.GUIUtility::set_keyboardControl(System.Int32)"};
    ic(value);
}

bool GUIUtility::get_mouseUsed()
{
    static InternalCall<bool()> ic{"OrvanEngine.GUIUtility::get_mouseUsed()"};
    return ic();
}

void GUIUtility::set_mouseUsed(bool value)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.GUIUtility::set_mouseUsed(System.Boolean)"};
    ic(value);
}

void GUIUtility::set_textFieldInput(bool value)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.GUIUtility::set_textFieldInput(System.Boolean)"};
    ic(value);
}

float GUIUtility::get_pixelsPerPoint()
{
    static InternalCall<float()> ic{"OrvanEngine.GUIUtility::Internal_GetPixelsPerPoint()"};
    return ic();
}

// Finds the state kept for a control ID, or makes it. An object of another class under the same ID
// is replaced, so a control whose ID shifts to a different kind of control loses its state instead
// of being read as the wrong type.
Ref<ScriptObject> GUIUtility::GetStateObject(const ScriptClass* klass, int32_t controlID, Ref<ScriptObject> (*make)())
{
    Ref<ScriptObject>& slot = GUIStateObjects()[controlID];
    if (!slot || slot->GetScriptClass() != klass)
        slot = make();
    return slot;
}

// ---- skin and state

const Ref<GUISkin>& GUI::get_skin()
{
    // The result refers to the shared slot, which set_skin overwrites; copy it when the skin has
    // to survive a change.
    GUIUtility::CheckInsideGUI();
    return GUISkinSlot();
}

// The same slot without the depth check, for callers that already know they are inside a pass.
const Ref<GUISkin>& GUI::SkinInsideGUI() { return GUISkinSlot(); }

void GUI::set_skin(const Ref<GUISkin>& value)
{
    GUIUtility::CheckInsideGUI();
    // A copy, because the argument may be a reference to the slot itself, and because a null has
    // to be replaced below.
    Ref<GUISkin> skin = value;
    if (!skin)
    {
        static InternalCall<Ref<ScriptObject>(int32_t)> ic{"OrvanEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)"};
        skin = ic(GUIUtility::s_SkinMode).As<GUISkin>();
    }
    // The slot is written before Activate, so code that Activate reaches already sees the new skin
    // as current. It stays null if no default skin was found, and then nothing is activated.
    GUISkinSlot() = skin;
    if (skin)
        skin->Activate();
}

// Defines the getter and setter of one colour property. The getter hands the engine a colour to
// fill in, starting from opaque white; the name is pasted into the call string, so it must match
// the engine's property exactly.
#define ORVAN_GUI_COLOR(name)                                                                                     \
    Color GUI::get_##name()                                                                                       \
    {                                                                                                             \
        static InternalCall<void(Color*)> ic{"OrvanEngine.GUI::INTERNAL_get_" #name "(OrvanEngine.Color&)"};      \
        Color c{1, 1, 1, 1};                                                                                      \
        ic(&c);                                                                                                   \
        return c;                                                                                                 \
    }                                                                                                             \
    void GUI::set_##name(Color value)                                                                             \
    {                                                                                                             \
        static InternalCall<void(const Color*)> ic{"OrvanEngine.GUI::INTERNAL_set_" #name "(OrvanEngine.Color&)"}; \
        ic(&value);                                                                                               \
    }
ORVAN_GUI_COLOR(color)
ORVAN_GUI_COLOR(backgroundColor)
ORVAN_GUI_COLOR(contentColor)
#undef ORVAN_GUI_COLOR

bool GUI::get_enabled()
{
    static InternalCall<bool()> ic{"OrvanEngine.GUI::get_enabled()"};
    return ic();
}

void GUI::set_enabled(bool value)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.GUI::set_enabled(System.Boolean)"};
    ic(value);
}

bool GUI::get_changed()
{
    static InternalCall<bool()> ic{"OrvanEngine.GUI::get_changed()"};
    return ic();
}

void GUI::set_changed(bool value)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.GUI::set_changed(System.Boolean)"};
    ic(value);
}

void GUI::SetNextControlName(std::string_view name)
{
    static InternalCall<void(const String*)> ic{"OrvanEngine.GUI::SetNextControlName(System.String)"};
    // The temporary reference keeps the new string alive until the end of the statement, thus for
    // the whole call.
    ic(String::New(name).Get());
}

void GUI::FocusControl(std::string_view name)
{
    static InternalCall<void(const String*)> ic{"OrvanEngine.GUI::FocusControl(System.String)"};
    ic(String::New(name).Get());
}

Ref<String> GUI::GetNameOfFocusedControl()
{
    static InternalCall<Ref<String>()> ic{"OrvanEngine.GUI::GetNameOfFocusedControl()"};
    return ic();
}

bool GUI::get_usePageScrollbars()
{
    static InternalCall<bool()> ic{"OrvanEngine.GUI::get_usePageScrollbars()"};
    return ic();
}

namespace
{
// The is_transparent tag, together with std::equal_to<>, lets the table be searched by
// string_view, so a text already there is found without building a std::string.
struct GUITextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// The texts controls are given by value (labels, captions) come back every event: each
// is made into a script string once and shared, as strings never change. Bounded: a
// GUI that shows ever new texts starts the table afresh.
const Ref<String>& GUITempString(std::string_view text)
{
    static auto* strings = new std::unordered_map<std::string, Ref<String>, GUITextHash, std::equal_to<>>();
    if (auto it = strings->find(text); it != strings->end())
        return it->second;
    // Clearing happens only on a miss and before the insertion, so the returned entry is a live
    // one. References returned earlier die with the clear, which is why the address slots keep a
    // Ref of their own.
    if (strings->size() >= 4096)
        strings->clear();
    return strings->emplace(std::string(text), String::New(text)).first->second;
}

// In front of the table: the text last seen at an address, so a caller's stored text (a
// literal, a member string) is found again without hashing it. A hit compares the bytes.
struct GUITempTextSlot
{
    const char* data = nullptr;
    std::string text;
    Ref<String> string;
};

const Ref<String>& GUITempStringByAddress(std::string_view text)
{
    static auto* slots = new GUITempTextSlot[256];
    const uintptr_t address = reinterpret_cast<uintptr_t>(text.data());
    // Picks one of 256 slots from the address and the length. Address 0x1230 with length 5 gives
    // 0x123 ^ 0x1 ^ 5 = 0x127, and the low eight bits select slot 0x27, or 39. Two texts on one
    // slot simply displace each other.
    GUITempTextSlot& slot = slots[((address >> 4) ^ (address >> 12) ^ text.size()) & 255u];
    // The address alone proves nothing, as a buffer can be refilled with another text; length and
    // bytes are compared with the slot's copy before the string is reused.
    if (slot.data == text.data() && slot.text.size() == text.size() && std::memcmp(slot.text.data(), text.data(), text.size()) == 0)
        return slot.string;
    const Ref<String>& string = GUITempString(text);
    slot.data = text.data();
    slot.text.assign(text);
    // Stores a reference, not the table entry, so the slot stays valid after the table is cleared.
    slot.string = string;
    return slot.string;
}

const Ref<String>& GUIEmptyString()
{
    static auto* empty = new Ref<String>(String::New(""));
    return *empty;
}
} // namespace

// Refills the one shared content object and returns it. The result holds only until the next
// TempContent call: two texts needed at once must not both come from here.
const Ref<GUIContent>& GUI::TempContent(std::string_view text)
{
    Ref<GUIContent>& t = GUITempText();
    const Ref<String>& string = GUITempStringByAddress(text);
    // Equal texts normally share one string object, so comparing pointers is enough to skip the
    // assignment for a control that shows the same text again.
    if (t->m_Text.Get() != string.Get())
        t->m_Text = string;
    // The tooltip is reset too, so one that was set on the shared object does not reach the next
    // control.
    if (const Ref<String>& empty = GUIEmptyString(); t->m_Tooltip.Get() != empty.Get())
        t->m_Tooltip = empty;
    return t;
}

// Lets go of the last text at the end of a pass. The text becomes null rather than empty; the next
// TempContent sets it again.
void GUI::ClearTempContents()
{
    Ref<GUIContent>& t = GUITempText();
    t->m_Text = Ref<String>();
    t->m_Tooltip = GUIEmptyString();
}

// Scroll views that are open now, innermost last. BeginScrollView pushes and EndScrollView pops.
std::vector<Ref<ScrollViewState>>& GUI::ScrollViews()
{
    static auto* views = new std::vector<Ref<ScrollViewState>>();
    return *views;
}

// ---- simple controls

namespace
{
// Raises on a null style, so neither the engine nor a member call below ever gets one, and passes
// the style through for use inside an expression.
const Ref<GUIStyle>& GUINeedStyle(const Ref<GUIStyle>& style)
{
    if (!style)
        RaiseNullException("The style is null.");
    return style;
}
} // namespace

void GUI::Label(Rect position, std::string_view text) { Label(position, TempContent(text), get_skin()->get_label()); }
void GUI::Label(Rect position, std::string_view text, const Ref<GUIStyle>& style) { Label(position, TempContent(text), style); }

void GUI::Label(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    LabelInsideGUI(position, content, style);
}

// Drawing and event handling both belong to the engine call. The caller must already be inside a
// pass, since no depth check is made here.
void GUI::LabelInsideGUI(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    static InternalCall<void(const Rect*, const GUIContent*, const GUIStyle*)> ic{"OrvanEngine.GUI::INTERNAL_CALL_DoLabel(OrvanEngine.Rect&,OrvanEngine.GUIContent,System.IntPtr)"};
    ic(&position, content.Get(), GUINeedStyle(style).Get());
}

void GUI::Box(Rect position, std::string_view text) { Box(position, TempContent(text), get_skin()->get_box()); }

void GUI::Box(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    // The ID is taken at every event although only Repaint uses it; taking it at Repaint alone
    // would shift the IDs of the controls that follow.
    const int32_t id = GUIUtility::GetControlID(boxHint, 2);
    if (CurrentGUIEventType() == EventType::Repaint)
        GUINeedStyle(style)->Draw(position, content, id);
}

bool GUI::Button(Rect position, std::string_view text) { return Button(position, TempContent(text), get_skin()->get_button()); }
bool GUI::Button(Rect position, std::string_view text, const Ref<GUIStyle>& style) { return Button(position, TempContent(text), style); }

bool GUI::Button(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    return ButtonInsideGUI(position, content, style);
}

// Like LabelInsideGUI, relies on its caller for the depth check; the engine decides whether the
// button was clicked at this event.
bool GUI::ButtonInsideGUI(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    static InternalCall<bool(const Rect*, const GUIContent*, const GUIStyle*)> ic{"OrvanEngine.GUI::INTERNAL_CALL_DoButton(OrvanEngine.Rect&,OrvanEngine.GUIContent,System.IntPtr)"};
    return ic(&position, content.Get(), GUINeedStyle(style).Get());
}

bool GUI::RepeatButton(Rect position, std::string_view text) { return DoRepeatButton(position, TempContent(text), get_skin()->get_button(), 0); }

// Returns true at each Repaint while the button is held with the pointer over it, and once more
// when it is released there. A press followed by three repaints and a release inside gives true
// four times; the press itself gives false.
bool GUI::DoRepeatButton(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style, int32_t focusType)
{
    GUIUtility::CheckInsideGUI();
    const int32_t id = GUIUtility::GetControlID(repeatButtonHint, focusType, position);
    const Ref<Event> e = CurrentGUIEvent();
    switch (e->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.Contains(e->get_mousePosition()))
        {
            // Becoming the hot control ties later events to this button until the release, even
            // when the pointer leaves it.
            GUIUtility::set_hotControl(id);
            e->Use();
        }
        return false;
    case EventType::MouseUp:
        // A release counts only for the button that took the press. The hot control is given up
        // wherever the pointer is, but the click counts only inside.
        if (GUIUtility::get_hotControl() == id)
        {
            GUIUtility::set_hotControl(0);
            e->Use();
            return position.Contains(e->get_mousePosition());
        }
        return false;
    case EventType::Repaint:
        GUINeedStyle(style)->Draw(position, content, id);
        return id == GUIUtility::get_hotControl() && position.Contains(e->get_mousePosition());
    default: return false;
    }
}

bool GUI::Toggle(Rect position, bool value, std::string_view text) { return Toggle(position, value, TempContent(text), get_skin()->get_toggle()); }

bool GUI::Toggle(Rect position, bool value, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    return ToggleInsideGUI(position, value, content, style);
}

namespace
{
bool GUIDoToggleInside(Rect position, int32_t id, bool value, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    static InternalCall<bool(const Rect*, int32_t, bool, const GUIContent*, const GUIStyle*)> ic{"OrvanEngine.GUI::INTERNAL_CALL_DoToggle(OrvanEngine.Rect&,System.Int32,System.Boolean,OrvanEngine.GUIContent,System.IntPtr)"};
    return ic(&position, id, value, content.Get(), GUINeedStyle(style).Get());
}
} // namespace

bool GUI::ToggleInsideGUI(Rect position, bool value, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    // Takes an ID of its own, whereas DoToggle uses the one its caller passes in; both then end in
    // the same engine call.
    return GUIDoToggleInside(position, GUIUtility::GetControlID(toggleHint, 0, position), value, content, style);
}

bool GUI::DoToggle(Rect position, int32_t id, bool value, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    return GUIDoToggleInside(position, id, value, content, style);
}

// ---- button grids

int32_t GUI::GridCellAt(const std::vector<Rect>& cells, Vector2 point, bool nearest)
{
    // Index of the cell that holds the point; where cells overlap, the lowest index wins. Without
    // nearest, a point in a gap gives -1.
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].Contains(point))
            return static_cast<int32_t>(i);
    if (!nearest)
        return -1;
    // Squared distance, so the search reaches about 3162 units; with every cell farther away the
    // result is -1.
    float best = 10000000.0f;
    int32_t found = -1;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Rect& c = cells[i];
        // Clamping the point to the cell gives the cell's closest point. With cells spanning x 0
        // to 50 and 54 to 104, a point at x = 53 has squared distances 9 and 1, so the second cell
        // is taken.
        const float cx = std::clamp(point.x, c.x, c.x + c.width), cy = std::clamp(point.y, c.y, c.y + c.height);
        const float d = (point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy);
        // The strict comparison leaves a tie with the earlier cell.
        if (d < best)
        {
            best = d;
            found = static_cast<int32_t>(i);
        }
    }
    return found;
}

int32_t GUI::Toolbar(Rect position, int32_t selected, const std::vector<std::string>& texts)
{
    std::vector<Ref<GUIContent>> contents;
    for (const std::string& t : texts)
        contents.push_back(New<GUIContent>(t));
    const Ref<GUIStyle> button = get_skin()->get_button();
    // A toolbar is a grid with as many columns as buttons, thus a single row. An empty list is
    // fine: DoButtonGrid returns before it looks at the column count.
    return DoButtonGrid(position, selected, contents, static_cast<int32_t>(contents.size()), button, button, button, button);
}

int32_t GUI::SelectionGrid(Rect position, int32_t selected, const std::vector<std::string>& texts, int32_t xCount)
{
    std::vector<Ref<GUIContent>> contents;
    for (const std::string& t : texts)
        contents.push_back(New<GUIContent>(t));
    const Ref<GUIStyle> button = get_skin()->get_button();
    return DoButtonGrid(position, selected, contents, xCount, button, button, button, button);
}

namespace
{
// Lays the cells out row by row from the top left of r. Both drawing and hit tests use it, so a
// press lands on the button that is seen.
std::vector<Rect> GUIGridCells(Rect r, int32_t count, int32_t columns, float cellW, float cellH, const Ref<GUIStyle>& base,
                               const Ref<GUIStyle>& first, const Ref<GUIStyle>& mid, const Ref<GUIStyle>& last)
{
    std::vector<Rect> cells;
    float x = r.x, y = r.y;
    int32_t column = 0;
    const Ref<GUIStyle> current = count > 1 ? first : base;
    for (int32_t i = 0; i < count; ++i)
    {
        Rect cell(x, y, cellW, cellH);
        const float left = GUIRoundEven(cell.x);
        // Both edges are rounded, not the width, so neighbours meet without a gap or overlap.
        // Three cells of 33.33 from x = 0 without margins get the edges 0, 33, 67 and 100, thus
        // widths of 33, 34 and 33, while x itself keeps its fraction.
        cell.width = GUIRoundEven(cell.x + cell.width) - left;
        cell.x = left;
        cells.push_back(cell);
        const Ref<GUIStyle> next = i == count - 2 ? last : mid;
        if (++column < columns)
            x += cellW + static_cast<float>(std::max(current->marginValues().right, next->marginValues().left));
        else
        {
            column = 0;
            // Neighbouring margins overlap rather than add up: the gap is the larger of the two.
            // DoButtonGrid computes its vertical spacing by the same rule, and the two must stay
            // in step for the rows to fill the height.
            y += cellH + static_cast<float>(std::max(base->marginValues().top, base->marginValues().bottom));
            x = r.x;
        }
    }
    return cells;
}
} // namespace

// Returns the index picked by a release of the mouse, otherwise the selected index unchanged. With
// a non-positive column count it logs a warning and changes nothing.
int32_t GUI::DoButtonGrid(Rect position, int32_t selected, const std::vector<Ref<GUIContent>>& contents, int32_t columns, const Ref<GUIStyle>& style,
                          const Ref<GUIStyle>& first, const Ref<GUIStyle>& mid, const Ref<GUIStyle>& last)
{
    GUIUtility::CheckInsideGUI();
    const int32_t count = static_cast<int32_t>(contents.size());
    if (count == 0)
        return selected;
    if (columns <= 0)
    {
        Debug::LogWarning("You are trying to create a SelectionGrid with zero or less elements to be displayed in the horizontal direction. Set xCount to a positive value.");
        return selected;
    }
    const int32_t id = GUIUtility::GetControlID(buttonGridHint, 0, position);
    // Rounds up, so a partly filled last row counts: 7 buttons in 3 columns make 3 rows.
    const int32_t rows = count / columns + (count % columns != 0 ? 1 : 0);
    int32_t hSpacing = 0;
    // Sum of the gaps between columns: one next to the first style, one next to the last, and
    // columns - 3 between middle ones. With all margins 4 and five columns this is 4 + 4 + 4 * 2 =
    // 16, and a width of 416 leaves 80 for each cell.
    if (columns == 2)
        hSpacing = std::max(first->marginValues().right, last->marginValues().left);
    else if (columns > 2)
        hSpacing = std::max(first->marginValues().right, mid->marginValues().left) + std::max(mid->marginValues().right, last->marginValues().left) +
                   std::max(mid->marginValues().left, mid->marginValues().right) * (columns - 3);
    const int32_t vSpacing = std::max(style->marginValues().top, style->marginValues().bottom) * (rows - 1);
    float cellW = (position.width - static_cast<float>(hSpacing)) / static_cast<float>(columns);
    float cellH = (position.height - static_cast<float>(vSpacing)) / static_cast<float>(rows);
    // A fixed size in the style wins over the share of the rectangle, so the cells may then cover
    // less or more than position.
    if (style->get_fixedWidth() != 0.0f)
        cellW = style->get_fixedWidth();
    if (style->get_fixedHeight() != 0.0f)
        cellH = style->get_fixedHeight();
    const Ref<Event> e = CurrentGUIEvent();
    switch (e->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        // The search is for the nearest cell, so a press in a gap between buttons is taken as
        // well.
        if (position.Contains(e->get_mousePosition()) &&
            GridCellAt(GUIGridCells(position, count, columns, cellW, cellH, style, first, mid, last), e->get_mousePosition(), true) != -1)
        {
            GUIUtility::set_hotControl(id);
            e->Use();
        }
        break;
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() == id)
            e->Use();
        break;
    case EventType::MouseUp:
        // The nearest cell is chosen even when the pointer has left the grid during the hold. The
        // changed flag is raised without comparing the new index to the old one.
        if (GUIUtility::get_hotControl() == id)
        {
            GUIUtility::set_hotControl(0);
            e->Use();
            set_changed(true);
            return GridCellAt(GUIGridCells(position, count, columns, cellW, cellH, style, first, mid, last), e->get_mousePosition(), true);
        }
        break;
    case EventType::Repaint:
    {
        // Inside the clip the origin is the grid's corner, so the cells are laid out from 0, 0 and
        // the mouse position read below is relative to the grid. The Pop at the end of the case
        // must match this push.
        GUIClip::Push(position, Vector2(0, 0), Vector2(0, 0), false);
        const Rect local(0, 0, position.width, position.height);
        const std::vector<Rect> cells = GUIGridCells(local, count, columns, cellW, cellH, style, first, mid, last);
        const bool hot = GUIUtility::get_hotControl() == id;
        // While the grid is hot, the nearest cell lights up, the same one a release would choose;
        // otherwise the pointer must be right over a cell.
        const int32_t hover = GridCellAt(cells, e->get_mousePosition(), hot);
        GUIUtility::set_mouseUsed(GUIUtility::get_mouseUsed() || local.Contains(e->get_mousePosition()));
        const bool enabled = get_enabled();
        // A lone button has the base style; the count test has to come first, since index 0 is
        // then both first and last.
        auto styleOf = [&](int32_t i) { return count == 1 ? style : i == count - 1 ? last : i == 0 ? first : mid; };
        // Nothing lights up while another control is hot, nor in a disabled grid unless the grid
        // itself is hot.
        auto hoverOf = [&](int32_t i) { return i == hover && (enabled || hot) && (hot || GUIUtility::get_hotControl() == 0); };
        for (int32_t i = 0; i < count; ++i)
            if (i != selected)
                styleOf(i)->Draw(cells[static_cast<size_t>(i)], contents[static_cast<size_t>(i)], hoverOf(i), hot && enabled, false, false);
        // Drawn after the others, so it lies on top where buttons overlap. An index out of range,
        // such as -1 for no choice, draws no selected button.
        if (selected >= 0 && selected < count)
            styleOf(selected)->Draw(cells[static_cast<size_t>(selected)], contents[static_cast<size_t>(selected)], hoverOf(selected), hot, true, false);
        GUIClip::Pop();
        break;
    }
    default: break;
    }
    return selected;
}

// ---- text fields

Ref<String> GUI::TextField(Rect position, const Ref<String>& text) { return TextField(position, text, -1, get_skin()->get_textField()); }

Ref<String> GUI::TextField(Rect position, const Ref<String>& text, int32_t maxLength, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    const int32_t id = GUIUtility::GetControlID(textFieldHint, 1, position);
    // A new content object rather than the shared temporary one, because DoTextField writes the
    // edited text into it. A null text is edited as an empty one.
    Ref<GUIContent> content = New<GUIContent>(text ? text : String::New(""));
    DoTextField(position, id, content, false, maxLength, style);
    return content->get_text();
}

Ref<String> GUI::TextArea(Rect position, const Ref<String>& text)
{
    GUIUtility::CheckInsideGUI();
    const int32_t id = GUIUtility::GetControlID(textFieldHint, 1, position);
    Ref<GUIContent> content = New<GUIContent>(text ? text : String::New(""));
    DoTextField(position, id, content, true, -1, get_skin()->get_textArea());
    return content->get_text();
}

namespace
{
// The limit counts UTF-16 units, so a character outside the basic plane takes two. A negative
// limit means none, and 0 leaves an empty text: "abcdefg" with 5 becomes "abcde".
Ref<String> GUICutToLimit(const Ref<String>& text, int32_t maxLength)
{
    if (maxLength >= 0 && text && text->Length() > maxLength)
        return String::NewUTF16(std::u16string_view(text->Units()).substr(0, static_cast<size_t>(maxLength)));
    return text;
}
} // namespace

// Edits content in place. The caller's text is loaded into the editor at every event, so the text
// the caller keeps is the master copy and the editor's state object carries cursor, selection and
// focus from event to event. Two paths follow: an on-screen keyboard where supported, otherwise
// direct key and mouse handling.
void GUI::DoTextField(Rect position, int32_t id, const Ref<GUIContent>& content, bool multiline, int32_t maxLength, const Ref<GUIStyle>& style)
{
    if (!content)
        RaiseNullException("The content is null.");
    // Cuts the incoming text too, so a caller's overlong text is shortened even when nothing is
    // typed.
    content->m_Text = GUICutToLimit(content->m_Text, maxLength);
    GUIUtility::CheckInsideGUI();
    GUINeedStyle(style);
    Ref<TextEditor> editor = GUIUtility::GetStateObject<TextEditor>(id);
    editor->set_text(content->get_text());
    editor->m_Position = position;
    editor->style = style;
    editor->multiline = multiline;
    editor->controlID = id;
    editor->SyncFocus();
    const Ref<Event> e = CurrentGUIEvent();
    if (TouchScreenKeyboard::get_isSupported())
    {
        // The phone: the field edits through the on-screen keyboard it opens. Its text is taken
        // at every event, not only at a repaint: a refresh that draws nothing has none, and a key
        // handled after the field in the same pass (Return) must see what was typed before it.
        if (editor->keyboard)
        {
            const Ref<String> typed = GUICutToLimit(editor->keyboard->get_text(), maxLength);
            // The units are compared, not the objects, so the changed flag is not raised when the
            // keyboard returns an equal text.
            if (typed && (!content->m_Text || typed->Units() != content->m_Text->Units()))
            {
                content->m_Text = typed;
                set_changed(true);
            }
            if (editor->keyboard->get_done())
            {
                // The last text has been taken just above, so the keyboard can be dropped; the
                // next press opens a new one.
                editor->keyboard = nullptr;
                set_changed(true);
            }
        }
        switch (e->GetTypeForControl(id))
        {
        case EventType::MouseDown:
            if (position.Contains(e->get_mousePosition()))
            {
                GUIUtility::set_hotControl(id);
                // One field owns the keyboard at a time. The previous field lets go of its own,
                // otherwise it would go on taking the text typed for this one.
                if (hotTextField != -1 && hotTextField != id)
                    GUIUtility::GetStateObject<TextEditor>(hotTextField)->keyboard = nullptr;
                hotTextField = id;
                if (GUIUtility::get_keyboardControl() != id)
                    GUIUtility::set_keyboardControl(id);
                // The keyboard starts with the field's present text; what is typed arrives through
                // the block above at later events.
                editor->keyboard = TouchScreenKeyboard::Open(content->get_text()->ToUTF8(), TouchScreenKeyboardType::Default, true, multiline, false, false, "");
                e->Use();
            }
            break;
        case EventType::Repaint:
            style->Draw(position, content, id);
            break;
        case EventType::MouseUp:
            if (GUIUtility::get_hotControl() == id)
            {
                GUIUtility::set_hotControl(0);
                e->Use();
            }
            break;
        default: break;
        }
        return;
    }
    bool changed = false;
    switch (e->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.Contains(e->get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            GUIUtility::set_keyboardControl(id);
            // Focus is set on the editor before the cursor is placed, and the click count is
            // looked at after that, so a word or line selection grows from the clicked spot.
            editor->hasFocus = true;
            editor->PlaceCursorAt(e->get_mousePosition());
            const Ref<GUISettings> settings = get_skin()->settings;
            // A double click selects a word and a triple click a paragraph, if the skin's settings
            // allow it. From then on a drag extends the selection in those units, 0 for words and
            // 1 for paragraphs, until the button is released.
            if (e->get_clickCount() == 2 && settings->doubleClickSelectsWord)
            {
                editor->SelectWordAtCursor();
                editor->dragByUnits = true;
                editor->dragUnit = 0;
            }
            else if (e->get_clickCount() == 3 && settings->tripleClickSelectsLine)
            {
                editor->SelectParagraphAtCursor();
                editor->dragByUnits = true;
                editor->dragUnit = 1;
            }
            e->Use();
        }
        break;
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() == id)
        {
            // With shift held the cursor is put at the pointer; without it the selection is
            // dragged there.
            if (e->get_shift())
                editor->PlaceCursorAt(e->get_mousePosition());
            else
                editor->DragSelectTo(e->get_mousePosition());
            e->Use();
        }
        break;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() == id)
        {
            editor->dragByUnits = false;
            GUIUtility::set_hotControl(0);
            e->Use();
        }
        break;
    case EventType::KeyDown:
    {
        // Returning here leaves the key unused for the control that does have the keyboard.
        if (GUIUtility::get_keyboardControl() != id)
            return;
        // Keys the editor knows are tried first; only the rest are treated as characters to
        // insert.
        if (editor->HandleKey(e))
        {
            e->Use();
            content->m_Text = editor->get_text();
            changed = true;
            break;
        }
        const char16_t c = e->get_character();
        // Tab is neither inserted nor used, so the event stays available after the field.
        if (e->get_keyCode() == 9 || c == u'\t')
            return;
        // Return in a single-line field is left unused, so that the caller can act on it after the
        // field. With alt held it goes on and is inserted.
        if (c == u'\n' && !multiline && !e->get_alt())
            return;
        if (c != 0)
        {
            editor->InsertChar(c);
            changed = true;
        }
        else
            e->Use();
        break;
    }
    case EventType::Repaint:
        if (GUIUtility::get_keyboardControl() != id)
            style->Draw(position, content, id);
        else
            editor->DrawWithCursor(content->get_text());
        break;
    default: break;
    }
    // Tells the engine that key input is now going to a text field.
    if (GUIUtility::get_keyboardControl() == id)
        GUIUtility::set_textFieldInput(true);
    if (changed)
    {
        set_changed(true);
        // The limit is applied after the insertion: with a limit of 3, typing d after "abc" gives
        // "abcd", cut back to "abc". The editor receives the cut text at the next event, when the
        // caller hands it back.
        content->m_Text = GUICutToLimit(editor->get_text(), maxLength);
        e->Use();
    }
    // The type is read again because Use changes it. Repaint and Layout are left out, so the
    // scroll offset moves only in answer to input.
    const EventType t = CurrentGUIEventType();
    if (t != EventType::Repaint && t != EventType::Layout)
        editor->RecomputeScrollOffset();
}

// ---- sliders and scrollbars

namespace
{
// One slider for the length of one event; what must last between events is in SliderState, found
// by id. Sliders pass size 0, scrollbars the visible length in value units. Slider fills this
// struct by position, so the order of the fields must not change alone.
struct GUISliderHandler
{
    Rect position;
    // start may be greater than end, which makes the value fall in the direction of growing
    // pixels.
    float value, size, start, end;
    Ref<GUIStyle> slider, thumb;
    bool horizontal;
    int32_t id;

    Ref<Event> e() const { return CurrentGUIEvent(); }
    // Length of the thumb in pixels at size 0: the style's fixed size, or its padding when there
    // is none.
    float ThumbLength() const
    {
        if (horizontal)
            return thumb->get_fixedWidth() != 0.0f ? thumb->get_fixedWidth() : static_cast<float>(thumb->paddingValues().horizontal());
        return thumb->get_fixedHeight() != 0.0f ? thumb->get_fixedHeight() : static_cast<float>(thumb->paddingValues().vertical());
    }
    // The result is pixels per unit of value: 100 free pixels over a range of 0 to 10 give 10. It
    // is negative when start is greater than end, 0 with no free length, and not finite for an
    // empty range.
    float ValuePerPixel() const
    {
        const float span = end - start;
        const float free = horizontal ? position.width - static_cast<float>(slider->paddingValues().horizontal()) - ThumbLength()
                                      : position.height - static_cast<float>(slider->paddingValues().vertical()) - ThumbLength();
        return free / span;
    }
    float Clamp(float v) const
    {
        // The value marks the near end of the visible part, so it stops size short of the far end:
        // 0 to 100 with size 20 ends at 80.
        const float lo = std::min(start, end), hi = std::max(start, end) - size;
        // The lower bound first; a value that is not a number is taken as it, so the thumb has a place.
        return !(v >= lo) ? lo : (v > hi ? hi : v);
    }
    float ClampedValue() const { return Clamp(value); }
    float PointerOffset() const
    {
        const Vector2 m = e()->get_mousePosition();
        return horizontal ? m.x - position.x : m.y - position.y;
    }
    // The thumb's place in the same space as position. For 0 to 10 with size 2 and 10 pixels per
    // unit, the largest value 8 puts it 80 pixels in and adds 20 to its length, so it ends exactly
    // at the end of the trough.
    Rect ThumbRect() const
    {
        const float v = ValuePerPixel(), c = ClampedValue();
        const GUIStyle::Offsets pad = slider->paddingValues();
        if (horizontal)
        {
            if (start < end)
                return Rect((c - start) * v + position.x + static_cast<float>(pad.left), position.y + static_cast<float>(pad.top),
                            size * v + ThumbLength(), position.height - static_cast<float>(pad.vertical()));
            // In a reversed range v is negative, so subtracting size * v lengthens the thumb. From
            // 10 to 0 with size 2 and v = -10, the value 8 gives (8 + 2 - 10) * -10 = 0, the start
            // of the trough.
            return Rect((c + size - start) * v + position.x + static_cast<float>(pad.left), position.y, ThumbLength() - size * v, position.height);
        }
        if (start < end)
            return Rect(position.x + static_cast<float>(pad.left), (c - start) * v + position.y + static_cast<float>(pad.top),
                        position.width - static_cast<float>(pad.horizontal()), size * v + ThumbLength());
        return Rect(position.x + static_cast<float>(pad.left), (c + size - start) * v + position.y + static_cast<float>(pad.top),
                    position.width - static_cast<float>(pad.horizontal()), ThumbLength() - size * v);
    }
    // Area in which a press grabs the thumb, at least 12 by 12 and centred on it: a thumb 6 wide
    // is grabbed from 3 units further left to 3 further right. The drawn thumb keeps its size.
    Rect ThumbHitRect() const
    {
        Rect r = ThumbRect();
        if (r.width < 12.0f)
        {
            r.x -= (12.0f - r.width) * 0.5f;
            r.width = 12.0f;
        }
        if (r.height < 12.0f)
        {
            r.y -= (12.0f - r.height) * 0.5f;
            r.height = 12.0f;
        }
        return r;
    }
    // Value that centres the thumb on the pointer. With size 0, a thumb of 20, 10 pixels per unit
    // and start 0, a pointer at 60 gives (60 - 10) / 10 = 5. The result is not clamped, and
    // ValuePerPixel must be finite and not 0.
    float ValueAtPointer() const
    {
        const Rect t = ThumbRect();
        return (PointerOffset() - (horizontal ? t.width : t.height) * 0.5f) / ValuePerPixel() + start - size * 0.5f;
    }
    // Paging needs a visible size, so plain sliders never page.
    bool Pages() const { return size != 0.0f && GUI::get_usePageScrollbars(); }
    int32_t TroughSide() const
    {
        const Vector2 m = e()->get_mousePosition();
        const Rect t = ThumbRect();
        return (horizontal ? m.x > t.x : m.y > t.y) ? 1 : -1;
    }
    // Moves by nine tenths of the visible size, so a tenth stays in view. In a range of 0 to 100
    // with size 10, a press past the thumb takes 20 to 29 and one before it takes 20 to 11.
    float PageStep() const
    {
        const float sign = start > end ? -1.0f : 1.0f;
        const Rect t = ThumbRect();
        const float bound = horizontal ? t.x + t.width - position.x : t.y + t.height - position.y;
        return Clamp(PointerOffset() > bound ? value + size * sign * 0.9f : value - size * sign * 0.9f);
    }
    Ref<SliderState> State() const { return GUIUtility::GetStateObject<SliderState>(id); }
    // Remembers the pointer and the value at the start. OnMouseDrag measures from these instead of
    // adding up small moves, so rounding errors do not build up.
    void BeginDrag(float v) const
    {
        Ref<SliderState> s = State();
        s->dragStartPos = PointerOffset();
        s->dragStartValue = v;
        s->isDragging = true;
    }

    // Returns the value after this event. Without both styles the slider neither draws nor reacts.
    float Handle() const
    {
        if (!slider || !thumb)
            return value;
        switch (e()->GetTypeForControl(id))
        {
        case EventType::MouseDown: return OnMouseDown();
        case EventType::MouseDrag: return OnMouseDrag();
        case EventType::MouseUp:
            if (GUIUtility::get_hotControl() == id)
            {
                e()->Use();
                GUIUtility::set_hotControl(0);
            }
            return value;
        case EventType::Repaint: return OnRepaint();
        default: return value;
        }
    }
    float OnMouseDown() const
    {
        // With start equal to end there is nothing to choose, so the press is left unused for
        // others.
        if (!position.Contains(e()->get_mousePosition()) || start == end)
            return value;
        // Cleared for each press, so a side left by earlier paging cannot start stepping in
        // OnRepaint.
        GUI::scrollTroughSide = 0;
        GUIUtility::set_hotControl(id);
        e()->Use();
        if (ThumbHitRect().Contains(e()->get_mousePosition()))
        {
            // Grabbing the thumb changes nothing yet. The drag starts from the clamped value,
            // which is where the thumb is drawn.
            BeginDrag(ClampedValue());
            return value;
        }
        GUI::set_changed(true);
        if (Pages())
        {
            State()->isDragging = false;
            // The first page comes with the press, the second after 250 ms, later ones from
            // OnRepaint every 30 ms at the soonest.
            GUI::nextScrollStepTime = GUI::Now() + 250;
            GUI::scrollTroughSide = TroughSide();
            return PageStep();
        }
        if (const float v = ValuePerPixel(); v == 0.0f || !std::isfinite(v))
            return value;
        const float w = ValueAtPointer();
        // The thumb jumps to the pointer and the press goes on as a drag. The drag keeps the
        // unclamped value, so after overshooting an end the thumb does not move until the pointer
        // is back in range.
        BeginDrag(w);
        return Clamp(w);
    }
    float OnMouseDrag() const
    {
        if (GUIUtility::get_hotControl() != id)
            return value;
        Ref<SliderState> s = State();
        // A paging press also makes the slider hot, but must not be moved by dragging.
        if (!s->isDragging)
            return value;
        e()->Use();
        // A trough with no free length has no value per pixel: the value stays.
        const float v = ValuePerPixel();
        if (v == 0.0f || !std::isfinite(v))
            return value;
        GUI::set_changed(true);
        return Clamp(s->dragStartValue + (PointerOffset() - s->dragStartPos) / v);
    }
    float OnRepaint() const
    {
        slider->Draw(position, GUIContent::none(), id);
        if (start != end)
            thumb->Draw(ThumbRect(), GUIContent::none(), id);
        if (GUIUtility::get_hotControl() != id || !position.Contains(e()->get_mousePosition()) || start == end)
            return value;
        // Once paging has brought the thumb under the pointer, the hot control is released and
        // stepping ends. For a thumb drag the side is 0, so the hold goes on.
        if (ThumbRect().Contains(e()->get_mousePosition()))
        {
            if (GUI::scrollTroughSide != 0)
                GUIUtility::set_hotControl(0);
            return value;
        }
        // Waits for the step time and stops when the thumb has passed the pointer, which would
        // otherwise page back and forth. TroughSide never gives 0, so a press that is not paging
        // also ends here.
        if (GUI::Now() < GUI::nextScrollStepTime || TroughSide() != GUI::scrollTroughSide)
            return value;
        GUI::nextScrollStepTime = GUI::Now() + 30;
        if (Pages())
        {
            State()->isDragging = false;
            GUI::set_changed(true);
            return PageStep();
        }
        return ClampedValue();
    }
};
} // namespace

float GUI::HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
{
    return HorizontalSlider(position, value, leftValue, rightValue, get_skin()->get_horizontalSlider(), get_skin()->get_horizontalSliderThumb());
}

float GUI::HorizontalSlider(Rect position, float value, float leftValue, float rightValue, const Ref<GUIStyle>& slider, const Ref<GUIStyle>& thumb)
{
    GUIUtility::CheckInsideGUI();
    const int32_t id = GUIUtility::GetControlID(sliderHint, 0, position);
    return Slider(position, value, 0.0f, leftValue, rightValue, slider, thumb, true, id);
}

float GUI::VerticalSlider(Rect position, float value, float topValue, float bottomValue)
{
    GUIUtility::CheckInsideGUI();
    const int32_t id = GUIUtility::GetControlID(sliderHint, 0, position);
    return Slider(position, value, 0.0f, topValue, bottomValue, get_skin()->get_verticalSlider(), get_skin()->get_verticalSliderThumb(), false, id);
}

// Common end of sliders and scrollbars; the caller has already taken the ID.
float GUI::Slider(Rect position, float value, float size, float start, float end, const Ref<GUIStyle>& slider, const Ref<GUIStyle>& thumb, bool horizontal,
                  int32_t id)
{
    GUIUtility::CheckInsideGUI();
    return GUISliderHandler{position, value, size, start, end, slider, thumb, horizontal, id}.Handle();
}

float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
{
    return HorizontalScrollbar(position, value, size, leftValue, rightValue, get_skin()->get_horizontalScrollbar());
}

float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, const Ref<GUIStyle>& style)
{
    const Ref<GUISkin> skin = get_skin();
    const std::string name = GUINeedStyle(style)->get_name()->ToUTF8();
    // The parts are found by the style's name: a style named bar uses barthumb, barleftbutton and
    // barrightbutton from the skin. The vertical form looks for upbutton and downbutton.
    return DoScrollbar(position, value, size, leftValue, rightValue, style, skin->GetStyle(name + "thumb"), skin->GetStyle(name + "leftbutton"),
                       skin->GetStyle(name + "rightbutton"), true);
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
{
    return VerticalScrollbar(position, value, size, topValue, bottomValue, get_skin()->get_verticalScrollbar());
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, const Ref<GUIStyle>& style)
{
    const Ref<GUISkin> skin = get_skin();
    const std::string name = GUINeedStyle(style)->get_name()->ToUTF8();
    return DoScrollbar(position, value, size, topValue, bottomValue, style, skin->GetStyle(name + "thumb"), skin->GetStyle(name + "upbutton"),
                       skin->GetStyle(name + "downbutton"), false);
}

// Turns a held arrow button into timed steps: one at once, the next after 250 ms, then 30 ms apart
// at the soonest. A hold first seen at 1000 steps again from 1250, and then no earlier than 30
// after that step. Steps can only fall on events where DoRepeatButton returns true.
bool GUI::ScrollerRepeatButton(int32_t scrollerID, Rect rect, const Ref<GUIStyle>& style)
{
    if (!DoRepeatButton(rect, GUIContent::none(), style, 2))
        return false;
    const bool first = scrollControlId != scrollerID;
    scrollControlId = scrollerID;
    bool result = false;
    if (first)
    {
        result = true;
        nextScrollStepTime = Now() + 250;
    }
    else if (Now() >= nextScrollStepTime)
    {
        result = true;
        nextScrollStepTime = Now() + 30;
    }
    return result;
}

float GUI::DoScrollbar(Rect position, float value, float size, float leftValue, float rightValue, const Ref<GUIStyle>& style, const Ref<GUIStyle>& thumb,
                       const Ref<GUIStyle>& leftButton, const Ref<GUIStyle>& rightButton, bool horizontal)
{
    GUIUtility::CheckInsideGUI();
    // Three IDs are taken per scrollbar in a fixed order, one for the slider and one for each
    // arrow button. BeginScrollView takes the same three when it shows no bar, so a change here
    // has to be made there too.
    const int32_t id = GUIUtility::GetControlID(sliderHint, 2, position);
    Rect trough, startRect, endRect;
    if (horizontal)
    {
        // The arrow buttons take their fixed size off both ends of the rectangle, and the slider
        // gets what is left.
        const float lw = leftButton->get_fixedWidth(), rw = rightButton->get_fixedWidth();
        trough = Rect(position.x + lw, position.y, position.width - lw - rw, position.height);
        startRect = Rect(position.x, position.y, lw, position.height);
        endRect = Rect(position.x + position.width - rw, position.y, rw, position.height);
    }
    else
    {
        const float th = leftButton->get_fixedHeight(), bh = rightButton->get_fixedHeight();
        trough = Rect(position.x, position.y + th, position.width, position.height - th - bh);
        startRect = Rect(position.x, position.y, position.width, th);
        endRect = Rect(position.x, position.y + position.height - bh, position.width, bh);
    }
    value = Slider(trough, value, size, leftValue, rightValue, style, thumb, horizontal, id);
    // Read after the slider and before the buttons. A release that the slider used already shows
    // as Used, so only one that a button takes leads to the reset below.
    const bool wasMouseUp = CurrentGUIEventType() == EventType::MouseUp;
    // In a reversed range the start button has to raise the value and the end button to lower it.
    const float sign = leftValue < rightValue ? 1.0f : -1.0f;
    if (ScrollerRepeatButton(id, startRect, leftButton))
        value -= scrollStepSize * sign;
    if (ScrollerRepeatButton(id, endRect, rightButton))
        value += scrollStepSize * sign;
    if (wasMouseUp && CurrentGUIEventType() == EventType::Used)
        scrollControlId = 0;
    const float lo = leftValue < rightValue ? leftValue : rightValue;
    const float hi = leftValue < rightValue ? rightValue - size : leftValue - size;
    // The arrow steps may have left the range. With 0 to 100 and size 20, a value of 75 plus a
    // step of 10 becomes 80. Written with a negated test so that a value that is not a number
    // becomes the lower bound.
    return !(value >= lo) ? lo : (value > hi ? hi : value);
}

// ---- groups and scroll views

void GUI::BeginGroup(Rect position) { BeginGroup(position, GUIContent::none(), GUIStyle::get_none()); }

void GUI::BeginGroup(Rect position, const Ref<GUIContent>& content, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    const int32_t id = GUIUtility::GetControlID(groupHint, 2);
    // A group with neither content nor style is invisible and lets the mouse through. Any other
    // draws its background at Repaint and otherwise claims the mouse when the pointer is over it.
    if (content != GUIContent::none() || style != GUIStyle::get_none())
    {
        if (CurrentGUIEventType() == EventType::Repaint)
            GUINeedStyle(style)->Draw(position, content, id);
        else if (position.Contains(CurrentGUIEvent()->get_mousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    // Until EndGroup, controls are placed relative to the group's corner and cut to its rectangle.
    // Each BeginGroup needs its EndGroup, or the clip stack stays shifted.
    GUIClip::Push(position, Vector2(0, 0), Vector2(0, 0), false);
}

void GUI::EndGroup()
{
    GUIUtility::CheckInsideGUI();
    GUIClip::Pop();
}

Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
{
    const Ref<GUISkin> skin = get_skin();
    return BeginScrollView(position, scrollPosition, viewRect, false, false, skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(),
                           skin->get_scrollView());
}

// Draws the scrollbars, pushes a clip moved by the scroll position and returns that position,
// which the caller passes in again at the next event. EndScrollView must follow, as both the clip
// and the view stack grow here.
Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                             const Ref<GUIStyle>& horizontalScrollbar, const Ref<GUIStyle>& verticalScrollbar, const Ref<GUIStyle>& background)
{
    GUIUtility::CheckInsideGUI();
    const int32_t id = GUIUtility::GetControlID(scrollViewHint, 2);
    Ref<ScrollViewState> state = GUIUtility::GetStateObject<ScrollViewState>(id);
    // A wheel turn is handled in EndScrollView, after this call has already returned. Its result
    // waits in the state and overrides the caller's position once, at the next call.
    if (state->apply)
    {
        scrollPosition = state->scrollPosition;
        state->apply = false;
    }
    state->position = position;
    state->scrollPosition = scrollPosition;
    state->viewRect = viewRect;
    state->visibleRect = Rect(viewRect.x, viewRect.y, position.width, position.height);
    ScrollViews().push_back(state);
    Rect clip = position;
    const EventType type = CurrentGUIEventType();
    if (type == EventType::Layout)
    {
        // No bar is drawn at Layout, but the IDs of two scrollbars are taken all the same, so the
        // controls inside the view get the same IDs at Layout as at other events.
        for (int32_t hint : {sliderHint, repeatButtonHint, repeatButtonHint, sliderHint, repeatButtonHint, repeatButtonHint})
            GUIUtility::GetControlID(hint, 2);
    }
    else if (type != EventType::Used)
    {
        const Ref<GUIStyle>& H = GUINeedStyle(horizontalScrollbar);
        const Ref<GUIStyle>& W = GUINeedStyle(verticalScrollbar);
        bool needH = alwaysShowHorizontal || viewRect.width > clip.width;
        auto applyH = [&] {
            state->visibleRect.height = position.height - H->get_fixedHeight() + static_cast<float>(H->marginValues().top);
            clip.height -= H->get_fixedHeight() + static_cast<float>(H->marginValues().top);
        };
        if (needH)
            applyH();
        const bool needV = alwaysShowVertical || viewRect.height > clip.height;
        if (needV)
        {
            state->visibleRect.width = position.width - W->get_fixedWidth() + static_cast<float>(W->marginValues().left);
            clip.width -= W->get_fixedWidth() + static_cast<float>(W->marginValues().left);
            // The vertical bar narrows the view and can make a horizontal one necessary. For a 100
            // by 100 view with content 95 by 200 and bars of 15 without margins, the width fits at
            // first, but 95 exceeds the remaining 85, so both bars appear.
            if (!needH && viewRect.width > clip.width)
            {
                applyH();
                needH = true;
            }
        }
        const Ref<GUIStyle> none = GUIStyle::get_none();
        if (type == EventType::Repaint && GUINeedStyle(background) != none)
            background->Draw(position, GUIContent::none(), position.Contains(CurrentGUIEvent()->get_mousePosition()), false, needH && needV, false);
        if (needH && H != none)
            scrollPosition.x = HorizontalScrollbar(Rect(position.x, position.y + position.height - H->get_fixedHeight(), clip.width, H->get_fixedHeight()),
                                                   scrollPosition.x, std::min(clip.width, viewRect.width), 0.0f, viewRect.width, H);
        else
        {
            // Stands in for the three IDs the scrollbar would have taken, so a bar that comes or
            // goes does not shift the IDs of later controls.
            GUIUtility::GetControlID(sliderHint, 2);
            GUIUtility::GetControlID(repeatButtonHint, 2);
            GUIUtility::GetControlID(repeatButtonHint, 2);
            // With a real bar style the content fits, so the position returns to 0. With the none
            // style the view still scrolls, only without a bar: content 300 wide in a view of 100
            // keeps positions from 0 to 200.
            scrollPosition.x = H != none ? 0.0f : std::clamp(scrollPosition.x, 0.0f, std::max(viewRect.width - position.width, 0.0f));
        }
        if (needV && W != none)
            scrollPosition.y = VerticalScrollbar(Rect(clip.x + clip.width + static_cast<float>(W->marginValues().left), clip.y, W->get_fixedWidth(), clip.height),
                                                 scrollPosition.y, std::min(clip.height, viewRect.height), 0.0f, viewRect.height, W);
        else
        {
            GUIUtility::GetControlID(sliderHint, 2);
            GUIUtility::GetControlID(repeatButtonHint, 2);
            GUIUtility::GetControlID(repeatButtonHint, 2);
            scrollPosition.y = W != none ? 0.0f : std::clamp(scrollPosition.y, 0.0f, std::max(viewRect.height - position.height, 0.0f));
        }
    }
    // The offset is rounded to whole units so that the content does not sit between pixels; a
    // scroll of 10.4 moves it by 10. The returned position keeps its fraction.
    GUIClip::Push(clip, Vector2(GUIRoundEven(-scrollPosition.x - viewRect.x), GUIRoundEven(-scrollPosition.y - viewRect.y)), Vector2(0, 0), false);
    return scrollPosition;
}

void GUI::EndScrollView(bool handleScrollWheel)
{
    GUIUtility::CheckInsideGUI();
    std::vector<Ref<ScrollViewState>>& views = ScrollViews();
    // Checked before the clip is popped, so a call without a matching begin raises and leaves the
    // clip stack as it was.
    if (views.empty())
        RaiseInvalidOperationException("Stack empty.");
    Ref<ScrollViewState> state = views.back();
    GUIClip::Pop();
    views.pop_back();
    const Ref<Event> e = CurrentGUIEvent();
    // Nested views end from the inside out. The inner one uses the event, its type is then no
    // longer ScrollWheel, and the outer view stays still.
    if (handleScrollWheel && e->get_type() == EventType::ScrollWheel && state->position.Contains(e->get_mousePosition()))
    {
        const Vector2 d = e->get_delta();
        state->scrollPosition.x = std::clamp(state->scrollPosition.x + d.x * 20.0f, 0.0f, std::max(0.0f, state->viewRect.width - state->visibleRect.width));
        // One unit of wheel delta scrolls by 20, so a delta of 3 moves the content by 60, held
        // between 0 and the part of the content that does not fit.
        state->scrollPosition.y = std::clamp(state->scrollPosition.y + d.y * 20.0f, 0.0f, std::max(0.0f, state->viewRect.height - state->visibleRect.height));
        state->apply = true;
        e->Use();
    }
}

// ---- clip

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    static InternalCall<void(const Rect*, const Vector2*, const Vector2*, bool)> ic{"OrvanEngine.GUIClip::INTERNAL_CALL_Push(OrvanEngine.Rect&,OrvanEngine.Vector2&,OrvanEngine.Vector2&,System.Boolean)"};
    ic(&screenRect, &scrollOffset, &renderOffset, resetOffset);
}

void GUIClip::Pop()
{
    static InternalCall<void()> ic{"OrvanEngine.GUIClip::Pop()"};
    ic();
}

Rect GUIClip::get_visibleRect()
{
    static InternalCall<void(Rect*)> ic{"OrvanEngine.GUIClip::INTERNAL_get_visibleRect(OrvanEngine.Rect&)"};
    // Starts as an empty rectangle, which the engine call then fills through the pointer.
    Rect r(0, 0, 0, 0);
    ic(&r);
    return r;
}

Matrix4x4 GUI::get_matrix()
{
    static InternalCall<void(Matrix4x4*)> ic{"OrvanEngine.GUIClip::INTERNAL_CALL_GetMatrix(OrvanEngine.Matrix4x4&)"};
    Matrix4x4 m = Matrix4x4::get_identity();
    ic(&m);
    return m;
}

void GUI::set_matrix(const Matrix4x4& value)
{
    static InternalCall<void(const Matrix4x4*)> ic{"OrvanEngine.GUIClip::INTERNAL_CALL_SetMatrix(OrvanEngine.Matrix4x4&)"};
    ic(&value);
}

namespace
{
// The plane transform (a b; c d) about a pivot, as a 4 x 4 matrix: p -> A (p - pivot) + pivot.
Matrix4x4 GUIAroundPivot(float a, float b, float c, float d, Vector2 pivot)
{
    Matrix4x4 m = Matrix4x4::get_identity();
    m.e00 = a;
    m.e01 = b;
    m.e10 = c;
    m.e11 = d;
    // The translation that keeps the pivot in place. Scaling by 2 about x = 10 gives 10 - 20 =
    // -10, so 10 maps to 20 - 10 = 10 and 15 maps to 20.
    m.e03 = pivot.x - (a * pivot.x + b * pivot.y);
    m.e13 = pivot.y - (c * pivot.x + d * pivot.y);
    return m;
}
} // namespace

// The new transform is multiplied on the left, so it applies after the matrix already set, and the
// pivot is meant in the space that matrix leads to.
void GUI::ScaleAroundPivot(Vector2 scale, Vector2 pivot) { set_matrix(GUIAroundPivot(scale.x, 0, 0, scale.y, pivot) * get_matrix()); }

void GUI::RotateAroundPivot(float angle, Vector2 pivot)
{
    // The angle is in degrees. As y grows downward in the GUI, a positive angle turns clockwise on
    // the screen: at 90 the point one unit right of the pivot goes one unit below it.
    const float r = angle * 3.14159265358979f / 180.0f, c = std::cos(r), s = std::sin(r);
    set_matrix(GUIAroundPivot(c, -s, s, c, pivot) * get_matrix());
}

Vector2 GUIClip::Unclip(Vector2 pos)
{
    static InternalCall<void(Vector2*)> ic{"OrvanEngine.GUIClip::INTERNAL_CALL_Unclip(OrvanEngine.Vector2&)"};
    ic(&pos);
    return pos;
}

// ---- windows

Rect GUI::Window(int32_t id, Rect clientRect, const WindowFunction& func, std::string_view text)
{
    GUIUtility::CheckInsideGUI();
    return Window(id, clientRect, func, TempContent(text), get_skin()->get_window());
}

Rect GUI::Window(int32_t id, Rect clientRect, const WindowFunction& func, const Ref<GUIContent>& title, const Ref<GUIStyle>& style)
{
    GUIUtility::CheckInsideGUI();
    // Stored by ID at every call, so the latest function wins. The engine call gets only the ID,
    // and CallWindowDelegate finds the function by it.
    GUIWindowFunctions()[id] = func;
    static InternalCall<void(int32_t, const Rect*, const GUIContent*, GUIStyle*, GUISkin*, bool, bool, Rect*)> ic{"OrvanEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,OrvanEngine.Rect&,OrvanEngine.GUI/WindowFunction,OrvanEngine.GUIContent,OrvanEngine.GUIStyle,OrvanEngine.GUISkin,System.Boolean,OrvanEngine.Rect&)"};
    // Starts as the rectangle passed in; the engine writes the window's present place over it, and
    // the caller should hand that in next time.
    Rect out = clientRect;
    ic(id, &clientRect, title.Get(), GUINeedStyle(style).Get(), get_skin().Get(), true, false, &out);
    return out;
}

Rect GUI::ModalWindow(int32_t id, Rect clientRect, const WindowFunction& func, std::string_view text)
{
    GUIUtility::CheckInsideGUI();
    // Shares the table with Window, so an ID must not be used for a plain and a modal window at
    // once. The engine call differs only in its last flag, true here.
    GUIWindowFunctions()[id] = func;
    static InternalCall<void(int32_t, const Rect*, const GUIContent*, GUIStyle*, GUISkin*, bool, bool, Rect*)> ic{"OrvanEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,OrvanEngine.Rect&,OrvanEngine.GUI/WindowFunction,OrvanEngine.GUIContent,OrvanEngine.GUIStyle,OrvanEngine.GUISkin,System.Boolean,OrvanEngine.Rect&)"};
    Rect out = clientRect;
    ic(id, &clientRect, TempContent(text).Get(), get_skin()->get_window().Get(), get_skin().Get(), true, true, &out);
    return out;
}

// Runs the contents of one window: selects the window's layout cache, puts its skin in place,
// calls the stored function and restores the skin. An ID without a function, or with an empty one,
// only goes through the layout steps.
void GUI::CallWindowDelegate(int32_t id, const Ref<GUISkin>& skin, int32_t forceRect, float width, float height, const Ref<GUIStyle>& style)
{
    GUILayoutUtility::SelectCache(id, true);
    // Held by value, since get_skin returns the slot that set_skin overwrites a few lines on.
    const Ref<GUISkin> before = get_skin();
    if (CurrentGUIEventType() == EventType::Layout)
        GUILayoutUtility::BeginWindow(id, style, forceRect != 0, width, height);
    set_skin(skin);
    auto it = GUIWindowFunctions().find(id);
    if (it != GUIWindowFunctions().end() && it->second)
    {
        // A copy, because the function may itself call Window with the same ID, and that would
        // overwrite the stored one while it runs.
        const WindowFunction f = it->second;
        f(id);
    }
    // The type is read again, as the window function may have used the event.
    if (CurrentGUIEventType() == EventType::Layout)
        GUILayoutUtility::Layout();
    set_skin(before);
}

void GUI::DragWindow(Rect position)
{
    static InternalCall<void(const Rect*)> ic{"OrvanEngine.GUI::INTERNAL_CALL_DragWindow(OrvanEngine.Rect&)"};
    ic(&position);
}

void GUI::BringWindowToFront(int32_t windowID)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.GUI::BringWindowToFront(System.Int32)"};
    ic(windowID);
}

void GUI::FocusWindow(int32_t windowID)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.GUI::FocusWindow(System.Int32)"};
    ic(windowID);
}

void GUI::UnfocusWindow()
{
    static InternalCall<void()> ic{"OrvanEngine.GUI::UnfocusWindow()"};
    ic();
}

// Makes the classes known to the script runtime. The exception has to be registered for ExitGUI to
// create it and for EndGUIFromException to compare against its class; the two state classes are
// told apart by class in GetStateObject. GUI and GUIClip are both abstract and sealed, so scripts
// cannot create instances of them.
void RegisterGUIClasses(ScriptImageBuilder& img)
{
    img.Class<GUIExitException>("OrvanEngine", "GUIExitException").Base<ExceptionObject>();
    img.Class<SliderState>("OrvanEngine", "SliderState");
    img.Class<ScrollViewState>("OrvanEngine", "GUI/ScrollViewState");
    img.Class<GUIClip>("OrvanEngine", "GUIClip", kScriptClassAbstract | kScriptClassSealed);
    img.Class<GUI>("OrvanEngine", "GUI", kScriptClassAbstract | kScriptClassSealed)
        .StaticMethod("get_depth", &GUI::get_depth)
        .StaticMethod("set_depth", &GUI::set_depth)
        .StaticMethod("ExitGUI", &GUI::ExitGUI)
        .StaticMethod("CallWindowDelegate", &GUI::CallWindowDelegate);
}
} // namespace OrvanEngine

#pragma once
// The state every immediate-mode GUI operation reads: one record per display
// (colours, enabled and changed flags, keyboard control, the current event, the
// clip stack, the running component's list of control IDs) and one shared by
// all displays (the ID counter, the hot control).
//
// Controls find their state again through IDs handed out in call order: each
// request scans the running list forward from its position for an entry of
// the same hint, so a control added or dropped between passes shifts only the
// later controls of that hint.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIClipStack.h"
#include "Runtime/Input/InputEvent.h"

namespace OrvanEngine
{
class Event;
}
struct GUIWindowList;

struct GUIColor
{
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    GUIColor operator*(const GUIColor& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

struct ControlIDEntry
{
    int32_t hint = 0;
    int32_t id = 0;
    bool focusable = false;
    GUIRect rect{-1.0f, -1.0f, -1.0f, -1.0f};
};

struct ControlIDList
{
    enum TabState { kSearching = 1, kFoundFocused = 2, kFoundNext = 3 };
    int32_t tabState = kSearching;
    int32_t first = -1, last = -1, previous = -1, next = -1;
    bool hasKeyboardControl = false;
    std::vector<ControlIDEntry> entries;
    size_t position = 0;

    void Reset()
    {
        position = 0;
        first = last = previous = next = -1;
        hasKeyboardControl = false;
        tabState = kSearching;
    }
};

struct NamedControl
{
    int32_t id = 0;
    int32_t windowID = -1;
};
using NamedControlTable = std::map<std::string, NamedControl>;

struct GUISharedState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool hoverAllowed = true;
};
GUISharedState& GetGUISharedState();

enum { kGUIDisplayCount = 8 };

// The GUI state of one display while it dispatches.
struct GUIDisplayState
{
    int32_t keyboardControl = 0;
    std::unique_ptr<NamedControlTable> namedControls;
    GUIWindowList* windows = nullptr;
    GUIColor color, backgroundColor, contentColor;
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t keyboardFocusAllowed = 1;
    std::string nextControlName;
    bool hasNextControlName = false;
    std::u16string mouseTooltip, keyboardTooltip;
    ControlIDList* idList = nullptr;
    GUIClipStack clip;
    bool mouseUsed = false;
    int32_t nestingDepth = 0;
    float pixelsPerPoint = 1.0f;
    // The event being dispatched: the state's own record until a master event lends
    // its record (AdoptEvent), which script code and the GUI then read and change alike.
    InputEvent& Current() { return *m_Event; }
    const InputEvent& Current() const { return *m_Event; }
    // The state's own record (if it still has one) goes; the event's serves from now on.
    void AdoptEvent(OrvanEngine::Event& master);
    OrvanEngine::Event* master = nullptr;

    int32_t EventType() const { return m_Event->type; }
    void SetEventType(int32_t type) { m_Event->type = type; }
    Vector2f MousePosition() const { return m_Event->mousePosition; }
    void SetMousePosition(Vector2f p) { m_Event->mousePosition = p; }
    Vector2f Delta() const { return m_Event->delta; }
    void SetDelta(Vector2f d) { m_Event->delta = d; }
    void Use() { SetEventType(InputEvent::kUsed); }

private:
    std::unique_ptr<InputEvent> m_Own = std::make_unique<InputEvent>();
    InputEvent* m_Event = m_Own.get();
};

// Focus types: 1 and everything above 2 focusable; 2 passive (no pending name either).
enum GUIFocusType { kFocusNative = 0, kFocusKeyboard = 1, kFocusPassive = 2 };

void BeginGUIState(GUIDisplayState& state, ControlIDList* list);
void EndGUIState(GUIDisplayState& state);
// -1 in a used event; a fresh number outside OnGUI.
int32_t GetControlID(GUIDisplayState& state, int32_t hint, int32_t focusType, const GUIRect* rect = nullptr);
// The keyboard control after a tab step over the lists (in order); 0 with nothing focusable.
int32_t NextKeyboardControl(const std::vector<ControlIDList*>& lists, bool forward);
void SetNextControlName(GUIDisplayState& state, const std::string& name);
// Keyboard control from the named control (0 when unknown); the window the name
// lives in, or -1.
int32_t FocusControl(GUIDisplayState& state, const std::string& name);
int32_t GetNameOfFocusedControlID(const GUIDisplayState& state, std::string& name);

// The event's type as a control sees it (ignore when it is not its business).
int32_t GetTypeForControl(const GUIDisplayState& state, int32_t id);
// The same without a control: what the event's get_type answers.
int32_t GetFilteredType(const GUIDisplayState& state, int32_t rawType);
// x <= px < x + w and y <= py < y + h.
bool GUIRectContains(const GUIRect& r, Vector2f p);

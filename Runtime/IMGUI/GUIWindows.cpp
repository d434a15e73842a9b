/*
 * Keeps each display's list of script windows and runs their script functions for every GUI event.
 * A declaration through DoGUIWindow only stores a record; the function runs later, from
 * DispatchGUIWindowEvent for input (at most one window), or from FinishGUIWindows for layout and
 * repaint. The layout pass decides which windows live: dispatch clears the used marks,
 * declarations set them again, and finish drops the records left unmarked, so the three must come
 * in that order. A modal window is held apart from the ordered list, and DrawGUIModalWindow paints
 * it after the others. Script references are released once an event is done, while the records
 * themselves stay.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/Rect.h"

// One declared window, with the GUI state in force at its declaration, which CallWindowFunction
// puts back before the function runs.
struct GUIWindowRecord
{
    int32_t id = 0;
    // Handed to BeginGUIState on each run, so a window's controls have an id list of their own,
    // apart from the caller's and other windows'.
    ControlIDList ids;
    GUIRect rect;
    // Sort key, smallest in front. Sort renumbers from 0, so -1 puts a new or raised window ahead
    // of those already numbered.
    int32_t depth = -1;
    GUIContentRecord title;
    bool used = false;
    // Set by a drag or MoveWindow; the next declaration then keeps this rect instead of the one
    // the script passes.
    bool moved = false;
    bool forceRect = false;
    OrvanEngine::Ref<OrvanEngine::GUIStyle> style;
    OrvanEngine::Ref<OrvanEngine::GUISkin> skin;
    GUIColor color, backgroundColor, contentColor;
    int32_t enabled = 1;
    Matrix4x4f matrix = Matrix4x4f::identity;

    // Drops the script objects but keeps id, rect, depth and control ids for the next declaration.
    // A record without a skin is skipped wherever window functions are run.
    void Release()
    {
        style = nullptr;
        skin = nullptr;
    }
};

// Windows of one display. A record is either in the ordered list or in modal, not in both, so code
// that walks the list doesn't meet the modal one.
struct GUIWindowList
{
    // Front first; owned through pointers so a record stays put while a window function runs.
    std::vector<std::unique_ptr<GUIWindowRecord>> windows;
    // -1 stands for no focused window.
    int32_t focusedWindowID = -1;
    bool orderChanged = false;
    // Set only while a window function runs: DoGUIWindow refuses to nest on it, and GUI_DragWindow
    // finds its window through it.
    GUIWindowRecord* drawing = nullptr;
    std::unique_ptr<GUIWindowRecord> modal;

    GUIWindowRecord* Find(int32_t id)
    {
        for (auto& w : windows)
            if (w->id == id)
                return w.get();
        return modal && modal->id == id ? modal.get() : nullptr;
    }
    // The sort is stable, so windows with equal depth keep their order. With A at 0, B at 1 and
    // new windows C and D both at -1, the result is C, D, A, B with depths 0 to 3.
    void Sort()
    {
        std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a->depth < b->depth; });
        for (size_t i = 0; i < windows.size(); ++i)
            windows[i]->depth = static_cast<int32_t>(i);
        orderChanged = false;
    }
    void ReleaseAll()
    {
        for (auto& w : windows)
            w->Release();
        if (modal)
            modal->Release();
    }
};

namespace guiwindows
{
// Holds the state that CallWindowFunction overwrites and doesn't put back itself; its callers save
// once and restore after their last window.
struct SavedGUIState
{
    GUIColor color, backgroundColor, contentColor;
    int32_t enabled;
    Matrix4x4f matrix;
    explicit SavedGUIState(const GUIDisplayState& s)
        : color(s.color), backgroundColor(s.backgroundColor), contentColor(s.contentColor), enabled(s.enabled), matrix(s.clip.GUIMatrix())
    {
    }
    void Restore(GUIDisplayState& s) const
    {
        if (!CompareApproximately(matrix, s.clip.GUIMatrix(), 0.0f))
            s.clip.SetGUIMatrix(s.Current(), matrix);
        s.color = color;
        s.backgroundColor = backgroundColor;
        s.contentColor = contentColor;
        s.enabled = enabled;
    }
};

// With noModal the caller routes events as though no modal window were open.
bool ModalRule(const GUIWindowList& list, bool noModal) { return !noModal && list.modal != nullptr; }

// The pointer in screen coordinates: the clip frame of the dispatch is at the top level.
Vector2f ScreenPointer(const GUIDisplayState& s) { return s.clip.Depth() > 0 ? s.clip.AbsoluteMousePosition() : s.Current().mousePosition; }

// The pointer in the GUI space of a window: through the matrix it was declared under.
Vector2f WindowPointer(const GUIWindowRecord& w, const GUIDisplayState& s) { return GUIClipStack::ScreenToGUI(w.matrix, ScreenPointer(s)); }

// The first hit wins, so the list must be sorted front first before this is called. Each window is
// tested through its own matrix, as two windows may have been declared under different ones.
GUIWindowRecord* WindowUnderPointer(GUIWindowList& list, const GUIDisplayState& s)
{
    if (list.modal && GUIRectContains(list.modal->rect, WindowPointer(*list.modal, s)))
        return list.modal.get();
    for (auto& w : list.windows)
        if (GUIRectContains(w->rect, WindowPointer(*w, s)))
            return w.get();
    return nullptr;
}

const OrvanEngine::ScriptMethod* CallWindowDelegateMethod()
{
    // Looked up each time: scripting may have restarted since the last window.
    return FindScriptMethodInClass(FindScriptClass(OrvanEngine::kEngineImageName, "OrvanEngine", "GUI"), "CallWindowDelegate");
}

const OrvanEngine::ScriptMethod* EndGUIFromExceptionMethod()
{
    return FindScriptMethodInClass(FindScriptClass(OrvanEngine::kEngineImageName, "OrvanEngine", "GUIUtility"), "EndGUIFromException");
}

// Runs one window's script function under its declared state and clip. Id list, clip, drawing mark
// and keyboard focus permission are put back here; colours, enabled and matrix are left to the
// caller's SavedGUIState.
void CallWindowFunction(GUIWindowRecord& w, GUIDisplayState& s, GUIWindowList& list)
{
    s.color = w.color;
    s.backgroundColor = w.backgroundColor;
    s.contentColor = w.contentColor;
    s.enabled = w.enabled;
    if (!CompareApproximately(w.matrix, s.clip.GUIMatrix(), 0.0f))
        s.clip.SetGUIMatrix(s.Current(), w.matrix);
    list.drawing = &w;
    const bool repaint = s.EventType() == InputEvent::kRepaint;
    const bool pointerIn = GUIRectContains(w.rect, WindowPointer(w, s));
    if (repaint && pointerIn)
        s.mouseUsed = true;
    const int32_t focusAllowed = s.keyboardFocusAllowed;
    s.keyboardFocusAllowed = focusAllowed && list.focusedWindowID == w.id;
    // Drawn before the window's clip is pushed, because w.rect is in the outer coordinates. Focus
    // is passed as the "on" argument, so a focused window takes its look from the style's on
    // states.
    if (repaint && w.style && w.style->m_Ptr)
        static_cast<GUIStyleRecord*>(w.style->m_Ptr)->Draw(s, w.rect, w.title, pointerIn, false, list.focusedWindowID == w.id, false);
    // Push works on the event, so the event gets the current type first, and the pointer and delta
    // it holds afterwards are copied back to the state. The Pop below mirrors this.
    s.Current().type = s.EventType();
    s.clip.Push(s.Current(), w.rect, Vector2f(0, 0), Vector2f(0, 0), false);
    s.SetMousePosition(s.Current().mousePosition);
    s.SetDelta(s.Current().delta);
    // BeginGUIState is given the window's list; without this copy the caller's later controls
    // would take their ids from the wrong one.
    ControlIDList* outer = s.idList;
    BeginGUIState(s, &w.ids);
    s.keyboardFocusAllowed = list.focusedWindowID == w.id;
    if (const OrvanEngine::ScriptMethod* call = CallWindowDelegateMethod())
    {
        int32_t id = w.id, force = w.forceRect ? 1 : 0;
        float width = w.rect.width, height = w.rect.height;
        // Kept in locals: the record may be dropped by the function (a layout pass of its own never runs here).
        OrvanEngine::Ref<OrvanEngine::GUISkin> skin = w.skin;
        OrvanEngine::Ref<OrvanEngine::GUIStyle> style = w.style;
        // Values go in by address and objects directly, in the parameter order of
        // CallWindowDelegate.
        void* args[] = {&id, skin.Get(), &force, &width, &height, style.Get()};
        OrvanEngine::Ref<OrvanEngine::ExceptionObject> exception;
        OrvanEngine::InvokeScriptMethod(call, nullptr, args, &exception);
        // The script side decides first whether the exception is one it handles. A null result, as
        // when that call throws too, counts as unhandled, and the first exception is logged.
        if (!exception.IsNullReference())
        {
            bool handled = false;
            if (const OrvanEngine::ScriptMethod* end = EndGUIFromExceptionMethod())
            {
                void* endArgs[] = {exception.Get()};
                OrvanEngine::Ref<OrvanEngine::ExceptionObject> again;
                OrvanEngine::Ref<OrvanEngine::ScriptObject> r = OrvanEngine::InvokeScriptMethod(end, nullptr, endArgs, &again);
                handled = !r.IsNullReference() && *static_cast<const bool*>(OrvanEngine::Unbox(r.Get()));
            }
            if (!handled)
                LogScriptException(exception.Get(), 0);
        }
    }
    // Reached after an exception too, since that comes back through a reference rather than
    // unwinding this function, so the state is closed on both paths.
    EndGUIState(s);
    s.idList = outer;
    s.Current().type = s.EventType();
    // The bottom frame belongs to the dispatch and must stay, so nothing is popped when the
    // window's own clip is already gone.
    if (s.clip.Depth() > 1)
        s.clip.Pop(s.Current());
    s.SetMousePosition(s.Current().mousePosition);
    s.SetDelta(s.Current().delta);
    list.drawing = nullptr;
    s.keyboardFocusAllowed = focusAllowed;
}
} // namespace guiwindows

// While a modal window is open only that window can take the focus; requests for others are
// ignored.
void SetFocusedWindowFromControl(GUIWindowList& windows, int32_t windowID)
{
    if (!windows.modal || windows.modal->id == windowID)
        windows.focusedWindowID = windowID;
}

// Made on the first declaration; the event functions take a null list to mean there are no
// windows.
GUIWindowList* EnsureGUIWindowList(GUIDisplayState& s)
{
    if (!s.windows)
        s.windows = new GUIWindowList();
    return s.windows;
}

void ReleaseGUIWindowReferences(GUIWindowList* list)
{
    if (list)
        list->ReleaseAll();
}

bool GUIWindowListHasModal(const GUIWindowList* list) { return list && list->modal; }

// Records the declaration and returns the rect that holds, which differs from the passed one after
// a move. A call from inside a window function gets an empty rect, and a new second modal window
// gets its own rect back with no record made.
GUIRect DoGUIWindow(GUIDisplayState& s, int32_t id, const GUIRect& rect, const GUIContentRecord& title, const OrvanEngine::Ref<OrvanEngine::GUIStyle>& style,
                    const OrvanEngine::Ref<OrvanEngine::GUISkin>& skin, bool forceRect, bool modal)
{
    GUIWindowList& list = *EnsureGUIWindowList(s);
    if (list.drawing)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path.");
        return GUIRect{};
    }
    GUIWindowRecord* w = list.Find(id);
    if (!w)
    {
        if (modal && list.modal)
        {
            ErrorString("You cannot show two modal windows at once");
            return rect;
        }
        auto made = std::make_unique<GUIWindowRecord>();
        made->id = id;
        w = made.get();
        if (modal)
            list.modal = std::move(made);
        else
        {
            list.windows.push_back(std::move(made));
            list.orderChanged = true;
        }
    }
    else if (modal)
    {
        // A known window that asks to be modal while another one is stays in the list, and the
        // rest of its declaration still applies.
        if (list.modal && list.modal.get() != w)
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
        else if (!list.modal)
        {
            // The search can't fail: no modal record exists here, so Find took w from the list.
            // Moving the pointer leaves the record at its address, so w remains valid after the
            // erase.
            auto it = std::find_if(list.windows.begin(), list.windows.end(), [w](const auto& p) { return p.get() == w; });
            list.modal = std::move(*it);
            list.windows.erase(it);
            list.orderChanged = true;
        }
    }
    // The move wins for one declaration. If a drag took x from 10 to 25 and the script still
    // passes 10, the rect stays at 25 and is returned; a script that stores the result passes 25
    // next time.
    if (w->moved)
        w->moved = false;
    else
        w->rect = rect;
    w->title = title;
    w->style = style;
    w->skin = skin;
    w->used = true;
    // Captured now because the function runs later, when the caller may have changed these.
    w->enabled = s.enabled;
    w->color = s.color;
    w->backgroundColor = s.backgroundColor;
    w->contentColor = s.contentColor;
    w->matrix = s.clip.GUIMatrix();
    w->forceRect = forceRect;
    return w->rect;
}

// Gives an input event to at most one window. With beginClip it opens and closes the clip frame
// itself; otherwise the caller must already have one in place.
void DispatchGUIWindowEvent(GUIDisplayState& s, bool beginClip, bool noModal)
{
    using namespace guiwindows;
    GUIWindowList* list = s.windows;
    if (!list)
        return;
    const SavedGUIState saved(s);
    if (beginClip)
    {
        s.Current().type = s.EventType();
        s.clip.Begin(s.Current());
    }
    // Must come before the pointer tests below, which rely on front-first order.
    if (list->orderChanged)
        list->Sort();
    const int32_t t = s.EventType();
    const bool modalRule = ModalRule(*list, noModal);
    GUIWindowRecord* target = nullptr;
    GUISharedState& shared = GetGUISharedState();
    switch (t)
    {
    case InputEvent::kMouseDown:
        // Cleared first, so a press outside all windows leaves none focused.
        list->focusedWindowID = -1;
        target = modalRule ? list->modal.get() : WindowUnderPointer(*list, s);
        if (target)
        {
            // Raises the pressed window. Pressing the third of depths 0, 1, 2 gives -1, 0, 1 in
            // sorted order, renumbered 0, 1, 2. The target pointer survives the sort, since only
            // the owning pointers move.
            target->depth = -1;
            list->focusedWindowID = target->id;
            list->Sort();
        }
        break;
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        if (modalRule)
            target = list->modal.get();
        else if (shared.hotControl != 0)
            target = list->Find(list->focusedWindowID);
        else
            target = WindowUnderPointer(*list, s);
        break;
    case InputEvent::kScrollWheel:
    case 9:
    case 10:
    case 15: target = modalRule ? list->modal.get() : WindowUnderPointer(*list, s); break;
    case InputEvent::kRepaint:
        // Controls outside the windows may show hover only where no window covers the pointer.
        // Painting is left to FinishGUIWindows, so no state needs restoring before the return.
        shared.hoverAllowed = modalRule ? false : WindowUnderPointer(*list, s) == nullptr;
        if (beginClip)
            s.clip.End(s.Current());
        return;
    case InputEvent::kLayout:
        // No target is set for layout: the functions run in FinishGUIWindows, once the
        // declarations have marked the windows still in use.
        for (auto& w : list->windows)
            w->used = false;
        if (list->modal && !noModal)
            list->modal->used = false;
        break;
    default: target = modalRule ? list->modal.get() : list->Find(list->focusedWindowID); break;
    }
    if (target && target->skin)
        CallWindowFunction(*target, s, *list);
    if (modalRule)
    {
        // Read again because the window function may have used the event. What it left over is
        // hidden from the controls behind the modal window, except that a control holding the
        // pointer still gets its moves and release.
        const int32_t now = s.EventType();
        if (now == InputEvent::kMouseDown || now == InputEvent::kScrollWheel)
            s.SetEventType(InputEvent::kIgnore);
        else if ((now == InputEvent::kMouseUp || now == InputEvent::kMouseMove || now == InputEvent::kMouseDrag) && shared.hotControl == 0)
            s.SetEventType(InputEvent::kIgnore);
    }
    saved.Restore(s);
    if (beginClip)
    {
        s.Current().type = s.EventType();
        s.clip.End(s.Current());
        s.SetMousePosition(s.Current().mousePosition);
    }
}

// Runs after the script's declarations: on repaint it paints the list, on layout it drops
// undeclared windows and lays out the rest.
void FinishGUIWindows(GUIDisplayState& s, bool noModal)
{
    using namespace guiwindows;
    GUIWindowList* list = s.windows;
    if (!list)
        return;
    const SavedGUIState saved(s);
    const int32_t t = s.EventType();
    const bool modalRule = ModalRule(*list, noModal);
    GUISharedState& shared = GetGUISharedState();
    if (t == InputEvent::kRepaint)
    {
        GUIWindowRecord* p = list->modal ? list->modal.get() : WindowUnderPointer(*list, s);
        // Back to front; the records stay owned by the list while each function runs.
        std::vector<GUIWindowRecord*> order;
        for (auto& w : list->windows)
            order.push_back(w.get());
        // The front window is painted last and so covers the others. Only the one under the
        // pointer may show hover, and none while a modal window is open.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
        {
            shared.hoverAllowed = p == *it && !list->modal;
            if ((*it)->skin)
                CallWindowFunction(**it, s, *list);
        }
        shared.hoverAllowed = !modalRule;
    }
    else if (t == InputEvent::kLayout)
    {
        const size_t before = list->windows.size();
        list->windows.erase(std::remove_if(list->windows.begin(), list->windows.end(), [](const auto& w) { return !w->used; }), list->windows.end());
        if (list->windows.size() != before)
            list->orderChanged = true;
        if (!list->Find(list->focusedWindowID))
            list->focusedWindowID = -1;
        // Find above still sees the modal record, so its focus is cleared here, before the reset
        // destroys the id. With noModal its mark was never cleared, and the record is left alone.
        if (!noModal && list->modal && !list->modal->used)
        {
            if (list->focusedWindowID == list->modal->id)
                list->focusedWindowID = -1;
            list->modal.reset();
        }
        if (list->orderChanged)
            list->Sort();
        // modalRule was worked out before the reset above, so the pointer has to be checked again.
        if (modalRule && list->modal && list->modal->skin)
            CallWindowFunction(*list->modal, s, *list);
        std::vector<GUIWindowRecord*> order;
        for (auto& w : list->windows)
            order.push_back(w.get());
        for (GUIWindowRecord* w : order)
            if (w->skin)
                CallWindowFunction(*w, s, *list);
    }
    saved.Restore(s);
    // Under the modal rule the references must last until DrawGUIModalWindow, which needs the skin
    // and then releases them. After layout they are kept for the event that follows.
    if (t != InputEvent::kLayout && !modalRule)
        list->ReleaseAll();
}

// Comes after FinishGUIWindows, which turned hover off under the modal rule; it is allowed again
// for the modal window alone.
void DrawGUIModalWindow(GUIDisplayState& s)
{
    GUIWindowList* list = s.windows;
    if (!list)
        return;
    if (s.EventType() == InputEvent::kRepaint && list->modal && list->modal->skin)
    {
        GetGUISharedState().hoverAllowed = true;
        guiwindows::CallWindowFunction(*list->modal, s, *list);
    }
    if (s.EventType() != InputEvent::kLayout)
        list->ReleaseAll();
}

namespace guiwindows
{
GUIDisplayState& WindowState() { return GetIMGUIModule().GetCurrentDisplayState(); }

GUIContentRecord WindowTitle(const OrvanEngine::GUIContent* content)
{
    GUIContentRecord r;
    if (content)
    {
        r.text = content->m_Text ? content->m_Text->Units() : std::u16string();
        r.tooltip = content->m_Tooltip ? content->m_Tooltip->Units() : std::u16string();
    }
    return r;
}

// A modal window always has its rect forced, whatever the script passes.
void GUI_DoWindow(int32_t id, const OrvanEngine::Rect* rect, const OrvanEngine::GUIContent* title, OrvanEngine::GUIStyle* style, OrvanEngine::GUISkin* skin,
                  bool forceRect, bool modal, OrvanEngine::Rect* out)
{
    const GUIRect r = rect ? GUIRect{rect->x, rect->y, rect->width, rect->height} : GUIRect{};
    const GUIRect got = DoGUIWindow(WindowState(), id, r, WindowTitle(title), OrvanEngine::Ref<OrvanEngine::GUIStyle>(style),
                                    OrvanEngine::Ref<OrvanEngine::GUISkin>(skin), modal ? true : forceRect, modal);
    if (out)
        *out = OrvanEngine::Rect(got.x, got.y, got.width, got.height);
}

void GUILayoutUtility_GetWindowRect(int32_t id, OrvanEngine::Rect* out)
{
    GUIWindowList* list = WindowState().windows;
    GUIWindowRecord* w = list ? list->Find(id) : nullptr;
    if (out)
        *out = w ? OrvanEngine::Rect(w->rect.x, w->rect.y, w->rect.width, w->rect.height) : OrvanEngine::Rect(0, 0, 0, 0);
}

// An equal rect doesn't set the moved mark; if it did, the next declaration's rect would be
// ignored for nothing.
void GUILayoutUtility_MoveWindow(int32_t id, const OrvanEngine::Rect* r)
{
    GUIWindowList* list = WindowState().windows;
    GUIWindowRecord* w = list ? list->Find(id) : nullptr;
    if (!w || !r)
        return;
    const GUIRect to{r->x, r->y, r->width, r->height};
    if (w->rect.x != to.x || w->rect.y != to.y || w->rect.width != to.width || w->rect.height != to.height)
    {
        w->rect = to;
        w->moved = true;
    }
}

// Inside a window function: a press in the drag rectangle takes the pointer,
// a drag moves the window by the pointer's travel.
void GUI_DragWindow(const OrvanEngine::Rect* area)
{
    GUIDisplayState& s = WindowState();
    GUIWindowList* list = s.windows;
    if (!list || !list->drawing || !area)
    {
        ErrorString("Dragging a window can only be done within a window function.");
        return;
    }
    GUIWindowRecord& w = *list->drawing;
    static int32_t dragHint = 0x44726167;
    const GUIRect a{area->x, area->y, area->width, area->height};
    const int32_t id = GetControlID(s, dragHint, kFocusPassive);
    GUISharedState& shared = GetGUISharedState();
    // One pair serves all windows, since only one control can hold the pointer at a time.
    static Vector2f dragStart, windowStart;
    switch (GetTypeForControl(s, id))
    {
    case InputEvent::kMouseDown:
        if (GUIRectContains(a, s.MousePosition()))
        {
            shared.hotControl = id;
            s.Use();
            // Taken from the absolute pointer, as a position local to the window would shift along
            // with it. Pressed at 100 with the window at 40, a drag to 130 gives 40 + 130 - 100 =
            // 70. Measuring from the start also keeps skipped events from adding up to an error.
            dragStart = s.clip.ScreenToGUI(s.clip.AbsoluteMousePosition());
            windowStart = Vector2f(w.rect.x, w.rect.y);
        }
        break;
    case InputEvent::kMouseDrag:
        if (shared.hotControl == id)
        {
            const Vector2f now = s.clip.ScreenToGUI(s.clip.AbsoluteMousePosition());
            GUIRect moved = w.rect;
            moved.x = windowStart.x + now.x - dragStart.x;
            moved.y = windowStart.y + now.y - dragStart.y;
            w.rect = moved;
            // Keeps the next declaration from putting the window back at the script's old rect.
            w.moved = true;
            s.Use();
        }
        break;
    case InputEvent::kMouseUp:
        if (shared.hotControl == id)
        {
            shared.hotControl = 0;
            s.Use();
        }
        break;
    default: break;
    }
}

// The id isn't checked here; the next layout pass resets the focus to -1 if no such window exists.
void GUI_FocusWindow(int32_t id)
{
    if (GUIWindowList* list = WindowState().windows)
        SetFocusedWindowFromControl(*list, id);
}

void GUI_UnfocusWindow()
{
    if (GUIWindowList* list = WindowState().windows)
        if (!list->modal)
            list->focusedWindowID = -1;
}

// Only marks the order as changed. The sort waits for the next dispatch or layout, so calling this
// from a window function doesn't reorder the list midway.
void GUI_BringWindowToFront(int32_t id)
{
    GUIWindowList* list = WindowState().windows;
    if (GUIWindowRecord* w = list ? list->Find(id) : nullptr)
    {
        w->depth = -1;
        list->orderChanged = true;
    }
}
} // namespace guiwindows

// Names and signatures must match the script declarations. The INTERNAL_CALL entries pass their
// Rect by pointer, the others just plain values.
void RegisterGUIWindowBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_CALL_DoWindow", &guiwindows::GUI_DoWindow);
    RegisterInternalCall("OrvanEngine.GUI::INTERNAL_CALL_DragWindow", &guiwindows::GUI_DragWindow);
    RegisterInternalCall("OrvanEngine.GUI::FocusWindow", &guiwindows::GUI_FocusWindow);
    RegisterInternalCall("OrvanEngine.GUI::UnfocusWindow", &guiwindows::GUI_UnfocusWindow);
    RegisterInternalCall("OrvanEngine.GUI::BringWindowToFront", &guiwindows::GUI_BringWindowToFront);
    RegisterInternalCall("OrvanEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect", &guiwindows::GUILayoutUtility_GetWindowRect);
    RegisterInternalCall("OrvanEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow", &guiwindows::GUILayoutUtility_MoveWindow);
}

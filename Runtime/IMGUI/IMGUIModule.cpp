/*
 * Runs the OnGUI methods of registered script components for input, layout and repaint events.
 * Each request becomes a copied event for one display and goes through DispatchGUIEvent. There,
 * components with automatic layout first run a layout pass, are sorted by the depth they left
 * behind, and then run again with the real event: front to back for input until one uses it, back
 * to front for repaint. Keyboard focus and the mouse-used flag are kept in the module between
 * events, while a stack of displays tells script calls which display state they act on.
 * InstallIMGUIModule connects all this to the script side, so components can register only after
 * it has run.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIBindings.h"
#include "Runtime/IMGUI/UserAuthorization.h"

#include <algorithm>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptApi/GUIEvent.h"

using OrvanEngine::ExceptionObject;
using OrvanEngine::Ref;
using OrvanEngine::ScriptMethod;
using OrvanEngine::ScriptObject;

namespace
{
// A missing method is logged here and returned as null, which InvokeStatic skips, so the GUI pass
// goes on without that call.
const ScriptMethod* LookUp(const char* className, const char* method)
{
    const ScriptMethod* m = FindScriptMethodInClass(FindScriptClass(OrvanEngine::kEngineImageName, "OrvanEngine", className), method);
    if (!m)
        ErrorString(FormatString("Unable to find method %s in [%s]OrvanEngine.%s", method, OrvanEngine::kEngineImageName, className).c_str());
    return m;
}

// A static script method; its exception is handed back, or logged when not asked for.
Ref<ScriptObject> InvokeStatic(const ScriptMethod* method, void** args, Ref<ExceptionObject>* raised = nullptr)
{
    if (!method)
        return Ref<ScriptObject>();
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> result = OrvanEngine::InvokeScriptMethod(method, nullptr, args, &exception);
    // With `raised` set, reporting is the caller's job. Otherwise the exception is logged with id
    // 0, because a static call belongs to no component.
    if (!exception.IsNullReference())
    {
        if (raised)
            *raised = exception;
        else
            LogScriptException(exception.Get(), 0);
    }
    return result;
}

// Components are kept as ids and resolved again for each call, because one OnGUI can destroy
// another component. Null means the object is gone or is not a MonoBehaviour.
MonoBehaviour* ResolveGUIBehaviour(InstanceID id)
{
    ::Object* o = ResolveInstanceID(id);
    return o && o->IsDerivedFrom(ClassID(MonoBehaviour)) ? static_cast<MonoBehaviour*>(o) : nullptr;
}

// `absent` is the answer when there is no boxed value, for example because the script method was
// not found.
bool Unboxed(const Ref<ScriptObject>& boxed, bool absent)
{
    return boxed.IsNullReference() ? absent : *static_cast<const bool*>(OrvanEngine::Unbox(boxed.Get()));
}
} // namespace

// ---- registration

void IMGUIModule::AddGUIBehaviour(MonoBehaviour& behaviour)
{
    const InstanceID id = behaviour.GetInstanceID();
    // A second add of the same component changes nothing, so it keeps its place in the list. That
    // place decides the order among components of equal depth.
    if (!m_Registered.insert(id).second)
        return;
    // The display mask is read once, at registration, and stored with the id; the dispatch loop
    // tests only this stored copy.
    m_Behaviours.push_back({id, GetGUITargetDisplayMask(GetBehaviourScriptClass(behaviour))});
}

void IMGUIModule::RemoveGUIBehaviour(MonoBehaviour& behaviour)
{
    // A running dispatch walks a copy of the component list, so it learns of this removal through
    // m_Registered, which IsGUIBehaviour reads.
    const InstanceID id = behaviour.GetInstanceID();
    if (m_Registered.erase(id) == 0)
        return;
    auto it = std::find_if(m_Behaviours.begin(), m_Behaviours.end(), [id](const Registered& r) { return r.behaviour == id; });
    if (it != m_Behaviours.end())
        m_Behaviours.erase(it);
    // A component destroyed inside its own OnGUI leaves no list behind for the pass to use.
    if (auto list = m_IDLists.find(id); list != m_IDLists.end())
    {
        // Display states hold raw pointers into m_IDLists, so they must be cleared before the
        // erase frees the list.
        for (GUIDisplayState& d : m_Displays)
            if (d.idList == &list->second)
                d.idList = nullptr;
        m_IDLists.erase(list);
    }
}

bool IMGUIModule::IsGUIBehaviour(InstanceID id) const { return m_Registered.count(id) != 0; }

// Bit n of the result stands for display n: 1 means display 0 alone, and 5 (binary 101) means
// displays 0 and 2.
int32_t IMGUIModule::GetGUITargetDisplayMask(const OrvanEngine::ScriptClass* klass)
{
    // The display-target attribute is looked up quietly: without it every class draws on display 0.
    static const ScriptMethod* attr = FindScriptMethodInClass(FindScriptClass(OrvanEngine::kEngineImageName, "OrvanEngine", "GUITargetAttribute"), "GetGUITargetAttrValue");
    if (!klass || !attr)
        return 1;
    Ref<ScriptObject> name = ScriptingStringNew("OnGUI");
    void* args[] = {OrvanEngine::GetTypeObject(klass), name.Get()};
    Ref<ExceptionObject> exception;
    // The exception is taken over here and not logged; a failed attribute call falls back to
    // display 0.
    Ref<ScriptObject> result = InvokeStatic(attr, args, &exception);
    if (!exception.IsNullReference() || result.IsNullReference())
        return 1;
    const int32_t mask = *static_cast<const int32_t*>(OrvanEngine::Unbox(result.Get()));
    // As a mask, -1 has all bits set and would match each display, so it is turned into display 0.
    return mask == -1 ? 1 : mask;
}

// ---- script side

void IMGUIModule::LookUpScriptMethods()
{
    if (m_MethodsLooked)
        return;
    // Set before the lookups, so a method that is not found is reported once and not again on each
    // event.
    m_MethodsLooked = true;
    m_MakeMasterEventCurrent = LookUp("Event", "Internal_MakeMasterEventCurrent");
    m_BeginGUI = LookUp("GUIUtility", "BeginGUI");
    m_EndGUI = LookUp("GUIUtility", "EndGUI");
    m_EndGUIFromException = LookUp("GUIUtility", "EndGUIFromException");
    m_SetMouseMoved = GetScriptingManagerIfExists() ? GetCoreScriptingClasses().setMouseMoved : nullptr;
}

void IMGUIModule::SetNativeEvent(OrvanEngine::Event* event)
{
    if (!event || !event->HasRecord())
        return;
    // An event that names a display outside the range is ignored, not clamped as DispatchGUIEvent
    // does with input.
    const int32_t d = event->get_displayIndex();
    if (d >= 0 && d < kGUIDisplayCount)
        GetDisplayState(d).AdoptEvent(*event);
}

void IMGUIModule::MakeEventCurrent(GUIDisplayState& s, const InputEvent& event, int d)
{
    // The script call comes first because it can replace the display's event object through
    // SetNativeEvent. Copying the input before it could fill an object that is no longer current.
    int32_t display = d;
    void* args[] = {&display};
    InvokeStatic(m_MakeMasterEventCurrent, args);
    s.Current() = event;
}

// The innermost running dispatch decides the display. Outside a dispatch the stack is empty, so
// reading or setting GUI.depth acts on display 0.
GUIDisplayState& IMGUIModule::GetCurrentDisplayState() { return GetDisplayState(m_DisplayStack.empty() ? 0 : m_DisplayStack.back()); }

// ---- one component

bool IMGUIModule::CallBehaviour(InstanceID id, int layoutFlag, int d)
{
    // The id may have gone stale since the list was built. False means the event was not used, so
    // the caller moves on to the next component.
    MonoBehaviour* b = ResolveGUIBehaviour(id);
    if (!b)
        return false;
    const ScriptMethod* onGUI = PrepareBehaviourGUI(*b);
    if (!onGUI)
        return false;
    return DoGUIForBehaviour(d, layoutFlag, 0, onGUI, id);
}

bool IMGUIModule::DoGUIForBehaviour(int d, int layoutFlag, int skinMode, const ScriptMethod* onGUI, InstanceID id)
{
    // Returns true when the event ended up used. Once the clip and GUI state are opened below,
    // each way out must close both, or the next component would start inside this one's state.
    GUIDisplayState& s = GetDisplayState(d);
    MonoBehaviour* b = ResolveGUIBehaviour(id);
    Ref<ScriptObject> instance(b ? GetBehaviourInstance(*b) : nullptr);
    // Checked before anything is opened, so there is nothing to undo. A static OnGUI needs a live
    // instance too, although it is invoked without one.
    if (!onGUI || instance.IsNullReference())
        return false;
    s.clip.Begin(s.Current());
    BeginGUIState(s, &GetControlIDList(id));
    // Value arguments are passed by address, so they need locals that outlive the call. `layout`
    // is used again for EndGUI.
    int32_t skin = skinMode, instanceID = id, layout = layoutFlag;
    void* beginArgs[] = {&skin, &instanceID, &layout};
    InvokeStatic(m_BeginGUI, beginArgs);

    Ref<ExceptionObject> exception;
    OrvanEngine::InvokeScriptMethod(onGUI, onGUI->isStatic ? nullptr : instance.Get(), nullptr, &exception);
    if (!exception.IsNullReference())
    {
        // Script decides whether the exception counts as handled. If so, the call ends like a
        // normal one and can still report a used event; if not, it is logged under the component's
        // id and false is returned. The clip stack is cleared rather than ended, because a method
        // that threw may have left clips open.
        void* args[] = {exception.Get()};
        const bool handled = Unboxed(InvokeStatic(m_EndGUIFromException, args), false);
        // The stacks are balanced again before anything is reported.
        s.clip.Clear();
        EndGUIState(s);
        if (!handled)
        {
            LogScriptException(exception.Get(), id);
            return false;
        }
        return s.Current().type == InputEvent::kUsed;
    }
    void* endArgs[] = {&layout};
    InvokeStatic(m_EndGUI, endArgs);
    EndGUIState(s);
    s.clip.End(s.Current());
    return s.Current().type == InputEvent::kUsed;
}

// ---- dispatch

void IMGUIModule::DispatchGUIEvent(InputEvent& event, bool dispatch)
{
    LookUpScriptMethods();
    // The clamped index is used for the state, the focus and the mask test alike, so an
    // out-of-range display cannot index past the arrays.
    const int d = Clamp(event.displayIndex);
    GUIDisplayState& s = m_Displays[d];
    MakeEventCurrent(s, event, d);
    // The guard below pops this entry on each return, the early one included. A stack is needed
    // because a dispatch can start inside another one.
    m_DisplayStack.push_back(d);
    struct PopDisplay
    {
        std::vector<int>& stack;
        int& inputs;
        bool input;
        ~PopDisplay()
        {
            stack.pop_back();
            inputs -= input ? 1 : 0;
        }
    } pop{m_DisplayStack, m_InputDispatches, dispatch};
    m_InputDispatches += dispatch ? 1 : 0;

    // Focus is loaded from the module here and written back at the end; the early return leaves
    // the stored value as it was.
    s.keyboardControl = m_KeyboardControl[d];
    s.pixelsPerPoint = 1.0f;
    const InstanceID dialog = services.authorizationDialog ? services.authorizationDialog() : 0;
    if (dialog == 0 && m_Behaviours.empty())
    {
        // Nothing can use the mouse now, so the flag must not carry over into the next event.
        m_LastMouseUsed = false;
        return;
    }
    if (services.cursorLocked && services.cursorLocked())
        s.Current().mousePosition = Vector2f(-10000.0f, -10000.0f);
    // Window functions run outside any component's call: the script's event must already be this one.
    const int32_t type = s.Current().type;
    // Direction for moving the keyboard focus: character 9 gives 1 (forward), or -1 (backward)
    // when the lowest modifier bit is set; 0 means no move.
    int tab = 0;
    if (type == InputEvent::kKeyDown && (s.Current().character == 9 || s.Current().character == 25))
        tab = (s.Current().modifiers & 1) != 0 ? -1 : 1;

    // Components without automatic layout take the event at once; the others are
    // collected for the layout pass. The list may change while components run.
    m_Walk.clear();
    // The copy also means that a component added during this event waits for the next one.
    if (dialog == 0)
        m_Walk = m_Behaviours;
    m_LayoutList.clear();
    m_LayoutList.reserve(m_Walk.size() + 1);
    // A pending authorization dialog is the one component of the pass, laid out like any other.
    if (dialog != 0)
        m_LayoutList.push_back(dialog);
    bool usedEarly = false;
    for (const Registered& r : m_Walk)
    {
        // With mask 5, display 1 gives 5 & 2 = 0 and the component is skipped, while display 2
        // gives 5 & 4 = 4 and it runs.
        if ((r.displayMask & (1 << d)) == 0 || !IsGUIBehaviour(r.behaviour))
            continue;
        MonoBehaviour* b = ResolveGUIBehaviour(r.behaviour);
        if (!b)
            continue;
        // Components without layout run in registration order and are not sorted by depth. Once
        // one of them uses the event, the rest of them are skipped, but those with layout are
        // still collected.
        if (b->GetUseGUILayout())
            m_LayoutList.push_back(r.behaviour);
        else if (!usedEarly)
            usedEarly = CallBehaviour(r.behaviour, 0, d);
    }

    // Cleared even when no component needs layout; otherwise the loops below would walk the
    // entries of an earlier event.
    m_Entries.clear();
    if (!m_LayoutList.empty())
    {
        s.SetEventType(InputEvent::kLayout);
        DispatchGUIWindowEvent(s, true, !GUIWindowListHasModal(s.windows));
        for (InstanceID id : m_LayoutList)
        {
            CallBehaviour(id, 1, d);
            // Depth is read right after the call, while it still holds what this OnGUI left there.
            m_Entries.push_back({s.depth, id});
        }
        WindowsEndPass(s);
        // Lowest depth, meaning frontmost, comes first, and equal depths keep their order: A 0, B
        // -5, C 0 becomes B, A, C.
        std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
        // The layout pass replaced the event type, so the real one is put back, or Used if a
        // component without layout already took the event.
        s.SetEventType(usedEarly ? InputEvent::kUsed : type);
    }

    if (dispatch)
    {
        // Starts from the previous value, so the flag builds up over several input events until a
        // repaint clears it.
        s.mouseUsed = m_LastMouseUsed;
        bool windowsDone = false;
        if (!usedEarly)
            for (size_t i = 0; i < m_Entries.size(); ++i)
            {
                const Entry& e = m_Entries[i];
                const bool modal = GUIWindowListHasModal(s.windows);
                // Windows get the event once, ahead of the first component at depth 1 or more, or
                // ahead of the last one. With depths -3, 0, 2 the order is -3, 0, windows, 2; with
                // -3, 0 it is -3, windows, 0. A modal window puts them before all components.
                const bool windowsNow = !windowsDone && (modal || i + 1 == m_Entries.size() || e.depth >= 1);
                bool used;
                if (windowsNow)
                {
                    windowsDone = true;
                    DispatchGUIWindowEvent(s, true, !modal);
                    used = s.Current().type == InputEvent::kUsed || s.EventType() == InputEvent::kUsed;
                    if (!used)
                        used = CallBehaviour(e.behaviour, 1, d);
                    // Runs even when a window used the event and the component was skipped, so the
                    // windows' pass is finished either way.
                    WindowsEndPass(s);
                }
                else
                    used = CallBehaviour(e.behaviour, 1, d);
                if (used)
                    break;
            }
        const bool used = s.Current().type == InputEvent::kUsed;
        // A press that nothing used drops the keyboard focus.
        if (type == InputEvent::kMouseDown && !used)
            s.keyboardControl = 0;
        if (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp)
            s.mouseUsed = s.mouseUsed || used;
    }
    else
    {
        s.mouseUsed = false;
        m_LastMouseUsed = false;
        DispatchGUIWindowEvent(s, false, !GUIWindowListHasModal(s.windows));
        // The windows go right after the first component (back to front) whose successor lies at a depth below 1.
        bool windowsDrawn = false;
        // Walks the input order backwards, so what gets input first is painted last, on top. With
        // depths -3, 0, 2 the component at 2 is drawn first, then the windows, then 0 and -3.
        for (size_t k = m_Entries.size(); k-- > 0;)
        {
            // Set again for each component, because the previous call may have changed the type.
            s.SetEventType(type);
            CallBehaviour(m_Entries[k].behaviour, 1, d);
            if (!windowsDrawn && (k == 0 || m_Entries[k - 1].depth < 1))
            {
                windowsDrawn = true;
                s.SetEventType(type);
                WindowsEndPass(s);
            }
        }
        // A modal window is drawn after everything else, matching the input branch, where it comes
        // first.
        if (GUIWindowListHasModal(s.windows))
        {
            s.SetEventType(type);
            s.clip.Begin(s.Current());
            DrawGUIModalWindow(s);
            s.clip.End(s.Current());
        }
    }

    // The key moves the focus only if no control used it. The ID lists are gathered in depth
    // order, so the focus follows the sorted components, not their registration.
    if (tab != 0 && s.Current().type != InputEvent::kUsed && !m_Entries.empty())
    {
        std::vector<ControlIDList*> lists;
        lists.reserve(m_Entries.size());
        for (const Entry& e : m_Entries)
            lists.push_back(&GetControlIDList(e.behaviour));
        s.keyboardControl = NextKeyboardControl(lists, tab > 0);
    }
    ReleaseGUIWindowReferences(s.windows);
    m_KeyboardControl[d] = s.keyboardControl;
    m_LastMouseUsed = s.mouseUsed;
    if (m_LastMouseUsed)
        InvokeStatic(m_SetMouseMoved, nullptr);
    // Only the type goes back to the caller, which looks for Used. Changes such as the mouse
    // position moved away under a locked cursor stay in the display state.
    event.type = s.Current().type;
}

void IMGUIModule::WindowsEndPass(GUIDisplayState& s)
{
    if (!s.windows)
        return;
    // Components that ran before may have changed the current event's type, so it is taken from
    // the display state again, both before and after the windows finish.
    s.Current().type = s.EventType();
    s.clip.Begin(s.Current());
    FinishGUIWindows(s, !GUIWindowListHasModal(s.windows));
    s.Current().type = s.EventType();
    s.clip.End(s.Current());
    s.SetMousePosition(s.Current().mousePosition);
}

void IMGUIModule::ProcessGUIInputEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    // Remembered for later repaint and layout calls, which have no input of their own and borrow
    // the rest of this event's data.
    for (int d = 0; d < kGUIDisplayCount; ++d)
        if (const InputEvent* last = queue.FindLastEventForDisplay(d))
            m_LastEvent[d] = *last;
    // GUI code may pop events itself: the used ones are taken off only while the
    // queue still holds what it held.
    const int count = queue.GetEventCount();
    // A snapshot, so the loop below keeps valid indices even if GUI code changes the queue.
    std::vector<InputEvent> events;
    events.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        events.push_back(queue.GetEventAt(i));
    std::vector<int> used;
    for (int i = 0; i < count; ++i)
    {
        InputEvent copy = events[static_cast<size_t>(i)];
        // Mouse moves are not dispatched and stay in the queue, but they can still be remembered
        // above as a display's last event.
        if (copy.type == InputEvent::kMouseMove)
            continue;
        if ((copy.type == InputEvent::kMouseDown || copy.type == InputEvent::kMouseUp || copy.type == InputEvent::kKeyDown) && services.realtimeSinceStartup)
            m_LastInputTime[Clamp(copy.displayIndex)] = static_cast<float>(services.realtimeSinceStartup());
        DispatchGUIEvent(copy, true);
        if (copy.type == InputEvent::kUsed)
            used.push_back(i);
    }
    if (queue.GetEventCount() != count)
        return;
    // Removed from the back so the remaining indices stay right: with 1 and 3 used, removing 1
    // first would shift event 3 to index 2.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        queue.RemoveEventAt(*it);
}

void IMGUIModule::RepaintGUIForDisplay(int displayIndex)
{
    InputEvent event = m_LastEvent[Clamp(displayIndex)];
    event.type = InputEvent::kRepaint;
    event.displayIndex = Clamp(displayIndex);
    // The same test as in DispatchGUIEvent, made earlier so that drawing is not set up for an
    // empty pass.
    if (m_Behaviours.empty() && !(services.authorizationDialog && services.authorizationDialog() != 0))
    {
        m_LastMouseUsed = false;
        return;
    }
    BeginGUIRepaintDrawing();
    DispatchGUIEvent(event, false);
    EndGUIRepaintDrawing();
}

void IMGUIModule::LayoutGUIForDisplay(int displayIndex)
{
    InputEvent event = m_LastEvent[Clamp(displayIndex)];
    event.type = InputEvent::kLayout;
    event.displayIndex = Clamp(displayIndex);
    if (m_Behaviours.empty() && !(services.authorizationDialog && services.authorizationDialog() != 0))
        return;
    // Takes the input path although it carries no input: nothing is drawn, and the mouse-used flag
    // is not reset as it is on repaint.
    DispatchGUIEvent(event, true);
}

// ---- start-up

IMGUIModule& GetIMGUIModule()
{
    // Created on first use and never deleted, so components removed late during shutdown still
    // find a live module.
    static IMGUIModule* module = new IMGUIModule();
    return *module;
}

namespace
{
// Hooks and internal calls are plain function pointers that carry no object, so these wrappers
// fetch the module themselves.
void AddGUIBehaviourHook(MonoBehaviour& b) { GetIMGUIModule().AddGUIBehaviour(b); }
void RemoveGUIBehaviourHook(MonoBehaviour& b) { GetIMGUIModule().RemoveGUIBehaviour(b); }
void GUI_SetNativeEvent(OrvanEngine::Event* event) { GetIMGUIModule().SetNativeEvent(event); }
int32_t GUI_GetDepth() { return GetIMGUIModule().GetCurrentDisplayState().depth; }
void GUI_SetDepth(int32_t value) { GetIMGUIModule().GetCurrentDisplayState().depth = value; }
int32_t GUIUtility_GetGUIDepth() { return GetIMGUIModule().GetCurrentDisplayState().nestingDepth; }
} // namespace

void InstallIMGUIModule()
{
    ScriptGUIHooks hooks;
    hooks.add = &AddGUIBehaviourHook;
    hooks.remove = &RemoveGUIBehaviourHook;
    SetScriptGUIHooks(hooks);
    // The string is the key by which the script method finds its native function, so a renamed
    // class or method on the script side has to be changed here too.
    OrvanEngine::RegisterInternalCall("OrvanEngine.Event::Internal_SetNativeEvent", &GUI_SetNativeEvent);
    OrvanEngine::RegisterInternalCall("OrvanEngine.GUI::get_depth", &GUI_GetDepth);
    OrvanEngine::RegisterInternalCall("OrvanEngine.GUI::set_depth", &GUI_SetDepth);
    OrvanEngine::RegisterInternalCall("OrvanEngine.GUIUtility::Internal_GetGUIDepth", &GUIUtility_GetGUIDepth);
    RegisterIMGUIBindings();
    RegisterUserAuthorizationBindings();
}

#pragma once
// The immediate-mode GUI module: it runs the OnGUI method of script components
// once for every queued input event and once per display for the repaint.
//
// A frame: the player loop's GUI input hook (after physics interpolation, before
// the script mouse events) dispatches every queued event except mouse moves and
// takes the events GUI code used off the queue, so Event.PopEvent later sees only
// the others; the frame renderer's overlay hook, after each display's cameras and
// canvases, dispatches one repaint event made from the display's latest input.
// Every event first goes to the components that use automatic layout as a layout
// event; they are then ordered by the GUI depth each left (lower first: in front)
// and receive the event front to back until one uses it; the repaint goes back to
// front. Components that do not use automatic layout get the event first, in
// registration order, without the layout event.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Objects/BaseObject.h"

class MonoBehaviour;
namespace OrvanEngine
{
class Event;
struct ScriptClass;
struct ScriptMethod;
} // namespace OrvanEngine

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // One component's OnGUI for the current event of the display; true when the
    // event ended up used.
    virtual bool DoGUIForBehaviour(int displayIndex, int layoutFlag, int skinMode, const OrvanEngine::ScriptMethod* onGUI, InstanceID behaviour) = 0;
    virtual void AddGUIBehaviour(MonoBehaviour& behaviour) = 0;
    virtual void RemoveGUIBehaviour(MonoBehaviour& behaviour) = 0;
    // The displays whose events the class's OnGUI receives (bit d: display d).
    virtual int32_t GetGUITargetDisplayMask(const OrvanEngine::ScriptClass* klass) = 0;
};

// What the module reads of the rest of the engine (all optional).
struct IMGUIServices
{
    bool (*cursorLocked)() = nullptr;
    double (*realtimeSinceStartup)() = nullptr;
    // While a user-authorization request is pending: the dialog's script component,
    // which alone takes every event; 0 otherwise.
    InstanceID (*authorizationDialog)() = nullptr;
};

class IMGUIModule final : public IIMGUI
{
public:
    bool DoGUIForBehaviour(int displayIndex, int layoutFlag, int skinMode, const OrvanEngine::ScriptMethod* onGUI, InstanceID behaviour) override;
    void AddGUIBehaviour(MonoBehaviour& behaviour) override;
    void RemoveGUIBehaviour(MonoBehaviour& behaviour) override;
    int32_t GetGUITargetDisplayMask(const OrvanEngine::ScriptClass* klass) override;

    // The player loop's GUI input hook.
    void ProcessGUIInputEvents();
    // The frame renderer's overlay hook.
    void RepaintGUIForDisplay(int displayIndex);
    // In place of the repaint on a refresh that draws nothing: a layout pass, no drawing.
    void LayoutGUIForDisplay(int displayIndex);
    // dispatch: an input event (true) or the repaint (false). The event's final
    // type is written back.
    void DispatchGUIEvent(InputEvent& event, bool dispatch);

    GUIDisplayState& GetDisplayState(int displayIndex) { return m_Displays[Clamp(displayIndex)]; }
    // The display's keyboard control, also the one its next dispatch starts from.
    void SetKeyboardControl(int displayIndex, int32_t id)
    {
        m_KeyboardControl[Clamp(displayIndex)] = id;
        m_Displays[Clamp(displayIndex)].keyboardControl = id;
    }
    // The state of the display being dispatched (display 0 outside a dispatch).
    GUIDisplayState& GetCurrentDisplayState();
    int GetCurrentDisplayIndex() const { return m_DisplayStack.empty() ? 0 : m_DisplayStack.back(); }
    bool IsGUIBehaviour(InstanceID behaviour) const;
    size_t GetGUIBehaviourCount() const { return m_Behaviours.size(); }
    bool GetLastMouseUsed() const { return m_LastMouseUsed; }
    // Whether an input event (not a repaint) is being handed out now.
    bool IsDispatchingInput() const { return m_InputDispatches > 0; }
    float GetLastInputTime(int displayIndex) const { return m_LastInputTime[Clamp(displayIndex)]; }
    // The master event of the display adopts this record (the script side's call).
    void SetNativeEvent(OrvanEngine::Event* event);
    // Script methods are looked up again at the next dispatch (scripting restarts).
    void ForgetScriptMethods() { m_MethodsLooked = false; }
    // The control IDs of a component, made on first use.
    ControlIDList& GetControlIDList(InstanceID behaviour) { return m_IDLists[behaviour]; }

    IMGUIServices services;

private:
    struct Entry
    {
        int32_t depth;
        InstanceID behaviour;
    };
    struct Registered
    {
        InstanceID behaviour;
        int32_t displayMask;
    };
    static int Clamp(int d) { return d < 0 || d >= kGUIDisplayCount ? 0 : d; }
    bool CallBehaviour(InstanceID behaviour, int layoutFlag, int displayIndex);
    void MakeEventCurrent(GUIDisplayState& state, const InputEvent& event, int displayIndex);
    // The windows' end pass inside a clip frame of its own.
    void WindowsEndPass(GUIDisplayState& state);
    void LookUpScriptMethods();

    std::vector<Registered> m_Behaviours;   // registration order
    std::unordered_set<InstanceID> m_Registered;
    std::vector<Entry> m_Entries;
    std::vector<InstanceID> m_LayoutList;
    std::vector<Registered> m_Walk;
    GUIDisplayState m_Displays[kGUIDisplayCount];
    int32_t m_KeyboardControl[kGUIDisplayCount] = {};
    InputEvent m_LastEvent[kGUIDisplayCount];
    float m_LastInputTime[kGUIDisplayCount] = {};
    bool m_LastMouseUsed = false;
    int m_InputDispatches = 0;
    std::vector<int> m_DisplayStack;
    std::unordered_map<InstanceID, ControlIDList> m_IDLists;

    bool m_MethodsLooked = false;
    const OrvanEngine::ScriptMethod* m_MakeMasterEventCurrent = nullptr;
    const OrvanEngine::ScriptMethod* m_BeginGUI = nullptr;
    const OrvanEngine::ScriptMethod* m_EndGUI = nullptr;
    const OrvanEngine::ScriptMethod* m_EndGUIFromException = nullptr;
    const OrvanEngine::ScriptMethod* m_GetGUITargetAttrValue = nullptr;
    const OrvanEngine::ScriptMethod* m_SetMouseMoved = nullptr;
};

// The module's one instance (made on first use) and its start-up: the script
// component hooks and the internal calls of the GUI state.
IMGUIModule& GetIMGUIModule();
void InstallIMGUIModule();

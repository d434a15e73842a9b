// The engine's OnGUI calls: which components the immediate-mode GUI module calls
// for an input event and for a repaint, in what order, with what event, and what
// a used event, an exception or a destroyed component does to the pass.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/GUISourceSkin.h"

namespace OrvanEngine::scripttest
{
namespace
{
std::vector<std::string> g_GuiCalls;

const char* GuiPassTypeName(EventType t)
{
    switch (t)
    {
    case EventType::MouseDown: return "down";
    case EventType::MouseUp: return "up";
    case EventType::KeyDown: return "key";
    case EventType::Repaint: return "repaint";
    case EventType::Layout: return "layout";
    case EventType::Used: return "used";
    default: return "other";
    }
}

class GuiRecorder : public MonoBehaviour
{
public:
    static inline std::string s_NextTag;
    std::string tag = s_NextTag;
    int32_t depth = 1;
    EventType uses = EventType::Ignore;   // the event type this one takes
    std::function<void(GuiRecorder&)> onGui;

    void Start() { g_GuiCalls.push_back(tag + ".Start"); }
    void OnGUI()
    {
        const Ref<Event> e = Event::get_current();
        std::string line = tag + ":" + GuiPassTypeName(e->get_type());
        if (e->get_isMouse())
            line += " (" + std::to_string(int(e->get_mousePosition().x)) + "," + std::to_string(int(e->get_mousePosition().y)) + ") b" +
                    std::to_string(e->get_button());
        g_GuiCalls.push_back(line);
        if (GUIUtility::Internal_GetGUIDepth() != 1)
            g_GuiCalls.push_back("nesting " + std::to_string(GUIUtility::Internal_GetGUIDepth()));
        GUI::set_depth(depth);
        if (e->get_type() == uses)
            e->Use();
        if (onGui)
            onGui(*this);
    }
};

// Lays nothing out: takes each event before the layout pass.
class GuiFixedRecorder : public GuiRecorder
{
};

// No OnGUI: never listed.
class GuiBystander : public MonoBehaviour
{
};

void RegisterGuiPassTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("GuiPassTest.dll");
    img.Class<GuiRecorder>("Test", "GuiRecorder").Base<MonoBehaviour>().Method("Start", &GuiRecorder::Start).Method("OnGUI", &GuiRecorder::OnGUI);
    img.Class<GuiFixedRecorder>("Test", "GuiFixedRecorder").Base<GuiRecorder>();
    img.Class<GuiBystander>("Test", "GuiBystander").Base<MonoBehaviour>();
}

InputEvent GuiPassMouse(int32_t type, float x, float y, int32_t button = 0)
{
    InputEvent e;
    e.type = type;
    e.mousePosition = Vector2f(x, y);
    e.button = button;
    return e;
}

struct GUIPass : ScriptWorld
{
    static inline InstanceID s_Dialog = 0;
    static InstanceID PendingDialog() { return s_Dialog; }
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterGuiPassTestClasses();
        InstallIMGUIModule();
        UseSourceGUISkin();
        GetGUIEventManager().ClearEvents();
        g_GuiCalls.clear();
        GetIMGUIModule().services.authorizationDialog = nullptr;
    }
    void TearDown() override
    {
        GetIMGUIModule().services.authorizationDialog = nullptr;
        s_Dialog = 0;
        ScriptWorld::TearDown();
        GetGUIEventManager().ClearEvents();
    }
    template <class T = GuiRecorder>
    static Ref<T> Add(const Ref<GameObject>& go, const char* tag)
    {
        GuiRecorder::s_NextTag = tag;
        return go->AddComponent(TypeOf<T>()).template As<T>();
    }
    static std::vector<std::string> Take()
    {
        std::vector<std::string> r;
        r.swap(g_GuiCalls);
        return r;
    }
    static std::vector<std::string> Repaint()
    {
        g_GuiCalls.clear();
        GetIMGUIModule().RepaintGUIForDisplay(0);
        return Take();
    }
    static std::vector<std::string> Input(std::initializer_list<InputEvent> events)
    {
        for (const InputEvent& e : events)
            GetGUIEventManager().QueueEvent(e);
        g_GuiCalls.clear();
        GetIMGUIModule().ProcessGUIInputEvents();
        return Take();
    }
    static std::vector<int32_t> QueuedTypes()
    {
        std::vector<int32_t> r;
        for (int i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
            r.push_back(GetGUIEventManager().GetEventAt(i).type);
        return r;
    }
};

using Lines = std::vector<std::string>;

TEST_F(GUIPass, TheRepaintLaysOutInRegistrationOrderThenDrawsBackToFrontAfterEachStart)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<GuiRecorder> a = Add(go, "a");
    go->AddComponent(TypeOf<GuiBystander>());
    Ref<GuiRecorder> b = Add(go, "b");
    EXPECT_TRUE(GetIMGUIModule().IsGUIBehaviour(a->GetInstanceID()));
    EXPECT_EQ(GetIMGUIModule().GetGUIBehaviourCount(), 2u);
    EXPECT_EQ(Repaint(), (Lines{"a.Start", "a:layout", "b.Start", "b:layout", "b:repaint", "a:repaint"}));
    // Equal depths keep registration order in front; a deeper one is drawn first.
    // The depth a component leaves in the layout pass orders the same event.
    a->depth = 5;
    EXPECT_EQ(Repaint(), (Lines{"a:layout", "b:layout", "a:repaint", "b:repaint"}));
    EXPECT_EQ(GUIUtility::Internal_GetGUIDepth(), 0);
}

TEST_F(GUIPass, InputEventsGoFrontToBackUntilOneIsUsedAndUsedEventsLeaveTheQueue)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<GuiRecorder> a = Add(go, "a");
    Ref<GuiRecorder> b = Add(go, "b");
    Repaint();
    b->uses = EventType::MouseDown;
    EXPECT_EQ(Input({GuiPassMouse(InputEvent::kMouseMove, 1, 1), GuiPassMouse(InputEvent::kMouseDown, 10, 20, 1), GuiPassMouse(InputEvent::kKeyDown, 0, 0)}),
              (Lines{"a:layout", "b:layout", "a:down (10,20) b1", "b:down (10,20) b1",   // b takes the press
                     "a:layout", "b:layout", "a:key", "b:key"}));
    // The move was never dispatched and stays, as does the key nobody used; the press is gone.
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{InputEvent::kMouseMove, InputEvent::kKeyDown}));
    EXPECT_TRUE(GetIMGUIModule().GetLastMouseUsed());
    // The repaint after it shows the display's latest event's pointer.
    GetGUIEventManager().ClearEvents();
    b->depth = 0;   // now in front: b takes the press before a sees it
    Repaint();
    EXPECT_EQ(Input({GuiPassMouse(InputEvent::kMouseDown, 3, 4)}), (Lines{"a:layout", "b:layout", "b:down (3,4) b0"}));
    EXPECT_EQ(Repaint(), (Lines{"a:layout", "b:layout", "a:repaint", "b:repaint"}));
    EXPECT_FALSE(GetIMGUIModule().GetLastMouseUsed());
}

TEST_F(GUIPass, AComponentWithoutAutomaticLayoutTakesTheEventFirstAndCanKeepItFromTheOthers)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<GuiRecorder> a = Add(go, "a");
    Ref<GuiFixedRecorder> fixed = Add<GuiFixedRecorder>(go, "fixed");
    fixed->set_useGUILayout(false);
    Repaint();
    EXPECT_EQ(Repaint(), (Lines{"fixed:repaint", "a:layout", "a:repaint"}));
    fixed->uses = EventType::MouseUp;
    EXPECT_EQ(Input({GuiPassMouse(InputEvent::kMouseUp, 5, 5)}), (Lines{"fixed:up (5,5) b0", "a:layout"}));
    EXPECT_TRUE(QueuedTypes().empty());
}

TEST_F(GUIPass, DisabledDestroyedAndInactiveComponentsLeaveTheListEvenDuringAPass)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<GameObject> other = New<GameObject>("Other");
    Ref<GuiRecorder> a = Add(go, "a");
    Ref<GuiRecorder> b = Add(other, "b");
    Ref<GuiRecorder> c = Add(go, "c");
    Repaint();
    a->set_enabled(false);
    EXPECT_EQ(Repaint(), (Lines{"b:layout", "c:layout", "c:repaint", "b:repaint"}));
    a->set_enabled(true);   // joins again at the end
    EXPECT_EQ(Repaint(), (Lines{"b:layout", "c:layout", "a:layout", "a:repaint", "c:repaint", "b:repaint"}));
    // b destroys c's object in the layout pass: c is called no more, a (on it too) neither.
    bool once = true;
    b->onGui = [&go, &once](GuiRecorder&) {
        if (std::exchange(once, false))
            Object::DestroyImmediate(go);
    };
    EXPECT_EQ(Repaint(), (Lines{"b:layout", "b:repaint"}));
    EXPECT_EQ(GetIMGUIModule().GetGUIBehaviourCount(), 1u);
    other->SetActive(false);
    EXPECT_EQ(Repaint(), Lines{});
    EXPECT_EQ(GetIMGUIModule().GetGUIBehaviourCount(), 0u);
}

TEST_F(GUIPass, AnExceptionInOnGUIIsLoggedAgainstItsComponentAndTheExitExceptionEndsThePassQuietly)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<GuiRecorder> a = Add(go, "a");
    Ref<GuiRecorder> b = Add(go, "b");
    Repaint();
    ScriptLogCapture log;
    a->onGui = [](GuiRecorder&) { ThrowScriptException(NewExceptionObject(nullptr, "broken gui")); };
    b->onGui = [](GuiRecorder&) { GUI::ExitGUI(); };
    EXPECT_EQ(Repaint(), (Lines{"a:layout", "b:layout", "b:repaint", "a:repaint"}));
    size_t errors = 0;
    for (const ScriptLogRecord& r : log.Records())
        if (r.message.find("broken gui") != std::string::npos)
        {
            ++errors;
            EXPECT_EQ(r.instanceID, a->GetInstanceID());
        }
    EXPECT_EQ(errors, 2u);   // the layout and the repaint call; b's exit is no error
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_EQ(GUIUtility::Internal_GetGUIDepth(), 0);
}

// A component without a display attribute draws on display 0 only: another display's events and
// repaints pass it by. With the cursor locked the pointer is far off screen.
TEST_F(GUIPass, AnotherDisplaysEventsPassAComponentByAndALockedCursorIsFarOffScreen)
{
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<GuiFixedRecorder> fixed = Add<GuiFixedRecorder>(go, "fixed");
    fixed->set_useGUILayout(false);
    InputEvent elsewhere = GuiPassMouse(InputEvent::kMouseDown, 5, 5);
    elsewhere.displayIndex = 1;
    EXPECT_EQ(Input({elsewhere}), Lines{});
    g_GuiCalls.clear();
    GetIMGUIModule().RepaintGUIForDisplay(1);
    EXPECT_EQ(Take(), Lines{});
    // Nothing ran, not even Start; an unused event stays queued, so each step starts from an empty queue.
    GetGUIEventManager().ClearEvents();
    EXPECT_EQ(Input({GuiPassMouse(InputEvent::kMouseDown, 5, 5)}), (Lines{"fixed.Start", "fixed:down (5,5) b0"}));
    GetGUIEventManager().ClearEvents();
    bool (*const unlocked)() = GetIMGUIModule().services.cursorLocked;
    GetIMGUIModule().services.cursorLocked = [] { return true; };
    const Lines locked = Input({GuiPassMouse(InputEvent::kMouseDown, 5, 5)});
    GetIMGUIModule().services.cursorLocked = unlocked;
    EXPECT_EQ(locked, (Lines{"fixed:down (-10000,-10000) b0"}));
}

TEST_F(GUIPass, WithNoGUIComponentNothingIsCalledAndNoEventIsTaken)
{
    Ref<GameObject> go = New<GameObject>("Go");
    go->AddComponent(TypeOf<GuiBystander>());
    EXPECT_EQ(Input({GuiPassMouse(InputEvent::kMouseDown, 1, 1), GuiPassMouse(InputEvent::kMouseUp, 1, 1)}), Lines{});
    EXPECT_EQ(QueuedTypes().size(), 2u);
    EXPECT_FALSE(GetIMGUIModule().GetLastMouseUsed());
}
// While an authorization request is pending its dialog alone sees the events, even with
// no other GUI component; once it is answered the others are back.
TEST_F(GUIPass, APendingAuthorizationDialogAloneTakesTheEvents)
{
    GetIMGUIModule().services.authorizationDialog = &GUIPass::PendingDialog;
    Ref<GameObject> host = New<GameObject>("UserAuthorizationDialog");
    Ref<GuiFixedRecorder> dialog = Add<GuiFixedRecorder>(host, "dialog");
    dialog->set_useGUILayout(false);   // laid out all the same while it is the dialog
    s_Dialog = dialog->GetInstanceID();
    dialog->uses = EventType::MouseDown;
    EXPECT_EQ(Repaint(), (Lines{"dialog.Start", "dialog:layout", "dialog:repaint"}));
    Ref<GameObject> go = New<GameObject>("Go");
    Ref<GuiRecorder> a = Add(go, "a");
    EXPECT_EQ(Repaint(), (Lines{"dialog:layout", "dialog:repaint"})) << "a is not called";
    EXPECT_EQ(Input({GuiPassMouse(InputEvent::kMouseDown, 2, 3)}), (Lines{"dialog:layout", "dialog:down (2,3) b0"}));
    EXPECT_TRUE(QueuedTypes().empty());
    s_Dialog = 0;
    EXPECT_EQ(Repaint(), (Lines{"dialog:repaint", "a.Start", "a:layout", "a:repaint"}));
}

} // namespace
} // namespace OrvanEngine::scripttest

/*
 * Gives UI tests a small world in which input, time and screen size come from plain data instead
 * of a real device. The engine calls the UI library makes are redirected to functions that read
 * the one TestDevice. A test changes that device, runs a frame, and compares the shared event log
 * that the recorder components append to. Device and log live as long as the process, so SetUp
 * resets both before each test. TestRaycaster finds the targets by rectangle and depth, without
 * any drawing.
 */
#include "UILibrary/Tests/UITestWorld.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"

// The engine's texture calls, compiled into this test program from the player's bindings.
void RegisterTextureBindings();

namespace OrvanEngine::UI::test
{
namespace
{
TestDevice& D() { return TestDevice::Get(); }

// The device holds three buttons, 0 to 2. Any other index reads as not pressed instead of reaching
// outside the array.
bool MouseDown(int32_t b) { return b >= 0 && b < 3 && D().mouseDown[b]; }
bool MouseUp(int32_t b) { return b >= 0 && b < 3 && D().mouseUp[b]; }
bool MouseHeld(int32_t b) { return b >= 0 && b < 3 && D().mouseHeld[b]; }
void MousePosition(Vector3* out) { *out = Vector3(D().mouse.x, D().mouse.y, 0.0f); }
void ScrollDelta(Vector2* out) { *out = D().scroll; }
bool MousePresent() { return D().mousePresent; }
bool TouchSupported() { return D().touchSupported; }
int32_t TouchCount() { return static_cast<int32_t>(D().touches.size()); }
// Unlike the mouse buttons, a bad index throws here: at() checks the range, and a negative index
// becomes a huge one when cast.
void GetTouch(int32_t i, Touch* out) { *out = D().touches.at(static_cast<size_t>(i)); }
float AxisRaw(const String* name)
{
    // A null name is treated as empty, which matches neither axis and so gives 0.
    const std::string n = name ? name->ToUTF8() : "";
    return n == "Horizontal" ? D().horizontal : (n == "Vertical" ? D().vertical : 0.0f);
}
bool ButtonDown(const String* name)
{
    const std::string n = name ? name->ToUTF8() : "";
    // A button counts as newly pressed for as long as its name is listed. Frame does not clear the
    // list, so a test that wants a single press must remove the name itself.
    return std::find(D().buttonsDown.begin(), D().buttonsDown.end(), n) != D().buttonsDown.end();
}
float UnscaledTime() { return D().unscaledTime; }
float UnscaledDeltaTime() { return D().unscaledDeltaTime; }
// With a time scale of 0 this is 0 while the unscaled clock keeps running, which lets tests tell
// the two apart.
float ScaledDeltaTime() { return D().unscaledDeltaTime * D().timeScale; }
int32_t LockState() { return D().cursorLocked ? 1 : 0; }
int32_t LayerValue(int32_t id) { return id; }
bool Playing() { return true; }
// The screen of the drawing side's tests, so that either world may answer first.
int32_t ScreenWidth() { return TestScreen::Get().width; }
int32_t ScreenHeight() { return TestScreen::Get().height; }

void RegisterTestClasses()
{
    // The bases UIBehaviour and BaseRaycaster belong to the library, so SetUp registers the
    // library's classes before calling this.
    ScriptImageBuilder img = RegisterScriptImage("OrvanUITests.dll");
    img.Class<Recorder>("UITest", "Recorder").Base<MonoBehaviour>();
    img.Class<DragRecorder>("UITest", "DragRecorder").Base<MonoBehaviour>();
    img.Class<TestGraphic>("UITest", "TestGraphic").Base<UIBehaviour>();
    img.Class<TestRaycaster>("UITest", "TestRaycaster").Base<BaseRaycaster>();
}

void EnsureUIWorld()
{
    // The engine's canvas and rectangle bindings, as the graphics tests have them.
    scripttest::EnsureUIFacingBindings();
    static bool texturesBound = false;
    if (!texturesBound)
    {
        texturesBound = true;
        ::RegisterTextureBindings();
    }
    // Every time: other worlds in the same process register the engine's own calls
    // under these names (the time bindings, the editor flags).
    using scripttest::StandInForInternalCall;
    // Calls are tied to functions by name alone, so each function's signature must match what
    // callers of that name pass. Those that return structures write through a pointer, as
    // MousePosition does.
    StandInForInternalCall("OrvanEngine.Input::GetMouseButton", &MouseHeld);
    StandInForInternalCall("OrvanEngine.Input::GetMouseButtonDown", &MouseDown);
    StandInForInternalCall("OrvanEngine.Input::GetMouseButtonUp", &MouseUp);
    StandInForInternalCall("OrvanEngine.Input::INTERNAL_get_mousePosition", &MousePosition);
    StandInForInternalCall("OrvanEngine.Input::INTERNAL_get_mouseScrollDelta", &ScrollDelta);
    StandInForInternalCall("OrvanEngine.Input::get_mousePresent", &MousePresent);
    StandInForInternalCall("OrvanEngine.Input::get_touchSupported", &TouchSupported);
    StandInForInternalCall("OrvanEngine.Input::get_touchCount", &TouchCount);
    StandInForInternalCall("OrvanEngine.Input::INTERNAL_CALL_GetTouch", &GetTouch);
    StandInForInternalCall("OrvanEngine.Input::GetAxisRaw", &AxisRaw);
    StandInForInternalCall("OrvanEngine.Input::GetButtonDown", &ButtonDown);
    StandInForInternalCall("OrvanEngine.Time::get_unscaledTime", &UnscaledTime);
    StandInForInternalCall("OrvanEngine.Time::get_unscaledDeltaTime", &UnscaledDeltaTime);
    StandInForInternalCall("OrvanEngine.Time::get_deltaTime", &ScaledDeltaTime);
    // Real-time waits follow the device's unscaled clock.
    StandInForInternalCall("OrvanEngine.Time::get_realtimeSinceStartup", &UnscaledTime);
    StandInForInternalCall("OrvanEngine.Cursor::get_lockState", &LockState);
    StandInForInternalCall("OrvanEngine.SortingLayer::GetLayerValueFromID", &LayerValue);
    StandInForInternalCall("OrvanEngine.Application::get_isPlaying", &Playing);
    StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &scripttest::TestWhiteTexture);
    StandInForInternalCall("OrvanEngine.Screen::get_width", &ScreenWidth);
    StandInForInternalCall("OrvanEngine.Screen::get_height", &ScreenHeight);
}
} // namespace

TestDevice& TestDevice::Get()
{
    // One device for the whole process. SetUp assigns a fresh value to it, so references stay
    // valid while the contents start over.
    static TestDevice device;
    return device;
}

Touch TestDevice::MakeTouch(int32_t finger, Vector2 position, TouchPhase phase)
{
    // Fields not set below are zero. Position and raw position are equal, so a touch made here
    // carries no movement of its own.
    Touch t{};
    t.m_FingerId = finger;
    t.m_Position = position;
    t.m_RawPosition = position;
    t.m_Phase = static_cast<int32_t>(phase);
    t.m_Type = static_cast<int32_t>(TouchType::Direct);
    t.m_TapCount = 1;
    return t;
}

bool Logged(const ScriptLogCapture& log, const std::string& part)
{
    // Matches a part anywhere inside a single message. An empty part matches the first message
    // there is, but an empty log still gives false.
    for (const std::string& m : log.Messages())
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string>& EventLog()
{
    // Shared by all recorders, so the entries also keep the order of events between different
    // objects.
    static std::vector<std::string> log;
    return log;
}

void Recorder::Note(const char* what)
{
    // The entry is written before the exception is raised, so a handler that fails still leaves
    // proof that it was called.
    EventLog().push_back(ToUTF8(get_gameObject()->get_name()) + "." + what);
    if (raise)
        RaiseInvalidOperationException("handler failed on purpose");
}

void Recorder::OnPointerClick(const Ref<PointerEventData>& e)
{
    // The click count is part of the entry: the second click of a double click on "A" gives
    // "A.Click2".
    EventLog().push_back(ToUTF8(get_gameObject()->get_name()) + ".Click" + std::to_string(e->clickCount));
}

void Recorder::OnMove(const Ref<AxisEventData>& e)
{
    // Indexed directly by the move direction, so the names must stay in the order of that enum's
    // values.
    static const char* names[] = {"Left", "Up", "Right", "Down", "None"};
    EventLog().push_back(ToUTF8(get_gameObject()->get_name()) + ".Move" + names[static_cast<int>(e->moveDir)]);
}

void DragRecorder::Note(const char* what) { EventLog().push_back(ToUTF8(get_gameObject()->get_name()) + "." + what); }

Ref<RectTransform> TestGraphic::get_rectTransform() const { return get_transform().As<RectTransform>(); }

void TestRaycaster::Raycast(const Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList)
{
    // Looks at this object and everything below it, keeping graphics that accept raycasts, have a
    // depth other than -1 and contain the pointer.
    ObjectArray<Component> components = GetComponentsInChildren<Component>();
    std::vector<std::pair<IGraphic*, Ref<Component>>> hits;
    for (int32_t i = 0; i < components.Length(); ++i)
    {
        Ref<Component> c = components[i];
        IGraphic* g = AsGraphic(c);
        if (!g || !g->get_raycastTarget() || g->get_depth() == -1)
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(g->get_rectTransform(), eventData->position, nullptr))
            continue;
        hits.emplace_back(g, c);
    }
    // The greatest depth comes first, as the topmost graphic should receive the event. The sort is
    // stable, so equal depths stay in the order found: depths 1, 3, 3 become the two 3s in that
    // order, then 1.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first->get_depth() > b.first->get_depth(); });
    for (const auto& [g, c] : hits)
    {
        RaycastResult r;
        r.m_GameObject = c->get_gameObject();
        r.module = RefTo(static_cast<BaseRaycaster*>(this));
        r.depth = g->get_depth();
        r.screenPosition = eventData->position;
        // The index counts results already in the list, including those of other raycasters: with
        // two there before, the first hit here gets 2.
        r.index = static_cast<float>(resultAppendList.size());
        resultAppendList.push_back(r);
    }
}

void UIWorld::SetUp()
{
    // The base world comes first, then the engine calls, then the classes. Resetting the device
    // and the log last leaves nothing from an earlier test behind.
    ScriptWorld::SetUp();
    EnsureUIWorld();
    RegisterUIScriptClasses();
    RegisterTestClasses();
    scripttest::InstallTestFrameClock();
    D() = TestDevice();
    EventLog().clear();
}

void UIWorld::TearDown()
{
    ScriptWorld::TearDown();
    scripttest::RemoveTestFrameClock();
    // The current event system is static and would otherwise outlast the world it was created in.
    EventSystem::set_current(nullptr);
}

void UIWorld::Frame()
{
    // Time moves on after the frame has run. Starting at 1.0 with a step of 0.25, this frame sees
    // 1.0 and the next sees 1.25.
    scripttest::RunTestFrame();
    D().unscaledTime += D().unscaledDeltaTime;
}

Ref<GameObject> UIWorld::Element(const char* name, const Ref<GameObject>& parent, float x, float y, float w, float h)
{
    Ref<GameObject> go = New<GameObject>(name);
    Ref<RectTransform> rt = go->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    if (parent != nullptr)
        rt->SetParent(parent->get_transform(), false);
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(0.0f, 0.0f));
    rt->set_pivot(Vector2(0.0f, 0.0f));
    rt->set_sizeDelta(Vector2(w, h));
    // This is a world position, so x and y are screen pixels whatever the parent: an element at
    // (10, 10) under a parent at (100, 100) still sits at (10, 10). It places the pivot, so it
    // comes after the pivot is set.
    rt->set_position(Vector3(x, y, 0.0f));
    return go;
}

Ref<GameObject> UIWorld::Target(const char* name, const Ref<GameObject>& parent, float x, float y, float w, float h, int32_t depth)
{
    Ref<GameObject> go = Element(name, parent, x, y, w, h);
    // The depth is given by the test, since no canvas works it out here; TestRaycaster sorts by
    // it.
    go->AddComponent<TestGraphic>()->depth = depth;
    go->AddComponent<Recorder>();
    return go;
}

Ref<GameObject> UIWorld::MakeEventSystem()
{
    Ref<GameObject> go = New<GameObject>("EventSystem");
    module = go->AddComponent<StandaloneInputModule>();
    // The event system is not added explicitly; it is expected on the object once the input module
    // has been added.
    eventSystem = go->GetComponent<EventSystem>();
    return go;
}

Ref<GameObject> UIWorld::MakeCanvas()
{
    // A plain 1000 x 1000 rectangle at the origin with a TestRaycaster; no Canvas component is
    // added. Targets must be below it in the hierarchy to be found.
    canvas = Element("Canvas", nullptr, 0.0f, 0.0f, 1000.0f, 1000.0f);
    canvas->AddComponent<TestRaycaster>();
    return canvas;
}

void UIWorld::TouchFrame(std::vector<Touch> touches)
{
    // The touches last for exactly one frame. Clearing them afterwards keeps a later plain Frame
    // from reporting them again.
    D().touches = std::move(touches);
    Frame();
    D().touches.clear();
}

void UIWorld::Tap(Vector2 at)
{
    // Press and release take a frame each. Both use finger 0, so the release belongs to the press,
    // and the same point, so no drag begins.
    TouchFrame({TestDevice::MakeTouch(0, at, TouchPhase::Began)});
    TouchFrame({TestDevice::MakeTouch(0, at, TouchPhase::Ended)});
}
} // namespace OrvanEngine::UI::test

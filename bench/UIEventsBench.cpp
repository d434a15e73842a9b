// bench-deps: OrvanUI OrvanCanvas OrvanText OrvanCamera OrvanScriptingBindings OrvanScriptApi
// UI input against a plain loop, in the same run: 1,000 pointer events (press, move,
// release, one a frame) over a canvas of 200 buttons through the event system (the
// standalone module, the graphic raycaster's hits sorted, the dispatch to the button
// and its selection and tint), against a loop that tests every button's rectangle
// and calls the hit button's handlers directly.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <vector>

#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Text/TextBindings.h"
#include "Runtime/Text/TextClasses.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIClasses.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Touch.h"
#include "ScriptApi/TypeOf.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/EventSystem/StandaloneInputModule.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/Image.h"
#include "bench/BenchPair.h"

using namespace OrvanEngine;

namespace
{
// Builds a headless UI scene once and sends the same scripted touches through the event system and
// through a hand-written hit test. The input, clock and screen queries are answered by small
// functions registered as internal calls, which read the globals below. World's constructor sets
// up the engine, creates the canvas and buttons, and records each button's screen rectangle.
// PointOf turns an event number into a point and a touch phase, so both sides see identical input.
// The event-system side must fill in the globals before each Update, while the reference passes
// the point directly.
constexpr int kControls = 200;
constexpr int kEvents = 1000;

// The device: one touch at most, and a clock that moves a frame per event.
Touch g_Touch{};
// Written by the event-system side of the benchmark and read back through the registered internal
// calls; the reference loop leaves it alone.
int32_t g_TouchCount = 0;
// Seconds, advanced by 1/60 before each Update and not wound back between rounds, so the clock
// does not jump backwards when a new round starts.
float g_Time = 0.0f;
::Texture2D* g_White = nullptr;

int32_t TouchCount() { return g_TouchCount; }
// The index is ignored, which is enough while TouchCount reports no more than one touch.
void GetTouch(int32_t, Touch* out) { *out = g_Touch; }
// One function answers for button down, up and held, so no mouse button ever changes state and the
// touch is the only source of presses.
bool No(int32_t) { return false; }
bool NoButton(const String*) { return false; }
float NoAxis(const String*) { return 0.0f; }
bool False() { return false; }
bool True() { return true; }
float UnscaledTime() { return g_Time; }
// Must stay equal to the step added to g_Time for each event, or the two clocks would disagree.
float UnscaledDelta() { return 1.0f / 60.0f; }
int32_t Unlocked() { return 0; }
// Serves as both width and height; the button grid is laid out to fit this 1000-pixel square.
int32_t ScreenSide() { return 1000; }
int32_t MainDisplay(int32_t, int32_t, int32_t* rx, int32_t* ry)
{
    *rx = 0;
    *ry = 0;
    return 0;
}
void NoMouse(Vector3* out) { *out = Vector3(0, 0, 0); }
void NoScroll(Vector2* out) { *out = Vector2(0, 0); }
Ref<ScriptObject> NoCamera() { return nullptr; }
// The id doubles as the layer's value, so no table of sorting layers is needed.
int32_t LayerValue(int32_t id) { return id; }
// Reads g_White when called, so the texture has to exist before anything asks for it.
Ref<ScriptObject> WhiteTexture() { return GetScriptingObjectFor(g_White); }

// The scene and what the benchmark needs to know about it. There is one instance, reached through
// Get, and its constructor does the whole engine setup.
struct World
{
    Ref<UI::EventSystem> eventSystem;
    std::vector<Ref<UI::Button>> buttons;
    // Taken once in the constructor. A button moved or resized afterwards would leave its entry
    // stale, and PointOf and the reference loop would both use the wrong place.
    std::vector<Rect> rects;  // screen rectangles, in the buttons' order
    // Raised by the listener that each button receives in the constructor, whichever side of the
    // pair caused the click.
    int clicks = 0;

    // The order matters: engine classes and managers come first, then script classes, hooks and
    // bindings, then the internal calls for the device, and only then the scene objects that use
    // them. A new registration belongs before the first GameObject is created.
    World()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        // Lets the C library keep up to 256 MB of free memory at the top of the heap instead of
        // returning it to the system, so that rounds which free and allocate again do not keep
        // paying for fresh pages.
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        InitializeObjectsModuleClasses();
        InitializeGraphicsModuleClasses();
        InitializeShadersModuleClasses();
        InitializeUIModuleClasses();
        InitializeTextModuleClasses();
        SetManager(kTagManager, CreateObjectFromCode<TagManager>());
        SetManager(kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
        RegisterEngineScriptLibraryClasses();
        RegisterOrvanEngineScriptClasses();
        GetCoreScriptingClasses();
        InstallBindingObjectHooks();
        InstallScriptBehaviourHooks();
        SetScriptingObjectForNativeProvider(&GetScriptingObjectFor);
        RegisterBehaviourBindings();
        RegisterTimeBindings();   // coroutine waits read the clocks
        RegisterComponentBindings();
        RegisterGameObjectBindings();
        RegisterObjectBindings();
        RegisterTransformBindings();
        RegisterRectBindings();
        RegisterDebugBindings();
        RegisterCanvasBindings();
        RegisterTextBindings();
        RegisterMeshBindings();
        RegisterShaderBindings();
        RegisterMaterialBindings();
        // Created before the internal call that hands it out is registered, and long before the
        // images that may ask for it.
        g_White = CreateObjectFromCode<::Texture2D>();
        g_White->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1);
        RegisterInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &WhiteTexture);
        RegisterInternalCall("OrvanEngine.Input::get_touchCount", &TouchCount);
        RegisterInternalCall("OrvanEngine.Input::INTERNAL_CALL_GetTouch", &GetTouch);
        RegisterInternalCall("OrvanEngine.Input::GetMouseButtonDown", &No);
        RegisterInternalCall("OrvanEngine.Input::GetMouseButtonUp", &No);
        RegisterInternalCall("OrvanEngine.Input::GetMouseButton", &No);
        RegisterInternalCall("OrvanEngine.Input::GetButtonDown", &NoButton);
        RegisterInternalCall("OrvanEngine.Input::GetAxisRaw", &NoAxis);
        // No mouse is present but touch is supported, which matches the functions above: mouse
        // queries give zeros or false and touches carry the events.
        RegisterInternalCall("OrvanEngine.Input::get_mousePresent", &False);
        RegisterInternalCall("OrvanEngine.Input::get_touchSupported", &True);
        RegisterInternalCall("OrvanEngine.Input::INTERNAL_get_mousePosition", &NoMouse);
        RegisterInternalCall("OrvanEngine.Input::INTERNAL_get_mouseScrollDelta", &NoScroll);
        RegisterInternalCall("OrvanEngine.Time::get_unscaledTime", &UnscaledTime);
        RegisterInternalCall("OrvanEngine.Time::get_unscaledDeltaTime", &UnscaledDelta);
        RegisterInternalCall("OrvanEngine.Cursor::get_lockState", &Unlocked);
        RegisterInternalCall("OrvanEngine.Screen::get_width", &ScreenSide);
        RegisterInternalCall("OrvanEngine.Screen::get_height", &ScreenSide);
        RegisterInternalCall("OrvanEngine.Display::RelativeMouseAtImpl", &MainDisplay);
        RegisterInternalCall("OrvanEngine.Camera::get_main", &NoCamera);
        RegisterInternalCall("OrvanEngine.SortingLayer::GetLayerValueFromID", &LayerValue);
        UI::RegisterUIScriptClasses();

        const Ref<OrvanEngine::GameObject> root = New<OrvanEngine::GameObject>("Canvas");
        root->AddComponent(TypeOf<RectTransform>());
        const Ref<OrvanEngine::Canvas> canvas = root->AddComponent<OrvanEngine::Canvas>();
        canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
        root->AddComponent<UI::GraphicRaycaster>();
        for (int i = 0; i < kControls; ++i)
        {
            const Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>("Button");
            const Ref<RectTransform> rt = go->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
            rt->SetParent(root->get_transform(), false);
            rt->set_sizeDelta(Vector2(40, 30));
            // Twenty columns and ten rows centred on zero: button 25 is in column 5, row 1, at
            // (-225, -140). These are starting positions; the loop further down places the buttons
            // again in screen space, where button 25 goes to (270, 148).
            rt->set_anchoredPosition(Vector2(float(i % 20) * 50.0f - 475.0f, float(i / 20) * 40.0f - 180.0f));
            go->AddComponent<UI::Image>();
            const Ref<UI::Button> b = go->AddComponent<UI::Button>();
            // The listener captures this, which stays valid because Get allocates the World and
            // never deletes it.
            b->get_onClick()->AddListener(ScriptAction<>([this] { ++clicks; }));
            buttons.push_back(b);
        }
        const Ref<OrvanEngine::GameObject> system = New<OrvanEngine::GameObject>("EventSystem");
        system->AddComponent<UI::StandaloneInputModule>();
        eventSystem = system->GetComponent<UI::EventSystem>();
        // The player's frame hooks: the overlay root sized to the screen, then the
        // canvases batched, which gives every graphic its drawing depth.
        if (!GetCanvasManagerIfExists())
            CreateCanvasManager();
        // The root gets its size before the buttons are given their screen positions, and the
        // canvases are batched after that, so the depths and the corners read below belong to the
        // final layout.
        GetCanvasManager().UpdateCanvasRects();
        // A grid of 20 x 10 on the 1000 x 1000 screen, placed in screen (overlay world) space.
        for (int i = 0; i < kControls; ++i)
            buttons[static_cast<size_t>(i)]->get_transform()->set_position(Vector3(30.0f + float(i % 20) * 48.0f, 100.0f + float(i / 20) * 48.0f, 0.0f));
        GetCanvasManager().UpdateAllCanvases();
        const Ref<Array<Vector3>> corners = New<Array<Vector3>>(4);
        for (const Ref<UI::Button>& b : buttons)
        {
            b->get_transform().As<RectTransform>()->GetWorldCorners(corners);
            // Corners 0 and 2 are diagonally opposite and give the minimum and maximum of an
            // unrotated rectangle.
            rects.push_back(Rect::MinMaxRect((*corners)[0].x, (*corners)[0].y, (*corners)[2].x, (*corners)[2].y));
        }
        eventSystem->Update();  // the module activates
        // Every button is hit at its centre, by itself alone.
        const Ref<UI::PointerEventData> probe = New<UI::PointerEventData>(eventSystem);
        std::vector<UI::RaycastResult> hits;
        for (const Rect& r : rects)
        {
            probe->position = r.get_center();
            eventSystem->RaycastAll(probe, hits);
            // Counts buttons whose centre gives exactly one hit. A full score is 200; overlapping
            // or unreachable buttons lower it, and the value is reported as a counter.
            hitControls += hits.size() == 1 ? 1 : 0;
        }
    }
    // Although declared below the constructor, it is set to zero before the constructor's body
    // runs, so the probe loop counts from zero.
    int hitControls = 0;

    // Event e: a press, a 3-pixel move or a release on button (e / 3) * 7 % 200.
    Vector2 PointOf(int e, TouchPhase* phase) const
    {
        // Three events share one button, and the factor 7 scatters the gestures: events 0 to 2 use
        // button 0, 3 to 5 button 7, and 90 to 92 button 210 % 200 = 10. As 7 and 200 have no
        // common factor, 200 gestures visit every button once before any repeats.
        const Rect& r = rects[static_cast<size_t>(((e / 3) * 7) % kControls)];
        const int step = e % 3;
        *phase = step == 0 ? TouchPhase::Began : (step == 1 ? TouchPhase::Moved : TouchPhase::Ended);
        // The move and the release share the point 3 pixels right of the centre, which is still
        // inside a button 40 wide.
        return Vector2(r.get_center().x + (step == 0 ? 0.0f : 3.0f), r.get_center().y);
    }

    static World& Get()
    {
        // Allocated once and left alive until the process ends, so no engine object is torn down
        // during static destruction. Later calls of the benchmark reuse the same scene.
        static World* const world = new World();
        return *world;
    }
};

// Runs both sides over the same 1,000 events. They hold 333 complete gestures, and event 999 is
// one more press, on button 333 * 7 % 200 = 131, so a round contains 333 releases.
void UIEventSystem1000PointerEventsAgainstANaiveLoop(benchmark::State& state)
{
    World& w = World::Get();
    w.clicks = 0;
    auto ours = [&]
    {
        for (int e = 0; e < kEvents; ++e)
        {
            TouchPhase phase;
            const Vector2 p = w.PointOf(e, &phase);
            // Starts from a cleared touch so that no field carries over from the previous event;
            // only position and phase are then filled in.
            g_Touch = Touch{};
            g_Touch.m_Position = p;
            g_Touch.m_Phase = static_cast<int32_t>(phase);
            g_TouchCount = 1;
            g_Time += 1.0f / 60.0f;
            // Comes last because the event system fetches the touch and the clock through the
            // internal calls while it updates.
            w.eventSystem->Update();
        }
        // From here until the next round's first event the device reports no touch.
        g_TouchCount = 0;
    };
    {
        // Every button's rectangle tested for each event; the last one hit (drawn on top)
        // gets its handlers called directly with one payload.
        World& w = World::Get();
        w.clicks = 0;
        // Made once outside the timed lambda and reused for every event, so the reference does not
        // pay for an allocation per event.
        const Ref<UI::PointerEventData> payload = New<UI::PointerEventData>(w.eventSystem);
        auto reference = [&]
        {
            // Remembers the button that took the last press, since a click counts only when the
            // release lands on the same one. It is local to the round, so nothing carries over to
            // the next.
            Ref<UI::Button> pressed;
            for (int e = 0; e < kEvents; ++e)
            {
                TouchPhase phase;
                const Vector2 p = w.PointOf(e, &phase);
                int hit = -1;
                // Scans all 200 rectangles without stopping at the first match, which is what
                // makes the last match win and keeps the cost equal for every point.
                for (int i = 0; i < kControls; ++i)
                {
                    const Rect& r = w.rects[static_cast<size_t>(i)];
                    if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height)
                        hit = i;
                }
                payload->position = p;
                // A point outside every button calls no handler and leaves the remembered press as
                // it is.
                if (hit < 0)
                    continue;
                const Ref<UI::Button>& b = w.buttons[static_cast<size_t>(hit)];
                // A move still pays for the full scan but calls no handler; enter goes with the
                // press and exit with the release.
                if (phase == TouchPhase::Began)
                {
                    b->OnPointerEnter(payload);
                    b->OnPointerDown(payload);
                    pressed = b;
                }
                else if (phase == TouchPhase::Ended)
                {
                    // Up comes before click and exit last, so the button is released before its
                    // click listeners run.
                    b->OnPointerUp(payload);
                    if (pressed == b)
                        b->OnPointerClick(payload);
                    b->OnPointerExit(payload);
                }
            }
        };
        // Called inside this block because the reference lambda holds payload by reference, and
        // payload lives only until the block ends.
        benchpair::RunPair(state, 1, ours, reference);
        state.counters["ref_clicks"] = static_cast<double>(w.clicks);
    }
    state.counters["clicks"] = static_cast<double>(w.clicks);
    state.counters["hitControls"] = static_cast<double>(w.hitControls);
}
BENCHMARK(UIEventSystem1000PointerEventsAgainstANaiveLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

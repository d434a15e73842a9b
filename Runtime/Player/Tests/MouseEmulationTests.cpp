/*
 * Feeds made-up touches through the touch input into the mouse emulation and checks both of its
 * outputs: the button and position state in the InputManager, and the events in the GUI queue.
 * Finger, Move and Lift only report a touch; its effect on the mouse appears when Frame advances
 * the touches and drains the queue. A test then makes its checks and calls EndFrame before
 * starting another frame. The managers, touches, event queue and emulation hook are global, so the
 * fixture sets them up and clears them around each test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "Platform/Shell/Touch.h"
#include "Platform/Shell/View.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/MouseEmulation.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TouchInput.h"

namespace
{
    // A 1136 x 640 screen over a 568 x 320 view: view points map to pixels times 2, y flipped.
    class MouseEmulationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeLoadingModuleClasses();
            GetIPhoneScreenState() = IPhoneScreenState();
            InitScreenManager();
            // 1136 / 568 and 640 / 320 both give 2, the factor behind the expected pixel values in
            // the tests.
            GetScreenManager().ReportViewSizeAndOrientation(1136, 640, 3);
            InitTouchInput();
            MouseEmulation::Reset();
            GetGUIEventManager().ClearEvents();
            input = CreateObjectFromCode<InputManager>();
            SetManager(kInputManager, input);
            view = std::make_shared<pal::View>(pal::Rect{{0, 0}, {568, 320}});
            // Kept so that TearDown can put back whatever hook was installed before.
            saved = gTouchMouseEmulation;
            gTouchMouseEmulation = &MouseEmulation::Update;
        }
        void TearDown() override
        {
            gTouchMouseEmulation = saved;
            ResetTouches();
            GetGUIEventManager().ClearEvents();
            // The manager slot is emptied before the object is destroyed, so it is never left
            // pointing at a dead InputManager.
            SetManager(kInputManager, nullptr);
            DestroyObject(input);
            ReleaseScreenManager();
        }
        // Starts a touch with its two window locations equal, so it begins without movement. It
        // joins `live` before the report, because the second argument is the list of all touches
        // currently down.
        std::shared_ptr<pal::Touch> Finger(double x, double y)
        {
            auto t = std::make_shared<pal::Touch>();
            t->SetView(view);
            t->SetWindowLocations({x, y}, {x, y});
            t->phase = 0;
            t->tapCount = 1;
            live.push_back(t);
            ProcessTouchEvents({t}, live);
            return t;
        }
        void Move(const std::shared_ptr<pal::Touch>& t, double x, double y)
        {
            t->phase = 1;
            t->SetWindowLocation({x, y});
            ProcessTouchEvents({t}, live);
        }
        void Lift(const std::shared_ptr<pal::Touch>& t)
        {
            t->phase = 3;
            ProcessTouchEvents({t}, live);
            // Removed only after the report, so the ended touch is still in the list while its end
            // is processed.
            std::erase(live, t);
        }
        // The frame: touches advance (the emulation runs at their end), the GUI
        // reads its events, the frame ends.
        std::vector<InputEvent> Frame()
        {
            UpdateTouchStates();
            std::vector<InputEvent> events;
            InputEvent e;
            // Drained to the end, so the next Frame returns only events queued after this one.
            while (GetGUIEventManager().GetNextEvent(e))
                events.push_back(e);
            return events;
        }
        // Separate from Frame because the down and up flags last a single frame and have to be
        // read before this reset.
        void EndFrame() { input->ResetInputAfterFrame(); }

        InputManager* input = nullptr;
        std::shared_ptr<pal::View> view;
        std::vector<std::shared_ptr<pal::Touch>> live;
        void (*saved)(int) = nullptr;
    };
}

TEST_F(MouseEmulationTest, OneFingerPressesMovesDragsAndReleasesFarAway)
{
    auto f = Finger(100, 80);
    std::vector<InputEvent> ev = Frame();
    EXPECT_TRUE(input->GetMouseButtonDown(0));
    EXPECT_FALSE(input->GetMouseButton(1));
    // The point (100, 80) becomes pixel (200, 160) from the top; the mouse position counts y from
    // the bottom, so 640 - 160 = 480. The event below keeps 160.
    EXPECT_EQ(input->GetMousePosition(), Vector2f(200.0f, 640.0f - 160.0f));
    // The press frame's move is a move, not a drag; then the press.
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, InputEvent::kMouseMove);
    EXPECT_EQ(ev[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(ev[1].button, 0);
    EXPECT_EQ(ev[1].mousePosition, Vector2f(200.0f, 160.0f));   // top-left origin
    EXPECT_EQ(ev[1].pressure, 1.0f);
    EXPECT_EQ(ev[1].clickCount, 1);
    EndFrame();

    Move(f, 110, 80);
    ev = Frame();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, InputEvent::kMouseDrag);
    // 10 points to the right are 20 pixels.
    EXPECT_EQ(ev[0].delta, Vector2f(20.0f, 0.0f));
    EXPECT_TRUE(input->GetMouseButton(0));
    EXPECT_FALSE(input->GetMouseButtonDown(0));
    EndFrame();

    // Still held, not moving: nothing queued.
    EXPECT_TRUE(Frame().empty());
    EndFrame();

    // The frame that shows the touch ended has no active touch.
    Lift(f);
    ev = Frame();
    EXPECT_TRUE(input->GetMouseButtonUp(0));
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, InputEvent::kMouseUp);
    EXPECT_EQ(ev[0].button, 0);
    EXPECT_EQ(ev[1].type, InputEvent::kMouseUp);
    EXPECT_EQ(ev[1].mousePosition, Vector2f(FLT_MAX, FLT_MAX));
    EXPECT_EQ(ev[1].button, 0);
    EXPECT_EQ(ev[1].pressure, 0.0f);   // a fresh event, not the filled one
    // The last touch was at (110, 80), which gives 220 and 640 - 160 = 480.
    EXPECT_EQ(input->GetMousePosition(), Vector2f(220.0f, 480.0f));   // no touches: the position stays
}

TEST_F(MouseEmulationTest, TwoFingersHoldTwoButtonsAtTheirMidpointAndDragWithButtonOne)
{
    auto a = Finger(100, 80);
    auto b = Finger(200, 120);
    std::vector<InputEvent> ev = Frame();
    EXPECT_TRUE(input->GetMouseButton(0));
    EXPECT_TRUE(input->GetMouseButton(1));
    EXPECT_FALSE(input->GetMouseButton(2));
    // The midpoint of (100, 80) and (200, 120) is (150, 100), or pixel (300, 200), so y is 440
    // from the bottom.
    EXPECT_EQ(input->GetMousePosition(), Vector2f(300.0f, 640.0f - 200.0f));
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(ev[2].type, InputEvent::kMouseDown);
    EXPECT_EQ(ev[2].button, 1);
    EndFrame();

    Move(a, 110, 80);
    Move(b, 210, 120);
    ev = Frame();
    // Both moves fall within one frame, so they give one drag, not one per finger.
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, InputEvent::kMouseDrag);
    EXPECT_EQ(ev[0].button, 1);
    EndFrame();

    // Lifting both: each key released once, then both buttons' up events, each with its far-away up.
    Lift(a);
    Lift(b);
    ev = Frame();
    EXPECT_TRUE(input->GetKeyUp(kKeyMouse0));
    EXPECT_TRUE(input->GetKeyUp(kKeyMouse0 + 1));
    EXPECT_FALSE(input->GetKeyUp(kKeyMouse0 + 2));
    ASSERT_EQ(ev.size(), 4u);
    // The events come in pairs: 0 and 1 belong to button 0, 2 and 3 to button 1.
    EXPECT_EQ(ev[0].button, 0);
    EXPECT_EQ(ev[1].mousePosition.x, FLT_MAX);
    EXPECT_EQ(ev[2].button, 1);
    EXPECT_EQ(ev[3].mousePosition.y, FLT_MAX);
}

TEST_F(MouseEmulationTest, WithoutTheSimulateFlagOnlyKeysStayUntouched)
{
    // Set on this test's own InputManager, which TearDown destroys, so the setting does not carry
    // over.
    input->SetSimulateMouseWithTouches(false);
    Finger(100, 80);
    std::vector<InputEvent> ev = Frame();
    EXPECT_FALSE(input->GetMouseButton(0));
    // The flag holds back the button state only; the position still follows the touch and the
    // press event is still queued.
    EXPECT_EQ(input->GetMousePosition(), Vector2f(200.0f, 480.0f));
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1].type, InputEvent::kMouseDown);
}

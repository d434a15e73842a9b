// The standalone input module driven by scripted touches, mouse and axes: the
// move direction, the drag threshold, enter and exit along the hierarchy, the
// press/click cycle, drags that cancel clicks, drops, click counts and the
// navigation repeat.
#include <gtest/gtest.h>

#include "UILibrary/EventSystem/BaseInputModule.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
using Log = std::vector<std::string>;

// Starts each test with an event system, a canvas and an active module, so the first scripted
// frame of a test is already processed as input.
struct Input : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        MakeEventSystem();
        MakeCanvas();
        Frame();  // the module activates; input is processed from the next frame
    }
    // The finger defaults to 0, so touches in successive frames belong to the same pointer unless
    // a test says otherwise.
    static Touch At(Vector2 p, TouchPhase phase, int32_t finger = 0) { return TestDevice::MakeTouch(finger, p, phase); }
    // Log entries of one object.
    static Log Of(const std::string& name)
    {
        // The dot is part of the prefix, so "A" does not pick up an object whose name merely
        // begins with A. Searching backwards from position 0 matches the start of the entry and
        // nothing further in. Use this where the order between objects is not part of the check.
        Log out;
        for (const std::string& e : EventLog())
            if (e.rfind(name + ".", 0) == 0)
                out.push_back(e);
        return out;
    }
};

TEST(InputModuleStatics, MoveDirectionAndDragThreshold)
{
    struct Case
    {
        float x, y;
        MoveDirection expected;
    } cases[] = {
        {0.5f, 0.3f, MoveDirection::None},  // 0.34 is below 0.36
        {0.5f, 0.5f, MoveDirection::Up},
        {-0.7f, 0.1f, MoveDirection::Left},
        {0.0f, -1.0f, MoveDirection::Down},
        {0.9f, 0.2f, MoveDirection::Right},
    };
    // The length is compared squared: 0.5 and 0.3 give 0.25 + 0.09 = 0.34, inside a dead zone of
    // 0.6. For 0.5 and 0.5 the sum is 0.5, which passes, and the tie between the axes goes to the
    // vertical one.
    for (const Case& c : cases)
        EXPECT_EQ(BaseInputModule::DetermineMoveDirection(c.x, c.y), c.expected) << c.x << "," << c.y;
    // The threshold itself counts as a drag, and distance is measured along the line: 3 and 4
    // pixels make exactly 5. With the last argument false, the threshold is ignored and 0.1 pixels
    // are enough.
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(Vector2(0, 0), Vector2(5, 0), 5.0f, true));
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(Vector2(0, 0), Vector2(3, 4), 5.0f, true));
    EXPECT_FALSE(PointerInputModule::ShouldStartDrag(Vector2(0, 0), Vector2(4.9f, 0), 5.0f, true));
    EXPECT_TRUE(PointerInputModule::ShouldStartDrag(Vector2(0, 0), Vector2(0.1f, 0), 5.0f, false));
}

TEST_F(Input, PressAndReleaseInOneFrameGiveDownUpClickAndLeaveNoPointer)
{
    Target("Button", canvas, 0, 0, 100, 100, 1);
    // The finger has not been seen before and its first phase is already Ended, yet the control
    // must get the full cycle from Enter to Exit.
    TouchFrame({At(Vector2(50, 50), TouchPhase::Ended)});
    EXPECT_EQ(EventLog(), (Log{"Button.Enter", "Button.Down", "Button.Up", "Button.Click1", "Button.Exit"}));
    EXPECT_TRUE(module->GetLastPointerEventData(0).IsNullReference()) << "a released touch leaves no payload";
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject(0));
}

TEST_F(Input, ATapOutsideEveryControlSendsNothing)
{
    Target("Button", canvas, 0, 0, 100, 100, 1);
    Tap(Vector2(500, 500));
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(Input, EnterAndExitFollowTheHierarchy)
{
    // A covers x from 0 to 100 and B from 200 to 300, so the strip between them belongs to Parent
    // alone. The enter events run from the child upwards.
    Ref<GameObject> parent = Target("Parent", canvas, 0, 0, 300, 100, 0);
    Target("A", parent, 0, 0, 100, 100, 1);
    Target("B", parent, 200, 0, 100, 100, 1);
    TouchFrame({At(Vector2(250, 50), TouchPhase::Began)});
    EXPECT_EQ(EventLog(), (Log{"B.Enter", "Parent.Enter", "B.Down"}));
    EventLog().clear();
    TouchFrame({At(Vector2(50, 50), TouchPhase::Moved)});
    EXPECT_EQ(Of("A"), (Log{"A.Enter"}));
    EXPECT_EQ(Of("B"), (Log{"B.Exit"}));
    EXPECT_TRUE(Of("Parent").empty()) << "the common parent keeps its hover";
    EventLog().clear();
    TouchFrame({At(Vector2(150, 50), TouchPhase::Moved)});
    EXPECT_EQ(EventLog(), (Log{"A.Exit"})) << "from a child back onto the parent";
    EventLog().clear();
    // The finger is over Parent, but the Up still goes to B, which took the press. The click needs
    // both to be the same object.
    TouchFrame({At(Vector2(150, 50), TouchPhase::Ended)});
    EXPECT_EQ(EventLog(), (Log{"B.Up", "Parent.Exit"})) << "no click away from the pressed object";
}

TEST_F(Input, ADragInsideADraggableParentCancelsTheClick)
{
    Ref<GameObject> list = Element("List", canvas, 0, 0, 300, 300);
    list->AddComponent<DragRecorder>();
    Target("Item", list, 0, 0, 100, 100, 1);
    // Item takes the press but handles no drags, so the drag target is found further up, at List.
    // It is told of a possible drag on the press, before any movement.
    TouchFrame({At(Vector2(50, 50), TouchPhase::Began)});
    TouchFrame({At(Vector2(54.9f, 50), TouchPhase::Moved)});
    EXPECT_EQ(Of("List"), (Log{"List.InitDrag"})) << "4.9 pixels do not start a drag";
    // Exactly 5 pixels from the press point, which reaches the threshold. BeginDrag and the first
    // Drag come in the same frame, and because the dragged object is not the pressed one, Item
    // gets its Up now and loses its click.
    TouchFrame({At(Vector2(55, 50), TouchPhase::Moved)});
    EXPECT_EQ(Of("List"), (Log{"List.InitDrag", "List.BeginDrag", "List.Drag"}));
    EXPECT_EQ(Of("Item"), (Log{"Item.Enter", "Item.Down", "Item.Up"})) << "the pressed item lets go at once";
    EventLog().clear();
    TouchFrame({At(Vector2(60, 50), TouchPhase::Ended)});
    EXPECT_EQ(EventLog(), (Log{"List.Drop", "List.EndDrag", "Item.Exit"})) << "no click; the list takes its own drop";
}

TEST_F(Input, ADropArrivesBeforeTheEndOfTheDrag)
{
    // Press and drag handlers sit on the same object here, so starting the drag does not release
    // the press, and Source gets its Up only when the finger lifts.
    Target("Source", canvas, 0, 0, 100, 100, 1)->AddComponent<DragRecorder>();
    Ref<GameObject> bin = Element("Bin", canvas, 200, 0, 100, 100);
    // The graphic is what lets the raycast find Bin. It has no press recorder, so hovering over it
    // leaves no entries.
    bin->AddComponent<TestGraphic>()->depth = 1;
    bin->AddComponent<DragRecorder>();
    TouchFrame({At(Vector2(50, 50), TouchPhase::Began)});
    TouchFrame({At(Vector2(150, 50), TouchPhase::Moved)});
    TouchFrame({At(Vector2(250, 50), TouchPhase::Moved)});
    EventLog().clear();
    TouchFrame({At(Vector2(250, 50), TouchPhase::Ended)});
    EXPECT_EQ(EventLog(), (Log{"Source.Up", "Bin.Drop", "Source.EndDrag"}));
}

struct MouseInput : Input
{
    // Pressed at that time, released a sixteenth of a second later.
    void Click(Vector2 at, float pressTime)
    {
        // The down and up flags stand for a single frame and are reset by hand, while held lasts
        // from the press to the release. An up flag left set would look like another release in
        // the next frame.
        TestDevice& d = TestDevice::Get();
        d.mouse = at;
        d.unscaledTime = pressTime;
        d.mouseDown[0] = true;
        d.mouseHeld[0] = true;
        Frame();
        d.unscaledTime = pressTime + 0.0625f;
        d.mouseDown[0] = false;
        d.mouseUp[0] = true;
        d.mouseHeld[0] = false;
        Frame();
        d.mouseUp[0] = false;
    }
};

TEST_F(MouseInput, ClicksAQuarterSecondApartCountTwoAndThreeTenthsApartOne)
{
    TestDevice::Get().mousePresent = true;
    Target("Button", canvas, 0, 0, 100, 100, 1);
    // The time runs from press to press and must be below 0.3 seconds. The gaps are 0.25, 0.3 and
    // 0.2, giving counts 1, 2, 1, 2. Measured from the release at 0.5625, the third click would be
    // only 0.2375 later and would count as 3.
    Click(Vector2(50, 50), 0.25f);
    Click(Vector2(50, 50), 0.5f);
    Click(Vector2(50, 50), 0.8f);  // 0.8f - 0.5f is 0.3f exactly
    Click(Vector2(50, 50), 1.0f);
    Log clicks;
    for (const std::string& e : EventLog())
        if (e.find("Click") != std::string::npos)
            clicks.push_back(e);
    EXPECT_EQ(clicks, (Log{"Button.Click1", "Button.Click2", "Button.Click1", "Button.Click2"}));
}

TEST_F(Input, HeldNavigationRepeatsAfterTheDelayThenAtTheRate)
{
    Ref<GameObject> selected = Target("Menu", canvas, 0, 0, 10, 10, 1);
    eventSystem->SetSelectedGameObject(selected);
    EventLog().clear();
    TestDevice& d = TestDevice::Get();
    // A step of 1/64 is exact in binary, so adding it up brings no rounding into the times. The 64
    // frames below cover one second.
    d.unscaledDeltaTime = 1.0f / 64.0f;
    d.horizontal = 1.0f;
    d.buttonsDown = {"Horizontal"};
    std::vector<float> times;
    for (int frame = 0; frame < 64; ++frame)
    {
        // Read before the frame, because the frame moves the clock on. The button-down flag is
        // dropped after the first pass, leaving just the held axis to cause the repeats.
        const float now = d.unscaledTime;
        const size_t before = EventLog().size();
        Frame();
        d.buttonsDown.clear();
        if (EventLog().size() > before)
            times.push_back(now);
    }
    ASSERT_GE(times.size(), 4u);
    EXPECT_EQ(EventLog().front(), "Menu.MoveRight");
    const float t0 = times[0];
    // The delay must be exceeded, not just reached: 32/64 is exactly 0.5, so the second move comes
    // after 33 frames. After that, 6/64 is 0.09375 and too early, so the moves follow every 7
    // frames, 0.109375 seconds apart.
    EXPECT_GT(times[1] - t0, 0.5f);
    EXPECT_LE(times[1] - t0, 0.5f + 1.0f / 64.0f);
    for (size_t i = 2; i < times.size(); ++i)
    {
        EXPECT_GT(times[i] - times[i - 1], 0.1f) << i;
        EXPECT_LE(times[i] - times[i - 1], 0.1f + 1.0f / 64.0f) << i;
    }
    // Letting go and pressing again sends at once.
    d.horizontal = 0.0f;
    // This frame with the axis at rest ends the held move, so the press to the left is not kept
    // waiting by the repeat timing.
    Frame();
    EventLog().clear();
    d.horizontal = -1.0f;
    d.buttonsDown = {"Horizontal"};
    Frame();
    EXPECT_EQ(EventLog(), (Log{"Menu.MoveLeft"}));
}
} // namespace
} // namespace OrvanEngine::UI::test

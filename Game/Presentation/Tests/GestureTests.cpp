// The gesture kit fed with touch records by hand, frame by frame: dispatch
// order and consumption, and the recognizers' thresholds at 0 dpi (a device
// that reports none counts as 326 dpi).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Presentation/Gestures/GestureKit.h"
#include "Game/Presentation/Gestures/Recognizers.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector2;

// Stands in for the engine's dpi call, so the thresholds do not depend on the machine that runs
// the tests. At the fallback of 326 dpi a centimetre is 326 / 2.54 = 128.35 pixels, and the pixel
// distances in the tests below are chosen around that number.
float GestureTestDpi() { return 0.0f; }

// A recognizer that records what reached it and may take began touches.
class ProbeRecognizer : public GestureRecognizer
{
public:
    // zOrder belongs to the base class, so it cannot go in the initialiser list and is set in the
    // body.
    explicit ProbeRecognizer(std::string n, int32_t z, bool takes) : name(std::move(n)), consumes(takes) { zOrder = z; }
    std::string name;
    bool consumes;
    // Not owned. Probes that share one vector leave their entries in the order they were called,
    // which is what the dispatch test compares. A probe without one records nothing.
    std::vector<std::string>* trace = nullptr;

protected:
    // Reports the size of the list it was handed and leaves the list alone. When a consuming probe
    // empties the frame's list, it is the base class that does so, acting on the value returned
    // here.
    bool TouchesBegan(GestureTouchList& touches) override
    {
        if (trace)
            trace->push_back(name + " began " + std::to_string(touches.size()));
        return consumes;
    }
    // Probes raise no event; what reached them is read from the trace alone.
    void FireRecognized() override {}
    const char* TypeName() const override { return "Probe"; }
};

struct GestureWorld : GameWorld
{
    // Created after the base SetUp and released before the base TearDown, so its life lies wholly
    // inside the world's.
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    OrvanEngine::Ref<GestureManager> manager;
    // One record per finger for the whole test. Touch changes it in place and hands out the same
    // pointer each frame, so a recognizer that keeps a finger from an earlier frame sees its new
    // phase and position.
    std::vector<GestureTouchRef> fingers{std::make_shared<GestureTouch>(0), std::make_shared<GestureTouch>(1)};

    void SetUp() override
    {
        GameWorld::SetUp();
        // In place before the manager is fetched, so a dpi read at its creation already gets 0.
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Screen::get_dpi", &GestureTestDpi);
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>(true);
        manager = GestureManager::get_Instance();
        // Touches are fed by hand: the test world has no touch table.
        manager->autoUpdate = false;
    }
    void TearDown() override
    {
        // The list is reached through static calls and the probes in it belong to one test, so it
        // is emptied before the manager's object goes. The manager is destroyed while the test
        // clock still exists.
        GestureManager::RemoveAllRecognizers();
        if (manager != nullptr)
            OrvanEngine::Object::DestroyImmediate(manager->get_gameObject());
        time.reset();
        GameWorld::TearDown();
    }
    // Sets finger i's phase and position as the engine's touch would.
    GestureTouchRef Touch(int i, int32_t phase, float x, float y)
    {
        // i must be 0 or 1, since the vector's index is not checked.
        GestureTouch& t = *fingers[static_cast<size_t>(i)];
        const Vector2 p(x, y);
        // Taken before the position is overwritten; the other way round it would come out as zero.
        // A finger that goes from x 103 to 110 gets a delta of 7. A began touch also gets a delta,
        // measured from wherever the finger's last stroke left it.
        t.deltaPosition = p - t.position;
        t.position = p;
        if (phase == 0)
            t.startPosition = p;
        // The phases used here are 0 for began, 1 for moved, 2 for stationary and 3 for ended.
        t.phase = phase;
        return fingers[static_cast<size_t>(i)];
    }
    // One frame of touches to one recognizer, then the frame's clock step.
    static void Feed(GestureRecognizer& r, GestureTouchList touches)
    {
        // RecognizeTouches takes the list by reference and can empty it, so Feed holds its own
        // copy. The clock steps after the touches, which puts two successive feeds one frame
        // apart.
        r.RecognizeTouches(touches);
        Frame();
    }
};

TEST_F(GestureWorld, TheManagerOrdersByZOrderAndAConsumerTakesTheBeganTouches)
{
    std::vector<std::string> trace;
    auto low = std::make_shared<ProbeRecognizer>("low", 0, true);
    auto high = std::make_shared<ProbeRecognizer>("high", 5, false);
    auto mid = std::make_shared<ProbeRecognizer>("mid", 2, false);
    for (auto* r : {low.get(), high.get(), mid.get()})
        r->trace = &trace;
    // Added as 0, 5, 2, so the expected 5, 2, 0 is neither the order of adding nor its reverse.
    GestureManager::AddRecognizer(low);
    GestureManager::AddRecognizer(high);
    GestureManager::AddRecognizer(mid);
    std::vector<int32_t> order;
    for (const auto& r : manager->get_Recognizers())
        order.push_back(r->zOrder);
    EXPECT_EQ(order, (std::vector<int32_t>{5, 2, 0}));

    // z 3 that takes began touches: the z-0 recognizer after it sees none.
    GestureManager::RemoveAllRecognizers();
    // Only taker and low are left now. Taker comes first, because 3 is above 0.
    auto taker = std::make_shared<ProbeRecognizer>("taker", 3, true);
    taker->trace = &trace;
    GestureManager::AddRecognizer(taker);
    GestureManager::AddRecognizer(low);
    trace.clear();
    GestureTouchList touches{Touch(0, 0, 10, 10)};
    // Plays the manager's part with autoUpdate off: every recognizer gets the same list in turn.
    // With a copy each, what one takes would still reach the next.
    for (const auto& r : manager->get_Recognizers())
        r->RecognizeTouches(touches);
    // An entry "low began 0" would fail this too: with no began touch left, TouchesBegan must not
    // be called at all.
    EXPECT_EQ(trace, std::vector<std::string>{"taker began 1"});
    EXPECT_TRUE(touches.empty());
    // The same pair with a taker that lets go, which shows that low was silent because of the
    // consumption and not for a reason of its own.
    taker->consumes = false;
    trace.clear();
    // The list was emptied by the first pass and has to be filled again.
    touches = {Touch(0, 0, 10, 10)};
    for (const auto& r : manager->get_Recognizers())
        r->RecognizeTouches(touches);
    EXPECT_EQ(trace, (std::vector<std::string>{"taker began 1", "low began 1"}));

    ScriptLogCapture log;
    // Removing a recognizer that was never added must log one message and carry on.
    GestureManager::RemoveRecognizer(std::make_shared<ProbeRecognizer>("stranger", 0, false));
    EXPECT_EQ(MessagesWith(log, "is not registered").size(), 1u);
}

TEST_F(GestureWorld, RectanglesScaleFromTheDesignResolutionAndHoldTheirEdges)
{
    // Without any camera the ratio is (1, 1) rather than an index error.
    EXPECT_EQ(manager->get_OrthographicRatio().x, 1.0f);
    TestDevice::ScreenWidth() = 640;
    TestDevice::ScreenHeight() = 360;
    // The scale is worked out here from the current screen size, so it has to run after the size
    // is set and before the rectangle is built.
    manager->SetUpRuntimeScale();
    const ScaledRect r(0, 0, 160, 90);
    // 160 design units become 320 pixels and 90 become 180: a factor of 2 on a 640 x 360 screen.
    EXPECT_FLOAT_EQ(r.width, 320.0f);
    EXPECT_FLOAT_EQ(r.height, 180.0f);
    EXPECT_TRUE(r.Contains(Vector2(320, 180))) << "edges count as inside";
    // Half a pixel past the right edge is already outside, so the inclusive edge carries no slack.
    EXPECT_FALSE(r.Contains(Vector2(320.5f, 0)));
    manager->autoScale = false;
    // Switching autoScale off takes effect through a new scale computation; after it, 160 units
    // stay 160 pixels.
    manager->SetUpRuntimeScale();
    EXPECT_FLOAT_EQ(ScaledRect(0, 0, 160, 90).width, 160.0f);
    EXPECT_FLOAT_EQ(GestureManager::get_PixelsPerCm(), GestureManager::kPixelsPerCmWithoutDpi);
}

TEST_F(GestureWorld, SwipesClassifyEightDirectionsAndRefuseCrookedOrShortStrokes)
{
    struct Case
    {
        float angle;
        SwipeDirection direction;
    };
    // Angles run clockwise from the right, so 90 is down and 270 is up, in sectors 45 degrees
    // wide. The first two cases sit exactly on a border: 247.5 lies between up-left and up, 292.5
    // between up and up-right, and each goes to the sector of larger angles. 350 and 10 check that
    // the sector for right wraps across 0.
    for (const Case& c : {Case{292.5f, SwipeDirection::UpRight}, {247.5f, SwipeDirection::Up}, {0, SwipeDirection::Right}, {10, SwipeDirection::Right},
                          {350, SwipeDirection::Right}, {90, SwipeDirection::Down}, {180, SwipeDirection::Left}})
        EXPECT_EQ(SwipeRecognizer::DirectionOfClockwiseAngle(c.angle), c.direction) << c.angle;

    // An ASSERT, because the strokes below are given in pixels and mean nothing at another
    // density.
    ASSERT_FLOAT_EQ(GestureManager::get_PixelsPerCm(), GestureManager::kPixelsPerCmWithoutDpi);
    struct Stroke
    {
        // Used as the failure message, to tell which stroke of the table went wrong.
        const char* what;
        std::vector<Vector2> path;
        bool recognized;
        // Compared only for strokes that are recognized; in the other rows it is a filler.
        SwipeDirection direction;
    };
    // 0.2 cm at 0 dpi is 25.67 pixels.
    const Stroke strokes[] = {
        {"up the screen", {{100, 100}, {100, 130}}, true, SwipeDirection::Up},
        {"down the screen", {{100, 100}, {100, 70}}, true, SwipeDirection::Down},
        {"25 pixels", {{100, 100}, {125, 100}}, false, SwipeDirection::Right},
        {"26 pixels", {{100, 100}, {126, 100}}, true, SwipeDirection::Right},
        {"a detour of more than 1.1 x", {{100, 100}, {115, 120}, {130, 100}}, false, SwipeDirection::Right},
    };
    // The detour runs 25 + 25 = 50 pixels to get 30 pixels along. That is a ratio of 1.67, so it
    // fails on its shape although 30 pixels would be long enough.
    for (const Stroke& s : strokes)
    {
        auto swipe = std::make_shared<SwipeRecognizer>(0.2f);
        // Leaves the verdict to the ended touch. A stroke of two points sends no moved touch at
        // all.
        swipe->checkWhileMoving = false;
        // A count rather than a flag, so a swipe raised twice for one stroke fails as well.
        int seen = 0;
        swipe->recognized.Add([&](SwipeRecognizer&) { ++seen; });
        Feed(*swipe, {Touch(0, 0, s.path[0].x, s.path[0].y)});
        // Only the points between first and last are moves. The first is sent as the began touch
        // and the last as the ended one, so each path needs at least two points.
        for (size_t i = 1; i + 1 < s.path.size(); ++i)
            Feed(*swipe, {Touch(0, 1, s.path[i].x, s.path[i].y)});
        Feed(*swipe, {Touch(0, 3, s.path.back().x, s.path.back().y)});
        EXPECT_EQ(seen, s.recognized ? 1 : 0) << s.what;
        if (s.recognized)
        {
            EXPECT_EQ(swipe->direction, s.direction) << s.what;
            EXPECT_GT(swipe->velocity, 0.0f) << s.what;
        }
        // Holds for refused strokes too: after the finger lifts, the recognizer is ready for the
        // next one either way.
        EXPECT_EQ(swipe->get_State(), GestureState::Possible) << s.what;
    }
}

TEST_F(GestureWorld, TapsCountWithinTheirTimeAndFailOnMovement)
{
    // Up to 0.4 seconds for the taps and up to 0.5 cm, or 64.2 pixels, of movement.
    auto tap = std::make_shared<TapRecognizer>(0.4f, 0.5f);
    int taps = 0;
    tap->recognized.Add([&](TapRecognizer&) { ++taps; });
    Feed(*tap, {Touch(0, 0, 50, 50)});
    Feed(*tap, {Touch(0, 3, 50, 50)});
    EXPECT_EQ(taps, 1);
    // 0.6 cm along x against a 0.5 cm limit fails at once.
    Feed(*tap, {Touch(0, 0, 50, 50)});
    // 0.6 cm is 77 pixels. The state reads Possible right after this frame, so a failure does not
    // linger until the finger lifts.
    Feed(*tap, {Touch(0, 1, 50 + 0.6f * GestureManager::kPixelsPerCmWithoutDpi, 50)});
    EXPECT_EQ(tap->get_State(), GestureState::Possible);
    // The finger is back where it started, yet the release does not count: the failed touch is no
    // longer followed.
    Feed(*tap, {Touch(0, 3, 50, 50)});
    EXPECT_EQ(taps, 1);
    // A double tap inside the duration, then one whose second tap comes too late.
    tap->tapsRequired = 2;
    // Two taps raise one event, which takes the count from 1 to 2 and not to 3.
    for (int i = 0; i < 2; ++i)
    {
        Feed(*tap, {Touch(0, 0, 50, 50)});
        Feed(*tap, {Touch(0, 3, 50, 50)});
    }
    EXPECT_EQ(taps, 2);
    Feed(*tap, {Touch(0, 0, 50, 50)});
    Feed(*tap, {Touch(0, 3, 50, 50)});
    // These idle frames come on top of the one after each feed, and together they must exceed 0.4
    // seconds. Were the step of Frame made much shorter, the second tap would arrive in time and
    // the last check would fail.
    for (int i = 0; i < 25; ++i)
        Frame();
    Feed(*tap, {Touch(0, 0, 50, 50)});
    Feed(*tap, {Touch(0, 3, 50, 50)});
    EXPECT_EQ(taps, 2);
}

TEST_F(GestureWorld, PansStartOnlyWhenBothFingersLandTogetherAndPinchesReportScale)
{
    // 0.05 cm is 6.4 pixels: the 3 pixels of the first move stay below it, the 10 pixels reached
    // by the second are above it.
    auto pan = std::make_shared<PanRecognizer>(0.05f);
    int changes = 0, completions = 0;
    pan->recognized.Add([&](PanRecognizer&) { ++changes; });
    pan->completed.Add([&](PanRecognizer&) { ++completions; });
    Feed(*pan, {Touch(0, 0, 100, 100)});
    Feed(*pan, {Touch(0, 1, 103, 100)});
    EXPECT_EQ(changes, 0) << "3 pixels is below 0.05 cm";
    Feed(*pan, {Touch(0, 1, 110, 100)});
    EXPECT_EQ(changes, 1);
    // The step since the previous frame, 110 - 103, not the 10 pixels covered since the finger
    // came down.
    EXPECT_FLOAT_EQ(pan->deltaTranslation.x, 7.0f);
    // A second finger a frame later: 1 tracked + 2 in the frame is above 2.
    Feed(*pan, {Touch(0, 2, 110, 100), Touch(1, 0, 200, 100)});
    EXPECT_EQ(pan->get_State(), GestureState::Possible);
    // The pan is dropped, not finished, so it raises no completion.
    EXPECT_EQ(completions, 0);

    auto pinch = std::make_shared<PinchRecognizer>();
    float scale = 0.0f;
    pinch->recognized.Add([&](PinchRecognizer& p) { scale = p.get_AccumulatedScale(); });
    Feed(*pinch, {Touch(0, 0, 100, 100), Touch(1, 0, 100, 100)});
    Feed(*pinch, {Touch(0, 1, 100, 100), Touch(1, 1, 100, 100)});
    EXPECT_EQ(pinch->get_State(), GestureState::Began) << "two fingers at one point are 0.0001 apart, never 0";
    Feed(*pinch, {Touch(0, 1, 100, 100), Touch(1, 1, 150, 100)});
    // The floor on the distance keeps the scale's divisor from being 0. From 0.0001 to 50 pixels
    // apart is a ratio of about 500000, hence the loose bound.
    EXPECT_GT(scale, 1000.0f);
    Feed(*pinch, {Touch(0, 0, 100, 100), Touch(1, 0, 200, 100)});
    Feed(*pinch, {Touch(0, 1, 100, 100), Touch(1, 1, 200, 100)});
}

TEST_F(GestureWorld, CurvesReportEveryTwentyDegreesAndJoysticksClamp)
{
    auto curve = std::make_shared<CurveRecognizer>();
    int reports = 0;
    curve->recognized.Add([&](CurveRecognizer&) { ++reports; });
    // A clockwise circle of radius 100 in 10 degree steps: 2 steps a report.
    auto at = [](float degrees) { return Vector2(100 * std::cos(-degrees * 0.0174533f), 100 * std::sin(-degrees * 0.0174533f)); };
    // The circle is centred on the origin, so the finger starts at (100, 0) and heads down the
    // screen.
    Feed(*curve, {Touch(0, 0, at(0).x, at(0).y)});
    // Nine moves have eight turns of 10 degrees between them, 80 degrees in all, which makes four
    // reports.
    for (int step = 1; step <= 9; ++step)
        Feed(*curve, {Touch(0, 1, at(10.0f * step).x, at(10.0f * step).y)});
    EXPECT_EQ(reports, 4);
    // A turn of more than 50 degrees between two moves fails.
    Feed(*curve, {Touch(0, 1, at(90).x, at(90).y - 300)});
    EXPECT_EQ(curve->get_State(), GestureState::Possible);

    auto stick = std::make_shared<JoystickRecognizer>(0, 0, 100, 100);
    // Centre and half width are read from the boundary and not written as numbers, so the cases
    // hold at whatever scale the rectangle was built.
    const Vector2 centre = stick->boundary->get_Centre();
    const float half = stick->boundary->width / 2;
    struct Case
    {
        float dx;
        float expected;
    };
    // The value is the offset divided by half the width: the edge gives 1, three times as far is
    // held at 1, and a quarter of the width to the left gives -0.5.
    for (const Case& c : {Case{0, 0}, {half, 1}, {half * 3, 1}, {-half / 2, -0.5f}})
    {
        // Taken at the centre (where it may begin), then slid out to dx.
        Feed(*stick, {Touch(0, 0, centre.x, centre.y)});
        EXPECT_EQ(stick->value.x, 0.0f);
        // The boundary matters for where a touch begins. Once taken, the finger is followed
        // outside it, as the case of half * 3 needs.
        Feed(*stick, {Touch(0, 1, centre.x + c.dx, centre.y)});
        EXPECT_NEAR(stick->value.x, c.expected, 1e-5f) << c.dx;
        Feed(*stick, {Touch(0, 3, centre.x + c.dx, centre.y)});
        // Releasing puts the stick back to 0, so each case starts from rest on the same
        // recognizer.
        EXPECT_EQ(stick->value.x, 0.0f);
    }
}
TEST_F(GestureWorld, AngleSwipesCallTheHandlersWhoseToleranceHoldsTheStroke)
{
    auto swipe = std::make_shared<AngleSwipeRecognizer>(0.2f);
    std::vector<std::string> heard;
    // Rounded to whole degrees, because the 30 degree stroke ends at (86.6, 50) and its angle is
    // not exactly 30.
    swipe->recognized.Add([&](AngleSwipeRecognizer& s) { heard.push_back("swipe " + std::to_string(static_cast<int>(std::lround(s.angle)))); });
    // A handler has a direction and a tolerance in degrees to either side. Up covers 60 to 120,
    // right covers -50 to 50 and up-right covers 5 to 85, so the last two overlap.
    swipe->AddDirectionHandler(Vector2(0, 1), 30, [&](AngleSwipeRecognizer&) { heard.push_back("up"); });
    // The returned id is kept because it is the handle for taking this handler off again further
    // down.
    const int32_t right = swipe->AddDirectionHandler(Vector2(1, 0), 50, [&](AngleSwipeRecognizer&) { heard.push_back("right"); });
    swipe->AddDirectionHandler(Vector2(1, 1), 40, [&](AngleSwipeRecognizer&) { heard.push_back("up-right"); });
    struct Stroke
    {
        const char* what;
        Vector2 to;
        int frames;
        // The exact calls in order: the general event first, then the matching handlers in the
        // order they were added. At 30 degrees that is right and up-right, while up is 60 degrees
        // off.
        std::vector<std::string> heard;
    };
    const Stroke strokes[] = {
        {"straight up", {100, 200}, 1, {"swipe 90", "up"}},
        {"up and right at 30 degrees", {100 + 86.6f, 150}, 1, {"swipe 30", "right", "up-right"}},
        {"down and left", {50, 50}, 1, {"swipe 225"}},
        // 25 pixels is below 0.2 cm; a stroke longer than 0.5 s fails.
        {"too short", {125, 100}, 1, {}},
        {"too slow", {100, 200}, 40, {}},
    };
    for (const Stroke& s : strokes)
    {
        heard.clear();
        Feed(*swipe, {Touch(0, 0, 100, 100)});
        // A stroke of 1 frame gets no extra steps; one of 40 gets 39 here and one from Feed, which
        // has to add up to more than 0.5 seconds.
        for (int i = 1; i < s.frames; ++i)
            Frame();
        Feed(*swipe, {Touch(0, 1, s.to.x, s.to.y)});
        // The ended touch repeats the position of the move, and the single "swipe" entry per
        // stroke shows it is not reported a second time.
        Feed(*swipe, {Touch(0, 3, s.to.x, s.to.y)});
        EXPECT_EQ(heard, s.heard) << s.what;
        EXPECT_EQ(swipe->get_State(), GestureState::Possible) << s.what;
    }
    swipe->RemoveDirectionHandler(right);
    heard.clear();
    Feed(*swipe, {Touch(0, 0, 100, 100)});
    Feed(*swipe, {Touch(0, 1, 200, 100)});
    Feed(*swipe, {Touch(0, 3, 200, 100)});
    // The event itself is still raised. Up-right stays silent, as 0 degrees is 45 away from it and
    // its tolerance is 40.
    EXPECT_EQ(heard, (std::vector<std::string>{"swipe 0"}));
}

TEST_F(GestureWorld, RotationsTurnClockwisePositiveAcrossTheXAxisAndAroundATarget)
{
    auto around = [](Vector2 centre, float degrees) {
        return Vector2(centre.x + 100 * std::cos(degrees * 0.0174533f), centre.y + 100 * std::sin(degrees * 0.0174533f));
    };
    struct Case
    {
        float from, to;
        float delta;
    };
    // Counter-clockwise degrees; a clockwise turn is a positive delta, across 0 too.
    const Case cases[] = {{30, 10, 20}, {10, -10, 20}, {-10, 10, -20}, {170, 190, -20}};
    // The pivot, well away from the origin, so an angle measured about the origin instead would
    // give wrong deltas.
    const Vector2 c(300, 300);
    // From 170 to 190 is the case for the wrap at 180: as signed angles these are 170 and -170,
    // and a plain difference would give 340 instead of 20 degrees the short way.
    for (const Case& k : cases)
    {
        // A new recognizer for each case, because the last one ends while still tracking a finger.
        auto rotation = std::make_shared<RotationRecognizer>();
        std::vector<float> deltas;
        int completions = 0;
        rotation->recognized.Add([&](RotationRecognizer& r) { deltas.push_back(r.deltaRotation); });
        rotation->completed.Add([&](RotationRecognizer&) { ++completions; });
        const Vector2 a = around(c, k.from), b = around(c, k.to);
        // Finger 0 stays on the centre and only finger 1 travels round it, so the line between
        // them turns by exactly the angle of the case.
        Feed(*rotation, {Touch(0, 0, c.x, c.y), Touch(1, 0, a.x, a.y)});
        EXPECT_EQ(rotation->get_State(), GestureState::Began) << k.from;
        Feed(*rotation, {Touch(0, 2, c.x, c.y), Touch(1, 1, b.x, b.y)});
        // Stops the test here if nothing was reported, since the next line reads deltas[0].
        ASSERT_EQ(deltas.size(), 1u) << k.from;
        EXPECT_NEAR(deltas[0], k.delta, 1e-2f) << k.from << " to " << k.to;
        // One finger lifted: back to possible, still tracking the other, a completion raised.
        Feed(*rotation, {Touch(0, 2, c.x, c.y), Touch(1, 3, b.x, b.y)});
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(rotation->get_State(), GestureState::Possible);
        EXPECT_EQ(rotation->get_TrackedTouches().size(), 1u);
    }

    // With a minimum it begins only once the fingers turned past it.
    auto gated = std::make_shared<RotationRecognizer>();
    // 10 degrees stay under this minimum and 20 pass it. Both are measured from where the fingers
    // came down, not from the previous frame.
    gated->minimumRotation = 15;
    Feed(*gated, {Touch(0, 0, c.x, c.y), Touch(1, 0, around(c, 0).x, around(c, 0).y)});
    Feed(*gated, {Touch(0, 2, c.x, c.y), Touch(1, 1, around(c, 10).x, around(c, 10).y)});
    EXPECT_EQ(gated->get_State(), GestureState::Possible);
    Feed(*gated, {Touch(0, 2, c.x, c.y), Touch(1, 1, around(c, 20).x, around(c, 20).y)});
    EXPECT_EQ(gated->get_State(), GestureState::Changed);
    // The 20 degrees spent on passing the minimum are not counted as rotation: the accumulated
    // angle starts at 0 from there.
    EXPECT_NEAR(gated->get_AccumulatedRotation(), 0.0f, 1e-3f);

    auto one = std::make_shared<OneFingerRotationRecognizer>();
    one->targetPoint = c;
    float turned = 0;
    int oneCompleted = 0;
    one->recognized.Add([&](OneFingerRotationRecognizer& r) { turned += r.deltaRotation; });
    one->completed.Add([&](OneFingerRotationRecognizer&) { ++oneCompleted; });
    Feed(*one, {Touch(0, 0, around(c, 45).x, around(c, 45).y)});
    // Nine moves of 10 degrees, from 45 down to -45, add up to 90 and cross the x axis on the way.
    // Steps of 10 are exact in a float, so the loop does reach -45.
    for (float d = 35; d >= -45; d -= 10)
        Feed(*one, {Touch(0, 1, around(c, d).x, around(c, d).y)});
    // Lifted where the last move ended, so the release adds nothing to the sum.
    Feed(*one, {Touch(0, 3, around(c, -45).x, around(c, -45).y)});
    EXPECT_NEAR(turned, 90.0f, 1e-2f);
    EXPECT_EQ(oneCompleted, 1);
    EXPECT_EQ(one->get_State(), GestureState::Possible);
}

TEST_F(GestureWorld, TouchAreasHearFingersSlideInAndOutAndButtonsHighlightBeyondTheirFrame)
{
    auto area = std::make_shared<TouchAreaRecognizer>(100, 100, 50, 50);
    const ScaledRect box = *area->boundary;
    // Half way up the box, so that x alone decides whether the finger is inside.
    const float y = box.y + box.height / 2;
    std::vector<std::string> heard;
    area->entered.Add([&](TouchAreaRecognizer&) { heard.push_back("entered"); });
    area->exited.Add([&](TouchAreaRecognizer&) { heard.push_back("exited"); });
    // Down outside: the area does not hear the began touch, only the slide in and out.
    Feed(*area, {Touch(0, 0, box.x - 50, y)});
    Feed(*area, {Touch(0, 1, box.x - 10, y)});
    Feed(*area, {Touch(0, 1, box.x + 10, y)});
    // A second move inside must not raise entered again; likewise the release outside, two lines
    // on, must not repeat exited.
    Feed(*area, {Touch(0, 1, box.x + 20, y)});
    Feed(*area, {Touch(0, 1, box.get_Right() + 50, y)});
    Feed(*area, {Touch(0, 3, box.get_Right() + 50, y)});
    EXPECT_EQ(heard, (std::vector<std::string>{"entered", "exited"}));
    heard.clear();
    // A touch that comes down inside enters at once, and lifting it there counts as leaving.
    Feed(*area, {Touch(0, 0, box.x + 10, y)});
    Feed(*area, {Touch(0, 3, box.x + 10, y)});
    EXPECT_EQ(heard, (std::vector<std::string>{"entered", "exited"}));

    // Twice the design resolution: the default highlight (40 design units) is 80 pixels each way.
    TestDevice::ScreenWidth() = 640;
    TestDevice::ScreenHeight() = 360;
    manager->SetUpRuntimeScale();
    // Built after the scale was set, so its 20 units are 40 pixels. From the centre the highlight
    // reaches 20 + 80 = 100 pixels, and the 500 used below is well outside it.
    auto button = std::make_shared<ButtonRecognizer>(ScaledRect(50, 50, 20, 20));
    EXPECT_FLOAT_EQ(button->highlightedFrame.x, button->defaultFrame.x - 80);
    EXPECT_FLOAT_EQ(button->highlightedFrame.get_Top(), button->defaultFrame.get_Top() + 80);
    heard.clear();
    button->selected.Add([&](ButtonRecognizer&) { heard.push_back("selected"); });
    button->deselected.Add([&](ButtonRecognizer&) { heard.push_back("deselected"); });
    button->touchedUpInside.Add([&](ButtonRecognizer&) { heard.push_back("up inside"); });
    const Vector2 in = button->defaultFrame.get_Centre();
    // A moving finger is not looked at: sliding far out and releasing still counts as inside.
    Feed(*button, {Touch(0, 0, in.x, in.y)});
    Feed(*button, {Touch(0, 1, in.x + 500, in.y)});
    Feed(*button, {Touch(0, 3, in.x + 500, in.y)});
    EXPECT_EQ(heard, (std::vector<std::string>{"selected", "up inside"}));
    EXPECT_FLOAT_EQ(button->boundary->width, button->defaultFrame.width) << "released: the boundary is the frame again";
    // Held still outside the highlight while another finger moves: deselected, no release inside.
    heard.clear();
    Feed(*button, {Touch(0, 0, in.x, in.y)});
    Feed(*button, {Touch(0, 1, in.x + 500, in.y)});
    // The same position as before, but now reported as stationary beside a moving finger, and this
    // is the frame in which the button notices that its finger has left.
    Feed(*button, {Touch(0, 2, in.x + 500, in.y), Touch(1, 1, 10, 10)});
    Feed(*button, {Touch(0, 3, in.x + 500, in.y)});
    EXPECT_EQ(heard, (std::vector<std::string>{"selected", "deselected"}));
    // Pressed in the margin after that, outside its frame, it does not begin: the highlight went with the deselect.
    heard.clear();
    // 10 pixels left of the frame is inside the 80 pixel margin, so the press would begin if the
    // boundary were still the highlighted one.
    Feed(*button, {Touch(0, 0, button->defaultFrame.x - 10, in.y)});
    Feed(*button, {Touch(0, 3, button->defaultFrame.x - 10, in.y)});
    EXPECT_TRUE(heard.empty());
}
} // namespace
} // namespace Game::test

/*
 * Feeds made-up platform touches into the touch input and reads back what a frame would see. Send
 * passes one event along with the list of live touches, UpdateTouchStates moves on by a frame, and
 * GetTouch returns the result. The view is 568x320 on a 1136x640 screen, so positions double and y
 * is counted from the bottom. Slots, view modes and the rendering view callback are global, so the
 * fixture and the tests undo them.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Device.h"
#include "Platform/Shell/Touch.h"
#include "Platform/Shell/View.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/TouchInput.h"

#include <cmath>

namespace
{
    class TouchInputTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            GetIPhoneScreenState() = IPhoneScreenState();
            InitScreenManager();
            // Gives the screen its pixel size, which positions are scaled to; it is exactly twice
            // the view's size below.
            GetScreenManager().ReportViewSizeAndOrientation(1136, 640, 3);
            InitTouchInput();
            ResetTouchCapabilities();
            window = std::make_shared<pal::Window>(pal::Rect{{0, 0}, {568, 320}});
            view = std::make_shared<pal::View>(pal::Rect{{0, 0}, {568, 320}});
            window->AddSubview(view);
        }
        void TearDown() override
        {
            ResetTouches();
            ReleaseScreenManager();
            // The callback may have been set by a test and would otherwise carry over to the next
            // one.
            gTouchRenderingView = nullptr;
        }

        // Creates a touch and lists it as live but sends nothing; the input learns of it with the
        // first Send. Without a view of its own it lands on the fixture's.
        std::shared_ptr<pal::Touch> NewTouch(double x, double y, const std::shared_ptr<pal::View>& on = nullptr)
        {
            auto t = std::make_shared<pal::Touch>();
            t->SetView(on ? on : view);
            t->SetWindowLocations({x, y}, {x, y});
            t->phase = 0;
            t->timestamp = now;
            live.push_back(t);
            return t;
        }
        // Moves the clock on by dt before sending, so the gaps between events add up to the
        // touch's deltaTime. For phase 0 the x and y are ignored and the place given to NewTouch
        // counts.
        void Send(const std::shared_ptr<pal::Touch>& t, int phase, double x, double y, double dt = 0.01)
        {
            now += dt;
            t->phase = phase;
            t->timestamp = now;
            if (phase != 0)
                t->SetWindowLocation({x, y});
            // The second argument stands for all the touches the platform still knows. One that
            // holds a slot but is absent from it is treated as stale.
            ProcessTouchEvents({t}, live);
        }
        Touch Get(unsigned i)
        {
            Touch t{};
            EXPECT_TRUE(GetTouch(i, t));
            return t;
        }

        std::shared_ptr<pal::Window> window;
        std::shared_ptr<pal::View> view;
        std::vector<std::shared_ptr<pal::Touch>> live;
        double now = 1.0;
    };
}

TEST_F(TouchInputTest, TapInsideOneFrameShowsBeganThenEndedThenIsFreed)
{
    auto t = NewTouch(100, 80);
    Send(t, 0, 100, 80);
    // Begins and ends before any update. The end must not hide the beginning, so the two phases
    // are spread over two frames.
    Send(t, 3, 110, 80);
    UpdateTouchStates();
    ASSERT_EQ(GetTouchCount(), 1u);
    Touch a = Get(0);
    EXPECT_EQ(a.fingerId, 0);
    EXPECT_EQ(a.phase, 0);
    // 110 · 1136 / 568 = 220 pixels. For y, 80 of 320 from the top becomes 640 · 0.75 = 480 from
    // the bottom.
    EXPECT_FLOAT_EQ(a.position.x, 1136.0f * 110 / 568);
    EXPECT_FLOAT_EQ(a.position.y, 640.0f * (1 - 80.0f / 320));
    EXPECT_FLOAT_EQ(a.deltaPosition.x, 1136.0f * 10 / 568);
    EXPECT_FLOAT_EQ(a.rawPosition.x, 110);
    EXPECT_FLOAT_EQ(a.pressure, 1.0f);
    UpdateTouchStates();
    Touch b = Get(0);
    EXPECT_EQ(b.phase, 3);
    // The ten units of movement were already reported with the first phase and must not count
    // twice.
    EXPECT_FLOAT_EQ(b.deltaPosition.x, 0);
    UpdateTouchStates();
    EXPECT_EQ(GetTouchCount(), 0u);
    // The finger id is free again.
    live.clear();
    auto u = NewTouch(5, 5);
    Send(u, 0, 5, 5);
    UpdateTouchStates();
    EXPECT_EQ(Get(0).fingerId, 0);
}

TEST_F(TouchInputTest, StillTouchIsStationaryAndMovesAddUpWithinAFrame)
{
    auto t = NewTouch(10, 10);
    Send(t, 0, 10, 10);
    UpdateTouchStates();
    for (int i = 0; i < 3; ++i)
    {
        UpdateTouchStates();
        Touch s = Get(0);
        // With no event since the last update, the touch turns from began to stationary and keeps
        // its slot.
        EXPECT_EQ(s.phase, 2);
        EXPECT_FLOAT_EQ(s.deltaPosition.x, 0);
    }
    Send(t, 1, 20, 10, 0.25);
    Send(t, 1, 30, 10, 0.25);
    UpdateTouchStates();
    Touch m = Get(0);
    EXPECT_EQ(m.phase, 1);
    // Two moves of 10 in one frame give 20 view units, or 40 pixels, over 0.25 + 0.25 = 0.5
    // seconds.
    EXPECT_FLOAT_EQ(m.deltaPosition.x, 1136.0f * 20 / 568);
    EXPECT_FLOAT_EQ(m.deltaTime, 0.5f);
    EXPECT_EQ(GetActiveTouchCount(), 1u);
    EXPECT_FALSE(GetTouch(1, m));   // index == count
}

TEST_F(TouchInputTest, IgnoredViewsGetNoSlotAndMappedViewsUseTheRenderingView)
{
    auto overlay = std::make_shared<pal::View>(pal::Rect{{0, 0}, {284, 160}});
    window->AddSubview(overlay);
    SetViewTouchMode(overlay.get(), 0);
    auto t = NewTouch(50, 50, overlay);
    Send(t, 0, 50, 50);
    UpdateTouchStates();
    EXPECT_EQ(GetTouchCount(), 0u);

    // Static, so the lambda below can use it without a capture.
    static const pal::View* s_Rendering = nullptr;
    s_Rendering = view.get();
    gTouchRenderingView = [] { return s_Rendering; };
    SetViewTouchMode(overlay.get(), 1);
    // The touch had no slot while its view was ignored, so this move, not a beginning, is what
    // gets it one.
    Send(t, 1, 142, 80);
    UpdateTouchStates();
    ASSERT_EQ(GetTouchCount(), 1u);
    // 142 becomes 284 pixels; measured against the overlay's width of 284 it would be 568.
    EXPECT_FLOAT_EQ(Get(0).position.x, 1136.0f * 142 / 568);   // the rendering view's bounds, not the overlay's
    // The mode is registered by view pointer, so it is removed while the overlay is still alive.
    RemoveViewTouchMode(overlay.get());
}

TEST_F(TouchInputTest, ZeroSizedViewGivesFinitePositions)
{
    auto empty = std::make_shared<pal::View>(pal::Rect{{0, 0}, {0, 0}});
    window->AddSubview(empty);
    auto t = NewTouch(0, 0, empty);
    Send(t, 0, 0, 0);
    Send(t, 1, 3, 4);
    UpdateTouchStates();
    Touch r = Get(0);
    EXPECT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.position.y));
    EXPECT_TRUE(std::isfinite(r.deltaPosition.x) && std::isfinite(r.deltaPosition.y));
    // A width of zero would mean dividing by zero; the position falls back to 0 instead.
    EXPECT_EQ(r.position.x, 0.0f);
}

TEST_F(TouchInputTest, TooManyTouchesAndForgottenTouchesAreReported)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        auto t = NewTouch(i, 1);
        Send(t, 0, i, 1, 0);
    }
    auto extra = NewTouch(1, 1);
    Send(extra, 0, 1, 1);
    // The message comes once per event, not once per touch: the beginning and this move make the
    // two counted below.
    Send(extra, 1, 2, 1);
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    size_t n = 0;
    // Both streams are searched as one text, so it does not matter which of them the log writes
    // to.
    for (size_t p = out.find("Out of free touches!"); p != std::string::npos; p = out.find("Out of free touches!", p + 1))
        ++n;
    EXPECT_EQ(n, 2u);
    UpdateTouchStates();
    EXPECT_EQ(GetTouchCount(), 128u);

    // The platform forgets one live touch: it is cancelled once, then freed.
    ResetTouches();
    live.clear();
    auto a = NewTouch(1, 1), b = NewTouch(2, 2);
    Send(a, 0, 1, 1);
    Send(b, 0, 2, 2);
    UpdateTouchStates();
    live.erase(live.begin());   // a is no longer listed
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // An event for b is what brings the check of a, which still holds a slot but is no longer
    // listed.
    Send(b, 1, 3, 3);
    out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Stale touch detected!"), std::string::npos);
    UpdateTouchStates();
    EXPECT_EQ(Get(0).phase, 4);
    UpdateTouchStates();
    // Only b is left once the cancelled phase has been shown for one frame.
    EXPECT_EQ(GetTouchCount(), 1u);
}

TEST_F(TouchInputTest, ResetLeavesEverySlotFreeWithItsFingerId)
{
    auto t = NewTouch(1, 1);
    Send(t, 0, 1, 1);
    UpdateTouchStates();
    ResetTouches();
    // A reset drops a touch at once, without the ended or cancelled frame it would otherwise show.
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_EQ(GetActiveTouchCount(), 0u);
    EXPECT_TRUE(IsTouchSupported());
    EXPECT_FALSE(IsMousePresent());
    EXPECT_FALSE(IsTouchPressureSupported());   // the default device has neither force touch nor a stylus
}

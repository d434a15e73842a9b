// The floor map's drag: taps leave it still, drags move the view with a rubber
// band beyond the ends and coast back inside (told once at rest), the view centres
// on a floor's row, and sections off the screen have their drawing switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Game/Hud/FloorMap/FloorMapMenu.h"
#include "Game/Hud/FloorMap/FloorMapScroller.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/Image.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::TouchPhase;
using OrvanEngine::Vector2;

constexpr float kDt = 1.0f / 60.0f;

struct FloorMapScrollerWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> root;
    Ref<FloorMapScroller> scroller;

    Ref<OrvanEngine::RectTransform> Section(const char* name, float y, float height)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        const Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(root->get_transform(), false);
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(0, 0));
        rect->set_pivot(Vector2(0, 0));
        rect->set_sizeDelta(Vector2(1024, height));
        rect->set_anchoredPosition(Vector2(0, y));
        return rect;
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        root = OrvanEngine::New<OrvanEngine::GameObject>("Map");
        root->AddComponent<OrvanEngine::RectTransform>();
        scroller = root->AddComponent<FloorMapScroller>();
        scroller->Setup();
        scroller->SetScreenSize(1024, 768);
        scroller->lowerBound = OrvanEngine::Vector3(0, 0, 0);
        scroller->upperBound = OrvanEngine::Vector3(0, 1000, 0);
    }
    void TearDown() override
    {
        root = nullptr;
        scroller = nullptr;
        GameWorld::TearDown();
    }
    float View() const { return scroller->get_CameraPosition().y; }
    void Touch(TouchPhase phase, float y, float dy = 0, float dt = kDt)
    {
        FloorMapPointer p;
        p.touchCount = 1;
        p.touchPhase = phase;
        p.touchPosition = Vector2(512, y);
        p.touchDelta = Vector2(0, dy);
        scroller->Step(dt, dt, p);
    }
    void Idle(int frames)
    {
        for (int i = 0; i < frames; ++i)
            scroller->Step(kDt, kDt, FloorMapPointer{});
    }
};

TEST_F(FloorMapScrollerWorld, TapsLeaveTheMapStillDragsMoveItAndTheEndsHoldItBack)
{
    struct Case
    {
        const char* name;
        float start;       // the view before the gesture
        float moveDy;      // the finger's movement each frame (screen up is positive)
        int moves;
        float releaseAt;   // the release's screen y (the press is at 400)
        float minAfter, maxAfter;   // where the view settles
        bool movedDuring;
    };
    const Case cases[] = {
        // Less than 5 % of 768 between press and release: a tap, nothing moves after it.
        {"tap", 500, 0, 0, 420, 500, 500, false},
        // The finger goes down: the view goes up (the map follows the finger) and coasts on, inside the ends.
        {"drag up the map", 300, -10, 10, 300, 400, 1000, true},
        {"drag down the map", 700, 10, 10, 500, 0, 600, true},
        // Beyond the upper end the view gives way less and less, then eases back to the end.
        {"past the upper end", 1000, -40, 30, 0, 1000, 1000, true},
        {"past the lower end", 0, 40, 30, 768, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scroller->CenterOn(c.start);
        ASSERT_EQ(View(), c.start);
        Touch(TouchPhase::Began, 400);
        float y = 400, last = View(), largestStep = 0, overStep = 0;
        for (int i = 0; i < c.moves; ++i)
        {
            y += c.moveDy;
            Touch(TouchPhase::Moved, y, c.moveDy);
            const float step = std::fabs(View() - last);
            largestStep = std::max(largestStep, step);
            if (View() > 1000 + 1 || View() < -1)
                overStep = step;
            last = View();
        }
        EXPECT_EQ(largestStep > 0, c.movedDuring);
        // Never more than 400 beyond an end, and the steps there are smaller than the free ones.
        EXPECT_LE(View(), 1400.0f);
        EXPECT_GE(View(), -400.0f);
        if (c.start == 1000 || c.start == 0)
        {
            EXPECT_LT(overStep, largestStep);
        }
        ScriptLogCapture log;
        Touch(TouchPhase::Ended, c.releaseAt);
        if (!c.movedDuring)
        {
            EXPECT_EQ(scroller->get_Velocity().y, 0.0f);
        }
        Idle(600);
        EXPECT_GE(View(), c.minAfter - 0.5f);
        EXPECT_LE(View(), c.maxAfter + 0.5f);
        EXPECT_FALSE(scroller->get_IsDragging());
        // A drag's rest is told once, where the view stays; a tap moved nothing and tells nothing.
        const std::vector<std::string> rests = MessagesWith(log, "the view comes to rest");
        if (c.movedDuring)
        {
            ASSERT_EQ(rests.size(), 1u);
            EXPECT_EQ(rests[0], "Floor map: the view comes to rest at " + std::to_string(std::lround(View())) + " of 0..1000");
        }
        else
        {
            EXPECT_TRUE(rests.empty());
        }
    }
}

TEST_F(FloorMapScrollerWorld, CancelsFramesWithoutTimeAndPressesWhileInputIsOffAreHandledAsTheyCome)
{
    // A cancelled touch does not end the drag; the next began one starts a new one.
    scroller->CenterOn(500);
    Touch(TouchPhase::Began, 400);
    Touch(TouchPhase::Canceled, 400);
    EXPECT_TRUE(scroller->get_IsDragging());
    Touch(TouchPhase::Moved, 390, -10);
    EXPECT_GT(View(), 500.0f);

    // A frame without time moves nothing and makes no NaN (the step divides by it).
    const float before = View();
    Touch(TouchPhase::Moved, 380, -10, 0.0f);
    EXPECT_EQ(View(), before);
    EXPECT_TRUE(std::isfinite(scroller->get_Velocity().y));

    // Input off: a mouse press starts nothing, a touch still does.
    scroller->StopDrag();
    FloorMapPointer mouse;
    mouse.inputEnabled = false;
    mouse.mouseDown = true;
    mouse.mouse = Vector2(512, 300);
    scroller->Step(kDt, kDt, mouse);
    EXPECT_FALSE(scroller->get_IsDragging());
    Touch(TouchPhase::Began, 300);
    EXPECT_TRUE(scroller->get_IsDragging());

    // A release with no drag on still applies the rule from the last press: here a tap, which stops the coast.
    for (int i = 0; i < 5; ++i)
        Touch(TouchPhase::Moved, 300 - 20.0f * (i + 1), -20);
    Touch(TouchPhase::Ended, 200);
    EXPECT_NE(scroller->get_Velocity().y, 0.0f);
    FloorMapPointer up;
    up.mouseUp = true;
    up.mouse = Vector2(512, 300);
    scroller->Step(kDt, kDt, up);
    EXPECT_EQ(scroller->get_Velocity().y, 0.0f);

    // The lowest float puts the view at the lower end; not a number, at an end too.
    scroller->CenterOn(-std::numeric_limits<float>::max());
    EXPECT_EQ(View(), 0.0f);
    scroller->CenterOn(std::numeric_limits<float>::infinity());
    EXPECT_EQ(View(), 1000.0f);
}

TEST_F(FloorMapScrollerWorld, ASectionHoldingNoneOfTheSevenPointsHasItsDrawingOffAndWhatWasOffStaysOff)
{
    // The points run down x = 512 at y = -192 .. 960.
    const Ref<OrvanEngine::RectTransform> near = Section("Near", 100, 200);
    const Ref<OrvanEngine::RectTransform> far = Section("Far", 2000, 200);
    const Ref<OrvanEngine::UI::Image> nearArt = near->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    const Ref<OrvanEngine::UI::Image> farArt = far->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    Ref<OrvanEngine::GameObject> offChild = OrvanEngine::New<OrvanEngine::GameObject>("Off");
    offChild->AddComponent<OrvanEngine::RectTransform>();
    offChild->get_transform()->SetParent(near->get_transform(), false);
    const Ref<OrvanEngine::UI::Image> offArt = offChild->AddComponent<OrvanEngine::UI::Image>();
    offArt->set_enabled(false);
    scroller->Setup();
    scroller->SetScreenSize(1024, 768);
    ASSERT_EQ(scroller->get_Sections().size(), 2u);
    ASSERT_EQ(scroller->get_SamplePoints().size(), 7u);
    EXPECT_EQ(scroller->get_SamplePoints()[0].y, -192.0f);
    EXPECT_EQ(scroller->get_SamplePoints()[6].y, 960.0f);

    scroller->UpdateVisibility();
    EXPECT_TRUE(nearArt->get_enabled());
    EXPECT_FALSE(farArt->get_enabled());
    EXPECT_FALSE(offArt->get_enabled());   // off at set-up: never touched

    // The far one comes into the points' reach (960 is its bottom edge + 10), the near one leaves it.
    far->set_anchoredPosition(Vector2(0, 950));
    near->set_anchoredPosition(Vector2(-3000, 100));
    scroller->SectionsChanged();
    scroller->UpdateVisibility();
    EXPECT_TRUE(farArt->get_enabled());
    EXPECT_FALSE(nearArt->get_enabled());
    EXPECT_FALSE(offArt->get_enabled());
}

TEST_F(FloorMapScrollerWorld, TheViewAndTheMapsScaleMoveTheSectionsInAndOutOfThePointsReach)
{
    // Five sections of 300 stacked from 0; the points run down x = 512 at y = -192 .. 960 in steps of 192.
    std::vector<Ref<OrvanEngine::UI::Image>> art;
    for (int i = 0; i < 5; ++i)
        art.push_back(Section("Row", 300.0f * static_cast<float>(i), 300)->get_gameObject()->AddComponent<OrvanEngine::UI::Image>());
    scroller->Setup();
    scroller->SetScreenSize(1024, 768);
    const struct
    {
        float scaleX, scaleY, view;
        const char* shown;
    } cases[] = {
        {1, 1, 0, "11110"},     // 0..1200 holds 0 .. 960
        {1, 1, 1000, "00111"},  // moved down by 1000: -1000 .. 500
        {1, 1, -1500, "00000"}, // the map above the screen
        {2, 2, 0, "11000"},     // scaled after set-up: rows of 600
        {2, 2, 1000, "01110"},  // -1000 .. 2000 in rows of 600
        {-1, 1, 0, "00000"},    // mirrored: x runs -1024 .. 0, left of the points
    };
    for (const auto& c : cases)
    {
        root->get_transform()->set_localScale(OrvanEngine::Vector3(c.scaleX, c.scaleY, 1));
        scroller->MoveCamera(false, false, c.view, 0.0f);
        scroller->UpdateVisibility();
        std::string shown;
        for (const Ref<OrvanEngine::UI::Image>& image : art)
            shown += image->get_enabled() ? '1' : '0';
        EXPECT_EQ(shown, c.shown) << "scale " << c.scaleX << " x " << c.scaleY << ", view " << c.view;
    }
}

TEST_F(FloorMapScrollerWorld, ATurnedSectionIsTestedByItsOutlineAndNotByItsBounds)
{
    // A band 1024 by 40 turned 30 degrees about its bottom-left corner at (0, y) crosses the
    // points' line x = 512 between y + 295.6 and y + 341.8, while its bounds run from y to y + 546.6.
    const Ref<OrvanEngine::RectTransform> turned = Section("Turned", 700, 40);
    turned->set_localRotation(OrvanEngine::Quaternion::Euler(0, 0, 30));
    const Ref<OrvanEngine::UI::Image> art = turned->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    scroller->Setup();
    scroller->SetScreenSize(1024, 768);
    // At 700 its bounds hold the points at 768 and 960, the band (995.6 .. 1041.8) none.
    scroller->UpdateVisibility();
    EXPECT_FALSE(art->get_enabled());
    // At 640 the band (935.6 .. 981.8) holds the point at 960.
    turned->set_anchoredPosition(Vector2(0, 640));
    scroller->SectionsChanged();
    scroller->UpdateVisibility();
    EXPECT_TRUE(art->get_enabled());
}

TEST_F(FloorMapScrollerWorld, SectionsMovedOrAddedAfterTheirPlacesWereReadAreCulledWhereTheyNowAre)
{
    // The points run down x = 512 at y = -192 .. 960.
    const Ref<OrvanEngine::RectTransform> row = Section("Row", 100, 200);
    const Ref<OrvanEngine::UI::Image> rowArt = row->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    scroller->Setup();
    scroller->SetScreenSize(1024, 768);
    scroller->UpdateVisibility();
    ASSERT_TRUE(rowArt->get_enabled());

    // Moved out of reach after its place was read.
    row->set_anchoredPosition(Vector2(0, 2000));
    scroller->SectionsChanged();
    scroller->UpdateVisibility();
    EXPECT_FALSE(rowArt->get_enabled());

    // Added after set-up, one in reach and one beyond: found without a call, the moved one stays off.
    const Ref<OrvanEngine::UI::Image> nearArt = Section("Near", 500, 200)->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    const Ref<OrvanEngine::UI::Image> farArt = Section("Far", 3000, 200)->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    scroller->UpdateVisibility();
    ASSERT_EQ(scroller->get_Sections().size(), 3u);
    EXPECT_TRUE(nearArt->get_enabled());
    EXPECT_FALSE(farArt->get_enabled());
    EXPECT_FALSE(rowArt->get_enabled());

    // The culled one moved back into reach still has its art to switch on (kept across the new read).
    row->set_anchoredPosition(Vector2(0, 300));
    scroller->SectionsChanged();
    scroller->UpdateVisibility();
    EXPECT_TRUE(rowArt->get_enabled());
}

TEST(FloorMapView, CentresTheFloorsRowAndFallsToTheLowerEndWithoutOne)
{
    // Rows at 200, 700 and 1200 above the map's bottom, a viewport of 600.
    const std::vector<std::pair<int32_t, float>> rows = {{1, 200}, {2, 700}, {3, 1200}};
    const float lowest = -std::numeric_limits<float>::max();
    const struct
    {
        int32_t floor;
        float view;
    } cases[] = {{1, -100}, {2, 400}, {3, 900}, {0, lowest}, {4, lowest}, {-3, lowest}, {INT32_MAX, lowest}};
    for (const auto& c : cases)
        EXPECT_EQ(FloorMapMenu::ViewFor(rows, c.floor, 600), c.view) << c.floor;
    EXPECT_EQ(FloorMapMenu::ViewFor({}, 1, 600), lowest);
}

TEST(FloorMapView, DragsOnlyWhileTheMapIsOpeningOrOnTop)
{
    const struct
    {
        bool busy;
        int32_t opening, top;
        bool drags;
    } cases[] = {
        {false, 0, 19, true},  {false, 19, 28, false},   // idle: the top decides, whatever opened last
        {true, 19, 0, true},   {true, 19, 28, true},     // opening the map
        {true, 28, 19, true},                            // opening another: falls through to the top
        {true, 28, 28, false}, {false, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloorMapMenu::DragsFor(c.busy, c.opening, c.top), c.drags) << c.busy << " " << c.opening << " " << c.top;
}
} // namespace
} // namespace Game::test

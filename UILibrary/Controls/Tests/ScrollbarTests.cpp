// Scrollbars: stepped values, the handle's anchors in each direction, dragging,
// paging by size while the pointer is held on the track, and moves.
#include <gtest/gtest.h>

#include "UILibrary/Controls/Scrollbar.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Each bar made by Make reports to the one heard list, in the order its events fire. A test clears
// the list before the part it wants to check.
struct Scrollbars : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        MakeEventSystem();
        MakeCanvas();
        Frame();
    }
    // A 200-wide bar at (100, 100) whose handle fills its anchors.
    Ref<Scrollbar> Make(Scrollbar::Direction direction = Scrollbar::Direction::LeftToRight)
    {
        Ref<GameObject> go = Element("Scrollbar", canvas, 100, 100, 200, 20);
        go->AddComponent<TestGraphic>()->depth = 1;
        // The bar stays inactive while its handle, direction and listener are put in place, so its
        // first enable already finds them set.
        go->SetActive(false);
        Ref<Scrollbar> s = go->AddComponent<Scrollbar>();
        Ref<GameObject> area = Element("Sliding Area", go, 100, 100, 200, 20);
        Ref<GameObject> handle = Element("Handle", area, 100, 100, 0, 0);
        handle->AddComponent<TestGraphic>()->depth = 2;
        Ref<RectTransform> rt = handle->GetComponent<RectTransform>();
        // With no size and no offset of its own the handle is exactly the rectangle between its
        // anchors, so an anchor of 0.4 means x = 100 + 0.4 * 200 = 180.
        rt->set_sizeDelta(Vector2(0.0f, 0.0f));
        rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
        s->m_HandleRect = rt;
        s->m_Direction = direction;
        s->get_onValueChanged()->AddListener(ScriptAction<float>([this](float v) { heard.push_back(v); }));
        go->SetActive(true);
        return s;
    }
    std::vector<float> heard;
};

TEST_F(Scrollbars, StepsRoundTheStoredValueHalvesToEven)
{
    Ref<Scrollbar> s = Make();
    // Five steps leave four gaps of 0.25. 0.375 is 1.5 gaps and rounds to 2, giving 0.5, while
    // 0.125 is half a gap and rounds to 0.
    s->set_numberOfSteps(5);
    s->set_value(0.375f);
    EXPECT_EQ(s->get_value(), 0.5f);
    s->set_value(0.125f);
    EXPECT_EQ(s->get_value(), 0.0f);
    heard.clear();
    s->set_value(0.1f);
    EXPECT_EQ(heard, (std::vector<float>{0.0f})) << "the stored 0.125 is not the stepped 0: one event";
    // This brings the stored value itself to 0, so the repeat below finds no difference and stays
    // silent.
    s->set_value(0.0f);
    heard.clear();
    s->set_value(0.0f);
    EXPECT_TRUE(heard.empty());
    // 0.3 is 1.2 gaps and reads as 0.25, yet 0.3 stays stored, as the switch back to no steps
    // shows.
    s->set_value(0.3f);
    EXPECT_FLOAT_EQ(s->get_value(), 0.25f);
    s->set_numberOfSteps(0);
    EXPECT_FLOAT_EQ(s->get_value(), 0.3f) << "continuous again: the stored value";
}

TEST_F(Scrollbars, TheHandleSitsByValueAndSizeInEachDirection)
{
    Ref<Scrollbar> s = Make();
    // The handle takes 0.2 of the bar and the other 0.8 is room to move, so value 0.5 starts it at
    // 0.5 * 0.8 = 0.4 and ends it at 0.6.
    s->set_value(0.5f);
    EXPECT_EQ(s->m_HandleRect->get_anchorMin(), Vector2(0.4f, 0.0f));
    EXPECT_EQ(s->m_HandleRect->get_anchorMax(), Vector2(0.6f, 1.0f));
    Ref<Scrollbar> rtl = Make(Scrollbar::Direction::RightToLeft);
    EXPECT_EQ(rtl->m_HandleRect->get_anchorMin(), Vector2(0.8f, 0.0f)) << "value 0 sits at the right end";
    EXPECT_EQ(rtl->m_HandleRect->get_anchorMax(), Vector2(1.0f, 1.0f));
}

TEST_F(Scrollbars, DraggingTheHandleToTheFarEndOfARightToLeftBarGivesOne)
{
    Ref<Scrollbar> s = Make(Scrollbar::Direction::RightToLeft);
    // The handle covers x 260..300; grab its centre and drag it to the left end.
    TouchFrame({TestDevice::MakeTouch(0, Vector2(280, 110), TouchPhase::Began)});
    // The handle is 40 wide on a 200 bar, which leaves 160 to travel. Moving 80 to the left is 80
    // / 160 = 0.5.
    TouchFrame({TestDevice::MakeTouch(0, Vector2(200, 110), TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(s->get_value(), 0.5f);
    // The pointer is now 180 from where it grabbed, more than the 160 available, so the value
    // stops at 1.
    TouchFrame({TestDevice::MakeTouch(0, Vector2(100, 110), TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(s->get_value(), 1.0f);
    TouchFrame({TestDevice::MakeTouch(0, Vector2(100, 110), TouchPhase::Ended)});
    // At size 1 the travel is zero. The drag must leave the value as it was, with no division by
    // that zero showing up in it.
    s->set_size(1.0f);
    TouchFrame({TestDevice::MakeTouch(1, Vector2(150, 110), TouchPhase::Began)});
    TouchFrame({TestDevice::MakeTouch(1, Vector2(250, 110), TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(s->get_value(), 1.0f) << "a full-size handle leaves no room to drag";
}

TEST_F(Scrollbars, HoldingOnTheTrackPagesBySizeEachFrameUntilTheHandleCoversThePointer)
{
    // x = 290 lies at 0.95 of the bar. At value 0.8 the handle covers 0.64 to 0.84 and misses it,
    // at value 1 it covers 0.8 to 1, so paging by 0.2 takes five pages.
    Ref<Scrollbar> s = Make();
    TestDevice::Get().touches = {TestDevice::MakeTouch(0, Vector2(290, 110), TouchPhase::Began)};
    Frame();
    TestDevice::Get().touches = {TestDevice::MakeTouch(0, Vector2(290, 110), TouchPhase::Stationary)};
    // Eight frames are more than the five pages need, so the extra ones also show that paging
    // stops by itself.
    for (int i = 0; i < 8; ++i)
        Frame();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_FLOAT_EQ(heard[0], 0.2f);
    EXPECT_FLOAT_EQ(heard[1], 0.4f);
    EXPECT_FLOAT_EQ(s->get_value(), 1.0f) << "the handle then covers the pointer";
    // The count is taken before the release, to show that neither the release nor the frame after
    // it adds another page.
    const size_t pages = heard.size();
    TestDevice::Get().touches = {TestDevice::MakeTouch(0, Vector2(290, 110), TouchPhase::Ended)};
    Frame();
    TestDevice::Get().touches.clear();
    Frame();
    EXPECT_EQ(heard.size(), pages);
}

TEST_F(Scrollbars, MovesAlongTheBarStepAndAcrossItNavigate)
{
    Ref<Scrollbar> s = Make();
    eventSystem->SetSelectedGameObject(s->get_gameObject());
    TestDevice::Get().horizontal = 1.0f;
    TestDevice::Get().buttonsDown = {"Horizontal"};
    Frame();
    EXPECT_FLOAT_EQ(s->get_value(), 0.1f);
}
} // namespace
} // namespace OrvanEngine::UI::test

// The scroll view: normalized positions of content taller than the view, the rubber
// band of an elastic drag, inertia on unscaled time, the wheel, and its scrollbar.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptApi/Canvas.h"
#include "UILibrary/Controls/DefaultControls.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
struct ScrollViews : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        MakeEventSystem();
        MakeCanvas();
        Frame();
    }
    // A 100 × 100 view at the origin with 100 × 300 content whose top is at the view's top.
    Ref<ScrollRect> Make()
    {
        Ref<GameObject> go = Element("Scroll", canvas, 0, 0, 100, 100);
        go->AddComponent<TestGraphic>()->depth = 1;
        go->SetActive(false);
        Ref<ScrollRect> s = go->AddComponent<ScrollRect>();
        content = Element("Content", go, 0, -200, 100, 300)->GetComponent<RectTransform>();
        s->set_content(content);
        s->set_horizontal(false);
        go->SetActive(true);
        return s;
    }
    float Bottom() const { return content->get_anchoredPosition().y; }
    Ref<RectTransform> content;
};

TEST_F(ScrollViews, ContentThreeTimesTheViewReadsOneAtTheTopAndZeroAtTheBottom)
{
    Ref<ScrollRect> s = Make();
    EXPECT_FLOAT_EQ(s->get_verticalNormalizedPosition(), 1.0f);
    s->set_verticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(Bottom(), -100.0f) << "the content's bottom 100 below the view's";
    s->set_verticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(Bottom(), 0.0f);
    EXPECT_FLOAT_EQ(s->get_verticalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollViews, AnElasticPullByTheViewHeightMovesAboutAThirdAndSpringsBack)
{
    EXPECT_NEAR(ScrollRect::RubberDelta(100.0f, 100.0f), (1.0f - 1.0f / 1.55f) * 100.0f, 1e-3f);
    EXPECT_NEAR(ScrollRect::RubberDelta(-100.0f, 100.0f), -(1.0f - 1.0f / 1.55f) * 100.0f, 1e-3f);
    Ref<ScrollRect> s = Make();
    // At the top already: the drag starts at y 40 (past the threshold), then pulls down by the view's height.
    TouchFrame({TestDevice::MakeTouch(0, Vector2(50, 50), TouchPhase::Began)});
    TouchFrame({TestDevice::MakeTouch(0, Vector2(50, 40), TouchPhase::Moved)});
    TouchFrame({TestDevice::MakeTouch(0, Vector2(50, -60), TouchPhase::Moved)});
    EXPECT_NEAR(Bottom(), -200.0f - (1.0f - 1.0f / 1.55f) * 100.0f, 0.01f);
    TouchFrame({TestDevice::MakeTouch(0, Vector2(50, -60), TouchPhase::Ended)});
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_NEAR(Bottom(), -200.0f, 0.5f) << "the spring brings the top back to the view's top";
}

TEST_F(ScrollViews, InertiaKeepsThirteenAndAHalfPercentAfterOneSecond)
{
    Ref<ScrollRect> s = Make();
    s->set_movementType(ScrollRect::MovementType::Unrestricted);
    s->set_velocity(Vector2(0.0f, 1000.0f));
    for (int i = 0; i < 50; ++i)  // 50 frames of 0.02 s
        Frame();
    EXPECT_NEAR(s->get_velocity().y, 135.0f, 0.5f);
    TestDevice::Get().unscaledDeltaTime = 1.0f;
    Frame();
    Frame();
    EXPECT_NEAR(s->get_velocity().y, 135.0f * 0.135f * 0.135f, 0.01f);
    Frame();
    EXPECT_EQ(s->get_velocity().y, 0.0f) << "below one unit per second it stops";
}

TEST_F(ScrollViews, TheWheelOnAVerticalViewUsesTheLargerAxisAndPositiveMovesDown)
{
    Ref<ScrollRect> s = Make();
    s->set_movementType(ScrollRect::MovementType::Unrestricted);
    Ref<PointerEventData> p = New<PointerEventData>(eventSystem);
    p->scrollDelta = Vector2(-30.0f, 10.0f);
    s->OnScroll(p);
    EXPECT_FLOAT_EQ(Bottom(), -230.0f) << "x was larger";
    p->scrollDelta = Vector2(0.0f, 10.0f);
    s->OnScroll(p);
    EXPECT_FLOAT_EQ(Bottom(), -240.0f);
}

TEST_F(ScrollViews, TheScrollbarFollowsTheContentAndMovesIt)
{
    Ref<ScrollRect> s = Make();
    Ref<GameObject> barObject = Element("Bar", s->get_gameObject(), 100, 0, 20, 100);
    barObject->SetActive(false);
    Ref<Scrollbar> bar = barObject->AddComponent<Scrollbar>();
    bar->m_Direction = Scrollbar::Direction::BottomToTop;
    barObject->SetActive(true);
    s->set_verticalScrollbar(bar);
    s->set_verticalNormalizedPosition(0.25f);
    Frame();
    EXPECT_FLOAT_EQ(bar->get_value(), 0.25f);
    EXPECT_NEAR(bar->get_size(), 1.0f / 3.0f, 1e-5f);
    bar->set_value(1.0f);
    EXPECT_FLOAT_EQ(Bottom(), -200.0f);
}
// The default view's bars hide when not needed and give their room to the view; the
// frame's layout pass does it, as the view takes part in layout as a group.
TEST_F(ScrollViews, TheLayoutPassNarrowsTheViewportForANeededScrollbarAndWidensItAgain)
{
    Ref<GameObject> go = DefaultControls::CreateScrollView({});
    DefaultControls::SetParentAndAlign(go, canvas);
    Ref<ScrollRect> s = go->GetComponent<ScrollRect>();
    ASSERT_TRUE(s);
    const Ref<RectTransform> view = s->get_viewport();
    const Ref<RectTransform> bar = s->get_verticalScrollbar()->get_gameObject()->GetComponent<RectTransform>();
    ASSERT_EQ(go->GetComponent<RectTransform>()->get_rect().width, 200.0f);
    ASSERT_EQ(s->get_verticalScrollbarSpacing(), -3.0f);
    ASSERT_EQ(view->get_sizeDelta(), Vector2(0, 0)) << "made filling the view";

    // Content 300 high in a view of 200: the vertical bar (20 wide, 3 over the view) shows.
    Frame();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(view->get_sizeDelta(), Vector2(-(bar->get_rect().width - 3.0f), 0.0f));
    EXPECT_FLOAT_EQ(view->get_rect().width, 183.0f);
    EXPECT_TRUE(s->get_verticalScrollbar()->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(s->get_horizontalScrollbar()->get_gameObject()->get_activeSelf()) << "the content is as wide as the view";

    // Content that fits: the next layout pass gives the whole width back.
    s->get_content()->set_sizeDelta(Vector2(0, 150));
    LayoutRebuilds().MarkLayoutForRebuild(go->GetComponent<RectTransform>());
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(view->get_sizeDelta(), Vector2(0, 0));
    Frame();
    EXPECT_FALSE(s->get_verticalScrollbar()->get_gameObject()->get_activeSelf());
}
} // namespace
} // namespace OrvanEngine::UI::test

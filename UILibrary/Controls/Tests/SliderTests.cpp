// Sliders: clamping and whole numbers, the fill and handle anchors, pointer presses
// on and beside the handle, and stepping on move events.
#include <gtest/gtest.h>

#include "UILibrary/Controls/Slider.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Sliders made here add their change events to heard in order, so a test can check how many fired
// as well as their values.
struct Sliders : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        MakeEventSystem();
        MakeCanvas();
        Frame();
    }
    // A 200-wide slider at (100, 100) with a fill area and a 20-wide handle over the whole bar.
    Ref<Slider> Make()
    {
        Ref<GameObject> go = Element("Slider", canvas, 100, 100, 200, 20);
        // While inactive the slider can be given its rectangles directly. Its first enable then
        // sees the finished setup.
        go->SetActive(false);
        Ref<Slider> s = go->AddComponent<Slider>();
        Ref<GameObject> fillArea = Element("Fill Area", go, 100, 100, 200, 20);
        Ref<GameObject> fill = Element("Fill", fillArea, 100, 100, 0, 0);
        Ref<GameObject> area = Element("Handle Area", go, 100, 100, 200, 20);
        Ref<GameObject> handle = Element("Handle", area, 100, 100, 20, 20);
        // The higher depth puts the handle in front of the bar's own graphic, so a press where the
        // two overlap lands on the handle.
        handle->AddComponent<TestGraphic>()->depth = 3;
        go->AddComponent<TestGraphic>()->depth = 1;
        s->m_FillRect = fill->GetComponent<RectTransform>();
        s->m_HandleRect = handle->GetComponent<RectTransform>();
        // The handle centred on its anchor.
        s->m_HandleRect->set_pivot(Vector2(0.5f, 0.5f));
        // With the pivot in the middle and no offset, value 0.75 puts the handle's centre at x =
        // 100 + 0.75 * 200 = 250, which the press tests rely on.
        s->m_HandleRect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        s->get_onValueChanged()->AddListener(ScriptAction<float>([this](float v) { heard.push_back(v); }));
        go->SetActive(true);
        return s;
    }
    std::vector<float> heard;
};

TEST_F(Sliders, ValuesAreClampedAndWholeNumbersRoundHalvesToEven)
{
    Ref<Slider> s = Make();
    s->set_maxValue(10.0f);
    // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Rounding halves up would
    // give 3 for the first.
    s->set_wholeNumbers(true);
    s->set_value(2.5f);
    EXPECT_EQ(s->get_value(), 2.0f);
    s->set_value(3.5f);
    EXPECT_EQ(s->get_value(), 4.0f);
    s->set_value(40.0f);
    EXPECT_EQ(s->get_value(), 10.0f);
    heard.clear();
    // 12 is cut to 10, which the slider already holds, so the comparison has to come after the
    // clamping.
    s->set_value(12.0f);
    EXPECT_TRUE(heard.empty()) << "the same value after clamping fires nothing";
    s->set_value(5.0f);
    s->set_minValue(7.0f);
    EXPECT_EQ(s->get_value(), 7.0f);
    EXPECT_EQ(heard, (std::vector<float>{5.0f, 7.0f})) << "a bound moved above the value moves it, with the event";
    // Both bounds are now 7 and the range is empty. The normalized value must read 0 and not come
    // from a division by zero, and setting it can only give 7.
    s->set_maxValue(7.0f);
    EXPECT_EQ(s->get_normalizedValue(), 0.0f);
    s->set_normalizedValue(0.8f);
    EXPECT_EQ(s->get_value(), 7.0f);
}

TEST_F(Sliders, TheFillAndTheHandleFollowTheValueAlongTheDirection)
{
    Ref<Slider> s = Make();
    s->set_value(0.25f);
    EXPECT_EQ(s->m_FillRect->get_anchorMax(), Vector2(0.25f, 1.0f));
    EXPECT_EQ(s->m_HandleRect->get_anchorMin(), Vector2(0.25f, 0.0f));
    // Turned round, the fill grows from the right end: it covers 1 - 0.25 = 0.75 up to 1, and the
    // handle stands at 0.75.
    s->set_direction(Slider::Direction::RightToLeft);
    EXPECT_EQ(s->m_FillRect->get_anchorMin(), Vector2(0.75f, 0.0f));
    EXPECT_EQ(s->m_FillRect->get_anchorMax(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(s->m_HandleRect->get_anchorMax(), Vector2(0.75f, 1.0f));

    s->set_direction(Slider::Direction::LeftToRight);
    TestGraphic* fillImage = s->m_FillRect->get_gameObject()->AddComponent<TestGraphic>().Get();
    fillImage->type = ImageType::Filled;
    // The image was added after the slider had taken its fill rectangle. Clearing the rectangle
    // and setting it again makes the slider look for the image anew.
    s->set_fillRect(nullptr);
    s->set_fillRect(fillImage->get_transform().As<RectTransform>());
    s->set_value(0.5f);
    // For a filled image the value goes into fillAmount and the anchors stay spread over the whole
    // area, so the image is not shortened twice.
    EXPECT_FLOAT_EQ(fillImage->fillAmount, 0.5f);
    EXPECT_EQ(s->m_FillRect->get_anchorMax(), Vector2(1.0f, 1.0f)) << "a filled image keeps the whole rectangle";
}

TEST_F(Sliders, APressBesideTheHandleJumpsAndAPressOnItKeepsTheGrabOffset)
{
    Ref<Slider> s = Make();
    // The bar runs from x = 100 to 300, so 250 is (250 - 100) / 200 = 0.75.
    TouchFrame({TestDevice::MakeTouch(0, Vector2(250, 110), TouchPhase::Began)});
    EXPECT_FLOAT_EQ(s->get_value(), 0.75f) << "the value jumps under the finger";
    TouchFrame({TestDevice::MakeTouch(0, Vector2(250, 110), TouchPhase::Ended)});
    // The handle's centre is at x = 250; grab it 5 pixels right of its centre.
    heard.clear();
    TouchFrame({TestDevice::MakeTouch(1, Vector2(255, 110), TouchPhase::Began)});
    EXPECT_TRUE(heard.empty()) << "a press on the handle changes nothing";
    // The 5 pixels from the grab are taken off first: 215 - 5 = 210, and (210 - 100) / 200 = 0.55.
    // Without the offset the value would be 0.575.
    TouchFrame({TestDevice::MakeTouch(1, Vector2(215, 110), TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(s->get_value(), 0.55f) << "moved 40 pixels of 200, the offset kept";
}

TEST_F(Sliders, ARightPressDoesNothingAndMovesStepAlongTheAxis)
{
    Ref<Slider> s = Make();
    Ref<PointerEventData> p = New<PointerEventData>(eventSystem);
    p->button = PointerEventData::InputButton::Right;
    // At this point a left press would jump to 0.75, so a value still at 0 shows that the right
    // button was ignored.
    p->position = Vector2(250, 110);
    ExecuteEvents::Execute(s->get_gameObject(), p, ExecuteEvents::pointerDownHandler());
    EXPECT_EQ(s->get_value(), 0.0f);
    EXPECT_FALSE(s->isPointerDown);

    eventSystem->SetSelectedGameObject(s->get_gameObject());
    TestDevice::Get().horizontal = 1.0f;
    TestDevice::Get().buttonsDown = {"Horizontal"};
    Frame();
    EXPECT_FLOAT_EQ(s->get_value(), 0.1f) << "a tenth of the range";
    // The horizontal axis is put back to zero so that this frame asks for a vertical move only.
    // There is no other control to go to, and the value must stay.
    TestDevice::Get().horizontal = 0.0f;
    TestDevice::Get().vertical = 1.0f;
    TestDevice::Get().buttonsDown = {"Vertical"};
    Frame();
    EXPECT_FLOAT_EQ(s->get_value(), 0.1f) << "across the axis it navigates";
}
} // namespace
} // namespace OrvanEngine::UI::test

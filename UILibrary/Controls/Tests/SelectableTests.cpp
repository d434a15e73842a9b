// Selectables and buttons driven through the event system: the tint of each state,
// interactable and the selection, navigation between controls, clicks by button and
// the submit flash on unscaled time.
#include <gtest/gtest.h>

#include "ScriptApi/Tests/TestAnimator.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Buttons made here append their name to one clicks list, so a test can tell which were clicked,
// in what order and how often.
struct Controls : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        MakeEventSystem();
        MakeCanvas();
        Frame();
    }
    Ref<Button> MakeButton(const char* name, float x, float y)
    {
        // A button is 100 by 40 from its corner, so the one at (0, 0) has its centre at (50, 20),
        // where the tests touch.
        Ref<GameObject> go = Element(name, canvas, x, y, 100, 40);
        go->AddComponent<TestGraphic>()->depth = 1;
        Ref<Button> b = go->AddComponent<Button>();
        // The listener owns a copy of the name and does not depend on how long the caller's
        // pointer lives.
        b->get_onClick()->AddListener(ScriptAction<>([this, n = std::string(name)] { clicks.push_back(n); }));
        return b;
    }
    // Gives the graphic whose colorFades list records the tints asked for. The button must have
    // come from MakeButton, since the component is dereferenced without a check.
    static TestGraphic& Graphic(const Ref<Button>& b) { return *b->get_gameObject()->GetComponent<TestGraphic>(); }
    // Builds the expected colour from bytes, as the tints are written: Grey(200) is about 0.784 in
    // each of red, green and blue.
    static Color Grey(int v, int a = 255) { return Color32(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(a)); }
    std::vector<std::string> clicks;
};

TEST_F(Controls, EachStateFadesToItsTintOverTheFadeDuration)
{
    Ref<Button> b = MakeButton("B", 0, 0);
    TestGraphic& g = Graphic(b);
    ASSERT_FALSE(g.colorFades.empty());
    EXPECT_EQ(g.colorFades.front().duration, 0.0f) << "enabling shows the state at once";
    EXPECT_EQ(g.colorFades.front().color, Grey(255));

    TouchFrame({TestDevice::MakeTouch(0, Vector2(50, 20), TouchPhase::Began)});
    // Copied, not referenced, because later fades are appended to the same vector and could move
    // its elements.
    const TestGraphic::Fade pressed = g.colorFades.back();
    EXPECT_EQ(pressed.color, Grey(200));
    EXPECT_FLOAT_EQ(pressed.color.a, 1.0f);
    EXPECT_FLOAT_EQ(pressed.duration, 0.1f);
    EXPECT_TRUE(pressed.ignoreTimeScale && pressed.useAlpha);
    EXPECT_EQ(b->get_currentSelectionState(), Selectable::SelectionState::Pressed);
    TouchFrame({TestDevice::MakeTouch(0, Vector2(50, 20), TouchPhase::Ended)});
    EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));
    EXPECT_EQ(g.colorFades.back().color, Grey(245)) << "still selected after the release";

    ColorBlock colors = b->get_colors();
    // The multiplier also scales alpha: 128 / 255 * 2 is about 1.004 and 200 / 255 * 2 about 1.57,
    // so the expected colour goes above 1 and is not clamped.
    colors.m_ColorMultiplier = 2.0f;
    b->set_colors(colors);
    b->set_interactable(false);
    EXPECT_EQ(g.colorFades.back().color, Grey(200, 128) * 2.0f) << "all four channels times the multiplier";
    // Being disabled shows in the tint but is not what this getter returns.
    EXPECT_EQ(b->get_currentSelectionState(), Selectable::SelectionState::Normal) << "the stored state is kept";

    b->set_enabled(false);
    EXPECT_EQ(g.colorFades.back().color, Grey(255));
    EXPECT_EQ(g.colorFades.back().duration, 0.0f) << "disabling clears the tint at once to white";
}

TEST_F(Controls, NotInteractableOnTheSelectedControlClearsTheSelection)
{
    Ref<Button> a = MakeButton("A", 0, 0);
    Ref<Button> b = MakeButton("B", 200, 0);
    eventSystem->SetSelectedGameObject(a->get_gameObject());
    b->set_interactable(false);
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == a->get_gameObject()) << "another control leaves it alone";
    // The count is taken so that a repeated set can be shown to start no new fade, not even one to
    // the same colour.
    const size_t fades = Graphic(a).colorFades.size();
    a->set_interactable(true);
    EXPECT_EQ(Graphic(a).colorFades.size(), fades) << "the same value does nothing";
    a->set_interactable(false);
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == nullptr);
    // The control must drop its own flag too, not just the event system's selection, or it would
    // still count itself as selected.
    EXPECT_FALSE(a->hasSelection);
    // This is the centre of A, the control just made not interactable.
    Tap(Vector2(50, 20));
    EXPECT_TRUE(clicks.empty()) << "a control that is not interactable raises nothing";
}

TEST_F(Controls, RightAndMiddleClicksRaiseNothing)
{
    Ref<Button> b = MakeButton("B", 0, 0);
    for (auto button : {PointerEventData::InputButton::Right, PointerEventData::InputButton::Middle})
    {
        // The events go straight to the handlers, past the input module, so the test can choose
        // the mouse button itself.
        Ref<PointerEventData> p = New<PointerEventData>(eventSystem);
        p->button = button;
        ExecuteEvents::Execute(b->get_gameObject(), p, ExecuteEvents::pointerDownHandler());
        ExecuteEvents::Execute(b->get_gameObject(), p, ExecuteEvents::pointerClickHandler());
        // The press must be turned away before it is recorded. A flag left set here would keep the
        // control looking pressed.
        EXPECT_FALSE(b->isPointerDown);
    }
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == nullptr);
}

TEST_F(Controls, ASubmitFlashesPressedForTheFadeDurationOfUnscaledTime)
{
    Ref<Button> b = MakeButton("B", 0, 0);
    eventSystem->SetSelectedGameObject(b->get_gameObject());
    TestGraphic& g = Graphic(b);
    TestDevice::Get().buttonsDown = {"Submit"};
    Frame();
    // Without this the following frames would still see the button down and could submit again,
    // and the final count of one click would not hold.
    TestDevice::Get().buttonsDown.clear();
    EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));
    EXPECT_EQ(g.colorFades.back().color, Grey(200));
    // 0.02 s frames: the stored state comes back once 0.1 s have passed.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(g.colorFades.back().color, Grey(200));
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(g.colorFades.back().color, Grey(245)) << "highlighted: it is still selected";
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Controls, AListenerThatDisablesTheButtonPreventsTheFlash)
{
    Ref<Button> b = MakeButton("B", 0, 0);
    Button* raw = b.Get();  // a Ref in the listener would keep the button alive
    // The listener runs inside the submit, before the flash would start, so the button has to look
    // at its state again after raising the click. The raw pointer stays valid because b outlives
    // the frame.
    b->get_onClick()->AddListener(ScriptAction<>([raw] { raw->set_interactable(false); }));
    eventSystem->SetSelectedGameObject(b->get_gameObject());
    TestDevice::Get().buttonsDown = {"Submit"};
    Frame();
    EXPECT_EQ(clicks.size(), 1u);
    // The disabled tint is also grey 200 but with alpha 128, so alpha alone tells it from the
    // pressed tint here.
    EXPECT_FALSE(Graphic(b).colorFades.back().color == Grey(200));
}

TEST_F(Controls, NavigationPicksTheNearestControlAheadOrTheExplicitTarget)
{
    Ref<Button> left = MakeButton("Left", 0, 0);
    Ref<Button> middle = MakeButton("Middle", 200, 0);
    Ref<Button> farRight = MakeButton("FarRight", 600, 0);
    // Right stands 10 higher than the middle button but is nearer than FarRight, which is exactly
    // in line. Nearness must win over that small offset. It is also made after FarRight, so the
    // order of creation does not give the answer.
    Ref<Button> right = MakeButton("Right", 400, 10);
    Ref<Button> above = MakeButton("Above", 200, 200);
    EXPECT_TRUE(middle->FindSelectableOnRight() == right);
    EXPECT_TRUE(middle->FindSelectableOnLeft() == left);
    EXPECT_TRUE(middle->FindSelectableOnUp() == above);
    // Left and FarRight stand at the same height as the middle button, and the other two stand
    // higher, so nothing is below it.
    EXPECT_TRUE(middle->FindSelectableOnDown() == nullptr);
    Navigation none;
    none.m_Mode = Navigation::Mode::None;
    right->set_navigation(none);
    EXPECT_TRUE(middle->FindSelectableOnRight() == farRight) << "a control without navigation is never found";

    Navigation link;
    link.m_Mode = Navigation::Mode::Explicit;
    // Right still has mode None, which hides it from the automatic search. The link names it
    // directly and does not go through that search.
    link.set_selectOnRight(right);
    middle->set_navigation(link);
    eventSystem->SetSelectedGameObject(middle->get_gameObject());
    TestDevice::Get().horizontal = 1.0f;
    TestDevice::Get().buttonsDown = {"Horizontal"};
    Frame();
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == right->get_gameObject()) << "an explicit link reaches it";

    // The same Navigation value is used again with a left target added, this time for the right
    // button, which now holds the selection.
    link.set_selectOnLeft(left);
    right->set_navigation(link);
    left->get_gameObject()->SetActive(false);
    // "Horizontal" is still in buttonsDown from the move before, so turning the axis round is
    // enough to ask for a move to the left.
    TestDevice::Get().horizontal = -1.0f;
    Frame();
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == right->get_gameObject()) << "an inactive target takes nothing";
}
} // namespace
} // namespace OrvanEngine::UI::test

namespace OrvanEngine::UI::test
{
namespace
{
// What one animated state change sends: every trigger of the control reset, in
// this order, then the state's own set.
std::vector<std::string> TriggerCalls(const std::vector<std::string>& states, const char* disabled = "Disabled")
{
    std::vector<std::string> calls;
    for (const std::string& s : states)
    {
        // Each state gives five strings: for "Pressed" the four resets and then "SetTriggerString
        // Pressed". The disabled name can be replaced because a control may carry its own, and the
        // reset must then use that one.
        for (const char* reset : {"Normal", "Pressed", "Highlighted", disabled})
            calls.push_back(std::string("ResetTriggerString ") + reset);
        calls.push_back("SetTriggerString " + s);
    }
    return calls;
}

// Adds an animator with a test controller to one button and switches the button to animated
// transitions. The recorded calls live outside the fixture, so they are cleared on the way in and
// on the way out.
struct AnimatedControls : Controls
{
    void SetUp() override
    {
        // Comes first, as the animator support has to be there before the Animator component is
        // added below.
        scripttest::EnsureTestAnimator();
        Controls::SetUp();
        button = MakeButton("B", 0, 0);
        button->set_transition(Selectable::Transition::Animation);
        animator = button->get_gameObject()->AddComponent<Animator>();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the animator without checking it.
        ASSERT_TRUE(animator);
        controller = scripttest::MakeTestAnimatorController();
        animator->set_runtimeAnimatorController(controller);
        // Building the button and its animator may already have sent triggers. Each test starts
        // counting from here.
        scripttest::TestAnimatorCalls().clear();
    }
    void TearDown() override
    {
        scripttest::DestroyTestAnimatorController(controller);
        scripttest::TestAnimatorCalls().clear();
        Controls::TearDown();
    }
    Ref<Button> button;
    Ref<Animator> animator;
    Ref<RuntimeAnimatorController> controller;
};
} // namespace

TEST_F(AnimatedControls, EachStateChangeResetsTheFourTriggersThenSetsItsOwn)
{
    EXPECT_TRUE(button->get_animator() == animator);
    // Every evaluation of the state sends one whole group; an event may evaluate more than once.
    auto shownStates = [](const char* disabled = "Disabled")
    {
        // A copy is taken because the recorded list is cleared before the lambda returns.
        const std::vector<std::string> calls = scripttest::TestAnimatorCalls();
        std::vector<std::string> states;
        // Reads the fifth string of each group and keeps what follows the space, so
        // "SetTriggerString Pressed" becomes "Pressed".
        for (size_t i = 0; i + 5 <= calls.size(); i += 5)
            states.push_back(calls[i + 4].substr(calls[i + 4].find(' ') + 1));
        // The full list is rebuilt from the names just read and compared with what was sent. A
        // reset missing or out of order fails here, and so does a group cut short, because the
        // loop leaves it out of the names.
        EXPECT_EQ(calls, TriggerCalls(states, disabled));
        scripttest::TestAnimatorCalls().clear();
        return states;
    };
    using States = std::vector<std::string>;
    // The press is checked by its last state alone, since it may send more than one group. The
    // release below must send exactly two.
    TouchFrame({TestDevice::MakeTouch(0, Vector2(50, 20), TouchPhase::Began)});
    const States pressed = shownStates();
    ASSERT_FALSE(pressed.empty());
    EXPECT_EQ(pressed.back(), "Pressed");
    TouchFrame({TestDevice::MakeTouch(0, Vector2(50, 20), TouchPhase::Ended)});
    EXPECT_EQ(shownStates(), States(2, "Highlighted")) << "released, then left: still selected";

    // The name is changed before the state, so both the reset and the set of this change have to
    // use "Off".
    button->get_animationTriggers()->m_DisabledTrigger = String::New("Off");
    button->set_interactable(false);
    const States disabled = shownStates("Off");
    ASSERT_FALSE(disabled.empty());
    EXPECT_EQ(disabled, States(disabled.size(), "Off")) << "the control's own trigger names";
}

TEST_F(AnimatedControls, NothingIsSentWithoutAUsableAnimatorOrAName)
{
    auto sent = [this]
    {
        scripttest::TestAnimatorCalls().clear();
        // Asks for the transition directly, without input, so a result depends on nothing but the
        // animator, its controller and the trigger name.
        button->DoStateTransition(Selectable::SelectionState::Pressed, false);
        return scripttest::TestAnimatorCalls();
    };
    // Shows first that the calls do arrive when everything is in place. Without it the empty
    // results below would prove nothing.
    ASSERT_EQ(sent(), TriggerCalls({"Pressed"}));
    animator->set_runtimeAnimatorController(nullptr);
    EXPECT_TRUE(sent().empty()) << "no controller";
    // Each obstacle is removed before the next is tried, so only one at a time can be the cause of
    // the silence.
    animator->set_runtimeAnimatorController(controller);
    animator->set_enabled(false);
    EXPECT_TRUE(sent().empty()) << "a disabled animator";
    animator->set_enabled(true);
    button->get_animationTriggers()->m_PressedTrigger = String::New("");
    EXPECT_TRUE(sent().empty()) << "an empty trigger name";
    button->get_animationTriggers()->m_PressedTrigger = String::New("Pressed");
    // The working case is shown once more, because the last two obstacles cannot be undone.
    ASSERT_EQ(sent(), TriggerCalls({"Pressed"}));
    // Unlike the null controller above, the animator was given this one and it is destroyed
    // afterwards.
    scripttest::DestroyTestAnimatorController(controller);
    EXPECT_TRUE(sent().empty()) << "a destroyed controller";
    // Destroyed at once, not at the end of the frame, so the lookup on the next line already finds
    // nothing.
    Object::DestroyImmediate(animator);
    EXPECT_TRUE(button->get_animator() == nullptr);
    EXPECT_TRUE(sent().empty()) << "no animator";
}
} // namespace OrvanEngine::UI::test

// The small shared widgets: the bar that rises smoothly and drops at once, the
// follower easing to a target's pose, the spinning bob, the rect cache and the
// keyed flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "Game/Generic/KeyedFlags.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Screens/Widgets/BadgeWidgets.h"
#include "Game/Screens/Widgets/ColourFade.h"
#include "Game/Screens/Widgets/FollowerWidgets.h"
#include "Game/Screens/Widgets/FormWidgets.h"
#include "Game/Screens/Widgets/MaskedBar.h"
#include "Game/Screens/Widgets/MarkerWidgets.h"
#include "Game/Screens/Widgets/TintWidgets.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/InputField.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Layout/LayoutGroup.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Mask.h"
#include "UILibrary/Layout/Fitters.h"
#include "UILibrary/Layout/LayoutUtility.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;
using EngineObject = OrvanEngine::GameObject;

// Compares component by component within 1e-4. The wanted vector comes first, and `what` names the
// case in a failure.
void ExpectNearVector(Vector3 want, Vector3 got, const std::string& what)
{
    EXPECT_NEAR(want.x, got.x, 1e-4f) << what;
    EXPECT_NEAR(want.y, got.y, 1e-4f) << what;
    EXPECT_NEAR(want.z, got.z, 1e-4f) << what;
}

// Fixture whose objects hang under one root, so destroying the root clears whatever a test left
// there. An object that detaches itself has to be destroyed by its test.
struct Widgets : GameWorld
{
    Ref<EngineObject> root;
    void SetUp() override
    {
        GameWorld::SetUp();
        // The vector and rotation slerps are the engine's.
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        root = OrvanEngine::New<EngineObject>("Widgets");
    }
    void TearDown() override
    {
        // The objects go before the world they live in, the reverse of SetUp.
        OrvanEngine::Object::DestroyImmediate(root);
        // The frame time is shared state reached through a reference; left set, it would carry
        // into the next test.
        TestDevice::UnscaledDeltaTime() = 0.0f;
        GameWorld::TearDown();
    }
    // Makes an empty object under the given parent, or under the root when the parent is null.
    Ref<EngineObject> Child(const char* name, const Ref<EngineObject>& parent = nullptr)
    {
        Ref<EngineObject> go = OrvanEngine::New<EngineObject>(name);
        go->get_transform()->SetParent((parent ? parent : root)->get_transform());
        return go;
    }
    // Builds a bar with its slider and a label below it, so destroying the bar's object takes the
    // label along. The start value is set on the slider component and not through the widget,
    // whose SetValue may start a rise.
    Ref<AnimatedBarWidget> MakeBar(float value)
    {
        Ref<EngineObject> go = Child("Bar");
        go->AddComponent<OrvanEngine::RectTransform>();
        go->AddComponent<OrvanEngine::UI::Slider>();
        Ref<AnimatedBarWidget> widget = go->AddComponent<AnimatedBarWidget>();
        widget->Bar = go->AddComponent<AnimatedSlider>();
        widget->Label = Child("Label", go)->AddComponent<OrvanEngine::UI::Text>();
        widget->Bar->SetValue(value);
        return widget;
    }
};

TEST_F(Widgets, TheBarRisesOverFourTenthsOfASecondAndDropsOrStaysAtOnce)
{
    struct Case
    {
        float from, to;
        bool animates;
        float afterCall;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every comparison with NaN is false, so NaN counts as neither a rise nor a drop. Setting it
    // at once, as for a drop, would store it in the bar; 0.5 has to remain.
    const Case cases[] = {
        {0.25f, 0.75f, true, 0.25f},
        // The current value is no rise: set at once.
        {0.5f, 0.5f, false, 0.5f},
        {0.75f, 0.25f, false, 0.25f},
        // A value that is no number leaves the bar as it was.
        {0.5f, nan, false, 0.5f},
    };
    for (const Case& c : cases)
    {
        const Ref<AnimatedBarWidget> widget = MakeBar(c.from);
        widget->SetValue(c.to);
        EXPECT_EQ(widget->Bar->get_IsAnimating(), c.animates) << c.from << " to " << c.to;
        EXPECT_FLOAT_EQ(widget->Bar->get_Value(), c.afterCall) << c.from << " to " << c.to;
        if (c.animates)
        {
            // 0.1 s frames: not there after three, there two frames later.
            TestDevice::UnscaledDeltaTime() = 0.1f;
            // Three frames make 0.3 s of the 0.4 s rise, so the value must lie strictly between
            // its two ends.
            for (int frame = 0; frame < 3; ++frame)
                Frame();
            EXPECT_LT(widget->Bar->get_Value(), c.to) << "still rising after 0.3 s";
            EXPECT_GT(widget->Bar->get_Value(), c.from);
            Frame();
            // The fourth frame reaches 0.4 s on paper, but sums of 0.1f can fall just short; the
            // fifth takes the rise past its end.
            Frame();
            EXPECT_FLOAT_EQ(widget->Bar->get_Value(), c.to);
        }
        // Each case builds its own bar, so no running animation reaches the next one.
        OrvanEngine::Object::DestroyImmediate(widget->get_gameObject());
    }
}

TEST_F(Widgets, TheBarWritesItsLabelAndShowsAndHidesItsObject)
{
    const Ref<AnimatedBarWidget> widget = MakeBar(0.0f);
    widget->SetText("Level 4");
    EXPECT_EQ(widget->Label->get_text()->ToUTF8(), "Level 4");
    widget->SetVisible(false);
    EXPECT_FALSE(widget->IsVisible());
    // Hiding switches the widget's own object off, which takes the label below it out of view as
    // well.
    EXPECT_FALSE(widget->get_gameObject()->get_activeSelf());
    widget->SetVisible(true);
    EXPECT_TRUE(widget->IsVisible());
}

TEST_F(Widgets, TheFollowerEasesTowardsTheTargetsPosePlusItsStartOffsetAndLandsOnItAtAFactorOfOne)
{
    struct Case
    {
        // The share moved is speed times time: 5 * 0.1 = 0.5 gives half the way, x 1.5 at 45
        // degrees. 10 * 0.5 = 5 is held at 1, so it lands and does not overshoot. Infinity times 0
        // is NaN and must move nothing.
        float speed, deltaTime;
        Vector3 position;
        float yaw;
    };
    // Start offset (1, 0, 0) from a target at (1, 0, 0) turned 90 degrees: wanted (2, 0, 0) at 90 degrees.
    // The position's slerp runs from (1, 0, 0) to (2, 0, 0), one direction, so its length goes linearly.
    const Case cases[] = {
        {5.0f, 0.1f, Vector3(1.5f, 0, 0), 45.0f},
        {5.0f, 0.2f, Vector3(2, 0, 0), 90.0f},
        {10.0f, 0.5f, Vector3(2, 0, 0), 90.0f},
        // Time stopped: nothing moves.
        {5.0f, 0.0f, Vector3(1, 0, 0), 0.0f},
        {std::numeric_limits<float>::infinity(), 0.0f, Vector3(1, 0, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        Ref<EngineObject> target = Child("Target");
        target->get_transform()->set_localPosition(Vector3(1, 0, 0));
        target->get_transform()->set_localRotation(OrvanEngine::Quaternion::Euler(Vector3(0, 90, 0)));
        Ref<EngineObject> go = Child("Follower");
        // Inactive while its fields are set, so the follower wakes with its speed and target
        // already in place.
        go->SetActive(false);
        go->get_transform()->set_localPosition(Vector3(1, 0, 0));
        Ref<SmoothFollower> follower = go->AddComponent<SmoothFollower>();
        follower->Speed = c.speed;
        follower->Target = target->get_transform();
        go->SetActive(true);
        // The offset is not the gap between the two, which would be zero as both stand at (1, 0,
        // 0). Added to the target's position it gives the wanted (2, 0, 0).
        ExpectNearVector(Vector3(1, 0, 0), follower->get_Offset(), "offset");
        // Stepped directly with the case's time, so no frame clock takes part in the result.
        follower->Step(c.deltaTime);
        const std::string what = "speed " + std::to_string(c.speed) + " for " + std::to_string(c.deltaTime) + " s";
        ExpectNearVector(c.position, go->get_transform()->get_localPosition(), what);
        // Measures the angle between the two turns instead of comparing components, because a
        // quaternion and its negative are the same rotation.
        EXPECT_NEAR(OrvanEngine::Quaternion::Angle(go->get_transform()->get_localRotation(), OrvanEngine::Quaternion::Euler(Vector3(0, c.yaw, 0))), 0.0f,
                    0.05f)
            << what;
        OrvanEngine::Object::DestroyImmediate(go);
        OrvanEngine::Object::DestroyImmediate(target);
    }
}

TEST_F(Widgets, TheSpinBobLeavesItsParentWhereItStoodTurnsAboutItsUpAxisAndBobsByItsCurve)
{
    Ref<EngineObject> parent = Child("Pedestal");
    parent->get_transform()->set_localPosition(Vector3(2, 1, 0));
    Ref<EngineObject> go = Child("Offering", parent);
    // Half a unit above a parent at (2, 1, 0), so its world position is (2, 1.5, 0), which has to
    // survive the detaching.
    go->get_transform()->set_localPosition(Vector3(0, 0.5f, 0));
    go->SetActive(false);
    Ref<SpinBob> bob = go->AddComponent<SpinBob>();
    bob->SpinSpeed = 90.0f;
    bob->BobCurve = OrvanEngine::New<OrvanEngine::AnimationCurve>();
    bob->BobCurve->AddKey(OrvanEngine::Keyframe(0.0f, 0.0f, 0.25f, 0.25f));
    // The tangents equal the slope between the two keys, 0.5 over 2 s, which keeps the curve a
    // straight line.
    bob->BobCurve->AddKey(OrvanEngine::Keyframe(2.0f, 0.5f, 0.25f, 0.25f));
    go->SetActive(true);
    EXPECT_FALSE(go->get_transform()->get_parent()) << "detached at awake";
    ExpectNearVector(Vector3(2, 1.5f, 0), bob->get_StartPosition(), "start");
    ExpectNearVector(Vector3(2, 1.5f, 0), go->get_transform()->get_position(), "kept where it stood");
    // Moving the old parent no longer carries it.
    parent->get_transform()->set_localPosition(Vector3(-5, 0, 0));
    // A straight curve (slope 0.25): 0.25 over the start at 1 s, 0.5 at 2 s; 90 degrees a second.
    bob->Step(0.5f, 1.0f);
    // The first argument of Step is the frame's length and drives the spin, 90 * 0.5 = 45 degrees.
    // The second is the time at which the curve is read, so the height is 1.5 + 0.25.
    ExpectNearVector(Vector3(2, 1.75f, 0), go->get_transform()->get_position(), "at 1 s");
    EXPECT_NEAR(go->get_transform()->get_eulerAngles().y, 45.0f, 0.05f);
    bob->Step(0.5f, 2.0f);
    // The height is again taken from the start, 1.5 + 0.5 = 2, and not added to the last height,
    // while the turn does add up to 90 degrees.
    ExpectNearVector(Vector3(2, 2.0f, 0), go->get_transform()->get_position(), "at 2 s");
    EXPECT_NEAR(go->get_transform()->get_eulerAngles().y, 90.0f, 0.05f);
    EXPECT_NEAR(go->get_transform()->get_eulerAngles().x, 0.0f, 0.05f) << "only about y";
    // A spin that is no number turns nothing.
    bob->SpinSpeed = std::numeric_limits<float>::quiet_NaN();
    // NaN times the frame's length is NaN, and turning by it would spoil the rotation for good.
    bob->Step(0.5f, 2.0f);
    EXPECT_NEAR(go->get_transform()->get_eulerAngles().y, 90.0f, 0.05f);
    // It left its parent on waking, so destroying the root in TearDown would not reach it.
    OrvanEngine::Object::DestroyImmediate(go);
}

TEST_F(Widgets, TheRectCacheTakesItsOwnRectAndItsOwnGraphicOnlyWhenTheDataNamesNone)
{
    Ref<EngineObject> go = Child("Cell");
    // Kept inactive until its rect and image are there, since the cache looks for them when it
    // wakes.
    go->SetActive(false);
    const Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    const Ref<OrvanEngine::UI::Image> own = go->AddComponent<OrvanEngine::UI::Image>();
    Ref<RectTransformCache> cache = go->AddComponent<RectTransformCache>();
    go->SetActive(true);
    EXPECT_EQ(cache->get_Rect(), rect);
    EXPECT_EQ(cache->Component, own);

    Ref<EngineObject> other = Child("Other");
    other->SetActive(false);
    other->AddComponent<OrvanEngine::RectTransform>();
    other->AddComponent<OrvanEngine::UI::Image>();
    Ref<RectTransformCache> named = other->AddComponent<RectTransformCache>();
    // Names the first object's image while this object has one of its own, so the later check can
    // tell a kept graphic from one looked up again.
    named->Component = own;
    other->SetActive(true);
    EXPECT_EQ(named->Component, own) << "a graphic the data names is kept";
}

// The colour a graphic's renderer multiplies it by.
OrvanEngine::Color RendererTint(const Ref<OrvanEngine::UI::Graphic>& g) { return g->get_canvasRenderer()->GetColor(); }

// The three runs differ in the transition alone: same button, same icon, same label, same switch
// to disabled.
TEST_F(Widgets, ATintButtonTurnsItsIconAndLabelToTheStateColourTogetherAndAnotherTransitionLeavesThemAlone)
{
    using Transition = OrvanEngine::UI::Selectable::Transition;
    struct Case
    {
        Transition transition;
        bool tintsChildren;
    };
    const Case cases[] = {{Transition::ColorTint, true}, {Transition::SpriteSwap, false}, {Transition::Animation, false}};
    for (const Case& c : cases)
    {
        Ref<EngineObject> go = Child("Button");
        // The button wakes once its children, target graphic and transition are all set, so it
        // finds the complete set of graphics.
        go->SetActive(false);
        go->AddComponent<OrvanEngine::RectTransform>();
        const Ref<OrvanEngine::UI::Image> background = go->AddComponent<OrvanEngine::UI::Image>();
        Ref<EngineObject> iconObject = Child("Icon", go);
        iconObject->AddComponent<OrvanEngine::RectTransform>();
        const Ref<OrvanEngine::UI::Image> icon = iconObject->AddComponent<OrvanEngine::UI::Image>();
        Ref<EngineObject> labelObject = Child("Label", go);
        labelObject->AddComponent<OrvanEngine::RectTransform>();
        const Ref<OrvanEngine::UI::Text> label = labelObject->AddComponent<OrvanEngine::UI::Text>();
        Ref<TintButton> button = go->AddComponent<TintButton>();
        button->set_targetGraphic(background);
        button->set_transition(c.transition);
        go->SetActive(true);
        // The background on the button's own object counts too: background, icon and label make
        // three.
        EXPECT_EQ(button->get_ChildGraphics().size(), 3u);
        button->SetLabel("CLAIM");
        EXPECT_EQ(button->get_Label(), label);
        EXPECT_EQ(label->get_text()->ToUTF8(), "CLAIM");
        // Turning the button off moves it to its disabled state, which starts the fade.
        button->set_interactable(false);
        // The fade is 0.1 s of real time.
        TestDevice::UnscaledDeltaTime() = 0.05f;
        // Four frames of 0.05 s make 0.2 s, twice the fade, so rounding cannot leave it
        // unfinished.
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        // The wanted tint is the disabled colour times the colour multiplier, not the disabled
        // colour alone.
        const OrvanEngine::Color disabled = button->get_colors().get_disabledColor() * button->get_colors().get_colorMultiplier();
        for (const auto& [what, graphic] : {std::pair<const char*, Ref<OrvanEngine::UI::Graphic>>{"icon", icon}, {"label", label}})
        {
            const OrvanEngine::Color got = RendererTint(graphic);
            // Under the other transitions the children's renderers must still hold plain white,
            // which leaves a graphic's own colour as it is.
            const OrvanEngine::Color want = c.tintsChildren ? disabled : OrvanEngine::Color(1, 1, 1, 1);
            EXPECT_NEAR(got.r, want.r, 1e-3f) << what << " transition " << static_cast<int>(c.transition);
            EXPECT_NEAR(got.a, want.a, 1e-3f) << what << " transition " << static_cast<int>(c.transition);
        }
        OrvanEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(Widgets, ATintToggleSwitchedOnByCodeRecoloursByTheNextFrame)
{
    Ref<EngineObject> go = Child("Toggle");
    go->SetActive(false);
    go->AddComponent<OrvanEngine::RectTransform>();
    const Ref<OrvanEngine::UI::Image> background = go->AddComponent<OrvanEngine::UI::Image>();
    Ref<TintToggle> toggle = go->AddComponent<TintToggle>();
    // The target graphic is set before the object is switched on, because the normal colour is
    // applied on enable and checked without a frame in between.
    toggle->set_targetGraphic(background);
    go->SetActive(true);
    EXPECT_FALSE(toggle->get_LastOn());
    const OrvanEngine::Color normal = toggle->get_colors().get_normalColor();
    EXPECT_NEAR(RendererTint(background).r, normal.r, 1e-3f) << "the normal colour at once on enable";
    // Switched by code, with no pointer event to trigger a change of state, so the toggle has to
    // notice the new value by itself.
    toggle->set_isOn(true);
    TestDevice::UnscaledDeltaTime() = 0.05f;
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_TRUE(toggle->get_LastOn());
    // While on, the toggle wears its pressed colour; the four frames add up to 0.2 s of real time
    // for the change.
    EXPECT_NEAR(RendererTint(background).r, toggle->get_colors().get_pressedColor().r, 1e-3f);
    toggle->set_isOn(false);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_FALSE(toggle->get_LastOn());
    EXPECT_NEAR(RendererTint(background).r, normal.r, 1e-3f);
}

TEST_F(Widgets, TheLabelStateShowsExactlyOneOfItsObjectsAndTheListsAndRecorderKeepWhatTheyWereGiven)
{
    Ref<EngineObject> go = Child("State");
    Ref<LabelStateWidget> state = go->AddComponent<LabelStateWidget>();
    state->OffObject = Child("Off", go);
    state->OnObject = Child("On", go);
    state->Label = Child("Label", go)->AddComponent<OrvanEngine::UI::Text>();
    // On, off and on again, so both objects are switched in both directions.
    for (const bool on : {true, false, true})
    {
        state->SetState(on);
        EXPECT_EQ(state->OnObject->get_activeSelf(), on);
        EXPECT_EQ(state->OffObject->get_activeSelf(), !on);
    }
    state->SetText("READY");
    EXPECT_EQ(state->Label->get_text()->ToUTF8(), "READY");

    // The recorder: item i's local position at start-up, whatever the items do later.
    Ref<EngineObject> view = Child("View");
    // The view stays inactive until its list is filled; the positions are taken at start-up, and
    // items listed later would be missing from them.
    view->SetActive(false);
    const Ref<OrvanEngine::RectTransform> rect = view->AddComponent<OrvanEngine::RectTransform>();
    Ref<PositionRecordingView> recorder = view->AddComponent<PositionRecordingView>();
    const Vector3 places[] = {Vector3(1, 2, 0), Vector3(-3, 0, 0)};
    for (const Vector3& at : places)
    {
        Ref<EngineObject> item = Child("Item", view);
        item->get_transform()->set_localPosition(at);
        recorder->ListedItems.push_back(item->get_transform());
    }
    view->SetActive(true);
    // One frame lets the view's start-up run before the recorded positions are read.
    Frame();
    ASSERT_EQ(recorder->get_RecordedPositions().size(), 2u);
    // Moves an item after the recording. Had the view kept the transform and not its position,
    // item 0 would now read (9, 9, 9).
    recorder->ListedItems[0]->set_localPosition(Vector3(9, 9, 9));
    ExpectNearVector(places[0], recorder->get_RecordedPositions()[0], "item 0");
    ExpectNearVector(places[1], recorder->get_RecordedPositions()[1], "item 1");
    EXPECT_EQ(recorder->get_Rect(), rect);

    Ref<ItemListWidget> list = Child("List")->AddComponent<ItemListWidget>();
    list->Items.push_back(rect);
    EXPECT_EQ(list->get_Count(), 1);
    EXPECT_EQ(list->GetItem(0), rect);
    // With one item, index 1 is the first one past the end, and it must throw instead of reading
    // beyond the list.
    EXPECT_THROW(list->GetItem(1), std::out_of_range);
}

TEST_F(Widgets, TheBadgeButtonShowsItsBadgeForACountAndItsLockAndWritesTheCountOnlyWhenAsked)
{
    struct Case
    {
        bool locked, showCount;
        int32_t count;
        // The badge follows the count alone: 5 shows it even when the count is not to be written,
        // and 0 hides it.
        bool badge;
        // Written when the count is both asked for and above zero. The first row asks for a count
        // of 0 and still keeps the "7".
        const char* label;
    };
    // The label starts as "7": a call that shows no count leaves it.
    const Case cases[] = {
        {false, true, 0, false, "7"},
        {false, true, 3, true, "3"},
        {true, true, 12, true, "12"},
        {false, false, 5, true, "7"},
    };
    for (const Case& c : cases)
    {
        Ref<EngineObject> go = Child("Badged");
        go->SetActive(false);
        const Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
        Ref<BadgeButton> badge = go->AddComponent<BadgeButton>();
        badge->Button = go->AddComponent<OrvanEngine::UI::Button>();
        badge->Badge = Child("Badge", go);
        // The count label hangs below the badge, so it is shown and hidden together with it.
        badge->CountLabel = Child("Count", badge->Badge)->AddComponent<OrvanEngine::UI::Text>();
        badge->CountLabel->set_text(OrvanEngine::String::New("7"));
        badge->LockOverlay = Child("Lock", go);
        go->SetActive(true);
        EXPECT_EQ(badge->get_Rect(), rect);
        badge->SetState(c.locked, c.showCount, c.count);
        const std::string what = std::to_string(c.count) + (c.locked ? " locked" : "") + (c.showCount ? " shown" : "");
        EXPECT_EQ(badge->Badge->get_activeSelf(), c.badge) << what;
        EXPECT_EQ(badge->LockOverlay->get_activeSelf(), c.locked) << what;
        // The lock does two things, showing the overlay and making the button unresponsive; the
        // badge is independent of it, as the row with 12 shows.
        EXPECT_EQ(badge->Button->get_interactable(), !c.locked) << what;
        EXPECT_EQ(badge->CountLabel->get_text()->ToUTF8(), c.label) << what;
        OrvanEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(Widgets, TheSpacingClampKeepsEachLayoutsSpacingAtLeastOne)
{
    Ref<EngineObject> row = Child("Row");
    row->SetActive(false);
    row->AddComponent<OrvanEngine::RectTransform>();
    const auto horizontal = row->AddComponent<OrvanEngine::UI::HorizontalLayoutGroup>();
    // Set before the object wakes, so the clamp meets a negative spacing: -2 becomes 1.
    horizontal->set_spacing(-2.0f);
    row->AddComponent<LayoutSpacingClamp>();
    row->SetActive(true);
    EXPECT_FLOAT_EQ(horizontal->get_spacing(), 1.0f);

    Ref<EngineObject> grid = Child("Grid");
    grid->SetActive(false);
    grid->AddComponent<OrvanEngine::RectTransform>();
    const auto cells = grid->AddComponent<OrvanEngine::UI::GridLayoutGroup>();
    // The grid's two axes are clamped separately: (0, 3) becomes (1, 3).
    cells->set_spacing(OrvanEngine::Vector2(0, 3));
    grid->AddComponent<LayoutSpacingClamp>();
    grid->SetActive(true);
    EXPECT_FLOAT_EQ(cells->get_spacing().x, 1.0f);
    EXPECT_FLOAT_EQ(cells->get_spacing().y, 3.0f) << "a spacing above 1 is kept";
}

TEST_F(Widgets, TheColourFadeMovesEachGraphicByTheTimersShareInRealTimeAndEndsOnItsTargetExactly)
{
    struct Case
    {
        bool grey;
        float duration;
        // Frames of 1/8 s (unscaled; the scaled clock stands still) before it has ended.
        int frames;
    };
    // At 1/8 s a frame, 0.5 s takes four frames. Durations of 0 and NaN take none: the target
    // colours are already in place when StartCoroutine returns.
    const Case cases[] = {{false, 0.5f, 4}, {true, 0.5f, 4}, {true, 0.0f, 0}, {false, std::numeric_limits<float>::quiet_NaN(), 0}};
    const OrvanEngine::Color start{0.1f, 0.2f, 0.9f, 0.5f};
    const OrvanEngine::Color storedA{0.8f, 0.6f, 0.4f, 1.0f};
    const OrvanEngine::Color storedB{0.2f, 1.0f, 0.3f, 0.75f};
    for (const Case& c : cases)
    {
        Ref<EngineObject> host = Child("Host");
        // The fader is a plain object, so the coroutine needs a component to run it.
        const Ref<RectCache> runner = host->AddComponent<RectCache>();
        const Ref<OrvanEngine::UI::Image> a = Child("A", host)->AddComponent<OrvanEngine::UI::Image>();
        const Ref<OrvanEngine::UI::Image> b = Child("B", host)->AddComponent<OrvanEngine::UI::Image>();
        GraphicColourFader fader;
        fader.Add(a, storedA);
        fader.Add(b, storedB);
        // Added again: the first stored colour stays.
        fader.Add(a, start);
        ASSERT_EQ(fader.get_Count(), 2u);
        // The graphics get their starting colour after the Add calls; the fade must return to the
        // colours handed to Add, not to what the graphics show.
        a->set_color(start);
        b->set_color(start);
        // One eighth is exact in binary, so four frames sum to exactly 0.5 and the frame count
        // does not depend on rounding.
        TestDevice::UnscaledDeltaTime() = 0.125f;
        runner->StartCoroutine(fader.FadeRoutine(c.duration, c.grey));
        const std::string what = std::string(c.grey ? "grey" : "stored") + " over " + std::to_string(c.duration);
        const OrvanEngine::Color wantA = c.grey ? UiConstants::lockedTint : storedA;
        const OrvanEngine::Color wantB = c.grey ? UiConstants::lockedTint : storedB;
        // Step by step from the colour before: the share is the time gone before the step, so the first step keeps it.
        OrvanEngine::Color expectA = start;
        // The routine's first step ran inside StartCoroutine with no time gone, so the first frame
        // here already works with 0.125 s.
        float elapsed = 0.125f;
        // Leaves out the last frame, which sets the target. With 0 frames the bound is -1, so the
        // loop is skipped and nothing is divided by a duration of 0 or NaN.
        for (int frame = 0; frame < c.frames - 1; ++frame)
        {
            EXPECT_TRUE(fader.get_IsFading()) << what << " frame " << frame;
            Frame();
            // Each share applies to the colour reached so far, not to the start. For A's stored
            // green, 0.2 towards 0.6, shares of 0.25, 0.5 and 0.75 give 0.3, 0.45 and 0.5625.
            expectA = OrvanEngine::Color::Lerp(expectA, wantA, elapsed / c.duration);
            elapsed += 0.125f;
            EXPECT_NEAR(a->get_color().g, expectA.g, 1e-4f) << what << " frame " << frame;
            EXPECT_NEAR(a->get_color().a, expectA.a, 1e-4f) << what << " frame " << frame;
            EXPECT_NE(a->get_color().g, wantA.g) << what << " not there before the end";
        }
        if (c.frames > 0)
            Frame();
        EXPECT_FALSE(fader.get_IsFading()) << what;
        for (const auto& [graphic, want] : {std::pair{a, wantA}, std::pair{b, wantB}})
        {
            // Compared exactly, because the end assigns the target; the blending above would stop
            // short of it.
            EXPECT_EQ(graphic->get_color().r, want.r) << what;
            EXPECT_EQ(graphic->get_color().g, want.g) << what;
            EXPECT_EQ(graphic->get_color().b, want.b) << what;
            EXPECT_EQ(graphic->get_color().a, want.a) << what;
        }
        OrvanEngine::Object::DestroyImmediate(host);
    }
}

TEST_F(Widgets, TheFormButtonReportsEachFieldsTextOrItsPlaceholdersAndNothingWithoutSubscribers)
{
    Ref<EngineObject> go = Child("Submit");
    const Ref<OrvanEngine::UI::Button> button = go->AddComponent<OrvanEngine::UI::Button>();
    const Ref<FormSubmitButton> form = go->AddComponent<FormSubmitButton>();
    form->Button = button;
    // Called by hand once Button is set, so that the click listener goes onto this button.
    form->Awake();
    // Makes a text object below the button; it serves for the typed values and for the hints
    // alike.
    const auto text = [&](const char* name, const char* value) {
        Ref<OrvanEngine::UI::Text> t = Child(name, go)->AddComponent<OrvanEngine::UI::Text>();
        t->set_text(OrvanEngine::String::New(value));
        return t;
    };
    // Typed; empty over a text placeholder; empty over an image placeholder; empty without one.
    form->Fields.push_back({text("Name", "Ada"), text("NameHint", "your name")});
    form->Fields.push_back({text("Town", ""), text("TownHint", "your town")});
    Ref<OrvanEngine::UI::Image> picture = Child("Picture", go)->AddComponent<OrvanEngine::UI::Image>();
    form->Fields.push_back({text("Mail", ""), picture});
    // A field without a placeholder still takes its place in the result, as an empty string.
    form->Fields.push_back({text("Note", ""), nullptr});
    int calls = 0;
    std::vector<std::string> got;
    // Without a subscriber a click makes no list and raises nothing.
    button->get_onClick()->Invoke();
    // Kept in a variable because Unsubscribe has to be given the same handler. It writes to calls
    // and got by reference, so both must outlive the subscription.
    const auto handler = Delegate<void(const FormSubmitButton::Texts&)>::Lambda([&](const FormSubmitButton::Texts& texts) {
        ++calls;
        got = texts;
    });
    form->Subscribe(handler);
    button->get_onClick()->Invoke();
    EXPECT_EQ(calls, 1);
    // One entry per field, in the order they were added: typed text wins over its hint, a text
    // hint stands in for an empty field, and an image has no text to give.
    EXPECT_EQ(got, (std::vector<std::string>{"Ada", "your town", "", ""}));
    form->Unsubscribe(handler);
    button->get_onClick()->Invoke();
    EXPECT_EQ(calls, 1) << "unsubscribed";
    // Subscribed again, so that the silence after the next click comes from the destruction and
    // not from the earlier Unsubscribe.
    form->Subscribe(handler);
    // Destroys the form component alone. The button stays and can still be clicked, so a listener
    // left on it would call into a destroyed form.
    OrvanEngine::Object::DestroyImmediate(form);
    button->get_onClick()->Invoke();
    EXPECT_EQ(calls, 1) << "destroyed: its click listener and its subscribers are gone";
}

TEST_F(Widgets, TheMaskedBarMakesItsFillAHiddenMaskAndKeepsThePictureInsideItTheBarsLengthLessTheInset)
{
    struct Case
    {
        // The inset comes off both ends: 200 - 2 * 8 = 184. A NaN inset counts as 0 and leaves the
        // full 200.
        float inset;
        // The picture's width and its vertical offsets.
        float width, offset;
    };
    const Case cases[] = {{8.0f, 184.0f, 8.0f}, {0.0f, 200.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 200.0f, 0.0f}};
    for (const Case& c : cases)
    {
        Ref<EngineObject> bar = Child("Bar");
        const Ref<OrvanEngine::RectTransform> barRect = bar->AddComponent<OrvanEngine::RectTransform>();
        barRect->set_sizeDelta(OrvanEngine::Vector2(200, 20));
        // Gives each rect anchors, pivot and scale that the setup has to replace, so a value it
        // forgets to write shows up in the checks.
        const auto rectOf = [&](const char* name, const Ref<EngineObject>& parent) {
            Ref<OrvanEngine::RectTransform> r = Child(name, parent)->AddComponent<OrvanEngine::RectTransform>();
            r->set_anchorMin(OrvanEngine::Vector2(0.2f, 0.3f));
            r->set_anchorMax(OrvanEngine::Vector2(0.4f, 0.6f));
            r->set_pivot(OrvanEngine::Vector2(1, 1));
            r->set_localScale(Vector3(2, 2, 2));
            return r;
        };
        const Ref<OrvanEngine::RectTransform> back = rectOf("Back", bar);
        // Stretched over the whole bar with no size of its own, so the area is as large as the
        // bar, 200 by 20.
        const Ref<OrvanEngine::RectTransform> area = Child("Area", bar)->AddComponent<OrvanEngine::RectTransform>();
        area->set_anchorMin(OrvanEngine::Vector2(0, 0));
        area->set_anchorMax(OrvanEngine::Vector2(1, 1));
        area->set_sizeDelta(OrvanEngine::Vector2(0, 0));
        const Ref<OrvanEngine::RectTransform> fill = rectOf("Fill", area->get_gameObject());
        // A leftover size that has to be cleared, or the fill would stand out beyond its anchors.
        fill->set_sizeDelta(OrvanEngine::Vector2(5, 5));
        const Ref<OrvanEngine::RectTransform> picture = rectOf("Picture", fill->get_gameObject());
        const Ref<MaskedBarSetup> setup = bar->AddComponent<MaskedBarSetup>();
        setup->Background = back;
        setup->MaskArea = fill;
        setup->Content = picture;
        setup->Inset = c.inset;
        setup->Setup();
        const std::string what = "inset " + std::to_string(c.inset);

        const Ref<OrvanEngine::UI::Slider> slider = bar->GetComponent<OrvanEngine::UI::Slider>();
        ASSERT_TRUE(slider) << "added when missing: " << what;
        // A full slider: the mask starts out uncovering the picture's whole length.
        EXPECT_FLOAT_EQ(slider->get_normalizedValue(), 1.0f);
        EXPECT_EQ(slider->get_fillRect().Get(), fill.Get());
        EXPECT_EQ(back->get_anchorMin(), OrvanEngine::Vector2(0, 0));
        EXPECT_EQ(back->get_anchorMax(), OrvanEngine::Vector2(1, 1));
        EXPECT_EQ(back->get_pivot(), OrvanEngine::Vector2(0.5f, 0.5f));
        ExpectNearVector(Vector3(1, 1, 1), back->get_localScale(), "the back's scale");
        EXPECT_EQ(fill->get_sizeDelta(), OrvanEngine::Vector2(0, 0));
        EXPECT_EQ(fill->get_anchoredPosition(), OrvanEngine::Vector2(0, 0));
        const Ref<OrvanEngine::UI::Mask> mask = fill->GetComponent<OrvanEngine::UI::Mask>();
        ASSERT_TRUE(mask);
        // The mask still needs an image on its object to cut by; switching its graphic off keeps
        // that image from being drawn.
        EXPECT_FALSE(mask->get_showMaskGraphic());
        const Ref<OrvanEngine::UI::Image> maskImage = fill->GetComponent<OrvanEngine::UI::Image>();
        ASSERT_TRUE(maskImage);
        EXPECT_NEAR(maskImage->get_color().g, 66 / 255.0f, 1e-6f);
        EXPECT_NEAR(maskImage->get_color().a, 98 / 255.0f, 1e-6f);
        // With the pivot on the left edge, a change of width moves the right end and the left
        // stays at the inset.
        EXPECT_EQ(picture->get_pivot(), OrvanEngine::Vector2(0, 0.5f));
        EXPECT_FLOAT_EQ(picture->get_offsetMin().y, c.offset) << what;
        // The top offset is negative because it is measured from the upper anchor, so 8 and -8
        // both move inwards and leave 4 of the bar's height of 20.
        EXPECT_FLOAT_EQ(picture->get_offsetMax().y, -c.offset) << what;
        EXPECT_FLOAT_EQ(picture->get_anchoredPosition().x, c.offset) << what;
        const Ref<OrvanEngine::UI::LayoutElement> element = picture->GetComponent<OrvanEngine::UI::LayoutElement>();
        ASSERT_TRUE(element) << what;
        EXPECT_FLOAT_EQ(element->get_minWidth(), c.width) << what;
        const Ref<OrvanEngine::UI::ContentSizeFitter> fitter = picture->GetComponent<OrvanEngine::UI::ContentSizeFitter>();
        ASSERT_TRUE(fitter);
        // The fitter sizes the picture to the layout element's minimum width, so writing that one
        // number sets its length. The height is left to the vertical offsets.
        EXPECT_EQ(fitter->get_horizontalFit(), OrvanEngine::UI::ContentSizeFitter::FitMode::MinSize);
        EXPECT_EQ(fitter->get_verticalFit(), OrvanEngine::UI::ContentSizeFitter::FitMode::Unconstrained);
        EXPECT_TRUE(picture->GetComponent<OrvanEngine::UI::Image>());

        // A longer bar later (its canvas laid out): the picture follows it.
        barRect->set_sizeDelta(OrvanEngine::Vector2(300, 20));
        setup->OnRectTransformDimensionsChange();
        // The same layout element is updated in place: with an inset of 8 the width goes from 184
        // to 300 - 16 = 284.
        EXPECT_FLOAT_EQ(element->get_minWidth(), c.width + 100.0f) << what;
        OrvanEngine::Object::DestroyImmediate(bar);
    }
}

// Adds an opened resource file with one prefab, "Crate", which can be loaded by the path
// "prefabs/crate".
struct PlaceholderWorld : Widgets
{
    void SetUp() override
    {
        Widgets::SetUp();
        m_File.AddPrefab(1, "Crate");
        m_File.AddPath("prefabs/crate", 1);
        ASSERT_TRUE(m_File.Open("placeholders"));
    }
    void TearDown() override
    {
        // The objects go first and the file is closed after them, so no copy of the prefab
        // outlives the file it came from.
        Widgets::TearDown();
        m_File.Close();
    }
    OrvanEngine::scripttest::TestResourceFile m_File{"placeholders.assets"};
};

TEST_F(PlaceholderWorld, TheCopyTakesThePlaceholdersLocalPlaceTurnScaleAndOrderUnderItsParentAndThePlaceholderGoes)
{
    // A scaled parent: the copy is not scaled by it twice.
    Ref<EngineObject> parent = Child("Parent");
    parent->get_transform()->set_localScale(Vector3(2, 2, 2));
    parent->get_transform()->set_position(Vector3(10, 0, 0));
    // One sibling on either side of the slot, so a copy merely appended at the end would get the
    // wrong index.
    Child("Before", parent);
    Ref<EngineObject> slot = Child("Slot", parent);
    Child("After", parent);
    slot->get_transform()->set_localPosition(Vector3(1, 2, 3));
    const OrvanEngine::Quaternion turn = OrvanEngine::Quaternion::Euler(0, 90, 0);
    slot->get_transform()->set_localRotation(turn);
    slot->get_transform()->set_localScale(Vector3(3, 3, 3));
    // The component sits on an object outside the slot, so it is still there to be asked after the
    // slot is destroyed.
    Ref<PrefabPlaceholder> placeholder = Child("Holder")->AddComponent<PrefabPlaceholder>();
    placeholder->PrefabPath = OrvanEngine::String::New("prefabs/crate");
    placeholder->Placeholder = slot->get_transform();
    ScriptLogCapture log;
    placeholder->Replace();
    EXPECT_TRUE(log.ExpectNothing());
    const Ref<EngineObject> copy = placeholder->get_Instance();
    ASSERT_TRUE(copy);
    const Ref<OrvanEngine::Transform> t = copy->get_transform();
    EXPECT_EQ(t->get_parent().Get(), parent->get_transform().Get());
    ExpectNearVector(Vector3(1, 2, 3), t->get_localPosition(), "local place");
    ExpectNearVector(Vector3(3, 3, 3), t->get_localScale(), "local scale");
    // The local scale of 3 times the parent's 2 is 6; applying the parent's scale a second time
    // would give 12.
    ExpectNearVector(Vector3(6, 6, 6), t->get_lossyScale(), "the parent's scale once");
    // The parent's position plus its scale times the local place: 10 + 2 * 1, 2 * 2 and 2 * 3.
    ExpectNearVector(Vector3(10 + 2, 4, 6), t->get_position(), "world place");
    const OrvanEngine::Quaternion got = t->get_localRotation();
    // The dot product of two equal rotations is 1 or -1, as a quaternion and its negative mean the
    // same turn; the absolute value accepts both.
    EXPECT_NEAR(std::abs(turn.x * got.x + turn.y * got.y + turn.z * got.z + turn.w * got.w), 1.0f, 1e-5f) << "local turn";
    EXPECT_EQ(t->GetSiblingIndex(), 1) << "drawn in the slot's turn";
    EXPECT_FALSE(placeholder->Placeholder);
    // The slot's object goes by the end of a frame and not inside Replace, so its absence is
    // checked after one.
    Frame();
    EXPECT_FALSE(slot) << "the placeholder's object is destroyed";
    // Before, the copy and After: the copy takes the slot's place and does not add a fourth child.
    EXPECT_EQ(parent->get_transform()->get_childCount(), 3);
}

TEST_F(PlaceholderWorld, AMissingPlaceholderOrPrefabWarnsAndMakesNothing)
{
    struct Case
    {
        bool slot;
        const char* path;
        const char* warning;
    };
    // An empty path and a path that leads to no prefab end in the same warning; the first row has
    // a good path, so the missing slot alone stops it.
    const Case cases[] = {
        {false, "prefabs/crate", PrefabPlaceholder::kNoPlaceholder},
        {true, "", PrefabPlaceholder::kNoPrefab},
        {true, "prefabs/none", PrefabPlaceholder::kNoPrefab},
    };
    for (const Case& c : cases)
    {
        Ref<EngineObject> parent = Child("Parent");
        Ref<EngineObject> slot = Child("Slot", parent);
        Ref<PrefabPlaceholder> placeholder = Child("Holder")->AddComponent<PrefabPlaceholder>();
        placeholder->PrefabPath = OrvanEngine::String::New(c.path);
        if (c.slot)
            placeholder->Placeholder = slot->get_transform();
        ScriptLogCapture log;
        placeholder->Replace();
        // Runs a frame before the checks, so that a slot wrongly marked for destruction would be
        // gone by then.
        Frame();
        const std::vector<std::string> warnings = MessagesWith(log, c.warning);
        // Asserted, because the next line reads the first warning and must not do so on an empty
        // list.
        ASSERT_EQ(warnings.size(), 1u) << c.path;
        // The warning has to name the object that carries the component, so that it can be found
        // in a scene.
        EXPECT_NE(warnings[0].find("Holder"), std::string::npos) << warnings[0];
        EXPECT_FALSE(placeholder->get_Instance()) << c.path;
        EXPECT_TRUE(slot) << "the placeholder stays: " << c.path;
        EXPECT_EQ(parent->get_transform()->get_childCount(), 1) << c.path;
        OrvanEngine::Object::DestroyImmediate(parent);
        OrvanEngine::Object::DestroyImmediate(placeholder->get_gameObject());
    }
}

TEST(IdentityKeyedFlagsTest, SettingAKeyReplacesItsValueAndAKeyNeverSetHasNone)
{
    // The value is itself a bool, so Get returns an optional: a key set to false must be told
    // apart from a key never set.
    IdentityKeyedFlags<std::string, bool> flags;
    EXPECT_FALSE(flags.Get("a").has_value());
    flags.Set("a", true);
    flags.Set("b", false);
    flags.Set("a", false);
    // Three calls of Set but two keys: the second one for "a" replaces its value and adds no
    // entry.
    EXPECT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags.Get("a"), std::optional<bool>(false));
    EXPECT_EQ(flags.Get("b"), std::optional<bool>(false));
    EXPECT_TRUE(flags.Contains("b"));
}
} // namespace
} // namespace Game::test

// The action button's set-up, lock and greying; the camera-facing state behaviour riding the scene
// camera for its state's first pass only; the punch label's pop, hold, rise and fade.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Presentation/SceneViews/SceneCameraSeams.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/PresentationBehaviours.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// Adds the UI and rendering bindings that the buttons, images and cameras need. A scene camera is
// not part of the set-up; a test that wants one calls GiveCamera.
struct PresentationBehaviourWorld : GameWorld
{
    Ref<SceneViewManager> manager;
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
    }
    // Takes back the scene views and the disabled material, which are shared registrations that a
    // test may have set, while the base world still exists.
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, nullptr);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        manager = nullptr;
        GameWorld::TearDown();
    }
    // Builds a scene camera at the given world position, makes it the manager's camera and returns
    // its transform, which the behaviour under test should use as the view's parent.
    Ref<OrvanEngine::Transform> GiveCamera(Vector3 at)
    {
        // Captures script log output until the function returns, so messages raised while this
        // bare scene is put together stay out of the test's output.
        OrvanEngine::scripttest::ScriptLogCapture quiet;
        manager = SceneViewManager::Create(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, manager);
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("SceneCamera");
        go->get_transform()->set_position(at);
        OrvanEngine::New<GameObject>("BackgroundCamera")->AddComponent<BackgroundCamera>()->get_transform()->SetParent(go->get_transform(), false);
        go->AddComponent<OrvanEngine::Camera>();
        // Added last, when its object is already placed, has its Camera and has the background
        // camera as a child.
        const Ref<SceneCamera> camera = go->AddComponent<SceneCamera>();
        manager->set_SceneCameraForTest(camera);
        return go->get_transform();
    }
};

TEST_F(PresentationBehaviourWorld, AnActionButtonSetUpShowsItsIconAndLabelAndGreysBothWhenOff)
{
    const Ref<GameObject> go = OrvanEngine::New<GameObject>("Action");
    const Ref<ActionButton> button = go->AddComponent<ActionButton>();
    button->Button = go->AddComponent<OrvanEngine::UI::Button>();
    // The background, icon, label and lock are separate objects because the button switches the
    // icon and the lock on and off independently of the rest.
    button->Background = OrvanEngine::New<GameObject>("Background")->AddComponent<OrvanEngine::UI::Image>();
    button->Icon = OrvanEngine::New<GameObject>("Icon")->AddComponent<OrvanEngine::UI::Image>();
    button->Label = OrvanEngine::New<GameObject>("Label")->AddComponent<OrvanEngine::UI::Text>();
    button->LockOverlay = OrvanEngine::New<GameObject>("Lock");
    // Called by hand after the fields are wired, so it sees the finished button.
    button->Awake();
    // A copy of the default graphic material: a separate object, so comparing references tells a
    // greyed icon from a normal one.
    const Ref<OrvanEngine::Material> grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
    Ui::ServiceRegistry::set_DisabledMaterial(grey);
    const Ref<OrvanEngine::Sprite> sprite = OrvanEngine::scripttest::MakeTestSprite({});
    int32_t clicks = 0;
    // The button is first put into the locked and disabled state, so the checks after Setup prove
    // that Setup clears both and doesn't just find them clear.
    button->SetLocked(true);
    button->SetInteractable(false);
    button->Setup(sprite, "SHOP", true, [&clicks] { ++clicks; });
    EXPECT_EQ(button->Icon->get_sprite(), sprite);
    EXPECT_EQ(button->Label->get_text()->ToUTF8(), "SHOP");
    EXPECT_EQ(button->Background->get_color(), ActionButton::HighlightedColor);
    EXPECT_FALSE(button->LockOverlay->get_activeSelf()) << "set up unlocked";
    EXPECT_TRUE(button->Icon->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(button->Button->get_interactable()) << "and interactable";
    EXPECT_FALSE(button->Icon->get_material() == grey);
    // Fires the button's own click event and not OnClick directly, which also proves that the
    // event is connected to the callback.
    button->Button->get_onClick()->Invoke();
    EXPECT_EQ(clicks, 1) << "a click runs the callback";

    // Turning it off swaps the icon's material for the registered one and tints icon and label
    // with white at half opacity.
    button->SetInteractable(false);
    EXPECT_FALSE(button->Button->get_interactable());
    EXPECT_EQ(button->Icon->get_material(), grey);
    EXPECT_EQ(button->Icon->get_color(), ActionButton::DisabledTint);
    EXPECT_EQ(button->Label->get_color(), ActionButton::DisabledTint);
    EXPECT_EQ(ActionButton::DisabledTint, OrvanEngine::Color(1, 1, 1, 0.5f));
    // Locking replaces the icon with the overlay: one is shown while the other is hidden.
    button->SetLocked(true);
    EXPECT_TRUE(button->LockOverlay->get_activeSelf());
    EXPECT_FALSE(button->Icon->get_gameObject()->get_activeSelf());
    // Set up again from the locked and greyed state, now without highlight or callback. The icon's
    // tint must return to opaque white, and the earlier callback must be dropped, so the click
    // below leaves the count at 1.
    button->Setup(sprite, "SHOP", false, nullptr);
    EXPECT_EQ(button->Background->get_color(), ActionButton::NormalColor);
    EXPECT_EQ(button->Icon->get_color(), OrvanEngine::Color(1, 1, 1, 1));
    button->OnClick();
    EXPECT_EQ(clicks, 1) << "no callback, nothing run";
}

// The view looks at the camera and rides under it during the first pass, goes back under the parent
// it had (not the camera, however many updates came), and a disabled behaviour moves nothing.
TEST_F(PresentationBehaviourWorld, AFaceCameraStateRidesTheSceneCameraForItsFirstPassAndGoesBackOnExit)
{
    const Ref<OrvanEngine::Transform> camera = GiveCamera(Vector3(0, 2, -10));
    const Ref<OrvanEngine::Transform> stage = OrvanEngine::New<GameObject>("Stage")->get_transform();
    const Ref<OrvanEngine::Transform> view = OrvanEngine::New<GameObject>("View")->get_transform();
    // The stage is the parent the view has to return to; a named parent, as opposed to none, shows
    // that the original was remembered.
    view->SetParent(stage, false);
    view->set_position(Vector3(0, 0, 0));
    for (const bool disabled : {true, false})
    {
        // A new behaviour for each round, so nothing remembered in the disabled round can reach
        // the enabled one.
        const Ref<FaceCameraStateBehaviour> face = OrvanEngine::ScriptableObject::CreateInstance<FaceCameraStateBehaviour>();
        face->View = view;
        face->Disabled = disabled;
        OrvanEngine::AnimatorStateInfo state;
        state.m_NormalizedTime = 0.2f;
        face->OnStateUpdate(nullptr, state, 0);
        state.m_NormalizedTime = 0.6f;
        // The second update comes when the view is already under the camera. If the parent were
        // recorded again here, the camera would be taken for the original and the exit would leave
        // the view there.
        face->OnStateUpdate(nullptr, state, 0);
        EXPECT_EQ(view->get_parent(), disabled ? stage : camera) << "disabled " << disabled;
        EXPECT_EQ(face->Attached, !disabled);
        if (!disabled)
        {
            const Vector3 forward = view->get_forward();
            // From the origin to the camera at (0, 2, -10) the direction is about (0, 0.196,
            // -0.981). Both vectors have length 1, so a dot product of 1 means that they point the
            // same way.
            const Vector3 toCamera = Vector3::Normalize(camera->get_position() - view->get_position());
            EXPECT_NEAR(Vector3::Dot(forward, toCamera), 1.0f, 1e-4f) << "it looks at the camera";
        }
        face->OnStateExit(nullptr, state, 0);
        EXPECT_EQ(view->get_parent(), stage) << "disabled " << disabled;
        EXPECT_FALSE(face->Attached);
        // The camera stands at height 2, so losing the world position on one of the two parent
        // changes would show as an offset in y.
        EXPECT_NEAR(view->get_position().y, 0.0f, 1e-4f) << "its world place kept";
    }
    // Past the first pass nothing moves it.
    const Ref<FaceCameraStateBehaviour> late = OrvanEngine::ScriptableObject::CreateInstance<FaceCameraStateBehaviour>();
    late->View = view;
    OrvanEngine::AnimatorStateInfo state;
    // A normalized time of 1.5 is halfway through the second pass; the whole part counts the
    // passes already completed.
    state.m_NormalizedTime = 1.5f;
    late->OnStateUpdate(nullptr, state, 0);
    EXPECT_EQ(view->get_parent(), stage);
    EXPECT_FALSE(late->Attached);
}

TEST_F(PresentationBehaviourWorld, APunchLabelPopsInHoldsThenRisesAndFadesOverASecondAndReportsOnce)
{
    const Ref<GameObject> go = OrvanEngine::New<GameObject>("Punch");
    const Ref<PunchLabel> label = go->AddComponent<PunchLabel>();
    label->Group = go->AddComponent<OrvanEngine::CanvasGroup>();
    label->Rect = OrvanEngine::New<GameObject>("Rect")->AddComponent<OrvanEngine::RectTransform>();
    label->Sequencer = go->AddComponent<TweenSequencer>();
    label->ScaleIn = std::make_shared<Tween>(label->Rect, 2, 0.1f, 0.0f); // unscaled time
    label->ScaleIn->ScaleTo(true, 0, 1, 1, 1);
    int32_t finished = 0;
    label->Finished = [&finished](PunchLabel&) { ++finished; };
    // The label runs on unscaled time, so this is the step that moves it; at 0.05 s a frame, one
    // second takes 20 frames.
    TestDevice::UnscaledDeltaTime() = 0.05f;
    const OrvanEngine::Enumerator show = label->ShowRoutine();
    // The first step already sets the starting look, fully opaque and at zero scale, before any
    // time has passed.
    ASSERT_TRUE(show->MoveNext());
    EXPECT_TRUE(label->Running);
    EXPECT_FLOAT_EQ(label->Group->get_alpha(), 1.0f);
    EXPECT_EQ(label->Rect->get_localScale(), Vector3(0, 0, 0)) << "from nothing";
    int32_t frames = 0;
    float lastAlpha = 1.0f;
    float lastY = label->Rect->get_anchoredPosition().y;
    // The sequencer steps before the routine each frame, as its Update comes first.
    for (; frames < 200; ++frames)
    {
        Frame();
        label->Sequencer->Step();
        if (!show->MoveNext())
            break;
        // Opacity may hold or fall but not rise, with a small allowance for rounding, and the
        // height may hold or rise but not fall. Equal values must pass because neither moves
        // during the hold.
        EXPECT_LE(label->Group->get_alpha(), lastAlpha + 1e-6f) << frames;
        EXPECT_GE(label->Rect->get_anchoredPosition().y, lastY) << frames;
        lastAlpha = label->Group->get_alpha();
        lastY = label->Rect->get_anchoredPosition().y;
    }
    EXPECT_FALSE(label->Running);
    // The callback counts its calls, so this catches a second report as well as a missing one.
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(label->Group->get_alpha(), 0.0f);
    EXPECT_EQ(label->Rect->get_localScale(), Vector3(1, 1, 1)) << "the scale-in played";
    // A second of rising at 200 a second, 20 frames of 0.05 s.
    EXPECT_NEAR(label->Rect->get_anchoredPosition().y, 200.0f, 1e-3f);
    EXPECT_TRUE(label->Timer.get_IsFinished());
}
} // namespace
} // namespace Game::test

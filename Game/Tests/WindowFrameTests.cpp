// The shared screens' frames: the popup transition and its close, the content
// windows (9, 10, 12, 20, 27, 28, 32), the panel host, the message and choice
// contents, the menu-side input controller, the canvas fader and the panel tweens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Presentation/Gestures/Recognizers.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Rewards/CurrencyGrantContents.h"
#include "Game/Screens/Widgets/ScrollTextContent.h"
#include "Game/Shop/RestartRunMenu.h"
#include "Game/Screens/Widgets/ItemSaleConfirmContent.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Screens/PlayerStatusBar.h"
#include "Game/Screens/Social/FriendsPreviewContent.h"
#include "Game/Screens/Widgets/ButtonClickSound.h"
#include "Game/Screens/Widgets/LocalizedLabel.h"
#include "Game/Screens/Widgets/MaterialFader.h"
#include "Game/Screens/Widgets/UnscaledSpinner.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "Game/Screens/Widgets/CameraFovAnimator.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Widgets/GraphicFlash.h"
#include "Game/Screens/Widgets/UiSandboxBootstrap.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Widgets/PanelTweens.h"
#include "Game/Screens/Widgets/ScalePunch.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Screens/Windows/ContentWindows.h"
#include "Game/Screens/Windows/MessageContents.h"
#include "Game/Screens/Windows/NameTooltipContent.h"
#include "Game/Screens/Widgets/BadgeWidgets.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Screens/Windows/TabbedContentMenu.h"
#include "Game/Screens/Windows/TabbedMenu.h"
#include "Game/Screens/Windows/WindowBuilder.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/Image.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// A content that counts what reached it; its show and hide routines take the frames it is told.
class FrameTestContent : public MenuBase
{
public:
    // MenuId() answers with this, and Content() overwrites it with the id it registers the object
    // under, so the directory's id and the content's own id agree. The 47 is only what a content
    // made without Content() would report.
    int32_t id = 47;
    int32_t opened = 0;
    int32_t closed = 0;
    int32_t refreshed = 0;
    int32_t showFrames = 0;
    int32_t hideFrames = 0;
    // Counts the steps of the close routine, the last one included, so it ends one higher than
    // hideFrames: with hideFrames at 4 the count is 5. With hideFrames at 0 the routine still
    // counts its single step.
    int32_t hideSteps = 0;
    bool locks = true;
    // The answer OnBackPressed gives. True tells the window that the content dealt with the back
    // request, so the window stays open; false leaves the closing to the window.
    bool handlesBack = false;
    bool tabs = false;
    std::vector<std::string> titles;
    // Every notification is kept in order, repeats included, so a test can tell a tab selected
    // twice from one selected once.
    std::vector<int32_t> tabsSelected;
    std::string tabIcon;
    // Given to the opener's header when the content opens; empty: the content sets none.
    std::string header;
    // Holds the very object the opener passed, not a copy of its fields. Tests compare it by
    // identity or cast it to the record type they expect.
    Ref<OrvanEngine::ScriptObject> lastParameters;

    int32_t MenuId() const override { return id; }
    bool BlocksGameplayInput() const override { return locks; }
    bool UsesTabs() const override { return tabs; }
    // An index past the end of titles gives an empty string, which the panel host takes as a tab
    // without a button.
    std::string TabTitle(int32_t i) const override { return i < static_cast<int32_t>(titles.size()) ? titles[i] : std::string(); }
    void OnTabSelected(int32_t i) override { tabsSelected.push_back(i); }
    TabSpriteParameters TabSprite() const override { return {"MainSheet", tabIcon, std::nullopt}; }
    std::string TabLabel() const override { return "Tab " + std::to_string(id); }
    bool OnBackPressed() override { return handlesBack; }
    void OnOpened(const Ref<OrvanEngine::ScriptObject>& p) override
    {
        ++opened;
        lastParameters = p;
        // The header is written only when the opener is a CanvasMenuBase and header is not empty.
        // Leaving it empty therefore models a content that never touches the window's texts. The
        // subtitle and caption are derived from it ("SKILLS" gives "SKILLS sub" and "SKILLS
        // caption"), so one string lets a test check all three labels.
        if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()); window && !header.empty())
            window->SetTitle(header, header + " sub", header + " caption");
    }
    void OnClosed() override { ++closed; }
    void OnRefresh() override { ++refreshed; }
    // Yields once per frame asked for. With showFrames at 0 the loop is skipped and the routine
    // ends on its first step, so opening takes no extra frame on the content's account.
    OrvanEngine::Enumerator OnOpenRoutine(Ref<OrvanEngine::ScriptObject>) override
    {
        for (int32_t i = 0; i < showFrames; ++i)
            co_yield nullptr;
    }
    OrvanEngine::Enumerator OnCloseRoutine() override
    {
        for (int32_t i = 0; i < hideFrames; ++i)
        {
            ++hideSteps;
            co_yield nullptr;
        }
        // Counted after the last yield, so a test can tell a routine that ran to its end from one
        // that was stopped while waiting. A stopped routine leaves hideSteps at hideFrames or
        // less.
        ++hideSteps;
    }
};

// The audio service as the screens see it: a record of what they played.
class RecordingSounds : public OrvanEngine::MonoBehaviour, public IScreenSoundPlayer
{
public:
    // Both kinds of request go into one list, so their relative order can be checked. A group
    // sound reads "group 77 0" (group, then index) and a single sound reads "sound 35". Comparing
    // the whole list also proves that nothing else was played.
    std::vector<std::string> played;
    void PlayFromGroup(int32_t group, int32_t index) override { played.push_back("group " + std::to_string(group) + " " + std::to_string(index)); }
    void PlayById(int32_t id) override { played.push_back("sound " + std::to_string(id)); }
};

// An empty record that no window or content here accepts. Passing it as parameters provokes the
// cast error of whatever expects its own record type.
class WindowOtherParameters : public OrvanEngine::ScriptObject
{
};

// Every case: the game's classes are registered anew at each start, and the bases with them.
void RegisterWindowTestClasses()
{
    // The image must be registered before a case creates one of these classes, which is why SetUp
    // calls this ahead of its first AddComponent. WindowOtherParameters names no base because it
    // is a plain record and not a component.
    OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameWindowTest.dll");
    img.Class<FrameTestContent>("Game.Test", "FrameTestContent").Base<MenuBase>();
    img.Class<RecordingSounds>("Game.Test", "RecordingSounds").Base<OrvanEngine::MonoBehaviour>();
    img.Class<WindowOtherParameters>("Game.Test", "WindowOtherParameters");
}

// The frame counts in the cases below follow from this length: 0.075 s is three frames, 0.1 s
// four, 0.15 s six and 0.2 s eight. Changing it means recomputing those counts.
constexpr float kWindowFrame = 0.025f;

// The world shared by the window cases: a real menu manager, directory and input controller, with
// a recorder in place of the audio service. SetUp puts them in the global service registries,
// where the screens look them up, and TearDown takes them out again. A case normally builds its
// window with Window(), registers a content with Content(), then calls Open() and steps time with
// Frame().
struct WindowWorld : GameWorld
{
    std::shared_ptr<UiEventHub> hub = std::make_shared<UiEventHub>();
    Ref<MenuManager> manager;
    Ref<MenuDirectory> directory;
    Ref<Ui::InputController> input;
    Ref<RecordingSounds> sounds;
    Ref<GameplayInput> gameplayInput;

    void SetUp() override
    {
        // The base world comes first, then the bindings and script classes, and only then the
        // objects, because New and AddComponent below need their classes registered.
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        RegisterWindowTestClasses();
        // Registered before the input controller is created further down. The controller switches
        // input off and on by the MenuChanging and MenuChanged events of this same hub, and the
        // cases raise those events on it directly.
        Ui::ServiceRegistry::set_Events(hub);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
        Ui::ServiceRegistry::set_MenuDirectory(directory);
        Ref<OrvanEngine::GameObject> inputObject = OrvanEngine::New<OrvanEngine::GameObject>("MenuInput");
        // The event system sits on the controller's own object. The controller enables and
        // disables it together with input, which the override case checks through
        // get_EventSystem().
        inputObject->AddComponent<OrvanEngine::UI::EventSystem>();
        input = inputObject->AddComponent<Ui::InputController>();
        Ui::ServiceRegistry::set_Input(input);
        sounds = OrvanEngine::New<OrvanEngine::GameObject>("Audio")->AddComponent<RecordingSounds>();
        Ui::ServiceRegistry::SetObject(Ui::UiService::Audio, sounds);
        gameplayInput = OrvanEngine::New<OrvanEngine::GameObject>("Gameplay")->AddComponent<GameplayInput>();
        ServiceRegistry::SetComponent(GameService::Input, gameplayInput);
        // UnscaledDeltaTime() hands out a reference, so this assignment sets the real time each
        // later Frame() reports. The time scale does not enter into it, which is what lets the
        // paused cases still count frames.
        TestDevice::UnscaledDeltaTime() = kWindowFrame;
    }

    void TearDown() override
    {
        // The registries outlive a single case, so each entry this world set is cleared before the
        // base world goes down. An entry left behind would hand the next case an object of this
        // one.
        Ui::ServiceRegistry::set_Events(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        Ui::ServiceRegistry::set_Input(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::Audio, nullptr);
        ServiceRegistry::SetComponent(GameService::Input, nullptr);
        // Several cases pause the game and return without undoing it, as the canvas fader's and
        // the camera animator's do, and a failed ASSERT can leave a case early. Restoring the
        // scale here keeps a pause from reaching the next case.
        OrvanEngine::Time::set_timeScale(1.0f);
        manager = nullptr;
        GameWorld::TearDown();
    }

    // Builds the window, makes it known to the manager and returns it as the type the case works
    // with. The cast is a dynamic one, so a W that does not match what the builder made for this
    // id gives an empty reference, and the case fails at its first use.
    template <class W = CanvasMenuBase>
    Ref<W> Window(int32_t id)
    {
        Ref<CanvasMenuBase> w = WindowBuilder::Build(id);
        manager->AddMenu(w);
        return Ref<W>(dynamic_cast<W*>(w.Get()));
    }

    // Registers a content under id and returns the component on that same object. The directory
    // serves this object itself, so the counters a test reads here are those of the content the
    // window really opened. The rect transform is added before the content, as a content is laid
    // out under a window's root.
    Ref<FrameTestContent> Content(int32_t id)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("C");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<FrameTestContent> c = go->AddComponent<FrameTestContent>();
        c->id = id;
        directory->AddContent(id, go);
        return c;
    }

    // Steps frames until the manager has finished its open or close and returns how many it took.
    // The cap of 200 frames (5 s at 0.025 s each) keeps a manager that stays busy from hanging the
    // run; the caller's next expectation then fails instead. An idle manager costs no frame and
    // gives 0.
    int RunUntilIdle()
    {
        int frames = 0;
        for (; frames < 200 && manager->get_IsBusy(); ++frames)
            Frame();
        return frames;
    }

    // Opens and waits for the end of the transition. Cases that check what happens inside the
    // request, or during the tween, call OpenMenu themselves. A content of 0 asks for none, and
    // the window then decides from its parameters.
    void Open(int32_t window, int32_t content = 0, Ref<OrvanEngine::ScriptObject> parameters = nullptr)
    {
        manager->OpenMenu(window, content, std::move(parameters));
        RunUntilIdle();
    }

    static float Scale(const Ref<WindowFrame>& w) { return w->get_Panel()->get_localScale().x; }
    // Reads the colour's alpha only. The dim's graphic may be disabled whatever this returns, so
    // the instant close case checks get_enabled() separately.
    static float DimAlpha(const Ref<WindowFrame>& w) { return w->Dim->Graphic->get_color().a; }
};

// ---- the popup transition -----------------------------------------------------------

TEST_F(WindowWorld, ThePopupOpensOnEasing14ToAlphaOneAndClosesBackToTheStorageParent)
{
    Ref<ContentPopupMenu> w = Window<ContentPopupMenu>(10);
    Ref<FrameTestContent> c = Content(31);
    // No frame is run between this request and the checks below. They hold only because the
    // manager carries out the first part of an opening within the call.
    manager->OpenMenu(10, 31);
    // The load ran in the request's step: the content is open under the content root.
    EXPECT_EQ(c->opened, 1);
    EXPECT_EQ(c->get_transform()->get_parent(), w->ContentRoot);
    EXPECT_TRUE(c->get_gameObject()->get_activeSelf());
    std::vector<float> alphas;
    float elapsed = 0.0f;
    // The elapsed time is summed here beside the window's own tween, so each frame's scale is
    // compared with the curve at the same moment. The scale runs from 0.8 at t = 0 to 1.0 at t =
    // 1. Clamping t covers a last frame that passes the duration, and the bound of 40 frames (1 s)
    // ends the loop if the manager never becomes idle.
    for (int i = 0; i < 40 && manager->get_IsBusy(); ++i)
    {
        Frame();
        elapsed += kWindowFrame;
        const float t = std::min(elapsed / UiConstants::popupOpenDuration, 1.0f);
        EXPECT_NEAR(Scale(w), 0.8f + 0.2f * Easing::Evaluate(14, t), 2e-3f) << "frame " << i;
        alphas.push_back(w->PanelGroup->get_alpha());
    }
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas.back(), 1.0f) << "the ramp ends at exactly 1";
    EXPECT_NEAR(DimAlpha(w), UiConstants::popupDimAlpha, 1e-5f);
    // Comparing the whole list shows both that the opening sound came and that it came once, with
    // nothing beside it.
    EXPECT_EQ(sounds->played, std::vector<std::string>{"sound 35"});
    EXPECT_EQ(manager->GetTopMenuId(), 10);
    EXPECT_EQ(w->ShownContentId(), 31);
    // Close: 0.075 s, dim out, scale 0, content closed back under the storage parent.
    manager->CloseMenu(true);
    const int frames = RunUntilIdle();
    // A close of 0.075 s needs at least three frames of 0.025 s. Only the lower bound is checked,
    // as the manager may take a frame more to finish.
    EXPECT_GE(frames, 3);
    EXPECT_EQ(Scale(w), 0.0f);
    EXPECT_EQ(DimAlpha(w), 0.0f);
    EXPECT_EQ(c->closed, 1);
    // The popup gives its content back to the storage parent on closing. Window 27 differs in this
    // and leaves the content under its root, so the two should not be made alike.
    EXPECT_EQ(c->get_transform()->get_parent(), w->StorageParent);
    EXPECT_FALSE(c->get_gameObject()->get_activeSelf());
    EXPECT_EQ(manager->GetTopMenuId(), 0);
}

TEST_F(WindowWorld, AnInstantCloseEndsEveryFrameInOneStep)
{
    // One window of each kind, each with a content id of its own (60 + id gives 69, 70, 72, 87 and
    // 88), so no directory entry is shared between the rounds.
    for (int32_t id : {9, 10, 12, 27, 28})
    {
        Ref<WindowFrame> w = Window<WindowFrame>(id);
        Ref<FrameTestContent> c = Content(60 + id);
        Open(id, 60 + id);
        ASSERT_EQ(manager->GetTopMenuId(), id);
        ASSERT_EQ(w->ShownContentId(), 60 + id) << id;
        // No Frame() follows before the checks, so scale, dim and content must all be settled
        // inside the call. Anything left to a routine or tween would show here as a scale other
        // than 0 or an active content.
        manager->CloseAllMenusAtOnce();
        EXPECT_EQ(manager->GetTopMenuId(), 0) << id;
        EXPECT_EQ(Scale(w), 0.0f) << id;
        EXPECT_FALSE(w->Dim->Graphic->get_enabled()) << id;
        EXPECT_EQ(c->closed, 1) << id;
        EXPECT_FALSE(c->get_gameObject()->get_activeSelf()) << id;
    }
}

TEST_F(WindowWorld, ACloseDuringTheOpenTweenQueuesBehindIt)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Panel");
    // The tween queue is driven directly with Advance() here, without a window, so the times are
    // exact. The open tween lasts 0.125 s; after 0.05 s of it, 0.075 s remain when the close tween
    // is queued behind it.
    Ref<PanelTweens> tweens = go->AddComponent<PanelTweens>();
    const Ref<OrvanEngine::Transform> panel = go->get_transform();
    panel->set_localScale(OrvanEngine::Vector3(0.8f, 0.8f, 0.8f));
    tweens->EnqueueScale(panel, OrvanEngine::Vector3(1, 1, 1), 0.125f, 14);
    tweens->Advance(0.05f);
    // Taken before the second tween is queued. Comparing with it afterwards shows that queuing
    // alone does not move the panel.
    const float mid = panel->get_localScale().x;
    tweens->EnqueueScale(panel, OrvanEngine::Vector3(0.8f, 0.8f, 0.8f), 0.075f, 16);
    EXPECT_EQ(tweens->get_QueuedCount(), 2u);
    EXPECT_EQ(panel->get_localScale().x, mid) << "the close waits";
    // Exactly the rest of the open tween (0.05 + 0.075 = 0.125 s), so no time is left over for the
    // close. The panel stands at 1 and only the close remains in the queue; the next 0.075 s bring
    // it to 0.8.
    tweens->Advance(0.075f);
    EXPECT_FLOAT_EQ(panel->get_localScale().x, 1.0f) << "the open tween ends first";
    EXPECT_EQ(tweens->get_QueuedCount(), 1u);
    tweens->Advance(0.075f);
    EXPECT_FLOAT_EQ(panel->get_localScale().x, 0.8f);
    EXPECT_FALSE(tweens->get_IsPlaying());
}

TEST_F(WindowWorld, CloseRequestsReachTheContentFirstAndNothingWhileBusy)
{
    Ref<SingleContentWindow> w = Window<SingleContentWindow>(28);
    Ref<FrameTestContent> c = Content(27);
    Open(28, 27);
    c->handlesBack = true;
    w->RequestBack();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 28) << "the content handled it";
    // The back key goes through the top window, so the content answers it too.
    WindowFrame::RequestBackOfTop(*manager);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 28) << "the back key reached the content";
    c->handlesBack = false;
    // The close control hidden: the close request does nothing, back still works.
    w->SetCloseButtonVisible(false);
    // Only the close request depends on the close control being visible. The back request at the
    // end of the case closes the window while the control is still hidden.
    w->RequestClose();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 28);
    // The flag is set by hand to stand for a transition in progress. It has to be cleared before
    // RunUntilIdle(), which would otherwise wait out its 200 frames, and clearing it must not
    // bring the ignored request back.
    manager->set_IsBusy(true);
    w->RequestBack();
    manager->set_IsBusy(false);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 28) << "busy: ignored";
    WindowFrame::RequestBackOfTop(*manager);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0) << "the back key closes the window the content leaves to it";
}

TEST_F(WindowWorld, AContentIdTheDirectoryLacksOpensTheWindowWithoutOne)
{
    Ref<ContentPopupMenu> w = Window<ContentPopupMenu>(10);
    // The capture must exist before the request, since the message is logged while the window
    // looks for its content.
    ScriptLogCapture log;
    Open(10, 77);
    EXPECT_EQ(manager->GetTopMenuId(), 10);
    // The window still opens and reports content 0. A missing content must not leave the manager
    // busy, and the close below shows that the empty window can be closed in the normal way.
    EXPECT_EQ(w->ShownContentId(), 0);
    EXPECT_EQ(MessagesWith(log, "no content 77").size(), 1u);
    manager->CloseMenu(true);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
}

// ---- window 10 ---------------------------------------------------------------------------

TEST_F(WindowWorld, ThePopupsFillFollowsItsDefinitionAndOverrides)
{
    Ref<ContentPopupMenu> w = Window<ContentPopupMenu>(10);
    Content(31);
    Open(10, 31);
    // Entry 1 has a button label and no button icon, which the table case further down confirms.
    // That is why the plain label layout is shown and the layout with the icon stays off.
    const PopupContentDefinition& plain = PopupContents::At(1);
    // An empty label override counts as none: the definition's label, upper-cased.
    w->SetContent(plain, true, nullptr, "", nullptr, "");
    EXPECT_EQ(OrvanEngine::ToUTF8(w->LabelLayout->Label->get_text()), ToUpperInvariant(LocalizedText::Get(plain.ButtonLabelKey)));
    EXPECT_TRUE(w->LabelLayout->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(w->IconLabelLayout->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(w->IconImage->get_enabled());
    // The label override is upper-cased like the definition's own label ("buy now" becomes "BUY
    // NOW"), while the body override is written exactly as given.
    w->SetContent(plain, true, nullptr, "buy now", nullptr, "body text");
    EXPECT_EQ(OrvanEngine::ToUTF8(w->LabelLayout->Label->get_text()), "BUY NOW");
    EXPECT_EQ(OrvanEngine::ToUTF8(w->BodyText->get_text()), "body text");
    // A non-interactable button is drawn with the disabled material, even with its own sprite.
    auto* buttonImage = dynamic_cast<OrvanEngine::UI::Image*>(w->ActionButton->get_targetGraphic().Get());
    ASSERT_NE(buttonImage, nullptr);
    ASSERT_TRUE(buttonImage->get_material());
    // The disabled material comes from a registry that TearDown does not clear, so the case resets
    // it itself further down. The ASSERTs stand before it is set, so an early exit cannot leave it
    // registered.
    Ref<OrvanEngine::Material> disabled = OrvanEngine::New<OrvanEngine::Material>(buttonImage->get_material());
    Ui::ServiceRegistry::set_DisabledMaterial(disabled);
    w->SetContent(PopupContents::At(4), false, nullptr, "", nullptr, "");
    EXPECT_FALSE(w->ActionButton->get_interactable());
    EXPECT_EQ(buttonImage->get_material(), disabled);
    // The same entry made interactable again must get its normal material back. Without this
    // check, a button greyed once could stay grey for the next content.
    w->SetContent(PopupContents::At(4), true, nullptr, "", nullptr, "");
    EXPECT_NE(buttonImage->get_material(), disabled);
    Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
    // The close control hidden: back and close ignored, a close with an event answered.
    PopupContentDefinition hiding = plain;
    // Set on a copy of entry 1, so the shared table is left as it was for other cases. With the
    // control hidden, neither the back nor the close request gets through, and only
    // RequestCloseWithEvent() still closes the window.
    hiding.HidesCloseControl = true;
    w->SetContent(hiding, true, nullptr, "", nullptr, "");
    w->RequestBack();
    w->RequestClose();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 10);
    w->RequestCloseWithEvent();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
}

TEST_F(WindowWorld, APopupContentThatFillsNothingShowsNoneOfTheLastContentsParts)
{
    Ref<ContentPopupMenu> w = Window<ContentPopupMenu>(10);
    Content(31);
    // Content 3 is the plain test content here: it never calls SetContent. Whatever the popup
    // shows after opening it was therefore put there by the window and not by the content.
    Content(3);
    Open(10, 31);
    // A copy of entry 0 given an icon and texts, so title, body, label and icon are all filled
    // before the close. The feature badge is switched on by hand below for the same reason. The
    // second opening must find each of them cleared.
    PopupContentDefinition filled = PopupContents::At(0);
    filled.Icon = SpriteRef(SpriteRef::kMainSheet, "tab_weapons");
    w->SetContent(filled, true, nullptr, "take", nullptr, "the last body");
    ASSERT_TRUE(w->IconImage->get_enabled());
    w->FeatureBadge->SetActive(true);
    manager->CloseMenu(true);
    RunUntilIdle();
    Open(10, 3);
    ASSERT_EQ(w->ShownContentId(), 3);
    EXPECT_EQ(OrvanEngine::ToUTF8(w->TitleText->get_text()), "");
    EXPECT_EQ(OrvanEngine::ToUTF8(w->BodyText->get_text()), "");
    EXPECT_EQ(OrvanEngine::ToUTF8(w->LabelLayout->Label->get_text()), "");
    EXPECT_FALSE(w->IconImage->get_enabled());
    EXPECT_FALSE(w->FeatureBadge->get_activeSelf());
}

// Contents 3 and 7 bring their own claim control where window 10's action button lies:
// the window's button is off while either shows, and the next content has it back.
TEST_F(WindowWorld, TheGrantContentsHideThePopupsActionButtonAndCaptionAndTheNextContentHasThemBack)
{
    Ref<ContentPopupMenu> w = Window<ContentPopupMenu>(10);
    Content(31);
    // Both grant contents are registered before the opening loop. They are real components, not
    // the test content, because it is they who hide the window's button and caption; each id
    // therefore needs its own type.
    for (const int32_t id : {LevelRewardContent::kMenuId, IdRewardContent::kMenuId})
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content" + std::to_string(id));
        go->AddComponent<OrvanEngine::RectTransform>();
        if (id == LevelRewardContent::kMenuId)
            go->AddComponent<LevelRewardContent>();
        else
            go->AddComponent<IdRewardContent>();
        directory->AddContent(id, go);
    }
    const Ref<OrvanEngine::GameObject> button = w->ActionButton->get_gameObject();
    ASSERT_TRUE(w->StaticLabel);
    for (const int32_t id : {LevelRewardContent::kMenuId, IdRewardContent::kMenuId})
    {
        SCOPED_TRACE(id);
        // Every round opens content 31 first. In the second round this also checks that the button
        // and caption returned after the first grant content, and the opening after the loop does
        // the same for the last one.
        Open(10, 31);
        ASSERT_EQ(w->ShownContentId(), 31);
        EXPECT_TRUE(button->get_activeSelf());
        EXPECT_TRUE(w->StaticLabel->get_enabled());
        manager->CloseMenu(true);
        RunUntilIdle();
        Open(10, id);
        ASSERT_EQ(w->ShownContentId(), id);
        EXPECT_FALSE(button->get_activeSelf());
        EXPECT_FALSE(w->StaticLabel->get_enabled());
        manager->CloseMenu(true);
        RunUntilIdle();
    }
    Open(10, 31);
    EXPECT_TRUE(button->get_activeSelf());
    EXPECT_TRUE(w->StaticLabel->get_enabled());
}

TEST_F(WindowWorld, ThePopupTableSharesOneLabelAndSpriteBetweenEntriesFourAndFive)
{
    // Collects the title and body keys of all entries. insert() reports false in its second member
    // for a key already there, so a key used twice fails on its own name. Empty keys are skipped,
    // as entry 5 has no title. Button labels stay out of the set because entries 4 and 5 share
    // theirs.
    std::set<std::string> keys;
    for (size_t i = 0; i < PopupContents::kCount; ++i)
    {
        const PopupContentDefinition& d = PopupContents::At(i);
        EXPECT_EQ(d.TitleKey.empty(), i == 5) << i;
        EXPECT_EQ(d.ShowsFeatureBadge, i == 0) << i;
        EXPECT_EQ(d.ButtonIcon.has_value(), i == 4 || i == 5) << i;
        EXPECT_EQ(d.ButtonLabelKey.empty(), i == 0 || i == 2) << i;
        for (const std::string& k : {d.TitleKey, d.BodyKey})
            if (!k.empty())
            {
                EXPECT_TRUE(keys.insert(k).second) << k;
            }
    }
    EXPECT_EQ(PopupContents::At(4).ButtonLabelKey, PopupContents::At(5).ButtonLabelKey);
    EXPECT_EQ(PopupContents::At(4).ButtonIcon, PopupContents::At(5).ButtonIcon);
    // Nine is past the end of the table. The access throws instead of returning some other entry.
    EXPECT_THROW(PopupContents::At(9), OrvanEngine::ArgumentOutOfRangeException);
}

// ---- window 20 ---------------------------------------------------------------------------

TEST(ScrollListPlacement, TheContentGoesBelowHighAnchorsAboveLowOnesAndStaysInside)
{
    const OrvanEngine::Vector2 area(1000, 2000);
    // Half the content's size, so the content is 200 by 100. Positions are measured from the
    // middle of the area, which therefore reaches 500 to each side and 1000 up and down.
    const OrvanEngine::Vector2 half(100, 50);
    struct Case
    {
        OrvanEngine::Vector2 anchored;
        OrvanEngine::Vector2 expected;
    };
    // The third argument, 30, is the distance kept from the anchor. An anchor at 600 lies above a
    // quarter of the height (500) and gives 600 - 30 = 570, while one at 500 gives 530. At the
    // sides the limit is 500 - 50 - 100 = 350. At the top it is 1000 - 160 - 50 = 790, so the 960
    // wanted for an anchor at 990 is pulled back to 790.
    const Case cases[] = {
        {{0, 600}, {0, 570}},     // above a quarter of the height: below the anchor
        {{0, 500}, {0, 530}},     // a quarter exactly: above
        {{0, -300}, {0, -270}},   // low: above
        {{480, 0}, {350, 30}},    // pulled in to 50 from the side
        {{-480, 0}, {-350, 30}},
        {{0, 990}, {0, 790}},     // 160 from the top
        {{0, -990}, {0, -790}},   // 160 from the bottom
    };
    for (const Case& c : cases)
    {
        const OrvanEngine::Vector2 got = ScrollListMenu::PlaceBeside(c.anchored, 30.0f, half, area);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.anchored.x << "," << c.anchored.y;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.anchored.x << "," << c.anchored.y;
    }
}

// Content 35: a text shown at once, and once window 20 rests, its pointer brought over the button
// that opened it, horizontally only (its own height and depth kept); a second opening replaces the
// text and brings it again; another parameter type fails before anything shows; closing first stops it.
TEST_F(WindowWorld, TheScrollTextBringsItsAnchorOverTheButtonOnceTheWindowRests)
{
    Ref<ScrollListMenu> w = Window<ScrollListMenu>(20);
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("35");
    // The object is kept inactive until Anchor and TextLabel are set, since the content reads its
    // pointer's place when it wakes. Waking it earlier would leave it without the start position
    // checked below.
    go->SetActive(false);
    go->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(900, 260));
    Ref<OrvanEngine::GameObject> pointer = OrvanEngine::New<OrvanEngine::GameObject>("Pointer");
    Ref<OrvanEngine::RectTransform> pointerRect = pointer->AddComponent<OrvanEngine::RectTransform>();
    // The pointer is a child of the content, so moving the popup moves the pointer with it. The
    // content has to correct the pointer's x once the window has placed the popup.
    pointerRect->SetParent(go->get_transform(), false);
    pointerRect->set_localPosition(OrvanEngine::Vector3(0, 150, -2));
    Ref<OrvanEngine::GameObject> body = OrvanEngine::New<OrvanEngine::GameObject>("Body");
    body->AddComponent<OrvanEngine::RectTransform>()->SetParent(go->get_transform(), false);
    Ref<ScrollTextContent> menu = go->AddComponent<ScrollTextContent>();
    menu->Anchor = pointerRect;
    menu->TextLabel = body->AddComponent<OrvanEngine::UI::Text>();
    go->SetActive(true);
    directory->AddContent(ScrollTextContent::kMenuId, go);
    EXPECT_EQ(menu->get_AnchorStart(), OrvanEngine::Vector3(0, 150, -2)) << "kept when the content woke";

    // The button on a screen of its own (an overlay canvas: its position is its screen point).
    Ref<OrvanEngine::GameObject> screen = OrvanEngine::New<OrvanEngine::GameObject>("Screen");
    screen->AddComponent<OrvanEngine::RectTransform>();
    screen->AddComponent<OrvanEngine::Canvas>()->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);
    Ref<OrvanEngine::GameObject> button = OrvanEngine::New<OrvanEngine::GameObject>("Help");
    button->AddComponent<OrvanEngine::RectTransform>()->SetParent(screen->get_transform(), false);
    button->get_transform()->set_position(OrvanEngine::Vector3(410, 260, 0));
    // A label that was never written may hold no string at all. That case reads as an empty text,
    // so the helper does not go through a null reference.
    const auto text = [&] { return menu->TextLabel->get_text() ? menu->TextLabel->get_text()->ToUTF8() : std::string(); };

    ASSERT_TRUE(ScrollTextContent::OpenBeside(button->get_transform(), "Milestones every 2 floors"));
    EXPECT_EQ(text(), "Milestones every 2 floors") << "shown at once";
    EXPECT_TRUE(menu->get_IsScrolling());
    EXPECT_EQ(menu->get_Scrolls(), 0) << "not while the window still grows";
    RunUntilIdle();
    EXPECT_EQ(menu->get_Scrolls(), 0) << "the window's show has just ended";
    // The manager is already idle here; the routine needs one further frame to notice it and move
    // the pointer, and one more to end. The counts below pin both steps.
    Frame();
    EXPECT_EQ(menu->get_Scrolls(), 1);
    EXPECT_TRUE(menu->get_IsScrolling());
    Frame();
    EXPECT_FALSE(menu->get_IsScrolling()) << "one frame after bringing it, the routine ends";
    const OrvanEngine::Vector3 at = pointerRect->get_position();
    const OrvanEngine::Vector3 local = pointerRect->get_localPosition();
    EXPECT_NEAR(at.x, 410.0f, 1e-3f) << "over the button";
    EXPECT_FLOAT_EQ(local.y, 150.0f);
    EXPECT_FLOAT_EQ(local.z, -2.0f);
    EXPECT_NE(local.x, 0.0f) << "the window pulled the popup in from the edge; only the pointer stays over the button";
    // World x minus local x leaves the popup's own x, as the pointer is its direct child and drawn
    // at the same scale. It shows that the pointer was placed through its parent's position.
    EXPECT_NEAR(at.x - local.x, go->get_transform()->get_position().x, 1e-3f);
    manager->CloseMenu(true);
    RunUntilIdle();

    // Again, beside another button: the new text, brought again.
    button->get_transform()->set_position(OrvanEngine::Vector3(-380, 200, 0));
    ASSERT_TRUE(ScrollTextContent::OpenBeside(button->get_transform(), "Rewards every 3 floors"));
    EXPECT_EQ(text(), "Rewards every 3 floors");
    RunUntilIdle();
    Frame();
    Frame();
    EXPECT_EQ(menu->get_Scrolls(), 2);
    EXPECT_NEAR(pointerRect->get_position().x, -380.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pointerRect->get_localPosition().y, 150.0f);

    // Another type: the cast error, the text unchanged and no routine.
    EXPECT_ANY_THROW(menu->Open(w, OrvanEngine::New<ScrollListMenu::InputParameters>()));
    // The cast fails before the label is written, so the text of the last good opening must still
    // be there and no routine may have started.
    EXPECT_EQ(text(), "Rewards every 3 floors");
    EXPECT_FALSE(menu->get_IsScrolling());
    manager->CloseMenu(true);
    RunUntilIdle();

    // Closed while the window still grows: the routine goes with it and nothing moves.
    ASSERT_TRUE(ScrollTextContent::OpenBeside(button->get_transform(), "x"));
    EXPECT_TRUE(menu->get_IsScrolling());
    // Called by hand while the window's own opening goes on. The frames after it carry that
    // opening to its end, and the scroll count staying at 2 shows that the stopped routine did not
    // come back to move the pointer.
    menu->OnClosed();
    EXPECT_FALSE(menu->get_IsScrolling());
    RunUntilIdle();
    Frame();
    Frame();
    EXPECT_EQ(menu->get_Scrolls(), 2);
    manager->CloseMenu(true);
    RunUntilIdle();
}

// Content 5 the same way: once window 20 rests, the sale's pointer stands over the item's button,
// keeping its own height, however far the window pulled the question in from the edge.
TEST_F(WindowWorld, TheSalesPointerStandsOverTheItemOnceTheWindowRests)
{
    Window<ScrollListMenu>(20);
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("5");
    // Inactive until Pointer is set, as for the scroll text above, so that the content finds its
    // reference when it wakes.
    go->SetActive(false);
    go->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(900, 400));
    Ref<OrvanEngine::RectTransform> pointer = OrvanEngine::New<OrvanEngine::GameObject>("Pointer")->AddComponent<OrvanEngine::RectTransform>();
    pointer->SetParent(go->get_transform(), false);
    pointer->set_localPosition(OrvanEngine::Vector3(0, 220, -3));
    Ref<ItemSaleConfirmContent> sale = go->AddComponent<ItemSaleConfirmContent>();
    sale->Pointer = pointer;
    go->SetActive(true);
    directory->AddContent(ItemSaleConfirmContent::kMenuId, go);
    Ref<OrvanEngine::GameObject> screen = OrvanEngine::New<OrvanEngine::GameObject>("Items");
    screen->AddComponent<OrvanEngine::RectTransform>();
    screen->AddComponent<OrvanEngine::Canvas>()->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);
    Ref<OrvanEngine::RectTransform> button = OrvanEngine::New<OrvanEngine::GameObject>("Salvage")->AddComponent<OrvanEngine::RectTransform>();
    button->SetParent(screen->get_transform(), false);
    button->set_position(OrvanEngine::Vector3(-420, -300, 0));
    // An empty stack is enough, as only the placement is checked here. The question itself is
    // centred on the button given as second argument.
    ItemSaleConfirmContent::OpenFor(std::make_shared<ItemStack>(), button);
    RunUntilIdle();
    Frame();
    Frame();
    // Placed once and not again on the second frame. The frames before it give the routine room to
    // see the window at rest and then to finish.
    EXPECT_EQ(sale->get_Placements(), 1);
    EXPECT_NEAR(pointer->get_position().x, -420.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pointer->get_localPosition().y, 220.0f);
    EXPECT_FLOAT_EQ(pointer->get_localPosition().z, -3.0f);
    EXPECT_NE(pointer->get_localPosition().x, 0.0f) << "the window pulled the question in from the edge";
    manager->CloseMenu(true);
    RunUntilIdle();
}

// The two openers of window 20 issue 103 names: the restart content's info button (content 35) and
// the item screens' sale (content 5), each centred on the control that asked and handing its content
// its record; a busy manager does not open the sale.
TEST_F(WindowWorld, TheRestartInfoAndTheItemSaleOpenWindow20CentredOnTheirButtons)
{
    Ref<ScrollListMenu> w = Window<ScrollListMenu>(20);
    // Test contents stand under the two real ids. Window 20 opens them as it would the real ones,
    // and they record the parameters that each opener handed over.
    Ref<FrameTestContent> info = Content(ScrollTextContent::kMenuId);
    Ref<FrameTestContent> sale = Content(ItemSaleConfirmContent::kMenuId);
    Ref<OrvanEngine::GameObject> screen = OrvanEngine::New<OrvanEngine::GameObject>("Restart");
    screen->AddComponent<OrvanEngine::RectTransform>();
    Ref<OrvanEngine::GameObject> button = OrvanEngine::New<OrvanEngine::GameObject>("Info");
    button->AddComponent<OrvanEngine::RectTransform>()->SetParent(screen->get_transform(), false);
    Ref<RestartRunMenu> restart = screen->AddComponent<RestartRunMenu>();
    restart->InfoButton = button->AddComponent<OrvanEngine::UI::Button>();

    restart->ShowInfo();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 20);
    EXPECT_EQ(w->ShownContentId(), ScrollTextContent::kMenuId);
    EXPECT_EQ(w->get_CenterOn(), button->get_transform());
    // As<> gives an empty reference for another type, so the ASSERT below checks the type as well
    // as the presence before the text is read.
    const Ref<OrvanEngine::String> text = info->lastParameters.As<OrvanEngine::String>();
    ASSERT_TRUE(text) << "the info's text";
    EXPECT_FALSE(text->ToUTF8().empty());
    manager->CloseMenu(true);
    RunUntilIdle();

    const ItemStackRef stack = std::make_shared<ItemStack>();
    ItemSaleConfirmContent::OpenFor(stack, button->get_transform());
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 20);
    EXPECT_EQ(w->ShownContentId(), ItemSaleConfirmContent::kMenuId);
    EXPECT_EQ(w->get_CenterOn(), button->get_transform());
    const Ref<ItemSaleConfirmContent::Parameters> record = sale->lastParameters.As<ItemSaleConfirmContent::Parameters>();
    ASSERT_TRUE(record);
    // The stacks are compared as shared pointers: the record must carry the very stack that was
    // offered and not an equal one.
    EXPECT_EQ(record->Stack, stack);
    manager->CloseMenu(true);
    RunUntilIdle();

    // While the manager moves a window the sale opens nothing.
    const int32_t sales = sale->opened;
    // No frame is run after this request, so the manager is still in the middle of opening. The
    // sale's request must then be dropped and not queued: once the manager is idle, content 35 is
    // still shown and the sale's open count has not moved.
    manager->OpenMenu(20, ScrollTextContent::kMenuId);
    ASSERT_TRUE(manager->get_IsBusy());
    ItemSaleConfirmContent::OpenFor(stack, nullptr);
    RunUntilIdle();
    EXPECT_EQ(w->ShownContentId(), ScrollTextContent::kMenuId);
    EXPECT_EQ(sale->opened, sales);
    manager->CloseMenu(true);
    RunUntilIdle();
    OrvanEngine::Object::DestroyImmediate(screen);
}

TEST_F(WindowWorld, TheListWindowOpensWithoutParametersAndRefusesAnotherRecord)
{
    Ref<ScrollListMenu> w = Window<ScrollListMenu>(20);
    Ref<FrameTestContent> c = Content(35);
    Open(20, 35);
    EXPECT_EQ(manager->GetTopMenuId(), 20);
    EXPECT_EQ(w->ShownContentId(), 35);
    // Without parameters there is no control to centre on, and the content stays in the middle, at
    // x 0.
    EXPECT_EQ(w->get_CenterOn(), nullptr);
    EXPECT_EQ(c->get_RectTransform()->get_anchoredPosition().x, 0.0f);
    EXPECT_NEAR(DimAlpha(w), UiConstants::listDimAlpha, 1e-5f);
    // A release outside the content (no event system hit) closes it; input off: never.
    input->SetInputOverride(2, 2);
    w->OnUpdate(0.0f);
    input->SetInputOverride(2, 0);
    w->OnRelease(OrvanEngine::Vector2(1, 1));
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    ScriptLogCapture log;
    // The window refuses a record that is not its own. The cast error is logged, and the window
    // does not stay registered as the top menu, so a wrong record cannot block later openings.
    manager->OpenMenu(20, 35, OrvanEngine::New<WindowOtherParameters>());
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    EXPECT_FALSE(MessagesWith(log, "InvalidCast").empty());
}

// A content with its own backdrop leaves the window's panel undrawn, so the screen under it shows
// around it; a plain content after it gets the panel back.
TEST_F(WindowWorld, TheListWindowsPanelIsDrawnOnlyBehindAContentWithoutItsOwnBackdrop)
{
    Ref<ScrollListMenu> w = Window<ScrollListMenu>(20);
    Content(35);
    Ref<FrameTestContent> popup = Content(9);
    // An image on the content's own object is what the window takes for a backdrop. The plain
    // content 35 has none.
    popup->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    const Ref<OrvanEngine::UI::Image> panel = w->get_Panel()->get_gameObject()->GetComponent<OrvanEngine::UI::Image>();
    ASSERT_TRUE(panel);
    // Content 9 comes both before and after content 35. This catches a panel that is only ever
    // switched off as well as one that stays on once a plain content has had it.
    for (const auto& [content, drawn] : {std::pair{9, false}, std::pair{35, true}, std::pair{9, false}})
    {
        Open(20, content);
        EXPECT_EQ(w->ShownContentId(), content);
        EXPECT_EQ(panel->get_enabled(), drawn) << "content " << content;
        ScrollListMenu::Close();
        RunUntilIdle();
    }
}

TEST_F(WindowWorld, TheNameTooltipShowsItsRecordsNameUpperCasedBesideItsAnchorAndClosesOnlyWindow20)
{
    Ref<ScrollListMenu> w = Window<ScrollListMenu>(20);
    Window<InstantContentFrame>(12);
    Content(35);
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Tooltip");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<NameTooltipContent> tooltip = go->AddComponent<NameTooltipContent>();
    tooltip->NameText = OrvanEngine::New<OrvanEngine::GameObject>("Name")->AddComponent<OrvanEngine::UI::Text>();
    directory->AddContent(9, go);
    // Window 20 accepts only its own InputParameters and passes ContentParams on to the content.
    // The record for the tooltip has to be wrapped this way, or the window itself would refuse it
    // before the tooltip saw it.
    auto boxed = [](Ref<OrvanEngine::ScriptObject> record) {
        Ref<ScrollListMenu::InputParameters> p = OrvanEngine::New<ScrollListMenu::InputParameters>();
        p->ContentParams = std::move(record);
        return p;
    };
    struct Case
    {
        const char* what;
        Ref<OrvanEngine::ScriptObject> record;
        const char* shown;
        int32_t top;
    };
    for (const Case& k : {Case{"a record", OrvanEngine::New<NamedRecord>("Ember knight"), "EMBER KNIGHT", 20}, Case{"none", nullptr, "", 20},
                          Case{"another type", OrvanEngine::New<WindowOtherParameters>(), "", 0}})
    {
        // A text left from before, so the case without a record proves that the tooltip writes an
        // empty name and does not just leave the label alone.
        tooltip->NameText->set_text(OrvanEngine::String::New("old"));
        ScriptLogCapture log;
        Open(20, 9, boxed(k.record));
        EXPECT_EQ(manager->GetTopMenuId(), k.top) << k.what;
        // A record of another type fails inside the content, and the window does not open at all.
        // For that case only the log is left to check.
        if (k.top == 20)
        {
            EXPECT_EQ(OrvanEngine::ToUTF8(tooltip->NameText->get_text()), k.shown) << k.what;
            EXPECT_EQ(w->ShownContentId(), 9) << k.what;
            NameTooltipContent::CloseTooltip();
            RunUntilIdle();
            EXPECT_EQ(manager->GetTopMenuId(), 0) << k.what;
        }
        else
            EXPECT_FALSE(MessagesWith(log, "InvalidCast").empty()) << k.what;
    }
    // Another window in front (window 20 known but closed): the tooltip's close leaves it.
    Open(12, 35);
    // CloseTooltip() acts only while window 20 is the one in front. Closing whatever happens to be
    // on top would take window 12 away here.
    NameTooltipContent::CloseTooltip();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 12);
}

TEST_F(WindowWorld, TheOverlayButtonIsPressableOnlyWithParametersAndOpensWindow20OnContent9WithThem)
{
    Window<ScrollListMenu>(20);
    Ref<FrameTestContent> c = Content(9);
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Overlay");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<OrvanEngine::UI::Button> button = go->AddComponent<OrvanEngine::UI::Button>();
    // The button component is handed over before the object wakes, so the overlay can set its
    // pressable state on waking. Without parameters that state is off.
    go->SetActive(false);
    Ref<OverlayMenuButton> overlay = go->AddComponent<OverlayMenuButton>();
    overlay->Button = button;
    go->SetActive(true);
    EXPECT_FALSE(button->IsInteractable());
    // Called directly without parameters, it opens nothing either.
    overlay->OnClick();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    Ref<ScrollListMenu::InputParameters> p = OrvanEngine::New<ScrollListMenu::InputParameters>();
    p->ContentParams = OrvanEngine::New<NamedRecord>("x");
    overlay->SetParameters(p);
    EXPECT_TRUE(button->IsInteractable());
    button->get_onClick()->Invoke();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 20);
    // The content receives the inner record, while the outer one was for window 20. Clearing the
    // parameters afterwards makes the button unpressable again.
    EXPECT_EQ(c->lastParameters, p->ContentParams);
    overlay->SetParameters(nullptr);
    EXPECT_FALSE(button->IsInteractable());
}

TEST_F(WindowWorld, AnObjectOnAnOverlayCanvasIsAtItsOwnScreenPoint)
{
    Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Overlay");
    root->AddComponent<OrvanEngine::RectTransform>();
    root->AddComponent<OrvanEngine::Canvas>()->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);
    Ref<OrvanEngine::RectTransform> child = OrvanEngine::New<OrvanEngine::GameObject>("Child")->AddComponent<OrvanEngine::RectTransform>();
    child->SetParent(root->get_transform(), false);
    // On an overlay canvas, world positions are already screen pixels, so (120, 340) must come
    // back unchanged from MenuScreenPoint() and again from MenuWorldPointIn().
    child->set_position(OrvanEngine::Vector3(120, 340, 0));
    const OrvanEngine::Vector2 screen = MenuScreenPoint(child);
    EXPECT_FLOAT_EQ(screen.x, 120.0f);
    EXPECT_FLOAT_EQ(screen.y, 340.0f);
    const OrvanEngine::Vector3 back = MenuWorldPointIn(child, screen);
    EXPECT_FLOAT_EQ(back.x, 120.0f);
    EXPECT_FLOAT_EQ(back.y, 340.0f);
}

// ---- window 9 and the panel host ---------------------------------------------------------

TEST_F(WindowWorld, TheStackedWindowPushesWalksBackByKeyAndClosesOnTheLastStep)
{
    Ref<StackedContentWindow> w = Window<StackedContentWindow>(9);
    Ref<FrameTestContent> a = Content(2);
    Ref<FrameTestContent> b = Content(3);
    Open(9, 2);
    ContentPanelHost& host = *w->Host;
    // The manager being idle does not mean the panel host is: the host fades its contents by a
    // routine of its own, and it ignores pushes while that runs. The loop waits for it, for 20
    // frames at most.
    for (int i = 0; i < 20 && host.get_IsTransitioning(); ++i)
        Frame();
    EXPECT_EQ(host.get_Depth(), 1u);
    EXPECT_FALSE(host.BackButton->get_activeSelf());
    EXPECT_EQ(input->get_BackHandlerCount(), 0u);
    // A content pushes another: the back button shows, one handler per level above the first.
    host.Push(3, nullptr, false);
    EXPECT_TRUE(host.get_IsTransitioning());
    host.Push(2, nullptr, false);
    EXPECT_EQ(host.get_Depth(), 2u) << "a push during a transition is ignored";
    int frames = 0;
    bool bothActive = false;
    for (; frames < 20 && host.get_IsTransitioning(); ++frames)
    {
        Frame();
        // Sampled each frame, because the overlap of the two containers exists only while the fade
        // runs and is gone by the time the loop ends.
        bothActive = bothActive || (host.ContainerA->get_gameObject()->get_activeSelf() && host.get_ContainerB()->get_gameObject()->get_activeSelf());
    }
    EXPECT_TRUE(bothActive) << "both containers show during the cross-fade";
    EXPECT_EQ(frames, 1 + 6 + 1) << "a frame of loading, six of the 0.15 s fade-in, the end";
    EXPECT_TRUE(host.BackButton->get_activeSelf());
    // Each level above the first adds one back handler on the input controller, and popping the
    // level takes it off again. An unpaired push would leave a handler that swallows the back key
    // after the window has closed.
    EXPECT_EQ(input->get_BackHandlerCount(), 1u);
    EXPECT_EQ(w->ShownContentId(), 3);
    // Back key: B pops back to A.
    input->OnBackKeyReleased();
    for (int i = 0; i < 20 && host.get_IsTransitioning(); ++i)
        Frame();
    // The content beneath was kept open under the pushed one. It is therefore refreshed on its
    // return and not opened a second time, while the popped content is closed.
    EXPECT_EQ(w->ShownContentId(), 2);
    EXPECT_EQ(b->closed, 1);
    EXPECT_EQ(a->refreshed, 1);
    EXPECT_EQ(input->get_BackHandlerCount(), 0u);
    EXPECT_FALSE(host.BackButton->get_activeSelf());
    // One content left: the request goes to A first, then closes the window.
    a->handlesBack = true;
    w->RequestBack();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 9);
    a->handlesBack = false;
    // With a single content left there is nothing to pop, so the unanswered back request closes
    // the whole window. The host must then be empty and the content closed exactly once.
    w->RequestBack();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    EXPECT_FALSE(host.get_HasContent());
    EXPECT_EQ(a->closed, 1);
}

TEST_F(WindowWorld, TheStackedWindowsHeaderIsTheTopContentsOwnAndComesBackOnThePop)
{
    Ref<StackedContentWindow> w = Window<StackedContentWindow>(9);
    Ref<FrameTestContent> titled = Content(2);
    titled->header = "RUNESTONES";
    Ref<FrameTestContent> untitled = Content(3);
    Ref<FrameTestContent> other = Content(4);
    other->header = "SKILLS";
    // Joins title, subtitle and caption with bars, so one comparison covers the three labels. "||"
    // means that all of them are empty.
    auto header = [&] {
        return OrvanEngine::ToUTF8(w->TitleText->get_text()) + "|" + OrvanEngine::ToUTF8(w->SubtitleText->get_text()) + "|" +
               OrvanEngine::ToUTF8(w->CaptionText->get_text());
    };
    ContentPanelHost& host = *w->Host;
    auto settle = [&] {
        for (int i = 0; i < 20 && host.get_IsTransitioning(); ++i)
            Frame();
    };
    Open(9, 2);
    settle();
    EXPECT_EQ(header(), "RUNESTONES|RUNESTONES sub|RUNESTONES caption");
    manager->CloseMenu(true);
    RunUntilIdle();
    // A content that sets no header, opened next: not the one before's.
    Open(9, 3);
    settle();
    EXPECT_EQ(header(), "||");
    // Pushed over it and popped, animated and at once: each level gets back what it showed.
    host.Push(2, nullptr, false);
    settle();
    EXPECT_EQ(header(), "RUNESTONES|RUNESTONES sub|RUNESTONES caption");
    // The third argument of Push() asks for it at once, so the header is compared without running
    // a frame. The stack is now 3, 2, 4 from the bottom. Pop(true) uncovers 2 again, and Back()
    // then uncovers 3, whose own header was empty.
    host.Push(4, nullptr, true);
    EXPECT_EQ(header(), "SKILLS|SKILLS sub|SKILLS caption");
    host.Pop(true);
    EXPECT_EQ(header(), "RUNESTONES|RUNESTONES sub|RUNESTONES caption") << "the content beneath sets its header only when it opens";
    host.Back();
    settle();
    EXPECT_EQ(header(), "||");
    EXPECT_EQ(w->ShownContentId(), 3);
}

TEST_F(WindowWorld, TheHostHidesEmptyTabTitlesAndPopsItsOnlyContentAtOnce)
{
    Ref<StackedContentWindow> w = Window<StackedContentWindow>(9);
    Ref<FrameTestContent> a = Content(2);
    a->tabs = true;
    // The middle title is empty on purpose. Its button is hidden while the other two keep their
    // indices, so the third tab is still number 2.
    a->titles = {"One", "", "Three"};
    Open(9, 2);
    ContentPanelHost& host = *w->Host;
    for (int i = 0; i < 20 && host.get_IsTransitioning(); ++i)
        Frame();
    EXPECT_TRUE(host.TabBar->get_activeSelf());
    ASSERT_EQ(host.TabButtons.size(), 3u);
    EXPECT_TRUE(host.TabButtons[0]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(host.TabButtons[1]->get_gameObject()->get_activeSelf()) << "an empty title hides its own button";
    EXPECT_TRUE(host.TabButtons[2]->get_gameObject()->get_activeSelf());
    host.SelectTab(2);
    host.SelectTab(2);
    host.OnTabClicked(2);
    // The list also shows that opening on the first tab sent no notification, as it holds just the
    // two calls of SelectTab(2). The click on the tab already selected adds neither an entry nor a
    // sound.
    EXPECT_EQ(a->tabsSelected, (std::vector<int32_t>{2, 2})) << "selecting again notifies, clicking the selected does nothing";
    EXPECT_EQ(sounds->played, std::vector<std::string>{});
    host.OnTabClicked(0);
    EXPECT_EQ(sounds->played, std::vector<std::string>{"group 79 0"});
    // An animated pop of the only content pops it at once; an empty stack stays quiet.
    host.Pop(false);
    EXPECT_FALSE(host.get_HasContent());
    EXPECT_FALSE(host.get_IsTransitioning());
    EXPECT_EQ(a->closed, 1);
    // Popping an empty host has to do nothing: no transition may start, since one without a
    // content could not be finished.
    host.Pop(false);
    EXPECT_FALSE(host.get_HasContent());
}

// ---- windows 27, 28, 12 ------------------------------------------------------------------

TEST_F(WindowWorld, TheFadingWindowSoundsOnceAndWaitsForASlowHideRoutine)
{
    Ref<FadingContentWindow> w = Window<FadingContentWindow>(27);
    Ref<FrameTestContent> c = Content(13);
    Open(27, 13);
    EXPECT_EQ(sounds->played, std::vector<std::string>{"group 77 0"});
    EXPECT_FLOAT_EQ(Scale(w), 1.0f);
    EXPECT_FLOAT_EQ(w->PanelGroup->get_alpha(), 1.0f);
    EXPECT_NEAR(DimAlpha(w), 0.85f, 1e-5f);
    // Set only after the opening. The window must let this routine finish before it starts its own
    // scale-out, so the panel keeps its full size through the three frames checked below.
    c->hideFrames = 4;
    manager->CloseMenu(true);
    // The hide routine runs first; the scale-out has not started while it runs.
    for (int i = 0; i < 3; ++i)
    {
        Frame();
        EXPECT_FLOAT_EQ(Scale(w), 1.0f) << i;
    }
    RunUntilIdle();
    // Four waiting steps and the final one. The routine was allowed to run to its end and was not
    // cut off when the window closed.
    EXPECT_EQ(c->hideSteps, 5);
    EXPECT_EQ(Scale(w), 0.0f);
    EXPECT_EQ(w->PanelGroup->get_alpha(), 0.0f);
    EXPECT_FALSE(c->get_gameObject()->get_activeSelf());
    EXPECT_EQ(c->get_transform()->get_parent(), w->ContentRoot) << "the content stays under the root";
    Open(27, 13);
    EXPECT_EQ(sounds->played.size(), 2u) << "once per opening";
}

// Content 67 plays the item screens' opening sound (35) in window 27's opening step, after the
// window's own group 77, once each time the window opens it.
TEST_F(WindowWorld, TheFriendsPreviewPlaysTheItemScreensOpeningSoundAfterWindow27sOwn)
{
    Window<FadingContentWindow>(27);
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content67");
    go->AddComponent<OrvanEngine::RectTransform>();
    // The real content is used because it is the one that asks for the second sound. The window's
    // own group sound must come first, and the list after the second opening shows the pair once
    // per opening.
    go->AddComponent<FriendsPreviewContent>();
    directory->AddContent(FriendsPreviewContent::kMenuId, go);
    Open(27, FriendsPreviewContent::kMenuId);
    EXPECT_EQ(manager->GetTopMenuId(), 27);
    EXPECT_EQ(sounds->played, (std::vector<std::string>{"group 77 0", "sound 35"}));
    manager->CloseMenu(true);
    RunUntilIdle();
    Open(27, FriendsPreviewContent::kMenuId);
    EXPECT_EQ(sounds->played, (std::vector<std::string>{"group 77 0", "sound 35", "group 77 0", "sound 35"}));
}

TEST_F(WindowWorld, TheSingleWindowHoldsInputOverrideZeroAndTellsGameplayInputForLockingContents)
{
    Ref<SingleContentWindow> w = Window<SingleContentWindow>(28);
    Ref<FrameTestContent> locking = Content(27);
    Ref<FrameTestContent> free = Content(49);
    free->locks = false;
    // Checked directly after the request: the slot and the gameplay lock are taken as the opening
    // starts, so no input slips through while the window is still coming up.
    manager->OpenMenu(28, 27);
    EXPECT_EQ(input->GetInputOverride(0), 1);
    EXPECT_EQ(gameplayInput->get_MenuLock(), 1);
    RunUntilIdle();
    // No scale-in: scale 1, alpha 1 and the dim at 0.85 as soon as the content's routine ends.
    EXPECT_FLOAT_EQ(Scale(w), 1.0f);
    EXPECT_FLOAT_EQ(w->PanelGroup->get_alpha(), 1.0f);
    EXPECT_NEAR(DimAlpha(w), 0.85f, 1e-5f);
    // An instant close does not run the closing routine frame by frame. The override and the lock
    // must be released on this path too, or input would stay held with no window open.
    manager->CloseAllMenusAtOnce();
    EXPECT_EQ(input->GetInputOverride(0), 0) << "an instant close releases the slot";
    EXPECT_EQ(gameplayInput->get_MenuLock(), 0);
    // A value the window would not write itself. The content shown next does not block gameplay
    // input, and the override slot is held for it all the same: that slot follows the window and
    // not the content.
    gameplayInput->SetMenuLock(5);
    Open(28, 49);
    EXPECT_EQ(input->GetInputOverride(0), 1);
    manager->CloseMenu(true);
    RunUntilIdle();
    EXPECT_EQ(input->GetInputOverride(0), 0);
    EXPECT_NE(gameplayInput->get_MenuLock(), 5) << "the manager's own lock moved it, not the window";
    (void)locking;
}

TEST_F(WindowWorld, TheInstantFrameOpensAndClosesWithinAFrameEach)
{
    Ref<InstantContentFrame> w = Window<InstantContentFrame>(12);
    Content(59);
    manager->OpenMenu(12, 59);
    // No frame has been run. The window opens and closes entirely inside the two calls, which is
    // why the message cases below can close it and go on without waiting.
    EXPECT_EQ(manager->GetTopMenuId(), 12) << "opened within the request";
    EXPECT_NEAR(DimAlpha(w), 0.85f, 1e-5f);
    EXPECT_FLOAT_EQ(Scale(w), 1.0f);
    EXPECT_EQ(input->GetInputOverride(0), 0) << "window 12 leaves the override alone";
    manager->CloseMenu(true);
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    EXPECT_EQ(Scale(w), 0.0f);
}

// ---- window 32 ---------------------------------------------------------------------------

TEST_F(WindowWorld, TheTabbedWindowShowsABarOnlyForSeveralTabsAndReopensOnTheLastOne)
{
    Ref<TabbedContentMenu> w = Window<TabbedContentMenu>(32);
    std::vector<Ref<FrameTestContent>> tabs;
    for (int32_t id : {70, 71, 72, 73, 74})
        tabs.push_back(Content(id));
    tabs[1]->tabIcon = "icon";
    // Opened with a single content id and no record, the window has one tab. All its buttons stay
    // hidden, as there is nothing to switch to.
    Open(32, 70);
    EXPECT_EQ(w->get_CurrentTab(), 0);
    for (const auto& b : w->TabButtons)
        EXPECT_FALSE(b->get_gameObject()->get_activeSelf()) << "one tab: no bar";
    manager->CloseMenu(true);
    RunUntilIdle();
    // Five ids, four buttons: the fifth is loaded and selectable without a button.
    Ref<TabbedContentMenu::InputParameters> p = OrvanEngine::New<TabbedContentMenu::InputParameters>();
    // Index 1 is content 71, the one given an icon. Its button shows the icon, whereas tab 0 falls
    // back to the label that its content supplies.
    p->TabbedMenuContentTypes = {70, 71, 72, 73, 74};
    p->InitialTab = 1;
    Open(32, 0, p);
    EXPECT_EQ(w->get_CurrentTab(), 1);
    EXPECT_EQ(w->ShownContentId(), 71);
    EXPECT_TRUE(w->TabButtons[0]->Label->get_gameObject()->get_activeSelf()) << "no icon: the label";
    EXPECT_EQ(OrvanEngine::ToUTF8(w->TabButtons[0]->Label->get_text()), "Tab 70");
    EXPECT_TRUE(w->TabButtons[1]->Icon->get_gameObject()->get_activeSelf());
    EXPECT_EQ(w->TabButtons[1]->Icon->get_rectTransform()->get_sizeDelta().x, 108.0f);
    // Index 4 has no button but is still a valid tab, so the range check must follow the number of
    // contents and not the number of buttons. Index 9 lies outside both: it is logged and the
    // shown tab is kept.
    w->SelectTab(4);
    EXPECT_EQ(w->ShownContentId(), 74);
    ScriptLogCapture log;
    w->SelectTab(9);
    EXPECT_EQ(w->ShownContentId(), 74) << "an index out of range is ignored";
    EXPECT_EQ(MessagesWith(log, TabbedContentMenu::kOutOfRangeWarning).size(), 1u);
    // InitialTab equal to the current tab: that tab is reopened, not reselected.
    manager->CloseMenu(true);
    RunUntilIdle();
    p->InitialTab = 4;
    // Content 74 was opened earlier in the case, so the check is for one opening more than before
    // and not for a fixed number. A window that skips a tab it believes already selected would
    // leave this count unchanged.
    const int32_t openedBefore = tabs[4]->opened;
    Open(32, 0, p);
    EXPECT_EQ(w->get_CurrentTab(), 4);
    EXPECT_EQ(tabs[4]->opened, openedBefore + 1);
    EXPECT_EQ(tabs[4]->OpenCount, 1);
}

// ---- window 25 ---------------------------------------------------------------------------

TEST_F(WindowWorld, TheTabWindowOpensOnItsLastTabAndGetsItsHiddenTabsBackAfterAnyClose)
{
    Ref<TabbedMenu> w = Window<TabbedMenu>(25);
    ASSERT_EQ(w->get_TabCount(), 3u);
    Open(25);
    EXPECT_EQ(w->get_CurrentTab(), 0) << "the first opening";
    EXPECT_EQ(w->PanelGroup->get_alpha(), 1.0f);
    w->SelectTab(2);
    manager->CloseMenu(true);
    RunUntilIdle();
    EXPECT_FALSE(w->PanelGroup->get_gameObject()->get_activeSelf());
    // The panel is left at full alpha once its object is off. A later opening then starts from a
    // drawn panel and not from the transparent one that the fade-out ended on.
    EXPECT_EQ(w->PanelGroup->get_alpha(), 1.0f) << "reset after the panel is off";
    Open(25);
    EXPECT_EQ(w->get_CurrentTab(), 2) << "a later opening: the last tab";
    manager->CloseAllMenusAtOnce();
    // Tab 1 writes its title; hidden tabs come back after an instant close too.
    Ref<TabbedMenu::InputParameters> p = OrvanEngine::New<TabbedMenu::InputParameters>();
    p->TabIndex = 1;
    // Hides the two tabs around tab 1. The hiding belongs to this opening only, and the loop at
    // the end finds them visible again after an instant close.
    p->HiddenTabIndices = {0, 2};
    LocalizedText::AddDefault(TabbedMenu::kSecondTabTitleKey, "Second");
    Open(25, 0, p);
    EXPECT_EQ(w->get_CurrentTab(), 1);
    EXPECT_NE(OrvanEngine::ToUTF8(w->TitleText->get_text()).find("Second"), std::string::npos);
    EXPECT_FALSE(w->IsTabVisible(0));
    EXPECT_FALSE(w->IsTabVisible(2));
    ScriptLogCapture log;
    w->SwitchTab(7);
    EXPECT_EQ(w->get_CurrentTab(), 1) << "an index out of range is ignored";
    EXPECT_EQ(MessagesWith(log, TabbedMenu::kOutOfRangeWarning).size(), 1u);
    manager->CloseAllMenusAtOnce();
    // Checked after CloseAllMenusAtOnce(), the path on which no closing routine gets frames to
    // tidy up. All three tabs must be back by then.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(w->IsTabVisible(i)) << i;
}

// ---- contents ----------------------------------------------------------------------------

TEST_F(WindowWorld, TheMessageWritesItsTextsAndShowsAnEmptyBodyWithoutParameters)
{
    Ref<InstantContentFrame> w = Window<InstantContentFrame>(12);
    directory->AddContent(59, WindowBuilder::BuildContent(59));
    // The built object is read back from the directory, so m is the component that the window will
    // show and its labels can be filled in advance.
    Ref<MessageContent> m = directory->GetPrefab(59)->GetComponent<MessageContent>();
    m->FooterLabel->set_text(OrvanEngine::String::New("old footer"));
    w->TitleText->set_text(OrvanEngine::String::New("old title"));
    Ref<MessageContent::InputParameters> p = OrvanEngine::New<MessageContent::InputParameters>();
    p->BodyText = "the body";
    Open(12, 59, p);
    EXPECT_EQ(OrvanEngine::ToUTF8(m->BodyLabel->get_text()), "the body");
    // The record set only the body. Empty title and footer fields leave the labels as they were,
    // where an empty body would be written.
    EXPECT_EQ(OrvanEngine::ToUTF8(m->FooterLabel->get_text()), "old footer");
    EXPECT_EQ(OrvanEngine::ToUTF8(w->TitleText->get_text()), "old title");
    manager->CloseMenu(true);
    p->TitleText = "Title";
    p->FooterText = "footer";
    Open(12, 59, p);
    EXPECT_EQ(OrvanEngine::ToUTF8(w->TitleText->get_text()), "Title");
    EXPECT_EQ(OrvanEngine::ToUTF8(m->FooterLabel->get_text()), "footer");
    manager->CloseMenu(true);
    // Opened without a record straight after one with texts. The body must be emptied, so the
    // message of the last opening does not appear again.
    Open(12, 59);
    EXPECT_EQ(OrvanEngine::ToUTF8(m->BodyLabel->get_text()), "");
    EXPECT_EQ(manager->GetTopMenuId(), 12);
}

TEST_F(WindowWorld, ThePlayerTextShowsUnderItsTitleWithTheCloseControlHiddenAndAnEmptyTextIsLogged)
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    // The content reads the text from the registered game model, so each round only changes
    // displayedText. The registration is undone at the end of the case, as this world's TearDown
    // does not cover it.
    ServiceRegistry::set_Game(model);
    Ref<InstantContentFrame> w = Window<InstantContentFrame>(12);
    directory->AddContent(34, WindowBuilder::BuildContent(34));
    Ref<PlayerTextContent> c = directory->GetPrefab(34)->GetComponent<PlayerTextContent>();
    struct Case
    {
        const char* text;
        size_t errors;
    };
    for (const Case& k : {Case{"the player's text", 0u}, Case{"", 1u}})
    {
        model->player->displayedText = k.text;
        // Old text, so that the empty case shows the label being overwritten. An empty player text
        // counts as an error and is logged once, but the window opens nonetheless.
        c->Label->set_text(OrvanEngine::String::New("old"));
        ScriptLogCapture log;
        Open(12, 34);
        EXPECT_EQ(manager->GetTopMenuId(), 12);
        EXPECT_EQ(OrvanEngine::ToUTF8(c->Label->get_text()), k.text) << "an empty text is shown empty";
        EXPECT_TRUE(c->Holder->get_activeSelf());
        EXPECT_EQ(OrvanEngine::ToUTF8(w->TitleText->get_text()), PlayerTextContent::kTitle);
        EXPECT_FALSE(w->CloseObject->get_activeSelf());
        EXPECT_EQ(MessagesWith(log, PlayerTextContent::kEmptyTextError).size(), k.errors) << "'" << k.text << "'";
        // Its own close control's handler closes it; neither the window's close request nor the back key does.
        w->RequestClose();
        EXPECT_EQ(manager->GetTopMenuId(), 12);
        WindowFrame::RequestBackOfTop(*manager);
        RunUntilIdle();
        EXPECT_EQ(manager->GetTopMenuId(), 12) << "the back key keeps the text shown";
        // The content hides the window's close control and answers the back request itself, so
        // this handler is the one way out that the case finds. It must work although the window
        // refuses its own close request.
        c->OnCloseClicked();
        RunUntilIdle();
        EXPECT_EQ(manager->GetTopMenuId(), 0);
    }
    ServiceRegistry::set_Game(nullptr);
}

TEST_F(WindowWorld, ChoiceCountsShowOneBasedAndEventsRunPerSubscription)
{
    Ref<OrvanEngine::GameObject> go = WindowBuilder::BuildContent(81);
    Ref<CountChoiceMenu> dialog = go->GetComponent<CountChoiceMenu>();
    // The default text carries the $count$ placeholder. Counts are passed in from zero and shown
    // from one, so a count of 0 gives "Round 1".
    LocalizedText::AddDefault(CountChoiceMenu::kFirstCountKey, "Round $count$");
    EXPECT_EQ(CountChoiceMenu::CountText(CountChoiceMenu::kFirstCountKey, 0).find("Round 1") != std::string::npos, true);
    dialog->SetFirstCount(0);
    EXPECT_NE(OrvanEngine::ToUTF8(dialog->FirstCountText->get_text()).find("1"), std::string::npos);
    dialog->SetPairVisible(false);
    EXPECT_FALSE(dialog->PairA->get_activeSelf());
    EXPECT_FALSE(dialog->PairB->get_activeSelf());
    int seconds = 0;
    // Raised before anyone has subscribed, which must be harmless.
    dialog->RaiseSecondEvent();
    const ChoiceSecondEventHandler h = ChoiceSecondEventHandler::Lambda([&seconds] { ++seconds; });
    IChoiceMenu& choice = *dialog;
    choice.add_SecondEvent(h);
    // The same handler added twice is called twice, so one raise makes seconds 2. Removing it
    // takes off one subscription only, and the next raise brings the total to 3.
    choice.add_SecondEvent(h);
    dialog->RaiseSecondEvent();
    EXPECT_EQ(seconds, 2);
    choice.remove_SecondEvent(h);
    dialog->RaiseSecondEvent();
    EXPECT_EQ(seconds, 3);
    Ref<ListChoiceMenu> list = WindowBuilder::BuildContent(79)->GetComponent<ListChoiceMenu>();
    EXPECT_EQ(list->get_ChoiceCount(), 3);
    list->MarkKey("a");
    EXPECT_TRUE(list->IsMarked("a"));
    EXPECT_FALSE(list->IsMarked("b"));
    EXPECT_EQ(list->GetElementView("b"), nullptr);
    // The three choices have the indices 0 to 2. Index 3 throws, while asking for the view of an
    // absent key only gives null.
    EXPECT_THROW(list->GetChoice(3), OrvanEngine::ArgumentOutOfRangeException);
}

// ---- the input controller ----------------------------------------------------------------

TEST_F(WindowWorld, InputOverridesFollowTheLowestSourceWithAnOpinion)
{
    struct Case
    {
        std::vector<std::pair<int32_t, int32_t>> slots;
        bool enabled;
    };
    // A slot holds 0 for no opinion, 1 for on and 2 for off, and the lowest slot that is not 0
    // decides. With slot 6 at 2 and slot 0 at 1, input is on because slot 0 comes first. With slot
    // 4 at 2 and slot 5 at 1 it is off. With no opinion at all it is on.
    const Case cases[] = {
        {{}, true},
        {{{6, 2}, {0, 1}}, true},
        {{{4, 2}, {5, 1}}, false},
        {{{7, 2}}, false},
        {{{1, 1}, {2, 2}}, true},
    };
    for (const Case& c : cases)
    {
        // The controller is shared by all rows, so every slot is cleared before a row sets its
        // own.
        for (int32_t s = 0; s < Ui::InputController::kSlotCount; ++s)
            input->SetInputOverride(s, 0);
        for (auto [slot, value] : c.slots)
            input->SetInputOverride(slot, value);
        EXPECT_EQ(input->get_InputEnabled(), c.enabled) << c.slots.size();
        EXPECT_EQ(input->get_EventSystem()->get_enabled(), c.enabled);
    }
    // The value already held does not touch the event system.
    input->SetInputOverride(4, 2);
    // Switches input on behind the override's back. Writing the same 2 into slot 4 again is no
    // change, so nothing is recomputed and input stays on.
    input->set_InputEnabled(true);
    input->SetInputOverride(4, 2);
    EXPECT_TRUE(input->get_InputEnabled());
    // The slots are numbered 0 to 7, so both neighbours of that range throw and no slot is
    // written.
    EXPECT_THROW(input->SetInputOverride(8, 1), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_THROW(input->SetInputOverride(-1, 1), OrvanEngine::ArgumentOutOfRangeException);
    input->SetInputOverride(4, 0);
}

// The back key as the device reports it, frame by frame.
bool g_WindowBackDown = false, g_WindowBackUp = false;
// Answers for the one key code the controller polls as the back key. Any other key reads as not
// pressed, so it cannot add a press to the count.
bool WindowBackKeyDown(int32_t key) { return key == 27 && g_WindowBackDown; }
bool WindowBackKeyUp(int32_t key) { return key == 27 && g_WindowBackUp; }

TEST_F(WindowWorld, TheBackKeyIsOnePressWhetherItsReleaseComesInALaterFrameOrTheSameOne)
{
    OrvanEngine::scripttest::ScopedStandIn down("OrvanEngine.Input::GetKeyDownInt", &WindowBackKeyDown);
    OrvanEngine::scripttest::ScopedStandIn up("OrvanEngine.Input::GetKeyUpInt", &WindowBackKeyUp);
    int presses = 0;
    input->PushBackHandler([&presses] { ++presses; });
    struct Row
    {
        const char* name;
        // Each frame: 'd' pressed, 'u' released, 'b' both, '.' neither.
        const char* frames;
        // Presses counted after each frame.
        std::vector<int> counts;
    };
    // In "b.du" the first frame has both press and release and counts at once; the quiet frame and
    // the new press add nothing, and the release in frame four makes 2. A release with no press
    // before it, as in "u.", counts nothing.
    const Row rows[] = {
        {"a one-frame tap, then a slow press", "b.du", {1, 1, 1, 2}},
        {"press, then release", "du", {0, 1}},
        {"held for frames", "d..u", {0, 0, 0, 1}},
        {"press and release in one frame", "b", {1}},
        {"a release without its press", "u.", {0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        presses = 0;
        std::vector<int> counts;
        for (const char* f = row.frames; *f; ++f)
        {
            g_WindowBackDown = *f == 'd' || *f == 'b';
            g_WindowBackUp = *f == 'u' || *f == 'b';
            // Update() is called directly and not through Frame(), so each character of the row is
            // exactly one poll of the keys.
            input->Update();
            counts.push_back(presses);
        }
        g_WindowBackDown = g_WindowBackUp = false;
        // One more poll with both keys quiet. A press or release remembered by mistake would be
        // counted here, or would carry over into the next row.
        input->Update();
        EXPECT_EQ(counts, row.counts);
        EXPECT_EQ(presses, row.counts.back()) << "nothing left waiting";
    }
    input->PopBackHandler();
}

TEST_F(WindowWorld, TheBackKeyCallsOnlyTheTopHandlerOrRaisesTheHubsEvent)
{
    std::vector<std::string> calls;
    int backEvents = 0;
    hub->add_BackPressed(UiEvent017Handler::Lambda([&backEvents] { ++backEvents; }));
    input->OnBackKeyReleased();
    EXPECT_EQ(backEvents, 1) << "no handler";
    input->PushBackHandler([&] { calls.push_back("first"); });
    input->PushBackHandler([&] { calls.push_back("second"); });
    input->OnBackKeyReleased();
    input->OnBackKeyReleased();
    // A press does not use up the handler: the top one answers both times, and the one beneath is
    // not called. Handlers leave the stack only through PopBackHandler() or when the controller is
    // enabled again.
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "second"}));
    // A menu opening forces input off: the event instead.
    hub->RaiseMenuChanging(MenuId(0), MenuId(9));
    input->OnBackKeyReleased();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(backEvents, 2);
    hub->RaiseMenuChanged(nullptr, nullptr);
    EXPECT_TRUE(input->get_InputEnabled());
    // Popping an empty stack warns; the stack is emptied on every enable.
    input->set_enabled(false);
    input->set_enabled(true);
    // Both handlers pushed above were still on the stack, so the 0 comes from the switch off and
    // on. This matters when a screen that pushed a handler is gone and will not pop it.
    EXPECT_EQ(input->get_BackHandlerCount(), 0u);
    ScriptLogCapture log;
    EXPECT_FALSE(input->PopBackHandler());
    EXPECT_EQ(MessagesWith(log, Ui::InputController::kEmptyPopWarning).size(), 1u);
    // A screen density of 0 still gives a usable threshold, 7, where a plain proportion would give
    // 0 and turn each tap into a drag. A density of 326 gives 32.
    EXPECT_EQ(Ui::InputController::DragThresholdForDpi(0.0f), 7);
    EXPECT_EQ(Ui::InputController::DragThresholdForDpi(326.0f), 32);
}

TEST_F(WindowWorld, TheControllersGesturesReachTheHubWithTheirRecogniserOnlyWhileInputIsOn)
{
    // Its own manager, one touch, and the three recognisers with their limits.
    ASSERT_TRUE(input->get_Gestures());
    EXPECT_EQ(input->get_Gestures()->get_gameObject(), input->get_gameObject());
    EXPECT_EQ(input->get_Gestures()->maxTouches, 1);
    EXPECT_TRUE(input->get_Gestures()->autoScale && input->get_Gestures()->autoUpdate);
    ASSERT_TRUE(input->get_Swipe() && input->get_Pan() && input->get_Tap());
    EXPECT_FLOAT_EQ(input->get_Swipe()->minimumDistance, 0.2f);
    EXPECT_FLOAT_EQ(input->get_Pan()->minimumDistance, 0.05f);
    EXPECT_FLOAT_EQ(input->get_Tap()->maximumDuration, 0.4f);
    EXPECT_FLOAT_EQ(input->get_Tap()->maximumMovement, 0.5f);
    // The recognisers must be registered with the shared manager instance, for one that is created
    // but not registered would not be fed any touches.
    const auto& registered = GestureManager::get_Instance()->get_Recognizers();
    for (const GestureRecognizerRef& r : {GestureRecognizerRef(input->get_Swipe()), GestureRecognizerRef(input->get_Pan()), GestureRecognizerRef(input->get_Tap())})
        EXPECT_NE(std::find(registered.begin(), registered.end(), r), registered.end()) << r->ToString();

    std::vector<std::string> heard;
    // Each handler compares the recogniser it is given with the controller's own. A forwarded
    // event carrying the wrong one would be heard as "other ..." and fail the comparison of the
    // lists.
    hub->add_SwipeRecognised(UiEvent018Handler::Lambda([&](SwipeRecognizer* r) { heard.push_back(r == input->get_Swipe().get() ? "swipe" : "other swipe"); }));
    hub->add_PanRecognised(UiEvent019Handler::Lambda([&](PanRecognizer* r) { heard.push_back(r == input->get_Pan().get() ? "pan" : "other pan"); }));
    hub->add_PanEnded(UiEvent020Handler::Lambda([&](PanRecognizer* r) { heard.push_back(r == input->get_Pan().get() ? "pan end" : "other pan end"); }));
    hub->add_TapRecognised(UiEvent021Handler::Lambda([&](TapRecognizer* r) { heard.push_back(r == input->get_Tap().get() ? "tap" : "other tap"); }));
    // Calls the controller's handlers directly, without touches. The pan is sent twice before its
    // end, so the log line about the finished pan has to report two moves.
    const auto all = [&] {
        input->OnSwipe(*input->get_Swipe());
        input->OnPan(*input->get_Pan());
        input->OnPan(*input->get_Pan());
        input->OnPanEnded(*input->get_Pan());
        input->OnTap(*input->get_Tap());
    };
    ScriptLogCapture log;
    all();
    EXPECT_EQ(heard, (std::vector<std::string>{"swipe", "pan", "pan", "pan end", "tap"}));
    EXPECT_EQ(MessagesWith(log, "Input: a pan ends after 2 moves passed on").size(), 1u);
    // A menu opening forces input off: nothing reaches the hub, and the drops are told.
    heard.clear();
    hub->RaiseMenuChanging(MenuId(0), MenuId(9));
    all();
    EXPECT_TRUE(heard.empty());
    // Five calls are made while input is off, but only three messages are expected, so not every
    // dropped call writes a line of its own.
    EXPECT_EQ(MessagesWith(log, "is dropped while input is off").size(), 3u);
    hub->RaiseMenuChanged(nullptr, nullptr);
    all();
    EXPECT_EQ(heard.size(), 5u) << "on again";
    // Without the hub, nothing and no error.
    Ui::ServiceRegistry::set_Events(nullptr);
    all();
    Ui::ServiceRegistry::set_Events(hub);
    // The count is still the five from the last round. With the hub taken out of the registry, the
    // calls must find nothing to raise and simply return.
    EXPECT_EQ(heard.size(), 5u);
}

// ---- the canvas fader --------------------------------------------------------------------

TEST_F(WindowWorld, TheUnscaledSpinnerTurnsByRealFrameTimeWhilePausedAndIgnoresASpeedThatIsNoNumber)
{
    struct Case
    {
        float speed, timeScale, degrees;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.025 s frames: -180 degrees a second turns 4.5 degrees clockwise a frame, paused or not.
    const Case cases[] = {{-180.0f, 1.0f, 355.5f}, {-180.0f, 0.0f, 355.5f}, {90.0f, 0.0f, 2.25f}, {nan, 1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Spinner");
        Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
        Ref<UnscaledSpinner> spinner = go->AddComponent<UnscaledSpinner>();
        spinner->Speed = c.speed;
        OrvanEngine::Time::set_timeScale(c.timeScale);
        Frame();
        // The first frame only sets a starting angle, and the turn is measured over the second. At
        // -180 degrees a second, 0.025 s gives -4.5 degrees, which reads as 355.5; at 90 it gives
        // 2.25.
        const float first = rect->get_localEulerAngles().z;
        Frame();
        OrvanEngine::Time::set_timeScale(1.0f);
        // Adding 360 before the remainder keeps a negative difference inside 0 to 360. A speed
        // that is not a number must leave the angle alone: once it got into the rotation, every
        // later angle would be no number either.
        const float turned = std::fmod(rect->get_localEulerAngles().z - first + 360.0f, 360.0f);
        EXPECT_NEAR(std::fmod(c.degrees + 360.0f, 360.0f), turned, 1e-3f) << c.speed << " at scale " << c.timeScale;
        EXPECT_EQ(rect->get_localEulerAngles().x, 0.0f) << "only about the screen's axis";
        OrvanEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(WindowWorld, TheCurtainWakesCoveringRevealsThreeFramesAfterTheCallAndRefusesACoverWhileShown)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Curtain");
    go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    Ref<OrvanEngine::UI::GraphicRaycaster> raycaster = go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    Ref<OrvanEngine::GameObject> sheet = OrvanEngine::New<OrvanEngine::GameObject>("Sheet");
    sheet->get_transform()->SetParent(go->get_transform());
    sheet->AddComponent<OrvanEngine::RectTransform>();
    Ref<OrvanEngine::UI::Image> image = sheet->AddComponent<OrvanEngine::UI::Image>();
    // Remembered to show that the fader works on a material of its own. Fading the shared one
    // would change every image that uses it.
    const Ref<OrvanEngine::Material> shared = image->get_material();
    // Inactive while the fader is added, so that Curtain is set by the time it wakes and takes its
    // material from the image.
    go->SetActive(false);
    Ref<MaterialFader> fader = go->AddComponent<MaterialFader>();
    fader->Curtain = image;
    go->SetActive(true);
    // Awake: its own material, shown and covering, the raycaster on with it, no fade.
    ASSERT_TRUE(fader->get_Material());
    EXPECT_NE(fader->get_Material(), shared);
    EXPECT_EQ(image->get_material(), fader->get_Material());
    EXPECT_TRUE(fader->get_IsShown());
    EXPECT_EQ(fader->get_CoverAmount(), 1.0f);
    EXPECT_EQ(fader->get_Companion().Get(), raycaster.Get());
    EXPECT_FALSE(fader->get_IsFading());
    EXPECT_FALSE(fader->Cover(0.0f)) << "a cover while shown is refused";
    EXPECT_FALSE(fader->get_IsFading());

    // Paused: the reveal runs on real frames. Three frames covered after the call, then 0.3 s of t cubed.
    OrvanEngine::Time::set_timeScale(0.0f);
    EXPECT_TRUE(fader->Reveal(0.0f));
    EXPECT_TRUE(fader->get_IsFading());
    // The three frames must still be fully covered although time is running. They give whatever
    // lies behind the curtain the chance to be drawn before it opens.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        Frame();
        EXPECT_EQ(fader->get_CoverAmount(), 1.0f) << "frame " << frame;
    }
    EXPECT_FALSE(fader->Cover(0.0f)) << "a cover during a reveal is refused";
    // The reveal's first step writes t = 0; six 0.025 s frames later t is a half.
    for (int32_t frame = 0; frame < 6; ++frame)
        Frame();
    // Six frames are 0.15 s of the 0.3 s, so t is 0.5 and t cubed is 0.125. The cover has gone
    // down from 1 by that much, to 0.875.
    EXPECT_NEAR(fader->get_CoverAmount(), 1.0f - 0.125f, 1e-4f);
    int32_t frames = 0;
    for (; frames < 40 && fader->get_IsShown(); ++frames)
        Frame();
    OrvanEngine::Time::set_timeScale(1.0f);
    EXPECT_FALSE(fader->get_IsShown());
    EXPECT_FALSE(fader->get_IsFading());
    EXPECT_EQ(fader->get_CoverAmount(), 0.0f);
    // The raycaster follows the curtain. Left enabled, the invisible curtain would go on catching
    // touches.
    EXPECT_FALSE(raycaster->get_enabled());
    EXPECT_FALSE(fader->Reveal(0.0f)) << "nothing to reveal";

    // A white cover eases out (1 - (1 - t) cubed), and a reveal cuts into it.
    EXPECT_TRUE(fader->CoverWhite(0.2f, 0.0f));
    EXPECT_TRUE(fader->get_IsShown());
    EXPECT_EQ(fader->get_Material()->GetColor(MaterialFader::kColourProperty), OrvanEngine::Color(1, 1, 1, 1));
    for (int32_t frame = 0; frame < 4; ++frame)
        Frame();
    // Four frames are 0.1 s of the 0.2 s. The curve 1 - (1 - t) cubed gives 1 - 0.125 = 0.875 at t
    // = 0.5, so most of the cover comes early.
    EXPECT_NEAR(fader->get_CoverAmount(), 1.0f - 0.125f, 1e-4f) << "t is a half after 0.1 s";
    EXPECT_TRUE(fader->Reveal(0.0f)) << "a reveal interrupts a cover";
    // A jump cancels the fade at once.
    fader->SetShown(true);
    EXPECT_FALSE(fader->get_IsFading());
    EXPECT_EQ(fader->get_CoverAmount(), 1.0f);
    EXPECT_TRUE(raycaster->get_enabled());
    // Twenty frames are 0.5 s, longer than a whole reveal with its three waiting frames (0.375 s).
    // A reveal that had survived the jump would have uncovered the screen by now.
    for (int32_t frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(fader->get_CoverAmount(), 1.0f) << "the cancelled reveal never ran on";
    OrvanEngine::Object::DestroyImmediate(go);
}

// Switching the curtain's object off stops its routines; the fade cut short must not stay
// "fading", or the menu manager waits on it and refuses every open after.
TEST_F(WindowWorld, ACurtainSwitchedOffMidFadeEndsWhereTheFadeWasGoingAndIsNotLeftFading)
{
    struct Case
    {
        const char* name;
        bool cover;
        int32_t frames;
        bool endsShown;
    };
    // A reveal waits three frames first, so one frame lies inside the wait and six lie three steps
    // into the fade. In each row the curtain must end where its fade was heading, however little
    // of it had run.
    const Case cases[] = {
        {"a reveal still in its three covered frames", false, 1, false},
        {"a reveal under way", false, 6, false},
        {"a cover under way", true, 3, true},
    };
    for (const Case& c : cases)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Curtain");
        go->AddComponent<OrvanEngine::RectTransform>();
        go->AddComponent<OrvanEngine::Canvas>();
        Ref<OrvanEngine::UI::GraphicRaycaster> raycaster = go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
        Ref<OrvanEngine::GameObject> sheet = OrvanEngine::New<OrvanEngine::GameObject>("Sheet");
        sheet->get_transform()->SetParent(go->get_transform());
        sheet->AddComponent<OrvanEngine::RectTransform>();
        Ref<OrvanEngine::UI::Image> image = sheet->AddComponent<OrvanEngine::UI::Image>();
        go->SetActive(false);
        Ref<MaterialFader> fader = go->AddComponent<MaterialFader>();
        fader->Curtain = image;
        go->SetActive(true);
        // The curtain wakes covering and refuses a cover while shown, so it is hidden first in the
        // row that tests a cover.
        if (c.cover)
            fader->SetShown(false);
        ASSERT_TRUE(c.cover ? fader->Cover(0.0f) : fader->Reveal(0.0f)) << c.name;
        for (int32_t frame = 0; frame < c.frames; ++frame)
            Frame();
        ASSERT_TRUE(fader->get_IsFading()) << c.name;

        go->SetActive(false);
        EXPECT_FALSE(fader->get_IsFading()) << c.name;
        EXPECT_EQ(fader->get_IsShown(), c.endsShown) << c.name;
        EXPECT_EQ(fader->get_CoverAmount(), c.endsShown ? 1.0f : 0.0f) << c.name;
        EXPECT_EQ(raycaster->get_enabled(), c.endsShown) << c.name;

        // Back on, it stays settled and takes the fade the other way.
        go->SetActive(true);
        // Five frames after coming back show that the old fade does not resume. Accepting the
        // opposite fade below then proves that no state of the old one is left in its way.
        for (int32_t frame = 0; frame < 5; ++frame)
            Frame();
        EXPECT_FALSE(fader->get_IsFading()) << c.name;
        EXPECT_EQ(fader->get_CoverAmount(), c.endsShown ? 1.0f : 0.0f) << c.name;
        EXPECT_TRUE(c.endsShown ? fader->Reveal(0.0f) : fader->Cover(0.0f)) << c.name;
        for (int32_t frame = 0; frame < 40 && fader->get_IsFading(); ++frame)
            Frame();
        EXPECT_FALSE(fader->get_IsFading()) << c.name;
        OrvanEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(WindowWorld, TheCanvasFaderEndsAtItsTargetAndRunsAtTimeScaleZero)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Faded");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<OrvanEngine::CanvasGroup> group = go->AddComponent<OrvanEngine::CanvasGroup>();
    Ref<OrvanEngine::UI::Image> blocker = go->AddComponent<OrvanEngine::UI::Image>();
    Ref<CanvasFader> fader = go->AddComponent<CanvasFader>();
    // The fader found the canvas group on its own object; the case never sets Group.
    EXPECT_EQ(fader->Group, group);
    group->set_alpha(0.0f);
    // The image stands for what blocks touches. The fader switches it along with the alpha: on for
    // any alpha above 0, off at 0.
    blocker->set_enabled(false);
    EXPECT_FALSE(fader->FadeIn(0.0f, 0.0f)) << "ended within the call";
    EXPECT_EQ(group->get_alpha(), 1.0f);
    EXPECT_TRUE(blocker->get_enabled());
    EXPECT_FALSE(fader->get_IsFading());
    // Paused game: the fade still ends, by real frames.
    OrvanEngine::Time::set_timeScale(0.0f);
    fader->FadeOut(0.1f, 0.0f);
    int frames = 0;
    for (; frames < 20 && fader->get_IsFading(); ++frames)
        Frame();
    // The fade needs four frames of 0.025 s, and the fifth allows for the frame in which the
    // routine sees its end.
    EXPECT_LE(frames, 5) << "0.1 s of 0.025 s frames";
    EXPECT_EQ(group->get_alpha(), 0.0f);
    EXPECT_FALSE(blocker->get_enabled());
    EXPECT_TRUE(fader->get_IsHidden());
    // A delay keeps the alpha and the blocker; a half target keeps the blocker on.
    fader->FadeTo(0.5f, 0.05f, 0.05f);
    // The delay of 0.05 s is two frames, so after one of them nothing may have changed yet, the
    // blocker included.
    Frame();
    EXPECT_EQ(group->get_alpha(), 0.0f);
    EXPECT_FALSE(blocker->get_enabled());
    for (frames = 0; frames < 20 && fader->get_IsFading(); ++frames)
        Frame();
    EXPECT_EQ(group->get_alpha(), 0.5f);
    EXPECT_TRUE(blocker->get_enabled());
    // An inactive object: no fade, and the running one stops.
    fader->FadeIn(1.0f, 0.0f);
    Frame();
    // The fader stays at the alpha it had when its object was switched off and does not jump to
    // its target. MaterialFader above does the opposite and settles at the end of its fade.
    const float mid = group->get_alpha();
    go->SetActive(false);
    EXPECT_FALSE(fader->FadeOut(1.0f, 0.0f));
    EXPECT_FALSE(fader->get_IsFading());
    EXPECT_EQ(group->get_alpha(), mid);
}
TEST(UiLayoutHelpers, ClampAndCentredScrollPositionsWithTheirEdges)
{
    struct Case
    {
        float offset, content, viewport, expected;
    };
    // The result is 1 at the top and 0 at the bottom: 1 - (offset - viewport / 2) / (content -
    // viewport), held between 0 and 1. For an offset of 1000 that is 1 - 750 / 1500 = 0.5. When
    // content and viewport are both 500 the divisor would be 0, so that case has to be caught
    // first.
    const Case cases[] = {
        {100, 2000, 500, 1.0f},    // within half a viewport of the top
        {250, 2000, 500, 1.0f},
        {1000, 2000, 500, 0.5f},   // (1000 - 250) / 1500
        {1750, 2000, 500, 0.0f},   // content height - viewport / 2
        {1900, 2000, 500, 0.0f},
        {300, 400, 500, 1.0f},     // not taller than the viewport: the top, not a division by zero
        {300, 500, 500, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The vertical position comes first in the returned pair and the horizontal one second,
        // and the latter is 1 in every row.
        const auto [y, x] = UiSandboxBootstrap::CenteredScrollPosition(c.offset, c.content, c.viewport);
        EXPECT_FLOAT_EQ(y, c.expected) << c.offset << " " << c.content;
        EXPECT_EQ(x, 1.0f);
    }
}

TEST_F(WindowWorld, ARectKeptInsideItsParentMovesOnlyWhenOutsideTheMargins)
{
    Ref<OrvanEngine::GameObject> parentObject = OrvanEngine::New<OrvanEngine::GameObject>("Area");
    Ref<OrvanEngine::RectTransform> parent = parentObject->AddComponent<OrvanEngine::RectTransform>();
    parent->set_sizeDelta(OrvanEngine::Vector2(1000, 2000));
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Box");
    Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent, false);
    rect->set_sizeDelta(OrvanEngine::Vector2(200, 100));
    rect->set_anchoredPosition(OrvanEngine::Vector2(10, -20));
    UiSandboxBootstrap::ClampInsideParent(rect, parent, 50, 160);
    EXPECT_EQ(rect->get_anchoredPosition(), OrvanEngine::Vector2(10, -20));
    // Far outside on both axes. The parent reaches 500 sideways and 1000 up and down, and the box
    // 100 and 50. With margins of 50 and 160 this gives 500 - 50 - 100 = 350 for x and -(1000 -
    // 160 - 50) = -790 for y.
    rect->set_anchoredPosition(OrvanEngine::Vector2(900, -1900));
    UiSandboxBootstrap::ClampInsideParent(rect, parent, 50, 160);
    EXPECT_EQ(rect->get_anchoredPosition(), OrvanEngine::Vector2(350, -790));
    // Larger than the parent minus the margins: the lower bound.
    rect->set_sizeDelta(OrvanEngine::Vector2(1200, 100));
    UiSandboxBootstrap::ClampInsideParent(rect, parent, 50, 160);
    // At 1200 wide the limits cross: the lower one is 600 + 50 - 500 = 150 and the upper one -150.
    // The lower one wins, so the left edge stays at its margin and the right side hangs over.
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 600 + 50 - 500);
}

TEST_F(WindowWorld, TheFovAnimatorWaitsThreeFramesThenFollowsSmoothstepAtAnyTimeScale)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("SceneCamera");
    Ref<OrvanEngine::Camera> camera = go->AddComponent<OrvanEngine::Camera>();
    camera->set_fieldOfView(60.0f);
    Ref<CameraFovAnimator> fov = go->AddComponent<CameraFovAnimator>();
    EXPECT_FLOAT_EQ(fov->get_DefaultFov(), 60.0f);
    // The call is the first step: two more frames wait, the third sets the target.
    fov->AnimateTo(40.0f, 0.0f, 0.0f);
    // Even with no duration and no delay the change waits, so the camera keeps its 60 degrees
    // through these frames and the animator already counts as animating.
    for (int i = 0; i < 2; ++i)
    {
        Frame();
        EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 60.0f) << i;
        EXPECT_TRUE(fov->get_IsAnimating());
    }
    Frame();
    EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 40.0f);
    EXPECT_FALSE(fov->get_IsAnimating());
    // 0.2 s at 0.025 s frames, the game paused: exactly halfway at half time.
    OrvanEngine::Time::set_timeScale(0.0f);
    fov->AnimateTo(80.0f, 0.2f, 0.0f);
    // Changed after the call on purpose. The animation must start from 50, the value found after
    // the wait, and not from the 40 the camera had when AnimateTo() was called.
    camera->set_fieldOfView(50.0f);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 50.0f) << "the start is read after the wait";
    for (int i = 0; i < 4; ++i)
        Frame();
    // Four frames are half of the 0.2 s. Smoothstep is exactly 0.5 there, so the field of view is
    // 50 + 30 x 0.5 = 65.
    EXPECT_NEAR(camera->get_fieldOfView(), 65.0f, 1e-3f);
    fov->SetFov(30.0f);
    EXPECT_FALSE(fov->get_IsAnimating());
    // Ten frames are 0.25 s, more than the 0.1 s the cancelled animation had left, so any
    // remainder of it would have moved the camera off 30.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 30.0f) << "cancelled";
}
TEST_F(WindowWorld, APunchWithoutLoopPulsesOncePerPlayAndNeverOnAnInactiveObject)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Button");
    go->SetActive(false);
    Ref<ScalePunch> punch = go->AddComponent<ScalePunch>();
    // Set while the object is still inactive, so waking it does not start a punch of its own and
    // the pulse count belongs to Play() alone.
    punch->PlayOnAwake = false;
    punch->Loop = false;
    punch->Duration = 0.1f;
    punch->Pause = 0.05f;
    punch->Play();
    EXPECT_FALSE(punch->get_IsPlaying()) << "inactive: not even the wish";
    go->SetActive(true);
    punch->Play();
    float peak = 0.0f;
    // Forty frames are a whole second, enough for several rounds of 0.1 s and a 0.05 s pause. A
    // punch that looped, or one remembered from the call on the inactive object, would push the
    // pulse count above 1.
    for (int i = 0; i < 40; ++i)
    {
        Frame();
        peak = std::max(peak, go->get_transform()->get_localScale().x);
    }
    EXPECT_EQ(punch->get_Pulses(), 1);
    EXPECT_FALSE(punch->get_IsPlaying());
    EXPECT_NEAR(peak, 1.3f, 1e-4f);
    EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().x, 1.0f);
}

TEST_F(WindowWorld, APopInPopsHoldsFadesAndReportsOnceLeavingTheObjectToItsCaller)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Pop");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<OrvanEngine::UI::Image> image = go->AddComponent<OrvanEngine::UI::Image>();
    Ref<PopInFader> pop = go->AddComponent<PopInFader>();
    pop->PopDuration = 0.1f;
    pop->Hold = 0.0f;
    pop->Fade = 0.1f;
    int finished = 0;
    float lastAlpha = -1.0f;
    // Reads the image's alpha at the moment of the report. The starting value of -1 makes the
    // later check fail if the callback never came.
    pop->Finished = [&](PopInFader& f) {
        ++finished;
        lastAlpha = image->get_color().a;
        EXPECT_EQ(&f, pop.Get());
    };
    pop->Play();
    EXPECT_EQ(go->get_transform()->get_localScale().x, 0.0f);
    for (int i = 0; i < 40 && pop->get_IsPlaying(); ++i)
        Frame();
    EXPECT_EQ(finished, 1);
    EXPECT_GT(lastAlpha, 0.0f) << "the last alpha is the frame's before the end";
    EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().x, 1.0f);
    // The fader leaves the object active when it has finished. Hiding or destroying it is up to
    // whoever set Finished.
    EXPECT_TRUE(go->get_activeSelf());
}

// ---- the player's status bar ------------------------------------------------------------

struct StatusBarWorld : WindowWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<OrvanEngine::GameObject> root;
    Ref<PlayerStatusBar> bar;
    Ref<OrvanEngine::GameObject> menuOpen;
    Ref<OrvanEngine::UI::Button> listOn;

    // Creates a text under the bar's root, so root must exist before the first call.
    Ref<OrvanEngine::UI::Text> Label(const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(root->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }

    void SetUp() override
    {
        WindowWorld::SetUp();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // With these two values a level costs floor(10 x 1.5^level), the prices that the refresh
        // table is written against. The configuration has to be set first.
        Core::ServiceRegistry::get_Balance().ExponentialBase = 10;
        Core::ServiceRegistry::get_Balance().ExponentialGrowth = 1.5f;
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        // Made inactive so the references are there when it wakes.
        root = OrvanEngine::New<OrvanEngine::GameObject>("StatusBar");
        root->AddComponent<OrvanEngine::RectTransform>();
        root->SetActive(false);
        bar = root->AddComponent<PlayerStatusBar>();
        bar->levelText = Label("Level");
        bar->currencyText = Label("Currency");
        bar->hintText = Label("Hint");
        bar->secondCurrencyText = Label("Second");
        bar->thirdCurrencyText = Label("Third");
        // The pulse animates the level text's own transform. The bar gives that object a tween
        // sequencer on waking, which the pulse case looks up.
        bar->pulseTarget = bar->levelText;
        Ref<OrvanEngine::GameObject> fill = OrvanEngine::New<OrvanEngine::GameObject>("Fill");
        fill->AddComponent<OrvanEngine::RectTransform>();
        fill->get_transform()->SetParent(root->get_transform(), false);
        bar->levelFill = fill->AddComponent<OrvanEngine::UI::Image>();
        menuOpen = OrvanEngine::New<OrvanEngine::GameObject>("MenuOpen");
        menuOpen->AddComponent<OrvanEngine::RectTransform>();
        menuOpen->get_transform()->SetParent(root->get_transform(), false);
        // Off before the bar wakes, so finding it active afterwards shows that the bar itself
        // switched it on.
        menuOpen->SetActive(false);
        bar->menuOpenObject = menuOpen->get_transform();
        Ref<OrvanEngine::GameObject> button = OrvanEngine::New<OrvanEngine::GameObject>("ListOn");
        button->AddComponent<OrvanEngine::RectTransform>();
        button->get_transform()->SetParent(root->get_transform(), false);
        listOn = button->AddComponent<OrvanEngine::UI::Button>();
        bar->listOnButton = listOn;
        root->SetActive(true);
    }

    void TearDown() override
    {
        // Config and model are taken out here because the inherited TearDown clears only what
        // WindowWorld registered.
        ConfigProvider::Current().SetConfig(nullptr);
        ServiceRegistry::set_Game(nullptr);
        WindowWorld::TearDown();
    }

    static std::string Read(const Ref<OrvanEngine::UI::Text>& t) { return OrvanEngine::ToUTF8(t->get_text()); }
};

TEST_F(StatusBarWorld, TheRefreshWritesTheLevelItsProgressTheAmountsAndTheHintByTheLevelPrice)
{
    struct Case
    {
        int32_t level;
        double first, second, third, experience;
        const char* currency;
        const char* hint;
        float fill;
    };
    // Level 3 costs floor(10 x 1.5^3) = 33, level 1 floor(15) = 15.
    const Case table[] = {
        {3, 20, 45, 7, 11, "20 / 33", "Collect 0 more, 0 to go", 1.0f / 3.0f},
        // At the price exactly the hint says the level is ready.
        {3, 33, 0, 0, 40, "33 / 33", PlayerStatusBar::kHintReached, 1.0f},
        // Amounts are shown whole.
        {1, 14.9, 2.5, 0, 0, "14 / 15", "Collect 0 more, 0 to go", 0.0f},
    };
    for (const Case& c : table)
    {
        Player& p = *model->player;
        p.level = c.level;
        // The kinds are addressed by number: 0 is the amount shown against the price, 1 and 2 are
        // the two other amounts, and 3 drives the fill.
        p.SetCurrency(static_cast<CurrencyKind>(0), c.first);
        p.SetCurrency(static_cast<CurrencyKind>(1), c.second);
        p.SetCurrency(static_cast<CurrencyKind>(2), c.third);
        p.SetCurrency(static_cast<CurrencyKind>(3), c.experience);
        Frame();
        EXPECT_EQ(Read(bar->levelText), std::to_string(c.level)) << c.currency;
        EXPECT_EQ(Read(bar->currencyText), c.currency);
        EXPECT_EQ(Read(bar->hintText), c.hint) << c.currency;
        EXPECT_EQ(Read(bar->secondCurrencyText), std::to_string(static_cast<int>(c.second))) << c.currency;
        EXPECT_EQ(Read(bar->thirdCurrencyText), std::to_string(static_cast<int>(c.third))) << c.currency;
        // The fill is the experience divided by the level's price, held at 1: 11 / 33 gives a
        // third, and 40 / 33 gives a full bar.
        EXPECT_NEAR(bar->levelFill->get_fillAmount(), c.fill, 1e-5f) << c.currency;
    }
    // Icons flying to the bar hold the texts where they are.
    bar->get_IconTarget()->IconsInFlight = 2;
    // The player has the 99 at once, but the label keeps the last row's 2.5, shown as "2", while
    // icons are in flight. When the count is back at 0, the next frame writes the new amount.
    model->player->SetCurrency(static_cast<CurrencyKind>(1), 99);
    Frame();
    EXPECT_EQ(Read(bar->secondCurrencyText), "2");
    bar->get_IconTarget()->IconsInFlight = 0;
    Frame();
    EXPECT_EQ(Read(bar->secondCurrencyText), "99");
    // Without a level price (no configuration) the fill is empty, not a number that is none.
    Core::ServiceRegistry::get_Balance().ExponentialBase = 0;
    // The base of 0 makes every price 0. Dividing the experience by it would be 0 / 0, so the bar
    // has to treat this as an empty fill.
    Frame();
    EXPECT_EQ(bar->levelFill->get_fillAmount(), 0.0f);
    EXPECT_EQ(Read(bar->currencyText), "14 / 0");
}

TEST_F(StatusBarWorld, ItsButtonOpensTheListWithTheIntegerForItsContentAndItsPartFollowsTheFrontWindow)
{
    EXPECT_TRUE(menuOpen->get_activeSelf()) << "shown when the bar is enabled";
    Ref<ScrollListMenu> list = Window<ScrollListMenu>(20);
    Ref<FrameTestContent> content = Content(10);
    listOn->get_onClick()->Invoke();
    // A second press while the manager is busy does nothing of its own.
    ASSERT_TRUE(manager->get_IsBusy());
    // The manager is still opening the list, so this press must not queue a second opening. The
    // content's count of 1 below confirms it.
    listOn->get_onClick()->Invoke();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 20);
    EXPECT_EQ(content->opened, 1);
    ASSERT_TRUE(content->lastParameters);
    // The integer travels as a boxed object, and Unbox() gives a pointer to the value inside it.
    // The ASSERT above makes sure there is a box to open.
    EXPECT_EQ(*static_cast<int32_t*>(OrvanEngine::Unbox(content->lastParameters.Get())), 1);
    EXPECT_TRUE(menuOpen->get_activeSelf());
    manager->CloseMenu(true);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    EXPECT_FALSE(menuOpen->get_activeSelf()) << "no window in front";
}

TEST_F(StatusBarWorld, ASecondPulseWhileOneRunsIsIgnoredAndTheTargetEndsAtItsOwnSize)
{
    Ref<TweenSequencer> tweens = bar->pulseTarget->GetComponent<TweenSequencer>();
    ASSERT_TRUE(tweens) << "given at awake";
    const Ref<OrvanEngine::Transform> t = tweens->get_transform();
    bar->Pulse(tweens);
    EXPECT_TRUE(bar->get_IsPulsing());
    float largest = 0.0f;
    int frames = 0;
    for (; frames < 40 && bar->get_IsPulsing(); ++frames)
    {
        // The second pulse is asked for in the middle of the first. Were it accepted, it would
        // queue further tweens and start them from a size already enlarged, and the text might not
        // return to 1.
        if (frames == 2)
            bar->Pulse(tweens);
        Frame();
        largest = std::max(largest, t->get_localScale().x);
        // A pulse consists of two tweens, out and back, so an id above 2 would mean that the
        // second request was queued as well.
        EXPECT_LE(tweens->GetCurrentId(), 2) << "no third tween queued";
    }
    EXPECT_FALSE(bar->get_IsPulsing());
    EXPECT_NEAR(largest, PlayerStatusBar::kPulseScale, 1e-3f);
    EXPECT_FLOAT_EQ(t->get_localScale().x, 1.0f);
    // 0.2 s at 0.025 s a frame, and the frame that sees the sequencer stop.
    EXPECT_LE(frames, 10);
    // Once it ended another pulse runs.
    bar->Pulse(tweens);
    EXPECT_TRUE(bar->get_IsPulsing());
}

TEST_F(WindowWorld, ALocalizedLabelWaitsForTheFirstLanguageAndAnEmptyKeyNeverWrites)
{
    auto events = std::make_shared<CoreEventHub>();
    // The event hub and the localizer are registered before the labels are made, because a label
    // starts listening when its object is enabled. An unknown language stands for the time before
    // any table is loaded.
    Core::ServiceRegistry::set_Events(events);
    auto localizer = std::make_shared<TextLocalizer>();
    Core::ServiceRegistry::set_Localizer(localizer);
    localizer->set_Language(OrvanEngine::SystemLanguage::Unknown);
    // Wires the label while its object is off and switches it on last, so the first enabling
    // already sees its text and key.
    auto make = [](const char* key) {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Label");
        go->AddComponent<OrvanEngine::RectTransform>();
        go->SetActive(false);
        Ref<OrvanEngine::UI::Text> text = go->AddComponent<OrvanEngine::UI::Text>();
        text->set_text(OrvanEngine::String::New("before"));
        Ref<LocalizedLabel> label = go->AddComponent<LocalizedLabel>();
        label->Label = text;
        label->Key = OrvanEngine::String::New(key);
        go->SetActive(true);
        return text;
    };
    const Ref<OrvanEngine::UI::Text> keyed = make("statusbar.level");
    const Ref<OrvanEngine::UI::Text> empty = make("");
    // No table yet: both keep their text.
    EXPECT_EQ(OrvanEngine::ToUTF8(keyed->get_text()), "before");
    // Raised by hand on the hub. The label with a key takes its text from the table now, while the
    // one with an empty key keeps what it had, so a designer's fixed text is not wiped out.
    events->RaiseLanguageChanged(OrvanEngine::SystemLanguage::English);
    EXPECT_EQ(OrvanEngine::ToUTF8(keyed->get_text()), LocalizedText::Get("statusbar.level"));
    EXPECT_NE(OrvanEngine::ToUTF8(keyed->get_text()), "before");
    EXPECT_EQ(OrvanEngine::ToUTF8(empty->get_text()), "before");
    // Disabled, it hears no more.
    keyed->get_gameObject()->SetActive(false);
    keyed->set_text(OrvanEngine::String::New("off"));
    events->RaiseLanguageChanged(OrvanEngine::SystemLanguage::Turkish);
    EXPECT_EQ(OrvanEngine::ToUTF8(keyed->get_text()), "off");
    // TearDown clears the UI and game registries but not these two core entries, so the case
    // removes them itself.
    Core::ServiceRegistry::set_Localizer(nullptr);
    Core::ServiceRegistry::set_Events(nullptr);
}

TEST_F(WindowWorld, AButtonsClickSoundPlaysOnceAClickThroughAnyEnablingAndTheAlternateItsOwn)
{
    struct Case
    {
        bool alternate;
        const char* sound;
    };
    for (const Case& c : {Case{false, "sound 39"}, Case{true, "sound 38"}})
    {
        sounds->played.clear();
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Button");
        go->AddComponent<OrvanEngine::RectTransform>();
        go->SetActive(false);
        Ref<OrvanEngine::UI::Button> button = go->AddComponent<OrvanEngine::UI::Button>();
        Ref<ButtonClickSound> click = go->AddComponent<ButtonClickSound>();
        click->Alternate = c.alternate;
        go->SetActive(true);
        EXPECT_EQ(click->get_Button(), button);
        button->get_onClick()->Invoke();
        // Off and on again, and enabled twice over: still one sound a click.
        click->set_enabled(false);
        // This click comes while the component is disabled and must be silent. Three clicks are
        // made in all, and two sounds are expected.
        button->get_onClick()->Invoke();
        click->set_enabled(true);
        // Calling OnEnable() on an enabled component must not subscribe it a second time, or the
        // next click would play the sound twice.
        click->OnEnable();
        button->get_onClick()->Invoke();
        EXPECT_EQ(sounds->played, (std::vector<std::string>{c.sound, c.sound})) << c.sound;
    }
    // Without a button on its object it listens to nothing and breaks nothing.
    Ref<OrvanEngine::GameObject> bare = OrvanEngine::New<OrvanEngine::GameObject>("Bare");
    EXPECT_FALSE(bare->AddComponent<ButtonClickSound>()->get_Button());
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
struct FlashWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<OrvanEngine::UI::Image> image;
    Ref<GraphicFlash> flash;
    int32_t completed = 0;
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        TestDevice::UnscaledDeltaTime() = 0.1f;
        go = OrvanEngine::New<OrvanEngine::GameObject>("Flash");
        go->AddComponent<OrvanEngine::RectTransform>();
        image = go->AddComponent<OrvanEngine::UI::Image>();
        image->set_enabled(false);
        flash = go->AddComponent<GraphicFlash>();
        flash->Red = 1.0f, flash->Green = 0.5f, flash->Blue = 0.25f, flash->PeakAlpha = 0.8f;
        // The completion count is the only sign that a flash ran to its end: a flash that was
        // replaced or disabled also stops flashing but does not report.
        flash->set_Completed([this](GraphicFlash&) { ++completed; });
        go->SetActive(false);
    }
    void TearDown() override
    {
        // The references are dropped before their object is destroyed, so none of them points at a
        // dead component while the base world shuts down.
        flash = nullptr;
        image = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
    // The alpha shown at the flash's start and after each frame, until it ends (at most 30 frames).
    std::vector<float> Alphas()
    {
        // The first entry is read before a frame has run, so the list is one longer than the
        // number of frames. A disabled image is recorded as -1, which tells hidden apart from
        // shown with an alpha of 0.
        std::vector<float> alphas{image->get_color().a};
        for (int32_t frame = 0; frame < 30 && flash->get_IsFlashing(); ++frame)
        {
            Frame();
            alphas.push_back(image->get_enabled() ? image->get_color().a : -1.0f);
        }
        return alphas;
    }
};
} // namespace

TEST_F(FlashWorld, AFlashFadesInAndOutOnceOverItsHalvesThenHidesAndTellsItsOwner)
{
    struct Case
    {
        float duration;
        std::vector<float> alphas;
    };
    // 0.1 s frames, linear both ways: 0.4 s passes 0, 0.4 up, the peak on the fade-out's first frame, then down;
    // a duration of 0 (or no number) passes each half in one frame, each at its end. -1: hidden.
    for (const Case& c : {Case{0.4f, {0.0f, 0.4f, 0.8f, 0.4f, -1.0f}}, Case{0.0f, {0.8f, 0.0f, -1.0f}},
                          Case{std::numeric_limits<float>::quiet_NaN(), {0.8f, 0.0f, -1.0f}}})
    {
        completed = 0;
        // A duration of 0.4 s gives two frames to each half. The alpha goes 0, 0.4, then the peak
        // of 0.8 as the fade-out begins, then 0.4, and the frame after that hides the image.
        flash->Flash(0, 0, c.duration, 0.0f);
        // Shown in the frame it starts, its object made active, in the flash's colour.
        ASSERT_TRUE(go->get_activeSelf()) << c.duration;
        EXPECT_TRUE(image->get_enabled()) << c.duration;
        // The colour must be right within the call itself, before a frame has passed, so the
        // object does not appear for one frame in its old colour.
        EXPECT_EQ(image->get_color(), OrvanEngine::Color(1.0f, 0.5f, 0.25f, c.alphas[0])) << c.duration;
        const std::vector<float> alphas = Alphas();
        ASSERT_EQ(alphas.size(), c.alphas.size()) << c.duration;
        for (size_t i = 0; i < alphas.size(); ++i)
            EXPECT_NEAR(alphas[i], c.alphas[i], 1e-4f) << c.duration << " frame " << i;
        EXPECT_EQ(completed, 1) << c.duration;
        EXPECT_FALSE(flash->get_IsFlashing());
    }
    // A second flash stops the first, which never completes; disabling stops the second and hides it.
    completed = 0;
    flash->Flash(0, 0, 1.0f, 0.0f);
    Frame();
    flash->Flash(0, 0, 1.0f, 0.0f);
    Frame();
    flash->set_enabled(false);
    // Disabling ends the running flash and hides the image without reporting completion, so an
    // owner waiting on the callback is not told of a flash that was cut short.
    EXPECT_FALSE(flash->get_IsFlashing());
    EXPECT_FALSE(image->get_enabled());
    EXPECT_EQ(completed, 0);
    // Three flashes from the table and two since then. Every start is counted, whether or not the
    // flash completed.
    EXPECT_EQ(flash->get_FlashCount(), 5);
}
} // namespace Game::test

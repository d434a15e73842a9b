// The dropdown: the value and caption, opening the list from its template (items,
// stacking, flipping, sorting), choosing and cancelling, the template errors and the
// default dropdown's tree.
#include <gtest/gtest.h>

#include <functional>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/DefaultControls.h"
#include "UILibrary/Controls/Dropdown.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/EventSystem/ExecuteEvents.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
using Heard = std::vector<int32_t>;

// Stands in for a text component: AsText finds it through IText, so Caption and the item label
// checks can read back what the dropdown wrote. Just the text and the alignment are stored; the
// font is null and the other setters drop their values.
class DropText : public TestGraphic, public IText
{
public:
    // Starts as an empty string object, not null, so the text can be converted before anything has
    // been written to it.
    Ref<String> text = String::New("");
    TextAnchor alignment = TextAnchor::UpperLeft;
    Ref<String> get_text() const override { return text; }
    void set_text(const Ref<String>& value) override { text = value; }
    Ref<Font> get_font() const override { return nullptr; }
    void set_font(const Ref<Font>&) override {}
    // Stays 14 whatever set_fontSize was given, so a test here cannot check font sizes.
    int32_t get_fontSize() const override { return 14; }
    void set_fontSize(int32_t) override {}
    TextAnchor get_alignment() const override { return alignment; }
    void set_alignment(TextAnchor value) override { alignment = value; }
    bool get_supportRichText() const override { return true; }
    void set_supportRichText(bool) override {}
    void AssignDefaultFont() override {}
};

// Builds the dropdown's tree from recording graphics instead of drawn ones: images become
// TestGraphic, whose sprite and colour the tests read directly, and texts become DropText.
struct DropFactory : IGraphicFactory
{
    static void EnsureRect(const Ref<GameObject>& go)
    {
        // Adds the rectangle only where it is missing, as the object may already have one from the
        // code that builds the tree.
        if (go->GetComponent<RectTransform>() == nullptr)
            go->AddComponent<RectTransform>();
    }
    Ref<Component> AddImage(const Ref<GameObject>& go) override
    {
        EnsureRect(go);
        return go->AddComponent<TestGraphic>();
    }
    Ref<Component> AddText(const Ref<GameObject>& go) override
    {
        EnsureRect(go);
        return go->AddComponent<DropText>();
    }
    // Raw images are plain TestGraphics here, so a test cannot tell them from images.
    Ref<Component> AddRawImage(const Ref<GameObject>& go) override { return AddImage(go); }
    // Adds no component and answers null, so the trees built through this factory carry no mask.
    Ref<Component> AddMask(const Ref<GameObject>&, bool) override { return nullptr; }
};

// The name of the object that carries the component, in UTF-8 so that it compares with plain
// literals.
std::string NameOf(const Ref<Component>& c) { return ToUTF8(c->get_gameObject()->get_name()); }

// Gives each test an event system, a canvas and the recording factory. Events are sent straight to
// the objects, without positions or raycasts; what covers what is checked through the sorting
// values alone.
struct Dropdowns : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        // DropText has to be registered with the script side before AddText asks for it through
        // AddComponent.
        RegisterScriptImage("OrvanUITests.dll").Class<DropText>("UITest", "DropText").Base<TestGraphic>();
        // Remembered before the replacement goes in; TearDown needs it to undo the installation.
        previous = &GraphicFactory();
        InstallGraphicFactory(&factory);
        MakeEventSystem();
        MakeCanvas();
        // A dropdown opens only with a canvas above it, so the plain canvas object gets the
        // component before a test calls Show.
        rootCanvas = canvas->AddComponent<Canvas>();
        Frame();
    }
    void TearDown() override
    {
        // The installed factory is a member of this fixture, which googletest deletes after
        // TearDown: left installed, its pointer would dangle in the next test.
        InstallGraphicFactory(previous);
        UIWorld::TearDown();
    }
    // A default dropdown at (x, y) in the canvas with the options A, B and C.
    Ref<Dropdown> Make(float x, float y)
    {
        Ref<GameObject> go = DefaultControls::CreateDropdown({});
        DefaultControls::SetParentAndAlign(go, canvas);
        Ref<RectTransform> rt = go->GetComponent<RectTransform>();
        // With both anchors and the pivot at (0, 0), sizeDelta is the size itself and
        // anchoredPosition is the lower left corner. Make(100, 500) thus covers x 100 to 260 and y
        // 500 to 530.
        rt->set_anchorMin(Vector2(0, 0));
        rt->set_anchorMax(Vector2(0, 0));
        rt->set_pivot(Vector2(0, 0));
        rt->set_sizeDelta(Vector2(160, 30));
        rt->set_anchoredPosition(Vector2(x, y));
        Ref<Dropdown> d = go->GetComponent<Dropdown>();
        // A default dropdown already has three options; without the clearing, A, B and C would
        // follow them at 3 to 5.
        d->ClearOptions();
        d->AddOptions(std::vector<Ref<String>>{String::New("A"), String::New("B"), String::New("C")});
        // Added after the options are set, so the preparation leaves nothing in heard. The
        // listener holds the fixture's this, and all dropdowns of a test write to the same list.
        d->get_onValueChanged()->AddListener(ScriptAction<int32_t>([this](int32_t v) { heard.push_back(v); }));
        return d;
    }
    static std::string Caption(const Ref<Dropdown>& d) { return ToUTF8(AsText(d->get_captionText())->get_text()); }
    static Ref<PointerEventData> Click(PointerEventData::InputButton button)
    {
        // The event belongs to the current event system, so this needs SetUp to have made one.
        Ref<PointerEventData> e = New<PointerEventData>(EventSystem::get_current());
        e->button = button;
        return e;
    }
    static void ClickOn(const Ref<GameObject>& go)
    {
        // The click goes to the given object whatever lies over it on the screen, so a test has to
        // pick the blocker or the item itself.
        ExecuteEvents::ExecuteHierarchy(go, Click(PointerEventData::InputButton::Left), ExecuteEvents::pointerClickHandler());
    }
    // Past the fade-out and the delayed teardown.
    static void WaitOutTheFade()
    {
        // Eight frames are enough for the 0.15 s fade, as the fading test shows; twelve leave room
        // for the teardown after it.
        for (int i = 0; i < 12; ++i)
            Frame();
    }

    // Has to live as long as it is installed, which is from SetUp to TearDown.
    DropFactory factory;
    IGraphicFactory* previous = nullptr;
    Ref<Canvas> rootCanvas;
    // The values fired so far, in order. Tests that prepare a value with set_value clear it before
    // the step they check.
    Heard heard;
};

TEST_F(Dropdowns, TheValueIsClampedAndFiresOnlyOnAChange)
{
    Ref<Dropdown> d = Make(100, 500);
    EXPECT_EQ(Caption(d), "A");
    // Three options allow the values 0 to 2, so 7 becomes 2, and the listener hears the clamped 2,
    // not the 7.
    d->set_value(7);
    EXPECT_EQ(d->get_value(), 2);
    EXPECT_EQ(heard, (Heard{2}));
    EXPECT_EQ(Caption(d), "C");
    d->set_value(2);
    EXPECT_EQ(heard, (Heard{2})) << "the same value fires nothing";

    // The value is not tied to the options at all times: here it is still 2 with nothing to point
    // at, and only the caption shows that the list is empty.
    d->ClearOptions();
    EXPECT_EQ(d->get_value(), 2) << "clearing keeps the value";
    EXPECT_EQ(Caption(d), "");
    // With no options there is no valid index to clamp to, so the call is dropped: neither the
    // value nor heard changes.
    d->set_value(0);
    EXPECT_EQ(d->get_value(), 2) << "without options nothing changes";
    EXPECT_EQ(heard, (Heard{2}));

    // An option with an image and no text: an empty caption, the caption image shows it;
    // one without an image turns the caption image off.
    Ref<GameObject> imageGo = Element("CaptionImage", d->get_gameObject(), 0, 0, 10, 10);
    Ref<TestGraphic> captionImage = imageGo->AddComponent<TestGraphic>();
    d->set_captionImage(captionImage);
    const Ref<Sprite> sprite = scripttest::MakeTestSprite({});
    // The list is empty at this point, so the sprite option gets index 0, and "plain", appended by
    // the next call, gets index 1.
    d->AddOptions(std::vector<Ref<Sprite>>{sprite});
    d->AddOptions(std::vector<Ref<String>>{String::New("plain")});
    d->set_value(0);
    EXPECT_EQ(Caption(d), "");
    EXPECT_TRUE(captionImage->sprite == sprite);
    EXPECT_TRUE(captionImage->get_enabled());
    d->set_value(1);
    EXPECT_EQ(Caption(d), "plain");
    EXPECT_FALSE(captionImage->get_enabled());
}

TEST_F(Dropdowns, OpeningListsTheOptionsTopToBottomWithTheChosenOneOn)
{
    Ref<Dropdown> d = Make(100, 500);
    d->set_value(1);
    // set_value(1) has just put a 1 in here; without the clearing, the check that opening chooses
    // nothing would fail.
    heard.clear();
    d->OnPointerClick(Click(PointerEventData::InputButton::Right));  // any button opens it
    ASSERT_TRUE(d->get_dropdownList() != nullptr);
    ASSERT_TRUE(d->get_blocker() != nullptr);
    const auto& items = d->get_items();
    ASSERT_EQ(items.size(), 3u);
    // An item's name is made of its index and its option's text, which also shows that the items
    // follow the order of the options.
    EXPECT_EQ(NameOf(items[0]), "Item 0: A");
    EXPECT_EQ(NameOf(items[1]), "Item 1: B");
    EXPECT_EQ(NameOf(items[2]), "Item 2: C");
    EXPECT_FALSE(items[0]->get_toggle()->get_isOn());
    EXPECT_TRUE(items[1]->get_toggle()->get_isOn());
    // The selection starts on the item of the current value, so keyboard movement goes on from the
    // choice and not from the top.
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == items[1]->get_gameObject());
    EXPECT_EQ(ToUTF8(AsText(items[2]->get_text())->get_text()), "C");
    EXPECT_TRUE(heard.empty()) << "opening chooses nothing";

    // The item is 20 high in a content that starts 28 high with the item in its middle:
    // 4 above and below, so the content grows to 68 and the list shrinks to it.
    const Ref<RectTransform> list = d->get_dropdownList()->GetComponent<RectTransform>();
    // Three items of 20 and the two margins of 4 make 60 + 8 = 68.
    EXPECT_FLOAT_EQ(list->get_rect().height, 68.0f);
    // Measured from the content's bottom to the item's middle: the margin of 4, the two items
    // below it (40) and half its own height (10) give 54. Each later item is 20 lower: 34, then
    // 14.
    EXPECT_FLOAT_EQ(items[0]->get_rectTransform()->get_anchoredPosition().y, 54.0f);
    EXPECT_FLOAT_EQ(items[1]->get_rectTransform()->get_anchoredPosition().y, 34.0f);
    EXPECT_FLOAT_EQ(items[2]->get_rectTransform()->get_anchoredPosition().y, 14.0f);
    // The list's top reaches 2 into the control, at 502, so its bottom is at 502 - 68 = 434, well
    // inside the canvas.
    EXPECT_EQ(list->get_anchorMin().y, 0.0f) << "fits below the control: opens where the template is";

    // Explicit navigation down the list.
    EXPECT_EQ(items[0]->get_toggle()->get_navigation().get_mode(), Navigation::Mode::Explicit);
    // The middle item is the target from both sides: down from the first and up from the last.
    EXPECT_TRUE(items[0]->get_toggle()->get_navigation().get_selectOnDown() == items[1]->get_toggle());
    EXPECT_TRUE(items[2]->get_toggle()->get_navigation().get_selectOnUp() == items[1]->get_toggle());

    // Above everything, with the blocker just below on the same layer, covering the canvas.
    const Ref<Canvas> listCanvas = d->get_dropdownList()->GetComponent<Canvas>();
    const Ref<Canvas> blockerCanvas = d->get_blocker()->GetComponent<Canvas>();
    // The list's canvas is nested in the root canvas, so its own sorting order counts only with
    // the override on.
    EXPECT_TRUE(listCanvas->get_overrideSorting());
    EXPECT_EQ(listCanvas->get_sortingOrder(), 30000);
    EXPECT_EQ(blockerCanvas->get_sortingOrder(), 29999);
    // An order of 29999 lies just below 30000 only within one sorting layer, so both canvases have
    // to share it.
    EXPECT_EQ(blockerCanvas->get_sortingLayerID(), listCanvas->get_sortingLayerID());
    EXPECT_TRUE(d->get_blocker()->get_transform()->get_parent() == canvas->get_transform());
    // Anchored up to the canvas's far corner, the blocker follows the canvas's size and not the
    // dropdown's.
    EXPECT_EQ(d->get_blocker()->GetComponent<RectTransform>()->get_anchorMax(), Vector2(1, 1));
    // Fully transparent: the user sees no blocker, yet it has a graphic for a tap to hit.
    EXPECT_EQ(d->get_blocker()->GetComponent<TestGraphic>()->color, Color(0, 0, 0, 0));
    EXPECT_FALSE(d->get_template()->get_gameObject()->get_activeSelf()) << "the template stays inactive";
}

TEST_F(Dropdowns, ChoosingAnItemSetsTheValueOnceAndClosesTheList)
{
    Ref<Dropdown> d = Make(100, 500);
    d->set_value(1);
    heard.clear();
    d->Show();
    ClickOn(d->get_items()[2]->get_gameObject());
    EXPECT_EQ(d->get_value(), 2);
    EXPECT_EQ(heard, (Heard{2}));
    EXPECT_TRUE(d->get_blocker() == nullptr) << "the blocker goes at once";
    // The selected item is about to be destroyed with the list, so the selection goes back to the
    // dropdown.
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == d->get_gameObject());
    // Kept apart from the dropdown's own reference, which is cleared at the teardown: a Ref to a
    // destroyed object tests false, and that is how the object's end is seen below.
    const Ref<GameObject> list = d->get_dropdownList();
    ASSERT_TRUE(list != nullptr) << "the list stays while it fades";

    // Within the fade, opening again does nothing.
    d->Show();
    // Show leaves a list that still exists alone, even a fading one; a second list beside it would
    // be lost to the dropdown.
    EXPECT_TRUE(d->get_dropdownList() == list);
    WaitOutTheFade();
    EXPECT_TRUE(d->get_dropdownList() == nullptr);
    EXPECT_FALSE(list) << "the list object is destroyed";

    // The chosen item again: nothing fires, the list still closes.
    d->Show();
    ASSERT_TRUE(d->get_dropdownList() != nullptr);
    // The value is already 2, so heard keeps its single entry from the first choice.
    ClickOn(d->get_items()[2]->get_gameObject());
    EXPECT_EQ(heard, (Heard{2}));
    EXPECT_TRUE(d->get_blocker() == nullptr);
    // A click on a toggle that is on would turn it off; the dropdown keeps it on. The items can
    // still be read because the list is only fading.
    EXPECT_TRUE(d->get_items()[2]->get_toggle()->get_isOn()) << "the list never shows no choice";
}

TEST_F(Dropdowns, TheListFadesInAndOutAndHoverSelectsAnItem)
{
    Ref<Dropdown> d = Make(100, 500);
    d->Show();
    const Ref<CanvasGroup> group = d->get_dropdownList()->GetComponent<CanvasGroup>();
    ASSERT_TRUE(group);
    // Read before any frame has passed, so the fade must take effect within Show itself, or the
    // list would flash up at full strength.
    EXPECT_LT(group->get_alpha(), 1.0f) << "fading in";
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_FLOAT_EQ(group->get_alpha(), 1.0f) << "in after 0.15 s";

    const Ref<GameObject> item = d->get_items()[2]->get_gameObject();
    ExecuteEvents::Execute(item, Click(PointerEventData::InputButton::Left), ExecuteEvents::pointerEnterHandler());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == item) << "hover and keyboard selection agree";

    d->Hide();
    Frame();
    // After one frame the alpha lies strictly between the ends: the fade has begun, and it did not
    // jump to zero.
    EXPECT_GT(group->get_alpha(), 0.0f);
    EXPECT_LT(group->get_alpha(), 1.0f) << "fading out";
}

// Hidden while inactive, no delayed teardown can run: the list goes at once, so that it
// does not keep the dropdown from opening ever again.
TEST_F(Dropdowns, AListHiddenWhileTheDropdownIsInactiveGoesAtOnce)
{
    Ref<Dropdown> d = Make(100, 500);
    d->Show();
    const Ref<GameObject> list = d->get_dropdownList();
    // The order matters: the dropdown is already inactive when Hide is called, unlike in the
    // second half of this test.
    d->get_gameObject()->SetActive(false);
    d->Hide();
    EXPECT_TRUE(d->get_blocker() == nullptr);
    EXPECT_TRUE(d->get_dropdownList() == nullptr);
    EXPECT_TRUE(d->get_items().empty());
    // The checks above read the dropdown's own references, which are cleared at once; the list
    // object itself is looked at after a frame, when a deferred destruction has been carried out.
    Frame();
    EXPECT_FALSE(list);
    d->get_gameObject()->SetActive(true);
    d->Show();
    EXPECT_TRUE(d->get_dropdownList() != nullptr) << "it opens again";
    EXPECT_TRUE(d->get_blocker() != nullptr);

    // Deactivated while the hidden list fades: the stopped teardown happens then.
    d->Hide();
    // Here the teardown was already waiting when the dropdown went inactive, so the deactivation
    // has to finish it; a list left behind would make the next Show do nothing.
    d->get_gameObject()->SetActive(false);
    EXPECT_TRUE(d->get_dropdownList() == nullptr);
    d->get_gameObject()->SetActive(true);
    d->Show();
    EXPECT_TRUE(d->get_dropdownList() != nullptr);
}

// The blocker hangs on the canvas, not below the dropdown: it must go with the dropdown,
// or it would take every later tap on the canvas.
TEST_F(Dropdowns, ADropdownDestroyedWhileOpenTakesItsBlockerAndListWithIt)
{
    struct Case
    {
        const char* what;
        bool wholeObject;
    };
    for (const Case c : {Case{"its game object destroyed", true}, Case{"the component alone destroyed", false}})
    {
        SCOPED_TRACE(c.what);
        Ref<Dropdown> d = Make(100, 500);
        d->Show();
        // Both are fetched while the dropdown lives, as it cannot be asked for them once it is
        // destroyed.
        const Ref<GameObject> blocker = d->get_blocker();
        const Ref<GameObject> list = d->get_dropdownList();
        ASSERT_TRUE(blocker && list);
        // Needed for the second case, in which the object outlives its component and is removed at
        // the end of the round.
        const Ref<GameObject> go = d->get_gameObject();
        if (c.wholeObject)
            Object::Destroy(go);
        else
            Object::Destroy(d);
        // Destroy takes effect later in the frame, so the results can be read only after one has
        // run.
        Frame();
        EXPECT_FALSE(blocker) << "the blocker is gone";
        EXPECT_FALSE(list) << "and so is the list";
        if (go)
            Object::DestroyImmediate(go);
    }

    // Deactivated while open, the dropdown keeps its list, and the blocker still closes it.
    Ref<Dropdown> d = Make(100, 500);
    d->Show();
    const Ref<GameObject> blocker = d->get_blocker();
    // Unlike a destroyed dropdown, an inactive one leaves the blocker in place. The blocker hangs
    // on the canvas, so it stays active and can still take the click.
    d->get_gameObject()->SetActive(false);
    ASSERT_TRUE(blocker);
    ClickOn(blocker);
    Frame();
    EXPECT_FALSE(blocker);
    EXPECT_TRUE(d->get_dropdownList() == nullptr);
}

// Choosing the chosen item hides twice in one click, and a cancel may come during the
// fade: the list opened after the teardown must outlive every earlier hiding.
TEST_F(Dropdowns, HidingAgainDuringTheFadeSparesAListOpenedAfterTheTeardown)
{
    Ref<Dropdown> d = Make(100, 500);
    d->Show();
    ClickOn(d->get_items()[0]->get_gameObject());  // the chosen one
    // A new dropdown has the value 0, so choosing item 0 changes nothing and fires nothing.
    EXPECT_TRUE(heard.empty());
    for (int i = 0; i < 4; ++i)
        Frame();
    // Hides a second time while the first teardown is still waiting. A second teardown queued here
    // would come due after the first one.
    ExecuteEvents::Execute(d->get_gameObject(), eventSystem->get_baseEventDataCache(), ExecuteEvents::cancelHandler());
    // Stops at the first frame without a list, so that the new one opens before a late teardown
    // could run; a fixed wait would let that pass unseen. The limit of 20 makes a list that never
    // goes fail the test instead of hanging it.
    for (int i = 0; i < 20 && d->get_dropdownList() != nullptr; ++i)
        Frame();
    ASSERT_TRUE(d->get_dropdownList() == nullptr) << "the first teardown ran";

    d->Show();
    const Ref<GameObject> list = d->get_dropdownList();
    const Ref<GameObject> blocker = d->get_blocker();
    ASSERT_TRUE(list && blocker);
    // Long enough for a teardown left over from either hiding to strike the new list.
    WaitOutTheFade();
    EXPECT_TRUE(list) << "no later teardown takes the new list";
    EXPECT_TRUE(d->get_dropdownList() == list);
    EXPECT_TRUE(blocker);

    // It still closes as usual.
    ClickOn(blocker);
    WaitOutTheFade();
    EXPECT_FALSE(list);
    EXPECT_FALSE(blocker);
}

TEST_F(Dropdowns, TheBlockerAndCancelCloseTheList)
{
    Ref<Dropdown> d = Make(100, 500);
    d->Show();
    ClickOn(d->get_blocker());  // a click outside the list lands on the blocker
    EXPECT_TRUE(d->get_blocker() == nullptr);
    EXPECT_TRUE(heard.empty());
    // The next Show would do nothing while the old list is still fading, so each way of closing is
    // followed by the full wait.
    WaitOutTheFade();

    d->Show();
    const Ref<GameObject> item = d->get_items()[1]->get_gameObject();
    // Execute addresses the item alone, so the item has to handle the cancel itself and pass the
    // closing on to its dropdown.
    ExecuteEvents::Execute(item, eventSystem->get_baseEventDataCache(), ExecuteEvents::cancelHandler());
    EXPECT_TRUE(d->get_blocker() == nullptr) << "cancel on an item";
    WaitOutTheFade();

    d->Show();
    ExecuteEvents::Execute(d->get_gameObject(), eventSystem->get_baseEventDataCache(), ExecuteEvents::cancelHandler());
    EXPECT_TRUE(d->get_blocker() == nullptr) << "cancel on the dropdown";
    WaitOutTheFade();
    EXPECT_TRUE(d->get_dropdownList() == nullptr);
}

TEST_F(Dropdowns, AListThatWouldLeaveTheCanvasOpensAboveTheControl)
{
    // Opened downwards, the list would reach from 22 to 22 - 68 = -46, below the canvas's bottom
    // edge at 0.
    Ref<Dropdown> d = Make(100, 20);
    d->Show();
    const Ref<RectTransform> list = d->get_dropdownList()->GetComponent<RectTransform>();
    // Flipped vertically: the anchor moves from the control's bottom to its top, and the pivot to
    // the list's own bottom, so the list grows upwards.
    EXPECT_EQ(list->get_anchorMin().y, 1.0f);
    EXPECT_EQ(list->get_pivot().y, 0.0f);
    // GetWorldCorners fills four entries, beginning with the lower left corner and then the upper
    // left; these two give the list's bottom and top.
    Ref<Array<Vector3>> corners = New<Array<Vector3>>(4);
    list->GetWorldCorners(corners);
    // Mirrored: the template's top reached 2 into the control from below, so the
    // list's bottom now reaches 2 into it from above.
    EXPECT_FLOAT_EQ((*corners)[0].y, 20.0f + 30.0f - 2.0f);
    EXPECT_FLOAT_EQ((*corners)[1].y, 48.0f + 68.0f);
}

TEST_F(Dropdowns, NothingOpensWithoutACanvasOrWhenNotInteractable)
{
    Ref<Dropdown> d = Make(100, 500);
    d->set_interactable(false);
    d->Show();
    EXPECT_TRUE(d->get_dropdownList() == nullptr);
    d->set_interactable(true);

    // Has its default options and template, and differs from one that opens just in having no
    // parent.
    Ref<GameObject> loose = DefaultControls::CreateDropdown({});
    Ref<Dropdown> unparented = loose->GetComponent<Dropdown>();
    unparented->Show();
    EXPECT_TRUE(unparented->get_dropdownList() == nullptr) << "no canvas above it";
}

// Each malformed template logs its own error, leaves the template inactive and the
// dropdown closed.
TEST_F(Dropdowns, EachMalformedTemplateIsRefusedWithItsOwnError)
{
    // One way to break a sound dropdown, with the part of the error text that tells it from the
    // others.
    struct Case
    {
        const char* name;
        std::function<void(const Ref<Dropdown>&)> spoil;
        const char* message;
    };
    // The two toggle cases share one message: a toggle on the template itself counts as little as
    // none, since the item has to be a child that can be copied for each option.
    const std::vector<Case> cases = {
        {"no template", [](const Ref<Dropdown>& d) { d->set_template(nullptr); }, "template is not assigned"},
        {"no toggle",
         [](const Ref<Dropdown>& d) { Object::DestroyImmediate(d->get_template()->GetComponentInChildren<Toggle>()); },
         "must have a child object with a Toggle"},
        {"toggle on the template",
         [](const Ref<Dropdown>& d) {
             Object::DestroyImmediate(d->get_template()->GetComponentInChildren<Toggle>());
             d->get_template()->get_gameObject()->AddComponent<Toggle>();
         },
         "must have a child object with a Toggle"},
        {"item text outside the item",
         [](const Ref<Dropdown>& d) { d->set_itemText(d->get_captionText()); }, "Item Text must be on the item"},
        {"item image outside the item",
         [](const Ref<Dropdown>& d) { d->set_itemImage(d->get_targetGraphic()); }, "Item Image must be on the item"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<Dropdown> d = Make(100, 500);
        c.spoil(d);
        // Capturing starts after the spoiling, so the message has to come from Show, which is
        // where the template is checked.
        ScriptLogCapture log;
        d->Show();
        EXPECT_TRUE(Logged(log, c.message));
        EXPECT_TRUE(d->get_dropdownList() == nullptr);
        // The first case has taken the template away, so there is none to look at.
        if (d->get_template())
        {
            EXPECT_FALSE(d->get_template()->get_gameObject()->get_activeSelf());
        }
        // Removed at once, without waiting for a frame, so that the next case starts with a canvas
        // free of this dropdown.
        Object::DestroyImmediate(d->get_gameObject());
    }
}

TEST_F(Dropdowns, AnItemToggleWhoseParentHasNoRectangleIsRefused)
{
    // A template whose item sits under a plain transform.
    Ref<GameObject> root = Element("Drop", canvas, 100, 500, 160, 30);
    Ref<GameObject> templateGo = Element("Template", root, 0, 0, 160, 100);
    // A new object has only the ordinary transform. Set between the template and the item, it lets
    // the item pass as a child with a toggle, so that the refusal comes from the check of the
    // parent.
    Ref<GameObject> plain = New<GameObject>("Plain");
    plain->get_transform()->SetParent(templateGo->get_transform(), false);
    Ref<GameObject> item = Element("Item", plain, 0, 0, 160, 20);
    item->AddComponent<Toggle>();
    Ref<Dropdown> d = root->AddComponent<Dropdown>();
    d->set_template(templateGo->GetComponent<RectTransform>());
    d->AddOptions(std::vector<Ref<String>>{String::New("A")});
    ScriptLogCapture log;
    d->Show();
    EXPECT_TRUE(Logged(log, "must have a RectTransform on its parent"));
    EXPECT_TRUE(d->get_dropdownList() == nullptr);
}

TEST_F(Dropdowns, TheDefaultDropdownStartsWithThreeOptionsAndAClampedVerticalList)
{
    Ref<GameObject> go = DefaultControls::CreateDropdown({});
    // Made without a parent: the caller has to place it below a canvas before it can open.
    EXPECT_TRUE(go->get_transform()->get_parent() == nullptr);
    Ref<Dropdown> d = go->GetComponent<Dropdown>();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->get_options()->Count(), 3);
    EXPECT_EQ(ToUTF8((*d->get_options())[2]->get_text()), "Option C");
    // The caption shows the first option without a call to set_value, as a new dropdown starts at
    // 0.
    EXPECT_EQ(Caption(d), "Option A");
    EXPECT_EQ(d->get_colors().m_PressedColor, Color(0.698f, 0.698f, 0.698f, 1.0f));
    EXPECT_TRUE(d->get_targetGraphic() == go->GetComponent<TestGraphic>());
    const Ref<GameObject> templateGo = d->get_template()->get_gameObject();
    EXPECT_FALSE(templateGo->get_activeSelf());
    const Ref<ScrollRect> list = templateGo->GetComponent<ScrollRect>();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->get_horizontal());
    EXPECT_TRUE(list->get_vertical());
    EXPECT_EQ(list->get_movementType(), ScrollRect::MovementType::Clamped);
    EXPECT_EQ(list->get_verticalScrollbarSpacing(), -3.0f);
    EXPECT_TRUE(list->get_verticalScrollbar() != nullptr);
    // The search includes inactive objects, as the template is switched off.
    const Ref<Toggle> item = templateGo->GetComponentInChildren<Toggle>(true);
    ASSERT_TRUE(item);
    EXPECT_EQ(NameOf(item), "Item");
    // The default tree keeps the rule that the malformed templates above break: the item's text
    // lies on or below the item.
    EXPECT_TRUE(d->get_itemText()->get_transform()->IsChildOf(item->get_transform()));
    // The template's label holds the first option's text as a placeholder; in an open list each
    // item shows the text of its own option.
    EXPECT_EQ(ToUTF8(AsText(d->get_itemText())->get_text()), "Option A");
    EXPECT_EQ(AsText(d->get_itemText())->get_alignment(), TextAnchor::MiddleLeft);
}
} // namespace
} // namespace OrvanEngine::UI::test

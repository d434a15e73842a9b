// The default controls: each tree with its parts wired, graphics added through the
// installed factory (a recording one here), roots unattached.
#include <gtest/gtest.h>

#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/DefaultControls.h"
#include "UILibrary/Controls/ScrollRect.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Keeps the text, the alignment and whether a default font was requested, since the tests check
// those. The font, size and rich text setters drop their input and the getters give fixed answers.
class TestText : public TestGraphic, public IText
{
public:
    Ref<String> text = String::New("");
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool defaultFont = false;
    Ref<String> get_text() const override { return text; }
    void set_text(const Ref<String>& value) override { text = value; }
    Ref<Font> get_font() const override { return nullptr; }
    void set_font(const Ref<Font>&) override {}
    int32_t get_fontSize() const override { return 14; }
    void set_fontSize(int32_t) override {}
    TextAnchor get_alignment() const override { return alignment; }
    void set_alignment(TextAnchor value) override { alignment = value; }
    bool get_supportRichText() const override { return true; }
    void set_supportRichText(bool) override {}
    // get_font() returns null here, so this flag is the only sign that the font step took place.
    void AssignDefaultFont() override { defaultFont = true; }
};

class RecordingFactory : public IGraphicFactory
{
public:
    std::vector<std::string> masks;
    // Adds the rectangle only where it is missing, so an object that already has one keeps it
    // together with its layout.
    static void EnsureRect(const Ref<GameObject>& go)
    {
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
        return go->AddComponent<TestText>();
    }
    // Raw and ordinary images give the same component, so a test cannot tell from the tree which
    // of the two was requested.
    Ref<Component> AddRawImage(const Ref<GameObject>& go) override { return AddImage(go); }
    Ref<Component> AddMask(const Ref<GameObject>& go, bool showMaskGraphic) override
    {
        // No mask component is created; the request is kept as text, such as "Viewport hidden",
        // and the null result means the code that builds the control must not depend on a
        // component coming back.
        masks.push_back(ToUTF8(go->get_name()) + (showMaskGraphic ? " shown" : " hidden"));
        return nullptr;
    }
};

// Swaps the process-wide graphic factory for the recording one around each test. The factory is a
// member, so every test starts with an empty mask list.
struct Defaults : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        // TestText exists only in these tests, so its type and its base are registered before a
        // factory call creates one.
        RegisterScriptImage("OrvanUITests.dll").Class<TestText>("UITest", "TestText").Base<TestGraphic>();
        // Saved before the installation; in the other order this would hold the recording factory
        // itself and TearDown could not bring back the earlier one.
        previous = &GraphicFactory();
        InstallGraphicFactory(&factory);
    }
    void TearDown() override
    {
        // The drawing side's factory is installed once for the process: put it back.
        InstallGraphicFactory(previous);
        UIWorld::TearDown();
    }
    // Follows child names from go, so "Fill Area/Fill" looks for "Fill Area" first and then for
    // "Fill" below it. A missing step gives null, and an empty path gives go itself. Several tests
    // use the result without a check, so a wrong name there ends in a null access and not in a
    // failed expectation.
    static Ref<GameObject> Child(const Ref<GameObject>& go, const char* path)
    {
        Ref<Transform> t = go->get_transform();
        std::string rest = path;
        while (!rest.empty())
        {
            const size_t slash = rest.find('/');
            const std::string name = rest.substr(0, slash);
            Ref<Transform> found;
            // The loop runs on after a match, so among children of the same name the last one is
            // taken.
            for (int32_t i = 0; i < t->get_childCount(); ++i)
                if (ToUTF8(t->GetChild(i)->get_gameObject()->get_name()) == name)
                    found = t->GetChild(i);
            if (found == nullptr)
                return nullptr;
            t = found;
            // Without a slash the whole rest was one name, and the empty string ends the walk.
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        return t->get_gameObject();
    }
    static void ExpectDefaultTransitions(const Ref<Selectable>& s)
    {
        // These differ from ColorBlock's own defaults, where the highlight is 245/255, about
        // 0.961, and the disabled alpha about 0.502. They therefore show that the creation code
        // set its colours, while the normal colour and the fade would also match an untouched
        // block.
        EXPECT_EQ(s->get_colors().m_HighlightedColor, Color(0.882f, 0.882f, 0.882f, 1.0f));
        EXPECT_EQ(s->get_colors().m_PressedColor, Color(0.698f, 0.698f, 0.698f, 1.0f));
        EXPECT_EQ(s->get_colors().m_DisabledColor, Color(0.521f, 0.521f, 0.521f, 1.0f));
        EXPECT_EQ(s->get_colors().m_NormalColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(s->get_colors().m_FadeDuration, 0.1f);
    }
    RecordingFactory factory;
    IGraphicFactory* previous = nullptr;
    DefaultControls::Resources resources;
};

TEST_F(Defaults, AButtonHasItsImageAndACentredLabelThatFillsIt)
{
    Ref<GameObject> parent = New<GameObject>("Parent");
    Ref<GameObject> button = DefaultControls::CreateButton(resources);
    EXPECT_TRUE(button->get_transform()->get_parent() == nullptr) << "the root is unattached";
    Ref<Button> b = button->GetComponent<Button>();
    // An assertion and not an expectation, because the lines below dereference the pointer.
    ASSERT_TRUE(b != nullptr);
    ExpectDefaultTransitions(b);
    EXPECT_TRUE(AsImage(b->get_targetGraphic()) != nullptr) << "its own image, found on awake";
    EXPECT_EQ(button->GetComponent<TestGraphic>()->type, ImageType::Sliced);
    Ref<GameObject> label = Child(button, "Text");
    ASSERT_TRUE(label != nullptr);
    Ref<TestText> text = label->GetComponent<TestText>();
    EXPECT_EQ(ToUTF8(text->text), "Button");
    EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
    EXPECT_TRUE(text->defaultFont);
    EXPECT_EQ(text->color, DefaultControls::kTextColor);
    Ref<RectTransform> rt = label->GetComponent<RectTransform>();
    // Anchors from 0 to 1 with a zero size delta make the label exactly as large as the button,
    // whatever size the button takes.
    EXPECT_EQ(rt->get_anchorMin(), Vector2(0, 0));
    EXPECT_EQ(rt->get_anchorMax(), Vector2(1, 1));
    EXPECT_EQ(rt->get_sizeDelta(), Vector2(0, 0));

    // The layer is changed before the button is attached and the label is read afterwards. The
    // label sits two levels below the parent, so it gets 5 only if the layer is passed down beyond
    // the button.
    parent->set_layer(5);
    DefaultControls::SetParentAndAlign(button, parent);
    EXPECT_EQ(label->get_layer(), 5) << "children share the layer they were attached to";
}

TEST_F(Defaults, ASliderAToggleAndAScrollbarAreWiredToTheirParts)
{
    Ref<GameObject> sliderRoot = DefaultControls::CreateSlider(resources);
    Ref<Slider> slider = sliderRoot->GetComponent<Slider>();
    // The fill's parent, "Fill Area", is what the slider takes as its track, so the nesting
    // matters as much as the reference.
    EXPECT_TRUE(slider->get_fillRect() == Child(sliderRoot, "Fill Area/Fill")->GetComponent<RectTransform>());
    EXPECT_TRUE(slider->get_handleRect() == Child(sliderRoot, "Handle Slide Area/Handle")->GetComponent<RectTransform>());
    // The state colours act on the handle's graphic and not on one at the slider's root.
    EXPECT_TRUE(slider->get_targetGraphic() == Child(sliderRoot, "Handle Slide Area/Handle")->GetComponent<TestGraphic>());
    ExpectDefaultTransitions(slider);

    Ref<GameObject> toggleRoot = DefaultControls::CreateToggle(resources);
    Ref<Toggle> toggle = toggleRoot->GetComponent<Toggle>();
    EXPECT_TRUE(toggle->get_isOn());
    // Looks below "Background", so the test also fixes where the checkmark is placed in the tree.
    EXPECT_TRUE(toggle->graphic == Child(toggleRoot, "Background/Checkmark")->GetComponent<TestGraphic>());
    EXPECT_EQ(ToUTF8(Child(toggleRoot, "Label")->GetComponent<TestText>()->text), "Toggle");
    ExpectDefaultTransitions(toggle);

    Ref<GameObject> barRoot = DefaultControls::CreateScrollbar(resources);
    Ref<Scrollbar> bar = barRoot->GetComponent<Scrollbar>();
    EXPECT_TRUE(bar->get_handleRect() == Child(barRoot, "Sliding Area/Handle")->GetComponent<RectTransform>());
    ExpectDefaultTransitions(bar);
}

TEST_F(Defaults, AScrollViewHasAMaskedViewportContentAndTwoScrollbars)
{
    Ref<GameObject> root = DefaultControls::CreateScrollView(resources);
    Ref<ScrollRect> view = root->GetComponent<ScrollRect>();
    ASSERT_TRUE(view != nullptr);
    EXPECT_TRUE(view->get_viewport() == Child(root, "Viewport")->GetComponent<RectTransform>());
    EXPECT_TRUE(view->get_content() == Child(root, "Viewport/Content")->GetComponent<RectTransform>());
    EXPECT_EQ(view->get_content()->get_sizeDelta(), Vector2(0, 300));
    // Checked first because the direction is read through it on the next line.
    ASSERT_TRUE(view->get_verticalScrollbar() != nullptr);
    EXPECT_EQ(view->get_verticalScrollbar()->get_direction(), Scrollbar::Direction::BottomToTop);
    EXPECT_TRUE(view->get_horizontalScrollbar() == Child(root, "Scrollbar Horizontal")->GetComponent<Scrollbar>());
    EXPECT_EQ(view->get_verticalScrollbarSpacing(), -3.0f);
    EXPECT_EQ(view->get_verticalScrollbarVisibility(), ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    // Compares the whole list, so exactly one mask may be requested: on the viewport, with its own
    // graphic not shown.
    EXPECT_EQ(factory.masks, (std::vector<std::string>{"Viewport hidden"}));
    EXPECT_EQ(root->GetComponent<TestGraphic>()->color, DefaultControls::kPanelColor);
}
} // namespace
} // namespace OrvanEngine::UI::test

// The dropdown over real images, hit through the graphic raycasters and the event
// system's touch input, as in the player: the list's and the blocker's own canvases
// must put them above the rest of the canvas.
#include <gtest/gtest.h>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/DefaultControls.h"
#include "UILibrary/Controls/Dropdown.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"
#include "UILibrary/Tests/UITestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Texts that need no font (this world has no built-in one); they are no raycast
// targets of the graphic raycaster, as the texts of the default controls are covered by
// their images.
class HitText : public TestGraphic, public IText
{
public:
    Ref<String> text = String::New("");
    TextAnchor alignment = TextAnchor::UpperLeft;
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
    void AssignDefaultFont() override {}
};

// As the player on this platform, and as the drawing side's tests answer it: every
// pointer on the test screen's display (0 here), which reads (0, 0).
int32_t HitDisplayOfPointer(int32_t, int32_t, int32_t* rx, int32_t* ry)
{
    *rx = 0;
    *ry = 0;
    return TestScreen::Get().pointerDisplay;
}

// The real images and masks, with those texts.
struct HitFactory : IGraphicFactory
{
    IGraphicFactory* real = nullptr;
    Ref<Component> AddImage(const Ref<GameObject>& go) override { return real->AddImage(go); }
    Ref<Component> AddText(const Ref<GameObject>& go) override
    {
        if (go->GetComponent<RectTransform>() == nullptr)
            go->AddComponent<RectTransform>();
        return go->AddComponent<HitText>();
    }
    Ref<Component> AddRawImage(const Ref<GameObject>& go) override { return real->AddRawImage(go); }
    Ref<Component> AddMask(const Ref<GameObject>& go, bool showMaskGraphic) override { return real->AddMask(go, showMaskGraphic); }
};

struct DropdownHits : UIWorld
{
    void SetUp() override
    {
        UIWorld::SetUp();
        RegisterScriptImage("OrvanUITests.dll").Class<HitText>("UITest", "HitText").Base<TestGraphic>();
        TestScreen::Get() = TestScreen();
        scripttest::StandInForInternalCall("OrvanEngine.Display::RelativeMouseAtImpl", &HitDisplayOfPointer);
        factory.real = &GraphicFactory();
        InstallGraphicFactory(&factory);
        MakeEventSystem();
        // An overlay canvas over the whole 1136 x 640 screen, hit by its graphic raycaster.
        scripttest::SetCameraScreenSize(1136, 640);
        root = Element("Canvas", nullptr, 0, 0, 1136, 640);
        const Ref<Canvas> c = root->AddComponent<Canvas>();
        ASSERT_TRUE(c);
        c->set_renderMode(RenderMode::ScreenSpaceOverlay);
        ASSERT_TRUE(root->AddComponent<GraphicRaycaster>());
        Frame();
    }
    void TearDown() override
    {
        InstallGraphicFactory(factory.real);
        UIWorld::TearDown();
    }
    // Puts a default control at (x, y, w, h) from the canvas's lower left.
    void Place(const Ref<GameObject>& control, float x, float y, float w, float h)
    {
        DefaultControls::SetParentAndAlign(control, root);
        const Ref<RectTransform> rt = control->GetComponent<RectTransform>();
        rt->set_anchorMin(Vector2(0, 0));
        rt->set_anchorMax(Vector2(0, 0));
        rt->set_pivot(Vector2(0, 0));
        rt->set_sizeDelta(Vector2(w, h));
        rt->set_anchoredPosition(Vector2(x, y));
    }
    // Lays out and draws: the canvases give the graphics the depths the raycasters read.
    static void Draw()
    {
        Canvas::ForceUpdateCanvases();
        scripttest::UpdateEngineCanvases();
    }
    void TapDrawn(Vector2 at)
    {
        Draw();
        Tap(at);
    }

    HitFactory factory;
    Ref<GameObject> root;
};

TEST_F(DropdownHits, ATapOutsideTheOpenListLandsOnTheBlockerNotOnTheControlBelow)
{
    const DefaultControls::Resources resources;
    const Ref<GameObject> buttonGo = DefaultControls::CreateButton(resources);
    Place(buttonGo, 100, 100, 160, 30);
    int clicks = 0;
    buttonGo->GetComponent<Button>()->get_onClick()->AddListener(ScriptAction<>([&clicks] { ++clicks; }));
    const Ref<GameObject> dropdownGo = DefaultControls::CreateDropdown(resources);
    Place(dropdownGo, 400, 500, 160, 30);
    const Ref<Dropdown> d = dropdownGo->GetComponent<Dropdown>();
    std::vector<int32_t> picked;
    d->get_onValueChanged()->AddListener(ScriptAction<int32_t>([&picked](int32_t v) { picked.push_back(v); }));

    TapDrawn(Vector2(480, 515));
    ASSERT_TRUE(d->get_dropdownList() != nullptr) << "a tap on the dropdown opens it";
    const Ref<GameObject> blocker = d->get_blocker();
    ASSERT_TRUE(blocker);

    // The button is under the blocker: the tap closes the list and reaches nothing else.
    TapDrawn(Vector2(180, 115));
    EXPECT_FALSE(blocker) << "the blocker took the tap and closed the list";
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(picked.empty());
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_TRUE(d->get_dropdownList() == nullptr);

    // Closed, the same tap reaches the button.
    TapDrawn(Vector2(180, 115));
    EXPECT_EQ(clicks, 1);

    // Opened again, a tap on the third item (centre 448, as in the player's run) picks it.
    TapDrawn(Vector2(480, 515));
    ASSERT_TRUE(d->get_dropdownList() != nullptr);
    TapDrawn(Vector2(460, 448));
    EXPECT_EQ(picked, (std::vector<int32_t>{2}));
    EXPECT_TRUE(d->get_blocker() == nullptr);
}
} // namespace
} // namespace OrvanEngine::UI::test

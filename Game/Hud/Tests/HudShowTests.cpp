// The HUD's show and hide: the main panel slides in first and the top bars after it,
// UI events 6 and 5 come first, a second call while one runs stops it and runs at
// once, and a panel's out place is just past its parent's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Hud/Hud/PanelSlider.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector2;

TEST(HudPanelSlider, GoesJustPastItsParentsEdgeOnItsSide)
{
    // A bar 100 x 40 with its lower left corner at (-50, 300) of a parent 600 x 800 centred on its pivot.
    const OrvanEngine::Rect parent(-300, -400, 600, 800), panel(-50, 300, 100, 40);
    struct Case
    {
        int32_t direction;
        Vector2 out;
    };
    for (const Case& c : {Case{PanelSlider::kLeft, Vector2(5 - 300 - 50, 7)}, Case{PanelSlider::kRight, Vector2(5 + 300 + 50, 7)},
                          Case{PanelSlider::kUp, Vector2(5, 7 + 400 - 300)}, Case{PanelSlider::kDown, Vector2(5, 7 - 400 - 340)}, Case{9, Vector2(5, 7)}})
    {
        const Vector2 out = PanelSlider::OutAnchored(c.direction, Vector2(5, 7), panel, parent);
        EXPECT_FLOAT_EQ(out.x, c.out.x) << c.direction;
        EXPECT_FLOAT_EQ(out.y, c.out.y) << c.direction;
    }
}

struct HudShowWorld : GameWorld
{
    Ref<Hud::HudController> hud;
    Ref<PanelSlider> main, bar;
    std::vector<std::string> events;
    ModePorts keptPorts;

    Ref<OrvanEngine::RectTransform> Part(const std::string& name, const Ref<OrvanEngine::Transform>& parent, Vector2 min, Vector2 max)
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        const Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
        rect->SetParent(parent, false);
        rect->set_anchorMin(min);
        rect->set_anchorMax(max);
        rect->set_sizeDelta(Vector2(0, 0));
        rect->set_anchoredPosition(Vector2(0, 0));
        return rect;
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        keptPorts = ModePorts::Current();
        TestDevice::UnscaledDeltaTime() = 1.0f / 60.0f;
        auto hub = std::make_shared<UiEventHub>();
        hub->add_HudPanelShowing(UiEvent006Handler::Lambda([this] { events.push_back("6"); }));
        hub->add_HudPanelHiding(UiEvent005Handler::Lambda([this] { events.push_back("5"); }));
        Ui::ServiceRegistry::set_Events(hub);
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        const Ref<OrvanEngine::RectTransform> root = go->AddComponent<OrvanEngine::RectTransform>();
        root->set_sizeDelta(Vector2(1000, 2000));
        const Ref<OrvanEngine::RectTransform> content = Part("Content", root, Vector2(0, 0), Vector2(1, 1));
        const Ref<OrvanEngine::RectTransform> abilities = Part("AbilityBar", content, Vector2(0.25f, 0.02f), Vector2(0.75f, 0.24f));
        main = abilities->get_gameObject()->AddComponent<PanelSlider>();
        main->Direction = PanelSlider::kDown;
        bar = Part("Coins", content, Vector2(0.02f, 0.88f), Vector2(0.3f, 0.98f))->get_gameObject()->AddComponent<PanelSlider>();
        bar->Direction = PanelSlider::kUp;
        hud = go->AddComponent<Hud::HudController>();
        hud->Content = content;
        hud->AbilityBar = abilities;
        hud->MainPanel = main;
        hud->TopBarA = bar;
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::set_Events(nullptr);
        TestDevice::UnscaledDeltaTime() = 0;
        ModePorts::Current() = keptPorts;
        HudAbilityReset::Hud() = nullptr;
        GameWorld::TearDown();
    }
    int32_t FramesWhileAnimating(int32_t limit = 200)
    {
        int32_t frames = 0;
        while (hud->get_IsAnimating() && frames < limit)
        {
            Frame();
            ++frames;
        }
        return frames;
    }
    float Y(const Ref<PanelSlider>& p) const { return p->get_Rect()->get_anchoredPosition().y; }
};

TEST_F(HudShowWorld, TheMainPanelSlidesInFirstAndTheTopBarsAfterIt)
{
    hud->Show(true, false);
    EXPECT_EQ(events, std::vector<std::string>{"6"});
    ASSERT_TRUE(hud->get_IsAnimating());
    // Out below the parent's bottom edge (the bar's top at 24 % of 2000), and the top bar above its top edge.
    EXPECT_FLOAT_EQ(main->get_OutAnchoredPosition().y, -480.0f);
    // The top bar waits out of sight, not where it was laid out, while the main panel slides.
    ASSERT_TRUE(bar->get_IsSetUp());
    EXPECT_FLOAT_EQ(bar->get_OutAnchoredPosition().y, 240.0f);
    EXPECT_FLOAT_EQ(Y(bar), 240.0f);
    std::vector<float> mainY, barY;
    while (hud->get_IsAnimating() && mainY.size() < 200)
    {
        Frame();
        mainY.push_back(Y(main));
        barY.push_back(Y(bar));
    }
    // 0.21 s at 60 a second is 13 frames (12 fall short), the top bar's slide starting in the frame the main panel's ends.
    ASSERT_EQ(mainY.size(), 26u);
    // Each frame's place is the curve's at that frame's time (easing 14 overshoots the place, then settles).
    const auto eased = [](int32_t frame) { return Easing::Evaluate(14, std::min(1.0f, frame / 60.0f / Hud::HudController::kShowDuration)); };
    for (size_t i = 0; i < 13; ++i)
    {
        EXPECT_NEAR(mainY[i], -480.0f * (1.0f - eased(static_cast<int32_t>(i) + 1)), 0.01f) << i;
        EXPECT_FLOAT_EQ(barY[i], 240.0f) << i;
    }
    EXPECT_GT(mainY[5], 0.0f) << "past its place";
    for (size_t i = 12; i < 26; ++i)
    {
        EXPECT_EQ(mainY[i], 0.0f) << i;
        EXPECT_NEAR(barY[i], 240.0f * (1.0f - eased(static_cast<int32_t>(i) - 12)), 0.01f) << i;
    }
    EXPECT_EQ(Y(main), 0.0f);
    EXPECT_EQ(Y(bar), 0.0f);
    EXPECT_TRUE(main->get_IsIn());
    EXPECT_TRUE(bar->get_IsIn());
}

TEST_F(HudShowWorld, ASecondShowOrAHideWhileOneRunsStopsItAndRunsAtOnce)
{
    hud->Show(true, false);
    hud->Show(true, false);
    EXPECT_FALSE(hud->get_IsAnimating()) << "the second show ran at once";
    EXPECT_EQ(Y(main), 0.0f);
    EXPECT_EQ(Y(bar), 0.0f);

    hud->Show(false, false);
    for (int32_t i = 0; i < 4; ++i)
        Frame();
    ASSERT_TRUE(hud->get_IsAnimating());
    // Easing 16 draws back before it goes: on its way, neither in nor out.
    EXPECT_NE(Y(main), 0.0f);
    EXPECT_GT(Y(main), -480.0f);
    hud->Show(true, false);
    EXPECT_FALSE(hud->get_IsAnimating());
    EXPECT_EQ(Y(main), 0.0f);
    EXPECT_TRUE(main->get_IsIn());
    hud->Show(false, true);
    EXPECT_FLOAT_EQ(Y(main), -480.0f);
    EXPECT_FLOAT_EQ(Y(bar), 240.0f);
    EXPECT_FALSE(main->get_IsIn());
    EXPECT_EQ(events, (std::vector<std::string>{"6", "6", "5", "6", "5"}));
    EXPECT_EQ(FramesWhileAnimating(), 0);
}

// Where a slide of `delay` and 0.21 s stands after `advances` frames of 1/60 s, as a share of its way:
// the delay runs down first and what a frame has left over goes to the slide.
float SlideShare(float delay, int32_t advances)
{
    float elapsed = 0.0f;
    for (int32_t i = 0; i < advances; ++i)
    {
        float advance = 1.0f / 60.0f;
        if (delay > 0.0f)
        {
            delay -= advance;
            if (delay > 0.0f)
                continue;
            advance = -delay;
            delay = 0.0f;
        }
        elapsed = std::min(elapsed + advance, Hud::HudController::kShowDuration);
    }
    return elapsed / Hud::HudController::kShowDuration;
}

TEST_F(HudShowWorld, TheAbilityButtonsSlideInAfterTheMainPanelTheOuterOnesLastAndOutBeforeItTheInnerOnesLast)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    const Ref<OrvanEngine::Transform> abilities = hud->AbilityBar;
    for (int32_t i = 0; i < 4; ++i)
        Part("Slot" + std::to_string(i), abilities, Vector2(0.25f * static_cast<float>(i), 0), Vector2(0.25f * static_cast<float>(i + 1), 1));
    hud->CreateAbilityButtons();
    ASSERT_EQ(hud->get_Buttons().size(), 4u);
    const auto y = [this](size_t i) { return hud->get_Buttons()[i]->Slider->get_Rect()->get_anchoredPosition().y; };
    // The delays the table gives: in, 0.12, 0.04, 0.04 and 0.12 s; out, 0.04, 0.08, 0.08 and 0.04 s.
    const float in[] = {0.12f, 0.04f, 0.04f, 0.12f}, out[] = {0.04f, 0.08f, 0.08f, 0.04f};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(Hud::HudController::SlideDelay(true, i), in[i]) << i;
        EXPECT_FLOAT_EQ(Hud::HudController::SlideDelay(false, i), out[i]) << i;
    }
    hud->Show(true, false);
    // A button fills its slot: out, its top is at the bar's bottom, 440 units down (22 % of 2000).
    const float away = -440.0f;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(y(i), away) << "button " << i << " waits out of sight while the main panel slides";
    // The main panel's 13 frames, then each button by its delay, from the frame the main panel's slide ends.
    std::vector<std::array<float, 4>> seen;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        Frame();
        seen.push_back({y(0), y(1), y(2), y(3)});
        if (frame == 14)
        {
            EXPECT_FALSE(hud->AllAbilityButtonsShown());
            EXPECT_TRUE(hud->AnyAbilityButtonAnimating());
        }
    }
    for (size_t f = 0; f < seen.size(); ++f)
        for (size_t i = 0; i < 4; ++i)
        {
            const int32_t advances = std::max(0, static_cast<int32_t>(f) - 12);
            EXPECT_NEAR(seen[f][i], away * (1.0f - Easing::Evaluate(14, SlideShare(in[i], advances))), 0.01f) << "frame " << f << ", button " << i;
        }
    EXPECT_LT(seen[14][1], seen[14][0] + 1.0f) << "the inner buttons have not started yet two frames in";
    EXPECT_GT(seen[16][1], away) << "the inner buttons move first";
    EXPECT_FLOAT_EQ(seen[16][0], away);
    EXPECT_TRUE(hud->AllAbilityButtonsShown());
    EXPECT_FALSE(hud->AnyAbilityButtonAnimating());
    EXPECT_EQ(MessagesWith(log, "HUD: the ability buttons slide in over 0.21 s after 0.12, 0.04, 0.04 and 0.12 s, from frame").size(), 1u);

    // Out: the buttons leave first, the inner ones last, and the main panel waits for them.
    hud->Show(false, false);
    seen.clear();
    std::vector<float> mainY;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        Frame();
        seen.push_back({y(0), y(1), y(2), y(3)});
        mainY.push_back(Y(main));
    }
    for (size_t f = 0; f < seen.size(); ++f)
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(seen[f][i], away * Easing::Evaluate(16, SlideShare(out[i], static_cast<int32_t>(f) + 1)), 0.01f) << "frame " << f << ", button " << i;
    // The inner buttons end 0.08 + 0.21 s in, on the 18th frame: the main panel goes from the frame after.
    const size_t last = 17;
    EXPECT_FLOAT_EQ(seen[last][1], away);
    EXPECT_NE(seen[last - 1][1], away);
    for (size_t f = 0; f <= last; ++f)
        EXPECT_EQ(mainY[f], 0.0f) << f;
    EXPECT_NE(mainY[last + 2], 0.0f);
    EXPECT_EQ(MessagesWith(log, "HUD: the ability buttons slide out over 0.21 s after 0.04, 0.08, 0.08 and 0.04 s, from frame").size(), 1u);
    EXPECT_FALSE(hud->AllAbilityButtonsShown());
}
} // namespace
} // namespace Game::test

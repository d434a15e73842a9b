// The HUD's gain labels: which kinds have one and in which colour; a label's text,
// colour and canvas point; no label for what is no gain; a bounded set of labels
// whose oldest gives way when all are playing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Hud/Hud/HudPopupText.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

int32_t GainLabelScreenHeight() { return 1136; }

TEST(HudGainLabelRules, KindsZeroThreeFiveAndSixHaveNoneAndTheOthersTheirColour)
{
    struct Case
    {
        int32_t kind;
        bool none;
        OrvanEngine::Color colour;
    };
    const OrvanEngine::Color own(0.1f, 0.2f, 0.3f, 1.0f);
    const Case cases[] = {
        {0, true, own},
        {1, false, {1.0f, 0.7608f, 0.1020f, 1.0f}},
        {2, false, {0.7098f, 0.2314f, 1.0f, 1.0f}},
        {3, true, own},
        {4, false, {0.85f, 0.45f, 0.9f, 1.0f}},
        {5, true, own},
        {6, true, own},
        // Past the mask every kind has one, in the label's own colour.
        {7, false, own},
        {-1, false, own},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Hud::HudController::HasNoGainLabel(c.kind), c.none) << c.kind;
        const OrvanEngine::Color got = Hud::HudController::GainLabelColour(c.kind, own);
        EXPECT_FLOAT_EQ(got.r, c.colour.r) << c.kind;
        EXPECT_FLOAT_EQ(got.g, c.colour.g) << c.kind;
        EXPECT_FLOAT_EQ(got.b, c.colour.b) << c.kind;
    }
}

struct HudGainLabelWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> root, prefab;
    Ref<Hud::HudController> hud;
    ModePorts keptPorts;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        keptPorts = ModePorts::Current();
        // Through the test device, not a stand-in of its own: the script side resolves a call once,
        // so a stand-in installed here would answer for every later test in the program.
        TestDevice::ScreenHeight() = GainLabelScreenHeight();
        root = OrvanEngine::New<OrvanEngine::GameObject>("Root");
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(root->get_transform(), false);
        hud = go->AddComponent<Hud::HudController>();
        Ref<OrvanEngine::GameObject> content = OrvanEngine::New<OrvanEngine::GameObject>("Content");
        content->AddComponent<OrvanEngine::RectTransform>();
        content->get_transform()->SetParent(go->get_transform(), false);
        hud->Content = content->get_transform().As<OrvanEngine::RectTransform>();
        // Two children the labels go under.
        for (const char* name : {"SideButtons", "AbilityBar"})
        {
            Ref<OrvanEngine::GameObject> child = OrvanEngine::New<OrvanEngine::GameObject>(name);
            child->AddComponent<OrvanEngine::RectTransform>();
            child->get_transform()->SetParent(content->get_transform(), false);
        }
        prefab = OrvanEngine::New<OrvanEngine::GameObject>("Text");
        prefab->AddComponent<OrvanEngine::RectTransform>();
        Ref<Hud::WorldPopupText> text = prefab->AddComponent<Hud::WorldPopupText>();
        Ref<OrvanEngine::GameObject> label = OrvanEngine::New<OrvanEngine::GameObject>("Label");
        label->AddComponent<OrvanEngine::RectTransform>();
        label->get_transform()->SetParent(prefab->get_transform(), false);
        text->Label = label->AddComponent<OrvanEngine::UI::Text>();
        hud->set_PopupPrefab(prefab);
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(root);
        OrvanEngine::Object::DestroyImmediate(prefab);
        ModePorts::Current() = keptPorts;
        HudAbilityReset::Hud() = nullptr;
        GameWorld::TearDown();
    }
    std::string TextOf(const Ref<Hud::WorldPopupText>& label) { return label->Label->get_text()->ToUTF8(); }
};

TEST_F(HudGainLabelWorld, AGainShowsThePrefixAndAmountInItsColourAtTheCanvasPointOfItsScreenPoint)
{
    ScriptLogCapture log;
    hud->ShowGainLabel(1, 320.0f, 568.0f, 12.0);
    ASSERT_EQ(hud->get_GainLabels().size(), 1u);
    const Ref<Hud::WorldPopupText> label = hud->get_GainLabels()[0];
    EXPECT_EQ(TextOf(label), "+" + MenuHelper::FormatNumber(12.0));
    EXPECT_TRUE(label->get_IsPlaying());
    EXPECT_FLOAT_EQ(label->Label->get_color().g, 0.7608f);
    EXPECT_EQ(label->Label->get_fontSize(), Hud::HudController::kGainLabelSize);
    // Under the last two children of the content.
    EXPECT_EQ(label->get_transform()->GetSiblingIndex(), 1);
    // The canvas is 2208 units high on a screen of 1136 rows: 320 568 is 622 1104.
    const std::vector<std::string> lines = MessagesWith(log, "HUD: gain labels over the fight, the first \"+12\" for Coins at canvas point 622.0 1104.0");
    EXPECT_EQ(lines.size(), 1u);
    // Only the floor's first label is logged.
    hud->ShowGainLabel(2, 10.0f, 10.0f, 3.0);
    EXPECT_EQ(MessagesWith(log, "HUD: gain labels over the fight").size(), 1u);
    EXPECT_FLOAT_EQ(hud->get_GainLabels()[1]->Label->get_color().r, 0.7098f);
}

TEST_F(HudGainLabelWorld, NoLabelForAKindWithoutOneNorForAnAmountOrPointThatIsNoGain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        int32_t kind;
        float x;
        double amount;
    };
    const Case cases[] = {{3, 10, 5}, {0, 10, 5}, {1, 10, 0}, {1, 10, -4}, {1, 10, nan}, {1, 10, inf}, {1, std::numeric_limits<float>::quiet_NaN(), 5}};
    for (const Case& c : cases)
        hud->ShowGainLabel(c.kind, c.x, 10.0f, c.amount);
    EXPECT_TRUE(hud->get_GainLabels().empty());
}

TEST_F(HudGainLabelWorld, AtTheLimitTheOldestLabelGivesWayAndNoFurtherOneIsMade)
{
    const int32_t limit = Hud::HudController::kGainLabelLimit;
    for (int32_t i = 0; i < limit + 2; ++i)
        hud->ShowGainLabel(1, 10.0f, 10.0f, 100.0 + i);
    ASSERT_EQ(static_cast<int32_t>(hud->get_GainLabels().size()), limit);
    EXPECT_EQ(hud->Content->get_childCount(), limit + 2);
    // The first two were taken again, in order, by the last two gains.
    EXPECT_EQ(TextOf(hud->get_GainLabels()[0]), "+" + MenuHelper::FormatNumber(100.0 + limit));
    EXPECT_EQ(TextOf(hud->get_GainLabels()[1]), "+" + MenuHelper::FormatNumber(101.0 + limit));
    // A finished label is taken before any playing one.
    hud->get_GainLabels()[3]->Step(10.0f);
    ASSERT_FALSE(hud->get_GainLabels()[3]->get_IsPlaying());
    hud->ShowGainLabel(1, 10.0f, 10.0f, 7.0);
    EXPECT_EQ(TextOf(hud->get_GainLabels()[3]), "+7");
}
} // namespace
} // namespace Game::test

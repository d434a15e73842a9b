// The HUD's count banner: its tiers, its pop-in, hold and fade, and the shows that
// come while one is on screen.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Game/Hud/Hud/CountBanner.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using Hud::CountBanner;
using Hud::CountBannerPhase;
using OrvanEngine::Ref;

// From 3 to 10 the tier is the count less 3: 4 gives 1, 9 gives 6, 10 gives 7, and larger counts
// stay at 7. The smallest integer is a case because subtracting 3 from it would overflow; the
// lower bound has to be tested first.
TEST(CountBannerTier, ThreeToTenAndMoreHaveAGraphicAndFewerNone)
{
    const struct
    {
        int32_t count, tier;
    } cases[] = {{std::numeric_limits<int32_t>::min(), -1}, {-1, -1}, {0, -1}, {2, -1}, {3, 0}, {4, 1}, {9, 6}, {10, 7}, {11, 7}, {57, 7},
                 {std::numeric_limits<int32_t>::max(), 7}};
    for (const auto& c : cases)
        EXPECT_EQ(Hud::CountTierIndex(c.count), c.tier) << c.count;
}

// Builds the banner's tree by hand and drives it through Step, so a test decides how much time
// passes and no real clock is involved.
struct CountBannerWorld : GameWorld
{
    Ref<CountBanner> banner;
    Ref<OrvanEngine::CanvasGroup> group;
    std::vector<Ref<OrvanEngine::GameObject>> tiers;
    static constexpr float kFrame = 1.0f / 60.0f;

    // The RectTransform is added before the parent is set and the transform read afterwards, so
    // that SetUp's casts to RectTransform find one.
    Ref<OrvanEngine::GameObject> Part(const std::string& name, const Ref<OrvanEngine::Transform>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent, false);
        return go;
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        if (!LocalizedText::ActiveTable().ContainsKey(CountBanner::kTitleKey))   // the table outlives a test
            LocalizedText::ActiveTable().Add(CountBanner::kTitleKey, "$count$ at once");
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("CountBanner");
        root->AddComponent<OrvanEngine::RectTransform>();
        group = root->AddComponent<OrvanEngine::CanvasGroup>();
        banner = root->AddComponent<CountBanner>();
        banner->Group = group;
        const Ref<OrvanEngine::GameObject> panel = Part("Panel", root->get_transform());
        banner->Panel = panel->get_transform().As<OrvanEngine::RectTransform>();
        banner->Title = Part("Title", panel->get_transform())->AddComponent<OrvanEngine::UI::Text>();
        banner->Amount = Part("Amount", panel->get_transform())->AddComponent<OrvanEngine::UI::Text>();
        const Ref<OrvanEngine::GameObject> holder = Part("Tiers", panel->get_transform());
        banner->Tiers = holder->get_transform().As<OrvanEngine::RectTransform>();
        // Runs through kTierCount itself: eight graphics for counts, at 0 to 7, and one more for
        // ShowAmount, nine in all.
        for (int32_t i = 0; i <= CountBanner::kTierCount; ++i)
        {
            const Ref<OrvanEngine::GameObject> tier = Part("Tier" + std::to_string(i), holder->get_transform());
            Part("Label", tier->get_transform())->AddComponent<OrvanEngine::UI::Text>();
            tiers.push_back(tier);
        }
        // Called by hand once the fields and the tiers are in place; from here until a show the
        // tests expect alpha 0 and no tier.
        banner->Awake();
    }
    // Frames of the game's clock until the banner is idle (at most `limit`); how many ran.
    int32_t RunToIdle(int32_t limit = 600)
    {
        int32_t frames = 0;
        // The limit ends the loop for a banner that never becomes idle. 600 frames are 10 s, well
        // beyond a full show of about 144 frames.
        while (banner->get_IsAnimating() && frames < limit)
        {
            // The first time is the game's, the second is unscaled; the pop-in uses the second,
            // the hold the first.
            banner->Step(kFrame, kFrame);
            ++frames;
        }
        return frames;
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (const Ref<OrvanEngine::GameObject>& tier : tiers)
            shown.push_back(tier->get_activeSelf());
        return shown;
    }
    float Scale() const { return banner->Panel->get_localScale().x; }
};

TEST_F(CountBannerWorld, AShowPopsInHoldsTwoSecondsAndFadesAndIsAnimatingUntilTheFadeEnds)
{
    EXPECT_FALSE(banner->get_IsAnimating());
    EXPECT_FLOAT_EQ(group->get_alpha(), 0.0f);
    EXPECT_EQ(Shown(), std::vector<bool>(9, false)) << "nothing shows before a show";
    banner->ShowCount(5, 120);
    EXPECT_TRUE(banner->get_IsAnimating());
    // The $count$ of the title is replaced and the whole text put in capitals.
    EXPECT_EQ(banner->get_TitleText(), "5 AT ONCE");
    EXPECT_EQ(banner->Amount->get_text()->ToUTF8(), "120");
    EXPECT_EQ(banner->get_ShownTier(), 2);
    std::vector<bool> only(9, false);
    only[2] = true;
    EXPECT_EQ(Shown(), only);
    EXPECT_FLOAT_EQ(group->get_alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    // The pop-in takes 0.2 s of unscaled time: a paused game's hold does not run meanwhile.
    for (int32_t i = 0; i < 12; ++i)
        banner->Step(0.0f, kFrame);
    // 12 frames of 1/60 s make up the 0.2 s, though the game's time was 0 in all of them.
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(banner->get_Phase(), CountBannerPhase::Hold);
    for (int32_t i = 0; i < 600; ++i)
        banner->Step(0.0f, kFrame);
    EXPECT_EQ(banner->get_Phase(), CountBannerPhase::Hold) << "the hold counts the game's time";
    // 2 s of hold, then 0.2 s of fade; the count stays until the fade has ended.
    int32_t frames = 0;
    while (banner->get_Phase() == CountBannerPhase::Hold)
    {
        banner->Step(kFrame, kFrame);
        ++frames;
    }
    // Allows a frame either way, since adding 1/60 in floats may reach 2 s just before or after
    // frame 120.
    EXPECT_NEAR(frames, 120, 1);
    EXPECT_EQ(banner->get_Count(), 5);
    banner->Step(kFrame, kFrame);
    EXPECT_GT(group->get_alpha(), 0.0f);
    EXPECT_LT(group->get_alpha(), 1.0f);
    EXPECT_TRUE(banner->get_IsAnimating());
    // 12 frames of fade less the one stepped above.
    EXPECT_NEAR(RunToIdle(), 11, 1);
    EXPECT_FALSE(banner->get_IsAnimating());
    EXPECT_EQ(banner->get_Count(), 0);
    EXPECT_FLOAT_EQ(group->get_alpha(), 0.0f);
}

TEST_F(CountBannerWorld, ALowerCountIsIgnoredDuringTheHoldAHigherOneExtendsItAndOneDuringTheFadeStartsOver)
{
    banner->ShowCount(6, 50);
    for (int32_t i = 0; i < 12 + 60; ++i)   // the pop-in and one second of hold
        banner->Step(kFrame, kFrame);
    banner->ShowCount(4, 10);
    EXPECT_EQ(banner->get_Count(), 6) << "a lower count during the hold";
    EXPECT_EQ(banner->get_ShownTier(), 3);
    EXPECT_EQ(banner->Amount->get_text()->ToUTF8(), "50");
    banner->ShowCount(7, 80);
    EXPECT_EQ(banner->get_Count(), 7);
    EXPECT_EQ(banner->get_Phase(), CountBannerPhase::Hold) << "no second pop-in";
    int32_t frames = 0;
    while (banner->get_Phase() == CountBannerPhase::Hold)
    {
        banner->Step(kFrame, kFrame);
        ++frames;
    }
    // Without a restart about 60 frames would be left, as one second of the hold had already run.
    EXPECT_NEAR(frames, 120, 1) << "the hold starts again from the higher count";
    // In the fade a lower count is taken, and the banner pops in again.
    banner->Step(kFrame, kFrame);
    // The show below is taken only because the banner is fading; during the hold a count of 3
    // would be ignored.
    ASSERT_EQ(banner->get_Phase(), CountBannerPhase::Fade);
    banner->ShowCount(3, 5);
    EXPECT_EQ(banner->get_Count(), 3);
    EXPECT_EQ(banner->get_Phase(), CountBannerPhase::ScaleIn);
    EXPECT_FLOAT_EQ(group->get_alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    // Pop-in, hold and fade of a whole new show, 144 frames.
    EXPECT_NEAR(RunToIdle(), 12 + 120 + 12, 2);
}

TEST_F(CountBannerWorld, TheSpecialShowHandsItsAmountOnOnceAtTheHoldsEndAndASecondOneReplacesTheFirst)
{
    std::vector<std::string> done;
    // The cast drops the decimals that std::to_string would write for a double.
    banner->ShowAmount(30, [&](double amount) { done.push_back("first " + std::to_string(static_cast<int>(amount))); });
    EXPECT_EQ(banner->get_ShownTier(), CountBanner::kTierCount);
    EXPECT_EQ(banner->get_Count(), 0);
    for (int32_t i = 0; i < 60; ++i)
        banner->Step(kFrame, kFrame);
    // 60 frames are the 12 of the pop-in and 48 of the hold, so the hold's end is not reached yet.
    EXPECT_TRUE(done.empty());
    // Drops the first callback uncalled and starts over with a pop-in, which is why the frames to
    // the fade come to 12 + 120.
    banner->ShowAmount(45, [&](double amount) { done.push_back("second " + std::to_string(static_cast<int>(amount))); });
    int32_t frames = 0;
    while (banner->get_Phase() != CountBannerPhase::Fade)
    {
        banner->Step(kFrame, kFrame);
        ++frames;
    }
    EXPECT_EQ(done, std::vector<std::string>{"second 45"}) << "at the hold's end, before the fade";
    EXPECT_NEAR(frames, 12 + 120, 1);
    RunToIdle();
    // The fade must not call the callback again.
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(CountBannerWorld, ACountBelowThreeShowsNoTierWithAWarningAndAnAmountThatIsNoNumberReadsZero)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    // The show still runs its whole course: a count without a tier costs only the graphic, and the
    // NaN is written as "0".
    banner->ShowCount(2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Shown(), std::vector<bool>(9, false));
    EXPECT_EQ(MessagesWith(log, "Count banner: no graphic for a count of 2").size(), 1u);
    EXPECT_EQ(banner->Amount->get_text()->ToUTF8(), "0");
    EXPECT_TRUE(banner->get_IsAnimating());
    RunToIdle();
    // RunToIdle also returns at its limit, so this is what shows that the banner really finished.
    EXPECT_FALSE(banner->get_IsAnimating());
}
} // namespace
} // namespace Game::test

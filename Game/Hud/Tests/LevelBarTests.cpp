// The HUD's level bar: queued gains fill it in eased steps that roll over into the
// next level once a frame, the highest level keeps paying its price, a loss moves it
// down within the level, a refresh starts again from the player; and the HUD gives
// it a kill's experience once, not again as the price the level-up paid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Hud/Hud/PlayerLevelBar.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using Hud::PlayerLevelBar;
using OrvanEngine::Ref;

constexpr float kFrame = 1.0f / 60.0f;

// A player with one hero and empty currencies, and a level bar driven by hand through Step. The
// balance, the level cap and the current game are process-wide, so SetUp changes them and TearDown
// puts them back or clears them.
struct LevelBarWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<PlayerLevelBar> bar;
    Ref<OrvanEngine::GameObject> belowMax, atMax;
    // Filled by the bar's callback with the level reached, one entry per roll-over, in order.
    std::vector<int32_t> levelledUp;
    int32_t keptCap = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        // Levels 1, 2, 3 ask 15, 22 and 33 (the sample's balance).
        auto config = std::make_shared<GameConfig>();
        // A level asks base x growth to the power of the level, fraction dropped: 10 x 1.5 = 15,
        // 10 x 2.25 = 22.5 and so 22, 10 x 3.375 = 33.75 and so 33.
        config->Balance.ExponentialBase = 10;
        config->Balance.ExponentialGrowth = 1.5f;
        ConfigProvider::Current().SetConfig(config);
        keptCap = ProgressBalance::Current().levelCap;
        if (!LocalizedText::ActiveTable().ContainsKey(PlayerLevelBar::kLevelKey))   // the table outlives a test
            LocalizedText::ActiveTable().Add(PlayerLevelBar::kLevelKey, "Level $level$");
        ServiceRegistry::set_Game(model);
        model->player = std::make_shared<Player>();
        // Every currency is set to zero so that tests start from known values and not from a new
        // player's defaults.
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        auto hero = std::make_shared<Character>();
        hero->Owner = model->player.get();
        model->player->characters.push_back(hero);
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("LevelBar");
        bar = go->AddComponent<PlayerLevelBar>();
        belowMax = OrvanEngine::New<OrvanEngine::GameObject>("Bar");
        atMax = OrvanEngine::New<OrvanEngine::GameObject>("Max");
        bar->BelowMax = belowMax;
        bar->AtMax = atMax;
        // The callback points back at this fixture, so the bar must not roll over once the fixture
        // is gone.
        bar->LevelledUp = [this](int32_t level) { levelledUp.push_back(level); };
        // Started last, when the two marks and the callback are in place.
        bar->StartAnimator();
    }
    void TearDown() override
    {
        ConfigProvider::Current().SetConfig(nullptr);
        ProgressBalance::Current().levelCap = keptCap;
        ServiceRegistry::set_Game(nullptr);
        GameWorld::TearDown();
    }
    // Frames until the bar is idle (at most `limit`); how many ran.
    int32_t RunToIdle(int32_t limit = 600)
    {
        // A step's end shows in the frame after its time ran out (and may roll over what is left).
        int32_t frames = 0;
        // Two idle frames in a row are asked for, because one idle reading may fall between a
        // step's end and the roll-over that follows. Any animating frame sets the count back to
        // zero.
        int32_t idle = 0;
        // The limit keeps a bar that never settles from hanging the test; callers then see it
        // still animating.
        while (idle < 2 && frames < limit)
        {
            bar->Step(kFrame);
            ++frames;
            idle = bar->IsAnimating() ? 0 : idle + 1;
        }
        return frames;
    }
};

TEST_F(LevelBarWorld, GainsRollOverIntoTheNextLevelsAndTheHighestKeepsPayingItsPrice)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        int32_t cap, level;
        double experience;
        std::vector<double> gains;
        int32_t endLevel;
        double endExperience;
        std::vector<int32_t> levelUps;
        bool atMaxShown;
    };
    // Two rows traced: 10 + 30 = 40 at level 1 pays 15 and then 22, leaving 3 at level 3. At the
    // cap of 2, a gain of 30 pays 22 and leaves 8, and the callback reports level 2 again although
    // the level did not rise. A loss stops at zero and does not give a level back.
    const Case cases[] = {
        {"a gain within the level", 50, 1, 2, {5}, 1, 7, {}, false},
        {"gains queued together are one step", 50, 1, 2, {5, 3, 1}, 1, 11, {}, false},
        {"exactly the price rolls over to an empty bar", 50, 1, 0, {15}, 2, 0, {2}, false},
        {"one gain across two levels", 50, 1, 10, {30}, 3, 3, {2, 3}, false},
        {"at the highest level the price is still paid", 2, 2, 0, {30}, 2, 8, {2}, true},
        {"reaching the highest level shows its mark", 2, 1, 0, {16}, 2, 1, {2}, true},
        {"a loss moves the bar down within the level", 50, 1, 10, {-4}, 1, 6, {}, false},
        {"a loss below the level's start stops at empty", 50, 2, 5, {-50}, 2, 0, {}, false},
        {"gains that cancel out are no step", 50, 1, 5, {4, -4}, 1, 5, {}, false},
        {"what is no number is not queued", 50, 1, 5, {std::nan(""), inf, -inf, 2}, 1, 7, {}, false},
    };
    for (const Case& c : cases)
    {
        // The bar and this list serve all the rows, so the last row's level-ups must go before the
        // next begins.
        levelledUp.clear();
        // Set before Show, so that the bar already starts the row under its own cap.
        ProgressBalance::Current().levelCap = c.cap;
        bar->Show(c.level, true, c.experience);
        for (double gain : c.gains)
            bar->AddAmount(gain);
        RunToIdle();
        // Also shows that the run ended because the bar settled and not because it hit the frame
        // limit.
        EXPECT_FALSE(bar->IsAnimating()) << c.name;
        EXPECT_EQ(bar->get_LevelShown(), c.endLevel) << c.name;
        EXPECT_NEAR(bar->get_ExperienceShown(), c.endExperience, 1e-9) << c.name;
        EXPECT_EQ(levelledUp, c.levelUps) << c.name;
        // The fill is the experience over the level's price: for the row ending at level 3 with 3,
        // that is 3 / 33, about 0.091.
        EXPECT_FLOAT_EQ(bar->get_FractionShown(), static_cast<float>(c.endExperience / PlayerLevelBar::LevelNeed(c.endLevel))) << c.name;
        // The localized text is "Level $level$"; the bar shows it in capitals with the number put
        // in.
        EXPECT_EQ(bar->get_LevelTextShown(), "LEVEL " + std::to_string(c.endLevel)) << c.name;
        EXPECT_EQ(atMax->get_activeSelf(), c.atMaxShown) << c.name;
        EXPECT_EQ(belowMax->get_activeSelf(), !c.atMaxShown) << c.name;
    }
}

// Follows a single gain of 30 from 10 frame by frame, to check the shape of the easing and that
// the two roll-overs do not share a frame.
TEST_F(LevelBarWorld, AStepEasesOverItsTimeAndEachLevelRollsOverInAFrameOfItsOwn)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    bar->Show(1, true, 10);
    bar->AddAmount(30);
    std::vector<double> shown;
    std::vector<int32_t> levels;
    // The step takes 0.13 x 60 = 7.8, so 8 frames; the remaining ones leave room for roll-overs
    // and for the closing log line.
    for (int32_t frame = 0; frame < 12; ++frame)
    {
        bar->Step(kFrame);
        // Adds back the prices already paid, so the total keeps rising across a roll-over: at
        // level 3 with 3 experience it is 3 + 15 + 22 = 40.
        shown.push_back(bar->get_ExperienceShown() + (bar->get_LevelShown() >= 2 ? 15 : 0) + (bar->get_LevelShown() >= 3 ? 22 : 0));
        levels.push_back(bar->get_LevelShown());
    }
    // 0.13 s of quadratic easing out: 8 frames at 60 a second, rising ever more slowly to 40 in all.
    for (size_t i = 1; i < 8; ++i)
    {
        EXPECT_GT(shown[i], shown[i - 1]) << i;
        // Easing out means that no frame adds more than the one before it. Two earlier frames are
        // needed to compare, and 1e-9 allows for rounding.
        if (i >= 2)
        {
            EXPECT_LE(shown[i] - shown[i - 1], shown[i - 1] - shown[i - 2] + 1e-9) << i;
        }
    }
    EXPECT_EQ(shown[0], 10) << "the first frame shows the step's start";
    EXPECT_DOUBLE_EQ(shown.back(), 40);
    // -1 stands for a level not seen yet. If level 3 never came, firstThree stays below firstTwo
    // and the comparison fails as it should.
    int32_t firstTwo = -1, firstThree = -1;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        if (levels[i] == 2 && firstTwo < 0)
            firstTwo = static_cast<int32_t>(i);
        if (levels[i] == 3 && firstThree < 0)
            firstThree = static_cast<int32_t>(i);
    }
    ASSERT_GE(firstTwo, 0);
    EXPECT_GT(firstThree, firstTwo) << "two levels, two frames";
    EXPECT_EQ(MessagesWith(log, "HUD: level bar: level ").size(), 2u);
    EXPECT_EQ(bar->get_LevelUps(), 2);
    // One line when the step has ended, not one a frame.
    const std::vector<std::string> reads = MessagesWith(log, "HUD: level bar reads ");
    ASSERT_EQ(reads.size(), 1u);
    // Finding the text at position 0 tests only the start of the line, because the frame number
    // after it depends on the run.
    EXPECT_EQ(reads[0].rfind("HUD: level bar reads \"LEVEL 3\", 0.091 full, at frame ", 0), 0u) << reads[0];
}

TEST_F(LevelBarWorld, AGainArrivingDuringAStepIsTheNextStepAndARefreshDropsWhatIsQueued)
{
    bar->Show(1, true, 0);
    bar->AddAmount(4);
    // Stepping starts the gain of 4, which takes it off the queue. The 3 and 2 that follow are
    // then the only ones pending, counted as two gains although they run as one step of 5.
    bar->Step(kFrame);
    bar->Step(kFrame);
    bar->AddAmount(3);
    bar->AddAmount(2);
    EXPECT_EQ(bar->get_PendingCount(), 2);
    RunToIdle();
    EXPECT_DOUBLE_EQ(bar->get_ExperienceShown(), 9);

    // The player's real values, whatever was queued or running.
    model->player->level = 4;
    model->player->SetCurrency(static_cast<CurrencyKind>(PlayerLevelBar::kExperienceKind), 12);
    bar->AddAmount(8);
    bar->Step(kFrame);
    bar->AddAmount(5);
    bar->Refresh();
    EXPECT_EQ(bar->get_PendingCount(), 0);
    EXPECT_FALSE(bar->IsAnimating());
    // Run on after the refresh to show that no dropped gain turns up later: the bar must still
    // read 12.
    RunToIdle();
    EXPECT_EQ(bar->get_LevelShown(), 4);
    EXPECT_DOUBLE_EQ(bar->get_ExperienceShown(), 12);

    // A disabled bar does not step; enabled again it takes up what was queued meanwhile.
    bar->OnDisable();
    bar->AddAmount(6);
    bar->Step(kFrame);
    EXPECT_DOUBLE_EQ(bar->get_ExperienceShown(), 12);
    bar->OnEnable();
    RunToIdle();
    EXPECT_DOUBLE_EQ(bar->get_ExperienceShown(), 18);
}

TEST_F(LevelBarWorld, ALevelThatAsksNothingShowsEmptyAndNeverRollsOverAndAHugeGainEndsInItsLevel)
{
    // With a base of 0 a level costs nothing. Rolling over while the experience covers the price
    // would then never end, and the fill would divide by zero, so the bar has to treat this price
    // as a case of its own.
    Core::ServiceRegistry::get_Balance().ExponentialBase = 0;
    bar->Show(1, true, 5);
    bar->AddAmount(100);
    RunToIdle();
    EXPECT_TRUE(levelledUp.empty());
    EXPECT_EQ(bar->get_FractionShown(), 0.0f);
    EXPECT_EQ(bar->get_LevelShown(), 1);

    // 1000 in one gain from level 1: more levels than the step has frames, each its own frame, none left over.
    Core::ServiceRegistry::get_Balance().ExponentialBase = 10;
    // Show starts the bar afresh, so nothing from the free level above carries into this part.
    bar->Show(1, true, 0);
    bar->AddAmount(1000);
    RunToIdle();
    double rest = 1000;
    int32_t level = 1;
    // Works out the expected end by paying each level's price in turn: levels 1 to 8 cost 734
    // together, so 1000 ends at level 9 with 266 left. The loop ends only because the base is 10
    // again; at price 0 it would run forever.
    while (rest >= PlayerLevelBar::LevelNeed(level))
        rest -= PlayerLevelBar::LevelNeed(level++);
    EXPECT_EQ(bar->get_LevelShown(), level);
    EXPECT_NEAR(bar->get_ExperienceShown(), rest, 1e-6);
    EXPECT_LT(bar->get_FractionShown(), 1.0f);
    EXPECT_EQ(static_cast<int32_t>(levelledUp.size()), level - 1);
}

// Puts the bar under a real HUD and connects the level-up step, so that a currency change travels
// from the player through the event hub to the bar. The ports and the level-up step are shared by
// the process and are kept for TearDown.
struct LevelBarHudWorld : LevelBarWorld
{
    Ref<Hud::HudController> hud;
    ModePorts keptPorts;
    std::function<void(Player&)> keptStep;
    void SetUp() override
    {
        LevelBarWorld::SetUp();
        keptPorts = ModePorts::Current();
        keptStep = CurrencyOps::LevelUpStep();
        // With this step in place, adding experience also pays for a level-up when the player can
        // afford one, so one call can produce both a gain and a price.
        CurrencyOps::LevelUpStep() = &LevelOps::LevelUpWhileAffordable;
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        // The bar becomes a child before the HUD is initialized; the test's first check is that
        // the HUD has this very bar.
        bar->get_transform()->SetParent(go->get_transform(), false);
        hud = go->AddComponent<Hud::HudController>();
        hud->Counters = go->AddComponent<Hud::HudElementDirectory>();
        hud->Initialize(nullptr);
        hud->OnEnable();
    }
    void TearDown() override
    {
        // The HUD is disabled while the hub is still registered, and only then are the events and
        // the kept hooks put back.
        hud->OnDisable();
        ServiceRegistry::ClearEvents();
        CurrencyOps::LevelUpStep() = keptStep;
        ModePorts::Current() = keptPorts;
        HudAbilityReset::Hud() = nullptr;
        LevelBarWorld::TearDown();
    }
};

TEST_F(LevelBarHudWorld, AKillsExperienceReachesTheBarOnceAndTheLevelUpsPriceIsTheBarsOwnRollOver)
{
    ASSERT_EQ(hud->get_LevelBar(), bar);
    model->player->level = 1;
    // 10 is below level 1's price of 15, so no level-up is mixed into this first change.
    CurrencyOps::Add(model->player.get(), CurrencyOps::kExperience, 0, std::string(), CurrencyContext{}, 10);
    EXPECT_EQ(bar->get_LevelShown(), 1) << "a change that does not fly shows at once";
    EXPECT_DOUBLE_EQ(bar->get_ExperienceShown(), 10);

    // A kill's 15: the player reaches level 2 with 10 left, and the bar gets there by its own steps.
    CurrencyOps::Add(model->player.get(), CurrencyOps::kExperience, 1, std::string(), CurrencyContext{}, 15);
    ASSERT_EQ(model->player->level, 2);
    ASSERT_DOUBLE_EQ(model->player->GetCurrency(CurrencyOps::kExperience), 10);
    EXPECT_EQ(bar->get_LevelShown(), 1) << "the price the level-up paid did not reset the bar";
    // A single pending gain, the 15 itself: the 15 paid for the level is not queued as a loss. The
    // bar then goes 10 + 15 = 25, pays 15 by its own roll-over and ends at 10, the same as the
    // player.
    EXPECT_EQ(bar->get_PendingCount(), 1);
    RunToIdle();
    EXPECT_EQ(bar->get_LevelShown(), model->player->level);
    EXPECT_DOUBLE_EQ(bar->get_ExperienceShown(), model->player->GetCurrency(CurrencyOps::kExperience));
    EXPECT_EQ(bar->get_LevelUps(), 1);

    // A loss that is no level-up's price shows at once.
    CurrencyOps::Add(model->player.get(), CurrencyOps::kExperience, 0, std::string(), CurrencyContext{}, -4);
    // Read without running a frame, so the 10 - 4 = 6 cannot have come from a queued step.
    EXPECT_DOUBLE_EQ(bar->get_ExperienceShown(), 6);
}
} // namespace
} // namespace Game::test

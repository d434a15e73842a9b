// The menu side's stand-in for the survival mode's screens: its content window
// shows a banner once and lets it go, keeps the results until they are closed,
// and the ports another subsystem published are kept.
#include <gtest/gtest.h>

#include "Game/Bootstrap/UiModePorts.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
struct UiModePortsWorld : GameWorld
{
};

class FixedResultsSummary final : public IModeResultsData
{
public:
    ModeResultsSummary summary;
    int builds = 0;
    ModeResultsSummary Build() override
    {
        ++builds;
        return summary;
    }
};

class OtherModeMenus final : public IModeMenus
{
public:
    void OpenMenu(int32_t, int32_t, std::any, bool, bool, float) override {}
    void CloseMenu(bool) override {}
    bool IsBusy() override { return false; }
    bool IsOpen(int32_t) override { return false; }
};

TEST_F(UiModePortsWorld, TheContentWindowShowsABannerOnceAndTheResultsUntilTheyAreClosed)
{
    ModePorts ports;
    Ui::UiModePorts::Publish(ports);
    ASSERT_TRUE(ports.menus && ports.resultsView && ports.bannerView && ports.messages && ports.featurePanels && ports.pendingRewards);
    EXPECT_FALSE(ports.hud) << "no HUD of the menu side yet";

    StageBannerPresenter banner(ports.bannerView.get());
    FixedResultsSummary data;
    data.summary = ModeResultsSummary{5, true, 0, false};
    ModeResultsPresenter results(&data, ports.resultsView.get(), ports.menus.get());
    const StageBannerArgs first{0};
    const std::string title = StageBannerPresenter::FormatTitle(&first);
    {
        ScriptLogCapture log;
        StageBannerOpener(ports.menus).Open(0);
        EXPECT_TRUE(log.ExpectMessages({"Menus: menu 27 opened with content 82", "Stage banner: " + title, "Menus: menu 27 closed (content 82)"}));
        EXPECT_FALSE(ports.menus->IsOpen(ModeMenuIds::kContentWindow)) << "an announcement waits for nothing";
    }
    {
        ScriptLogCapture log;
        ModeResultsOpener(ports.menus).Open();
        EXPECT_TRUE(log.ExpectMessages({"Menus: menu 27 opened with content 81", "Mode results: reached 5, no best before, a new best, nothing unclaimed"}));
        EXPECT_EQ(data.builds, 1);
        EXPECT_TRUE(ports.menus->IsOpen(ModeMenuIds::kContentWindow));
        data.summary = ModeResultsSummary{5, false, 5, true};
        ModeResultsOpener(ports.menus).Open();
        EXPECT_EQ(log.Messages().back(), "Mode results: reached 5, best 5, not a new best, rewards unclaimed");
        ports.resultsView->CloseClicked().Raise();
        EXPECT_EQ(log.Messages().back(), "Menus: menu 27 closed (content 81)");
        EXPECT_FALSE(ports.menus->IsOpen(ModeMenuIds::kContentWindow));
    }

    {
        ScriptLogCapture log;
        ports.pendingRewards->SetRowCount(2);
        ports.pendingRewards->SetRow(0, ModeRewardRow{"Coins", "coin", 150});
        ports.pendingRewards->SetRow(1, ModeRewardRow{"Energy", "energy", 12});
        ports.pendingRewards->SetRowCount(0);
        EXPECT_TRUE(log.ExpectMessages({"Mode rewards panel: 2 rows: Coins 150, Energy 12", "Mode rewards panel: nothing pending"}));
    }

    // A window of another subsystem keeps its own views; the empty ports still get theirs.
    ModePorts other;
    auto menus = std::make_shared<OtherModeMenus>();
    other.menus = menus;
    Ui::UiModePorts::Publish(other);
    EXPECT_EQ(other.menus.get(), menus.get());
    EXPECT_FALSE(other.resultsView);
    EXPECT_FALSE(other.bannerView);
    EXPECT_TRUE(other.messages);
}
} // namespace
} // namespace Game::test

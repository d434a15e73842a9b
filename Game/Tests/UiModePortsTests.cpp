// The menu side's stand-in for the survival mode's screens: its content window
// shows a banner once and lets it go, keeps the results until they are closed,
// the HUD tells its mode widget only while it shows it, the view presets keep
// one preset a key, the intro's views play on the HUD, and the ports another
// subsystem published are kept.
#include <gtest/gtest.h>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiModePorts.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Hud/CharacterViews/ViewPresetController.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// The tests start from an empty ModePorts, let Publish fill it and then use the ports through
// openers, presenters and plain interface calls. What the views show is read from the script log,
// so wording, order and number of messages are the expected result; a port is cast to its concrete
// type where its state has to be read too. The presenters get raw pointers from the ports, which
// therefore have to outlive them. The fixture adds nothing to GameWorld and just gives the tests
// their own suite.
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

// Its methods do nothing, since only its identity is compared after Publish.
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
    EXPECT_TRUE(ports.hud && ports.viewPresets && ports.introViews);

    // Both presenters exist before a window is opened, since they give the views their contents.
    StageBannerPresenter banner(ports.bannerView.get());
    FixedResultsSummary data;
    data.summary = ModeResultsSummary{5, true, 0, false};
    ModeResultsPresenter results(&data, ports.resultsView.get(), ports.menus.get());
    const StageBannerArgs first{0};
    // Built with the presenter's own formatter, so the expected log follows a change of the
    // title's wording.
    const std::string title = StageBannerPresenter::FormatTitle(&first);
    {
        ScriptLogCapture log;
        // The test makes no closing call, yet the close is expected: the banner's window ends
        // within Open.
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
        // Written while the window is still open; the second Open has to ask for a new summary and
        // show it.
        data.summary = ModeResultsSummary{5, false, 5, true};
        ModeResultsOpener(ports.menus).Open();
        EXPECT_EQ(log.Messages().back(), "Mode results: reached 5, best 5, not a new best, rewards unclaimed");
        // The click is raised on the view and not sent to the menus; the results presenter, which
        // was given both, turns it into the close.
        ports.resultsView->CloseClicked().Raise();
        EXPECT_EQ(log.Messages().back(), "Menus: menu 27 closed (content 81)");
        EXPECT_FALSE(ports.menus->IsOpen(ModeMenuIds::kContentWindow));
    }

    {
        ScriptLogCapture log;
        // The count comes first and the rows fill it. One line is expected for both rows, so
        // nothing is logged while row 1 is still empty.
        ports.pendingRewards->SetRowCount(2);
        ports.pendingRewards->SetRow(0, ModeRewardRow{"Coins", "coin", 150});
        ports.pendingRewards->SetRow(1, ModeRewardRow{"Energy", "energy", 12});
        ports.pendingRewards->SetRowCount(0);
        EXPECT_TRUE(log.ExpectMessages({"Mode rewards panel: 2 rows: Coins x150, Energy x12", "Mode rewards panel: nothing pending"}));
    }

    // A window of another subsystem keeps its own views; the empty ports still get theirs.
    ModePorts other;
    auto menus = std::make_shared<OtherModeMenus>();
    other.menus = menus;
    Ui::UiModePorts::Publish(other);
    EXPECT_EQ(other.menus.get(), menus.get());
    // These two views belong to the content window, so they stay empty when the window is not the
    // one Publish makes.
    EXPECT_FALSE(other.resultsView);
    EXPECT_FALSE(other.bannerView);
    EXPECT_TRUE(other.messages);
}

TEST_F(UiModePortsWorld, TheHudTellsItsModeWidgetOnlyWhileShownAndOnlyWhatChanged)
{
    ModePorts ports;
    Ui::UiModePorts::Publish(ports);
    auto hud = std::dynamic_pointer_cast<Ui::LoggedModeHud>(ports.hud);
    ASSERT_TRUE(hud);
    IModeHudView& widget = Deref(hud->ModeWidget());
    ASSERT_EQ(widget.ItemCount(), 3);
    // One refresh as the mode's presenter makes it: title, items, then the bar.
    auto refresh = [&](const std::vector<std::pair<std::string, bool>>& items, bool counter, const std::string& text, float progress) {
        widget.SetTitle("CYCLE 2");
        // Runs over the widget's three items, not over those given, so that items left from a
        // longer refresh are hidden: with two given, item 2 goes.
        for (int32_t i = 0; i < widget.ItemCount(); ++i)
        {
            const bool present = i < static_cast<int32_t>(items.size());
            widget.GetItem(i).SetVisible(present);
            if (present)
            {
                widget.GetItem(i).SetMarker(items[static_cast<size_t>(i)].second);
                widget.GetItem(i).SetText(items[static_cast<size_t>(i)].first);
            }
        }
        IModeProgressBar& bar = widget.GetProgressBar();
        bar.SetVisible(counter);
        bar.SetCounterText(text);
        bar.SetProgress(progress);
    };
    ScriptLogCapture log;
    refresh({{"19", false}, {"20", true}, {"21", false}}, true, "3 left", 0.25f);
    EXPECT_TRUE(log.ExpectNothing()) << "the standard widgets show";
    hud->SetButtonFlag(3, false);
    hud->ApplyButtonSet(true);
    hud->ShowModeWidgets(true);
    // Same values as the refresh made while hidden, and this time a line is expected: the hidden
    // refresh must not count as already shown.
    refresh({{"19", false}, {"20", true}, {"21", false}}, true, "3 left", 0.25f);
    refresh({{"19", false}, {"20", true}}, false, "", 0.0f);
    widget.GetProgressBar().PlayComplete();
    hud->ShowModeWidgets(false);
    refresh({{"1", false}}, true, "1 left", 0.5f);
    EXPECT_TRUE(log.ExpectMessages({"Mode HUD: button 3 off", "Mode HUD: the mode's button set", "Mode HUD: mode widgets shown, standard widgets hidden",
                                    "Mode HUD: \"CYCLE 2\", sections 19 20| 21, \"3 left\" at 0.25", "Mode HUD: \"CYCLE 2\", sections 19 20|, no counter",
                                    "Mode HUD: the section's bar plays its completion", "Mode HUD: standard widgets shown, mode widgets hidden"}));
    EXPECT_FALSE(hud->ButtonFlag(3));
    EXPECT_TRUE(hud->ButtonFlag(4)) << "a button no flag was set for is on";
    EXPECT_THROW(widget.GetItem(3), OrvanEngine::ArgumentOutOfRangeException);
}

TEST_F(UiModePortsWorld, ViewPresetsKeepOnePresetAKeyAndTheIntroPlaysOnTheHud)
{
    ModePorts ports;
    Ui::UiModePorts::Publish(ports);
    auto presets = std::dynamic_pointer_cast<Hud::ViewPresetController>(ports.viewPresets);
    ASSERT_TRUE(presets);
    EXPECT_FALSE(presets->FindPreset("")) << "an entry naming no preset";
    // The test registers no preset, so the first query under a key has to make one; the same key
    // then gives the same pointer.
    const std::shared_ptr<void> crypt = presets->FindPreset("crypt");
    ASSERT_TRUE(crypt);
    EXPECT_EQ(presets->FindPreset("crypt"), crypt);
    EXPECT_NE(presets->FindPreset("forest"), crypt);
    auto hud = std::dynamic_pointer_cast<Ui::LoggedModeHud>(ports.hud);
    ASSERT_TRUE(hud);
    ScriptLogCapture log;
    presets->SetTarget(crypt);
    EXPECT_FALSE(presets->GetActive()) << "set, not yet applied";
    // GetActive changes within this call, with no frame run in between, although a time of 1 s is
    // given.
    presets->Apply(1.0f);
    EXPECT_EQ(presets->GetActive(), crypt);
    EXPECT_EQ(presets->ActiveKey(), "crypt");

    ports.introViews->AnimateSideButtons(false);
    ports.introViews->ShowWorldLabel("FLOOR 3", 1.0f, 0.0f, -2.5f);
    OrvanEngine::Enumerator step = ports.introViews->ScriptedStep(1, 0.0f);
    // No frame is run between the calls: with a duration of 0 the step reaches its end by MoveNext
    // alone.
    while (step->MoveNext())
    {
    }
    EXPECT_TRUE(log.ExpectMessages({"View presets: \"crypt\" applied over 1 s", "Mode HUD: side buttons out", "Mode HUD: label \"FLOOR 3\" at (1.0, 0.0, -2.5)",
                                    "Mode intro views: scripted step 1 for 0 s", "Mode intro views: scripted step 1 done"}));
    // The calls went to introViews, yet the HUD's own state changed, so both ports work on one
    // HUD.
    EXPECT_FALSE(hud->SideButtonsShown());
    EXPECT_EQ(hud->Label(), "FLOOR 3");
}
} // namespace
} // namespace Game::test

#pragma once
// The survival mode's objects as the mode bootstrap makes them over the
// installed player, in the order they are made.
#include <memory>

#include "Game/Gameplay/Mode/ModeConfig.h"
#include "Game/Gameplay/Mode/ModePorts.h"

namespace Game
{
class IModeSpawner;
class ModeAnalytics;
class ModeAssetPreloader;
class ModeHints;
class ModeProgressHud;
class ModeResultsScreen;
class ModeFeaturePanelPresenter;
class StageBannerScreen;
class ModeViewPresets;
class ModeController;
class ModeDirector;
class ModeEndTrigger;
class ModeEntryFactors;
class ModeFloorIntroTrigger;
class ModeHeroSwitcher;
class ModeJumpCommand;
class ModeKitTracker;
class ModePendingRewardsView;
class ModeRewardBuilder;
class ModeRewardGranter;
class ModeRewardRules;
class ModeRun;
class ModeStageTable;
class ModeTransition;
class Player;

struct ModeSystem
{
    // First, so it goes last: the parts below keep the hub by address and leave it at teardown.
    std::shared_ptr<void> eventsHold;
    Player* player = nullptr;
    std::shared_ptr<ModeController> controller;
    std::shared_ptr<ModeStageTable> table;
    std::shared_ptr<ModeRun> run;
    SurvivalModeConfigRef config;
    std::shared_ptr<IModeSpawner> spawner;
    std::shared_ptr<ModeDirector> director;
    std::shared_ptr<ModeKitTracker> kitTracker;
    std::shared_ptr<ModeEntryFactors> entryFactors;
    std::shared_ptr<ModeHeroSwitcher> heroSwitcher;
    std::shared_ptr<ModeRewardBuilder> rewardBuilder;
    std::shared_ptr<ModeRewardGranter> rewardGranter;
    std::shared_ptr<ModeRewardRules> rewardRules;
    std::shared_ptr<ModeTransition> transition;
    std::shared_ptr<ModeJumpCommand> jumpCommand;
    std::shared_ptr<ModeAssetPreloader> preloader;
    std::shared_ptr<ModeFloorIntroTrigger> introTrigger;
    std::shared_ptr<ModeEndTrigger> endTrigger;
    // The ports as published at the build, kept alive for the parts that hold them.
    ModePorts ports;
    // Made only over the ports that are published.
    std::shared_ptr<ModeHints> hints;
    std::shared_ptr<ModeViewPresets> viewPresets;
    std::shared_ptr<ModeAnalytics> analytics;
    std::shared_ptr<IAnalyticsSender> analyticsSender;
    std::shared_ptr<ModeProgressHud> progressHud;
    std::shared_ptr<ModePendingRewardsView> pendingRewards;
    std::shared_ptr<ModeResultsScreen> resultsScreen;
    std::shared_ptr<StageBannerScreen> bannerScreen;
    std::shared_ptr<ModeFeaturePanelPresenter> featurePanel;
    std::shared_ptr<IModeMenuPresenter> menu80Presenter;

    // Makes every part over the player; the spawner is the floor's and the
    // configuration a copy of the asset unless given.
    static std::unique_ptr<ModeSystem> Build(Player* player, std::shared_ptr<IModeSpawner> spawner = nullptr, SurvivalModeConfigRef config = nullptr);
    // Each part disposed in the teardown's order and the registry emptied.
    void Teardown();
    ~ModeSystem();
};
} // namespace Game

#pragma once
// The survival mode's screens inside the content window (menu 27): the results
// of a run (content 81), which store the player's best, and the stage banner
// (content 82) with the announcement routine that shows it between stages,
// holding a fight in phase 4 at phase 3 meanwhile.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Game/Base/Delegate.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class FloorDefinition;
class IModeMenus;
class IModeFeaturePanelBinder;
class IModeFeaturePanels;
class ModeRun;
class ModeStageTable;
class Player;

struct ModeMenuIds
{
    static constexpr int32_t kContentWindow = 27;
    static constexpr int32_t kResults = 81;
    static constexpr int32_t kStageBanner = 82;
};

struct ModeResultsSummary
{
    int32_t reached = 0;
    bool isNewBest = false;
    int32_t best = 0;
    bool hasUnclaimed = false;
    bool operator==(const ModeResultsSummary&) const = default;
};

// What the results presenter asks of its data.
class IModeResultsData
{
public:
    virtual ~IModeResultsData() = default;
    virtual ModeResultsSummary Build() = 0;
};

class ModeResultsData final : public IModeResultsData
{
public:
    ModeResultsData(Player* player, std::shared_ptr<ModeRun> run) : m_Player(player), m_Run(std::move(run)) {}
    // Filled from the run, then the best stored and the player saved.
    ModeResultsSummary Build() override;
    void Fill(ModeResultsSummary& summary) const;
    void StoreBest();
    // The save (the save operation unless a test sets another).
    std::function<void(Player&)> save;

private:
    Player* m_Player;
    std::shared_ptr<ModeRun> m_Run;
};

// The results content's view (the HUD subsystem supplies it).
class IModeResultsView
{
public:
    virtual ~IModeResultsView() = default;
    virtual Event<>& Shown() = 0;
    virtual Event<>& RefreshRequested() = 0;
    virtual Event<>& CloseClicked() = 0;
    virtual void SetReached(int32_t reached) = 0;
    virtual void SetNewBest(bool newBest) = 0;
    virtual void SetBestVisible(bool visible) = 0;
    virtual void SetBest(int32_t best) = 0;
    virtual void SetHasUnclaimed(bool unclaimed) = 0;
};

class ModeResultsPresenter
{
public:
    ModeResultsPresenter(IModeResultsData* data, IModeResultsView* view, IModeMenus* menus);
    ~ModeResultsPresenter();
    void Dispose();
    void OnShown();
    void OnRefresh() { Show(m_Summary); }
    void OnClose();
    void Show(const ModeResultsSummary& summary);

private:
    IModeResultsData* m_Data;
    IModeResultsView* m_View;
    IModeMenus* m_Menus;
    ModeResultsSummary m_Summary;
    bool m_Subscribed = false;
};

class ModeResultsOpener final : public IModeResultsOpener
{
public:
    explicit ModeResultsOpener(std::shared_ptr<IModeMenus> menus) : m_Menus(std::move(menus)) {}
    void Open() override;

private:
    std::shared_ptr<IModeMenus> m_Menus;
};

struct StageBannerArgs
{
    int32_t stage = 0;
};

class StageBannerOpener final : public IStageBannerOpener
{
public:
    explicit StageBannerOpener(std::shared_ptr<IModeMenus> menus) : m_Menus(std::move(menus)) {}
    void Open(int32_t stage) override;

private:
    std::shared_ptr<IModeMenus> m_Menus;
};

class IStageBannerView
{
public:
    virtual ~IStageBannerView() = default;
    virtual Event<std::any>& Shown() = 0;
    virtual void SetTitle(const std::string& title) = 0;
};

class StageBannerPresenter
{
public:
    static constexpr const char* kTitleKey = "mode.banner.title";
    explicit StageBannerPresenter(IStageBannerView* view);
    ~StageBannerPresenter();
    void Dispose();
    void OnShown(std::any parameters);
    // The stage 1-based; no arguments: the null-reference error.
    static std::string FormatTitle(const StageBannerArgs* args);

private:
    IStageBannerView* m_View;
    bool m_Subscribed = false;
};

// The results content: its presenter over the view of content 81 and the
// run's data. Its Dispose drops the presenter.
class ModeResultsScreen
{
public:
    ModeResultsScreen(Player* player, std::shared_ptr<ModeRun> run, IModeResultsView* view, IModeMenus* menus);
    void Dispose();
    ModeResultsData& get_Data() { return m_Data; }
    bool HasPresenter() const { return m_Presenter != nullptr; }

private:
    ModeResultsData m_Data;
    std::unique_ptr<ModeResultsPresenter> m_Presenter;
};

// The stage banner content: its presenter over the view of content 82.
class StageBannerScreen
{
public:
    explicit StageBannerScreen(IStageBannerView* view) : m_Presenter(std::make_unique<StageBannerPresenter>(view)) {}
    void Dispose();
    bool HasPresenter() const { return m_Presenter != nullptr; }

private:
    std::unique_ptr<StageBannerPresenter> m_Presenter;
};

// The feature panel's presenter: the panel side's binder for content 79,
// started when made and stopped by Dispose.
class ModeFeaturePanelPresenter
{
public:
    static constexpr int32_t kContentId = 79;
    ModeFeaturePanelPresenter(IModeFeaturePanels& panels, Player* player, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table);
    ~ModeFeaturePanelPresenter() { Dispose(); }
    void Dispose();

private:
    std::shared_ptr<IModeFeaturePanelBinder> m_Binder;
};

// What the floor views ask of the floor they show: its definition and its number.
class IFloorInfo
{
public:
    virtual ~IFloorInfo() = default;
    virtual std::shared_ptr<FloorDefinition> GetFloorDefinition() = 0;
    virtual int32_t GetFloorNumber() = 0;
};

// The survival mode's answer, which the floor views take while the mode is
// active: the dungeon registry's special floor (the mode's own), and the
// floor number of the player's run, never below 1.
class ModeFloorInfo final : public IFloorInfo
{
public:
    // None without a registry.
    std::shared_ptr<FloorDefinition> GetFloorDefinition() override;
    // No game model or player: the null-reference error.
    int32_t GetFloorNumber() override;
};

// The standard answer: the dungeon registry's entry for the player's floor, numbered from 1.
class StandardFloorInfo final : public IFloorInfo
{
public:
    // None without a registry or past its list.
    std::shared_ptr<FloorDefinition> GetFloorDefinition() override;
    // No game model or player: the null-reference error.
    int32_t GetFloorNumber() override;
};

// What the floor views read: the mode's answer while the mode is active, the standard one otherwise.
IFloorInfo& CurrentFloorInfo();

// The banner between stages: a fight in phase 4 waits in phase 3 while it shows.
class StageAnnouncement final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Mode announcement: ";
    explicit StageAnnouncement(int32_t stage) : m_Stage(stage) {}
    OrvanEngine::Enumerator Run() override;
    // The phase change the routine runs (the floor's phase operation unless a test sets another).
    static std::function<void(int32_t phase)>& ChangePhase();

private:
    int32_t m_Stage;
};
} // namespace Game

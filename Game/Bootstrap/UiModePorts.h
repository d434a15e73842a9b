#pragma once
// The menu side's answers to the survival mode while the program has no menu
// framework of its own: a content window (menu 27) that shows the results
// (content 81) and the stage banner (82) in place, a message queue for the
// mode's toasts and texts, the base screen's panel of the run's pending
// rewards and the feature panel's binding (content 79). Each
// tells what it shows as one log line, so a run's screens can be followed in
// the program's log. The menu-side set-up publishes them where no other
// subsystem has published its own.
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/Delegate.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeRewards.h"
#include "Game/Gameplay/Mode/ModeScreens.h"

namespace Game::Ui
{
class LoggedResultsView final : public IModeResultsView
{
public:
    static constexpr const char* kLogPrefix = "Mode results: ";
    Event<>& Shown() override { return m_Shown; }
    Event<>& RefreshRequested() override { return m_Refresh; }
    Event<>& CloseClicked() override { return m_Close; }
    void SetReached(int32_t reached) override;
    void SetNewBest(bool newBest) override;
    void SetBestVisible(bool visible) override;
    void SetBest(int32_t best) override;
    void SetHasUnclaimed(bool unclaimed) override;
    // The content shown: its presenter fills it, then one line tells what it holds.
    void Show();

private:
    Event<> m_Shown, m_Refresh, m_Close;
    std::string m_Line;
};

class LoggedStageBannerView final : public IStageBannerView
{
public:
    static constexpr const char* kLogPrefix = "Stage banner: ";
    Event<std::any>& Shown() override { return m_Shown; }
    void SetTitle(const std::string& title) override;
    void Show(std::any parameters) { m_Shown.Raise(std::move(parameters)); }

private:
    Event<std::any> m_Shown;
};

// The content window: one content at a time. A banner is shown once and
// leaves the window at once; the results stay until closed.
class LoggedModeMenus final : public IModeMenus
{
public:
    static constexpr const char* kLogPrefix = "Menus: ";
    LoggedModeMenus(std::shared_ptr<LoggedResultsView> results, std::shared_ptr<LoggedStageBannerView> banner)
        : m_Results(std::move(results)), m_Banner(std::move(banner))
    {
    }
    void OpenMenu(int32_t menuId, int32_t option, std::any parameters, bool closeCurrent, bool replaceOverlay, float delay) override;
    void CloseMenu(bool flag) override;
    bool IsBusy() override { return false; }
    bool IsOpen(int32_t menuId) override { return m_Open != 0 && m_Open == menuId; }

private:
    std::shared_ptr<LoggedResultsView> m_Results;
    std::shared_ptr<LoggedStageBannerView> m_Banner;
    int32_t m_Open = 0;
    int32_t m_Content = 0;
};

class LoggedModeMessages final : public IModeMessages
{
public:
    static constexpr const char* kLogPrefix = "Messages: ";
    void QueueToast(const ModeToast& toast) override;
    void QueueCycleMessage(int32_t cycle) override;
    void QueueSavedMessage(float value) override;
    void ShowText(int32_t slot, const std::string& text) override;
    bool IsTutorialRunning() override { return false; }
};

// One line a refresh: the rows of the run's rewards waiting for its end.
class LoggedPendingRewards final : public IModeRewardListView
{
public:
    static constexpr const char* kLogPrefix = "Mode rewards panel: ";
    Event<>& RefreshRequested() override { return m_Refresh; }
    void SetRowCount(int32_t count) override;
    void SetRow(int32_t index, const ModeRewardRow& row) override;

private:
    Event<> m_Refresh;
    int32_t m_Count = 0;
    std::string m_Line;
};

class LoggedFeaturePanels final : public IModeFeaturePanels
{
public:
    static constexpr const char* kLogPrefix = "Mode feature panel: ";
    std::shared_ptr<IModeFeaturePanelBinder> MakeBinder(Player* player, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table,
                                                        int32_t contentId) override;
};

struct UiModePorts
{
    // Fills the menu side's ports that are none; the others are kept.
    static void Publish(ModePorts& ports);
};
} // namespace Game::Ui

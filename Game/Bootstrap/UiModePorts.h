#pragma once
// The menu side's answers to the survival mode while the program has no menu
// framework of its own: a content window (menu 27) that shows the results
// (content 81) and the stage banner (82) in place, a message queue for the
// mode's toasts and texts, the base screen's panel of the run's pending
// rewards, the HUD with its mode widget (the run's title, next sections and
// section bar), the view presets and the views a floor's intro plays on. Each
// tells what it shows as log lines, so a run's screens can be followed in the
// program's log. The menu side's set-up publishes them, with the feature panel's
// binder (content 79), where no other subsystem has published its own.
#include <any>
#include <cstdint>
#include <map>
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

// A queued reward's flying indicators: one a part, from where it was earned to the HUD's
// landing of the first configured id, a point fixed as the reward is collected (one line a
// part). Without scene views only the line.
class SceneRewardIndicators final : public IModeRewardIndicators
{
public:
    static constexpr const char* kLogPrefix = "Mode reward indicator: ";
    // The HUD ids the indicators fly to; the first is used (0: plain rewards' landing).
    static constexpr int32_t kTargetIds[] = {0};
    void Spawn(const Reward& reward, const Reward& part, const OrvanEngine::Vector3& from) override;
};

// The presenter of menu 80: its making and disposal, one line each.
class LoggedMenu80Presenter final : public IModeMenuPresenter
{
public:
    static constexpr const char* kLogPrefix = "Mode menu 80 presenter: ";
    LoggedMenu80Presenter();
    void Dispose() override;

private:
    bool m_Disposed = false;
};

// The HUD's mode widget: a title, three section items and the section's bar.
// While the HUD shows it, each refresh that changes it is one log line.
class LoggedModeHudWidget final : public IModeHudView
{
public:
    static constexpr const char* kLogPrefix = "Mode HUD: ";
    static constexpr int32_t kItemSlots = 3;
    LoggedModeHudWidget() : m_Bar(*this) {}
    int32_t ItemCount() override { return kItemSlots; }
    IModeHudItemView& GetItem(int32_t index) override;
    void SetTitle(const std::string& title) override { m_Title = title; }
    IModeProgressBar& GetProgressBar() override { return m_Bar; }
    void SetShown(bool shown);
    // What the widget shows, as its log line tells it.
    std::string Line() const;

private:
    class Item final : public IModeHudItemView
    {
    public:
        void SetVisible(bool visible) override { visible_ = visible; }
        void SetText(const std::string& text) override { text_ = text; }
        void SetMarker(bool lastInChapter) override { marker_ = lastInChapter; }
        bool visible_ = false, marker_ = false;
        std::string text_;
    };
    class Bar final : public IModeProgressBar
    {
    public:
        explicit Bar(LoggedModeHudWidget& widget) : widget_(widget) {}
        void SetVisible(bool visible) override { visible_ = visible; }
        // The last of a refresh's steps: the widget tells what it now shows.
        void SetProgress(float progress) override;
        void SetCounterText(const std::string& text) override { counter_ = text; }
        void PlayComplete() override;
        LoggedModeHudWidget& widget_;
        bool visible_ = false;
        float progress_ = 0;
        std::string counter_;
    };
    void Tell();
    Item& ItemAt(int32_t index);
    Item m_Items[kItemSlots];
    Bar m_Bar;
    std::string m_Title;
    bool m_Shown = false;
    std::string m_Told;
};

class LoggedModeHud final : public IModeHud
{
public:
    static constexpr const char* kLogPrefix = "Mode HUD: ";
    void SetButtonFlag(int32_t button, bool on) override;
    void ApplyButtonSet(bool modeSet) override;
    void ShowModeWidgets(bool on) override;
    IModeHudView* ModeWidget() override { return &m_Widget; }
    LoggedModeHudWidget& Widget() { return m_Widget; }
    // The side button groups tweened in or out.
    void AnimateSideButtons(bool shown);
    // The label over a world position.
    void ShowWorldLabel(const std::string& text, float x, float y, float z);
    // A button no flag was set for is on.
    bool ButtonFlag(int32_t button) const;
    bool ModeButtonSet() const { return m_ModeButtons; }
    bool ModeWidgetsShown() const { return m_ModeWidgets; }
    bool SideButtonsShown() const { return m_SideButtons; }
    const std::string& Label() const { return m_Label; }

private:
    LoggedModeHudWidget m_Widget;
    std::map<int32_t, bool> m_Buttons;
    bool m_ModeButtons = false, m_ModeWidgets = false, m_SideButtons = true;
    std::string m_Label;
};

// What a floor's intro plays on: the scene camera's field of view, the HUD's
// side buttons and label, and a scripted step that lasts its duration.
class LoggedIntroViews final : public IModeIntroViews
{
public:
    static constexpr const char* kLogPrefix = "Mode intro views: ";
    explicit LoggedIntroViews(std::shared_ptr<LoggedModeHud> hud) : m_Hud(std::move(hud)) {}
    // The main camera's field of view tweened through the coroutine service; no camera: only told.
    void AnimateCameraFov(float degrees, float seconds, float delay) override;
    void AnimateSideButtons(bool shown) override { m_Hud->AnimateSideButtons(shown); }
    void ShowWorldLabel(const std::string& text, float x, float y, float z) override { m_Hud->ShowWorldLabel(text, x, y, z); }
    OrvanEngine::Enumerator ScriptedStep(int32_t kind, float duration) override;

private:
    std::shared_ptr<LoggedModeHud> m_Hud;
};

struct UiModePorts
{
    // Fills the menu side's ports that are none; the others are kept.
    static void Publish(ModePorts& ports);
};
} // namespace Game::Ui

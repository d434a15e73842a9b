#pragma once
// What the survival mode asks of the menu side, the HUD, the tutorial runner's
// messages, the view presets, the analytics sender and a floor intro's views:
// the smallest interfaces those subsystems implement. Each is published in
// ModePorts and may be none; the mode leaves out what it would show through a
// port that is missing.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Game/Base/Delegate.h"
#include "ScriptApi/Coroutine.h"

namespace Game
{
class IModeRewardIndicators;
class IModeRewardListView;
class IModeResultsView;
class IStageBannerView;

// The menu manager as the mode uses it.
class IModeMenus
{
public:
    virtual ~IModeMenus() = default;
    virtual void OpenMenu(int32_t menuId, int32_t option, std::any parameters, bool closeCurrent, bool replaceOverlay, float delay) = 0;
    virtual void CloseMenu(bool flag) = 0;
    virtual bool IsBusy() = 0;
    virtual bool IsOpen(int32_t menuId) = 0;
};

// The progress widget of the mode's HUD.
class IVisibilityToggle
{
public:
    virtual ~IVisibilityToggle() = default;
    virtual void SetVisible(bool visible) = 0;
};
class IModeHudItemView : public virtual IVisibilityToggle
{
public:
    virtual void SetText(const std::string& text) = 0;
    virtual void SetMarker(bool lastInChapter) = 0;
};
class IModeProgressBar : public virtual IVisibilityToggle
{
public:
    virtual void SetProgress(float progress) = 0;
    virtual void SetCounterText(const std::string& text) = 0;
    virtual void PlayComplete() = 0;
};
class IModeHudView
{
public:
    virtual ~IModeHudView() = default;
    virtual int32_t ItemCount() = 0;
    virtual IModeHudItemView& GetItem(int32_t index) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual IModeProgressBar& GetProgressBar() = 0;
};

// The HUD controller's switches the mode flips.
class IModeHud
{
public:
    virtual ~IModeHud() = default;
    virtual void SetButtonFlag(int32_t button, bool on) = 0;
    // The HUD's mode button set (true) or its standard one.
    virtual void ApplyButtonSet(bool modeSet) = 0;
    virtual void ShowModeWidgets(bool on) = 0;
    // The widget of the mode-widget holder; none: no holder.
    virtual IModeHudView* ModeWidget() = 0;
};

// A toast of the tutorial runner's message queue.
struct ModeToast
{
    std::string text;
    std::string title;
    int32_t displayValue = 10;
    int32_t optionA = 0, optionB = 0;
    bool flagA = false, flagB = false, flagC = false;
    bool operator==(const ModeToast&) const = default;
};

class IModeMessages
{
public:
    virtual ~IModeMessages() = default;
    virtual void QueueToast(const ModeToast& toast) = 0;
    virtual void QueueCycleMessage(int32_t cycle) = 0;
    virtual void QueueSavedMessage(float value) = 0;
    virtual void ShowText(int32_t slot, const std::string& text) = 0;
    virtual bool IsTutorialRunning() = 0;
};

// The view preset controller: the active preset, the target and its transition.
class IModeViewPresets
{
public:
    virtual ~IModeViewPresets() = default;
    virtual std::shared_ptr<void> GetActive() = 0;
    virtual void SetTarget(std::shared_ptr<void> preset) = 0;
    virtual void Apply(float seconds) = 0;
    // The target applied as a routine whose element is the camera's move to wait on; by default
    // applied at once, the routine ending on its first step.
    virtual OrvanEngine::Enumerator CreateTransition(float seconds)
    {
        Apply(seconds);
        co_return;
    }
    // The preset for a key; none when there is none.
    virtual std::shared_ptr<void> FindPreset(const std::string& key) = 0;
};

// A named analytics event with its parameters in the order they were added.
struct AnalyticsCustomEvent
{
    using Value = std::variant<int32_t, double, std::string>;
    std::string name;
    std::vector<std::pair<std::string, Value>> parameters;
    void Add(std::string key, Value value) { parameters.emplace_back(std::move(key), std::move(value)); }
};
class IAnalyticsSender
{
public:
    virtual ~IAnalyticsSender() = default;
    virtual void Send(const AnalyticsCustomEvent& event) = 0;
};

// What a floor's intro asks of the scene views, the HUD and the tutorial runner.
class IModeIntroViews
{
public:
    virtual ~IModeIntroViews() = default;
    // The scene camera's field of view animated to degrees over seconds, after the delay.
    virtual void AnimateCameraFov(float degrees, float seconds, float delay) = 0;
    // The HUD's side buttons in or out, after the HUD's own side-button delay.
    virtual void AnimateSideButtons(bool shown) = 0;
    // The HUD's label at a world position.
    virtual void ShowWorldLabel(const std::string& text, float x, float y, float z) = 0;
    // The routine of a scripted step of the kind, lasting the duration.
    virtual OrvanEngine::Enumerator ScriptedStep(int32_t kind, float duration) = 0;
};

class ModeRun;
class ModeStageTable;
class Player;

// The mode's feature panel (content 79) as the panel side makes it: a panel and
// its view model over the run's data, and the binder that ties them to the view.
class IModeFeaturePanelBinder
{
public:
    virtual ~IModeFeaturePanelBinder() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};
class IModeFeaturePanels
{
public:
    virtual ~IModeFeaturePanels() = default;
    // A new panel with its view model over the player, the run and the table (and the
    // character prototypes and ability table the panel side reads), bound to the
    // view the menu directory holds for the content id.
    virtual std::shared_ptr<IModeFeaturePanelBinder> MakeBinder(Player* player, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table,
                                                                int32_t contentId) = 0;
};

// The menu side's presenter of the mode's menu 80: made with no arguments when
// the mode is built, disposed at its teardown.
class IModeMenuPresenter
{
public:
    virtual ~IModeMenuPresenter() = default;
    virtual void Dispose() = 0;
};

struct ModePorts
{
    std::shared_ptr<IModeMenus> menus;
    std::shared_ptr<IModeHud> hud;
    std::shared_ptr<IModeMessages> messages;
    std::shared_ptr<IModeViewPresets> viewPresets;
    std::shared_ptr<IAnalyticsSender> analytics;
    std::shared_ptr<IModeRewardIndicators> rewardIndicators;
    std::shared_ptr<IModeRewardListView> pendingRewards;
    std::shared_ptr<IModeIntroViews> introViews;
    // The content window's views of the results (content 81) and the stage banner (82).
    std::shared_ptr<IModeResultsView> resultsView;
    std::shared_ptr<IStageBannerView> bannerView;
    std::shared_ptr<IModeFeaturePanels> featurePanels;
    // Makes the presenter of menu 80.
    std::function<std::shared_ptr<IModeMenuPresenter>()> menu80Presenter;
    // Published by the subsystems that own them (tests set fakes).
    static ModePorts& Current();
};
} // namespace Game

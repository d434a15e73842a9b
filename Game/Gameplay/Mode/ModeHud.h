#pragma once
// The survival run on the HUD: the cycle's title, the current section and the
// two after it (the last of a chapter marked), and the section's progress bar
// with the count of defeats still needed. The builder fills the view data from
// the run; the presenter pushes it to the widget on the controller's change, on
// the menu side's refresh (event 34) and, for the bar, on every counted defeat.
// Also the preloader of the characters the current chapter can spawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Mode/ModeTransition.h"

namespace Game
{
class IModeHudView;
class IGameEvents;
class IUiEvents;
class ModeController;
class ModeRun;
class ModeStageTable;
class FloorState;

struct ModeHudItem
{
    std::string text;
    bool lastInChapter = false;
    bool operator==(const ModeHudItem&) const = default;
};

struct ModeHudViewData
{
    std::string title;
    std::vector<ModeHudItem> items;
    bool counterVisible = false;
    std::string counterText;
    float progress = 0;
};

struct ModeHudTexts
{
    static constexpr const char* kCycleTitle = "mode.hud.cycle";
    static constexpr const char* kCountOne = "mode.hud.count.one";
    static constexpr const char* kCountNone = "mode.hud.count.none";
    static constexpr const char* kCountMany = "mode.hud.count.many";
    // One form for 1, one for 0 or less, one with the number for 2 or more.
    static std::string CountText(int32_t n);
};

class ModeHudViewBuilder
{
public:
    ModeHudViewBuilder(std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table, ModeHudViewData* data)
        : m_Run(std::move(run)), m_Table(std::move(table)), m_Data(data)
    {
    }
    void UpdateTitle();
    void UpdateItems();
    void UpdateProgress();

private:
    std::shared_ptr<ModeRun> m_Run;
    std::shared_ptr<ModeStageTable> m_Table;
    ModeHudViewData* m_Data;
};

class ModeHudPresenter
{
public:
    ModeHudPresenter(std::shared_ptr<ModeRun> run, ModeHudViewData* data, ModeHudViewBuilder* builder, IModeHudView* view, IUiEvents* uiEvents,
                     std::shared_ptr<ModeController> controller);
    ~ModeHudPresenter();
    void Dispose();
    void Refresh();
    void RefreshProgress();

private:
    void OnActiveChanged(bool) { Refresh(); }
    void ShowTitle();
    void ShowItems();
    void ShowProgress();
    void CheckComplete();
    std::shared_ptr<ModeRun> m_Run;
    ModeHudViewData* m_Data;
    ModeHudViewBuilder* m_Builder;
    IModeHudView* m_View;
    IUiEvents* m_UiEvents;
    std::shared_ptr<ModeController> m_Controller;
    bool m_Subscribed = false;
};

class ModeProgressHud
{
public:
    ModeProgressHud(std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table, IModeHudView* view, IUiEvents* uiEvents,
                    std::shared_ptr<ModeController> controller);
    void Dispose();
    const ModeHudViewData& get_Data() const { return *m_Data; }

private:
    std::unique_ptr<ModeHudViewData> m_Data;
    std::unique_ptr<ModeHudViewBuilder> m_Builder;
    std::unique_ptr<ModeHudPresenter> m_Presenter;
};

// Prepares the views of every prototype the run's current chapter can spawn
// (each enemy category's prototypes, then the bosses) when a floor is entered
// and on the menu side's event 33, while a run is entered.
class ModeAssetPreloader final : public IModePreloader
{
public:
    using PrepareView = std::function<void(const std::string& prototypeId)>;
    ModeAssetPreloader(PrepareView prepare, std::shared_ptr<ModeRun> run, std::shared_ptr<ModeStageTable> table, IGameEvents* events, IUiEvents* uiEvents)
        : m_Prepare(std::move(prepare)), m_Run(std::move(run)), m_Table(std::move(table)), m_Events(events), m_UiEvents(uiEvents)
    {
    }
    ~ModeAssetPreloader() override { Unsubscribe(); }
    void Subscribe() override;
    void Unsubscribe() override;
    void Dispose();
    std::vector<std::string> CollectIds() const;
    void Preload();

private:
    void OnFloorEntered(FloorState*) { Preload(); }
    PrepareView m_Prepare;
    std::shared_ptr<ModeRun> m_Run;
    std::shared_ptr<ModeStageTable> m_Table;
    IGameEvents* m_Events;
    IUiEvents* m_UiEvents;
    bool m_Subscribed = false;
};
} // namespace Game

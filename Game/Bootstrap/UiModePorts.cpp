#include "Game/Bootstrap/UiModePorts.h"

#include <utility>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"

namespace Game::Ui
{
namespace
{
void Append(std::string& line, const std::string& part) { line += (line.empty() ? "" : ", ") + part; }

class LoggedFeaturePanelBinder final : public IModeFeaturePanelBinder
{
public:
    LoggedFeaturePanelBinder(std::shared_ptr<ModeStageTable> table, int32_t contentId) : m_Table(std::move(table)), m_ContentId(contentId) {}
    void Start() override
    {
        Log(std::string(LoggedFeaturePanels::kLogPrefix) + "content " + std::to_string(m_ContentId) + " bound over " +
            std::to_string(m_Table ? m_Table->Count() : 0) + " stages");
    }
    void Stop() override { Log(std::string(LoggedFeaturePanels::kLogPrefix) + "content " + std::to_string(m_ContentId) + " unbound"); }

private:
    std::shared_ptr<ModeStageTable> m_Table;
    int32_t m_ContentId;
};
} // namespace

void LoggedResultsView::SetReached(int32_t reached) { Append(m_Line, "reached " + std::to_string(reached)); }
void LoggedResultsView::SetNewBest(bool newBest) { Append(m_Line, newBest ? "a new best" : "not a new best"); }
void LoggedResultsView::SetBestVisible(bool visible)
{
    if (!visible)
        Append(m_Line, "no best before");
}
void LoggedResultsView::SetBest(int32_t best) { Append(m_Line, "best " + std::to_string(best)); }
void LoggedResultsView::SetHasUnclaimed(bool unclaimed) { Append(m_Line, unclaimed ? "rewards unclaimed" : "nothing unclaimed"); }

void LoggedResultsView::Show()
{
    m_Line.clear();
    m_Shown.Raise();
    Log(std::string(kLogPrefix) + (m_Line.empty() ? "nothing shown" : m_Line));
}

void LoggedStageBannerView::SetTitle(const std::string& title) { Log(std::string(kLogPrefix) + title); }

void LoggedModeMenus::OpenMenu(int32_t menuId, int32_t option, std::any parameters, bool, bool, float)
{
    m_Open = menuId;
    m_Content = option;
    Log(std::string(kLogPrefix) + "menu " + std::to_string(menuId) + " opened with content " + std::to_string(option));
    if (menuId != ModeMenuIds::kContentWindow)
        return;
    if (option == ModeMenuIds::kResults && m_Results)
        m_Results->Show();
    else if (option == ModeMenuIds::kStageBanner && m_Banner)
    {
        m_Banner->Show(std::move(parameters));
        CloseMenu(true);
    }
}

void LoggedModeMenus::CloseMenu(bool)
{
    if (m_Open == 0)
        return;
    Log(std::string(kLogPrefix) + "menu " + std::to_string(m_Open) + " closed (content " + std::to_string(m_Content) + ")");
    m_Open = 0;
    m_Content = 0;
}

void LoggedModeMessages::QueueToast(const ModeToast& toast) { Log(std::string(kLogPrefix) + "toast \"" + toast.title + "\": " + toast.text); }
void LoggedModeMessages::QueueCycleMessage(int32_t cycle) { Log(std::string(kLogPrefix) + "cycle " + std::to_string(cycle) + " completed"); }
void LoggedModeMessages::QueueSavedMessage(float value) { Log(std::string(kLogPrefix) + "the hero was saved (" + ToText(value) + ")"); }
void LoggedModeMessages::ShowText(int32_t slot, const std::string& text) { Log(std::string(kLogPrefix) + "text " + std::to_string(slot) + ": " + text); }

void LoggedPendingRewards::SetRowCount(int32_t count)
{
    m_Count = count;
    m_Line.clear();
    if (count <= 0)
        Log(std::string(kLogPrefix) + "nothing pending");
}

void LoggedPendingRewards::SetRow(int32_t index, const ModeRewardRow& row)
{
    Append(m_Line, row.label + " " + ToText(row.amount));
    if (index == m_Count - 1)
        Log(std::string(kLogPrefix) + std::to_string(m_Count) + (m_Count == 1 ? " row: " : " rows: ") + m_Line);
}

std::shared_ptr<IModeFeaturePanelBinder> LoggedFeaturePanels::MakeBinder(Player*, std::shared_ptr<ModeRun>, std::shared_ptr<ModeStageTable> table,
                                                                         int32_t contentId)
{
    return std::make_shared<LoggedFeaturePanelBinder>(std::move(table), contentId);
}

void UiModePorts::Publish(ModePorts& ports)
{
    // The window and its two contents go together: a window of another
    // subsystem keeps its own views.
    if (!ports.menus && !ports.resultsView && !ports.bannerView)
    {
        auto results = std::make_shared<LoggedResultsView>();
        auto banner = std::make_shared<LoggedStageBannerView>();
        ports.resultsView = results;
        ports.bannerView = banner;
        ports.menus = std::make_shared<LoggedModeMenus>(results, banner);
    }
    if (!ports.messages)
        ports.messages = std::make_shared<LoggedModeMessages>();
    if (!ports.pendingRewards)
        ports.pendingRewards = std::make_shared<LoggedPendingRewards>();
    if (!ports.featurePanels)
        ports.featurePanels = std::make_shared<LoggedFeaturePanels>();
}
} // namespace Game::Ui

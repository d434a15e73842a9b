/*
 * Connects the mode's results, stage banner, feature panel and floor information to their views
 * and menus. Openers ask the menus for a content, and presenters subscribe to view events and push
 * values back until Dispose unsubscribes them. Results are built once per showing, compared with
 * the stored best and then saved. CurrentFloorInfo picks the floor answer by the mode controller's
 * state, and StageAnnouncement runs as a coroutine that opens the banner and waits for its window
 * to close.
 */
#include "Game/Gameplay/Mode/ModeScreens.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
void ModeResultsData::Fill(ModeResultsSummary& summary) const
{
    const Player& player = Deref(m_Player);
    const ModeRun& run = Deref(m_Run.get());
    summary.reached = run.cycle * run.get_TotalSections() + run.get_SectionNumber();
    summary.best = player.bestSurvivalResult;
    // Strictly greater: reaching 12 again with a best of 12 is no new best.
    summary.isNewBest = summary.best < summary.reached;
    summary.hasUnclaimed = !RewardQueue::GetRewardsOfOrigin(player.rewards, Reward::kSurvivalOrigin).empty();
}

void ModeResultsData::StoreBest()
{
    Player& player = Deref(m_Player);
    const ModeRun& run = Deref(m_Run.get());
    // The maximum keeps a weaker run from lowering the record; the player is saved below even when
    // the record did not change.
    player.bestSurvivalResult = std::max(player.bestSurvivalResult, run.cycle * run.get_TotalSections() + run.get_SectionNumber());
    if (save)
        save(player);
    else
        SaveOps::Save(&player);
}

ModeResultsSummary ModeResultsData::Build()
{
    ModeResultsSummary summary;
    // Fill has to run before StoreBest. With a best of 12 and 15 reached, it reports best 12 and a
    // new best; the other way round it would compare 15 with 15 and the flag would be lost.
    Fill(summary);
    StoreBest();
    return summary;
}

ModeResultsPresenter::ModeResultsPresenter(IModeResultsData* data, IModeResultsView* view, IModeMenus* menus) : m_Data(data), m_View(view), m_Menus(menus)
{
    IModeResultsView& v = Deref(m_View);
    // The bindings hold a raw this, so they must be removed before the presenter goes away. The
    // view has to outlive them, as Dispose uses it again.
    v.Shown() += Delegate<void()>::BindRaw<&ModeResultsPresenter::OnShown>(this);
    v.RefreshRequested() += Delegate<void()>::BindRaw<&ModeResultsPresenter::OnRefresh>(this);
    v.CloseClicked() += Delegate<void()>::BindRaw<&ModeResultsPresenter::OnClose>(this);
    m_Subscribed = true;
}

ModeResultsPresenter::~ModeResultsPresenter() { Dispose(); }

void ModeResultsPresenter::Dispose()
{
    if (!m_Subscribed)
        return;
    // Cleared first, so the destructor's call after an explicit Dispose does not touch the view
    // again.
    m_Subscribed = false;
    m_View->Shown() -= Delegate<void()>::BindRaw<&ModeResultsPresenter::OnShown>(this);
    m_View->RefreshRequested() -= Delegate<void()>::BindRaw<&ModeResultsPresenter::OnRefresh>(this);
    m_View->CloseClicked() -= Delegate<void()>::BindRaw<&ModeResultsPresenter::OnClose>(this);
}

void ModeResultsPresenter::OnShown()
{
    // Kept in m_Summary because OnRefresh shows it again: a second Build would compare with the
    // best just stored and drop the new-best flag.
    m_Summary = Deref(m_Data).Build();
    Show(m_Summary);
}

void ModeResultsPresenter::OnClose() { Deref(m_Menus).CloseMenu(true); }

void ModeResultsPresenter::Show(const ModeResultsSummary& summary)
{
    IModeResultsView& v = Deref(m_View);
    v.SetReached(summary.reached);
    // A best of 0 means there is no earlier result to show, so the field is hidden and its value
    // is not set.
    v.SetBestVisible(summary.best > 0);
    if (summary.best > 0)
        v.SetBest(summary.best);
    v.SetNewBest(summary.isNewBest);
    v.SetHasUnclaimed(summary.hasUnclaimed);
}

void ModeResultsOpener::Open() { Deref(m_Menus.get()).OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kResults, std::any(), false, true, 0.0f); }

void StageBannerOpener::Open(int32_t stage)
{
    // The stage travels 0-based inside the std::any; OnShown unpacks it and FormatTitle adds the
    // 1. The argument type here must stay the one OnShown casts to.
    Deref(m_Menus.get()).OpenMenu(ModeMenuIds::kContentWindow, ModeMenuIds::kStageBanner, std::any(StageBannerArgs{stage}), false, true, 0.0f);
}

StageBannerPresenter::StageBannerPresenter(IStageBannerView* view) : m_View(view)
{
    Deref(m_View).Shown() += Delegate<void(std::any)>::BindRaw<&StageBannerPresenter::OnShown>(this);
    m_Subscribed = true;
}

StageBannerPresenter::~StageBannerPresenter() { Dispose(); }

void StageBannerPresenter::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    m_View->Shown() -= Delegate<void(std::any)>::BindRaw<&StageBannerPresenter::OnShown>(this);
}

// The pointer form of any_cast gives null for an empty or differently typed value instead of
// throwing, which leaves the error to FormatTitle.
void StageBannerPresenter::OnShown(std::any parameters) { Deref(m_View).SetTitle(FormatTitle(std::any_cast<StageBannerArgs>(&parameters))); }

std::string StageBannerPresenter::FormatTitle(const StageBannerArgs* args)
{
    return LocalizedText::Get(kTitleKey, TextContext().Set("stage", Deref(args).stage + 1));
}

std::shared_ptr<FloorDefinition> ModeFloorInfo::GetFloorDefinition()
{
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    return levels ? levels->get_SpecialFloor() : nullptr;
}

int32_t ModeFloorInfo::GetFloorNumber()
{
    // The run's floor index while a run is under way (the record's own otherwise).
    const Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    // Index 4 gives floor 5, and an index of -1 or lower gives floor 1.
    return std::max(player.GetFloorIndex(false) + 1, 1);
}

// The presenter keeps a pointer to m_Data, so m_Data is declared first, is destroyed last, and the
// screen must stay at one address while the presenter lives.
ModeResultsScreen::ModeResultsScreen(Player* player, std::shared_ptr<ModeRun> run, IModeResultsView* view, IModeMenus* menus)
    : m_Data(player, std::move(run)), m_Presenter(std::make_unique<ModeResultsPresenter>(&m_Data, view, menus))
{
}

void ModeResultsScreen::Dispose()
{
    if (m_Presenter)
        m_Presenter->Dispose();
    m_Presenter = nullptr;
}

void StageBannerScreen::Dispose()
{
    if (m_Presenter)
        m_Presenter->Dispose();
    m_Presenter = nullptr;
}

ModeFeaturePanelPresenter::ModeFeaturePanelPresenter(IModeFeaturePanels& panels, Player* player, std::shared_ptr<ModeRun> run,
                                                     std::shared_ptr<ModeStageTable> table)
    : m_Binder(panels.MakeBinder(&Deref(player), std::move(run), std::move(table), kContentId))
{
    Deref(m_Binder.get()).Start();
}

void ModeFeaturePanelPresenter::Dispose()
{
    // Moved out before Stop, so m_Binder is already empty if Dispose is entered again, and the
    // destructor's later call does nothing.
    if (std::shared_ptr<IModeFeaturePanelBinder> binder = std::move(m_Binder))
        binder->Stop();
}

std::shared_ptr<FloorDefinition> StandardFloorInfo::GetFloorDefinition()
{
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    if (!levels)
        return nullptr;
    const int32_t index = GetFloorNumber() - 1;
    const auto& floors = levels->get_Floors();
    // A floor number beyond the list gives null: with 10 floors, number 10 reads index 9 and
    // number 11 reads nothing.
    return index >= 0 && static_cast<size_t>(index) < floors.size() ? floors[static_cast<size_t>(index)] : nullptr;
}

int32_t StandardFloorInfo::GetFloorNumber()
{
    const Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
    return std::max(player.GetFloorIndex(true) + 1, 1);
}

IFloorInfo& CurrentFloorInfo()
{
    static ModeFloorInfo mode;
    static StandardFloorInfo standard;
    // Decided anew at each call, so a caller that keeps the returned reference does not follow a
    // later switch of the mode.
    const std::shared_ptr<ModeController>& controller = Mode::ServiceRegistry::get_Controller();
    if (controller && controller->get_IsActive())
        return mode;
    return standard;
}

std::function<void(int32_t)>& StageAnnouncement::ChangePhase()
{
    // Allocated once and not deleted, so it stays usable during static destruction. The returned
    // reference can be assigned to, which replaces the operation for later calls.
    static auto* change = new std::function<void(int32_t)>([](int32_t phase) {
        Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(static_cast<FloorPhase>(phase), 0.0f), 0.0f);
    });
    return *change;
}

namespace
{
// The floor found again at each step: the routine waits between them.
std::string CurrentPhaseText()
{
    const FloorState* floor = Deref(ServiceRegistry::get_Game()).get_CurrentFloor();
    return floor ? std::to_string(floor->phase) : std::string("none");
}
} // namespace

OrvanEngine::Enumerator StageAnnouncement::Run()
{
    // The stage is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while the lambda object is gone once Run returns.
    return [](int32_t stage) -> OrvanEngine::Enumerator {
        FloorState* floor = Deref(ServiceRegistry::get_Game()).get_CurrentFloor();
        // Remembered across the waits, so the fight phase is restored at the end only if it was
        // left here. The floor pointer itself is not used after the first wait.
        const bool inPhase4 = Deref(floor).phase == static_cast<int32_t>(FloorPhase::Fight);
        Log(std::string(kLogPrefix) + "stage " + std::to_string(stage) + " from floor phase " + std::to_string(floor->phase));
        if (inPhase4)
            ChangePhase()(static_cast<int32_t>(FloorPhase::Skip));
        co_yield WaitRoutine::Create(0.5f);
        Log(std::string(kLogPrefix) + "the banner of stage " + std::to_string(stage) + " opens in floor phase " + CurrentPhaseText());
        Deref(Mode::ServiceRegistry::get_StageBanner().get()).Open(stage);
        // The content window shown, then closed, with the menus settled; the
        // ports are read again each frame, as they may be published anew.
        for (;;)
        {
            IModeMenus* menus = ModePorts::Current().menus.get();
            // Without menus the wait ends at once. A busy menu system keeps it going even when the
            // window does not report itself open.
            if (!menus || (!menus->IsBusy() && !menus->IsOpen(ModeMenuIds::kContentWindow)))
                break;
            co_yield nullptr;
        }
        co_yield WaitRoutine::Create(0.5f);
        if (inPhase4)
            ChangePhase()(static_cast<int32_t>(FloorPhase::Fight));
        Log(std::string(kLogPrefix) + "stage " + std::to_string(stage) + " announced, floor phase " + CurrentPhaseText());
    }(m_Stage);
}
} // namespace Game

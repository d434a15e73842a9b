/*
 * Plays a won floor's ending as four parts that RunRoutine steps through in order: ceremony,
 * storm, load and finish. Each goes through RunEndOfFloorPart, so a failure sets the shared
 * m_Failed flag and the next part still runs; the clean-up and the events follow all four.
 * CeremonyRoutine stores the floor in m_Floor and LoadRoutine uses and clears it, while the
 * loading window opened by StormRoutine is found again by its id to drive the bar. A console
 * command at the end has the tutorial runner start this sequence or one of the two walk-offs.
 */
#include "Game/Hud/MainScreen/FloorCompletionSequence.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Hud/MainScreen/UiTimingConfig.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "Game/Rewards/PlayerInfoMenu.h"
#include "Game/Screens/Windows/MessageContents.h"
#include "Game/Screens/Widgets/MaterialFader.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
void CompletionLog(const std::string& text) { Log(std::string(FloorCompletionSequence::kLogPrefix) + text); }
std::string CompletionFrame() { return " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()); }

MenuManager& CompletionMenus() { return Deref(Ui::ServiceRegistry::get_MenuManager().Get()); }

Player* CompletionPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// The storm dims the screen as it starts: the HUD's screen overlay in its own colour, faded in over this long.
constexpr float kStormDimSeconds = 1.2f;

// The screen curtain, fetched afresh each frame: the menu side may be torn down under a running sequence.
MaterialFader* CompletionCurtain() { return dynamic_cast<MaterialFader*>(Ui::ServiceRegistry::get_ScreenFader()); }

OrvanEngine::Ref<CharacterView> CompletionHeroView(const Character* hero) { return hero ? SceneViewManager::FindView(hero) : nullptr; }
} // namespace

FloorCompletionSequence::StormFrame FloorCompletionSequence::Storm(float progress, bool fading)
{
    // Clamped so that a timer running past its end cannot push the values beyond their top.
    // Progress 0.75 gives gravity 22500 and rate 50, and the fade starts if none is running;
    // progress 0 gives 0 and 20.
    const float p = std::clamp(progress, 0.0f, 1.0f);
    return {p * 30000.0f, p * 40.0f + 20.0f, !fading && p >= kWhiteFadeFrom};
}

std::shared_ptr<FloorCompletionSequence> FloorCompletionSequence::Create(std::string message)
{
    return std::shared_ptr<FloorCompletionSequence>(new FloorCompletionSequence(std::move(message)));
}

// shared_from_this needs an existing shared_ptr owner, which Create provides; the constructor is
// private for that reason.
OrvanEngine::Enumerator FloorCompletionSequence::Run() { return RunRoutine(shared_from_this()); }

OrvanEngine::Enumerator FloorCompletionSequence::RunRoutine(std::shared_ptr<FloorCompletionSequence> self)
{
    *self->m_Failed = false;
    // The lambdas can capture this bare pointer because self lives in the coroutine's own frame
    // and keeps the object alive until the last part has ended.
    FloorCompletionSequence* sequence = self.get();
    GAME_RUN_TO_END(RunEndOfFloorPart([sequence] { return sequence->CeremonyRoutine(); }, "celebration", self->m_Failed, kLogPrefix));
    GAME_RUN_TO_END(RunEndOfFloorPart([sequence] { return sequence->StormRoutine(); }, "storm", self->m_Failed, kLogPrefix));
    GAME_RUN_TO_END(RunEndOfFloorPart([sequence] { return sequence->LoadRoutine(); }, "load of the next floor", self->m_Failed, kLogPrefix));
    GAME_RUN_TO_END(RunEndOfFloorPart([sequence] { return sequence->FinishRoutine(); }, "close of the loading window", self->m_Failed, kLogPrefix));
    // Whatever failed on the way: the white screen goes, the menus go and both events are raised.
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current(); overlay && overlay->get_OverlayShown())
    {
        // Needed when the storm broke off with the overlay still up; its normal end has already
        // hidden it. Black is the colour the storm also leaves, so no white lingers for the
        // overlay's next use.
        overlay->SetOverlay(false, 0.0f);
        overlay->OverlayImage->set_color(OrvanEngine::Color(0, 0, 0, 1));
    }
    // Tested for null here instead of going through CompletionMenus: this stretch is outside the
    // guarded parts, and an error would keep the events below from being raised.
    if (const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager(); manager && manager->GetTopMenuId() != 0)
        manager->CloseAllMenusAtOnce();
    // The HUD's buttons went away with the celebration; the next floor's HUD has them back.
    if (const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current())
        hud->AnimateSideButtons(true);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->RaiseHeroCue(EndOfFloorFlow::ActiveHero(CompletionPlayer()));
        events->RaiseModeSequenceFinished();
    }
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    CompletionLog("events 15 and 132 raised" + (floor ? "; floor " + std::to_string(floor->floorNumber) + " is in play" : std::string("; no floor is in play")) +
                  (*self->m_Failed ? " after an error" : ""));
}

OrvanEngine::Enumerator FloorCompletionSequence::CeremonyRoutine()
{
    ICoroutineService& coroutines = Deref(ServiceRegistry::get_Coroutines());
    GameModel& model = Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game()));
    // Kept for LoadRoutine, which needs this floor much later. If the part fails before this line,
    // m_Floor stays empty and the load skips that step.
    m_Floor = model.currentFloor;
    CompletionLog("floor " + std::to_string(m_Floor ? m_Floor->floorNumber : 0) + " is complete; \"" + m_Message + "\"");
    // The fight stops where it is.
    co_yield coroutines.RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Skip, 0.0f), 0.0f);
    if (m_Floor)
        CompletionLog("the floor is in phase " + EnumText(static_cast<FloorPhase>(m_Floor->phase)));
    // There may be nothing to wait on, and then the routine goes straight on; the waits on windows
    // below are tested the same way.
    if (const auto closing = CompletionMenus().CloseAllMenus())
        co_yield closing;
    if (const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current())
        hud->AnimateSideButtons(false);
    GAME_RUN_TO_END(WaitSeconds::Create(kIndicatorSeconds));

    // The notice: the player reads it and closes it.
    auto notice = OrvanEngine::New<MessageContent::InputParameters>();
    notice->TitleText = ToUpperInvariant(LocalizedText::Get(kNoticeTitleKey));
    notice->BodyText = MenuHelper::Replace(LocalizedText::Get(kNoticeBodyKey), "$number$", std::to_string(m_Floor ? m_Floor->floorNumber : 0));
    notice->FooterText = m_Message;
    if (const auto opening = CompletionMenus().OpenMenuWhenFree(kNoticeWindow, kNoticeContent, notice))
        co_yield opening;
    CompletionLog("the notice \"" + notice->TitleText + "\" is open in window " + std::to_string(kNoticeWindow) + ", top menu " +
                  std::to_string(CompletionMenus().GetTopMenuId()) + CompletionFrame());
    // Holds the whole ending until the notice is closed, however long that takes; no timeout is
    // set here.
    if (const auto closed = CompletionMenus().WaitUntilMenuClosed(kNoticeWindow))
        co_yield closed;
    CompletionLog("the notice is closed" + CompletionFrame());
    GAME_RUN_TO_END(RewardViewRoutine());
    // The HUD's own hide waits for nothing here: its buttons went with the notice.
    GAME_RUN_TO_END(WaitSeconds::Create(kSettleSeconds));

    // The hero cheers: the combat views play the cue on its view.
    Character* hero = EndOfFloorFlow::ActiveHero(model.get_Player());
    const OrvanEngine::Ref<CharacterView> view = CompletionHeroView(hero);
    ScreenSounds::PlayById(kCelebrationSound);
    // Read once so that the cue and the wait below use the same length.
    const float celebration = UiTimingConfig::CelebrationDuration();
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseScriptedCueC(view.Get(), celebration);
    CompletionLog("the hero celebrates for " + ToText(celebration) + " s");
    GAME_RUN_TO_END(WaitSeconds::Create(celebration));
    // Looked up again after the wait, because the view fetched before it may have been replaced or
    // removed in the meantime.
    if (const OrvanEngine::Ref<CharacterView> now = CompletionHeroView(hero))
        now->SetVisible(false);
    GAME_RUN_TO_END(WaitSeconds::Create(kHideSeconds));
}

OrvanEngine::Enumerator FloorCompletionSequence::RewardViewRoutine()
{
    // The run's converted rewards are shown where they stand: the view's receiver takes each off
    // the list as it grants it, so a run ended mid-way keeps them pending and none is paid twice.
    const std::shared_ptr<Player> player = OperationModelPlayer();
    // Ends only this nested routine; the ceremony goes on with the settle wait and the cheer.
    if (!player)
        co_return;
    auto view = OrvanEngine::New<PlayerInfoMenu::InputParameters>();
    // Only collects references; player->rewards is not changed here. Empty entries and other
    // reward types are passed over and stay on the list unshown.
    for (const RewardRef& reward : player->rewards)
        if (reward && reward->type == RewardOps::kConvertedType)
            view->Rewards.push_back(reward);
    if (view->Rewards.empty())
        co_return;
    view->Title = ToUpperInvariant(LocalizedText::Get(kRewardViewTitleKey));
    view->Target = player;
    const OrvanEngine::Ref<CharacterView> heroView = CompletionHeroView(EndOfFloorFlow::ActiveHero(player.get()));
    // Hidden while the reward window is up; the handle is kept over the wait so that the same view
    // is shown again afterwards. With no rewards the routine has already returned and the hero is
    // left alone.
    if (heroView)
        heroView->SetVisible(false);
    if (const auto opening = CompletionMenus().OpenMenu(PlayerInfoMenu::kWindow, PlayerInfoMenu::kMenuId, view, true, true, 0.0f))
        co_yield opening;
    CompletionLog("the reward view is open with " + std::to_string(view->Rewards.size()) + " rewards, top menu " +
                  std::to_string(CompletionMenus().GetTopMenuId()) + CompletionFrame());
    if (const auto closed = CompletionMenus().WaitUntilMenuClosed(PlayerInfoMenu::kWindow))
        co_yield closed;
    CompletionLog("the reward view is closed" + CompletionFrame());
    // Back for the cheer.
    if (heroView)
        heroView->SetVisible(true);
}

OrvanEngine::Enumerator FloorCompletionSequence::StormRoutine()
{
    // The camera flies up; the next floor's start places it again.
    ScreenSounds::PlayById(kFlyOutSound);
    SceneViewManager* views = SceneViewManager::Current();
    if (const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : nullptr)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> rig = camera->get_Rig();
        const OrvanEngine::Ref<TweenSequencer> sequencer = camera->get_Sequencer();
        if (rig && sequencer)
        {
            auto tween = std::make_shared<Tween>(rig, 2, kFlyOutSeconds, 0.0f);
            // Only the height changes: from a height of 10 the rig is sent to 35 at the same x and
            // z.
            const OrvanEngine::Vector3 at = rig->get_localPosition();
            tween->MoveTo(true, kFlyOutEase, at.x, at.y + kFlyOutHeight, at.z);
            // Cleared first so that a camera move already queued does not compete with the climb.
            sequencer->StopAll();
            sequencer->Enqueue(tween);
            CompletionLog("the camera flies up from height " + ToText(at.y));
        }
    }
    // The flight is not waited for. It lasts 1.8 s, while this wait and the next take 0.6 and 0.4
    // s, so at normal speed the camera still climbs for about the first 0.8 s of the storm.
    GAME_RUN_TO_END(WaitSeconds::Create(kBackdropSeconds));
    // Passing fading as true rules out a fade here; the values are the storm's lowest, gravity 0
    // and rate 20.
    m_LastStorm = Storm(0.0f, true);
    if (const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current(); hud && hud->SetScreenOverlay(true, nullptr, kStormDimSeconds))
        CompletionLog("the screen dims under the storm over 1.2 s" + CompletionFrame());
    GAME_RUN_TO_END(WaitSeconds::Create(kStormStartSeconds));

    // The storm builds; from three quarters of it the curtain covers the screen in white. A build
    // without the curtain (or one that refuses the cover) turns the runner's overlay white instead.
    TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current();
    CountdownTimer countdown(kStormSeconds);
    m_StormFrames = 0;
    // -1 also marks that no fade has begun; the loop reads it to keep the fade from starting
    // twice.
    m_FadeStartFrame = -1;
    bool curtainCovers = false;
    while (!countdown.get_IsFinished())
    {
        const MaterialFader* curtain = CompletionCurtain();
        // Two things hold the fade back: one already begun by this run, or a curtain still fading
        // for another reason. In the second case the start waits until that fade ends, even with
        // progress well past 0.75.
        m_LastStorm = Storm(countdown.get_Progress(), m_FadeStartFrame >= 0 || (curtain && curtain->get_IsFading()));
        if (m_LastStorm.startsFade)
        {
            m_FadeStartFrame = m_StormFrames;
            CompletionLog("the white fade starts at storm frame " + std::to_string(m_StormFrames));
            MaterialFader* cover = CompletionCurtain();
            // The answer is remembered because the wait and the reveal after the loop must deal
            // with the same cover that was chosen here.
            curtainCovers = cover && cover->CoverWhite(kWhiteFadeSeconds, 0.0f);
            if (!curtainCovers && overlay)
            {
                overlay->OverlayImage->set_color(OrvanEngine::Color(1, 1, 1, 1));
                overlay->SetOverlay(true, kWhiteFadeSeconds);
            }
        }
        ++m_StormFrames;
        // Real time, as the sequence's waits count it: a paused game (time scale 0) must not hold the storm for ever.
        const float scale = OrvanEngine::Time::get_timeScale();
        // deltaTime already includes the time scale, so the division undoes it: at scale 0.5 a
        // real 0.02 s frame reports 0.01, and 0.01 / 0.5 counts 0.02 again. At scale 0 there is
        // nothing to divide by and the unscaled time is taken.
        countdown.Tick(scale != 0.0f ? OrvanEngine::Time::get_deltaTime() / scale : OrvanEngine::Time::get_unscaledDeltaTime());
        co_yield nullptr;
    }
    // The fade starts near 0.75 * 2.5 = 1.875 s and takes 1 s, so about 0.375 s of it is left when
    // the storm ends. If one long frame jumps from below 0.75 to the end, no fade has begun and
    // the overlay is simply set white below.
    if (curtainCovers)
        while (const MaterialFader* curtain = CompletionCurtain())
        {
            if (!curtain->get_IsFading())
                break;
            co_yield nullptr;
        }
    else
        while (overlay && overlay->Overlay && overlay->Overlay->get_IsFading())
            co_yield nullptr;
    // The overlay takes the white over at once, so the curtain can go before the loading window opens above it.
    if (overlay)
    {
        overlay->OverlayImage->set_color(OrvanEngine::Color(1, 1, 1, 1));
        overlay->SetOverlay(true, 0.0f);
    }
    // Done after the overlay is white, and only for a cover made by this run; the other way round
    // the scene would show for a moment.
    if (MaterialFader* curtain = CompletionCurtain(); curtain && curtainCovers)
        curtain->RevealWhite(0.0f, 0.0f);
    CompletionLog("the storm ends at gravity " + ToText(m_LastStorm.gravity) + " and rate " + ToText(m_LastStorm.rate) + " after " +
                  std::to_string(m_StormFrames) + " frames; the screen is white" + CompletionFrame());
    if (Player* player = CompletionPlayer())
        if (const OrvanEngine::Ref<CharacterView> view = CompletionHeroView(EndOfFloorFlow::ActiveHero(player)))
            view->get_ModelRoot()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    auto parameters = OrvanEngine::New<LevelProgressBar::InputParameters>();
    parameters->MessageText = m_Message;
    if (const auto opening = CompletionMenus().OpenMenuWhenFree(kLoadingWindow, 0, parameters))
        co_yield opening;
    if (const auto bar = CompletionMenus().GetMenu(kLoadingWindow).As<LevelProgressBar>())
        CompletionLog("the loading window is open with a tip \"" + bar->get_Tip() + "\"" + CompletionFrame());
    // The window covers the screen now: the white goes behind it.
    if (overlay)
    {
        overlay->SetOverlay(false, 0.0f);
        overlay->OverlayImage->set_color(OrvanEngine::Color(0, 0, 0, 1));
    }
}

OrvanEngine::Enumerator FloorCompletionSequence::LoadRoutine()
{
    ICoroutineService& coroutines = Deref(ServiceRegistry::get_Coroutines());
    // Empty when the ceremony failed before recording the floor; this step is then skipped and the
    // load goes on.
    if (m_Floor)
        co_yield coroutines.RunDelayed(std::make_shared<ObjectKindArgs>(m_Floor, 0), 0.0f);
    // Drops this sequence's hold on the old floor, so that it does not keep that floor in memory
    // while the next one loads.
    m_Floor = nullptr;
    Player* player = CompletionPlayer();
    // The mode is left (a run of the main floors has none on).
    if (const auto& controller = Mode::ServiceRegistry::get_Controller(); controller && controller->get_IsActive())
        ModeOps::SetModeActive(player, false);
    if (player)
        SaveOps::Save(player);
    const int32_t next = MainScreenController::NextFloorNumber();
    const std::string key = Deref(ServiceRegistry::get_DungeonLevels()).KeyOfFloor(next);
    CompletionLog("entering floor " + std::to_string(next) + " (" + key + ")");
    // Empty when the storm part failed before opening the window; the load then runs without a
    // bar. The handler captures its own copy of the handle and does not depend on this local
    // variable.
    OrvanEngine::Ref<LevelProgressBar> bar = CompletionMenus().GetMenu(kLoadingWindow).As<LevelProgressBar>();
    FloorLoadProgressHandler progress = [bar](float value) {
        if (bar)
            bar->SetProgress(value);
    };
    // FinishRoutine relies on this wait: the window must stay up until the floor has been entered.
    co_yield coroutines.RunDelayed(std::make_shared<EnterFloorOperation>(key, next, false, progress), 0.0f);
    GAME_RUN_TO_END(WaitSeconds::Create(kSettleSeconds));
}

OrvanEngine::Enumerator FloorCompletionSequence::FinishRoutine()
{
    // The closing is not waited on as in CeremonyRoutine; a fixed 0.4 s follows instead, and
    // RunRoutine then closes at once whatever is still open.
    CompletionMenus().CloseAllMenus();
    GAME_RUN_TO_END(WaitSeconds::Create(kSettleSeconds));
}
namespace
{
// Console form of the three endings. The kind is checked in the constructor, so a wrong one is
// refused before Run touches the game; the text is optional.
class FloorEndCommand final : public IGameOperation
{
public:
    explicit FloorEndCommand(const std::vector<std::string>& words) : m_Kind(ConsoleWords::At(words, 0))
    {
        if (m_Kind != "victory" && m_Kind != "mode" && m_Kind != "leave")
            ThrowArgument(std::string("Completion: usage: ") + FloorCompletionSequence::kWord + " victory|mode|leave [TEXT...]");
        // Joins the words after the kind with single spaces: "victory", "Well", "done" gives "Well
        // done".
        for (size_t i = 1; i < words.size(); ++i)
            m_Text += (i > 1 ? " " : "") + words[i];
    }
    OrvanEngine::Enumerator Run() override
    {
        // The lambda captures nothing and takes copies as parameters. Parameters are kept in the
        // coroutine's frame, whereas captures would belong to the temporary lambda object, which
        // is gone once Run returns.
        return [](std::string kind, std::string text) -> OrvanEngine::Enumerator {
            TutorialRunner& runner = Deref(TutorialRunner::Current());
            const std::string shown = ToUpperInvariant(text.empty() ? LocalizedText::Get(MainScreenController::kFlowMessageKey) : text);
            auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
            if (!model || !model->currentFloor)
                ThrowInvalidOperation("Completion: no floor is in play");
            CompletionLog("the runner plays the " + kind + " end of floor " + std::to_string(model->currentFloor->floorNumber));
            // The constructor lets only three kinds through, so the last branch means "leave".
            // This routine ends right after the runner's call and does not itself wait for the
            // ending to play out.
            if (kind == "victory")
                runner.StartFloorCompletion(shown);
            else if (kind == "mode")
                runner.StartFloorEndFlow(true, shown);
            else
                runner.StartLeaveFlow(model->currentFloor, shown);
            co_return;
        }(m_Kind, m_Text);
    }

private:
    std::string m_Kind, m_Text;
};
} // namespace

void FloorCompletionSequence::RegisterConsoleWord()
{
    // The factory builds a new command for each call, so no words carry over from an earlier one.
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "FloorEndCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<FloorEndCommand>(words); });
}
} // namespace Game

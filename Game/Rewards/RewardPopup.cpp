/*
 * Runs one showing of the bonus popup, from opening to telling the caller how it ended.
 * OpenRoutine resets the showing's state and starts ShowRoutine, which takes either the rewarded
 * video or the countdown. The video's answer, the continue control and the timeout all meet in
 * HandleResult. TryComplete goes on only when both m_Done and m_ResultReceived are set, in
 * whichever order they come, and starts CompletionRoutine once a showing. m_Session ties a running
 * ShowRoutine to its showing, so opening and closing both raise it.
 */
#include "Game/Rewards/RewardPopup.h"

#include <cstdio>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Online/RewardedVideoService.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Application.h"

namespace Game
{
namespace reward_popup_detail
{
OrvanEngine::Ref<MenuManager> Menus() { return Ui::ServiceRegistry::get_MenuManager(); }

void SetLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// Takes a component, so a bare GameObject such as PanelA is passed through its transform; an unset
// one is skipped.
void ShowObject(const OrvanEngine::Ref<OrvanEngine::Component>& c, bool on)
{
    if (c)
        c->get_gameObject()->SetActive(on);
}
} // namespace reward_popup_detail

// ---- the online operations' entry ------------------------------------------------

NetworkReachability::Runner& NetworkReachability::TestRunner()
{
    // Made at first use and never destroyed, so it can still be called while other statics are
    // torn down at exit. The reference lets a test assign a runner in place.
    static auto* runner = new Runner();
    return *runner;
}

int32_t& NetworkReachability::RequestCount()
{
    static int32_t count = 0;
    return count;
}

void NetworkReachability::RunIfOnline(const ResultHandler& onResult, const std::function<void()>& onStarted, OrvanEngine::Ref<OrvanEngine::ScriptObject> data)
{
    // Counted before the runner is chosen, so scripted and real requests both show.
    ++RequestCount();
    if (const Runner& runner = TestRunner())
    {
        runner(onResult, onStarted, std::move(data));
        return;
    }
    // The rewarded video: its one result comes to onResult, its close to onStarted.
    Online::RewardedVideoService::get_Instance()->ShowRewardedVideo(onResult, onStarted, std::move(data));
}

// ---- the window ------------------------------------------------------------------

bool& RewardPopup::GrantOnTimeout()
{
    static bool grant = false;
    return grant;
}

int32_t& RewardPopup::TestPlatform()
{
    static int32_t platform = -1;
    return platform;
}

std::function<bool()>& RewardPopup::TestGate()
{
    static auto* gate = new std::function<bool()>();
    return *gate;
}

// ShowRoutine asks this on each step of its wait, so a scripted gate may change its answer midway.
bool RewardPopup::GateReady()
{
    if (const std::function<bool()>& gate = TestGate())
        return gate();
    return Core::AdRewards::IsRewardedReady();
}

void RewardPopup::OnAwake()
{
    if (ContinueControl)
        ContinueControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RewardPopup::OnContinueClicked));
    if (CloseControl)
        CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RewardPopup::OnContinueClicked));
}

// A plain switch, not a counter: ShowRoutine turns the gameplay input off and one CloseRoutine
// turns it on again, however often it was turned off.
void RewardPopup::SetPaused(bool paused)
{
    if (const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input())
        input->set_Enabled(!paused);
}

// Builds a fresh request from the current m_Parameters at each call; the reward itself is shared,
// not copied.
OrvanEngine::Ref<OrvanEngine::ScriptObject> RewardPopup::NewRequest() const
{
    OrvanEngine::Ref<RewardOperationRequest> request = OrvanEngine::New<RewardOperationRequest>();
    request->ContextId = m_Parameters.ContextId;
    request->OfferedReward = m_Parameters.OfferedReward;
    request->Kind = m_Parameters.Kind;
    return request;
}

OrvanEngine::Enumerator RewardPopup::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    m_LastResult.reset();
    m_Done = m_ResultReceived = m_CompletionStarted = false;
    // Ends a ShowRoutine left from an earlier showing: it compares its own number after its waits.
    ++m_Session;
    if (!parameters)
    {
        // Opened bare (the menu check does): nothing at stake, no operation, nobody to tell.
        m_Parameters = InputParameters();
        // The defaults set above also drop the handler of an earlier showing, so nothing can call
        // it from here.
        Log(std::string(kLogPrefix) + "opened without parameters; nothing is asked for");
        co_return;
    }
    // Parameters of another type are an error, unlike absent ones; the value is read only after
    // this check.
    auto* box = dynamic_cast<Input*>(parameters.Get());
    if (!box)
        ThrowInvalidCast("Specified cast is not valid.");
    m_Parameters = box->value;
    reward_popup_detail::ShowObject(OrvanEngine::Ref<OrvanEngine::Component>(PanelA ? PanelA->get_transform() : nullptr), true);
    reward_popup_detail::ShowObject(OrvanEngine::Ref<OrvanEngine::Component>(PanelB ? PanelB->get_transform() : nullptr), true);
    // The wait for the video runs beside the framework, which is free again at once.
    StartCoroutine(ShowRoutine());
    co_return;
}

OrvanEngine::Enumerator RewardPopup::ShowRoutine()
{
    using reward_popup_detail::SetLabel;
    using reward_popup_detail::ShowObject;
    // Kept as a local for the routine's whole life. If it starts as 3 and the window closes,
    // m_Session becomes 4 and the next check ends the routine.
    const int32_t session = m_Session;
    SetPaused(true);
    if (Fader)
        Fader->SetHidden(true);
    ShowObject(CountdownLabel, false);
    ShowObject(ContinueControl, false);
    SetLabel(StatusLabel, LocalizedText::Get(kWaitingKey));
    if (Fader)
    {
        Fader->FadeIn(kFadeInSeconds, 0.0f);
        // The fader is tested again on each step because it may go away during the fade.
        while (Fader && Fader->get_IsFading())
            co_yield nullptr;
    }
    if (session != m_Session)
        co_return;
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
    {
        // Frees the two sheets before the video or countdown; HandleResult loads them again once a
        // result is in.
        cache->UnloadSheet(kSheetA, false);
        cache->UnloadSheet(kSheetB, false);
    }
    const int32_t platform = TestPlatform() >= 0 ? TestPlatform() : static_cast<int32_t>(OrvanEngine::Application::get_platform());
    // Set before the branch because OnContinueClicked also reads it, to decide success when no
    // result has come yet.
    m_Simulated = platform != Core::AdRewards::kPhone && platform != Core::AdRewards::kAndroid;
    if (!m_Simulated)
    {
        // A gate that is ready at the first look costs no frame; otherwise one frame is waited per
        // look until the timer ends.
        CountdownTimer timer(kReadyWaitSeconds);
        while (!GateReady() && !timer.get_IsFinished())
        {
            timer.Tick(ScreenFrameTime());
            co_yield nullptr;
            if (session != m_Session)
                co_return;
        }
        SetLabel(StatusLabel, std::string());
        if (timer.get_IsFinished())
        {
            LogWarning(std::string(kLogPrefix) + "no video was ready within 10 s");
            // Without the grant the menus close now; with it they stay up until CompletionRoutine
            // closes them.
            if (!GrantOnTimeout())
            {
                if (const OrvanEngine::Ref<MenuManager> menus = reward_popup_detail::Menus())
                    menus->CloseAllMenusAtOnce();
                m_Done = true;
            }
            FinishOnTimeout();
            co_return;
        }
        // Cleared before the request, not after it: the runner may answer inside the call, and a
        // later reset would wipe that answer.
        m_Done = m_ResultReceived = false;
        RaiseStarted();
        Log(std::string(kLogPrefix) + "the video is ready; the operation is requested (kind " + std::to_string(m_Parameters.Kind) + ")");
        // Both callbacks hold and test this reference, since the answer may come long after the
        // routine has returned.
        const OrvanEngine::Ref<RewardPopup> self = OrvanEngine::RefTo(this);
        NetworkReachability::RunIfOnline(
            [self](OperationResult& r) {
                if (self)
                    self->HandleResult(r);
            },
            [self] {
                if (self)
                    self->OnOperationStarted();
            },
            NewRequest());
        co_return;
    }
    // Off the phones a countdown stands in for the video; the continue control completes it.
    RaiseStarted();
    SetLabel(StatusLabel, std::string());
    ShowObject(CountdownLabel, true);
    CountdownTimer timer(kCountdownSeconds);
    while (!timer.get_IsFinished())
    {
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(timer.get_Remaining()));
        // The label is written before the tick, so the first frame shows the full time: "Reward in
        // 1.0 s", then with 0.7 s left "Reward in 0.7 s".
        SetLabel(CountdownLabel, std::string(kCountdownPrefix) + seconds + kCountdownSuffix);
        timer.Tick(ScreenFrameTime());
        co_yield nullptr;
        if (session != m_Session)
            co_return;
    }
    SetLabel(CountdownLabel, kCountdownPrefix);
    ShowObject(ContinueControl, true);
    // Only half of what TryComplete needs. The simulated result below goes to the event's
    // listeners and not to HandleResult, so m_LastResult stays empty until a control is pressed.
    m_Done = true;
    OperationResult simulated(true, 1, std::string(kSimulatedMessage), NewRequest());
    Log(std::string(kLogPrefix) + "the countdown ended; the continue control shows");
    RaiseResult(simulated);
}

void RewardPopup::RaiseStarted()
{
    IUiEvents* events = Ui::ServiceRegistry::get_Events();
    if (!events)
        return;
    // Held in locals because the event gets raw pointers, which must stay valid through the call.
    const OrvanEngine::Ref<OrvanEngine::String> context = OrvanEngine::String::New(m_Parameters.ContextId);
    const OrvanEngine::Ref<OrvanEngine::ScriptObject> request = NewRequest();
    events->RaiseRewardPopupOperationStarted(context.Get(), request.Get());
}

void RewardPopup::RaiseResult(OperationResult& result)
{
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseOperationCompleted(&result);
}

void RewardPopup::HandleResult(OperationResult& result)
{
    m_ResultReceived = true;
    // Copied because the result belongs to the caller and CompletionRoutine needs it later.
    m_LastResult = result;
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
    {
        cache->LoadSheet(kSheetA);
        cache->LoadSheet(kSheetB);
    }
    if (result.ErrorCode == 0)
        Log(std::string(kLogPrefix) + "result " + std::to_string(result.Id) + " success " + (result.Success ? "true" : "false"));
    else if (result.ErrorCode == 1 || result.ErrorCode == 2)
    {
        LogError(std::string(kLogPrefix) + "the operation did not run (status " + std::to_string(result.ErrorCode) + ")");
        // With both flags down, the TryComplete at the end starts nothing. The handler is told at
        // once instead, with an empty list and no success.
        m_Done = m_ResultReceived = false;
        if (const FinishedHandler handler = m_Parameters.OnFinished)
            handler({}, false, true);
    }
    RaiseResult(result);
    if (CountdownLabel)
    {
        reward_popup_detail::ShowObject(CountdownLabel, false);
        reward_popup_detail::ShowObject(ContinueControl, false);
    }
    TryComplete();
}

void RewardPopup::OnContinueClicked()
{
    m_Done = true;
    // A result already received decides; without one, the countdown path counts as earned and the
    // video path does not.
    const bool success = m_LastResult ? m_LastResult->Success : m_Simulated;
    OperationResult result(success, 1, std::string(kContinueMessage), NewRequest());
    HandleResult(result);
}

// Supplies the m_Done half on the video path. If the result came first, completion starts here;
// otherwise HandleResult starts it.
void RewardPopup::OnOperationStarted()
{
    m_Done = true;
    TryComplete();
}

void RewardPopup::FinishOnTimeout()
{
    m_Done = true;
    // Success is the GrantOnTimeout switch itself, so by default the handler hears of a failure.
    OperationResult result(GrantOnTimeout(), 1, std::string(kTimeoutMessage), NewRequest());
    HandleResult(result);
}

// Only the look changes: the showing goes on and the input stays off until CloseRoutine.
void RewardPopup::HideAtOnce()
{
    if (Fader)
        Fader->SetHidden(true);
}

void RewardPopup::TryComplete()
{
    Log(std::string(kLogPrefix) + "done " + (m_Done ? "true" : "false") + ", result " + (m_ResultReceived ? "true" : "false"));
    if (!m_Done || !m_ResultReceived || m_CompletionStarted)
        return;
    // Once a showing: the completion closes every window, this one too, so it runs on the long-lived host.
    m_CompletionStarted = true;
    OrvanEngine::Enumerator completion = App::StartWithCallback(CompletionRoutine(), nullptr);
    if (const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines())
        host->RunCoroutine(completion);
    else
        StartCoroutine(completion);
}

OrvanEngine::Enumerator RewardPopup::CompletionRoutine()
{
    // The parameters and the result are copied: the window may be opened again meanwhile.
    const InputParameters parameters = m_Parameters;
    const std::optional<OperationResult> result = m_LastResult;
    GAME_RUN_TO_END(WaitSeconds::Create(kCompletionDelaySeconds));
    // Counts popups whose reward has a positive kind 1 total, on the active mode run if there is
    // one, else on the player. The result's success plays no part.
    if (parameters.OfferedReward && parameters.OfferedReward->GetKind1Total() > 0)
        if (const std::shared_ptr<Player> player = OperationModelPlayer())
        {
            if (ModeRunRecord* run = player->modeState.get_ActiveRun())
                ++run->bonusPopups;
            else
                ++player->bonusPopups;
        }
    if (const OrvanEngine::Ref<MenuManager> menus = reward_popup_detail::Menus())
        menus->CloseAllMenusAtOnce();
    Log(std::string(kLogPrefix) + "completed, success " + (result && result->Success ? "true" : "false"));
    // Called after the menus are told to close, so the handler can open a window of its own. The
    // reward is in the list on failure too; the success flag tells whether it was earned.
    if (parameters.OnFinished && result)
        parameters.OnFinished({parameters.OfferedReward}, result->Success, true);
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseRewardPopupFinished();
}

OrvanEngine::Enumerator RewardPopup::CloseRoutine(bool)
{
    // Stops ShowRoutine at its next check. A completion already started doesn't look at the
    // session and runs to its end.
    ++m_Session;
    reward_popup_detail::ShowObject(OrvanEngine::Ref<OrvanEngine::Component>(PanelA ? PanelA->get_transform() : nullptr), false);
    reward_popup_detail::ShowObject(OrvanEngine::Ref<OrvanEngine::Component>(PanelB ? PanelB->get_transform() : nullptr), false);
    SetPaused(false);
    co_return;
}
} // namespace Game

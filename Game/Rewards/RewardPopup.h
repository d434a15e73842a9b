#pragma once
// Window 24: the bonus popup. A caller hands it a reward and a handler; on a
// phone it waits (up to 10 s) for a rewarded video to be ready, asks the online
// operations to run it and tells the handler whether the reward was earned.
// Elsewhere a one-second countdown stands in for the video and always earns it.
// The popup grants nothing: the handler does, before any window shows it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/CoreServices/AdRewards.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Reward;

// What a bonus operation is about; it rides along as the operation's data, so
// the view counter reads its kind (1 and 2 the player's, 3 and 4 a mode run's).
class RewardOperationRequest : public AdViewRequest
{
public:
    std::string ContextId;
    std::shared_ptr<Reward> OfferedReward;
};

// The online operations' entry point for a rewarded operation: the rewarded
// video service, which answers status 1 (no video, not initialised) or 2
// (offline) at once; a test scripts the runner in its place.
class NetworkReachability
{
public:
    using ResultHandler = std::function<void(OperationResult&)>;
    using Runner = std::function<void(const ResultHandler& onResult, const std::function<void()>& onStarted, OrvanEngine::Ref<OrvanEngine::ScriptObject> data)>;
    static constexpr int32_t kNotEnabled = 1;
    static void RunIfOnline(const ResultHandler& onResult, const std::function<void()>& onStarted, OrvanEngine::Ref<OrvanEngine::ScriptObject> data);
    // Test face: the runner in use (none: the video service) and the requests seen.
    static Runner& TestRunner();
    static int32_t& RequestCount();
};

class RewardPopup : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 24;
    static constexpr float kFadeInSeconds = 0.3f;
    static constexpr float kReadyWaitSeconds = 10.0f;
    static constexpr float kCountdownSeconds = 1.0f;
    static constexpr float kCompletionDelaySeconds = 1.0f;
    static constexpr const char* kWaitingKey = "rewardpopup.waiting";
    static constexpr const char* kCountdownPrefix = "Reward in ";
    static constexpr const char* kCountdownSuffix = " s";
    static constexpr const char* kContinueMessage = "continued";
    static constexpr const char* kTimeoutMessage = "no video in time";
    static constexpr const char* kSimulatedMessage = "simulated";
    static constexpr const char* kLogPrefix = "Reward popup: ";
    // The sheets a video would need the memory of.
    static constexpr const char* kSheetA = "Rewards";
    static constexpr const char* kSheetB = "Shop";

    using FinishedHandler = std::function<void(const std::vector<std::shared_ptr<Reward>>&, bool success, bool)>;

    struct InputParameters
    {
        std::string ContextId;
        int32_t Kind = 0;
        std::shared_ptr<Reward> OfferedReward;
        FinishedHandler OnFinished;
    };
    // The boxed parameters the menu framework hands the window.
    class Input : public OrvanEngine::ScriptObject
    {
    public:
        InputParameters value;
    };

    OrvanEngine::Ref<OrvanEngine::GameObject> PanelA;
    OrvanEngine::Ref<OrvanEngine::GameObject> PanelB;
    OrvanEngine::Ref<CanvasFader> Fader;
    OrvanEngine::Ref<OrvanEngine::UI::Text> StatusLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountdownLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ContinueControl;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseControl;

    // With a video missing 10 s: true pays the reward all the same.
    static bool& GrantOnTimeout();
    // Test faces: the platform (-1: the engine's) and the availability gate (none: the advertisements').
    static int32_t& TestPlatform();
    static std::function<bool()>& TestGate();
    // The availability gate: a rewarded video can be shown now.
    static bool GateReady();

    int32_t MenuId() const override { return kMenuId; }
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;

    void HandleResult(OperationResult& result);
    void OnContinueClicked();
    void OnOperationStarted();
    void FinishOnTimeout();
    void TryComplete();
    void HideAtOnce();

    InputParameters get_Parameters() const { return m_Parameters; }
    void set_Parameters(InputParameters value) { m_Parameters = std::move(value); }
    bool get_Simulated() const { return m_Simulated; }
    bool get_Done() const { return m_Done; }
    bool get_ResultReceived() const { return m_ResultReceived; }
    bool get_CompletionStarted() const { return m_CompletionStarted; }

private:
    OrvanEngine::Enumerator ShowRoutine();
    OrvanEngine::Enumerator CompletionRoutine();
    OrvanEngine::Ref<OrvanEngine::ScriptObject> NewRequest() const;
    void RaiseStarted();
    void RaiseResult(OperationResult& result);
    void SetPaused(bool paused);

    InputParameters m_Parameters;
    std::optional<OperationResult> m_LastResult;
    bool m_Done = false;
    bool m_ResultReceived = false;
    bool m_Simulated = false;
    bool m_CompletionStarted = false;
    // One a showing: a routine of an earlier showing stops at its next step.
    int32_t m_Session = 0;
};
} // namespace Game

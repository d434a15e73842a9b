#pragma once
// The one online operation the player starts: a rewarded video through the ad
// mediation service. Before it starts, in this order: a video must be there
// and the service initialised (else error 1), the backend synchronised and the
// internet reachable (else error 2). Each operation delivers exactly one
// OperationResult to its callback: the first outcome wins, later ones are
// ignored, and a close without a reward fails it after a 3 s grace.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Game/CoreServices/AdRewards.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Online
{
using OperationResultHandler = std::function<void(OperationResult&)>;

// Turns the mediation service's rewarded-video events into two callbacks.
class RewardedVideoAdapter
{
public:
    using ClosedHandler = std::function<void()>;
    using ResultHandler = std::function<void(bool success, int32_t amount, const std::optional<std::string>& name)>;
    RewardedVideoAdapter(ClosedHandler onClosed, ResultHandler onResult);
    ~RewardedVideoAdapter();
    RewardedVideoAdapter(const RewardedVideoAdapter&) = delete;
    RewardedVideoAdapter& operator=(const RewardedVideoAdapter&) = delete;
    void Show();
    bool IsShowing = false;
    bool IsAvailable = false;

    void OnAvailabilityChanged(bool available);
    void OnVideoStarted();
    void OnVideoClosed();
    void OnRewarded(const std::string& name, int32_t amount);
    void OnShowFailed(const std::string& error);

private:
    void NotifyClosed();
    void Finish(bool success, int32_t amount, const std::optional<std::string>& name);
    ClosedHandler m_OnClosed;
    ResultHandler m_OnResult;
};

class RewardedVideoService : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "RewardedVideo";
    static constexpr const char* kClosedText = "The video was closed before its reward.";
    static constexpr float kShowDelaySeconds = 1.0f;
    static constexpr float kResultGraceSeconds = 3.0f;

    RewardedVideoService();
    static OrvanEngine::Ref<RewardedVideoService> get_Instance();
    static bool get_IsVideoAvailable();

    void Initialize(const std::string& appKey, const std::string& userId);
    // True when the operation started; false when it was answered at once.
    bool ShowRewardedVideo(const OperationResultHandler& callback, std::function<void()> closedAction, OrvanEngine::Ref<OrvanEngine::ScriptObject> data);
    bool get_HasVideo() const { return m_Adapter->IsAvailable; }
    bool get_IsShowing() const { return m_Adapter->IsShowing; }
    bool get_IsInitialized() const;
    int32_t get_ShowState() const { return showState; }
    RewardedVideoAdapter& get_Adapter() { return *m_Adapter; }

    void OnApplicationPause(bool paused);
    void Complete(bool success, int32_t amount, const std::optional<std::string>& name);
    void HandleVideoClosed();
    void OnDestroy();

    // Test faces: the waits and the synchronisation answer.
    std::function<OrvanEngine::Enumerator(float)> MakeWait;
    std::function<bool()> SyncedAnswer;

private:
    OrvanEngine::Enumerator ShowRoutine();
    OrvanEngine::Enumerator WaitForResultRoutine(int32_t operation);
    OrvanEngine::Enumerator Wait(float seconds) const;

    OrvanEngine::Ref<OrvanEngine::ScriptObject> data;
    OperationResultHandler resultCallback;
    std::function<void()> closedAction;
    std::unique_ptr<RewardedVideoAdapter> m_Adapter;
    bool isDone = true;
    int32_t showState = 0;
    // The operation the stored callback belongs to.
    int32_t m_Operation = 0;
};

// The object the mediation service's native side sends its events to, by
// name. Texts: availability "true"/"false"; a reward "NAME AMOUNT"; a
// failure its description.
class AdMediationReceiver : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "AdMediationEvents";
    void OnAvailabilityChanged(OrvanEngine::Ref<OrvanEngine::String> text);
    void OnSecondAvailabilityChanged(OrvanEngine::Ref<OrvanEngine::String> text);
    void OnVideoStarted(OrvanEngine::Ref<OrvanEngine::String> text);
    void OnVideoClosed(OrvanEngine::Ref<OrvanEngine::String> text);
    void OnVideoRewarded(OrvanEngine::Ref<OrvanEngine::String> text);
    void OnVideoFailed(OrvanEngine::Ref<OrvanEngine::String> text);
    // A reward text "NAME AMOUNT": none unless the amount is a whole number from 0 to 1000000.
    static std::optional<std::pair<std::string, int32_t>> ParseReward(const std::string& text);
    // "video watch KIND", "video state".
    static void RegisterConsoleWord();
};
} // namespace Game::Online

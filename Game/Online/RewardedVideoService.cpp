/*
 * Runs rewarded videos as operations that each give their caller one result. Platform messages
 * arrive at AdMediationReceiver as text and are fired on the shared mediation; the adapter,
 * subscribed there, turns them into a close or a result for the service. ShowRewardedVideo fills
 * the callback slot and starts a delayed show. A close starts a short wait in which a reward may
 * still arrive, and Complete empties the slot with whichever result comes first. The operation
 * number and showState keep late waits and repeated closes from acting on the wrong video.
 */
#include "Game/Online/RewardedVideoService.h"

#include <charconv>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"

namespace Game::Online
{
namespace
{
// With no event hub in place the event is dropped without a word.
void RaiseVideoFinishedEvent()
{
    if (const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events())
        hub->VideoFinished.Raise();
}

// Returns null for an absent key, so callers can tell it from an empty value. The pointer leads
// into the given values and must not be kept past the callback.
const std::string* VideoValue(const admediation::Values& values, const char* key)
{
    for (const auto& [k, v] : values)
        if (k == key)
            return &v;
    return nullptr;
}

// Holds the one service of the run; get_Instance fills it and OnDestroy clears it.
OrvanEngine::Ref<RewardedVideoService>& VideoServiceInstance()
{
    static OrvanEngine::Ref<RewardedVideoService> instance;
    return instance;
}
} // namespace

// Every subscription is made under this adapter's address, which the destructor uses again to
// remove it. The lambdas translate the mediation's named texts into typed calls.
RewardedVideoAdapter::RewardedVideoAdapter(ClosedHandler onClosed, ResultHandler onResult) : m_OnClosed(std::move(onClosed)), m_OnResult(std::move(onResult))
{
    admediation::Mediation& m = admediation::Mediation::Shared();
    using admediation::Callback;
    m.Subscribe(Callback::RewardedAvailabilityChanged, this, [this](const admediation::Values& v) {
        // A missing value counts as not available.
        const std::string* available = VideoValue(v, "available");
        OnAvailabilityChanged(available && *available == "true");
    });
    m.Subscribe(Callback::RewardedOpened, this, [this](const admediation::Values&) { OnVideoStarted(); });
    m.Subscribe(Callback::RewardedClosed, this, [this](const admediation::Values&) { OnVideoClosed(); });
    m.Subscribe(Callback::RewardedGranted, this, [this](const admediation::Values& v) {
        const std::string* name = VideoValue(v, "name");
        const std::string* amount = VideoValue(v, "amount");
        // Stays 0 when the amount is missing or no number, because from_chars leaves its target
        // untouched on an error.
        int32_t value = 0;
        if (amount)
            std::from_chars(amount->data(), amount->data() + amount->size(), value);
        OnRewarded(name ? *name : std::string(), value);
    });
    m.Subscribe(Callback::RewardedFailed, this, [this](const admediation::Values& v) {
        const std::string* error = VideoValue(v, "error");
        OnShowFailed(error ? *error : std::string());
    });
}

RewardedVideoAdapter::~RewardedVideoAdapter()
{
    // The service is shared by the run: no callback may reach a dead adapter.
    admediation::Mediation& m = admediation::Mediation::Shared();
    using admediation::Callback;
    // This list has to match the subscriptions in the constructor; a callback added there without
    // an entry here would outlive the adapter.
    for (Callback c : {Callback::RewardedAvailabilityChanged, Callback::RewardedOpened, Callback::RewardedClosed, Callback::RewardedGranted, Callback::RewardedFailed})
        m.Unsubscribe(c, this);
}

void RewardedVideoAdapter::Show() { Log("Video: the show is requested"); }

void RewardedVideoAdapter::OnAvailabilityChanged(bool available)
{
    Log(std::string("Video: available ") + (available ? "true" : "false"));
    IsAvailable = available;
}

// The event is raised before IsShowing is set, so a listener that reads the flag still sees its
// earlier value.
void RewardedVideoAdapter::OnVideoStarted()
{
    Log("Video: started");
    if (const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events())
        hub->VideoStarted.Raise();
    IsShowing = true;
}

// A failed show carries no reward, so the result has amount -1 and no name. It goes straight to
// the result handler without waiting for a close.
void RewardedVideoAdapter::OnShowFailed(const std::string& error)
{
    Log("Video: the show failed: " + error.substr(0, 80));
    IsShowing = false;
    RaiseVideoFinishedEvent();
    Finish(false, -1, std::nullopt);
}

// Only the result is passed on here. The close is a message of its own and may come before or
// after the reward, which is why the service allows for both orders.
void RewardedVideoAdapter::OnRewarded(const std::string& name, int32_t amount)
{
    Log("Video: rewarded");
    IsShowing = false;
    Finish(true, amount, name);
}

void RewardedVideoAdapter::OnVideoClosed()
{
    Log("Video: closed");
    IsShowing = false;
    NotifyClosed();
}

void RewardedVideoAdapter::NotifyClosed()
{
    IsShowing = false;
    if (m_OnClosed)
        m_OnClosed();
}

void RewardedVideoAdapter::Finish(bool success, int32_t amount, const std::optional<std::string>& name)
{
    IsShowing = false;
    if (m_OnResult)
        m_OnResult(success, amount, name);
}

// Both lambdas hold a bare this pointer. The service owns the adapter, whose destructor
// unsubscribes, so no mediation callback arrives through it after the service is gone.
RewardedVideoService::RewardedVideoService()
    : m_Adapter(std::make_unique<RewardedVideoAdapter>([this] { HandleVideoClosed(); },
                                                        [this](bool s, int32_t a, const std::optional<std::string>& n) { Complete(s, a, n); }))
{
}

// Makes the service on first use, together with the receiver for the platform's messages, on an
// object that survives scene changes. Once OnDestroy has cleared the slot, the next call builds a
// new pair.
OrvanEngine::Ref<RewardedVideoService> RewardedVideoService::get_Instance()
{
    OrvanEngine::Ref<RewardedVideoService>& instance = VideoServiceInstance();
    if (instance == nullptr)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
        instance = go->AddComponent<RewardedVideoService>();
        go->AddComponent<AdMediationReceiver>();
        // From here on the object carries the receiver's name, so whatever addresses it by name
        // has to use that constant.
        go->set_name(OrvanEngine::String::New(AdMediationReceiver::kObjectName));
        OrvanEngine::Object::DontDestroyOnLoad(go);
    }
    return instance;
}

// Clears the slot only when it holds this very object, so destroying another copy does not disown
// the service in use.
void RewardedVideoService::OnDestroy()
{
    if (VideoServiceInstance().Get() == this)
        VideoServiceInstance() = nullptr;
}

bool RewardedVideoService::get_IsVideoAvailable() { return admediation::Mediation::Shared().IsRewardedReady(); }

bool RewardedVideoService::get_IsInitialized() const { return Core::AdReachability::Instance().get_IsInitialized(); }

void RewardedVideoService::Initialize(const std::string& appKey, const std::string& userId)
{
    // Once per run, and never for an unknown player.
    Core::AdReachability::Instance().Initialize(appKey, userId);
}

// Both waits of the service pass through here, so a MakeWait that is set replaces the show delay
// and the grace time alike.
OrvanEngine::Enumerator RewardedVideoService::Wait(float seconds) const { return MakeWait ? MakeWait(seconds) : WaitSeconds::Create(seconds); }

// Returns false when the request is refused, with the callback already called with the error code,
// and true when a show was started and the result follows later. A refusal returns before the slot
// is touched, so an operation already waiting is not disturbed.
bool RewardedVideoService::ShowRewardedVideo(const OperationResultHandler& callback, std::function<void()> action, OrvanEngine::Ref<OrvanEngine::ScriptObject> callerData)
{
    int32_t error = 0;
    // The first matching reason wins: with no video ready and no network the code is 1, not 2. An
    // unsynced session and an unreachable network share code 2.
    if (!get_IsVideoAvailable() || !get_IsInitialized())
        error = 1;
    else if (!(SyncedAnswer ? SyncedAnswer() : Deref(App::Registry::Session().Get()).IsSynced()))
        error = 2;
    else if (OrvanEngine::Application::get_internetReachability() == OrvanEngine::NetworkReachability::NotReachable)
        error = 2;
    if (error != 0)
    {
        OperationResult result(false, error);
        Log("Video: answered at once with error " + std::to_string(error));
        Deref(callback ? &callback : nullptr)(result);
        return false;
    }
    // An operation still waiting gets its one result now: the new one takes the slot.
    if (resultCallback)
        Complete(false, -1, std::string(kClosedText));
    // These lines must follow Complete, which sets isDone and uses up data. Set earlier, the old
    // operation's result would carry the new caller's data.
    isDone = false;
    data = std::move(callerData);
    resultCallback = callback;
    closedAction = std::move(action);
    // The number tells operations apart: a grace wait begun for number 4 finds 5 here and leaves
    // the new operation alone.
    ++m_Operation;
    StartCoroutine(ShowRoutine());
    return true;
}

// Moves showState to 1 for the delay and to 2 when the show is requested; HandleVideoClosed brings
// it back to 0.
OrvanEngine::Enumerator RewardedVideoService::ShowRoutine()
{
    const OrvanEngine::Ref<RewardedVideoService> self(this);
    Log("Video: about to show");
    self->showState = 1;
    // The inner wait is stepped by hand and what it yields is passed on, so the engine waits on it
    // as if it were this routine's own.
    for (OrvanEngine::Enumerator wait = self->Wait(kShowDelaySeconds); Deref(wait).MoveNext();)
        co_yield wait->get_Current();
    // The object may be destroyed while the routine is suspended, so the handle is tested before
    // any member is used.
    if (self == nullptr)
        co_return;
    self->showState = 2;
    self->m_Adapter->Show();
}

// A close can be reported twice, by the mediation and by the app resuming. The first report resets
// showState and the second returns at once, so closedAction runs once per show.
void RewardedVideoService::HandleVideoClosed()
{
    if (showState == 0)
        return;
    showState = 0;
    // The number is passed before closedAction runs, since that action may start another show and
    // raise it.
    StartCoroutine(WaitForResultRoutine(m_Operation));
    if (closedAction)
        closedAction();
    Log("Video: the close is handled");
}

// Gives a reward that comes after the close time to arrive. If one did, isDone is true and nothing
// happens; if not, the operation ends as failed with amount -1 and the closed text.
OrvanEngine::Enumerator RewardedVideoService::WaitForResultRoutine(int32_t operation)
{
    const OrvanEngine::Ref<RewardedVideoService> self(this);
    for (OrvanEngine::Enumerator wait = self->Wait(kResultGraceSeconds); Deref(wait).MoveNext();)
        co_yield wait->get_Current();
    if (self == nullptr)
        co_return;
    Log(std::string("Video: after the close, done ") + (self->isDone ? "true" : "false"));
    // Only the operation this wait was for, and only while it has no result.
    if (!self->isDone && self->m_Operation == operation)
        self->Complete(false, -1, std::string(kClosedText));
}

// Every result ends up here: a reward, a failure, the end of the grace wait, or a newer request
// taking the slot. With the slot empty only isDone and the log change, so a second result for the
// same operation is dropped.
void RewardedVideoService::Complete(bool success, int32_t amount, const std::optional<std::string>& name)
{
    isDone = true;
    Log(std::string("Video: complete success ") + (success ? "true" : "false") + " amount " + std::to_string(amount) + " name " +
        name.value_or(std::string()) + " callback " + (resultCallback ? "yes" : "no"));
    if (!resultCallback)
        return;
    // One result per operation: the slot is emptied before the call.
    OperationResultHandler callback = std::move(resultCallback);
    // Set to null explicitly, because a moved-from std::function is not guaranteed to be empty.
    resultCallback = nullptr;
    OperationResult result(success, amount, name, data);
    data = nullptr;
    // Slot and data are already cleared, so the callback may ask for another video at once. The
    // finished event follows the callback.
    callback(result);
    RaiseVideoFinishedEvent();
}

// Coming back to the app during a show counts as its close. A close message that follows finds
// showState at 0 and is ignored.
void RewardedVideoService::OnApplicationPause(bool paused)
{
    Log(std::string("Video: application ") + (paused ? "paused" : "resumed"));
    if (!paused && showState != 0)
        HandleVideoClosed();
}

namespace
{
// A null text becomes an empty one, which the availability handlers read as false.
std::string VideoText(const OrvanEngine::Ref<OrvanEngine::String>& text) { return text ? text->ToUTF8() : std::string(); }
} // namespace

// Splits at the last space, so the name may contain spaces: "gold coins 50" gives "gold coins" and
// 50. An empty name, a text over 128 bytes or an amount outside 0 to 1000000 gives no reward.
std::optional<std::pair<std::string, int32_t>> AdMediationReceiver::ParseReward(const std::string& text)
{
    const size_t space = text.rfind(' ');
    if (space == std::string::npos || space == 0 || text.size() > 128)
        return std::nullopt;
    const std::string digits = text.substr(space + 1);
    int32_t amount = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), amount);
    // The number has to fill the rest of the text: "gold 50x" stops before the end and is refused.
    // A minus sign does parse, so "gold -5" is caught by the range test.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || amount < 0 || amount > 1000000)
        return std::nullopt;
    return std::make_pair(text.substr(0, space), amount);
}

// Only the exact text "true" means ready; any other text, such as "True", means not ready.
void AdMediationReceiver::OnAvailabilityChanged(OrvanEngine::Ref<OrvanEngine::String> text)
{
    admediation::Mediation::Shared().SetRewardedReady(VideoText(text) == "true");
}

void AdMediationReceiver::OnSecondAvailabilityChanged(OrvanEngine::Ref<OrvanEngine::String> text)
{
    admediation::Mediation::Shared().SetSecondReady(VideoText(text) == "true");
}

void AdMediationReceiver::OnVideoStarted(OrvanEngine::Ref<OrvanEngine::String>) { admediation::Mediation::Shared().Fire(admediation::Callback::RewardedOpened, {}); }

void AdMediationReceiver::OnVideoClosed(OrvanEngine::Ref<OrvanEngine::String>) { admediation::Mediation::Shared().Fire(admediation::Callback::RewardedClosed, {}); }

// A refused text fires nothing, so an operation still waiting gets its result from another path,
// such as the grace wait after a close.
void AdMediationReceiver::OnVideoRewarded(OrvanEngine::Ref<OrvanEngine::String> text)
{
    const std::optional<std::pair<std::string, int32_t>> reward = ParseReward(VideoText(text));
    if (!reward)
    {
        LogWarning("Video: a reward the service does not send: " + VideoText(text).substr(0, 32));
        return;
    }
    // The mediation's values are texts, so the checked amount is written out again and the adapter
    // parses it back.
    admediation::Mediation::Shared().Fire(admediation::Callback::RewardedGranted, {{"name", reward->first}, {"amount", std::to_string(reward->second)}});
}

// The error text is cut to 200 bytes before it is handed round; the adapter logs at most 80 of
// them.
void AdMediationReceiver::OnVideoFailed(OrvanEngine::Ref<OrvanEngine::String> text)
{
    admediation::Mediation::Shared().Fire(admediation::Callback::RewardedFailed, {{"error", VideoText(text).substr(0, 200)}});
}

namespace
{
// The words are checked in the constructor, which throws on watch without exactly one KIND and on
// unknown verbs, so Run has just two cases.
class VideoCommand final : public IGameOperation
{
public:
    explicit VideoCommand(const std::vector<std::string>& words)
    {
        m_Verb = words.empty() ? std::string() : words[0];
        if (m_Verb == "watch" && words.size() == 2)
            m_Kind = ConsoleWords::Int(words, 1);
        else if (m_Verb != "state")
            ThrowArgument("Video: the words are watch KIND and state");
    }
    OrvanEngine::Enumerator Run() override
    {
        // Asking for the instance creates the service if there is none yet, even when only the
        // state is wanted.
        const OrvanEngine::Ref<RewardedVideoService> service = RewardedVideoService::get_Instance();
        if (m_Verb == "state")
        {
            Log(std::string("Video: available ") + (RewardedVideoService::get_IsVideoAvailable() ? "yes" : "no") + " initialised " +
                (service->get_IsInitialized() ? "yes" : "no") + " showing " + (service->get_IsShowing() ? "yes" : "no") + " state " +
                std::to_string(service->get_ShowState()));
            co_return;
        }
        // As the reward popup's watch button: the request rides along as the data.
        const OrvanEngine::Ref<AdViewRequest> request = OrvanEngine::New<AdViewRequest>();
        request->Kind = m_Kind;
        // The callbacks capture nothing, because they can run after this coroutine has finished
        // and its locals are gone.
        service->ShowRewardedVideo(
            [](OperationResult& r) {
                Log("Video: result id " + std::to_string(r.Id) + " success " + (r.Success ? "true" : "false") + " amount " + std::to_string(r.Amount) +
                    " payload " + r.Payload.value_or("none") + " code " + std::to_string(r.ErrorCode));
                // The menus are told only when a UI event service exists; the log line above is
                // written either way.
                if (IUiEvents* menus = Ui::ServiceRegistry::get_Events())
                    menus->RaiseOperationCompleted(&r);
            },
            [] { Log("Video: the popup closes"); }, request);
        co_return;
    }

private:
    std::string m_Verb;
    int32_t m_Kind = 0;
};
} // namespace

// Each use of the word builds its own command from its words, so no verb or kind is carried over.
void AdMediationReceiver::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("video"), "VideoCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<VideoCommand>(words); });
}
} // namespace Game::Online

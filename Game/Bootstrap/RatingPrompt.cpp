/*
 * Decides when to ask the player for a store rating and files the answer. TryShow puts a reason to
 * the policy and, on a yes, remembers it and calls the presenter; the answer comes back through
 * OnResult, which reports it under that reason and then hands it to the policy. The fallback
 * policy works on the player record it picks up at game-ready, and refuses prompts while it holds
 * none. Shutdown must come before destruction, because the fallback is bound to the game events by
 * raw pointer.
 */
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Bootstrap/RatingPrompt.h"

#include <charconv>
#include <limits>
#include <vector>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/Application.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Utilities/SmallComponents.h"

namespace Game::Ui
{
namespace
{
// Anything but later and never reads as rate; OnResult turns away values outside 0 to 2 before
// they get here.
const char* RatingResultName(int32_t result)
{
    switch (result)
    {
    case RatingPrompt::kResultLater: return "later";
    case RatingPrompt::kResultNever: return "never";
    default: return "rate";
    }
}

// The empty name covers an answer that arrives while no reason is held (-1).
const char* RatingReasonName(int32_t reason)
{
    switch (reason)
    {
    case RatingPrompt::kReasonReward: return "reward";
    case RatingPrompt::kReasonHud: return "hud";
    case RatingPrompt::kReasonOffer: return "offer";
    default: return "";
    }
}

class RatePromptCommand final : public IGameOperation
{
public:
    explicit RatePromptCommand(const std::vector<std::string>& words) : m_Reason(ConsoleWords::Int(words, 0)) {}
    OrvanEngine::Enumerator Run() override
    {
        // The reason goes in as a parameter, which the coroutine keeps in its own frame. A capture
        // would live in this temporary lambda and be gone once Run returns.
        return [](int32_t reason) -> OrvanEngine::Enumerator {
            RatingPrompt* prompt = ServiceRegistry::get_RatingPrompt();
            const bool shown = prompt && prompt->TryShow(reason);
            Log(std::string(RatingPrompt::kLogPrefix) + "reason " + std::to_string(reason) + (shown ? " showed the prompt" : " showed nothing"));
            co_return;
        }(m_Reason);
    }

private:
    int32_t m_Reason;
};
} // namespace

std::function<int64_t()>& RatingPromptFallback::Now()
{
    static auto* now = new std::function<int64_t()>([] { return App::ServiceRegistry::Clock().GetUnixTime(); });
    return *now;
}

std::function<std::string()>& RatingPromptFallback::AppVersion()
{
    static auto* version = new std::function<std::string()>([] {
        const OrvanEngine::Ref<OrvanEngine::String> v = OrvanEngine::Application::get_version();
        return v ? v->ToUTF8() : std::string();
    });
    return *version;
}

// "1.2" gives {1, 2, 0, 0}. "7" has too few parts, "1.2.3.4.5" is refused as its fifth part
// begins, and "1.2." fails on the empty part after its last dot.
std::optional<std::array<int64_t, 4>> RatingPromptFallback::ParseVersion(std::string_view text)
{
    std::array<int64_t, 4> parts{};
    size_t count = 0, at = 0;
    while (true)
    {
        if (count == parts.size())
            return std::nullopt;
        const size_t dot = text.find('.', at);
        const std::string_view part = text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        int64_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Parsing stops at the first character that is no digit, so the end check is what refuses
        // "2b"; a number too large for 64 bits comes back as an error.
        if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 0)
            return std::nullopt;
        parts[count++] = value;
        if (dot == std::string_view::npos)
            break;
        at = dot + 1;
    }
    if (count < 2)
        return std::nullopt;
    return parts;
}

void RatingPromptFallback::Initialize()
{
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
        events->add_GameReady(GameEvent000Handler::BindRaw<&RatingPromptFallback::CheckAppVersion>(this));
}

void RatingPromptFallback::Shutdown()
{
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
        events->remove_GameReady(GameEvent000Handler::BindRaw<&RatingPromptFallback::CheckAppVersion>(this));
    m_Player = nullptr;
}

void RatingPromptFallback::CheckAppVersion()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    // Borrowed, and taken again at each game-ready event; a event without a game or player clears
    // it, which stops the prompts.
    m_Player = model ? model->get_Player() : nullptr;
    if (!m_Player)
        return;
    const std::string app = AppVersion()();
    const std::optional<std::array<int64_t, 4>> current = ParseVersion(app);
    if (!current)
    {
        LogWarning(std::string(kLogPrefix) + "the app's version \"" + app + "\" is no dotted number; the rating state is kept");
        return;
    }
    // The parts compare as numbers from the left: a stored 1.10 is newer than an app at 1.9 and
    // keeps the state, where text order would reset it. Equal versions keep it too, so an answer
    // outlasts a relaunch.
    if (m_Player->ratingAppVersion && !m_Player->ratingAppVersion->empty())
    {
        // A stored text that is no version once blocked every reset: it counts as older.
        const std::optional<std::array<int64_t, 4>> stored = ParseVersion(*m_Player->ratingAppVersion);
        if (!stored)
            LogWarning(std::string(kLogPrefix) + "the stored version \"" + *m_Player->ratingAppVersion + "\" is no dotted number; taken as older");
        else if (*stored >= *current)
            return;
    }
    m_Player->ratingAnswer = 0;
    m_Player->ratingNextTime = std::numeric_limits<int64_t>::min();
    m_Player->ratingLaterCount = 0;
    m_Player->ratingAppVersion = app;
    Log(std::string(kLogPrefix) + "the rating state starts for version " + app);
}

bool RatingPromptFallback::ShouldShow(int32_t reason)
{
    // Answer 0 stands for both a fresh record and "later"; only the next allowed time tells them
    // apart.
    if (!m_Player || m_Player->ratingAnswer != 0)
        return false;
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    const bool enabled[] = {balance.RatingReason0Enabled, balance.RatingReason1Enabled, balance.RatingReason2Enabled};
    // The range test must stay ahead of the array read.
    if (reason < 0 || reason > 2 || !enabled[reason])
        return false;
    return m_Player->ratingNextTime < Now()();
}

void RatingPromptFallback::OnResult(int32_t result)
{
    if (!m_Player)
        return;
    m_Player->ratingAnswer = result;
    if (result != RatingPrompt::kResultLater)
        return;
    m_Player->ratingLaterCount = m_Player->ratingLaterCount < std::numeric_limits<int32_t>::max() ? m_Player->ratingLaterCount + 1 : m_Player->ratingLaterCount;
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    // The count was raised just above, so the first "later" reads 1 and takes the first delay, the
    // second reads 2 and takes the repeat delay. At time 1000 with a delay of 300 the next time is
    // 1300, and ShouldShow agrees from 1301. A negative configured delay counts as 0.
    const int64_t delay = std::max<int64_t>(0, m_Player->ratingLaterCount <= 1 ? balance.RatingFirstDelay : balance.RatingRepeatDelay);
    const int64_t now = std::max<int64_t>(0, Now()());
    // Clamped: a huge configured wait must not wrap the time around.
    m_Player->ratingNextTime = now > std::numeric_limits<int64_t>::max() - delay ? std::numeric_limits<int64_t>::max() : now + delay;
    Log(std::string(kLogPrefix) + "later " + std::to_string(m_Player->ratingLaterCount) + ", next at " + std::to_string(m_Player->ratingNextTime));
}

void RatingWindowPresenter::Show()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = ServiceRegistry::get_MenuManager())
        manager->OpenMenuWhenFree(kWindow, kContent, nullptr);
}

void NativeReviewPresenter::Show()
{
    if (StoreReview::IsSupported())
        StoreReview::Request();
}

// Policy and presenter are chosen as a pair. Call Shutdown before a second Initialize, or the
// replaced fallback policy leaves its handler bound.
void RatingPrompt::Initialize()
{
    m_Native = StoreReview::IsSupported();
    if (m_Native)
    {
        m_Policy = std::make_unique<RatingPromptNative>();
        m_Presenter = std::make_unique<NativeReviewPresenter>();
    }
    else
    {
        m_Policy = std::make_unique<RatingPromptFallback>();
        m_Presenter = std::make_unique<RatingWindowPresenter>();
    }
    if (m_Policy)
        m_Policy->Initialize();
    Log(std::string(kLogPrefix) + (m_Native ? "the system's review request" : "the game's rating window"));
}

void RatingPrompt::Shutdown()
{
    if (m_Policy)
        m_Policy->Shutdown();
    m_Policy.reset();
    m_Presenter.reset();
}

bool RatingPrompt::TryShow(int32_t reason)
{
    // A refused request also drops the reason of an earlier prompt.
    m_Reason = -1;
    if (!m_Policy || !m_Presenter || !m_Policy->ShouldShow(reason))
        return false;
    // Set before Show, so an answer given during that call finds its reason and its reset is not
    // overwritten.
    m_Reason = reason;
    m_Presenter->Show();
    return true;
}

void RatingPrompt::OnResult(int32_t result)
{
    // As unsigned, -1 becomes 4294967295, so one comparison refuses negative and too large
    // results.
    if (static_cast<uint32_t>(result) > static_cast<uint32_t>(kResultRate))
        return;
    // Reported before the policy changes the player record.
    TrackResult(m_Reason, result);
    if (m_Policy)
        m_Policy->OnResult(result);
    m_Reason = -1;
}

void RatingPrompt::TrackResult(int32_t reason, int32_t result)
{
    Log(std::string(kLogPrefix) + "result " + RatingResultName(result) + " for reason \"" + RatingReasonName(reason) + "\"");
    if (const OrvanEngine::Ref<Online::AnalyticsController>& analytics = Online::OnlineRegistry::Controller())
        if (IGameModel* model = Game::ServiceRegistry::get_Game(); model && model->get_Player())
            analytics->TrackRating(model->get_Player(), RatingResultName(result), RatingReasonName(reason));
}

// The prompt is looked up when the command runs, so the word may be registered before the prompt
// exists.
void RatingPrompt::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("rate"), "RatePromptCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<RatePromptCommand>(words); });
}
} // namespace Game::Ui

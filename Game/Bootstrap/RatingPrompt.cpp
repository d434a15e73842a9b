#include "Game/Bootstrap/RatingPrompt.h"

#include <vector>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Utilities/SmallComponents.h"

namespace Game::Ui
{
namespace
{
const char* RatingResultName(int32_t result)
{
    switch (result)
    {
    case RatingPrompt::kResultLater: return "later";
    case RatingPrompt::kResultNever: return "never";
    default: return "rate";
    }
}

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

void NativeReviewPresenter::Show()
{
    if (StoreReview::IsSupported())
        StoreReview::Request();
}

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
        m_Policy.reset();
        m_Presenter.reset();
    }
    if (m_Policy)
        m_Policy->Initialize();
    Log(std::string(kLogPrefix) + (m_Native ? "the system's review request" : "no review request on this device"));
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
    m_Reason = -1;
    if (!m_Policy || !m_Presenter || !m_Policy->ShouldShow(reason))
        return false;
    m_Reason = reason;
    m_Presenter->Show();
    return true;
}

void RatingPrompt::OnResult(int32_t result)
{
    if (static_cast<uint32_t>(result) > static_cast<uint32_t>(kResultRate))
        return;
    TrackResult(m_Reason, result);
    if (m_Policy)
        m_Policy->OnResult(result);
    m_Reason = -1;
}

void RatingPrompt::TrackResult(int32_t reason, int32_t result)
{
    Log(std::string(kLogPrefix) + "result " + RatingResultName(result) + " for reason \"" + RatingReasonName(reason) + "\"");
}

void RatingPrompt::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("rate"), "RatePromptCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<RatePromptCommand>(words); });
}
} // namespace Game::Ui

/*
 * Owns the online services in function-local statics and runs their life from set-up to clearing.
 * Setup makes what is missing and subscribes it; ClearAll unsubscribes and then drops the
 * references. The accessors hand out the shared pointers themselves by reference, so an assignment
 * through one replaces the service for every later caller. The promotion list lives in the feed,
 * and the service reaches it through a callback. The console operation works on these same
 * instances.
 */
#include "Game/AppServices/Promotions/OnlineContent.h"

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/Messages/ServerCommands.h"
#include "Game/AppServices/Promotions/PromotionFeed.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/AppServices/Promotions/RewardPresenter.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Operations/OfferOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "ScriptApi/Application.h"

namespace Game::App
{
// Null until MakeFeed has run and again after ClearAll, so callers have to test it. The other
// accessors follow the same pattern.
std::shared_ptr<PromotionFeed>& OnlineContent::Feed()
{
    static std::shared_ptr<PromotionFeed> feed;
    return feed;
}
std::shared_ptr<PromotionService>& OnlineContent::Promotions()
{
    static std::shared_ptr<PromotionService> service;
    return service;
}
std::shared_ptr<PromotionReporter>& OnlineContent::Reporter()
{
    static std::shared_ptr<PromotionReporter> reporter;
    return reporter;
}
std::shared_ptr<Commands::CommandDispatcher>& OnlineContent::Commands()
{
    static std::shared_ptr<Commands::CommandDispatcher> commands;
    return commands;
}

bool OnlineContent::MakePromotions()
{
    // An existing service is kept together with its List callback; false tells the caller that
    // nothing was made.
    if (Promotions())
        return false;
    Promotions() = std::make_shared<PromotionService>();
    // The feed is looked up at each use: the service may be made before it.
    Promotions()->List = []() -> std::vector<PromotionRef>* {
        // Gives the address of the feed's own list, not a copy, so the service sees each
        // download's changes. Without a feed it gives null.
        const std::shared_ptr<PromotionFeed>& f = Feed();
        return f ? &f->Promotions : nullptr;
    };
    return true;
}

bool OnlineContent::MakeCommands()
{
    if (Commands())
        return false;
    Commands() = std::make_shared<Commands::CommandDispatcher>();
    // Done once, when the dispatcher is made, whereas Setup calls OnEnable on each run.
    Commands()->RegisterCommands();
    return true;
}

bool OnlineContent::MakeFeed()
{
    if (Feed())
        return false;
    Feed() = std::make_shared<PromotionFeed>();
    return true;
}

void OnlineContent::Setup()
{
    MakeFeed();
    Feed()->Subscribe();
    MakePromotions();
    Promotions()->Subscribe();
    if (!Reporter())
        Reporter() = std::make_shared<PromotionReporter>();
    Reporter()->Subscribe();
    MakeCommands();
    Commands()->OnEnable();
    if (!ServerMessageQueue::Current())
        ServerMessageQueue::Current() = std::make_shared<ServerMessageQueue>();
    ServerMessageQueue::Current()->Subscribe();
    // Set only when empty, so a handler installed earlier, such as a test's, stays in place. The
    // same holds for the reward hook below, and ClearAll leaves both set.
    if (!LinkHandler::OpenUrl())
        LinkHandler::OpenUrl() = [](const std::string& url) { OrvanEngine::Application::OpenURL(url); };
    // Lets the offer operations show rewards through a hook, without calling the presenter
    // directly.
    if (!OfferOps::ShowRewards())
        OfferOps::ShowRewards() = [](Player& player, const std::vector<std::shared_ptr<Reward>>& rewards, bool show) {
            RewardPresenter::ShowRewardsFor(player, rewards, show);
        };
}

void OnlineContent::AddTrackingReport(JsonValue::Object& body)
{
    // The registry's session info comes first. The fallback passes a plain pointer, which is null
    // when there is no current player.
    if (const std::shared_ptr<LinkTrackerAccess>& access = Registry::SessionInfo())
        access->WriteReport(body);
    else
        LinkTracker::WriteReport(CurrentGamePlayer().get(), body);
}

void OnlineContent::ClearAll()
{
    // Unsubscribing comes before the references are dropped, because afterwards the service could
    // no longer be reached from here.
    if (Feed())
        Feed()->Unsubscribe();
    if (Promotions())
        Promotions()->Unsubscribe();
    if (Commands())
        Commands()->OnDisable();
    if (ServerMessageQueue::Current())
        ServerMessageQueue::Current()->Unsubscribe();
    // Releases only this reference: a console operation that is still running keeps its own copies
    // alive.
    Feed() = nullptr;
    Promotions() = nullptr;
    Reporter() = nullptr;
    Commands() = nullptr;
    ServerMessageQueue::Current() = nullptr;
}

// One offered promotion gives a line such as "Promotions: downloads 2 | spring kind 1 running yes
// word 0". If the feed or the service is missing, only the download count appears.
std::string OnlineContent::StateLine()
{
    const std::shared_ptr<PromotionFeed>& feed = Feed();
    const std::shared_ptr<PromotionService>& service = Promotions();
    std::string line = "Promotions: downloads " + std::to_string(feed ? feed->Downloads : 0);
    if (feed && service)
        for (const PromotionRef& p : std::vector<PromotionRef>(feed->Promotions))
            line += " | " + p->Id + " kind " + std::to_string(static_cast<int32_t>(p->Kind)) + " running " + (service->IsRunning(*p) ? "yes" : "no") +
                    " word " + std::to_string(p->State.ToInt64());
    return line;
}

namespace online_content_detail
{
// Checks its words in the constructor, so a wrong verb or a missing id throws before there is an
// operation to run.
class PromotionsConsoleCommand final : public IGameOperation
{
public:
    explicit PromotionsConsoleCommand(const std::vector<std::string>& words)
    {
        // An empty command gives an empty verb, which the test below refuses like an unknown word.
        m_Verb = words.empty() ? std::string() : words[0];
        const bool needsId = m_Verb == "show" || m_Verb == "claim" || m_Verb == "follow";
        if (m_Verb != "state" && m_Verb != "refresh" && !needsId)
            ThrowArgument("Promotions: the words are state, refresh, show, claim and follow, not " + m_Verb);
        if (needsId)
        {
            // Two words are enough: "show spring" takes spring as the id, and further words are
            // ignored.
            if (words.size() < 2)
                ThrowArgument("Promotions: " + m_Verb + " needs a promotion id");
            m_Id = words[1];
        }
    }
    OrvanEngine::Enumerator Run() override
    {
        // Copies of the shared pointers keep both services alive for this run, even if ClearAll is
        // called meanwhile.
        const std::shared_ptr<PromotionService> service = OnlineContent::Promotions();
        const std::shared_ptr<PromotionFeed> feed = OnlineContent::Feed();
        if (m_Verb == "state")
        {
            Log(OnlineContent::StateLine());
            co_return;
        }
        if (m_Verb == "refresh")
        {
            if (feed)
                feed->Refresh();
            co_return;
        }
        // Looked up only now, since state and refresh carry no id. A missing service ends in the
        // same warning as an unknown id.
        const PromotionRef promotion = service ? service->FindById(m_Id, PromotionKind::None) : nullptr;
        if (!promotion)
        {
            LogWarning("Promotions: no offered promotion " + m_Id);
            co_return;
        }
        if (m_Verb == "show")
            service->Show(promotion);
        else if (m_Verb == "claim")
        {
            const auto rewards = service->GetRewards(*promotion);
            // Returns before Close, so a promotion without rewards stays open.
            if (!rewards)
            {
                LogWarning("Promotions: " + m_Id + " holds no rewards");
                co_return;
            }
            // The rewards go to the presenter first and the promotion is closed after that.
            RewardPresenter::ShowRewards(*rewards, true);
            service->Close(*promotion, false);
        }
        else if (const auto* link = dynamic_cast<const LinkHandler*>(promotion->Content.get()))
            LinkHandler::Follow(ToText(link->Link));
        co_return;
    }

private:
    std::string m_Verb;
    std::string m_Id;
};
} // namespace online_content_detail

void OnlineContent::RegisterConsole()
{
    // Registers a factory: each entered command gets its own operation, so verb and id are not
    // shared between runs.
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "PromotionsConsoleCommand", [](const std::vector<std::string>& words) {
        return std::make_shared<online_content_detail::PromotionsConsoleCommand>(words);
    });
}
} // namespace Game::App

/*
 * Gives the console a view of the app services and a way to open a pending server notice.
 * RegisterAll binds the word to a factory; the command it makes checks its words in the
 * constructor, and Run then logs the line that fits the verb. The line builders read the
 * registries afresh on each call and put a fallback word or number where a service is absent, so
 * they can be used before set-up or after teardown. OpenNotice is the exception that changes
 * state: it consumes the handler's pending flag.
 */
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/ServicesCommands.h"

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/AppServices/NotificationBridge.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/TriggerDirectory.h"
#include "Game/AppServices/ServerNotices.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/MessageContents.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Generic/TextValueParser.h"
#include "Game/Online/NotificationManager.h"
#include "Game/Utilities/SmallComponents.h"
#include "ScriptApi/GameNativeCalls.h"
#include "ScriptApi/MarketingKits.h"

#include <cstdio>

namespace Game::App
{
namespace
{
const char* ServicesYesNo(bool v) { return v ? "yes" : "no"; }

// One console call. The constructor refuses unknown verbs, so Run can treat what is left after its
// tests as "notice"; a new verb must be added in both places or it would open the notice.
class ServicesStateCommand final : public IGameOperation
{
public:
    explicit ServicesStateCommand(const std::vector<std::string>& words)
    {
        // With no words the verb is empty, which isn't in the list, so the constructor throws.
        m_Verb = words.empty() ? std::string() : words[0];
        if (m_Verb != "state" && m_Verb != "notice" && m_Verb != "native" && m_Verb != "analytics" && m_Verb != "push" &&
            m_Verb != "triggers" && m_Verb != "value" && m_Verb != "sync")
            ThrowArgument("Services: the words are state, notice, native, analytics, push, triggers, value and sync, not " + m_Verb);
        // Only this verb looks at further words; the others ignore them. "value" alone and "value
        // a b" are both refused.
        if (m_Verb == "value")
        {
            if (words.size() != 2 || words[1].empty())
                ThrowArgument("Services: value takes one setting name");
            m_Key = words[1];
        }
    }
    // Finishes in one step without yielding; the co_return at the end is what makes it a
    // coroutine.
    OrvanEngine::Enumerator Run() override
    {
        if (m_Verb == "state")
            Log(ServicesCommands::StateLine());
        else if (m_Verb == "native")
            Log(ServicesCommands::NativeLine());
        else if (m_Verb == "sync")
            Log(ServicesCommands::SyncLine());
        else if (m_Verb == "analytics")
            Log(ServicesCommands::AnalyticsLine());
        else if (m_Verb == "push")
            Log(NotificationBridge::StateLine());
        else if (m_Verb == "value")
        {
            const std::shared_ptr<GameConfig>& config = ConfigProvider::Current().get_Config();
            // Without a configuration an empty JsonValue is described, so the line is still
            // printed.
            Log("Services: value " + m_Key + " is " + TextValueParser::DescribeSetting(config ? config->GetSetting(m_Key) : JsonValue()));
        }
        else if (m_Verb == "triggers")
        {
            const std::shared_ptr<TriggerDirectory>& triggers = Registry::TriggerDirectory();
            Log(triggers ? triggers->StateLine() : std::string("Triggers: none"));
        }
        else
            ServicesCommands::OpenNotice();
        co_return;
    }

private:
    std::string m_Verb;
    // Filled for "value" only, empty for the other verbs.
    std::string m_Key;
};
} // namespace

// Each part has its own fallback: without a session, environment, configuration and player the
// line says synced no, env none, config 0 and log -1. Several start parameters are joined with a
// bar, as in a|b.
std::string ServicesCommands::StateLine()
{
    const OrvanEngine::Ref<BackendSession>& session = Registry::Session();
    const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync();
    const std::shared_ptr<EnvironmentSelector>& environment = Registry::Environment();
    const std::shared_ptr<GameConfig>& config = ConfigProvider::Current().get_Config();
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    const std::vector<std::string> start = StartupParams::Read();
    return std::string("Services: synced ") + ServicesYesNo(session != nullptr && session->IsSynced()) + " active " +
           ServicesYesNo(sync != nullptr && sync->get_IsActive()) + " env " +
           (environment && environment->Current ? environment->Current->Name : std::string("none")) + " offset " +
           std::to_string(ServiceRegistry::Clock().GetServerOffset()) + " config " + std::to_string(config ? config->Version : 0) + " notice " +
           ServicesYesNo(Notices().NoticePending) + " start " + (start.empty() ? std::string("none") : Join(start, "|")) + " log " +
           std::to_string(player ? player->serverSettings.logLevel : -1);
}

std::string ServicesCommands::SyncLine()
{
    const OrvanEngine::Ref<BackendSession>& session = Registry::Session();
    std::string line = "Services: sync tries " + std::to_string(session != nullptr ? session->SyncAttempts : 0) + " waits";
    // The null test comes first, so the list of waits is read only from a session that exists.
    if (session == nullptr || session->BackoffWaits.empty())
        return line + " none";
    for (float wait : session->BackoffWaits)
    {
        char text[32];
        // %g keeps the numbers short: 2.0 prints as 2 and 2.5 as 2.5, where std::to_string would
        // write six decimals. A float in this form needs far fewer than 32 characters. Three tries
        // with these two waits read "Services: sync tries 3 waits 2 2.5".
        std::snprintf(text, sizeof text, " %g", static_cast<double>(wait));
        line += text;
    }
    return line;
}

std::string ServicesCommands::NativeLine()
{
    // The phone code's own record of the divisor, not the game's copy.
    auto* divisor = OrvanEngine::FindGameNativeCall<int32_t()>(kGcDivisorCall);
    // The divisor is looked up by name and may not be registered, in which case "none" is printed
    // and nothing is called.
    return "Services: native badge " + std::to_string(Online::NativeNotifications::GetIconBadgeNumber()) + " divisor " +
           (divisor ? std::to_string(divisor()) : std::string("none")) + " tier " + std::to_string(DeviceTier::Get()) + " review " +
           ServicesYesNo(StoreReview::IsSupported());
}

// The tracker names come from the dispatcher, but both call counts come from the shared kits, so
// they are printed even when there is no dispatcher.
std::string ServicesCommands::AnalyticsLine()
{
    const std::shared_ptr<AnalyticsDispatcher>& analytics = Registry::Analytics();
    std::string trackers;
    bool started = false;
    if (analytics)
        for (const std::shared_ptr<IAnalyticsTracker>& t : analytics->Trackers())
        {
            // The comma goes before each name but the first, giving a,b with no loose separator.
            trackers += (trackers.empty() ? "" : ",") + t->Describe();
            // The cast gives null for other kinds of tracker, which are passed over. One started
            // attribution tracker is enough for "started", whatever its place in the list.
            if (const auto* attribution = dynamic_cast<const AttributionTracker*>(t.get()))
                started = started || attribution->Started();
        }
    return "Services: analytics trackers " + (trackers.empty() ? std::string("none") : trackers) + " attribution " + (started ? "started" : "idle") +
           " calls " + std::to_string(OrvanEngine::AttributionKit::Shared().Calls().size()) + " social calls " +
           std::to_string(OrvanEngine::SocialKit::Shared().Calls().size());
}

// A pending notice is used up by the call, so asking again at once finds none. The result is false
// when nothing was pending or there is no menu manager.
bool ServicesCommands::OpenNotice()
{
    ServerNoticeHandler& notices = Notices();
    if (!notices.NoticePending)
    {
        Log("Services: no notice is pending");
        return false;
    }
    // As the main screen does: the flag cleared, the notice window with its three texts.
    notices.NoticePending = false;
    // Upper-cased once, so the log and the window show the same title.
    const std::string title = TextUtils::ToUpper(LocalizedText::Get(ServerNoticeHandler::kTitleKey));
    // Logged before the menu manager is looked up, so the three texts can be read in the console
    // even where no window can open.
    Log("Services: notice " + title + " | " + LocalizedText::Get(ServerNoticeHandler::kBodyKey) + " | " +
        LocalizedText::Get(ServerNoticeHandler::kButtonKey));
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
    {
        LogWarning("Services: there is no menu manager to open the notice window");
        return false;
    }
    auto parameters = OrvanEngine::New<MessageContent::InputParameters>();
    parameters->TitleText = title;
    parameters->BodyText = LocalizedText::Get(ServerNoticeHandler::kBodyKey);
    parameters->FooterText = LocalizedText::Get(ServerNoticeHandler::kButtonKey);
    // A refusal (the manager busy) is logged by the manager.
    return manager->OpenMenu(ServerNoticeHandler::kNoticeMenu, ServerNoticeHandler::kNoticeContent, parameters) || !manager->get_IsBusy();
}

void ServicesCommands::RegisterAll()
{
    // The factory makes a new command for each call, and wrong words throw here, before anything
    // has run.
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "ServicesStateCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<ServicesStateCommand>(words); });
    // These three register their own console entries, so this one call covers them as well.
    OnlineContent::RegisterConsole();
    CompetitionCatalog::RegisterConsole();
    ServerMessageQueue::RegisterConsoleWord();
}
} // namespace Game::App

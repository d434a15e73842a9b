/*
 * Coroutine routines that send account requests and turn each answer into a change to the player,
 * a question or a restart. LoginBody posts the log-in, passes the outcome through CheckAnswer and
 * then branches on the answer's code; paths that end neither in Apply nor in a restart mostly run
 * on into FreshBody. Ask parks a routine until SetAnswer supplies m_Answer, and that same call
 * picks the path GetLoginPath returns next. A saved game from the server goes through ReadPlayer
 * before RestartWith hands it on.
 */
#include "Game/AppServices/AccountLogin.h"

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/ServerNotices.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/PlayerLoader.h"

namespace Game::App
{
namespace
{
// Steps a server request's routine inside the caller's.
bool StepLoginCall(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    // The cast gives null for a missing routine or one that is no enumerator; the result is then
    // false, so the caller's wait loop ends at once.
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step && StepNestedRoutine(*step, "A log-in call");
}
OrvanEngine::Ref<OrvanEngine::ScriptObject> LoginCallCurrent(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step ? step->get_Current() : nullptr;
}
} // namespace

std::shared_ptr<Player> CurrentGamePlayer()
{
    // Null both when the game service is no GameModel and when the model holds no player;
    // LoginBody throws on either.
    auto* model = dynamic_cast<GameModel*>(Game::ServiceRegistry::get_Game());
    return model ? model->player : nullptr;
}

LoginRequest MakeLoginRequest(const Player& player)
{
    return LoginRequest{ToText(player.accountId), ToText(player.accountToken), ToText(player.name), BuildConfig::VersionText};
}

// Shared by the log-in, restore and download calls, so any of them can end the logged-in state.
// The codes here are the failure's own, not those of LoginAnswer: 3 wipes the stored identity, 2
// keeps it, and any other failure leaves the player and m_LoggedIn as they were.
bool AccountLogin::CheckAnswer(bool succeeded, const std::optional<ServerErrorInfo>& failure, Player& player)
{
    if (succeeded)
        return true;
    if (failure && failure->Code == 3)
    {
        AppLog::Write("Account: the server forgot the account");
        player.name.reset();
        player.accountId.reset();
        player.accountToken.reset();
        player.accountExtra.reset();
        m_LoggedIn = false;
    }
    else if (failure && failure->Code == 2)
    {
        AppLog::Write("Account: logged out by the server");
        m_LoggedIn = false;
    }
    return false;
}

void AccountLogin::Apply(const LoginAnswer& answer, Player& player)
{
    player.name = answer.name;
    // An answer without a token keeps the one the player already has; the other fields are
    // overwritten each time.
    if (answer.token)
        player.accountToken = answer.token;
    player.accountId = answer.id;
    player.accountExtra = answer.extra;
    player.serverSettings = answer.settings;
    // The id only: the token never reaches a log line.
    Log("Account: logged in as " + answer.id);
    // Set before the callback runs, so a callback that asks get_LoggedIn sees true.
    m_LoggedIn = true;
    if (m_OnLoggedIn)
        m_OnLoggedIn();
}

std::shared_ptr<Player> AccountLogin::ReadPlayer(const std::string& text)
{
    PlayerParseStatus status = PlayerParseStatus::NotSet;
    std::string error;
    std::shared_ptr<Player> player = PlayerSaveLoader::Parse(NullableText(text), status, &error);
    if (status == PlayerParseStatus::EmptyOldTemplate || status == PlayerParseStatus::NoRecord || !player)
    {
        // Failed is raised here for the callers, which only test the returned pointer and carry on
        // with their fallback.
        Failed = true;
        return nullptr;
    }
    return player;
}

std::function<void(std::shared_ptr<Player>)>& AccountLogin::RestartHook()
{
    // One static function object handed out by reference, so assigning to the result installs the
    // hook; while it is empty, RestartWith uses the bootstrap.
    static std::function<void(std::shared_ptr<Player>)> hook;
    return hook;
}

void AccountLogin::RestartWith(std::shared_ptr<Player> player)
{
    // The hook comes first and receives a null player unchanged; the template is loaded only on
    // the bootstrap's path.
    if (RestartHook())
    {
        RestartHook()(std::move(player));
        return;
    }
    if (!player)
        player = PlayerSaveLoader::LoadTemplate();
    auto* bootstrap = dynamic_cast<Core::AppBootstrap*>(Core::ServiceRegistry::get_AppBootstrap());
    if (!bootstrap)
        ThrowNullReference("Account: there is no app bootstrap to restart");
    bootstrap->Restart(std::move(player));
}

OrvanEngine::Enumerator AccountLogin::Ask(std::shared_ptr<AccountLogin> self, int32_t question)
{
    // Clears the previous answer first, otherwise a second question would be settled at once by
    // the first one's yes or no. When this routine has run to its end m_Answer holds a value,
    // which is why callers dereference it without a test.
    self->m_Answer.reset();
    self->AwaitingAnswer = true;
    self->Question = question;
    while (!self->m_Answer)
        co_yield nullptr;
    self->AwaitingAnswer = false;
}

// The bodies are static and take the object as a shared pointer by value, so a suspended routine
// keeps it alive. shared_from_this needs the object to be owned by a shared_ptr already.
OrvanEngine::Enumerator AccountLogin::CreateLoginRoutine() { return LoginBody(shared_from_this()); }
OrvanEngine::Enumerator AccountLogin::CreateFreshLoginRoutine(std::shared_ptr<Player> player) { return FreshBody(shared_from_this(), std::move(player)); }
OrvanEngine::Enumerator AccountLogin::CreateTransferRoutine(std::shared_ptr<PendingAccountLink> link, std::function<void()> dropLink)
{
    return TransferBody(shared_from_this(), std::move(link), std::move(dropLink));
}

OrvanEngine::Enumerator AccountLogin::LoginBody(std::shared_ptr<AccountLogin> self)
{
    // Held for the whole routine, so every later step works on this same player even if the
    // model's player is replaced during a wait.
    std::shared_ptr<Player> player = CurrentGamePlayer();
    if (!player)
        ThrowNullReference("Account: there is no player to log in");
    // The platform's sign-in is not part of this build: its stand-in signs nobody in.
    auto call = ServerRequest<LoginAnswer>::PostTo(self->GetLoginPath(), MakeLoginRequest(*player));
    while (StepLoginCall(call->Routine))
        co_yield LoginCallCurrent(call->Routine);
    if (call->IsSuccess())
        self->LastAnswer = call->Result;
    if (!self->CheckAnswer(call->IsSuccess(), call->get_ErrorInfo(), *player))
        co_return;
    const LoginAnswer answer = call->Result;
    // Instructions and link are passed on for every successful answer, before the code is looked
    // at and so before any question.
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->ServerInstructionsReceived.Raise(answer.instructions);
    if (answer.link && !answer.link->empty())
        Notices().OfferAddress(*answer.link);
    int32_t code = answer.code;
    bool secondPass = false;
    // The code never changes inside the loop; only secondPass does. With code 4 and a no,
    // SetAnswer selects the second path, the next pass matches no branch and breaks, and FreshBody
    // posts to "login/new".
    for (;;)
    {
        if (code == 0 || code == 2)
        {
            self->Apply(answer, *player);
            if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
                (code == 0 ? hub->SessionStarted : hub->PlayerIdentified).Raise();
            co_return;
        }
        if (code == 4 && !secondPass)
        {
            for (OrvanEngine::Enumerator ask = Ask(self, 4); ask->MoveNext();)
                co_yield ask->get_Current();
            if (*self->m_Answer)
            {
                auto restore = ServerRequest<std::string>::PostTo(kRestorePath, MakeLoginRequest(*player));
                while (StepLoginCall(restore->Routine))
                    co_yield LoginCallCurrent(restore->Routine);
                if (!self->CheckAnswer(restore->IsSuccess(), restore->get_ErrorInfo(), *player))
                {
                    self->Failed = true;
                    co_return;
                }
                // An unreadable restored game falls through to the same second pass as a no, but
                // the yes left the first path selected, so the fresh log-in goes to "login".
                if (std::shared_ptr<Player> restored = self->ReadPlayer(restore->Result))
                {
                    RestartWith(std::move(restored));
                    co_return;
                }
            }
            secondPass = true;
            continue;
        }
        if (code == 5)
        {
            for (OrvanEngine::Enumerator ask = Ask(self, 5); ask->MoveNext();)
                co_yield ask->get_Current();
            const bool yes = *self->m_Answer;
            // Applied for yes and no alike and before the download, so the player counts as logged
            // in even when the saved game can't be fetched, unless that failure carries code 2 or
            // 3.
            self->Apply(answer, *player);
            if (!yes)
            {
                if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
                    hub->SessionStarted.Raise();
                co_return;
            }
            auto download = ServerRequest<std::string>::GetFrom(kDownloadPath);
            while (StepLoginCall(download->Routine))
                co_yield LoginCallCurrent(download->Routine);
            if (!self->CheckAnswer(download->IsSuccess(), download->get_ErrorInfo(), *player))
            {
                self->Failed = true;
                co_return;
            }
            if (std::shared_ptr<Player> downloaded = self->ReadPlayer(download->Result))
            {
                RestartWith(std::move(downloaded));
                co_return;
            }
            // The downloaded text was refused: Failed is set already, and the routine goes on to a
            // fresh log-in with the current player.
            break;
        }
        if (code == 3)
        {
            for (OrvanEngine::Enumerator ask = Ask(self, 3); ask->MoveNext();)
                co_yield ask->get_Current();
            // Yes restarts with a new template player. No leaves the loop with the second path
            // selected for the fresh log-in.
            if (*self->m_Answer)
            {
                RestartWith(nullptr);
                co_return;
            }
        }
        break;
    }
    for (OrvanEngine::Enumerator fresh = FreshBody(self, player); fresh->MoveNext();)
        co_yield fresh->get_Current();
}

// Applies a successful answer whatever its code, so it asks no question and can't loop. It raises
// none of the hub's events; listeners learn of the log-in through Apply's callback.
OrvanEngine::Enumerator AccountLogin::FreshBody(std::shared_ptr<AccountLogin> self, std::shared_ptr<Player> player)
{
    if (!player)
        ThrowNullReference("Account: there is no player to log in");
    auto call = ServerRequest<LoginAnswer>::PostTo(self->GetLoginPath(), MakeLoginRequest(*player));
    while (StepLoginCall(call->Routine))
        co_yield LoginCallCurrent(call->Routine);
    if (call->IsSuccess())
        self->LastAnswer = call->Result;
    if (self->CheckAnswer(call->IsSuccess(), call->get_ErrorInfo(), *player))
        self->Apply(call->Result, *player);
}

OrvanEngine::Enumerator AccountLogin::TransferBody(std::shared_ptr<AccountLogin> self, std::shared_ptr<PendingAccountLink> link, std::function<void()> dropLink)
{
    while (link)
    {
        // Waits for the player's choice on the shared link object; no value means undecided, and a
        // null link ends the routine at once.
        while (!link->confirmed)
            co_yield nullptr;
        if (!*link->confirmed)
        {
            if (dropLink)
                dropLink();
            co_return;
        }
        auto call = ServerRequest<std::string>::PostTo(kTransferPath, *link);
        while (StepLoginCall(call->Routine))
            co_yield LoginCallCurrent(call->Routine);
        if (call->IsSuccess())
            if (std::shared_ptr<Player> player = self->ReadPlayer(call->Result))
            {
                // The link is dropped before the restart, and only once the received game has been
                // read; the local pointer keeps the object valid until the routine ends.
                if (dropLink)
                    dropLink();
                RestartWith(std::move(player));
                co_return;
            }
        // A failed call or an unreadable game lands here. Clearing the choice makes the loop wait
        // for a new one instead of posting again at once, and the error flag stays on the link for
        // whoever shows it.
        link->confirmed.reset();
        link->error = true;
    }
}
} // namespace Game::App

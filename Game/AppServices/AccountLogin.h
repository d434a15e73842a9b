#pragma once
// Logs the player's account in at the game server and applies its answer: the
// account id and token every later request carries, the server's settings for
// the player, and, when the server holds a newer game for the account, a
// restart with that game. Some answers need the player's decision: the object
// then holds a question until the screen answers it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/ServerRequest.h"
#include "ScriptApi/Coroutine.h"

namespace Game::App
{
struct LoginAnswer
{
    int32_t code = -1;
    std::string name;
    std::string extra;
    std::string id;
    NullableText token;
    PlayerServerSettings settings;
    int32_t answer = 0;
    std::vector<int32_t> instructions;
    // An address the server asks the main screen to offer (the link content); none for most answers.
    NullableText link;
    static void Describe(JsonFields<LoginAnswer>& f)
    {
        f("code", &LoginAnswer::code)("name", &LoginAnswer::name)("extra", &LoginAnswer::extra)("id", &LoginAnswer::id)("token", &LoginAnswer::token)(
            "settings", &LoginAnswer::settings)("answer", &LoginAnswer::answer)("instructions", &LoginAnswer::instructions)("link", &LoginAnswer::link);
    }
};

// What a log-in sends: who the player is to the server.
struct LoginRequest
{
    std::string id;
    std::string token;
    std::string name;
    std::string version;
    static void Describe(JsonFields<LoginRequest>& f)
    {
        f("id", &LoginRequest::id)("token", &LoginRequest::token)("name", &LoginRequest::name)("version", &LoginRequest::version);
    }
};

// The account link the server asked for, and the player's confirmation.
struct PendingAccountLink
{
    std::string first;
    std::string second;
    std::optional<bool> confirmed;
    bool error = false;
    static void Describe(JsonFields<PendingAccountLink>& f) { f("first", &PendingAccountLink::first)("second", &PendingAccountLink::second); }
};

class AccountLogin : public std::enable_shared_from_this<AccountLogin>
{
public:
    static constexpr const char* kLoginPath = "login";
    static constexpr const char* kSecondLoginPath = "login/new";
    static constexpr const char* kRestorePath = "restore";
    static constexpr const char* kDownloadPath = "download";
    static constexpr const char* kTransferPath = "transfer";

    explicit AccountLogin(std::function<void()> onLoggedIn) : m_OnLoggedIn(std::move(onLoggedIn)) {}

    void SetAnswer(bool value)
    {
        m_Answer = value;
        m_UseSecondPath = !value;
    }
    bool get_LoggedIn() const { return m_LoggedIn; }
    bool Failed = false;
    bool AwaitingAnswer = false;
    int32_t Question = 0;
    std::optional<LoginAnswer> LastAnswer;
    int32_t GetAnswerNumber() const { return LastAnswer ? LastAnswer->answer : -1; }
    std::string GetLoginPath() const { return m_UseSecondPath ? kSecondLoginPath : kLoginPath; }

    OrvanEngine::Enumerator CreateLoginRoutine();
    OrvanEngine::Enumerator CreateFreshLoginRoutine(std::shared_ptr<Player> player);
    // Runs while the link is pending; the link is the sync's.
    OrvanEngine::Enumerator CreateTransferRoutine(std::shared_ptr<PendingAccountLink> link, std::function<void()> dropLink);

    // A failed call's answer with code 3 forgets the account; code 2 marks it logged out.
    bool CheckAnswer(bool succeeded, const std::optional<ServerErrorInfo>& failure, Player& player);
    void Apply(const LoginAnswer& answer, Player& player);
    // None when the reader refuses the text (then Failed).
    std::shared_ptr<Player> ReadPlayer(const std::string& text);
    // Tests set their own restart (handed none for a new default player); the app bootstrap's otherwise.
    static std::function<void(std::shared_ptr<Player>)>& RestartHook();
    static void RestartWith(std::shared_ptr<Player> player);

private:
    static OrvanEngine::Enumerator LoginBody(std::shared_ptr<AccountLogin> self);
    static OrvanEngine::Enumerator FreshBody(std::shared_ptr<AccountLogin> self, std::shared_ptr<Player> player);
    static OrvanEngine::Enumerator TransferBody(std::shared_ptr<AccountLogin> self, std::shared_ptr<PendingAccountLink> link, std::function<void()> dropLink);
    static OrvanEngine::Enumerator Ask(std::shared_ptr<AccountLogin> self, int32_t question);

    bool m_LoggedIn = false;
    std::optional<bool> m_Answer;
    bool m_UseSecondPath = false;
    std::function<void()> m_OnLoggedIn;
};

// The player of the game model; none without one.
std::shared_ptr<Player> CurrentGamePlayer();
LoginRequest MakeLoginRequest(const Player& player);
} // namespace Game::App

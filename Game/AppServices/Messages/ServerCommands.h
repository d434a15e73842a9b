#pragma once
// Small commands the game server sends with its answers: set the player's
// name, grant currencies or items, add mode score, deliver competition
// rewards, refresh the promotions, transfer the account. The dispatcher finds
// each command's class by the lower-cased name of its kind in a table made at
// start; two classes for one kind are refused there, naming both.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/CoreServices/AppServices.h"

namespace Game
{
class Reward;
}

namespace Game::App::Commands
{
using Payload = JsonValue::Object;

enum class CommandKind : int32_t
{
    GrantCurrency = 1,
    SetPlayerName = 4,
    PendingReward = 6,
    AddScore = 7,
    GrantItem = 8,
    GrantItemById = 9,
    EventReward = 12,
    RefreshPromotions = 13,
    AccountTransfer = 14,
};

// The kind's name, or its number as text for a kind the game has no name for.
std::string KindName(int32_t kind);

class ServerCommand
{
public:
    virtual ~ServerCommand() = default;
    virtual void Execute() = 0;
};

// A payload the command cannot run with: refused with a warning, the others go on.
struct CommandRefused : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct PayloadKeys
{
    static constexpr const char* Currency = "currency";
    static constexpr const char* Amount = "amount";
    static constexpr const char* Name = "name";
    static constexpr const char* Item = "item";
    static constexpr const char* Sender = "sender";
    static constexpr const char* FeedItem = "feedId";
    static constexpr const char* Entry = "entryId";
    static constexpr const char* Count = "count";
    static constexpr const char* Account = "account";
    static constexpr const char* Device = "device";
    static constexpr const char* Code = "code";
};

class GrantCurrencyCommand final : public ServerCommand
{
public:
    explicit GrantCurrencyCommand(const Payload& payload);
    void Execute() override;
    std::shared_ptr<Reward> Granted;
};

class SetPlayerNameCommand final : public ServerCommand
{
public:
    static constexpr const char* kNoName = "Commands: a rename without a name; the name stays";
    explicit SetPlayerNameCommand(const Payload& payload);
    void Execute() override;
    NullableText Name;
};

class PendingRewardCommand final : public ServerCommand
{
public:
    explicit PendingRewardCommand(const Payload& payload);
    void Execute() override;
    std::shared_ptr<Reward> Granted;
};

class AddScoreCommand final : public ServerCommand
{
public:
    explicit AddScoreCommand(const Payload& payload);
    void Execute() override;
    int32_t Amount = 0;
};

class GrantItemCommand final : public ServerCommand
{
public:
    static constexpr const char* kIconPrefix = "item_";
    static constexpr const char* kTag = "server";
    static constexpr const char* kUnknownItem = "Commands: no enabled item ";
    explicit GrantItemCommand(const Payload& payload);
    void Execute() override;
    NullableText Id;
    int32_t Amount = 0;
};

class GrantItemByIdCommand final : public ServerCommand
{
public:
    explicit GrantItemByIdCommand(const Payload& payload);
    void Execute() override;
    NullableText Id;
};

class EventRewardCommand final : public ServerCommand
{
public:
    static constexpr const char* kDefaultCaption = "Server.Reward.Gift";
    static constexpr int32_t kMaxCount = 100;
    explicit EventRewardCommand(const Payload& payload);
    void Execute() override;
    std::vector<std::shared_ptr<Reward>> Prepared;
    std::string EntryId;
};

class RefreshPromotionsCommand final : public ServerCommand
{
public:
    explicit RefreshPromotionsCommand(const Payload&) {}
    void Execute() override;
};

class AccountTransferCommand final : public ServerCommand
{
public:
    explicit AccountTransferCommand(const Payload& payload);
    void Execute() override;
    std::string Account, Device;
    int32_t Code = 0;
};

class CommandDispatcher
{
public:
    using Factory = std::function<std::unique_ptr<ServerCommand>(const Payload&)>;
    struct Entry
    {
        std::string ClassName;
        Factory Make;
    };
    static constexpr const char* kNoHandler = "Commands: no handler for kind ";

    // The game's command classes; a second class for a kind is refused, naming both.
    void RegisterCommands();
    bool Register(int32_t kind, const std::string& className, Factory make);
    const Entry* FindCommand(const std::string& kindName) const;
    void OnEnable();
    void OnDisable();
    void OnCommand(const App::ServerCommand& record);
    int32_t Executed = 0;

private:
    OrderedDict<std::string, Entry> m_Registry;
    bool m_Enabled = false;
};
} // namespace Game::App::Commands

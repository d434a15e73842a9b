/*
 * Turns server command records into game effects in two phases: a constructor reads and checks the
 * payload, then Execute changes the player, shows a reward or starts a service. OnCommand drives
 * both phases for one record, once FindCommand has found the factory in the registry.
 * RegisterCommands has to fill that registry before records arrive, and OnEnable subscribes
 * OnCommand to the app event hub. A payload or player problem that rules the command out is thrown
 * as CommandRefused and caught in OnCommand, while milder gaps are logged inside the command.
 */
#include "Game/AppServices/Messages/ServerCommands.h"

#include <charconv>
#include <cmath>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Content/Competitions.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/PromotionContent.h"
#include "Game/AppServices/Promotions/PromotionFeed.h"
#include "Game/AppServices/Promotions/RewardPresenter.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::App::Commands
{
namespace server_commands_detail
{
// Folds an absent key and a JSON null into one nullopt, so callers need a single test for a
// missing value.
NullableText TextAt(const Payload& payload, const char* key)
{
    const JsonValue* value = payload.TryGet(key);
    if (value == nullptr || value->IsNull())
        return std::nullopt;
    return PromotionValueText(*value);
}

bool ParseInt(const NullableText& text, int32_t& value)
{
    if (!text)
        return false;
    return ConditionParser::TryParseInt32(*text, value);
}

// A finite decimal number in the invariant form.
bool ParseDouble(const NullableText& text, double& value)
{
    if (!text || text->empty())
        return false;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // from_chars ignores the locale and takes no leading space or plus sign. Text such as "12abc"
    // stores 12 in value but stops at the "a", so the ptr check returns false; callers must not
    // use value after a false. The words "inf" and "nan" do parse, which is why isfinite is asked
    // too.
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

std::string Capitalize(std::string text)
{
    // Plain ASCII arithmetic keeps this independent of the locale: "knight" becomes "Knight",
    // while an empty text or a first byte outside a to z comes back unchanged.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

NullableText ItemIdAt(const Payload& payload)
{
    // Stricter than TextAt: a number or any other non-string under the item key counts as no id.
    const JsonValue* value = payload.TryGet(PayloadKeys::Item);
    if (value == nullptr || !value->IsString())
        return std::nullopt;
    return Capitalize(value->AsString());
}

// Throws instead of returning null, so commands use the result unchecked and OnCommand logs the
// refusal. Call it before changing anything, because nothing is rolled back after the throw.
std::shared_ptr<Player> RequirePlayer()
{
    std::shared_ptr<Player> player = CurrentGamePlayer();
    if (!player)
        throw CommandRefused("no player");
    return player;
}
} // namespace server_commands_detail

namespace scd = server_commands_detail;

std::string KindName(int32_t kind)
{
    // The enum has a fixed underlying type, so casting an unnamed number is well defined; it
    // matches no case and falls out of the switch, and 2 yields "2".
    switch (static_cast<CommandKind>(kind))
    {
    case CommandKind::GrantCurrency: return "GrantCurrency";
    case CommandKind::SetPlayerName: return "SetPlayerName";
    case CommandKind::PendingReward: return "PendingReward";
    case CommandKind::AddScore: return "AddScore";
    case CommandKind::GrantItem: return "GrantItem";
    case CommandKind::GrantItemById: return "GrantItemById";
    case CommandKind::EventReward: return "EventReward";
    case CommandKind::RefreshPromotions: return "RefreshPromotions";
    case CommandKind::AccountTransfer: return "AccountTransfer";
    }
    return std::to_string(kind);
}

GrantCurrencyCommand::GrantCurrencyCommand(const Payload& payload) : Granted(std::make_shared<Reward>())
{
    Granted->type = 9;
    CurrencyKind kind = CurrencyKind::None;
    double amount = 0;
    const NullableText kindText = scd::TextAt(payload, PayloadKeys::Currency);
    // The amount is read last, after the kind has passed. None is refused although it is an
    // enumerator, and IsEnumDefined stops a parsed value that has no enumerator.
    if (kindText && TryParseEnumText(*kindText, kind) && kind != CurrencyKind::None && IsEnumDefined(kind) &&
        scd::ParseDouble(scd::TextAt(payload, PayloadKeys::Amount), amount))
        Granted->AddAmount(kind, amount);
    else
    {
        LogWarning("Commands: a currency grant with an unknown kind or amount is queued as an invalid reward");
        Granted->displayText = std::string("Reward.Invalid");
    }
}

void GrantCurrencyCommand::Execute()
{
    const std::shared_ptr<Player> player = scd::RequirePlayer();
    // The player's list shares this Reward object with the command, so running Execute twice would
    // queue the same object twice.
    player->rewards.push_back(Granted);
    // The cast drops the fraction for the log alone: a total of 12.9 is written as 12 while the
    // reward keeps its amount.
    Log("Commands: a currency reward of " + std::to_string(static_cast<int64_t>(Granted->GetKind1Total() + Granted->GetKind2Total() + Granted->GetKind4Total())) +
        " queued");
}

SetPlayerNameCommand::SetPlayerNameCommand(const Payload& payload) { Name = scd::TextAt(payload, PayloadKeys::Name); }

void SetPlayerNameCommand::Execute()
{
    // Covers an absent name and a JSON null alike. An empty string still counts as a name and goes
    // on to Rename.
    if (!Name)
    {
        // Wiping the name would leave the player nameless on every screen.
        LogWarning(kNoName);
        return;
    }
    const std::shared_ptr<Player> player = scd::RequirePlayer();
    PlayerOps::Rename(player.get(), *Name);
    Log("Commands: the player is renamed");
}

PendingRewardCommand::PendingRewardCommand(const Payload& payload) : Granted(std::make_shared<Reward>())
{
    // A pending reward of the payload's currency amount, the same reading as a grant's.
    Granted->type = Reward::kPendingType;
    CurrencyKind kind = CurrencyKind::None;
    double amount = 0;
    const NullableText kindText = scd::TextAt(payload, PayloadKeys::Currency);
    // Unlike a currency grant, a payload that fails this test gets no invalid marker; the reward
    // just receives no amount, and Execute asks IsEmpty before queueing it.
    if (kindText && TryParseEnumText(*kindText, kind) && kind != CurrencyKind::None && IsEnumDefined(kind) &&
        scd::ParseDouble(scd::TextAt(payload, PayloadKeys::Amount), amount))
        Granted->AddAmount(kind, amount);
}

void PendingRewardCommand::Execute()
{
    if (Granted->IsEmpty())
    {
        LogWarning("Commands: a pending reward without contents is not queued");
        return;
    }
    scd::RequirePlayer()->rewards.push_back(Granted);
}

AddScoreCommand::AddScoreCommand(const Payload& payload)
{
    // Throwing in the constructor keeps Execute from being reached, so the default Amount of 0 is
    // not mistaken for a score the server sent.
    if (!scd::ParseInt(scd::TextAt(payload, PayloadKeys::Amount), Amount))
        throw CommandRefused("a score command without its whole-number amount");
}

void AddScoreCommand::Execute() { ModeOps::AddScore(scd::RequirePlayer().get(), Amount); }

GrantItemCommand::GrantItemCommand(const Payload& payload)
{
    Id = scd::ItemIdAt(payload);
    // A missing or unreadable amount does not refuse this command, unlike AddScoreCommand; it is
    // set to 0 and the item id is still checked in Execute.
    if (!scd::ParseInt(scd::TextAt(payload, PayloadKeys::Amount), Amount))
        Amount = 0;
}

void GrantItemCommand::Execute()
{
    std::string lower = Id ? *Id : std::string();
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // The item line is paid as points of the card of that key, so only a companion's card may be named;
    // any other key (a content definition's id among them) would become a card of nothing.
    // The cards' keys are lower case; the capitalised id is tried first.
    std::string key;
    if (Id && CompetitionItems::IsKnown(*Id))
        key = *Id;
    else if (CompetitionItems::IsKnown(lower))
        key = lower;
    if (key.empty())
    {
        LogWarning(std::string(kUnknownItem) + (Id ? *Id : std::string("(none)")) + "; nothing is granted");
        return;
    }
    auto reward = std::make_shared<Reward>();
    reward->type = 9;
    reward->itemIds.push_back(kTag);
    reward->itemLines.push_back(std::make_shared<ItemAmount>(key, Amount));
    // Built from the lower-case form whichever key matched: an id sent as "knight" is held as
    // "Knight" and gives "item_knight".
    reward->displayText = kIconPrefix + lower;
    RewardPresenter::ShowRewards({reward}, true);
}

GrantItemByIdCommand::GrantItemByIdCommand(const Payload& payload) { Id = scd::ItemIdAt(payload); }

void GrantItemByIdCommand::Execute()
{
    // The definition is looked up before the player, so an unknown id ends with this warning even
    // when there is no player. There is no lower-case retry here: "sword" is looked up as "Sword".
    if (!Id || RewardBuilder::FindDefinition(*Id) == nullptr)
    {
        LogWarning(std::string(GrantItemCommand::kUnknownItem) + (Id ? *Id : std::string("(none)")) + "; nothing is granted");
        return;
    }
    const std::shared_ptr<Player> player = scd::RequirePlayer();
    auto reward = std::make_shared<Reward>();
    reward->type = 9;
    reward->AddItem(player.get(), *Id, false);
    RewardPresenter::ShowRewards({reward}, true);
}

EventRewardCommand::EventRewardCommand(const Payload& payload)
{
    EntryId = ToText(scd::TextAt(payload, PayloadKeys::Entry));
    int32_t count = 1;
    // An absent count means 1, but a count that is present as null is refused, because TextAt
    // turns it into nullopt and ParseInt rejects that.
    if (payload.TryGet(PayloadKeys::Count) != nullptr && !scd::ParseInt(scd::TextAt(payload, PayloadKeys::Count), count))
        throw CommandRefused("a competition reward whose count is not a whole number");
    // Checked before the loop below, which allocates one Reward per count. A count of 0 passes and
    // leaves Prepared empty.
    if (count < 0 || count > kMaxCount)
        throw CommandRefused("a competition reward count outside 0 to " + std::to_string(kMaxCount));
    int32_t amount = 0;
    // No throw here: Prepared stays empty, so Execute returns before it looks for a player. The
    // entry text comes from the server, and the log takes at most 64 bytes of it.
    if (!scd::ParseInt(scd::TextAt(payload, PayloadKeys::Amount), amount))
    {
        LogError("Commands: a competition reward without its amount and without its entry " + EntryId.substr(0, 64));
        return;
    }
    // A count of 3 with an amount of 50 makes three separate rewards of 50 coins, not one of 150.
    for (int32_t i = 0; i < count; ++i)
    {
        auto reward = std::make_shared<Reward>();
        reward->type = 27;
        reward->presentedKind = 4;
        reward->displayText = LocalizedText::Get(kDefaultCaption);
        reward->AddAmount(CurrencyKind::Coins, amount);
        Prepared.push_back(std::move(reward));
    }
}

void EventRewardCommand::Execute()
{
    if (Prepared.empty())
        return;
    const std::shared_ptr<Player> player = scd::RequirePlayer();
    for (const std::shared_ptr<Reward>& reward : Prepared)
        player->rewards.push_back(reward);
}

void RefreshPromotionsCommand::Execute()
{
    // The local shared_ptr keeps the feed alive during the refresh; without a feed the command
    // does nothing.
    if (const std::shared_ptr<PromotionFeed> feed = OnlineContent::Feed())
        feed->Refresh();
}

AccountTransferCommand::AccountTransferCommand(const Payload& payload)
{
    Account = ToText(scd::TextAt(payload, PayloadKeys::Account));
    Device = ToText(scd::TextAt(payload, PayloadKeys::Device));
    if (!scd::ParseInt(scd::TextAt(payload, PayloadKeys::Code), Code))
        throw CommandRefused("an account transfer without its whole-number code");
}

void AccountTransferCommand::Execute()
{
    const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync();
    if (sync == nullptr)
    {
        LogWarning("Commands: an account transfer without the player sync");
        return;
    }
    auto link = std::make_shared<PendingAccountLink>();
    link->first = Account;
    link->second = Device;
    sync->StartTransfer(link);
    Log("Commands: the account transfer starts");
}

// The first registration wins and a later one leaves it untouched. Kind 4 is stored under
// "setplayername", and a kind without a name under its number, such as "2".
bool CommandDispatcher::Register(int32_t kind, const std::string& className, Factory make)
{
    std::string key = KindName(kind);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (const Entry* existing = m_Registry.TryGet(key))
    {
        LogError("Commands: " + className + " and " + existing->ClassName + " both handle kind " + KindName(kind) + "; " + className + " is refused");
        return false;
    }
    m_Registry.Set(key, Entry{className, std::move(make)});
    return true;
}

void CommandDispatcher::RegisterCommands()
{
    // C appears in no argument and cannot be deduced, hence the explicit template calls below. The
    // inner lambda captures nothing, so a stored factory does not depend on this dispatcher. A
    // second call of RegisterCommands logs a refusal for each kind and changes no entry.
    auto add = [this]<class C>(CommandKind kind, const char* name) {
        Register(static_cast<int32_t>(kind), name, [](const Payload& p) -> std::unique_ptr<ServerCommand> { return std::make_unique<C>(p); });
    };
    add.template operator()<GrantCurrencyCommand>(CommandKind::GrantCurrency, "GrantCurrencyCommand");
    add.template operator()<SetPlayerNameCommand>(CommandKind::SetPlayerName, "SetPlayerNameCommand");
    add.template operator()<PendingRewardCommand>(CommandKind::PendingReward, "PendingRewardCommand");
    add.template operator()<AddScoreCommand>(CommandKind::AddScore, "AddScoreCommand");
    add.template operator()<GrantItemCommand>(CommandKind::GrantItem, "GrantItemCommand");
    add.template operator()<GrantItemByIdCommand>(CommandKind::GrantItemById, "GrantItemByIdCommand");
    add.template operator()<EventRewardCommand>(CommandKind::EventReward, "EventRewardCommand");
    add.template operator()<RefreshPromotionsCommand>(CommandKind::RefreshPromotions, "RefreshPromotionsCommand");
    add.template operator()<AccountTransferCommand>(CommandKind::AccountTransfer, "AccountTransferCommand");
}

const CommandDispatcher::Entry* CommandDispatcher::FindCommand(const std::string& kindName) const
{
    // The same lower-casing as in Register; if the two differed, registered kinds would not be
    // found.
    std::string key = kindName;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return m_Registry.TryGet(key);
}

void CommandDispatcher::OnEnable()
{
    if (m_Enabled)
        return;
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
    {
        // The hub is given the bare this pointer, so OnDisable has to run before the dispatcher is
        // destroyed. The flag is set inside this branch so that a call made without a hub can be
        // repeated later.
        hub->CommandsReceived += Delegate<void(const App::ServerCommand&)>::BindRaw<&CommandDispatcher::OnCommand>(this);
        m_Enabled = true;
    }
}

void CommandDispatcher::OnDisable()
{
    if (!m_Enabled)
        return;
    // Names the same method and object as OnEnable, which is what identifies the subscription to
    // remove.
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->CommandsReceived -= Delegate<void(const App::ServerCommand&)>::BindRaw<&CommandDispatcher::OnCommand>(this);
    m_Enabled = false;
}

void CommandDispatcher::OnCommand(const App::ServerCommand& record)
{
    const Entry* entry = FindCommand(KindName(record.kind));
    if (entry == nullptr)
    {
        Log(kNoHandler + std::to_string(record.kind));
        return;
    }
    static const Payload kEmpty;
    // kEmpty is static, so the reference stays valid. A payload that is not an object reads as one
    // without keys, and each command then applies its own rule for missing values.
    const Payload& payload = record.payload.IsObject() ? record.payload.AsObject() : kEmpty;
    // One command's fault ends that command only: the answer's other commands still run.
    try
    {
        std::unique_ptr<ServerCommand> command = entry->Make(payload);
        command->Execute();
        // Counts commands whose Execute returned, including those that merely logged a warning,
        // such as a rename without a name; a thrown refusal skips it.
        ++Executed;
    }
    catch (const std::exception& e)
    {
        LogWarning("Commands: kind " + std::to_string(record.kind) + " refused: " + e.what());
    }
}
} // namespace Game::App::Commands

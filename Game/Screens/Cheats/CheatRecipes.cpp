/*
 * Reads the cheat profiles and carries out the changes to the player that the menu and the console
 * ask for. A file passes two stages: CheatReadProfiles checks the JSON's shape and types, then
 * CheatProfileRules::Problem checks the values, and one fault refuses the whole file. The accepted
 * list is kept in a single slot, filled on first use and shared by Current, Find, SetCurrent and
 * Reset. ApplyProfile rewrites the player from the template record and a profile and then saves,
 * while the grants add to what the player has.
 */
#include "Game/Screens/Cheats/CheatRecipes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Game/Base/Enum.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/SettingsOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
using CheatProfile = CheatProfileRules::Profile;

// An empty optional means "not read yet", while an empty vector means "read, but nothing usable";
// Current relies on the difference. The object is never deleted, so it can still be used while
// other statics are destroyed at exit.
std::optional<std::vector<CheatProfile>>& CheatProfilesSlot()
{
    static auto* slot = new std::optional<std::vector<CheatProfile>>();
    return *slot;
}

bool CheatIsCurrencyName(const std::string& name)
{
    // "None" is ruled out by name before the parse, so it fails even if the enum has a member
    // called that.
    CurrencyKind kind{};
    return name != "None" && TryParseEnumName<CurrencyKind>(name, kind);
}

// A whole number of the JSON value within [low, high]; the field's problem otherwise.
bool CheatWhole(const JsonValue& v, int64_t low, int64_t high, int64_t& out)
{
    // A fraction such as 2.5 is refused, not rounded; on failure out keeps its old value.
    if (!v.IsNumber() || !v.IsInteger())
        return false;
    const double d = v.AsNumber();
    // Compared as doubles first: a cast of a number past int64 is undefined.
    if (!std::isfinite(d) || d < static_cast<double>(low) || d > static_cast<double>(high))
        return false;
    out = static_cast<int64_t>(d);
    return true;
}

// Not derived from std::exception, so FromText needs a separate catch for it. The text names the
// field by its path, as in "profiles[0].level".
struct CheatReadError
{
    std::string field;
};

const JsonValue* CheatMember(const JsonValue::Object& o, const char* name)
{
    return o.TryGet(name);
}

int64_t CheatReadWhole(const JsonValue::Object& o, const char* name, const std::string& at, int64_t low, int64_t high, int64_t fallback)
{
    const JsonValue* v = CheatMember(o, name);
    // The fallback is not held to the range. A reward without a type gets 0, below the minimum of
    // 1, and is refused later by Problem.
    if (!v)
        return fallback;
    int64_t out = 0;
    if (!CheatWhole(*v, low, high, out))
        throw CheatReadError{at + "." + name + ": a whole number of " + std::to_string(low) + " to " + std::to_string(high)};
    return out;
}

// Tests just for a finite number; a negative amount such as -5 passes here and is refused by
// Problem.
double CheatReadAmount(const JsonValue& v, const std::string& field)
{
    if (!v.IsNumber() || !std::isfinite(v.AsNumber()))
        throw CheatReadError{field + ": not a finite number"};
    return v.AsNumber();
}

std::string CheatReadText(const JsonValue::Object& o, const char* name, const std::string& at)
{
    const JsonValue* v = CheatMember(o, name);
    // A missing text reads as empty: right for a reward without a currency, while an empty name or
    // titleKey is refused by Problem.
    if (!v)
        return {};
    if (!v->IsString())
        throw CheatReadError{at + "." + name + ": not a text"};
    return v->AsString();
}

// Stops at the first fault by throwing, so a half-read list never gets out. Members that are not
// looked up here are ignored, so a misspelt optional field silently takes its default.
std::vector<CheatProfile> CheatReadProfiles(const JsonValue& doc)
{
    if (!doc.IsObject())
        throw CheatReadError{"the file: not an object"};
    const JsonValue* list = CheatMember(doc.AsObject(), "profiles");
    if (!list || !list->IsArray())
        throw CheatReadError{"profiles: not a list"};
    std::vector<CheatProfile> profiles;
    for (size_t i = 0; i < list->AsArray().size(); ++i)
    {
        const JsonValue& entry = list->AsArray()[i];
        const std::string at = "profiles[" + std::to_string(i) + "]";
        if (!entry.IsObject())
            throw CheatReadError{at + ": not an object"};
        const JsonValue::Object& o = entry.AsObject();
        CheatProfile p;
        // These limits are the constants that Problem uses, so a number outside them is already
        // refused here, with its path.
        p.name = CheatReadText(o, "name", at);
        p.titleKey = CheatReadText(o, "titleKey", at);
        p.level = CheatReadWhole(o, "level", at, 1, CheatProfileRules::kMaxLevel, 1);
        p.floorIndex = CheatReadWhole(o, "floorIndex", at, -1, CheatProfileRules::kMaxFloorIndex, -1);
        p.offers = CheatReadWhole(o, "offers", at, 0, CheatProfileRules::kMaxOffers, 0);
        if (const JsonValue* c = CheatMember(o, "currencies"))
        {
            if (!c->IsObject())
                throw CheatReadError{at + ".currencies: not an object"};
            for (const auto& [kind, amount] : c->AsObject())
                p.currencies.emplace_back(kind, CheatReadAmount(amount, at + ".currencies." + kind));
        }
        if (const JsonValue* items = CheatMember(o, "items"))
        {
            if (!items->IsArray())
                throw CheatReadError{at + ".items: not a list"};
            for (size_t j = 0; j < items->AsArray().size(); ++j)
            {
                const JsonValue& id = items->AsArray()[j];
                if (!id.IsString())
                    throw CheatReadError{at + ".items[" + std::to_string(j) + "]: not a text"};
                p.items.push_back(id.AsString());
            }
        }
        if (const JsonValue* rewards = CheatMember(o, "rewards"))
        {
            if (!rewards->IsArray())
                throw CheatReadError{at + ".rewards: not a list"};
            for (size_t j = 0; j < rewards->AsArray().size(); ++j)
            {
                const std::string rat = at + ".rewards[" + std::to_string(j) + "]";
                const JsonValue& r = rewards->AsArray()[j];
                if (!r.IsObject())
                    throw CheatReadError{rat + ": not an object"};
                CheatProfileRules::RewardRow row;
                row.type = CheatReadWhole(r.AsObject(), "type", rat, 1, CheatProfileRules::kMaxRewardType, 0);
                row.currency = CheatReadText(r.AsObject(), "currency", rat);
                // Without this field the amount stays 0, and ApplyProfile then adds no currency to
                // the reward.
                if (const JsonValue* amount = CheatMember(r.AsObject(), "amount"))
                    row.amount = CheatReadAmount(*amount, rat + ".amount");
                if (const JsonValue* populate = CheatMember(r.AsObject(), "populate"))
                {
                    if (!populate->IsBool())
                        throw CheatReadError{rat + ".populate: not true or false"};
                    row.populate = populate->AsBool();
                }
                p.rewards.push_back(std::move(row));
            }
        }
        profiles.push_back(std::move(p));
    }
    return profiles;
}

void CheatRestartTheApp()
{
    // The reload function is looked up when the restart happens, so one set after Restart was
    // first used is still found; with none set, nothing happens.
    const std::function<void()>& reload = SettingsOps::Reload();
    if (reload)
        reload();
}
} // namespace

// Gives the whole list or nothing: each failure is logged with the source's name and returned as
// nullopt. The slot is not touched, so a text can be tried without changing the current profiles.
std::optional<std::vector<CheatProfile>> CheatProfiles::FromText(const std::string& text, const std::string& source)
{
    std::vector<CheatProfile> profiles;
    try
    {
        profiles = CheatReadProfiles(JsonRead<JsonValue>(text));
    }
    catch (const CheatReadError& e)
    {
        LogError(std::string(kLogPrefix) + "the profiles " + source + " are refused: " + e.field);
        return std::nullopt;
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the profiles " + source + " do not read: " + e.what());
        return std::nullopt;
    }
    Inventory* inventory = ServiceRegistry::get_Inventory();
    const std::string problem = CheatProfileRules::Problem(profiles, &CheatIsCurrencyName, [inventory](const std::string& id) {
        // Without the catalogue (a test's world) the ids are taken as written; the item add checks them.
        if (!inventory)
            return true;
        const std::vector<std::string>& ids = inventory->get_ItemIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    });
    if (!problem.empty())
    {
        LogError(std::string(kLogPrefix) + "the profiles " + source + " are refused: " + problem);
        return std::nullopt;
    }
    return profiles;
}

const std::vector<CheatProfile>& CheatProfiles::Current()
{
    std::optional<std::vector<CheatProfile>>& slot = CheatProfilesSlot();
    if (!slot)
    {
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kResourcePath);
        std::optional<std::vector<CheatProfile>> read;
        if (asset && asset->get_text())
            read = FromText(asset->get_text()->ToUTF8(), kResourcePath);
        else
            LogError(std::string(kLogPrefix) + "the profiles are missing: " + kResourcePath);
        // A failed read is stored as an empty list, so the file is not read again and its error
        // not logged again at each call. Reset makes the next call read once more.
        slot = read ? std::move(*read) : std::vector<CheatProfile>();
    }
    return *slot;
}

// The list is taken as given, without the checks of Problem. Pointers that Find returned earlier
// no longer hold after this or after Reset.
void CheatProfiles::SetCurrent(std::vector<CheatProfile> profiles) { CheatProfilesSlot() = std::move(profiles); }
void CheatProfiles::Reset() { CheatProfilesSlot().reset(); }

// The pointer leads into the shared slot, so use it before the list is replaced. Names match
// exactly, and null means no such profile.
const CheatProfile* CheatProfiles::Find(const std::string& name)
{
    for (const CheatProfile& p : Current())
        if (p.name == name)
            return &p;
    return nullptr;
}

// Returned by reference so that a caller can put another action in place of the reload; an empty
// function switches the restart off.
std::function<void()>& CheatRecipes::Restart()
{
    static auto* restart = new std::function<void()>(&CheatRestartTheApp);
    return *restart;
}

bool CheatRecipes::GiveItem(Player& player, const std::string& itemId)
{
    Character* character = player.get_ActiveCharacter();
    // An item already owned is refused rather than stacked, so the caller sees false and the
    // character is unchanged.
    if (!character || character->OwnsItemNamed(itemId))
        return false;
    // The stack is made from the catalogue's definition: an id it lacks has none.
    Inventory* inventory = ServiceRegistry::get_Inventory();
    const std::vector<std::string>* ids = inventory ? &inventory->get_ItemIds() : nullptr;
    if (!ids || std::find(ids->begin(), ids->end(), itemId) == ids->end())
    {
        LogWarning(std::string(CheatProfiles::kLogPrefix) + "no item " + itemId + " in the catalogue; not given");
        return false;
    }
    // A profile may set the floor index to -1; the stack is then made for index 0.
    const int32_t floorIndex = std::max(0, player.GetFloorIndex(false));
    auto stack = std::make_shared<ItemStack>(itemId, 1, 0, floorIndex, &player);
    CharacterOps::AddItem(character, stack, nullptr);
    return true;
}

bool CheatRecipes::ApplyProfile(Player& player, const CheatProfile& profile)
{
    // The template first: without it the player would be left half rewritten for the next save.
    const PlayerRef templ = PlayerSaveLoader::LoadTemplate();
    // The source character belongs to templ, which must stay alive until CopyFrom is done.
    Character* active = player.get_ActiveCharacter();
    Character* source = templ && !templ->characters.empty() ? templ->get_ActiveCharacter() : nullptr;
    if (!source || !active)
    {
        LogError(std::string(CheatProfiles::kLogPrefix) + "profile " + profile.name + " not applied: the template record is missing");
        return false;
    }
    // Everything that can refuse has been passed by now; from here on the player is changed.
    player.rewards.clear();
    player.floorRewards.clear();
    player.pendingKeys.clear();
    player.progressBudget = 0;
    // The character is replaced before the items are given, so GiveItem compares with the
    // template's items and not with the old ones.
    active->CopyFrom(*source);
    // The casts to 32 bits rely on the profile rules: a level up to 1000 and a floor index up to
    // 1000000 fit. Both are set before the items and rewards, because GiveItem reads the floor
    // index and Populate is handed this player.
    player.level = static_cast<int32_t>(profile.level);
    player.SetFloorIndex(static_cast<int32_t>(profile.floorIndex), false);
    // Amounts are set, not added: 50 in the profile gives 50 whatever the player had. Kinds that
    // the profile does not name are not touched by this loop.
    for (const auto& [name, amount] : profile.currencies)
        player.SetCurrency(ParseEnumText<CurrencyKind>(name), amount);
    for (const std::string& id : profile.items)
        GiveItem(player, id);
    for (const CheatProfileRules::RewardRow& row : profile.rewards)
    {
        auto reward = std::make_shared<Reward>();
        reward->type = static_cast<int32_t>(row.type);
        // An amount of 0 adds nothing, even when a currency is named.
        if (!row.currency.empty() && row.amount > 0)
            reward->AddAmount(ParseEnumText<CurrencyKind>(row.currency), row.amount);
        if (row.populate)
            FloorOps::Populate(reward->type, &player, false, reward.get(), nullptr);
        player.rewards.push_back(reward);
    }
    // With 0 offers the purchases are left as they are.
    if (profile.offers > 0)
        player.purchases.GrantRange(true, static_cast<int32_t>(profile.offers));
    Log(std::string(CheatProfiles::kLogPrefix) + "profile " + profile.name + " applied: level " + std::to_string(player.level) + ", floor index " +
        std::to_string(player.GetFloorIndex(false)) + ", " + std::to_string(player.rewards.size()) + " rewards");
    // Saved after the last change, so the record holds the complete profile when the caller
    // restarts the game.
    SaveOps::Save(&player);
    return true;
}

// Gives the amount to add, not the new total: the current amount times kMoreFactor, but at least
// kMoreFloor, so a player with little still gets a useful grant.
double CheatRecipes::MoreAmount(double current)
{
    // A stored NaN or infinity would make the grant the same; the floor amount is given then.
    if (!std::isfinite(current) || current < 0)
        return kMoreFloor;
    return std::max(current * kMoreFactor, kMoreFloor);
}

double CheatRecipes::MoreOf(Player& player, int32_t kind)
{
    const CurrencyKind k = static_cast<CurrencyKind>(kind);
    // Refuses a number that is no kind, the kind 0 and a kind the player has no entry for. The 0
    // returned then means that nothing was added.
    if (!IsEnumDefined(k) || kind == 0 || !player.currencies.ContainsKey(EnumText(k)))
        return 0;
    const double amount = MoreAmount(player.GetCurrency(k));
    CurrencyOps::Add(&player, k, 0, std::string(), CurrencyContext{}, amount);
    Log(std::string(CheatProfiles::kLogPrefix) + "more " + EnumText(k) + ": " + ToText(amount));
    return amount;
}

bool CheatRecipes::GrantOnce(Player& player)
{
    if (player.HasClaimedKey(kOneTimeKey))
        return false;
    // The key is recorded before the points are added, so a second call finds it and gives
    // nothing, even if the adding fails part way.
    player.claimedKeys.push_back(kOneTimeKey);
    CardOps::Add(&player, kOneTimeCard, kOneTimePoints, true);
    Log(std::string(CheatProfiles::kLogPrefix) + "one-time grant: " + std::to_string(kOneTimePoints) + " points of " + kOneTimeCard);
    return true;
}

// Finds the next floor number that lies offset past a multiple of levels. For a current floor of 0
// or more and an offset from 0 to levels - 1, the result is the nearest such floor above the
// current one.
std::optional<int32_t> CheatRecipes::CycleTarget(int32_t current, int32_t levels, int32_t offset)
{
    if (levels < 1)
        return std::nullopt;
    // In 64 bits: a cycle past the last floor number must not wrap around.
    const int64_t c = current, d = levels;
    // With levels 10 and offset 3, floor 12 gives 10 + 3 = 13, which is kept. Floor 13 also gives
    // 13, but it is not above the current floor, so one cycle is added for 23.
    int64_t t = (c / d) * d + offset;
    if (c >= t)
        t += d;
    // Floor numbers are taken to run one above the index, so the limit is 1000001. From floor
    // 999995, with the same 10 and 3, the next target would be 1000003, and none is returned.
    if (t < 1 || t > CheatProfileRules::kMaxFloorIndex + 1)
        return std::nullopt;
    return static_cast<int32_t>(t);
}
} // namespace Game

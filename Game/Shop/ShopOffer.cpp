/*
 * Prices, describes and sells one shop offer, either a plain definition or a deal slot that also
 * tracks how many were bought. RefreshPrice works out the price from the offer's id and slot
 * position and stores it; the text, icon and free checks read those stored values. Buy sends store
 * products to the store entry, opens the top-up when currency is short, and otherwise builds the
 * rewards, charges and calls Finish. Finish counts the purchase, grants the rewards and saves,
 * with a ceremony for some kinds. Rewards are built before the charge, so an offer that can build
 * none costs nothing.
 */
#include "Game/Shop/ShopOffer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/RewardSourceRules.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Shop/StoreEntryMenus.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// count x value split into parts equal shares, the remainder on the last one.
std::vector<double> OfferSplitEvenly(double total, int32_t parts)
{
    // At least one part, so back() has an element. 10.5 in 3 parts gives 3, 3 and 4.5: the shares
    // before the last are whole and the sum stays the total.
    parts = std::max(parts, 1);
    const double share = std::floor(total / parts);
    std::vector<double> shares(static_cast<size_t>(parts), share);
    shares.back() += total - share * parts;
    return shares;
}

// Fixed decimals as printf's "%.Nf" writes them (to_chars with a precision rounds the same way), without
// the format parse and locale of printf: the offers screen formats these on every refresh.
std::string OfferFixedDecimals(double value, int decimals)
{
    // A double has up to 309 digits before the point, so 352 characters hold the largest one with
    // its sign and the one or two decimals used here; should the conversion fail, the text is
    // empty.
    char buffer[352];
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return end.ec == std::errc() ? std::string(buffer, end.ptr) : std::string();
}

std::string OfferFixed(double value) { return OfferFixedDecimals(value, 1); }

// A store price in the fixed format's two decimals: 4.99 stays 4.99.
std::string OfferPriceFixed(double value) { return OfferFixedDecimals(std::isfinite(value) ? value : 0.0, 2); }

std::string OfferKindKey(int32_t kind) { return "shop.offer.kind" + std::to_string(kind); }

MenuManager* OfferManager() { return Ui::ServiceRegistry::get_MenuManager().Get(); }
} // namespace

ShopOffer::ShopOffer(const ContentDefinition* entry, DealEntryRef slot, int32_t placement, BackCallback onBack, CompletedCallback onCompleted)
    : Placement(placement), Entry(entry), SlotState(std::move(slot)), OnBack(std::move(onBack)), OnCompleted(std::move(onCompleted))
{
    // Price, currency, caption and count are stored, so a later change to the slot, the claims or
    // the balance shows only after RefreshPrice runs again.
    RefreshPrice();
}

Player* ShopOffer::CurrentPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

Player* ShopOffer::get_Player() const { return m_PlayerOverride ? m_PlayerOverride : CurrentPlayer(); }

std::function<bool()>& ShopOffer::FreeOfferGate()
{
    static std::function<bool()> s_Gate = [] { return true; };
    return s_Gate;
}

bool ShopOffer::IsSlotOfferKey(const std::string& key)
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    return std::any_of(balance.DealPool.begin(), balance.DealPool.end(), [&](const BalanceDealOffer& offer) { return offer.id == key; });
}

const ContentDefinition* ShopOffer::GetEntry() const
{
    // A slot wins over Entry, and Resolve runs only while the slot has no definition yet. The
    // result can be null, which callers check for.
    if (SlotState)
        return SlotState->GetDefinition() ? SlotState->GetDefinition() : SlotState->Resolve();
    return Entry;
}

int32_t ShopOffer::GetSlotPosition() const
{
    const Player* player = get_Player();
    if (!SlotState || !player)
        return 0;
    // A negative index becomes position 0, the same as for an offer without a slot or a player.
    return std::max(player->deals.IndexOf(SlotState.get()), 0);
}

void ShopOffer::RefreshPrice()
{
    const ContentDefinition* entry = GetEntry();
    if (!entry)
        return;
    // Cleared first because the free branch below returns early: no currency and a price of 0 are
    // what IsFree recognises. Without a definition the old values stay.
    Currency.reset();
    Price = 0;
    PriceCaption.clear();
    CountText.reset();
    if (SlotState)
    {
        const int32_t remaining = GetRemainingPurchases();
        if (remaining >= 2)
            CountText = std::to_string(remaining);
    }
    // Offers outside the deal pool carry their own price and currency, even when they sit in a
    // slot.
    if (!IsSlotOfferKey(entry->Id))
    {
        Currency = entry->PriceCurrency;
        Price = entry->Price;
        return;
    }
    const OfferBalance& balance = ShopSettings::Current().offers;
    const Player* player = get_Player();
    const OfferPriceRow* row = balance.FindPrice(entry->Id);
    switch (GetSlotPosition())
    {
    case 1:
        // The gate is tested for being set before it is called. With a claim limit of 1, a player
        // with 0 claims gets the slot free; Buy then raises the claims to 1 and the next refresh
        // asks firstSlotPrice.
        if (balance.freeFirstSlot && FreeOfferGate() && FreeOfferGate()() && player && player->freeOfferClaims < balance.freeClaimLimit)
            return;   // free: no price, no currency
        Price = balance.firstSlotPrice;
        break;
    case 2:
    case 3:
        if (row)
        {
            Price = row->price;
            PriceCaption = row->caption;
        }
        else
            Price = GetSlotPosition() == 2 ? balance.secondSlotPrice : balance.thirdSlotPrice;
        break;
    default:
        // Position 0 and those from 4 up have no price of their own, so a key without a row gets
        // the fallback price and an error in the log.
        if (row)
        {
            Price = row->price;
            PriceCaption = row->caption;
        }
        else
        {
            Price = kUnlistedSlotPrice;
            LogError(kUnlistedPriceError + entry->Id);
        }
        break;
    }
    Currency = kSlotCurrency;
}

// A result of -1 means the key has no price row. Without fixed limits the allowance grows with the
// player's recorded purchases: base 2 and maximum 5 give 3 after one purchase and stay at 5 after
// nine. The sum is taken in 64 bits so a large count cannot overflow before the cap.
int32_t ShopOffer::PerKeyLimit(const Player& player, const OfferBalance& balance, const std::string& key)
{
    const OfferPriceRow* row = balance.FindPrice(key);
    if (!row)
        return -1;
    if (balance.fixedLimits)
        return row->maximum;
    const int32_t* counter = player.offerPurchaseCounts.TryGet(key);
    const int64_t raised = static_cast<int64_t>(counter ? std::max(*counter, 0) : 0) + row->base;
    return static_cast<int32_t>(std::min<int64_t>(raised, row->maximum));
}

int32_t ShopOffer::GetPurchaseLimit() const
{
    const ContentDefinition* entry = GetEntry();
    if (!SlotState || !entry || !IsSlotOfferKey(entry->Id))
        return 1;
    const OfferBalance& balance = ShopSettings::Current().offers;
    const int32_t position = GetSlotPosition();
    if (position == 1)
        return balance.firstSlotLimit;
    if (position == 2 || position == 3)
    {
        const Player* player = get_Player();
        const int32_t perKey = player ? PerKeyLimit(*player, balance, entry->Id) : -1;
        // A per-key limit of 0 or -1 falls back to the slot's own limit.
        if (perKey > 0)
            return perKey;
        return position == 2 ? balance.secondSlotLimit : balance.thirdSlotLimit;
    }
    return 1;
}

int32_t ShopOffer::GetRemainingPurchases() const
{
    if (!SlotState)
        return 1;
    // A saved count below 0 counts as none bought.
    const int64_t bought = std::max(SlotState->bought, 0);
    // A limit of 3 with 1 bought leaves 2; with 5 bought it leaves 0, not -2, as when a lowered
    // limit falls below the count.
    return static_cast<int32_t>(std::max<int64_t>(GetPurchaseLimit() - bought, 0));
}

double ShopOffer::GetUnitValue() const
{
    const ContentDefinition* entry = GetEntry();
    Player* player = get_Player();
    if (!entry || !player)
        return 0;
    try
    {
        return UnitValueOf(*player, *entry);
    }
    catch (const std::exception& e)
    {
        // A balance without the key's value: the offer shows 0 rather than failing the screen.
        LogWarning("Offers: no unit value for " + entry->Id + ": " + e.what());
        return 0;
    }
}

// Gives the value of a single unit and may throw when the balance lacks the key, which
// GetUnitValue catches. Types not listed give 0.
double ShopOffer::UnitValueOf(Player& player, const ContentDefinition& entry)
{
    Player* const p = &player;
    const ContentDefinition* const e = &entry;
    switch (e->Type)
    {
    case 0: return RewardBuilder::SumPowerOverCharacters(*p, e->Id, 1);
    case 1: {
        const auto it = e->Contents.find(static_cast<CurrencyKind>(2));
        return it == e->Contents.end() ? 0 : it->second;
    }
    case 5: return RewardBuilder::GetCurrency4Amount(*p, e->Id);
    case 8: return RewardBuilder::GetType8Amount(e->Id);
    case 9: return RewardBuilder::GetType9Amount(e->Id);
    case 10: return p->characters.empty() ? 0 : RewardBuilder::GetCurrency6Amount(*p->get_ActiveCharacter(), e->Id);
    case 11: return RewardBuilder::GetCurrency2Amount(*p, e->Id);
    case 19: return RewardBuilder::GetType19Amount(e->Id);
    case 6: case 7: case 12: case 13: case 15: case 17: case 18: return 1;
    case 16: return RewardBuilder::GetTableFactor(e->Id);
    default: return 0;
    }
}

std::string ShopOffer::GetDescription() const
{
    const ContentDefinition* entry = GetEntry();
    if (!entry)
        return std::string();
    const std::string name = entry->Text.empty() ? entry->Id : LocalizedText::Get(entry->Text);
    switch (entry->Type)
    {
    case 0: case 5: case 11:
        // Type 11 shares the text of type 1, and type 18 further down that of type 9; a type 5
        // offer reads shop.offer.kind5.
        return LocalizedText::Get(OfferKindKey(entry->Type == 11 ? 1 : entry->Type), TextContext().Set("value", MenuHelper::FormatNumber(GetUnitValue())));
    case 1: return LocalizedText::Get(OfferKindKey(1), TextContext().Set("value", OfferFixed(GetUnitValue())));
    case 8: case 9: case 18: case 19:
        return LocalizedText::Get(OfferKindKey(entry->Type == 18 ? 9 : entry->Type), TextContext().Set("value", OfferFixed(GetUnitValue())));
    default: return TextUtils::ToUpper(name);
    }
}

std::optional<SpriteRef> ShopOffer::GetIcon() const
{
    const ContentDefinition* entry = GetEntry();
    return entry ? entry->Display : std::nullopt;
}

bool ShopOffer::IsFree() const
{
    const ContentDefinition* entry = GetEntry();
    // These types are never free, whatever their price says. Any other offer is free when it has
    // no currency or its price is not above 0.
    if (entry && (entry->Type == 1 || entry->Type == 2 || entry->Type == 18))
        return false;
    return !(Currency && Price > 0);
}

std::string ShopOffer::GetPriceText(int32_t count) const
{
    if (IsFree())
        return TextUtils::ToUpper(LocalizedText::Get(kFreeKey));
    const ContentDefinition* entry = GetEntry();
    if (entry && (entry->Type == 1 || entry->Type == 2 || entry->Type == 18))
        return entry->Text2.empty() ? OfferPriceFixed(entry->Price) : entry->Text2;
    return MenuHelper::FormatNumber(count * Price);
}

std::optional<SpriteRef> ShopOffer::GetPriceIcon() const
{
    if (IsFree())
        return SpriteRef(kSheet, kFreeIcon);
    if (Currency)
        return SpriteRef(kSheet, "currency_" + std::to_string(static_cast<int32_t>(*Currency)));
    return std::nullopt;
}

bool ShopOffer::IsSoldOut() const { return SlotState && SlotState->used; }

bool ShopOffer::CanBuy() const
{
    const ContentDefinition* entry = GetEntry();
    if (!entry || entry->Disabled || IsSoldOut())
        return false;
    return GetRemainingPurchases() > 0;
}

void ShopOffer::AddPurchases(int32_t n)
{
    if (!SlotState)
        return;
    // Added in 64 bits and held between 0 and INT32_MAX, so neither a negative saved count nor a
    // huge n can wrap around.
    SlotState->bought = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(std::max(SlotState->bought, 0)) + n, 0, INT32_MAX));
    // Reaching the limit marks the slot used, and IsSoldOut reads that mark; nothing in this
    // method clears it, even if the limit rises later.
    if (SlotState->bought >= GetPurchaseLimit())
        SlotState->used = true;
}

// Appends the rewards for count units without paying or granting anything. False means the kind
// cannot be built here or its data is missing, and Buy then charges nothing.
bool ShopOffer::BuildRewards(Player& player, const ContentDefinition& entry, int32_t count, double total, std::optional<CurrencyKind> currency,
                             std::vector<std::shared_ptr<Reward>>& rewards)
{
    (void)total;
    (void)currency;
    const auto one = [&]() -> Reward& {
        rewards.push_back(std::make_shared<Reward>());
        return *rewards.back();
    };
    switch (entry.Type)
    {
    case 0:
        // Without its factor the offer would sell nothing for its price.
        if (!Core::ServiceRegistry::get_Balance().FindItemFactor(entry.Id))
        {
            LogWarning("Offers: the balance has no item factor for " + entry.Id);
            return false;
        }
        // The count goes into the sum itself here, while the other split kinds multiply the unit
        // amount by it; entry.Count is the number of shares.
        one().kind1Shares = OfferSplitEvenly(RewardBuilder::SumPowerOverCharacters(player, entry.Id, count), entry.Count);
        break;
    case 4:
        // Each unit becomes its own reward, so buying 3 gives three rewards and the ceremony takes
        // them as a queue.
        for (int32_t j = 0; j < count; ++j)
        {
            Reward& r = one();
            r.type = 8;
            r.itemStacks.push_back(CreateRewardItem(player, entry.Id));
        }
        break;
    case 5: one().kind4Shares = OfferSplitEvenly(count * RewardBuilder::GetCurrency4Amount(player, entry.Id), entry.Count); break;
    // Each unit's amount is cut to a whole number before the count multiplies it: 2.5 at count 4
    // gives 8.
    case 8: one().characterValue0 = count * static_cast<int32_t>(RewardBuilder::GetType8Amount(entry.Id)); break;
    case 9: one().characterValue1 = count * static_cast<int32_t>(RewardBuilder::GetType9Amount(entry.Id)); break;
    case 10:
        if (player.characters.empty())
            return false;
        one().kind6Shares = OfferSplitEvenly(count * RewardBuilder::GetCurrency6Amount(*player.get_ActiveCharacter(), entry.Id), entry.Count);
        break;
    case 11: one().kind2Shares = OfferSplitEvenly(count * RewardBuilder::GetCurrency2Amount(player, entry.Id), entry.Count); break;
    case 13: one().characterValue3 = count * static_cast<int32_t>(RewardBuilder::GetType13Amount(entry.Id)); break;
    case 18: one().characterValue1 = 1; break;
    case 19: one().characterValue4 = count * static_cast<int32_t>(RewardBuilder::GetType19Amount(entry.Id)); break;
    default: return false;
    }
    for (const std::shared_ptr<Reward>& reward : rewards)
        reward->sourceId = NullableText(entry.Id);
    return true;
}

void ShopOffer::GrantAndCelebrate(Player& player, const std::vector<std::shared_ptr<Reward>>& rewards, int32_t preset)
{
    MenuManager* manager = OfferManager();
    if (rewards.empty())
    {
        if (manager)
            manager->CloseMenu(true);
        return;
    }
    auto queue = std::make_shared<CeremonyRewardQueue>();
    for (const std::shared_ptr<Reward>& reward : rewards)
    {
        // The queue shares these reward objects with the vector, so the ceremony shows the same
        // ones that were granted.
        RewardOps::Grant(&player, reward.get(), true, std::string(), nullptr);
        queue->emplace_back(reward, true);
    }
    // Saved once after the last grant and before the ceremony opens, so the rewards do not depend
    // on the ceremony being played through.
    SaveOps::Save(&player);
    // What the grant put in the hero's bag, checked in the frame the ceremony opens.
    Character* hero = player.characters.empty() ? nullptr : player.get_ActiveCharacter();
    for (const std::shared_ptr<Reward>& reward : rewards)
        for (const ItemStackRef& stack : reward->itemStacks)
        {
            if (!stack)
                continue;
            const std::vector<ItemStackRef>* bag = hero ? &hero->get_SecondaryList() : nullptr;
            const bool held = bag && std::find(bag->begin(), bag->end(), stack) != bag->end();
            Log("Offers: the item " + stack->ItemId + (held ? " is in the hero's bag" : " is not in the hero's bag"));
        }
    Log("Offers: " + std::to_string(rewards.size()) + " reward(s) granted and saved; the ceremony opens");
    if (!manager)
        return;
    const CeremonyPreset& entry = CeremonyPresets::Get(preset);
    OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    box->value.Title = TextUtils::ToUpper(LocalizedText::Get(entry.TitleKey));
    box->value.Subtitle = LocalizedText::Get(entry.TextKey);
    box->value.SkipChest = entry.Flag;
    box->value.HideBackdrop = true;
    if (rewards.size() == 1)
        box->value.SingleReward = rewards.front();
    else
        box->value.RewardQueue = queue;
    manager->CloseAllAndOpenMenu(kCeremonyWindow, 0, box);
}

void ShopOffer::Finish(const std::vector<std::shared_ptr<Reward>>& rewards, bool accepted, int32_t units)
{
    Player* player = get_Player();
    MenuManager* manager = OfferManager();
    const ContentDefinition* entry = GetEntry();
    const int32_t kind = entry ? entry->Type : -1;
    // A purchase that was not accepted closes the menu with nothing counted, granted or saved.
    if (!accepted || !player)
    {
        if (manager)
            manager->CloseMenu(true);
        return;
    }
    // Counted before either branch grants, so the save that follows already holds the new count.
    AddPurchases(units);
    if (kind == 3)
        GrantAndCelebrate(*player, rewards, 13);
    else if (kind == 4 || kind == 6 || kind == 7 || kind == 14 || kind == 15 || kind == 17)
        GrantAndCelebrate(*player, rewards, 12);
    else if (kind == 16)
        GrantAndCelebrate(*player, rewards, 4);
    else
    {
        for (const std::shared_ptr<Reward>& reward : rewards)
            RewardOps::Grant(player, reward.get(), false, std::string(), nullptr);
        SaveOps::Save(player);
        if (manager)
            manager->OpenMenu(0, 0, nullptr, false, true);
    }
}

void ShopOffer::Buy(int32_t count)
{
    MenuManager* manager = OfferManager();
    // While the manager is busy a press is dropped; buying again in the middle of a menu change
    // could otherwise start a second purchase.
    if (manager && manager->get_IsBusy())
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = get_Player();
    const ContentDefinition* entry = GetEntry();
    // Outside an override a floor must be loaded; an override player can buy without the game
    // model.
    if (!player || !entry || (!m_PlayerOverride && (!model || !model->get_CurrentFloor())))
        return;
    count = std::max(count, 1);
    const bool free = IsFree();
    const double total = count * Price;
    // Store products are paid for elsewhere: no currency is touched here, and OnCompleted travels
    // with the parameters instead of being called below.
    if (entry->Type == 1 || entry->Type == 2)
    {
        Log("Offers: the store product " + entry->Id + " goes to the store entry");
        if (manager)
        {
            auto parameters = OrvanEngine::New<ShopEntryMenu::InputParameters>();
            parameters->Entry = entry;
            parameters->Placement = Placement;
            parameters->OnCompleted = OnCompleted;
            manager->CloseAllAndOpenMenu(kStoreWindow, kStoreContent, parameters);
        }
        return;
    }
    if (!free && Currency)
    {
        const OrderedDict<std::string, double>& table = player->GetCurrencyTable(*Currency != CurrencyKind::Coins);
        // A currency missing from its table counts as 0 held, so GetCurrency is asked only about
        // kinds the table has.
        const double held = table.ContainsKey(std::string(EnumText(*Currency))) ? player->GetCurrency(*Currency) : 0;
        if (held < total)
        {
            // Needing 60 and holding 45 passes 15 to the top-up. The return leaves the offer
            // unbought and OnCompleted uncalled; OnBack goes with the window.
            const double missing = total - held;
            Log("Offers: " + entry->Id + " needs " + MenuHelper::FormatNumber(missing) + " more of currency kind " +
                std::to_string(static_cast<int32_t>(*Currency)) + "; the top-up opens and nothing is paid");
            if (manager)
            {
                auto content = OrvanEngine::New<TopUpSuggestionMenu::InputParameters>();
                content->RequiredAmount = missing;
                auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
                window->Kind = Placement;
                window->OnBack = OnBack;
                window->MenuContentParams = content;
                manager->OpenMenu(kTopUpWindow, kTopUpContent, window, true, true);
            }
            return;
        }
    }
    std::vector<std::shared_ptr<Reward>> rewards;
    rewards.reserve(static_cast<size_t>(count));
    bool built = false;
    try
    {
        built = BuildRewards(*player, *entry, count, total, Currency, rewards);
    }
    catch (const std::exception& e)
    {
        LogWarning("Offers: the rewards of " + entry->Id + " could not be built: " + e.what());
        rewards.clear();
    }
    // Copied before Finish opens or closes menus, so a change to OnCompleted meanwhile does not
    // affect this call.
    const CompletedCallback completed = OnCompleted;
    if (!built)
    {
        LogWarning("Offers: " + entry->Id + " of content kind " + std::to_string(entry->Type) + " builds no reward; nothing is paid");
    }
    else if (free)
    {
        // The free claim is the reward itself: no currency, one claim counted.
        ++player->freeOfferClaims;
        // The claim is raised first so that the save in Finish includes it.
        Finish(rewards, true, 1);
    }
    else
    {
        // The charge comes before Finish, so the save there holds both the payment and the
        // rewards. A total of 60 is added as -60.
        if (Currency)
            CurrencyOps::Add(player, *Currency, 0, std::string(), CurrencyContext{}, -total);
        if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
            events->RaiseCurrencyPurchaseMade(player, SlotState ? static_cast<OrvanEngine::ScriptObject*>(this) : nullptr, nullptr,
                                              Currency.value_or(CurrencyKind::None), count, total);
        Log("Offers: bought " + std::to_string(count) + " of " + entry->Id + " for " + MenuHelper::FormatNumber(total));
        Finish(rewards, true, count);
    }
    // Told of failure as well as success; the earlier returns skip it.
    if (completed)
        completed(entry, built ? kCompleted : kFailed);
}
} // namespace Game

/*
 * One purchase dialog serves four kinds of argument: an event, a character value pack, a shop
 * product and a shop offer. OnOpened tells them apart by type, stores the matching field and fills
 * the host window; the two price rows or the window's own button then lead to the purchase method
 * for that field. BuyPackNow, BuyEventNow and BuyProductNow do the checks, payment and save
 * without touching the interface. Their callers add the sound, the log, the top-up and the
 * closing. The original argument is kept so that Reopen can show the same thing again after a
 * purchase or a top-up.
 */
#include "Game/Shop/OfferPurchaseMenu.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/ModePurchase.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/EventCatalog.h"
#include "Game/Shop/ShopRules.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
// Null when the opener is another kind of menu; callers test for that before they use the window.
ContentPopupMenu* OfferPurchaseMenu::Host() const { return dynamic_cast<ContentPopupMenu*>(Opener.Get()); }

void OfferPurchaseMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& argument)
{
    // All four are cleared because BuyOne, BuyAll and BuyProduct decide by which one is set; a
    // leftover event key would win over a newly opened pack or offer.
    m_Product = nullptr;
    m_Offer = nullptr;
    m_Pack = nullptr;
    m_EventKey.clear();
    m_Argument = argument;
    // Undoes the row layout of an earlier opening, which also gives the window its button back
    // before new content is set.
    ShowRows(false);
    if (auto* event = dynamic_cast<EventEntryPayload*>(argument.Get()))
    {
        m_EventKey = event->Key;
        if (ContentPopupMenu* host = Host())
            ShowEvent(*host, m_EventKey);
        // Events and packs return without Bind: they are bought through the two rows, whose
        // listeners were added in OnAwake.
        Refresh();
        return;
    }
    if (auto* pack = dynamic_cast<CharacterValuePack*>(argument.Get()))
    {
        m_Pack = OrvanEngine::Ref<CharacterValuePack>(pack);
        if (ContentPopupMenu* host = Host())
            ShowPack(*host, *pack);
        Refresh();
        return;
    }
    if (auto* product = dynamic_cast<ShopProductPayload*>(argument.Get()))
        m_Product = product->Entry;
    else if (auto* shown = dynamic_cast<ShopOffer*>(argument.Get()))
    {
        // Purchases go through a new offer of the same slot, whose price is current.
        const OrvanEngine::Ref<OfferPurchaseMenu> self = OrvanEngine::RefTo(this);
        // The slot state is passed on, so the new offer counts against the same slot as the one
        // shown. Reopen is handed over as a callback, which lets the dialog be built again with
        // the remaining count.
        m_Offer = OrvanEngine::New<ShopOffer>(shown->Entry, shown->SlotState, 0, [self] { self->Reopen(); }, nullptr);
        if (ContentPopupMenu* host = Host())
            ShowOffer(*host, *m_Offer);
        Bind(true);
        Refresh();
        return;
    }
    else if (argument)
        LogWarning("Purchase dialog: an argument it cannot show; nothing is offered");
    // Reached with a product, with no argument or with one of an unknown type. The last two leave
    // m_Product null and open the dialog with nothing to buy.
    ContentPopupMenu* host = Host();
    if (!host)
        return;
    PopupContentDefinition definition;
    definition.TitleKey = kTitleKey;
    std::string body, price;
    OrvanEngine::Ref<OrvanEngine::Sprite> priceSprite;
    if (m_Product)
    {
        // The price comes from the balance table by product id; the payload carries only the
        // entry.
        price = MenuHelper::FormatNumber(Core::ServiceRegistry::get_Balance().GetScaledPrice(m_Product->id));
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            priceSprite = cache->GetLoadedSprite(AugmentTabMenu::kSheet, "currency_4");
        // A product without a bonus display keeps an empty body and no icon.
        if (const std::optional<BonusDisplay> display = m_Product->GetBonusDisplay())
        {
            const std::string name = LocalizedText::Get(display->nameKey);
            body = LocalizedText::Get(kBodyKey, TextContext().Set("effect", name).Set("value", ShopRules::EffectValueText(m_Product->bonus->id, m_Product->bonus->value)));
            definition.Icon = SpriteRef{AugmentTabMenu::kSheet, "effect_" + std::to_string(m_Product->bonus->id)};
        }
    }
    host->SetContent(definition, m_Product != nullptr, nullptr, price, priceSprite, body);
    // Bound even without a product; BuyProductNow then answers NoProduct and nothing is paid.
    Bind(true);
    Log("Purchase dialog: " + (m_Product ? m_Product->id + " for " + price : std::string("nothing")));
    Refresh();
}

void OfferPurchaseMenu::ShowOffer(ContentPopupMenu& host, const ShopOffer& offer)
{
    PopupContentDefinition definition;
    definition.TitleKey = kOfferTitleKey;
    definition.Icon = offer.GetIcon();
    OrvanEngine::Ref<OrvanEngine::Sprite> priceSprite;
    const std::optional<SpriteRef> icon = offer.GetPriceIcon();
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && icon)
        priceSprite = cache->GetLoadedSprite(icon->Sheet(), icon->Sprite());
    const int32_t remaining = offer.GetRemainingPurchases();
    std::string body = offer.GetDescription();
    // A single remaining purchase gets no count line, and neither does a count of 0 or below.
    if (remaining > 1)
        body += "\n" + LocalizedText::Get(kOfferLeftKey, TextContext().Set("count", std::to_string(remaining)));
    const std::string price = offer.GetPriceText(1);
    host.SetContent(definition, offer.CanBuy(), nullptr, price, priceSprite, body);
    // More than one purchase left: one unit and all of them, in the two price rows.
    if (remaining > 1 && offer.Currency && !offer.IsFree())
    {
        const int32_t kind = static_cast<int32_t>(*offer.Currency);
        if (RowOne)
            SetPriceRow(*RowOne, kind, 1, offer.Price);
        if (RowAll)
            SetPriceRow(*RowAll, kind, remaining, offer.Price * remaining);
        ShowRows(true);
    }
    const ContentDefinition* entry = offer.GetEntry();
    Log("Purchase dialog: the offer " + (entry ? entry->Id : std::string("none")) + " for " + price + ", " + std::to_string(remaining) + " left");
}

// Opens the dialog afresh with the argument it was first given. For an offer this runs OnOpened
// again, which builds a new ShopOffer instead of reusing the one just bought from.
void OfferPurchaseMenu::Reopen()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    const OrvanEngine::Ref<CanvasMenuBase> top = manager->GetTopMenu();
    // With content 30 on top the dialog is not put over it; the manager is asked for menu 0 in
    // window 0 instead.
    if (top && top->CurrentContent() && top->CurrentContent()->MenuId() == 30)
    {
        manager->OpenMenu(0, 0, nullptr, false, true);
        return;
    }
    auto parameters = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    parameters->MenuContentParams = m_Argument;
    manager->OpenMenu(10, kMenuId, parameters, false, true);
}

void OfferPurchaseMenu::BuyOfferUnit(ShopOffer& offer) { BuyOfferUnits(offer, false); }

// Buys one unit or all that remain, and raises the player's counter for the entry once when the
// purchase takes the last of them. The result is learned by wrapping the offer's callback for the
// length of the Buy call.
void OfferPurchaseMenu::BuyOfferUnits(ShopOffer& offer, bool all)
{
    if (!offer.CanBuy())
        return;
    // Read before Buy, because the purchase itself changes the count and the test below needs the
    // earlier value.
    const int32_t remaining = offer.GetRemainingPurchases();
    // Without this, an offer with no positive remaining count would be asked to sell zero or fewer
    // units.
    if (all && remaining < 1)
        return;
    bool completed = false;
    ShopOffer::CompletedCallback previous = offer.OnCompleted;
    // The wrapper refers to a local variable, so it must be taken off again before this method
    // returns. A result that does not arrive during Buy leaves completed false and the counter as
    // it was.
    offer.OnCompleted = [&completed, previous](const ContentDefinition* entry, int32_t result) {
        completed = result == ShopOffer::kCompleted;
        if (previous)
            previous(entry, result);
    };
    offer.Buy(all ? remaining : 1);
    offer.OnCompleted = previous;
    const ContentDefinition* entry = offer.GetEntry();
    Player* player = offer.get_Player();
    // With three left, buying one adds nothing, while buying all three adds 1, not 3. Buying one
    // when one is left also adds 1.
    if (!completed || (!all && remaining != 1) || !entry || !player)
        return;
    int32_t& counter = player->offerPurchaseCounts[entry->Id];
    // Stops at the largest value, since adding to it would be signed overflow.
    counter = counter < INT32_MAX ? counter + 1 : counter;
    Log("Purchase dialog: the purchase counter of " + entry->Id + " is " + std::to_string(counter));
}

// The row listeners are added once and stay, unlike the one on the window's button, which is
// shared. They need no change between openings because BuyOne and BuyAll look at the current
// fields.
void OfferPurchaseMenu::OnAwake()
{
    const OrvanEngine::Ref<OfferPurchaseMenu> self = OrvanEngine::RefTo(this);
    if (RowOne && RowOne->Button)
        RowOne->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &OfferPurchaseMenu::BuyOne));
    if (RowAll && RowAll->Button)
        RowAll->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &OfferPurchaseMenu::BuyAll));
    ShowRows(false);
}

void OfferPurchaseMenu::OnClosed()
{
    // The window's button outlives this content, so the listener has to go, or a press under other
    // content would still buy here.
    Bind(false);
    ShowRows(false);
}

void OfferPurchaseMenu::ShowRows(bool shown)
{
    for (const OrvanEngine::Ref<OfferPriceRowView>& row : {RowOne, RowAll})
        if (row)
            row->get_gameObject()->SetActive(shown);
    // The rows take the place of the window's own button, which the window's other contents use.
    ContentPopupMenu* host = Host();
    // When hiding the rows, the button is shown again only if this dialog had hidden it. A button
    // that the window or another content hid is left as it is.
    if (host && host->ActionButton && (shown || m_HostButtonHidden))
        host->ActionButton->get_gameObject()->SetActive(!shown);
    m_HostButtonHidden = shown;
}

// The price is the total for the whole count, so callers multiply before they call.
void OfferPurchaseMenu::SetPriceRow(OfferPriceRowView& row, int32_t currencyKind, int32_t count, double price)
{
    if (row.Count)
        row.Count->set_text(OrvanEngine::String::New(LocalizedText::Get(kPackCountKey, TextContext().Set("count", std::to_string(count)))));
    if (row.Price)
        row.Price->set_text(OrvanEngine::String::New(MenuHelper::FormatNumber(price)));
    if (row.Currency)
    {
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            sprite = cache->GetLoadedSprite(AugmentTabMenu::kSheet, "currency_" + std::to_string(currencyKind));
        row.Currency->set_sprite(sprite);
        // With no sprite the image is switched off, so it does not draw as an empty box.
        row.Currency->set_enabled(sprite != nullptr);
    }
}

void OfferPurchaseMenu::ShowPack(ContentPopupMenu& host, const CharacterValuePack& pack)
{
    PopupContentDefinition definition;
    definition.TitleKey = kPackTitleKey;
    definition.Icon = SpriteRef{AugmentTabMenu::kSheet, "pack_" + std::to_string(pack.ValueKind)};
    host.SetContent(definition, false, nullptr, std::string(), nullptr, LocalizedText::Get(kPackBodyKey));
    if (RowOne)
        SetPriceRow(*RowOne, pack.CurrencyKind, 1, pack.PriceOne);
    // The price for all units is the pack's own figure and is not worked out from the price of
    // one.
    if (RowAll)
        SetPriceRow(*RowAll, pack.CurrencyKind, pack.Units, pack.PriceAll);
    ShowRows(true);
    Log("Purchase dialog: the pack of character value kind " + std::to_string(pack.ValueKind) + ", 1 for " + MenuHelper::FormatNumber(pack.PriceOne) + ", " +
        std::to_string(pack.Units) + " for " + MenuHelper::FormatNumber(pack.PriceAll) + " of currency kind " + std::to_string(pack.CurrencyKind));
}

// Checks and carries out a pack purchase. On any result but Bought the player is unchanged;
// missing is above 0 only with NotAffordable.
OfferPurchaseMenu::BuyResult OfferPurchaseMenu::BuyPackNow(Player& player, const CharacterValuePack& pack, int32_t units, double price, double& missing)
{
    missing = 0;
    // The index is checked against the list before the active character is fetched, so no
    // character or a stale index ends as NoProduct.
    const bool hasHero = player.activeCharacterIndex >= 0 && static_cast<size_t>(player.activeCharacterIndex) < player.characters.size();
    Character* hero = hasHero ? player.get_ActiveCharacter() : nullptr;
    // A negative price would turn the payment below into a gain, and NaN or infinity would spoil
    // the balance.
    if (!hero || units < 1 || !std::isfinite(price) || price < 0)
        return BuyResult::NoProduct;
    // Tested against the currency it is paid in: paying another would stop at 0 and grant for less.
    const CurrencyKind kind = static_cast<CurrencyKind>(pack.CurrencyKind);
    const double held = player.GetCurrency(kind);
    // Written as a negation so that a NaN balance counts as too little; held < price would be
    // false for it and let the purchase through.
    if (!(held >= price))
    {
        // Rounded up so that the top-up covers the whole gap: a price of 120 with 45.5 held gives
        // 74.5, so 75. A negative or non-finite balance counts as 0 and gives 120.
        missing = std::ceil(price - (std::isfinite(held) ? std::max(held, 0.0) : 0.0));
        return BuyResult::NotAffordable;
    }
    CharacterOps::AddValue(hero, pack.ValueKind, units);
    CurrencyOps::Add(&player, kind, 0, "pack", CurrencyContext{}, -price);
    // Saved once, after both the value and the payment, so that the save holds the two together.
    SaveOps::Save(&player);
    return BuyResult::Bought;
}

void OfferPurchaseMenu::ShowEvent(ContentPopupMenu& host, const std::string& key)
{
    const EventCatalog& catalog = EventCatalog::Current();
    const EventCatalogEntry* entry = catalog.Find(key);
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    const ModeRunRecord* run = player ? player->modeState.TryGetEntry(key) : nullptr;
    // Without a run for this event there are 0 units, and the second row then shows 0 for a price
    // of 0.
    const int32_t units = run ? catalog.Available(*run) : 0;
    const double price = ShopSettings::Current().offers.catalogUnitPrice;
    PopupContentDefinition definition;
    definition.TitleKey = kEventTitleKey;
    definition.Icon = SpriteRef{AugmentTabMenu::kSheet, "event_unit"};
    host.SetContent(definition, false, nullptr, std::string(), nullptr,
                    LocalizedText::Get(kEventBodyKey, TextContext().Set("event", entry ? LocalizedText::Get(entry->name) : key)));
    if (RowOne)
        SetPriceRow(*RowOne, 2, 1, price);
    if (RowAll)
        SetPriceRow(*RowAll, 2, units, price * units);
    ShowRows(true);
    Log("Purchase dialog: the event " + key + ", 1 for " + MenuHelper::FormatNumber(price) + ", " + std::to_string(units) + " for " +
        MenuHelper::FormatNumber(price * units) + " of currency kind 2");
}

// Buys one or all available units of an event. The number available is worked out again here, so
// it may differ from what the row showed when the dialog opened.
OfferPurchaseMenu::BuyResult OfferPurchaseMenu::BuyEventNow(Player& player, const std::string& key, bool all, int32_t& units, double& price, double& missing)
{
    missing = 0;
    units = 0;
    price = 0;
    const EventCatalog& catalog = EventCatalog::Current();
    const ModeRunRecord* run = player.modeState.TryGetEntry(key);
    const int32_t available = run && catalog.Find(key) ? catalog.Available(*run) : 0;
    if (available < 1)
        return BuyResult::NoProduct;
    // Units and price are set before the balance test, so the caller can name them in its log when
    // the purchase is refused. Four units at 20 each make a price of 80.
    units = all ? available : 1;
    price = ShopSettings::Current().offers.catalogUnitPrice * units;
    const double held = player.GetCurrency(static_cast<CurrencyKind>(2));
    if (!(held >= price))
    {
        missing = std::ceil(price - (std::isfinite(held) ? std::max(held, 0.0) : 0.0));
        return BuyResult::NotAffordable;
    }
    // Success is read from the pending rewards: if Purchase adds none, the result is NoProduct and
    // nothing is saved.
    const size_t before = player.rewards.size();
    ModeOps::Purchase(&player, key, units, price);
    if (player.rewards.size() == before)
        return BuyResult::NoProduct;
    SaveOps::Save(&player);
    return BuyResult::Bought;
}

bool OfferPurchaseMenu::ShowCatalogReward(Player& player)
{
    std::shared_ptr<Reward> reward;
    // Searched from the back, so the newest matching reward is taken and older pending ones of the
    // same type and origin stay where they are.
    for (auto it = player.rewards.rbegin(); it != player.rewards.rend() && !reward; ++it)
        if (*it && (*it)->type == ModePurchase::kRewardType && (*it)->origin == ModePurchase::kRewardOrigin)
            reward = *it;
    if (!reward)
        return false;
    const std::string subtitle = LocalizedText::Get(kEventCardsSubtitleKey);
    CeremonyMenu::Open(TextUtils::ToUpper(LocalizedText::Get(kEventCardsTitleKey)), subtitle, reward, true, nullptr, true);
    return true;
}

void OfferPurchaseMenu::BuyEvent(bool all)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    // The busy test comes before any payment, so a second press while a menu is opening or closing
    // does not buy again.
    if (!manager || manager->get_IsBusy() || !player || m_EventKey.empty())
        return;
    const std::string key = m_EventKey;
    int32_t units = 0;
    double price = 0, missing = 0;
    const BuyResult result = BuyEventNow(*player, key, all, units, price, missing);
    if (result == BuyResult::NotAffordable)
    {
        Log("Purchase dialog: " + std::to_string(units) + " of the event " + key + " need " + MenuHelper::FormatNumber(missing) +
            " more of currency kind 2; the top-up opens and nothing is paid");
        ShowMissingCurrency(missing);
        return;
    }
    // Units can run out while the dialog is open; there is nothing left to offer then, so it
    // closes.
    if (result != BuyResult::Bought)
    {
        Log("Purchase dialog: no unit of the event " + key + " left to buy; the dialog closes");
        manager->CloseMenu(true);
        return;
    }
    ScreenSounds::PlayById(kBuySound);
    Log("Purchase dialog: " + std::to_string(units) + " of the event " + key + " bought for " + MenuHelper::FormatNumber(price) + "; " +
        MenuHelper::FormatNumber(player->GetCurrency(static_cast<CurrencyKind>(2))) + " of currency kind 2 left, " + std::to_string(player->rewards.size()) +
        " pending");
    // When the reward ceremony opens, the dialog is not closed from here; without a reward to
    // show, it closes itself.
    if (!ShowCatalogReward(*player))
        manager->CloseMenu(true);
}

void OfferPurchaseMenu::BuyOne()
{
    // The order matches OnOpened, which sets at most one of the three. A product sets none of
    // them, so a row press does nothing for it.
    if (!m_EventKey.empty())
        BuyEvent(false);
    else if (m_Pack)
        BuyPack(1, m_Pack->PriceOne);
    else if (m_Offer)
        BuyOfferRow(false);
}

void OfferPurchaseMenu::BuyAll()
{
    if (!m_EventKey.empty())
        BuyEvent(true);
    else if (m_Pack)
        BuyPack(m_Pack->Units, m_Pack->PriceAll);
    else if (m_Offer)
        BuyOfferRow(true);
}

void OfferPurchaseMenu::BuyOfferRow(bool all)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || !m_Offer)
        return;
    // Held: the purchase may close this dialog and open others.
    const OrvanEngine::Ref<ShopOffer> offer = m_Offer;
    BuyOfferUnits(*offer, all);
}

void OfferPurchaseMenu::BuyPack(int32_t units, double price)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!manager || manager->get_IsBusy() || !player || !m_Pack)
        return;
    // Held locally, because the pack is still read after the purchase and its callback may open
    // something that resets m_Pack.
    const OrvanEngine::Ref<CharacterValuePack> pack = m_Pack;
    double missing = 0;
    const BuyResult result = BuyPackNow(*player, *pack, units, price, missing);
    if (result == BuyResult::NotAffordable)
    {
        Log("Purchase dialog: the pack of " + std::to_string(units) + " needs " + MenuHelper::FormatNumber(missing) + " more of currency kind " +
            std::to_string(pack->CurrencyKind) + "; the top-up opens and nothing is paid");
        ShowMissingCurrency(missing);
        return;
    }
    // Unlike an event, a pack that cannot be bought leaves the dialog open.
    if (result != BuyResult::Bought)
        return;
    ScreenSounds::PlayById(kBuySound);
    Log("Purchase dialog: the pack of " + std::to_string(units) + " bought for " + MenuHelper::FormatNumber(price) + "; " +
        MenuHelper::FormatNumber(player->GetCurrency(static_cast<CurrencyKind>(pack->CurrencyKind))) + " of currency kind " +
        std::to_string(pack->CurrencyKind) + " left, character value kind " + std::to_string(pack->ValueKind) + " " +
        std::to_string(CharacterOps::GetValue(*player->get_ActiveCharacter(), pack->ValueKind)));
    // Runs after the save and before the close, so the opener sees the new values while the dialog
    // is still up.
    if (pack->OnPurchased)
        pack->OnPurchased();
    manager->CloseMenu(true);
}

// Opens the top-up with the amount lacking. Its back action brings this dialog back with the same
// argument, so the player can try again.
void OfferPurchaseMenu::ShowMissingCurrency(double missing)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    auto content = OrvanEngine::New<TopUpSuggestionMenu::InputParameters>();
    content->RequiredAmount = missing;
    auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    window->Kind = kTopUpPlacement;
    const OrvanEngine::Ref<OfferPurchaseMenu> self = OrvanEngine::RefTo(this);
    window->OnBack = [self] { self->Reopen(); };
    window->MenuContentParams = content;
    manager->OpenMenu(10, TopUpSuggestionMenu::kMenuId, window, true, true);
}

void OfferPurchaseMenu::Bind(bool on)
{
    ContentPopupMenu* host = Host();
    // A repeated Bind(true) is ignored; a second listener would make one press buy twice.
    if (!host || !host->ActionButton || on == m_Bound)
        return;
    // Built anew on each call, so removal relies on actions with the same object and method
    // counting as equal.
    const OrvanEngine::ScriptAction<> action(OrvanEngine::RefTo(this), &OfferPurchaseMenu::BuyProduct);
    if (on)
        host->ActionButton->get_onClick()->AddListener(action);
    else
        host->ActionButton->get_onClick()->RemoveListener(action);
    m_Bound = on;
}

OfferPurchaseMenu::BuyResult OfferPurchaseMenu::BuyProductNow(Player& player, const ProductEntryRef& product)
{
    if (!product)
        return BuyResult::NoProduct;
    // Affordability is asked by product id, so the price shown in the dialog plays no part in the
    // decision.
    if (!player.purchases.CanAfford(product->id))
        return BuyResult::NotAffordable;
    ProductOps::Buy(&player, product->id);
    SaveOps::Save(&player);
    return BuyResult::Bought;
}

// Handles the window's own button, for an offer or a product. An offer takes precedence and sells
// one unit; its result goes through the offer's callbacks, so the sound and the closing below are
// for products only.
void OfferPurchaseMenu::BuyProduct()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!player)
        return;
    if (m_Offer)
    {
        // Held: the purchase may close this dialog and open others.
        const OrvanEngine::Ref<ShopOffer> offer = m_Offer;
        BuyOfferUnit(*offer);
        return;
    }
    // Copied, so that the id can still be logged if the purchase leads to the dialog being opened
    // again with other content.
    const ProductEntryRef product = m_Product;
    const BuyResult result = BuyProductNow(*player, product);
    if (result != BuyResult::Bought)
    {
        Log("Purchase dialog: nothing bought, nothing paid" + (product ? " for " + product->id : std::string()));
        return;
    }
    // The product cannot be null from here on, since a null one never gives Bought.
    ScreenSounds::PlayById(kBuySound);
    Log("Purchase dialog: bought " + product->id + "; " + MenuHelper::FormatNumber(player->GetCurrency(ProductOps::kPriceKind)) + " of currency kind 4 left");
    manager->CloseMenu(true);
}
} // namespace Game

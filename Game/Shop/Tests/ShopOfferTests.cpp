// Offers: slot prices by position and the price table, purchase limits and sold
// out, the even split of a bought amount, what a shortfall or an unbuildable kind
// leaves (nothing paid), the purchase dialog's per-key counter, and the top-up's
// suggestion.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/PurchaseReports.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/BossHunt/CardAugments.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Shop/BundleOfferMenu.h"
#include "Game/Shop/ContentCountdownLabel.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Text.h"
#include "Game/Shop/CurrencyOfferMenu.h"
#include "Game/Shop/EventBadgeState.h"
#include "Game/Shop/EventCatalog.h"
#include "Game/Shop/OfferPurchaseMenu.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Shop/ShopSettingsRules.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/StoreEntryMenus.h"
#include "Game/Online/PurchaseService.h"
#include "Game/Shop/ShopCell.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// The gem currency used by the fixture and by the shop tests below.
constexpr CurrencyKind kOfferGems = static_cast<CurrencyKind>(2);

// Gives each test a player without gems, a small deal pool with known prices and limits, and a
// save layer that counts its writes. Slots fills the player's deal slots, OfferOf turns one of
// them into a priced offer, and the results that offer reports are collected in completions.
struct ShopOfferWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // Stands in for the real save files; its writes counter lets a test tell whether a purchase
    // was saved, and how often.
    std::shared_ptr<CountedSaveFiles> files = std::make_shared<CountedSaveFiles>();
    std::shared_ptr<ISaveFiles> realFiles;
    // One text per reported result, the entry's id and the result code, such as "gems.offer1 1".
    std::vector<std::string> completions;
    void SetUp() override
    {
        GameWorld::SetUp();
        auto config = std::make_shared<GameConfig>();
        // gems.offer1 (kind 11, four parts), boost.1 (kind 9) and tier.1 (kind 4) are slot offers; emote.1 (kind 14) builds nothing here.
        config->Balance.DealPool = {{"gems.offer1", 40}, {"boost.1", 1}, {"tier.1", 1}, {"emote.1", 1}, {"essence.4", 2}};
        config->Balance.Setting067 = std::make_shared<TextDoubleMap>();
        // One unit of gems.offer1 grants 10 gems. The purchase tests rely on it: paying 80 from a
        // balance of 80 leaves 10.
        config->Balance.Setting067->Set("gems.offer1", 10);
        config->Balance.Setting063 = std::make_shared<TextDoubleMap>();
        config->Balance.Setting063->Set("boost.1", 4);
        ConfigProvider::Current().SetConfig(config);
        ShopSettings settings;
        settings.milestoneTable = {{5, 10}};
        settings.milestoneStarts = {2, 6, 8};
        settings.milestoneIntervals = {4, 10, 12};
        // The first slot can be free once. After that the slots cost 50, 100 and 150 by position
        // and sell 1, 2 and 1 units, unless the price table lists the key.
        settings.offers.freeFirstSlot = true;
        settings.offers.freeClaimLimit = 1;
        settings.offers.firstSlotPrice = 50;
        settings.offers.secondSlotPrice = 100;
        settings.offers.thirdSlotPrice = 150;
        settings.offers.firstSlotLimit = 1;
        settings.offers.secondSlotLimit = 2;
        settings.offers.thirdSlotLimit = 1;
        // A row is the key, price, maximum, caption and base. For gems.offer1 that means 80 gems,
        // a limit that starts at 1 and can rise to 3, and the caption "best value".
        settings.offers.priceTable = {{"gems.offer1", 80, 3, "best value", 1}, {"tier.1", 200, 3, "", 1}};
        ShopSettings::SetCurrent(settings);
        // The gate is a process-wide function that can veto the free slot. It answers yes here,
        // and TearDown puts the same answer back for tests that change it.
        ShopOffer::FreeOfferGate() = [] { return true; };
        model->player = std::make_shared<Player>();
        player().deals.set_Owner(model->player.get());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        // The current save files are remembered before they are replaced, so that TearDown can put
        // them back.
        realFiles = ISaveFiles::Current();
        ISaveFiles::Current() = files;
        player().SetCurrency(kOfferGems, 0);
    }
    // The real save files come back first, then the shared gate, settings, services and
    // configuration are reset, so nothing of this player reaches the next test.
    void TearDown() override
    {
        ISaveFiles::Current() = realFiles;
        ShopOffer::FreeOfferGate() = [] { return true; };
        ShopSettings::SetCurrent(ShopSettings());
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    // Looks the player up through the model on each call, so it follows a test that swaps
    // model->player.
    Player& player() { return *model->player; }
    // The player's slots hold these keys, in order.
    std::vector<DealEntryRef> Slots(std::initializer_list<const char*> keys)
    {
        // Replaces the slots instead of adding to them: a second call gives fresh entries with
        // nothing bought.
        player().deals.entries.clear();
        for (const char* key : keys)
            player().deals.entries.push_back(std::make_shared<DealEntry>(key, 1));
        // The returned list is a copy, but its entries are the player's own, so writing to
        // slots[1]->bought changes the player's slot.
        return player().deals.entries;
    }
    // Builds an offer for a slot, or for an entry that is in no slot. The slot and the player are
    // set before RefreshPrice because the price depends on where the entry stands among the
    // player's slots.
    OrvanEngine::Ref<ShopOffer> OfferOf(const DealEntryRef& slot)
    {
        auto offer = OrvanEngine::New<ShopOffer>();
        offer->SlotState = slot;
        offer->set_Player(&player());
        // The callback writes into the fixture through this, so an offer made here must not
        // complete after the test has ended.
        offer->OnCompleted = [this](const ContentDefinition* entry, int32_t result) { completions.push_back(entry->Id + " " + std::to_string(result)); };
        offer->RefreshPrice();
        return offer;
    }
};

} // namespace

// The price is chosen in order: free for the first slot if the switch, the claim limit and the
// gate allow it, then the price table, then the slot's default, and finally 100 with a logged
// error.
TEST_F(ShopOfferWorld, SlotPricesFollowThePositionThePriceTableAndTheDefaults)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    // boost.1 stands in both the first and the third slot and is expected at 50 and at 150, so the
    // position must be found by the entry and not by its key.
    const std::vector<DealEntryRef> slots = Slots({"boost.1", "gems.offer1", "boost.1"});
    // It has the same key as the second slot's entry but is a different object, so it counts as
    // being in no slot and takes its price from the table alone.
    const DealEntryRef loose = std::make_shared<DealEntry>("gems.offer1", 1);
    const DealEntryRef looseUnlisted = std::make_shared<DealEntry>("essence.4", 2);
    struct Case
    {
        const char* name;
        DealEntryRef slot;
        int32_t claims;
        bool gate;
        bool free;
        double price;
        const char* caption;
    };
    // The first three cases differ only in the claims made and the gate's answer. With a claim
    // limit of 1, one claim is enough to bring the first slot back to its default of 50.
    for (const Case& c : {Case{"first slot, switch on, gate yes, no claim", slots[0], 0, true, true, 0, ""},
                          Case{"first slot, the claims at their limit", slots[0], 1, true, false, 50, ""},
                          Case{"first slot, the gate says no", slots[0], 0, false, false, 50, ""},
                          Case{"second slot in the price table", slots[1], 0, true, false, 80, "best value"},
                          Case{"third slot not in the table: its default", slots[2], 0, true, false, 150, ""},
                          Case{"in no slot, in the table", loose, 0, true, false, 80, "best value"},
                          Case{"in no slot, in no table: 100 and an error", looseUnlisted, 0, true, false, 100, ""}})
    {
        player().freeOfferClaims = c.claims;
        // The value is copied into the stored function, which stays installed after this
        // iteration's case has gone.
        const bool gate = c.gate;
        ShopOffer::FreeOfferGate() = [gate] { return gate; };
        const OrvanEngine::Ref<ShopOffer> offer = OfferOf(c.slot);
        EXPECT_EQ(offer->IsFree(), c.free) << c.name;
        EXPECT_EQ(offer->Price, c.price) << c.name;
        EXPECT_EQ(offer->PriceCaption, c.caption) << c.name;
        // A free offer has no currency at all, not a price of 0 gems, so the icon and text below
        // come from the free branch.
        EXPECT_EQ(offer->Currency.has_value(), !c.free) << c.name;
        if (c.free)
        {
            EXPECT_EQ(offer->GetPriceIcon(), SpriteRef(ShopOffer::kSheet, ShopOffer::kFreeIcon)) << c.name;
            EXPECT_EQ(offer->GetPriceText(1), "SHOP.OFFER.FREE") << c.name;
        }
        else
        {
            EXPECT_EQ(offer->Currency, kOfferGems) << c.name;
            // The text is for two units, so 80 each reads 160.
            EXPECT_EQ(offer->GetPriceText(2), std::to_string(static_cast<int32_t>(2 * c.price))) << c.name;
        }
    }
    const std::vector<std::string> messages = log.Messages();
    // Exactly one error for the whole table: the other cases find their price, and OfferOf
    // refreshes the price once per offer.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string(ShopOffer::kUnlistedPriceError) + "essence.4"), 1);

    // A key outside the deal pool: the definition's own price, no slot rules.
    auto plain = OrvanEngine::New<ShopOffer>(RewardBuilder::FindDefinition("chest.wood"), nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(plain->IsFree());
    EXPECT_EQ(plain->GetRemainingPurchases(), 1);
    EXPECT_FALSE(plain->CountText.has_value()) << "no slot: one purchase, no count";
}

// The limit is the base plus the key's counter, capped at the maximum, or the maximum itself with
// fixed limits. What remains is the limit less the units bought, and neither a negative count nor
// an excess one can push it outside 0 to the limit.
TEST_F(ShopOfferWorld, LimitsFollowTheCounterAndTheBoughtCountAndAFullSlotIsSoldOut)
{
    const std::vector<DealEntryRef> slots = Slots({"boost.1", "gems.offer1", "tier.1"});
    struct Case
    {
        const char* name;
        bool fixed;
        int32_t counter;   // -1: none
        int32_t bought;
        int32_t limit;
        int32_t remaining;
    };
    // gems.offer1 in slot 2: maximum 3, base 1.
    for (const Case& c : {Case{"no counter: the base", false, -1, 0, 1, 1}, Case{"counter 1 raises the base", false, 1, 0, 2, 2},
                          Case{"the maximum caps the counter", false, 9, 1, 3, 2}, Case{"fixed limits: the maximum", true, -1, 0, 3, 3},
                          Case{"a saved count of -4 counts none", false, 9, -4, 3, 3}, Case{"bought above the limit: none left", false, 1, 7, 2, 0}})
    {
        // Settings are copied, changed and set again as a whole; only the switch differs from the
        // fixture's.
        ShopSettings settings = ShopSettings::Current();
        settings.offers.fixedLimits = c.fixed;
        ShopSettings::SetCurrent(settings);
        // Starting from an empty table keeps the no-counter cases apart from a stored 0.
        player().offerPurchaseCounts = {};
        if (c.counter >= 0)
            player().offerPurchaseCounts.Set("gems.offer1", c.counter);
        slots[1]->bought = c.bought;
        // The sold-out flag is kept apart from the count, so it is cleared as well; a flag left
        // set would close the slot whatever the numbers say.
        slots[1]->used = false;
        const OrvanEngine::Ref<ShopOffer> offer = OfferOf(slots[1]);
        EXPECT_EQ(offer->GetPurchaseLimit(), c.limit) << c.name;
        EXPECT_EQ(offer->GetRemainingPurchases(), c.remaining) << c.name;
        // The count is shown only from two units up, because a single purchase needs no number.
        EXPECT_EQ(offer->CountText.value_or("-"), c.remaining >= 2 ? std::to_string(c.remaining) : "-") << c.name;
        EXPECT_EQ(offer->CanBuy(), c.remaining > 0) << c.name;
    }

    // Each slot bought to its limit (1, the per-key 1 and 1): sold out, not buyable, none left.
    player().offerPurchaseCounts = {};
    for (const DealEntryRef& slot : slots)
    {
        slot->bought = 0;
        slot->used = false;
        const OrvanEngine::Ref<ShopOffer> offer = OfferOf(slot);
        // Records the whole limit at once without paying, which is what marks the slot as used.
        offer->AddPurchases(offer->GetPurchaseLimit());
        EXPECT_TRUE(offer->IsSoldOut()) << slot->id;
        EXPECT_FALSE(offer->CanBuy()) << slot->id;
        EXPECT_EQ(offer->GetRemainingPurchases(), 0) << slot->id;
    }
}

// The rewards are built before anything is paid. A kind that builds nothing therefore ends with a
// result and no cost, and a shortfall changes neither the slot, the balance nor the save.
TEST_F(ShopOfferWorld, APurchasePaysOnlyWhatItBuildsAndTheExactAmountIsEnough)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Three units of a four-part kind-11 offer worth 10 each: 30 in shares 7, 7, 7, 9.
    std::vector<std::shared_ptr<Reward>> rewards;
    ASSERT_TRUE(ShopOffer::BuildRewards(player(), *RewardBuilder::FindDefinition("gems.offer1"), 3, 0, kOfferGems, rewards));
    ASSERT_EQ(rewards.size(), 1u);
    // 30 / 4 = 7.5 is floored to 7 for the first three shares, and the last takes the rest, 30 -
    // 21 = 9, so the parts still add up to the whole.
    EXPECT_EQ(rewards[0]->kind2Shares, (std::vector<double>{7, 7, 7, 9}));
    EXPECT_EQ(rewards[0]->sourceId, NullableText("gems.offer1"));

    // Slot 2 (gems.offer1 at 80): 79 is short and changes nothing; exactly 80 buys, granting 10 and saving.
    const std::vector<DealEntryRef> slots = Slots({"boost.1", "gems.offer1", "emote.1"});
    const OrvanEngine::Ref<ShopOffer> offer = OfferOf(slots[1]);
    player().SetCurrency(kOfferGems, 79);
    offer->Buy(1);
    EXPECT_EQ(player().GetCurrency(kOfferGems), 79);
    EXPECT_EQ(slots[1]->bought, 0);
    EXPECT_TRUE(completions.empty()) << "a shortfall completes nothing";
    EXPECT_EQ(files->writes, 0);
    player().SetCurrency(kOfferGems, 80);
    offer->Buy(1);
    // The grant is in the same currency as the price: 80 - 80 + 10 = 10.
    EXPECT_EQ(player().GetCurrency(kOfferGems), 10) << "80 paid, 10 granted";
    EXPECT_EQ(slots[1]->bought, 1);
    EXPECT_TRUE(slots[1]->used) << "the key's limit: no counter + base 1, reached";
    // Payment, grant and count are stored by one write.
    EXPECT_EQ(files->writes, 1);

    // Kind 14 builds nothing here: result 3, nothing paid, a warning.
    player().SetCurrency(kOfferGems, 500);
    const OrvanEngine::Ref<ShopOffer> unbuilt = OfferOf(slots[2]);
    unbuilt->Buy(1);
    EXPECT_EQ(player().GetCurrency(kOfferGems), 500);
    // Code 1 is the completed purchase and 3 the one that could not be built. The earlier attempt
    // with 79 gems left no text.
    EXPECT_EQ(completions, (std::vector<std::string>{"gems.offer1 1", "emote.1 3"}));
    EXPECT_EQ(slots[2]->bought, 0);
}

// Buying a slot's last unit raises the key's counter, and that raises the limit of later slots
// with the same key. The counter may therefore move only when the last unit was really bought, not
// on earlier units and not on a shortfall.
TEST_F(ShopOfferWorld, TheDialogCountsOnlyACompletedPurchaseOfTheLastUnit)
{
    ShopSettings settings = ShopSettings::Current();
    settings.offers.priceTable[0].maximum = 3;
    ShopSettings::SetCurrent(settings);
    const std::vector<DealEntryRef> slots = Slots({"boost.1", "gems.offer1"});
    player().offerPurchaseCounts.Set("gems.offer1", 1);   // limit 2
    const OrvanEngine::Ref<ShopOffer> offer = OfferOf(slots[1]);
    ASSERT_EQ(offer->GetRemainingPurchases(), 2);

    // Not the last unit: bought, not counted.
    player().SetCurrency(kOfferGems, 80);
    // Two units remain, so this purchase leaves the counter at 1 and the slot open.
    OfferPurchaseMenu::BuyOfferUnit(*offer);
    EXPECT_EQ(slots[1]->bought, 1);
    EXPECT_EQ(*player().offerPurchaseCounts.TryGet("gems.offer1"), 1);
    // The last unit short of gems: the top-up's turn, nothing counted.
    player().SetCurrency(kOfferGems, 5);
    OfferPurchaseMenu::BuyOfferUnit(*offer);
    EXPECT_EQ(*player().offerPurchaseCounts.TryGet("gems.offer1"), 1);
    EXPECT_EQ(slots[1]->bought, 1);
    // The last unit paid: counted once, and the slot is sold out.
    player().SetCurrency(kOfferGems, 80);
    OfferPurchaseMenu::BuyOfferUnit(*offer);
    // The raised counter would now allow 1 + 2 = 3 units while only 2 are bought. The used flag,
    // set by the last purchase, is what keeps this slot closed.
    EXPECT_EQ(*player().offerPurchaseCounts.TryGet("gems.offer1"), 2);
    EXPECT_TRUE(slots[1]->used);
    // Sold out: the button does nothing.
    OfferPurchaseMenu::BuyOfferUnit(*offer);
    EXPECT_EQ(*player().offerPurchaseCounts.TryGet("gems.offer1"), 2);
    // The balance is still what the last purchase left, 80 - 80 + 10.
    EXPECT_EQ(player().GetCurrency(kOfferGems), 10);

    // All units of another slot at once: short pays and counts nothing; paid, both units bought and counted once.
    const std::vector<DealEntryRef> again = Slots({"boost.1", "gems.offer1"});
    player().offerPurchaseCounts.Set("gems.offer1", 1);
    const OrvanEngine::Ref<ShopOffer> both = OfferOf(again[1]);
    ASSERT_EQ(both->GetRemainingPurchases(), 2);
    // Two units cost 2 x 80 = 160. At 159 one unit would be affordable, but the request is for
    // both, so neither is bought.
    player().SetCurrency(kOfferGems, 159);
    OfferPurchaseMenu::BuyOfferUnits(*both, true);
    EXPECT_EQ(again[1]->bought, 0);
    EXPECT_EQ(*player().offerPurchaseCounts.TryGet("gems.offer1"), 1);
    player().SetCurrency(kOfferGems, 160);
    OfferPurchaseMenu::BuyOfferUnits(*both, true);
    EXPECT_EQ(again[1]->bought, 2);
    // The counter rises by one for the sold-out slot, not by one for each unit.
    EXPECT_EQ(*player().offerPurchaseCounts.TryGet("gems.offer1"), 2);
}

// A pack raises a value of the active hero and is paid in the currency it names. The outcome is
// Bought, NotAffordable with the missing amount rounded up, or NoProduct, and only Bought pays,
// changes the hero and saves.
TEST_F(ShopOfferWorld, APackPaysItsOwnCurrencyForItsUnitsOrNamesWhatIsMissing)
{
    CharacterValuePack pack;
    pack.CurrencyKind = 2;
    pack.ValueKind = 4;
    // The -1 matches no expected amount, so a call that failed to write the output would show up
    // in the table below.
    double missing = -1;
    // No active hero: nothing to add to.
    player().SetCurrency(kOfferGems, 100);
    // The player has gems but no character yet, so the refusal comes before the payment.
    EXPECT_EQ(OfferPurchaseMenu::BuyPackNow(player(), pack, 1, 20, missing), OfferPurchaseMenu::BuyResult::NoProduct);
    player().characters.push_back(std::make_shared<Character>());
    player().activeCharacterIndex = 0;
    Character& hero = *player().get_ActiveCharacter();
    struct Case
    {
        const char* name;
        double gems;
        int32_t units;
        double price;
        OfferPurchaseMenu::BuyResult result;
        double missing, gemsAfter;
        int32_t valueAfter;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One hero serves all the cases, so the value adds up: 0 until the first purchase, then 1,
    // then 1 + 5 = 6. Reordering the rows would change the expected numbers.
    const Case cases[] = {
        {"short: 60 missing, nothing paid", 30, 5, 90, OfferPurchaseMenu::BuyResult::NotAffordable, 60, 30, 0},
        {"2.5 short rounds up to 3", 17.5, 1, 20, OfferPurchaseMenu::BuyResult::NotAffordable, 3, 17.5, 0},
        {"gems that are not a number never pay", nan, 1, 20, OfferPurchaseMenu::BuyResult::NotAffordable, 20, nan, 0},
        {"a price that is not a number buys nothing", 100, 1, nan, OfferPurchaseMenu::BuyResult::NoProduct, 0, 100, 0},
        {"no units buy nothing", 100, 0, 20, OfferPurchaseMenu::BuyResult::NoProduct, 0, 100, 0},
        {"exactly the price: one unit", 20, 1, 20, OfferPurchaseMenu::BuyResult::Bought, 0, 0, 1},
        {"five units for 90 of 95", 95, 5, 90, OfferPurchaseMenu::BuyResult::Bought, 0, 5, 6},
    };
    for (const Case& c : cases)
    {
        const int32_t writes = files->writes;
        player().SetCurrency(kOfferGems, c.gems);
        EXPECT_EQ(OfferPurchaseMenu::BuyPackNow(player(), pack, c.units, c.price, missing), c.result) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
        const double gems = player().GetCurrency(kOfferGems);
        // NaN does not equal itself, so the case whose balance stays NaN needs its own test.
        EXPECT_TRUE(gems == c.gemsAfter || (std::isnan(gems) && std::isnan(c.gemsAfter))) << c.name << ": " << gems;
        EXPECT_EQ(CharacterOps::GetValue(hero, 4), c.valueAfter) << c.name;
        EXPECT_EQ(files->writes - writes, c.result == OfferPurchaseMenu::BuyResult::Bought ? 1 : 0) << c.name << ": saved once, and only when bought";
    }
    // Paid in another currency: tested against that one, not gems.
    pack.CurrencyKind = 4;
    // 500 gems would cover the price of 20, but the pack asks for kind 4, of which the player
    // holds 10, so 10 are missing.
    player().SetCurrency(kOfferGems, 500);
    player().SetCurrency(static_cast<CurrencyKind>(4), 10);
    EXPECT_EQ(OfferPurchaseMenu::BuyPackNow(player(), pack, 1, 20, missing), OfferPurchaseMenu::BuyResult::NotAffordable);
    EXPECT_EQ(missing, 10);
    EXPECT_EQ(player().GetCurrency(static_cast<CurrencyKind>(4)), 10);
}

// Units of an event through the dialog's purchase: priced by the catalogue's unit price, bounded
// by its cap less what the run record bought, each a pending card offer dealt at the entry's count,
// reported once; short of gems or with nothing left nothing changes and nothing is saved.
TEST_F(ShopOfferWorld, EventUnitsAreBoughtUpToTheCapEachAPendingCardOfferReportedOnce)
{
    ShopSettings settings = ShopSettings::Current();
    settings.offers.catalogUnitPrice = 10;
    ShopSettings::SetCurrent(settings);
    // The cap of 3 limits the units sold for one run, and the count of 2 is the level at which the
    // bought card offers are dealt.
    auto catalog = std::make_shared<EventCatalog>(EventCatalog::FromText(R"({"cap": 3, "entries": [{"key": "frost", "name": "t", "count": 2}]})"));
    EventCatalog::SetCurrent(catalog);
    // A card offer is dealt from this table. It holds exactly the three cards an offer shows, and
    // a special chance of 0 keeps special cards out of the deal.
    CardTable::SetCurrent(std::make_shared<CardTable>(CardTable::FromText(R"({"regularPrice": 20, "specialPrice": 50, "specialChance": 0,
        "paidPicks": true, "cards": [{"id": "a", "value": 0.1, "specialValue": 0.2, "growth": 0.1},
        {"id": "b", "value": 0.1, "specialValue": 0.2, "growth": 0.1}, {"id": "c", "value": 0.1, "specialValue": 0.2, "growth": 0.1}]})")));
    // Install replaces the current purchase catalogue, so the old one is kept and put back at the
    // end.
    const std::shared_ptr<IModePurchaseCatalog> kept = IModePurchaseCatalog::Current();
    EventModePurchaseCatalog::Install();
    // The units bought are counted on this run record, so without one for the event there is
    // nothing to sell against.
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "frost";
    player().modeState.runs.Set("frost", run);
    PurchaseReports::Recorded().clear();
    struct Case
    {
        const char* name;
        double gems;
        bool all;
        int32_t boughtBefore;
        OfferPurchaseMenu::BuyResult result;
        int32_t units;
        double missing, gemsAfter;
        int32_t boughtAfter;
    };
    // With 1 of 3 units already bought, "all" means 2 units for 20, leaving 5 of 25 gems. Where
    // the gems fall short, the units asked for are still reported as 3, with 30 - 25 = 5 missing.
    // A stored count of 7 is above the cap and leaves 0 units, not -4.
    const Case cases[] = {
        {"one unit for 10", 25, false, 0, OfferPurchaseMenu::BuyResult::Bought, 1, 0, 15, 1},
        {"all: the 2 left of the cap for 20", 25, true, 1, OfferPurchaseMenu::BuyResult::Bought, 2, 0, 5, 3},
        {"all 3 for 30 with 25: 5 missing", 25, true, 0, OfferPurchaseMenu::BuyResult::NotAffordable, 3, 5, 25, 0},
        {"the cap reached: nothing left", 100, false, 3, OfferPurchaseMenu::BuyResult::NoProduct, 0, 0, 100, 3},
        {"a stored count above the cap: nothing left", 100, true, 7, OfferPurchaseMenu::BuyResult::NoProduct, 0, 0, 100, 7},
    };
    for (const Case& c : cases)
    {
        // All the cases share the player, the run and the report list, so each one starts by
        // clearing or setting them.
        player().rewards.clear();
        PurchaseReports::Recorded().clear();
        run->purchasedUnits = c.boughtBefore;
        player().SetCurrency(kOfferGems, c.gems);
        const int32_t writes = files->writes;
        // Starting values that no case expects, so the outputs must have been written by the call.
        int32_t units = -1;
        double price = -1, missing = -1;
        EXPECT_EQ(OfferPurchaseMenu::BuyEventNow(player(), "frost", c.all, units, price, missing), c.result) << c.name;
        EXPECT_EQ(units, c.units) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
        EXPECT_EQ(player().GetCurrency(kOfferGems), c.gemsAfter) << c.name;
        EXPECT_EQ(run->purchasedUnits, c.boughtAfter) << c.name;
        const bool bought = c.result == OfferPurchaseMenu::BuyResult::Bought;
        EXPECT_EQ(files->writes - writes, bought ? 1 : 0) << c.name;
        // An assertion that stops the test, because the loop below would pass without looking at
        // anything if the list were empty by mistake.
        ASSERT_EQ(player().rewards.size(), static_cast<size_t>(bought ? c.units : 0)) << c.name;
        for (const std::shared_ptr<Reward>& reward : player().rewards)
        {
            EXPECT_EQ(reward->type, 27) << c.name;
            EXPECT_EQ(reward->origin, 5) << c.name;
            ASSERT_TRUE(reward->modifierChoice) << c.name;
            EXPECT_EQ(reward->modifierChoice->entries.size(), 3u) << c.name << ": three cards dealt";
            EXPECT_EQ(reward->modifierChoice->level, 2) << c.name << ": at the entry's count";
        }
        // Two units still make one report, which carries the count and the total price.
        ASSERT_EQ(PurchaseReports::Recorded().size(), bought ? 1u : 0u) << c.name;
        if (bought)
        {
            EXPECT_EQ(PurchaseReports::Recorded()[0].count, c.units) << c.name;
            EXPECT_EQ(PurchaseReports::Recorded()[0].price, 10.0 * c.units) << c.name;
            EXPECT_EQ(PurchaseReports::Recorded()[0].currencyKind, 2) << c.name;
        }
    }
    // An event the catalogue does not sell, or no run record of it: nothing.
    player().SetCurrency(kOfferGems, 100);
    int32_t units = 0;
    double price = 0, missing = 0;
    // "ember" is not in the catalogue.
    EXPECT_EQ(OfferPurchaseMenu::BuyEventNow(player(), "ember", false, units, price, missing), OfferPurchaseMenu::BuyResult::NoProduct);
    // The event is still listed and the gems would be enough, so the missing run record alone
    // causes the refusal.
    player().modeState.runs.Clear();
    run->purchasedUnits = 0;
    EXPECT_EQ(OfferPurchaseMenu::BuyEventNow(player(), "frost", false, units, price, missing), OfferPurchaseMenu::BuyResult::NoProduct);
    EXPECT_EQ(player().GetCurrency(kOfferGems), 100);
    // A run record stored before the count existed reads 0 bought.
    EXPECT_EQ(JsonRead<ModeRunRecord>(R"({"id": "frost"})").purchasedUnits, 0);
    // The catalogues, card table and reports are shared statics that the fixture's TearDown does
    // not reset, so this test puts them back itself.
    IModePurchaseCatalog::Current() = kept;
    EventCatalog::SetCurrent(nullptr);
    CardTable::SetCurrent(nullptr);
    PurchaseReports::Recorded().clear();
}

// The catalogue's own rules: a refused cap sells nothing, a refused or repeated entry is left out.
TEST_F(ShopOfferWorld, TheEventCatalogueLeavesOutRefusedValues)
{
    // Three of the ten entries survive: the first "a", "g" and "h". The others fall to a repeated
    // or empty key, a count of 101 or -1, an unknown kind 2, or kind 1 without a usable start. The
    // -5 of "f" is dropped first, which leaves it without the time an open event needs.
    const EventCatalog read = EventCatalog::FromText(
        R"({"cap": 3, "entries": [{"key": "a", "name": "x", "count": 1}, {"key": "a", "name": "y", "count": 1}, {"key": "", "count": 1}, {"key": "b", "count": 101}, {"key": "c", "count": -1},
            {"key": "d", "count": 1, "kind": 2}, {"key": "e", "count": 1, "kind": 1}, {"key": "f", "count": 1, "kind": 1, "startsAt": -5},
            {"key": "g", "count": 1, "kind": 1, "startsAt": 1801000000, "durationMinutes": -3}, {"key": "h", "count": 1, "startsAt": 4102444801}]})");
    EXPECT_EQ(read.cap, 3);
    // An event of no kind the page shows, or open without the time it ends, is left out.
    ASSERT_EQ(read.entries.size(), 3u);
    // The first of two entries with the same key wins, so the name is "x" and not "y".
    EXPECT_EQ(read.entries[0].name, "x");
    EXPECT_EQ(read.entries[1].key, "g");
    EXPECT_EQ(read.entries[1].kind, 1);
    EXPECT_EQ(read.entries[1].startsAt, 1801000000);
    // A refused duration becomes 0 and the entry stays, unlike a refused start on an open event,
    // which removes the entry.
    EXPECT_EQ(read.entries[1].durationMinutes, 0);
    // A time beyond 2100 is none: the countdowns add minutes to it.
    EXPECT_EQ(read.entries[2].key, "h");
    // 4102444801 is one second past the accepted end. The entry is of the default kind, which may
    // lack a time, so only the time is lost.
    EXPECT_EQ(read.entries[2].startsAt, 0);
    // A refused cap reads as 0 rather than being trimmed to an accepted value, so nothing can be
    // bought.
    EXPECT_EQ(EventCatalog::FromText(R"({"cap": 1000, "entries": []})").cap, 0);
    // Text that cannot be parsed gives an empty catalogue instead of an exception.
    EXPECT_EQ(EventCatalog::FromText("[").entries.size(), 0u);
}

// The event page's fields: a refused start, run length, tier, rival or rival's last-seen time is logged and shows as none.
TEST_F(ShopOfferWorld, TheEventCatalogueLeavesOutRefusedPageFields)
{
    // Refused values are dropped one by one and the entry itself stays. Start and run length
    // become 0, tiers lose the 0 and the -3, a reward without text goes, and so does a rival with
    // an empty name or a negative score.
    const EventCatalog read = EventCatalog::FromText(
        R"({"cap": 3, "entries": [{"key": "a", "name": "x", "count": 1, "startsAt": -9, "runMinutes": -1, "tiers": [100, 0, -3, 200],
            "rewards": [{"text": ""}, {"text": "r", "icon": "gem"}], "rivals": [{"name": "", "score": 5}, {"name": "b", "score": -2}, {"name": "c", "score": 7},
            {"name": "d", "score": 3, "seenAgo": 40}, {"name": "e", "score": 2, "seenAgo": -2}, {"name": "f", "score": 1, "seenAgo": 31622401}]}]})");
    ASSERT_EQ(read.entries.size(), 1u);
    const EventCatalogEntry& entry = read.entries[0];
    EXPECT_EQ(entry.startsAt, 0);
    EXPECT_EQ(entry.runMinutes, 0);
    EXPECT_EQ(entry.tiers, (std::vector<int32_t>{100, 200}));
    ASSERT_EQ(entry.rewards.size(), 1u);
    // The reward left at index 0 is the second one written, since the first had no text.
    EXPECT_EQ(entry.rewards[0].icon, "gem");
    ASSERT_EQ(entry.rivals.size(), 4u);
    EXPECT_EQ(entry.rivals[0].name, "c");
    // A last-seen time outside -1..a year is never seen; the rival stays.
    const int64_t seen[] = {-1, 40, -1, -1};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(entry.rivals[i].seenAgo, seen[i]) << entry.rivals[i].name;
}

// The floor entry's catalogue is the event catalogue: a run of a listed event stays attached to its
// floors (at the plain reward factor, its augments logged as the fight reads them); another run is
// unknown, so the entry ends it.
// The lobby's offer: the last run continues while it is held and not over; otherwise the first event
// the player holds no run of and has not completed is the one to start.
TEST_F(ShopOfferWorld, TheFeaturedEventIsTheFirstNotHeldNorCompletedAndAHeldRunIsStartedUntilItIsOver)
{
    // Neither entry has a time, so only the player's runs and completed events decide here, and
    // the clock is passed as 0.
    const EventCatalog catalog = EventCatalog::FromText(
        R"({"cap": 3, "entries": [{"key": "frost", "name": "t", "count": 2}, {"key": "ember", "name": "u", "count": 2}]})");
    ASSERT_EQ(catalog.entries.size(), 2u);
    // The name expected from Featured is null when every listed event is held or completed;
    // frostStarted tells whether frost's own run could be continued.
    const struct
    {
        std::vector<const char*> held, completed;
        const char* featured;
        bool frostStarted;
    } cases[] = {
        {{}, {}, "frost", false},
        {{"frost"}, {}, "ember", true},
        {{"frost"}, {"frost"}, "ember", false},   // a completed run kept on the record is over
        {{}, {"frost"}, "ember", false},
        {{"frost", "ember"}, {}, nullptr, true},
        {{}, {"frost", "ember"}, nullptr, false},
        {{"other"}, {}, "frost", false},
    };
    for (const auto& c : cases)
    {
        ModeState& mode = player().modeState;
        // The cases share one player, so both lists are emptied before each is filled.
        mode.runs.Clear();
        mode.completedIds.clear();
        for (const char* key : c.held)
        {
            auto run = std::make_shared<ModeRunRecord>();
            run->id = key;
            mode.runs.Set(key, run);
        }
        for (const char* key : c.completed)
            mode.completedIds.push_back(key);
        const EventCatalogEntry* featured = catalog.Featured(player(), 0);
        // Featured returns null when nothing is left to offer, so both sides are turned into the
        // text "none" before they are compared.
        EXPECT_EQ(featured ? featured->key : std::string("none"), std::string(c.featured ? c.featured : "none")) << c.held.size() << " " << c.completed.size();
        EXPECT_EQ(EventCatalog::IsStarted(player(), catalog.entries[0]), c.frostStarted) << c.held.size() << " " << c.completed.size();
    }
}

// An upcoming event is offered to start until its time plus its duration (always without a time), an
// open one until its time; each counts down to that end, never below 0. One that is over gives way to the next.
TEST_F(ShopOfferWorld, TheFeaturedEventIsOfferedUntilItsKindsEndAndCountsDownToIt)
{
    // The first entry starts at this time and, with 60 minutes, ends at t + 3600. The second is
    // open until 1801007200, which is t + 7200.
    const int64_t t = 1801000000;
    const EventCatalog catalog = EventCatalog::FromText(R"({"cap": 3, "entries": [
        {"key": "frost", "name": "t", "count": 2, "startsAt": 1801000000, "durationMinutes": 60},
        {"key": "storm", "name": "u", "count": 2, "kind": 1, "startsAt": 1801007200},
        {"key": "ember", "name": "v", "count": 2}]})");
    ASSERT_EQ(catalog.entries.size(), 3u);
    // Each end is exclusive: at t + 3599 frost has one second left, and at t + 3600 it is already
    // over and storm follows. -1 means that there is no countdown, which is different from one
    // that has reached 0.
    const struct
    {
        int64_t now;
        const char* featured;
        int64_t left;
    } cases[] = {
        {t - 600, "frost", 4200},       // before its time: offered, counting to its end
        {t, "frost", 3600},
        {t + 3599, "frost", 1},
        {t + 3600, "storm", 3600},      // over: the open one shows, counting to its end
        {t + 7199, "storm", 1},
        {t + 7200, "ember", -1},        // both over: the one without a time, with no countdown
        {INT32_MAX * 2LL, "ember", -1},
    };
    for (const auto& c : cases)
    {
        const EventCatalogEntry* featured = catalog.Featured(player(), c.now);
        ASSERT_TRUE(featured) << c.now;
        EXPECT_EQ(featured->key, c.featured) << c.now;
        EXPECT_EQ(EventCatalog::FeaturedSecondsLeft(*featured, c.now), c.left) << c.now;
        // Without a run held, Choose must agree with Featured, and the event it shows is the
        // featured one.
        const EventPageChoice choice = catalog.Choose(player(), c.now);
        EXPECT_EQ(choice.featured, featured) << c.now;
        EXPECT_EQ(choice.Shown(), featured) << c.now;
    }
    // Counted past its end, a countdown stops at 0.
    EXPECT_EQ(EventCatalog::FeaturedSecondsLeft(catalog.entries[0], t + 9000), 0);
    EXPECT_EQ(EventCatalog::FeaturedSecondsLeft(catalog.entries[1], t + 9000), 0);
    // A run held leaves nothing to feature: the last run's event shows, to continue.
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "storm";
    player().modeState.runs.Set("storm", run);
    player().modeState.lastRunId = std::string("storm");
    const EventPageChoice held = catalog.Choose(player(), t);
    // At t frost is neither held nor completed, yet nothing is featured, because the run the
    // player can continue takes precedence.
    EXPECT_FALSE(held.featured);
    EXPECT_TRUE(held.started);
    // The run is stored and named as the last one, but it was not made the active run, so it
    // counts as started and not as running.
    EXPECT_FALSE(held.running);
    ASSERT_TRUE(held.Shown());
    EXPECT_EQ(held.Shown()->key, "storm");
    player().modeState.runs.Clear();
    player().modeState.lastRunId.reset();
}

// The page's clock: a device or server time outside 1970-2100 is held at the bound, so no countdown
// subtracting it from a catalogue time overflows.
TEST_F(ShopOfferWorld, TheEventPagesClockIsHeldWithinTheTimesACatalogueHolds)
{
    // A clock whose time the test sets, so the readings below do not depend on the machine.
    struct FixedClock final : IAppServices
    {
        int64_t now = 0;
        int64_t GetUnixTime() override { return now; }
        bool HasConfig() override { return true; }
    };
    const std::shared_ptr<IAppServices> kept = GameplaySeams::AppServices();
    auto clock = std::make_shared<FixedClock>();
    GameplaySeams::AppServices() = clock;
    // Times inside the range pass unchanged, including the upper bound 4102444800 itself; times
    // below it read 0 and times above it read the bound.
    const std::pair<int64_t, int64_t> cases[] = {{1801000000, 1801000000}, {-5, 0}, {INT64_MIN, 0}, {INT64_MAX, 4102444800}, {4102444800, 4102444800}};
    for (const auto& [given, read] : cases)
    {
        clock->now = given;
        EXPECT_EQ(EventCatalog::Now(), read) << given;
    }
    EventCatalogEntry open;
    open.kind = 1;
    open.startsAt = 1801000000;
    clock->now = INT64_MIN;
    // The clock reads 0 here, so the whole start time remains. Subtracting INT64_MIN directly
    // would overflow a signed 64-bit integer.
    EXPECT_EQ(EventCatalog::FeaturedSecondsLeft(open, EventCatalog::Now()), 1801000000);
    // The application services are shared, so the real ones are put back.
    GameplaySeams::AppServices() = kept;
}

// The HUD's news of the hunts: the event the page would show not looked at yet, or the active run's
// rewards not looked at; none before the hunts are open to the player (three levels completed).
TEST_F(ShopOfferWorld, TheEventBadgeHasNewsOfAnEventNotLookedAtOrRunRewardsOnlyOnceTheHuntsAreOpen)
{
    // Frost has no time and storm is open until 1801007200, so once frost is completed the clock
    // decides whether storm is still there to be news.
    const EventCatalog catalog = EventCatalog::FromText(R"({"cap": 3, "entries": [
        {"key": "frost", "name": "t", "count": 2}, {"key": "storm", "name": "u", "count": 2, "kind": 1, "startsAt": 1801007200}]})");
    ModeState& mode = player().modeState;
    mode.set_Owner(&player());
    // Storm is not marked as seen in any row. With frost's run active and looked at there is still
    // no news, because the page then shows the run's event and not the next one to start.
    const struct
    {
        const char* name;
        int32_t completed;
        std::vector<const char*> seen;
        bool frostDone;
        const char* active;
        bool newReward;
        int64_t now;
        bool news;
    } cases[] = {
        {"hunts not open", 2, {}, false, nullptr, false, 0, false},
        {"the featured event not seen", 3, {}, false, nullptr, false, 0, true},
        {"the featured event seen", 3, {"frost"}, false, nullptr, false, 0, false},
        {"frost over: the open storm featured, not seen", 3, {"frost"}, true, nullptr, false, 1801000000, true},
        {"frost over, storm over: nothing featured", 3, {"frost"}, true, nullptr, false, 1801007200, false},
        {"a run, its event seen", 3, {"frost"}, false, "frost", false, 0, false},
        {"a run, its event not seen", 3, {}, false, "frost", false, 0, true},
        {"a run with a new reward", 3, {"frost"}, false, "frost", true, 0, true},
        {"a new reward, hunts not open", 2, {"frost"}, false, "frost", true, 0, false},
    };
    for (const auto& c : cases)
    {
        // Two completed levels keep the hunts closed and three open them, which silences even a
        // waiting reward in the last row.
        player().levelRecord.CompletedCount = c.completed;
        mode.runs.Clear();
        mode.SetActiveRun(std::nullopt);
        mode.seenIds.clear();
        for (const char* key : c.seen)
            mode.MarkSeen(key);
        mode.completedIds.clear();
        if (c.frostDone)
            mode.completedIds.push_back("frost");
        if (c.active)
        {
            auto run = std::make_shared<ModeRunRecord>();
            run->id = c.active;
            if (c.newReward)
            {
                // An augment with a New count above 0 is a reward the player has not looked at
                // yet.
                auto entry = std::make_shared<AugmentEntry>();
                entry->Key = "Keen";
                entry->Count = 1;
                entry->New = 1;
                run->augments.OwnFirstKind.Set("Keen", entry);
            }
            // The run is stored under its id before that id is made active, so the active run can
            // be found.
            mode.runs.Set(c.active, run);
            mode.SetActiveRun(std::string(c.active));
        }
        EXPECT_EQ(EventBadgeState::PendingNews(player(), catalog, c.now), c.news) << c.name;
    }
    mode.runs.Clear();
    mode.SetActiveRun(std::nullopt);
    mode.completedIds.clear();
    // Set and cleared, the flag is what the HUD's shop button reads.
    EventBadgeState::SetNews(true, "a test");
    EXPECT_TRUE(EventBadgeState::HasNews());
    // The flag is static and would outlast this test, so it is left cleared.
    EventBadgeState::SetNews(false, "a test");
    EXPECT_FALSE(EventBadgeState::HasNews());
}

// The news belongs to the record it was raised for: a restart onto another save, or a progress
// reset, loads a record the old news must not light the event tab for.
TEST_F(ShopOfferWorld, TheEventBadgesNewsIsForgottenWhenAnotherPlayerRecordIsLoaded)
{
    // HasNews compares the loaded player with the one the news was raised for. The flag is not
    // erased by a swap: it reads false with another record or none, and true again when the first
    // record returns.
    EventBadgeState::SetNews(true, "a test");
    ASSERT_TRUE(EventBadgeState::HasNews());
    // Holding the first record keeps it alive while others take its place, so the same object can
    // be put back.
    const std::shared_ptr<Player> first = model->player;
    model->player = std::make_shared<Player>();
    EXPECT_FALSE(EventBadgeState::HasNews()) << "another record loaded";
    model->player = first;
    EXPECT_TRUE(EventBadgeState::HasNews()) << "the record the news was raised for";
    model->player.reset();
    EXPECT_FALSE(EventBadgeState::HasNews()) << "no record loaded";
    model->player = std::make_shared<Player>();
    // News raised now belongs to the new record, which shows that the flag follows the latest
    // call.
    EventBadgeState::SetNews(true, "news of the new record");
    EXPECT_TRUE(EventBadgeState::HasNews());
    EventBadgeState::SetNews(false, "a test");
    model->player = first;
}

// An event listed in the catalogue is known as a floor mode under its key, so a run of it can be
// attached to the floors; an unlisted one is not found.
TEST_F(ShopOfferWorld, TheEventCataloguesRunsStayAttachedToTheFloorsEnteredDuringThem)
{
    EventCatalog::SetCurrent(std::make_shared<EventCatalog>(EventCatalog::FromText(R"({"cap": 3, "entries": [{"key": "frost", "name": "t", "count": 2}]})")));
    EventFloorEntryFacts facts;
    IFloorContentCatalog& catalog = *facts.Catalog();
    EXPECT_TRUE(catalog.IsLoaded());
    EXPECT_TRUE(catalog.IsComplete()) << "nothing to wait for";
    const std::shared_ptr<FloorModeConfig> config = catalog.FindConfig("frost");
    ASSERT_TRUE(config);
    // The configuration is named by the entry's key "frost", not by its display name "t".
    EXPECT_EQ(config->name, "frost");
    EXPECT_TRUE(config->switches.empty());
    EXPECT_FALSE(catalog.FindConfig("ember"));
    EXPECT_EQ(facts.RunKind(ModeRunRecord()), 0);

    auto run = std::make_shared<ModeRunRecord>();
    run->id = "frost";
    // The card gives the augment its effect: the attached run's log line can describe "Might"
    // because this table lists a card with that id.
    CardTable::SetCurrent(std::make_shared<CardTable>(CardTable::FromText(R"({"regularPrice": 20, "specialPrice": 50, "cards": [
        {"id": "Might", "effect": "Damage", "value": 0.05, "specialValue": 0.12, "growth": 0.1}]})")));
    // Makes the current card table the source of augments, so the table has to be set before this
    // call.
    CardTable::InstallAugments();
    // Two of the augment with a value of 0.25, which the log line below repeats as "x2 0.25".
    run->augments.OwnFirstKind.Set("Might", std::make_shared<AugmentEntry>("Might", 2, 0.25f));
    run->Initialize(&player());
    // Capturing starts just before the run is attached, so only that step's messages are counted.
    OrvanEngine::scripttest::ScriptLogCapture log;
    const std::shared_ptr<IFloorModeRun> attached = facts.AttachRun(run);
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->GetRewardFactor(), 1.0);
    EXPECT_EQ(MessagesWith(log, "the run of the event frost stays attached; augments: Might x2 0.25 (perk 1)").size(), 1u);
    // The augment source is cleared together with the table it was installed from; the fixture's
    // TearDown resets neither.
    CardAugments::Source() = nullptr;
    CardTable::SetCurrent(nullptr);
    EventCatalog::SetCurrent(nullptr);
}

// The fields are written and read back through the player's JSON, and then a text without them is
// read, which must leave their empty defaults instead of failing.
TEST_F(ShopOfferWorld, TheNewRecordFieldsReadAsEmptyFromAnOlderSaveAndRoundTrip)
{
    Slots({"gems.offer1"});
    player().deals.entries[0]->bought = 2;
    player().offerPurchaseCounts.Set("gems.offer1", 3);
    player().shopVisits.openings = 4;
    player().shopVisits.times = {100, 200};
    player().modeState.pointsHidden = true;
    const std::string text = JsonWrite(player());
    // A fresh player, so a value found in it can only have come from the text.
    auto copy = std::make_shared<Player>();
    JsonPopulate(text, *copy);
    EXPECT_EQ(copy->deals.entries.at(0)->bought, 2);
    EXPECT_EQ(*copy->offerPurchaseCounts.TryGet("gems.offer1"), 3);
    EXPECT_EQ(copy->shopVisits.times, (std::vector<int64_t>{100, 200}));
    EXPECT_TRUE(copy->modeState.pointsHidden);

    auto old = std::make_shared<Player>();
    // This text has the entry's id, used flag and amount but no bought count, no purchase counts,
    // no shop visits and no hidden-points flag.
    JsonPopulate(R"({"deals": {"entries": [{"id": "gems.offer1", "used": false, "amount": 40}]}, "modeState": {"points": 9}})", *old);
    // The points show that the mode state was really read, so the false on the next line is a
    // default and not a skipped object.
    EXPECT_EQ(old->modeState.points, 9);
    EXPECT_FALSE(old->modeState.pointsHidden);
    EXPECT_EQ(old->deals.entries.at(0)->bought, 0);
    EXPECT_EQ(old->offerPurchaseCounts.Count(), 0);
    EXPECT_EQ(old->shopVisits.openings, 0);
}

// A sold-out offer stays on the screen: it is greyed, not tappable and badged, but it keeps its
// caption and price.
TEST_F(ShopOfferWorld, TheOffersScreenShowsASoldOutSlotGreyedAndBadged)
{
    const std::vector<DealEntryRef> slots = Slots({"boost.1", "gems.offer1"});
    slots[1]->bought = 1;
    // One unit is the limit of gems.offer1 without a counter, so the count and the flag agree
    // here.
    slots[1]->used = true;
    const OrvanEngine::Ref<ShopCellData> sold = BundleOfferMenu::OfferRecord(OfferOf(slots[1]));
    EXPECT_FALSE(sold->Interactable);
    EXPECT_TRUE(sold->Greyed);
    EXPECT_EQ(sold->BadgeText, "SHOP.OFFER.SOLDOUT");
    EXPECT_EQ(sold->Caption, "best value");
    EXPECT_EQ(sold->AmountText, "80");
    // The first slot is open and has no badge, which shows that the greying belongs to the one
    // slot and not to the screen.
    const OrvanEngine::Ref<ShopCellData> open = BundleOfferMenu::OfferRecord(OfferOf(slots[0]));
    EXPECT_TRUE(open->Interactable);
    EXPECT_EQ(open->BadgeText, "");
}

// A lesson's shown offer: its kind's currency as picture and price icon, or the free text without one;
// no kind shows the free badge and a plain amount. Nothing in it is a deal, so a tap buys nothing.
TEST_F(ShopOfferWorld, AShownOfferCarriesItsKindsPictureAndItsAmountOrTheFreeText)
{
    // The two pictures a shown offer can have: the gem currency's sprite, and the free badge used
    // when the kind is None.
    const SpriteRef gems(ShopOffer::kSheet, "currency_2"), badge(ShopOffer::kSheet, ShopOffer::kFreeIcon);
    // The amount is 40 in every case, so "SHOP.OFFER.FREE" comes from the free flag alone. The
    // flag also removes the price icon but leaves the picture as the kind decides it.
    const struct
    {
        CurrencyKind kind;
        bool free;
        std::optional<SpriteRef> icon, currency;
        const char* amount;
    } cases[] = {{CurrencyKind::Gems, false, gems, gems, "40"},
                 {CurrencyKind::Gems, true, gems, std::nullopt, "SHOP.OFFER.FREE"},
                 {CurrencyKind::None, false, badge, std::nullopt, "40"},
                 {CurrencyKind::None, true, badge, std::nullopt, "SHOP.OFFER.FREE"}};
    for (const auto& c : cases)
    {
        auto record = OrvanEngine::New<ShownOffer>();
        record->Kind = c.kind;
        record->Free = c.free;
        record->Amount = 40;
        // The label pairs a key with plain words, and the plain words are what the caption is
        // expected to show.
        record->Label = {"label.key", "New every day"};
        record->Title = "GIFT";
        const OrvanEngine::Ref<ShopCellData> data = BundleOfferMenu::ShownOfferData(record);
        EXPECT_EQ(data->Icon, c.icon) << static_cast<int32_t>(c.kind) << c.free;
        EXPECT_EQ(data->CurrencyIcon, c.currency) << static_cast<int32_t>(c.kind) << c.free;
        EXPECT_EQ(data->AmountText, c.amount) << static_cast<int32_t>(c.kind) << c.free;
        // The title goes into the cell's price text, while the amount has a field of its own.
        EXPECT_EQ(data->PriceText, "GIFT");
        EXPECT_EQ(data->Caption, "New every day");
        EXPECT_TRUE(data->Interactable);
        EXPECT_FALSE(data->Greyed);
        EXPECT_EQ(dynamic_cast<ShopOffer*>(data->Payload.Get()), nullptr);
        // The payload is the shown record itself, so the code that handles the tap can still tell
        // which one it was.
        EXPECT_EQ(data->Payload.Get(), record.Get());
    }
}

TEST_F(ShopOfferWorld, TheFeaturedSectionSellsTheFirstThreeKeysThatNameAnEntryAtTheirTablePrice)
{
    // A copy, so the keys can be changed without touching the current settings.
    OfferBalance balance = ShopSettings::Current().offers;
    // Only the first three keys count; one of them names nothing and is skipped with a warning.
    balance.featuredKeys = {"gems.offer1", "no.such.key", "tier.1", "product.gems2"};
    ScriptLogCapture log;
    std::vector<std::string> ids;
    for (const ContentDefinition* entry : BundleOfferMenu::FeaturedEntries(balance))
        ids.push_back(entry->Id);
    // Three keys are looked at, not three entries found: the unknown key uses up its place, so
    // product.gems2 in fourth place is not taken although it names an entry.
    EXPECT_EQ(ids, (std::vector<std::string>{"gems.offer1", "tier.1"}));
    EXPECT_EQ(MessagesWith(log, "featured key no.such.key names no entry").size(), 1u);

    // A featured entry outside the slots: the price table's price; never sold out, so never greyed, and a
    // tap the gems do not cover goes to the top-up (the offer's own shortfall path).
    auto offer = OrvanEngine::New<ShopOffer>();
    // The entry is set directly and no slot is given, so the slot rules for free units and limits
    // do not apply.
    offer->Entry = RewardBuilder::FindDefinition("gems.offer1");
    offer->set_Player(&player());
    player().SetCurrency(kOfferGems, 0);
    offer->RefreshPrice();
    const OrvanEngine::Ref<ShopCellData> record = BundleOfferMenu::OfferRecord(offer);
    EXPECT_EQ(record->AmountText, "80");
    EXPECT_FALSE(record->Greyed);
    // With 0 gems against a price of 80 the cell still accepts the tap, since that is how the
    // player reaches the top-up.
    EXPECT_TRUE(record->Interactable);
    EXPECT_EQ(record->BadgeText, "");
}

TEST_F(ShopOfferWorld, TheFeaturedOfferShowsTheAmountsOfKinds4And2OfTheFirstFeaturedStorePack)
{
    // Kind 1 is put in to show that it is ignored.
    ContentDefinition both;
    both.Contents[static_cast<CurrencyKind>(2)] = 100;
    both.Contents[static_cast<CurrencyKind>(4)] = 20;
    both.Contents[static_cast<CurrencyKind>(1)] = 7;
    // The pair is kind 4 first and kind 2 second, whatever the order in which the contents were
    // added.
    EXPECT_EQ(CurrencyOfferMenu::CurrencyAmounts(both), std::make_pair(20.0, 100.0));
    ContentDefinition gemsOnly;
    gemsOnly.Contents[static_cast<CurrencyKind>(2)] = 275;
    EXPECT_EQ(CurrencyOfferMenu::CurrencyAmounts(gemsOnly), std::make_pair(0.0, 275.0)) << "no kind 4: 0";
    // The sample's featured keys: the first store pack among them.
    ShopSettings settings = ShopSettings::Current();
    settings.offers.featuredKeys = {"gems.offer1", "product.gems2", "product.gems3"};
    ShopSettings::SetCurrent(settings);
    const ContentDefinition* entry = CurrencyOfferMenu::FeaturedStoreEntry();
    ASSERT_NE(entry, nullptr);
    // gems.offer1 comes first in the list but is not a store pack, so the search goes on and stops
    // at product.gems2, before product.gems3.
    EXPECT_EQ(entry->Id, "product.gems2");
    settings.offers.featuredKeys = {"gems.offer1"};
    ShopSettings::SetCurrent(settings);
    // Without a store pack among the keys the result is null, so a caller has to be ready for no
    // featured pack.
    EXPECT_EQ(CurrencyOfferMenu::FeaturedStoreEntry(), nullptr);
    settings.offers.featuredKeys = {"product.gems2"};
    ShopSettings::SetCurrent(settings);
    // Its price keeps both decimals (one decimal read 4.99 as 5.0).
    auto offer = OrvanEngine::New<ShopOffer>();
    offer->Entry = entry;
    offer->set_Player(&player());
    offer->RefreshPrice();
    EXPECT_EQ(offer->GetPriceText(1), "4.99");
}

// Time left changes from hours to days above 72 whole hours: 73 hours reads in days, while 72
// hours and 59 minutes still reads in hours. A negative time uses the hours text as well.
TEST(ShopOffersScreen, CountdownsAndVisitTimes)
{
    struct Case
    {
        int64_t seconds;
        const char* text;
    };
    // The localiser is absent: the keys show with their arguments.
    for (const Case& c : {Case{73 * 3600, "shop.offers.days"}, Case{72 * 3600 + 59 * 60, "shop.offers.hours"}, Case{-5, "shop.offers.hours"}})
        EXPECT_EQ(BundleOfferMenu::FormatTimeLeft(c.seconds).rfind(c.text, 0), 0u) << c.seconds;

    const int64_t now = 2000000;
    // One visit is a second older than the kept period, one exactly at it and one recent, so the
    // boundary itself is covered.
    std::vector<int64_t> times = {now - BundleOfferMenu::kVisitKeptSeconds - 1, now - BundleOfferMenu::kVisitKeptSeconds, now - 10};
    // Drops the old visits and appends the present one, which keeps the list in order of time.
    BundleOfferMenu::RecordVisit(times, now);
    EXPECT_EQ(times, (std::vector<int64_t>{now - BundleOfferMenu::kVisitKeptSeconds, now - 10, now})) << "only what is older than 14 days goes";
}

// 100 still fits the first pack and 101 needs the second. 99999 is more than any pack holds, so
// the largest is suggested even though it falls short, and a requirement of 0 gives the smallest.
TEST(ShopTopUp, TheSmallestPackThatCoversTheAmountElseTheLargest)
{
    struct Case
    {
        double required;
        const char* product;
    };
    for (const Case& c : {Case{50, "product.gems1"}, Case{100, "product.gems1"}, Case{101, "product.gems2"}, Case{1250, "product.gems4"},
                          Case{99999, "product.gems6"}, Case{0, "product.gems1"}})
    {
        const ContentDefinition* product = TopUpSuggestionMenu::Suggest(c.required);
        // Stops the test on null, because the next line reads through the pointer.
        ASSERT_NE(product, nullptr) << c.required;
        EXPECT_EQ(product->Id, c.product) << c.required;
    }
}

// OfferProblem returns an empty text for usable settings, or otherwise a message that begins with
// the field at fault.
TEST(ShopOfferRules, TheOfferSettingsRefuseWhatTheOffersCannotUse)
{
    // Returns a new set of usable values on each call, so every case changes exactly one thing.
    const auto valid = [] {
        ShopSettingsRules::OfferValues v;
        v.slotPrices = {50, 100, 150};
        v.slotLimits = {1, 2, 1};
        v.priceTable = {{"tier.1", 200, 3, 1}};
        return v;
    };
    // The rules do not know the deal pool themselves; they ask this function whether a key belongs
    // to it.
    const auto pool = [](const std::string& key) { return key == "tier.1" || key == "boost.1"; };
    // The unchanged values must pass, or the refusals below would prove nothing about the change
    // made.
    EXPECT_EQ(ShopSettingsRules::OfferProblem(valid(), pool), "");
    struct Case
    {
        const char* field;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*change)(ShopSettingsRules::OfferValues&);
    };
    // A repeated key is reported at the second row, [1]. A base of 4 above the maximum of 3 is a
    // conflict between two fields, so the message names the row and not a single field. NaN,
    // infinity and negative prices are refused alike.
    for (const Case& c : {Case{"offers.priceTable[0].key", [](ShopSettingsRules::OfferValues& v) { v.priceTable[0].key = "chest.wood"; }},
                          Case{"offers.priceTable[1].key", [](ShopSettingsRules::OfferValues& v) { v.priceTable.push_back(v.priceTable[0]); }},
                          Case{"offers.priceTable[0].price", [](ShopSettingsRules::OfferValues& v) { v.priceTable[0].price = std::nan(""); }},
                          Case{"offers.priceTable[0]:", [](ShopSettingsRules::OfferValues& v) { v.priceTable[0].base = 4; }},
                          Case{"offers.secondSlotLimit", [](ShopSettingsRules::OfferValues& v) { v.slotLimits[1] = 0; }},
                          Case{"offers.firstSlotPrice", [](ShopSettingsRules::OfferValues& v) { v.slotPrices[0] = -1; }},
                          Case{"offers.catalogUnitPrice", [](ShopSettingsRules::OfferValues& v) { v.catalogUnitPrice = std::numeric_limits<double>::infinity(); }}})
    {
        ShopSettingsRules::OfferValues v = valid();
        c.change(v);
        // Only the start of the message is compared, so its wording can change as long as it still
        // names the field first.
        EXPECT_EQ(ShopSettingsRules::OfferProblem(v, pool).rfind(c.field, 0), 0u) << c.field << ": " << ShopSettingsRules::OfferProblem(v, pool);
    }
}
// A catalogue entry's definition ends at its time plus its duration, from the values the catalogue
// kept: a refused or missing time gives no end, a refused duration ends it at its time.
TEST_F(ShopOfferWorld, ACatalogueEntrysDefinitionEndsAtItsKeptTimePlusDurationAndCountsDownToNoLessThanZero)
{
    // 10080 minutes are seven days, so "a" ends 604800 seconds after its start. For "c" and "e"
    // the refused start counts as none, and their 60 minutes alone must not produce an end.
    const EventCatalog read = EventCatalog::FromText(
        R"({"cap": 3, "entries": [{"key": "a", "name": "n.a", "count": 1, "startsAt": 1801526400, "durationMinutes": 10080}, {"key": "b", "count": 1},
            {"key": "c", "count": 1, "startsAt": -5, "durationMinutes": 60}, {"key": "d", "count": 1, "startsAt": 1801526400, "durationMinutes": 999999999},
            {"key": "e", "count": 1, "startsAt": 4102444801, "durationMinutes": 60}]})");
    // An end of 0 stands for no end; "d" lost its duration and therefore ends at its start.
    const std::pair<const char*, int64_t> ends[] = {{"a", 1801526400 + 10080 * 60}, {"b", 0}, {"c", 0}, {"d", 1801526400}, {"e", 0}};
    for (const auto& [key, end] : ends)
    {
        const EventCatalogEntry* entry = read.Find(key);
        ASSERT_NE(entry, nullptr) << key;
        const ContentInfo definition = EventCatalog::Definition(*entry);
        EXPECT_EQ(definition.EndTime, end) << key;
        // The definition carries the entry's key as its data and the entry's name as its name key.
        EXPECT_EQ(definition.get_Data(), key);
        EXPECT_EQ(definition.get_NameKey(), entry->name);
    }
    // A time that is no whole number of the integer's range: the catalogue is refused, with the value named.
    ScriptLogCapture log;
    // 1e300 is a number that no 64-bit integer can hold. Unlike a start that is merely out of
    // range, it costs the whole catalogue and not just the one value.
    EXPECT_TRUE(EventCatalog::FromText(R"({"cap": 3, "entries": [{"key": "f", "count": 1, "startsAt": 1e300, "durationMinutes": 60}]})").entries.empty());
    EXPECT_EQ(MessagesWith(log, "1E+300").size(), 1u);
    // The time left: never below 0, none without an end, and no overflow at the extremes of the clock.
    const struct
    {
        // An end of 0 or below means none and gives 0. In the last two rows end minus now would
        // exceed the 64-bit range, so the result stays at the largest value instead of wrapping to
        // a negative one.
        int64_t end, now, left;
    } cases[] = {{1000, 400, 600}, {1000, 1000, 0}, {1000, 2000, 0}, {0, 5, 0}, {-7, 5, 0},
                 {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()},
                 {std::numeric_limits<int64_t>::max(), -1, std::numeric_limits<int64_t>::max()}};
    for (const auto& c : cases)
    {
        ContentInfo definition;
        definition.EndTime = c.end;
        EXPECT_EQ(definition.get_RemainingSeconds(c.now), c.left) << c.end << " at " << c.now;
    }
}

// The label: time and panel shown only while time remains, the time written either way, the name from the catalogue.
TEST_F(ShopOfferWorld, TheCountdownLabelHidesAnEndedEntryButWritesItsZeroTimeAndNamesAListedEntry)
{
    // The entry starts at 1801526400 and lasts 60 minutes, so its end is 3600 seconds after that.
    EventCatalog::SetCurrent(std::make_shared<EventCatalog>(
        EventCatalog::FromText(R"({"cap": 3, "entries": [{"key": "ember", "name": "shop.event.ember_hunt", "count": 2, "startsAt": 1801526400, "durationMinutes": 60}]})")));
    OrvanEngine::Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Ends");
    root->AddComponent<OrvanEngine::RectTransform>();
    OrvanEngine::Ref<ContentCountdownLabel> label = root->AddComponent<ContentCountdownLabel>();
    // The panel is the label's own root object, so hiding the panel also hides the time and name
    // beneath it.
    label->Panel = root->get_transform();
    // Each pair holds a part's name and the address of the label field that receives it, so one
    // loop can build both texts.
    for (auto [part, field] : {std::pair{"Time", &label->TimeLabel}, std::pair{"Name", &label->NameLabel}})
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(part);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(root->get_transform(), false);
        *field = go->AddComponent<OrvanEngine::UI::Text>();
    }
    label->NameLabel->set_text(OrvanEngine::String::New("kept"));
    ContentInfo entry = EventCatalog::Definition(EventCatalog::Current().entries.at(0));
    // The moment lies 3725 seconds before the end, which is 125 seconds before the entry starts:
    // the countdown runs to the end and not to the start.
    label->Show(entry, entry.EndTime - (3600 + 125));
    EXPECT_TRUE(root->get_activeSelf());
    EXPECT_TRUE(label->TimeLabel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(OrvanEngine::ToUTF8(label->TimeLabel->get_text()), MenuHelper::FormatDuration(3600 + 125, false));
    EXPECT_EQ(OrvanEngine::ToUTF8(label->NameLabel->get_text()), LocalizedText::Get("shop.event.ember_hunt"));
    // One second past the end. The object is hidden, but the time is still rewritten to zero, so
    // no old value remains in the text.
    label->Show(entry, entry.EndTime + 1);
    EXPECT_FALSE(root->get_activeSelf());
    EXPECT_FALSE(label->TimeLabel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(OrvanEngine::ToUTF8(label->TimeLabel->get_text()), MenuHelper::FormatDuration(0, false));
    // A name key the catalogue lacks keeps the name shown.
    label->NameLabel->set_text(OrvanEngine::String::New("kept"));
    // The definition is a copy, so changing its key does not alter the catalogue. With 60 seconds
    // left the label is shown, and only the name is left alone.
    entry.NameKey = "shop.event.none";
    label->Show(entry, entry.EndTime - 60);
    EXPECT_EQ(OrvanEngine::ToUTF8(label->NameLabel->get_text()), "kept");
    EventCatalog::SetCurrent(nullptr);
}

} // namespace Game::test

namespace Game::test
{
namespace
{
// The purchase service's scripted face: what was asked of it, and the answers held back until a test gives them.
struct ScriptedStore final : Online::IPurchaseService
{
    // The number of pending purchases the store claims to have; a test sets it directly.
    int32_t pending = 0;
    std::vector<std::string> calls;
    // The one request not answered yet; a newer request replaces it.
    Completion waiting;
    // Records the request and keeps its callback without calling it, so a test can look at the
    // menu while the purchase is still open.
    void Purchase(const std::string& productId, const std::string&, Completion done) override
    {
        calls.push_back("buy " + productId);
        waiting = std::move(done);
    }
    void CompletePending(Completion done) override
    {
        calls.push_back("complete pending");
        waiting = std::move(done);
    }
    int32_t get_PendingCount() const override { return pending; }
    // No test here depends on the option, so it is ignored.
    void SetOption(bool) override {}
    // The callback is taken out and the field emptied before the call, so a callback that makes a
    // new request does not have it wiped afterwards. With nothing waiting, the answer has no
    // effect.
    void Answer(int32_t code)
    {
        Completion done = std::move(waiting);
        waiting = nullptr;
        if (done)
            done(code);
    }
};

// Puts the scripted store in place of the real purchase service and collects what the store menu
// reports to its opener.
struct StoreEntryWorld : GameWorld
{
    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    std::shared_ptr<Online::IPurchaseService> realStore;
    std::vector<std::string> results;
    void SetUp() override
    {
        GameWorld::SetUp();
        // The real service is remembered before it is replaced and comes back in TearDown, even
        // after a test that set none.
        realStore = Online::IPurchaseService::Current();
        Online::IPurchaseService::Current() = store;
    }
    void TearDown() override
    {
        Online::IPurchaseService::Current() = realStore;
        GameWorld::TearDown();
    }
    // Opens a store entry for product.gems1. OnOpened sends its request at once, so the store's
    // call list is already filled when this returns.
    OrvanEngine::Ref<ShopEntryMenu> Open()
    {
        auto go = OrvanEngine::New<OrvanEngine::GameObject>("StoreEntry");
        const OrvanEngine::Ref<ShopEntryMenu> menu = go->AddComponent<ShopEntryMenu>();
        auto parameters = OrvanEngine::New<ShopEntryMenu::InputParameters>();
        parameters->Entry = RewardBuilder::FindProduct("product.gems1");
        ShopEntryMenu* shown = menu.Get();
        // Each result also notes whether the menu was already showing its failure when the
        // callback ran, which makes the order of the two visible in the text.
        parameters->OnCompleted = [this, shown](const ContentDefinition* entry, int32_t code) {
            results.push_back(entry->Id + " " + std::to_string(code) + (shown->get_ShowsFailure() ? " after the failure" : ""));
        };
        menu->OnOpened(parameters);
        return menu;
    }
};
} // namespace

TEST_F(StoreEntryWorld, TheEntryBuysItsPackOrCompletesThePendingOnesAndShowsAFailure)
{
    // Nothing pending: the pack is bought; a failure is told to the opener first, then shown.
    const OrvanEngine::Ref<ShopEntryMenu> menu = Open();
    EXPECT_EQ(store->calls, (std::vector<std::string>{"buy product.gems1"}));
    EXPECT_FALSE(menu->get_ShowsFailure());
    store->Answer(Online::IPurchaseService::kFailed);
    // The text lacks " after the failure", so the opener was told before the menu changed, and the
    // next line finds the failure shown.
    EXPECT_EQ(results, (std::vector<std::string>{"product.gems1 3"}));
    EXPECT_TRUE(menu->get_ShowsFailure());

    // Two pending: those are completed and the pack is not bought.
    store->calls.clear();
    results.clear();
    // With purchases still pending, the same opening asks for their completion and sends no new
    // purchase, although the entry names a pack.
    store->pending = 2;
    const OrvanEngine::Ref<ShopEntryMenu> again = Open();
    EXPECT_EQ(store->calls, (std::vector<std::string>{"complete pending"}));
    store->Answer(Online::IPurchaseService::kBought);
    // The result still carries the opened entry's id, although the pack itself was not bought in
    // this step.
    EXPECT_EQ(results, (std::vector<std::string>{"product.gems1 1"}));
    EXPECT_FALSE(again->get_ShowsFailure());

    // Parameters of another kind: the cast error.
    auto go = OrvanEngine::New<OrvanEngine::GameObject>("Other");
    // OnOpened casts its parameters to its own type, and a wrong one throws instead of being
    // ignored.
    EXPECT_THROW(go->AddComponent<ShopEntryMenu>()->OnOpened(OrvanEngine::New<ShopCellData>()), OrvanEngine::InvalidCastException);
}
// Content 28 counts the store's pending purchases; its OK completes them behind the processing
// mark; a failure is shown with the mark gone, and the OK does not come back.
TEST_F(StoreEntryWorld, ThePurchaseConfirmationCompletesThePendingPurchasesAndShowsAFailure)
{
    // Makes a named child object; the test adds the component each part needs.
    const auto part = [](const char* name, const OrvanEngine::Ref<OrvanEngine::GameObject>& parent) {
        auto go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    };
    auto root = OrvanEngine::New<OrvanEngine::GameObject>("Content28");
    const OrvanEngine::Ref<PurchaseConfirmMenu> menu = root->AddComponent<PurchaseConfirmMenu>();
    menu->Message = part("Message", root)->AddComponent<OrvanEngine::UI::Text>();
    menu->Processing = part("Processing", root);
    menu->OkButton = part("Ok", root)->AddComponent<OrvanEngine::UI::Button>();
    // Reads the message when it is called, so each comparison sees the text of that moment.
    const auto text = [&menu] { return OrvanEngine::ToUTF8(menu->Message->get_text()); };
    store->pending = 2;
    menu->OnOpened(nullptr);
    EXPECT_EQ(text(), LocalizedText::Get(PurchaseConfirmMenu::kCountKey, TextContext().Set("count", std::string("2"))));
    EXPECT_FALSE(menu->Processing->get_activeSelf());
    EXPECT_TRUE(menu->OkButton->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(store->calls.empty()) << "opening completes nothing";
    // From here until the answer the processing mark replaces the OK button, which also prevents a
    // second start, and the message is empty.
    menu->StartCompletePending();
    EXPECT_EQ(store->calls, (std::vector<std::string>{"complete pending"}));
    EXPECT_TRUE(menu->Processing->get_activeSelf());
    EXPECT_FALSE(menu->OkButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(text(), "");
    store->Answer(Online::IPurchaseService::kFailed);
    EXPECT_FALSE(menu->Processing->get_activeSelf());
    // The OK stays hidden after the failure, so a further attempt needs the content to be opened
    // again.
    EXPECT_FALSE(menu->OkButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(text(), LocalizedText::Get(ShopEntryMenu::kFailureKey));
    // Without a store the completion fails at once.
    Online::IPurchaseService::Current() = nullptr;
    // The same menu is opened again without a service: the count falls back to 0 instead of
    // failing.
    menu->OnOpened(nullptr);
    EXPECT_EQ(text(), LocalizedText::Get(PurchaseConfirmMenu::kCountKey, TextContext().Set("count", std::string("0"))));
    menu->StartCompletePending();
    // No answer is given by the test here, so the failure must have been set within the call
    // itself.
    EXPECT_EQ(text(), LocalizedText::Get(ShopEntryMenu::kFailureKey));
}
// The mode page shows its mode object only while the mode controller is active, else the
// other one; without a controller the mode counts as off.
TEST_F(StoreEntryWorld, TheModeToggleShowsTheModeObjectOnlyWhileTheModeIsActive)
{
    auto root = OrvanEngine::New<OrvanEngine::GameObject>("Page2");
    const OrvanEngine::Ref<ModeVisibilityToggle> toggle = root->AddComponent<ModeVisibilityToggle>();
    toggle->ModeObject = OrvanEngine::New<OrvanEngine::GameObject>("Mode");
    toggle->OtherObject = OrvanEngine::New<OrvanEngine::GameObject>("Other");
    // The mode controller is shared state that this fixture does not restore, so the test keeps it
    // and sets it back at the end.
    const std::shared_ptr<ModeController> kept = Mode::ServiceRegistry::get_Controller();
    auto controller = std::make_shared<ModeController>();
    struct Case
    {
        bool controllerSet, active;
    };
    // The first case has no controller. The last one repeats the second after the mode was active,
    // so switching back is covered as well as switching on.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{true, true}, Case{true, false}})
    {
        Mode::ServiceRegistry::set_Controller(c.controllerSet ? controller : nullptr);
        controller->SetActive(c.active);
        // The objects change only on a refresh, so it has to follow both the choice of controller
        // and its state.
        toggle->Refresh();
        EXPECT_EQ(toggle->ModeObject->get_activeSelf(), c.active) << c.controllerSet << c.active;
        EXPECT_EQ(toggle->OtherObject->get_activeSelf(), !c.active) << c.controllerSet << c.active;
    }
    Mode::ServiceRegistry::set_Controller(kept);
}
} // namespace Game::test

// Promotion windows: the content's height by the picture's aspect, the price as
// shown and the currency of its name, the reward rows, hostile pictures, and the
// triggered offer that names no shop entry (no stale offer is sold).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/PromotionMenus.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// True when one of the captured messages contains the text. A part is enough, so callers can look
// for an id as well as for a whole sentence.
bool Logged(const OrvanEngine::scripttest::ScriptLogCapture& log, const std::string& text)
{
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// The height is the width times the picture's height over its width, held between 200 and 1880.
// For 1000 x 500 on a width of 800 that is 400; for 100 x 1000 it would be 8000 and stops at 1880.
TEST(PromotionImage, TheHeightIsTheWidthOverTheAspectWithinItsBounds)
{
    struct Case
    {
        const char* what;
        float width;
        int32_t w, h;
        // Empty means that no height can be given, which differs from the lower bound: a very wide
        // picture gets 200, one without pixels gets nothing.
        std::optional<float> height;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"2:1 on 800: half the width", 800, 1000, 500, 400.0f},
        {"1:10 on 800: held at the top", 800, 100, 1000, 1880.0f},
        {"very wide: held at the bottom", 800, 100000, 1, 200.0f},
        // A float aspect of 1e-5 would lose the picture's height; the bound still holds.
        {"1 x 100 000: held at the top", 800, 1, 100000, 1880.0f},
        {"square: the width", 640, 64, 64, 640.0f},
        {"no pixels: none", 800, 0, 20, std::nullopt},
        {"a negative size: none", 800, 40, -20, std::nullopt},
        {"a NaN width: none", nan, 40, 20, std::nullopt},
        {"no width: none", 0, 40, 20, std::nullopt},
    };
    // The comparison is exact, so the results must be the very float values in the table.
    for (const Case& c : cases)
        EXPECT_EQ(PromotionMenuBase::ImageHeight(c.width, c.w, c.h), c.height) << c.what;
}

TEST(PromotionPrice, ThePriceRoundsHalvesToEvenAndTheCurrencyFollowsItsName)
{
    // 2.5 goes down to 2 and 3.5 up to 4, both to the even neighbour. Rounding halves upward would
    // give 3 for the first.
    const std::pair<double, const char*> prices[] = {{2.5, "2"}, {3.5, "4"}, {2.4, "2"}, {2.6, "3"}, {120, "120"}};
    for (const auto& [price, shown] : prices)
        EXPECT_EQ(PromotionMenu::FormatPrice(price), shown) << price;
    // Coins and Keys have kinds of their own, and the other names here give 2, the empty one
    // included. An unknown name is thus priced in the same kind as Gems rather than refused.
    const std::pair<const char*, int32_t> names[] = {{"Coins", 1}, {"Gems", 2}, {"Keys", 4}, {"Energy", 2}, {"Medals", 2}, {"", 2}, {"gems", 2}};
    for (const auto& [name, kind] : names)
        EXPECT_EQ(static_cast<int32_t>(PromotionMenu::CurrencyKindOf(name)), kind) << "'" << name << "'";
}

TEST(PromotionRewardText, CurrenciesInKindOrderThenTheItems)
{
    Reward reward;
    // Kind 2 is added before the coins, yet the coins come first in the text: the order is that of
    // the kinds, not of the adding.
    reward.AddAmount(static_cast<CurrencyKind>(2), 3);
    reward.AddAmount(CurrencyKind::Coins, 120);
    EXPECT_EQ(PromotionRewardRow::ShortText(reward), "120 Coins, 3 Gems");
    // A reward with nothing in it gives an empty text, with no stray comma.
    EXPECT_EQ(PromotionRewardRow::ShortText(Reward()), "");
}

// Sets up a shop that knows a single offer, gems.offer1, and a player with nothing in currency 2.
// Two numbers must be kept apart: 80 is the offer's price and 40 the amount a purchase grants.
struct PromotionMenuWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // gems.offer1 is a slot offer, priced by the offers' table whatever its slot.
        auto config = std::make_shared<GameConfig>();
        config->Balance.DealPool = {{"gems.offer1", 40}};
        config->Balance.Setting067 = std::make_shared<TextDoubleMap>();
        // The same 40 as in the pool above; it is the amount the preview of this offer has to
        // show.
        config->Balance.Setting067->Set("gems.offer1", 40);
        ConfigProvider::Current().SetConfig(config);
        ShopSettings settings;
        settings.milestoneTable = {{5, 10}};
        // The 80 in this row is what the price label shows for the offer.
        settings.offers.priceTable = {{"gems.offer1", 80, 3, "", 1}};
        ShopSettings::SetCurrent(settings);
        model->player = std::make_shared<Player>();
        // Set to 0 outright, so a case that must sell nothing can check for exactly 0 afterwards.
        model->player->SetCurrency(static_cast<CurrencyKind>(2), 0);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    }
    void TearDown() override
    {
        // The shop settings are process-wide, so an empty set replaces this fixture's offer before
        // the next test runs.
        ShopSettings::SetCurrent(ShopSettings());
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    // Content 63 with a buy button and a price label.
    Ref<PromotionOfferMenu> OfferMenu()
    {
        // The menu is handed back unopened. Each case opens it itself, and may do so twice on the
        // same object.
        auto go = OrvanEngine::New<GameObject>("Content63");
        Ref<PromotionOfferMenu> menu = go->AddComponent<PromotionOfferMenu>();
        auto button = OrvanEngine::New<GameObject>("Buy");
        button->get_transform()->SetParent(go->get_transform(), false);
        menu->BuyButton = button->AddComponent<OrvanEngine::UI::Button>();
        auto price = OrvanEngine::New<GameObject>("Price");
        price->get_transform()->SetParent(go->get_transform(), false);
        menu->Price = price->AddComponent<OrvanEngine::UI::Text>();
        return menu;
    }
    static Ref<App::PromotionWindowInput> Triggered(const std::string& trigger)
    {
        auto input = OrvanEngine::New<App::PromotionWindowInput>();
        input->Promotion = std::make_shared<App::Promotion>();
        // The id is built from the trigger, so a warning that names the promotion also shows which
        // opening caused it.
        input->Promotion->Id = "promo-" + trigger;
        input->Promotion->Kind = App::PromotionKind::Triggered;
        // The shop entry is looked up by this name: "gems.offer1" finds one and "floor_reached"
        // does not.
        input->TriggerName = trigger;
        input->Text1 = "Onwards";
        return input;
    }
};

TEST_F(PromotionMenuWorld, ThreeRewardsOnFiveRowsHideTheLastTwoAndAPlainChildUsesNone)
{
    auto go = OrvanEngine::New<GameObject>("Content62");
    Ref<PromotionMenu> menu = go->AddComponent<PromotionMenu>();
    auto container = OrvanEngine::New<GameObject>("Rewards");
    menu->RewardContainer = container->AddComponent<OrvanEngine::RectTransform>();
    std::vector<Ref<GameObject>> children;
    // The heading stands between the first two rows on purpose, so a child's place and a row's
    // number differ from there on.
    for (const char* name : {"Row0", "Heading", "Row1", "Row2", "Row3", "Row4"})
    {
        auto child = OrvanEngine::New<GameObject>(name);
        child->AddComponent<OrvanEngine::RectTransform>()->SetParent(menu->RewardContainer, false);
        // The heading gets no row component. It must be passed over when rewards are handed out,
        // and it must not be hidden as a spare row.
        if (std::string(name) != "Heading")
            child->AddComponent<PromotionRewardRow>()->Label = child->AddComponent<OrvanEngine::UI::Text>();
        children.push_back(child);
    }
    std::vector<std::shared_ptr<Reward>> rewards;
    for (double coins : {10.0, 20.0, 30.0})
    {
        rewards.push_back(std::make_shared<Reward>());
        rewards.back()->AddAmount(CurrencyKind::Coins, coins);
    }
    menu->ShowRewards(rewards);
    // By child, not by row: the heading is the second entry and stays on, and the two that go off
    // are Row3 and Row4.
    const bool shown[] = {true, true, true, true, false, false};
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->get_activeSelf(), shown[i]) << children[i]->get_name()->ToUTF8();
    // The fourth child is Row2, the third row, so it holds the third reward. Had the heading used
    // one up, the text would be 20 Coins.
    EXPECT_EQ(children[3]->GetComponent<OrvanEngine::UI::Text>()->get_text()->ToUTF8(), "30 Coins");

    // More rewards than rows: every row is used and the rest are named in a warning.
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Four more entries, all sharing the first reward, bring the list to 7.
    rewards.resize(7, rewards[0]);
    menu->ShowRewards(rewards);
    // Row3 and Row4 were hidden by the call before, so showing rewards has to switch rows on as
    // well as off.
    for (const Ref<GameObject>& child : children)
        EXPECT_TRUE(child->get_activeSelf()) << child->get_name()->ToUTF8();
    // The warning counts 5 rows although the container has 6 children.
    EXPECT_TRUE(Logged(log, "Promotions: 7 rewards and 5 rows; the rest are not listed"));
}

TEST_F(PromotionMenuWorld, AnOfferKeyWithoutAnEntrySellsNothingInsteadOfTheLastOffer)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    Ref<PromotionOfferMenu> menu = OfferMenu();
    menu->OnOpened(Triggered("gems.offer1"));
    // Ends the case if there is no offer, because the next line reads its entry.
    ASSERT_TRUE(menu->get_Offer());
    EXPECT_EQ(menu->get_Offer()->GetEntry()->Id, "gems.offer1");
    EXPECT_TRUE(menu->BuyButton->get_interactable());
    EXPECT_EQ(menu->Price->get_text()->ToUTF8(), "80");

    // The second promotion names nothing the shop holds: the first one's offer is gone and the button is off.
    menu->OnOpened(Triggered("floor_reached"));
    // The menu object is the one that just showed gems.offer1. Were its offer kept, the buy button
    // would sell something this promotion does not name.
    EXPECT_FALSE(menu->get_Offer());
    EXPECT_FALSE(menu->BuyButton->get_interactable());
    // Checks that the old price is gone, and leaves open what stands there instead.
    EXPECT_NE(menu->Price->get_text()->ToUTF8(), "80");
    EXPECT_TRUE(Logged(log, "Promotion offer: promo-floor_reached names no shop entry (\"floor_reached\"); nothing is sold"));
    // The button's handler sells nothing either.
    menu->OnBuy();
    // The handler is called directly, past the disabled button, so it has to cope with having no
    // offer. The balance stays at the 0 it had in SetUp.
    EXPECT_EQ(model->player->GetCurrency(static_cast<CurrencyKind>(2)), 0);

    // Parameters of another kind: the cast error.
    EXPECT_THROW(menu->OnOpened(OrvanEngine::New<ShopOffer>()), OrvanEngine::InvalidCastException);
}

TEST_F(PromotionMenuWorld, AnOffersRowsListWhatAPurchaseGrantsAndAnItemOfferDrawsNoItem)
{
    // gems.offer1's definition holds gems of amount 0 (worked out when bought): the rows show the 40 a purchase grants.
    const ContentDefinition* gems = RewardBuilder::FindDefinition("gems.offer1");
    ASSERT_TRUE(gems);
    // The texts are worked out for this player, since the definition's own amount is 0 and would
    // tell the buyer nothing.
    EXPECT_EQ(PromotionOfferMenu::PreviewTexts(model->player.get(), *gems), std::vector<std::string>{"40 Gems"});
    ContentDefinition item;
    item.Id = "tier.1";
    item.Type = 4;
    // An item is announced by its count, because which one it will be is not settled in a preview.
    EXPECT_EQ(PromotionOfferMenu::PreviewTexts(model->player.get(), item), std::vector<std::string>{"1 item"});
    // Making the preview must not put an item into the player's list. The first half of the test
    // guards the second: without characters there is no active one to ask.
    EXPECT_TRUE(model->player->characters.empty() || model->player->get_ActiveCharacter()->get_SecondaryList().empty());
    // A kind that builds nothing lists nothing.
    ContentDefinition none;
    // A definition of type 14 yields an empty list, not a row with an empty text.
    none.Id = "emote.1";
    none.Type = 14;
    EXPECT_TRUE(PromotionOfferMenu::PreviewTexts(model->player.get(), none).empty());
}

TEST_F(PromotionMenuWorld, ClosingRecordsOnlyAnAnnouncementAsUsed)
{
    const Ref<MenuManager> manager = OrvanEngine::New<GameObject>("Menus")->AddComponent<MenuManager>();
    // Registered for the whole loop and taken out at the end of the case, as the fixture's
    // TearDown does not touch this registry.
    Ui::ServiceRegistry::set_MenuManager(manager);
    const std::pair<App::PromotionKind, bool> cases[] = {
        {App::PromotionKind::Announcement, true}, {App::PromotionKind::Link, false}, {App::PromotionKind::Gift, false}};
    for (const auto& [kind, recorded] : cases)
    {
        // A fresh capture each time round. All three promotions share one id, so the
        // announcement's message would otherwise count for the two kinds after it.
        OrvanEngine::scripttest::ScriptLogCapture log;
        auto go = OrvanEngine::New<GameObject>("Content62");
        Ref<PromotionMenu> menu = go->AddComponent<PromotionMenu>();
        auto input = OrvanEngine::New<App::PromotionWindowInput>();
        input->Promotion = std::make_shared<App::Promotion>();
        input->Promotion->Id = "promo-close";
        input->Promotion->Kind = kind;
        menu->OnOpened(input);
        // The window closes either way: the content only records.
        EXPECT_FALSE(menu->OnClosePressed()) << static_cast<int32_t>(kind);
        // Compared with the expected flag, so for the link and the gift the check is that the
        // message is absent.
        EXPECT_EQ(Logged(log, "Promotions: promo-close used (dismissed)"), recorded) << static_cast<int32_t>(kind);
    }
    Ui::ServiceRegistry::set_MenuManager(nullptr);
}

TEST_F(PromotionMenuWorld, BytesThatAreNoPictureShowNoneWithAWarning)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    // No bytes at all means there is no picture to show, which is no error, so nothing is logged.
    EXPECT_FALSE(PromotionMenuBase::LoadPicture({}, "promo-a"));
    EXPECT_FALSE(Logged(log, "promo-a"));
    // The first four bytes are those of a PNG but the rest of the signature is not, so a match on
    // the beginning must not be enough.
    EXPECT_FALSE(PromotionMenuBase::LoadPicture({0x89, 'P', 'N', 'G', 1, 2, 3}, "promo-b"));
    EXPECT_TRUE(Logged(log, "Promotions: the picture of promo-b is not shown: a picture was refused: it is no PNG or JPEG"));
}

// A 40 x 20 picture of four colour blocks (10 columns each), as the server sends it.
std::vector<uint8_t> BlockPicture()
{
    // Four colours that differ clearly in at least one channel, so a block that ends up in the
    // wrong place is noticed.
    const OrvanEngine::Color blocks[] = {{0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.2f, 0.3f, 0.8f, 1}, {0.9f, 0.9f, 0.2f, 1}};
    auto source = OrvanEngine::New<OrvanEngine::Texture2D>(40, 20);
    auto colours = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Color>>(40 * 20);
    // The pixels lie row after row: index 57 is column 17 of the second row and falls in block 1.
    // All rows are alike, so it makes no difference which end the picture is read from.
    for (int32_t i = 0; i < 40 * 20; ++i)
        (*colours)[i] = blocks[(i % 40) / 10];
    source->SetPixels(colours);
    source->Apply();
    const auto png = source->EncodeToPNG();
    // The encoded bytes are copied into a plain vector, the form LoadPicture is given, and the
    // texture is destroyed afterwards.
    std::vector<uint8_t> bytes(png->begin(), png->end());
    OrvanEngine::Object::Destroy(source);
    return bytes;
}

// On the weakest tier the picture shrinks to 35 % each way (40 x 20 -> 14 x 7); every block keeps its colour
// at its middle. Other tiers keep the served size.
TEST_F(PromotionMenuWorld, ThePictureShrinksTo35PercentOnTheWeakestTierAndKeepsItsColours)
{
    const std::vector<uint8_t> png = BlockPicture();
    // Put back even when a check ends the case early: the next case runs in the same process.
    struct TierGuard
    {
        // The old value is taken when the guard is made, before the loop first changes the
        // override.
        int32_t saved = AppSettings::TierOverride;
        ~TierGuard() { AppSettings::TierOverride = saved; }
    } guard;
    // The rescaler splits rows by the device's processors: two here, so a slice runs on a thread of its own.
    const OrvanEngine::scripttest::ScopedStandIn processors("OrvanEngine.SystemInfo::get_processorCount", +[]() -> int32_t { return 2; });
    struct Case
    {
        // The sizes are those expected after loading: 35 % of 40 is 14 and 35 % of 20 is 7.
        int32_t tier, width, height;
    };
    for (const Case c : {Case{1, 14, 7}, Case{2, 40, 20}, Case{3, 40, 20}})
    {
        // Set before the load, because the picture is scaled while it is being loaded.
        AppSettings::TierOverride = c.tier;
        const auto texture = PromotionMenuBase::LoadPicture(png, "promo-tier");
        // Leaves the case at once on a null texture, which the lines below would read from; the
        // guard still puts the tier back.
        ASSERT_TRUE(texture) << c.tier;
        EXPECT_EQ(texture->get_width(), c.width) << c.tier;
        EXPECT_EQ(texture->get_height(), c.height) << c.tier;
        // The same colours in the same order as in BlockPicture(); a change to one list must be
        // made in the other.
        const OrvanEngine::Color blocks[] = {{0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.2f, 0.3f, 0.8f, 1}, {0.9f, 0.9f, 0.2f, 1}};
        for (int32_t b = 0; b < 4; ++b)
        {
            // The middle of block b, at the picture's scale (a block is width / 4 wide).
            const int32_t x = (2 * b + 1) * c.width / 8;
            // At width 14 the columns read are 1, 5, 8 and 12, and at width 40 they are 5, 15, 25
            // and 35. Each lies inside its block, away from the edges where scaling may mix two
            // colours.
            const OrvanEngine::Color got = texture->GetPixel(x, c.height / 2);
            // The margin of 0.02 is about five steps of an 8-bit channel, enough for rounding in
            // the encoding and scaling but far less than the distance between two blocks.
            EXPECT_NEAR(got.r, blocks[b].r, 0.02f) << c.tier << " block " << b;
            EXPECT_NEAR(got.g, blocks[b].g, 0.02f) << c.tier << " block " << b;
            EXPECT_NEAR(got.b, blocks[b].b, 0.02f) << c.tier << " block " << b;
        }
        // Each round loads a texture of its own, so each is destroyed before the next tier is
        // tried.
        OrvanEngine::Object::Destroy(texture);
    }
}
} // namespace
} // namespace Game::test

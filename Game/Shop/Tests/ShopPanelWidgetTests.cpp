// The shop screen's action button: the first row shown by its set-up, every set-up
// adding its action once more, the look and label acting on the row last set up,
// and a hide taking both rows away. A shop cell's price line written again at each refresh: a
// label keeps its text until the text changes, and a new record writes everything again. A
// ranking row: online for less than 120 s since last seen, avatar only with a sprite, the
// highlight colour on the player's line. A named icon cell: the localised name, the icon only
// when the sheet has it. An augment cell: an item's name, its first effect described, its icon
// and its stars, the stars' places remembered at the first bind. A run reward's row: the
// card's or the balance augment's name and icon, the two kinds' bonus summed and counted, the
// marker while new. The exchange's claim block drawn again only when the gems, the claims left or
// the claim's value changed.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Config/EffectDefinitions.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Shop/ShopCell.h"
#include "Game/Shop/ShopPanelWidgets.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

struct MenuActionButtonWorld : GameWorld
{
    Ref<GameObject> go;
    Ref<MenuActionButton> button;
    Ref<OrvanEngine::Material> grey;
    int clicks = 0;

    Ref<GameObject> Row(const char* name, Ref<OrvanEngine::UI::Button>& rowButton, Ref<OrvanEngine::UI::Image>& image, Ref<OrvanEngine::UI::Text>& label)
    {
        auto row = OrvanEngine::New<GameObject>(name);
        row->get_transform()->SetParent(go->get_transform(), false);
        image = row->AddComponent<OrvanEngine::UI::Image>();
        rowButton = row->AddComponent<OrvanEngine::UI::Button>();
        auto text = OrvanEngine::New<GameObject>("Label");
        text->get_transform()->SetParent(row->get_transform(), false);
        label = text->AddComponent<OrvanEngine::UI::Text>();
        row->SetActive(false);
        return row;
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        go = OrvanEngine::New<GameObject>("Action");
        button = go->AddComponent<MenuActionButton>();
        button->FirstRow = Row("First", button->FirstButton, button->FirstImage, button->FirstLabel);
        button->SecondRow = Row("Second", button->SecondButton, button->SecondImage, button->SecondLabel);
    }
    void TearDown() override
    {
        button = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        grey = nullptr;
        GameWorld::TearDown();
    }
    void Count() { ++clicks; }
    static std::string Read(const Ref<OrvanEngine::UI::Text>& text) { return text->get_text() ? text->get_text()->ToUTF8() : std::string(); }
};

TEST_F(MenuActionButtonWorld, EachSetUpShowsTheFirstRowAndAddsItsActionOnceMore)
{
    // Nothing set up yet: the look and the label have no row to act on.
    button->SetLabel("EARLY");
    button->SetInteractable(false, grey);
    EXPECT_EQ(button->get_CurrentRow(), -1);
    EXPECT_EQ(Read(button->FirstLabel), "");
    EXPECT_TRUE(button->FirstButton->get_interactable());

    const OrvanEngine::ScriptAction<> action([this] { Count(); });
    button->Setup("RESTART", action);
    EXPECT_TRUE(button->FirstRow->get_activeSelf());
    EXPECT_FALSE(button->SecondRow->get_activeSelf());
    EXPECT_EQ(Read(button->FirstLabel), "RESTART");
    EXPECT_EQ(button->get_CurrentButton(), button->FirstButton);
    button->FirstButton->get_onClick()->Invoke();
    EXPECT_EQ(clicks, 1);

    // A second set-up with the same action: one click runs it twice.
    button->Setup("RESTART", action);
    button->FirstButton->get_onClick()->Invoke();
    EXPECT_EQ(clicks, 3);
}

TEST_F(MenuActionButtonWorld, TheLookAndLabelActOnTheCurrentRowAndAHideTakesBothRows)
{
    button->Setup("RESTART", OrvanEngine::ScriptAction<>([this] { Count(); }));
    const struct
    {
        bool interactable;
        bool greyed;
        const char* label;
    } cases[] = {{false, true, "OPENS AT FLOOR 5"}, {true, false, "RESTART"}, {false, true, "OPENS AT FLOOR 5"}};
    for (const auto& c : cases)
    {
        button->SetInteractable(c.interactable, c.greyed ? grey : nullptr);
        button->SetLabel(c.label);
        EXPECT_EQ(button->FirstButton->get_interactable(), c.interactable) << c.label;
        EXPECT_EQ(button->FirstImage->get_material() == grey, c.greyed) << c.label;
        EXPECT_EQ(Read(button->FirstLabel), c.label);
        EXPECT_TRUE(button->SecondButton->get_interactable()) << "the second row is not the current one";
        EXPECT_EQ(Read(button->SecondLabel), "");
    }
    button->SecondRow->SetActive(true);
    button->Hide();
    EXPECT_FALSE(button->FirstRow->get_activeSelf());
    EXPECT_FALSE(button->SecondRow->get_activeSelf());

    // A one-row button (no second row authored) hides without one.
    button->SecondRow = nullptr;
    button->FirstRow->SetActive(true);
    button->Hide();
    EXPECT_FALSE(button->FirstRow->get_activeSelf());
}
TEST_F(MenuActionButtonWorld, TheClaimBlockDrawsOnlyWhenWhatItShowsChanged)
{
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add("shop.event.claim", "Claim $amount$");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    ExchangeClaimBlock block;
    block.Gems = button->FirstRow;
    block.GemsLabel = button->FirstLabel;
    block.Claim = button->SecondButton;
    block.ClaimLabel = button->SecondLabel;
    // Asked on every currency change while the exchange shows: most asks change nothing.
    const struct
    {
        double gems;
        int32_t left;
        double value;
        bool drawn;
        const char* gemsText;
        bool claimShown;
        const char* claimText;
    } steps[] = {
        {40, 2, 25, true, "40", true, "CLAIM 25"},  {40, 2, 25, false, "40", true, "CLAIM 25"},  {40, 2, 25, false, "40", true, "CLAIM 25"},
        {65, 2, 25, true, "65", true, "CLAIM 25"},  {65, 1, 25, true, "65", true, "CLAIM 25"},  {65, 1, 30, true, "65", true, "CLAIM 30"},
        {65, 1, 30, false, "65", true, "CLAIM 30"}, {95, 0, 30, true, "95", false, "CLAIM 30"}, {95, 0, 30, false, "95", false, "CLAIM 30"},
    };
    int32_t draws = 0;
    for (const auto& step : steps)
    {
        const std::string at = std::to_string(step.gems) + " " + std::to_string(step.left) + " " + std::to_string(step.value);
        EXPECT_EQ(block.Show(step.gems, step.left, step.value), step.drawn) << at;
        draws += step.drawn ? 1 : 0;
        EXPECT_EQ(block.get_Redraws(), draws) << at;
        EXPECT_TRUE(button->FirstRow->get_activeSelf()) << at;
        EXPECT_EQ(Read(button->FirstLabel), step.gemsText) << at;
        EXPECT_EQ(button->SecondRow->get_activeSelf(), step.claimShown) << at;
        EXPECT_EQ(Read(button->SecondLabel), step.claimText) << at;
    }
    // Hidden (another tab, the page filled again), the same values draw again when it shows.
    block.Hide();
    EXPECT_FALSE(button->FirstRow->get_activeSelf());
    EXPECT_TRUE(block.Show(95, 0, 30));
    EXPECT_TRUE(button->FirstRow->get_activeSelf());
    EXPECT_EQ(block.get_Redraws(), draws + 1);
    LocalizedText::SetTable(LocalizedTextTable(std::make_shared<LocalizedTextTable::Texts>(), false));
}
struct ShopCellPriceWorld : MenuActionButtonWorld
{
    Ref<ShopCell> cell;
    void SetUp() override
    {
        MenuActionButtonWorld::SetUp();
        cell = go->AddComponent<ShopCell>();
        cell->PriceLabel = button->FirstLabel;
        cell->AmountLabel = button->SecondLabel;
        cell->Button = button->FirstButton;
        cell->Icon = button->FirstImage;
    }
    void TearDown() override
    {
        cell = nullptr;
        MenuActionButtonWorld::TearDown();
    }
};

TEST_F(ShopCellPriceWorld, ThePriceLineFollowsEachChangeAndANewRecordWritesItAgain)
{
    auto data = OrvanEngine::New<ShopCellData>();
    data->Icon = SpriteRef{"Shop", "effect_1"};
    data->PriceText = "+10% MIGHT";
    data->AmountText = "50";
    data->CurrencyIcon = SpriteRef{"Shop", "currency_4"};
    cell->Bind(data, nullptr);
    const struct
    {
        const char* price;
        const char* amount;
        bool affordable;
    } steps[] = {{"+10% MIGHT", "50", true}, {"+10% MIGHT", "50", false}, {"+20% MIGHT", "50", false}, {"+20% MIGHT", "80", true},
                 {"", "80", true}, {"+20% MIGHT", "80", true}};
    for (const auto& step : steps)
    {
        cell->SetPrice(step.price, step.amount, data->CurrencyIcon, step.affordable, !step.affordable);
        // An empty price hides its label, which keeps the text it had.
        EXPECT_EQ(Read(cell->PriceLabel), *step.price ? step.price : "+20% MIGHT") << step.price << " " << step.amount;
        EXPECT_EQ(cell->PriceLabel->get_enabled(), *step.price != 0);
        EXPECT_EQ(Read(cell->AmountLabel), step.amount);
        EXPECT_EQ(cell->Button->get_interactable(), step.affordable);
    }
    // Written by someone else: the next record puts its own texts back.
    cell->AmountLabel->set_text(OrvanEngine::String::New("999"));
    cell->Bind(data, nullptr);
    EXPECT_EQ(Read(cell->AmountLabel), "80");
}
class RankingSheetStandIn final : public Ui::ISpriteCache
{
public:
    std::map<std::string, Ref<OrvanEngine::Sprite>> sprites;
    bool IsSheetLoaded(const std::string&) override { return true; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& sprite) override
    {
        const auto found = sprites.find(sheet + "/" + sprite);
        return found == sprites.end() ? nullptr : found->second;
    }
};

struct RankingRowWorld : MenuActionButtonWorld
{
    std::shared_ptr<RankingSheetStandIn> sheet = std::make_shared<RankingSheetStandIn>();
    Ref<RankingRow> row;
    void SetUp() override
    {
        MenuActionButtonWorld::SetUp();
        for (const char* name : {"Shop/status_online", "Shop/status_offline", "SocialSheet/avatar.rival1"})
            sheet->sprites[name] = OrvanEngine::scripttest::MakeTestSprite({});
        Ui::ServiceRegistry::set_SpriteCache(sheet);
        row = go->AddComponent<RankingRow>();
        row->Background = button->FirstImage;
        row->NameText = button->FirstLabel;
        row->ScoreText = button->SecondLabel;
        for (auto* image : {&row->OnlineImage, &row->AvatarImage})
        {
            auto part = OrvanEngine::New<GameObject>("Part");
            part->get_transform()->SetParent(go->get_transform(), false);
            *image = part->AddComponent<OrvanEngine::UI::Image>();
        }
    }
    void TearDown() override
    {
        row = nullptr;
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        MenuActionButtonWorld::TearDown();
    }
};

TEST_F(RankingRowWorld, AnEntrySeenUnderTwoMinutesAgoIsOnlineAndOneWithoutAvatarStillShowsItsNameAndScore)
{
    const int64_t now = 1'800'000'000;
    const Ref<OrvanEngine::Sprite> online = sheet->sprites["Shop/status_online"], offline = sheet->sprites["Shop/status_offline"];
    const struct
    {
        const char* avatar;
        int64_t lastSeen;
        bool highlighted;
        bool online;
        bool avatarShown;
    } cases[] = {
        {"avatar.rival1", now - 119, false, true, true},
        {"avatar.rival1", now - 120, false, false, true},
        {"", now, true, true, false},                      // no avatar: hidden, name and score still shown
        {"avatar.unknown", now + 50, false, true, false},  // seen "later" than now: online; a sprite the sheet lacks: hidden
        {"avatar.rival1", INT64_MIN, true, false, true},   // never seen: the subtraction would overflow
    };
    int32_t score = 90;
    for (const auto& c : cases)
    {
        row->Bind({"5. Ada", score, c.avatar, c.lastSeen}, c.highlighted, now);
        const std::string what = std::string(c.avatar) + " last seen " + std::to_string(c.lastSeen);
        EXPECT_EQ(Read(row->NameText), "5. Ada") << what;
        EXPECT_EQ(Read(row->ScoreText), std::to_string(score)) << what;
        EXPECT_EQ(row->get_ShowsOnline(), c.online) << what;
        EXPECT_EQ(row->OnlineImage->get_sprite(), c.online ? online : offline) << what;
        EXPECT_EQ(row->AvatarImage->get_gameObject()->get_activeSelf(), c.avatarShown) << what;
        EXPECT_EQ(row->Background->get_color(), c.highlighted ? RankingRow::kHighlightColour : RankingRow::kNormalColour) << what;
        score += 10;
    }
    // Time passing turns the last one-minute entry offline at the next score update.
    row->Bind({"1. Rival", 940, "avatar.rival1", now - 60}, false, now);
    row->UpdateScore(now + 59);
    EXPECT_TRUE(row->get_ShowsOnline());
    row->UpdateScore(now + 60);
    EXPECT_FALSE(row->get_ShowsOnline());
    row->HideRankingParts();
    EXPECT_FALSE(row->OnlineImage->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(row->AvatarImage->get_gameObject()->get_activeSelf());
}
TEST_F(RankingRowWorld, ANamedIconCellShowsTheLocalisedNameAndAnIconOnlyWhenTheSheetHasIt)
{
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add("reward.gems", "Gems for every tier");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    sheet->sprites["Shop/currency_2"] = OrvanEngine::scripttest::MakeTestSprite({});
    Ref<NamedIconCell> cell = go->AddComponent<NamedIconCell>();
    cell->Label = button->FirstLabel;
    cell->Icon = button->SecondImage;
    const struct
    {
        const char* sprite;
        bool found;
        bool shown;
    } cases[] = {{"currency_2", true, true}, {"ruby", false, false}, {"", true, false}, {"currency_2", true, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(cell->Bind({"reward.gems", c.sprite}), c.found) << c.sprite;
        EXPECT_EQ(Read(cell->Label), "Gems for every tier") << c.sprite;
        EXPECT_EQ(cell->Icon->get_gameObject()->get_activeSelf(), c.shown) << c.sprite;
        if (c.shown)
        {
            EXPECT_EQ(cell->Icon->get_sprite(), sheet->sprites["Shop/currency_2"]);
        }
    }
    LocalizedText::SetTable(LocalizedTextTable(std::make_shared<LocalizedTextTable::Texts>(), false));
}

// The item row: the name key localised, the first modifier's description (the second ignored),
// the item's icon when the items' sheet has it, as many stars as the item's rarity, and a second
// bind laying the stars out again from the places the first one remembered.
TEST_F(RankingRowWorld, AnAugmentCellShowsTheItemsFirstEffectAndKeepsItsStarPlacesFromTheFirstBind)
{
    const std::shared_ptr<IEffectDefinitionTable> keptTable = ConfigTables::EffectDefinitions();
    auto table = std::make_shared<EffectDefinitionTable>();
    table->Set(1, {"effect.damage", false, 0, 0});
    ConfigTables::EffectDefinitions() = table;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add("item.axe.name", "Ember axe");
    texts->Add("effect.damage", "Deals {P} more damage");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    sheet->sprites["Items/item_axe"] = OrvanEngine::scripttest::MakeTestSprite({});
    Ref<AugmentCell> cell = go->AddComponent<AugmentCell>();
    cell->NameText = button->FirstLabel;
    cell->DescriptionText = button->SecondLabel;
    cell->Icon = button->FirstImage;
    Ref<OrvanEngine::UI::Image>* stars[] = {&cell->Star1, &cell->Star2, &cell->Star3, &cell->Star4, &cell->Star5};
    for (int32_t i = 0; i < 5; ++i)
    {
        auto star = OrvanEngine::New<GameObject>("Star");
        star->get_transform()->SetParent(go->get_transform(), false);
        star->get_transform()->set_localPosition(OrvanEngine::Vector3(10.0f * static_cast<float>(i), 0, 0));
        *stars[i] = star->AddComponent<OrvanEngine::UI::Image>();
    }
    Item axe;
    axe.Name = "item.axe.name";
    axe.SpriteName = "item_axe";
    axe.DefinitionId = 2;
    axe.Modifiers.Add(1, 0.25f);
    axe.Modifiers.Add(7, 0.5f);
    EXPECT_TRUE(cell->Bind(axe));
    EXPECT_EQ(Read(cell->NameText), "Ember axe");
    EXPECT_EQ(Read(cell->DescriptionText), "Deals 25% more damage");
    EXPECT_EQ(cell->Icon->get_sprite(), sheet->sprites["Items/item_axe"]);
    const std::vector<OrvanEngine::Vector3> remembered = cell->get_IconPositions();
    ASSERT_EQ(remembered.size(), 5u);
    EXPECT_EQ(remembered[4].x, 40.0f);
    const auto shownStars = [&] {
        int32_t n = 0;
        for (auto* star : stars)
            n += (*star)->get_enabled() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shownStars(), 2);
    EXPECT_EQ((*stars[0])->get_transform()->get_localPosition().x, 15.0f) << "two stars about the middle place";
    // Two stars sit apart from their authored places; the next bind starts from the first ones.
    Item plain;
    plain.Name = "item.axe.name";
    plain.SpriteName = "item_gone";
    plain.DefinitionId = 5;
    EXPECT_FALSE(cell->Bind(plain)) << "no sprite on the sheet";
    EXPECT_FALSE(cell->Icon->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Read(cell->DescriptionText), "") << "no effect";
    EXPECT_EQ(shownStars(), 5);
    EXPECT_EQ(cell->get_IconPositions().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(cell->get_IconPositions()[i].x, remembered[i].x) << i;
    EXPECT_EQ((*stars[4])->get_transform()->get_localPosition().x, 40.0f) << "five stars stand on their authored places";
    ConfigTables::EffectDefinitions() = keptTable;
    LocalizedText::SetTable(LocalizedTextTable(std::make_shared<LocalizedTextTable::Texts>(), false));
}

// A card by its own name and icon, an augment of the balance by its bonus kind's, a key of
// neither by itself without an icon; the bonus is both kinds' values summed, own and shared.
TEST_F(RankingRowWorld, ARunRewardRowNamesTheRewardSumsItsTwoKindsAndMarksItWhileNew)
{
    auto cards = std::make_shared<CardTable>(CardTable::FromText(
        R"({"regularPrice": 20, "specialPrice": 50, "specialChance": 0, "cards": [{"id": "Might", "effect": "Damage", "icon": "card_might", "name": "card.might", "value": 0.05, "specialValue": 0.12, "growth": 0.1}]})"));
    ASSERT_NE(cards->Find("Might"), nullptr);
    CardTable::SetCurrent(cards);
    auto config = std::make_shared<GameConfig>();
    ConfigProvider::Current().SetConfig(config);
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    balance.Augments.Set("fury", AugmentDefinition{.ModifierKind = 5, .BaseValue0 = 2.0f, .BaseValue1 = 3.0f, .Growth = 0.5f});
    BonusDisplays::Table().Set(5, BonusDisplay{"bonus.fury", true});
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add("card.might", "MIGHT");
    texts->Add("bonus.fury", "Fury");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    sheet->sprites["Rewards/card_might"] = OrvanEngine::scripttest::MakeTestSprite({});
    sheet->sprites["Shop/effect_5"] = OrvanEngine::scripttest::MakeTestSprite({});

    Ref<RunRewardRow> cell = go->AddComponent<RunRewardRow>();
    cell->NameText = button->FirstLabel;
    cell->PercentText = button->SecondLabel;
    cell->Icon = button->FirstImage;
    cell->Marker = OrvanEngine::New<GameObject>("Marker");
    for (auto* text : {&cell->FirstCountText, &cell->SecondCountText})
    {
        auto part = OrvanEngine::New<GameObject>("Count");
        part->get_transform()->SetParent(go->get_transform(), false);
        *text = part->AddComponent<OrvanEngine::UI::Text>();
    }
    RunAugmentSet rewards;
    const auto put = [](AugmentTable& table, const char* key, int32_t count, float value, uint8_t isNew) {
        auto entry = std::make_shared<AugmentEntry>(key, count, value);
        entry->New = isNew;
        table.Set(key, entry);
    };
    put(rewards.OwnFirstKind, "Might", 2, 0.1f, 0);
    put(rewards.SharedFirstKind, "Might", 1, 0.05f, 1);  // the own entry's flag is found first
    put(rewards.OwnSecondKind, "Might", 1, 0.12f, 0);
    put(rewards.SharedSecondKind, "fury", 3, 0.3f, 1);
    put(rewards.OwnFirstKind, "gone", 1, -0.25f, 0);
    const struct
    {
        const char* key;
        bool found;
        const char* name;
        const char* percent;
        const char* first;
        const char* second;
        bool isNew;
        Ref<OrvanEngine::Sprite> icon;
    } cases[] = {
        {"Might", true, "might", "+27%", "x3", "x1", false, sheet->sprites["Rewards/card_might"]},
        {"fury", true, "fury", "+30%", "x0", "x3", true, sheet->sprites["Shop/effect_5"]},
        {"gone", false, "gone", "-25%", "x1", "x0", false, nullptr},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(cell->Bind(rewards, c.key), c.found) << c.key;
        EXPECT_EQ(Read(cell->NameText), c.name) << c.key;
        EXPECT_EQ(Read(cell->PercentText), c.percent) << c.key;
        EXPECT_EQ(Read(cell->FirstCountText), c.first) << c.key;
        EXPECT_EQ(Read(cell->SecondCountText), c.second) << c.key;
        EXPECT_EQ(cell->Marker->get_activeSelf(), c.isNew) << c.key;
        EXPECT_EQ(cell->Icon->get_gameObject()->get_activeSelf(), c.icon != nullptr) << c.key;
        if (c.icon)
        {
            EXPECT_EQ(cell->Icon->get_sprite(), c.icon) << c.key;
        }
    }
    OrvanEngine::Object::DestroyImmediate(cell->Marker);
    BonusDisplays::Table().Remove(5);
    ConfigProvider::Current().SetConfig(nullptr);
    CardTable::SetCurrent(nullptr);
    LocalizedText::SetTable(LocalizedTextTable(std::make_shared<LocalizedTextTable::Texts>(), false));
}
} // namespace
} // namespace Game::test

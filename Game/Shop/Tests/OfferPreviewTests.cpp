// The offer preview cell: an item list's free label or amount, the rows of the
// items that have a definition (at most three), a purchase the gems cover
// (granted, the price taken) and one they do not (nothing paid or granted), an
// entry it cannot sell (greyed, no price), and a promotion naming no entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/AppServices/Promotions/RewardPresenter.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Shop/OfferPreview.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
constexpr CurrencyKind kPreviewTestGems = static_cast<CurrencyKind>(2);

struct OfferPreviewWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CountedSaveFiles> files = std::make_shared<CountedSaveFiles>();
    std::shared_ptr<ISaveFiles> realFiles;
    std::vector<std::string> granted;
    std::function<void(Player&, Reward&)> realGranter;
    std::function<void(Player&)> realSaver;
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        auto config = std::make_shared<GameConfig>();
        config->Balance.Setting063 = std::make_shared<TextDoubleMap>();
        config->Balance.Setting063->Set("boost.1", 4);
        ConfigProvider::Current().SetConfig(config);
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(std::make_shared<Character>());
        model->player->activeCharacterIndex = 0;
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        realFiles = ISaveFiles::Current();
        ISaveFiles::Current() = files;
        realGranter = App::RewardPresenter::Granter();
        realSaver = App::RewardPresenter::Saver();
        App::RewardPresenter::Granter() = [this](Player&, Reward& r) { granted.push_back(r.sourceId ? *r.sourceId : std::string("?")); };
        App::RewardPresenter::Saver() = [](Player&) {};
        model->player->SetCurrency(kPreviewTestGems, 0);
    }
    void TearDown() override
    {
        App::RewardPresenter::Granter() = realGranter;
        App::RewardPresenter::Saver() = realSaver;
        ISaveFiles::Current() = realFiles;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    static Ref<OrvanEngine::UI::Text> PreviewText(const Ref<GameObject>& parent, const char* name)
    {
        auto go = OrvanEngine::New<GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(parent->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    Ref<OfferPreview> Cell()
    {
        auto root = OrvanEngine::New<GameObject>("Cell");
        root->AddComponent<OrvanEngine::RectTransform>();
        Ref<OfferPreview> cell = root->AddComponent<OfferPreview>();
        auto rows = OrvanEngine::New<GameObject>("Rows");
        cell->RowsParent = rows->AddComponent<OrvanEngine::RectTransform>();
        cell->RowsParent->SetParent(root->get_transform(), false);
        auto row = OrvanEngine::New<GameObject>("Row");
        row->AddComponent<OrvanEngine::RectTransform>()->SetParent(cell->RowsParent, false);
        cell->RowTemplate = row->AddComponent<OfferPreviewRow>();
        cell->RowTemplate->Label = PreviewText(row, "Label");
        cell->PriceText = PreviewText(root, "Price");
        cell->AmountText = PreviewText(root, "Amount");
        cell->BlockedOverlay = OrvanEngine::New<GameObject>("Blocked");
        cell->BlockedOverlay->AddComponent<OrvanEngine::RectTransform>()->SetParent(root->get_transform(), false);
        cell->Awake();
        return cell;
    }
    static bool Active(const Ref<OrvanEngine::UI::Text>& text) { return text->get_gameObject()->get_activeSelf(); }
    static std::string Str(const Ref<OrvanEngine::UI::Text>& text) { return text->get_text()->ToUTF8(); }
};

TEST_F(OfferPreviewWorld, AnItemListShowsItsFreeLabelOrAmountAndARowPerKnownItem)
{
    Ref<OfferPreview> cell = Cell();
    ASSERT_EQ(cell->get_Rows().size(), 3u);
    EXPECT_FALSE(cell->RowTemplate->get_gameObject()->get_activeSelf());

    cell->ShowItems(0, {"boost.1"});
    EXPECT_TRUE(Active(cell->PriceText));
    EXPECT_FALSE(Active(cell->AmountText));
    EXPECT_TRUE(cell->get_BuyEnabled());
    EXPECT_FALSE(cell->BlockedOverlay->get_activeSelf());
    EXPECT_EQ(cell->get_ShownRows(), 1u);

    // Priced: the amount instead; an item without a definition takes no row (its row left as it was).
    cell->HideRows();
    cell->ShowItems(500, {"boost.1", "no.such.item", "boost.1", "tier.1"});
    EXPECT_FALSE(Active(cell->PriceText));
    EXPECT_TRUE(Active(cell->AmountText));
    EXPECT_EQ(Str(cell->AmountText), "500");
    EXPECT_EQ(cell->get_ShownRows(), 2u) << "three keys at most, the unknown one skipped";
    EXPECT_TRUE(cell->get_Rows()[0]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(cell->get_Rows()[1]->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(cell->get_Rows()[2]->get_gameObject()->get_activeSelf());
}

TEST_F(OfferPreviewWorld, ItemsAreBoughtOnlyWhenTheGemsCoverThePrice)
{
    Ref<OfferPreview> cell = Cell();
    cell->ShowItems(500, {"boost.1", "no.such.item"});
    model->player->SetCurrency(kPreviewTestGems, 499);
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        cell->Buy();
        EXPECT_EQ(MessagesWith(log, "need 1 more gems").size(), 1u) << "the top-up is told what is missing";
    }
    EXPECT_EQ(model->player->GetCurrency(kPreviewTestGems), 499) << "nothing is paid";
    EXPECT_TRUE(granted.empty());

    model->player->SetCurrency(kPreviewTestGems, 500);
    cell->Buy();
    EXPECT_EQ(model->player->GetCurrency(kPreviewTestGems), 0);
    EXPECT_EQ(granted, std::vector<std::string>{"boost.1"}) << "only the item with a definition";

    // Free: granted without touching the gems.
    granted.clear();
    model->player->SetCurrency(kPreviewTestGems, 7);
    cell->ShowItems(0, {"boost.1"});
    cell->Buy();
    EXPECT_EQ(model->player->GetCurrency(kPreviewTestGems), 7);
    EXPECT_EQ(granted.size(), 1u);

    // Nothing with a definition: nothing paid, nothing granted.
    granted.clear();
    cell->ShowItems(5, {"no.such.item"});
    cell->Buy();
    EXPECT_EQ(model->player->GetCurrency(kPreviewTestGems), 7);
    EXPECT_TRUE(granted.empty());
}

TEST_F(OfferPreviewWorld, AnEntryItCannotSellIsGreyedAndAPromotionNamingNoneKeepsTheCell)
{
    Ref<OfferPreview> cell = Cell();
    cell->ShowEntry(nullptr);
    EXPECT_FALSE(cell->get_BuyEnabled());
    EXPECT_TRUE(cell->BlockedOverlay->get_activeSelf());
    EXPECT_FALSE(Active(cell->PriceText));

    cell->ShowItems(3, {"boost.1"});
    auto promotion = std::make_shared<App::Promotion>();
    promotion->Id = "promo";
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        cell->ShowPromotion(promotion);
        EXPECT_EQ(MessagesWith(log, "names no shop entry").size(), 1u);
    }
    EXPECT_TRUE(cell->get_BuyEnabled()) << "the earlier content stays";
    EXPECT_EQ(Str(cell->AmountText), "3");
}
} // namespace
} // namespace Game::test

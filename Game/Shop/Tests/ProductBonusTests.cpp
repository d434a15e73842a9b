// The bonus totals of owned products (content 48): lines in registry order, the
// plain-number kind, cancelled sums hidden, negative sums shown, the last shown
// line without its separator, the empty state, and a rebuild on a purchase.
// The offers' contents list (content 22): rows the opener fills, stacked from the
// top and given back at each close, the notice flag, and the back key's two paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Shop/OfferContentsMenu.h"
#include "Game/Shop/ProductBonusMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

TEST(ProductBonusLines, ShownInRegistryOrderWithTheirValueFormAndCount)
{
    OrderedDict<int32_t, BonusAggregate::KindTotal> totals;
    totals.Set(7, {2, 0.15f});
    totals.Set(43, {1, 250.0f});
    totals.Set(5, {2, 0.0f});     // cancelled out: hidden
    totals.Set(9, {1, -0.05f});   // negative: shown with its sign
    const std::vector<ProductBonusMenu::Line> lines = ProductBonusMenu::CollectLines({43, 5, 7, 9, 11}, totals);
    ASSERT_EQ(lines.size(), 3u);
    const std::pair<int32_t, const char*> want[] = {{43, "250"}, {7, "+15%"}, {9, "-5%"}};
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ(lines[i].Kind, want[i].first) << i;
        EXPECT_EQ(lines[i].Value, want[i].second) << i;
    }
    EXPECT_EQ(lines[1].Count, 2);
    EXPECT_TRUE(ProductBonusMenu::CollectLines({43, 7}, {}).empty());
}

struct ProductBonusWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // Two bonus kinds; p3 takes back what p1 gives.
        ServiceRegistry::SetObject(GameService::Products,
                                   std::make_shared<Products>(TextTable::FromText("p1\tp2\tp3\tp4\n50\t80\t10\t20\nDamage\tHealth\tDamage\tHealth\n0.1\t0.1\t-0.1\t0.05\n", "products")));
        model->player = std::make_shared<Player>();
        model->player->purchases.set_Owner(model->player.get());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    }
    void TearDown() override
    {
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    static Ref<OrvanEngine::UI::Text> TextUnder(const Ref<GameObject>& parent, const char* name)
    {
        auto go = OrvanEngine::New<GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(parent->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    Ref<ProductBonusMenu> Menu()
    {
        auto root = OrvanEngine::New<GameObject>("Content48");
        root->AddComponent<OrvanEngine::RectTransform>();
        Ref<ProductBonusMenu> menu = root->AddComponent<ProductBonusMenu>();
        auto list = OrvanEngine::New<GameObject>("List");
        menu->ListParent = list->AddComponent<OrvanEngine::RectTransform>();
        menu->ListParent->SetParent(root->get_transform(), false);
        auto line = OrvanEngine::New<GameObject>("Line");
        line->AddComponent<OrvanEngine::RectTransform>()->SetParent(menu->ListParent, false);
        Ref<ProductBonusCell> cell = line->AddComponent<ProductBonusCell>();
        cell->NameText = TextUnder(line, "Name");
        cell->ValueText = TextUnder(line, "Value");
        cell->CountText = TextUnder(line, "Count");
        cell->Separator = OrvanEngine::New<GameObject>("Separator");
        cell->Separator->AddComponent<OrvanEngine::RectTransform>()->SetParent(line->get_transform(), false);
        menu->Template = cell;
        menu->EmptyMarker = OrvanEngine::New<GameObject>("Empty");
        menu->EmptyMarker->AddComponent<OrvanEngine::RectTransform>()->SetParent(root->get_transform(), false);
        menu->Description = TextUnder(root, "Description");
        menu->BuildCells();
        return menu;
    }
};

TEST_F(ProductBonusWorld, LinesFollowTheOwnedProductsAndAPurchaseRebuildsAnOpenList)
{
    Ref<ProductBonusMenu> menu = Menu();
    ASSERT_EQ(menu->get_Cells().size(), 2u);
    EXPECT_FALSE(menu->Template->get_gameObject()->get_activeSelf());
    EXPECT_EQ(menu->get_Cells()[1]->get_gameObject()->get_name()->ToUTF8(), "Line_1");

    // Nothing owned: every line hidden, the empty state shown.
    menu->OnOpened(nullptr);
    for (const auto& cell : menu->get_Cells())
        EXPECT_FALSE(cell->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(menu->EmptyMarker->get_activeSelf());

    // p1 and p2, then p4 while the list is open (event 95 rebuilds it).
    ProductOps::Grant(model->player.get(), "p1");
    ProductOps::Grant(model->player.get(), "p2");
    menu->Rebuild();
    ProductOps::Grant(model->player.get(), "p4");
    const auto& cells = menu->get_Cells();
    EXPECT_FALSE(menu->EmptyMarker->get_activeSelf());
    EXPECT_EQ(cells[0]->ValueText->get_text()->ToUTF8(), "+10%");
    EXPECT_EQ(cells[1]->ValueText->get_text()->ToUTF8(), "+15%");
    EXPECT_EQ(cells[1]->CountText->get_text()->ToUTF8(), "x2");
    EXPECT_TRUE(cells[0]->Separator->get_activeSelf());
    EXPECT_FALSE(cells[1]->Separator->get_activeSelf()) << "the last shown line has no separator";

    // p3 cancels p1 to exactly 0: that line goes, and the remaining one is the last.
    ProductOps::Grant(model->player.get(), "p3");
    EXPECT_FALSE(cells[0]->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(cells[1]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(cells[1]->Separator->get_activeSelf());

    // Closed: a purchase no longer reaches it.
    menu->OnClosed();
    cells[1]->ValueText->set_text(OrvanEngine::String::New("kept"));
    ServiceRegistry::get_Events()->RaiseAugmentAdded(model->player.get(), "p2");
    EXPECT_EQ(cells[1]->ValueText->get_text()->ToUTF8(), "kept");
}

TEST_F(ProductBonusWorld, DuringAModeRunTheDescriptionSaysTheRunText)
{
    Ref<ProductBonusMenu> menu = Menu();
    menu->OnOpened(nullptr);
    const std::string normal = menu->Description->get_text()->ToUTF8();
    model->player->modeState.runs.Set("r1", std::make_shared<ModeRunRecord>());
    model->player->modeState.SetActiveRun(std::string("r1"));
    menu->Rebuild();
    EXPECT_NE(menu->Description->get_text()->ToUTF8(), normal);
}

class ContentsRowFactory final : public IPoolFactory<Ref<GameObject>>
{
public:
    int32_t made = 0;
    Ref<GameObject> Create() override
    {
        ++made;
        auto go = OrvanEngine::New<GameObject>("Row");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<EventRowView> row = go->AddComponent<EventRowView>();
        row->NameText = ProductBonusWorld::TextUnder(go, "Name");
        row->ValueText = ProductBonusWorld::TextUnder(go, "Value");
        go->SetActive(false);
        return go;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<GameObject>& item) override { item->SetActive(false); }
    void Destroy(const Ref<GameObject>&) override {}
};

struct OfferContentsWorld : ProductBonusWorld
{
    std::shared_ptr<ContentsRowFactory> factory = std::make_shared<ContentsRowFactory>();
    std::shared_ptr<Ui::CellPool> pool;
    Ref<OfferContentsMenu> menu;
    void SetUp() override
    {
        ProductBonusWorld::SetUp();
        pool = std::make_shared<Ui::CellPool>(factory, 1, PoolGrowth::AddOne, false);
        Ui::ServiceRegistry::SetShared(Ui::UiService::OfferSectionPool, pool);
        auto root = OrvanEngine::New<GameObject>("Content22");
        root->AddComponent<OrvanEngine::RectTransform>();
        menu = root->AddComponent<OfferContentsMenu>();
        auto list = OrvanEngine::New<GameObject>("List");
        menu->ListRoot = list->AddComponent<OrvanEngine::RectTransform>();
        menu->ListRoot->SetParent(root->get_transform(), false);
    }
    void TearDown() override
    {
        menu = nullptr;
        Ui::ServiceRegistry::SetShared(Ui::UiService::OfferSectionPool, nullptr);
        ProductBonusWorld::TearDown();
    }
    Ref<OfferContentsMenu::InputParameters> Rows(std::vector<std::string> names)
    {
        auto p = OrvanEngine::New<OfferContentsMenu::InputParameters>();
        p->Fill = [names](OfferContentsMenu& contents) {
            for (const std::string& name : names)
                if (const Ref<EventRowView> row = contents.AddRow())
                    row->NameText->set_text(OrvanEngine::String::New(name));
        };
        return p;
    }
};

TEST_F(OfferContentsWorld, RowsStackFromTheTopAndGoBackToThePoolAtEveryClose)
{
    menu->OnOpened(Rows({"a", "b", "c"}));
    ASSERT_EQ(menu->get_Rows().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const Ref<EventRowView>& row = menu->get_Rows()[i];
        EXPECT_TRUE(row->get_gameObject()->get_activeSelf()) << i;
        EXPECT_EQ(row->get_transform()->get_parent().Get(), static_cast<OrvanEngine::Transform*>(menu->ListRoot.Get())) << i;
        const auto rect = SoftCast<OrvanEngine::RectTransform>(row->get_transform());
        EXPECT_EQ(rect->get_anchoredPosition().y, -OfferContentsMenu::kRowHeight * static_cast<float>(i)) << i;
    }
    EXPECT_EQ(menu->get_Rows()[2]->NameText->get_text()->ToUTF8(), "c");
    EXPECT_EQ(menu->ListRoot->get_sizeDelta().y, 3 * OfferContentsMenu::kRowHeight) << "the list is as tall as its rows";
    EXPECT_TRUE(model->player->offersNoticeSeen);
    // Reopened and closed many times, with fewer rows and none: the pool keeps its first size.
    for (int32_t n = 0; n < 100; ++n)
    {
        menu->OnClosed();
        menu->OnOpened(n % 2 ? Rows({"d"}) : Rows({"e", "f", "g"}));
    }
    EXPECT_EQ(factory->made, 3);
    EXPECT_EQ(menu->get_Rows().size(), 1u) << "a reopening shows only what its opener fills";
    menu->OnOpened(nullptr);
    EXPECT_TRUE(menu->get_Rows().empty());
    EXPECT_EQ(pool->CountFree(), 3);
    EXPECT_THROW(menu->OnOpened(OrvanEngine::New<OrvanEngine::ScriptObject>()), std::exception) << "another content's parameters";
}

TEST_F(OfferContentsWorld, TheBackKeyRunsTheOpenersCallbackOrFallsThroughWithoutOne)
{
    menu->OnOpened(nullptr);
    EXPECT_FALSE(menu->OnBackPressed()) << "no parameters: the framework handles it";
    auto p = Rows({});
    menu->OnOpened(p);
    EXPECT_FALSE(menu->OnBackPressed()) << "no back callback";
    int32_t backs = 0, seconds = 0;
    p->OnBack = [&] { ++backs; };
    p->OnSecond = [&] { ++seconds; };
    EXPECT_TRUE(menu->OnBackPressed());
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(seconds, 0) << "the second callback is not this content's";
    // Without a pool no row is made, and that is said once a row is asked for.
    Ui::ServiceRegistry::SetShared(Ui::UiService::OfferSectionPool, nullptr);
    EXPECT_FALSE(menu->AddRow());
    const OfferContentsMenu::FrameSettings frame = OfferContentsMenu::GetFrameSettings();
    EXPECT_EQ(frame.TitleKey, OfferContentsMenu::kTitleKey);
    ASSERT_TRUE(frame.PreferredSize);
    EXPECT_EQ(frame.PreferredSize->x, 100.0f);
}
} // namespace
} // namespace Game::test

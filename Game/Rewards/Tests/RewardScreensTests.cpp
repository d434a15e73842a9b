// The reward screens: the cell's choice of the line that stands for a reward,
// the floors' reward table, and the ceremony window (26) with its presenter:
// what it shows, that a reward is the player's before the window shows it, and
// that however the window closes it grants what it was to grant once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/ClaimAllStrategy.h"
#include "Game/Rewards/FloorRewardRules.h"
#include "Game/Rewards/FloorRewards.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardIconList.h"
#include "Game/Rewards/RewardScriptClasses.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Texture.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

std::shared_ptr<Reward> RewardScreenCoins(double coins)
{
    auto r = std::make_shared<Reward>();
    r->kind1Shares = {coins};
    return r;
}

// Saves kept in memory.
struct RewardScreenSaves final : ISaveFiles
{
    std::vector<std::string> written;
    bool Write(const std::string& text, const std::string&, bool) override
    {
        written.push_back(text);
        return true;
    }
    bool Exists(const std::string&) override { return !written.empty(); }
    bool Flush(const std::string&) override { return true; }
    bool KeepAsBackup(const std::string&, const std::string&) override { return true; }
    bool Replace(const std::string&, const std::string&) override { return true; }
    bool Delete(const std::string&) override { return true; }
    bool FlushFolder() override { return true; }
    void DeleteStaleTemporaries() override {}
};

Ref<OrvanEngine::RectTransform> RewardScreenChild(const Ref<OrvanEngine::Transform>& parent, const std::string& name)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent, false);
    return rect;
}

Ref<OrvanEngine::UI::Text> RewardScreenLabel(const Ref<OrvanEngine::Transform>& parent, const std::string& name)
{
    Ref<OrvanEngine::UI::Text> text = RewardScreenChild(parent, name)->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
    text->AssignDefaultFont();
    return text;
}

// The window as its prefab lays it out, made in code: the parts the routines reach.
Ref<CeremonyMenu> BuildCeremonyWindow(int32_t cells)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window26");
    Ref<OrvanEngine::RectTransform> root = go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    go->AddComponent<OrvanEngine::CanvasGroup>();
    const Ref<OrvanEngine::Transform> top(root.Get());
    Ref<OrvanEngine::RectTransform> dim = RewardScreenChild(top, "Dim");
    Ref<OrvanEngine::UI::Image> dimImage = dim->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    dimImage->set_color(OrvanEngine::Color(0, 0, 0, 0));
    Ref<MenuImageFader> fader = dim->get_gameObject()->AddComponent<MenuImageFader>();
    fader->Graphic = dimImage;
    Ref<OrvanEngine::RectTransform> title = RewardScreenChild(top, "Title");
    Ref<OrvanEngine::UI::Text> titleText = RewardScreenLabel(Ref<OrvanEngine::Transform>(title.Get()), "Label");
    Ref<OrvanEngine::RectTransform> texts = RewardScreenChild(top, "Texts");
    for (int32_t i = 0; i < 8; ++i)
        RewardScreenLabel(Ref<OrvanEngine::Transform>(texts.Get()), "Line" + std::to_string(i));
    Ref<OrvanEngine::UI::Text> remaining = RewardScreenLabel(top, "Remaining");
    Ref<OrvanEngine::RectTransform> container = RewardScreenChild(top, "Presenters");
    Ref<OrvanEngine::RectTransform> presenterRect = RewardScreenChild(Ref<OrvanEngine::Transform>(container.Get()), "Presenter");
    Ref<OrvanEngine::RectTransform> row = RewardScreenChild(Ref<OrvanEngine::Transform>(presenterRect.Get()), "Cells");
    for (int32_t i = 0; i < cells; ++i)
    {
        Ref<OrvanEngine::RectTransform> c = RewardScreenChild(Ref<OrvanEngine::Transform>(row.Get()), "Cell" + std::to_string(i));
        Ref<OrvanEngine::UI::Image> icon = RewardScreenChild(Ref<OrvanEngine::Transform>(c.Get()), "Icon")->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        Ref<OrvanEngine::UI::Text> amount = RewardScreenLabel(Ref<OrvanEngine::Transform>(c.Get()), "Amount");
        Ref<OrvanEngine::CanvasGroup> group = c->get_gameObject()->AddComponent<OrvanEngine::CanvasGroup>();
        Ref<RewardCell> cell = c->get_gameObject()->AddComponent<RewardCell>();
        cell->IconImage = icon;
        cell->AmountLabel = amount;
        cell->Group = group;
    }
    Ref<OrvanEngine::RectTransform> chest = RewardScreenChild(Ref<OrvanEngine::Transform>(presenterRect.Get()), "Chest");
    Ref<CeremonyPresenter> presenter = presenterRect->get_gameObject()->AddComponent<CeremonyPresenter>();
    presenter->CellRow = row;
    presenter->Chest = chest->get_gameObject();
    go->SetActive(false);
    Ref<CeremonyMenu> window = go->AddComponent<CeremonyMenu>();
    window->Backdrop = fader;
    window->TitlePart = title;
    window->TitleText = titleText;
    window->TextList = texts;
    window->RemainingLabel = remaining;
    window->PresenterContainer = container;
    window->Presenter = presenter;
    go->SetActive(true);
    return window;
}

std::string RewardScreenText(const Ref<OrvanEngine::UI::Text>& t) { return t ? OrvanEngine::ToUTF8(t->get_text()) : std::string("(none)"); }

struct CeremonyWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<RewardScreenSaves> saves = std::make_shared<RewardScreenSaves>();
    std::shared_ptr<ISaveFiles> keptSaves;
    std::shared_ptr<UiEventHub> hub = std::make_shared<UiEventHub>();
    Ref<MenuManager> manager;
    Ref<CeremonyMenu> window;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        model->player = std::make_shared<Player>();
        auto hero = std::make_shared<Character>();
        hero->Owner = model->player.get();
        model->player->characters.push_back(hero);
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;
        Ui::ServiceRegistry::set_Events(hub);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        window = BuildCeremonyWindow(3);
        manager->AddMenu(window);
        TestDevice::UnscaledDeltaTime() = 0.025f;
    }
    void TearDown() override
    {
        FloorRewardTable::SetCurrent(nullptr);
        CeremonyMenu::Hud() = nullptr;
        Ui::ServiceRegistry::set_Events(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        manager = nullptr;
        window = nullptr;
        ISaveFiles::Current() = keptSaves;
        ServiceRegistry::ClearServices();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }

    Player& player() { return *model->player; }
    double Coins() { return player().GetCurrency(CurrencyKind::Coins); }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
    void Open(CeremonyInputParameters parameters)
    {
        Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
        box->value = std::move(parameters);
        manager->OpenMenu(CeremonyMenu::kMenuId, 0, box);
        for (int32_t i = 0; i < 400 && manager->get_IsBusy(); ++i)
            Frame();
    }
};
} // namespace

// ---- the cell's line -------------------------------------------------------------

TEST(RewardCellData, TheFirstRuleThatAppliesPicksTheOneLineShown)
{
    const auto coin = RewardIcons::CurrencyIcon(1), gem = RewardIcons::CurrencyIcon(2), key = RewardIcons::CurrencyIcon(4), soul = RewardIcons::CurrencyIcon(6);
    const RewardSpriteRef none;
    struct Case
    {
        const char* what;
        std::function<void(Reward&)> fill;
        RewardSpriteRef icon;
        std::string amount;
    };
    const std::vector<Case> cases = {
        {"gems and coins: the gems", [](Reward& r) { r.kind2Shares = {3, 4}; r.kind1Shares = {100}; }, gem, "+7"},
        {"coins summed", [](Reward& r) { r.kind1Shares = {5, 7}; }, coin, "+12"},
        {"an amount of 1 still shows", [](Reward& r) { r.kind1Shares = {1}; }, coin, "+1"},
        {"keys", [](Reward& r) { r.kind4Shares = {2}; }, key, "+2"},
        {"a runestone wins over currencies", [](Reward& r) { r.runestoneIds = {"r"}; r.kind1Shares = {9}; }, {RewardIcons::kSheet, RewardIcons::kRunestone}, ""},
        {"character value 0 wins over souls", [](Reward& r) { r.characterValue0 = 3; r.kind6Shares = {8}; }, {RewardIcons::kSheet, RewardIcons::kCharacterValue0}, "+3"},
        {"souls", [](Reward& r) { r.kind6Shares = {8}; }, soul, "+8"},
        {"a count of 1 shows no number", [](Reward& r) { r.characterValue1 = 1; }, {RewardIcons::kSheet, RewardIcons::kCharacterValue1}, ""},
        {"value 4 before value 3", [](Reward& r) { r.characterValue4 = 2; r.characterValue3 = 5; }, {RewardIcons::kSheet, RewardIcons::kCharacterValue4}, "+2"},
        {"nested rewards", [](Reward& r) { r.extraRewards = 4; }, {RewardIcons::kSheet, RewardIcons::kNested}, "+4"},
        {"medals only: nothing", [](Reward& r) { r.kind5Shares = {50}; }, none, ""},
        {"nothing at all", [](Reward&) {}, none, ""},
    };
    const Ref<OrvanEngine::ScriptObject> context = OrvanEngine::New<CeremonyInput>();
    for (const Case& c : cases)
    {
        Reward r;
        c.fill(r);
        const ItemCellData data = RewardCell::BuildData(r, false, context);
        EXPECT_EQ(data.Icon, c.icon) << c.what;
        EXPECT_EQ(data.AmountText, c.amount) << c.what;
        EXPECT_EQ(data.Context == context, !c.icon.IsEmpty()) << c.what << ": the context goes only with a line";
        EXPECT_EQ(data.ProgressTo, -1) << c.what;
    }
}

// ---- the icons that fly --------------------------------------------------------

TEST(RewardIconLists, EachShareStepAndValueFliesAsItsOwnIconInOrder)
{
    const auto keptAmount = RewardIconList::LevelStepAmount();
    const auto keptPick = RewardIconList::PickSprite();
    RewardIconList::LevelStepAmount() = [] { return 30.0; };
    std::vector<int32_t> picks = {2, 0, 1, 1, 2, 0};
    size_t next = 0;
    RewardIconList::PickSprite() = [&] { return picks[next++ % picks.size()]; };
    Reward r;
    r.kind1Shares = {5, 7};
    r.kind2Shares = {3};
    r.kind4Shares = {2};
    r.kind3Grants = 2;
    r.characterValue3 = 4;
    r.characterValue0 = 1;
    r.kind5Shares = {9};
    r.kind6Shares = {9};
    r.runestoneIds = {"a"};
    RewardIconList list;
    const std::vector<RewardIcon> icons = list.Build(r);
    struct Want
    {
        double amount;
        int32_t element;
        bool currency;
        int32_t kind;
    };
    const std::vector<Want> want = {{5, 0, true, 1},  {7, 0, true, 1},  {3, 2, true, 2},  {2, 3, true, 4},  {30, 1, true, 3},  {30, 1, true, 3},
                                    {30, 1, true, 3}, {30, 1, true, 3}, {30, 1, true, 3}, {30, 1, true, 3}, {1, 11, false, 1}, {4, 11, false, 1},
                                    {1, 12, false, 1}};
    ASSERT_EQ(icons.size(), want.size()) << "coins apart, not summed; medals and souls fly nothing";
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(icons[i].Amount, want[i].amount) << i;
        EXPECT_EQ(icons[i].HudElement, want[i].element) << i;
        EXPECT_EQ(icons[i].IsCurrency, want[i].currency) << i;
        EXPECT_EQ(icons[i].CurrencyKind, want[i].kind) << i;
    }
    EXPECT_EQ(icons[4].Sprite.sprite, "level3");
    EXPECT_EQ(icons[5].Sprite.sprite, "level");
    EXPECT_EQ(icons[10].Sprite.sprite, RewardIcons::kCharacterValue0) << "value 0 before value 3";
    EXPECT_TRUE(list.Build(Reward()).empty());
    RewardIconList::LevelStepAmount() = keptAmount;
    RewardIconList::PickSprite() = keptPick;
}

// ---- the floors' table -----------------------------------------------------------

using FloorRewardTableWorld = GameWorld;

TEST_F(FloorRewardTableWorld, TheRuleRefusesWhatAFloorCannotPayAndTheTableSkipsIt)
{
    struct Case
    {
        const char* id;
        const char* kind;
        const char* amount;
        int32_t cell;
    };
    for (const Case& c : std::vector<Case>{{"", "Coins", "5", 0},
                                           {"f", "Energy", "5", 1},
                                           {"f", "Medals", "5", 1},
                                           {"f", "Coins", "0", 2},
                                           {"f", "Coins", "-3", 2},
                                           {"f", "Coins", "nan", 2},
                                           {"f", "Coins", "inf", 2},
                                           {"f", "Coins", "1e12", 2},
                                           {"f", "Coins", "5x", 2},
                                           {"f", "Coins", "", 2}})
    {
        double value = 0;
        int32_t cell = -1;
        std::string reason;
        EXPECT_FALSE(FloorRewardRules::CheckRow(c.id, c.kind, c.amount, value, cell, reason)) << c.kind << " " << c.amount;
        EXPECT_EQ(cell, c.cell) << c.kind << " " << c.amount;
        EXPECT_FALSE(reason.empty());
    }
    OrvanEngine::scripttest::ScriptLogCapture log;
    const FloorRewardTable table =
        FloorRewardTable::FromTable(TextTable::FromText("# id\tkind\tamount\nfloor_1\tCoins\t250\nfloor_1\tEnergy\t9\nfloor_1\tGems\t5\nfloor_1\tCoins\t50\n"
                                                        "floor_2\tKeys\t1\n",
                                                        "FloorRewards"));
    ASSERT_EQ(table.get_Lines().size(), 4u);
    ASSERT_EQ(log.Count(), 1u) << "one error for the refused row";
    EXPECT_NE(log.Messages()[0].find("Energy"), std::string::npos);
    const std::shared_ptr<Reward> first = table.Build("floor_1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind1Shares, (std::vector<double>{250, 50}));
    EXPECT_EQ(first->kind2Shares, std::vector<double>{5});
    EXPECT_EQ(first->get_DisplayType(), FloorRewardFlow::kDisplayType);
    EXPECT_EQ(table.Build("floor_2")->kind4Shares, std::vector<double>{1});
    EXPECT_FALSE(table.Build("floor_9")) << "a floor without rows pays nothing";
}

// ---- the window ------------------------------------------------------------------

// A won floor: granted and saved first; then the window shows a cell per currency
// and waits for a tap; the tap ends it, and nothing is granted again.
TEST_F(CeremonyWorld, AWonFloorIsThePlayersBeforeItsCeremonyShowsItUntilATap)
{
    FloorRewardTable::SetCurrent(std::make_shared<FloorRewardTable>(
        FloorRewardTable::FromTable(TextTable::FromText("floor_1\tCoins\t250\nfloor_1\tGems\t5\n", "FloorRewards"))));
    const std::shared_ptr<Reward> shown = FloorRewardFlow::PayFloor("floor_1", 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Coins(), 250);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 5);
    EXPECT_TRUE(player().rewards.empty()) << "granted, not left pending";
    ASSERT_EQ(saves->written.size(), 1u) << "saved with the grant";
    EXPECT_EQ(manager->GetTopMenuId(), 0) << "the window opens after the grant";
    for (int32_t i = 0; i < 200 && manager->GetTopMenuId() != CeremonyMenu::kMenuId; ++i)
        Frame();
    ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    Frames(10);
    EXPECT_EQ(window->Presenter->get_ShownTexts(), (std::vector<std::string>{"+250", "+5"}));
    EXPECT_EQ(RewardScreenText(window->Presenter->GetCell(0)->AmountLabel), "+250");
    EXPECT_EQ(RewardScreenText(window->TitleText), "CEREMONY.FLOOR.TITLE") << "the key's text, upper-cased (the test world has no table)";
    EXPECT_FALSE(window->Presenter->GetCell(2)->get_gameObject()->get_activeSelf()) << "a cell without a part stays hidden";
    Frames(300);
    EXPECT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId) << "waits for a tap";
    window->OnTap();
    for (int32_t i = 0; i < 200 && (manager->GetTopMenuId() != 0 || manager->get_IsBusy()); ++i)
        Frame();
    EXPECT_EQ(manager->GetTopMenuId(), 0) << "the tap ends the ceremony";
    EXPECT_EQ(Coins(), 250) << "closing grants nothing again";
}

// A queue of three granted by the window: the remaining label counts down, and
// whether it runs to its end or is closed from outside early, every reward is
// granted exactly once and leaves the pending list.
TEST_F(CeremonyWorld, EveryWayTheWindowClosesGrantsEachQueuedRewardOnce)
{
    enum class Close
    {
        ToTheEnd,
        FromOutsideAfterTheFirst,
        AtOnceBeforeAnyGrant
    };
    for (Close how : {Close::ToTheEnd, Close::FromOutsideAfterTheFirst, Close::AtOnceBeforeAnyGrant})
    {
        player().SetCurrency(CurrencyKind::Coins, 0);
        player().rewards.clear();
        auto queue = std::make_shared<CeremonyRewardQueue>();
        for (double coins : {10.0, 20.0, 40.0})
        {
            std::shared_ptr<Reward> r = RewardScreenCoins(coins);
            player().rewards.push_back(r);
            queue->emplace_back(r, true);
        }
        CeremonyInputParameters p;
        p.Title = "Chests";
        p.RewardQueue = queue;
        p.GrantRewards = true;
        int32_t closedCalls = 0;
        p.OnClosed = [&closedCalls] { ++closedCalls; };
        Open(p);
        if (how == Close::AtOnceBeforeAnyGrant)
        {
            EXPECT_EQ(Coins(), 0);
            manager->CloseAllMenusAtOnce();
            Frames(5);
        }
        else
        {
            ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
            EXPECT_EQ(window->get_QueuedCount(), 2u);
            EXPECT_NE(RewardScreenText(window->RemainingLabel).find(" 2"), std::string::npos) << RewardScreenText(window->RemainingLabel);
            if (how == Close::FromOutsideAfterTheFirst)
            {
                Frames(80);
                EXPECT_EQ(Coins(), 10) << "the first was granted as the window moved past it";
                manager->CloseAllAndOpenMenu(5, 0, nullptr);
                Frames(40);
            }
            else
            {
                // Each reward is past its chest; the window moves on by itself.
                for (int32_t i = 0; i < 600 && (manager->GetTopMenuId() == CeremonyMenu::kMenuId || manager->get_IsBusy()); ++i)
                    Frame();
            }
        }
        EXPECT_NE(manager->GetTopMenuId(), CeremonyMenu::kMenuId) << static_cast<int>(how);
        EXPECT_EQ(Coins(), 70) << static_cast<int>(how);
        EXPECT_TRUE(player().rewards.empty()) << static_cast<int>(how);
        EXPECT_EQ(closedCalls, 1) << static_cast<int>(how);
        manager->CloseAllMenusAtOnce();
        Frames(3);
        EXPECT_EQ(Coins(), 70) << "nothing granted twice";
    }
}

// Nothing to show, or a reward of medals only: one error each, and the window still closes.
TEST_F(CeremonyWorld, AWindowWithNothingToShowSaysSoOnceAndCloses)
{
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        Open(CeremonyInputParameters());
        Frames(5);
        EXPECT_EQ(manager->GetTopMenuId(), 0);
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string(CeremonyMenu::kNoRewardError)), 1);
    }
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        auto medals = std::make_shared<Reward>();
        medals->kind5Shares = {30};
        player().rewards.push_back(medals);
        CeremonyInputParameters p;
        p.SingleReward = medals;
        p.SkipChest = true;
        p.GrantRewards = true;
        Open(p);
        for (int32_t i = 0; i < 400 && (manager->GetTopMenuId() != 0 || manager->get_IsBusy()); ++i)
            Frame();
        EXPECT_EQ(manager->GetTopMenuId(), 0) << "finished and closed";
        EXPECT_TRUE(player().rewards.empty()) << "granted: it leaves the pending list";
        EXPECT_EQ(Coins(), 0);
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& m) { return m.rfind(CeremonyPresenter::kNothingShownError, 0) == 0; }), 1);
    }
}
// Claim-all: every reward the filter takes is granted (newest first) before the
// list ceremony opens; the chests' filter leaves the plain shares pending; a busy
// manager or a claim on its way grants nothing.
TEST_F(CeremonyWorld, ClaimAllGrantsEveryClaimableRewardBeforeItsCeremonyShowsThem)
{
    const std::shared_ptr<Reward> plain = RewardScreenCoins(5), chestA = RewardScreenCoins(10), chestB = RewardScreenCoins(20);
    chestA->type = 6;
    chestB->type = 6;
    player().rewards = {chestA, plain, chestB};
    ASSERT_TRUE(PendingRewardClaims::Chests().Claim(player()));
    EXPECT_EQ(Coins(), 30) << "granted before the window opens";
    ASSERT_EQ(player().rewards.size(), 1u);
    EXPECT_EQ(player().rewards[0], plain);
    EXPECT_TRUE(PendingRewardClaims::Chests().get_IsRunning());
    for (int32_t i = 0; i < 200 && manager->GetTopMenuId() != CeremonyMenu::kMenuId; ++i)
        Frame();
    ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    const CeremonyInputParameters& shown = window->get_Parameters();
    ASSERT_TRUE(shown.RewardQueue);
    ASSERT_EQ(shown.RewardQueue->size(), 2u);
    EXPECT_EQ(shown.RewardQueue->at(0).first, chestB) << "newest first";
    EXPECT_FALSE(shown.RewardQueue->at(0).second) << "behind its chest";
    EXPECT_FALSE(shown.GrantRewards) << "the window grants nothing more";
    EXPECT_FALSE(PendingRewardClaims::Chests().Claim(player())) << "one claim at a time";
    manager->CloseAllMenusAtOnce();
    Frames(3);
    EXPECT_FALSE(PendingRewardClaims::Chests().get_IsRunning()) << "the close ends the claim";
    EXPECT_EQ(Coins(), 30) << "nothing granted twice";
    // A busy manager: nothing, not even the grant.
    Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    box->value.SingleReward = RewardScreenCoins(1);
    manager->OpenMenu(CeremonyMenu::kMenuId, 0, box);
    ASSERT_TRUE(manager->get_IsBusy()) << "in the window's intro";
    EXPECT_FALSE(PendingRewardClaims::All().Claim(player()));
    EXPECT_EQ(player().rewards.size(), 1u);
    for (int32_t i = 0; i < 200 && manager->get_IsBusy(); ++i)
        Frame();
    manager->CloseAllMenusAtOnce();
    Frames(3);
    // Nothing pending: a warning, no window.
    player().rewards.clear();
    EXPECT_FALSE(PendingRewardClaims::All().Claim(player()));
    EXPECT_FALSE(PendingRewardClaims::All().get_IsRunning());
}
} // namespace Game::test

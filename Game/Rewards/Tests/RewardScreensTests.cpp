// The reward screens: the cell's choice of the line that stands for a reward,
// the floors' reward table, and the ceremony window (26) with its presenter:
// what it shows, that a reward is the player's before the window shows it, and
// that however the window closes it grants what it was to grant once.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/PurchaseReports.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Base/GameRandom.h"
#include "Game/Rewards/CardOffers.h"
#include "Game/Gameplay/BossHunt/CardAugments.h"
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Player/CollectionCatalogue.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Base/Text.h"
#include "Game/Events/Goals.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Rewards/RewardCommands.h"
#include "Game/Rewards/CurrencyGrantMenu.h"
#include "Game/Rewards/CurrencyGrantContents.h"
#include "Game/Rewards/ClaimAllStrategy.h"
#include "Game/Rewards/FloorRewardRules.h"
#include "Game/Rewards/FloorRewards.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Rewards/HudBadge.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Tutorials/LessonMessages.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "ScriptApi/Random.h"
#include "Game/Rewards/RewardBurst.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Screens/Widgets/ItemCellFactory.h"
#include "Game/Rewards/RewardClaimPopup.h"
#include "Game/Rewards/RewardOpeningMenu.h"
#include "Game/Rewards/ShieldMenu.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Shop/FloorMilestones.h"
#include "Game/Tests/SpriteSheetStandIns.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Screens/Windows/WindowBuilder.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Rewards/RewardIconList.h"
#include "Game/Rewards/RewardLineList.h"
#include "Game/Rewards/RewardLooks.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Rewards/RewardScriptClasses.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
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

// The plainest reward the tests use: a single share of coins and the default type, so it stands
// behind no special chest and no filter that goes by type.
std::shared_ptr<Reward> RewardScreenCoins(double coins)
{
    auto r = std::make_shared<Reward>();
    r->kind1Shares = {coins};
    return r;
}

// Adds an object with a rect under the parent. The false keeps the child's local values instead of
// preserving its world position, so parts start at their parent's origin.
Ref<OrvanEngine::RectTransform> RewardScreenChild(const Ref<OrvanEngine::Transform>& parent, const std::string& name)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent, false);
    return rect;
}

// A label needs a font before its text can be laid out, so the default one is assigned here and
// callers only set the text.
Ref<OrvanEngine::UI::Text> RewardScreenLabel(const Ref<OrvanEngine::Transform>& parent, const std::string& name)
{
    Ref<OrvanEngine::UI::Text> text = RewardScreenChild(parent, name)->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
    text->AssignDefaultFont();
    return text;
}

// Reward cells as the keyed pool makes them: a cell with its amount label, its kind set.
struct PopupRewardCellFactory final : IKeyedObjectFactory<Ref<RewardCell>, int32_t>
{
    // Holds every cell this factory has made and is not shortened when one is recycled. Its size
    // therefore says how many cells the pool had to ask for, which the reuse tests compare.
    std::vector<Ref<RewardCell>> made;
    Ref<RewardCell> Create(const int32_t& kind) override
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("RewardCell" + std::to_string(made.size()));
        const Ref<OrvanEngine::Transform> root(go->AddComponent<OrvanEngine::RectTransform>().Get());
        // Cells are wired and handed to the pool while inactive. A test that finds one active
        // knows that the window showed it.
        go->SetActive(false);
        Ref<RewardCell> cell = go->AddComponent<RewardCell>();
        cell->AmountLabel = RewardScreenLabel(root, "Amount");
        // The back and the two pairs of marks are plain objects. The card tests read them to see
        // which cards lie face down and which were not chosen.
        cell->CardBack = RewardScreenChild(root, "Back")->get_gameObject();
        cell->SpecialMark1 = RewardScreenChild(root, "Special1")->get_gameObject();
        cell->SpecialMark2 = RewardScreenChild(root, "Special2")->get_gameObject();
        cell->NotChosenMark1 = RewardScreenChild(root, "NotChosen1")->get_gameObject();
        cell->NotChosenMark2 = RewardScreenChild(root, "NotChosen2")->get_gameObject();
        // The kind is the pool's key as well: a cell goes back under the kind it carries, so it
        // has to be set before the cell leaves the factory.
        cell->set_Kind(kind);
        made.push_back(cell);
        return cell;
    }
    void ReleaseResources() override {}
    // Recycling hides the cell, and that is what makes Shown below count just the cells in use.
    void Recycle(const Ref<RewardCell>& cell) override { cell->get_gameObject()->SetActive(false); }
    void Destroy(const Ref<RewardCell>&) override {}
    // Counts the cells of one kind that are active now. Recycled cells stay in the list but are
    // inactive, so they do not count.
    int32_t Shown(int32_t kind) const
    {
        return static_cast<int32_t>(std::count_if(made.begin(), made.end(), [kind](const Ref<RewardCell>& c) { return c->get_Kind() == kind && c->get_gameObject()->get_activeSelf(); }));
    }
};

// The window as its prefab lays it out, made in code: the parts the routines reach.
Ref<CeremonyMenu> BuildCeremonyWindow()
{
    // Builds the parts from the outside in and wires the menu component last. The presenter goes
    // onto its own child first, because the window needs a finished presenter to point at.
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window26");
    Ref<OrvanEngine::RectTransform> root = go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    go->AddComponent<OrvanEngine::CanvasGroup>();
    const Ref<OrvanEngine::Transform> top(root.Get());
    Ref<OrvanEngine::RectTransform> dim = RewardScreenChild(top, "Dim");
    Ref<OrvanEngine::UI::Image> dimImage = dim->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    // The dim starts fully transparent, leaving the fader to bring it in.
    dimImage->set_color(OrvanEngine::Color(0, 0, 0, 0));
    Ref<MenuImageFader> fader = dim->get_gameObject()->AddComponent<MenuImageFader>();
    fader->Graphic = dimImage;
    Ref<OrvanEngine::RectTransform> title = RewardScreenChild(top, "Title");
    Ref<OrvanEngine::UI::Text> titleText = RewardScreenLabel(Ref<OrvanEngine::Transform>(title.Get()), "Label");
    Ref<OrvanEngine::RectTransform> texts = RewardScreenChild(top, "Texts");
    // Eight lines, the number that the intro test looks up by index 0 to 7.
    for (int32_t i = 0; i < 8; ++i)
        RewardScreenLabel(Ref<OrvanEngine::Transform>(texts.Get()), "Line" + std::to_string(i));
    Ref<OrvanEngine::UI::Text> remaining = RewardScreenLabel(top, "Remaining");
    Ref<OrvanEngine::RectTransform> notice = RewardScreenChild(top, "Notice");
    Ref<OrvanEngine::UI::Text> noticeText = RewardScreenLabel(Ref<OrvanEngine::Transform>(notice.Get()), "Text");
    // The notice starts hidden, so a showing with a notice count of 0 passes only if the window
    // leaves it that way.
    notice->get_gameObject()->SetActive(false);
    Ref<OrvanEngine::RectTransform> container = RewardScreenChild(top, "Presenters");
    Ref<OrvanEngine::RectTransform> presenterRect = RewardScreenChild(Ref<OrvanEngine::Transform>(container.Get()), "Presenter");
    Ref<OrvanEngine::RectTransform> chest = RewardScreenChild(Ref<OrvanEngine::Transform>(presenterRect.Get()), "Chest");
    Ref<CeremonyPresenter> presenter = presenterRect->get_gameObject()->AddComponent<CeremonyPresenter>();
    const Ref<OrvanEngine::Transform> slots(presenterRect.Get());
    presenter->LeftSlot = RewardScreenChild(slots, "LeftSlot");
    presenter->CenterSlot = RewardScreenChild(slots, "CenterSlot");
    presenter->RightSlot = RewardScreenChild(slots, "RightSlot");
    presenter->Chest = chest->get_gameObject();
    // The chest's pictures as the prefab authors them: centred, their sizes and places their own.
    Ref<OrvanEngine::UI::Image>* pictures[4] = {&presenter->ChestImage, &presenter->ChestImageAlt, &presenter->LidImage, &presenter->OverlayImage};
    // The three arrays below run parallel to the picture pointers, one index for one image. Sizes
    // and places differ on purpose (the lid is 320 by 110 at height 150), so a scaled or moved
    // image can be told from an untouched one.
    const char* names[4] = {"Picture", "Alt", "Lid", "Overlay"};
    const OrvanEngine::Vector2 sizes[4] = {{280, 280}, {280, 280}, {320, 110}, {200, 200}};
    const OrvanEngine::Vector2 places[4] = {{0, 0}, {0, 0}, {0, 150}, {0, -40}};
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<OrvanEngine::RectTransform> rect = RewardScreenChild(Ref<OrvanEngine::Transform>(chest.Get()), names[i]);
        rect->set_sizeDelta(sizes[i]);
        rect->set_anchoredPosition(places[i]);
        *pictures[i] = rect->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    }
    presenter->ContinueButton = RewardScreenChild(slots, "Continue")->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
    presenter->PriceRow = RewardScreenChild(slots, "Prices");
    // One price button for each card place. The tests take the child index as the place, so the
    // order of creation matters.
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<OrvanEngine::RectTransform> price = RewardScreenChild(Ref<OrvanEngine::Transform>(presenter->PriceRow.Get()), "Price" + std::to_string(i));
        price->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
        RewardScreenLabel(Ref<OrvanEngine::Transform>(price.Get()), "Label");
    }
    Ref<OrvanEngine::RectTransform> takeAll = RewardScreenChild(slots, "TakeAll");
    takeAll->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    presenter->TakeAllButton = takeAll->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
    presenter->TakeAllIcon = RewardScreenChild(Ref<OrvanEngine::Transform>(takeAll.Get()), "Icon")->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    presenter->TakeAllLabel = RewardScreenLabel(Ref<OrvanEngine::Transform>(takeAll.Get()), "Label");
    // The take-all starts hidden, since it may appear only after the free pick.
    takeAll->get_gameObject()->SetActive(false);
    // Switched off before the menu component is added and on again once its fields are filled, so
    // the window does not become active half wired.
    go->SetActive(false);
    Ref<CeremonyMenu> window = go->AddComponent<CeremonyMenu>();
    window->Backdrop = fader;
    window->TitlePart = title;
    window->TitleText = titleText;
    window->TextList = texts;
    window->RemainingLabel = remaining;
    window->NoticePart = notice->get_gameObject();
    window->NoticeText = noticeText;
    window->PresenterContainer = container;
    window->Presenter = presenter;
    go->SetActive(true);
    return window;
}

// Reads a label for comparison. A missing label yields "(none)", which makes a failed expectation
// readable and avoids a null access.
std::string RewardScreenText(const Ref<OrvanEngine::UI::Text>& t) { return t ? OrvanEngine::ToUTF8(t->get_text()) : std::string("(none)"); }

// The base of the window tests: a player with one hero, a counted save, a UI hub, a menu manager
// with window 26 added, and a pool over the cell factory. What it replaces in shared state is put
// back or cleared in TearDown, and the derived fixtures call this SetUp first and this TearDown
// last.
struct CeremonyWorld : GameWorld
{
    using CellPool = KeyedObjectPool<Ref<RewardCell>, int32_t>;
    std::shared_ptr<PopupRewardCellFactory> factory = std::make_shared<PopupRewardCellFactory>();
    // Declared beside its factory so that a test can compare free with created cells, and so see
    // whether a window gave back what it took.
    std::shared_ptr<CellPool> pool;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>(CountedSaveFiles::Existing::Written);
    // The save files current before the test, restored in TearDown.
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
        // Each currency is written as 0, so a balance read later is the sum of what the test
        // granted.
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        // Read before the next line replaces it, or the fixture would keep its own counter as the
        // thing to restore.
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;
        Ui::ServiceRegistry::set_Events(hub);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        pool = std::make_shared<CellPool>(factory, 1, nullptr, PoolGrowth::AddOne, false);
        Ui::ServiceRegistry::SetShared(Ui::UiService::RewardCellPool, pool);
        window = BuildCeremonyWindow();
        manager->AddMenu(window);
        // A frame is 0.025 s in these tests, so 40 frames are one second. Waits written as frame
        // counts follow from that: Frames(300) is 7.5 s.
        TestDevice::UnscaledDeltaTime() = 0.025f;
    }
    void TearDown() override
    {
        // The reward table and the HUD are static, so a test that sets them would leak them into
        // the next one without these two lines.
        FloorRewardTable::SetCurrent(nullptr);
        CeremonyMenu::Hud() = nullptr;
        Ui::ServiceRegistry::SetShared(Ui::UiService::RewardCellPool, nullptr);
        pool = nullptr;
        Ui::ServiceRegistry::set_Events(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        manager = nullptr;
        window = nullptr;
        ISaveFiles::Current() = keptSaves;
        // Services are cleared after the window and manager references are dropped, and the config
        // after the services.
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
    // Boxes the parameters into the script object the menu takes, then steps frames until the
    // manager is no longer busy, at most 400 (10 s). On return the opening is over and the manager
    // accepts the next request. Tests that need the moment inside the opening call OpenMenu
    // themselves.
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
    // The expected icons are fetched through the same lookup the cell uses, so the cases check
    // which currency is chosen and not how its sprite is named.
    const auto coin = RewardIcons::CurrencyIcon(1), gem = RewardIcons::CurrencyIcon(2), key = RewardIcons::CurrencyIcon(4), soul = RewardIcons::CurrencyIcon(6);
    const RewardSpriteRef none;
    struct Case
    {
        const char* what;
        // Each case fills a fresh reward through a function, so it can set just the fields whose
        // order of precedence it is about.
        std::function<void(Reward&)> fill;
        RewardSpriteRef icon;
        std::string amount;
    };
    // Read as an order of precedence. A runestone beats coins, character value 0 beats souls, gems
    // beat coins, value 4 beats value 3. Shares of the winning kind are summed (3 + 4 gems give
    // +7) and the losing kinds are left out of the text. Currencies write even a 1, while a
    // character value of 1 shows its icon without a number.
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
    // Any script object will do as the context. It is compared by identity to see whether the data
    // carries it.
    const Ref<OrvanEngine::ScriptObject> context = OrvanEngine::New<CeremonyInput>();
    for (const Case& c : cases)
    {
        Reward r;
        c.fill(r);
        const ItemCellData data = RewardCell::BuildData(r, false, context);
        EXPECT_EQ(data.Icon, c.icon) << c.what;
        EXPECT_EQ(data.AmountText, c.amount) << c.what;
        // With an empty icon there is no line, and then the context must be missing too: both
        // sides of the comparison turn false together.
        EXPECT_EQ(data.Context == context, !c.icon.IsEmpty()) << c.what << ": the context goes only with a line";
        // -1 stands for no progress bar, which is what a plain reward has to give.
        EXPECT_EQ(data.ProgressTo, -1) << c.what;
    }
}

// ---- the icons that fly --------------------------------------------------------

TEST(RewardIconLists, EachShareStepAndValueFliesAsItsOwnIconInOrder)
{
    // The step amount and the sprite pick are replaceable functions. Both are kept here, swapped
    // for fixed answers and put back at the end of the test.
    const auto keptAmount = RewardIconList::LevelStepAmount();
    const auto keptPick = RewardIconList::PickSprite();
    RewardIconList::LevelStepAmount() = [] { return 30.0; };
    // The picks are handed out in turn and start over after the last. They begin with 2 and then
    // 0, so the first level icon must use sprite level3 and the second the plain level.
    std::vector<int32_t> picks = {2, 0, 1, 1, 2, 0};
    size_t next = 0;
    RewardIconList::PickSprite() = [&] { return picks[next++ % picks.size()]; };
    Reward r;
    r.kind1Shares = {5, 7};
    r.kind2Shares = {3};
    r.kind4Shares = {2};
    // Two grants of kind 3 fly as six icons, three for each grant, and every one of the six
    // carries the step amount of 30 set above.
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
    // Thirteen icons: two coin shares, one gem, one key, six level steps, character value 0,
    // character value 3 and the runestone. The order is fixed, since the checks below compare by
    // position.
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
    // Icons 0 to 3 are the currency shares, so 4 is the first level step and 10 the first
    // character value.
    EXPECT_EQ(icons[4].Sprite.sprite, "level3");
    EXPECT_EQ(icons[5].Sprite.sprite, "level");
    EXPECT_EQ(icons[10].Sprite.sprite, RewardIcons::kCharacterValue0) << "value 0 before value 3";
    EXPECT_TRUE(list.Build(Reward()).empty());
    RewardIconList::LevelStepAmount() = keptAmount;
    RewardIconList::PickSprite() = keptPick;
}

// ---- the floors' table -----------------------------------------------------------

using FloorRewardTableWorld = GameWorld;

// Two layers of one rule. CheckRow names the column at fault for a single row, and FromTable
// applies the same refusal to a whole table, dropping the bad row and keeping its neighbours.
TEST_F(FloorRewardTableWorld, TheRuleRefusesWhatAFloorCannotPayAndTheTableSkipsIt)
{
    struct Case
    {
        const char* id;
        const char* kind;
        const char* amount;
        // The index of the refused column: 0 the id, 1 the kind, 2 the amount.
        int32_t cell;
    };
    // The amounts cover what a text number can get wrong: zero, below zero, not finite, far too
    // large, trailing letters and empty. Energy and Medals are refused as kinds although their
    // amount of 5 would pass.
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
        // Starts at -1, which is no column, so a check that refused a row without naming its
        // column would fail here.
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
    // Five rows go in and the Energy row is dropped. The heading line that starts with # is
    // neither a row nor an error.
    ASSERT_EQ(table.get_Lines().size(), 4u);
    ASSERT_EQ(log.Count(), 1u) << "one error for the refused row";
    EXPECT_NE(log.Messages()[0].find("Energy"), std::string::npos);
    const std::shared_ptr<Reward> first = table.Build("floor_1");
    ASSERT_TRUE(first);
    // Two coin rows of one floor stay two shares in table order (250, then 50), even with a gem
    // row between them.
    EXPECT_EQ(first->kind1Shares, (std::vector<double>{250, 50}));
    EXPECT_EQ(first->kind2Shares, std::vector<double>{5});
    EXPECT_EQ(first->get_DisplayType(), FloorRewardFlow::kDisplayType);
    EXPECT_EQ(table.Build("floor_2")->kind4Shares, std::vector<double>{1});
    EXPECT_FALSE(table.Build("floor_9")) << "a floor without rows pays nothing";
}

// ---- the window ------------------------------------------------------------------

// A won floor: granted and saved first; then the window shows a cell per currency
// and waits for a tap; the tap ends it, and nothing is granted again.
TEST_F(CeremonyWorld, ADefinitionsAmountTextFollowsItsTypeWithThePrefixOnCountedTypesOnly)
{
    // The amounts of these definitions come from tables in the balance, so the test fills one
    // table for each type it asks about. The ids must match the definitions exactly, since the
    // lookup goes by them.
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    // Makes a map with a single entry. An id outside that entry is therefore missing from its
    // table, which the chest.gold check below depends on.
    const auto table = [](const char* id, double value) {
        auto t = std::make_shared<TextDoubleMap>();
        t->Add(id, value);
        return t;
    };
    balance.Setting131 = table("chest.wood", 1);
    balance.Setting063 = table("boost.1", 4);
    balance.Setting067 = table("gems.offer3", 1250);
    balance.Setting069 = table("special.frame", 2);
    balance.Setting070 = table("special.title", 5);
    // Dereferences the found definition without a check, so the ids used in this test have to be
    // known ones.
    const auto text = [](const char* id, const Reward* reward = nullptr) { return CeremonyPresenter::GetAmountText(*RewardBuilder::FindDefinition(id), reward); };
    Reward coins;
    // Two shares, so the label has to show their sum: 200 + 50 = 250.
    coins.kind1Shares = {200, 50};
    struct Case
    {
        const char* id;
        const Reward* reward;
        std::string expected;
    };
    // Counted types are written with an x (+x1, +x4) and amounts of currency without one (+250).
    // The offer of 1250 goes through the number formatting, so the expectation does too.
    for (const Case& c : {Case{"chest.wood", nullptr, "+x1"}, Case{"boost.1", nullptr, "+x4"}, Case{"special.frame", nullptr, "+x2"},
                          Case{"special.title", nullptr, "+x5"}, Case{"gems.offer3", nullptr, "+" + MenuHelper::FormatNumber(1250)},
                          Case{"product.gems1", nullptr, "+x100"}, Case{"coins.small", &coins, "+250"},
                          Case{"special.skin", nullptr, "+" + LocalizedText::Get(CeremonyPresenter::kSkinAmountKey)},
                          // Type 16 shows nothing; a type without an amount its upper-cased name, without the prefix.
                          Case{"pet.1", nullptr, ""}, Case{"level.2", nullptr, ToUpperInvariant(LocalizedText::Get("content.level2"))}})
        EXPECT_EQ(text(c.id, c.reward), c.expected) << c.id;
    // A chest the balance does not price is the table's missing-key error, not a made-up amount.
    EXPECT_ANY_THROW(text("chest.gold"));
    // The player's amounts need the game's player.
    ServiceRegistry::set_Game(nullptr);
    EXPECT_THROW(text("gems.offer3"), OrvanEngine::NullReferenceException);
    // Put back at once, because the goal checks below and TearDown work with the registered game.
    ServiceRegistry::set_Game(model);
    // A goal's reward text is this label without its plus signs.
    PresentationSeams::AmountTexts() = std::make_shared<CeremonyAmountTexts>();
    // Only the reward key matters to the text: chest.wood has the label +x1 and becomes x1, while
    // pet.1 has an empty label and falls back to the text for no amount.
    Goal goal;
    goal.RewardKey = "chest.wood";
    EXPECT_EQ(StatDescriptorTable::GetRewardText(&goal), std::optional<std::string>("x1"));
    goal.RewardKey = "pet.1";
    EXPECT_EQ(StatDescriptorTable::GetRewardText(&goal), std::optional<std::string>(StatDescriptorTable::kNoAmountText));
    // The seam is static, so it is emptied here and the next test starts without this provider.
    PresentationSeams::AmountTexts() = nullptr;
}

// One ItemCellFactory serves several kinds by keeping an inner object factory for each. The test
// follows a cell from its making to its return, then tries the ways a kind can be wrong.
TEST_F(CeremonyWorld, EachCellKindGetsOneObjectFactoryAndItsCellsGoBackToItAtRest)
{
    const Ref<OrvanEngine::GameObject> rootObject = OrvanEngine::New<OrvanEngine::GameObject>("cells root");
    const Ref<OrvanEngine::GameObject> prefab = OrvanEngine::New<OrvanEngine::GameObject>("card");
    prefab->AddComponent<RewardCell>();
    prefab->SetActive(false);
    // Collects what the test makes for the clean-up loop at the end. The inner block ends first,
    // so the factory is gone before its root, prefab and cells are destroyed.
    std::vector<Ref<OrvanEngine::GameObject>> made{rootObject, prefab};
    {
        // The function gives the path a kind's prefab would load from, and that path also becomes
        // the cell's name. The last argument is the layer new cells are put on.
        ItemCellFactory<RewardCell> factory(rootObject->get_transform(), [](int32_t kind) { return "Cells/None" + std::to_string(kind); }, 12);
        // Sets the prefab of kind 1 directly, so Create(1) needs no loading. Kind 0 gets none and
        // has to fail when it tries its path.
        factory.SetPrefab(1, prefab);
        // Remembered to show that making cells does not replace the inner factory. The count of 1
        // after two cells says the same.
        const Core::GameObjectFactory* first = factory.FactoryOf(1);
        ASSERT_NE(first, nullptr);
        std::vector<Ref<RewardCell>> cells;
        for (int32_t i = 0; i < 2; ++i)
        {
            cells.push_back(factory.Create(1));
            ASSERT_TRUE(cells.back());
            made.push_back(cells.back()->get_gameObject());
        }
        EXPECT_EQ(factory.FactoryOf(1), first) << "a known kind reuses its factory";
        EXPECT_EQ(factory.get_FactoryCount(), 1u);
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const Ref<OrvanEngine::GameObject> go = cells[i]->get_gameObject();
            EXPECT_EQ(cells[i]->get_Kind(), 1);
            // The name is the path, a dash and a running number from 0, so two cells of a kind
            // stay apart in the hierarchy.
            EXPECT_EQ(go->get_name()->ToUTF8(), "Cells/None1-" + std::to_string(i));
            EXPECT_EQ(go->get_layer(), 12);
            EXPECT_FALSE(go->get_activeSelf());
            EXPECT_EQ(go->get_transform()->get_parent(), rootObject->get_transform());
        }
        // Shown elsewhere, then recycled: back under the root at rest.
        cells[0]->get_gameObject()->SetActive(true);
        // Moved out of the root and away from the origin, so the recycle has a parent, a position
        // and an active flag to put back.
        cells[0]->get_transform()->SetParent(nullptr);
        cells[0]->get_transform()->set_localPosition(OrvanEngine::Vector3(3, 4, 0));
        factory.Recycle(cells[0]);
        EXPECT_FALSE(cells[0]->get_gameObject()->get_activeSelf());
        EXPECT_EQ(cells[0]->get_transform()->get_parent(), rootObject->get_transform());
        EXPECT_EQ(cells[0]->get_transform()->get_localPosition(), OrvanEngine::Vector3(0, 0, 0));

        // A kind whose prefab does not load makes no cell, nor does a prefab without the cell; a
        // cell of a kind this factory never made is refused.
        EXPECT_THROW(factory.Create(0), std::exception);
        const Ref<OrvanEngine::GameObject> bare = OrvanEngine::New<OrvanEngine::GameObject>("bare");
        made.push_back(bare);
        // This prefab can be instantiated but carries no RewardCell. Create must report that
        // instead of returning an empty reference the pool would hand on.
        factory.SetPrefab(2, bare);
        EXPECT_THROW(factory.Create(2), std::exception);
        // Releasing lets go of the prefab but keeps the inner factory itself, which is why
        // FactoryOf(1) can still be followed.
        factory.ReleaseResources();
        EXPECT_FALSE(factory.FactoryOf(1)->Prefab);
        // The kind on the cell is what leads back to its inner factory. Changed to 7, for which
        // none was made, the cell can be neither recycled nor destroyed through this factory.
        cells[1]->set_Kind(7);
        EXPECT_THROW(factory.Recycle(cells[1]), std::exception);
        EXPECT_THROW(factory.Destroy(cells[1]), std::exception);
    }
    // A reference to a destroyed object tests false, so anything already gone is skipped.
    for (const Ref<OrvanEngine::GameObject>& go : made)
        if (go)
            OrvanEngine::Object::DestroyImmediate(go);
}

// Order is the point here: the payment and its save happen inside PayFloor, and the window opens
// some frames later purely as a showing. If the game stopped between the two, the player would
// already own the reward.
TEST_F(CeremonyWorld, AWonFloorIsThePlayersBeforeItsCeremonyShowsItUntilATap)
{
    FloorRewardTable::SetCurrent(std::make_shared<FloorRewardTable>(
        FloorRewardTable::FromTable(TextTable::FromText("floor_1\tCoins\t250\nfloor_1\tGems\t5\n", "FloorRewards"))));
    // Returns the reward it paid. At this point no frame has run, so the checks that follow see
    // the state before any window.
    const std::shared_ptr<Reward> shown = FloorRewardFlow::PayFloor("floor_1", 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Coins(), 250);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 5);
    EXPECT_TRUE(player().rewards.empty()) << "granted, not left pending";
    ASSERT_EQ(saves->written.size(), 1u) << "saved with the grant";
    EXPECT_EQ(manager->GetTopMenuId(), 0) << "the window opens after the grant";
    // The window is opened from a later frame. 200 frames (5 s) is the limit, and the assertion
    // after the loop says whether it came.
    for (int32_t i = 0; i < 200 && manager->GetTopMenuId() != CeremonyMenu::kMenuId; ++i)
        Frame();
    ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    Frames(10);
    EXPECT_EQ(window->Presenter->get_ShownTexts(), (std::vector<std::string>{"+250", "+5"}));
    // The cell's own label is read as well as the presenter's record of texts, so a text that was
    // worked out but not written to the cell would be noticed.
    EXPECT_EQ(RewardScreenText(window->Presenter->GetCell(0)->AmountLabel), "+250");
    EXPECT_EQ(RewardScreenText(window->TitleText), "CEREMONY.FLOOR.TITLE") << "the key's text, upper-cased (the test world has no table)";
    EXPECT_EQ(window->Presenter->get_CellCount(), 2) << "a cell a part";
    // 7.5 s without a tap. An ending by timer would have closed the window by now.
    Frames(300);
    EXPECT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId) << "waits for a tap";
    window->OnTap();
    // Waits for both conditions, because the top menu may already be gone while the manager is
    // still running its transition.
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
    // The three moments a close can come at: after the last reward, between two rewards, and
    // before the first is granted.
    enum class Close
    {
        ToTheEnd,
        FromOutsideAfterTheFirst,
        AtOnceBeforeAnyGrant
    };
    for (Close how : {Close::ToTheEnd, Close::FromOutsideAfterTheFirst, Close::AtOnceBeforeAnyGrant})
    {
        // The rounds share one player, so coins and pending rewards are reset for each.
        player().SetCurrency(CurrencyKind::Coins, 0);
        player().rewards.clear();
        auto queue = std::make_shared<CeremonyRewardQueue>();
        // 10, 20 and 40 add up differently in any combination, so a total of 70 can only mean that
        // each was paid once.
        for (double coins : {10.0, 20.0, 40.0})
        {
            std::shared_ptr<Reward> r = RewardScreenCoins(coins);
            player().rewards.push_back(r);
            // The same objects go onto the pending list and into the queue. The grant removes a
            // reward from the list by way of the object it was given.
            queue->emplace_back(r, true);
        }
        CeremonyInputParameters p;
        p.Title = "Chests";
        p.RewardQueue = queue;
        p.GrantRewards = true;
        // Counts how often the opener is told of the close. However the window ends, the answer
        // has to be exactly one.
        int32_t closedCalls = 0;
        p.OnClosed = [&closedCalls] { ++closedCalls; };
        Open(p);
        if (how == Close::AtOnceBeforeAnyGrant)
        {
            // Nothing has been granted yet when the window is torn down, so the 70 checked later
            // was paid entirely by the closing.
            EXPECT_EQ(Coins(), 0);
            manager->CloseAllMenusAtOnce();
            Frames(5);
        }
        else
        {
            ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
            // The first reward left the queue when it was put on show, so two of three remain and
            // the label names the same 2.
            EXPECT_EQ(window->get_QueuedCount(), 2u);
            EXPECT_NE(RewardScreenText(window->RemainingLabel).find(" 2"), std::string::npos) << RewardScreenText(window->RemainingLabel);
            if (how == Close::FromOutsideAfterTheFirst)
            {
                // 80 frames are 2 s, enough to move past the first reward and not past the second.
                // That leaves exactly one grant before the outside close.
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
        // A further close after everything is settled must not start another round of grants.
        manager->CloseAllMenusAtOnce();
        Frames(3);
        EXPECT_EQ(Coins(), 70) << "nothing granted twice";
    }
}

// Nothing to show, or a reward of medals only: one error each, and the window still closes.
// A skipped chest opens inside the intro, so its advance waits for the framework to be free; a
// close from outside right after the intro (before a free frame) must end that wait, or every
// showing leaves one more routine stepping each frame.
TEST_F(CeremonyWorld, AShowingClosedFromOutsideLeavesNoRoutineOfItsOwnBehind)
{
    // Runs the same short showing six times and compares the number of pending delayed calls. A
    // routine that survived its window would raise the number with every round.
    const auto reward = RewardScreenCoins(120);
    reward->kind2Shares = {5};
    // Counts the delayed calls the engine still holds. The absolute number is of no interest, only
    // whether it grows.
    const auto calls = [] { return OrvanEngine::scripttest::PendingDelayedCallCount(); };
    std::vector<size_t> counts;
    for (int32_t round = 0; round < 6; ++round)
    {
        CeremonyInputParameters p;
        p.Title = "Rewards";
        p.SingleReward = reward;
        // Without a chest the presenter reveals inside the intro, and that is the case whose
        // advance has to wait for the manager.
        p.SkipChest = true;
        Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
        box->value = std::move(p);
        // Opened directly and not through Open, because Open returns only after the manager is
        // free and the close has to fall before that.
        manager->OpenMenu(CeremonyMenu::kMenuId, 0, box);
        for (int32_t i = 0; i < 400 && !window->Presenter->get_IsReady(); ++i)
            Frame();
        ASSERT_TRUE(window->Presenter->get_IsReady());
        // Sampled at the same point of each showing, when the presenter has just become ready, so
        // the counts can be compared one to one.
        counts.push_back(calls());
        manager->CloseAllMenusAtOnce();
        for (int32_t i = 0; i < 50 && (manager->get_IsBusy() || manager->GetTopMenuId() != 0); ++i)
            Frame();
        ASSERT_EQ(manager->GetTopMenuId(), 0);
    }
    // Compared with the first showing, which had no earlier ones to leave anything behind.
    for (size_t round = 1; round < counts.size(); ++round)
        EXPECT_EQ(counts[round], counts[0]) << "showing " << round + 1 << " found routines of the earlier ones still running";
}

// The rewards sheet as a cache stands in for it: a sprite per name asked for, made once.
struct ChestLookSheet final : Ui::ISpriteCache
{
    // One sprite for each name, kept for the life of the sheet. A second request returns the same
    // object, so the test can compare sprites by identity.
    std::map<std::string, Ref<OrvanEngine::Sprite>> sprites;
    bool IsSheetLoaded(const std::string& name) override { return name == RewardIcons::kSheet; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& name) override
    {
        // Another sheet, an empty name and the name "missing" all give no sprite. The last plays a
        // look that names a picture the sheet does not have.
        if (sheet != RewardIcons::kSheet || name.empty() || name == "missing")
            return nullptr;
        // A reference into the map: the first request creates the empty entry, fills it and leaves
        // it stored.
        Ref<OrvanEngine::Sprite>& sprite = sprites[name];
        if (!sprite)
            sprite = OrvanEngine::scripttest::MakeTestSprite({});
        return sprite;
    }
};

// One presenter dressed for look after look, as the pool hands it on: each shown picture takes its
// authored place and size times the look's factor (never the last look's), the look's sprites or
// the prefab's; a skipped reward shows none. A look with an overlay but no clip opens at once.
TEST_F(CeremonyWorld, APooledChestWearsEachRewardsLookFromItsAuthoredSizes)
{
    auto sheet = std::make_shared<ChestLookSheet>();
    Ui::ServiceRegistry::set_SpriteCache(sheet);
    // The looks differ in what they name. Type 12 has its own chest and one overlay, 13 has two
    // overlays but keeps the prefab's chest, and 14 names a picture that the sheet lacks.
    auto looks = std::make_shared<RewardLooks>(RewardLooks::FromText(R"({"categories": [], "looks": [
        {"displayType": 12, "chest": "gilded", "openChest": "gilded_open", "overlay": "glow", "secondOverlay": "", "sizeFactor": 1.25},
        {"displayType": 13, "chest": "", "openChest": "plain_open", "overlay": "band", "secondOverlay": "sparks", "sizeFactor": 0.5},
        {"displayType": 14, "chest": "missing", "openChest": "", "overlay": "", "secondOverlay": "", "sizeFactor": 2}]})"));
    // Ends the test early if a row was refused. Otherwise a missing look would quietly turn its
    // case into one about the prefab's chest.
    ASSERT_EQ(looks->looks.size(), 3u);
    RewardLooks::SetCurrent(looks);
    struct Case
    {
        const char* what;
        int32_t displayType;
        bool skip;
        // Picture, prefab picture, overlay, second overlay: shown, and the sprite's name ("" the prefab's).
        bool shown[4];
        // An empty name means that the prefab's own sprite is expected, as in the case of the
        // missing picture.
        const char* sprite[4];
        float factor;
    };
    // The order matters. Type 12 comes first and again last, after factors of 0.5 and 2 and a
    // skipped chest. Its picture must then measure 280 x 1.25 = 350 again, which fails if factors
    // build up on the last size.
    const std::vector<Case> cases = {
        {"its own picture and overlay, larger", 12, false, {true, false, true, false}, {"gilded", "", "glow", ""}, 1.25f},
        {"no look: the prefab's chest", 9, false, {false, true, false, false}, {"", "", "", ""}, 1},
        {"the prefab's picture, both overlays, smaller", 13, false, {false, true, true, true}, {"", "", "band", "sparks"}, 0.5f},
        {"a picture the sheet lacks keeps the prefab's", 14, false, {true, false, false, false}, {"", "", "", ""}, 2},
        {"skipped: no picture at all", 12, true, {false, false, false, false}, {"", "", "", ""}, 1},
        {"back to its own after the others", 12, false, {true, false, true, false}, {"gilded", "", "glow", ""}, 1.25f},
    };
    const Ref<CeremonyPresenter> presenter = window->Presenter;
    const Ref<OrvanEngine::UI::Image> images[4] = {presenter->ChestImage, presenter->ChestImageAlt, presenter->LidImage, presenter->OverlayImage};
    OrvanEngine::Vector2 authored[4], places[4];
    Ref<OrvanEngine::Sprite> prefab[4];
    // Measured before the first Setup. Taken later, the sizes would already contain a look's
    // factor.
    for (int32_t i = 0; i < 4; ++i)
    {
        authored[i] = images[i]->get_rectTransform()->get_sizeDelta();
        places[i] = images[i]->get_rectTransform()->get_anchoredPosition();
        prefab[i] = images[i]->get_sprite();
    }
    for (const Case& c : cases)
    {
        auto reward = RewardScreenCoins(30);
        // The reward's own type stays at 9 in all cases, so the look can only have been found by
        // the display type.
        reward->type = 9;
        reward->displayTypeOverride = c.displayType;
        presenter->Setup(nullptr, reward, c.skip, false);
        EXPECT_EQ(presenter->Chest->get_activeSelf(), !c.skip) << c.what;
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(images[i]->get_enabled(), c.shown[i]) << c.what << ", image " << i;
            // A hidden image may keep any size or sprite, so only the shown ones are compared.
            if (!c.shown[i])
                continue;
            const Ref<OrvanEngine::RectTransform> rect = images[i]->get_rectTransform();
            EXPECT_NEAR(rect->get_sizeDelta().x, authored[i].x * c.factor, 1e-3) << c.what << ", image " << i;
            EXPECT_NEAR(rect->get_sizeDelta().y, authored[i].y * c.factor, 1e-3) << c.what << ", image " << i;
            // The place is not multiplied: the lid stays at height 150 whether its size is halved
            // or enlarged.
            EXPECT_NEAR(rect->get_anchoredPosition().y, places[i].y, 1e-3) << c.what << ", image " << i;
            // Asking the sheet again gives the object it handed the presenter, because the sheet
            // keeps one sprite a name.
            const Ref<OrvanEngine::Sprite> want = *c.sprite[i] ? sheet->GetLoadedSprite(RewardIcons::kSheet, c.sprite[i]) : prefab[i];
            EXPECT_EQ(images[i]->get_sprite(), want) << c.what << ", image " << i;
        }
        // Without the opening clip the chest goes as it opens.
        presenter->Open();
        EXPECT_TRUE(presenter->get_IsRevealed()) << c.what;
        EXPECT_FALSE(presenter->get_IsOpeningAnimated()) << c.what;
        EXPECT_FALSE(presenter->Chest->get_activeSelf()) << c.what;
    }
    RewardLooks::SetCurrent(nullptr);
    Ui::ServiceRegistry::set_SpriteCache(nullptr);
}

// The intro pops the eight text lines one a frame from nothing: each line starts growing the frame
// after the one before it, and by the time the presenter is ready every line is full size.
// The notice (a count above 0) starts from nothing and pops after the lines, as the other parts do; no count, no notice.
TEST_F(CeremonyWorld, TheIntroPopsTheEightLinesOneAFrameToFullSizeAndTheNoticeLast)
{
    SavedTextTable savedTexts;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    // Without a table entry the key itself would be shown. A real text proves that the notice
    // looks up its own key.
    texts->Add(CeremonyMenu::kNoticeKey, "New rewards are waiting");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    for (const int32_t notices : {0, 3})
    {
        SCOPED_TRACE(notices);
        CeremonyInputParameters p;
        p.Title = "Rewards";
        // Only two of the eight lines are given a text, but the pop is checked for all eight.
        p.Subtitle = "one";
        p.HintText = "six";
        p.SingleReward = RewardScreenCoins(40);
        p.NoticeCount = notices;
        Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
        box->value = p;
        ASSERT_TRUE(manager->OpenMenu(CeremonyMenu::kMenuId, 0, box));
        const auto scale = [&](int32_t line) { return window->GetTextLine(line)->get_transform()->get_localScale().x; };
        const auto noticeScale = [&] { return window->NoticePart->get_transform()->get_localScale().x; };
        // For each line, the frame in which its scale was first above 0. -1 means not yet.
        std::vector<int32_t> firstGrown(8, -1);
        int32_t noticeGrown = -1;
        // The loop ends with the frame that makes the presenter ready, so the scales checked
        // afterwards are those the player sees when the chest can be tapped.
        for (int32_t i = 0; i < 400 && !window->Presenter->get_IsReady(); ++i)
        {
            Frame();
            for (int32_t line = 0; line < 8; ++line)
                if (firstGrown[line] < 0 && scale(line) > 0)
                    firstGrown[line] = i;
            if (noticeGrown < 0 && noticeScale() > 0)
                noticeGrown = i;
        }
        ASSERT_TRUE(window->Presenter->get_IsReady());
        ASSERT_GE(firstGrown[0], 0);
        for (int32_t line = 1; line < 8; ++line)
            EXPECT_EQ(firstGrown[line], firstGrown[line - 1] + 1) << "line " << line;
        for (int32_t line = 0; line < 8; ++line)
            EXPECT_FLOAT_EQ(scale(line), 1.0f) << "line " << line;
        EXPECT_EQ(window->NoticePart->get_activeSelf(), notices > 0);
        if (notices > 0)
        {
            // The notice has to start after the last line. A notice that was whole from the
            // beginning would have been recorded in the first frame.
            EXPECT_GT(noticeGrown, firstGrown[7]) << "popped after the lines, not shown whole before";
            // The notice may still be growing when the presenter is ready, so 30 more frames (0.75
            // s) let it finish.
            for (int32_t i = 0; i < 30; ++i)
                Frame();
            EXPECT_FLOAT_EQ(noticeScale(), 1.0f);
            EXPECT_EQ(RewardScreenText(window->NoticeText), "New rewards are waiting");
        }
        // The next round opens the same window, so this one is closed and its transition finished
        // first.
        manager->CloseMenu(true);
        for (int32_t i = 0; i < 200 && (manager->get_IsBusy() || manager->GetTopMenuId() == CeremonyMenu::kMenuId); ++i)
            Frame();
        ASSERT_NE(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    }
}

// Plays a finger's path over the chest as a table of pointer events and checks the pressed look
// and the opening after each. Leaving with the finger cancels the press, coming back renews it,
// and the lift opens.
TEST_F(CeremonyWorld, TheChestGrowsWhilePressedShrinksWhenTheFingerLeavesAndOpensOnTheLift)
{
    struct Step
    {
        const char* what;
        // A pointer to the handler, so each step calls the presenter exactly as the input system's
        // event would.
        void (CeremonyPresenter::*event)();
        bool pressedLook;
        bool revealed;
    };
    const std::vector<Step> steps = {
        {"down", &CeremonyPresenter::PointerDown, true, false},
        {"slides off", &CeremonyPresenter::PointerExit, false, false},
        {"comes back", &CeremonyPresenter::PointerEnter, true, false},
        {"lifts: opens", &CeremonyPresenter::PointerUp, false, true},
        // A revealed presenter shows no pressed look; the lift only records the tap.
        {"down again", &CeremonyPresenter::PointerDown, false, true},
        {"up again", &CeremonyPresenter::PointerUp, false, true},
    };
    CeremonyInputParameters p;
    p.Title = "Rewards";
    p.SingleReward = RewardScreenCoins(40);
    Open(p);
    const Ref<CeremonyPresenter> presenter = window->Presenter;
    for (int32_t i = 0; i < 200 && !presenter->get_IsReady(); ++i)
        Frame();
    ASSERT_TRUE(presenter->get_IsReady());
    // The steps need a chest that is ready and still closed. A revealed one would ignore the
    // press, and the first row would fail for the wrong reason.
    ASSERT_FALSE(presenter->get_IsRevealed());
    const Ref<OrvanEngine::Transform> chest = presenter->Chest->get_transform();
    for (const Step& step : steps)
    {
        (presenter.Get()->*step.event)();
        EXPECT_EQ(presenter->get_PressedLook(), step.pressedLook) << step.what;
        EXPECT_EQ(presenter->get_IsRevealed(), step.revealed) << step.what;
        // Only the press on the closed chest is measured. The second press comes after the opening
        // and must not change the size.
        if (step.event == &CeremonyPresenter::PointerDown && step.pressedLook)
        {
            // 20 frames (0.5 s) let the growth run to its end before the scale is read.
            Frames(20);
            EXPECT_NEAR(chest->get_localScale().x, CeremonyPresenter::kPressScale, 1e-4) << step.what << ": grown";
        }
        if (step.event == &CeremonyPresenter::PointerExit)
        {
            Frames(20);
            EXPECT_NEAR(chest->get_localScale().x, 1.0f, 1e-4) << step.what << ": back to its size";
        }
    }
    EXPECT_FALSE(presenter->Chest->get_activeSelf()) << "opened";
    // The lift came while the chest was at its pressed size, so the opening has to reset the scale
    // for the next reward that uses this presenter.
    EXPECT_NEAR(chest->get_localScale().x, 1.0f, 1e-4) << "an opened chest keeps no pressed size";
}

// The lift that opens the chest reaches the window's tap control too (the press shares it): that
// release is no second tap, so the wait after the reveal runs; a later tap ends it.
TEST_F(CeremonyWorld, TheReleaseThatOpensTheChestDoesNotAlsoEndTheWaitAfterIt)
{
    CeremonyInputParameters p;
    p.Title = "Rewards";
    // Both entries are false, so each reward stands behind a closed chest, and a wrongly skipped
    // wait would show up as the second reward appearing early.
    p.RewardQueue = std::make_shared<CeremonyRewardQueue>(CeremonyRewardQueue{{RewardScreenCoins(40), false}, {RewardScreenCoins(20), false}});
    Open(p);
    const Ref<CeremonyPresenter> presenter = window->Presenter;
    for (int32_t i = 0; i < 200 && !presenter->get_IsReady(); ++i)
        Frame();
    ASSERT_TRUE(presenter->get_IsReady());
    // Down, up and the window's tap without a frame in between: this is one physical tap as the
    // two controls report it.
    presenter->PointerDown();
    presenter->PointerUp();
    window->OnTap();
    ASSERT_TRUE(presenter->get_IsRevealed());
    // 30 frames are 0.75 s, half of the wait. If the release had counted as a tap, the wait would
    // be over.
    Frames(30);
    EXPECT_TRUE(presenter->get_IsWaiting()) << "half a second into the 1.5 s wait";
    EXPECT_EQ(presenter->get_ShownTexts(), std::vector<std::string>{"+40"});
    window->OnTap();
    Frames(2);
    EXPECT_FALSE(presenter->get_IsWaiting()) << "the tap ended the wait";
    // After the wait the presenter is set up for the second reward, and a closed chest is what
    // turns the revealed flag off again.
    for (int32_t i = 0; i < 60 && presenter->get_IsRevealed(); ++i)
        Frame();
    EXPECT_FALSE(presenter->get_IsRevealed()) << "the next reward, still closed";
    EXPECT_EQ(presenter->get_ShownTexts(), std::vector<std::string>{"+20"});
    Frames(200);
}

// A burst made as its prefab makes it: a flash and sparks placed along their directions.
Ref<RewardBurst> MakeBurst(const std::vector<OrvanEngine::Vector2>& places)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("RewardBurst");
    const Ref<OrvanEngine::Transform> root(go->AddComponent<OrvanEngine::RectTransform>().Get());
    go->SetActive(false);
    Ref<RewardBurst> burst = go->AddComponent<RewardBurst>();
    // A lifetime of 0.2 s is eight frames at this fixture's step, so the middle and the end of a
    // burst fall on whole frames.
    burst->Lifetime = 0.2f;
    burst->Reach = 50;
    // The flash is the first child and the sparks follow it, so spark i is child i + 1 of the
    // burst.
    Ref<OrvanEngine::RectTransform> flash = RewardScreenChild(root, "Flash");
    flash->set_sizeDelta(OrvanEngine::Vector2(100, 100));
    burst->Flash = flash->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    for (size_t i = 0; i < places.size(); ++i)
    {
        Ref<OrvanEngine::RectTransform> spark = RewardScreenChild(root, "Spark" + std::to_string(i));
        spark->set_anchoredPosition(places[i]);
        spark->set_sizeDelta(OrvanEngine::Vector2(20, 20));
        spark->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    }
    return burst;
}

// The burst goes last into the root canvas over what it bursts at, at its place; its sparks
// leave along their directions and fade with the flash as it grows; done, it waits under the
// persistent root and is the next burst, posed afresh. One whose window is hidden while it
// plays goes and is never handed out again; without a canvas or a prefab nothing plays.
TEST_F(CeremonyWorld, ABurstPlaysOverTheWindowWhereItsRevealIsAndWaitsForTheNextOnceDone)
{
    const Ref<OrvanEngine::GameObject> persistent = OrvanEngine::New<OrvanEngine::GameObject>("Persistent");
    Core::ServiceRegistry::set_PersistentRoot(persistent->get_transform());
    // The counts are static and may include bursts of other tests, so the checks are made against
    // the numbers found here.
    const int32_t waitingBefore = RewardBurst::get_WaitingCount(), playingBefore = RewardBurst::get_PlayingCount();
    const Ref<OrvanEngine::Transform> chest = window->Presenter->Chest->get_transform();
    // Away from the middle, so that a burst left at the canvas origin would not pass as being at
    // the chest.
    chest.As<OrvanEngine::RectTransform>()->set_anchoredPosition(OrvanEngine::Vector2(30, -40));
    // Three directions in one burst: straight up, none at all because the spark lies on the
    // middle, and (-6, 8), which has length 10 and so the direction (-0.6, 0.8).
    const Ref<RewardBurst> burst = MakeBurst({OrvanEngine::Vector2(0, 10), OrvanEngine::Vector2(0, 0), OrvanEngine::Vector2(-6, 8)});
    const Ref<OrvanEngine::RectTransform> spark0 = burst->get_transform()->GetChild(1).As<OrvanEngine::RectTransform>();
    const Ref<OrvanEngine::RectTransform> spark1 = burst->get_transform()->GetChild(2).As<OrvanEngine::RectTransform>();
    const Ref<OrvanEngine::RectTransform> spark2 = burst->get_transform()->GetChild(3).As<OrvanEngine::RectTransform>();
    ASSERT_TRUE(burst->Play(chest, "the chest"));
    EXPECT_EQ(burst->get_transform()->get_parent(), window->get_transform()) << "in the root canvas, not under the chest";
    EXPECT_EQ(burst->get_transform()->GetSiblingIndex(), window->get_transform()->get_childCount() - 1) << "drawn over the window's parts";
    EXPECT_EQ(burst->get_transform()->get_position(), chest->get_position());
    EXPECT_EQ(RewardBurst::get_PlayingCount(), playingBefore + 1);
    // 0.1 s of 0.2: halfway, eased out to 0.75 of the reach.
    Frames(4);
    // Halfway through, the ease-out stands at 1 - 0.5 x 0.5 = 0.75, and 0.75 of the reach of 50 is
    // 37.5. The third spark has moved by (-22.5, 30).
    const struct
    {
        Ref<OrvanEngine::RectTransform> spark;
        OrvanEngine::Vector2 at;
    } sparks[] = {
        {spark0, OrvanEngine::Vector2(0, 10 + 37.5f)},
        {spark1, OrvanEngine::Vector2(0, 37.5f)},   // on the middle: it goes up
        {spark2, OrvanEngine::Vector2(-6 - 0.6f * 37.5f, 8 + 0.8f * 37.5f)},
    };
    for (const auto& c : sparks)
    {
        EXPECT_NEAR(c.spark->get_anchoredPosition().x, c.at.x, 1e-3) << c.spark->get_gameObject()->get_name()->ToUTF8();
        EXPECT_NEAR(c.spark->get_anchoredPosition().y, c.at.y, 1e-3) << c.spark->get_gameObject()->get_name()->ToUTF8();
        EXPECT_NEAR(c.spark->get_localScale().x, 0.75f, 1e-4);
        EXPECT_NEAR(c.spark->GetComponent<OrvanEngine::UI::Image>()->get_color().a, 0.5f, 1e-4);
    }
    // The flash grows by half of its size over the whole life: 100 x (1 + 0.5 x 0.75) = 137.5. Its
    // alpha of 0.25 is already lower than the sparks' 0.5, so it fades faster.
    EXPECT_NEAR(burst->Flash->get_rectTransform()->get_sizeDelta().x, 100 * (1 + 0.5f * 0.75f), 1e-3);
    EXPECT_NEAR(burst->Flash->get_color().a, 0.25f, 1e-4);
    // Five more frames bring the burst to 0.225 s, just past its lifetime.
    Frames(5);
    EXPECT_FALSE(burst->get_IsPlaying());
    EXPECT_FALSE(burst->get_gameObject()->get_activeSelf());
    // A waiting burst is moved under the persistent root. Left in the window it would be destroyed
    // along with it.
    EXPECT_EQ(burst->get_transform()->get_parent(), persistent->get_transform()) << "out of the window, which may go";
    EXPECT_EQ(RewardBurst::get_WaitingCount(), waitingBefore + 1);
    EXPECT_EQ(RewardBurst::get_PlayingCount(), playingBefore);

    // The next burst is the waiting one, back at its first pose.
    const Ref<OrvanEngine::Transform> slot(window->Presenter->LeftSlot.Get());
    const Ref<RewardBurst> again = RewardBurst::PlayAt(slot, "a cell");
    // The same object comes back, not a copy, so its sparks and flash can be checked through the
    // references taken before.
    ASSERT_EQ(again, burst);
    EXPECT_EQ(again->get_transform()->get_position(), slot->get_position());
    // Played once, the spark ended away from its start. 10 is its first place again, so the burst
    // begins from its authored pose.
    EXPECT_NEAR(spark0->get_anchoredPosition().y, 10, 1e-4);
    EXPECT_NEAR(burst->Flash->get_color().a, 1, 1e-4);

    // Its window hidden while it plays: it goes with it.
    window->get_gameObject()->SetActive(false);
    EXPECT_FALSE(burst->get_IsPlaying());
    EXPECT_EQ(RewardBurst::get_PlayingCount(), playingBefore);
    // The stop is immediate but the destruction needs a frame, after which the reference tests
    // false.
    Frame();
    EXPECT_FALSE(burst) << "destroyed, not kept for the next";
    window->get_gameObject()->SetActive(true);
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        // The one burst this test had was destroyed above, so none is waiting. PlayAt falls back
        // to the prefab and finds none.
        EXPECT_FALSE(RewardBurst::PlayAt(slot, "a cell")) << "the test world has no burst prefab";
        const Ref<OrvanEngine::GameObject> loose = OrvanEngine::New<OrvanEngine::GameObject>("Loose");
        EXPECT_FALSE(RewardBurst::PlayAt(loose->get_transform(), "a loose thing"));
        EXPECT_FALSE(RewardBurst::PlayAt(nullptr, "nothing"));
        // Three refusals and three messages in this order, each naming the thing it should have
        // played at.
        EXPECT_TRUE(log.ExpectMessages({"Rewards: no burst prefab at Ui/RewardBurst", "Rewards: no canvas over a loose thing: no burst",
                                        "Rewards: no canvas over nothing: no burst"}));
        OrvanEngine::Object::DestroyImmediate(Ref<OrvanEngine::Object>(loose.Get()));
    }
    // The root is withdrawn from the registry before the object is destroyed, so no later burst
    // looks for a parent that is gone.
    Core::ServiceRegistry::set_PersistentRoot(nullptr);
    OrvanEngine::Object::DestroyImmediate(Ref<OrvanEngine::Object>(persistent.Get()));
}

// A chest opened bursts where the reward stands, and again at the chest when the wait after it
// ends; the bursts come in that order and the chest's only once the wait is over.
TEST_F(CeremonyWorld, AnOpenedChestBurstsAtTheRewardThenAtTheChestWhenItsWaitEnds)
{
    const Ref<OrvanEngine::GameObject> persistent = OrvanEngine::New<OrvanEngine::GameObject>("Persistent");
    Core::ServiceRegistry::set_PersistentRoot(persistent->get_transform());
    // Two bursts waiting: the test world has no prefab to make them.
    std::vector<Ref<RewardBurst>> made;
    // Each burst is played once over the window so that it ends up among the waiting ones. Two are
    // needed, as the reward's burst and the chest's are taken from there.
    for (int32_t i = 0; i < 2; ++i)
    {
        made.push_back(MakeBurst({OrvanEngine::Vector2(0, 10)}));
        ASSERT_TRUE(made.back()->Play(window->get_transform(), "the window"));
    }
    CeremonyInputParameters p;
    p.Title = "Rewards";
    p.SingleReward = RewardScreenCoins(40);
    Open(p);
    const Ref<CeremonyPresenter> presenter = window->Presenter;
    for (int32_t i = 0; i < 200 && !presenter->get_IsReady(); ++i)
        Frame();
    ASSERT_TRUE(presenter->get_IsReady());
    // The opening took longer than a burst's 0.2 s, so both are free again by now.
    ASSERT_FALSE(made[0]->get_IsPlaying()) << "done before the chest opens";
    // Capturing starts after the preparation, so the two preparing bursts are not in the record.
    OrvanEngine::scripttest::ScriptLogCapture log;
    presenter->Open();
    // Picks the burst messages out of the log and cuts each at its first comma. What follows the
    // comma is not part of what is compared.
    const auto bursts = [&log] {
        std::vector<std::string> out;
        for (const std::string& m : log.Messages())
            if (m.rfind("Rewards: burst", 0) == 0)
                out.push_back(m.substr(0, m.find(',')));
        return out;
    };
    // 61 is the plain burst, which a reward without a look or a category gets.
    EXPECT_EQ(bursts(), (std::vector<std::string>{"Rewards: burst 61 at the opened reward of type " + std::to_string(p.SingleReward->type)}));
    // 20 frames are 0.5 s of the 1.5 s wait, so the chest's burst must still be missing.
    Frames(20);
    EXPECT_EQ(bursts().size(), 1u) << "the chest's burst waits for the wait's end (1.5 s) or a tap";
    window->OnTap();
    Frames(3);
    EXPECT_EQ(bursts(), (std::vector<std::string>{"Rewards: burst 61 at the opened reward of type " + std::to_string(p.SingleReward->type),
                                                  "Rewards: burst 61 at the chest"}));
    Frames(200);
    Core::ServiceRegistry::set_PersistentRoot(nullptr);
    OrvanEngine::Object::DestroyImmediate(Ref<OrvanEngine::Object>(persistent.Get()));
}

// Two ways of having nothing to show: no reward at all, and a reward of medals, which no cell line
// stands for. Each is reported once and neither leaves the window stuck on the screen.
TEST_F(CeremonyWorld, AWindowWithNothingToShowSaysSoOnceAndCloses)
{
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        // Default parameters carry neither a single reward nor a queue.
        Open(CeremonyInputParameters());
        Frames(5);
        EXPECT_EQ(manager->GetTopMenuId(), 0);
        const std::vector<std::string> messages = log.Messages();
        // Matched as a whole message. The exact count of 1 rules out an error repeated every frame
        // while the window waits to close.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string(CeremonyMenu::kNoRewardError)), 1);
    }
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        auto medals = std::make_shared<Reward>();
        // Kind 5 alone gives an empty icon, so the presenter ends up with no cell. The grant still
        // has to happen, because the reward is on the pending list.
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
        // Matched by its beginning, since the message may go on with details of the reward.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& m) { return m.rfind(CeremonyPresenter::kNothingShownError, 0) == 0; }), 1);
    }
}
// Claim-all: every reward the filter takes is granted (newest first) before the
// list ceremony opens; the chests' filter leaves the plain shares pending; a busy
// manager or a claim on its way grants nothing.
TEST_F(CeremonyWorld, ClaimAllGrantsEveryClaimableRewardBeforeItsCeremonyShowsThem)
{
    // The plain reward keeps its default type and is put between the two chests, so taking both
    // chests means stepping over it in the list.
    const std::shared_ptr<Reward> plain = RewardScreenCoins(5), chestA = RewardScreenCoins(10), chestB = RewardScreenCoins(20);
    chestA->type = 6;
    chestB->type = 6;
    player().rewards = {chestA, plain, chestB};
    // Claim answers true once it has granted and its ceremony is on the way. No frame has run yet,
    // so the coins checked next were paid inside the call.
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
    // The list is walked from its end: chest B was added last and is shown first.
    EXPECT_EQ(shown.RewardQueue->at(0).first, chestB) << "newest first";
    EXPECT_FALSE(shown.RewardQueue->at(0).second) << "behind its chest";
    EXPECT_FALSE(shown.GrantRewards) << "the window grants nothing more";
    // The first claim's window is still open. A second claim in that time answers false and must
    // leave the plain reward alone.
    EXPECT_FALSE(PendingRewardClaims::Chests().Claim(player())) << "one claim at a time";
    manager->CloseAllMenusAtOnce();
    Frames(3);
    EXPECT_FALSE(PendingRewardClaims::Chests().get_IsRunning()) << "the close ends the claim";
    EXPECT_EQ(Coins(), 30) << "nothing granted twice";
    // A busy manager: nothing, not even the grant.
    Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    // A reward that is not on the pending list, used merely to get the manager into the middle of
    // an opening.
    box->value.SingleReward = RewardScreenCoins(1);
    manager->OpenMenu(CeremonyMenu::kMenuId, 0, box);
    ASSERT_TRUE(manager->get_IsBusy()) << "in the window's intro";
    // All() would take the plain reward if it ran. Since the manager could not open a ceremony
    // now, the claim has to refuse before granting, or the player would be paid without being
    // shown.
    EXPECT_FALSE(PendingRewardClaims::All().Claim(player()));
    EXPECT_EQ(player().rewards.size(), 1u);
    for (int32_t i = 0; i < 200 && manager->get_IsBusy(); ++i)
        Frame();
    manager->CloseAllMenusAtOnce();
    Frames(3);
    // Nothing pending: a warning, no window.
    player().rewards.clear();
    EXPECT_FALSE(PendingRewardClaims::All().Claim(player()));
    // An empty claim must not leave itself marked as running, because that would block the next
    // real one.
    EXPECT_FALSE(PendingRewardClaims::All().get_IsRunning());
}
// A game restarted while a claim's ceremony is on its way tears that window down unclosed: the claim
// ends with the menus that had it, and the next game's claims grant and open again (they were all
// refused, unlogged, for the rest of the process).
TEST_F(CeremonyWorld, AClaimOnItsWayWhenTheGameRestartsEndsWithTheMenusThatHadIt)
{
    player().rewards = {RewardScreenCoins(10)};
    ASSERT_TRUE(PendingRewardClaims::All().Claim(player()));
    ASSERT_TRUE(PendingRewardClaims::All().get_IsRunning());
    // Plays the restart: a second manager with a window of its own, while the first one's ceremony
    // is never closed.
    Ref<MenuManager> next = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    next->AddMenu(BuildCeremonyWindow());
    // Registering the new manager is the only signal the claim gets. The running flag checked next
    // is judged against the registered menus.
    Ui::ServiceRegistry::set_MenuManager(next);
    EXPECT_FALSE(PendingRewardClaims::All().get_IsRunning());
    player().rewards = {RewardScreenCoins(20)};
    EXPECT_TRUE(PendingRewardClaims::All().Claim(player()));
    // 10 from the claim before the restart and 20 from the one after it.
    EXPECT_EQ(Coins(), 30);
    EXPECT_TRUE(PendingRewardClaims::All().get_IsRunning()) << "on its way in the new menus";
    EXPECT_FALSE(PendingRewardClaims::All().Claim(player())) << "one claim at a time there too";
    for (int32_t i = 0; i < 200 && next->GetTopMenuId() != CeremonyMenu::kMenuId; ++i)
        Frame();
    EXPECT_EQ(next->GetTopMenuId(), CeremonyMenu::kMenuId);
    // Closed through the new manager, which is the one that now holds the claim's window.
    next->CloseAllMenusAtOnce();
    Frames(3);
    EXPECT_FALSE(PendingRewardClaims::All().get_IsRunning());
}
// One claimed reward: the subtitle names its display type, highlighted in the
// token's place; a type the table lacks gets the default name and a warning
// rather than no ceremony. Several: the plain text and the queue.
TEST_F(CeremonyWorld, AClaimOfOneRewardNamesItsDisplayTypeHighlightedInTheSubtitle)
{
    test::SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    // The token stands twice in the text, so replacing only the first one would fail.
    texts->Add(ClaimAllStrategy::kSingleTextKey, "Open your $kind$ now ($kind$)");
    texts->Add(ClaimAllStrategy::kTextKey, "Tap a chest");
    // Names for the display types 15 and 18 but none for 3, which is what leads the last case to
    // the default name and its warning.
    texts->Add("reward.display.15", "Character pack");
    texts->Add("reward.display.18", "Floor rewards");
    texts->Add(RewardDisplayTypes::kDefaultNameKey, "Rewards");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    const std::string hl = std::string("<color=#") + UiConstants::HighlightColorCode + ">";
    struct Case
    {
        int32_t type, overrideType;
        std::string subtitle;
        bool warned;
    } cases[] = {
        {15, 0, "Open your " + hl + "Character pack</color> now (" + hl + "Character pack</color>)", false},
        // The display type overrides the reward's own type.
        {3, 18, "Open your " + hl + "Floor rewards</color> now (" + hl + "Floor rewards</color>)", false},
        {3, 0, "Open your " + hl + "Rewards</color> now (" + hl + "Rewards</color>)", true},
    };
    for (const Case& c : cases)
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        const std::shared_ptr<Reward> reward = RewardScreenCoins(5);
        reward->type = c.type;
        reward->displayTypeOverride = c.overrideType;
        // A list of one reward is turned into a single reward and no queue. That is also what
        // selects the text with the token.
        const std::shared_ptr<CeremonyInputParameters> p = ClaimAllStrategy::ParametersFor({{reward, false}});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->SingleReward, reward);
        EXPECT_FALSE(p->RewardQueue);
        EXPECT_EQ(p->Subtitle, c.subtitle) << "type " << c.type;
        const std::vector<std::string> messages = log.Messages();
        const bool warned = std::any_of(messages.begin(), messages.end(),
                                        [](const std::string& m) { return m.rfind(ClaimAllStrategy::kUnknownTypeWarning, 0) == 0; });
        // The warning is checked in both directions: a known type must not warn.
        EXPECT_EQ(warned, c.warned) << "type " << c.type;
    }
    // With two rewards there is no one type to name, so the plain text is used and both go into
    // the queue.
    const std::shared_ptr<CeremonyInputParameters> two = ClaimAllStrategy::ParametersFor({{RewardScreenCoins(1), false}, {RewardScreenCoins(2), false}});
    ASSERT_TRUE(two && two->RewardQueue);
    EXPECT_EQ(two->Subtitle, "Tap a chest");
}
// ---- the badge board -------------------------------------------------------------

namespace
{
// Badges as the prefab lays them out, made in code.
class BadgeBoardFactory final : public IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    // Counts the badges made, which shows whether the board was served from the prewarmed pool or
    // forced it to grow.
    int32_t made = 0;
    Ref<OrvanEngine::GameObject> Create() override
    {
        // Raised before the name is built, so the names start at Badge1.
        ++made;
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Badge" + std::to_string(made));
        const Ref<OrvanEngine::Transform> root(go->AddComponent<OrvanEngine::RectTransform>().Get());
        Ref<OrvanEngine::RectTransform> visual = RewardScreenChild(root, "Visual");
        Ref<OrvanEngine::RectTransform> frame = RewardScreenChild(Ref<OrvanEngine::Transform>(visual.Get()), "Frame");
        Ref<OrvanEngine::RectTransform> bubble = RewardScreenChild(Ref<OrvanEngine::Transform>(frame.Get()), "Bubble");
        Ref<OrvanEngine::RectTransform> glow = RewardScreenChild(Ref<OrvanEngine::Transform>(frame.Get()), "Glow");
        // The badge component is added and wired while its object is off. The pool hands it out
        // hidden and the board shows it.
        go->SetActive(false);
        Ref<HudBadge> badge = go->AddComponent<HudBadge>();
        badge->VisualRoot = visual->get_gameObject();
        badge->Frame = frame;
        badge->CountBubble = bubble->get_gameObject();
        badge->CountLabel = RewardScreenLabel(Ref<OrvanEngine::Transform>(bubble.Get()), "Count");
        badge->Icon = RewardScreenChild(Ref<OrvanEngine::Transform>(frame.Get()), "Icon")->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        badge->Glow = glow->get_gameObject();
        return go;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override { item->SetActive(false); }
    void Destroy(const Ref<OrvanEngine::GameObject>&) override {}
};

// A coin reward with a chest type, the field by which the badges and filters sort the rewards.
std::shared_ptr<Reward> BadgeBoardChest(int32_t type, double coins)
{
    std::shared_ptr<Reward> r = RewardScreenCoins(coins);
    r->type = type;
    return r;
}

struct BadgeBoardWorld : CeremonyWorld
{
    // Hides the member of the same name in the base fixture. In the board tests factory means the
    // badges, while the base keeps its own cell factory behind the reward pool.
    std::shared_ptr<BadgeBoardFactory> factory = std::make_shared<BadgeBoardFactory>();
    Ref<PendingRewardPresenter> board;
    int32_t keptTier = 0;

    void SetUp() override
    {
        CeremonyWorld::SetUp();
        // The device tier is a static setting: kept here, raised to 3 so that the badges show
        // their glow, and restored in TearDown.
        keptTier = AppSettings::TierOverride;
        AppSettings::TierOverride = 3;
        // Thirty badges are made in advance. The tests check that no more were needed.
        HudBadgePool::Current() = std::make_shared<Ui::CellPool>(factory, 30, PoolGrowth::AddOne, true);
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Badges");
        Ref<OrvanEngine::RectTransform> container = go->AddComponent<OrvanEngine::RectTransform>();
        // The board gets its container before it is switched on, as it places badges from then on.
        go->SetActive(false);
        board = go->AddComponent<PendingRewardPresenter>();
        board->BadgeContainer = container;
        go->SetActive(true);
        // No video is ready unless a case says so: a locked chest opens at once.
        RewardPopup::TestGate() = [] { return false; };
    }
    void TearDown() override
    {
        RewardPopup::TestGate() = nullptr;
        // The board reference goes before the pool is withdrawn, and the base fixture is taken
        // down last because the board was built on its services.
        board = nullptr;
        HudBadgePool::Current() = nullptr;
        AppSettings::TierOverride = keptTier;
        CeremonyWorld::TearDown();
    }
    // The kinds in the board's own order, which is the order on the screen from the top place
    // down.
    std::vector<int32_t> Kinds() const
    {
        std::vector<int32_t> kinds;
        for (const Ref<HudBadge>& b : board->get_Badges())
            kinds.push_back(b->get_Kind());
        return kinds;
    }
    void Tap(int32_t kind)
    {
        const Ref<HudBadge> badge = board->FindBadge(kind);
        // An assertion in a helper ends just the helper. It keeps OnClick from being called on a
        // missing badge, and the test itself goes on.
        ASSERT_TRUE(badge) << "no badge " << kind;
        badge->OnClick();
    }
    void UntilTop(int32_t menu)
    {
        // Up to 400 frames (10 s) until the menu is on top. It does not fail by itself, so tests
        // that depend on the menu assert it afterwards.
        for (int32_t i = 0; i < 400 && manager->GetTopMenuId() != menu; ++i)
            Frame();
    }
};
} // namespace

TEST(BadgeStyles, ThirtyKindsWithTheirSizesPlacesAndColours)
{
    const auto& table = BadgeContents::Table();
    // The table must hold exactly the thirty kinds, so 31 is the first number past its end and has
    // to throw.
    ASSERT_EQ(table.size(), 30u);
    struct Case
    {
        int32_t kind;
        float size;
        float y;
        bool colourA;
        const char* sheet;
    };
    // A sample of the table: each size that is not the usual one, the one raised place, both
    // sheets and both colours.
    for (const Case& c : std::vector<Case>{{1, 260, 0, true, BadgeContents::kFirstSheet},
                                           {3, 260, 12, false, BadgeContents::kFirstSheet},  // the one raised kind
                                           {4, 160, 0, true, BadgeContents::kSecondSheet},
                                           {7, 220, 0, false, BadgeContents::kSecondSheet},
                                           {2, 200, 0, true, BadgeContents::kFirstSheet},
                                           {26, 220, 0, false, BadgeContents::kFirstSheet},  // a style without an entry
                                           {25, 190, 0, true, BadgeContents::kFirstSheet},
                                           {30, 200, 0, true, BadgeContents::kFirstSheet}})
    {
        const BadgeContent& b = BadgeContents::Get(c.kind);
        EXPECT_EQ(b.Size.x, c.size) << c.kind;
        EXPECT_EQ(b.Size.y, c.size) << c.kind;
        EXPECT_EQ(b.Position.y, c.y) << c.kind;
        EXPECT_EQ(b.IconSprite.sheet, c.sheet) << c.kind;
        // The expected colour is worked out from the same hex text. Red is enough to tell the two
        // colours apart, and alpha must be opaque.
        const OrvanEngine::Color want = ColorText::FromHex(c.colourA ? BadgeContents::kColourA : BadgeContents::kColourB, 1.0f);
        EXPECT_EQ(b.Color.r, want.r) << c.kind;
        EXPECT_EQ(b.Color.a, 1.0f) << c.kind;
    }
    EXPECT_THROW(BadgeContents::Get(31), std::exception);
}

// The badge itself: the bubble only above 1 (the label written anyway), an icon
// kept when none is named, a tap that runs the claim and then the poll, and no
// sparkle or glow on the weakest devices.
TEST_F(BadgeBoardWorld, ABadgeShowsItsBubbleAboveOneAndATapRunsTheClaimThenThePoll)
{
    // Set through the board and not directly, so the badge has gone through the Init for its kind
    // that the next checks read.
    Ref<HudBadge> badge = board->SetBadge(5, 1);
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->CountBubble->get_activeSelf());
    // The label is written although the bubble around it is hidden at 1, so a later rise to 2 only
    // has to show the bubble.
    EXPECT_EQ(RewardScreenText(badge->CountLabel), "1");
    EXPECT_EQ(badge->get_IconRef(), BadgeContents::Get(5).IconSprite) << "the kind's own icon after Init";
    EXPECT_EQ(badge->Frame->get_sizeDelta().x, 220.0f);
    EXPECT_TRUE(badge->Glow->get_activeSelf()) << "tier 3";
    std::vector<std::string> ran;
    // Replaces both actions and the count. The last argument names no icon, and then the one from
    // Init stays.
    badge->Set([&] { ran.push_back("tap"); }, [&] { ran.push_back("poll"); }, 3, nullptr);
    EXPECT_TRUE(badge->CountBubble->get_activeSelf());
    EXPECT_EQ(RewardScreenText(badge->CountLabel), "3");
    EXPECT_EQ(badge->get_IconRef(), BadgeContents::Get(5).IconSprite) << "no icon named: kept";
    badge->OnClick();
    // The claim runs before the poll, so the poll sees what is left after the claim and can take
    // the badge away.
    EXPECT_EQ(ran, (std::vector<std::string>{"tap", "poll"}));
    // Either action may be missing. With no tap action the poll still runs, and with neither a tap
    // does nothing, so the record stops at three entries.
    badge->Set(nullptr, [&] { ran.push_back("poll only"); }, 1, nullptr);
    badge->OnClick();
    badge->Set(nullptr, nullptr, 1, nullptr);
    badge->OnClick();
    EXPECT_EQ(ran.back(), "poll only");
    EXPECT_EQ(ran.size(), 3u);
    AppSettings::TierOverride = 1;
    // The tier is read in Init, so the badge has to be set up again before the changed setting
    // shows.
    badge->Init(6, BadgeContents::Get(6));
    EXPECT_FALSE(badge->Glow->get_activeSelf()) << "tier 1: no effects";
}

// A lesson's tap on a badge: until the tap the lesson's poll shows the badge and its tap is the
// lesson's; the tap meets it, takes the badge away and gives the kind its own actions back. A
// lesson torn down before the tap gives them back too; a kind the board lacks is the key error.
TEST_F(BadgeBoardWorld, ALessonBorrowsABadgesActionsUntilItsTapAndGivesThemBack)
{
    // Kind 1 polls nothing of its own: what polls it while borrowed is the lesson's.
    const int32_t kind = PendingRewardPresenter::kChestKind;
    // One fixed kind throughout: the test follows who owns its tap and poll actions.
    const Ref<PendingRewardTapRequirement> tap = OrvanEngine::New<PendingRewardTapRequirement>(PendingRewardKind::Chest);
    EXPECT_FALSE(board->HasBadge(kind));
    // The first question hooks the lesson into the board. Before this call no badge is there,
    // afterwards the lesson's poll has put one up with a count of 1.
    EXPECT_FALSE(tap->IsMet());
    ASSERT_TRUE(tap->Hooked);
    ASSERT_TRUE(board->HasBadge(kind)) << "the lesson's poll shows it";
    EXPECT_EQ(board->FindBadge(kind)->get_Count(), 1);
    EXPECT_TRUE(board->GetEntry(kind).PollAction);
    EXPECT_TRUE(OrvanEngine::New<PendingRewardsRequirement>()->IsMet());
    // Takes the badge away behind the lesson's back. The poll called next is still the lesson's
    // and shows it again, so the player cannot lose the thing to be tapped.
    board->SetBadge(kind, 0);
    board->GetEntry(kind).PollAction();
    EXPECT_TRUE(board->HasBadge(kind)) << "a poll before the tap shows it again";
    EXPECT_FALSE(tap->IsMet());
    Tap(kind);
    EXPECT_TRUE(tap->IsMet());
    EXPECT_FALSE(tap->IsFailed());
    EXPECT_FALSE(board->HasBadge(kind)) << "the tap took it away";
    EXPECT_FALSE(OrvanEngine::New<PendingRewardsRequirement>()->IsMet());
    // An empty poll action is this kind's normal state, so finding it empty again means that the
    // lesson removed its own.
    EXPECT_FALSE(board->GetEntry(kind).PollAction) << "the kind's own actions are back";
    EXPECT_TRUE(board->GetEntry(kind).TapAction);
    EXPECT_TRUE(tap->IsMet()) << "met once, for good";

    // Dropped untapped, a requirement gives the actions back too.
    {
        // The reference ends with this block without a tap, and the actions have to return to the
        // board at that moment.
        const Ref<PendingRewardTapRequirement> untapped = OrvanEngine::New<PendingRewardTapRequirement>(PendingRewardKind::Chest);
        EXPECT_FALSE(untapped->IsMet());
        EXPECT_TRUE(board->GetEntry(kind).PollAction);
    }
    EXPECT_FALSE(board->GetEntry(kind).PollAction) << "the lesson that went gave the poll back";
    EXPECT_TRUE(board->GetEntry(kind).TapAction) << "and the claim";
    // 99 is no kind of the board. The hook looks its entry up and fails there.
    EXPECT_THROW(OrvanEngine::New<PendingRewardTapRequirement>(static_cast<PendingRewardKind>(99))->IsMet(), std::exception);
}

// The board's two claim filters: listed types (7, 9) of the player's context for the chests' badge,
// type 29 alone for the other; each grants from the end of the list and leaves the rest pending.
TEST_F(BadgeBoardWorld, TheBoardsClaimFiltersTakeOnlyTheirOwnRewardsNewestFirst)
{
    Player& player = *model->player;
    // Both filters are given the same board. The tests call them directly, without a badge or a
    // window.
    const ListedRewardFilter listed(board.Get());
    const RewardType29Filter type29(board.Get());
    EXPECT_EQ(listed.get_Presenter(), board.Get());
    std::shared_ptr<Reward> runChest = BadgeBoardChest(9, 5);
    // Origin 2 marks a chest earned in a mode run. No run is active here, so it belongs to another
    // context and stays untouched.
    runChest->origin = 2;
    struct Case
    {
        std::shared_ptr<Reward> reward;
        bool listedTakes, type29Takes;
    };
    // The fourth case has a type neither filter lists, and the last has a listed type but the
    // wrong origin. Together they separate the check of the type from the check of the context.
    const Case cases[] = {
        {BadgeBoardChest(9, 10), true, false}, {BadgeBoardChest(7, 20), true, false}, {BadgeBoardChest(29, 30), false, true},
        {BadgeBoardChest(2, 40), false, false}, {runChest, false, false}, // a mode run's chest, outside a run
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(listed.CanClaim(player, *c.reward), c.listedTakes) << "type " << c.reward->type << " origin " << c.reward->origin;
        EXPECT_EQ(type29.CanClaim(player, *c.reward), c.type29Takes) << "type " << c.reward->type << " origin " << c.reward->origin;
    }
    player.rewards.clear();
    for (const Case& c : cases)
        player.rewards.push_back(c.reward);
    const CeremonyRewardQueue granted = listed.GrantClaimable(player);
    // The list walked from its end gives type 7 (second) before type 9 (first). Three of the five
    // rewards remain, and after the other filter two, still in their old order.
    ASSERT_EQ(granted.size(), 2u);
    EXPECT_EQ(granted[0].first, cases[1].reward) << "newest first";
    EXPECT_EQ(granted[1].first, cases[0].reward);
    ASSERT_EQ(player.rewards.size(), 3u);
    EXPECT_EQ(type29.GrantClaimable(player).size(), 1u);
    ASSERT_EQ(player.rewards.size(), 2u);
    EXPECT_EQ(player.rewards[0], cases[3].reward);
    EXPECT_EQ(player.rewards[1], runChest);
}

// The board's list: nothing for a 0 without a badge, four shown and the rest
// waiting hidden, a count change keeping the place, a re-add going to the end.
TEST_F(BadgeBoardWorld, TheFirstFourBadgesShowAndALaterOneWaitsUntilAPlaceFrees)
{
    // A count of 0 for a kind without a badge creates none, so polling empty kinds does not
    // clutter the board.
    EXPECT_FALSE(board->SetBadge(5, 0));
    EXPECT_TRUE(board->get_Badges().empty());
    // One more than the four places, so the fifth has to wait.
    for (int32_t kind : {5, 6, 12, 13, 15})
        ASSERT_TRUE(board->SetBadge(kind, 1));
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{5, 6, 12, 13, 15}));
    EXPECT_FALSE(board->FindBadge(15)->get_IsVisible()) << "the fifth waits";
    EXPECT_TRUE(board->FindBadge(13)->get_IsVisible());
    board->SetBadge(6, 4);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{5, 6, 12, 13, 15})) << "a count change keeps the place";
    // Held on to so that the test can see what becomes of the badge after the board has dropped
    // the kind.
    const Ref<HudBadge> six = board->FindBadge(6);
    // The number of free badges while five are in use. After kind 6 is removed and added again it
    // must be the same, which shows that its badge was parked and taken back and not swapped
    // through the pool.
    const int32_t freeWithFive = HudBadgePool::Current()->CountFree();
    EXPECT_FALSE(board->SetBadge(6, 0));
    EXPECT_FALSE(board->FindBadge(6));
    EXPECT_FALSE(six->get_IsVisible()) << "a departed badge waits hidden";
    EXPECT_TRUE(board->FindBadge(15)->get_IsVisible()) << "a place freed";
    // The fourth place is index 3, counted downwards, hence -3 times the spacing.
    EXPECT_EQ(board->FindBadge(15)->get_RectTransform()->get_anchoredPosition().y, -3 * PendingRewardPresenter::kSpacing)
        << "placed as it comes into view";
    board->SetBadge(6, 1);
    // Kind 6 loses its old place by being removed. It now stands fifth, behind kind 15, and waits
    // hidden.
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{5, 12, 13, 15, 6})) << "re-added at the end";
    EXPECT_FALSE(board->FindBadge(6)->get_IsVisible());
    EXPECT_EQ(board->FindBadge(6), six) << "the kind's own badge back, not another from the pool";
    EXPECT_EQ(board->FindBadge(6)->get_Count(), 1);
    EXPECT_EQ(HudBadgePool::Current()->CountFree(), freeWithFive);
    EXPECT_FALSE(board->SetBadge(12, 0));
    EXPECT_TRUE(board->FindBadge(6)->get_IsVisible());
    EXPECT_EQ(board->FindBadge(6)->get_RectTransform()->get_anchoredPosition().y, -3 * PendingRewardPresenter::kSpacing);
    EXPECT_EQ(factory->made, 30) << "every badge came from the prewarmed pool";
    // Destroying the board returns the parked badge of kind 12, the one removed last, so the pool
    // has one more free badge than before.
    OrvanEngine::Object::DestroyImmediate(board->get_gameObject());
    EXPECT_EQ(HudBadgePool::Current()->CountFree(), freeWithFive + 1) << "the parked badge went back to the pool with the board";
    EXPECT_THROW(board->SetBadge(9, 1), std::exception) << "a style without an entry";
    EXPECT_THROW(board->GetEntry(22), std::exception);
}

// The board's random starts come from a stream of its own: the fight's rolls (the engine's
// random state) are the same whether or not a board woke and polled.
TEST_F(BadgeBoardWorld, ItsRandomStartsLeaveTheEnginesRandomStateAlone)
{
    OrvanEngine::Random::InitState(7);
    // The first value after seeding with 7. Seeding again and drawing once must give the same
    // value, unless the board drew from the engine in between.
    const float expected = OrvanEngine::Random::get_value();
    OrvanEngine::Random::InitState(7);
    // Awake and 200 updates are called by hand, so the board certainly ran between the seeding and
    // the draw.
    board->Awake();
    for (int32_t i = 0; i < 200; ++i)
        board->Update();
    EXPECT_EQ(OrvanEngine::Random::get_value(), expected);
}

// Polls only while a floor runs; each kind's next poll is 2 to 4 seconds after its last.
TEST_F(BadgeBoardWorld, PollsRunOnlyOnAFloorAndNeverFasterThanEveryTwoSeconds)
{
    std::vector<float> times;
    // The test's own clock, moved along with each update. The poll recorder writes it down, so the
    // gaps can be measured without the engine's time.
    float now = 0;
    OrvanEngine::Random::InitState(7);
    board->Awake();
    for (auto& [kind, entry] : const_cast<std::map<int32_t, BadgeEntry>&>(board->get_Entries()))
    {
        // The first wait is a random part of the interval, from 0 up to but not including 2 s, so
        // the kinds do not all poll in the same frame.
        EXPECT_GE(entry.Countdown, 0.0f) << kind;
        EXPECT_LT(entry.Countdown, 2.0f) << kind;
        EXPECT_EQ(entry.Interval, 2.0f) << kind;
    }
    // Puts a recorder in the place of kind 5's own poll. One kind is enough, as the entries share
    // the same timing.
    board->GetEntry(5).PollAction = [&] { times.push_back(now); };
    // 200 steps of 0.025 s are 5 s, longer than the longest gap, so a poll outside a floor would
    // have been seen.
    for (int32_t i = 0; i < 200; ++i)
    {
        board->Update();
        now += 0.025f;
    }
    EXPECT_TRUE(times.empty()) << "no floor: no poll";
    model->currentFloor = std::make_shared<FloorState>();
    board->Update();
    // A floor without its definition still counts as no running floor.
    EXPECT_TRUE(times.empty()) << "a floor without its level object";
    FloorState& floor = *model->currentFloor;
    // The smallest definition the floor accepts. The board needs one to exist, and its answers are
    // all empty.
    struct StubFloorDefinition final : IFloorDefinition
    {
        int32_t get_FloorKind() const override { return 0; }
        bool HasEntries() const override { return false; }
        bool get_HasContent() const override { return false; }
        const std::vector<std::string>& get_SceneNames() const override { return names; }
        int32_t get_EnvironmentKind() const override { return 0; }
        std::vector<std::string> names;
    };
    floor.definition = std::make_shared<StubFloorDefinition>();
    const float start = now;
    // 1200 steps are 30 s. The clock moves before the update here, so a recorded time is the end
    // of the frame that polled.
    for (int32_t i = 0; i < 1200; ++i)
    {
        now += 0.025f;
        board->Update();
    }
    // The bounds follow from the gaps: 30 s at 4 s each give at least 7 polls, and at 2 s each at
    // most 15 and the first one.
    ASSERT_GE(times.size(), 7u) << "30 s at 2 to 4 s a poll";
    EXPECT_LE(times.size(), 16u);
    EXPECT_LT(times.front() - start, 2.0f + 0.05f) << "the first within its random start";
    for (size_t i = 1; i < times.size(); ++i)
    {
        // The margin of 0.03 s is a little over one frame, because a poll can only fall on a
        // frame.
        EXPECT_GE(times[i] - times[i - 1], 2.0f - 0.03f) << i;
        EXPECT_LE(times[i] - times[i - 1], 4.0f + 0.03f) << i;
    }
    // Taken back, so that nothing in the tear-down treats a floor as running.
    model->currentFloor = nullptr;
}

// Kind 2 first, then kind 1, counted in the current context only; nothing
// claimable for kind 1 takes its badge away.
TEST_F(BadgeBoardWorld, TheChestBadgesCountTheReadyChestsOfTheCurrentContext)
{
    // The same type as a chest that counts, set apart by its origin alone.
    const std::shared_ptr<Reward> runChest = BadgeBoardChest(9, 4);
    runChest->origin = 2;
    // Badge 1 counts types 9 and 7 of the current context, which makes 2. Badge 2 counts the one
    // of type 6. The run's chest and the plain coins appear in neither.
    player().rewards = {BadgeBoardChest(9, 10), BadgeBoardChest(6, 1), runChest, BadgeBoardChest(7, 20), RewardScreenCoins(3)};
    board->RefreshChestBadges();
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{2, 1})) << "kind 2 first";
    EXPECT_EQ(board->FindBadge(1)->get_Count(), 2) << "types 7 and 9 outside the run";
    EXPECT_EQ(board->FindBadge(2)->get_Count(), 1);
    EXPECT_EQ(RewardScreenText(board->FindBadge(1)->CountLabel), "2");
    EXPECT_EQ(board->FindBadge(1)->get_IconRef().sprite, RewardIcons::kNested);
    // What is left here belongs to another context or to no chest, so both badges have to go, not
    // merely drop to 0.
    player().rewards = {runChest, RewardScreenCoins(3)};
    board->RefreshChestBadges();
    EXPECT_TRUE(board->get_Badges().empty());
}

// The tap on badge 1: both chests are the player's (and saved) before window 26
// opens with them as its queue; each leaves the pending list once; the badge goes.
TEST_F(BadgeBoardWorld, ATapOnTheChestBadgeGrantsEveryReadyChestThenShowsThemInOneCeremony)
{
    // The plain reward lies between the chests and must be the one thing still pending at the end.
    const std::shared_ptr<Reward> a = BadgeBoardChest(9, 120), b = BadgeBoardChest(9, 80), plain = RewardScreenCoins(5);
    player().rewards = {a, plain, b};
    board->RefreshChestBadges();
    ASSERT_TRUE(board->HasBadge(1));
    size_t savesBefore = saves->written.size();
    // Both values start at what could not be right, and the handler overwrites them the moment
    // window 26 becomes active. Reading them later would not prove the order.
    double coinsWhenOpened = -1;
    size_t pendingWhenOpened = 0;
    hub->add_MenuActivated(UiEvent003Handler::Lambda([&](MenuId id) {
        if (int32_t(id) == CeremonyMenu::kMenuId)
        {
            coinsWhenOpened = Coins();
            pendingWhenOpened = player().rewards.size();
        }
    }));
    Tap(1);
    // 120 + 80, in the same call as the tap and before any frame.
    EXPECT_EQ(Coins(), 200);
    EXPECT_GT(saves->written.size(), savesBefore) << "saved before the window";
    EXPECT_FALSE(board->HasBadge(1)) << "nothing left to claim";
    UntilTop(CeremonyMenu::kMenuId);
    ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    EXPECT_EQ(coinsWhenOpened, 200) << "granted the frame the window opens";
    EXPECT_EQ(pendingWhenOpened, 1u);
    ASSERT_TRUE(window->get_Parameters().RewardQueue);
    EXPECT_EQ(window->get_Parameters().RewardQueue->size(), 2u);
    // The chests are paid already, so the window is told not to grant. With the flag on they would
    // be paid a second time.
    EXPECT_FALSE(window->get_Parameters().GrantRewards);
    ASSERT_EQ(player().rewards.size(), 1u);
    EXPECT_EQ(player().rewards[0], plain);
    // Each chest tapped open, then the window ends by itself and grants nothing more.
    for (int32_t i = 0; i < 2; ++i)
    {
        // Waits until the presenter stands ready with a closed chest. For the second round this
        // also waits until the first reward has been passed.
        for (int32_t f = 0; f < 200 && (!window->Presenter->get_IsReady() || window->Presenter->get_IsRevealed()); ++f)
            Frame();
        window->OnTap();
        Frames(5);
    }
    // Nothing is tapped any more: the last wait runs out by itself and the window closes within
    // the 600 frames (15 s).
    for (int32_t f = 0; f < 600 && manager->GetTopMenuId() != 0; ++f)
        Frame();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    EXPECT_EQ(Coins(), 200) << "nothing granted twice";
}

// Kind 4 serves the ability unlocks, then the runestone keys, then the level-up
// grants, one a tap, each the player's before its ceremony; a busy manager or a
// running tutorial leaves the queue as it is.
TEST_F(BadgeBoardWorld, ThreeTapsOnTheUnlockBadgeShowTheAbilityTheRunestoneAndTheLevelGrantInThatOrder)
{
    // The level grant's amount is a static function or value of the operations, kept here and put
    // back at the end of the test.
    const double keptGrant = FloorOps::LevelGrantAmount();
    FloorOps::LevelGrantAmount() = 15;
    // One item of each sort, so the badge shows 1 + 1 + 1 = 3, and each tap must serve a different
    // sort.
    player().pendingLevelGrants = 1;
    player().pendingKeys = {"rune_a"};
    player().pendingUnlockIds = {2};
    board->RefreshPendingUnlockBadge();
    ASSERT_TRUE(board->HasBadge(4));
    EXPECT_EQ(board->FindBadge(4)->get_Count(), 3);
    // Titles are collected as each ceremony becomes active. Their order is the order in which the
    // badge served the three sorts.
    std::vector<std::string> titles;
    hub->add_MenuActivated(UiEvent003Handler::Lambda([&](MenuId id) {
        if (int32_t(id) == CeremonyMenu::kMenuId)
            titles.push_back(window->get_Parameters().Title);
    }));
    Tap(4);
    EXPECT_TRUE(player().pendingUnlockIds.empty());
    EXPECT_TRUE(player().HasUnlockId(2)) << "unlocked before the window";
    EXPECT_EQ(board->FindBadge(4)->get_Count(), 2);
    // Tapped while the first ceremony is still opening. The key must stay pending, because the
    // window to show it could not open now.
    Tap(4);
    EXPECT_EQ(player().pendingKeys.size(), 1u) << "the menus are busy opening the first: nothing";
    UntilTop(CeremonyMenu::kMenuId);
    for (int32_t f = 0; f < 100 && manager->get_IsBusy(); ++f)
        Frame();
    // Closes the ceremony so that the next tap finds a free manager.
    manager->CloseAllMenusAtOnce();
    Frames(3);
    Tap(4);
    EXPECT_TRUE(player().pendingKeys.empty());
    for (int32_t f = 0; f < 100 && manager->get_IsBusy(); ++f)
        Frame();
    manager->CloseAllMenusAtOnce();
    Frames(3);
    // Read just before the tap, so the 15 gems are measured as a difference and any earlier gems
    // do not matter.
    const double gems = player().GetCurrency(CurrencyKind::Gems);
    Tap(4);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), gems + 15);
    EXPECT_EQ(player().pendingLevelGrants, 0);
    // The last of the three is served, so the count reaches 0 and the badge goes.
    EXPECT_FALSE(board->HasBadge(4));
    UntilTop(CeremonyMenu::kMenuId);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], TextUtils::ToUpper(LocalizedText::Get(PendingRewardPresenter::kUnlockTitleKey)));
    EXPECT_EQ(titles[1], TextUtils::ToUpper(LocalizedText::Get(PendingRewardPresenter::kRunestoneTitleKey)));
    EXPECT_EQ(window->get_Parameters().SingleReward->GetKind2Total(), 15) << "the grant shown is the grant paid";
    FloorOps::LevelGrantAmount() = keptGrant;
}

// Kind 14: the collection's owned entries not yet seen. A tap marks every entry
// seen before window 26 opens with one reward of type 20 counting the new ones
// (chest skipped, no texts); a second tap, or a collection with nothing new, shows nothing.
TEST_F(BadgeBoardWorld, TheCollectionBadgeCountsNewEntriesAndItsTapMarksThemSeenBeforeItsCeremony)
{
    // The catalogue is a shared static. It is replaced by one with three entries for this test and
    // put back on the last line.
    const Ref<CollectionCatalogue> kept = CollectionCatalogue::Current();
    CollectionCatalogue::Current() = OrvanEngine::ScriptableObject::CreateInstance<CollectionCatalogue>();
    CollectionCatalogue::Current()->Entries = OrvanEngine::New<OrvanEngine::List<Ref<CollectionCatalogueEntry>>>();
    for (int32_t i = 0; i < 3; ++i)
        CollectionCatalogue::Current()->Entries->Add(OrvanEngine::New<CollectionCatalogueEntry>());
    // A reference to the player's own state, so changes made here are what the board reads and
    // what the tap marks is visible here.
    CollectionState& state = player().collectionState;
    state.unlocked = {0, 2};
    state.seen = {0, 2};
    board->RefreshAll();
    EXPECT_FALSE(board->HasBadge(PendingRewardPresenter::kCollectionKind)) << "nothing new";
    // Owned 0, 1 and 2 but seen only 0: two entries are new.
    state.unlocked = {0, 1, 2};
    state.seen = {0};
    board->RefreshAll();
    ASSERT_TRUE(board->HasBadge(PendingRewardPresenter::kCollectionKind));
    EXPECT_EQ(board->FindBadge(PendingRewardPresenter::kCollectionKind)->get_Count(), 2);
    int32_t opened = 0;
    std::vector<int32_t> seenWhenOpened;
    hub->add_MenuActivated(UiEvent003Handler::Lambda([&](MenuId id) {
        if (int32_t(id) != CeremonyMenu::kMenuId)
            return;
        ++opened;
        // Copies the seen list at the moment the window becomes active. If the marking came later,
        // this copy would be shorter.
        seenWhenOpened = player().collectionState.seen;
    }));
    Tap(PendingRewardPresenter::kCollectionKind);
    EXPECT_EQ(state.seen, (std::vector<int32_t>{0, 1, 2})) << "marked at the tap";
    EXPECT_FALSE(board->HasBadge(PendingRewardPresenter::kCollectionKind));
    UntilTop(CeremonyMenu::kMenuId);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seenWhenOpened, (std::vector<int32_t>{0, 1, 2})) << "seen before the window opened";
    const CeremonyInputParameters& shown = window->get_Parameters();
    ASSERT_TRUE(shown.SingleReward);
    EXPECT_EQ(shown.SingleReward->type, PendingRewardPresenter::kCollectionRewardType);
    // The count of new entries travels in extraRewards, which is how one reward can stand for
    // both.
    EXPECT_EQ(shown.SingleReward->extraRewards, 2);
    EXPECT_EQ(shown.SkipChest, CeremonyPresets::Get(PendingRewardPresenter::kCollectionPreset).Flag);
    EXPECT_TRUE(shown.Title.empty() && shown.Subtitle.empty());
    EXPECT_FALSE(shown.RewardQueue);
    // Called directly because the badge is gone. With everything seen there is nothing to count,
    // and no second window may open.
    board->ClaimCollectionReward();
    Frames(3);
    EXPECT_EQ(opened, 1) << "nothing new: no ceremony";
    CollectionCatalogue::Current() = kept;
}

// Kind 2: a locked chest opens as a ready one and flies; it is granted once and leaves the list.
TEST_F(BadgeBoardWorld, ATapOnTheSecondChestBadgeOpensALockedChestAndGrantsItOnce)
{
    // What a locked chest pays when it is opened plainly comes from this function. It is replaced
    // by a fixed 70 and restored at the end.
    const auto keptAmount = RewardOps::ConvertedAmount();
    RewardOps::ConvertedAmount() = [](Player&, int32_t) { return 70.0; };
    // 999 coins in the locked chest would show at once if its own content were paid instead of the
    // converted amount.
    const std::shared_ptr<Reward> locked = BadgeBoardChest(7, 999);
    player().rewards = {BadgeBoardChest(6, 30), locked};
    board->RefreshChestBadges();
    ASSERT_TRUE(board->HasBadge(2));
    // The locked chest goes first although a ready one lies before it in the list.
    Tap(2);
    EXPECT_TRUE(board->get_IsClaimRunning());
    EXPECT_EQ(Coins(), 70) << "the locked chest's content cleared, the floor's amount paid";
    // The second tap falls into the first chest's flight and is ignored, so the ready chest's 30
    // coins are not paid yet.
    Tap(2);
    EXPECT_EQ(Coins(), 70) << "one flight at a time";
    Frames(30);
    EXPECT_FALSE(board->get_IsClaimRunning());
    ASSERT_EQ(player().rewards.size(), 1u);
    // Now the ready chest, which pays its own content: 70 + 30 = 100.
    Tap(2);
    Frames(30);
    EXPECT_EQ(Coins(), 100);
    EXPECT_TRUE(player().rewards.empty());
    EXPECT_FALSE(board->HasBadge(2));
    RewardOps::ConvertedAmount() = keptAmount;
}

// ---- the bonus popup (24) and the claim popup (19 in window 10) --------------------

namespace
{
// Window 24 as its prefab lays it out: two panels, a fader, the labels and the controls.
Ref<RewardPopup> BuildRewardPopup()
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window24");
    const Ref<OrvanEngine::Transform> top(go->AddComponent<OrvanEngine::RectTransform>().Get());
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    go->AddComponent<OrvanEngine::CanvasGroup>();
    // The fader and a canvas group of its own sit on the content, so the popup can fade its panels
    // without touching the window root.
    Ref<OrvanEngine::RectTransform> content = RewardScreenChild(top, "Content");
    content->get_gameObject()->AddComponent<OrvanEngine::CanvasGroup>();
    Ref<CanvasFader> fader = content->get_gameObject()->AddComponent<CanvasFader>();
    Ref<OrvanEngine::RectTransform> a = RewardScreenChild(Ref<OrvanEngine::Transform>(content.Get()), "PanelA");
    Ref<OrvanEngine::RectTransform> b = RewardScreenChild(Ref<OrvanEngine::Transform>(content.Get()), "PanelB");
    // The labels and controls are wired while the popup is off. It is switched on as the last
    // step.
    go->SetActive(false);
    Ref<RewardPopup> popup = go->AddComponent<RewardPopup>();
    popup->PanelA = a->get_gameObject();
    popup->PanelB = b->get_gameObject();
    popup->Fader = fader;
    popup->StatusLabel = RewardScreenLabel(Ref<OrvanEngine::Transform>(a.Get()), "Status");
    popup->CountdownLabel = RewardScreenLabel(Ref<OrvanEngine::Transform>(a.Get()), "Countdown");
    popup->ContinueControl = RewardScreenChild(Ref<OrvanEngine::Transform>(b.Get()), "Continue")->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
    go->SetActive(true);
    return popup;
}

// Keeps what the popup told its caller: how often, with which rewards, and whether the bonus was
// earned.
struct Finished
{
    int32_t calls = 0;
    std::vector<std::shared_ptr<Reward>> rewards;
    bool success = false;
};

// Adds the bonus popup (24) and the claim popup (content 19) to the badge board's world, together
// with the gameplay input that the popup switches off while it is open.
struct RewardPopupWorld : BadgeBoardWorld
{
    Ref<RewardPopup> popup;
    Ref<MenuDirectory> directory;
    Ref<GameplayInput> input;
    Ref<RewardClaimPopup> claim;
    int32_t keptPlatform = -1;
    bool keptTimeoutGrant = false;
    int32_t keptRequests = 0;

    void SetUp() override
    {
        BadgeBoardWorld::SetUp();
        // Platform, timeout switch and request count are static test hooks. They are read here and
        // written back in TearDown.
        keptPlatform = RewardPopup::TestPlatform();
        keptTimeoutGrant = RewardPopup::GrantOnTimeout();
        keptRequests = NetworkReachability::RequestCount();
        NetworkReachability::RequestCount() = 0;
        popup = BuildRewardPopup();
        manager->AddMenu(popup);
        directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
        Ui::ServiceRegistry::set_MenuDirectory(directory);
        // Window 10 is the frame and content 19 goes into it. Both are needed: the manager opens
        // the window, and the directory supplies the content by its number.
        manager->AddMenu(WindowBuilder::Build(ContentPopupMenu().Id));
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content19");
        go->AddComponent<OrvanEngine::RectTransform>();
        claim = go->AddComponent<RewardClaimPopup>();
        directory->AddContent(RewardClaimPopup::kMenuId, go);
        input = OrvanEngine::New<OrvanEngine::GameObject>("Gameplay")->AddComponent<GameplayInput>();
        // Registered as a service because the popup finds the input there. The tests read its
        // enabled flag to see the game pause and go on.
        ServiceRegistry::SetComponent(GameService::Input, input);
    }
    void TearDown() override
    {
        RewardPopup::TestPlatform() = keptPlatform;
        RewardPopup::GrantOnTimeout() = keptTimeoutGrant;
        RewardPopup::TestGate() = nullptr;
        NetworkReachability::TestRunner() = nullptr;
        NetworkReachability::RequestCount() = keptRequests;
        ServiceRegistry::SetComponent(GameService::Input, nullptr);
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        popup = nullptr;
        claim = nullptr;
        directory = nullptr;
        BadgeBoardWorld::TearDown();
    }
    // The popup opened as the shop and the take-all open it, its answer kept.
    void OpenPopup(std::shared_ptr<Reward> reward, int32_t kind, Finished& finished)
    {
        Ref<RewardPopup::Input> box = OrvanEngine::New<RewardPopup::Input>();
        box->value.ContextId = "test";
        box->value.Kind = kind;
        box->value.OfferedReward = std::move(reward);
        // The callback writes through a reference to the caller's Finished, so that object has to
        // outlive the popup's answer.
        box->value.OnFinished = [&finished](const std::vector<std::shared_ptr<Reward>>& rewards, bool success, bool) {
            ++finished.calls;
            finished.rewards = rewards;
            finished.success = success;
        };
        // The extra arguments are those of a popup laid over what is open, and the delay is 0.
        manager->OpenMenu(RewardPopup::kMenuId, 0, box, false, true, 0.0f);
        UntilTop(RewardPopup::kMenuId);
    }
    // Answers the operation as a finished video would: started, then its result.
    static void AnswerWith(int32_t status, bool success)
    {
        // Replaces the operation as a whole. It answers inside the call, so a test does not have
        // to wait for a network.
        NetworkReachability::TestRunner() = [status, success](const NetworkReachability::ResultHandler& onResult, const std::function<void()>& onStarted,
                                                              Ref<OrvanEngine::ScriptObject> data) {
            // Only a good status reports a start. An operation refused at once goes straight to
            // its result, and the popup has to manage without the start.
            if (status == 0 && onStarted)
                onStarted();
            OperationResult r = status == 0 ? OperationResult(success, 1, std::string("video"), data) : OperationResult(false, status);
            onResult(r);
        };
    }
};
} // namespace

// The engine reports a phone (8) or another platform; each path ends in one
// answer to the caller, after the one-second completion, every window closed.
TEST_F(RewardPopupWorld, ThePhoneAndTheSimulatedPathsEachTellTheCallerOnceWhatWasEarned)
{
    // Each row describes a device, an answer and what the caller must hear. The calls column is 1
    // throughout: whatever goes wrong, the caller gets one answer.
    struct Case
    {
        const char* what;
        int32_t platform;
        bool gate;
        int32_t status; // -1: the stand-in's own answer
        bool videoSuccess;
        bool timeoutGrants;
        int32_t calls;
        bool success;
        size_t rewards;
        int32_t requests;
    };
    // With the gate closed no request is made, and the popup gives up after 10 s with a lost
    // bonus, or with an earned one if the switch says so. A refused operation returns no rewards
    // at all, while a lost video returns the offered one with success off.
    const std::vector<Case> cases = {
        {"phone, video watched", 8, true, 0, true, false, 1, true, 1, 1},
        {"phone, video cut short", 8, true, 0, false, false, 1, false, 1, 1},
        {"android, video watched", 11, true, 0, true, false, 1, true, 1, 1},
        {"phone, the video service has no video", 8, true, -1, false, false, 1, false, 0, 1},
        {"phone, offline", 8, true, 2, false, false, 1, false, 0, 1},
        {"phone, no video within 10 s", 8, false, 0, true, false, 1, false, 1, 0},
        {"phone, no video within 10 s, the switch grants", 8, false, 0, true, true, 1, true, 1, 0},
    };
    for (const Case& c : cases)
    {
        RewardPopup::TestPlatform() = c.platform;
        // The three hooks are set before the popup opens, because it decides on opening which path
        // it takes.
        RewardPopup::GrantOnTimeout() = c.timeoutGrants;
        RewardPopup::TestGate() = [gate = c.gate] { return gate; };
        NetworkReachability::TestRunner() = nullptr;
        if (c.status >= 0)
            AnswerWith(c.status, c.videoSuccess);
        NetworkReachability::RequestCount() = 0;
        int32_t completedResults = 0;
        // The handler is kept so that it can be removed at the end of the round. It writes to a
        // local of this loop.
        const UiEvent015Handler counter = UiEvent015Handler::Lambda([&](OperationResult*) { ++completedResults; });
        hub->add_OperationCompleted(counter);
        Finished finished;
        const std::shared_ptr<Reward> reward = RewardScreenCoins(40);
        OpenPopup(reward, 2, finished);
        EXPECT_FALSE(input->get_Enabled()) << c.what << ": the game pauses under the popup";
        // 560 frames are 14 s: the 10 s limit, the one-second completion and some room.
        Frames(560);
        EXPECT_FALSE(popup->get_Simulated()) << c.what;
        EXPECT_EQ(finished.calls, c.calls) << c.what;
        EXPECT_EQ(finished.success, c.success) << c.what;
        ASSERT_EQ(finished.rewards.size(), c.rewards) << c.what;
        if (c.rewards == 1)
        {
            EXPECT_EQ(finished.rewards[0], reward) << c.what << ": exactly the reward offered";
        }
        EXPECT_EQ(NetworkReachability::RequestCount(), c.requests) << c.what;
        EXPECT_GE(completedResults, 1) << c.what;
        // These answers skip the completion. The caller hears of them immediately and the popup
        // stays open for the caller to close.
        const bool toldAtOnce = c.gate && (c.status == -1 || c.status == 1 || c.status == 2);
        if (!toldAtOnce)
        {
            EXPECT_EQ(manager->GetTopMenuId(), 0) << c.what << ": the completion closes every window";
            EXPECT_TRUE(input->get_Enabled()) << c.what;
        }
        else
        {
            // Told at once; the caller decides. Closed here, nothing completes later.
            EXPECT_EQ(manager->GetTopMenuId(), RewardPopup::kMenuId) << c.what;
            manager->CloseMenu(true);
            Frames(80);
            EXPECT_EQ(finished.calls, 1) << c.what;
            EXPECT_FALSE(popup->get_CompletionStarted()) << c.what;
        }
        // The reward was offered, not granted. Paying it is the business of whoever opened the
        // popup.
        EXPECT_EQ(player().rewards.size(), 0u) << c.what << ": the popup grants nothing itself";
        EXPECT_EQ(Coins(), 0) << c.what;
        hub->remove_OperationCompleted(counter);
    }
}

// On a platform that is no phone no video can run, so a countdown takes its place and a tap on the
// continue control counts as having watched.
TEST_F(RewardPopupWorld, OffThePhonesACountdownStandsInAndTheContinueControlEarnsTheReward)
{
    RewardPopup::TestPlatform() = 0;
    Finished finished;
    int32_t bonusBefore = player().bonusPopups;
    OpenPopup(RewardScreenCoins(40), 1, finished);
    // Half a second after the popup came up, the countdown is still running.
    Frames(20);
    ASSERT_TRUE(popup->get_Simulated());
    EXPECT_TRUE(popup->CountdownLabel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(popup->ContinueControl->get_gameObject()->get_activeSelf()) << "hidden while counting down";
    EXPECT_NE(RewardScreenText(popup->CountdownLabel).find(RewardPopup::kCountdownPrefix), std::string::npos);
    // Two seconds in all by now, so the one-second countdown has ended and given way to the
    // control.
    Frames(60);
    EXPECT_TRUE(popup->ContinueControl->get_gameObject()->get_activeSelf()) << "shown once the second is over";
    // Another 2.5 s without a tap. The countdown's end alone must not earn anything.
    Frames(100);
    EXPECT_EQ(finished.calls, 0) << "only the player's tap completes it";
    EXPECT_EQ(NetworkReachability::RequestCount(), 0) << "no operation off the phones";
    // Two taps in a row without a frame between them. The second finds the completion already
    // started.
    popup->OnContinueClicked();
    popup->OnContinueClicked();
    Frames(60);
    EXPECT_EQ(finished.calls, 1) << "one completion however often it is tapped";
    EXPECT_TRUE(finished.success);
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    EXPECT_EQ(player().bonusPopups, bonusBefore + 1) << "a reward with coins counts its popup";
    // A reward without coins counts nothing; a lost bonus with coins counts all the same.
    auto gems = std::make_shared<Reward>();
    // Gems only, to show that the counter follows the coins in the reward and not the popup.
    gems->kind2Shares = {3};
    Finished second;
    OpenPopup(gems, 1, second);
    Frames(80);
    popup->OnContinueClicked();
    Frames(60);
    EXPECT_EQ(player().bonusPopups, bonusBefore + 1);
    RewardPopup::TestPlatform() = 8;
    // The gate is closed on a phone, so this bonus is lost after the 10 s limit. 520 frames are 13
    // s.
    RewardPopup::TestGate() = [] { return false; };
    Finished lost;
    OpenPopup(RewardScreenCoins(5), 2, lost);
    Frames(520);
    EXPECT_FALSE(lost.success);
    EXPECT_EQ(player().bonusPopups, bonusBefore + 2) << "counted whether or not it was earned";
}

// A locked chest with a video ready is offered in the claim popup. The bonus
// pays the chest the frame the ceremony opens, once; declining opens it plain;
// a bonus that fails pays nothing and leaves the chest pending.
TEST_F(RewardPopupWorld, TheClaimPopupPaysTheChestBeforeItsCeremonyOrOpensItPlainWhenDeclined)
{
    // As in the board's test, a plainly opened locked chest pays a fixed 70. The chests' own
    // contents differ from that, so the total says which way each was opened.
    const auto keptAmount = RewardOps::ConvertedAmount();
    RewardOps::ConvertedAmount() = [](Player&, int32_t) { return 70.0; };
    RewardPopup::TestPlatform() = 8;
    RewardPopup::TestGate() = [] { return true; };
    AnswerWith(0, true);
    // Values that cannot be right, so a ceremony that never opened does not pass by chance.
    double coinsWhenOpened = -1;
    size_t pendingWhenOpened = 9;
    int32_t ceremonies = 0;
    hub->add_MenuActivated(UiEvent003Handler::Lambda([&](MenuId id) {
        if (int32_t(id) == CeremonyMenu::kMenuId)
        {
            ++ceremonies;
            coinsWhenOpened = Coins();
            pendingWhenOpened = player().rewards.size();
        }
    }));
    // Badge 2 counts the ready chests; its tap takes the locked one first.
    const std::shared_ptr<Reward> ready = BadgeBoardChest(6, 30), locked = BadgeBoardChest(7, 250);
    // The ready chest stays pending through all three parts. The locked one is replaced for each.
    player().rewards = {ready, locked};
    board->RefreshChestBadges();
    Tap(2);
    UntilTop(RewardClaimPopup::kWindowId);
    ASSERT_EQ(manager->GetTopMenuId(), RewardClaimPopup::kWindowId);
    EXPECT_EQ(manager->GetTopMenu()->ShownContentId(), RewardClaimPopup::kMenuId);
    EXPECT_EQ(claim->get_OfferedReward(), locked);
    EXPECT_EQ(Coins(), 0) << "nothing paid while it is offered";
    EXPECT_EQ(player().rewards.size(), 2u);
    claim->OnClaimClicked();
    UntilTop(RewardPopup::kMenuId);
    // The kind tells the popup where the offer came from. No mode run is active here.
    EXPECT_EQ(popup->get_Parameters().Kind, 2) << "a main-game floor";
    UntilTop(CeremonyMenu::kMenuId);
    ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    EXPECT_EQ(ceremonies, 1);
    // The full 250 of the chest and not the converted 70: this is what the bonus is worth.
    EXPECT_EQ(coinsWhenOpened, 250) << "the chest's content paid the frame the ceremony opens";
    EXPECT_EQ(pendingWhenOpened, 1u) << "and off the pending list";
    EXPECT_EQ(window->get_Parameters().SingleReward, locked);
    // The coins are already the player's, so a granting window would pay the 250 twice.
    EXPECT_FALSE(window->get_Parameters().GrantRewards) << "the ceremony grants nothing again";
    for (int32_t f = 0; f < 600 && manager->GetTopMenuId() != 0; ++f)
        Frame();
    EXPECT_EQ(Coins(), 250) << "paid once";
    EXPECT_FALSE(saves->written.empty());
    ASSERT_EQ(player().rewards.size(), 1u);
    EXPECT_EQ(player().rewards[0], ready);

    // Declined: the window closes, the chest opens as a ready one and flies in.
    const std::shared_ptr<Reward> second = BadgeBoardChest(7, 999);
    player().rewards = {ready, second};
    // Lets the end of the last ceremony settle before the next tap, since a busy manager would
    // swallow it.
    Frames(30);
    Tap(2);
    UntilTop(RewardClaimPopup::kWindowId);
    ASSERT_EQ(manager->GetTopMenuId(), RewardClaimPopup::kWindowId);
    EXPECT_TRUE(claim->OnDeclineClicked());
    Frames(60);
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    // 250 from the bonus plus the plain 70. The chest's own 999 coins are not paid.
    EXPECT_EQ(Coins(), 320) << "the floor's amount, not the bonus";
    ASSERT_EQ(player().rewards.size(), 1u);
    EXPECT_EQ(player().rewards[0], ready);
    // Declining shows no ceremony: the count is still the one from the first part.
    EXPECT_EQ(ceremonies, 1);

    // The bonus not earned (the video service has no video): nothing paid, the chest still there.
    NetworkReachability::TestRunner() = nullptr;
    const std::shared_ptr<Reward> third = BadgeBoardChest(7, 40);
    player().rewards = {ready, third};
    Tap(2);
    UntilTop(RewardClaimPopup::kWindowId);
    claim->OnClaimClicked();
    // 80 frames (2 s) cover the failed request and the closing of both popups.
    Frames(80);
    EXPECT_EQ(manager->GetTopMenuId(), 0) << "the claim popup's answer closes the bonus popup";
    EXPECT_EQ(Coins(), 320);
    ASSERT_EQ(player().rewards.size(), 2u);
    EXPECT_EQ(player().rewards[1], third);
    // The type is still that of a locked chest, so a failed offer neither spent nor converted it
    // and it can be offered again.
    EXPECT_EQ(third->type, 7) << "still locked";
    EXPECT_EQ(ceremonies, 1);
    RewardOps::ConvertedAmount() = keptAmount;
}


// Opened bare (as the menu check opens every content), the popup shows and announces no claim:
// the claim's listeners read the reward.
TEST_F(RewardPopupWorld, TheClaimPopupOpenedWithNothingOfferedAnnouncesNoClaim)
{
    // Counts announcements. The handler also checks its argument, because a listener would follow
    // that pointer.
    int32_t shown = 0;
    hub->add_RewardClaimShown(UiEvent009Handler::Lambda([&](Reward* reward) {
        ++shown;
        EXPECT_NE(reward, nullptr);
    }));
    // Opened with a window and a content number but no parameters, so there is no offered reward.
    manager->OpenMenu(RewardClaimPopup::kWindowId, RewardClaimPopup::kMenuId);
    UntilTop(RewardClaimPopup::kWindowId);
    ASSERT_EQ(manager->GetTopMenuId(), RewardClaimPopup::kWindowId);
    EXPECT_EQ(manager->GetTopMenu()->ShownContentId(), RewardClaimPopup::kMenuId);
    EXPECT_EQ(shown, 0);
}

// Follows the pooled cell through two offers: taken for the chest, exchanged for a card cell when
// the content changes, and given back at the close. Free and created counts must meet again after
// each offer.
TEST_F(RewardPopupWorld, TheClaimPopupsItemCellIsARewardCellOfTheDatasKindShowingTheOfferedChest)
{
    RewardPopup::TestPlatform() = 8;
    RewardPopup::TestGate() = [] { return true; };
    // A factory and pool of the test's own take the place of the fixture's, so its counts begin at
    // 0.
    const auto factory = std::make_shared<PopupRewardCellFactory>();
    using Pool = KeyedObjectPool<Ref<RewardCell>, int32_t>;
    const auto pool = std::make_shared<Pool>(factory, 1, nullptr, PoolGrowth::AddOne, false);
    Ui::ServiceRegistry::SetShared(Ui::UiService::RewardCellPool, pool);
    // Offered twice (a decline opens the chest, so each offer a new one): the second reuses the cell the first gave back.
    for (int32_t round = 0; round < 2; ++round)
    {
        SCOPED_TRACE("offer " + std::to_string(round + 1));
        // The second offer holds 251 coins, so a cell still showing the first offer's text would
        // be found out.
        const std::shared_ptr<Reward> ready = BadgeBoardChest(6, 30), locked = BadgeBoardChest(7, 250 + round);
        // The expected text is built by the same function, and the assertion after it pins it to
        // the written-out amount.
        const std::string amount = RewardCell::BuildData(*locked, true, nullptr).AmountText;
        ASSERT_EQ(amount, "+" + std::to_string(250 + round));
        player().rewards = {ready, locked};
        board->RefreshChestBadges();
        Frames(30);
        Tap(2);
        UntilTop(RewardClaimPopup::kWindowId);
        ASSERT_EQ(manager->GetTopMenuId(), RewardClaimPopup::kWindowId);
        // The window's item place and cell count belong to the concrete class. The cast also
        // confirms which window is on top.
        auto* window = dynamic_cast<ContentPopupMenu*>(manager->GetTopMenu().Get());
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->get_ItemCellCount(), 1u);
        // Created stays at 1 in the second round too, so the pool handed out the cell that came
        // back.
        ASSERT_EQ(pool->CountCreated(0), 1) << "one standard cell made, then reused";
        EXPECT_EQ(factory->Shown(0), 1);
        EXPECT_EQ(factory->made[0]->get_Kind(), 0);
        EXPECT_EQ(RewardScreenText(factory->made[0]->AmountLabel), amount);
        EXPECT_EQ(factory->made[0]->get_transform()->get_parent(), window->ItemParent) << "under the window's item place";
        // A card cell's data takes a cell of its own kind; the chest's goes back first.
        ItemCellData card;
        // Another kind means another pool key. The window cannot refill the cell it has and must
        // exchange it.
        card.Kind = 1;
        card.AmountText = "+3";
        Ref<ItemCellDataBox> box = OrvanEngine::New<ItemCellDataBox>();
        box->value = card;
        window->SetContent(PopupContents::At(3), true, box, std::string(), nullptr, std::string());
        // The chest's cell has to be returned under its own kind. Returned under kind 1 it would
        // later come out as a card.
        EXPECT_EQ(pool->CountFree(0), 1) << "the chest's cell is back under kind 0";
        EXPECT_EQ(factory->Shown(1), 1);
        EXPECT_EQ(window->get_ItemCellCount(), 1u);
        EXPECT_TRUE(claim->OnDeclineClicked());
        Frames(60);
        EXPECT_EQ(manager->GetTopMenuId(), 0);
        // The window itself outlives its close, so the pointer can still be asked for its count.
        EXPECT_EQ(window->get_ItemCellCount(), 0u) << "the close gives the cell back";
        EXPECT_EQ(pool->CountFree(0), pool->CountCreated(0));
        EXPECT_EQ(pool->CountFree(1), pool->CountCreated(1));
        EXPECT_EQ(factory->Shown(0) + factory->Shown(1), 0);
    }
    EXPECT_EQ(factory->made.size(), 2u) << "one cell a kind, reused by the second offer";
    // Without a pool the popup shows no cell, and a data box of another type is refused.
    Ui::ServiceRegistry::SetShared(Ui::UiService::RewardCellPool, nullptr);
    player().rewards = {BadgeBoardChest(6, 30), BadgeBoardChest(7, 250)};
    board->RefreshChestBadges();
    Frames(30);
    Tap(2);
    UntilTop(RewardClaimPopup::kWindowId);
    auto* window = dynamic_cast<ContentPopupMenu*>(manager->GetTopMenu().Get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->get_ItemCellCount(), 0u);
    // The item is passed as a general script object, so a box of another type can reach the window
    // and has to be refused there.
    EXPECT_THROW(window->SetContent(PopupContents::At(3), true, OrvanEngine::New<RewardPopup::Input>(), std::string(), nullptr, std::string()), std::exception);
}
namespace
{
// Window 13 and contents 3 and 7 over a level table whose levels 2 and 3 count the same.
struct CurrencyGrantWorld : CeremonyWorld
{
    // Adds the level window 13, and the contents 3 and 7 in a stub host window. All three pay from
    // the same player, so the tests follow the balances across several openings.
    Ref<CurrencyGrantMenu> grant;
    Ref<MenuDirectory> directory;
    Ref<LevelRewardContent> levelReward;
    Ref<IdRewardContent> gift;

    void SetUp() override
    {
        CeremonyWorld::SetUp();
        // Each row is a level, its threshold and its count. Levels 2 and 3 both count 4, so going
        // from 2 to 3 is a level without a gain.
        ServiceRegistry::SetObject(GameService::LevelData, std::make_shared<LevelThresholdTable>("1\t100\t1\n2\t250\t4\n3\t500\t4\n"));
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window13");
        const Ref<OrvanEngine::Transform> top(go->AddComponent<OrvanEngine::RectTransform>().Get());
        go->AddComponent<OrvanEngine::Canvas>();
        go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
        go->AddComponent<OrvanEngine::CanvasGroup>();
        // Off while its labels and badges are attached, on when they are complete.
        go->SetActive(false);
        grant = go->AddComponent<CurrencyGrantMenu>();
        grant->LevelLabel = RewardScreenLabel(top, "Level");
        grant->AmountBadge = RewardScreenChild(top, "AmountBadge");
        grant->AmountLabel = RewardScreenLabel(Ref<OrvanEngine::Transform>(grant->AmountBadge.Get()), "Amount");
        grant->GainBadge = RewardScreenChild(top, "GainBadge");
        grant->GainLabel = RewardScreenLabel(Ref<OrvanEngine::Transform>(grant->GainBadge.Get()), "Gain");
        go->SetActive(true);
        manager->AddMenu(grant);
        // The directory must be registered before the contents are built below, because Content
        // adds to it.
        directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
        Ui::ServiceRegistry::set_MenuDirectory(directory);
        manager->AddMenu(StubWindow::Build(ClaimRewardsCommand::kGiftHost, true, true));
        levelReward = Content<LevelRewardContent>(LevelRewardContent::kMenuId);
        gift = Content<IdRewardContent>(IdRewardContent::kMenuId);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        grant = nullptr;
        levelReward = nullptr;
        gift = nullptr;
        directory = nullptr;
        CeremonyWorld::TearDown();
    }
    // Builds a content of either class with the one label both have and adds it to the directory
    // under its number, where the host window finds it.
    template <class T>
    Ref<T> Content(int32_t id)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content" + std::to_string(id));
        const Ref<OrvanEngine::Transform> top(go->AddComponent<OrvanEngine::RectTransform>().Get());
        go->SetActive(false);
        Ref<T> content = go->AddComponent<T>();
        content->AmountLabel = RewardScreenLabel(top, "Amount");
        directory->AddContent(id, go);
        return content;
    }
    double Gems() { return player().GetCurrency(CurrencyKind::Gems); }
    // Unlike the board's helper of the same name, this one also waits until the manager is free,
    // as the tests tap right afterwards.
    void UntilTop(int32_t menu)
    {
        for (int32_t i = 0; i < 400 && (manager->GetTopMenuId() != menu || manager->get_IsBusy()); ++i)
            Frame();
    }
    void OpenGift(const char* id)
    {
        // Without an identifier a null parameter is passed, which is the case of a gift that has
        // nothing to remember.
        manager->OpenMenu(ClaimRewardsCommand::kGiftHost, IdRewardContent::kMenuId, id ? OrvanEngine::String::New(id) : nullptr);
        UntilTop(ClaimRewardsCommand::kGiftHost);
    }
};
} // namespace

// The gain is the level's count less the count of the level before: level 2 gives 4 - 1 = 3 and
// level 4 gives 3 - 4 = -1. Level 1 has no level before it and keeps its whole count.
TEST_F(CurrencyGrantWorld, TheGainIsTheLevelsCountOverTheLevelBefore)
{
    // A table of its own with a fourth level that counts fewer, which the fixture's table does not
    // have.
    const LevelThresholdTable table("1\t100\t1\n2\t250\t4\n3\t500\t4\n4\t900\t3\n");
    struct Case
    {
        int32_t level;
        int32_t gain;
        size_t errors;
    };
    for (const Case& c : std::vector<Case>{{1, 1, 0},   // no level 0: it counts 0
                                           {2, 3, 0},
                                           {3, 0, 0},   // the same count: no gain
                                           {4, -1, 0},  // fewer: no gain badge either
                                           {9, 0, 1}})  // a level the table lacks: no gain, one error
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        EXPECT_EQ(CurrencyGrantMenu::GainOf(table, c.level), c.gain) << c.level;
        size_t errors = 0;
        // Only errors are counted. The four known levels must produce none.
        for (const auto& r : log.Records())
            errors += r.type == OrvanEngine::LogType::Error ? 1 : 0;
        EXPECT_EQ(errors, c.errors) << c.level;
    }
}

// The window pays 5 gems once an opening however often its claim is tapped, and
// saves with it; opened again it pays again. The gain badge shows only for a gain.
TEST_F(CurrencyGrantWorld, WindowThirteenPaysFiveGemsOnceAnOpeningAndShowsOnlyAPositiveGain)
{
    struct Case
    {
        int32_t level;
        bool gainShown;
        // With a gain the amount badge moves aside by the offset to make room. Without one it
        // stays in the middle at 0.
        float amountX;
    };
    // Grows by one payment a round, so the balance is checked over both openings and a second
    // payment in either would show.
    double expected = 0;
    for (const Case& c : std::vector<Case>{{2, true, -CurrencyGrantMenu::kBadgeOffset}, {3, false, 0.0f}})
    {
        SCOPED_TRACE("level " + std::to_string(c.level));
        player().level = c.level;
        manager->OpenMenu(CurrencyGrantMenu::kMenuId);
        UntilTop(CurrencyGrantMenu::kMenuId);
        // 400 frames (10 s) let the window finish its animation before texts and places are read.
        Frames(400);
        EXPECT_EQ(RewardScreenText(grant->LevelLabel), "LEVEL " + std::to_string(c.level));
        EXPECT_EQ(RewardScreenText(grant->AmountLabel), "5");
        EXPECT_EQ(grant->GainBadge->get_gameObject()->get_activeSelf(), c.gainShown);
        EXPECT_EQ(grant->AmountBadge->get_anchoredPosition().x, c.amountX);
        if (c.gainShown)
        {
            EXPECT_EQ(RewardScreenText(grant->GainLabel), "+3");
        }
        // Read right before the tap, so only the claim's own save is counted.
        const size_t savesBefore = saves->written.size();
        EXPECT_TRUE(grant->OnClaimClicked());
        EXPECT_FALSE(grant->OnClaimClicked()) << "a second tap pays nothing";
        EXPECT_FALSE(grant->OnClaimClicked());
        // Added once for three taps.
        expected += CurrencyGrantMenu::kAmount;
        EXPECT_EQ(Gems(), expected);
        EXPECT_EQ(saves->written.size(), savesBefore + 1) << "saved once, with the payment";
        EXPECT_EQ(manager->GetTopMenuId(), CurrencyGrantMenu::kMenuId) << "the claim leaves the window open";
        // The claim does not close the window, so the test does, and the next round can open it
        // again.
        grant->OnCloseClicked();
        UntilTop(0);
        EXPECT_EQ(manager->GetTopMenuId(), 0);
    }
}

// Content 7 pays 5 gems for an identifier once: reopened with it, it pays nothing;
// with none it pays nothing. Either way its claim closes it. Content 3 pays the
// level's count and calls its caller's handler (staying open), or closes without one.
TEST_F(CurrencyGrantWorld, AGiftPaysOncePerIdentifierAndTheLevelRewardPaysTheLevelsCount)
{
    struct Case
    {
        const char* id;
        bool pays;
    };
    double expected = 0;
    // The same identifier twice, a new one, and none. Only the first use of each name pays: 5, 5,
    // 10 and 10 gems after the rounds.
    for (const Case& c : std::vector<Case>{{"welcome", true}, {"welcome", false}, {"spring", true}, {nullptr, false}})
    {
        SCOPED_TRACE(c.id ? c.id : "(none)");
        OpenGift(c.id);
        ASSERT_EQ(manager->GetTopMenuId(), ClaimRewardsCommand::kGiftHost);
        EXPECT_EQ(gift->get_Identifier(), c.id ? c.id : "");
        EXPECT_EQ(RewardScreenText(gift->AmountLabel), "+5");
        // The return value says whether the claim paid. The second tap in the same opening answers
        // false in every round.
        EXPECT_EQ(gift->OnClaimClicked(), c.pays);
        EXPECT_FALSE(gift->OnClaimClicked()) << "one claim an opening";
        expected += c.pays ? IdRewardContent::kAmount : 0;
        EXPECT_EQ(Gems(), expected);
        UntilTop(0);
        EXPECT_EQ(manager->GetTopMenuId(), 0) << "the claim closes it";
    }
    // The paying identifiers are stored in the order of their claims, without a second welcome and
    // without an entry for the missing one.
    EXPECT_EQ(player().claimedKeys, (std::vector<std::string>{"welcome", "spring"}));

    // The currency content 3 pays in, named by the content itself and read from the balance below.
    const CurrencyKind kindZero = LevelRewardContent::kKind;
    player().level = 2;
    int32_t handled = 0;
    Ref<LevelRewardContent::InputParameters> withHandler = OrvanEngine::New<LevelRewardContent::InputParameters>();
    // With a handler the content leaves the closing to its opener. Here the handler only counts,
    // so the window must stay.
    withHandler->OnClaimed = [&handled] { ++handled; };
    manager->OpenMenu(ClaimRewardsCommand::kGiftHost, LevelRewardContent::kMenuId, withHandler);
    UntilTop(ClaimRewardsCommand::kGiftHost);
    EXPECT_EQ(RewardScreenText(levelReward->AmountLabel), "+4");
    EXPECT_TRUE(levelReward->OnClaimClicked());
    EXPECT_FALSE(levelReward->OnClaimClicked());
    // Level 2's count of 4 is paid whole: this content pays the count and not the gain.
    EXPECT_EQ(player().GetCurrency(kindZero), 4);
    EXPECT_EQ(handled, 1);
    Frames(30);
    EXPECT_EQ(manager->GetTopMenuId(), ClaimRewardsCommand::kGiftHost) << "the handler decides";
    manager->CloseMenu(true);
    UntilTop(0);
    // Without a handler it closes; at a level the table lacks it pays nothing.
    for (const int32_t level : {1, 7})
    {
        player().level = level;
        manager->OpenMenu(ClaimRewardsCommand::kGiftHost, LevelRewardContent::kMenuId);
        UntilTop(ClaimRewardsCommand::kGiftHost);
        EXPECT_EQ(levelReward->OnClaimClicked(), level == 1);
        if (level != 1)
            manager->CloseMenu(true);
        UntilTop(0);
        EXPECT_EQ(manager->GetTopMenuId(), 0);
    }
    // 4 from level 2 and 1 from level 1. Level 7 added nothing.
    EXPECT_EQ(player().GetCurrency(kindZero), 5);
}
namespace
{
// Window 18 in code: a reel 1000 units wide around the middle, its cells from the bare
// cell stand-in (280 wide), and a presenter with one cell and a chest.
struct RewardOpeningWorld : CeremonyWorld
{
    // Window 18 over the fixture's pool and presenter parts. The test drives it as the player
    // would, through its spin, stop and presenter taps.
    Ref<RewardOpeningMenu> reel;

    void SetUp() override
    {
        CeremonyWorld::SetUp();
        // A finer step than the base fixture's 0.025 s. The reel moves by its speed times the
        // step, so small steps keep the last movement before the stop short enough to check
        // against.
        TestDevice::UnscaledDeltaTime() = 1.0f / 240.0f;
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window18");
        const Ref<OrvanEngine::Transform> top(go->AddComponent<OrvanEngine::RectTransform>().Get());
        go->AddComponent<OrvanEngine::Canvas>();
        go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
        go->AddComponent<OrvanEngine::CanvasGroup>();
        go->SetActive(false);
        reel = go->AddComponent<RewardOpeningMenu>();
        Ref<OrvanEngine::RectTransform> viewport = RewardScreenChild(top, "Reel");
        // Anchored in the middle with a fixed size, so a cell position of 0 means the centre of
        // the reel.
        viewport->set_anchorMin(OrvanEngine::Vector2(0.5f, 0.5f));
        viewport->set_anchorMax(OrvanEngine::Vector2(0.5f, 0.5f));
        viewport->set_sizeDelta(OrvanEngine::Vector2(1000, 300));
        Ref<OrvanEngine::RectTransform> cells = RewardScreenChild(Ref<OrvanEngine::Transform>(viewport.Get()), "Cells");
        cells->set_anchorMin(OrvanEngine::Vector2(0.5f, 0.5f));
        cells->set_anchorMax(OrvanEngine::Vector2(0.5f, 0.5f));
        reel->ReelViewport = viewport;
        reel->ReelParent = Ref<OrvanEngine::Transform>(cells.Get());
        Ref<OrvanEngine::RectTransform> presenterRoot = RewardScreenChild(top, "Presenter");
        // One slot and a chest are all the presenter needs here, as the rewards in these tests
        // show a single cell.
        Ref<CeremonyPresenter> presenter = presenterRoot->get_gameObject()->AddComponent<CeremonyPresenter>();
        presenter->CenterSlot = RewardScreenChild(Ref<OrvanEngine::Transform>(presenterRoot.Get()), "CenterSlot");
        presenter->Chest = RewardScreenChild(Ref<OrvanEngine::Transform>(presenterRoot.Get()), "Chest")->get_gameObject();
        reel->Presenter = presenter;
        go->SetActive(true);
        // Added after it is switched on and complete. From here the manager can open it by its
        // number.
        manager->AddMenu(reel);
    }
    void TearDown() override
    {
        reel = nullptr;
        CeremonyWorld::TearDown();
    }
    void OpenWith(std::shared_ptr<Reward> reward)
    {
        Ref<RewardOpeningMenu::Input> box = OrvanEngine::New<RewardOpeningMenu::Input>();
        box->OfferedReward = std::move(reward);
        manager->OpenMenu(RewardOpeningMenu::kMenuId, 0, box);
        // Waits for the window on top and a free manager, at most 400 frames.
        for (int32_t i = 0; i < 400 && (manager->GetTopMenuId() != RewardOpeningMenu::kMenuId || manager->get_IsBusy()); ++i)
            Frame();
    }
    void UntilClosed()
    {
        // 2000 frames at this step are a little over 8 s, long enough for the slowing, the claim
        // and the close.
        for (int32_t i = 0; i < 2000 && manager->GetTopMenuId() != 0; ++i)
            Frame();
    }
};
} // namespace

// The reel turns until stopped, then the next cell from the right comes to rest in the
// middle; the window's reward, which every cell shows, is granted once, off the pending
// list and saved, and the window closes. A second stop keeps the first target.
TEST_F(RewardOpeningWorld, TheReelStopsItsTargetInTheMiddleAndGrantsTheRewardItsCellsShowOnce)
{
    const std::shared_ptr<Reward> chest = BadgeBoardChest(6, 120);
    player().rewards = {chest};
    OpenWith(chest);
    ASSERT_EQ(manager->GetTopMenuId(), RewardOpeningMenu::kMenuId);
    // Eight cells of 280 are 2240 units, more than twice the width of the viewport, so cells can
    // leave on one side and come in on the other out of sight.
    ASSERT_EQ(reel->get_Cells().size(), 8u);
    for (const Ref<RewardCell>& cell : reel->get_Cells())
        EXPECT_EQ(cell->get_Data().AmountText, "+120") << "every cell shows the reward the stop claims";
    reel->OnSpinClicked();
    // A quarter of a second of turning without a stop. The reel has no end of its own at this
    // point.
    Frames(60);
    EXPECT_TRUE(reel->get_IsSpinning());
    EXPECT_EQ(Coins(), 0) << "nothing is paid while it turns";
    reel->OnStopClicked();
    // The stop picks its target on a following frame, so the target is read after two.
    Frames(2);
    const Ref<RewardCell> target = reel->get_Target();
    ASSERT_TRUE(target);
    // Tapped again while the reel is slowing. The loop below checks in every frame that the target
    // did not change.
    reel->OnStopClicked();
    const size_t savesBefore = saves->written.size();
    for (int32_t i = 0; i < 2000 && reel->get_IsSpinning(); ++i)
    {
        Frame();
        EXPECT_EQ(reel->get_Target(), target) << "the second stop keeps the first target";
    }
    EXPECT_FALSE(reel->get_IsSpinning());
    // Exactly 0 and not merely near it: the last step puts the target on the middle.
    EXPECT_EQ(target->get_transform().As<OrvanEngine::RectTransform>()->get_anchoredPosition().x, 0.0f) << "at rest in the middle";
    // The settle is the distance that last step had to bridge. A large one would mean that the
    // cell jumped into place.
    EXPECT_LT(std::abs(reel->get_Settle()), 6.0f) << "the slowing itself brought it there, within a frame's travel";
    EXPECT_EQ(Coins(), 120);
    EXPECT_TRUE(player().rewards.empty()) << "off the pending list";
    // One write since the stop, so the grant and the removal from the list were saved together.
    EXPECT_EQ(saves->written.size(), savesBefore + 1);
    UntilClosed();
    EXPECT_EQ(manager->GetTopMenuId(), 0) << "it closes itself";
    EXPECT_EQ(Coins(), 120) << "granted once";
}

// A tap on the presenter claims only once it is opened, and a tap while claiming does
// nothing; opened bare, the window grants nothing and still closes after its stop, even
// with a viewport no cell comes into from beyond its right edge.
TEST_F(RewardOpeningWorld, APresenterTapClaimsOnlyOnceOpenedAndABareOpeningGrantsNothing)
{
    const std::shared_ptr<Reward> chest = BadgeBoardChest(6, 80);
    player().rewards = {chest};
    OpenWith(chest);
    // The presenter's chest has not been opened, so this tap is not a claim.
    reel->OnPresenterTapped(reel->Presenter);
    Frames(10);
    EXPECT_FALSE(reel->get_IsClaiming()) << "the chest is still closed";
    reel->Presenter->Open();
    reel->OnPresenterTapped(reel->Presenter);
    EXPECT_TRUE(reel->get_IsClaiming());
    // A second tap and a spin while the claim is running. Neither may start anything, or the 80
    // coins would be paid again.
    reel->OnPresenterTapped(reel->Presenter);
    reel->OnSpinClicked();
    EXPECT_FALSE(reel->get_IsSpinning()) << "no spin once claiming";
    UntilClosed();
    EXPECT_EQ(Coins(), 80);
    EXPECT_TRUE(player().rewards.empty());

    // A viewport wider than the eight cells still stops (on the rightmost cell right of the middle).
    reel->ReelViewport->set_sizeDelta(OrvanEngine::Vector2(3000, 300));
    // Opened without parameters: the reel has cells to turn but no reward to give.
    manager->OpenMenu(RewardOpeningMenu::kMenuId);
    for (int32_t i = 0; i < 400 && manager->GetTopMenuId() != RewardOpeningMenu::kMenuId; ++i)
        Frame();
    // Stopped in the same frame the spin began, so the target has to be chosen from the cells as
    // they lie.
    reel->OnSpinClicked();
    reel->OnStopClicked();
    UntilClosed();
    ASSERT_TRUE(reel->get_Target());
    EXPECT_EQ(reel->get_Target()->get_transform().As<OrvanEngine::RectTransform>()->get_anchoredPosition().x, 0.0f);
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    // Nothing was granted and the coins are unchanged from the first part, though the window went
    // through its stop and closed itself.
    EXPECT_FALSE(reel->get_Claimed());
    EXPECT_EQ(Coins(), 80);
}
// A restart stops whatever of the opening ran (here the turning reel) and opens the same
// reward again; the claim after it pays once.
TEST_F(RewardOpeningWorld, ARestartStopsTheTurningReelAndOpensTheSameRewardAgain)
{
    const std::shared_ptr<Reward> chest = BadgeBoardChest(6, 50);
    player().rewards = {chest};
    OpenWith(chest);
    reel->OnSpinClicked();
    Frames(30);
    // Makes sure there is a turning reel to interrupt. Without it the restart would prove nothing.
    ASSERT_TRUE(reel->get_IsSpinning());
    // The offered reward is kept through the restart and the cells are filled from it again. It is
    // still pending, because nothing was claimed before.
    reel->RestartOpening();
    Frames(2);
    EXPECT_FALSE(reel->get_IsSpinning());
    EXPECT_EQ(reel->get_Reward(), chest);
    for (const Ref<RewardCell>& cell : reel->get_Cells())
        EXPECT_EQ(cell->get_Data().AmountText, "+50");
    // A restarted opening is a real one. As a preview it would not pay at the stop that follows.
    EXPECT_FALSE(reel->get_IsPreview());
    reel->OnSpinClicked();
    Frames(30);
    reel->OnStopClicked();
    UntilClosed();
    // One payment of 50 for two openings.
    EXPECT_EQ(Coins(), 50);
    EXPECT_TRUE(player().rewards.empty());
}

namespace
{
// Content 69 in a host window: an emblem 260 units at (10, 20), an amount, three rows.
struct ShieldWorld : CeremonyWorld
{
    // Content 69 in the same stub host window the gifts use. The emblem gets a size and place of
    // its own, so the tests can tell an untouched emblem from one moved by its parameters.
    Ref<MenuDirectory> directory;
    Ref<ShieldMenu> shield;

    void SetUp() override
    {
        CeremonyWorld::SetUp();
        directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
        Ui::ServiceRegistry::set_MenuDirectory(directory);
        manager->AddMenu(StubWindow::Build(ClaimRewardsCommand::kGiftHost, true, true));
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content69");
        const Ref<OrvanEngine::Transform> top(go->AddComponent<OrvanEngine::RectTransform>().Get());
        // Inactive until the directory takes it. The host shows it when it opens.
        go->SetActive(false);
        shield = go->AddComponent<ShieldMenu>();
        Ref<OrvanEngine::RectTransform> panel = RewardScreenChild(top, "Panel");
        // The panel is the part that grows in, so the sequencer sits on it and the rest of the
        // content hangs below it.
        shield->Panel = panel->get_gameObject()->AddComponent<TweenSequencer>();
        Ref<OrvanEngine::RectTransform> emblem = RewardScreenChild(Ref<OrvanEngine::Transform>(panel.Get()), "Emblem");
        emblem->set_sizeDelta(OrvanEngine::Vector2(260, 260));
        emblem->set_anchoredPosition(OrvanEngine::Vector2(10, 20));
        shield->Emblem = emblem->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        shield->AmountText = RewardScreenLabel(Ref<OrvanEngine::Transform>(panel.Get()), "Amount");
        shield->TitleText = RewardScreenLabel(Ref<OrvanEngine::Transform>(panel.Get()), "Title");
        shield->DescriptionText = RewardScreenLabel(Ref<OrvanEngine::Transform>(panel.Get()), "Description");
        Ref<OrvanEngine::RectTransform> rows = RewardScreenChild(Ref<OrvanEngine::Transform>(panel.Get()), "Rows");
        shield->RowSection = rows->get_gameObject();
        const Ref<OrvanEngine::Transform> r(rows.Get());
        shield->RowIcon0 = RewardScreenChild(r, "Icon0")->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        shield->RowIcon1 = RewardScreenChild(r, "Icon1")->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        shield->RowIcon2 = RewardScreenChild(r, "Icon2")->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        shield->RowText0 = RewardScreenLabel(r, "Text0");
        shield->RowText1 = RewardScreenLabel(r, "Text1");
        shield->RowText2 = RewardScreenLabel(r, "Text2");
        directory->AddContent(ShieldMenu::kMenuId, go);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        shield = nullptr;
        directory = nullptr;
        CeremonyWorld::TearDown();
    }
    void UntilIdle(int32_t top)
    {
        // Waits for the given menu on top and a free manager. 0 stands for no menu, which is how
        // the tests wait for a finished close.
        for (int32_t i = 0; i < 400 && (manager->GetTopMenuId() != top || manager->get_IsBusy()); ++i)
            Frame();
    }
};
} // namespace

// What the popup shows of its parameters: the amount only above 0, the emblem's own
// size and place unless others are given, the rows of the given contents (no more than
// it has, with a warning) and no row section without contents or a milestone floor.
// Its opener hears of the close once the popup is gone.
TEST_F(ShieldWorld, TheShieldShowsItsAmountEmblemAndRowsAsGivenAndTellsItsOpenerAfterItsClose)
{
    struct Case
    {
        const char* name;
        double amount;
        OrvanEngine::Vector2 size, position;
        // -1 means no list is passed at all, which hides the row section. A list that is passed
        // shows it.
        int32_t rewards;
        bool amountShown;
        OrvanEngine::Vector2 wantSize, wantPosition;
        int32_t rows;
        size_t warnings;
    };
    // A size or place of (0, 0) in the parameters counts as not given, and the emblem keeps its
    // own 260 by 260 at (10, 20).
    const OrvanEngine::Vector2 zero(0, 0);
    for (const Case& c : std::vector<Case>{
             {"no amount, the emblem's own size and place, no rows", 0, zero, zero, -1, false, {260, 260}, {10, 20}, 0, 0},
             {"an amount, moved up by 40", 250, zero, {0, 40}, 2, true, {260, 260}, {0, 40}, 2, 0},
             {"four contents for three rows", 5, {100, 120}, zero, 4, true, {100, 120}, {10, 20}, 3, 1}})
    {
        SCOPED_TRACE(c.name);
        Ref<ShieldMenu::InputParameters> box = OrvanEngine::New<ShieldMenu::InputParameters>();
        box->Amount = c.amount;
        box->IconSize = c.size;
        box->IconPosition = c.position;
        box->Title = "A SHIELD";
        box->Description = "Stronger";
        if (c.rewards >= 0)
        {
            box->Rewards = std::make_shared<std::vector<ShieldMenu::RewardContent>>();
            // The contents have no icon, just a text with their number, so row 0 can be checked to
            // show the first of them.
            for (int32_t i = 0; i < c.rewards; ++i)
                box->Rewards->push_back({nullptr, "row " + std::to_string(i)});
        }
        int32_t closed = 0;
        // The counter is read twice below: still 0 right after the close is requested, and 1 when
        // the popup is gone.
        box->OnClosed = [&closed] { ++closed; };
        OrvanEngine::scripttest::ScriptLogCapture log;
        manager->OpenMenu(ClaimRewardsCommand::kGiftHost, ShieldMenu::kMenuId, box);
        UntilIdle(ClaimRewardsCommand::kGiftHost);
        size_t warnings = 0;
        // Only warnings are counted. The case with four contents for three rows has to produce
        // exactly one.
        for (const auto& r : log.Records())
            warnings += r.type == OrvanEngine::LogType::Warning ? 1 : 0;
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(shield->AmountText->get_gameObject()->get_activeSelf(), c.amountShown);
        if (c.amountShown)
        {
            EXPECT_EQ(RewardScreenText(shield->AmountText), MenuHelper::FormatNumber(c.amount));
        }
        const Ref<OrvanEngine::RectTransform> emblem = shield->Emblem->get_transform().As<OrvanEngine::RectTransform>();
        EXPECT_EQ(emblem->get_sizeDelta().x, c.wantSize.x);
        EXPECT_EQ(emblem->get_sizeDelta().y, c.wantSize.y);
        EXPECT_EQ(emblem->get_anchoredPosition().y, c.wantPosition.y);
        EXPECT_EQ(shield->get_ShownRows(), c.rows);
        // Goes by whether a list was given and not by the number of rows.
        EXPECT_EQ(shield->RowSection->get_activeSelf(), c.rewards >= 0);
        if (c.rows > 0)
        {
            EXPECT_EQ(RewardScreenText(shield->RowText0), "row 0");
        }
        EXPECT_EQ(RewardScreenText(shield->TitleText), "A SHIELD");
        // The panel starts small and grows. A scale of 1 says that the growth ran to its end.
        EXPECT_EQ(shield->Panel->get_Transform()->get_localScale().y, 1.0f) << "grown in";
        manager->CloseMenu(true);
        EXPECT_EQ(closed, 0) << "not before the close transition";
        UntilIdle(0);
        EXPECT_EQ(closed, 1);
    }
}

// A floor's milestone icons come from the shop's sheet, which nothing loads before the popup opens:
// the popup finds them all the same, the sheet loaded once, at its first look-up.
TEST_F(ShieldWorld, AFloorsMilestoneIconsComeFromTheShopSheetThatNothingLoadedBeforeIt)
{
    FloorMilestones milestones(MilestoneRules::FromSettings(ShopSettings::Current()));
    int32_t floor = 0;
    std::vector<MilestoneIcon> icons;
    // Looks for the first floor that has a milestone under the current settings, so the test does
    // not depend on a fixed floor number.
    for (int32_t f = 1; f <= 200 && icons.empty(); ++f)
    {
        floor = f;
        icons = milestones.IconsAt(f, f);
    }
    ASSERT_FALSE(icons.empty()) << "no floor with a milestone";
    // Records what is loaded, so the test can count the loads of the shop's sheet.
    auto source = std::make_shared<RecordingSheets>();
    std::vector<Ref<OrvanEngine::Sprite>> sprites;
    // The sprites are named by icon key, and the list index is that key. The check below uses it
    // to find the expected sprite.
    for (int32_t key = 0; key < 5; ++key)
        sprites.push_back(NamedSprite("milestone_" + std::to_string(key), OrvanEngine::scripttest::MakeTestTexture(4, 4)));
    // The cache asks its source by the full path, so the sheet is filed under prefix and name.
    const std::string sheet = std::string(SpriteCache::SheetPathPrefix) + AugmentTabMenu::kSheet;
    source->sheets[sheet] = SheetOf(sprites);
    auto cache = std::make_shared<SpriteCache>(source);
    Ui::ServiceRegistry::set_SpriteCache(cache);
    // Withdraws the cache when the test function is left, also by a failed assertion, which
    // returns early and would skip a plain last line.
    struct Restore
    {
        ~Restore() { Ui::ServiceRegistry::set_SpriteCache(nullptr); }
    } restore;
    // The premise of the test: nothing has loaded the sheet yet, so the popup has to see to it.
    ASSERT_FALSE(cache->IsSheetLoaded(AugmentTabMenu::kSheet));
    Ref<ShieldMenu::InputParameters> box = OrvanEngine::New<ShieldMenu::InputParameters>();
    box->MilestoneFloor = floor;
    manager->OpenMenu(ClaimRewardsCommand::kGiftHost, ShieldMenu::kMenuId, box);
    UntilIdle(ClaimRewardsCommand::kGiftHost);
    const Ref<OrvanEngine::UI::Image> rows[] = {shield->RowIcon0, shield->RowIcon1, shield->RowIcon2};
    // The popup has three rows, so a floor with more milestones shows its first three.
    ASSERT_EQ(shield->get_ShownRows(), static_cast<int32_t>(std::min<size_t>(icons.size(), 3)));
    for (size_t i = 0; i < icons.size() && i < 3; ++i)
    {
        // Guards the index in the next line. A key without a sprite would read past the end of the
        // list.
        ASSERT_LT(icons[i].IconKey, static_cast<int32_t>(sprites.size()));
        EXPECT_EQ(rows[i]->get_sprite().Get(), sprites[static_cast<size_t>(icons[i].IconKey)].Get()) << "row " << i;
    }
    // Several icons come from the one sheet. Looking each up must not load it again.
    EXPECT_EQ(std::count(source->loads.begin(), source->loads.end(), sheet), 1);
    manager->CloseMenu(true);
    UntilIdle(0);
}

// ---- the presenter's slots ------------------------------------------------------

namespace
{
// The window's presenter's three slots.
struct SlottedCeremonyWorld : CeremonyWorld
{
    // The three slots, taken from the presenter once the base fixture has built the window. The
    // card and pack fixtures build on this one.
    Ref<OrvanEngine::RectTransform> left, centre, right;

    void SetUp() override
    {
        CeremonyWorld::SetUp();
        left = window->Presenter->LeftSlot;
        centre = window->Presenter->CenterSlot;
        right = window->Presenter->RightSlot;
    }
    // Coins, gems, keys and souls, as many as asked: a cell each.
    static std::shared_ptr<Reward> Parts(int32_t n)
    {
        // Fills one currency after the other, so Parts(2) is coins and gems. The amounts are 100,
        // 2, 3 and 4, which lets the sums in the tests be traced back to the rewards.
        auto r = std::make_shared<Reward>();
        if (n > 0)
            r->kind1Shares = {100};
        if (n > 1)
            r->kind2Shares = {2};
        if (n > 2)
            r->kind4Shares = {3};
        if (n > 3)
            r->kind6Shares = {4};
        return r;
    }
    struct Place
    {
        float x, y, degrees;
    };
    // Each cell's slot and where that slot stands, in cell order.
    void ExpectPlaces(const std::vector<Ref<OrvanEngine::RectTransform>>& slots, const std::vector<Place>& places)
    {
        const CeremonyPresenter& presenter = *window->Presenter;
        // Asserted before the loop because both lists are read by index. With another number of
        // cells the loop would leave them.
        ASSERT_EQ(presenter.get_CellCount(), static_cast<int32_t>(places.size()));
        for (size_t i = 0; i < places.size(); ++i)
        {
            SCOPED_TRACE("cell " + std::to_string(i));
            const Ref<RewardCell> cell = presenter.GetCell(static_cast<int32_t>(i));
            ASSERT_TRUE(cell);
            // The cell hangs in its slot and does not move by itself. The slot is what spreads and
            // turns, so its position is the one compared.
            EXPECT_EQ(cell->get_transform()->get_parent(), Ref<OrvanEngine::Transform>(slots[i].Get()));
            const auto rect = cell->get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
            EXPECT_EQ(rect->get_sizeDelta(), OrvanEngine::Vector2(300, 300));
            const OrvanEngine::Vector2 at = slots[i]->get_anchoredPosition();
            EXPECT_NEAR(at.x, places[i].x, 0.01f);
            EXPECT_NEAR(at.y, places[i].y, 0.01f);
            // Euler angles are read from 0 to 360, so a slot turned by -5 degrees comes back as
            // 355. Taking off 360 above 180 gives the signed angle again.
            float degrees = slots[i]->get_localEulerAngles().z;
            degrees = degrees > 180 ? degrees - 360 : degrees;
            EXPECT_NEAR(degrees, places[i].degrees, 0.01f);
        }
    }
};
} // namespace

// The first cell takes the centre slot, the second the left, the third the right; two or three
// spread apart behind the closed chest (the chest opens on them spread, and only then do they
// take taps), one stays in the middle, and a fourth waits in the centre with a warning. The close
// gives every cell back, and each showing reuses the cells the last gave back.
TEST_F(SlottedCeremonyWorld, TwoOrThreeCellsSpreadFromTheirSlotsAndAFourthWaitsInTheCentre)
{
    struct Case
    {
        int32_t cells;
        std::vector<Ref<OrvanEngine::RectTransform>> slots;
        std::vector<Place> places;
    };
    // The spread places for each number of cells. With two the centre slot itself moves to the
    // right, at 225, so the pair stands even. With four nothing spreads, and the last cell shares
    // the centre slot with the first.
    const std::vector<Case> cases = {
        {1, {centre}, {{0, 0, 0}}},
        {2, {centre, left}, {{225, -50, 0}, {-225, -50, 0}}},
        {3, {centre, left, right}, {{0, 0, 0}, {-320, -100, 5}, {320, -100, -5}}},
        {4, {centre, left, right, centre}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cells) + " cells");
        OrvanEngine::scripttest::ScriptLogCapture log;
        CeremonyInputParameters p;
        p.Title = "Chest";
        p.SingleReward = Parts(c.cells);
        Open(p);
        ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
        // One second, in which the spreading runs behind the closed chest.
        Frames(40);
        const CeremonyPresenter& presenter = *window->Presenter;
        ExpectPlaces(c.slots, c.places);
        for (int32_t i = 0; i < presenter.get_CellCount(); ++i)
            EXPECT_FALSE(presenter.GetCell(i)->get_gameObject()->get_activeSelf()) << "hidden behind the chest";
        EXPECT_FALSE(presenter.get_IsSpreading());
        // Opens the chest. The places are checked again afterwards, so a spread that started only
        // now would be caught in the middle.
        window->OnTap();
        Frames(2);
        ASSERT_TRUE(presenter.get_IsRevealed());
        ExpectPlaces(c.slots, c.places);
        for (int32_t i = 0; i < presenter.get_CellCount(); ++i)
        {
            EXPECT_TRUE(presenter.GetCell(i)->get_gameObject()->get_activeSelf()) << "shown as the chest opens";
            // Before the opening the cells are hidden. From here they can be tapped, for which
            // their data has to say so.
            EXPECT_TRUE(presenter.GetCell(i)->get_Data().Interactable);
        }
        const std::vector<std::string> messages = log.Messages();
        const auto count = [&messages](const std::string& prefix) {
            return std::count_if(messages.begin(), messages.end(), [&prefix](const std::string& m) { return m.rfind(prefix, 0) == 0; });
        };
        // The message about the spreading appears once for two or three cells and not at all for
        // one or four.
        EXPECT_EQ(count("Ceremony: " + std::to_string(c.cells) + " cells spread to "), c.cells == 2 || c.cells == 3 ? 1 : 0);
        EXPECT_EQ(count(CeremonyPresenter::kExtraCellWarning), c.cells > 3 ? 1 : 0);
        manager->CloseAllMenusAtOnce();
        Frames(5);
        EXPECT_EQ(presenter.get_CellCount(), 0);
        EXPECT_EQ(pool->CountFree(0), pool->CountCreated(0)) << "every cell back in the pool";
        // The cases rise from one to four cells, so each showing may add just one new cell to
        // those it reuses.
        EXPECT_EQ(factory->made.size(), static_cast<size_t>(c.cells)) << "the cells of the last showing reused";
        // The slots belong to the window and not to a showing. Left spread, they would misplace
        // the next reward's single cell.
        for (const auto& slot : {left, centre, right})
            EXPECT_EQ(slot->get_anchoredPosition(), OrvanEngine::Vector2(0, 0)) << "slots back in the middle";
    }
}

// A queue of three cells then two: the second reward starts from slots put back (the right one
// unturned in the middle), spreads to the two-cell places with the cells the first gave back,
// and each reward is granted once as the window moves past it.
TEST_F(SlottedCeremonyWorld, TheNextRewardOfAQueueSpreadsFromSlotsPutBackWithReusedCells)
{
    auto queue = std::make_shared<CeremonyRewardQueue>();
    // Three cells first and two second, so one slot is used by the first reward and must be found
    // unused by the second.
    for (int32_t n : {3, 2})
    {
        std::shared_ptr<Reward> r = Parts(n);
        player().rewards.push_back(r);
        // False puts each reward behind its chest, so each needs a tap to open and one to move on.
        queue->emplace_back(r, false);
    }
    CeremonyInputParameters p;
    p.Title = "Chests";
    p.RewardQueue = queue;
    p.GrantRewards = true;
    Open(p);
    ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    Frames(40);
    window->OnTap();
    Frames(2);
    ExpectPlaces({centre, left, right}, {{0, 0, 0}, {-320, -100, 5}, {320, -100, -5}});
    // The first tap opened the chest, and this one ends the wait and moves the queue to its second
    // reward.
    window->OnTap();
    Frames(40);
    EXPECT_EQ(Coins(), 100) << "the first granted as the window moved past it";
    ASSERT_EQ(window->get_QueuedCount(), 0u);
    ExpectPlaces({centre, left}, {{225, -50, 0}, {-225, -50, 0}});
    // The right slot stood at (320, -100), turned by -5 degrees. The two-cell reward does not use
    // it, so any rest of that would stay visible.
    EXPECT_EQ(right->get_anchoredPosition(), OrvanEngine::Vector2(0, 0));
    EXPECT_EQ(right->get_localRotation(), OrvanEngine::Quaternion::get_identity());
    EXPECT_EQ(factory->made.size(), 3u);
    // Three cells were made and two are in use. The second reward needed no new one.
    EXPECT_EQ(pool->CountFree(0), 1) << "the third cell waits in the pool";
    window->OnTap();
    for (int32_t i = 0; i < 600 && (manager->GetTopMenuId() == CeremonyMenu::kMenuId || manager->get_IsBusy()); ++i)
        Frame();
    EXPECT_NE(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    // 100 coins from each of the two rewards. The gems are 2 + 2.
    EXPECT_EQ(Coins(), 200);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 4);
    EXPECT_TRUE(player().rewards.empty());
    EXPECT_EQ(pool->CountFree(0), 3);
}

// ---- card offers -----------------------------------------------------------------

namespace
{
// The HUD as the ceremony reaches it: what it was asked to fly.
struct RecordingCeremonyHud : ICeremonyHud
{
    // What one call of FlyIcon asked for. The sprite and the last argument are not recorded, as no
    // test compares them.
    struct Icon
    {
        int32_t kind, count;
        double amount;
        float x, y;
    };
    std::vector<Icon> icons;
    int32_t rewardFlights = 0;
    std::vector<std::shared_ptr<Reward>> flown;
    // Only writes down the rewards. The empty routine it returns gives the window nothing to wait
    // for, so the close goes on at once.
    OrvanEngine::Enumerator FlyRewardsRoutine(const std::vector<std::shared_ptr<Reward>>& rewards, bool, bool, float, float) override
    {
        ++rewardFlights;
        flown.insert(flown.end(), rewards.begin(), rewards.end());
        return nullptr;
    }
    void FlyIcon(int32_t kind, int32_t count, const Ref<OrvanEngine::Sprite>&, double amount, float x, float y, float) override
    {
        icons.push_back({kind, count, amount, x, y});
    }
    void Refresh() override {}
    // Always ready, so the window has no reason to skip the flight.
    bool IsReady() const override { return true; }
};

// A queue of two: at the finish every reward the window showed flies to the HUD, in order, once.
TEST_F(SlottedCeremonyWorld, AQueueFliesEveryRewardItShowedAtItsFinish)
{
    // Set as the window's HUD before it opens. The base fixture clears it again in TearDown.
    const auto hud = std::make_shared<RecordingCeremonyHud>();
    CeremonyMenu::Hud() = hud;
    auto queue = std::make_shared<CeremonyRewardQueue>();
    const std::shared_ptr<Reward> first = Parts(1), second = Parts(2);
    for (const std::shared_ptr<Reward>& r : {first, second})
    {
        player().rewards.push_back(r);
        queue->emplace_back(r, false);
    }
    CeremonyInputParameters p;
    p.RewardQueue = queue;
    p.GrantRewards = true;
    Open(p);
    Frames(40);
    // At most four taps: one to open and one to move on for each of the two rewards. The condition
    // stops tapping if the window closes sooner.
    for (int32_t tap = 0; tap < 4 && manager->GetTopMenuId() == CeremonyMenu::kMenuId; ++tap)
    {
        window->OnTap();
        Frames(60);
    }
    for (int32_t i = 0; i < 600 && (manager->GetTopMenuId() == CeremonyMenu::kMenuId || manager->get_IsBusy()); ++i)
        Frame();
    EXPECT_NE(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    // One flight at the end for the whole queue and not one a reward. The list it carried has
    // both, in the order they were shown.
    EXPECT_EQ(hud->rewardFlights, 1);
    EXPECT_EQ(hud->flown, (std::vector<std::shared_ptr<Reward>>{first, second}));
    EXPECT_TRUE(player().rewards.empty());
}

// A table of three cards at simple prices, a HUD that records and a stub for window 10, which
// opens when the player is short of gems.
struct CardCeremonyWorld : SlottedCeremonyWorld
{
    std::shared_ptr<RecordingCeremonyHud> hud = std::make_shared<RecordingCeremonyHud>();

    void SetUp() override
    {
        SlottedCeremonyWorld::SetUp();
        CeremonyMenu::Hud() = hud;
        // Regular cards cost 20 and special ones 50. The chance for special cards is 0, because
        // the tests mark their special card by hand.
        CardTable::SetCurrent(std::make_shared<CardTable>(CardTable::FromText(R"({"regularPrice": 20, "specialPrice": 50, "specialChance": 0,
            "paidPicks": true, "cards": [
            {"id": "Might", "effect": "Damage", "icon": "card_might", "name": "card.might", "value": 0.05, "specialValue": 0.12, "growth": 0.1},
            {"id": "Keen", "effect": "CritChance", "icon": "card_keen", "name": "card.keen", "value": 0.03, "specialValue": 0.07, "growth": 0.1},
            {"id": "Swift", "effect": "Speed", "icon": "card_swift", "name": "card.swift", "value": 0.04, "specialValue": 0.1, "growth": 0.1}]})")));
        // The top-up suggestion's window, over the ceremony.
        manager->AddMenu(StubWindow::Build(10, true, false));
    }
    void TearDown() override
    {
        // The augment source and the table are static. One test installs the source, so it is
        // removed here for all of them.
        CardAugments::Source() = nullptr;
        CardTable::SetCurrent(nullptr);
        SlottedCeremonyWorld::TearDown();
    }
    // A pending offer of the cards (the second special), opened as the console's word opens it.
    std::shared_ptr<Reward> OpenOffer(int32_t level, std::vector<std::string> ids = {"Might", "Keen", "Swift"})
    {
        auto r = std::make_shared<Reward>();
        r->type = CardOffer::kRewardType;
        r->modifierChoice = std::make_shared<RewardModifierChoice>();
        // The level decides the growth of the values. The cards are worth their plain value at
        // level 0 and a fifth more at level 2.
        r->modifierChoice->level = level;
        for (size_t i = 0; i < ids.size(); ++i)
            r->modifierChoice->entries.push_back({ids[i], i == 1 ? "1" : "0", false});
        // An entry is the card's id, the text 1 for special or 0 for regular, and whether it has
        // been taken. The card in the second place is the special one.
        player().rewards.push_back(r);
        CeremonyInputParameters p;
        p.Title = "Cards";
        p.SingleReward = r;
        p.GrantRewards = true;
        // Besides granting, the window takes this reward off the pending list, where it stays
        // until the window moves past it.
        p.TakeFromPending = true;
        Open(p);
        return r;
    }
    // Frames until the routine waits for a pick or a button.
    void UntilPending()
    {
        // The presenter says when its routine waits for a choice. Before that a click on a card
        // would find the deal still running.
        for (int32_t i = 0; i < 400 && !window->Presenter->get_PickPending(); ++i)
            Frame();
        ASSERT_TRUE(window->Presenter->get_PickPending());
    }
    // The places whose price button is visible now, from 0 for the centre cell's card onwards.
    std::vector<int32_t> PricesShown()
    {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < 3; ++i)
            if (window->Presenter->PriceRow->GetChild(i)->get_gameObject()->get_activeSelf())
                shown.push_back(i);
        return shown;
    }
    void UntilClosed()
    {
        // 800 frames are 20 s, room for the last wait, the flights and the close.
        for (int32_t i = 0; i < 800 && (manager->GetTopMenuId() == CeremonyMenu::kMenuId || manager->get_IsBusy()); ++i)
            Frame();
        ASSERT_NE(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    }
    // Each taken card flew once into the cards' HUD element, one icon worth 1; then the window's
    // own flight. The record starts again.
    void ExpectCardFlights(int32_t taken)
    {
        // Asserted first because the loop reads by index. The flights recorded must be one a card
        // taken, so a card that was refused must not fly.
        ASSERT_EQ(hud->icons.size(), static_cast<size_t>(taken));
        for (size_t i = 0; i < hud->icons.size(); ++i)
        {
            EXPECT_EQ(hud->icons[i].kind, CeremonyPresenter::kCardHudKind);
            EXPECT_EQ(hud->icons[i].count, 1);
            EXPECT_EQ(hud->icons[i].amount, 1.0);
        }
        EXPECT_EQ(hud->rewardFlights, 1);
        // Emptied for the next case, as the same HUD serves the whole test.
        hud->icons.clear();
        hud->rewardFlights = 0;
    }
};
} // namespace

// Three cards dealt face up with their values at the offer's level, turned and shuffled into
// the centre, left and right places; the free pick, then paid picks under the price buttons of
// the cards not taken (a special card at the special price), or continue. Short of gems the
// top-up suggestion opens and nothing is paid or taken. The reward leaves the pending list and
// is granted once, with exactly the cards taken.
TEST_F(CardCeremonyWorld, ACardOfferIsPickedForFreeThenBoughtCardByCardOrContinued)
{
    struct Case
    {
        const char* what;
        double gems;
        bool noPaidPicks;
        // After the shuffle place 0 holds the special card, place 1 the one picked for free, and
        // place 2 a regular card. A tap on place 0 therefore costs 50 and one on place 2 costs 20.
        std::vector<int32_t> buys;   // price buttons tapped in turn, by card place
        int32_t taken;
        double gemsAfter;
        bool topUp;
        bool offerNoPaidPicks = false;
    };
    // The remaining gems follow from the prices: 100 - 20 = 80 for one regular card, 100 - 50 - 20
    // = 30 for both. With 10 gems the purchase at 20 is refused and nothing is charged.
    const std::vector<Case> cases = {
        {"the free pick only", 100, false, {}, 1, 100, false},
        {"one regular card bought", 100, false, {2}, 2, 80, false},
        {"both others bought, the special one at its price", 100, false, {0, 2}, 3, 30, false},
        {"short of gems: the top-up opens, nothing taken", 10, false, {2}, 1, 10, true},
        {"a table without paid picks shows no price", 100, true, {}, 1, 100, false},
        {"an offer marked without paid picks shows no price", 100, false, {}, 1, 100, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrvanEngine::scripttest::ScriptLogCapture log;
        // The reports build up in a static list, so each case starts it afresh.
        PurchaseReports::Recorded().clear();
        // Every draw its lowest: the shuffle puts Keen (special) in the centre, Swift left, Might right.
        ScopedRandomSource draws;
        player().SetCurrency(CurrencyKind::Gems, c.gems);
        // Works on a copy of the current table. Since that table is the one the last case left,
        // the switch is written in every round and not only when it is off.
        auto table = std::make_shared<CardTable>(CardTable::Current());
        table->paidPicks = !c.noPaidPicks;
        CardTable::SetCurrent(table);
        const std::shared_ptr<Reward> offer = OpenOffer(2);
        // Marked after the opening, while the cards are still being dealt. The price buttons are
        // decided later, after the free pick, so the mark is read in time.
        offer->modifierChoice->noPaidPicks = c.offerNoPaidPicks;
        ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
        CeremonyPresenter& presenter = *window->Presenter;
        ASSERT_TRUE(presenter.get_IsCardOffer());
        ASSERT_EQ(presenter.get_CellCount(), 3);
        // Values grow with the level: 0.05 x (1 + 2 x 0.1) = 6 %, the special card its own value
        // (0.07 x 1.2, shown whole); the names' keys stand for their texts here.
        EXPECT_EQ(presenter.get_ShownTexts(), (std::vector<std::string>{"+6% CARD.MIGHT", "+8% CARD.KEEN", "+5% CARD.SWIFT"}));
        // Passes the dealing, the turning and the shuffle. The checks that follow need the cards
        // lying still.
        UntilPending();
        for (const auto& [slot, x] : {std::pair{left, -380.0f}, std::pair{centre, 0.0f}, std::pair{right, 380.0f}})
        {
            EXPECT_NEAR(slot->get_anchoredPosition().x, x, 0.01f);
            EXPECT_NEAR(slot->get_anchoredPosition().y, -50.0f, 0.01f);
        }
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(presenter.GetCell(i)->CardBack->get_activeSelf()) << "face down for the pick";
            // After the shuffle the presenter's own mapping tells which slot a cell stands in. The
            // cell has to hang in that slot.
            EXPECT_EQ(presenter.GetCell(i)->get_transform()->get_parent(), Ref<OrvanEngine::Transform>(presenter.SlotFor(i).Get()));
        }
        EXPECT_EQ(PricesShown(), std::vector<int32_t>{}) << "no price before the free pick";
        // The free pick: the card on the left.
        const Ref<RewardCell> picked = presenter.GetCell(1);
        picked->OnPointerClick();
        // Waits for the second choice. Even a table without paid picks comes here, since the
        // player can still continue.
        UntilPending();
        for (int32_t i = 0; i < 3; ++i)
        {
            const Ref<RewardCell> cell = presenter.GetCell(i);
            EXPECT_FALSE(cell->CardBack->get_activeSelf()) << "every card face up after the pick";
            EXPECT_EQ(cell->NotChosenMark1->get_activeSelf(), cell != picked);
        }
        // One card is marked as taken by the free pick, before any gems are spent.
        EXPECT_EQ(CardOffer::GetTakenCount(*offer->modifierChoice), 1);
        EXPECT_EQ(PricesShown(), c.noPaidPicks || c.offerNoPaidPicks ? std::vector<int32_t>{} : (std::vector<int32_t>{0, 2}));
        for (int32_t place : c.buys)
        {
            // Called by place, as the price button would do. 40 frames then let the card turn
            // before the next purchase.
            presenter.OnBuyCard(place);
            Frames(40);
        }
        if (!c.topUp && c.buys.size() == 2)
        {
            EXPECT_EQ(PricesShown(), std::vector<int32_t>{}) << "no card left to buy";
        }
        EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), c.gemsAfter);
        // Each card bought is reported once, at its price in gems; a refused buy reports nothing.
        const auto& reports = PurchaseReports::Recorded();
        // The prices reported are summed and compared with the gems that are gone, so a report
        // that does not match its charge would show.
        double reported = 0;
        for (const PurchaseReports::Line& line : reports)
        {
            EXPECT_EQ(line.category, "cards");
            EXPECT_EQ(line.currencyKind, 2);
            EXPECT_EQ(line.count, 1);
            reported += line.price;
        }
        // A purchase that led to the top-up window was not made and must not be reported.
        EXPECT_EQ(reports.size(), c.topUp ? 0u : c.buys.size());
        EXPECT_EQ(reported, c.gems - c.gemsAfter);
        const std::vector<std::string> messages = log.Messages();
        const bool topUp = std::any_of(messages.begin(), messages.end(), [](const std::string& m) { return m.find("the top-up suggestion opens for 10") != std::string::npos; });
        EXPECT_EQ(topUp, c.topUp);
        EXPECT_EQ(manager->GetTopMenuId(), c.topUp ? 10 : CeremonyMenu::kMenuId);
        // The suggestion lies over the ceremony. It is closed first, so the cards below can be
        // answered again.
        if (c.topUp && manager->GetTopMenuId() != CeremonyMenu::kMenuId)
            manager->CloseMenu(true);
        Frames(5);
        // With cards left to buy the presenter still waits, and declining ends the choice. After
        // both purchases there is nothing to decline.
        if (presenter.get_PickPending())
            presenter.OnDeclinePicks();
        EXPECT_EQ(CardOffer::GetTakenCount(*offer->modifierChoice), c.taken);
        ASSERT_EQ(player().rewards.size(), 1u) << "pending until the window moves past it";
        window->OnTap();
        UntilClosed();
        EXPECT_TRUE(player().rewards.empty()) << "granted once and off the list";
        EXPECT_EQ(CardOffer::GetTakenCount(*offer->modifierChoice), c.taken);
        // Card cells are pooled under kind 1, apart from the reward cells of kind 0.
        EXPECT_EQ(pool->CountFree(1), pool->CountCreated(1)) << "every card cell back in the pool";
        ExpectCardFlights(c.taken);
    }
}

// An offer shown again after its run ended during the picks (a card bought and saved): the bought
// card stays taken, every card turns face up with no new free pick, the others keep their prices.
TEST_F(CardCeremonyWorld, AnOfferShownAgainKeepsTheCardBoughtBeforeAndGivesNoNewFreePick)
{
    ScopedRandomSource draws;
    player().SetCurrency(CurrencyKind::Gems, 100);
    auto r = std::make_shared<Reward>();
    r->type = CardOffer::kRewardType;
    r->modifierChoice = std::make_shared<RewardModifierChoice>();
    // The state a save would hold after an interrupted offer: Swift is already marked as taken and
    // the other two are not.
    r->modifierChoice->entries = {{"Might", "0", false}, {"Keen", "1", false}, {"Swift", "0", true}};
    player().rewards.push_back(r);
    CeremonyInputParameters p;
    p.SingleReward = r;
    p.GrantRewards = true;
    p.TakeFromPending = true;
    Open(p);
    // Waits for a choice among the paid picks. The free pick must have been passed over, which the
    // taken count of 1 and the uncovered cards confirm.
    UntilPending();
    CeremonyPresenter& presenter = *window->Presenter;
    EXPECT_EQ(CardOffer::GetTakenCount(*r->modifierChoice), 1);
    for (int32_t i = 0; i < 3; ++i)
    {
        const Ref<RewardCell> cell = presenter.GetCell(i);
        EXPECT_FALSE(cell->CardBack->get_activeSelf());
        // The cells are told apart by their text, as the shuffle moved them. At level 0 Swift
        // shows its plain 4 %.
        EXPECT_EQ(cell->NotChosenMark1->get_activeSelf(), cell->get_Data().AmountText != "+4% CARD.SWIFT");
    }
    // Shuffled: Keen in the centre, Swift left, Might right; Swift's price is gone.
    EXPECT_EQ(PricesShown(), (std::vector<int32_t>{0, 2}));
    // Nothing is bought this time, so the gems stay at 100 and the offer keeps its one taken card.
    presenter.OnDeclinePicks();
    window->OnTap();
    UntilClosed();
    EXPECT_EQ(CardOffer::GetTakenCount(*r->modifierChoice), 1);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 100);
    EXPECT_TRUE(player().rewards.empty());
}

// The take-all variant (the table's shuffle off): the cards are dealt face down in their places,
// one is picked for free and the others turn up; then continue keeps the one, or the take-all
// button takes the rest. Its price look asks the regular price and refuses taps the player cannot
// pay; its bonus look (a rewarded video ready, no run) stays tappable, and a tap short of gems
// opens the top-up suggestion and takes nothing, never a price the player cannot pay.
TEST_F(CardCeremonyWorld, TheTakeAllVariantTakesEveryCardForThePriceOrOnlyTheOnePicked)
{
    struct Case
    {
        const char* what;
        double gems;
        bool gate;
        bool takeAll;
        // The bonus look replaces the price by the bonus text. Whether the button can be tapped is
        // a separate question, answered by the gems only in the price look.
        bool bonusLook, interactable;
        int32_t taken;
        double gemsAfter;
        bool topUp;
    };
    // The whole rest costs one regular price of 20, whatever the cards are. 100 gems leave 80, and
    // 10 gems lead to the suggestion in both looks.
    const std::vector<Case> cases = {
        {"continue after the free pick", 100, false, false, false, true, 1, 100, false},
        {"take-all for the regular price", 100, false, true, false, true, 3, 80, false},
        {"the price look short of gems", 10, false, true, false, false, 1, 10, true},
        {"the bonus look with the gems for it", 100, true, true, true, true, 3, 80, false},
        {"the bonus look short of gems", 10, true, true, true, true, 1, 10, true},
    };
    // A material of its own, so that its use on the button can be recognised by identity.
    const Ref<OrvanEngine::Material> disabled = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
    Ui::ServiceRegistry::set_DisabledMaterial(disabled);
    auto table = std::make_shared<CardTable>(CardTable::Current());
    // Switching the shuffle off is what selects this variant. The cards then keep the places they
    // were dealt to.
    table->shuffle = false;
    CardTable::SetCurrent(table);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrvanEngine::scripttest::ScriptLogCapture log;
        // Refers to the case of this round, so it has to be replaced in each round and removed
        // after the loop.
        RewardPopup::TestGate() = [&c] { return c.gate; };
        player().SetCurrency(CurrencyKind::Gems, c.gems);
        const std::shared_ptr<Reward> offer = OpenOffer(0);
        CeremonyPresenter& presenter = *window->Presenter;
        UntilPending();
        for (const auto& [slot, x] : {std::pair{centre, 0.0f}, std::pair{left, -380.0f}, std::pair{right, 380.0f}})
            EXPECT_NEAR(slot->get_anchoredPosition().x, x, 0.01f);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(presenter.GetCell(i)->CardBack->get_activeSelf()) << "dealt face down";
        EXPECT_FALSE(presenter.TakeAllButton->get_gameObject()->get_activeSelf()) << "no take-all before the free pick";
        const Ref<RewardCell> picked = presenter.GetCell(1);
        picked->OnPointerClick();
        UntilPending();
        // The picked card carries no mark, and the two others are marked as not chosen until a
        // take-all takes them too.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(presenter.GetCell(i)->NotChosenMark1->get_activeSelf(), presenter.GetCell(i) != picked);
        ASSERT_TRUE(presenter.TakeAllButton->get_gameObject()->get_activeSelf());
        EXPECT_EQ(presenter.get_TakeAllBonusLook(), c.bonusLook);
        EXPECT_EQ(presenter.TakeAllButton->get_interactable(), c.interactable);
        // The grey material and the blocked taps belong together: a button that refuses taps has
        // to look like it.
        EXPECT_EQ(presenter.TakeAllButton->get_gameObject()->GetComponent<OrvanEngine::UI::Image>()->get_material() == disabled, !c.interactable);
        EXPECT_EQ(RewardScreenText(presenter.TakeAllLabel), c.bonusLook ? "CEREMONY.CARDS.BONUS" : "20");
        EXPECT_TRUE(presenter.ContinueButton->get_gameObject()->get_activeSelf());
        // Called directly and not through the button, so the case of the blocked button also shows
        // that the handler itself checks the gems.
        if (c.takeAll)
            presenter.OnTakeAll();
        Frames(5);
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(std::any_of(messages.begin(), messages.end(), [](const std::string& m) { return m.find("take-all costs 20 gems, 10 held: the top-up suggestion opens for 10") != std::string::npos; }),
                  c.topUp);
        if (c.topUp)
        {
            EXPECT_EQ(manager->GetTopMenuId(), 10);
            manager->CloseMenu(true);
            Frames(5);
            // The refusal did not end the choice. The player can still continue or try again with
            // more gems.
            EXPECT_TRUE(presenter.get_PickPending()) << "the choice stays open";
        }
        if (presenter.get_PickPending())
            presenter.OnDeclinePicks();
        for (int32_t i = 0; i < 200 && !presenter.get_IsRevealed(); ++i)
            Frame();
        ASSERT_TRUE(presenter.get_IsRevealed());
        // After a take-all the marks for not chosen have to be gone from all three cards, though
        // two of them carried it a moment ago.
        if (c.taken == 3)
        {
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_FALSE(presenter.GetCell(i)->NotChosenMark1->get_activeSelf()) << "every card turned up chosen";
        }
        EXPECT_EQ(CardOffer::GetTakenCount(*offer->modifierChoice), c.taken);
        EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), c.gemsAfter);
        window->OnTap();
        UntilClosed();
        EXPECT_TRUE(player().rewards.empty()) << "granted once and off the list";
        // One flight a card: three after a take-all and one otherwise.
        ExpectCardFlights(c.taken);
    }
    // The gate refers to a case that has gone out of scope, so it is cleared together with the
    // material.
    RewardPopup::TestGate() = nullptr;
    Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
}

// A run's take-all bonus: the switch, fewer offers than the cap, and more than the cooldown since
// the last offer; a last time from a tampered save (before 0, after now) counts as none.
TEST(CardBonusRule, ARunOffersTheBonusUnderItsCapAndAfterItsCooldown)
{
    struct Case
    {
        const char* what;
        bool enabled;
        int32_t offered;
        int64_t last, now;
        bool can;
    };
    // 30 minutes in seconds, the unit of the stored times.
    const int64_t cooldown = 30 * 60;
    // The cooldown has to be exceeded: 1800 s after the last offer is still too early and 1801 s
    // is enough. The two extreme times would overflow a plain subtraction, so they are judged
    // before any difference is taken. A count below 0 is treated as under the cap.
    const Case cases[] = {
        {"the switch off", false, 0, 0, 5000, false},
        {"none offered yet", true, 0, 0, 5000, true},
        {"the cap reached", true, 3, 0, 5000, false},
        {"within the cooldown", true, 1, 5000, 5000 + cooldown, false},
        {"just past the cooldown", true, 1, 5000, 5000 + cooldown + 1, true},
        {"a last time after now", true, 1, INT64_MAX, 5000, true},
        {"a last time before 0", true, 1, INT64_MIN, 5000, true},
        {"a stored count below 0", true, -5, 0, 5000, true},
    };
    for (const Case& c : cases)
    {
        ModeRunRecord run;
        run.bonusOffers = c.offered;
        run.lastBonusTime = c.last;
        EXPECT_EQ(run.CanOfferBonus(c.enabled, 3, cooldown, c.now), c.can) << c.what;
    }
    // Noting an offer raises the count and stores the time given, both of which the rule above
    // reads.
    ModeRunRecord run;
    run.NoteBonusOffered(7000);
    EXPECT_EQ(run.bonusOffers, 1);
    EXPECT_EQ(run.lastBonusTime, 7000);
    // Stored with the run; an older run record reads none offered; a time no integer holds is refused.
    const ModeRunRecord copy = JsonRead<ModeRunRecord>(JsonWrite(run));
    EXPECT_EQ(copy.bonusOffers, 1);
    EXPECT_EQ(copy.lastBonusTime, 7000);
    // A record without the field reads as 0, the same as a run that has not offered anything yet.
    EXPECT_EQ(JsonRead<ModeRunRecord>(R"({"id": "old"})").lastBonusTime, 0);
    // Neither a number beyond 64 bits nor a fraction can be a time. Reading them throws and does
    // not round.
    EXPECT_ANY_THROW(JsonRead<ModeRunRecord>(R"({"lastBonusTime": 1e300})"));
    EXPECT_ANY_THROW(JsonRead<ModeRunRecord>(R"({"lastBonusTime": 1.5})"));

    // The card table's switch, cap and cooldown, and what the take-all's price look says of them.
    struct Refusal
    {
        bool on;
        int32_t offered;
        int64_t last;
        const char* says;
    };
    // An empty text means that nothing speaks against the offer. In the last row the offer was
    // 1801 s ago, one second more than the cooldown needs.
    const Refusal refusals[] = {
        {false, 0, 0, "the switch is off"},
        {true, 0, 0, ""},
        {true, 3, 0, "the run's cap of 3 reached"},
        {true, 1, 5000, "within the run's cooldown of 30 minutes"},
        {true, 1, 5000 - cooldown - 1, ""},
    };
    CardTable table;
    // The table counts the cooldown in minutes while the run stores seconds, so these rows also
    // check the conversion.
    table.bonusCap = 3;
    table.bonusCooldownMinutes = 30;
    for (const Refusal& r : refusals)
    {
        table.bonusOffers = r.on;
        ModeRunRecord record;
        record.bonusOffers = r.offered;
        record.lastBonusTime = r.last;
        EXPECT_EQ(CardOffer::BonusRefusal(record, table, 5000), r.says) << r.says;
        // The yes-or-no answer must agree with the refusal text in each row, as one is shown and
        // the other decides.
        EXPECT_EQ(CardOffer::CanOfferBonus(record, table, 5000), std::string(r.says).empty()) << r.says;
    }
    EXPECT_FALSE(CardTable::FromText(R"({"regularPrice": 20, "specialPrice": 50, "cards": []})").bonusOffers) << "off unless the table says so";
    EXPECT_TRUE(CardTable::FromText(R"({"regularPrice": 20, "specialPrice": 50, "bonusOffers": true, "cards": []})").bonusOffers);
}

// During a boss hunt run with bonus offers on and a video ready, the take-all opens the bonus
// popup (nothing paid); accepting takes every card, refusing only the one picked.
TEST_F(CardCeremonyWorld, DuringARunTheTakeAllGoesThroughTheBonusPopup)
{
    // A stub under the bonus popup's number. It opens but gives no answer, so the test can decide
    // itself when and how the popup ends.
    manager->AddMenu(StubWindow::Build(RewardPopup::kMenuId, true, false));
    auto table = std::make_shared<CardTable>(CardTable::Current());
    table->shuffle = false;
    // One offer a run, so the second half of the test finds the cap reached without having to wait
    // for a cooldown.
    table->bonusCap = 1;
    table->bonusOffers = true;
    CardTable::SetCurrent(table);
    RewardPopup::TestGate() = [] { return true; };
    for (const bool accepted : {true, false})
    {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        // Each answer in a run of its own: the cap of 1 is the run's.
        player().modeState.runs.Set("hunt", std::make_shared<ModeRunRecord>());
        player().modeState.SetActiveRun(std::string("hunt"));
        player().SetCurrency(CurrencyKind::Gems, 100);
        const std::shared_ptr<Reward> offer = OpenOffer(0);
        CeremonyPresenter& presenter = *window->Presenter;
        UntilPending();
        // The free pick comes first here too. The take-all is offered after it.
        presenter.GetCell(0)->OnPointerClick();
        UntilPending();
        EXPECT_TRUE(presenter.get_TakeAllBonusLook());
        presenter.OnTakeAll();
        Frames(5);
        EXPECT_TRUE(presenter.get_BonusPopupShown());
        EXPECT_EQ(manager->GetTopMenuId(), RewardPopup::kMenuId);
        EXPECT_TRUE(presenter.get_PickPending()) << "open until the popup answers";
        // Answers in the popup's place with the reward and whether it was earned. The choice that
        // stayed open is decided by this call.
        presenter.OnBonusPopupClosed({offer}, accepted);
        for (int32_t i = 0; i < 200 && !presenter.get_IsRevealed(); ++i)
            Frame();
        EXPECT_EQ(CardOffer::GetTakenCount(*offer->modifierChoice), accepted ? 3 : 1);
        EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 100) << "the popup charges nothing";
        // Counted when the bonus was offered, so a refusal uses up the run's offer as well.
        EXPECT_EQ(player().modeState.get_ActiveRun()->bonusOffers, 1) << "the offer counted in the run";
        window->OnTap();
        UntilClosed();
    }
    // The run's cap reached: the next offer's take-all is the price look, and a tap pays it.
    player().SetCurrency(CurrencyKind::Gems, 100);
    const std::shared_ptr<Reward> offer = OpenOffer(0);
    CeremonyPresenter& presenter = *window->Presenter;
    UntilPending();
    presenter.GetCell(0)->OnPointerClick();
    UntilPending();
    EXPECT_FALSE(presenter.get_TakeAllBonusLook());
    presenter.OnTakeAll();
    Frames(5);
    EXPECT_FALSE(presenter.get_BonusPopupShown());
    // Charged at the table's regular price, and no popup stood in between.
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 100 - table->regularPrice);
    for (int32_t i = 0; i < 200 && !presenter.get_IsRevealed(); ++i)
        Frame();
    window->OnTap();
    UntilClosed();
    player().modeState.SetActiveRun(std::nullopt);
    RewardPopup::TestGate() = nullptr;
}

// The cards taken in the ceremony during a run are the run's augments: each at its value for the
// offer's level (a special card its own value, in the second table), adding its effect's perk to
// the bonuses the fight reads; a card not taken adds nothing. The run's save keeps them, and a
// stored entry whose value is not finite, or whose key no augment or card names, is dropped.
TEST_F(CardCeremonyWorld, TakenCardsAreTheRunsPerksAtTheirValueAndTheRunsSaveKeepsThem)
{
    // Makes the cards available as augments. Without it a card taken in a run would have no
    // augment behind its key.
    CardTable::InstallAugments();
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "hunt";
    // Initialised with its owner before it becomes the active run, because the bonuses the checks
    // read are built there.
    run->Initialize(&player());
    player().modeState.runs.Set("hunt", run);
    player().modeState.SetActiveRun(std::string("hunt"));
    // Enough for the special card at 50, which is bought below in addition to the free one.
    player().SetCurrency(CurrencyKind::Gems, 100);
    // The lowest draws: Keen (special) in the centre, Swift left, Might right.
    ScopedRandomSource draws;
    const std::shared_ptr<Reward> offer = OpenOffer(2);
    CeremonyPresenter& presenter = *window->Presenter;
    UntilPending();
    // Cell 1 is Swift, standing on the left after the fixed shuffle. Taking it free and then
    // buying place 0, which is Keen, leaves Might untaken.
    presenter.GetCell(1)->OnPointerClick();
    UntilPending();
    presenter.OnBuyCard(0);
    Frames(40);
    if (presenter.get_PickPending())
        presenter.OnDeclinePicks();
    window->OnTap();
    UntilClosed();
    ASSERT_EQ(CardOffer::GetTakenCount(*offer->modifierChoice), 2);

    // Swift 0.04 x (1 + 2 x 0.1) as perk 5 (speed), Keen's special 0.07 x 1.2 as perk 3 (crit chance).
    struct Expected
    {
        const char* key;
        // Regular cards are kept in the first table and special ones in the second, so the table
        // is part of what is expected.
        const AugmentTable* table;
        float value;
        int32_t perk;
    };
    // Used twice, on the live run and on one read back from its save, so both have to meet exactly
    // the same expectations.
    const auto check = [](ModeRunRecord& r, const char* when) {
        SCOPED_TRACE(when);
        // 0.04 x 1.2 = 0.048 and 0.07 x 1.2 = 0.084. The names stored are the cards' ids.
        const Expected expected[] = {{"Swift", &r.augments.OwnFirstKind, 0.048f, 5}, {"Keen", &r.augments.OwnSecondKind, 0.084f, 3}};
        for (const Expected& e : expected)
        {
            const AugmentEntryRef* entry = e.table->TryGet(e.key);
            // Both the lookup and the reference it points at are checked before they are followed.
            ASSERT_TRUE(entry && *entry) << e.key;
            EXPECT_EQ((*entry)->Count, 1) << e.key;
            EXPECT_NEAR((*entry)->Value, e.value, 1e-6) << e.key;
            // The sum over all sources of this perk equals the one card, so no other bonus is
            // mixed in and none is counted twice.
            EXPECT_NEAR(r.bonuses->SumOfId(e.perk, nullptr), e.value, 1e-6) << e.key;
        }
        EXPECT_FALSE(r.augments.OwnFirstKind.ContainsKey("Might")) << "not taken";
        // Perk 1 is what Might would have raised.
        EXPECT_EQ(r.bonuses->SumOfId(1, nullptr), 0.0f);
    };
    check(*run, "granted");
    EXPECT_NEAR(player().ownerLink->GetModifierSource().SumOfId(5, nullptr), 0.048f, 1e-6) << "the active run's bonuses are the player's";
    auto stored = std::make_shared<ModeRunRecord>(JsonRead<ModeRunRecord>(JsonWrite(*run)));
    // Reading restores the stored entries. The bonuses are built from them by Initialize, which
    // therefore has to run before the check.
    stored->Initialize(&player());
    check(*stored, "read back from its save");

    struct Stored
    {
        const char* what;
        const char* key;
        float value;
        bool kept;
    };
    // One entry that must survive and three that must not: two values that are not finite, and a
    // key that belongs to nothing.
    const Stored hostile[] = {
        {"a card", "Might", 0.06f, true},
        {"a value that is not a number", "Swift", std::numeric_limits<float>::quiet_NaN(), false},
        {"an infinite value", "Keen", std::numeric_limits<float>::infinity(), false},
        {"a key no augment or card names", "Gone", 0.1f, false},
    };
    ModeRunRecord loaded;
    for (const Stored& h : hostile)
        loaded.augments.OwnFirstKind.Set(h.key, std::make_shared<AugmentEntry>(h.key, 1, h.value));
    // Written straight into the table, past the grant that would have refused them, as a damaged
    // save would bring them in.
    loaded.Initialize(&player());
    for (const Stored& h : hostile)
        EXPECT_EQ(loaded.augments.OwnFirstKind.ContainsKey(h.key), h.kept) << h.what;
    // The one kept entry is working and not merely stored: its 0.06 arrives in perk 1.
    EXPECT_NEAR(loaded.bonuses->SumOfId(1, nullptr), 0.06f, 1e-6);

    // A coin card raises what a kill pays by its value; a card whose effect is no perk adds nothing (said once).
    CardTable::SetCurrent(std::make_shared<CardTable>(CardTable::FromText(R"({"regularPrice": 20, "specialPrice": 50, "cards": [
        {"id": "Greed", "effect": "Coins", "value": 0.1, "specialValue": 0.25, "growth": 0.1},
        {"id": "Glow", "effect": "Shine", "value": 0.1, "specialValue": 0.25, "growth": 0.1},
        {"id": "Might", "effect": "Damage", "value": 0.05, "specialValue": 0.12, "growth": 0.1}]})")));
    // The config is shared by reference, so a copy is changed and the old one put back at the end.
    const std::shared_ptr<GameConfig> keptConfig = ConfigProvider::Current().get_Config();
    auto config = keptConfig ? std::make_shared<GameConfig>(*keptConfig) : std::make_shared<GameConfig>();
    // Simple numbers for the coins of a kill: 20 at the base and 4 more a step, without scaling.
    config->Balance.LinearBase = 20;
    config->Balance.LinearStep = 4;
    config->Balance.OutputScale = 1;
    ConfigProvider::Current().SetConfig(config);
    PlayerKillRewardFacts kills(nullptr);
    const double plain = kills.GetKillCoins(player(), 0, 3);
    EXPECT_EQ(plain, 32) << "20 + 3 x 4 before the card";
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Granted directly, without a ceremony. At level 2 the coin card is worth 0.1 x 1.2 = 0.12, so
    // a kill pays 32 x 1.12 = 35.84.
    RunModifierOps::Grant(&player(), "Greed", 0, 2);
    RunModifierOps::Grant(&player(), "Glow", 0, 2);
    EXPECT_NEAR(kills.GetKillCoins(player(), 0, 3), 32 * 1.12, 1e-4);
    // The card without a perk is still recorded in the run. It just has no modifier, so nothing
    // reads a value from it.
    const AugmentEntryRef* glow = run->augments.OwnFirstKind.TryGet("Glow");
    ASSERT_TRUE(glow && *glow);
    EXPECT_FALSE((*glow)->Modifier);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& m) { return m.find("the card Glow is no perk") != std::string::npos; }), 1);
    // With no run active the kill pays the plain 32 again, although the run record still holds the
    // card.
    player().modeState.SetActiveRun(std::nullopt);
    EXPECT_NEAR(kills.GetKillCoins(player(), 0, 3), 32, 1e-9) << "the run's cards stay with the run";
    ConfigProvider::Current().SetConfig(keptConfig);
}

// Hostile offers: a card the table does not hold is named once and the others are dealt; an
// offer of only unknown cards, and a type-27 reward without an offer, show nothing and finish.
// Each is granted once and the window closes.
TEST_F(CardCeremonyWorld, AnOfferWithUnknownCardsOrNoneIsNamedOnceAndStillFinishes)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> ids;
        // False stands for a reward of the offer type that carries no offer, which OpenOffer
        // cannot build.
        bool offer;
        std::string error;
        int32_t cells;
    };
    // With one card unknown the two others are still dealt. With none known there is no cell, and
    // the presenter must not wait for a pick that cannot come.
    const std::vector<Case> cases = {
        {"one card unknown", {"Might", "Gone", "Swift"}, true, std::string(CeremonyPresenter::kUnknownCardError) + "Gone", 2},
        {"every card unknown", {"A", "B", "C"}, true, std::string(CeremonyPresenter::kUnknownCardError) + "A", 0},
        {"no offer", {}, false, CeremonyPresenter::kNoOfferError, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrvanEngine::scripttest::ScriptLogCapture log;
        std::shared_ptr<Reward> r;
        if (c.offer)
            r = OpenOffer(0, c.ids);
        else
        {
            r = std::make_shared<Reward>();
            r->type = CardOffer::kRewardType;
            player().rewards.push_back(r);
            CeremonyInputParameters p;
            p.SingleReward = r;
            p.GrantRewards = true;
            p.TakeFromPending = true;
            Open(p);
        }
        ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
        EXPECT_EQ(window->Presenter->get_CellCount(), c.cells);
        const std::vector<std::string> messages = log.Messages();
        // Matched by its beginning up to the id, so the count is for this one card. The other
        // unknown ids have messages of their own.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [&c](const std::string& m) { return m.rfind(c.error, 0) == 0; }), 1);
        if (c.cells > 0)
        {
            // Only an offer with cells stops for a choice. It is answered with a free pick and
            // then declined.
            UntilPending();
            window->Presenter->GetCell(0)->OnPointerClick();
            UntilPending();
            window->Presenter->OnDeclinePicks();
        }
        for (int32_t i = 0; i < 200 && !window->Presenter->get_IsRevealed(); ++i)
            Frame();
        window->OnTap();
        UntilClosed();
        // Even a reward that could not be shown has left the list, so it does not come back with
        // the next ceremony.
        EXPECT_TRUE(player().rewards.empty());
    }
}

// The card table as the game reads it: a card the rules refuse or an id used before is left
// out with an error, refused prices close every paid pick; an offer deals three different
// cards, special by the chance, and none from fewer than three cards.
TEST_F(CardCeremonyWorld, TheTableLeavesRefusedCardsOutAndAnOfferDealsThreeDifferentCards)
{
    // Puts a table text together from its prices and its cards, so a case can spoil one part and
    // leave the other intact.
    const auto read = [](const std::string& prices, const std::string& cards) {
        return CardTable::FromText("{" + prices + R"("cards": [)" + cards + "]}");
    };
    // The chance of 1 makes every dealt card a special one, which the draws below count on.
    const std::string good = R"("regularPrice": 20, "specialPrice": 50, "specialChance": 1, "paidPicks": true, )";
    const auto card = [](const char* id, const char* value) {
        return std::string(R"({"id": ")") + id + R"(", "effect": "Damage", "icon": "i", "name": "n", "value": )" + value +
               R"(, "specialValue": 0.2, "growth": 0.5})";
    };
    struct Case
    {
        const char* what;
        std::string prices, cards;
        std::vector<std::string> kept;
        bool paid;
        // One error for each card or price refused, and nothing else logged.
        int32_t errors;
    };
    // In the second case the value 0, the repeated id and the value 2000 are each refused, so one
    // card of four is kept. A price of 0 does not cost the table its cards. It only switches the
    // paid picks off.
    const std::vector<Case> cases = {
        {"all read", good, card("a", "0.1") + "," + card("b", "0.1") + "," + card("c", "0.1"), {"a", "b", "c"}, true, 0},
        {"a value of 0 and an id twice", good, card("a", "0") + "," + card("b", "0.1") + "," + card("b", "0.1") + "," + card("c", "2000"), {"b"}, true, 3},
        {"a price of 0", R"("regularPrice": 0, "specialPrice": 50, "specialChance": 1, "paidPicks": true, )", card("a", "0.1"), {"a"}, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OrvanEngine::scripttest::ScriptLogCapture log;
        const CardTable table = read(c.prices, c.cards);
        std::vector<std::string> kept;
        for (const CardDefinition& d : table.cards)
            kept.push_back(d.id);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(table.paidPicks, c.paid);
        EXPECT_EQ(static_cast<int32_t>(log.Messages().size()), c.errors);
    }
    // Four cards for three places, so a draw has to choose and could repeat one if it did not
    // exclude what it has drawn.
    const CardTable table = read(good, card("a", "0.1") + "," + card("b", "0.1") + "," + card("c", "0.1") + "," + card("d", "0.1"));
    // A growth of 0.5 over two levels doubles the value. At level 0 the special value comes out
    // unchanged, and an unknown id is worth 0.
    EXPECT_DOUBLE_EQ(table.ValueOf("a", false, 2), 0.1 * 2.0);
    EXPECT_DOUBLE_EQ(table.ValueOf("a", true, 0), 0.2);
    EXPECT_DOUBLE_EQ(table.ValueOf("zz", false, 2), 0.0);
    // The draw is random, so the rules are checked on twenty offers and not on a single lucky one.
    for (int32_t run = 0; run < 20; ++run)
    {
        const RewardModifierChoiceRef offer = table.DrawOffer(3);
        ASSERT_TRUE(offer);
        ASSERT_EQ(offer->entries.size(), 3u);
        EXPECT_EQ(offer->level, 3);
        std::set<std::string> ids;
        for (const RewardModifierEntry& e : offer->entries)
        {
            ids.insert(e.key);
            EXPECT_TRUE(CardOffer::IsSpecial(e)) << "a chance of 1 makes every card special";
            EXPECT_FALSE(e.chosen);
        }
        // A set drops repeated ids, so three left of three entries means that no card was dealt
        // twice.
        EXPECT_EQ(ids.size(), 3u) << "three different cards";
        // Special cards ask the special price of 50 and carry a suffix on their label.
        EXPECT_DOUBLE_EQ(CardOffer::GetPrice(*offer, 0, table), 50.0);
        EXPECT_EQ(CardOffer::GetCardLabel(*offer, 0), offer->entries[0].key + "_special");
    }
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Refused as a whole. An offer with an empty place would leave the presenter one card short.
    EXPECT_FALSE(read(good, card("a", "0.1") + "," + card("b", "0.1")).DrawOffer(0)) << "two cards cannot deal three";
}

// ---- character packs -------------------------------------------------------------

namespace
{
// Characters for the pack tests: three known prototypes and a level table of round numbers from
// which the bars can be worked out.
struct PackCeremonyWorld : SlottedCeremonyWorld
{
    void SetUp() override
    {
        SlottedCeremonyWorld::SetUp();
        // The points a level asks for, looked up by the level itself: level 1 needs 20. A
        // character at level 5 is past the last of the five entries and counts as being at the
        // top.
        Core::ServiceRegistry::get_Balance().DefaultLevelTable = {10, 20, 30, 40, 50};
        // Starts from an empty registry, so the three keys set below are the only characters a
        // part can name.
        auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
        for (const char* key : {"wisp", "wolf", "bear"})
        {
            auto prototype = std::make_shared<CharacterPrototype>();
            prototype->IconName = std::string("companion_") + key;
            prototypes->Set(key, prototype);
        }
        ServiceRegistry::set_CharacterPrototypes(prototypes);
    }
    // A record of the character at the level with its points, as the grant left it.
    void Holds(const std::string& key, int32_t level, int32_t points)
    {
        // Written as the state after the grant, because the pack is granted before it is shown.
        // The presenter has to take the gain off to find where a bar starts.
        auto card = std::make_shared<UpgradeCard>();
        card->key = key;
        card->level = level;
        card->points = points;
        player().upgradeCards.cards.push_back(card);
    }
};
} // namespace

// A pack shows a cell a part behind its chest (smaller with several parts); opened, three parts
// spread to their places, each bar fills from before the grant to after it, a gain that fills
// the level shows the second mark, a part without shards shows no bar, a character already at
// the top shows a full bar and a part the grant paid in coins turns into that coin cell. A part
// naming no character is named once and left out; the window still closes.
TEST_F(PackCeremonyWorld, APacksPartsSpreadAndFillTheirCharactersBarsFromBeforeTheGrant)
{
    Holds("wisp", 1, 25);   // 25 of 20 after 10 more: the level fills
    Holds("wolf", 5, 0);    // at the top: the grant paid its shards in coins
    auto pack = std::make_shared<Reward>();
    pack->type = 15;
    // Adds one line to the pack. The value is the amount of coins the grant paid instead of
    // shards, 0 where it paid none.
    const auto part = [&pack](const char* key, int32_t count, double value = 0) {
        auto line = std::make_shared<ItemAmount>(key, count);
        line->value = value;
        pack->itemLines.push_back(line);
    };
    part("wisp", 10);
    // No prototype has this name, so the part is reported and the remaining three move up without
    // a gap.
    part("ghost", 3);
    part("wolf", 4, 120);
    part("bear", 0);
    OrvanEngine::scripttest::ScriptLogCapture log;
    CeremonyInputParameters p;
    p.Title = "Pack";
    p.SingleReward = pack;
    Open(p);
    ASSERT_EQ(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    CeremonyPresenter& presenter = *window->Presenter;
    ASSERT_TRUE(presenter.get_IsCharacterPack());
    ASSERT_EQ(presenter.get_CellCount(), 3) << "the unknown character left out";
    // The chest is drawn at three quarters of its size when it hides several parts.
    EXPECT_EQ(window->Presenter->Chest->get_transform()->get_localScale(), OrvanEngine::Vector3(0.75f, 0.75f, 0.75f));
    struct Cell
    {
        int32_t level;
        std::string gain;
        float from, to;
    };
    // The wisp has 25 points after gaining 10, so its bar runs from 15 / 20 = 0.75 to 25 / 20,
    // held at 1. The wolf is at the top and stays full. The bear gained nothing and has no record,
    // so -1 stands for no bar.
    const std::vector<Cell> cells = {{1, "+10", 0.75f, 1.0f}, {5, "+4", 1.0f, 1.0f}, {0, "", -1.0f, -1.0f}};
    for (size_t i = 0; i < cells.size(); ++i)
    {
        SCOPED_TRACE("cell " + std::to_string(i));
        const ItemCellData& d = presenter.GetCell(static_cast<int32_t>(i))->get_Data();
        EXPECT_EQ(d.Count, cells[i].level);
        EXPECT_EQ(d.GainText, cells[i].gain);
        EXPECT_FLOAT_EQ(d.ProgressFrom, cells[i].from);
        EXPECT_FLOAT_EQ(d.ProgressTo, cells[i].to);
        EXPECT_FALSE(presenter.GetCell(static_cast<int32_t>(i))->get_gameObject()->get_activeSelf()) << "hidden behind the chest";
    }
    window->OnTap();
    // Both conditions are needed: just after the tap the chest is not open yet and the filling of
    // the bars has not begun.
    for (int32_t i = 0; i < 400 && (presenter.get_IsPackRevealing() || !presenter.get_IsRevealed()); ++i)
        Frame();
    ASSERT_FALSE(presenter.get_IsPackRevealing());
    // The places for three cells, each 50 higher than those of an ordinary reward, as the bars
    // take up the room below.
    ExpectPlaces({centre, left, right}, {{0, 50, 0}, {-320, -50, 5}, {320, -50, -5}});
    EXPECT_FLOAT_EQ(presenter.GetCell(0)->get_Progress(), 1.0f) << "filled to after the grant";
    // A full bar does not raise the level. The cell still shows level 1 with its bar at the end.
    EXPECT_EQ(presenter.GetCell(0)->get_Data().Count, 1);
    EXPECT_EQ(presenter.GetCell(1)->get_Data().AmountText, "+120") << "the top character's shards shown as the coins paid";
    const std::vector<std::string> messages = log.Messages();
    const auto count = [&messages](const std::string& prefix) {
        return std::count_if(messages.begin(), messages.end(), [&prefix](const std::string& m) { return m.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count(std::string(CeremonyPresenter::kUnknownCharacterError) + "ghost"), 1);
    // The whole outcome in one message, logged once, with the three parts in the order of their
    // cells.
    EXPECT_EQ(count("Pack: 3 parts: +10 level 1 bar 0.75 to 1 filled, +4 level 5 bar 1 to 1, no gain level 0 no bar"), 1);
    window->OnTap();
    for (int32_t i = 0; i < 800 && (manager->GetTopMenuId() == CeremonyMenu::kMenuId || manager->get_IsBusy()); ++i)
        Frame();
    EXPECT_NE(manager->GetTopMenuId(), CeremonyMenu::kMenuId);
    EXPECT_EQ(pool->CountFree(0), pool->CountCreated(0));
}

// ---- reward line lists -----------------------------------------------------------

// A floor's preview: a counted line a currency of the table in its order, then the floor
// reward's kind line, titled by that kind; a floor the table does not pay leaves the list empty.
// The lines are pooled cells: cleared and filled again, the list makes none anew.
TEST_F(SlottedCeremonyWorld, AFloorsPreviewListsWhatItPaysThenItsKindInPooledCells)
{
    // Two floors with two and three currencies, so that filling the list for one after the other
    // has to grow and to shrink it.
    FloorRewardTable::SetCurrent(std::make_shared<FloorRewardTable>(FloorRewardTable::FromTable(
        TextTable::FromText("floor_1\tCoins\t250\nfloor_1\tGems\t5\nfloor_2\tCoins\t400\nfloor_2\tGems\t8\nfloor_2\tKeys\t1\n", "FloorRewards"))));
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Lines");
    const Ref<OrvanEngine::Transform> root(go->AddComponent<OrvanEngine::RectTransform>().Get());
    const Ref<RewardLineList> list = go->AddComponent<RewardLineList>();
    list->ItemParent = RewardScreenChild(root, "Items");
    list->KindParent = RewardScreenChild(root, "Kind");
    list->TitleLabel = RewardScreenLabel(root, "Title");
    // An empty list answers with -1 and throws when its last cell is asked for, so callers have to
    // check first.
    EXPECT_EQ(list->GetLastIndex(), -1);
    EXPECT_THROW(list->GetLastCell(), std::out_of_range);
    struct Case
    {
        const char* floor;
        std::vector<std::string> amounts;
        std::vector<int32_t> counts;
    };
    // Floor 1 comes again after the larger floor 2 to show that no line is left over. Floor 9 has
    // no rows at all.
    const Case cases[] = {
        {"floor_1", {"+250", "+5"}, {250, 5}},
        {"floor_2", {"+400", "+8", "+1"}, {400, 8, 1}},
        {"floor_1", {"+250", "+5"}, {250, 5}},
        {"floor_9", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.floor);
        // Making the preview fills the list, clearing what the one before it left there.
        const FloorRewardPreview preview(*list, c.floor);
        const int32_t items = static_cast<int32_t>(c.amounts.size());
        // One line more than there are currencies, for the kind of the reward. A floor that pays
        // nothing does not get that line either.
        const int32_t lines = items == 0 ? 0 : items + 1;
        ASSERT_EQ(list->get_Count(), lines);
        EXPECT_EQ(preview.get_LineCount(), lines);
        for (int32_t i = 0; i < items; ++i)
        {
            const Ref<RewardCell> cell = list->GetCell(i);
            EXPECT_EQ(cell->get_transform()->get_parent(), Ref<OrvanEngine::Transform>(list->ItemParent.Get()));
            EXPECT_EQ(cell->get_Data().AmountText, c.amounts[i]);
            EXPECT_EQ(RewardScreenText(cell->AmountLabel), c.amounts[i]);
            EXPECT_EQ(cell->get_Data().Count, c.counts[i]);
            // Side by side and centred: 200 apart.
            const float x = cell->get_gameObject()->GetComponent<OrvanEngine::RectTransform>()->get_anchoredPosition().x;
            // Centred around 0: two cells stand at -100 and 100, three at -200, 0 and 200.
            EXPECT_FLOAT_EQ(x, (static_cast<float>(i) - (items - 1) / 2.0f) * 200.0f);
        }
        if (items > 0)
        {
            // The last line hangs under its own parent, away from the row of amounts, so it does
            // not disturb their centring.
            EXPECT_EQ(list->GetLastCell()->get_transform()->get_parent(), Ref<OrvanEngine::Transform>(list->KindParent.Get()));
            EXPECT_EQ(list->GetLastCell()->get_Data().Icon, (RewardSpriteRef{RewardIcons::kSheet, RewardIcons::kNested}));
            EXPECT_EQ(RewardScreenText(list->TitleLabel), "REWARD.DISPLAY.18") << "the kind's name, upper-cased (the test world has no table)";
        }
        else
            EXPECT_EQ(RewardScreenText(list->TitleLabel), "");
    }
    // Floor 2 needed three currency lines and the kind line. Four cells served all four fillings.
    EXPECT_EQ(factory->made.size(), 4u) << "the most lines shown at once; every later filling reused them";
    list->Clear();
    EXPECT_EQ(pool->CountFree(0), pool->CountCreated(0));
    // A kind without an entry is an error and adds nothing.
    OrvanEngine::scripttest::ScriptLogCapture log;
    // 77 is no known kind. The count stays at 0, so no empty cell is taken from the pool for it.
    EXPECT_FALSE(list->AddKindLine(77));
    EXPECT_EQ(list->get_Count(), 0);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string(RewardLineList::kUnknownTypeError) + "77"), 1);
}

// Behind an unlock the lines are filled all the same; whether they show is the player's
// unlock, 0 being open to all. The level entry hides them behind the locked text, and
// shows them again once the player holds the unlock.
TEST_F(SlottedCeremonyWorld, APreviewBehindAnUnlockShowsItsLinesOnlyToAPlayerHoldingIt)
{
    FloorRewardTable::SetCurrent(std::make_shared<FloorRewardTable>(FloorRewardTable::FromTable(TextTable::FromText("floor_1\tCoins\t250\n", "FloorRewards"))));
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Lines");
    const Ref<OrvanEngine::Transform> root(go->AddComponent<OrvanEngine::RectTransform>().Get());
    const Ref<RewardLineList> list = go->AddComponent<RewardLineList>();
    list->ItemParent = RewardScreenChild(root, "Items");
    list->KindParent = RewardScreenChild(root, "Kind");
    list->TitleLabel = RewardScreenLabel(root, "Title");
    struct Case
    {
        int32_t unlock;
        std::vector<int32_t> held;
        bool unlocked;
    };
    // An unlock of 0 asks for nothing, so an empty hand is enough. For 9 the player has to hold
    // exactly that one, wherever it stands in the list, and holding 3 does not help.
    const Case cases[] = {{0, {}, true}, {9, {}, false}, {9, {3, 9}, true}, {9, {3}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unlock);
        player().unlockIds = c.held;
        const UnlockRewardPreview preview(*list, "floor_1", c.unlock);
        EXPECT_EQ(preview.get_UnlockId(), c.unlock);
        // The coin line and the kind line. Filling and showing are separate, so a lock that opens
        // later does not need a new filling.
        EXPECT_EQ(preview.get_LineCount(), 2) << "filled whether it shows or not";
        EXPECT_EQ(preview.IsUnlocked(player()), c.unlocked);
    }
    list->Clear();
    EXPECT_EQ(UnlockRewardPreview::LockedText(), LocalizedText::Get(UnlockRewardPreview::kLockedKey));

    const Ref<LevelEntryContent> entry = OrvanEngine::New<OrvanEngine::GameObject>("Entry")->AddComponent<LevelEntryContent>();
    entry->Rewards = list;
    // The entry gets the same list and the lock on unlock 9. The player is given a different one
    // first.
    entry->RewardsUnlock = 9;
    player().unlockIds = {3};
    OrvanEngine::scripttest::ScriptLogCapture log;
    entry->OnOpened(nullptr);
    // The two parents are hidden and not the cells, so the lines stay as they were filled.
    EXPECT_FALSE(list->ItemParent->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(list->KindParent->get_gameObject()->get_activeSelf());
    EXPECT_EQ(RewardScreenText(list->TitleLabel), ToUpperInvariant(UnlockRewardPreview::LockedText()));
    entry->OnClosed();
    // Opened a second time with the unlock held. Both parents have to be switched on again and the
    // title goes back to the reward's kind.
    player().unlockIds = {3, 9};
    entry->OnOpened(nullptr);
    EXPECT_TRUE(list->ItemParent->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(list->KindParent->get_gameObject()->get_activeSelf());
    EXPECT_NE(RewardScreenText(list->TitleLabel), ToUpperInvariant(UnlockRewardPreview::LockedText()));
    entry->OnClosed();
    const std::vector<std::string> messages = log.Messages();
    // Logged by the locked opening only, so one message for the two openings.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string("Level entry: floor 1 keeps its reward lines locked behind unlock 9")), 1);
    // Closing the entry gives the cells back, in the locked case as well as the open one.
    EXPECT_EQ(pool->CountFree(0), pool->CountCreated(0));
}
} // namespace Game::test

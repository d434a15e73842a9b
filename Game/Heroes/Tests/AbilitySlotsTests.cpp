// Window 1: the details an ability shows by its level against the hero's, the
// toggled index a rebuild keeps, and the window over a pool of hand-made cells:
// what the cells and slots show, rebuilds on events 31 and 33 (also with nothing
// toggled and with fewer cells than the remembered index), and the pool's size
// after many openings. The slots' level-up cell: its price rule, its owned and
// not-owned looks, a level-up through it and what it hears.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/AbilitySlotsMenu.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Each row runs DetailsFor once and checks its fields one by one. An unlock level of 5 against
// hero level 3 hides even the level text; an ability at the maximum loses the next level; one
// level with its hero keeps the next level's text but has no upgrade and a price of 0. The balance
// counts only when the upgrade is open, and it moves Affordable alone: 24 souls against 25 still
// show the upgrade and its price.
TEST(AbilityDetails, TheNextLevelIsOpenOnlyWhenUnlockedBelowTheMaximumAndBelowTheHeroesLevel)
{
    struct Case
    {
        int32_t unlock, level, heroLevel;
        double souls;
        bool level_shown, next, upgrade, affordable;
        int32_t price;
        std::string requirement;
    };
    // Taken from the configuration, so the row for the maximum stays right when the limit is
    // changed.
    const int32_t max = BalanceConfig::GetMaxAbilityLevel();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Keys stand for the texts here (no language table is loaded).
    for (const Case& c : {
             Case{0, 1, 3, 100, true, true, true, true, 25, ""},                     // level 1 -> 2 costs 5 x 2 + 15
             Case{0, 1, 3, 24, true, true, true, false, 25, ""},                     // one soul short
             Case{0, 4, 9, 40, true, true, true, true, 40, ""},                      // 5 x 5 + 15
             Case{0, 1, 3, nan, true, true, true, false, 25, ""},                    // a balance that is no number buys nothing
             Case{0, 3, 3, 1000, true, true, false, false, 0, "abilities.slots.needsLevel"}, // reached the hero's level
             Case{5, 1, 3, 1000, false, false, false, false, 0, "abilities.slots.unlocks"},  // locked: no level text
             Case{0, max, 99, 1000, true, false, false, false, 0, "abilities.slots.highest"}, // at the maximum
         })
    {
        const AbilityDetails d = AbilitySlotsMenu::DetailsFor(c.unlock, c.level, c.heroLevel, max, c.souls);
        // Names the failing row, as all rows share the same expectations.
        const std::string where = "level " + std::to_string(c.level) + " of hero level " + std::to_string(c.heroLevel) + ", unlock " + std::to_string(c.unlock);
        EXPECT_EQ(!d.Level.empty(), c.level_shown) << where;
        EXPECT_EQ(!d.NextLevel.empty(), c.next) << where;
        EXPECT_EQ(d.ShowUpgrade, c.upgrade) << where;
        EXPECT_EQ(d.Affordable, c.affordable) << where;
        EXPECT_EQ(d.Price, c.price) << where;
        EXPECT_EQ(d.Requirement, c.requirement) << where;
    }
}

TEST(AbilityDetails, ARebuildKeepsTheIndexWithinTheNewCells)
{
    struct Case
    {
        int32_t remembered, count, index;
    };
    // An index past the end falls back to the last cell (5 of 3 gives 2, 2 of 1 gives 0) and a
    // negative one to the first. With no cells the result is -1, which a caller must not use as an
    // index.
    for (const Case& c : {Case{0, 3, 0}, Case{2, 3, 2}, Case{5, 3, 2}, Case{2, 1, 0}, Case{-4, 3, 0}, Case{1, 0, -1}})
        EXPECT_EQ(AbilitySlotsMenu::ClampedIndex(c.remembered, c.count), c.index) << c.remembered << " of " << c.count;
}

// Whirl (2) and cleave (1) are kind 0, totem (14) and summon (11) kind 1; the summon unlocks at level 5.
constexpr const char* kSkillRows = "Whirl\t0\t6\t0\t0\t0\t0\ttrue\tfalse\tfalse\t1\tw.text\tw.more\tw.name\twhirl\t\n"
                                   "Cleave\t0\t4\t0\t0\t0\t0\tfalse\tfalse\tfalse\t2\tc.text\tc.more\tc.name\tcleave\t\n"
                                   "Totem\t3\t12\t0\t0\t0\t0\tfalse\tfalse\tfalse\t3\tt.text\tt.more\tt.name\ttotem\t\n"
                                   "Summon\t5\t20\t0\t0\t0\t0\tfalse\tfalse\tfalse\t4\ts.text\ts.more\ts.name\tsummon\t\n"
                                   "Volley\t8\t10\t0\t0\t0\t0\tfalse\tfalse\tfalse\t5\tv.text\tv.more\tv.name\tvolley\t\n"
                                   "Storm\t12\t15\t0\t0\t0\t0\tfalse\tfalse\tfalse\t6\tx.text\tx.more\tx.name\tstorm\t\n";

// The pool's cells, made by hand as the prefab would be; given back through the real factory's reset.
class HandMadeCells final : public IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    // Counts creations only, not cells handed out again, so a test can tell reuse from new
    // objects.
    int32_t made = 0;
    Ref<OrvanEngine::GameObject> Create() override
    {
        auto go = OrvanEngine::New<OrvanEngine::GameObject>("Cell" + std::to_string(++made));
        go->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(300, 80));
        go->AddComponent<OrvanEngine::UI::Image>();
        const Ref<OrvanEngine::UI::Toggle> toggle = go->AddComponent<OrvanEngine::UI::Toggle>();
        const Ref<AbilityToggleCell> cell = go->AddComponent<AbilityToggleCell>();
        cell->Toggle = toggle;
        cell->NameText = Label(go, "Name");
        cell->LevelText = Label(go, "Level");
        // Called by hand once the toggle and both labels are wired, so that whatever Awake reads
        // of them is in place.
        cell->Awake();
        go->SetActive(false);
        // Keeps a hold on cells the window has given back, so that a test can still inspect them
        // while they wait in the pool.
        objects.push_back(go);
        return go;
    }
    void ReleaseResources() override {}
    // Goes through the real factory's reset, so the tests of cells waiting in the pool check
    // production code and not a copy of it.
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override { AbilityToggleCellFactory::Park(item); }
    void Destroy(const Ref<OrvanEngine::GameObject>& item) override { OrvanEngine::Object::DestroyImmediate(item); }
    static Ref<OrvanEngine::UI::Text> Label(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        auto go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    std::vector<Ref<OrvanEngine::GameObject>> objects;
};

// A window over a player of level 3 with 30 souls and a hero who owns abilities 2, 1 and 11. Skill
// table, settings, texts, events, game model and cell pool are process-wide, so SetUp replaces
// them and TearDown has to put back or clear each one, or later tests would run on this world's
// data.
struct AbilityWindowWorld : GameWorld
{
    std::unique_ptr<SavedTextTable> savedTexts;
    std::shared_ptr<SkillTable> savedTable;
    Ref<ConfigSkillsData> savedSettings;

    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Character> hero = std::make_shared<Character>();
    std::shared_ptr<HandMadeCells> cells = std::make_shared<HandMadeCells>();
    std::shared_ptr<Ui::CellPool> pool;
    Ref<OrvanEngine::GameObject> windowObject, column, labels;
    Ref<AbilitySlotsMenu> window;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // Kept before the assignments below: Definitions() and Settings() hand out the shared
        // pointers themselves, so assigning to them replaces what the whole program sees.
        savedTable = TuningConfig::Definitions();
        savedSettings = TuningConfig::Settings();
        TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(kSkillRows, "skills"));
        // No tuning settings: descriptions as written (their values are the skill list's to test), no kinds.
        TuningConfig::Settings() = nullptr;
        savedTexts = std::make_unique<SavedTextTable>();
        // Only the texts the tests read are given. A key without a text comes back as itself,
        // which is why the totem appears as T.NAME in the slot cell tests.
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        for (const auto& [key, text] : {std::pair<const char*, const char*>{"w.name", "Whirl"}, {"c.name", "Cleave"}, {"s.name", "Summon"}, {"w.text", "Spins"},
                                        {"abilities.slots.level", "Level $level$/$max$"}, {"abilities.slots.unlocks", "Unlocks at $level$"},
                                        {"abilities.slots.cooldown", "Cooldown $value$ s"}, {"abilities.cell.level", "Lv $level$"}})
            texts->Add(key, text);
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        model->player = std::make_shared<Player>();
        // Level 3 lies between the totem's unlock level 3 and the summon's 5, so the summon is
        // owned but locked. The 30 souls pay for one level-up at 25 and leave 5, too little for
        // the next.
        model->player->level = 3;
        model->player->SetCurrency(static_cast<CurrencyKind>(AbilitySlotsMenu::kPriceCurrency), 30);
        // A raw pointer back to the player, which the model owns; the model has to live as long as
        // the hero is used.
        hero->Owner = model->player.get();
        // The order of this list is the order of the window's cells: whirl, cleave, summon. Tests
        // address cells by these positions.
        for (int32_t id : {2, 1, 11})
            hero->Abilities.push_back(std::make_shared<AbilityEntry>(AbilityEntry{id, 1, false}));
        hero->AbilityIds = {1};
        model->player->characters = {hero};
        ServiceRegistry::set_Game(model);
        // The size given is 2 and growth is by one, so the third ability makes the pool grow: the
        // tests expect 3 cells in all, not 4.
        pool = std::make_shared<Ui::CellPool>(cells, 2, PoolGrowth::AddOne, false);
        Ui::ServiceRegistry::SetShared(Ui::UiService::AbilityCellPool, pool);

        column = OrvanEngine::New<OrvanEngine::GameObject>("Cells");
        column->AddComponent<OrvanEngine::RectTransform>();
        // The cells' toggles exclude one another through this group, and a test switches them all
        // off through it.
        column->AddComponent<OrvanEngine::UI::ToggleGroup>();
        labels = OrvanEngine::New<OrvanEngine::GameObject>("Labels");
        labels->AddComponent<OrvanEngine::RectTransform>();
        // The window's own object stays inactive: its canvas set-up is not under test, its cells are.
        windowObject = OrvanEngine::New<OrvanEngine::GameObject>("Window1");
        windowObject->SetActive(false);
        window = windowObject->AddComponent<AbilitySlotsMenu>();
        window->CellContainer = SoftCast<OrvanEngine::RectTransform>(column->get_transform());
        window->NameText = HandMadeCells::Label(labels, "Name");
        window->LevelText = HandMadeCells::Label(labels, "Level");
        window->CooldownText = HandMadeCells::Label(labels, "Cooldown");
        window->DescriptionText = HandMadeCells::Label(labels, "Description");
        window->RequirementText = HandMadeCells::Label(labels, "Requirement");
        window->CostTextA = HandMadeCells::Label(labels, "Price");
        window->CostTextB = HandMadeCells::Label(labels, "Souls");
        auto button = OrvanEngine::New<OrvanEngine::GameObject>("Upgrade");
        button->AddComponent<OrvanEngine::RectTransform>();
        button->get_transform()->SetParent(labels->get_transform(), false);
        button->AddComponent<OrvanEngine::UI::Image>();
        window->UpgradeButton = button->AddComponent<OrvanEngine::UI::Button>();
    }
    void TearDown() override
    {
        // Closing comes first, while pool and events still exist: it gives the cells back and
        // stops the window listening. Only then can the objects be destroyed and the pool cleared.
        window->Closed();
        window = nullptr;
        OrvanEngine::Object::DestroyImmediate(windowObject);
        OrvanEngine::Object::DestroyImmediate(column);
        OrvanEngine::Object::DestroyImmediate(labels);
        pool->Clear();
        Ui::ServiceRegistry::SetShared(Ui::UiService::AbilityCellPool, nullptr);
        pool = nullptr;
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::ClearEvents();

        savedTexts.reset();
        TuningConfig::Definitions() = savedTable;
        TuningConfig::Settings() = savedSettings;
        // The base goes last, mirroring SetUp, which started with it.
        GameWorld::TearDown();
    }
    // A missing label reads as (none), so a failed comparison tells it from a label that is there
    // but empty.
    static std::string Read(const Ref<OrvanEngine::UI::Text>& t) { return t ? OrvanEngine::ToUTF8(t->get_text()) : std::string("(none)"); }
    std::vector<std::string> CellNames() const
    {
        std::vector<std::string> names;
        for (const Ref<AbilityToggleCell>& cell : window->get_Cells())
            names.push_back(Read(cell->NameText) + " " + Read(cell->LevelText));
        return names;
    }
    // Works through the real toggle, so the group switches the other cells off and the window
    // hears the change as it would from a tap.
    void Toggle(size_t index) { window->get_Cells()[index]->Toggle->set_isOn(true); }
};
} // namespace

// The first opening remembers index 0, so the whirl is toggled without a tap. Its values come from
// the fixture: price 25 is 5 x 2 + 15, the cooldown 6.0 is the third column of its table row, and
// 30 is the balance beside the price.
TEST_F(AbilityWindowWorld, OpeningBuildsACellPerAbilityAndTogglesTheRememberedOne)
{
    window->Opened();
    EXPECT_EQ(CellNames(), (std::vector<std::string>{"WHIRL Level 1/10", "CLEAVE Level 1/10", "SUMMON Unlocks at 5"}));
    ASSERT_EQ(window->get_ToggledCell(), window->get_Cells()[0]);
    // The localised name and description, not their keys; the table's cooldown outside a fight.
    EXPECT_EQ(Read(window->NameText), "WHIRL");
    EXPECT_EQ(Read(window->DescriptionText), "Spins");
    EXPECT_EQ(Read(window->CooldownText), "Cooldown 6.0 s");
    EXPECT_EQ(Read(window->LevelText), "Level 1/10");
    EXPECT_EQ(Read(window->CostTextA), "25");
    EXPECT_EQ(Read(window->CostTextB), "30");
    EXPECT_TRUE(window->UpgradeButton->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(window->UpgradeButton->get_interactable());
    // The locked summon: greyed, not draggable; its details show the unlock and no level or upgrade.
    const Ref<AbilityToggleCell> summon = window->get_Cells()[2];
    EXPECT_EQ(summon->Toggle->get_colors().get_normalColor(), AbilityToggleCell::LockedColour());
    EXPECT_EQ(window->get_Cells()[0]->Toggle->get_colors().get_normalColor(), OrvanEngine::Color(1, 1, 1, 1));
    EXPECT_FALSE(summon->CanDrag());
    EXPECT_TRUE(window->get_Cells()[1]->CanDrag());
    Toggle(2);
    EXPECT_EQ(window->get_ToggledIndex(), 2);
    EXPECT_FALSE(window->get_Cells()[0]->Toggle->get_isOn());
    EXPECT_EQ(Read(window->LevelText), "");
    EXPECT_EQ(Read(window->RequirementText), "Unlocks at 5");
    EXPECT_FALSE(window->UpgradeButton->get_gameObject()->get_activeSelf());
    // Short of souls: shown, dead.
    model->player->SetCurrency(static_cast<CurrencyKind>(AbilitySlotsMenu::kPriceCurrency), 24);
    // The balance was changed without an event, so this toggle is what makes the window read it:
    // 24 souls against a price of 25 keep the button visible but not interactable.
    Toggle(1);
    EXPECT_TRUE(window->UpgradeButton->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(window->UpgradeButton->get_interactable());
}

// One window goes through three rebuilds in a row: with cell 1 toggled, with nothing toggled, and
// with fewer cells than the remembered index. The steps build on each other, so their order
// matters.
TEST_F(AbilityWindowWorld, EventsRebuildTheCellsOnTheNextFrameKeepingTheToggledIndex)
{
    window->Opened();
    Toggle(1);
    // The level is written straight into the entry, so nothing but the event raised next can tell
    // the window of it.
    hero->Abilities[1]->Level = 2;
    ServiceRegistry::get_Events()->RaiseSkillUpgraded(hero.get(), hero->Abilities[1].get());
    // Only a flag until the frame: the cells a listener holds stay the window's.
    EXPECT_EQ(CellNames()[1], "CLEAVE Level 1/10");
    // The frame is where the flag is acted on; the elapsed time of 0 shows that the rebuild does
    // not wait for time to pass.
    window->OnUpdate(0);
    EXPECT_EQ(CellNames()[1], "CLEAVE Level 2/10");
    EXPECT_EQ(window->get_ToggledIndex(), 1);
    EXPECT_TRUE(window->get_Cells()[1]->Toggle->get_isOn());
    EXPECT_EQ(Read(window->LevelText), "Level 2/10");

    // Nothing toggled: the rebuild still happens and toggles the index it remembers.
    column->GetComponent<OrvanEngine::UI::ToggleGroup>()->SetAllTogglesOff();
    // Switching all toggles off clears the details and hides the upgrade, yet index 1 stays
    // remembered for the rebuild below.
    EXPECT_EQ(Read(window->NameText), "");
    EXPECT_FALSE(window->UpgradeButton->get_gameObject()->get_activeSelf());
    hero->AbilityIds = {2};
    ServiceRegistry::get_Events()->RaiseCharacterAbilitiesChanged(hero.get());
    window->OnUpdate(0);
    ASSERT_EQ(window->get_Cells().size(), 3u);
    EXPECT_TRUE(window->get_Cells()[1]->Toggle->get_isOn());
    EXPECT_EQ(window->get_SlotItems().size(), 0u);

    // An index past the new cells: the last one is toggled.
    Toggle(2);
    // Leaves the whirl alone. Index 2 was remembered, and clamped to a single cell it becomes 0.
    hero->Abilities.resize(1);
    ServiceRegistry::get_Events()->RaiseCharacterAbilitiesChanged(hero.get());
    window->OnUpdate(0);
    ASSERT_EQ(CellNames(), (std::vector<std::string>{"WHIRL Level 1/10"}));
    EXPECT_EQ(window->get_ToggledIndex(), 0);
    EXPECT_EQ(Read(window->NameText), "WHIRL");
    // The cells given back wait in the pool, reset: out of the group, no listeners, inactive.
    EXPECT_EQ(pool->CountAll(), 3);
    // Three cells exist and one is on show, so two have to be free; any other count would mean a
    // cell was lost or given back twice.
    EXPECT_EQ(pool->CountFree(), 2);
    for (const Ref<OrvanEngine::GameObject>& go : cells->objects)
        if (go != window->get_Cells()[0]->get_gameObject())
        {
            const Ref<AbilityToggleCell> cell = go->GetComponent<AbilityToggleCell>();
            EXPECT_FALSE(go->get_activeSelf()) << ToUTF8(go->get_name());
            EXPECT_EQ(cell->Toggle->get_group(), nullptr) << ToUTF8(go->get_name());
            EXPECT_FALSE(cell->Toggle->get_isOn()) << ToUTF8(go->get_name());
            EXPECT_EQ(cell->get_Ability(), 0) << ToUTF8(go->get_name());
        }
}

// The cell factory over a prefab without the cell: the error names it and the copy made goes again.
TEST_F(AbilityWindowWorld, TheCellFactoryLeavesNoObjectWhenItsPrefabHasNoCell)
{
    // The asset holds a bare prefab, so loading it succeeds and the missing cell component is what
    // fails. Its path is stored in lower case, while the factory asks for it in mixed case.
    OrvanEngine::scripttest::TestResourceFile data("abilitycells.assets");
    data.AddPrefab(1, "AbilityCell");
    data.AddPath("menus/heroes/abilitycell", 1);
    ASSERT_TRUE(data.Open("abilitycells"));
    const Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Persistent");
    // Copies are made under this root, so counting its children afterwards shows whether the
    // failed one was removed.
    Core::ServiceRegistry::set_PersistentRoot(root->get_transform());
    AbilityToggleCellFactory factory(AbilityToggleCell::kPrefabPath, 12);
    try
    {
        factory.Create();
        // Reached only when Create returns. It records a failure without throwing, so the catch
        // below cannot hide it.
        ADD_FAILURE() << "a cell made from a prefab without one";
    }
    catch (const OrvanEngine::NullReferenceException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Menus/Heroes/AbilityCell has no ability cell"), std::string::npos) << e.what();
    }
    EXPECT_EQ(root->get_transform()->get_childCount(), 0) << "the copy without a cell is left behind";
    // Unregistered before it is destroyed, so the registry does not keep a dead transform for
    // later tests.
    Core::ServiceRegistry::set_PersistentRoot(nullptr);
    OrvanEngine::Object::DestroyImmediate(root);
    data.Close();
}

// A drop names the slot the equip really fills: the ability's kind's, whichever slot took it.
TEST_F(AbilityWindowWorld, ADroppedAbilityIsShownOnTheSlotOfItsOwnKind)
{
    // The default order pairs whirl and cleave (kind 0), totem and summon (1), volley and storm (2).
    TuningConfig::Settings() = OrvanEngine::New<ConfigSkillsData>();
    struct Case
    {
        int32_t ability, slots, shownOn;
    };
    // Ability 13, the volley, is of kind 2 and needs the third slot: with 3 slots it goes to index
    // 2, with only 2 there is none and the answer is -1. An unknown id (99) and no ability (0)
    // give -1 as well.
    for (const Case& c : {Case{1, 3, 0}, Case{2, 3, 0}, Case{14, 3, 1}, Case{11, 3, 1}, Case{13, 3, 2}, Case{13, 2, -1}, Case{99, 3, -1}, Case{0, 3, -1}})
        EXPECT_EQ(AbilitySlotsMenu::SlotForDrop(c.ability, c.slots), c.shownOn) << "ability " << c.ability << " of " << c.slots << " slots";
}

// Each opening takes three cells and each closing returns them, so creations stop at 3 after the
// first round. One cell not returned per round would show as a growing count.
TEST_F(AbilityWindowWorld, AHundredOpeningsLeaveThePoolAtItsFirstSizeAndAClosedWindowHearsNoEvent)
{
    for (int32_t i = 0; i < 100; ++i)
    {
        window->Opened();
        ASSERT_EQ(window->get_Cells().size(), 3u) << "opening " << i;
        window->Closed();
    }
    EXPECT_EQ(pool->CountAll(), 3);
    EXPECT_EQ(pool->CountFree(), 3);
    EXPECT_EQ(cells->made, 3);
    EXPECT_EQ(Read(window->NameText), "");
    ServiceRegistry::get_Events()->RaiseCharacterAbilitiesChanged(hero.get());
    // A frame runs after the event on purpose: a rebuild happens only on a frame, so without it a
    // window still listening would go unnoticed.
    window->OnUpdate(0);
    EXPECT_TRUE(window->get_Cells().empty());
    EXPECT_EQ(pool->CountFree(), 3);
}
TEST(AbilitySlotCellPrice, TheNextLevelCostsFiveTimesItPlusFifteenAndOpensOnlyBelowTheLimits)
{
    struct Case
    {
        int32_t level, heroLevel;
        double souls;
        int32_t price;
        bool open;
    };
    const int32_t max = BalanceConfig::GetMaxAbilityLevel();
    // The price is worked out even where no level-up is open: level 3 gives 5 x 4 + 15 = 35,
    // although a hero of level 3 blocks it. The last two rows show that a balance must be a finite
    // number; an infinite one is refused although it is greater than any price.
    for (const Case& c : {Case{1, 3, 25, 25, true}, Case{1, 3, 24, 25, false}, Case{4, 9, 40, 40, true}, Case{3, 3, 1000, 35, false},
                          Case{max, 99, 1e9, 5 * (max + 1) + 15, false}, Case{1, 3, std::numeric_limits<double>::quiet_NaN(), 25, false},
                          Case{1, 3, std::numeric_limits<double>::infinity(), 25, false}})
    {
        EXPECT_EQ(AbilitySlotCell::PriceAfter(c.level), c.price) << "level " << c.level;
        EXPECT_EQ(AbilitySlotCell::CanLevelUp(c.level, c.heroLevel, max, c.souls), c.open) << "level " << c.level << " of hero level " << c.heroLevel << ", " << c.souls;
    }
}

// A slot cell made by hand as its prefab is, over the window's world (30 souls, hero level 3).
struct AbilitySlotCellWorld : AbilityWindowWorld
{
    // Stands in for the save files during the test; its write counter shows whether an action
    // saved, and how often.
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>();
    std::shared_ptr<ISaveFiles> keptSaves;
    Ref<OrvanEngine::GameObject> root;
    Ref<AbilitySlotCell> cell;
    std::vector<int32_t> tapped;

    void SetUp() override
    {
        // The world comes first: the cell's OnEnable below needs the event hub it sets up.
        AbilityWindowWorld::SetUp();
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;
        root = OrvanEngine::New<OrvanEngine::GameObject>("SlotCell");
        root->AddComponent<OrvanEngine::RectTransform>();
        cell = root->AddComponent<AbilitySlotCell>();
        cell->Background = root->AddComponent<OrvanEngine::UI::Image>();
        cell->Group = root->AddComponent<OrvanEngine::CanvasGroup>();
        cell->NameText = HandMadeCells::Label(root, "Name");
        cell->LevelText = HandMadeCells::Label(root, "Level");
        cell->Icon = Part(root, "Icon")->AddComponent<OrvanEngine::UI::Image>();
        cell->EquippedMarker = Part(root, "Equipped")->AddComponent<OrvanEngine::UI::Image>();
        // Parent of the level-up button and the badge, so switching off this one object hides both
        // for an ability the hero does not own.
        cell->OwnedOnly = Part(root, "Owned");
        const Ref<OrvanEngine::GameObject> button = Part(cell->OwnedOnly, "LevelUp");
        cell->Button = button->AddComponent<StateButton>();
        cell->Button->Face = button->AddComponent<OrvanEngine::UI::Image>();
        cell->Button->Target = button->AddComponent<OrvanEngine::UI::Button>();
        cell->Button->PriceText = HandMadeCells::Label(button, "Price");
        cell->LevelUpEnabled = Part(button, "Glow")->AddComponent<OrvanEngine::UI::Image>();
        cell->LevelUpBadge = Part(cell->OwnedOnly, "Badge")->get_transform();
        // Awake and OnEnable are called by hand, in the engine's order, and after the parts above
        // are wired.
        cell->Awake();
        cell->OnEnable();
    }
    void TearDown() override
    {
        // The cell stops listening before the base clears the event hub, and before its own object
        // is destroyed.
        cell->OnDisable();
        cell = nullptr;
        OrvanEngine::Object::DestroyImmediate(root);
        ISaveFiles::Current() = keptSaves;
        AbilityWindowWorld::TearDown();
    }
    static Ref<OrvanEngine::GameObject> Part(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        auto go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }
    void Show(int32_t ability, bool highlighted)
    {
        // Records the id each tap hands over. The callback holds a plain pointer to the fixture,
        // so the cell must not outlive it.
        cell->Setup(ability, highlighted, OrvanEngine::ScriptAction<int32_t>([this](int32_t id) { tapped.push_back(id); }));
        cell->Refresh();
    }
    // Packs the whole look into one string, so a single comparison catches a change in any part.
    // The alpha is cut to three characters, 1.0 or 0.5, and the two digits after enabled are the
    // object's active flag and the component's enabled flag.
    std::string Look() const
    {
        return Read(cell->NameText) + "|" + Read(cell->LevelText) + "|alpha " + std::to_string(cell->Group->get_alpha()).substr(0, 3) + "|equipped " +
               std::to_string(cell->EquippedMarker->get_enabled()) + "|button " + std::to_string(cell->Button->get_gameObject()->get_activeSelf()) + " state " +
               std::to_string(cell->Button->get_State()) + " " + Read(cell->Button->PriceText) + "|owned " + std::to_string(cell->OwnedOnly->get_activeSelf()) +
               "|badge " + std::to_string(cell->LevelUpBadge->get_gameObject()->get_activeSelf()) + "|enabled " +
               std::to_string(cell->LevelUpEnabled->get_gameObject()->get_activeSelf()) + std::to_string(cell->LevelUpEnabled->get_enabled());
    }
};

// The same cell is set up three times, so a leftover of one ability would show in the next one's
// look. The totem still reads state 1 and 25, but button 0 and owned 0 mean that neither is on
// show. A tap is passed on for the unowned ability as well.
TEST_F(AbilitySlotCellWorld, ShowsOwnedAndNotOwnedAbilitiesWithTheirBackgroundAndHandsATapToItsCallback)
{
    struct Case
    {
        int32_t ability;
        bool highlighted;
        const char* look;
    };
    // The cleave is equipped, the whirl owned, the totem (unlock level 3) not owned; 30 souls pay 25.
    for (const Case& c : {Case{1, true, "CLEAVE|Lv 1|alpha 1.0|equipped 1|button 1 state 1 25|owned 1|badge 1|enabled 11"},
                          Case{2, false, "WHIRL|Lv 1|alpha 1.0|equipped 0|button 1 state 1 25|owned 1|badge 1|enabled 11"},
                          Case{14, false, "T.NAME|UNLOCKS AT 3|alpha 0.5|equipped 0|button 0 state 1 25|owned 0|badge 0|enabled 01"}})
    {
        Show(c.ability, c.highlighted);
        EXPECT_EQ(Look(), c.look) << "ability " << c.ability;
        EXPECT_EQ(cell->Background->get_color(), c.highlighted ? AbilitySlotCell::HighlightedBackground() : AbilitySlotCell::NormalBackground());
        EXPECT_EQ(cell->get_AbilityId(), c.ability);
        cell->OnTapped();
    }
    EXPECT_EQ(tapped, (std::vector<int32_t>{1, 2, 14}));
    EXPECT_EQ(AbilitySlotCell::NormalBackground(), OrvanEngine::Color(101 / 255.0f, 119 / 255.0f, 156 / 255.0f, 31 / 255.0f));
    EXPECT_EQ(AbilitySlotCell::HighlightedBackground(), OrvanEngine::Color(71 / 255.0f, 82 / 255.0f, 105 / 255.0f, 39 / 255.0f));
}

TEST_F(AbilitySlotCellWorld, ALevelUpPaysTheNextLevelRedrawsOnEvent31AndAStalePressChangesNothing)
{
    Show(1, false);
    ASSERT_EQ(cell->Button->get_State(), 1);
    // Goes through the real button, so its wiring is tested too: 30 - 25 leaves 5 souls, the
    // cleave rises to level 2 and one save is written.
    cell->Button->Target->get_onClick()->Invoke();
    EXPECT_EQ(hero->GetAbilityBySlot(1)->Level, 2);
    EXPECT_EQ(model->player->GetCurrency(static_cast<CurrencyKind>(AbilitySlotCell::kPriceCurrency)), 5);
    EXPECT_EQ(saves->writes, 1);
    // Event 31 redrew it: 5 x 3 + 15 = 30 is out of reach.
    EXPECT_EQ(cell->get_Refreshes(), 2);
    // Enabled 10 means the object is active but its image is off, as the price is now out of
    // reach. The badge stays.
    EXPECT_EQ(Look(), "CLEAVE|Lv 2|alpha 1.0|equipped 1|button 1 state 2 30|owned 1|badge 1|enabled 10");
    // Called directly, past the button, as a press already under way would be. The method has to
    // check the price itself: 5 souls against 30, so level, balance and save count all stay.
    cell->OnLevelUpTapped();
    EXPECT_EQ(hero->GetAbilityBySlot(1)->Level, 2);
    EXPECT_EQ(model->player->GetCurrency(static_cast<CurrencyKind>(AbilitySlotCell::kPriceCurrency)), 5);
    EXPECT_EQ(saves->writes, 1);
    // An equip alone does not redraw it; once back in the pool it hears nothing.
    ServiceRegistry::get_Events()->RaiseCharacterAbilitiesChanged(hero.get());
    EXPECT_EQ(cell->get_Refreshes(), 2);
    // Parking clears the id, the tap callback and the refresh counter, and ends the listening. The
    // event and the tap after it prove this: the counter stays at 0 and no id is recorded.
    AbilitySlotCellFactory::Park(root);
    EXPECT_FALSE(root->get_activeSelf());
    EXPECT_EQ(cell->get_AbilityId(), 0);
    ServiceRegistry::get_Events()->RaiseSkillUpgraded(hero.get(), hero->GetAbilityBySlot(1).get());
    EXPECT_EQ(cell->get_Refreshes(), 0);
    cell->OnTapped();
    EXPECT_TRUE(tapped.empty());
}
} // namespace Game::test

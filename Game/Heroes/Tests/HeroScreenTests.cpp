// The hero screens' rules that do not need a frame: which stacks window 23 lists
// for a tab and in what order, what a row's action button does, the tab's item
// type, and the hero screen's stat table size.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Heroes/AbilityRevealWindow.h"
#include "Game/Heroes/EquipmentListMenu.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Heroes/ItemInfoMenu.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "Game/Gameplay/GameModel.h"

namespace Game::test
{
namespace
{
ItemStackRef HeroStack(const std::string& id, ItemType type)
{
    auto stack = std::make_shared<ItemStack>();
    stack->ItemId = id;
    stack->get_Item()->Id = id;
    stack->get_Item()->Type = type;
    stack->Count = 1;
    return stack;
}

std::vector<std::string> HeroStackIds(const std::vector<ItemStackRef>& stacks)
{
    std::vector<std::string> ids;
    for (const ItemStackRef& s : stacks)
        ids.push_back(s->ItemId);
    return ids;
}

struct HeroScreenWorld : GameWorld
{
    Character hero;
    void SetUp() override
    {
        GameWorld::SetUp();
        hero.EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon), std::make_shared<EquipmentSlot>(EquipmentSlotKind::Armour),
                               std::make_shared<EquipmentSlot>(EquipmentSlotKind::Charm)};
    }
};
} // namespace

TEST_F(HeroScreenWorld, ATabListsTheWornStackFirstThenTheBagOfItsTypeOnly)
{
    hero.EquipmentSlots[0]->Stack = HeroStack("sword", ItemType::Weapon);
    hero.EquipmentSlots[1]->Stack = HeroStack("helm", ItemType::Armour);
    hero.Items.Stacks = {HeroStack("bow", ItemType::Weapon), HeroStack("ring", ItemType::Charm), HeroStack("axe", ItemType::Weapon),
                         HeroStack("ore", ItemType::Material)};
    struct Case
    {
        int32_t tab;
        std::vector<std::string> ids;
    };
    // Tab 3 holds the counters and a tab outside the four has no item type: neither lists stacks.
    for (const Case& c : {Case{0, {"sword", "bow", "axe"}}, Case{1, {"helm"}}, Case{2, {"ring"}}, Case{3, {}}, Case{5, {}}, Case{-1, {}}})
        EXPECT_EQ(HeroStackIds(TabbedOverviewMenu::CollectStacks(hero, TabbedOverviewMenu::TabItemType(c.tab))), c.ids) << "tab " << c.tab;

    // A worn stack that a save also left in the bag is listed once, as worn.
    hero.Items.Stacks.push_back(hero.EquipmentSlots[0]->Stack);
    EXPECT_EQ(HeroStackIds(TabbedOverviewMenu::CollectStacks(hero, 1)), (std::vector<std::string>{"sword", "bow", "axe"}));
}

TEST_F(HeroScreenWorld, AnEquipmentListTakesTheBagThenTheSlotsOfItsTypeInAscendingLevel)
{
    auto stack = [](const std::string& id, ItemType type, int32_t level) {
        ItemStackRef s = HeroStack(id, type);
        s->Count = level;
        return s;
    };
    hero.EquipmentSlots[0]->Stack = stack("worn_sword", ItemType::Weapon, 2);
    hero.EquipmentSlots[2]->Stack = stack("worn_ring", ItemType::Charm, 1);
    hero.Items.Stacks = {stack("axe", ItemType::Weapon, 5), stack("ring", ItemType::Charm, 3), stack("bow", ItemType::Weapon, 1),
                         stack("ore", ItemType::Material, 1)};
    // A worn stack a save also left in the bag is one row.
    hero.Items.Stacks.push_back(hero.EquipmentSlots[0]->Stack);
    struct Case
    {
        int32_t type;
        std::vector<std::string> ids;
    };
    // Levels ascend wherever the stack lies; types outside 1-3 (none, a material, a hostile 7) list nothing.
    for (const Case& c : {Case{1, {"bow", "worn_sword", "axe"}}, Case{2, {}}, Case{3, {"worn_ring", "ring"}}, Case{0, {}}, Case{4, {}}, Case{7, {}}})
        EXPECT_EQ(HeroStackIds(EquipmentListMenu::CollectStacks(hero, c.type)), c.ids) << "type " << c.type;
}

TEST_F(HeroScreenWorld, EachListTabShowsItsTypesIconAndTakesOnlyItsOwnParameters)
{
    auto go = OrvanEngine::New<OrvanEngine::GameObject>("Lists");
    const OrvanEngine::Ref<EquipmentListMenu> list = go->AddComponent<EquipmentListMenu>();
    const OrvanEngine::Ref<EquipmentUpgradeListMenu> upgrades = go->AddComponent<EquipmentUpgradeListMenu>();
    struct Case
    {
        int32_t type;
        std::string sprite;
    };
    // No icon for a type outside the three (its tab shows its label instead).
    for (const Case& c : {Case{1, "tab_weapons"}, Case{2, "tab_armour"}, Case{3, "tab_charms"}, Case{0, ""}, Case{7, ""}, Case{-1, ""}})
    {
        auto own = OrvanEngine::New<EquipmentListMenu::InputParameters>();
        own->ItemType = c.type;
        list->SetParameters(own);
        auto upgradeOwn = OrvanEngine::New<EquipmentUpgradeListMenu::InputParameters>();
        upgradeOwn->ItemType = c.type;
        upgrades->SetParameters(upgradeOwn);
        for (const MenuBase* tab : {static_cast<MenuBase*>(list.Get()), static_cast<MenuBase*>(upgrades.Get())})
        {
            const MenuBase::TabSpriteParameters icon = tab->TabSprite();
            EXPECT_EQ(icon.SpriteName, c.sprite) << "type " << c.type << " content " << tab->MenuId();
            if (!c.sprite.empty())
            {
                EXPECT_EQ(icon.SheetName, "MainSheet");
                ASSERT_TRUE(icon.SpriteSize);
                EXPECT_EQ(icon.SpriteSize->x, 85.0f);
            }
        }
    }
    // Each list takes its own parameter type only; the other's is refused and the type kept.
    auto other = OrvanEngine::New<EquipmentUpgradeListMenu::InputParameters>();
    other->ItemType = 2;
    EXPECT_ANY_THROW(list->SetParameters(other));
    EXPECT_EQ(list->get_ItemType(), -1);
    auto mine = OrvanEngine::New<EquipmentListMenu::InputParameters>();
    EXPECT_ANY_THROW(upgrades->SetParameters(mine));
    list->SetParameters(nullptr);
    EXPECT_EQ(list->get_ItemType(), 0) << "opened bare: an empty list";
}

TEST_F(HeroScreenWorld, TheItemScreenPricesACatchUpFromTheBestOfItsTypeAndARerollByTheBalance)
{
    auto stack = [](const std::string& id, ItemType type, int32_t count, int32_t bonus) {
        ItemStackRef s = HeroStack(id, type);
        s->Count = count;
        s->BonusCount = bonus;
        return s;
    };
    hero.EquipmentSlots[0]->Stack = stack("sword", ItemType::Weapon, 9, 2);
    hero.Items.Stacks = {stack("bow", ItemType::Weapon, 3, 1), stack("axe", ItemType::Weapon, 11, 3), stack("ring", ItemType::Charm, 30, 0)};
    struct Case
    {
        size_t bag;
        int32_t steps;
    };
    // The best weapon (the axe, 14) over each; the charm is its own best; nobody lags below 0.
    for (const Case& c : {Case{0, 10}, Case{1, 0}, Case{2, 0}})
        EXPECT_EQ(ItemMenu::CatchUpSteps(hero, *hero.Items.Stacks[c.bag]), c.steps) << hero.Items.Stacks[c.bag]->ItemId;
    EXPECT_EQ(ItemMenu::CatchUpSteps(hero, *hero.EquipmentSlots[0]->Stack), 3);

    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    balance.RerollBaseCost = std::make_shared<IntDoubleMap>();
    balance.RerollStepCost = std::make_shared<IntDoubleMap>();
    balance.RerollBaseCost->Add(2, 8.0);
    balance.RerollStepCost->Add(2, 2.0);
    ItemStackRef rolled = stack("rolled", ItemType::Weapon, 1, 0);
    rolled->ItemLevel = 2;
    EXPECT_EQ(ItemMenu::RerollCost(*rolled), std::nullopt) << "no rolled perk: nothing to reroll";
    rolled->RolledModifiers.Add(1, 0.5f);
    struct Reroll
    {
        int32_t level, rerolls;
        std::optional<double> cost;
    };
    // The cost grows with every reroll; a level the balance does not price offers none.
    for (const Reroll& r : {Reroll{2, 0, 8.0}, Reroll{2, 1, 10.0}, Reroll{2, 4, 16.0}, Reroll{3, 0, std::nullopt}, Reroll{-1, 0, std::nullopt}})
    {
        rolled->ItemLevel = r.level;
        rolled->UpgradeLevel = r.rerolls;
        EXPECT_EQ(ItemMenu::RerollCost(*rolled), r.cost) << "level " << r.level << ", " << r.rerolls << " rerolls";
    }
    ConfigProvider::Current().SetConfig(nullptr);
}

TEST_F(HeroScreenWorld, TheInfoPopupCountsTheHerosStacksOfTheItemOnceEach)
{
    hero.EquipmentSlots[0]->Stack = HeroStack("sword", ItemType::Weapon);
    hero.Items.Stacks = {HeroStack("sword", ItemType::Weapon), HeroStack("axe", ItemType::Weapon), HeroStack("sword", ItemType::Weapon)};
    // The worn sword that a save also left in the bag is one copy, not two.
    hero.Items.Stacks.push_back(hero.EquipmentSlots[0]->Stack);
    struct Case
    {
        std::string id;
        int32_t copies;
    };
    for (const Case& c : {Case{"sword", 3}, Case{"axe", 1}, Case{"ring", 0}, Case{"", 0}})
        EXPECT_EQ(ItemInfoMenu::CountCopies(hero, c.id), c.copies) << c.id;
}

TEST_F(HeroScreenWorld, TheTwoRowOrdersPutTheWornStackFirstAndDifferOnSeenStacks)
{
    auto stack = [](const std::string& id, int32_t rarity, int32_t count, bool seen) {
        ItemStackRef s = HeroStack(id, ItemType::Weapon);
        s->get_Item()->DefinitionId = rarity;
        s->Count = count;
        s->Flag2 = seen;
        return s;
    };
    hero.EquipmentSlots[0]->Stack = stack("worn", 1, 1, true);
    // Bag order: a seen rare, an unseen common, a seen common of two, a seen common, an unseen rare.
    hero.Items.Stacks = {stack("rare_seen", 3, 1, true), stack("common_new", 1, 1, false), stack("pair", 1, 2, true), stack("common_seen", 1, 1, true),
                         stack("rare_new", 3, 1, false)};
    struct Case
    {
        int32_t mode;
        std::vector<std::string> ids;
    };
    // New first: the unseen by rarity, then the seen by count, rarity, id. By rarity: rarity, count, id.
    // A stored mode other than 1 reads as mode 0.
    for (const Case& c : {Case{0, {"worn", "rare_new", "common_new", "pair", "rare_seen", "common_seen"}},
                          Case{1, {"worn", "rare_new", "rare_seen", "pair", "common_new", "common_seen"}},
                          Case{7, {"worn", "rare_new", "common_new", "pair", "rare_seen", "common_seen"}}})
    {
        Player player;
        player.storedInts.Set(TabbedOverviewMenu::kSortModeKey, c.mode);
        std::vector<ItemStackRef> shown = TabbedOverviewMenu::CollectStacks(hero, 1);
        TabbedOverviewMenu::SortStacks(hero, TabbedOverviewMenu::SortMode(player), shown);
        EXPECT_EQ(HeroStackIds(shown), c.ids) << "stored mode " << c.mode;
    }
    // A stack compared with itself is level, whichever order.
    const ItemStack& same = *hero.Items.Stacks[0];
    EXPECT_EQ(TabbedOverviewMenu::CompareNewFirst(hero, same, same), 0);
    EXPECT_EQ(TabbedOverviewMenu::CompareByRarity(hero, same, same), 0);
    // Not yet unlocked (the first marker clear): all six; the worn one unlocked leaves five.
    EXPECT_EQ(TabbedOverviewMenu::CountUnlockPending(hero, 1), 6);
    hero.EquipmentSlots[0]->Stack->Equipped = true;
    EXPECT_EQ(TabbedOverviewMenu::CountUnlockPending(hero, 1), 5);
    EXPECT_EQ(TabbedOverviewMenu::CountUnlockPending(hero, 0), 0);
}

TEST(HeroRowAction, ABagStackEquipsAndAWornOneUpgradesOnlyWhenAffordable)
{
    using Action = InventoryItemCell::Action;
    struct Case
    {
        bool equipped;
        double price, coins;
        Action action;
    };
    for (const Case& c : {Case{false, 0, 0, Action::Equip}, Case{false, 50, 10, Action::Equip}, Case{true, 50, 50, Action::Upgrade},
                          Case{true, 50, 49.5, Action::UpgradeUnaffordable}, Case{true, 0, 0, Action::Upgrade}})
        EXPECT_EQ(InventoryItemCell::ActionFor(c.equipped, c.price, c.coins), c.action) << "equipped " << c.equipped << " price " << c.price << " coins " << c.coins;
}

// A row rebound to another stack, or to a name the language table now reads otherwise,
// shows the new name: the row keeps a name's upper-cased form only while its source holds.
TEST_F(HeroScreenWorld, ARowShowsTheNameOfTheStackItWasLastBoundTo)
{
    OrvanEngine::scripttest::EnsureUIFacingBindings();
    OrvanEngine::UI::RegisterUIScriptClasses();
    struct FlatBalance final : ICharacterBalance
    {
        double GetItemStatValue(int32_t, int32_t level, int32_t) override { return level; }
        double GetFloorFactor(int32_t, double) override { return 1; }
        double GetGrowthValue(int32_t, int32_t level, int32_t) override { return level; }
        int32_t GetRankCap() override { return 50; }
    };
    const std::shared_ptr<ICharacterBalance> savedBalance = CharacterSeams::Balance();
    CharacterSeams::Balance() = std::make_shared<FlatBalance>();
    const std::shared_ptr<IOwnerFacts> savedOwners = CharacterSeams::Owners();
    CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    model->player->SetCurrency(CurrencyKind::Coins, 0);
    auto wearer = std::make_shared<Character>();
    wearer->Owner = model->player.get();
    model->player->characters = {wearer};
    ServiceRegistry::set_Game(model);
    OrvanEngine::Ref<OrvanEngine::GameObject> row = OrvanEngine::New<OrvanEngine::GameObject>("Row");
    row->AddComponent<OrvanEngine::RectTransform>();
    OrvanEngine::Ref<InventoryItemCell> cell = row->AddComponent<InventoryItemCell>();
    OrvanEngine::Ref<OrvanEngine::GameObject> label = OrvanEngine::New<OrvanEngine::GameObject>("Name");
    label->AddComponent<OrvanEngine::RectTransform>();
    label->get_transform()->SetParent(row->get_transform(), false);
    cell->NameText = label->AddComponent<OrvanEngine::UI::Text>();
    ItemStackRef axe = HeroStack("axe", ItemType::Weapon), bow = HeroStack("bow", ItemType::Weapon);
    axe->get_Item()->Name = "Ember axe";
    bow->get_Item()->Name = "Ash bow";
    const std::pair<ItemStackRef, const char*> binds[] = {{axe, "EMBER AXE"}, {axe, "EMBER AXE"}, {bow, "ASH BOW"}, {axe, "EMBER AXE"}};
    for (const auto& [stack, shown] : binds)
    {
        cell->Bind(stack, false);
        cell->Refresh();
        EXPECT_EQ(OrvanEngine::ToUTF8(cell->NameText->get_text()), shown);
    }
    axe->get_Item()->Name = "Frost axe";
    cell->Set(axe, true);
    EXPECT_EQ(OrvanEngine::ToUTF8(cell->NameText->get_text()), "FROST AXE");
    ServiceRegistry::set_Game(nullptr);
    CharacterSeams::Balance() = savedBalance;
    CharacterSeams::Owners() = savedOwners;
    OrvanEngine::Object::DestroyImmediate(row);
}

// The item screen's stars: the stack's rarity, none for a preview (no stack), five at most.
TEST(ItemScreenStars, TheScreenShowsTheStacksStarCountAndNoneForAPreview)
{
    EXPECT_EQ(ItemMenu::ShownStars(nullptr), 0);
    for (const auto& [definition, stars] : {std::pair<int32_t, int32_t>{0, 0}, {2, 2}, {3, 3}, {9, 5}})
    {
        ItemStack stack;
        stack.get_Item()->DefinitionId = definition;
        EXPECT_EQ(ItemMenu::ShownStars(&stack), stars) << "definition " << definition;
    }
}

TEST_F(HeroScreenWorld, ASkillTapReplacesTheOtherAbilityOfItsRowOnlyWhenItIsNotInUse)
{
    struct Case
    {
        std::vector<int32_t> used;
        int32_t tapped, partner, replaced;
    };
    // -1: in use already, nothing to do; 0: nothing to replace; else the partner that goes.
    for (const Case& c : {Case{{2}, 1, 2, 2}, Case{{2, 14}, 2, 1, -1}, Case{{14}, 1, 2, 0}, Case{{}, 1, 2, 0}, Case{{1, 2}, 1, 2, -1}})
    {
        hero.AbilityIds = c.used;
        EXPECT_EQ(SkillListMenu::ReplacedBy(hero, c.tapped, c.partner), c.replaced) << "tapped " << c.tapped;
    }
}

TEST(HeroStatTable, FourSectionsOfThirtyEightRows)
{
    EXPECT_EQ(HeroDetailsMenu::SectionSizes(), (std::vector<size_t>{19, 7, 4, 8}));
    EXPECT_EQ(HeroDetailsMenu::RowCount(), 38u);
}
namespace
{
// Rows as content 36's prefab makes them, counted as they are made.
class CountedRows final : public IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    int32_t made = 0;
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override
    {
        ++made;
        auto row = OrvanEngine::New<OrvanEngine::GameObject>("Row");
        row->AddComponent<OrvanEngine::RectTransform>();
        auto cell = row->AddComponent<InventoryItemCell>();
        cell->Background = row->AddComponent<OrvanEngine::UI::Image>();
        for (OrvanEngine::Ref<OrvanEngine::UI::Text>* text : {&cell->NameText, &cell->LevelText, &cell->PowerText})
        {
            auto go = OrvanEngine::New<OrvanEngine::GameObject>("Text");
            go->AddComponent<OrvanEngine::RectTransform>();
            go->get_transform()->SetParent(row->get_transform(), false);
            *text = go->AddComponent<OrvanEngine::UI::Text>();
        }
        auto action = OrvanEngine::New<OrvanEngine::GameObject>("Action");
        action->AddComponent<OrvanEngine::RectTransform>();
        action->get_transform()->SetParent(row->get_transform(), false);
        action->AddComponent<OrvanEngine::UI::Image>();
        cell->ActionButton = action->AddComponent<OrvanEngine::UI::Button>();
        auto label = OrvanEngine::New<OrvanEngine::GameObject>("Label");
        label->AddComponent<OrvanEngine::RectTransform>();
        label->get_transform()->SetParent(action->get_transform(), false);
        cell->ActionLabel = label->AddComponent<OrvanEngine::UI::Text>();
        auto worn = OrvanEngine::New<OrvanEngine::GameObject>("Worn");
        worn->AddComponent<OrvanEngine::RectTransform>();
        worn->get_transform()->SetParent(row->get_transform(), false);
        cell->EquippedMarker = worn->AddComponent<OrvanEngine::UI::Image>();
        row->SetActive(false);
        return row;
    }
    void ReleaseResources() override {}
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& row) override { row->SetActive(false); }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& row) override { OrvanEngine::Object::Destroy(row); }
};
} // namespace

// Content 36 opened and closed a hundred times, its stacks changing between openings, takes its
// rows from the pool and gives them all back: the pool keeps the size it was made with.
TEST_F(HeroScreenWorld, AHundredOpeningsOfTheEquipmentListLeaveItsRowPoolAtItsFirstSize)
{
    OrvanEngine::scripttest::EnsureUIFacingBindings();
    OrvanEngine::UI::RegisterUIScriptClasses();
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    auto owned = std::make_shared<Character>();
    owned->Owner = model->player.get();
    owned->EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon)};
    for (int32_t i = 0; i < 4; ++i)
        owned->Items.Stacks.push_back(HeroStack("blade_" + std::to_string(i), ItemType::Weapon));
    model->player->characters = {owned};
    ServiceRegistry::set_Game(model);
    ServiceRegistry::set_Inventory(std::make_shared<Inventory>());
    auto rows = std::make_shared<CountedRows>();
    auto pool = std::make_shared<Ui::CellPool>(rows, 4, PoolGrowth::AddOne, true);
    Ui::ServiceRegistry::SetShared(Ui::UiService::ItemCellPool, pool);
    // Put back however the case ends: the next case in the process finds none of it.
    struct Restore
    {
        std::shared_ptr<IOwnerFacts> owners = CharacterSeams::Owners();
        ~Restore()
        {
            Ui::ServiceRegistry::SetShared(Ui::UiService::ItemCellPool, nullptr);
            ServiceRegistry::Clear(GameService::Inventory);
            ServiceRegistry::set_Game(nullptr);
            CharacterSeams::Owners() = owners;
        }
    } restore;
    CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
    auto go = OrvanEngine::New<OrvanEngine::GameObject>("List");
    go->AddComponent<OrvanEngine::RectTransform>();
    const OrvanEngine::Ref<EquipmentListMenu> list = go->AddComponent<EquipmentListMenu>();
    for (int32_t i = 0; i < 100; ++i)
    {
        // Every tenth opening finds one stack fewer, the next one more again.
        const size_t count = i % 10 == 9 ? 3u : 4u;
        owned->Items.Stacks.resize(std::min(owned->Items.Stacks.size(), count));
        while (owned->Items.Stacks.size() < count)
            owned->Items.Stacks.push_back(HeroStack("blade_" + std::to_string(owned->Items.Stacks.size()), ItemType::Weapon));
        auto parameters = OrvanEngine::New<EquipmentListMenu::InputParameters>();
        parameters->ItemType = 1;
        list->OnOpened(parameters);
        ASSERT_EQ(list->get_Cells().size(), count) << "opening " << i;
        list->OnClosed();
        ASSERT_TRUE(list->get_Cells().empty()) << "closing " << i;
    }
    EXPECT_EQ(rows->made, 4);
    EXPECT_EQ(pool->CountAll(), 4);
    EXPECT_EQ(pool->CountFree(), 4);
}
} // namespace Game::test

// The equip lesson: the tab of each slot, a lesson for an item worn already, and
// the gameplay input it holds let go at every end (a stop from outside, a raise).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/RequirementMessages.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/EquipItemTask.h"
#include "Game/Gameplay/Player/AttentionBadges.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Tutorials/TutorialTasks.h"
#include "Game/Tutorials/UpgradeItemGuidedTask.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// A window 23 that is not the equipment overview.
class OtherWindow23 : public CanvasMenuBase
{
public:
    // The id the lessons look the equipment overview up by, so a search by id finds this class
    // where the overview is expected.
    int32_t MenuId() const override { return 23; }
};

void RegisterEquipLessonTestClasses()
{
    // A function-local static runs its initialiser on the first call only, so SetUp can call this
    // for every test and the class is still registered once.
    static const bool done = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameEquipLessonTest.dll");
        img.Class<OtherWindow23>("Game.Test", "OtherWindow23").Base<CanvasMenuBase>();
        return true;
    }();
    (void)done;
}

// Answers each element search with the same transform and ignores highlighting and pointing, so a
// lesson can run without a real HUD.
class ElementFinder final : public ITutorialFinder
{
public:
    Ref<OrvanEngine::Transform> element = OrvanEngine::New<OrvanEngine::GameObject>("Special")->get_transform();
    Player* GetPlayer() override { return nullptr; }
    Ref<OrvanEngine::Transform> FindElement(HudElement, bool) override { return element; }
    void Highlight(const Ref<OrvanEngine::Transform>&) override {}
    void PointAt(bool, OrvanEngine::Vector3) override {}
};
} // namespace

// The hero's owner answers for it and an upgrade costs its level, as in the game's rules.
struct OwnedHeroSeams
{
    // Numbers that are easy to follow: an item's stat equals its level, the floor factor is a flat
    // 1, and growth is 40 plus the level, so 41 at level 1.
    struct LevelBalance final : ICharacterBalance
    {
        double GetItemStatValue(int32_t, int32_t level, int32_t) override { return level; }
        double GetFloorFactor(int32_t, double) override { return 1; }
        double GetGrowthValue(int32_t, int32_t level, int32_t) override { return 40.0 + level; }
        int32_t GetRankCap() override { return 50; }
    };
    // Member initialisers run before the constructor's body, so these two hold the seams as they
    // were before the replacement.
    std::shared_ptr<ICharacterBalance> balance = CharacterSeams::Balance();
    std::shared_ptr<IOwnerFacts> owners = CharacterSeams::Owners();
    OwnedHeroSeams()
    {
        CharacterSeams::Balance() = std::make_shared<LevelBalance>();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the
    // replaced seams do not reach the next test.
    ~OwnedHeroSeams()
    {
        CharacterSeams::Balance() = balance;
        CharacterSeams::Owners() = owners;
    }
};

// Puts a hero, an enabled gameplay input, a menu manager and the fixed finder behind the
// registries that lessons and requirements read. The hero starts with nothing worn; tests that
// need prices or new items also create OwnedHeroSeams and set the hero's Owner.
struct EquipLessonWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Character> hero = std::make_shared<Character>();
    Ref<MenuManager> manager;
    Ref<GameplayInput> input;
    std::shared_ptr<ITutorialFinder> kept;

    void SetUp() override
    {
        GameWorld::SetUp();
        RegisterEquipLessonTestClasses();
        MessageFactory::RegisterTutorialMessages();
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(hero);
        model->player->activeCharacterIndex = 0;
        ServiceRegistry::set_Game(model);
        input = OrvanEngine::New<OrvanEngine::GameObject>("Input")->AddComponent<GameplayInput>();
        // Starts enabled, so a lesson that takes the input and does not give it back shows up as a
        // changed value.
        input->set_Enabled(true);
        ServiceRegistry::SetComponent(GameService::Input, input);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        // Current() is shared between tests, so the finder found here is kept and put back in
        // TearDown.
        kept = TutorialFinder::Current();
        TutorialFinder::Current() = std::make_shared<ElementFinder>();
    }
    void TearDown() override
    {
        TutorialFinder::Current() = kept;
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        ServiceRegistry::SetComponent(GameService::Input, nullptr);
        ServiceRegistry::set_Game(nullptr);
        GameWorld::TearDown();
    }
    // Adds a new slot and does not replace one of the same kind, so wearing two weapons leaves two
    // weapon slots. The stack gets an id but no Item; a test that depends on the item's type must
    // set one, or use the overload below.
    std::shared_ptr<ItemStack> Wear(EquipmentSlotKind slot, const std::string& itemId)
    {
        auto stack = std::make_shared<ItemStack>();
        stack->ItemId = itemId;
        auto held = std::make_shared<EquipmentSlot>(slot);
        held->Stack = stack;
        hero->get_EquipmentList().push_back(held);
        return stack;
    }
    // Worn as an item of its type at a level.
    std::shared_ptr<ItemStack> Wear(EquipmentSlotKind slot, const std::string& itemId, ItemType type, int32_t level)
    {
        const std::shared_ptr<ItemStack> stack = Wear(slot, itemId);
        auto item = std::make_shared<Item>();
        item->Type = type;
        stack->set_Item(item);
        stack->ItemLevel = level;
        return stack;
    }
    // The iron sword at level 3 and the scale mail, the lowest worn item, at level 1.
    std::pair<std::shared_ptr<ItemStack>, std::shared_ptr<ItemStack>> WearSwordAndMail()
    {
        // Braced initialisation runs from left to right, so the weapon's slot is added before the
        // armour's, and the pair is always sword first, mail second.
        return {Wear(EquipmentSlotKind::Weapon, "sword_iron", ItemType::Weapon, 3), Wear(EquipmentSlotKind::Armour, "mail_scale", ItemType::Armour, 1)};
    }
};

TEST_F(EquipLessonWorld, EachSlotHasItsTabAndAnyOtherSlotIsTheArgumentError)
{
    struct Case
    {
        int32_t slot;
        int32_t tab;   // -1: the argument error
    };
    // A slot's tab is its number less one: 1, 2 and 3 give 0, 1 and 2. The numbers on either side,
    // 0 and 4, have no tab and must throw instead of falling back to some tab.
    const Case cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, -1}};
    for (const Case& c : cases)
    {
        const auto slot = static_cast<TutorialEquipmentSlot>(c.slot);
        if (c.tab < 0)
            EXPECT_THROW(EquipItemTask::TabForSlot(slot), OrvanEngine::ArgumentException) << c.slot;
        else
            EXPECT_EQ(EquipItemTask::TabForSlot(slot), c.tab) << c.slot;
    }
}

TEST_F(EquipLessonWorld, AnItemWornAlreadyEndsTheLessonAtOnceWithTheInputLeftAlone)
{
    Wear(EquipmentSlotKind::Armour, "mail_iron");
    const Ref<EquipItemTask> task = OrvanEngine::New<EquipItemTask>(TutorialEquipmentSlot::Armour, std::string("mail_iron"));
    OrvanEngine::Enumerator steps = task->Execute();
    // The routine's body runs on the first MoveNext, so false here means it ended without waiting
    // once.
    EXPECT_FALSE(steps->MoveNext());
    EXPECT_TRUE(input->get_Enabled());
}

TEST_F(EquipLessonWorld, TheGameplayInputHeldForTheLessonIsLetGoAtEveryEnd)
{
    Wear(EquipmentSlotKind::Weapon, "sword_iron");
    struct Case
    {
        const char* what;
        bool otherWindowOnTop;   // a window 23 of another class: the lesson raises
    };
    // The two rows cover the two ways out that skip the lesson's normal end: its enumerator is
    // dropped, or an exception leaves it.
    const Case cases[] = {{"stopped from outside while it waits for the window", false}, {"a window 23 that is not the overview", true}};
    for (const Case& c : cases)
    {
        // Both rows share one manager, so a window left by the row before must not decide this
        // one.
        manager->CloseAllMenusAtOnce();
        if (c.otherWindowOnTop)
        {
            Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window23");
            go->AddComponent<OrvanEngine::RectTransform>();
            go->AddComponent<OrvanEngine::Canvas>();
            go->AddComponent<OrvanEngine::UI::CanvasScaler>();
            go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
            manager->AddMenu(go->AddComponent<OtherWindow23>());
            manager->OpenMenu(23);
            // Opening may take several frames. The limit of 20 keeps a manager that stays busy
            // from hanging the test.
            for (int i = 0; i < 20 && manager->get_IsBusy(); ++i)
                Frame();
            ASSERT_EQ(manager->GetTopMenuId(), 23) << c.what;
        }
        // Set again for each row, so the check at the end speaks for this lesson alone.
        input->set_Enabled(true);
        // The hero wears the sword and not this axe, so the lesson does not end at once as it does
        // for an item worn already.
        const Ref<EquipItemTask> task = OrvanEngine::New<EquipItemTask>(TutorialEquipmentSlot::Weapon, std::string("axe_ember"));
        OrvanEngine::Enumerator steps = task->Execute();
        // The id matches but the class does not, so the lesson has no overview to work with and
        // its first step raises the null-reference error.
        if (c.otherWindowOnTop)
            EXPECT_THROW(steps->MoveNext(), OrvanEngine::NullReferenceException) << c.what;
        else
        {
            // No overview was added to the manager, so the lesson keeps waiting: each step must
            // report that there is more to do.
            for (int i = 0; i < 5; ++i)
            {
                ASSERT_TRUE(steps->MoveNext()) << c.what;
                Frame();
            }
            EXPECT_FALSE(input->get_Enabled()) << c.what << ": held while the lesson runs";
            // Dropping the enumerator is the stop from outside. Nothing will move the routine
            // again, so the input can come back only through the routine's destruction.
            steps = nullptr;
        }
        // In the row that throws, steps is still alive at this point, so the input must have been
        // released as the exception left the routine, not later with the enumerator.
        EXPECT_TRUE(input->get_Enabled()) << c.what;
    }
}

TEST_F(EquipLessonWorld, TheItemLevelCountsUpgradesAndAnItemAtOrPastItOrNoneIsNotTaught)
{
    const std::shared_ptr<ItemStack> sword = Wear(EquipmentSlotKind::Weapon, "sword_iron");
    sword->ItemLevel = 1;
    struct Case
    {
        TutorialEquipmentSlot slot;
        int32_t bonus;
        bool failed, met;
    };
    // The level is ItemLevel plus BonusCount, measured against 3. With ItemLevel 1, a bonus of 0
    // gives 1 and neither answer, 2 gives 3 and is met, and 3 gives 4, which is met and failed
    // together. A slot with nothing worn, or None, fails without being met. So the two answers are
    // not opposites and both need checking.
    const Case cases[] = {
        {TutorialEquipmentSlot::Weapon, 0, false, false}, {TutorialEquipmentSlot::Weapon, 2, false, true},
        {TutorialEquipmentSlot::Weapon, 3, true, true},   {TutorialEquipmentSlot::Armour, 0, true, false},
        {TutorialEquipmentSlot::None, 0, true, false},
    };
    for (const Case& c : cases)
    {
        sword->BonusCount = c.bonus;
        ItemLevelRequirement requirement(c.slot, 3);
        EXPECT_EQ(requirement.IsFailed(), c.failed) << EnumText(c.slot) << " +" << c.bonus;
        EXPECT_EQ(requirement.IsMet(), c.met) << EnumText(c.slot) << " +" << c.bonus;
        // The first row is left out: at level 1 of 3 there is something to teach, and the lesson
        // would go on to its window.
        if (c.failed || c.met)
        {
            // Nothing to teach: the lesson ends at once and opens no window.
            const Ref<UpgradeItemGuidedTask> task = OrvanEngine::New<UpgradeItemGuidedTask>(c.slot, 3);
            EXPECT_FALSE(task->Execute()->MoveNext()) << EnumText(c.slot) << " +" << c.bonus;
            // The top id is 0 while no window is open.
            EXPECT_EQ(manager->GetTopMenuId(), 0);
        }
    }
    // Made without values and run before its payload was read: the null-reference error.
    EXPECT_THROW(OrvanEngine::New<UpgradeItemGuidedTask>()->Execute()->MoveNext(), OrvanEngine::NullReferenceException);
}

TEST_F(EquipLessonWorld, TheWornItemAndTopWindowRequirementsReadTheHeroAndTheMenus)
{
    const std::shared_ptr<ItemStack> sword = Wear(EquipmentSlotKind::Weapon, "sword_iron");
    // The total is Count plus BonusCount. From 2, a bonus of 3 gives 5 and is met, while 4 gives 6
    // and is met and failed together, so going past the total counts as failed here too.
    sword->Count = 2;
    struct Case
    {
        TutorialEquipmentSlot slot;
        int32_t bonus;
        bool failed, met;
    };
    // Asked for a total of 5.
    const Case cases[] = {
        {TutorialEquipmentSlot::Weapon, 0, false, false}, {TutorialEquipmentSlot::Weapon, 3, false, true}, {TutorialEquipmentSlot::Weapon, 4, true, true},
        {TutorialEquipmentSlot::Armour, 0, true, false},  {TutorialEquipmentSlot::None, 0, true, false},
    };
    for (const Case& c : cases)
    {
        sword->BonusCount = c.bonus;
        EquippedItemRequirement requirement(c.slot, 5);
        EXPECT_EQ(requirement.IsFailed(), c.failed) << EnumText(c.slot) << " +" << c.bonus;
        EXPECT_EQ(requirement.IsMet(), c.met) << EnumText(c.slot) << " +" << c.bonus;
    }
    // Fulfilling sets the upgrades so the total is the count, never below none; an empty slot is left alone.
    EquippedItemRequirement(TutorialEquipmentSlot::Weapon, 5).Fulfil(*model->player);
    // The stack's own count stays and the upgrades make up the rest: 5 less 2 is 3.
    EXPECT_EQ(sword->BonusCount, 3);
    EquippedItemRequirement(TutorialEquipmentSlot::Weapon, 1).Fulfil(*model->player);
    // 1 less 2 would be -1; the upgrades stop at 0, so the total stays at 2, above the one asked
    // for.
    EXPECT_EQ(sword->BonusCount, 0);
    EquippedItemRequirement(TutorialEquipmentSlot::Armour, 5).Fulfil(*model->player);

    // None asks for no window at all, so it is met before one opens and no longer met once window
    // 23 is on top.
    EXPECT_TRUE(TopMenuRequirement(TutorialMenuId::None).IsMet());
    EXPECT_FALSE(TopMenuRequirement(TutorialMenuId::TabbedOverview).IsMet());
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window23");
    go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    // This requirement compares the top window's id and not its class, so OtherWindow23 is enough
    // to meet it.
    manager->AddMenu(go->AddComponent<OtherWindow23>());
    manager->OpenMenu(23);
    // Set by hand, so the busy state is certain at the check and does not depend on how far the
    // opening has come.
    manager->set_IsBusy(true);
    EXPECT_FALSE(TopMenuRequirement(TutorialMenuId::TabbedOverview).IsMet()) << "not while the menus are busy";
    manager->set_IsBusy(false);
    for (int i = 0; i < 20 && manager->get_IsBusy(); ++i)
        Frame();
    EXPECT_TRUE(TopMenuRequirement(TutorialMenuId::TabbedOverview).IsMet());
    EXPECT_FALSE(TopMenuRequirement(TutorialMenuId::None).IsMet());
}

// The overview's requirement answers the window's prompt (its badges' reasons, read from the
// player), or its opposite; without window 23, neither.
TEST_F(EquipLessonWorld, TheOverviewRequirementFollowsTheWindowsPromptOrItsOppositeOnlyWhereThereIsWindow23)
{
    Player& player = *model->player;
    // The badges hold a plain pointer back to the player that owns them, so they must not be used
    // after the player is gone.
    player.badges = std::make_shared<PlayerBadges>(&player);
    // The first answer is from the requirement that follows the prompt, the second from the one
    // that wants its opposite.
    const auto answers = [] { return std::make_pair(OverviewMenuRequirement(false).IsMet(), OverviewMenuRequirement(true).IsMet()); };
    // With flag3 unset there is a reason to prompt. ShouldPrompt reads it from the player and
    // needs no window, so it is true here while both requirements still answer no.
    player.badges->flag3 = false;
    EXPECT_TRUE(TabbedOverviewMenu::ShouldPrompt()) << "counters not looked at";
    EXPECT_EQ(answers(), std::make_pair(false, false)) << "no window 23";
    const auto window = [](const char* name) {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->AddComponent<OrvanEngine::Canvas>();
        go->AddComponent<OrvanEngine::UI::CanvasScaler>();
        go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
        return go;
    };
    // Added but not opened: the requirement needs the window to be known to the manager, not to be
    // on top.
    manager->AddMenu(window("Overview")->AddComponent<TabbedOverviewMenu>());
    struct Case
    {
        const char* what;
        bool countersSeen;
        bool prompt;
    };
    for (const Case& c : {Case{"counters not looked at", false, true}, Case{"nothing to look at", true, false}})
    {
        player.badges->flag3 = c.countersSeen;
        EXPECT_EQ(TabbedOverviewMenu::ShouldPrompt(), c.prompt) << c.what;
        // With the window there, exactly one of the two is met in each row, so a tutorial can
        // branch on them without a gap.
        EXPECT_EQ(answers(), std::make_pair(c.prompt, !c.prompt)) << c.what;
    }
    // ShouldPrompt goes from the registered game to its player and on to the badges. Taking away
    // the badges, and then the game, shows that a missing link means no prompt and not an error.
    player.badges.reset();
    EXPECT_FALSE(TabbedOverviewMenu::ShouldPrompt()) << "no badges";
    ServiceRegistry::set_Game(nullptr);
    EXPECT_FALSE(TabbedOverviewMenu::ShouldPrompt()) << "no player";
    ServiceRegistry::set_Game(model);
}

TEST_F(EquipLessonWorld, TheBagRequirementFindsAnUnwornItemByIdOrByItsSlotsType)
{
    // Fills the id on both the stack and its Item, and the type on the Item, so one stack can be
    // found by either kind of search.
    auto typed = [](const std::string& id, ItemType type) {
        auto item = std::make_shared<Item>();
        item->Id = id;
        item->Type = type;
        auto stack = std::make_shared<ItemStack>();
        stack->ItemId = id;
        stack->set_Item(item);
        return stack;
    };
    const std::shared_ptr<ItemStack> sword = Wear(EquipmentSlotKind::Weapon, "sword_iron");
    // Only the Item is taken from the temporary stack; the worn stack stays the same object, and
    // the same object is then listed in the bag.
    sword->set_Item(typed("sword_iron", ItemType::Weapon)->get_Item());
    // Worn stacks can sit in the bag's list too: they never count as carried.
    hero->get_SecondaryList() = {sword, typed("axe_ember", ItemType::Weapon), typed("ring_ember", ItemType::Charm)};
    struct Case
    {
        const char* id;
        TutorialEquipmentSlot slot;
        bool failed, met;
    };
    // Where a row names an id, the id decides and the slot is not consulted: axe_ember is met even
    // with Armour, though it is a weapon. The worn sword_iron fails although it is listed in the
    // bag. mail_scale is neither worn nor carried, so it is not met, yet not failed either, since
    // it could still be found. The Charm row finds ring_ember by its type.
    const Case cases[] = {
        {"axe_ember", TutorialEquipmentSlot::None, false, true},   {"axe_ember", TutorialEquipmentSlot::Armour, false, true},
        {"sword_iron", TutorialEquipmentSlot::None, true, false},  {"mail_scale", TutorialEquipmentSlot::None, false, false},
        {"", TutorialEquipmentSlot::Charm, false, true},           {"", TutorialEquipmentSlot::Armour, false, false},
        {"", TutorialEquipmentSlot::None, false, false},
    };
    for (const Case& c : cases)
    {
        BagItemRequirement requirement(std::string(c.id), c.slot);
        EXPECT_EQ(requirement.IsFailed(), c.failed) << c.id << " " << EnumText(c.slot);
        EXPECT_EQ(requirement.IsMet(), c.met) << c.id << " " << EnumText(c.slot);
    }
    // Once the axe is worn the lesson has nothing left to teach.
    Wear(EquipmentSlotKind::Weapon, "axe_ember");
    // The carried axe is still in the list and the worn one is a different stack with the same id,
    // so being worn is matched by id and outweighs being carried.
    EXPECT_TRUE(BagItemRequirement(std::string("axe_ember"), TutorialEquipmentSlot::None).IsFailed());
}

TEST_F(EquipLessonWorld, FulfillingTheBagRequirementPutsOneListedItemInTheBagOnce)
{
    // Declared first, so the earlier balance and owner facts come back last, after the clean-up at
    // the end of the test.
    const OwnedHeroSeams seams;
    // A hook shared between tests: copied here, emptied while Fulfil makes its items, and put back
    // by hand on the last line.
    const auto roll = ItemStack::RollModifier();
    ItemStack::RollModifier() = nullptr;
    // The 5 is the number that ends both inventory rows loaded below.
    ItemTables::Definitions().Set(5, {1, 10});
    auto inventory = std::make_shared<Inventory>();
    // One weapon and one armour. The later calls depend on what is not listed: no crown_gold and
    // no Charm.
    inventory->LoadText("axe_ember\titem.axe\tWeapon\t\t\t\t5\nmail_scale\titem.mail\tArmour\t\t\t\t5\n", "Config/Items1");
    ServiceRegistry::set_Inventory(inventory);
    hero->Owner = model->player.get();
    BagItemRequirement byId(std::string("axe_ember"), TutorialEquipmentSlot::None);
    byId.Fulfil(*model->player);
    // The repeat is the point: the first call already put the axe in the bag, so this one must add
    // nothing.
    byId.Fulfil(*model->player);
    // Without an id the slot's type chooses the item, which here leads to mail_scale, the one
    // armour listed.
    BagItemRequirement byType(std::nullopt, TutorialEquipmentSlot::Armour);
    byType.Fulfil(*model->player);
    // Neither an id the tables lack nor a slot with no item of its type adds anything.
    BagItemRequirement(std::string("crown_gold"), TutorialEquipmentSlot::None).Fulfil(*model->player);
    BagItemRequirement(std::nullopt, TutorialEquipmentSlot::Charm).Fulfil(*model->player);
    std::vector<std::string> ids;
    for (const ItemStackRef& s : hero->get_SecondaryList())
        ids.push_back(s->ItemId);
    // Five Fulfil calls leave two stacks, in the order they were added: the repeat, the unknown id
    // and the slot without a listed item add none.
    EXPECT_EQ(ids, (std::vector<std::string>{"axe_ember", "mail_scale"}));
    EXPECT_TRUE(byId.IsMet());
    EXPECT_TRUE(byType.IsMet());
    // The fixture's own TearDown steps do not cover the inventory, the item tables or the roll
    // hook, so they are undone here. An ASSERT added above would skip these lines on failure,
    // while the EXPECT checks let them run.
    ServiceRegistry::Clear(GameService::Inventory);
    ItemTables::Reset();
    ItemStack::RollModifier() = roll;
}

TEST_F(EquipLessonWorld, TheUpgradeIsReadyOnceTheCoinsReachTheRowsPriceAndFulfillingRaisesThemToIt)
{
    const OwnedHeroSeams seams;
    hero->Owner = model->player.get();
    const std::shared_ptr<ItemStack> sword = Wear(EquipmentSlotKind::Weapon, "sword_iron");
    auto item = std::make_shared<Item>();
    item->Type = ItemType::Weapon;
    sword->set_Item(item);
    // The price comes from the same function as the item row's, so the rows below hold whatever
    // the formula gives.
    const double price = InventoryItemCell::NextUpgradePrice(*hero, *sword);
    // At least 1, so that price - 1 is a real amount just short of the price and never negative.
    ASSERT_GE(price, 1.0);
    struct Case
    {
        TutorialEquipmentSlot slot;
        double coins;
        bool met;
    };
    // The comparison includes the price itself: one coin less is not ready, the exact price is. A
    // slot with nothing worn has no upgrade to pay for, so three times the price does not help it.
    const Case cases[] = {
        {TutorialEquipmentSlot::Weapon, price - 1, false}, {TutorialEquipmentSlot::Weapon, price, true}, {TutorialEquipmentSlot::Weapon, price * 3, true},
        {TutorialEquipmentSlot::Armour, price * 3, false}, {TutorialEquipmentSlot::None, price * 3, false},
    };
    for (const Case& c : cases)
    {
        model->player->SetCurrency(CurrencyKind::Coins, c.coins);
        UpgradeReadyRequirement requirement(c.slot);
        // Unlike the requirements above, this one does not fail for an empty slot; it just stays
        // unmet.
        EXPECT_FALSE(requirement.IsFailed());
        EXPECT_EQ(requirement.IsMet(), c.met) << EnumText(c.slot) << " with " << c.coins;
    }
    model->player->SetCurrency(CurrencyKind::Coins, 0);
    UpgradeReadyRequirement(TutorialEquipmentSlot::Weapon).Fulfil(*model->player);
    // Starting from 0, the coins are raised to exactly the price, not by the price on top of some
    // amount.
    EXPECT_EQ(model->player->GetCurrency(CurrencyKind::Coins), price);
    // More than the price is left as it is; an empty slot asks nothing.
    model->player->SetCurrency(CurrencyKind::Coins, price * 3);
    UpgradeReadyRequirement(TutorialEquipmentSlot::Weapon).Fulfil(*model->player);
    UpgradeReadyRequirement(TutorialEquipmentSlot::Armour).Fulfil(*model->player);
    EXPECT_EQ(model->player->GetCurrency(CurrencyKind::Coins), price * 3);
}
TEST_F(EquipLessonWorld, AnAffordableUpgradeStepRunsItsTaskOnlyWhenTheCoinsPayTheLowestWornItemsNextUpgrade)
{
    const OwnedHeroSeams seams;
    hero->Owner = model->player.get();
    // The step's task marks that it ran.
    const auto runs = [](double coins, Player& player) {
        player.SetCurrency(CurrencyKind::Coins, coins);
        // Cleared before each run; otherwise the 7 left by an earlier run would count as this
        // one's.
        UiTuning::Value = 0;
        const Ref<UpgradeAffordableTask> step = OrvanEngine::New<UpgradeAffordableTask>(Ref<TypedMessage>(OrvanEngine::New<SetUiTuningValueTask>(7).Get()));
        const OrvanEngine::Enumerator steps = step->Execute();
        // Driven to its end without any frames. The inner task writes 7 if the step let it run,
        // and the value stays 0 if not.
        while (steps->MoveNext())
        {
        }
        return UiTuning::Value == 7;
    };
    EXPECT_FALSE(runs(1e9, *model->player)) << "nothing worn";
    EXPECT_FALSE(UpgradeAvailableRequirement().IsMet()) << "nothing worn";
    // The armour is the lowest worn item, the sword's upgrade the dearer one.
    const auto [sword, mail] = WearSwordAndMail();
    // The prices below are the mail's, so they mean something only if the mail is the item the
    // query picks: level 1 against the sword's 3.
    ASSERT_EQ(UiQueries::GetLowestEquippedItem(), mail);
    const double price = InventoryItemCell::NextUpgradePrice(*hero, *mail);
    ASSERT_GE(price, 1.0);
    // Just short, exact, well above and nothing: the step runs from the exact price upwards.
    const struct
    {
        double coins;
        bool ran;
    } cases[] = {{price - 1, false}, {price, true}, {price * 3, true}, {0, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(runs(c.coins, *model->player), c.ran) << c.coins;
        // The requirement asks the same.
        EXPECT_EQ(UpgradeAvailableRequirement().IsMet(), c.ran) << c.coins;
    }
    // With nothing worn there is no stack to ask about, so null has to be answered with no.
    EXPECT_FALSE(UiQueries::CanAffordUpgrade(nullptr));
    // Stored and read back, it keeps its task and its condition.
    const std::shared_ptr<MessagePayload> payload = OrvanEngine::New<UpgradeAffordableTask>(Ref<TypedMessage>(OrvanEngine::New<SetUiTuningValueTask>(7).Get()))->ToPayload();
    // The cast gives null if the stored form came back as another type, and the check below
    // catches that before read is used.
    const Ref<UpgradeAffordableTask> read(dynamic_cast<UpgradeAffordableTask*>(StoredMessage(payload).get_Message().Get()));
    ASSERT_TRUE(read);
    const auto* inner = dynamic_cast<SetUiTuningValueTask*>(read->Task.Get());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Value, 7);
    // One coin short of the price: had the condition been lost in storage, the inner task would
    // run and leave 7 instead of 0.
    model->player->SetCurrency(CurrencyKind::Coins, price - 1);
    UiTuning::Value = 0;
    const OrvanEngine::Enumerator steps = read->Execute();
    while (steps->MoveNext())
    {
    }
    EXPECT_EQ(UiTuning::Value, 0);
    (void)sword;
}

namespace
{
// A tier step whose floor rates the equipment one tier lower per upgrade taught, and whose upgrade
// step does what the guided taps do in the game: pays the next upgrade and raises the item's level.
class StagedTierTask final : public UpgradeToTierTask
{
public:
    using UpgradeToTierTask::UpgradeToTierTask;
    // Borrowed, and set by the test before the routine first moves: UpgradeStep reads through it,
    // and through its Owner when it pays.
    Character* hero = nullptr;
    int32_t start = 3;
    // When false, the requested steps are still recorded but change neither the item nor the
    // rating.
    bool teaches = true;
    std::vector<std::pair<TutorialEquipmentSlot, int32_t>> steps;

protected:
    // The rating falls by one for each step taught and stops at 0: from 2, two steps give 1 and
    // then 0. With teaches off it stays at start, as if the upgrades had no effect.
    std::optional<int32_t> RatePresent() override { return std::max(0, start - (teaches ? static_cast<int32_t>(steps.size()) : 0)); }
    Ref<OrvanEngine::ScriptObject> UpgradeStep(TutorialEquipmentSlot slot, int32_t level) override
    {
        // Recorded before anything else, so a request that teaches nothing can still be seen by
        // the test.
        steps.emplace_back(slot, level);
        // Tutorial slots are numbered one above the equipment slots, so 2 here becomes 1 there.
        const std::shared_ptr<ItemStack> stack = hero->GetEquippedInSlot(static_cast<EquipmentSlotKind>(static_cast<int32_t>(slot) - 1));
        if (teaches && stack)
        {
            Player& owner = *hero->Owner;
            // The price has to be read before the level goes up, because it depends on the level;
            // read afterwards, it would be that of the following upgrade.
            owner.SetCurrency(CurrencyKind::Coins, owner.GetCurrency(CurrencyKind::Coins) - InventoryItemCell::NextUpgradePrice(*hero, *stack));
            // The level asked for counts the upgrades too, so they are taken off again: level 3
            // with a bonus of 1 stores 2, and the two add up to 3.
            stack->ItemLevel = level - stack->BonusCount;
        }
        // The work is already done, so there is no nested routine for the caller to wait on.
        return nullptr;
    }
};

// Makes the protected UpgradeStep callable from the test and leaves its behaviour alone, unlike
// the class above, which overrides it.
class OpenTierTask final : public UpgradeToTierTask
{
public:
    using UpgradeToTierTask::UpgradeStep;
};
} // namespace

TEST_F(EquipLessonWorld, ATierStepUpgradesTheLowestWornItemUntilTheFloorRatesTheEquipmentAtItsTierOrElseRunsItsFallback)
{
    const OwnedHeroSeams seams;
    hero->Owner = model->player.get();
    const auto [sword, mail] = WearSwordAndMail();
    const double first = InventoryItemCell::NextUpgradePrice(*hero, *mail);
    // Raised just to read the price of the second upgrade; the loop sets the mail back to 1 before
    // each case.
    mail->ItemLevel = 2;
    const double second = InventoryItemCell::NextUpgradePrice(*hero, *mail);
    using Steps = std::vector<std::pair<TutorialEquipmentSlot, int32_t>>;
    const TutorialEquipmentSlot A = TutorialEquipmentSlot::Armour, W = TutorialEquipmentSlot::Weapon;
    struct Case
    {
        const char* tier;
        int32_t start;   // the floor's rating before the step
        double coins;
        bool teaches;
        Steps steps;
        bool fallback;
    };
    // A rating at or below the tier's is enough, so the step upgrades to bring it down. From 2,
    // rating.easy takes two upgrades (2, 1, 0); from 3, rating.fair also takes two (3, 2, 1).
    // Coins equal to first pay for one upgrade and leave nothing for the next. The fallback runs
    // only where no upgrade step was asked for and the tier was not reached.
    const Case cases[] = {
        {"rating.hard", 2, 1e9, true, {}, false},               // already at the tier
        {"rating.hard", 1, 1e9, true, {}, false},               // below it
        {"rating.easy", 2, 1e9, true, {{A, 2}, {A, 3}}, false}, // the lowest item, as long as it can go
        {"rating.easy", 2, 0, true, {}, true},                  // nothing can be upgraded
        {"rating.easy", 2, first, true, {{A, 2}}, false},       // the coins run out halfway: no fallback then
        {"rating.fair", 3, first + second, true, {{A, 2}, {A, 3}}, false},
        {"rating.easy", 2, 1e9, false, {{A, 2}}, false},        // a step that taught nothing is not asked again
    };
    for (const Case& c : cases)
    {
        // The cases share these two stacks, and UpgradeStep changes their levels, so both are set
        // back each time.
        mail->ItemLevel = 1;
        sword->ItemLevel = 3;
        model->player->SetCurrency(CurrencyKind::Coins, c.coins);
        UiTuning::Value = 0;
        const Ref<StagedTierTask> step = OrvanEngine::New<StagedTierTask>(std::string(c.tier), Ref<TypedMessage>(OrvanEngine::New<SetUiTuningValueTask>(7).Get()));
        step->hero = hero.get();
        step->start = c.start;
        step->teaches = c.teaches;
        const OrvanEngine::Enumerator run = step->Execute();
        // The limit keeps a step whose rating never falls, as in the last case, from looping for
        // ever; the comparison of steps then reports it.
        for (int guard = 0; guard < 100 && run->MoveNext(); ++guard)
        {
        }
        EXPECT_EQ(step->steps, c.steps) << c.tier << " from " << c.start << " with " << c.coins;
        EXPECT_EQ(UiTuning::Value == 7, c.fallback) << c.tier << " from " << c.start << " with " << c.coins;
    }
    // With the weapon the lowest, its slot is the one taught.
    sword->ItemLevel = 1;
    mail->ItemLevel = 4;
    model->player->SetCurrency(CurrencyKind::Coins, 1e9);
    // No fallback is given, which is fine here: the tier is reached and the fallback is not
    // needed.
    const Ref<StagedTierTask> step = OrvanEngine::New<StagedTierTask>(std::string("rating.fair"), nullptr);
    step->hero = hero.get();
    step->start = 2;
    const OrvanEngine::Enumerator run = step->Execute();
    while (run->MoveNext())
    {
    }
    // One upgrade takes the rating from 2 to 1, which is enough for rating.fair. The 2 in the pair
    // is the level asked for, one above the sword's 1.
    EXPECT_EQ(step->steps, (Steps{{W, 2}}));
    // A name that is no rating label is the argument error; the floor in play rates nothing without a floor.
    const Ref<StagedTierTask> unnamed = OrvanEngine::New<StagedTierTask>(std::string("rating.other"), nullptr);
    // Execute itself does not throw; the tier's name is looked up when the routine first moves, so
    // the error belongs to MoveNext.
    const OrvanEngine::Enumerator bad = unnamed->Execute();
    EXPECT_THROW(bad->MoveNext(), OrvanEngine::ArgumentException);
    // The routine holds its task: one dropped by its caller before the first step still runs its own step.
    const OrvanEngine::Enumerator dropped = OrvanEngine::New<StagedTierTask>(std::string("rating.other"), nullptr)->Execute();
    // The only reference from outside ended with the statement above. The error depends on the
    // name stored in the task, so the task must still exist when the routine reads it.
    EXPECT_THROW(dropped->MoveNext(), OrvanEngine::ArgumentException);
    // This fixture's model is given no currentFloor, so there is no rating to report, which is
    // different from a rating of 0.
    EXPECT_EQ(UpgradeToTierTask::PresentTier(), std::nullopt);
    // The game's own upgrade step outlives the call that made it: its guided step is read when the
    // routine first moves (here it finds the sword at the level and ends).
    sword->ItemLevel = 2;
    const Ref<OrvanEngine::ScriptObject> taught = OrvanEngine::New<OpenTierTask>()->UpgradeStep(W, 2);
    // The step is returned as a plain script object; the cast confirms that it is a routine that
    // can be moved, where StagedTierTask returns null.
    auto* moves = dynamic_cast<OrvanEngine::IEnumerator*>(taught.Get());
    ASSERT_TRUE(moves);
    EXPECT_FALSE(moves->MoveNext());
}
} // namespace Game::test

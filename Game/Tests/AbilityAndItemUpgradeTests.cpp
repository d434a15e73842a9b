// Ability and item upgrades: an ability's level paid in souls at the new level's
// price, its seen mark announced every time; an item's stats rolled again for
// gems by rarity and re-roll count; the levels a stack lags behind the best of
// its type given free for the catch-up price.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Coroutine.h"

namespace Game::test
{
namespace
{
// Maximum health 100 per count of the equipped weapon (100 without one).
class UpgradeTestHero final : public Character
{
public:
    double GetMaxHealth(bool) override
    {
        // The first slot holding a stack decides, so its count alone sets the result: a weapon of
        // count 5 gives 500, and later slots are not added. The flag argument plays no part.
        for (const EquipmentSlotRef& slot : EquipmentSlots)
            if (slot->Stack)
                return 100.0 * slot->Stack->get_TotalCount();
        return 100.0;
    }
};

// Each stack made here has the same type and name, so two of them differ only in their counts. The
// name also appears in the text of the missing-slot message that a test searches for.
ItemStackRef UpgradeTestWeapon(int32_t count)
{
    auto stack = std::make_shared<ItemStack>();
    stack->get_Item()->Type = ItemType::Weapon;
    stack->get_Item()->Name = "Axe";
    stack->Count = count;
    return stack;
}

struct AbilityAndItemUpgradeWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<UpgradeTestHero> hero = std::make_shared<UpgradeTestHero>();
    std::vector<std::string> events;
    std::function<std::optional<IdValuePair>(ItemType, const ModifierSet&, Player*)> savedRoll;
    std::shared_ptr<IOwnerFacts> savedOwners;

    void SetUp() override
    {
        GameWorld::SetUp();
        // RollModifier() hands out shared state that outlives a test, so its value is copied
        // before a test puts in a roll of its own. TearDown puts this copy back.
        savedRoll = ItemStack::RollModifier();
        // A hero's equipment list is read through its owner.
        savedOwners = CharacterSeams::Owners();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        model->player = std::make_shared<Player>();
        // With each balance at 0, the amounts a test checks come only from what it sets itself.
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        // Owner is a plain pointer to a player the model keeps alive. TearDown therefore clears it
        // before the fixture's members go away.
        hero->Owner = model->player.get();
        hero->EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon)};
        model->player->characters = {hero};
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        IGameEvents& hub = *ServiceRegistry::get_Events();
        // Each log line starts with the event's number, followed by values read at the moment the
        // event is raised. "31 hero 2" thus also shows that the level had already gone up when the
        // handlers ran.
        hub.add_SkillUpgraded(GameEvent031Handler::Lambda([this](Character* c, SkillInstance* s) {
            events.push_back("31 " + std::string(c == hero.get() ? "hero " : "other ") + std::to_string(s->Level));
        }));
        hub.add_SkillActivated(GameEvent069Handler::Lambda([this](SkillInstance* s) { events.push_back("69 " + std::to_string(s->Slot)); }));
        hub.add_CharacterAbilitiesChanged(GameEvent033Handler::Lambda([this](Character* c) {
            events.push_back("33 " + std::string(c == hero.get() ? "hero" : "other"));
        }));
        // The price is cast to a whole number because std::to_string on a double would write
        // 15.000000, and the expected lines hold 15.
        hub.add_ItemCaughtUp(GameEvent044Handler::Lambda([this](ItemStack* s, double price) {
            events.push_back("44 " + std::to_string(s->BonusCount) + " " + std::to_string(static_cast<int64_t>(price)));
        }));
        hub.add_ItemLevelBought(GameEvent045Handler::Lambda([this](Player* p, ItemStack* s, double price) {
            events.push_back("45 " + std::string(p == model->player.get() ? "owner " : "other ") + std::to_string(s->UpgradeLevel) + " " +
                             std::to_string(static_cast<int64_t>(price)));
        }));
    }
    void TearDown() override
    {
        // The roll hook may still hold a test's lambda that refers to that test's locals, which
        // are gone by now. The saved hook has to return before anything rolls again.
        ItemStack::RollModifier() = savedRoll;
        CharacterSeams::Owners() = savedOwners;
        hero->Owner = nullptr;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    BalanceConfig& balance() { return Core::ServiceRegistry::get_Balance(); }
};

TEST_F(AbilityAndItemUpgradeWorld, AnAbilityLevelIsPaidInSoulsAtTheNewLevelsPriceDownToNoneAndItsSeenMarkIsAnnouncedEveryTime)
{
    // Kind 6 is the souls balance. 40 covers level 2 at 25 and leaves 15. By the same formula
    // level 3 costs 5 x 3 + 15 = 30, so the second upgrade takes the last 15 and stops at 0
    // instead of going to -15.
    player().SetCurrency(static_cast<CurrencyKind>(6), 40);
    auto cleave = std::make_shared<SkillInstance>(SkillInstance{1, 1, false});
    EXPECT_FALSE(UpgradeAbilityOperation(hero, cleave).Run()->MoveNext());
    EXPECT_EQ(cleave->Level, 2);
    EXPECT_EQ(player().GetCurrency(static_cast<CurrencyKind>(6)), 15) << "level 2 costs 5 x 2 + 15";
    // The screens check affordability; the operation pays what is there.
    AbilityOps::Upgrade(hero.get(), cleave.get());
    EXPECT_EQ(cleave->Level, 3);
    EXPECT_EQ(player().GetCurrency(static_cast<CurrencyKind>(6)), 0);

    // The second pass marks an ability that is already seen. It must still raise event 69, which
    // is why the log ends with two equal lines.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(MarkAbilitySeenOperation(cleave).Run()->MoveNext());
    EXPECT_TRUE(cleave->Seen);
    EXPECT_EQ(events, (std::vector<std::string>{"31 hero 2", "31 hero 3", "69 1", "69 1"}));
}

TEST_F(AbilityAndItemUpgradeWorld, EquippingAnAbilityReplacesItsGroupAtTheEndAndGivesAMissingOneAtLevelOne)
{
    auto blade = std::make_shared<SkillInstance>(SkillInstance{1, 4, false});
    auto staff = std::make_shared<SkillInstance>(SkillInstance{3, 2, false});
    hero->Abilities = {blade, staff};
    // The list holds ability kinds in slot order, and 0 stands for an empty slot. Equipping 1
    // takes it out, leaving {0, 3}, and appends it, giving {0, 3, 1}; the 0 is neither filled nor
    // dropped.
    hero->AbilityIds = {1, 0, 3};
    hero->Prototype = std::make_shared<CharacterPrototype>();
    // The warning about a missing ability names the hero by this id, and the log search below
    // finds it by that text.
    hero->Prototype->Id = "hero_knight";

    // An equipped kind leaves its place and comes back at the end; an empty slot stays.
    EXPECT_FALSE(EquipAbilityOp(hero, 1).Run()->MoveNext());
    EXPECT_EQ(hero->AbilityIds, (std::vector<int32_t>{0, 3, 1}));
    EXPECT_EQ(blade->Level, 4) << "an owned ability keeps its level";
    EXPECT_TRUE(blade->Seen);

    // A kind the hero lacks: warned, given at level 1, then equipped.
    ScriptLogCapture log;
    AbilityOps::Equip(hero.get(), 2);
    EXPECT_EQ(MessagesWith(log, "hero_knight").size(), 1u);
    ASSERT_EQ(hero->Abilities.size(), 3u);
    EXPECT_EQ(hero->Abilities[2]->Slot, 2);
    EXPECT_EQ(hero->Abilities[2]->Level, 1);
    EXPECT_TRUE(hero->Abilities[2]->Seen);
    EXPECT_EQ(hero->AbilityIds, (std::vector<int32_t>{0, 3, 1, 2}));
    // For each equip the seen event comes before the changed-abilities event, whether the ability
    // was owned or had just been given.
    EXPECT_EQ(events, (std::vector<std::string>{"69 1", "33 hero", "69 2", "33 hero"}));

    // The same kind twice in the list goes entirely.
    hero->AbilityIds = {3, 1, 3};
    // Both 3s leave {3, 1, 3} before one is appended, giving {1, 3}. Removing only the first would
    // end in {1, 3, 3}, the same ability equipped twice.
    AbilityOps::Equip(hero.get(), 3);
    EXPECT_EQ(hero->AbilityIds, (std::vector<int32_t>{1, 3}));
    EXPECT_THROW(AbilityOps::Equip(nullptr, 1), OrvanEngine::NullReferenceException);
}

// The console's equip takes only an ability the active hero owns: a missing one is refused and never given.
TEST_F(AbilityAndItemUpgradeWorld, TheConsolesEquipUsesAnOwnedAbilityAndRefusesOneTheHeroLacks)
{
    auto whirl = std::make_shared<SkillInstance>(SkillInstance{2, 3, false});
    auto cleave = std::make_shared<SkillInstance>(SkillInstance{1, 1, true});
    hero->Abilities = {whirl, cleave};
    hero->AbilityIds = {2};
    EXPECT_FALSE(EquipOwnAbilityOperation(std::vector<std::string>{"1"}).Run()->MoveNext());
    EXPECT_EQ(hero->AbilityIds, (std::vector<int32_t>{2, 1})) << "Cleave beside Whirl, of another group";
    EXPECT_EQ(events, (std::vector<std::string>{"69 1", "33 hero"}));
    // Run is not called here, so the refusal comes from making the operation. Nothing has been
    // changed by then, which the size and list checks at the end confirm.
    EXPECT_THROW(EquipOwnAbilityOperation(std::vector<std::string>{"14"}), OrvanEngine::NullReferenceException);
    EXPECT_ANY_THROW(EquipOwnAbilityOperation(std::vector<std::string>{"99999999999"})) << "beyond 32 bits";
    EXPECT_EQ(hero->Abilities.size(), 2u) << "nothing given";
    EXPECT_EQ(hero->AbilityIds, (std::vector<int32_t>{2, 1}));
}

TEST_F(AbilityAndItemUpgradeWorld, AnItemUpgradeRollsEveryStatForGemsByRarityAndRerollCountAndAMissingSlotIsAnError)
{
    balance().RerollBaseCost = std::make_shared<IntDoubleMap>();
    balance().RerollStepCost = std::make_shared<IntDoubleMap>();
    // A re-roll costs the rarity's base plus its step times the re-rolls already made. Rarity 1
    // gets different prices so that reading the wrong row shows: it would charge 10 + 1 x 5 = 15
    // and leave 85 gems. Rarity 3 has no entry on purpose, for the last check.
    balance().RerollBaseCost->Set(1, 10);
    balance().RerollBaseCost->Set(2, 20);
    balance().RerollStepCost->Set(1, 5);
    balance().RerollStepCost->Set(2, 8);
    player().SetCurrency(CurrencyKind::Gems, 100);
    int32_t rolls = 0;
    // Each call returns a new id and value, 101 with 1, then 102 with 2, so the entries show which
    // call filled which slot.
    ItemStack::RollModifier() = [&rolls](ItemType type, const ModifierSet&, Player* p) -> std::optional<IdValuePair> {
        EXPECT_EQ(type, ItemType::Weapon);
        EXPECT_NE(p, nullptr);
        ++rolls;
        return IdValuePair{100 + rolls, static_cast<float>(rolls)};
    };
    const ItemStackRef axe = UpgradeTestWeapon(1);
    // The price lookup takes ItemLevel as the rarity and UpgradeLevel as the number of re-rolls
    // made so far.
    axe->ItemLevel = 2;
    axe->UpgradeLevel = 1;
    axe->RolledModifiers.Entries = {{7, 0.5f}, {8, 0.25f}};

    EXPECT_FALSE(UpgradeItemOperation(hero, axe).Run()->MoveNext());
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 72) << "rarity 2 after one re-roll: 20 + 1 x 8";
    EXPECT_EQ(axe->RolledModifiers.Entries, (std::vector<IdValuePair>{{101, 1.0f}, {102, 2.0f}})) << "slots rolled in index order";
    // The count rises with the upgrade, and event 45 carries the new count along with the price of
    // 28 that was paid at the old one.
    EXPECT_EQ(axe->UpgradeLevel, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"45 owner 2 28"}));

    ScriptLogCapture log;
    // The stack has slots 0 and 1, so 2 is the first index past the end. The operation logs this
    // and finishes normally; it does not throw.
    EXPECT_FALSE(RollItemStatOperation(axe, 2, model->player).Run()->MoveNext());
    EXPECT_EQ(MessagesWith(log, "No stat slot 2 on the item Axe").size(), 1u);
    EXPECT_EQ(rolls, 2) << "a slot the stack lacks rolls nothing";
    // Only slot 1 takes the third roll. Slot 0 keeps {101, 1} from the full upgrade.
    RollItemStatOperation(axe, 1, model->player).Run()->MoveNext();
    EXPECT_EQ(axe->RolledModifiers.Entries, (std::vector<IdValuePair>{{101, 1.0f}, {103, 3.0f}}));

    axe->ItemLevel = 3;
    EXPECT_THROW(ItemOps::Upgrade(hero.get(), axe.get()), OrvanEngine::KeyNotFoundException) << "a rarity the balance does not price";
}

TEST_F(AbilityAndItemUpgradeWorld, ALaggingStackTakesTheLevelsOfTheBestOfItsTypeFreeForTheCatchUpPriceAndANoLagOnlyAnnounces)
{
    balance().CatchUpCost = 15;
    player().SetCurrency(CurrencyKind::Gems, 50);
    // Coins are stocked only so that a charge for the levels themselves would show up in the
    // balance.
    player().SetCurrency(CurrencyKind::Coins, 500);
    hero->EquipmentSlots[0]->Stack = UpgradeTestWeapon(5);
    const ItemStackRef spare = UpgradeTestWeapon(2);
    hero->Items.Stacks = {spare};
    hero->Health = 250;

    EXPECT_FALSE(ApplyAvailableItemLevelsOperation(spare, hero).Run()->MoveNext());
    EXPECT_EQ(spare->BonusCount, 3) << "the equipped weapon's total of 5 less the spare's 2";
    // The catch-up price is flat: 50 - 15 = 35. Charging it for each of the three levels would
    // take 45 and leave 5.
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 35);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 500) << "the levels themselves are free";

    // The spare now totals 2 + 3 = 5, level with the equipped weapon, so the gap is 0. Event 44 is
    // raised all the same and still names the price of 15, although no gems leave the balance.
    ItemOps::ApplyAvailableLevels(spare.get(), hero.get());
    EXPECT_EQ(spare->BonusCount, 3);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 35) << "nothing to give, nothing paid";
    ItemOps::ApplyAvailableLevels(spare.get(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"44 3 15", "44 3 15"})) << "no event without a character";
}
} // namespace
} // namespace Game::test

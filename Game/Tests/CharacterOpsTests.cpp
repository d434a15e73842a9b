// Character operations: counters that saturate, healing clamped to the
// maximum, equipping that swaps the old item back and keeps the health
// fraction, targets announced only on change, and the knock-back that decays
// step by fixed step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/AttentionBadges.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

// Compiled alone: its fixtures keep their short names.
using OrvanEngine::Vector3;

namespace Game::test
{
namespace
{
// A character whose maximum health is 100, or 200 with a weapon of total count 2 equipped.
class GearedCharacter final : public Character
{
public:
    // The flag is ignored. The first filled slot decides, at 100 per total count, so the maximum
    // follows the gear: a count of 1 gives 100, and a count of 1 with 2 bonus levels gives 300.
    // The health-fraction tests depend on the maximum moving as soon as a slot or a bonus count
    // changes.
    double GetMaxHealth(bool) override
    {
        for (const EquipmentSlotRef& slot : EquipmentSlots)
            if (slot->Stack)
                return 100.0 * slot->Stack->get_TotalCount();
        // With all slots empty the count falls back to 1, so a bare hero has the same maximum as
        // one with a count-1 weapon.
        return 100.0;
    }
};

// Prices that name their arguments: 1000 x key + 10 x level + extra levels.
class NamingBalance final : public ICharacterBalance
{
public:
    double GetItemStatValue(int32_t, int32_t, int32_t) override { return 0; }
    // A neutral factor: a price multiplied by it keeps the digits that GetGrowthValue put there.
    double GetFloorFactor(int32_t, double) override { return 1; }
    // The decimal places keep the arguments apart, so a wrong or swapped argument shows in the
    // price. Key 1, level 4 and extra 2 give 1000 + 40 + 2 = 1042. This stays readable while the
    // level is below 100 and the extra below 10.
    double GetGrowthValue(int32_t key, int32_t level, int32_t extra) override { return 1000.0 * key + 10.0 * level + extra; }
    int32_t GetRankCap() override { return 50; }
};

// The type is set on the item the stack already holds. The tests expect such a stack in slot 1 of
// the hero, and they compare stacks by pointer, so each call gives a distinct weapon even for
// equal counts.
ItemStackRef Weapon(int32_t count)
{
    auto stack = std::make_shared<ItemStack>();
    stack->get_Item()->Type = ItemType::Weapon;
    stack->Count = count;
    return stack;
}

struct CharacterOpsWorld : GameWorld
{
    // Shared, because the coroutine operations take the shared pointer, while the static
    // CharacterOps calls take the raw one.
    std::shared_ptr<GearedCharacter> hero = std::make_shared<GearedCharacter>();
    // Amounts in the order the events were raised. Character and kind are dropped, so the tests
    // tell the calls apart by amount.
    std::vector<int32_t> counterEvents;
    std::vector<double> healEvents;
    int32_t targetEvents = 0, placements = 0;
    // Not owned. It is compared by address with a stack the test itself still holds.
    ItemStack* equippedPrevious = nullptr;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The hub must be registered before the handlers are added, since they are added to
        // whatever get_Events returns. A new one for each test keeps earlier subscriptions out.
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        IGameEvents& hub = *ServiceRegistry::get_Events();
        hub.add_CharacterCounterChanged(GameEvent113Handler::Lambda([this](Character*, CounterKind, int32_t amount) { counterEvents.push_back(amount); }));
        hub.add_CharacterHealed(GameEvent023Handler::Lambda([this](Character*, double amount, bool) { healEvents.push_back(amount); }));
        hub.add_CharacterTargetChanged(GameEvent024Handler::Lambda([this](Character*, Character*) { ++targetEvents; }));
        hub.add_CharacterPlacementChanged(GameEvent035Handler::Lambda([this](Character*) { ++placements; }));
        hub.add_ItemEquipped(GameEvent041Handler::Lambda([this](Character*, ItemStack*, ItemStack* previous) { equippedPrevious = previous; }));
        // The order fixes the indices the tests use: 0 is armour, 1 is the weapon. Both start
        // empty, so the maximum health starts at 100.
        hero->EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Armour), std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon)};
    }
    void TearDown() override
    {
        ServiceRegistry::ClearServices();
        // The handlers from SetUp capture this fixture, so the events are cleared while it still
        // exists.
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
};

TEST_F(CharacterOpsWorld, CountersSaturateAndEveryKindRaisesItsEvent)
{
    struct Case
    {
        int32_t start, amount, expected;
    };
    // Both ends hold: 3 - 5 would be -2 and stops at 0, and 2147483000 + 2000 would pass the
    // largest int32 by 1353 and stops there. 4 + 6 shows that an ordinary sum is untouched.
    for (const Case& c : {Case{3, -5, 0}, Case{2147483647, 1, 2147483647}, Case{2147483000, 2000, 2147483647}, Case{4, 6, 10}})
    {
        // Counter kind 2 is stored at index 2 of Items.Values. Writing it directly gives each case
        // its own start without raising an event, which would add to counterEvents.
        hero->Items.Values[2] = c.start;
        CharacterOps::AddValue(hero.get(), 2, c.amount);
        EXPECT_EQ(CharacterOps::GetValue(*hero, 2), c.expected) << c.start << " + " << c.amount;
    }
    ScriptLogCapture log;
    // An unknown kind changes no counter and is logged once, yet its event is still raised. That
    // is the fifth entry, the last 1, in the list below.
    CharacterOps::AddValue(hero.get(), 7, 1);
    EXPECT_EQ(MessagesWith(log, "No character counter is of the kind 7").size(), 1u);
    EXPECT_EQ(counterEvents, (std::vector<int32_t>{-5, 1, 2000, 6, 1})) << "the requested amount, kind 7 included";

    // A positive amount of kinds 1, 3 and 4 clears the owner's counters badge.
    Player owner;
    owner.badges = std::make_shared<PlayerBadges>(&owner);
    hero->Owner = &owner;
    // Kind 2 comes first as the contrast: the flag is still set after it, so the cleared flag
    // after kind 3 can be put down to kind 3.
    CharacterOps::AddValue(hero.get(), 2, 1);
    EXPECT_TRUE(owner.badges->flag3);
    CharacterOps::AddValue(hero.get(), 3, 1);
    EXPECT_FALSE(owner.badges->flag3);
    // The hero belongs to the fixture and outlives the local owner, so the raw pointer is taken
    // back before the owner goes.
    hero->Owner = nullptr;
}

TEST_F(CharacterOpsWorld, HealingIsClampedToTheMaximumAndReportsTheRequestedAmount)
{
    struct Case
    {
        double start, amount, expected;
    };
    // With empty slots the maximum is 100, so 90 + 1000 ends at 100, 90 - 200 ends at 0, and 40 +
    // 25 = 65 passes unclamped. A negative amount goes through the same call.
    for (const Case& c : {Case{90, 1000, 100}, Case{90, -200, 0}, Case{40, 25, 65}})
    {
        hero->Health = c.start;
        CharacterOps::Heal(hero.get(), 1, c.amount);
        EXPECT_EQ(hero->Health, c.expected) << c.start << " + " << c.amount;
    }
    // The events carry 1000 and -200 although health moved by 10 and -90. A listener that needs
    // the real change can't take it from the amount.
    EXPECT_EQ(healEvents, (std::vector<double>{1000, -200, 25}));

    OrvanEngine::scripttest::ScopedTestTimeManager time;
    hero->Health = 10;
    HealCharacterOp later(hero, 5, 0, 0.5f);
    OrvanEngine::Enumerator routine = later.Run();
    // A true result means the routine has stopped at a wait. It is not resumed here, so health
    // must still be 10.
    EXPECT_TRUE(routine->MoveNext()) << "a delay waits first";
    EXPECT_EQ(hero->Health, 10);
    HealCharacterOp now(hero, 5, 0, 0);
    // With a delay of 0 the routine runs to its end in the first MoveNext, so the heal of 5 is
    // applied at once and nothing has to drive it over frames.
    EXPECT_FALSE(now.Run()->MoveNext());
    EXPECT_EQ(hero->Health, 15);
}

TEST_F(CharacterOpsWorld, ANewWeaponMovesTheOldOneBackUnlockedAndKeepsHalfHealthAtHalf)
{
    const ItemStackRef old = Weapon(1), fresh = Weapon(2);
    hero->EquipmentSlots[1]->Stack = old;
    old->Equipped = true;
    // Equip accepts a stack only from the hero's own collection, so the fresh weapon is put there
    // first.
    hero->Items.Stacks = {fresh};
    // 50 of 100 under the old weapon is a fraction of 0.5. It has to be taken before the slot
    // changes, because afterwards the maximum already reads 200.
    hero->Health = 50;
    CharacterOps::Equip(hero.get(), fresh);
    EXPECT_EQ(hero->EquipmentSlots[1]->Stack, fresh);
    // Exactly one stack remains: the fresh weapon has left the collection and the old one has
    // taken its place, so nothing is duplicated or lost.
    EXPECT_EQ(hero->Items.Stacks, std::vector<ItemStackRef>{old}) << "the old weapon carried again";
    EXPECT_TRUE(old->Equipped) << "taken off, the old weapon is still unlocked and can be worn again";
    EXPECT_TRUE(fresh->Equipped);
    EXPECT_EQ(hero->Health, 100) << "half of the new maximum of 200";
    EXPECT_EQ(equippedPrevious, old.get());

    ScriptLogCapture log;
    hero->Health = 30;
    // This weapon is in neither the slots nor the collection, so the call is refused as a whole.
    // The health of 30 would reveal a partial equip: 30 of 200 carried over to a maximum of 300
    // would read 45.
    CharacterOps::Equip(hero.get(), Weapon(3));
    EXPECT_EQ(MessagesWith(log, "does not carry").size(), 1u);
    EXPECT_EQ(hero->EquipmentSlots[1]->Stack, fresh);
    EXPECT_EQ(hero->Health, 30);
}

TEST_F(CharacterOpsWorld, LevelsOnAStackKeepTheHealthFractionArePaidInCoinsUnlessFreeAndRefreshTheBestItem)
{
    // The seams are shared by reference beyond this test, so their current values are copied here
    // and put back at the end.
    const std::shared_ptr<ICharacterBalance> savedBalance = CharacterSeams::Balance();
    const std::shared_ptr<IOwnerFacts> savedOwners = CharacterSeams::Owners();
    CharacterSeams::Balance() = std::make_shared<NamingBalance>();
    CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    Player& player = *model->player;
    ServiceRegistry::set_Game(model);
    player.characters = {hero};
    // The owner link leads from the character to the coins that pay for the levels.
    hero->Owner = &player;
    player.SetCurrency(CurrencyKind::Coins, 5000);
    std::vector<std::string> upgrades;
    // Each entry reads as who, the bonus count at the time of the event, the levels asked for and
    // whether they were free. Since the count is read inside the handler, "hero 2 2" also shows
    // that the event comes after the count has risen.
    ServiceRegistry::get_Events()->add_ItemUpgraded(GameEvent040Handler::Lambda([&](Character* c, ItemStack* s, int32_t levels, bool free) {
        upgrades.push_back((c ? "hero " : "none ") + std::to_string(s->BonusCount) + " " + std::to_string(levels) + (free ? " free" : ""));
    }));
    const ItemStackRef weapon = Weapon(1);
    // This 4 becomes the tens digit of the price, 1042.
    weapon->FloorLevel = 4;
    hero->EquipmentSlots[1]->Stack = weapon;
    hero->Health = 50;

    // The total count goes from 1 to 3 and the maximum from 100 to 300, so 50 becomes 150. The
    // price uses the new bonus count of 2, not the old 0.
    ItemOps::AddLevels(hero.get(), weapon.get(), 2, false);
    EXPECT_EQ(weapon->BonusCount, 2);
    EXPECT_EQ(hero->Health, 150) << "half of the new maximum of 300";
    // The weapon's type 1, its cost level (its own floor level outside a first floor) 4, the new count 2.
    EXPECT_EQ(player.GetCurrency(CurrencyKind::Coins), 5000 - 1042);
    EXPECT_EQ(hero->BestItemBonusLevel, 2);

    ItemOps::AddLevels(hero.get(), weapon.get(), 1, true);
    EXPECT_EQ(player.GetCurrency(CurrencyKind::Coins), 5000 - 1042) << "free levels cost nothing";
    EXPECT_EQ(hero->BestItemBonusLevel, 3);

    // The event is still raised without a character, with the unchanged count and the requested 5
    // levels: the "none 3 5" entry.
    ItemOps::AddLevels(nullptr, weapon.get(), 5, false);
    EXPECT_EQ(weapon->BonusCount, 3) << "without a character nothing changes";
    EXPECT_EQ(upgrades, (std::vector<std::string>{"hero 2 2", "hero 3 1 free", "none 3 5"}));

    // The player belongs to the model and goes away with it, while the hero lives on in the
    // fixture, so the raw owner pointer is cleared first.
    hero->Owner = nullptr;
    CharacterSeams::Balance() = savedBalance;
    CharacterSeams::Owners() = savedOwners;
}

TEST_F(CharacterOpsWorld, TheSameTargetAndPointTwiceAnnounceOnce)
{
    GearedCharacter enemy;
    CharacterOps::SetTarget(hero.get(), &enemy, {1, 0, 2});
    // Target and point are compared together. This repeat matches both and stays silent; the later
    // calls differ in the point alone and then in the target alone, and each announces, which
    // makes three.
    CharacterOps::SetTarget(hero.get(), &enemy, {1, 0, 2});
    EXPECT_EQ(targetEvents, 1);
    CharacterOps::SetTarget(hero.get(), &enemy, {1, 0, 3});
    CharacterOps::SetTarget(hero.get(), nullptr, {1, 0, 3});
    EXPECT_EQ(targetEvents, 3);
    EXPECT_EQ(hero->Target, nullptr);
}

TEST_F(CharacterOpsWorld, AKnockBackShrinksByTheFixedStepUntilItsSquaredLengthIsOneOrLess)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    // The shrink factor of 0.84 expected below holds for this step length, so the step is set
    // before the routine runs.
    OrvanEngine::Time::set_fixedDeltaTime(0.02f);
    hero->Orientation = {1, 0, 0};
    // The push (3, 0, 4) has length 5. It points away from the facing, so a hero that turned with
    // the push would fail the orientation check.
    HitRecord push(hero, nullptr, 3, 0, 4);
    OrvanEngine::Enumerator routine = push.Run();
    std::vector<float> lengths;
    while (routine->MoveNext())
    {
        EXPECT_TRUE(hero->get_IsBusy());
        EXPECT_NE(dynamic_cast<OrvanEngine::WaitForFixedUpdate*>(routine->get_Current().Get()), nullptr) << "one fixed step at a time";
        // The position reads as the remaining push, not as a path that adds up: 5, then 4.2, then
        // 3.528. The length is taken after each step, so the first entry is the full push.
        lengths.push_back(hero->Position.get_magnitude());
        EXPECT_EQ(hero->Orientation, OrvanEngine::Vector3(1, 0, 0)) << "the facing is kept";
    }
    // 5 x 0.84^9 is about 1.04 and still yields a step, while 5 x 0.84^10 is about 0.87 and ends
    // the routine. Indices 0 to 9 make ten entries.
    ASSERT_EQ(lengths.size(), 10u) << "5 x 0.84^10 is the first length of 1 or less";
    for (size_t i = 0; i < lengths.size(); ++i)
        EXPECT_NEAR(lengths[i], 5 * std::pow(0.84, static_cast<double>(i)), 1e-4) << i;
    EXPECT_EQ(hero->Position, OrvanEngine::Vector3(0, 0, 0)) << "then it stops";
    EXPECT_FALSE(hero->get_IsBusy());
    // Ten steps and the final return to the origin each announce a placement.
    EXPECT_EQ(placements, 11);

    hero->IsDead = true;
    HitRecord late(hero, nullptr, 3, 0, 4);
    EXPECT_FALSE(late.Run()->MoveNext()) << "a defeated victim ignores it";
    EXPECT_EQ(placements, 11);
}
TEST_F(CharacterOpsWorld, StunsCountEveryTimeButAnnounceAndStopOnlyOnAChange)
{
    // The tokens are the numbers in the handler type names. One shared list keeps the order
    // between different events, which separate counters would lose.
    std::vector<std::string> seen;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_DisabledChanged(GameEvent086Handler::Lambda([&seen](Character*) { seen.push_back("86"); }));
    hub.add_HeldChanged(GameEvent087Handler::Lambda([&seen](Character*) { seen.push_back("87"); }));
    hub.add_CharacterInterrupted(GameEvent088Handler::Lambda([&seen](Character*) { seen.push_back("88"); }));
    hub.add_CharacterActionStopped(GameEvent022Handler::Lambda([&seen](Character*) { seen.push_back("22"); }));
    hub.add_StatusEffectRemoved(GameEvent032Handler::Lambda([&seen](Character*, SkillKind k) { seen.push_back("32 " + std::to_string(static_cast<int32_t>(k))); }));
    hub.add_CharacterRevived(GameEvent014Handler::Lambda([&seen](Character*) { seen.push_back("14"); }));

    CharacterOps::SetStunned(hero.get(), false);
    EXPECT_TRUE(seen.empty()) << "not stunned: nothing";
    hero->Position = {2, 0, 0};
    hero->Orientation = {0, 0, -1};
    // An effect under id 9 gives the stop something to end. It shows up as "32 9".
    hero->SkillEffects.Set(9, nullptr);
    CharacterOps::SetStunned(hero.get(), true);
    // The second call raises the count to 2 but meets an already stunned hero, so neither the stop
    // nor the announcement repeats. The stop and the removed effect come before "86", so listeners
    // of the change see a character already at rest.
    CharacterOps::SetStunned(hero.get(), true);
    EXPECT_EQ(hero->StunCount, 2);
    EXPECT_TRUE(hero->IsStunned);
    EXPECT_EQ(seen, (std::vector<std::string>{"22", "32 9", "86"})) << "stopped once, announced once";
    EXPECT_EQ(placements, 1);
    EXPECT_EQ(hero->Position, OrvanEngine::Vector3(0, 0, 0));
    EXPECT_EQ(hero->Orientation, OrvanEngine::Vector3(0, 0, -1)) << "facing kept without a mover";
    EXPECT_EQ(hero->SkillEffects.Count(), 0);

    seen.clear();
    CharacterOps::Interrupt(hero.get(), false);
    CharacterOps::SetHeld(hero.get(), false);
    EXPECT_EQ(seen, std::vector<std::string>{"88"}) << "no stop, only the interruption";
    CharacterOps::SetHeld(hero.get(), true);
    EXPECT_EQ(seen.back(), "87");

    seen.clear();
    hero->Health = 0;
    // Reviving clears a stun counted twice as well as the hold, and raises neither "86" nor "87"
    // for it; "14" is the single event. Health becomes 0.5 x 100 = 50.
    ReviveCharacterOperation revive(hero, 0.5f);
    EXPECT_FALSE(revive.Run()->MoveNext());
    EXPECT_EQ(hero->Health, 50) << "half of the full 100";
    EXPECT_FALSE(hero->IsStunned);
    EXPECT_FALSE(hero->IsHeld);
    EXPECT_EQ(seen, std::vector<std::string>{"14"});
}

// An exclusive skill (flag 1 of its row) holds its user and may move it to another
// layer; stopped midway it gives both back. Other skills leave them as they are.
TEST_F(CharacterOpsWorld, StoppingAnExclusiveSkillMidwayGivesBackTheLayerAndTheBusyFlag)
{
    // The skill table is shared, so the present one is kept and restored at the end.
    const std::shared_ptr<SkillTable> kept = TuningConfig::Definitions();
    TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(
        "Whirl\t0\t6\t1\t1\t1\t0\ttrue\tfalse\tfalse\t1\ta\tb\tc\td\t(0;1;0)\n"
        "Cleave\t0\t4\t1\t1\t1\t0\tfalse\tfalse\tfalse\t2\ta\tb\tc\td\t(0;1;0)\n",
        "Config/Skills"));
    hero->IsHero = true;
    // The layer sits on the mover's game object, so this test needs a mover, unlike the stun test
    // above.
    hero->Mover = OrvanEngine::New<OrvanEngine::GameObject>("body")->AddComponent<CharacterMover>();
    const struct
    {
        const char* skill;
        bool exclusive;
    } cases[] = {{"Whirl", true}, {"Cleave", false}};
    for (const auto& c : cases)
    {
        const int32_t id = static_cast<int32_t>(ParseEnumText<SkillKind>(c.skill));
        // Both the layer and the busy flag are set again on each pass, because stopping Whirl
        // changes them. Without this, Cleave would start from Whirl's results and the check that
        // it leaves them alone would mean nothing.
        hero->Mover->get_gameObject()->set_layer(13);
        hero->IsAbilityBusy = true;
        hero->SkillEffects.Set(id, nullptr);
        CharacterOps::StopSkillEffect(hero.get(), id);
        EXPECT_EQ(hero->SkillEffects.Count(), 0) << c.skill;
        EXPECT_EQ(hero->Mover->get_gameObject()->get_layer(), c.exclusive ? Character::HeroLayer : 13) << c.skill;
        EXPECT_EQ(hero->IsAbilityBusy, !c.exclusive) << c.skill;
    }
    // A stun in the middle of a whirl: the hero is back on its own layer.
    const int32_t whirl = static_cast<int32_t>(ParseEnumText<SkillKind>("Whirl"));
    hero->Mover->get_gameObject()->set_layer(13);
    hero->SkillEffects.Set(whirl, nullptr);
    // SetStunned ends the active effects itself, so the layer has to come back without a direct
    // StopSkillEffect call.
    CharacterOps::SetStunned(hero.get(), true);
    EXPECT_EQ(hero->Mover->get_gameObject()->get_layer(), Character::HeroLayer);
    TuningConfig::Definitions() = kept;
}
} // namespace
} // namespace Game::test

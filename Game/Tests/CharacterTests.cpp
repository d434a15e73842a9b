// Characters: roles and relations, their life cycle in the pool, prototype
// resolution, and the stat formula on a table of cases.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Screens/Widgets/AnimatorSpeedFitter.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Stand-ins for the player record and the floor: opaque handles the facts key on.
alignas(16) char g_PlayerToken;
// Only the address of this byte has meaning. The alignment makes it a suitable address for a
// pointer to a larger type, but there is no object behind it, so nothing may read or write through
// that pointer.
alignas(16) char g_FloorToken;
// Gives the same address on every call, so characters made with it share one owner. The fake facts
// take the Player& and ignore it, which is what makes this pointer usable.
Player* TestPlayer() { return reinterpret_cast<Player*>(&g_PlayerToken); }

struct OwnerFacts final : IOwnerFacts
{
    // Decides which hero counts as the active one. It is a raw pointer that the tests must repoint
    // or clear before that character goes away.
    Character* active = nullptr;
    Character* GetActiveCharacter(Player&) override { return active; }
    int32_t GetItemLevel(Player&, const ItemStack& stack) override { return stack.ItemLevel; }
    // This and the queries below contribute nothing for the owner, so whatever a hero's modifier
    // query returns comes from its equipped stacks.
    int32_t CountModifiers(Player&, int32_t, Character&) override { return 0; }
    float SumModifiers(Player&, int32_t, Character&) override { return 0.0f; }
    float SumMatching(Player&, ModifierKey, int32_t, Character&) override { return 0.0f; }
    int32_t CountMatching(Player&, ModifierKey, int32_t, Character&) override { return 0; }
    bool HasMatching(Player&, ModifierKey, int32_t, Character&) override { return false; }
    void CollectModifiers(Player&, int32_t, std::vector<ModifierRecord>&, Character&) override {}
    // An active boss-hunt run's slots and collection, when one is running.
    std::vector<EquipmentSlotRef>* runEquipment = nullptr;
    // The run's lists belong to the test. While these pointers are null, the hero's own slots and
    // collection are used.
    ItemCollection* runItems = nullptr;
    std::vector<EquipmentSlotRef>* GetRunEquipment(Player&) override { return runEquipment; }
    ItemCollection* GetRunItems(Player&) override { return runItems; }
    double GetStatisticsValue(Player&) override { return 0.0; }
    // The character that the last stat line compares with; null leaves that line at its
    // placeholder.
    Character* selected = nullptr;
    Character* GetSelectionCharacter(Player&) override { return selected; }
};
struct FloorFacts final : IFloorFacts
{
    // Holds the modifier kinds that are in force on the floor. The tests add to it midway to
    // compare a stat before and after.
    std::set<int32_t> modifiers;
    int32_t activeCharacters = 0;
    bool HasModifier(FloorState&, int32_t kind) override { return modifiers.count(kind) > 0; }
    int32_t GetFloorNumber(FloorState&) override { return 1; }
    int32_t CountActiveCharacters(FloorState&) override { return activeCharacters; }
    bool IsStandardFloor(FloorState&) override { return true; }
};
struct Curve final : ILevelCurve
{
    // Added to the prototype's own value: health 100 with a curve of 50 gives 150.
    double health = 0, attack = 0;
    double GetHealth(Character&) override { return health; }
    double GetAttack(Character&) override { return attack; }
};
struct Buffs final : IBuffQueries
{
    float cooldownBonus = 0;
    // Keyed by address and effect id. An entry outlives its character, so tests that create many
    // characters clear the set between them.
    std::set<std::pair<const Character*, int32_t>> effects;
    // The calls in order, reduced to id and amount.
    std::vector<std::pair<int32_t, double>> applied;
    float GetStatBonus(Character&, StatKind) override { return 0.0f; }
    bool HasEffect(Character& c, int32_t id) override { return effects.count({&c, id}) > 0; }
    float GetCooldownBonus(Character&, int32_t) override { return cooldownBonus; }
    void ApplyEffect(Character&, int32_t id, int32_t, Character&, float, double amount) override { applied.emplace_back(id, amount); }
};
struct Watcher final : IStatusWatcher
{
    // Filled by address; a character listed here counts as affected until it is taken out.
    std::set<const Character*> affected;
    bool IsAffected(const Character& c) override { return affected.count(&c) > 0; }
};

// Modifier ids of the cases and what they target.
constexpr int32_t kRangeBonus = 200, kCritBonus = 201, kRateBonus = 202;

struct CharacterTest : GameWorld
{
    // The fixture keeps the concrete types while the game sees the interfaces, so a test can
    // change a value after registration and the next query reads it.
    std::shared_ptr<OwnerFacts> owners = std::make_shared<OwnerFacts>();
    std::shared_ptr<FloorFacts> floors = std::make_shared<FloorFacts>();
    std::shared_ptr<Curve> curve = std::make_shared<Curve>();
    std::shared_ptr<Buffs> buffs = std::make_shared<Buffs>();
    std::shared_ptr<Watcher> watcher = std::make_shared<Watcher>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // Starts without prototypes. Each test registers those it needs, and a name it did not
    // register can't be resolved.
    std::shared_ptr<CharacterPrototypeRegistry> prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});

    void SetUp() override
    {
        GameWorld::SetUp();
        // The seams are reset first and filled afterwards; in the other order the reset would
        // throw the fakes away again.
        CharacterSeams::Reset();
        CharacterSeams::Owners() = owners;
        CharacterSeams::Floors() = floors;
        CharacterSeams::LevelCurve() = curve;
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_BuffService(buffs);
        ServiceRegistry::set_StatusWatcher(watcher);
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ModifierDefinitions::Clear();
        // TargetStat ties a modifier id to the stat it raises. Here 3 is reached by the attack
        // range, 5 by the crit chance and 2 by the attack rate.
        ModifierDefinitions::Set(kRangeBonus, ModifierDefinition{.TargetStat = 3});
        ModifierDefinitions::Set(kCritBonus, ModifierDefinition{.TargetStat = 5});
        ModifierDefinitions::Set(kRateBonus, ModifierDefinition{.TargetStat = 2});
        // These ids are named by the formulas themselves. They need definitions as well, because a
        // stat query that meets an entry without one throws.
        for (int32_t id : {14, 61, 125, 159})
            ModifierDefinitions::Set(id, ModifierDefinition{.KeyE = 99});
    }
    void TearDown() override
    {
        ServiceRegistry::ClearServices();
        CharacterSeams::Reset();
        ModifierDefinitions::Clear();
        GameWorld::TearDown();
    }
    // All 13 stats are set to 0 before the given ones are written over them, so a stat a test
    // leaves out reads as 0 and does not depend on how a missing entry is treated. Registering
    // under the id is what lets Make find the prototype by name.
    std::shared_ptr<CharacterPrototype> Prototype(const std::string& id, CharacterKind kind, std::map<std::string, double> stats = {})
    {
        auto p = std::make_shared<CharacterPrototype>();
        p->Id = id;
        p->Kind = kind;
        for (int32_t k = 1; k <= 13; ++k)
            p->StatValues.Set(EnumText(static_cast<StatKind>(k)), 0.0);
        for (auto& [name, value] : stats)
            p->StatValues.Set(name, value);
        prototypes->Register(p, 0.5f);
        return p;
    }
    // The prototype must be registered before this call, since resolving looks it up by name.
    // Resolving also adds the equipment slots that Equip relies on.
    CharacterRef Make(const std::string& prototype)
    {
        auto c = std::make_shared<Character>();
        c->PrototypeName = prototype;
        c->ResolvePrototype();
        return c;
    }
    CharacterRef Enemy(const std::string& prototype)
    {
        CharacterRef c = Make(prototype);
        c->IsEnemy = true;
        return c;
    }
    // Makes the new hero the active one unless told otherwise, so the latest call wins. Pass false
    // for a second hero that should not take over.
    CharacterRef Hero(const std::string& prototype, bool active = true)
    {
        CharacterRef c = Make(prototype);
        c->IsHero = true;
        c->Owner = TestPlayer();
        if (active)
            owners->active = c.get();
        return c;
    }
    // The item id and the stack's ItemId are set alike, since lookups may go by either one. The
    // count is the base count; bonus levels are added by the tests on the stack.
    static ItemStackRef Stack(const std::string& id, ItemType type, int32_t count)
    {
        auto stack = std::make_shared<ItemStack>();
        stack->ItemId = id;
        stack->Count = count;
        auto item = std::make_shared<Game::Item>();
        item->Id = id;
        item->Type = type;
        stack->set_Item(item);
        return stack;
    }
    // Fills the slot of the given kind and replaces what was there. The stack is moved inside the
    // loop, which relies on there being one slot of each kind: a second match would receive an
    // empty pointer. Without a matching slot nothing happens.
    static void Equip(Character& c, EquipmentSlotKind slot, ItemStackRef stack)
    {
        for (const EquipmentSlotRef& s : c.EquipmentSlots)
            if (s->Slot == slot)
                s->Stack = std::move(stack);
    }
    // The token is static and was never allocated, so the deleter does nothing. Until this is
    // called the model has no floor.
    void EnterFloor() { model->currentFloor = std::shared_ptr<FloorState>(reinterpret_cast<FloorState*>(&g_FloorToken), [](FloorState*) {}); }
};

TEST_F(CharacterTest, AlliesFollowHeroFlagsAndSwitchedSides)
{
    Prototype("p", CharacterKind::Fighter);
    // The first hero is the active one; the others are made without taking its place. The last has
    // both the hero flag and, after the next line, the switched side.
    CharacterRef heroA = Hero("p"), heroB = Hero("p", false), enemy = Enemy("p"), switched = Enemy("p"), switched2 = Enemy("p"), switchedHero = Hero("p", false);
    switched->SwitchedSide = switched2->SwitchedSide = switchedHero->SwitchedSide = true;
    EXPECT_TRUE(heroA->IsAllyOf(*heroB));
    EXPECT_FALSE(heroA->IsAllyOf(*enemy));
    // Switching sides turns the relation round for one of the two: a switched enemy stands with a
    // plain hero, and a switched hero with a plain enemy. Two switched enemies are not allies of
    // each other, although both stand with the hero.
    EXPECT_TRUE(heroA->IsAllyOf(*switched));
    EXPECT_FALSE(switched->IsAllyOf(*switched2));
    EXPECT_TRUE(switchedHero->IsAllyOf(*enemy));
    // Under the watched status a character is nobody's ally.
    watcher->affected.insert(heroA.get());
    EXPECT_FALSE(heroA->IsAllyOf(*heroB));
    // The relation can't be answered without the watcher service: the query throws and does not
    // fall back to treating the character as unaffected.
    ServiceRegistry::Clear(GameService::StatusWatcher);
    EXPECT_THROW(heroB->IsAllyOf(*heroA), OrvanEngine::NullReferenceException);
}

TEST_F(CharacterTest, ResolvingKeepsTheFirstThreeNonZeroAbilitiesAndAddsOneSlotPerKind)
{
    Prototype("p", CharacterKind::Fighter);
    // Each list gets a character of its own, so no result carries over. The slot count is checked
    // every time, since the abilities must have no influence on it.
    auto resolve = [&](std::vector<int32_t> ids) {
        Character c;
        c.PrototypeName = "p";
        c.AbilityIds = std::move(ids);
        c.ResolvePrototype();
        EXPECT_EQ(c.EquipmentSlots.size(), 3u);
        return c.AbilityIds;
    };
    EXPECT_EQ(resolve({0, 7, 0}), (std::vector<int32_t>{7}));
    // Zeros are dropped before the list is cut to three: 3, 5, 6, 8, 9 is left and becomes 3, 5,
    // 6. Cutting first would leave just 3 and 5.
    EXPECT_EQ(resolve({3, 0, 5, 6, 8, 9}), (std::vector<int32_t>{3, 5, 6}));
    EXPECT_EQ(resolve({}), (std::vector<int32_t>{}));
    ScriptLogCapture log;
    Character missing;
    missing.PrototypeName = "nobody";
    missing.AbilityIds = {0, 4};
    // An unknown name is reported once and leaves no prototype, but the ability list is still
    // cleaned. The failure surfaces later, when a stat is asked for.
    missing.ResolvePrototype();
    EXPECT_FALSE(missing.Prototype);
    EXPECT_EQ(MessagesWith(log, "nobody").size(), 1u);
    EXPECT_EQ(missing.AbilityIds, (std::vector<int32_t>{4}));
    EXPECT_THROW(missing.GetAttackRange(false), OrvanEngine::NullReferenceException);
}

TEST_F(CharacterTest, ResetKeepsSlotsAndAbilitiesAndCopiesShareSlots)
{
    Prototype("p", CharacterKind::Fighter, {{"MaxHealth", 100}});
    CharacterRef hero = Hero("p");
    hero->AbilityIds = {7};
    hero->ResolvePrototype();
    // A copy of the pointers, so the comparison after the reset demands the same slot objects and
    // not merely equal new ones.
    const std::vector<EquipmentSlotRef> slots = hero->EquipmentSlots;
    hero->Health = 40;
    // The reset keeps the prototype's name but drops the resolved prototype, the owner, the role
    // flag, the health and the display name. A recycled character must therefore be resolved and
    // given its role again before its stats are used.
    hero->Reset();
    EXPECT_EQ(hero->EquipmentSlots, slots);
    EXPECT_EQ(hero->AbilityIds, (std::vector<int32_t>{7}));
    EXPECT_EQ(hero->PrototypeName, "p");
    EXPECT_FALSE(hero->Prototype);
    EXPECT_EQ(hero->Owner, nullptr);
    EXPECT_FALSE(hero->IsHero);
    EXPECT_EQ(hero->Health, 0.0);
    EXPECT_EQ(hero->Name, Character::kDefaultName);

    CharacterRef original = Make("p");
    original->PlacementIndex = 1;
    original->Found.Counts.Set("ring", 3);
    Character copy;
    // The slot list is copied as pointers, so both characters look at the same slots from here on.
    // Equipping the copy equips the record, as the stack set through the copy shows.
    copy.CopyFrom(*original);
    EXPECT_EQ(copy.PlacementIndex, 1) << "the spawned hero keeps the record's placement";
    EXPECT_EQ(copy.GetFoundCount("ring"), 3) << "the spawned hero keeps the record's found counts";
    auto stack = std::make_shared<ItemStack>();
    copy.EquipmentSlots[0]->Stack = stack;
    EXPECT_EQ(original->EquipmentSlots[0]->Stack, stack);
    EXPECT_EQ(copy.Prototype, original->Prototype);
}

TEST_F(CharacterTest, HealthFractionIsCappedAtOne)
{
    Prototype("p", CharacterKind::Fighter, {{"MaxHealth", 100}});
    CharacterRef enemy = Enemy("p");
    // 500 of 100 would be 5 and is held at 1. The health itself is not corrected, so a bar can
    // trust the fraction but not the raw value.
    enemy->Health = 500;
    EXPECT_EQ(enemy->get_HealthFraction(), 1.0f);
    enemy->Health = 25;
    EXPECT_EQ(enemy->get_HealthFraction(), 0.25f);
}

// An attack state fitted to the character's attack interval: 1 over its attack rate with its buffs.
TEST_F(CharacterTest, AnAttackStateFittedToTheCharactersAttackIntervalFollowsItsRate)
{
    Prototype("plain", CharacterKind::Fighter, {{"AttackRate", 1.25}, {"MaxHealth", 100}});
    EnterFloor();
    CharacterRef hero = Hero("plain");
    OrvanEngine::Ref<AnimatorSpeedFitter> fitter = OrvanEngine::ScriptableObject::CreateInstance<AnimatorSpeedFitter>();
    // Kind 1 takes the attack interval as the duration to fit. At a rate of 1.25 this is 1 / 1.25
    // = 0.8 s, and the clip of 0.6 s plays at 0.6 / 0.8 = 0.75 of its speed to fill it.
    fitter->timingKind = 1;
    // A clip of 0.6 s in the interval of 0.8 s.
    EXPECT_NEAR(fitter->SpeedFor(0.6f, hero.get(), "Hero 0"), 0.75f, 1e-5f);
    // An enemy's own rate bonus counts.
    CharacterRef enemy = Enemy("plain");
    // The bonus raises the rate to 1.25 x (1 + 1.25) = 2.8125, below the upper limit of 6. The
    // speed is clip length times rate, here about 1.69.
    enemy->OwnModifiers.Add(kRateBonus, 1.25f);
    ASSERT_GT(enemy->GetAttackRate(true), 2.0f);
    EXPECT_NEAR(fitter->SpeedFor(0.6f, enemy.get(), "Enemy 0"), 0.6f * enemy->GetAttackRate(true), 1e-5f);
    // A rate brought to 0 would never end the state: it plays at its own length, told once.
    enemy->OwnModifiers.Add(kRateBonus, -5.0f);
    // Both calls run under one capture. The second returns the same speed of 1 without another
    // message, so a state entered again and again doesn't flood the log.
    ScriptLogCapture log;
    EXPECT_EQ(fitter->SpeedFor(0.6f, enemy.get(), "Enemy 0"), 1.0f);
    EXPECT_EQ(fitter->SpeedFor(0.6f, enemy.get(), "Enemy 0"), 1.0f);
    EXPECT_EQ(MessagesWith(log, "Animator speed fitter: kind 1 gives no duration on Enemy 0").size(), 1u);
    // The fitter was created by hand and belongs to no game object, so it is destroyed here.
    OrvanEngine::Object::DestroyImmediate(fitter);
}

// The stat formula: base from the prototype and the role, then the modifiers.
TEST_F(CharacterTest, StatsOnATableOfCases)
{
    Prototype("plain", CharacterKind::Fighter, {{"AttackRange", 0}, {"CritChance", 0.1}, {"AttackRate", 5}, {"MaxHealth", 100}, {"Attack", 10}, {"SkillPower", 40}});
    // The swarm prototype carries the tag and, as its first asset name, the tuned crowd name. The
    // crowd cases below are the ones that use it.
    Prototype("swarm", CharacterKind::Fighter, {{"Attack", 10}})->SecondTag = CharacterTag::Swarm;
    prototypes->Get("swarm")->AssetNames[0] = CharacterSeams::Tuning().CrowdName;
    Prototype("follower", CharacterKind::Follower, {{"CritChance", 0.4}});
    EnterFloor();

    // A base-0 stat that is not additive gives the bonus sum: range 0 + 2 is 2.
    CharacterRef enemy = Enemy("plain");
    // A factor alone could not lift this stat, since 0 x (1 + 2) is still 0. That is why a base of
    // 0 takes the bonus sum itself.
    enemy->OwnModifiers.Add(kRangeBonus, 2.0f);
    EXPECT_EQ(enemy->GetAttackRange(false), 2.0f);

    // Crit chance adds: 0.1 + 0.05, capped at 0.5; always 0 for a kind-1 companion.
    enemy->OwnModifiers.Add(kCritBonus, 0.05f);
    EXPECT_NEAR(enemy->GetCritChance(false), 0.15f, 1e-6f);
    // The entries add up to 0.1 + 0.05 + 0.5 = 0.65, which is held at 0.5.
    enemy->OwnModifiers.Add(kCritBonus, 0.5f);
    EXPECT_EQ(enemy->GetCritChance(false), 0.5f);
    CharacterRef hero = Hero("plain");
    CharacterRef follower = Make("follower");
    follower->IsCompanion = true;
    follower->Owner = TestPlayer();
    // The prototype's own 0.4 is ignored here, so the zero comes from the role and not from
    // missing data.
    EXPECT_EQ(follower->GetCritChance(false), 0.0f);

    // Attack rate stays within 0 and 6.
    CharacterRef fast = Enemy("plain");
    // 5 x (1 + 1) = 10 is held at 6.
    fast->OwnModifiers.Add(kRateBonus, 1.0f);
    EXPECT_EQ(fast->GetAttackRate(false), 6.0f);
    CharacterRef slow = Enemy("plain");
    // 5 x (1 - 3) = -10 is held at 0. The cooldown then can't be 1 over the rate; it comes back as
    // a huge number, so the next attack never falls due.
    slow->OwnModifiers.Add(kRateBonus, -3.0f);
    EXPECT_EQ(slow->GetAttackRate(false), 0.0f);
    EXPECT_GT(slow->StartAttackCooldown(), 1e38f);

    // Floor modifier 19 doubles a non-hero's prototype-plus-curve health, not a hero's.
    curve->health = 50;
    EXPECT_EQ(Enemy("plain")->GetMaxHealth(false), 150.0);
    // The doubling covers the curve's part as well: (100 + 50) x 2 = 300, where doubling the
    // prototype alone would give 250. The hero stays at 100 because neither the curve nor the
    // floor modifier applies to it.
    floors->modifiers.insert(19);
    EXPECT_EQ(Enemy("plain")->GetMaxHealth(false), 300.0);
    EXPECT_EQ(hero->GetMaxHealth(false), 100.0);

    // The crowd factor once per active character beyond the first: three times for four.
    CharacterSeams::Tuning().CrowdFactor = 2.0f;
    // The factor is applied as a power: 10 x 2 x 2 x 2 = 80 for four characters. With one
    // character the power is 0 and the attack stays at 10.
    floors->activeCharacters = 4;
    EXPECT_EQ(Enemy("swarm")->ComputeStat(false), 80.0);
    floors->activeCharacters = 1;
    EXPECT_EQ(Enemy("swarm")->ComputeStat(false), 10.0);

    // A kind-1 companion attacks with the hero's skill power times its factor, then only modifier 14.
    CharacterSeams::Tuning().CompanionAttackFactor = 0.5f;
    // The hero made above is still the active one, so its skill power of 40 is the base: 40 x 0.5
    // x (1 + 0.5) = 30. A companion reads its granted set, which is why the modifier goes there.
    follower->GrantedModifiers.Add(14, 0.5f);
    EXPECT_EQ(follower->ComputeStat(false), 40.0 * 0.5 * 1.5);

    // Growth through ApplyModifier never falls below 1.
    CharacterRef weak = Enemy("plain");
    // A bonus of -5 makes the factor 1 - 5 = -4. The next check shows that the unmodified growth
    // is above 10, so the result of 1 is the lower limit at work and not a small growth value.
    weak->OwnModifiers.Add(61, -5.0f);
    EXPECT_GT(CharacterSeams::Balance()->GetGrowthValue(0, 30, 0), 10.0);
    EXPECT_EQ(weak->ApplyModifier(0, 30, 0), 1.0);
}

// An enemy's or a companion's stat reads its one modifier set: the multiplier
// ids, the enemy-only ids, the counted ids 129 and 161 and the stat's own
// bonus each reach the stat they belong to and no other.
TEST_F(CharacterTest, OneSetStatsReadEachModifierTheFormulaNamesForTheirSide)
{
    Prototype("plain", CharacterKind::Fighter, {{"MaxHealth", 100}});
    constexpr int32_t kHealthBonus = 210;
    ModifierDefinitions::Set(kHealthBonus, ModifierDefinition{.TargetStat = 1});
    // Bare definitions are enough. These ids are read by number in the formula and need no target
    // stat, but without an entry the stat query would throw.
    for (int32_t id : {21, 122, 123, 124, 129, 136, 139, 150, 151, 152, 153, 155, 161})
        ModifierDefinitions::Set(id, ModifierDefinition{});
    // Like the modifier values below, these are sums of powers of two. They are exact in float and
    // double, so the results can be compared without a wider tolerance.
    CharacterSeams::Tuning().BonusAttack = 0.5f;
    CharacterSeams::Tuning().BonusHealth = 0.25f;
    CharacterSeams::Tuning().EffectHealthBonus = 0.5f;
    CharacterSeams::Tuning().EffectAttackRateBonus = 0.25f;
    struct Case
    {
        const char* what;
        StatKind stat;
        std::vector<std::pair<int32_t, float>> modifiers;
        // When set, the buff service reports effect 161 for the character, independently of its
        // modifiers. The two sources together must still count once.
        bool buff161;
        double enemy, companion; // base 100 for the first three stats, else 2
    };
    // The multiplier comes first and the bonuses are then summed on its result. In the first case
    // 100 x 1.5 = 150; an enemy adds 0.25 + 0.125 of it and reaches 206.25, while a companion
    // skips the enemy-only 0.25 and reaches 168.75. Entries of value 0 for 129 and 161 show that
    // these ids work by being present. For 136 the value is scaled by the missing health: 0.5 x
    // 0.5 = 0.25.
    const Case cases[] = {
        {"health: multiplier 123, enemy-only 152, its own bonus", StatKind::MaxHealth, {{123, 0.5f}, {152, 0.25f}, {kHealthBonus, 0.125f}}, false, 150 + 150 * 0.375, 150 + 150 * 0.125},
        {"attack: multiplier 122, enemy-only 155, then 151", StatKind::Attack, {{122, 1.0f}, {155, 0.5f}, {151, 0.25f}}, false, 200 + 200 * 0.75, 200 + 200 * 0.25},
        {"skill power: multiplier 124, 139, enemy-only 155 and 150", StatKind::SkillPower, {{124, 0.5f}, {139, 0.5f}, {155, 0.25f}, {150, 0.25f}}, false, 150 + 150 * 1.0, 150 + 150 * 0.5},
        {"another stat's bonus and multiplier reach no other stat", StatKind::Attack, {{123, 1.0f}, {kHealthBonus, 1.0f}, {152, 1.0f}}, false, 100, 100},
        {"one 129 adds the attack bonus", StatKind::Attack, {{129, 0.0f}}, false, 150, 150},
        {"one 129 adds the health bonus", StatKind::MaxHealth, {{129, 0.0f}}, false, 125, 125},
        {"129 adds nothing to skill power", StatKind::SkillPower, {{129, 0.0f}}, false, 100, 100},
        {"an own 161 adds the health effect bonus once", StatKind::MaxHealth, {{161, 0.0f}, {161, 0.0f}}, true, 150, 150},
        {"the buffs' 161 alone adds it too", StatKind::MaxHealth, {}, true, 150, 150},
        {"161 adds nothing to attack", StatKind::Attack, {{161, 0.0f}}, true, 100, 100},
        {"move speed: enemy-only 153, then 21", StatKind::MoveSpeed, {{153, 0.5f}, {21, 0.25f}}, false, 2 + 2 * 0.75, 2 + 2 * 0.25},
        {"attack rate: 136 by the missing health half, enemy-only 153", StatKind::AttackRate, {{136, 0.5f}, {153, 0.25f}}, false, 2 + 2 * 0.5, 2 + 2 * 0.25},
        {"attack rate: 161 adds its bonus", StatKind::AttackRate, {{161, 0.0f}}, false, 2 + 2 * 0.25, 2 + 2 * 0.25},
        {"153 and 21 reach no other float stat", StatKind::AttackRange, {{153, 1.0f}, {21, 1.0f}, {136, 1.0f}}, false, 2, 2},
    };
    for (const Case& c : cases)
        for (const bool enemy : {true, false})
        {
            buffs->effects.clear(); // a new character may take a freed one's address
            CharacterRef ch = Make("plain");
            (enemy ? ch->IsEnemy : ch->IsCompanion) = true;
            // Half of the maximum of 100, so half the health is missing for the cases with
            // modifier 136.
            ch->Health = 50;
            // An enemy is given the entries in its own set and a companion in its granted set. An
            // entry in the wrong set would not be read and the case would show the bare base.
            for (const auto& [id, value] : c.modifiers)
                (enemy ? ch->OwnModifiers : ch->GrantedModifiers).Add(id, value);
            if (c.buff161)
                buffs->effects.insert({ch.get(), 161});
            // The first three stats are computed in double by Apply and the others in float by
            // ApplyFloat. The bases of 100 and 2 match the expected values in the table.
            const bool wide = c.stat == StatKind::MaxHealth || c.stat == StatKind::Attack || c.stat == StatKind::SkillPower;
            const double got = wide ? CharacterStatFormula::Apply(*ch, c.stat, true, true, 100.0)
                                    : static_cast<double>(CharacterStatFormula::ApplyFloat(*ch, c.stat, true, true, 2.0f));
            EXPECT_DOUBLE_EQ(got, enemy ? c.enemy : c.companion) << c.what << (enemy ? " (enemy)" : " (companion)");
        }
    // An entry without a definition is the null-reference error, as for any stat query.
    CharacterRef unknown = Enemy("plain");
    // The undefined entry is on the enemy's set, so even a query for an unrelated stat runs into
    // it.
    unknown->OwnModifiers.Add(999, 1.0f);
    EXPECT_THROW(CharacterStatFormula::Apply(*unknown, StatKind::Attack, false, true, 1.0), OrvanEngine::NullReferenceException);
}

// Which modifiers a query reads follows the character's role: an enemy its own
// set, a hero its owner and its equipped stacks, a hero without owner its
// fallback set for some queries and only its stacks for the others.
TEST_F(CharacterTest, ModifierQueriesReadTheSourcesOfTheRole)
{
    Prototype("p", CharacterKind::Fighter);
    constexpr int32_t kPlain = 310, kCategory0 = 311, kCategory5 = 312;
    ModifierDefinitions::Set(kPlain, ModifierDefinition{.TargetCategory = -1});
    ModifierDefinitions::Set(kCategory0, ModifierDefinition{.TargetCategory = 0});
    ModifierDefinitions::Set(kCategory5, ModifierDefinition{.TargetCategory = 5});
    // The stack carries more than the characters' own sets, with different values, so each result
    // names its source: a sum of 4 or a count of 2 can come from this stack alone.
    ItemStackRef gear = Stack("sword", ItemType::Weapon, 1);
    gear->RolledModifiers.Add(kPlain, 2.0f);
    gear->RolledModifiers.Add(kPlain, 2.0f);
    gear->RolledModifiers.Add(kCategory0, 1.0f);
    gear->RolledModifiers.Add(kCategory5, 0.5f);

    // An enemy with an equipped stack: only its own set counts.
    CharacterRef enemy = Enemy("p");
    // The equipped stack is there to be ignored: reading it would turn 0.5 into 4.5 and the count
    // of 1 into 3.
    Equip(*enemy, EquipmentSlotKind::Weapon, gear);
    enemy->OwnModifiers.Add(kPlain, 0.5f);
    enemy->OwnModifiers.Add(kCategory0, 0.75f);
    EXPECT_EQ(enemy->GetModifier(kPlain), 0.5f);
    EXPECT_EQ(enemy->GetTotalBonus(kPlain), 1);
    EXPECT_EQ(enemy->GetCategoryDamageBonus(0), 0.75f) << "an enemy asks its set even for category 0";
    EXPECT_EQ(enemy->GetCategoryDamageBonus(5), 0.0f);

    // A hero without owner: the sum reads the fallback set, the count only the stacks.
    CharacterRef loose = Make("p");
    loose->IsHero = true;
    Equip(*loose, EquipmentSlotKind::Weapon, gear);
    // One entry of 0.25 in the fallback set against two entries in the stack. The sum of 0.25
    // shows that the stack was not read, and the count of 2 that the fallback set was not.
    loose->FallbackModifiers.Add(kPlain, 0.25f);
    EXPECT_EQ(loose->GetModifier(kPlain), 0.25f);
    EXPECT_EQ(loose->GetTotalBonus(kPlain), 2);

    // A hero with owner: its stacks add to the owner's part; category 0 is nothing.
    CharacterRef hero = Hero("p");
    Equip(*hero, EquipmentSlotKind::Weapon, gear);
    // 2 + 2 = 4 from the two entries of the stack, with nothing added by the owner.
    EXPECT_EQ(hero->GetModifier(kPlain), 4.0f);
    EXPECT_EQ(hero->GetTotalBonus(kPlain), 2);
    EXPECT_EQ(hero->GetCategoryDamageBonus(0), 0.0f) << "its items carry a category-0 modifier";
    EXPECT_EQ(hero->GetCategoryDamageBonus(5), 0.5f);
}

// The best stack over the slots, then the second collection: the first of equal
// counts stays and a tie is reported; an active run's lists stand in for the hero's own.
TEST_F(CharacterTest, TheBestStackKeepsTheFirstOfEqualCountsAndAnActiveRunsListsReplaceTheHerosOwn)
{
    Prototype("p", CharacterKind::Fighter);
    CharacterRef hero = Hero("p");
    ItemStackRef sword = Stack("sword", ItemType::Weapon, 3);
    ItemStackRef axe = Stack("axe", ItemType::Weapon, 3);
    ItemStackRef helm = Stack("helm", ItemType::Armour, 2);
    Equip(*hero, EquipmentSlotKind::Weapon, sword);
    // The axe has the sword's count but is found later, because the slots are searched before the
    // collection. The weaker helm stands first in the list, so position in the collection doesn't
    // decide.
    hero->Items.Stacks = {helm, axe};
    EXPECT_EQ(hero->GetBestStack(), sword);
    bool tie = false;
    EXPECT_EQ(hero->GetBestCountOfKind(ItemType::Weapon, tie), 3);
    EXPECT_TRUE(tie);
    // The tie flag is written by every call: it was true after the weapons and is false after the
    // single armour stack. A caller may reuse the variable without resetting it.
    EXPECT_EQ(hero->GetBestCountOfKind(ItemType::Armour, tie), 2);
    EXPECT_FALSE(tie);
    // Bonus levels count toward the total, 3 + 1 = 4, which also ends the tie.
    axe->BonusCount = 1;
    EXPECT_EQ(hero->GetBestStack(), axe) << "a strictly larger count replaces the best";
    EXPECT_EQ(hero->GetBestCountOfKind(ItemType::Weapon, tie), 4);
    EXPECT_FALSE(tie);
    // The cache holds the best stack's kind and its bonus count alone, 1 here, not the total of 4.
    hero->CacheBestStack();
    EXPECT_EQ(hero->BestItemKind, static_cast<int32_t>(ItemType::Weapon));
    EXPECT_EQ(hero->BestItemBonusLevel, 1);

    // A running boss-hunt run: its slots and collection, not the hero's.
    std::vector<EquipmentSlotRef> runSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon)};
    runSlots[0]->Stack = Stack("club", ItemType::Weapon, 1);
    runSlots[0]->Stack->RolledModifiers.Add(14, 0.5f);
    ItemCollection runItems;
    runItems.Stacks = {Stack("mace", ItemType::Weapon, 2)};
    // The facts now point at locals of this test, so both pointers are set back to null before the
    // test ends.
    owners->runEquipment = &runSlots;
    owners->runItems = &runItems;
    // The mace's 2 beats the club's 1. The hero's own sword with 3 and axe with 4 are larger, so
    // either would win if the hero's lists were still searched.
    EXPECT_EQ(hero->GetBestStack(), runItems.Stacks[0]);
    EXPECT_FALSE(hero->OwnsItemNamed("sword"));
    EXPECT_TRUE(hero->HasEquippedItemNamed("club"));
    EXPECT_TRUE(hero->HasSecondaryNamed("mace"));
    EXPECT_EQ(hero->GetEquippedInSlot(EquipmentSlotKind::Weapon), runSlots[0]->Stack);
    EXPECT_EQ(hero->GetModifier(14), 0.5f) << "the run's equipped stack carries the modifiers";
    owners->runEquipment = nullptr;
    owners->runItems = nullptr;
    // The run replaced the lists for the queries without touching them, so the hero's own items
    // are back as soon as the pointers are cleared.
    EXPECT_TRUE(hero->OwnsItemNamed("sword"));
}

// The lookups over slots and collection: the other stack of an id (slots first,
// never the given one), the first collection stack of a kind, the best count's
// lead, a flagged stack that is only in the collection, and the collection's marks.
TEST_F(CharacterTest, StackLookupsSkipTheGivenStackAndFlaggedStacksCountOnlyOutsideTheSlots)
{
    Prototype("p", CharacterKind::Fighter);
    CharacterRef hero = Hero("p");
    // Worn and spare share one id and differ in count, so the lookups must tell them apart by
    // pointer and not by id.
    ItemStackRef worn = Stack("ring", ItemType::Weapon, 2);
    ItemStackRef spare = Stack("ring", ItemType::Weapon, 5);
    ItemStackRef helm = Stack("helm", ItemType::Armour, 1);
    Equip(*hero, EquipmentSlotKind::Weapon, worn);
    hero->Items.Stacks = {helm, spare};

    // A null stack excludes nothing, so the first match of the search order is returned.
    EXPECT_EQ(hero->FindOtherStackNamed("ring", nullptr), worn) << "slots before the collection";
    EXPECT_EQ(hero->FindOtherStackNamed("ring", worn.get()), spare);
    EXPECT_EQ(hero->FindOtherStackNamed("ring", spare.get()), worn);
    EXPECT_EQ(hero->FindOtherStackNamed("helm", helm.get()), nullptr) << "the only stack of its id";
    EXPECT_EQ(hero->FindSecondaryOfKind(ItemType::Weapon), spare) << "the slots are not searched";
    EXPECT_EQ(hero->FindSecondaryOfKind(ItemType::Armour), helm);
    EXPECT_EQ(hero->FindSecondaryOfKind(ItemType::None), nullptr);

    struct AdvantageCase
    {
        ItemStackRef stack;
        int32_t advantage, best;
    };
    // The lead is the best count of the stack's own kind minus its own count: 5 - 2 = 3 for the
    // worn ring, and 0 for the best stack itself. The helm is measured against armour alone, where
    // it is the best.
    for (const AdvantageCase& c : {AdvantageCase{worn, 3, 5}, AdvantageCase{spare, 0, 5}, AdvantageCase{helm, 0, 1}})
    {
        // Preset to -1, a count no stack here has, so a call that failed to write it would be
        // noticed.
        int32_t best = -1;
        EXPECT_EQ(hero->GetCountAdvantage(*c.stack, best), c.advantage) << c.stack->ItemId << " " << c.stack->Count;
        EXPECT_EQ(best, c.best);
    }

    // Flag clear, equipped, foreign and flagged-in-the-collection.
    struct OnlyCase
    {
        ItemStackRef stack;
        bool flag, expected;
    };
    ItemStackRef foreign = Stack("ring", ItemType::Weapon, 1);
    // Each false case misses one condition: the flag is clear, the stack sits in a slot, or the
    // stack is in neither place. The spare appears twice with different flags, so the flag is
    // written just before each check.
    for (const OnlyCase& c : {OnlyCase{spare, false, false}, OnlyCase{worn, true, false}, OnlyCase{foreign, true, false}, OnlyCase{spare, true, true}})
    {
        c.stack->Equipped = c.flag;
        EXPECT_EQ(hero->IsSecondaryOnly(c.stack.get()), c.expected) << c.stack->Count << " flag " << c.flag;
    }
    EXPECT_THROW(hero->IsSecondaryOnly(nullptr), OrvanEngine::NullReferenceException);

    hero->Items.Marks.Set("ring", true);
    // A mark stored as false counts the same as no mark at all. Marks go by item id, so the worn
    // ring is marked although it is not in the collection itself.
    hero->Items.Marks.Set("helm", false);
    EXPECT_TRUE(hero->IsSecondaryMarked(*worn->get_Item()));
    EXPECT_FALSE(hero->IsSecondaryMarked(*helm->get_Item()));
    Game::Item unmarked;
    unmarked.Id = "axe";
    EXPECT_FALSE(hero->IsSecondaryMarked(unmarked));
}

// The record's item counts over the tuned level range, both ends included, and
// that sum scaled.
TEST_F(CharacterTest, TheRangeSumAddsTheCountsOfTheTunedLevelsInclusive)
{
    Prototype("p", CharacterKind::Fighter);
    CharacterRef hero = Hero("p");
    for (auto [level, count] : {std::pair{1, 100}, {2, 3}, {4, 5}, {5, 7}, {6, 1000}})
        hero->Stats.ItemsByLevel.Set(level, count);
    // Levels 2 to 5 hold 3 + 0 + 5 + 7 = 15. The neighbours at levels 1 and 6 hold 100 and 1000,
    // so an end taken in by mistake would stand out.
    CharacterSeams::Tuning().StatRangeFirst = 2;
    CharacterSeams::Tuning().StatRangeLast = 5;
    CharacterSeams::Tuning().RangeFactor = 0.5;
    EXPECT_EQ(hero->SumStatRange(), 15) << "levels 2 to 5; level 3 has no count";
    EXPECT_DOUBLE_EQ(hero->GetRangeValue(), 7.5);
    // The first level now lies above the last, 7 against 5. The sum is 0; the ends are not
    // swapped.
    CharacterSeams::Tuning().StatRangeFirst = 7;
    EXPECT_EQ(hero->SumStatRange(), 0) << "an empty range";
    CharacterSeams::Tuning().StatRangeFirst = 6;
    // With the largest int32 as its inclusive end, a counter that steps past the last level would
    // overflow and the loop would not stop. The walk must finish, and level 6 alone contributes.
    CharacterSeams::Tuning().StatRangeLast = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(hero->SumStatRange(), 1000) << "a range to the largest key ends";
    // 1000 plus the largest int32 does not fit, so the sum stays at that value and does not wrap
    // to a negative one.
    hero->Stats.ItemsByLevel.Set(7, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(hero->SumStatRange(), std::numeric_limits<int32_t>::max()) << "a sum past the int range is held at its end";
}

// The movement lock on a table of cases: forced, a companion that never moves by
// itself, the lock effects, active effects judged by their definition and, for an
// enemy or the active hero, by flag modifiers; the quiet effects only without any.
TEST_F(CharacterTest, TheMovementLockOnATableOfCases)
{
    Prototype("follower", CharacterKind::Follower);
    Prototype("fighter", CharacterKind::Fighter);
    // The first two are ability kinds and the third is a modifier id. The flag modifier names
    // kStill through its FlagKind, so it turns an effect that normally leaves movement free into a
    // locking one.
    constexpr int32_t kStill = 40, kLocking = 41, kFlag = 320;
    CharacterSeams::Abilities() = {AbilityDefinition{.Kind = kStill}, AbilityDefinition{.Kind = kLocking, .LocksMovement = true}};
    ModifierDefinitions::Set(kFlag, ModifierDefinition{.FlagKind = kStill});
    ItemStackRef flagged = Stack("charm", ItemType::Weapon, 1);
    flagged->RolledModifiers.Add(kFlag, 1.0f);
    enum Role { EnemyRole, ActiveHero, OtherHero, Companion };
    struct Case
    {
        const char* what;
        const char* prototype;
        Role role;
        bool forced = false;
        std::vector<int32_t> effects{};   // active effects, by ability kind
        std::vector<int32_t> buffs{};     // effects the buff service reports
        // Gives the character the flag modifier through the source of its role: the own set for an
        // enemy, an equipped charm for a hero.
        bool flagModifier = false;
        bool locked = false;
    };
    // The cases come in pairs that differ in one condition, for instance the same flag modifier on
    // the active hero and on another one. The last case has both quiet effects and an active
    // effect: the active one does not lock, and it also keeps the quiet ones from being
    // considered.
    const Case cases[] = {
        {"a free enemy", "fighter", EnemyRole},
        {"a forced lock", "follower", Companion, true, {}, {}, false, true},
        {"a companion of kind 2 never moves by itself", "fighter", Companion, false, {}, {}, false, true},
        {"a companion of kind 1 moves", "follower", Companion},
        {"lock effect 113", "follower", Companion, false, {}, {113}, false, true},
        {"an active effect that locks", "fighter", EnemyRole, false, {kLocking}, {}, false, true},
        {"an active effect that does not lock", "fighter", EnemyRole, false, {kStill}},
        {"an enemy's flag modifier for its effect", "fighter", EnemyRole, false, {kStill}, {}, true, true},
        {"the active hero's flag modifier", "fighter", ActiveHero, false, {kStill}, {}, true, true},
        {"another hero's flag modifier is not looked at", "fighter", OtherHero, false, {kStill}, {}, true, false},
        {"a quiet effect without active effects", "fighter", EnemyRole, false, {}, {69}, false, true},
        {"quiet effect 118 without active effects", "fighter", OtherHero, false, {}, {118}, false, true},
        {"no quiet effect with an active effect", "fighter", EnemyRole, false, {kStill}, {69, 118}, false, false},
    };
    for (const Case& c : cases)
    {
        // The fakes live through the whole loop, while each character is released after its case.
        // Old entries could match a new character at a reused address, and the active pointer
        // would refer to a character that is gone.
        buffs->effects.clear();
        owners->active = nullptr;
        // Both hero roles go through Hero, since they need an owner. Only ActiveHero is entered as
        // the owner's active character.
        CharacterRef ch = c.role == ActiveHero || c.role == OtherHero ? Hero(c.prototype, c.role == ActiveHero) : Make(c.prototype);
        ch->IsEnemy = c.role == EnemyRole;
        ch->IsCompanion = c.role == Companion;
        ch->Lock.ForcedLock = c.forced;
        for (int32_t kind : c.effects)
            ch->ActiveEffects.Set(kind, 1.0f);
        for (int32_t id : c.buffs)
            buffs->effects.insert({ch.get(), id});
        if (c.flagModifier)
        {
            // The effect that the flag refers to was set above. Without that effect the modifier
            // would have nothing to lock.
            if (ch->IsEnemy)
                ch->OwnModifiers.Add(kFlag, 1.0f);
            else
                Equip(*ch, EquipmentSlotKind::Charm, flagged);
        }
        EXPECT_EQ(ch->IsMovementLocked(), c.locked) << c.what;
    }
}

TEST_F(CharacterTest, TheActiveHerosCooldownIsAtLeastTwoAndAnEnemysIsNotBounded)
{
    Prototype("p", CharacterKind::Fighter);
    CharacterSeams::Abilities() = {AbilityDefinition{.Kind = 5, .StandardCooldown = 4.0f, .EnemyCooldown = 4.0f}};
    // 4 s x (1 - 0.9) = 0.4 s for everyone. The lower limit of 2 s lifts it for the active hero
    // alone; the other hero keeps 0.4 s although it has the same owner.
    buffs->cooldownBonus = -0.9f;
    CharacterRef hero = Hero("p");
    CharacterRef other = Hero("p", false);
    owners->active = hero.get();
    EXPECT_EQ(hero->GetAbilityCooldown(5), 2.0f);
    EXPECT_NEAR(other->GetAbilityCooldown(5), 0.4f, 1e-6f);
    EXPECT_NEAR(Enemy("p")->GetAbilityCooldown(5), 0.4f, 1e-6f);
}

TEST_F(CharacterTest, SkillPowerBonusAddsHalfALevelPerAbilityLevelAboveOne)
{
    Prototype("p", CharacterKind::Fighter);
    CharacterRef hero = Hero("p");
    hero->AbilityIds = {1, 2, 3, 4};
    // Half a point for each level above the first: (1 - 1) x 0.5, (3 - 1) x 0.5 and (4 - 1) x 0.5
    // add up to 2.5. The fourth ability id has no entry here and contributes nothing.
    hero->Abilities = {std::make_shared<AbilityEntry>(AbilityEntry{1, 1}), std::make_shared<AbilityEntry>(AbilityEntry{2, 3}),
                       std::make_shared<AbilityEntry>(AbilityEntry{3, 4})};
    EXPECT_FLOAT_EQ(hero->GetStatBonus(StatKind::SkillPower), 0.0f + 1.0f + 1.5f);
    // Without an owner the fallback set answers, and abilities add nothing.
    hero->Owner = nullptr;
    EXPECT_EQ(hero->GetStatBonus(StatKind::SkillPower), 0.0f);
}

TEST_F(CharacterTest, GainScalesByTheModifiersAndTheBalanceFactor)
{
    Prototype("p", CharacterKind::Fighter);
    CharacterRef c = Enemy("p");
    CharacterStatFormula::Gain plain = CharacterStatFormula::ComputeGain(*c, 0, false, 10);
    EXPECT_EQ(plain.total, 10.0);
    EXPECT_EQ(plain.bonus, 0.0);
    // Modifier 125 is applied first, 10 x 1.5 = 15, and 159 on top of that, 15 x 1.2 = 18. The
    // bonus is the second part alone, 18 - 15 = 3, and is already contained in the total, so
    // adding the two would count it twice.
    c->OwnModifiers.Add(125, 0.5f);
    c->OwnModifiers.Add(159, 0.2f);
    CharacterStatFormula::Gain g = CharacterStatFormula::ComputeGain(*c, 0, false, 10);
    EXPECT_NEAR(g.total / (1.0 + 0.2), 15.0, 1e-5);
    EXPECT_NEAR(g.bonus, 3.0, 1e-5);
    EXPECT_NEAR(g.total, 18.0, 1e-5);
    EXPECT_EQ(g.factor, 1.0);
}

TEST_F(CharacterTest, ModifierEffectsReachTheBuffServiceOncePerEntryScaledBySkillPower)
{
    Prototype("p", CharacterKind::Fighter, {{"Attack", 10}});
    ModifierDefinitions::Set(60, ModifierDefinition{.Duration = 2.0f});
    CharacterRef source = Enemy("p");
    CharacterRef target = Enemy("p");
    // Without an entry of the id on the source, the service must not be called at all, not even
    // with an amount of 0.
    CharacterStatFormula::ApplyModifierEffects(*source, *target, 60);
    EXPECT_TRUE(buffs->applied.empty());
    source->OwnModifiers.Add(60, 0.5f);
    // The two entries are not merged into one effect of 0.75. Each is applied on its own with the
    // source's 10 as the base: 10 x 0.5 = 5 and 10 x 0.25 = 2.5, in the order they were added.
    source->OwnModifiers.Add(60, 0.25f);
    CharacterStatFormula::ApplyModifierEffects(*source, *target, 60);
    EXPECT_EQ(buffs->applied, (std::vector<std::pair<int32_t, double>>{{60, 5.0}, {60, 2.5}}));
}

TEST_F(CharacterTest, DisplayLinesEndWithTheComparisonAndStrikesCarryTheAttack)
{
    Prototype("p", CharacterKind::Fighter, {{"Attack", 12}, {"AttackRate", 1.256}, {"CritChance", 0.1}, {"CritMultiplier", 1.5}});
    Prototype("blank", CharacterKind::Fighter);
    // The player is the token address, so the shared pointer gets a deleter that does nothing.
    model->player = std::shared_ptr<Player>(TestPlayer(), [](Player*) {});
    // The active hero's splash asks the floor.
    EnterFloor();
    CharacterRef hero = Hero("p");
    // Rates are rounded to two decimals, 1.256 to "1.26", while chances and multipliers are shown
    // as whole percents, 0.1 as "10%" and 1.5 as "150%". The last line is the comparison, a
    // placeholder as long as no character is selected.
    std::vector<std::string> lines = hero->GetStatLines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "12");
    EXPECT_EQ(lines[3], "1.26");
    EXPECT_EQ(lines[5], "10%");
    EXPECT_EQ(lines[6], "150%");
    EXPECT_EQ(lines[7], Character::kNoComparison);
    CharacterRef other = Hero("p", false);
    // The selected hero has the same attack, so the last line now shows "12" in place of the
    // placeholder.
    owners->selected = other.get();
    EXPECT_EQ(hero->GetStatLines()[7], "12");
    EXPECT_EQ(Character::AttackLabels().size(), 7u);
    EXPECT_EQ(Character::HealthLabels().size(), 4u);
    EXPECT_EQ(Character::PowerLabels().size(), 8u);
    EXPECT_THROW(hero->GetPowerLines(), OrvanEngine::NullReferenceException) << "no state service";

    CharacterRef idle = Enemy("blank");
    // The strike takes its anchor from the mover's transform, so the character gets a body first.
    idle->Mover = OrvanEngine::New<OrvanEngine::GameObject>("idle")->AddComponent<CharacterMover>();
    // The blank prototype gives an attack of 0, and the strike is still formed in full. Its
    // current value starts out equal to the first one.
    const AttackStrike strike(*idle);
    EXPECT_EQ(strike.Amount, 0.0);
    EXPECT_EQ(strike.Kind, StrikeRecord::kAttackKind);
    EXPECT_EQ(strike.CurrentValue, strike.FirstValue);
    EXPECT_EQ(strike.Anchor, idle->Mover->get_transform());
    OrvanEngine::Object::DestroyImmediate(idle->Mover->get_gameObject());
}

TEST_F(CharacterTest, PooledCharactersAreNumberedFromZeroAndKeepTheirMoverWhenRecycled)
{
    // The number is shared by all factories. It is set to 0 here so that the names below don't
    // depend on how many characters were made before.
    CharacterPoolFactory::RunningNumber() = 0;
    {
        // The pool starts with two characters and grows by one when it runs out, so the third Get
        // must create one more, numbered 2.
        CharacterPool pool(std::make_shared<CharacterPoolFactory>(nullptr, 8), 2, PoolGrowth::AddOne, true);
        CharacterRef first = pool.Get();
        CharacterRef second = pool.Get();
        CharacterRef third = pool.Get();
        EXPECT_EQ(ToUTF8(third->Mover->get_gameObject()->get_name()), "Character 2");
        // The link runs both ways: the character holds its mover and the mover knows its
        // character. The body is handed out inactive, so whoever takes a character from the pool
        // has to switch it on.
        EXPECT_EQ(third->Mover->get_Character(), third.get());
        EXPECT_FALSE(third->Mover->get_gameObject()->get_activeSelf());
        EXPECT_EQ(third->Mover->get_gameObject()->get_layer(), 8);
        // Kept before the release, so that the check afterwards can tell that the same body is
        // still attached and was not replaced.
        const OrvanEngine::Ref<CharacterMover> mover = first->Mover;
        first->Mover->get_gameObject()->SetActive(true);
        pool.Release(first);
        EXPECT_EQ(first->Mover, mover);
        EXPECT_FALSE(mover->get_gameObject()->get_activeSelf());
        // A second pool with a factory of its own goes on at 3, so names stay distinct across
        // pools.
        CharacterPool another(std::make_shared<CharacterPoolFactory>(nullptr, 8), 1, PoolGrowth::AddOne, true);
        EXPECT_EQ(ToUTF8(another.Get()->Mover->get_gameObject()->get_name()), "Character 3");
        // The characters still handed out go back first, and the pools are emptied after that.
        pool.ReleaseAll();
        another.ReleaseAll();
        pool.Clear();
        another.Clear();
    }
}

// What the stat descriptions read of a character: its skill power with buffs,
// its modifier of the stat's number applied to the base, no record summary, and
// the tuning's named prototype's lifetime after modifier 54. A hero's cleave
// description then shows the skill power times the factor, modified.
TEST_F(CharacterTest, ACharactersStatFactsFillTheStatDescriptionsOfItsAbilities)
{
    // Modifiers 1 and 54 are put on the enemy below, and every stat query walks its whole set, so
    // both need a definition.
    ModifierDefinitions::Set(1, ModifierDefinition{.KeyE = 99});
    ModifierDefinitions::Set(54, ModifierDefinition{.KeyE = 99});
    Prototype("plain", CharacterKind::Fighter, {{"Attack", 10}});
    Prototype("caster", CharacterKind::Hero, {{"SkillPower", 40}});
    // The prototype is registered under the name the tuning gives, since the factor is looked up
    // by that name. Its duration of 8 is the base that modifier 54 raises.
    Prototype(CharacterSeams::Tuning().NamedPrototype, CharacterKind::Follower)->Duration = 8;
    CharacterRef enemy = Enemy("plain");
    enemy->OwnModifiers.Add(1, 0.25f);
    enemy->OwnModifiers.Add(54, 0.5f);
    // Refers to the character and asks the services at each query. The last check relies on this:
    // the same object gives another answer once the registry has changed.
    CharacterStatFacts facts(*enemy);
    EXPECT_DOUBLE_EQ(facts.GetEquipmentStatTotal(), 10.0) << "anyone but a hero: its attack";
    // Modifier 1 is 0.25, so 20 x (1 + 0.25) = 25. The first argument picks the modifier id, and
    // for 2 the enemy has no entry, so the base comes back unchanged.
    EXPECT_DOUBLE_EQ(facts.GetModifiedStat(1, 20.0), 25.0) << "modifier 1 on the base";
    EXPECT_DOUBLE_EQ(facts.GetModifiedStat(2, 20.0), 20.0) << "no modifier 2";
    // Both start at 1 so that a sum of 0 shows they were written and not left as they were.
    double first = 1, second = 1;
    EXPECT_EQ(facts.GetSummary(first, second), 0);
    EXPECT_EQ(first + second, 0.0);
    EXPECT_FLOAT_EQ(facts.GetPrototypeFactor(), 12.0f) << "8 s and half again";

    // Round values that keep the sources apart in the text: the first description kind doubles the
    // stat, the second takes it once and fills {W} with the whole number 4.
    StatTuning tuning;
    tuning.Kind1Factor = 2.0f;
    tuning.CombatFactor = 1.0f;
    tuning.CombatWhole = 4;
    const std::string hl = std::string("<color=#") + UiConstants::HighlightColorCode + ">";
    // 10 x 2 = 20, modified to 25: the increase is shown in the value, not beside it.
    EXPECT_EQ(MenuHelper::FormatStatDescription("A blow: {S} damage", facts, 1, 0, false, true, tuning), "A blow: " + hl + "25</color> damage");
    // The stat is 10 x 1 = 10 and no modifier 2 raises it, yet it is still wrapped in the
    // highlight tag, as is the hit count. The colour therefore doesn't mean that a value was
    // increased.
    EXPECT_EQ(MenuHelper::FormatStatDescription("{S} in {W} hits", facts, 2, 0, false, true, tuning), hl + "10</color> in " + hl + "4</color> hits");
    CharacterRef hero = Hero("caster");
    CharacterStatFacts heroFacts(*hero);
    EXPECT_DOUBLE_EQ(heroFacts.GetEquipmentStatTotal(), 40.0) << "a hero: its prototype's skill power";
    // 40 x 2 = 80. The sixth argument is false here, where the calls above pass true, and the text
    // comes without colour tags.
    EXPECT_EQ(MenuHelper::FormatStatDescription("{S}", heroFacts, 1, 0, false, false, tuning), "80");
    // Without the named prototype there is no factor.
    prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    // The fixture's pointer alone is not enough; the service has to be replaced too, because the
    // lookup goes through the registry. The name is then not found and the factor is 0, not the
    // unmodified 8.
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    EXPECT_EQ(facts.GetPrototypeFactor(), 0.0f);
}
} // namespace
} // namespace Game::test

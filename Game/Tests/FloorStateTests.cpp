// The floor state: its flags, name and reward factor, when the floor may
// advance; and the value a floor's roll gives an item.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorRollContext.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// A floor definition whose kind can be changed by the case: 0 counts as a standard floor, 2 does
// not. It reports content but no entries, and that difference lets the reward case tell which of
// the two a floor with a run goes by.
class StandardFloor final : public IFloorDefinition
{
public:
    int32_t kind = 0;
    int32_t get_FloorKind() const override { return kind; }
    bool HasEntries() const override { return false; }
    bool get_HasContent() const override { return true; }
    const std::vector<std::string>& get_SceneNames() const override { return names; }
    int32_t get_EnvironmentKind() const override { return 0; }
    std::vector<std::string> names{"Crypt"};
};

// Answers what FloorState asks through IFloorStateFacts::Current(). There is no active character,
// and the default reward factor of 1.25 differs from the 1 of the run below, so a result shows
// which source it came from.
class FloorFactsStandIn final : public IFloorStateFacts
{
public:
    bool playerSays = false;
    Character* GetActiveCharacter(Player&) override { return nullptr; }
    bool IsReady(const Character&) override { return false; }
    bool CanAdvance(Player&, const FloorState&) override { return playerSays; }
    double get_DefaultRewardFactor() override { return 1.25; }
    bool get_ContentSwitch() override { return true; }
};

class RunWithoutModifier final : public IFloorModeRun
{
public:
    double GetRewardFactor() const override { return 1; }
};

// The field holds a plain pointer to its floor, so a floor that goes away has to clear it, but
// only when the pointer still names that floor. Here other shares the field without being its
// floorState: its end changes nothing, while the end of floor sets the pointer to null.
TEST(FloorState, ABattlefieldOutlivingItsFloorNoLongerPointsBackAtIt)
{
    auto field = std::make_shared<Battlefield>();
    auto floor = std::make_shared<FloorState>();
    floor->battlefield = field;
    field->floorState = floor.get();
    // A floor that took the field over later leaves the field's own back pointer alone.
    auto other = std::make_shared<FloorState>();
    other->battlefield = field;
    other.reset();
    EXPECT_EQ(field->floorState, floor.get());
    // The case still holds its own reference to the field, so the field outlives both floors and
    // can be read afterwards.
    floor.reset();
    EXPECT_EQ(field->floorState, nullptr);
}

TEST(FloorState, ANewStateHasEveryFlagFalseUntilSetAndClearingKeepsTheKeys)
{
    FloorState floor;
    EXPECT_FALSE(floor.get_HasName());
    // A new state already has one entry for each FloorFlag value. HasFlag relies on these keys, so
    // clearing must set the values to false and not empty the table.
    ASSERT_EQ(floor.flags.Count(), static_cast<int32_t>(EnumValues<FloorFlag>().size()));
    for (FloorFlag f : EnumValues<FloorFlag>())
        EXPECT_FALSE(floor.HasFlag(f));
    floor.SetFlags({FloorFlag::BossSpawned, FloorFlag::ResultShown});
    EXPECT_TRUE(floor.HasFlag(FloorFlag::BossSpawned));
    EXPECT_TRUE(floor.HasFlag(FloorFlag::ResultShown));
    EXPECT_FALSE(floor.HasFlag(FloorFlag::BossDefeated));
    floor.ClearFlags();
    for (FloorFlag f : EnumValues<FloorFlag>())
        EXPECT_FALSE(floor.HasFlag(f));
    EXPECT_EQ(floor.flags.Count(), static_cast<int32_t>(EnumValues<FloorFlag>().size()));
    // A value outside the enumeration has no key. It raises the missing key error and is not
    // reported as an unset flag.
    EXPECT_THROW(floor.HasFlag(static_cast<FloorFlag>(99)), OrvanEngine::KeyNotFoundException);
}

// Publishes what CanAdvance and GetRewardFactor look up outside the floor itself: the facts, the
// app bootstrap and a game model. The model is left without a player, which the last check of the
// advance case depends on.
struct FloorAdvance : GameWorld
{
    std::shared_ptr<FloorFactsStandIn> facts = std::make_shared<FloorFactsStandIn>();
    OrvanEngine::Ref<OrvanEngine::GameObject> app;
    void SetUp() override
    {
        GameWorld::SetUp();
        IFloorStateFacts::Current() = facts;
        app = OrvanEngine::New<OrvanEngine::GameObject>("App");
        Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
        ServiceRegistry::set_Game(std::make_shared<GameModel>());
    }
    void TearDown() override
    {
        // These registries outlive the fixture. The app bootstrap is taken out of its registry
        // before its object is destroyed, so no entry is left pointing at a destroyed component.
        ServiceRegistry::Clear(GameService::Game);
        Core::ServiceRegistry::ClearAppBootstrap();
        OrvanEngine::Object::DestroyImmediate(app);
        IFloorStateFacts::Current().reset();
        GameWorld::TearDown();
    }
};

// Starts from a floor that may advance and breaks one condition at a time, so each refusal has a
// single cause. The later checks go the other way and add things which must not block the floor.
TEST_F(FloorAdvance, ANamedFloorAdvancesInPhaseFourOnlyWithItsCountAndAnEmptyField)
{
    FloorState floor;
    floor.definition = std::make_shared<StandardFloor>();
    floor.battlefield = std::make_shared<Battlefield>();
    floor.name = "Gate";
    floor.remaining = 2;
    floor.battlefield->activeMark = true;
    floor.phase = 4;
    EXPECT_TRUE(floor.CanAdvance());
    floor.phase = 3;
    EXPECT_FALSE(floor.CanAdvance()) << "phase 3 whatever else holds";
    floor.phase = 4;
    // The lambdas capture nothing, so they convert to plain function pointers and can sit in a
    // simple table.
    struct Case
    {
        const char* what;
        void (*change)(FloorState&);
    };
    for (const Case& c : std::vector<Case>{
             {"a low state bit", [](FloorState& f) { f.battlefield->stateBits = 2; }},
             {"closed", [](FloorState& f) { f.closed = true; }},
             {"no count left", [](FloorState& f) { f.remaining = 0; }},
             {"no active mark", [](FloorState& f) { f.battlefield->activeMark = false; }},
             {"a living enemy", [](FloorState& f) {
                  f.battlefield->characters.push_back(std::make_shared<Character>());
                  f.battlefield->characters.back()->IsEnemy = true;
              }},
         })
    {
        FloorState copy;
        copy.definition = floor.definition;
        // The battlefield is copied, not shared, so a change such as closing the active mark stays
        // with this copy and the next row starts again from the passing floor. The character list
        // is still empty here, so no character is shared either.
        copy.battlefield = std::make_shared<Battlefield>(*floor.battlefield);
        copy.name = floor.name;
        copy.remaining = floor.remaining;
        copy.phase = 4;
        c.change(copy);
        EXPECT_FALSE(copy.CanAdvance()) << c.what;
    }
    // 4 is binary 100 and leaves the two lowest bits clear, so the floor may advance. The table
    // above used 2, binary 010, which blocks it.
    floor.battlefield->stateBits = 4;
    EXPECT_TRUE(floor.CanAdvance()) << "only the two lowest bits count";
    // From here the same battlefield keeps filling up: first a hero, then a dead enemy. Each check
    // therefore also covers what was added before it.
    floor.battlefield->characters.push_back(std::make_shared<Character>());
    floor.battlefield->characters.back()->IsHero = true;
    EXPECT_TRUE(floor.CanAdvance()) << "the player's side is not counted";
    floor.battlefield->characters.push_back(std::make_shared<Character>());
    floor.battlefield->characters.back()->IsEnemy = true;
    floor.battlefield->characters.back()->IsDead = true;
    EXPECT_TRUE(floor.CanAdvance()) << "the dead are not counted";
    // With a name the floor decided by its own state. Without one the decision goes to the player,
    // and the model in this fixture has none, so the result is an exception and not false.
    floor.name.clear();
    EXPECT_THROW(floor.CanAdvance(), OrvanEngine::NullReferenceException) << "an unnamed floor asks the player, and there is none";
}

TEST_F(FloorAdvance, TheRewardFactorIsTheBalancesWithoutARunAndTheRunsWithOne)
{
    FloorState floor;
    floor.definition = std::make_shared<StandardFloor>();
    EXPECT_EQ(floor.GetRewardFactor(), 1.25);
    // Attaching a run moves the reward factor from the 1.25 of the facts to the 1 of the run. It
    // also changes the content check: the definition says it has content but no entries, and with
    // a run the entries decide.
    floor.modeRun = std::make_shared<RunWithoutModifier>();
    EXPECT_EQ(floor.GetRewardFactor(), 1.0);
    EXPECT_FALSE(floor.get_HasContent()) << "a run's floor has content only with entries";
    EXPECT_TRUE(FloorState::IsStandardFloor(floor));
    // The cast is unchecked and holds because the definition was created as a StandardFloor a few
    // lines above.
    std::static_pointer_cast<StandardFloor>(floor.definition)->kind = 2;
    EXPECT_FALSE(FloorState::IsStandardFloor(floor));
    // A state without a definition cannot be classified; it throws and does not pass for a
    // non-standard floor.
    EXPECT_THROW(FloorState::IsStandardFloor(FloorState()), OrvanEngine::NullReferenceException);
}

struct RollPlayerStandIn
{
    int32_t id = 0;
};

// Holds the inputs of a roll as plain fields, so the case can change one between two calls. The
// second floor list starts with floor 9, which makes the first rolls take the listed path.
class RollFactsStandIn final : public IFloorRollFacts
{
public:
    std::vector<int32_t> secondList{9};
    int32_t min = 0, max = 0;
    std::optional<ForcedDrop> forced;
    Character* active = nullptr;
    bool IsInSecondFloorList(int32_t floor) override
    {
        for (int32_t f : secondList)
            if (f == floor)
                return true;
        return false;
    }
    int32_t get_RollOffsetMin() override { return min; }
    int32_t get_RollOffsetMax() override { return max; }
    std::optional<ForcedDrop> GetForcedDrop(Player&) override { return forced; }
    Character* GetActiveCharacter(Player&) override { return active; }
};

struct FloorRollTest : GameWorld
{
};

// The checks follow the order in which a roll is decided. A listed floor gives 0 at once. Next
// comes a forced drop whose floor and item name both match, giving its own value. Otherwise the
// value is the hero's best stack plus an offset less one, never below 0.
TEST_F(FloorRollTest, ListedFloorsGiveZeroAForcedDropMatchesExactlyAndOtherwiseBestPlusOffsetLessOne)
{
    auto facts = std::make_shared<RollFactsStandIn>();
    IFloorRollFacts::Current() = facts;
    RollPlayerStandIn standIn;
    Player* player = reinterpret_cast<Player*>(&standIn);
    Character hero;
    facts->active = &hero;
    Game::Item sword;
    sword.Name = "Sword";
    sword.Type = ItemType::Weapon;
    facts->forced = ForcedDrop{9, "Sword", 40, 0};

    EXPECT_EQ(FloorRollContext(9, player).RollValue(&sword), 0) << "the listed floor wins over the forced drop";
    EXPECT_EQ(FloorRollContext(9, nullptr).RollValue(nullptr), 0) << "and needs neither player nor item";
    // Floor 9 has to leave the list first, or each later roll would stop at 0 before reaching the
    // forced drop or the offset.
    facts->secondList.clear();
    EXPECT_EQ(FloorRollContext(9, player).RollValue(&sword), 40);
    facts->forced = ForcedDrop{9, "sword", 40, 0};
    EXPECT_EQ(FloorRollContext(9, player).RollValue(&sword), 0) << "letter case counts; no stack and offset 0 gives -1, raised to 0";
    facts->forced = ForcedDrop{8, "Sword", 40, 0};
    EXPECT_EQ(FloorRollContext(9, player).RollValue(&sword), 0) << "a forced drop of another floor is ignored";
    // Equal bounds make the offset certain. The hero has no stack of the sword, so the value is 0
    // + 3 - 1 = 2.
    facts->min = 3;
    facts->max = 3;
    EXPECT_EQ(FloorRollContext(9, player).RollValue(&sword), 2);
    facts->min = 1;
    facts->max = 4;
    // Offsets from 1 to 4 give 0 to 3 after the subtraction. The seed makes the fifty draws the
    // same in each run of the tests.
    GameRandom::Seed(7);
    for (int i = 0; i < 50; ++i)
    {
        const int32_t v = FloorRollContext(9, player).RollValue(&sword);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 3);
    }
    // The same null item was accepted while floor 9 was listed. Now the roll has to look at the
    // item, so null is an error.
    EXPECT_THROW(FloorRollContext(9, player).RollValue(nullptr), OrvanEngine::NullReferenceException);
    // With the item back in place, the missing active character is the only thing left that can
    // throw.
    facts->active = nullptr;
    EXPECT_THROW(FloorRollContext(9, player).RollValue(&sword), OrvanEngine::NullReferenceException);
    // The slot is shared by the whole test process, so this case's facts must not stay in it for
    // the next one.
    IFloorRollFacts::Current().reset();
}
} // namespace
} // namespace Game::test

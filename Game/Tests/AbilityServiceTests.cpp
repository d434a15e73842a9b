// The ability service and the ability-use routine: cooldowns counted in the
// frame's scaled time times the scale, use counts against the ability's level,
// readiness on a multi-kill or a new run, and one use's events and bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Abilities/AbilityHits.h"
#include "Game/Gameplay/Abilities/AbilityKinds.h"
#include "Game/Gameplay/Abilities/AbilityService.h"
#include "Game/Gameplay/Abilities/UseAbilityOp.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Tests/CombatTestWorld.h"
#include "Game/Tests/CoroutineTestHost.h"
#include "Game/Tests/TestPhysicsQueries.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// A fighter with a body, so that its uses run on its mover.
class BodyCharacter final : public Character
{
public:
    // The place a test may set directly; there is no transform behind it.
    OrvanEngine::Vector3 at{};
    OrvanEngine::Vector3 GetPosition() const override { return at; }
    // Matches the 100 health that Fighter gives, so a fighter starts at full.
    double GetMaxHealth(bool) override { return 100; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Transform() const override { return nullptr; }
};

// Kinds 1 (cooldown 10, use 0.5 s, exclusive), 2 (exclusive), 10, 11, 13, 14.
constexpr const char* kSkillRows =
    "Cleave\t0\t10\t0\t0.5\t0.25\t0\ttrue\tfalse\tfalse\t2\tt\tt\tt\tt\t\n"
    "Whirl\t0\t6\t0\t0\t0\t0\ttrue\tfalse\tfalse\t1\tt\tt\tt\tt\t\n"
    "Volley\t0\t8\t0\t0\t0\t0\tfalse\tfalse\tfalse\t5\tt\tt\tt\tt\t\n"
    "Summon\t0\t20\t0\t0\t0\t0\tfalse\tfalse\tfalse\t4\tt\tt\tt\tt\t\n"
    "Storm\t0\t15\t0\t0\t0\t0\tfalse\tfalse\tfalse\t6\tt\tt\tt\tt\t\n"
    "Totem\t0\t12\t0\t0\t0\t0\tfalse\tfalse\tfalse\t3\tt\tt\tt\tt\t\n";

// SetUp swaps the global skill table and settings for small ones and puts a real service on an
// object with a coroutine host. The tests then drive it in two ways: by raising the hub's use
// event, which touches only cooldowns and counts, or by UseAbility, which runs a whole use frame
// by frame. What the hub announces is kept in heard as lines of event number and kind, so that a
// test can compare the order as well as the content.
struct AbilityServiceTest : CombatWorld
{
    std::shared_ptr<SkillTable> savedTable;
    OrvanEngine::Ref<ConfigSkillsData> savedSettings;
    OrvanEngine::Ref<OrvanEngine::GameObject> hostObject;
    OrvanEngine::Ref<AbilityService> service;
    std::vector<std::string> heard;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> bodies;

    void SetUp() override
    {
        CombatWorld::SetUp();
        // Table and settings are shared by the whole program; the old ones are kept here and put
        // back in TearDown.
        savedTable = TuningConfig::Definitions();
        savedSettings = TuningConfig::Settings();
        TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(kSkillRows, "skills"));
        TuningConfig::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigSkillsData>();
        AbilityKindTable::Reset();
        hostObject = OrvanEngine::New<OrvanEngine::GameObject>("abilities");
        OrvanEngine::Ref<CoroutineTestHost> host = AddCoroutineTestHost(hostObject);
        ServiceRegistry::set_Coroutines(std::make_shared<CoroutineService>(host));
        service = hostObject->AddComponent<AbilityService>();
        ServiceRegistry::SetComponent(GameService::CombatService, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(service.Get()));
        // Started by hand once the table, the settings and the coroutine service are in place. The
        // listeners below are added later, so nothing raised during the start reaches heard.
        service->Start();
        auto kind = [](SkillKind k) { return std::to_string(static_cast<int32_t>(k)); };
        hub->add_StatusEffectStarted(GameEvent027Handler::Lambda([this, kind](Character*, SkillKind k, float cast, AnyObject) {
            // The cast time is written in whole milliseconds by cutting off the rest. The values
            // the tests use, 0.5, 0.25 and 0.125, are exact in binary, so nothing is lost.
            heard.push_back("27:" + kind(k) + "@" + std::to_string(static_cast<int32_t>(cast * 1000)));
        }));
        hub->add_StatusEffectExpired(GameEvent028Handler::Lambda([this, kind](Character*, SkillKind k, AnyObject) { heard.push_back("28:" + kind(k)); }));
        hub->add_StatusEffectEnded(GameEvent030Handler::Lambda([this, kind](Character*, SkillKind k, AnyObject) { heard.push_back("30:" + kind(k)); }));
        hub->add_StatusEffectRemoved(GameEvent032Handler::Lambda([this, kind](Character*, SkillKind k) { heard.push_back("32:" + kind(k)); }));
        hub->add_EffectCooldownCleared(GameEvent059Handler::Lambda([this, kind](Character*, SkillKind k) { heard.push_back("59:" + kind(k)); }));
    }
    void TearDown() override
    {
        for (auto& b : bodies)
            if (b)
                OrvanEngine::Object::DestroyImmediate(b);
        if (hostObject)
            OrvanEngine::Object::DestroyImmediate(hostObject);
        AbilityKindTable::Reset();
        AbilityKinds::Seams::Reset();
        TuningConfig::Definitions() = savedTable;
        TuningConfig::Settings() = savedSettings;
        CombatWorld::TearDown();
    }
    // Adds the fighter to the field as well. Its mover sits on an object that TearDown destroys,
    // so the character should not be used past the test.
    std::shared_ptr<BodyCharacter> Fighter(bool enemy)
    {
        auto c = std::make_shared<BodyCharacter>();
        c->Prototype = prototype;
        c->Health = 100;
        c->IsEnemy = enemy;
        OrvanEngine::Ref<OrvanEngine::GameObject> body = OrvanEngine::New<OrvanEngine::GameObject>("body");
        bodies.push_back(body);
        c->Mover = body->AddComponent<CharacterMover>();
        field->characters.push_back(c);
        return c;
    }
    // Seconds of 0.02 s frames until the kind is ready again.
    float SecondsUntilReady(int32_t kind, float scale)
    {
        int32_t frames = 0;
        while (!service->IsReady(kind) && frames < 100000)
        {
            // The frame time is passed already scaled with the scale beside it, just as a frame
            // would give it.
            service->Step(0.02f * scale, scale);
            ++frames;
        }
        return static_cast<float>(frames) * 0.02f;
    }
    int32_t Count(const std::string& line) const { return static_cast<int32_t>(std::count(heard.begin(), heard.end(), line)); }
    // A routine of the kind that records the level it was given and waits the frames.
    void StandIn(int32_t kind, int32_t frames, std::vector<int32_t>* levels = nullptr)
    {
        AbilityKindTable::Set(kind, [frames, levels](Character&, int32_t level, AbilityUseContext&) -> OrvanEngine::Enumerator {
            // Runs when the routine is made, not at its first step, since this outer lambda is no
            // coroutine. The list must outlive the uses.
            if (levels)
                levels->push_back(level);
            // The count is passed as a parameter because a coroutine copies its parameters into
            // its own frame. A capture would live in this temporary lambda, which is gone before
            // the first step.
            return [](int32_t n) -> OrvanEngine::Enumerator {
                for (int32_t i = 0; i < n; ++i)
                    co_yield nullptr;
            }(frames);
        });
    }
};

TEST_F(AbilityServiceTest, EveryKindStartsReadyAndACooldownCountsTheScaledFrameTimeTimesTheScale)
{
    for (int32_t kind : {2, 1, 14, 11, 10, 13})
    {
        EXPECT_FLOAT_EQ(service->GetProgress(kind), 1.0f) << kind;
        EXPECT_FLOAT_EQ(service->GetRemaining(kind), 0.0f) << kind;
    }
    struct Case
    {
        float scale;
        float seconds;
    };
    // The frame time is already scaled and is scaled once more: 10 / 0.49 at 0.7.
    for (const Case& c : {Case{1.0f, 10.0f}, Case{0.7f, 20.41f}, Case{0.5f, 40.0f}})
    {
        hub->RaiseStatusEffectStarted(hero.get(), static_cast<SkillKind>(1), 0.0f, nullptr);
        ASSERT_FALSE(service->IsReady(1)) << "the hero's first use of a kind it has no level of restarts it";
        EXPECT_NEAR(SecondsUntilReady(1, c.scale), c.seconds, 0.03f) << "scale " << c.scale;
    }
    EXPECT_EQ(Count("59:1"), 3) << "readiness is announced each time";

    hub->RaiseStatusEffectStarted(hero.get(), static_cast<SkillKind>(1), 0.0f, nullptr);
    floor->phase = 1;
    // The helper gives up at 2000 s, so more than 1000 means that the cooldown did not move, where
    // 10 s would have done in the fight.
    EXPECT_FLOAT_EQ(SecondsUntilReady(1, 1.0f) > 1000.0f ? 1.0f : 0.0f, 1.0f) << "outside the fight the cooldowns stand";
}

TEST_F(AbilityServiceTest, UsesUpToTheLevelAreFreeAndTheNextRestartsTheGroupUnlessCooldownsAreOff)
{
    auto entry = std::make_shared<AbilityEntry>();
    entry->Slot = 2;
    // Level 2 allows two uses without a cooldown; the third restarts it and sets the count back to
    // 0.
    entry->Level = 2;
    hero->Abilities.push_back(entry);
    hero->AbilityIds.push_back(2);
    for (int32_t use = 1; use <= 2; ++use)
    {
        hub->RaiseStatusEffectStarted(hero.get(), static_cast<SkillKind>(2), 0.0f, nullptr);
        EXPECT_TRUE(service->IsReady(2)) << "use " << use;
        EXPECT_EQ(service->GetUseCount(2), use);
    }
    hub->RaiseStatusEffectStarted(hero.get(), static_cast<SkillKind>(2), 0.0f, nullptr);
    // The 6 is the cooldown in this kind's row.
    EXPECT_FLOAT_EQ(service->GetRemaining(2), 6.0f);
    EXPECT_EQ(service->GetUseCount(2), 0);
    EXPECT_TRUE(service->IsReady(1)) << "each kind is its own group";

    auto enemy = Enemy(OrvanEngine::Vector3(3, 0, 0));
    hub->RaiseStatusEffectStarted(enemy.get(), static_cast<SkillKind>(1), 0.0f, nullptr);
    EXPECT_EQ(service->GetUseCount(1), 0) << "only the active character's uses count";

    service->MarkReady(2);
    service->ToggleCooldowns();
    // Three uses are one more than the level allows, so with the cooldowns on this would restart
    // the kind.
    for (int32_t use = 0; use < 3; ++use)
        hub->RaiseStatusEffectStarted(hero.get(), static_cast<SkillKind>(2), 0.0f, nullptr);
    EXPECT_TRUE(service->IsReady(2)) << "with the cooldowns off a restart does nothing";
    service->ToggleCooldowns();
    // Checks that the second toggle really turned the cooldowns on again.
    service->RestartCooldown(2);
    EXPECT_FALSE(service->IsReady(2));
}

TEST_F(AbilityServiceTest, AMultiKillOrANewRunMakesEveryKindReadyInOrderAndAHitDoesNot)
{
    // The hero has no level of either kind here, so a single use is enough to set each one
    // cooling.
    hub->RaiseStatusEffectStarted(hero.get(), static_cast<SkillKind>(1), 0.0f, nullptr);
    hub->RaiseStatusEffectStarted(hero.get(), static_cast<SkillKind>(2), 0.0f, nullptr);
    // Drops the lines so far, so that an empty list after the hit means the hit announced nothing.
    heard.clear();
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    AbilityHit(enemy.get(), hero.get(), false, 1, 0, 5);
    EXPECT_TRUE(heard.empty()) << "a blow of the fight leaves the cooldowns running";
    EXPECT_FALSE(service->IsReady(1));
    struct Case
    {
        const char* what;
        std::function<void()> raise;
    };
    const std::vector<Case> cases{
        {"multi-kill", [this] { hub->RaiseMultiHitScored(player.get(), 3); }},
        {"new run", [this] { hub->RaiseProgressReborn(player.get(), 0, 0); }},
    };
    for (const Case& c : cases)
    {
        // Sets the kind cooling again, as the case before has made everything ready.
        hub->RaiseStatusEffectStarted(hero.get(), static_cast<SkillKind>(1), 0.0f, nullptr);
        heard.clear();
        c.raise();
        // The order follows the number in the eleventh column of the rows: 1 for kind 2, 2 for
        // kind 1, 3 for kind 14 and so on up to 6 for kind 13. All six are announced, also those
        // that were ready already.
        EXPECT_EQ(heard, (std::vector<std::string>{"59:2", "59:1", "59:14", "59:11", "59:10", "59:13"})) << c.what;
        EXPECT_TRUE(service->IsReady(1)) << c.what;
        EXPECT_EQ(service->GetUseCount(1), 0) << c.what;
    }
}

TEST_F(AbilityServiceTest, AUseRaisesItsEventsAroundTheKindsRoutineAndKeepsItsHandleUntilItEnds)
{
    std::vector<int32_t> levels;
    StandIn(13, 3, &levels);
    auto fighter = Fighter(false);
    // A duration of -1 asks for the row's own, which is 0 for this kind, so start and routine fall
    // into the same step.
    service->UseAbility(*fighter, 13, nullptr, -1.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"27:13@0", "28:13"})) << "cast time 0: both in the starting step";
    // The entry under the kind is there while the use runs and goes with its end event.
    EXPECT_TRUE(fighter->SkillEffects.ContainsKey(13));
    EXPECT_EQ(levels, (std::vector<int32_t>{1})) << "no entry of the kind: level 1";
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Count("30:13"), 0) << "the routine's frames and the closing fixed step";
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Count("30:13"), 1);
    EXPECT_FALSE(fighter->SkillEffects.ContainsKey(13));

    // Durations: -1 takes the row's by the user's side, anything above replaces it.
    struct Case
    {
        bool enemy;
        float duration;
        const char* expected;
    };
    StandIn(1, 0);
    // The row has 0.5 s for the player's side and 0.25 s for an enemy. Zero is a valid duration
    // that replaces the row's, so only -1 may stand for none given.
    for (const Case& c : {Case{false, -1.0f, "27:1@500"}, Case{true, -1.0f, "27:1@250"}, Case{false, 0.0f, "27:1@0"}, Case{false, 0.125f, "27:1@125"}})
    {
        heard.clear();
        // A new fighter for each case: an exclusive use still open on the old one would be stopped
        // first, and the first line heard would be that stop.
        auto user = Fighter(c.enemy);
        service->UseAbility(*user, 1, nullptr, c.duration);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), c.expected);
    }
    EXPECT_THROW(service->UseAbility(*fighter, 7, nullptr, -1.0f), OrvanEngine::NullReferenceException) << "a kind without a definition";
}

TEST_F(AbilityServiceTest, TheCastTimeSeparatesTheStartFromTheRoutineAndAKindWithoutARoutineStillEnds)
{
    StandIn(13, 0);
    auto user = Fighter(false);
    struct Case
    {
        float cast;
        int32_t framesTo28;
    };
    // 0.5 s in frames of 0.02 s is 25 frames between the start event and the routine.
    for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 25}})
    {
        heard.clear();
        service->UseAbility(*user, 13, nullptr, c.cast);
        int32_t frames = 0;
        while (Count("28:13") == 0 && frames < 100)
        {
            Frame();
            ++frames;
        }
        EXPECT_NEAR(frames, c.framesTo28, 1) << "cast " << c.cast;
        for (int32_t i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(Count("30:13"), 1);
    }

    // Takes the routine away while the definition stays in the table. Unlike a kind without a
    // definition, this logs one message and the use runs through to its end event.
    AbilityKindTable::Set(13, nullptr);
    heard.clear();
    ScriptLogCapture log;
    service->UseAbility(*user, 13, nullptr, 0.0f);
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(MessagesWith(log, std::string(UseAbilityOp::kNoRoutinePhrase) + "13").size(), 1u);
    EXPECT_EQ(heard, (std::vector<std::string>{"27:13@0", "28:13", "30:13"}));
}

TEST_F(AbilityServiceTest, AnExclusiveUseStopsTheOtherExclusiveOneBeforeItsStartAndMarksTheUserBusy)
{
    StandIn(1, 50);
    StandIn(2, 50);
    StandIn(13, 50);
    auto user = Fighter(false);
    // Kind 13 is not exclusive in its row, so the exclusive use after it leaves it running; kinds
    // 1 and 2 are exclusive and displace each other.
    service->UseAbility(*user, 13, nullptr, 0.0f);
    service->UseAbility(*user, 2, nullptr, 0.0f);
    EXPECT_TRUE(user->IsAbilityBusy);
    // Cleared so that the next check sees only what the second exclusive use raises.
    heard.clear();
    service->UseAbility(*user, 1, nullptr, 0.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"32:2", "27:1@0", "28:1"})) << "the other exclusive use first, the plain one runs on";
    EXPECT_TRUE(user->SkillEffects.ContainsKey(13));
    EXPECT_FALSE(user->SkillEffects.ContainsKey(2));
    heard.clear();
    service->UseAbility(*user, 10, nullptr, 0.0f);
    EXPECT_EQ(Count("32:1"), 0) << "a plain use stops nothing";
    for (int32_t i = 0; i < 60; ++i)
        Frame();
    EXPECT_FALSE(user->IsAbilityBusy) << "the exclusive use's end clears it";
}

TEST_F(AbilityServiceTest, AChainStrikeWithNothingInRangeIsCancelledWithoutATrace)
{
    auto user = Fighter(false);
    auto chainer = std::make_shared<CharacterPrototype>();
    chainer->Category = static_cast<CharacterCategory>(9);
    chainer->Radius = 0.5f;
    chainer->Initialize();
    // A prototype of its own: the shared one also serves the other characters, and its category
    // must stay as it is.
    user->Prototype = chainer;
    service->UseAbility(*user, 10, nullptr, 0.0f);
    // Not even the start event is heard, so the search for someone in range comes before it. A use
    // cancelled there leaves no entry under its kind either.
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(user->SkillEffects.ContainsKey(10));
}
} // namespace
} // namespace Game::test

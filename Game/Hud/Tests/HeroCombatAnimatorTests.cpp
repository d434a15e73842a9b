// The hero animator: its run speed and swing alternation, the one-shot each game event plays
// for its own character (and none for another, or on a menu view), the death and the cheer's
// conditions, the cue poses on any view, the idle or run it picks, and a disabled view that
// holds no handler.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SkillSections.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Hud/CharacterViews/HeroCombatAnimator.h"
#include "Game/Hud/CharacterViews/LegacyCombatViews.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Tests/EventTestSupport.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector3;
using Played = Hud::HeroCombatAnimator::Played;

// Both rules are called as static functions, so no fixture, character or registry is needed. The
// boost is linear in both inputs, which is why 8 at 0.5 gives the same 1.35 as 4 at 1. The last
// row would come to -40 x 0.05 + 1.15 = -0.85 without the floor of 0.1.
TEST(HeroAnimatorRules, TheRunSpeedGrowsWithMoveSpeedAndAccelerationButNeverFallsBelowATenth)
{
    struct Case
    {
        float moveSpeed, eased, speed;
    };
    for (const Case& c : {Case{5, 0, 1.15f},       // the start of an acceleration
                          Case{4, 1, 1.35f},       // 4 x 0.05 x 1 + 1.15
                          Case{8, 0.5f, 1.35f},
                          Case{-40, 1, 0.1f}})     // a slowing stat: clamped
        EXPECT_FLOAT_EQ(Hud::HeroCombatAnimator::RunSpeed(c.moveSpeed, c.eased), c.speed) << c.moveSpeed << " " << c.eased;
    // After an odd clip the even ones (0, 2), after an even one the odd ones (1, 3).
    struct Swing
    {
        // The draw picks within the opposite parity: an even clip leads to 2 x draw + 1, an odd
        // one to 2 x draw. So 0 with draw 1 gives 3, and 3 with draw 1 gives 2, and no clip can
        // follow itself.
        int32_t used, draw, next;
    };
    for (const Swing& s : {Swing{0, 0, 1}, Swing{0, 1, 3}, Swing{2, 0, 1}, Swing{1, 0, 0}, Swing{1, 1, 2}, Swing{3, 1, 2}})
        EXPECT_EQ(Hud::HeroCombatAnimator::NextSwing(s.used, s.draw), s.next) << s.used << " drawn " << s.draw;
}

TEST(HeroAnimatorRules, TheLoopFollowsTheCharactersActionGoalAndMovement)
{
    // The rows run in order of precedence. The acting, held and goalless rows all pass a walking
    // velocity, so they also prove that movement alone does not start the run.
    struct Case
    {
        const char* what;
        bool acting, held, hasGoal;
        Vector3 velocity;
        float acceleration;
        bool change;
        // Kind 1 is the idle loop and 3 the run. Where change is false, the kind and speed still
        // come back as idle at 0.8.
        int32_t kind;
        float speed;
    };
    const Vector3 still{}, walking{0, 0, 3};
    // Move speed 4, the idle entry's speed 0.8.
    for (const Case& c : {Case{"acting: held as it is", true, false, true, walking, 1, false, 1, 0.8f},
                          Case{"counter 7 or 2: held", false, true, true, walking, 1, false, 1, 0.8f},
                          Case{"no target, no destination: idle at its speed", false, false, false, walking, 1, true, 1, 0.8f},
                          Case{"a goal but standing: idle at 1", false, false, true, still, 1, true, 1, 1.0f},
                          Case{"running, fully accelerated", false, false, true, walking, 1, true, 3, 1.35f},
                          Case{"running, half way: cubic-in 0.125", false, false, true, walking, 0.5f, true, 3, 1.175f},
                          Case{"running at the start", false, false, true, walking, 0, true, 3, 1.15f}})
    {
        // The acceleration goes in raw and is eased inside: 0.5 cubed is 0.125, so the speed is 4
        // x 0.05 x 0.125 + 1.15 = 1.175. A linear ramp would give 1.25 here.
        const auto got = Hud::HeroCombatAnimator::ChooseLocomotion(c.acting, c.held, c.hasGoal, c.velocity, 4, c.acceleration, 0.8f);
        EXPECT_EQ(got.change, c.change) << c.what;
        EXPECT_EQ(got.kind, c.kind) << c.what;
        EXPECT_NEAR(got.speed, c.speed, 1e-5f) << c.what;
    }
}

// Gives the fixture a public way to the hub's handler chains, so that subscriptions can be counted
// directly and not only inferred from what gets played.
struct HeroAnimatorHub : GameSignalHub
{
    GameEventChains& Chains() { return EventChains(); }
};

// Builds one hero view on a knight object with its own hubs, floor and tuning data. Tests raise
// events on the hubs and read back what the animator recorded as played.
struct HeroAnimatorWorld : GameWorld
{
    std::shared_ptr<HeroAnimatorHub> hub = std::make_shared<HeroAnimatorHub>();
    std::shared_ptr<UiEventHub> ui = std::make_shared<UiEventHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    OrvanEngine::Ref<CharacterView> view;
    OrvanEngine::Ref<Hud::HeroCombatAnimator> hero;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> bodies;
    std::vector<std::shared_ptr<Character>> characters;

    // The settings are reached through a global, so the previous ones are kept here and put back
    // in TearDown. Without that, later tests would run on this fixture's data.
    OrvanEngine::Ref<ConfigSkillsData> savedSettings;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The tuning asset's built-in values.
        savedSettings = TuningConfig::Settings();
        TuningConfig::Settings() = OrvanEngine::New<ConfigSkillsData>();
        ServiceRegistry::set_Events(hub);
        Ui::ServiceRegistry::set_Events(ui);
        // The floor and its battlefield must exist before the model is registered and the view
        // goes live. The death test later fills the battlefield's character list.
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->battlefield = std::make_shared<Battlefield>();
        ServiceRegistry::set_Game(model);
        go = OrvanEngine::New<OrvanEngine::GameObject>("knight");
        // The object stays inactive while its components are added, so it goes live only when both
        // the animator and the character view are on it and the events and game are registered.
        go->SetActive(false);
        hero = go->AddComponent<Hud::HeroCombatAnimator>();
        view = go->AddComponent<CharacterView>();
        go->SetActive(true);
    }
    void TearDown() override
    {
        // The objects go first: the view and the movers were given raw character pointers, so the
        // characters must outlive them. The registries are emptied only after that.
        OrvanEngine::Object::DestroyImmediate(go);
        for (const auto& b : bodies)
            OrvanEngine::Object::DestroyImmediate(b);
        characters.clear();
        ServiceRegistry::set_Game(nullptr);
        Ui::ServiceRegistry::set_Events(nullptr);
        ServiceRegistry::ClearEvents();
        TuningConfig::Settings() = savedSettings;
        GameWorld::TearDown();
    }
    // Creates a character with a mover on its own body. The characters list owns it, and since
    // that list holds shared pointers, the returned reference stays valid when later calls make
    // the list grow. Hero and enemy are set as opposites.
    Character& Make(const char* name, bool enemy)
    {
        auto c = std::make_shared<Character>();
        c->Name = name;
        c->IsEnemy = enemy;
        c->IsHero = !enemy;
        c->Prototype = std::make_shared<CharacterPrototype>();
        bodies.push_back(OrvanEngine::New<OrvanEngine::GameObject>(name));
        c->Mover = bodies.back()->AddComponent<CharacterMover>();
        c->Mover->set_Character(c.get());
        characters.push_back(c);
        return *c;
    }
    // Returns what was played since the last call and empties the record, so that each check sees
    // only its own events.
    std::vector<Played> Take()
    {
        std::vector<Played> out = hero->get_Played();
        hero->ClearPlayed();
        return out;
    }
    // Sums the handlers on the seven game event chains, whoever subscribed them. The character
    // view's handlers count too, so tests compare totals and do not expect a fixed number.
    int32_t Handlers()
    {
        GameEventChains& c = hub->Chains();
        return c.AttackStarted.Count() + c.PointActionStarted.Count() + c.StatusEffectStarted.Count() + c.StatusEffectExpired.Count() +
               c.EffectTriggered.Count() + c.FloorExitStarted.Count() + c.CharacterDied.Count();
    }
};

void ExpectPlayed(const std::vector<Played>& got, const std::vector<Played>& want, const std::string& what)
{
    // A size mismatch leaves this helper at once, which keeps the indexing below in range. It does
    // not end the calling test, which goes on to its next check.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << " #" << i;
        EXPECT_EQ(got[i].clip, want[i].clip) << what << " #" << i;
        // Durations are products of floats and get a tolerance. Start times are plain literals, -1
        // or 1, and must match exactly.
        EXPECT_NEAR(got[i].duration, want[i].duration, 1e-5f) << what << " #" << i;
        EXPECT_EQ(got[i].startTime, want[i].startTime) << what << " #" << i;
    }
}

TEST_F(HeroAnimatorWorld, EachGameEventOfItsCharacterPlaysItsOneShotOfTheTable)
{
    Character& mine = Make("Hero 0", false);
    Character& other = Make("Hero 1", false);
    Character& foe = Make("Rat 2", true);
    view->Setup(&mine, false);
    const float interval = 0.8f;
    // Replaces the interval lookup with a fixed 0.8, the same number as the local above, so a
    // point attack lasts 0.8 x 0.4 = 0.32 and a swing 0.8 x 1.2 = 0.96.
    hero->attackInterval = [](Character&) { return 0.8f; };
    const SkillsSection01& combat = TuningConfig::get_CombatSection();
    auto charge = OrvanEngine::New<AbilityUseContext>();
    charge->Speed = 3;
    // Left as constructed, for the rows that need neither a speed nor a target.
    auto still = OrvanEngine::New<AbilityUseContext>();
    auto chain = OrvanEngine::New<AbilityUseContext>();
    chain->TargetCount = 1;
    struct Case
    {
        const char* what;
        // The raise is deferred: building the table fires nothing, and the loop below triggers one
        // row at a time. The expected values, by contrast, are worked out while the table is
        // built.
        std::function<void()> raise;
        std::vector<Played> played;
    };
    // Expected durations read their base from the tuning sections where the animator depends on
    // them, while the factors, such as 0.66 or 1.11, are spelled out here. An empty list means the
    // event must play nothing.
    const std::vector<Case> cases = {
        {"another's attack", [&] { hub->RaiseAttackStarted(&other, &foe); }, {}},
        {"a point attack", [&] { hub->RaisePointActionStarted(&mine, Vector3()); }, {{2, -1, interval * 0.4f, -1}}},
        {"a charge cast over 3 s", [&] { hub->RaiseStatusEffectStarted(&mine, SkillKind(1), 3.0f, charge.Get()); },
         {{5, -1, 3 / TuningConfig::get_CharacterSection().value8 * 0.66f, -1}}},
        {"an instant charge", [&] { hub->RaiseStatusEffectStarted(&mine, SkillKind(1), 0.0f, still.Get()); }, {{5, -1, 0.66f, -1}}},
        {"kind 7: clip 1 held at 1 s", [&] { hub->RaiseStatusEffectStarted(&mine, SkillKind(7), 0.0f, still.Get()); },
         {{1, 1, TuningConfig::get_BehaviourSection().FindEntry(7).value * 0.3f, 1.0f}}},
        {"kind 13", [&] { hub->RaiseStatusEffectStarted(&mine, SkillKind(13), 0.0f, still.Get()); },
         {{7, -1, TuningConfig::get_CameraSection().value2 * 1.11f, -1}}},
        {"kind 14", [&] { hub->RaiseStatusEffectStarted(&mine, SkillKind(14), 0.0f, still.Get()); }, {{10, -1, 0.5f, -1}}},
        {"the whirl (2) plays nothing", [&] { hub->RaiseStatusEffectStarted(&mine, SkillKind(2), 0.0f, still.Get()); }, {}},
        {"another's charge", [&] { hub->RaiseStatusEffectStarted(&other, SkillKind(1), 0.0f, charge.Get()); }, {}},
        {"a chain strike with a target", [&] { hub->RaiseStatusEffectExpired(&mine, SkillKind(10), chain.Get()); }, {{8, 0, 0.2f, -1}}},
        {"a chain strike without one", [&] { hub->RaiseStatusEffectExpired(&mine, SkillKind(10), still.Get()); }, {}},
        {"kind 7 triggered", [&] { hub->RaiseStatusEffectExpired(&mine, SkillKind(7), still.Get()); }, {{1, 0, 0.2f, -1}}},
        {"action 11: its clip's own length", [&] { hub->RaiseEffectTriggered(&mine, SkillKind(11), nullptr); }, {{6, -1, 0.0f, -1}}},
        {"action 2 without the bonus", [&] { hub->RaiseEffectTriggered(&mine, SkillKind(2), nullptr); }, {{17, -1, combat.value1, -1}}},
        {"action 5", [&] { hub->RaiseEffectTriggered(&mine, SkillKind(5), nullptr); }, {}},
    };
    for (const Case& c : cases)
    {
        c.raise();
        ExpectPlayed(Take(), c.played, c.what);
    }

    // Swings: clip 0 first, then the other parity each time.
    std::set<int32_t> odd, even;
    // The table has already played kind 1 with clips 1 and 0, yet the first swing must still be 0,
    // so those one-shots must not advance the alternation. Forty rounds give clip 2 nineteen
    // chances to be drawn, and clips 1 and 3 twenty between them.
    for (int i = 0; i < 40; ++i)
    {
        hub->RaiseAttackStarted(&mine, &foe);
        const std::vector<Played> p = Take();
        // Stops the test on an empty record, since the lines below read the first entry.
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].kind, 1);
        EXPECT_NEAR(p[0].duration, interval * 1.2f, 1e-5f);
        if (i == 0)
        {
            EXPECT_EQ(p[0].clip, 0) << "the first swing";
        }
        (i % 2 == 0 ? even : odd).insert(p[0].clip);
    }
    EXPECT_EQ(even, (std::set<int32_t>{0, 2}));
    EXPECT_EQ(odd, (std::set<int32_t>{1, 3}));
}

TEST_F(HeroAnimatorWorld, TheHeroFallsOnlyWhenMarkedDeadAndCheersOnlyOverTheLastEnemyKilledBySomeone)
{
    Character& mine = Make("Hero 0", false);
    Character& a = Make("Rat 1", true);
    Character& b = Make("Rat 2", true);
    // The indices follow the order of the Make calls: 0 is the hero, 1 and 2 are the rats. Only
    // the rats are listed, so the cheer depends on these two being dead.
    model->currentFloor->battlefield->characters = {characters[1], characters[2]};
    view->Setup(&mine, false);
    hub->RaiseCharacterDied(&mine, &a, false, SkillKind(0));
    ExpectPlayed(Take(), {}, "not yet marked dead");
    // The event alone is not enough; the same call plays the fall only once the flag is set.
    mine.IsDead = true;
    hub->RaiseCharacterDied(&mine, &a, false, SkillKind(0));
    ExpectPlayed(Take(), {{4, -1, 0.6f, -1}}, "its own death");
    // The hero is revived so that the following checks concern the cheer alone.
    mine.IsDead = false;
    a.IsDead = true;
    hub->RaiseCharacterDied(&a, &mine, false, SkillKind(0));
    ExpectPlayed(Take(), {}, "an enemy is still up");
    b.IsDead = true;
    hub->RaiseCharacterDied(&b, nullptr, false, SkillKind(0));
    ExpectPlayed(Take(), {}, "no killer");
    hub->RaiseCharacterDied(&b, &mine, false, SkillKind(0));
    ExpectPlayed(Take(), {{14, -1, 2.2f, -1}}, "the last one");
    // Both rats are still dead and a killer is given, so only the companion flag can hold back the
    // cheer. The hero is marked dead after that raise, so the two refusals are tested separately,
    // though one check covers both.
    mine.IsCompanion = true;
    hub->RaiseCharacterDied(&b, &mine, false, SkillKind(0));
    mine.IsDead = true;
    hub->RaiseCharacterDied(&mine, &a, false, SkillKind(0));
    ExpectPlayed(Take(), {}, "a companion neither cheers nor falls");
}

TEST_F(HeroAnimatorWorld, AMenuViewHearsNoGameEventButPosesForTheCuesAndTheMenuSignal)
{
    Character& mine = Make("Hero 0", false);
    view->Setup(&mine, false);
    // Signal 8 is the one that poses on a menu, so silence here comes from the view's mode and not
    // from the number.
    hero->OnMenuSignal(8);
    ExpectPlayed(Take(), {}, "the signal off a menu");
    // The same view is set up again as a menu view, so the switch must also silence the game
    // events it answered before.
    view->Setup(&mine, true);
    hub->RaiseAttackStarted(&mine, nullptr);
    hub->RaisePointActionStarted(&mine, Vector3());
    ExpectPlayed(Take(), {}, "game events on a menu view");
    hero->OnMenuSignal(7);
    hero->OnMenuSignal(8);
    ui->RaiseScriptedCueA(nullptr, 1.5f);
    ui->RaiseScriptedCueB(nullptr, 2.0f);
    ui->RaiseScriptedCueC(nullptr, 0.75f);
    // Four entries for five calls: signal 7 adds nothing. They come in the order raised, and each
    // cue's duration is passed through unchanged.
    ExpectPlayed(Take(), {{15, -1, 1.8f, -1}, {19, -1, 1.5f, -1}, {20, -1, 2.0f, -1}, {21, -1, 0.75f, -1}}, "the menu's poses");
}

TEST_F(HeroAnimatorWorld, ADisabledViewHoldsNoHandlerAndHearsNothing)
{
    Character& mine = Make("Hero 0", false);
    view->Setup(&mine, false);
    EXPECT_EQ(Hud::FindLegacyView(go).Get(), hero.Get()) << "the view binds it as the model's legacy player";
    // Taken as a baseline, because the chains also hold the character view's handlers.
    const int32_t all = Handlers();
    hero->set_enabled(false);
    EXPECT_EQ(Handlers(), all - 7) << "the animator's seven go, the character view's own stay";
    hero->set_enabled(true);
    EXPECT_EQ(Handlers(), all);
    // Deactivating the whole object silences both components, so the total drops to zero, where
    // disabling the animator alone took away seven.
    go->SetActive(false);
    EXPECT_EQ(Handlers(), 0);
    EXPECT_FALSE(hero->get_IsSubscribed());
    hub->RaiseAttackStarted(&mine, nullptr);
    ui->RaiseScriptedCueA(nullptr, 1.0f);
    // This is the test's first Take, so it also shows that setup, disabling and enabling again
    // recorded nothing.
    ExpectPlayed(Take(), {}, "disabled");
}
} // namespace
} // namespace Game::test

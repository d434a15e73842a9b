// The legacy-clip combat views: the loop a character's movement picks, the push of a
// blow, and the combat view hearing only its own character, playing its one-shots
// over the attack interval, hiding its fallen body and going quiet when disabled;
// a hero's kill diving into the camera and a cut-short dive letting the model go.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Hud/CharacterViews/FightCapture.h"
#include "Game/Hud/CharacterViews/LegacyCombatViews.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Tests/EventTestSupport.h"
#include "Game/Tests/GameTestWorld.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector3;

TEST(LegacyLoops, TheLoopFollowsTheTargetDriftAndMovement)
{
    // Drift and move are separate inputs because the same drift reads differently by target: with
    // a target it picks loop kind 3, without one it leaves kind 1.
    struct Case
    {
        const char* name;
        bool hasTarget;
        Vector3 drift, move;
        int32_t kind;
        float speed;
    };
    const Vector3 zero{}, walk{0, 0, 2};
    // Move speed 4, the standing loop's speed 0.7, the moving loop's 0.5.
    const Case cases[] = {
        {"drifting without a target stands at the standing loop's speed", false, walk, walk, 1, 0.7f},
        {"drifting with a target walks", true, walk, walk, 3, 2.0f},
        {"walking walks at move speed times the loop's", false, zero, walk, 3, 2.0f},
        {"still stands at speed 1", true, zero, zero, 1, 1.0f},
    };
    for (const Case& c : cases)
    {
        // The last three numbers are the move speed, the standing loop's speed and the moving
        // loop's speed, in that order. A walking row therefore expects 4 x 0.5 = 2.0, a drifting
        // row without a target the bare 0.7, and a row with no motion 1.0 whatever the loop speeds
        // are.
        const Hud::LegacyLoopChoice choice = Hud::ChooseLegacyLoop(c.hasTarget, c.drift, c.move, 4.0f, 0.7f, 0.5f);
        EXPECT_EQ(choice.kind, c.kind) << c.name;
        EXPECT_FLOAT_EQ(choice.speed, c.speed) << c.name;
    }
}

// The knockback is given in the blow's own frame: x along the line from attacker to target, y up,
// z sideways. In the second row the blow runs from (1, 0, 1) to (1, 0, 9), so its direction is (0,
// 0, 1) once its length of 8 is divided out, and (2, 1, 0) becomes 2 along z and 1 up: (0, 1, 2).
TEST(LegacyKnockback, APushGoesAlongTheBlowUpAndSideways)
{
    struct Case
    {
        const char* name;
        Vector3 attacker, target, k, push;
    };
    const Case cases[] = {
        {"(2, 1, 0): two along the blow and one up", {0, 0, 0}, {3, 0, 0}, {2, 1, 0}, {2, 1, 0}},
        {"the blow's length does not matter", {1, 0, 1}, {1, 0, 9}, {2, 1, 0}, {0, 1, 2}},
        {"z goes sideways, right of the blow", {0, 0, 0}, {3, 0, 0}, {0, 0, 1}, {0, 0, 1}},
        {"a zero knockback pushes nothing", {0, 0, 0}, {3, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const Vector3 p = Hud::LegacyKnockbackPush(c.attacker, c.target, c.k);
        // Bringing the blow to unit length can round, so the parts are compared within a tolerance
        // rather than exactly.
        EXPECT_NEAR(p.x, c.push.x, 1e-5f) << c.name;
        EXPECT_NEAR(p.y, c.push.y, 1e-5f) << c.name;
        EXPECT_NEAR(p.z, c.push.z, 1e-5f) << c.name;
    }
}

// Stands in for the game facts the combat view asks for: fixed answers for movement and timing,
// and a push that is written down instead of moving anybody. Tests read the list to learn who was
// pushed and how far.
struct LegacyFacts final : Hud::ILegacyCombatFacts
{
    std::vector<std::string> pushes;
    Vector3 DriftVelocity(Character*) override { return {}; }
    Vector3 MoveVelocity(Character*) override { return {}; }
    float MoveSpeed(Character*) override { return 1; }
    // This half second is where the "over 0.500 s" in the expected one-shot lines comes from;
    // changing it changes those strings.
    float AttackInterval(Character*) override { return 0.5f; }
    void Push(Character* target, Vector3 p) override
    {
        // The casts drop the fraction, so a part of 1.9999 would be written as 1. Blows in tests
        // that compare these strings should run along an axis, which keeps the parts whole.
        pushes.push_back(target->Name + " " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + "," +
                         std::to_string(static_cast<int>(p.z)));
    }
};

// Opens the hub's event chains to the fixture, which needs them to count handlers; raising events
// goes through the ordinary hub methods.
struct LegacyHub : GameSignalHub
{
    GameEventChains& Chains() { return EventChains(); }
};

// Shared ground for the combat view tests: an event hub of the test's own, recorded facts, one
// model under test and any number of fighters. MakeModel builds the model and Fighter the
// characters; a test then binds the two with Setup and raises events on the hub.
struct LegacyWorld : GameWorld
{
    std::shared_ptr<LegacyHub> hub;
    std::shared_ptr<LegacyFacts> facts = std::make_shared<LegacyFacts>();
    // Holds one model at a time. MakeModel overwrites it without destroying the former one, so a
    // test that builds several must destroy each before the next.
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    // The objects that carry the fighters' movers. They are kept here so that TearDown can destroy
    // them, since a Character returned by Fighter is owned by the test alone.
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> bodies;
    void SetUp() override
    {
        GameWorld::SetUp();
        // A new hub for each test starts the handler count at zero, which the exact counts below
        // rely on.
        hub = std::make_shared<LegacyHub>();
        ServiceRegistry::set_Events(hub);
    }
    void TearDown() override
    {
        // The model may already be gone: a test that destroys it itself sets the reference to
        // null. Models and bodies go before the hub is withdrawn, so whatever they do on the way
        // out still finds the services SetUp made.
        if (go)
            OrvanEngine::Object::DestroyImmediate(go);
        for (const auto& b : bodies)
            OrvanEngine::Object::DestroyImmediate(b);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Adds up the handlers on the four chains the combat view listens to. Other subscribers on the
    // same chains count too, so the character view's own handler for a death is part of the sum.
    int32_t Handlers()
    {
        GameEventChains& c = hub->Chains();
        return c.AttackStarted.Count() + c.PointActionStarted.Count() + c.DamageDealt.Count() + c.CharacterDied.Count();
    }
    static OrvanEngine::Ref<Hud::LegacyClipEntry> Entry(int32_t kind)
    {
        auto e = OrvanEngine::New<Hud::LegacyClipEntry>();
        e->kind = kind;
        // One clip per entry leaves nothing to choose between, so a kind leads to one known name:
        // kind 12 to "Clip12".
        e->clips = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::String>>>(1);
        (*e->clips)[0] = OrvanEngine::MakeString("Clip" + std::to_string(kind));
        return e;
    }
    // A model whose view owns the combat view; its one-shot kinds as given.
    std::pair<OrvanEngine::Ref<CharacterView>, OrvanEngine::Ref<Hud::LegacyCombatView>> MakeModel(const std::vector<int32_t>& oneShots)
    {
        go = OrvanEngine::New<OrvanEngine::GameObject>("bats");
        // The object is switched off before any component is added, so enabling waits until the
        // fields below are filled in. Added to an active object, the combat view would be enabled
        // with no clips and no facts.
        go->SetActive(false);
        const OrvanEngine::Ref<Hud::LegacyCombatView> legacy = go->AddComponent<Hud::LegacyCombatView>();
        legacy->oneShots = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<Hud::LegacyClipEntry>>>(static_cast<int32_t>(oneShots.size()));
        for (size_t i = 0; i < oneShots.size(); ++i)
            (*legacy->oneShots)[static_cast<int32_t>(i)] = Entry(oneShots[i]);
        // Only hit kind 2 gets an entry. Other kinds take the default push, which the tests use to
        // tell a found entry from a missing one.
        legacy->knockbacks = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Ref<Hud::LegacyKnockbackEntry>>>(1);
        (*legacy->knockbacks)[0] = OrvanEngine::New<Hud::LegacyKnockbackEntry>();
        (*legacy->knockbacks)[0]->kind = 2;
        (*legacy->knockbacks)[0]->push = Vector3(2, 1, 0);
        // The view and the fixture share one facts object, so a push made by the view can be read
        // from the fixture.
        legacy->facts = facts;
        const OrvanEngine::Ref<CharacterView> view = go->AddComponent<CharacterView>();
        // Both components come alive together here, with the clips, knockbacks and facts already
        // in place.
        go->SetActive(true);
        return {view, legacy};
    }
    // A character standing at the point, on a mover of its own.
    std::shared_ptr<Character> Fighter(const char* name, bool hero, Vector3 at)
    {
        auto c = std::make_shared<Character>();
        c->Name = name;
        c->IsHero = hero;
        // The body is stored before anything is added to it, so the fixture can destroy it even if
        // a later step fails.
        bodies.push_back(OrvanEngine::New<OrvanEngine::GameObject>(name));
        c->Mover = bodies.back()->AddComponent<CharacterMover>();
        c->Mover->set_Character(c.get());
        // The position matters for pushes: the direction of a blow is the line between the two
        // fighters' points.
        bodies.back()->get_transform()->set_position(at);
        return c;
    }
};

TEST_F(LegacyWorld, TheViewPlaysItsOwnCharactersOneShotsPushesAndHidesAndHearsNothingOnceDisabled)
{
    // An attack start plays one-shot 1 and a point action one-shot 2, so these two kinds cover
    // both events. Kind 12, the dive, is left out on purpose for the CanDive check further down.
    const auto [view, legacy] = MakeModel({1, 2});
    // The hero and the first bat share z = 4 and differ by 3 in x, so the blow between them runs
    // straight along x and the expected push is exactly 2,1,0.
    const auto mine = Fighter("Bat 1", false, {3, 0, 4}), other = Fighter("Bat 2", false, {}), hero = Fighter("Hero 0", true, {0, 0, 4});
    view->Setup(mine.get(), false);
    EXPECT_EQ(Handlers(), 4 + 1) << "the combat view's four and the character view's own defeat";
    // The view's lines are told while the fight is watched.
    const std::shared_ptr<const bool> watch = WatchFightCommand::Hold();
    OrvanEngine::scripttest::ScriptLogCapture log;
    // The other bat's events come first and would add lines of their own if the view heard them.
    // The comparison below takes the whole list, so one extra line fails it.
    hub->RaiseAttackStarted(other.get(), hero.get());
    hub->RaisePointActionStarted(other.get(), Vector3());
    hub->RaiseAttackStarted(mine.get(), hero.get());
    hub->RaisePointActionStarted(mine.get(), Vector3());
    EXPECT_EQ(MessagesWith(log, "Legacy views: "), (std::vector<std::string>{"Legacy views: bats plays one-shot 1 over 0.500 s",
                                                                             "Legacy views: bats plays one-shot 2 over 0.500 s"}));
    // A blow of hit kind 2 on the bat pushes it by that kind's entry; kind 0's default is zero.
    hub->RaiseDamageDealt(hero.get(), mine.get(), Vector3(), 1.0, false, false, false, HitKind(0), SkillKind(0), HitSource(0));
    // This blow has the kind that does push, but lands on the other bat. The list staying empty
    // shows that the target is checked, not just the kind.
    hub->RaiseDamageDealt(hero.get(), other.get(), Vector3(), 1.0, false, false, false, HitKind(2), SkillKind(0), HitSource(0));
    EXPECT_TRUE(facts->pushes.empty());
    hub->RaiseDamageDealt(hero.get(), mine.get(), Vector3(), 1.0, false, false, false, HitKind(2), SkillKind(0), HitSource(0));
    EXPECT_EQ(facts->pushes, (std::vector<std::string>{"Bat 1 2,1,0"})) << "along the blow from the hero, 1 up";
    EXPECT_EQ(MessagesWith(log, "is pushed").size(), 1u);
    EXPECT_FLOAT_EQ(legacy->KnockbackFor(2).x, 2.0f);
    EXPECT_FALSE(legacy->CanDive(0, hero.get(), mine.get())) << "no dive clip";
    hub->RaiseCharacterDied(other.get(), hero.get(), false, SkillKind(0));
    EXPECT_TRUE(view->get_IsVisible());
    hub->RaiseCharacterDied(mine.get(), hero.get(), false, SkillKind(0));
    EXPECT_FALSE(view->get_IsVisible()) << "the fallen body hides";
    // Pooled: the disabled model holds no handler and plays nothing.
    go->SetActive(false);
    // Zero includes the character view's own handler, so both components have let go of the hub.
    EXPECT_EQ(Handlers(), 0);
    EXPECT_FALSE(legacy->get_IsSubscribed());
    // Earlier one-shot lines would still match the search below, so the log is emptied before the
    // event that must stay silent.
    log.Clear();
    hub->RaiseAttackStarted(mine.get(), hero.get());
    EXPECT_TRUE(MessagesWith(log, "Legacy views: ").empty());
}

TEST_F(LegacyWorld, AHitWithoutItsClipWarnsAndADiveNeedsItsClipAndAHeroKiller)
{
    // Kind 2 is missing, so a point action has no clip to play, while kind 12 is present, so the
    // clip no longer stands in the way of a dive and only the killer decides.
    const auto [view, legacy] = MakeModel({1, 12});
    const auto mine = Fighter("Bat 1", false, {}), hero = Fighter("Hero 0", true, {}), rat = Fighter("Rat 3", false, {});
    view->Setup(mine.get(), false);
    const std::shared_ptr<const bool> watch = WatchFightCommand::Hold();
    OrvanEngine::scripttest::ScriptLogCapture log;
    hub->RaisePointActionStarted(mine.get(), Vector3());
    EXPECT_EQ(MessagesWith(log, "no one-shot 2 on bats").size(), 1u);
    EXPECT_TRUE(legacy->CanDive(0, hero.get(), mine.get()));
    EXPECT_FALSE(legacy->CanDive(0, rat.get(), mine.get()));
    // A death can come without a killer; null is answered with no dive rather than read.
    EXPECT_FALSE(legacy->CanDive(0, nullptr, mine.get()));
    // A preview shows the model in a menu: no fight event reaches it.
    view->Setup(mine.get(), true);
    log.Clear();
    hub->RaiseAttackStarted(mine.get(), hero.get());
    EXPECT_TRUE(MessagesWith(log, "Legacy views: ").empty());
}
TEST(CameraDive, ThePunchLastsToTheCurvesLastKeyAndNoKeysIsNoPunch)
{
    // This is a plain test without a fixture, so it puts the script bindings in place itself
    // before the first curve is made.
    OrvanEngine::scripttest::EnsureGameFacingBindings();
    struct Case
    {
        const char* name;
        std::vector<OrvanEngine::Keyframe> keys;
        float length;
    };
    const Case cases[] = {
        {"two keys: the last one's time", {{0, 0}, {0.3f, 1}}, 0.3f},
        {"one key: its time", {{0.25f, 1}}, 0.25f},
        {"no keys: no punch", {}, 0.0f},
    };
    for (const Case& c : cases)
    {
        auto curve = OrvanEngine::New<OrvanEngine::AnimationCurve>();
        // A key is a time and a value. The single-key row uses 0.25 and 1 so that a length taken
        // from the value instead of the time would show.
        for (const OrvanEngine::Keyframe& k : c.keys)
            curve->AddKey(k);
        EXPECT_FLOAT_EQ(Hud::DivePunchLength(curve), c.length) << c.name;
    }
    EXPECT_FLOAT_EQ(Hud::DivePunchLength(nullptr), 0.0f) << "no curve";
}

TEST(FightCapture, TheWordsMakeARequestOrAreRefusedByWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> words;
        const char* reason;   // empty: a request
    };
    // Some rows guard against easy parsing slips: nan fails every comparison, so a plain range
    // test can let it through; "0.5s" starts with a good number and must be refused for its tail;
    // "../a.png" has the right ending and must be refused for its path. Zero seconds is allowed,
    // 61 is past the end of the range.
    const Case cases[] = {
        {{"13", "0.6", "dive.png"}, ""},
        {{"17", "0", "swing.png", "bat_swarm"}, ""},
        {{"12", "0.6", "a.png"}, "event 12: 13, 16 or 17"},
        {{"13", "nan", "a.png"}, "seconds nan: a number from 0 to 60"},
        {{"13", "inf", "a.png"}, "seconds inf: a number from 0 to 60"},
        {{"13", "-1", "a.png"}, "seconds -1: a number from 0 to 60"},
        {{"13", "61", "a.png"}, "seconds 61: a number from 0 to 60"},
        {{"13", "0.5s", "a.png"}, "seconds 0.5s: a number from 0 to 60"},
        {{"13", "1", "../a.png"}, "file ../a.png: a plain file name ending in .png"},
        {{"13", "1", "sub/a.png"}, "file sub/a.png: a plain file name ending in .png"},
        {{"13", "1", "a.txt"}, "file a.txt: a plain file name ending in .png"},
        {{"13", "1"}, "capture EVENT SECONDS FILE [PROTOTYPE]: three or four words"},
    };
    for (const Case& c : cases)
    {
        // A fresh string for each row, so a reason left by one refusal cannot be taken for the
        // next row's; a request that is accepted must leave it empty.
        std::string reason;
        const auto request = Hud::FightCapture::Parse(c.words, reason);
        // The failure text reads the first two words, so a new row needs at least two.
        EXPECT_EQ(request.has_value(), std::string(c.reason).empty()) << c.words[0] << " " << c.words[1];
        EXPECT_EQ(reason, c.reason);
    }
    std::string reason;
    const auto r = Hud::FightCapture::Parse({"17", "0.25", "swing.png", "bat_swarm"}, reason);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->event, 17);
    EXPECT_FLOAT_EQ(r->seconds, 0.25f);
    EXPECT_EQ(r->file, "swing.png");
    EXPECT_EQ(r->prototype, "bat_swarm");
}

// A global because the replacement engine call is a plain function, which cannot capture the
// test's local state.
bool g_CaptureBatchMode = false;
bool CaptureBatchMode() { return g_CaptureBatchMode; }

// A batch-mode player draws nothing: the console refuses the word rather than save a blank frame as if it were one.
TEST(FightCapture, TheConsoleRefusesTheWordInBatchMode)
{
    constexpr const char* kCall = "OrvanEngine.Application::get_isBatchMode";
    const OrvanEngine::InternalCallEntry* engine = OrvanEngine::ResolveInternalCall(kCall);
    // The entry is copied, not pointed at, because registering the replacement below may overwrite
    // it. If the call was not registered, the copy has no function, and that tells the end of the
    // test to unregister instead of restoring.
    const OrvanEngine::InternalCallEntry saved = engine ? *engine : OrvanEngine::InternalCallEntry{};
    // The command table is shared by the whole process; this copy is put back at the end so the
    // word does not linger if this test added it.
    const std::vector<ConsoleCommands::Entry> table = ConsoleCommands::All();
    if (!ConsoleCommands::Select("capture 13 0 a.png"))
        Hud::FightCapture::RegisterConsoleWord();
    OrvanEngine::RegisterInternalCall(kCall, &CaptureBatchMode);
    // The words themselves are well formed, so a refusal can only come from batch mode.
    const std::optional<ConsoleCommands::Selection> word = ConsoleCommands::Select("capture 13 0 a.png");
    ASSERT_TRUE(word);
    for (bool batch : {true, false})
    {
        g_CaptureBatchMode = batch;
        if (!batch)
        {
            EXPECT_TRUE(word->Command->Create(word->Words)) << "a drawing player takes the request";
            continue;
        }
        try
        {
            word->Command->Create(word->Words);
            // Reached only if Create returned normally, which in batch mode is the failure.
            ADD_FAILURE() << "made in batch mode";
        }
        catch (const OrvanEngine::InvalidOperationException& e)
        {
            EXPECT_NE(std::string(e.what()).find(Hud::FightCapture::kBatchModeRefusal), std::string::npos) << e.what();
        }
    }
    g_CaptureBatchMode = false;
    if (saved.function)
        OrvanEngine::RegisterInternalCallRaw(kCall, saved.function, saved.type, saved.typeName);
    else
        OrvanEngine::UnregisterInternalCall(kCall);
    ConsoleCommands::Replace(table);
}

// Adds what a dive needs: test time that advances by frames, a camera to fly to, and a parent for
// the model to return to. The camera and the parent are separate objects, so the model's parent
// tells which stage the dive is in.
struct DiveWorld : LegacyWorld
{
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    OrvanEngine::Ref<OrvanEngine::GameObject> eye, views;
    void SetUp() override
    {
        LegacyWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>(true);
        eye = OrvanEngine::New<OrvanEngine::GameObject>("Eye");
        eye->AddComponent<OrvanEngine::Camera>();
        eye->get_transform()->set_position(Vector3(0, 5, -10));
        views = OrvanEngine::New<OrvanEngine::GameObject>("Views");
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(eye);
        OrvanEngine::Object::DestroyImmediate(views);
        time.reset();
        LegacyWorld::TearDown();
    }
    // The clip kinds match entries the dive tests hand to MakeModel: 12 for the flight and 2 for
    // the impact. The distance of 1.0 plus the camera's near plane of 0.3 gives the depth of 1.3,
    // and the curve's last key gives a punch of 0.3 s that ends at value 1.
    OrvanEngine::Ref<Hud::CameraDiveSettings> Settings()
    {
        auto s = OrvanEngine::New<Hud::CameraDiveSettings>();
        s->diveClipKind = 12;
        s->impactClipKind = 2;
        s->diveDuration = 0.2f;
        s->cameraDistance = 1.0f;
        s->impactScaleCurve = OrvanEngine::New<OrvanEngine::AnimationCurve>();
        s->impactScaleCurve->AddKey(OrvanEngine::Keyframe(0, 0));
        s->impactScaleCurve->AddKey(OrvanEngine::Keyframe(0.3f, 1));
        return s;
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            OrvanEngine::scripttest::RunTestFrame();
    }
};

// The body flies for 0.2 s to a point 1.3 in front of the camera (its near plane is 0.3), is
// glued to the camera for max(impact clip, 0.3 s punch), then is back under its parent, hidden.
TEST_F(DiveWorld, AHerosKillFliesIntoTheCameraStaysOnItAndGoesBackHidden)
{
    const auto [view, legacy] = MakeModel({1, 2, 12});
    // Passing true keeps the model's place in the world while it moves under its parent. This
    // parent is the one the dive must give back.
    go->get_transform()->SetParent(views->get_transform(), true);
    // The settings and camera are set after the model was enabled, which works because they are
    // needed only when the character dies.
    legacy->dive = Settings();
    legacy->diveCamera = eye->GetComponent<OrvanEngine::Camera>();
    const auto mine = Fighter("Bat 1", false, {2, 0, 3}), hero = Fighter("Hero 0", true, {});
    view->Setup(mine.get(), false);
    const std::shared_ptr<const bool> watch = WatchFightCommand::Hold();
    OrvanEngine::scripttest::ScriptLogCapture log;
    hub->RaiseCharacterDied(mine.get(), hero.get(), false, SkillKind(0));
    // An assertion that stops the test, because the lines below read through the dive.
    ASSERT_NE(legacy->get_Dive(), nullptr);
    EXPECT_TRUE(legacy->get_Dive()->get_IsRunning());
    // The view is held for as long as the dive runs, and the ordinary hiding of a fallen body,
    // whose log line is checked to be absent below, does not happen at the kill.
    EXPECT_TRUE(view->get_IsHeld());
    EXPECT_EQ(MessagesWith(log, "plays one-shot 12 over 0.200 s").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "falls and is hidden").size(), 0u);
    // Worked out by hand: the view's height at depth 1.3 is 2 x 1.3 x tan 30 degrees, its width that times the aspect.
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = legacy->diveCamera;
    // Half the vertical view angle is 30 degrees, so h is 2.6 x 0.577, about 1.50. The target may
    // lie up to half of w aside in x and half of h in z, while its y stays at the camera's 5.
    const float h = 2.0f * 1.3f * std::tan(3.14159265f / 6.0f), w = h * camera->get_aspect();
    const Vector3 target = legacy->get_Dive()->get_Target();
    EXPECT_LE(std::fabs(target.x), w / 2 + 1e-4f);
    EXPECT_NEAR(target.y, 5.0f, 1e-4f);
    EXPECT_LE(std::fabs(target.z - (-10.0f + 1.3f)), h / 2 + 1e-4f);
    // The frame counts belong to the durations in Settings. These 14 must outlast the 0.2 s flight
    // without reaching the end of the hold, the next 12 must complete the 0.3 s punch, and the
    // last 18 must finish the hold. Longer durations need more frames.
    Frames(14);
    EXPECT_EQ(legacy->get_Dive()->get_State(), 1) << "after the flight";
    EXPECT_EQ(go->get_transform()->get_parent(), eye->get_transform()) << "glued to the camera";
    const Vector3 at = go->get_transform()->get_position();
    EXPECT_NEAR(at.x, target.x, 1e-3f);
    EXPECT_NEAR(at.z, target.z, 1e-3f);
    Frames(12);
    // The model starts at size 1 and the curve ends at 1, which is added to it: 1 + 1 = 2.
    EXPECT_NEAR(go->get_transform()->get_lossyScale().x, 2.0f, 1e-3f) << "the punch ends at its size plus 1";
    Frames(18);
    EXPECT_FALSE(legacy->get_Dive()->get_IsRunning());
    EXPECT_EQ(go->get_transform()->get_parent(), views->get_transform()) << "back under its parent";
    EXPECT_FALSE(view->get_IsVisible());
    EXPECT_FALSE(view->get_IsHeld());
}

// A dive cut short by each way a view goes: the model leaves the camera and hides at once.
TEST_F(DiveWorld, ADiveCutShortPutsTheModelBackAndHidesIt)
{
    struct Case
    {
        const char* name;
        // Each way of cutting the dive gets both the view and the combat view, so one signature
        // fits rows that act on either.
        std::function<void(CharacterView&, Hud::LegacyCombatView&)> cut;
    };
    // A model switched off cannot move as it goes: it is back once it is next switched on.
    const Case cases[] = {
        {"the view recycled", [](CharacterView& v, Hud::LegacyCombatView&) { v.Unbind(); }},
        {"the model disabled", [](CharacterView& v, Hud::LegacyCombatView&) {
             v.get_gameObject()->SetActive(false);
             v.get_gameObject()->SetActive(true);
         }},
        {"the dive stopped", [](CharacterView&, Hud::LegacyCombatView& l) { l.StopDive(); }},
    };
    // The characters outlive every case: their bodies stay in the world.
    const auto mine = Fighter("Bat 1", false, {}), hero = Fighter("Hero 0", true, {});
    for (const Case& c : cases)
    {
        const auto [view, legacy] = MakeModel({1, 2, 12});
        go->get_transform()->SetParent(views->get_transform(), true);
        legacy->dive = Settings();
        legacy->diveCamera = eye->GetComponent<OrvanEngine::Camera>();
        view->Setup(mine.get(), false);
        hub->RaiseCharacterDied(mine.get(), hero.get(), false, SkillKind(0));
        Frames(14);
        // The cut only proves something if the model really hangs on the camera at this moment, so
        // the test stops here if it does not.
        ASSERT_EQ(go->get_transform()->get_parent(), eye->get_transform()) << c.name;
        c.cut(*view, *legacy);
        EXPECT_EQ(go->get_transform()->get_parent(), views->get_transform()) << c.name;
        EXPECT_FALSE(view->get_IsVisible()) << c.name;
        EXPECT_FALSE(view->get_IsHeld()) << c.name;
        // A dive that was cut is dropped altogether, unlike one that ran to its end, which can
        // still be asked and answers that it is not running.
        EXPECT_EQ(legacy->get_Dive(), nullptr) << c.name;
        // With the 14 frames before the cut this makes 44, as many as a full dive is given, so any
        // part still running would have moved the model by now.
        Frames(30);
        EXPECT_EQ(go->get_transform()->get_parent(), views->get_transform()) << c.name << ": nothing runs on";
        OrvanEngine::Object::DestroyImmediate(go);
        // MakeModel is about to store the next model here, and after the last case TearDown must
        // not destroy this one a second time.
        go = nullptr;
    }
}

TEST_F(LegacyWorld, ADiveClipWithoutSettingsHidesTheBodyWithAWarning)
{
    // The dive clip is there but the settings are left unset, so the kill asks for a dive that
    // cannot start and the body must take the ordinary way out.
    const auto [view, legacy] = MakeModel({1, 2, 12});
    const auto mine = Fighter("Bat 1", false, {}), hero = Fighter("Hero 0", true, {});
    view->Setup(mine.get(), false);
    // No watch is held here: the warning is logged even when nobody watches the fight, unlike the
    // lines about one-shots.
    OrvanEngine::scripttest::ScriptLogCapture log;
    hub->RaiseCharacterDied(mine.get(), hero.get(), false, SkillKind(0));
    EXPECT_EQ(MessagesWith(log, "has a dive clip but no dive settings").size(), 1u);
    EXPECT_EQ(legacy->get_Dive(), nullptr);
    EXPECT_FALSE(view->get_IsVisible());
}
} // namespace
} // namespace Game::test

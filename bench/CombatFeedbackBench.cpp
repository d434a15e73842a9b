// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas OrvanParticles OrvanAnimation GTest::gtest
// One fight frame of the combat animation side for 50 characters in the game's headless test
// world, against its reference in the same run: each model's combat feedback view writes its
// locomotion state and speed factor, and 20 hits raise their events 16, 17 and 18 on the
// game's hub, whose rules (an attack rule over a default one on event 17, an ability rule on
// 18) are dispatched by every model's router by priority; against a loop writing the same
// animator parameters and triggers from a table worked out before the run. The animators are
// the engine's, with no controller: both sides pay the same engine calls, the bench weighs
// what the views and their routers add to them. The traced case adds the line each fired
// trigger logs while the console word `triggers` is on, written to a file as a player's are.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;

// The animation module's classes must be known before the world registers every class.
void AddAnimationClassesAtStart(void*) { AddAnimationModuleClasses(); }
StaticInitCleanupEntry s_AnimationClasses(&AddAnimationClassesAtStart, nullptr, 0);

constexpr int32_t kCharacters = 50;
constexpr int32_t kHits = 20;

struct FeedbackBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

struct NoBuffs final : Game::IBuffQueries
{
    float GetStatBonus(Game::Character&, Game::StatKind) override { return 0.0f; }
    bool HasEffect(Game::Character&, int32_t) override { return false; }
    float GetCooldownBonus(Game::Character&, int32_t) override { return 0.0f; }
    void ApplyEffect(Game::Character&, int32_t, int32_t, Game::Character&, float, double) override {}
};

Ref<Game::Hud::CombatAnimationRule> Rule(int32_t key, Game::Hud::CombatTrigger trigger, int32_t priority)
{
    const Ref<Game::Hud::CombatAnimationRule> rule = OrvanEngine::New<Game::Hud::CombatAnimationRule>();
    rule->key = key;
    rule->trigger = static_cast<int32_t>(trigger);
    rule->condition = OrvanEngine::New<Game::Hud::CombatAnimationCondition>();
    rule->condition->priority = priority;
    return rule;
}

// The console's lines go to a temporary file for the run, as a player's output does.
struct ConsoleToFile
{
    FILE* file = std::tmpfile();
    FILE* previous = SetConsoleStream(file);
    ~ConsoleToFile()
    {
        SetConsoleStream(previous);
        if (file)
            std::fclose(file);
    }
};

struct FeedbackBench
{
    FeedbackBenchWorld world;
    std::shared_ptr<Game::GameSignalHub> hub = std::make_shared<Game::GameSignalHub>();
    std::shared_ptr<Game::CharacterPrototype> prototype = std::make_shared<Game::CharacterPrototype>();
    std::vector<std::shared_ptr<Game::Character>> characters;
    std::vector<Ref<Game::CharacterView>> views;
    std::vector<Ref<Game::Hud::CombatFeedbackView>> feedback;
    std::vector<Ref<OrvanEngine::Animator>> animators;
    // The reference's table: per character its locomotion state and speed factor, per hit its two triggers.
    std::vector<int32_t> locomotion;
    std::vector<float> speed;
    std::vector<int32_t> hitTargets;
    int32_t locomotionHash = 0, speedHash = 0, attackHash = 0, abilityHash = 0;

    FeedbackBench()
    {
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        static const bool animation = [] {
            InitializeAnimationModuleClasses();
            RegisterAnimatorBindings();
            return true;
        }();
        (void)animation;
        Game::ServiceRegistry::set_Events(hub);
        Game::ServiceRegistry::set_BuffService(std::make_shared<NoBuffs>());
        Game::ServiceRegistry::set_Game(std::make_shared<Game::GameModel>());
        prototype->StatValues.Set("MoveSpeed", 1.5);
        prototype->Initialize();
        const auto rules = OrvanEngine::New<OrvanEngine::Array<Ref<Game::Hud::CombatAnimationRule>>>(3);
        (*rules)[0] = Rule(0, Game::Hud::CombatTrigger::Attack, 1);
        (*rules)[1] = Rule(0, Game::Hud::CombatTrigger::Hit, 0);
        (*rules)[2] = Rule(1, Game::Hud::CombatTrigger::Ability, 1);
        for (int32_t i = 0; i < kCharacters; ++i)
        {
            auto c = std::make_shared<Game::Character>();
            c->Name = "Unit " + std::to_string(i);
            c->IsEnemy = true;
            c->Prototype = prototype;
            c->IsMoving = i % 3 == 0;
            characters.push_back(c);
            const Ref<OrvanEngine::GameObject> model = OrvanEngine::New<OrvanEngine::GameObject>("Model");
            const Ref<OrvanEngine::GameObject> body = OrvanEngine::New<OrvanEngine::GameObject>("Body");
            body->get_transform()->SetParent(model->get_transform(), false);
            animators.push_back(body->AddComponent<OrvanEngine::Animator>());
            if (!animators.back())
                std::abort();
            const Ref<Game::Hud::CombatFeedbackView> f = model->AddComponent<Game::Hud::CombatFeedbackView>();
            // The rules are read as the router is made: made again with them.
            f->OnDisable();
            f->rules = rules;
            f->OnEnable();
            const Ref<Game::CharacterView> view = model->AddComponent<Game::CharacterView>();
            view->Setup(c.get(), false);
            feedback.push_back(f);
            views.push_back(view);
            locomotion.push_back(c->IsMoving ? 1 : 0);
            speed.push_back(Game::Hud::CombatFeedbackView::SpeedFactor(0, 1.5f, 1.5f, f->speedBlend, 1.0f));
        }
        for (int32_t h = 0; h < kHits; ++h)
            hitTargets.push_back((h * 7) % kCharacters);
        locomotionHash = Game::Hud::CombatFeedbackView::LocomotionParameter();
        speedHash = Game::Hud::CombatFeedbackView::SpeedParameter();
        attackHash = OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Attack"));
        abilityHash = OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Ability"));
    }
    ~FeedbackBench()
    {
        for (const Ref<Game::Hud::CombatFeedbackView>& f : feedback)
            OrvanEngine::Object::DestroyImmediate(f->get_gameObject());
        feedback.clear();
        views.clear();
        animators.clear();
        characters.clear();
        Game::ServiceRegistry::ClearServices();
        Game::ServiceRegistry::ClearEvents();
        world.TearDown();
    }

    void GameFrame()
    {
        for (const Ref<Game::Hud::CombatFeedbackView>& f : feedback)
            f->Update();
        for (int32_t target : hitTargets)
        {
            Game::Character* victim = characters[static_cast<size_t>(target)].get();
            Game::Character* striker = characters[static_cast<size_t>((target + 1) % kCharacters)].get();
            hub->RaiseDamageDealt(striker, victim, OrvanEngine::Vector3(0, 0, 0), 5.0, false, false, false, Game::HitKind{}, Game::SkillKind{}, Game::HitSource{});
            hub->RaiseAttackStarted(striker, victim);
            hub->RaisePointActionStarted(striker, OrvanEngine::Vector3(0, 0, 0));
        }
    }

    void ReferenceFrame()
    {
        for (size_t i = 0; i < animators.size(); ++i)
        {
            animators[i]->SetInteger(locomotionHash, locomotion[i]);
            animators[i]->SetFloat(speedHash, speed[i]);
        }
        for (int32_t target : hitTargets)
        {
            const Ref<OrvanEngine::Animator>& striker = animators[static_cast<size_t>((target + 1) % kCharacters)];
            striker->SetTrigger(attackHash);
            striker->SetTrigger(abilityHash);
        }
    }
};

void RunFightFrame(benchmark::State& state, bool traced)
{
    // The triggers' lines go where the player writes them, a file, not into the bench's report.
    ConsoleToFile sink;
    FeedbackBench bench;
    Game::Hud::CombatFeedbackView::SetTriggerTrace(traced);
    benchpair::RunPair(
        state, 20, [&] { bench.GameFrame(); }, [&] { bench.ReferenceFrame(); });
    Game::Hud::CombatFeedbackView::SetTriggerTrace(false);
    state.counters["characters"] = kCharacters;
    state.counters["hits"] = kHits;
}

// As the game plays: nobody reads the fired triggers.
void FightFrameOf50CharactersAgainstATableLoop(benchmark::State& state) { RunFightFrame(state, false); }
BENCHMARK(FightFrameOf50CharactersAgainstATableLoop)->Unit(benchmark::kMicrosecond);

// With the console word `triggers` on: a line a fired trigger (40 a frame) to the log file.
void TracedFightFrameOf50CharactersAgainstATableLoop(benchmark::State& state) { RunFightFrame(state, true); }
BENCHMARK(TracedFightFrameOf50CharactersAgainstATableLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

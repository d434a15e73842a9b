// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas OrvanParticles GTest::gtest
// The scene side of a fight in the game's headless test world (null device), each case against
// its reference in the same run. One fight frame for 50 characters: their views following
// the movers (with a hit flash started on one enemy a frame and refreshed on all flashing),
// 100 effects following them ticked by the tracker, the camera's follow controller stepped;
// against a flat loop making the same transform and colour writes from precomputed values.
// And 200 effects spawned through EffectsManager::PlayAt and its tracker and retired by
// the tracker (placed, scaled, played; reset and given back), against taking the same
// instances from the pool directly, placing and playing them, then resetting them and giving
// them back. And one tracker update of 500 live effects (follow, step and timed chains) against a plain
// loop over the same instances.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Presentation/SceneViews/SceneCameraSeams.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "Game/Presentation/Effects/EffectInstanceTracker.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/Effects/ParticleEffect.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/Tests/ParticleFacingBindings.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;

constexpr int32_t kKind = static_cast<int32_t>(Game::EffectKind::Strike);
constexpr int32_t kEffects = 200;

struct EffectsBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

struct EffectsBench
{
    EffectsBenchWorld world;
    Ref<Game::EffectsManager> manager;
    Ref<OrvanEngine::GameObject> prefab;

    EffectsBench()
    {
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureParticleFacingBindings();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        manager = Game::EffectsManager::Create(nullptr);
        Game::Ui::ServiceRegistry::SetObject(Game::Ui::UiService::Effects, manager);
        // An effect as the data has it: a root with one system that does not loop.
        prefab = OrvanEngine::New<OrvanEngine::GameObject>("Strike");
        const Ref<OrvanEngine::ParticleSystem> system = prefab->AddComponent<OrvanEngine::ParticleSystem>();
        system->set_loop(false);
        system->set_startSize(0.5f);
        prefab->SetActive(false);
        manager->get_Tracker()->get_Factory().SetPrefab(kKind, prefab);
    }
    ~EffectsBench()
    {
        OrvanEngine::Object::DestroyImmediate(manager->get_gameObject());
        manager = nullptr;
        Game::Ui::ServiceRegistry::SetObject(Game::Ui::UiService::Effects, nullptr);
        OrvanEngine::Object::DestroyImmediate(prefab);
        world.TearDown();
    }
};

void SpawnAndRetire200EffectsThroughTheManagerAgainstThePoolDirectly(benchmark::State& state)
{
    EffectsBench b;
    Game::EffectInstanceTracker& tracker = *b.manager->get_Tracker();
    Game::EffectInstanceTracker::Pool& pool = tracker.get_SharedPool();
    std::vector<Ref<Game::ParticleEffect>> taken;
    taken.reserve(kEffects);
    bool ok = true;
    // Both sides take the same instances: the pool holds 200 once the first round made them.
    benchpair::RunPair(
        state, 1,
        [&] {
            for (int32_t i = 0; i < kEffects; ++i)
                ok = b.manager->PlayAt(kKind, 0, nullptr, static_cast<float>(i % 20), 0, static_cast<float>(i / 20)) && ok;
            ok = ok && tracker.get_Count() == kEffects;
            tracker.ReleaseAll();
        },
        [&] {
            for (int32_t i = 0; i < kEffects; ++i)
            {
                const Ref<OrvanEngine::GameObject> go = pool.Get(kKind);
                const Ref<Game::ParticleEffect> effect = go->GetComponent<Game::ParticleEffect>();
                effect->SetPosition(static_cast<float>(i % 20), 0, static_cast<float>(i / 20));
                effect->Activate();
                effect->Play();
                taken.push_back(effect);
            }
            for (size_t i = taken.size(); i-- > 0;)
            {
                taken[i]->Reset();
                pool.Release(taken[i]->get_gameObject(), kKind);
            }
            taken.clear();
        });
    state.counters["made"] = pool.CountCreated(kKind);
    if (!ok)
        state.SkipWithError("the manager did not play 200 effects");
}
BENCHMARK(SpawnAndRetire200EffectsThroughTheManagerAgainstThePoolDirectly);

constexpr int32_t kCharacters = 50;
constexpr float kFrame = 1.0f / 60.0f;

void FightFrameOf50CharactersAgainstAFlatLoop(benchmark::State& state)
{
    EffectsBench b;
    using OrvanEngine::Vector3;
    Game::AppSettings::TierOverride = 3;
    Game::test::TestDevice::UnscaledDeltaTime() = kFrame;
    auto model = std::make_shared<Game::GameModel>();
    model->player = std::make_shared<Game::Player>();
    model->currentFloor = std::make_shared<Game::FloorState>();
    model->currentFloor->phase = static_cast<int32_t>(Game::FloorPhase::Fight);
    Game::ServiceRegistry::set_Game(model);
    Ref<Game::SceneViewManager> views;
    {
        // No camera prefab in the test world's resources: the bench gives the manager its rig.
        views = Game::SceneViewManager::Create(nullptr);
    }
    Game::Ui::ServiceRegistry::SetObject(Game::Ui::UiService::SceneViews, views);
    const Ref<OrvanEngine::GameObject> rigObject = OrvanEngine::New<OrvanEngine::GameObject>("SceneCamera");
    rigObject->get_transform()->set_position(Vector3(0, 13.5f, -14.75f));
    OrvanEngine::New<OrvanEngine::GameObject>("BackgroundCamera")->AddComponent<Game::BackgroundCamera>()->get_transform()->SetParent(rigObject->get_transform(), false);
    rigObject->AddComponent<OrvanEngine::Camera>();
    const Ref<Game::SceneCamera> camera = rigObject->AddComponent<Game::SceneCamera>();
    views->set_SceneCameraForTest(camera);
    // A looping effect: each follows its character for the whole run.
    b.prefab->GetComponent<OrvanEngine::ParticleSystem>()->set_loop(true);
    const Ref<OrvanEngine::Material> material = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::scripttest::MakeTestShader("Bench/Model", 1));
    std::vector<std::shared_ptr<Game::Character>> characters;
    std::vector<Ref<Game::CharacterView>> shown;
    for (int32_t i = 0; i < kCharacters; ++i)
    {
        auto c = std::make_shared<Game::Character>();
        c->Name = "Unit " + std::to_string(i);
        c->IsHero = i == 0;
        const Ref<OrvanEngine::GameObject> body = OrvanEngine::New<OrvanEngine::GameObject>(c->Name);
        body->get_transform()->set_position(Vector3(static_cast<float>(i % 10), 0, static_cast<float>(i / 10)));
        c->Mover = body->AddComponent<Game::CharacterMover>();
        c->Mover->set_Character(c.get());
        views->ShowCharacter(c.get());
        const Ref<Game::CharacterView> view = views->GetCharacterView(c.get());
        // A model part to flash: one renderer with its own material.
        const Ref<OrvanEngine::GameObject> part = OrvanEngine::New<OrvanEngine::GameObject>("Body");
        part->get_transform()->SetParent(view->get_ModelRoot(), false);
        part->AddComponent<OrvanEngine::MeshFilter>();
        part->AddComponent<OrvanEngine::MeshRenderer>()->set_sharedMaterial(material);
        view->ScaleTo(1.0f, 0.0f);
        shown.push_back(view);
        characters.push_back(c);
        for (int32_t k = 0; k < 2; ++k)
            b.manager->PlayOn(c->Mover->get_Transform(), kKind, nullptr, 0, -1, 1, 1);
    }
    camera->SetTarget(characters[0].get());
    Game::ISceneCameraController* controller = camera->get_Controller();
    // Where each mover goes each frame: a small circle, precomputed for 60 frames.
    constexpr int32_t kFrames = 60;
    std::vector<Vector3> paths(static_cast<size_t>(kFrames * kCharacters));
    for (int32_t f = 0; f < kFrames; ++f)
        for (int32_t i = 0; i < kCharacters; ++i)
        {
            const float a = static_cast<float>(f) * 0.1f + static_cast<float>(i);
            paths[static_cast<size_t>(f * kCharacters + i)] = Vector3(static_cast<float>(i % 10) + 0.3f * std::cos(a), 0, static_cast<float>(i / 10) + 0.3f * std::sin(a));
        }
    // The flat loop's inputs: the same places, a turn and a colour per view.
    std::vector<Ref<OrvanEngine::Transform>> viewTransforms, effectTransforms;
    std::vector<Ref<OrvanEngine::Renderer>> parts;
    for (const Ref<Game::CharacterView>& view : shown)
    {
        viewTransforms.push_back(view->get_ModelRoot());
        parts.push_back(view->get_gameObject()->GetComponentInChildren<OrvanEngine::MeshRenderer>(true));
    }
    for (const Ref<Game::ParticleEffect>& effect : b.manager->get_Tracker()->GetInstances())
        effectTransforms.push_back(effect->get_transform());
    const Ref<OrvanEngine::Material> flatMaterial = OrvanEngine::New<OrvanEngine::Material>(material);
    const OrvanEngine::Quaternion turn = OrvanEngine::Quaternion::get_identity();
    const Ref<OrvanEngine::Transform> rig = camera->get_Rig();
    int32_t frame = 0;
    bool ok = controller != nullptr && b.manager->get_LiveCount() == 2 * kCharacters;
    const auto move = [&](int32_t f) {
        for (int32_t i = 0; i < kCharacters; ++i)
            characters[static_cast<size_t>(i)]->Mover->get_Transform()->set_position(paths[static_cast<size_t>(f * kCharacters + i)]);
    };
    benchpair::RunTimedPair(
        state, 1,
        [&](benchpair::Stopwatch& watch) {
            const int32_t f = frame++ % kFrames;
            move(f);
            watch.Start();
            shown[static_cast<size_t>(1 + f % (kCharacters - 1))]->OnHit(5);
            views->LateUpdate();
            b.manager->LateUpdate();
            controller->Step(kFrame);
            watch.Stop();
        },
        [&](benchpair::Stopwatch& watch) {
            const int32_t f = frame % kFrames;
            move(f);
            watch.Start();
            for (int32_t i = 0; i < kCharacters; ++i)
            {
                const Ref<OrvanEngine::Transform>& t = viewTransforms[static_cast<size_t>(i)];
                t->set_position(paths[static_cast<size_t>(f * kCharacters + i)]);
                t->set_rotation(turn);
                t->set_localScale(Vector3(1, 1, 1));
                // The flash's colour write on the views a hit has lit (about a tenth of them).
                if (i % 10 == f % 10)
                    flatMaterial->set_color(OrvanEngine::Color(1, 0.8f, 0.8f, 1));
            }
            for (size_t k = 0; k < effectTransforms.size(); ++k)
                effectTransforms[k]->set_position(paths[static_cast<size_t>(f * kCharacters) + k / 2]);
            rig->set_position(paths[static_cast<size_t>(f * kCharacters)] + Vector3(0, 13.5f, -14.75f));
            watch.Stop();
        });
    ok = ok && b.manager->get_LiveCount() == 2 * kCharacters && views->get_ViewCount() == kCharacters;
    ok = ok && std::any_of(shown.begin(), shown.end(), [](const Ref<Game::CharacterView>& v) { return v->get_FlashApplied(); });
    state.counters["effects"] = b.manager->get_LiveCount();
    b.manager->get_Tracker()->ReleaseAll();
    Game::Ui::ServiceRegistry::SetObject(Game::Ui::UiService::SceneViews, nullptr);
    Game::ServiceRegistry::set_Game(nullptr);
    Game::AppSettings::TierOverride = 0;
    if (!ok)
        state.SkipWithError("the frame did not keep 50 views and 100 effects");
}
BENCHMARK(FightFrameOf50CharactersAgainstAFlatLoop);
constexpr int32_t kLiveEffects = 500;

// One tracker update of 500 live effects: a third follow one of 50 moving targets, half count a lifetime
// down, all step their fade; against a plain loop over the same instances making the same moves,
// countdowns, steps and alive checks.
void UpdateOf500LiveEffectsAgainstAPlainLoop(benchmark::State& state)
{
    EffectsBench b;
    // Looping, so that none ends while it is timed.
    b.prefab->GetComponent<OrvanEngine::ParticleSystem>()->set_loop(true);
    Game::EffectInstanceTracker& tracker = *b.manager->get_Tracker();
    std::vector<Ref<OrvanEngine::GameObject>> targets;
    for (int32_t i = 0; i < kCharacters; ++i)
        targets.push_back(OrvanEngine::New<OrvanEngine::GameObject>("Target"));
    for (int32_t i = 0; i < kLiveEffects; ++i)
    {
        const Ref<OrvanEngine::Transform> target = i % 3 == 0 ? targets[static_cast<size_t>(i % kCharacters)]->get_transform() : Ref<OrvanEngine::Transform>();
        const float lifetime = i % 2 == 0 ? 1.0e6f : -1.0f;
        tracker.Spawn(kKind, target ? Game::EffectSpawnRequest::AtTransform(target, target, false, 1, lifetime, 1)
                                    : Game::EffectSpawnRequest::AtPoint(nullptr, false, static_cast<float>(i % 20), 0, static_cast<float>(i / 20), 1, lifetime));
    }
    // The plain loop's inputs: each instance, its target's transform (or none) and whether it is timed.
    struct Flat
    {
        Ref<Game::ParticleEffect> effect;
        Ref<OrvanEngine::Transform> self, target;
        bool timed;
    };
    std::vector<Flat> flat;
    for (const Ref<Game::ParticleEffect>& e : tracker.GetInstances())
        flat.push_back(Flat{e, e->get_transform(), e->get_Target(), e->get_RemainingTime() >= 0});
    int32_t frame = 0;
    const auto move = [&] {
        ++frame;
        for (size_t i = 0; i < targets.size(); ++i)
            targets[i]->get_transform()->set_position(OrvanEngine::Vector3(static_cast<float>(i), 0, static_cast<float>(frame % 100) * 0.01f));
    };
    bool ok = tracker.get_Count() == kLiveEffects;
    benchpair::RunPair(
        state, 1,
        [&] {
            move();
            tracker.Update(kFrame);
        },
        [&] {
            move();
            for (Flat& f : flat)
            {
                if (f.timed)
                {
                    const float left = f.effect->get_RemainingTime() - kFrame;
                    f.effect->set_RemainingTime(left);
                    if (left <= 0)
                        f.effect->Stop();
                }
                f.effect->Step(kFrame);
                if (f.target)
                {
                    if (f.target->get_gameObject()->get_activeInHierarchy())
                        f.self->set_position(f.target->get_position());
                    else
                        f.effect->Stop();
                }
                ok = f.effect->IsAlive() && ok;
            }
        });
    ok = ok && tracker.get_Count() == kLiveEffects;
    state.counters["effects"] = tracker.get_Count();
    tracker.ReleaseAll();
    for (const Ref<OrvanEngine::GameObject>& t : targets)
        OrvanEngine::Object::DestroyImmediate(t);
    if (!ok)
        state.SkipWithError("the tracker did not keep 500 live effects");
}
BENCHMARK(UpdateOf500LiveEffectsAgainstAPlainLoop);
} // namespace

BENCHMARK_MAIN();

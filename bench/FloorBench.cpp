// bench-deps: OrvanGame OrvanScriptingBindings OrvanLoading OrvanPlayer
// A floor's set-up paths, against the engine calls they stand on, in the same
// run: 500 block slots filled from the block pool (each slot's earlier block
// removed first), against instantiating the same prefab at the same places and
// destroying the earlier copy directly; and a group of 8 characters spawned
// through the character pool and released to it again, against instantiating
// 8 objects with the same components and destroying them. And every fighter's search for
// its nearest enemy on fields of one hero among 100 and 1,000 enemies (the AI's, by side),
// against the same searches by a scan of everyone (each candidate's ally test asking the
// status watcher) and by plain loops over the other side's positions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Game/Bootstrap/GameScriptClasses.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "Game/Gameplay/Ai/AiWorld.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Floors/DungeonBlocks.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ResourceBindings.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"
#include "bench/BenchPair.h"

namespace
{
using namespace Game;
using OrvanEngine::Ref;
using EngineObject = OrvanEngine::GameObject;

constexpr int kSlots = 500;
// Sets the size of the spawned group and is also handed to the character pool's constructor.
constexpr int kGroup = 8;

// Constant answers keep floor rules out of the spawn timings. The same holds for the curve, buff,
// status and body types that follow.
struct NoFloor final : IFloorFacts
{
    bool HasModifier(FloorState&, int32_t) override { return false; }
    int32_t GetFloorNumber(FloorState&) override { return 1; }
    int32_t CountActiveCharacters(FloorState&) override { return 0; }
    bool IsStandardFloor(FloorState&) override { return false; }
};
struct FlatCurve final : ILevelCurve
{
    double GetHealth(Character&) override { return 25.0; }
    double GetAttack(Character&) override { return 3.0; }
};
struct NoBuffs final : IBuffQueries
{
    float GetStatBonus(Character&, StatKind) override { return 0.0f; }
    bool HasEffect(Character&, int32_t) override { return false; }
    float GetCooldownBonus(Character&, int32_t) override { return 0.0f; }
    void ApplyEffect(Character&, int32_t, int32_t, Character&, float, double) override {}
};
// Nobody is ever affected, yet the ally tests in the scan benchmark still pay for the virtual call
// when they ask.
struct NoneAffected final : IStatusWatcher
{
    bool IsAffected(const Character&) override { return false; }
};
struct NoBodies final : ICharacterBodies
{
    void SizeController(const Ref<EngineObject>&, float, float) override {}
};

// The engine set-up, the block slots and the battlefield, shared by all the benchmarks here.
// Whatever one of them leaves on the slots or the field is seen by the next, so each has to clean
// up or cope with what it finds.
struct World
{
    Ref<DungeonBlockInfo> block;
    std::vector<Ref<DungeonBlockSlot>> slots;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CharacterPrototypeRegistry> prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    Ref<EngineObject> characterPrefab;

    // The order matters: engine classes are registered before the managers are created from them,
    // and script classes and bindings before the first script object is made. The prefab, slots
    // and characters come last because they use all of these.
    World()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeLoadingModuleClasses();
        InitializeObjectsModuleClasses();
        // Created only when there is none yet, so that an existing manager is not replaced.
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        SetManager(kResourceManager, CreateObjectFromCode<ResourceManager>());
        auto* tags = CreateObjectFromCode<TagManager>();
        tags->RegisterTag(20001, "Enemy");
        tags->RegisterTag(20002, "Companion");
        SetManager(kTagManager, tags);
        // The block benchmark runs this manager's update by hand to carry out deferred destroys.
        SetManager(kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
        OrvanEngine::RegisterEngineScriptLibraryClasses();
        OrvanEngine::RegisterOrvanEngineScriptClasses();
        // The game's presentation classes derive from the UI library's.
        OrvanEngine::UI::RegisterUIScriptClasses();
        Game::RegisterGameScriptClasses();
        GetCoreScriptingClasses();
        InstallBindingObjectHooks();
        InstallScriptBehaviourHooks();
        RegisterBehaviourBindings();
        RegisterTimeBindings();   // coroutine waits read the clocks
        RegisterComponentBindings();
        RegisterGameObjectBindings();
        RegisterObjectBindings();
        RegisterTransformBindings();
        RegisterResourceBindings();
        InstallResourceScriptingHooks();
        RegisterSceneBindings();
        InstallSceneScriptingHooks();
        RegisterScriptableObjectBindings();
        RegisterApplicationBindings();
        RegisterRandomBindings();
        RegisterMathBindings();

        // A block prefab of three parts, the pool's only block of set 1, type 1.
        Ref<EngineObject> prefab = OrvanEngine::New<EngineObject>("Hall");
        // With its root, the prefab is four objects, so a round of 500 copies makes 2,000.
        for (const char* part : {"Floor", "Wall", "Pillar"})
            OrvanEngine::New<EngineObject>(part)->get_transform()->SetParent(prefab->get_transform());
        // The component sits on the prefab's root, which lets the direct side get the same prefab
        // back through block->get_gameObject().
        block = prefab->AddComponent<DungeonBlockInfo>();
        Ref<DungeonBlockPool> pool = OrvanEngine::ScriptableObject::CreateInstance<DungeonBlockPool>();
        pool->Sets = OrvanEngine::New<OrvanEngine::List<Ref<DungeonBlockSetEntry>>>();
        Ref<DungeonBlockSetEntry> set = OrvanEngine::New<DungeonBlockSetEntry>();
        set->Id = 1;
        set->Types = OrvanEngine::New<OrvanEngine::List<Ref<DungeonBlockTypeEntry>>>();
        Ref<DungeonBlockTypeEntry> type = OrvanEngine::New<DungeonBlockTypeEntry>();
        type->BlockType = 1;
        type->Blocks = OrvanEngine::New<OrvanEngine::List<Ref<DungeonBlockEntry>>>();
        // As the only entry of its type, this block is the sole candidate, so the pool's choice
        // can't make rounds differ.
        Ref<DungeonBlockEntry> entry = OrvanEngine::New<DungeonBlockEntry>();
        entry->Weight = 1;
        entry->Prefab = block;
        type->Blocks->Add(entry);
        set->Types->Add(type);
        pool->Sets->Add(set);
        DungeonBlockPool::Current() = pool;
        for (int i = 0; i < kSlots; ++i)
        {
            Ref<EngineObject> go = OrvanEngine::New<EngineObject>("slot");
            // A grid 25 slots wide with steps of 8. Slot 30 stands at x = (30 % 25) * 8 = 40 and z
            // = (30 / 25) * 8 = 8; the integer division has to happen before the cast.
            go->get_transform()->set_position(OrvanEngine::Vector3(static_cast<float>(i % 25) * 8, 0, static_cast<float>(i / 25) * 8));
            Ref<DungeonBlockSlot> slot = go->AddComponent<DungeonBlockSlot>();
            // Matches the BlockType of the single type entry above; with another value the slot
            // would ask for a type that the pool does not list.
            slot->BlockType = 1;
            slots.push_back(slot);
        }

        // The characters' world: a floor with a battlefield and one prototype.
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ServiceRegistry::set_BuffService(std::make_shared<NoBuffs>());
        ServiceRegistry::set_StatusWatcher(std::make_shared<NoneAffected>());
        // The pool is set up for kGroup characters, but the search benchmarks hold 101 and 1,001
        // at once, so it needs a growth policy that lets it pass that number.
        ServiceRegistry::SetObject(GameService::CharacterPool,
                                   std::make_shared<CharacterPool>(std::make_shared<CharacterPoolFactory>(nullptr, -1), kGroup, PoolGrowth::AddOne, false));
        CharacterSeams::Floors() = std::make_shared<NoFloor>();
        CharacterSeams::LevelCurve() = std::make_shared<FlatCurve>();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        ICharacterBodies::Current() = std::make_shared<NoBodies>();
        auto rat = std::make_shared<CharacterPrototype>();
        rat->Id = "rat";
        rat->Kind = CharacterKind::Fighter;
        rat->Category = CharacterCategory::Beast;
        rat->StatValues.Set("MaxHealth", 100.0);
        prototypes->Register(rat, 0.5f);
        auto floor = std::make_shared<FloorState>();
        floor->battlefield = std::make_shared<Battlefield>();
        // A plain pointer back to the floor. It stays valid because model->currentFloor owns the
        // floor and the World holds the model.
        floor->battlefield->floorState = floor.get();
        model->currentFloor = floor;
        model->player = std::make_shared<Player>();
        characterPrefab = OrvanEngine::New<EngineObject>("CharacterObject");
        characterPrefab->AddComponent<CharacterMover>();
        // Copies of an inactive prefab start inactive, which lets the direct side place each one
        // before switching it on.
        characterPrefab->SetActive(false);
    }
};

// Built on first use and never deleted, so its engine references are not released during static
// destruction, when the managers they depend on may already be gone.
World& GetWorld()
{
    static World* w = new World();
    return *w;
}

void FillFiveHundredBlockSlotsAgainstInstantiatingThemDirectly(benchmark::State& state)
{
    World& w = GetWorld();
    // Both totals grow over all the calls of ours and are divided by the iteration count at the
    // end, so the averages rely on one call per iteration.
    double fillSeconds = 0, endSeconds = 0;
    auto ours = [&]
    {
        // Three time points split the round: t0 to t1 is the filling, t1 to t2 the deferred
        // destroys. Both parts lie inside what RunPair times.
        const auto t0 = std::chrono::steady_clock::now();
        for (const Ref<DungeonBlockSlot>& slot : w.slots)
            slot->Fill(1, false);
        const auto t1 = std::chrono::steady_clock::now();
        // While playing a slot's earlier block goes at the frame's end, as here: without
        // the pass every round would find and destroy again all the copies before it.
        GetDelayedCallManager().Update(kRunDelayedDestroy);
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        fillSeconds += std::chrono::duration<double>(t1 - t0).count();
        endSeconds += std::chrono::duration<double>(t2 - t1).count();
    };
    {
        // The same copies at the same places, made directly.
        std::vector<Ref<EngineObject>> placed(kSlots);
        const Ref<EngineObject> prefab = w.block->get_gameObject();
        auto reference = [&]
        {
            for (int i = 0; i < kSlots; ++i)
            {
                // All entries are empty in the first round, which therefore only creates. From the
                // second round on, each slot loses one copy and gains one, as on the pool's side.
                if (placed[i])
                    OrvanEngine::Object::DestroyImmediate(placed[i]);
                Ref<EngineObject> copy = OrvanEngine::Object::Instantiate<EngineObject>(prefab);
                Ref<OrvanEngine::Transform> t = copy->get_transform();
                t->SetParent(w.slots[i]->get_transform(), false);
                // Set after the parent, so the zero offset is relative to the slot: the copy for
                // slot 30 ends up at (40, 0, 8).
                t->set_localPosition(OrvanEngine::Vector3(0, 0, 0));
                t->set_localRotation(OrvanEngine::Quaternion::get_identity());
                placed[i] = copy;
            }
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 1, ours, reference);
        // The slots outlive this benchmark, so the last round's copies must be destroyed here or
        // they would stay attached to them.
        for (const Ref<EngineObject>& o : placed)
            if (o)
                OrvanEngine::Object::DestroyImmediate(o);
    }
    // The fills and the frame end's deferred destroys apart.
    state.counters["fill_ms"] = benchmark::Counter(fillSeconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["frame_end_ms"] = benchmark::Counter(endSeconds * 1e3 / static_cast<double>(state.iterations()));
    for (const Ref<DungeonBlockSlot>& slot : w.slots)
        slot->RemovePlacedBlocks();
    // RemovePlacedBlocks leaves the destroying to the frame's end, and no more rounds follow, so
    // one last pass is needed to clear the slots.
    GetDelayedCallManager().Update(kRunDelayedDestroy);
}
BENCHMARK(FillFiveHundredBlockSlotsAgainstInstantiatingThemDirectly)->Unit(benchmark::kMillisecond);

void SpawnAGroupOfEightThroughThePoolAgainstInstantiatingEight(benchmark::State& state)
{
    World& w = GetWorld();
    CharacterPool& pool = *ServiceRegistry::get_CharacterPool();
    // This benchmark is registered ahead of the searches, which leave their fighters on this
    // shared field. In the other order the first round would release those fighters too.
    Battlefield& field = *w.model->currentFloor->battlefield;
    // Filled in once, outside the timing; only PositionX changes from one spawn to the next, from
    // 0 to 7.
    SpawningData data;
    data.Prototype = w.prototypes->Get("rat");
    data.Enemy = 1;
    auto ours = [&]
    {
        for (int i = 0; i < kGroup; ++i)
        {
            data.PositionX = static_cast<float>(i);
            CharacterSpawner::Spawn(data);
        }
        // Releasing the group in the same round lets the next round draw the same characters from
        // the pool instead of making it grow.
        for (const CharacterRef& c : field.characters)
            pool.Release(c);
        // Cleared after the loop, not inside it, as the loop walks this list. If it were left
        // full, the next round would release the same characters a second time.
        field.characters.clear();
    };
    {
        // Eight objects with the pooled characters' components, made and destroyed directly.
        std::vector<Ref<EngineObject>> made;
        // Reserved before the timing starts. Since clear() keeps the capacity, no round pays for
        // an allocation of this list.
        made.reserve(kGroup);
        auto reference = [&]
        {
            for (int i = 0; i < kGroup; ++i)
            {
                Ref<EngineObject> o = OrvanEngine::Object::Instantiate<EngineObject>(w.characterPrefab);
                o->get_transform()->set_position(OrvanEngine::Vector3(static_cast<float>(i), 0, 0));
                // Switched on only after it has been placed, so activation already sees the final
                // position.
                o->SetActive(true);
                made.push_back(o);
            }
            for (const Ref<EngineObject>& o : made)
                OrvanEngine::Object::DestroyImmediate(o);
            made.clear();
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(SpawnAGroupOfEightThroughThePoolAgainstInstantiatingEight)->Unit(benchmark::kMicrosecond);

// One hero and the enemies in rows in front of it, spawned through the pool.
Battlefield& FieldOfOneHeroAnd(int enemies)
{
    World& w = GetWorld();
    Battlefield& field = *w.model->currentFloor->battlefield;
    CharacterPool& pool = *ServiceRegistry::get_CharacterPool();
    // The head count is the only test: 100 enemies match a list of 101. Google Benchmark may call
    // a benchmark several times to find its iteration count, and this keeps the field between
    // calls. It holds only while the benchmarks neither move nor kill anyone.
    if (static_cast<int>(field.characters.size()) == enemies + 1)
        return field;
    // The old fighters go back first so that the new field can reuse them: going from 100 to 1,000
    // enemies returns 101 characters and then spawns 1,001.
    for (const CharacterRef& c : field.characters)
        pool.Release(c);
    field.characters.clear();
    SpawningData data;
    data.Prototype = w.prototypes->Get("rat");
    data.Hero = 1;
    CharacterSpawner::Spawn(data);
    // The same data serves for the enemies, so the hero mark must be taken off before the loop.
    data.Hero = 0;
    data.Enemy = 1;
    for (int i = 0; i < enemies; ++i)
    {
        // Rows of 40, with x from -20 to 19 and z growing by 1 per row from 5. Enemy 85 stands at
        // x = 5 - 20 = -15 and z = 5 + 2 = 7; 1,000 enemies fill 25 rows.
        data.PositionX = static_cast<float>(i % 40) - 20.0f;
        data.PositionZ = 5.0f + static_cast<float>(i / 40);
        CharacterSpawner::Spawn(data);
    }
    return field;
}

// The search as a scan of everyone: a copy of the list, and the ally test for each candidate.

void EveryFightersNearestEnemyBySideAgainstPlainPositions(benchmark::State& state)
{
    Battlefield& field = FieldOfOneHeroAnd(static_cast<int>(state.range(0)));
    auto ours = [&]
    {
        // One call of ours is a search for every fighter, so with 100 enemies the reported time
        // covers 101 searches, not one.
        for (const CharacterRef& c : field.characters)
            benchmark::DoNotOptimize(AiWorld::FindNearestEnemy(*c, false));
    };
    {
        // The floor of the same work: each fighter's loop over the other side's positions.
        Battlefield& field = FieldOfOneHeroAnd(static_cast<int>(state.range(0)));
        // Index 1 holds the hero and index 0 the enemies, so 1 - side is always the opposing list.
        // The positions are copied once, before the timing, which is valid because nobody moves
        // during the run.
        std::vector<OrvanEngine::Vector3> sides[2];
        for (const CharacterRef& c : field.characters)
            sides[c->IsHero ? 1 : 0].push_back(AiWorld::PositionOf(*c));
        auto reference = [&]
        {
            // With 100 enemies this takes 200 distances: 100 for the hero and one for each enemy,
            // whose only opponent is the hero. With 1,000 enemies it takes 2,000.
            for (int side = 0; side < 2; ++side)
                for (const OrvanEngine::Vector3& at : sides[side])
                {
                    size_t best = 0;
                    // Starting from the largest float lets the first candidate win, and the strict
                    // comparison below keeps the earlier one on a tie.
                    float bestDistance = std::numeric_limits<float>::max();
                    const std::vector<OrvanEngine::Vector3>& others = sides[1 - side];
                    for (size_t i = 0; i < others.size(); ++i)
                    {
                        const float d = OrvanEngine::Vector3::Distance(at, others[i]);
                        if (d < bestDistance)
                        {
                            bestDistance = d;
                            best = i;
                        }
                    }
                    // Without this the compiler could drop the whole search, since nothing else
                    // uses its result.
                    benchmark::DoNotOptimize(best);
                }
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
void EveryFightersNearestEnemyByAScanAgainstPlainPositions(benchmark::State& state)
{
    Battlefield& field = FieldOfOneHeroAnd(static_cast<int>(state.range(0)));
    auto ours = [&]
    {
        for (const CharacterRef& c : field.characters)
        {
            Character* best = nullptr;
            float bestDistance = std::numeric_limits<float>::max();
            // Copied again for each fighter inside the timed part, as a cost of this kind of
            // search: with 100 enemies that is 101 copies of 101 references, 10,201 in all.
            const std::vector<CharacterRef> characters = field.characters;
            // The cheap tests stand ahead of the ally test, which so runs only for living others.
            // With 100 enemies it still runs 101 * 100 = 10,100 times, and with 1,000 about a
            // million times, so the cost grows with the square of the field.
            for (const CharacterRef& o : characters)
                if (o && o.get() != c.get() && !o->IsDead && !c->IsAllyOf(*o))
                {
                    // Measures to the candidate's edge, so a large one farther away can win: 10
                    // away with radius 3 gives 7, which beats 8 away with radius 0.5.
                    const float d = AiWorld::Distance(*c, *o) - o->get_Radius();
                    if (d < bestDistance)
                    {
                        bestDistance = d;
                        // A plain pointer is enough, because field.characters keeps the character
                        // alive after the copied list is gone.
                        best = o.get();
                    }
                }
            benchmark::DoNotOptimize(best);
        }
    };
    {
        // The floor of the same work: each fighter's loop over the other side's positions.
        Battlefield& field = FieldOfOneHeroAnd(static_cast<int>(state.range(0)));
        std::vector<OrvanEngine::Vector3> sides[2];
        for (const CharacterRef& c : field.characters)
            sides[c->IsHero ? 1 : 0].push_back(AiWorld::PositionOf(*c));
        // The same loops as in the by-side benchmark, so both ratios have a common base and can be
        // compared with each other. A change to one has to be made in the other.
        auto reference = [&]
        {
            for (int side = 0; side < 2; ++side)
                for (const OrvanEngine::Vector3& at : sides[side])
                {
                    size_t best = 0;
                    float bestDistance = std::numeric_limits<float>::max();
                    const std::vector<OrvanEngine::Vector3>& others = sides[1 - side];
                    for (size_t i = 0; i < others.size(); ++i)
                    {
                        // Measured between centres, without the radius that the scan takes off.
                        // The results of the two sides are not compared, only their times.
                        const float d = OrvanEngine::Vector3::Distance(at, others[i]);
                        if (d < bestDistance)
                        {
                            bestDistance = d;
                            best = i;
                        }
                    }
                    benchmark::DoNotOptimize(best);
                }
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(EveryFightersNearestEnemyByAScanAgainstPlainPositions)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Runs after the scan has finished with 1,000 enemies, so the field is rebuilt for 100 and then
// again for 1,000. Each rebuild happens before RunPair starts and stays out of the timing.
BENCHMARK(EveryFightersNearestEnemyBySideAgainstPlainPositions)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

// What a floor is furnished and described with: block slots filled from the
// block pool, moving obstacles, environment presets, weighted content trees, and the statistics
// tracker's play time and best score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Base/Json.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/DungeonBlocks.h"
#include "Game/Gameplay/Floors/FloorMarkers.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/DynamicNavObstacle.h"
#include "Game/Gameplay/Floors/EnvironmentPreset.h"
#include "Game/Gameplay/Floors/ProximityActivator.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/WeightedContentTree.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Statistics/LevelRecordTracker.h"
#include "Game/Gameplay/Statistics/RollingSampleWindow.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// Swaps the shared block pool for an empty one and offers a single slot of type 1. The tests add
// blocks, call Fill and then read the slot's children.
struct BlockWorld : GameWorld
{
    std::vector<Ref<GameObject>> made;
    Ref<DungeonBlockPool> savedPool;
    Ref<DungeonBlockSlot> slot;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The pool is global, so the one found here is kept and put back in TearDown.
        savedPool = DungeonBlockPool::Current();
        DungeonBlockPool::Current() = OrvanEngine::ScriptableObject::CreateInstance<DungeonBlockPool>();
        // The list is made by hand because AddBlock dereferences it straight away.
        DungeonBlockPool::Current()->Sets = OrvanEngine::New<OrvanEngine::List<Ref<DungeonBlockSetEntry>>>();
        Ref<GameObject> go = Make("slot");
        slot = go->AddComponent<DungeonBlockSlot>();
        slot->BlockType = 1;
    }
    void TearDown() override
    {
        // Objects that Fill removed, or that went with a destroyed parent, are still listed, so
        // each is tested first.
        for (auto& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        DungeonBlockPool::Current() = savedPool;
        GameWorld::TearDown();
    }
    // Create test objects through here: the list it fills is what TearDown destroys.
    Ref<GameObject> Make(const std::string& name)
    {
        Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        made.push_back(go);
        return go;
    }
    // A block prefab of set 1 and type 1 with the weight given.
    Ref<DungeonBlockInfo> AddBlock(const std::string& name, int32_t weight, bool restricted = false, bool fixed = false)
    {
        Ref<GameObject> go = Make(name);
        Ref<DungeonBlockInfo> info = go->AddComponent<DungeonBlockInfo>();
        info->FixedRotation = fixed;
        // A block counts as restricted by carrying this component, not by a field of its entry.
        if (restricted)
            go->AddComponent<RestrictedBlockMarker>();
        auto& sets = *DungeonBlockPool::Current()->Sets;
        // The first block creates set 1 with type 1 and later ones join it, so two calls give one
        // type with two weighted entries.
        if (sets.Count() == 0)
        {
            Ref<DungeonBlockSetEntry> set = OrvanEngine::New<DungeonBlockSetEntry>();
            set->Id = 1;
            set->Types = OrvanEngine::New<OrvanEngine::List<Ref<DungeonBlockTypeEntry>>>();
            Ref<DungeonBlockTypeEntry> type = OrvanEngine::New<DungeonBlockTypeEntry>();
            type->BlockType = 1;
            type->Blocks = OrvanEngine::New<OrvanEngine::List<Ref<DungeonBlockEntry>>>();
            set->Types->Add(type);
            sets.Add(set);
        }
        Ref<DungeonBlockEntry> entry = OrvanEngine::New<DungeonBlockEntry>();
        entry->Weight = weight;
        // The pool refers to this very component. A test that changes the returned info, such as
        // its FixedRotation, therefore changes what the next Fill places.
        entry->Prefab = info;
        (*sets[0]->Types)[0]->Blocks->Add(entry);
        return info;
    }
    // The slot's children as "name" or "name (inactive)".
    std::vector<std::string> Children()
    {
        std::vector<std::string> out;
        Ref<OrvanEngine::Transform> t = slot->get_transform();
        // Inactive children are listed too and marked, so a leftover hidden copy cannot go
        // unnoticed.
        for (int32_t i = 0; i < t->get_childCount(); ++i)
        {
            Ref<GameObject> child = t->GetChild(i)->get_gameObject();
            out.push_back(child->get_name()->ToUTF8() + (child->get_activeSelf() ? "" : " (inactive)"));
        }
        return out;
    }
};

using DungeonBlockSlotTest = BlockWorld;
} // namespace

// ---- Block slots ---------------------------------------------------------------------------

TEST_F(DungeonBlockSlotTest, FillingTwiceLeavesOneCopyAndRemovesSavedCopiesAlsoInactiveOnes)
{
    AddBlock("Hall", 1);
    // Named the way Fill names its copies and switched off, this stands for a block saved with the
    // scene. It has to be recognised although it is inactive.
    Ref<GameObject> saved = Make("Hall [block]");
    saved->get_transform()->SetParent(slot->get_transform(), false);
    saved->SetActive(false);
    Ref<GameObject> marker = Make("marker");
    marker->get_transform()->SetParent(saved->get_transform(), false);

    slot->Fill(1, false);
    // A removal may wait for the end of the frame, so the children are read after one has run.
    Frame();
    EXPECT_EQ(Children(), (std::vector<std::string>{"Hall [block]"})) << "the saved copy went, the placeholder's own children too";
    ASSERT_TRUE(slot->Instance);
    EXPECT_FALSE(slot->Instance->GetComponent<DungeonBlockInfo>()) << "the placed copy loses the block's info";

    // The slot now holds a copy placed by Fill itself. It must be replaced, not joined by a
    // second.
    slot->Fill(1, false);
    Frame();
    EXPECT_EQ(Children(), (std::vector<std::string>{"Hall [block]"}));

    slot->BlockType = 0;
    slot->Fill(1, false);
    Frame();
    EXPECT_TRUE(Children().empty()) << "type 0 leaves the slot empty";
}

TEST_F(DungeonBlockSlotTest, RestrictedBlocksAreRedrawnAndASlotOfOnlyRestrictedOnesStaysEmptyWithOneError)
{
    // The one block there is carries the restricted marker, so with the flag set no redraw can
    // ever succeed and Fill has to give up by itself.
    AddBlock("Trap", 5, true);
    {
        ScriptLogCapture log;
        slot->Fill(1, true);
        Frame();
        EXPECT_TRUE(Children().empty());
        // The error comes once per Fill, however many draws were turned down on the way.
        EXPECT_EQ(MessagesWith(log, DungeonBlockSlot::kRestrictedMessage).size(), 1u);
    }
    slot->Fill(1, false);
    Frame();
    EXPECT_EQ(Children(), (std::vector<std::string>{"Trap [block]"})) << "other floors take restricted blocks";

    AddBlock("Hall", 5);
    // Both weights are 5, so of the ten possible rolls 0 to 4 mean the trap and 5 to 9 the hall.
    // The first two queued rolls are refused and the third is taken.
    ScopedRandomSource random;
    random.QueueInt(0);   // the trap
    random.QueueInt(2);   // the trap again
    random.QueueInt(5);   // the hall
    slot->Fill(1, true);
    Frame();
    EXPECT_EQ(Children(), (std::vector<std::string>{"Hall [block]"}));
    // At least three, since the turn of the placed block may cost a draw of its own.
    EXPECT_GE(random.Draws(), 3);
}

TEST_F(DungeonBlockSlotTest, PlacedBlocksTurnByQuarterTurnsUnlessTheirRotationIsFixed)
{
    Ref<DungeonBlockInfo> hall = AddBlock("Hall", 1);
    for (int32_t quarter = 0; quarter < 4; ++quarter)
    {
        // A new source per pass starts with an empty queue, so no unused roll shifts the next
        // pass. Draw order matters: first the block, then the turn.
        ScopedRandomSource random;
        random.QueueInt(0);         // the block
        random.QueueInt(quarter);   // its turn
        slot->Fill(1, false);
        Frame();
        ASSERT_TRUE(slot->Instance);
        // Quarters 0, 1, 2 and 3 come out as 0, 90, 180 and 270 degrees.
        EXPECT_NEAR(slot->Instance->get_transform()->get_localEulerAngles().y, 90.0f * quarter, 1e-3f);
    }
    hall->FixedRotation = true;
    ScopedRandomSource random;
    random.QueueInt(0);
    // A roll of 3 would mean 270 degrees, so the 0 expected below shows that the roll had no
    // effect.
    random.QueueInt(3);
    slot->Fill(1, false);
    Frame();
    EXPECT_NEAR(slot->Instance->get_transform()->get_localEulerAngles().y, 0.0f, 1e-3f);
    // The slot takes the flag over from the block it placed.
    EXPECT_TRUE(slot->FixedRotation);
}

TEST_F(DungeonBlockSlotTest, AnUnknownSetOrTypeLogsAndPlacesNothing)
{
    AddBlock("Hall", 1);
    {
        ScriptLogCapture log;
        // The pool holds set 1 alone, so 7 fails at the set and the type is not reached.
        slot->Fill(7, false);
        EXPECT_EQ(MessagesWith(log, "no block set 7").size(), 1u);
    }
    {
        ScriptLogCapture log;
        // Here the set is found and the lookup fails one level further down.
        slot->BlockType = 4;
        slot->Fill(1, false);
        EXPECT_EQ(MessagesWith(log, "no block type 4").size(), 1u);
    }
    Frame();
    EXPECT_TRUE(Children().empty());
}

// ---- Scenery markers -----------------------------------------------------------------------

namespace
{
// Adds what a scenery marker needs to the block world: a physics scene for the free-spot test, a
// config with chances and paths, a loader that records its calls, and a floor whose root receives
// the scenery.
struct SceneryMarkerWorld : BlockWorld
{
    std::unique_ptr<OrvanEngine::scripttest::PhysicsFacingScene> physics;
    Ref<SpawnConfig> savedConfig;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<GameObject> sceneRoot;
    std::vector<std::string> loaded;

    void SetUp() override
    {
        BlockWorld::SetUp();
        physics = std::make_unique<OrvanEngine::scripttest::PhysicsFacingScene>();
        savedConfig = SpawnConfig::Shared();
        Ref<SpawnConfig> config = OrvanEngine::ScriptableObject::CreateInstance<SpawnConfig>();
        config->Chances = OrvanEngine::New<OrvanEngine::List<Ref<SceneryChanceEntry>>>();
        Ref<SceneryChanceEntry> chance = OrvanEngine::New<SceneryChanceEntry>();
        chance->Kind = 1;
        // Rolls below 0.4 place scenery of kind 1 and rolls above it do not.
        chance->Chance = 0.4f;
        config->Chances->Add(chance);
        config->Prefabs = OrvanEngine::New<OrvanEngine::List<Ref<SceneryPrefabEntry>>>();
        // Two paths of the same floor and kind, so that a test can tell which index was picked: 0
        // is the urn, 1 the jar.
        for (const char* path : {"Scenery/Urn", "Scenery/Jar"})
        {
            Ref<SceneryPrefabEntry> entry = OrvanEngine::New<SceneryPrefabEntry>();
            entry->Floor = OrvanEngine::String::New("crypt");
            entry->Kind = 1;
            entry->Path = OrvanEngine::String::New(path);
            config->Prefabs->Add(entry);
        }
        SpawnConfig::Shared() = config;
        // The table keeps paths per floor name. Without clearing it, a "crypt" built from an
        // earlier config would be used again.
        SpawnTable::Clear();
        SpawnPointMarker::Loader() = [this](const std::string& path) {
            loaded.push_back(path);
            // The copy is named after the part behind the first slash: "Scenery/Jar" gives "Jar".
            // A path without a slash keeps its whole name, because npos + 1 wraps to 0.
            Ref<GameObject> copy = Make(path.substr(path.find('/') + 1));
            copy->AddComponent<SceneryObject>();
            return copy;
        };
        auto floor = std::make_shared<FloorState>();
        floor->battlefield = std::make_shared<Battlefield>();
        sceneRoot = Make("FloorRoot");
        // Placed scenery is expected under this root rather than under its marker.
        floor->battlefield->sceneRoot = sceneRoot;
        model->currentFloor = floor;
        ServiceRegistry::set_Game(model);
    }
    void TearDown() override
    {
        // The loader captures the fixture and is global, so it must not outlast this test.
        SpawnPointMarker::Loader() = nullptr;
        SpawnTable::Clear();
        SpawnConfig::Shared() = savedConfig;
        model->currentFloor.reset();
        ServiceRegistry::ClearServices();
        BlockWorld::TearDown();
        // Last of all, after the base has destroyed the objects whose colliders live in this
        // scene.
        physics.reset();
    }
    // A marker of the kind at (x, 0, z) under a block at the slot.
    Ref<SpawnPointMarker> Marker(int32_t kind, float x, float z)
    {
        Ref<GameObject> go = Make("spot");
        go->get_transform()->set_position(OrvanEngine::Vector3(x, 0, z));
        Ref<SpawnPointMarker> marker = go->AddComponent<SpawnPointMarker>();
        marker->Kind = kind;
        return marker;
    }
};
} // namespace

TEST_F(SceneryMarkerWorld, AMarkerPlacesScenery_ByItsKindsChance_OnlyOnAFreeSpot_AndAKeyWithoutADraw)
{
    // A slab that blocks the spot at x = 5 lies under the ground line.
    Ref<GameObject> slab = Make("slab");
    slab->get_transform()->set_position(OrvanEngine::Vector3(5, -1, 2));
    slab->AddComponent<OrvanEngine::BoxCollider>();
    Ref<SceneryBlock> block = slab->AddComponent<SceneryBlock>();
    // One marker's situation, the rolls it is given and what must come of it. The draw count pins
    // down which steps took a random number.
    struct Case
    {
        const char* what;
        int32_t kind;
        float x;
        const char* key;
        std::vector<float> rolls;
        bool blocking;
        bool spawned, placed;
        int draws;
    };
    // Any object will do here; the test just checks that the same one arrives in the placed
    // scenery.
    const Ref<OrvanEngine::Object> binding(slot->get_gameObject().Get());
    // The chance is 0.4. A roll of 0.3 passes and a second draw picks the path, so two draws. A
    // roll of 0.5 fails after one draw, yet the marker counts as spawned with no instance. On a
    // blocked spot the chance is drawn as well, but the marker stays unspawned. A key names its
    // path directly and needs no draw.
    for (const Case& k : {
             Case{"kind 0", 0, 0, "", {}, true, false, false, 0},
             Case{"a draw under the chance", 1, 0, "", {0.3f}, true, true, true, 2},
             Case{"a draw over the chance", 1, 0, "", {0.5f}, true, true, false, 1},
             Case{"a blocked spot", 1, 5, "", {0.3f}, true, false, false, 1},
             Case{"a spot whose block is not blocking", 1, 5, "", {0.3f}, false, true, true, 2},
             Case{"a key", 1, 0, "Scenery/Altar", {}, true, true, true, 0},
         })
    {
        loaded.clear();
        // The slab stays in place for all cases; this flag decides whether it makes the spot at x
        // = 5 unusable.
        block->Blocking = k.blocking;
        Ref<SpawnPointMarker> marker = Marker(k.kind, k.x, 2);
        if (*k.key)
            marker->Key = OrvanEngine::String::New(k.key);
        ScopedRandomSource random;
        for (float d : k.rolls)
            random.QueueFloat(d);
        // Picks the second path where the case gets that far. In the others it stays in the queue
        // and does not count as a draw.
        random.QueueInt(1);
        marker->Spawn("crypt", nullptr, binding);
        EXPECT_EQ(marker->get_IsSpawned(), k.spawned) << k.what;
        EXPECT_EQ(static_cast<bool>(marker->get_SpawnedInstance()), k.placed) << k.what;
        EXPECT_EQ(random.Draws(), k.draws) << k.what;
        if (!k.placed)
        {
            // Nothing may be loaded when nothing is placed. The rest of the loop needs an
            // instance, so the case ends here.
            EXPECT_TRUE(loaded.empty()) << k.what;
            continue;
        }
        ASSERT_EQ(loaded.size(), 1u) << k.what;
        EXPECT_EQ(loaded[0], *k.key ? k.key : "Scenery/Jar") << k.what << ": the second of the floor's paths";
        const SceneryObject& placed = *marker->get_SpawnedInstance();
        EXPECT_TRUE(placed.Initialized);
        EXPECT_EQ(placed.Binding, binding);
        EXPECT_EQ(placed.get_transform()->get_parent(), sceneRoot->get_transform()) << k.what;
        EXPECT_EQ(placed.get_transform()->get_position(), OrvanEngine::Vector3(k.x, 0, 2)) << k.what;
        // Takes away both the spawned state and the instance, so the next case starts on an empty
        // spot.
        marker->Despawn();
        EXPECT_FALSE(marker->get_IsSpawned());
        EXPECT_FALSE(marker->get_SpawnedInstance());
    }
}

TEST_F(SceneryMarkerWorld, TheSpawnTableHoldsEachFloorsPathsByKindAndTheChanceTableMissesUnknownKinds)
{
    // SetUp cleared the table, so nothing is built until the next line asks for it.
    EXPECT_FALSE(SpawnTable::IsBuilt("crypt"));
    SpawnTable::Build("crypt");
    // The config lists no path for this floor, so it is built but empty. A floor that was not
    // built, like the tower below, gives the same empty answer.
    SpawnTable::Build("cave");
    EXPECT_TRUE(SpawnTable::IsBuilt("crypt"));
    ScopedRandomSource random;
    // Serves the one lookup that has paths to choose from; the other three return an empty path.
    random.QueueInt(0);
    EXPECT_EQ(SpawnTable::PickPrefab("crypt", 1), "Scenery/Urn");
    EXPECT_EQ(SpawnTable::PickPrefab("crypt", 2), "") << "no paths of the kind";
    EXPECT_EQ(SpawnTable::PickPrefab("cave", 1), "") << "another floor's paths";
    EXPECT_EQ(SpawnTable::PickPrefab("tower", 1), "") << "not built";
    EXPECT_FLOAT_EQ(SpawnConfig::Shared()->GetChance(1), 0.4f);
    // A kind missing from the table has chance 0, so it places nothing rather than raising an
    // error.
    EXPECT_EQ(SpawnConfig::Shared()->GetChance(7), 0.0f);
    // A marker's defaults for the editor.
    Ref<SpawnPointMarker> marker = Marker(1, 0, 0);
    marker->ApplyDefaults();
    EXPECT_EQ(marker->ShapeKind, 2);
    EXPECT_EQ(marker->Colour, OrvanEngine::Color(1, 0, 1, 1));
    EXPECT_TRUE(marker->Visible);
    EXPECT_FLOAT_EQ(marker->Size, 0.35f);
}

// ---- Moving obstacles ----------------------------------------------------------------------

namespace
{
// Notes the regions it is asked to update and touches no graph. A scan time of 0 stands for a
// graph that has not been scanned yet.
struct RecordedKit final : INavGraphKit
{
    float scanned = 1;
    std::vector<OrvanEngine::Bounds> regions;
    float LastScanTime() override { return scanned; }
    void UpdateGraphs(const OrvanEngine::Bounds& region) override { regions.push_back(region); }
};
struct ObstacleWorld : GameWorld
{
    std::shared_ptr<RecordedKit> kit = std::make_shared<RecordedKit>();
    Ref<GameObject> go;
    Ref<DynamicNavObstacle> obstacle;
    void SetUp() override
    {
        GameWorld::SetUp();
        INavGraphKit::Active() = kit;
        go = OrvanEngine::New<GameObject>("door");
        obstacle = go->AddComponent<DynamicNavObstacle>();
    }
    void TearDown() override
    {
        // The kit in use is global and would otherwise stay set for later tests.
        INavGraphKit::Active() = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
    // A box 4 wide, so Box(20) covers x from 18 to 22.
    static OrvanEngine::Bounds Box(float x) { return OrvanEngine::Bounds(OrvanEngine::Vector3(x, 0, 0), OrvanEngine::Vector3(4, 4, 4)); }
    // A check that is due: the first one only schedules.
    void CheckAt(float x)
    {
        // The time passed to Check is also 1, so the check is due no matter what the previous one
        // scheduled.
        obstacle->NextCheckTime = 1;
        obstacle->Check(1, Box(x));
    }
};
} // namespace

TEST_F(ObstacleWorld, SmallMovesSendNothingFarMovesTwoRegionsAndOverlappingOnesOneMergedRegion)
{
    obstacle->Check(0.5f, Box(20));
    EXPECT_TRUE(kit->regions.empty()) << "the first check only schedules the next";
    // The check ran at 0.5, so the next one lies between 0 and 1.5 seconds later.
    EXPECT_GE(obstacle->NextCheckTime, 0.5f);
    EXPECT_LE(obstacle->NextCheckTime, 2.0f);

    CheckAt(20);
    // The obstacle has no earlier bounds yet, so its old region is an empty box at the origin.
    // That is far from 18 to 22, so old and new are sent apart.
    ASSERT_EQ(kit->regions.size(), 2u) << "from the zero bounds at the origin";
    EXPECT_EQ(kit->regions[0].get_size().x, 0.0f);
    EXPECT_EQ(kit->regions[1].center.x, 20.0f);
    // The next check comes 5 seconds later, give or take a quarter, so between 4.75 and 7.25.
    EXPECT_GE(obstacle->NextCheckTime, 1 + 5 * 0.75f);
    EXPECT_LE(obstacle->NextCheckTime, 1 + 5 * 1.25f);

    kit->regions.clear();
    CheckAt(20.9f);
    EXPECT_TRUE(kit->regions.empty()) << "moved by less than the update error";
    // Keeping the old bounds lets small moves add up. The next check at 21.5 is measured from 20,
    // a move of 1.5; measured from 20.9 it would be 0.6 and be dropped again.
    EXPECT_EQ(obstacle->PreviousBounds.center.x, 20.0f) << "the old bounds are kept";

    CheckAt(21.5f);
    // 18 to 22 and 19.5 to 23.5 overlap, so one box from 18 to 23.5 covers both places.
    ASSERT_EQ(kit->regions.size(), 1u) << "overlapping: one merged region";
    EXPECT_FLOAT_EQ(kit->regions[0].get_min().x, 18.0f);
    EXPECT_FLOAT_EQ(kit->regions[0].get_max().x, 23.5f);

    kit->regions.clear();
    // The last sent box ends at 23.5 and the new one begins at 38, so merging them would update a
    // long stretch that did not change.
    CheckAt(40);
    EXPECT_EQ(kit->regions.size(), 2u) << "far apart: old region, then new";
}

TEST_F(ObstacleWorld, WithoutAKitSetInPlaceTheScenesPathfindingSystemTestsTheRegionsNodesAgain)
{
    // The graph's nodes stand on the ground; once shut, every node tested again is blocked.
    struct DoorProbe final : Pathfinding::GraphCollisionProbe
    {
        bool shut = false;
        bool CheckSphere(const OrvanEngine::Vector3&, float, int32_t) override { return shut; }
        // Every ray hits the ground at height 0 below its start, so walkability depends on the
        // shut flag alone.
        bool Raycast(const OrvanEngine::Vector3& o, const OrvanEngine::Vector3&, float, int32_t, OrvanEngine::Vector3& p) override
        {
            p = OrvanEngine::Vector3(o.x, 0, o.z);
            return true;
        }
    } probe;
    // With no kit set by hand, Get has to find one through the pathfinding system in the scene.
    INavGraphKit::Active() = nullptr;
    EXPECT_EQ(INavGraphKit::Get(), nullptr) << "no pathfinding system: no kit";
    Ref<GameObject> host = OrvanEngine::New<GameObject>("graph");
    Ref<Pathfinding::PathfindingSystem> system = host->AddComponent<Pathfinding::PathfindingSystem>();
    // Set before Scan, which already asks the probe. It is a local, so the host that uses it is
    // destroyed before the test ends.
    system->SetCollisionProbe(&probe);
    Ref<Pathfinding::GridGraph> grid = system->AddGridGraph();
    grid->width = 9;
    grid->depth = 3;
    // Nine nodes centred on x = 20 run from 16 to 24, so node 4 stands at 20 and node 0 at 16.
    grid->center = OrvanEngine::Vector3(20, 0, 0);
    grid->collision.mask = 1;
    system->Scan();
    ASSERT_NE(INavGraphKit::Get(), nullptr);
    ASSERT_TRUE(grid->GetNode(4, 1)->get_walkable());

    probe.shut = true;
    // The door's box covers 18 to 22, so node 4 is inside and node 0 is not. The old, empty region
    // at the origin lies off the grid.
    CheckAt(20);
    EXPECT_FALSE(grid->GetNode(4, 1)->get_walkable()) << "the door's region is tested again";
    EXPECT_TRUE(grid->GetNode(0, 1)->get_walkable()) << "x = 16, outside the region, is not tested again";
    OrvanEngine::Object::DestroyImmediate(host);
    EXPECT_EQ(INavGraphKit::Get(), nullptr);
}

TEST_F(ObstacleWorld, NothingIsCheckedBeforeTheFirstScanOrWithoutAKitAndAnObstacleWithoutColliderSwitchesOff)
{
    // A kit is there but its graph has no scan yet, so an update would have nothing to work on.
    kit->scanned = 0;
    CheckAt(20);
    EXPECT_TRUE(kit->regions.empty());
    INavGraphKit::Active() = nullptr;
    CheckAt(20);
    // The value is still the 1 that CheckAt wrote.
    EXPECT_EQ(obstacle->NextCheckTime, 1.0f) << "not even rescheduled";
    // Called by hand, as no frame has run. The object was made without a collider, so it has no
    // bounds to follow.
    obstacle->Start();
    EXPECT_FALSE(obstacle->get_enabled());
}

// ---- Area activation around the hero --------------------------------------------------------

namespace
{
// Three areas stand 10, 45 and 60 along x, each with one object as its content. The tests move the
// hero's position and see which contents are switched on.
struct AreaWorld : BlockWorld
{
    Battlefield field;
    Ref<ProximityActivator> activator;
    void SetUp() override
    {
        BlockWorld::SetUp();
        activator = Make("activator")->AddComponent<ProximityActivator>();
        for (float x : {10.0f, 45.0f, 60.0f})
        {
            auto area = std::make_shared<BattlefieldArea>();
            area->position = OrvanEngine::Vector3(x, 0, 0);
            auto slot = std::make_shared<AreaSlot>();
            // Marks the slot as finished. ClearAll takes the instance of such slots and leaves the
            // others alone.
            slot->done = true;
            // The slot stores a component, so the object's transform stands in for the content and
            // leads back to its object.
            slot->instance = Ref<OrvanEngine::Component>(Make("content")->get_transform().Get());
            area->slots.push_back(slot);
            field.areas.push_back(area);
        }
    }
    // Dereferences the instance, so it must not be asked for an area that ClearAll has emptied.
    Ref<GameObject> Content(size_t area) { return field.areas[area]->slots[0]->instance->get_gameObject(); }
};
} // namespace

TEST_F(AreaWorld, AnAreaExactlyAtTheRadiusIsOutAndAnUnforcedUpdateLeavesAreasThatStayInRangeAlone)
{
    // The forced update sets each area whatever its earlier state, which gives the later unforced
    // ones a known start.
    activator->UpdateAround(field, true, OrvanEngine::Vector3(0, 0, 0));
    EXPECT_TRUE(Content(0)->get_activeSelf());
    EXPECT_FALSE(Content(1)->get_activeSelf()) << "45 away with radius 45 is out of range";
    EXPECT_FALSE(Content(2)->get_activeSelf());
    EXPECT_TRUE(activator->IsSwitchedOn(*field.areas[0]));

    // From x = 1 the first area is 9 away and was in range before, so an unforced update sees no
    // change and must not switch it on again.
    Content(0)->SetActive(false);
    activator->UpdateAround(field, false, OrvanEngine::Vector3(1, 0, 0));
    EXPECT_FALSE(Content(0)->get_activeSelf()) << "switched off by other code, it stays off";
    EXPECT_TRUE(Content(1)->get_activeSelf()) << "44 away: in range now";

    // At x = 100 the first area is 90 away and goes out of range. Coming back is a change, and
    // that is what turns its content on again.
    activator->UpdateAround(field, false, OrvanEngine::Vector3(100, 0, 0));
    activator->UpdateAround(field, false, OrvanEngine::Vector3(0, 0, 0));
    EXPECT_TRUE(Content(0)->get_activeSelf()) << "left and came back";
}

TEST_F(AreaWorld, ClearingTakesOnlyDoneSlots)
{
    field.areas[1]->slots[0]->done = false;
    ProximityActivator::ClearAll(field);
    // The content may be destroyed at the end of the frame, so the slots are read after one.
    Frame();
    EXPECT_FALSE(field.areas[0]->slots[0]->instance);
    ASSERT_TRUE(field.areas[1]->slots[0]->instance);
    EXPECT_TRUE(Content(1));
}

// ---- Environment presets ------------------------------------------------------------------

namespace
{
// Writes a small resource file with two text assets of the same name and a prefab. Each test adds
// the paths it wants, which decides what Load finds.
struct PresetWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        m_File.AddText(1, "crypt", R"({"LightIntensity": 1.5, "PropTintColors": [{"r": 1, "g": 0, "b": 0, "a": 1}]})");
        m_File.AddText(2, "crypt", R"({"LightIntensity": 2})");
        m_File.AddPrefab(3, "crypt-figure");
        ASSERT_TRUE(m_File.Open("presets"));
    }
    void TearDown() override
    {
        // The world comes down while the file is still open, the reverse of the order in SetUp.
        GameWorld::TearDown();
        m_File.Close();
    }
    OrvanEngine::scripttest::TestResourceFile m_File{"presets.assets"};
};
} // namespace

TEST_F(PresetWorld, OnlyTextAssetsBecomePresetsAndOmittedMembersKeepTheirDefaults)
{
    m_File.AddPath("Environments/crypt", 1);
    // Asset 3 is a prefab below the same folder. Load has to pass over it, so the count stays 1.
    m_File.AddPath("Environments/figure", 3);
    std::shared_ptr<EnvironmentPresetRegistry> registry = EnvironmentPresetRegistry::Load();
    ASSERT_EQ(registry->Count(), 1);
    EnvironmentPresetRef crypt = registry->TryGet(std::string("crypt"));
    ASSERT_TRUE(crypt);
    // Compared with a default-built preset instead of written numbers, so the test still holds
    // when a default changes.
    const EnvironmentPreset defaults;
    EXPECT_EQ(crypt->Name, "crypt");
    EXPECT_FLOAT_EQ(crypt->LightIntensity, 1.5f);
    EXPECT_FLOAT_EQ(crypt->LightPitch, defaults.LightPitch);
    EXPECT_FLOAT_EQ(crypt->BackgroundColor.g, defaults.BackgroundColor.g);
    ASSERT_EQ(crypt->PropTintColors.size(), 1u);
    EXPECT_FLOAT_EQ(crypt->PropTintColors[0].g, 0.0f);
    EXPECT_EQ(registry->TryGet(std::string("crypt-figure")), nullptr);
    EXPECT_EQ(registry->TryGet(std::string("forge")), nullptr);
    // An unknown name gives null, but no name at all is an error of the caller.
    EXPECT_THROW(registry->TryGet(std::nullopt), OrvanEngine::ArgumentNullException);
}

TEST_F(PresetWorld, TwoPresetsOfOneNameAreRefused)
{
    m_File.AddPath("Environments/crypt", 1);
    // The paths differ but both assets are called "crypt". Presets are keyed by asset name, so a
    // subfolder does not keep them apart.
    m_File.AddPath("Environments/more/crypt", 2);
    EXPECT_THROW(EnvironmentPresetRegistry::Load(), OrvanEngine::ArgumentException);
}

TEST(EnvironmentPresetTest, ACopyOwnsItsTintListAndCopyingNothingIsTheNullReferenceError)
{
    EnvironmentPreset source;
    source.LightIntensity = 3;
    EnvironmentPreset copy(&source);
    // A new preset already has a tint with red 1. If the copy shared the list, the source would
    // show 0.25 below.
    copy.PropTintColors[0].r = 0.25f;
    EXPECT_FLOAT_EQ(copy.LightIntensity, 3.0f);
    EXPECT_FLOAT_EQ(source.PropTintColors[0].r, 1.0f);
    EXPECT_THROW(copy.CopyFrom(nullptr), OrvanEngine::NullReferenceException);
}

// ---- Weighted content trees ---------------------------------------------------------------

namespace
{
// Builds one entry. Without children it is a leaf that a draw returns; with children a draw goes
// on into them.
std::shared_ptr<WeightedContentEntry> TreeEntry(const std::string& name, int32_t weight, std::shared_ptr<WeightedContentTree> children = nullptr)
{
    auto e = std::make_shared<WeightedContentEntry>();
    e->Name = name;
    e->Weight = weight;
    e->Children = std::move(children);
    return e;
}
} // namespace

// The draws go through the engine's random source, which the world's bindings provide.
using WeightedContentTreeTest = GameWorld;

TEST_F(WeightedContentTreeTest, ZeroWeightsDrawNothingAndModeOneDrawsEachEntryOnceUntilReset)
{
    WeightedContentTree tree;
    // The weights add up to 0, so there is no range to roll in and Pick gives null.
    tree.Entries = {TreeEntry("a", 0), TreeEntry("b", 0)};
    EXPECT_EQ(tree.Pick(), nullptr);

    WeightedContentTree once;
    once.Mode = WeightedContentTree::kNoRepeatMode;
    once.Entries = {TreeEntry("a", 3), TreeEntry("b", 1)};
    // In this mode a draw sets the entry's weight to 0, so the originals are stored first for
    // ResetWeights to bring back.
    once.SnapshotWeights();
    std::vector<std::string> drawn;
    for (int32_t i = 0; i < 2; ++i)
    {
        std::shared_ptr<WeightedContentEntry> e = once.Pick();
        ASSERT_TRUE(e);
        drawn.push_back(e->Name);
    }
    // Which entry comes first is random, so the names are sorted before they are compared.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(once.Pick(), nullptr) << "both drawn: nothing left";
    // False stays on this level, which is enough here as the entries have no children.
    once.ResetWeights(false);
    EXPECT_EQ(once.Entries[0]->Weight, 3);
    EXPECT_TRUE(once.Pick());
}

TEST_F(WeightedContentTreeTest, ADrawGoesOnIntoTheChildTreeAndNamesAreSoughtInTheFirstBranchOnly)
{
    auto inner = std::make_shared<WeightedContentTree>();
    inner->Entries = {TreeEntry("gem", 1)};
    auto second = std::make_shared<WeightedContentTree>();
    second->Entries = {TreeEntry("coin", 1)};
    WeightedContentTree tree;
    // The chest alone has a weight, so every draw is certain to go into inner and reach the gem.
    // The zero weights of the key and the bag keep them out of draws but not out of the tree.
    tree.Entries = {TreeEntry("key", 0), TreeEntry("chest", 1, inner), TreeEntry("bag", 0, second)};
    ASSERT_TRUE(tree.Pick());
    EXPECT_EQ(tree.Pick()->Name, "gem");
    // A lookup by name does not look at weights, so the key is found with weight 0.
    EXPECT_EQ(tree.FindByName("key"), tree.Entries[0]);
    EXPECT_EQ(tree.FindByName("gem"), inner->Entries[0]);
    EXPECT_EQ(tree.FindByName("coin"), nullptr) << "only the first entry with children is searched";

    tree.SetAllWeights(0, true);
    EXPECT_EQ(inner->Entries[0]->Weight, 0);
    // The child tree stored its own weights before they were set to 0, so its 1 can come back.
    tree.ResetWeights(true);
    EXPECT_EQ(inner->Entries[0]->Weight, 1) << "the recursive reset reaches the children";
}

// A tree built from layout data, drawn with scripted rolls: each case's rolls (offsets from
// 1, one a level) and the names drawn ("" for none), then the weights it leaves.
TEST_F(WeightedContentTreeTest, DrawsFollowTheWeightsTheModeAndTheSnapshotOfATreeBuiltFromLayoutData)
{
    auto chest = std::make_shared<WeightedTable>();
    chest->Entries = {{"x", 1, nullptr}, {"y", 1, nullptr}};
    WeightedTable data;
    // The weights 2, 0 and 3 give five rolls: 0 and 1 are a, 2 to 4 are c, and b has none. A draw
    // of c rolls once more between x and y.
    data.Entries = {{"a", 2, nullptr}, {"b", 0, nullptr}, {"c", 3, chest}};
    struct Case
    {
        const char* name;
        int32_t mode;
        std::vector<std::vector<int32_t>> draws;
        std::vector<std::string> drawn;
        std::vector<int32_t> weightsAfter;   // a, b, c, x, y
    };
    // In the last case roll 0 takes a, leaving c as the one choice. The next 0 takes c and the 0
    // after it x, and both drop to 0. y still has weight 1 but can be reached only through c, so
    // the third draw finds nothing.
    const Case cases[] = {
        {"the first weight's rolls", 0, {{0}, {1}}, {"a", "a"}, {2, 0, 3, 1, 1}},
        {"on into the child tree", 0, {{2, 0}, {4, 1}}, {"x", "y"}, {2, 0, 3, 1, 1}},
        {"mode 1 zeroes what it draws", 1, {{0}, {0, 0}, {0}}, {"a", "x", ""}, {0, 0, 0, 0, 1}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        WeightedContentTree tree(data, k.mode);
        // A tree built from data stores its weights at once, without waiting for a first
        // operation.
        ASSERT_TRUE(tree.HasSnapshot());
        ASSERT_EQ(tree.Entries.size(), 3u);
        WeightedContentTree& child = *tree.Entries[2]->Children;
        // The mode given to the outer tree is handed down, so the child also stops repeating in
        // mode 1.
        EXPECT_EQ(child.Mode, k.mode);
        for (size_t i = 0; i < k.draws.size(); ++i)
        {
            // One source per draw, so the count of a draw that finds nothing can be checked
            // against 0.
            ScopedRandomSource random;
            for (int32_t offset : k.draws[i])
                random.QueueInt(offset);
            const std::shared_ptr<WeightedContentEntry> e = tree.Pick();
            EXPECT_EQ(e ? e->Name : std::string(), k.drawn[i]) << "draw " << i;
            if (!e)
            {
                EXPECT_EQ(random.Draws(), 0) << "nothing to draw from rolls nothing";
            }
        }
        const std::vector<int32_t> weights = {tree.Entries[0]->Weight, tree.Entries[1]->Weight, tree.Entries[2]->Weight,
                                              child.Entries[0]->Weight, child.Entries[1]->Weight};
        EXPECT_EQ(weights, k.weightsAfter);
        // Runs after each case, with true to go into the child tree as well, and must undo
        // whatever the draws zeroed.
        tree.ResetWeights(true);
        EXPECT_EQ(tree.Entries[0]->Weight, 2);
        EXPECT_EQ(tree.Entries[2]->Weight, 3);
        EXPECT_EQ(child.Entries[0]->Weight, 1) << "the snapshot of the child tree";
    }
    // The tree works on its own entries. Were they shared with the data, case three would have
    // left zeros in the layout for later trees.
    EXPECT_EQ(data.Entries[0].Weight, 2) << "the layout data keeps its weights";
    EXPECT_EQ(chest->Entries[0].Weight, 1);

    // The setters by name, with and without the child trees, and their reset.
    WeightedContentTree tree(data, 0);
    WeightedContentTree& child = *tree.Entries[2]->Children;
    tree.SetWeightByName("x", 0, false);
    EXPECT_EQ(child.Entries[0]->Weight, 1) << "not recursive: the child keeps it";
    tree.SetWeightByName("x", 0, true);
    EXPECT_EQ(child.Entries[0]->Weight, 0);
    {
        ScopedRandomSource random;
        // Roll 2 passes a and lands on c. In the child x has weight 0 by now, so roll 0 goes to y.
        random.QueueInt(2);
        random.QueueInt(0);
        ASSERT_TRUE(tree.Pick());
    }
    // A second change, on another entry, shows that the reset by name on the next line does not
    // touch the rest.
    tree.SetWeight(tree.Entries[0], 7);
    tree.ResetWeightByName("x", true);
    EXPECT_EQ(child.Entries[0]->Weight, 1);
    EXPECT_EQ(tree.Entries[0]->Weight, 7) << "only the named entry is reset";
    {
        ScriptLogCapture log;
        tree.LogTree(0);
        EXPECT_EQ(MessagesWith(log, "a: 7").size(), 1u);
        // A child's line is indented by two spaces under its parent's.
        EXPECT_EQ(MessagesWith(log, "  x: 1").size(), 1u);
        EXPECT_EQ(MessagesWith(log, "  y: 1").size(), 1u);
    }

    // A tree put together by hand takes its snapshot at its first operation.
    WeightedContentTree loose;
    loose.Entries = {TreeEntry("p", 4)};
    EXPECT_FALSE(loose.HasSnapshot());
    // The weights are stored before this call overwrites them, so the reset below finds 4 and not
    // 0.
    loose.SetAllWeights(0, true);
    EXPECT_TRUE(loose.HasSnapshot());
    loose.ResetWeights(false);
    EXPECT_EQ(loose.Entries[0]->Weight, 4);
}

// ---- Statistics tracker ------------------------------------------------------------------

namespace
{
// Puts a tracker component next to a player and the event hub. The tests call the tracker's
// methods directly instead of waiting for frames or events.
struct TrackerWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<GameObject> go;
    Ref<LevelRecordTracker> tracker;
    // The tracker is given a pointer to this record, so it has to live as long as the tracker. As
    // a fixture member it does.
    LevelRecord record;

    void SetUp() override
    {
        GameWorld::SetUp();
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::set_Game(model);
        model->player = std::make_shared<Player>();
        go = OrvanEngine::New<GameObject>("tracker");
        tracker = go->AddComponent<LevelRecordTracker>();
    }
    void TearDown() override
    {
        // The tracker goes first, while the event hub and services it works with still exist.
        OrvanEngine::Object::DestroyImmediate(go);
        LevelRecordTracker::FloorScore() = nullptr;
        model->player.reset();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(TrackerWorld, AFrameAddsAtMostOneSecondAndShortFramesAddUp)
{
    tracker->Register(&record);
    // 3.5 seconds count as 1, and the other 2.5 are not carried over; otherwise the next short
    // frame would not still read 1.
    tracker->Advance(3.5f);
    EXPECT_EQ(record.PlaySeconds, 1) << "the rest of a long frame is dropped";
    tracker->Advance(0.6f);
    EXPECT_EQ(record.PlaySeconds, 1);
    // 0.6 + 0.6 is 1.2, which passes the next full second.
    tracker->Advance(0.6f);
    EXPECT_EQ(record.PlaySeconds, 2);
    {
        ScriptLogCapture log;
        // Registering twice logs a message and leaves one entry. A second entry would count each
        // second double.
        tracker->Register(&record);
        EXPECT_EQ(MessagesWith(log, LevelRecordTracker::kTwiceMessage).size(), 1u);
    }
    EXPECT_EQ(tracker->get_Records().size(), 1u);
    tracker->Unregister(&record);
    tracker->Advance(1.0f);
    EXPECT_EQ(record.PlaySeconds, 2);
}

TEST_F(TrackerWorld, TheBestScoreIsSetOnceFromTheFloorScoreAndThenKept)
{
    LevelRecord& lifetime = model->player->levelRecord;
    // Gives 32.1 for floor 3. It is rounded down to 32 before the factor of 2, hence 64 and not
    // 64.2.
    LevelRecordTracker::FloorScore() = [](Player&, int32_t floor) { return floor * 10.7; };
    lifetime.BestFactor = 2;
    lifetime.HighestFloor = 3;
    tracker->OnGameReady();
    EXPECT_EQ(lifetime.BestScore, 0) << "nothing completed yet";
    lifetime.CompletedCount = 1;
    tracker->OnGameReady();
    EXPECT_DOUBLE_EQ(lifetime.BestScore, 64.0) << "floor(32.1) x 2";
    // Floor 9 would give 96 x 2 = 192, so the unchanged 64 shows that a score already set is not
    // worked out again.
    lifetime.HighestFloor = 9;
    tracker->OnGameReady();
    EXPECT_DOUBLE_EQ(lifetime.BestScore, 64.0);
}

TEST(DamageSampler, RatesAreTheLiveSamplesOverTheTimeSeenUpToTheWindow)
{
    // Four samples at most, each counting for 30 seconds.
    RollingSampleWindow window(4, 30.0f);
    EXPECT_EQ(window.Rates(), SampleRates{}) << "no time seen yet: no rate, not a division by 0";
    window.Add(1, 10);
    window.Add(2, 30);
    window.Add(1, 6);
    // Not a number and infinity are dropped when added; once in a sum they would spoil the rate
    // for as long as they stayed.
    window.Add(4, std::nan(""));
    window.Add(4, INFINITY);
    window.Tick(2.0f);
    EXPECT_EQ(window.Rates(), (SampleRates{8, 15, 0, 0})) << "16 and 30 over 2 s; numbers that are none are dropped";
    window.Tick(-5.0f);
    window.Tick(std::nanf(""));
    EXPECT_DOUBLE_EQ(window.get_Elapsed(), 2.0) << "time never runs back";
    // 29 seconds seen and the samples still live, so channel 2 has 30 / 29.
    window.Tick(27.0f);
    EXPECT_DOUBLE_EQ(window.Average(2), 30.0 / 29.0);
    // The time seen is now 40 seconds and the first samples are older than 30, so they no longer
    // count.
    window.Tick(11.0f);
    EXPECT_EQ(window.Rates(), SampleRates{}) << "aged past the window";
    window.Add(3, 60);
    // 41 seconds have been seen, but the divisor stops at the window: 60 / 30 is 2.
    window.Tick(1.0f);
    EXPECT_DOUBLE_EQ(window.Average(3), 2.0) << "past the window the rate is over the window, not the time seen";
    window.Reset();
    EXPECT_EQ(window.get_Elapsed(), 0.0);
    EXPECT_EQ(window.Rates(), SampleRates{});

    // A full ring writes over its oldest sample.
    RollingSampleWindow ring(2, 30.0f);
    ring.Add(1, 100);
    ring.Tick(1.0f);
    ring.Add(1, 10);
    ring.Tick(1.0f);
    // The third sample needs a slot and takes that of the 100, the oldest. What is left is 10 + 1
    // over 3 seconds.
    ring.Add(1, 1);
    ring.Tick(1.0f);
    EXPECT_DOUBLE_EQ(ring.Average(1), 11.0 / 3.0);
    // Samples of one frame have equal time left; the overflow still goes over the oldest of them.
    RollingSampleWindow frame(3, 30.0f);
    // Five samples for three slots without a tick between them. Age cannot tell them apart, so the
    // order of adding must: 1 and 2 are overwritten, and 28 over 1 second is left.
    for (double value : {1.0, 2.0, 4.0, 8.0, 16.0})
        frame.Add(1, value);
    frame.Tick(1.0f);
    EXPECT_DOUBLE_EQ(frame.Average(1), 4.0 + 8.0 + 16.0) << "the three newest are kept";
    // With no slots there is no oldest sample to write over, so Add must cope without an index.
    RollingSampleWindow none(0, 30.0f);
    none.Add(1, 5);
    none.Tick(1.0f);
    EXPECT_EQ(none.Average(1), 0.0) << "a window without slots holds nothing";
}

TEST_F(TrackerWorld, TheDamageMeterTakesTheHeroesDamageBySourceAndTheFightsCoinsAndAgesOnlyInTheFight)
{
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    // A reference to the balance values of the config set above. It is last used before that
    // config is reset near the end.
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    model->currentFloor = std::make_shared<FloorState>();
    // The phase in which this test expects the meter to run; with 2, further down, it stands
    // still.
    model->currentFloor->phase = 4;
    Character hero, companion, enemy;
    // A companion is marked as a hero too, so the meter has to look at the companion flag first or
    // this damage would land in the hero's channels.
    hero.IsHero = companion.IsHero = companion.IsCompanion = true;
    enemy.IsEnemy = true;
    const SkillKind none = static_cast<SkillKind>(0), skill = static_cast<SkillKind>(3);
    // Over 2 seconds the hero's 10 without a skill gives 5 and the 40 with one gives 20. The
    // companion's 6 and 2 are added together and give 4. Damage by the enemy, or by nobody, is
    // left out.
    const struct
    {
        Character* actor;
        SkillKind kind;
        double amount;
    } hits[] = {{&hero, none, 10}, {&hero, skill, 40}, {&companion, skill, 6}, {&companion, none, 2}, {&enemy, none, 500}, {nullptr, none, 500}};
    for (const auto& h : hits)
        tracker->OnDamage(h.actor, &enemy, {}, h.amount, false, false, false, {}, h.kind, {});
    tracker->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 12, false, "", {}, 12);
    // Spent coins are not subtracted and gems are not counted, so the coin rate is 12 / 2 = 6.
    tracker->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, -50, false, "", {}, -50);
    tracker->OnCurrencyChanged(model->player.get(), CurrencyKind::Gems, 7, false, "", {}, 7);
    tracker->AdvanceSampler(2.0f);
    EXPECT_EQ(tracker->get_DamageSampler().Rates(), (SampleRates{5, 20, 4, 6})) << "hits, skills, companions (whatever they used), coins";

    model->currentFloor->phase = 2;
    // If these 8 seconds counted, the first rate would fall from 5 to 10 / 10 = 1.
    tracker->AdvanceSampler(8.0f);
    tracker->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 1000, false, "", {}, 1000);
    EXPECT_EQ(tracker->get_DamageSampler().Rates(), (SampleRates{5, 20, 4, 6})) << "between fights the meter neither ages nor takes coins";

    balance.DamageMeter = false;
    model->currentFloor->phase = 4;
    // Back in the fight phase, so the switch is the one reason this hit is ignored. Counted, it
    // would lift channel 1 to 505.
    tracker->OnDamage(&hero, &enemy, {}, 1000, false, false, false, {}, none, {});
    EXPECT_EQ(tracker->get_DamageSampler().Average(1), 5.0) << "the balance's switch off";
    ConfigProvider::Current().Reset();
    // A rebirth empties the samples and also sets the time seen back to 0.
    tracker->OnProgressReborn(model->player.get(), 0, 0);
    EXPECT_EQ(tracker->get_DamageSampler().Rates(), SampleRates{});
    EXPECT_EQ(tracker->get_DamageSampler().get_Elapsed(), 0.0);
}
} // namespace Game::test

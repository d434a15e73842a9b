// Level-of-detail set-ups on game objects: the chain of reduced meshes, the
// switcher's choice by screen size, and the background builds on their worker.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "Game/Visuals/Lod/LodSwitcher.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Game/Visuals/LodSample.h"
#include "Game/Visuals/Tests/LodTestMeshes.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/LODGroup.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Mesh;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// Supplies the balls, meshes and cameras the tests work on and destroys them at the end. Object
// and SphereMesh put what they make on one list; Ball and CameraAt go through them, so a test need
// not register their results again.
struct LodWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
    }
    void TearDown() override
    {
        // Newest first matters where objects are nested: the tests make a parent before its
        // children, so a child is destroyed by its own entry before the parent goes.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        GameWorld::TearDown();
    }
    Ref<GameObject> Object(const char* name)
    {
        Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        return go;
    }
    // Makes a closed sphere of radius 1 with a single sub-mesh starting at index 0. The default
    // resolution leaves enough triangles for several reductions in a row to show; tests that just
    // need a distinct mesh ask for a coarser one.
    Ref<Mesh> SphereMesh(int segments = 48, int rings = 24)
    {
        std::vector<int32_t> starts{0};
        Ref<Mesh> mesh = LodMeshBuilder::CreateMesh(LodUvSphere(segments, rings, 1.0f), starts, false);
        mesh->set_name("Ball");
        objects.push_back(Ref<OrvanEngine::Object>(mesh.Get()));
        return mesh;
    }
    // Each ball gets a mesh of its own, so tests can tell by reference whose mesh ended up where.
    // No material is assigned to the renderer.
    Ref<GameObject> Ball(const char* name = "Ball")
    {
        Ref<GameObject> go = Object(name);
        go->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(SphereMesh());
        go->AddComponent<OrvanEngine::MeshRenderer>();
        return go;
    }
    // The camera stands on the z axis and the balls lie at the origin, so with a negative z the
    // distance between them is simply -z. The field of view of 60 degrees is the one the
    // screen-size test uses in its own calculation.
    Ref<OrvanEngine::Camera> CameraAt(float z)
    {
        Ref<GameObject> go = Object("Camera");
        go->get_transform()->set_position(Vector3(0, 0, z));
        Ref<OrvanEngine::Camera> camera = go->AddComponent<OrvanEngine::Camera>();
        camera->set_fieldOfView(60.0f);
        return camera;
    }
    // Steps a routine as the engine would, waiting out its worker.
    static int RunToEnd(const Ref<OrvanEngine::ScriptObject>& routine)
    {
        // The caller keeps the routine alive while this plain pointer is in use; a temporary
        // passed as the argument lives until the call returns.
        auto* steps = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
        int waits = 0;
        // A step with a null current value is a plain wait for the next frame and is passed at
        // once; any other value counts as a wait and gives the worker a millisecond. The guard
        // ends the loop if a worker does not finish, and the caller's checks on the result then
        // fail instead of the test hanging.
        for (int guard = 0; guard < 100000 && steps->MoveNext(); ++guard)
            if (!steps->get_Current().IsNullReference())
            {
                ++waits;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        return waits;
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
    ScriptLogCapture log;
};

// Counts over all sub-meshes, three indices to a triangle.
int32_t Triangles(const Ref<Mesh>& mesh) { return mesh->get_triangles()->Length() / 3; }

TEST_F(LodWorld, AChainMakesEachLevelFromTheOneBeforeAndTheSwitcherGetsTheSourceFirst)
{
    Ref<GameObject> ball = Ball();
    const Ref<Mesh> source = ball->GetComponent<OrvanEngine::MeshFilter>()->get_sharedMesh();
    // Three thresholds and three level values give four levels, because the source itself is level
    // 0 and needs no threshold. The first list is the screen share below which the next level is
    // taken, the second the strength of each reduction.
    const std::vector<Ref<Mesh>> levels = GameObjectMeshUtil::SetUpLodSwitcher(ball, {0.6f, 0.3f, 0.15f}, {0.65f, 1.0f, 1.5f});
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_TRUE(levels[0] == source);
    // Equality is allowed, since a pass may find nothing more to remove from the level before; the
    // check after the loop asks for a real reduction over the whole chain.
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_LE(Triangles(levels[i]), Triangles(levels[i - 1])) << "level " << i;
    EXPECT_LT(Triangles(levels[3]), Triangles(levels[0]) * 3 / 4);
    const Ref<LodSwitcher> switcher = ball->GetComponent<LodSwitcher>();
    ASSERT_FALSE(switcher.IsNullReference());
    EXPECT_EQ(switcher->levelMeshes->Length(), 4);
    EXPECT_EQ(switcher->GetMaxLevel(), 3);
    EXPECT_TRUE(switcher->get_enabled());
    // Four summary lines, one per builder call.
    EXPECT_EQ(MessagesWith(log, "LOD mesh: quality").size(), 3u);

    // Steps of 0 or below act as one call per level.
    LodSimplifyOptions none;
    none.steps = 0;
    // Clearing the capture leaves just the summaries of the next call to be counted.
    log.Clear();
    GameObjectMeshUtil::SetUpLodSwitcher(Ball("Other"), {0.5f}, {1.0f}, none);
    EXPECT_EQ(MessagesWith(log, "LOD mesh: quality").size(), 1u);
}

TEST_F(LodWorld, BadLevelValuesAreRefusedBeforeAnythingIsMade)
{
    Ref<GameObject> ball = Ball();
    // The bad value stands second, behind a valid 1.0, so the empty log shows that the whole list
    // is checked before the first level is built. NAN needs its own case because every ordered
    // comparison with it is false: a test for "0 or below" alone would let it through.
    for (float bad : {0.0f, -1.0f, NAN})
    {
        EXPECT_ANY_THROW(GameObjectMeshUtil::SetUpLodSwitcher(ball, {0.5f}, {1.0f, bad}));
        EXPECT_TRUE(ball->GetComponent<LodSwitcher>().IsNullReference() || ball->GetComponent<LodSwitcher>() == nullptr);
        EXPECT_TRUE(MessagesWith(log, "LOD mesh: quality").empty());
    }
    EXPECT_ANY_THROW(GameObjectMeshUtil::SetUpLodSwitcher(Object("Empty"), {0.5f}, {1.0f}));
    // An empty list of level values is no exception here: the chain comes back empty and one
    // message is logged. An object without a mesh, in the line above, does throw.
    EXPECT_TRUE(MeshUtil::BuildLodChain(ball->GetComponent<OrvanEngine::MeshFilter>()->get_sharedMesh(), {}, true, 1).empty());
    EXPECT_EQ(MessagesWith(log, "no level values").size(), 1u);
}

TEST_F(LodWorld, TheSwitcherChoosesItsLevelByScreenSize)
{
    Ref<GameObject> ball = Ball();
    const Ref<OrvanEngine::Camera> camera = CameraAt(-5.0f);
    GameObjectMeshUtil::SetUpLodSwitcher(ball, {0.6f, 0.3f, 0.15f}, {0.65f, 1.0f, 1.5f});
    const Ref<LodSwitcher> switcher = ball->GetComponent<LodSwitcher>();
    switcher->SetCamera(camera);
    // The ball has radius 1, so its bounds are a cube with sides of 2 and a diagonal of 2 *
    // sqrt(3), about 3.46. This diagonal is the size the screen share is worked out from.
    EXPECT_NEAR(switcher->objectSize, 2.0f * std::sqrt(3.0f), 1e-4f);
    // The test world's cameras project onto no screen: the pixels per unit a 60 degree
    // camera has on a 768-high screen stand in (the player's run checks the projection).
    const float f = 384.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    switcher->pixelsPerUnit = f;
    // The ball's bounds diagonal over the distance, as a share of the 1024-wide screen in 40ths.
    auto expected = [&](float d) { return float(std::lround(2.0f * std::sqrt(3.0f) * f / d / 1024.0f * 40.0f)) * 0.025f; };
    // With these numbers the measure is round(90 / distance) steps of 0.025. At 2 that is 45 steps
    // or 1.125, level 0; at 3.95 it is 23 steps or 0.575, just below 0.6 and so level 1; at 5 it
    // is 0.45, still level 1; at 8 it is 11 steps or 0.275, level 2; at 40 it is 0.05, level 3.
    struct
    {
        float distance;
        int level;
    } table[] = {{2.0f, 0}, {3.75f, 0}, {3.95f, 1}, {5.0f, 1}, {8.0f, 2}, {40.0f, 3}};
    for (const auto& c : table)
    {
        // At 3.75 the measure is 24 steps, the float 0.6 itself: not below the first threshold.
        camera->get_transform()->set_position(Vector3(0, 0, -c.distance));
        EXPECT_NEAR(switcher->GetRelativeScreenSize(), expected(c.distance), 1e-5f) << c.distance;
        if (c.distance == 3.75f)
        {
            // Compared exactly, because the choice depends on it: a value one float below 0.6
            // would count as under the threshold and give level 1.
            EXPECT_EQ(switcher->GetRelativeScreenSize(), 0.6f);
        }
        // Moving the camera changes no level by itself; the switcher measures again when it is
        // evaluated, and then puts the chosen mesh into the object's filter.
        switcher->Evaluate();
        EXPECT_EQ(switcher->GetCurrentLevel(), c.level) << c.distance;
        EXPECT_TRUE(ball->GetComponent<OrvanEngine::MeshFilter>()->get_sharedMesh() == (*switcher->levelMeshes)[c.level]);
    }
    // A level past the end is brought down to the highest one, 3, rather than refused. It then
    // holds against the measure: at a distance of 2 the screen share alone would choose level 0.
    switcher->ForceLevel(5);
    EXPECT_EQ(switcher->forcedLevel, 3);
    camera->get_transform()->set_position(Vector3(0, 0, -2.0f));
    switcher->Evaluate();
    EXPECT_EQ(switcher->GetCurrentLevel(), 3);
    // After the release the next evaluation goes by screen size again, and the camera still stands
    // at a distance of 2.
    switcher->ReleaseForcedLevel();
    switcher->Evaluate();
    EXPECT_EQ(switcher->GetCurrentLevel(), 0);
    // Beyond its distance the renderer goes off, and comes back within it.
    switcher->maxDistance = 10.0f;
    camera->get_transform()->set_position(Vector3(0, 0, -20.0f));
    switcher->Evaluate();
    // -1 stands for "not drawn" and must not be used as an index into levelMeshes. By screen size
    // alone the ball would still have a level at a distance of 20; the limit of 10 goes first.
    EXPECT_EQ(switcher->GetCurrentLevel(), -1);
    EXPECT_FALSE(ball->GetComponent<OrvanEngine::Renderer>()->get_enabled());
    camera->get_transform()->set_position(Vector3(0, 0, -5.0f));
    switcher->Evaluate();
    EXPECT_EQ(switcher->GetCurrentLevel(), 1);
    EXPECT_TRUE(ball->GetComponent<OrvanEngine::Renderer>()->get_enabled());
}

TEST_F(LodWorld, TheSwitchersStartUpChecksAndItsListEdits)
{
    {
        Ref<LodSwitcher> bare = Object("Bare")->AddComponent<LodSwitcher>();
        bare->targetCamera = CameraAt(-5.0f);
        // Its first evaluation still runs, and without thresholds it fails as the engine reports.
        EXPECT_ANY_THROW(bare->Start());
        // The switcher is off although Start threw, so the check switches it off and logs its
        // message before the evaluation that fails.
        EXPECT_FALSE(bare->get_enabled());
        EXPECT_EQ(MessagesWith(log, "Bare: the LOD switcher has no levels").size(), 1u);
    }
    {
        Ref<GameObject> ball = Ball("Pair");
        Ref<LodSwitcher> s = ball->AddComponent<LodSwitcher>();
        s->targetCamera = CameraAt(-5.0f);
        // Two levels need one threshold between them, so the two given are one too many. The mesh
        // entries are left null; their number is what the check goes by.
        s->levelMeshes = OrvanEngine::New<OrvanEngine::Array<Ref<Mesh>>>(2);
        s->levelThresholds = OrvanEngine::Array<float>::From({0.6f, 0.3f});
        s->Start();
        EXPECT_FALSE(s->get_enabled());
        EXPECT_EQ(MessagesWith(log, "Pair: the LOD switcher needs 1 thresholds").size(), 1u);
    }
    Ref<LodSwitcher> s = Ball("Edits")->AddComponent<LodSwitcher>();
    s->targetCamera = CameraAt(-5.0f);
    // Level 3 has its threshold at index 2, as level 0 has none. The missing entries before it are
    // filled with the defaults 0.6 and 0.3 rather than left at 0.
    s->SetThreshold(3, 0.1f);
    EXPECT_EQ(std::vector<float>(s->levelThresholds->begin(), s->levelThresholds->end()), (std::vector<float>{0.6f, 0.3f, 0.1f}));
    // An entry of 0 counts as unset: the first is replaced by the default 0.6, while the 0.2
    // already given is kept.
    s->levelThresholds = OrvanEngine::Array<float>::From({0.0f, 0.2f, 0.0f});
    s->SetThreshold(3, 0.1f);
    EXPECT_EQ(std::vector<float>(s->levelThresholds->begin(), s->levelThresholds->end()), (std::vector<float>{0.6f, 0.2f, 0.1f}));
    Ref<LodSwitcher> fresh = Ball("Fresh")->AddComponent<LodSwitcher>();
    fresh->targetCamera = CameraAt(-5.0f);
    // Setting a mesh at level 2 grows the list to three meshes and the thresholds to two, but here
    // the new thresholds stay 0. SetThreshold is what fills in defaults, so the two calls are not
    // interchangeable.
    fresh->SetLevelMesh(SphereMesh(), 2);
    EXPECT_EQ(fresh->levelMeshes->Length(), 3);
    EXPECT_EQ(std::vector<float>(fresh->levelThresholds->begin(), fresh->levelThresholds->end()), (std::vector<float>{0.0f, 0.0f}));
    // Asking for a level past the end gives null instead of an index error.
    EXPECT_TRUE(fresh->GetLevelMesh(3).IsNullReference());
    // An interval of 0 evaluates every frame instead of dividing by zero.
    fresh->updateInterval = 0;
    EXPECT_NO_THROW(fresh->Update());
}

TEST_F(LodWorld, TheBackgroundChainTellsItsProgressAndFillsTheSwitcher)
{
    Ref<GameObject> parent = Object("Holder");
    Ref<GameObject> ball = Ball();
    ball->get_transform()->SetParent(parent->get_transform());
    // The listener sits on the parent, not on the ball: when the object has a parent, the progress
    // messages are told there. The test after this one covers an object without a parent.
    Ref<LodSample> listener = parent->AddComponent<LodSample>();
    Ref<OrvanEngine::ScriptObject> routine = GameObjectMeshUtil::SetUpLodSwitcherAsync(ball, {0.6f, 0.3f}, {0.5f, 1.0f}, true, 1.0f);
    RunToEnd(routine);
    EXPECT_EQ(MessagesWith(log, "LodSample: level 1 built").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "LodSample: level 2 built").size(), 1u);
    const std::vector<std::string> summaries = MessagesWith(log, "LOD mesh: quality");
    ASSERT_EQ(summaries.size(), 2u);
    const Ref<LodSwitcher> switcher = ball->GetComponent<LodSwitcher>();
    ASSERT_EQ(switcher->levelMeshes->Length(), 3);
    // Level 0 is the source mesh itself, still shown by the filter after the build.
    EXPECT_TRUE((*switcher->levelMeshes)[0] == ball->GetComponent<OrvanEngine::MeshFilter>()->get_sharedMesh());
    EXPECT_LT(Triangles((*switcher->levelMeshes)[2]), Triangles((*switcher->levelMeshes)[1]));
    // The worker's levels equal the main thread's chain of the same values.
    const std::vector<Ref<Mesh>> chain = MeshUtil::BuildLodChain((*switcher->levelMeshes)[0], {0.5f, 1.0f}, true, 1);
    EXPECT_EQ(Triangles(chain[1]), Triangles((*switcher->levelMeshes)[2]));
    EXPECT_ANY_THROW(dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get())->Reset());
}

TEST_F(LodWorld, AChainOnAnObjectWithoutAParentTellsTheObjectItself)
{
    Ref<GameObject> ball = Ball();
    ball->AddComponent<LodSample>();
    // The routine is a temporary, kept alive by the argument until RunToEnd has finished with it.
    RunToEnd(GameObjectMeshUtil::SetUpLodSwitcherAsync(ball, {0.5f}, {1.0f}, true, 1.0f));
    EXPECT_EQ(MessagesWith(log, "LodSample: level 1 built").size(), 1u);
    EXPECT_EQ(ball->GetComponent<LodSwitcher>()->levelMeshes->Length(), 2);
}

TEST_F(LodWorld, ASingleBackgroundBuildHandsItsMeshToTheCallbackAndRefusesQualityZero)
{
    Ref<GameObject> ball = Ball();
    Ref<Mesh> got;
    // Builds from the mesh in the object's filter, which stays in place: the result goes to the
    // callback alone and takes over the source's name.
    RunToEnd(GameObjectMeshUtil::BuildLodMeshAsync(ball, true, [&](const Ref<Mesh>& m) { got = m; }, 1.0f, 1.0f));
    ASSERT_FALSE(got.IsNullReference());
    EXPECT_LT(Triangles(got), Triangles(ball->GetComponent<OrvanEngine::MeshFilter>()->get_sharedMesh()));
    EXPECT_EQ(OrvanEngine::ToUTF8(got->get_name()), "Ball");

    bool called = false;
    Ref<OrvanEngine::ScriptObject> refused = GameObjectMeshUtil::BuildLodMeshAsync(ball, true, [&](const Ref<Mesh>&) { called = true; }, 0.0f, 1.0f);
    // As with the build from a mesh, the refusal comes with the first step and the callback is not
    // reached.
    EXPECT_ANY_THROW(dynamic_cast<OrvanEngine::IEnumerator*>(refused.Get())->MoveNext());
    EXPECT_FALSE(called);
}

TEST_F(LodWorld, ARoutineDroppedWhileItsWorkerRunsStopsTheWorker)
{
    // The worker must not outlive its routine: when the program ends, its heap goes first.
    Ref<GameObject> ball = Object("Big");
    std::vector<int32_t> starts{0};
    // A much finer sphere than the other tests use, so that the worker still has plenty to do when
    // the routine is dropped.
    Ref<Mesh> mesh = LodMeshBuilder::CreateMesh(LodUvSphere(200, 100, 1.0f), starts, false);
    objects.push_back(Ref<OrvanEngine::Object>(mesh.Get()));
    ball->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(mesh);
    Ref<OrvanEngine::ScriptObject> routine = GameObjectMeshUtil::SetUpLodSwitcherAsync(ball, {0.5f}, {1.0f}, true, 1.0f);
    auto* steps = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    ASSERT_TRUE(steps->MoveNext()); // a frame
    ASSERT_TRUE(steps->MoveNext()); // the set-up
    ASSERT_TRUE(steps->MoveNext()); // the worker starts; its first poll waits
    // From here on steps points to a released object and must not be used.
    routine = nullptr;              // stopped and released: cancelled and joined here
    // The switcher is added once the levels are there, so a dropped routine leaves the object
    // without one.
    EXPECT_TRUE(ball->GetComponent<LodSwitcher>().IsNullReference() || ball->GetComponent<LodSwitcher>() == nullptr);
}

// Runs the worker's part on a table alone, without game objects or the LodWorld fixture.
TEST(LodWorker, AFailingBuildEndsWithAFailureInsteadOfPollingForEver)
{
    // A mistyped entry (an int list for the vertices) as a caller's table could hold.
    LodBuildTable table;
    table.Set(LodBuildTable::kQuality, 1.0f);
    table.Set(LodBuildTable::kVertices, std::vector<int32_t>{1, 2, 3});
    // The lambda uses the table by reference, so the thread has to be joined before the table is
    // read or goes out of scope. The exception must be caught inside: one that leaves a thread's
    // function ends the whole program through std::terminate.
    std::thread worker([&] {
        try
        {
            LodMeshBuilder::BuildFromTable(table);
        }
        catch (const std::exception& e)
        {
            table.MarkFailed(e.what());
        }
    });
    worker.join();
    // Finished means the poll may stop, whether the build succeeded or failed; done means there is
    // a result. A poll waiting for done alone would go on for ever after a failure.
    EXPECT_TRUE(table.IsFinished());
    EXPECT_TRUE(table.IsFailed());
    EXPECT_FALSE(table.IsDone());
    EXPECT_NE(table.Failure().find("cast"), std::string::npos) << table.Failure();
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Mesh;
using OrvanEngine::Ref;

// The object must have a mesh filter. The reference is the shared mesh itself, so comparing two
// results tells whether two objects show the same mesh.
Ref<Mesh> LodFilterMesh(const Ref<GameObject>& go) { return go->GetComponent<OrvanEngine::MeshFilter>()->get_sharedMesh(); }

TEST_F(LodWorld, LevelObjectsAreChildrenOfTheirOwnAndASecondSetUpReusesThem)
{
    Ref<GameObject> ball = Ball();
    const Ref<Mesh> source = LodFilterMesh(ball);
    const std::vector<Ref<Mesh>> levels = GameObjectMeshUtil::SetUpLodObjects(ball, {0.5f, 0.2f}, {0.5f, 1.0f});
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_TRUE(levels[0] == source);
    // The ball's own renderer is switched off, or the source would be drawn together with the
    // child for the current level.
    EXPECT_FALSE(ball->GetComponent<OrvanEngine::MeshRenderer>()->get_enabled()) << "the children draw instead";
    ASSERT_EQ(ball->get_transform()->get_childCount(), 3);
    std::vector<Ref<GameObject>> children;
    for (int32_t j = 0; j < 3; ++j)
    {
        const Ref<GameObject> child = ball->get_transform()->GetChild(j)->get_gameObject();
        children.push_back(child);
        // The child's name, made of the ball's name and the level number, is also how the next
        // set-up finds it; a renamed child would not be recognised.
        EXPECT_EQ(OrvanEngine::ToUTF8(child->get_name()), "Ball_LOD" + std::to_string(j));
        EXPECT_TRUE(LodFilterMesh(child) == levels[size_t(j)]);
        EXPECT_EQ(child->get_activeSelf(), j == 0) << j;
        EXPECT_FALSE(child->GetComponent<OrvanEngine::MeshRenderer>().IsNullReference());
    }
    const Ref<LodSwitcher> switcher = ball->GetComponent<LodSwitcher>();
    ASSERT_EQ(switcher->levelObjects->Length(), 3);
    EXPECT_TRUE(switcher->levelMeshes.IsNullReference() || switcher->levelMeshes->Length() == 0) << "the meshes stay on the children";

    // Leaves a child in the wrong state on purpose, so that the second set-up has something to put
    // right: afterwards child 0 alone is active again.
    children[2]->SetActive(true);
    GameObjectMeshUtil::SetUpLodObjects(ball, {0.5f, 0.2f}, {0.5f, 1.0f});
    ASSERT_EQ(ball->get_transform()->get_childCount(), 3) << "found again by name";
    for (int32_t j = 0; j < 3; ++j)
    {
        EXPECT_TRUE(ball->get_transform()->GetChild(j)->get_gameObject() == children[size_t(j)]);
        EXPECT_EQ(children[size_t(j)]->get_activeSelf(), j == 0) << j;
    }

    // No renderer is refused; a renderer without a mesh is switched off before the refusal.
    Ref<GameObject> bare = Object("Bare");
    bare->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(SphereMesh());
    // This object has a mesh but no renderer. The next one has both components but no mesh, and
    // there the renderer is already off when the exception comes, so a caller who goes on after a
    // refusal has to switch it on again.
    EXPECT_ANY_THROW(GameObjectMeshUtil::SetUpLodObjects(bare, {0.5f}, {1.0f}));
    Ref<GameObject> empty = Object("Empty");
    empty->AddComponent<OrvanEngine::MeshFilter>();
    empty->AddComponent<OrvanEngine::MeshRenderer>();
    EXPECT_ANY_THROW(GameObjectMeshUtil::SetUpLodObjects(empty, {0.5f}, {1.0f}));
    EXPECT_FALSE(empty->GetComponent<OrvanEngine::MeshRenderer>()->get_enabled());
    EXPECT_EQ(empty->get_transform()->get_childCount(), 0);
}

TEST_F(LodWorld, ALodGroupClonesEveryLevelUnderASiblingAndRefusesUnequalLists)
{
    Ref<GameObject> holder = Object("Holder");
    Ref<GameObject> ball = Ball();
    ball->get_transform()->SetParent(holder->get_transform());
    // A position other than the origin makes the pose checks at the end meaningful. The holder
    // stays at the origin, so local and world position are the same.
    ball->get_transform()->set_localPosition(OrvanEngine::Vector3(1, 2, 3));
    const Ref<Mesh> source = LodFilterMesh(ball);
    // Unequal lists and a level value of 0 are refused before anything is made.
    EXPECT_ANY_THROW(GameObjectMeshUtil::SetUpLodGroup(ball, {0.5f, 0.1f}, {1.0f}));
    EXPECT_ANY_THROW(GameObjectMeshUtil::SetUpLodGroup(ball, {0.5f}, {0.0f}));
    // The one child is the ball itself: the refused calls left no group behind.
    EXPECT_EQ(holder->get_transform()->get_childCount(), 1);
    EXPECT_TRUE(MessagesWith(log, "LOD mesh: quality").empty());

    LodSimplifyOptions twoSteps;
    twoSteps.steps = 2;
    // Unlike SetUpLodObjects, the returned list holds just the reduced meshes, so made[0] is level
    // 1 and the source is not in it.
    const std::vector<Ref<Mesh>> made = GameObjectMeshUtil::SetUpLodGroup(ball, {0.3f, 0.05f}, {0.5f, 1.0f}, twoSteps);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(OrvanEngine::ToUTF8(made[0]->get_name()), "Ball_0_LOD1");
    EXPECT_EQ(OrvanEngine::ToUTF8(made[1]->get_name()), "Ball_0_LOD2");
    EXPECT_LT(Triangles(made[1]), Triangles(made[0]));
    // Two passes per level, each from the level before's value: 0.25, 0.5, then 0.75, 1.
    const std::vector<std::string> passes = MessagesWith(log, "LOD mesh: quality");
    ASSERT_EQ(passes.size(), 4u);
    // The comma is part of the text searched for, so that "quality 0.5," does not match a longer
    // number beginning with 0.5.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NE(passes[k].find("quality " + std::string(k == 0 ? "0.25" : k == 1 ? "0.5" : k == 2 ? "0.75" : "1") + ","), std::string::npos)
            << passes[k];

    ASSERT_EQ(holder->get_transform()->get_childCount(), 2);
    // The ball stays child 0 of the holder, inactive, and the new group follows as child 1.
    const Ref<GameObject> group = holder->get_transform()->GetChild(1)->get_gameObject();
    EXPECT_EQ(OrvanEngine::ToUTF8(group->get_name()), "Ball_LODGroup");
    EXPECT_FALSE(group->GetComponent<OrvanEngine::LODGroup>().IsNullReference());
    EXPECT_FALSE(ball->get_activeSelf()) << "the source gives way to its clones";
    ASSERT_EQ(group->get_transform()->get_childCount(), 3) << "level 0 is a clone as well";
    const Ref<Mesh> expected[] = {source, made[0], made[1]};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Ref<GameObject> clone = group->get_transform()->GetChild(i)->get_gameObject();
        EXPECT_EQ(OrvanEngine::ToUTF8(clone->get_name()), "Ball_LOD" + std::to_string(i));
        EXPECT_TRUE(clone->get_activeSelf());
        EXPECT_TRUE(LodFilterMesh(clone) == expected[i]) << i;
        // Where the source stood: the group carries the source's pose, a clone none of its own.
        const OrvanEngine::Vector3 at = clone->get_transform()->get_position();
        // If both the group and its clones carried the source's pose, the offsets would add up and
        // the clones would stand at (2, 4, 6).
        EXPECT_NEAR(at.x, 1.0f, 1e-5f);
        EXPECT_NEAR(at.y, 2.0f, 1e-5f);
        EXPECT_NEAR(at.z, 3.0f, 1e-5f);
    }
}

TEST_F(LodWorld, EveryMeshOfAGroupLevelTakesTheSamePasses)
{
    // Two meshes, two passes a level: both meshes of level 1 go 0.25 then 0.5, both of level 2
    // 0.75 then 1 (the level before's value, not the one the first mesh just reached).
    Ref<GameObject> root = Ball("Pair");
    // A ball nested in another gives the group two meshes to reduce at each level.
    Ball("Inner")->get_transform()->SetParent(root->get_transform());
    LodSimplifyOptions twoSteps;
    twoSteps.steps = 2;
    const std::vector<Ref<Mesh>> made = GameObjectMeshUtil::SetUpLodGroup(root, {0.3f, 0.05f}, {0.5f, 1.0f}, twoSteps);
    // Two levels of two meshes each, again without the sources.
    EXPECT_EQ(made.size(), 4u);
    std::vector<std::string> qualities;
    // Cuts out the text between the fixed start of the message and the first comma. This relies on
    // the line beginning with that start and having a comma after the number: "LOD mesh: quality
    // 0.25," gives "0.25".
    for (const std::string& line : MessagesWith(log, "LOD mesh: quality "))
        qualities.push_back(line.substr(std::string("LOD mesh: quality ").size(), line.find(',') - std::string("LOD mesh: quality ").size()));
    // The order also shows that a level is finished for both meshes before the next begins. Had
    // the second mesh started from the value the first one reached, its passes in level 1 would
    // both read 0.5.
    EXPECT_EQ(qualities, (std::vector<std::string>{"0.25", "0.5", "0.25", "0.5", "0.75", "1", "0.75", "1"}));
}

TEST_F(LodWorld, SharedMeshesGoBackInTheirOrderDirectlyOrAsASwitchersLevel)
{
    Ref<GameObject> root = Ball("Root");
    Ref<GameObject> child = Ball("Child");
    child->get_transform()->SetParent(root->get_transform());
    Ref<GameObject> hidden = Ball("Hidden");
    hidden->get_transform()->SetParent(root->get_transform());
    // Inactive, but still found by the calls that take in inactive objects by default, such as the
    // first count below.
    hidden->SetActive(false);
    const Ref<Mesh> a = LodFilterMesh(root), b = LodFilterMesh(child), c = LodFilterMesh(hidden);
    EXPECT_EQ(GameObjectMeshUtil::GetSharedMeshes(root).size(), 3u);
    EXPECT_EQ(GameObjectMeshUtil::GetSharedMeshes(root, false).size(), 2u);
    // The vertex count leaves the hidden ball out, whereas GetSharedMeshes includes it unless told
    // otherwise.
    EXPECT_EQ(GameObjectMeshUtil::GetVertexCount(root), a->get_vertexCount() + b->get_vertexCount()) << "active ones only";
    EXPECT_TRUE(GameObjectMeshUtil::GetFirstSharedMesh(root) == a);
    EXPECT_TRUE(GameObjectMeshUtil::GetSharedMeshes(Object("Nothing")).empty());
    EXPECT_TRUE(GameObjectMeshUtil::GetFirstSharedMesh(Object("Nothing2")).IsNullReference());

    // A level above 0 gives each object a switcher holding its current mesh as level 0.
    const Ref<Mesh> x = SphereMesh(8, 4);
    // The list holds one mesh for three objects and is handed out in the order GetSharedMeshes
    // gives, so x goes to the root as level 2. The mesh the root shows now becomes level 0 of its
    // new switcher.
    GameObjectMeshUtil::SetSharedMeshes(root, {x}, true, 2);
    const Ref<LodSwitcher> s = root->GetComponent<LodSwitcher>();
    ASSERT_FALSE(s.IsNullReference());
    EXPECT_TRUE(s->GetLevelMesh(0) == a);
    EXPECT_TRUE(s->GetLevelMesh(2) == x);
    EXPECT_TRUE(child->GetComponent<LodSwitcher>().IsNullReference()) << "no mesh for it: nothing to switch";
    // Level 0 replaces in order; past the end the meshes are cleared.
    GameObjectMeshUtil::SetSharedMeshes(root, {c, a});
    EXPECT_TRUE(LodFilterMesh(root) == c);
    EXPECT_TRUE(LodFilterMesh(child) == a);
    EXPECT_TRUE(LodFilterMesh(hidden).IsNullReference());
    EXPECT_EQ(GameObjectMeshUtil::GetSharedMaterials(root, true).size(), 3u) << "one empty slot per renderer, none merged";
}
} // namespace
} // namespace Game::test

/*
 * Tests the Terrain component together with the terrain manager and module, on a fixture that
 * starts the module and shares one small height map among the terrains of a test. A test makes
 * terrains on game objects, changes or culls them, and reads the effect back from the manager's
 * list, the data's user set, the lightmap indices or the per-camera records. The two tests that
 * cull also install a TimeManager and take it out again before destroying it. Game objects are
 * destroyed before the shared data, and the module stops last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"

namespace
{
class TerrainComponentTest : public ::testing::Test
{
protected:
    // The classes have to be registered before the module starts and before the data is created
    // from its class code.
    void SetUp() override
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        StartTerrainModule();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        // Resolution 0 gives 17 x 17 samples, so 16 steps of 2 and 3 units span a 32 x 48 square.
        // The flat part at raw 100 is 50 units high, and the single peak of 800 at the far corner,
        // index 288, is 400. The height and bounds tests rest on these numbers.
        data->GetHeightmap().SetResolution(0, Vector3f(2, 16383, 3));   // world height = raw / 2
        std::vector<int16_t> raw(17 * 17, 100);
        raw[16 * 17 + 16] = 800;
        data->GetHeightmap().SetRawHeights(raw.data(), raw.size());
    }
    // The order matters: terrains are registered as users of the data and with the manager, so
    // they go while both still exist.
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        DestroyObject(data);
        StopTerrainModule();
    }
    Terrain* MakeTerrain()
    {
        // The component list ends at the null pointer.
        static const char* const kComponents[] = {"Transform", "Terrain", nullptr};
        GameObject* go = CreateGameObjectWithComponents("Terrain", kComponents);
        objects.push_back(go);
        Terrain* terrain = go->QueryComponent<Terrain>();
        terrain->SetTerrainData(PPtr<TerrainData>(data));
        return terrain;
    }
    TerrainData* data = nullptr;
    // Whatever game object a test makes has to be put in here, or it outlives the data and the
    // module.
    std::vector<GameObject*> objects;
};
} // namespace

TEST_F(TerrainComponentTest, AnEnabledTerrainIsListedOnceAndItsDataKnowsItsGameObject)
{
    Terrain* a = MakeTerrain();
    Terrain* b = MakeTerrain();
    TerrainManager& manager = GetTerrainManager();
    ASSERT_EQ(manager.GetTerrainList().size(), 2u);
    EXPECT_EQ(manager.GetFirstTerrain(), a);
    // Adding a terrain that is already listed changes nothing, so the count stays at 2.
    manager.AddTerrain(*a);
    EXPECT_EQ(manager.GetTerrainList().size(), 2u);
    EXPECT_TRUE(a->IsRegistered());
    EXPECT_TRUE(data->HasUser(a->GetGameObjectPtr()));
    // Disabling undoes both registrations, in the manager's list and in the data's user set, which
    // leaves b as the first terrain.
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsRegistered());
    EXPECT_FALSE(data->HasUser(a->GetGameObjectPtr()));
    EXPECT_EQ(manager.GetFirstTerrain(), b);
    // Switching data while registered moves the users entry along.
    b->SetTerrainData(PPtr<TerrainData>());
    EXPECT_FALSE(data->HasUser(b->GetGameObjectPtr()));
    b->SetTerrainData(PPtr<TerrainData>(data));
    EXPECT_TRUE(data->HasUser(b->GetGameObjectPtr()));
}

TEST_F(TerrainComponentTest, LightmapIndicesAreSixteenBitsWithTwoSpecialValues)
{
    Terrain* t = MakeTerrain();
    struct Case
    {
        uint32_t index;
        uint16_t stored;
        // 65535 and 0xFFFFFFFF are both accepted silently and stored as 65535. 65536 is the first
        // value that does not fit: it also ends up as 65535, not as the 0 that cutting it to 16
        // bits would give, and is reported.
        bool error;
    } const kCases[] = {{65535, 65535, false}, {0xFFFFFFFFu, 65535, false}, {65536, 65535, true}, {12, 12, false}};
    for (const Case& c : kCases)
    {
        // A capture per case keeps one case's message from counting for the next.
        LogCapture log;
        t->SetLightmapIndex(0, c.index);
        EXPECT_EQ(t->GetLightmapIndices() & 0xFFFFu, c.stored) << c.index;
        if (c.error)
            EXPECT_TRUE(log.ExpectMessages({"Lightmap index must be less than 65535"})) << c.index;
        else
            EXPECT_TRUE(log.ExpectNothing()) << c.index;
    }
    // Offsets and shifts leave 65534 and 65535 alone and wrap the rest to 16 bits.
    t->SetLightmapIndices(65534u | (65530u << 16));
    // The low half holds the special value 65534 and stays. The high half wraps: 65530 + 10 =
    // 65540, less 65536 is 4.
    GetTerrainManager().OffsetLightmapIndices({t->GetInstanceID()}, 3, 10);
    EXPECT_EQ(t->GetLightmapIndices(), 65534u | (4u << 16));
    t->SetLightmapIndices(5u | (2u << 16));
    // In both arguments the low 32 bits are a threshold and the high 32 bits an amount. The low
    // index 5 lies above its threshold 4 and gains 7, giving 12; the high index 2 lies below 3 and
    // does not gain its 1.
    GetTerrainManager().ShiftLightmapIndices(4u | (uint64_t(7) << 32), 3u | (uint64_t(1) << 32));
    EXPECT_EQ(t->GetLightmapIndices(), 12u | (2u << 16));
    t->SetLightmapTilingOffset(Vector4f(2, 3, 0.5f, 0.25f), 1);
    const Vector4f dyn = t->GetLightmapScaleOffset(1);
    EXPECT_FLOAT_EQ(dyn.x, 2.0f);
    EXPECT_FLOAT_EQ(dyn.w, 0.25f);
}

TEST_F(TerrainComponentTest, HeightsUnderAWorldPositionStayInsideTheSquare)
{
    Terrain* t = MakeTerrain();
    // The position is passed in rather than read from the terrain's transform, so the square runs
    // from 10 to 42 in x and from -20 to 28 in z.
    const Vector3f at(10, 5, -20);
    float h = -1;
    // The far corner (u = v = 1): its sample plus the terrain's height.
    ASSERT_TRUE(GetTerrainManager().GetInterpolatedHeightAt(data, at, Vector3f(10 + 32, 0, -20 + 48), h));
    EXPECT_FLOAT_EQ(h, 5.0f + 400.0f);
    // An x of 9 is one unit outside the near edge. The NaN below has to be refused too, although
    // it compares as neither below nor above an edge.
    EXPECT_FALSE(GetTerrainManager().GetInterpolatedHeightAt(data, at, Vector3f(9, 0, 0), h));
    EXPECT_FALSE(GetTerrainManager().GetInterpolatedHeightAt(data, at, Vector3f(std::nanf(""), 0, 0), h));
    // This point is inside the square, so the call fails only because it is given the terrain and
    // not its data.
    EXPECT_FALSE(GetTerrainManager().GetInterpolatedHeightAt(t, at, Vector3f(12, 0, -18), h));
    // The bindings' questions and the world box.
    EXPECT_EQ(GetTerrainModule()->GetHeightmapWidth(*data), 17);
    EXPECT_EQ(GetTerrainModule()->GetTerrainData(*t), data->GetInstanceID());
    const AABB box = t->GetWorldBounds();
    // The terrain itself stands at the origin, so the 32 x 48 square has its centre at x = 16 and
    // a half size of 24 in z.
    EXPECT_FLOAT_EQ(box.m_Center.x, 16.0f);
    EXPECT_FLOAT_EQ(box.m_Extent.z, 24.0f);
}

// Per-camera records: kept while used, gone after 100 unused frames, all dropped when the
// terrain moves, never made for a camera that does not see the terrain's layer.
TEST_F(TerrainComponentTest, ACamerasRecordOutlivesAHundredUnusedFramesAndMovingDropsEveryRecord)
{
    TimeManager* time = static_cast<TimeManager*>(CreateObjectFromCode(ClassID(TimeManager)));
    SetManager(kTimeManager, time);
    Terrain* t = MakeTerrain();
    static const char* const kComponents[] = {"Transform", "Camera", nullptr};
    GameObject* first = CreateGameObjectWithComponents("First", kComponents);
    GameObject* second = CreateGameObjectWithComponents("Second", kComponents);
    GameObject* blind = CreateGameObjectWithComponents("Blind", kComponents);
    // Handing the cameras to the fixture lets TearDown destroy them with the terrain.
    objects.insert(objects.end(), {first, second, blind});
    Camera& a = *first->QueryComponent<Camera>();
    Camera& b = *second->QueryComponent<Camera>();
    Camera& c = *blind->QueryComponent<Camera>();
    // Clearing bit 0 hides layer 0, where the terrain's game object is.
    c.SetCullingMask(~1u);   // every layer but the terrain's
    TerrainManager& manager = GetTerrainManager();
    LogCapture quiet;   // no terrain shaders here: the surface materials say so
    manager.CullAllTerrains(a);
    manager.CullAllTerrains(c);
    EXPECT_EQ(t->GetCameraRecordCount(), 1u);
    // b culls every frame; a's record stays unused.
    for (int frame = 1; frame <= 101; ++frame)
    {
        // Update moves the frame count on, which is what ages a record. After 100 updates camera
        // a's record is still there; the 101st cull by b finds it too old and drops it.
        time->Update();
        manager.CullAllTerrains(b);
        a.GetIntermediateRenderers().Clear(0);
        b.GetIntermediateRenderers().Clear(0);
        ASSERT_EQ(t->GetCameraRecordCount(), frame <= 100 ? 2u : 1u) << "after " << frame << " unused frames";
    }
    manager.CullAllTerrains(a);
    ASSERT_EQ(t->GetCameraRecordCount(), 2u);
    // Both records go with the move. Only b culls afterwards, so one record is left, where an
    // unnoticed move would leave two.
    t->GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(0, 1, 0));
    manager.CullAllTerrains(b);
    EXPECT_EQ(t->GetCameraRecordCount(), 1u);   // a's went with the move, b's was made anew
    a.GetIntermediateRenderers().Clear(0);
    b.GetIntermediateRenderers().Clear(0);
    // The manager slot is emptied first so that it does not keep pointing at a destroyed object.
    SetManager(kTimeManager, nullptr);
    DestroyObject(time);
}

// A drawing distance counts when the stored float, widened, is above a thousandth: a float
// 0.001 lies just above it, 0.0009 below.
TEST_F(TerrainComponentTest, DetailsAreDrawnOnlyForADistanceAboveAThousandth)
{
    TimeManager* time = static_cast<TimeManager*>(CreateObjectFromCode(ClassID(TimeManager)));
    SetManager(kTimeManager, time);
    LogCapture quiet;   // no terrain shaders here: the surface materials say so
    Terrain* t = MakeTerrain();
    static const char* const kComponents[] = {"Transform", "Camera", nullptr};
    GameObject* eye = CreateGameObjectWithComponents("Eye", kComponents);
    objects.push_back(eye);
    Camera& camera = *eye->QueryComponent<Camera>();
    TerrainManager& manager = GetTerrainManager();
    const struct
    {
        // Widened to double, 0.001f is about 0.00100000005, which is why that row draws. A
        // negative distance counts as no distance.
        float distance;
        bool drawn;
    } rows[] = {{0.0f, false}, {0.0009f, false}, {0.001f, true}, {80.0f, true}, {-5.0f, false}};
    for (const auto& row : rows)
    {
        t->SetDetailObjectDistance(row.distance);
        // No record exists before the first cull, so the first row counts from 0; later rows
        // compare with the count the earlier ones left.
        const int32_t before = t->GetCameraRecordCount() ? t->GetCameraRecords()[0].details->GetRenderCount() : 0;
        manager.CullAllTerrains(camera);
        camera.GetIntermediateRenderers().Clear(0);
        // The record is made even when no details are drawn, and indexing it below depends on
        // that.
        ASSERT_EQ(t->GetCameraRecordCount(), 1u);
        EXPECT_EQ(t->GetCameraRecords()[0].details->GetRenderCount() - before, row.drawn ? 1 : 0) << row.distance;
    }
    SetManager(kTimeManager, nullptr);
    DestroyObject(time);
}

TEST_F(TerrainComponentTest, GlobalIlluminationAsksTheModuleForTheQuadMaterialPlacementAndBounds)
{
    Terrain* t = MakeTerrain();
    t->GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(10, 1, -4));
    ITerrainManager* gi = GetITerrainManager();
    ASSERT_EQ(gi, static_cast<ITerrainManager*>(&GetTerrainManager()));
    EXPECT_STREQ(gi->GetTerrainMetaTextureProperty(), "_MainTex");

    // The unit quad: made once, hidden and unsaved, four corners in the XZ plane.
    Mesh* quad = gi->GetTerrainMetaMesh(*t);
    ASSERT_TRUE(quad);
    EXPECT_EQ(gi->GetTerrainMetaMesh(*t), quad);
    EXPECT_EQ(quad->GetHideFlags(), 61u);
    ASSERT_EQ(quad->GetVertexCount(), 4u);
    Vector3f corners[4];
    quad->GetVerticesAsFloat3(corners);
    float uvs[8] = {};
    ASSERT_TRUE(quad->GetUVsAs(0, 2, uvs));
    const float kCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(corners[i], Vector3f(kCorners[i][0], 0, kCorners[i][1])) << i;
        EXPECT_EQ(uvs[2 * i], kCorners[i][0]) << i;
        EXPECT_EQ(uvs[2 * i + 1], kCorners[i][1]) << i;
    }
    std::vector<uint32_t> triangles;
    quad->GetTriangles(triangles, 0);
    // The two triangles share the edge from corner 1 to corner 2 and are wound the same way.
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));

    // The height map's bounds moved to the terrain: 32 x 400 x 48 for raw heights 100 to 800.
    const AABB box = gi->GetWorldBounds(*t);
    // Half of 32 and of 48 is added to the position in x and z. In y the heights run from 50 to
    // 400, so the centre is 1 + 225 and the half size 175.
    EXPECT_FLOAT_EQ(box.m_Center.x, 10 + 16);
    EXPECT_FLOAT_EQ(box.m_Center.y, 1 + (50 + 400) / 2.0f);
    EXPECT_FLOAT_EQ(box.m_Center.z, -4 + 24);
    EXPECT_FLOAT_EQ(box.m_Extent.y, (400 - 50) / 2.0f);

    t->SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.125f, 0.0625f), 1);
    EXPECT_EQ(gi->GetLightmapScaleOffset(*t, 1), Vector4f(0.5f, 0.25f, 0.125f, 0.0625f));
    ASSERT_TRUE(t->GetSplatMaterials());
    EXPECT_EQ(gi->GetTerrainMetaMaterial(*t), t->GetSplatMaterials()->GetBaseMapMaterial());

    // Anything that is not a terrain gets nothing.
    EXPECT_EQ(gi->GetTerrainMetaMesh(*data), nullptr);
    EXPECT_EQ(gi->GetTerrainMetaMaterial(*data), nullptr);
    // The fallback is a scale of 1 and an offset of 0, which leaves lightmap coordinates
    // unchanged.
    EXPECT_EQ(gi->GetLightmapScaleOffset(*data, 0), Vector4f(1, 1, 0, 0));
}

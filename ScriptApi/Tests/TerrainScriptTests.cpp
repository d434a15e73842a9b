// Terrains from script code, over a terrain module with one 5 × 4 height map:
// the height block's range rule (in 64 bits), its rows and columns, the trees,
// a terrain's data and position, and the engine's limits read once.
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/Terrain/TerrainModule.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/TerrainBindings.h"
#include "ScriptApi/Terrain.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace
{
// Registered under Terrain's class ID, so adding a Terrain from script code creates this object.
// The empty manager hooks mean it joins no engine manager, and it holds no terrain values: those
// come from the test module.
class TestNativeTerrain : public Behaviour
{
    ORVAN_DECLARE_OBJECT_AS(TestNativeTerrain, Behaviour, Terrain)
public:
    TestNativeTerrain(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~TestNativeTerrain() override {}
};

// Only gives the script-side TerrainData a native object with an instance ID. Heights, trees and
// sizes are answered by the module, whichever object is passed to it.
class TestNativeTerrainData : public NamedObject
{
    ORVAN_DECLARE_OBJECT_AS(TestNativeTerrainData, NamedObject, TerrainData)
public:
    TestNativeTerrainData(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

protected:
    ~TestNativeTerrainData() override {}
};

// Ties each class ID to the native class above. The row count is passed by hand below, so a row
// added here needs that 2 raised with it.
const ClassImplementation kTestTerrainClasses[] = {
    {ClassID(Terrain), &RegisterClassDescriptor<TestNativeTerrain>, nullptr, nullptr, nullptr},
    {ClassID(TerrainData), &RegisterClassDescriptor<TestNativeTerrainData>, nullptr, nullptr, nullptr},
};
void AddTestTerrainClassesAtStart(void*) { AddClassImplementations(kTestTerrainClasses, 2); }
// A namespace-scope object, so the classes are handed over during static initialisation and no
// test has to add them.
StaticInitCleanupEntry s_TestTerrainClasses(&AddTestTerrainClassesAtStart, nullptr, 0);

// One map: the raw sample at (x, y) is 1000 y + x.
class TestTerrainModule : public ITerrainModule
{
public:
    // Width and height differ on purpose of the checks below: swapping rows and columns would give
    // a 5 by 4 array where 4 by 5 is expected.
    static constexpr int32_t kWidth = 5, kHeight = 4;
    // The ID given as the data of any terrain asked about; 0 stands for a terrain without data.
    InstanceID data = 0;
    // Returned by value on each call, so a test can change the lists between two reads and the
    // next read sees the change.
    std::vector<TerrainTreeInstanceRecord> trees;
    std::vector<TerrainTreePrototypeInfo> prototypes;

    InstanceID GetTerrainData(Object&) override { return data; }
    Vector3f GetPosition(Object&) override { return Vector3f(10, 0, -4); }
    int32_t GetHeightmapWidth(Object&) override { return kWidth; }
    int32_t GetHeightmapHeight(Object&) override { return kHeight; }
    Vector3f GetHeightmapScale(Object&) override { return Vector3f(2, 50, 2); }
    Vector3f GetSize(Object&) override { return Vector3f(8, 50, 6); }
    // Fills out row by row, packed to the block's own width and not to the map's. It does no range
    // check, so out must hold width * height floats; a zero width or height writes nothing.
    void CopyNormalizedHeights(Object&, int32_t xBase, int32_t yBase, int32_t width, int32_t height, float* out) override
    {
        // For the block at (3, 1), 2 wide and 3 high, j = 2 and i = 1 write out[5] from the raw
        // sample 1000 * 3 + 4 = 3004.
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i)
                out[j * width + i] = static_cast<float>(1000 * (yBase + j) + xBase + i) / 32766.0f;
    }
    std::vector<TerrainTreeInstanceRecord> GetTreeInstances(Object&) override { return trees; }
    std::vector<TerrainTreePrototypeInfo> GetTreePrototypes(Object&) override { return prototypes; }
};

// Counts over the whole process and is not reset, so a test compares it with a value taken
// beforehand.
int s_LimitCalls = 0;
int32_t CountedMaximumResolution() { return ++s_LimitCalls, 34816; }
} // namespace

namespace OrvanEngine::scripttest
{
namespace
{
// Each test gets a live terrain component and its data wrapper, both answered by the fixture's own
// module.
struct ScriptTerrains : ScriptWorld
{
    void SetUp() override
    {
        // The base sets up first and tears down last, so everything made here lives within the
        // script world.
        ScriptWorld::SetUp();
        RegisterTerrainBindings();
        SetTerrainModule(&module);
        native = CreateObjectFromCode<TestNativeTerrainData>();
        // Must be set before get_terrainData below: with the ID still 0 the terrain has no data,
        // and the assertion on it would fail.
        module.data = native->GetInstanceID();
        go = New<GameObject>("Ground");
        terrain = go->AddComponent<Terrain>();
        // A fatal failure here makes the framework skip the test body but still run TearDown.
        ASSERT_TRUE(terrain);
        data = terrain->get_terrainData();
        ASSERT_TRUE(data);
    }
    void TearDown() override
    {
        // The module is a member of this fixture, so the global pointer to it must be dropped
        // before the fixture goes.
        SetTerrainModule(nullptr);
        Object::DestroyImmediate(go);
        // One test destroys the native data itself, which leaves the pointer dangling. Looking the
        // object up by ID first avoids destroying it twice.
        if (FindObjectByInstanceID(module.data))
            DestroyObject(native);
        ScriptWorld::TearDown();
    }
    // Reads the array's flat storage, with the second dimension as the row stride: (3, 4) in a 4
    // by 5 array is element 3 * 5 + 4 = 19. Indices are not checked.
    float At(const Ref<ArrayBase>& a, int32_t row, int32_t column) const
    {
        return static_cast<const float*>(a->Data())[row * a->GetLength(1) + column];
    }

    TestTerrainModule module;
    ::Object* native = nullptr;
    Ref<GameObject> go;
    Ref<Terrain> terrain;
    Ref<TerrainData> data;
};
} // namespace

TEST_F(ScriptTerrains, HeightBlocksMustLieInsideTheMap)
{
    const std::string kOutside = "Trying to access out-of-bounds terrain height information.";
    struct Case
    {
        int32_t x, y, w, h;
        bool ok;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Blocks may touch the edge: x = 4 with width 1 ends at 5, and y = 3 with height 1 ends at 4.
    // An empty block inside the map is allowed too. In 32 bits kMax + kMax would come out as -2,
    // which passes a plain "not above 5" test.
    const Case cases[] = {
        {0, 0, 5, 4, true},  {0, 0, 6, 4, false},   {0, 0, 5, 5, false}, {-1, 0, 1, 1, false},
        {0, -1, 1, 1, false}, {4, 3, 1, 1, true},   {2, 1, 0, 0, true},
        // A sum past the 32-bit range must not wrap back inside.
        {kMax, 0, kMax, 1, false}, {1, 1, kMax, 1, false},
    };
    for (const Case& c : cases)
    {
        if (c.ok)
            EXPECT_NO_THROW(data->GetHeights(c.x, c.y, c.w, c.h)) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        else
            EXPECT_EQ(RaisedMessage<ArgumentException>([&] { data->GetHeights(c.x, c.y, c.w, c.h); }), kOutside)
                << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(ScriptTerrains, HeightsComeAsRowsOfTheBlocksHeightByColumnsOfItsWidth)
{
    const Ref<ArrayBase> whole = data->GetHeights(0, 0, 5, 4);
    ASSERT_EQ(whole->Rank(), 2);
    EXPECT_EQ(whole->GetLength(0), 4);
    EXPECT_EQ(whole->GetLength(1), 5);
    // The exact float comparison holds because the module does the same division on the same whole
    // number.
    EXPECT_EQ(At(whole, 3, 4), 3004.0f / 32766.0f);

    // x and y come first in the call but row and column in the array, so the block 2 wide and 3
    // high becomes 3 rows of 2.
    const Ref<ArrayBase> block = data->GetHeights(3, 1, 2, 3);
    EXPECT_EQ(block->GetLength(0), 3);
    EXPECT_EQ(At(block, 0, 0), 1003.0f / 32766.0f);
    EXPECT_EQ(At(block, 2, 1), 3004.0f / 32766.0f);

    // An empty block still keeps its other dimension: 2 rows of no columns, not a null array.
    const Ref<ArrayBase> none = data->GetHeights(1, 1, 0, 2);
    EXPECT_EQ(none->GetLength(0), 2);
    EXPECT_EQ(none->GetLength(1), 0);
}

TEST_F(ScriptTerrains, TreesAndTheMapsMeasuresCrossAsCopies)
{
    EXPECT_EQ(data->get_treeInstances()->Length(), 0);
    EXPECT_EQ(data->get_treePrototypes()->Length(), 0);

    TerrainTreeInstanceRecord tree{};
    tree.position[0] = 0.25f;
    // Alpha and green are 0xFF, red and blue are 0.
    tree.color = 0xFF00FF00u;
    tree.prototypeIndex = 1;
    tree.passThrough = 77;
    // Two equal records, checked through the second one, so a wrong element size in the conversion
    // would show.
    module.trees = {tree, tree};
    const Ref<Array<TreeInstance>> trees = data->get_treeInstances();
    ASSERT_EQ(trees->Length(), 2);
    EXPECT_EQ((*trees)[1].position.x, 0.25f);
    EXPECT_EQ((*trees)[1].color, Color32(0, 0xFF, 0, 0xFF));
    EXPECT_EQ((*trees)[1].index, 1);
    EXPECT_EQ((*trees)[1].passThrough, 77);

    Ref<GameObject> pine = New<GameObject>("Pine");
    Ref<GameObject> gone = New<GameObject>("Gone");
    // The ID is read while the object still exists; the module later names it as a prefab that is
    // gone.
    const InstanceID goneID = gone->GetInstanceID();
    Object::DestroyImmediate(gone);
    module.prototypes = {{pine->GetInstanceID(), 0.5f}, {goneID, 0.75f}};
    const Ref<Array<Ref<TreePrototype>>> prototypes = data->get_treePrototypes();
    // The missing prefab does not shorten the list: its entry keeps its place and its bend factor,
    // so the prototype indices held by trees still fit.
    ASSERT_EQ(prototypes->Length(), 2);
    EXPECT_EQ((*prototypes)[0]->get_prefab().Get(), pine.Get());
    EXPECT_EQ((*prototypes)[0]->get_bendFactor(), 0.5f);
    EXPECT_TRUE(ReferenceEquals((*prototypes)[1]->get_prefab(), nullptr)) << "a prefab that is gone reads null";
    EXPECT_EQ((*prototypes)[1]->get_bendFactor(), 0.75f);
    Object::DestroyImmediate(pine);

    EXPECT_EQ(data->get_heightmapWidth(), 5);
    EXPECT_EQ(data->get_heightmapHeight(), 4);
    EXPECT_EQ(data->get_heightmapScale(), Vector3(2, 50, 2));
    EXPECT_EQ(data->get_size(), Vector3(8, 50, 6));
    EXPECT_EQ(terrain->GetPosition(), Vector3(10, 0, -4));
}

TEST_F(ScriptTerrains, ATerrainWithoutDataAndAGoneDataAnswerNullAndRaise)
{
    // The module still reports the old ID, so the null answer comes from the failed lookup. The
    // data wrapper outlives its native object, and using it raises with an empty message.
    DestroyObject(native);
    EXPECT_TRUE(ReferenceEquals(terrain->get_terrainData(), nullptr));
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { data->get_heightmapWidth(); }), "");
    module.data = 0;
    EXPECT_TRUE(ReferenceEquals(terrain->get_terrainData(), nullptr));
}

TEST_F(ScriptTerrains, TheEnginesLimitsAreReadOnceAtTheFirstUse)
{
    // Only this one limit is replaced by a counting call; the other values in the list come from
    // the registered bindings.
    StandInForInternalCall("OrvanEngine.TerrainData::Internal_GetMaximumResolution", &CountedMaximumResolution);
    const int before = s_LimitCalls;
    const int32_t limits[] = {TerrainData::get_maximumResolution(),          TerrainData::get_minimumDetailResolutionPerPatch(),
                              TerrainData::get_maximumDetailResolutionPerPatch(), TerrainData::get_maximumDetailPatchCount(),
                              TerrainData::get_minimumAlphamapResolution(),  TerrainData::get_maximumAlphamapResolution(),
                              TerrainData::get_minimumBaseMapResolution(),   TerrainData::get_maximumBaseMapResolution()};
    EXPECT_EQ(std::vector<int32_t>(std::begin(limits), std::end(limits)), (std::vector<int32_t>{34816, 8, 1000, 10000, 16, 2048, 16, 2048}));
    TerrainData::get_maximumResolution();
    // Once for the whole run: a test run before this one may have read them already.
    EXPECT_LE(s_LimitCalls - before, 1);
    // Registers the engine's own calls again, over the counting one.
    RegisterTerrainBindings();
}
} // namespace OrvanEngine::scripttest

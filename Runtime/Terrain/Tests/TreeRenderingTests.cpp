// Drawing mesh trees: the batch tree's leaves and splits, the camera's sector around a leaf and
// when a leaf's quads are re-sorted, the distance bands with the cross-fade, the quads' vertices,
// the imposter atlas's layout, its turns and still passes and the squash values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// One usable mesh-tree prototype (a mesh from y 0 to 4, 1 wide) on a terrain of 1000 x 100 x 1000.
struct TreeDrawWorld
{
    // Declared first, so it is constructed before the constructor body creates any object and,
    // since members go after the destructor body has run, it outlives the objects destroyed there.
    ShaderTestDevice device;
    TerrainData* data = nullptr;
    // Objects the destructor has to destroy, in creation order. Tests push their own lights,
    // cameras and meshes here as well; data is not in the list because it is destroyed separately.
    std::vector<Object*> made;
    Mesh* mesh = nullptr;
    const Vector3f size = Vector3f(1000, 100, 1000);

    // The order matters: the classes are registered before the first CreateObjectFromCode, and the
    // mesh, shaders and material exist before the prefab that refers to them. RefreshPrototypes
    // comes last, once the prefab is complete, because the prototype records are derived from it.
    TreeDrawWorld()
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        AddGraphicsModuleClasses();
        AddCameraModuleClasses();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        mesh = CreateObjectFromCode<Mesh>();
        // The first two points are opposite corners of the box and the third lies inside it, so
        // the bounds come out with centre (0, 2, 0) and extent (0.5, 2, 0.5).
        const Vector3f v[3] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 4, 0.5f), Vector3f(0, 2, 0)};
        mesh->SetVertices(v, 3);
        mesh->RecalculateBounds();
        made.push_back(mesh);
        MakeShader("Tree/ImposterTest", "");
        // The dependency names the shader made just before, which is how the tree's material leads
        // the renderer to a billboard shader.
        Shader* tree = MakeShader("Tree/LitTest", "Dependency \"BillboardShader\" = \"Tree/ImposterTest\"");
        Material* material = Material::CreateMaterial(tree, 0);
        made.push_back(material);
        const char* components[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("TestTree", components);
        made.push_back(go);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* r = go->QueryComponent<MeshRenderer>();
        r->SetMaterialCount(1);
        r->SetMaterial(0, material->GetInstanceID());
        TreePrototype p;
        p.prefab = PPtr<GameObject>(go);
        data->GetTreeDatabase().GetPrototypes().push_back(p);
        data->GetTreeDatabase().RefreshPrototypes();
    }
    // The tree database is cleaned up while data and the prefab still exist. Renderers declared
    // after the world in a test are already gone by now, as locals are destroyed in reverse order.
    ~TreeDrawWorld()
    {
        data->GetTreeDatabase().Cleanup();
        DestroyObject(data);
        // Backwards, so users go before what they use: the prefab first, then its material, the
        // two shaders and finally the mesh.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObjectChecked(*it, true);
    }
    // Registers the shader in made, so the caller does not own the result. The extra text is
    // placed after the SubShader block but inside the shader's closing brace, where a Dependency
    // line belongs.
    Shader* MakeShader(const std::string& name, const std::string& extra)
    {
        Shader* s = CreateObjectFromCode<Shader>();
        s->SetScript(core::string(("Shader \"" + name + "\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _MainTex (\"T\", 2D) = \"white\" {} } " +
                                   "SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } " + extra + "}")
                                      .c_str()));
        made.push_back(s);
        return s;
    }
    // Trees at world (x, z), on the ground (y 0), of scale 1 and white.
    void Plant(const std::vector<std::pair<float, float>>& places)
    {
        // Replaces the whole list, so the index of a tree in a test is its place in the latest
        // Plant call. References into the old list must not be used afterwards.
        std::vector<TreeInstance>& trees = data->GetTreeDatabase().GetInstances();
        trees.clear();
        for (const auto& [x, z] : places)
        {
            TreeInstance t;
            // Instances store positions as fractions of the terrain's size: x 500 on a terrain
            // 1000 wide becomes 0.5. The index is left as constructed, and the tests rely on it
            // naming the world's one prototype.
            t.position = Vector3f(x / size.x, 0.0f, z / size.z);
            t.widthScale = t.heightScale = 1.0f;
            t.color = t.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            trees.push_back(t);
        }
    }
};

// A wide camera frustum that holds the whole terrain.
Matrix4x4f TreeTestSeeAll()
{
    Matrix4x4f m;
    m.SetOrtho(-5000, 5000, -5000, 5000, -5000, 5000);
    return m;
}

// Split gives a node both children or neither, so a node that is not a leaf can be followed on
// both sides without a null check.
int CountLeaves(const TreeBatchNode& n) { return n.IsLeaf() ? 1 : CountLeaves(*n.left) + CountLeaves(*n.right); }

Matrix4x4f TreeTestPitch(float degrees)
{
    Matrix4x4f m;
    // The angle comes in degrees and is turned into radians by the factor 0.017453292; only the
    // rotation about x is set, so the matrix is a pure pitch.
    m.SetTRS(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(degrees * 0.017453292f, 0, 0), kOrderZXY), Vector3f(1, 1, 1));
    return m;
}
} // namespace

TEST(TreeBatchTreeTest, LeavesHoldAtMost500TreesUnlessTheyStandOnOneSpot)
{
    TreeDrawWorld w;
    struct Case
    {
        const char* name;
        int count;
        bool oneSpot;
        bool alongX;   // spread along x only; else a grid 23 wide
        int leaves;
        float splitX;  // the root's split normal's x (1) or z (0), -1 unsplit
    };
    // 501 trees fill 21 rows of 23 and a row of 18, so x spans 110 and z only 105: the split is on
    // x. 529 fill 23 full rows, both spans are 110 and the tie goes to z. The 1000 on a line
    // divide into 500 and 500, which just fits the limit. The 600 on one spot have no extent to
    // split and stay together.
    const Case cases[] = {{"500 spread", 500, false, false, 1, -1}, {"501 spread", 501, false, false, 2, 1}, {"600 on one spot", 600, true, false, 1, -1},
                          {"1000 on a line", 1000, false, true, 2, 1}, {"529 in a square", 529, false, false, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<float, float>> places;
        const int side = 23;
        for (int i = 0; i < c.count; ++i)
            places.emplace_back(c.oneSpot ? 500.0f : c.alongX ? 10.0f + i * 0.5f : 10.0f + (i % side) * 5.0f,
                                c.oneSpot || c.alongX ? 500.0f : 10.0f + (i / side) * 5.0f);
        w.Plant(places);
        // The limit of 500 is passed in rather than built into the tree, so these cases depend on
        // this argument.
        std::unique_ptr<TreeBatchNode> root = TreeBatchNode::BuildTree(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size, 500);
        ASSERT_TRUE(root);
        EXPECT_EQ(CountLeaves(*root), c.leaves);
        // Split across the longer extent; a square's equal extents split on z.
        if (c.splitX >= 0)
        {
            // The normal is a unit axis, either x or z, so the z component must be one minus the x
            // component.
            EXPECT_EQ(root->splitNormal.x, c.splitX);
            EXPECT_EQ(root->splitNormal.z, 1.0f - c.splitX);
        }
    }
}

// Trees are lit by the first four directional lights that reach the terrain's layer, in the
// list's order, each as the way towards it and its colour times intensity; the pass hands
// both arrays to every shader, the slots without a light zero.
TEST(TreeRendererTest, TheFirstFourDirectionalLightsOfTheLayerLightTheTreesAsGlobalArrays)
{
    TreeDrawWorld w;
    const char* const lightParts[] = {"Transform", "Light", nullptr};
    struct Row
    {
        int32_t type;
        uint32_t mask;
        // The different intensities identify the lights: as the colour is the same for all, the w
        // of a gathered colour tells which row it came from.
        float intensity;
    } rows[] = {{kLightDirectional, ~0u, 2.0f}, {kLightPoint, ~0u, 3.0f},         {kLightDirectional, ~(1u << 8), 4.0f},
                {kLightDirectional, 1u << 8, 0.5f}, {kLightDirectional, ~0u, 1.0f}, {kLightDirectional, ~0u, 1.5f},
                {kLightDirectional, ~0u, 5.0f}};
    std::vector<Light*> lights;
    for (const Row& row : rows)
    {
        GameObject* go = CreateGameObjectWithComponents("TreeLight", lightParts);
        // The light's object is handed to the world for destruction, while the plain pointer in
        // lights keeps the order of the rows, which is the order under test.
        w.made.push_back(go);
        Light* light = go->QueryComponent<Light>();
        light->SetType(row.type);
        light->SetCullingMask(row.mask);
        light->SetColor(ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
        light->SetIntensity(row.intensity);
        // Turned a quarter about x: it shines down -y, so the way towards it is +y.
        go->GetTransform()->SetRotation(EulerToQuaternion(Vector3f(1.5707964f, 0, 0)));
        // Comes after the rotation, so that the light's matrices are built from the turned
        // transform and not from its starting one.
        light->UpdateMatrices();
        lights.push_back(light);
    }
    const TreeLightArrays gamma = GatherTreeLights(lights, 8, false);
    // Lights 0, 3, 4 and 5 in that order; 1 is a point light, 2 misses layer 8, 6 is the fifth.
    const float intensities[] = {2.0f, 0.5f, 1.0f, 1.5f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(gamma.directions[i].x, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(gamma.directions[i].y, 1.0f, 1e-6f) << i;
        EXPECT_NEAR(gamma.directions[i].z, 0.0f, 1e-6f) << i;
        EXPECT_EQ(gamma.directions[i].w, 0.0f) << i;
        EXPECT_FLOAT_EQ(gamma.colours[i].x, 0.5f * intensities[i]) << i;
        EXPECT_FLOAT_EQ(gamma.colours[i].y, 0.25f * intensities[i]) << i;
        EXPECT_FLOAT_EQ(gamma.colours[i].z, 0.125f * intensities[i]) << i;
        // The colour's alpha is 1, so w holds the bare intensity: 2, 0.5, 1 and 1.5 for the four
        // slots.
        EXPECT_FLOAT_EQ(gamma.colours[i].w, intensities[i]) << i;
    }
    // In linear space the red, green and blue are linearised, alpha is not: 0.5 x 2 = 1 stays 1, 0.25 x 2 = 0.5 gives 0.214.
    const TreeLightArrays linear = GatherTreeLights(lights, 8, true);
    EXPECT_NEAR(linear.colours[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(linear.colours[0].y, 0.21404f, 1e-4f);
    EXPECT_FLOAT_EQ(linear.colours[0].w, 2.0f);
    // Layer 3 takes the light that misses only layer 8 and not the one of layer 8 alone; a layer
    // past 31 or no light leaves all zero.
    const TreeLightArrays third = GatherTreeLights(lights, 3, false);
    // Rows 0, 2, 4 and 5 pass for layer 3. Row 2 leaves out only layer 8 and so enters with
    // intensity 4, while row 3, which has only the bit of layer 8, drops out. Row 6 is again the
    // fifth match.
    const float thirdIntensities[] = {2.0f, 4.0f, 1.0f, 1.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(third.colours[i].w, thirdIntensities[i]) << i;
    // All lights with a layer outside the 32 bits of a mask, then no lights with a valid layer:
    // both must give zeroed arrays, not leftovers.
    for (const TreeLightArrays& none : {GatherTreeLights(lights, 40, false), GatherTreeLights({}, 8, false)})
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(none.directions[i], Vector4f(0, 0, 0, 0)) << i;
            EXPECT_EQ(none.colours[i], Vector4f(0, 0, 0, 0)) << i;
        }

    // The camera's pass sets both arrays of four as global values.
    w.Plant({{500.0f, 500.0f}});
    // Built without an imposter, since only the global light arrays matter in this part.
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size, false);
    const char* const cameraParts[] = {"Transform", "Camera", nullptr};
    GameObject* eye = CreateGameObjectWithComponents("TreeEye", cameraParts);
    w.made.push_back(eye);
    Camera& camera = *eye->QueryComponent<Camera>();
    renderer.Render(camera, gamma, 8, 100, 50, 10);
    // Empties the camera's list of intermediate renderers before the world destroys the mesh and
    // material they could refer to.
    camera.GetIntermediateRenderers().Clear(0);
    const ShaderPropertySheet& globals = GetGlobalPassContext()->properties;
    for (const char* name : {"_TerrainTreeLightDirections", "_TerrainTreeLightColors"})
    {
        const int index = globals.FindPropertyIndex(FastPropertyName::GetOrCreate(name), ShaderPropertySheet::kVector);
        ASSERT_GE(index, 0) << name;
        // The size is asserted before the values are read, because the loop below walks 16 floats
        // from the pointer and needs four whole vectors there.
        ASSERT_EQ(ShaderPropertySheet::ArraySizeOf(globals.DescriptorAt(index)), 4) << name;
        const float* values = globals.FloatPtrAt(index);
        const Vector4f* expected = std::string(name) == "_TerrainTreeLightColors" ? gamma.colours : gamma.directions;
        // Both sides are read as a flat run of floats, four per vector: i = 6 is the z of the
        // second light.
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(values[i], (&expected[0].x)[i]) << name << " " << i;
    }
}

TEST(TreeBatchTreeTest, ATerrainWithoutMeshTreesHasNoBatchTreeAndDrawsNothing)
{
    TreeDrawWorld w;
    w.Plant({{100, 100}});
    w.data->GetTreeDatabase().GetInstances()[0].index = 3;   // names no prototype
    // The only tree has index 3 and there is a single prototype record, so no tree passes the
    // filter in BuildTree and it returns null instead of an empty root.
    EXPECT_FALSE(TreeBatchNode::BuildTree(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size, 500));
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size, false);
    // Even with a frustum that sees the whole terrain, a renderer without a batch tree has to get
    // through a pass and leave its lists empty.
    renderer.Render(nullptr, Vector3f(100, 10, 90), Vector3f(0, 0, 1), Matrix4x4f::identity, TreeTestSeeAll(), 0, 100, 50, 10);
    EXPECT_TRUE(renderer.GetMeshTrees().empty());
    EXPECT_TRUE(renderer.GetRenderedBatches().empty());
}

TEST(TreeBatchTreeTest, TheCameraSectorAroundABoxReadsColumnsAlongXAndRowsAgainstZ)
{
    const Vector3f lo(0, 0, 0), hi(10, 5, 10);
    struct Case
    {
        float x, z;
        int sector;
    };
    // Each row of the grid is three sectors, counted from low x to high x, and the rows start at
    // high z. Sector 4 is the box itself: (5, 5) gives column 1 and row 1, so 1 + 3 x 1 = 4.
    const Case cases[] = {{-1, 11, 0}, {5, 11, 1}, {11, 11, 2}, {-1, 5, 3}, {5, 5, 4}, {11, 5, 5}, {-1, -1, 6}, {5, -1, 7}, {11, -1, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(TreeCameraSector(Vector3f(c.x, 0, c.z), lo, hi), c.sector) << c.x << ", " << c.z;
}

// The mesh distance is the billboard distance plus the cross-fade length, here 50 + 10 = 60.
// Between 50 and 60 a tree is still a mesh but fades, and from 60 up to the tree distance of 100
// it is a billboard.
TEST(TreeRendererTest, TheDistanceBandsWithTheCrossFadeChooseMeshBillboardOrNothing)
{
    TreeDrawWorld w;
    // The camera at (500, 10, 500), trees due +x at these distances; one leaf holding the camera.
    const float distances[] = {45, 55, 60, 61, 99, 100, 101};
    std::vector<std::pair<float, float>> places;
    for (float d : distances)
        places.emplace_back(500.0f + d, 500.0f);
    // This tree is itself 100 away, right at the tree distance, so it widens the box without
    // appearing in any of the lists checked below.
    places.emplace_back(400.0f, 500.0f);   // keeps the camera inside the leaf's box
    w.Plant(places);
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size);
    ASSERT_TRUE(renderer.GetImposter() && renderer.GetImposter()->IsEnabled());
    renderer.GetImposter()->SetTexturesAlwaysCreated(true);
    renderer.Render(nullptr, Vector3f(500, 10, 500), Vector3f(1, 0, 0), TreeTestPitch(0), TreeTestSeeAll(), 0, 100, 50, 10);
    EXPECT_FLOAT_EQ(renderer.GetMeshDistance(), 60.0f);
    // Only 45 and 55 lie under 60. At 45 the fade would be (60 - 45) / 10 = 1.5 and is held at 1;
    // at 55 it is (60 - 55) / 10 = 0.5.
    ASSERT_EQ(renderer.GetMeshTrees().size(), 2u);
    const TreeMeshDraw& near = renderer.GetMeshTrees()[0];
    const TreeMeshDraw& fading = renderer.GetMeshTrees()[1];
    EXPECT_EQ(near.tree, 0u);
    EXPECT_FLOAT_EQ(near.fade, 1.0f);
    EXPECT_FLOAT_EQ(near.squashAmount, 1.0f);
    EXPECT_TRUE(near.castShadows);
    EXPECT_EQ(fading.tree, 1u);
    EXPECT_NEAR(fading.fade, 0.5f, 1e-6f);
    // The squash amount at half fade is slightly above the fade itself, and a tree that is already
    // fading no longer casts a shadow.
    EXPECT_NEAR(fading.squashAmount, 0.52f, 1e-6f);
    EXPECT_FALSE(fading.castShadows);
    // Exactly at the mesh distance a billboard, at the tree distance nothing; the farthest first.
    EXPECT_EQ(renderer.GetNearBillboards(), (std::vector<uint64_t>{4, 3, 2}));
    // Distances are kept squared and indexed by the tree's place in the instance list, not by its
    // place among the billboards: tree 2 stands 60 away, giving 3600.
    EXPECT_FLOAT_EQ(renderer.GetSquaredDistance(2), 3600.0f);
    // The camera is inside the leaf's box, so the leaf is at distance 0 and its trees are sorted
    // out one by one instead of being drawn as a batch.
    EXPECT_TRUE(renderer.GetRenderedBatches().empty());

    // A tree distance of 0 draws nothing; distances that are not numbers neither.
    for (float treeDistance : {0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // The same renderer is used again, so this also shows that the lists filled by the pass
        // above do not survive into the next one.
        renderer.Render(nullptr, Vector3f(500, 10, 500), Vector3f(1, 0, 0), TreeTestPitch(0), TreeTestSeeAll(), 0, treeDistance, 50, 10);
        EXPECT_TRUE(renderer.GetMeshTrees().empty());
        EXPECT_TRUE(renderer.GetNearBillboards().empty());
    }
}

// With no billboards to fade into, the cross-fade adds nothing: the tree at 45 is a full mesh, and
// the one at 55, which would fade with billboards, is not drawn at all.
TEST(TreeRendererTest, WithoutRenderTexturesTreesNearerThanTheBillboardDistanceAreMeshesAndNoneIsABillboard)
{
    TreeDrawWorld w;
    w.Plant({{545, 500}, {555, 500}, {400, 500}});
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size, false);
    renderer.Render(nullptr, Vector3f(500, 10, 500), Vector3f(1, 0, 0), TreeTestPitch(0), TreeTestSeeAll(), 0, 100, 50, 10);
    ASSERT_EQ(renderer.GetMeshTrees().size(), 1u);
    EXPECT_EQ(renderer.GetMeshTrees()[0].tree, 0u);
    EXPECT_FLOAT_EQ(renderer.GetMeshTrees()[0].fade, 1.0f);
    EXPECT_TRUE(renderer.GetNearBillboards().empty());
}

TEST(TreeRendererTest, AFarLeafIsOneBatchReSortedOnlyWhenTheCameraChangesSectorAndFreedWhenUnseen)
{
    TreeDrawWorld w;
    w.Plant({{500, 500}, {505, 510}, {510, 490}});
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size);
    renderer.GetImposter()->SetTexturesAlwaysCreated(true);
    auto pass = [&](const Vector3f& eye, const Matrix4x4f& clip) {
        // The tree distance is 1000 and the mesh distance 50 + 5 = 55, so from the eye positions
        // used here the leaf is far enough to be a batch but never too far to draw.
        renderer.Render(nullptr, eye, Vector3f(0, 0, 1), TreeTestPitch(0), clip, 0, 1000, 50, 5);
    };
    pass(Vector3f(800, 10, 500), TreeTestSeeAll());
    ASSERT_EQ(renderer.GetRenderedBatches().size(), 1u);
    TreeBatchNode* leaf = renderer.GetRenderedBatches()[0];
    // x 800 is beyond the box's high side and z 500 lies between its two z sides, which gives
    // column 2 and row 1: 2 + 3 = 5.
    EXPECT_EQ(leaf->sector, 5);
    EXPECT_EQ(leaf->indexBuilds, 1);
    Mesh* mesh = leaf->mesh;
    ASSERT_TRUE(mesh);
    // Three trees of four vertices each make 12, and six indices per quad make the 18 expected
    // below.
    EXPECT_EQ(mesh->GetVertexCount(), 12u);
    // From +x the quads go by x, smallest first: the tree at 500, then 505, then 510.
    std::vector<uint32_t> indices;
    mesh->GetIndices(indices, 0);
    ASSERT_EQ(indices.size(), 18u);
    // Dividing an index by 4 gives its quad, and every sixth index starts a new quad. The tree
    // with the smallest x is the farthest from an eye at +x, so this is back-to-front order.
    EXPECT_EQ(indices[0] / 4, 0u);
    EXPECT_EQ(indices[6] / 4, 1u);
    EXPECT_EQ(indices[12] / 4, 2u);

    pass(Vector3f(810, 10, 505), TreeTestSeeAll());
    EXPECT_EQ(leaf->indexBuilds, 1);   // the same sector: no new order
    EXPECT_EQ(static_cast<Mesh*>(leaf->mesh), mesh);
    pass(Vector3f(200, 10, 500), TreeTestSeeAll());
    EXPECT_EQ(leaf->sector, 3);
    EXPECT_EQ(leaf->indexBuilds, 2);
    // After three passes with two different orders the mesh was still filled only once: a change
    // of sector rewrites the indices and leaves the vertices alone.
    EXPECT_EQ(renderer.GetMeshesMade(), 1);

    // Looking away (a frustum far from the trees): the leaf's mesh goes in that pass.
    Matrix4x4f elsewhere;
    // The eye stays where it was, about 290 from the leaf, so the distance test still lets the
    // leaf through and it is the frustum that rejects it.
    elsewhere.SetOrtho(-10, 10, -10, 10, -10, 10);
    pass(Vector3f(200, 10, 500), elsewhere);
    EXPECT_TRUE(renderer.GetRenderedBatches().empty());
    // The node itself belongs to the batch tree and stays alive, which is why the leaf pointer may
    // still be read; only its mesh is released.
    EXPECT_EQ(leaf->state, 0);
    EXPECT_FALSE(static_cast<Mesh*>(leaf->mesh));
}

TEST(TreeRendererTest, TreesRemovedAfterTheRendererWasMadeAreNeverReached)
{
    TreeDrawWorld w;
    std::vector<std::pair<float, float>> places;
    // 600 trees exceed the limit of a leaf, so the batch tree has several leaves, and they hold
    // tree numbers as high as 599.
    for (int i = 0; i < 600; ++i)
        places.emplace_back(100.0f + static_cast<float>(i), 500.0f);
    w.Plant(places);
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size);
    renderer.GetImposter()->SetTexturesAlwaysCreated(true);
    renderer.Render(nullptr, Vector3f(400, 10, 500), Vector3f(1, 0, 0), TreeTestPitch(0), TreeTestSeeAll(), 0, 1000, 50, 5);
    EXPECT_FALSE(renderer.GetMeshTrees().empty());
    // The list shrinks to one tree behind the renderer's back. Numbers kept from the first pass
    // would now point past its end, so the next pass may report nothing but tree 0, which is 20
    // from the eye and therefore a mesh.
    w.Plant({{420, 500}});
    renderer.Render(nullptr, Vector3f(400, 10, 500), Vector3f(1, 0, 0), TreeTestPitch(0), TreeTestSeeAll(), 0, 1000, 50, 5);
    ASSERT_EQ(renderer.GetMeshTrees().size(), 1u);
    EXPECT_EQ(renderer.GetMeshTrees()[0].tree, 0u);
}

TEST(TreeRendererTest, WithoutAUsablePrototypeOrAnyBillboardShaderNothingIsMadeToDrawWith)
{
    TreeDrawWorld w;
    w.Plant({{545, 500}, {700, 500}});
    {
        // Neither the billboard shader nor "Diffuse" is loaded here: one error, no billboard material.
        LogCapture log;
        TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size);
        EXPECT_TRUE(log.ExpectMessages({"Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings."}));
        // The prototype is usable, so the renderer is not inert: lacking a billboard shader costs
        // it the billboard material alone.
        EXPECT_FALSE(renderer.IsInert());
        EXPECT_EQ(renderer.GetBillboardMaterial(), nullptr);
    }
    TreePrototype missing;
    // The prototype without a prefab replaces the only good one, so after the refresh no tree has
    // anything to be drawn with. The renderer above has left its scope by then and does not see
    // the change.
    w.data->GetTreeDatabase().GetPrototypes().assign(1, missing);
    {
        LogCapture quiet;
        w.data->GetTreeDatabase().RefreshPrototypes();
    }
    TreeRenderer inert(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size);
    EXPECT_TRUE(inert.IsInert());
    EXPECT_EQ(inert.GetImposter(), nullptr);
    EXPECT_EQ(inert.GetBatchRoot(), nullptr);
    inert.Render(nullptr, Vector3f(500, 10, 500), Vector3f(1, 0, 0), TreeTestPitch(0), TreeTestSeeAll(), 0, 100, 50, 10);
    EXPECT_TRUE(inert.GetMeshTrees().empty());
    EXPECT_TRUE(inert.GetNearBillboards().empty());
}

TEST(TreeRendererTest, ABillboardQuadCarriesItsTileItsCornerOffsetsAndTheTreesColour)
{
    TreeDrawWorld w;
    // The tree at x 100 on a terrain moved by 10 along x ends up at 110, and a height of 0.5 on a
    // terrain 100 high at 50. These are the coordinates expected of all four vertices.
    w.Plant({{100, 200}});
    TreeInstance& tree = w.data->GetTreeDatabase().GetInstances()[0];
    tree.position.y = 0.5f;
    tree.widthScale = 2.0f;
    tree.color = ColorRGBA32(255, 128, 0, 255);
    tree.lightmapColor = ColorRGBA32(255, 255, 255, 128);
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(10, 0, 0), w.size);
    const TreePrototypeRecord& r = w.data->GetTreeDatabase().GetPrototypeRecords()[0];
    const TreeImposterTile tile = renderer.GetImposter()->GetTiles()[0];
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    w.made.push_back(mesh);
    // The first argument after the mesh lists tree numbers. Passing true has the indices written
    // too, in list order.
    renderer.FillBillboardMesh(*mesh, {0}, true);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    std::vector<Vector3f> positions(4);
    mesh->GetVerticesAsFloat3(positions.data());
    for (const Vector3f& p : positions)
        EXPECT_EQ(p, Vector3f(110, 50, 200));
    std::vector<float> uv0(8), uv1(8);
    ASSERT_TRUE(mesh->GetUVsAs(0, 2, uv0.data()));
    ASSERT_TRUE(mesh->GetUVsAs(1, 2, uv1.data()));
    // The same derivation as in FillBillboardMesh: the quad's side N is the larger of height and
    // width, and pad is what the height lacks to reach it, shared between top and bottom.
    const float h = r.treeHeight, W = r.billboardWidth, N = std::max(h, W), pad = (N - h) / 2, top = r.treeTop;
    // The factor 2 is the tree's width scale. The height scale is still 1 from Plant, so the
    // vertical offsets in the second set carry no factor.
    const float wantUV0[8] = {tile.x, -2 * N / 2, tile.x + tile.width, -2 * N / 2, tile.x, 2 * N / 2, tile.x + tile.width, 2 * N / 2};
    const float wantUV1[8] = {-2 * W / 2, top - h - pad, 2 * W / 2, top - h - pad, -2 * W / 2, top + pad, 2 * W / 2, top + pad};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(uv0[i], wantUV0[i]) << i;
        EXPECT_FLOAT_EQ(uv1[i], wantUV1[i]) << i;
    }
    std::vector<ColorRGBA32> colors(4);
    mesh->GetColors32(colors.data());
    // Each channel is the product of the tree's colour and its lightmap colour: green is 128 x 255
    // / 255 = 128, and the alpha of 128 comes from the lightmap colour.
    EXPECT_EQ(colors[0], ColorRGBA32(255, 128, 0, 128));
    std::vector<uint32_t> indices;
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    const AABB& b = mesh->GetLocalAABB();
    // The box follows the tree's real height h and not the padded side N, so its middle is h / 2
    // below the tree's top, measured from the ground at 50.
    EXPECT_NEAR(b.m_Center.y, 50 + (top - h / 2), 1e-4f);
    EXPECT_NEAR(b.m_Extent.x, 2 * W / 2, 1e-4f);
    EXPECT_NEAR(b.m_Extent.y, h / 2, 1e-4f);
}

TEST(TreeImposterTest, TheAtlasIsOneRowOfTilesAtAPowerOfTwoWidthUpTo2048)
{
    struct Case
    {
        std::vector<float> aspects;
        int width;
    };
    // Aspects adding up to 1, 2.5, 3 and 9 give widths of 256, 512, 1024 and 2048.
    const Case cases[] = {{{1.0f}, 256}, {{0.5f, 2.0f}, 512}, {{1, 1, 1}, 1024}, {std::vector<float>(9, 1.0f), 2048}};
    for (const Case& c : cases)
    {
        std::vector<TreeImposterTile> tiles;
        EXPECT_EQ(TreeImposter::LayoutAtlas(c.aspects, tiles), c.width) << c.aspects.size();
        EXPECT_EQ(tiles.size(), c.aspects.size());
    }
    std::vector<TreeImposterTile> tiles;
    TreeImposter::LayoutAtlas({1.0f}, tiles);
    // One texel of a 256 wide atlas, 1 / 256, is left free before the first tile; at a width of
    // 512 below it is 1 / 512.
    EXPECT_FLOAT_EQ(tiles[0].x, 0.00390625f);
    EXPECT_NEAR(tiles[0].width, 0.98829645f, 1e-6f);
    EXPECT_EQ(tiles[0].height, 1.0f);
    TreeImposter::LayoutAtlas({0.5f, 2.0f}, tiles);
    EXPECT_NEAR(tiles[0].x, 0.001953125f, 1e-7f);
    EXPECT_NEAR(tiles[0].width, 0.32769996f, 1e-6f);
    // The first tile ends at 0.001953 + 0.3277 = 0.329653, so two texels of 1 / 512 separate the
    // tiles. The second is about twice as wide as the first, although its aspect is four times as
    // large.
    EXPECT_NEAR(tiles[1].x, 0.33355933f, 1e-6f);
    EXPECT_NEAR(tiles[1].width, 0.65930617f, 1e-6f);
}

TEST(TreeImposterTest, TurnsAreMeasuredFromTheLastRenderingAndSixteenStillPassesBringTheMipmappedTexture)
{
    TreeDrawWorld w;
    TreeImposter imposter(w.data->GetTreeDatabase(), true);
    imposter.SetTexturesAlwaysCreated(true);
    // The first pass renders, into the moving texture: a change of texture.
    EXPECT_TRUE(imposter.IsStillTextureCurrent());
    // Update returns whether the current texture was switched, not whether anything was rendered;
    // the render count tells that.
    EXPECT_TRUE(imposter.Update(TreeTestPitch(20)));
    EXPECT_EQ(imposter.GetRenderCount(), 1);
    EXPECT_FALSE(imposter.IsStillTextureCurrent());
    // Neither 0.04 nor 0.08 degrees from the rendering at 20 is enough. The pass at 20.12 is only
    // 0.04 from the pass before it, so it would not render either if turns were measured from pass
    // to pass.
    EXPECT_FALSE(imposter.Update(TreeTestPitch(20.04f)));
    EXPECT_FALSE(imposter.Update(TreeTestPitch(20.08f)));
    EXPECT_EQ(imposter.GetRenderCount(), 1);
    // 0.12 degrees from the last rendering: rendered again, into the same texture.
    EXPECT_FALSE(imposter.Update(TreeTestPitch(20.12f)));
    EXPECT_EQ(imposter.GetRenderCount(), 2);
    // These passes see no turn and only count towards the limit; the one after them makes the
    // switch and renders once more.
    for (int i = 0; i < TreeImposter::kStillPasses; ++i)
        EXPECT_FALSE(imposter.Update(TreeTestPitch(20.12f))) << i;
    EXPECT_EQ(imposter.GetRenderCount(), 2);
    EXPECT_TRUE(imposter.Update(TreeTestPitch(20.12f)));
    EXPECT_TRUE(imposter.IsStillTextureCurrent());
    EXPECT_EQ(imposter.GetRenderCount(), 3);
    // Once the still texture is current, further passes without a turn cost no rendering.
    EXPECT_FALSE(imposter.Update(TreeTestPitch(20.12f)));
    EXPECT_EQ(imposter.GetRenderCount(), 3);
}

TEST(TreeImposterTest, TheSquashValuesFollowThePitchOfTheLastRendering)
{
    TreeDrawWorld w;
    TreeImposter imposter(w.data->GetTreeDatabase(), false);
    struct Case
    {
        float pitch, s1, s2;
    };
    // The first value is one minus the cosine of the pitch: about 0.134 at 30 degrees, 0.577 at 65
    // and 1 at 90. The second runs through 0.1, 0.5 and 1 at the same pitches.
    const Case cases[] = {{30, 1 - std::cos(30 * 0.017453292f), 0.1f}, {65, 1 - std::cos(65 * 0.017453292f), 0.5f}, {90, 1, 1}};
    for (const Case& c : cases)
    {
        // Sets the pitch directly, in radians, so no pass has to be rendered to reach it.
        imposter.SetAngles(c.pitch * 0.017453292f, 0);
        float s1 = 0, s2 = 0;
        imposter.GetSquashValues(s1, s2);
        EXPECT_NEAR(s1, c.s1, 1e-5f) << c.pitch;
        EXPECT_NEAR(s2, c.s2, 1e-5f) << c.pitch;
    }
}

TEST(TreeDatabaseTest, TreesWithPositionsOrScalesThatAreNotNumbersAreKeptHarmless)
{
    TreeDrawWorld w;
    w.Plant({{100, 100}});
    TreeInstance& t = w.data->GetTreeDatabase().GetInstances()[0];
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    t.position = Vector3f(nan, inf, 0.5f);
    t.widthScale = nan;
    t.heightScale = -inf;
    w.data->GetTreeDatabase().ValidateTrees();
    // Fetched again instead of reusing t, which would dangle if validation reallocated the list.
    const TreeInstance& kept = w.data->GetTreeDatabase().GetInstances()[0];
    // Each component is judged alone: the bad x and y become 0 while the good z of 0.5 stays. As
    // NaN equals nothing, the comparison also proves that none is left.
    EXPECT_EQ(kept.position, Vector3f(0, 0, 0.5f));
    EXPECT_EQ(kept.widthScale, 0.0f);
    EXPECT_EQ(kept.heightScale, 0.0f);
}

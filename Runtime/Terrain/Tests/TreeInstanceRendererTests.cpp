// The renderers of single trees: an LOD tree's renderers (one per distinct mesh renderer of its
// group, placed by the tree's matrix) and the level the camera's distance picks for them; mesh
// trees' renderers lent to the camera with their per-frame values, and taken back when the tree
// renderer goes before the camera cleared its list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// A terrain of 1000 x 100 x 1000 with tree prototypes made here; everything made is destroyed in reverse.
struct TreeInstanceWorld
{
    ShaderTestDevice device;
    TerrainData* data = nullptr;
    std::vector<Object*> made;
    const Vector3f size = Vector3f(1000, 100, 1000);

    TreeInstanceWorld()
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        AddGraphicsModuleClasses();
        AddCameraModuleClasses();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
    }
    ~TreeInstanceWorld()
    {
        data->GetTreeDatabase().Cleanup();
        DestroyObject(data);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObjectChecked(*it, true);
    }
    Mesh* MakeMesh(float height, int subMeshes = 1)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        const Vector3f v[3] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, height, 0.5f), Vector3f(0, height / 2, 0)};
        mesh->SetVertices(v, 3);
        mesh->SetSubMeshCount(subMeshes, false);
        mesh->RecalculateBounds();
        made.push_back(mesh);
        return mesh;
    }
    Material* MakeMaterial(const std::string& shaderName, const std::string& extra = "")
    {
        Shader* s = CreateObjectFromCode<Shader>();
        s->SetScript(core::string(("Shader \"" + shaderName + "\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _MainTex (\"T\", 2D) = \"white\" {} } " +
                                   "SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } " + extra + "}")
                                      .c_str()));
        made.push_back(s);
        Material* m = Material::CreateMaterial(s, 0);
        made.push_back(m);
        return m;
    }
    GameObject* MakeObject(const char* name, std::vector<const char*> components)
    {
        components.push_back(nullptr);
        GameObject* go = CreateGameObjectWithComponents(name, components.data());
        made.push_back(go);
        return go;
    }
    // A renderer child of the root with this mesh (none: no mesh filter) and materials, at a local place.
    MeshRenderer* MakePart(GameObject& root, const char* name, Mesh* mesh, const std::vector<Material*>& materials, const Vector3f& at)
    {
        GameObject* go = MakeObject(name, mesh ? std::vector<const char*>{"Transform", "MeshFilter", "MeshRenderer"}
                                               : std::vector<const char*>{"Transform", "MeshRenderer"});
        go->GetTransform()->SetParent(root.GetTransform(), false);
        go->GetTransform()->SetLocalPosition(at);
        if (mesh)
            go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* r = go->QueryComponent<MeshRenderer>();
        r->SetMaterialCount(static_cast<int>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            r->SetMaterial(static_cast<int>(i), materials[i]->GetInstanceID());
        return r;
    }
    void SetPrototypes(const std::vector<GameObject*>& prefabs)
    {
        std::vector<TreePrototype>& prototypes = data->GetTreeDatabase().GetPrototypes();
        prototypes.clear();
        for (GameObject* go : prefabs)
        {
            TreePrototype p;
            p.prefab = PPtr<GameObject>(go);
            prototypes.push_back(p);
        }
        data->GetTreeDatabase().RefreshPrototypes();
    }
    TreeInstance& Plant(float x, float z, int prototype, float scale, float rotation = 0.0f)
    {
        TreeInstance t;
        t.position = Vector3f(x / size.x, 0.0f, z / size.z);
        t.widthScale = t.heightScale = scale;
        t.rotation = rotation;
        t.color = t.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        t.index = prototype;
        data->GetTreeDatabase().GetInstances().push_back(t);
        return data->GetTreeDatabase().GetInstances().back();
    }
};

float LODBias()
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality && quality->GetLevelCount() > 0 && quality->GetCurrent().lodBias > 0.0f ? quality->GetCurrent().lodBias : 1.0f;
}

std::vector<int32_t> TreesOf(const std::vector<TreeIntermediateRenderer*>& renderers)
{
    std::vector<int32_t> out;
    for (const TreeIntermediateRenderer* r : renderers)
        out.push_back(r->GetTreeIndex());
    return out;
}
} // namespace

// Near (LOD 0, two materials), Trunk (both LODs, off to the side), Far (LOD 1) and Bare (LOD 1,
// no mesh): three renderers per tree, Trunk listed once with both bits; the tree's rotation and
// scale place them; the distance from the camera to the tree picks the level by the group's
// thresholds, beyond the last none, and a tree of zero scale is never drawn.
TEST(TreeInstanceRendererTest, LODTreesGetARendererPerDistinctMeshRendererAndTheCameraDistancePicksTheirLevel)
{
    TreeInstanceWorld w;
    Material* bark = w.MakeMaterial("Tree/Bark");
    Material* leaves = w.MakeMaterial("Tree/Leaves");
    GameObject* root = w.MakeObject("Grove", {"Transform", "LODGroup"});
    Mesh* tall = w.MakeMesh(6, 2);
    MeshRenderer* nearPart = w.MakePart(*root, "Near", tall, {bark, leaves}, Vector3f(0, 0, 0));
    MeshRenderer* trunk = w.MakePart(*root, "Trunk", w.MakeMesh(2), {bark}, Vector3f(1, 0, 0));
    MeshRenderer* farPart = w.MakePart(*root, "Far", w.MakeMesh(3), {leaves}, Vector3f(0, 0, 0));
    MeshRenderer* bare = w.MakePart(*root, "Bare", nullptr, {leaves}, Vector3f(0, 0, 0));
    LODEntry lod0, lod1;
    lod0.screenRelativeHeight = 0.5f;
    lod0.renderers = {PPtr<Object>(nearPart), PPtr<Object>(trunk)};
    lod1.screenRelativeHeight = 0.1f;
    lod1.renderers = {PPtr<Object>(trunk), PPtr<Object>(farPart), PPtr<Object>(bare)};
    LODGroup* group = root->QueryComponent<LODGroup>();
    group->SetLODArray({lod0, lod1});
    w.SetPrototypes({root});
    ASSERT_EQ(w.data->GetTreeDatabase().GetPrototypeRecords().at(0).kind, kTreeKindLODGroup);

    // Scale 2: the group's size doubles; a level shows while size / (2 tan 30° d / bias) exceeds its height.
    const float size = group->GetSize() * 2.0f, k = 2.0f * std::tan(30.0f * 0.017453292f) / LODBias();
    const float limit0 = size / 0.5f / k, limit1 = size / 0.1f / k;
    const float places[] = {0.5f * limit0, 0.5f * (limit0 + limit1), 1.2f * limit1};
    for (float d : places)
        w.Plant(500.0f + d, 500.0f, 0, 2.0f, 1.5707964f);
    w.Plant(500.0f, 500.0f + 0.5f * limit0, 0, 0.0f);   // zero scale: never drawn
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size);

    EXPECT_EQ(renderer.GetTreeToRenderer(), (std::vector<int32_t>{0, 3, 6, 9}));
    ASSERT_EQ(renderer.GetLODRenderers().size(), 12u);
    EXPECT_TRUE(renderer.GetLegacyRenderers().empty());
    for (size_t tree = 0; tree < 4; ++tree)
    {
        SCOPED_TRACE(tree);
        const TreeRendererNode* nodes = &renderer.GetLODRenderers()[tree * 3];
        EXPECT_EQ(nodes[0].lodMask, 1u);   // Near
        EXPECT_EQ(nodes[1].lodMask, 3u);   // Trunk, in both levels
        EXPECT_EQ(nodes[2].lodMask, 2u);   // Far; Bare has no mesh and no renderer
        EXPECT_EQ(nodes[0].lodGroup, nodes[2].lodGroup);
        EXPECT_EQ(nodes[0].disabled, tree == 3);
    }
    const TreeIntermediateRenderer& nearRenderer = *renderer.GetLODRenderers()[0].renderer;
    EXPECT_EQ(nearRenderer.GetKind(), kTreeInstanceLOD);
    EXPECT_EQ(nearRenderer.GetMesh(), tall);
    ASSERT_EQ(nearRenderer.GetMaterialCount(), 2);
    EXPECT_EQ(nearRenderer.GetMaterialID(1), leaves->GetInstanceID());
    EXPECT_EQ(nearRenderer.GetSubsetIndex(1), 1);
    // Trunk stands 1 to the side in the prefab: turned a quarter about y and doubled, 2 towards -z.
    const Vector3f at = renderer.GetLODRenderers()[1].renderer->GetWorldMatrix().GetPosition();
    EXPECT_NEAR(at.x, 500.0f + places[0], 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    EXPECT_NEAR(at.z, 498.0f, 1e-3f);
    AABB bounds;
    renderer.GetLODRenderers()[0].renderer->GetWorldBounds(bounds);
    EXPECT_NEAR(bounds.m_Center.y, 6.0f, 1e-4f);   // the 6-tall mesh doubled

    CameraLODParameters camera;
    camera.camera = 77;
    camera.position = Vector3f(500, 0, 500);
    camera.fieldOfView = 60.0f;
    std::vector<TreeIntermediateRenderer*> chosen;
    renderer.SelectLODTrees(camera, 1.0, 0.0f, chosen);
    ASSERT_EQ(chosen.size(), 4u);
    EXPECT_EQ(TreesOf(chosen), (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(chosen[0], renderer.GetLODRenderers()[0].renderer);    // tree 0: Near and Trunk
    EXPECT_EQ(chosen[1], renderer.GetLODRenderers()[1].renderer);
    EXPECT_EQ(chosen[2], renderer.GetLODRenderers()[4].renderer);    // tree 1: Trunk and Far
    EXPECT_EQ(chosen[3], renderer.GetLODRenderers()[5].renderer);
    // Moved to the second tree: it shows its first level, the other two their second.
    camera.position = Vector3f(500.0f + places[1], 0, 500);
    renderer.SelectLODTrees(camera, 2.0, 0.0f, chosen);
    EXPECT_EQ(TreesOf(chosen), (std::vector<int32_t>{0, 0, 1, 1, 2, 2}));
    ASSERT_EQ(chosen.size(), 6u);
    EXPECT_EQ(chosen[2], renderer.GetLODRenderers()[3].renderer);
    (void)bare;
}

// A mesh tree near the camera is drawn by its own renderer, lent to the camera's list: the fading
// one carries its squash amount and casts no shadow. The tree renderer going before the camera
// rendered leaves the list's slots empty, and clearing the list deletes none of them.
TEST(TreeInstanceRendererTest, MeshTreesAreLentToTheCameraWithTheirValuesAndTakenBackWhenTheTreeRendererGoes)
{
    TreeInstanceWorld w;
    w.MakeMaterial("Tree/ImposterLend");
    Material* leaves = w.MakeMaterial("Tree/LitLend", "Dependency \"BillboardShader\" = \"Tree/ImposterLend\"");
    Material* bark = w.MakeMaterial("Tree/BarkLend", "Dependency \"BillboardShader\" = \"Tree/ImposterLend\"");
    GameObject* prefab = w.MakeObject("Pine", {"Transform", "MeshFilter", "MeshRenderer"});
    prefab->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(w.MakeMesh(4, 2)));
    MeshRenderer* mr = prefab->QueryComponent<MeshRenderer>();
    mr->SetMaterialCount(2);
    mr->SetMaterial(0, bark->GetInstanceID());
    mr->SetMaterial(1, leaves->GetInstanceID());
    w.SetPrototypes({prefab});
    w.Plant(545, 500, 0, 1.0f);
    w.Plant(555, 500, 0, 1.0f);
    w.Plant(400, 500, 0, 1.0f);   // behind the camera
    GameObject* eye = w.MakeObject("Eye", {"Transform", "Camera"});
    eye->GetTransform()->SetPosition(Vector3f(500, 10, 500));
    eye->GetTransform()->SetRotation(Quaternionf(0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f)));   // looking along +x
    Camera& camera = *eye->QueryComponent<Camera>();

    auto renderer = std::make_unique<TreeRenderer>(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size);
    ASSERT_TRUE(renderer->GetImposter());
    renderer->GetImposter()->SetTexturesAlwaysCreated(true);
    ASSERT_EQ(renderer->GetLegacyRenderers().size(), 3u);
    renderer->Render(camera, TreeLightArrays(), 5, 100, 50, 10);
    ASSERT_EQ(renderer->GetMeshTrees().size(), 2u);
    ASSERT_EQ(TreesOf(renderer->GetSubmitted()), (std::vector<int32_t>{0, 1}));
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    ASSERT_EQ(list.Size(), 2u);
    const int32_t squash = FastPropertyName::GetOrCreate("_SquashAmount");
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        TreeIntermediateRenderer* r = renderer->GetSubmitted()[i];
        EXPECT_EQ(list.GetNodes()[i].renderer, r);
        EXPECT_EQ(r->GetLayer(), 5);
        EXPECT_EQ(r->GetMaterialCount(), 2);
        EXPECT_EQ(r->GetShadowCastingMode(), i == 0 ? 1 : 0);
        ASSERT_NE(r->GetPropertySheet(), nullptr);
        const int slot = r->GetPropertySheet()->FindPropertyIndex(squash, ShaderPropertySheet::kFloat);
        ASSERT_GE(slot, 0);
        EXPECT_NEAR(r->GetPropertySheet()->GetFloatAt(slot), i == 0 ? 1.0f : 0.52f, 1e-5f);
        // The material copies, the same for every tree of the prototype.
        EXPECT_EQ(r->GetMaterials(), w.data->GetTreeDatabase().GetPrototypeRecords()[0].meshMaterials);
    }

    renderer.reset();
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.GetNodes()[0].renderer, nullptr);
    EXPECT_EQ(list.GetNodes()[1].renderer, nullptr);
    list.Clear(0);
}

// The terrain's baked tree probes: with the range (100, 40) tree 39 takes probe 139 and tree 40
// none; a renderer whose mesh renderer uses no probes takes none; the nodes carry the probe; an
// empty range, or one that would run past the 32-bit indices, clears every tree's probe.
TEST(TreeInstanceRendererTest, ATreeLightProbeRangeGivesEachTreeBelowItsCountItsOwnProbe)
{
    TreeInstanceWorld w;
    Material* leaves = w.MakeMaterial("Tree/ProbeLeaves");
    GameObject* root = w.MakeObject("Lit", {"Transform", "LODGroup"});
    MeshRenderer* probed = w.MakePart(*root, "Probed", w.MakeMesh(2), {leaves}, Vector3f(0, 0, 0));
    MeshRenderer* plain = w.MakePart(*root, "Plain", w.MakeMesh(2), {leaves}, Vector3f(0, 0, 0));
    probed->SetLightProbeUsage(1);
    plain->SetLightProbeUsage(0);
    LODEntry lod;
    lod.screenRelativeHeight = 0.01f;
    lod.renderers = {PPtr<Object>(probed), PPtr<Object>(plain)};
    root->QueryComponent<LODGroup>()->SetLODArray({lod});
    w.SetPrototypes({root});
    for (int i = 0; i < 41; ++i)
        w.Plant(100.0f + 10.0f * static_cast<float>(i), 500.0f, 0, 1.0f);
    TreeRenderer renderer(w.data->GetTreeDatabase(), Vector3f(0, 0, 0), w.size);
    ASSERT_EQ(renderer.GetLODRenderers().size(), 82u);
    auto probeOf = [&](int tree, int part) { return renderer.GetLODRenderers()[static_cast<size_t>(tree * 2 + part)].renderer->GetBakedLightProbe(); };
    EXPECT_EQ(probeOf(0, 0), -1);

    renderer.SetTreeLightProbeRange(100, 40);
    EXPECT_EQ(probeOf(0, 0), 100);
    EXPECT_EQ(probeOf(39, 0), 139);
    EXPECT_EQ(probeOf(40, 0), -1);
    EXPECT_EQ(probeOf(39, 1), -1);   // uses no probes
    RenderNodeQueue queue;
    ASSERT_GE(renderer.GetLODRenderers()[78].renderer->AddAsRenderNode(queue, 0.0f), 0);
    EXPECT_EQ(queue.GetNode(0).bakedLightProbe, 139);
    queue.Clear();

    for (const auto& [first, count] : {std::pair<int32_t, int32_t>{-1, 0}, {2147483600, 100}})
    {
        renderer.SetTreeLightProbeRange(100, 40);
        renderer.SetTreeLightProbeRange(first, count);
        EXPECT_EQ(probeOf(0, 0), -1) << first;
        EXPECT_EQ(probeOf(39, 0), -1) << first;
    }
}

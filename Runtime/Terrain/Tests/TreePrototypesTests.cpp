// The tree kinds made from their prefabs on load: the warning that names why a prefab cannot be
// instanced, case by case, and what a usable mesh tree records (bounds, billboard size, cutoff,
// the billboard copy's shader), with the instance matrix that ignores a mesh tree's rotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Fixture of both tree prototype tests. The device is the first member, so it is constructed
// before the first object is made and destroyed only after the destructor body has let the last
// one go.
struct TreeWorld
{
    ShaderTestDevice device;
    TerrainData* data = nullptr;
    // What the Make functions and the constructor create for the prefabs, in order of creation;
    // the destructor destroys it. The terrain data is not in the list and goes separately, before
    // it.
    std::vector<Object*> made;
    Mesh* mesh = nullptr;

    TreeWorld()
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        AddGraphicsModuleClasses();
        AddCameraModuleClasses();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        mesh = CreateObjectFromCode<Mesh>();
        const Vector3f v[3] = {Vector3f(-1, 0, -0.5f), Vector3f(2, 6, 0.5f), Vector3f(0, 4, 0)};
        mesh->SetVertices(v, 3);
        mesh->RecalculateBounds();   // centre (0.5, 3, 0), extents (1.5, 3, 0.5)
        made.push_back(mesh);
    }
    ~TreeWorld()
    {
        // The tree database is cleaned up and its terrain data destroyed while the prefabs,
        // materials and shaders it was built from still exist.
        data->GetTreeDatabase().Cleanup();
        DestroyObject(data);
        // Backwards, so that users go before what they use: a prefab before its materials, a
        // material before its shader, and the shared mesh, pushed first, last.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObjectChecked(*it, true);
    }
    Shader* MakeShader(const std::string& name, const std::string& extra = "")
    {
        Shader* s = CreateObjectFromCode<Shader>();
        // The extra text lands after the SubShader and inside the closing brace, where a
        // Dependency line can stand. A material that sets no cutoff of its own starts from the 0.5
        // declared here.
        s->SetScript(core::string(("Shader \"" + name + "\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _Cutoff (\"A\", Float) = 0.5 } " +
                                   "SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } " + extra + "}")
                                      .c_str()));
        made.push_back(s);
        return s;
    }
    Material* MakeMaterial(Shader* shader)
    {
        Material* m = Material::CreateMaterial(shader, 0);
        made.push_back(m);
        return m;
    }
    // A prefab of the components named, the mesh in its filter and the materials in its renderer.
    GameObject* MakePrefab(const char* name, std::vector<const char*> components, const std::vector<InstanceID>& materials)
    {
        // The creating call gets only a pointer, so a null entry marks the end of the names. The
        // vector is taken by value, which leaves the caller's list without it.
        components.push_back(nullptr);
        GameObject* go = CreateGameObjectWithComponents(name, components.data());
        made.push_back(go);
        // Either component may be absent: the cases without a filter or a renderer pass through
        // here with that step skipped.
        if (MeshFilter* f = go->QueryComponent<MeshFilter>())
            f->SetSharedMesh(PPtr<Mesh>(mesh));
        if (MeshRenderer* r = go->QueryComponent<MeshRenderer>())
        {
            // One slot per ID; an empty list leaves the renderer with no material at all, which is
            // what the Bare case needs.
            r->SetMaterialCount(static_cast<int>(materials.size()));
            for (size_t i = 0; i < materials.size(); ++i)
                r->SetMaterial(static_cast<int>(i), materials[i]);
        }
        return go;
    }
    // Replaces the prototypes but builds no records. The tests call RefreshPrototypes themselves
    // once their LogCapture exists, so that its warnings are captured.
    void SetPrototypes(const std::vector<GameObject*>& prefabs)
    {
        TreeDatabase& trees = data->GetTreeDatabase();
        trees.GetPrototypes().clear();
        for (GameObject* go : prefabs)
        {
            TreePrototype p;
            p.prefab = PPtr<GameObject>(go);
            p.bendFactor = 0.25f;
            trees.GetPrototypes().push_back(p);
        }
    }
};
} // namespace

TEST(TreePrototypesTest, EachUnusablePrefabGetsTheWarningNamingWhyAndStaysOfNoKind)
{
    TreeWorld w;
    Material* plain = w.MakeMaterial(w.MakeShader("Tree/Plain"));
    struct Case
    {
        const char* name;
        std::vector<const char*> components;
        std::vector<InstanceID> materials;
        const char* message;
        int level;   // 0 warning, 1 error
    };
    // Each prefab has one thing wrong. Lost keeps a valid first material and names no existing
    // object in its second slot, so a single missing material is enough to reject it.
    const Case cases[] = {
        {"NoFilter", {"Transform", "MeshRenderer"}, {plain->GetInstanceID()},
         "The tree NoFilter couldn't be instanced because the prefab contains no valid mesh renderer.", 0},
        {"NoRenderer", {"Transform", "MeshFilter"}, {}, "The tree NoRenderer couldn't be instanced because the prefab contains no valid mesh renderer.", 0},
        {"Bare", {"Transform", "MeshFilter", "MeshRenderer"}, {}, "The tree Bare couldn't be instanced because it has no material.", 0},
        {"Lost", {"Transform", "MeshFilter", "MeshRenderer"}, {plain->GetInstanceID(), 987654},
         "The tree Lost couldn't be instanced because one of the materials is missing.", 0},
        {"NoBillboard", {"Transform", "MeshFilter", "MeshRenderer"}, {plain->GetInstanceID()},
         "The tree NoBillboard must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Earlier prefabs live on until the fixture goes, but the prototype list holds just this
        // one, hence a single record per case.
        w.SetPrototypes({w.MakePrefab(c.name, c.components, c.materials)});
        LogCapture log;
        w.data->GetTreeDatabase().RefreshPrototypes();
        EXPECT_TRUE(log.ExpectMessages({c.message}));
        ASSERT_EQ(w.data->GetTreeDatabase().GetPrototypeRecords().size(), 1u);
        // Only the shader warning leaves a usable (mesh) tree.
        EXPECT_EQ(w.data->GetTreeDatabase().GetPrototypeRecords()[0].kind, std::string(c.name) == "NoBillboard" ? kTreeKindMesh : kTreeKindNone);
    }
    // A prototype whose prefab was never set, in place of the last case's.
    TreePrototype missing;
    w.data->GetTreeDatabase().GetPrototypes().assign(1, missing);
    LogCapture log;
    w.data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_TRUE(log.ExpectMessages({"A tree couldn't be loaded because the prefab is missing."}));
}

TEST(TreePrototypesTest, AMeshTreeRecordsItsSizesCutoffAndBillboardShaderAndIgnoresRotation)
{
    TreeWorld w;
    // Made before the bark shader, whose Dependency line refers to it by name.
    Shader* billboard = w.MakeShader("Tree/Billboard");
    Shader* bark = w.MakeShader("Tree/Bark", "Dependency \"BillboardShader\" = \"Tree/Billboard\" ");
    Material* material = w.MakeMaterial(bark);
    // Differs from the shader's default of 0.5 so the source of the value shows: 0.5 / 0.25 gives
    // the 2 expected below, while the default would give 1.
    material->SetFloat(FastPropertyName::GetOrCreate("_Cutoff"), 0.25f);
    GameObject* prefab = w.MakePrefab("Oak", {"Transform", "MeshFilter", "MeshRenderer"}, {material->GetInstanceID()});
    prefab->GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    w.SetPrototypes({prefab});
    LogCapture log;
    TreeDatabase& trees = w.data->GetTreeDatabase();
    trees.RefreshPrototypes();
    EXPECT_TRUE(log.ExpectNothing());
    // A reference into the record list. After the second refresh below the record is fetched again
    // instead of being read through it.
    const TreePrototypeRecord& r = trees.GetPrototypeRecords().at(0);
    EXPECT_EQ(r.kind, kTreeKindMesh);
    // Height, top and billboard width stay in the mesh's own units although the prefab is scaled
    // by 2; the scale is recorded apart and shows in the bounds.
    EXPECT_FLOAT_EQ(r.treeHeight, 6.0f);
    EXPECT_FLOAT_EQ(r.treeTop, 6.0f);
    EXPECT_FLOAT_EQ(r.billboardWidth, 1.9f * 2.0f);
    EXPECT_FLOAT_EQ(r.billboardAspect, 1.9f * 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(r.bendFactor, 0.25f);
    EXPECT_FLOAT_EQ(r.halfOverCutoff.at(0), 2.0f);
    EXPECT_FLOAT_EQ(r.scale.x, 2.0f);
    EXPECT_FLOAT_EQ(r.bounds.m_Extent.y, 6.0f);   // 3 scaled by 2
    ASSERT_TRUE(static_cast<Material*>(r.billboardMaterials.at(0)));
    // The copies differ in shader: the billboard one takes the shader named by the dependency, the
    // mesh one keeps the bark shader.
    EXPECT_EQ(static_cast<Material*>(r.billboardMaterials[0])->GetShader(), billboard);
    EXPECT_EQ(static_cast<Material*>(r.meshMaterials.at(0))->GetShader(), bark);
    // A mesh tree is never rotated: the matrix scales and moves only.
    TreeInstance tree;
    tree.widthScale = 1.5f;
    tree.heightScale = 0.5f;
    tree.rotation = 1.0f;
    const Matrix4x4f m = r.GetInstanceMatrix(Vector3f(10, 1, 20), tree, 0);
    // Prefab scale times tree scale: x is 1 * 2 * 1.5 = 3 and y is 1 * 2 * 0.5 = 1. Had the
    // rotation of 1 radian counted, z would be about 2.5 away from 20.
    const Vector3f p = m.MultiplyPoint3(Vector3f(1, 1, 0));
    EXPECT_FLOAT_EQ(p.x, 10 + 3.0f);
    EXPECT_FLOAT_EQ(p.y, 1 + 1.0f);
    EXPECT_FLOAT_EQ(p.z, 20.0f);
    // Read as older data: the prefab's scale no longer counts.
    trees.SetUnitScale();
    // The prefab's transform is still scaled by 2, so the extent falling from 6 to the mesh's own
    // 3 comes from the unit scale alone.
    trees.RefreshPrototypes();
    EXPECT_FLOAT_EQ(trees.GetPrototypeRecords().at(0).scale.x, 1.0f);
    EXPECT_FLOAT_EQ(trees.GetPrototypeRecords().at(0).bounds.m_Extent.y, 3.0f);
}

// LOD-group trees: a slot without a mesh renderer or an empty group rejects the prefab with its
// warning; a group of mesh renderers is an LOD-group tree (also beside a mesh renderer of its own).
TEST(TreePrototypesTest, LODGroupTreesAreCheckedLODByLOD)
{
    TreeWorld w;
    Material* plain = w.MakeMaterial(w.MakeShader("Tree/Plain"));
    struct Case
    {
        const char* name;
        int slots;    // 0: no LODs; 1: the prefab's own renderer; -1: an empty slot
        // Null when the prefab is usable; the loop then expects an empty log and an LOD-group
        // record.
        const char* message;
    };
    const Case cases[] = {
        {"Empty", 0, "The tree Empty couldn't be instanced because bounds could not be determined."},
        {"Hole", -1, "The tree Hole couldn't be instanced because one of its LODs contains renderer of type other than MeshRenderer and BillboardRenderer."},
        {"Grove", 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All three prefabs also carry a complete mesh and material of their own, so a bad group
        // rejects the prefab instead of falling back to a mesh tree.
        GameObject* prefab = w.MakePrefab(c.name, {"Transform", "MeshFilter", "MeshRenderer", "LODGroup"}, {plain->GetInstanceID()});
        std::vector<LODEntry> lods;
        if (c.slots != 0)
        {
            LODEntry lod;
            lod.screenRelativeHeight = 0.5f;
            lod.renderers.push_back(c.slots > 0 ? PPtr<Object>(prefab->QueryComponent<MeshRenderer>()) : PPtr<Object>());
            lods.push_back(lod);
        }
        prefab->QueryComponent<LODGroup>()->SetLODArray(lods);
        w.SetPrototypes({prefab});
        LogCapture log;
        w.data->GetTreeDatabase().RefreshPrototypes();
        // A rejected prefab keeps its record, with no kind, so records still line up with
        // prototypes.
        const TreePrototypeRecord& r = w.data->GetTreeDatabase().GetPrototypeRecords().at(0);
        if (c.message)
        {
            EXPECT_TRUE(log.ExpectMessages({c.message}));
            EXPECT_EQ(r.kind, kTreeKindNone);
            continue;
        }
        // The same kind of material earns a lone mesh tree the Soft Occlusion warning; an
        // LOD-group tree gets none.
        EXPECT_TRUE(log.ExpectNothing());
        EXPECT_EQ(r.kind, kTreeKindLODGroup);
        EXPECT_EQ(r.lodGroup, prefab->QueryComponent<LODGroup>()->GetInstanceID());
        // The prefab is unscaled and its own renderer fills the slot, so the bounds are those of
        // the mesh: centre x 0.5, half height 3.
        EXPECT_FLOAT_EQ(r.bounds.m_Center.x, 0.5f);
        EXPECT_FLOAT_EQ(r.bounds.m_Extent.y, 3.0f);
    }
}

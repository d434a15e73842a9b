// Terrains described in the assets: the builder's checks of a description, each
// refusal naming its field, and the heights a description gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainDataFuzzTarget.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/TerrainAssets.h"

// Feeds terrain descriptions to BuildTerrainDataFromDescription and checks either the refusal's
// exact message or the terrain data that comes back. The tests go from single fields to surface
// layers with their weights, then to trees whose prefabs are made in memory and found through a
// lookup. The last one builds the sample terrain, serialises it and runs damaged copies of the
// bytes through the fuzz target. What the builder makes is released with file.DestroyObjects,
// while game objects, meshes and materials made by a test are destroyed by that test.
TEST(TerrainAssets, DescriptionsAreCheckedFieldByField)
{
    InitializeDataBuildClasses();
    // The manager is shared by the whole process, so a test takes the one that exists and makes it
    // only when it runs first.
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    struct Case
    {
        std::string json;
        const char* error;   // null: accepted
    };
    // The size and heights most cases share, without braces so that it can be joined to other
    // fields. The checks of an accepted terrain below use its numbers: width 10, full height 5,
    // base 0.5.
    const std::string flat = R"("size": [10, 5, 10], "heights": {"base": 0.5})";
    // A refused case has one thing wrong and its message gives the path to it, list index
    // included. Valid resolutions run 17, 33, 65 and so on to 4097 = 16 x 256 + 1; 16 lacks the
    // extra 1, and 8193 = 16 x 512 + 1 has the form but is too large. A detail resolution of 20
    // fails because it is no multiple of 8. The normal's 1e300 is finite as a double but not as a
    // float. Both accepted cases use resolution 17 and the flat heights, so one set of checks fits
    // them.
    const Case table[] = {
        {"[1]", "not a JSON object"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {}, "rocks": []})", "field rocks: not a field of a terrain"},
        {"{\"resolution\": 16, " + flat + "}", "field resolution: 16 is not 16 x 2^n + 1 between 17 and 4097"},
        {"{\"resolution\": 8193, " + flat + "}", "field resolution: 8193 is not 16 x 2^n + 1 between 17 and 4097"},
        {R"({"resolution": 17, "size": [10, 0, 10], "heights": {}})", "field size: three finite positive numbers up to 1000000 (width, full height, length)"},
        {R"({"resolution": 17, "size": [10, 5], "heights": {}})", "field size: three finite positive numbers up to 1000000 (width, full height, length)"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"base": 1.5}})", "field heights.base: a number from 0 to 1"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"sines": [{"amplitude": "x"}]}})",
         "field heights.sines[0].amplitude: a finite number"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"sines": [{"frequency": [1]}]}})",
         "field heights.sines[0].frequency: two finite numbers (along x and z, per world unit)"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"rows": [[0.5]]}})", "field heights.rows: 17 rows"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"rows": [], "base": 0}})", "field heights.rows: listed rows take no base or sines"},
        {R"({"resolution": 17, "size": [10, 5, 10], "heights": {"slope": 1}})", "field heights.slope: not a field of the heights"},
        {"{\"resolution\": 17, " + flat + "}", nullptr},
        // The surface layers and their weights.
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"colour": [1, 0, 0]}], "alphamap": {"resolution": 16, "bands": [0]}})",
         "field layers[0].colour: not a field of a layer"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 2, 0]}], "alphamap": {"resolution": 16, "bands": [0]}})",
         "field layers[0].color: three or four numbers from 0 to 1"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0]}, {"texture": "Textures/None.png"}], "alphamap": {"resolution": 16, "bands": [0, 0.5]}})",
         "field layers[1].texture: Textures/None.png is not a texture of the resources"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"tileSize": [4, 4]}], "alphamap": {"resolution": 16, "bands": [0]}})",
         "field layers[0]: a layer has either a color or a texture"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0], "tileSize": [0, 4]}], "alphamap": {"resolution": 16, "bands": [0]}})",
         "field layers[0].tileSize: two positive numbers (world units along x and z)"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0], "normal": [0.5, 0, 0]}], "alphamap": {"resolution": 16, "bands": [0]}})",
         "field layers[0].normal: three finite numbers, the last (up) above 0"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0], "normal": [0, 1]}], "alphamap": {"resolution": 16, "bands": [0]}})",
         "field layers[0].normal: three finite numbers, the last (up) above 0"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0], "normal": [1e300, 0, 1]}], "alphamap": {"resolution": 16, "bands": [0]}})",
         "field layers[0].normal: three finite numbers, the last (up) above 0"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": []})", "field layers: a list of 1 to 32 layers"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0]}]})", "field alphamap: the layers need their weights"},
        {"{\"resolution\": 17, " + flat + R"(, "alphamap": {"resolution": 16, "bands": [0]}})", "field alphamap: weighs layers, and there are none"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0]}], "alphamap": {"resolution": 8, "bands": [0]}})",
         "field alphamap.resolution: texels on a side, 16 to 2048"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0]}], "alphamap": {"resolution": 4096, "bands": [0]}})",
         "field alphamap.resolution: texels on a side, 16 to 2048"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0]}, {"color": [0, 1, 0]}], "alphamap": {"resolution": 16, "bands": [0]}})",
         "field alphamap.bands: one lowest height per layer (2)"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0]}, {"color": [0, 1, 0]}], "alphamap": {"resolution": 16, "bands": [0.1, 0.5]}})",
         "field alphamap.bands[0]: the first band starts at 0"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0]}, {"color": [0, 1, 0]}], "alphamap": {"resolution": 16, "bands": [0, 0]}})",
         "field alphamap.bands[1]: a height up to 1 above the band before"},
        {"{\"resolution\": 17, " + flat + R"(, "layers": [{"color": [1, 0, 0]}], "alphamap": {"resolution": 16, "bands": [0], "blend": 1}})",
         "field alphamap.blend: not a field of the alpha map"},
        // The grass.
        {"{\"resolution\": 17, " + flat + R"(, "details": {"resolution": 16, "patchSamples": 8, "layers": [{"band": [0, 1]}]}})", nullptr},
        {"{\"resolution\": 17, " + flat + R"(, "details": {"resolution": 20, "patchSamples": 8, "layers": [{}]}})",
         "field details.resolution: cells on the terrain's side, a multiple of patchSamples up to 4096"},
        {"{\"resolution\": 17, " + flat + R"(, "details": {"resolution": 16, "patchSamples": 4, "layers": [{}]}})",
         "field details.patchSamples: cells on a patch's side, 8 to 128"},
        {"{\"resolution\": 17, " + flat + R"(, "details": {"resolution": 16, "patchSamples": 8, "layers": []}})", "field details.layers: a list of 1 to 16 layers"},
        {"{\"resolution\": 17, " + flat + R"(, "details": {"resolution": 16, "patchSamples": 8, "layers": [{"count": 40}]}})",
         "field details.layers[0].count: objects per cell, 1 to 16"},
        {"{\"resolution\": 17, " + flat + R"(, "details": {"resolution": 16, "patchSamples": 8, "layers": [{"height": [2, 1]}]}})",
         "field details.layers[0].height: two numbers from 0.01 to 100, the first not above the second"},
        {"{\"resolution\": 17, " + flat + R"(, "details": {"resolution": 16, "patchSamples": 8, "layers": [{"renderMode": 3}]}})",
         "field details.layers[0].renderMode: 0 (billboards), 1 (vertex-lit meshes) or 2 (grass meshes)"},
        {"{\"resolution\": 17, " + flat + R"(, "details": {"resolution": 16, "patchSamples": 8, "layers": [{"prefab": "x"}]}})",
         "field details.layers[0].prefab: not a field of a detail layer"},
    };
    for (const Case& c : table)
    {
        // A builder for each case, so identifier 1 is free again and nothing an earlier
        // description stored can affect this one.
        SerializedFileBuilder file("terraincases.assets");
        std::string error;
        // Takes in what the build logs. For refused cases that is dropped, and for accepted ones
        // it is checked below.
        LogCapture quiet;
        int64_t local = 1;
        TerrainData* data = BuildTerrainDataFromDescription(file, local, "Case", c.json, nullptr, error);
        if (c.error)
        {
            // A refusal is two things: no object, and the message in error.
            EXPECT_EQ(data, nullptr) << c.json;
            EXPECT_EQ(error, c.error) << c.json;
        }
        else
        {
            ASSERT_NE(data, nullptr) << c.json << ": " << error;
            const Heightmap& map = data->GetHeightmap();
            EXPECT_EQ(map.GetWidth(), 17);
            // 17 samples on a side enclose 16 cells, so 10 units of width make 0.625 a cell. The y
            // scale is the full height, not a step.
            EXPECT_FLOAT_EQ(map.GetScale().x, 10.0f / 16.0f);
            EXPECT_FLOAT_EQ(map.GetScale().y, 5.0f);
            // Index 40 is only a place inside the 17 x 17 = 289 samples; on flat ground another
            // would do as well.
            EXPECT_EQ(map.GetRawHeights()[40], 16383);   // 0.5 of 32766
            // Half of the full height of 5, so 2.5 units, written out from the raw value so that
            // both checks rest on the same scale.
            EXPECT_FLOAT_EQ(map.SampleHeight(3, 4), 16383.0f * 5.0f / 32766.0f);
            // An accepted description must also build without logging anything.
            EXPECT_TRUE(quiet.ExpectNothing());
        }
        file.DestroyObjects();
    }
}

// Builds a ramp with two layers and follows it through: the identifiers handed out, the tile
// sizes, the texels of the colour and normal textures, the weights in the alpha map, and finally
// the list of objects a scene's terrain wants loaded ahead of it.
TEST(TerrainAssets, LayersGetTheirTexturesAndTheHeightBandsTheirWeights)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    // Heights rise along x (row = x) from 0 to 1: with bands at 0 and 0.5 the alpha map's
    // left half is the first layer, its right half the second.
    std::string rows;
    // Writes 17 lists of 17 equal numbers, one list for each x. The values are sixteenths, such as
    // 0.0625, which need four decimals at most, so the six that to_string prints lose nothing.
    for (int x = 0; x < 17; ++x)
    {
        rows += x ? ", [" : "[";
        for (int z = 0; z < 17; ++z)
            rows += (z ? ", " : "") + std::to_string(x / 16.0);
        rows += "]";
    }
    // What the layers leave out matters as much as what they give: the first has no normal and the
    // second no tileSize, and the checks below look at what stands in for them.
    const std::string json = R"({"resolution": 17, "size": [16, 4, 16], "heights": {"rows": [)" + rows +
                             R"(]}, "layers": [{"color": [1, 0.5, 0], "tileSize": [4, 8]}, {"color": [0, 0, 1], "normal": [3, 0, 4]}], "alphamap": {"resolution": 16, "bands": [0, 0.5]}})";
    SerializedFileBuilder file("terrainlayers.assets");
    std::string error;
    // The build moves this on as it stores objects. Starting from 5 rather than 1 shows that it
    // counts from the number given: 5 to 8 go to the four textures, 9 to the terrain data, and 10
    // is the next one free.
    int64_t local = 5;
    TerrainData* data = BuildTerrainDataFromDescription(file, local, "Layers", json, nullptr, error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_EQ(local, 10);   // two layer textures, the second's normal map, one alpha map, the asset
    // The file is read in identifier order: the textures before the data that blends them.
    EXPECT_EQ(data->GetInstanceID(), SerializedFileBuilder::ReferenceTo("terrainlayers.assets", 9));
    const SplatDatabase& splats = data->GetSplatDatabase();
    ASSERT_EQ(splats.GetSplatPrototypes().size(), 2u);
    EXPECT_EQ(splats.GetSplatPrototypes()[0].tileSize.x, 4.0f);
    EXPECT_EQ(splats.GetSplatPrototypes()[0].tileSize.y, 8.0f);
    // The second layer gives no tileSize and gets 15.
    EXPECT_EQ(splats.GetSplatPrototypes()[1].tileSize.x, 15.0f);
    Texture2D* first = splats.GetSplatPrototypes()[0].texture;
    ASSERT_NE(first, nullptr);
    ColorRGBA32 texel[16];
    ASSERT_TRUE(first->GetPixels32(0, texel, 16));
    // The colour's 0.5 becomes 127.5 and is rounded up to 128; a colour of three numbers is stored
    // with full alpha.
    EXPECT_TRUE(texel[5].r == 255 && texel[5].g == 128 && texel[5].b == 0 && texel[5].a == 255);
    // The normal (3, 0, 4) made unit, each component mapped from -1..1 to 0..255.
    EXPECT_EQ(static_cast<Texture2D*>(splats.GetSplatPrototypes()[0].normalMap), nullptr);
    Texture2D* normal = splats.GetSplatPrototypes()[1].normalMap;
    ASSERT_NE(normal, nullptr);
    ASSERT_TRUE(normal->GetPixels32(0, texel, 16));
    // The length of (3, 0, 4) is 5, so the unit normal is (0.6, 0, 0.8). Mapped by (n + 1) / 2 x
    // 255 it gives 204, 127.5 and 229.5, the last two rounded up to 128 and 230.
    for (const ColorRGBA32& c : texel)
        ASSERT_TRUE(c.r == 204 && c.g == 128 && c.b == 230 && c.a == 255) << int(c.r) << " " << int(c.g) << " " << int(c.b);
    ASSERT_EQ(splats.GetAlphaTextures().size(), 1u);
    EXPECT_EQ(splats.GetAlphamapResolution(), 16);
    Texture2D* weights = splats.GetAlphaTextures()[0];
    ASSERT_NE(weights, nullptr);
    // One entry for each texel of the 16 x 16 alpha map; the index below is y * 16 + x.
    std::vector<ColorRGBA32> w(256);
    ASSERT_TRUE(weights->GetPixels32(0, w.data(), w.size()));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const ColorRGBA32& c = w[static_cast<size_t>(y * 16 + x)];
            // Red is the first layer's weight and green the second's. The height changes with x
            // alone, so the column decides: 0 to 7 are below the band at 0.5 and 8 to 15 are in
            // it. There is no blending between bands, and the two weights add up to 255.
            ASSERT_EQ(c.r, x < 8 ? 255 : 0) << x << "," << y;
            ASSERT_EQ(c.g, x < 8 ? 0 : 255) << x << "," << y;
            // The bytes are added as ints, so the sum is 0 only when both are. With two layers the
            // blue and alpha channels have no layer to weigh.
            ASSERT_EQ(c.b + c.a, 0);
        }
    // A scene's terrain on it preloads what the loading thread blends (layer textures, alpha
    // map; not the normal map), then the data; anything else adds nothing.
    const char* components[] = {"Transform", "Terrain", nullptr};
    GameObject* go = CreateGameObjectWithComponents("Layers", components);
    go->QueryComponent<Terrain>()->SetTerrainData(PPtr<TerrainData>(data));
    std::vector<InstanceID> preload;
    // A component that is no terrain must leave the list as it is.
    AppendTerrainPreloads(*go->QueryComponent<Transform>(), preload);
    EXPECT_TRUE(preload.empty());
    AppendTerrainPreloads(*go->QueryComponent<Terrain>(), preload);
    // The second call for the same terrain must add nothing: the expected list holds each object
    // once.
    AppendTerrainPreloads(*go->QueryComponent<Terrain>(), preload);
    // The vectors are compared in order. The textures have to come before the data, which is last
    // because loading it needs them in place.
    const std::vector<InstanceID> expected = {splats.GetSplatPrototypes()[0].texture.GetInstanceID(), splats.GetSplatPrototypes()[1].texture.GetInstanceID(),
                                              weights->GetInstanceID(), data->GetInstanceID()};
    EXPECT_EQ(preload, expected);
    // The object goes first, since its Terrain component still refers to the data that the builder
    // destroys next.
    DestroyObjectChecked(go, true);
    file.DestroyObjects();
}

// Makes a handful of prefabs in memory, good and bad, and checks which of them may serve as trees.
// It then covers the fields of the tree instances and where an accepted tree ends up.
TEST(TerrainAssets, TreesNameAPrefabOfTheResourcesAndStandOnTheGround)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    // Tree: a mesh renderer over a mesh; Stump: no renderer; Grove: an LOD group of mesh renderers;
    // Ghost: an LOD level's renderer without materials; Hollow: an LOD group without any mesh.
    std::vector<Object*> made;
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Material* material = CreateObjectFromCode<Material>();
    made = {mesh, material};
    // Takes the component names by value, because it adds the closing null that the creating
    // function needs.
    const auto makeObject = [&made](const char* name, std::vector<const char*> components) {
        components.push_back(nullptr);
        GameObject* go = CreateGameObjectWithComponents(name, components.data());
        made.push_back(go);
        return go;
    };
    // The two flags leave out the mesh or the material separately, which gives the broken
    // variants. It returns the renderer, as that is what an LOD level lists; the object is reached
    // from it where needed.
    const auto makeRenderer = [&](const char* name, bool withMesh, bool withMaterial) {
        GameObject* go = makeObject(name, {"Transform", "MeshFilter", "MeshRenderer"});
        if (withMesh)
            go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* r = go->QueryComponent<MeshRenderer>();
        // The count is set first so that slot 0 exists when the material is put in it. A count of
        // 0 makes a renderer without materials.
        r->SetMaterialCount(withMaterial ? 1 : 0);
        if (withMaterial)
            r->SetMaterial(0, material->GetInstanceID());
        return r;
    };
    // Two levels with one renderer each, the nearer one shown down to half the screen height. The
    // group lists the renderers without being their parent.
    const auto makeGrove = [&](const char* name, MeshRenderer* level0, MeshRenderer* level1) {
        GameObject* go = makeObject(name, {"Transform", "LODGroup"});
        LODEntry a, b;
        a.screenRelativeHeight = 0.5f;
        a.renderers = {PPtr<Object>(level0)};
        b.screenRelativeHeight = 0.1f;
        b.renderers = {PPtr<Object>(level1)};
        go->QueryComponent<LODGroup>()->SetLODArray({a, b});
        return go;
    };
    // Grove shows how much is enough: its Far renderer has a material but no mesh, and the group
    // still passes because Near has one. Ghost differs in having a mesh but no material at level
    // 1, and Hollow in having no mesh at either level.
    const std::map<std::string, InstanceID> prefabs = {
        {"Tree", makeRenderer("Tree", true, true)->GetGameObjectPtr()->GetInstanceID()},
        {"Stump", makeObject("Stump", {"Transform"})->GetInstanceID()},
        {"Grove", makeGrove("Grove", makeRenderer("Near", true, true), makeRenderer("Far", false, true))->GetInstanceID()},
        {"Ghost", makeGrove("Ghost", makeRenderer("Near", true, true), makeRenderer("Far", true, false))->GetInstanceID()},
        {"Hollow", makeGrove("Hollow", makeRenderer("Near", false, true), makeRenderer("Far", false, true))->GetInstanceID()},
    };
    // Takes the name out of the middle of the path. The length is checked first, because a path
    // shorter than prefix and suffix together would make the subtraction wrap around. For Tree the
    // path has 41 characters, less 25 and 12, which leaves the 4 of the name. A path it does not
    // know leaves id alone.
    const AssetLookup findPrefab = [&prefabs](const std::string& path, InstanceID& id) {
        const std::string prefix = "Assets/Resources/Prefabs/", suffix = ".prefab.json";
        if (path.rfind(prefix, 0) != 0 || path.size() < prefix.size() + suffix.size())
            return false;
        auto it = prefabs.find(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
        if (it == prefabs.end())
            return false;
        id = it->second;
        return true;
    };
    // An empty list of instances is allowed, so these cases are about the prefab only.
    const auto withPrefab = [](const char* name) {
        return std::string(R"({"prototypes": [{"prefab": "Assets/Resources/Prefabs/)") + name + R"(.prefab.json"}], "instances": []})";
    };
    // Left open after "trees": the loop adds the case's text and the closing brace. The flat base
    // of 0.5 settles the height expected of the planted tree.
    const std::string head = R"({"resolution": 17, "size": [16, 4, 16], "heights": {"base": 0.5}, "trees": )";
    const std::string proto = R"("prototypes": [{"prefab": "Assets/Resources/Prefabs/Tree.prefab.json"}])";
    struct Case
    {
        std::string trees;
        const char* error;   // null: accepted
    };
    // Checks the list of prototypes first, then what makes a prefab unfit, then the instances.
    // With a single prototype the valid indices are "0 to 0", so an index of 1 is already past the
    // end.
    const Case table[] = {
        {"[]", "field trees: an object with \"prototypes\" and \"instances\""},
        {R"({"prototypes": [], "instances": []})", "field trees.prototypes: a list of 1 to 64 prototypes"},
        {R"({"prototypes": [{"prefab": "Assets/Resources/Prefabs/Bush.prefab.json"}], "instances": []})",
         "field trees.prototypes[0].prefab: Assets/Resources/Prefabs/Bush.prefab.json is not a prefab of the resources"},
        {R"({"prototypes": [{"prefab": "Assets/Resources/Prefabs/Tree.prefab.json", "bendFactor": -1}], "instances": []})",
         "field trees.prototypes[0].bendFactor: a number from 0 to 100"},
        {withPrefab("Stump"), "field trees.prototypes[0].prefab: Assets/Resources/Prefabs/Stump.prefab.json cannot be a tree: it has neither an LOD "
                              "group nor a mesh renderer with materials over a mesh"},
        {withPrefab("Ghost"), "field trees.prototypes[0].prefab: Assets/Resources/Prefabs/Ghost.prefab.json cannot be a tree: level 1 of its LOD "
                              "group lists a renderer that is not a mesh renderer with materials"},
        {withPrefab("Hollow"), "field trees.prototypes[0].prefab: Assets/Resources/Prefabs/Hollow.prefab.json cannot be a tree: its LOD group "
                               "lists no mesh renderer with a mesh"},
        {withPrefab("Grove"), nullptr},
        {"{" + proto + R"(, "instances": [{"prototype": 1, "position": [0.5, 0.5]}]})",
         "field trees.instances[0].prototype: an index of trees.prototypes, 0 to 0"},
        {"{" + proto + R"(, "instances": [{"prototype": 0, "position": [0.5, 1.5]}]})",
         "field trees.instances[0].position: two numbers from 0 to 1 (of the width and the length)"},
        {"{" + proto + R"(, "instances": [{"prototype": 0, "position": [0.5]}]})",
         "field trees.instances[0].position: two numbers from 0 to 1 (of the width and the length)"},
        {"{" + proto + R"(, "instances": [{"prototype": 0, "position": [0.5, 0.5], "widthScale": 0}]})",
         "field trees.instances[0].widthScale: a scale from 0.01 to 100"},
        {"{" + proto + R"(, "instances": [{"prototype": 0, "position": [0.5, 0.5], "rotation": 1}]})",
         "field trees.instances[0].rotation: not a field of a tree"},
        {"{" + proto + R"(, "instances": [{"position": [0.5, 0.5]}]})", "field trees.instances[0]: an object with \"prototype\" and \"position\""},
        {"{" + proto + R"(, "instances": [{"prototype": 0, "position": [0.25, 0.75], "heightScale": 2, "color": [1, 0.5, 0]}]})", nullptr},
    };
    for (const Case& c : table)
    {
        SerializedFileBuilder file("terraintrees.assets");
        std::string error;
        LogCapture quiet;
        int64_t local = 1;
        TerrainData* data = BuildTerrainDataFromDescription(file, local, "Trees", head + c.trees + "}", nullptr, error, findPrefab);
        if (c.error)
        {
            EXPECT_EQ(data, nullptr) << c.trees;
            EXPECT_EQ(error, c.error) << c.trees;
        }
        else if (c.trees == withPrefab("Grove"))
        {
            ASSERT_NE(data, nullptr) << error;
            // The prototype must refer to the object the lookup returned, here the LOD group
            // itself and not one of its renderers.
            EXPECT_EQ(data->GetTreeDatabase().GetPrototypes().at(0).prefab.GetInstanceID(), prefabs.at("Grove"));
        }
        else
        {
            ASSERT_NE(data, nullptr) << c.trees << ": " << error;
            const TreeDatabase& trees = data->GetTreeDatabase();
            ASSERT_EQ(trees.GetPrototypes().size(), 1u);
            EXPECT_EQ(trees.GetPrototypes()[0].prefab.GetInstanceID(), prefabs.at("Tree"));
            ASSERT_EQ(trees.GetInstances().size(), 1u);
            const TreeInstance& t = trees.GetInstances()[0];
            // The description's two position numbers are x and z. They stay fractions of the
            // terrain's width and length; the size of 16 is not multiplied in.
            EXPECT_FLOAT_EQ(t.position.x, 0.25f);
            EXPECT_FLOAT_EQ(t.position.z, 0.75f);
            // On the flat ground at half the full height.
            EXPECT_NEAR(t.position.y, 0.5f, 1e-4f);
            // Not given in the description, so the width scale is 1; the height scale of 2 does
            // not carry over to it.
            EXPECT_EQ(t.widthScale, 1.0f);
            EXPECT_EQ(t.heightScale, 2.0f);
            // The 0.5 in the colour rounds up to 128, and the alpha left out is 255.
            EXPECT_TRUE(t.color == ColorRGBA32(255, 128, 0, 255));
        }
        file.DestroyObjects();
    }
    // Backwards, so that LOD groups go before the renderers they list, and the shared material and
    // mesh go last.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectChecked(*it, true);
}

// The sample terrain as the read fuzz target's seed: whole, cut at every 97th length and with
// every 64th word made huge, through both readers. Asked by CI, it also writes the seed.
TEST(TerrainAssets, TheSampleTerrainSeedsTheReadFuzzTarget)
{
    // The same setup as in the other tests, as this one may also be run by itself.
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    // The sample is read from the source tree, so a change to it that the builder refuses fails
    // here as well.
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/Terrains/Hills.terrain.json");
    ASSERT_TRUE(in.good());
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every prototype a mesh tree the builder accepts.
    const char* components[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject* tree = CreateGameObjectWithComponents("SeedTree", components);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Material* material = CreateObjectFromCode<Material>();
    // One mesh and one material are the least a prefab without an LOD group needs to be accepted
    // as a tree.
    tree->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    tree->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
    tree->QueryComponent<MeshRenderer>()->SetMaterial(0, material->GetInstanceID());
    // Answers any path with the same object, so the sample can name whatever prefabs it likes
    // without their being loaded. The tree has to stay alive until the build is done.
    const AssetLookup anyPrefab = [tree](const std::string&, InstanceID& id) {
        id = tree->GetInstanceID();
        return true;
    };
    SerializedFileBuilder file("terrainseed.assets");
    std::string error;
    int64_t local = 1;
    TerrainData* data = BuildTerrainDataFromDescription(file, local, "Hills", json, nullptr, error, anyPrefab);
    ASSERT_NE(data, nullptr) << error;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // From here on only the bytes count. They are a copy, so the terrain data and the objects it
    // refers to can be destroyed before the fuzzing starts.
    WriteObjectToVector(*data, bytes);
    file.DestroyObjects();
    // The tree goes before the material and mesh it uses. The list's type is spelled out because
    // the three pointers have different types and nothing could be deduced from them.
    for (Object* o : std::initializer_list<Object*>{tree, material, mesh})
        DestroyObjectChecked(o, true);
    // 65 x 65 heights of two bytes are 8450 bytes; more than that shows that the height map is in
    // the seed and not just a header.
    ASSERT_GT(bytes.size(), 65u * 65u * 2u);
    // One byte 'R' stands in front of the serialised data, which the copy puts from index 1
    // onwards. The offsets in the loops below start at 1 for that reason.
    std::vector<uint8_t> seed(1 + bytes.size(), 'R');
    std::copy(bytes.begin(), bytes.end(), seed.begin() + 1);
    // Writes the seed only when the variable names a file, so an ordinary run leaves nothing on
    // disk.
    if (const char* out = std::getenv("ORVAN_TERRAIN_SEED_OUT"))
    {
        // Binary mode keeps the bytes from being changed as line ends. The stream is a temporary
        // and closes at the end of the statement, so the check after it opens a finished file.
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        ASSERT_TRUE(std::ifstream(out).good()) << out;
    }
    // Damaged input may log a good deal, and it is kept out of the test's output. No result is
    // compared from here on: what is asked is that each run returns.
    LogCapture quiet;
    RunTerrainDataFuzzInput(seed.data(), seed.size());
    std::vector<uint8_t> input;
    // Starts with the first byte alone. A step of 97 is no multiple of 4, so the cuts at 1, 98,
    // 195 and 292 fall at all four places within a word. The full length was run just before.
    for (size_t cut = 1; cut < seed.size(); cut += 97)
        RunTerrainDataFuzzInput(seed.data(), cut);
    // Steps through the data 64 words of 4 bytes at a time, from its first byte after the 'R'. The
    // condition keeps the four bytes written below inside the buffer.
    for (size_t at = 1; at + 4 <= seed.size(); at += 64 * 4)
    {
        // Copied afresh each time, so that one word alone is damaged and the earlier ones are
        // whole again.
        input = seed;
        // Four bytes of 0xff read as 4294967295 without a sign and as -1 with one, so a count that
        // is hit becomes either huge or negative.
        std::memset(&input[at], 0xff, 4);
        RunTerrainDataFuzzInput(input.data(), input.size());
    }
}

// A terrain's surface materials: one per four layers with their queues in layer order, the
// layers' properties set only where the shader has them, the shader choice with its fallback
// and error, the template's dependencies, and the renderer's near and far submissions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Materials look their values up by integer id, so the tests turn each property name into its id
// through here.
int32_t SplatProp(const std::string& n) { return FastPropertyName::GetOrCreate(n.c_str()); }

// Property lines for a shader with four layer slots. The defaults in the standard block are
// deliberately not zero (specular 1, metallic and smoothness 0.5), so a slot that reads 0 must
// have been written and not merely left alone.
std::string SplatLayerProperties(bool standard)
{
    std::string s = "_Control (\"C\", 2D) = \"red\" {} _MainTex (\"B\", 2D) = \"white\" {} ";
    for (int j = 0; j < 4; ++j)
    {
        const std::string n = std::to_string(j);
        s += "_Splat" + n + " (\"S\", 2D) = \"white\" {} ";
        if (standard)
            s += "_Normal" + n + " (\"N\", 2D) = \"bump\" {} _Specular" + n + " (\"P\", Color) = (1,1,1,1) _Metallic" + n +
                 " (\"M\", Float) = 0.5 _Smoothness" + n + " (\"O\", Float) = 0.5 ";
    }
    return s;
}

// The shaders, textures and terrain one test works on. A SplatMaterials must be declared after
// this in the test, so that it is destroyed first, while the data and shaders it refers to still
// exist.
struct SplatMaterialsWorld
{
    // Declared first, so it is built before the constructor creates any object and destroyed after
    // the destructor's body has released them.
    ShaderTestDevice device;
    TerrainData* data = nullptr;
    std::vector<Object*> made;
    const char* const* standardSet = Terrain::ShaderSetOf(0);

    // The classes are registered before the terrain data is created, since that creation goes
    // through them. The two sides of the terrain differ in length so that a mix-up of x and z
    // shows in the tiling.
    SplatMaterialsWorld()
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        AddGraphicsModuleClasses();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        data->GetHeightmap().SetResolution(0, Vector3f(2, 1, 4));   // 32 x 64 world units
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
    }
    ~SplatMaterialsWorld()
    {
        data->GetSplatDatabase().Cleanup();
        // These alpha maps come from CreateMissingAlphamaps and are not in the made list, so they
        // are destroyed through the database's own list. A texture from MakeTexture must not be
        // put there as well, or it would be destroyed twice.
        for (Texture2D* t : data->GetSplatDatabase().GetAlphaTextures())
            if (t)
                DestroyObject(t);
        DestroyObject(data);
        // Newest first: a material is added after the shader it was created from and so goes
        // before it.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObject(*it);
    }
    // Builds the smallest shader source the tests need: one SubShader with a queue tag and an
    // empty vertex and fragment program. The extra text lands after the SubShader, still inside
    // the Shader block, which is where Dependency lines belong.
    Shader* MakeShader(const std::string& name, const std::string& properties, const std::string& queue, const std::string& extra = "")
    {
        Shader* s = CreateObjectFromCode<Shader>();
        s->SetScript(core::string(("Shader \"" + name + "\" { Properties { " + properties + "} SubShader { Tags { \"Queue\"=\"" + queue +
                                   "\" } Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } " + extra + "}")
                                      .c_str()));
        made.push_back(s);
        return s;
    }
    // The standard kind's three shaders (and "Diffuse"), each leaving one out when asked.
    void MakeStandardShaders(bool withFirstPass = true)
    {
        // Left out, the first name of the set finds no shader, which is how a test provokes the
        // fallback.
        if (withFirstPass)
            MakeShader(standardSet[0], SplatLayerProperties(true), "Geometry-100");
        MakeShader(standardSet[1], SplatLayerProperties(true), "Geometry-99");
        MakeShader("Diffuse", "_MainTex (\"B\", 2D) = \"white\" {} _Color (\"C\", Color) = (1,1,1,1) ", "Geometry");
    }
    // The texels are not filled in: the tests compare which texture is bound and depend on the
    // format, with or without alpha, not on colours.
    Texture2D* MakeTexture(int format)
    {
        Texture2D* t = CreateObjectFromCode<Texture2D>();
        EXPECT_TRUE(t->InitTexture(4, 4, format, 0, 1, -1));
        made.push_back(t);
        return t;
    }
    // The returned reference points into the prototype vector, so it holds only until the next
    // AddLayer, which may move the elements. Finish setting up one layer before adding another.
    SplatPrototype& AddLayer(Texture2D* texture)
    {
        SplatPrototype p;
        p.texture = PPtr<Texture2D>(texture);
        p.tileSize = Vector2f(8, 16);
        p.tileOffset = Vector2f(2, 4);
        data->GetSplatDatabase().GetSplatPrototypes().push_back(p);
        return data->GetSplatDatabase().GetSplatPrototypes().back();
    }
    // Takes the list as it stands now. Call it again after an update that may change the number of
    // materials.
    std::vector<Material*> Materials(const SplatMaterials& m) const
    {
        std::vector<Material*> out;
        m.GetSplatMaterials(out);
        return out;
    }
};
} // namespace

TEST(SplatMaterials, SixLayersMakeTwoMaterialsInQueueOrderWithTheSecondsEmptySlotsCleared)
{
    SplatMaterialsWorld w;
    w.MakeStandardShaders();
    for (int k = 0; k < 6; ++k)
    {
        SplatPrototype& p = w.AddLayer(w.MakeTexture(kTexFormatRGB24));
        // The values grow with the layer so that a wrong index is noticed: layer 5 gets specular
        // red 0.1 x 5 = 0.5 and metallic 0.05 x 5 = 0.25, while layer 1, in the same slot of the
        // first material, gets 0.1 and 0.05.
        p.specularMetallic = Vector4f(0.1f * k, 0.2f, 0.3f, 0.05f * k);
        p.smoothness = 0.25f;
    }
    // Has to come before the materials are made, because their number follows the alpha maps: six
    // layers at four to a map give two.
    w.data->GetSplatDatabase().CreateMissingAlphamaps();
    ASSERT_EQ(w.data->GetSplatDatabase().GetAlphaTextures().size(), 2u);
    SplatMaterials m(PPtr<TerrainData>(w.data), PPtr<Material>(), w.standardSet, ColorRGBA32(127, 127, 127, 255), 0.078125f);
    const std::vector<Material*> materials = w.Materials(m);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_STREQ(materials[0]->GetShader()->GetName(), "Nature/Terrain/Standard");
    EXPECT_STREQ(materials[1]->GetShader()->GetName(), "Hidden/TerrainEngine/Splatmap/Standard-AddPass");
    // Geometry is queue 2000, so the tags say 1900 and 1901. The second material is expected one
    // later than its tag, at 1902, and so draws after the first.
    EXPECT_EQ(materials[0]->GetActualRenderQueue(), 1900);
    EXPECT_EQ(materials[1]->GetActualRenderQueue(), 1902);
    EXPECT_EQ(materials[0]->GetHideFlags(), 61u);
    EXPECT_EQ(materials[1]->GetTexture(SplatProp("_Control")), w.data->GetSplatDatabase().GetAlphaTexture(1));
    EXPECT_EQ(materials[0]->GetTexture(SplatProp("_MainTex")), w.data->GetSplatDatabase().GetBaseMap());
    // Layer 5 is the second material's slot 1; slots 2 and 3 have no layer.
    const SplatPrototype& five = w.data->GetSplatDatabase().GetSplatPrototypes()[5];
    EXPECT_EQ(materials[1]->GetTexture(SplatProp("_Splat1")), static_cast<Texture2D*>(five.texture));
    EXPECT_FLOAT_EQ(materials[1]->GetFloat(SplatProp("_Metallic1")), 0.25f);
    EXPECT_FLOAT_EQ(materials[1]->GetColor(SplatProp("_Specular1")).r, 0.5f);
    EXPECT_FLOAT_EQ(materials[1]->GetFloat(SplatProp("_Smoothness1")), 0.25f);   // no alpha in the texture
    for (const char* slot : {"2", "3"})
    {
        EXPECT_EQ(materials[1]->GetTexture(SplatProp(std::string("_Splat") + slot)), nullptr) << slot;
        const ColorRGBAf c = materials[1]->GetColor(SplatProp(std::string("_Specular") + slot));
        EXPECT_EQ(c.r + c.g + c.b + c.a, 0.0f) << slot;
        EXPECT_EQ(materials[1]->GetFloat(SplatProp(std::string("_Metallic") + slot)), 0.0f) << slot;
    }
    // Tiles across the terrain (32 x 64) and the offset in tiles.
    Vector2f scale, offset;
    // Checked first because at() throws when the key is absent.
    ASSERT_TRUE(materials[0]->GetSavedProperties().texEnvs.count(SplatProp("_Splat0")));
    scale = materials[0]->GetSavedProperties().texEnvs.at(SplatProp("_Splat0")).scale;
    offset = materials[0]->GetSavedProperties().texEnvs.at(SplatProp("_Splat0")).offset;
    // Tiles of 8 x 16 on 32 x 64 units give 32 / 8 = 4 and 64 / 16 = 4; swapped axes would give 8
    // and 2. The offset of 2 and 4 units is a quarter of a tile each way, 0.25.
    EXPECT_FLOAT_EQ(scale.x, 4.0f);
    EXPECT_FLOAT_EQ(scale.y, 4.0f);
    EXPECT_FLOAT_EQ(offset.x, 4.0f * 2 / 32);
    EXPECT_FLOAT_EQ(offset.y, 4.0f * 4 / 64);

    // Fewer layers later: the second material goes.
    w.data->GetSplatDatabase().GetAlphaTextures().resize(1);
    // All six layers are still in place, so the drop to one material comes from the shortened
    // alpha map list alone. The old materials[1] must not be used past this call.
    m.UpdateMaterials();
    EXPECT_EQ(w.Materials(m).size(), 1u);
}

// Smoothness and the normal-map keyword, case by case: a texture with alpha carries smoothness 1.
TEST(SplatMaterials, SmoothnessFollowsTheTexturesAlphaAndANormalMapSwitchesItsOwnMaterialsKeyword)
{
    SplatMaterialsWorld w;
    w.MakeStandardShaders();
    struct Case
    {
        int format;
        float smoothness;
        float want;
    };
    // Both formats with alpha give 1 whatever the layer says, even for a stored 0. Without alpha
    // the layer's number passes through, and 0 stays a real 0 instead of being taken as unset.
    const Case cases[] = {{kTexFormatRGBA32, 0.3f, 1.0f}, {kTexFormatRGB24, 0.3f, 0.3f}, {kTexFormatARGB32, 0.0f, 1.0f}, {kTexFormatRGB24, 0.0f, 0.0f}};
    for (const Case& c : cases)
        w.AddLayer(w.MakeTexture(c.format)).smoothness = c.smoothness;
    // The four cases fill the first material, so this fifth layer is slot 0 of the second. No
    // layer is added afterwards, which keeps the reference valid.
    SplatPrototype& withNormal = w.AddLayer(w.MakeTexture(kTexFormatRGB24));
    withNormal.normalMap = PPtr<Texture2D>(w.MakeTexture(kTexFormatRGBA32));
    w.data->GetSplatDatabase().CreateMissingAlphamaps();
    SplatMaterials m(PPtr<TerrainData>(w.data), PPtr<Material>(), w.standardSet, ColorRGBA32(127, 127, 127, 255), 0.078125f);
    const std::vector<Material*> materials = w.Materials(m);
    ASSERT_EQ(materials.size(), 2u);
    for (int j = 0; j < 4; ++j)
        EXPECT_FLOAT_EQ(materials[0]->GetFloat(SplatProp("_Smoothness" + std::to_string(j))), cases[j].want) << j;
    auto has = [](Material* mat) {
        const std::vector<std::string> k = mat->GetShaderKeywords();
        return std::find(k.begin(), k.end(), "_TERRAIN_NORMAL_MAP") != k.end();
    };
    EXPECT_FALSE(has(materials[0]));
    EXPECT_TRUE(has(materials[1]));
    EXPECT_EQ(materials[1]->GetTexture(SplatProp("_Normal0")), static_cast<Texture2D*>(withNormal.normalMap));
    // The normal map gone: the keyword goes with it.
    w.data->GetSplatDatabase().GetSplatPrototypes()[4].normalMap = PPtr<Texture2D>();
    m.UpdateMaterials();
    // The pointer from before the update is read again: with the number of alpha maps unchanged,
    // the test counts on the same material being updated in place.
    EXPECT_FALSE(has(materials[1]));
}

TEST(SplatMaterials, NoAlphaMapsStillMakeOneMaterialAndNoDataDropsTheBaseMapMaterial)
{
    SplatMaterialsWorld w;
    w.MakeStandardShaders();
    SplatMaterials m(PPtr<TerrainData>(w.data), PPtr<Material>(), w.standardSet, ColorRGBA32(127, 127, 127, 255), 0.078125f);
    std::vector<Material*> materials = w.Materials(m);
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0]->GetTexture(SplatProp("_Control")), nullptr);
    ASSERT_TRUE(m.GetBaseMapMaterial());
    // Diffuse is the ordinary base-map choice of this set, not a fallback: all the standard
    // shaders exist here.
    EXPECT_STREQ(m.GetBaseMapMaterial()->GetShader()->GetName(), "Diffuse");
    EXPECT_EQ(m.GetBaseMapMaterial()->GetTexture(SplatProp("_MainTex")), w.data->GetSplatDatabase().GetBaseMap());
    // Takes effect at once, with no UpdateMaterials call. The single splat material stays but
    // loses its base map texture.
    m.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(m.GetBaseMapMaterial(), nullptr);
    ASSERT_EQ(w.Materials(m).size(), 1u);
    EXPECT_EQ(w.Materials(m)[0]->GetTexture(SplatProp("_MainTex")), nullptr);
}

// The shader choice: a missing name falls back to "Diffuse" with one error per choice; a
// template's shader brings its own add-pass and base-map shaders by its dependencies.
TEST(SplatMaterials, AMissingShaderFallsBackToDiffuseWithOneErrorAndATemplatesDependenciesAreUsed)
{
    SplatMaterialsWorld w;
    w.MakeStandardShaders(false);
    {
        // Capture starts before the constructor runs, since that is where the shaders are first
        // chosen and the error is logged.
        LogCapture log;
        SplatMaterials m(PPtr<TerrainData>(w.data), PPtr<Material>(), w.standardSet, ColorRGBA32(127, 127, 127, 255), 0.078125f);
        EXPECT_STREQ(m.GetFirstPassShader()->GetName(), "Diffuse");
        EXPECT_STREQ(m.GetAddPassShader()->GetName(), "Hidden/TerrainEngine/Splatmap/Standard-AddPass");
        EXPECT_STREQ(m.GetBaseMapShader()->GetName(), "Diffuse");
        EXPECT_TRUE(log.ExpectMessages({"Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings."}));
        log.Clear();
        // Choosing again reports again: the error is not held back after its first appearance.
        m.LoadShaders();
        EXPECT_EQ(log.Count(), 1u);
    }
    Shader* add = w.MakeShader("Custom/Add", SplatLayerProperties(false), "Geometry-99");
    Shader* base = w.MakeShader("Custom/Base", "_MainTex (\"B\", 2D) = \"white\" {} _MetallicTex (\"M\", 2D) = \"black\" {} ", "Geometry");
    // The Dependency values must match the names of the two shaders above exactly, as that is how
    // they are found.
    Shader* first = w.MakeShader("Custom/First", SplatLayerProperties(true), "Geometry-100",
                                 "Dependency \"AddPassShader\" = \"Custom/Add\" Dependency \"BaseMapShader\" = \"Custom/Base\" ");
    Material* templ = Material::CreateMaterial(first, 0);
    w.made.push_back(templ);
    LogCapture log;
    // The template's shader decides all three choices here, ahead of the set passed beside it, and
    // nothing is reported missing.
    SplatMaterials m(PPtr<TerrainData>(w.data), PPtr<Material>(templ), Terrain::ShaderSetOf(3), ColorRGBA32(127, 127, 127, 255), 0.078125f);
    EXPECT_EQ(m.GetFirstPassShader(), first);
    EXPECT_EQ(m.GetAddPassShader(), add);
    EXPECT_EQ(m.GetBaseMapShader(), base);
    EXPECT_EQ(log.Count(), 0u);
    // The first-pass material has metallic values, so the base map's companion is the metallic map.
    ASSERT_TRUE(m.GetBaseMapMaterial());
    EXPECT_EQ(m.GetBaseMapMaterial()->GetTexture(SplatProp("_MetallicTex")), w.data->GetSplatDatabase().GetMetallicSpecularMap());
    // A template value copied in on a change only, the queue kept.
    Material* material = w.Materials(m).at(0);
    // Both values differ from what the material should end up with, so the checks below can tell
    // what was copied, kept or reset.
    templ->SetFloat(SplatProp("_Metallic0"), 0.75f);
    templ->SetCustomRenderQueue(3000);
    w.data->GetSplatDatabase().GetSplatPrototypes().clear();
    m.UpdateMaterials();
    EXPECT_EQ(material->GetActualRenderQueue(), 1900);
    // Had the slots been reset before the template was copied in, 0.75 would remain here.
    EXPECT_EQ(material->GetFloat(SplatProp("_Metallic0")), 0.0f);   // no layer 0: reset after the copy
    // The reset of an empty slot leaves smoothness alone, so the template's value, the shader's
    // default 0.5, stays.
    EXPECT_EQ(material->GetFloat(SplatProp("_Smoothness0")), templ->GetFloat(SplatProp("_Smoothness0")));
}

// The patches inside the splat-map distance draw once per splat material, in order; those
// beyond it once with the base-map material, none or not.
TEST(SplatMaterials, NearPatchesDrawOncePerSplatMaterialAndFarOnesOnceWithTheBaseMap)
{
    SplatMaterialsWorld w;
    w.data->GetHeightmap().SetResolution(2, Vector3f(1, 10, 1));   // 65 samples, 16 finest patches
    Shader* shader = w.MakeShader("Test/Patch", "_MainTex (\"B\", 2D) = \"white\" {} ", "Geometry");
    Material* a = Material::CreateMaterial(shader, 0);
    Material* b = Material::CreateMaterial(shader, 0);
    Material* base = Material::CreateMaterial(shader, 0);
    w.made.insert(w.made.end(), {a, b, base});
    struct Case
    {
        float splatDistance;
        std::vector<Material*> splats;
        Material* baseMap;
        std::vector<InstanceID> want;   // per rendered patch
    };
    // With the largest float as the splat distance every patch counts as near; with 0 every patch
    // counts as far.
    const float far = std::numeric_limits<float>::max();
    // The second row shows that near patches without splat materials submit nothing and do not
    // borrow the base map's. The last shows that far patches without a base-map material are still
    // submitted, with material id 0.
    const Case cases[] = {
        {far, {a, b}, base, {a->GetInstanceID(), b->GetInstanceID()}},
        {far, {}, base, {}},
        {0.0f, {a, b}, base, {base->GetInstanceID()}},
        {0.0f, {a, b}, nullptr, {0}},
    };
    for (const Case& c : cases)
    {
        TerrainRenderer r(w.data, Vector3f(0, 0, 0));
        r.CullForCamera(Vector3f(32, 200, -400), 0.3f, 60.0f, 1136.0f, 0, 5.0f, c.splatDistance);
        r.EnforceNeighborLevels();
        IntermediateRenderers& list = GetGlobalIntermediateRenderers();
        // The list is global, so leftovers would spoil the count. It is emptied again after the
        // checks for whatever runs next.
        list.Clear(0);
        r.Render(nullptr, 0, true, 0, nullptr, c.splats, c.baseMap);
        const int patches = r.GetRenderedCount();
        // Without a visible patch, the row that wants no submissions would pass without testing
        // anything.
        ASSERT_GT(patches, 0);
        ASSERT_EQ(list.Size(), static_cast<size_t>(patches) * c.want.size()) << c.splatDistance;
        // Nodes are grouped by patch: two materials on three patches give a, b, a, b, a, b, hence
        // the modulo. For the row with nothing wanted the list is empty, so the loop never divides
        // by zero.
        for (size_t i = 0; i < list.Size(); ++i)
            EXPECT_EQ(list.GetNodes()[i].renderer->GetMaterialID(0), c.want[i % c.want.size()]) << i;
        list.Clear(0);
    }
}

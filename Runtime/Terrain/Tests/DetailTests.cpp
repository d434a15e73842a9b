// Detail objects: the counts each cell yields by density and dither, the seeded placement that
// makes a patch the same whenever it is made, the vertex cut with its warning, the invalid
// layers' removal, and the per-camera renderer's patch window, records and wind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct DetailWorld
{
    ShaderTestDevice device;
    TerrainData* data = nullptr;
    std::vector<Object*> made;

    // 4 x 4 patches of S x S cells over a 64 x 64 terrain.
    explicit DetailWorld(int samples = 8, int patches = 4)
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        AddGraphicsModuleClasses();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        data->GetHeightmap().SetResolution(2, Vector3f(1, 10, 1));   // 65 samples
        std::vector<int16_t> raw(65 * 65);
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = static_cast<int16_t>(8000 + (i * 37) % 9000);
        data->GetHeightmap().SetRawHeights(raw.data(), raw.size());
        DetailDatabase& d = data->GetDetailDatabase();
        d.SetPatchLayout(patches, samples);
        d.GetPatches().resize(static_cast<size_t>(patches * patches));
    }
    ~DetailWorld()
    {
        data->GetDetailDatabase().Cleanup();
        DestroyObject(data);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObject(*it);
    }
    DetailDatabase& Details() { return data->GetDetailDatabase(); }
    Shader* MakeShader(const std::string& name)
    {
        Shader* s = CreateObjectFromCode<Shader>();
        s->SetScript(core::string(("Shader \"" + name + "\" { Properties { _MainTex (\"B\", 2D) = \"white\" {} _Cutoff (\"C\", Float) = 0.5 } " +
                                   "SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }")
                                      .c_str()));
        made.push_back(s);
        return s;
    }
    void MakeDetailShaders()
    {
        for (const char* name : DetailRenderer::kShaderNames)
            MakeShader(name);
    }
    // A texture prototype of the mode.
    int AddTexturePrototype(int mode)
    {
        Texture2D* t = CreateObjectFromCode<Texture2D>();
        EXPECT_TRUE(t->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1));
        made.push_back(t);
        DetailPrototype p;
        p.prototypeTexture = PPtr<Texture2D>(t);
        p.renderMode = mode;
        p.minWidth = 1;
        p.maxWidth = 2;
        p.minHeight = 1;
        p.maxHeight = 3;
        Details().GetPrototypes().push_back(p);
        Details().MarkPrototypesDirty();   // as a change of the prototypes does
        return static_cast<int>(Details().GetPrototypes().size()) - 1;
    }
    // Every cell of the patch holds `count` objects of the layer.
    void Fill(int x, int z, int layer, int count)
    {
        DetailPatch& patch = Details().GetPatches()[static_cast<size_t>(x + z * Details().GetPatchCount())];
        const int S = Details().GetPatchSamples();
        patch.layerIndices.push_back(static_cast<uint8_t>(layer));
        patch.numberOfObjects.insert(patch.numberOfObjects.end(), static_cast<size_t>(S * S), static_cast<uint8_t>(count));
    }
    std::vector<Vector3f> Vertices(Mesh* mesh)
    {
        std::vector<Vector3f> v(mesh->GetVertexCount());
        if (!v.empty())
            mesh->GetVerticesAsFloat3(v.data());
        return v;
    }
};

const Vector3f kDetailTerrainSize(64, 10, 64);
} // namespace

// A count of 1 at density 1 is one object in every cell; at 0.5 in the cells whose dither
// threshold is 33 or more (half of each 8 x 8 block); at 0 in none.
TEST(DetailDatabaseTest, CellCountsFollowTheDensityThroughTheDither)
{
    DetailWorld w;
    w.Fill(1, 2, w.AddTexturePrototype(2), 1);
    w.Details().RefreshPrototypes();
    struct Case
    {
        float density;
        uint32_t objects;
    };
    for (const Case& c : {Case{1.0f, 64}, Case{0.5f, 32}, Case{0.25f, 16}})
    {
        Mesh* mesh = w.Details().BuildPatchMesh(1, 2, kDetailTerrainSize, 2, c.density);
        ASSERT_TRUE(mesh) << c.density;
        EXPECT_EQ(mesh->GetVertexCount(), 4 * c.objects) << c.density;
        std::vector<uint32_t> indices;
        mesh->GetTriangles(indices, 0);
        EXPECT_EQ(indices.size(), 6u * c.objects) << c.density;
        EXPECT_EQ(mesh->GetHideFlags(), 61u);
        DestroyObject(mesh);
    }
    EXPECT_EQ(w.Details().BuildPatchMesh(1, 2, kDetailTerrainSize, 2, 0.0f), nullptr);
    // Nothing of another mode, an empty patch, a patch off the grid: no mesh at all.
    EXPECT_EQ(w.Details().BuildPatchMesh(1, 2, kDetailTerrainSize, 0, 1.0f), nullptr);
    EXPECT_EQ(w.Details().BuildPatchMesh(0, 0, kDetailTerrainSize, 2, 1.0f), nullptr);
    EXPECT_EQ(w.Details().BuildPatchMesh(4, 0, kDetailTerrainSize, 2, 1.0f), nullptr);
    EXPECT_TRUE(w.Details().IsPatchEmpty(0, 0));
    EXPECT_FALSE(w.Details().IsPatchEmpty(1, 2));
}

TEST(DetailDatabaseTest, APatchIsTheSameWhateverWasMadeBeforeAndItsObjectsStayInTheirCells)
{
    DetailWorld w;
    const int layer = w.AddTexturePrototype(2);
    w.Fill(0, 0, layer, 3);
    w.Fill(3, 1, layer, 2);
    w.Details().RefreshPrototypes();
    Mesh* first = w.Details().BuildPatchMesh(3, 1, kDetailTerrainSize, 2, 1.0f);
    Mesh* other = w.Details().BuildPatchMesh(0, 0, kDetailTerrainSize, 2, 1.0f);
    Mesh* again = w.Details().BuildPatchMesh(3, 1, kDetailTerrainSize, 2, 1.0f);
    ASSERT_TRUE(first && other && again);
    const std::vector<Vector3f> a = w.Vertices(first), b = w.Vertices(again);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3f)), 0);
    // Patch (3, 1) spans x 48..64 and z 16..32; the quads (up to 2 wide) stand on points inside it.
    for (const Vector3f& v : a)
    {
        EXPECT_GE(v.x, 48.0f - 1.01f);
        EXPECT_LE(v.x, 64.0f + 1.01f);
        EXPECT_GE(v.z, 16.0f - 1.01f);
        EXPECT_LE(v.z, 32.0f + 1.01f);
    }
    for (Mesh* m : {first, other, again})
        DestroyObject(m);
}

// Billboards: four vertices per object at one point, the corner offsets in the tangents, and
// bounds raised by half the tallest.
TEST(DetailDatabaseTest, BillboardsShareTheirPointCarryTheirCornersAndRaiseTheBounds)
{
    DetailWorld w;
    w.Fill(2, 2, w.AddTexturePrototype(0), 1);
    w.Details().RefreshPrototypes();
    Mesh* mesh = w.Details().BuildPatchMesh(2, 2, kDetailTerrainSize, 0, 1.0f);
    ASSERT_TRUE(mesh);
    const std::vector<Vector3f> v = w.Vertices(mesh);
    ASSERT_EQ(v.size(), 4u * 64);
    float top = -1e9f, bottom = 1e9f;
    for (size_t i = 0; i < v.size(); i += 4)
    {
        for (int j = 1; j < 4; ++j)
            EXPECT_EQ(std::memcmp(&v[i], &v[i + j], sizeof(Vector3f)), 0);
        top = std::max(top, v[i].y);
        bottom = std::min(bottom, v[i].y);
    }
    const AABB& box = mesh->GetLocalAABB();
    EXPECT_GT(box.m_Center.y + box.m_Extent.y, top + 0.9f);   // at least the smallest height above the highest point
    EXPECT_LE(box.m_Center.y + box.m_Extent.y, top + 3.0f + 1e-3f);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelTangent));
    DestroyObject(mesh);
}

TEST(DetailDatabaseTest, APatchPastTheVertexLimitIsCutWithTheWarningAndLaterLayersGetNothing)
{
    DetailWorld w(64, 1);
    const int a = w.AddTexturePrototype(2), b = w.AddTexturePrototype(2);
    w.Fill(0, 0, a, 16);   // 65536 objects, 262144 vertices
    w.Fill(0, 0, b, 1);
    w.Details().RefreshPrototypes();
    LogCapture log;
    Mesh* mesh = w.Details().BuildPatchMesh(0, 0, kDetailTerrainSize, 2, 1.0f);
    ASSERT_TRUE(mesh);
    EXPECT_LE(mesh->GetVertexCount(), 65000u);
    EXPECT_GT(mesh->GetVertexCount(), 64000u);
    EXPECT_TRUE(log.ExpectMessages({"The combined number of detail object vertices in one single patch is exceeding the limit (65k). Try decreasing "
                                    "detail density or detail resolution per patch.",
                                    "The combined number of detail object vertices in one single patch is exceeding the limit (65k). Try decreasing "
                                    "detail density or detail resolution per patch."}));
    DestroyObject(mesh);
}

TEST(DetailDatabaseTest, LayersNamingNoPrototypeAreRemovedWithOneErrorEach)
{
    DetailWorld w;
    for (int i = 0; i < 5; ++i)
        w.AddTexturePrototype(2);
    w.Fill(0, 0, 7, 1);
    w.Fill(0, 0, 2, 3);
    w.Fill(1, 0, 7, 2);
    w.Fill(1, 0, 9, 2);
    LogCapture log;
    w.Details().RemoveInvalidLayers();
    EXPECT_TRUE(log.ExpectMessages({"Detail removed: invalid detail layer 7", "Detail removed: invalid detail layer 9"}));
    const DetailPatch& zero = w.Details().GetPatches()[0];
    ASSERT_EQ(zero.layerIndices, std::vector<uint8_t>{2});
    EXPECT_EQ(zero.numberOfObjects, std::vector<uint8_t>(64, 3));
    EXPECT_TRUE(w.Details().GetPatches()[1].layerIndices.empty());
    EXPECT_TRUE(w.Details().GetPatches()[1].numberOfObjects.empty());
}

// The renderer: the window of patches around the camera, records dropped when they leave it
// and rebuilt the same, separate renderers per camera, a clamped density.
TEST(DetailRendererTest, ThePatchWindowFollowsTheCameraAndLeftPatchesAreRebuiltTheSame)
{
    DetailWorld w;
    w.MakeDetailShaders();
    const int layer = w.AddTexturePrototype(2);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            w.Fill(x, z, layer, 1);
    Matrix4x4f everything;
    everything.SetScale(Vector3f(1e-6f, 1e-6f, 1e-6f));   // every box inside the frustum
    DetailRenderer r(PPtr<TerrainData>(w.data), Vector3f(0, 0, 0));
    // At the corner with a distance of one patch (16): x and z from 0 to 2.
    r.Render(nullptr, Vector3f(0, 5, 0), everything, Vector3f(0, 1, 0), Vector3f(1, 0, 0), 0, 16.0f, 1.0f);
    GetGlobalIntermediateRenderers().Clear(0);
    std::vector<int> keys;
    for (const auto& entry : r.GetPatchRenders(2))
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
    EXPECT_EQ(r.GetPatchRenders(1).size(), 9u);   // fetched and empty
    EXPECT_TRUE(r.GetPatchRenders(1).at(0).empty);
    ASSERT_TRUE(r.GetPatchRenders(2).at(0).visible);
    Mesh* before = r.GetPatchRenders(2).at(0).mesh;
    const std::vector<Vector3f> kept = w.Vertices(before);
    // Over at the far corner, patch (0, 0) leaves the window; back again it is made anew, the same.
    r.Render(nullptr, Vector3f(64, 5, 64), everything, Vector3f(0, 1, 0), Vector3f(1, 0, 0), 0, 16.0f, 1.0f);
    GetGlobalIntermediateRenderers().Clear(0);
    EXPECT_EQ(r.GetPatchRenders(2).count(0), 0u);
    EXPECT_EQ(r.GetPatchRenders(2).count(15), 1u);
    r.Render(nullptr, Vector3f(0, 5, 0), everything, Vector3f(0, 1, 0), Vector3f(1, 0, 0), 0, 16.0f, 5.0f);   // density 1
    GetGlobalIntermediateRenderers().Clear(0);
    const std::vector<Vector3f> again = w.Vertices(r.GetPatchRenders(2).at(0).mesh);
    ASSERT_EQ(again.size(), kept.size());
    EXPECT_EQ(std::memcmp(again.data(), kept.data(), kept.size() * sizeof(Vector3f)), 0);
    // A far patch is fetched but not visible.
    EXPECT_FALSE(r.GetPatchRenders(2).at(10).visible);
    // A second camera's renderer has its own records and wind.
    DetailRenderer other(PPtr<TerrainData>(w.data), Vector3f(0, 0, 0));
    EXPECT_TRUE(other.GetPatchRenders(2).empty());
    EXPECT_EQ(other.GetRenderCount(), 0);
    EXPECT_EQ(r.GetRenderCount(), 3);
    EXPECT_FLOAT_EQ(r.GetMaterial(0)->GetFloat(FastPropertyName::GetOrCreate("_Cutoff")), 0.375f);
}

TEST(DetailRendererTest, EachDrawCarriesTheTerrainsTwoLightmapsAndTheirScaleAndOffset)
{
    DetailWorld w;
    w.MakeDetailShaders();
    const int layer = w.AddTexturePrototype(2);
    w.Fill(0, 0, layer, 1);
    Matrix4x4f everything;
    everything.SetScale(Vector3f(1e-6f, 1e-6f, 1e-6f));
    DetailRenderer r(PPtr<TerrainData>(w.data), Vector3f(0, 0, 0));
    r.SetLightmapIndices(0xFFFFu << 16 | 3u);   // static 3, no realtime lightmap
    r.SetLightmapST(0, Vector4f(0.5f, 0.25f, 0.1f, 0.2f));
    IntermediateRenderers& list = GetGlobalIntermediateRenderers();
    list.Clear(0);
    r.Render(nullptr, Vector3f(0, 5, 0), everything, Vector3f(0, 1, 0), Vector3f(1, 0, 0), 0, 16.0f, 1.0f);
    ASSERT_GT(list.Size(), 0u);
    for (size_t i = 0; i < list.Size(); ++i)
    {
        const BaseRenderer& drawn = *list.GetNodes()[i].renderer;
        EXPECT_EQ(drawn.GetLightmapIndex(), 3);
        EXPECT_EQ(drawn.GetRealtimeLightmapIndex(), 0xFFFF);
        EXPECT_EQ(drawn.GetLightmapST(), Vector4f(0.5f, 0.25f, 0.1f, 0.2f));
        EXPECT_EQ(drawn.GetRealtimeLightmapST(), Vector4f(1, 1, 0, 0));
    }
    list.Clear(0);
}

TEST(DetailRendererTest, WithoutPatchesARenderOnlyAdvancesItsCountersAndMissingShadersFallBackWithOneError)
{
    DetailWorld w(8, 0);
    w.MakeShader("Diffuse");
    LogCapture log;
    DetailRenderer r(PPtr<TerrainData>(w.data), Vector3f(0, 0, 0));
    EXPECT_TRUE(log.ExpectMessages({"Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings."}));
    ASSERT_TRUE(r.GetMaterial(2)->GetShader());
    EXPECT_STREQ(r.GetMaterial(2)->GetShader()->GetName(), "Diffuse");
    Matrix4x4f everything;
    everything.SetScale(Vector3f(1e-6f, 1e-6f, 1e-6f));
    r.Render(nullptr, Vector3f(0, 5, 0), everything, Vector3f(0, 1, 0), Vector3f(1, 0, 0), 0, 16.0f, 1.0f);
    GetGlobalIntermediateRenderers().Clear(0);
    EXPECT_EQ(r.GetRenderCount(), 1);
    for (int mode = 0; mode < DetailRenderer::kModeCount; ++mode)
        EXPECT_TRUE(r.GetPatchRenders(mode).empty());
}

// A damaged patch whose counts stop short of its layers: what is there is used, nothing is read
// or erased past the end.
TEST(DetailDatabaseTest, APatchWithTooFewCountsForItsLayersIsReadOnlyAsFarAsItsCountsGo)
{
    DetailWorld w;
    const int a = w.AddTexturePrototype(2), b = w.AddTexturePrototype(2);
    w.Fill(0, 0, a, 1);
    DetailPatch& patch = w.Details().GetPatches()[0];
    patch.layerIndices.push_back(static_cast<uint8_t>(b));   // no counts for it
    patch.layerIndices.push_back(9);                         // nor for this one, which names no prototype
    patch.numberOfObjects.resize(patch.numberOfObjects.size() - 10);
    w.Details().RefreshPrototypes();
    Mesh* mesh = w.Details().BuildPatchMesh(0, 0, kDetailTerrainSize, 2, 1.0f);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetVertexCount(), 4u * (64 - 10));
    DestroyObject(mesh);
    LogCapture log;
    w.Details().RemoveInvalidLayers();
    EXPECT_TRUE(log.ExpectMessages({"Detail removed: invalid detail layer 9"}));
    EXPECT_EQ(patch.layerIndices, (std::vector<uint8_t>{static_cast<uint8_t>(a), static_cast<uint8_t>(b)}));
    EXPECT_EQ(patch.numberOfObjects.size(), 54u);
}

// Loading packs the atlas off the main thread from the stored texture list; the main thread
// then registers that atlas, or packs afresh when the list cannot stand for the prototypes.
// Either way the prototypes end with the same atlas and texture coordinates.
TEST(DetailDatabaseTest, AnAtlasPackedWhileLoadingIsTheOneTheMainThreadWouldPack)
{
    struct Result
    {
        std::vector<Vector2f> uvs;
        std::vector<ColorRGBA32> texels;
        int width = 0, height = 0;
    };
    struct Case
    {
        const char* what;
        int listed;      // stored textures, in prototype order
        bool swapped;    // the list names the textures in the other order
        bool foreign;    // the second entry names a mesh
        bool preloads;   // whether the loading thread packs
    } const kCases[] = {
        {"main thread only", -1, false, false, false},
        {"every texture listed in prototype order", 2, false, false, true},
        {"no list", 0, false, false, false},
        {"fewer textures than prototypes", 1, false, false, false},
        {"an entry that is not a texture", 2, false, true, false},
        // Packed, but for other prototypes than these: thrown away and packed again.
        {"the list in the other order", 2, true, false, true},
    };
    Result reference;
    for (const Case& c : kCases)
    {
        DetailWorld w;
        std::vector<Texture2D*> textures;
        for (int side : {8, 4})
        {
            Texture2D* t = CreateObjectFromCode<Texture2D>();
            ASSERT_TRUE(t->InitTexture(side, side, kTexFormatRGBA32, 0, 1, -1));
            ImageView level;
            ASSERT_TRUE(t->GetImageReference(&level, 0, 0));
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                {
                    const uint8_t texel[4] = {static_cast<uint8_t>(side * 20), static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 255};
                    std::memcpy(static_cast<uint8_t*>(level.GetPixels()) + y * level.GetRowBytes() + x * 4, texel, 4);
                }
            w.made.push_back(t);
            textures.push_back(t);
            DetailPrototype p;
            p.prototypeTexture = PPtr<Texture2D>(t);
            w.Details().GetPrototypes().push_back(p);
        }
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        w.made.push_back(mesh);
        std::vector<PPtr<Texture2D>>& list = w.Details().GetPreloadTextureAtlasData();
        for (int i = 0; i < c.listed; ++i)
            list.push_back(PPtr<Texture2D>(textures[static_cast<size_t>(c.swapped ? 1 - i : i)]));
        if (c.foreign)
            list[1] = PPtr<Texture2D>::FromInstanceID(mesh->GetInstanceID());
        // As a fresh load: no atlas yet.
        w.Details().Cleanup();

        const Texture2D* preloaded = nullptr;
        if (c.listed >= 0)
        {
            w.Details().AwakeFromLoadThreaded();
            preloaded = w.Details().GetPreloadedAtlas();
            EXPECT_EQ(preloaded != nullptr, c.preloads) << c.what;
            EXPECT_EQ(w.Details().GetAtlasTexture(), nullptr) << c.what;   // nothing registered off the main thread
        }
        w.Details().AwakeFromLoad();
        EXPECT_EQ(w.Details().GetPreloadedAtlas(), nullptr) << c.what;
        Texture2D* atlas = w.Details().GetAtlasTexture();
        ASSERT_TRUE(atlas) << c.what;
        if (c.preloads && !c.swapped)
        {
            EXPECT_EQ(atlas, preloaded) << c.what;   // the loading thread's atlas itself, now registered
        }
        EXPECT_NE(atlas->GetInstanceID(), 0) << c.what;
        EXPECT_EQ(atlas->GetHideFlags(), 61u) << c.what;
        EXPECT_EQ(atlas->GetSettings().m_WrapMode, kTexWrapClamp) << c.what;

        Result r;
        for (const DetailPrototype& p : w.Details().GetPrototypes())
            r.uvs.insert(r.uvs.end(), p.uvs.begin(), p.uvs.end());
        r.width = atlas->GetDataWidth();
        r.height = atlas->GetDataHeight();
        r.texels.resize(static_cast<size_t>(r.width * r.height));
        ASSERT_TRUE(atlas->GetPixels32(0, r.texels.data(), r.texels.size())) << c.what;
        if (c.listed < 0)
        {
            ASSERT_EQ(r.uvs.size(), 8u);
            EXPECT_NE(r.uvs[0], r.uvs[4]);   // two rectangles, not one
            reference = r;
            continue;
        }
        EXPECT_EQ(r.uvs, reference.uvs) << c.what;
        EXPECT_EQ(r.width, reference.width) << c.what;
        EXPECT_EQ(r.height, reference.height) << c.what;
        EXPECT_TRUE(r.texels == reference.texels) << c.what;
    }
}

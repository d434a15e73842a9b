// Terrains in GI over the terrain module's interface: a chunk's meta-pass item (and a
// renderer's, placed through its additional streams), its albedo drawn from the
// module's quad and material on the headless OpenGL ES device, and its lightmap
// layout over the debug view.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GI/GIDebugTextures.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Terrain/TerrainManager.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

namespace
{
class GITestTerrain : public Behaviour
{
    ORVAN_DECLARE_OBJECT_AS(GITestTerrain, Behaviour, Terrain)
public:
    GITestTerrain(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~GITestTerrain() override {}
};
const ClassImplementation kGITestTerrainClass[] = {{ClassID(Terrain), &RegisterClassDescriptor<GITestTerrain>, nullptr, nullptr, nullptr}};
void AddGITestTerrainClassAtStart(void*) { AddClassImplementations(kGITestTerrainClass, 1); }
StaticInitCleanupEntry s_GITestTerrainClass(&AddGITestTerrainClassAtStart, nullptr, 0);

// One terrain's answers; the "_MainTex" scale and offset are noted when the quad is asked for.
struct TestTerrainManager : ITerrainManager
{
    Material* material = nullptr;
    Mesh* quad = nullptr;
    Vector4f own[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    Vector4f textureSTAtDraw = Vector4f(0, 0, 0, 0);
    int quadRequests = 0;

    Material* GetTerrainMetaMaterial(Object&) override { return material; }
    Mesh* GetTerrainMetaMesh(Object&) override
    {
        ++quadRequests;
        if (material)
            textureSTAtDraw = MainTexST(*material);
        return quad;
    }
    const char* GetTerrainMetaTextureProperty() override { return "_MainTex"; }
    Vector4f GetLightmapScaleOffset(Object&, int uvIndex) override { return own[uvIndex == 0 ? 0 : 1]; }
    AABB GetWorldBounds(Object&) override { return AABB(Vector3f(2, 3, 4), Vector3f(5, 6, 7)); }

    static Vector4f MainTexST(Material& m)
    {
        const auto& envs = m.GetSavedProperties().texEnvs;
        const auto it = envs.find(FastPropertyName::GetOrCreate("_MainTex"));
        if (it == envs.end())
            return Vector4f(-1, -1, -1, -1);
        return Vector4f(it->second.scale.x, it->second.scale.y, it->second.offset.x, it->second.offset.y);
    }
};

void ExpectST(const float* st, float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(st[0], x) << what;
    EXPECT_FLOAT_EQ(st[1], y) << what;
    EXPECT_FLOAT_EQ(st[2], z) << what;
    EXPECT_FLOAT_EQ(st[3], w) << what;
}

class GITerrainTest : public glestest::ShaderDrawTest
{
protected:
    void SetUp() override
    {
        glestest::ShaderDrawTest::SetUp();
        terrain = CreateObjectFromCode<GITestTerrain>();
        m_Objects.push_back(terrain);
        // The module's meta quad: the unit square, both UV sets 0 to 1.
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Objects.push_back(mesh);
        const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        mesh->SetVertices(v, 4);
        mesh->SetUVs(0, uv, 2, 4);
        mesh->SetUVs(1, uv, 2, 4);
        const uint32_t t[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
        terrains.quad = mesh;
        SetITerrainManager(&terrains);
    }
    void TearDown() override
    {
        SetITerrainManager(nullptr);
        // The render textures the case pooled hold this device's surfaces: the next case's device has none.
        if (device && HasTempBufferManager())
            GetTempBufferManager().ReleaseAll();
        glestest::ShaderDrawTest::TearDown();
    }
    static void ExpectOnlyOtherBackEndMessages(const LogCapture& log)
    {
        for (const std::string& m : log.Messages())
            EXPECT_EQ(m.rfind("GpuProgram creation error: shader program type is unrecognised.", 0), 0u) << m;
    }
    TestTerrainManager terrains;
    GITestTerrain* terrain = nullptr;
};

TEST_F(GITerrainTest, AChunksItemTakesItsPartOfTheTextureAndTheTerrainsOwnPlacement)
{
    // A terrain of 2 x 1 chunks, systems 0 and 1, then a mesh renderer's system 2.
    EnlightenSceneMapping m;
    const float inSystem[3][4] = {{0.5f, 0.25f, 0.1f, 0.2f}, {0.5f, 0.25f, 0.3f, 0.4f}, {0.75f, 0.5f, 0.125f, 0.0f}};
    for (int i = 0; i < 3; ++i)
    {
        EnlightenSystemInformation s;
        s.rendererIndex = uint32_t(i);
        s.rendererSize = 1;
        s.inputSystemHash.value = Hash128(100 + uint64_t(i), 0);
        m.m_Systems.push_back(s);
        EnlightenRendererInformation r;
        r.renderer.SetInstanceID(i < 2 ? terrain->GetInstanceID() : 987654);
        r.systemId = i;
        r.dynamicLightmapSTInSystem = MappingVector4{inSystem[i][0], inSystem[i][1], inSystem[i][2], inSystem[i][3]};
        m.m_Renderers.push_back(r);
    }
    m.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 1});
    m.BuildRendererLookup();
    terrains.own[1] = Vector4f(2, 4, 0.5f, 0.25f);

    // The second chunk: column 1 of 2; (x a, y b, z + x c, w + y d) of its placement.
    std::vector<MetaPassItem> items = CollectSystemMetaItems(m, Hash128(101, 0));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].instanceID, terrain->GetInstanceID());
    ExpectST(items[0].terrainST, 0.5f, 1.0f, 0.5f, 0.0f, "chunk");
    ExpectST(items[0].lightmapST, 1.0f, 1.0f, 0.55f, 0.4625f, "placement");
    items = CollectSystemMetaItems(m, Hash128(100, 0));
    ASSERT_EQ(items.size(), 1u);
    ExpectST(items[0].terrainST, 0.5f, 1.0f, 0.0f, 0.0f, "first chunk");

    // Without the terrain module the chunk is still found; the placement is the system's.
    SetITerrainManager(nullptr);
    items = CollectSystemMetaItems(m, Hash128(101, 0));
    ASSERT_EQ(items.size(), 1u);
    ExpectST(items[0].terrainST, 0.5f, 1.0f, 0.5f, 0.0f, "chunk, no module");
    ExpectST(items[0].lightmapST, 0.5f, 0.25f, 0.3f, 0.4f, "placement, no module");

    // Not a terrain (nothing of that ID in memory): the whole texture, the system's placement.
    items = CollectSystemMetaItems(m, Hash128(102, 0));
    ASSERT_EQ(items.size(), 1u);
    ExpectST(items[0].terrainST, 1, 1, 0, 0, "renderer");
    ExpectST(items[0].lightmapST, 0.75f, 0.5f, 0.125f, 0.0f, "renderer placement");
    EXPECT_TRUE(CollectSystemMetaItems(m, Hash128(7, 7)).empty());

    // The debug view lists the chunked terrain once, by its first chunk's system.
    LightmapSettings* lightmaps = CreateObjectFromCode<LightmapSettings>();
    m_Objects.push_back(lightmaps);
    lightmaps->GetSceneMapping() = m;
    SetManager(kLightmapSettings, lightmaps);
    const std::vector<GIDebugCandidate> candidates = CollectGIDebugCandidates();
    SetManager(kLightmapSettings, nullptr);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].object, terrain->GetInstanceID());
    EXPECT_EQ(candidates[0].systemGuid, Hash128(100, 0));
    EXPECT_EQ(candidates[1].object, 987654);

    // Its wire box is the terrain module's bounds; without the module there is none.
    SetITerrainManager(&terrains);
    AABB bounds;
    ASSERT_TRUE(GetGIDebugTargetBounds(*terrain, bounds));
    EXPECT_EQ(bounds.m_Center, Vector3f(2, 3, 4));
    EXPECT_EQ(bounds.m_Extent, Vector3f(5, 6, 7));
    EXPECT_FALSE(GetGIDebugTargetBounds(*lightmaps, bounds));
    SetITerrainManager(nullptr);
    EXPECT_FALSE(GetGIDebugTargetBounds(*terrain, bounds));
}

TEST_F(GITerrainTest, ARendererWithAdditionalStreamsIsPlacedOutOfItsOwnLightmapPlacement)
{
    EnlightenSceneMapping m;
    EnlightenSystemInformation s;
    s.rendererSize = 1;
    s.inputSystemHash.value = Hash128(5, 5);
    m.m_Systems.push_back(s);
    MeshRenderer* renderer = CreateObjectFromCode<MeshRenderer>();
    m_Objects.push_back(renderer);
    renderer->SetLightmapST(Vector4f(2, 4, 0.5f, 0.25f), 1);
    EnlightenRendererInformation r;
    r.renderer.SetInstanceID(renderer->GetInstanceID());
    r.dynamicLightmapSTInSystem = MappingVector4{0.5f, 0.25f, 0.1f, 0.2f};
    m.m_Renderers.push_back(r);
    m.BuildRendererLookup();
    // Without additional streams the mesh's own UVs are laid out by the system's placement.
    std::vector<MetaPassItem> items = CollectSystemMetaItems(m, Hash128(5, 5));
    ASSERT_EQ(items.size(), 1u);
    ExpectST(items[0].lightmapST, 0.5f, 0.25f, 0.1f, 0.2f, "own UVs");
    // With them: (x / sx, y / sy, z - x ox / sx, w - y oy / sy).
    renderer->SetAdditionalVertexStreams(terrains.quad);
    items = CollectSystemMetaItems(m, Hash128(5, 5));
    ASSERT_EQ(items.size(), 1u);
    ExpectST(items[0].lightmapST, 0.25f, 0.0625f, -0.025f, 0.184375f, "additional streams");
    ExpectST(items[0].terrainST, 1, 1, 0, 0, "not a terrain");
    renderer->SetAdditionalVertexStreams(nullptr);
}

TEST_F(GITerrainTest, ATerrainItemDrawsTheModulesQuadWithItsMaterialAndPutsTheTextureBack)
{
    LogCapture log;
    MakeShaders();
    Shader* meta = FindBuilt("Lit-RealtimeGI.shader");
    ASSERT_NE(meta, nullptr);
    Material* material = MakeMaterial(meta);
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1));
    const int32_t mainTex = FastPropertyName::GetOrCreate("_MainTex");
    material->GetSavedPropertiesForEdit().GetOrAddTexEnv(mainTex);
    material->SetTextureScaleAndOffset(mainTex, Vector2f(3, 3), Vector2f(0.5f, 0.5f));
    terrains.material = material;

    // The quad placed over the right half of the lower half of an 8 x 8 picture.
    MetaPassItem item;
    item.instanceID = terrain->GetInstanceID();
    const float lightmap[4] = {0.5f, 0.5f, 0.5f, 0.0f}, chunk[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    std::memcpy(item.lightmapST, lightmap, sizeof(lightmap));
    std::memcpy(item.terrainST, chunk, sizeof(chunk));
    std::vector<uint8_t> texels(8 * 8 * 4, 0xEE);
    ASSERT_TRUE(RenderAlbedoToImage(8, 8, {item}, texels.data(), 0, 0, kMetaAlbedo, false, nullptr));
    // Drawn twice (filled, then as wire), the chunk's scale and offset in place each time.
    EXPECT_EQ(terrains.quadRequests, 2);
    EXPECT_EQ(terrains.textureSTAtDraw, Vector4f(0.5f, 0.5f, 0.5f, 0.0f));
    EXPECT_EQ(TestTerrainManager::MainTexST(*material), Vector4f(1, 1, 0, 0));
    // The read-back's first row is the picture's bottom (the projection's bottom is 0).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* t = texels.data() + (size_t(y) * 8 + x) * 4;
            const bool covered = x >= 4 && y < 4;
            const std::vector<uint8_t> expected = covered ? std::vector<uint8_t>{64, 128, 192, 255} : std::vector<uint8_t>{0, 0, 0, 0};
            EXPECT_EQ(std::vector<uint8_t>(t, t + 4), expected) << x << ", " << y;
        }

    // No meta material, or no terrain module: the terrain draws nothing.
    terrains.material = nullptr;
    ASSERT_TRUE(RenderAlbedoToImage(8, 8, {item}, texels.data(), 0, 0, kMetaAlbedo, false, nullptr));
    EXPECT_EQ(texels, std::vector<uint8_t>(8 * 8 * 4, 0));
    terrains.material = material;
    SetITerrainManager(nullptr);
    ASSERT_TRUE(RenderAlbedoToImage(8, 8, {item}, texels.data(), 0, 0, kMetaAlbedo, false, nullptr));
    EXPECT_EQ(texels, std::vector<uint8_t>(8 * 8 * 4, 0));
    ExpectOnlyOtherBackEndMessages(log);
}

TEST_F(GITerrainTest, TheDebugViewOfATerrainDrawsItsQuadByItsOwnPlacement)
{
    LogCapture log;
    MakeShader("Internal-ErrorShader.shader");
    MakeShader("Unlit-Color.shader");
    MakeShader("GIDebug-TextureUV.shader");
    MakeShader("GIDebug-UV1sAsPositions.shader");
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(texture);
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
    ImageView level;
    ASSERT_TRUE(texture->GetImageReference(&level, 0, 0));
    std::memset(level.GetPixels(), 0, 4 * 4 * 4);
    texture->Apply(false, false);
    // A 138 x 138 target: the view is 128 x 128 at (5, 5). The quad's edges sit on pixel
    // centres: u and v from 32.5 / 128 to 96.5 / 128 of the view.
    terrains.own[1] = Vector4f(0.5f, 0.5f, 32.5f / 128, 32.5f / 128);
    RenderTexture* target = GetTempBufferManager().GetTempBuffer(138, 138, 0, kRTFormatARGB32, 0, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    device->BeginFrame();
    RenderTexture::SetActive(target);
    device->SetViewport(RectInt{0, 0, 138, 138});
    device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    DrawDebugTextureView(texture, 1, terrain, 1, 1.0f);
    std::vector<uint8_t> argb(size_t(138) * 138 * 4);
    ImageView image(138, 138, 138 * 4, kTexFormatARGB32, argb.data());
    ASSERT_TRUE(device->ReadbackImage(&image, 0, 0, 138, 138, 0, 0));
    RenderTexture::SetActive(nullptr);
    device->EndFrame();
    GetTempBufferManager().ReleaseTempBuffer(target);
    auto lit = [&](int x, int y) {
        const uint8_t* p = argb.data() + (size_t(y) * 138 + x) * 4;
        return p[1] != 0 || p[2] != 0 || p[3] != 0;
    };
    // The quad's sides: columns 5 + 32 and 5 + 96; the view's v runs downwards (its top
    // is 0), so rows 5 + 128 - 32.5 - 0.5 = 100 and 36. Inside and outside, the black texture.
    struct Probe
    {
        int x, y;
        bool line;
    };
    const Probe probes[] = {{37, 60, true},  {101, 60, true}, {60, 36, true},  {80, 100, true}, {50, 80, false},
                            {34, 60, false}, {104, 60, false}, {60, 33, false}, {80, 103, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(lit(p.x, p.y), p.line) << p.x << ", " << p.y;
    ReleaseGIDebugMaterials();
    ExpectOnlyOtherBackEndMessages(log);
}
} // namespace

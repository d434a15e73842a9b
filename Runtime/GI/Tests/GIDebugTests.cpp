// The GI debug textures: their sizes by kind, their texels, their keys, and where
// a debug view is drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/GI/GIDebugTextures.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/GI/Tests/GITestScene.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Debug queries take the input hash while the atlas lookup takes the radiosity hash. The two
// values differ, so passing one for the other finds nothing.
class GIDebugTest : public gitest::GISceneTest
{
protected:
    // A 4 x 4 system with only ten input points.
    void TenPointSystem()
    {
        GISystemFiles files = gitest::SquareSystem(input, 4, Hash128(77, 78));
        // Cuts the square's 16 points to 10, so the point count no longer equals the texel count
        // of the 4 x 4 output and the two sizes can be told apart.
        files.workspace.points.resize(10);
        ASSERT_TRUE(WriteGISystemFiles(folder, radiosity, files));
        // Places the 4 x 4 block at column 2, row 1 of an 8 x 8 atlas. An offset other than zero
        // exposes code that reads the atlas from its corner.
        AddSystem(radiosity, input, 4, 0, 8, 2, 1, false);
    }
    // Destroys the texture when the scope ends, also when an ASSERT leaves the test early. Null is
    // allowed. A copy would destroy the same texture twice, so each one is initialised in place.
    struct Owned
    {
        Texture2D* t;
        ~Owned()
        {
            if (t)
                DestroyObject(t);
        }
    };
    const Hash128 radiosity = Hash128(1, 1), input = Hash128(2, 1);
};

TEST_F(GIDebugTest, SizesByKindAndTexturesOnlyWhereThereIsData)
{
    TenPointSystem();
    LogCapture log;
    Load();
    struct Case
    {
        int kind;
        bool sized;
        int32_t width, height;
    };
    // Kinds 1 and 2 before any albedo: the size query does not make the texels.
    const Case cases[] = {{0, true, 4, 4}, {1, false, 0, 0}, {2, false, 0, 0}, {3, true, 4, 4},
                          {4, true, 4, 4}, {5, false, 0, 0}, {6, false, 0, 0}, {7, true, 3, 4}};
    for (const Case& c : cases)
    {
        int32_t w = 0, h = 0;
        EXPECT_EQ(GetDebugTextureSize(*manager, input, c.kind, w, h), c.sized) << c.kind;
        if (c.sized)
        {
            // Packs both sizes into one number, so a failure shows them together: 3 x 4 reads as
            // 304.
            EXPECT_EQ(w * 100 + h, c.width * 100 + c.height) << c.kind;
        }
    }
    // Kind 0 reported a size above, yet no texture comes back. A known size does not promise
    // texels, so callers must handle null.
    Owned none{BuildDebugTexture(*manager, input, 0)};
    EXPECT_EQ(none.t, nullptr);
    Owned albedo{BuildDebugTexture(*manager, input, 1)};
    EXPECT_EQ(albedo.t, nullptr);
    int32_t w = 0, h = 0;
    EXPECT_FALSE(GetDebugTextureSize(*manager, Hash128(9, 9), 3, w, h));
    // An unknown input gives -1, which keeps it apart from a known system with zero points.
    EXPECT_EQ(CountInputPoints(*manager, Hash128(9, 9)), -1);
    EXPECT_EQ(CountInputPoints(*manager, input), 10);
}

TEST_F(GIDebugTest, InputLightingAndOutputTexturesShowWhatTheKitHolds)
{
    TenPointSystem();
    // White flat ambient is set before loading, so after one frame the points are expected at full
    // brightness, 255.
    render->SetAmbient(kAmbientFlat, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    LogCapture log;
    Load();
    Frames(1);
    Owned lit{BuildDebugTexture(*manager, input, 7)};
    ASSERT_NE(lit.t, nullptr);
    EXPECT_STREQ(lit.t->GetName(), "Orvan GI textype:7 (3x4)");
    const uint8_t* texels = GetOwnTexturePixels(*lit.t);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(texels[i * 4], i < 10 ? 255 : 0) << i;   // ten lit points, then nothing

    // The irradiance texture must be a copy of the system's own block in the atlas, not of the
    // whole atlas.
    Owned irradiance{BuildDebugTexture(*manager, input, 3)};
    ASSERT_NE(irradiance.t, nullptr);
    const uint8_t* atlas = GetOwnTexturePixels(*GetAtlasTexture(*manager, radiosity, 0));
    // Row 1 of the system is row 2 of the 8 x 8 atlas, from column 2.
    EXPECT_EQ(0, std::memcmp(GetOwnTexturePixels(*irradiance.t) + 4 * 4, atlas + (2 * 8 + 2) * 4, 16));
}

TEST_F(GIDebugTest, KeysFollowTheVersionOfWhatTheyShow)
{
    TenPointSystem();
    const char* const components[] = {"Transform", "MeshRenderer", nullptr};
    GameObject* go = CreateGameObjectWithComponents("gi", components);
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    // The renderer is tied to the system before Load, so that the emission change further down has
    // a system to reach.
    AddRendererToLastSystem(renderer->GetInstanceID(), Hash128(77, 78));
    LogCapture log;
    Load();
    // Takes the keys of kinds 0, 1 and 3 together, so each stage below can tell which of them
    // moved and which stood still.
    auto keys = [&] {
        return std::array<Hash128, 3>{GetDebugTextureKey(*manager, input, 0), GetDebugTextureKey(*manager, input, 1),
                                      GetDebugTextureKey(*manager, input, 3)};
    };
    const std::array<Hash128, 3> loaded = keys();
    // Kinds 1 and 3 of one system need different keys; otherwise switching the kind would leave
    // the old texture in place.
    EXPECT_NE(loaded[1], loaded[2]);
    EXPECT_NE(GetDebugTextureKey(*manager, Hash128(2, 2), 0), loaded[0]);

    // The first frame uploads the new atlas textures: only the output keys move.
    Frames(1);
    const std::array<Hash128, 3> uploaded = keys();
    EXPECT_EQ(uploaded[0], loaded[0]);
    EXPECT_EQ(uploaded[1], loaded[1]);
    EXPECT_NE(uploaded[2], loaded[2]);
    // An emission change is issued to the kit: the albedo keys move.
    const float colour[4] = {1, 1, 1, 1};
    ASSERT_TRUE(manager->UpdateRendererEmissive(renderer, colour));
    // The key is read after another frame because the new emission is handed on during the frame,
    // not by the update call.
    Frames(1);
    const std::array<Hash128, 3> issued = keys();
    EXPECT_EQ(issued[0], loaded[0]);
    EXPECT_NE(issued[1], uploaded[1]);
    // The object was created by this test and not by the fixture, so it is destroyed here.
    DestroyGameObjectHierarchy(*go);
}

TEST_F(GIDebugTest, ATwoByTwoTerrainGridOfEightTexelChunksGivesOneTextureForTheGrid)
{
    // Chunks (column, row) = (0, 0), (1, 0), (0, 1), (1, 1) in system order, tiled in one 32 x 32 atlas.
    for (int i = 0; i < 4; ++i)
    {
        // i % 2 is the column and i / 2 the row, in steps of 8 texels: chunk 3 lands at (8, 8).
        // Consecutive indices must run along a row first, as the grid record expects.
        AddSystem(Hash128(40 + i, 1), Hash128(50 + i, 1), 8, 0, 32, 8 * (i % 2), 8 * (i / 2));
        if (i == 0)
            AddRendererToLastSystem(4242, Hash128(77, 78));
    }
    // Describes a grid of two chunks each way. It is added before Load, along with the systems it
    // covers.
    lightmaps->GetSceneMapping().m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 2});
    LogCapture log;
    Load();
    Frames(1);
    const Hash128 first(50, 1);
    // The output: one region of 2 x 7 + 1 texels a side (shared edges).
    Owned irradiance{BuildDebugTexture(*manager, first, 3)};
    ASSERT_NE(irradiance.t, nullptr);
    EXPECT_STREQ(irradiance.t->GetName(), "Orvan GI textype:3 (15x15)");
    // The albedo: each chunk's 8 x 8 block at its place, here its own first byte.
    for (int i = 0; i < 4; ++i)
    {
        RadiosityData* data = manager->GetDataStore().FindRadiosityData(Hash128(40 + i, 1));
        ASSERT_NE(data, nullptr);
        // This call makes the buffer on first use. The fill has to come before the texture is
        // built, since the build takes the texels as they are then.
        ASSERT_NE(data->GetAlbedoTextureData(), nullptr);
        std::memset(data->GetAlbedoTextureData(), 10 + i, 8 * 8 * 4);
    }
    Owned albedo{BuildDebugTexture(*manager, first, 1)};
    ASSERT_NE(albedo.t, nullptr);
    EXPECT_STREQ(albedo.t->GetName(), "Orvan GI textype:1 (16x16)");
    const uint8_t* texels = GetOwnTexturePixels(*albedo.t);
    // One corner per chunk in system order. Corner (15, 0) is texel 15, byte 60, and must read 11,
    // the fill of chunk 1. Swapped rows and columns would exchange chunks 1 and 2.
    const int corners[4][2] = {{0, 0}, {15, 0}, {0, 15}, {15, 15}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(texels[(corners[i][1] * 16 + corners[i][0]) * 4], 10 + i) << i;
    // A grid naming more chunks than there are systems gives nothing.
    lightmaps->GetSceneMapping().m_TerrainChunks[0].numChunksInX = 3;
    Owned refused{BuildDebugTexture(*manager, first, 1)};
    EXPECT_EQ(refused.t, nullptr);
}

TEST(GIDebugView, TheViewKeepsTheTexturesShapeInsideTheScreenMargin)
{
    // Five pixels are kept free on every side: 1024 - 10 = 1014 wide. At the texture's 2:1 shape
    // that is 507 high, which fits the 758 available, so the width is the limit.
    const GIDebugViewRect r = ComputeDebugViewRect(64, 32, 1024, 768, 1.0f);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.width, 1014);
    EXPECT_EQ(r.height, 507);
    const GIDebugViewRect half = ComputeDebugViewRect(64, 32, 1024, 768, 0.5f);
    // Half the margin-less screen is 507 x 379: the width bounds it.
    EXPECT_EQ(half.width * 100000 + half.height, 506 * 100000 + 253);
    // A scale of zero means the texture's own size, not an empty view.
    const GIDebugViewRect unscaled = ComputeDebugViewRect(64, 32, 1024, 768, 0.0f);
    EXPECT_EQ(unscaled.width * 1000 + unscaled.height, 64 * 1000 + 32);
}
// Three renderers in three systems of one atlas, and the engine-wide visualisation state.
class GIVisualisationTest : public gitest::GISceneTest
{
protected:
    void SetUp() override
    {
        GISceneTest::SetUp();
        const char* const components[] = {"Transform", "MeshRenderer", nullptr};
        for (int i = 0; i < 3; ++i)
        {
            const Hash128 radiosity(10 + i, 1), input(20 + i, 1);
            // The blocks sit side by side at columns 0, 2 and 4. System i has input hash 20 + i
            // and the renderer at objects[i], and the tests rely on this pairing.
            AddSystem(radiosity, input, 2, 0, 8, 2 * i, 0);
            objects.push_back(CreateGameObjectWithComponents("gi", components));
            AddRendererToLastSystem(objects.back()->QueryComponent<MeshRenderer>()->GetInstanceID(), Hash128(30 + i, 1));
        }
        Load();
        // The engine made it at start: each test starts from the initial values.
        DestroyGIDebugVisualisation();
        CreateGIDebugVisualisation();
        // Fetched after the state is made again; a pointer taken earlier would refer to the
        // destroyed one.
        state = GetGIDebugVisualisation();
    }
    void TearDown() override
    {
        // The state is engine-wide, so it is put back to its initial values for whatever runs
        // next. The objects go before the base fixture tears down the scene.
        DestroyGIDebugVisualisation();
        CreateGIDebugVisualisation();
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        GISceneTest::TearDown();
    }
    int32_t RendererOf(int i) { return objects[size_t(i)]->QueryComponent<MeshRenderer>()->GetInstanceID(); }
    // Owned by the fixture and destroyed in TearDown, in the order of their systems.
    std::vector<GameObject*> objects;
    GIDebugVisualisation* state = nullptr;
};

TEST_F(GIVisualisationTest, TheInitialStateDrawsNothingAndMakesNoTexture)
{
    ASSERT_TRUE(HasGIDebugVisualisation());
    EXPECT_EQ(state->textureType, 3);
    EXPECT_FALSE(state->cycling);
    EXPECT_FLOAT_EQ(state->interval, 2.0f);
    LogCapture log;
    // Candidates exist and time has passed, but without cycling or a step no target is chosen, so
    // nothing is built.
    DrawGIDebugVisualisation(*state, 100.0);
    EXPECT_EQ(state->texture, 0);
    EXPECT_EQ(state->target, 0);
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(GIVisualisationTest, StepsWrapAroundTheCandidatesAndCyclingKeepsItsInterval)
{
    const std::vector<GIDebugCandidate> list = CollectGIDebugCandidates();
    ASSERT_EQ(list.size(), 3u);
    // Candidates come in system order, which makes a candidate's index usable as the index of its
    // renderer.
    EXPECT_EQ(list[1].object, RendererOf(1));
    EXPECT_EQ(list[1].systemGuid, Hash128(21, 1));

    // A step back wraps to the last of the three candidates. From there, 2 + 4 = 6, and 6 modulo 3
    // is 0.
    StepGIDebugVisualisation(*state, -1);
    EXPECT_EQ(state->index, 2);
    EXPECT_EQ(state->target, RendererOf(2));
    EXPECT_EQ(state->systemGuid, Hash128(22, 1));
    StepGIDebugVisualisation(*state, 4);
    EXPECT_EQ(state->index, 0);

    // Cycling from index 0: 1 at once, then a step only once the interval has passed.
    state->cycling = true;
    state->nextStepTime = 0;
    struct Frame
    {
        double time;
        int32_t index;
    };
    // The interval is 2. The step at 0.5 holds until 2.5, so 2.4 stays at 1 and 2.6 moves to 2. At
    // 4.7 the index wraps from 2 to 0, and at 6.8 it moves on to 1.
    const Frame frames[] = {{0.5, 1}, {1.0, 1}, {2.4, 1}, {2.6, 2}, {2.7, 2}, {4.7, 0}, {6.8, 1}};
    for (const Frame& f : frames)
    {
        DrawGIDebugVisualisation(*state, f.time);
        EXPECT_EQ(state->index, f.index) << f.time;
        EXPECT_EQ(state->target, RendererOf(f.index)) << f.time;
    }
    // Pausing wins over cycling: the step is long overdue at 100, yet the index stays.
    state->paused = true;
    DrawGIDebugVisualisation(*state, 100.0);
    EXPECT_EQ(state->index, 1);
}

TEST_F(GIVisualisationTest, TheTextureIsRebuiltOnlyWhenItsKeyChanges)
{
    // Kind 3 shows the solved output, so a frame has to run before there is a texture to build.
    Frames(1);
    StepGIDebugVisualisation(*state, 1);
    RefreshGIDebugTexture(*state);
    // Keeps the instance ID and not the pointer, so the lookup at the end can ask whether the
    // texture is gone without touching freed memory.
    const int32_t first = state->texture;
    ASSERT_NE(first, 0);
    Texture2D* t = static_cast<Texture2D*>(FindObjectByInstanceID(first));
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetName(), "Orvan GI textype:3 (2x2)");
    // Nothing changed since the last refresh, so the key is the same and the same object must
    // remain.
    RefreshGIDebugTexture(*state);
    EXPECT_EQ(state->texture, first);
    // Another kind: the old texture goes.
    state->textureType = 0;
    RefreshGIDebugTexture(*state);
    EXPECT_EQ(state->texture, 0);
    EXPECT_EQ(FindObjectByInstanceID(first), nullptr);
}
} // namespace

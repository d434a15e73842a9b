// The GI debug textures: their sizes by kind, their texels, their keys, and where
// a debug view is drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/GI/GIDebugTextures.h"
#include "Runtime/GI/Tests/GITestScene.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class GIDebugTest : public gitest::GISceneTest
{
protected:
    // A 4 x 4 system with only ten input points.
    void TenPointSystem()
    {
        GISystemFiles files = gitest::SquareSystem(input, 4, Hash128(77, 78));
        files.workspace.points.resize(10);
        ASSERT_TRUE(WriteGISystemFiles(folder, radiosity, files));
        AddSystem(radiosity, input, 4, 0, 8, 2, 1, false);
    }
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
            EXPECT_EQ(w * 100 + h, c.width * 100 + c.height) << c.kind;
        }
    }
    Owned none{BuildDebugTexture(*manager, input, 0)};
    EXPECT_EQ(none.t, nullptr);
    Owned albedo{BuildDebugTexture(*manager, input, 1)};
    EXPECT_EQ(albedo.t, nullptr);
    int32_t w = 0, h = 0;
    EXPECT_FALSE(GetDebugTextureSize(*manager, Hash128(9, 9), 3, w, h));
    EXPECT_EQ(CountInputPoints(*manager, Hash128(9, 9)), -1);
    EXPECT_EQ(CountInputPoints(*manager, input), 10);
}

TEST_F(GIDebugTest, InputLightingAndOutputTexturesShowWhatTheKitHolds)
{
    TenPointSystem();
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
    AddRendererToLastSystem(renderer->GetInstanceID(), Hash128(77, 78));
    LogCapture log;
    Load();
    auto keys = [&] {
        return std::array<Hash128, 3>{GetDebugTextureKey(*manager, input, 0), GetDebugTextureKey(*manager, input, 1),
                                      GetDebugTextureKey(*manager, input, 3)};
    };
    const std::array<Hash128, 3> loaded = keys();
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
    Frames(1);
    const std::array<Hash128, 3> issued = keys();
    EXPECT_EQ(issued[0], loaded[0]);
    EXPECT_NE(issued[1], uploaded[1]);
    DestroyGameObjectHierarchy(*go);
}

TEST(GIDebugView, TheViewKeepsTheTexturesShapeInsideTheScreenMargin)
{
    const GIDebugViewRect r = ComputeDebugViewRect(64, 32, 1024, 768, 1.0f);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.width, 1014);
    EXPECT_EQ(r.height, 507);
    const GIDebugViewRect half = ComputeDebugViewRect(64, 32, 1024, 768, 0.5f);
    // Half the margin-less screen is 507 x 379: the width bounds it.
    EXPECT_EQ(half.width * 100000 + half.height, 506 * 100000 + 253);
    const GIDebugViewRect unscaled = ComputeDebugViewRect(64, 32, 1024, 768, 0.0f);
    EXPECT_EQ(unscaled.width * 1000 + unscaled.height, 64 * 1000 + 32);
}
} // namespace

// Sprites described in the assets: the builder's checks of a description, and the
// rectangle, pivot and texture coordinates of the sprites it makes.
#include <gtest/gtest.h>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/Sprites/Sprite.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/SpriteAssets.h"

namespace
{
// Gives the sprite tests a blank 8 x 4 texture and a Build helper that turns a JSON description
// into a sprite through BuildSpriteFromDescription. Two builders keep the texture and the sprites
// apart, and the helper's lookup ties them together by answering one path with the texture's
// instance ID. One test runs refused descriptions and compares their messages; the other builds a
// sprite and checks its mesh, texture coordinates and bounds against numbers that follow from the
// texture's size.
class SpriteAssets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeDataBuildClasses();
        AddCameraModuleClasses();
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        texture = static_cast<Texture2D*>(textures.Produce(Texture2D::kClassID, 1));
        // A fatal failure in SetUp makes the test framework skip the test's body, so the tests can
        // use texture without a check of their own.
        ASSERT_NE(texture, nullptr);
        // The expected messages and coordinates below are worked out from this 8 x 4 size; change
        // them together.
        ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1, -1));
    }
    // Only the texture's builder is emptied here. A test that makes a sprite in file destroys it
    // itself.
    void TearDown() override { textures.DestroyObjects(); }
    Sprite* Build(const std::string& json, std::string& error)
    {
        const InstanceID id = texture->GetInstanceID();
        // Knows a single path and leaves out untouched for others, which is how a description
        // comes to name a texture that does not exist.
        const auto find = [id](const std::string& path, InstanceID& out) {
            if (path != "Assets/Resources/T.png")
                return false;
            out = id;
            return true;
        };
        return BuildSpriteFromDescription(file, 1, "Case", json, find, error);
    }
    SerializedFileBuilder textures{"spritetextures.assets"};
    SerializedFileBuilder file{"spritecases.assets"};
    // Belongs to the textures builder; the pointer is stale once TearDown has run.
    Texture2D* texture = nullptr;
};

TEST_F(SpriteAssets, DescriptionsAreCheckedBeforeAnythingIsStored)
{
    struct Case
    {
        const char* json;
        const char* error;
    };
    // The limits follow from the 8 x 4 texture: a rectangle 9 wide sticks out by one pixel, one of
    // width 0 is empty, and borders of 5 and 4 from opposite sides need 9 of the 8 pixels.
    const Case table[] = {
        {"[1]", "not a JSON object"},
        {R"({"rect": [0, 0, 1, 1]})", "field texture: a sprite names its texture"},
        {R"({"texture": "Assets/Resources/U.png"})", "field texture: names no texture: 'Assets/Resources/U.png'"},
        {R"({"texture": "Assets/Resources/T.png", "colour": 1})", "field colour: no such field"},
        {R"({"texture": "Assets/Resources/T.png", "rect": [0, 0, 9, 4]})", "field rect: not a rectangle within the 8 x 4 texture"},
        {R"({"texture": "Assets/Resources/T.png", "rect": [1, 1, 0, 2]})", "field rect: not a rectangle within the 8 x 4 texture"},
        {R"({"texture": "Assets/Resources/T.png", "rect": [0, 0, 2]})", "field rect: expected 4 numbers"},
        {R"({"texture": "Assets/Resources/T.png", "pixelsPerUnit": 0})", "field pixelsPerUnit: expected a number above 0"},
        {R"({"texture": "Assets/Resources/T.png", "border": [5, 0, 4, 0]})", "field border: the borders overlap"},
        {R"({"texture": "Assets/Resources/T.png", "border": [-1, 0, 0, 0]})", "field border: the borders are not negative"},
    };
    for (const Case& c : table)
    {
        std::string error;
        LogCapture quiet;
        EXPECT_EQ(Build(c.json, error), nullptr) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
}

TEST_F(SpriteAssets, ARectangleBecomesAQuadAroundThePivotWithItsTextureCoordinates)
{
    std::string error;
    // The right half of the 8 x 4 texture, 2 pixels a unit, pivoted at its bottom left.
    Sprite* s = Build(R"({"texture": "Assets/Resources/T.png", "rect": [4, 0, 4, 4], "pivot": [0, 0], "pixelsPerUnit": 2})", error);
    ASSERT_NE(s, nullptr) << error;
    const SharedSpriteRenderData& rd = s->GetRenderData().GetShared();
    ASSERT_EQ(rd.vertices.size(), 4u);
    // A quad: four corners shared by two triangles of three indices.
    ASSERT_EQ(rd.indices.size(), 6u);
    // The coordinates must be filled in by the build already, not left to be worked out at first
    // use.
    EXPECT_FALSE(s->GetRenderData().uvsDirty);
    // Starts beyond any position of this sprite, so the first vertex replaces all four. Going by
    // extremes keeps the test free of the corners' order.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const SpriteVertex& v : rd.vertices)
    {
        minX = std::min(minX, v.pos.x), maxX = std::max(maxX, v.pos.x);
        minY = std::min(minY, v.pos.y), maxY = std::max(maxY, v.pos.y);
        // u runs over 0.5..1 as x runs over 0..2 units; v over 0..1 as y does.
        EXPECT_FLOAT_EQ(v.uv.x, 0.5f + v.pos.x / 4.0f) << v.pos.x;
        // The rectangle is 4 x 4 pixels, so 2 x 2 units at 2 pixels a unit. That is half the
        // texture's width, a quarter of u per unit, and its full height, half of v per unit.
        EXPECT_FLOAT_EQ(v.uv.y, v.pos.y / 2.0f) << v.pos.y;
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(maxX, 2.0f);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(maxY, 2.0f);
    // The bounds agree with the mesh.
    const AABB bounds = s->GetBounds(Vector2f(0, 0), false, false);
    // Positions from 0 to 2 have their centre at 1 and a half size of 1; the extent is measured
    // from the centre.
    EXPECT_EQ(bounds.m_Center, Vector3f(1, 1, 0));
    EXPECT_EQ(bounds.m_Extent.x, 1.0f);
    EXPECT_EQ(bounds.m_Extent.y, 1.0f);
    file.DestroyObjects();
}
} // namespace

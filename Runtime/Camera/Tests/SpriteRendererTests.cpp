// Sprites and sprite renderers: texture coordinates by packing rotation, bounds,
// the shared mesh record's copy-on-write, the renderers' links to their sprite,
// node filling, colours, and the vertices the single and batched draws write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Sprites/SpriteRenderer.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Follows a sprite from its packed rectangle to the bytes of a draw. A quad gets its packing data,
// GenerateUVs writes texture coordinates into a reference-counted mesh record, a renderer linked
// to the sprite puts that record in a render node, and the draw functions turn the node into
// vertices and indices that a logging device keeps for inspection. Packing data must be in place
// before the coordinates are generated. The fixture owns the objects and assets registered with it
// and destroys them after the test, renderers before the sprites they show.
class SpriteTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        for (Object* o : assets)
            DestroyObject(o);
        // The renderer scene is shared between tests, so pending refreshes are worked off and the
        // frame advanced once the renderers are gone.
        Renderer::ProcessPendingSceneRefreshes(true);
        GetRendererScene().AdvanceVisibilityFrame();
    }
    // The pixels are left unfilled: these tests use the texture's size and identity.
    Texture2D& NewTexture(int w, int h)
    {
        Texture2D* t = CreateObjectFromCode<Texture2D>();
        t->InitTexture(w, h, kTexFormatRGBA32, 0, 1, -1);
        assets.push_back(t);
        return *t;
    }
    // A quad around the pivot of the given size in units.
    Sprite& NewSprite(float width, float height)
    {
        Sprite* s = CreateObjectFromCode<Sprite>();
        const float x = width * 0.5f, y = height * 0.5f;
        // The corners run counter-clockwise from the left bottom, so vertex 0 is left-bottom and
        // vertex 2 right-top. The tests below read these two by index.
        s->SetMesh({Vector3f(-x, -y, 0), Vector3f(x, -y, 0), Vector3f(x, y, 0), Vector3f(-x, y, 0)}, {0, 1, 2, 0, 2, 3});
        assets.push_back(s);
        return *s;
    }
    SpriteRenderer& NewRenderer(const char* name = "sprite")
    {
        const char* const components[] = {"Transform", "SpriteRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents(name, components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        SpriteRenderer* r = go->QueryComponent<SpriteRenderer>();
        EXPECT_NE(r, nullptr);
        return *r;
    }
    std::vector<GameObject*> objects;
    std::vector<Object*> assets;
};

// A 16 x 8 pixel sprite at 100 pixels per unit, packed at the texture's left, in a 64 x 32 texture.
void PackInCorner(Sprite& s, Texture2D& texture, int rotation)
{
    s.SetRect(SpriteRect{0, 0, 16, 8});
    s.SetPivot(Vector2f(0.5f, 0.5f));
    SpriteRenderData& rd = s.GetRenderData();
    rd.texture = PPtr<Texture2D>(&texture);
    rd.textureRect = SpriteRect{0, 0, 16, 8};
    // Scale and offset in texels, for x and then y. Vertex 0 at (-0.08, -0.04) lands on texel (0,
    // 0) and vertex 2 on (16, 8); divided by 64 and 32, the latter gives 0.25 for both u and v.
    rd.uvTransform = Vector4f(100, 8, 100, 4);
    // The rotation is stored from bit 2 upwards: rotation 2 gives 3 | 8 = 11.
    rd.settingsRaw = 3u | (static_cast<uint32_t>(rotation) << 2);
}
} // namespace

TEST_F(SpriteTest, TextureCoordinatesFollowThePackingRotation)
{
    Texture2D& texture = NewTexture(64, 32);
    // Left-bottom and right-top corners: texels (0, 0) and (16, 8), so u 0 or 0.25, v 0 or 0.25.
    struct Case
    {
        int rotation;
        // Two opposite corners are enough to tell the rotations apart. For rotation 4 the formulas
        // come to (0.0625, -0.125) and (0.1875, 0.375), outside the packed rectangle because the
        // offsets are not swapped with the axes.
        float u0, v0, u2, v2;
    } const cases[] = {
        {0, 0, 0, 0.25f, 0.25f},
        {1, 0.25f, 0, 0, 0.25f},   // the left edge takes the right edge's u
        {2, 0, 0.25f, 0.25f, 0},
        {3, 0.25f, 0.25f, 0, 0},
        // Rotated: u from y, v from x.
        {4, (-0.04f * 100 + 8) / 64, (-0.08f * 100 + 4) / 32, (0.04f * 100 + 8) / 64, (0.08f * 100 + 4) / 32},
    };
    for (const Case& c : cases)
    {
        Sprite& s = NewSprite(0.16f, 0.08f);
        PackInCorner(s, texture, c.rotation);
        ASSERT_TRUE(s.GenerateUVs());
        const std::vector<SpriteVertex>& v = s.GetRenderData().GetShared().vertices;
        EXPECT_NEAR(v[0].uv.x, c.u0, 1e-6f) << c.rotation;
        EXPECT_NEAR(v[0].uv.y, c.v0, 1e-6f) << c.rotation;
        EXPECT_NEAR(v[2].uv.x, c.u2, 1e-6f) << c.rotation;
        EXPECT_NEAR(v[2].uv.y, c.v2, 1e-6f) << c.rotation;
        // Generating clears the mark, so a later user of the mesh need not do it again.
        EXPECT_FALSE(s.GetRenderData().uvsDirty);
    }
    // Rotations 5 to 15 leave what is stored.
    for (int rotation = 5; rotation <= 15; ++rotation)
    {
        Sprite& s = NewSprite(0.16f, 0.08f);
        PackInCorner(s, texture, 0);
        ASSERT_TRUE(s.GenerateUVs());
        s.GetRenderData().settingsRaw = 3u | (static_cast<uint32_t>(rotation) << 2);
        // The transform is changed as well, so that a regeneration would be noticed: u would
        // become 0.08 / 64 = 0.00125 in place of the stored 0.25.
        s.GetRenderData().uvTransform = Vector4f(1, 0, 1, 0);
        s.GenerateUVs();
        EXPECT_FLOAT_EQ(s.GetRenderData().GetShared().vertices[2].uv.x, 0.25f) << rotation;
    }
}

TEST_F(SpriteTest, WithoutATextureNothingIsGeneratedAndTheUVQueriesAnswerTheWholeTexture)
{
    Sprite& s = NewSprite(1, 1);
    s.AwakeAfterLoad(0);
    // The mark stays set, so the coordinates can still be made once there is a texture.
    EXPECT_TRUE(s.GetRenderData().uvsDirty);
    EXPECT_EQ(s.GetOuterUV(), Vector4f(0, 0, 1, 1));
    EXPECT_EQ(s.GetInnerUV(), Vector4f(0, 0, 1, 1));

    // Trimmed: 2 texels left and bottom, 6 right and top; 4-texel borders.
    Texture2D& texture = NewTexture(64, 64);
    s.SetRect(SpriteRect{0, 0, 40, 40});
    s.SetBorder(Vector4f(4, 4, 4, 4));
    SpriteRenderData& rd = s.GetRenderData();
    rd.texture = PPtr<Texture2D>(&texture);
    rd.textureRect = SpriteRect{8, 8, 32, 32};
    rd.textureRectOffset = Vector2f(2, 2);
    // Left and bottom come from the offset; right and top are what remains, 40 - 32 - 2 = 6.
    EXPECT_EQ(s.GetPadding(), Vector4f(2, 2, 6, 6));
    EXPECT_EQ(s.GetOuterUV(), Vector4f(8 / 64.0f, 8 / 64.0f, 40 / 64.0f, 40 / 64.0f));
    // The border is measured from the untrimmed rectangle, so the padding is taken off it: the
    // left edge is 8 + (4 - 2) = 10 and the right edge 40 - (4 - 6) = 42. The right edge thus lies
    // past the outer one, and the result is not clamped.
    EXPECT_EQ(s.GetInnerUV(), Vector4f(10 / 64.0f, 10 / 64.0f, 42 / 64.0f, 42 / 64.0f));
}

TEST_F(SpriteTest, BoundsComeFromTheRectangleOffsetAndFlips)
{
    Sprite& s = NewSprite(1, 0.5f);
    s.SetRect(SpriteRect{0, 0, 100, 50});
    AABB b = s.GetBounds(Vector2f(0, 0), false, false);
    // 100 by 50 pixels make 1 by 0.5 units about the centre, with a depth of 0.1 to either side.
    EXPECT_EQ(b.GetMin(), Vector3f(-0.5f, -0.25f, -0.1f));
    EXPECT_EQ(b.GetMax(), Vector3f(0.5f, 0.25f, 0.1f));
    s.SetOffset(Vector2f(10, 0));
    b = s.GetBounds(Vector2f(0, 0), false, false);
    // An offset of 10 pixels shifts the box by -0.1 units.
    EXPECT_NEAR(b.GetMin().x, -0.6f, 1e-6f);
    EXPECT_NEAR(b.GetMax().x, 0.4f, 1e-6f);
    b = s.GetBounds(Vector2f(0, 0), true, false);
    // The flip mirrors the shifted box about the pivot, so -0.6 to 0.4 becomes -0.4 to 0.6.
    EXPECT_NEAR(b.GetMin().x, -0.4f, 1e-6f);
    EXPECT_NEAR(b.GetMax().x, 0.6f, 1e-6f);

    // The renderer's local bounds follow its sprite and flips.
    SpriteRenderer& r = NewRenderer();
    r.SetSprite(s.GetInstanceID());
    r.SetFlipX(true);
    r.UpdateLocalAABB();
    EXPECT_NEAR(r.GetLocalAABB().GetMin().x, -0.4f, 1e-6f);
}

TEST_F(SpriteTest, RegeneratingWhileADrawHoldsTheMeshLeavesTheDrawsCopyAlone)
{
    Texture2D& texture = NewTexture(64, 32);
    Sprite& s = NewSprite(0.16f, 0.08f);
    PackInCorner(s, texture, 0);
    ASSERT_TRUE(s.GenerateUVs());
    SharedSpriteRenderData* held = &s.GetRenderData().GetShared();
    // Stands in for a draw in flight: the record now has two holders, so the sprite may not write
    // into it.
    held->AddRef();
    s.GetRenderData().settingsRaw = 3u | (1u << 2);
    ASSERT_TRUE(s.GenerateUVs());
    // The sprite has moved to a record of its own with the new coordinates, while the held one
    // keeps those of rotation 0.
    EXPECT_NE(&s.GetRenderData().GetShared(), held);
    EXPECT_FLOAT_EQ(held->vertices[0].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(s.GetRenderData().GetShared().vertices[0].uv.x, 0.25f);
    // The sprite gave up its reference when it changed records. The test's reference is the last
    // one, and the Release below ends it.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}

TEST_F(SpriteTest, RenderersFollowTheirSpriteAndLetGoWhenItIsDestroyed)
{
    Sprite& a = NewSprite(1, 1);
    // Not added to the assets, because the test destroys this sprite itself and TearDown would do
    // so a second time.
    Sprite* b = CreateObjectFromCode<Sprite>();
    SpriteRenderer& r1 = NewRenderer();
    SpriteRenderer& r2 = NewRenderer();
    r1.SetSprite(a.GetInstanceID());
    EXPECT_EQ(a.GetUserCount(), 1u);
    r1.SetSprite(b->GetInstanceID());
    r2.SetSprite(b->GetInstanceID());
    // Switching a renderer to another sprite also takes it off the old sprite's list of users.
    EXPECT_EQ(a.GetUserCount(), 0u);
    EXPECT_EQ(b->GetUserCount(), 2u);
    EXPECT_TRUE(r1.NeedsTransformUpdate());
    DestroyObject(b);
    // Destroying the sprite clears the link in both of its users, so neither keeps a pointer to
    // freed memory.
    EXPECT_EQ(r1.GetCachedSprite(), nullptr);
    EXPECT_EQ(r2.GetCachedSprite(), nullptr);
}

TEST_F(SpriteTest, SerializedSpritesKeepTheirRectangleMeshAndPacking)
{
    Texture2D& texture = NewTexture(64, 32);
    Sprite& s = NewSprite(0.16f, 0.08f);
    PackInCorner(s, texture, 2);
    s.SetBorder(Vector4f(1, 2, 3, 4));
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(s, bytes);
    Sprite* copy = CreateObjectFromCode<Sprite>();
    assets.push_back(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes));
    EXPECT_EQ(copy->GetRect().width, 16.0f);
    EXPECT_EQ(copy->GetBorder(), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(copy->GetRenderData().GetPackingRotation(), 2);
    // The texture is stored as a reference, so the copy points at the same object and not at a
    // second texture.
    EXPECT_EQ(copy->GetRenderData().texture.GetInstanceID(), texture.GetInstanceID());
    ASSERT_EQ(copy->GetRenderData().GetShared().vertices.size(), 4u);
    EXPECT_EQ(copy->GetRenderData().GetShared().indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Only positions are stored: the UVs are made again at awake.
    EXPECT_TRUE(copy->GetRenderData().uvsDirty);
    copy->AwakeAfterLoad(0);
    EXPECT_FALSE(copy->GetRenderData().uvsDirty);
    // Rotation 2 swaps bottom and top, so the left-bottom vertex has v 0.25. This shows that the
    // restored packing was used.
    EXPECT_NEAR(copy->GetRenderData().GetShared().vertices[0].uv.y, 0.25f, 1e-6f);
}

TEST_F(SpriteTest, TwoMaterialsWarnOnTheSingleNodeButTheTypeFillerTakesBoth)
{
    Sprite& s = NewSprite(1, 1);
    SpriteRenderer& r = NewRenderer("TwoMaterials");
    r.SetSprite(s.GetInstanceID());
    r.SetMaterialCount(2);
    RenderNodeQueue queue;
    {
        LogCapture log;
        // The single-node path refuses the renderer, adds no node and logs the message checked
        // next.
        EXPECT_EQ(r.AddAsRenderNode(queue, 0.0f), -1);
        EXPECT_TRUE(log.ExpectMessages({"TwoMaterials has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
                                        "SpriteRenderer's material list."}));
    }
    // The renderer enters the scene when pending refreshes are processed, and the cull result
    // below needs its scene handle.
    Renderer::ProcessPendingSceneRefreshes(true);
    ASSERT_TRUE(r.IsInScene());
    CullResults results;
    results.visibleNodes.push_back(static_cast<uint32_t>(r.GetSceneHandle()));
    LogCapture quiet;
    PrepareRenderNodeQueue(results, queue, nullptr);
    ASSERT_EQ(queue.Size(), 1u);
    EXPECT_EQ(queue.GetNode(0).materials.size(), 2u);
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(queue.GetNode(0).customData);
    ASSERT_NE(data, nullptr);
    // The node points at the sprite's own record and not at a copy, so the reference count is what
    // protects it.
    EXPECT_EQ(data->renderData, &s.GetRenderData().GetShared());
    EXPECT_EQ(s.GetRenderData().GetShared().GetRefCount(), 2) << "the node holds the mesh";
    queue.Clear();
    // Clearing the queue gives back the node's reference and leaves the sprite's.
    EXPECT_EQ(s.GetRenderData().GetShared().GetRefCount(), 1);
    EXPECT_TRUE(quiet.ExpectMessages({}));
}

TEST_F(SpriteTest, ColoursReachTheVertexInTheActiveColourSpace)
{
    struct Case
    {
        float in, linear;
    } const cases[] = {
        {0.5f, 0.21404f},              // ((0.5 + 0.055) / 1.055)^2.4
        {0.04f, 0.04f / 12.92f},       // the linear toe
        {1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.2f)},  // above 1: a plain power
    };
    for (const Case& c : cases)
    {
        // The colour channels are converted and alpha is passed through.
        const ColorRGBAf linear = SpriteColorForDraw(ColorRGBAf(c.in, c.in, c.in, 0.5f), kLinearColorSpace);
        EXPECT_NEAR(linear.r, c.linear, 1e-4f) << c.in;
        EXPECT_EQ(linear.a, 0.5f);
        // In gamma space the value must come back exactly, even above 1.
        EXPECT_EQ(SpriteColorForDraw(ColorRGBAf(c.in, c.in, c.in, 0.5f), kGammaColorSpace).r, c.in);
    }
}

TEST_F(SpriteTest, BatchesSplitIntoJobsOf64AndDrawsOf128JobsOr32767Vertices)
{
    // Plans a batch of equal sprites. The output is a list of job sizes, with -1 closing a draw.
    auto plan = [](size_t sprites, uint32_t vertices) {
        std::vector<uint32_t> counts(sprites, vertices);
        std::vector<int> out;
        PlanSpriteBatch(counts.data(), counts.size(), out);
        return out;
    };
    // 200 sprites are three jobs of 64 and one of 8, and 800 vertices fit in one draw.
    EXPECT_EQ(plan(200, 4), (std::vector<int>{64, 64, 64, 8, -1}));
    // 127 full jobs and a 128th holding one sprite close the first draw: 8,129 sprites, then 871.
    std::vector<int> expected(127, 64);
    expected.push_back(1);
    expected.push_back(-1);
    // The remaining 871 sprites are 13 jobs of 64, which is 832, and one of 39.
    expected.insert(expected.end(), 13, 64);
    expected.push_back(39);
    expected.push_back(-1);
    EXPECT_EQ(plan(9000, 4), expected);
    // 327 sprites of 100 vertices make 32,700; the 328th would reach 32,800.
    const std::vector<int> big = plan(400, 100);
    int first = 0;
    // Adds up the jobs of the first draw, up to its closing -1.
    for (int step : big)
    {
        if (step < 0)
            break;
        first += step;
    }
    EXPECT_EQ(first, 327);
    // Nodes without a mesh, and a sprite too big for 16-bit indices, are left out.
    std::vector<uint32_t> mixed = {4, 0, 40000, 4};
    std::vector<int> out;
    PlanSpriteBatch(mixed.data(), mixed.size(), out);
    // The two sprites that remain share a single job, so an entry left out does not split it.
    EXPECT_EQ(out, (std::vector<int>{2, -1}));
}

TEST_F(SpriteTest, VerticesCarryTheChannelsThePassNeeds)
{
    // Position takes 12 bytes, colour 4 and texture coordinates 8, which makes 24. A normal adds
    // 12 and a tangent 16.
    EXPECT_EQ(GetSpriteVertexFormat(1u | 4u | 8u).stride, 24u);
    EXPECT_EQ(GetSpriteVertexFormat(1u | 2u | 4u | 8u).stride, 36u);
    EXPECT_EQ(GetSpriteVertexFormat(1u | 4u | 8u | 128u).stride, 40u);
    EXPECT_EQ(GetSpriteVertexFormat(1u | 2u | 4u | 8u | 128u).stride, 52u);

    // Tangents without normals: position, colour, uv, tangent = (first column, -1).
    Matrix4x4f m = Matrix4x4f::identity;
    // The matrix doubles x and then moves it by 5, so the vertex at x 1 comes out at 2 * 1 + 5 =
    // 7.
    m.Get(0, 0) = 2.0f;
    m.Get(0, 3) = 5.0f;
    const SpriteVertex v[1] = {{Vector3f(1, 1, 0), Vector2f(0.25f, 0.75f)}};
    const uint16_t idx[3] = {0, 0, 0};
    uint8_t bytes[40] = {};
    uint16_t indices[3] = {};
    uint8_t* vp = bytes;
    uint16_t* ip = indices;
    // The mask 141 is 1 + 4 + 8 + 128. The last argument is the number of the sprite's first
    // vertex, which is added to its indices.
    WriteSpriteVertices(vp, ip, 141, m, v, 1, idx, 3, ColorRGBA32(1, 2, 3, 4), 7);
    // Both pointers are moved past what was written, here one 40-byte vertex and three indices, so
    // a following sprite can go on from there.
    EXPECT_EQ(vp, bytes + 40);
    EXPECT_EQ(ip, indices + 3);
    float f[10];
    std::memcpy(f, bytes, 12);
    EXPECT_EQ(Vector3f(f[0], f[1], f[2]), Vector3f(7, 1, 0));
    EXPECT_EQ(std::memcmp(bytes + 12, "\x01\x02\x03\x04", 4), 0);
    // The 24 bytes after the colour hold two floats of texture coordinates and four of tangent.
    std::memcpy(f, bytes + 16, 24);
    EXPECT_EQ(f[0], 0.25f);
    EXPECT_EQ(f[1], 0.75f);
    // The tangent's x is the matrix's first column with its scale of 2 left in, not a unit vector.
    EXPECT_EQ(f[2], 2.0f);
    EXPECT_EQ(f[5], -1.0f);
    EXPECT_EQ(indices[0], 7);
}

TEST_F(SpriteTest, ASingleDrawMirrorsLocallyAndABatchLandsOnTheSameWorldPositions)
{
    ShaderTestDevice device;
    Sprite& s = NewSprite(1, 1);
    SpriteRenderer& r = NewRenderer();
    r.SetSprite(s.GetInstanceID());
    r.SetFlipX(true);
    r.SetColor(ColorRGBAf(1, 0, 0, 1));
    r.GetGameObject().GetComponentTransform().SetPosition(Vector3f(10, 0, 0));
    Renderer::ProcessPendingSceneRefreshes(true);
    AABB bounds;
    r.GetWorldBounds(bounds);
    RenderNodeQueue queue;
    ASSERT_EQ(r.AddAsRenderNode(queue, 0), 0);
    RenderNode& node = queue.GetNode(0);
    ChannelAssignments channels;
    // Position, colour and texture coordinates: 24 bytes a vertex, with the colour starting at
    // byte 12.
    channels.channelMask = 1u | 4u | 8u;

    SpriteRenderer::DrawSprite(queue, 0, channels, 0);
    LoggingDynamicVBO& vbo = *device.GetLoggingDynamicVBO();
    ASSERT_EQ(vbo.vertexCount, 4u);
    float x0;
    std::memcpy(&x0, vbo.vertices.data(), 4);
    // The object stands at x 10, yet the single draw writes local positions and leaves the move to
    // the node's matrix.
    EXPECT_EQ(x0, 0.5f) << "vertex 0 at local -0.5 mirrored to +0.5";
    // The renderer's red colour: the first byte is full and the green one after it is zero.
    EXPECT_EQ(vbo.vertices[12], 255);
    EXPECT_EQ(vbo.vertices[13], 0);

    // Twice the same node in a batch: one draw, world positions (the node's matrix times the flip).
    const RenderNodeBatchEntry entries[2] = {{0, 0}, {0, 0}};
    RenderNodeBatch batch;
    batch.entries = entries;
    batch.count = 2;
    // Drops the calls of the single draw, so the count below is the batch's alone.
    device.ClearLog();
    SpriteRenderer::DrawSpriteBatch(queue, batch, channels);
    EXPECT_EQ(device.Calls("DynamicVBO.DrawChunk").size(), 1u);
    ASSERT_EQ(vbo.vertexCount, 8u);
    ASSERT_EQ(vbo.indexCount, 12u);
    std::memcpy(&x0, vbo.vertices.data(), 4);
    // Vertex 0 is mirrored to +0.5 and then moved by 10, the place where the single draw puts it
    // through its matrix.
    EXPECT_EQ(x0, 10.5f);
    // Index 6 is the first of the second quad: its own 0 plus the four vertices before it.
    EXPECT_EQ(vbo.indices[6], 4) << "the second sprite's indices start past the first's vertices";
    (void)node;
}

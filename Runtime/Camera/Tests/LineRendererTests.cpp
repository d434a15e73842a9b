// Line renderers: the camera-facing strip, its widths and colours, the script
// operations with their errors, bounds in both spaces, and the reuse of a strip
// by a second render with the same camera state.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Camera/LineRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Checks line strips at two levels. Strip() calls BuildLineStrip directly with identity matrices,
// so vertices can be worked out by hand, while the fixture's tests use a real LineRenderer and run
// PrepareGeometryFor, then AddAsRenderNode. The number of "DynamicVBO.GetChunk" calls in the
// device's log tells a rebuilt strip from a reused one, which is why the tests clear that log
// before the first prepare. Game objects made by NewLine are kept in a list that TearDown empties
// from the scene; gtest calls TearDown after the test body has returned, so a device local to the
// test is gone by then.
class LineTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        // Comes after the destruction, so that scene work the dead objects left pending is dealt
        // with here and not carried into the next test.
        Renderer::ProcessPendingSceneRefreshes(true);
        GetRendererScene().AdvanceVisibilityFrame();
    }
    // The checks are EXPECT and not ASSERT because a gtest ASSERT returns without a value, which a
    // function returning a reference can't do.
    LineRenderer& NewLine()
    {
        const char* const components[] = {"Transform", "LineRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("line", components);
        EXPECT_NE(go, nullptr);
        // Recorded before the component lookup, so TearDown destroys the object even when the
        // lookup fails.
        objects.push_back(go);
        LineRenderer* l = go->QueryComponent<LineRenderer>();
        EXPECT_NE(l, nullptr);
        return *l;
    }
    std::vector<GameObject*> objects;
};

// With both matrices identity the points are already in camera space and the camera looks down
// negative z, hence the z of -5 in the callers. The first point gets width w0 and red, the last w1
// and blue.
std::vector<LineVertex> Strip(const std::vector<Vector3f>& points, float w0, float w1)
{
    // BuildLineStrip writes through a raw pointer, so room for two vertices a point must exist
    // beforehand: 2 points need 4, 3 need 6.
    std::vector<LineVertex> out(points.size() * 2);
    BuildLineStrip(points.data(), static_cast<int>(points.size()), Matrix4x4f::identity, Matrix4x4f::identity, w0, w1, ColorRGBA32(255, 0, 0, 255),
                   ColorRGBA32(0, 0, 255, 255), out.data());
    return out;
}
} // namespace

TEST_F(LineTest, TwoPointsSeenFromTheSideGiveFourVerticesHalfAWidthEitherSide)
{
    const std::vector<LineVertex> v = Strip({Vector3f(-1, 0, -5), Vector3f(1, 0, -5)}, 1, 1);
    ASSERT_EQ(v.size(), 4u);
    // The pair at each point is ordered lower vertex first, then upper. The line runs along x and
    // is seen along z, so the offset falls on y: half of width 1 gives -0.5 and 0.5.
    const Vector3f expected[4] = {{-1, -0.5f, -5}, {-1, 0.5f, -5}, {1, -0.5f, -5}, {1, 0.5f, -5}};
    // u goes from 0 at the first point to 1 at the last; v is 1 on the lower edge and 0 on the
    // upper.
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[i].position.x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(v[i].position.y, expected[i].y, 1e-6f) << i;
        EXPECT_NEAR(v[i].position.z, expected[i].z, 1e-6f) << i;
        EXPECT_EQ(v[i].u, uv[i][0]) << i;
        EXPECT_EQ(v[i].v, uv[i][1]) << i;
    }
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(v[3].color, ColorRGBA32(0, 0, 255, 255));
}

TEST_F(LineTest, WidthsBlendByPointIndexAndAPointAtTheCameraGetsNoOffset)
{
    // The segments are 1 and 5 long on purpose. By index the middle point sits at 1/2, by length
    // it would sit at 1/6, so the two ways of blending give different results.
    const std::vector<LineVertex> v = Strip({Vector3f(-1, 0, -5), Vector3f(0, 0, -5), Vector3f(5, 0, -5)}, 1, 0);
    const float half[3] = {0.5f, 0.25f, 0.0f};
    // The gap between the two vertices of a pair is the full width there: 1, then 0.5, then 0 for
    // the last point.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[2 * i + 1].position.y - v[2 * i].position.y, 2 * half[i], 1e-6f) << i;
    // Half of 255 is 127.5, which rounds to 128 in red and blue. Blending by length would give a
    // red of about 213.
    EXPECT_EQ(v[2].color, ColorRGBA32(128, 0, 128, 255)) << "the middle point's colour by index, not by length";
    // A segment pointing straight at the camera has no side: both vertices coincide.
    const std::vector<LineVertex> axial = Strip({Vector3f(0, 0, -5), Vector3f(0, 0, -9)}, 1, 1);
    // Compared exactly, with no tolerance: no offset at all may be added, not even a tiny one from
    // normalising a near-zero vector.
    EXPECT_EQ(axial[0].position.x, axial[1].position.x);
    EXPECT_EQ(axial[0].position.y, axial[1].position.y);
}

TEST_F(LineTest, ScriptOperationsRefuseNegativeCountsAndPositionsPastTheList)
{
    LineRenderer& line = NewLine();
    EXPECT_TRUE(line.IsRenderable()) << "a new line has two points";
    EXPECT_EQ(line.GetVertexCount(), 2);
    // One point makes no segment, so the line stops being renderable until it has at least two
    // again.
    line.SetVertexCount(1);
    EXPECT_FALSE(line.IsRenderable());
    line.SetVertexCount(3);
    EXPECT_TRUE(line.IsRenderable());
    line.SetPosition(2, Vector3f(1, 2, 3));
    EXPECT_EQ(line.GetPoints()[2], Vector3f(1, 2, 3));
    {
        // With three points the valid indices are 0 to 2, so -1 and 3 are the nearest values
        // outside on either side. Each refused call logs its own message.
        LogCapture log;
        line.SetPosition(-1, Vector3f(9, 9, 9));
        line.SetPosition(3, Vector3f(9, 9, 9));
        EXPECT_TRUE(log.ExpectMessages({"LineRenderer.SetPosition index out of bounds!", "LineRenderer.SetPosition index out of bounds!"}));
    }
    // The refused writes left the last point as it was.
    EXPECT_EQ(line.GetPoints()[2], Vector3f(1, 2, 3));
    // A job still reading the points keeps its copy.
    LinePoints* held = line.GetSharedPoints();
    // The extra reference marks the point block as shared. SetPosition then has to write into a
    // new block, because changing the shared one would alter data its other holder is still
    // reading.
    held->AddRef();
    line.SetPosition(0, Vector3f(4, 4, 4));
    EXPECT_NE(line.GetSharedPoints(), held);
    // The held block still has the first point of a new line, the origin, and not the 4, 4, 4
    // written after it was taken.
    EXPECT_EQ(held->points[0], Vector3f(0, 0, 0));
    // Balances the AddRef above; without it the old block would stay allocated.
    held->Release();
    {
        LogCapture log;
        // A negative count is not ignored: it logs the error and then empties the line, so the
        // three points are gone afterwards.
        line.SetVertexCount(-5);
        EXPECT_TRUE(log.ExpectMessages({"LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"}));
    }
    EXPECT_EQ(line.GetVertexCount(), 0);
    EXPECT_FALSE(line.IsRenderable());
    RenderNodeQueue queue;
    // A line that can't be drawn adds nothing to the queue and returns -1 in place of a node
    // index.
    EXPECT_EQ(line.AddAsRenderNode(queue, 0), -1);
}

TEST_F(LineTest, BoundsAreLocalOrWorldAsTheLineSays)
{
    LineRenderer& line = NewLine();
    line.SetVertexCount(2);
    line.SetPosition(0, Vector3f(0, 0, 0));
    line.SetPosition(1, Vector3f(2, 0, 0));
    line.SetUseWorldSpace(false);
    line.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 10, 0));
    AABB world;
    // The move has to be made known to the renderer before its bounds are read. The points span x
    // 0 to 2, centre 1, and the object adds 10 in y, giving 1, 10, 0.
    line.SetTransformDirty();
    line.GetWorldBounds(world);
    EXPECT_EQ(world.m_Center, Vector3f(1, 10, 0));
    // Taken as world positions, the same points ignore the object's place. No dirty call follows,
    // so the switch itself must bring the bounds up to date.
    line.SetUseWorldSpace(true);
    line.GetWorldBounds(world);
    EXPECT_EQ(world.m_Center, Vector3f(1, 0, 0));
    // In world space the local box is the world box taken back into the object's space: y is 0 -
    // 10 = -10.
    EXPECT_EQ(line.GetLocalAABB().m_Center, Vector3f(1, -10, 0));
}

TEST_F(LineTest, ASecondRenderWithTheSameCameraStateReusesTheStrip)
{
    ShaderTestDevice device;
    LineRenderer& line = NewLine();
    line.SetVertexCount(2);
    line.SetPosition(0, Vector3f(-1, 0, 0));
    line.SetPosition(1, Vector3f(1, 0, 0));
    line.SetUseWorldSpace(false);
    // The points have z 0 and the object supplies the -5, so the strip ends up in front of the
    // camera only if the object's transform is applied.
    line.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 0, -5));
    AABB bounds;
    line.GetWorldBounds(bounds);
    BaseRenderer* list[1] = {&line};
    const Matrix4x4f view = Matrix4x4f::identity, clip = Matrix4x4f::identity;
    device.ClearLog();
    LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
    ASSERT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 1u);
    LoggingDynamicVBO& vbo = *device.GetLoggingDynamicVBO();
    // Three floats of position, a four-byte colour and two floats of texture coordinates add up to
    // 24 bytes.
    ASSERT_EQ(vbo.stride, 24u);
    EXPECT_EQ(vbo.topology, kPrimitiveTriangleStrip);
    float p[3];
    // The position is at the start of each vertex, so the first 12 bytes of the buffer are the x,
    // y and z of vertex 0.
    std::memcpy(p, vbo.vertices.data(), 12);
    EXPECT_EQ(Vector3f(p[0], p[1], p[2]), Vector3f(-1, -0.5f, -5)) << "local points placed by the game object";

    LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 1u) << "same matrices and mask: no new strip";
    LineRenderer::PrepareGeometryFor(list, 1, view, clip, 3);
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 2u) << "another culling mask rebuilds";

    // The node draws its range of the chunk.
    RenderNodeQueue queue;
    ASSERT_EQ(line.AddAsRenderNode(queue, 0), 0);
    // customData is untyped; the cast holds because a line's node carries dynamic geometry data.
    const DynamicGeometryNodeData* data = static_cast<const DynamicGeometryNodeData*>(queue.GetNode(0).customData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->vertexCount, 4u);
    // The node refers to the chunk of the latest rebuild, the one made for mask 3.
    EXPECT_EQ(data->chunk.id, line.GetStripChunk().id);
}

TEST_F(LineTest, AStripKeptForTheSameCameraIsDrawnWithItsOwnCountAndChangesMakeItStale)
{
    ShaderTestDevice device;
    LineRenderer& line = NewLine();
    line.SetVertexCount(2);
    line.SetPosition(0, Vector3f(-1, 0, 0));
    line.SetPosition(1, Vector3f(1, 0, 0));
    BaseRenderer* list[1] = {&line};
    const Matrix4x4f view = Matrix4x4f::identity, clip = Matrix4x4f::identity;
    device.ClearLog();
    LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
    ASSERT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 1u);
    // Uses a new queue on each call, so the line's node is expected at index 0. When no node was
    // made it returns 0 without touching the node data.
    auto drawnCount = [&] {
        RenderNodeQueue queue;
        const int index = line.AddAsRenderNode(queue, 0);
        EXPECT_EQ(index, 0);
        return index < 0 ? 0u : static_cast<const DynamicGeometryNodeData*>(queue.GetNode(0).customData)->vertexCount;
    };
    // A later camera's callback gives the line 40 points: until a strip is written for them the
    // node draws the 4 vertices it has, never 80 of a 4-vertex strip.
    line.SetVertexCount(40);
    for (int i = 0; i < 40; ++i)
        line.SetPosition(i, Vector3f(float(i) * 0.1f, 0, 0));
    EXPECT_EQ(drawnCount(), 4u);
    LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 2u) << "changed points make the strip stale under the same camera";
    // 40 points at two vertices each, once the strip has been written for them.
    EXPECT_EQ(drawnCount(), 80u);

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    // Each entry calls a single setter, so a rebuild that fails to happen points at that setter by
    // name.
    const Change changes[] = {
        {"widths", [&] { line.SetWidth(0.5f, 0.25f); }},
        {"colours", [&] { line.SetColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)); }},
        {"space", [&] { line.SetUseWorldSpace(true); }},
        {"one point", [&] { line.SetPosition(3, Vector3f(0, 1, 0)); }},
    };
    // Two so far: the two-point strip and the 40-point one.
    size_t chunks = 2;
    for (const Change& c : changes)
    {
        // Preparing once before the change shows that the strip is current, so the rebuild after
        // it can be put down to that change alone.
        LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
        ASSERT_EQ(device.Calls("DynamicVBO.GetChunk").size(), chunks) << c.what << ": nothing changed yet";
        c.apply();
        LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
        // The expected count goes up by one for each change, from 3 for the widths to 6 for the
        // single point.
        EXPECT_EQ(device.Calls("DynamicVBO.GetChunk").size(), ++chunks) << c.what;
    }
}

namespace
{
// Chunk handles that keep their identity past the frame, as the recording device's do (they
// name the worker's chunk, which is gone once the worker starts the next frame).
class LastingChunkVBO : public LoggingDynamicVBO
{
public:
    using LoggingDynamicVBO::LoggingDynamicVBO;
    // Lets the base class hand out the chunk and then overwrites the frame in the handle, so
    // IsHandleValid no longer depends on the current frame. The base result is returned unchanged.
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk) override
    {
        const bool ok = LoggingDynamicVBO::GetChunk(stride, maxVertices, maxIndices, topology, chunk);
        chunk.frame = 0x80000000u;
        return ok;
    }
};
// Replaces the buffer at the point where the device creates it, so the renderer code under test
// runs as it is.
class LastingChunkDevice : public ShaderTestDevice
{
protected:
    DynamicVBO* CreateDynamicVBO() override { return new LastingChunkVBO(*this); }
};
} // namespace

TEST_F(LineTest, TheNextFrameRebuildsTheStripEvenWhenItsChunkHandleNeverExpires)
{
    LastingChunkDevice device;
    LineRenderer& line = NewLine();
    line.SetVertexCount(2);
    line.SetPosition(0, Vector3f(-1, 0, 0));
    line.SetPosition(1, Vector3f(1, 0, 0));
    BaseRenderer* list[1] = {&line};
    const Matrix4x4f view = Matrix4x4f::identity, clip = Matrix4x4f::identity;
    device.ClearLog();
    LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
    LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
    ASSERT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 1u) << "within the frame the strip is reused";
    // The premise of the test: the handle still counts as valid, so its validity alone can't tell
    // the renderer that the frame has changed.
    ASSERT_TRUE(DynamicVBO::IsHandleValid(line.GetStripChunk()));
    NextDynamicGeometryFrame();
    // Matrices, mask and points are the same as before; the frame is the one thing that differs.
    // Reusing the strip here would draw from a chunk of the frame before.
    LineRenderer::PrepareGeometryFor(list, 1, view, clip, 1);
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 2u) << "a new frame writes the strip again";
}

TEST_F(LineTest, SerializedLinesKeepPointsWidthsColoursAndSpace)
{
    LineRenderer& line = NewLine();
    // Puts the line into its default state first: two points one unit apart along z, in world
    // space.
    line.Reset();
    EXPECT_EQ(line.GetPoints(), (std::vector<Vector3f>{Vector3f(0, 0, 0), Vector3f(0, 0, 1)}));
    EXPECT_TRUE(line.GetUseWorldSpace());
    line.SetWidth(0.5f, 0.25f);
    line.SetColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(line, bytes);
    LineRenderer& copy = NewLine();
    // Stops the test on a failed read, as the comparisons below would then say nothing about the
    // data.
    ASSERT_TRUE(ReadObjectFromVector(copy, bytes));
    EXPECT_EQ(copy.GetPoints(), line.GetPoints());
    // The end width and end colour differ from the start values, so a swap of start and end in the
    // transfer would show.
    EXPECT_EQ(copy.GetParameters().endWidth, 0.25f);
    EXPECT_EQ(copy.GetParameters().endColor, ColorRGBA32(5, 6, 7, 8));
    EXPECT_TRUE(copy.GetUseWorldSpace());
}

// The swing trail: its snapshots and spline, the sample clock, the fade, a lost
// ribbon object; the trail curve's sampling and the ribbon buffer's growth and upload.
#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Visuals/Trail/SwingTrail.h"
#include "Game/Visuals/Trail/TrailCurve.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

struct TrailWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>(true);
    }
    void TearDown() override
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        time.reset();
        GameWorld::TearDown();
    }
    Ref<GameObject> Object(const char* name)
    {
        Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        return go;
    }
    // A blade from (1.5, 0, 0) to (2.5, 0, 0) and a trail over it, sampling once a 0.02 s frame.
    Ref<SwingTrail> Trail(int32_t snapshots = 14)
    {
        base = Object("Base");
        tip = Object("Tip");
        base->get_transform()->set_position(Vector3(1.5f, 0, 0));
        tip->get_transform()->set_position(Vector3(2.5f, 0, 0));
        Ref<SwingTrail> trail = Object("Trail")->AddComponent<SwingTrail>();
        trail->baseMarker = base->get_transform();
        trail->tipMarker = tip->get_transform();
        trail->snapshotCount = snapshots;
        trail->rowCount = 8;
        trail->sampleRate = 50.0f;
        return trail;
    }
    void Move(float x)
    {
        base->get_transform()->set_position(Vector3(1.5f, x, 0));
        tip->get_transform()->set_position(Vector3(2.5f, x, 0));
    }
    static void Frame() { OrvanEngine::scripttest::RunTestFrame(); }
    Ref<GameObject> base, tip;
    std::vector<Ref<OrvanEngine::Object>> objects;
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    ScriptLogCapture log;
};

TEST_F(TrailWorld, PrepareSeedsTwoSnapshotsAndASplineAtTheHead)
{
    Ref<SwingTrail> trail = Trail();
    trail->Prepare();
    ASSERT_EQ(trail->snapshots.size(), 2u);
    EXPECT_EQ(trail->curve->KnotCount(), 14u);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_TRUE(Vector3::IsEqual(trail->curve->Knot(i).position, Vector3(2, 0, 0)));
    EXPECT_FLOAT_EQ(trail->RibbonWidth(), 1.0f);
    ASSERT_TRUE(trail->HasRibbon());
    objects.push_back(Ref<OrvanEngine::Object>(trail->ribbonObject.Get()));
    // Three vertices a row, four triangles between rows, written once.
    EXPECT_EQ(trail->bufferSlice.vertexCount, 24);
    EXPECT_EQ(trail->bufferSlice.indexCount, 84);
    EXPECT_EQ(std::vector<int32_t>(trail->meshBuffer->indices.begin(), trail->meshBuffer->indices.begin() + 12),
              (std::vector<int32_t>{3, 4, 0, 4, 1, 0, 4, 5, 1, 5, 2, 1}));
}

TEST_F(TrailWorld, TheSnapshotListGrowsToItsCountAndRecyclesTheOldest)
{
    Ref<SwingTrail> trail = Trail();
    trail->Prepare();
    objects.push_back(Ref<OrvanEngine::Object>(trail->ribbonObject.Get()));
    std::vector<size_t> sizes;
    for (int i = 1; i <= 12; ++i)
    {
        Move(0.1f * float(i));
        Frame();
        sizes.push_back(trail->snapshots.size());
    }
    EXPECT_EQ(sizes.front(), 3u);
    EXPECT_EQ(sizes.back(), 14u);
    const SwingTrail::Snapshot oldest = trail->snapshots.back();
    Frame();
    EXPECT_EQ(trail->snapshots.size(), 14u);
    // The dropped one went back to the pool and is the next one handed out.
    EXPECT_EQ(trail->snapshotPool->Get(), oldest);
    // The head follows the blade every frame; index 1 is the newest sample.
    EXPECT_TRUE(Vector3::IsEqual(trail->snapshots[0]->Midpoint(), trail->HeadMidpoint()));
}

TEST_F(TrailWorld, ALongFrameTakesOneSampleAndKeepsTheRest)
{
    Ref<SwingTrail> trail = Trail();
    trail->sampleRate = 200.0f; // four sample intervals in a 0.02 s frame
    trail->Prepare();
    objects.push_back(Ref<OrvanEngine::Object>(trail->ribbonObject.Get()));
    Frame();
    EXPECT_EQ(trail->snapshots.size(), 3u);
    EXPECT_NEAR(trail->sampleElapsed, 0.015f, 1e-5f);
    Frame();
    EXPECT_EQ(trail->snapshots.size(), 4u);
    EXPECT_NEAR(trail->sampleElapsed, 0.03f, 1e-5f);
}

TEST_F(TrailWorld, AFadeHidesTheTrailAfterItsTime)
{
    // 0.02 s a frame: the level reaches 0 after ten sampling frames and drops below it at the
    // eleventh. At half the frame rate only every second frame samples, and only sampling frames
    // move the fade on: twice the frames.
    struct
    {
        float sampleRate;
        int frames;
    } cases[] = {{50.0f, 11}, {25.0f, 22}};
    Ref<SwingTrail> trail;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sampleRate);
        trail = Trail();
        trail->sampleRate = c.sampleRate;
        trail->Prepare();
        objects.push_back(Ref<OrvanEngine::Object>(trail->ribbonObject.Get()));
        trail->FadeOut(0.2f);
        int frames = 0;
        while (trail->get_gameObject()->get_activeSelf() && frames < 100)
        {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_FALSE(trail->ribbonObject->get_activeSelf());
    }
    trail->ShowTrail();
    EXPECT_TRUE(trail->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(trail->fading);
    EXPECT_FLOAT_EQ(trail->fadeLevel, 1.0f);
}

TEST_F(TrailWorld, ALostRibbonObjectIsMadeAgainByTheNextUpdate)
{
    Ref<SwingTrail> trail = Trail();
    trail->Prepare();
    OrvanEngine::Object::DestroyImmediate(Ref<OrvanEngine::Object>(trail->ribbonObject.Get()));
    EXPECT_FALSE(trail->HasRibbon());
    Frame();
    ASSERT_TRUE(trail->HasRibbon());
    objects.push_back(Ref<OrvanEngine::Object>(trail->ribbonObject.Get()));
    // Its rows are not written until the next sample: every vertex sits at the origin, nothing is drawn.
    for (const Vector3& v : trail->meshBuffer->vertices)
        ASSERT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
}

TEST_F(TrailWorld, TooFewSnapshotsOrRowsAreRaisedToTwoWithAWarning)
{
    Ref<SwingTrail> trail = Trail(1);
    trail->rowCount = 0;
    trail->Prepare();
    objects.push_back(Ref<OrvanEngine::Object>(trail->ribbonObject.Get()));
    EXPECT_EQ(trail->snapshotCount, 2);
    EXPECT_EQ(trail->rowCount, 2);
    EXPECT_EQ(MessagesWith(log, "raised to 2").size(), 1u);
    EXPECT_NO_THROW(Frame());
}

TEST(TrailCurve, SamplingByLengthOnItsCases)
{
    TrailCurve two;
    two.AppendKnot(Vector3(0, 0, 0), Vector3(0, 1, 0));
    two.AppendKnot(Vector3(4, 0, 0), Vector3(0, 1, 0));
    two.RebuildCurve();
    ASSERT_EQ(two.SpanCount(), 1u);
    // One segment, whose length is 0: every share gives the first point.
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_TRUE(Vector3::IsEqual(two.PointAtFraction(t), Vector3(0, 0, 0))) << t;

    TrailCurve line;
    for (int i = 0; i < 4; ++i)
        line.AppendKnot(Vector3(float(i), 0, 0), Vector3(0, 0, 1));
    line.RebuildCurve();
    // The last span is not part of the length: t = 1 ends at the second-last point.
    EXPECT_TRUE(Vector3::IsEqual(line.PointAtFraction(1.0f), Vector3(2, 0, 0)));
    EXPECT_TRUE(Vector3::IsEqual(line.PointAtFraction(-3.0f), Vector3(0, 0, 0)));
    // A quarter of the length is halfway along the first segment, whose missing neighbour
    // before it is its own point: 0.5 x (0.5 + 0.5 x (1 - 0.25)) = 0.4375.
    EXPECT_NEAR(line.PointAtFraction(0.25f).x, 0.4375f, 1e-6f);
    float local = -1.0f;
    EXPECT_EQ(&line.SpanAtFraction(0.0f, local), line.Span(0));
    EXPECT_EQ(local, 0.0f);
    EXPECT_EQ(line.Span(3), nullptr);
    // Catmull-Rom passes through its middle points.
    EXPECT_TRUE(Vector3::IsEqual(TrailCurve::CatmullRom(Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(9, 9, 9), 0.0f), Vector3(1, 2, 3)));
    EXPECT_TRUE(Vector3::IsEqual(TrailCurve::CatmullRom(Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(9, 9, 9), 1.0f), Vector3(4, 5, 6)));
}

TEST_F(TrailWorld, TheRibbonBufferGrowsInStepsAndUploadsOnceAFrame)
{
    Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    objects.push_back(Ref<OrvanEngine::Object>(mesh.Get()));
    RibbonMeshBuffer buffer(mesh, nullptr);
    const BufferSlice a = buffer.Allocate(108, 0);
    EXPECT_EQ(buffer.vertexCapacity, 4 + 216);
    EXPECT_EQ(buffer.indexCapacity, 6); // no index asked for: no index added
    EXPECT_EQ(a.vertexStart, 0);
    const BufferSlice b = buffer.Allocate(180, 708);
    EXPECT_EQ(b.vertexStart, 108);
    EXPECT_EQ(buffer.vertexCapacity, 220 + 216);
    EXPECT_EQ(buffer.indexCapacity, 6 + 756);
    for (const OrvanEngine::Vector2& uv2 : buffer.uv2s)
        ASSERT_TRUE(uv2.x == 1.0f && uv2.y == 0.0f);
    EXPECT_TRUE(buffer.vertexCountDirty);
    buffer.LateUpdate(0.02f, 7);
    buffer.LateUpdate(0.02f, 7); // a second user in the same frame
    EXPECT_EQ(buffer.uploads, 1);
    EXPECT_EQ(mesh->get_vertexCount(), buffer.vertexCapacity);
    EXPECT_FALSE(buffer.vertexCountDirty);
    buffer.LateUpdate(0.02f, 8);
    EXPECT_EQ(buffer.uploads, 2);
}

TEST_F(TrailWorld, RibbonBoundsGrowByTheWrittenBoxAndAreRecalculatedOnceAPeriod)
{
    Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    objects.push_back(Ref<OrvanEngine::Object>(mesh.Get()));
    RibbonMeshBuffer buffer(mesh, nullptr);
    buffer.boundsPeriod = 1.0f;
    TrailCurve curve;
    for (int i = 0; i < 4; ++i)
        curve.AppendKnot(Vector3(float(i), 0, 0), Vector3(0, 1, 0));
    curve.RebuildCurve();
    const BufferSlice slice = buffer.Allocate(3 * 8, 0);
    WriteRibbonRows(curve, buffer, slice, 8, 1.0f, 1.0f, OrvanEngine::Color(1, 1, 1, 1));
    buffer.LateUpdate(0.1f, 1); // the first upload computes them
    EXPECT_FALSE(buffer.uvsDirty);
    EXPECT_NEAR(mesh->get_bounds().get_max().y, 0.5f, 1e-5f);
    // Written again where it was: no coordinate or colour changed, none uploaded again.
    WriteRibbonRows(curve, buffer, slice, 8, 1.0f, 1.0f, OrvanEngine::Color(1, 1, 1, 1));
    EXPECT_FALSE(buffer.uvsDirty);
    EXPECT_FALSE(buffer.colorsDirty);
    EXPECT_TRUE(buffer.verticesDirty);
    buffer.LateUpdate(0.1f, 2);
    EXPECT_EQ(buffer.boundsGrowths, 0);
    // Moved up by 5: the bounds grow to hold it without a pass over the buffer.
    for (size_t i = 0; i < curve.KnotCount(); ++i)
        curve.Knot(i).position = Vector3(float(i), 5, 0);
    curve.RebuildCurve();
    WriteRibbonRows(curve, buffer, slice, 8, 1.0f, 1.0f, OrvanEngine::Color(1, 0, 0, 1));
    EXPECT_TRUE(buffer.colorsDirty);
    buffer.LateUpdate(0.1f, 3);
    EXPECT_EQ(buffer.boundsGrowths, 1);
    EXPECT_NEAR(mesh->get_bounds().get_max().y, 5.5f, 1e-5f);
    EXPECT_NEAR(mesh->get_bounds().get_min().y, -0.5f, 1e-5f) << "grown, not yet tightened";
    // Past the period the whole buffer is measured again.
    buffer.LateUpdate(1.0f, 4);
    EXPECT_NEAR(mesh->get_bounds().get_min().y, 0.0f, 1e-5f) << "the unused vertices at the origin";
}
} // namespace
} // namespace Game::test

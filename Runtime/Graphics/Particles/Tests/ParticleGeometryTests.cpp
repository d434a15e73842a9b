// Particle quads against corners worked out by hand, the texture-sheet coordinates,
// and the render preparation: shared chunk offsets, the index job, the reuse of a
// camera's geometry and what a mode without quads reserves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
ParticleArrays OneParticle(const Vector3f& p, float size, float rotation = 0.0f)
{
    ParticleArrays ps;
    ps.Resize(1);
    for (int k = 0; k < 3; ++k)
    {
        ps.position[k][0] = p[k];
        ps.velocity[k][0] = ps.animatedVelocity[k][0] = 0.0f;
        ps.size[k][0] = size;
        ps.rotation[k][0] = 0.0f;
    }
    ps.rotation[2][0] = rotation;
    ps.color[0] = ColorRGBA32(1, 2, 3, 4);
    ps.randomSeed[0] = 1;
    ps.agePercent[0] = 0.0f;
    ps.invStartLifetime[0] = 1.0f;
    return ps;
}

std::vector<ParticleVertex> Quads(const ParticleRenderSettings& s, const ParticleArrays& ps, const float* sheet = nullptr, uint32_t mask = 0)
{
    ParticleGeometryParams p;
    // An orthographic camera at the origin looking down +z, 10 units wide: no clamp for small particles.
    FillParticleGeometryParams(p, s, Matrix4x4f::identity, true, 10.0f, 100.0f, Matrix4x4f::identity, Matrix4x4f::identity, Vector3f(1, 1, 1));
    p.tilesX = p.tilesY = 2;
    p.uvChannelMask = mask;
    std::vector<ColorRGBA32> colors(ps.Count(), ColorRGBA32(9, 9, 9, 9));
    std::vector<ParticleVertex> out(4 * ps.Count());
    GenerateParticleQuads(p, s, ps, colors.data(), ps.size[0].data(), ps.size[1].data(), sheet, ps.Count(), out.data());
    return out;
}

void ExpectCorners(const std::vector<ParticleVertex>& v, const Vector3f (&want)[4], const char* what)
{
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v[static_cast<size_t>(j)].position[k], want[j][k], 1e-5f) << what << " corner " << j << " axis " << k;
}
} // namespace

TEST(ParticleGeometry, QuadCornersEqualHandComputedOnes)
{
    const Vector3f c(1, 2, 5);
    ParticleRenderSettings s;
    s.maxParticleSize = 1.0f;
    // View alignment with the identity camera: right +x, up +y; top-left first, clockwise.
    ExpectCorners(Quads(s, OneParticle(c, 1.0f)), {c + Vector3f(-0.5f, 0.5f, 0), c + Vector3f(0.5f, 0.5f, 0), c + Vector3f(0.5f, -0.5f, 0),
                                                   c + Vector3f(-0.5f, -0.5f, 0)},
                  "billboard");
    // Turned by 90 degrees the corners move round one place.
    ExpectCorners(Quads(s, OneParticle(c, 1.0f, 1.5707964f)), {c + Vector3f(0.5f, 0.5f, 0), c + Vector3f(0.5f, -0.5f, 0), c + Vector3f(-0.5f, -0.5f, 0),
                                                                c + Vector3f(-0.5f, 0.5f, 0)},
                  "rotated billboard");
    // A pivot of half a size along y moves every corner up by 0.5.
    s.pivot = Vector3f(0, 0.5f, 0);
    ExpectCorners(Quads(s, OneParticle(c, 1.0f)), {c + Vector3f(-0.5f, 1.0f, 0), c + Vector3f(0.5f, 1.0f, 0), c + Vector3f(0.5f, 0.0f, 0),
                                                   c + Vector3f(-0.5f, 0.0f, 0)},
                  "pivot");
    // The screen-size clamp: at most 0.05 of a 10-unit viewport, so half a unit wide.
    s.pivot = Vector3f(0, 0, 0);
    s.maxParticleSize = 0.05f;
    ExpectCorners(Quads(s, OneParticle(c, 4.0f)), {c + Vector3f(-0.25f, 0.25f, 0), c + Vector3f(0.25f, 0.25f, 0), c + Vector3f(0.25f, -0.25f, 0),
                                                   c + Vector3f(-0.25f, -0.25f, 0)},
                  "clamped");
    // Horizontal: in the world's x/z plane, corners 0.5 from the centre along the diagonals.
    s.maxParticleSize = 1.0f;
    s.renderMode = kParticleHorizontalBillboard;
    const std::vector<ParticleVertex> h = Quads(s, OneParticle(c, 1.0f));
    for (const ParticleVertex& v : h)
    {
        EXPECT_NEAR(v.position.y, c.y, 1e-5f);
        EXPECT_NEAR(Magnitude(v.position - c), 0.5f, 1e-5f);
    }
    EXPECT_NEAR(Magnitude(h[0].position - h[2].position), 1.0f, 1e-5f) << "opposite corners";
    // Stretched without velocity: a point at the centre.
    s.renderMode = kParticleStretch;
    for (const ParticleVertex& v : Quads(s, OneParticle(c, 1.0f)))
        EXPECT_NEAR(Magnitude(v.position - c), 0.0f, 1e-5f);
    // A mode above those of quads writes nothing.
    s.renderMode = 9;
    for (const ParticleVertex& v : Quads(s, OneParticle(c, 1.0f)))
        EXPECT_EQ(v.position, Vector3f(0, 0, 0));
}

TEST(ParticleGeometry, SheetFrameFiveEighthsOfTwoByTwoBlendsHalfWayBetweenFramesTwoAndThree)
{
    ParticleRenderSettings s;
    const float frame = 0.625f;
    const std::vector<ParticleVertex> v = Quads(s, OneParticle(Vector3f(0, 0, 5), 1.0f), &frame, 3);
    const float uv0[4][2] = {{0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}};
    const float uv1[4][2] = {{0.5f, 0.5f}, {1, 0.5f}, {1, 0}, {0.5f, 0}};
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(j)].uv0[0], uv0[j][0]);
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(j)].uv0[1], uv0[j][1]);
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(j)].uv1[0], uv1[j][0]);
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(j)].uv1[1], uv1[j][1]);
        EXPECT_FLOAT_EQ(v[static_cast<size_t>(j)].blend, 0.5f);
    }
}

namespace
{
class ParticleRenderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        Renderer::ProcessPendingSceneRefreshes(true);
        GetRendererScene().AdvanceVisibilityFrame();
    }
    ParticleSystemRenderer& NewRenderer(size_t particles)
    {
        const char* const components[] = {"Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("particles", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        ParticleSystem& s = *go->QueryComponent<ParticleSystem>();
        s.Stop();
        s.Clear();
        std::vector<ParticleRecord> records(particles);
        for (ParticleRecord& r : records)
        {
            std::memset(&r, 0, sizeof(r));
            r.startSize[0] = 1.0f;
            r.startLifetime = r.lifetime = 10.0f;
            r.startColor = ColorRGBA32(255, 255, 255, 255);
        }
        s.SetParticles(records.data(), records.size());
        return *go->QueryComponent<ParticleSystemRenderer>();
    }
    std::vector<GameObject*> objects;
};
} // namespace

TEST_F(ParticleRenderTest, RenderersShareOneChunkAndASecondPassOfTheSameCameraReusesIt)
{
    ShaderTestDevice device;
    ParticleSystemRenderer* r[3] = {&NewRenderer(10), &NewRenderer(0), &NewRenderer(5)};
    BaseRenderer* list[3] = {r[0], r[1], r[2]};
    const Matrix4x4f view = Matrix4x4f::identity, clip = Matrix4x4f::identity;
    device.ClearLog();
    ParticleSystemRenderer::PrepareGeometryFor(list, 3, view, clip, 1, true, 10.0f, 100.0f);
    ASSERT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 1u);
    EXPECT_EQ(r[0]->GetVertexOffset(), 0u);
    EXPECT_EQ(r[2]->GetVertexOffset(), 2080u);
    EXPECT_EQ(r[1]->GetDrawnParticleCount(), 0u);
    LoggingDynamicVBO& vbo = *device.GetLoggingDynamicVBO();
    EXPECT_EQ(vbo.stride, 52u);
    // Without native quads an index job writes six indices a quad for the largest system.
    if (!GetGfxDeviceCaps().hasNativeQuads)
    {
        ASSERT_GE(vbo.indices.size(), 60u);
        const uint16_t last[6] = {36, 37, 38, 36, 38, 39};
        EXPECT_EQ(std::memcmp(vbo.indices.data() + 54, last, sizeof(last)), 0);
    }
    ParticleSystemRenderer::PrepareGeometryFor(list, 3, view, clip, 1, true, 10.0f, 100.0f);
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 1u) << "the same camera state reuses the geometry";
    ParticleSystemRenderer::PrepareGeometryFor(list, 3, view, clip, 3, true, 10.0f, 100.0f);
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 2u) << "another culling mask regenerates it";
    // A mode above 4 reserves no vertices.
    r[0]->GetRenderSettingsForWrite().renderMode = 7;
    ParticleSystemRenderer::PrepareGeometryFor(list, 3, view, clip, 5, true, 10.0f, 100.0f);
    EXPECT_EQ(r[0]->GetDrawnParticleCount(), 0u);
    EXPECT_EQ(r[2]->GetVertexOffset(), 0u);
    RenderNodeQueue queue;
    ASSERT_GE(r[2]->AddAsRenderNode(queue, 0), 0);
}

TEST(ParticleGeometry, SortModesDrawFarthestYoungestOrOldestFirst)
{
    struct Case
    {
        int mode;
        float firstAge, firstZ;
    };
    // Ages 10, 0, 50 at depths 5, 20, 1 in front of a camera looking down +z (view = identity,
    // depth negative in front): farthest is z 20, youngest age 0, oldest age 50.
    const Case cases[] = {{1, 0.0f, 20.0f}, {2, 0.0f, 20.0f}, {3, 50.0f, 1.0f}};
    for (const Case& c : cases)
    {
        ParticleArrays ps = OneParticle(Vector3f(0, 0, 5), 1.0f);
        ps.Resize(3);
        const float ages[3] = {10, 0, 50}, z[3] = {5, 20, 1};
        for (size_t i = 0; i < 3; ++i)
        {
            ps.agePercent[i] = ages[i];
            ps.position[0][i] = ps.position[1][i] = 0.0f;
            ps.position[2][i] = z[i];
            ps.randomSeed[i] = static_cast<uint32_t>(i);
        }
        Matrix4x4f view = Matrix4x4f::identity;
        view.Get(2, 2) = -1.0f;   // looking down +z: points ahead have negative view depth
        SortParticlesForDrawing(ps, 3, c.mode, view);
        EXPECT_EQ(ps.agePercent[0], c.firstAge) << c.mode;
        EXPECT_EQ(ps.position[2][0], c.firstZ) << c.mode;
        EXPECT_EQ(ps.randomSeed[0], ps.agePercent[0] == 0.0f ? 1u : 2u) << "every array moves with its particle";
    }
}

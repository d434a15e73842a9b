// Mesh particles: sections of 16-bit vertex ranges, mesh copies against hand-computed
// vertices and colours, and the render preparation's chunks and draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Particles/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Drives mesh particle generation at two levels. The lower level fills a plan with mesh entries,
// lays out its vertex format, cuts the particles into sections and then generates vertex and index
// bytes, which tests read back through a small view. That order matters: the byte buffers take
// their size from the sections and the stride. The upper level builds real objects with renderers
// and lets the render preparation do the same work into a logging device. The fixture owns the
// objects and meshes created on the way and destroys them after the test.
ParticleArrays MeshTestParticles(size_t n, float size = 1.0f)
{
    ParticleArrays ps;
    ps.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            ps.position[k][i] = ps.velocity[k][i] = ps.animatedVelocity[k][i] = ps.rotation[k][i] = 0.0f;
            ps.size[k][i] = size;
        }
        ps.color[i] = ColorRGBA32(255, 255, 255, 255);
        // Seeds start at 1 and differ between particles, so choices drawn from the seed can differ
        // between them too.
        ps.randomSeed[i] = static_cast<uint32_t>(i + 1);
        ps.agePercent[i] = 0.0f;
        ps.invStartLifetime[i] = 1.0f;
    }
    return ps;
}

// A right triangle in the xy plane: (0,0,0), (1,0,0), (0,1,0), vertex 0 coloured.
Mesh* NewMeshParticleTriangle(bool colored, bool normals = true)
{
    // The caller owns the mesh; tests hand it to Keep so that TearDown destroys it.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3f up[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // 128 / 255 comes back as exactly 128 in an 8-bit channel, so green can be compared without a
    // tolerance.
    const ColorRGBAf colors[3] = {{1, 128 / 255.0f, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    mesh->SetVertices(positions, 3);
    // Without normals the vertex shrinks from 36 to 24 bytes, which gives a second stride to test
    // with.
    if (normals)
        mesh->SetNormals(up, 3);
    if (colored)
        mesh->SetColors(colors, 3);
    mesh->SetUVs(0, uv, 2, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles, true);
    return mesh;
}

// The two vertex fields the tests compare, copied out of the raw bytes.
struct MeshVertexView
{
    Vector3f position;
    ColorRGBA32 color;
};

// Finds vertex v by the plan's stride, so the plan must already be laid out. Position is read at
// the start of the vertex and colour at the plan's own offset; copying by memcpy avoids any demand
// on the alignment of the bytes.
MeshVertexView VertexAt(const MeshParticlePlan& plan, const std::vector<uint8_t>& bytes, size_t v)
{
    MeshVertexView out;
    std::memcpy(&out.position, bytes.data() + v * plan.stride, 12);
    std::memcpy(&out.color, bytes.data() + v * plan.stride + plan.colorOffset, 4);
    return out;
}

class MeshParticleTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Objects go before meshes, because their renderers were given those meshes through
        // SetMesh.
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        for (Mesh* m : meshes)
            DestroyObject(m);
        // The renderer scene is shared by all tests, so pending refreshes are worked off here and
        // not left to the next test.
        Renderer::ProcessPendingSceneRefreshes(true);
        GetRendererScene().AdvanceVisibilityFrame();
    }
    // One plan over the given meshes, laid out as the renderer lays it out.
    MeshParticlePlan PlanOf(std::initializer_list<Mesh*> list)
    {
        MeshParticlePlan plan;
        for (Mesh* m : list)
        {
            // Taking the entry also raises meshCount. The counts of 3 below hold only for the
            // single triangle of NewMeshParticleTriangle.
            MeshParticlePlan::Entry& e = plan.meshes[plan.meshCount++];
            e.data = m->GetSharedMeshData();
            e.indices = m->GetSharedMeshData()->GetIndices();
            e.indexCount = 3;
            e.vertexCount = 3;
            e.uvDimension[0] = 2;
        }
        // Needs the entries filled in first. One layout serves all meshes of the plan, so a mesh
        // with colours and one without get the same stride. No sections exist yet: the caller
        // plans those.
        LayOutMeshParticleVertices(plan);
        return plan;
    }
    std::vector<uint8_t> Generate(const MeshParticlePlan& plan, const ParticleArrays& ps, const ParticleRenderSettings& s, std::vector<uint16_t>* indices = nullptr)
    {
        ParticleGeometryParams p;
        // The x sizes stand in for all three axes, so particles given to this helper need a
        // uniform size.
        std::vector<float> sizes(ps.size[0].begin(), ps.size[0].end());
        float* const axes[3] = {sizes.data(), sizes.data(), sizes.data()};
        // Sized from the plan's sections, so PlanMeshParticleSections, or sections set by hand,
        // must come before this call.
        std::vector<uint8_t> bytes(static_cast<size_t>(plan.VertexCount()) * plan.stride);
        // The vector starts at zero and IndexCount includes padding, so a padding slot reads 0
        // whether or not the generator writes it.
        std::vector<uint16_t> local(plan.IndexCount());
        GenerateMeshParticles(plan, p, s, true, ps, ps.color.data(), axes, nullptr, bytes.data(), local.data());
        if (indices)
            *indices = local;
        return bytes;
    }
    ParticleSystemRenderer& NewMeshRenderer(size_t particles, Mesh* mesh)
    {
        const char* const components[] = {"Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("mesh particles", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        ParticleSystem& s = *go->QueryComponent<ParticleSystem>();
        // Stopped and emptied first, so that the particles set below are the only ones.
        s.Stop();
        s.Clear();
        std::vector<ParticleRecord> records(particles);
        for (size_t i = 0; i < particles; ++i)
        {
            std::memset(&records[i], 0, sizeof(ParticleRecord));
            // Particle i stands at x = i, which lets a test tell the copies apart in the vertex
            // data.
            records[i].position[0] = static_cast<float>(i);
            records[i].startSize[0] = 1.0f;
            records[i].startLifetime = records[i].lifetime = 10.0f;
            records[i].startColor = ColorRGBA32(255, 255, 255, 255);
            records[i].axisOfRotation[2] = 1.0f;
        }
        s.SetParticles(records.data(), records.size());
        ParticleSystemRenderer& r = *go->QueryComponent<ParticleSystemRenderer>();
        r.GetRenderSettingsForWrite().renderMode = kParticleMesh;
        r.SetMesh(0, mesh);
        return r;
    }
    Mesh* Keep(Mesh* m)
    {
        meshes.push_back(m);
        return m;
    }
    std::vector<GameObject*> objects;
    std::vector<Mesh*> meshes;
};
} // namespace

TEST_F(MeshParticleTest, SectionsStayBelow65535VerticesAndEightOfThemCutTheRestWithAWarning)
{
    // A mesh size and particle count with the expected result; warning is the vertex count named
    // in the message, or null where nothing may be logged.
    struct Case
    {
        uint32_t vertices;
        size_t particles;
        int drawn, sections;
        const char* warning;
    };
    const Case cases[] = {
        {1000, 65, 65, 1, nullptr},
        {1000, 66, 66, 2, nullptr},
        {1000, 520, 520, 8, nullptr},
        {1000, 521, 520, 8, "524281"},   // 521000 is below the limit: one above it is reported
        {1000, 600, 520, 8, "600000"},
        {30000, 20, 16, 8, "600000"},
        {10, 3, 3, 1, nullptr},
        {20001, 6, 6, 2, nullptr},   // three copies of 60003 indices a section: an odd end
    };
    for (const Case& c : cases)
    {
        MeshParticlePlan plan;
        // Only the counts are set: sections are cut from numbers alone, so no real mesh of 30000
        // vertices is needed.
        plan.meshCount = 1;
        plan.meshes[0].vertexCount = c.vertices;
        plan.meshes[0].indexCount = 3 * c.vertices;
        const ParticleArrays ps = MeshTestParticles(c.particles);
        // Must exist before the planning call, or the warning would be missed.
        LogCapture log;
        PlanMeshParticleSections(plan, ps, c.particles);
        const std::string what = std::to_string(c.particles) + " particles of " + std::to_string(c.vertices) + " vertices";
        ASSERT_EQ(plan.sectionCount, c.sections) << what;
        // Section entries are running ends, not sizes, so the last one is the total drawn. With
        // 30000 vertices two copies fit a section, and eight sections draw 16 of 20 particles.
        EXPECT_EQ(plan.sectionParticle[plan.sectionCount - 1], c.drawn) << what;
        EXPECT_EQ(plan.VertexCount(), static_cast<uint32_t>(c.drawn) * c.vertices) << what;
        for (int k = 0; k < plan.sectionCount; ++k)
        {
            const int32_t start = k ? plan.sectionVertices[k - 1] : 0;
            // 65 copies of 1000 vertices make 65000 and fit; a 66th would make 66000 and opens a
            // new section.
            EXPECT_LT(plan.sectionVertices[k] - start, 65535) << what << " section " << k;
            // Index buffer offsets are whole 4 bytes on Metal: each section starts at an even index.
            const uint32_t first = plan.SectionFirstIndex(k);
            EXPECT_EQ(first % 2, 0u) << what << " section " << k;
            // The section's end leaves out padding. For 20001 vertices the first section ends at
            // index 180009, the second starts at 180010 and ends at 360019, again 180009 indices.
            EXPECT_EQ(static_cast<int32_t>(plan.sectionIndices[k]) - static_cast<int32_t>(first), (plan.sectionParticle[k] - (k ? plan.sectionParticle[k - 1] : 0)) * 3 * static_cast<int32_t>(c.vertices))
                << what << " section " << k;
        }
        EXPECT_EQ(plan.IndexCount() % 2, 0u) << what;
        if (c.warning)
        {
            EXPECT_TRUE(log.ExpectMessages({"Mesh particle system has too many vertices - some particles will be ignored (" + std::string(c.warning) +
                                            " exceeds limit of 524280)"}))
                << what;
        }
        else
            EXPECT_TRUE(log.ExpectNothing()) << what;
    }
}

TEST_F(MeshParticleTest, CopiesAreTurnedSizedAndColouredAsWorkedOutByHand)
{
    Mesh* colored = Keep(NewMeshParticleTriangle(true));
    const MeshParticlePlan base = PlanOf({colored});
    EXPECT_EQ(base.normalTangentMask, 2);
    // Position, normal, colour and a two-component uv, in bytes.
    EXPECT_EQ(base.stride, 12 + 12 + 4 + 8);
    EXPECT_EQ(base.channelMask, 1u | 2u | 4u | 8u);
    ParticleRenderSettings s;
    // Size 2 at (10, 0, 0), turned 90 degrees about a zero axis: about (0, 1, 0), x goes to -z.
    ParticleArrays ps = MeshTestParticles(1, 2.0f);
    ps.position[0][0] = 10.0f;
    ps.rotation[2][0] = 1.5707963f;
    // The flag is set after the arrays were sized, so the axis arrays get their one entry by hand.
    ps.hasRotationAxis = true;
    for (int k = 0; k < 3; ++k)
        ps.rotationAxis[k].assign(1, 0.0f);
    // A copy, so that base stays a layout without sections.
    MeshParticlePlan plan = base;
    PlanMeshParticleSections(plan, ps, 1);
    std::vector<uint16_t> indices;
    std::vector<uint8_t> bytes = Generate(plan, ps, s, &indices);
    // Vertex 1 grows from (1, 0, 0) to (2, 0, 0), turns to (0, 0, -2) and moves by 10 along x.
    // Vertex 2 lies on the axis, so it is only scaled and moved.
    const Vector3f want[3] = {{10, 0, 0}, {10, 0, -2}, {10, 2, 0}};
    for (size_t v = 0; v < 3; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(VertexAt(plan, bytes, v).position[k], want[v][k], 1e-5f) << "vertex " << v << " axis " << k;
    // A white particle on the coloured vertex takes the vertex's colour.
    EXPECT_EQ(VertexAt(plan, bytes, 0).color.GetUInt32(), ColorRGBA32(255, 128, 0, 255).GetUInt32());
    // Three indices and one slot of padding: the next system starts at an even index.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 0}));
    // A grey particle on a white mesh keeps its grey; a pivot of (0, 0, 1) moves it by -(y size)^2 along y.
    Mesh* white = Keep(NewMeshParticleTriangle(false));
    // The new plan has no sections, so they are planned again before generating.
    plan = PlanOf({white});
    ps.rotation[2][0] = 0.0f;
    ps.color[0] = ColorRGBA32(128, 128, 128, 128);
    s.pivot = Vector3f(0, 0, 1);
    PlanMeshParticleSections(plan, ps, 1);
    bytes = Generate(plan, ps, s);
    EXPECT_EQ(VertexAt(plan, bytes, 0).color.GetUInt32(), ColorRGBA32(128, 128, 128, 128).GetUInt32());
    // The size is 2, so the shift is -4: vertex 0 goes from y 0 to -4, vertex 2 from 2 to -2.
    EXPECT_NEAR(VertexAt(plan, bytes, 0).position.y, -4.0f, 1e-5f);
    EXPECT_NEAR(VertexAt(plan, bytes, 2).position.y, 2.0f - 4.0f, 1e-5f);
}

TEST_F(MeshParticleTest, TwoMeshesAreChosenByEachParticlesRandomValueAndSectionIndicesRestartAtZero)
{
    Mesh* first = Keep(NewMeshParticleTriangle(true));
    Mesh* second = Keep(NewMeshParticleTriangle(false));
    MeshParticlePlan plan = PlanOf({first, second});
    ParticleArrays ps = MeshTestParticles(40);
    PlanMeshParticleSections(plan, ps, 40);
    const std::vector<uint8_t> bytes = Generate(plan, ps, ParticleRenderSettings());
    // Counts the picks of the first mesh, so the test fails if the 40 seeds all land on one mesh
    // and the comparison proves little.
    int firsts = 0;
    for (size_t i = 0; i < 40; ++i)
    {
        // The key's value of each seed, as the xorshift128 transcription gives it.
        const float r = ParticleRandom01(ps.randomSeed[i], 0xBC524E5Fu);
        // A value of exactly 0.5 still belongs to the first mesh.
        const int want = r <= 0.5f ? 0 : 1;
        EXPECT_EQ(MeshForParticle(plan, ps.randomSeed[i]), want) << "particle " << i;
        // Both meshes have 3 vertices and the 120 vertices fit one section, so particle i's copy
        // begins at vertex 3 * i whichever mesh it uses.
        firsts += want == 0;
        // Only the first mesh has a coloured vertex 0.
        EXPECT_EQ(VertexAt(plan, bytes, 3 * i).color.g, want == 0 ? 128 : 255) << "particle " << i;
    }
    EXPECT_GT(firsts, 0);
    EXPECT_LT(firsts, 40);
    // Two sections: the second's indices count from its own first vertex.
    plan.meshes[0].vertexCount = plan.meshes[1].vertexCount = 3;
    // Sections set by hand, since two triangles would never fill one. Only the first two of the 40
    // particles are covered.
    MeshParticlePlan cut = plan;
    cut.sectionCount = 2;
    cut.sectionParticle[0] = 1, cut.sectionVertices[0] = 3, cut.sectionIndices[0] = 3;
    // Running ends again: 3 indices from the even start 4 end at 7, not at 6.
    cut.sectionParticle[1] = 2, cut.sectionVertices[1] = 6, cut.sectionIndices[1] = 7;
    std::vector<uint16_t> indices;
    Generate(cut, ps, ParticleRenderSettings(), &indices);
    // The second section starts at index 4 (a padding slot before it), the total is padded to 8.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 0, 0, 1, 2, 0}));
}

TEST_F(MeshParticleTest, MeshRenderersGetAChunkPerStrideAndDrawEachSectionInTheSystemsSpace)
{
    ShaderTestDevice device;
    Mesh* lit = Keep(NewMeshParticleTriangle(true, true));
    Mesh* flat = Keep(NewMeshParticleTriangle(true, false));
    ParticleSystemRenderer* r[3] = {&NewMeshRenderer(4, lit), &NewMeshRenderer(2, flat), &NewMeshRenderer(3, lit)};
    // The renderer with the other stride sits between the two that match, so sharing a chunk
    // cannot depend on being neighbours in the list.
    BaseRenderer* list[3] = {r[0], r[1], r[2]};
    // Drops the calls made while building, so the count below covers the preparation alone.
    device.ClearLog();
    ParticleSystemRenderer::PrepareGeometryFor(list, 3, Matrix4x4f::identity, Matrix4x4f::identity, 1, true, 10.0f, 100.0f);
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk").size(), 2u) << "strides 24 and 36";
    EXPECT_EQ(r[1]->GetMeshPlan().stride, 24u);
    EXPECT_EQ(r[0]->GetMeshPlan().stride, 36u);
    // The two renderers of stride 36 share a chunk: the second after the first's 12 vertices.
    EXPECT_EQ(r[0]->GetVertexOffset(), 0u);
    // Offsets are in bytes: 4 particles of 3 vertices, 36 bytes each, give 432, and their 12
    // indices of 2 bytes give 24.
    EXPECT_EQ(r[2]->GetVertexOffset(), 12u * 36u);
    EXPECT_EQ(r[2]->GetIndexOffset(), 12u * 2u);
    EXPECT_EQ(r[2]->GetDrawnParticleCount(), 3u);
    // The last chunk written (stride 36): particle i's copy moved i along x, indices by section.
    LoggingDynamicVBO& vbo = *device.GetLoggingDynamicVBO();
    // 12 vertices of the first system and 9 of the third; the vertices are held as bytes.
    ASSERT_EQ(vbo.vertices.size(), 21u * 36u);
    const MeshParticlePlan& plan = r[2]->GetMeshPlan();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(VertexAt(plan, vbo.vertices, 12 + 3 * i + 1).position.x, static_cast<float>(i) + 1.0f, 1e-5f) << "particle " << i;
    // 12 and 9 indices, the second system's padded to an even count.
    ASSERT_EQ(vbo.indices.size(), 22u);
    // The fourth index of the second system points to its second copy. It is 3 and not 15, because
    // indices count from the system's own vertex offset.
    EXPECT_EQ(vbo.indices[12 + 3], 3u);
    // Drawn as one indexed range from the renderer's offsets.
    RenderNodeQueue queue;
    // A negative result means no node was added, as the last check of this test expects.
    const int node = r[2]->AddAsRenderNode(queue, 0);
    ASSERT_GE(node, 0);
    device.ClearLog();
    ChannelAssignments channels;
    queue.GetNode(static_cast<size_t>(node)).draw(queue, static_cast<uint32_t>(node), channels, 0);
    EXPECT_EQ(device.Calls("DynamicVBO.DrawChunk").size(), 1u);
    // A renderer without a usable mesh draws nothing.
    r[1]->SetMesh(0, nullptr);
    // The changed culling mask, 2 after 1, makes the geometry be prepared anew; the same camera
    // state would reuse what was built while the mesh was still set.
    ParticleSystemRenderer::PrepareGeometryFor(list, 3, Matrix4x4f::identity, Matrix4x4f::identity, 2, true, 10.0f, 100.0f);
    EXPECT_EQ(r[1]->GetDrawnParticleCount(), 0u);
    EXPECT_LT(r[1]->AddAsRenderNode(queue, 0), 0);
}

// Mesh shapes: particles start on a mesh's vertices, edges or triangles, leave along its
// normals and take its vertex colours; a mesh that changes or goes away is followed; a skinned
// renderer's shape samples its pose.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Particles/ParticleSystem.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Two triangles in two sub-meshes: a big one in the z = 0 plane facing +z (area 2), a
// small one in the x = 5 plane facing +x (area 0.5), each vertex coloured.
Mesh* NewTwoTriangleMesh()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[6] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 0, 0}, {5, 1, 0}, {5, 0, 1}};
    const Vector3f normals[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    const ColorRGBAf colors[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    mesh->SetVertices(positions, 6);
    mesh->SetNormals(normals, 6);
    mesh->SetColors(colors, 6);
    mesh->SetSubMeshCount(2, false);
    const uint32_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5};
    mesh->SetTriangles(first, 3, 0, kPrimitiveTriangles, true);
    mesh->SetTriangles(second, 3, 1, kPrimitiveTriangles, true);
    return mesh;
}

// Barycentric weights of p in triangle (a, b, c); nothing when p is off its plane.
bool Weights(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float w[3])
{
    const Vector3f n = Cross(b - a, c - a);
    const float area2 = Magnitude(n);
    if (std::fabs(Dot(p - a, n / area2)) > 1e-4f)
        return false;
    w[0] = Dot(Cross(b - p, c - p), n) / (area2 * area2);
    w[1] = Dot(Cross(c - p, a - p), n) / (area2 * area2);
    w[2] = 1.0f - w[0] - w[1];
    return true;
}

class ParticleMeshShapeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        if (mesh)
            DestroyObject(mesh);
    }
    ParticleSystem& NewMeshSystem(int32_t placement, int particles = 400)
    {
        const char* const components[] = {"Transform", "ParticleSystem", nullptr};
        GameObject* go = CreateGameObjectWithComponents("mesh shape", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        ParticleSystem& s = *go->QueryComponent<ParticleSystem>();
        s.Stop();
        s.Clear();
        s.GetSettings().autoRandomSeed = false;
        s.GetSettings().randomSeed = 11;
        s.ReseedModules();
        s.Emission().rate = MinMaxCurve(0.0f);
        s.Emission().m_BurstCount = 1;
        s.Emission().burstMinCount[0] = s.Emission().burstMaxCount[0] = particles;
        s.Emission().burstTime[0] = 0.0f;
        s.Initial().startLifetime = MinMaxCurve(100.0f);
        s.Initial().startSpeed = MinMaxCurve(0.0f);
        s.Initial().gravityModifier = 0.0f;
        s.Initial().maxNumParticles = 1000;
        if (!mesh)
            mesh = NewTwoTriangleMesh();
        ShapeModule& shape = s.Shape();
        shape.enabled = true;
        shape.type = kShapeMesh;
        shape.m_Mesh = mesh;
        shape.placementMode = placement;
        return s;
    }
    static void Emit(ParticleSystem& s)
    {
        s.Play();
        s.UpdateImmediate(false, 0.0001f);
    }
    std::vector<GameObject*> objects;
    Mesh* mesh = nullptr;
};
} // namespace

TEST_F(ParticleMeshShapeTest, TheTriangleTableHoldsEveryTriangleLargestFirstWithItsArea)
{
    ParticleSystem& s = NewMeshSystem(kPlaceOnTriangle);
    Emit(s);
    const std::vector<MeshTriangleRecord>& table = s.Shape().Triangles();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_FLOAT_EQ(table[0].area, 2.0f);
    EXPECT_FLOAT_EQ(table[1].area, 0.5f);
    EXPECT_EQ(table[1].index[0], 3u);
    EXPECT_FLOAT_EQ(s.Shape().TotalArea(), 2.5f);
    // Only sub-mesh 1 with the material index in use.
    ParticleSystem& only = NewMeshSystem(kPlaceOnTriangle);
    only.Shape().m_UseMeshMaterialIndex = true;
    only.Shape().m_MeshMaterialIndex = 1;
    Emit(only);
    ASSERT_EQ(only.Shape().Triangles().size(), 1u);
    for (size_t i = 0; i < only.GetParticleCount(); ++i)
        ASSERT_FLOAT_EQ(only.GetParticles().position[0][i], 5.0f) << "particle " << i << " off sub-mesh 1";
}

TEST_F(ParticleMeshShapeTest, VertexPlacementStartsOnEveryVertexWithItsNormalAndColour)
{
    ParticleSystem& s = NewMeshSystem(kPlaceOnVertex);
    s.Initial().startSpeed = MinMaxCurve(2.0f);
    Emit(s);
    const ParticleArrays& ps = s.GetParticles();
    ASSERT_EQ(ps.Count(), 400u);
    const Vector3f vertices[6] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 0, 0}, {5, 1, 0}, {5, 0, 1}};
    const ColorRGBA32 colors[6] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    std::set<int> reached;
    for (size_t i = 0; i < ps.Count(); ++i)
    {
        // A burst is born at the end of its step: it has not moved yet.
        const Vector3f v(ps.velocity[0][i], ps.velocity[1][i], ps.velocity[2][i]);
        const Vector3f start = ps.Position(i);
        int found = -1;
        for (int k = 0; k < 6; ++k)
            if (Magnitude(start - vertices[k]) < 1e-4f)
                found = k;
        ASSERT_GE(found, 0) << "particle " << i << " starts on no vertex: " << start.x << " " << start.y << " " << start.z << " v " << v.x << " " << v.y << " " << v.z;
        reached.insert(found);
        const Vector3f normal = found < 3 ? Vector3f(0, 0, 2) : Vector3f(2, 0, 0);
        EXPECT_LT(Magnitude(v - normal), 1e-5f) << "particle " << i;
        // White start colour times the vertex's: (255 x (m + 1)) >> 8 gives m.
        EXPECT_EQ(ps.color[i].GetUInt32(), colors[found].GetUInt32()) << "particle " << i;
    }
    EXPECT_EQ(reached.size(), 6u);
}

TEST_F(ParticleMeshShapeTest, TriangleAndEdgePlacementStayOnTheirTrianglesAndReachEveryEdge)
{
    const Vector3f corners[2][3] = {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{5, 0, 0}, {5, 1, 0}, {5, 0, 1}}};
    for (int32_t placement : {kPlaceOnTriangle, kPlaceOnEdge})
    {
        ParticleSystem& s = NewMeshSystem(placement, 800);
        s.Shape().m_MeshNormalOffset = 0.0f;
        Emit(s);
        const ParticleArrays& ps = s.GetParticles();
        ASSERT_EQ(ps.Count(), 800u);
        std::set<int> edges;
        int onBig = 0;
        for (size_t i = 0; i < ps.Count(); ++i)
        {
            const Vector3f p = ps.Position(i);
            int t = -1;
            float w[3] = {0, 0, 0};
            for (int k = 0; k < 2 && t < 0; ++k)
                if (Weights(p, corners[k][0], corners[k][1], corners[k][2], w) && w[0] >= -1e-4f && w[1] >= -1e-4f && w[2] >= -1e-4f)
                    t = k;
            ASSERT_GE(t, 0) << "particle " << i << " at " << p.x << " " << p.y << " " << p.z << " outside both triangles";
            onBig += t == 0;
            if (placement == kPlaceOnEdge)
            {
                int zero = -1;
                for (int k = 0; k < 3; ++k)
                    if (std::fabs(w[k]) < 1e-4f)
                        zero = k;
                ASSERT_GE(zero, 0) << "particle " << i << " on no edge";
                edges.insert(3 * t + zero);
            }
        }
        // By area: four in five on the big triangle.
        EXPECT_NEAR(onBig / 800.0, 0.8, 0.06) << placement;
        if (placement == kPlaceOnEdge)
        {
            EXPECT_EQ(edges.size(), 6u) << "every edge of both triangles";
        }
    }
}

TEST_F(ParticleMeshShapeTest, AnEditedMeshIsSampledAgainAndAGoneOrMissingMeshLeavesTheInitialStart)
{
    ParticleSystem& s = NewMeshSystem(kPlaceOnVertex, 50);
    Emit(s);
    ASSERT_EQ(s.Shape().Triangles().size(), 2u);
    // Moved ten units up: the next burst starts there.
    Vector3f moved[6] = {{0, 10, 0}, {2, 10, 0}, {0, 12, 0}, {5, 10, 0}, {5, 11, 0}, {5, 10, 1}};
    mesh->SetVertices(moved, 6);
    s.Clear();
    Emit(s);
    ASSERT_EQ(s.GetParticleCount(), 50u);
    for (size_t i = 0; i < s.GetParticleCount(); ++i)
        ASSERT_GE(s.GetParticles().position[1][i], 10.0f - 1e-4f) << "particle " << i << " placed on the mesh before its edit";
    // The mesh destroyed, or a renderer shape with no renderer: the initial start stays.
    DestroyObject(mesh);
    mesh = nullptr;
    for (int32_t type : {kShapeMesh, kShapeMeshRenderer, kShapeSkinnedMeshRenderer})
    {
        s.Clear();
        s.Shape().type = type;
        s.Initial().startColor.maxColor = ColorRGBA32(128, 128, 128, 255);
        Emit(s);
        ASSERT_EQ(s.GetParticleCount(), 50u);
        EXPECT_TRUE(s.Shape().Triangles().empty());
        for (size_t i = 0; i < s.GetParticleCount(); ++i)
        {
            EXPECT_LT(Magnitude(s.GetParticles().Position(i)), 1e-6f) << type;
            EXPECT_EQ(s.GetParticles().color[i].r, 128) << type;
        }
    }
}

TEST_F(ParticleMeshShapeTest, AMeshRendererShapeSamplesTheRenderersMesh)
{
    const char* const components[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject* holder = CreateGameObjectWithComponents("mesh holder", components);
    ASSERT_NE(holder, nullptr);
    objects.push_back(holder);
    ParticleSystem& s = NewMeshSystem(kPlaceOnVertex, 60);
    s.Shape().type = kShapeMeshRenderer;
    s.Shape().m_Mesh = PPtr<Mesh>();
    MeshRenderer* renderer = holder->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    holder->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    s.Shape().m_MeshRenderer = renderer;
    Emit(s);
    ASSERT_EQ(s.Shape().Triangles().size(), 2u);
    for (size_t i = 0; i < s.GetParticleCount(); ++i)
    {
        const Vector3f p = s.GetParticles().Position(i);
        EXPECT_TRUE(std::fabs(p.z) < 1e-5f || std::fabs(p.x - 5.0f) < 1e-5f) << "particle " << i << " not on the renderer's mesh";
    }
}

namespace
{
// The skinned strip: six vertices in three rows, row 0 on bone 0, row 2 on bone 1 (bind pose
// one unit up), the middle row half on each.
Mesh* NewSkinnedStrip()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f v[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
    mesh->SetVertices(v, 6);
    const uint32_t tris[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    mesh->SetTriangles(tris, 12, 0, kPrimitiveTriangles, true);
    Matrix4x4f bind[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    bind[1].SetTranslate(Vector3f(0, -1, 0));
    mesh->SetBindposes(bind, 2);
    std::vector<BoneInfluence> w(6);
    for (int i = 0; i < 6; ++i)
    {
        w[i] = BoneInfluence{{1, 0, 0, 0}, {i >= 4 ? 1 : 0, 0, 0, 0}};
        if (i == 2 || i == 3)
            w[i] = BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}};
    }
    EXPECT_TRUE(mesh->SetBoneWeights(w.data(), w.size()));
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

// A skinned renderer's shape samples the posed surface in the system's space: with bone 1 turned
// a quarter about z at (0, 1), every vertex particle lies on a bent vertex (none on the bind pose's
// upper rows), all six are reached, and when the bone turns back the next burst follows it.
TEST_F(ParticleMeshShapeTest, ASkinnedRenderersShapeSamplesItsPoseInTheSystemsSpace)
{
    Mesh* strip = NewSkinnedStrip();
    const char* const boneComponents[] = {"Transform", nullptr};
    const char* const rendererComponents[] = {"Transform", "SkinnedMeshRenderer", nullptr};
    GameObject* bone0 = CreateGameObjectWithComponents("bone0", boneComponents);
    GameObject* bone1 = CreateGameObjectWithComponents("bone1", boneComponents);
    GameObject* skin = CreateGameObjectWithComponents("strip", rendererComponents);
    ASSERT_TRUE(bone0 && bone1 && skin);
    objects.insert(objects.end(), {bone0, bone1, skin});
    bone1->GetComponentTransform().SetPosition(Vector3f(0, 1, 0));
    bone1->GetComponentTransform().SetRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    SkinnedMeshRenderer& renderer = *skin->QueryComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(strip);
    renderer.SetQuality(2);
    renderer.SetBones({bone0->GetComponentTransform().GetInstanceID(), bone1->GetComponentTransform().GetInstanceID()});

    ParticleSystem& s = NewMeshSystem(kPlaceOnVertex, 200);
    s.Shape().type = kShapeSkinnedMeshRenderer;
    s.Shape().m_SkinnedMeshRenderer = &renderer;
    // The system stands at (10, 0, 0) and simulates in its own space.
    s.GetComponentTransform().SetPosition(Vector3f(10, 0, 0));
    Emit(s);
    // Bone 1 maps (x, y) to (0, 1) + rot90(x, y - 1) = (1 - y, 1 + x); the middle row blends.
    const Vector3f bent[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {-1, 1, 0}, {-1, 2, 0}};
    const auto nearest = [&](const Vector3f& p) {
        for (int v = 0; v < 6; ++v)
            if (Magnitude(p - (bent[v] - Vector3f(10, 0, 0))) < 1e-4f)
                return v;
        return -1;
    };
    ASSERT_EQ(s.GetParticleCount(), 200u);
    std::set<int> reached;
    for (size_t i = 0; i < s.GetParticleCount(); ++i)
    {
        const int v = nearest(s.GetParticles().Position(i));
        ASSERT_GE(v, 0) << "particle " << i << " off the posed strip";
        reached.insert(v);
    }
    EXPECT_EQ(reached.size(), 6u);
    // Bone 1 straight again: a new burst lies on the bind pose's rows.
    bone1->GetComponentTransform().SetRotation(Quaternionf(0, 0, 0, 1));
    s.Stop();
    s.Clear();
    Emit(s);
    ASSERT_EQ(s.GetParticleCount(), 200u);
    bool upper = false;
    for (size_t i = 0; i < s.GetParticleCount(); ++i)
    {
        const Vector3f p = s.GetParticles().Position(i) + Vector3f(10, 0, 0);
        EXPECT_LT(std::fabs(p.x - std::round(p.x)) + std::fabs(p.y - std::round(p.y)) + std::fabs(p.z), 1e-4f) << "particle " << i;
        EXPECT_GE(p.x, -1e-4f) << "particle " << i << " still on the bent pose";
        upper = upper || p.y > 1.5f;
    }
    EXPECT_TRUE(upper);
    DestroyObject(strip);
}

// The deferred paths' light volumes: closed, wound outwards like the engine's meshes,
// and large enough to hold the whole light (the unit sphere, the unit cone).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "Tools/orvan-databuild/LightMeshes.h"

namespace
{
float LMTDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3f LMTCross(const Vector3f& a, const Vector3f& b) { return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }

// Every face's outward plane leaves `inside` behind it, and every edge is shared by exactly two faces.
void ExpectClosedAndOutward(const LightMeshGeometry& g, const Vector3f& centre, const char* name)
{
    ASSERT_EQ(g.triangles.size() % 3, 0u) << name;
    ASSERT_EQ(g.normals.size(), g.vertices.size()) << name;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t i = 0; i < g.triangles.size(); i += 3)
    {
        const Vector3f& a = g.vertices[g.triangles[i]];
        const Vector3f n = LMTCross(g.vertices[g.triangles[i + 1]] - a, g.vertices[g.triangles[i + 2]] - a);
        EXPECT_GT(LMTDot(n, a - centre), 0.0f) << name << " face " << i / 3 << " is wound inwards";
        for (int k = 0; k < 3; ++k)
            ++edges[std::make_pair(g.triangles[i + k], g.triangles[i + (k + 1) % 3])];
    }
    for (const auto& [edge, count] : edges)
    {
        EXPECT_EQ(count, 1) << name << " edge " << edge.first << "-" << edge.second << " runs one way twice";
        EXPECT_EQ(edges.count(std::make_pair(edge.second, edge.first)), 1u) << name << " edge " << edge.first << "-" << edge.second << " is open";
    }
}
}

TEST(LightMeshes, TheSpheresHoldTheUnitSphereAndThePyramidTheUnitCone)
{
    for (int subdivisions : {0, 2})
    {
        const LightMeshGeometry g = MakeLightSphere(subdivisions);
        EXPECT_EQ(g.vertices.size(), subdivisions == 0 ? 12u : 162u);
        ExpectClosedAndOutward(g, Vector3f(0, 0, 0), subdivisions == 0 ? "icosahedron" : "icosphere");
        // No face cuts into the unit sphere, and the finer sphere fits it more tightly.
        float nearest = 1e9f;
        for (size_t i = 0; i < g.triangles.size(); i += 3)
        {
            const Vector3f& a = g.vertices[g.triangles[i]];
            Vector3f n = LMTCross(g.vertices[g.triangles[i + 1]] - a, g.vertices[g.triangles[i + 2]] - a);
            n = n * (1.0f / std::sqrt(LMTDot(n, n)));
            nearest = std::min(nearest, LMTDot(n, a));
        }
        EXPECT_GE(nearest, 1.0f - 1e-5f);
        EXPECT_LT(nearest, 1.0f + 1e-4f);
        float farthest = 0;
        for (const Vector3f& v : g.vertices)
            farthest = std::max(farthest, std::sqrt(LMTDot(v, v)));
        EXPECT_LT(farthest, subdivisions == 0 ? 1.26f : 1.02f);
    }
    const LightMeshGeometry pyramid = MakeLightPyramid();
    EXPECT_EQ(pyramid.vertices.size(), 5u);
    EXPECT_EQ(pyramid.triangles.size(), 18u);
    ExpectClosedAndOutward(pyramid, Vector3f(0, 0, 0.75f), "pyramid");
    // The apex at the light, the base square (±1, ±1) at z = 1 round the cone of cotangent 1.
    EXPECT_EQ(pyramid.vertices[0].x, 0.0f);
    EXPECT_EQ(pyramid.vertices[0].z, 0.0f);
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_EQ(std::fabs(pyramid.vertices[i].x), 1.0f);
        EXPECT_EQ(std::fabs(pyramid.vertices[i].y), 1.0f);
        EXPECT_EQ(pyramid.vertices[i].z, 1.0f);
    }
}

/*
 * Builds small, repeatable meshes, a sphere and a grid, with each attribute in its own array. Both
 * builders append position, normal and texture coordinate together, so one index names the same
 * vertex in each array, and then index the quads row by row. LodTagVertices has to run last, since
 * it adds one colour and one bone weight for each vertex it finds.
 */
#pragma once
// Meshes the level-of-detail tests reduce, as plain arrays.
#include <cmath>
#include <random>

#include "Game/Visuals/Lod/LodMeshBuilder.h"

namespace Game::test
{
inline OrvanEngine::Bounds LodBounds(const std::vector<OrvanEngine::Vector3>& vertices)
{
    // Starting at the first vertex keeps the origin out of the box: x values 5 and 7 give 5 to 7,
    // not 0 to 7. An empty list gives a zero-sized box at the origin.
    OrvanEngine::Bounds b(vertices.empty() ? OrvanEngine::Vector3(0, 0, 0) : vertices[0], OrvanEngine::Vector3(0, 0, 0));
    for (const OrvanEngine::Vector3& v : vertices)
        b.Encapsulate(v);
    return b;
}

// Per vertex a colour and a bone weight that tell vertices apart, and two bind poses.
inline void LodTagVertices(LodMeshArrays& m)
{
    for (size_t i = 0; i < m.vertices.size(); ++i)
    {
        // Vertex 251 gets (0, 1) and vertex 252 gets (1, 1), so the pair repeats only after 251 x
        // 251 = 63001 vertices.
        m.colors32.push_back(OrvanEngine::Color32(uint8_t(i % 251), uint8_t(i / 251 % 251), 7, 255));
        OrvanEngine::BoneWeight w;
        w.weight0 = 1.0f;
        w.boneIndex0 = int32_t(i % 2);
        m.boneWeights.push_back(w);
    }
    m.bindposes.assign(2, OrvanEngine::Matrix4x4::get_identity());
}

// Rings of segments + 1 vertices (the seam twice, as texture coordinates need), faces outwards.
inline LodMeshArrays LodUvSphere(int segments, int rings, float radius)
{
    LodMeshArrays m;
    const float pi = 3.14159265358979f;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            const float theta = pi * float(r) / float(rings), phi = 2.0f * pi * float(s) / float(segments);
            const OrvanEngine::Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            m.vertices.push_back(n * radius);
            m.normals.push_back(n);
            m.uv.push_back(OrvanEngine::Vector2(float(s) / float(segments), 1.0f - float(r) / float(rings)));
        }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const int a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            // At the top pole a and b coincide and at the bottom one c and d all but do, so a quad
            // there keeps one triangle: 8 segments and 4 rings give 48, not 64.
            if (r != 0)
                m.triangles.insert(m.triangles.end(), {a, b, c});
            if (r != rings - 1)
                m.triangles.insert(m.triangles.end(), {b, d, c});
        }
    LodTagVertices(m);
    return m;
}

// A grid over x and z in [-1, 1] facing +y, its heights shaken by a fixed seed.
inline LodMeshArrays LodNoisyGrid(int columns, int rows, float noise)
{
    LodMeshArrays m;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> shake(-noise, noise);
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= columns; ++x)
        {
            m.vertices.push_back(OrvanEngine::Vector3(-1.0f + 2.0f * float(x) / float(columns), noise > 0 ? shake(random) : 0.0f,
                                                      -1.0f + 2.0f * float(z) / float(rows)));
            m.normals.push_back(OrvanEngine::Vector3(0, 1, 0));
            m.uv.push_back(OrvanEngine::Vector2(float(x) / float(columns), float(z) / float(rows)));
        }
    const int row = columns + 1;
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x)
        {
            const int a = z * row + x, b = a + 1, c = a + row, d = c + 1;
            // With two columns the first quad is 0, 3, 1 and 1, 3, 4; this order makes the cross
            // product of the edges point to +y.
            m.triangles.insert(m.triangles.end(), {a, c, b, b, c, d});
        }
    LodTagVertices(m);
    return m;
}
} // namespace Game::test

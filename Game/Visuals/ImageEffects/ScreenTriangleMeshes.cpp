/*
 * Builds degenerate triangles, one per grid cell, and keeps their meshes in a single
 * function-local static set that every caller shares. GetMeshes passes that set the grid size, the
 * triangle limit per mesh and a callback, and the callback turns a count and a first cell into a
 * mesh through GetMesh. ReleaseMeshes clears the same set, so the meshes go for all users at once.
 */
#include "Game/Visuals/ImageEffects/ScreenTriangleMeshes.h"

#include <algorithm>

#include "Game/Visuals/ImageEffects/GridMeshSet.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game::ImageEffects
{
namespace
{
GridMeshSet& TheScreenTriangles()
{
    static GridMeshSet meshes;
    return meshes;
}
} // namespace

bool ScreenTriangleMeshes::IsBuilt() { return TheScreenTriangles().IsComplete(); }

void ScreenTriangleMeshes::ReleaseMeshes() { TheScreenTriangles().Clear(); }

OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Mesh>>> ScreenTriangleMeshes::GetMeshes(int32_t totalWidth, int32_t totalHeight)
{
    return TheScreenTriangles().For(totalWidth, totalHeight, kTrianglesPerMesh, [&](int32_t triangles, int32_t first) {
        return GetMesh(triangles, first, totalWidth, totalHeight);
    });
}

OrvanEngine::Ref<OrvanEngine::Mesh> ScreenTriangleMeshes::GetMesh(int32_t triCount, int32_t triOffset, int32_t totalWidth, int32_t totalHeight)
{
    OrvanEngine::Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    mesh->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    // A negative count gives an empty mesh; a grid side below 1 becomes 1, which keeps the modulo
    // and the divisions below away from zero.
    const int32_t n = std::max(triCount, 0);
    const int32_t w = std::max(totalWidth, 1);
    const int32_t h = std::max(totalHeight, 1);
    auto positions = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector3>>(3 * n);
    auto uv = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(3 * n);
    auto uv2 = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(3 * n);
    auto indices = OrvanEngine::New<OrvanEngine::Array<int32_t>>(3 * n);
    for (int32_t i = 0; i < n; ++i)
    {
        // Cells are numbered row by row across the whole grid, so the offset lets one mesh go on
        // where another stopped. On a 160 by 142 grid cell 161 is column 1 of row 1.
        const int32_t cell = triOffset + i;
        const float x = static_cast<float>(cell % w) / static_cast<float>(w);
        const float y = static_cast<float>(cell / w) / static_cast<float>(h);
        const OrvanEngine::Vector3 at(2.0f * x - 1.0f, 2.0f * y - 1.0f, 1.0f);
        const OrvanEngine::Vector2 corners[3] = {OrvanEngine::Vector2(0, 0), OrvanEngine::Vector2(1, 0), OrvanEngine::Vector2(0, 1)};
        for (int32_t v = 0; v < 3; ++v)
        {
            (*positions)[3 * i + v] = at;
            (*uv)[3 * i + v] = corners[v];
            (*uv2)[3 * i + v] = OrvanEngine::Vector2(x, y);
            (*indices)[3 * i + v] = 3 * i + v;
        }
    }
    mesh->set_vertices(positions);
    mesh->set_triangles(indices);
    mesh->set_uv(uv);
    mesh->set_uv2(uv2);
    return mesh;
}
} // namespace Game::ImageEffects

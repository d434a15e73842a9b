#include "Game/Visuals/ImageEffects/ScreenTriangleMeshes.h"

#include <algorithm>

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game::ImageEffects
{
namespace
{
using ScreenMeshArray = OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Mesh>>;

struct ScreenTriangleCache
{
    OrvanEngine::Ref<ScreenMeshArray> meshes;
    int64_t builtTriangleCount = 0;
};

ScreenTriangleCache& TheScreenTriangleCache()
{
    static ScreenTriangleCache cache;
    return cache;
}
} // namespace

bool ScreenTriangleMeshes::IsBuilt()
{
    const ScreenTriangleCache& cache = TheScreenTriangleCache();
    if (cache.meshes.IsNullReference())
        return false;
    for (int32_t i = 0; i < cache.meshes->Length(); ++i)
        if (Missing((*cache.meshes)[i]))
            return false;
    return true;
}

void ScreenTriangleMeshes::ReleaseMeshes()
{
    ScreenTriangleCache& cache = TheScreenTriangleCache();
    if (cache.meshes.IsNullReference())
        return;
    for (int32_t i = 0; i < cache.meshes->Length(); ++i)
    {
        if (!Missing((*cache.meshes)[i]))
            OrvanEngine::Object::DestroyImmediate((*cache.meshes)[i]);
        (*cache.meshes)[i] = OrvanEngine::Ref<OrvanEngine::Mesh>();
    }
    cache.meshes = OrvanEngine::Ref<ScreenMeshArray>();
}

OrvanEngine::Ref<ScreenMeshArray> ScreenTriangleMeshes::GetMeshes(int32_t totalWidth, int32_t totalHeight)
{
    ScreenTriangleCache& cache = TheScreenTriangleCache();
    // In 64 bits: a large grid must not wrap into a small count.
    const int64_t total = std::max<int64_t>(0, static_cast<int64_t>(totalWidth)) * std::max<int64_t>(0, static_cast<int64_t>(totalHeight));
    if (IsBuilt() && cache.builtTriangleCount == total)
        return cache.meshes;
    const int64_t count = (total + kTrianglesPerMesh - 1) / kTrianglesPerMesh;
    if (count > 0x7fffffff / kTrianglesPerMesh)
        return OrvanEngine::Ref<ScreenMeshArray>();
    cache.builtTriangleCount = total;
    cache.meshes = OrvanEngine::New<ScreenMeshArray>(static_cast<int32_t>(count));
    for (int32_t k = 0; static_cast<int64_t>(k) * kTrianglesPerMesh < total; ++k)
    {
        const int64_t left = total - static_cast<int64_t>(k) * kTrianglesPerMesh;
        const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(left, 0, kTrianglesPerMesh));
        (*cache.meshes)[k] = GetMesh(n, k * kTrianglesPerMesh, totalWidth, totalHeight);
    }
    return cache.meshes;
}

OrvanEngine::Ref<OrvanEngine::Mesh> ScreenTriangleMeshes::GetMesh(int32_t triCount, int32_t triOffset, int32_t totalWidth, int32_t totalHeight)
{
    OrvanEngine::Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    mesh->set_hideFlags(OrvanEngine::HideFlags::DontSave);
    const int32_t n = std::max(triCount, 0);
    const int32_t w = std::max(totalWidth, 1);
    const int32_t h = std::max(totalHeight, 1);
    auto positions = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector3>>(3 * n);
    auto uv = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(3 * n);
    auto uv2 = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector2>>(3 * n);
    auto indices = OrvanEngine::New<OrvanEngine::Array<int32_t>>(3 * n);
    for (int32_t i = 0; i < n; ++i)
    {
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

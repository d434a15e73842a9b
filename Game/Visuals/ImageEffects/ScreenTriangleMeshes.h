#pragma once
// Meshes of one triangle per cell of a screen grid, all three corners at the cell, for
// shaders that grow each triangle into a sprite; a grid is split so that no mesh
// passes 65,000 vertices. One cache for the whole program.
#include <cstdint>

#include "ScriptApi/Mesh.h"
#include "ScriptApi/System.h"

namespace Game::ImageEffects
{
class ScreenTriangleMeshes
{
public:
    static constexpr int32_t kTrianglesPerMesh = 65000 / 3;

    static bool IsBuilt();
    static void ReleaseMeshes();
    static OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Mesh>>> GetMeshes(int32_t totalWidth, int32_t totalHeight);
    static OrvanEngine::Ref<OrvanEngine::Mesh> GetMesh(int32_t triCount, int32_t triOffset, int32_t totalWidth, int32_t totalHeight);
};
} // namespace Game::ImageEffects

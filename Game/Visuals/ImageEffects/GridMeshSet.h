#pragma once
// The meshes that cover a screen grid in pieces of at most a set number of cells, kept
// while the grid's cell count stays; the effects that draw one primitive per cell share it.
#include <algorithm>
#include <cstdint>

#include "ScriptApi/Mesh.h"
#include "ScriptApi/System.h"

namespace Game::ImageEffects
{
class GridMeshSet
{
public:
    using MeshArray = OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::Mesh>>;

    // Whether a set is built and none of its meshes has been destroyed.
    bool IsComplete() const;
    // Destroys the current set's meshes.
    void Clear();
    // The set for a grid of width x height cells, built again by buildPiece(cells, firstCell)
    // when the count changed; a null array when the count would pass 32 bits of meshes.
    template <class BuildPiece>
    OrvanEngine::Ref<MeshArray> For(int32_t width, int32_t height, int32_t cellsPerMesh, BuildPiece buildPiece)
    {
        // In 64 bits: a large grid must not wrap into a small count.
        const int64_t cells = std::max<int64_t>(0, width) * std::max<int64_t>(0, height);
        if (IsComplete() && m_Cells == cells)
            return m_Meshes;
        const int64_t count = (cells + cellsPerMesh - 1) / cellsPerMesh;
        if (count > 0x7fffffff / cellsPerMesh)
            return OrvanEngine::Ref<MeshArray>();
        m_Cells = cells;
        // The earlier meshes are left to whoever still holds them (Clear destroys the current set).
        m_Meshes = OrvanEngine::New<MeshArray>(static_cast<int32_t>(count));
        for (int32_t i = 0; static_cast<int64_t>(i) * cellsPerMesh < cells; ++i)
        {
            const int64_t left = cells - static_cast<int64_t>(i) * cellsPerMesh;
            (*m_Meshes)[i] = buildPiece(static_cast<int32_t>(std::min<int64_t>(left, cellsPerMesh)), i * cellsPerMesh);
        }
        return m_Meshes;
    }

private:
    OrvanEngine::Ref<MeshArray> m_Meshes;
    int64_t m_Cells = 0;
};
} // namespace Game::ImageEffects

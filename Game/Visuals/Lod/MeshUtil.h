#pragma once
// Mesh helpers of the level-of-detail tools: the chain of reduced meshes and tangents.
#include <cstdint>
#include <vector>

#include "ScriptApi/Mesh.h"

namespace Game
{
class MeshUtil
{
public:
    // One reduced mesh per level value, each made from the one before (steps builder calls
    // per level, at least one). An empty list logs an error and gives an empty result.
    static std::vector<OrvanEngine::Ref<OrvanEngine::Mesh>> BuildLodChain(const OrvanEngine::Ref<OrvanEngine::Mesh>& source,
                                                                          const std::vector<float>& levelValues, bool recalculateNormals,
                                                                          int32_t steps, float pieceRemoval = 1.0f, float normalWeight = 1.0f,
                                                                          float uvWeight = 1.0f, float shapeWeight = 1.0f, float seamWeight = 1.0f);
    static OrvanEngine::Ref<OrvanEngine::Mesh> Simplify(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, bool recalculateNormals, float quality,
                                                        float pieceRemoval = 1.0f, float normalWeight = 1.0f, float uvWeight = 1.0f,
                                                        float shapeWeight = 1.0f, float seamWeight = 1.0f);
    // Per-vertex tangents from the first texture coordinates; a mesh without them gets none.
    static void CalculateTangents(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh);
};
} // namespace Game

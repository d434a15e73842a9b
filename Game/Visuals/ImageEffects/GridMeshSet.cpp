/*
 * Checks and releases a cached array of meshes: a set counts as complete only if the array exists
 * and no mesh in it is missing.
 */
#include "Game/Visuals/ImageEffects/GridMeshSet.h"

#include "Game/Visuals/ImageEffects/ImageEffectBase.h"

namespace Game::ImageEffects
{
bool GridMeshSet::IsComplete() const
{
    if (m_Meshes.IsNullReference())
        return false;
    // An empty array passes, so a grid of zero cells counts as built.
    for (int32_t i = 0; i < m_Meshes->Length(); ++i)
        if (Missing((*m_Meshes)[i]))
            return false;
    return true;
}

void GridMeshSet::Clear()
{
    if (m_Meshes.IsNullReference())
        return;
    for (int32_t i = 0; i < m_Meshes->Length(); ++i)
    {
        if (!Missing((*m_Meshes)[i]))
            OrvanEngine::Object::DestroyImmediate((*m_Meshes)[i]);
        (*m_Meshes)[i] = OrvanEngine::Ref<OrvanEngine::Mesh>();
    }
    m_Meshes = OrvanEngine::Ref<MeshArray>();
}
} // namespace Game::ImageEffects
